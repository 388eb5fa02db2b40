#pragma once
#include <QString>
#include <QVector>

class Database;

// The list of account sets in the system database (Qrx_YsyfSystem: FDbName, FDbPath).
namespace accountsets {

struct AccountSet {
    QString name;  // FDbName
    QString path;  // FDbPath
};

// Every listed set in the list's own order (FID). Throws SqlError.
QVector<AccountSet> listSets(Database &sysDb);
// Takes the sets of that name off the list; their files stay, and no later start
// removes them (the register of temporary files is settled first). Throws SqlError
// (a read-only system database, a register that cannot be written); the list then
// stays as it was.
void removeSet(Database &sysDb, const QString &name);

} // namespace accountsets
