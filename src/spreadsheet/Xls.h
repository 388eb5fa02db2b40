#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// Reading and writing of BIFF8 .xls workbooks with one sheet.
namespace xls {

struct Cell {
    QString text;        // shown text; for numbers the text it was written from
    bool isNumber = false;
    double number = 0;
};

struct Sheet {
    QString name;
    QVector<QVector<Cell>> rows; // rows[0] is the first row of the sheet
};

// Writes a workbook with the one sheet (BIFF8 inside an OLE2 compound file).
// Number cells become NUMBER records, text cells shared strings; empty text cells
// are left out. On failure returns false and sets *error (a Chinese description).
bool writeWorkbook(const QString &path, const Sheet &sheet, QString *error = nullptr);

// The BIFF8 "Workbook" stream that writeWorkbook puts into the compound file;
// empty when the sheet does not fit (more than 65536 rows or 256 columns).
QByteArray workbookStream(const Sheet &sheet, QString *error = nullptr);

// Reads the first sheet of a workbook with libfreexl; rows up to the last filled
// one, every row as wide as the sheet. Numbers come with their text (whole
// numbers without decimals), dates and times as text.
std::optional<Sheet> readFirstSheet(const QString &path, QString *error = nullptr);

} // namespace xls
