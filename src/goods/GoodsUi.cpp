#include "goods/GoodsUi.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QMouseEvent>

namespace goodsui {

QFont boldSongFont(const QFont &base)
{
    QFont f = base;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
    f.setPointSize(9);
    f.setBold(true);
    return f;
}

void boldFrameCaption(QGroupBox *frame)
{
    const QFont normal = frame->font();
    // Children set explicitly so that they do not inherit the caption's weight.
    for (QWidget *w : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->setFont(normal);
    frame->setFont(boldSongFont(normal));
}

void greyBackground(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Button, QColor(207, 203, 207));
    p.setColor(QPalette::Window, QColor(207, 203, 207));
    w->setPalette(p);
}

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
