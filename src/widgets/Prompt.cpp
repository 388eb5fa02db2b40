#include "widgets/Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTreeView>

namespace {
QtPromptService g_real;
PromptService *g_current = nullptr;

const QLocale kChinese(QLocale::Chinese, QLocale::China);

// The kinds of files in the file dialog's list: Qt takes them from the system's file-type
// catalogue, which may not know Chinese ("Folder", "Excel spreadsheet").
class ChineseFileTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QStringLiteral("磁盘");
        if (info.isDir())
            return QStringLiteral("文件夹");
        if (info.isFile()) {
            const QString comment = m_types.mimeTypeForFile(info).comment();
            for (QChar c : comment)
                if (c.script() == QChar::Script_Han)
                    return comment; // "Excel 电子表格"
            return info.suffix().isEmpty() ? QStringLiteral("文件") : info.suffix().toUpper() + QStringLiteral(" 文件");
        }
        return QStringLiteral("文件");
    }

private:
    QMimeDatabase m_types;
};

// The file dialog's list with its dates and sizes in Chinese: Qt writes them in the
// system's locale (13.12.26 21:50 under German, 12/13/26 9:50 PM under English).
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role == Qt::DisplayRole && files && (index.column() == 1 || index.column() == 3)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == 3)
                return kChinese.toString(files->lastModified(source), QLocale::ShortFormat);
            if (!files->isDir(source))
                return kChinese.formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The list's columns made as wide as what they show each time a folder has been read (the
// list reads it on a thread of its own): Qt sizes them for English texts ("10/29/81
// 02:02PM"), too narrow for the Chinese dates, sizes and kinds.
void fitColumnsOnceRead(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *files = dialog->findChild<QFileSystemModel *>();
    if (!view || !files)
        return;
    QObject::connect(files, &QFileSystemModel::directoryLoaded, view,
                     [view] { view->header()->resizeSections(QHeaderView::ResizeToContents); });
}

// Qt's own file dialog, which speaks Chinese with the program (a desktop's native one
// would speak the system's language), its list too; the chosen path, or nothing. The
// dialog goes once the program is back in its event loop, not when it closes: going, it
// writes its settings (the folders it showed) and waits until the disk has them, which
// the export or import the file was chosen for need not wait for.
std::optional<QString> runFileDialog(const QString &title, const QString &startPath, const QString &filter,
                                     QFileDialog::AcceptMode accept, QFileDialog::FileMode mode,
                                     QFileDialog::Options options = {})
{
    auto *dialog = new QFileDialog(QApplication::activeWindow(), title, startPath, filter);
    // One for the program's life: the list asks it on a thread of its own, also while a
    // dialog closed earlier is still on its way out.
    static auto *const types = new ChineseFileTypes;
    dialog->setOptions(options | QFileDialog::DontUseNativeDialog);
    dialog->setSupportedSchemes({QStringLiteral("file")});
    dialog->setAcceptMode(accept);
    dialog->setFileMode(mode);
    dialog->setIconProvider(types);
    dialog->setProxyModel(new ChineseFileColumns(dialog));
    fitColumnsOnceRead(dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QString chosen = accepted ? dialog->selectedFiles().value(0) : QString();
    dialog->deleteLater();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}
} // namespace

PromptService &prompts()
{
    return g_current ? *g_current : g_real;
}

void setPrompts(PromptService *service)
{
    g_current = service;
}

QString toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        if (!desc.contains(u'('))
            desc += QStringLiteral(" (%1)").arg(parts[i + 1]);
        out << desc;
    }
    if (out.isEmpty())
        out << filter;
    return out.join(QStringLiteral(";;"));
}

void widenForTitle(QMessageBox *box)
{
    // Room for the whole title beside the frame's icon and buttons: a short text would
    // otherwise make a box narrower than its own title.
    const QFontMetrics fm(box->font());
    const int width = fm.horizontalAdvance(box->windowTitle()) + 140;
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

PromptAnswer QtPromptService::message(const QString &title, const QString &text, PromptIcon icon,
                                      PromptButtons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    QPushButton *ok = nullptr, *cancel = nullptr, *yes = nullptr, *no = nullptr;
    switch (buttons) {
    case PromptButtons::Ok:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
    case PromptButtons::OkCancel:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        break;
    case PromptButtons::YesNo:
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        break;
    case PromptButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        break;
    }
    if (cancel)
        box.setEscapeButton(cancel);
    else if (no)
        box.setEscapeButton(no);
    widenForTitle(&box);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == yes)
        return PromptAnswer::Yes;
    if (clicked && clicked == no)
        return PromptAnswer::No;
    if (clicked && clicked == ok)
        return PromptAnswer::Ok;
    if (buttons == PromptButtons::YesNo)
        return PromptAnswer::No;
    if (buttons == PromptButtons::Ok)
        return PromptAnswer::Ok;
    return PromptAnswer::Cancel;
}

std::optional<QString> QtPromptService::openFile(const QString &title, const QString &filter, const QString &startPath)
{
    return runFileDialog(title, startPath, toQtFilter(filter), QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

std::optional<QString> QtPromptService::saveFile(const QString &title, const QString &filter, const QString &startPath)
{
    return runFileDialog(title, startPath, toQtFilter(filter), QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

std::optional<QString> QtPromptService::openFolder(const QString &title, const QString &startPath)
{
    return runFileDialog(title, startPath, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory,
                         QFileDialog::ShowDirsOnly);
}

std::optional<QString> QtPromptService::inputText(const QString &title, const QString &label, const QString &initial)
{
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(title);
    dlg.setLabelText(label);
    dlg.setTextValue(initial);
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}
