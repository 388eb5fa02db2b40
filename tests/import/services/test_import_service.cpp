#include "ImportFixtures.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "import/services/ImportService.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using sheetimport::Outcome;

Q_DECLARE_METATYPE(ImportKind)
Q_DECLARE_METATYPE(sheetimport::Outcome)

namespace {

QString tableOf(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Corp: return QStringLiteral("Qrx_YsyfCorp");
    case ImportKind::Employee: return QStringLiteral("Qrx_YsyfEmployee");
    case ImportKind::Goods: break;
    }
    return QStringLiteral("Qrx_YsyfGoods");
}

// Every column of every row of a table, in the table's own order, NULL as "<null>".
QVector<QStringList> rowsOf(Database &db, const QString &sql)
{
    Rows q = db.exec(sql);
    QVector<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << row;
    }
    return rows;
}

// A row of the table with the code alone, as if entered earlier.
void storeCode(Database &db, ImportKind kind, const QString &code)
{
    switch (kind) {
    case ImportKind::Corp:
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES (?, '旧')"), {code});
        break;
    case ImportKind::Employee:
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES (?, '旧')"), {code});
        break;
    case ImportKind::Goods:
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName) VALUES (?, '旧')"), {code});
        break;
    }
}

} // namespace

// The import of partners, employees and goods from .xls files written by python3-xlwt.
class ImportServiceTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString file(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString failure = makeImportFixtures(m_dir.path());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Every column lands where its layout puts it: texts exactly as the cells hold them
    // (leading zeros, quotes, blanks, long digit strings), numbers of text columns as
    // their decimal text, money rounded half away from zero to cents, blank money 0.
    void partnerColumns()
    {
        TestEnv env;
        const sheetimport::Result r = sheetimport::importFile(env.db(), ImportKind::Corp, file("corp.xls"));
        QCOMPARE(r.outcome, Outcome::Imported);
        QCOMPARE(r.written, 3);
        const QVector<QStringList> rows = rowsOf(
            env.db(), "SELECT FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, FCorpTax, FCorpQCJE, FCorpXYED, "
                      "FCorpContactor, FCorpPhone, FCorpAddress, FCorpMailcode, FCorpRemark, FCorpEmployeeName, "
                      "FCorpEmployeeId, FCorpYssum, FCorpYfsum FROM Qrx_YsyfCorp ORDER BY FID");
        const QVector<QStringList> expected{
            {"007", "华东'公司", "工商银行", "6222020200112233445", "91310000MA1FL0XX", "1235", "0", "张三",
             "13800138000", "上海市\"浦东\"", "020000", " abc ", "李四", "<null>", "0", "0"},
            {"1", "123", "", "", "", "0", "500000", "", "0755-12345678", "", "518000", "", "<null>", "<null>", "0", "0"},
            {"a01", "乙公司", "", "", "", "-250", "1250", "", "", "", "", "", "<null>", "<null>", "0", "0"},
        };
        QCOMPARE(rows, expected);
        // The opening balance stays on the partner: no opening-balance document.
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
    }

    void employeeColumns()
    {
        TestEnv env;
        const sheetimport::Result r = sheetimport::importFile(env.db(), ImportKind::Employee, file("employee.xls"));
        QCOMPARE(r.outcome, Outcome::Imported);
        QCOMPARE(r.written, 3);
        const QVector<QStringList> expected{
            {"001", "张三", "13800138000", "北京市海淀区", "备注'甲"},
            {"02", "O'Neil", "", "", ""},
            {"3", "12.5", "0755-1234", " 空格 ", ""},
        };
        QCOMPARE(rowsOf(env.db(), "SELECT FCode, FName, FPhone, FAddress, FRemark FROM Qrx_YsyfEmployee ORDER BY FID"),
                 expected);
    }

    void goodsColumns()
    {
        TestEnv env;
        const sheetimport::Result r = sheetimport::importFile(env.db(), ImportKind::Goods, file("goods.xls"));
        QCOMPARE(r.outcome, Outcome::Imported);
        const QVector<QStringList> expected{
            {"A001", "螺丝钉", "XYZ", "没有的类别", "温州", "盒", "1250", "1235", "备注'一"},
            {"0002", "螺母", "", "", "", "", "0", "0", ""},
            {"3", "垫片", "", "五金", "宁波", "个", "268", "800", ""},
        };
        QCOMPARE(rowsOf(env.db(), "SELECT FGoodsCode, FGoodsName, FGoodsZJF, FGoodsType, FGoodsAdd, FGoodsUnit, "
                                  "FGoodsInprice, FGoodsOutprice, FGoodsRemark FROM Qrx_YsyfGoods ORDER BY FGoodsID"),
                 expected);
        // Lookup texts are written as they stand; the lookup lists are not touched.
        QCOMPARE(env.count("Qrx_YsyfGoodsType"), 0);
    }

    // The checking pass and the all-or-nothing writing, for every layout.
    void outcomes_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("stored"); // a code in the table before the import
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("written");
        const QVector<QPair<const char *, ImportKind>> kinds{
            {"corp", ImportKind::Corp}, {"employee", ImportKind::Employee}, {"goods", ImportKind::Goods}};
        for (const auto &[name, kind] : kinds) {
            auto row = [&](const char *what, const QString &fixture, const QString &stored, Outcome o, int r,
                           const QString &code, int written) {
                QTest::addRow("%s: %s", name, what) << kind << fixture << stored << o << r << code << written;
            };
            row("two rows", "ok.xls", "", Outcome::Imported, 0, "", 2);
            row("empty sheet", "empty.xls", "", Outcome::Imported, 0, "", 0);
            row("blank row in the middle", "blank-row.xls", "", Outcome::EmptyCode, 2, "", 0);
            row("empty code", "empty-code.xls", "", Outcome::EmptyCode, 2, "", 0);
            row("empty name", "empty-name.xls", "", Outcome::EmptyName, 2, "", 0);
            row("code of blanks is a code", "spaces.xls", "", Outcome::Imported, 0, "", 1);
            row("date code", "date-code.xls", "", Outcome::Imported, 0, "", 1);
            row("code in the table, other case", "ok.xls", "k2", Outcome::ExistingCode, 2, "k2", 0);
            row("code twice in the sheet", "twice.xls", "", Outcome::Failed, 0, "", 0);
            row("code twice, rows before stay out", "twice.xls", "OLD", Outcome::Failed, 0, "", 0);
            row("text file", "plain.xls", "", Outcome::Unreadable, 0, "", 0);
            row("xlsx named .xls", "book.xlsx.xls", "", Outcome::Unreadable, 0, "", 0);
            row("missing file", "missing.xls", "", Outcome::Unreadable, 0, "", 0);
        }
        QTest::addRow("corp: number code 1 meets 1") << ImportKind::Corp << "corp.xls" << "1" << Outcome::ExistingCode
                                                     << 2 << "1" << 0;
        QTest::addRow("corp: code longer than 10") << ImportKind::Corp << "long-corp.xls" << "" << Outcome::Failed << 0
                                                   << "" << 0;
        QTest::addRow("employee: phone longer than 20") << ImportKind::Employee << "long-employee.xls" << ""
                                                        << Outcome::Failed << 0 << "" << 0;
        QTest::addRow("goods: remark longer than 100") << ImportKind::Goods << "long-goods.xls" << "" << Outcome::Failed
                                                       << 0 << "" << 0;
        QTest::addRow("corp: text in the opening balance") << ImportKind::Corp << "bad-money-corp.xls" << ""
                                                           << Outcome::Failed << 0 << "" << 0;
        QTest::addRow("goods: grouped digits in a price") << ImportKind::Goods << "bad-money-goods.xls" << ""
                                                          << Outcome::Failed << 0 << "" << 0;
        QTest::addRow("employee: columns after E are not read") << ImportKind::Employee << "bad-money-corp.xls" << ""
                                                                << Outcome::Imported << 0 << "" << 2;
    }

    void outcomes()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QString, fixture);
        QFETCH(QString, stored);
        QFETCH(Outcome, outcome);
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(int, written);
        TestEnv env;
        if (!stored.isEmpty())
            storeCode(env.db(), kind, stored);
        const int before = env.count(tableOf(kind));
        const sheetimport::Result r = sheetimport::importFile(env.db(), kind, file(fixture));
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.row, row);
        QCOMPARE(r.code, code);
        QCOMPARE(r.written, written);
        QCOMPARE(env.count(tableOf(kind)), before + written);
        if (outcome == Outcome::Failed || outcome == Outcome::Unreadable)
            QVERIFY(!r.detail.isEmpty());
        QVERIFY(!env.db().inTransaction());
    }

    // A second run of the same file stops at its first row; nothing is written twice.
    void sameFileTwice()
    {
        TestEnv env;
        for (ImportKind kind : {ImportKind::Corp, ImportKind::Employee, ImportKind::Goods}) {
            const QString name = kind == ImportKind::Corp ? "corp.xls" : kind == ImportKind::Employee ? "employee.xls"
                                                                                                      : "goods.xls";
            QCOMPARE(sheetimport::importFile(env.db(), kind, file(name)).outcome, Outcome::Imported);
            const sheetimport::Result again = sheetimport::importFile(env.db(), kind, file(name));
            QCOMPARE(again.outcome, Outcome::ExistingCode);
            QCOMPARE(again.row, 1);
            QCOMPARE(again.code, kind == ImportKind::Corp ? QStringLiteral("007")
                                 : kind == ImportKind::Employee ? QStringLiteral("001") : QStringLiteral("A001"));
            QCOMPARE(env.count(tableOf(kind)), 3);
        }
    }

    // The rules of amount and price cells.
    void amounts_data()
    {
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<QString>("expected"); // "" = refused
        QTest::newRow("three decimals") << true << 12.345 << "12.345" << false << "12.35";
        QTest::newRow("half of a cent below zero") << true << -0.005 << "-0.005" << false << "-0.01";
        QTest::newRow("binary fraction") << true << 2.675 << "2.675" << false << "2.68";
        QTest::newRow("blank") << false << 0.0 << "" << false << "0.00";
        QTest::newRow("blanks") << false << 0.0 << "   " << false << "0.00";
        QTest::newRow("number as text") << false << 0.0 << " 12.5 " << false << "12.50";
        QTest::newRow("letters") << false << 0.0 << "12元" << false << "";
        QTest::newRow("date") << false << 0.0 << "2024-02-29" << true << "";
        QTest::newRow("beyond money") << true << 1e21 << "1000000000000000000000" << false << "";
    }

    void amounts()
    {
        QFETCH(bool, isNumber);
        QFETCH(double, number);
        QFETCH(QString, text);
        QFETCH(bool, isDate);
        QFETCH(QString, expected);
        xls::Cell cell{text, isNumber, number, isDate};
        const std::optional<Money> m = sheetimport::cellAmount(cell);
        QCOMPARE(m ? m->format() : QString(), expected);
    }
};
QRX_TEST_CLASS(ImportServiceTest)

#include "test_import_service.moc"
