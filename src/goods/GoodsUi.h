#pragma once
#include <QColor>
#include <QObject>

class QGroupBox;
class QWidget;

namespace goodsui {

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
