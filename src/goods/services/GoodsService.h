#pragma once
#include "core/HiddenCharacters.h"
#include "db/Money.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Database;

// One goods record of Qrx_YsyfGoods.
struct GoodsRecord {
    QString code;     // FGoodsCode
    QString name;     // FGoodsName
    QString mnemonic; // FGoodsZJF
    QString type;     // FGoodsType (category name)
    QString address;  // FGoodsAdd (place of origin)
    QString unit;     // FGoodsUnit
    Money inPrice;    // FGoodsInprice
    Money outPrice;   // FGoodsOutprice
    QString remark;   // FGoodsRemark
};

// The texts of a goods record that hold no control or invisible character (the code)
// or only those a name needs (the name, the mnemonic built from it, the category, place
// of origin and unit), in the entry window's order (the mnemonic after the name it is
// built from).
const QVector<GuardedText<GoodsRecord>> &goodsTextGuards();
// The first of them that breaks its rule, and the message naming its box; the code
// only for a new record (an edit keeps the stored code), the mnemonic by
// goodsMnemonicAllowed.
std::optional<HiddenCharacterFault<GoodsRecord>> goodsHiddenCharacterFault(const GoodsRecord &g, bool newGoods);
// The one rule of a goods mnemonic, in the entry window and the import alike: it holds
// only what a name may hold (as every mnemonic built now does, goodsMnemonic), or it is
// the mnemonic that earlier versions built from that name and stored, with a joiner or
// variation selector left beside a sign turned into "0" (goodsInitials: 跑步🏃‍♀️ gave
// PB🏃‍0️); such goods were saved and exported so, and come back in as they are.
bool goodsMnemonicAllowed(const QString &name, const QString &mnemonic);
// The headings of the goods list's columns, as the list shows and exports them
// ("商品编码", "商品名称", ...), in the order of the import's columns.
QStringList goodsListHeadings();

// The goods list's columns that a filter can search, by the filter combo's entries.
struct GoodsFilter {
    QString entry;  // "按商品编码过滤" ...
    QString column; // FGoodsCode ...
};
const QVector<GoodsFilter> &goodsFilters();
// The column of a filter entry (compared trimmed); empty when the text names none.
QString goodsFilterColumn(const QString &entry);

// Every goods record, ordered by code. Throws SqlError.
QVector<GoodsRecord> listGoods(Database &db);
// The records whose filter column is LIKE %text% (letter case ignored for Latin letters;
// the text is bound, so a quote is an ordinary character while % and _ in it stay
// pattern wildcards), in the table's own order; every record in the table's own order
// when text is empty. A column that is not one of goodsFilters() filters by code.
QVector<GoodsRecord> filterGoods(Database &db, const QString &column, const QString &text);
// The record of a goods code, when it exists.
std::optional<GoodsRecord> loadGoods(Database &db, const QString &code);
// The stored form of a goods name that equals name (letter case ignored), when one exists.
std::optional<QString> storedGoodsName(Database &db, const QString &name);

// Inserts a new record; throws SqlError (isUniqueViolation() for a code already taken).
void insertGoods(Database &db, const GoodsRecord &g);
// Inserts records exactly as given, in one transaction (the spreadsheet import: the
// mnemonic as given, category, place of origin and unit as free texts). Throws
// SqlError (isUniqueViolation() for a code in use or given twice); nothing is
// written then.
void insertGoodsRecords(Database &db, const QVector<GoodsRecord> &rows);
// Rewrites the record of g.code and, in the same transaction, the copies of its name,
// category, place of origin and unit in document lines and settlement lines of that
// goods code (through the books). Throws SqlError; nothing is changed then.
void updateGoods(Database &db, const GoodsRecord &g);

// True when a document line names the goods code.
bool goodsInUse(Database &db, const QString &code);
// Deletes the record of a goods code; returns the number of rows deleted. Throws SqlError.
int deleteGoods(Database &db, const QString &code);
