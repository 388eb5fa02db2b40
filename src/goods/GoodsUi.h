#pragma once
#include <QColor>
#include <QFont>
#include <QObject>

class QGroupBox;
class QWidget;

namespace goodsui {

// base in "宋体" 9 bold.
QFont boldSongFont(const QFont &base);

// A frame caption in "宋体" 9 bold; the controls inside keep the window's own font.
void boldFrameCaption(QGroupBox *frame);

// The grey RGB(207,203,207) of the window behind buttons and frames.
void greyBackground(QWidget *w);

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
