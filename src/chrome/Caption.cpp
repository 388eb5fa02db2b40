#include "chrome/Caption.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

void SetupFormCaption(QWidget *window)
{
    QFont f = window->font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Noto Serif CJK SC")});
    f.setPointSize(9);
    window->setFont(f);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, QColor(207, 203, 207));
    window->setPalette(p);
    window->setAutoFillBackground(true);
}
