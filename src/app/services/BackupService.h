#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// Backup and restore of the open account set (appState()).
//
// A backup is a consistent copy of the open set made through SQLite's online
// backup API while the data connection stays open: only committed data goes
// into it. It is written to a temporary file beside the destination and renamed
// over it, so an existing backup of that name is replaced only by a complete one.
//
// A restore replaces the open set's file by a chosen backup file. The chosen file
// is copied beside the set and checked there (an account set, complete, sound by
// SQLite's integrity_check, every index against its table included, with its
// settings row, and books that keep their own rules, books::firstBrokenRule) before
// anything of the set is touched; then the data connection is
// closed (no handle of this process may stay on the file), the set's file is saved
// as a new safety copy in the data folder ("qrxsysBack" + YYYYMMDD + ".mdb", later
// ones of the day "-2", "-3"...; none is ever replaced), the checked copy is renamed over the set's file, and the
// set is opened again with its settings read anew. The chosen file is only read.
// On any failure the original file is put back and opened again, so the program
// always keeps working books.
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
// its last four characters are ".mdb" in any letter case. Empty when the name of
// the file before ".mdb" is empty or blank (nothing typed, or a folder alone).
QString backupFileName(const QString &typed);

// Backs up the open account set to the file target (a typed name, as
// backupFileName reads it), replacing an existing file of that name (mode 0600).
// Refuses, before anything is written, a target that is (links and ".." resolved)
// the open set, the system database, a set listed in it, a restore's safety
// copy or a write-protected file. Throws SqlError; an existing file at target is
// then unchanged.
void backupOpenSet(const QString &target, const Progress &progress = {});

// What a restore did.
struct Restored {
    QString safetyCopy;          // the file that holds the set as it was
    // Documents of the restored books whose goods lines add up to another sum than
    // their amount, as earlier builds saved some (books::BookCheck::unevenDocuments).
    QStringList unevenDocuments;
};

// Restores the open account set from backupFile. Refuses, with the books untouched,
// the open set's own file, a file that cannot be read (saying why: a file or folder
// the user may not read or enter is no missing file), a file beside
// which lies a journal that SQLite would play back (it may be in the middle of a
// change), any file that is not a complete, sound account set (a
// file whose books break one of their rules is refused as damaged, the rule named;
// documents whose lines add up to another sum than their amount as earlier builds
// saved them are no damage: they are restored as they are and listed), and a set the
// user write-protected (opened read-only).
// Throws SqlError; the original books are then open as before (should even
// putting them back fail, the message names the safety copy).
Restored restoreOpenSet(const QString &backupFile, const Progress &progress = {},
                        const QDate &today = QDate::currentDate());

// What the user is told after a restore of books with such documents (Restored::
// unevenDocuments), every one named so that each can be opened and saved again; empty
// when there are none.
QString unevenDocumentsMessage(const QStringList &unevenDocuments);

} // namespace backup
