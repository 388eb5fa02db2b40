// The employee list window.
#include "masterdata/FrmEmployee.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "import/Import.h"
#include "masterdata/FrmEmployeeInput.h"
#include "masterdata/services/EmployeeService.h"
#include "printing/GridPrint.h"

FrmEmployee::FrmEmployee(QWidget *owner) : ListWindow(owner)
{
    SetupFormCaption(this);
    setObjectName(QStringLiteral("FrmEmployee"));
    setWindowTitle(QStringLiteral("公司员工设置"));
    setTwipsSize(8535, 7155);
    setFrameCaption(QStringLiteral("员工信息列表"));
    const QStringList h = employee::listHeadings();
    setColumns({{h[0]},
                {h[1]},
                {h[2], 12}, // wide enough for a mobile number
                {h[3], 18.12},
                {h[4], 13.83}});
    setToolbar(masterDataToolbar(QStringLiteral("员工"), QString(), QStringLiteral("退出当前窗口")));
    setExportEmptyMessage(QStringLiteral("没有可导出的员工信息！"));
    setPrintAction([this] { printGrid(this, grid(), 6); });
    setImportAction([this] { runImport(this, ImportKind::Employee); });
    setGuideLines({QStringLiteral("　　第一、使用系统时如保存有公司员工信息的电子表格，为提高效率可将已有的公司员工信息按数据导入的要求导入！"),
                   QStringLiteral("　　第二、在办理业务中办理过业务的员工信息系统不允许删除！")});
    loadList();
}

QVector<QStringList> FrmEmployee::listRows()
{
    QVector<QStringList> rows;
    for (const employee::Employee &e : employee::listEmployees(dataDb()))
        rows.append({e.code, e.name, e.phone, e.address, e.remark});
    return rows;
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
    if (employee::employeeInUse(dataDb(), code))
        return QStringLiteral("员工名称为：") + name + QStringLiteral("的员工已发生业务,不能删除！");
    return std::nullopt;
}

void FrmEmployee::deleteRecord(const QString &code)
{
    employee::deleteEmployee(dataDb(), code);
}

void openEmployeeList(QWidget *owner)
{
    FrmEmployee list(owner);
    list.exec();
}
