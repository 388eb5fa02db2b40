#pragma once
// FrmOperatorInput: the operator entry window "操作员信息录入".
#include <QDialog>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SqlError;

// The operator entry window "操作员信息录入": adds an operator or saves the changes to
// one. values: code, name, password and remark (empty for a new operator); the password
// confirmation always starts empty. The mode is the enabled state of the code box:
// enabled = add, disabled = edit. Only the administrator's saves write the rights;
// an ordinary operator's ticks are not saved. Each successful save is reported through
// saved() (the row as stored, in list column order) and the window stays open.
class FrmOperatorInput : public QDialog {
    Q_OBJECT
public:
    FrmOperatorInput(const QStringList &values, bool addMode, QWidget *parent = nullptr);

    void setValues(const QStringList &values);
    void setAddMode(bool addMode);
    bool isAddMode() const;
    // Ticks the rights boxes as the rights string grants them.
    void setRights(const QString &rights);
    // The rights string of the ticked boxes: "1" ticked, "0" not, in box order.
    QString rights() const;
    void setRightsEnabled(bool enabled);
    void setRemarkEnabled(bool enabled);

signals:
    void saved(const QStringList &cells, bool added);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onOk();
    void addOperator(const QString &rights, bool namesake);
    void editOperator(const QString &rights);
    void reportSaveFailure(const SqlError &e);

    QLineEdit *m_code;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_again;
    QPlainTextEdit *m_remark;
    QVector<QCheckBox *> m_rights;
    QPushButton *m_ok;
    QPushButton *m_close;
};
