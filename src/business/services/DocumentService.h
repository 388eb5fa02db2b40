#pragma once
#include "core/DocKind.h"
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class Database;

// The document save, the credit check and the document delete, apart from any window.

// The texts of one goods line as the line grid shows them (columns 1 to 9).
struct LineTexts {
    QString goodsCode;   // column 1, FGoodsId
    QString goodsName;   // column 2
    QString goodsType;   // column 3
    QString goodsAdd;    // column 4
    QString goodsUnit;   // column 5
    QString quantity;    // column 6
    QString price;       // column 7
    QString amount;      // column 8, money text
    QString remark;      // column 9
};

// One goods line read once from its texts: the texts (what is stored as typed) and
// the values they read as. The save checks and stores these values.
struct DocumentLine {
    LineTexts texts;
    bool quantityIsNumber = false;   // the whole quantity text is a number
    std::optional<Money> price;      // the unit price in exact cents
    std::optional<Money> amount;     // the amount in exact cents
    bool productFits = false;        // quantity x price is within the range of an amount
    Money shownAmount;               // the leading number of the amount cell, as the totals add it

    static DocumentLine read(const LineTexts &texts);
    bool isEmpty() const { return texts.goodsCode.isEmpty() && texts.amount.isEmpty(); }
};

// The amount box of the amount-only form, read once.
struct AmountEntry {
    Money shown;                 // its leading number
    std::optional<Money> exact;  // the whole text as an exact amount
    static AmountEntry read(const QString &text);
};

// What the entry window hands to the save.
struct DocumentDraft {
    DocKind kind = DocKind::Receivable;
    bool isNew = true;
    QString number;            // as typed; trimmed before use
    QDate payDate;
    QDate returnDate;
    QString corpCode;
    QString corpName;
    QString employeeCode;
    QString employeeName;
    QString remark;
    bool withLines = true;     // goods-lines form (FShowItem "1") or amount alone ("0")
    QVector<DocumentLine> lines; // grid rows 1 to the data-row count, in grid order
    AmountEntry amount;        // the amount box of the amount-only form
};

enum class SaveStatus {
    Saved,
    PartnerMissing,   // the partner row is gone: nothing stored, nothing to tell
    CreditRefused,
    NoHandler,
    NoLines,
    LineRefused,
    BadAmount,        // the amount box holds no amount
    EmptyNumber,
    HiddenInNumber,   // a new number holding a control or invisible character (core/HiddenCharacters.h)
    DuplicateNumber,
    NotEditable,      // the stored document is gone or has been settled
    PartnerMismatch,  // the name is not the stored name of the partner with the code
    Failed,           // a database failure; message holds its description
};

struct SaveResult {
    SaveStatus status = SaveStatus::Failed;
    QString message;   // the text to show (empty for Saved and PartnerMissing)
    Money amount;      // the document amount that was (or would have been) stored
    bool ok() const { return status == SaveStatus::Saved; }
};

enum class CreditStatus { Passed, PartnerMissing, Refused };
struct CreditResult {
    CreditStatus status = CreditStatus::PartnerMissing;
    QString message;
};

// The credit check: the partner's running total of this kind, less oldAmount (the
// stored amount of a document being edited), plus amount must not exceed the credit
// limit; a limit of 0 or less means none. Throws SqlError.
CreditResult checkCreditLimit(Database &db, DocKind kind, const QString &corpCode, Money amount,
                              Money oldAmount = Money());

// Whether a stored partner has the code and, trimmed, the name: a document or a
// settlement carries the code and the name of one partner. Throws SqlError.
bool partnerNameMatches(Database &db, const QString &corpCode, const QString &corpName);
// What is said when it does not.
QString partnerMismatchMessage(const QString &corpName);

// The amount a draft stands for: the sum of its line amounts in the goods-lines form,
// the leading number of the amount box otherwise.
Money draftAmount(const DocumentDraft &draft);

// quantity x unit price, each read by its leading number, exact and rounded half away
// from zero to cents; nothing when the product is out of range.
std::optional<Money> lineAmount(const QString &quantity, const QString &price);

// A money text as it is stored: the whole trimmed text a number with at most two
// decimals (trailing zeros aside) and within range; nothing otherwise.
std::optional<Money> exactMoney(const QString &text);

// Checks and stores a new or edited document: the document row, its lines and the
// partner's running total in one transaction. On any refusal or failure nothing is stored.
SaveResult saveDocument(Database &db, const DocumentDraft &draft);

// A stored document row.
struct StoredDocument {
    QString number;
    QString type;        // FType
    QString payDate;     // ISO text
    QString returnDate;
    QString corpCode;
    QString corpName;
    QString employeeCode;
    QString employeeName;
    QString remark;
    Money ysSum;
    Money yfSum;
    Money finishSum;
    QString finished;    // "0" open, "1" settled
    QString jzIds;       // trimmed FJzId
    bool showItem = true; // FShowItem "1"
    bool opening = false; // FQc
    // The document's own amount by its kind.
    Money amount() const { return type.trimmed() == QStringLiteral("进货") ? yfSum : ysSum; }
};

// Throws SqlError.
std::optional<StoredDocument> loadDocument(Database &db, const QString &number);
// The goods lines of a document in the table's own order, as the line grid shows them;
// the amount is the kind's column.
QVector<LineTexts> loadDocumentLines(Database &db, const QString &number, DocKind kind);

enum class DeleteStatus { Deleted, Missing, Settled, PartlySettled, Failed };
struct DeleteResult {
    DeleteStatus status = DeleteStatus::Failed;
    QString message;
    bool ok() const { return status == DeleteStatus::Deleted; }
};

// Deletes an open, never settled document and its lines (through the books, which
// keep the partner's running totals); an opening-balance document also sets the
// partner's opening balance to 0. One transaction; nothing changes on failure.
DeleteResult deleteDocument(Database &db, const QString &number);
