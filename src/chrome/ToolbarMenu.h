#pragma once
#include "chrome/MenuBar.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAction;
class QEvent;
class QWidget;

// Runs the popups of a caption menu bar so that the row behaves like a menu
// bar: the popup of a row item opens below the item (above it when there is no
// room below) with the item pressed and hot; while it is open, Left and Right
// move to the previous or next row item with wrap-around (Left only from the
// item's own popup, Right only where the selection opens no submenu), moving
// the mouse onto another row item opens that item's popup, and a click on the
// open item's own row entry is swallowed.
class cToolbarMenu : public QObject {
    Q_OBJECT
public:
    enum State { Idle = 0, FirstItemHot = 1, PopupOpen = 2 };

    explicit cToolbarMenu(QObject *parent = nullptr);
    ~cToolbarMenu() override;

    void AttachTracker(QWidget *window, cMenuBar *bar);
    void DetachTracker();

    // Shows the popups, starting with item n's, until one closes without the
    // user moving on to another item; returns the action chosen in the last
    // one (nullptr for none). A call while popups are shown returns at once.
    QAction *TrackPopup(int n);
    // An event of an open popup, seen before the popup: handled swallows it.
    void MenuInput(QObject *watched, QEvent *event, bool &handled);
    // The row item at a screen point, 0 for none.
    int ItemAtPoint(QPoint global) const;
    // Closes the open popup so that item k's opens next.
    void SwitchTo(int k);
    // The row item before or after start, wrapping around; -1 without items.
    int NextItem(int start, bool backwards) const;

    int state() const { return m_eState; }
    int current() const { return m_lCurrent; }
    // The row item whose popup opens next, -1 for none.
    int next() const { return m_lNext; }
    bool tracking() const { return m_bTracking; }
    QMenu *popup() const { return m_hPopup; }

    // Where a popup opens for an item's screen rectangle: below its bottom-left
    // corner, or above the item when it does not fit below; kept on the screen.
    static QPoint PopupPosition(const QRect &item, QSize menu, const QRect &screen);

private:
    void SetState(int s, int n);
    cMenuBar *MenuBar() const { return m_bar; }

    int m_eState = Idle;
    QPointer<QMenu> m_hPopup;
    int m_lCurrent = 0;
    int m_lNext = -1;
    bool m_bTracking = false;
    QPointer<QWidget> m_hWnd;
    QPointer<cMenuBar> m_bar;
};
