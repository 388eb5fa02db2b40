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
        // The sums that later tables are compared with come first: the documents' for the
        // partners, the settlement lines' for their settlements.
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

// Rows are checked inside SQLite, by the row test of this name, a range of row numbers
// at a time, so that the progress moves.
constexpr const char *kRowTest = "qrx_row_keeps_rules";
constexpr qint64 kChunkRows = 32768;

// SQLite's type affinity of a declared column type: TEXT when the type names CHAR,
// CLOB or TEXT and not INT.
bool textAffinity(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return false;
    return t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT"));
}

bool sameBytes(QByteArrayView a, const QByteArray &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), size_t(a.size())) == 0;
}

// A 64-bit hash of a code as a COLLATE NOCASE column compares it (ASCII letters
// folded), FNV-1a. The sums are gathered under it; two codes of one hash would only
// make a sum differ, and a difference is always confirmed by SQLite's own sums.
quint64 codeHash(QByteArrayView text)
{
    quint64 h = 14695981039346656037ULL;
    for (const char ch : text) {
        const char c = ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
        h = (h ^ quint64(uchar(c))) * 1099511628211ULL;
    }
    return h;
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

// What a partner's open documents still owe, as checkRunningTotals counts it.
struct Owed {
    Money ys, yf;
};

// A table's columns as the check hands them to its row test (positions from 0), and
// the positions of what the rules look at.
struct TableScan {
    const TableRule *rule = nullptr;
    QStringList columns;
    std::vector<int> texts, money;
    int key = -1;
    enum class Kind { Other, Documents, SettlementLines, Settlements, Partners } kind = Kind::Other;
    int type = -1, finished = -1, ys = -1, yf = -1, finishSum = -1, corp = -1, paid = -1, received = -1;

    int column(const char *name) const { return int(columns.indexOf(QLatin1String(name))); }
};

class Checker {
public:
    Checker(Database &db, const CheckProgress &progress)
        : m_db(db), m_progress(progress), m_receivable(kReceivableType.toUtf8()), m_payable(kPayableType.toUtf8())
    {
    }

    QString run()
    {
        const QString encoding = m_db.scalar(QStringLiteral("PRAGMA encoding")).toString();
        if (encoding != QLatin1String("UTF-8"))
            return QStringLiteral("帐套文件的文字编码是“%1”，不是 UTF-8").arg(encoding);

        // Steps: the row numbers of every table.
        struct Present {
            TableScan scan;
            qint64 first = 0, last = -1;
        };
        std::vector<Present> present;
        qint64 total = 0;
        for (const TableRule &t : tableRules()) {
            if (!m_db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {t.table})
                     .isValid())
                continue;
            Present p;
            p.scan = scanOf(t);
            // Each of min and max alone is a look-up, both in one SELECT a scan.
            SqliteRows range(m_db, QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)")
                                       .arg(t.table));
            if (range.next() && !range.isNull(0)) {
                p.first = range.integer(0);
                p.last = range.integer(1);
            }
            total += p.last - p.first + 1;
            present.push_back(std::move(p));
        }
        qint64 done = 0;
        if (m_progress)
            m_progress(0, std::max<qint64>(1, total));
        // The row test is the connection's only while the check runs.
        struct Remove {
            Database &db;
            ~Remove() { removeRowTest(db, kRowTest); }
        } remove{m_db};
        for (const Present &p : present) {
            if (QString broken = structure(p.scan); !broken.isEmpty())
                return broken;
            if (p.scan.columns.isEmpty()) {
                done += p.last - p.first + 1;
                continue;
            }
            addRowTest(m_db, kRowTest, [this, &scan = p.scan](const SqlArguments &a) { return test(scan, a); });
            const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE rowid BETWEEN ? AND ? AND NOT %2(%3) LIMIT 1")
                                    .arg(p.scan.rule->table, QLatin1String(kRowTest),
                                         p.scan.columns.join(QStringLiteral(", ")));
            for (qint64 from = p.first; from <= p.last; from += kChunkRows) {
                const qint64 to = std::min(p.last, from + kChunkRows - 1);
                SqliteRows q(m_db, sql, {from, to});
                if (q.next())
                    return record(p.scan, q.integer(0)) + m_failure;
                done += to - from + 1;
                if (m_progress)
                    m_progress(std::min(done, total), std::max<qint64>(1, total));
            }
            // A sum that differs is confirmed (and worded) by SQLite's own sums.
            if (p.scan.kind == TableScan::Kind::Settlements && m_settlementsDiffer)
                if (QString broken = settlementSums(); !broken.isEmpty())
                    return broken;
            if (p.scan.kind == TableScan::Kind::Partners && m_totalsDiffer)
                if (QString broken = runningTotals(); !broken.isEmpty())
                    return broken;
        }
        return QString();
    }

private:
    TableScan scanOf(const TableRule &rule)
    {
        TableScan s;
        s.rule = &rule;
        for (const auto &[name, type] : columnsOf(m_db, rule.table)) {
            const bool isText = textAffinity(type);
            const bool isMoney = rule.money.contains(name);
            if (!isText && !isMoney)
                continue;
            const int at = int(s.columns.size());
            s.columns << name;
            (isText ? s.texts : s.money).push_back(at);
            if (name == rule.key)
                s.key = at;
        }
        const QString &t = rule.table;
        using Kind = TableScan::Kind;
        s.kind = t == QLatin1String("Qrx_YsyfPay")           ? Kind::Documents
                 : t == QLatin1String("Qrx_YsyfJzItem")      ? Kind::SettlementLines
                 : t == QLatin1String("Qrx_YsyfJz")          ? Kind::Settlements
                 : t == QLatin1String("Qrx_YsyfCorp")        ? Kind::Partners
                                                             : Kind::Other;
        switch (s.kind) {
        case Kind::Documents:
            s.type = s.column("FType");
            s.finished = s.column("FFinished");
            s.ys = s.column("FYsSum");
            s.yf = s.column("FYfSum");
            s.finishSum = s.column("FFinishSum");
            s.corp = s.column("FCorpId");
            break;
        case Kind::SettlementLines:
            s.type = s.column("FJzType");
            [[fallthrough]];
        case Kind::Settlements:
            s.paid = s.column("FJzYsSum");
            s.received = s.column("FJzYfSum");
            break;
        case Kind::Partners:
            s.ys = s.column("FCorpYssum");
            s.yf = s.column("FCorpYfsum");
            break;
        case Kind::Other:
            break;
        }
        return s;
    }

    // A table of the books without a column its rules read.
    static QString structure(const TableScan &s)
    {
        using Kind = TableScan::Kind;
        const bool missing = (s.kind == Kind::Documents && (s.type < 0 || s.finished < 0 || s.ys < 0 || s.yf < 0
                                                            || s.finishSum < 0 || s.corp < 0))
                             || (s.kind == Kind::SettlementLines && s.type < 0)
                             || ((s.kind == Kind::SettlementLines || s.kind == Kind::Settlements)
                                 && (s.key < 0 || s.paid < 0 || s.received < 0))
                             || (s.kind == Kind::Partners && (s.key < 0 || s.ys < 0 || s.yf < 0));
        return missing ? QStringLiteral("%1表缺少应有的栏目").arg(s.rule->label) : QString();
    }

    // A row breaks a rule: what it breaks, said after the record's name.
    bool fail(const QString &what)
    {
        m_failure = what;
        return false;
    }

    static QString shown(const SqlArguments &a, int i)
    {
        return a.stored(i) == SqliteRows::Stored::Null ? QStringLiteral("（空）") : QString::fromUtf8(a.utf8(i));
    }

    // The rules for one row, in their order; the sums of documents and settlement lines
    // are gathered on the way (the tables come in the order that needs them).
    bool test(const TableScan &s, const SqlArguments &a)
    {
        using Kind = TableScan::Kind;
        for (const int c : s.texts) {
            QByteArrayView bytes;
            const SqliteRows::Stored stored = a.text(c, &bytes);
            if (stored == SqliteRows::Stored::Null)
                continue;
            if (stored != SqliteRows::Stored::Text)
                return fail(QStringLiteral("中有一栏应当存文字，存的却不是文字"));
            if (!isStoredUtf8(bytes.data(), bytes.size()))
                return fail(QStringLiteral("中有一段文字不是有效的 UTF-8 编码"));
        }
        for (const int c : s.money) {
            if (a.stored(c) != SqliteRows::Stored::Integer)
                return fail(QStringLiteral("中有金额不是以分计的整数"));
            if (s.rule->capped && !withinAmountCap(a.money(c)))
                return fail(QStringLiteral("中有单价或金额超出了±")
                            + Money::fromCents(kAmountCapCents).formatGrouped());
        }
        if (s.type >= 0) {
            const QByteArrayView t = a.utf8(s.type);
            if (a.stored(s.type) == SqliteRows::Stored::Null || !(sameBytes(t, m_receivable) || sameBytes(t, m_payable)))
                return fail((s.kind == Kind::Documents ? QStringLiteral("的类型“%1”不是“出货”或“进货”")
                                                       : QStringLiteral("中单据的类型“%1”不是“出货”或“进货”"))
                                .arg(shown(a, s.type)));
        }
        switch (s.kind) {
        case Kind::Documents: return testDocument(s, a);
        case Kind::SettlementLines:
            // A settlement's lines are written one after the other, right after it: in
            // the table's order they come in runs, the runs in the settlements' order.
            try {
                const quint64 number = codeHash(a.utf8(s.key));
                if (m_settled.empty() || m_settled.back().number != number)
                    m_settled.push_back({number, Money()});
                Money &sum = m_settled.back().net;
                sum = sum + a.money(s.received) - a.money(s.paid);
            } catch (const MoneyOverflow &) {
                m_settlementsDiffer = true;
            }
            return true;
        case Kind::Settlements:
            try {
                const Money net = a.money(s.received) - a.money(s.paid);
                const quint64 number = codeHash(a.utf8(s.key));
                // A settlement without lines would have nothing to settle; the runs of
                // lines of settlements without lines of their own come to no one.
                if (m_nextRun < m_settled.size() && m_settled[m_nextRun].number == number) {
                    if (m_settled[m_nextRun++].net != net)
                        m_settlementsDiffer = true;
                } else if (!net.isZero()) {
                    m_settlementsDiffer = true;
                }
            } catch (const MoneyOverflow &) {
                m_settlementsDiffer = true;
            }
            return true;
        case Kind::Partners: {
            const Owed owed = m_owed.value(codeHash(a.utf8(s.key)));
            if (a.money(s.ys) != owed.ys || a.money(s.yf) != owed.yf)
                m_totalsDiffer = true;
            return true;
        }
        case Kind::Other: return true;
        }
        return true;
    }

    bool testDocument(const TableScan &s, const SqlArguments &a)
    {
        const QByteArrayView f = a.utf8(s.finished);
        const bool null = a.stored(s.finished) == SqliteRows::Stored::Null;
        const bool open = !null && f == QByteArrayView("0");
        if (null || !(open || f == QByteArrayView("1")))
            return fail(QStringLiteral("的结帐标志是“%1”，只能是“0”（未结清）或“1”（已结清）").arg(shown(a, s.finished)));
        const bool receivable = sameBytes(a.utf8(s.type), m_receivable);
        const Money ys = a.money(s.ys);
        const Money yf = a.money(s.yf);
        const Money finish = a.money(s.finishSum);
        if (!open) {
            try {
                const Money left = documentBalance(receivable ? kReceivableType : kPayableType, ys, yf, finish);
                if (!left.isZero())
                    return fail(QStringLiteral("标为已结清，却还有未结金额%1").arg(left.format()));
            } catch (const MoneyOverflow &) {
                return fail(QStringLiteral("的未结金额超出了金额的范围"));
            }
            return true;
        }
        // What the open document owes its partner (a document of no partner counts nowhere).
        if (a.stored(s.corp) == SqliteRows::Stored::Text) {
            Owed &owed = m_owed[codeHash(a.utf8(s.corp))];
            try {
                if (receivable)
                    owed.ys = owed.ys + (ys - finish);
                else
                    owed.yf = owed.yf + (yf - finish);
            } catch (const MoneyOverflow &) {
                m_totalsDiffer = true;
            }
        }
        return true;
    }

    // The first settlement whose receipts less payments differ from its lines', by
    // SQLite's sums.
    QString settlementSums()
    {
        try {
            SqliteRows q(m_db, QStringLiteral(
                "SELECT j.FJzId, j.FJzYfSum - j.FJzYsSum, "
                "  (SELECT coalesce(sum(i.FJzYfSum - i.FJzYsSum), 0) FROM Qrx_YsyfJzItem i WHERE i.FJzId = j.FJzId) AS net "
                "FROM Qrx_YsyfJz j WHERE j.FJzYfSum - j.FJzYsSum <> net ORDER BY j.rowid LIMIT 1"));
            if (!q.next())
                return QString();
            return QStringLiteral("结帐单%1的收付金额%2与其明细之和%3不符")
                .arg(q.text(0), q.money(1).format(), q.money(2).format());
        } catch (const SqlError &e) {
            if (!isIntegerOverflow(e))
                throw;
            return QStringLiteral("结帐单明细的金额之和超出了金额的范围");
        }
    }

    // The first partner whose totals differ from what its open documents owe, as
    // checkRunningTotals finds and words it.
    QString runningTotals()
    {
        try {
            return checkRunningTotals(m_db);
        } catch (const SqlError &e) {
            if (!isIntegerOverflow(e))
                throw;
            return QStringLiteral("往来单位未结清单据的金额之和超出了金额的范围");
        }
    }

    // SQLite's sum() of integers beyond the 64-bit range, which the database layer words
    // as Money's overflow; sound books never get there, as Books adds every total in Money.
    static bool isIntegerOverflow(const SqlError &e) { return e.message() == moneyOverflowMessage(); }

    // The name of a record: label, key and suffix, or label and row number.
    QString record(const TableScan &s, qint64 row)
    {
        const TableRule &rule = *s.rule;
        if (s.key >= 0) {
            SqliteRows q(m_db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(s.columns.at(s.key), rule.table),
                         {row});
            if (q.next() && q.stored(0) == SqliteRows::Stored::Text) {
                const QByteArrayView k = q.utf8(0);
                if (isStoredUtf8(k.data(), k.size()))
                    return rule.label + QString::fromUtf8(k) + rule.suffix;
            }
        }
        return QStringLiteral("%1（第%2行）%3").arg(rule.label, QString::number(row), rule.suffix);
    }

    Database &m_db;
    const CheckProgress &m_progress;
    const QByteArray m_receivable, m_payable;
    QString m_failure;
    QHash<quint64, Owed> m_owed;     // partner code (codeHash): what its open documents owe
    struct Run {
        quint64 number; // codeHash of the settlement number
        Money net;      // receipts less payments of the run of lines
    };
    std::vector<Run> m_settled;      // the runs of settlement lines, in the table's order
    size_t m_nextRun = 0;            // the run the next settlement should have
    bool m_totalsDiffer = false;     // a partner's totals differ from m_owed, or a sum ran out of range
    bool m_settlementsDiffer = false;
};

} // namespace

QString firstBrokenRule(Database &db, const CheckProgress &progress)
{
    return Checker(db, progress).run();
}

} // namespace books
