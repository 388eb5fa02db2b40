#pragma once
#include "core/HiddenCharacters.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Database;

// Operators (Qrx_YsyfLogin): who may log in, with a password kept as typed and a
// six-place rights string ("1" granted, "0" not).
namespace operators {

// The administrator's code; only the administrator adds operators and writes rights.
inline const QString kAdministratorCode = QStringLiteral("001");
// The name reserved for the administrator.
inline const QString kAdministratorName = QStringLiteral("管理员");
// The rights as nobody has them.
inline const QString kNoRights = QStringLiteral("000000");
constexpr int kRightCount = 6;

// Column limits of Qrx_YsyfLogin, in characters.
constexpr int kCodeLimit = 20;
constexpr int kNameLimit = 10;
constexpr int kPasswordLimit = 20;
constexpr int kRemarkLimit = 100;

struct Operator {
    QString code;      // FCode
    QString name;      // FName
    QString password;  // FPassWord, plain text as stored
    QString rights;    // FRight as a log-in reads it: as stored, "000000" for Null
    QString remark;    // FRemark
};

// The texts of an operator that hold no control or invisible character (the code) or
// only those a name needs (the name); the password is taken as typed.
const QVector<GuardedText<Operator>> &textGuards();
// The first of them that breaks its rule, and the message naming its box; the code
// only for a new operator (an edit keeps the stored code).
std::optional<HiddenCharacterFault<Operator>> hiddenCharacterFault(const Operator &o, bool newOperator);

// The names of the six rights, in position order ("应收款录入" ... "系统管理").
const QStringList &rightNames();
// The names of the rights a string grants (each position tested by rightGranted),
// joined by two blanks; empty when none is granted.
QString rightsText(const QString &rights);
// True when code is the administrator's.
bool isAdministrator(const QString &code);

// Every operator, ordered by code. Throws SqlError.
QVector<Operator> listOperators(Database &db);
// One operator by code, when it exists. Throws SqlError.
std::optional<Operator> loadOperator(Database &db, const QString &code);

// The stored form of an operator name equal to name, letter case ignored (the
// first by code), when one exists. Throws SqlError.
std::optional<QString> storedName(Database &db, const QString &name);

// Inserts a new operator and returns the row as stored. Throws SqlError
// (isUniqueViolation() for a code in use); nothing is stored then.
Operator addOperator(Database &db, const Operator &o);
// Rewrites name, password and remark of the operator o.code, and its rights when
// withRights; returns the row as stored. Throws SqlError, also when there is no such
// operator; nothing changes then.
Operator updateOperator(Database &db, const Operator &o, bool withRights);
// Deletes the operator. The administrator is never deleted (SqlError). Throws SqlError.
void deleteOperator(Database &db, const QString &code);

} // namespace operators
