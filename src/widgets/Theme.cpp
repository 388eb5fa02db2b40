#include "widgets/Theme.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

namespace theme {

namespace {

// The platform's style with a dotted frame inside every push button that has the
// focus, however it came there (the platform's own mark shows only after a key has
// moved the focus in the window).
class ProgramStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus))
            return;
        const QRect mark = proxy()->subElementRect(SE_PushButtonFocusRect, option, widget).adjusted(0, 0, -1, -1);
        if (mark.width() < 2 || mark.height() < 2)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
        painter->drawRect(mark);
        painter->restore();
    }
};

} // namespace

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

void installStyle()
{
    if (dynamic_cast<ProgramStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new ProgramStyle);
}

} // namespace theme
