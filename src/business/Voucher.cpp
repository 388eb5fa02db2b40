// Printing the vouchers of documents and settlements.
#include "business/Voucher.h"
#include "business/VoucherPainter.h"
#include "core/AppState.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>

namespace {

constexpr int kFrameRoom = 16;   // the window frame the system draws around the preview
constexpr int kSmallestIcon = 16;

bool (*g_printerProbe)() = nullptr;
VoucherSheet g_lastPreviewed;

void letEventsRun() { QCoreApplication::processEvents(); }

void showNoPrinter()
{
    prompts().message(QStringLiteral("提示"), QStringLiteral("您的计算机没有安装打印机，请安装打印机后再进行此操作！"),
                      PromptIcon::Warning, PromptButtons::Ok);
}

// Qt's preview opens at two thirds of the screen, where the last buttons of its toolbar
// hide behind the toolbar's overflow button: it opens as wide as the whole toolbar needs
// (with smaller icons where the screen is narrower than that), as high as Qt opens it.
void showWholeToolbar(QPrintPreviewDialog &preview)
{
    auto *bar = preview.findChild<QToolBar *>();
    if (!bar)
        return;
    const QScreen *screen = preview.screen() ? preview.screen() : QGuiApplication::primaryScreen();
    const int room = screen->availableGeometry().width() - kFrameRoom;
    const QMargins margins = preview.layout() ? preview.layout()->contentsMargins() : QMargins();
    const auto needed = [&] { return bar->sizeHint().width() + margins.left() + margins.right(); };
    while (needed() > room && bar->iconSize().width() > kSmallestIcon)
        bar->setIconSize(bar->iconSize() - QSize(4, 4));
    // Qt opens it at two thirds of the screen, both ways; a size given here replaces that.
    const QSize available = screen->availableGeometry().size();
    preview.resize(qMax(available.width() * 2 / 3, qMin(needed(), room)), available.height() * 2 / 3);
}

void showPreview(QWidget *owner, const VoucherSheet &sheet)
{
    g_lastPreviewed = sheet;
    QPrinter printer(QPrinter::HighResolution);
    setUpVoucherPrinter(&printer);
    printer.setDocName(sheet.previewTitle);
    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("VoucherPreview"));
    preview.setWindowTitle(sheet.previewTitle);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&sheet](QPrinter *p) { paintVoucher(p, sheet); });
    showWholeToolbar(preview);
    preview.exec();
}

} // namespace

QVector<DocumentVoucherLine> documentVoucherLines(const SheetGrid &grid)
{
    QVector<DocumentVoucherLine> lines;
    // the data-row count is read again before each row, as the grid may change
    for (int r = 1; r <= grid.GetDataRowCount(); ++r)
        lines.push_back({grid.GetText(2, r), grid.GetText(3, r), grid.GetText(4, r), grid.GetText(5, r),
                         grid.GetText(6, r), grid.GetText(7, r), grid.GetText(8, r), grid.GetText(9, r)});
    return lines;
}

QVector<SettlementVoucherLine> settlementVoucherLines(const SheetGrid &grid)
{
    QVector<SettlementVoucherLine> lines;
    for (int r = 1; r <= grid.GetDataRowCount(); ++r)
        lines.push_back({grid.GetText(1, r), grid.GetText(2, r), grid.GetText(3, r), grid.GetText(4, r),
                         grid.GetText(5, r), grid.GetText(6, r)});
    return lines;
}

bool voucherSheetToPdf(const VoucherSheet &sheet, const QString &pdfPath, QString *error)
{
    QFile::remove(pdfPath); // a file left from before must not pass for this one
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setDocName(sheet.previewTitle);
    setUpVoucherPrinter(&printer);
    paintVoucher(&printer, sheet);
    if (!QFile::exists(pdfPath) || QFile(pdfPath).size() == 0) {
        if (error)
            *error = QStringLiteral("无法写入文件：") + pdfPath;
        return false;
    }
    return true;
}

namespace {

// Fills the voucher's work table and builds the sheet from the rows read back from it.
// Throws SqlError.
VoucherSheet filledSheet(const DocumentVoucher &v)
{
    fillDocumentWorkTable(dataDb(), v);
    return documentVoucherSheet(v, readWorkTable(dataDb(), documentKind(v)));
}

VoucherSheet filledSheet(const SettlementVoucher &v)
{
    fillSettlementWorkTable(dataDb(), v);
    return settlementVoucherSheet(v, readWorkTable(dataDb(), VoucherKind::Settlement));
}

template <class Voucher>
bool toPdf(const Voucher &v, const QString &pdfPath, QString *error)
{
    try {
        return voucherSheetToPdf(filledSheet(v), pdfPath, error);
    } catch (const SqlError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

template <class Voucher>
void print(QWidget *owner, const Voucher &v)
{
    if (!printerInstalled()) {
        showNoPrinter();
        return;
    }
    VoucherSheet sheet;
    try {
        letEventsRun();
        sheet = filledSheet(v);
        letEventsRun();
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
    showPreview(owner, sheet);
}

} // namespace

bool documentVoucherToPdf(const DocumentVoucher &voucher, const QString &pdfPath, QString *error)
{
    return toPdf(voucher, pdfPath, error);
}

bool settlementVoucherToPdf(const SettlementVoucher &voucher, const QString &pdfPath, QString *error)
{
    return toPdf(voucher, pdfPath, error);
}

void printDocumentVoucher(QWidget *owner, const DocumentVoucher &voucher) { print(owner, voucher); }

void printSettlementVoucher(QWidget *owner, const SettlementVoucher &voucher) { print(owner, voucher); }

bool printerInstalled()
{
    if (g_printerProbe)
        return g_printerProbe();
    return !QPrinterInfo::availablePrinters().isEmpty();
}

const VoucherSheet &lastPreviewedVoucherSheet() { return g_lastPreviewed; }

void setPrinterProbe(bool (*probe)()) { g_printerProbe = probe; }
