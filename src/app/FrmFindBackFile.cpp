// The restore's file chooser.
#include "app/FrmFindBackFile.h"
#include "app/FolderTree.h"
#include "app/services/BackupService.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "widgets/Geometry.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// Lets the user find a ".mdb" file by its folder and hands the path back as text. Two file-system
// models work in a chain: a move in the folder tree calls onFolderChanged, which gives the file
// list a new root, and a click in that list calls onFileClicked, which writes the full path into
// the read-only box. The box is the only place that holds the choice: file() reads it, accepting
// leaves it as it is and reject() empties it. A change of folder does not clear it.
FrmFindBackFile::FrmFindBackFile(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFindBackFile"));
    setWindowTitle(QStringLiteral("数据恢复"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetupFormCaption(this);

    auto *title = new QLabel(QStringLiteral("数据备份文件名："), this);
    title->setObjectName(QStringLiteral("labTitle"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("Text1"));
    m_file->setReadOnly(true);
    m_tree = makeFolderTree(this, &m_dirs);
    m_tree->setObjectName(QStringLiteral("Dir1"));

    // The chosen folder's database files, hidden and system files too.
    m_fileModel = new QFileSystemModel(this);
    // Without QDir::Dirs the list offers no subfolders; moving between folders is left to the
    // tree.
    m_fileModel->setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    m_fileModel->setNameFilters({QStringLiteral("*.mdb")});
    // By default the model shows names that fail the filter as disabled entries; false hides them.
    m_fileModel->setNameFilterDisables(false);
    m_fileModel->setReadOnly(true);
    m_files = new QListView(this);
    m_files->setObjectName(QStringLiteral("File1"));
    m_files->setModel(m_fileModel);

    auto *ok = new QPushButton(QStringLiteral("确  定"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto *exit = new QPushButton(QStringLiteral("退  出"), this);
    exit->setObjectName(QStringLiteral("Command2"));
    setWindowKeys(this, ok);
    for (QPushButton *b : {ok, exit})
        theme::greyBackground(b);

    auto *lists = new QHBoxLayout;
    lists->addWidget(m_tree, 3);
    lists->addWidget(m_files, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addWidget(m_file);
    lay->addLayout(lists, 1);
    lay->addLayout(buttons);

    // Backups are made in the data folder's "Backup": start there (made when missing).
    try {
        backup::prepareBackupFolder();
    } catch (const SqlError &) {
    }
    // Connected before showFolder, so the tree's first move already goes through onFolderChanged
    // and gives the file list its root.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &FrmFindBackFile::onFolderChanged);
    connect(m_files, &QListView::clicked, this, &FrmFindBackFile::onFileClicked);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(exit, &QPushButton::clicked, this, &FrmFindBackFile::reject);
    showFolder(m_tree, m_dirs, appState().paths.backupFolder());

    setFixedSize(outerSizeFor(this, QSize(twipsToPx(8400), twipsToPx(6300))));
    centreOnScreen(this);
}

QString FrmFindBackFile::file() const { return m_file->text(); }

QString FrmFindBackFile::currentFolder() const { return folderOf(m_tree, m_dirs); }

void FrmFindBackFile::chooseFolder(const QString &path) { showFolder(m_tree, m_dirs, path); }

void FrmFindBackFile::chooseFile(const QString &name)
{
    // Looked up in the tree's current folder, so chooseFolder has to come first for a file
    // elsewhere. A name the model cannot find gives an invalid index, and the choice stays as it
    // was.
    const QModelIndex index = m_fileModel->index(joinPath(currentFolder(), name));
    if (!index.isValid())
        return;
    // Setting the current index does not emit clicked, so the handler is called by hand
    // afterwards.
    m_files->setCurrentIndex(index);
    onFileClicked(index);
}

void FrmFindBackFile::onFolderChanged()
{
    // setRootPath makes the model read the folder and returns its index in that same model, which
    // is what the list needs as root; an index from the tree's model would not do. With no current
    // folder the list stays as it is.
    const QString folder = currentFolder();
    if (!folder.isEmpty())
        m_files->setRootIndex(m_fileModel->setRootPath(folder));
}

void FrmFindBackFile::onFileClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // filePath gives the full path, so the choice holds even when the tree moves to another folder
    // later.
    m_file->setText(QDir::toNativeSeparators(m_fileModel->filePath(index)));
    m_file->setFocus();
}

void FrmFindBackFile::reject()
{
    // No choice.
    m_file->clear();
    QDialog::reject();
}
