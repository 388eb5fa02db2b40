#pragma once
#include <QString>

// Closing the data connection (appState().dataDb) so that the open account
// set's file can be replaced on disk, and opening it again. On Linux a file
// renamed over an open one stays alive for every handle still open on it: a
// stray connection would go on reading and writing the old file. So the file is
// replaced only when this process holds no handle on it at all.
namespace openset {

// Closes the data connection and removes it. Afterwards checks that no handle
// of this process is left on the file and that no journal that SQLite would
// play back (dbfile::hasLiveJournal) lies beside it;
// otherwise the connection is opened again and SqlError is thrown.
void closeDataConnection();

// Opens appState().currentDbPath as the data connection, writes the run-time
// state's online flag into its settings row (the flag start-up found, which a
// replaced file does not know) and reads the settings row into the state
// (loadSystemSettings). Throws SqlError; the data connection is then closed.
void reopenDataConnection();

// True when this process holds a file descriptor on the file at path (the same
// file, under whatever name).
bool processHoldsFile(const QString &path);

} // namespace openset
