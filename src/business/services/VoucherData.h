#pragma once
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class Database;

// What the printed vouchers of receivable and payable documents and of settlements
// hold: the window hands over what its controls show in a plain struct; the print
// copies the lines into the voucher's work table (Qrx_YsyfReportYS / YF / JZ: emptied
// in one transaction, filled in a second one), reads them back in insertion order and
// builds the sheet that the voucher painter draws.

enum class VoucherKind { Receivable, Payable, Settlement };

// One line of a document voucher: the texts of columns 2 to 9 of the line grid
// exactly as the grid shows them (column 1, the goods code, is not printed).
struct DocumentVoucherLine {
    QString goodsName, goodsType, goodsAddr, goodsUnit, quantity, price, amount, remark;
};

struct DocumentVoucher {
    VoucherKind kind = VoucherKind::Receivable; // Receivable or Payable
    QString number;          // the number box (txtCode)
    QDate date;              // the document date (BeginDate)
    QString corpName;        // the partner label (labCorpName)
    QString handlerName;     // the handler list's text (cboEmployeeName)
    QVector<DocumentVoucherLine> lines; // grid rows 1 .. data-row count, empty rows kept
    Money totalAmount;       // the window's amount total (TotalAmount, shown in LblSun)
    Decimal totalQuantity;   // the window's quantity total (TotalQuantity)
};

// The work table of a document voucher: a receivable one unless it says payable.
VoucherKind documentKind(const DocumentVoucher &voucher);

// One line of the settlement voucher: the texts of columns 1 to 6 of the pending grid.
struct SettlementVoucherLine {
    QString payId, payDate, type, ysSum, yfSum, paySum;
};

struct SettlementVoucher {
    QString number;          // the settlement number (txtCode)
    QDate date;              // BeginDate
    QString corpName;        // labCorpName
    QString handlerName;     // cboEmployeeName
    QVector<SettlementVoucherLine> lines; // pending rows 1 .. data-row count
    Money pendingTotal;      // signed sum of the settled amounts (PendingTotal)
};

// ---- Work tables (throw SqlError; each fill empties its own table first) ----
void fillDocumentWorkTable(Database &db, const DocumentVoucher &voucher);
void fillSettlementWorkTable(Database &db, const SettlementVoucher &voucher);
// The rows of a work table in the order they were inserted, each as its column texts.
QVector<QStringList> readWorkTable(Database &db, VoucherKind kind);

// ---- What one voucher prints ----
struct VoucherColumn {
    QString heading;
    int widthTwips = 0;
    Qt::Alignment align = Qt::AlignLeft;
};

// Every text of one voucher, as the layout places it.
struct VoucherSheet {
    VoucherKind kind = VoucherKind::Receivable;
    QString previewTitle;   // "打印应收款(出货)单据" ...
    QString corpNameUp;     // company name, first line
    QString title;          // "应收款(出货)单", "应付款(进货)单", "结  帐  单"
    QString id;             // document or settlement number
    QString date;           // "开票日期：2024-03-05" on documents, "2024-03-05" on settlements
    QString corpName;       // partner name
    QString handlerName;
    QString bigSum;         // "(大写)..." line
    QString totalSum;       // total in figures, "0.00"
    QString totalQuantity;  // documents only
    QString operatorName;
    QVector<VoucherColumn> columns;
    QVector<QStringList> rows; // from the work table
};

// Builds the sheet from the window's values, the work-table rows and the run-time
// state (company name appState().corpName, operator appState().operatorName).
VoucherSheet documentVoucherSheet(const DocumentVoucher &voucher, const QVector<QStringList> &rows);
VoucherSheet settlementVoucherSheet(const SettlementVoucher &voucher, const QVector<QStringList> &rows);
