/*
 * Stores trading partners and keeps each one's opening-balance document in step with the partner
 * row by calling the books functions. The writing functions open a Transaction first and commit
 * last, so an early return or an exception on the way leaves nothing written. Expected refusals
 * come back as status values, while other database failures leave as SqlError. Both reading
 * functions share one column list and one row reader, whose positions must agree. The character
 * checks stand apart: no save calls them, so the caller runs hiddenCharacterFault() beforehand.
 */
#include "masterdata/services/CorpService.h"

#include "core/Books.h"
#include "core/NameOrder.h"
#include "db/Database.h"

#include <QSqlError>

namespace corp {
namespace {

// corpFrom() reads these columns by number, so the order is fixed: FCorpQCJE is value 5 and
// FCorpEmployeeId value 13. The text ends at the table name because callers append their own WHERE
// or ORDER BY.
const QString kListSelect =
    QStringLiteral("SELECT FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, FCorpTax, FCorpQCJE, FCorpXYED, "
                   "FCorpContactor, FCorpPhone, FCorpAddress, FCorpMailcode, FCorpRemark, FCorpEmployeeName, "
                   "FCorpEmployeeId FROM Qrx_YsyfCorp");

// Passes the amount on with its sign, which decides between receivable and payable. The values are
// matched by position, so their order must follow the members of books::OpeningBalance.
books::OpeningBalance openingOf(const CorpData &data, const QDate &today)
{
    return {data.code, data.name, data.employeeId, data.employeeName, data.opening, today};
}

// Binds an empty text as a NULL of string type. Both inserts use it for the handler's name.
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

} // namespace

// Built once on first use. The order counts, since the first text that breaks its rule is the one
// reported.
const QVector<GuardedText<CorpData>> &textGuards()
{
    static const QVector<GuardedText<CorpData>> guards{
        {&CorpData::code, "FCorpCode", "单位编号", TextKind::Code},
        {&CorpData::contactor, "FCorpContactor", "联系人", TextKind::Name},
        {&CorpData::name, "FCorpName", "单位名称", TextKind::Name},
        {&CorpData::employeeName, "FCorpEmployeeName", "经办人", TextKind::Name},
        {&CorpData::bank, "FCorpBank", "开户银行", TextKind::Name},
        {&CorpData::account, "FCorpZhangHao", "银行帐号", TextKind::Code},
        {&CorpData::tax, "FCorpTax", "税号", TextKind::Code},
        {&CorpData::phone, "FCorpPhone", "联系电话", TextKind::Code},
        {&CorpData::mailcode, "FCorpMailcode", "邮政编码", TextKind::Code},
    };
    return guards;
}

// The last argument names a member to leave out of the check; null leaves out none.
std::optional<HiddenCharacterFault<CorpData>> hiddenCharacterFault(const CorpData &data, bool newPartner)
{
    return findHiddenCharacter(data, textGuards(), newPartner ? nullptr : &CorpData::code);
}

// These 13 headings follow the first 13 columns of kListSelect. The 14th, the handler's code, has
// no heading.
QStringList listHeadings()
{
    return {QStringLiteral("单位编号"), QStringLiteral("单位名称"), QStringLiteral("开户银行"), QStringLiteral("银行帐号"),
            QStringLiteral("税　　号"), QStringLiteral("期初金额"), QStringLiteral("信用额度"), QStringLiteral("联系人"),
            QStringLiteral("联系电话"), QStringLiteral("单位地址"), QStringLiteral("邮政编码"), QStringLiteral("备　　注"),
            QStringLiteral("经办人")};
}

SaveResult addCorp(Database &db, const CorpData &data, const QDate &today)
{
    Transaction tx(db);
    try {
        // A used code is recognised by the failed insert, without a query beforehand. The try
        // block covers this statement alone, so a unique violation raised while writing the
        // opening document is not mistaken for a duplicate partner code. Amounts are stored as
        // whole cents: 12.50 becomes 1250.
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, FCorpTax, "
                               "FCorpQCJE, FCorpXYED, FCorpContactor, FCorpPhone, FCorpAddress, FCorpMailcode, "
                               "FCorpRemark, FCorpEmployeeId, FCorpEmployeeName) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {data.code, data.name, data.bank, data.account, data.tax, qint64(data.opening.cents()),
                 qint64(data.creditLimit.cents()), data.contactor, data.phone, data.address, data.mailcode,
                 data.remark, data.employeeId, textOrNull(data.employeeName)});
    } catch (const SqlError &e) {
        if (e.isUniqueViolation())
            return {SaveStatus::DuplicateCode, {}};
        throw;
    }
    // The status is Saved by default, and documentId stays empty when the opening amount is zero.
    SaveResult result;
    if (!data.opening.isZero())
        books::setOpeningBalance(db, openingOf(data, today), &result.documentId);
    tx.commit();
    return result;
}

// Nothing is caught here: the first failing row throws past the commit, which takes the rows
// before it back too.
void insertCorps(Database &db, const QVector<CorpData> &rows)
{
    Transaction tx(db);
    // One prepared statement for all rows.
    Prepared insert(db, QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, "
                                       "FCorpTax, FCorpQCJE, FCorpXYED, FCorpContactor, FCorpPhone, FCorpAddress, "
                                       "FCorpMailcode, FCorpRemark, FCorpEmployeeName) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const CorpData &d : rows)
        insert.run({d.code, d.name, d.bank, d.account, d.tax, qint64(d.opening.cents()), qint64(d.creditLimit.cents()),
                    d.contactor, d.phone, d.address, d.mailcode, d.remark, textOrNull(d.employeeName)});
    tx.commit();
}

SaveResult updateCorp(Database &db, const CorpData &data, const QDate &today)
{
    Transaction tx(db);
    // Must come before any write. An UPDATE that matches no row raises no error, and the opening
    // balance would by then have been handled for a partner that does not exist.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {data.code}).isValid())
        return {SaveStatus::NotFound, {}};
    // Unlike addCorp(), the branch for an unsettled balance below passes a zero amount on as well,
    // because a document from an earlier save may have to be removed.
    SaveResult result;
    // Once a settlement has touched the opening-balance document, its amount may no longer
    // change; the partner's other data still may.
    if (books::openingSettled(db, data.code)) {
        // Compares with the amount on the partner row: with 500.00 stored, 500.00 goes through and
        // 500.01 is refused. The document is not rewritten on this path, so documentId stays
        // empty.
        const Money stored = moneyOf(db.scalar(QStringLiteral("SELECT FCorpQCJE FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {data.code}));
        if (data.opening != stored)
            return {SaveStatus::OpeningSettled, {}};
    } else if (books::setOpeningBalance(db, openingOf(data, today), &result.documentId) != books::Result::Done) {
        return {SaveStatus::OpeningSettled, {}};
    }

    // FCorpQCJE is written in the same transaction as the document, so the two amounts cannot
    // drift apart. The code appears only in the WHERE clause.
    db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpName=?, FCorpBank=?, FCorpZhangHao=?, FCorpTax=?, "
                           "FCorpQCJE=?, FCorpXYED=?, FCorpContactor=?, FCorpPhone=?, FCorpAddress=?, "
                           "FCorpMailcode=?, FCorpRemark=?, FCorpEmployeeId=?, FCorpEmployeeName=? WHERE FCorpCode=?"),
            {data.name, data.bank, data.account, data.tax, qint64(data.opening.cents()),
             qint64(data.creditLimit.cents()), data.contactor, data.phone, data.address, data.mailcode, data.remark,
             data.employeeId, data.employeeName, data.code});
    // The partner's name is copied into its documents and settlements.
    books::renamePartner(db, data.code, data.name);
    // Committing after the rename makes the partner row and the copies of its name change
    // together.
    tx.commit();
    return result;
}

// Only reads, and reports the first obstacle in this order: missing partner, ordinary documents,
// settled opening balance.
DeleteStatus checkDelete(Database &db, const QString &code)
{
    if (!db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {code}).isValid())
        return DeleteStatus::NotFound;
    // FQc=0 limits the search to ordinary documents, so the partner's own opening-balance document
    // does not count as business.
    if (db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfPay WHERE FCorpId=? AND FQc=0 LIMIT 1"), {code}).isValid())
        return DeleteStatus::HasBusiness;
    if (books::openingSettled(db, code))
        return DeleteStatus::OpeningSettled;
    return DeleteStatus::Deleted;
}

DeleteStatus deleteCorp(Database &db, const QString &code)
{
    // The check is repeated inside the transaction, so the result does not depend on an answer the
    // caller got from checkDelete() earlier.
    Transaction tx(db);
    const DeleteStatus status = checkDelete(db, code);
    if (status != DeleteStatus::Deleted)
        return status;
    // Its opening-balance document goes with it; nothing else refers to the partner.
    if (books::deleteOpeningBalance(db, code) != books::Result::Done)
        return DeleteStatus::OpeningSettled;
    db.exec(QStringLiteral("DELETE FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {code});
    tx.commit();
    return DeleteStatus::Deleted;
}

// SQLite's NOCASE treats only the letters A to Z and a to z as equal; other characters must match
// exactly. If several partners fit, one of them is returned, with no rule as to which.
std::optional<QString> storedCorpName(Database &db, const QString &name)
{
    const QVariant v =
        db.scalar(QStringLiteral("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpName=? COLLATE NOCASE LIMIT 1"), {name});
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

namespace {

// Expects q to stand on a row selected through kListSelect; a column added or moved there has to
// be followed here.
CorpData corpFrom(const Rows &q)
{
    CorpData d;
    d.code = textOf(q.value(0));
    d.name = textOf(q.value(1));
    d.bank = textOf(q.value(2));
    d.account = textOf(q.value(3));
    d.tax = textOf(q.value(4));
    d.opening = moneyOf(q.value(5));
    d.creditLimit = moneyOf(q.value(6));
    d.contactor = textOf(q.value(7));
    d.phone = textOf(q.value(8));
    d.address = textOf(q.value(9));
    d.mailcode = textOf(q.value(10));
    d.remark = textOf(q.value(11));
    d.employeeName = textOf(q.value(12));
    d.employeeId = textOf(q.value(13));
    return d;
}

} // namespace

QVector<CorpData> listCorps(Database &db, FilterColumn column, const QString &filter)
{
    QString sql = kListSelect;
    QVariantList binds;
    if (!filter.isEmpty()) {
        // The column comes from this fixed choice; the text is a bound LIKE pattern.
        sql += column == FilterColumn::Code ? QStringLiteral(" WHERE FCorpCode LIKE ?")
                                            : QStringLiteral(" WHERE FCorpName LIKE ?");
        // The filter "12" becomes "%12%" and so finds the code "0123" too.
        binds << QStringLiteral("%") + filter + QStringLiteral("%");
    }
    // Rows arrive in the order of FID, which settles the sequence of partners whose names compare
    // equal in the sort below.
    sql += QStringLiteral(" ORDER BY FID");
    Rows q = db.exec(sql, binds);
    QVector<CorpData> out;
    while (q.next())
        out << corpFrom(q);
    // By name as a Chinese user reads a list: pinyin order, letter case ignored.
    sortByChineseName(out, [](const CorpData &c) -> const QString & { return c.name; });
    return out;
}

// Matches the whole code, unlike the list filter. An unknown code gives nothing, whereas a failing
// query throws.
std::optional<CorpData> loadCorp(Database &db, const QString &code)
{
    Rows q = db.exec(kListSelect + QStringLiteral(" WHERE FCorpCode=?"), {code});
    if (!q.next())
        return std::nullopt;
    return corpFrom(q);
}

} // namespace corp
