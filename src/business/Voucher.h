#pragma once
// Printing the vouchers of documents and settlements: preview, printer and PDF.
#include "business/services/VoucherData.h"

class QWidget;
class SheetGrid;

// Grid helpers for the windows: rows 1 to GetDataRowCount() of a document line grid
// (columns 2..9) or of the settlement pending grid (columns 1..6), as text.
QVector<DocumentVoucherLine> documentVoucherLines(const SheetGrid &lineGrid);
QVector<SettlementVoucherLine> settlementVoucherLines(const SheetGrid &pendingGrid);

// ---- Print actions called by the windows' print buttons ----
// Each checks that a printer is installed (otherwise "您的计算机没有安装打印机，请安装打印机
// 后再进行此操作！" under "提示" with the warning icon and nothing else happens), fills the work
// table, and shows the voucher modally in a print preview. A failed fill is rolled back,
// reported under "错误提示" and ends the print.
void printDocumentVoucher(QWidget *owner, const DocumentVoucher &voucher);
void printSettlementVoucher(QWidget *owner, const SettlementVoucher &voucher);

// Fills the work table, reads it back and writes the voucher as a PDF file (no printer
// needed). Returns false with a description in *error when the fill or the file fails.
bool documentVoucherToPdf(const DocumentVoucher &voucher, const QString &pdfPath, QString *error = nullptr);
bool settlementVoucherToPdf(const SettlementVoucher &voucher, const QString &pdfPath, QString *error = nullptr);
// Writes an already built sheet as a PDF file.
bool voucherSheetToPdf(const VoucherSheet &sheet, const QString &pdfPath, QString *error = nullptr);

// The sheet of the last voucher shown in the print preview (for tests).
const VoucherSheet &lastPreviewedVoucherSheet();

// Whether a printer is installed. Tests may replace the probe (nullptr restores the real one).
bool printerInstalled();
void setPrinterProbe(bool (*probe)());
