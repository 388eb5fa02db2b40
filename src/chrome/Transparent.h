#pragma once
#include <QColor>
#include <QImage>
#include <QRegion>

class QWidget;

// The region of a picture's pixels whose colour differs from the key colour.
// Column 0 and row 0 are never part of it (the scan starts at 1), so a picture
// without any key-coloured pixel loses only its left-most column and top row.
QRegion transparentRegion(const QImage &picture, QRgb key);

// Shapes a borderless window after its own drawing: the window paints itself
// into an image of its size, and every pixel of the key colour is cut out of
// the window (QWidget::setMask). Clicks on the cut-out parts no longer reach it.
void MakeTransparentRegion(QWidget *window, QRgb key);
