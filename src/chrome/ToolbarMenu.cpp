/*
 * Runs the popups of a menu bar as one modal loop. TrackPopup opens an item's menu and waits in
 * exec; meanwhile MenuInput turns arrow keys and mouse moves into SwitchTo calls. SwitchTo stores
 * the next item in m_lNext and closes the open popup, so exec returns and the loop opens that
 * item's menu; without a next item tracking ends.
 */
#include "chrome/ToolbarMenu.h"
#include "chrome/Hooks.h"
#include "chrome/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

cToolbarMenu::cToolbarMenu(QObject *parent) : QObject(parent) {}

cToolbarMenu::~cToolbarMenu()
{
    DetachTracker();
}

void cToolbarMenu::AttachTracker(QWidget *window, cMenuBar *bar)
{
    DetachTracker();
    m_hWnd = window;
    m_bar = bar;
}

void cToolbarMenu::DetachTracker()
{
    // m_bTracking stays set here; TrackPopup clears it when its loop ends.
    if (m_bTracking)
        RemoveMenuFilterHook();
    m_hWnd = nullptr;
    m_bar = nullptr;
}

// Places the menu below the item, or above when only that fits. On a screen 800 high, an item at y
// 700 of height 20 with a menu of 200 would end at 920, so the menu goes to y 500. If neither side
// fits, it stays below.
QPoint cToolbarMenu::PopupPosition(const QRect &item, QSize menu, const QRect &screen)
{
    QPoint pos(item.left(), item.top() + item.height());
    if (!screen.isValid())
        return pos;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1.
    if (pos.y() + menu.height() > screen.bottom() + 1 && item.top() - menu.height() >= screen.top())
        pos.setY(item.top() - menu.height());
    if (pos.x() + menu.width() > screen.right() + 1)
        pos.setX(screen.right() + 1 - menu.width());
    // Done last, so a menu wider than the screen keeps its left edge visible.
    pos.setX(qMax(pos.x(), screen.left()));
    return pos;
}

QAction *cToolbarMenu::TrackPopup(int n)
{
    if (m_bTracking || !MenuBar())
        return nullptr;
    // exec runs an event loop in which this object may be deleted; self tells whether members may
    // still be used.
    QPointer<cToolbarMenu> self(this);
    m_bTracking = true;
    m_lNext = n;
    QAction *result = nullptr;
    while (self && m_lNext >= 0) {
        const int item = m_lNext;
        // Cleared before the popup opens, so only a SwitchTo made meanwhile keeps the loop going.
        m_lNext = -1;
        // Only the last popup's choice is returned, null when it was cancelled.
        result = nullptr;
        cMenuBar *bar = MenuBar();
        if (!bar)
            break;
        if (item >= 1 && item <= bar->ItemCount())
            bar->SetPressed(item, true);
        SetState(PopupOpen, item);
        QMenu *menu = bar->PopupOfItem(item);
        if (menu) {
            m_hPopup = menu;
            bar->InitMenuPopup(menu);
            const QRect r = bar->ItemScreenRect(item);
            const QScreen *screen = QGuiApplication::screenAt(r.center());
            if (!screen && m_hWnd)
                screen = m_hWnd->screen();
            InstallMenuFilterHook(this);
            result = menu->exec(PopupPosition(r, menu->sizeHint(), screen ? screen->availableGeometry() : QRect()));
            RemoveMenuFilterHook();
        }
        if (!self)
            return nullptr;
        // Fetched again, since the bar may have gone while the menu was open.
        if ((bar = MenuBar())) {
            if (item >= 1 && item <= bar->ItemCount())
                bar->SetPressed(item, false);
        }
        SetState(Idle, item);
    }
    if (self)
        m_bTracking = false;
    return result;
}

// Repeating the current state does nothing, even with another item, so TrackPopup passes through
// Idle between two popups.
void cToolbarMenu::SetState(int s, int n)
{
    if (s == m_eState)
        return;
    if (s == Idle)
        n = -1;
    if (cMenuBar *bar = MenuBar())
        bar->SetHotItem(n);
    if (s == PopupOpen)
        m_lCurrent = n;
    m_eState = s;
}

// Wraps at both ends: of 3 items, 3 is followed by 1, and 1 backwards leads to 3. An empty bar
// gives -1, which SwitchTo ignores.
int cToolbarMenu::NextItem(int start, bool backwards) const
{
    const int count = MenuBar() ? MenuBar()->ItemCount() : 0;
    if (count <= 0)
        return -1;
    int i = start;
    if (backwards) {
        if (--i < 1)
            i = count;
    } else {
        if (++i > count)
            i = 1;
    }
    // Every row item opens a popup, so the neighbour always qualifies.
    return i;
}

int cToolbarMenu::ItemAtPoint(QPoint global) const
{
    cMenuBar *bar = MenuBar();
    if (!bar || !m_hWnd)
        return 0;
    return bar->HitTestPoint(m_hWnd->mapFromGlobal(global));
}

void cToolbarMenu::SwitchTo(int k)
{
    // In a bar with one item the neighbour is the item itself, so its popup stays open.
    if (k <= 0 || k == m_lCurrent || !MenuBar() || !MenuBar()->PopupOfItem(k))
        return;
    m_lNext = k;
    // Close the open popups once the current event is done; the loop of
    // TrackPopup then opens k's.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tracking may have ended before this queued call runs.
            if (!m_bTracking)
                return;
            // Closes from the innermost submenu out to the item's own popup. The limit keeps a
            // popup that refuses to close from looping forever.
            for (int i = 0; i < 16; ++i) {
                QWidget *p = QApplication::activePopupWidget();
                if (!p)
                    break;
                p->close();
                if (p == m_hPopup)
                    break;
            }
        },
        Qt::QueuedConnection);
}

void cToolbarMenu::MenuInput(QObject *watched, QEvent *event, bool &handled)
{
    Q_UNUSED(watched);
    handled = false;
    if (m_eState != PopupOpen)
        return;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        QMenu *active = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (key == Qt::Key_Left) {
            // Only from the row item's own popup; in a submenu Left closes the submenu.
            if (active && active == m_hPopup) {
                // The key counts as handled even when SwitchTo finds nothing to switch to.
                SwitchTo(NextItem(m_lCurrent, true));
                handled = true;
            }
        } else if (key == Qt::Key_Right) {
            // Unless the selection opens a submenu.
            const QAction *a = active ? active->activeAction() : nullptr;
            // A disabled submenu entry cannot open, so Right moves along the bar from there too.
            if (!(a && a->menu() && a->isEnabled())) {
                SwitchTo(NextItem(m_lCurrent, false));
                handled = true;
            }
        }
        break;
    }
    case QEvent::MouseMove: {
        const int k = ItemAtPoint(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        if (k > 0 && k != m_lCurrent)
            SwitchTo(k);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const int k = ItemAtPoint(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        // Only a press on the item whose popup is open is claimed; presses elsewhere stay
        // unhandled.
        if (k > 0 && k == m_lCurrent)
            handled = true;
        break;
    }
    default:
        break;
    }
}
