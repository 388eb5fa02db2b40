#pragma once
#include "spreadsheet/Xls.h"

#include <QString>
#include <optional>

class Database;

// What an import brings in: partners, employees or goods.
enum class ImportKind { Corp, Employee, Goods };

// The spreadsheet import of partners, employees and goods from the first sheet of
// an .xls file. The sheet has no heading row: every row from the first up to the
// last one holding data is one record, its columns in the layout's order from
// column A (partners A to M, employees A to E, goods A to I; further columns are
// not read).
//
// A checking pass over all rows comes first and stops at the first row whose code
// (column A) is empty, whose code is in the table already (letter case ignored) or
// whose name (column B) is empty; nothing is written then. Otherwise every row is
// written in one transaction: any failure (a code twice in the sheet, a text longer
// than its column, a non-number in an amount or price column) rolls all of it back.
//
// Cells: a text cell is taken exactly as it stands ("007" stays "007", blanks kept);
// a number cell of a text column as its shortest decimal text in fixed notation
// (13800138000, 12.5); a date cell as its date text. Amount and price columns are
// money: a number cell (or a text cell holding a decimal number) rounded half away
// from zero to cents, a blank cell or a cell of blanks 0.
namespace sheetimport {

// How many columns each layout reads.
int columnCount(ImportKind kind);

enum class Outcome {
    Imported,     // every row written (none for a sheet without data)
    Unreadable,   // the file is not a readable .xls: nothing written
    EmptyCode,    // checking pass: row `row` has no code
    ExistingCode, // checking pass: the code of row `row` is in the table as `code`
    EmptyName,    // checking pass: row `row` has no name
    Failed,       // the writing (or a database read) failed: nothing written
};

struct Result {
    Outcome outcome = Outcome::Imported;
    int row = 0;        // sheet row (from 1) of a checking-pass outcome
    QString code;       // ExistingCode: the code as the table holds it
    int written = 0;    // rows written
    QString detail;     // Unreadable, Failed: a description of the cause
};

// Imports the first sheet of the .xls file at path into the account set db.
Result importFile(Database &db, ImportKind kind, const QString &path);
// Imports a sheet already read.
Result importSheet(Database &db, ImportKind kind, const xls::Sheet &sheet);

// The text a cell of a text column is written as.
QString cellText(const xls::Cell &cell);
// The amount a cell of an amount or price column is written as; nothing when the
// cell holds something other than a number.
std::optional<Money> cellAmount(const xls::Cell &cell);

} // namespace sheetimport
