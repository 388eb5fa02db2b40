#pragma once
// What the aging analysis and the due-date alerts windows share: the conditions frame with
// the partner box and its picker button, and the report grid below it.
#include <QString>

class QDialog;
class QFont;
class QGroupBox;
class QLineEdit;
class QPushButton;
class SheetGrid;

struct PartnerConditions {
    QGroupBox *frame = nullptr;       // "Frame1", below the toolbar
    QLineEdit *corpName = nullptr;    // "TxtCorpName" after the caption "单位名称："
    QPushButton *getCorp = nullptr;   // "CmdGetCorp", the "…" button that opens the picker
};

// The conditions frame of a report window of the given width (twips), captioned caption,
// with the partner box at its left; the window adds its own controls to the right of it.
PartnerConditions makePartnerConditions(QDialog *window, const QString &caption, int widthTwips);

// The read-only report grid "FpSpreadMain" filling the window below the conditions frame.
SheetGrid *makeReportGrid(QDialog *window, int widthTwips, int heightTwips);

// The font of the controls inside a conditions frame (the frame's caption is bold).
QFont conditionFont(const QDialog *window);
