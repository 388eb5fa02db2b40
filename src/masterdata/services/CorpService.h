#pragma once
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <optional>

class Database;
class QSqlQuery;

// Saving and deleting trading partners (Qrx_YsyfCorp) together with their
// opening balance. A non-zero opening balance is kept as one opening-balance
// document in Qrx_YsyfPay (FRemark "期初录入", FQc 1): a positive amount is a
// receivable ("出货", FYsSum, numbered "YS..."), a negative one a payable ("进货",
// FYfSum = |amount|, numbered "YF..."). The document counts in the partner's
// running totals FCorpYssum / FCorpYfsum from the moment it is created, like any
// other document, so that the totals always equal what the open documents still
// owe. Every call runs in one transaction: it writes everything or nothing.
namespace corp {

struct CorpData {
    QString code;          // FCorpCode (trimmed, up to 10 characters)
    QString name;          // FCorpName
    QString bank;          // FCorpBank
    QString account;       // FCorpZhangHao
    QString tax;           // FCorpTax
    QString contactor;     // FCorpContactor
    QString phone;         // FCorpPhone
    QString address;       // FCorpAddress
    QString mailcode;      // FCorpMailcode
    QString remark;        // FCorpRemark
    QString employeeId;    // FCorpEmployeeId (empty = none)
    QString employeeName;  // FCorpEmployeeName (empty = none)
    Money opening;         // FCorpQCJE; zero = no opening-balance document
    Money creditLimit;     // FCorpXYED; zero or less = no limit
};

enum class SaveStatus {
    Saved,
    DuplicateCode,   // an add whose code is in use already: nothing written
    OpeningSettled,  // an edit of a partner whose opening balance a settlement touched: nothing written
    NotFound,        // an edit of a partner that no longer exists: nothing written
};

struct SaveResult {
    SaveStatus status = SaveStatus::Saved;
    // Number of the opening-balance document that the call created or rewrote, if any.
    QString documentId;
};

enum class DeleteStatus {
    Deleted,
    HasBusiness,     // the partner has ordinary documents
    OpeningSettled,  // its opening-balance document is settled, even in part
    NotFound,
};

// Inserts the partner and, for a non-zero opening balance, its opening-balance
// document dated today, due today + 30 days. Throws SqlError on any other failure
// (after rolling everything back).
SaveResult addCorp(Database &db, const CorpData &data, const QDate &today = QDate::currentDate());

// Updates the partner with code data.code (the code itself never changes) and
// brings its opening-balance document in line with data.opening: an open one is
// rewritten (a change of sign makes it the other kind, with a number of that
// kind), removed when the amount becomes zero, or created when there was none.
// A document that a settlement has touched refuses the whole edit. The partner's
// name is copied into all its documents (FCorpName) and settlements (FJzCorpName).
SaveResult updateCorp(Database &db, const CorpData &data, const QDate &today = QDate::currentDate());

// Deletes the partner with its unsettled opening-balance document. Refused when the
// partner has any ordinary document or when its opening-balance document is settled
// even in part.
DeleteStatus deleteCorp(Database &db, const QString &code);
// The guards of deleteCorp alone: Deleted means the partner may be deleted.
DeleteStatus checkDelete(Database &db, const QString &code);

// The stored form of a partner name (compared without regard to letter case), or nothing.
std::optional<QString> storedCorpName(Database &db, const QString &name);

// The column the partner list's filter searches.
enum class FilterColumn { Code, Name };

// The statement of the partner list, ordered by name, with its bound values. With a
// filter text only the partners whose code or name contains it ("%" and "_" in it
// act as wildcards, as in a LIKE pattern; any other character, a quote included,
// stands for itself).
struct ListStatement {
    QString sql;
    QVariantList binds;
};
ListStatement listStatement(FilterColumn column = FilterColumn::Code, const QString &filter = QString());
// The 13 list cells of the current record of a list statement (code, name, bank,
// account, tax number, opening balance, credit limit, contact, phone, address,
// postal code, remark, handler name); the two amounts empty when zero, else "0.00".
QStringList listRowFrom(const QSqlQuery &query);

// The partners as the partner list shows them.
QVector<QStringList> listRows(Database &db, FilterColumn column = FilterColumn::Code,
                              const QString &filter = QString());
// The list row of one partner; empty when there is none.
QStringList listRow(Database &db, const QString &code);

} // namespace corp
