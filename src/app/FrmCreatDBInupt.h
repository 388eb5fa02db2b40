#pragma once
// FrmCreatDBInupt: the new-account-set window "新建帐套".
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "新建帐套": makes a new account set, a copy of the default set's file or, by
// inheritance, of a chosen set from which the documents, the settlements and the
// kinds of master data not kept are deleted; then registers it in the system
// database. The set is neither opened nor chosen. The window stays open after a
// creation.
class FrmCreatDBInupt : public QDialog {
    Q_OBJECT
public:
    explicit FrmCreatDBInupt(QWidget *parent = nullptr);

signals:
    // A set was made and registered, under this name and path as stored.
    void setCreated(const QString &name, const QString &path);

private:
    void onBrowse();
    void onOpen();
    void onOk();

    QLineEdit *m_name;
    QLineEdit *m_path;
    QPushButton *m_browse;
    QGroupBox *m_inherit;
    QLineEdit *m_existPath;
    QPushButton *m_open;
    QCheckBox *m_keep[4];
};
