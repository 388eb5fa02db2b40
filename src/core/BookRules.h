#pragma once
#include <QString>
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
//   - a document entered with goods lines (FShowItem "1") has lines whose amounts, in
//     its kind's column, add up to its amount; any other document has no lines;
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

// The first rule that the account set open in db breaks, in Chinese, naming the
// record ("单据YF00000012的类型“进账”不是“出货”或“进货”"); empty when every rule
// holds. Reads only; the rows are checked inside SQLite (addRowTest), the
// first one found wanting is read to name what it breaks. Throws SqlError when the set
// cannot be read.
QString firstBrokenRule(Database &db, const CheckProgress &progress = {});

} // namespace books
