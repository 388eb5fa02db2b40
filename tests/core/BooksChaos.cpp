#include "BooksChaos.h"
#include "core/Numbering.h"
#include "db/Database.h"

#include <QSqlQuery>

namespace {
const QStringList kCorps = {QStringLiteral("C01"), QStringLiteral("C02"), QStringLiteral("C03"),
                            QStringLiteral("C04")};
} // namespace

BooksChaos::BooksChaos(Database &db, quint32 seed) : m_db(db), m_rng(seed) {}

void BooksChaos::setUp()
{
    Transaction tx(m_db);
    m_db.exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E01', '张三'), ('E02', '李四')"));
    for (const QString &c : kCorps)
        m_db.exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpEmployeeId, FCorpEmployeeName) "
                                 "VALUES (?, ?, 'E01', '张三')"),
                  {c, QStringLiteral("单位") + c});
    tx.commit();
}

QString BooksChaos::randomCorp() { return kCorps[m_rng.bounded(int(kCorps.size()))]; }

QString BooksChaos::nameOf(const QString &corp)
{
    return m_db.scalar(QStringLiteral("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode = ?"), {corp}).toString();
}

Money BooksChaos::randomAmount()
{
    // Mostly positive, now and then a return (negative) or zero.
    qint64 c = 1 + m_rng.bounded(500000);
    if (m_rng.bounded(10) == 0)
        c = -c;
    if (m_rng.bounded(25) == 0)
        c = 0;
    return Money::fromCents(c);
}

Money BooksChaos::randomPart(Money limit)
{
    const qint64 n = limit.abs().cents();
    const qint64 k = n == 0 ? 0 : qint64(m_rng.bounded(quint64(n) + 1));
    return Money::fromCents(limit < Money() ? -k : k);
}

QStringList BooksChaos::column(const QString &sql, const QVariantList &binds)
{
    QStringList out;
    Rows q = m_db.exec(sql, binds);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

books::Document BooksChaos::randomDocument(DocKind kind, const QString &number, const QString &corp, bool withLines)
{
    books::Document d;
    d.kind = kind;
    d.number = number;
    d.payDate = QDate(2024, 1, 1).addDays(m_rng.bounded(300));
    d.returnDate = d.payDate.addDays(30);
    d.corpCode = corp;
    d.corpName = nameOf(corp);
    d.employeeCode = QStringLiteral("E01");
    d.employeeName = QStringLiteral("张三");
    d.remark = QStringLiteral("it's 50%");
    d.withLines = withLines;
    if (!withLines) {
        d.amount = randomAmount();
        return d;
    }
    const int n = 1 + m_rng.bounded(3);
    for (int i = 0; i < n; ++i) {
        books::GoodsLine l;
        l.goodsCode = QStringLiteral("G%1").arg(i);
        l.goodsName = QStringLiteral("商品%1").arg(i);
        // Half units make amounts that round.
        l.quantity = QString::number(m_rng.bounded(1, 50) * (m_rng.bounded(12) == 0 ? -1 : 1))
                     + (m_rng.bounded(2) == 0 ? QStringLiteral(".5") : QString());
        l.price = Money::fromCents(m_rng.bounded(1, 100000));
        l.amount = multiplyToMoney(*Decimal::parse(l.quantity), l.price);
        d.amount += l.amount;
        d.lines.append(l);
    }
    return d;
}

QString BooksChaos::createDocument()
{
    const DocKind kind = m_rng.bounded(2) == 0 ? DocKind::Receivable : DocKind::Payable;
    const QString number = nextNumber(m_db, kindInfo(kind).prefix);
    const books::Result r = books::createDocument(m_db, randomDocument(kind, number, randomCorp(), m_rng.bounded(2) == 0));
    if (r != books::Result::Done)
        throw SqlError(QStringLiteral("a new document %1 was refused").arg(number));
    ++created;
    return QStringLiteral("create ") + number;
}

QString BooksChaos::rewriteDocument()
{
    const QStringList ids = column(QStringLiteral("SELECT FPayId FROM Qrx_YsyfPay WHERE FFinished='0' AND FQc=0 "
                                                  "AND FFinishSum=0 AND trim(COALESCE(FJzId,''))='' ORDER BY FPayId"));
    if (ids.isEmpty())
        return createDocument();
    const QString id = ids[m_rng.bounded(int(ids.size()))];
    Rows q = m_db.exec(QStringLiteral("SELECT FType, FCorpId, FShowItem FROM Qrx_YsyfPay WHERE FPayId=?"), {id});
    q.next();
    DocKind kind = DocKind::Receivable;
    kindOfType(q.value(0).toString(), &kind);
    const books::Document d = randomDocument(kind, id, q.value(1).toString(), q.value(2).toString() == QLatin1String("1"));
    if (books::rewriteDocument(m_db, d) != books::Result::Done)
        throw SqlError(QStringLiteral("an untouched document %1 could not be rewritten").arg(id));
    ++rewritten;
    return QStringLiteral("rewrite ") + id;
}

QString BooksChaos::deleteDocument()
{
    const QStringList ids = column(QStringLiteral("SELECT FPayId FROM Qrx_YsyfPay ORDER BY FPayId"));
    if (ids.isEmpty())
        return createDocument();
    const QString id = ids[m_rng.bounded(int(ids.size()))];
    const bool touched = books::touchedBySettlement(m_db, id);
    const books::Result r = books::deleteDocument(m_db, id);
    if ((r == books::Result::Done) == touched)
        throw SqlError(QStringLiteral("delete of %1 answered %2").arg(id).arg(int(r)));
    (touched ? refused : deleted) += 1;
    return QStringLiteral("delete ") + id;
}

QString BooksChaos::setOpening()
{
    const QString corp = randomCorp();
    const books::OpeningBalance ob{corp, nameOf(corp), QStringLiteral("E01"), QStringLiteral("张三"),
                                   m_rng.bounded(4) == 0 ? Money() : randomAmount(), QDate(2024, 1, 1)};
    const bool settled = books::openingSettled(m_db, corp);
    const books::Result r = books::setOpeningBalance(m_db, ob);
    if ((r == books::Result::Done) == settled)
        throw SqlError(QStringLiteral("opening balance of %1 answered %2").arg(corp).arg(int(r)));
    (settled ? refused : openings) += 1;
    return QStringLiteral("opening balance of ") + corp;
}

QString BooksChaos::settle()
{
    const QString corp = randomCorp();
    Rows q = m_db.exec(QStringLiteral("SELECT FPayId, FType, FYsSum, FYfSum, FFinishSum FROM Qrx_YsyfPay "
                                           "WHERE FCorpId=? AND FFinished='0' ORDER BY FPayId"),
                            {corp});
    std::vector<books::SettlementLine> lines;
    while (q.next()) {
        if (m_rng.bounded(2) == 0)
            continue;
        const Money balance = books::documentBalance(q.value(1).toString(), moneyOf(q.value(2)), moneyOf(q.value(3)),
                                                     moneyOf(q.value(4)));
        const Money amount = m_rng.bounded(2) == 0 ? balance : randomPart(balance);
        lines.push_back({q.value(0).toString(), amount, QStringLiteral("电汇"), QStringLiteral("P1")});
    }
    if (lines.empty())
        return createDocument();
    books::SettlementHeader h;
    h.number = nextNumber(m_db, QStringLiteral("JZ"));
    h.date = QDate(2024, 6, 1);
    h.mode = QStringLiteral("电汇");
    h.corpCode = corp;
    h.corpName = nameOf(corp);
    h.employeeId = QStringLiteral("E02");
    h.employeeName = QStringLiteral("李四");
    books::settle(m_db, h, lines);
    ++settlements;
    return QStringLiteral("settle %1 lines under %2").arg(lines.size()).arg(h.number);
}

QString BooksChaos::rename()
{
    const QString suffix = QString::number(m_rng.bounded(1000));
    if (m_rng.bounded(2) == 0) {
        // As the partner window saves a new name: the partner's own, then its copies.
        const QString corp = randomCorp();
        Transaction tx(m_db);
        m_db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpName = ? WHERE FCorpCode = ?"),
                  {QStringLiteral("单位") + suffix, corp});
        books::renamePartner(m_db, corp, QStringLiteral("单位") + suffix);
        tx.commit();
    } else
        books::renameEmployee(m_db, QStringLiteral("E01"), QStringLiteral("张三") + suffix);
    ++renames;
    return QStringLiteral("rename to ") + suffix;
}

QString BooksChaos::step()
{
    const int op = m_rng.bounded(100);
    if (op < 30)
        return createDocument();
    if (op < 40)
        return rewriteDocument();
    if (op < 52)
        return deleteDocument();
    if (op < 57)
        return setOpening();
    if (op < 60)
        return rename();
    return settle();
}
