#pragma once
#include "db/Money.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

// Writing of BIFF8 .xls workbooks with one sheet; reading of the first sheet of
// BIFF8 and BIFF5 workbooks.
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
};

// Writes a workbook with one sheet cell by cell, as the rows come, without holding
// the sheet: the same file writeWorkbook writes of the same cells.
class SheetWriter {
public:
    explicit SheetWriter(const QString &sheetName);
    ~SheetWriter();
    SheetWriter(SheetWriter &&) noexcept;
    SheetWriter &operator=(SheetWriter &&) noexcept;

    // Starts the next row of the sheet, width cells wide (the sheet is as wide as its
    // widest row). False when the sheet would grow beyond 65536 rows or 256 columns:
    // nothing more is written then, and write() fails with the reason.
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
    // the sheet does not fit.
    QByteArray stream(QString *error = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Writes a workbook with the one sheet (BIFF8 inside an OLE2 compound file).
// Number cells become NUMBER records, text cells shared strings; empty text cells
// are left out. On failure returns false and sets *error (a Chinese description).
bool writeWorkbook(const QString &path, const Sheet &sheet, QString *error = nullptr);

// The BIFF8 "Workbook" stream that writeWorkbook puts into the compound file;
// empty when the sheet does not fit (more than 65536 rows or 256 columns).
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
