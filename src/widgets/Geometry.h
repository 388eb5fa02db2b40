#pragma once
class QString;
class QWidget;

// Window layouts are designed in twips; 15 twips make one pixel.
constexpr int twipsToPx(int twips) { return twips / 15; }

// The width of `chars` digits in the widget's font, with 8 pixels for the margins
// of a grid cell or an edit box.
int charsToPx(const QWidget *w, double chars);
// The width a grid cell needs to show a text whole in the widget's font (bold or not),
// with the margins charsToPx gives; 0 for an empty text.
int textCellPx(const QWidget *w, const QString &text, bool bold = false);

// Centres a window on the primary screen.
void centreOnScreen(QWidget *window);

// Moves a shown window, as little as it takes, so that it lies whole on its screen's
// available area (its top left corner on it when it is larger than that).
void keepWholeOnScreen(QWidget *window);
