#include "../../core/BooksChaos.h"
#include "BooksFixture.h"
#include "Damage.h"
#include "FileRights.h"
#include "Generator.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "app/services/BackupService.h"
#include "business/services/DocumentService.h"
#include "business/services/SettlementService.h"
#include "core/BookRules.h"
#include "core/Books.h"
#include "core/Numbering.h"
#include "db/FailPoint.h"
#include "import/services/ImportService.h"
#include "masterdata/services/CorpService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QFile::Permissions kOwnerReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;

void addEmployee(Database &db, const QString &code)
{
    db.exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES (?, ?)", {code, QStringLiteral("员工") + code});
}

QStringList employees(Database &db)
{
    QStringList codes;
    Rows q = db.exec("SELECT FCode FROM Qrx_YsyfEmployee ORDER BY FCode");
    while (q.next())
        codes << q.value(0).toString();
    return codes;
}

QStringList employeesIn(const QString &path)
{
    auto db = Database::openExisting(path, Database::Kind::AccountSet);
    return employees(*db);
}

// Temporary files left in a folder.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({"*.tmp", "*-journal", "*-wal"}, QDir::Files | QDir::Hidden);
}

// One value read from the file at path through a plain connection of its own.
QVariant readOnce(const QString &path, const QString &sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "read-once");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("read-once");
    return value;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The books are open and hold exactly these employees, and take a write.
void checkBooks(const QStringList &expected)
{
    QVERIFY(appState().dataDb && appState().dataDb->isOpen());
    QCOMPARE(employees(dataDb()), expected);
    QCOMPARE(dataDb().scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    dataDb().exec("UPDATE Qrx_YsyfSystem SET FCorpWeb = 'x' WHERE FID = 1");
}

// One bit flip inside a record of the table or index name (flipBitsInRecord).
struct Flip {
    QString name;
    QByteArray pattern;
    int offset = 0;
    int mask = 0;
};

// The books whose records the flips hit: partner C1 "甲公司"; an open payable YF00000001
// of 4.00 dated 2025-02-11; receivables YS00000001 of 6.00 (due 2025-03-31) and
// YS00000002 of 7.00, both settled in full; an open YS00000003 of 5.00; YS00000004 with
// a goods line at the amount cap; YS00000005 (due 2025-03-05) with a goods line of 183
// at 1.25, 228.75.
void writeFlipBooks(Database &db)
{
    db.exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E01', '张三')");
    QCOMPARE(corp::addCorp(db, {"C1", "甲公司", "", "", "", "", "", "", "", "", "E01", "张三", Money(), Money()}).status,
             corp::SaveStatus::Saved);
    const QDate d(2025, 2, 11);
    QCOMPARE(books::createDocument(db, amountDocument(DocKind::Payable, "YF00000001", 400, d, QDate(2025, 3, 1))),
             books::Result::Done);
    QCOMPARE(books::createDocument(db, amountDocument(DocKind::Receivable, "YS00000001", 600, d, QDate(2025, 3, 31))),
             books::Result::Done);
    QCOMPARE(books::createDocument(db, amountDocument(DocKind::Receivable, "YS00000002", 700, d, QDate(2025, 3, 2))),
             books::Result::Done);
    QCOMPARE(books::createDocument(db, amountDocument(DocKind::Receivable, "YS00000003", 500, d, QDate(2025, 3, 3))),
             books::Result::Done);
    books::Document capped = amountDocument(DocKind::Receivable, "YS00000004", 0, d, QDate(2025, 3, 4));
    capped.withLines = true;
    capped.amount = Money::fromCents(1'000'000'000'000'000);
    capped.lines = {{"SP1", "货一", "", "", "个", "1", capped.amount, capped.amount, ""}};
    QCOMPARE(books::createDocument(db, capped), books::Result::Done);
    books::Document goods = amountDocument(DocKind::Receivable, "YS00000005", 22875, d, QDate(2025, 3, 5));
    goods.withLines = true;
    goods.lines = {{"SP5", "货五", "", "", "个", "183", Money::fromCents(125), goods.amount, ""}};
    QCOMPARE(books::createDocument(db, goods), books::Result::Done);
    books::settle(db, {"JZ00000001", QDate(2025, 3, 1), "现金", "", "C1", "甲公司", "E01", "张三", ""},
                  {{"YS00000001", Money::fromCents(600), "现金", ""}, {"YS00000002", Money::fromCents(700), "现金", ""}});
    QCOMPARE(books::firstBrokenRule(db), QString());
}

// Work through the services, as the windows do it, for C1 "甲公司" and the partners given.
class Work {
public:
    explicit Work(Database &db) : m_db(db) {}

    corp::CorpData partner(const QString &code, const QString &name, qint64 openingCents)
    {
        corp::CorpData d;
        d.code = code;
        d.name = name;
        d.employeeId = QStringLiteral("E01");
        d.employeeName = QStringLiteral("张三");
        d.opening = Money::fromCents(openingCents);
        return d;
    }

    // A new document with these goods lines (code, quantity, price), or with amount alone;
    // its number, or nothing when the save refused it.
    QString document(DocKind kind, const QString &corp, const QDate &date, const QList<QStringList> &lines,
                     const QString &amount = QString(), const QString &remark = QString())
    {
        DocumentDraft d;
        d.kind = kind;
        d.number = nextNumber(m_db, kind == DocKind::Receivable ? QStringLiteral("YS") : QStringLiteral("YF"));
        d.payDate = date;
        d.returnDate = date.addDays(30);
        d.corpCode = corp;
        d.corpName = corp::loadCorp(m_db, corp)->name;
        d.employeeCode = QStringLiteral("E01");
        d.employeeName = QStringLiteral("张三");
        d.remark = remark;
        d.withLines = amount.isEmpty();
        for (const QStringList &l : lines) {
            LineTexts t;
            t.goodsCode = l[0];
            t.goodsName = QStringLiteral("商品") + l[0];
            t.goodsUnit = QStringLiteral("个");
            t.quantity = l[1];
            t.price = l[2];
            t.amount = lineAmount(l[1], l[2])->format();
            d.lines.append(DocumentLine::read(t));
        }
        d.amount = AmountEntry::read(amount);
        return saveDocument(m_db, d).ok() ? d.number : QString();
    }

    // One settlement of the partner's open documents: each number with its amount, 0
    // standing for the document's whole balance.
    void settle(const QString &corp, const QDate &date, const QList<QPair<QString, qint64>> &lines)
    {
        SettlementHeader h;
        h.number = nextNumber(m_db, QStringLiteral("JZ"));
        h.date = date;
        h.mode = QStringLiteral("现金");
        h.corpCode = corp;
        h.corpName = corp::loadCorp(m_db, corp)->name;
        h.employeeId = QStringLiteral("E01");
        h.employeeName = QStringLiteral("张三");
        std::vector<PendingLine> pending;
        for (const OpenDocument &o : queryOpenDocuments(m_db, corp))
            for (const auto &[payId, cents] : lines)
                if (o.payId == payId)
                    pending.push_back({o.payId, o.payDate, o.type, o.ysSum, o.yfSum,
                                       cents == 0 ? o.balance() : Money::fromCents(cents), QStringLiteral("现金"), {}});
        if (pending.size() != size_t(lines.size()))
            throw SqlError(QStringLiteral("a document to settle is not open"));
        saveSettlement(m_db, h, pending);
    }

    QString opening(const QString &corp)
    {
        return m_db.scalar("SELECT FPayId FROM Qrx_YsyfPay WHERE FCorpId = ? AND FQc = 1", {corp}).toString();
    }

private:
    Database &m_db;
};

xls::Cell textCell(const QString &text) { return xls::Cell{text}; }
xls::Cell numberCell(double n)
{
    xls::Cell c{QString::number(n)};
    c.isNumber = true;
    c.number = n;
    return c;
}

} // namespace

Q_DECLARE_METATYPE(QList<Flip>)

class BackupTest : public QObject {
    Q_OBJECT
private slots:
    void defaultPlace()
    {
        TestEnv env;
        const QString folder = backup::prepareBackupFolder();
        QCOMPARE(folder, env.root() + "/Backup");
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(backup::defaultBackupPath(QDate(2026, 12, 10)), env.root() + "/Backup/26-12-10.mdb");
        QCOMPARE(backup::prepareBackupFolder(), folder); // an existing folder is fine
    }

    void typedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::newRow("no extension") << " /b/x " << "/b/x.mdb";
        QTest::newRow("capitals kept") << "/b/x.MDB" << "/b/x.MDB";
        QTest::newRow("other extension") << "/b/x.mdbx" << "/b/x.mdbx.mdb";
        QTest::newRow("blanks") << "   " << "";
    }
    void typedName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QCOMPARE(backup::backupFileName(typed), file);
    }

    // A second connection holds an uncommitted write while the backup runs: the
    // backup is a sound account set with the last committed data.
    void backupWhileAnotherConnectionWrites()
    {
        TestEnv env;
        addEmployee(env.db(), "E1");
        const QString target = backup::prepareBackupFolder() + "/b.mdb";
        writeFile(target, "an older backup"); // replaced

        auto writer = Database::openExisting(appState().currentDbPath, Database::Kind::AccountSet);
        writer->begin();
        addEmployee(*writer, "E2");
        QList<int> steps;
        backup::backupOpenSet(target, [&](int p) { steps << p; });
        writer->commit();

        QCOMPARE(steps.last(), 100);
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));
        auto copy = Database::openExisting(target, Database::Kind::AccountSet);
        QCOMPARE(copy->scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(employees(*copy), QStringList{"E1"});
        QCOMPARE(QFile::permissions(target), kOwnerReadWrite);
        QCOMPARE(leftovers(env.root() + "/Backup"), QStringList{});
        QCOMPARE(employees(env.db()), QStringList({"E1", "E2"}));
    }

    // Targets that are books of the user's: refused before anything is written, each
    // with its reason; the files stay as they were.
    void backupRefusesTheUsersBooks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("open set") << "set" << "正在使用的帐套文件";
        QTest::newRow("open set by a link") << "link" << "正在使用的帐套文件";
        QTest::newRow("system database") << "sysdb" << "系统数据库文件";
        QTest::newRow("another listed set, typed without .mdb") << "listed" << "帐套“第二”的数据库文件";
        QTest::newRow("another listed set through ..") << "listed dotdot" << "帐套“第二”的数据库文件";
        QTest::newRow("today's safety copy") << "safety" << "数据恢复前保存的帐套副本";
        QTest::newRow("a later safety copy, not yet made") << "safety-3" << "数据恢复前保存的帐套副本";
        QTest::newRow("a folder") << "folder" << "是一个文件夹";
    }
    void backupRefusesTheUsersBooks()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        TestEnv env;
        addEmployee(env.db(), "E1");
        const QString second = env.root() + "/sets/second.mdb";
        QVERIFY(QDir().mkpath(env.root() + "/sets"));
        Database::createAccountSet(second);
        systemDb().exec("INSERT INTO Qrx_YsyfSystem (FDbName, FDbPath) VALUES ('第二', ?)", {second});
        const QString safety = appState().paths.restoreSafetyCopy("20260102");
        QVERIFY(QFile::copy(second, safety));
        const QStringList files{appState().currentDbPath, appState().paths.systemDatabase(), second, safety};
        QList<QByteArray> before;
        for (const QString &f : files)
            before << fileBytes(f);
        QString path;
        if (target == "set")
            path = env.root() + "/QrxData/../QrxData/Qrxdata.mdb";
        else if (target == "link") {
            path = env.root() + "/link.mdb";
            QVERIFY(QFile::link(appState().currentDbPath, path));
        } else if (target == "sysdb")
            path = appState().paths.systemDatabase();
        else if (target == "listed")
            path = env.root() + "/sets/second";
        else if (target == "listed dotdot")
            path = env.root() + "/nowhere/../sets/./second.mdb";
        else if (target == "safety")
            path = safety;
        else if (target == "safety-3")
            path = appState().paths.restoreSafetyCopy("20261212", 3);
        else {
            path = env.root() + "/folder.mdb";
            QVERIFY(QDir().mkpath(path));
        }
        try {
            backup::backupOpenSet(path);
            QFAIL("the backup was written");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(fileBytes(files[i]), before[i]);
        QVERIFY(!QFileInfo::exists(appState().paths.restoreSafetyCopy("20261212", 3)));
        QCOMPARE(leftovers(env.root()), QStringList{});
        checkBooks({"E1"});
    }

    void failedBackupKeepsTheOldOne()
    {
        TestEnv env;
        const QString target = env.root() + "/b.mdb";
        writeFile(target, "an older backup");
        failpoint::Scoped hook([](const char *p) {
            if (qstrcmp(p, "backup.copied") == 0)
                throw SqlError(QStringLiteral("磁盘空间不足"));
        });
        QVERIFY_THROWS_EXCEPTION(SqlError, backup::backupOpenSet(target));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an older backup"));
        QCOMPARE(leftovers(env.root()), QStringList{});
    }
};
QRX_TEST_CLASS(BackupTest)

class RestoreTest : public QObject {
    Q_OBJECT
private:
    // The open set holds E1 and the company "甲公司" in the backup file, then E2
    // and "乙公司" in the books.
    static QString prepare(TestEnv &env)
    {
        addEmployee(env.db(), "E1");
        env.db().exec("UPDATE Qrx_YsyfSystem SET FCorpName = '甲公司'");
        const QString file = env.root() + "/Backup/b.mdb";
        backup::prepareBackupFolder();
        backup::backupOpenSet(file);
        addEmployee(env.db(), "E2");
        env.db().exec("UPDATE Qrx_YsyfSystem SET FCorpName = '乙公司'");
        loadSystemSettings();
        return file;
    }
    static QString safetyPath() { return appState().paths.restoreSafetyCopy("20260102"); }

private slots:
    void restoreGoodBackup()
    {
        TestEnv env;
        const QString file = prepare(env);
        appState().isConnectNet = true; // found by start-up; the backup says 0
        QList<int> steps;
        const QString safety = backup::restoreOpenSet(" " + file + " ", [&](int p) { steps << p; }, QDate(2026, 1, 2)).safetyCopy;

        QCOMPARE(safety, env.root() + "/qrxsysBack20260102.mdb");
        checkBooks({"E1"});
        QCOMPARE(appState().dataDb->path(), appState().currentDbPath);
        QCOMPARE(appState().corpName, QStringLiteral("甲公司"));
        QVERIFY(appState().isConnectNet);
        QCOMPARE(dataDb().scalar("SELECT FIsConnectNet FROM Qrx_YsyfSystem").toInt(), 1);
        QCOMPARE(employeesIn(safety), QStringList({"E1", "E2"}));
        QCOMPARE(QFile::permissions(safety), kOwnerReadWrite);
        QCOMPARE(QFile::permissions(appState().currentDbPath), kOwnerReadWrite);
        QCOMPARE(employeesIn(file), QStringList{"E1"});
        QCOMPARE(steps.first(), 0);
        QCOMPARE(steps.last(), 100);
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));
        QCOMPARE(leftovers(env.root() + "/QrxData"), QStringList{});
        QCOMPARE(leftovers(env.root()), QStringList{});

        // Later restores the same day keep every earlier safety copy and add one each.
        dataDb().exec("DELETE FROM Qrx_YsyfEmployee");
        QCOMPARE(backup::restoreOpenSet(file, {}, QDate(2026, 1, 2)).safetyCopy, env.root() + "/qrxsysBack20260102-2.mdb");
        addEmployee(env.db(), "E3");
        QCOMPARE(backup::restoreOpenSet(file, {}, QDate(2026, 1, 2)).safetyCopy, env.root() + "/qrxsysBack20260102-3.mdb");
        QCOMPARE(employeesIn(safety), QStringList({"E1", "E2"}));
        QCOMPARE(employeesIn(env.root() + "/qrxsysBack20260102-2.mdb"), QStringList{});
        QCOMPARE(employeesIn(env.root() + "/qrxsysBack20260102-3.mdb"), QStringList({"E1", "E3"}));
        checkBooks({"E1"});
        // The next day starts again without a number.
        QCOMPARE(backup::restoreOpenSet(file, {}, QDate(2026, 1, 3)).safetyCopy, env.root() + "/qrxsysBack20260103.mdb");
    }

    // The full check of the chosen file (from 10 to 80 of 100) reports all the time
    // it runs: on large books it takes seconds.
    void progressThroughTheCheck()
    {
        TestEnv env;
        gen::fill(env.db(), gen::Sizes::small());
        const QString file = backup::prepareBackupFolder() + "/b.mdb";
        backup::backupOpenSet(file);
        QList<int> steps;
        backup::restoreOpenSet(file, [&](int p) { steps << p; }, QDate(2026, 1, 2));
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));
        QCOMPARE(steps.last(), 100);
        QVERIFY2(std::count_if(steps.begin(), steps.end(), [](int p) { return p > 10 && p < 80; }) >= 20,
                 qPrintable(QString::number(steps.size())));
    }

    void restoreFromTodaysSafetyCopy()
    {
        // The chosen file is the day's safety copy: it is only read, the books as they
        // were go into the day's next one.
        TestEnv env;
        const QString file = prepare(env);
        QVERIFY(QFile::copy(file, safetyPath()));
        const QByteArray chosen = fileBytes(safetyPath());
        QCOMPARE(backup::restoreOpenSet(safetyPath(), {}, QDate(2026, 1, 2)).safetyCopy,
                 appState().paths.restoreSafetyCopy("20260102", 2));
        checkBooks({"E1"});
        QCOMPARE(fileBytes(safetyPath()), chosen);
        QCOMPARE(employeesIn(appState().paths.restoreSafetyCopy("20260102", 2)), QStringList({"E1", "E2"}));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("truncated backup") << "truncated";
        QTest::newRow("SQLite file without our tables") << "foreign";
        QTest::newRow("open set's own file") << "own";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("system database") << "sysdb";
        QTest::newRow("one damaged page of the employees") << "damaged";
        QTest::newRow("one flipped bit in the document numbers' index") << "index bit";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        TestEnv env;
        const QString backupFile = prepare(env);
        QString file = env.root() + "/Backup/chosen.mdb";
        if (kind == "text") {
            writeFile(file, "这不是数据库\n");
        } else if (kind == "truncated") {
            QVERIFY(QFile::copy(backupFile, file));
            QFile f(file);
            QVERIFY(f.resize(QFileInfo(backupFile).size() - 4096));
        } else if (kind == "foreign") {
            {
                QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
                other.setDatabaseName(file);
                QVERIFY(other.open());
                QSqlQuery(other).exec("CREATE TABLE Qrx_YsyfSystem (FID INTEGER)");
                other.close();
            }
            QSqlDatabase::removeDatabase("foreign");
        } else if (kind == "own") {
            file = env.root() + "/QrxData/./Qrxdata.mdb";
        } else if (kind == "sysdb") {
            file = appState().paths.systemDatabase();
        } else if (kind == "damaged") {
            // A sound backup with 300 employees, then one page of them damaged on disk.
            auto copy = Database::openExisting(backupFile, Database::Kind::AccountSet);
            for (int i = 1; i <= 300; ++i)
                copy->exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName, FRemark) VALUES (?, ?, ?)",
                           {QStringLiteral("D%1").arg(i), QStringLiteral("员工"), QStringLiteral("remark-%1").arg(i, 3, 10, QChar('0'))});
            copy.reset();
            QVERIFY(QFile::copy(backupFile, file));
            QVERIFY(damagePageHolding(file, "remark-150") > 1);
        } else if (kind == "index bit") {
            // Documents YF00002001 to YF00002200; then the index of their numbers says
            // YF00002098 where YF00002099 stood. Every page stays well-formed.
            auto copy = Database::openExisting(backupFile, Database::Kind::AccountSet);
            for (int i = 2001; i <= 2200; ++i)
                copy->exec("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FYfSum) VALUES (?, '2026-01-05', "
                           "'进货', 'C1', 100)",
                           {QStringLiteral("YF%1").arg(i, 8, 10, QChar('0'))});
            copy.reset();
            QVERIFY(QFile::copy(backupFile, file));
            QVERIFY(flipBitInIndex(file, "sqlite_autoindex_Qrx_YsyfPay_1", "YF00002099") > 1);
            QCOMPARE(readOnce(file, "PRAGMA quick_check").toString(), QStringLiteral("ok"));
            QCOMPARE(readOnce(file, "SELECT count(*) FROM Qrx_YsyfPay WHERE FPayId = 'YF00002099'").toInt(), 0);
        }
        const QByteArray chosen = fileBytes(file);
        try {
            backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
            QFAIL("restored");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(file).section('/', -1)), qPrintable(e.message()));
            QVERIFY2(!e.message().contains(".tmp"), qPrintable(e.message())); // never our copy of it
            if (kind == "damaged" || kind == "index bit") {
                QVERIFY2(e.message().contains(QStringLiteral("已损坏，不能用来恢复")), qPrintable(e.message()));
                // Wholly Chinese after the file's name: SQLite's own (English) words are not shown.
                QVERIFY2(!e.message().section(u'”', -1).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                         qPrintable(e.message()));
            }
        }
        QCOMPARE(fileBytes(file), chosen);
        QVERIFY(!QFileInfo::exists(safetyPath()));
        checkBooks({"E1", "E2"});
        QCOMPARE(appState().corpName, QStringLiteral("乙公司"));
        QCOMPARE(leftovers(env.root() + "/QrxData"), QStringList{});
    }

    // A backup the user may not read is refused with what keeps it from being read,
    // never as a file that is no account set (a user may delete a good backup on that
    // word); nothing changes.
    void unreadableBackupRefusedWithItsCause_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("mode 0200") << "0200" << "这个文件的权限设置不允许读取";
        QTest::newRow("another user's file") << "other" << "这个文件属于另一个用户";
        QTest::newRow("in a folder the user may not enter") << "folder" << "的权限设置不允许您进入";
    }
    void unreadableBackupRefusedWithItsCause()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        if (kind == "other" && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        TestEnv env;
        const QString file = prepare(env);
        const QByteArray chosen = fileBytes(file);
        const QByteArray path = QFile::encodeName(file);
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        if (kind == "other")
            QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
        if (kind == "folder")
            QCOMPARE(::chmod(folder.constData(), 0600), 0);
        else
            QCOMPARE(::chmod(path.constData(), kind == "other" ? 0600 : 0200), 0);
        const QString message = failureAsTheRightsSay([&] { backup::restoreOpenSet(file, {}, QDate(2026, 1, 2)); });
        ::chmod(folder.constData(), 0700);
        QVERIFY2(message.startsWith(QStringLiteral("无法读取备份文件“%1”：没有读取权限").arg(file)), qPrintable(message));
        QVERIFY2(message.contains(cause), qPrintable(message));
        if (kind == "folder")
            QVERIFY2(message.contains(QStringLiteral("它所在的文件夹“%1”").arg(QFileInfo(file).absolutePath())), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("不是帐套数据库文件")), qPrintable(message));
        QVERIFY(!QFileInfo::exists(safetyPath()));
        checkBooks({"E1", "E2"});
        QCOMPARE(appState().corpName, QStringLiteral("乙公司"));
        QCOMPARE(fileBytes(file), chosen);
    }

    // A journal beside the backup that SQLite would not play back (empty, its header
    // wiped at a commit, or no journal's header at all) is no reason to refuse it; one
    // with its header, or a write-ahead log with more than its header, is.
    void journalBesideTheBackup_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<bool>("restored");
        const QByteArray header("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
        QTest::newRow("empty journal") << "-journal" << QByteArray() << true;
        QTest::newRow("journal whose header was wiped") << "-journal" << QByteArray(512, '\0') << true;
        QTest::newRow("journal without a header") << "-journal" << QByteArray("not a journal") << true;
        QTest::newRow("empty write-ahead log") << "-wal" << QByteArray() << true;
        QTest::newRow("write-ahead log of its header alone")
            << "-wal" << QByteArray("\x37\x7f\x06\x82", 4) + QByteArray(28, '\0') << true;
        QTest::newRow("journal with its header") << "-journal" << header + QByteArray(504, '\0') << false;
        QTest::newRow("write-ahead log with a frame")
            << "-wal" << QByteArray("\x37\x7f\x06\x82", 4) + QByteArray(4096 + 52, '\0') << false;
    }
    void journalBesideTheBackup()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, journal);
        QFETCH(bool, restored);
        TestEnv env;
        const QString file = prepare(env);
        writeFile(file + suffix, journal);
        const QByteArray chosen = fileBytes(file);
        QString message;
        try {
            backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
        } catch (const SqlError &e) {
            message = e.message();
        }
        if (restored) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            checkBooks({"E1"});
            QVERIFY(QFileInfo::exists(safetyPath()));
        } else {
            QVERIFY2(message.contains(QStringLiteral("旁边有未完成的日志文件")), qPrintable(message));
            checkBooks({"E1", "E2"});
            QVERIFY(!QFileInfo::exists(safetyPath()));
        }
        QCOMPARE(fileBytes(file), chosen);
        QCOMPARE(fileBytes(file + suffix), journal);
    }

    // A journal beside the backup that cannot be read may hold a change under way, even
    // an empty one: the backup is refused.
    void unreadableJournalBesideTheBackup_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("journal") << "-journal";
        QTest::newRow("write-ahead log") << "-wal";
    }
    void unreadableJournalBesideTheBackup()
    {
        QFETCH(QString, suffix);
        TestEnv env;
        const QString file = prepare(env);
        writeFile(file + suffix, QByteArray());
        QCOMPARE(::chmod(QFile::encodeName(file + suffix).constData(), 0), 0);
        const QString message = failureAsTheRightsSay([&] { backup::restoreOpenSet(file, {}, QDate(2026, 1, 2)); });
        QVERIFY2(message.contains(QStringLiteral("旁边有未完成的日志文件")), qPrintable(message));
        checkBooks({"E1", "E2"});
        QVERIFY(!QFileInfo::exists(safetyPath()));
    }

    // Beside the open set, a journal that SQLite would not play back (an empty one, a
    // write-ahead log of its header alone) is no change under way: the set is replaced.
    void idleJournalBesideTheSet_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("journal");
        QTest::newRow("empty journal") << "-journal" << QByteArray();
        QTest::newRow("write-ahead log of its header alone")
            << "-wal" << QByteArray("\x37\x7f\x06\x82", 4) + QByteArray(28, '\0');
    }
    void idleJournalBesideTheSet()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, journal);
        TestEnv env;
        const QString file = prepare(env);
        writeFile(appState().currentDbPath + suffix, journal);
        try {
            backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
        } catch (const SqlError &e) {
            QFAIL(qPrintable(e.message()));
        }
        checkBooks({"E1"});
        QCOMPARE(employeesIn(safetyPath()), QStringList({"E1", "E2"}));
    }

    // How much SQLite's check found is told: the exact count up to 20, "20多" beyond.
    void problemsCounted_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("told");
        QTest::newRow("3") << 3 << "（数据库的完整性检查发现3处问题）";
        QTest::newRow("20") << 20 << "（数据库的完整性检查发现20处问题）";
        QTest::newRow("21") << 21 << "（数据库的完整性检查发现20多处问题）";
    }
    void problemsCounted()
    {
        QFETCH(int, rows);
        QFETCH(QString, told);
        TestEnv env;
        const QString file = prepare(env);
        // Another program leaves an index that misses every row of its table: one
        // problem a row.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("CREATE TABLE x (a TEXT)"));
            QVERIFY(q.exec("CREATE INDEX ix ON x (a)"));
            for (int i = 0; i < rows; ++i)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO x VALUES ('k%1')").arg(i)));
            QVERIFY(q.exec("PRAGMA writable_schema = ON"));
            QVERIFY(q.exec("UPDATE sqlite_master SET sql = 'CREATE INDEX ix ON x (upper(a))' WHERE name = 'ix'"));
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        try {
            backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
            QFAIL("restored");
        } catch (const SqlError &e) {
            QCOMPARE(e.message(), QStringLiteral("文件“%1”已损坏，不能用来恢复。\n").arg(file) + told);
        }
        checkBooks({"E1", "E2"});
    }

    // A partner's open documents owe the largest amount there is, added in the order of
    // the rows past the range on the way: the backup restores, with its totals.
    void restoreAtTheTopOfTheMoneyRange()
    {
        TestEnv env;
        writeBooksAtTheTopOfTheRange(env.db());
        const QString file = backup::prepareBackupFolder() + "/b.mdb";
        backup::backupOpenSet(file);
        env.db().exec("DELETE FROM Qrx_YsyfPay WHERE FPayId = 'YS00000001'");
        backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
        QCOMPARE(env.value("SELECT FCorpYssum FROM Qrx_YsyfCorp WHERE FCorpCode = 'C1'").toLongLong(),
                 std::numeric_limits<qint64>::max());
        QCOMPARE(env.count("Qrx_YsyfPay"), 9225);
    }

    // What the user write-protected stays as it is: a backup neither replaces a
    // write-protected backup nor writes into a write-protected folder, and a
    // write-protected set is not restored over. Each is refused with its reason.
    void writeProtectedFilesStay()
    {
        TestEnv env;
        const QString file = prepare(env);
        const QString set = appState().currentDbPath;
        const QString folder = env.root() + "/protected";
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0400), 0);
        QCOMPARE(::chmod(QFile::encodeName(set).constData(), 0400), 0);
        const QByteArray backupBytes = fileBytes(file), setBytes = fileBytes(set);
        const auto refused = [](const std::function<void()> &action, const QString &reason) {
            try {
                action();
            } catch (const SqlError &e) {
                return e.message().contains(reason) ? QString() : e.message();
            }
            return QStringLiteral("not refused");
        };
        QString failure = refused([&] { backup::backupOpenSet(file); }, QStringLiteral("写保护的（只读的）文件"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        failure = refused([&] { backup::backupOpenSet(folder + "/new.mdb"); }, QStringLiteral("文件夹是写保护的（只读的），没有写入权限"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        failure = refused([&] { backup::restoreOpenSet(file, {}, QDate(2026, 1, 2)); }, QStringLiteral("是写保护的"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(fileBytes(file), backupBytes);
        QCOMPARE(fileBytes(set), setBytes);
        QCOMPARE(QFile::permissions(file) & QFile::WriteOwner, QFile::Permissions());
        QCOMPARE(QFile::permissions(set) & QFile::WriteOwner, QFile::Permissions());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{});
        QVERIFY(!QFileInfo::exists(safetyPath()));
        QCOMPARE(leftovers(env.root() + "/QrxData"), QStringList{});
        checkBooks({"E1", "E2"});
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        ::chmod(QFile::encodeName(set).constData(), 0600);
    }

    // A restore that fails at any step puts the original books back and opens them.
    void failureHalfWay_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<int>("hit"); // which hit of the point fails (1 = the first)
        QTest::newRow("copying the backup") << "copy.step" << 1;
        QTest::newRow("after the check") << "restore.checked" << 1;
        QTest::newRow("connection closed") << "restore.closed" << 1;
        QTest::newRow("making the safety copy") << "copy.step" << 2;
        QTest::newRow("safety copy made") << "restore.saved" << 1;
        QTest::newRow("file replaced") << "restore.replaced" << 1;
        QTest::newRow("reopened") << "restore.reopened" << 1;
    }
    void failureHalfWay()
    {
        QFETCH(QString, point);
        QFETCH(int, hit);
        TestEnv env;
        const QString file = prepare(env);
        int hits = 0;
        failpoint::Scoped hook([&](const char *p) {
            if (point == QLatin1String(p) && ++hits == hit)
                throw SqlError(QStringLiteral("磁盘读写错误"));
        });
        QVERIFY_THROWS_EXCEPTION(SqlError, backup::restoreOpenSet(file, {}, QDate(2026, 1, 2)));
        QCOMPARE(hits, hit);
        checkBooks({"E1", "E2"});
        QCOMPARE(appState().corpName, QStringLiteral("乙公司"));
        QCOMPARE(leftovers(env.root() + "/QrxData"), QStringList{});
        QCOMPARE(leftovers(env.root()), QStringList{});
    }

    // Even putting the original back fails: the books stay open on the file in
    // place and the message names the safety copy, which holds the original.
    void putBackFails()
    {
        TestEnv env;
        const QString file = prepare(env);
        bool replaced = false;
        failpoint::Scoped hook([&](const char *p) {
            if (qstrcmp(p, "restore.replaced") == 0) {
                replaced = true;
                throw SqlError(QStringLiteral("磁盘读写错误"));
            }
            if (replaced && qstrcmp(p, "copy.step") == 0)
                throw SqlError(QStringLiteral("磁盘空间不足"));
        });
        try {
            backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
            QFAIL("restored");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(safetyPath())), qPrintable(e.message()));
        }
        checkBooks({"E1"});
        QCOMPARE(employeesIn(safetyPath()), QStringList({"E1", "E2"}));
        QCOMPARE(leftovers(env.root() + "/QrxData"), QStringList{});
    }

    // One bit flipped inside a record, where SQLite's full check finds nothing wrong:
    // refused, the broken rule named, before anything changes.
    void refusesBooksBrokenInsideARecord_data()
    {
        QTest::addColumn<QList<Flip>>("flips");
        QTest::addColumn<QString>("named");
        const QByteArray type = QByteArray("YF00000001") + "2025-02-11" + "进货";
        QTest::newRow("进货 read as 进账") << QList<Flip>{{"Qrx_YsyfPay", type, int(type.size()) - 1, 0x01}}
                                       << "单据YF00000001的类型“进账”不是“出货”或“进货”";
        // The settled flag is a key of an index too: flipped there as well, the two agree.
        const QByteArray flag = QByteArray("E01") + "张三" + "2025-03-31" + "1";
        QTest::newRow("settled flag 1 read as 9")
            << QList<Flip>{{"Qrx_YsyfPay", flag, int(flag.size()) - 1, 0x08}, {"IX_Pay_Return", "12025-03-31", 0, 0x08}}
            << "单据YS00000001的结帐标志是“9”，只能是“0”（未结清）或“1”（已结清）";
        // 7.00 is stored as the two bytes 02 BC between the partner's name and the handler.
        QTest::newRow("settled amount 7.00 read as 9.56")
            << QList<Flip>{{"Qrx_YsyfPay", QByteArray("甲公司\x02\xBC" "E01"), 9, 0x01}}
            << "单据YS00000002标为已结清，却还有未结金额2.56";
        QTest::newRow("open amount 5.00 read as 5.01")
            << QList<Flip>{{"Qrx_YsyfPay", QByteArray("甲公司\x01\xF4" "E01"), 10, 0x01}} << "往来单位C1的余额不符";
        QTest::newRow("goods price at the cap read beyond it")
            << QList<Flip>{{"Qrx_YsyfPayItem", QByteArray("\x00\x03\x8D\x7E\xA4\xC6\x80\x00", 8), 0, 0x01}}
            << "单据YS00000004的商品明细中有单价或金额超出了±10,000,000,000,000.00";
        // 甲 (E7 94 B2) read as 申 (E7 94 B3): the partner's documents and its settlement
        // still carry its name.
        QTest::newRow("partner name 甲公司 read as 申公司")
            << QList<Flip>{{"Qrx_YsyfCorp", QByteArray("C1甲公司"), 4, 0x01}}
            << "单据YF00000001的单位名称“甲公司”与往来单位C1的名称“申公司”不符";
        QTest::newRow("partner name no longer UTF-8")
            << QList<Flip>{{"Qrx_YsyfCorp", QByteArray("C1甲公司"), 2, 0x40}} << "往来单位C1中有一段文字不是有效的 UTF-8 编码";
        // In the record's header the serial types of FYsSum and FYfSum stand side by side:
        // 08 (the integer 0, no bytes) and 02 (two bytes, the 4.00). 08 read as 09 is the
        // integer 1: the payable holds 0.01 in the receivable column.
        QTest::newRow("payable's receivable column 0.00 read as 0.01")
            << QList<Flip>{{"Qrx_YsyfPay", QByteArray("\x21\x21\x19\x11\x1F\x08\x02\x13"), 5, 0x01}}
            << "单据YF00000001是进货单据，应收金额一栏却存有0.01（只能是0）";
        // The goods line of YS00000005: quantity "183", price 125 (one byte), amount 22875
        // (two bytes 59 5B).
        QTest::newRow("goods line amount 228.75 read as 228.74")
            << QList<Flip>{{"Qrx_YsyfPayItem", QByteArray("183\x7D\x59\x5B"), 5, 0x01}}
            << "单据YS00000005的金额228.75与其商品明细的金额之和228.74不符";
        QTest::newRow("quantity 183 read as 18 and a control character")
            << QList<Flip>{{"Qrx_YsyfPayItem", QByteArray("个183\x7D"), 5, 0x20}}
            << "单据YS00000005的商品明细的数量中有控制字符U+0013";
        // Due date, settled flag "0" and entry form "1" (goods lines) follow each other.
        QTest::newRow("goods lines flag 1 read as 0")
            << QList<Flip>{{"Qrx_YsyfPay", QByteArray("2025-03-0501"), 11, 0x01}}
            << "单据YS00000005不是按商品明细录入的单据，却有1条商品明细";
    }
    void refusesBooksBrokenInsideARecord()
    {
        QFETCH(QList<Flip>, flips);
        QFETCH(QString, named);
        TestEnv env;
        writeFlipBooks(env.db());
        const QString file = backup::prepareBackupFolder() + "/b.mdb";
        backup::backupOpenSet(file);
        addEmployee(env.db(), "E2");
        for (const Flip &f : flips)
            QVERIFY2(flipBitsInRecord(file, f.name, f.pattern, f.offset, quint8(f.mask)) > 1, qPrintable(f.name));
        QCOMPARE(readOnce(file, "PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        const QByteArray chosen = fileBytes(file);
        const QByteArray books = fileBytes(appState().currentDbPath);
        try {
            backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
            QFAIL("restored");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("已损坏，不能用来恢复。\n（帐目检查发现：") + named), qPrintable(e.message()));
        }
        QCOMPARE(fileBytes(file), chosen);
        QCOMPARE(fileBytes(appState().currentDbPath), books);
        QVERIFY(!QFileInfo::exists(safetyPath()));
        checkBooks({"E01", "E2"});
    }

    // A backup that another program changed into what no save writes (a partner name
    // that its documents or settlements no longer share, a date that is no day, a
    // control character in a date): refused as damaged, what is wrong named.
    void refusesWhatNoSaveWrites_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        QTest::newRow("partner's own name") << "UPDATE Qrx_YsyfCorp SET FCorpName = '甲公斯' WHERE FCorpCode = 'C1'"
                                            << "单据YF00000001的单位名称“甲公司”与往来单位C1的名称“甲公斯”不符";
        QTest::newRow("a document's partner name")
            << "UPDATE Qrx_YsyfPay SET FCorpName = '乙公司' WHERE FPayId = 'YS00000003'"
            << "单据YS00000003的单位名称“乙公司”与往来单位C1的名称“甲公司”不符";
        QTest::newRow("a settlement's partner name") << "UPDATE Qrx_YsyfJz SET FJzCorpName = '甲公斯'"
                                                     << "结帐单JZ00000001的单位名称“甲公斯”与往来单位C1的名称“甲公司”不符";
        QTest::newRow("document date 2025-02-30")
            << "UPDATE Qrx_YsyfPay SET FPayDate = '2025-02-30' WHERE FPayId = 'YS00000003'"
            << "单据YS00000003的单据日期“2025-02-30”不是有效的日期";
        QTest::newRow("payment term 2025-04-31")
            << "UPDATE Qrx_YsyfPay SET FReturnDate = '2025-04-31' WHERE FPayId = 'YS00000003'"
            << "单据YS00000003的收付款期限“2025-04-31”不是有效的日期";
        QTest::newRow("no payment term") << "UPDATE Qrx_YsyfPay SET FReturnDate = NULL WHERE FPayId = 'YS00000003'"
                                         << "单据YS00000003的收付款期限“（空）”不是有效的日期";
        QTest::newRow("settlement date 2025-02-29") << "UPDATE Qrx_YsyfJz SET FJzDate = '2025-02-29'"
                                                    << "结帐单JZ00000001的结帐日期“2025-02-29”不是有效的日期";
        QTest::newRow("settlement date with a DEL") << "UPDATE Qrx_YsyfJz SET FJzDate = '2025-03-0' || char(127)"
                                                    << "结帐单JZ00000001的结帐日期中有控制字符U+007F，这里不会存入控制字符";
    }
    void refusesWhatNoSaveWrites()
    {
        QFETCH(QString, change);
        QFETCH(QString, named);
        TestEnv env;
        writeFlipBooks(env.db());
        const QString file = backup::prepareBackupFolder() + "/b.mdb";
        backup::backupOpenSet(file);
        addEmployee(env.db(), "E2");
        Database::openExisting(file, Database::Kind::AccountSet)->exec(change);
        const QByteArray books = fileBytes(appState().currentDbPath);
        try {
            backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
            QFAIL("restored");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().endsWith(QStringLiteral("已损坏，不能用来恢复。\n（帐目检查发现：") + named + QStringLiteral("）")),
                     qPrintable(e.message()));
        }
        QCOMPARE(fileBytes(appState().currentDbPath), books);
        QVERIFY(!QFileInfo::exists(safetyPath()));
        checkBooks({"E01", "E2"});
    }

    // What saves write stays restorable: the settlements of a partner that was deleted
    // after a clean-up took its documents, its code then given to a new partner of
    // another name, keep the old name.
    void settlementsOfADeletedPartnerRestore()
    {
        TestEnv env;
        Database &db = env.db();
        db.exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E01', '张三')");
        Work w(db);
        QCOMPARE(corp::addCorp(db, w.partner("C1", "甲公司", 0), QDate(2025, 1, 5)).status, corp::SaveStatus::Saved);
        const QString a = w.document(DocKind::Receivable, "C1", QDate(2025, 1, 10), {}, "30.00");
        QVERIFY(!a.isEmpty());
        w.settle("C1", QDate(2025, 3, 1), {{a, 0}});
        QCOMPARE(books::cleanUp(db, QDate(2025, 2, 1)).documents, 1);
        QCOMPARE(corp::deleteCorp(db, "C1"), corp::DeleteStatus::Deleted);
        QCOMPARE(corp::addCorp(db, w.partner("C1", "乙公司", 0), QDate(2025, 4, 1)).status, corp::SaveStatus::Saved);
        QVERIFY(!w.document(DocKind::Receivable, "C1", QDate(2025, 4, 2), {}, "5.00").isEmpty());
        QCOMPARE(env.value("SELECT FJzCorpName FROM Qrx_YsyfJz").toString(), QStringLiteral("甲公司"));
        const QString file = backup::prepareBackupFolder() + "/b.mdb";
        backup::backupOpenSet(file);
        try {
            QCOMPARE(backup::restoreOpenSet(file, {}, QDate(2026, 1, 2)).unevenDocuments, QStringList());
        } catch (const SqlError &e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // Every kind of work through the services (opening balances entered, imported and
    // changed, documents with goods lines or amounts, returns, edits, deletions,
    // settlements in full and in part, partners deleted, random work, a clean-up and
    // work after it), then a backup: it restores, with the books as they were.
    void backupAfterEveryKindOfWorkRestores()
    {
        TestEnv env;
        Database &db = env.db();
        BooksChaos chaos(db, 20261213); // employees E01 张三, E02 李四; partners C01 to C04
        chaos.setUp();
        Work w(db);
        const QDate today(2025, 1, 5);
        using corp::SaveStatus;
        QCOMPARE(corp::addCorp(db, w.partner("C1", "甲公司", 123456), today).status, SaveStatus::Saved);
        QCOMPARE(corp::addCorp(db, w.partner("C2", "乙公司𠮷", -50000), today).status, SaveStatus::Saved);
        QCOMPARE(corp::addCorp(db, w.partner("C3", "丙公司", 0), today).status, SaveStatus::Saved);
        QCOMPARE(corp::addCorp(db, w.partner("C4", "丁公司", 30000), today).status, SaveStatus::Saved);
        // Imported opening balances: I1 is saved in its entry window afterwards, I2 never.
        xls::Sheet sheet;
        for (const auto &[code, amount] : {std::pair{"I1", 800.0}, {"I2", -250.0}, {"I3", 0.0}}) {
            QVector<xls::Cell> row(13);
            row[0] = textCell(QString::fromLatin1(code));
            row[1] = textCell(QStringLiteral("导入") + QString::fromLatin1(code));
            row[5] = numberCell(amount);
            row[12] = textCell(QStringLiteral("张三"));
            sheet.rows << row;
        }
        QCOMPARE(sheetimport::importSheet(db, ImportKind::Corp, sheet).outcome, sheetimport::Outcome::Imported);
        QCOMPARE(corp::updateCorp(db, w.partner("I1", "导入I1", 80000), today).status, SaveStatus::Saved);
        QCOMPARE(corp::updateCorp(db, w.partner("C4", "丁公司", -30000), today).status, SaveStatus::Saved);
        QCOMPARE(corp::updateCorp(db, w.partner("C3", "丙公司", 5000), today).status, SaveStatus::Saved);
        QCOMPARE(corp::updateCorp(db, w.partner("C3", "丙公司", 0), today).status, SaveStatus::Saved);
        QCOMPARE(corp::addCorp(db, w.partner("C5", "戊公司", 7700), today).status, SaveStatus::Saved);
        QCOMPARE(corp::deleteCorp(db, "C5"), corp::DeleteStatus::Deleted);

        const QString a = w.document(DocKind::Receivable, "C1", QDate(2025, 2, 1),
                                     {{"SP1", "2", "10.50"}, {"SP2", "-1", "3.00"}, {"SP3", "1.5", "7.77"}});
        const QString b = w.document(DocKind::Receivable, "C1", QDate(2025, 3, 1), {}, "99.99");
        const QString c = w.document(DocKind::Payable, "C1", QDate(2025, 3, 2), {}, "45.00");
        const QString zero = w.document(DocKind::Receivable, "C1", QDate(2025, 3, 3), {}, "0");
        const QString e = w.document(DocKind::Payable, "C2", QDate(2025, 2, 10), {{"SP1", "100", "1.25"}});
        const QString f = w.document(DocKind::Payable, "C2", QDate(2025, 2, 11), {}, "-20.00");
        // A remark ending in half a surrogate pair (pasted text cut short), as typed.
        const QString g = w.document(DocKind::Receivable, "I1", QDate(2025, 8, 1), {}, "100.00",
                                     QStringLiteral("备注") + QChar(0xD83D));
        const QString h = w.document(DocKind::Receivable, "C2", QDate(2025, 2, 12), {}, "12.00");
        for (const QString &n : {a, b, c, zero, e, f, g, h})
            QVERIFY(!n.isEmpty());
        DocumentDraft edit;
        edit.isNew = false;
        edit.number = b;
        edit.payDate = QDate(2025, 3, 1);
        edit.returnDate = QDate(2025, 4, 1);
        edit.corpCode = "C1";
        edit.corpName = "甲公司";
        edit.employeeCode = "E02";
        edit.employeeName = "李四";
        edit.withLines = false;
        edit.amount = AmountEntry::read("88.88");
        QVERIFY(saveDocument(db, edit).ok());
        QVERIFY(deleteDocument(db, h).ok());
        QVERIFY(deleteDocument(db, w.opening("C4")).ok());

        w.settle("C1", QDate(2025, 3, 10), {{w.opening("C1"), 0}, {a, 1000}});
        w.settle("C1", QDate(2025, 9, 1), {{a, 0}, {c, 0}});
        w.settle("C2", QDate(2025, 3, 10), {{w.opening("C2"), -20000}, {e, 0}, {f, 0}});
        w.settle("I1", QDate(2025, 8, 5), {{g, 5000}});
        for (int i = 0; i < 300; ++i)
            chaos.step();
        const books::CleanUpResult cleaned = books::cleanUp(db, QDate(2025, 7, 1));
        QVERIFY(cleaned.documents > 0 && cleaned.settlements > 0);
        const QString k = w.document(DocKind::Payable, "C2", QDate(2025, 10, 1), {{"SP9", "3", "33.33"}});
        w.settle("C2", QDate(2025, 10, 2), {{k, -3333}, {w.opening("C2"), 0}});
        QCOMPARE(corp::updateCorp(db, w.partner("C1", "甲公司（新）", 123456), today).status, SaveStatus::Saved);
        // Partly settled documents whose settlements the clean-up took: their settled sums
        // are no longer those of any settlement lines.
        QVERIFY(env.count("Qrx_YsyfPay", "FFinishSum <> 0 AND NOT EXISTS (SELECT 1 FROM Qrx_YsyfJzItem i "
                                         "WHERE i.FJzPayId = Qrx_YsyfPay.FPayId)") > 0);
        QCOMPARE(books::firstBrokenRule(db), QString());

        const QString file = backup::prepareBackupFolder() + "/b.mdb";
        backup::backupOpenSet(file);
        const QString books = "SELECT group_concat(FPayId || FFinished || FYsSum || FYfSum || FFinishSum, ',') FROM "
                              "(SELECT * FROM Qrx_YsyfPay ORDER BY FID)";
        const QString documents = env.value(books).toString();
        const QString totals = env.value("SELECT group_concat(FCorpCode || FCorpQCJE || FCorpYssum || FCorpYfsum, ',') "
                                         "FROM (SELECT * FROM Qrx_YsyfCorp ORDER BY FID)").toString();
        w.document(DocKind::Receivable, "C1", QDate(2025, 11, 1), {}, "1.00");
        backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
        QCOMPARE(env.value(books).toString(), documents);
        QCOMPARE(env.value("SELECT group_concat(FCorpCode || FCorpQCJE || FCorpYssum || FCorpYfsum, ',') "
                           "FROM (SELECT * FROM Qrx_YsyfCorp ORDER BY FID)").toString(), totals);
    }

    // Backups that earlier builds made, through their own services, of books that went
    // through the same kinds of work (a741dbd, the first with backups, had no import and
    // no clean-up yet); a remark ending in half a surrogate pair is stored as its three
    // bytes in all of them. They restore.
    //
    // 0196a39 and b6228fc stored a goods line's amount typed after a full-width or
    // no-break blank ("\u300012.50") as the line's amount and left it out of the
    // document's amount (b6228fc: YS00000001, a line of 12.50, amount 0.00; YS00000002,
    // lines 3.00 and 4.00, amount 3.00, partly settled; YF00000001, lines 8.00 and 6.25,
    // amount 8.00, settled; an amount alone typed so, YS00000003, is 0.00. 0196a39:
    // YS00000001, a line of 19.80, amount 0.00; YS00000002, lines 3.00 and 2.50, amount
    // 3.00, settled; an amount alone typed so). Such documents are restored as they are
    // and listed, every one; so are they after the books were opened by this build and
    // backed up again.
    void backupsOfEarlierBuildsRestore_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("uneven");
        for (const char *build : {"a741dbd", "3027a69", "203e63b", "1ca594b"})
            QTest::newRow(build) << QStringLiteral("tests/app/fixtures/backup-%1.mdb").arg(QLatin1String(build))
                                 << QStringList();
        QTest::newRow("0196a39, amounts after a wide blank")
            << QStringLiteral("tests/app/fixtures/backup-0196a39.mdb")
            << QStringList{QStringLiteral("YS00000001（单据金额0.00，商品明细之和19.80）"),
                           QStringLiteral("YS00000002（单据金额3.00，商品明细之和5.50，已结帐）")};
        QTest::newRow("b6228fc, amounts after a wide blank")
            << QStringLiteral("tests/app/fixtures/backup-b6228fc.mdb")
            << QStringList{QStringLiteral("YS00000001（单据金额0.00，商品明细之和12.50）"),
                           QStringLiteral("YS00000002（单据金额3.00，商品明细之和7.00，已结帐）"),
                           QStringLiteral("YF00000001（单据金额8.00，商品明细之和14.25，已结帐）")};
    }
    void backupsOfEarlierBuildsRestore()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, uneven);
        TestEnv env;
        const QString file = env.root() + "/old.mdb";
        QVERIFY(QFile::copy(sourcePath(fixture), file));
        const QString totals = "SELECT group_concat(FCorpCode || FCorpQCJE || FCorpYssum || FCorpYfsum, ',') "
                               "FROM (SELECT * FROM Qrx_YsyfCorp ORDER BY FID)";
        const QString documents = "SELECT group_concat(FPayId || FFinished || FYsSum || FYfSum || FFinishSum, ',') "
                                  "FROM (SELECT * FROM Qrx_YsyfPay ORDER BY FID)";
        const QString expected = readOnce(file, totals).toString();
        const QString expectedDocuments = readOnce(file, documents).toString();
        QVERIFY(readOnce(file, "SELECT count(*) FROM Qrx_YsyfJz").toInt() > 0);
        try {
            QCOMPARE(backup::restoreOpenSet(file, {}, QDate(2026, 1, 2)).unevenDocuments, uneven);
            QCOMPARE(env.value(totals).toString(), expected);
            QCOMPARE(env.value(documents).toString(), expectedDocuments);
            QCOMPARE(books::firstBrokenRule(dataDb()), QString());
            // Opened by this build, the books are backed up again: that backup restores too.
            const QString again = backup::prepareBackupFolder() + "/again.mdb";
            backup::backupOpenSet(again);
            QCOMPARE(backup::restoreOpenSet(again, {}, QDate(2026, 1, 2)).unevenDocuments, uneven);
            QCOMPARE(env.value(documents).toString(), expectedDocuments);
        } catch (const SqlError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(backup::unevenDocumentsMessage(uneven).isEmpty(), uneven.isEmpty());
        for (const QString &u : uneven)
            QVERIFY(backup::unevenDocumentsMessage(uneven).contains(u));
    }

    // Another connection of the program on the set: the file is not replaced
    // under it.
    void strayConnectionRefused()
    {
        TestEnv env;
        const QString file = prepare(env);
        auto stray = Database::openExisting(appState().currentDbPath, Database::Kind::AccountSet);
        QCOMPARE(employees(*stray).size(), 2);
        try {
            backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
            QFAIL("restored");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("其它连接")), qPrintable(e.message()));
        }
        checkBooks({"E1", "E2"});
        stray->close();
        backup::restoreOpenSet(file, {}, QDate(2026, 1, 2));
        checkBooks({"E1"});
    }
};
QRX_TEST_CLASS(RestoreTest)

#include "test_backup.moc"
