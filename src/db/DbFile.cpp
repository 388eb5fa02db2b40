#include "db/DbFile.h"
#include "db/FailPoint.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dbfile {
namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }
// A path as the user is shown it: the file a temporary file of ours becomes.
QString shown(const QString &path) { return native(userFile(path)); }
QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Closes now; returns 0 or the error number.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

[[noreturn]] void throwErrno(const QString &what, int err, Access access = Access::Write)
{
    throw SqlError(what + QStringLiteral("：") + describeErrno(err, access));
}

// Writes size bytes to fd, again after an interruption; 0, or the error number.
int writeAll(int fd, const char *data, size_t size)
{
    for (size_t written = 0; written < size;) {
        const ssize_t w = ::write(fd, data + written, size - written);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += size_t(w);
    }
    return 0;
}

void syncFolderOf(const QString &path)
{
    Fd dir(::open(encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get()); // best effort: not every file system syncs folders
}

// The failure rc of a call on db, by the connection's more precise code where it is of
// the same kind.
QString describeSqlite(int rc, sqlite3 *db)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    return describeSqliteFailure((extended & 0xff) == (rc & 0xff) ? extended : rc);
}

struct SqliteHandle {
    sqlite3 *db = nullptr;
    ~SqliteHandle()
    {
        if (db)
            sqlite3_close_v2(db);
    }
};

void execOn(sqlite3 *db, const char *sql, const QString &what)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SqlError(what + QStringLiteral("：") + describeSqlite(rc, db));
}

} // namespace

int writeFailure(const QString &folder)
{
    QByteArray name = encoded(folder + QStringLiteral("/.qrx-write-test-XXXXXX"));
    Fd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return errno;
    const std::vector<char> block(4096, 'q');
    int err = 0;
    if (::write(fd.get(), block.data(), block.size()) != ssize_t(block.size()))
        err = errno ? errno : ENOSPC;
    else if (::fsync(fd.get()) != 0)
        err = errno;
    if (const int closed = fd.close(); err == 0)
        err = closed;
    ::unlink(name.constData());
    return err;
}

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    struct stat sa {}, sb {};
    const bool haveA = ::stat(encoded(a).constData(), &sa) == 0;
    const bool haveB = ::stat(encoded(b).constData(), &sb) == 0;
    if (haveA && haveB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (haveA != haveB)
        return false;
    const QFileInfo ia(a), ib(b);
    const QString da = QFileInfo(ia.absolutePath()).canonicalFilePath();
    const QString db = QFileInfo(ib.absolutePath()).canonicalFilePath();
    const QString folderA = da.isEmpty() ? QDir::cleanPath(ia.absolutePath()) : da;
    const QString folderB = db.isEmpty() ? QDir::cleanPath(ib.absolutePath()) : db;
    return folderA == folderB && ia.fileName() == ib.fileName();
}

bool fileWriteProtected(const QString &path)
{
    const QByteArray name = encoded(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    return !(st.st_mode & S_IWUSR) || ::access(name.constData(), W_OK) != 0;
}

bool folderWriteProtected(const QString &folder)
{
    const QByteArray name = encoded(folder);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return (st.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR) || ::access(name.constData(), W_OK | X_OK) != 0;
}

bool databaseWriteProtected(const QString &path)
{
    return fileWriteProtected(path) || folderWriteProtected(QFileInfo(path).absolutePath());
}

namespace {

QString g_register; // the register of temporary files; empty: none kept

// The register's lines: a temporary file's path (always absolute, so it starts with
// "/"), or one of these words, a blank and what follows it.
const QByteArray kPending = "pending "; // device, inode and path of a pending file
const QByteArray kComplete = "complete "; // path of a pending file now complete

// Appends a line to the register and syncs it; 0 or the error number.
int appendToRegister(const QByteArray &line)
{
    Fd fd(::open(encoded(g_register).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (fd.get() < 0)
        return errno;
    const QByteArray text = line + '\n';
    if (::write(fd.get(), text.constData(), size_t(text.size())) != ssize_t(text.size()))
        return errno ? errno : ENOSPC;
    return ::fdatasync(fd.get()) == 0 ? 0 : errno;
}

// Notes path in the register before the file is made, so that a process killed at
// any moment leaves no temporary file that the next start does not know of. Best
// effort: a temporary in the data folder is found without it, and one elsewhere
// left by a kill at a moment when not even this line could be written costs only
// its space.
void noteTemp(const QString &path)
{
    if (!g_register.isEmpty())
        appendToRegister(encoded(path));
}

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
};

bool fileIdOf(const QString &path, FileId &id)
{
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id = FileId{st.st_dev, st.st_ino};
    return true;
}

// What the register names: the temporary files noted, and the pending files not
// noted complete (by path, in the order noted; a later line about the same path
// replaces an earlier one).
struct RegisterContents {
    QStringList temps;
    QList<QPair<QString, FileId>> pending;
};

// Reads the register; 0, or the error number when it exists but cannot be read.
int readRegister(RegisterContents &out)
{
    QFile f(g_register);
    if (!f.open(QIODevice::ReadOnly))
        return QFileInfo::exists(g_register) ? (errno ? errno : EACCES) : 0;
    const auto forget = [&out](const QString &path) {
        out.pending.removeIf([&path](const QPair<QString, FileId> &p) { return p.first == path; });
    };
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.startsWith(kPending)) {
            const QList<QByteArray> fields = line.mid(kPending.size()).split(' ');
            if (fields.size() < 3)
                continue;
            const QString path = QFile::decodeName(line.mid(kPending.size() + fields[0].size() + fields[1].size() + 2));
            forget(path);
            out.pending.append({path, FileId{dev_t(fields[0].toULongLong()), ino_t(fields[1].toULongLong())}});
            continue;
        }
        if (line.startsWith(kComplete)) {
            forget(QFile::decodeName(line.mid(kComplete.size())));
            continue;
        }
        if (!line.isEmpty())
            out.temps << QFile::decodeName(line);
    }
    return f.error() == QFileDevice::NoError ? 0 : EIO;
}

} // namespace

void setTempRegister(const QString &path) { g_register = path; }

void notePending(const QString &tmp, const QString &target)
{
    if (g_register.isEmpty())
        return;
    FileId id;
    const QString what = QStringLiteral("无法在临时文件登记表“%1”中记下“%2”").arg(native(g_register), native(target));
    if (!fileIdOf(tmp, id))
        throwErrno(what, errno ? errno : ENOENT);
    const QByteArray line = kPending + QByteArray::number(quint64(id.dev)) + ' ' + QByteArray::number(quint64(id.ino))
                            + ' ' + encoded(target);
    if (const int err = appendToRegister(line))
        throwErrno(what, err);
}

void noteComplete(const QString &target)
{
    if (g_register.isEmpty())
        return;
    const QString what =
        QStringLiteral("无法在临时文件登记表“%1”中记下“%2”已经完成").arg(native(g_register), native(target));
    failpoint::hit("register.complete");
    if (const int err = appendToRegister(kComplete + encoded(target)))
        throwErrno(what, err);
}

void settlePending(const QString &target)
{
    if (g_register.isEmpty())
        return;
    RegisterContents noted;
    if (const int err = readRegister(noted))
        throwErrno(QStringLiteral("无法读取临时文件登记表“%1”").arg(native(g_register)), err);
    for (const auto &[path, id] : noted.pending)
        if (path == target || sameFile(path, target))
            noteComplete(path);
}

QString createTempBeside(const QString &target)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QFileInfo info(target);
    // A folder whose owner took the write right away gets nothing of ours.
    if (folderWriteProtected(info.absolutePath()))
        throw SqlError(QStringLiteral("无法在文件夹“%1”中建立文件：文件夹是写保护的（只读的），没有写入权限")
                           .arg(native(info.absolutePath())));
    for (int attempt = 0;; ++attempt) {
        QString tag;
        for (int i = 0; i < 6; ++i)
            tag += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
        const QString path =
            info.absolutePath() + u'/' + info.fileName() + QStringLiteral(".qrx-") + tag + QStringLiteral(".tmp");
        noteTemp(path);
        failpoint::hit("temp.noted");
        Fd fd(::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (fd.get() >= 0)
            return path;
        const int err = errno;
        if (err == EEXIST && attempt < 100)
            continue;
        throw SqlError(QStringLiteral("无法写入文件“%1”：%2").arg(native(info.absoluteFilePath()), describeErrno(err)));
    }
}

bool hasSqliteHeader(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

namespace {

// Up to size bytes from the start of the file at path: the number read, or -1 with
// the error number in *err.
ssize_t readStart(const QString &path, char *buffer, size_t size, int *err)
{
    Fd fd(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        *err = errno;
        return -1;
    }
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, size);
        if (n >= 0 || errno != EINTR) {
            *err = n < 0 ? errno : 0;
            return n;
        }
    }
}

// The name of the user of number uid, or the number.
QString userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QStringLiteral("“%1”").arg(QString::fromLocal8Bit(found->pw_name));
    return QStringLiteral("（用户号%1）").arg(uid);
}

// Whether an error number says a right was refused.
bool refused(int err) { return err == EACCES || err == EPERM; }

// The first folder on the way to path that may not be entered (its search right is
// refused), or nothing.
QString folderNotEntered(const QString &path)
{
    // Each folder is entered to reach the next part of the path: the first part that
    // cannot be reached for want of a right lies in the folder that may not be entered.
    QString folder;
    struct stat st {};
    for (const QString &part : QFileInfo(path).absoluteFilePath().split(u'/', Qt::SkipEmptyParts)) {
        const QString next = folder + u'/' + part;
        if (::stat(encoded(next).constData(), &st) != 0)
            return refused(errno) ? (folder.isEmpty() ? QStringLiteral("/") : folder) : QString();
        folder = next;
    }
    return QString();
}


} // namespace

QString readFailure(const QString &path)
{
    char first[16];
    int err = 0;
    if (readStart(path, first, sizeof first, &err) >= 0)
        return QString();
    QString why = describeErrno(err, Access::Read);
    struct stat st {};
    if (!refused(err))
        return why;
    if (::stat(encoded(path).constData(), &st) == 0) {
        if (st.st_uid != ::geteuid())
            why += QStringLiteral("：这个文件属于另一个用户%1，它的权限设置不允许您读取").arg(userName(st.st_uid));
        else if (!(st.st_mode & S_IRUSR))
            why += QStringLiteral("：这个文件的权限设置不允许读取（连它的主人也不能读取）");
    } else if (const QString folder = folderNotEntered(path); !folder.isEmpty()) {
        why += (folder == QFileInfo(path).absolutePath() ? QStringLiteral("：它所在的文件夹“%1”的权限设置不允许您进入")
                                                          : QStringLiteral("：它所在路径上的文件夹“%1”的权限设置不允许您进入"))
                   .arg(QDir::toNativeSeparators(folder));
    }
    return why;
}

bool accessRefused(const QString &path)
{
    struct stat st {};
    if (::stat(encoded(path).constData(), &st) != 0)
        return refused(errno);
    if (!S_ISREG(st.st_mode))
        return false;
    char first[1];
    int err = 0;
    return readStart(path, first, sizeof first, &err) < 0 && refused(err);
}

bool hasLiveJournal(const QString &path)
{
    // A rollback journal that SQLite would play back begins with these eight bytes;
    // a write-ahead log with one of two magic numbers, its header 32 bytes long.
    static const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    const auto present = [](const QString &p) { return QFileInfo::exists(p) || QFileInfo(p).isSymLink(); };
    char head[32];
    const QString journal = path + QStringLiteral("-journal");
    if (present(journal)) {
        int err = 0;
        const ssize_t n = readStart(journal, head, 8, &err);
        if (n < 0 || (n == 8 && QByteArrayView(head, 8) == kJournalMagic))
            return true;
    }
    const QString wal = path + QStringLiteral("-wal");
    if (present(wal)) {
        int err = 0;
        const ssize_t n = readStart(wal, head, 4, &err);
        const QByteArrayView magic(head, 4);
        if (n < 0 || (n == 4 && (magic == QByteArrayView("\x37\x7f\x06\x82", 4) || magic == QByteArrayView("\x37\x7f\x06\x83", 4))
                      && QFileInfo(wal).size() > 32))
            return true;
    }
    return false;
}

int removeUnfinishedFiles(const std::function<bool(const QString &path)> &keep)
{
    if (g_register.isEmpty())
        return 0;
    RegisterContents noted;
    if (readRegister(noted) != 0)
        return 0;
    int removed = 0;
    for (const QString &path : noted.temps) {
        if (!isOurTemp(QFileInfo(path).fileName()))
            continue;
        if (QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
            ++removed;
        removeTemp(path);
    }
    // A pending file goes only while it is the very file noted and not kept: one whose
    // completion could not be noted is still listed (a set is taken off the list only
    // after settlePending), so what goes was never listed.
    for (const auto &[path, id] : noted.pending) {
        FileId now;
        if (!fileIdOf(path, now) || now.dev != id.dev || now.ino != id.ino || (keep && keep(path)))
            continue;
        removeTemp(path);
        ++removed;
    }
    // What it named is dealt with: the register starts afresh.
    ::truncate(encoded(g_register).constData(), 0);
    return removed;
}

bool isOurTemp(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.qrx-[A-Za-z0-9]{6}\\.tmp(-journal|-wal|-shm)?$"));
    return pattern.match(fileName).hasMatch();
}

QString userFile(const QString &path)
{
    static const QRegularExpression suffix(QStringLiteral("\\.qrx-[A-Za-z0-9]{6}\\.tmp(-journal|-wal|-shm)?$"));
    const QFileInfo info(path);
    if (!isOurTemp(info.fileName()))
        return path;
    QString user = path;
    user.remove(suffix);
    return user;
}

int removeStaleTemps(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isOurTemp(name))
            continue;
        if (::unlink(encoded(dir.filePath(name)).constData()) == 0)
            ++removed;
    }
    return removed;
}

void removeTemp(const QString &path)
{
    if (path.isEmpty())
        return;
    for (const QString &p : {path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
                             path + QStringLiteral("-shm")})
        ::unlink(encoded(p).constData());
}

void copyBytes(const QString &src, const QString &dst, const CopyProgress &progress)
{
    // A failure names the file that failed: reading the source, writing the copy (by
    // the name it will have), or both when the system does not say which.
    const QString reading = QStringLiteral("无法读取文件“%1”").arg(native(src));
    const QString writing = QStringLiteral("无法写入文件“%1”").arg(shown(dst));
    const QString copying = QStringLiteral("无法把文件“%1”复制到“%2”").arg(native(src), shown(dst));
    Fd in(::open(encoded(src).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throwErrno(reading, errno, Access::Read);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        throwErrno(reading, errno, Access::Read);
    if (!S_ISREG(st.st_mode))
        throwErrno(reading, EISDIR, Access::Read);
    Fd out(::open(encoded(dst).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (out.get() < 0)
        throwErrno(writing, errno);

    const qint64 total = st.st_size;
    constexpr size_t kChunk = size_t(16) << 20;
    qint64 done = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    if (progress)
        progress(0, total);
    while (done < total) {
        ssize_t n = 0;
        if (kernelCopy) {
            n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, kChunk, 0);
            if (n < 0 && done == 0
                && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                kernelCopy = false; // file systems that cannot copy in the kernel
                continue;
            }
            if (n < 0 && errno != EINTR) {
                const int err = errno;
                switch (causeOfErrno(err)) {
                case FailureCause::DiskFull:
                case FailureCause::NoWriteRight:
                    throwErrno(writing, err);
                default:
                    throwErrno(copying, err);
                }
            }
        } else {
            if (buffer.empty())
                buffer.resize(size_t(1) << 20);
            n = ::read(in.get(), buffer.data(), buffer.size());
            if (n < 0 && errno != EINTR)
                throwErrno(reading, errno, Access::Read);
            if (n > 0)
                if (const int err = writeAll(out.get(), buffer.data(), size_t(n)))
                    throwErrno(writing, err);
        }
        if (n < 0)
            continue; // interrupted: again
        if (n == 0)
            throw SqlError(reading + QStringLiteral("：文件在复制时变短了"));
        ::sync_file_range(out.get(), done, n, SYNC_FILE_RANGE_WRITE); // start the write-back early
        done += n;
        failpoint::hit("copy.step");
        if (progress)
            progress(done, total);
    }
    if (::fsync(out.get()) != 0)
        throwErrno(writing, errno);
    if (const int err = out.close())
        throwErrno(writing, err);
}

void snapshot(const QString &src, const QString &dst, const CopyProgress &progress)
{
    // A failure names the file that failed: the database read, or the copy written
    // (by the name it will have), or both when SQLite does not say which.
    const QString reading = QStringLiteral("无法读取数据库“%1”").arg(native(src));
    const QString writing = QStringLiteral("无法写入文件“%1”").arg(shown(dst));
    const QString copying = QStringLiteral("无法把数据库“%1”复制到“%2”").arg(native(src), shown(dst));
    const auto sideOf = [&](int rc) -> const QString & {
        switch (causeOfSqlite(rc)) {
        case FailureCause::DiskFull:
        case FailureCause::NoWriteRight:
            return writing;
        case FailureCause::InUse:
        case FailureCause::Damaged:
            return reading;
        default:
            return copying;
        }
    };
    if (!QFileInfo(src).isFile())
        throw SqlError(reading + QStringLiteral("：") + describeErrno(ENOENT, Access::Read));

    SqliteHandle from, to;
    int rc = sqlite3_open_v2(encoded(src).constData(), &from.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        throw SqlError(reading + QStringLiteral("：") + describeSqlite(rc, from.db));
    sqlite3_busy_timeout(from.db, 5000);
    rc = sqlite3_open_v2(encoded(dst).constData(), &to.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        throw SqlError(writing + QStringLiteral("：") + describeSqlite(rc, to.db));
    // The destination is a new temporary file, thrown away on any failure: it
    // needs no journal, and it is synced once at the end.
    execOn(to.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE", writing);

    // Written pages go to disk while the copy goes on, so the final sync has
    // little left to wait for.
    Fd writeback(::open(encoded(dst).constData(), O_RDWR | O_CLOEXEC));
    if (writeback.get() < 0)
        throwErrno(writing, errno);

    sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup)
        throw SqlError(copying + QStringLiteral("：") + describeSqlite(sqlite3_errcode(to.db), to.db));
    constexpr int kPagesPerStep = 2048;
    constexpr int kBusyWaitMs = 20;
    constexpr int kBusyLimitMs = 10000;
    int waited = 0;
    try {
        for (;;) {
            rc = sqlite3_backup_step(backup, kPagesPerStep);
            if (rc == SQLITE_OK || rc == SQLITE_DONE)
                failpoint::hit("copy.step");
            if (rc == SQLITE_DONE)
                break;
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (waited >= kBusyLimitMs)
                    break;
                sqlite3_sleep(kBusyWaitMs);
                waited += kBusyWaitMs;
                continue;
            }
            if (rc != SQLITE_OK)
                break;
            waited = 0;
            ::sync_file_range(writeback.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
            if (progress) {
                const int total = sqlite3_backup_pagecount(backup);
                progress(total - sqlite3_backup_remaining(backup), total);
            }
        }
    } catch (...) {
        sqlite3_backup_finish(backup);
        throw;
    }
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw SqlError(sideOf(rc) + QStringLiteral("：") + describeSqlite(rc, nullptr));
    if (finish != SQLITE_OK)
        throw SqlError(sideOf(finish) + QStringLiteral("：") + describeSqlite(finish, to.db));
    rc = sqlite3_close(to.db);
    if (rc != SQLITE_OK)
        throw SqlError(writing + QStringLiteral("：") + describeSqlite(rc, to.db));
    to.db = nullptr;
    if (::fsync(writeback.get()) != 0)
        throwErrno(writing, errno);
    if (const int err = writeback.close())
        throwErrno(writing, err);
}

namespace {

// The state of a check between calls of SQLite's progress handler.
struct CheckProgress {
    const CopyProgress &report;
    qint64 done = 0;
    qint64 step = 0;  // virtual-machine steps between two calls
    qint64 total = 0; // estimated steps of the whole check
    std::exception_ptr failure;
};

int onCheckProgress(void *context)
{
    auto *c = static_cast<CheckProgress *>(context);
    c->done += c->step;
    // The estimate is followed up to 80 % of the total; past it the report goes on
    // growing ever more slowly, so that a check longer than estimated still moves
    // and none reaches the total before its end.
    const double share = double(c->done) / double(c->total);
    const double shown = share <= 0.8 ? share : 1.0 - 0.2 * std::exp(-(share - 0.8) / 0.2);
    try {
        c->report(std::min(qint64(shown * double(c->total)), c->total - 1), c->total);
    } catch (...) {
        c->failure = std::current_exception();
        return 1; // interrupts the statement
    }
    return 0;
}

// About how many virtual-machine steps integrity_check takes per page of an
// account set: some 700 on a generated set of 1,000 documents, 875 on one of
// 300,000.
constexpr qint64 kCheckStepsPerPage = 850;

} // namespace

QStringList integrityProblems(const QString &path, int maxProblems, const CopyProgress &progress)
{
    const QString what = QStringLiteral("无法检查数据库“%1”").arg(shown(path));
    SqliteHandle h;
    int rc = sqlite3_open_v2(encoded(path).constData(), &h.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        throw SqlError(what + QStringLiteral("：") + describeSqlite(rc, h.db), false, rc);
    CheckProgress state{progress, 0, 0, 0, nullptr};
    if (progress) {
        sqlite3_stmt *count = nullptr;
        qint64 pages = 1;
        if (sqlite3_prepare_v2(h.db, "PRAGMA page_count", -1, &count, nullptr) == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW)
            pages = std::max<qint64>(1, sqlite3_column_int64(count, 0));
        sqlite3_finalize(count);
        state.total = pages * kCheckStepsPerPage;
        // Some 500 reports over the check, at least every 10,000 steps.
        state.step = std::clamp<qint64>(state.total / 500, 100, 10000);
        sqlite3_progress_handler(h.db, int(state.step), onCheckProgress, &state);
        progress(0, state.total);
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = "PRAGMA integrity_check(" + QByteArray::number(std::max(1, maxProblems)) + ")";
    rc = sqlite3_prepare_v2(h.db, sql.constData(), -1, &stmt, nullptr);
    QStringList found;
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        found << QString::fromUtf8(text ? text : "");
    }
    const int failed = rc == SQLITE_DONE ? SQLITE_OK : (stmt ? sqlite3_errcode(h.db) : rc);
    const QString failure = failed == SQLITE_OK ? QString() : describeSqlite(failed, h.db);
    sqlite3_finalize(stmt);
    if (state.failure)
        std::rethrow_exception(state.failure);
    if (failed != SQLITE_OK)
        throw SqlError(what + QStringLiteral("：") + failure, false, failed);
    if (progress)
        progress(state.total, state.total);
    if (found == QStringList{QStringLiteral("ok")})
        return {};
    return found;
}

bool isEmptyDatabase(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const bool journal = QFileInfo::exists(path + QStringLiteral("-journal"));
    if (info.size() == 0 && !journal)
        return true;
    if (info.size() > 0 && !hasSqliteHeader(path))
        return false;
    // Opened read-write, so that SQLite rolls back a journal that a killed writer
    // left (the file then holds what was last committed), and read. A file the user
    // write-protected is only read (with such a journal it counts as not empty).
    SqliteHandle h;
    const int flags = databaseWriteProtected(path) ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(encoded(path).constData(), &h.db, flags, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h.db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    const bool empty = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int64(stmt, 0) == 0;
    sqlite3_finalize(stmt);
    return empty;
}

void syncFile(const QString &path)
{
    const QString what = QStringLiteral("无法写入文件“%1”").arg(shown(path));
    Fd fd(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throwErrno(what, errno);
    if (::fsync(fd.get()) != 0)
        throwErrno(what, errno);
}

void writeWholeFile(const QString &target, QByteArrayView bytes)
{
    // A link is followed, so that the file it names is replaced, not the link.
    const QFileInfo info(target);
    const QString file = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : target;
    const QString what = QStringLiteral("无法写入文件“%1”").arg(native(target));
    if (QFileInfo(file).isDir())
        throwErrno(what, EISDIR);
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(encoded(file).constData(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const QString tmp = createTempBeside(file);
    try {
        Fd fd(::open(encoded(tmp).constData(), O_WRONLY | O_CLOEXEC));
        if (fd.get() < 0)
            throwErrno(what, errno);
        if (const int err = writeAll(fd.get(), bytes.constData(), size_t(bytes.size())))
            throwErrno(what, err);
        if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0)
            throwErrno(what, errno);
        if (const int err = fd.close())
            throwErrno(what, err);
        moveIntoPlace(tmp, file, Replace::Yes);
    } catch (...) {
        removeTemp(tmp);
        throw;
    }
}

void moveIntoPlace(const QString &tmp, const QString &target, Replace replace)
{
    const QString what = QStringLiteral("无法把文件放到“%1”").arg(native(target));
    const QByteArray from = encoded(tmp);
    const QByteArray to = encoded(target);
    // What the user write-protected stays as it is, whoever runs the program.
    if (folderWriteProtected(QFileInfo(target).absolutePath()))
        throw SqlError(what + QStringLiteral("：文件夹是写保护的（只读的），没有写入权限"));
    if (replace == Replace::Yes && fileWriteProtected(target))
        throw SqlError(what + QStringLiteral("：原有的文件是只读的（写保护），不能替换"));
    if (replace == Replace::Yes) {
        if (::rename(from.constData(), to.constData()) != 0)
            throwErrno(what, errno);
    } else if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) {
            // No atomic no-replace rename here: a hard link refuses an existing
            // name as well; without hard links test first.
            if (::link(from.constData(), to.constData()) == 0) {
                ::unlink(from.constData());
                err = 0;
            } else if (errno == EEXIST) {
                err = EEXIST;
            } else if (QFileInfo::exists(target)) {
                err = EEXIST;
            } else {
                err = ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
            }
        }
        if (err == EEXIST)
            throw SqlError(QStringLiteral("文件“%1”已经存在。").arg(native(target)));
        if (err)
            throwErrno(what, err);
    }
    syncFolderOf(target);
}

} // namespace dbfile
