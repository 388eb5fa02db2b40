#include "core/BookRules.h"
#include "core/AmountCap.h"
#include "core/Books.h"
#include "core/DocKind.h"
#include "db/Database.h"
#include "db/SqliteRows.h"

#include <QHash>
#include <QRegularExpression>
#include <cstring>
#include <vector>

namespace books {
namespace {

// A table as the check reads it. A record is named by label, the text of its key
// column and suffix ("单据YS00000001的商品明细"), or by its row number.
struct TableRule {
    QString table;
    QString label;
    QString key;
    QString suffix;
    QStringList money;   // amount columns: whole cents
    bool capped = false; // amounts within the amount cap
};

const std::vector<TableRule> &tableRules()
{
    // The documents come first: most of the books, and most of a check's time.
    static const std::vector<TableRule> rules = {
        {QStringLiteral("Qrx_YsyfPay"), QStringLiteral("单据"), QStringLiteral("FPayId"), QString(),
         {QStringLiteral("FYsSum"), QStringLiteral("FYfSum"), QStringLiteral("FFinishSum")}},
        {QStringLiteral("Qrx_YsyfPayItem"), QStringLiteral("单据"), QStringLiteral("FPayId"), QStringLiteral("的商品明细"),
         {QStringLiteral("FGoodsPrice"), QStringLiteral("FYsSum"), QStringLiteral("FYfSum")}, true},
        // The lines before their settlements: a settlement's amounts are checked against them.
        {QStringLiteral("Qrx_YsyfJzItem"), QStringLiteral("结帐单"), QStringLiteral("FJzId"), QStringLiteral("的明细"),
         {QStringLiteral("FJzYsSum"), QStringLiteral("FJzYfSum")}},
        {QStringLiteral("Qrx_YsyfJz"), QStringLiteral("结帐单"), QStringLiteral("FJzId"), QString(),
         {QStringLiteral("FJzYsSum"), QStringLiteral("FJzYfSum")}},
        {QStringLiteral("Qrx_YsyfCorp"), QStringLiteral("往来单位"), QStringLiteral("FCorpCode"), QString(),
         {QStringLiteral("FCorpQCJE"), QStringLiteral("FCorpXYED"), QStringLiteral("FCorpYssum"),
          QStringLiteral("FCorpYfsum")}},
        {QStringLiteral("Qrx_YsyfGoods"), QStringLiteral("商品"), QStringLiteral("FGoodsCode"), QString(),
         {QStringLiteral("FGoodsInprice"), QStringLiteral("FGoodsOutprice")}},
        {QStringLiteral("Qrx_YsyfEmployee"), QStringLiteral("公司员工"), QStringLiteral("FCode"), QString(), {}},
        {QStringLiteral("Qrx_YsyfLogin"), QStringLiteral("操作员"), QStringLiteral("FCode"), QString(), {}},
        {QStringLiteral("Qrx_YsyfGoodsType"), QStringLiteral("商品类别"), QStringLiteral("FCode"), QString(), {}},
        {QStringLiteral("Qrx_YsyfGoodsAddress"), QStringLiteral("商品产地"), QStringLiteral("FCode"), QString(), {}},
        {QStringLiteral("Qrx_YsyfGoodsUnit"), QStringLiteral("计量单位"), QStringLiteral("FCode"), QString(), {}},
        {QStringLiteral("Qrx_YsyfSystem"), QStringLiteral("系统设置"), QString(), QString(), {}},
        {QStringLiteral("Qrx_YsyfPrint"), QStringLiteral("打印设置"), QStringLiteral("FPrintType"), QString(), {}},
        {QStringLiteral("Qrx_YsyfReportYS"), QStringLiteral("应收凭证的打印数据"), QString(), QString(), {}},
        {QStringLiteral("Qrx_YsyfReportYF"), QStringLiteral("应付凭证的打印数据"), QString(), QString(), {}},
        {QStringLiteral("Qrx_YsyfReportJZ"), QStringLiteral("结帐凭证的打印数据"), QString(), QString(), {}},
    };
    return rules;
}

// SQLite's type affinity of a declared column type: TEXT unless the type names INT
// (INTEGER) or names no CHAR, CLOB or TEXT.
bool textAffinity(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return false;
    return t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT"));
}

// Progress in rows, reported every few thousand.
class RowProgress {
public:
    RowProgress(const CheckProgress &report, qint64 total) : m_report(report), m_total(std::max<qint64>(1, total)) {}
    void start()
    {
        if (m_report)
            m_report(0, m_total);
    }
    void row()
    {
        if (++m_done % 4096 == 0 && m_report)
            m_report(std::min(m_done, m_total - 1), m_total);
    }
    void add(qint64 rows)
    {
        m_done += rows;
        if (m_report)
            m_report(std::min(m_done, m_total), m_total);
    }

private:
    const CheckProgress &m_report;
    qint64 m_total;
    qint64 m_done = 0;
};

// A settlement number as its column compares it (COLLATE NOCASE: ASCII letters folded).
QByteArray foldedKey(QByteArrayView text)
{
    QByteArray key(text.data(), text.size());
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

bool sameBytes(QByteArrayView a, const QByteArray &b) { return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0; }

QString shown(const SqliteRows &rows, int column)
{
    if (rows.isNull(column))
        return QStringLiteral("（空）");
    return rows.text(column);
}

// The columns of table in the file (names as SQLite keeps them, declared types); only
// names of letters, digits and underscores, which are safe to put into a statement.
QVector<QPair<QString, QString>> columnsOf(Database &db, const QString &table)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QVector<QPair<QString, QString>> columns;
    SqliteRows q(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    while (q.next()) {
        const QString name = q.text(0);
        if (plain.match(name).hasMatch())
            columns.append({name, q.text(1)});
    }
    return columns;
}

class Checker {
public:
    Checker(Database &db, const CheckProgress &progress) : m_db(db), m_progress(progress) {}

    QString run()
    {
        const QString encoding = m_db.scalar(QStringLiteral("PRAGMA encoding")).toString();
        if (encoding != QLatin1String("UTF-8"))
            return QStringLiteral("帐套文件的文字编码是“%1”，不是 UTF-8").arg(encoding);

        // Rows to read: every table's, and the documents once more for the running totals.
        qint64 total = 0;
        qint64 documents = 0;
        std::vector<const TableRule *> present;
        for (const TableRule &t : tableRules()) {
            if (!m_db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {t.table})
                     .isValid())
                continue;
            present.push_back(&t);
            const qint64 n = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t.table)).toLongLong();
            total += n;
            if (t.table == QLatin1String("Qrx_YsyfPay"))
                documents = n;
        }
        RowProgress progress(m_progress, total + documents);
        progress.start();
        for (const TableRule *t : present)
            if (QString broken = checkTable(*t, progress); !broken.isEmpty())
                return broken;
        if (QString totals = checkRunningTotals(m_db); !totals.isEmpty())
            return totals;
        progress.add(documents);
        return QString();
    }

private:
    QString checkTable(const TableRule &rule, RowProgress &progress)
    {
        QStringList select;
        std::vector<int> texts, money;
        int key = -1;
        for (const auto &[name, type] : columnsOf(m_db, rule.table)) {
            const bool isText = textAffinity(type);
            const bool isMoney = rule.money.contains(name);
            if (!isText && !isMoney)
                continue;
            const int at = int(select.size()) + 1; // after the row number
            select << name;
            (isText ? texts : money).push_back(at);
            if (name == rule.key)
                key = at;
        }
        const auto column = [&select](const char *name) {
            const qsizetype i = select.indexOf(QLatin1String(name));
            return i < 0 ? -1 : int(i) + 1;
        };
        const bool documents = rule.table == QLatin1String("Qrx_YsyfPay");
        const bool settlementLines = rule.table == QLatin1String("Qrx_YsyfJzItem");
        const bool settlements = rule.table == QLatin1String("Qrx_YsyfJz");
        // Payments (FJzYsSum) and receipts (FJzYfSum) of the settlements and their lines.
        const int paid = settlementLines || settlements ? column("FJzYsSum") : -1;
        const int received = settlementLines || settlements ? column("FJzYfSum") : -1;
        const int type = documents ? column("FType") : settlementLines ? column("FJzType") : -1;
        const int finished = documents ? column("FFinished") : -1;
        const int ys = documents ? column("FYsSum") : -1;
        const int yf = documents ? column("FYfSum") : -1;
        const int finishSum = documents ? column("FFinishSum") : -1;
        if ((documents && (type < 0 || finished < 0 || ys < 0 || yf < 0 || finishSum < 0))
            || ((settlementLines || settlements) && (key < 0 || paid < 0 || received < 0)) || (settlementLines && type < 0))
            return QStringLiteral("%1表缺少应有的栏目").arg(rule.label);
        if (select.isEmpty())
            return QString();

        const QByteArray receivable = kReceivableType.toUtf8();
        const QByteArray payable = kPayableType.toUtf8();
        SqliteRows rows(m_db, QStringLiteral("SELECT rowid, %1 FROM %2").arg(select.join(QStringLiteral(", ")), rule.table));
        const auto record = [&] {
            if (key > 0 && rows.stored(key) == SqliteRows::Stored::Text) {
                const QByteArrayView k = rows.utf8(key);
                if (isStoredUtf8(k.data(), k.size()))
                    return rule.label + QString::fromUtf8(k) + rule.suffix;
            }
            return QStringLiteral("%1（第%2行）").arg(rule.label).arg(rows.integer(0)) + rule.suffix;
        };
        while (rows.next()) {
            progress.row();
            for (const int c : texts) {
                const SqliteRows::Stored s = rows.stored(c);
                if (s == SqliteRows::Stored::Null)
                    continue;
                if (s != SqliteRows::Stored::Text)
                    return QStringLiteral("%1中有一栏应当存文字，存的却不是文字").arg(record());
                const QByteArrayView bytes = rows.utf8(c);
                if (!isStoredUtf8(bytes.data(), bytes.size()))
                    return QStringLiteral("%1中有一段文字不是有效的 UTF-8 编码").arg(record());
            }
            for (const int c : money) {
                if (rows.stored(c) != SqliteRows::Stored::Integer)
                    return QStringLiteral("%1中有金额不是以分计的整数").arg(record());
                if (rule.capped && !withinAmountCap(Money::fromCents(rows.integer(c))))
                    return QStringLiteral("%1中有单价或金额超出了±%2").arg(record(), Money::fromCents(kAmountCapCents).formatGrouped());
            }
            if (type > 0) {
                const QByteArrayView t = rows.utf8(type);
                if (rows.isNull(type) || !(sameBytes(t, receivable) || sameBytes(t, payable)))
                    return (documents ? QStringLiteral("%1的类型“%2”不是“出货”或“进货”")
                                      : QStringLiteral("%1中单据的类型“%2”不是“出货”或“进货”"))
                        .arg(record(), shown(rows, type));
            }
            if (documents) {
                const QByteArrayView f = rows.utf8(finished);
                const bool open = f == QByteArrayView("0");
                if (rows.isNull(finished) || !(open || f == QByteArrayView("1")))
                    return QStringLiteral("%1的结帐标志是“%2”，只能是“0”（未结清）或“1”（已结清）")
                        .arg(record(), shown(rows, finished));
                if (!open) {
                    const QString &kind = sameBytes(rows.utf8(type), receivable) ? kReceivableType : kPayableType;
                    Money left;
                    try {
                        left = documentBalance(kind, Money::fromCents(rows.integer(ys)), Money::fromCents(rows.integer(yf)),
                                               Money::fromCents(rows.integer(finishSum)));
                    } catch (const MoneyOverflow &) {
                        return QStringLiteral("%1的未结金额超出了金额的范围").arg(record());
                    }
                    if (!left.isZero())
                        return QStringLiteral("%1标为已结清，却还有未结金额%2").arg(record(), left.format());
                }
            }
            if (settlementLines || settlements) {
                // Receipts less payments; the key is a text (checked above), never null.
                Money net;
                try {
                    net = Money::fromCents(rows.integer(received)) - Money::fromCents(rows.integer(paid));
                    if (settlementLines) {
                        Money &sum = m_settled[foldedKey(rows.utf8(key))];
                        sum = sum + net;
                        continue;
                    }
                } catch (const MoneyOverflow &) {
                    return QStringLiteral("%1的金额之和超出了金额的范围").arg(record());
                }
                const Money lines = m_settled.value(foldedKey(rows.utf8(key)));
                if (net != lines)
                    return QStringLiteral("%1的收付金额%2与其明细之和%3不符").arg(record(), net.format(), lines.format());
            }
        }
        return QString();
    }

    Database &m_db;
    const CheckProgress &m_progress;
    QHash<QByteArray, Money> m_settled; // settlement number (folded): receipts less payments of its lines
};

} // namespace

bool isStoredUtf8(const char *bytes, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *const end = p + size;
    while (p < end) {
        // Eight bytes at a time while they are ASCII.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        quint32 code;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false; // a continuation byte without its lead, or no lead byte of UTF-8
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong forms and code points past U+10FFFF.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += more + 1;
    }
    return true;
}

QString firstBrokenRule(Database &db, const CheckProgress &progress)
{
    return Checker(db, progress).run();
}

} // namespace books
