// The employee entry window.
#include "masterdata/FrmEmployeeInput.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "masterdata/services/EmployeeService.h"
#include "widgets/Geometry.h"
#include "widgets/HiddenCharacterPrompt.h"
#include "widgets/TypedLength.h"
#include "widgets/Prompt.h"
#include "widgets/RemarkBox.h"
#include "widgets/Theme.h"
#include "widgets/WindowKeys.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kRemarkLimit = 100;
} // namespace


FrmEmployeeInput::FrmEmployeeInput(const QStringList &values, bool addMode, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmEmployeeInput"));
    setWindowTitle(QStringLiteral("员工信息录入"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetupFormCaption(this);
    setFixedSize(outerSizeFor(this, QSize(twipsToPx(6510), twipsToPx(4515))));
    centreOnScreen(this);

    auto *frame = new QGroupBox(QStringLiteral("公司员工信息录入"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *grid = new QGridLayout(frame);
    auto addRow = [&](int row, const QString &label, QWidget *box) {
        auto *l = new QLabel(label, frame);
        l->setBuddy(box);
        grid->addWidget(l, row, 0, Qt::AlignRight | (row == 4 ? Qt::AlignTop : Qt::AlignVCenter));
        grid->addWidget(box, row, 1);
    };
    m_code = new QLineEdit(frame);
    m_code->setObjectName(QStringLiteral("TxtYGCode"));
    m_name = new QLineEdit(frame);
    m_name->setObjectName(QStringLiteral("TxtYGName"));
    m_phone = new QLineEdit(frame);
    m_phone->setObjectName(QStringLiteral("TxtYGPhone"));
    limitTypedLength(m_phone, 20);
    m_address = new QLineEdit(frame);
    m_address->setObjectName(QStringLiteral("TxtYGAddress"));
    limitTypedLength(m_address, 100);
    m_remark = new QPlainTextEdit(frame);
    m_remark->setObjectName(QStringLiteral("TxtYGRemark"));
    addRow(0, QStringLiteral("员工编码："), m_code);
    addRow(1, QStringLiteral("员工姓名："), m_name);
    addRow(2, QStringLiteral("联系电话"), m_phone);
    addRow(3, QStringLiteral("家庭地址"), m_address);
    addRow(4, QStringLiteral("备    注"), m_remark);

    m_ok = new QPushButton(QStringLiteral("确  定"), this);
    m_ok->setObjectName(QStringLiteral("CmdOk"));
    m_close = new QPushButton(QStringLiteral("退  出"), this);
    m_close->setObjectName(QStringLiteral("CmdClose"));
    setWindowKeys(this, m_ok);
    setupRemarkBox(m_remark, kRemarkLimit, m_ok);
    for (QPushButton *b : {m_ok, m_close})
        theme::greyBackground(b);
    QPalette fp = frame->palette();
    fp.setColor(QPalette::Window, theme::kGrey);
    frame->setPalette(fp);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(frame);
    lay->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &FrmEmployeeInput::onOk);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    setValues(values);
    setAddMode(addMode);
}

void FrmEmployeeInput::setValues(const QStringList &values)
{
    const QString v[5] = {values.value(0), values.value(1), values.value(2), values.value(3), values.value(4)};
    m_code->setText(v[0]);
    m_name->setText(v[1]);
    m_phone->setText(v[2]);
    m_address->setText(v[3]);
    m_remark->setPlainText(v[4]);
}

void FrmEmployeeInput::setAddMode(bool addMode) { m_code->setEnabled(addMode); }

bool FrmEmployeeInput::isAddMode() const { return m_code->isEnabledTo(this); }

void FrmEmployeeInput::reportSaveFailure(const SqlError &e)
{
    if (e.isUniqueViolation())
        prompts().info(QStringLiteral("公司员工中已存在此编号，请重新输入新的编号！"));
    else
        prompts().error(e.message());
}

void FrmEmployeeInput::onOk()
{
    if (m_name->text().trimmed().isEmpty()) {
        prompts().info(QStringLiteral("请填写员工姓名！"));
        m_name->setFocus();
        return;
    }
    const employee::Employee typed{m_code->text().trimmed(), m_name->text().trimmed(), m_phone->text().trimmed(),
                                   m_address->text().trimmed(), m_remark->toPlainText().trimmed()};
    if (const auto fault = employee::hiddenCharacterFault(typed, isAddMode())) {
        using E = employee::Employee;
        showHiddenCharacterFault(*fault, {{&E::code, m_code}, {&E::name, m_name}, {&E::phone, m_phone}});
        return;
    }
    // A stored name that the database takes for the same (letter case aside)
    // replaces the typed one. Names are stored trimmed, so the trimmed name is
    // looked up: blanks around a name do not hide a namesake.
    bool namesake = false;
    if (!showingErrors([&] {
            if (const std::optional<QString> stored = employee::storedName(dataDb(), m_name->text().trimmed())) {
                m_name->setText(*stored);
                namesake = true;
            }
        }))
        return;
    if (isAddMode())
        addEmployee(namesake);
    else
        editEmployee();
}

void FrmEmployeeInput::addEmployee(bool namesake)
{
    const QString code = m_code->text().trimmed();
    if (code.isEmpty()) {
        prompts().info(QStringLiteral("请填写公司员工编码！"));
        m_code->setFocus();
        return;
    }
    if (namesake
        && !prompts().yesNo(QStringLiteral("询问"), QStringLiteral("公司员工档案中已经存在员工名称为：") + m_name->text()
                                                        + QStringLiteral("的信息，是否要增加？")))
        return;
    const employee::Employee e{code, m_name->text().trimmed(), m_phone->text().trimmed(),
                               m_address->text().trimmed(), m_remark->toPlainText().trimmed()};
    QStringList cells;
    try {
        Database &db = dataDb();
        employee::addEmployee(db, e);
        if (const std::optional<employee::Employee> stored = employee::loadEmployee(db, code))
            cells = {stored->code, stored->name, stored->phone, stored->address, stored->remark};
    } catch (const SqlError &err) {
        reportSaveFailure(err);
        return;
    }
    if (!cells.isEmpty())
        emit saved(cells, true);
    prompts().info(QStringLiteral("添加成功"));
}

void FrmEmployeeInput::editEmployee()
{
    const QString code = m_code->text().trimmed();
    if (code.isEmpty()) {
        prompts().info(QStringLiteral("请填写员工编码！"));
        return;
    }
    const QString name = m_name->text().trimmed();
    const QStringList cells = {code, name, m_phone->text().trimmed(), m_address->text().trimmed(),
                               m_remark->toPlainText().trimmed()};
    try {
        employee::updateEmployee(dataDb(), {code, cells[1], cells[2], cells[3], cells[4]});
    } catch (const SqlError &e) {
        reportSaveFailure(e);
        return;
    }
    emit saved(cells, false);
    prompts().info(QStringLiteral("修改成功!"));
}
