#pragma once
#include "core/HiddenCharacters.h"
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Database;

// Listing, saving and deleting trading partners (Qrx_YsyfCorp) together with their
// opening balance. A non-zero opening balance is kept as one opening-balance
// document, written by the books (books::setOpeningBalance): a positive amount is a
// receivable, a negative one a payable of |amount|; it counts in the partner's
// running totals like any other document. Every call runs in one transaction: it
// writes everything or nothing.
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

// The texts of a partner that hold no control or invisible character (the code, the
// bank account, tax, phone and postal numbers) or only those a name needs (the name,
// the bank, the contact person, the handler), in the entry window's order.
const QVector<GuardedText<CorpData>> &textGuards();
// The first of them that breaks its rule, and the message naming its box; the code
// only for a new partner (an edit keeps the stored code).
std::optional<HiddenCharacterFault<CorpData>> hiddenCharacterFault(const CorpData &data, bool newPartner);

enum class SaveStatus {
    Saved,
    DuplicateCode,   // an add whose code is in use already: nothing written
    OpeningSettled,  // an edit that changes an opening balance a settlement touched: nothing written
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

// The headings of the partner list's columns, as the list shows and exports them
// ("单位编号", "单位名称", ... "税　　号", ...), in the order of the import's columns.
QStringList listHeadings();

// Inserts the partner and, for a non-zero opening balance, its opening-balance
// document dated today, due today + 30 days. Throws SqlError on any other failure
// (after rolling everything back).
SaveResult addCorp(Database &db, const CorpData &data, const QDate &today = QDate::currentDate());

// Inserts partners exactly as given, in one transaction, as the spreadsheet import
// brings them in: no opening-balance document (FCorpQCJE is stored on the partner
// alone), the handler by name only (FCorpEmployeeId stays empty), running totals 0.
// Throws SqlError (isUniqueViolation() for a code in use or given twice); nothing
// is written then.
void insertCorps(Database &db, const QVector<CorpData> &rows);

// Updates the partner with code data.code (the code itself never changes) and
// brings its opening-balance document in line with data.opening: an open one is
// rewritten (a change of sign makes it the other kind, with a number of that
// kind), removed when the amount becomes zero, or created when there was none.
// Once a settlement has touched that document, a changed opening amount refuses the
// whole edit; an edit that keeps the amount saves the other fields. The partner's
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

// The partners as the partner list shows them, ordered by name (pinyin order, letter
// case ignored; namesakes in the order they were added). With a filter text only
// the partners whose code or name (by column) contains it ("%" and "_" in it act as
// wildcards, as in a LIKE pattern; any other character, a quote included, stands for
// itself). Throws SqlError.
QVector<CorpData> listCorps(Database &db, FilterColumn column = FilterColumn::Code,
                            const QString &filter = QString());
// One partner by code, when it exists. Throws SqlError.
std::optional<CorpData> loadCorp(Database &db, const QString &code);
} // namespace corp
