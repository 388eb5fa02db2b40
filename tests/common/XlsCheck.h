#pragma once
// Reading back what an .xls export wrote: with the program's own reader and with an
// independent one (python3-xlrd), and comparing the sheets with what was exported.
#include "spreadsheet/Xls.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// Whether /usr/bin/python3 can import the module (python3-xlrd, python3-xlwt are
// installed by scripts/setup; a test that needs them fails without them).
bool pythonHas(const QString &module);

// python3-xlrd through /usr/bin/python3 (which need not be the python3 first on PATH).
namespace xlrd {

struct Sheet {
    QString name;
    // Each row an array of its cells as xlrd gives them: a string (a text cell), a
    // number (a number cell) or null (a blank cell), as wide as the sheet.
    QJsonArray rows;
};

// Every sheet of the file in order; nothing, with *error set, when xlrd is missing or
// cannot read the file.
std::optional<QVector<Sheet>> readSheets(const QString &path, QString *error);

} // namespace xlrd

// Every sheet of an .xls workbook in order, each read and checked with the program's own
// reader as it reads the first one (the file's size limit included); nothing when any of
// them cannot be read, with *error set.
std::optional<QVector<xls::Sheet>> readAllSheets(const QString &path, QString *error = nullptr);

// A sheet as texts: its name and its rows, every cell as text (a number as its shortest
// decimal text, xls::numberText; a blank cell empty), empty cells at a row's end left out.
struct SheetTexts {
    QString name;
    QVector<QStringList> rows;
};
QVector<SheetTexts> sheetTexts(const QVector<xls::Sheet> &sheets);
QVector<SheetTexts> sheetTexts(const QVector<xlrd::Sheet> &sheets);
// A row of exported values as the sheets above hold them: empty cells at its end left out.
QStringList trimmedRow(QStringList row);

// Where the sheets differ from an export of data under headings whose rows beyond a
// sheet's 65,536 went onto further sheets: each sheet named in turn by names, starting
// with the heading rows, then the next data rows in order, every sheet but the last
// full; the first difference in words, or empty when there is none.
QString exportMismatch(const QVector<SheetTexts> &sheets, const QStringList &names, const QVector<QStringList> &headings,
                       const QVector<QStringList> &data);

// The names "Sheet 1", "Sheet 2", ... of count sheets.
QStringList numberedSheetNames(int count);
