#pragma once
#include "chrome/Subclass.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QRect>

class CTimer;
class QPainter;
class QWidget;
class cMenuSkinStyle;
class cToolbarMenu;

// One item of the caption's menu row, in the row band's coordinates: its text
// and its edge rectangle (the text enlarged by 2, and 7 more to the right).
struct MenuRowItem {
    QRect text;
    QRect edge;
};

// The menu row's layout for the items' text sizes: the first text starts at
// x 8 and y 2, each next one 11 pixels after the end of the one before.
QList<MenuRowItem> menuRowLayout(const QList<QSize> &textSizes);

// The access letter of a menu text: the character after its first "&",
// upper-cased ("&&" gives "&"); empty when there is none or the "&" is last.
QString menuAccelerator(const QString &text);

// The widths a popup's items share, measured when the popup opens: the
// widest text and the widest shortcut, each in pixels + 1 (0 when no item has
// a shortcut), and the text line's height + 1.
struct PopupMetrics {
    int textWidth = 0;
    int shortcutWidth = 0;
    int textHeight = 0;
    // The shortcut column QMenu adds to every item's width by itself (in its own font).
    int menuTabWidth = 0;
};

// The caption menu bar of one skinned window: draws the window's menu bar
// (the QMenuBar the caption took over) as a row in the caption, follows the
// mouse over it (hot and pressed items), opens an item's popup on a click or
// on Alt with the item's access letter, and paints the popups in the skin's
// colours and font while they are open.
//
// Row items are numbered from 1 in menu order and count only the menu bar's
// items that open a popup; -1 and 0 mean none. Item rectangles are in the
// window's coordinates, for drawing and hit testing alike.
class cMenuBar : public QObject, public ISubclass {
    Q_OBJECT
public:
    explicit cMenuBar(QObject *parent = nullptr);
    ~cMenuBar() override;

    void sethMenu(QMenuBar *menu);
    QMenuBar *hMenu() const { return m_hMenu; }
    // Hooks the window's left presses and mouse moves and creates the popup tracker.
    void Attach(QWidget *window);
    void Detach();

    // Draws the row into the caption band (window coordinates) in the given font.
    void Render(QPainter &p, const QFont &font, const QRect &band);
    // Where the row lies and its font, as the caption painter lays it out.
    void setBand(const QRect &band, const QFont &font);
    // The font of the popups' items.
    void setFont(const QFont &font) { m_fnt = font; }
    QFont Font() const { return m_fnt; }
    void SetColours(const QColor &active, const QColor &activeOver, const QColor &inactive, const QColor &background);
    QColor activeColor() const { return m_activeColor; }
    QColor activeOverColor() const { return m_activeOverColor; }
    QColor backgroundColor() const { return m_backgroundColor; }

    // Alt+key: opens the popup of the first row item with that access letter.
    bool AltKeyAccelerator(int vKey);
    bool AcceleratorMatches(int vKey) const;

    // The row item under the mouse cursor, 0 for none.
    int HitTestCursor() const;
    // The row item at a point in window coordinates, 0 for none.
    int HitTestPoint(QPoint windowPos) const;
    int ItemCount() const;
    QMenu *PopupOfItem(int n) const;
    // The item's rectangle in window coordinates; empty outside 1..ItemCount.
    QRect ItemRect(int n) const;
    QRect ItemScreenRect(int n) const;
    QString ItemText(int n) const;
    void SetPressed(int n, bool pressed);
    int PressedItem() const { return m_lPressed; }
    void SetHotItem(int n);
    int HotItem() const { return m_lHot; }
    cToolbarMenu *tracker() const { return m_cTbMenu; }
    CTimer *hoverTimer() const { return m_cTmr; }

    // A popup of the menu is about to open: it gets the skin's look and its
    // items' shared widths are measured.
    void InitMenuPopup(QMenu *popup);
    // Every popup gets its own look back.
    void RestoreMenus();
    PopupMetrics metricsOf(const QMenu *popup) const { return m_metrics.value(popup); }
    cMenuSkinStyle *style() const { return m_style; }

    // Follows the cursor: the hot item, and the hover timer while an item is hot or pressed.
    void TrackMouse();

    int MsgResponse() override;
    bool WindowProc(QObject *target, QEvent *event) override;

private:
    struct Row {
        QList<MenuRowItem> items; // band coordinates
        QList<QPointer<QMenu>> popups;
        QStringList texts;
    };
    Row row() const;
    void repaint();

    QPointer<QWidget> m_hWnd;
    QPointer<QMenuBar> m_hMenu;
    cToolbarMenu *m_cTbMenu = nullptr;
    CTimer *m_cTmr = nullptr;
    cMenuSkinStyle *m_style = nullptr;
    QRect m_band;
    QFont m_bandFont;
    int m_lPressed = -1;
    int m_lHot = -1;
    QColor m_activeColor, m_activeOverColor, m_inactiveColor, m_backgroundColor;
    QFont m_fnt{QStringLiteral("MS Sans Serif")};
    QHash<const QMenu *, PopupMetrics> m_metrics;
    QList<QPointer<QMenu>> m_switched;
    QList<QMetaObject::Connection> m_submenuHooks;
};
