#include "widgets/Theme.h"

#include <QGroupBox>
#include <QPalette>
#include <QWidget>

namespace theme {

QStringList songFamilies()
{
    return {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Noto Serif CJK SC")};
}

QStringList sansFamilies()
{
    return {QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
}

QFont songFont(const QFont &base, double points, bool bold)
{
    QFont f = base;
    f.setFamilies(songFamilies());
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void greyBackground(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Button, kGrey);
    p.setColor(QPalette::Window, kGrey);
    w->setPalette(p);
}

void boldFrameCaption(QGroupBox *frame)
{
    const QFont normal = frame->font();
    // Children set explicitly so that they do not inherit the caption's weight.
    for (QWidget *w : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->setFont(normal);
    frame->setFont(songFont(normal, 9, true));
}

} // namespace theme
