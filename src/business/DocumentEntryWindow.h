#pragma once
// DocumentEntryWindow: what the receivable entry window FrmYsDetail and the payable
// entry window FrmYfDetail share.
#include "business/services/DocumentService.h"
#include "core/DocKind.h"
#include "goods/FrmGoods.h"

#include <QDialog>
#include <functional>
#include <optional>

class HandlerCombo;
class QAction;
class QCheckBox;
class DateBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class SheetGrid;

// The receivable and payable entry windows (FrmYsDetail, FrmYfDetail) are this class
// with the document kind fixed. New, edit and browse modes; a goods-lines form with the
// line grid and its totals, or an amount-only form.
class DocumentEntryWindow : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Edit, Browse };

    struct Params {
        DocKind kind = DocKind::Receivable;
        Mode mode = Mode::New;
        QString number;               // edit and browse: the stored document
        QString corpCode;             // new and edit: the partner of the ledger
        QString corpName;
        QString defaultEmployeeCode;  // new and edit: the partner's responsible employee
    };

    // Line grid columns.
    enum LineColumn { ColCode = 1, ColName, ColType, ColAdd, ColUnit, ColQuantity, ColPrice, ColAmount, ColRemark };
    static constexpr int kLineColumns = 9;
    static constexpr int kLineRows = 20;

    explicit DocumentEntryWindow(const Params &params, QWidget *parent = nullptr);

    // The entry window of the document's kind (FrmYsDetail or FrmYfDetail), shown
    // modally; returns when it closes.
    static void run(const Params &params, QWidget *owner);

    Mode mode() const { return m_mode; }
    // The partner and the chosen handler of the document on screen.
    QString corpCode() const { return m_corpCode; }
    QString corpName() const;
    QString employeeCode() const;
    QString employeeName() const;
    SheetGrid *lineGrid() const { return m_lines; }
    SheetGrid *totalsGrid() const { return m_totals; }
    // Totals of the last recalculation.
    Decimal totalQuantity() const { return m_totalQuantity; }
    Money totalAmount() const { return m_totalAmount; }
    // The goods lines on screen, rows 1 to the data-row count.
    QVector<DocumentLine> screenLines() const;
    DocumentDraft draft() const;

    // The goods picker used by the line grid (pickGoods by default).
    using GoodsPicker = std::function<std::optional<GoodsPick>(QWidget *)>;
    void setGoodsPicker(GoodsPicker picker) { m_pickGoods = std::move(picker); }

public slots:
    void newDocument();       // toolbar "新增应收" / "新增应付"
    void save();              // toolbar "保存应收" / "保存应付"
    void deleteActiveLine();  // toolbar "删除记录"
    void print();             // toolbar "打印应收" / "打印应付": checks, then printDocument()
    void showGuide();         // toolbar "操作指南"
    // Prints the voucher of the document on screen.
    void printDocument();
    void recalcTotals();
    // The goods picker for the active line; a cancelled pick leaves the line as it was.
    void pickGoodsForActiveRow();
    // quantity x unit price into the amount of a line.
    void computeLineAmount(int row);
    // Where Enter in a cell of the line grid leads.
    void moveOnFrom(int row, int col);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void loadHandlerList();
    void selectDefaultHandler();
    // The stored document's number, dates, remark, handler and lines (edit and browse).
    void showStored(const StoredDocument &doc);
    void proposeNumber();
    void setUpSpread(bool totalsLabelInHeader);
    void loadStoredLines(const QString &number);
    // Widens the quantity, price and amount columns to the widest number of the lines
    // and of the totals row (never narrower).
    void widenNumberColumns();
    void applyEntryMode();
    void onShowItemClicked();
    void checkAmountBox();
    // Commits an open cell editor and recomputes the totals.
    void settleEditing();

    DocKind m_kind;
    Mode m_mode;
    QString m_corpCode;
    QString m_defaultEmployeeCode;
    Decimal m_totalQuantity;
    Money m_totalAmount;
    GoodsPicker m_pickGoods;

    QToolBar *m_toolbar = nullptr;
    QAction *m_actNew = nullptr;
    QAction *m_actSave = nullptr;
    QAction *m_actDeleteLine = nullptr;
    QAction *m_actPrint = nullptr;
    QAction *m_actGuide = nullptr;
    QAction *m_actClose = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_corpNameLabel = nullptr;
    DateBox *m_beginDate = nullptr;
    QLineEdit *m_code = nullptr;
    HandlerCombo *m_employeeName = nullptr;
    DateBox *m_returnDate = nullptr;
    QLabel *m_amountLabel = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_remark = nullptr;
    QCheckBox *m_showItem = nullptr;
    QGroupBox *m_frame = nullptr;
    SheetGrid *m_lines = nullptr;
    SheetGrid *m_totals = nullptr;
};

// A stored receivable or payable document in its entry window, for browsing only
// (nothing can be saved there). False when no such document is stored.
bool openDocumentBrowse(QWidget *owner, const QString &number);
