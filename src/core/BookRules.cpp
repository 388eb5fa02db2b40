#include "core/BookRules.h"
#include "core/AmountCap.h"
#include "core/Books.h"
#include "core/DocKind.h"
#include "core/HiddenCharacters.h"
#include "db/Database.h"
#include "db/SqliteRows.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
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
    // Texts that the program forms itself (dates, flags, a quantity that reads as a
    // number, a settlement mode from its buttons), by their names in a message: no
    // save ever writes a control character into them.
    QList<QPair<QString, QString>> formed = {};
    // The dates that saves write, by their names in a message: days of the calendar.
    QList<QPair<QString, QString>> dates = {};
};

const std::vector<TableRule> &tableRules()
{
    // The documents and their goods lines come first: most of the books, and most of a
    // check's time. The sums that later tables are compared with come first: the goods
    // lines' for their documents, the documents' for the partners, the settlement
    // lines' for their settlements.
    static const std::vector<TableRule> rules = {
        {QStringLiteral("Qrx_YsyfPayItem"), QStringLiteral("单据"), QStringLiteral("FPayId"), QStringLiteral("的商品明细"),
         {QStringLiteral("FGoodsPrice"), QStringLiteral("FYsSum"), QStringLiteral("FYfSum")}, true,
         {{QStringLiteral("FGoodsCount"), QStringLiteral("数量")}}},
        {QStringLiteral("Qrx_YsyfPay"), QStringLiteral("单据"), QStringLiteral("FPayId"), QString(),
         {QStringLiteral("FYsSum"), QStringLiteral("FYfSum"), QStringLiteral("FFinishSum")}, false,
         {{QStringLiteral("FPayDate"), QStringLiteral("单据日期")},
          {QStringLiteral("FReturnDate"), QStringLiteral("收付款期限")},
          {QStringLiteral("FShowItem"), QStringLiteral("录入方式标志")}},
         {{QStringLiteral("FPayDate"), QStringLiteral("单据日期")},
          {QStringLiteral("FReturnDate"), QStringLiteral("收付款期限")}}},
        {QStringLiteral("Qrx_YsyfJzItem"), QStringLiteral("结帐单"), QStringLiteral("FJzId"), QStringLiteral("的明细"),
         {QStringLiteral("FJzYsSum"), QStringLiteral("FJzYfSum")}, false,
         {{QStringLiteral("FJzMode"), QStringLiteral("结算方式")}}},
        {QStringLiteral("Qrx_YsyfJz"), QStringLiteral("结帐单"), QStringLiteral("FJzId"), QString(),
         {QStringLiteral("FJzYsSum"), QStringLiteral("FJzYfSum")}, false,
         {{QStringLiteral("FJzDate"), QStringLiteral("结帐日期")}, {QStringLiteral("FJzMode"), QStringLiteral("结算方式")}},
         {{QStringLiteral("FJzDate"), QStringLiteral("结帐日期")}}},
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

// A 64-bit hash of a text as it is stored (FNV-1a), for names: two texts of one hash
// would only hide a difference that SQLite's own comparison confirms anyway.
quint64 textHash(QByteArrayView text)
{
    quint64 h = 14695981039346656037ULL;
    for (const char ch : text)
        h = (h ^ quint64(uchar(ch))) * 1099511628211ULL;
    return h;
}

// True when text is a day of the calendar written "YYYY-MM-DD", as every save writes a
// date.
bool isStoredDate(QByteArrayView text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7) {
            ++part;
            continue;
        }
        if (text[i] < '0' || text[i] > '9')
            return false;
        parts[part] = parts[part] * 10 + (text[i] - '0');
    }
    return QDate::isValid(parts[0], parts[1], parts[2]);
}

// True when amount is what some of the lines add up to (none of them: 0; all of them).
// A document of so many lines that their sums cannot all be listed is given the
// benefit of the doubt.
bool someLinesMakeUp(const std::vector<__int128> &lines, __int128 amount)
{
    constexpr size_t kMostSums = size_t(1) << 20;
    std::vector<__int128> sums{0};
    for (const __int128 line : lines) {
        if (line == 0)
            continue;
        const size_t n = sums.size();
        for (size_t i = 0; i < n; ++i)
            sums.push_back(sums[i] + line);
        std::sort(sums.begin(), sums.end());
        sums.erase(std::unique(sums.begin(), sums.end()), sums.end());
        if (sums.size() > kMostSums)
            return true;
    }
    return std::binary_search(sums.begin(), sums.end(), amount);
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

// What a partner's open documents still owe, as checkRunningTotals counts it; exact,
// whatever the order of the rows (only the total must lie inside the range).
struct Owed {
    __int128 ys = 0, yf = 0;
};

// The first control character (isControlCharacter: C0, DEL, C1, the line and
// paragraph separators) of a text as SQLite stores it (UTF-8), or nothing.
std::optional<char32_t> firstControlCharacter(QByteArrayView utf8)
{
    const auto at = [&utf8](qsizetype i) { return i < utf8.size() ? uchar(utf8[i]) : uchar(0); };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const uchar c = at(i);
        if (c < 0x20 || c == 0x7F)
            return char32_t(c);
        if (c == 0xC2 && at(i + 1) >= 0x80 && at(i + 1) <= 0x9F)
            return char32_t(at(i + 1));
        if (c == 0xE2 && at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9))
            return char32_t(0x2000 + at(i + 2) - 0x80);
    }
    return std::nullopt;
}

// What the goods lines of one document (codeHash of its number) add up to in each
// amount column, and how many there are.
struct LineSums {
    quint64 number = 0;
    __int128 ys = 0, yf = 0;
    qint64 lines = 0;
};

// A table's columns as the check hands them to its row test (positions from 0), and
// the positions of what the rules look at.
struct TableScan {
    const TableRule *rule = nullptr;
    QStringList columns; // handed to the row test, followed by the row number
    std::vector<int> texts, money;
    std::vector<std::pair<int, QString>> formed; // TableRule::formed by position
    std::vector<std::pair<int, QString>> dates;  // TableRule::dates by position
    int key = -1;
    enum class Kind { Other, GoodsLines, Documents, SettlementLines, Settlements, Partners } kind = Kind::Other;
    int type = -1, finished = -1, ys = -1, yf = -1, finishSum = -1, corp = -1, corpName = -1, showItem = -1,
        paid = -1, received = -1;
    int rowid() const { return int(columns.size()); }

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
            const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE rowid BETWEEN ? AND ? AND NOT %2(%3, rowid) LIMIT 1")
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
            if (p.scan.kind == TableScan::Kind::GoodsLines)
                gatherLineSums();
            // A sum that differs is confirmed (and worded) by the rows themselves: a
            // document's own lines, SQLite's sums.
            if (p.scan.kind == TableScan::Kind::Documents && !m_linesDiffer.empty())
                if (QString broken = documentLines(p.scan); !broken.isEmpty())
                    return broken;
            if (p.scan.kind == TableScan::Kind::Settlements && m_settlementsDiffer)
                if (QString broken = settlementSums(); !broken.isEmpty())
                    return broken;
            if (p.scan.kind == TableScan::Kind::Partners && m_totalsDiffer)
                if (QString broken = runningTotals(); !broken.isEmpty())
                    return broken;
            if (p.scan.kind == TableScan::Kind::Partners)
                if (QString broken = partnerNames(); !broken.isEmpty())
                    return broken;
        }
        return QString();
    }

    // The documents whose goods lines add up to another sum than their amount, as
    // earlier builds saved some (documentLines).
    const QStringList &unevenDocuments() const { return m_uneven; }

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
            for (const auto &[column, label] : rule.formed)
                if (isText && name == column)
                    s.formed.emplace_back(at, label);
            for (const auto &[column, label] : rule.dates)
                if (isText && name == column)
                    s.dates.emplace_back(at, label);
        }
        const QString &t = rule.table;
        using Kind = TableScan::Kind;
        s.kind = t == QLatin1String("Qrx_YsyfPayItem")       ? Kind::GoodsLines
                 : t == QLatin1String("Qrx_YsyfPay")         ? Kind::Documents
                 : t == QLatin1String("Qrx_YsyfJzItem")      ? Kind::SettlementLines
                 : t == QLatin1String("Qrx_YsyfJz")          ? Kind::Settlements
                 : t == QLatin1String("Qrx_YsyfCorp")        ? Kind::Partners
                                                             : Kind::Other;
        switch (s.kind) {
        case Kind::GoodsLines:
            s.ys = s.column("FYsSum");
            s.yf = s.column("FYfSum");
            break;
        case Kind::Documents:
            s.type = s.column("FType");
            s.finished = s.column("FFinished");
            s.ys = s.column("FYsSum");
            s.yf = s.column("FYfSum");
            s.finishSum = s.column("FFinishSum");
            s.corp = s.column("FCorpId");
            s.corpName = s.column("FCorpName");
            s.showItem = s.column("FShowItem");
            break;
        case Kind::Settlements:
            s.corp = s.column("FJzCorpId");
            s.corpName = s.column("FJzCorpName");
            [[fallthrough]];
        case Kind::SettlementLines:
            if (s.kind == Kind::SettlementLines)
                s.type = s.column("FJzType");
            s.paid = s.column("FJzYsSum");
            s.received = s.column("FJzYfSum");
            break;
        case Kind::Partners:
            s.ys = s.column("FCorpYssum");
            s.yf = s.column("FCorpYfsum");
            s.corpName = s.column("FCorpName");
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
        const bool missing = (s.kind == Kind::GoodsLines && (s.key < 0 || s.ys < 0 || s.yf < 0))
                             || (s.kind == Kind::Documents && (s.key < 0 || s.type < 0 || s.finished < 0 || s.ys < 0
                                                               || s.yf < 0 || s.finishSum < 0 || s.corp < 0
                                                               || s.showItem < 0))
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
        for (const auto &[c, label] : s.formed)
            if (const std::optional<char32_t> control = firstControlCharacter(a.utf8(c)))
                return fail(QStringLiteral("的%1中有控制字符%2，这里不会存入控制字符")
                                .arg(label, hiddenCharacterName(*control)));
        for (const auto &[c, label] : s.dates)
            if (a.stored(c) != SqliteRows::Stored::Text || !isStoredDate(a.utf8(c)))
                return fail(QStringLiteral("的%1“%2”不是有效的日期").arg(label, shown(a, c)));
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
        case Kind::GoodsLines: {
            // A document's lines are written together: in the table's order they come in
            // runs, one run a document (gathered by document in gatherLineSums).
            const quint64 number = codeHash(a.utf8(s.key));
            if (m_lineSums.empty() || m_lineSums.back().number != number)
                m_lineSums.push_back({number});
            LineSums &sums = m_lineSums.back();
            sums.ys += a.integer(s.ys);
            sums.yf += a.integer(s.yf);
            ++sums.lines;
            return true;
        }
        case Kind::Documents: return testDocument(s, a);
        case Kind::SettlementLines: {
            // A settlement's lines are written one after the other, right after it: in
            // the table's order they come in runs, the runs in the settlements' order.
            const quint64 number = codeHash(a.utf8(s.key));
            if (m_settled.empty() || m_settled.back().number != number)
                m_settled.push_back({number, 0});
            m_settled.back().net += __int128(a.integer(s.received)) - a.integer(s.paid);
            return true;
        }
        case Kind::Settlements: {
            noteName(m_settlementNames, s, a);
            const __int128 net = __int128(a.integer(s.received)) - a.integer(s.paid);
            const quint64 number = codeHash(a.utf8(s.key));
            // A settlement without lines would have nothing to settle; the runs of
            // lines of settlements without lines of their own come to no one.
            if (m_nextRun < m_settled.size() && m_settled[m_nextRun].number == number) {
                if (m_settled[m_nextRun++].net != net)
                    m_settlementsDiffer = true;
            } else if (net != 0) {
                m_settlementsDiffer = true;
            }
            return true;
        }
        case Kind::Partners: {
            if (s.corpName >= 0)
                m_partnerNames.insert(codeHash(a.utf8(s.key)), textHash(a.utf8(s.corpName)));
            const Owed owed = m_owed.value(codeHash(a.utf8(s.key)));
            if (a.integer(s.ys) != owed.ys || a.integer(s.yf) != owed.yf)
                m_totalsDiffer = true;
            return true;
        }
        case Kind::Other: return true;
        }
        return true;
    }

    // Notes the partner code and name of a document or settlement (hashes).
    static void noteName(QSet<QPair<quint64, quint64>> &names, const TableScan &s, const SqlArguments &a)
    {
        if (s.corp >= 0 && s.corpName >= 0 && a.stored(s.corp) == SqliteRows::Stored::Text)
            names.insert({codeHash(a.utf8(s.corp)), textHash(a.utf8(s.corpName))});
    }

    // True when a partner's name differs from one that its documents or settlements carry
    // (by the hashes noted).
    bool namesMayDiffer(const QSet<QPair<quint64, quint64>> &names) const
    {
        for (const auto &[code, name] : names) {
            const auto partner = m_partnerNames.constFind(code);
            if (partner != m_partnerNames.cend() && *partner != name)
                return true;
        }
        return false;
    }

    // The first document, then settlement, whose partner name is not its partner's own,
    // by SQLite's comparison (blanks around a name aside). A settlement counts only
    // while a document it settled is left: with none, its partner may have been deleted
    // after a clean-up and its code given to a new partner.
    QString partnerNames()
    {
        struct Kind {
            bool check;
            QString sql;
            QString label;
        };
        const Kind kinds[] = {
            {namesMayDiffer(m_documentNames),
             QStringLiteral("SELECT p.FPayId, p.FCorpName, c.FCorpCode, c.FCorpName FROM Qrx_YsyfPay p "
                            "JOIN Qrx_YsyfCorp c ON c.FCorpCode = p.FCorpId WHERE p.FCorpName IS NOT c.FCorpName "
                            "ORDER BY p.rowid"),
             QStringLiteral("单据")},
            {namesMayDiffer(m_settlementNames),
             QStringLiteral("SELECT j.FJzId, j.FJzCorpName, c.FCorpCode, c.FCorpName FROM Qrx_YsyfJz j "
                            "JOIN Qrx_YsyfCorp c ON c.FCorpCode = j.FJzCorpId WHERE j.FJzCorpName IS NOT c.FCorpName "
                            "AND EXISTS (SELECT 1 FROM Qrx_YsyfJzItem i JOIN Qrx_YsyfPay p ON p.FPayId = i.FJzPayId "
                            "WHERE i.FJzId = j.FJzId) ORDER BY j.rowid"),
             QStringLiteral("结帐单")},
        };
        for (const Kind &k : kinds) {
            if (!k.check)
                continue;
            SqliteRows q(m_db, k.sql);
            while (q.next()) {
                if (q.text(1).trimmed() == q.text(3).trimmed())
                    continue;
                const auto named = [&q](int i) { return q.isNull(i) ? QStringLiteral("（空）") : QStringLiteral("“%1”").arg(q.text(i)); };
                return QStringLiteral("%1%2的单位名称%3与往来单位%4的名称%5不符")
                    .arg(k.label, q.text(0), named(1), q.text(2), named(3));
            }
        }
        return QString();
    }

    bool testDocument(const TableScan &s, const SqlArguments &a)
    {
        noteName(m_documentNames, s, a);
        const QByteArrayView f = a.utf8(s.finished);
        const bool null = a.stored(s.finished) == SqliteRows::Stored::Null;
        const bool open = !null && f == QByteArrayView("0");
        if (null || !(open || f == QByteArrayView("1")))
            return fail(QStringLiteral("的结帐标志是“%1”，只能是“0”（未结清）或“1”（已结清）").arg(shown(a, s.finished)));
        const bool receivable = sameBytes(a.utf8(s.type), m_receivable);
        const qint64 ys = a.integer(s.ys);
        const qint64 yf = a.integer(s.yf);
        const qint64 finish = a.integer(s.finishSum);
        // The amount stands in the column of the document's kind alone.
        if (const qint64 other = receivable ? yf : ys; other != 0)
            return fail(QStringLiteral("是%1单据，%2金额一栏却存有%3（只能是0）")
                            .arg(receivable ? kReceivableType : kPayableType, receivable ? QStringLiteral("应付") : QStringLiteral("应收"),
                                 Money::fromCents(other).format()));
        const qint64 amount = receivable ? ys : yf;
        // A document entered with goods lines ("1") has lines that add up to its amount, in
        // its kind's column; any other has none. What differs is confirmed by the lines
        // themselves (documentLines): two numbers of one hash would only add up together.
        const LineSums *lines = lineSumsOf(codeHash(a.utf8(s.key)));
        const bool goodsLines = a.stored(s.showItem) == SqliteRows::Stored::Text && a.utf8(s.showItem) == QByteArrayView("1");
        const bool agree = !goodsLines ? lines == nullptr
                           : !lines    ? amount == 0
                                       : (receivable ? lines->ys : lines->yf) == amount
                                             && (receivable ? lines->yf : lines->ys) == 0;
        if (!agree)
            m_linesDiffer.push_back(a.integer(s.rowid()));
        if (!open) {
            // Settled in full: nothing left (documentBalance, exact).
            const __int128 left = receivable ? __int128(ys) - yf - finish : __int128(ys) - yf + finish;
            if (left != 0) {
                const std::optional<Money> shownLeft = moneyOfSum(left);
                return fail(shownLeft ? QStringLiteral("标为已结清，却还有未结金额%1").arg(shownLeft->format())
                                      : QStringLiteral("的未结金额超出了金额的范围"));
            }
            return true;
        }
        // What the open document owes its partner (a document of no partner counts nowhere).
        if (a.stored(s.corp) == SqliteRows::Stored::Text) {
            Owed &owed = m_owed[codeHash(a.utf8(s.corp))];
            (receivable ? owed.ys : owed.yf) += __int128(amount) - finish;
        }
        return true;
    }

    // The goods lines' sums by document, in the order of codeHash, one entry a document.
    void gatherLineSums()
    {
        std::sort(m_lineSums.begin(), m_lineSums.end(),
                  [](const LineSums &x, const LineSums &y) { return x.number < y.number; });
        std::vector<LineSums> merged;
        for (const LineSums &l : m_lineSums) {
            if (!merged.empty() && merged.back().number == l.number) {
                merged.back().ys += l.ys;
                merged.back().yf += l.yf;
                merged.back().lines += l.lines;
            } else {
                merged.push_back(l);
            }
        }
        m_lineSums = std::move(merged);
    }

    const LineSums *lineSumsOf(quint64 number) const
    {
        const auto at = std::lower_bound(m_lineSums.begin(), m_lineSums.end(), number,
                                         [](const LineSums &l, quint64 n) { return l.number < n; });
        return at != m_lineSums.end() && at->number == number ? &*at : nullptr;
    }

    // The first document whose goods lines do not agree with it, by its own lines.
    QString documentLines(const TableScan &s)
    {
        for (const qint64 row : m_linesDiffer) {
            SqliteRows q(m_db, QStringLiteral("SELECT p.FType, p.FYsSum, p.FYfSum, p.FShowItem, i.FYsSum, i.FYfSum, "
                                              "i.rowid IS NOT NULL FROM Qrx_YsyfPay p "
                                              "LEFT JOIN Qrx_YsyfPayItem i ON i.FPayId = p.FPayId WHERE p.rowid = ?"),
                         {row});
            bool receivable = false, goodsLines = false;
            __int128 amount = 0, own = 0, other = 0;
            qint64 lines = 0;
            std::vector<__int128> ownLines;
            while (q.next()) {
                receivable = sameBytes(q.utf8(0), m_receivable);
                amount = receivable ? q.integer(1) : q.integer(2);
                goodsLines = q.stored(3) == SqliteRows::Stored::Text && q.utf8(3) == QByteArrayView("1");
                const qint64 line = receivable ? q.integer(4) : q.integer(5);
                own += line;
                other += receivable ? q.integer(5) : q.integer(4);
                lines += q.integer(6);
                if (q.integer(6) != 0)
                    ownLines.push_back(line);
            }
            const QString name = record(s, row);
            if (!goodsLines) {
                if (lines > 0)
                    return name + QStringLiteral("不是按商品明细录入的单据，却有%1条商品明细").arg(lines);
                continue;
            }
            if (other != 0) {
                const std::optional<Money> m = moneyOfSum(other);
                return name + QStringLiteral("是%1单据，它的商品明细却在%2金额一栏存有%3")
                                  .arg(receivable ? kReceivableType : kPayableType,
                                       receivable ? QStringLiteral("应付") : QStringLiteral("应收"),
                                       m ? m->format() : QStringLiteral("超出金额范围的数"));
            }
            if (own != amount) {
                const std::optional<Money> sum = moneyOfSum(own);
                if (!sum)
                    return name + QStringLiteral("的商品明细的金额之和超出了金额的范围");
                // Earlier builds stored a line amount typed after a full-width or
                // no-break blank, and left it out of the document's amount.
                if (!someLinesMakeUp(ownLines, amount))
                    return name + QStringLiteral("的金额%1与其商品明细的金额之和%2不符")
                                      .arg(Money::fromCents(qint64(amount)).format(), sum->format());
                const QString number = name.mid(s.rule->label.size());
                m_uneven << QStringLiteral("%1（单据金额%2，商品明细之和%3%4）")
                                .arg(number, Money::fromCents(qint64(amount)).format(), sum->format(),
                                     touchedBySettlement(m_db, number) ? QStringLiteral("，已结帐") : QString());
            }
        }
        return QString();
    }

    // The first settlement whose receipts less payments differ from its lines', by
    // SQLite's sums, split so that none fails partway (splitSumSql).
    QString settlementSums()
    {
        SqliteRows q(m_db, QStringLiteral("SELECT j.FJzId, j.FJzYfSum, j.FJzYsSum, i.* FROM Qrx_YsyfJz j LEFT JOIN ("
                                          "  SELECT FJzId, %1, %2 FROM Qrx_YsyfJzItem GROUP BY FJzId"
                                          ") i ON i.FJzId = j.FJzId ORDER BY j.rowid")
                               .arg(splitSumSql(QStringLiteral("FJzYfSum")), splitSumSql(QStringLiteral("FJzYsSum"))));
        while (q.next()) {
            const __int128 net = __int128(q.integer(1)) - q.integer(2);
            const __int128 lines = splitSum(q.integer(4), q.integer(5)) - splitSum(q.integer(6), q.integer(7));
            if (net == lines)
                continue;
            const std::optional<Money> shownNet = moneyOfSum(net), shownLines = moneyOfSum(lines);
            if (!shownNet)
                return QStringLiteral("结帐单%1的收付金额超出了金额的范围").arg(q.text(0));
            if (!shownLines)
                return QStringLiteral("结帐单%1的明细金额之和超出了金额的范围").arg(q.text(0));
            return QStringLiteral("结帐单%1的收付金额%2与其明细之和%3不符")
                .arg(q.text(0), shownNet->format(), shownLines->format());
        }
        return QString();
    }

    // The first partner whose totals differ from what its open documents owe, as
    // checkRunningTotals finds and words it.
    QString runningTotals() { return checkRunningTotals(m_db); }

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
    std::vector<LineSums> m_lineSums; // the goods lines' sums, by document after gatherLineSums
    std::vector<qint64> m_linesDiffer; // documents (row numbers) whose lines seem not to agree
    struct Run {
        quint64 number; // codeHash of the settlement number
        __int128 net;   // receipts less payments of the run of lines
    };
    std::vector<Run> m_settled;      // the runs of settlement lines, in the table's order
    size_t m_nextRun = 0;            // the run the next settlement should have
    bool m_totalsDiffer = false;     // a partner's totals differ from m_owed
    // Partner codes and names (hashes) of the documents and the settlements, and each
    // partner's own name by its code.
    QSet<QPair<quint64, quint64>> m_documentNames, m_settlementNames;
    QHash<quint64, quint64> m_partnerNames;
    QStringList m_uneven; // unevenDocuments
    bool m_settlementsDiffer = false;
};

} // namespace

BookCheck checkBooks(Database &db, const CheckProgress &progress)
{
    Checker checker(db, progress);
    BookCheck result;
    result.broken = checker.run();
    if (result.broken.isEmpty())
        result.unevenDocuments = checker.unevenDocuments();
    return result;
}

QString firstBrokenRule(Database &db, const CheckProgress &progress)
{
    return checkBooks(db, progress).broken;
}

} // namespace books
