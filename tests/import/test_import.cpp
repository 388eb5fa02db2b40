#include "ImportFixtures.h"
#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "chrome/Caption.h"
#include "core/AppState.h"
#include "goods/FrmGoods.h"
#include "goods/FrmGoodsInput.h"
#include "goods/services/PinyinInitial.h"
#include "goods/services/GoodsService.h"
#include "import/ImportWindow.h"
#include "masterdata/FrmCorp.h"
#include "masterdata/FrmEmployee.h"
#include "masterdata/services/CorpService.h"
#include "masterdata/services/EmployeeService.h"
#include "spreadsheet/Xls.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(ImportKind)

namespace {

std::unique_ptr<ListWindow> openList(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Corp: return std::make_unique<FrmCorp>(FrmCorp::Mode::Maintain);
    case ImportKind::Employee: return std::make_unique<FrmEmployee>();
    case ImportKind::Goods: break;
    }
    return std::make_unique<FrmGoods>(FrmGoods::Mode::Maintain);
}

// Toolbar positions of the import and export buttons of each list.
int importButton(ImportKind kind) { return kind == ImportKind::Employee ? 7 : 8; }
int exportButton(ImportKind kind) { return kind == ImportKind::Employee ? 6 : 7; }

QVector<QStringList> listRows(ListWindow &list)
{
    QVector<QStringList> rows;
    for (int r = 1; r <= list.grid()->GetDataRowCount(); ++r)
        rows << list.grid()->RowTexts(r);
    return rows;
}

// Presses the list's import button; in the import window runs check (if any), then
// presses "浏览导入文件…" once per file (nullopt: the dialog is cancelled) and closes it.
void importThrough(ScriptedPrompts &prompts, ListWindow &list, ImportKind kind,
                   const QList<std::optional<QString>> &files, std::function<void(ImportWindow *)> check = {})
{
    bool shown = false;
    onModal<ImportWindow>([&](ImportWindow *w) {
        shown = true;
        if (check)
            check(w);
        for (const std::optional<QString> &f : files) {
            prompts.file(f);
            child<QPushButton>(w, "CmdExport")->click();
            QVERIFY(w->isVisible()); // the window stays open after every outcome
        }
        w->close();
    });
    list.button(importButton(kind))->trigger();
    QVERIFY(shown);
}

const QString kNotice = QStringLiteral("导入之前请先按照导入第一步的导入格式编辑好往来单位档案再进行第二步操作！");

} // namespace

// The import windows opened by the partner, employee and goods lists.
class ImportWindowTest : public QObject {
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

    void layouts_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("fixture");
        // The list's rows as the file gives them (tests/import/fixtures/make_import_fixtures.py),
        // in the list's order, and the stored rows in the order of the file.
        QTest::addColumn<QVector<QStringList>>("shownRows");
        QTest::addColumn<QString>("storedSql");
        QTest::addColumn<QVector<QStringList>>("storedRows");
        // The message of the import: the partners' file has a second sheet of another kind.
        QTest::addColumn<QString>("done");
        QTest::newRow("partners")
            << ImportKind::Corp << "往来单位信息导入"
            << "单位编号 单位名称 开户银行 银行帐号 税号 期初金额 信用额度 联系人 联系电话 单位地址 邮政编码  备注 经办人"
            << "重要说明：导入之前请将要导入的电子表格按上面的顺序排列，并且软件中单位编号是唯一的，所以导入数据中单位编号不允许有重复的，单位编号和单位名称不能为空，其它的项目允许导入时为空！右例为示意图："
            << QSize(792, 353) << "corp.xls"
            << QVector<QStringList>{
                   {"1", "123", "", "", "", "", "5000.00", "", "0755-12345678", "", "518000", "", ""},
                   {"007", "华东'公司", "工商银行", "6222020200112233445", "91310000MA1FL0XX", "12.35", "", "张三",
                    "13800138000", "上海市\"浦东\"", "020000", " abc ", "李四"},
                   {"a01", "乙公司", "", "", "", "-2.50", "12.50", "", "", "", "", "", ""}}
            << "SELECT FCorpCode, FCorpName, FCorpQCJE, FCorpXYED, FCorpPhone, FCorpMailcode, FCorpRemark FROM "
               "Qrx_YsyfCorp ORDER BY FID"
            << QVector<QStringList>{{"007", "华东'公司", "1235", "0", "13800138000", "020000", " abc "},
                                    {"1", "123", "0", "500000", "0755-12345678", "518000", ""},
                                    {"a01", "乙公司", "-250", "1250", "", "", ""}}
            << "导入成功！\n已导入工作表“Sheet1”：3行\n未导入工作表“第二页”（1行）：它的第一行不是列表的标题行。";
        QTest::newRow("employees")
            << ImportKind::Employee << "公司员工信息导入" << "员工编号 员工姓名 联系电话 家庭地址\u3000备\u3000注"
            << "重要说明：导入之前请将要导入的电子表格按上面的顺序排列，并且软件中员工编号是唯一的，所以导入数据中员工编号不允许有重复的，员工编号和员工姓名不能为空，其它的项目允许导入时为空！右例为示意图："
            << QSize(641, 351) << "employee.xls"
            << QVector<QStringList>{{"001", "张三", "13800138000", "北京市海淀区", "备注'甲"},
                                    {"02", "O'Neil", "", "", ""},
                                    {"3", "12.5", "0755-1234", " 空格 ", ""}}
            << "SELECT FCode, FName, FPhone, FAddress, FRemark FROM Qrx_YsyfEmployee ORDER BY FID"
            << QVector<QStringList>{{"001", "张三", "13800138000", "北京市海淀区", "备注'甲"},
                                    {"02", "O'Neil", "", "", ""},
                                    {"3", "12.5", "0755-1234", " 空格 ", ""}}
            << "导入成功！";
        QTest::newRow("goods")
            << ImportKind::Goods << "商品信息导入"
            << "商品编号 商品名称 助记符 商品类别 商品产地 计量单位 参考进价 参考销价 商品备注"
            << "重要说明：导入之前请将要导入的电子表格按上面的顺序排列，并且软件中商品编号是唯一的，所以导入数据中单位编号不允许有重复的，单位编号和单位名称不能为空，其它的项目允许导入时为空！右例为示意图："
            << QSize(646, 351) << "goods.xls"
            << QVector<QStringList>{{"0002", "螺母", "", "", "", "", "", "", ""},
                                    {"3", "垫片", "", "五金", "宁波", "个", "2.68", "8.00", ""},
                                    {"A001", "螺丝钉", "XYZ", "没有的类别", "温州", "盒", "12.50", "12.35", "备注'一"}}
            << "SELECT FGoodsCode, FGoodsName, FGoodsZJF, FGoodsType, FGoodsAdd, FGoodsUnit, FGoodsInprice, "
               "FGoodsOutprice, FGoodsRemark FROM Qrx_YsyfGoods ORDER BY FGoodsID"
            << QVector<QStringList>{{"A001", "螺丝钉", "XYZ", "没有的类别", "温州", "盒", "1250", "1235", "备注'一"},
                                    {"0002", "螺母", "", "", "", "", "0", "0", ""},
                                    {"3", "垫片", "", "五金", "宁波", "个", "268", "800", ""}}
            << "导入成功！";
    }

    // The window's texts, the import of the kind's sheet, the messages in their order,
    // and the list showing the rows once the window is closed.
    void layouts()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QString, caption);
        QFETCH(QString, titles);
        QFETCH(QString, rules);
        QFETCH(QSize, size);
        QFETCH(QString, fixture);
        QFETCH(QVector<QStringList>, shownRows);
        QFETCH(QString, storedSql);
        QFETCH(QVector<QStringList>, storedRows);
        QFETCH(QString, done);
        TestEnv env;
        auto list = openList(kind);
        QCOMPARE(list->grid()->GetDataRowCount(), 0);
        importThrough(env.prompts(), *list, kind, {file(fixture)}, [&](ImportWindow *w) {
            QCOMPARE(w->windowTitle(), caption);
            QCOMPARE(w->parentWidget(), nullptr);
            QCOMPARE(w->size(), skinnedSize(size)); // the skinned frame around the design size
            QCOMPARE(child<QGroupBox>(w, "Frame1")->title(), QStringLiteral("第一步：设置导入文件格式"));
            QCOMPARE(child<QLabel>(w, "Label1")->text(), titles);
            QCOMPARE(child<QLabel>(w, "Label2")->text(), QStringLiteral("对应电子表格列数："));
            QLabel *rulesLabel = child<QLabel>(w, "Label3");
            QCOMPARE(rulesLabel->text(), rules);
            QCOMPARE(rulesLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
            QCOMPARE(child<QLabel>(w, "Label4")->text(), QStringLiteral("第二步：选择文件导入数据："));
            QCOMPARE(child<QPushButton>(w, "CmdExport")->text(), QStringLiteral("浏览导入文件…"));
            QVERIFY(child<QWidget>(w, "Picture1")->isVisible());
            QStringList letters;
            for (QLineEdit *box : w->findChildren<QLineEdit *>())
                if (box->objectName().startsWith(QLatin1String("Text1_")))
                    letters << box->text();
            QStringList expected;
            for (int i = 0; i < sheetimport::columnCount(kind); ++i)
                expected << QString(QChar(u'A' + i));
            QCOMPARE(letters, expected);
            // Each letter box stands under its title, left to right.
            for (int i = 1; i < sheetimport::columnCount(kind); ++i)
                QVERIFY(child<QLineEdit>(w, qPrintable(QStringLiteral("Text1_%1").arg(i)))->x()
                        > child<QLineEdit>(w, qPrintable(QStringLiteral("Text1_%1").arg(i - 1)))->geometry().right());
        });
        const auto &shown = env.prompts().shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].text, kNotice);
        QCOMPARE(shown[0].icon, PromptIcon::Information);
        QCOMPARE(shown[1].kind, ScriptedPrompts::Shown::OpenFile);
        QCOMPARE(shown[1].text, QStringLiteral("电子表格(*.xls)|*.xls"));
        QCOMPARE(shown[2].text, done);
        QCOMPARE(shown[2].title, QStringLiteral("Qrx软件提示"));
        QCOMPARE(shown[2].icon, PromptIcon::None);
        // The list reloaded itself when the import window closed: it shows the file's
        // rows, and the table holds them.
        QCOMPARE(listRows(*list), shownRows);
        QCOMPARE(env.rows(storedSql), storedRows);
    }

    // Every outcome's message, title and icon, through the list's import button.
    void messages_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QString>("fixture"); // empty: the dialog is cancelled
        QTest::addColumn<QString>("stored");  // a code in the table before
        QTest::addColumn<QString>("message"); // empty: none after the notice
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("written");
        struct Kind {
            const char *name;
            ImportKind kind;
            const char *word;
            QString catchAll;
        };
        const QVector<Kind> kinds{
            {"corp", ImportKind::Corp, "单位",
             "请检查导入数据中单位编号是否有重复或者单位编号和单位名称是否有空项，导入时不允许存在此种情况，请检查要导入的数据文件！"},
            {"employee", ImportKind::Employee, "员工",
             "请检查导入数据中员工编号是否有重复项，导入时不允许存在此种情况，请检查要导入的数据文件！"},
            {"goods", ImportKind::Goods, "商品",
             "请检查导入数据中商品编号是否有重复项，导入时不允许存在此种情况，请检查要导入的数据文件！"},
        };
        const int none = int(PromptIcon::None), info = int(PromptIcon::Information);
        const QString notXls = QStringLiteral("文件正在编辑或非Excel文件，导入失败！\n");
        const QString &control = kControlRefusal;
        const QString &invisible = kInvisibleInCodeRefusal;
        const QString &invisibleInName = kInvisibleInNameRefusal;
        const QString beyond15 = QStringLiteral("是超过15位数字的数值（6222021001123457000），电子表格只能保存数值的前15位数字，"
                                                "导入后会与原来输入的不同。请在电子表格中把这一列设置为文本格式，重新输入后再导入。");
        for (const Kind &k : kinds) {
            const QString w = QString::fromUtf8(k.word);
            const QString codeTitle = w + "编号", nameTitle = k.kind == ImportKind::Employee ? "员工姓名" : w + "名称";
            const QString emptyCode2 = "软件检测到导入数据第2行的" + w + "编号为空，导入时不允许" + w
                                       + "编号为空，请修改导入数据后再重新导入！";
            const QString emptyName2 = "软件检测到导入数据第2行的" + w + "名称为空，导入时不允许" + w
                                       + "名称为空，请修改导入数据后再重新导入！";
            auto row = [&](const char *what) { return &QTest::addRow("%s: %s", k.name, what); };
            *row("cancelled") << k.kind << "" << "" << "" << none << 0;
            *row("not an xls file") << k.kind << "plain.xls" << ""
                                    << notXls + "文件不是有效的电子表格(*.xls)文件" << info << 0;
            *row("xlsx") << k.kind << "book.xlsx.xls" << ""
                         << notXls
                                + "这是Excel 2007及以后版本的工作簿(*.xlsx)，请在Excel中另存为“Excel 97-2003 工作簿(*.xls)”后再试"
                         << info << 0;
            *row("formula") << k.kind << "formula.xls" << ""
                            << notXls
                                   + "第一个工作表的第2行B列是公式，请在Excel中把公式转换成数值（复制后“选择性粘贴”为数值）再试"
                            << info << 0;
            *row("blank row") << k.kind << "blank-row.xls" << "" << emptyCode2 << none << 0;
            *row("code of blanks") << k.kind << "blank-code.xls" << ""
                                   << emptyCode2 + "\n第2行A列（" + codeTitle + "）只有空格等空白字符。" << none << 0;
            *row("existing code") << k.kind << "ok.xls" << "k2"
                                  << "软件检测到导入数据第2行的" + w + "编号k2与软件中已有的数据中的" + w
                                         + "编号相同，导入时不允许存在此种情况，请修改导入数据后再重新导入！"
                                  << none << 0;
            *row("empty name") << k.kind << "empty-name.xls" << "" << emptyName2 << none << 0;
            *row("name of blanks") << k.kind << "blank-name.xls" << ""
                                   << emptyName2 + "\n第2行B列（" + nameTitle + "）只有空格等空白字符。" << none << 0;
            *row("tab in a code") << k.kind << "tab-code.xls" << ""
                                  << k.catchAll + "\n第2行A列（" + codeTitle + "）中有控制字符（制表符）" + control
                                  << info << 0;
            *row("line feed in a name") << k.kind << "newline-name.xls" << ""
                                        << k.catchAll + "\n第2行B列（" + nameTitle + "）中有控制字符（换行符）" + control
                                        << info << 0;
            *row("NUL in a code") << k.kind << "nul-code.xls" << ""
                                  << k.catchAll + "\n第2行A列（" + codeTitle + "）中有控制字符（空字符NUL）" + control
                                  << info << 0;
            *row("zero-width space in a code")
                << k.kind << "zwsp-code.xls" << ""
                << k.catchAll + "\n第2行A列（" + codeTitle + "）中有不可见字符（零宽空格U+200B）" + invisible << info << 0;
            *row("U+FEFF in a name") << k.kind << "bom-name.xls" << ""
                                     << k.catchAll + "\n第2行B列（" + nameTitle + "）中有不可见字符（U+FEFF）" + invisibleInName
                                     << info << 0;
            *row("code of 19 digits typed as a number") << k.kind << "long-number-code.xls" << ""
                                                        << k.catchAll + "\n第2行A列（" + codeTitle + "）" + beyond15
                                                        << info << 0;
            *row("code twice") << k.kind << "twice.xls" << ""
                               << k.catchAll + "\n第1行和第3行的" + codeTitle + "相同：x1。" << info << 0;
            *row("empty sheet") << k.kind << "empty.xls" << "" << "导入成功！" << none << 0;
        }
        const QString notAmount = QStringLiteral("不是金额，金额只能填写数字（不带千位分隔符和货币符号）。");
        QTest::addRow("corp: code too long") << ImportKind::Corp << "long-corp.xls" << ""
                                             << kinds[0].catchAll + "\n第2行A列（单位编号）有11个字，超过了这一项最多10个字的长度。"
                                             << info << 0;
        QTest::addRow("corp: remark of 20000 characters")
            << ImportKind::Corp << "long-remark-corp.xls" << ""
            << kinds[0].catchAll + "\n第2行L列（备注）有20000个字，超过了这一项最多100个字的长度。" << info << 0;
        QTest::addRow("corp: NUL in a remark") << ImportKind::Corp << "nul-remark-corp.xls" << ""
                                               << kinds[0].catchAll + "\n第2行L列（备注）中有空字符NUL，请删除后再导入。"
                                               << info << 0;
        QTest::addRow("corp: bank account of 19 digits typed as a number")
            << ImportKind::Corp << "long-account-corp.xls" << "" << kinds[0].catchAll + "\n第2行D列（银行帐号）" + beyond15
            << info << 0;
        QTest::addRow("corp: zero-width space in a bank account")
            << ImportKind::Corp << "zwsp-account-corp.xls" << ""
            << kinds[0].catchAll + "\n第2行D列（银行帐号）中有不可见字符（零宽空格U+200B）" + invisible << info << 0;
        QTest::addRow("corp: text amount") << ImportKind::Corp << "bad-money-corp.xls" << ""
                                           << kinds[0].catchAll + "\n第2行F列（期初金额）“abc”" + notAmount << info << 0;
        QTest::addRow("corp: grouped digits as text")
            << ImportKind::Corp << "grouped-money-corp.xls" << ""
            << kinds[0].catchAll + "\n第2行F列（期初金额）“1,234.50”" + notAmount << info << 0;
        QTest::addRow("corp: TRUE") << ImportKind::Corp << "true-money-corp.xls" << ""
                                    << kinds[0].catchAll + "\n第2行G列（信用额度）是逻辑值TRUE，不是金额。" << info << 0;
        QTest::addRow("corp: above the cap")
            << ImportKind::Corp << "cap-corp.xls" << ""
            << kinds[0].catchAll
                   + "\n第2行F列（期初金额）的金额10000000000000.01超出了允许的范围（-10,000,000,000,000.00至10,000,000,000,000.00）。"
            << info << 0;
        QTest::addRow("goods: text price") << ImportKind::Goods << "bad-money-goods.xls" << ""
                                           << kinds[2].catchAll + "\n第2行H列（参考销价）“1,000”" + notAmount << info << 0;
        QTest::addRow("goods: below the cap")
            << ImportKind::Goods << "cap-goods.xls" << ""
            << kinds[2].catchAll
                   + "\n第2行H列（参考销价）的金额-10000000000000.01超出了允许的范围（-10,000,000,000,000.00至10,000,000,000,000.00）。"
            << info << 0;
        QTest::addRow("employee: phone too long")
            << ImportKind::Employee << "long-employee.xls" << ""
            << kinds[1].catchAll + "\n第2行C列（联系电话）有21个字，超过了这一项最多20个字的长度。" << info << 0;
    }

    void messages()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QString, fixture);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(int, written);
        TestEnv env;
        if (!stored.isEmpty()) {
            switch (kind) {
            case ImportKind::Corp: corp::addCorp(env.db(), corp::CorpData{stored, QStringLiteral("旧")}); break;
            case ImportKind::Employee: employee::addEmployee(env.db(), {stored, QStringLiteral("旧")}); break;
            case ImportKind::Goods: insertGoods(env.db(), GoodsRecord{stored, QStringLiteral("旧")}); break;
            }
        }
        auto list = openList(kind);
        const int before = list->grid()->GetDataRowCount();
        std::optional<QString> path;
        if (!fixture.isEmpty())
            path = file(fixture);
        importThrough(env.prompts(), *list, kind, {path});
        const auto &shown = env.prompts().shown();
        QCOMPARE(shown.first().text, kNotice);
        QCOMPARE(shown[1].kind, ScriptedPrompts::Shown::OpenFile);
        if (message.isEmpty()) {
            QCOMPARE(shown.size(), 2);
        } else {
            QCOMPARE(shown.size(), 3);
            QCOMPARE(shown.last().text, message);
            QCOMPARE(shown.last().title, QStringLiteral("Qrx软件提示"));
            QCOMPARE(int(shown.last().icon), icon);
        }
        QCOMPARE(list->grid()->GetDataRowCount(), before + written);
    }

    // Numbers, dates and times of text columns stored and listed as the sheet shows
    // them: a code in the format 0000 as 0007, a phone number in 000-0000-0000 with its
    // dashes, 3.5 in 00.00 as 03.50, 0.5 in 0% as 50%, a date in yyyy/m/d as 2026/12/1,
    // 0.1+0.2 in General as 0.3 (no refusal for its 17 digits), a whole number in General
    // with all its digits; amounts by their values whatever their formats.
    void numbersAsTheSheetShowsThem()
    {
        TestEnv env;
        FrmCorp list(FrmCorp::Mode::Maintain);
        importThrough(env.prompts(), list, ImportKind::Corp, {file("padded-corp.xls")});
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("导入成功！"));
        QCOMPARE(env.rows("SELECT FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, FCorpTax, FCorpQCJE, FCorpXYED, "
                          "FCorpContactor, FCorpPhone, FCorpAddress, FCorpMailcode, FCorpRemark FROM Qrx_YsyfCorp "
                          "ORDER BY FID"),
                 (QVector<QStringList>{
                     {"0007", "甲", "", "123456789012345", "", "1200", "0", "", "138-0013-8000", "", "020000", "7"},
                     {"12345", "C042", "", "", "", "0", "0", "", "", "", "", ""},
                     {"F3", "格式", "03.50", "50%", "2026/12/1", "123450", "1235", "7.00", "123456789012", "6:00 PM",
                      "0.5", "0.3"}}));
        QStringList listed;
        for (const QStringList &row : listRows(list))
            listed << row.value(0);
        QVERIFY2(listed.contains(QStringLiteral("0007")), qPrintable(listed.join(u'|')));
    }

    // One window, several runs: a failed import leaves nothing and the next one works;
    // a second run of the same file stops at its first row.
    void runsAgainInTheSameWindow()
    {
        TestEnv env;
        FrmGoods list(FrmGoods::Mode::Maintain);
        importThrough(env.prompts(), list, ImportKind::Goods,
                      {file("twice.xls"), file("goods.xls"), file("goods.xls")});
        const QStringList texts = env.prompts().messages();
        QCOMPARE(texts.size(), 6);
        QCOMPARE(texts[1], QStringLiteral("请检查导入数据中商品编号是否有重复项，导入时不允许存在此种情况，请检查要导入的数据文件！\n"
                                          "第1行和第3行的商品编号相同：x1。"));
        QCOMPARE(texts[3], QStringLiteral("导入成功！"));
        QCOMPARE(texts[5], QStringLiteral("软件检测到导入数据第1行的商品编号A001与软件中已有的数据中的商品编号相同，导入时不允许存在此种情况，请修改导入数据后再重新导入！"));
        QCOMPARE(listRows(list),
                 (QVector<QStringList>{{"0002", "螺母", "", "", "", "", "", "", ""},
                                       {"3", "垫片", "", "五金", "宁波", "个", "2.68", "8.00", ""},
                                       {"A001", "螺丝钉", "XYZ", "没有的类别", "温州", "盒", "12.50", "12.35", "备注'一"}}));
    }

    // The goods list's own export after a user's edits, through the goods list: the
    // success message says which sheets came in with how many rows each, and which sheet
    // was left out; a hidden sheet of the list refuses the import, naming it, and nothing
    // is written.
    void furtherSheetsAreSaid()
    {
        TestEnv env;
        FrmGoods list(FrmGoods::Mode::Maintain);
        importThrough(env.prompts(), list, ImportKind::Goods,
                      {file("goods-hidden-sheet.xls"), file("goods-sheets.xls")});
        const auto &shown = env.prompts().shown();
        QCOMPARE(shown.size(), 6); // notice, dialog, message; twice
        QCOMPARE(shown[2].text,
                 QStringLiteral("工作表“Sheet 2”是隐藏的工作表，它以列表的标题行开头，导入时会读入它的2行数据，"
                                "但在电子表格中看不到它。请在电子表格中取消隐藏这个工作表（要导入它的数据）或删除它"
                                "（不导入），保存后再导入。"));
        QCOMPARE(shown[2].icon, PromptIcon::Information);
        QCOMPARE(shown[5].text, QStringLiteral("导入成功！\n已导入工作表“Sheet 1”：2行\n已导入工作表“Sheet 2”：1行\n"
                                               "未导入工作表“说明”（1行）：它的第一行不是列表的标题行。"));
        QCOMPARE(shown[5].icon, PromptIcon::None);
        QCOMPARE(listRows(list), (QVector<QStringList>{{"G1", "螺丝钉", "", "", "", "", "", "", ""},
                                                       {"G2", "螺母", "", "", "", "", "", "", ""},
                                                       {"G3", "垫片", "", "", "", "", "", "", ""}}));
    }

    // Goods named with a gendered emoji, exported by the goods list and imported again:
    // the mnemonic that the entry window builds (the sign after the joiner turned into
    // "0", with no joiner or emoji look left beside it) and the one earlier versions
    // stored (with them) both come back in as they were; a mnemonic holding such a joiner
    // that is not built from its row's name is refused, as the entry window refuses it.
    void genderedEmojiMnemonicsComeBackIn()
    {
        const QString runner = QString::fromUtf8("跑步\U0001F3C3\u200D\u2640\uFE0F");
        const QString earlier = QString::fromUtf8("晨跑\U0001F3C3\u200D\u2642\uFE0F");
        QTemporaryDir dir;
        const QString exported = dir.filePath(QStringLiteral("导出.xls"));
        QVector<QStringList> before;
        {
            TestEnv env;
            FrmGoodsInput entry;
            entry.clearFields();
            entry.setAddMode(true);
            child<QLineEdit>(&entry, "TxtGoodsNoID")->setText(QStringLiteral("E1"));
            child<QLineEdit>(&entry, "TxtGoodsName")->setText(runner);
            QCOMPARE(child<QLineEdit>(&entry, "TxtGoodsCode")->text(), QString::fromUtf8("PB\U0001F3C30"));
            child<QComboBox>(&entry, "CmbGoodsUnit")->setEditText(QStringLiteral("双"));
            child<QPushButton>(&entry, "CmdOk")->click();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
            // as the program built and stored it before
            insertGoods(env.db(), GoodsRecord{QStringLiteral("E2"), earlier, goodsInitials(earlier)});
            QCOMPARE(env.value("SELECT FGoodsZJF FROM Qrx_YsyfGoods WHERE FGoodsCode = 'E2'").toString(),
                     QString::fromUtf8("CP\U0001F3C3\u200D0\uFE0F"));
            FrmGoods list(FrmGoods::Mode::Maintain);
            before = listRows(list);
            QCOMPARE(before.size(), 2);
            env.prompts().file(exported);
            list.button(exportButton(ImportKind::Goods))->trigger();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
        }
        {
            TestEnv env;
            FrmGoods list(FrmGoods::Mode::Maintain);
            importThrough(env.prompts(), list, ImportKind::Goods, {exported});
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("导入成功！"));
            QCOMPARE(listRows(list), before);
        }
        const QString stray = dir.filePath(QStringLiteral("别的助记符.xls"));
        QString error;
        QVERIFY2(xls::writeWorkbook(stray,
                                    xls::Sheet{QStringLiteral("Sheet1"),
                                               {{xls::Cell{QStringLiteral("E3")}, xls::Cell{runner},
                                                 xls::Cell{QString::fromUtf8("X\U0001F3C3\u200D0")}}}},
                                    &error),
                 qPrintable(error));
        TestEnv env;
        FrmGoods list(FrmGoods::Mode::Maintain);
        importThrough(env.prompts(), list, ImportKind::Goods, {stray});
        QCOMPARE(env.prompts().lastMessage(),
                 importSpec(ImportKind::Goods).catchAll + "\n第1行C列（助记符）中有不可见字符（零宽连接符U+200D）"
                     + kInvisibleInNameRefusal);
        QCOMPARE(env.count("Qrx_YsyfGoods"), 0);
    }

    // Each list exported by its export button and imported, as it is, into an empty
    // account set: the heading row that the export wrote is no record, and the list shows
    // the same rows. A first row that differs from those headings in one cell is a record
    // like any other: an employee, or a partner or goods row refused for its amounts.
    void roundTrip_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<int>("changed");    // the heading changed, from 0; -1: none
        QTest::addColumn<QString>("message"); // the import's last message
        const QString notAmount = QStringLiteral("不是金额，金额只能填写数字（不带千位分隔符和货币符号）。");
        QTest::newRow("partners") << ImportKind::Corp << -1 << "导入成功！";
        QTest::newRow("employees") << ImportKind::Employee << -1 << "导入成功！";
        QTest::newRow("goods") << ImportKind::Goods << -1 << "导入成功！";
        QTest::newRow("employees, one heading changed") << ImportKind::Employee << 4 << "导入成功！";
        QTest::newRow("partners, one heading changed")
            << ImportKind::Corp << 4
            << "请检查导入数据中单位编号是否有重复或者单位编号和单位名称是否有空项，导入时不允许存在此种情况，请检查要导入的数据文件！"
               "\n第1行F列（期初金额）“期初金额”" + notAmount;
        QTest::newRow("goods, one heading changed")
            << ImportKind::Goods << 0
            << "请检查导入数据中商品编号是否有重复项，导入时不允许存在此种情况，请检查要导入的数据文件！"
               "\n第1行G列（参考进价）“参考进价”" + notAmount;
    }

    void roundTrip()
    {
        QFETCH(ImportKind, kind);
        QFETCH(int, changed);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString exported = dir.filePath(QStringLiteral("导出.xls"));
        QString data = exported;
        QVector<QStringList> before;
        {
            TestEnv env;
            Database &db = env.db();
            switch (kind) {
            case ImportKind::Corp: {
                employee::addEmployee(db, {QStringLiteral("001"), QStringLiteral("张三")});
                corp::CorpData a{QStringLiteral("007"), QStringLiteral("华东'公司"), QStringLiteral("工商银行"),
                                 QStringLiteral("6222020200112233445"), QStringLiteral("0123"), QStringLiteral("王\"五\""),
                                 QStringLiteral("13800138000"), QStringLiteral("上海"), QStringLiteral("020000"),
                                 QStringLiteral(" 备注 "), QStringLiteral("001"), QStringLiteral("张三"),
                                 Money::fromCents(1235), Money::fromCents(100000)};
                corp::addCorp(db, a);
                corp::addCorp(db, corp::CorpData{QStringLiteral("1"), QStringLiteral("乙"), {}, {}, {}, {},
                                                 QStringLiteral("0755-12345678"), {}, {}, {}, {}, {},
                                                 Money::fromCents(-250)});
                corp::addCorp(db, corp::CorpData{QStringLiteral("a-2"), QStringLiteral("丙")});
                break;
            }
            case ImportKind::Employee:
                employee::addEmployee(db, {QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("13800138000"),
                                           QStringLiteral("北京'海淀"), QStringLiteral("甲")});
                employee::addEmployee(db, {QStringLiteral("02"), QStringLiteral("O'Neil"), QStringLiteral("0755-1234")});
                employee::addEmployee(db, {QStringLiteral("3"), QStringLiteral("12.5")});
                break;
            case ImportKind::Goods:
                insertGoods(db, GoodsRecord{QStringLiteral("0001"), QStringLiteral("螺丝钉"), QStringLiteral("LSD"),
                                            QStringLiteral("五金"), QStringLiteral("温州"), QStringLiteral("盒"),
                                            Money::fromCents(1235), Money::fromCents(1999999), QStringLiteral("'引号")});
                insertGoods(db, GoodsRecord{QStringLiteral("A-2"), QStringLiteral("螺母")});
                insertGoods(db, GoodsRecord{QStringLiteral("3"), QStringLiteral("007"), {}, {}, {}, {},
                                            Money::fromCents(-5), Money::fromCents(1)});
                break;
            }
            auto list = openList(kind);
            before = listRows(*list);
            QCOMPARE(before.size(), 3);
            env.prompts().file(exported);
            list->button(exportButton(kind))->trigger();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
        }
        QString error;
        std::optional<xls::Sheet> sheet = xls::readFirstSheet(exported, &error);
        QVERIFY2(sheet, qPrintable(error));
        QStringList headings;
        for (const xls::Cell &cell : sheet->rows.first())
            headings << cell.text;
        if (changed >= 0) {
            // The heading without its spaces ("备注", "税号") or another word ("商品编号").
            QString &heading = sheet->rows.first()[changed].text;
            heading = heading.contains(u'\u3000') ? heading.remove(u'\u3000') : QStringLiteral("商品编号");
            headings[changed] = heading;
            data = dir.filePath(QStringLiteral("改了标题.xls"));
            QVERIFY2(xls::writeWorkbook(data, *sheet, &error), qPrintable(error));
        }

        TestEnv env;
        auto list = openList(kind);
        importThrough(env.prompts(), *list, kind, {data});
        QCOMPARE(env.prompts().lastMessage(), message);
        if (message != QStringLiteral("导入成功！"))
            QCOMPARE(list->grid()->GetDataRowCount(), 0);
        else if (changed < 0)
            QCOMPARE(listRows(*list), before);
        else
            QVERIFY2(listRows(*list).contains(headings), qPrintable(headings.join(u'|')));
    }
};
QRX_TEST_CLASS(ImportWindowTest)

#include "test_import.moc"
