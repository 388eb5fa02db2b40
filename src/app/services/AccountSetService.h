#pragma once
#include "app/services/AccountSetList.h"

#include <QString>

class AppPaths;
class Database;

// New account sets. A new set is always a copy of an existing account-set file:
// a plain new set copies the default set's file QrxData/Qrxdata.mdb as it stands
// (its documents included); a set made by inheritance copies a chosen set and
// then deletes all its documents and settlements and the kinds of master data
// not kept. The copy is made in a temporary file beside the new file, pruned
// there in one transaction, renamed into place, and only then registered in the
// system database (Qrx_YsyfSystem). On any failure nothing is registered and no
// file is left; a program stopped half-way (killed, the power gone) leaves a file
// in place only once it is listed: the next start removes one that is not (the
// register of temporary files notes it as pending until it is listed). A file once
// listed is never removed so: when its completion cannot be noted in the register,
// the set stays listed and its removal from the list settles the register first
// (removeSet). The set is neither opened nor chosen.
namespace accountsets {

// What the new-account-set window asks for. Names and paths are trimmed here.
struct NewSetRequest {
    QString name;        // FDbName
    QString path;        // full path of the new database file, FDbPath
    bool inherit = false;
    QString sourcePath;  // the set to inherit from
    // Kinds of master data kept on inheritance.
    bool keepEmployees = false;  // Qrx_YsyfEmployee
    bool keepGoods = false;      // Qrx_YsyfGoods and its three lookup lists
    bool keepPartners = false;   // Qrx_YsyfCorp
    bool keepOperators = false;  // Qrx_YsyfLogin
};

// Why a request is refused, in the order the checks run.
enum class Refusal {
    None,
    NameEmpty,            // focus: the name box
    NameControlChars,     // a tab, line break, other control or invisible character that a name does not need (core/HiddenCharacters.h); focus: the name box
    PathEmpty,            // focus: the path's browse button
    PathControlChars,     // a control or invisible character; focus: the path's browse button
    PathIsSystemDatabase, // focus: the path's browse button
    PathExists,
    NameTaken,            // the name box then shows storedName
    SourceMissing,        // focus: the source's browse button
    SourceVersion,
    NothingKept,
};

struct Check {
    Refusal refusal = Refusal::None;
    QString message;     // the refusal's message
    QString storedName;  // NameTaken: the name as registered
    bool ok() const { return refusal == Refusal::None; }
};

// Runs the checks of a request without writing anything; sysDb is the system
// database, paths the data folder's (its SYSDB.mdb and default set). Throws
// SqlError when the system database cannot be read.
Check checkNewSet(Database &sysDb, const AppPaths &paths, const NewSetRequest &request);

// The data version of the set at path allows inheritance: its settings row
// (FID=1) holds an FSoftVer whose leading number is 3.6 or more. A file that is
// not an account set, cannot be opened, or has no such row or value refuses.
bool inheritSourceVersionOk(const QString &path);

// The leading decimal number of a version text in thousandths, truncated;
// 0 for text without a leading number ("3.60" gives 3600, "3.5x" 3500).
long long versionThousandths(const QString &version);

// Checks the request (a refusal throws SqlError with its message), makes the
// file and registers it in sysDb; returns the new set as registered. A read-only
// system database is refused before anything is made. Throws SqlError; then
// nothing is registered and neither the new file nor a temporary file is left.
AccountSet createSet(Database &sysDb, const AppPaths &paths, const NewSetRequest &request);

} // namespace accountsets
