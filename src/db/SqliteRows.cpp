#include "db/SqliteRows.h"
#include "db/Database.h"

#include <QSqlDriver>
#include <sqlite3.h>

static_assert(int(SqliteRows::Stored::Integer) == SQLITE_INTEGER && int(SqliteRows::Stored::Real) == SQLITE_FLOAT
              && int(SqliteRows::Stored::Text) == SQLITE_TEXT && int(SqliteRows::Stored::Blob) == SQLITE_BLOB
              && int(SqliteRows::Stored::Null) == SQLITE_NULL);

namespace {

SqlError lastSqliteError(sqlite3 *db)
{
    if (!db)
        return SqlError(QStringLiteral("未知的数据库错误"));
    return sqliteError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

SqliteRows::SqliteRows(Database &db, const QString &sql, const QVariantList &binds)
{
    if (!db.isOpen())
        throw SqlError(QStringLiteral("数据库连接已关闭。"));
    // Qt's SQLite driver hands out its connection as a QVariant holding a sqlite3*.
    const QVariant handle = db.handle().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_db)
        throw SqlError(QStringLiteral("数据库连接不可用。"));

    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK || !m_stmt) {
        const SqlError e = lastSqliteError(m_db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw e;
    }
    if (binds.size() != sqlite3_bind_parameter_count(m_stmt)) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw SqlError(QStringLiteral("查询参数的个数不符。"));
    }
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds[i];
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, i + 1);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
                break;
            default: {
                const QByteArray value = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK) {
            const SqlError e = lastSqliteError(m_db);
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw e;
        }
    }
}

SqliteRows::~SqliteRows()
{
    sqlite3_finalize(m_stmt);
}

bool SqliteRows::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw lastSqliteError(m_db);
}

SqliteRows::Stored SqliteRows::stored(int column) const
{
    return Stored(sqlite3_column_type(m_stmt, column));
}

bool SqliteRows::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QByteArrayView SqliteRows::utf8(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QString SqliteRows::text(int column) const
{
    return QString::fromUtf8(utf8(column));
}

qint64 SqliteRows::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int SqliteRows::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QVariant SqliteRows::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: return QVariant(text(column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, column)),
                                   sqlite3_column_bytes(m_stmt, column)));
    default: return QVariant();
    }
}
