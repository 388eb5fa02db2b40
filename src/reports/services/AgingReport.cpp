#include "reports/services/AgingReport.h"
#include "db/Database.h"
#include "db/MoneySum.h"
#include "reports/services/Interner.h"
#include "core/NameOrder.h"
#include "db/SqliteRows.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <array>
#include <string>
#include <vector>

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

    static NumberKey of(QByteArrayView utf8, int index)
    {
        NumberKey k;
        k.index = index;
        if (utf8.size() > 16)
            return k;
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            quint8 c = quint8(utf8[i]);
            if (c == 0 || c > 0x7F)
                return k;
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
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
    Money at(int column) const { return v[size_t(column - ColAmount)]; }
};

// The same while they are added up: exact whatever the order of the documents, each
// held to the range of an amount only as a whole (MoneySum).
struct SumsAdding {
    std::array<MoneySum, 5> v;
    void add(int column, Money m) { v[size_t(column - ColAmount)] += m; }
    SumsAdding &operator+=(const SumsAdding &o)
    {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] += o.v[i];
        return *this;
    }
    // MoneyOverflow when a sum lies beyond the range of an amount.
    Sums totals() const
    {
        Sums s;
        for (size_t i = 0; i < v.size(); ++i)
            s.v[i] = v[i].total();
        return s;
    }
};

} // namespace

// The documents of a report with everything that does not depend on the cut-off
// date: the partner blocks and where each row comes from (the merged runs of the
// partner cells are found from neighbouring documents). The report of a cut-off date
// only sums the age columns of the blocks.
//
// A document is held in a few integers: its repeated texts (partner code and name,
// type, date) as indexes into tables of distinct texts, its number as UTF-8 bytes in
// one buffer, its amount as cents. A row's texts are put together when the row is read.
class AgingDocuments {
public:
    struct Doc {
        int code = 0, name = 0, type = 0, date = 0; // indexes into the tables of texts
        int payIdAt = 0, payIdLength = 0;           // the number's bytes in payIds
        qint64 cents = 0;                           // the full amount
    };

    // The documents in report order, their texts in the tables.
    AgingDocuments(Interner codes, Interner names, Interner types, Interner dates, std::string payIds,
                   std::vector<Doc> documents, bool allPartners)
        : codes(std::move(codes)), names(std::move(names)), types(std::move(types)), dates(std::move(dates)),
          payIds(std::move(payIds)), docs(std::move(documents)), all(allPartners)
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

        // Each distinct date read once: the day, and the text the report shows (the
        // short form of a date, the stored text of anything else).
        for (const QString &text : this->dates.strings()) {
            const QDate d = isoDate(text);
            dateValid.push_back(d.isValid());
            dateDay.push_back(d.isValid() ? d.toJulianDay() : 0);
            dateShown.append(d.isValid() ? shortDate(d) : text);
        }

        // The blocks: all partners, one per partner name (compared exactly); one
        // partner, every document in one.
        const int n = int(docs.size());
        int row = 0;
        for (int first = 0, i = 1; i <= n; ++i) {
            if (i < n && (!all || docs[size_t(i)].name == docs[size_t(i - 1)].name))
                continue;
            blocks.push_back(Block{first, i - 1, row});
            row += i - first + 1; // its documents and its subtotal
            first = i;
        }
        rows = row + (all && n > 0 ? 1 : 0); // the grand total
    }

    static ReportCell &cell(ReportRow &row, int column) { return row.cells[column - 1]; }

    QString payId(const Doc &d) const { return QString::fromUtf8(payIds.data() + d.payIdAt, d.payIdLength); }
    // The age of a document on a day; -1 (no column) for a date that is no date.
    int bucket(const Doc &d, qint64 day) const
    {
        return dateValid[size_t(d.date)] ? ageBucket(day - dateDay[size_t(d.date)]) : -1;
    }

    struct Block {
        int first = 0, last = 0; // its documents
        int row = 0;             // the row of its first document; its subtotal follows its last
    };

    // The block that holds row r, or -1 for the grand total.
    int blockOfRow(int r) const
    {
        auto it = std::upper_bound(blocks.begin(), blocks.end(), r, [](int v, const Block &b) { return v < b.row; });
        const int b = int(it - blocks.begin()) - 1;
        return b >= 0 && r <= blocks[size_t(b)].row + blocks[size_t(b)].last - blocks[size_t(b)].first + 1 ? b : -1;
    }

    // Partner cells show once beside a run of equal values inside a block, as one merged
    // cell: column k (0 单位编号, 1 往来单位) of document i belongs to the run from
    // runStart(k, i), runLength(k, start) documents long.
    bool same(int k, int i, int j) const
    {
        const Doc &a = docs[size_t(i)], &b = docs[size_t(j)];
        return k == 0 ? a.code == b.code : a.name == b.name;
    }
    int runStart(int k, int i, const Block &b) const
    {
        while (i > b.first && same(k, i - 1, i))
            --i;
        return i;
    }
    int runLength(int k, int start, const Block &b) const
    {
        int end = start;
        while (end < b.last && same(k, end + 1, start))
            ++end;
        return end - start + 1;
    }

    Interner codes, names, types, dates;
    std::string payIds;
    std::vector<Doc> docs;
    bool all;
    std::vector<bool> dateValid;  // per date text
    std::vector<qint64> dateDay;  // per date text: its Julian day
    QVector<QString> dateShown;   // per date text
    ReportLayout layout;
    ReportRow blank;    // column formats only
    ReportRow document; // column formats and the partner cells' style
    std::vector<Block> blocks;
    int rows = 0;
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
        // The lowest and the highest amount of each money column, for its width; the
        // bold subtotals of column 合计 apart.
        std::array<MoneyRange, 5> ranges;
        MoneyRange boldSubtotals;
        const auto range = [&](int column) -> MoneyRange & { return ranges[size_t(column - ColAmount)]; };
        SumsAdding grand;
        for (size_t b = 0; b < m->blocks.size(); ++b) {
            SumsAdding adding;
            for (int i = m->blocks[b].first; i <= m->blocks[b].last; ++i) {
                const AgingDocuments::Doc &d = m->docs[size_t(i)];
                const Money amount = Money::fromCents(d.cents);
                adding.add(ColAmount, amount);
                range(ColAmount).add(amount);
                const int bucket = m->bucket(d, day);
                if (bucket >= 0) {
                    adding.add(ColAge0To30 + bucket, amount);
                    range(ColAge0To30 + bucket).add(amount);
                }
            }
            grand += adding;
            const Sums &s = m_sums[b] = adding.totals();
            for (int c = ColAmount; c <= ColAgeOver90; ++c)
                (c == ColAmount && s.at(c) > kBoldAbove ? boldSubtotals : range(c)).add(s.at(c));
        }
        m_grand = grand.totals();
        m_layout = m->layout;
        for (int c = ColAmount; c <= ColAgeOver90; ++c) {
            range(c).add(m_grand.at(c));
            WidestNumber widest;
            widest.add(range(c));
            m_layout.columns[c - 1].widestNumber = widest.text();
        }
        WidestNumber widestBold;
        widestBold.add(boldSubtotals);
        m_layout.columns[ColAmount - 1].widestBoldNumber = widestBold.text();
    }

    const ReportLayout &layout() const override { return m_layout; }
    int rowCount() const override { return m->rows; }

    const ReportRow &row(int index) const override
    {
        // The grid asks for a row once for every cell and every kind of value it
        // paints: the row last made is kept.
        if (index == m_rowIndex)
            return m_row;
        m_rowIndex = index;
        const int b = m->blockOfRow(index);
        if (b < 0) {
            grandTotalRow();
            return m_row;
        }
        const Block &block = m->blocks[size_t(b)];
        const int d = block.first + index - block.row;
        if (d <= block.last)
            documentRow(d, block);
        else
            subtotalRow(size_t(b));
        return m_row;
    }

    Merging merging() const override { return Merging::Indexed; }

    QVector<ReportMerge> mergesOverlapping(int first, int last) const override
    {
        QVector<ReportMerge> out;
        for (int r = qMax(0, first); r <= last && r < rowCount(); ++r) {
            const int b = m->blockOfRow(r);
            if (b < 0)
                continue;
            const Block &block = m->blocks[size_t(b)];
            const int d = block.first + r - block.row;
            if (d > block.last)
                continue;
            for (int k = 0; k < 2; ++k) {
                // A run shows at its first document, or above the range where it starts there.
                const bool starts = d == block.first || !m->same(k, d - 1, d);
                if (!starts && r != first)
                    continue;
                const int start = starts ? d : m->runStart(k, d, block);
                const int length = m->runLength(k, start, block);
                if (length > 1)
                    out.append(ReportMerge{block.row + start - block.first, k, length, 1});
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

    void documentRow(int i, const Block &block) const
    {
        const AgingDocuments::Doc &d = m->docs[size_t(i)];
        m_row = m->document;
        ReportRow &row = m_row;
        // Every document row carries its partner (an export or a sorted sheet keeps it);
        // the first of a run spans the run on screen and on paper.
        const auto span = [&](int k) {
            return i == block.first || !m->same(k, i - 1, i) ? m->runLength(k, i, block) : 1;
        };
        ReportCell &code = cell(row, ColCorpCode);
        code.text = m->codes.at(d.code);
        code.rowSpan = span(0);
        ReportCell &name = cell(row, ColCorpName);
        name.text = m->names.at(d.name);
        name.rowSpan = span(1);
        cell(row, ColType).text = m->types.at(d.type);
        cell(row, ColPayId).text = m->payId(d);
        ReportCell &date = cell(row, ColPayDate);
        // A date the program cannot read is shown as stored and ages into no column.
        date.text = m->dateShown[d.date];
        if (date.text.isEmpty())
            date.kind = ReportCell::Kind::Empty;
        const Money amount = Money::fromCents(d.cents);
        cell(row, ColAmount).money = amount;
        const int bucket = m->bucket(d, m_cutOff.toJulianDay());
        if (bucket >= 0)
            cell(row, ColAge0To30 + bucket).money = amount;
        if (m->all && i == block.last) {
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
    ReportLayout m_layout; // the documents' layout with the widest amount of each money column
    mutable ReportRow m_row;
    mutable int m_rowIndex = -1; // the row in m_row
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

namespace {

// Documents as read, in the order read: their repeated texts (codes, names, types and
// dates) each converted once into tables of distinct texts, a document keeping its
// indexes, its number's bytes and its amount.
struct ReadDocuments {
    Interner codes, names, types, dates;
    std::string payIds;
    std::vector<AgingDocuments::Doc> docs;

    // Room for count documents, taken at once: memory that is never written costs
    // nothing, and the documents are not copied as they grow.
    void reserve(qint64 count)
    {
        docs.reserve(size_t(count));
        payIds.reserve(size_t(count) * 12);
    }

    // Reads the rows of kSelectOpen.
    void read(SqliteRows &q)
    {
        std::vector<bool> receivable; // per type
        int recentType[2] = {-1, -1};
        while (q.next()) {
            AgingDocuments::Doc &d = docs.emplace_back();
            d.code = codes.intern(q.utf8(0));
            d.name = names.intern(q.utf8(1));
            // Two types take turns: the last two seen are compared before the table is asked.
            const QByteArrayView type = q.utf8(2);
            if (recentType[0] >= 0 && type == types.bytes(recentType[0])) {
                d.type = recentType[0];
            } else if (recentType[1] >= 0 && type == types.bytes(recentType[1])) {
                d.type = recentType[1];
            } else {
                d.type = types.intern(type);
                recentType[1] = recentType[0];
                recentType[0] = d.type;
            }
            if (size_t(d.type) == receivable.size())
                receivable.push_back(types.at(d.type) == kReceivableType);
            const QByteArrayView payId = q.utf8(3);
            d.payIdAt = int(payIds.size());
            d.payIdLength = int(payId.size());
            payIds.append(payId.data(), size_t(payId.size()));
            d.date = dates.intern(q.utf8(4));
            d.cents = q.money(receivable[size_t(d.type)] ? 5 : 6).cents();
        }
    }
};

// The open documents of the partner box, in the order read: one read through the set's
// own connection.
ReadDocuments readOpen(Database &db, const QString &partnerText)
{
    const bool all = isAllPartners(partnerText);
    const QString select = all ? kSelectOpen : kSelectOpen + QStringLiteral(" AND FCorpName = ? COLLATE NOCASE");
    const QVariantList binds = all ? QVariantList() : QVariantList{partnerText.trimmed()};
    ReadDocuments read;
    read.reserve(qBound<qint64>(0, db.scalar(QStringLiteral("SELECT max(rowid) FROM Qrx_YsyfPay")).toLongLong(),
                                qint64(1) << 24));
    SqliteRows q(db, select, binds);
    read.read(q);
    return read;
}

// The open documents of the partner box in report order, as AgingDocuments holds them.
std::shared_ptr<const AgingDocuments> readOpenDocuments(Database &db, const QString &partnerText)
{
    ReadDocuments documents = readOpen(db, partnerText);
    Interner &names = documents.names, &dates = documents.dates;
    std::vector<AgingDocuments::Doc> &read = documents.docs;
    const std::string &payIds = documents.payIds;

    // Partner name in Chinese order (a bucket per name), then document number compared
    // as the database compares numbers (letters case-insensitively), then date.
    const QVector<int> rank = chineseNameRanks(names.strings());
    QVector<int> start(names.size() + 1, 0);
    for (const AgingDocuments::Doc &d : read)
        ++start[rank[d.name] + 1];
    for (qsizetype r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    // The documents moved into their buckets where they are, each cycle of the moves
    // followed once (no second copy of the documents), keeping the order read in a bucket.
    {
        std::vector<int> place(read.size());
        QVector<int> fill = start;
        for (size_t i = 0; i < read.size(); ++i)
            place[i] = fill[rank[read[i].name]]++;
        for (size_t i = 0; i < read.size(); ++i) {
            if (place[i] < 0)
                continue;
            AgingDocuments::Doc carry = read[i];
            for (size_t j = size_t(place[i]); j != i;) {
                std::swap(carry, read[j]);
                const size_t next = size_t(place[j]);
                place[j] = -1;
                j = next;
            }
            read[i] = carry;
            place[i] = -1;
        }
    }
    const auto payIdOf = [&](const AgingDocuments::Doc &d) {
        return QByteArrayView(payIds.data() + d.payIdAt, d.payIdLength);
    };
    std::vector<NumberKey> keys;
    std::vector<AgingDocuments::Doc> sorted;
    const auto before = [&](const NumberKey &a, const NumberKey &b) {
        int c = a.packed && b.packed ? (a.hi != b.hi ? (a.hi < b.hi ? -1 : 1) : a.lo != b.lo ? (a.lo < b.lo ? -1 : 1) : 0)
                                     : compareNoCase(QString::fromUtf8(payIdOf(read[size_t(a.index)])),
                                                     QString::fromUtf8(payIdOf(read[size_t(b.index)])));
        return c != 0 ? c < 0 : dates.at(read[size_t(a.index)].date) < dates.at(read[size_t(b.index)].date);
    };
    for (qsizetype r = 0; r + 1 < start.size(); ++r) {
        const int first = start[r], end = start[r + 1];
        if (end - first < 2)
            continue;
        keys.clear();
        for (int i = first; i < end; ++i)
            keys.push_back(NumberKey::of(payIdOf(read[size_t(i)]), i));
        std::sort(keys.begin(), keys.end(), before);
        sorted.clear();
        for (const NumberKey &k : keys)
            sorted.push_back(read[size_t(k.index)]);
        std::copy(sorted.begin(), sorted.end(), read.begin() + first);
    }
    return std::make_shared<const AgingDocuments>(std::move(documents.codes), std::move(names),
                                                  std::move(documents.types), std::move(dates),
                                                  std::move(documents.payIds), std::move(read),
                                                  isAllPartners(partnerText));
}

} // namespace

QVector<OpenDocument> queryOpenDocuments(Database &db, const QString &partnerText)
{
    const std::shared_ptr<const AgingDocuments> m = readOpenDocuments(db, partnerText);
    QVector<OpenDocument> out;
    out.reserve(qsizetype(m->docs.size()));
    for (const AgingDocuments::Doc &d : m->docs) {
        OpenDocument &o = out.emplace_back();
        o.corpCode = m->codes.at(d.code);
        o.corpName = m->names.at(d.name);
        o.type = m->types.at(d.type);
        o.payId = m->payId(d);
        o.payDateText = m->dates.at(d.date);
        o.payDate = m->dateValid[size_t(d.date)] ? QDate::fromJulianDay(m->dateDay[size_t(d.date)]) : QDate();
        o.amount = Money::fromCents(d.cents);
    }
    return out;
}

ReportLayout agingLayout()
{
    ReportLayout l;
    // Widths on screen and on paper, in digits of the grid's font: wide enough for a
    // whole document number and an amount in the millions with its separators, the
    // subtotals in bold included. The report of a cut-off date notes its widest amounts,
    // for which the grid widens their columns.
    for (double w : {8.0, 21.0, 5.0, 11.0, 10.0, 12.5, 11.0, 11.0, 11.0, 11.0})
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

std::shared_ptr<const AgingDocuments> queryAgingDocuments(Database &db, const QString &partnerText)
{
    return readOpenDocuments(db, partnerText);
}

std::shared_ptr<const ReportSource> agingRows(std::shared_ptr<const AgingDocuments> documents, const QDate &cutOff)
{
    return std::make_shared<AgingRows>(std::move(documents), cutOff);
}

ReportTable agingReport(Database &db, const QString &partnerText, const QDate &cutOff)
{
    const std::shared_ptr<const ReportSource> rows = agingReportRows(db, partnerText, cutOff);
    ReportTable table;
    table.layoutData = rows->layout();
    table.rows.reserve(rows->rowCount());
    for (int i = 0; i < rows->rowCount(); ++i)
        table.rows.append(rows->row(i));
    return table;
}

std::shared_ptr<const ReportSource> agingReportRows(Database &db, const QString &partnerText, const QDate &cutOff)
{
    return agingRows(queryAgingDocuments(db, partnerText), cutOff);
}

} // namespace aging
