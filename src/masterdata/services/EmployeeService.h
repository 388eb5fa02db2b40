#pragma once
#include "core/HiddenCharacters.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Database;

// Employees (Qrx_YsyfEmployee): the handlers of documents, partners and settlements,
// which keep copies of an employee's code and name.
namespace employee {

struct Employee {
    QString code;     // FCode
    QString name;     // FName
    QString phone;    // FPhone
    QString address;  // FAddress
    QString remark;   // FRemark
};

// The texts of an employee that hold no control or invisible character (the code, the
// phone number) or only those a name needs (the name), in the entry window's order.
const QVector<GuardedText<Employee>> &textGuards();
// The first of them that breaks its rule, and the message naming its box; the code
// only for a new employee (an edit keeps the stored code).
std::optional<HiddenCharacterFault<Employee>> hiddenCharacterFault(const Employee &e, bool newEmployee);
// The headings of the employee list's columns, as the list shows and exports them
// ("员工编号", "员工姓名", "联系电话", "家庭地址", "备　　注"), in the order of the import's columns.
QStringList listHeadings();

// Every employee in the table's own order. Throws SqlError.
QVector<Employee> listEmployees(Database &db);
// One employee by code, when it exists.
std::optional<Employee> loadEmployee(Database &db, const QString &code);

// A handler as the handler choosers list it: code and name, both trimmed.
struct Handler {
    QString code;
    QString name;
};
// The employees as handlers, ordered by name (pinyin order, letter case ignored;
// namesakes in the order they were added). Throws SqlError.
QVector<Handler> listHandlers(Database &db);

// The stored form of an employee name equal to name (letter case ignored), the
// oldest first, when one exists.
std::optional<QString> storedName(Database &db, const QString &name);

// Inserts a new employee. Throws SqlError (isUniqueViolation() for a code in use).
void addEmployee(Database &db, const Employee &e);
// Inserts employees exactly as given, in one transaction (the spreadsheet import).
// Throws SqlError (isUniqueViolation() for a code in use or given twice); nothing is
// written then.
void insertEmployees(Database &db, const QVector<Employee> &rows);
// Rewrites the employee e.code and, in the same transaction, the copies of its name in
// partners, documents and settlements. Throws SqlError; nothing changes then.
void updateEmployee(Database &db, const Employee &e);

// True when a document names the employee as its handler (partners and settlements
// only keep copies and do not protect it).
bool employeeInUse(Database &db, const QString &code);
// Deletes the employee. Throws SqlError.
void deleteEmployee(Database &db, const QString &code);

} // namespace employee
