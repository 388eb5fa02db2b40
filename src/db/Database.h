#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

#include "db/FailureCause.h"
#include "db/SqlError.h"

// The rows of one statement run by Database::exec. next() throws SqlError when
// SQLite fails to step to the next row (a damaged page, a read error), so a read
// that breaks off half-way is an error and never the end of a shorter list.
class Rows : private QSqlQuery {
public:
    explicit Rows(QSqlQuery &&query) : QSqlQuery(std::move(query)) {}
    Rows(Rows &&) = default;
    Rows &operator=(Rows &&) = default;

    // Steps to the next row; false after the last one. Throws SqlError.
    bool next();
    using QSqlQuery::finish;
    using QSqlQuery::isNull;
    using QSqlQuery::lastInsertId;
    using QSqlQuery::numRowsAffected;
    using QSqlQuery::record;
    using QSqlQuery::value;
};

// One open SQLite database file: the system database or an account set.
// Every statement takes its values as bound parameters ("?" placeholders).
class Database {
public:
    enum class Kind { System, AccountSet };

    // Opens an existing file of the given kind. Never creates a file: a missing file,
    // an empty path, a file that is not SQLite or lacks our tables throws SqlError
    // with a Chinese description. A file that the user write-protected (the file or
    // its folder, see dbfile::databaseWriteProtected) is opened read-only.
    static std::unique_ptr<Database> openExisting(const QString &path, Kind kind);

    // Creates a new file from the built-in schema (the file must not exist yet).
    // A system database gets row FID=1 pointing at defaultSetPath.
    static void createSystemDatabase(const QString &path, const QString &defaultSetPath);
    static void createAccountSet(const QString &path);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }
    Kind kind() const { return m_kind; }
    bool isOpen() const;
    // Opened read-only: every write fails with SQLite's read-only error, and nothing
    // is written into the file, optimize() included.
    bool isReadOnly() const { return m_readOnly; }
    // True when the file at path() is still the one this connection opened: not moved
    // away, nor replaced by another file of that name.
    bool isFileAtPath() const;
    // Closes the file; an account set first gets what optimize() gives it.
    void close();
    // Gives the query planner statistics of the tables that this connection's queries
    // used and that lack them or whose statistics are far off (SQLite's PRAGMA
    // optimize, reading a bounded sample of each index): an account set gets it when
    // it is closed, so that the next opening plans its queries with it. Failures are
    // ignored; a read-only file gets nothing.
    void optimize();

    // Runs one statement; throws SqlError on failure. The returned rows are
    // positioned before the first one.
    Rows exec(const QString &sql, const QVariantList &binds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &binds = {});

    // Transactions nest: the outermost begin() starts a transaction, an inner one a
    // savepoint, so a routine that writes in one transaction can be called from
    // inside another one. commit() and rollback() end the innermost level.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    QSqlDatabase &handle() { return m_db; }

private:
    Database(QString path, Kind kind);
    static void createFromStatements(const QString &path, Kind kind, const QStringList &statements,
                                     const QString &defaultSetPath);
    QString m_path;
    Kind m_kind;
    QString m_connectionName;
    QSqlDatabase m_db;
    int m_depth = 0;
    bool m_readOnly = false;
    quint64 m_fileDevice = 0, m_fileInode = 0; // the file opened
};

// One writing statement prepared once and run for many rows (a batch of inserts).
class Prepared {
public:
    // Throws SqlError.
    Prepared(Database &db, const QString &sql);
    // Runs the statement with binds in order; throws SqlError.
    void run(const QVariantList &binds);

private:
    QSqlQuery m_query;
};

// Scope guard for a transaction: rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};

// A column value as text; SQL NULL reads as empty text.
inline QString textOf(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// Turns a failed query into a SqlError (unique-key violations recognised).
SqlError toSqlError(const QSqlError &error);

// A SqlError for an SQLite result code (primary or extended) and SQLite's own
// text of it: the failure wholly in Chinese, by its cause where it has one, else by
// what the code means and its number (FailureCause.h); SQLite's text serves only to
// recognise a unique-key violation and Money's overflow.
SqlError sqliteError(int resultCode, const QString &detail);
// True when SQLite refused a write because the file cannot take it: a full disk, a
// read-only medium or file, or no journal could be made beside it.
bool isWriteRefused(const SqlError &error);
// True when another connection or program holds the file locked.
bool isBusy(const SqlError &error);
