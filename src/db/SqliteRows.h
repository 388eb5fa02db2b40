#pragma once
#include <QByteArrayView>
#include <QString>
#include <QVariant>

class Database;
struct sqlite3;
struct sqlite3_stmt;

// Reads the rows of one SELECT straight through SQLite's C interface on the open
// connection of a Database. The reports read a large share of an account set's
// documents at once (150,000 rows of the large test set), and Qt's driver spends
// most of that time turning every value into a QVariant; this reader hands out text
// and integers as they are. Values are bound, never pasted into the SQL text.
// Read only: the statement is finalised when the reader goes.
class SqliteRows {
public:
    // Prepares sql and binds binds in order (text, integers, doubles, nulls). Throws SqlError.
    SqliteRows(Database &db, const QString &sql, const QVariantList &binds = {});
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
    // The value as stored: integer (qint64), real (double), text (QString), blob
    // (QByteArray) or NULL (an invalid QVariant).
    QVariant value(int column) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};
