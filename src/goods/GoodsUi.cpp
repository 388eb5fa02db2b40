#include "goods/GoodsUi.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QMouseEvent>

namespace goodsui {

CaptionHover::CaptionHover(QWidget *window, QGroupBox *frame) : QObject(window), m_window(window), m_frame(frame)
{
    window->setMouseTracking(true);
    frame->setMouseTracking(true);
    window->installEventFilter(this);
    frame->installEventFilter(this);
}

bool CaptionHover::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == m_frame) {
            apply(QColor(255, 0, 0));
        } else if (watched == m_window) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QPoint inFrame = m_frame->mapFrom(m_window, pos);
            apply(m_frame->rect().contains(inFrame) ? QColor(255, 0, 0)
                                                    : QApplication::palette().color(QPalette::Highlight));
        }
    }
    return QObject::eventFilter(watched, event);
}

void CaptionHover::apply(const QColor &c)
{
    if (c == m_current)
        return;
    m_current = c;
    m_frame->setStyleSheet(QStringLiteral("QGroupBox::title { color: %1; }").arg(c.name()));
}

} // namespace goodsui
