#include "db/Database.h"
#include "db/DbFile.h"
#include "db/FailPoint.h"
#include "db/Money.h"
#include "db/Schema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>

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

bool looksLikeSqlite(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    return head == QByteArray("SQLite format 3\0", 16);
}

// What SQLite says of an integer sum beyond the 64-bit range; money_cents says the
// same of an amount beyond it. Both read as MoneyOverflow.
constexpr const char *kIntegerOverflow = "integer overflow";

// money_cents(x): a stored amount as the program reads it (db/Money.h), so that a sum
// taken in SQL over amounts that are not all INTEGERs is the sum of the amounts the
// rows show. An amount beyond the range of cents is refused.
void moneyCents(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(context, sqlite3_value_int64(v));
        return;
    case SQLITE_NULL:
        sqlite3_result_int64(context, 0);
        return;
    case SQLITE_FLOAT:
        if (const std::optional<int64_t> cents = centsOfReal(sqlite3_value_double(v)))
            sqlite3_result_int64(context, *cents);
        else
            sqlite3_result_error(context, kIntegerOverflow, -1);
        return;
    default: {
        // A text, or a blob's bytes.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const int bytes = sqlite3_value_bytes(v);
        sqlite3_result_int64(context, text ? centsOfText(QByteArrayView(text, bytes)) : 0);
    }
    }
}

// The program's own SQL functions on an open connection.
void addFunctions(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    sqlite3 *connection = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection
        || sqlite3_create_function_v2(connection, "money_cents", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, moneyCents, nullptr, nullptr, nullptr)
               != SQLITE_OK)
        throw SqlError(QStringLiteral("数据库连接不可用。"));
}

} // namespace

QString describeSqliteCode(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间不足");
    case SQLITE_IOERR:
        return QStringLiteral("磁盘读写错误");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("文件是只读的或没有写入权限");
    case SQLITE_CORRUPT:
        return QStringLiteral("数据库文件已损坏");
    case SQLITE_NOTADB:
        return QStringLiteral("不是有效的数据库文件");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库文件正被其它程序使用，请稍后再试");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开文件");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足");
    default:
        return QString();
    }
}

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
    // the same words as Money's own overflow.
    if (primary == SQLITE_ERROR && detail == QLatin1String(kIntegerOverflow))
        return MoneyOverflow();
    const bool unique = resultCode == SQLITE_CONSTRAINT_UNIQUE || resultCode == SQLITE_CONSTRAINT_PRIMARYKEY
                        || detail.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive);
    const QString reason = describeSqliteCode(resultCode);
    if (reason.isEmpty() || primary == SQLITE_CANTOPEN || primary == SQLITE_NOMEM)
        return SqlError(detail.isEmpty() ? (reason.isEmpty() ? QStringLiteral("未知的数据库错误") : reason) : detail,
                        unique, resultCode);
    QString message = QStringLiteral("数据库操作没有完成：%1。").arg(reason);
    if (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY || primary == SQLITE_PERM)
        message += QStringLiteral("这次的修改没有保存，帐套中的数据保持原样。");
    else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        message += QStringLiteral("请用备份恢复帐套。");
    if (!detail.isEmpty())
        message += QStringLiteral("\n（") + detail + QStringLiteral("）");
    return SqlError(message, unique, resultCode);
}

SqlError toSqlError(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return sqliteError(numeric ? code : SQLITE_ERROR, text);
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

Database::~Database()
{
    close();
}

std::unique_ptr<Database> Database::openExisting(const QString &path, Kind kind)
{
    if (path.trimmed().isEmpty())
        throw SqlError(QStringLiteral("没有指定帐套数据库文件！"));
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw SqlError(QStringLiteral("找不到数据库文件“%1”。").arg(QDir::toNativeSeparators(path)));
    if (!looksLikeSqlite(path))
        throw SqlError(QStringLiteral("文件“%1”不是有效的%2数据库文件。")
                           .arg(QDir::toNativeSeparators(path),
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
    if (!db->m_db.open())
        throw SqlError(QStringLiteral("无法打开数据库文件“%1”：%2")
                           .arg(QDir::toNativeSeparators(path), db->m_db.lastError().text()));

    const QStringList markers = kind == Kind::System ? schema::systemMarkerTables() : schema::accountSetMarkerTables();
    addFunctions(db->m_db);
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
            throw SqlError(QStringLiteral("%1数据库文件“%2”正被其它程序使用，现在无法打开。请先关闭使用它的程序，再重试。")
                               .arg(kind == Kind::System ? QStringLiteral("系统") : QStringLiteral("帐套"),
                                    QDir::toNativeSeparators(path)),
                           false, e.sqliteCode());
        throw SqlError(QStringLiteral("文件“%1”不是有效的%2数据库文件。")
                           .arg(QDir::toNativeSeparators(path),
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
            message = db.lastError().text();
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
