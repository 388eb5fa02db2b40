#include "db/Schema.h"
#include "db/Database.h"

#include <QRegularExpression>

namespace schema {
namespace {

// text column limited to n characters
QString txt(const char *name, int n)
{
    return QStringLiteral("%1 TEXT CHECK (%1 IS NULL OR length(%1) <= %2)").arg(QLatin1String(name)).arg(n);
}
QString key(const char *name, int n = 0)
{
    QString s = QStringLiteral("%1 TEXT NOT NULL COLLATE NOCASE UNIQUE").arg(QLatin1String(name));
    if (n > 0)
        s += QStringLiteral(" CHECK (length(%1) <= %2)").arg(QLatin1String(name)).arg(n);
    return s;
}
QString money(const char *name)
{
    return QStringLiteral("%1 INTEGER NOT NULL DEFAULT 0").arg(QLatin1String(name));
}
QString table(const char *name, const QStringList &cols)
{
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(name), cols.join(QStringLiteral(", ")));
}
// A handler's documents in date and number order (the statistics of one handler).
// Sets made by earlier builds had it on FEmployeeId alone: upgradeIndexes.
const QString kEmployeeIndex =
    QStringLiteral("CREATE INDEX IX_Pay_Employee ON Qrx_YsyfPay (FEmployeeId, FPayDate, FPayId)");
const QString kAutoId = QStringLiteral("FID INTEGER PRIMARY KEY AUTOINCREMENT");

} // namespace

QStringList systemMarkerTables() { return {QStringLiteral("Qrx_YsyfSystem")}; }

QStringList accountSetMarkerTables()
{
    return {QStringLiteral("Qrx_YsyfSystem"), QStringLiteral("Qrx_YsyfCorp"), QStringLiteral("Qrx_YsyfEmployee"),
            QStringLiteral("Qrx_YsyfLogin"), QStringLiteral("Qrx_YsyfGoods"), QStringLiteral("Qrx_YsyfPay"),
            QStringLiteral("Qrx_YsyfPayItem"), QStringLiteral("Qrx_YsyfJz"), QStringLiteral("Qrx_YsyfJzItem"),
            QStringLiteral("Qrx_YsyfPrint")};
}

QStringList systemDatabaseStatements()
{
    return {
        QStringLiteral("PRAGMA application_id = 1363302489"), // 'QRXS'
        table("Qrx_YsyfSystem", {kAutoId, QStringLiteral("FDbName TEXT COLLATE NOCASE"), QStringLiteral("FDbPath TEXT")}),
    };
}

QStringList accountSetStatements()
{
    QStringList s;
    s << QStringLiteral("PRAGMA application_id = 1363302465"); // 'QRXA'
    s << table("Qrx_YsyfSystem",
               {QStringLiteral("FID INTEGER PRIMARY KEY"), txt("FCorpName", 50), txt("FCorpAddress", 100),
                txt("FCorpPhone", 30), txt("FCorpWeb", 30), txt("FYsdh", 8), txt("FYfdh", 8), txt("FJzdh", 8),
                QStringLiteral("FShowItem INTEGER"), QStringLiteral("FIsConnectNet INTEGER"),
                QStringLiteral("FSoftVer TEXT")});
    s << table("Qrx_YsyfCorp",
               {kAutoId, key("FCorpCode", 10), txt("FCorpName", 80), txt("FCorpBank", 100),
                txt("FCorpZhangHao", 30), txt("FCorpTax", 30), money("FCorpQCJE"), money("FCorpXYED"),
                txt("FCorpContactor", 20), txt("FCorpPhone", 20), txt("FCorpAddress", 100),
                txt("FCorpMailcode", 6), txt("FCorpRemark", 100), QStringLiteral("FCorpEmployeeId TEXT COLLATE NOCASE"),
                QStringLiteral("FCorpEmployeeName TEXT"), money("FCorpYssum"), money("FCorpYfsum")});
    s << table("Qrx_YsyfEmployee",
               {kAutoId, key("FCode"), QStringLiteral("FName TEXT"), txt("FPhone", 20), txt("FAddress", 100),
                txt("FRemark", 100)});
    s << table("Qrx_YsyfLogin",
               {key("FCode", 20), txt("FName", 10), txt("FPassWord", 20), txt("FRight", 6), txt("FRemark", 100)});
    s << table("Qrx_YsyfGoods",
               {QStringLiteral("FGoodsID INTEGER PRIMARY KEY AUTOINCREMENT"), key("FGoodsCode"),
                QStringLiteral("FGoodsName TEXT"), QStringLiteral("FGoodsZJF TEXT"), QStringLiteral("FGoodsType TEXT"),
                QStringLiteral("FGoodsAdd TEXT"), QStringLiteral("FGoodsUnit TEXT"), money("FGoodsInprice"),
                money("FGoodsOutprice"), txt("FGoodsRemark", 100)});
    for (const char *lookup : {"Qrx_YsyfGoodsType", "Qrx_YsyfGoodsAddress", "Qrx_YsyfGoodsUnit"})
        s << table(lookup, {kAutoId, key("FCode"), key("FName")});

    // Documents and their goods lines. Amounts are cents; quantities are exact decimals kept as text.
    s << table("Qrx_YsyfPay",
               {kAutoId, key("FPayId"), QStringLiteral("FPayDate TEXT"), QStringLiteral("FType TEXT"),
                QStringLiteral("FCorpId TEXT COLLATE NOCASE"), QStringLiteral("FCorpName TEXT"), money("FYsSum"),
                money("FYfSum"), QStringLiteral("FEmployeeId TEXT COLLATE NOCASE"), QStringLiteral("FEmployeeName TEXT"),
                QStringLiteral("FReturnDate TEXT"), QStringLiteral("FFinished TEXT NOT NULL DEFAULT '0'"),
                money("FFinishSum"), QStringLiteral("FJzId TEXT"), QStringLiteral("FShowItem TEXT"),
                txt("FRemark", 50), QStringLiteral("FQc INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("FInvoiceType TEXT"), QStringLiteral("FInvoiceId TEXT")});
    s << QStringLiteral("CREATE INDEX IX_Pay_Corp ON Qrx_YsyfPay (FCorpId, FPayDate)");
    s << kEmployeeIndex;
    s << QStringLiteral("CREATE INDEX IX_Pay_Return ON Qrx_YsyfPay (FFinished, FReturnDate)");
    // Date ranges over all partners in date and number order (the statistics).
    s << QStringLiteral("CREATE INDEX IX_Pay_Date ON Qrx_YsyfPay (FPayDate, FPayId)");
    // The lists of settlements of the documents that a settlement touched: numbering reads
    // them all (sets made by earlier builds lack it and read the table instead).
    s << QStringLiteral("CREATE INDEX IX_Pay_JzList ON Qrx_YsyfPay (FJzId) WHERE FJzId > ''");
    s << table("Qrx_YsyfPayItem",
               {kAutoId, QStringLiteral("FPayId TEXT NOT NULL COLLATE NOCASE"),
                QStringLiteral("FGoodsId TEXT COLLATE NOCASE"), QStringLiteral("FGoodsName TEXT"),
                QStringLiteral("FGoodsType TEXT"), QStringLiteral("FGoodsAdd TEXT"), QStringLiteral("FGoodsUnit TEXT"),
                QStringLiteral("FGoodsCount TEXT"), money("FGoodsPrice"), money("FYsSum"), money("FYfSum"),
                QStringLiteral("FRemark TEXT")});
    s << QStringLiteral("CREATE INDEX IX_PayItem_Pay ON Qrx_YsyfPayItem (FPayId)");
    s << QStringLiteral("CREATE INDEX IX_PayItem_Goods ON Qrx_YsyfPayItem (FGoodsId)");

    // Settlements and one line per settled document. FJzYfSum holds receipts, FJzYsSum payments.
    s << table("Qrx_YsyfJz",
               {kAutoId, key("FJzId"), QStringLiteral("FJzDate TEXT"), QStringLiteral("FJzMode TEXT"),
                QStringLiteral("FJzDanJuHao TEXT"), QStringLiteral("FJzCorpId TEXT COLLATE NOCASE"),
                QStringLiteral("FJzCorpName TEXT"), money("FJzYsSum"), money("FJzYfSum"),
                QStringLiteral("FJzEmployeeId TEXT COLLATE NOCASE"), QStringLiteral("FJzEmployeeName TEXT"),
                QStringLiteral("FRemark TEXT"), QStringLiteral("FShowItem TEXT")});
    s << QStringLiteral("CREATE INDEX IX_Jz_Corp ON Qrx_YsyfJz (FJzCorpId, FJzDate)");
    s << table("Qrx_YsyfJzItem",
               {kAutoId, QStringLiteral("FJzId TEXT NOT NULL COLLATE NOCASE"), QStringLiteral("FJzType TEXT"),
                QStringLiteral("FJzMode TEXT"), QStringLiteral("FJzDanJuHao TEXT"),
                QStringLiteral("FJzPayId TEXT COLLATE NOCASE"), money("FJzYsSum"), money("FJzYfSum"),
                QStringLiteral("FGoodsId TEXT COLLATE NOCASE"), QStringLiteral("FGoodsName TEXT"),
                QStringLiteral("FGoodType TEXT"), QStringLiteral("FGoodAddress TEXT"), QStringLiteral("FGoodUnit TEXT")});
    s << QStringLiteral("CREATE INDEX IX_JzItem_Jz ON Qrx_YsyfJzItem (FJzId)");
    s << QStringLiteral("CREATE INDEX IX_JzItem_Pay ON Qrx_YsyfJzItem (FJzPayId)");
    s << QStringLiteral("CREATE INDEX IX_JzItem_Goods ON Qrx_YsyfJzItem (FGoodsId)");

    // Voucher work tables: plain text rows of the last print of each kind.
    const QStringList docCols = {QStringLiteral("goodsname TEXT"), QStringLiteral("goodstype TEXT"),
                                 QStringLiteral("goodsaddr TEXT"), QStringLiteral("goodsunit TEXT"),
                                 QStringLiteral("amount TEXT"), QStringLiteral("price TEXT"),
                                 QStringLiteral("goodssum TEXT"), QStringLiteral("remark TEXT")};
    s << table("Qrx_YsyfReportYS", docCols);
    s << table("Qrx_YsyfReportYF", docCols);
    s << table("Qrx_YsyfReportJZ",
               {QStringLiteral("id TEXT"), QStringLiteral("type TEXT"), QStringLiteral("paydate TEXT"),
                QStringLiteral("yssum TEXT"), QStringLiteral("yfsum TEXT"), QStringLiteral("paysum TEXT")});

    s << table("Qrx_YsyfPrint",
               {key("FPrintType"), QStringLiteral("FPrintMarginLeft TEXT"), QStringLiteral("FPrintMarginRight TEXT"),
                QStringLiteral("FPrintMarginTop TEXT"), QStringLiteral("FPrintMarginBottom TEXT"),
                QStringLiteral("FPrintOrientation TEXT"), QStringLiteral("FPrintZoom TEXT")});

    // Seeds of a new default account set.
    s << QStringLiteral("INSERT INTO Qrx_YsyfSystem (FID, FCorpName, FCorpAddress, FCorpPhone, FCorpWeb, FYsdh, "
                        "FYfdh, FJzdh, FShowItem, FIsConnectNet, FSoftVer) VALUES (1, '', '', '', '', "
                        "'00000001', '00000001', '00000001', 1, 0, '%1')").arg(kSoftVer);
    s << QStringLiteral("INSERT INTO Qrx_YsyfLogin (FCode, FName, FPassWord, FRight) "
                        "VALUES ('001', '管理员', '', '111111')");
    for (int i = 1; i <= 10; ++i)
        s << QStringLiteral("INSERT INTO Qrx_YsyfPrint VALUES ('%1', '0.50', '0.50', '0.50', '0.50', '1', '0')").arg(i);
    return s;
}

int textLimit(const QString &table, const QString &column)
{
    const QString head = QStringLiteral("CREATE TABLE %1 (").arg(table);
    for (const QString &statement : accountSetStatements()) {
        if (!statement.startsWith(head))
            continue;
        const QString name = QRegularExpression::escape(column);
        const QRegularExpression limit(QStringLiteral("[(,] ?%1 TEXT[^,]*length\\(%1\\) <= (\\d+)\\)").arg(name));
        const QRegularExpressionMatch m = limit.match(statement);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    return 0;
}

void upgradeIndexes(Database &db)
{
    if (db.isReadOnly())
        return;
    const QVariant stored =
        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'IX_Pay_Employee'"));
    if (stored.toString() == kEmployeeIndex)
        return;
    try {
        Transaction tx(db);
        db.exec(QStringLiteral("DROP INDEX IF EXISTS IX_Pay_Employee"));
        db.exec(kEmployeeIndex);
        tx.commit();
    } catch (const SqlError &e) {
        if (!isWriteRefused(e))
            throw;
    }
}

int characterCount(const QString &text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

} // namespace schema
