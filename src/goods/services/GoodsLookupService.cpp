#include "goods/services/GoodsLookupService.h"
#include "db/Database.h"


namespace lookups {

// The table of each list (a fixed choice: no name comes from outside).
QString tableName(GoodsLookup kind)
{
    switch (kind) {
    case GoodsLookup::Type: return QStringLiteral("Qrx_YsyfGoodsType");
    case GoodsLookup::Address: return QStringLiteral("Qrx_YsyfGoodsAddress");
    case GoodsLookup::Unit: break;
    }
    return QStringLiteral("Qrx_YsyfGoodsUnit");
}

namespace {
QString table(GoodsLookup kind) { return tableName(kind); }
} // namespace

Titles titles(GoodsLookup kind)
{
    switch (kind) {
    case GoodsLookup::Type: return {"类别编码", "类别名称"};
    case GoodsLookup::Address: return {"产地编码", "产地名称"};
    case GoodsLookup::Unit: break;
    }
    return {"单位编码", "单位名称"};
}

const QVector<GuardedText<Entry>> &textGuards(GoodsLookup kind)
{
    auto guardsOf = [](GoodsLookup k) {
        return QVector<GuardedText<Entry>>{{&Entry::code, "FCode", titles(k).code, TextKind::Code},
                                           {&Entry::name, "FName", titles(k).name, TextKind::Name}};
    };
    static const QVector<GuardedText<Entry>> type = guardsOf(GoodsLookup::Type);
    static const QVector<GuardedText<Entry>> address = guardsOf(GoodsLookup::Address);
    static const QVector<GuardedText<Entry>> unit = guardsOf(GoodsLookup::Unit);
    switch (kind) {
    case GoodsLookup::Type: return type;
    case GoodsLookup::Address: return address;
    case GoodsLookup::Unit: break;
    }
    return unit;
}

std::optional<HiddenCharacterFault<Entry>> hiddenCharacterFault(GoodsLookup kind, const Entry &e)
{
    return findHiddenCharacter(e, textGuards(kind));
}

QVector<Entry> list(Database &db, GoodsLookup kind)
{
    Rows q = db.exec(QStringLiteral("SELECT FID, FCode, FName FROM %1 ORDER BY FID").arg(table(kind)));
    QVector<Entry> out;
    while (q.next())
        out << Entry{q.value(0).toLongLong(), textOf(q.value(1)), textOf(q.value(2))};
    return out;
}

QStringList names(Database &db, GoodsLookup kind)
{
    Rows q = db.exec(QStringLiteral("SELECT FName FROM %1 ORDER BY FID").arg(table(kind)));
    QStringList out;
    while (q.next())
        out << textOf(q.value(0));
    return out;
}

Entry add(Database &db, GoodsLookup kind, const QString &code, const QString &name)
{
    Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO %1 (FCode, FName) VALUES (?, ?)").arg(table(kind)), {code, name});
    Rows q = db.exec(QStringLiteral("SELECT FID, FCode, FName FROM %1 WHERE FID = last_insert_rowid()").arg(table(kind)));
    Entry e;
    if (q.next())
        e = Entry{q.value(0).toLongLong(), textOf(q.value(1)), textOf(q.value(2))};
    t.commit();
    return e;
}

void update(Database &db, GoodsLookup kind, qint64 id, const QString &code, const QString &name)
{
    db.exec(QStringLiteral("UPDATE %1 SET FCode = ?, FName = ? WHERE FID = ?").arg(table(kind)), {code, name, id});
}

void remove(Database &db, GoodsLookup kind, qint64 id)
{
    db.exec(QStringLiteral("DELETE FROM %1 WHERE FID = ?").arg(table(kind)), {id});
}

} // namespace lookups
