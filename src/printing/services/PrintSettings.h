#pragma once
#include <QString>
#include <optional>

class Database;

// The printable grids, known by their print source number (AppState::printSource).
// 1 to 7 each have a print preview; 8 to 10 name the line grids of the document
// windows and the settlement grid, which no window prints through a preview.
struct PrintSourceInfo {
    int number = 0;
    QString title;        // the title line of the page header; empty for 8 to 10
    QString jobName;      // the name of the print job
    QString previewName;  // object name of its preview window; empty for 8 to 10
};

// The entry of a number 1 to 10, or nothing.
std::optional<PrintSourceInfo> printSourceInfo(int number);
inline bool isPrintSource(int number) { return number >= 1 && number <= 10; }
inline bool hasPreviewWindow(int number) { return number >= 1 && number <= 7; }

// One row of Qrx_YsyfPrint, every column as stored (nullopt for NULL). Margins are
// inches as typed in the page setup ("0.50"), the orientation flag "0" for the page
// setup's first option "横向" and "1" for "纵向", the zoom the zoom-list index.
struct PrintSettings {
    int FPrintType = 0;
    std::optional<QString> FPrintMarginLeft;
    std::optional<QString> FPrintMarginRight;
    std::optional<QString> FPrintMarginTop;
    std::optional<QString> FPrintMarginBottom;
    std::optional<QString> FPrintOrientation;
    std::optional<QString> FPrintZoom;
};

// The row of a print source. A missing row reads as a row of NULL values.
// Throws SqlError.
PrintSettings LoadPrintSettings(Database &db, int printSource);

// Writes the six value columns of the row of settings.FPrintType; a missing row is
// inserted. Throws SqlError; nothing is written then.
void SavePrintSettings(Database &db, const PrintSettings &settings);

// A stored margin in twips (1440 to the inch): the number the text begins with
// (blanks skipped, "." as decimal point); NULL or a text without a leading number
// gives 0. "1.50" gives 2160.
double marginTwips(const std::optional<QString> &inches);
