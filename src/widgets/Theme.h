#pragma once
#include <QColor>
#include <QFont>
#include <QStringList>

class QGroupBox;
class QWidget;

// The program's look in one place: colours and fonts of the windows, used by the
// windows themselves and by the window chrome.
namespace theme {

// The grey behind windows, frames, buttons and grid margins.
inline const QColor kGrey(207, 203, 207);
// Back colours of ledger rows: open documents, settled documents and settlements,
// the row last clicked.
inline const QColor kOpenRow(192, 240, 192);
inline const QColor kSettledRow(255, 192, 192);
inline const QColor kClickedRow(255, 255, 192);
// The big blue titles of the entry windows.
inline const QColor kTitleBlue(0, 0, 192);

// The skinned caption and its menus.
namespace skin {
inline const QColor background = kGrey;              // window background
inline const QColor activeCaption(255, 255, 15);     // title of the active window
inline const QColor inactiveCaption(192, 192, 192);
inline const QColor activeMenu(0, 0, 128);           // menu row and popup item texts
inline const QColor activeMenuOver(128, 0, 128);     // hot, pressed and highlighted items
inline const QColor inactiveMenu(0, 0, 0);
inline const QColor menuBackground(175, 223, 167);   // popup items
} // namespace skin

// "宋体" and what stands in for it where it is not installed.
QStringList songFamilies();
// "MS Sans Serif" and its stand-ins (grids, the password box).
QStringList sansFamilies();

// base in "宋体" of the given size, bold or not.
QFont songFont(const QFont &base, double points = 9, bool bold = false);

// The grey as window and button colour of w (its children inherit it).
void greyBackground(QWidget *w);

// A frame caption in "宋体" 9 bold; the controls inside keep the window's own font.
void boldFrameCaption(QGroupBox *frame);

// Gives the application the program's widget style: the platform's style, with a
// dotted focus mark inside the push button that has the focus (the one Enter
// presses), however the focus came there. Call it once after QApplication is made,
// before any window; a second call does nothing.
void installStyle();

} // namespace theme
