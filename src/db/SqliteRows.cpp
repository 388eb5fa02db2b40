#include "db/SqliteRows.h"
#include "db/Database.h"

#include <QSqlDriver>
#include <cstring>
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

void callRowTest(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    const auto *test = static_cast<const RowTest *>(sqlite3_user_data(context));
    sqlite3_result_int(context, (*test)(SqlArguments(argc, argv)) ? 1 : 0);
}

void deleteRowTest(void *test) { delete static_cast<RowTest *>(test); }

// A stored amount's cents, read one way for a column of a row and for an argument of
// an SQL function (db/Money.h): nothing for a REAL beyond the range of cents.
template <class Integer, class Real, class Text>
std::optional<int64_t> storedCents(int type, Integer integer, Real real, Text text)
{
    switch (type) {
    case SQLITE_INTEGER: return integer();
    case SQLITE_NULL: return 0;
    case SQLITE_FLOAT: return centsOfReal(real());
    default: return centsOfText(text()); // text, or a blob's bytes
    }
}

Money moneyOrOverflow(std::optional<int64_t> cents)
{
    if (!cents)
        throw MoneyOverflow();
    return Money::fromCents(*cents);
}

} // namespace

sqlite3 *sqliteConnection(Database &db)
{
    if (!db.isOpen())
        throw SqlError(QStringLiteral("数据库连接已关闭。"));
    // Qt's SQLite driver hands out its connection as a QVariant holding a sqlite3*.
    const QVariant handle = db.handle().driver()->handle();
    sqlite3 *connection = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw SqlError(QStringLiteral("数据库连接不可用。"));
    return connection;
}

bool isStoredUtf8(const char *bytes, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *const end = p + size;
    while (p < end) {
        // Eight bytes at a time while they are ASCII.
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        quint32 code;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false; // a continuation byte without its lead, or no lead byte of UTF-8
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        // Overlong forms and code points past U+10FFFF.
        if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += more + 1;
    }
    return true;
}

SqliteRows::Stored SqlArguments::stored(int i) const { return SqliteRows::Stored(sqlite3_value_type(m_values[i])); }

QByteArrayView SqlArguments::utf8(int i) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(m_values[i]));
    return text ? QByteArrayView(text, sqlite3_value_bytes(m_values[i])) : QByteArrayView();
}

qint64 SqlArguments::integer(int i) const { return sqlite3_value_int64(m_values[i]); }

std::optional<int64_t> SqlArguments::cents(int i) const
{
    sqlite3_value *v = m_values[i];
    return storedCents(
        sqlite3_value_type(v), [v] { return sqlite3_value_int64(v); }, [v] { return sqlite3_value_double(v); },
        [this, i] { return utf8(i); });
}

Money SqlArguments::money(int i) const { return moneyOrOverflow(cents(i)); }

SqliteRows::Stored SqlArguments::text(int i, QByteArrayView *bytes) const
{
    const int type = sqlite3_value_type(m_values[i]);
    if (type == SQLITE_TEXT) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(m_values[i]));
        *bytes = QByteArrayView(text, text ? sqlite3_value_bytes(m_values[i]) : 0);
    } else {
        *bytes = QByteArrayView();
    }
    return SqliteRows::Stored(type);
}

void addRowTest(Database &db, const char *name, RowTest test)
{
    sqlite3 *connection = sqliteConnection(db);
    // SQLite owns the copy from here on, also when adding fails.
    const int rc = sqlite3_create_function_v2(connection, name, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                              new RowTest(std::move(test)), callRowTest, nullptr, nullptr,
                                              deleteRowTest);
    if (rc != SQLITE_OK)
        throw lastSqliteError(connection);
}

void removeRowTest(Database &db, const char *name) noexcept
{
    try {
        sqlite3_create_function_v2(sqliteConnection(db), name, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    } catch (...) {
        // no connection: no function either
    }
}

SqliteRows::SqliteRows(Database &db, const QString &sql, const QVariantList &binds)
    : SqliteRows(sqliteConnection(db), sql, binds)
{
}

SqliteRows::SqliteRows(sqlite3 *connection, const QString &sql, const QVariantList &binds)
    : m_db(connection)
{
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
            case QMetaType::QByteArray: {
                // Bytes bound as text as they are: they compare as the stored text they came from.
                const QByteArray value = v.toByteArray();
                rc = sqlite3_bind_text(m_stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
                break;
            }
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

Money SqliteRows::money(int column) const
{
    sqlite3_stmt *stmt = m_stmt;
    return moneyOrOverflow(storedCents(
        sqlite3_column_type(stmt, column), [stmt, column] { return sqlite3_column_int64(stmt, column); },
        [stmt, column] { return sqlite3_column_double(stmt, column); }, [this, column] { return utf8(column); }));
}

bool SqliteRows::isReal(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_FLOAT;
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
