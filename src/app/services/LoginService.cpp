#include "app/services/LoginService.h"
#include "db/Database.h"


namespace login {

QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return s.mid(b, e - b);
}

QString storedRights(const QVariant &fright)
{
    return fright.isNull() ? QStringLiteral("000000") : fright.toString();
}

QVector<Operator> listOperators(Database &db)
{
    Rows q = db.exec(QStringLiteral("SELECT FCode, FName FROM Qrx_YsyfLogin ORDER BY FCode"));
    QVector<Operator> out;
    while (q.next())
        out << Operator{q.value(0).toString(), q.value(1).toString()};
    return out;
}

Refusal checkPassword(Database &db, const QString &code, const QString &typed, Granted *granted)
{
    Rows q = db.exec(QStringLiteral("SELECT FCode, FPassWord, FRight FROM Qrx_YsyfLogin WHERE FCode = ?"), {code});
    if (!q.next())
        return Refusal::UnknownOperator;
    const QVariant stored = q.value(1);
    const bool passwordOk = stored.isNull() || stored.toString().isEmpty() ? typed.isEmpty()
                                                                            : trimBlanks(typed) == stored.toString();
    if (!passwordOk)
        return Refusal::WrongPassword;
    if (granted) {
        granted->code = code;
        granted->rights = storedRights(q.value(2));
    }
    return Refusal::None;
}

} // namespace login
