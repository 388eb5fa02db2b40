#include "reports/services/StatNoPay.h"
#include "core/Books.h"
#include "core/NameOrder.h"
#include "db/Database.h"
#include "db/MoneySum.h"
#include "db/ReadInParts.h"
#include "db/SqliteRows.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace statnopay {

using stats::BoundSql;
using stats::Conditions;

const QString kAllEntry = QStringLiteral("<全部>");

namespace {

const QString kSettlementType = QStringLiteral("结帐");

// Document a's amounts and its balance in SQL (FYsSum, FYfSum, FFinishSum, balance): as
// stored, or with each amount read as the rows read it (exact; a balance beyond the
// range of cents, which SQLite makes a REAL, is then refused as such an amount is).
QStringList amountsSql(bool exact)
{
    const auto amount = [&](const char *column) {
        return exact ? QStringLiteral("money_cents(a.%1)").arg(QLatin1String(column))
                     : QStringLiteral("a.%1").arg(QLatin1String(column));
    };
    const QString ys = amount("FYsSum"), yf = amount("FYfSum"), finished = amount("FFinishSum");
    const QString balance =
        QStringLiteral("CASE WHEN a.FType = '出货' THEN %1 - %2 - %3 ELSE %1 - %2 + %3 END").arg(ys, yf, finished);
    return {ys, yf, finished, exact ? QStringLiteral("money_cents(%1)").arg(balance) : balance};
}

// The sums of document a's amounts and of its balance: SQLite's sum() of each as stored,
// which fails as soon as a partial sum leaves the 64-bit range; or exactly, each amount
// read as the rows read it and each sum split in two columns (splitSumSql), which never
// fail partway.
QString sumsSql(bool exact)
{
    QStringList sums;
    for (const QString &amount : amountsSql(exact))
        sums << (exact ? splitSumSql(amount) : QStringLiteral("sum(%1)").arg(amount));
    return sums.join(QStringLiteral(", "));
}
// The number of columns of sumsSql.
int sumsColumns(bool exact) { return exact ? 8 : 4; }

// What take gives with the sums taken as stored (take(false)); where they came out
// inexact (take gives nothing) or passed the range of cents partway, what it gives with
// them taken exactly (take(true)), where only a total beyond the range is refused.
template <class Take>
auto asStoredOrExact(const Take &take)
{
    try {
        if (auto taken = take(false))
            return taken;
    } catch (const SqlError &e) {
        if (e.message() != moneyOverflowMessage())
            throw;
    }
    return take(true);
}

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
// leaves the start of the date range out. A valid before ends the range before that
// day instead of at its end (a stretch of the range: a stored date with more after the
// day, such as a time, stays in the stretch of its day).
//
// The settled state, the kind and the payment term are kept out of the choice of
// index (unary +): read through IX_Pay_Return (FFinished, FReturnDate) the documents
// come in no date order, and every block of rows would sort the whole result. The
// date range, the partner and the handler choose indexes that give date order.
Conditions documentConditions(const Filter &f, bool detailFilters, bool withType, bool withStart = true,
                              const QDate &before = QDate())
{
    Conditions w;
    if (withStart)
        w.add(rangeStart(f).text, rangeStart(f).binds);
    if (before.isValid())
        w.add(QStringLiteral("a.FPayDate < ?"), {iso(before)});
    else
        w.add(QStringLiteral("a.FPayDate <= ?"), {iso(f.end)});
    if (detailFilters && !f.corpCode.isEmpty())
        w.add(QStringLiteral("a.FCorpId = ?"), {f.corpCode});
    if (f.settled != Settled::All)
        w.add(QStringLiteral("+a.FFinished = ?"), {f.settled == Settled::Closed ? QStringLiteral("1") : QStringLiteral("0")});
    if (withType && !f.type.trimmed().isEmpty())
        w.add(QStringLiteral("+a.FType = ?"), {f.type});
    if (detailFilters && !f.employeeCode.trimmed().isEmpty())
        w.add(QStringLiteral("a.FEmployeeId = ?"), {f.employeeCode.trimmed()});
    if (detailFilters && f.dueApplies())
        w.add(QStringLiteral("+a.FReturnDate <= ?"), {iso(f.due)});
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
        w.add(QStringLiteral("+a.FReturnDate <= ?"), {iso(f.due)});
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

// A detail row of a document from the 13 document columns starting at base; the
// settlement line's mode and bill number come empty.
void fillDocRow(const SqliteRows &q, int base, stats::ColumnTexts &t, ReportRow &r)
{
    r.cells.resize(DetailColumnCount);
    ReportCell *c = r.cells.data();
    t.setText(c[ColType], q, base + 1);
    const Money ys = q.money(base + 5);
    const Money yf = q.money(base + 6);
    const Money finished = q.money(base + 7);
    c[ColDate] = t.dateCell(q, base);
    c[ColNumber].kind = ReportCell::Kind::Text;
    c[ColNumber].text = q.text(base + 2);
    t.setText(c[ColCorpCode], q, base + 3);
    t.setText(c[ColCorpName], q, base + 4);
    stats::setMoney(c[ColYsSum], ys);
    stats::setMoney(c[ColYfSum], yf);
    stats::setMoney(c[ColFinishSum], finished);
    stats::setMoney(c[ColBalance], books::documentBalance(c[ColType].text, ys, yf, finished));
    c[ColReturnDate] = t.dateCell(q, base + 8);
    t.setText(c[ColEmployee], q, base + 9);
    t.setText(c[ColInvoiceType], q, base + 10);
    t.setText(c[ColInvoiceId], q, base + 11);
    t.setText(c[ColFinished], q, base + 12);
    c[ColJzMode].kind = ReportCell::Kind::Text;
    c[ColJzMode].text = QString();
    c[ColJzBill].kind = ReportCell::Kind::Text;
    c[ColJzBill].text = QString();
}

ReportRow docRow(const SqliteRows &q, int base, stats::ColumnTexts &t)
{
    ReportRow r;
    fillDocRow(q, base, t, r);
    return r;
}

// The 8 settlement columns that settlementRow reads, from settlement j, partner c, handler b.
const QString kSettlementColumns = QStringLiteral(
    "j.FJzDate, j.FJzId, j.FJzCorpId, c.FCorpName, j.FJzYsSum, j.FJzYfSum, b.FName, j.FRemark");

ReportRow settlementRow(const SqliteRows &q, int base)
{
    ReportRow r;
    r.cells.reserve(DetailColumnCount);
    r.cells << stats::dateCell(q, base) << ReportCell::ofText(kSettlementType) << stats::textCell(q, base + 1)
            << stats::textCell(q, base + 2) << stats::textCell(q, base + 3) << stats::moneyCell(q, base + 4)
            << stats::moneyCell(q, base + 5) << ReportCell() << ReportCell() << ReportCell()
            << stats::textCell(q, base + 6) << stats::textCell(q, base + 7) << ReportCell() << ReportCell()
            << ReportCell() << ReportCell();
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
    // layout: the detail layout with the widest amounts of the listed documents; those
    // of the settlements listed are added.
    MergedSource(Database &db, const Filter &filter, ReportLayout layout, int blockRows)
        : BlockSource(blockRows), m_db(db), m_layout(std::move(layout))
    {
        build(filter);
    }

    const ReportLayout &layout() const override { return m_layout; }
    int rowCount() const override { return int(m_keys.size()); }
    void readRows(int first, int last, const RowVisitor &visit) const override;

protected:
    QVector<ReportRow> readBlock(int block) const override;

private:
    // Rows first..last (inclusive), read by their keys.
    QVector<ReportRow> readRange(int first, int last) const;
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

namespace {

// A text as the database compares codes and numbers (NOCASE): UTF-8 bytes with ASCII
// letters in lower case.
QByteArray foldedBytes(QByteArrayView utf8)
{
    QByteArray b(utf8.data(), utf8.size());
    for (char &c : b)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return b;
}

} // namespace

void MergedSource::build(const Filter &filter)
{
    // Dates and numbers are kept as the database's bytes: ISO dates compare as text,
    // numbers folded as NOCASE compares them.
    struct DocKey {
        QByteArray date;
        QByteArray number; // folded
        qint64 fid;
        qint64 line;
    };
    // The settlement lines of the listed documents, of each document in line order
    // and without the lines that would repeat an earlier line's row (the same mode
    // and bill number).
    struct Line {
        qint64 fid;
        QByteArray mode, bill;
    };
    QHash<qint64, std::vector<Line>> lines;
    {
        const BoundSql sql = mergedDocumentLines(filter);
        SqliteRows q(m_db, sql.text, sql.binds);
        while (q.next())
            lines[q.integer(0)].push_back(Line{q.integer(1), q.utf8(2).toByteArray(), q.utf8(3).toByteArray()});
        for (std::vector<Line> &of : lines) {
            std::sort(of.begin(), of.end(), [](const Line &x, const Line &y) { return x.fid < y.fid; });
            std::vector<Line> kept;
            for (Line &l : of) {
                const bool repeats = std::any_of(kept.cbegin(), kept.cend(), [&](const Line &k) {
                    return k.mode == l.mode && k.bill == l.bill;
                });
                if (!repeats)
                    kept.push_back(std::move(l));
            }
            of.swap(kept);
        }
    }

    std::vector<DocKey> docs;
    // The settlement numbers that the listed documents name in FJzId (folded).
    QSet<QByteArray> named;
    {
        const BoundSql sql = mergedDocumentKeys(filter);
        SqliteRows q(m_db, sql.text, sql.binds);
        QByteArray date;
        while (q.next()) {
            const qint64 fid = q.integer(2);
            if (q.utf8(0) != QByteArrayView(date))
                date = q.utf8(0).toByteArray();
            const QByteArray number = foldedBytes(q.utf8(1));
            if (!q.isNull(3)) {
                const QByteArrayView list = q.utf8(3);
                qsizetype from = 0;
                while (from < list.size()) {
                    qsizetype to = from;
                    while (to < list.size() && list[to] != ' ')
                        ++to;
                    if (to > from)
                        named.insert(foldedBytes(list.sliced(from, to - from)));
                    from = to + 1;
                }
            }
            const auto of = lines.constFind(fid);
            if (of == lines.constEnd() || of->empty()) {
                docs.push_back(DocKey{date, number, fid, 0});
                continue;
            }
            for (const Line &l : *of)
                docs.push_back(DocKey{date, number, fid, l.fid});
        }
    }

    struct JzKey {
        QByteArray date;
        QByteArray number; // folded
        qint64 fid;
    };
    std::vector<JzKey> jz;
    if (!named.isEmpty()) {
        const BoundSql sql = settlementCandidates(filter);
        SqliteRows q(m_db, sql.text, sql.binds);
        WidestNumber ys, yf;
        ys.add(m_layout.columns[ColYsSum].widestNumber);
        yf.add(m_layout.columns[ColYfSum].widestNumber);
        while (q.next()) {
            QByteArray number = foldedBytes(q.utf8(2));
            if (named.contains(number)) {
                jz.push_back(JzKey{q.utf8(1).toByteArray(), std::move(number), q.integer(0)});
                try {
                    ys.add(q.money(3));
                    yf.add(q.money(4));
                } catch (const MoneyOverflow &) {
                    // told by the read of its row
                }
            }
        }
        m_layout.columns[ColYsSum].widestNumber = ys.text();
        m_layout.columns[ColYfSum].widestNumber = yf.text();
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
    return readRange(first, qMin(rowCount(), first + blockRows()) - 1);
}

void MergedSource::readRows(int first, int last, const RowVisitor &visit) const
{
    // Every row's key is known: the rows are read by key in large chunks.
    constexpr int kChunk = 2000;
    first = qMax(0, first);
    last = qMin(last, rowCount() - 1);
    for (int from = first; from <= last; from += kChunk) {
        const QVector<ReportRow> rows = readRange(from, qMin(last, from + kChunk - 1));
        for (int i = 0; i < rows.size(); ++i)
            visit(from + i, rows[i]);
    }
}

QVector<ReportRow> MergedSource::readRange(int first, int last) const
{
    QVariantList docIds, lineIds, jzIds;
    QSet<qint64> seenDocs;
    for (int i = first; i <= last; ++i) {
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

    QHash<qint64, QPair<ReportCell, ReportCell>> lines; // line FID -> mode, bill number
    if (!lineIds.isEmpty()) {
        SqliteRows q(m_db,
                     QStringLiteral("SELECT FID, FJzMode, FJzDanJuHao FROM Qrx_YsyfJzItem WHERE FID IN (%1)")
                         .arg(stats::placeholders(int(lineIds.size()))),
                     lineIds);
        while (q.next())
            lines.insert(q.integer(0), {stats::textCell(q, 1), stats::textCell(q, 2)});
    }
    QHash<qint64, ReportRow> docRows;
    if (!docIds.isEmpty()) {
        SqliteRows q(m_db,
                     QStringLiteral("SELECT a.FID, %1 FROM %2%3 WHERE a.FID IN (%4)")
                         .arg(kDocumentColumns, kDocuments, kHandler, stats::placeholders(int(docIds.size()))),
                     docIds);
        stats::ColumnTexts texts;
        while (q.next())
            docRows.insert(q.integer(0), docRow(q, 1, texts));
    }
    QHash<qint64, ReportRow> jzRows;
    if (!jzIds.isEmpty()) {
        SqliteRows q(m_db,
                     QStringLiteral("SELECT j.FID, %1 FROM Qrx_YsyfJz j "
                                    "JOIN Qrx_YsyfCorp c ON j.FJzCorpId = c.FCorpCode "
                                    "LEFT JOIN Qrx_YsyfEmployee b ON j.FJzEmployeeId = b.FCode "
                                    "WHERE j.FID IN (%2)")
                         .arg(kSettlementColumns, stats::placeholders(int(jzIds.size()))),
                     jzIds);
        while (q.next())
            jzRows.insert(q.integer(0), settlementRow(q, 1));
    }

    QVector<ReportRow> rows;
    rows.reserve(last - first + 1);
    const ReportRow blank{QVector<ReportCell>(DetailColumnCount), ReportColour()};
    for (int i = first; i <= last; ++i) {
        const Key &k = m_keys[size_t(i)];
        if (k.settlement) {
            rows << jzRows.value(k.fid, blank);
            continue;
        }
        ReportRow r = docRows.value(k.fid, blank);
        if (k.line != 0) {
            const auto l = lines.value(k.line);
            r.cells[ColJzMode] = l.first;
            r.cells[ColJzBill] = l.second;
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

namespace {

// The keys of the rows of detailSelect without its range start, for the work ahead.
BoundSql detailKeys(const Filter &filter)
{
    return bound(QStringLiteral("SELECT a.FPayDate, a.FPayId, coalesce(i.FID, 0) FROM ") + kDocuments + kLines,
                 documentConditions(filter, true, true, false));
}

} // namespace

BoundSql detailCount(const Filter &filter)
{
    return bound(QStringLiteral("SELECT a.FPayDate, count(*) FROM ") + kDocuments + kLines, documentConditions(filter, true, true),
                 QStringLiteral(" GROUP BY a.FPayDate ORDER BY a.FPayDate"));
}

BoundSql extraLinesSelect(const Filter &filter, bool fewDocuments)
{
    if (fewDocuments)
        return bound(QStringLiteral("SELECT d, sum(n - 1) FROM (SELECT a.FPayDate AS d, (SELECT count(*) FROM "
                                    "Qrx_YsyfJzItem i WHERE i.FJzPayId = a.FPayId) AS n FROM ")
                         + kDocuments,
                     documentConditions(filter, true, true),
                     QStringLiteral(") WHERE n > 1 GROUP BY d ORDER BY d"));
    return bound(QStringLiteral("SELECT a.FPayDate, sum(x.n - 1) FROM (SELECT FJzPayId AS id, count(*) AS n "
                                "FROM Qrx_YsyfJzItem GROUP BY FJzPayId HAVING count(*) > 1) x "
                                "JOIN Qrx_YsyfPay a ON a.FPayId = x.id JOIN Qrx_YsyfCorp c ON a.FCorpId = c.FCorpCode"),
                 documentConditions(filter, true, true), QStringLiteral(" GROUP BY a.FPayDate ORDER BY a.FPayDate"));
}

BoundSql settlementListProbe(const Filter &filter)
{
    Conditions w = documentConditions(filter, true, true);
    w.add(QStringLiteral("a.FJzId IS NOT NULL"));
    return bound(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + kDocuments, w, QStringLiteral(")"));
}

BoundSql mergedDocumentKeys(const Filter &filter)
{
    return bound(QStringLiteral("SELECT a.FPayDate, a.FPayId, a.FID, a.FJzId FROM ") + kDocuments,
                 documentConditions(filter, true, true), QStringLiteral(" ORDER BY a.FPayDate, a.FPayId"));
}

BoundSql mergedDocumentLines(const Filter &filter)
{
    return bound(QStringLiteral("SELECT a.FID, i.FID, i.FJzMode, i.FJzDanJuHao FROM %1 "
                                "JOIN Qrx_YsyfJzItem i ON i.FJzPayId = a.FPayId")
                     .arg(kDocuments),
                 documentConditions(filter, true, true));
}

BoundSql settlementCandidates(const Filter &filter)
{
    Conditions w;
    w.add(QStringLiteral("j.FJzDate BETWEEN ? AND ?"), {iso(filter.begin), iso(filter.end)});
    if (!filter.corpCode.isEmpty())
        w.add(QStringLiteral("j.FJzCorpId = ?"), {filter.corpCode});
    if (!filter.employeeCode.trimmed().isEmpty())
        w.add(QStringLiteral("j.FJzEmployeeId = ?"), {filter.employeeCode.trimmed()});
    return bound(QStringLiteral("SELECT j.FID, j.FJzDate, j.FJzId, j.FJzYsSum, j.FJzYfSum FROM Qrx_YsyfJz j "
                                "JOIN Qrx_YsyfCorp c ON j.FJzCorpId = c.FCorpCode"),
                 w);
}

BoundSql summarySelect(const Filter &filter, bool exact)
{
    const QString sums = sumsSql(exact);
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

BoundSql totalsSelect(const Filter &filter, bool exact, const QDate &before)
{
    const bool detail = filter.mode == Mode::Detail;
    const Conditions w = documentConditions(filter, false, detail, true, before);
    if (!detail)
        return bound(QStringLiteral("SELECT %1 FROM %2").arg(sumsSql(exact), kDocuments), w);
    const Conditions listed = listedOnlyConditions(filter);
    // The lowest and the highest amount and balance of the listed documents, for the
    // width of their columns.
    QStringList ranges;
    QVariantList rangeBinds;
    for (const QString &amount : amountsSql(exact)) {
        for (const char *fn : {"min", "max"}) {
            ranges << QStringLiteral("%1(CASE WHEN %2 THEN %3 END)").arg(QLatin1String(fn), listed.text(), amount);
            rangeBinds += listed.binds();
        }
    }
    BoundSql sql = bound(QStringLiteral("SELECT a.FPayDate, %1, sum(CASE WHEN %2 THEN 1 ELSE 0 END), %3 FROM %4")
                             .arg(sumsSql(exact), listed.text(), ranges.join(QStringLiteral(", ")), kDocuments),
                         w, QStringLiteral(" GROUP BY a.FPayDate ORDER BY a.FPayDate"));
    sql.binds = listed.binds() + rangeBinds + sql.binds;
    return sql;
}

namespace {

struct Scan {
    Totals totals;
    qint64 listed = 0;                 // documents listed in detail mode
    QVector<stats::KeyCount> perDate;  // the same per document date, in date order
    // The lowest and the highest amount of each money column of the listed documents
    // (应收款, 应付款, 已结帐, 余额) in detail mode.
    MoneyRange ranges[4];
};

bool isReal(const SqliteRows &q, int c) { return q.isReal(c); }
bool isReal(const Rows &q, int c) { return q.value(c).typeId() == QMetaType::Double; }
qint64 integerAt(const SqliteRows &q, int c) { return q.integer(c); }
qint64 integerAt(const Rows &q, int c) { return q.value(c).toLongLong(); }
Money moneyAt(const SqliteRows &q, int c) { return q.money(c); }
Money moneyAt(const Rows &q, int c) { return moneyOf(q.value(c)); }

// Whether one of the four sums as stored from column first came out a REAL: the amounts
// were not all INTEGERs, and are summed exactly instead.
template <class Reader>
bool inexactSums(const Reader &q, int first, bool exact)
{
    if (!exact)
        for (int c = first; c < first + 4; ++c)
            if (isReal(q, c))
                return true;
    return false;
}

// The four sums of sumsSql from column first.
template <class Reader>
std::array<MoneySum, 4> sumsAt(const Reader &q, int first, bool exact)
{
    std::array<MoneySum, 4> sums;
    for (int i = 0; i < 4; ++i)
        sums[size_t(i)] = exact ? MoneySum(splitSum(integerAt(q, first + 2 * i), integerAt(q, first + 2 * i + 1)))
                                : MoneySum() += moneyAt(q, first + i);
    return sums;
}

// A row of the totals' pass: the four sums of one document date (of the whole range
// outside detail mode), the documents of that date that are listed, and the lowest and
// the highest of each of their four amounts (none where no document is listed).
struct PassRow {
    QVariant date;
    std::array<MoneySum, 4> sums;
    qint64 listed = 0;
    std::optional<Money> bounds[8];
};

// The rows of the totals' pass over the dates of filter that come before before (all of
// them when it is invalid); nothing when a sum came out inexact.
std::optional<std::vector<PassRow>> passRows(sqlite3 *connection, const Filter &filter, bool exact,
                                             const QDate &before)
{
    const BoundSql sql = totalsSelect(filter, exact, before);
    SqliteRows q(connection, sql.text, sql.binds);
    const int base = filter.mode == Mode::Detail ? 1 : 0;
    const int after = base + sumsColumns(exact);
    std::vector<PassRow> rows;
    while (q.next()) {
        if (inexactSums(q, base, exact))
            return std::nullopt;
        PassRow r;
        r.sums = sumsAt(q, base, exact);
        if (base) {
            r.date = q.value(0);
            r.listed = q.integer(after);
            for (int i = 0; i < 8; ++i)
                if (!q.isNull(after + 1 + i))
                    r.bounds[i] = q.money(after + 1 + i);
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

// The totals' pass; nothing when a sum came out inexact. Detail mode sums per date, and
// over a wide range of dates reads stretches of daysPerPart days or more at once, each
// on a connection of its own (db/ReadInParts.h). The rows of the stretches are taken in
// date order and added up exactly, as those of one read.
std::optional<Scan> scanWith(Database &db, const Filter &filter, bool exact, int daysPerPart)
{
    ReadInParts reading(db);
    // money_cents, through which the exact sums read the amounts, is the database's own
    // connection's: they are read in one part.
    const bool inParts = filter.mode == Mode::Detail && !exact;
    const stats::DateStretches stretches(filter.begin, filter.end, daysPerPart, inParts ? reading.mostParts() : 1);
    std::vector<std::optional<std::vector<PassRow>>> read(static_cast<size_t>(stretches.count()));
    reading.run(stretches.count(), [&](int k, sqlite3 *connection) {
        Filter part = filter;
        part.begin = stretches.begin(k);
        read[size_t(k)] = passRows(connection, part, exact, stretches.before(k));
    });
    Scan s;
    std::array<MoneySum, 4> sums;
    for (const std::optional<std::vector<PassRow>> &rows : read) {
        if (!rows)
            return std::nullopt;
        for (const PassRow &r : *rows) {
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] += r.sums[i];
            s.listed += r.listed;
            if (r.listed > 0)
                s.perDate.append(stats::KeyCount{r.date, r.listed});
            for (int i = 0; i < 8; ++i)
                if (r.bounds[i])
                    s.ranges[i / 2].add(*r.bounds[i]);
        }
    }
    s.totals = Totals{sums[0].total(), sums[1].total(), sums[2].total(), sums[3].total()};
    return s;
}

Scan scan(Database &db, const Filter &filter, int daysPerPart = stats::kDaysPerPart)
{
    return *asStoredOrExact([&](bool exact) { return scanWith(db, filter, exact, daysPerPart); });
}

// The summary rows; nothing when a sum came out inexact.
std::unique_ptr<ReportTable> summaryWith(Database &db, const Filter &filter, bool exact)
{
    auto table = std::make_unique<ReportTable>();
    table->layoutData = summaryLayout(filter.mode);
    const BoundSql sql = summarySelect(filter, exact);
    Rows q = db.exec(sql.text, sql.binds);
    while (q.next()) {
        if (inexactSums(q, 2, exact))
            return nullptr;
        ReportRow r;
        r.cells << stats::textCell(q.value(0)) << stats::textCell(q.value(1));
        for (const MoneySum &sum : sumsAt(q, 2, exact))
            r.cells << ReportCell::ofMoney(sum.total());
        table->rows << r;
    }
    table->widenNumberColumns();
    return table;
}

std::unique_ptr<ReportSource> summaryRows(Database &db, const Filter &filter)
{
    return asStoredOrExact([&](bool exact) { return summaryWith(db, filter, exact); });
}

// The rows per date of the detail rows without settlement rows over a wide range:
// the listed documents per date (from the totals' pass) and the settlement lines
// beyond the first of each.
QVector<stats::KeyCount> rowsPerDate(Database &db, const Filter &filter, const Scan &scan)
{
    QVector<stats::KeyCount> counts = scan.perDate;
    const qint64 lines = db.scalar(QStringLiteral("SELECT coalesce(max(FID), 0) FROM Qrx_YsyfJzItem")).toLongLong();
    if (scan.listed == 0 || lines == 0)
        return counts;
    // Counting a document's lines through the index costs about four times a line
    // grouped in one pass over all of them.
    const BoundSql extra = extraLinesSelect(filter, scan.listed * 4 < lines);
    SqliteRows q(db, extra.text, extra.binds);
    QHash<QString, int> at;
    for (int i = 0; i < counts.size(); ++i)
        at.insert(counts[i].value.toString(), i);
    while (q.next()) {
        const auto i = at.constFind(q.text(0));
        if (i != at.constEnd())
            counts[*i].rows += q.integer(1);
    }
    return counts;
}

// The detail layout whose money columns have room for the widest amounts of the
// listed documents.
ReportLayout detailLayoutFor(const Scan &scan)
{
    ReportLayout layout = detailLayout();
    const int columns[4] = {ColYsSum, ColYfSum, ColFinishSum, ColBalance};
    for (int i = 0; i < 4; ++i) {
        WidestNumber widest;
        widest.add(scan.ranges[i]);
        layout.columns[columns[i]].widestNumber = widest.text();
    }
    return layout;
}

// Detail rows; scan is the totals' pass (the listed documents per date).
std::unique_ptr<ReportSource> detailRows(Database &db, const Filter &filter, const Scan &scan, int blockRows)
{
    if (filter.withSettlements) {
        const BoundSql probe = settlementListProbe(filter);
        if (db.scalar(probe.text, probe.binds).toInt() != 0)
            return std::make_unique<MergedSource>(db, filter, detailLayoutFor(scan), blockRows);
    }
    stats::WindowedSource::Spec spec;
    spec.layout = detailLayoutFor(scan);
    spec.select = detailSelect(filter, false);
    spec.keys = detailKeys(filter);
    spec.rangeStart = rangeStart(filter);
    spec.keyPrefix = {QStringLiteral("a.FPayDate"), QStringLiteral("a.FPayId")};
    spec.tie = QStringLiteral("coalesce(i.FID, 0)");
    // The same order as an index gives it: a document's number is unique, and its
    // lines come in FID order from IX_JzItem_Pay (a document without lines has one
    // row, its NULL first).
    spec.order = {QStringLiteral("a.FPayDate"), QStringLiteral("a.FPayId"), QStringLiteral("a.FID"),
                  QStringLiteral("i.FID")};
    if (filter.corpCode.isEmpty() && filter.employeeCode.trimmed().isEmpty()) {
        // A wide range: the documents are counted already, add the further lines.
        spec.knownCounts = rowsPerDate(db, filter, scan);
    } else {
        // A partner's or handler's rows are counted faster through their index.
        spec.counts = detailCount(filter);
    }
    spec.makeRow = [](const SqliteRows &q, stats::ColumnTexts &texts, ReportRow &r) {
        fillDocRow(q, 0, texts, r);
        texts.setText(r.cells[ColJzMode], q, 13);
        texts.setText(r.cells[ColJzBill], q, 14);
    };
    return std::make_unique<stats::WindowedSource>(db, std::move(spec), blockRows);
}

} // namespace

std::unique_ptr<ReportSource> query(Database &db, const Filter &filter, int blockRows, int daysPerPart)
{
    if (filter.mode != Mode::Detail)
        return summaryRows(db, filter);
    return detailRows(db, filter, scan(db, filter, daysPerPart), blockRows);
}

Totals totals(Database &db, const Filter &filter)
{
    return scan(db, filter).totals;
}

Result run(Database &db, const Filter &filter, int blockRows, int daysPerPart)
{
    Result r;
    if (filter.mode != Mode::Detail) {
        r.rows = summaryRows(db, filter);
        r.totals = totals(db, filter);
        return r;
    }
    const Scan s = scan(db, filter, daysPerPart);
    r.totals = s.totals;
    r.rows = detailRows(db, filter, s, blockRows);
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
