#pragma once
// FrmOperator: the operator list "操作员设置".
#include "masterdata/services/OperatorService.h"
#include "widgets/ListWindow.h"

// The operator list "操作员设置": the operators of the open account set in code order,
// with their rights as names. The administrator adds operators, modifies anyone and
// deletes anyone but itself; any other operator modifies or deletes its own row only.
class FrmOperator : public ListWindow {
    Q_OBJECT
public:
    explicit FrmOperator(QWidget *owner = nullptr);

    // The cells of an operator's list row: code, name, password (the grid masks it),
    // the names of its rights joined by two blanks, remark.
    static QStringList rowCells(const operators::Operator &o);

protected:
    QVector<QStringList> listRows() override;
    void openEntry(bool addMode, const QStringList &values) override;
    void addRecord() override;
    void modifyRecord() override;
    QString deleteQuestion(const QString &code, const QString &name) const override;
    std::optional<QString> deleteRefusalBeforeQuestion(const QString &code, const QString &name) override;
    std::optional<QString> deleteRefusal(const QString &code, const QString &name) override;
    void deleteRecord(const QString &code) override;

private:
    // The modify of the active row, without the reload that follows it.
    void modifyOperator();
    // Shows the operator with the code for editing, as far as the logged-in operator
    // may edit it.
    void editOperator(const QString &code);
    // Shows the entry window for op (nothing = a new operator).
    void showEntry(const std::optional<operators::Operator> &op, bool rightsEnabled, bool remarkEnabled);
};

// The operator list, modal, owned by owner.
void openOperatorList(QWidget *owner);
