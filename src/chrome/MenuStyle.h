#pragma once
#include "chrome/MenuBar.h"

#include <QPointer>
#include <QProxyStyle>

class QAction;

// A thin 3-D edge around a rectangle: raised (light top-left, dark
// bottom-right) or sunken (the other way round).
void drawThinEdge(QPainter &p, const QRect &r, bool sunken);

// An item's text split at its first tab: the text and the shortcut. An
// action without a tab in its text takes its shortcut key as the shortcut.
QPair<QString, QString> splitItemText(const QString &text);
QString itemTextOf(const QAction *action);

// The shared widths of a popup's items in the given font.
PopupMetrics measurePopup(const QMenu *popup, const QFont &font);

// The size of one popup item: the widest text + 30, or + the widest shortcut
// + 38 when the popup has shortcuts, wider by as much as the text starts after
// x 24 (popupTextLeft); 6 high for a separator, otherwise the text height + 9.
QSize ownerDrawItemSize(const PopupMetrics &m, bool separator);

// Where in an item H pixels high the check box stands: (6, 4) to (H - 1, H - 4).
QRect checkBoxRect(const QRect &item);
// Where the text of an item H pixels high starts: x 24, or, when a font with tall
// lines makes the check box reach that far, as far right of the box as x 24 is of a
// box in an item 22 pixels high.
int popupTextLeft(int itemHeight);

// The look of the caption menu bar's popups: items on the skin's background
// colour, text from x 24 (popupTextLeft) in the menu font, shortcuts in a column after the
// widest text, a raised edge around the highlighted item, embossed disabled
// items (never highlighted), a check mark or a bullet in a sunken box for
// checked items, and no panel frame or margins.
class cMenuSkinStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit cMenuSkinStyle(cMenuBar *bar);

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    PopupMetrics metricsFor(const QWidget *widget) const;
    QPointer<cMenuBar> m_bar;
};
