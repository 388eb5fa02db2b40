#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "app/services/AccountSetService.h"
#include "db/FailPoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

using accountsets::NewSetRequest;
using accountsets::Refusal;

namespace {

// Master data, a document with a line and a settlement with a line, and a
// company name in the settings row.
void fillSample(Database &db)
{
    db.exec("UPDATE Qrx_YsyfSystem SET FCorpName = ? WHERE FID = 1", {QStringLiteral("甲公司")});
    db.exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E1', '张三')");
    db.exec("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit) "
            "VALUES ('G1', '螺丝', '五金', '上海', '个')");
    db.exec("INSERT INTO Qrx_YsyfGoodsType (FCode, FName) VALUES ('1', '五金')");
    db.exec("INSERT INTO Qrx_YsyfGoodsAddress (FCode, FName) VALUES ('1', '上海')");
    db.exec("INSERT INTO Qrx_YsyfGoodsUnit (FCode, FName) VALUES ('1', '个')");
    db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpQCJE, FCorpYssum, FCorpYfsum, FCorpEmployeeId) "
            "VALUES ('C1', '客户一', 10000, 15000, 2500, 'E1')");
    db.exec("INSERT INTO Qrx_YsyfLogin (FCode, FName, FPassWord, FRight) VALUES ('002', '李四', 'pw', '110000')");
    db.exec("UPDATE Qrx_YsyfLogin SET FPassWord = 'secret' WHERE FCode = '001'");
    db.exec("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FYsSum, FQc, FRemark) "
            "VALUES ('YS00000001', '2024-01-01', '出货', 'C1', 10000, 1, '期初录入')");
    db.exec("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FYsSum) "
            "VALUES ('YS00000002', '2024-02-01', '出货', 'C1', 5000)");
    db.exec("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FYsSum) VALUES ('YS00000002', 'G1', 5000)");
    db.exec("INSERT INTO Qrx_YsyfJz (FJzId, FJzDate, FJzCorpId) VALUES ('JZ00000001', '2024-03-01', 'C1')");
    db.exec("INSERT INTO Qrx_YsyfJzItem (FJzId, FJzPayId) VALUES ('JZ00000001', 'YS00000002')");
}

int countIn(Database &db, const char *table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt();
}

accountsets::Check checkRequest(const NewSetRequest &r)
{
    return accountsets::checkNewSet(systemDb(), appState().paths, r);
}
accountsets::AccountSet makeSet(const NewSetRequest &r)
{
    return accountsets::createSet(systemDb(), appState().paths, r);
}

int registeredSets() { return systemDb().scalar("SELECT count(*) FROM Qrx_YsyfSystem").toInt(); }

// Every file of a folder, hidden ones included.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A copy of the default set at path with FSoftVer set to version (a null
// QVariant stores NULL).
void makeSetWithVersion(const QString &path, const QVariant &version)
{
    Database::createAccountSet(path);
    auto db = Database::openExisting(path, Database::Kind::AccountSet);
    db->exec("UPDATE Qrx_YsyfSystem SET FSoftVer = ? WHERE FID = 1", {version});
}

} // namespace

class NewAccountSetTest : public QObject {
    Q_OBJECT
private slots:
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path"); // "new", "sysdb", "exists" or a literal text
        QTest::addColumn<bool>("inherit");
        QTest::addColumn<QString>("source"); // "", "default"
        QTest::addColumn<bool>("keepAny");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("message");
        QTest::newRow("name blank") << "   " << "new" << false << "" << false << int(Refusal::NameEmpty)
                                    << "请填写帐套名称！";
        const QString control = u'）' + kControlRefusal;
        const QString invisible = u'）' + kInvisibleInCodeRefusal;
        const QString inName = u'）' + kInvisibleInNameRefusal;
        const std::pair<char16_t, const char *> controls[] = {{u'\t', "制表符"},   {u'\n', "换行符"},   {u'\r', "回车符"},
                                                              {u'\x1f', "U+001F"}, {u'\x7f', "U+007F"}, {u'\u2028', "U+2028"}};
        for (const auto &[c, name] : controls)
            QTest::addRow("name with character U+%04X", unsigned(c))
                << QStringLiteral("甲%1乙").arg(QChar(c)) << "new" << false << "" << false
                << int(Refusal::NameControlChars) << "帐套名称中有控制字符（" + QString::fromUtf8(name) + control;
        const std::pair<char16_t, const char *> invisibles[] = {
            {u'\u200b', "零宽空格U+200B"}, {u'\ufeff', "U+FEFF"}, {u'\u00ad', "U+00AD"}, {u'\u200d', "零宽连接符U+200D"}};
        for (const auto &[c, name] : invisibles)
            QTest::addRow("name with character U+%04X", unsigned(c))
                << QStringLiteral("甲%1乙").arg(QChar(c)) << "new" << false << "" << false
                << int(Refusal::NameControlChars) << "帐套名称中有不可见字符（" + QString::fromUtf8(name) + inName;
        QTest::newRow("name with a tag character beyond the basic plane")
            << QStringLiteral("甲") + QString::fromUcs4(U"\U000E0041") << "new" << false << "" << false
            << int(Refusal::NameControlChars) << "帐套名称中有不可见字符（U+E0041" + inName;
        QTest::newRow("path with a tab") << "新帐套" << "tab" << false << "" << false << int(Refusal::PathControlChars)
                                         << "帐套保存位置中有控制字符（制表符" + control;
        QTest::newRow("path with a zero-width space")
            << "新帐套" << "zwsp" << false << "" << false << int(Refusal::PathControlChars)
            << "帐套保存位置中有不可见字符（零宽空格U+200B" + invisible;
        QTest::newRow("path blank") << "新帐套" << "  " << false << "" << false << int(Refusal::PathEmpty)
                                    << "请选择帐套保存位置！";
        QTest::newRow("system database before existence") << "新帐套" << "sysdb" << false << "" << false
                                                          << int(Refusal::PathIsSystemDatabase)
                                                          << "您要保存的文件为系统独占文件，请选择其它位置和名称进行保存！";
        QTest::newRow("file exists") << "新帐套" << "exists" << false << "" << false << int(Refusal::PathExists)
                                     << "保存位置已经存在相同名称的帐套数据库，请重新浏览保存位置并重新命名要保存的数据库名称！";
        QTest::newRow("name registered, blanks around") << "  默认帐套 " << "new" << false << "" << false
                                                        << int(Refusal::NameTaken)
                                                        << "已经存在帐套名称为：默认帐套的信息，请改换为其它名称后再进行操作！";
        QTest::newRow("no source") << "新帐套" << "new" << true << "" << true << int(Refusal::SourceMissing)
                                   << "未指定用于继承数据的已有帐套，请打开要继承数据的帐套！";
        QTest::newRow("nothing kept") << "新帐套" << "new" << true << "default" << false << int(Refusal::NothingKept)
                                      << "请选择要继承的信息再进行操作！";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(bool, inherit);
        QFETCH(QString, source);
        QFETCH(bool, keepAny);
        QFETCH(int, refusal);
        QFETCH(QString, message);
        TestEnv env;
        const QString folder = env.root() + "/sets";
        QDir().mkpath(folder);
        if (path == "new")
            path = folder + "/new.mdb";
        else if (path == "tab")
            path = folder + "/a\tb.mdb";
        else if (path == "zwsp")
            path = folder + QStringLiteral("/a\u200bb.mdb");
        else if (path == "sysdb")
            path = env.root() + "/./SYSDB.mdb";
        else if (path == "exists") {
            path = folder + "/old.mdb";
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        NewSetRequest r{name, path, inherit, source == "default" ? appState().paths.defaultAccountSet() : source,
                        keepAny, false, false, false};
        const accountsets::Check check = checkRequest(r);
        QCOMPARE(int(check.refusal), refusal);
        QCOMPARE(check.message, message);
        QVERIFY_THROWS_EXCEPTION(SqlError, makeSet(r));
        QCOMPARE(registeredSets(), 1);
        const QStringList left = filesIn(folder);
        QCOMPARE(left, path.endsWith("old.mdb") ? QStringList{"old.mdb"} : QStringList{});
    }

    void nameTestIgnoresCaseAndShowsStoredName()
    {
        TestEnv env;
        QDir().mkpath(env.root() + "/sets");
        makeSet({"Books A", env.root() + "/sets/a.mdb"});
        const auto check = checkRequest({" books a ", env.root() + "/sets/b.mdb"});
        QCOMPARE(check.refusal, Refusal::NameTaken);
        QCOMPARE(check.storedName, QStringLiteral("Books A"));
    }

    // A name keeps the joiners its characters need: an emoji sequence, a Persian word.
    void nameWithTheJoinersItNeeds()
    {
        TestEnv env;
        QDir().mkpath(env.root() + "/sets");
        for (const QString &name : {QString::fromUtf8("厨房\U0001F468\u200D\U0001F373"),
                                    QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645")})
            QVERIFY2(checkRequest({name, env.root() + "/sets/c.mdb"}).ok(), qPrintable(name));
    }

    void plainSetIsCopyOfDefaultSet()
    {
        TestEnv env;
        fillSample(env.db());
        const QString folder = env.root() + "/sets";
        QDir().mkpath(folder);
        const auto created = makeSet({"  二号帐套 ", folder + "/二号.mdb "});
        QCOMPARE(created.name, QStringLiteral("二号帐套"));
        QCOMPARE(created.path, folder + "/二号.mdb");
        Rows q = systemDb().exec("SELECT FDbName, FDbPath FROM Qrx_YsyfSystem ORDER BY FID DESC");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), created.name);
        QCOMPARE(q.value(1).toString(), created.path);
        QCOMPARE(filesIn(folder), QStringList{"二号.mdb"});
        QCOMPARE(QFile::permissions(created.path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        auto copy = Database::openExisting(created.path, Database::Kind::AccountSet);
        for (const char *t : {"Qrx_YsyfEmployee", "Qrx_YsyfGoods", "Qrx_YsyfCorp", "Qrx_YsyfLogin", "Qrx_YsyfPay",
                              "Qrx_YsyfPayItem", "Qrx_YsyfJz", "Qrx_YsyfJzItem", "Qrx_YsyfPrint"})
            QVERIFY2(countIn(*copy, t) == countIn(env.db(), t), t);
        QCOMPARE(copy->scalar("SELECT FCorpYssum FROM Qrx_YsyfCorp").toInt(), 15000);
        QCOMPARE(copy->scalar("SELECT FCorpName FROM Qrx_YsyfSystem").toString(), QStringLiteral("甲公司"));
        QCOMPARE(copy->scalar("SELECT FSoftVer FROM Qrx_YsyfSystem").toString(), QStringLiteral("3.60"));
    }

    void inheritance_data()
    {
        QTest::addColumn<bool>("employees");
        QTest::addColumn<bool>("goods");
        QTest::addColumn<bool>("partners");
        QTest::addColumn<bool>("operators");
        QTest::newRow("employees") << true << false << false << false;
        QTest::newRow("goods") << false << true << false << false;
        QTest::newRow("partners") << false << false << true << false;
        QTest::newRow("operators") << false << false << false << true;
        QTest::newRow("all four") << true << true << true << true;
    }
    void inheritance()
    {
        QFETCH(bool, employees);
        QFETCH(bool, goods);
        QFETCH(bool, partners);
        QFETCH(bool, operators);
        TestEnv env;
        fillSample(env.db());
        const QString path = env.root() + "/inherited.mdb";
        const auto created = makeSet(
            {"继承帐套", path, true, appState().currentDbPath, employees, goods, partners, operators});
        QCOMPARE(registeredSets(), 2);
        auto db = Database::openExisting(created.path, Database::Kind::AccountSet);

        QCOMPARE(countIn(*db, "Qrx_YsyfEmployee"), employees ? 1 : 0);
        for (const char *t : {"Qrx_YsyfGoods", "Qrx_YsyfGoodsType", "Qrx_YsyfGoodsAddress", "Qrx_YsyfGoodsUnit"})
            QVERIFY2(countIn(*db, t) == (goods ? 1 : 0), t);
        QCOMPARE(countIn(*db, "Qrx_YsyfCorp"), partners ? 1 : 0);
        if (partners) {
            // Its documents are gone: it owes nothing and has no opening balance left.
            Rows q = db->exec("SELECT FCorpName, FCorpQCJE, FCorpYssum, FCorpYfsum, FCorpEmployeeId FROM Qrx_YsyfCorp");
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("客户一"));
            QCOMPARE(q.value(1).toInt(), 0);
            QCOMPARE(q.value(2).toInt(), 0);
            QCOMPARE(q.value(3).toInt(), 0);
            QCOMPARE(q.value(4).toString(), QStringLiteral("E1"));
        }
        if (operators) {
            QCOMPARE(countIn(*db, "Qrx_YsyfLogin"), 2);
            QCOMPARE(db->scalar("SELECT FPassWord FROM Qrx_YsyfLogin WHERE FCode = '001'").toString(),
                     QStringLiteral("secret"));
        } else {
            Rows q = db->exec("SELECT FCode, FName, FPassWord, FRight, FRemark FROM Qrx_YsyfLogin");
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("001"));
            QCOMPARE(q.value(1).toString(), QStringLiteral("管理员"));
            QCOMPARE(q.value(2).toString(), QString());
            QVERIFY(!q.value(2).isNull());
            QCOMPARE(q.value(3).toString(), QStringLiteral("111111"));
            QVERIFY(q.value(4).isNull());
            QVERIFY(!q.next());
        }
        for (const char *t : {"Qrx_YsyfPay", "Qrx_YsyfPayItem", "Qrx_YsyfJz", "Qrx_YsyfJzItem"})
            QVERIFY2(countIn(*db, t) == 0, t);
        QCOMPARE(countIn(*db, "Qrx_YsyfPrint"), 10);
        QCOMPARE(db->scalar("SELECT FCorpName FROM Qrx_YsyfSystem").toString(), QStringLiteral("甲公司"));
        // The source is untouched.
        QCOMPARE(countIn(env.db(), "Qrx_YsyfPay"), 2);
        QCOMPARE(filesIn(env.root()), QStringList({"SYSDB.mdb", "inherited.mdb"}));
    }

    void sourceVersion_data()
    {
        QTest::addColumn<QString>("kind"); // "version", "no row", "text file", "missing file", "system database"
        QTest::addColumn<QVariant>("version");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("3.5") << "version" << QVariant("3.5") << false;
        QTest::newRow("3.59") << "version" << QVariant("3.59") << false;
        QTest::newRow("empty") << "version" << QVariant("") << false;
        QTest::newRow("no number") << "version" << QVariant("V3.6") << false;
        QTest::newRow("null") << "version" << QVariant() << false;
        QTest::newRow("no settings row") << "no row" << QVariant() << false;
        QTest::newRow("text file") << "text file" << QVariant() << false;
        QTest::newRow("missing file") << "missing file" << QVariant() << false;
        QTest::newRow("system database") << "system database" << QVariant() << false;
        QTest::newRow("3.6") << "version" << QVariant("3.6") << true;
        QTest::newRow("3.60") << "version" << QVariant("3.60") << true;
        QTest::newRow("blanks, trailing text") << "version" << QVariant(" 3.61b") << true;
        QTest::newRow("4") << "version" << QVariant("4") << true;
    }
    void sourceVersion()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, version);
        QFETCH(bool, accepted);
        TestEnv env;
        QString source = env.root() + "/source.mdb";
        if (kind == "version") {
            makeSetWithVersion(source, version);
        } else if (kind == "no row") {
            makeSetWithVersion(source, "3.60");
            Database::openExisting(source, Database::Kind::AccountSet)->exec("DELETE FROM Qrx_YsyfSystem");
        } else if (kind == "text file") {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("FSoftVer=3.60\n");
        } else if (kind == "system database") {
            source = appState().paths.systemDatabase();
        }
        const QString target = env.root() + "/new.mdb";
        const NewSetRequest r{"新帐套", target, true, source, true, true, true, true};
        QCOMPARE(accountsets::inheritSourceVersionOk(source), accepted);
        const auto check = checkRequest(r);
        if (!accepted) {
            QCOMPARE(check.refusal, Refusal::SourceVersion);
            QCOMPARE(check.message, QStringLiteral("继承数据只能对3.6及3.6版以后的版本进行继承，您打开的要继承数据的数据库为"
                                                   "3.6以前的版本，不支持继承数据！"));
            QVERIFY_THROWS_EXCEPTION(SqlError, makeSet(r));
            QCOMPARE(registeredSets(), 1);
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QVERIFY(check.ok());
            makeSet(r);
            QCOMPARE(registeredSets(), 2);
        }
    }

    void versionNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("thousandths");
        QTest::newRow("3.60") << "3.60" << 3600LL;
        QTest::newRow("truncated, not rounded") << "3.5999" << 3599LL;
        QTest::newRow("leading blanks, trailing text") << "  3.6.1" << 3600LL;
        QTest::newRow("point first") << ".5" << 500LL;
        QTest::newRow("negative") << "-3.6" << -3600LL;
        QTest::newRow("letters") << "abc" << 0LL;
    }
    void versionNumber()
    {
        QFETCH(QString, text);
        QFETCH(qlonglong, thousandths);
        QCOMPARE(accountsets::versionThousandths(text), thousandths);
    }

    // A failure at any step after the checks registers nothing and leaves no file.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("point");
        QTest::newRow("during the copy") << "copy.step";
        QTest::newRow("after the copy") << "newset.copied";
        QTest::newRow("after the deletions") << "newset.pruned";
        QTest::newRow("after the rename") << "newset.placed";
        QTest::newRow("before the registration commits") << "newset.registered";
        QTest::newRow("system database refuses the row") << "trigger";
        QTest::newRow("source not an account set") << "bad copy";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, point);
        TestEnv env;
        fillSample(env.db());
        const QString folder = env.root() + "/sets";
        QDir().mkpath(folder);
        if (point == "trigger")
            systemDb().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON Qrx_YsyfSystem "
                            "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
        if (point == "bad copy") {
            // The default file replaced by a database without our tables: the copy itself is refused.
            const QString def = appState().paths.defaultAccountSet();
            appState().dataDb.reset();
            QFile::remove(def);
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(def);
            QVERIFY(other.open());
            QSqlQuery(other).exec("CREATE TABLE t (x)");
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        }
        failpoint::Scoped hook([&](const char *p) {
            if (point == QLatin1String(p))
                throw SqlError(QStringLiteral("磁盘读写错误"));
        });
        try {
            makeSet({"新帐套", folder + "/new.mdb", point != "bad copy", appState().paths.defaultAccountSet(),
                                   true, false, true, false});
            QFAIL("no failure");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("新建帐套失败：")), qPrintable(e.message()));
        }
        QCOMPARE(registeredSets(), 1);
        QCOMPARE(filesIn(folder), QStringList{});
    }

    void quotesInNameAndPath()
    {
        TestEnv env;
        const QString folder = env.root() + "/it's";
        QDir().mkpath(folder);
        const QString name = QStringLiteral("O'Brien's 帐套");
        const QString path = folder + "/a'b.mdb";
        const auto created = makeSet({name, path, true, appState().currentDbPath, true, true, true, true});
        QCOMPARE(created.name, name);
        QCOMPARE(created.path, path);
        QVERIFY(Database::openExisting(path, Database::Kind::AccountSet));
        const auto again = checkRequest({name, folder + "/c.mdb"});
        QCOMPARE(again.refusal, Refusal::NameTaken);
        QCOMPARE(again.storedName, name);
    }
};
QRX_TEST_CLASS(NewAccountSetTest)

#include "test_accountset.moc"
