#pragma once
#include <QDate>
#include <QString>
#include <functional>

// Backup and restore of the open account set (appState()).
//
// A backup is a consistent copy of the open set made through SQLite's online
// backup API while the data connection stays open: only committed data goes
// into it. It is written to a temporary file beside the destination and renamed
// over it, so an existing backup of that name is replaced only by a complete one.
//
// A restore replaces the open set's file by a chosen backup file. The chosen file
// is copied beside the set and checked there (an account set, complete, with its
// settings row) before anything of the set is touched; then the data connection
// is closed (no handle of this process may stay on the file), the set's file is
// saved as the day's safety copy "qrxsysBack" + YYYYMMDD + ".mdb" in the data
// folder, the checked copy is renamed over it, and the set is opened again with
// its settings read anew. On any failure the original file is put back and
// opened again, so the program always keeps working books.
namespace backup {

// Progress in percent (0 to 100), reported on the calling thread between steps
// so that a window can repaint its progress (without handling user input). An
// exception thrown by it aborts the operation like a failure.
using Progress = std::function<void(int percent)>;

// The folder "Backup" in the data folder, created (for the user only) when
// missing. Throws SqlError.
QString prepareBackupFolder();

// The default backup file of a day: <data folder>/Backup/YY-MM-DD.mdb.
QString defaultBackupPath(const QDate &day = QDate::currentDate());

// The file that a typed backup name means: trimmed, with ".mdb" appended unless
// its last four characters are ".mdb" in any letter case. Empty when nothing
// but blanks was typed.
QString backupFileName(const QString &typed);

// Backs up the open account set to the file target, replacing an existing file
// of that name (mode 0600). Refuses the open set's own file and the system
// database. Throws SqlError; an existing file at target is then unchanged.
void backupOpenSet(const QString &target, const Progress &progress = {});

// Restores the open account set from backupFile and returns the path of the
// safety copy that holds the set as it was. Refuses, with the books untouched,
// the open set's own file and any file that is not a complete account set.
// Throws SqlError; the original books are then open as before (should even
// putting them back fail, the message names the safety copy).
QString restoreOpenSet(const QString &backupFile, const Progress &progress = {},
                       const QDate &today = QDate::currentDate());

} // namespace backup
