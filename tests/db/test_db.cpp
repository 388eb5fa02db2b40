#include "Damage.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "core/Numbering.h"
#include "db/Money.h"
#include "db/Schema.h"
#include "db/SqliteRows.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlError>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>

class MoneyTest : public QObject {
    Q_OBJECT
private slots:
    void parseAndFormat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("leading");
        QTest::newRow("integer") << "12" << true << "12.00";
        QTest::newRow("negative") << "-250.5" << true << "-250.50";
        QTest::newRow("round half away") << "12.345" << true << "12.35";
        QTest::newRow("round half away negative") << "-12.345" << true << "-12.35";
        QTest::newRow("four decimals") << "12.3456" << true << "12.35";
        QTest::newRow("blanks") << "  7.1 " << true << "7.10";
        QTest::newRow("unit suffix") << "12.5kg" << false << "12.50";
        QTest::newRow("thousands") << "1,234" << false << "1.00";
        QTest::newRow("letters") << "abc" << false << "0.00";
        QTest::newRow("empty") << "" << false << "0.00";
        QTest::newRow("point only") << "." << false << "0.00";
        QTest::newRow("small") << "0.005" << true << "0.01";
        // Every blank that a whole number may have around it is skipped before a leading
        // one too: a text that is a number has the one value either way.
        QTest::newRow("full-width blank") << QStringLiteral("\u300012.5") << true << "12.50";
        QTest::newRow("no-break space") << QStringLiteral("\u00a0-3") << true << "-3.00";
        QTest::newRow("line break") << "\n7" << true << "7.00";
    }
    void parseAndFormat()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(QString, leading);
        QCOMPARE(Money::isNumeric(text), numeric);
        QCOMPARE(Money::leading(text).format(), leading);
        QCOMPARE(Money::parse(text).has_value(), numeric);
    }
    void parseKeepsTheInt64RangeAndRefusesBeyond()
    {
        QCOMPARE(Money::parse("92233720368547758.07")->cents(), std::numeric_limits<int64_t>::max());
        QCOMPARE(Money::parse("-92233720368547758.08")->cents(), std::numeric_limits<int64_t>::min());
        // One cent more, or a long run of digits, would wrap round into a small or negative amount.
        for (const char *t : {"92233720368547758.08", "-92233720368547758.09", "184467440737095566.16",
                              "1000000000000000000000000000000000000000"}) {
            QVERIFY2(Money::isNumeric(t), t);
            QVERIFY2(!Money::parse(t).has_value(), t);
        }
        QCOMPARE(Money::leading("184467440737095566.16 元").cents(), std::numeric_limits<int64_t>::max());
        QCOMPARE(Money::leading("-184467440737095566.16").cents(), std::numeric_limits<int64_t>::min());
    }
    // Sums, differences and products beyond the int64 range of cents are an error,
    // shown like a database failure, never a wrapped (small or negative) amount.
    void overflowIsAnErrorNeverAWrappedValue()
    {
        const Money max = Money::fromCents(std::numeric_limits<int64_t>::max());
        const Money min = Money::fromCents(std::numeric_limits<int64_t>::min());
        const Money big = *Money::parse("92000000000000000.00");
        const Money cent = Money::fromCents(1);
        const std::function<Money()> overflowing[] = {
            [&] { return big + big; },         [&] { return max + cent; },
            [&] { return min - cent; },        [&] { return -min; },
            [&] { return min.abs(); },         [&] { Money m = big; m += big; return m; },
            [&] { Money m = -big; m -= big; return m; },
            [&] { return multiplyToMoney(*Decimal::parse("1000000"), big); },
            [&] { return multiplyToMoney(*Decimal::parse("100000000000000000000"), big); },
        };
        for (const auto &f : overflowing) {
            try {
                const Money m = f();
                QFAIL(qPrintable(QStringLiteral("gave %1").arg(m.format())));
            } catch (const SqlError &e) {
                QVERIFY(e.message().contains(QStringLiteral("金额超出了程序能计算的范围")));
            }
        }
        // The ends of the range themselves are amounts.
        QCOMPARE((max - cent + cent).cents(), std::numeric_limits<int64_t>::max());
        QCOMPARE(min.format(), QStringLiteral("-92233720368547758.08"));
        QCOMPARE(min.formatGrouped(), QStringLiteral("-92,233,720,368,547,758.08"));
        QCOMPARE((-max).format(), QStringLiteral("-92233720368547758.07"));
    }
    void arithmeticIsExact()
    {
        const Money a = *Money::parse("0.1"), b = *Money::parse("0.2");
        QCOMPARE(a + b, *Money::parse("0.30"));
        QCOMPARE((a - b).format(), QStringLiteral("-0.10"));
        QCOMPARE(Money::fromCents(123450).plain(), QStringLiteral("1234.5"));
        QCOMPARE(Money::fromCents(300).plain(), QStringLiteral("3"));
        QCOMPARE(Money::fromCents(-1).plain(), QStringLiteral("-0.01"));
    }
    void lineAmount_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::newRow("plain") << "3" << "12.35" << "37.05";
        QTest::newRow("fraction rounds up") << "1.5" << "0.33" << "0.50";
        QTest::newRow("negative rounds away") << "-1.5" << "0.33" << "-0.50";
        QTest::newRow("many decimals") << "0.333" << "3.00" << "1.00";
    }
    void lineAmount()
    {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        QCOMPARE(multiplyToMoney(Decimal::leading(qty), Money::leading(price)).format(), amount);
    }
};
QRX_TEST_CLASS(MoneyTest)

class DatabaseTest : public QObject {
    Q_OBJECT
private slots:
    // A value in an amount column reads the same through Rows (moneyOf), through the
    // fast reader (SqliteRows::money) and through money_cents() in SQL: the same cents,
    // or the same refusal.
    void storedAmountsReadOneWay_data()
    {
        QTest::addColumn<QString>("value"); // SQL literal
        QTest::addColumn<QString>("type");  // as stored
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<bool>("refused");
        QTest::newRow("integer") << "12345" << "integer" << qint64(12345) << false;
        QTest::newRow("largest integer") << "9223372036854775807" << "integer" << std::numeric_limits<qint64>::max()
                                         << false;
        QTest::newRow("half a cent rounds away from 0") << "12.5" << "real" << qint64(13) << false;
        QTest::newRow("negative half a cent") << "-12.5" << "real" << qint64(-13) << false;
        QTest::newRow("just below a half") << "0.49999999999999994" << "real" << qint64(0) << false;
        QTest::newRow("REAL beyond the range") << "1e19" << "real" << qint64(0) << true;
        QTest::newRow("negative REAL beyond the range") << "-1e19" << "real" << qint64(0) << true;
        QTest::newRow("REAL at 2^63") << "9223372036854775808.0" << "real" << qint64(0) << true;
        QTest::newRow("text with a number in front") << "'12abc'" << "text" << qint64(0) << false;
        QTest::newRow("thousands separator") << "'1,234'" << "text" << qint64(0) << false;
        QTest::newRow("empty text") << "''" << "text" << qint64(0) << false;
        QTest::newRow("blob of digits") << "x'3132'" << "blob" << qint64(12) << false;
        QTest::newRow("NULL") << "NULL" << "null" << qint64(0) << false;
    }
    void storedAmountsReadOneWay()
    {
        QFETCH(QString, value);
        QFETCH(QString, type);
        QFETCH(qint64, cents);
        QFETCH(bool, refused);
        TestEnv env;
        Database &db = env.db();
        db.exec(QStringLiteral("CREATE TEMP TABLE amounts (a INTEGER)"));
        db.exec(QStringLiteral("INSERT INTO amounts VALUES (%1)").arg(value));
        QCOMPARE(db.scalar(QStringLiteral("SELECT typeof(a) FROM amounts")).toString(), type);
        const QString overflow = MoneyOverflow().message();
        const std::function<qint64()> readers[] = {
            [&] {
                Rows q = db.exec(QStringLiteral("SELECT a FROM amounts"));
                q.next();
                return qint64(moneyOf(q.value(0)).cents());
            },
            [&] {
                SqliteRows q(db, QStringLiteral("SELECT a FROM amounts"));
                q.next();
                return qint64(q.money(0).cents());
            },
            [&] { return db.scalar(QStringLiteral("SELECT money_cents(a) FROM amounts")).toLongLong(); },
            [&] {
                SqliteRows q(db, QStringLiteral("SELECT sum(money_cents(a)) FROM amounts"));
                q.next();
                return qint64(q.money(0).cents());
            },
        };
        for (const auto &read : readers) {
            try {
                const qint64 got = read();
                QVERIFY2(!refused, qPrintable(QStringLiteral("read as %1").arg(got)));
                QCOMPARE(got, cents);
            } catch (const SqlError &e) {
                QVERIFY2(refused, qPrintable(e.message()));
                QCOMPARE(e.message(), overflow);
            }
        }
    }
    void seedsOfNewAccountSet()
    {
        TestEnv env;
        QCOMPARE(env.value("SELECT FSoftVer FROM Qrx_YsyfSystem WHERE FID=1").toString(), QStringLiteral("3.60"));
        QCOMPARE(env.value("SELECT FShowItem FROM Qrx_YsyfSystem WHERE FID=1").toInt(), 1);
        QCOMPARE(env.value("SELECT FName FROM Qrx_YsyfLogin WHERE FCode='001'").toString(), QStringLiteral("管理员"));
        QCOMPARE(env.value("SELECT FRight FROM Qrx_YsyfLogin WHERE FCode='001'").toString(), QStringLiteral("111111"));
        QCOMPARE(env.value("SELECT FPassWord FROM Qrx_YsyfLogin WHERE FCode='001'").toString(), QString());
        QCOMPARE(env.count("Qrx_YsyfPrint"), 10);
        QCOMPARE(appState().sysDb->scalar("SELECT FDbPath FROM Qrx_YsyfSystem WHERE FID=1").toString(),
                 QDir::toNativeSeparators(appState().paths.defaultAccountSet()));
    }
    void keysAreUniqueIgnoringCase()
    {
        TestEnv env;
        env.db().exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES ('a1', 'x')");
        try {
            env.db().exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES ('A1', 'y')");
            QFAIL("duplicate code accepted");
        } catch (const SqlError &e) {
            QVERIFY(e.isUniqueViolation());
        }
        QCOMPARE(env.value("SELECT FCorpYssum FROM Qrx_YsyfCorp WHERE FCorpCode='a1'").toLongLong(), 0LL);
    }
    void everyKeyRefusesASecondRow_data()
    {
        // An insert of the table with one bound value for the key column; the
        // second insert differs only in letter case.
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("partner code") << "INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES (?, 'n')" << "c1" << "C1";
        QTest::newRow("employee code") << "INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES (?, 'n')" << "e1" << "E1";
        QTest::newRow("operator code") << "INSERT INTO Qrx_YsyfLogin (FCode, FName) VALUES (?, 'n')" << "op" << "OP";
        QTest::newRow("goods code") << "INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName) VALUES (?, 'n')" << "g1" << "G1";
        QTest::newRow("category code") << "INSERT INTO Qrx_YsyfGoodsType (FCode, FName) VALUES (?, random())" << "t1" << "T1";
        QTest::newRow("category name") << "INSERT INTO Qrx_YsyfGoodsType (FCode, FName) VALUES (random(), ?)" << "ab" << "AB";
        QTest::newRow("origin code") << "INSERT INTO Qrx_YsyfGoodsAddress (FCode, FName) VALUES (?, random())" << "a1" << "A1";
        QTest::newRow("origin name") << "INSERT INTO Qrx_YsyfGoodsAddress (FCode, FName) VALUES (random(), ?)" << "ab" << "aB";
        QTest::newRow("unit code") << "INSERT INTO Qrx_YsyfGoodsUnit (FCode, FName) VALUES (?, random())" << "u1" << "U1";
        QTest::newRow("unit name") << "INSERT INTO Qrx_YsyfGoodsUnit (FCode, FName) VALUES (random(), ?)" << "kg" << "KG";
        QTest::newRow("document number") << "INSERT INTO Qrx_YsyfPay (FPayId, FType) VALUES (?, '出货')"
                                         << "ys00000001" << "YS00000001";
        QTest::newRow("settlement number") << "INSERT INTO Qrx_YsyfJz (FJzId) VALUES (?)" << "jz00000001" << "JZ00000001";
        QTest::newRow("print source") << "INSERT INTO Qrx_YsyfPrint (FPrintType) VALUES (?)" << "11" << "11";
        QTest::newRow("seeded print row") << "INSERT INTO Qrx_YsyfPrint (FPrintType) VALUES (?)" << "" << "3";
        QTest::newRow("seeded administrator") << "INSERT INTO Qrx_YsyfLogin (FCode, FName) VALUES (?, 'n')" << ""
                                              << "001";
    }
    void everyKeyRefusesASecondRow()
    {
        QFETCH(QString, insert);
        QFETCH(QString, first);
        QFETCH(QString, second);
        TestEnv env;
        if (!first.isEmpty())
            env.db().exec(insert, {first});
        try {
            env.db().exec(insert, {second});
            QFAIL("a second row with the same key was accepted");
        } catch (const SqlError &e) {
            QVERIFY2(e.isUniqueViolation(), qPrintable(e.message()));
        }
    }
    void printSettingsRows()
    {
        // Ten rows "1" to "10", each read and updated in place by its number.
        TestEnv env;
        Rows q = env.db().exec("SELECT FPrintType FROM Qrx_YsyfPrint ORDER BY CAST(FPrintType AS INTEGER)");
        QStringList types;
        while (q.next())
            types << q.value(0).toString();
        QCOMPARE(types, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        for (const QString &t : types) {
            Rows r = env.db().exec("SELECT FPrintMarginLeft, FPrintMarginRight, FPrintMarginTop, FPrintMarginBottom, "
                                        "FPrintOrientation, FPrintZoom FROM Qrx_YsyfPrint WHERE FPrintType = ?",
                                        {t});
            QVERIFY(r.next());
            for (int c = 0; c < 4; ++c)
                QVERIFY(QRegularExpression("^[0-9]\\.[0-9]{2}$").match(r.value(c).toString()).hasMatch());
        }
        Rows u = env.db().exec("UPDATE Qrx_YsyfPrint SET FPrintMarginTop = ?, FPrintMarginBottom = ?, "
                                    "FPrintMarginLeft = ?, FPrintMarginRight = ?, FPrintOrientation = ?, FPrintZoom = ? "
                                    "WHERE FPrintType = ?",
                                    {"1.25", "0.75", "0.30", "0.40", "0", "13", "10"});
        QCOMPARE(u.numRowsAffected(), 1);
        QCOMPARE(env.value("SELECT FPrintMarginTop || FPrintOrientation || FPrintZoom FROM Qrx_YsyfPrint "
                           "WHERE FPrintType = '10'").toString(),
                 QStringLiteral("1.25013"));
        QCOMPARE(env.count("Qrx_YsyfPrint", "FPrintMarginTop = '1.25'"), 1);
    }
    void textLimitsAreEnforced()
    {
        TestEnv env;
        try {
            env.db().exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES (?, 'x')",
                          {QStringLiteral("12345678901")});
            QFAIL("code of 11 characters accepted");
        } catch (const SqlError &e) {
            QVERIFY(!e.isUniqueViolation());
        }
        // characters, not bytes: ten Chinese characters fit a text(10) key
        env.db().exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES (?, 'x')",
                      {QStringLiteral("一二三四五六七八九十")});
    }
    void quotesAndPercentAreStoredAsTyped()
    {
        TestEnv env;
        const QString name = QStringLiteral("O'Brien 100% \"公司\"");
        env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('e1', ?)", {name});
        QCOMPARE(env.value("SELECT FName FROM Qrx_YsyfEmployee WHERE FName=?", {name}).toString(), name);
    }
    void openRefusesWhatIsNotAnAccountSet()
    {
        TestEnv env;
        const QString missing = env.root() + "/none.mdb";
        const QString text = env.root() + "/text.mdb";
        const QString system = appState().paths.systemDatabase();
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, just text");
        f.close();
        for (const QString &p : {QString(), missing, text, system}) {
            try {
                Database::openExisting(p, Database::Kind::AccountSet);
                QFAIL(qPrintable("opened: " + p));
            } catch (const SqlError &e) {
                QVERIFY(!e.message().isEmpty());
            }
        }
        QVERIFY(!QFile::exists(missing));
    }
    // A set that another program holds locked (here a connection of its own in the
    // middle of writing) is in use, not invalid: the user must not be sent to restore
    // a backup over sound books. It opens once the other program lets go.
    void setHeldByAnotherProgramIsInUse()
    {
        TestEnv env;
        const QString path = env.db().path();
        env.db().close();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-program");
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            try {
                Database::openExisting(path, Database::Kind::AccountSet);
                QFAIL("opened while another program writes");
            } catch (const SqlError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("正在被其他程序使用")), qPrintable(e.message()));
                QVERIFY2(!e.message().contains(QStringLiteral("不是有效")), qPrintable(e.message()));
                QVERIFY(isBusy(e));
            }
            QVERIFY(q.exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other-program");
        QVERIFY(Database::openExisting(path, Database::Kind::AccountSet)->isOpen());
    }
    // A page damaged in the middle of a table: both row readers stop with an error
    // where SQLite stops, after the rows before the damage, never with a shorter list.
    void readErrorHalfWayIsAnError()
    {
        TestEnv env;
        {
            Transaction t(env.db());
            for (int i = 1; i <= 300; ++i)
                env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName, FRemark) VALUES (?, ?, ?)",
                              {QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(i),
                               QStringLiteral("remark-%1").arg(i, 3, 10, QLatin1Char('0'))});
            t.commit();
        }
        QVERIFY(damagePageHolding(env.db().path(), "remark-150") > 1);
        const QString sql = QStringLiteral("SELECT FCode, FRemark FROM Qrx_YsyfEmployee ORDER BY FID");
        int seen = 0;
        try {
            Rows rows = env.db().exec(sql);
            while (rows.next())
                ++seen;
            QFAIL(qPrintable(QStringLiteral("the damaged table read as %1 rows").arg(seen)));
        } catch (const SqlError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("数据库操作没有完成：数据库文件已损坏。")), qPrintable(e.message()));
        }
        QVERIFY2(seen > 0 && seen < 300, qPrintable(QString::number(seen)));
        seen = 0;
        try {
            SqliteRows rows(env.db(), sql);
            while (rows.next())
                ++seen;
            QFAIL("the damaged table read to its end");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("数据库文件已损坏")), qPrintable(e.message()));
        }
        QVERIFY(seen > 0 && seen < 300);
    }
    // SQLite's failures are told wholly in Chinese: by their cause where they have one,
    // else by what the code means and its number; SQLite's own words are not shown. A
    // failure that Qt reports with SQLite's text but without its code (a refused COMMIT)
    // is known by its text.
    void sqliteFailuresInChinese_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("said");
        const QString kept = QStringLiteral("这次的修改没有保存，帐套中的数据保持原样。");
        QTest::newRow("full") << 13 << "database or disk is full" << "数据库操作没有完成：磁盘空间不足。" + kept;
        QTest::newRow("i/o") << (10 | (4 << 8)) << "disk I/O error" << "数据库操作没有完成：磁盘读写错误。" + kept;
        QTest::newRow("read-only") << 8 << "attempt to write a readonly database"
                                   << "数据库操作没有完成：文件是只读的或没有写入权限。" + kept;
        QTest::newRow("corrupt") << 11 << "database disk image is malformed"
                                 << QStringLiteral("数据库操作没有完成：数据库文件已损坏。请用备份恢复帐套。");
        QTest::newRow("not a database") << 26 << "file is not a database"
                                        << QStringLiteral("数据库操作没有完成：文件已损坏或不是数据库文件。请用备份恢复帐套。");
        QTest::newRow("busy") << 5 << "database is locked"
                              << QStringLiteral("数据库操作没有完成：数据库文件正在被其他程序使用，请稍后再试。");
        QTest::newRow("locked") << 6 << "database table is locked"
                                << QStringLiteral("数据库操作没有完成：数据库文件正在被其他程序使用，请稍后再试。");
        QTest::newRow("cannot open") << 14 << "unable to open database file"
                                     << QStringLiteral("数据库操作没有完成：找不到文件，或没有权限打开它。");
        QTest::newRow("other") << 1 << "no such table: x"
                               << QStringLiteral("数据库操作没有完成：数据库语句执行出错（错误代码 1）。");
        QTest::newRow("constraint") << 1299 << "NOT NULL constraint failed: x.y"
                                    << QStringLiteral("数据库操作没有完成：数据不符合数据库的规则（错误代码 1299）。");
        QTest::newRow("busy, by its text") << -1 << "database is locked"
                                           << QStringLiteral("数据库操作没有完成：数据库文件正在被其他程序使用，请稍后再试。");
        QTest::newRow("full, by its text") << -1 << "database or disk is full" << "数据库操作没有完成：磁盘空间不足。" + kept;
    }
    void sqliteFailuresInChinese()
    {
        QFETCH(int, code);
        QFETCH(QString, words);
        QFETCH(QString, said);
        const SqlError e = code >= 0 ? sqliteError(code, words)
                                     : toSqlError(QSqlError(QStringLiteral("Unable to commit transaction"), words,
                                                            QSqlError::TransactionError));
        QCOMPARE(e.message(), said);
        QVERIFY(!e.isUniqueViolation());
        QVERIFY(sqliteError(2067, QStringLiteral("UNIQUE constraint failed: x")).isUniqueViolation());
    }
    // The system's errors of a file operation are told in Chinese by their cause or in
    // words of their own; any other by its number, never in the system's own words.
    void systemErrorsInChinese_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<bool>("writing");
        QTest::addColumn<QString>("said");
        QTest::newRow("disk full") << ENOSPC << true << QStringLiteral("磁盘空间不足");
        QTest::newRow("no right to write") << EACCES << true << QStringLiteral("没有写入权限");
        QTest::newRow("no right to read") << EACCES << false << QStringLiteral("没有读取权限");
        QTest::newRow("read-only disk") << EROFS << true << QStringLiteral("磁盘是只读的，没有写入权限");
        QTest::newRow("not found") << ENOENT << false << QStringLiteral("找不到文件或文件夹");
        QTest::newRow("in use") << EBUSY << true << QStringLiteral("正在被其他程序使用");
        QTest::newRow("too many files") << EMFILE << true << QStringLiteral("同时打开的文件过多");
        QTest::newRow("another disk") << EXDEV << true << QStringLiteral("不能在不同的磁盘之间移动文件");
        QTest::newRow("other") << EDOM << true << QStringLiteral("系统错误（错误号 %1）").arg(EDOM);
    }
    void systemErrorsInChinese()
    {
        QFETCH(int, err);
        QFETCH(bool, writing);
        QFETCH(QString, said);
        QCOMPARE(describeErrno(err, writing ? Access::Write : Access::Read), said);
    }
    // A write that finds the file full (SQLite's page limit stands in for a full disk)
    // fails with the Chinese message and leaves the table as it was.
    void fullDatabaseRefusesInChinese()
    {
        TestEnv env;
        env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('e0', 'a')");
        const qint64 pages = env.db().scalar("PRAGMA page_count").toLongLong();
        env.db().scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        try {
            Transaction t(env.db());
            for (int i = 1; i <= 2000; ++i)
                env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName, FRemark) VALUES (?, ?, ?)",
                              {QStringLiteral("e%1").arg(i), QStringLiteral("名字"), QString(100, QLatin1Char('x'))});
            t.commit();
            QFAIL("2000 rows fitted into a full file");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("数据库操作没有完成：磁盘空间不足。")), qPrintable(e.message()));
        }
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 1);
    }
    // A set of an earlier build gets the handler index in date order when it is opened;
    // one that cannot be written keeps its old index and opens all the same.
    void earlierSetsGetTheIndexesOfThisBuild()
    {
        TestEnv env;
        const QString indexSql = "SELECT sql FROM sqlite_master WHERE name = 'IX_Pay_Employee'";
        const QString current = env.value(indexSql).toString();
        QVERIFY(current.contains(QStringLiteral("(FEmployeeId, FPayDate, FPayId)")));
        const QString earlier = QStringLiteral("CREATE INDEX IX_Pay_Employee ON Qrx_YsyfPay (FEmployeeId)");
        env.db().exec("DROP INDEX IX_Pay_Employee");
        env.db().exec(earlier);
        env.db().exec("PRAGMA query_only = 1");
        schema::upgradeIndexes(env.db());
        QCOMPARE(env.value(indexSql).toString(), earlier);
        env.db().exec("PRAGMA query_only = 0");
        schema::upgradeIndexes(env.db());
        QCOMPARE(env.value(indexSql).toString(), current);
        QVERIFY(!env.db().inTransaction());
    }
    void transactionRollsBack()
    {
        TestEnv env;
        try {
            Transaction t(env.db());
            env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('e1', 'a')");
            env.db().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E1', 'b')");
            t.commit();
        } catch (const SqlError &) {
        }
        QCOMPARE(env.count("Qrx_YsyfEmployee"), 0);
        QVERIFY(!env.db().inTransaction());
    }
    void numbering_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QStringList{"YF00000007"} << "YS" << "YS00000001";
        QTest::newRow("plain") << QStringList{"YS00000041", "YF00000099"} << "YS" << "YS00000042";
        QTest::newRow("overflow") << QStringList{"YS99999999"} << "YS" << "YS100000000";
        QTest::newRow("text maximum") << QStringList{"YS00000099", "YS123"} << "YS" << "YS00000124";
        QTest::newRow("letters") << QStringList{"YS00000001", "YSABC"} << "YS" << "YS00000001";
        QTest::newRow("settlement") << QStringList{} << "JZ" << "JZ00000001";
    }
    void numbering()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, prefix);
        QFETCH(QString, next);
        TestEnv env;
        for (const QString &n : stored)
            env.db().exec("INSERT INTO Qrx_YsyfPay (FPayId, FType) VALUES (?, '出货')", {n});
        QCOMPARE(nextNumber(env.db(), prefix), next);
    }
};
QRX_TEST_CLASS(DatabaseTest)

#include "test_db.moc"
