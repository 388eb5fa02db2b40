#pragma once
// FrmBackUp: the backup window "数据备份".
#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;

// "数据备份": copies the open account set to a file the user names, by default
// "YY-MM-DD.mdb" in the data folder's "Backup" (created when missing). The folder
// tree shows the whole local file system, so any folder or removable drive can be
// chosen; choosing a folder puts its path into the name box, for the file name
// to be typed after it. The window stays open after a backup.
class FrmBackUp : public QDialog {
    Q_OBJECT
public:
    explicit FrmBackUp(QWidget *parent = nullptr);

    QTreeView *folderTree() const { return m_tree; }
    // The folder the tree shows as current.
    QString currentFolder() const;
    // Makes path the tree's current folder, as a click on it would.
    void chooseFolder(const QString &path);

    void reject() override;

private:
    void onFolderChanged();
    void onOk();

    QFileSystemModel *m_model;
    QTreeView *m_tree;
    QLineEdit *m_file;
    QPushButton *m_ok;
    QPushButton *m_exit;
    bool m_busy = false;
};
