#pragma once
// FrmEmployeeInput: the employee entry window "员工信息录入".
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SqlError;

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
    void reportSaveFailure(const SqlError &e);

    QLineEdit *m_code;
    QLineEdit *m_name;
    QLineEdit *m_phone;
    QLineEdit *m_address;
    QPlainTextEdit *m_remark;
    QPushButton *m_ok;
    QPushButton *m_close;
};
