#include "widgets/Toolbar.h"

#include <QAction>
#include <QToolBar>

QAction *addToolButton(QToolBar *bar, const QString &caption, const char *objectName, const QString &tip)
{
    QAction *a = bar->addAction(caption);
    a->setObjectName(QLatin1String(objectName));
    if (!tip.isEmpty())
        a->setToolTip(tip);
    return a;
}
