#pragma once
#include "core/AppPaths.h"
#include "db/Database.h"

#include <QString>
#include <memory>

// True when character n (1-based) of a rights string is exactly "1"; a missing
// character is no right. The one test of a right: the log-in takes the stored string
// as it is, and the main window, the ledger, the operator list and the operator entry
// window all test it with this.
inline bool rightGranted(const QString &rights, int n) { return n >= 1 && rights.size() >= n && rights.at(n - 1) == u'1'; }

// The process-wide run-time state that windows share. Text values start empty,
// flags false, PrintSource 0. Nothing of it is saved between runs.
struct AppState {
    AppPaths paths;
    std::unique_ptr<Database> sysDb;   // the system database (list of account sets)
    std::unique_ptr<Database> dataDb;  // the open account set
    QString currentDbPath;             // full path of the open account set's file

    QString operatorCode;
    QString operatorName;
    QString operatorRights;            // six characters "0"/"1"; "000000" when none is stored

    QString corpName;                  // settings row, read by loadSystemSettings()
    QString showItem;
    QString softVer;
    bool isConnectNet = false;

    int printSource = 0;
    int previewZoomIndex = 0;

    // True when character n (1-based) of the operator's rights is exactly "1".
    bool hasRight(int n) const { return rightGranted(operatorRights, n); }
};

AppState &appState();
// The open account set; throws SqlError when none is open.
Database &dataDb();
// The system database (list of account sets); throws SqlError when it is not open.
Database &systemDb();
// Replaces the whole state (tests start each case from a fresh one).
void resetAppState(const QString &dataRoot = QString());

// Reads the settings row of the open account set into the state. Throws SqlError.
void loadSystemSettings();
// The account set's default entry form of documents (FShowItem): goods lines or an
// amount alone. Throws SqlError.
void storeShowItem(Database &db, bool withLines);
// Notes whether the machine was online at the start (FIsConnectNet). Only a note: a
// set that cannot be written (opened read-only, a full disk, a read-only medium or
// file) is left as it is and still opens. Any other failure (the file in use by
// another program, damaged, a read error) throws SqlError.
void storeConnectNet(Database &db, bool online);
