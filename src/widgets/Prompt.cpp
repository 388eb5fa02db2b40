#include "widgets/Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
QtPromptService g_real;
PromptService *g_current = nullptr;

// Qt's own file dialog, which speaks Chinese with the program: a desktop's native
// one would speak the system's language.
constexpr QFileDialog::Option kOwnDialog = QFileDialog::DontUseNativeDialog;

// Runs Qt's own file dialog modally and gives the file or folder chosen, empty when
// none was. The dialog goes once the program is back in its event loop, not when it
// closes: going, it writes its settings (the folders it showed) and waits until the
// disk has them, which the export or import the file was chosen for need not wait for.
QString chooseFile(const QString &title, const QString &startPath, const QString &filter,
                   QFileDialog::AcceptMode accept, QFileDialog::FileMode mode, QFileDialog::Options options = {})
{
    auto *dialog = new QFileDialog(QApplication::activeWindow(), title, startPath, filter);
    dialog->setOptions(options | kOwnDialog);
    dialog->setSupportedSchemes({QStringLiteral("file")});
    dialog->setFileMode(mode);
    dialog->setAcceptMode(accept);
    const QString chosen = dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    dialog->deleteLater();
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
    const QString f =
        chooseFile(title, startPath, toQtFilter(filter), QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<QString> QtPromptService::saveFile(const QString &title, const QString &filter, const QString &startPath)
{
    const QString f = chooseFile(title, startPath, toQtFilter(filter), QFileDialog::AcceptSave, QFileDialog::AnyFile);
    if (f.isEmpty())
        return std::nullopt;
    return f;
}

std::optional<QString> QtPromptService::openFolder(const QString &title, const QString &startPath)
{
    const QString f =
        chooseFile(title, startPath, QString(), QFileDialog::AcceptOpen, QFileDialog::Directory, QFileDialog::ShowDirsOnly);
    if (f.isEmpty())
        return std::nullopt;
    return f;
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
