#include "app/Startup.h"
#include "app/services/AccountSetList.h"
#include "db/DbFile.h"
#include "db/Schema.h"
#include "app/FrmCreatDB.h"
#include "core/AppState.h"
#include "core/Heap.h"
#include "core/Language.h"
#include "app/frmLogin.h"
#include "app/FrmMain.h"
#include "app/Network.h"
#include "chrome/Caption.h"
#include "widgets/Prompt.h"
#include "widgets/Theme.h"
#include "widgets/TypeAhead.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>

Startup::Startup(const QString &dataRoot) : m_onlineTest(isInternetConnected)
{
    resetAppState(dataRoot);
}

Startup::~Startup() = default;

bool Startup::acquireInstanceLock()
{
    const AppPaths &paths = appState().paths;
    if (!QDir().mkpath(paths.root()))
        throw SqlError(QStringLiteral("无法建立数据文件夹“%1”。").arg(QDir::toNativeSeparators(paths.root())));
    // The books are readable by their owner only: group and others lose their rights
    // (a data folder left open by an earlier build is tightened here). The owner's own
    // rights stay as the user set them: a write-protected set opens read-only.
    protectDataFolder(paths);
    // The lock file is the one thing this copy must write there, whoever runs it.
    if (dbfile::folderWriteProtected(paths.root()))
        throw SqlError(QStringLiteral("数据文件夹“%1”是只读的（写保护），无法在其中建立锁文件，程序不能启动。"
                                      "请恢复这个文件夹的写入权限后再启动。")
                           .arg(QDir::toNativeSeparators(paths.root())));
    auto lock = std::make_unique<QLockFile>(paths.instanceLock());
    // Held for the whole run: never stale by age; a lock left by a process
    // that is gone is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        // This copy alone writes here now: it notes its temporary files for the next start.
        dbfile::setTempRegister(paths.tempRegister());
        return true;
    }
    if (lock->error() == QLockFile::LockFailedError)
        return false;
    // Name the cause (above all a full disk), found by writing a small file there.
    const int err = dbfile::writeFailure(paths.root());
    QString cause = err ? dbfile::describeErrno(err) : QString();
    if (cause.isEmpty())
        cause = lock->error() == QLockFile::PermissionError ? QStringLiteral("没有访问权限") : QStringLiteral("原因不明");
    throw SqlError(QStringLiteral("无法在数据文件夹“%1”中建立锁文件：%2。").arg(QDir::toNativeSeparators(paths.root()), cause));
}

namespace {

// Removes a database file that an interrupted first start left empty, with its journal.
void removeEmptyLeftover(const QString &path)
{
    if (dbfile::isEmptyDatabase(path))
        dbfile::removeTemp(path);
}

} // namespace

void Startup::openSystemDatabase()
{
    AppState &s = appState();
    const QString sysPath = s.paths.systemDatabase();
    const QString setPath = s.paths.defaultAccountSet();
    // A start killed while it made these files in place left an empty file, which is
    // made anew. A file that holds anything is kept.
    removeEmptyLeftover(sysPath);
    m_firstRun = !QFileInfo::exists(sysPath);
    if (m_firstRun) {
        if (!QDir().mkpath(QFileInfo(setPath).absolutePath()))
            throw SqlError(QStringLiteral("无法建立文件夹“%1”。")
                               .arg(QDir::toNativeSeparators(QFileInfo(setPath).absolutePath())));
        restrictToOwner(QFileInfo(setPath).absolutePath());
        removeEmptyLeftover(setPath);
        // A default set left by an earlier, interrupted first run is kept as it is.
        if (!QFileInfo::exists(setPath))
            Database::createAccountSet(setPath);
        // Row FID=1 names the default set under this data folder.
        Database::createSystemDatabase(sysPath, setPath);
    }
    s.sysDb = Database::openExisting(sysPath, Database::Kind::System);
    removeStaleTemporaries();
}

void Startup::removeStaleTemporaries()
{
    const AppPaths &paths = appState().paths;
    // What a stopped run of this data folder left, wherever it was: its temporary
    // files, and a new set's file placed but never listed (the creation did not
    // finish). A listed set stays, and so does every such file while the list
    // cannot be read.
    QVector<accountsets::AccountSet> sets;
    bool listKnown = true;
    try {
        sets = accountsets::listSets(systemDb());
    } catch (const SqlError &) {
        listKnown = false; // the chooser reads the list again and shows what is wrong with it
    }
    dbfile::removeUnfinishedFiles([&](const QString &path) {
        return !listKnown || std::any_of(sets.cbegin(), sets.cend(), [&path](const accountsets::AccountSet &set) {
                   return dbfile::sameFile(path, set.path);
               });
    });
    // Only this copy of the program writes into its data folder (the instance lock),
    // so every temporary file of ours there is stale. Elsewhere (the folders of other
    // sets, of backups) another copy with its own data folder may be writing one, or
    // the user keeps a file of such a name: there only what the register names goes.
    for (const QString &folder :
         {paths.root(), QFileInfo(paths.defaultAccountSet()).absolutePath(), paths.backupFolder()})
        dbfile::removeStaleTemps(folder);
}

bool Startup::chooseAccountSet()
{
    FrmCreatDB chooser;
    chooser.exec();
    if (chooser.outcome() == FrmCreatDB::Outcome::Cancelled)
        return false;
    appState().currentDbPath = chooser.chosenPath();
    return true;
}

void Startup::openAccountSet()
{
    AppState &s = appState();
    s.dataDb = Database::openExisting(s.currentDbPath, Database::Kind::AccountSet);
    const bool online = m_onlineTest ? m_onlineTest() : false;
    // A set that cannot take this note (a full disk, a read-only medium, a set the
    // user write-protected, which is opened read-only and gets nothing written) opens
    // all the same; any other failure is shown and the set stays closed.
    try {
        storeConnectNet(*s.dataDb, online);
        schema::upgradeIndexes(*s.dataDb);
    } catch (const SqlError &) {
        s.dataDb.reset();
        throw;
    }
    showingErrors(loadSystemSettings);
    s.isConnectNet = online;
}

bool Startup::logIn()
{
    frmLogin login;
    return login.exec() == QDialog::Accepted;
}

void Startup::runMainWindow()
{
    FrmMain main;
    QEventLoop loop;
    QObject::connect(&main, &FrmMain::shutDown, &loop, &QEventLoop::quit);
    main.show();
    if (!main.isShutDown())
        loop.exec();
}

int Startup::run()
{
    try {
        if (!acquireInstanceLock())
            return 0; // another instance runs: end silently
        openSystemDatabase();
        if (!chooseAccountSet())
            return 0;
        openAccountSet();
        if (!logIn())
            return 0;
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return 1;
    } catch (const std::exception &e) {
        prompts().error(QString::fromLocal8Bit(e.what()));
        return 1;
    }
    runMainWindow();
    return 0;
}

void configureApplication()
{
    useChineseLanguage();
    QApplication::setApplicationName(QStringLiteral("qrx"));
    QApplication::setOrganizationName(QString());
    QApplication::setQuitOnLastWindowClosed(false);
    // The program's windows wear the skinned caption and frame, and its push buttons
    // show the focus.
    setSkinEnabled(true);
    theme::installStyle();
    // Keys typed while a window opens reach it.
    installTypeAhead();
}

int runApplication(int argc, char **argv)
{
    prepareHeap();
    QApplication app(argc, argv);
    configureApplication();
    int code = 0;
    {
        Startup startup;
        code = startup.run();
    }
    // The connections close while Qt's database layer still exists.
    resetAppState();
    return code;
}
