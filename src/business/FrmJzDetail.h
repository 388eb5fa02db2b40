#pragma once
// FrmJzDetail: the settlement window "往来结帐".
#include "business/services/SettlementService.h"

#include <QDialog>
#include <optional>
#include <vector>

class HandlerCombo;
class QAction;
class DateBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class SheetGrid;

// "往来结帐": settles the open documents of one partner. The upper grid lists the
// partner's open documents with their signed balances; settle actions move them,
// in full or in part, into the pending list below; "保存结帐" stores the pending
// list as one settlement and closes the window. Closing otherwise discards it.
class FrmJzDetail : public QDialog {
    Q_OBJECT
public:
    FrmJzDetail(const QString &corpCode, const QString &corpName, QWidget *parent = nullptr);

    // Empty when the window loaded; otherwise the description of what failed.
    const QString &loadError() const { return m_loadError; }
    // True once a settlement has been saved.
    bool saved() const { return m_saved; }

    const PendingList &pending() const { return m_pending; }
    Money pendingTotal() const { return m_pending.total(); }
    QString settlementNumber() const;
    const QString &corpCode() const { return m_corpCode; }
    const QString &corpName() const { return m_corpName; }
    const QString &lastSettlementMode() const { return m_lastMode; }

public slots:
    void SettleSelectedDocument();   // toolbar "结  帐" and a double click on an open document
    void SettleAllDocuments();       // toolbar "批量结帐"
    void confirmAndSave();           // toolbar "保存结帐": asks, then SaveSettlement()
    void SaveSettlement();
    void RemovePendingRow();         // toolbar "删除结帐"
    void printSettlement();          // toolbar "打印结帐": the settlement voucher
    void showGuide();                // toolbar "操作指南"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void SetupOpenGrid();
    void SetupPendingGrid();
    void LoadHandlerList();
    void LoadOpenDocuments();
    void showPendingList();
    void SumPendingAmounts();
    // The Yes/No/Cancel question for a limit: the amount to settle (whole: Yes,
    // the limit itself), or nothing when the action stops.
    struct Amount {
        Money value;
        bool whole;
    };
    std::optional<Amount> askAmount(Money limit, bool singleDocument);
    std::optional<Money> askPartialAmount(Money limit, bool singleDocument);
    // Mode and bill number of one settle action; nothing when the action stops.
    struct ModeAndBill {
        QString mode;
        QString bill;
    };
    std::optional<ModeAndBill> chooseModeAndBill();
    QString selectedMode() const;
    void appendLine(const OpenDocument &doc, Money amount, const ModeAndBill &mb);
    template <class Fn>
    void guarded(Fn &&fn);

    QString m_corpCode;
    QString m_corpName;
    QString m_loadError;
    QString m_lastMode;
    bool m_saved = false;
    std::vector<OpenDocument> m_docs;
    PendingList m_pending;

    QLabel *m_labCorpName = nullptr;
    DateBox *m_beginDate = nullptr;
    QLineEdit *m_txtCode = nullptr;
    HandlerCombo *m_cboEmployeeName = nullptr;
    QList<QRadioButton *> m_modes;
    QLineEdit *m_txtInvoiceID = nullptr;
    QLabel *m_labPay = nullptr;
    QLineEdit *m_txtJZRemark = nullptr;
    SheetGrid *m_main = nullptr;
    SheetGrid *m_item = nullptr;
};

// The settlement window for one partner, modal; true when a settlement was saved.
bool openSettlement(QWidget *owner, const QString &corpCode, const QString &corpName);
