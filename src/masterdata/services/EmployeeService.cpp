/*
 * Reads and writes the employee table, turning result rows into Employee values or the shorter
 * Handler form and values back into bound SQL parameters. The full reads share one SELECT and one
 * row converter. Writes that take several statements or rows run in a transaction, so an exception
 * on the way skips the commit. The checks for hidden characters and for use by a document stand
 * apart from the writes, which call neither.
 */
#include "masterdata/services/EmployeeService.h"
#include "core/Books.h"
#include "core/NameOrder.h"
#include "db/Database.h"

#include <QSqlError>

namespace employee {
namespace {

// employeeFrom reads these columns by position, so their order here, the indexes there and the
// field order of Employee must change together.
const QString kSelect = QStringLiteral("SELECT FCode, FName, FPhone, FAddress, FRemark FROM Qrx_YsyfEmployee");

Employee employeeFrom(const Rows &q)
{
    return {textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2)), textOf(q.value(3)), textOf(q.value(4))};
}

} // namespace

const QVector<GuardedText<Employee>> &textGuards()
{
    static const QVector<GuardedText<Employee>> guards{
        {&Employee::code, "FCode", "员工编码", TextKind::Code},
        {&Employee::name, "FName", "员工姓名", TextKind::Name},
        {&Employee::phone, "FPhone", "联系电话", TextKind::Code},
    };
    return guards;
}

std::optional<HiddenCharacterFault<Employee>> hiddenCharacterFault(const Employee &e, bool newEmployee)
{
    // For an edit, the pointer to code names the field to pass over; nullptr leaves every guard in
    // force.
    return findHiddenCharacter(e, textGuards(), newEmployee ? nullptr : &Employee::code);
}

QStringList listHeadings()
{
    return {QStringLiteral("员工编号"), QStringLiteral("员工姓名"), QStringLiteral("联系电话"), QStringLiteral("家庭地址"),
            QStringLiteral("备　　注")};
}

QVector<Employee> listEmployees(Database &db)
{
    Rows q = db.exec(kSelect + QStringLiteral(" ORDER BY FID"));
    QVector<Employee> out;
    while (q.next())
        out << employeeFrom(q);
    return out;
}

std::optional<Employee> loadEmployee(Database &db, const QString &code)
{
    Rows q = db.exec(kSelect + QStringLiteral(" WHERE FCode = ?"), {code});
    if (!q.next())
        return std::nullopt;
    return employeeFrom(q);
}

QVector<Handler> listHandlers(Database &db)
{
    Rows q = db.exec(QStringLiteral("SELECT FCode, FName FROM Qrx_YsyfEmployee ORDER BY FID"));
    QVector<Handler> out;
    while (q.next())
        out << Handler{textOf(q.value(0)).trimmed(), textOf(q.value(1)).trimmed()};
    // Both texts are trimmed before the sort, so blanks around a stored name cannot shift its
    // place.
    sortByChineseName(out, [](const Handler &h) -> const QString & { return h.name; });
    return out;
}

std::optional<QString> storedName(Database &db, const QString &name)
{
    // NOCASE folds ASCII letters only: "li" finds "LI", and the result is the spelling in the
    // table.
    const QVariant v = db.scalar(
        QStringLiteral("SELECT FName FROM Qrx_YsyfEmployee WHERE FName = ? COLLATE NOCASE ORDER BY FID"), {name});
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

void addEmployee(Database &db, const Employee &e)
{
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode,FName,FPhone,FAddress,FRemark) VALUES (?,?,?,?,?)"),
            {e.code, e.name, e.phone, e.address, e.remark});
}

void insertEmployees(Database &db, const QVector<Employee> &rows)
{
    Transaction t(db);
    Prepared insert(db, QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode,FName,FPhone,FAddress,FRemark) "
                                       "VALUES (?,?,?,?,?)"));
    // The statement is prepared once and run per row; a throw here leaves before the commit.
    for (const Employee &e : rows)
        insert.run({e.code, e.name, e.phone, e.address, e.remark});
    t.commit();
}

void updateEmployee(Database &db, const Employee &e)
{
    Transaction t(db);
    // FCode is just the key here and stays as it is, since the copies below are found by it.
    db.exec(QStringLiteral("UPDATE Qrx_YsyfEmployee SET FName=?,FPhone=?,FAddress=?,FRemark=? WHERE FCode=?"),
            {e.name, e.phone, e.address, e.remark, e.code});
    // The copies of the name in partners, documents and settlements follow.
    db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpEmployeeName=? WHERE FCorpEmployeeId=?"), {e.name, e.code});
    books::renameEmployee(db, e.code, e.name);
    t.commit();
}

bool employeeInUse(Database &db, const QString &code)
{
    // The value itself is irrelevant: a valid result means that at least one row exists.
    return db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfPay WHERE FEmployeeId = ? LIMIT 1"), {code}).isValid();
}

void deleteEmployee(Database &db, const QString &code)
{
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfEmployee WHERE FCode = ?"), {code});
}

} // namespace employee
