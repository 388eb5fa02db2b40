/*
 * Gives a top-level window a frame painted by its modifier. Attach hooks the window's events and
 * makes it frameless, Display reserves the frame as contents margins, and WindowProc then paints
 * that ring and turns mouse events in it into moves, resizes, caption button presses and the
 * system menu. Painting, hit testing and resizing depend on the margins Display last set, so it
 * has to run after Attach and again when the modifier's margins change. m_op records which press
 * is in progress and decides what later moves and releases mean. Detach undoes the hooks.
 */
#include "chrome/NCCalcSize.h"
#include "chrome/Hooks.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QGuiApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>

namespace {

// Default frame metrics, used for every margin the painter leaves alone.
constexpr int kFrame = 4;

// The native frame of a skinned window, kept on the window itself so that it
// survives a detach and attach while the window is shown.
const char *const kNativeFlags = "_qrx_native_flags";
const char *const kNativeMargins = "_qrx_native_margins";

// The map from window to its skin object, built on first use. Attach adds the entry and Detach
// removes it; the map does not own the objects.
QHash<const QWidget *, cNCCalcSize *> &registry()
{
    static QHash<const QWidget *, cNCCalcSize *> r;
    return r;
}

// An empty result means the code is not a resize zone, and mousePress uses it as that test.
Qt::Edges edgesOf(int code)
{
    switch (code) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

// The arrow stands for "no cursor of our own" and makes updateCursor give back the window's
// cursor.
Qt::CursorShape cursorOf(int code)
{
    switch (code) {
    case HTLEFT:
    case HTRIGHT: return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM: return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

// Judges by the frame's centre, so a window across two screens belongs to the one holding its
// middle. A centre off every screen falls back to the widget's screen, then the primary one; with
// no screen the rectangle is invalid, which keepOnScreen accepts.
QRect availableFor(const QWidget *w, const QRect &frame)
{
    QScreen *s = QGuiApplication::screenAt(frame.center());
    if (!s)
        s = w->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

// Where a window shows that no code has placed: a dialog where Qt put it (centred over
// its owner), any other window centred on its screen.
QPoint placeOf(const QWidget *w)
{
    // Qt sets WA_Moved once the widget has been given an explicit position, and such a position is
    // respected here.
    if (w->testAttribute(Qt::WA_Moved) || qobject_cast<const QDialog *>(w))
        return w->pos();
    const QRect available = availableFor(w, w->geometry());
    return available.center() - QPoint(w->width() / 2, w->height() / 2);
}

// Gives the window its position as the window system has it. A window the window
// system placed itself is known to Qt's widget but not always to its native window,
// whose idea of the position a system move starts from.
void syncNativePosition(QWidget *w)
{
    if (QWindow *native = w->windowHandle(); native && native->position() != w->pos())
        native->setPosition(w->pos());
}

} // namespace

// Watches the open system menu for a second click on the caption's left zone.
class SysMenuFilter : public QObject {
public:
    // The owner is also the QObject parent, so it deletes the filter and m_owner stays valid for
    // the filter's lifetime.
    explicit SysMenuFilter(cNCCalcSize *owner) : QObject(owner), m_owner(owner) {}
    bool eventFilter(QObject *, QEvent *e) override { return m_owner->sysMenuEvent(e); }

private:
    cNCCalcSize *m_owner;
};

// Works out the zone of a point in window coordinates. The resize ring is tested before the
// caption, so the topmost rows of a sizable window resize it instead of dragging it. Points
// outside the window count as client, which WindowProc relies on when it passes (-1, -1) on Leave.
int NCHitTestCode(QPoint p, QSize window, QMargins m, bool sizable)
{
    const int W = window.width(), H = window.height();
    const int x = p.x(), y = p.y();
    if (x < 0 || y < 0 || x >= W || y >= H)
        return HTCLIENT;
    // The bottom margin also sets the thickness of the resize strip along the top, because the top
    // margin includes the caption.
    const int B = m.bottom();
    // The left and top tests include the margin itself. With margins of 4 in a window 400 wide, x
    // 0 to 4 is the left column and 396 to 399 the right one.
    const int col = x <= m.left() ? 0 : (x >= W - m.right() ? 2 : 1);
    const int row = y <= B ? 0 : (y >= H - B ? 2 : 1);
    if (col != 1 || row != 1) {
        // In a window of fixed size the ring is dead: it neither resizes nor drags.
        if (!sizable)
            return HTCLIENT;
        // Indexed by column first, then row, so the first line is the left side from top to
        // bottom.
        static const int codes[3][3] = {
            {HTTOPLEFT, HTLEFT, HTBOTTOMLEFT},
            {HTTOP, HTCLIENT, HTBOTTOM},
            {HTTOPRIGHT, HTRIGHT, HTBOTTOMRIGHT},
        };
        return codes[col][row];
    }
    int code = HTCLIENT;
    // The second condition caps the caption when the modifier asks for a higher top margin; the
    // rows below the cap count as client.
    if (y <= m.top() && y <= B + kCaptionHeight) {
        code = HTCAPTION;
        if (x <= kCaptionHeight)
            code = HTSYSMENU;
    }
    return code;
}

// Returns the nearest position to the frame's own that leaves a part of the caption within reach.
// The top may not go above the available area, since the caption could not be grabbed there.
QPoint keepOnScreen(const QRect &frame, const QRect &available, int captionHeight)
{
    if (!available.isValid())
        return frame.topLeft();
    // A window 800 wide on a screen from 0 to 1919 may go left to -700 and right to 1820, leaving
    // 100 pixels in view. One narrower than 100 has to stay in view at its full width.
    const int visible = qMin(frame.width(), 100);
    const int minX = available.left() - frame.width() + visible;
    const int maxX = qMax(minX, available.right() + 1 - visible);
    // The qMax here and for maxX keeps the upper bound from falling below the lower one on a tiny
    // screen, as qBound needs them in order.
    const int maxY = qMax(available.top(), available.bottom() + 1 - captionHeight);
    return QPoint(qBound(minX, frame.left(), maxX), qBound(available.top(), frame.top(), maxY));
}

cNCCalcSize::cNCCalcSize(QObject *parent) : QObject(parent) {}

cNCCalcSize::~cNCCalcSize()
{
    Detach();
}

// Null for a window without a skin attached.
cNCCalcSize *cNCCalcSize::of(const QWidget *window)
{
    return registry().value(window, nullptr);
}

// Attach and Detach both walk this list, so what one hooks the other unhooks. The types handled in
// WindowProc are the ones listed here.
QList<QEvent::Type> cNCCalcSize::messages() const
{
    return {QEvent::Paint,           QEvent::WindowActivate,    QEvent::WindowDeactivate,
            QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
            QEvent::MouseMove,        QEvent::Leave,              QEvent::WindowTitleChange,
            QEvent::WindowStateChange, QEvent::Show,             QEvent::ChildPolished};
}

// Starts with Detach, so attaching again moves the skin to the new window instead of leaving hooks
// on the old one.
void cNCCalcSize::Attach(INCAreaModifier *iTo)
{
    Detach();
    m_impl = iTo;
    QWidget *w = iTo ? iTo->hwnd() : nullptr;
    m_window = w;
    m_windowKey = w;
    for (QEvent::Type t : messages())
        AttachMessage(this, w, t);
    takeMenuBar(w->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly));

    // Frameless before the first show; a shown window is shown again.
    if (!w->property(kNativeFlags).isValid()) {
        // Saved once. After a detach from a shown window the properties are still there and the
        // window is still frameless, so saving again would record the skinned state as the native
        // one.
        w->setProperty(kNativeFlags, int(w->windowFlags()));
        w->setProperty(kNativeMargins, QVariant::fromValue(w->contentsMargins()));
    }
    if (!(w->windowFlags() & Qt::FramelessWindowHint)) {
        // Read before the flags change, because setWindowFlags hides a shown window.
        const bool visible = w->isVisible();
        w->setWindowFlags(w->windowFlags() | Qt::FramelessWindowHint);
        if (visible)
            w->show();
    }
    // Without tracking, Qt sends moves only while a button is down, and the resize cursors and
    // hover hits would not follow the pointer. Detach puts the old setting back.
    m_savedTracking = w->hasMouseTracking();
    w->setMouseTracking(true);
    registry().insert(w, this);
    m_windowActive = w->isActiveWindow();
    RegisterAltKeyHandler(this);
}

// Also called by Attach and the destructor, and does little more than reset fields when nothing is
// attached.
void cNCCalcSize::Detach()
{
    UnregisterAltKeyHandler(this);
    // Looks the entry up by m_windowKey, so it is removed even when m_window is already null.
    if (m_windowKey)
        registry().remove(m_windowKey);
    if (QWidget *w = m_window) {
        // Unhooked first, before the cursor, flags and margins of the window are changed below.
        for (QEvent::Type t : messages())
            DetachMessage(this, w, t);
        if (m_sysMenu)
            m_sysMenu->close();
        if (m_cursorSet && w->windowHandle())
            w->windowHandle()->unsetCursor();
        w->setMouseTracking(m_savedTracking);
        // A shown window keeps its look until it goes; a hidden one gets its
        // own frame back.
        if (!w->isVisible() && w->property(kNativeFlags).isValid()) {
            w->setWindowFlags(Qt::WindowFlags(w->property(kNativeFlags).toInt()));
            w->setContentsMargins(w->property(kNativeMargins).value<QMargins>());
            // An invalid value removes the property, so the next Attach records the native frame
            // anew.
            w->setProperty(kNativeFlags, QVariant());
            w->setProperty(kNativeMargins, QVariant());
        }
        w->update();
    }
    delete m_sysMenu;
    m_window = nullptr;
    m_windowKey = nullptr;
    m_impl = nullptr;
    m_hMenu = nullptr;
    m_menuWasHidden = false;
    m_op = Op::None;
    m_cursorSet = false;
}

// Keeps the first menu bar it is given and ignores later ones. Null is accepted because callers
// pass the result of a search or a cast.
void cNCCalcSize::takeMenuBar(QMenuBar *menu)
{
    if (!menu || m_hMenu)
        return;
    m_hMenu = menu;
    // A child that has not been shown yet also reports isHidden(), so the explicit flag is needed
    // to recognise one the program hid. It has to be read before hide(), which sets both.
    m_menuWasHidden = menu->testAttribute(Qt::WA_WState_ExplicitShowHide) && menu->isHidden();
    menu->hide();
}

void cNCCalcSize::Display()
{
    QWidget *w = m_window;
    if (!w)
        return;
    // The getters write into these variables, so a margin the modifier does not touch keeps its
    // default.
    int left = kFrame, top = kCaptionHeight + kFrame, right = kFrame, bottom = kFrame;
    if (m_impl) {
        m_impl->GetLeftMarginWidth(left);
        m_impl->GetTopMarginHeight(top);
        m_impl->GetRightMarginWidth(right);
        m_impl->GetBottomMarginHeight(bottom);
    }
    m_margins = QMargins(left, top, right, bottom);
    // Layouts keep to the contents rectangle, which leaves the ring around it free for NCPaint.
    w->setContentsMargins(m_margins);
    w->update();
}

// Repaints the ring outside the contents rectangle and spares the client area.
void cNCCalcSize::Redraw()
{
    if (QWidget *w = m_window)
        w->update(QRegion(w->rect()) - QRegion(w->contentsRect()));
}

bool cNCCalcSize::AppActive() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// Queued, so the mouse handler or menu action that asks for the command has returned before the
// window closes or changes state. The guarded pointer covers a window that goes in between, and
// unknown commands do nothing.
void cNCCalcSize::SysCommand(int eCmd)
{
    QPointer<QWidget> w = m_window;
    if (!w)
        return;
    QMetaObject::invokeMethod(
        w,
        [w, eCmd] {
            if (!w)
                return;
            switch (eCmd) {
            case SC_CLOSE: w->close(); break;
            case SC_MINIMIZE: w->showMinimized(); break;
            case SC_MAXIMIZE: w->showMaximized(); break;
            case SC_RESTORE: w->showNormal(); break;
            default: break;
            }
        },
        Qt::QueuedConnection);
}

int cNCCalcSize::AltKeyAccelerator(int vKey)
{
    return m_impl ? m_impl->AltKeyAccelerator(vKey) : 0;
}

bool cNCCalcSize::AltKeyMatches(int vKey)
{
    return m_impl && m_impl->AltKeyMatches(vKey);
}

// Uses the margins of the last Display, then tells the modifier about the point as well. Without a
// modifier the result is HTCLIENT, so callers that have seen another code may use m_impl without a
// check.
int cNCCalcSize::NCHitTest(QPoint p)
{
    QWidget *w = m_window;
    if (!m_impl || !w)
        return HTCLIENT;
    int code = NCHitTestCode(p, w->size(), m_margins, m_impl->Sizable());
    m_impl->HitTest(p.x(), p.y(), code);
    return code;
}

// Mouse events are kept from the window here; the handlers pass on those for the client area
// themselves through CallOldWindowProc.
int cNCCalcSize::MsgResponse()
{
    switch (CurrentMessage()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return Consume;
    default:
        return CallBefore;
    }
}

bool cNCCalcSize::WindowProc(QObject *target, QEvent *event)
{
    QWidget *w = m_window;
    if (!w || target != w)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        if (m_impl && w->isVisible()) {
            QPainter p(w);
            // Keeps the modifier's painting, which is given the full window size, off the client
            // area.
            p.setClipRegion(QRegion(w->rect()) - QRegion(w->contentsRect()));
            m_impl->NCPaint(p, 0, 0, w->width(), w->height());
        }
        return true;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        m_windowActive = event->type() == QEvent::WindowActivate;
        if (!m_windowActive && m_op != Op::None) {
            // Losing the activation ends a drag, and a pressed caption button
            // will never see its release here.
            if (m_op == Op::Button && m_impl)
                m_impl->NCMouseUp(-1, -1);
            m_op = Op::None;
        }
        Redraw();
        return true;
    case QEvent::MouseButtonPress: mousePress(static_cast<QMouseEvent *>(event)); return true;
    case QEvent::MouseButtonRelease: mouseRelease(static_cast<QMouseEvent *>(event)); return true;
    case QEvent::MouseButtonDblClick: doubleClick(static_cast<QMouseEvent *>(event)); return true;
    case QEvent::MouseMove: mouseMove(static_cast<QMouseEvent *>(event)); return true;
    case QEvent::Leave:
        // A button press or drag in progress keeps its state when the pointer leaves. Otherwise
        // the point outside goes to the modifier and the window's own cursor returns.
        if (m_op == Op::None) {
            NCHitTest(QPoint(-1, -1));
            updateCursor(HTCLIENT);
        }
        return true;
    case QEvent::WindowTitleChange:
    case QEvent::WindowStateChange:
        Redraw();
        return true;
    case QEvent::Show: {
        // Every skinned window shows at a position of its own, which the window system
        // keeps: a window placed by the window system alone is moved by its first
        // system move as if it stood at 0,0.
        const QRect frame(placeOf(w), w->size());
        // The top margin serves as the caption height, so the whole caption stays above the bottom
        // of the available area.
        w->move(keepOnScreen(frame, availableFor(w, frame), m_margins.top()));
        if (QWindow *native = w->windowHandle())
            native->setPosition(w->pos());
        return true;
    }
    // By the time of ChildPolished the child is fully constructed, so the cast can recognise a
    // menu bar, which it could not yet do when the child was added.
    case QEvent::ChildPolished:
        // A menu bar the window made after the skin: into the caption before it shows.
        takeMenuBar(qobject_cast<QMenuBar *>(static_cast<QChildEvent *>(event)->child()));
        Redraw();
        return true;
    default:
        return false;
    }
}

// Sorts a left press by zone; other buttons count as client and go to the window. A caption hit
// starts a drag before the modifier's NCMouseDown is asked, so a caption button must have another
// code to receive its press.
void cNCCalcSize::mousePress(QMouseEvent *e)
{
    QWidget *w = m_window;
    const QPoint p = e->position().toPoint();
    const int code = e->button() == Qt::LeftButton ? NCHitTest(p) : HTCLIENT;
    m_lastHit = code;
    if (code == HTCLIENT || code == HTMENU || code == HTNOWHERE) {
        CallOldWindowProc(w, e);
        return;
    }
    if (code == HTCAPTION) {
        if (!m_windowActive) {
            w->raise();
            w->activateWindow();
        }
        DragWindow(e);
        return;
    }
    if (edgesOf(code)) {
        startResize(code, e);
        return;
    }
    bool handled = false;
    m_impl->NCMouseDown(p.x(), p.y(), handled);
    // Op::Button routes the matching release to NCMouseUp, wherever the pointer is by then.
    if (handled) {
        m_op = Op::Button;
        return;
    }
    // Reached when the modifier did not take the press, so a caption button lying in that zone
    // comes before the menu.
    if (code == HTSYSMENU)
        ShowSystemMenu();
}

void cNCCalcSize::DragWindow(QMouseEvent *e)
{
    QWidget *w = m_window;
    // Recorded before the system move is tried, because mouseMove works from these two values if
    // the window system declines.
    m_pressGlobal = e->globalPosition().toPoint();
    m_startGeometry = w->geometry();
    m_op = Op::Move;
    syncNativePosition(w);
    // The window manager moves the window where it can; otherwise the
    // following mouse moves do.
    if (w->windowHandle() && w->windowHandle()->startSystemMove())
        m_op = Op::SystemMoveResize;
}

void cNCCalcSize::startResize(int code, QMouseEvent *e)
{
    QWidget *w = m_window;
    m_pressGlobal = e->globalPosition().toPoint();
    m_startGeometry = w->geometry();
    m_resizeCode = code;
    // Set first and replaced when the system takes over; under SystemMoveResize, mouseMove leaves
    // the geometry alone.
    m_op = Op::Resize;
    syncNativePosition(w);
    if (w->windowHandle() && w->windowHandle()->startSystemResize(edgesOf(code)))
        m_op = Op::SystemMoveResize;
}

void cNCCalcSize::mouseMove(QMouseEvent *e)
{
    QWidget *w = m_window;
    const QPoint p = e->position().toPoint();
    const bool leftDown = e->buttons() & Qt::LeftButton;
    if (m_op == Op::Move && leftDown) {
        // Counted from the geometry at the press, not from the last step, so limits applied on the
        // way do not add up. With the window at (100, 10) and the press at (500, 20), a pointer at
        // (530, 60) gives (130, 50).
        const QPoint to = m_startGeometry.topLeft() + (e->globalPosition().toPoint() - m_pressGlobal);
        const QRect moved(to, m_startGeometry.size());
        w->move(keepOnScreen(moved, availableFor(w, moved), m_margins.top()));
        return;
    }
    if (m_op == Op::Resize && leftDown) {
        const QPoint d = e->globalPosition().toPoint() - m_pressGlobal;
        const Qt::Edges edges = edgesOf(m_resizeCode);
        QRect r = m_startGeometry;
        // At least one pixel of contents remains inside the margins, even if the window sets no
        // minimum size.
        const QSize minS = w->minimumSize().expandedTo(QSize(m_margins.left() + m_margins.right() + 1,
                                                             m_margins.top() + m_margins.bottom() + 1));
        const QSize maxS = w->maximumSize();
        // The opposite edge stays put. QRect::right() is left + width - 1, hence the ones: for x
        // 100 to 499 and a minimum width of 200, a drag 250 to the right asks for 350 but stops at
        // 300, exactly 200 wide.
        if (edges & Qt::LeftEdge)
            r.setLeft(qBound(r.right() + 1 - maxS.width(), r.left() + d.x(), r.right() + 1 - minS.width()));
        if (edges & Qt::RightEdge)
            r.setRight(qBound(r.left() - 1 + minS.width(), r.right() + d.x(), r.left() - 1 + maxS.width()));
        if (edges & Qt::TopEdge)
            r.setTop(qBound(r.bottom() + 1 - maxS.height(), r.top() + d.y(), r.bottom() + 1 - minS.height()));
        if (edges & Qt::BottomEdge)
            r.setBottom(qBound(r.top() - 1 + minS.height(), r.bottom() + d.y(), r.top() - 1 + maxS.height()));
        w->setGeometry(r);
        return;
    }
    // Also runs while a caption button is held, so the modifier keeps hearing where the pointer
    // is; the cursor and the window's own handler are left out of it then.
    const int code = NCHitTest(p);
    if (m_op == Op::None)
        updateCursor(code);
    if (m_op == Op::None && (code == HTCLIENT || code == HTMENU))
        CallOldWindowProc(w, e);
}

void cNCCalcSize::mouseRelease(QMouseEvent *e)
{
    QWidget *w = m_window;
    if (e->button() != Qt::LeftButton || m_op == Op::None) {
        CallOldWindowProc(w, e);
        // A release that ends no press of ours still lets every caption button up.
        if (e->button() == Qt::LeftButton && m_impl)
            m_impl->NCMouseUp(-1, -1);
        return;
    }
    const Op op = m_op;
    // Cleared before NCMouseUp, so a deactivation set off by the button's action does not find
    // Op::Button and send a second release.
    m_op = Op::None;
    if (op == Op::Button && m_impl) {
        const QPoint p = e->position().toPoint();
        m_impl->NCMouseUp(p.x(), p.y());
    }
}

// Qt sends this in place of the second press. m_op is not set, so the release that follows is
// treated as one without a press.
void cNCCalcSize::doubleClick(QMouseEvent *e)
{
    QWidget *w = m_window;
    const QPoint p = e->position().toPoint();
    const int code = e->button() == Qt::LeftButton ? NCHitTest(p) : HTCLIENT;
    if (code == HTCLIENT || code == HTMENU || code == HTNOWHERE) {
        CallOldWindowProc(w, e);
        return;
    }
    // A double click on a caption button counts as the one click it began with.
    if (m_impl->IsCaptionButton(p.x(), p.y()))
        return;
    if (code == HTSYSMENU) {
        SysCommand(SC_CLOSE);
        return;
    }
    // A window without a maximize box ignores the double click. SysCommand is queued, so the state
    // read here is the one before the change.
    if (code == HTCAPTION && (m_impl->Buttons() & MaxBox))
        SysCommand(w->isMaximized() ? SC_RESTORE : SC_MAXIMIZE);
}

// Sets the cursor on the native window and leaves the widget's own cursor setting untouched, which
// is what allows it to be restored. m_cursorSet prevents a reset when nothing was set here.
void cNCCalcSize::updateCursor(int code)
{
    QWidget *w = m_window;
    QWindow *handle = w ? w->windowHandle() : nullptr;
    if (!handle)
        return;
    const Qt::CursorShape shape = cursorOf(code);
    if (shape != Qt::ArrowCursor) {
        handle->setCursor(shape);
        m_cursorSet = true;
    } else if (m_cursorSet) {
        // Back to the window's own cursor.
        if (w->testAttribute(Qt::WA_SetCursor))
            handle->setCursor(w->cursor());
        else
            handle->unsetCursor();
        m_cursorSet = false;
    }
}

void cNCCalcSize::ShowSystemMenu()
{
    QWidget *w = m_window;
    if (!w || !m_impl)
        return;
    if (!m_sysMenu) {
        m_sysMenu = new QMenu(w);
        m_sysMenu->setObjectName(QStringLiteral("SystemMenu"));
        // A click on the caption that closes the menu is not handed on again.
        m_sysMenu->setAttribute(Qt::WA_NoMouseReplay);
        m_sysMenu->installEventFilter(new SysMenuFilter(this));
    }
    QMenu *menu = m_sysMenu;
    // The menu object is reused but its items are built anew, as what is enabled depends on the
    // window's present state. A maximized window with all three boxes offers restore, minimize and
    // close.
    menu->clear();
    const int buttons = m_impl->Buttons();
    const bool minimized = w->isMinimized(), maximized = w->isMaximized();
    struct Entry {
        QString text;
        int cmd;
        bool enabled;
    };
    const Entry entries[] = {
        {QStringLiteral("还原"), SC_RESTORE, maximized || minimized},
        {QStringLiteral("最小化"), SC_MINIMIZE, (buttons & MinBox) && !minimized},
        {QStringLiteral("最大化"), SC_MAXIMIZE, (buttons & MaxBox) && !maximized},
        {QStringLiteral("关闭"), SC_CLOSE, (buttons & CloseBox) != 0},
    };
    for (const Entry &en : entries) {
        QAction *a = menu->addAction(en.text);
        a->setEnabled(en.enabled);
        if (en.cmd == SC_CLOSE)
            menu->insertSeparator(a);
        const int cmd = en.cmd;
        connect(a, &QAction::triggered, this, [this, cmd] { SysCommand(cmd); });
    }
    // sysMenuEvent measures the second click from this moment. popup() returns at once, so the
    // time has to be kept in a member.
    m_sysMenuOpened = QDateTime::currentMSecsSinceEpoch();
    // Below the caption's left zone.
    menu->popup(w->mapToGlobal(QPoint(m_margins.left(), m_margins.top())));
}

// While the menu is open it receives the mouse, so a second click on the caption arrives here and
// not in doubleClick. Returning true swallows the event; false leaves it to the menu.
bool cNCCalcSize::sysMenuEvent(QEvent *e)
{
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
        return false;
    QWidget *w = m_window;
    if (!w || !m_sysMenu)
        return false;
    // The event belongs to the menu, so its global position is mapped into the window before the
    // zones are tested.
    const QPoint p = w->mapFromGlobal(static_cast<QMouseEvent *>(e)->globalPosition().toPoint());
    if (!w->rect().contains(p) || NCHitTest(p) != HTSYSMENU || m_impl->IsCaptionButton(p.x(), p.y()))
        return false;
    // A second click on the zone: a double click closes the window, a later
    // click closes the menu only.
    const bool dbl = e->type() == QEvent::MouseButtonDblClick
                     || QDateTime::currentMSecsSinceEpoch() - m_sysMenuOpened
                            <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // With a double-click interval of 400 ms, a press 250 ms after opening closes the menu and the
    // window, one after 900 ms just the menu.
    m_sysMenu->close();
    if (dbl)
        SysCommand(SC_CLOSE);
    return true;
}
