// The backup window.
#include "app/FrmBackUp.h"
#include "app/FolderTree.h"
#include "app/services/BackupService.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Lets the user pick a folder and a file name, then copies the open account set there through the
// backup service. Tree and name box are tied one way: a change of the tree's current folder
// rewrites the box, while typing in the box leaves the tree alone. The copy runs inside the click
// handler, so onOk pumps events to keep the window painted, and m_busy with the disabled buttons
// holds the window open until the copy ends.
const QString kTitle = QStringLiteral("提示");
} // namespace

FrmBackUp::FrmBackUp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmBackUp"));
    setWindowTitle(QStringLiteral("数据备份"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetupFormCaption(this);

    auto *title = new QLabel(QStringLiteral("数据备份文件名："), this);
    title->setObjectName(QStringLiteral("labTitle"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("Text1"));
    m_tree = makeFolderTree(this, &m_model);
    m_tree->setObjectName(QStringLiteral("Dir1"));
    m_ok = new QPushButton(QStringLiteral("确  定"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    m_exit = new QPushButton(QStringLiteral("退  出"), this);
    m_exit->setObjectName(QStringLiteral("Command2"));
    setWindowKeys(this, m_ok);
    for (QPushButton *b : {m_ok, m_exit})
        theme::greyBackground(b);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_exit);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addWidget(m_file);
    lay->addWidget(m_tree, 1);
    lay->addLayout(buttons);

    // The default place: the data folder's "Backup", made when missing (a failure shows
    // when the copy is made), and today's name in it.
    try {
        backup::prepareBackupFolder();
    } catch (const SqlError &) {
    }
    // The tree is placed and the box filled before currentChanged is connected, so this first move
    // does not pass through onFolderChanged.
    showFolder(m_tree, m_model, appState().paths.backupFolder());
    m_file->setText(QDir::toNativeSeparators(backup::defaultBackupPath()));

    // The selection model belongs to the model now set on the tree; giving the tree another model
    // would replace it and lose this connection.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &FrmBackUp::onFolderChanged);
    connect(m_ok, &QPushButton::clicked, this, &FrmBackUp::onOk);
    connect(m_exit, &QPushButton::clicked, this, &FrmBackUp::reject);

    setFixedSize(outerSizeFor(this, QSize(twipsToPx(6600), twipsToPx(6300))));
    centreOnScreen(this);
}

QString FrmBackUp::currentFolder() const { return folderOf(m_tree, m_model); }

// With the signal connected, a real change of folder also rewrites the name box through
// onFolderChanged.
void FrmBackUp::chooseFolder(const QString &path) { showFolder(m_tree, m_model, path); }

void FrmBackUp::onFolderChanged()
{
    // The file name in the box moves into the chosen folder (today's default name
    // when the box names no file).
    const QString folder = currentFolder();
    // With no current folder the box keeps its text.
    if (folder.isEmpty())
        return;
    // Only the last part of the box's path is kept: "/data/Backup/a.mdb" gives "a.mdb", which in
    // the folder "/mnt/usb" becomes "/mnt/usb/a.mdb". A text ending in "/" gives an empty name.
    QString name = QFileInfo(QDir::fromNativeSeparators(m_file->text().trimmed())).fileName();
    if (backup::backupFileName(name).isEmpty())
        name = QFileInfo(backup::defaultBackupPath()).fileName();
    m_file->setText(QDir::toNativeSeparators(joinPath(folder, name)));
}

void FrmBackUp::onOk()
{
    // From here on the name as returned by backupFileName is used, not the raw text; an empty
    // result means there is no usable name.
    QString file = backup::backupFileName(m_file->text());
    if (file.isEmpty()) {
        prompts().message(kTitle, QStringLiteral("备份文件名不能为空！"), PromptIcon::Information, PromptButtons::Ok);
        return;
    }
    // A bare name goes into the folder the tree shows.
    if (QFileInfo(file).isRelative() && !currentFolder().isEmpty())
        file = joinPath(currentFolder(), file);

    // Must be set before the first processEvents: user input is held back there, but a close
    // request from the window system can still arrive and ends in reject().
    m_busy = true;
    m_ok->setEnabled(false);
    m_exit->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The error is kept as text and shown later, so the cursor, the buttons and m_busy are back to
    // normal before a prompt opens.
    QString failure;
    try {
        // The callback ignores its number; it serves only to let the window repaint during the
        // copy.
        backup::backupOpenSet(file, [](int) { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    } catch (const SqlError &e) {
        failure = e.message();
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    m_ok->setEnabled(true);
    m_exit->setEnabled(true);
    m_busy = false;
    if (!failure.isEmpty()) {
        prompts().error(QStringLiteral("备份出错\n") + failure);
        return;
    }
    prompts().message(kTitle, QStringLiteral("数据备份完成！"), PromptIcon::Information, PromptButtons::Ok);
}

void FrmBackUp::reject()
{
    // The close box does nothing while the copy is made.
    if (m_busy)
        return;
    QDialog::reject();
}
