/*
 * Keeps one caption object per window in a shared map and gives windows either the skinned frame
 * or just the plain font and background. SetupFormCaption is the entry point for a window under
 * construction: it reads the global switch and calls applySkin when that is on. applySkin creates
 * or reuses the caption, configures it and attaches it. The margin and size helpers look the
 * caption up again through skinOf, so they follow the window's actual state and not the switch.
 */
#include "chrome/Caption.h"
#include "chrome/NeoCaption.h"
#include "chrome/SkinPictures.h"
#include "widgets/Theme.h"

#include <QHash>
#include <QLayout>
#include <QMenuBar>
#include <QPalette>
#include <QWidget>

namespace {

bool g_skinEnabled = false;

// The window pointers serve as lookup keys, and an entry leaves the map when its window is
// destroyed.
QHash<const QWidget *, cNeoCaption *> &captions()
{
    static QHash<const QWidget *, cNeoCaption *> c;
    return c;
}

// Whether the layout or one of its nested layouts manages the widget.
bool manages(QLayout *layout, QWidget *w)
{
    if (!layout)
        return false;
    // An item holding a nested layout has no widget, so the search recurses into it; for widget
    // and spacer items layout() is null and the recursion ends at once.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == w || manages(item->layout(), w))
            return true;
    }
    return false;
}

} // namespace

void setSkinEnabled(bool on)
{
    g_skinEnabled = on;
}

bool skinEnabled()
{
    return g_skinEnabled;
}

QMargins SetupFormCaption(QWidget *window, SkinKind kind)
{
    window->setFont(theme::songFont(window->font()));
    if (g_skinEnabled) {
        applySkin(window, kind);
    } else {
        QPalette p = window->palette();
        p.setColor(QPalette::Window, SkinColors::background);
        window->setPalette(p);
        window->setAutoFillBackground(true);
    }
    return g_skinEnabled ? kSkinFrame : QMargins();
}

cNeoCaption *applySkin(QWidget *window, SkinKind kind)
{
    // A window skinned before keeps its object, even after removeSkin; the settings and Attach
    // below are then applied to it again.
    cNeoCaption *caption = skinOf(window);
    if (!caption) {
        // The caption ends with its window (after the window's widgets are gone).
        caption = new cNeoCaption;
        captions().insert(window, caption);
        QObject::connect(window, &QObject::destroyed, caption, [window, caption] {
            captions().remove(window);
            delete caption;
        });
    }
    // Colours and fonts first: the menu bar takes its colours and font at attach.
    caption->setActiveCaptionColor(SkinColors::activeCaption);
    caption->setInActiveCaptionColor(SkinColors::inactiveCaption);
    caption->setActiveMenuColor(SkinColors::activeMenu);
    caption->setActiveMenuColorOver(SkinColors::activeMenuOver);
    caption->setInActiveMenuColor(SkinColors::inactiveMenu);
    caption->setMenuBackgroundColor(SkinColors::menuBackground);
    caption->setCaptionFont(theme::songFont(QFont()));
    caption->setMenuFont(theme::songFont(QFont()));
    if (kind == SkinKind::Main)
        caption->setWindowStyle(true, CloseBox | MinBox);
    else
        caption->setWindowStyle(false, CloseBox);
    caption->Attach(window, SkinPictures::captionStrip(), SkinPictures::borderStrip(), 19, 20, 90, 140, 240, 400);

    QPalette p = window->palette();
    p.setColor(QPalette::Window, SkinColors::background);
    window->setPalette(p);
    window->setAutoFillBackground(true);
    return caption;
}

QMargins frameMarginsOf(const QWidget *window)
{
    const cNeoCaption *caption = skinOf(window);
    // removeSkin leaves the caption in the map, so finding one is not enough: it must also be
    // attached.
    return caption && caption->isAttached() ? kSkinFrame : QMargins();
}

QSize outerSizeFor(const QWidget *window, QSize client)
{
    const QMargins m = frameMarginsOf(window);
    // A 400 x 300 client area becomes 420 x 359 when skinned: 10 + 10 wider, 49 + 10 higher.
    return QSize(client.width() + m.left() + m.right(), client.height() + m.top() + m.bottom());
}

void shiftIntoClientArea(QWidget *window)
{
    static const char kShifted[] = "qrxShiftedIntoClientArea";
    const QMargins m = frameMarginsOf(window);
    // An unskinned window returns before it is marked, so a call made after it is skinned can
    // still shift its children.
    if (m.isNull() || window->property(kShifted).toBool())
        return;
    window->setProperty(kShifted, true);
    const QPoint offset(m.left(), m.top());
    for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A layout would overwrite the move, and a child window's position is in screen
        // coordinates. Other children move by (10, 49), so one at (0, 0) lands on the client
        // area's corner.
        if (child->isWindow() || qobject_cast<QMenuBar *>(child) || manages(window->layout(), child))
            continue;
        child->move(child->pos() + offset);
    }
}

void removeSkin(QWidget *window)
{
    if (cNeoCaption *caption = skinOf(window))
        caption->Detach();
}

cNeoCaption *skinOf(const QWidget *window)
{
    return captions().value(window, nullptr);
}
