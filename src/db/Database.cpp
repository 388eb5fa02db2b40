#include "db/Database.h"
#include "db/DbFile.h"
#include "db/FailPoint.h"
#include "db/Money.h"
#include "db/Schema.h"
#include "db/SqliteRows.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

QAtomicInt g_connectionCounter;

// Passes the fail point; false, with the failure's message, when a test fails the
// step there.
bool passPoint(const char *point, QString *message)
{
    try {
        failpoint::hit(point);
        return true;
    } catch (const SqlError &e) {
        *message = e.message();
        return false;
    }
}

// What SQLite says of an integer sum beyond the 64-bit range; money_cents says the
// same of an amount beyond it. Both are told in the words of MoneyOverflow.
constexpr const char *kIntegerOverflow = "integer overflow";

// money_cents(x): a stored amount as the program reads it (db/Money.h), so that a sum
// taken in SQL over amounts that are not all INTEGERs is the sum of the amounts the
// rows show. An amount beyond the range of cents is refused.
void moneyCents(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (const std::optional<int64_t> cents = SqlArguments(argc, argv).cents(0))
        sqlite3_result_int64(context, *cents);
    else
        sqlite3_result_error(context, kIntegerOverflow, -1);
}

// The program's own SQL functions on an open connection.
void addFunctions(Database &db)
{
    if (sqlite3_create_function_v2(sqliteConnection(db), "money_cents", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, moneyCents, nullptr,
                                   nullptr, nullptr)
        != SQLITE_OK)
        throw SqlError(QStringLiteral("数据库连接不可用。"));
}

} // namespace

bool isWriteRefused(const SqlError &error)
{
    switch (error.sqliteCode() & 0xff) {
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return true;
    default:
        return false;
    }
}

bool isBusy(const SqlError &error)
{
    const int primary = error.sqliteCode() & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

SqlError sqliteError(int resultCode, const QString &detail)
{
    const int primary = resultCode & 0xff;
    // sum() beyond the 64-bit range of cents, or money_cents() of an amount beyond it:
    // told in the words of Money's own overflow.
    if (primary == SQLITE_ERROR && detail == QLatin1String(kIntegerOverflow))
        return SqlError(moneyOverflowMessage(), false, resultCode);
    const bool unique = resultCode == SQLITE_CONSTRAINT_UNIQUE || resultCode == SQLITE_CONSTRAINT_PRIMARYKEY
                        || detail.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive);
    QString message = QStringLiteral("数据库操作没有完成：%1。").arg(describeSqliteFailure(resultCode));
    switch (causeOfSqlite(resultCode)) {
    case FailureCause::DiskFull:
    case FailureCause::ReadWriteError:
    case FailureCause::NoWriteRight:
        message += QStringLiteral("这次的修改没有保存，帐套中的数据保持原样。");
        break;
    case FailureCause::Damaged:
        message += QStringLiteral("请用备份恢复帐套。");
        break;
    default:
        break;
    }
    // SQLite's own words (English) are not shown: the code's number tells support more.
    return SqlError(message, unique, resultCode);
}

SqlError toSqlError(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    bool numeric = false;
    int code = error.nativeErrorCode().toInt(&numeric);
    // Qt reports a failed COMMIT or BEGIN with SQLite's text but without its code.
    if (!numeric || code == 0)
        code = sqliteCodeOfText(error.databaseText());
    return sqliteError(code ? code : SQLITE_ERROR, text);
}

bool Rows::next()
{
    if (QSqlQuery::next())
        return true;
    if (lastError().isValid())
        throw toSqlError(lastError());
    return false;
}

Database::Database(QString path, Kind kind)
    : m_path(std::move(path)), m_kind(kind),
      m_connectionName(QStringLiteral("qrx-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

bool Database::isFileAtPath() const
{
    struct stat now {};
    return m_fileInode != 0 && ::stat(QFile::encodeName(m_path).constData(), &now) == 0
           && quint64(now.st_dev) == m_fileDevice && quint64(now.st_ino) == m_fileInode;
}

Database::~Database()
{
    close();
}

std::unique_ptr<Database> Database::openExisting(const QString &path, Kind kind)
{
    if (path.trimmed().isEmpty())
        throw SqlError(QStringLiteral("没有指定帐套数据库文件！"));
    // A temporary file of ours (a copy being checked) is named as the file it becomes.
    const QString shown = QDir::toNativeSeparators(dbfile::userFile(path));
    const QFileInfo info(path);
    // A file that cannot be read says so, and why: it is neither missing (in a folder
    // that may not be entered) nor invalid (another user's file).
    const auto unreadable = [&shown, &path] {
        return SqlError(QStringLiteral("无法读取数据库文件“%1”：%2。").arg(shown, dbfile::readFailure(path)));
    };
    if (dbfile::accessRefused(path))
        throw unreadable();
    if (!info.exists() || !info.isFile())
        throw SqlError(QStringLiteral("找不到数据库文件“%1”。").arg(shown));
    if (!dbfile::readFailure(path).isEmpty())
        throw unreadable();
    if (!dbfile::hasSqliteHeader(path))
        throw SqlError(QStringLiteral("文件“%1”不是有效的%2数据库文件。")
                           .arg(shown,
                                kind == Kind::System ? QStringLiteral("系统") : QStringLiteral("帐套")));

    std::unique_ptr<Database> db(new Database(info.absoluteFilePath(), kind));
    db->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->m_connectionName);
    // mode=rw: open read-write, never create the file. A file the user write-protected
    // is only read, whoever runs the program (root too).
    db->m_readOnly = dbfile::databaseWriteProtected(info.absoluteFilePath());
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(db->m_readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    db->m_db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db->m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db->m_db.open()) {
        const SqlError e = toSqlError(db->m_db.lastError());
        throw SqlError(QStringLiteral("无法打开数据库文件“%1”：%2")
                           .arg(shown,
                                describeSqliteFailure(e.sqliteCode())),
                       false, e.sqliteCode());
    }

    // The file as opened, so that a later read on another connection can tell that
    // the same file is still at the path.
    struct stat opened {};
    if (::stat(QFile::encodeName(db->m_path).constData(), &opened) == 0) {
        db->m_fileDevice = quint64(opened.st_dev);
        db->m_fileInode = quint64(opened.st_ino);
    }

    const QStringList markers = kind == Kind::System ? schema::systemMarkerTables() : schema::accountSetMarkerTables();
    addFunctions(*db);
    try {
        for (const QString &t : markers) {
            if (db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"), {t})
                    .toInt() != 1)
                throw SqlError(QString());
        }
        // The system database's list has FDbPath; an account set's settings row has FSoftVer.
        const QString probe = kind == Kind::System ? QStringLiteral("SELECT FDbPath FROM Qrx_YsyfSystem LIMIT 0")
                                                   : QStringLiteral("SELECT FSoftVer FROM Qrx_YsyfSystem LIMIT 0");
        db->exec(probe);
        db->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const SqlError &e) {
        // Another program holds the file locked (writing, or a transaction left
        // open): the file may well be sound, it only cannot be read now.
        if (isBusy(e))
            throw SqlError(QStringLiteral("%1数据库文件“%2”%3，现在无法打开。请先关闭使用它的程序，再重试。")
                               .arg(kind == Kind::System ? QStringLiteral("系统") : QStringLiteral("帐套"),
                                    shown, describeCause(FailureCause::InUse)),
                           false, e.sqliteCode());
        // A file that cannot be read or opened here (a read error, no right to make
        // its journal beside it) is not called invalid.
        switch (causeOfSqlite(e.sqliteCode())) {
        case FailureCause::NotFound:
        case FailureCause::NoWriteRight:
        case FailureCause::ReadWriteError:
        case FailureCause::OutOfMemory:
        case FailureCause::DiskFull:
            throw SqlError(QStringLiteral("无法打开数据库文件“%1”：%2")
                               .arg(shown, describeSqliteCode(e.sqliteCode())),
                           false, e.sqliteCode());
        default:
            break;
        }
        throw SqlError(QStringLiteral("文件“%1”不是有效的%2数据库文件。")
                           .arg(shown,
                                kind == Kind::System ? QStringLiteral("系统") : QStringLiteral("帐套")));
    }
    return db;
}

void Database::createFromStatements(const QString &path, Kind kind, const QStringList &statements,
                                    const QString &defaultSetPath)
{
    if (QFileInfo::exists(path))
        throw SqlError(QStringLiteral("文件“%1”已经存在。").arg(QDir::toNativeSeparators(path)));
    // Built whole in a temporary file beside it (owner-only) and then given its
    // name: a file of that name is always complete, whenever the program ends.
    const QString tmp = dbfile::createTempBeside(path);
    const QString conn = QStringLiteral("qrx-create-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QString message;
    bool ok = passPoint("create.temp", &message); // the temporary file made, still empty
    if (ok) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(tmp);
        if (!db.open()) {
            ok = false;
            message = describeSqliteFailure(toSqlError(db.lastError()).sqliteCode());
        } else {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            db.transaction();
            for (qsizetype k = 0; k < statements.size(); ++k) {
                if (!q.exec(statements[k])) {
                    ok = false;
                    message = toSqlError(q.lastError()).message();
                    break;
                }
                // Inside the transaction that fills the file: its journal lies beside it.
                if (k == 0 && !passPoint("create.inside", &message)) {
                    ok = false;
                    break;
                }
            }
            if (ok && kind == Kind::System) {
                q.prepare(QStringLiteral("INSERT INTO Qrx_YsyfSystem (FID, FDbName, FDbPath) VALUES (1, ?, ?)"));
                q.addBindValue(schema::kDefaultSetName);
                q.addBindValue(QDir::toNativeSeparators(defaultSetPath));
                if (!q.exec()) {
                    ok = false;
                    message = toSqlError(q.lastError()).message();
                }
            }
            if (ok && !db.commit()) {
                ok = false;
                message = toSqlError(db.lastError()).message();
            }
            if (!ok)
                db.rollback();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    try {
        if (!ok)
            throw SqlError(message);
        failpoint::hit("create.written");
        dbfile::syncFile(tmp);
        dbfile::moveIntoPlace(tmp, path, dbfile::Replace::No);
    } catch (const SqlError &e) {
        dbfile::removeTemp(tmp);
        throw SqlError(QStringLiteral("无法建立数据库文件“%1”：%2").arg(QDir::toNativeSeparators(path), e.message()));
    } catch (...) {
        dbfile::removeTemp(tmp);
        throw;
    }
}

void Database::createSystemDatabase(const QString &path, const QString &defaultSetPath)
{
    createFromStatements(path, Kind::System, schema::systemDatabaseStatements(), defaultSetPath);
}

void Database::createAccountSet(const QString &path)
{
    createFromStatements(path, Kind::AccountSet, schema::accountSetStatements(), QString());
}

bool Database::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

void Database::close()
{
    if (!m_db.isValid())
        return;
    if (m_depth > 0) {
        m_db.rollback();
        m_depth = 0;
    }
    if (m_kind == Kind::AccountSet)
        optimize();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::optimize()
{
    if (!isOpen() || m_depth > 0 || m_readOnly)
        return;
    QSqlQuery q(m_db);
    // At most 1,000 rows of each index are read: some 50 ms on a large set, once.
    q.exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
    q.exec(QStringLiteral("PRAGMA optimize"));
}

Rows Database::exec(const QString &sql, const QVariantList &binds)
{
    if (!isOpen())
        throw SqlError(QStringLiteral("数据库连接已关闭。"));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw toSqlError(q.lastError());
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw toSqlError(q.lastError());
    return Rows(std::move(q));
}

Prepared::Prepared(Database &db, const QString &sql) : m_query(db.handle())
{
    if (!db.isOpen())
        throw SqlError(QStringLiteral("数据库连接已关闭。"));
    if (!m_query.prepare(sql))
        throw toSqlError(m_query.lastError());
}

void Prepared::run(const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        m_query.bindValue(i, binds[i]);
    if (!m_query.exec())
        throw toSqlError(m_query.lastError());
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds)
{
    Rows q = exec(sql, binds);
    if (!q.next())
        return QVariant();
    return q.value(0);
}

namespace {
QString savepointName(int depth) { return QStringLiteral("qrx_level_%1").arg(depth); }
} // namespace

void Database::begin()
{
    if (!isOpen())
        throw SqlError(QStringLiteral("数据库连接已关闭。"));
    if (m_depth == 0) {
        if (!m_db.transaction())
            throw toSqlError(m_db.lastError());
    } else {
        exec(QStringLiteral("SAVEPOINT ") + savepointName(m_depth));
    }
    ++m_depth;
}

void Database::commit()
{
    if (m_depth == 0)
        return;
    if (m_depth > 1) {
        exec(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(m_depth - 1));
        --m_depth;
        return;
    }
    failpoint::hit("db.commit"); // every write of the transaction done, not yet committed
    if (!m_db.commit()) {
        const SqlError e = toSqlError(m_db.lastError());
        m_db.rollback();
        m_depth = 0;
        throw e;
    }
    m_depth = 0;
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    if (m_depth > 1) {
        const QString name = savepointName(m_depth - 1);
        --m_depth;
        try {
            exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
            exec(QStringLiteral("RELEASE SAVEPOINT ") + name);
        } catch (const SqlError &) {
            // The outer level still rolls back as a whole.
        }
        return;
    }
    m_db.rollback();
    m_depth = 0;
}

Transaction::Transaction(Database &db) : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    m_db.commit();
    m_done = true;
}
