/*
 * A BalloonTip watches a control through an event filter and shows one BalloonPopup beneath it.
 * Enter starts the wake timer, whose timeout calls showTip; that builds the popup if needed,
 * places it and starts the second timer, which hides it again. Leaving the control, a click, a key
 * or hiding also ends the tip. The popup is kept between showings until CreateBalloon discards it.
 */
#include "chrome/ToolTip.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

namespace {
constexpr int kTail = 12;   // height of the balloon's pointer
constexpr int kPad = 8;
constexpr int kIconSize = 16;
constexpr int kMaxTextWidth = 300;

// Red is in the lowest byte: "255" gives pure red and "16711680" (0xFF0000) pure blue. Empty,
// negative or non-numeric text gives the fallback; bits above the lowest 24 are ignored.
QColor colorFromText(const QString &text, const QColor &fallback)
{
    if (text.trimmed().isEmpty())
        return fallback;
    bool ok = false;
    const qulonglong v = text.trimmed().toULongLong(&ok);
    if (!ok)
        return fallback;
    // 0x00BBGGRR
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}
} // namespace

BalloonPopup::BalloonPopup(const QString &title, int icon, const QString &text, bool balloon, QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_title(title), m_text(text), m_icon(icon), m_balloon(balloon),
      m_back(QApplication::palette().color(QPalette::ToolTipBase)),
      m_fore(QApplication::palette().color(QPalette::ToolTipText))
{
    setObjectName(QStringLiteral("BalloonPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(QApplication::font("QTipLabel"));
    // The order matters: contentSize measures with the font set above, and the outline for the
    // mask needs the final size.
    resize(contentSize());
    // The balloon's shape is cut out with a mask: translucent corners would
    // turn black where no compositor runs.
    if (m_balloon)
        setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

QPainterPath BalloonPopup::outline() const
{
    const int top = m_balloon ? kTail : 0;
    // The half pixel puts the one-pixel pen on pixel centres, so the border is sharp and stays
    // inside: at width 100 it runs from 0.5 to 99.5.
    const QRectF body(0.5, top + 0.5, width() - 1, height() - top - 1);
    QPainterPath path;
    if (!m_balloon) {
        path.addRect(body);
        return path;
    }
    path.addRoundedRect(body, 8, 8);
    // The stem, pointing up at the control.
    QPainterPath tail;
    // The base reaches half a pixel into the body, so that united() merges both into one outline.
    tail.moveTo(16, top + 1);
    // The tip is at x 18; showTip subtracts the same 18 to aim it, so change both together.
    tail.lineTo(18, 0.5);
    tail.lineTo(34, top + 1);
    tail.closeSubpath();
    return path.united(tail);
}

void BalloonPopup::setColors(const QColor &back, const QColor &fore)
{
    m_back = back;
    m_fore = fore;
    update();
}

// Must use the same spacing as paintEvent. A text of 100 x 15 without a title, as a balloon, gives
// 100 + 16 + 2 = 118 wide and 15 + 16 + 2 + 12 = 45 high.
QSize BalloonPopup::contentSize() const
{
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics bfm(bold);
    const QRect textRect = fm.boundingRect(QRect(0, 0, kMaxTextWidth, 1000), Qt::TextWordWrap, m_text);
    int w = textRect.width();
    int h = textRect.height();
    if (!m_title.isEmpty()) {
        // The title is not wrapped, so a long one can make the popup wider than kMaxTextWidth. An
        // icon takes room only beside a title.
        const int titleW = bfm.horizontalAdvance(m_title) + (m_icon ? kIconSize + 6 : 0);
        w = qMax(w, titleW);
        h += qMax(bfm.height(), m_icon ? kIconSize : 0) + 6;
    }
    return QSize(w + 2 * kPad + 2, h + 2 * kPad + 2 + (m_balloon ? kTail : 0));
}

void BalloonPopup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int top = m_balloon ? kTail : 0;
    p.setPen(QPen(m_fore, 1));
    p.setBrush(m_back);
    p.drawPath(outline());

    int y = top + kPad + 1;
    const int x = kPad + 1;
    if (!m_title.isEmpty()) {
        int tx = x;
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics bfm(bold);
        const int lineH = qMax(bfm.height(), m_icon ? kIconSize : 0);
        if (m_icon) {
            // Any icon number other than 0, 2 and 3 shows the information symbol.
            QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
            if (m_icon == 2)
                sp = QStyle::SP_MessageBoxWarning;
            else if (m_icon == 3)
                sp = QStyle::SP_MessageBoxCritical;
            style()->standardIcon(sp).paint(&p, QRect(tx, y + (lineH - kIconSize) / 2, kIconSize, kIconSize));
            tx += kIconSize + 6;
        }
        p.setFont(bold);
        p.setPen(m_fore);
        p.drawText(QRect(tx, y, width() - tx - kPad, lineH), Qt::AlignVCenter | Qt::AlignLeft, m_title);
        y += lineH + 6;
    }
    p.setFont(font());
    p.setPen(m_fore);
    // At least as wide as the width measured in contentSize, so the lines do not break earlier
    // than planned.
    p.drawText(QRect(x, y, width() - 2 * kPad, height() - y - kPad), Qt::TextWordWrap, m_text);
}

BalloonTip::BalloonTip(QObject *parent) : QObject(parent)
{
    m_wake.setSingleShot(true);
    m_autoPop.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, &BalloonTip::showTip);
    connect(&m_autoPop, &QTimer::timeout, this, &BalloonTip::hideTip);
}

void BalloonTip::CreateBalloon(QWidget *control, const QString &text, int style, bool centred, const QString &title,
                               int icon, const QString &backColor, const QString &foreColor)
{
    if (m_control)
        m_control->removeEventFilter(this);
    m_control = control;
    m_text = text;
    m_style = style;
    m_centred = centred;
    m_title = title;
    m_icon = icon;
    m_back = backColor;
    m_fore = foreColor;
    // The next showTip builds a popup from the new values. With a null control the tip stays
    // unregistered and showTip does nothing.
    delete m_popup;
    if (!control)
        return;
    // The control and the widgets it is made of (an editable combo box's line edit).
    control->installEventFilter(this);
    // Covers the children present now; ones added later are not watched.
    const auto parts = control->findChildren<QWidget *>();
    for (QWidget *w : parts)
        w->installEventFilter(this);
}

void BalloonTip::showTip()
{
    if (!m_control || !m_control->isVisible())
        return;
    if (!m_popup) {
        // The window owns the popup and may delete it; m_popup then turns null and a new one is
        // built.
        QWidget *owner = m_control->window();
        const bool balloon = (m_style & kBalloonStyle) != 0;
        // An empty title shows neither title line nor icon.
        m_popup = new BalloonPopup(m_title, m_title.isEmpty() ? 0 : m_icon, m_text, balloon, owner);
        const QPalette pal = QApplication::palette();
        m_popup->setColors(colorFromText(m_back, pal.color(QPalette::ToolTipBase)),
                           colorFromText(m_fore, pal.color(QPalette::ToolTipText)));
    }
    // Below the control; its pointer at the control's left part, or centred under it.
    const QPoint below = m_control->mapToGlobal(QPoint(0, m_control->height()));
    // At control width 100 this is 10 - 18 = -8, so the pointer ends 10 pixels from the left edge.
    // At width 12 it is 6 - 18, which aims at the middle.
    QPoint at = below + QPoint(qMin(10, m_control->width() / 2) - 18, 2);
    // Centres the popup's box, not its pointer.
    if (m_centred)
        at = below + QPoint((m_control->width() - m_popup->width()) / 2, 2);
    if (const QScreen *screen = m_control->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner qMax keeps the upper limit from falling below the lower one when the popup is
        // larger than the screen; the left edge then wins.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - m_popup->width())));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - m_popup->height())));
    }
    m_popup->move(at);
    m_popup->show();
    m_popup->raise();
    // With a double-click interval of 400 ms the tip stays 4 seconds.
    const int visible = m_visibleTime >= 0 ? m_visibleTime : 10 * QApplication::doubleClickInterval();
    m_autoPop.start(visible);
}

void BalloonTip::hideTip()
{
    // Also cancels a tip that is still waiting to appear.
    m_wake.stop();
    m_autoPop.stop();
    if (m_popup)
        m_popup->hide();
}

bool BalloonTip::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // Enter and Leave count for the control alone; moving between its child widgets neither
        // starts nor ends the tip.
        if (watched == m_control && !isShowing()) {
            const int delay = m_delayTime >= 0
                                  ? m_delayTime
                                  : m_control->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, m_control);
            m_wake.start(delay);
        }
        break;
    case QEvent::Leave:
        if (watched == m_control)
            hideTip();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Hide:
        hideTip();
        break;
    case QEvent::ToolTip:
        // The control's own tooltip gives way to the balloon.
        if (!isShowing())
            showTip();
        // Ends the event here, so that the watched widget never handles it.
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
