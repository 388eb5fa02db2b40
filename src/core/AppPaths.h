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
    QString restoreSafetyCopy(const QString &yyyymmdd) const; // <root>/qrxsysBack<date>.mdb
    // "帮助.chm" in the data folder, else beside the executable; empty when neither exists.
    QString helpFile() const;

private:
    QString m_root;
};
