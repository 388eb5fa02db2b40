/*
 * Measures and paints the items of a popup menu through a Qt proxy style. The widths of a whole
 * popup come from the menu bar or from measurePopup; sizeFromContents turns them into item sizes,
 * and drawControl uses the same numbers to place the text and the shortcut column. Sizing and
 * painting therefore share the offsets 24 and 8, and a change on one side has to be carried to the
 * other. Once the bar is gone the style falls back to the fonts and palette that Qt hands it.
 */
#include "chrome/MenuStyle.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>

namespace {
const QColor kLight(255, 255, 255);
const QColor kShadow(128, 128, 128);

// The final drawText serves both cases with whatever pen was set last. For disabled text that is
// the shadow pen, so the shadow copy covers the light one where they overlap.
void drawMenuText(QPainter *p, const QString &text, const QRect &r, bool disabled, const QColor &color, int flags)
{
    if (disabled) {
        // Embossed: a light copy one pixel right and down under a shadow copy.
        p->setPen(kLight);
        p->drawText(r.translated(1, 1), flags, text);
        p->setPen(kShadow);
    } else {
        p->setPen(color);
    }
    p->drawText(r, flags, text);
}
} // namespace

// The two lines of the second colour come last, so the shared top-right and bottom-left corners
// end up in that colour. Antialiasing goes off to keep the lines one pixel sharp, and save/restore
// gives the caller back its pen and hints.
void drawThinEdge(QPainter &p, const QRect &r, bool sunken)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor topLeft = sunken ? kShadow : kLight;
    const QColor bottomRight = sunken ? kLight : kShadow;
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.restore();
}

// Later tabs stay in the second part. "Open\tCtrl+O" gives "Open" and "Ctrl+O"; without a tab the
// second part is empty, which is how callers tell that there is no shortcut.
QPair<QString, QString> splitItemText(const QString &text)
{
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0)
        return {text, QString()};
    return {text.left(tab), text.mid(tab + 1)};
}

// A tab already in the text wins over the action's own key, so the key is not appended a second
// time.
QString itemTextOf(const QAction *action)
{
    QString text = action->text();
    if (!text.contains(u'\t') && !action->shortcut().isEmpty())
        text += u'\t' + action->shortcut().toString(QKeySequence::NativeText);
    return text;
}

PopupMetrics measurePopup(const QMenu *popup, const QFont &font)
{
    PopupMetrics m;
    const QFontMetrics fm(font);
    // Two fonts are in play: fm measures what is drawn, menuFm what QMenu itself adds for
    // shortcuts in the popup's own font. sizeFromContents needs the latter to cancel it.
    const QFontMetrics menuFm(popup->font());
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    for (const QAction *a : popup->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const auto [text, shortcut] = splitItemText(itemTextOf(a));
        m.textWidth = qMax(m.textWidth, fm.size(flags, text).width() + 1);
        if (!shortcut.isEmpty()) {
            m.shortcutWidth = qMax(m.shortcutWidth, fm.size(flags, shortcut).width() + 1);
            m.menuTabWidth = qMax(m.menuTabWidth, menuFm.horizontalAdvance(shortcut));
        }
    }
    // Set even when the popup has no visible items, so a measured result has a positive height;
    // metricsFor relies on that to tell it from an unmeasured one.
    m.textHeight = fm.height() + 1;
    return m;
}

QSize ownerDrawItemSize(const PopupMetrics &m, bool separator)
{
    // The height an ordinary item would have goes in here even for a separator, so both kinds get
    // the same width. A text height of 14 gives an item 22 high and no shift; 20 gives 28 high,
    // text at 30 and a shift of 6.
    const int shift = popupTextLeft(m.textHeight + 8) - 24;
    // 38 is the 24 before the text, the gap of 8 and 6 left after the shortcut; 30 is 24 and 6. A
    // text 80 wide with a shortcut 50 wide makes 168, without shortcuts 110.
    const int width = m.shortcutWidth > 0 ? m.textWidth + m.shortcutWidth + 38 : m.textWidth + 30;
    return QSize(width + shift, separator ? 6 : m.textHeight + 8);
}

int popupTextLeft(int itemHeight)
{
    // The box ends at H - 2; x 24 leaves three pixels after it in an item 22 high.
    return qMax(24, itemHeight + 2);
}

QRect checkBoxRect(const QRect &item)
{
    const int H = item.height();
    // QRect takes inclusive corners, so in an item 22 high the box covers x 6 to 20 and y 4 to 17,
    // which is 15 by 14 pixels.
    return QRect(QPoint(item.left() + 6, item.top() + 4), QPoint(item.left() + H - 2, item.top() + H - 5));
}

cMenuSkinStyle::cMenuSkinStyle(cMenuBar *bar) : m_bar(bar) {}

// Prefers the bar's metrics and measures the popup afresh when the bar is gone or reports no text
// height. A widget that is not a QMenu gets default metrics.
PopupMetrics cMenuSkinStyle::metricsFor(const QWidget *widget) const
{
    const auto *menu = qobject_cast<const QMenu *>(widget);
    if (!menu)
        return {};
    if (m_bar) {
        const PopupMetrics m = m_bar->metricsOf(menu);
        if (m.textHeight > 0)
            return m;
    }
    return measurePopup(menu, m_bar ? m_bar->Font() : menu->font());
}

int cMenuSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    // With no frame or margins the items reach the popup's edges, so the offsets counted from an
    // item's left side are also offsets in the popup.
    case PM_MenuPanelWidth:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuDesktopFrameWidth:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int cMenuSkinStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    switch (hint) {
    // Keeps QMenu from making a disabled item the active one; drawControl checks for the same case
    // again when it decides on the highlight.
    case SH_Menu_AllowActiveAndDisabled:
        return 0;
    case SH_Menu_Mask:
    case SH_Menu_FlashTriggeredItem:
    case SH_Menu_FadeOutOnHide:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QSize cMenuSkinStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                       const QWidget *widget) const
{
    // Passed through unchanged because there is no frame for which room would have to be added.
    if (type == CT_Menu)
        return size;
    if (type == CT_MenuItem) {
        if (const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // QMenu widens its column by its own shortcut width after asking; that
            // part is taken off here so that the item ends up as wide as it should.
            const PopupMetrics m = metricsFor(widget);
            const QSize s = ownerDrawItemSize(m, mi->menuItemType == QStyleOptionMenuItem::Separator);
            // With an item 168 wide and a menuTabWidth of 48 this returns 120, and QMenu's own 48
            // brings the column back to 168.
            return QSize(s.width() - m.menuTabWidth, s.height());
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void cMenuSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    // Returning for PE_FrameMenu without painting is what suppresses the base style's frame.
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        if (element == PE_PanelMenu)
            painter->fillRect(option->rect, m_bar ? m_bar->backgroundColor() : option->palette.window().color());
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void cMenuSkinStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    const QColor back = m_bar ? m_bar->backgroundColor() : option->palette.window().color();
    if (element == CE_MenuEmptyArea) {
        painter->fillRect(option->rect, back);
        return;
    }
    if (element != CE_MenuItem) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!mi)
        return;
    const QRect r = mi->rect;
    const int H = r.height();
    painter->save();
    painter->fillRect(r, back);
    if (mi->menuItemType == QStyleOptionMenuItem::Separator) {
        // A sunken line: shadow over light, narrowed by 8 on both sides.
        const int top = r.top() + (H - 2) / 2;
        painter->setPen(kShadow);
        // In a separator 6 high, top is 2 pixels down, so the two lines fall on the middle rows 2
        // and 3.
        painter->drawLine(r.left() + 8, top, r.right() - 8, top);
        painter->setPen(kLight);
        painter->drawLine(r.left() + 8, top + 1, r.right() - 8, top + 1);
        painter->restore();
        return;
    }
    const bool disabled = !(mi->state & State_Enabled);
    // A disabled item is left without highlight colour and raised edge even if Qt reports it as
    // selected.
    const bool highlighted = (mi->state & State_Selected) && !disabled;
    const bool checked = mi->checkType != QStyleOptionMenuItem::NotCheckable && mi->checked;
    const bool radio = mi->checkType == QStyleOptionMenuItem::Exclusive;
    const QColor color = highlighted ? (m_bar ? m_bar->activeOverColor() : Qt::black)
                                     : (m_bar ? m_bar->activeColor() : Qt::black);
    // These widths cover the whole popup, not this item, which is what lines the shortcuts up in
    // one column.
    const PopupMetrics m = metricsFor(widget);
    painter->setFont(m_bar ? m_bar->Font() : mi->font);

    if (checked) {
        const QRect box = checkBoxRect(r);
        drawThinEdge(*painter, box, true);
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor glyph = disabled ? kShadow : color;
        const QPointF c = QRectF(box).center();
        if (radio) {
            // Half the shorter side of the box but at least 3: a box of 15 by 14 gives a bullet 7
            // across.
            const qreal d = qMax<qreal>(3, qMin(box.width(), box.height()) / 2.0);
            painter->setPen(Qt::NoPen);
            painter->setBrush(glyph);
            painter->drawEllipse(c, d / 2, d / 2);
        } else {
            // The tick reaches s to both sides of the centre. For a box of 15 by 14, s is 6, so it
            // runs from 6 left of the centre, through a low point 2 left and 4 down, to 6 right
            // and 4 up.
            const qreal s = qMin(box.width(), box.height()) / 2.0 - 1;
            QPainterPath tick;
            tick.moveTo(c.x() - s, c.y());
            tick.lineTo(c.x() - s / 3, c.y() + s * 2 / 3);
            tick.lineTo(c.x() + s, c.y() - s * 2 / 3);
            painter->setPen(QPen(glyph, 1.6));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        }
        painter->setRenderHint(QPainter::Antialiasing, false);
    }

    const auto [text, shortcut] = splitItemText(mi->text);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const int textLeft = popupTextLeft(H);
    QRect t = r.adjusted(textLeft, 0, 0, 0);
    drawMenuText(painter, text, t, disabled, color, flags);
    if (!shortcut.isEmpty()) {
        // The 8 is the gap counted in ownerDrawItemSize. With the text at 24 and a widest text of
        // 80, shortcuts start at x 112.
        t.setLeft(r.left() + textLeft + m.textWidth + 8);
        drawMenuText(painter, shortcut, t, disabled, color, flags);
    }
    if (mi->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The submenu arrow at the right end.
        const int cx = r.right() - 7, cy = r.center().y();
        painter->setPen(Qt::NoPen);
        painter->setBrush(disabled ? kShadow : color);
        // Four pixels wide and eight high, with its tip 5 pixels short of the item's right edge.
        const QPoint tri[3] = {QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)};
        painter->drawPolygon(tri, 3);
    }
    // Drawn last so that the background and the item's contents cannot cover the edge.
    if (highlighted)
        drawThinEdge(*painter, r.adjusted(2, 0, -2, 0), false);
    painter->restore();
}
