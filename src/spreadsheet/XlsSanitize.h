#pragma once
#include <QByteArray>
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
namespace xls::detail {

constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024; // 64 MiB
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr qint64 kMaxCells = 4 * 1024 * 1024; // rows x columns of the first sheet

// The checked workbook stream of the file's first sheet, or nothing with *error
// set to a Chinese description of why the file cannot be read.
std::optional<QByteArray> checkedWorkbookStream(const QByteArray &file, QString *error);

} // namespace xls::detail
