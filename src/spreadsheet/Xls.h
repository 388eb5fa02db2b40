#pragma once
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

// Writes a workbook with the one sheet. On failure returns false and sets *error.
bool writeWorkbook(const QString &path, const Sheet &sheet, QString *error = nullptr);

// Reads the first sheet of a workbook; rows up to the last filled one.
std::optional<Sheet> readFirstSheet(const QString &path, QString *error = nullptr);

} // namespace xls
