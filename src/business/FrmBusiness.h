#pragma once
// FrmBusiness: the partner ledger window "办理业务".
#include "business/services/LedgerQuery.h"
#include "core/DocKind.h"
#include "masterdata/FrmCorp.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class DateBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolBar;
class SheetGrid;

// The partner ledger "办理业务": one partner's open (and optionally settled) documents
// and the settlements that touched them, with a total row, the detail of the clicked
// row, and the actions new receivable, new payable, settle, modify, delete and export.
class FrmBusiness : public QDialog {
    Q_OBJECT
public:
    explicit FrmBusiness(QWidget *parent = nullptr);

    // The cells of a ledger row as the ledger grid shows them (ledger::Column order):
    // money "0.00", empty where the row has no such amount.
    static QStringList ledgerCells(const ledger::LedgerRow &row);
    static QStringList detailCells(const ledger::DocumentDetailLine &line);
    static QStringList detailCells(const ledger::SettlementDetailLine &line);

    // Takes a partner as the picker hands it over and shows its ledger.
    void setPartner(const QString &code, const QString &name);
    QString corpCode() const { return m_corpCode; }
    QString corpName() const;
    SheetGrid *ledgerGrid() const { return m_main; }
    SheetGrid *detailGrid() const { return m_item; }
    // Number and status of the row whose detail the lower grid shows.
    QString selectedNumber() const { return m_selectedNumber; }
    QString selectedStatus() const { return m_selectedStatus; }

    // The partner picker (pickCorp by default).
    void setCorpPicker(CorpPicker picker) { m_pickCorp = std::move(picker); }
    // A picker that takes no typing.
    void setCorpPicker(std::function<std::optional<CorpPick>(QWidget *)> picker)
    {
        m_pickCorp = ignoringTyping(std::move(picker));
    }

public slots:
    void pickPartner(PickTyping *typing = nullptr);
    void loadPartnerLedger();
    // Shows the detail of the active row (the row argument only tells a data row).
    void rowClicked(int row);
    void newReceivable();
    void newPayable();
    void settle();
    void modifyDocument();      // double click on a ledger row
    void modifyFromToolbar();   // toolbar "修改单据": partner check, then the same
    void deleteDocument();
    void exportLedger();
    void showGuide();

private:
    void buildUi();
    // Fits the toolbar and the two grid frames into a client area of the given size.
    void fitClientArea(QSize client);
    void setupLedgerGrid();
    void loadDocumentDetail(const QString &number, const QString &status);
    void colourFromSelectedStatus();
    bool partnerChosen();
    // Whether the operator may change (modify, delete) the ledger row: a document
    // needs the entry right of its kind; other rows are refused by their own messages.
    bool mayChange(int row) const;
    // "修改单据" and "删除单据" follow the right for the active row.
    void updateChangeButtons();
    void newDocument(DocKind kind);
    void afterPartnerPick();

    QString m_corpCode;  // the chosen partner's code
    QString m_selectedNumber;
    QString m_selectedStatus;
    CorpPicker m_pickCorp;

    QToolBar *m_toolbar = nullptr;
    QAction *m_actNewYs = nullptr;
    QAction *m_actNewYf = nullptr;
    QAction *m_actSettle = nullptr;
    QAction *m_actModify = nullptr;
    QAction *m_actDelete = nullptr;
    QAction *m_actExport = nullptr;
    QAction *m_actGuide = nullptr;
    QAction *m_actExit = nullptr;
    QLineEdit *m_corpName = nullptr;
    QPushButton *m_getCorp = nullptr;
    DateBox *m_beginDate = nullptr;
    QCheckBox *m_showPay = nullptr;
    QGroupBox *m_frame3 = nullptr;
    QGroupBox *m_frame4 = nullptr;
    SheetGrid *m_main = nullptr;
    SheetGrid *m_item = nullptr;
};

// The partner ledger, modal, owned by owner.
void openLedger(QWidget *owner);
