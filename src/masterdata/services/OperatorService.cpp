/*
 * Keeps the operator accounts: lists, finds, adds, changes and deletes rows of the login table and
 * puts a rights string into words. Adding and updating write the row, read it back through reload
 * and commit last, so the caller receives what the table holds and a failed read-back skips the
 * commit. Deletion checks for the administrator's code before it touches the database.
 */
#include "masterdata/services/OperatorService.h"
#include "app/services/LoginService.h"
#include "core/AppState.h"
#include "db/Database.h"


namespace operators {
namespace {

// operatorFrom takes these columns by position; FRight goes through login::storedRights there, the
// others through textOf.
const QString kSelect = QStringLiteral("SELECT FCode, FName, FPassWord, FRight, FRemark FROM Qrx_YsyfLogin");

Operator operatorFrom(const Rows &q)
{
    return {textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2)), login::storedRights(q.value(3)),
            textOf(q.value(4))};
}

// Turns a missing row into an exception; inside the transactions below, that makes the caller
// leave before its commit.
Operator reload(Database &db, const QString &code)
{
    std::optional<Operator> stored = loadOperator(db, code);
    if (!stored)
        throw SqlError(QStringLiteral("没有找到编号为：") + code + QStringLiteral("的操作员，可能已被删除！"));
    return *stored;
}

} // namespace

const QVector<GuardedText<Operator>> &textGuards()
{
    static const QVector<GuardedText<Operator>> guards{
        {&Operator::code, "FCode", "操作员编号", TextKind::Code},
        {&Operator::name, "FName", "操作员姓名", TextKind::Name},
    };
    return guards;
}

std::optional<HiddenCharacterFault<Operator>> hiddenCharacterFault(const Operator &o, bool newOperator)
{
    return findHiddenCharacter(o, textGuards(), newOperator ? nullptr : &Operator::code);
}

const QStringList &rightNames()
{
    static const QStringList names = {QStringLiteral("应收款录入"), QStringLiteral("应付款录入"),
                                      QStringLiteral("结帐录入"),   QStringLiteral("查询统计"),
                                      QStringLiteral("基本资料"),   QStringLiteral("系统管理")};
    return names;
}

QString rightsText(const QString &rights)
{
    QStringList granted;
    // Rights count from 1 and the list of names from 0, so right 1 takes name 0. With rights 1 and
    // 6 granted the text is "应收款录入  系统管理".
    for (int k = 1; k <= kRightCount; ++k)
        if (rightGranted(rights, k))
            granted << rightNames().at(k - 1);
    return granted.join(QStringLiteral("  "));
}

bool isAdministrator(const QString &code) { return code == kAdministratorCode; }

QVector<Operator> listOperators(Database &db)
{
    Rows q = db.exec(kSelect + QStringLiteral(" ORDER BY FCode"));
    QVector<Operator> out;
    while (q.next())
        out << operatorFrom(q);
    return out;
}

std::optional<Operator> loadOperator(Database &db, const QString &code)
{
    Rows q = db.exec(kSelect + QStringLiteral(" WHERE FCode = ?"), {code});
    if (!q.next())
        return std::nullopt;
    return operatorFrom(q);
}

std::optional<QString> storedName(Database &db, const QString &name)
{
    const QVariant v = db.scalar(
        QStringLiteral("SELECT FName FROM Qrx_YsyfLogin WHERE FName = ? COLLATE NOCASE ORDER BY FCode"), {name});
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

Operator addOperator(Database &db, const Operator &o)
{
    Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfLogin (FCode,FName,FPassWord,FRight,FRemark) VALUES (?,?,?,?,?)"),
            {o.code, o.name, o.password, o.rights, o.remark});
    // Read inside the transaction, so the row returned is the one this insert wrote.
    const Operator stored = reload(db, o.code);
    t.commit();
    return stored;
}

Operator updateOperator(Database &db, const Operator &o, bool withRights)
{
    Transaction t(db);
    // Without withRights the statement leaves FRight out: o.rights is ignored, and the operator
    // returned carries the rights already stored.
    if (withRights)
        db.exec(QStringLiteral("UPDATE Qrx_YsyfLogin SET FName=?,FPassWord=?,FRight=?,FRemark=? WHERE FCode=?"),
                {o.name, o.password, o.rights, o.remark, o.code});
    else
        db.exec(QStringLiteral("UPDATE Qrx_YsyfLogin SET FName=?,FPassWord=?,FRemark=? WHERE FCode=?"),
                {o.name, o.password, o.remark, o.code});
    // An UPDATE that matches no row is no SQL error; this read is what reports an unknown code.
    const Operator stored = reload(db, o.code);
    t.commit();
    return stored;
}

void deleteOperator(Database &db, const QString &code)
{
    // Tested on the code alone, so the refusal comes even when no such row exists.
    if (isAdministrator(code))
        throw SqlError(QStringLiteral("系统管理员不可以删除！"));
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfLogin WHERE FCode = ?"), {code});
}

} // namespace operators
