/*
 * Lets the user choose orientation, margins and preview zoom for the current print source. Opening
 * fills the controls from the stored settings row and from the zoom of the run. OK checks all
 * margins first, then saves the row, then updates the grid, and last applies and remembers the
 * zoom; a failure in the check or the save keeps the dialog open with grid and zoom unchanged.
 * Cancel writes nothing. The four margins keep the order left, right, top, bottom in every array.
 */
#include "printing/FrmSharePageSetup.h"
#include "core/AppState.h"
#include "printing/GridPrintSettings.h"
#include "printing/PreviewPane.h"
#include "printing/PreviewZoom.h"
#include "printing/services/PrintSettings.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/WindowKeys.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Places a widget by its design position and size in twips.
void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPx(left), twipsToPx(top), twipsToPx(width), twipsToPx(height));
}

// The number a margin box holds (its text without the prompt characters), or nothing.
std::optional<double> marginValue(const QString &text)
{
    // The blanks of the input mask are dropped before parsing: "1.5_" becomes 1.5, while an empty
    // box "_.__" leaves "." and counts as no number. The C locale keeps the point as decimal sign
    // whatever the system's language is.
    QString t = text;
    t.remove(u'_');
    t = t.trimmed();
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A stored margin as the box shows it: "0.00" for NULL, two decimals for a number
// the box can hold, else the stored text.
QString marginText(const std::optional<QString> &stored)
{
    if (!stored)
        return QStringLiteral("0.00");
    bool ok = false;
    const double v = QLocale::c().toDouble(stored->trimmed(), &ok);
    // The range matches the single digit before the point in the box: "0.5" is shown as "0.50",
    // whereas "12.5" or a text that is no number is passed on unchanged.
    if (ok && v >= 0 && v < 10)
        return QString::number(v, 'f', 2);
    return *stored;
}

} // namespace

QPixmap FrmSharePageSetup::pagePicture(bool landscape)
{
    const QSize size = landscape ? QSize(33, 26) : QSize(27, 32);
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The page is kept smaller than the picture so that the shadow, drawn first and moved by one
    // pixel each way, still fits. In landscape, 33 by 26 leaves a page of 30 by 23.
    const QRect page(1, 1, size.width() - 3, size.height() - 3);
    p.fillRect(page.translated(1, 1), QColor(96, 96, 96));
    p.fillRect(page, Qt::white);
    p.setPen(Qt::black);
    p.drawRect(page);
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif CJK SC")});
    // The letter follows the shorter side: 23 - 6 = 17 pixels in landscape, 24 - 6 = 18 in
    // portrait.
    f.setPixelSize(qMin(page.width(), page.height()) - 6);
    f.setBold(true);
    p.setFont(f);
    p.drawText(page, Qt::AlignCenter, QStringLiteral("A"));
    return pm;
}

FrmSharePageSetup::FrmSharePageSetup(SheetGrid *grid, PreviewPane *pane, QWidget *parent)
    : QDialog(parent), m_grid(grid), m_pane(pane)
{
    setObjectName(QStringLiteral("FrmSharePageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPx(4455), twipsToPx(4485));
    centreOnScreen(this);

    auto *orientationFrame = new QGroupBox(QStringLiteral("打印方向"), this);
    orientationFrame->setObjectName(QStringLiteral("Frame1"));
    place(orientationFrame, 120, 120, 4035, 975);
    auto *landscapePicture = new QLabel(orientationFrame);
    landscapePicture->setObjectName(QStringLiteral("PicLandscape"));
    landscapePicture->setPixmap(pagePicture(true));
    place(landscapePicture, 420, 390, 495, 390);
    auto *portraitPicture = new QLabel(orientationFrame);
    portraitPicture->setObjectName(QStringLiteral("PicPortrait"));
    portraitPicture->setPixmap(pagePicture(false));
    place(portraitPicture, 2160, 360, 405, 480);
    // Index 0 is landscape and 1 portrait, and loading and saving rely on that. Both share one
    // parent, so Qt lets just one of them be checked.
    m_orientation[0] = new QRadioButton(QStringLiteral("横向"), orientationFrame);
    m_orientation[1] = new QRadioButton(QStringLiteral("纵向"), orientationFrame);
    place(m_orientation[0], 960, 480, 975, 255);
    place(m_orientation[1], 2700, 480, 1155, 255);
    for (int i = 0; i < 2; ++i)
        m_orientation[i]->setObjectName(QStringLiteral("porientation%1").arg(i));
    // This choice remains when LoadPageSettings returns early, without a print source or after a
    // read error.
    m_orientation[0]->setChecked(true);

    auto *marginFrame = new QGroupBox(QStringLiteral("页边距"), this);
    marginFrame->setObjectName(QStringLiteral("Frame2"));
    place(marginFrame, 120, 1200, 4035, 975);
    struct Box {
        const char *label;
        int labelLeft, labelTop, boxLeft, boxTop;
    };
    // The order of the rows fixes the index of each margin box: 0 left, 1 right, 2 top, 3 bottom.
    // Positions are relative to the frame, not to the dialog.
    const Box boxes[4] = {{"左：", 360, 300, 960, 240}, {"右：", 360, 600, 960, 570},
                          {"上：", 2100, 300, 2700, 240}, {"下：", 2100, 600, 2700, 570}};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(QString::fromUtf8(boxes[i].label), marginFrame);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(label, boxes[i].labelLeft, boxes[i].labelTop, 555, 255);
        m_margins[i] = new QLineEdit(marginFrame);
        m_margins[i]->setObjectName(QStringLiteral("pagemargin%1").arg(i));
        // one digit, the decimal point and two digits; unfilled places show "_"
        m_margins[i]->setInputMask(QStringLiteral("0.00;_"));
        place(m_margins[i], boxes[i].boxLeft, boxes[i].boxTop, 555, 300);
    }

    auto *zoomFrame = new QGroupBox(QStringLiteral("预览"), this);
    zoomFrame->setObjectName(QStringLiteral("Frame3"));
    place(zoomFrame, 120, 2340, 4035, 855);
    auto *zoomLabel = new QLabel(QStringLiteral("缩放比例："), zoomFrame);
    zoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(zoomLabel, 120, 420, 975, 255);
    m_zoom = new QComboBox(zoomFrame);
    m_zoom->setObjectName(QStringLiteral("Combo1"));
    m_zoom->setEditable(false);
    place(m_zoom, 1080, 360, 2115, 330);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("CmdOk"));
    place(ok, 720, 3600, 1095, 375);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    place(cancel, 2400, 3600, 1095, 375);
    // Neither button is the default button or the cancel button.
    setWindowKeys(this);
    connect(ok, &QPushButton::clicked, this, &FrmSharePageSetup::CmdOk_Click);
    connect(cancel, &QPushButton::clicked, this, &FrmSharePageSetup::CmdCancel_Click);

    // Needs the margin boxes and both options to exist already, since it writes straight into
    // them.
    LoadPageSettings();
    m_zoom->addItems(zoomCaptions());
    // The items must be in the box before one can be selected. An index out of range is moved to
    // the nearest end: -1 selects the first preset.
    m_zoom->setCurrentIndex(qBound(0, appState().previewZoomIndex, kZoomPresetCount - 1));
}

void FrmSharePageSetup::LoadPageSettings()
{
    const int source = appState().printSource;
    // Without a valid print source there is no row to read, and the controls keep their initial
    // state.
    if (!isPrintSource(source))
        return;
    PrintSettings row;
    try {
        row = LoadPrintSettings(dataDb(), source);
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
    // Pointers into row, in the order of the margin boxes, let one loop fill all four; row
    // outlives them.
    const std::optional<QString> *stored[4] = {&row.FPrintMarginLeft, &row.FPrintMarginRight, &row.FPrintMarginTop,
                                               &row.FPrintMarginBottom};
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setText(marginText(*stored[i]));
    // "0" is the first option; any other number the second. A flag that is not a
    // number (or NULL) selects "纵向", the orientation a grid prints in by itself.
    bool ok = false;
    // toInt also returns 0 for a text such as "abc", so ok is needed to tell it from a real 0.
    // With NULL, toInt is not called and ok stays false.
    const int flag = row.FPrintOrientation ? row.FPrintOrientation->trimmed().toInt(&ok) : 0;
    m_orientation[ok && flag == 0 ? 0 : 1]->setChecked(true);
}

void FrmSharePageSetup::CmdOk_Click()
{
    const int source = appState().printSource;
    const int zoom = m_zoom->currentIndex();
    // Without a valid print source the margins are neither checked nor saved, but the zoom below
    // still takes effect.
    if (isPrintSource(source)) {
        double inches[4];
        // All four boxes are parsed before anything is written. The first one that holds no number
        // gets the focus, and the dialog stays open.
        for (int i = 0; i < 4; ++i) {
            const auto v = marginValue(m_margins[i]->text());
            if (!v) {
                prompts().info(QStringLiteral("类型不匹配"));
                m_margins[i]->setFocus();
                return;
            }
            inches[i] = *v;
        }
        const bool landscape = m_orientation[0]->isChecked();
        PrintSettings row;
        row.FPrintType = source;
        // The row stores the texts of the boxes, while the parsed numbers are meant for the grid.
        row.FPrintMarginLeft = m_margins[0]->text();
        row.FPrintMarginRight = m_margins[1]->text();
        row.FPrintMarginTop = m_margins[2]->text();
        row.FPrintMarginBottom = m_margins[3]->text();
        row.FPrintOrientation = landscape ? QStringLiteral("0") : QStringLiteral("1");
        row.FPrintZoom = QString::number(zoom);
        try {
            // The save comes before the grid is touched, so an error here leaves the printout as
            // it was.
            SavePrintSettings(dataDb(), row);
        } catch (const SqlError &e) {
            prompts().info(e.message());
            return;
        }
        if (m_grid) {
            GridPrintSettings &s = gridPrintSettings(*m_grid);
            // Margins are entered in inches and kept by the grid in twips, 1440 to the inch: 0.50
            // becomes 720. The indexes follow the boxes, so top is 2 and left is 0.
            s.marginTop = inches[2] * 1440.0;
            s.marginBottom = inches[3] * 1440.0;
            s.marginLeft = inches[0] * 1440.0;
            s.marginRight = inches[1] * 1440.0;
            s.orientation = landscape ? PrintOrientation::Landscape : PrintOrientation::Portrait;
        }
    }
    // The pane is used only when the source has a preview window; other sources just have their
    // zoom remembered.
    if (hasPreviewWindow(source))
        ApplyPreviewZoom(m_pane, zoom);
    // The next preview window opens with this zoom, and this dialog preselects it.
    appState().previewZoomIndex = zoom;
    accept();
}

void FrmSharePageSetup::CmdCancel_Click() { reject(); }
