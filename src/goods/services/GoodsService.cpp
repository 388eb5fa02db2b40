#include "goods/services/GoodsService.h"
#include "goods/services/PinyinInitial.h"
#include "core/Books.h"
#include "db/Database.h"

#include <QSqlError>


namespace {

const QString kSelectColumns = QStringLiteral(
    "SELECT FGoodsCode, FGoodsName, FGoodsZJF, FGoodsType, FGoodsAdd, FGoodsUnit, FGoodsInprice, FGoodsOutprice, "
    "FGoodsRemark FROM Qrx_YsyfGoods");

} // namespace

const QVector<GuardedText<GoodsRecord>> &goodsTextGuards()
{
    static const QVector<GuardedText<GoodsRecord>> guards{
        {&GoodsRecord::code, "FGoodsCode", "商品编号", TextKind::Code},
        {&GoodsRecord::name, "FGoodsName", "商品名称", TextKind::Name},
        {&GoodsRecord::mnemonic, "FGoodsZJF", "拼音简码", TextKind::Name},
        {&GoodsRecord::type, "FGoodsType", "商品类别", TextKind::Name},
        {&GoodsRecord::address, "FGoodsAdd", "商品产地", TextKind::Name},
        {&GoodsRecord::unit, "FGoodsUnit", "计量单位", TextKind::Name},
    };
    return guards;
}

bool goodsMnemonicAllowed(const QString &name, const QString &mnemonic)
{
    return !firstHiddenCharacter(mnemonic, TextKind::Name) || mnemonic == goodsInitials(name).trimmed();
}

std::optional<HiddenCharacterFault<GoodsRecord>> goodsHiddenCharacterFault(const GoodsRecord &g, bool newGoods)
{
    // The mnemonic answers to its own rule; where it breaks it, the name's rule names the
    // character.
    GoodsRecord checked = g;
    if (goodsMnemonicAllowed(g.name, g.mnemonic))
        checked.mnemonic.clear();
    return findHiddenCharacter(checked, goodsTextGuards(), newGoods ? nullptr : &GoodsRecord::code);
}

QStringList goodsListHeadings()
{
    return {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("助记符"),
            QStringLiteral("商品类别"), QStringLiteral("商品产地"), QStringLiteral("计量单位"),
            QStringLiteral("参考进价"), QStringLiteral("参考销价"), QStringLiteral("商品备注")};
}

const QVector<GoodsFilter> &goodsFilters()
{
    static const QVector<GoodsFilter> filters = {
        {QStringLiteral("按商品编码过滤"), QStringLiteral("FGoodsCode")},
        {QStringLiteral("按商品名称过滤"), QStringLiteral("FGoodsName")},
        {QStringLiteral("按助记符过滤"), QStringLiteral("FGoodsZJF")},
        {QStringLiteral("按商品类别过滤"), QStringLiteral("FGoodsType")},
        {QStringLiteral("按商品产地过滤"), QStringLiteral("FGoodsAdd")},
        {QStringLiteral("按计量单位过滤"), QStringLiteral("FGoodsUnit")},
    };
    return filters;
}

QString goodsFilterColumn(const QString &entry)
{
    const QString t = entry.trimmed();
    for (const GoodsFilter &f : goodsFilters())
        if (f.entry == t)
            return f.column;
    return QString();
}

namespace {

GoodsRecord recordFrom(const Rows &q)
{
    return {textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2)), textOf(q.value(3)), textOf(q.value(4)),
            textOf(q.value(5)), moneyOf(q.value(6)), moneyOf(q.value(7)), textOf(q.value(8))};
}

QVector<GoodsRecord> records(Database &db, const QString &sql, const QVariantList &binds = {})
{
    Rows q = db.exec(sql, binds);
    QVector<GoodsRecord> out;
    while (q.next())
        out << recordFrom(q);
    return out;
}

} // namespace

QVector<GoodsRecord> listGoods(Database &db) { return records(db, kSelectColumns + QStringLiteral(" ORDER BY FGoodsCode")); }

QVector<GoodsRecord> filterGoods(Database &db, const QString &column, const QString &text)
{
    // The column name comes from the fixed filter table, never from user text.
    QString col = goodsFilters().first().column;
    for (const GoodsFilter &f : goodsFilters())
        if (f.column == column)
            col = f.column;
    if (text.isEmpty())
        return records(db, kSelectColumns + QStringLiteral(" ORDER BY FGoodsID"));
    // The text is bound: "%" and "_" in it stay pattern wildcards, a quote is just a character.
    return records(db, kSelectColumns + QStringLiteral(" WHERE %1 LIKE ? ORDER BY FGoodsID").arg(col),
                   {QStringLiteral("%") + text + QStringLiteral("%")});
}

std::optional<GoodsRecord> loadGoods(Database &db, const QString &code)
{
    const QVector<GoodsRecord> r = records(db, kSelectColumns + QStringLiteral(" WHERE FGoodsCode = ?"), {code});
    if (r.isEmpty())
        return std::nullopt;
    return r.first();
}

std::optional<QString> storedGoodsName(Database &db, const QString &name)
{
    const QVariant v = db.scalar(
        QStringLiteral("SELECT FGoodsName FROM Qrx_YsyfGoods WHERE FGoodsName = ? COLLATE NOCASE ORDER BY FGoodsID"),
        {name});
    if (!v.isValid())
        return std::nullopt;
    return textOf(v);
}

void insertGoods(Database &db, const GoodsRecord &g)
{
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsZJF, FGoodsType, FGoodsAdd, "
                           "FGoodsUnit, FGoodsInprice, FGoodsOutprice, FGoodsRemark) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {g.code, g.name, g.mnemonic, g.type, g.address, g.unit, qlonglong(g.inPrice.cents()),
             qlonglong(g.outPrice.cents()), g.remark});
}

void insertGoodsRecords(Database &db, const QVector<GoodsRecord> &rows)
{
    Transaction t(db);
    Prepared insert(db, QStringLiteral("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsZJF, FGoodsType, "
                                       "FGoodsAdd, FGoodsUnit, FGoodsInprice, FGoodsOutprice, FGoodsRemark) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const GoodsRecord &g : rows)
        insert.run({g.code, g.name, g.mnemonic, g.type, g.address, g.unit, qlonglong(g.inPrice.cents()),
                    qlonglong(g.outPrice.cents()), g.remark});
    t.commit();
}

void updateGoods(Database &db, const GoodsRecord &g)
{
    Transaction t(db);
    db.exec(QStringLiteral("UPDATE Qrx_YsyfGoods SET FGoodsName = ?, FGoodsZJF = ?, FGoodsType = ?, FGoodsAdd = ?, "
                           "FGoodsUnit = ?, FGoodsInprice = ?, FGoodsOutprice = ?, FGoodsRemark = ? "
                           "WHERE FGoodsCode = ?"),
            {g.name, g.mnemonic, g.type, g.address, g.unit, qlonglong(g.inPrice.cents()), qlonglong(g.outPrice.cents()),
             g.remark, g.code});
    books::renameGoods(db, g.code, g.name, g.type, g.address, g.unit);
    t.commit();
}

bool goodsInUse(Database &db, const QString &code)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM Qrx_YsyfPayItem WHERE FGoodsId = ? LIMIT 1"), {code}).isValid();
}

int deleteGoods(Database &db, const QString &code)
{
    Rows q = db.exec(QStringLiteral("DELETE FROM Qrx_YsyfGoods WHERE FGoodsCode = ?"), {code});
    return q.numRowsAffected();
}
