// Whole-file work killed at any moment: the first start, a backup, a restore and a
// new account set, each in a child process that is SIGKILLed at a random moment or
// at a named step. After every kill the next start finds sound books: the set opens,
// SYSDB.mdb lists only complete sets, the old books and the chosen backup each exist
// whole, and no temporary file of ours is left.
#include "TestMain.h"
#include "TestUtil.h"
#include "AppTestUtil.h"
#include "app/FrmCreatDB.h"
#include "app/Startup.h"
#include "app/services/AccountSetList.h"
#include "app/services/AccountSetService.h"
#include "app/services/BackupService.h"
#include "db/DbFile.h"
#include "db/FailPoint.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <limits>
#include <unistd.h>

namespace {

void say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

// The program's first start on the data folder arguments[0], up to the chooser;
// arguments[1] a named step to stop at (it then waits there to be killed) or "" and
// arguments[2] which pass of that step.
int firstStartChild(const QStringList &arguments)
{
    ScriptedPrompts prompts;
    Startup start(arguments.value(0));
    if (!start.acquireInstanceLock())
        return 4;
    failpoint::Scoped hook(stopAtStep(arguments.value(1), arguments.value(2).toInt()));
    say("ready");
    start.openSystemDatabase();
    say("done");
    return 0;
}
const int kFirstStart = TestRegistry::addChild("first-start", firstStartChild);

// One whole-file operation on the data folder arguments[1], with the default set open
// as start-up opens it: arguments[0] is "backup", "restore" or "newset", arguments[2]
// its file (the backup's target, the file to restore, the new set), arguments[3] a
// named step to stop at (it then waits there to be killed) or "" and arguments[4]
// which pass of that step.
int fileOperationChild(const QStringList &a)
{
    ScriptedPrompts prompts;
    Startup start(a.value(1));
    if (!start.acquireInstanceLock())
        return 4;
    try {
        start.openSystemDatabase();
        appState().currentDbPath = appState().paths.defaultAccountSet();
        start.openAccountSet();
        failpoint::Scoped hook(stopAtStep(a.value(3), a.value(4).toInt()));
        say("ready");
        if (a[0] == QLatin1String("backup")) {
            backup::backupOpenSet(a[2]);
        } else if (a[0] == QLatin1String("restore")) {
            backup::restoreOpenSet(a[2]);
        } else {
            accountsets::NewSetRequest r;
            r.name = QStringLiteral("新帐套");
            r.path = a[2];
            r.inherit = true;
            r.sourcePath = appState().paths.defaultAccountSet();
            r.keepEmployees = true;
            accountsets::createSet(systemDb(), appState().paths, r);
        }
    } catch (const SqlError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 3;
    }
    say("done");
    return 0;
}
const int kFileOperation = TestRegistry::addChild("file-operation", fileOperationChild);

// Starts a child; returns once it said "ready" (or stopped at its step when stop).
bool startChild(QProcess &child, const QStringList &arguments, const char *until)
{
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + arguments);
    if (!child.waitForStarted(kPatienceMs))
        return false;
    QByteArray out;
    while (!out.contains(until)) {
        if (!child.waitForReadyRead(kPatienceMs))
            return false;
        out += child.readAllStandardOutput();
    }
    return true;
}

void killChild(QProcess &child)
{
    child.kill();
    child.waitForFinished(kPatienceMs);
}

// Our temporary files (and journals beside them) in folder. A journal beside a set
// is SQLite's own: the set's next opening rolls it back.
QStringList leftovers(const QString &folder)
{
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (dbfile::isOurTemp(name))
            out << name;
    return out;
}

// The employee codes of an account set, in order; empty when the file is not a
// sound account set (it then fails the check with a message).
QStringList employeesIn(const QString &path, QString *problem = nullptr)
{
    try {
        auto db = Database::openExisting(path, Database::Kind::AccountSet);
        const QString check = db->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok")) {
            if (problem)
                *problem = check;
            return {};
        }
        QStringList codes;
        Rows rows = db->exec(QStringLiteral("SELECT FCode FROM Qrx_YsyfEmployee ORDER BY FID"));
        while (rows.next())
            codes << textOf(rows.value(0));
        return codes;
    } catch (const SqlError &e) {
        if (problem)
            *problem = e.message();
        return {};
    }
}

QStringList codes(const QString &prefix, int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << prefix + QString::number(i);
    return out;
}

void addEmployees(const QString &setPath, const QStringList &list)
{
    auto db = Database::openExisting(setPath, Database::Kind::AccountSet);
    Transaction t(*db);
    for (const QString &c : list)
        db->exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName, FRemark) VALUES (?, ?, ?)"),
                 {c, QStringLiteral("员工") + c, QString(80, QLatin1Char('x'))});
    t.commit();
}

// A data folder as the first start leaves it, its default set holding the employees given.
void makeDataFolder(const QString &root, const QStringList &employees)
{
    {
        Startup s(root);
        s.openSystemDatabase();
    }
    resetAppState();
    addEmployees(root + QStringLiteral("/QrxData/Qrxdata.mdb"), employees);
}

// The next start of the program on root, as far as the chooser (which must show the
// default set first). Returns the listed sets.
QVector<accountsets::AccountSet> nextStart(const QString &root)
{
    QVector<accountsets::AccountSet> sets;
    {
        Startup s(root);
        if (!s.acquireInstanceLock())
            return sets;
        s.openSystemDatabase();
        FrmCreatDB chooser;
        if (chooser.grid()->GetText(1, 1) == QStringLiteral("默认帐套"))
            sets = accountsets::listSets(systemDb());
    }
    resetAppState();
    return sets;
}

// Runs one whole-file operation of fileOperationChild on root and kills it: at the
// named step (which pass of it), or without a step at a random moment up to
// maxMicroseconds after it began (pass seeds the moment).
bool runAndKill(const QString &operation, const QString &root, const QString &file, const QString &point, int pass,
                quint32 maxMicroseconds)
{
    QProcess child;
    QStringList arguments{QStringLiteral("file-operation"), operation, root, file};
    if (point.isEmpty()) {
        if (!startChild(child, arguments, "ready"))
            return false;
        QThread::usleep(QRandomGenerator(quint32(pass) + qHash(operation)).bounded(maxMicroseconds));
    } else if (!startChild(child, arguments + QStringList{point, QString::number(pass)}, "stopped")) {
        return false;
    }
    killChild(child);
    return true;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The next start after a first start on root was killed: the default set alone is
// listed, both databases are sound, and no temporary file of ours is left.
void checkNextStartAfterFirst(const QString &root)
{
    const QString sys = root + QStringLiteral("/SYSDB.mdb");
    const QString set = root + QStringLiteral("/QrxData/Qrxdata.mdb");
    const auto sets = nextStart(root);
    QCOMPARE(sets.size(), 1);
    QCOMPARE(sets[0].path, set);
    QString problem;
    QVERIFY2(employeesIn(set, &problem).isEmpty() && problem.isEmpty(), qPrintable(problem));
    auto sysDb = Database::openExisting(sys, Database::Kind::System);
    QCOMPARE(sysDb->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QVERIFY(leftovers(root).isEmpty() && leftovers(root + QStringLiteral("/QrxData")).isEmpty());
    // What the register still names (the next start's own files) is in place already.
    for (const QByteArray &line : bytesOf(root + QStringLiteral("/qrxtemp.lst")).split('\n'))
        QVERIFY2(line.isEmpty() || !QFileInfo::exists(QFile::decodeName(line)), line.constData());
}

// A step to stop at (empty: a random moment) and which pass of it.
struct Step {
    const char *point;
    int pass;
};

} // namespace

class KilledFileWorkTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { resetAppState(); }

    // The first start stopped and killed at each step of making its two databases,
    // the default set first and then SYSDB.mdb.
    void firstStartKilled_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<int>("pass");
        const struct {
            const char *point, *what;
        } steps[] = {{"temp.noted", "temporary file noted in the register"},
                     {"create.temp", "temporary file made, empty"},
                     {"create.inside", "inside the transaction that fills it"},
                     {"create.written", "written, not yet in place"}};
        for (int pass : {1, 2})
            for (const auto &step : steps)
                QTest::addRow("%s: %s", pass == 1 ? "default set" : "SYSDB.mdb", step.what) << step.point << pass;
    }
    void firstStartKilled()
    {
        QFETCH(QString, point);
        QFETCH(int, pass);
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        const QString root = dir.filePath(QStringLiteral("data"));
        QProcess child;
        QVERIFY(startChild(child, {QStringLiteral("first-start"), root, point, QString::number(pass)}, "stopped"));
        killChild(child);
        // Stopped where the row says: SYSDB.mdb not yet there, the default set only after its own pass.
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/SYSDB.mdb")));
        QCOMPARE(QFileInfo::exists(root + QStringLiteral("/QrxData/Qrxdata.mdb")), pass == 2);
        checkNextStartAfterFirst(root);
    }

    // 100 kills at random moments of the very first start. How many of them land
    // inside its file work depends on the machine; each one must leave a start
    // that goes on soundly.
    void firstStartKilledAnywhere()
    {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        // How long the first start's files take here: kills are spread over it and a bit beyond.
        qint64 span = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            QProcess child;
            QVERIFY(startChild(child, {QStringLiteral("first-start"), dir.filePath(QStringLiteral("calibrate%1").arg(run))},
                               "ready"));
            QElapsedTimer t;
            t.start();
            QVERIFY(child.waitForFinished(kPatienceMs));
            span = qMin(span, qMax<qint64>(t.nsecsElapsed() / 1000, 2000));
        }
        QRandomGenerator rng(20261212);
        int interrupted = 0;
        for (int kill = 0; kill < 100; ++kill) {
            const QString root = dir.filePath(QStringLiteral("run%1").arg(kill));
            QProcess child;
            QVERIFY(startChild(child, {QStringLiteral("first-start"), root}, "ready"));
            QThread::usleep(rng.bounded(quint32(span * 3 / 2)));
            killChild(child);
            if (!QFileInfo::exists(root + QStringLiteral("/SYSDB.mdb")) || !leftovers(root).isEmpty()
                || !leftovers(root + QStringLiteral("/QrxData")).isEmpty())
                ++interrupted;
            checkNextStartAfterFirst(root);
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d of 100 kills interrupted the first start's files", interrupted);
    }

    // The backup, killed at each step and at random moments: the books as they were,
    // the older backup of that name either whole or replaced by a whole new one.
    void backupKilled_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<int>("pass");
        QTest::newRow("while copying") << "copy.step" << 1;
        QTest::newRow("copy complete, not yet in place") << "backup.copied" << 1;
        for (int i = 0; i < 6; ++i)
            QTest::addRow("random %d", i) << QString() << i;
    }
    void backupKilled()
    {
        QFETCH(QString, point);
        QFETCH(int, pass);
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        const QString root = dir.path();
        const QStringList books = codes(QStringLiteral("E"), 3000);
        makeDataFolder(root, books);
        const QString set = root + QStringLiteral("/QrxData/Qrxdata.mdb");
        const QString target = root + QStringLiteral("/Backup/26-01-01.mdb");
        QDir().mkpath(root + QStringLiteral("/Backup"));
        QVERIFY(QFile::copy(set, target));
        addEmployees(target, {QStringLiteral("OLD")});

        QVERIFY(runAndKill(QStringLiteral("backup"), root, target, point, pass, 60000u));

        const auto sets = nextStart(root);
        QCOMPARE(sets.size(), 1);
        QCOMPARE(employeesIn(set), books);
        const QStringList backedUp = employeesIn(target);
        QVERIFY2(backedUp == books || backedUp == books + QStringList{QStringLiteral("OLD")},
                 qPrintable(QString::number(backedUp.size())));
        for (const QString &folder : {root, root + QStringLiteral("/QrxData"), root + QStringLiteral("/Backup")})
            QCOMPARE(leftovers(folder), QStringList{});
    }

    // The restore from the day's safety copy, killed at each step (the one between its
    // two moves included) and at random moments: the set holds either the books as
    // they were or the chosen ones, the books as they were exist whole (in the set or
    // in a new safety copy), and the chosen file is never touched.
    void restoreKilled_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<int>("pass");
        QTest::newRow("copying the chosen file") << "copy.step" << 1;
        QTest::newRow("chosen copy checked") << "restore.checked" << 1;
        QTest::newRow("connection closed") << "restore.closed" << 1;
        QTest::newRow("saving the books as they were") << "copy.step" << 2;
        QTest::newRow("between the two moves") << "restore.saved" << 1;
        QTest::newRow("replaced, not yet open") << "restore.replaced" << 1;
        QTest::newRow("open again") << "restore.reopened" << 1;
        for (int i = 0; i < 6; ++i)
            QTest::addRow("random %d", i) << QString() << i;
    }
    void restoreKilled()
    {
        QFETCH(QString, point);
        QFETCH(int, pass);
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        const QString root = dir.path();
        const QStringList before = codes(QStringLiteral("A"), 3000);
        makeDataFolder(root, before);
        const QString set = root + QStringLiteral("/QrxData/Qrxdata.mdb");
        // The chosen file is the day's first safety copy, holding other books.
        const QString chosen = AppPaths(root).restoreSafetyCopy(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        QVERIFY(QFile::copy(set, chosen));
        {
            auto db = Database::openExisting(chosen, Database::Kind::AccountSet);
            db->exec(QStringLiteral("DELETE FROM Qrx_YsyfEmployee WHERE FCode > 'A2'"));
        }
        const QStringList chosenBooks = employeesIn(chosen);
        QVERIFY(!chosenBooks.isEmpty() && chosenBooks != before);
        const QByteArray chosenBytes = bytesOf(chosen);

        QVERIFY(runAndKill(QStringLiteral("restore"), root, chosen, point, pass, 80000u));

        nextStart(root);
        const QStringList now = employeesIn(set);
        QVERIFY2(now == before || now == chosenBooks, qPrintable(QString::number(now.size())));
        QCOMPARE(bytesOf(chosen), chosenBytes);
        bool oldBooksWhole = now == before;
        for (const QString &name : QDir(root).entryList({QStringLiteral("qrxsysBack*.mdb")}, QDir::Files))
            oldBooksWhole = oldBooksWhole || employeesIn(root + u'/' + name) == before;
        QVERIFY(oldBooksWhole);
        for (const QString &folder : {root, root + QStringLiteral("/QrxData")})
            QCOMPARE(leftovers(folder), QStringList{});
    }

    // A new set by inheritance in a folder of its own, killed at each step and at
    // random moments: the next start shows either the new set listed and whole, or
    // no new set and no file of that name (which can then be made); SYSDB.mdb lists
    // only complete sets, and no temporary file is left there either.
    void newSetKilled_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<int>("pass");
        QTest::newRow("copying") << "copy.step" << 1;
        QTest::newRow("copied") << "newset.copied" << 1;
        QTest::newRow("pruned") << "newset.pruned" << 1;
        QTest::newRow("in place, not yet listed") << "newset.placed" << 1;
        QTest::newRow("listing, not yet committed") << "newset.registered" << 1;
        QTest::newRow("listed") << "newset.listed" << 1;
        for (int i = 0; i < 6; ++i)
            QTest::addRow("random %d", i) << QString() << i;
    }
    void newSetKilled()
    {
        QFETCH(QString, point);
        QFETCH(int, pass);
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        const QString root = dir.filePath(QStringLiteral("data"));
        const QStringList books = codes(QStringLiteral("E"), 3000);
        makeDataFolder(root, books);
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        const QString newSet = elsewhere + QStringLiteral("/新帐套.mdb");

        QVERIFY(runAndKill(QStringLiteral("newset"), root, newSet, point, pass, 60000u));

        const auto sets = nextStart(root);
        for (const accountsets::AccountSet &s : sets) {
            QString problem;
            const QStringList listed = employeesIn(s.path, &problem);
            QVERIFY2(problem.isEmpty(), qPrintable(s.name + QStringLiteral(": ") + problem));
            QCOMPARE(listed, books);
        }
        QVERIFY(sets.size() == 1 || sets.size() == 2);
        if (sets.size() == 2) {
            QCOMPARE(sets[1].name, QStringLiteral("新帐套"));
            QCOMPARE(sets[1].path, QDir::toNativeSeparators(newSet));
        } else {
            QVERIFY(!QFileInfo::exists(newSet));
        }
        QCOMPARE(employeesIn(root + QStringLiteral("/QrxData/Qrxdata.mdb")), books);
        QCOMPARE(leftovers(elsewhere), QStringList{});
        QCOMPARE(leftovers(root), QStringList{});

        if (sets.size() == 1) {
            // Nothing stands in the way of making the set again.
            QProcess again;
            QVERIFY(startChild(again, {QStringLiteral("file-operation"), QStringLiteral("newset"), root, newSet}, "ready"));
            QVERIFY(again.waitForFinished(kPatienceMs));
            QVERIFY(again.readAllStandardOutput().contains("done"));
            const auto now = nextStart(root);
            QCOMPARE(now.size(), 2);
            QCOMPARE(employeesIn(newSet), books);
        }
    }
};
QRX_TEST_CLASS(KilledFileWorkTest)

#include "test_kills.moc"
