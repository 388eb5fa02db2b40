#include "app/services/BackupService.h"
#include "app/services/AccountSetList.h"
#include "db/DbFile.h"
#include "db/FailPoint.h"
#include "core/AppState.h"
#include "core/BookRules.h"
#include "core/OpenAccountSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace backup {
namespace {

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Reports percent values that only grow.
class Reporter {
public:
    explicit Reporter(const Progress &progress) : m_progress(progress) {}
    void operator()(int percent)
    {
        if (!m_progress || percent <= m_last)
            return;
        m_last = percent;
        m_progress(percent);
    }
    // A copy's progress mapped onto the range [from, to].
    dbfile::CopyProgress range(int from, int to)
    {
        return [this, from, to](qint64 done, qint64 total) {
            (*this)(total > 0 ? from + int((to - from) * done / total) : from);
        };
    }

private:
    const Progress &m_progress;
    int m_last = -1;
};

// The checks of a file to restore from, run on the copy that will be put in place:
// an account set with its settings row, sound by SQLite's full check (every page
// and record, every index against its table: a damaged index would find no
// document by its number and let a second one take it), and books that keep their
// own rules (a flipped bit inside a record passes SQLite's check).
// Returns the documents whose lines add up to another sum than their amount, as
// earlier builds saved some (books::BookCheck::unevenDocuments).
QStringList checkRestorable(const QString &copy, const QString &chosen, const dbfile::CopyProgress &pagesProgress,
                            const dbfile::CopyProgress &booksProgress)
{
    constexpr int kMostProblems = 20; // counted of what SQLite's check finds
    // SQLite refuses a file shorter than the size its header records (a
    // truncated copy) as damaged when it opens it.
    std::unique_ptr<Database> db;
    try {
        db = Database::openExisting(copy, Database::Kind::AccountSet);
    } catch (const SqlError &) {
        throw SqlError(QStringLiteral("文件“%1”不是有效的帐套数据库文件（或已损坏、不完整），不能用来恢复。")
                           .arg(native(chosen)));
    }
    const QString damaged = QStringLiteral("文件“%1”已损坏，不能用来恢复").arg(native(chosen));
    // A check that stops names the chosen file and the cause (the copy checked is ours).
    const auto stopped = [&damaged, &chosen](const SqlError &e) {
        if (causeOfSqlite(e.sqliteCode()) == FailureCause::Damaged)
            return SqlError(damaged + QStringLiteral("。"));
        return SqlError(QStringLiteral("无法检查文件“%1”：%2").arg(native(chosen), describeSqliteFailure(e.sqliteCode())));
    };
    QStringList problems;
    try {
        // One more than is counted: "20多" only where there are more than 20.
        problems = dbfile::integrityProblems(copy, kMostProblems + 1, pagesProgress);
    } catch (const SqlError &e) {
        throw stopped(e);
    }
    // How much SQLite's check found follows (its own words are English).
    if (!problems.isEmpty())
        throw SqlError(damaged + QStringLiteral("。\n（数据库的完整性检查发现%1处问题）")
                                     .arg(problems.size() <= kMostProblems ? QString::number(problems.size())
                                                                          : QStringLiteral("%1多").arg(kMostProblems)));
    QVariant settings;
    try {
        settings = db->scalar(QStringLiteral("SELECT count(*) FROM Qrx_YsyfSystem"));
    } catch (const SqlError &e) {
        throw stopped(e);
    }
    if (settings.toInt() < 1)
        throw SqlError(QStringLiteral("文件“%1”中没有帐套的系统设置记录，不能用来恢复。").arg(native(chosen)));
    // The books' own rules, which a bit flipped inside a record can break unseen by
    // SQLite; the first one broken is named.
    books::BookCheck found;
    try {
        found = books::checkBooks(*db, booksProgress);
    } catch (const SqlError &e) {
        throw stopped(e);
    }
    if (!found.broken.isEmpty())
        throw SqlError(damaged + QStringLiteral("。\n（帐目检查发现：%1）").arg(found.broken));
    db->close();
    return found.unevenDocuments;
}

// The day's next free name for a safety copy: "qrxsysBack" + YYYYMMDD + ".mdb" for
// the day's first restore, then "-2", "-3"... before ".mdb". An existing safety
// copy is never replaced.
QString nextSafetyCopy(const AppPaths &paths, const QDate &today)
{
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    for (int n = 1;; ++n) {
        const QString path = paths.restoreSafetyCopy(day, n);
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            return path;
    }
}

void closeQuietly()
{
    AppState &s = appState();
    if (s.dataDb) {
        s.dataDb->close();
        s.dataDb.reset();
    }
}

// Puts the safety copy back in place of the set's file.
void putBack(const QString &safety, const QString &current)
{
    QString tmp;
    try {
        tmp = dbfile::createTempBeside(current);
        dbfile::copyBytes(safety, tmp);
        dbfile::moveIntoPlace(tmp, current, dbfile::Replace::Yes);
    } catch (...) {
        dbfile::removeTemp(tmp);
        throw;
    }
}

} // namespace

QString prepareBackupFolder()
{
    const QString folder = appState().paths.backupFolder();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            throw SqlError(QStringLiteral("无法建立备份文件夹“%1”。").arg(native(folder)));
        restrictToOwner(folder);
    }
    return folder;
}

QString defaultBackupPath(const QDate &day)
{
    return appState().paths.backupFolder() + u'/' + day.toString(QStringLiteral("yy-MM-dd")) + QStringLiteral(".mdb");
}

QString backupFileName(const QString &typed)
{
    QString name = typed.trimmed();
    if (name.isEmpty())
        return name;
    if (name.right(4).toLower() != QLatin1String(".mdb"))
        name += QStringLiteral(".mdb");
    // A folder alone ("…/Backup/" or "…/Backup/.mdb") names no file.
    const QString fileName = QFileInfo(name).fileName();
    if (fileName.size() <= 4 || fileName.chopped(4).trimmed().isEmpty())
        return QString();
    return name;
}

// Why file may not be written by a backup (empty when it may): the open set, the
// system database, a safety copy of a restore and every listed set are the user's
// books, never overwritten by another set's copy.
static QString refusedBackupTarget(const QString &file)
{
    const AppState &s = appState();
    const auto refusal = [&file](const QString &what) {
        return QStringLiteral("“%1”是%2，备份不能写在它上面，请换一个文件名。").arg(native(file), what);
    };
    if (dbfile::sameFile(file, s.currentDbPath))
        return refusal(QStringLiteral("正在使用的帐套文件"));
    if (dbfile::sameFile(file, s.paths.systemDatabase()))
        return refusal(QStringLiteral("系统数据库文件"));
    if (s.paths.isRestoreSafetyCopy(file))
        return refusal(QStringLiteral("数据恢复前保存的帐套副本"));
    if (dbfile::fileWriteProtected(file))
        return refusal(QStringLiteral("写保护的（只读的）文件"));
    for (const accountsets::AccountSet &set : accountsets::listSets(systemDb())) {
        if (dbfile::sameFile(file, set.path))
            return refusal(QStringLiteral("帐套“%1”的数据库文件").arg(set.name));
    }
    return QString();
}

void backupOpenSet(const QString &target, const Progress &progress)
{
    const AppState &s = appState();
    dataDb(); // a set must be open
    const QString current = s.currentDbPath;
    const QString named = backupFileName(target);
    if (named.isEmpty())
        throw SqlError(QStringLiteral("备份文件名不能为空！"));
    const QString file = QDir::cleanPath(QFileInfo(named).absoluteFilePath());
    if (QFileInfo(file).isDir())
        throw SqlError(QStringLiteral("“%1”是一个文件夹，请输入备份文件名。").arg(native(file)));
    if (const QString refused = refusedBackupTarget(file); !refused.isEmpty())
        throw SqlError(refused);

    Reporter report(progress);
    report(0);
    QString tmp;
    try {
        tmp = dbfile::createTempBeside(file);
        dbfile::snapshot(current, tmp, report.range(0, 95));
        failpoint::hit("backup.copied");
        dbfile::moveIntoPlace(tmp, file, dbfile::Replace::Yes);
    } catch (...) {
        dbfile::removeTemp(tmp);
        throw;
    }
    report(100);
}

QString unevenDocumentsMessage(const QStringList &unevenDocuments)
{
    if (unevenDocuments.isEmpty())
        return QString();
    return QStringLiteral("恢复的帐套中有%1张单据的金额与其商品明细的金额之和不符（早先版本保存单据时，没有把以全角空格或不换行空格开头的明细金额计入单据金额）：\n%2\n请逐一打开这些单据，核对后重新保存；已结帐的单据不能再修改，请核对它的金额与结帐。")
        .arg(unevenDocuments.size())
        .arg(unevenDocuments.join(QStringLiteral("、")));
}

Restored restoreOpenSet(const QString &backupFile, const Progress &progress, const QDate &today)
{
    AppState &s = appState();
    dataDb(); // a set must be open
    const QString current = s.currentDbPath;
    const QString chosen = backupFile.trimmed();

    // Refusals: nothing is touched yet.
    if (chosen.isEmpty())
        throw SqlError(QStringLiteral("没有选择要恢复的备份文件。"));
    // A file that cannot be read says so, and why: it is no sign of a missing file (in
    // a folder the user may not enter) nor of a file that is no account set.
    const auto unreadable = [&chosen](const QString &why) {
        return SqlError(QStringLiteral("无法读取备份文件“%1”：%2。不能用它来恢复。").arg(native(chosen), why));
    };
    if (dbfile::accessRefused(chosen))
        throw unreadable(dbfile::readFailure(chosen));
    if (!QFileInfo(chosen).isFile())
        throw SqlError(QStringLiteral("找不到备份文件“%1”。").arg(native(chosen)));
    if (dbfile::sameFile(chosen, current))
        throw SqlError(QStringLiteral("“%1”就是正在使用的帐套文件本身，不能用它来恢复，请选择备份文件。")
                           .arg(native(chosen)));
    // A set the user write-protected is only read: it is not replaced either.
    if (dataDb().isReadOnly() || dbfile::databaseWriteProtected(current))
        throw SqlError(QStringLiteral("帐套文件“%1”（或它所在的文件夹）是写保护的，帐套是只读打开的，不能恢复。")
                           .arg(native(current)));
    if (const QString why = dbfile::readFailure(chosen); !why.isEmpty())
        throw unreadable(why);
    if (!dbfile::hasSqliteHeader(chosen))
        throw SqlError(QStringLiteral("文件“%1”不是帐套数据库文件，不能用来恢复。").arg(native(chosen)));
    // Only a journal that SQLite would play back means a file caught in the middle of
    // a change: an empty one, or one without its header, changes nothing.
    if (dbfile::hasLiveJournal(chosen))
        throw SqlError(QStringLiteral("备份文件“%1”旁边有未完成的日志文件，它可能正被其它程序使用，不能用来恢复。")
                           .arg(native(chosen)));

    Reporter report(progress);
    report(0);
    // The replacement is copied beside the set and checked there first. The chosen
    // file itself is only read, and no existing file is written over but the set's
    // own: at every moment the books as they were (the set's file, later also the
    // safety copy) and the chosen backup each exist whole under their own names.
    QString tmp = dbfile::createTempBeside(current);
    Restored restored;
    try {
        // The check takes most of the time: SQLite's some 20 times a copy, the books'
        // rules about a tenth of that.
        dbfile::copyBytes(chosen, tmp, report.range(0, 10));
        restored.unevenDocuments = checkRestorable(tmp, chosen, report.range(10, 74), report.range(74, 80));
        failpoint::hit("restore.checked");
    } catch (...) {
        dbfile::removeTemp(tmp);
        throw;
    }
    report(80);

    const QString safety = nextSafetyCopy(s.paths, today);
    restored.safetyCopy = safety;
    bool closed = false;
    bool replaced = false;
    QString safetyTmp;
    try {
        openset::closeDataConnection();
        closed = true;
        failpoint::hit("restore.closed");
        report(82);

        safetyTmp = dbfile::createTempBeside(safety);
        dbfile::copyBytes(current, safetyTmp, report.range(82, 95));
        dbfile::moveIntoPlace(safetyTmp, safety, dbfile::Replace::No);
        safetyTmp.clear();
        failpoint::hit("restore.saved");

        dbfile::moveIntoPlace(tmp, current, dbfile::Replace::Yes);
        tmp.clear();
        replaced = true;
        failpoint::hit("restore.replaced");
        report(97);

        openset::reopenDataConnection();
        failpoint::hit("restore.reopened");
    } catch (const std::exception &e) {
        const QString failure = [&e] {
            if (auto *sql = dynamic_cast<const SqlError *>(&e))
                return sql->message();
            return QString::fromLocal8Bit(e.what());
        }();
        dbfile::removeTemp(tmp);
        dbfile::removeTemp(safetyTmp);
        if (!closed)
            throw; // the connection was never closed (or was opened again)
        closeQuietly();
        QString undo;
        if (replaced) {
            try {
                putBack(safety, current);
            } catch (const SqlError &again) {
                undo = again.message();
            }
        }
        // Whatever file is in place now is a checked account set: keep the books open.
        try {
            openset::reopenDataConnection();
        } catch (const SqlError &again) {
            undo += (undo.isEmpty() ? QString() : QStringLiteral("\n")) + again.message();
        }
        if (undo.isEmpty())
            throw SqlError(failure + QStringLiteral("\n原帐套没有改变。"));
        throw SqlError(failure + QStringLiteral("\n恢复原帐套也失败了：") + undo
                       + QStringLiteral("\n原帐套的数据保存在“%1”中。").arg(native(safety)));
    }
    report(100);
    return restored;
}

} // namespace backup
