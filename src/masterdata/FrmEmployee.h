#pragma once
// FrmEmployee: the employee list "公司员工设置".
#include "widgets/ListWindow.h"

// The employee list "公司员工设置".
class FrmEmployee : public ListWindow {
    Q_OBJECT
public:
    explicit FrmEmployee(QWidget *owner = nullptr);

protected:
    QVector<QStringList> listRows() override;
    void openEntry(bool addMode, const QStringList &values) override;
    QString deleteQuestion(const QString &code, const QString &name) const override;
    std::optional<QString> deleteRefusal(const QString &code, const QString &name) override;
    void deleteRecord(const QString &code) override;
};

// The employee list, modal, owned by owner.
void openEmployeeList(QWidget *owner);
