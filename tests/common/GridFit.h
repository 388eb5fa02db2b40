#pragma once
// Whether a grid shows the texts of its cells whole, and whether a window with a grid
// fits the smallest screen the program is made for (1024 x 768). For window tests.
#include "widgets/SheetGrid.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QTableView>
#include <QVector>
#include <QWidget>

namespace gridfit {

// The width a cell needs to show its text whole: the horizontal advance of the text it
// shows, in its own font (bold where the cell is bold), and the style's text margin
// on either side, as the view paints it; the view elides a text that needs more.
inline int neededWidth(const QTableView *view, const QModelIndex &index)
{
    QFont font = view->font();
    const QVariant cellFont = index.data(Qt::FontRole);
    if (cellFont.isValid())
        font = cellFont.value<QFont>().resolve(font);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return QFontMetrics(font).horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * margin;
}

// The first cell of the given columns (counted from 1) whose text the grid cuts short,
// as "column 5, row 3: '5,000,000,000,000.00' needs 140 of 96 pixels"; empty when every
// text of those columns shows whole.
inline QString firstCutCell(const SheetGrid *grid, const QVector<int> &columns)
{
    const QTableView *view = grid->view();
    const int gridLine = view->showGrid() ? 1 : 0; // the line right of a cell is drawn inside it
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        for (const int col : columns) {
            const QModelIndex index = view->model()->index(r, col - 1);
            const int needed = neededWidth(view, index), has = view->columnWidth(col - 1) - gridLine;
            if (needed > has)
                return QStringLiteral("column %1, row %2: '%3' needs %4 of %5 pixels")
                    .arg(col)
                    .arg(r + 1)
                    .arg(index.data(Qt::DisplayRole).toString())
                    .arg(needed)
                    .arg(has);
        }
    }
    return QString();
}

// What keeps the shown window from fitting a 1024 x 768 screen with its grid whole
// inside it, or the grid from scrolling each of the given columns whole into view;
// empty when nothing does.
inline QString windowMisfit(QWidget *window, SheetGrid *grid, const QVector<int> &columns)
{
    const QRect outer = window->frameGeometry();
    if (outer.width() > 1024 || outer.height() > 768)
        return QStringLiteral("the window is %1 x %2").arg(outer.width()).arg(outer.height());
    if (!window->rect().contains(QRect(grid->mapTo(window, QPoint(0, 0)), grid->size())))
        return QStringLiteral("the grid reaches out of the window");
    QTableView *view = grid->view();
    for (const int col : columns) {
        view->scrollTo(view->model()->index(0, col - 1));
        QCoreApplication::processEvents();
        const int x = view->columnViewportPosition(col - 1);
        if (x < 0 || x + view->columnWidth(col - 1) > view->viewport()->width())
            return QStringLiteral("column %1 does not scroll whole into view").arg(col);
    }
    return QString();
}

} // namespace gridfit
