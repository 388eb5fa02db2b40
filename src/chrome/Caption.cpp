#include "chrome/Caption.h"
#include "widgets/Theme.h"

#include <QPalette>
#include <QWidget>

void SetupFormCaption(QWidget *window)
{
    window->setFont(theme::songFont(window->font()));
    QPalette p = window->palette();
    p.setColor(QPalette::Window, theme::kGrey);
    window->setPalette(p);
    window->setAutoFillBackground(true);
}
