#pragma once
#include <QString>
#include <QStringList>

class Database;

namespace schema {

// DDL and seed rows of the two kinds of database file. Both are built into the
// program; no table is created or altered in a file that is already in use.
QStringList systemDatabaseStatements();
QStringList accountSetStatements();

// Gives an account set made by an earlier build the indexes the statistics read in
// order (a handler's documents by date and number), in one transaction. A set that
// cannot be written (a full disk, a read-only medium, write-protected) keeps its old
// ones and works as before, only slower; any other failure throws SqlError.
void upgradeIndexes(Database &db);

// The length limit of a text column of the account set in characters (the CHECK of
// its definition above), or 0 when the column has none.
int textLimit(const QString &table, const QString &column);
// The characters of a text as SQLite's length() counts them, which such a limit
// counts (a pair of surrogates is one).
int characterCount(const QString &text);

// Tables whose presence marks a file as one of ours.
QStringList systemMarkerTables();
QStringList accountSetMarkerTables();

inline const QString kSoftVer = QStringLiteral("3.60");
inline const QString kDefaultSetName = QStringLiteral("默认帐套");

} // namespace schema
