#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// The rules that the books keep in every account set the program writes, checked over
// a whole set (a backup before it is restored). SQLite's own check sees pages and
// records; a flipped bit inside a record ("进货" read as "进账", a settled flag "9", an
// amount of another value, a name that is no longer text) passes it. These rules hold
// whatever the user did (documents, settlements, opening balances, imports, clean-ups,
// deletions), in sets of every earlier build too:
//   - every text is UTF-8 as SQLite stores it (isStoredUtf8), and a column made for
//     text holds text or nothing;
//   - each document's type (FType), and the type each settlement line copies from its
//     document (FJzType), is "出货" or "进货";
//   - each document's FFinished is "0" (open or partly settled) or "1" (settled in full);
//   - a text that the program forms itself (a date, the entry form flag, a goods line's
//     quantity, which the save takes only as a number, a settlement mode) holds no
//     control character;
//   - every amount column holds whole cents (an integer); the price and the amount of a
//     goods line lie within the amount cap, which the entry windows never let past;
//   - a document holds its amount in its kind's column alone (FYsSum of "出货",
//     FYfSum of "进货"), the other is 0;
//   - a document entered with goods lines (FShowItem "1") has lines in its kind's
//     column alone, and its amount is what some of them add up to (all of them, as
//     every save of this build stores it; earlier builds left out of a document's
//     amount a line amount typed after a full-width or no-break blank, which such a
//     document keeps: it is no damage, and is listed apart, BookCheck::unevenDocuments);
//     any other document has no lines;
//   - every date a save writes (a document's date and payment term, a settlement's
//     date) is a day of the calendar, "YYYY-MM-DD";
//   - a document's partner name is its partner's own (a new document is saved only so,
//     a rename rewrites both); so is a settlement's, unless none of the documents it
//     settled is left (a clean-up took them, the partner was deleted and its code given
//     to a new partner since);
//   - a document settled in full has nothing left: its balance (documentBalance) is 0;
//   - a settlement's receipts less payments equal those of its lines (a clean-up
//     deletes a settlement with its lines);
//   - each partner's running totals equal what its open documents still owe, counted
//     as checkRunningTotals counts them (the way Books keeps them).
// Sums are taken exactly, whatever the order of the rows: only a total beyond the range
// of an amount breaks a rule. Things no rule can tell (a date, a quantity or a remark of
// another value, and a goods line's amount against its price times its quantity, which
// the user may type over) pass.
namespace books {

// Steps done and steps in all (rows checked, by their row numbers); called after every
// range of some 30,000 rows. An exception thrown by it ends the check.
using CheckProgress = std::function<void(qint64 done, qint64 total)>;

// What a check of the books found.
struct BookCheck {
    // The first rule broken, in Chinese, naming the record ("单据YF00000012的类型“进账”
    // 不是“出货”或“进货”"); empty when every rule holds.
    QString broken;
    // The documents, in the table's order, whose goods lines add up to another sum than
    // their amount the way earlier builds saved some, each with both sums and, when a
    // settlement touched it (it can no longer be edited), "已结帐"
    // ("YS00000109（单据金额0.00，商品明细之和12.50）"); gathered while no rule is broken.
    QStringList unevenDocuments;
};

// Checks the account set open in db. Reads only; the rows are checked inside SQLite
// (addRowTest), the first one found wanting is read to name what it breaks. Throws
// SqlError when the set cannot be read.
BookCheck checkBooks(Database &db, const CheckProgress &progress = {});

// checkBooks(db, progress).broken.
QString firstBrokenRule(Database &db, const CheckProgress &progress = {});

} // namespace books
