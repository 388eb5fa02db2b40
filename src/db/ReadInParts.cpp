#include "db/ReadInParts.h"
#include "db/Database.h"
#include "db/SqliteRows.h"

#include <QFile>
#include <algorithm>
#include <exception>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

constexpr int kMostParts = 4;

SqlError failureOf(sqlite3 *connection, int rc)
{
    return sqliteError(connection ? sqlite3_extended_errcode(connection) : rc,
                       QString::fromUtf8(connection ? sqlite3_errmsg(connection) : sqlite3_errstr(rc)));
}

// A read-only connection of one part to the database file, closed when it goes.
class PartConnection {
public:
    explicit PartConnection(const QString &path)
    {
        // Used by its own thread only: SQLite need not guard it with a lock.
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const SqlError e = failureOf(m_db, rc);
            sqlite3_close_v2(m_db);
            throw e;
        }
        sqlite3_busy_timeout(m_db, 5000); // as the database's own connection waits
        // A part reads its stretch of the file once: a small cache of pages does, and
        // spares the thread a large one's memory, every page of it new.
        sqlite3_exec(m_db, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
    }
    ~PartConnection() { sqlite3_close_v2(m_db); }
    PartConnection(const PartConnection &) = delete;
    PartConnection &operator=(const PartConnection &) = delete;
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

ReadInParts::ReadInParts(Database &db)
    : m_db(db), m_connection(sqliteConnection(db))
{
    const int cores = int(std::thread::hardware_concurrency());
    if (cores < 2 || !sqlite3_get_autocommit(m_connection) || !db.isFileAtPath())
        return;
    // The read transaction takes its shared lock at once (reading the schema's page):
    // from here on no other connection can commit until it ends.
    char *message = nullptr;
    const int rc = sqlite3_exec(m_connection, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        const SqlError e = failureOf(m_connection, rc);
        if (!sqlite3_get_autocommit(m_connection))
            sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw e;
    }
    m_began = true;
    m_most = std::min(cores, kMostParts);
}

ReadInParts::~ReadInParts()
{
    // A transaction that only read: ending it only gives up its lock.
    if (m_began && sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

void ReadInParts::run(int parts, const std::function<void(int part, sqlite3 *connection)> &read)
{
    parts = std::clamp(parts, 1, m_most);
    std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
    std::vector<std::thread> threads;
    threads.reserve(size_t(parts - 1));
    const QString path = m_db.path();
    for (int part = 1; part < parts; ++part) {
        try {
            threads.emplace_back([&, part] {
                try {
                    const PartConnection connection(path);
                    read(part, connection.handle());
                } catch (...) {
                    failures[size_t(part)] = std::current_exception();
                }
            });
        } catch (...) {
            failures[size_t(part)] = std::current_exception(); // no thread to be had
        }
    }
    try {
        read(0, m_connection);
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}
