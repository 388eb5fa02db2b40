#pragma once
#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

class Database;

// Fills account sets with made-up but consistent books, through the program's
// own schema: operators, employees, goods and their lookup lists, partners
// (some with opening balances and credit limits), receivable and payable
// documents with goods lines or as amounts alone, and settlements that settle
// documents fully or in part. Every partner's running totals equal what its
// open documents still owe. Everything is written with bound inserts in one
// transaction.
namespace gen {

struct Sizes {
    int partners = 50;
    int employees = 10;
    int goods = 200;
    int documents = 1000;        // besides the opening-balance documents
    int maxLinesPerDocument = 3; // documents entered with goods lines have 1..max lines
    int operators = 3;           // besides the administrator
    uint32_t seed = 20240601;
    // Documents are dated over the two years up to this day (invalid = today, the day
    // the windows take as today, so that they open on a current year with data).
    QDate lastDate;

    // The sizes later benchmarks work on.
    static Sizes large() { return Sizes{5000, 200, 20000, 300000, 4, 5, 20240601, QDate()}; }
    // The large set with more goods lines per document (1..8, about 1,000,000 lines
    // in all), for the statistics over goods lines.
    static Sizes largeManyLines()
    {
        Sizes s = large();
        s.maxLinesPerDocument = 8;
        return s;
    }
    // A small set for demonstrations and tests.
    static Sizes small() { return Sizes{}; }

    // The given sizes with the number of documents that QRX_BENCH_DOCUMENTS names,
    // when it is set (for example 1000000); partners, goods and the rest stay as given.
    static Sizes fromEnvironment(Sizes sizes);
};

struct Counts {
    int64_t partners = 0;
    int64_t employees = 0;
    int64_t goods = 0;
    int64_t documents = 0;        // opening-balance documents included
    int64_t openingDocuments = 0;
    int64_t lines = 0;
    int64_t settlements = 0;
    int64_t settlementLines = 0;
};

// Fills an open account set that holds only the seeds of a new set.
// Throws SqlError; on failure nothing is written.
Counts fill(Database &db, const Sizes &sizes);

// Creates a new account-set file at path (its folder is created) and fills it.
Counts createAccountSet(const QString &path, const Sizes &sizes);

// Resets appState() onto the data folder root, creates an empty default account
// set QrxData/Qrxdata.mdb there and opens it as the open set, the administrator
// logged in. Returns the open set. Throws SqlError.
Database &openNewDefaultSet(const QString &root);

// A new default set filled with sizes in a temporary data folder, the open set in
// appState() while this lives (closed again when it goes, while Qt's database layer
// still exists).
class TemporarySet {
public:
    explicit TemporarySet(const Sizes &sizes);
    ~TemporarySet();
    TemporarySet(const TemporarySet &) = delete;
    TemporarySet &operator=(const TemporarySet &) = delete;

private:
    QTemporaryDir m_dir;
};

// A data folder as a first run leaves it (SYSDB.mdb and QrxData/Qrxdata.mdb),
// the default set filled with sizes, and extraSets more sets registered in the
// list (named "帐套1".. and pointing at files under <root>/Sets that are not created).
void createDataFolder(const QString &root, const Sizes &sizes, int extraSets = 0);


} // namespace gen
