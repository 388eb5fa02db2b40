#pragma once
#include "db/Money.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

// Writing of BIFF8 .xls workbooks (rows beyond a sheet's 65,536 go onto further sheets);
// reading of the sheets of BIFF8 and BIFF5 workbooks.
namespace xls {

struct Cell {
    // Text cells: the text exactly as stored ("007" stays "007"). Number cells: the
    // shortest decimal text that reads back as the same number, in fixed notation
    // (7 -> "7", 13800138000 -> "13800138000", 12.345 -> "12.345"). Dates and times:
    // "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS". Blank cells: empty.
    QString text;
    bool isNumber = false;
    double number = 0; // read: also the day count of a date or time (isDate)
    bool isDate = false; // a number shown as a date or time; text holds it, isNumber is false
    bool money = false;  // written: a number cell shown with two decimals ("0.00")
    bool isBoolean = false; // read: a logical value; isNumber, number 1 (TRUE) or 0 (FALSE)
    bool date1904 = false;  // read: the workbook counts days from 1 January 1904
    // Read: the number format of a number, date or time cell ("00.00", "0%", "yyyy/m/d"),
    // so that it can be shown as the sheet shows it (see shownText); empty for General
    // and for other cells.
    QString format;
};

struct Sheet {
    QString name;
    QVector<QVector<Cell>> rows; // rows[0] is the first row of the sheet
    // Written: the first rows that head the sheet (the column headings), repeated at
    // the top of every further sheet.
    int headingRows = 0;
    // Read: the workbook hides the sheet (a user does not see it among the sheet tabs).
    bool hidden = false;
};

// A sheet holds 65,536 rows.
inline constexpr int kSheetRows = 65536;
// The largest workbook stream the writer makes: 2 GB, so that the compound file (512-byte
// sectors, whose streams stay below 2 GiB) stays below 2 GiB with its allocation tables.
inline constexpr qint64 kMaxWorkbookBytes = 2'000'000'000;

// Writes a workbook cell by cell, as the rows come, without holding the sheet: the same
// file writeWorkbook writes of the same cells. The rows fill the first sheet, named
// sheetName, up to its 65,536 rows; the rows beyond go onto further sheets of the same
// file, each starting with the first headingRows rows (the column headings) again and
// named as the first is, its number counted on ("Sheet 1", "Sheet 2", ...; a name that
// ends in no number gets " 2", " 3", ...).
class SheetWriter {
public:
    // maxBytes: the largest workbook stream written (tests give a smaller one).
    explicit SheetWriter(const QString &sheetName, int headingRows = 0, qint64 maxBytes = kMaxWorkbookBytes);
    ~SheetWriter();
    SheetWriter(SheetWriter &&) noexcept;
    SheetWriter &operator=(SheetWriter &&) noexcept;

    // Starts the next row, width cells wide (a sheet is as wide as its widest row), on a
    // new sheet when the current one is full. False when the row is wider than 256
    // columns or the workbook would grow beyond maxBytes: nothing more is written then,
    // and write() fails with the reason, which says that the data cannot be written as
    // an .xls file, however often it is tried.
    bool nextRow(int width);
    // A cell of the current row (columns counted from 0): a text cell (the text up to
    // 32,767 characters; an empty text writes nothing), or a number cell, shown with two
    // decimals ("0.00") when money is set (infinities and NaN write nothing).
    void text(int column, const QString &text);
    void number(int column, double value, bool money = false);

    // The workbook written to path; on failure false and *error set (a Chinese
    // description).
    bool write(const QString &path, QString *error = nullptr) const;
    // The BIFF8 "Workbook" stream that write() puts into the compound file; empty when
    // the data do not fit.
    QByteArray stream(QString *error = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Writes a workbook of the sheet's rows (BIFF8 inside an OLE2 compound file), on
// further sheets beyond 65,536 rows as SheetWriter writes them. Number cells become
// NUMBER records, text cells shared strings; empty text cells are left out. On failure
// returns false and sets *error (a Chinese description).
bool writeWorkbook(const QString &path, const Sheet &sheet, QString *error = nullptr);

// The BIFF8 "Workbook" stream that writeWorkbook puts into the compound file;
// empty when the rows do not fit (wider than 256 columns, or beyond kMaxWorkbookBytes).
QByteArray workbookStream(const Sheet &sheet, QString *error = nullptr);

// Reads the first sheet of an .xls workbook (BIFF8: Excel 97 and later; BIFF5:
// Excel 5.0/95 with its code page) with libfreexl: rows from the first up to the
// last one that holds data, blank rows between them kept, every row as wide as
// the sheet's last filled column. Texts come whole, NUL characters and texts up to
// the format's 32,767 characters included. The file is checked first (see XlsSanitize.h):
// a file that is not a readable .xls, is damaged or encrypted, holds formulas or
// error values in the first sheet, or is larger than 64 MiB, 65536 rows, 256
// columns or 4,194,304 cells gives nothing, with *error set to a Chinese
// description that ends with the path.
std::optional<Sheet> readFirstSheet(const QString &path, QString *error = nullptr);

// The sheet at index (from 0) of the workbook at path, checked and read as
// readFirstSheet reads the first; *sheetCount, where given, set to the sheets the
// workbook lists.
std::optional<Sheet> readSheet(const QString &path, int index, int *sheetCount = nullptr, QString *error = nullptr);

// The shortest decimal text in fixed notation that reads back as d; empty for
// infinities and NaN.
QString numberText(double d);

// The text a spreadsheet shows for a number, date or time cell in its number format,
// General for a cell without one (see NumberFormat.h: 3.5 in "00.00" shows 03.50, 0.5 in
// "0%" 50%, a date in "yyyy/m/d" 2026/12/1, 0.30000000000000004 in General 0.3); "TRUE"
// or "FALSE" for a logical value. Nothing for texts and blank cells, and for a format
// that NumberFormat does not understand.
std::optional<QString> shownText(const Cell &cell);

// The exact value of a number cell as its text shows it; nothing for other cells
// (logical values included) and for numbers beyond what Decimal holds (about 30
// integer digits, 18 decimals).
std::optional<Decimal> cellDecimal(const Cell &cell);

// A number cell as an amount: its decimal text rounded half away from zero to
// cents (12.345 -> 12.35, 2.675 -> 2.68); nothing for other cells (logical
// values included) and for amounts beyond the range of Money.
std::optional<Money> cellMoney(const Cell &cell);

} // namespace xls
