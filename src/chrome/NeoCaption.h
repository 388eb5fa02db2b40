#pragma once
#include "chrome/MenuBar.h"
#include "chrome/NCCalcSize.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

// Where the caption strip's pieces lie (pixels in the strip).
struct CaptionGeometry {
    int buttonWidth = 19;
    int buttonHeight = 20;
    int activeLeftEnd = 90;
    int activeRightStart = 140;
    int activeRightEnd = 240;
    int inactiveOffset = 400;
};

// One copy from a strip to the window.
struct CaptionPiece {
    QRect source;
    QPoint target;
    bool operator==(const CaptionPiece &o) const { return source == o.source && target == o.target; }
};

// Indexes of the caption buttons.
enum { CloseButton = 0, MaxButton = 1, MinButton = 2 };

// Everything the caption painter draws for one window size and state.
struct CaptionLayout {
    CaptionPiece leftPiece;
    CaptionPiece rightPiece;
    QList<CaptionPiece> tiles;   // middle tiles, left to right
    bool hasButton[3] = {false, false, false};
    QRect buttonRect[3];         // window coordinates, right and bottom edges excluded
    int buttonSourceX[3] = {0, 0, 0};
    bool crowded = false;
    QRect titleRect;             // empty when crowded
    QRect menuBand;              // where the caption menu bar draws its row
    QRect leftColumn, rightColumn; // side frame below the caption
    int bottomY = 0;             // top of the bottom edge
};

// The caption layout of a window W x V: the strip's left piece at the left,
// its right piece at the right (or right after the left piece when the window
// is too narrow: "crowded", then no title), the buttons right-aligned in the
// right piece (close, then maximise/restore, then minimise to the left), the
// middle tiles between the pieces, the title rectangle, the menu row's band,
// the side columns and the bottom edge. Inactive pieces come from
// inactiveOffset further right in the strip.
CaptionLayout captionLayout(QSize window, QSize captionStrip, int border, const CaptionGeometry &g, bool active,
                            bool hasClose, bool hasMax, bool hasMin, bool maximized);

// The skinned caption painter of one window: draws the caption (title,
// buttons, menu row) and the frame from two picture strips and makes the
// caption buttons work. It owns the window's frame hook (cNCCalcSize) and its
// caption menu bar (cMenuBar).
class cNeoCaption : public QObject, public INCAreaModifier {
    Q_OBJECT
public:
    explicit cNeoCaption(QObject *parent = nullptr);
    ~cNeoCaption() override;

    // Skins the window; a second Attach replaces the first.
    void Attach(QWidget *F, const QImage &PicCaption, const QImage &PicBorder, int lButtonWidth, int lButtonHeight,
                int lActiveLeftEnd, int lActiveRightStart, int lActiveRightEnd, int lInactiveOffset);
    // Takes the skin off and gives the window its menu bar back; harmless twice.
    void Detach();

    // The window's frame style: a sizing border and which caption buttons (CaptionButtonFlag).
    void setWindowStyle(bool sizable, int buttons);

    QColor ActiveCaptionColor() const { return m_activeCaption; }
    void setActiveCaptionColor(const QColor &c) { m_activeCaption = c; }
    QColor InActiveCaptionColor() const { return m_inactiveCaption; }
    void setInActiveCaptionColor(const QColor &c) { m_inactiveCaption = c; }
    QColor ActiveMenuColor() const { return m_activeMenu; }
    void setActiveMenuColor(const QColor &c) { m_activeMenu = c; }
    QColor ActiveMenuColorOver() const { return m_activeMenuOver; }
    void setActiveMenuColorOver(const QColor &c) { m_activeMenuOver = c; }
    QColor InActiveMenuColor() const { return m_inactiveMenu; }
    void setInActiveMenuColor(const QColor &c) { m_inactiveMenu = c; }
    QColor MenuBackgroundColor() const { return m_menuBackground; }
    void setMenuBackgroundColor(const QColor &c) { m_menuBackground = c; }
    QFont CaptionFont() const { return m_captionFont; }
    void setCaptionFont(const QFont &f) { m_captionFont = f; }
    QFont MenuFont() const { return m_menuFont; }
    void setMenuFont(const QFont &f) { m_menuFont = f; }

    QWidget *window() const { return m_hWnd; }
    cMenuBar *menuBar() const { return m_menuBar; }
    cNCCalcSize *frame() const { return m_frame; }
    bool isAttached() const { return m_frame && m_frame->window(); }
    // The layout for the window's current size and state.
    CaptionLayout layout() const;
    // A caption button's state: pressed (the press began on it) and drawn down.
    bool ButtonPressed(int index) const { return m_pressed[index]; }
    bool ButtonDrawnDown(int index) const { return m_drawnDown[index]; }

    // INCAreaModifier
    QWidget *hwnd() const override { return m_hWnd; }
    void GetTopMarginHeight(int &cy) override;
    void GetLeftMarginWidth(int &cx) override;
    void GetRightMarginWidth(int &cx) override;
    void GetBottomMarginHeight(int &cy) override;
    void NCPaint(QPainter &painter, int lLeft, int lTop, int lRight, int lBottom) override;
    void HitTest(int x, int y, int &eHitTest) override;
    void NCMouseDown(int x, int y, bool &bHandled) override;
    void NCMouseUp(int x, int y) override;
    int AltKeyAccelerator(int vKey) override;
    bool AltKeyMatches(int vKey) override;
    bool Sizable() const override { return m_sizable; }
    int Buttons() const override { return m_buttons; }
    bool IsCaptionButton(int x, int y) override;

    // The fixed zone of the caption's left piece that opens the system menu.
    static QRect systemZone() { return QRect(12, 11, 30, 32); }

private:
    void drawButton(QPainter &p, const CaptionLayout &l, int index) const;
    void redrawButton(const CaptionLayout &l, int index);

    QPointer<QWidget> m_hWnd;
    QPointer<cNCCalcSize> m_frame;
    QPointer<cMenuBar> m_menuBar;
    QImage m_captionStrip;
    QImage m_borderStrip;
    CaptionGeometry m_geometry;
    QColor m_activeCaption{0xCC, 0xCC, 0xCC};
    QColor m_inactiveCaption{0x99, 0x99, 0x99};
    QColor m_activeMenu{0, 0, 0};
    QColor m_activeMenuOver{0, 0, 0};
    QColor m_inactiveMenu{0x80, 0x80, 0x80};
    QColor m_menuBackground{0xFF, 0xFF, 0xFF};
    QFont m_captionFont{QStringLiteral("MS Sans Serif")};
    QFont m_menuFont{QStringLiteral("MS Sans Serif")};
    bool m_sizable = false;
    int m_buttons = CloseBox;
    bool m_pressed[3] = {false, false, false};
    bool m_drawnDown[3] = {false, false, false};
};
