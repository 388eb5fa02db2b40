/*
 * Draws a window's menu bar as a row of items in the caption and opens their popups by mouse or
 * Alt+key. Drawing, hit testing and accelerators all rebuild the row from the current menu
 * actions, using the band and font last stored by setBand, so these must be set before positions
 * mean anything. Mouse events and a hover timer keep the hot and pressed item numbers up to date.
 * A click or accelerator hands the pressed item to the tracker, and when tracking returns
 * RestoreMenus takes the skin style off the popups.
 */
#include "chrome/MenuBar.h"
#include "chrome/MenuStyle.h"
#include "chrome/NCCalcSize.h"
#include "chrome/Timer.h"
#include "chrome/ToolbarMenu.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

QList<MenuRowItem> menuRowLayout(const QList<QSize> &textSizes)
{
    QList<MenuRowItem> items;
    int x = 8;
    for (const QSize &s : textSizes) {
        MenuRowItem it;
        it.text = QRect(x, 2, s.width(), s.height());
        // QRect's corner form includes both corners, hence the - 1. For texts 30 and 40 wide and
        // 12 high, the first edge spans x 6 to 46 and y 0 to 15; the next text starts at 49 and
        // its edge at 47, so neighbouring edges touch without overlapping.
        it.edge = QRect(QPoint(x - 2, 0), QPoint(x + s.width() + 9 - 1, s.height() + 4 - 1));
        items.append(it);
        x += s.width() + 11;
    }
    return items;
}

QString menuAccelerator(const QString &text)
{
    const qsizetype i = text.indexOf(u'&');
    if (i < 0 || i + 1 >= text.size())
        return QString();
    return text.mid(i + 1, 1).toUpper();
}

cMenuBar::cMenuBar(QObject *parent) : QObject(parent), m_style(new cMenuSkinStyle(this)) {}

cMenuBar::~cMenuBar()
{
    Detach();
    // Must come before the style is deleted, since QWidget::setStyle does not take ownership of a
    // style.
    RestoreMenus();
    delete m_style;
}

void cMenuBar::sethMenu(QMenuBar *menu)
{
    m_hMenu = menu;
}

void cMenuBar::Attach(QWidget *window)
{
    // Attaching again first drops the old window's hooks and tracker, so neither is doubled.
    Detach();
    m_hWnd = window;
    m_cTbMenu = new cToolbarMenu(this);
    m_cTbMenu->AttachTracker(window, this);
    AttachMessage(this, window, QEvent::MouseButtonPress);
    AttachMessage(this, window, QEvent::MouseMove);
}

void cMenuBar::Detach()
{
    if (QWidget *w = m_hWnd) {
        DetachMessage(this, w, QEvent::MouseButtonPress);
        DetachMessage(this, w, QEvent::MouseMove);
    }
    m_hWnd = nullptr;
    if (m_cTmr)
        m_cTmr->setInterval(0);
    if (m_cTbMenu) {
        m_cTbMenu->DetachTracker();
        // Deletion is deferred because Detach can be reached while the tracker is still on the
        // call stack.
        m_cTbMenu->deleteLater();
        m_cTbMenu = nullptr;
    }
}

void cMenuBar::SetColours(const QColor &active, const QColor &activeOver, const QColor &inactive,
                          const QColor &background)
{
    m_activeColor = active;
    m_activeOverColor = activeOver;
    m_inactiveColor = inactive;
    m_backgroundColor = background;
}

cMenuBar::Row cMenuBar::row() const
{
    // The three lists run in parallel: index i is row item i + 1 in each. Actions without a popup
    // or hidden ones are skipped in all of them, so item numbers can differ from action positions.
    Row r;
    if (!m_hMenu)
        return r;
    QList<QSize> sizes;
    const QFontMetrics fm(m_bandFont);
    for (QAction *a : m_hMenu->actions()) {
        if (!a->menu() || !a->isVisible())
            continue;
        r.popups.append(a->menu());
        r.texts.append(a->text());
        // Measured with the same mnemonic flag Render draws with, so the "&" adds no width.
        sizes.append(fm.size(Qt::TextShowMnemonic | Qt::TextSingleLine, a->text()));
    }
    r.items = menuRowLayout(sizes);
    return r;
}

void cMenuBar::repaint()
{
    // Covers the window's top down to the band's end or the top margin, whichever is lower.
    // QRect::bottom is the last row inside, hence the + 1.
    if (QWidget *w = m_hWnd)
        w->update(QRect(0, 0, w->width(), qMax(m_band.bottom() + 1, w->contentsMargins().top())));
}

void cMenuBar::setBand(const QRect &band, const QFont &font)
{
    m_band = band;
    m_bandFont = font;
}

void cMenuBar::Render(QPainter &p, const QFont &font, const QRect &band)
{
    // Remembered so that later hit tests use the positions just drawn.
    setBand(band, font);
    if (!m_hMenu)
        return;
    const Row r = row();
    p.save();
    // Intersecting keeps any clip the caller has already set on the painter.
    p.setClipRect(band, Qt::IntersectClip);
    p.translate(band.topLeft());
    p.setFont(font);
    for (int i = 0; i < r.items.size(); ++i) {
        const int n = i + 1;
        const MenuRowItem &it = r.items[i];
        QRect t = it.text;
        const bool pressed = n == m_lPressed, hot = n == m_lHot;
        // A pressed item under the cursor looks pushed in, its text moved by one pixel; an item
        // that is only pressed or only hot gets the other edge.
        if (pressed && hot) {
            p.setPen(m_activeOverColor);
            drawThinEdge(p, it.edge, true);
            t.translate(1, 1);
        } else if (pressed || hot) {
            p.setPen(m_activeOverColor);
            drawThinEdge(p, it.edge, false);
        }
        p.setPen((pressed || hot) ? m_activeOverColor : m_activeColor);
        p.drawText(t, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, r.texts[i]);
    }
    p.restore();
}

int cMenuBar::ItemCount() const
{
    return int(row().items.size());
}

QMenu *cMenuBar::PopupOfItem(int n) const
{
    const Row r = row();
    // Also null when the popup has been deleted since the row was built.
    return n >= 1 && n <= r.popups.size() ? r.popups[n - 1].data() : nullptr;
}

QString cMenuBar::ItemText(int n) const
{
    const Row r = row();
    return n >= 1 && n <= r.texts.size() ? r.texts[n - 1] : QString();
}

QRect cMenuBar::ItemRect(int n) const
{
    const Row r = row();
    if (n < 1 || n > r.items.size())
        return QRect();
    return r.items[n - 1].edge.translated(m_band.topLeft());
}

QRect cMenuBar::ItemScreenRect(int n) const
{
    const QRect rect = ItemRect(n);
    if (!m_hWnd || rect.isNull())
        return QRect();
    return rect.translated(m_hWnd->mapToGlobal(QPoint(0, 0)));
}

int cMenuBar::HitTestPoint(QPoint windowPos) const
{
    const Row r = row();
    for (int i = 0; i < r.items.size(); ++i)
        if (r.items[i].edge.translated(m_band.topLeft()).contains(windowPos))
            return i + 1;
    return 0;
}

int cMenuBar::HitTestCursor() const
{
    if (!m_hWnd || !m_hMenu)
        return 0;
    return HitTestPoint(m_hWnd->mapFromGlobal(QCursor::pos()));
}

void cMenuBar::SetPressed(int n, bool pressed)
{
    // Releasing an item clears the state only if that item is still the pressed one, so a late
    // release of item 1 leaves a pressed item 2 alone.
    if (pressed)
        m_lPressed = n;
    else if (m_lPressed == n)
        m_lPressed = -1;
    repaint();
}

void cMenuBar::SetHotItem(int n)
{
    m_lHot = n;
    repaint();
}

bool cMenuBar::AcceleratorMatches(int vKey) const
{
    const Row r = row();
    for (const QString &t : r.texts) {
        const QString acc = menuAccelerator(t);
        // Qt's key codes for A to Z and 0 to 9 equal the characters' own codes: "&File" gives "F",
        // 70, which is Qt::Key_F.
        if (!acc.isEmpty() && acc.at(0).unicode() == vKey)
            return true;
    }
    return false;
}

bool cMenuBar::AltKeyAccelerator(int vKey)
{
    const Row r = row();
    for (int i = 0; i < r.texts.size(); ++i) {
        const QString acc = menuAccelerator(r.texts[i]);
        if (acc.isEmpty() || acc.at(0).unicode() != vKey)
            continue;
        // The first item with the letter only.
        QPointer<cMenuBar> self(this);
        SetPressed(i + 1, true);
        if (m_cTmr)
            m_cTmr->setInterval(0);
        if (m_cTbMenu)
            m_cTbMenu->TrackPopup(m_lPressed);
        // The bar may be destroyed while the popup is tracked; its members may be used afterwards
        // only if self is still set.
        if (self)
            RestoreMenus();
        return true;
    }
    return false;
}

void cMenuBar::TrackMouse()
{
    // Runs on mouse moves and on timer ticks. The ticks are needed because a cursor that leaves
    // the window sends no further moves, and the hot item would stay lit.
    const int n = HitTestCursor();
    if (n != m_lHot) {
        m_lHot = n;
        repaint();
    }
    if (!m_cTmr) {
        m_cTmr = new CTimer(this);
        connect(m_cTmr, &CTimer::ThatTime, this, &cMenuBar::TrackMouse);
    }
    if (m_lHot >= 1 || m_lPressed > 0) {
        // The button was let go, so the press ends. The timer still gets its interval below, and
        // the next tick stops it if no item is hot.
        if (m_lPressed > 0 && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            m_lPressed = 0;
            repaint();
        }
        m_cTmr->setInterval(50);
    } else {
        m_cTmr->setInterval(0);
    }
}

int cMenuBar::MsgResponse()
{
    return Consume;
}

bool cMenuBar::WindowProc(QObject *target, QEvent *event)
{
    QWidget *w = m_hWnd;
    if (!w || target != w)
        return false;
    // Attach hooks only presses and moves, so the event is a mouse event.
    auto *me = static_cast<QMouseEvent *>(event);
    const QPoint pos = me->position().toPoint();
    // Presses and moves over the frame belong to the frame hook.
    cNCCalcSize *frame = cNCCalcSize::of(w);
    const bool client = !frame || frame->NCHitTest(pos) == HTCLIENT;
    if (event->type() == QEvent::MouseMove) {
        // The window handles the move first. Over the frame it is not passed on from here, but the
        // hot item is still updated.
        const bool result = client ? CallOldWindowProc(w, event) : false;
        TrackMouse();
        return result;
    }
    if (!client || me->button() != Qt::LeftButton)
        return false;
    const bool result = CallOldWindowProc(w, event);
    const int n = HitTestPoint(pos);
    // A press outside the row gives 0, which clears an earlier pressed item and opens nothing.
    if (n != m_lPressed) {
        m_lPressed = n;
        repaint();
    }
    if (m_lPressed > 0) {
        QPointer<cMenuBar> self(this);
        if (m_cTmr)
            m_cTmr->setInterval(0);
        if (m_cTbMenu)
            m_cTbMenu->TrackPopup(m_lPressed);
        if (self)
            RestoreMenus();
    }
    return result;
}

void cMenuBar::InitMenuPopup(QMenu *popup)
{
    if (!popup)
        return;
    // The style is set once until RestoreMenus forgets the popup, while the measuring below runs
    // at every opening and so picks up changed texts.
    if (!m_switched.contains(popup)) {
        m_switched.append(popup);
        popup->setStyle(m_style);
        // Submenus get the look when they open, as the popup itself did.
        for (QAction *a : popup->actions()) {
            if (QMenu *sub = a->menu()) {
                QPointer<QMenu> guarded(sub);
                // Each submenu hooks its own submenus in turn when it opens. The connections are
                // kept so that RestoreMenus can cut them; otherwise every new round would add
                // another set.
                m_submenuHooks.append(connect(sub, &QMenu::aboutToShow, this, [this, guarded] {
                    if (guarded)
                        InitMenuPopup(guarded);
                }));
            }
        }
    }
    m_metrics.insert(popup, measurePopup(popup, m_fnt));
}

void cMenuBar::RestoreMenus()
{
    for (const QMetaObject::Connection &c : std::as_const(m_submenuHooks))
        disconnect(c);
    m_submenuHooks.clear();
    // Popups deleted meanwhile are null here, and those still on screen are passed over. A null
    // style returns a popup to the style it would inherit.
    for (const QPointer<QMenu> &m : std::as_const(m_switched))
        if (m && !m->isVisible())
            m->setStyle(nullptr);
    m_switched.clear();
    m_metrics.clear();
}
