#include "masterdata/services/CorpService.h"

#include "core/Numbering.h"
#include "db/Database.h"

namespace corp {
namespace {

const QString kReceivable = QStringLiteral("出货");
const QString kPayable = QStringLiteral("进货");
const QString kOpeningRemark = QStringLiteral("期初录入");
const QString kListSelect =
    QStringLiteral("SELECT FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, FCorpTax, FCorpQCJE, FCorpXYED, "
                   "FCorpContactor, FCorpPhone, FCorpAddress, FCorpMailcode, FCorpRemark, FCorpEmployeeName "
                   "FROM Qrx_YsyfCorp");

QString isoDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A partner's opening-balance document as stored.
struct OpeningDoc {
    qint64 fid = 0;
    QString payId;
    QString type;
    Money ysSum;
    Money yfSum;
    Money finishSum;
    QString finished;
    QString jzId;

    bool receivable() const { return type == kReceivable; }
    // What the document still owes: the part it adds to FCorpYssum ("出货") or FCorpYfsum.
    Money outstanding() const
    {
        if (finished == QLatin1String("1"))
            return Money();
        return (receivable() ? ysSum : yfSum) - finishSum;
    }
};

// The partner's opening-balance documents (normally at most one), oldest first.
QList<OpeningDoc> openingDocs(Database &db, const QString &code)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT FID, FPayId, FType, FYsSum, FYfSum, FFinishSum, FFinished, FJzId "
                                         "FROM Qrx_YsyfPay WHERE FCorpId=? AND FQc=1 ORDER BY FID"),
                          {code});
    QList<OpeningDoc> docs;
    while (q.next()) {
        OpeningDoc d;
        d.fid = q.value(0).toLongLong();
        d.payId = q.value(1).toString();
        d.type = q.value(2).toString();
        d.ysSum = moneyOf(q.value(3));
        d.yfSum = moneyOf(q.value(4));
        d.finishSum = moneyOf(q.value(5));
        d.finished = q.value(6).toString().trimmed();
        d.jzId = q.value(7).toString().trimmed();
        docs << d;
    }
    return docs;
}

// True when a settlement has touched the document, even in part.
bool settled(Database &db, const OpeningDoc &d)
{
    if (d.finished == QLatin1String("1") || !d.finishSum.isZero() || !d.jzId.isEmpty())
        return true;
    return db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfJzItem WHERE FJzPayId=? LIMIT 1"), {d.payId}).isValid();
}

bool numberExists(Database &db, const QString &payId)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfPay WHERE FPayId=?"), {payId}).isValid();
}

// The next document number of the prefix. The text maximum plus one can be a
// number that is stored already (a hand-typed tail that is not the greatest in
// value); an opening-balance document then takes the next free number after it.
QString freeDocumentNumber(Database &db, const QString &prefix)
{
    QString number = nextNumber(db, prefix);
    for (int i = 0; i < 100000 && numberExists(db, number); ++i) {
        const qint64 tail = number.mid(prefix.size()).toLongLong() + 1;
        number = prefix + QStringLiteral("%1").arg(tail, 8, 10, QChar(u'0'));
    }
    if (numberExists(db, number))
        throw SqlError(QStringLiteral("无法为期初单据取得新的单据编号。"));
    return number;
}

void addToTotals(Database &db, const QString &code, bool receivable, Money amount)
{
    if (amount.isZero())
        return;
    const QString sql = receivable
                            ? QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYssum = FCorpYssum + ? WHERE FCorpCode=?")
                            : QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYfsum = FCorpYfsum + ? WHERE FCorpCode=?");
    db.exec(sql, {qint64(amount.cents()), code});
}

// Creates the opening-balance document for a non-zero amount and counts it in the
// partner's running totals. Returns its number.
QString createOpening(Database &db, const CorpData &data, const QDate &today)
{
    const bool receivable = data.opening > Money();
    const Money amount = data.opening.abs();
    const QString number = freeDocumentNumber(db, receivable ? QStringLiteral("YS") : QStringLiteral("YF"));
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, "
                           "FEmployeeId, FEmployeeName, FReturnDate, FFinished, FRemark, FQc) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', ?, 1)"),
            {number, isoDate(today), receivable ? kReceivable : kPayable, data.code, data.name,
             qint64(receivable ? amount.cents() : 0), qint64(receivable ? 0 : amount.cents()), data.employeeId,
             data.employeeName, isoDate(today.addDays(30)), kOpeningRemark});
    addToTotals(db, data.code, receivable, amount);
    return number;
}

// Brings an open, unsettled opening-balance document in line with the new amount.
// Returns the document's number, or empty when it was removed.
QString rewriteOpening(Database &db, const CorpData &data, const OpeningDoc &doc)
{
    // Take the old document out of the totals, then count the new amount in.
    addToTotals(db, data.code, doc.receivable(), -doc.outstanding());
    if (data.opening.isZero()) {
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPay WHERE FID=?"), {doc.fid});
        return QString();
    }
    const bool receivable = data.opening > Money();
    const Money amount = data.opening.abs();
    QString number = doc.payId;
    if (receivable != doc.receivable())
        // A change of sign makes it the other kind, numbered in that kind's sequence.
        number = freeDocumentNumber(db, receivable ? QStringLiteral("YS") : QStringLiteral("YF"));
    db.exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FPayId=?, FType=?, FYsSum=?, FYfSum=? WHERE FID=?"),
            {number, receivable ? kReceivable : kPayable, qint64(receivable ? amount.cents() : 0),
             qint64(receivable ? 0 : amount.cents()), doc.fid});
    addToTotals(db, data.code, receivable, amount);
    return number;
}

QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

} // namespace

SaveResult addCorp(Database &db, const CorpData &data, const QDate &today)
{
    Transaction tx(db);
    try {
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, FCorpTax, "
                               "FCorpQCJE, FCorpXYED, FCorpContactor, FCorpPhone, FCorpAddress, FCorpMailcode, "
                               "FCorpRemark, FCorpEmployeeId, FCorpEmployeeName) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {data.code, data.name, data.bank, data.account, data.tax, qint64(data.opening.cents()),
                 qint64(data.creditLimit.cents()), data.contactor, data.phone, data.address, data.mailcode,
                 data.remark, data.employeeId, textOrNull(data.employeeName)});
    } catch (const SqlError &e) {
        if (e.isUniqueViolation())
            return {SaveStatus::DuplicateCode, {}};
        throw;
    }
    SaveResult result;
    if (!data.opening.isZero())
        result.documentId = createOpening(db, data, today);
    tx.commit();
    return result;
}

SaveResult updateCorp(Database &db, const CorpData &data, const QDate &today)
{
    Transaction tx(db);
    if (!db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {data.code}).isValid())
        return {SaveStatus::NotFound, {}};

    const QList<OpeningDoc> docs = openingDocs(db, data.code);
    for (const OpeningDoc &doc : docs)
        if (settled(db, doc))
            return {SaveStatus::OpeningSettled, {}};
    SaveResult result;
    if (!docs.isEmpty())
        result.documentId = rewriteOpening(db, data, docs.first());
    else if (!data.opening.isZero()) {
        result.documentId = createOpening(db, data, today);
    }

    db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpName=?, FCorpBank=?, FCorpZhangHao=?, FCorpTax=?, "
                           "FCorpQCJE=?, FCorpXYED=?, FCorpContactor=?, FCorpPhone=?, FCorpAddress=?, "
                           "FCorpMailcode=?, FCorpRemark=?, FCorpEmployeeId=?, FCorpEmployeeName=? WHERE FCorpCode=?"),
            {data.name, data.bank, data.account, data.tax, qint64(data.opening.cents()),
             qint64(data.creditLimit.cents()), data.contactor, data.phone, data.address, data.mailcode, data.remark,
             data.employeeId, data.employeeName, data.code});
    // The partner's name is copied into its documents and settlements.
    db.exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FCorpName=? WHERE FCorpId=?"), {data.name, data.code});
    db.exec(QStringLiteral("UPDATE Qrx_YsyfJz SET FJzCorpName=? WHERE FJzCorpId=?"), {data.name, data.code});
    tx.commit();
    return result;
}

DeleteStatus checkDelete(Database &db, const QString &code)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {code}).isValid())
        return DeleteStatus::NotFound;
    if (db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfPay WHERE FCorpId=? AND FQc=0 LIMIT 1"), {code}).isValid())
        return DeleteStatus::HasBusiness;
    for (const OpeningDoc &doc : openingDocs(db, code))
        if (settled(db, doc))
            return DeleteStatus::OpeningSettled;
    return DeleteStatus::Deleted;
}

DeleteStatus deleteCorp(Database &db, const QString &code)
{
    Transaction tx(db);
    const DeleteStatus status = checkDelete(db, code);
    if (status != DeleteStatus::Deleted)
        return status;
    // Its opening-balance document goes with it; nothing else refers to the partner.
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfPay WHERE FCorpId=? AND FQc=1"), {code});
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {code});
    tx.commit();
    return DeleteStatus::Deleted;
}

std::optional<QString> storedCorpName(Database &db, const QString &name)
{
    const QVariant v =
        db.scalar(QStringLiteral("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpName=? COLLATE NOCASE LIMIT 1"), {name});
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

ListStatement listStatement(FilterColumn column, const QString &filter)
{
    ListStatement st;
    st.sql = kListSelect;
    if (!filter.isEmpty()) {
        // The column comes from this fixed choice; the text is a bound LIKE pattern.
        st.sql += column == FilterColumn::Code ? QStringLiteral(" WHERE FCorpCode LIKE ?")
                                               : QStringLiteral(" WHERE FCorpName LIKE ?");
        st.binds << QStringLiteral("%") + filter + QStringLiteral("%");
    }
    st.sql += QStringLiteral(" ORDER BY FCorpName, FID");
    return st;
}

QStringList listRowFrom(const QSqlQuery &q)
{
    QStringList row;
    row.reserve(13);
    for (int i = 0; i < 13; ++i) {
        if (i == 5 || i == 6) {
            const Money amount = moneyOf(q.value(i));
            row << (amount.isZero() ? QString() : amount.format());
        } else {
            row << textOf(q.value(i));
        }
    }
    return row;
}

QVector<QStringList> listRows(Database &db, FilterColumn column, const QString &filter)
{
    const ListStatement st = listStatement(column, filter);
    QSqlQuery q = db.exec(st.sql, st.binds);
    QVector<QStringList> rows;
    while (q.next())
        rows << listRowFrom(q);
    return rows;
}

QStringList listRow(Database &db, const QString &code)
{
    QSqlQuery q = db.exec(kListSelect + QStringLiteral(" WHERE FCorpCode=?"), {code});
    return q.next() ? listRowFrom(q) : QStringList();
}

} // namespace corp
