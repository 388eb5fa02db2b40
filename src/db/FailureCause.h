#pragma once
#include <QString>

// Why a file or a database could not be read or written, as the user is told it.
// This is the one table of causes: SQLite's result codes and the system's error
// numbers both map onto it, and every message that names a cause takes its words
// from here. A message is wholly Chinese: SQLite's and the system's own words (English,
// or the system's language) are never shown; a failure of no cause the user can act on
// is told by what its code means and the code's number.
enum class FailureCause {
    Other,          // none the user can act on
    InUse,          // another program holds the file (locked, busy)
    Damaged,        // damaged, or no database at all
    DiskFull,       // no room left on the disk
    NoWriteRight,   // a read-only file, folder or disk, or no right to write there
    NoReadRight,    // no right to read the file
    NotFound,       // the file or a folder on its path does not exist
    ReadWriteError, // the disk failed to read or write
    OutOfMemory,
};

// Whether a failing file operation read or wrote: a refused access is a missing
// right to read or to write.
enum class Access { Read, Write };

// The cause of an SQLite result code (primary or extended).
FailureCause causeOfSqlite(int resultCode);
// The cause of a system error number (errno).
FailureCause causeOfErrno(int err, Access access = Access::Write);

// The cause in words ("磁盘空间不足", "正在被其他程序使用"); empty for Other.
QString describeCause(FailureCause cause);
// An SQLite result code in words: its cause, worded for a database file; empty for
// codes of no such cause.
QString describeSqliteCode(int resultCode);
// An SQLite failure in words, never empty: the code's cause, or for a code of none
// what the code means and its number ("数据库语句执行出错（错误代码 1）").
QString describeSqliteFailure(int resultCode);
// A system error number in words, never empty: its cause, the other errors a user
// can meet with their own words, and for any other "系统错误（错误号 n）".
QString describeErrno(int err, Access access = Access::Write);

// The SQLite result code whose standard text begins text ("database is locked":
// SQLITE_BUSY), for a failure that was reported without its code; 0 when none does.
int sqliteCodeOfText(const QString &text);
