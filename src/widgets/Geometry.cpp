#include "widgets/Geometry.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

int charsToPx(const QWidget *w, double chars)
{
    return qRound(chars * QFontMetrics(w->font()).horizontalAdvance(QLatin1Char('0'))) + 8;
}

int textCellPx(const QWidget *w, const QString &text, bool bold)
{
    if (text.isEmpty())
        return 0;
    QFont font = w->font();
    font.setBold(bold);
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 8;
}

void keepWholeOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!window->isVisible() || !screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    QPoint to = frame.topLeft();
    to.setX(qMax(available.left(), qMin(to.x(), available.right() + 1 - frame.width())));
    to.setY(qMax(available.top(), qMin(to.y(), available.bottom() + 1 - frame.height())));
    if (to != frame.topLeft())
        window->move(window->pos() + (to - frame.topLeft()));
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
}
