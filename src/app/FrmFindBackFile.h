#pragma once
// FrmFindBackFile: the restore's file chooser "数据恢复".
#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QListView;
class QTreeView;

// "数据恢复": picks the backup file to restore from. A folder tree of the whole
// local file system (starting in the data folder's "Backup", created when
// missing) and the list of the chosen folder's ".mdb" files, hidden ones too.
// A click on a file puts its full path into the name box. exec() returns
// Accepted by "确  定" (file() is the choice, possibly empty); "退  出" and the
// close box clear the choice.
class FrmFindBackFile : public QDialog {
    Q_OBJECT
public:
    explicit FrmFindBackFile(QWidget *parent = nullptr);

    QString file() const;
    QTreeView *folderTree() const { return m_tree; }
    QListView *fileList() const { return m_files; }
    QString currentFolder() const;
    // Makes path the tree's current folder, as a click on it would.
    void chooseFolder(const QString &path);
    // A click on the file of that name in the file list.
    void chooseFile(const QString &name);

    void reject() override;

private:
    void onFolderChanged();
    void onFileClicked(const QModelIndex &index);

    QFileSystemModel *m_dirs;
    QFileSystemModel *m_fileModel;
    QTreeView *m_tree;
    QListView *m_files;
    QLineEdit *m_file;
};
