// The operator list window.
#include "masterdata/FrmOperator.h"
#include "app/services/LoginService.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "masterdata/FrmOperatorInput.h"
#include "widgets/Prompt.h"

#include <QGroupBox>
#include <QTableView>

namespace {

// The logged-in operator is the administrator.
bool administratorLoggedIn() { return operators::isAdministrator(appState().operatorCode); }

// The row's operator is the logged-in one (codes compare as the database compares
// them: letter case aside; a log-in records its code without blanks around it).
bool isLoggedIn(const QString &code)
{
    return login::trimBlanks(code).compare(appState().operatorCode, Qt::CaseInsensitive) == 0;
}

QString loggedInPrefix() { return QStringLiteral("此次登录软件的操作者为：") + appState().operatorName; }

} // namespace

FrmOperator::FrmOperator(QWidget *owner) : ListWindow(owner)
{
    SetupFormCaption(this);
    setObjectName(QStringLiteral("FrmOperator"));
    setTwipsSize(12285, 7125);
    frame()->setObjectName(QStringLiteral("Frame1"));
    setFrameCaption(QStringLiteral("操作员信息列表"));
    setColumns({{QStringLiteral("操作员编号"), 8.75},
                {QStringLiteral("操作员姓名"), 8.58},
                {QStringLiteral("操作员密码"), 8.5, CellType::Password},
                {QStringLiteral("操作员权限"), 44.85},
                {QStringLiteral("备    注"), 17.5}});
    // Wide enough for all six rights names.
    const int rightsWidth = grid()->fontMetrics().horizontalAdvance(operators::rightsText(QStringLiteral("111111"))) + 12;
    if (grid()->view()->columnWidth(3) < rightsWidth)
        grid()->SetColumnWidth(4, rightsWidth);
    setToolbar({{Action::Add, QStringLiteral("增  加"), {}},
                {Action::Modify, QStringLiteral("修  改"), {}},
                {Action::Delete, QStringLiteral("删  除"), {}},
                {Action::Separator, {}, {}},
                {Action::Guide, QStringLiteral("操作指南"), {}},
                {Action::Separator, {}, {}},
                {Action::Exit, QStringLiteral("退  出"), QStringLiteral("退出当前窗口")}});
    // A click on an empty row below the list copies nothing and says nothing.
    setEmptyRowMessage(QString());
    setGuideLines({QStringLiteral("　　第一、管理员是系统默认的最高权限管理者，只有以管理员的身份登录才能增加、修改、删除其它操作人员！"),
                   QStringLiteral("　　第二、管理员以外的操作员登录只能对自己的信息进行修改和删除！"),
                   QStringLiteral("　　第三、对操作人员授权时需要以管理员身份登录，授权过后操作人员登录后只拥有授权权限，提高业务和系统操作安全性！")});
    loadList();
    setWindowTitle(QStringLiteral("操作员管理（此次登录者：") + appState().operatorName + QStringLiteral("）"));
}

QStringList FrmOperator::rowCells(const operators::Operator &o)
{
    return {o.code, o.name, o.password, operators::rightsText(o.rights), o.remark};
}

QVector<QStringList> FrmOperator::listRows()
{
    QVector<QStringList> rows;
    for (const operators::Operator &o : operators::listOperators(dataDb()))
        rows.append(rowCells(o));
    return rows;
}

void FrmOperator::showEntry(const std::optional<operators::Operator> &op, bool rightsEnabled, bool remarkEnabled)
{
    const bool addMode = !op.has_value();
    FrmOperatorInput entry(addMode ? QStringList() : QStringList{op->code, op->name, op->password, op->remark},
                           addMode, this);
    entry.setRights(addMode ? operators::kNoRights : op->rights);
    entry.setRightsEnabled(rightsEnabled);
    entry.setRemarkEnabled(remarkEnabled);
    connect(&entry, &FrmOperatorInput::saved, this, &FrmOperator::writeSavedRow);
    entry.exec();
}

void FrmOperator::openEntry(bool addMode, const QStringList &values)
{
    if (addMode)
        showEntry(std::nullopt, true, true);
    else
        editOperator(values.value(0));
}

void FrmOperator::addRecord()
{
    if (!administratorLoggedIn())
        prompts().info(loggedInPrefix()
                       + QStringLiteral("，其只能对自身进行修改和删除，没有增加操作人员的权限，如需添加其它操作员只有以管理员身份登录才能添加，请以管理员身份重新登录软件后再进行此操作！"));
    else
        showEntry(std::nullopt, true, true);
    loadList();
}

void FrmOperator::modifyRecord()
{
    modifyOperator();
    loadList();
}

void FrmOperator::modifyOperator()
{
    const int row = grid()->GetCurrentRow();
    if (row <= 0 || row > grid()->GetDataRowCount()) {
        prompts().info(QStringLiteral("请选择正确数据行再进行修改!"));
        return;
    }
    editOperator(grid()->GetText(1, row));
}

void FrmOperator::editOperator(const QString &code)
{
    std::optional<operators::Operator> op;
    if (!showingErrors([&] { op = operators::loadOperator(dataDb(), code); }))
        return;
    if (!op) {
        prompts().info(QStringLiteral("请选择正确数据行再进行修改!"));
        return;
    }
    const bool admin = administratorLoggedIn();
    const bool own = isLoggedIn(op->code);
    if (!admin && !own) {
        prompts().info(loggedInPrefix()
                       + QStringLiteral("，其只能对自身进行修改，如需修改其它操作员只有以管理员身份登录才能修改，请以管理员身份重新登录软件后再进行此操作！"));
        return;
    }
    // The administrator edits its own name and password only.
    const bool adminItself = admin && own;
    showEntry(op, !adminItself, !adminItself);
}

QString FrmOperator::deleteQuestion(const QString &, const QString &name) const
{
    return QStringLiteral("是否要永久删除名称为：") + name + QStringLiteral("的操作员信息记录!");
}

std::optional<QString> FrmOperator::deleteRefusalBeforeQuestion(const QString &code, const QString &)
{
    if (!administratorLoggedIn() && !isLoggedIn(code))
        return loggedInPrefix()
               + QStringLiteral("，其只能对自身进行删除，如需删除其它操作员只有以管理员身份登录才能删除，请以管理员身份重新登录软件后再进行此操作！");
    return std::nullopt;
}

std::optional<QString> FrmOperator::deleteRefusal(const QString &code, const QString &)
{
    if (operators::isAdministrator(code))
        return QStringLiteral("系统管理员不可以删除！");
    return std::nullopt;
}

void FrmOperator::deleteRecord(const QString &code) { operators::deleteOperator(dataDb(), code); }

void openOperatorList(QWidget *owner)
{
    FrmOperator list(owner);
    list.exec();
}
