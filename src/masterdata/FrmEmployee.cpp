#include "masterdata/FrmEmployee.h"
#include "core/AppState.h"
#include "chrome/Caption.h"
#include "masterdata/MasterDataWindows.h"
#include "widgets/RemarkBox.h"
#include "widgets/Prompt.h"
#include "widgets/Geometry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kBackColour(207, 203, 207);
constexpr int kRemarkLimit = 100;
} // namespace

// ---------------------------------------------------------------------------
// Entry window

FrmEmployeeInput::FrmEmployeeInput(const QStringList &values, bool addMode, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmEmployeeInput"));
    setWindowTitle(QStringLiteral("员工信息录入"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    SetupFormCaption(this);
    setFixedSize(twipsToPx(6510), twipsToPx(4515));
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
    m_phone->setMaxLength(20);
    m_address = new QLineEdit(frame);
    m_address->setObjectName(QStringLiteral("TxtYGAddress"));
    m_address->setMaxLength(100);
    m_remark = new QPlainTextEdit(frame);
    m_remark->setObjectName(QStringLiteral("TxtYGRemark"));
    addRow(0, QStringLiteral("员工编码："), m_code);
    addRow(1, QStringLiteral("员工姓名："), m_name);
    addRow(2, QStringLiteral("联系电话"), m_phone);
    addRow(3, QStringLiteral("家庭地址"), m_address);
    addRow(4, QStringLiteral("备    注"), m_remark);

    m_ok = new QPushButton(QStringLiteral("确  定"), this);
    m_ok->setObjectName(QStringLiteral("CmdOk"));
    m_ok->setDefault(true);
    m_close = new QPushButton(QStringLiteral("退  出"), this);
    m_close->setObjectName(QStringLiteral("CmdClose"));
    setupRemarkBox(m_remark, kRemarkLimit, m_ok);
    for (QPushButton *b : {m_ok, m_close}) {
        QPalette p = b->palette();
        p.setColor(QPalette::Button, kBackColour);
        b->setPalette(p);
    }
    QPalette fp = frame->palette();
    fp.setColor(QPalette::Window, kBackColour);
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
    // A stored name that the database takes for the same (letter case aside)
    // replaces the typed one. Names are stored trimmed, so the trimmed name is
    // looked up: blanks around a name do not hide a namesake.
    bool namesake = false;
    try {
        const QVariant stored = dataDb().scalar(
            QStringLiteral("SELECT FName FROM Qrx_YsyfEmployee WHERE FName = ? COLLATE NOCASE ORDER BY FID"),
            {m_name->text().trimmed()});
        if (stored.isValid() && !stored.isNull()) {
            m_name->setText(stored.toString());
            namesake = true;
        }
    } catch (const SqlError &e) {
        prompts().error(e.message());
        return;
    }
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
    const QVariantList values = {code, m_name->text().trimmed(), m_phone->text().trimmed(),
                                 m_address->text().trimmed(), m_remark->toPlainText().trimmed()};
    QStringList cells;
    try {
        Database &db = dataDb();
        Transaction t(db);
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode,FName,FPhone,FAddress,FRemark) VALUES (?,?,?,?,?)"),
                values);
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT FCode,FName,FPhone,FAddress,FRemark FROM Qrx_YsyfEmployee WHERE FCode = ?"), {code});
        if (q.next())
            for (int i = 0; i < 5; ++i)
                cells << textOf(q.value(i));
        t.commit();
    } catch (const SqlError &e) {
        reportSaveFailure(e);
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
        Database &db = dataDb();
        Transaction t(db);
        db.exec(QStringLiteral("UPDATE Qrx_YsyfEmployee SET FName=?,FPhone=?,FAddress=?,FRemark=? WHERE FCode=?"),
                {cells[1], cells[2], cells[3], cells[4], code});
        // The copies of the name in partners, documents and settlements follow.
        db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpEmployeeName=? WHERE FCorpEmployeeId=?"), {name, code});
        db.exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FEmployeeName=? WHERE FEmployeeId=?"), {name, code});
        db.exec(QStringLiteral("UPDATE Qrx_YsyfJz SET FJzEmployeeName=? WHERE FJzEmployeeId=?"), {name, code});
        t.commit();
    } catch (const SqlError &e) {
        reportSaveFailure(e);
        return;
    }
    emit saved(cells, false);
    prompts().info(QStringLiteral("修改成功!"));
}

// ---------------------------------------------------------------------------
// List window

FrmEmployee::FrmEmployee(QWidget *owner) : ListWindow(owner)
{
    setObjectName(QStringLiteral("FrmEmployee"));
    setWindowTitle(QStringLiteral("公司员工设置"));
    setTwipsSize(8535, 7155);
    setFrameCaption(QStringLiteral("员工信息列表"));
    setColumns({{QStringLiteral("员工编号")},
                {QStringLiteral("员工姓名")},
                {QStringLiteral("联系电话"), 12}, // wide enough for a mobile number
                {QStringLiteral("家庭地址"), 18.12},
                {QStringLiteral("备　　注"), 13.83}});
    using A = Action;
    setToolbar({{A::Add, QStringLiteral("增加员工"), {}},
                {A::Modify, QStringLiteral("修改员工"), {}},
                {A::Delete, QStringLiteral("删除员工"), {}},
                {A::Print, QStringLiteral("打印员工"), {}},
                {A::Separator, {}, {}},
                {A::Export, QStringLiteral("数据导出"), {}},
                {A::Import, QStringLiteral("数据导入"), {}},
                {A::Separator, {}, {}},
                {A::Guide, QStringLiteral("操作指南"), {}},
                {A::Separator, {}, {}},
                {A::Exit, QStringLiteral("退出"), QStringLiteral("退出当前窗口")}});
    setExportEmptyMessage(QStringLiteral("没有可导出的员工信息！"));
    setPrintSource(6);
    setImportKind(ImportKind::Employee);
    setGuideLines({QStringLiteral("　　第一、使用系统时如保存有公司员工信息的电子表格，为提高效率可将已有的公司员工信息按数据导入的要求导入！"),
                   QStringLiteral("　　第二、在办理业务中办理过业务的员工信息系统不允许删除！")});
    loadList();
}

ListWindow::ListQuery FrmEmployee::listQuery() const
{
    return {QStringLiteral("SELECT FCode,FName,FPhone,FAddress,FRemark FROM Qrx_YsyfEmployee ORDER BY FID"), {}};
}

void FrmEmployee::openEntry(bool addMode, const QStringList &values)
{
    FrmEmployeeInput entry(values, addMode, this);
    connect(&entry, &FrmEmployeeInput::saved, this, &FrmEmployee::writeSavedRow);
    entry.exec();
}

QString FrmEmployee::deleteQuestion(const QString &, const QString &name) const
{
    return QStringLiteral("是否要永久删除员工名称为：") + name + QStringLiteral("的员工记录!");
}

std::optional<QString> FrmEmployee::deleteRefusal(const QString &code, const QString &name)
{
    // Only documents protect an employee; partners and settlements keep the copies.
    if (dataDb().scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfPay WHERE FEmployeeId = ? LIMIT 1"), {code}).isValid())
        return QStringLiteral("员工名称为：") + name + QStringLiteral("的员工已发生业务,不能删除！");
    return std::nullopt;
}

void FrmEmployee::deleteRecord(const QString &code)
{
    dataDb().exec(QStringLiteral("DELETE FROM Qrx_YsyfEmployee WHERE FCode = ?"), {code});
}

// ---------------------------------------------------------------------------

void openEmployeeList(QWidget *owner)
{
    FrmEmployee list(owner);
    list.exec();
}
