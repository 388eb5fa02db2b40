#pragma once
#include <QString>

class QAction;
class QToolBar;

// Adds a button with a caption to a window's toolbar; objectName names it for tests,
// tip is its tool tip (none when empty).
QAction *addToolButton(QToolBar *bar, const QString &caption, const char *objectName, const QString &tip = QString());
