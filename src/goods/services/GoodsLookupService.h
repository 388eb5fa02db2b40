#pragma once
#include "core/HiddenCharacters.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Database;

// The three lookup lists of goods: categories (Qrx_YsyfGoodsType), places of origin
// (Qrx_YsyfGoodsAddress) and units (Qrx_YsyfGoodsUnit). Goods keep the names as
// plain text, so renaming or deleting an entry changes no goods record. Entries are
// edited by their row number FID.
enum class GoodsLookup { Type, Address, Unit };

namespace lookups {

// The table of a list.
QString tableName(GoodsLookup kind);

struct Entry {
    qint64 id = 0;  // FID
    QString code;   // FCode
    QString name;   // FName
};

// What a list calls its code and its name ("产地编码", "产地名称"), as its window labels them.
struct Titles {
    const char *code;
    const char *name;
};
Titles titles(GoodsLookup kind);

// The code holds no control or invisible character, the name only those a name needs.
const QVector<GuardedText<Entry>> &textGuards(GoodsLookup kind);
// The first of them that breaks its rule, and the message naming its box.
std::optional<HiddenCharacterFault<Entry>> hiddenCharacterFault(GoodsLookup kind, const Entry &e);

// Every entry in the table's own order. Throws SqlError.
QVector<Entry> list(Database &db, GoodsLookup kind);
// The names in the table's own order (for the goods entry window's lists).
QStringList names(Database &db, GoodsLookup kind);
// Adds an entry and returns it as stored. Throws SqlError (isUniqueViolation() for a
// code or name in use).
Entry add(Database &db, GoodsLookup kind, const QString &code, const QString &name);
// Rewrites the entry with row number id. Throws SqlError (isUniqueViolation() as above).
void update(Database &db, GoodsLookup kind, qint64 id, const QString &code, const QString &name);
// Deletes the entry with row number id. Throws SqlError.
void remove(Database &db, GoodsLookup kind, qint64 id);

} // namespace lookups
