#pragma once
#include <QColor>
#include <QObject>

class QGroupBox;
class QWidget;
class SheetGrid;

namespace goodsui {

// Window geometry is designed in twips; 15 twips make one pixel.
constexpr int px(int twips) { return twips / 15; }

// Centres a fixed-size window on the primary screen.
void centreOnScreen(QWidget *window);

// A frame caption in "宋体" 9 bold; the controls inside keep the window's own font.
void boldFrameCaption(QGroupBox *frame);

// The grey RGB(207,203,207) of the window behind buttons and frames.
void greyBackground(QWidget *w);

// Column width given in characters of the grid's font.
void setColumnChars(SheetGrid *grid, int col, double chars);

// Colours a frame's caption red while the mouse is over the frame and gives it the
// system highlight colour when the mouse moves over the window around it.
class CaptionHover : public QObject {
public:
    CaptionHover(QWidget *window, QGroupBox *frame);
    QColor current() const { return m_current; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const QColor &c);
    QWidget *m_window;
    QGroupBox *m_frame;
    QColor m_current;
};

} // namespace goodsui
