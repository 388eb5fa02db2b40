#pragma once
#include "spreadsheet/Xls.h"

#include <QString>
#include <QStringList>
#include <optional>

class Database;

// What an import brings in: partners, employees or goods.
enum class ImportKind { Corp, Employee, Goods };

// The spreadsheet import of partners, employees and goods from an .xls file. Every row
// of the first sheet from the first up to the last one holding data is one record, its
// columns in the layout's order from column A (partners A to M, employees A to E, goods
// A to I; further columns are not read); but a first row whose cells in those columns
// are exactly the headings that the list's own export writes (the list's column
// headings, corp::listHeadings ...) is that export's heading row and no record.
//
// Further sheets: the list's own export goes on onto further sheets, each headed by the
// headings again, and a user may delete or add rows on any of them. So every further
// sheet that starts with the list's headings comes in too (its rows after the heading),
// whatever the length of the sheets before it; a further sheet that holds anything else
// is left out, and one without data is passed over. A sheet the workbook hides is never
// taken in unseen: a hidden first sheet, or a hidden further sheet that starts with the
// headings, refuses the import (HiddenSheet), naming it, so that the user shows or
// deletes it first; a hidden sheet that would be left out anyway is left out. A further
// sheet that cannot be read refuses the import as an unreadable file does (it might be
// part of the list). Result::sheets and Result::leftOut say what came from where.
//
// A checking pass over all rows comes first and stops at the first row whose code
// (column A) is empty or blank, holds a control character or an invisible one (a
// zero-width space, U+FEFF ...; core/HiddenCharacters.h), is in the table already
// (letter case ignored) or stood in an earlier row of the sheet, or whose name
// (column B) is empty, blank or holds such a character (but a joiner a name needs);
// nothing is written then. Then every cell of every row is taken in: a text longer
// than its column's limit, a text with a NUL character, a code, name or number that
// the record's entry window guards (bank account, tax and phone numbers, the handler,
// a goods category ...: the services' textGuards) holding a character its rule does
// not allow, an amount or price that is no number or lies beyond the program's cap
// (core/AmountCap.h) refuses the import, naming row and column, with the entry
// windows' words. The goods mnemonic follows the entry window's rule
// (goodsMnemonicAllowed): what a name may hold, or the mnemonic built from the row's name.
// Only then is every row written, in one transaction: all of it or nothing.
//
// Cells: a text cell is taken exactly as it stands ("007" stays "007", blanks kept,
// long texts whole), but for codes and names, which lose the blanks around them as
// the entry windows' codes and names do (the checks above compare them so); a number,
// date or time cell of a text column as the sheet shows it in its number format (see
// xls::shownText: 7 in "0000" as 0007, 3.5 in "00.00" as 03.50, 0.5 in "0%" as 50%, a
// date in "yyyy/m/d" as 2026/12/1), but a number in General (or in a format not
// understood) as the spreadsheet's formula bar shows it, the digits the user typed
// (xls::formulaBarText: 13800138000, 1234567.891234, 0.3 for 0.1+0.2, where a narrow
// cell may show 1.23457E+11); a whole number beyond the 15 digits that a spreadsheet
// keeps (a bank account of 19 digits typed as a number, 10^15 and beyond)
// refuses the import, naming row and column and advising the text format; a logical
// cell as "TRUE" or "FALSE". Amount and price columns are money: a number cell (or a
// text cell holding a decimal number) read as its value whatever its format, rounded
// half away from zero to cents, a blank cell or a cell of blanks 0. The mnemonic of
// goods (column C) is written as it stands, an empty one empty.
namespace sheetimport {

// How many columns each layout reads.
int columnCount(ImportKind kind);
// The titles of a layout's columns in sheet order ("单位编号", "单位名称", ...).
QStringList columnTitles(ImportKind kind);

enum class Outcome {
    Imported,     // every row written (none for a sheet without data)
    Unreadable,   // the file is not a readable .xls: nothing written
    EmptyCode,    // checking pass: row `row` has no code (a blank one: `cause` says so)
    ExistingCode, // checking pass: the code of row `row` is in the table as `code`
    EmptyName,    // checking pass: row `row` has no name (a blank one: `cause` says so)
    CodeTwice,    // checking pass: the code of row `row` stood in row `firstRow` already
    BadCell,      // the cell of row `row`, column `column` cannot be taken in: nothing written
    HiddenSheet,  // the hidden sheet `sheet` would come in: nothing written (`cause` says so)
    Failed,       // the writing (or a database read) failed: nothing written
};

// A sheet of the file that came in or was left out, and the rows it held (records:
// without the heading row).
struct SheetRowCount {
    QString sheet;
    int rows = 0;
    bool hidden = false; // left out: the workbook hides it
};

struct Result {
    Outcome outcome = Outcome::Imported;
    int row = 0;        // sheet row (from 1) of a refused row
    QString sheet;      // the name of its sheet where it is not the first sheet
    int firstRow = 0;   // CodeTwice: the row where the code stood first
    int column = 0;     // BadCell and blank codes and names: the sheet column (A = 1)
    QString code;       // ExistingCode: the code as the table holds it; CodeTwice: the code
    int written = 0;    // rows written
    QVector<SheetRowCount> sheets;  // Imported: the sheets whose rows came in, in order
    QVector<SheetRowCount> leftOut; // Imported: sheets with data that did not come in
    // Why, in Chinese, naming the row and column where there is one: Unreadable,
    // CodeTwice, BadCell and Failed always; EmptyCode and EmptyName for a blank cell.
    QString cause;
};

// Imports the first sheet of the .xls file at path into the account set db, and every
// further sheet that starts with the list's headings (see above).
Result importFile(Database &db, ImportKind kind, const QString &path);
// Imports a sheet already read.
Result importSheet(Database &db, ImportKind kind, const xls::Sheet &sheet);
// Imports the rows of sheets already read, one after another, in one go (every row or
// none); each sheet's first row is skipped where it is the list's headings.
Result importSheets(Database &db, ImportKind kind, const QVector<xls::Sheet> &sheets);

// The refused row of a result as the messages name it: "第3行", or "工作表“Sheet 2”第3行".
QString rowWords(const Result &r);
// For an import that took rows from more than one sheet or left a sheet out, the lines
// that say so ("已导入工作表“Sheet 1”：3行", "未导入工作表“说明”（2行）：...");
// empty for an import of one sheet alone.
QString sheetLines(const Result &r);

// The text a cell of a text column is written as.
QString cellText(const xls::Cell &cell);
// The amount a cell of an amount or price column is written as; nothing when the
// cell holds something other than a number (a logical value or a date included).
std::optional<Money> cellAmount(const xls::Cell &cell);

} // namespace sheetimport
