#pragma once
#include <QString>

// Every path the program writes to. The data folder plays the part of the
// program folder: SYSDB.mdb, QrxData/Qrxdata.mdb, Backup/, the restore's safety
// copy and the single-instance lock live there. Tests give it a temporary root.
class AppPaths {
public:
    // root: the data folder; empty means QStandardPaths' AppLocalDataLocation.
    explicit AppPaths(const QString &root = QString());

    const QString &root() const { return m_root; }
    QString systemDatabase() const;      // <root>/SYSDB.mdb
    QString defaultAccountSet() const;   // <root>/QrxData/Qrxdata.mdb
    QString backupFolder() const;        // <root>/Backup
    QString instanceLock() const;        // <root>/qrx.lock
    QString tempRegister() const;        // <root>/qrxtemp.lst: temporary files being written
    // The n-th safety copy of a day: <root>/qrxsysBack<date>.mdb for n = 1, then
    // <root>/qrxsysBack<date>-<n>.mdb.
    QString restoreSafetyCopy(const QString &yyyymmdd, int n = 1) const;
    // True when path names a safety copy of any day in the data folder.
    bool isRestoreSafetyCopy(const QString &path) const;
    // "帮助.chm" in the data folder, else beside the executable; empty when neither exists.
    QString helpFile() const;

private:
    QString m_root;
};

// Gives a folder or file of the books to its owner alone by taking the rights of
// group and others away (a folder 0755 becomes 0700, a database 0644 0600). The
// owner's own rights stay as they are: a set or folder that the user write-protected
// (0400, 0500) stays so. False when the permissions could not be read or set.
bool restrictToOwner(const QString &path);
// The data folder and what the program keeps in it (the folder, QrxData, Backup,
// SYSDB.mdb and the default account set, where they exist) restricted to the owner.
void protectDataFolder(const AppPaths &paths);
