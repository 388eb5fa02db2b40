#pragma once
// FrmSystemInfo: the settings window "系统参数设置".
#include <QDialog>

class QLineEdit;

// "系统参数设置": the company data printed on the vouchers and the three starting
// numbers of documents and settlements (kept and shown only) of the open account
// set's settings row. The window always starts from the stored row; a save stays
// in the window. When the row cannot be read, the window shows the failure and
// saves nothing.
class FrmSystemInfo : public QDialog {
    Q_OBJECT
public:
    explicit FrmSystemInfo(QWidget *parent = nullptr);

    // "保  存".
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_name;
    QLineEdit *m_address;
    QLineEdit *m_phone;
    QLineEdit *m_web;
    QLineEdit *m_numbers[3];
    // False when the stored row could not be read: then nothing is saved over it.
    bool m_loaded = false;
};
