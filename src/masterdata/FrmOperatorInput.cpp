// The operator entry window.
#include "masterdata/FrmOperatorInput.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "masterdata/FrmOperator.h"
#include "masterdata/services/OperatorService.h"
#include "widgets/Geometry.h"
#include "widgets/HiddenCharacterPrompt.h"
#include "widgets/TypedLength.h"
#include "widgets/PasswordBox.h"
#include "widgets/Prompt.h"
#include "widgets/RemarkBox.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads the operator code from appState() on each call and keeps no copy, so the focus notice, the
// name check and the save all judge by whoever is logged in at that moment.
bool administratorLoggedIn() { return operators::isAdministrator(appState().operatorCode); }

QString loggedInPrefix() { return QStringLiteral("此次登录软件的操作者为：") + appState().operatorName; }

// Gives both group boxes the same look. The fill flag is needed as well as the palette, because a
// child widget does not paint its Window colour by itself.
void greyFrame(QGroupBox *frame)
{
    frame->setFont(theme::songFont(frame->font(), 9, true));
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, theme::kGrey);
    frame->setPalette(p);
}

} // namespace

// Builds the widgets first and fills them last, since setValues() and setAddMode() work on boxes
// that must exist by then. The rights boxes start unticked and enabled; a caller that edits an
// operator sets them afterwards through setRights() and setRightsEnabled().
FrmOperatorInput::FrmOperatorInput(const QStringList &values, bool addMode, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmOperatorInput"));
    setWindowTitle(QStringLiteral("操作员信息录入"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetupFormCaption(this);
    // The client size is given in twips, 1/1440 inch each: 4920 by 5790 is 328 by 386 pixels at 96
    // dpi.
    setFixedSize(outerSizeFor(this, QSize(twipsToPx(4920), twipsToPx(5790))));
    centreOnScreen(this);

    auto *frame = new QGroupBox(QStringLiteral("操作员信息录入"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    greyFrame(frame);
    auto *boxes = new QGridLayout(frame);
    // A maxLength of 0 sets no typing limit. The confirmation box uses this, as its text is never
    // stored and only has to equal the password.
    auto lineEdit = [&](const char *name, int maxLength) {
        auto *e = new QLineEdit(frame);
        e->setObjectName(QLatin1String(name));
        // A stored text shows whole; typing stops at the limit, counted as the database counts.
        if (maxLength > 0)
            limitTypedLength(e, maxLength);
        return e;
    };
    m_code = lineEdit("TxtId", operators::kCodeLimit);
    m_name = lineEdit("TxtName", operators::kNameLimit);
    m_password = lineEdit("TxtPd", operators::kPasswordLimit);
    setupPasswordBox(m_password);
    m_again = lineEdit("TxtPWagain", 0);
    setupPasswordBox(m_again);
    m_remark = new QPlainTextEdit(frame);
    m_remark->setObjectName(QStringLiteral("TxtRemark"));
    const QStringList labels = {QStringLiteral("操作员编号："), QStringLiteral("操作员姓名："),
                                QStringLiteral("操作员密码："), QStringLiteral("密码确认："),
                                QStringLiteral("备   注：")};
    // Runs parallel to labels: entry i of both lists makes up grid row i. Row 4 is the remark,
    // which is why its label sits at the top and why it alone gets the row stretch; a field
    // inserted before it shifts both of those numbers.
    const QList<QWidget *> fields = {m_code, m_name, m_password, m_again, m_remark};
    for (int i = 0; i < fields.size(); ++i) {
        auto *l = new QLabel(labels[i], frame);
        l->setBuddy(fields[i]);
        boxes->addWidget(l, i, 0, Qt::AlignRight | (i == 4 ? Qt::AlignTop : Qt::AlignVCenter));
        boxes->addWidget(fields[i], i, 1);
    }
    boxes->setRowStretch(4, 1);
    boxes->setContentsMargins(8, 6, 8, 6);
    boxes->setVerticalSpacing(4);
    m_remark->setMinimumHeight(m_remark->fontMetrics().lineSpacing() * 3 + 10);

    auto *rightsFrame = new QGroupBox(QStringLiteral("操作员权限设置"), this);
    rightsFrame->setObjectName(QStringLiteral("Frame2"));
    greyFrame(rightsFrame);
    auto *rightsGrid = new QGridLayout(rightsFrame);
    rightsGrid->setContentsMargins(12, 6, 8, 6);
    rightsGrid->setVerticalSpacing(4);
    const QStringList &names = operators::rightNames();
    // The position of a box is its meaning: box i stands for character i of the rights string and
    // for right number i + 1 in setRights(). Reordering the names would give stored rights strings
    // another meaning.
    for (int i = 0; i < names.size(); ++i) {
        auto *box = new QCheckBox(names[i], rightsFrame);
        box->setObjectName(QStringLiteral("chkRight_%1").arg(i));
        theme::greyBackground(box);
        // Sends the focus events of the box through eventFilter(), which tells ordinary operators
        // that their ticks have no effect.
        box->installEventFilter(this);
        // Two columns: 0, 2, 4 on the left, 1, 3, 5 on the right.
        rightsGrid->addWidget(box, i / 2, i % 2);
        m_rights << box;
    }

    m_ok = new QPushButton(QStringLiteral("确  定"), this);
    m_ok->setObjectName(QStringLiteral("CmdOk"));
    m_close = new QPushButton(QStringLiteral("退  出"), this);
    m_close->setObjectName(QStringLiteral("CmdClose"));
    setWindowKeys(this, m_ok);
    for (QPushButton *b : {m_ok, m_close})
        theme::greyBackground(b);
    // Has to come after the buttons are created, because it is handed m_ok, which holds no valid
    // pointer before that.
    setupRemarkBox(m_remark, operators::kRemarkLimit, m_ok);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addSpacing(12);
    buttons->addWidget(m_close);
    buttons->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 6, 8, 8);
    lay->setSpacing(6);
    lay->addWidget(frame, 1);
    lay->addWidget(rightsFrame);
    lay->addLayout(buttons);

    // No path through onOk() accepts or closes the dialog, so several operators can be entered in
    // a row; leaving goes through reject().
    connect(m_ok, &QPushButton::clicked, this, &FrmOperatorInput::onOk);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    setValues(values);
    setAddMode(addMode);
}

// value(i) yields an empty string for an index beyond the list, so an empty list clears every text
// box for a new operator. Rights and mode are left as they are.
void FrmOperatorInput::setValues(const QStringList &values)
{
    m_code->setText(values.value(0));
    m_name->setText(values.value(1));
    m_password->setText(values.value(2));
    m_remark->setPlainText(values.value(3));
    // The password is typed again on every save.
    m_again->clear();
}

// Disabling the box also protects the key: editOperator() passes its text on as the code of the
// operator to update.
void FrmOperatorInput::setAddMode(bool addMode) { m_code->setEnabled(addMode); }

// Asks for the state relative to this dialog. A plain isEnabled() would also turn false while the
// dialog itself is disabled, and an add would then be taken for an edit.
bool FrmOperatorInput::isAddMode() const { return m_code->isEnabledTo(this); }

// Rights are numbered from 1 and boxes from 0, so box 0 shows right 1.
void FrmOperatorInput::setRights(const QString &rights)
{
    for (int i = 0; i < m_rights.size(); ++i)
        m_rights[i]->setChecked(rightGranted(rights, i + 1));
}

// With six boxes, ticks on the first and third give "101000". Disabled boxes count like enabled
// ones.
QString FrmOperatorInput::rights() const
{
    QString s;
    for (const QCheckBox *box : m_rights)
        s += box->isChecked() ? u'1' : u'0';
    return s;
}

// Only blocks input: the ticks stay, and rights() goes on reporting them.
void FrmOperatorInput::setRightsEnabled(bool enabled)
{
    for (QCheckBox *box : m_rights)
        box->setEnabled(enabled);
}

void FrmOperatorInput::setRemarkEnabled(bool enabled) { m_remark->setEnabled(enabled); }

bool FrmOperatorInput::eventFilter(QObject *watched, QEvent *event)
{
    // Only the administrator's saves write rights; anyone else is told so when moving
    // onto a rights box. Only a move by the keyboard or the mouse counts, so the focus
    // coming back when the message box closes does not show it again.
    if (event->type() == QEvent::FocusIn && !administratorLoggedIn()) {
        // The cast is sound because the event type was tested for FocusIn just before. A watched
        // object that is no check box casts to null, which m_rights does not contain.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
            && m_rights.contains(qobject_cast<QCheckBox *>(watched)))
            prompts().info(loggedInPrefix()
                           + QStringLiteral("，只有管理员才具有修改所有人员权限的权力，如需修改操作员权限请以管理员身份重新登录软件后再进行此操作！"));
    }
    // The event is passed on after the notice, so the box still receives the focus.
    return QDialog::eventFilter(watched, event);
}

// Shared by add and edit. This window does not look for a used code beforehand, so a unique
// violation raised by the save is what leads to the message about an existing code; any other
// failure shows the database's own text.
void FrmOperatorInput::reportSaveFailure(const SqlError &e)
{
    if (e.isUniqueViolation())
        prompts().info(QStringLiteral("操作员信息中已存在此编号，请重新输入新的编号！"));
    else
        prompts().error(e.message());
}

// Runs the checks common to both modes and stops at the first that fails, leaving the typed data
// in place. Only then does the mode decide between addOperator() and editOperator().
void FrmOperatorInput::onOk()
{
    const QString rights = this->rights();
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        prompts().info(QStringLiteral("请填写操作员名称！"));
        m_name->setFocus();
        return;
    }
    if (!administratorLoggedIn() && name == operators::kAdministratorName) {
        prompts().info(QStringLiteral("管理员为系统特定名称，只允许有一个，请换个名称重新录入！"));
        m_name->setFocus();
        return;
    }
    // Compared exactly: letter case and blanks count.
    if (m_again->text() != m_password->text()) {
        prompts().message(QStringLiteral("错误"), QStringLiteral("两次密码不同，请重新输入"), PromptIcon::Critical,
                          PromptButtons::Ok);
        m_password->setFocus();
        return;
    }
    // Serves the character check alone. Both save methods read the boxes again, because the lookup
    // below may still replace the text of the name box.
    const operators::Operator typed{m_code->text().trimmed(), name, m_password->text(), rights,
                                    m_remark->toPlainText().trimmed()};
    if (const auto fault = operators::hiddenCharacterFault(typed, isAddMode())) {
        // Maps the faulty member to its input box; the code and the name are the two that have one
        // here.
        showHiddenCharacterFault(*fault, {{&operators::Operator::code, m_code}, {&operators::Operator::name, m_name}});
        return;
    }
    // A stored name that the database takes for the same (letter case aside) replaces
    // the typed one. Names are stored trimmed, so the trimmed name is looked up.
    bool namesake = false;
    // If "Li" is stored and "li" was typed, the box changes to "Li" and namesake becomes true. A
    // failed lookup ends the save. On an edit the operator's own stored name can match as well, so
    // namesake is passed to the add only.
    if (!showingErrors([&] {
            if (const std::optional<QString> stored = operators::storedName(dataDb(), name)) {
                m_name->setText(*stored);
                namesake = true;
            }
        }))
        return;
    if (isAddMode())
        addOperator(rights, namesake);
    else
        editOperator(rights);
}

// Adds the checks that matter for a new operator only: a code, at least one right, and consent to
// a second operator of the same name. The name box may already hold the stored spelling, and that
// is what the question shows and the insert saves.
void FrmOperatorInput::addOperator(const QString &rights, bool namesake)
{
    const QString code = m_code->text().trimmed();
    if (code.isEmpty()) {
        prompts().info(QStringLiteral("请填写操作员编号！"));
        m_code->setFocus();
        return;
    }
    if (rights == operators::kNoRights) {
        prompts().info(QStringLiteral("请给操作员进行授权！"));
        return;
    }
    if (namesake
        && !prompts().yesNo(QStringLiteral("询问"), QStringLiteral("操作员信息档案中已经存在操作员名为：")
                                                        + m_name->text() + QStringLiteral("的信息，是否要增加？")))
        return;
    // Declared outside the try block because the row is needed after it; a failed insert returns
    // before saved() can be emitted.
    operators::Operator stored;
    try {
        stored = operators::addOperator(dataDb(), {code, m_name->text().trimmed(), m_password->text().trimmed(),
                                                   rights, m_remark->toPlainText().trimmed()});
    } catch (const SqlError &e) {
        reportSaveFailure(e);
        return;
    }
    // Emitted ahead of the message box, so a directly connected list has the new row before the
    // user confirms.
    emit saved(FrmOperator::rowCells(stored), true);
    prompts().info(QStringLiteral("添加成功"));
}

// Has no namesake question and no demand for at least one right, unlike the add.
void FrmOperatorInput::editOperator(const QString &rights)
{
    // The code box holds the code as stored; it cannot be changed.
    const operators::Operator o{m_code->text(), m_name->text().trimmed(), m_password->text().trimmed(), rights,
                                m_remark->toPlainText().trimmed()};
    operators::Operator stored;
    try {
        // The last argument tells the service whether the rights may be written. The list row is
        // then built from the returned operator and not from the ticks, which may differ from what
        // was stored.
        stored = operators::updateOperator(dataDb(), o, administratorLoggedIn());
    } catch (const SqlError &e) {
        reportSaveFailure(e);
        return;
    }
    emit saved(FrmOperator::rowCells(stored), false);
    prompts().info(QStringLiteral("修改成功"));
}
