#include "app/Startup.h"
#include "app/services/AccountSetList.h"
#include "db/DbFile.h"
#include "app/FrmCreatDB.h"
#include "core/AppState.h"
#include "app/frmLogin.h"
#include "app/FrmMain.h"
#include "app/Network.h"
#include "chrome/Caption.h"
#include "widgets/Prompt.h"
#include "widgets/Theme.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QTranslator>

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
    // The books are readable by their owner only: the folder 0700, the databases 0600
    // (a data folder left by an earlier build is tightened here).
    protectDataFolder(paths);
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
    throw SqlError(QStringLiteral("无法在数据文件夹“%1”中建立锁文件。").arg(QDir::toNativeSeparators(paths.root())));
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
        ownerOnlyFolder(QFileInfo(setPath).absolutePath());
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
    // Only this copy of the program writes into the data folder (the instance lock).
    const AppPaths &paths = appState().paths;
    dbfile::removeRegisteredTemps();
    QStringList folders{paths.root(), QFileInfo(paths.defaultAccountSet()).absolutePath(), paths.backupFolder()};
    // The folders of the listed sets too, where a new set or a restore is made.
    try {
        for (const accountsets::AccountSet &set : accountsets::listSets(systemDb()))
            folders << QFileInfo(set.path).absolutePath();
    } catch (const SqlError &) {
        // The chooser reads the list again and shows what is wrong with it.
    }
    folders.removeDuplicates();
    for (const QString &folder : folders)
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
    // A set that cannot take this note (a full disk, a read-only medium) opens all the same.
    storeConnectNet(*s.dataDb, online);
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

bool installQtTranslations()
{
    static QTranslator *translator = nullptr;
    if (translator)
        return true;
    auto *t = new QTranslator(qApp);
    if (!t->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

void configureApplication()
{
    installQtTranslations();
    QApplication::setApplicationName(QStringLiteral("qrx"));
    QApplication::setOrganizationName(QString());
    QApplication::setQuitOnLastWindowClosed(false);
    // The program's windows wear the skinned caption and frame, and its push buttons
    // show the focus.
    setSkinEnabled(true);
    theme::installStyle();
}

int runApplication(int argc, char **argv)
{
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
