#pragma once
#include "widgets/ListWindow.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The employee entry window "员工信息录入": adds an employee or saves the changes
// to one. values: code, name, phone, address, remark (empty for a new employee).
// The mode is the enabled state of the code box: enabled = add, disabled = edit.
// Each successful save is reported through saved() (the stored values, in list
// column order) and the window stays open for the next one.
class FrmEmployeeInput : public QDialog {
    Q_OBJECT
public:
    FrmEmployeeInput(const QStringList &values, bool addMode, QWidget *parent = nullptr);

    void setValues(const QStringList &values);
    void setAddMode(bool addMode);
    bool isAddMode() const;

signals:
    void saved(const QStringList &cells, bool added);

private:
    void onOk();
    void addEmployee(bool namesake);
    void editEmployee();
    void reportSaveFailure(const class SqlError &e);

    QLineEdit *m_code;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_address;
    QPlainTextEdit *m_remark;
    QPushButton *m_ok;
    QPushButton *m_close;
};

// The employee list "公司员工设置".
class FrmEmployee : public ListWindow {
    Q_OBJECT
public:
    explicit FrmEmployee(QWidget *owner = nullptr);

protected:
    ListQuery listQuery() const override;
    void openEntry(bool addMode, const QStringList &values) override;
    QString deleteQuestion(const QString &code, const QString &name) const override;
    std::optional<QString> deleteRefusal(const QString &code, const QString &name) override;
    void deleteRecord(const QString &code) override;
};
