#pragma once
#include "chrome/Subclass.h"

#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QMouseEvent;
class QPainter;
class QWidget;

// Hit-test codes of a skinned window's frame.
enum HitCode {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTSYSMENU = 3,
    HTMENU = 5,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
};

// System commands of a window (what the caption buttons and the system menu ask for).
enum SysCmd { SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060, SC_RESTORE = 0xF120 };

// Caption buttons a skinned window shows.
enum CaptionButtonFlag { CloseBox = 1, MaxBox = 2, MinBox = 4 };

// Height of the caption band a press drags the window by, below the top
// resize band: the caption is 19 pixels high.
constexpr int kCaptionHeight = 19;

// The frame's hit test: p relative to the window's top-left corner, the
// window's size, the frame's margins. Edges of a sizable window give the
// sizing codes (the top resize band is as high as the bottom border); the band
// of the top margin down to bottom border + caption height gives HTCAPTION,
// its left caption-height part HTSYSMENU; everything else HTCLIENT.
int NCHitTestCode(QPoint p, QSize window, QMargins margins, bool sizable);

// Keeps a window reachable: its top edge on the screen's available area and
// at least a part of its caption inside it horizontally.
QPoint keepOnScreen(const QRect &frame, const QRect &available, int captionHeight);

// What a frame hook hands the frame's sizing, painting, hit test and mouse
// handling to; the skinned caption painter implements it.
class INCAreaModifier {
public:
    virtual ~INCAreaModifier() = default;
    // The window to take over.
    virtual QWidget *hwnd() const = 0;
    // Frame margins in pixels; each arrives holding the default.
    virtual void GetTopMarginHeight(int &cy) = 0;
    virtual void GetLeftMarginWidth(int &cx) = 0;
    virtual void GetRightMarginWidth(int &cx) = 0;
    virtual void GetBottomMarginHeight(int &cy) = 0;
    // Paints the whole frame; the rectangle is the window's at the origin.
    virtual void NCPaint(QPainter &painter, int lLeft, int lTop, int lRight, int lBottom) = 0;
    // May replace the hit code worked out for (x, y) in window coordinates.
    virtual void HitTest(int x, int y, int &eHitTest) = 0;
    // A left press on the frame; bHandled set when the painter takes it.
    virtual void NCMouseDown(int x, int y, bool &bHandled) = 0;
    // The left button's release after a press the painter took.
    virtual void NCMouseUp(int x, int y) = 0;
    // Alt+key: non-zero when the caption took the key.
    virtual int AltKeyAccelerator(int vKey) = 0;
    // Whether AltKeyAccelerator would take the key.
    virtual bool AltKeyMatches(int vKey) = 0;
    // The window's frame style: sizable border and caption buttons (CaptionButtonFlag).
    virtual bool Sizable() const = 0;
    virtual int Buttons() const = 0;
    // Whether (x, y) lies on one of the caption buttons.
    virtual bool IsCaptionButton(int x, int y) = 0;
};

// The frame hook of one window: makes the window frameless, gives it the
// frame margins the painter chooses (as contents margins), has the painter
// paint the frame and refine the hit test, moves the window by its caption and
// resizes a sizable one by its edges (through the window manager where it
// can, by itself where it cannot), opens the system menu of the caption's
// left zone, and tracks the window's activation.
class cNCCalcSize : public QObject, public ISubclass {
    Q_OBJECT
public:
    explicit cNCCalcSize(QObject *parent = nullptr);
    ~cNCCalcSize() override;

    // Takes over the painter's window; a second Attach replaces the first.
    // Errors of the event-hook service reach the caller.
    void Attach(INCAreaModifier *iTo);
    // Gives the window back: unhooks it and, when the window is hidden, gives
    // it back its own frame and margins. Harmless when not attached.
    void Detach();
    // Recomputes the frame margins and repaints the window.
    void Display();
    // Repaints the frame.
    void Redraw();
    // Carries out a system command after the current event (queued).
    void SysCommand(int eCmd);

    bool WindowActive() const { return m_windowActive; }
    bool AppActive() const;
    // The window's menu bar (a QMenuBar child), taken off the window at Attach
    // or, when the window makes it later, before it is first shown: the
    // caption draws it.
    QMenuBar *hMenu() const { return m_hMenu; }
    // Whether the menu bar was hidden by the window itself before it was taken.
    bool menuWasHidden() const { return m_menuWasHidden; }
    QWidget *window() const { return m_window; }
    INCAreaModifier *GetImplementation() const { return m_impl; }
    QMargins margins() const { return m_margins; }
    int lastHitTest() const { return m_lastHit; }

    int AltKeyAccelerator(int vKey);
    bool AltKeyMatches(int vKey);
    // The hit code of a point in window coordinates (the painter may refine it).
    int NCHitTest(QPoint p);

    // The system menu: 还原, 最小化, 最大化, 关闭, enabled as the window allows.
    void ShowSystemMenu();
    QMenu *systemMenu() const { return m_sysMenu; }

    // The frame hook attached to a window, or nullptr.
    static cNCCalcSize *of(const QWidget *window);

    int MsgResponse() override;
    bool WindowProc(QObject *target, QEvent *event) override;

private:
    enum class Op { None, Button, Move, Resize, SystemMoveResize };
    void mousePress(QMouseEvent *e);
    void mouseMove(QMouseEvent *e);
    void mouseRelease(QMouseEvent *e);
    void doubleClick(QMouseEvent *e);
    void DragWindow(QMouseEvent *e);
    void startResize(int code, QMouseEvent *e);
    void updateCursor(int code);
    void takeMenuBar(QMenuBar *menu);
    bool sysMenuEvent(QEvent *e);
    QList<QEvent::Type> messages() const;

    QPointer<QWidget> m_window;
    const QWidget *m_windowKey = nullptr;
    INCAreaModifier *m_impl = nullptr;
    QPointer<QMenuBar> m_hMenu;
    bool m_menuWasHidden = false;
    bool m_windowActive = false;
    QMargins m_margins;
    int m_lastHit = HTNOWHERE;
    Op m_op = Op::None;
    int m_resizeCode = 0;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
    bool m_cursorSet = false;
    bool m_savedTracking = false;
    QPointer<QMenu> m_sysMenu;
    qint64 m_sysMenuOpened = 0;

    friend class SysMenuFilter;
};
