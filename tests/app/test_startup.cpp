#include "AppTestUtil.h"
#include "FileRights.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "app/FrmCreatDB.h"
#include "core/AppState.h"
#include "app/frmLogin.h"
#include "app/FrmMain.h"
#include "app/FrmSystemInfo.h"
#include "app/Startup.h"
#include "core/Language.h"
#include "app/services/AccountSetService.h"
#include "db/DbFile.h"
#include "db/FailPoint.h"
#include "widgets/DateBox.h"
#include "widgets/SideBar.h"

#include "widgets/Prompt.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QCryptographicHash>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLockFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTreeView>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Registers a further account set in the system database of root.
void registerSet(const QString &root, const QString &name, const QString &path)
{
    auto sys = Database::openExisting(root + QStringLiteral("/SYSDB.mdb"), Database::Kind::System);
    sys->exec(QStringLiteral("INSERT INTO Qrx_YsyfSystem (FDbName, FDbPath) VALUES (?, ?)"), {name, path});
}

// A data folder as a first run leaves it.
void firstRunFolder(const QString &root)
{
    Startup s(root);
    s.openSystemDatabase();
    resetAppState();
}

// Picks list row `row` in the chooser that shows next and presses "确定".
void chooseRow(int row, std::function<void()> then = {})
{
    onModal<FrmCreatDB>([row, then](FrmCreatDB *c) {
        clickCell(c->grid(), 1, row);
        if (then)
            then();
        child<QPushButton>(c, "Command4")->click();
    });
}

// The permission bits of a file or folder.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A start with a disk full to the last byte: a small tmpfs of this child's own (in a
// mount namespace of its own) at the folder arguments[1]. arguments[0] "lock": the
// data folder is on that disk; the start goes as far as its instance lock. "set":
// the data folder arguments[2] is elsewhere, the set arguments[3] is copied onto
// the disk before it fills, and the start opens it as the chosen set (online).
// Prints what the start says, or what it stored and kept.
int fullDiskStartChild(const QStringList &arguments)
{
    const QByteArray mountPoint = QFile::encodeName(arguments.value(1));
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0) {
        std::printf("no tmpfs: %s\n", std::strerror(errno));
        return 5;
    }
    const bool lockOnly = arguments[0] == QLatin1String("lock");
    const QString root = lockOnly ? arguments[1] + QStringLiteral("/qrx") : arguments[2];
    const QString set = arguments[1] + QStringLiteral("/set.mdb");
    QDir().mkpath(root);
    if (!lockOnly && !QFile::copy(arguments[3], set))
        return 6;
    {
        const int fd = ::open((mountPoint + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
        const std::vector<char> block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    ScriptedPrompts prompts;
    Startup start(root);
    try {
        if (!start.acquireInstanceLock()) {
            std::printf("held by another copy\n");
            return 0;
        }
        if (lockOnly) {
            std::printf("locked\n");
            return 0;
        }
        start.setOnlineTest([] { return true; });
        start.openSystemDatabase();
        appState().currentDbPath = set;
        start.openAccountSet();
        std::printf("opened, stored %d, online %d, %d messages\n",
                    dataDb().scalar(QStringLiteral("SELECT FIsConnectNet FROM Qrx_YsyfSystem")).toInt(),
                    int(appState().isConnectNet), int(prompts.messages().size()));
    } catch (const SqlError &e) {
        std::printf("%s\n", e.message().toUtf8().constData());
    }
    resetAppState();
    return 0;
}
const int kFullDiskStart = TestRegistry::addChild("full-disk-start", fullDiskStartChild);

// The modification time of a file or folder.
bool setModified(const QString &path, const QDateTime &when)
{
    const timespec t{time_t(when.toSecsSinceEpoch()), 0};
    const timespec times[2]{t, t};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// What the program's open dialog lists for a folder and an .xls file of 2000 bytes,
// both last changed on 13 December 2026 at 21:50: "folder: kind|date" and
// "file: kind|size|date".
QStringList fileDialogColumns()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("子文件夹"));
    const QString file = dir.filePath(QStringLiteral("数据.xls"));
    QDir().mkpath(folder);
    writeFile(file, QByteArray(2000, 'x'));
    const QDateTime when(QDate(2026, 12, 13), QTime(21, 50));
    if (!setModified(folder, when) || !setModified(file, when))
        return {QStringLiteral("no file times")};
    QStringList lines;
    onModal<QFileDialog>([&](QFileDialog *dialog) {
        // What the dialog's detail view shows: the file system's model, or a model over it.
        const auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        const QAbstractItemModel *shown = view ? view->model() : nullptr;
        const auto *over = qobject_cast<const QAbstractProxyModel *>(shown);
        const auto *files = qobject_cast<const QFileSystemModel *>(over ? over->sourceModel() : shown);
        if (!files) {
            lines << QStringLiteral("no list of files");
            dialog->reject();
            return;
        }
        auto cell = [&](const QString &path, int column) {
            const QModelIndex index = files->index(path, column);
            return (over ? over->mapFromSource(index) : index).data().toString();
        };
        // The list fills on a thread of its own: the kinds come last.
        if (!QTest::qWaitFor([&] { return !cell(folder, 2).isEmpty() && !cell(file, 2).isEmpty(); }, kPatienceMs))
            lines << QStringLiteral("the list never filled");
        lines << QStringLiteral("folder: %1|%2").arg(cell(folder, 2), cell(folder, 3))
              << QStringLiteral("file: %1|%2|%3").arg(cell(file, 2), cell(file, 1), cell(file, 3));
        dialog->reject();
    });
    QtPromptService real;
    real.openFile(QString(), QStringLiteral("电子表格(*.xls)|*.xls"), dir.path());
    return lines;
}

// A start on a machine whose locale is not Chinese (the parent sets LANG and LC_ALL of
// another language): the locale the process starts with, then the program's own
// settings, and what the windows show after them, one line each: the system locale,
// a date box's calendar (its month and its day names), a standard button box, a
// message box's standard buttons, a number with group separators, a long date, the
// open dialog's list (fileDialogColumns), and what a write says that finds the disk full
// (SQLite's page limit stands in for it) or the set read-only.
int foreignLocaleChild(const QStringList &)
{
    QLocale::setDefault(QLocale::system()); // as a process starts, before the program's settings
    configureApplication();
    std::printf("system: %s\n", qPrintable(QLocale::system().name()));
    DateBox box;
    box.setDate(QDate(2026, 12, 10));
    QCalendarWidget *calendar = box.calendarWidget();
    std::printf("month: %s\n", qPrintable(calendar->findChild<QToolButton *>("qt_calendar_monthbutton")->text()));
    QStringList days;
    const QAbstractItemModel *model = calendar->findChild<QTableView *>("qt_calendar_calendarview")->model();
    // Row 0 holds the day names; column 0 the week numbers, when shown.
    for (int c = 0; c <= 7; ++c)
        if (const QString day = model->index(0, c).data().toString(); !day.isEmpty())
            days << day;
    std::printf("days: %s\n", qPrintable(days.join(u' ')));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    std::printf("buttons: %s %s\n", qPrintable(buttons.button(QDialogButtonBox::Ok)->text()),
                qPrintable(buttons.button(QDialogButtonBox::Cancel)->text()));
    QMessageBox message(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    std::printf("message: %s %s\n", qPrintable(message.button(QMessageBox::Yes)->text()),
                qPrintable(message.button(QMessageBox::No)->text()));
    std::printf("number: %s\n", qPrintable(QLocale().toString(1234567.5, 'f', 2)));
    std::printf("date: %s\n", qPrintable(QLocale().toString(QDate(2026, 12, 10), QLocale::LongFormat)));
    for (const QString &line : fileDialogColumns())
        std::printf("%s\n", qPrintable(line));
    TestEnv env;
    const qint64 pages = env.db().scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    env.db().scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    try {
        Transaction t(env.db());
        for (int i = 1; i <= 2000; ++i)
            env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName, FRemark) VALUES (?, ?, ?)"),
                          {QStringLiteral("e%1").arg(i), QStringLiteral("名字"), QString(100, QLatin1Char('x'))});
        t.commit();
        std::printf("full: nothing refused\n");
    } catch (const SqlError &e) {
        std::printf("full: %s\n", qPrintable(e.message()));
    }
    env.db().exec(QStringLiteral("PRAGMA query_only = 1"));
    try {
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('r1', '甲')"));
        std::printf("read-only: nothing refused\n");
    } catch (const SqlError &e) {
        std::printf("read-only: %s\n", qPrintable(e.message()));
    }
    return 0;
}
const int kForeignLocale = TestRegistry::addChild("foreign-locale", foreignLocaleChild);

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { resetAppState(); }

    void firstRunOnEmptyFolder()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/data");
        ScriptedPrompts prompts;
        Startup startup(root);
        startup.setOnlineTest([] { return false; });
        const QString setPath = root + QStringLiteral("/QrxData/Qrxdata.mdb");

        QString listedName, listedPath;
        QStringList groupsEnabled;
        bool mainShown = false;
        onModal<FrmCreatDB>([&](FrmCreatDB *c) {
            listedName = c->grid()->GetText(1, 1);
            listedPath = c->grid()->GetText(2, 1);
            QCOMPARE(c->grid()->GetDataRowCount(), 1);
            onModal<frmLogin>([&](frmLogin *login) {
                onModal<FrmMain>([&](FrmMain *m) {
                    mainShown = true;
                    for (int g = 0; g < 5; ++g)
                        groupsEnabled << (m->sideBar()->isGroupEnabled(g) ? QStringLiteral("1") : QStringLiteral("0"));
                    m->close();
                });
                QTest::mouseClick(child<QLabel>(login, "Label3"), Qt::LeftButton);
            });
            clickCell(c->grid(), 2, 1);
            child<QPushButton>(c, "Command4")->click();
        });
        QCOMPARE(startup.run(), 0);

        QVERIFY(startup.wasFirstRun());
        QVERIFY(QFile::exists(root + QStringLiteral("/SYSDB.mdb")));
        QVERIFY(QFile::exists(setPath));
        QCOMPARE(listedName, QStringLiteral("默认帐套"));
        QCOMPARE(listedPath, QDir(root).absolutePath() + QStringLiteral("/QrxData/Qrxdata.mdb"));
        QVERIFY(mainShown);
        QCOMPARE(groupsEnabled.join(QString()), QStringLiteral("11111"));
        QCOMPARE(appState().operatorCode, QStringLiteral("001"));
        QCOMPARE(appState().operatorName, QStringLiteral("管理员"));
        QCOMPARE(appState().currentDbPath, listedPath);
        QVERIFY(prompts.messages().isEmpty());
        // shut-down closed both connections
        QVERIFY(!appState().dataDb->isOpen());
        QVERIFY(!appState().sysDb->isOpen());

        // The new set is a complete account set with its seeds.
        auto db = Database::openExisting(setPath, Database::Kind::AccountSet);
        QCOMPARE(db->scalar(QStringLiteral("SELECT FSoftVer FROM Qrx_YsyfSystem WHERE FID = 1")).toString(),
                 QStringLiteral("3.60"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT FIsConnectNet FROM Qrx_YsyfSystem WHERE FID = 1")).toInt(), 0);
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM Qrx_YsyfPrint")).toInt(), 10);
    }

    void laterRunKeepsTheList()
    {
        QTemporaryDir dir;
        firstRunFolder(dir.path());
        registerSet(dir.path(), QStringLiteral("第二帐套"), dir.path() + QStringLiteral("/b.mdb"));
        const QByteArray before = fileDigest(dir.path() + QStringLiteral("/SYSDB.mdb"));
        Startup s(dir.path());
        s.openSystemDatabase();
        QVERIFY(!s.wasFirstRun());
        QCOMPARE(appState().sysDb->scalar(QStringLiteral("SELECT count(*) FROM Qrx_YsyfSystem")).toInt(), 2);
        appState().sysDb->close();
        QCOMPARE(fileDigest(dir.path() + QStringLiteral("/SYSDB.mdb")), before);
    }

    void interruptedFirstRunKeepsTheDefaultSet()
    {
        // The default set exists (with data) but the system database does not.
        QTemporaryDir dir;
        const QString setPath = dir.path() + QStringLiteral("/QrxData/Qrxdata.mdb");
        QDir().mkpath(dir.path() + QStringLiteral("/QrxData"));
        Database::createAccountSet(setPath);
        {
            auto db = Database::openExisting(setPath, Database::Kind::AccountSet);
            db->exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E1', '留下')"));
        }
        Startup s(dir.path());
        s.openSystemDatabase();
        QVERIFY(s.wasFirstRun());
        auto db = Database::openExisting(setPath, Database::Kind::AccountSet);
        QCOMPARE(db->scalar(QStringLiteral("SELECT FName FROM Qrx_YsyfEmployee WHERE FCode = 'E1'")).toString(),
                 QStringLiteral("留下"));
        QCOMPARE(appState().sysDb->scalar(QStringLiteral("SELECT FDbPath FROM Qrx_YsyfSystem WHERE FID = 1")).toString(),
                 QDir(dir.path()).absolutePath() + QStringLiteral("/QrxData/Qrxdata.mdb"));
    }

    void folderWithApostropheAndPercent()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/it's 100%_data");
        ScriptedPrompts prompts;
        Startup startup(root);
        startup.setOnlineTest([] { return true; });
        QVERIFY(startup.acquireInstanceLock());
        startup.openSystemDatabase();
        const QString listed =
            appState().sysDb->scalar(QStringLiteral("SELECT FDbPath FROM Qrx_YsyfSystem WHERE FID = 1")).toString();
        QCOMPARE(listed, QDir(root).absolutePath() + QStringLiteral("/QrxData/Qrxdata.mdb"));
        appState().currentDbPath = listed;
        startup.openAccountSet();
        QVERIFY(appState().isConnectNet);
        QVERIFY(prompts.messages().isEmpty());
    }

    void onlineFlagIsStoredAtEveryStart_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QVariant>("before");
        QTest::newRow("offline") << false << QVariant(1);
        QTest::newRow("online") << true << QVariant(0);
        QTest::newRow("offline over null") << false << QVariant();
        QTest::newRow("online over null") << true << QVariant();
    }
    void onlineFlagIsStoredAtEveryStart()
    {
        QFETCH(bool, online);
        QFETCH(QVariant, before);
        QTemporaryDir dir;
        firstRunFolder(dir.path());
        const QString setPath = dir.path() + QStringLiteral("/QrxData/Qrxdata.mdb");
        {
            auto db = Database::openExisting(setPath, Database::Kind::AccountSet);
            db->exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FIsConnectNet = ?, FShowItem = NULL, FSoftVer = NULL"),
                     {before});
        }
        ScriptedPrompts prompts;
        Startup s(dir.path());
        s.setOnlineTest([online] { return online; });
        s.openSystemDatabase();
        appState().currentDbPath = setPath;
        appState().isConnectNet = !online;
        s.openAccountSet();
        QCOMPARE(appState().isConnectNet, online);
        QCOMPARE(dataDb().scalar(QStringLiteral("SELECT FIsConnectNet FROM Qrx_YsyfSystem WHERE FID = 1")).toInt(),
                 online ? 1 : 0);
        // Null settings read as empty texts
        QCOMPARE(appState().showItem, QString());
        QCOMPARE(appState().softVer, QString());
        QVERIFY(prompts.messages().isEmpty());
    }

    // A listed set that the user may not read (another user's, one whose rights keep
    // even its owner out, one in a folder the user may not enter) is told as a file that
    // cannot be read, and why, never as a file that is no account set or is missing.
    void unreadableSetToldWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("mode 0200") << "0200" << "这个文件的权限设置不允许读取";
        QTest::newRow("another user's file") << "other" << "这个文件属于另一个用户";
        QTest::newRow("in a folder the user may not enter") << "folder" << "的权限设置不允许您进入";
    }
    void unreadableSetToldWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        if (kind == "other" && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QTemporaryDir dir;
        firstRunFolder(dir.path());
        const QString setPath = dir.path() + QStringLiteral("/QrxData/Qrxdata.mdb");
        const QByteArray file = QFile::encodeName(setPath);
        const QByteArray folder = QFile::encodeName(dir.path() + QStringLiteral("/QrxData"));
        if (kind == "other")
            QCOMPARE(::chown(file.constData(), 65534, 65534), 0);
        if (kind == "folder")
            QCOMPARE(::chmod(folder.constData(), 0600), 0);
        else
            QCOMPARE(::chmod(file.constData(), kind == "other" ? 0600 : 0200), 0);
        ScriptedPrompts prompts;
        Startup s(dir.path());
        s.setOnlineTest([] { return false; });
        s.openSystemDatabase();
        appState().currentDbPath = setPath;
        const QString message = failureAsTheRightsSay([&] { s.openAccountSet(); });
        ::chmod(folder.constData(), 0700);
        ::chmod(file.constData(), 0600);
        QVERIFY2(message.startsWith(QStringLiteral("无法读取数据库文件“%1”：没有读取权限").arg(setPath)), qPrintable(message));
        QVERIFY2(message.contains(cause), qPrintable(message));
        if (kind == "folder")
            QVERIFY2(message.contains(QStringLiteral("它所在的文件夹“%1/QrxData”").arg(dir.path())), qPrintable(message));
        QVERIFY(!appState().dataDb);
    }

    // A set that refuses the note whether the machine is online for another reason
    // than a full disk or a read-only medium (here a trigger; a full disk: see
    // startOnAFullDisk): the failure shows under "错误提示" and the set stays closed.
    void onlineFlagRefusedForAnotherReasonShows()
    {
        QTemporaryDir dir;
        firstRunFolder(dir.path());
        const QString setPath = dir.path() + QStringLiteral("/QrxData/Qrxdata.mdb");
        {
            auto db = Database::openExisting(setPath, Database::Kind::AccountSet);
            db->exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FIsConnectNet = 0, FCorpName = '甲公司'"));
            db->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Qrx_YsyfSystem "
                                    "BEGIN SELECT RAISE(ABORT, '设置记录不许修改'); END"));
        }
        ScriptedPrompts prompts;
        WindowWatcher watcher({QStringLiteral("frmLogin")});
        Startup s(dir.path());
        s.setOnlineTest([] { return true; });
        chooseRow(1);
        QCOMPARE(s.run(), 1);
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.lastTitle(), QStringLiteral("错误提示"));
        QVERIFY2(prompts.lastMessage().contains(QStringLiteral("数据库操作没有完成")), qPrintable(prompts.lastMessage()));
        QVERIFY(!watcher.wasShown(QStringLiteral("frmLogin")));
        QVERIFY(!appState().dataDb);
    }

    // A chosen set whose file is gone or is no account set: the error under
    // "错误提示", no log-in window, and no file made or changed.
    void chosenFileCannotBeOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file deleted after it was listed") << "deleted";
        QTest::newRow("text file") << "text";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("sqlite without our tables") << "sqlite";
        QTest::newRow("the system database") << "system";
        QTest::newRow("a folder") << "folder";
    }
    void chosenFileCannotBeOpened()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        firstRunFolder(dir.path());
        QString path = dir.path() + QStringLiteral("/other.mdb");
        if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                f.write("Standard Jet DB\nnot ours at all\n");
        } else if (kind == QLatin1String("sqlite")) {
            const QString conn = QStringLiteral("foreign");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE notes (t TEXT)")));
                db.close();
            }
            QSqlDatabase::removeDatabase(conn);
        } else if (kind == QLatin1String("system")) {
            path = dir.path() + QStringLiteral("/SYSDB.mdb");
        } else if (kind == QLatin1String("deleted")) {
            Database::createAccountSet(path);
            QVERIFY(QFile::remove(path));
        } else {
            QVERIFY(QDir().mkpath(path));
        }
        registerSet(dir.path(), QStringLiteral("别的文件"), path);
        const QByteArray before = fileDigest(path);

        ScriptedPrompts prompts;
        WindowWatcher watcher({QStringLiteral("frmLogin"), QStringLiteral("FrmMain")});
        Startup s(dir.path());
        chooseRow(2);
        QCOMPARE(s.run(), 1);
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.lastTitle(), QStringLiteral("错误提示"));
        QVERIFY2(prompts.lastMessage().contains(QDir::toNativeSeparators(path)), qPrintable(prompts.lastMessage()));
        QVERIFY(!watcher.wasShown(QStringLiteral("frmLogin")));
        QVERIFY(appState().operatorCode.isEmpty());
        if (kind == QLatin1String("deleted"))
            QVERIFY(!QFile::exists(path));
        else if (kind != QLatin1String("system"))
            QCOMPARE(fileDigest(path), before);
    }

    void damagedSystemDatabase()
    {
        QTemporaryDir dir;
        const QString sys = dir.path() + QStringLiteral("/SYSDB.mdb");
        {
            QFile f(sys);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("garbage");
        }
        ScriptedPrompts prompts;
        WindowWatcher watcher({QStringLiteral("FrmCreatDB"), QStringLiteral("frmLogin")});
        Startup s(dir.path());
        QCOMPARE(s.run(), 1);
        QCOMPARE(prompts.lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(!watcher.wasShown(QStringLiteral("FrmCreatDB")));
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/QrxData/Qrxdata.mdb")));
        QCOMPARE(fileDigest(sys), QCryptographicHash::hash("garbage", QCryptographicHash::Sha256));
    }

    void chooserCloseBoxWithoutChoice()
    {
        QTemporaryDir dir;
        firstRunFolder(dir.path());
        ScriptedPrompts prompts;
        WindowWatcher watcher({QStringLiteral("frmLogin")});
        Startup s(dir.path());
        onModal<FrmCreatDB>([](FrmCreatDB *c) { c->close(); });
        QCOMPARE(s.run(), 1);
        QCOMPARE(prompts.messages(), QStringList{QStringLiteral("没有指定帐套数据库文件！")});
        QCOMPARE(prompts.lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(!watcher.wasShown(QStringLiteral("frmLogin")));
    }

    void chooserCloseBoxGoesOnWithTheChoice()
    {
        QTemporaryDir dir;
        firstRunFolder(dir.path());
        ScriptedPrompts prompts;
        WindowWatcher watcher({QStringLiteral("frmLogin")});
        Startup s(dir.path());
        s.setOnlineTest([] { return false; });
        onModal<FrmCreatDB>([](FrmCreatDB *c) {
            clickCell(c->grid(), 1, 1);
            c->close();
        });
        QCOMPARE(s.run(), 0); // the log-in window was shown (and closed by the watcher)
        QVERIFY(watcher.wasShown(QStringLiteral("frmLogin")));
        QVERIFY(prompts.messages().isEmpty());
    }

    void chooserCancelEndsTheProgram()
    {
        QTemporaryDir dir;
        firstRunFolder(dir.path());
        ScriptedPrompts prompts;
        WindowWatcher watcher({QStringLiteral("frmLogin")});
        Startup s(dir.path());
        onModal<FrmCreatDB>([](FrmCreatDB *c) {
            clickCell(c->grid(), 1, 1);
            child<QPushButton>(c, "Command5")->click();
        });
        QCOMPARE(s.run(), 0);
        QVERIFY(prompts.messages().isEmpty());
        QVERIFY(!watcher.wasShown(QStringLiteral("frmLogin")));
        QVERIFY(!appState().dataDb);
    }

    void loginCancelKeepsTheOnlineFlag()
    {
        QTemporaryDir dir;
        firstRunFolder(dir.path());
        ScriptedPrompts prompts;
        WindowWatcher watcher({QStringLiteral("FrmMain")});
        Startup s(dir.path());
        s.setOnlineTest([] { return true; });
        chooseRow(1, [] {
            onModal<frmLogin>([](frmLogin *l) { QTest::mouseClick(child<QLabel>(l, "Label5"), Qt::LeftButton); });
        });
        QCOMPARE(s.run(), 0);
        QVERIFY(!watcher.wasShown(QStringLiteral("FrmMain")));
        QVERIFY(appState().operatorCode.isEmpty());
        QCOMPARE(dataDb().scalar(QStringLiteral("SELECT FIsConnectNet FROM Qrx_YsyfSystem")).toInt(), 1);
    }

    void loginWindowThatCannotLoad()
    {
        QTemporaryDir dir;
        firstRunFolder(dir.path());
        {
            auto db = Database::openExisting(dir.path() + QStringLiteral("/QrxData/Qrxdata.mdb"),
                                             Database::Kind::AccountSet);
            db->exec(QStringLiteral("ALTER TABLE Qrx_YsyfLogin RENAME COLUMN FName TO FNameGone"));
        }
        ScriptedPrompts prompts;
        WindowWatcher watcher({QStringLiteral("frmLogin")});
        Startup s(dir.path());
        chooseRow(1);
        QCOMPARE(s.run(), 1);
        QCOMPARE(prompts.lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(!watcher.wasShown(QStringLiteral("frmLogin")));
    }

    void secondInstanceEndsSilently()
    {
        QTemporaryDir dir;
        ScriptedPrompts prompts;
        auto first = std::make_unique<Startup>(dir.path());
        QVERIFY(first->acquireInstanceLock());

        WindowWatcher watcher({QStringLiteral("FrmCreatDB"), QStringLiteral("frmLogin")});
        {
            Startup second(dir.path());
            QCOMPARE(second.run(), 0);
        }
        QVERIFY(watcher.shown().isEmpty());
        QVERIFY(prompts.messages().isEmpty());
        QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/SYSDB.mdb")));

        // Once the first instance has ended, a start goes ahead.
        first.reset();
        Startup third(dir.path());
        QVERIFY(third.acquireInstanceLock());
    }

    void secondProgramEndsSilentlyBesideTheFirst()
    {
        // The real program twice on one data folder: the first waits in the
        // chooser, the second ends at once with exit code 0 and the first goes on.
        const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/../qrx");
        QVERIFY2(QFileInfo::exists(exe), qPrintable(exe));
        QTemporaryDir home;
        const QString data = home.path() + QStringLiteral("/qrx");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(exe, {});
        QVERIFY(first.waitForStarted(kPatienceMs));
        // The first run has made both databases (the default set first, then the
        // list with its row 1 in one transaction) and shows the chooser.
        auto listed = [&data] {
            try {
                auto sys = Database::openExisting(data + QStringLiteral("/SYSDB.mdb"), Database::Kind::System);
                return sys->scalar(QStringLiteral("SELECT count(*) FROM Qrx_YsyfSystem")).toInt() == 1;
            } catch (const SqlError &) {
                return false;
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + QStringLiteral("/qrx.lock")) && listed(), kPatienceMs);
        const QByteArray sysBefore = fileDigest(data + QStringLiteral("/SYSDB.mdb"));
        const QByteArray setBefore = fileDigest(data + QStringLiteral("/QrxData/Qrxdata.mdb"));

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(exe, {});
        QVERIFY(second.waitForFinished(kPatienceMs));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(fileDigest(data + QStringLiteral("/SYSDB.mdb")), sysBefore);
        QCOMPARE(fileDigest(data + QStringLiteral("/QrxData/Qrxdata.mdb")), setBefore);
        first.kill();
        first.waitForFinished(kPatienceMs);
    }

    // A completely full disk: the start names the cause when it cannot make its lock
    // file; a set there (on a full USB stick) opens all the same, without the note
    // whether the machine is online.
    void startOnAFullDisk_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("said");
        QTest::newRow("the data folder's disk") << "lock" << "中建立锁文件：磁盘空间不足。";
        QTest::newRow("the chosen set's disk") << "set" << "opened, stored 0, online 1, 0 messages";
    }
    void startOnAFullDisk()
    {
        QFETCH(QString, mode);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("data"));
        const QString disk = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        firstRunFolder(root);
        const QString set = root + QStringLiteral("/QrxData/Qrxdata.mdb");
        Database::openExisting(set, Database::Kind::AccountSet)->exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FIsConnectNet = 0"));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QStringLiteral("full-disk-start"), mode, disk, root, set});
        QVERIFY(child.waitForFinished(kPatienceMs));
        const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        if (child.exitCode() == 5)
            QSKIP(qPrintable(QStringLiteral("a disk to fill needs a tmpfs of the test's own: ") + out));
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(out.contains(said), qPrintable(out));
    }

    // The start removes what its register names wherever it is (a temporary file
    // being written, a new set's file never listed) and every temporary file of ours
    // in the data folder. Elsewhere a file of that pattern that it never noted
    // (another copy's backup in progress, a file of the user's) stays, and so do a
    // set taken off the list and a file that took a noted file's name.
    void startRemovesOnlyWhatItLeft()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("data"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QStringList gone, kept;
        {
            ScriptedPrompts prompts;
            Startup s(root);
            QVERIFY(s.acquireInstanceLock());
            s.openSystemDatabase();
            for (const QString &name : {QStringLiteral("别处"), QStringLiteral("不要了")}) {
                accountsets::NewSetRequest r;
                r.name = name;
                r.path = elsewhere + u'/' + name + QStringLiteral(".mdb");
                accountsets::createSet(systemDb(), appState().paths, r);
                kept << r.path;
            }
            accountsets::removeSet(systemDb(), QStringLiteral("不要了")); // its file stays
            // What this run was writing when it stopped.
            QVERIFY(QDir().mkpath(root + QStringLiteral("/Backup")));
            gone << dbfile::createTempBeside(elsewhere + QStringLiteral("/备份.mdb"))
                 << dbfile::createTempBeside(root + QStringLiteral("/Backup/26-01-01.mdb"));
            // A file noted pending whose name a file of the user's took since.
            const QString noted = elsewhere + QStringLiteral("/换过.mdb");
            const QString tmp = dbfile::createTempBeside(noted);
            dbfile::notePending(tmp, noted);
            writeFile(noted, "the user's own");
            kept << noted;
        }
        resetAppState();
        // Files of the pattern that this data folder never noted.
        kept << elsewhere + QStringLiteral("/别处.mdb.qrx-Ab12Cd.tmp") << elsewhere + QStringLiteral("/我的.qrx-ZZZZZZ.tmp");
        gone << root + QStringLiteral("/QrxData/Qrxdata.mdb.qrx-Qq1234.tmp");
        for (const QString &f : {kept[3], kept[4], gone[2]})
            writeFile(f, "not noted");

        {
            Startup s(root);
            QVERIFY(s.acquireInstanceLock());
            s.openSystemDatabase();
        }
        for (const QString &f : gone)
            QVERIFY2(!QFileInfo::exists(f), qPrintable(f));
        for (const QString &f : kept)
            QVERIFY2(QFileInfo::exists(f), qPrintable(f));
        QCOMPARE(QFileInfo(root + QStringLiteral("/qrxtemp.lst")).size(), 0);
    }

    // A new set whose completion the register could not take (writing its line failed:
    // the disk is full) stays listed and whole; taken off the list in the chooser
    // afterwards, no later start removes its file: the removal notes it complete first,
    // or, while the register still cannot be written, is refused and leaves the list as
    // it was. A set placed but never listed (a creation stopped before its listing) is
    // removed by the next start.
    void listedSetIsNeverRemovedByALaterStart_data()
    {
        QTest::addColumn<bool>("failsAtRemoval");
        QTest::newRow("register writable again at the removal") << false;
        QTest::newRow("register still failing at the removal") << true;
    }
    void listedSetIsNeverRemovedByALaterStart()
    {
        QFETCH(bool, failsAtRemoval);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("data"));
        const QString made = dir.filePath(QStringLiteral("新帐套.mdb"));
        const QString unlisted = dir.filePath(QStringLiteral("未登记.mdb"));
        // From the moment the line is due, the register's name leads to /dev/full, where
        // every write fails as on a full disk; putBack makes it the file it was again.
        const QString registerFile = root + QStringLiteral("/qrxtemp.lst");
        QByteArray registered;
        const auto failRegister = [&](const char *point) {
            if (qstrcmp(point, "register.complete") != 0 || QFileInfo(registerFile).isSymLink())
                return;
            QFile f(registerFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            registered = f.readAll();
            f.close();
            QVERIFY(QFile::remove(registerFile));
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), registerFile));
        };
        const auto putBack = [&] {
            QVERIFY(QFileInfo(registerFile).isSymLink());
            QVERIFY(QFile::remove(registerFile));
            writeFile(registerFile, registered);
        };
        {
            ScriptedPrompts prompts;
            Startup s(root);
            QVERIFY(s.acquireInstanceLock());
            s.openSystemDatabase();
            {
                failpoint::Scoped hook(failRegister);
                accountsets::NewSetRequest r;
                r.name = QStringLiteral("新帐套");
                r.path = made;
                QCOMPARE(accountsets::createSet(systemDb(), appState().paths, r).path, made);
                putBack();
                QVERIFY(registered.contains("pending "));
            }
            {
                failpoint::Scoped hook(failsAtRemoval ? failpoint::Hook(failRegister) : failpoint::Hook());
                FrmCreatDB chooser;
                chooser.show();
                clickCell(chooser.grid(), 1, 2);
                prompts.answer(PromptAnswer::Yes);
                child<QPushButton>(&chooser, "Command2")->click();
                if (failsAtRemoval) {
                    putBack();
                    QCOMPARE(prompts.lastTitle(), QStringLiteral("错误提示"));
                    QVERIFY2(prompts.lastMessage().contains(QStringLiteral("磁盘空间不足")), qPrintable(prompts.lastMessage()));
                    QCOMPARE(chooser.grid()->GetDataRowCount(), 2);
                } else {
                    QCOMPARE(prompts.lastMessage(), QStringLiteral("移除帐套成功!"));
                    QCOMPARE(chooser.grid()->GetDataRowCount(), 1);
                }
            }
            // What a creation stopped after placing its file and before listing it leaves.
            const QString tmp = dbfile::createTempBeside(unlisted);
            dbfile::snapshot(appState().paths.defaultAccountSet(), tmp);
            dbfile::notePending(tmp, unlisted);
            dbfile::moveIntoPlace(tmp, unlisted, dbfile::Replace::No);
        }
        resetAppState();
        {
            Startup s(root);
            QVERIFY(s.acquireInstanceLock());
            s.openSystemDatabase();
            QCOMPARE(accountsets::listSets(systemDb()).size(), failsAtRemoval ? 2 : 1);
        }
        resetAppState();
        QVERIFY(QFileInfo::exists(made));
        QVERIFY(Database::openExisting(made, Database::Kind::AccountSet));
        QVERIFY(!QFileInfo::exists(unlisted));
    }

    void lockOfAnEndedProcessIsTakenOver()
    {
        QTemporaryDir dir;
        // A lock file left by a process that no longer runs (no process has this id).
        {
            QFile f(dir.path() + QStringLiteral("/qrx.lock"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("2147483000\nqrx\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        }
        Startup s(dir.path());
        QVERIFY(s.acquireInstanceLock());
    }
};
QRX_TEST_CLASS(StartupTest)

// Gives the owner back the right to write into folders a test write-protected, when
// the test ends however it ends, so that its temporary folder can be removed.
struct WritableAgain {
    QStringList folders;
    ~WritableAgain()
    {
        for (const QString &f : folders)
            ::chmod(QFile::encodeName(f).constData(), 0700);
    }
};

// What start-up does for the user's safety and language.
class StartupSafetyTest : public QObject {
    Q_OBJECT
private slots:
    // The databases a test opened close when it ends, a failed test's too, while Qt's
    // SQL driver is still there.
    void cleanup() { resetAppState(); }
    // The data folder is its owner's alone: created 0700 with its databases 0600, and a
    // folder left readable by an earlier build tightened on the next start.
    void dataFolderIsOwnerOnly()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("data"));
        const auto folderOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const auto fileOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        auto permissions = [](const QString &path) {
            return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        {
            Startup s(root);
            QVERIFY(s.acquireInstanceLock());
            s.openSystemDatabase();
        }
        const QString sys = root + QStringLiteral("/SYSDB.mdb"), set = root + QStringLiteral("/QrxData/Qrxdata.mdb");
        QCOMPARE(permissions(root), folderOnly);
        QCOMPARE(permissions(root + QStringLiteral("/QrxData")), folderOnly);
        QCOMPARE(permissions(sys), fileOnly);
        QCOMPARE(permissions(set), fileOnly);
        // Loosened as an earlier build left them, then tightened by the next start.
        const auto loose = QFileDevice::ReadOther | QFileDevice::ReadGroup;
        QFile::setPermissions(root, folderOnly | loose | QFileDevice::ExeOther | QFileDevice::ExeGroup);
        QFile::setPermissions(sys, fileOnly | loose);
        QFile::setPermissions(set, fileOnly | loose);
        resetAppState();
        {
            Startup s(root);
            QVERIFY(s.acquireInstanceLock());
        }
        QCOMPARE(permissions(root), folderOnly);
        QCOMPARE(permissions(sys), fileOnly);
        QCOMPARE(permissions(set), fileOnly);
        resetAppState();
    }
    // Protecting the books takes the rights of group and others away and never gives
    // the owner a right back: a folder left open is tightened, a write-protected set,
    // SYSDB.mdb or folder stays write-protected. A data folder the owner write-protected
    // cannot take the lock: the start says so and changes nothing.
    void protectionTakesAwayOnlyOthersRights_data()
    {
        QTest::addColumn<QList<int>>("before"); // the data folder, QrxData, SYSDB.mdb, the default set
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("starts");
        QTest::newRow("left open by an earlier build")
            << QList<int>{0755, 0755, 0644, 0644} << QList<int>{0700, 0700, 0600, 0600} << true;
        QTest::newRow("write-protected, open to others")
            << QList<int>{0755, 0555, 0444, 0444} << QList<int>{0700, 0500, 0400, 0400} << true;
        QTest::newRow("write-protected for the owner alone")
            << QList<int>{0700, 0500, 0400, 0400} << QList<int>{0700, 0500, 0400, 0400} << true;
        QTest::newRow("data folder write-protected")
            << QList<int>{0555, 0700, 0600, 0600} << QList<int>{0500, 0700, 0600, 0600} << false;
    }
    void protectionTakesAwayOnlyOthersRights()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QFETCH(bool, starts);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("data"));
        firstRunFolder(root);
        const QStringList paths{root, root + QStringLiteral("/QrxData"), root + QStringLiteral("/SYSDB.mdb"),
                                root + QStringLiteral("/QrxData/Qrxdata.mdb")};
        const WritableAgain writable{{paths[0], paths[1]}};
        for (int i = 3; i >= 0; --i)
            QCOMPARE(::chmod(QFile::encodeName(paths[i]).constData(), mode_t(before[i])), 0);
        ScriptedPrompts prompts;
        Startup s(root);
        if (starts) {
            QVERIFY(s.acquireInstanceLock());
        } else {
            WindowWatcher watcher({QStringLiteral("FrmCreatDB")}); // no chooser may wait for a click
            QCOMPARE(s.run(), 1);
            QCOMPARE(prompts.lastTitle(), QStringLiteral("错误提示"));
            QVERIFY2(prompts.lastMessage().contains(QStringLiteral("是只读的（写保护），无法在其中建立锁文件")),
                     qPrintable(prompts.lastMessage()));
            QVERIFY(!QFileInfo::exists(root + QStringLiteral("/qrx.lock")));
        }
        for (int i = 0; i < 4; ++i)
            QCOMPARE(modeOf(paths[i]), after[i]);
    }

    // The default set and SYSDB.mdb write-protected (0400) in a write-protected QrxData
    // (0500), a user's way to protect closed books: the start leaves their modes, opens
    // both read-only and writes nothing into either, neither the online flag nor the
    // index upgrade nor the statistics at the close. Writing actions are refused with
    // the read-only message; the chooser says that the list cannot change.
    void writeProtectedBooksAreOnlyRead()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("data"));
        firstRunFolder(root);
        const QString folder = root + QStringLiteral("/QrxData");
        const QString set = folder + QStringLiteral("/Qrxdata.mdb");
        const QString sys = root + QStringLiteral("/SYSDB.mdb");
        {
            // Stored offline, with the index of an earlier build: an online start
            // would write both.
            auto db = Database::openExisting(set, Database::Kind::AccountSet);
            db->exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FIsConnectNet = 0"));
            db->exec(QStringLiteral("DROP INDEX IX_Pay_Employee"));
            db->exec(QStringLiteral("CREATE INDEX IX_Pay_Employee ON Qrx_YsyfPay (FEmployeeId)"));
        }
        QVERIFY(::chmod(QFile::encodeName(set).constData(), 0400) == 0);
        QVERIFY(::chmod(QFile::encodeName(sys).constData(), 0400) == 0);
        const WritableAgain writable{{folder}};
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0500) == 0);
        const QByteArray setBytes = fileDigest(set), sysBytes = fileDigest(sys);
        const QDateTime setTime = QFileInfo(set).lastModified(), sysTime = QFileInfo(sys).lastModified();
        const QStringList inFolder = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QString newSet = dir.filePath(QStringLiteral("新帐套.mdb"));
        {
            ScriptedPrompts prompts;
            Startup s(root);
            s.setOnlineTest([] { return true; });
            QVERIFY(s.acquireInstanceLock());
            s.openSystemDatabase();
            chooseRow(1);
            QVERIFY(s.chooseAccountSet());
            s.openAccountSet();
            QVERIFY(dataDb().isReadOnly());
            QVERIFY(systemDb().isReadOnly());
            QVERIFY(prompts.messages().isEmpty());
            // A writing action: refused, in Chinese, nothing stored.
            {
                FrmSystemInfo w;
                child<QLineEdit>(&w, "TxtName")->setText(QStringLiteral("甲公司"));
                child<QPushButton>(&w, "CmdSave")->click();
                QCOMPARE(prompts.lastTitle(), QStringLiteral("错误提示"));
                QVERIFY2(prompts.lastMessage().contains(QStringLiteral("文件是只读的或没有写入权限")),
                         qPrintable(prompts.lastMessage()));
            }
            // The list of sets: no removal, no new set, each saying why.
            {
                FrmCreatDB chooser;
                chooser.show();
                clickCell(chooser.grid(), 1, 1);
                prompts.answer(PromptAnswer::Yes);
                child<QPushButton>(&chooser, "Command2")->click();
                QCOMPARE(prompts.lastTitle(), QStringLiteral("错误提示"));
                QVERIFY2(prompts.lastMessage().contains(QStringLiteral("系统数据库")), qPrintable(prompts.lastMessage()));
                QVERIFY2(prompts.lastMessage().contains(QStringLiteral("是只读的（写保护）")),
                         qPrintable(prompts.lastMessage()));
                QCOMPARE(chooser.grid()->GetDataRowCount(), 1);
            }
            accountsets::NewSetRequest r;
            r.name = QStringLiteral("新帐套");
            r.path = newSet;
            try {
                accountsets::createSet(systemDb(), appState().paths, r);
                QFAIL("a new set was registered in a read-only system database");
            } catch (const SqlError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("是只读的（写保护），新帐套无法登记")), qPrintable(e.message()));
            }
            QVERIFY(!QFileInfo::exists(newSet));
            resetAppState(); // closes both databases
        }
        QCOMPARE(modeOf(set), 0400);
        QCOMPARE(modeOf(sys), 0400);
        QCOMPARE(modeOf(folder), 0500);
        QCOMPARE(fileDigest(set), setBytes);
        QCOMPARE(fileDigest(sys), sysBytes);
        QCOMPARE(QFileInfo(set).lastModified(), setTime);
        QCOMPARE(QFileInfo(sys).lastModified(), sysTime);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), inFolder);
    }

    // Qt's own dialogs speak Chinese once its catalogue is loaded, as start-up does;
    // the program's file dialogs are Qt's own, never a desktop's native one, which
    // would speak the system's language.
    void standardDialogsSpeakChinese()
    {
        QVERIFY(useChineseLanguage());
        QString all;
        bool own = false;
        onModal<QFileDialog>([&](QFileDialog *dialog) {
            own = dialog->testOption(QFileDialog::DontUseNativeDialog);
            QStringList texts;
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                texts << b->text();
            for (QLabel *l : dialog->findChildren<QLabel *>())
                texts << l->text();
            all = texts.join(u'|');
            dialog->reject();
        });
        QtPromptService real;
        QVERIFY(!real.saveFile(QStringLiteral("另存为"), QStringLiteral("电子表格(*.xls)|*.xls"), QString()));
        QVERIFY(own);
        QVERIFY2(all.contains(QStringLiteral("取消")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("保存")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("Cancel")), qPrintable(all));
    }
    // A file dialog writes its settings (the folders it showed), synced to the disk, as
    // it goes: the file chosen is handed back first, so that the export or import it
    // was chosen for does not wait for the disk; the settings follow once the program
    // is back in its event loop.
    void fileDialogSettingsWaitForTheEventLoop()
    {
        const auto onDisk = [] {
            QFile conf(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName());
            return conf.open(QIODevice::ReadOnly) ? conf.readAll() : QByteArray();
        };
        {
            QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
            settings.setValue(QStringLiteral("FileDialog/qtVersion"), QStringLiteral("mark-of-the-test"));
        }
        QVERIFY(onDisk().contains("mark-of-the-test"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("导出.xls"));
        onModal<QFileDialog>([&](QFileDialog *dialog) {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(file);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QtPromptService real;
        QCOMPARE(real.saveFile(QStringLiteral("另存为"), QStringLiteral("电子表格(*.xls)|*.xls"), QString()),
                 std::optional<QString>(file));
        QVERIFY(onDisk().contains("mark-of-the-test"));
        processPendingEvents();
        QVERIFY(!onDisk().contains("mark-of-the-test"));
    }
    // On a machine set to another language the calendar, the standard buttons, numbers
    // and dates are Chinese all the same.
    void chineseWhateverTheSystemLocale()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LANG", "LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES"})
            env.insert(QString::fromLatin1(name), QStringLiteral("de_DE.UTF-8"));
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("de"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("foreign-locale")});
        QVERIFY(child.waitForFinished(kPatienceMs));
        QCOMPARE(child.exitCode(), 0);
        QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u'\n');
        // The kind of an .xls file: the system's file-type catalogue's Chinese name where
        // it has one, else the suffix's.
        const QString fileLine = lines.value(8);
        const QString kind = fileLine.section(u'|', 0, 0).mid(6);
        QVERIFY2(kind == QStringLiteral("XLS 文件") || kind.contains(QRegularExpression(QStringLiteral("\\p{Han}"))),
                 qPrintable(fileLine));
        lines[8] = QStringLiteral("file: <kind>|") + fileLine.section(u'|', 1);
        const QString kept = QStringLiteral("这次的修改没有保存，帐套中的数据保持原样。");
        QCOMPARE(lines, (QStringList{QStringLiteral("system: de_DE"), QStringLiteral("month: 十二月"),
                                     QStringLiteral("days: 周日 周一 周二 周三 周四 周五 周六"),
                                     QStringLiteral("buttons: 确定 取消"), QStringLiteral("message: 是(&Y) 否(&N)"),
                                     QStringLiteral("number: 1,234,567.50"),
                                     QStringLiteral("date: 2026年12月10日星期四"),
                                     QStringLiteral("folder: 文件夹|2026/12/13 21:50"),
                                     QStringLiteral("file: <kind>|") + QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(2000)
                                         + QStringLiteral("|2026/12/13 21:50"),
                                     QStringLiteral("full: 数据库操作没有完成：磁盘空间不足。") + kept,
                                     QStringLiteral("read-only: 数据库操作没有完成：文件是只读的或没有写入权限。") + kept}));
    }
    // A message box is at least as wide as its whole title, however short its text.
    void messageBoxesShowTheirWholeTitle()
    {
        for (const QString &title : {QStringLiteral("Qrx软件提示"), QStringLiteral("错误提示")}) {
            QMessageBox box;
            box.setWindowTitle(title);
            box.setText(QStringLiteral("添加成功"));
            box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            widenForTitle(&box);
            box.adjustSize();
            QVERIFY2(box.width() >= QFontMetrics(box.font()).horizontalAdvance(title) + 100, qPrintable(title));
        }
    }
};
QRX_TEST_CLASS(StartupSafetyTest)

#include "test_startup.moc"
