// The new-account-set window.
#include "app/FrmCreatDBInupt.h"
#include "app/services/AccountSetService.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "widgets/Geometry.h"
#include "widgets/Prompt.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace {

// Gathers a name, a target file and, if wanted, a source set with the kinds of data to keep, and
// hands them to the account-set service as one request. onOk works in two steps: checkNewSet
// judges the request, and a refusal becomes a message and a jump to the control to correct;
// otherwise createSet does the work. On success setCreated carries the stored name and path to
// whoever listens, here the chooser that opened the window. Both path boxes are read-only and are
// filled from the file dialogs.
const QString kFilter = QStringLiteral("帐套数据库(*.mdb)|*.mdb");
// What a cancelled file dialog reports.
const QString kCancelled = QStringLiteral("选择取消！\n没有选择帐套数据库文件。");

// Child widgets without a palette of their own inherit the changed colour, so the labels in the
// frame match it.
void greyFrame(QGroupBox *frame)
{
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, theme::kGrey);
    frame->setPalette(p);
}

} // namespace

FrmCreatDBInupt::FrmCreatDBInupt(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCreatDBInupt"));
    setWindowTitle(QStringLiteral("新建帐套"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetupFormCaption(this);

    // The new set: its name and its file.
    auto *frame = new QGroupBox(QStringLiteral("新建帐套"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("TxtName"));
    m_path = new QLineEdit(frame);
    m_path->setObjectName(QStringLiteral("TxtPath"));
    m_path->setReadOnly(true);
    m_browse = new QPushButton(QStringLiteral("浏览…"), frame);
    m_browse->setObjectName(QStringLiteral("CmdBrowse"));
    auto *top = new QGridLayout(frame);
    top->addWidget(new QLabel(QStringLiteral("帐套名称："), frame), 0, 0);
    top->addWidget(m_name, 0, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("保存位置："), frame), 1, 0);
    top->addWidget(m_path, 1, 1);
    top->addWidget(m_browse, 1, 2);
    top->setColumnStretch(1, 1);

    // Inheritance: the frame's title is its check box.
    m_inherit = new QGroupBox(QStringLiteral("从已有帐套继承数据"), this);
    m_inherit->setObjectName(QStringLiteral("Check1"));
    // An unchecked group box disables everything inside it, so the source path and the four boxes
    // cannot be used until it is ticked. Their values are kept, though, and still go into the
    // request, where isChecked() tells whether inheritance is wanted.
    m_inherit->setCheckable(true);
    m_inherit->setChecked(false);
    m_existPath = new QLineEdit(m_inherit);
    m_existPath->setObjectName(QStringLiteral("TxtExistPath"));
    m_existPath->setReadOnly(true);
    m_open = new QPushButton(QStringLiteral("浏览…"), m_inherit);
    m_open->setObjectName(QStringLiteral("CmdOpen"));
    // The order fixes what each m_keep index stands for, and onOk passes them on in the same
    // order; a change here needs the same change there.
    const QString keepCaptions[4] = {QStringLiteral("公司员工信息"), QStringLiteral("商品资料信息"),
                                     QStringLiteral("往来单位信息"), QStringLiteral("操作员信息")};
    auto *bottom = new QGridLayout(m_inherit);
    bottom->addWidget(new QLabel(QStringLiteral("打开要继承数据帐套："), m_inherit), 0, 0, 1, 3);
    bottom->addWidget(m_existPath, 1, 0, 1, 2);
    bottom->addWidget(m_open, 1, 2);
    for (int i = 0; i < 4; ++i) {
        m_keep[i] = new QCheckBox(keepCaptions[i], m_inherit);
        m_keep[i]->setObjectName(QStringLiteral("ChkDB%1").arg(i));
        theme::greyBackground(m_keep[i]);
        // Two boxes to a row, below the label (row 0) and the path (row 1): i = 0 goes to row 2,
        // column 0, and i = 3 to row 3, column 1.
        bottom->addWidget(m_keep[i], 2 + i / 2, i % 2);
    }
    bottom->setColumnStretch(1, 1);

    auto *ok = new QPushButton(QStringLiteral("确  定"), this);
    ok->setObjectName(QStringLiteral("CmdOk"));
    auto *close = new QPushButton(QStringLiteral("退  出"), this);
    close->setObjectName(QStringLiteral("CmdClose"));
    setWindowKeys(this, ok);
    for (QPushButton *b : {ok, close, m_browse, m_open})
        theme::greyBackground(b);
    greyFrame(frame);
    greyFrame(m_inherit);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(frame);
    lay->addWidget(m_inherit);
    lay->addLayout(buttons);

    // Tab walks the window from top to bottom: each "浏览…" right after the box it fills.
    QWidget *const tabOrder[] = {m_name, m_path, m_browse, m_inherit, m_existPath, m_open,
                                 m_keep[0], m_keep[1], m_keep[2], m_keep[3], ok, close};
    // Each call links one pair, so the 12 widgets need 11 calls, each starting where the last one
    // ended.
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(m_browse, &QPushButton::clicked, this, &FrmCreatDBInupt::onBrowse);
    connect(m_open, &QPushButton::clicked, this, &FrmCreatDBInupt::onOpen);
    connect(ok, &QPushButton::clicked, this, &FrmCreatDBInupt::onOk);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // Only the width comes from the twips; the height of 0 is ignored and the layout's own hint is
    // used, which needs all the widgets in place.
    setFixedSize(outerSizeFor(this, QSize(twipsToPx(7500), 0)).width(), sizeHint().height());
    centreOnScreen(this);
}

// A cancel is reported, but a path chosen earlier stays in the box.
void FrmCreatDBInupt::onBrowse()
{
    // The new file: a save dialog (a name that exists is refused by "确  定").
    if (const std::optional<QString> f = prompts().saveFile(QStringLiteral("新建帐套的保存位置"), kFilter))
        m_path->setText(*f);
    else
        prompts().info(kCancelled);
}

// The choice is only noted here; whether it will do is decided by the check in onOk. A cancel
// keeps the earlier path.
void FrmCreatDBInupt::onOpen()
{
    // The set to inherit from must exist: an open dialog.
    if (const std::optional<QString> f = prompts().openFile(QStringLiteral("打开要继承数据的帐套"), kFilter))
        m_existPath->setText(*f);
    else
        prompts().info(kCancelled);
}

void FrmCreatDBInupt::onOk()
{
    // The values are matched to the request's fields by position, so their order must follow the
    // declaration of NewSetRequest. The texts go in as typed, without trimming.
    const accountsets::NewSetRequest request{m_name->text(),      m_path->text(),       m_inherit->isChecked(),
                                             m_existPath->text(), m_keep[0]->isChecked(), m_keep[1]->isChecked(),
                                             m_keep[2]->isChecked(), m_keep[3]->isChecked()};
    accountsets::Check check;
    // False means the check itself failed and the error was shown; check then holds no answer and
    // must not be read.
    if (!showingErrors([&] { check = accountsets::checkNewSet(systemDb(), appState().paths, request); }))
        return;
    if (!check.ok()) {
        // The box takes the name as it is stored before the message opens, so the user sees the
        // entry that stands in the way.
        if (check.refusal == accountsets::Refusal::NameTaken)
            m_name->setText(check.storedName);
        prompts().info(check.message);
        // The focus moves after the message is closed, as the prompt has it until then. For a bad
        // path it goes to the button, because the path box cannot be typed in.
        switch (check.refusal) {
        case accountsets::Refusal::NameEmpty:
        case accountsets::Refusal::NameControlChars:
            m_name->setFocus();
            break;
        case accountsets::Refusal::PathEmpty:
        case accountsets::Refusal::PathControlChars:
        case accountsets::Refusal::PathIsSystemDatabase:
            m_browse->setFocus();
            break;
        case accountsets::Refusal::SourceMissing:
            m_open->setFocus();
            break;
        // Other refusals, such as a taken name, leave the focus where it is.
        default:
            break;
        }
        return;
    }
    accountsets::AccountSet created;
    // Creation can still fail after a passed check; then no signal is sent and the chooser gets no
    // row.
    if (!showingErrors([&] { created = accountsets::createSet(systemDb(), appState().paths, request); }))
        return;
    // The names come from the service's result, not from the boxes. The chooser's slot runs within
    // this call, so the new row is in its list before the message appears.
    emit setCreated(created.name, created.path);
    prompts().info(QStringLiteral("添加成功"));
}
