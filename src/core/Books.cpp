#include "core/Books.h"
#include "core/Numbering.h"
#include "db/Database.h"
#include "db/SqliteRows.h"


namespace books {
namespace {

QString isoDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
qint64 cents(Money m) { return qint64(m.cents()); }
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The stored row of a document, as far as the books need it.
struct StoredRow {
    qint64 fid = 0;
    QString number;
    QString type;
    QString corpCode;
    Money ysSum, yfSum, finishSum;
    QString finished;
    QString jzIds;
    QString remark;
    bool opening = false;
};

std::optional<StoredRow> storedRow(Database &db, const QString &number)
{
    Rows q = db.exec(QStringLiteral("SELECT FID, FPayId, FType, FCorpId, FYsSum, FYfSum, FFinishSum, FFinished, "
                                         "FJzId, FRemark, FQc FROM Qrx_YsyfPay WHERE FPayId=?"),
                          {number.trimmed()});
    if (!q.next())
        return std::nullopt;
    StoredRow r;
    r.fid = q.value(0).toLongLong();
    r.number = textOf(q.value(1));
    r.type = textOf(q.value(2));
    r.corpCode = textOf(q.value(3));
    r.ysSum = moneyOf(q.value(4));
    r.yfSum = moneyOf(q.value(5));
    r.finishSum = moneyOf(q.value(6));
    r.finished = textOf(q.value(7)).trimmed();
    r.jzIds = textOf(q.value(8)).trimmed();
    r.remark = textOf(q.value(9));
    r.opening = q.value(10).toInt() != 0;
    return r;
}

// Settled in full, or touched by a settlement: the document may no longer change.
Result editability(Database &db, const StoredRow &r)
{
    if (r.finished == QStringLiteral("1"))
        return Result::Settled;
    if (r.finished != QStringLiteral("0") || !r.jzIds.isEmpty() || !r.finishSum.isZero())
        return Result::PartlySettled;
    if (db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfJzItem WHERE FJzPayId=? LIMIT 1"), {r.number}).isValid())
        return Result::PartlySettled;
    return Result::Done;
}

void insertLines(Database &db, const QString &number, DocKind kind, const QVector<GoodsLine> &lines)
{
    const QString sql = QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsType, "
                                       "FGoodsAdd, FGoodsUnit, FGoodsCount, FGoodsPrice, %1, FRemark) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(kindInfo(kind).amountCol);
    for (const GoodsLine &l : lines)
        db.exec(sql, {number, l.goodsCode, l.goodsName, l.goodsType, l.goodsAdd, l.goodsUnit, l.quantity.trimmed(),
                      cents(l.price), cents(l.amount), l.remark});
}

// A document number that is stored, or that goods lines or settlement lines still name
// (the lines of a document deleted by a clean-up).
bool numberInUse(Database &db, const QString &number)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfPay WHERE FPayId=?"), {number}).isValid()
           || db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfPayItem WHERE FPayId=? LIMIT 1"), {number}).isValid()
           || db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfJzItem WHERE FJzPayId=? LIMIT 1"), {number}).isValid();
}

// The next document number of the prefix that is not in use yet. The text maximum
// plus one can be a number that exists already (a hand-typed tail that is not the
// greatest in value); the next free number after it is taken then.
QString freeDocumentNumber(Database &db, const QString &prefix)
{
    QString number = nextNumber(db, prefix);
    for (int i = 0; i < 100000 && numberInUse(db, number); ++i) {
        const qint64 tail = number.mid(prefix.size()).toLongLong() + 1;
        number = prefix + QStringLiteral("%1").arg(tail, 8, 10, QChar(u'0'));
    }
    if (numberInUse(db, number))
        throw SqlError(QStringLiteral("无法为期初单据取得新的单据编号。"));
    return number;
}

// What a document still owes its partner: the part of FCorpYssum (receivables) and of
// FCorpYfsum (payables) it stands for. A settled document owes nothing.
struct Owed {
    Money ys;
    Money yf;
    Owed operator-(const Owed &o) const { return {ys - o.ys, yf - o.yf}; }
};

Owed owed(const QString &type, bool open, Money ysSum, Money yfSum, Money finishSum)
{
    if (!open)
        return {};
    if (type == kReceivableType)
        return {ysSum - finishSum, Money()};
    if (type == kPayableType)
        return {Money(), yfSum - finishSum};
    return {};
}

Owed owed(const StoredRow &r) { return owed(r.type, r.finished == QStringLiteral("0"), r.ysSum, r.yfSum, r.finishSum); }

// What a new open, unsettled document of the kind and amount owes.
Owed owed(DocKind kind, Money amount)
{
    return kind == DocKind::Receivable ? Owed{amount, Money()} : Owed{Money(), amount};
}

// Adds the change of what the partner's documents owe to its running totals. False
// when the partner row does not exist. The sums are taken in Money, not in SQL:
// SQLite turns an integer sum beyond the 64-bit range into an inexact REAL without
// a word, where Money throws MoneyOverflow, and the caller's transaction then
// stores nothing.
bool addToTotals(Database &db, const QString &corpCode, const Owed &change)
{
    Rows stored = db.exec(QStringLiteral("SELECT FID, FCorpYssum, FCorpYfsum FROM Qrx_YsyfCorp WHERE FCorpCode=?"),
                          {corpCode});
    if (!stored.next())
        return false;
    const qint64 fid = stored.value(0).toLongLong();
    const Money ys = moneyOf(stored.value(1)) + change.ys;
    const Money yf = moneyOf(stored.value(2)) + change.yf;
    stored.finish();
    db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYssum=?, FCorpYfsum=? WHERE FID=?"), {cents(ys), cents(yf), fid});
    return true;
}

// The partner's opening-balance documents (normally at most one), oldest first.
QVector<StoredRow> openingRows(Database &db, const QString &corpCode)
{
    Rows q = db.exec(QStringLiteral("SELECT FPayId FROM Qrx_YsyfPay WHERE FCorpId=? AND FQc=1 ORDER BY FID"),
                          {corpCode});
    QStringList numbers;
    while (q.next())
        numbers << textOf(q.value(0));
    QVector<StoredRow> rows;
    for (const QString &n : numbers)
        if (auto r = storedRow(db, n))
            rows << *r;
    return rows;
}

} // namespace

Money documentBalance(const QString &type, Money ysSum, Money yfSum, Money finishSum)
{
    return type == kReceivableType ? ysSum - yfSum - finishSum : ysSum - yfSum + finishSum;
}

QString checkRunningTotals(Database &db)
{
    // One pass over the documents, grouped by partner, rather than a look-up per partner:
    // this runs over whole account sets. The sums are split (splitSumSql): in the order
    // of the rows, a partner's documents may add up past the range of an amount on the
    // way to a total inside it.
    const QString ys = QStringLiteral("CASE WHEN FType = ?1 THEN %1 END");
    const QString yf = QStringLiteral("CASE WHEN FType = ?2 THEN %1 END");
    const QStringList sums = {splitSumSql(ys.arg(QLatin1String("FYsSum"))),
                              splitSumSql(ys.arg(QLatin1String("FFinishSum"))),
                              splitSumSql(yf.arg(QLatin1String("FYfSum"))),
                              splitSumSql(yf.arg(QLatin1String("FFinishSum")))};
    SqliteRows q(db, QStringLiteral("SELECT c.FCorpCode, c.FCorpYssum, c.FCorpYfsum, d.* FROM Qrx_YsyfCorp c LEFT JOIN ("
                                    "  SELECT FCorpId, %1 FROM Qrx_YsyfPay WHERE FFinished = '0' "
                                    "  GROUP BY FCorpId COLLATE NOCASE"
                                    ") d ON d.FCorpId = c.FCorpCode ORDER BY c.FID")
                     .arg(sums.join(QStringLiteral(", "))),
                 {kReceivableType, kPayableType});
    while (q.next()) {
        const auto sum = [&q](int at) { return splitSum(q.integer(at), q.integer(at + 1)); };
        const __int128 owedYs = sum(4) - sum(6), owedYf = sum(8) - sum(10);
        const Money storedYs = q.money(1), storedYf = q.money(2);
        if (storedYs.cents() == owedYs && storedYf.cents() == owedYf)
            continue;
        const std::optional<Money> ysOwed = moneyOfSum(owedYs), yfOwed = moneyOfSum(owedYf);
        if (!ysOwed || !yfOwed)
            return QStringLiteral("往来单位%1未结清单据的金额之和超出了金额的范围").arg(q.text(0));
        return QStringLiteral("往来单位%1的余额不符：应收%2/%3，应付%4/%5")
            .arg(q.text(0), storedYs.format(), ysOwed->format(), storedYf.format(), yfOwed->format());
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Documents

Result createDocument(Database &db, const Document &d)
{
    const DocKindInfo &info = kindInfo(d.kind);
    const QString number = d.number.trimmed();
    Transaction tx(db);
    // The document row goes first: a number already stored (in any letter case) is
    // refused by its unique key before anything is written.
    try {
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, %1, "
                               "FEmployeeId, FEmployeeName, FRemark, FReturnDate, FFinished, FFinishSum, "
                               "FShowItem) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', 0, ?)")
                    .arg(info.amountCol),
                {number, isoDate(d.payDate), info.type, d.corpCode, d.corpName, cents(d.amount),
                 d.employeeCode.trimmed(), d.employeeName.trimmed(), d.remark.trimmed(), isoDate(d.returnDate),
                 flag(d.withLines)});
    } catch (const SqlError &e) {
        if (e.isUniqueViolation())
            return Result::NumberTaken;
        throw;
    }
    if (d.withLines)
        insertLines(db, number, d.kind, d.lines);
    if (!addToTotals(db, d.corpCode, owed(d.kind, d.amount)))
        return Result::PartnerMissing;
    tx.commit();
    return Result::Done;
}

Result rewriteDocument(Database &db, const Document &d)
{
    const DocKindInfo &info = kindInfo(d.kind);
    Transaction tx(db);
    const std::optional<StoredRow> stored = storedRow(db, d.number);
    if (!stored)
        return Result::Missing;
    if (const Result r = editability(db, *stored); r != Result::Done)
        return r;
    db.exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FPayDate=?, %1=?, FEmployeeId=?, FEmployeeName=?, FRemark=?, "
                           "FReturnDate=? WHERE FID=?")
                .arg(info.amountCol),
            {isoDate(d.payDate), cents(d.amount), d.employeeCode.trimmed(), d.employeeName.trimmed(),
             d.remark.trimmed(), isoDate(d.returnDate), stored->fid});
    if (d.withLines) {
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPayItem WHERE FPayId=?"), {stored->number});
        insertLines(db, stored->number, d.kind, d.lines);
    }
    // The stored row's own amount column gives what it owed; the rewrite puts the new
    // amount into the kind's column.
    StoredRow after = *stored;
    (d.kind == DocKind::Receivable ? after.ysSum : after.yfSum) = d.amount;
    if (!addToTotals(db, stored->corpCode, owed(after) - owed(*stored)))
        return Result::PartnerMissing;
    tx.commit();
    return Result::Done;
}

Result deleteDocument(Database &db, const QString &number)
{
    Transaction tx(db);
    const std::optional<StoredRow> doc = storedRow(db, number);
    if (!doc)
        return Result::Missing;
    if (const Result r = editability(db, *doc); r != Result::Done)
        return r;
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPay WHERE FID=?"), {doc->fid});
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPayItem WHERE FPayId=?"), {doc->number});
    if (doc->opening || doc->remark.trimmed() == kOpeningRemark)
        db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpQCJE=0 WHERE FCorpCode=?"), {doc->corpCode});
    addToTotals(db, doc->corpCode, Owed{} - owed(*doc));
    tx.commit();
    return Result::Done;
}

bool touchedBySettlement(Database &db, const QString &number)
{
    const std::optional<StoredRow> doc = storedRow(db, number);
    return doc && editability(db, *doc) != Result::Done;
}

// ---------------------------------------------------------------------------
// Opening balances

bool openingSettled(Database &db, const QString &corpCode)
{
    for (const StoredRow &r : openingRows(db, corpCode))
        if (editability(db, r) != Result::Done)
            return true;
    return false;
}

Result setOpeningBalance(Database &db, const OpeningBalance &ob, QString *numberOut)
{
    Transaction tx(db);
    const QVector<StoredRow> docs = openingRows(db, ob.corpCode);
    for (const StoredRow &r : docs)
        if (editability(db, r) != Result::Done)
            return Result::PartlySettled;

    const bool receivable = ob.amount > Money();
    const DocKindInfo &info = kindInfo(receivable ? DocKind::Receivable : DocKind::Payable);
    const Money amount = ob.amount.abs();
    QString number;
    Owed change;
    if (!docs.isEmpty()) {
        const StoredRow &doc = docs.first();
        change = Owed{} - owed(doc);
        if (ob.amount.isZero()) {
            db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPay WHERE FID=?"), {doc.fid});
        } else {
            number = doc.number;
            // A change of sign makes it the other kind, numbered in that kind's sequence.
            if (doc.type != info.type)
                number = freeDocumentNumber(db, info.prefix);
            db.exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FPayId=?, FType=?, FYsSum=?, FYfSum=? WHERE FID=?"),
                    {number, info.type, qint64(receivable ? amount.cents() : 0),
                     qint64(receivable ? 0 : amount.cents()), doc.fid});
            change = owed(info.type == kReceivableType ? DocKind::Receivable : DocKind::Payable, amount) - owed(doc);
        }
    } else if (!ob.amount.isZero()) {
        number = freeDocumentNumber(db, info.prefix);
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, "
                               "FYfSum, FEmployeeId, FEmployeeName, FReturnDate, FFinished, FRemark, FQc) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', ?, 1)"),
                {number, isoDate(ob.today), info.type, ob.corpCode, ob.corpName,
                 qint64(receivable ? amount.cents() : 0), qint64(receivable ? 0 : amount.cents()), ob.employeeCode,
                 ob.employeeName, isoDate(ob.today.addDays(30)), kOpeningRemark});
        change = owed(receivable ? DocKind::Receivable : DocKind::Payable, amount);
    }
    if (!addToTotals(db, ob.corpCode, change))
        return Result::PartnerMissing;
    tx.commit();
    if (numberOut)
        *numberOut = number;
    return Result::Done;
}

Result deleteOpeningBalance(Database &db, const QString &corpCode)
{
    Transaction tx(db);
    const QVector<StoredRow> docs = openingRows(db, corpCode);
    Owed change;
    for (const StoredRow &r : docs) {
        if (editability(db, r) != Result::Done)
            return Result::PartlySettled;
        change = change - owed(r);
    }
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPay WHERE FCorpId=? AND FQc=1"), {corpCode});
    addToTotals(db, corpCode, change);
    tx.commit();
    return Result::Done;
}

// ---------------------------------------------------------------------------
// Settlements

void settle(Database &db, const SettlementHeader &header, const std::vector<SettlementLine> &lines)
{
    const QString number = header.number.trimmed();
    if (number.isEmpty())
        throw SqlError(QStringLiteral("结帐单号不能为空！"));
    if (lines.empty())
        throw SqlError(QStringLiteral("结帐单据列表为空，没有可保存的结帐数据！"));
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
            if (lines[i].payId.compare(lines[j].payId, Qt::CaseInsensitive) == 0)
                throw SqlError(QStringLiteral("单据%1在结帐单据列表中重复出现，系统不允许重复结算单据！")
                                   .arg(lines[i].payId));

    Money total;
    for (const SettlementLine &l : lines)
        total += l.amount;
    const bool netReceipt = total > Money();

    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJz (FJzId, FJzDate, FJzMode, FJzDanJuHao, FJzCorpId, FJzCorpName, "
                           "FJzYsSum, FJzYfSum, FJzEmployeeId, FJzEmployeeName, FRemark) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {number, isoDate(header.date), header.mode, header.bill.trimmed(), header.corpCode, header.corpName,
             qint64(netReceipt ? 0 : total.abs().cents()), qint64(netReceipt ? total.cents() : 0), header.employeeId,
             header.employeeName, header.remark.trimmed()});

    for (const SettlementLine &l : lines) {
        const std::optional<StoredRow> doc = storedRow(db, l.payId);
        if (!doc)
            throw SqlError(QStringLiteral("找不到单据%1，它可能已被删除，请关闭结帐窗口后重新办理结帐！").arg(l.payId));
        if (doc->corpCode.compare(header.corpCode, Qt::CaseInsensitive) != 0)
            throw SqlError(QStringLiteral("单据%1不属于结帐单位%2，不能在此结帐！").arg(doc->number, header.corpName));
        if (doc->finished != QLatin1String("0"))
            throw SqlError(QStringLiteral("单据%1已经结帐，不能再次结帐！").arg(doc->number));
        const Money balance = documentBalance(doc->type, doc->ysSum, doc->yfSum, doc->finishSum);
        const bool against = (l.amount > Money() && balance < Money()) || (l.amount < Money() && balance > Money())
                             || (balance.isZero() && !l.amount.isZero());
        if (against || l.amount.abs() > balance.abs())
            throw SqlError(QStringLiteral("单据%1的本次结帐金额%2与其未结余额%3不符，不能保存结帐！")
                               .arg(doc->number, l.amount.format(), balance.format()));

        const bool receipt = l.amount > Money();
        const Money a = l.amount.abs();
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJzItem (FJzId, FJzType, FJzMode, FJzDanJuHao, FJzPayId, "
                               "FJzYsSum, FJzYfSum) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {number, doc->type, l.mode, l.bill, doc->number, qint64(receipt ? 0 : a.cents()),
                 qint64(receipt ? a.cents() : 0)});

        // The line lowers the document's balance by its amount: a receivable's settled
        // sum grows by it, a payable's by its opposite (for ordinary documents both are
        // the absolute amount). Settled in full exactly when nothing is left, in cents.
        const Money newFinish = doc->type == kReceivableType ? doc->finishSum + l.amount : doc->finishSum - l.amount;
        const bool finished = documentBalance(doc->type, doc->ysSum, doc->yfSum, newFinish).isZero();
        db.exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FJzId=COALESCE(FJzId,'') || ' ' || ?, FFinished=?, "
                               "FFinishSum=? WHERE FID=?"),
                {number, flag(finished), cents(newFinish), doc->fid});
        addToTotals(db, doc->corpCode, owed(doc->type, !finished, doc->ysSum, doc->yfSum, newFinish) - owed(*doc));
    }
    tx.commit();
}

// ---------------------------------------------------------------------------
// Whole books

void emptyBooks(Database &db)
{
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfJz"));
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfJzItem"));
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPay"));
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPayItem"));
    db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYssum = 0, FCorpYfsum = 0"));
    tx.commit();
}

CleanUpResult cleanUp(Database &db, const QDate &before)
{
    if (!before.isValid())
        throw SqlError(QStringLiteral("整理日期无效。"));
    const QString day = isoDate(before);
    CleanUpResult result;
    Transaction tx(db);
    // A partner whose last opening-balance document goes keeps no opening balance: the
    // amount left in its row would make its next edit create the document anew, owed again.
    db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpQCJE=0 WHERE FCorpCode IN ("
                           "  SELECT FCorpId FROM Qrx_YsyfPay WHERE FQc=1 AND FFinished='1' AND FPayDate<?) "
                           "AND NOT EXISTS (SELECT 1 FROM Qrx_YsyfPay p WHERE p.FCorpId=Qrx_YsyfCorp.FCorpCode "
                           "  AND p.FQc=1 AND NOT (p.FFinished='1' AND coalesce(p.FPayDate<?, 0)))"),
            {day, day});
    // Settled documents owe nothing: deleting them leaves every partner's totals as they are.
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPayItem WHERE FPayId IN "
                           "(SELECT FPayId FROM Qrx_YsyfPay WHERE FFinished='1' AND FPayDate<?)"),
            {day});
    result.documents =
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPay WHERE FFinished='1' AND FPayDate<?"), {day}).numRowsAffected();
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfJzItem WHERE FJzId IN (SELECT FJzId FROM Qrx_YsyfJz WHERE FJzDate<?)"),
            {day});
    result.settlements =
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfJz WHERE FJzDate<?"), {day}).numRowsAffected();
    tx.commit();
    return result;
}

// ---------------------------------------------------------------------------
// Copies of names

void renamePartner(Database &db, const QString &corpCode, const QString &name)
{
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FCorpName=? WHERE FCorpId=?"), {name, corpCode});
    db.exec(QStringLiteral("UPDATE Qrx_YsyfJz SET FJzCorpName=? WHERE FJzCorpId=?"), {name, corpCode});
    tx.commit();
}

void renameEmployee(Database &db, const QString &employeeCode, const QString &name)
{
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FEmployeeName=? WHERE FEmployeeId=?"), {name, employeeCode});
    db.exec(QStringLiteral("UPDATE Qrx_YsyfJz SET FJzEmployeeName=? WHERE FJzEmployeeId=?"), {name, employeeCode});
    tx.commit();
}

void renameGoods(Database &db, const QString &goodsCode, const QString &name, const QString &type,
                 const QString &address, const QString &unit)
{
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE Qrx_YsyfPayItem SET FGoodsName = ?, FGoodsType = ?, FGoodsAdd = ?, FGoodsUnit = ? "
                           "WHERE FGoodsId = ?"),
            {name, type, address, unit, goodsCode});
    db.exec(QStringLiteral("UPDATE Qrx_YsyfJzItem SET FGoodsName = ?, FGoodType = ?, FGoodAddress = ?, FGoodUnit = ? "
                           "WHERE FGoodsId = ?"),
            {name, type, address, unit, goodsCode});
    tx.commit();
}

} // namespace books
