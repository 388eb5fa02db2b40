#include "ImportFixtures.h"
#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "import/services/ImportService.h"
#include "masterdata/services/CorpService.h"
#include "masterdata/services/EmployeeService.h"
#include "spreadsheet/Xls.h"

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
        const QVector<QStringList> rows =
            env.rows("SELECT FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, FCorpTax, FCorpQCJE, FCorpXYED, "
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
        QCOMPARE(env.rows("SELECT FCode, FName, FPhone, FAddress, FRemark FROM Qrx_YsyfEmployee ORDER BY FID"),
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
        QCOMPARE(env.rows("SELECT FGoodsCode, FGoodsName, FGoodsZJF, FGoodsType, FGoodsAdd, FGoodsUnit, "
                          "FGoodsInprice, FGoodsOutprice, FGoodsRemark FROM Qrx_YsyfGoods ORDER BY FGoodsID"),
                 expected);
        // Lookup texts are written as they stand; the lookup lists are not touched.
        QCOMPARE(env.count("Qrx_YsyfGoodsType"), 0);
    }

    // The checking pass, the cells taken in and the all-or-nothing writing, for every
    // layout: the outcome, the row and column it names and the cause it gives.
    void outcomes_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("stored"); // a code in the table before the import
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("written");
        struct Kind {
            const char *name;
            ImportKind kind;
            QString codeTitle, nameTitle;
        };
        const QVector<Kind> kinds{{"corp", ImportKind::Corp, "单位编号", "单位名称"},
                                  {"employee", ImportKind::Employee, "员工编号", "员工姓名"},
                                  {"goods", ImportKind::Goods, "商品编号", "商品名称"}};
        const QString &control = kControlRefusal;
        const QString &invisible = kInvisibleInCodeRefusal;
        const QString &invisibleInName = kInvisibleInNameRefusal;
        const QString beyond15 = QStringLiteral("是超过15位数字的数值（6222021001123457000），电子表格只能保存数值的前15位数字，"
                                                "导入后会与原来输入的不同。请在电子表格中把这一列设置为文本格式，重新输入后再导入。");
        for (const Kind &k : kinds) {
            auto row = [&](const char *what, const QString &fixture, const QString &stored, Outcome o, int r, int c,
                           const QString &code, const QString &cause, int written) {
                QTest::addRow("%s: %s", k.name, what) << k.kind << fixture << stored << o << r << c << code << cause
                                                      << written;
            };
            const QString codeAt2 = "第2行A列（" + k.codeTitle + "）";
            const QString nameAt2 = "第2行B列（" + k.nameTitle + "）";
            row("two rows", "ok.xls", "", Outcome::Imported, 0, 0, "", "", 2);
            row("empty sheet", "empty.xls", "", Outcome::Imported, 0, 0, "", "", 0);
            row("blank row in the middle", "blank-row.xls", "", Outcome::EmptyCode, 2, 1, "", "", 0);
            row("empty code", "empty-code.xls", "", Outcome::EmptyCode, 2, 1, "", "", 0);
            row("empty name", "empty-name.xls", "", Outcome::EmptyName, 2, 2, "", "", 0);
            row("code of blanks", "spaces.xls", "", Outcome::EmptyCode, 1, 1, "",
                "第1行A列（" + k.codeTitle + "）只有空格等空白字符。", 0);
            row("code of blanks after a good row", "blank-code.xls", "", Outcome::EmptyCode, 2, 1, "",
                codeAt2 + "只有空格等空白字符。", 0);
            row("name of ideographic blanks", "blank-name.xls", "", Outcome::EmptyName, 2, 2, "",
                nameAt2 + "只有空格等空白字符。", 0);
            row("tab in a code", "tab-code.xls", "", Outcome::BadCell, 2, 1, "", codeAt2 + "中有控制字符（制表符）" + control,
                0);
            row("line feed in a name", "newline-name.xls", "", Outcome::BadCell, 2, 2, "",
                nameAt2 + "中有控制字符（换行符）" + control, 0);
            row("NUL in a code", "nul-code.xls", "", Outcome::BadCell, 2, 1, "",
                codeAt2 + "中有控制字符（空字符NUL）" + control, 0);
            row("escape in a name", "escape-name.xls", "", Outcome::BadCell, 2, 2, "",
                nameAt2 + "中有控制字符（U+001B）" + control, 0);
            row("zero-width space in a code", "zwsp-code.xls", "", Outcome::BadCell, 2, 1, "",
                codeAt2 + "中有不可见字符（零宽空格U+200B）" + invisible, 0);
            row("U+FEFF in a name", "bom-name.xls", "", Outcome::BadCell, 2, 2, "",
                nameAt2 + "中有不可见字符（U+FEFF）" + invisibleInName, 0);
            row("joiners that names need", "joiner-names.xls", "", Outcome::Imported, 0, 0, "", "", 2);
            row("code of 19 digits typed as a number", "long-number-code.xls", "", Outcome::BadCell, 2, 1, "",
                codeAt2 + beyond15, 0);
            row("date code", "date-code.xls", "", Outcome::Imported, 0, 0, "", "", 1);
            row("code in the table, other case", "ok.xls", "k2", Outcome::ExistingCode, 2, 0, "k2", "", 0);
            row("code twice in the sheet", "twice.xls", "", Outcome::CodeTwice, 3, 0, "x1",
                "第1行和第3行的" + k.codeTitle + "相同：x1。", 0);
            row("code twice, rows before stay out", "twice.xls", "OLD", Outcome::CodeTwice, 3, 0, "x1",
                "第1行和第3行的" + k.codeTitle + "相同：x1。", 0);
            row("text file", "plain.xls", "", Outcome::Unreadable, 0, 0, "", "文件不是有效的电子表格(*.xls)文件", 0);
            row("xlsx named .xls", "book.xlsx.xls", "", Outcome::Unreadable, 0, 0, "",
                "这是Excel 2007及以后版本的工作簿(*.xlsx)，请在Excel中另存为“Excel 97-2003 工作簿(*.xls)”后再试", 0);
            row("formula", "formula.xls", "", Outcome::Unreadable, 0, 0, "",
                "第一个工作表的第2行B列是公式，请在Excel中把公式转换成数值（复制后“选择性粘贴”为数值）再试", 0);
            row("missing file", "missing.xls", "", Outcome::Unreadable, 0, 0, "", "找不到文件", 0);
        }
        const QString notAmount = QStringLiteral("不是金额，金额只能填写数字（不带千位分隔符和货币符号）。");
        const QString range = QStringLiteral("超出了允许的范围（-10,000,000,000,000.00至10,000,000,000,000.00）。");
        auto add = [](const char *what, ImportKind kind, const QString &fixture, const QString &stored, Outcome o,
                      int r, int c, const QString &code, const QString &cause, int written) {
            QTest::addRow("%s", what) << kind << fixture << stored << o << r << c << code << cause << written;
        };
        add("corp: number code 1 meets 1", ImportKind::Corp, "corp.xls", "1", Outcome::ExistingCode, 2, 0, "1", "", 0);
        add("corp: code longer than 10", ImportKind::Corp, "long-corp.xls", "", Outcome::BadCell, 2, 1, "",
            "第2行A列（单位编号）有11个字，超过了这一项最多10个字的长度。", 0);
        add("employee: phone longer than 20", ImportKind::Employee, "long-employee.xls", "", Outcome::BadCell, 2, 3, "",
            "第2行C列（联系电话）有21个字，超过了这一项最多20个字的长度。", 0);
        add("goods: remark longer than 100", ImportKind::Goods, "long-goods.xls", "", Outcome::BadCell, 2, 9, "",
            "第2行I列（商品备注）有101个字，超过了这一项最多100个字的长度。", 0);
        add("corp: a remark of 20000 characters", ImportKind::Corp, "long-remark-corp.xls", "", Outcome::BadCell, 2, 12,
            "", "第2行L列（备注）有20000个字，超过了这一项最多100个字的长度。", 0);
        add("corp: NUL in a remark", ImportKind::Corp, "nul-remark-corp.xls", "", Outcome::BadCell, 2, 12, "",
            "第2行L列（备注）中有空字符NUL，请删除后再导入。", 0);
        add("corp: bank account of 19 digits typed as a number", ImportKind::Corp, "long-account-corp.xls", "",
            Outcome::BadCell, 2, 4, "", "第2行D列（银行帐号）" + beyond15, 0);
        add("corp: zero-width space in a bank account", ImportKind::Corp, "zwsp-account-corp.xls", "", Outcome::BadCell,
            2, 4, "", "第2行D列（银行帐号）中有不可见字符（零宽空格U+200B）" + invisible, 0);
        add("corp: right-to-left mark in a handler", ImportKind::Corp, "rlm-handler-corp.xls", "", Outcome::BadCell, 2,
            13, "", "第2行M列（经办人）中有不可见字符（U+200F）" + invisibleInName, 0);
        add("employee: zero-width space in a phone number", ImportKind::Employee, "zwsp-phone-employee.xls", "",
            Outcome::BadCell, 2, 3, "", "第2行C列（联系电话）中有不可见字符（零宽空格U+200B）" + invisible, 0);
        add("goods: lone joiner in a unit", ImportKind::Goods, "zwj-unit-goods.xls", "", Outcome::BadCell, 2, 6, "",
            "第2行F列（计量单位）中有不可见字符（零宽连接符U+200D）" + invisibleInName, 0);
        add("corp: text in the opening balance", ImportKind::Corp, "bad-money-corp.xls", "", Outcome::BadCell, 2, 6, "",
            "第2行F列（期初金额）“abc”" + notAmount, 0);
        add("corp: grouped digits typed as text", ImportKind::Corp, "grouped-money-corp.xls", "", Outcome::BadCell, 2, 6,
            "", "第2行F列（期初金额）“1,234.50”" + notAmount, 0);
        add("corp: TRUE as a credit limit", ImportKind::Corp, "true-money-corp.xls", "", Outcome::BadCell, 2, 7, "",
            "第2行G列（信用额度）是逻辑值TRUE，不是金额。", 0);
        add("goods: grouped digits in a price", ImportKind::Goods, "bad-money-goods.xls", "", Outcome::BadCell, 2, 8, "",
            "第2行H列（参考销价）“1,000”" + notAmount, 0);
        add("corp: opening balance above the cap", ImportKind::Corp, "cap-corp.xls", "", Outcome::BadCell, 2, 6, "",
            "第2行F列（期初金额）的金额10000000000000.01" + range, 0);
        add("goods: price below the cap", ImportKind::Goods, "cap-goods.xls", "", Outcome::BadCell, 2, 8, "",
            "第2行H列（参考销价）的金额-10000000000000.01" + range, 0);
        add("employee: columns after E are not read", ImportKind::Employee, "bad-money-corp.xls", "", Outcome::Imported,
            0, 0, "", "", 2);
    }

    void outcomes()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QString, fixture);
        QFETCH(QString, stored);
        QFETCH(Outcome, outcome);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, code);
        QFETCH(QString, cause);
        QFETCH(int, written);
        TestEnv env;
        if (!stored.isEmpty())
            storeCode(env.db(), kind, stored);
        const int before = env.count(tableOf(kind));
        const sheetimport::Result r = sheetimport::importFile(env.db(), kind, file(fixture));
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.row, row);
        QCOMPARE(r.column, column);
        QCOMPARE(r.code, code);
        QCOMPARE(r.cause, cause);
        QCOMPARE(r.firstRow, outcome == Outcome::CodeTwice ? 1 : 0);
        QCOMPARE(r.written, written);
        QCOMPARE(env.count(tableOf(kind)), before + written);
        QVERIFY(!env.db().inTransaction());
    }

    // A number of a text column is stored as the sheet shows it in its format: with its
    // leading zeros and literal text (0007, 138-0013-8000), its decimals (03.50), as a
    // percent (50%) or a date (2026/12/1), in General (0.3, whole numbers with all their
    // digits); an amount stays the number it is.
    void numbersAsTheSheetShowsThem()
    {
        TestEnv env;
        const sheetimport::Result r = sheetimport::importFile(env.db(), ImportKind::Corp, file("padded-corp.xls"));
        QCOMPARE(r.outcome, Outcome::Imported);
        const QVector<QStringList> expected{
            {"0007", "甲", "", "123456789012345", "", "1200", "0", "", "138-0013-8000", "", "020000", "7", "<null>"},
            {"12345", "C042", "", "", "", "0", "0", "", "", "", "", "", "<null>"},
            {"F3", "格式", "03.50", "50%", "2026/12/1", "123450", "1235", "7.00", "123456789012", "6:00 PM", "0.5", "0.3",
             "<null>"},
        };
        QCOMPARE(env.rows("SELECT FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, FCorpTax, FCorpQCJE, FCorpXYED, "
                          "FCorpContactor, FCorpPhone, FCorpAddress, FCorpMailcode, FCorpRemark, FCorpEmployeeName "
                          "FROM Qrx_YsyfCorp ORDER BY FID"),
                 expected);
        // The padded code is the code: the same file again meets it.
        const sheetimport::Result again = sheetimport::importFile(env.db(), ImportKind::Corp, file("padded-corp.xls"));
        QCOMPARE(again.outcome, Outcome::ExistingCode);
        QCOMPARE(again.code, QStringLiteral("0007"));
    }

    // Whole numbers whose digits a spreadsheet does not keep (more than 15 of them) are
    // refused in a text column, naming row and column; other numbers come in as the
    // formula bar shows them, with all the digits typed.
    void numbersBeyondFifteenDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("15 nines") << 999999999999999.0 << "999999999999999";
        QTest::newRow("10^15") << 1e15 << "";
        QTest::newRow("-10^15") << -1e15 << "";
        QTest::newRow("19-digit account") << 6222021001123456789.0 << "";
        QTest::newRow("17 significant digits") << 0.1 + 0.2 << "0.3";
        QTest::newRow("15 significant digits") << 0.123456789012345 << "0.123456789012345";
        QTest::newRow("tiny") << 1e-20 << "1E-20";
        QTest::newRow("12 digits") << 123456789012.0 << "123456789012";
        QTest::newRow("phone") << 13800138000.0 << "13800138000";
    }
    void numbersBeyondFifteenDigits()
    {
        QFETCH(double, value);
        QFETCH(QString, stored);
        TestEnv env;
        const xls::Cell cell{xls::numberText(value), true, value};
        const xls::Sheet sheet{QStringLiteral("Sheet1"),
                               {{xls::Cell{QStringLiteral("E1")}, xls::Cell{QStringLiteral("甲")}},
                                {xls::Cell{QStringLiteral("E2")}, xls::Cell{QStringLiteral("乙")}, xls::Cell{}, cell}}};
        const sheetimport::Result r = sheetimport::importSheet(env.db(), ImportKind::Employee, sheet);
        if (stored.isEmpty()) {
            QCOMPARE(r.outcome, Outcome::BadCell);
            QCOMPARE(r.row, 2);
            QCOMPARE(r.column, 4);
            QVERIFY2(r.cause.startsWith(QStringLiteral("第2行D列（家庭地址）是超过15位数字的数值")), qPrintable(r.cause));
            QVERIFY2(r.cause.contains(QStringLiteral("设置为文本格式")), qPrintable(r.cause));
            QCOMPARE(env.count("Qrx_YsyfEmployee"), 0);
        } else {
            QCOMPARE(r.outcome, Outcome::Imported);
            QCOMPARE(env.value("SELECT FAddress FROM Qrx_YsyfEmployee WHERE FCode = 'E2'").toString(), stored);
        }
    }

    // Amounts at the cap (either sign) come in; one cent beyond it is refused above.
    void amountsAtTheCap()
    {
        TestEnv env;
        for (ImportKind kind : {ImportKind::Corp, ImportKind::Goods}) {
            QString error;
            std::optional<xls::Sheet> sheet =
                xls::readFirstSheet(file(kind == ImportKind::Corp ? "cap-corp.xls" : "cap-goods.xls"), &error);
            QVERIFY2(sheet, qPrintable(error));
            sheet->rows.removeLast(); // the row beyond the cap
            QCOMPARE(sheetimport::importSheet(env.db(), kind, *sheet).outcome, Outcome::Imported);
        }
        QCOMPARE(env.rows("SELECT FCorpQCJE, FCorpXYED FROM Qrx_YsyfCorp"),
                 (QVector<QStringList>{{"1000000000000000", "-1000000000000000"}}));
        QCOMPARE(env.rows("SELECT FGoodsInprice, FGoodsOutprice FROM Qrx_YsyfGoods"),
                 (QVector<QStringList>{{"1000000000000000", "-1000000000000000"}}));
    }

    // Long texts are read whole and stored whole where the column has no limit; a
    // text at its column's limit passes.
    void longTextsComeWhole()
    {
        TestEnv env;
        const sheetimport::Result r = sheetimport::importFile(env.db(), ImportKind::Goods, file("long-names.xls"));
        QCOMPARE(r.outcome, Outcome::Imported);
        QCOMPARE(env.value("SELECT FGoodsName FROM Qrx_YsyfGoods").toString(), QString(20000, u'货'));
        QCOMPARE(env.value("SELECT FGoodsZJF FROM Qrx_YsyfGoods").toString(), QString(16500, u'z'));
        QCOMPARE(env.value("SELECT FGoodsRemark FROM Qrx_YsyfGoods").toString(), QString(100, u'注'));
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

    // The employee list's own export of more rows than a sheet holds goes on onto a
    // second sheet headed again: imported, every row of both sheets comes in, or none,
    // and a refusal names the sheet of its row.
    void ownExportOverTwoSheets()
    {
        constexpr int kRows = xls::kSheetRows + 64; // beyond the first sheet's 65,535 records
        const auto writeExport = [this](const QString &name, const std::function<QString(int)> &nameOf) {
            xls::SheetWriter writer(QStringLiteral("Sheet 1"), 1);
            const QStringList headings = employee::listHeadings();
            writer.nextRow(int(headings.size()));
            for (int c = 0; c < headings.size(); ++c)
                writer.text(c, headings[c]);
            for (int i = 1; i <= kRows; ++i) {
                writer.nextRow(2);
                writer.text(0, QStringLiteral("E%1").arg(i, 6, 10, QChar(u'0')));
                writer.text(1, nameOf(i));
            }
            QString error;
            const bool written = writer.write(file(name), &error);
            return written ? QString() : error;
        };
        QCOMPARE(writeExport(QStringLiteral("two-sheets.xls"), [](int i) { return QStringLiteral("员工%1").arg(i); }), QString());
        // Row 40 of the second sheet (after its heading) is record 65,535 + 39.
        QCOMPARE(writeExport(QStringLiteral("two-sheets-blank.xls"),
                             [](int i) { return i == xls::kSheetRows - 1 + 39 ? QString() : QStringLiteral("员工"); }),
                 QString());
        {
            TestEnv env;
            const sheetimport::Result r = sheetimport::importFile(env.db(), ImportKind::Employee, file("two-sheets.xls"));
            QCOMPARE(r.outcome, Outcome::Imported);
            QCOMPARE(r.written, kRows);
            QCOMPARE(env.db().scalar(QStringLiteral("SELECT count(*) FROM Qrx_YsyfEmployee")).toInt(), kRows);
            QCOMPARE(env.db().scalar(QStringLiteral("SELECT FName FROM Qrx_YsyfEmployee WHERE FCode = ?"),
                                     {QStringLiteral("E%1").arg(kRows, 6, 10, QChar(u'0'))}).toString(),
                     QStringLiteral("员工%1").arg(kRows));
        }
        {
            TestEnv env;
            const sheetimport::Result r =
                sheetimport::importFile(env.db(), ImportKind::Employee, file("two-sheets-blank.xls"));
            QCOMPARE(r.outcome, Outcome::EmptyName);
            QCOMPARE(r.row, 40);
            QCOMPARE(r.sheet, QStringLiteral("Sheet 2"));
            QCOMPARE(env.count(QStringLiteral("Qrx_YsyfEmployee")), 0);
        }
    }

    // Further sheets of the goods list's own export, small as they come after a user's
    // edits: every sheet that starts with the list's headings comes in, whatever the
    // length of the sheets before it; a sheet of anything else with data is left out and
    // said, an empty one passed over; a hidden sheet that would come in refuses the
    // import, naming it (a hidden one that would not is left out and said); a refusal
    // on a further sheet names it. All rows or none.
    void furtherSheets_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("lines"); // sheetLines
        QTest::addColumn<QString>("sheet"); // the sheet a refusal names
        QTest::addColumn<QString>("cause");
        QTest::newRow("a short first sheet, a second one, notes, an empty sheet")
            << "goods-sheets.xls" << Outcome::Imported << 3
            << "已导入工作表“Sheet 1”：2行\n已导入工作表“Sheet 2”：1行\n"
               "未导入工作表“说明”（1行）：它的第一行不是列表的标题行。"
            << "" << "";
        QTest::newRow("a hidden sheet of the list")
            << "goods-hidden-sheet.xls" << Outcome::HiddenSheet << 0 << "" << "Sheet 2"
            << "工作表“Sheet 2”是隐藏的工作表，它以列表的标题行开头，导入时会读入它的2行数据，但在电子表格中看不到它。"
               "请在电子表格中取消隐藏这个工作表（要导入它的数据）或删除它（不导入），保存后再导入。";
        QTest::newRow("a hidden first sheet")
            << "goods-hidden-first.xls" << Outcome::HiddenSheet << 0 << "" << "旧"
            << "工作表“旧”是隐藏的工作表，它是第一个工作表，导入时会读入它的1行数据，但在电子表格中看不到它。"
               "请在电子表格中取消隐藏这个工作表（要导入它的数据）或删除它（不导入），保存后再导入。";
        QTest::newRow("a hidden sheet of notes")
            << "goods-hidden-notes.xls" << Outcome::Imported << 1
            << "已导入工作表“Sheet 1”：1行\n未导入工作表“备用”（3行）：它是隐藏的工作表，而且第一行不是列表的标题行。" << "" << "";
        QTest::newRow("a code of the first sheet again on the second")
            << "goods-sheets-twice.xls" << Outcome::CodeTwice << 0 << "" << "Sheet 2"
            << "第2行和工作表“Sheet 2”第3行的商品编号相同：g1。";
        QTest::newRow("a further sheet that cannot be read")
            << "goods-formula-sheet.xls" << Outcome::Unreadable << 0 << "" << ""
            << "第2个工作表的第2行B列是公式，请在Excel中把公式转换成数值（复制后“选择性粘贴”为数值）再试";
    }
    void furtherSheets()
    {
        QFETCH(QString, fixture);
        QFETCH(Outcome, outcome);
        QFETCH(int, written);
        QFETCH(QString, lines);
        QFETCH(QString, sheet);
        QFETCH(QString, cause);
        TestEnv env;
        const sheetimport::Result r = sheetimport::importFile(env.db(), ImportKind::Goods, file(fixture));
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.written, written);
        QCOMPARE(env.count(QStringLiteral("Qrx_YsyfGoods")), written);
        QCOMPARE(sheetimport::sheetLines(r), lines);
        QCOMPARE(r.sheet, sheet);
        QCOMPARE(r.cause, cause);
    }

    // A number in General in a text column is stored with the digits typed, as the
    // spreadsheet's formula bar shows them (15 significant digits, no exponent where
    // the number has none), not cut to what a narrow cell shows in General.
    void generalNumbersAsTyped()
    {
        TestEnv env;
        const sheetimport::Result r = sheetimport::importFile(env.db(), ImportKind::Corp, file("general-numbers-corp.xls"));
        QCOMPARE(r.outcome, Outcome::Imported);
        QCOMPARE(env.rows("SELECT FCorpBank, FCorpZhangHao, FCorpTax, FCorpContactor, FCorpPhone, FCorpAddress, "
                          "FCorpRemark, FCorpEmployeeName FROM Qrx_YsyfCorp ORDER BY FID"),
                 (QVector<QStringList>{{"3.14159265358979", "1234567.891234", "0.000123456789", "0.000000001234",
                                        "123456789012.5", "-0.5", "1E-20", "1.5E-10"},
                                       {"0.3", "123456789012345", "1234567.89123457", "", "", "", "", "<null>"}}));
    }

    // Codes and names lose the blanks around them, as the entry windows' do, and the
    // checks against the sheet and the table compare them so; other texts keep theirs.
    // A logical cell of a text column is the text the spreadsheet shows.
    void codesAndNamesWithoutBlanks()
    {
        auto text = [](const QString &t) { return xls::Cell{t}; };
        const xls::Cell truth{QStringLiteral("1"), true, 1, false, false, true};
        const xls::Cell falsity{QStringLiteral("0"), true, 0, false, false, true};
        auto sheetOf = [](const QVector<QVector<xls::Cell>> &rows) { return xls::Sheet{QStringLiteral("Sheet1"), rows}; };
        {
            TestEnv env;
            const xls::Sheet sheet = sheetOf({{text("ZZ1 "), text(" 华东商贸\u3000"), text(" 银行 ")},
                                              {text(" ZZ2"), truth, falsity}});
            QCOMPARE(sheetimport::importSheet(env.db(), ImportKind::Corp, sheet).outcome, Outcome::Imported);
            QCOMPARE(env.rows("SELECT FCorpCode, FCorpName, FCorpBank FROM Qrx_YsyfCorp ORDER BY FID"),
                     (QVector<QStringList>{{"ZZ1", "华东商贸", " 银行 "}, {"ZZ2", "TRUE", "FALSE"}}));
            // Stored again under the code the entry window reads.
            corp::CorpData edited;
            edited.code = QStringLiteral("ZZ1");
            edited.name = QStringLiteral("华东商贸");
            QCOMPARE(corp::updateCorp(env.db(), edited, QDate(2026, 12, 13)).status, corp::SaveStatus::Saved);
            // A code stored already, or met above, with blanks around it.
            const sheetimport::Result stored =
                sheetimport::importSheet(env.db(), ImportKind::Corp, sheetOf({{text(" zz1 "), text("新")}}));
            QCOMPARE(stored.outcome, Outcome::ExistingCode);
            QCOMPARE(stored.code, QStringLiteral("ZZ1"));
            const sheetimport::Result twice = sheetimport::importSheet(
                env.db(), ImportKind::Corp, sheetOf({{text("N1"), text("甲")}, {text("n1 "), text("乙")}}));
            QCOMPARE(twice.outcome, Outcome::CodeTwice);
            QCOMPARE(twice.row, 2);
            QCOMPARE(env.count("Qrx_YsyfCorp"), 2);
        }
        for (ImportKind kind : {ImportKind::Employee, ImportKind::Goods}) {
            TestEnv env;
            const xls::Sheet sheet = sheetOf({{text(" E1 "), text(" 张三 ")}});
            QCOMPARE(sheetimport::importSheet(env.db(), kind, sheet).outcome, Outcome::Imported);
            const QString sql = kind == ImportKind::Employee ? "SELECT FCode, FName FROM Qrx_YsyfEmployee"
                                                             : "SELECT FGoodsCode, FGoodsName FROM Qrx_YsyfGoods";
            QCOMPARE(env.rows(sql), (QVector<QStringList>{{"E1", "张三"}}));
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
        QTest::newRow("grouped digits as text") << false << 0.0 << "1,234.50" << false << "";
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
        // A logical value is no amount, though it reads as 1 or 0.
        const xls::Cell truth{QStringLiteral("1"), true, 1, false, false, true};
        QVERIFY(!sheetimport::cellAmount(truth));
    }
};
QRX_TEST_CLASS(ImportServiceTest)

#include "test_import_service.moc"
