#include "reports/services/StatGoods.h"
#include "db/Database.h"
#include "db/MoneySum.h"
#include "db/ReadInParts.h"
#include "db/SqliteRows.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace statgoods {

using stats::BoundSql;
using stats::Conditions;

namespace {

QString iso(const QDate &d) { return d.toString(Qt::ISODate); }

// The line amount: FYsSum on receivables, FYfSum where FYsSum is 0.
const QString kAmountSql = QStringLiteral("CASE WHEN a.FYsSum = 0 THEN a.FYfSum ELSE a.FYsSum END");

BoundSql rangeStart(const Filter &f)
{
    return BoundSql{QStringLiteral("f.FPayDate >= ?"), {iso(f.begin)}};
}

// withStart false leaves the start of the date range out (for WindowedSource). The
// settled state and the kind are kept out of the choice of index (unary +), so that
// the documents come in date order from an index of the date, partner or handler.
// A valid before ends the range before that day instead of at its end (a stretch of
// the range: a stored date with more after the day, such as a time, stays in the
// stretch of its day).
Conditions documentConditions(const Filter &f, bool withStart = true, const QDate &before = QDate())
{
    Conditions w;
    if (withStart)
        w.add(rangeStart(f).text, rangeStart(f).binds);
    if (before.isValid())
        w.add(QStringLiteral("f.FPayDate < ?"), {iso(before)});
    else
        w.add(QStringLiteral("f.FPayDate <= ?"), {iso(f.end)});
    if (!f.corpCode.isEmpty())
        w.add(QStringLiteral("f.FCorpId = ?"), {f.corpCode});
    if (f.settled != Settled::All)
        w.add(QStringLiteral("+f.FFinished = ?"), {f.settled == Settled::Closed ? QStringLiteral("1") : QStringLiteral("0")});
    if (!f.type.trimmed().isEmpty())
        w.add(QStringLiteral("+f.FType = ?"), {f.type});
    if (!f.employeeCode.trimmed().isEmpty())
        w.add(QStringLiteral("f.FEmployeeId = ?"), {f.employeeCode.trimmed()});
    return w;
}

BoundSql bound(const QString &head, const Conditions &w, const QString &tail = QString())
{
    return BoundSql{head + QStringLiteral(" WHERE ") + w.text() + tail, w.binds()};
}

const QString kDetailFrom = QStringLiteral(
    "Qrx_YsyfPay f JOIN Qrx_YsyfPayItem a ON a.FPayId = f.FPayId JOIN Qrx_YsyfCorp g ON f.FCorpId = g.FCorpCode");

ReportLayout layoutOf(const QStringList &titles, const QVector<double> &widths, int hidden = -1)
{
    ReportLayout l;
    QVector<ReportHeading> headings;
    for (int i = 0; i < titles.size(); ++i) {
        ReportColumn c;
        c.widthChars = widths.value(i, 10);
        c.hidden = i == hidden;
        l.columns << c;
        headings << ReportHeading{titles[i]};
    }
    l.headingRows << headings;
    return l;
}

// An exact sum of decimal numbers.
class DecimalSum {
public:
    void add(const Decimal &d)
    {
        __int128 m = d.mantissa;
        if (d.scale > m_scale) {
            m_sum = scaled(m_sum, d.scale - m_scale);
            m_scale = d.scale;
        } else {
            m = scaled(m, m_scale - d.scale);
        }
        if (__builtin_add_overflow(m_sum, m, &m_sum))
            throw SqlError(QStringLiteral("数量合计超出了可以计算的范围。"));
    }
    QString plain() const { return Decimal{m_sum, m_scale}.plain(); }

private:
    static __int128 scaled(__int128 v, int places)
    {
        for (int i = 0; i < places; ++i)
            if (__builtin_mul_overflow(v, 10, &v))
                throw SqlError(QStringLiteral("数量合计超出了可以计算的范围。"));
        return v;
    }
    __int128 m_sum = 0;
    int m_scale = 0;
};

// One summary row being summed.
struct Group {
    QByteArray texts[5]; // code (the least spelling of those alike but for letter case), name, category, origin, unit
    QByteArray foldedCode;
    DecimalSum count;
    bool anyCount = false;
    MoneySum amount; // exact whatever the order of the lines
};

// Appends text to key with its length in front (no text can run into the next),
// with fold ASCII letters in lower case, as the database compares codes.
void appendKey(std::string &key, QByteArrayView text, bool fold)
{
    const quint32 n = quint32(text.size());
    key.append(reinterpret_cast<const char *>(&n), sizeof n);
    const size_t at = key.size();
    key.append(text.data(), size_t(text.size()));
    if (fold)
        for (size_t i = at; i < key.size(); ++i)
            if (key[i] >= 'A' && key[i] <= 'Z')
                key[i] = char(key[i] - 'A' + 'a');
}

// The goods summary, summed in one pass over the lines in a hash table.
std::unique_ptr<ReportSource> summaryRows(Database &db, const Filter &filter)
{
    std::vector<Group> groups;
    std::unordered_map<std::string, size_t> index;
    // Quantities repeat: each distinct text is read as a number once.
    std::unordered_map<std::string, Decimal> numbers;
    const BoundSql sql = summaryLines(filter);
    SqliteRows rows(db, sql.text, sql.binds);
    std::string key, text;
    while (rows.next()) {
        key.clear();
        for (int c = 0; c < 5; ++c)
            appendKey(key, rows.utf8(c), c == 0);
        auto [at, added] = index.try_emplace(key, groups.size());
        if (added) {
            Group g;
            for (int c = 0; c < 5; ++c)
                g.texts[c] = rows.utf8(c).toByteArray();
            g.foldedCode = g.texts[0].toLower(); // toLower folds ASCII letters only
            groups.push_back(std::move(g));
        }
        Group &g = groups[at->second];
        if (!added && rows.utf8(0) < QByteArrayView(g.texts[0]))
            g.texts[0] = rows.utf8(0).toByteArray();
        if (!rows.isNull(5)) {
            const QByteArrayView count = rows.utf8(5);
            text.assign(count.data(), size_t(count.size()));
            auto number = numbers.find(text);
            if (number != numbers.end()) {
                g.count.add(number->second);
            } else {
                const Decimal d = Decimal::leading(QString::fromUtf8(count));
                if (numbers.size() < 100000) // a bound on the memory it takes
                    numbers.emplace(text, d);
                g.count.add(d);
            }
            g.anyCount = true;
        }
        g.amount += rows.money(6);
    }
    std::sort(groups.begin(), groups.end(), [](const Group &x, const Group &y) {
        if (x.foldedCode != y.foldedCode)
            return x.foldedCode < y.foldedCode;
        for (int c = 1; c < 5; ++c)
            if (x.texts[c] != y.texts[c])
                return x.texts[c] < y.texts[c];
        return false;
    });

    auto table = std::make_unique<ReportTable>();
    table->layoutData = summaryLayout();
    table->rows.reserve(qsizetype(groups.size()));
    for (const Group &g : groups) {
        ReportRow r;
        for (const QByteArray &t : g.texts)
            r.cells << ReportCell::ofText(QString::fromUtf8(t));
        r.cells << stats::numberTextCell(g.anyCount ? g.count.plain() : QString())
                << ReportCell::ofMoney(g.amount.total());
        table->rows << r;
    }
    table->widenNumberColumns();
    return table;
}

} // namespace

Filter loadedFilter(const QDate &today)
{
    Filter f;
    f.begin = QDate(today.year(), 1, 1);
    f.end = today;
    return f;
}

Filter refreshed(const Filter &filter, const QDate &today)
{
    Filter f = loadedFilter(today);
    f.settled = filter.settled;
    f.summary = filter.summary;
    return f;
}

ReportLayout detailLayout()
{
    return layoutOf({QStringLiteral("往来单位"), QStringLiteral("办理日期"), QStringLiteral("类型"),
                     QStringLiteral("单据编号"), QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                     QStringLiteral("商品类别"), QStringLiteral("商品产地"), QStringLiteral("计量单位"),
                     QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("备注"),
                     QStringLiteral("FFinished"), QStringLiteral("员工姓名")},
                    {24, 11, 5, 12, 10, 20, 10, 10, 9, 9, 10, 12, 16, 4, 9}, ColFinished);
}

ReportLayout summaryLayout()
{
    return layoutOf({QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("商品类别"),
                     QStringLiteral("商品产地"), QStringLiteral("计量单位"), QStringLiteral("数量"),
                     QStringLiteral("金额")},
                    {10, 20, 10, 10, 9, 10, 14});
}

BoundSql detailSelect(const Filter &filter, bool withRangeStart)
{
    return bound(QStringLiteral("SELECT g.FCorpName, f.FPayDate, f.FType, f.FPayId, a.FGoodsId, a.FGoodsName, "
                                "a.FGoodsType, a.FGoodsAdd, a.FGoodsUnit, a.FGoodsCount, a.FGoodsPrice, %1, "
                                "a.FRemark, f.FFinished, h.FName, f.FPayDate, f.FPayId, a.FID FROM %2 "
                                "LEFT JOIN Qrx_YsyfEmployee h ON f.FEmployeeId = h.FCode")
                     .arg(kAmountSql, kDetailFrom),
                 documentConditions(filter, withRangeStart));
}

namespace {

// The keys of the rows of detailSelect without its range start, for the work ahead.
BoundSql detailKeys(const Filter &filter)
{
    return bound(QStringLiteral("SELECT f.FPayDate, f.FPayId, a.FID FROM ") + kDetailFrom, documentConditions(filter, false));
}

} // namespace

BoundSql detailCount(const Filter &filter, const QDate &before)
{
    return bound(QStringLiteral("SELECT f.FPayDate, count(*) FROM ") + kDetailFrom,
                 documentConditions(filter, true, before), QStringLiteral(" GROUP BY f.FPayDate ORDER BY f.FPayDate"));
}

QVector<stats::KeyCount> detailRowsPerDate(Database &db, const Filter &filter, int daysPerPart)
{
    // A stretch of dates per part, of daysPerPart days or more; a partner's or a
    // handler's rows are counted through their own index in one part.
    ReadInParts reading(db);
    const bool wide = filter.corpCode.isEmpty() && filter.employeeCode.trimmed().isEmpty();
    const stats::DateStretches stretches(filter.begin, filter.end, daysPerPart, wide ? reading.mostParts() : 1);
    const int parts = stretches.count();
    std::vector<QVector<stats::KeyCount>> counted(static_cast<size_t>(parts));
    reading.run(parts, [&](int k, sqlite3 *connection) {
        Filter part = filter;
        part.begin = stretches.begin(k);
        const BoundSql sql = detailCount(part, stretches.before(k));
        SqliteRows q(connection, sql.text, sql.binds);
        while (q.next())
            counted[size_t(k)].append(stats::KeyCount{q.value(0), q.integer(1)});
    });
    QVector<stats::KeyCount> all;
    for (const QVector<stats::KeyCount> &part : counted)
        all += part;
    return all;
}

BoundSql summaryLines(const Filter &filter)
{
    return bound(QStringLiteral("SELECT a.FGoodsId, a.FGoodsName, a.FGoodsType, a.FGoodsAdd, a.FGoodsUnit, "
                                "a.FGoodsCount, %1 FROM Qrx_YsyfPayItem a JOIN Qrx_YsyfPay f ON a.FPayId = f.FPayId")
                     .arg(kAmountSql),
                 documentConditions(filter));
}

QString quantityText(const QString &stored)
{
    return Decimal::leading(stored).plain();
}

std::unique_ptr<ReportSource> query(Database &db, const Filter &filter, int blockRows, int daysPerPart)
{
    if (filter.summary)
        return summaryRows(db, filter);
    stats::WindowedSource::Spec spec;
    spec.layout = detailLayout();
    spec.select = detailSelect(filter, false);
    spec.keys = detailKeys(filter);
    spec.rangeStart = rangeStart(filter);
    spec.keyPrefix = {QStringLiteral("f.FPayDate"), QStringLiteral("f.FPayId")};
    spec.tie = QStringLiteral("a.FID");
    // The same order as an index gives it: a document's number is unique, and its
    // lines come in FID order from IX_PayItem_Pay.
    spec.order = {QStringLiteral("f.FPayDate"), QStringLiteral("f.FPayId"), QStringLiteral("f.FID"), QStringLiteral("a.FID")};
    spec.knownCounts = detailRowsPerDate(db, filter, daysPerPart);
    spec.makeRow = [](const SqliteRows &q, stats::ColumnTexts &t, ReportRow &r) {
        r.cells.resize(DetailColumnCount);
        ReportCell *c = r.cells.data();
        t.setText(c[ColCorpName], q, 0);
        c[ColDate] = t.dateCell(q, 1);
        t.setText(c[ColType], q, 2);
        // A document's number repeats over its lines.
        t.setText(c[ColNumber], q, 3);
        for (int k = ColGoodsCode; k <= ColGoodsUnit; ++k)
            t.setText(c[k], q, k);
        // The quantity as the grid shows it (right-aligned), each distinct stored text read once.
        c[ColCount].kind = ReportCell::Kind::Text;
        c[ColCount].align = ReportAlign::Right;
        c[ColCount].text = q.isNull(9) ? QString() : t.mapped(q, 9, quantityText);
        stats::setMoney(c[ColPrice], q.money(10));
        stats::setMoney(c[ColAmount], q.money(11));
        t.setText(c[ColRemark], q, 12);
        t.setText(c[ColFinished], q, 13);
        t.setText(c[ColEmployee], q, 14);
    };
    return std::make_unique<stats::WindowedSource>(db, std::move(spec), blockRows);
}

} // namespace statgoods
