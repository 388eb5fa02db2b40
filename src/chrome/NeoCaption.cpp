/*
 * Skins a window by copying pieces of two picture strips onto its frame, and turns presses on the
 * drawn caption buttons into system commands. captionLayout is plain arithmetic shared by painting
 * and mouse handling, so a button is drawn where it can be clicked. Attach creates a frame hook
 * and a caption menu bar; the hook then calls back through INCAreaModifier for margins, painting,
 * hit tests and presses. A press is remembered in m_pressed, HitTest keeps m_drawnDown in step
 * with the pointer, and NCMouseUp sends the command and clears both.
 */
#include "chrome/NeoCaption.h"
#include "chrome/MenuBar.h"

#include <QMenuBar>
#include <QPainter>
#include <QWidget>

CaptionLayout captionLayout(QSize window, QSize captionStrip, int b, const CaptionGeometry &g, bool active,
                            bool hasClose, bool hasMax, bool hasMin, bool maximized)
{
    CaptionLayout l;
    const int W = window.width(), V = window.height();
    const int H = captionStrip.height();
    const int s = active ? 0 : g.inactiveOffset;
    // Both ends count as part of the piece: with the default geometry 240 - 140 + 1 = 101 columns.
    const int w = g.activeRightEnd - g.activeRightStart + 1;

    l.leftPiece = {QRect(s, 0, g.activeLeftEnd, H), QPoint(0, 0)};

    // The right piece ends at the window's right edge, but never overlaps the left piece.
    int x = W - w + 1;
    // With a 101-pixel piece this happens below a window width of 201. For W = 500, x is 400 and
    // the piece covers 400 to 500, so its last column falls just outside the window.
    if (x < w) {
        x = w;
        l.crowded = true;
    }
    l.rightPiece = {QRect(s + g.activeRightStart, 0, w, H), QPoint(x, 0)};

    // Buttons, right-aligned in the right piece, one button width + 1 apart.
    const int step = g.buttonWidth + 1;
    auto rectAt = [&](int left) { return QRect(left, 5, step, g.buttonHeight); };
    // For W = 500 and b = 10 this starts at 400 + 101 - 10 + 4 = 495, so the three buttons begin
    // at 475, 455 and 435. An absent button takes no room, and the next one moves right into its
    // place.
    int left = x + w - b + 4;
    if (hasClose) {
        left -= step;
        l.hasButton[CloseButton] = true;
        l.buttonRect[CloseButton] = rectAt(left);
        l.buttonSourceX[CloseButton] = 241;
    }
    if (hasMax) {
        left -= step;
        l.hasButton[MaxButton] = true;
        l.buttonRect[MaxButton] = rectAt(left);
        // The strip holds the restore face before the maximise face: with 19-pixel buttons the
        // source starts at 259 when maximized and at 278 otherwise.
        l.buttonSourceX[MaxButton] = 240 + (maximized ? g.buttonWidth : 2 * g.buttonWidth);
    }
    if (hasMin) {
        left -= step;
        l.hasButton[MinButton] = true;
        l.buttonRect[MinButton] = rectAt(left);
        l.buttonSourceX[MinButton] = 240 + 3 * g.buttonWidth;
    }

    // Middle tiles from x 90 up to the right piece.
    constexpr int kTile = 52;
    for (int tx = 90;; tx += kTile) {
        // The last tile is cut to end exactly at the right piece: for x = 400 the tiles start at
        // 90, 142, 194, 246, 298 and 350, the last one 50 wide. A crowded window with the default
        // geometry gets a single tile of 11.
        const int width = qMin(kTile, x - tx);
        if (width <= 0)
            break;
        l.tiles.append({QRect(g.activeLeftEnd + s + 1, 0, width, H), QPoint(tx, 0)});
        if (tx + kTile >= x)
            break;
    }

    if (!l.crowded)
        l.titleRect = QRect(QPoint(92, b + 1), QPoint(W - 96 - 1, b + 1 + (H - b - 2) / 2 - 1));

    l.menuBand = QRect(g.activeLeftEnd, H / 2 + 2, x - g.activeLeftEnd, H / 2);
    l.leftColumn = QRect(0, H, b, V - H);
    l.rightColumn = QRect(W - b, H, b, V - H);
    // In a window too short for caption and border together, the bottom edge goes directly below
    // the caption instead of over it.
    l.bottomY = qMax(V - b, H);
    return l;
}

cNeoCaption::cNeoCaption(QObject *parent) : QObject(parent) {}

cNeoCaption::~cNeoCaption()
{
    // Unhooks while this object's INCAreaModifier methods still exist. The frame and the menu bar
    // are QObject children and are deleted later, by the base destructor.
    Detach();
}

void cNeoCaption::setWindowStyle(bool sizable, int buttons)
{
    // Only stores the style. Nothing is repainted here; the next layout() or paint picks up the
    // new buttons.
    m_sizable = sizable;
    m_buttons = buttons;
}

void cNeoCaption::Attach(QWidget *F, const QImage &PicCaption, const QImage &PicBorder, int lButtonWidth,
                         int lButtonHeight, int lActiveLeftEnd, int lActiveRightStart, int lActiveRightEnd,
                         int lInactiveOffset)
{
    // No repaint while the hooks change.
    QPointer<QWidget> locked = F;
    const bool updates = F && F->updatesEnabled();
    if (F)
        F->setUpdatesEnabled(false);
    // Turns updates back on however Attach is left, including by an exception from the event hook,
    // but only if they were on before. The QPointer covers a window destroyed in the meantime.
    struct Unlock {
        QPointer<QWidget> &w;
        bool on;
        ~Unlock()
        {
            if (w && on)
                w->setUpdatesEnabled(true);
        }
    } unlock{locked, updates};

    // Has to run before m_hWnd changes, because Detach gives the menu bar back to the window
    // stored there.
    Detach();
    // Strips and geometry must be in place before the frame is attached, since the margins it asks
    // for come from the strips' heights.
    m_captionStrip = PicCaption.convertToFormat(QImage::Format_RGB32);
    m_borderStrip = PicBorder.convertToFormat(QImage::Format_RGB32);
    m_geometry = {lButtonWidth, lButtonHeight, lActiveLeftEnd, lActiveRightStart, lActiveRightEnd, lInactiveOffset};
    m_hWnd = F;
    for (bool &b : m_pressed)
        b = false;
    for (bool &b : m_drawnDown)
        b = false;

    delete m_menuBar;
    m_menuBar = new cMenuBar(this);
    m_menuBar->Attach(F);
    m_menuBar->setFont(m_menuFont);
    m_menuBar->SetColours(m_activeMenu, m_activeMenuOver, m_inactiveMenu, m_menuBackground);

    delete m_frame;
    m_frame = new cNCCalcSize(this);
    m_frame->Attach(this);
    m_frame->Display();

    // The caption draws the window's menu bar from now on.
    m_menuBar->sethMenu(m_frame->hMenu());
    if (F->isVisible())
        F->activateWindow();
}

void cNeoCaption::Detach()
{
    QPointer<QMenuBar> menu;
    bool menuWasHidden = false;
    if (m_frame) {
        // Read before the frame lets go, so the result does not depend on what its Detach leaves
        // behind. A bar that the window itself had hidden stays hidden.
        menu = m_frame->hMenu();
        menuWasHidden = m_frame->menuWasHidden();
        m_frame->Detach();
    }
    if (m_menuBar)
        m_menuBar->Detach();
    // A hidden window gets its own menu bar back; a shown one keeps its look until it goes.
    if (menu && m_hWnd && !m_hWnd->isVisible() && !menuWasHidden)
        menu->show();
}

CaptionLayout cNeoCaption::layout() const
{
    QWidget *w = m_hWnd;
    // Without a frame the window counts as inactive, which selects the pieces further right in the
    // strip.
    const bool active = m_frame && m_frame->WindowActive();
    return captionLayout(w ? w->size() : QSize(), m_captionStrip.size(), m_borderStrip.height(), m_geometry, active,
                         m_buttons & CloseBox, m_buttons & MaxBox, m_buttons & MinBox, w && w->isMaximized());
}

void cNeoCaption::GetTopMarginHeight(int &cy)
{
    cy = m_captionStrip.height();
}

void cNeoCaption::GetLeftMarginWidth(int &cx)
{
    // The border strip is a row of square tiles, so its height is also the frame's thickness on
    // the left, right and bottom.
    cx = m_borderStrip.height();
}

void cNeoCaption::GetRightMarginWidth(int &cx)
{
    cx = m_borderStrip.height();
}

void cNeoCaption::GetBottomMarginHeight(int &cy)
{
    cy = m_borderStrip.height();
}

void cNeoCaption::drawButton(QPainter &p, const CaptionLayout &l, int index) const
{
    if (!l.hasButton[index])
        return;
    // The pressed faces lie one button height below the normal ones. The row follows m_drawnDown,
    // not m_pressed, so a held button looks raised while the pointer is off it.
    const int row = m_drawnDown[index] ? m_geometry.buttonHeight : 0;
    p.drawImage(l.buttonRect[index].topLeft(), m_captionStrip,
                QRect(l.buttonSourceX[index], row, m_geometry.buttonWidth, m_geometry.buttonHeight));
}

void cNeoCaption::NCPaint(QPainter &p, int lLeft, int lTop, int lRight, int lBottom)
{
    QWidget *w = m_hWnd;
    if (!w || m_captionStrip.isNull())
        return;
    const bool active = m_frame && m_frame->WindowActive();
    // Uses the rectangle passed in rather than the widget's size; the painter is then moved so
    // that layout coordinates start at the frame's corner.
    const CaptionLayout l = captionLayout(QSize(lRight - lLeft, lBottom - lTop), m_captionStrip.size(),
                                          m_borderStrip.height(), m_geometry, active, m_buttons & CloseBox,
                                          m_buttons & MaxBox, m_buttons & MinBox, w->isMaximized());
    p.save();
    p.translate(lLeft, lTop);
    auto draw = [&](const CaptionPiece &piece) { p.drawImage(piece.target, m_captionStrip, piece.source); };
    draw(l.leftPiece);
    draw(l.rightPiece);
    // Drawn after the right piece, which would otherwise cover the buttons.
    for (int i = 0; i < 3; ++i)
        drawButton(p, l, i);
    for (const CaptionPiece &t : l.tiles)
        draw(t);

    if (!l.crowded && !w->windowTitle().isEmpty()) {
        QFont f = m_captionFont;
        if (active)
            f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(active ? m_activeCaption : m_inactiveCaption);
        const QString title = p.fontMetrics().elidedText(w->windowTitle(), Qt::ElideRight, l.titleRect.width());
        // The title stands inside the caption's band, above the band's dark bottom line
        // (at half the strip's height + 1): a font with taller lines than the designed one
        // moves it up as far as it needs.
        QRect r = l.titleRect;
        // For a 49-pixel strip this is 25. A title at top 11 with 13-pixel lines ends at 24 and
        // stays; with 16-pixel lines it would reach 27, so it moves up to 9.
        const int bandBottom = m_captionStrip.height() / 2 + 1;
        const int lineHeight = p.fontMetrics().height();
        if (r.top() + lineHeight > bandBottom)
            r.moveTop(qMax(1, bandBottom - lineHeight));
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    }

    if (m_menuBar && m_frame) {
        // Asked again at each paint, because the frame may take over a menu bar that the window
        // creates after Attach.
        m_menuBar->sethMenu(m_frame->hMenu());
        QFont f = m_captionFont;
        f.setWeight(QFont::Normal);
        m_menuBar->Render(p, f, l.menuBand);
    }

    const int b = m_borderStrip.height();
    // A missing border strip has height 0, and the loop below, which advances by b, would then
    // never end.
    if (b > 0) {
        // Side columns below the caption, then the bottom edge with its corners.
        for (int y = l.leftColumn.top(); y < lBottom - lTop; y += b) {
            // Shortens the last tile so that the column stops at the window's bottom.
            const int h = qMin(b, lBottom - lTop - y);
            p.drawImage(QPoint(l.leftColumn.left(), y), m_borderStrip, QRect(0, 0, b, h));
            p.drawImage(QPoint(l.rightColumn.left(), y), m_borderStrip, QRect(4 * b, 0, b, h));
        }
        const int right = lRight - lLeft;
        int x = b;
        // The last tile may run into the right corner: at width 505 it covers 490 to 499 while the
        // corner starts at 495. The corners are therefore drawn afterwards.
        do {
            p.drawImage(QPoint(x, l.bottomY), m_borderStrip, QRect(3 * b, 0, b, b));
            x += b;
        } while (x < right - b);
        p.drawImage(QPoint(0, l.bottomY), m_borderStrip, QRect(2 * b, 0, b, b));
        p.drawImage(QPoint(right - b, l.bottomY), m_borderStrip, QRect(6 * b, 0, b, b));
    }
    p.restore();
}

void cNeoCaption::redrawButton(const CaptionLayout &l, int index)
{
    if (m_hWnd && l.hasButton[index])
        m_hWnd->update(l.buttonRect[index]);
}

// Also changes state: besides refining the code, it updates how a held button looks.
void cNeoCaption::HitTest(int x, int y, int &eHitTest)
{
    if (systemZone().contains(x, y)) {
        eHitTest = HTSYSMENU;
        return;
    }
    const CaptionLayout l = layout();
    for (int i = 0; i < 3; ++i) {
        if (!l.hasButton[i])
            continue;
        const bool over = l.buttonRect[i].contains(x, y);
        // Buttons report the same code as the system zone; IsCaptionButton tells the two apart.
        if (over)
            eHitTest = HTSYSMENU;
        // A pressed button pops up while the pointer is off it and goes down again when it returns.
        const bool down = m_pressed[i] && over;
        if (down != m_drawnDown[i]) {
            m_drawnDown[i] = down;
            redrawButton(l, i);
        }
    }
}

void cNeoCaption::NCMouseDown(int x, int y, bool &bHandled)
{
    const CaptionLayout l = layout();
    for (int i = 0; i < 3; ++i) {
        if (l.hasButton[i] && l.buttonRect[i].contains(x, y)) {
            m_pressed[i] = true;
            m_drawnDown[i] = true;
            redrawButton(l, i);
            // Set only on a hit and otherwise left alone, so the caller must pass it in as false.
            bHandled = true;
        }
    }
}

void cNeoCaption::NCMouseUp(int x, int y)
{
    const CaptionLayout l = layout();
    // A command needs press and release on the same button; releasing elsewhere cancels it.
    auto released = [&](int i) { return l.hasButton[i] && m_pressed[i] && l.buttonRect[i].contains(x, y); };
    if (m_frame) {
        if (released(CloseButton))
            m_frame->SysCommand(SC_CLOSE);
        // Same test as in the layout, so the command matches the face shown.
        if (released(MaxButton))
            m_frame->SysCommand(m_hWnd && m_hWnd->isMaximized() ? SC_RESTORE : SC_MAXIMIZE);
        if (released(MinButton))
            m_frame->SysCommand(SC_MINIMIZE);
    }
    for (int i = 0; i < 3; ++i) {
        // Remembered before the flags are cleared, so only buttons that were drawn down are
        // repainted. The reset happens wherever the release took place.
        const bool wasDown = m_drawnDown[i];
        m_pressed[i] = false;
        m_drawnDown[i] = false;
        if (wasDown)
            redrawButton(l, i);
    }
}

bool cNeoCaption::IsCaptionButton(int x, int y)
{
    // Changes no button state, unlike HitTest.
    const CaptionLayout l = layout();
    for (int i = 0; i < 3; ++i)
        if (l.hasButton[i] && l.buttonRect[i].contains(x, y))
            return true;
    return false;
}

int cNeoCaption::AltKeyAccelerator(int vKey)
{
    if (!m_menuBar || !m_frame)
        return 0;
    // A key may arrive before a paint has passed on a newly taken menu bar.
    m_menuBar->sethMenu(m_frame->hMenu());
    return m_menuBar->AltKeyAccelerator(vKey) ? -1 : 0;
}

bool cNeoCaption::AltKeyMatches(int vKey)
{
    if (!m_menuBar || !m_frame)
        return false;
    m_menuBar->sethMenu(m_frame->hMenu());
    return m_menuBar->AcceleratorMatches(vKey);
}
