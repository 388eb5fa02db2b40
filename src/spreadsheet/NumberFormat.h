#pragma once
#include <QString>
#include <optional>

// How a spreadsheet shows a number in a number format ("00.00", "0%", "#,##0.00",
// "yyyy/m/d", "h:mm AM/PM", "000-0000-0000" ...): the text a user sees in the cell.
//
// A number is taken as a spreadsheet keeps it, to 15 significant digits (0.1+0.2 is
// 0.3), and rounded half away from zero to the places the format shows. Understood:
// up to four sections (positive; negative; zero; text), digit places 0 # ?, the decimal
// point, thousands separators and the thousands scaling of trailing commas, percent,
// scientific notation (E+ E-), General in a section, literal text ("text", \c, plain
// characters, currency [$¥-804]), colours ([Red]), the paddings _c and *c (which show
// nothing); dates and times (y yy yyyy, m mm mmm mmmm, d dd ddd dddd, aaa aaaa, h hh,
// m mm as minutes, s ss with .0 .00 .000, AM/PM A/P 上午/下午, elapsed [h] [m] [s]) in the
// 1900 date system (with its 29 February 1900) or the 1904 one. Month and day names are
// Chinese ("十二月", "星期四"), English under an English locale tag ([$-409]).
// Not understood: fractions ("# ?/?"), conditions ([>100]), Chinese numerals
// ([DBNum1]), codes longer than the 255 characters a spreadsheet allows; a number in
// such a format has no shown text here.
namespace xls {

// The text of a number in General as a spreadsheet (Excel) shows it: at most 11
// characters besides the minus sign, rounded to fit (3.14159265358979 as 3.141592654,
// 0.30000000000000004 as 0.3), scientific beyond (123456789012 as 1.23457E+11, 1E-10).
// Empty for infinities and NaN.
QString generalText(double value);

// The text of a number as a spreadsheet's formula bar shows it: the digits the user typed,
// to the 15 significant digits a spreadsheet keeps, trailing zeros dropped, in plain
// notation (1234567.891234, 0.000123456789, 123456789012.5, 0.3 for 0.1+0.2, -0.5); in
// scientific notation, as the formula bar shows them too, only numbers below 1E-09 and
// from 1E+15 on (1E-20, 1.5E-10, 1E+20). Empty for infinities and NaN.
QString formulaBarText(double value);

// Whether a format shows a number as General does: empty, "General", or the text
// format "@".
bool isGeneralFormat(const QString &format);

// The text of value in format, as a spreadsheet shows it; nothing for a format not
// understood (see above), infinities and NaN, and a date or time the spreadsheet cannot
// show (before its first day, after 9999-12-31), which it shows as ####.
std::optional<QString> formatNumber(double value, const QString &format, bool date1904 = false);

// The format code of a built-in number format (the formats a workbook names by number
// without writing them out), as a spreadsheet in Chinese shows them: 2 "0.00", 9 "0%",
// 14 "yyyy/m/d", 31 yyyy"年"m"月"d"日" ...; empty for a number of no built-in format.
QString builtinFormat(int index);

} // namespace xls
