#pragma once
#include "db/Money.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class Database;
struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// Reads the rows of one SELECT straight through SQLite's C interface on the open
// connection of a Database. The reports read a large share of an account set's
// documents at once (150,000 rows of the large test set), and Qt's driver spends
// most of that time turning every value into a QVariant; this reader hands out text
// and integers as they are. Values are bound, never pasted into the SQL text.
// Read only: the statement is finalised when the reader goes.
class SqliteRows {
public:
    // Prepares sql and binds binds in order (text, integers, doubles, nulls; the bytes of a
    // QByteArray as text, unchanged). Throws SqlError.
    SqliteRows(Database &db, const QString &sql, const QVariantList &binds = {});
    // The same on another connection to a database (one part of a ReadInParts).
    SqliteRows(sqlite3 *connection, const QString &sql, const QVariantList &binds = {});
    ~SqliteRows();
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    // Steps to the next row; false after the last. Throws SqlError.
    bool next();

    // Columns of the result.
    int columnCount() const;

    // How a value is stored (SQLite's storage classes, by SQLite's own numbers). Ask
    // before reading the value: a read may convert it.
    enum class Stored { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };

    // Values of the current row, columns counted from 0.
    Stored stored(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;          // NULL reads as empty text
    QByteArrayView utf8(int column) const;   // valid until the next step
    qint64 integer(int column) const;        // NULL reads as 0
    // A stored amount, read as moneyOf reads it (db/Money.h): an INTEGER as it is, a
    // REAL rounded to the cent or refused with MoneyOverflow, a text as moneyOfText.
    Money money(int column) const;
    // True when the value is a REAL (a sum over amounts that were not all INTEGERs).
    bool isReal(int column) const;
    // The value as stored: integer (qint64), real (double), text (QString), blob
    // (QByteArray) or NULL (an invalid QVariant).
    QVariant value(int column) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// The SQLite connection of an open Database (Qt's driver holds it). Throws SqlError
// when the database is closed.
sqlite3 *sqliteConnection(Database &db);

// True when bytes are text as SQLite stores it in a UTF-8 database: sequences of one
// to four bytes, none longer than needed, up to U+10FFFF. A lone UTF-16 surrogate
// handed to SQLite is stored as its three bytes, so those pass as well.
bool isStoredUtf8(const char *bytes, qsizetype size);

// The arguments of one call of an SQL function added by addRowTest, as stored.
class SqlArguments {
public:
    SqlArguments(int count, sqlite3_value **values) : m_count(count), m_values(values) {}
    int count() const { return m_count; }
    SqliteRows::Stored stored(int i) const;
    QByteArrayView utf8(int i) const; // the bytes of a text
    qint64 integer(int i) const;
    Money money(int i) const; // a stored amount, as SqliteRows::money reads it
    // Its cents; nothing where money() throws MoneyOverflow.
    std::optional<int64_t> cents(int i) const;
    // How argument i is stored, and the bytes of a text (empty otherwise), in one call.
    SqliteRows::Stored text(int i, QByteArrayView *bytes) const;

private:
    int m_count;
    sqlite3_value **m_values;
};

// A test of one row's values inside SQLite. It must not throw.
using RowTest = std::function<bool(const SqlArguments &arguments)>;

// Adds to the connection of db the SQL function name(value, ...), 1 when test holds
// for its arguments and 0 otherwise, replacing one of that name added before. A check
// of every row of a large table runs inside SQLite then ("WHERE NOT name(a, b, ...)"),
// without handing each value out. Throws SqlError.
void addRowTest(Database &db, const char *name, RowTest test);
// Removes the function name that addRowTest added; never fails.
void removeRowTest(Database &db, const char *name) noexcept;
