#include "core/OpenAccountSet.h"
#include "core/AppState.h"
#include "db/DbFile.h"
#include "db/Schema.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace openset {

bool processHoldsFile(const QString &path)
{
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return false;
    const int own = ::dirfd(dir);
    bool held = false;
    while (dirent *e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        if (std::atoi(e->d_name) == own)
            continue;
        // stat() follows the descriptor to its file, even one renamed or deleted since.
        struct stat st {};
        const QByteArray fdPath = QByteArray("/proc/self/fd/") + e->d_name;
        if (::stat(fdPath.constData(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
            held = true;
            break;
        }
    }
    ::closedir(dir);
    return held;
}

void closeDataConnection()
{
    AppState &s = appState();
    if (s.dataDb) {
        s.dataDb->close();
        s.dataDb.reset();
    }
    const QString path = s.currentDbPath;
    QString problem;
    if (processHoldsFile(path))
        problem = QStringLiteral("帐套文件“%1”仍被程序中的其它连接打开，不能替换。").arg(QDir::toNativeSeparators(path));
    // Only a journal that SQLite would play back means a change under way: an empty
    // one, or a write-ahead log of its header alone, changes nothing.
    else if (dbfile::hasLiveJournal(path))
        problem = QStringLiteral("帐套文件“%1”旁边有未完成的日志文件，它可能正被其它程序使用，不能替换。")
                      .arg(QDir::toNativeSeparators(path));
    if (problem.isEmpty())
        return;
    try {
        reopenDataConnection();
    } catch (const SqlError &e) {
        throw SqlError(problem + QStringLiteral("\n重新打开帐套也失败了：") + e.message());
    }
    throw SqlError(problem);
}

void reopenDataConnection()
{
    AppState &s = appState();
    if (s.dataDb) {
        s.dataDb->close();
        s.dataDb.reset();
    }
    try {
        s.dataDb = Database::openExisting(s.currentDbPath, Database::Kind::AccountSet);
        storeConnectNet(*s.dataDb, s.isConnectNet);
        schema::upgradeIndexes(*s.dataDb);
        loadSystemSettings();
    } catch (...) {
        if (s.dataDb) {
            s.dataDb->close();
            s.dataDb.reset();
        }
        throw;
    }
}

} // namespace openset
