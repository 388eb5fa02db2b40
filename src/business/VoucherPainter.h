#pragma once
#include "business/Voucher.h"

#include <QFont>
#include <QRectF>

class QPaintDevice;
class QPrinter;

// Draws a voucher on the printer's pages (A4 portrait by default). Positions are
// in twips; the table is centred on the paper. The page header (company name,
// title, number, date, partner, handler and column headings) repeats on every
// page; the footer (totals, remark row, signatures) follows the last line.
void paintVoucher(QPrinter *printer, const VoucherSheet &sheet);

// Number of pages paintVoucher produces on paper of the given height in twips.
int voucherPageCount(const VoucherSheet &sheet, int paperHeightTwips);

// Prepares a printer for vouchers: A4 portrait, whole paper as paint area.
void setUpVoucherPrinter(QPrinter *printer);

// How a text is drawn into a box of the voucher: on one line, shrunk down to 60 % of
// its size when it is too wide; a text that is wider still is wrapped over the lines
// that the box height holds, shrinking further, so that nothing is cut off.
struct VoucherTextFit {
    QFont font;
    int flags = 0; // for QPainter::drawText
};
VoucherTextFit fitVoucherText(const QRectF &box, const QString &text, Qt::Alignment align, QFont font,
                              QPaintDevice *device);
