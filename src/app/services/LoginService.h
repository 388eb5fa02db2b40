#pragma once
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

class Database;

// The operators who may log in (Qrx_YsyfLogin) and the password check.
namespace login {

struct Operator {
    QString code;  // FCode
    QString name;  // FName
};

// Every operator, ordered by code. Throws SqlError.
QVector<Operator> listOperators(Database &db);

// What a successful check grants.
struct Granted {
    QString code;
    QString rights; // six characters "0"/"1"; "000000" when none is stored
};

enum class Refusal { None, UnknownOperator, WrongPassword };

// Checks the typed password of the operator with the code: an operator without a
// stored password logs in with an empty one; otherwise the typed password, leading and
// trailing blanks removed, must equal the stored one. Throws SqlError.
Refusal checkPassword(Database &db, const QString &code, const QString &typed, Granted *granted);

// The rights string of an operator as its stored FRight gives it: the text as stored,
// "000000" for Null. This is what a log-in grants; each right is then tested with
// rightGranted() (core/AppState.h), so the operator list, the operator entry window
// and the log-in read a stored string alike.
QString storedRights(const QVariant &fright);

// Leading and trailing blanks removed (blanks only, as the password rules count them).
QString trimBlanks(const QString &s);

} // namespace login
