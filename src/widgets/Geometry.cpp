#include "widgets/Geometry.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

int charsToPx(const QWidget *w, double chars)
{
    return qRound(chars * QFontMetrics(w->font()).horizontalAdvance(QLatin1Char('0'))) + 8;
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
}
