/*
 * Fills an account set with made-up trading data for benchmarks, drawn from one seeded random
 * engine. Lookup lists, operators, employees and goods are inserted first; employees, goods and
 * partners also stay in memory, so that documents can copy their codes, names and prices without
 * reading them back. Opening balances and then dated documents with lines and settlements follow,
 * adding what stays unpaid to each partner's totals. The partners' own rows are therefore inserted
 * last. The remaining functions wrap this fill for a single file, for the running application's
 * state, or for a complete data folder.
 */
#include "Generator.h"
#include "core/AppState.h"
#include "db/Database.h"
#include "db/Money.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <array>
#include <random>
#include <vector>

namespace gen {
namespace {

// The text is UTF-8 and the initials plain Latin letters. Keeping them in one entry lets a goods
// name and its initials be put together from the same two picks.
struct Named {
    const char *text;
    const char *initials;
};

// The length and order of these lists are part of what a seed produces: adding or moving an entry
// changes the data drawn for the same seed.
const std::array kSurnames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高", "林"};
const std::array kGiven = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "秀英", "华", "平"};
const std::array kCities = {"北京", "上海", "广州", "深圳", "杭州", "南京", "武汉", "成都", "重庆", "西安", "苏州", "天津", "长沙", "郑州", "青岛", "厦门"};
const std::array kCores = {"华远", "恒信", "宏达", "金盛", "永丰", "鑫源", "天成", "瑞祥", "东方", "新世纪", "国泰", "联合", "正大", "长城", "百川", "佳和"};
const std::array kSuffixes = {"贸易有限公司", "商贸行", "实业有限公司", "商店", "批发部", "科技有限公司", "食品厂", "百货公司"};
const std::array kBanks = {"中国工商银行", "中国农业银行", "中国银行", "中国建设银行", "交通银行", "招商银行"};
const std::array kAdjectives = {Named{"优质", "YZ"}, Named{"特级", "TJ"}, Named{"精品", "JP"}, Named{"普通", "PT"},
                                Named{"进口", "JK"}, Named{"国产", "GC"}, Named{"新款", "XK"}, Named{"经典", "JD"}};
const std::array kNouns = {Named{"大米", "DM"}, Named{"面粉", "MF"}, Named{"食用油", "SYY"}, Named{"白糖", "BT"},
                           Named{"茶叶", "CY"}, Named{"矿泉水", "KQS"}, Named{"饼干", "BG"}, Named{"洗衣粉", "XYF"},
                           Named{"毛巾", "MJ"}, Named{"电池", "DC"}, Named{"灯泡", "DP"}, Named{"螺丝", "LS"},
                           Named{"钢管", "GG"}, Named{"水泥", "SN"}, Named{"油漆", "YQ"}, Named{"纸箱", "ZX"}};
const std::array kTypes = {"粮油", "饮料", "日用品", "五金", "建材", "电器", "包装", "食品", "纺织", "文具"};
const std::array kPlaces = {"黑龙江", "山东", "河南", "江苏", "浙江", "广东", "四川", "湖北", "福建", "河北", "安徽", "云南"};
const std::array kUnits = {"个", "箱", "袋", "件", "吨", "公斤", "米", "瓶", "包", "桶"};
const std::array kModes = {"现金", "支票", "转帐", "汇票"};

// All randomness of a fill passes through one engine, so an added, removed or reordered draw
// shifts the values after it. The standard fixes the output of mt19937 but not that of the
// distributions, so a seed repeats its data with the same standard library, not necessarily with
// another.
class Rng {
public:
    explicit Rng(uint32_t seed) : m_engine(seed) {}
    // Both ends are included, and lo must not exceed hi.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    // True in about the share p of calls; the draw lies in [0, 1), so p = 0 gives false.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_engine) < p; }
    // The container must not be empty, since the range would then be 0 to -1. The result is a
    // reference into it, not a copy.
    template <class A>
    const auto &pick(const A &a) { return a[size_t(between(0, int(a.size()) - 1))]; }

private:
    std::mt19937 m_engine;
};

// A prepared insert reused for every row.
class Insert {
public:
    // Preparing here means that SQL which doesn't fit the schema throws before the first row is
    // written.
    Insert(Database &db, const QString &sql) : m_q(db.handle())
    {
        if (!m_q.prepare(sql))
            throw toSqlError(m_q.lastError());
    }
    // Values are bound by position, so they must follow the order of the column list, one for each
    // question mark. Two swapped values of compatible types would go in unnoticed.
    void run(std::initializer_list<QVariant> values)
    {
        int i = 0;
        for (const QVariant &v : values)
            m_q.bindValue(i++, v);
        if (!m_q.exec())
            throw toSqlError(m_q.lastError());
    }

private:
    QSqlQuery m_q;
};

struct Person {
    QString code, name;
};
// Kept in memory until the documents are written, because its row contains the totals they add up
// to.
struct Partner {
    QString code, name;
    // An index into the employees vector, not an employee code; -1 when there are no employees.
    int employee;
    Money ys, yf; // running totals
};
// Document lines copy these fields, with in as the purchase price and out as the selling price.
struct Goods {
    QString code, name, type, place, unit;
    Money in, out;
};

QString iso(const QDate &d) { return d.toString(Qt::ISODate); }
// Pads to eight digits: number("YS", 7) gives YS00000007. Padding keeps text order equal to number
// order up to 99999999; a longer number is not cut.
QString number(const char *prefix, int n) { return QLatin1String(prefix) + QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')); }

} // namespace

// Overrides the document count alone. An unset variable, text that is no number, zero or a
// negative value leaves the given sizes as they were.
Sizes Sizes::fromEnvironment(Sizes sizes)
{
    bool ok = false;
    const int documents = qEnvironmentVariableIntValue("QRX_BENCH_DOCUMENTS", &ok);
    if (ok && documents > 0)
        sizes.documents = documents;
    return sizes;
}

// Expects a set that has none of these rows yet, as codes and document numbers start afresh on
// every call. A failing insert throws out of the function before the commit.
Counts fill(Database &db, const Sizes &sizes)
{
    Rng rng(sizes.seed);
    Counts counts;
    // Without a valid lastDate the period ends today, so the same seed gives other dates tomorrow.
    // Set lastDate where runs must have identical data.
    const QDate last = sizes.lastDate.isValid() ? sizes.lastDate : QDate::currentDate();
    const QDate first = last.addDays(-730);

    // Bulk loading: the whole fill is one transaction; a crash leaves the set as it was.
    db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // A large page cache keeps the index pages of the big tables in memory.
    db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    Transaction tx(db);

    // Operators besides the administrator.
    {
        Insert ins(db, QStringLiteral("INSERT INTO Qrx_YsyfLogin (FCode, FName, FPassWord, FRight, FRemark) VALUES (?, ?, ?, ?, ?)"));
        const std::array rights = {"111000", "000111", "111111", "100100", "010010"};
        // Codes start at 002, since 001 is the administrator's. The rights cycle through the five
        // patterns without using a random draw.
        for (int i = 0; i < sizes.operators; ++i)
            ins.run({QStringLiteral("%1").arg(i + 2, 3, 10, QLatin1Char('0')), QStringLiteral("操作员%1").arg(i + 1),
                     QStringLiteral("pw%1").arg(i + 1), QString::fromLatin1(rights[size_t(i) % rights.size()]),
                     QString()});
    }

    // Employees.
    std::vector<Person> employees;
    {
        Insert ins(db, QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName, FPhone, FAddress, FRemark) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < sizes.employees; ++i) {
            Person p{QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                     QString::fromUtf8(rng.pick(kSurnames)) + QString::fromUtf8(rng.pick(kGiven))};
            ins.run({p.code, p.name, QStringLiteral("138%1").arg(rng.between(0, 99999999), 8, 10, QLatin1Char('0')),
                     QString::fromUtf8(rng.pick(kCities)) + QStringLiteral("市人民路%1号").arg(rng.between(1, 999)),
                     QString()});
            employees.push_back(std::move(p));
        }
        counts.employees = sizes.employees;
    }

    // Lookup lists and goods.
    {
        // The goods below pick from these same arrays, so their type, place and unit have entries
        // in the lookup lists.
        Insert t(db, QStringLiteral("INSERT INTO Qrx_YsyfGoodsType (FCode, FName) VALUES (?, ?)"));
        for (size_t i = 0; i < kTypes.size(); ++i)
            t.run({QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), QString::fromUtf8(kTypes[i])});
        Insert a(db, QStringLiteral("INSERT INTO Qrx_YsyfGoodsAddress (FCode, FName) VALUES (?, ?)"));
        for (size_t i = 0; i < kPlaces.size(); ++i)
            a.run({QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), QString::fromUtf8(kPlaces[i])});
        Insert u(db, QStringLiteral("INSERT INTO Qrx_YsyfGoodsUnit (FCode, FName) VALUES (?, ?)"));
        for (size_t i = 0; i < kUnits.size(); ++i)
            u.run({QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), QString::fromUtf8(kUnits[i])});
    }
    std::vector<Goods> goods;
    {
        Insert ins(db, QStringLiteral("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsZJF, FGoodsType, FGoodsAdd, "
                                      "FGoodsUnit, FGoodsInprice, FGoodsOutprice, FGoodsRemark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        goods.reserve(size_t(sizes.goods));
        for (int i = 0; i < sizes.goods; ++i) {
            const Named &adj = rng.pick(kAdjectives);
            const Named &noun = rng.pick(kNouns);
            const int spec = rng.between(1, 99);
            Goods g{QStringLiteral("SP%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                    QString::fromUtf8(adj.text) + QString::fromUtf8(noun.text) + QStringLiteral(" %1型").arg(spec),
                    QString::fromUtf8(rng.pick(kTypes)), QString::fromUtf8(rng.pick(kPlaces)),
                    QString::fromUtf8(rng.pick(kUnits)), Money::fromCents(rng.between(50, 200000)), Money()};
            // The selling price is 5 to 40 percent above the purchase price, with fractions of a
            // cent cut off: 50 cents at 5 percent gives 50 + 250 / 100 = 52.
            g.out = Money::fromCents(g.in.cents() + g.in.cents() * rng.between(5, 40) / 100);
            ins.run({g.code, g.name, QString::fromLatin1(adj.initials) + QString::fromLatin1(noun.initials), g.type,
                     g.place, g.unit, qlonglong(g.in.cents()), qlonglong(g.out.cents()), QString()});
            goods.push_back(std::move(g));
        }
        counts.goods = sizes.goods;
    }

    // Partners (inserted at the end, with their running totals).
    std::vector<Partner> partners;
    partners.reserve(size_t(sizes.partners));
    for (int i = 0; i < sizes.partners; ++i) {
        QString name = QString::fromUtf8(rng.pick(kCities)) + QString::fromUtf8(rng.pick(kCores))
                       + QString::fromUtf8(rng.pick(kSuffixes));
        // Hits i = 3, 100, 197 and so on. The ordinary name has been drawn by then, so this
        // replacement doesn't shift the random sequence.
        if (i % 97 == 3) // names that must survive SQL quoting and LIKE patterns
            name = QStringLiteral("老王's 100% 商行%1").arg(i);
        partners.push_back(Partner{QStringLiteral("C%1").arg(i + 1, 5, 10, QLatin1Char('0')), name,
                                   employees.empty() ? -1 : rng.between(0, int(employees.size()) - 1), Money(), Money()});
    }

    // The last column, FQc, is 1 for opening balances and 0 for ordinary documents; both loops
    // below share this statement.
    Insert doc(db, QStringLiteral(
        "INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, FEmployeeId, "
        "FEmployeeName, FReturnDate, FFinished, FFinishSum, FJzId, FShowItem, FRemark, FQc) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Insert line(db, QStringLiteral(
        "INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit, FGoodsCount, "
        "FGoodsPrice, FYsSum, FYfSum, FRemark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Insert jz(db, QStringLiteral(
        "INSERT INTO Qrx_YsyfJz (FJzId, FJzDate, FJzMode, FJzDanJuHao, FJzCorpId, FJzCorpName, FJzYsSum, FJzYfSum, "
        "FJzEmployeeId, FJzEmployeeName, FRemark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Insert jzItem(db, QStringLiteral(
        "INSERT INTO Qrx_YsyfJzItem (FJzId, FJzType, FJzMode, FJzDanJuHao, FJzPayId, FJzYsSum, FJzYfSum) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)"));

    // The counters run on from the opening balances into the ordinary documents: if the former end
    // at YS00000012, the next receivable is YS00000013.
    int ys = 0, yf = 0, jzNo = 0;
    const QString out = QStringLiteral("出货"), in = QStringLiteral("进货");
    // Gives an empty Person for -1, so documents can be written without employees.
    auto employeeOf = [&](int e) { return e >= 0 ? employees[size_t(e)] : Person(); };

    // Opening balances: one opening-balance document per partner that has one.
    QVector<qlonglong> openingCents(sizes.partners, 0);
    for (int i = 0; i < sizes.partners; ++i) {
        Partner &p = partners[size_t(i)];
        if (!rng.chance(0.2))
            continue;
        const Money amount = Money::fromCents(rng.between(1000, 5000000));
        const bool receivable = rng.chance(0.6);
        const Person e = employeeOf(p.employee);
        // The day before the period starts, so opening balances precede every ordinary document.
        const QDate date = first.addDays(-1);
        doc.run({receivable ? number("YS", ++ys) : number("YF", ++yf), iso(date), receivable ? out : in, p.code, p.name,
                 qlonglong(receivable ? amount.cents() : 0), qlonglong(receivable ? 0 : amount.cents()), e.code, e.name,
                 iso(date.addDays(30)), QStringLiteral("0"), 0, QString(), QStringLiteral("0"),
                 QStringLiteral("期初录入"), 1});
        (receivable ? p.ys : p.yf) += amount;
        // One signed figure for the partner's FCorpQCJE: a receivable is positive, a payable
        // negative, so 1234.56 owed to the partner becomes -123456.
        openingCents[i] = receivable ? amount.cents() : -amount.cents();
        ++counts.openingDocuments;
    }

    const int span = int(first.daysTo(last));
    for (int i = 0; i < sizes.documents && !partners.empty(); ++i) {
        Partner &p = partners[size_t(rng.between(0, sizes.partners - 1))];
        const bool receivable = rng.chance(0.6);
        // Spreads the documents evenly and in date order, the first on the first day and the last
        // on the last: with 11 documents, i = 5 falls on day 730 * 5 / 10 = 365. A single document
        // gets the last day, which also avoids dividing by zero. The 64-bit product is needed
        // because 730 * i passes the int range near 2.9 million documents.
        const QDate date = first.addDays(sizes.documents > 1 ? qint64(span) * i / (sizes.documents - 1) : span);
        const QString payId = receivable ? number("YS", ++ys) : number("YF", ++yf);
        // Four in five documents carry the partner's own employee, the others a random one, who
        // may happen to be the same.
        const Person e = employeeOf(rng.chance(0.8) ? p.employee : (employees.empty() ? -1 : rng.between(0, int(employees.size()) - 1)));
        const bool withLines = !goods.empty() && rng.chance(0.8);
        Money amount;
        if (withLines) {
            const int n = rng.between(1, qMax(1, sizes.maxLinesPerDocument));
            for (int l = 0; l < n; ++l) {
                const Goods &g = goods[size_t(rng.between(0, int(goods.size()) - 1))];
                // One quantity in five has a decimal, from 0.1 to 50.9; the digit after the point
                // is at least 1, so no quantity is zero.
                const QString qty = rng.chance(0.8) ? QString::number(rng.between(1, 200))
                                                    : QStringLiteral("%1.%2").arg(rng.between(0, 50)).arg(rng.between(1, 9));
                const Money price = receivable ? g.out : g.in;
                // The parse result is dereferenced unchecked, so qty must stay a text that Decimal
                // can read.
                const Money lineSum = multiplyToMoney(*Decimal::parse(qty), price);
                // The document's sum is built from the line sums themselves, so head and lines
                // agree to the cent.
                amount += lineSum;
                line.run({payId, g.code, g.name, g.type, g.place, g.unit, qty, qlonglong(price.cents()),
                          qlonglong(receivable ? lineSum.cents() : 0), qlonglong(receivable ? 0 : lineSum.cents()),
                          QString()});
                ++counts.lines;
            }
        } else {
            amount = Money::fromCents(rng.between(100, 5000000));
        }

        // Older documents are mostly settled, some in part.
        Money settled;
        QString jzIds;
        const int age = int(date.daysTo(last));
        // Of the documents older than 45 days about 55 percent are settled in full, 9 percent
        // (0.45 * 0.2) in part, and the rest stay open.
        if (age > 45 && !amount.isZero()) {
            if (rng.chance(0.55))
                settled = amount;
            else if (rng.chance(0.2))
                settled = Money::fromCents(amount.cents() * rng.between(10, 90) / 100);
        }
        // A partial share of a tiny amount can be cut to zero, as 5 cents * 10 / 100 is; no
        // settlement is written then.
        if (!settled.isZero()) {
            const QString jzId = number("JZ", ++jzNo);
            const QString mode = QString::fromUtf8(rng.pick(kModes));
            const QString bill = rng.chance(0.5) ? QString::number(rng.between(100000, 999999)) : QString();
            // At over 45 days of age and at most 40 days to settlement, the date falls before last
            // anyway; the qMin keeps it within the period should either number change.
            const QDate jzDate = qMin(last, date.addDays(rng.between(1, 40)));
            const Person je = employeeOf(p.employee);
            // Receipts go into FJzYfSum, payments into FJzYsSum.
            const qlonglong paid = receivable ? 0 : settled.cents();
            const qlonglong received = receivable ? settled.cents() : 0;
            jz.run({jzId, iso(jzDate), mode, bill, p.code, p.name, paid, received, je.code, je.name, QString()});
            // Every settlement covers exactly one document, so its single line repeats the head's
            // sums and payId ties it to the document.
            jzItem.run({jzId, receivable ? out : in, mode, bill, payId, paid, received});
            jzIds = QLatin1Char(' ') + jzId;
            ++counts.settlements;
            ++counts.settlementLines;
        }
        // The zero test keeps a document without an amount from counting as finished merely
        // because nothing was settled.
        const bool finished = settled == amount && !amount.isZero();
        // Written after its lines and settlement, since the sums, the settled amount and the
        // settlement number are known only now.
        doc.run({payId, iso(date), receivable ? out : in, p.code, p.name, qlonglong(receivable ? amount.cents() : 0),
                 qlonglong(receivable ? 0 : amount.cents()), e.code, e.name, iso(date.addDays(30)),
                 finished ? QStringLiteral("1") : QStringLiteral("0"), qlonglong(settled.cents()), jzIds,
                 withLines ? QStringLiteral("1") : QStringLiteral("0"), QString(), 0});
        // Only the open rest counts: 1000.00 with 300.00 settled adds 700.00.
        if (!finished)
            (receivable ? p.ys : p.yf) += amount - settled;
    }
    // Without partners the document loop doesn't run, so the requested number must not be
    // reported.
    counts.documents = (partners.empty() ? 0 : sizes.documents) + counts.openingDocuments;

    {
        Insert ins(db, QStringLiteral(
            "INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, FCorpTax, FCorpQCJE, FCorpXYED, "
            "FCorpContactor, FCorpPhone, FCorpAddress, FCorpMailcode, FCorpRemark, FCorpEmployeeId, FCorpEmployeeName, "
            "FCorpYssum, FCorpYfsum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < sizes.partners; ++i) {
            const Partner &p = partners[size_t(i)];
            const Person e = employeeOf(p.employee);
            // About three partners in ten get a limit, a whole amount from 1000 to 100000 stored
            // in cents; the others get 0.
            const qlonglong limit = rng.chance(0.3) ? qlonglong(rng.between(1000, 100000)) * 100 : 0;
            ins.run({p.code, p.name, QString::fromUtf8(rng.pick(kBanks)),
                     QStringLiteral("6222%1").arg(rng.between(0, 99999999), 8, 10, QLatin1Char('0')),
                     QStringLiteral("91%1").arg(rng.between(0, 99999999), 8, 10, QLatin1Char('0')), openingCents[i], limit,
                     QString::fromUtf8(rng.pick(kSurnames)) + QString::fromUtf8(rng.pick(kGiven)),
                     QStringLiteral("0%1").arg(rng.between(10000000, 99999999)),
                     QString::fromUtf8(rng.pick(kCities)) + QStringLiteral("市建设路%1号").arg(rng.between(1, 999)),
                     QStringLiteral("%1").arg(rng.between(100000, 999999)), QString(), e.code, e.name,
                     qlonglong(p.ys.cents()), qlonglong(p.yf.cents())});
        }
        counts.partners = sizes.partners;
    }

    tx.commit();
    // Has to follow the commit, for synchronous can't change while the transaction is open. FULL
    // and -2000 (KiB) are SQLite's usual defaults, so later measurements on this connection don't
    // run with the loading settings.
    db.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    db.exec(QStringLiteral("PRAGMA cache_size = -2000"));
    return counts;
}

// The folder comes first because SQLite creates a missing file but not a missing directory. The
// application's state is left alone.
Counts createAccountSet(const QString &path, const Sizes &sizes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Database::createAccountSet(path);
    auto db = Database::openExisting(path, Database::Kind::AccountSet);
    return fill(*db, sizes);
}

// Replaces the application's state, so references into the earlier one must not be used
// afterwards. The set is created but not filled, and the result is valid only as long as the
// state's dataDb holds it.
Database &openNewDefaultSet(const QString &root)
{
    resetAppState(root);
    AppState &s = appState();
    s.currentDbPath = s.paths.defaultAccountSet();
    QDir().mkpath(QFileInfo(s.currentDbPath).absolutePath());
    Database::createAccountSet(s.currentDbPath);
    s.dataDb = Database::openExisting(s.currentDbPath, Database::Kind::AccountSet);
    s.operatorCode = QStringLiteral("001");
    s.operatorName = QStringLiteral("管理员");
    s.operatorRights = QStringLiteral("111111");
    return *s.dataDb;
}

// Members are constructed before this body runs, so m_dir already has its path here.
TemporarySet::TemporarySet(const Sizes &sizes) { fill(openNewDefaultSet(m_dir.path()), sizes); }

// The body runs before members are destroyed, so the application's state is reset while m_dir
// still exists.
TemporarySet::~TemporarySet() { resetAppState(); }

void createDataFolder(const QString &root, const Sizes &sizes, int extraSets)
{
    const QString setPath = root + QStringLiteral("/QrxData/Qrxdata.mdb");
    // Comes before the system database, as creating the set's folder also creates root, and the
    // set's path is passed on below.
    createAccountSet(setPath, sizes);
    const QString sysPath = root + QStringLiteral("/SYSDB.mdb");
    Database::createSystemDatabase(sysPath, setPath);
    if (extraSets > 0) {
        auto sys = Database::openExisting(sysPath, Database::Kind::System);
        Transaction tx(*sys);
        // Adds rows only; no files are created at these paths.
        for (int i = 1; i <= extraSets; ++i)
            sys->exec(QStringLiteral("INSERT INTO Qrx_YsyfSystem (FDbName, FDbPath) VALUES (?, ?)"),
                      {QStringLiteral("帐套%1").arg(i), root + QStringLiteral("/Sets/set%1.mdb").arg(i)});
        tx.commit();
    }
}

} // namespace gen
