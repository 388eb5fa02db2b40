#pragma once
#include <functional>

class Database;
struct sqlite3;

// One read of an open database done in parts at once, each part on a thread of its own:
// a report that reads a large share of the documents reads them in a fraction of the
// time on a machine with several cores.
//
// While a ReadInParts lives, the database's own connection holds a read transaction,
// so nothing can be committed to the file meanwhile and every part reads the same
// books. Part 0 reads through that connection on the calling thread, each other part
// through a read-only connection of its own to the same file.
class ReadInParts {
public:
    // Begins the read transaction when the read can be split. Throws SqlError.
    explicit ReadInParts(Database &db);
    // Ends the read transaction.
    ~ReadInParts();
    ReadInParts(const ReadInParts &) = delete;
    ReadInParts &operator=(const ReadInParts &) = delete;

    // How many parts can read at once (at most 4): 1 on a machine with one core, when
    // the database is inside a transaction of its own (another connection would not
    // see its changes), and when the file at its path is no longer the one it opened.
    int mostParts() const { return m_most; }

    // Runs read(part, connection) for the parts 0 to parts - 1 at once (no more than
    // mostParts()) and waits for them all. A part's failure is thrown here once every
    // part has ended; when several failed, that of the lowest part.
    void run(int parts, const std::function<void(int part, sqlite3 *connection)> &read);

private:
    Database &m_db;
    sqlite3 *m_connection = nullptr;
    bool m_began = false;
    int m_most = 1;
};
