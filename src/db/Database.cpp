#include "db/Database.h"
#include "db/Schema.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

namespace {

QAtomicInt g_connectionCounter;

bool looksLikeSqlite(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    return head == QByteArray("SQLite format 3\0", 16);
}

} // namespace

SqlError toSqlError(const QSqlError &error)
{
    const QString native = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const bool unique = native == QLatin1String("2067") || native == QLatin1String("1555")
                        || text.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive);
    return SqlError(text.isEmpty() ? QStringLiteral("未知的数据库错误") : text, unique);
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
    // mode=rw: open read-write, never create the file.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    db->m_db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db->m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db->m_db.open())
        throw SqlError(QStringLiteral("无法打开数据库文件“%1”：%2")
                           .arg(QDir::toNativeSeparators(path), db->m_db.lastError().text()));

    const QStringList markers = kind == Kind::System ? schema::systemMarkerTables() : schema::accountSetMarkerTables();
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
    } catch (const SqlError &) {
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
    const QString conn = QStringLiteral("qrx-create-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    bool ok = true;
    QString message;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(path);
        if (!db.open()) {
            ok = false;
            message = db.lastError().text();
        } else {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            db.transaction();
            for (const QString &sql : statements) {
                if (!q.exec(sql)) {
                    ok = false;
                    message = q.lastError().text();
                    break;
                }
            }
            if (ok && kind == Kind::System) {
                q.prepare(QStringLiteral("INSERT INTO Qrx_YsyfSystem (FID, FDbName, FDbPath) VALUES (1, ?, ?)"));
                q.addBindValue(schema::kDefaultSetName);
                q.addBindValue(QDir::toNativeSeparators(defaultSetPath));
                if (!q.exec()) {
                    ok = false;
                    message = q.lastError().text();
                }
            }
            if (ok)
                ok = db.commit();
            else
                db.rollback();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    if (!ok) {
        QFile::remove(path);
        throw SqlError(QStringLiteral("无法建立数据库文件“%1”：%2").arg(QDir::toNativeSeparators(path), message));
    }
    // A new database is its owner's alone.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    if (!isOpen() || m_depth > 0)
        return;
    QSqlQuery q(m_db);
    // At most 1,000 rows of each index are read: some 50 ms on a large set, once.
    q.exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
    q.exec(QStringLiteral("PRAGMA optimize"));
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &binds)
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
    return q;
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = exec(sql, binds);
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
