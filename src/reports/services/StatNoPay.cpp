#include "reports/services/StatNoPay.h"
#include "core/Books.h"
#include "core/NameOrder.h"
#include "db/Database.h"
#include "db/SqliteRows.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace statnopay {

using stats::BoundSql;
using stats::Conditions;

const QString kAllEntry = QStringLiteral("<全部>");

namespace {

const QString kSettlementType = QStringLiteral("结帐");

// The balance of document a in SQL.
const QString kBalanceSql = QStringLiteral(
    "CASE WHEN a.FType = '出货' THEN a.FYsSum - a.FYfSum - a.FFinishSum ELSE a.FYsSum - a.FYfSum + a.FFinishSum END");

const QString kDocuments = QStringLiteral("Qrx_YsyfPay a JOIN Qrx_YsyfCorp c ON a.FCorpId = c.FCorpCode");
const QString kHandler = QStringLiteral(" LEFT JOIN Qrx_YsyfEmployee b ON a.FEmployeeId = b.FCode");
const QString kLines = QStringLiteral(" LEFT JOIN Qrx_YsyfJzItem i ON i.FJzPayId = a.FPayId");

QString iso(const QDate &d) { return d.toString(Qt::ISODate); }

// The start of the date range (apart, for WindowedSource).
BoundSql rangeStart(const Filter &f)
{
    return BoundSql{QStringLiteral("a.FPayDate >= ?"), {iso(f.begin)}};
}

// The WHERE clause of documents: the date range, the settled state, and with
// detailFilters the partner, kind, handler and due clauses too. withStart false
// leaves the start of the date range out.
Conditions documentConditions(const Filter &f, bool detailFilters, bool withType, bool withStart = true)
{
    Conditions w;
    if (withStart)
        w.add(rangeStart(f).text, rangeStart(f).binds);
    w.add(QStringLiteral("a.FPayDate <= ?"), {iso(f.end)});
    if (detailFilters && !f.corpCode.isEmpty())
        w.add(QStringLiteral("a.FCorpId = ?"), {f.corpCode});
    if (f.settled != Settled::All)
        w.add(QStringLiteral("a.FFinished = ?"), {f.settled == Settled::Closed ? QStringLiteral("1") : QStringLiteral("0")});
    if (withType && !f.type.trimmed().isEmpty())
        w.add(QStringLiteral("a.FType = ?"), {f.type});
    if (detailFilters && !f.employeeCode.trimmed().isEmpty())
        w.add(QStringLiteral("a.FEmployeeId = ?"), {f.employeeCode.trimmed()});
    if (detailFilters && f.dueApplies())
        w.add(QStringLiteral("a.FReturnDate <= ?"), {iso(f.due)});
    return w;
}

// The detail filters that the totals do not follow: partner, handler, due date.
Conditions listedOnlyConditions(const Filter &f)
{
    Conditions w;
    if (!f.corpCode.isEmpty())
        w.add(QStringLiteral("a.FCorpId = ?"), {f.corpCode});
    if (!f.employeeCode.trimmed().isEmpty())
        w.add(QStringLiteral("a.FEmployeeId = ?"), {f.employeeCode.trimmed()});
    if (f.dueApplies())
        w.add(QStringLiteral("a.FReturnDate <= ?"), {iso(f.due)});
    return w;
}

QString where(const Conditions &w)
{
    return QStringLiteral(" WHERE ") + w.text();
}

BoundSql bound(const QString &head, const Conditions &w, const QString &tail = QString())
{
    return BoundSql{head + where(w) + tail, w.binds()};
}

// The 13 document columns that docRow reads, from document a, partner c, handler b.
const QString kDocumentColumns = QStringLiteral(
    "a.FPayDate, a.FType, a.FPayId, a.FCorpId, c.FCorpName, a.FYsSum, a.FYfSum, a.FFinishSum, a.FReturnDate, "
    "b.FName, a.FInvoiceType, a.FInvoiceId, a.FFinished");

// A detail row of a document from the 13 document columns starting at base.
ReportRow docRow(const Rows &q, int base, const QVariant &mode, const QVariant &bill)
{
    const QString type = textOf(q.value(base + 1));
    const Money ys = moneyOf(q.value(base + 5));
    const Money yf = moneyOf(q.value(base + 6));
    const Money finished = moneyOf(q.value(base + 7));
    ReportRow r;
    r.cells.reserve(DetailColumnCount);
    r.cells << stats::dateCell(q.value(base)) << ReportCell::ofText(type) << stats::textCell(q.value(base + 2))
            << stats::textCell(q.value(base + 3)) << stats::textCell(q.value(base + 4)) << ReportCell::ofMoney(ys)
            << ReportCell::ofMoney(yf) << ReportCell::ofMoney(finished)
            << ReportCell::ofMoney(books::documentBalance(type, ys, yf, finished)) << stats::dateCell(q.value(base + 8))
            << stats::textCell(q.value(base + 9)) << stats::textCell(q.value(base + 10))
            << stats::textCell(q.value(base + 11)) << stats::textCell(q.value(base + 12)) << stats::textCell(mode)
            << stats::textCell(bill);
    return r;
}

// The 8 settlement columns that settlementRow reads, from settlement j, partner c, handler b.
const QString kSettlementColumns = QStringLiteral(
    "j.FJzDate, j.FJzId, j.FJzCorpId, c.FCorpName, j.FJzYsSum, j.FJzYfSum, b.FName, j.FRemark");

ReportRow settlementRow(const Rows &q, int base)
{
    ReportRow r;
    r.cells.reserve(DetailColumnCount);
    r.cells << stats::dateCell(q.value(base)) << ReportCell::ofText(kSettlementType) << stats::textCell(q.value(base + 1))
            << stats::textCell(q.value(base + 2)) << stats::textCell(q.value(base + 3))
            << stats::moneyCell(q.value(base + 4)) << stats::moneyCell(q.value(base + 5)) << ReportCell() << ReportCell()
            << ReportCell() << stats::textCell(q.value(base + 6)) << stats::textCell(q.value(base + 7)) << ReportCell()
            << ReportCell() << ReportCell() << ReportCell();
    return r;
}

ReportLayout layoutOf(const QStringList &titles, const QVector<double> &widths, const QVector<int> &hidden = {})
{
    ReportLayout l;
    QVector<ReportHeading> headings;
    for (int i = 0; i < titles.size(); ++i) {
        ReportColumn c;
        c.widthChars = widths.value(i, 10);
        c.hidden = hidden.contains(i);
        l.columns << c;
        headings << ReportHeading{titles[i]};
    }
    l.headingRows << headings;
    return l;
}

// Detail rows with the settlement rows: every row's key is held in memory (the
// documents' rows with identical rows merged, and the settlements named by the
// listed documents, in one order); the rows are read a block at a time by key.
class MergedSource : public stats::BlockSource {
public:
    MergedSource(Database &db, const Filter &filter, int blockRows) : BlockSource(blockRows), m_db(db)
    {
        m_layout = detailLayout();
        build(filter);
    }

    const ReportLayout &layout() const override { return m_layout; }
    int rowCount() const override { return int(m_keys.size()); }

protected:
    QVector<ReportRow> readBlock(int block) const override;

private:
    struct Key {
        qint64 fid = 0;  // document or settlement FID
        qint64 line = 0; // settlement line FID of a document row, 0 for none
        bool settlement = false;
    };
    void build(const Filter &filter);

    Database &m_db;
    ReportLayout m_layout;
    std::vector<Key> m_keys;
};

void MergedSource::build(const Filter &filter)
{
    struct DocKey {
        QString date;
        QString number; // folded
        qint64 fid;
        qint64 line;
    };
    std::vector<DocKey> docs;
    // The settlement numbers that the listed documents name in FJzId (folded).
    QSet<QString> named;
    {
        const BoundSql sql = mergedDocumentKeys(filter);
        SqliteRows q(m_db, sql.text, sql.binds);
        qint64 lastFid = -1;
        QString date, number;
        while (q.next()) {
            const qint64 fid = q.integer(2);
            if (fid != lastFid) {
                lastFid = fid;
                date = q.text(0);
                number = stats::foldCase(q.text(1));
                if (!q.isNull(4))
                    for (const QString &id : q.text(4).split(u' ', Qt::SkipEmptyParts))
                        named.insert(stats::foldCase(id));
            }
            docs.push_back(DocKey{date, number, fid, q.integer(3)});
        }
    }

    struct JzKey {
        QString date;
        QString number; // folded
        qint64 fid;
    };
    std::vector<JzKey> jz;
    if (!named.isEmpty()) {
        const BoundSql sql = settlementCandidates(filter);
        SqliteRows q(m_db, sql.text, sql.binds);
        while (q.next()) {
            const QString number = stats::foldCase(q.text(2));
            if (named.contains(number))
                jz.push_back(JzKey{q.text(1), number, q.integer(0)});
        }
        std::sort(jz.begin(), jz.end(), [](const JzKey &x, const JzKey &y) {
            if (x.date != y.date)
                return x.date < y.date;
            if (x.number != y.number)
                return x.number < y.number;
            return x.fid < y.fid;
        });
    }

    // Settlement rows go before the first document row that sorts after them by
    // date, then number.
    m_keys.reserve(docs.size() + jz.size());
    size_t s = 0;
    for (const DocKey &d : docs) {
        while (s < jz.size() && (jz[s].date < d.date || (jz[s].date == d.date && jz[s].number < d.number)))
            m_keys.push_back(Key{jz[s++].fid, 0, true});
        m_keys.push_back(Key{d.fid, d.line, false});
    }
    for (; s < jz.size(); ++s)
        m_keys.push_back(Key{jz[s].fid, 0, true});
}

QVector<ReportRow> MergedSource::readBlock(int block) const
{
    const int first = block * blockRows();
    const int last = qMin(rowCount(), first + blockRows());
    QVariantList docIds, lineIds, jzIds;
    QSet<qint64> seenDocs;
    for (int i = first; i < last; ++i) {
        const Key &k = m_keys[size_t(i)];
        if (k.settlement) {
            jzIds << k.fid;
        } else {
            if (!seenDocs.contains(k.fid)) {
                seenDocs.insert(k.fid);
                docIds << k.fid;
            }
            if (k.line != 0)
                lineIds << k.line;
        }
    }

    QHash<qint64, QPair<QVariant, QVariant>> lines; // line FID -> mode, bill number
    if (!lineIds.isEmpty()) {
        Rows q = m_db.exec(QStringLiteral("SELECT FID, FJzMode, FJzDanJuHao FROM Qrx_YsyfJzItem WHERE FID IN (%1)")
                                    .arg(stats::placeholders(int(lineIds.size()))),
                                lineIds);
        while (q.next())
            lines.insert(q.value(0).toLongLong(), {q.value(1), q.value(2)});
    }
    QHash<qint64, ReportRow> docRows;
    if (!docIds.isEmpty()) {
        Rows q = m_db.exec(QStringLiteral("SELECT a.FID, %1 FROM %2%3 WHERE a.FID IN (%4)")
                                    .arg(kDocumentColumns, kDocuments, kHandler,
                                         stats::placeholders(int(docIds.size()))),
                                docIds);
        while (q.next())
            docRows.insert(q.value(0).toLongLong(), docRow(q, 1, QVariant(), QVariant()));
    }
    QHash<qint64, ReportRow> jzRows;
    if (!jzIds.isEmpty()) {
        Rows q = m_db.exec(QStringLiteral("SELECT j.FID, %1 FROM Qrx_YsyfJz j "
                                               "JOIN Qrx_YsyfCorp c ON j.FJzCorpId = c.FCorpCode "
                                               "LEFT JOIN Qrx_YsyfEmployee b ON j.FJzEmployeeId = b.FCode "
                                               "WHERE j.FID IN (%2)")
                                    .arg(kSettlementColumns, stats::placeholders(int(jzIds.size()))),
                                jzIds);
        while (q.next())
            jzRows.insert(q.value(0).toLongLong(), settlementRow(q, 1));
    }

    QVector<ReportRow> rows;
    rows.reserve(last - first);
    const ReportRow blank{QVector<ReportCell>(DetailColumnCount), ReportColour()};
    for (int i = first; i < last; ++i) {
        const Key &k = m_keys[size_t(i)];
        if (k.settlement) {
            rows << jzRows.value(k.fid, blank);
            continue;
        }
        ReportRow r = docRows.value(k.fid, blank);
        if (k.line != 0) {
            const auto l = lines.value(k.line);
            r.cells[ColJzMode] = stats::textCell(l.first);
            r.cells[ColJzBill] = stats::textCell(l.second);
        }
        rows << r;
    }
    return rows;
}

QVector<ListEntry> sortedByName(QVector<ListEntry> entries)
{
    const QCollator collator = chineseNameCollator();
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const ListEntry &x, const ListEntry &y) { return chineseNameLess(collator, x.name, y.name); });
    entries.prepend(ListEntry{QString(), kAllEntry});
    return entries;
}

} // namespace

ReportLayout detailLayout()
{
    return layoutOf({QStringLiteral("办理日期"), QStringLiteral("类型"), QStringLiteral("单据编号"),
                     QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("应收款（出货）金额"),
                     QStringLiteral("应付款（进货）金额"), QStringLiteral("已结帐金额"), QStringLiteral("应收款余额"),
                     QStringLiteral("收款期限"), QStringLiteral("办理人"), QStringLiteral("发票类型"),
                     QStringLiteral("发票号码"), QStringLiteral("FFinished"), QStringLiteral("结帐方式"),
                     QStringLiteral("结帐票号")},
                    {11, 5, 12, 10, 24, 18, 18, 12, 12, 11, 10, 10, 10, 4, 10, 12}, {ColInvoiceType, ColInvoiceId, ColFinished});
}

ReportLayout summaryLayout(Mode mode)
{
    const bool byHandler = mode == Mode::ByHandler;
    return layoutOf({byHandler ? QStringLiteral("办理人编号") : QStringLiteral("单位编号"),
                     byHandler ? QStringLiteral("办理人姓名") : QStringLiteral("单位名称"),
                     QStringLiteral("应收款（出货）金额"), QStringLiteral("应付款（进货）金额"),
                     QStringLiteral("已结帐金额"), QStringLiteral("应收款余额")},
                    {12, 24, 18, 18, 14, 14});
}

BoundSql detailSelect(const Filter &filter, bool withRangeStart)
{
    return bound(QStringLiteral("SELECT %1, i.FJzMode, i.FJzDanJuHao, a.FPayDate, a.FPayId, coalesce(i.FID, 0) FROM %2%3%4")
                     .arg(kDocumentColumns, kDocuments, kHandler, kLines),
                 documentConditions(filter, true, true, withRangeStart));
}

BoundSql detailCount(const Filter &filter)
{
    return bound(QStringLiteral("SELECT count(*) FROM ") + kDocuments + kLines, documentConditions(filter, true, true));
}

BoundSql extraLinesSelect(const Filter &filter)
{
    return bound(QStringLiteral("SELECT coalesce(sum(x.n - 1), 0) FROM (SELECT FJzPayId AS id, count(*) AS n "
                                "FROM Qrx_YsyfJzItem GROUP BY FJzPayId HAVING count(*) > 1) x "
                                "JOIN Qrx_YsyfPay a ON a.FPayId = x.id JOIN Qrx_YsyfCorp c ON a.FCorpId = c.FCorpCode"),
                 documentConditions(filter, true, true));
}

BoundSql settlementListProbe(const Filter &filter)
{
    Conditions w = documentConditions(filter, true, true);
    w.add(QStringLiteral("a.FJzId IS NOT NULL"));
    return bound(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + kDocuments, w, QStringLiteral(")"));
}

BoundSql mergedDocumentKeys(const Filter &filter)
{
    // A settlement line is left out where an earlier line of the same document has
    // the same mode and bill number: the two rows would be identical.
    return bound(QStringLiteral(
                     "SELECT a.FPayDate, a.FPayId, a.FID, coalesce(i.FID, 0), a.FJzId FROM %1 "
                     "LEFT JOIN Qrx_YsyfJzItem i ON i.FJzPayId = a.FPayId AND NOT EXISTS ("
                     "SELECT 1 FROM Qrx_YsyfJzItem k WHERE k.FJzPayId = i.FJzPayId AND k.FID < i.FID "
                     "AND coalesce(k.FJzMode, '') = coalesce(i.FJzMode, '') "
                     "AND coalesce(k.FJzDanJuHao, '') = coalesce(i.FJzDanJuHao, ''))")
                     .arg(kDocuments),
                 documentConditions(filter, true, true),
                 QStringLiteral(" ORDER BY a.FPayDate, a.FPayId, coalesce(i.FID, 0)"));
}

BoundSql settlementCandidates(const Filter &filter)
{
    Conditions w;
    w.add(QStringLiteral("j.FJzDate BETWEEN ? AND ?"), {iso(filter.begin), iso(filter.end)});
    if (!filter.corpCode.isEmpty())
        w.add(QStringLiteral("j.FJzCorpId = ?"), {filter.corpCode});
    if (!filter.employeeCode.trimmed().isEmpty())
        w.add(QStringLiteral("j.FJzEmployeeId = ?"), {filter.employeeCode.trimmed()});
    return bound(QStringLiteral("SELECT j.FID, j.FJzDate, j.FJzId FROM Qrx_YsyfJz j "
                                "JOIN Qrx_YsyfCorp c ON j.FJzCorpId = c.FCorpCode"),
                 w);
}

BoundSql summarySelect(const Filter &filter)
{
    const QString sums = QStringLiteral("sum(a.FYsSum), sum(a.FYfSum), sum(a.FFinishSum), sum(%1)").arg(kBalanceSql);
    const Conditions w = documentConditions(filter, false, false);
    if (filter.mode == Mode::ByHandler) {
        // Documents without a handler (or whose handler row is gone) keep their code,
        // possibly empty, and an empty name.
        return bound(QStringLiteral("SELECT min(coalesce(b.FCode, a.FEmployeeId, '')), b.FName, %1 FROM %2%3")
                         .arg(sums, kDocuments, kHandler),
                     w,
                     QStringLiteral(" GROUP BY coalesce(b.FCode, a.FEmployeeId, '') COLLATE NOCASE, b.FName "
                                    "ORDER BY 1 COLLATE NOCASE, 1, 2"));
    }
    return bound(QStringLiteral("SELECT c.FCorpCode, c.FCorpName, %1 FROM %2").arg(sums, kDocuments), w,
                 QStringLiteral(" GROUP BY c.FCorpCode, c.FCorpName ORDER BY c.FCorpCode, c.FCorpName"));
}

BoundSql totalsSelect(const Filter &filter)
{
    const bool detail = filter.mode == Mode::Detail;
    const Conditions w = documentConditions(filter, false, detail);
    if (!detail)
        return bound(QStringLiteral("SELECT sum(a.FYsSum), sum(a.FYfSum), sum(a.FFinishSum), sum(%1) FROM %2")
                         .arg(kBalanceSql, kDocuments),
                     w);
    const Conditions listed = listedOnlyConditions(filter);
    BoundSql sql = bound(QStringLiteral("SELECT sum(a.FYsSum), sum(a.FYfSum), sum(a.FFinishSum), sum(%1), "
                                        "sum(CASE WHEN %2 THEN 1 ELSE 0 END) FROM %3")
                             .arg(kBalanceSql, listed.text(), kDocuments),
                         w);
    sql.binds = listed.binds() + sql.binds;
    return sql;
}

namespace {

struct Scan {
    Totals totals;
    int listed = 0; // documents listed in detail mode
};

Scan scan(Database &db, const Filter &filter)
{
    const BoundSql sql = totalsSelect(filter);
    Rows q = db.exec(sql.text, sql.binds);
    Scan s;
    if (q.next()) {
        s.totals.ys = moneyOf(q.value(0));
        s.totals.yf = moneyOf(q.value(1));
        s.totals.finished = moneyOf(q.value(2));
        s.totals.balance = moneyOf(q.value(3));
        if (filter.mode == Mode::Detail)
            s.listed = q.value(4).toInt();
    }
    return s;
}

std::unique_ptr<ReportSource> summaryRows(Database &db, const Filter &filter)
{
    auto table = std::make_unique<ReportTable>();
    table->layoutData = summaryLayout(filter.mode);
    const BoundSql sql = summarySelect(filter);
    Rows q = db.exec(sql.text, sql.binds);
    while (q.next()) {
        ReportRow r;
        r.cells << stats::textCell(q.value(0)) << stats::textCell(q.value(1)) << stats::moneyCell(q.value(2))
                << stats::moneyCell(q.value(3)) << stats::moneyCell(q.value(4)) << stats::moneyCell(q.value(5));
        table->rows << r;
    }
    return table;
}

// Detail rows; listed is the number of listed documents (from the totals' pass).
std::unique_ptr<ReportSource> detailRows(Database &db, const Filter &filter, int listed, int blockRows)
{
    if (filter.withSettlements) {
        const BoundSql probe = settlementListProbe(filter);
        if (db.scalar(probe.text, probe.binds).toInt() != 0)
            return std::make_unique<MergedSource>(db, filter, blockRows);
    }
    stats::WindowedSource::Spec spec;
    spec.layout = detailLayout();
    spec.select = detailSelect(filter, false);
    spec.rangeStart = rangeStart(filter);
    spec.keyPrefix = {QStringLiteral("a.FPayDate"), QStringLiteral("a.FPayId")};
    spec.tie = QStringLiteral("coalesce(i.FID, 0)");
    if (filter.corpCode.isEmpty() && filter.employeeCode.trimmed().isEmpty()) {
        // A wide range: the documents are counted already, add the further lines.
        const BoundSql extra = extraLinesSelect(filter);
        spec.knownCount = listed + db.scalar(extra.text, extra.binds).toInt();
    } else {
        // A partner's or handler's rows are counted faster through their index.
        spec.count = detailCount(filter);
    }
    spec.makeRow = [](const Rows &q) { return docRow(q, 0, q.value(13), q.value(14)); };
    return std::make_unique<stats::WindowedSource>(db, std::move(spec), blockRows);
}

} // namespace

std::unique_ptr<ReportSource> query(Database &db, const Filter &filter, int blockRows)
{
    if (filter.mode != Mode::Detail)
        return summaryRows(db, filter);
    return detailRows(db, filter, scan(db, filter).listed, blockRows);
}

Totals totals(Database &db, const Filter &filter)
{
    return scan(db, filter).totals;
}

Result run(Database &db, const Filter &filter, int blockRows)
{
    Result r;
    if (filter.mode != Mode::Detail) {
        r.rows = summaryRows(db, filter);
        r.totals = totals(db, filter);
        return r;
    }
    const Scan s = scan(db, filter);
    r.totals = s.totals;
    r.rows = detailRows(db, filter, s.listed, blockRows);
    return r;
}

QVector<ListEntry> partnerList(Database &db)
{
    QVector<ListEntry> entries;
    Rows q = db.exec(QStringLiteral("SELECT FCorpCode, FCorpName FROM Qrx_YsyfCorp ORDER BY FID"));
    while (q.next())
        entries << ListEntry{textOf(q.value(0)), textOf(q.value(1))};
    return sortedByName(std::move(entries));
}

QVector<ListEntry> employeeList(Database &db)
{
    QVector<ListEntry> entries;
    Rows q = db.exec(QStringLiteral("SELECT FCode, FName FROM Qrx_YsyfEmployee ORDER BY FID"));
    while (q.next())
        entries << ListEntry{textOf(q.value(0)).trimmed(), textOf(q.value(1)).trimmed()};
    return sortedByName(std::move(entries));
}

QStringList typeList()
{
    return {kAllEntry, QStringLiteral("出货"), QStringLiteral("进货")};
}

} // namespace statnopay
