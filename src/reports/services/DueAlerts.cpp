#include "reports/services/DueAlerts.h"
#include "db/Database.h"

#include "reports/services/Interner.h"
#include "reports/services/StatSource.h"
#include "db/SqliteRows.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace alerts {
namespace {

const QString kReceivableKindText = QStringLiteral("到期应收款提醒");
const QString kPayableKindText = QStringLiteral("到期应付款提醒");

// The sentence from the dates as shown.
QString sentence(DocKind kind, const QString &corpName, const QString &payDate, Money amount, const QString &payId,
                 const QString &returnDate)
{
    const bool receivable = kind == DocKind::Receivable;
    const QString money = formatAlertAmount(amount);
    QString s;
    s.reserve(corpName.size() + payDate.size() + money.size() + payId.size() + returnDate.size() + 32);
    s += corpName;
    s += u"在";
    s += payDate;
    s += u" 发生金额为：";
    s += money;
    s += receivable ? u" 的应收款，" : u" 的应付款，";
    s += u"单据号码为： ";
    s += payId;
    s += u"，最后";
    s += receivable ? u"收款期限为：" : u"付款期限为：";
    s += returnDate;
    return s;
}

} // namespace

QStringList kindFilterEntries()
{
    return {QStringLiteral("<全部>"), kindInfo(DocKind::Receivable).type, kindInfo(DocKind::Payable).type};
}

QString dateLine(const QDate &today)
{
    return QStringLiteral("到期提醒：今天是") + today.toString(QStringLiteral("yyyy年MM月dd日"));
}

QString formatAlertAmount(Money amount)
{
    const int64_t cents = amount.cents();
    // Two's complement: the magnitude of the smallest value still fits unsigned.
    uint64_t magnitude = cents < 0 ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
    // Written from the right: two decimals, the point, then at least three integer
    // digits with a comma between groups of three.
    char16_t buffer[40];
    char16_t *p = buffer + std::size(buffer);
    *--p = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
    *--p = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
    *--p = u'.';
    for (int digits = 0; digits < 3 || magnitude > 0; ++digits) {
        if (digits > 0 && digits % 3 == 0)
            *--p = u',';
        *--p = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    if (cents < 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar *>(p), buffer + std::size(buffer) - p);
}

QString alertDate(const QString &storedDate)
{
    const QDate d = QDate::fromString(storedDate.left(10), Qt::ISODate);
    return d.isValid() ? shortDate(d) : storedDate;
}

QString alertSentence(DocKind kind, const QString &corpName, const QString &payDate, Money amount,
                      const QString &payId, const QString &returnDate)
{
    return sentence(kind, corpName, alertDate(payDate), amount, payId, alertDate(returnDate));
}

namespace {
// The rows are read a block at a time (a few milliseconds of reading): the list is made
// with the first block read, which holds the first screen.
constexpr size_t kBlockRows = 2000;
const QString kChangedSinceListed = QStringLiteral("到期的单据在列表列出之后有了改动，请点击“刷新数据”重新列出。");
} // namespace

struct DueAlertList::Reading {
    Database *db = nullptr;
    // The rows of the due documents whose rowids lie between two bound values, in the
    // table's order, through the table itself (its rowids are a range): for a block of
    // rowids close together (all partners). A block spread over the table (one
    // partner's documents) is read by its rowids, one look-up each, instead of every
    // row between its first and its last.
    QString blockSql;
    QString columns, conditions; // of the read by rowids
    QVariantList conditionBinds;
    // Names, dates and remarks repeat over many rows: each distinct text is converted
    // (and each date formatted) once and shared by the rows.
    Interner names, dates, remarks;
    QByteArray receivableType = kindInfo(DocKind::Receivable).type.toUtf8();
    std::vector<bool> blockRead;
    size_t blocksLeft = 0;
    size_t nextAhead = 0; // the block readAhead() looks at first
};

DueAlertList openDueAlerts(Database &db, const AlertFilter &filter, const QDate &today)
{
    QString conditions = QStringLiteral("FFinished = '0' AND FReturnDate <= ?");
    QVariantList binds{today.toString(Qt::ISODate)};
    if (filter.kind) {
        conditions += QStringLiteral(" AND FType = ?");
        binds << kindInfo(*filter.kind).type;
    }
    if (filter.partnerText != kAllPartners) {
        conditions += QStringLiteral(" AND FCorpName = ? COLLATE NOCASE");
        binds << filter.partnerText.trimmed();
    }
    DueAlertList list;
    // The due documents are found through the index of open documents by due date,
    // without reading their rows; sorted here into the table's order.
    {
        SqliteRows q(db, QStringLiteral("SELECT rowid FROM Qrx_YsyfPay WHERE ") + conditions, binds);
        while (q.next())
            list.m_rowids.push_back(q.integer(0));
    }
    std::sort(list.m_rowids.begin(), list.m_rowids.end());
    list.m_entries.resize(list.m_rowids.size());
    list.m_payIds.reserve(list.m_rowids.size() * 12);
    auto reading = std::make_unique<DueAlertList::Reading>();
    reading->db = &db;
    reading->columns =
        QStringLiteral("SELECT rowid, FType, FCorpName, FPayDate, FYsSum, FYfSum, FPayId, FReturnDate, FRemark "
                       "FROM Qrx_YsyfPay NOT INDEXED WHERE ");
    reading->conditions = conditions;
    reading->blockSql = reading->columns + QStringLiteral("rowid BETWEEN ? AND ? AND ") + conditions
                        + QStringLiteral(" ORDER BY rowid");
    reading->conditionBinds = binds;
    reading->blocksLeft = (list.m_rowids.size() + kBlockRows - 1) / kBlockRows;
    reading->blockRead.assign(reading->blocksLeft, false);
    if (reading->blocksLeft > 0) {
        list.m_reading = std::move(reading);
        list.readBlock(0);
    }
    return list;
}

DueAlertList queryDueAlerts(Database &db, const AlertFilter &filter, const QDate &today)
{
    DueAlertList list = openDueAlerts(db, filter, today);
    while (list.readAhead()) {
    }
    return list;
}

void DueAlertList::readBlock(size_t block) const
{
    if (!m_failure.isEmpty())
        throw SqlError(m_failure);
    if (!m_reading || m_reading->blockRead[block])
        return;
    Reading &r = *m_reading;
    const size_t begin = block * kBlockRows, end = qMin(m_rowids.size(), begin + kBlockRows);
    try {
        // Stepping over the rows between two listed ones costs a few times less than a
        // look-up: a block whose rows take up less than a quarter of its rowids' range is
        // read by look-ups.
        const qint64 span = m_rowids[end - 1] - m_rowids[begin] + 1;
        QVariantList binds;
        QString sql;
        if (span > 4 * qint64(end - begin)) {
            binds.reserve(qsizetype(end - begin) + r.conditionBinds.size());
            for (size_t i = begin; i < end; ++i)
                binds << m_rowids[i];
            sql = r.columns + QStringLiteral("rowid IN (%1) AND ").arg(stats::placeholders(int(end - begin)))
                  + r.conditions + QStringLiteral(" ORDER BY rowid");
        } else {
            binds = {m_rowids[begin], m_rowids[end - 1]};
            sql = r.blockSql;
        }
        binds += r.conditionBinds;
        SqliteRows q(*r.db, sql, binds);
        auto shownDate = [&](QByteArrayView utf8) {
            const int i = r.dates.intern(utf8);
            if (i == m_dates.size())
                m_dates.append(alertDate(r.dates.at(i)));
            return i;
        };
        size_t next = begin;
        while (q.next()) {
            // The rows must be the documents listed: a document that became due or was
            // settled or removed since the list was made leaves the list unreadable.
            if (next >= end || q.integer(0) != m_rowids[next])
                throw SqlError(kChangedSinceListed);
            Entry &e = m_entries[next++];
            e.receivable = q.utf8(1) == QByteArrayView(r.receivableType);
            e.name = r.names.intern(q.utf8(2));
            e.payDate = shownDate(q.utf8(3));
            e.cents = q.money(e.receivable ? 4 : 5).cents();
            const QByteArrayView payId = q.utf8(6);
            e.payIdAt = int(m_payIds.size());
            e.payIdLength = int(payId.size());
            m_payIds.append(payId.data(), size_t(payId.size()));
            e.returnDate = shownDate(q.utf8(7));
            e.remark = r.remarks.intern(q.utf8(8));
        }
        if (next != end)
            throw SqlError(kChangedSinceListed);
    } catch (const SqlError &e) {
        // No other row is read: every later read fails with the same words.
        m_failure = e.message();
        m_reading.reset();
        throw;
    }
    for (int i = int(m_names.size()); i < r.names.size(); ++i)
        m_names.append(r.names.at(i));
    for (int i = int(m_remarks.size()); i < r.remarks.size(); ++i)
        m_remarks.append(r.remarks.at(i));
    r.blockRead[block] = true;
    if (--r.blocksLeft == 0)
        m_reading.reset();
}

void DueAlertList::readUpTo(int first, int last) const
{
    for (int b = first / int(kBlockRows); b <= last / int(kBlockRows); ++b)
        readBlock(size_t(b));
}

bool DueAlertList::readAhead() const
{
    if (!m_failure.isEmpty())
        throw SqlError(m_failure);
    if (m_reading) {
        Reading &r = *m_reading;
        while (r.blockRead[r.nextAhead])
            ++r.nextAhead;
        readBlock(r.nextAhead);
    }
    return !isComplete();
}

void DueAlertList::readRows(int first, int last, const RowVisitor &visit) const
{
    if (first <= qMin(last, count() - 1))
        readUpTo(first, qMin(last, count() - 1));
    ReportSource::readRows(first, last, visit);
}

ReportLayout alertLayout()
{
    ReportLayout l;
    l.columns = {ReportColumn{12.08, false}, ReportColumn{82.5, false}, ReportColumn{9, true}, ReportColumn{9, true}};
    l.headingRows = {{{QStringLiteral("到期提醒")},
                      {QStringLiteral("提醒内容（双击可查看双击行的原始单据）")},
                      {QStringLiteral("备注")},
                      {QStringLiteral("单据号码")}}};
    return l;
}

DueAlertList::DueAlertList() : m_layout(alertLayout())
{
    m_row.cells.resize(ColumnCount);
}

DueAlertList::~DueAlertList() = default;
DueAlertList::DueAlertList(DueAlertList &&) noexcept = default;
DueAlertList &DueAlertList::operator=(DueAlertList &&) noexcept = default;

QString DueAlertList::payIdOf(const Entry &e) const
{
    return QString::fromUtf8(m_payIds.data() + e.payIdAt, e.payIdLength);
}

DueAlert DueAlertList::at(int index) const
{
    if (index < 0 || index >= count())
        throw std::out_of_range("DueAlertList::at");
    readUpTo(index, index);
    const Entry &e = m_entries.at(size_t(index));
    DueAlert a;
    a.kind = e.receivable ? DocKind::Receivable : DocKind::Payable;
    a.kindText = e.receivable ? kReceivableKindText : kPayableKindText;
    a.payId = payIdOf(e);
    a.sentence = sentence(a.kind, m_names[e.name], m_dates[e.payDate], Money::fromCents(e.cents), a.payId,
                          m_dates[e.returnDate]);
    a.remark = m_remarks[e.remark];
    return a;
}

double DueAlertList::widestSentence(const std::function<double(const QString &)> &advance) const
{
    if (isEmpty())
        return 0;
    readUpTo(0, count() - 1);
    // A name or a date: the widths of its characters added, each distinct character
    // measured once (a character beyond the basic plane with its pair of surrogates):
    // thousands of names cost a few hundred measurements, not one each.
    QHash<char32_t, double> characters;
    const auto widths = [&](const QVector<QString> &texts) {
        QVector<double> w;
        w.reserve(texts.size());
        for (const QString &t : texts) {
            double sum = 0;
            for (qsizetype i = 0; i < t.size(); ++i) {
                const bool pair = t.at(i).isHighSurrogate() && i + 1 < t.size() && t.at(i + 1).isLowSurrogate();
                const char32_t c = pair ? QChar::surrogateToUcs4(t.at(i), t.at(i + 1)) : t.at(i).unicode();
                auto it = characters.constFind(c);
                if (it == characters.constEnd())
                    it = characters.insert(c, advance(t.mid(i, pair ? 2 : 1)));
                sum += *it;
                i += pair ? 1 : 0;
            }
            w.append(sum);
        }
        return w;
    };
    const QVector<double> names = widths(m_names), dates = widths(m_dates);
    // The words of each kind's sentence: a sentence of empty texts, less its amount.
    const QString zero = formatAlertAmount(Money());
    double words[2];
    for (const bool receivable : {false, true})
        words[receivable] = advance(sentence(receivable ? DocKind::Receivable : DocKind::Payable, {}, {}, Money(), {}, {}))
                            - advance(zero);
    // An amount: its digits (at least three integer digits and two decimals) each as
    // wide as the widest digit, a comma between groups of three, the point, the sign.
    double digit = 0;
    for (char16_t c = u'0'; c <= u'9'; ++c)
        digit = qMax(digit, advance(QString(QChar(c))));
    const double comma = advance(QStringLiteral(",")), point = advance(QStringLiteral(".")),
                 minus = advance(QStringLiteral("-"));
    // A document number: the widths of its characters added, one that holds a
    // character beyond ASCII measured whole.
    std::array<double, 128> ascii;
    ascii.fill(-1);
    const auto payIdWidth = [&](const Entry &e) {
        double w = 0;
        for (const char c : std::string_view(m_payIds.data() + e.payIdAt, size_t(e.payIdLength))) {
            const uchar u = uchar(c);
            if (u >= 128)
                return advance(payIdOf(e));
            if (ascii[u] < 0)
                ascii[u] = advance(QString(QChar(u)));
            w += ascii[u];
        }
        return w;
    };
    double widest = 0;
    for (const Entry &e : m_entries) {
        const int digits = qMax(integerDigits(Money::fromCents(e.cents)), 3);
        const double amount = (digits + 2) * digit + (digits - 1) / 3 * comma + point + (e.cents < 0 ? minus : 0);
        const double w = words[e.receivable] + names[e.name] + dates[e.payDate] + dates[e.returnDate] + amount
                         + payIdWidth(e);
        widest = qMax(widest, w);
    }
    return widest;
}

const ReportRow &DueAlertList::row(int index) const
{
    // The grid asks for a row once for every cell and every kind of value it paints:
    // the row last made is kept.
    if (index == m_rowIndex)
        return m_row;
    m_rowIndex = index;
    if (index >= count()) {
        for (ReportCell &c : m_row.cells)
            c = ReportCell();
        return m_row;
    }
    DueAlert a;
    try {
        a = at(index);
    } catch (const SqlError &e) {
        if (m_readError.isEmpty())
            m_readError = e.message();
        m_rowIndex = -1;
        for (ReportCell &c : m_row.cells)
            c = ReportCell();
        return m_row;
    }
    m_row.cells[ColKind - 1] = ReportCell::ofText(a.kindText);
    m_row.cells[ColSentence - 1] = ReportCell::ofText(a.sentence);
    m_row.cells[ColRemark - 1] = ReportCell::ofText(a.remark);
    m_row.cells[ColPayId - 1] = ReportCell::ofText(a.payId);
    return m_row;
}

} // namespace alerts
