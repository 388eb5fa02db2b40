#pragma once
// frmAbout: the about box "版权说明 ".
#include <QDialog>

// The about box: a picture, the version line built from the open account set's
// data version, and a slogan; "确定" (Enter or Esc) closes it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // "欢迎使用Qrx应收应付管理软件V" and the data version without blanks around it.
    static QString versionLine(const QString &softVer);
};
