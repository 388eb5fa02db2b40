#pragma once
// Typing into grid cells the way a user does, for the window tests.
#include "widgets/SheetGrid.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace fx {

// Types text into a cell through the grid's own editor; Enter commits it unless told not to.
inline void typeCell(SheetGrid *g, int col, int row, const QString &text, bool commit = true)
{
    g->FocusCell(col, row);
    g->view()->edit(g->model()->index(row - 1, col - 1));
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : g->view()->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    QVERIFY2(editor, "no cell editor opened");
    editor->setText(text);
    if (commit) {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on the next turn of the loop
    }
}

} // namespace fx
