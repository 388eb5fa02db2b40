#include "reports/services/AgingReport.h"
#include "db/Database.h"
#include "reports/services/Interner.h"
#include "core/NameOrder.h"
#include "db/SqliteRows.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <memory>
#include <array>

namespace aging {
namespace {

const QString kReceivableType = QStringLiteral("出货");

// The open documents with what the report shows of them. No ORDER BY: the rows are
// put in Chinese name order here (SQLite knows no pinyin order).
const QString kSelectOpen = QStringLiteral(
    "SELECT FCorpId, FCorpName, FType, FPayId, FPayDate, FYsSum, FYfSum FROM Qrx_YsyfPay WHERE FFinished = '0'");

// A date stored as 'YYYY-MM-DD' (anything after the day, such as a time, is ignored);
// an invalid date for any other text.
QDate isoDate(const QString &text)
{
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return QDate();
    auto digits = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return QDate();
    return QDate(y, m, d); // invalid for a month or day out of range
}

// A document number as a sort key that compares as SQLite's NOCASE collation does:
// a number of up to 16 ASCII characters is packed, folded to lower case, into two
// integers (shorter numbers padded with zero bytes, which sort first); any other
// number is compared character by character.
struct NumberKey {
    quint64 hi = 0, lo = 0;
    int index = 0;
    bool packed = false;

    static NumberKey of(const QString &number, int index)
    {
        NumberKey k;
        k.index = index;
        if (number.size() > 16)
            return k;
        for (qsizetype i = 0; i < number.size(); ++i) {
            char16_t c = number.at(i).unicode();
            if (c == 0 || c > 0x7F)
                return k;
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
            quint64 &word = i < 8 ? k.hi : k.lo;
            word |= quint64(c) << (8 * (7 - i % 8));
        }
        k.packed = true;
        return k;
    }
};

// A money cell of 0.00 on the given back colour.
ReportCell moneyOn(quint32 background)
{
    ReportCell c = ReportCell::ofMoney(Money());
    c.background = ReportColour::of(background);
    return c;
}

// Sums of a block, or of the whole report: column 合计 and the four age columns.
struct Sums {
    std::array<Money, 5> v;
    void add(int column, Money m) { v[size_t(column - ColAmount)] += m; }
    Money at(int column) const { return v[size_t(column - ColAmount)]; }
    Sums &operator+=(const Sums &o)
    {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] += o.v[i];
        return *this;
    }
};

} // namespace

// The documents of a report with everything that does not depend on the cut-off
// date: the partner blocks, the merged runs of the partner cells and where each row
// comes from. The report of a cut-off date only sums the age columns of the blocks.
class AgingDocuments {
public:
    AgingDocuments(QVector<OpenDocument> documents, bool allPartners) : docs(std::move(documents)), all(allPartners)
    {
        layout = agingLayout();
        // Column formats that every row carries: right-aligned document columns,
        // the back colours of the money columns.
        blank.cells.resize(ColumnCount);
        for (int c = ColType; c <= ColPayDate; ++c)
            cell(blank, c).align = ReportAlign::Right;
        cell(blank, ColAmount) = moneyOn(kAmountBackground);
        for (int c = ColAge0To30; c <= ColAgeOver90; ++c)
            cell(blank, c) = moneyOn(kAgeBackground);
        // A document row: partner cells bold in the partner colour.
        document = blank;
        for (int c : {ColCorpCode, ColCorpName}) {
            ReportCell &p = cell(document, c);
            p.kind = ReportCell::Kind::Text;
            p.bold = true;
            p.foreground = ReportColour::of(kPartnerColour);
        }
        cell(document, ColType).kind = ReportCell::Kind::Text;
        cell(document, ColPayId).kind = ReportCell::Kind::Text;
        cell(document, ColPayDate).kind = ReportCell::Kind::Text;

        // The dates as the report shows them, each distinct day formatted once.
        QHash<qint64, QString> shown;
        for (OpenDocument &d : docs) {
            if (!d.payDate.isValid() || !d.payDateShown.isEmpty())
                continue;
            auto it = shown.constFind(d.payDate.toJulianDay());
            if (it == shown.constEnd())
                it = shown.insert(d.payDate.toJulianDay(), shortDate(d.payDate));
            d.payDateShown = *it;
        }

        if (docs.isEmpty())
            return;
        const int n = int(docs.size());
        runStart[0].resize(n);
        runStart[1].resize(n);
        runLength[0].resize(n);
        runLength[1].resize(n);
        docRow.resize(n);
        lastOfBlock.resize(n);
        rowOf.reserve(n + n / 8 + 2);
        int first = 0;
        for (int i = 0; i <= n; ++i) {
            const bool end = i == n || (all && i > first && docs[i].corpName != docs[i - 1].corpName);
            if (!end) {
                docRow[i] = int(rowOf.size());
                rowOf.append(i);
                continue;
            }
            closeBlock(first, i - 1);
            first = i;
            if (i < n) {
                docRow[i] = int(rowOf.size());
                rowOf.append(i);
            }
        }
        if (all)
            rowOf.append(kGrandTotal);
    }

    static constexpr int kGrandTotal = std::numeric_limits<int>::min();
    static ReportCell &cell(ReportRow &row, int column) { return row.cells[column - 1]; }

    // Partner cells show once beside a run of equal values, as one merged cell: each
    // document knows where its run starts, and the run's first document its length.
    void markRuns(int k, const QString OpenDocument::*field, int first, int last)
    {
        int start = first;
        for (int r = first + 1; r <= last + 1; ++r) {
            if (r <= last && docs[r].*field == docs[start].*field)
                continue;
            for (int j = start; j < r; ++j) {
                runStart[k][j] = start;
                runLength[k][j] = r - start;
            }
            start = r;
        }
    }

    void closeBlock(int first, int last)
    {
        markRuns(0, &OpenDocument::corpCode, first, last);
        markRuns(1, &OpenDocument::corpName, first, last);
        blocks.push_back(Block{first, last});
        rowOf.append(-int(blocks.size()));
        lastOfBlock[last] = true;
    }

    struct Block {
        int first = 0, last = 0;
    };

    QVector<OpenDocument> docs;
    bool all;
    ReportLayout layout;
    ReportRow blank;    // column formats only
    ReportRow document; // column formats and the partner cells' style
    QVector<int> runStart[2], runLength[2]; // per document: columns 单位编号 and 往来单位
    QVector<int> docRow;                    // the row of each document
    QVector<bool> lastOfBlock;              // per document: the last of its block
    std::vector<Block> blocks;
    QVector<int> rowOf; // per row: a document index, -1-b for block b's subtotal, or kGrandTotal
};

namespace {

// The report's rows on a cut-off date, made when they are asked for: the documents
// with their blocks and merged runs are shared by every cut-off date; only the sums
// of the blocks are made here. A row is put together on demand, so the grid, the
// export and the print read 150,000 rows without holding them all.
class AgingRows : public ReportSource {
public:
    AgingRows(std::shared_ptr<const AgingDocuments> documents, const QDate &cutOff)
        : m(std::move(documents)), m_cutOff(cutOff)
    {
        m_sums.resize(m->blocks.size());
        const qint64 day = cutOff.toJulianDay();
        for (size_t b = 0; b < m->blocks.size(); ++b) {
            Sums &s = m_sums[b];
            for (int i = m->blocks[b].first; i <= m->blocks[b].last; ++i) {
                const OpenDocument &d = m->docs[i];
                s.add(ColAmount, d.amount);
                const int bucket = d.payDate.isValid() ? ageBucket(day - d.payDate.toJulianDay()) : -1;
                if (bucket >= 0)
                    s.add(ColAge0To30 + bucket, d.amount);
            }
            m_grand += s;
        }
    }

    const ReportLayout &layout() const override { return m->layout; }
    int rowCount() const override { return int(m->rowOf.size()); }

    const ReportRow &row(int index) const override
    {
        const int what = m->rowOf[index];
        if (what >= 0)
            documentRow(what);
        else if (what == AgingDocuments::kGrandTotal)
            grandTotalRow();
        else
            subtotalRow(size_t(-what - 1));
        return m_row;
    }

    Merging merging() const override { return Merging::Indexed; }

    QVector<ReportMerge> mergesOverlapping(int first, int last) const override
    {
        QVector<ReportMerge> out;
        for (int r = qMax(0, first); r <= last && r < rowCount(); ++r) {
            const int d = m->rowOf[r];
            if (d < 0)
                continue;
            for (int k = 0; k < 2; ++k) {
                const int start = m->runStart[k][d];
                // A run shows at its first document, or above the range where it starts there.
                if (start != d && r != first)
                    continue;
                const int length = m->runLength[k][d];
                if (length > 1)
                    out.append(ReportMerge{m->docRow[start], k, length, 1});
            }
        }
        std::sort(out.begin(), out.end(), [](const ReportMerge &a, const ReportMerge &b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        return out;
    }

private:
    using Block = AgingDocuments::Block;
    static ReportCell &cell(ReportRow &row, int column) { return AgingDocuments::cell(row, column); }

    void documentRow(int i) const
    {
        const OpenDocument &d = m->docs[i];
        m_row = m->document;
        ReportRow &row = m_row;
        // Every document row carries its partner (an export or a sorted sheet keeps it);
        // the first of a run spans the run on screen and on paper.
        ReportCell &code = cell(row, ColCorpCode);
        code.text = d.corpCode;
        code.rowSpan = m->runStart[0][i] == i ? m->runLength[0][i] : 1;
        ReportCell &name = cell(row, ColCorpName);
        name.text = d.corpName;
        name.rowSpan = m->runStart[1][i] == i ? m->runLength[1][i] : 1;
        cell(row, ColType).text = d.type;
        cell(row, ColPayId).text = d.payId;
        ReportCell &date = cell(row, ColPayDate);
        // A date the program cannot read is shown as stored and ages into no column.
        date.text = d.payDate.isValid() ? d.payDateShown : d.payDateText;
        if (date.text.isEmpty())
            date.kind = ReportCell::Kind::Empty;
        cell(row, ColAmount).money = d.amount;
        const int bucket = d.payDate.isValid() ? ageBucket(d.payDate.daysTo(m_cutOff)) : -1;
        if (bucket >= 0)
            cell(row, ColAge0To30 + bucket).money = d.amount;
        if (m->all && m->lastOfBlock[i]) {
            row.lineBelow = ReportColour::of(kBlockLineColour);
            row.lineFrom = ColAmount - 1;
            row.lineTo = ColAgeOver90 - 1;
        }
    }

    void subtotalRow(size_t b) const
    {
        const Block &block = m->blocks[b];
        const Sums &sums = m_sums[b];
        m_row = m->blank;
        ReportRow &row = m_row;
        ReportCell &count = cell(row, ColCorpCode);
        count = ReportCell::ofText(subtotalLabel(block.last - block.first + 1));
        count.align = ReportAlign::Left;
        ReportCell &label = cell(row, ColCorpName);
        label = ReportCell::ofText(m->all ? QStringLiteral("帐龄合计：") : QStringLiteral("合计："));
        label.align = ReportAlign::Right;
        for (int c = ColAmount; c <= ColAgeOver90; ++c)
            cell(row, c).money = sums.at(c);
        // Strict comparisons: exactly 5000.00 stays normal weight, exactly 0 keeps the default colour.
        cell(row, ColAmount).bold = sums.at(ColAmount) > kBoldAbove;
        if (sums.at(ColAge31To60) > Money())
            cell(row, ColAge31To60).foreground = ReportColour::of(k31To60Colour);
        if (sums.at(ColAge61To90) > Money())
            cell(row, ColAge61To90).foreground = ReportColour::of(k61To90Colour);
        if (sums.at(ColAgeOver90) > Money())
            cell(row, ColAgeOver90).foreground = ReportColour::of(kOver90Colour);
    }

    void grandTotalRow() const
    {
        m_row = m->blank;
        ReportCell &label = cell(m_row, ColCorpName);
        label = ReportCell::ofText(QStringLiteral("总计："));
        label.bold = true;
        label.align = ReportAlign::Right;
        for (int c = ColAmount; c <= ColAgeOver90; ++c)
            cell(m_row, c).money = m_grand.at(c);
    }

    std::shared_ptr<const AgingDocuments> m;
    QDate m_cutOff;
    std::vector<Sums> m_sums; // per block
    Sums m_grand;
    mutable ReportRow m_row;
};

} // namespace

int ageBucket(qint64 ageDays)
{
    if (ageDays < 0)
        return -1;
    if (ageDays <= 30)
        return 0;
    if (ageDays <= 60)
        return 1;
    if (ageDays <= 90)
        return 2;
    return 3;
}

QVector<OpenDocument> queryOpenDocuments(Database &db, const QString &partnerText)
{
    SqliteRows q = isAllPartners(partnerText)
                       ? SqliteRows(db, kSelectOpen)
                       : SqliteRows(db, kSelectOpen + QStringLiteral(" AND FCorpName = ? COLLATE NOCASE"),
                                    {partnerText.trimmed()});
    // Codes, names, types and dates repeat over many rows: each distinct text is
    // converted (and each date parsed) once and shared.
    Interner codes, names, types, dates;
    QVector<QDate> parsedDates;
    QVector<OpenDocument> read;
    QVector<int> nameOf; // the name index of each row read
    while (q.next()) {
        OpenDocument &d = read.emplace_back();
        d.corpCode = codes.at(codes.intern(q.utf8(0)));
        const int name = names.intern(q.utf8(1));
        d.corpName = names.at(name);
        d.type = types.at(types.intern(q.utf8(2)));
        d.payId = q.text(3);
        const int date = dates.intern(q.utf8(4));
        if (date == parsedDates.size())
            parsedDates.append(isoDate(dates.at(date)));
        d.payDateText = dates.at(date);
        d.payDate = parsedDates[date];
        d.amount = Money::fromCents(q.integer(d.type == kReceivableType ? 5 : 6));
        nameOf.append(name);
    }

    // Partner name in Chinese order (a bucket per name), then document number compared
    // as the database compares numbers (letters case-insensitively), then date.
    const QVector<int> rank = chineseNameRanks(names.strings());
    QVector<int> start(names.size() + 1, 0);
    for (int n : nameOf)
        ++start[rank[n] + 1];
    for (qsizetype r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    std::vector<NumberKey> keys(size_t(read.size()));
    {
        QVector<int> fill = start;
        for (qsizetype i = 0; i < read.size(); ++i)
            keys[size_t(fill[rank[nameOf[i]]]++)] = NumberKey::of(read[i].payId, int(i));
    }
    const QVector<OpenDocument> &docs = read;
    const auto before = [&](const NumberKey &a, const NumberKey &b) {
        int c = a.packed && b.packed ? (a.hi != b.hi ? (a.hi < b.hi ? -1 : 1) : a.lo != b.lo ? (a.lo < b.lo ? -1 : 1) : 0)
                                     : compareNoCase(docs[a.index].payId, docs[b.index].payId);
        return c != 0 ? c < 0 : docs[a.index].payDateText < docs[b.index].payDateText;
    };
    for (qsizetype r = 0; r + 1 < start.size(); ++r)
        std::sort(keys.begin() + start[r], keys.begin() + start[r + 1], before);
    QVector<OpenDocument> ordered;
    ordered.reserve(read.size());
    for (const NumberKey &k : keys)
        ordered.append(std::move(read[k.index]));
    return ordered;
}

ReportLayout agingLayout()
{
    ReportLayout l;
    // Widths in digits of the grid's font; the date and the last column take the
    // grid's usual width.
    for (double w : {10.0, 30.0, 8.0, 8.0, 10.0, 8.0, 8.0, 8.0, 8.0, 10.0})
        l.columns.append(ReportColumn{w, false});
    l.headingRows = {
        {{QStringLiteral("往来单位信息"), 2, 1},
         {QStringLiteral("帐龄单据信息"), 3, 1},
         {QStringLiteral("合计"), 1, 2},
         {QStringLiteral("帐龄分析"), 4, 1}},
        {{QStringLiteral("单位编号")},
         {QStringLiteral("往来单位")},
         {QStringLiteral("类型")},
         {QStringLiteral("单据编号")},
         {QStringLiteral("日期")},
         {QStringLiteral("0至30天")},
         {QStringLiteral("31至60天")},
         {QStringLiteral("61至90天")},
         {QStringLiteral("90天以上")}},
    };
    return l;
}

QString subtotalLabel(int documents)
{
    return QStringLiteral("共%1条单据").arg(documents);
}

int largestBlock(const AgingDocuments &documents)
{
    int largest = 0;
    for (const AgingDocuments::Block &b : documents.blocks)
        largest = qMax(largest, b.last - b.first + 1);
    return largest;
}

bool isAllPartners(const AgingDocuments &documents) { return documents.all; }

std::shared_ptr<const AgingDocuments> agingDocuments(QVector<OpenDocument> documents, bool allPartners)
{
    return std::make_shared<const AgingDocuments>(std::move(documents), allPartners);
}

std::shared_ptr<const AgingDocuments> queryAgingDocuments(Database &db, const QString &partnerText)
{
    return agingDocuments(queryOpenDocuments(db, partnerText), isAllPartners(partnerText));
}

std::shared_ptr<const ReportSource> agingRows(std::shared_ptr<const AgingDocuments> documents, const QDate &cutOff)
{
    return std::make_shared<AgingRows>(std::move(documents), cutOff);
}

std::shared_ptr<const ReportSource> agingRows(QVector<OpenDocument> documents, const QDate &cutOff, bool allPartners)
{
    return agingRows(agingDocuments(std::move(documents), allPartners), cutOff);
}

ReportTable buildAgingReport(const QVector<OpenDocument> &documents, const QDate &cutOff, bool allPartners)
{
    const std::shared_ptr<const ReportSource> rows = agingRows(documents, cutOff, allPartners);
    ReportTable table;
    table.layoutData = rows->layout();
    table.rows.reserve(rows->rowCount());
    for (int i = 0; i < rows->rowCount(); ++i)
        table.rows.append(rows->row(i));
    return table;
}

ReportTable agingReport(Database &db, const QString &partnerText, const QDate &cutOff)
{
    return buildAgingReport(queryOpenDocuments(db, partnerText), cutOff, isAllPartners(partnerText));
}

std::shared_ptr<const ReportSource> agingReportRows(Database &db, const QString &partnerText, const QDate &cutOff)
{
    return agingRows(queryAgingDocuments(db, partnerText), cutOff);
}

} // namespace aging
