#pragma once
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

// The check that every .xls file passes before libfreexl reads it.
//
// libfreexl trusts the files it reads: record lengths, string counts, sheet sizes
// and date values go unchecked into its buffers and loops. So the reader never
// hands it the user's file. Instead this code takes the workbook stream out of
// the file's compound container (with libgsf), checks every record that
// libfreexl would read, and builds a smaller, well-formed workbook stream of the
// first sheet alone:
// - the workbook globals keep the records that the cells need (code page, date
//   system, number formats, cell formats), the first sheet's entry and a shared
//   string table rewritten in a plain form;
// - the first sheet keeps its cell records (numbers, text, shared-string text,
//   booleans) and gets a dimensions record computed from those cells.
// Anything else (other sheets, charts, pictures, formatting) is left out. The
// reader wraps the result into a new compound file for libfreexl.
//
// libfreexl loses some things on the way, which the check hands to the reader beside
// the stream: a text with a NUL character ends there (libfreexl gives C strings), a
// text longer than two records (about 16,400 Latin or 8,200 Chinese characters) it
// cannot read at all, a logical value TRUE or FALSE comes out as the number 1 or 0,
// and it gives no number's format (7 shown as 0007 in the format "0000" comes out as 7,
// a date as its ISO text whatever its format).
namespace xls::detail {

constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024; // 64 MiB
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr qint64 kMaxCells = 4 * 1024 * 1024; // rows x columns of the first sheet

// A cell of the first sheet as the key of the tables below (row and column from 0).
inline quint32 cellKey(int row, int column) { return quint32(row) * quint32(kMaxColumns) + quint32(column); }

struct CheckedWorkbook {
    QByteArray stream; // the workbook stream for libfreexl
    // The whole text of every text cell whose text the stream does not carry whole
    // (one with a NUL character, or too long for libfreexl): libfreexl gets a stand-in.
    QHash<quint32, QString> texts;
    // The cells holding a logical value (TRUE or FALSE).
    QSet<quint32> booleans;
    // The number cells (dates and times among them) whose number format is not General:
    // the format's number and the value as the file holds it.
    struct FormattedNumber {
        quint16 format = 0;
        double value = 0;
    };
    QHash<quint32, FormattedNumber> formatted;
    // The texts of the workbook's own number formats by number (the built-in ones are
    // not written out: xls::builtinFormat).
    QHash<quint16, QString> formats;
    // Dates count their days from 1 January 1904 (the Macintosh date system).
    bool date1904 = false;
    int sheetCount = 0; // the sheets the workbook lists
    bool hidden = false; // the sheet is hidden (or "very hidden") in the workbook
};

// The checked workbook of one sheet of the file (sheet counts from 0: the first sheet
// by default; another one is checked and built as the first is), or nothing with *error
// set to a Chinese description of why the file cannot be read (cells named by row and
// column, "第2行B列").
std::optional<CheckedWorkbook> checkedWorkbookStream(const QByteArray &file, QString *error, int sheet = 0);

} // namespace xls::detail
