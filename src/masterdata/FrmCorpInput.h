#pragma once
// FrmCorpInput: the partner entry window "往来单位信息录入".
#include "masterdata/services/CorpService.h"

#include <QDialog>
#include <QStringList>

class HandlerCombo;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "往来单位信息录入": adds or modifies one trading partner with its opening balance.
// The partner list opens it with startAdd() or startEdit(); it stays open after a
// save, and reports each saved partner through corpSaved().
class FrmCorpInput : public QDialog {
    Q_OBJECT
public:
    explicit FrmCorpInput(QWidget *parent = nullptr);

    // Add mode: every field empty, the code box enabled.
    void startAdd();
    // Edit mode: the thirteen cells of a partner list row (code, name, bank, account,
    // tax number, opening amount, credit limit, contact, phone, address, postal code,
    // remark, handler name); the code box disabled.
    void startEdit(const QStringList &cells);
    bool isAddMode() const;

    // The list row of a partner as the list shows it (13 cells), read from the database.
    static QStringList listRow(const QString &code);

signals:
    // A partner was saved; row holds its 13 list cells.
    void corpSaved(const QStringList &row, bool added);

private:
    void loadHandlers();
    void selectHandler(const QString &name, const QString &preferredCode);
    void onOk();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QLineEdit *txtCode;
    QLineEdit *txtContactor;
    QLineEdit *txtName;
    HandlerCombo *cboEmployeeName;
    QLineEdit *txtBank;
    QLineEdit *txtSave;
    QLineEdit *txtTax;
    QLineEdit *txtPhone;
    QLineEdit *txtMail;
    QLineEdit *txtAddress;
    QLineEdit *txtQcjeSum;
    QLineEdit *txtOweSum;
    QPlainTextEdit *txtRemark;
    QPushButton *CmdOk;
    QPushButton *CmdClose;
};
