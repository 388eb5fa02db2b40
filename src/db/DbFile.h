#pragma once
#include "db/FailureCause.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Whole-file work on database files for the account-set services: copies into a
// temporary file beside the destination (mode 0600), synced to disk, then
// renamed into place, so a destination is either untouched or complete.
// Every failure throws SqlError with a Chinese description that names the cause
// and the user's file, never a temporary one.
namespace dbfile {

// Amount done and total of a copy (bytes or database pages); called between
// chunks. An exception thrown by it aborts the copy.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// True when both paths name the same file: an existing file by device and
// inode (links and other spellings of the path included), otherwise by the
// canonical folder and the file name.
bool sameFile(const QString &a, const QString &b);

// True when the file at path may not be written: its owner's write right is taken
// away (a user's way to protect closed books, which holds for every user, root
// too) or this process may not write it. False for a missing file.
bool fileWriteProtected(const QString &path);
// True when no file may be made, renamed or removed in folder: its owner's write or
// search right is taken away, or this process lacks them.
bool folderWriteProtected(const QString &folder);
// True when the database at path must not be written: the file is write-protected,
// or its folder, where SQLite makes its journal.
bool databaseWriteProtected(const QString &path);

// Creates a new empty file with a unique name in the folder of target
// ("<name>.qrx-XXXXXX.tmp", mode 0600) and returns its path. Every temporary
// file of the program has a name of this pattern. With a register set, the path
// is noted there before the file is made. A write-protected folder is refused.
QString createTempBeside(const QString &target);

// The register of temporary files (a text file, one entry a line) that the next
// start reads to remove what a killed process left, wherever it was; empty: none.
// Set by the start of the program for its data folder only.
void setTempRegister(const QString &path);

// Notes in the register, before tmp is renamed to target, that the file is not
// complete once it is there: the next start removes it (see removeUnfinishedFiles)
// unless noteComplete(target) follows. The file is known by its identity on disk,
// so a file that later takes that name is never taken for it. Throws SqlError when
// the register cannot be written.
void notePending(const QString &tmp, const QString &target);
// Notes that the pending file at target is complete: the next start keeps it.
// Throws SqlError when the register cannot be written.
void noteComplete(const QString &target);
// Makes sure that no start removes the file at target as a pending file: when the
// register still names it pending (its completion could not be noted), it is noted
// complete now. A file once listed stays the user's whether listed or not, so this
// comes before a set is taken off the list. Throws SqlError when the register cannot
// be read or written.
void settlePending(const QString &target);

// Removes what a stopped program left unfinished: every temporary file of ours that
// the register names (and journals beside them), and every pending file (a new set's
// file put in place) never noted complete that is still the very file noted, unless
// keep(path) says it stays; then empties the register. Returns how many files were
// removed.
int removeUnfinishedFiles(const std::function<bool(const QString &path)> &keep = {});

// True when the file begins with SQLite's header ("SQLite format 3"). False when it
// cannot be read.
bool hasSqliteHeader(const QString &path);

// Why the file at path cannot be read, in words (describeErrno); empty when it opens
// and its first bytes are read. A refused access says why: the file is another
// user's, its rights do not let its owner read it, or a folder on the way to it may
// not be entered (named).
QString readFailure(const QString &path);

// True when the file at path is there but may not be read for want of a right: its own,
// or a folder's on the way to it that may not be entered (where it cannot even be seen
// whether the file is there); not a missing file, nor a folder.
bool accessRefused(const QString &path);

// True when a journal beside the database at path holds changes that SQLite would
// roll back (or, from a write-ahead log, apply) when it opens the database, so that
// the file alone is not the database as last committed: a "-journal" that begins with
// SQLite's journal header, or a "-wal" with its header and more. An empty journal, one
// whose header SQLite wiped at a commit, or one without a header holds none; a journal
// that cannot be read counts as holding changes.
bool hasLiveJournal(const QString &path);

// True when fileName (without folder) is a temporary file of ours, or a journal
// SQLite left beside one.
bool isOurTemp(const QString &fileName);

// Removes a temporary file and any journal SQLite left beside it; never fails.
void removeTemp(const QString &path);

// Removes every temporary file of ours (and its journals) from folder, which a
// process that ended half-way (killed, or the power gone) left there. Only for
// folders that no other running copy of the program writes to and where the user
// keeps no files of his own (the data folder's own). Returns how many
// files were removed; never fails.
int removeStaleTemps(const QString &folder);

// Byte copy of the file src over the existing file dst (truncated first), synced
// to disk. For a database file that no connection is writing.
void copyBytes(const QString &src, const QString &dst, const CopyProgress &progress = {});

// A consistent copy of the database at src into the empty file dst through
// SQLite's online backup API. src is read through a read-only connection of its
// own, so only committed data is copied, whatever other connections (of this or
// another process) are doing meanwhile. dst is synced to disk.
void snapshot(const QString &src, const QString &dst, const CopyProgress &progress = {});

// SQLite's full check of the database at path (PRAGMA integrity_check: every page
// and record, and every index against its table) through a read-only connection
// of its own. Returns what it found wrong, at most maxProblems lines; empty when
// the file is sound. progress gets an estimate of the work done and the total
// while the check runs (it never reaches the total before the end); an exception
// thrown by it ends the check. Throws SqlError when the check cannot run.
QStringList integrityProblems(const QString &path, int maxProblems, const CopyProgress &progress = {});

// True when the file at path is an empty database that an interrupted creation
// left behind: 0 bytes long, or an SQLite database without a single table (once
// SQLite has rolled back a journal left beside it). False for a missing file and
// for every file that holds anything else, data above all. Never throws.
bool isEmptyDatabase(const QString &path);

// Flushes the file at path to disk. Throws SqlError.
void syncFile(const QString &path);

enum class Replace { No, Yes };
// Renames tmp to target and syncs the folder. Replace::No refuses an existing
// target (atomically where the file system allows it); Replace::Yes refuses a
// write-protected one. A write-protected folder is refused.
void moveIntoPlace(const QString &tmp, const QString &target, Replace replace);

// Why no file can be written in folder: the error number of making a small file
// there, writing it and syncing it (the file is removed again); 0 when that works.
int writeFailure(const QString &folder);

// A Chinese description of a system error number (FailureCause.h).
using ::describeErrno;

// The file the user knows a path by: for a temporary file of ours (or a journal
// beside one), the file that it becomes; any other path as it is.
QString userFile(const QString &path);

// Writes bytes as the whole file target, replacing an existing one (a link is
// followed to its file): into a temporary file beside it, synced, then renamed into
// place, so that the file is either as it was or complete. A new file gets the usual
// mode of a new file (0666 less the umask), an existing one keeps its mode. Throws
// SqlError naming target and the cause.
void writeWholeFile(const QString &target, QByteArrayView bytes);

} // namespace dbfile
