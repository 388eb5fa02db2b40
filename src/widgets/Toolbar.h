#pragma once
#include <QIcon>
#include <QString>

class QAction;
class QStyle;
class QToolBar;

// The pictures of toolbar buttons, one look for every window's toolbar.
enum class ToolIcon { None, Pick, New, Modify, Delete, Save, Print, Export, Import, Guide, Exit, Settle, SettleAll, Refresh };
QIcon toolIcon(QStyle *style, ToolIcon icon);

// A window's toolbar: captions under 24-pixel pictures.
void setUpToolBar(QToolBar *bar);

// Adds a button with a caption and a picture to a window's toolbar; objectName names it
// for tests, tip is its tool tip (none when empty).
QAction *addToolButton(QToolBar *bar, const QString &caption, const char *objectName, ToolIcon icon,
                       const QString &tip = QString());
