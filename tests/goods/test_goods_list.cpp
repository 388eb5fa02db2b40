#include "TestMain.h"
#include "TestUtil.h"
#include "GridFit.h"
#include "chrome/Caption.h"
#include "printing/FrmPrintPreview.h"
#include "app/FrmMain.h"
#include "goods/FrmGoods.h"
#include "goods/FrmGoodsInput.h"
#include "spreadsheet/Xls.h"
#include "widgets/SideBar.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Toolbar positions of the goods list.
enum Button { Pick = 1, Add = 2, Modify = 3, Delete = 4, Print = 5, Export = 7, Import = 8, Guide = 10, Exit = 12 };

void addGoods(const QString &code, const QString &name, const QString &mnemonic, const QString &type,
              const QString &address, const QString &unit, qint64 inCents = 0, qint64 outCents = 0,
              const QVariant &remark = QVariant())
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsZJF, FGoodsType, FGoodsAdd, "
                                 "FGoodsUnit, FGoodsInprice, FGoodsOutprice, FGoodsRemark) VALUES (?,?,?,?,?,?,?,?,?)"),
                  {code, name, mnemonic, type, address, unit, inCents, outCents, remark});
}

// Three goods entered out of code order.
void seedGoods()
{
    addGoods("G3", "墨盒", "MH", "耗材", "广州", "个", 0, 4500);
    addGoods("G1", "铅笔", "QB", "文具", "上海", "支", 150, 1250, "HB");
    addGoods("G2", "A4纸", "A4Z", "纸品", "北京", "包", 2000, 0);
}

void chooseFilter(FrmGoods &list, int index)
{
    auto *combo = child<QComboBox>(&list, "CmbConditions");
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index)
        QTest::keyClick(combo, Qt::Key_Up);
}

QStringList column(FrmGoods &list, int col)
{
    QStringList out;
    for (int r = 1; r <= list.grid()->GetDataRowCount(); ++r)
        out << list.grid()->GetText(col, r);
    return out;
}

// Presses a toolbar button that opens the entry window, runs fn on it and closes it.
void withEntry(FrmGoods &list, int button, const std::function<void(FrmGoodsInput *)> &fn)
{
    bool shown = false;
    onModal<FrmGoodsInput>([&](FrmGoodsInput *w) {
        shown = true;
        fn(w);
        child<QPushButton>(w, "CmdClose")->click();
    });
    list.button(button)->trigger();
    QVERIFY(shown);
}

} // namespace

class GoodsListTest : public QObject {
    Q_OBJECT
private slots:
    void windowShapeInBothModes()
    {
        TestEnv env;
        FrmGoods list(FrmGoods::Mode::Maintain);
        QCOMPARE(list.windowTitle(), QStringLiteral("商品资料设置"));
        QCOMPARE(list.size(), skinnedSize(QSize(13515 / 15, 10065 / 15)));
        QVERIFY(!list.button(Pick)->isVisible());
        const QStringList headers = {"商品编码", "商品名称", "助记符",   "商品类别", "商品产地",
                                     "计量单位", "参考进价", "参考销价", "商品备注"};
        QCOMPARE(list.grid()->GetColumnCount(), 9);
        for (int c = 1; c <= 9; ++c)
            QCOMPARE(list.grid()->GetHeaderText(c), headers[c - 1]);
        const QStringList captions = {"选定商品", "增加商品", "修改商品", "删除商品", "打印商品", "", "数据导出",
                                      "数据导入", "", "操作指南", "", "退出"};
        for (int p = 1; p <= captions.size(); ++p) {
            QCOMPARE(list.button(p)->isSeparator(), captions[p - 1].isEmpty());
            if (!captions[p - 1].isEmpty())
                QCOMPARE(list.button(p)->text(), captions[p - 1]);
        }
        auto *combo = child<QComboBox>(&list, "CmbConditions");
        QCOMPARE(combo->count(), 6);
        QCOMPARE(combo->currentText(), QStringLiteral("按商品编码过滤"));
        QCOMPARE(list.filterColumn(), QStringLiteral("FGoodsCode"));

        FrmGoods picker(FrmGoods::Mode::Pick);
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择商品资料"));
        QVERIFY(picker.button(Pick)->isVisible());
        QVERIFY(env.prompts().messages().isEmpty());
    }

    void cellsOrderAndRowCount()
    {
        TestEnv env;
        {
            FrmGoods list(FrmGoods::Mode::Maintain);
            QCOMPARE(list.grid()->GetRowCount(), 50);
            QCOMPARE(list.grid()->GetDataRowCount(), 0);
        }
        seedGoods();
        FrmGoods list(FrmGoods::Mode::Maintain);
        QCOMPARE(list.grid()->RowTexts(1), QStringList({"G1", "铅笔", "QB", "文具", "上海", "支", "1.50", "12.50", "HB"}));
        QCOMPARE(list.grid()->RowTexts(2), QStringList({"G2", "A4纸", "A4Z", "纸品", "北京", "包", "20.00", "", ""}));
        QCOMPARE(list.grid()->RowTexts(3), QStringList({"G3", "墨盒", "MH", "耗材", "广州", "个", "", "45.00", ""}));
        QCOMPARE(list.grid()->GetRowCount(), 50);

        for (int i = 4; i <= 51; ++i)
            addGoods(QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')), "货", "H", "", "", "个");
        list.loadList();
        QCOMPARE(list.grid()->GetRowCount(), 51);
        QCOMPARE(list.grid()->GetDataRowCount(), 51);
    }

    // The longest prices show whole; the list stays on a 1024 x 768 screen and its
    // grid scrolls.
    void pricesShowWhole()
    {
        TestEnv env;
        addGoods("G1", "铅笔", "QB", "文具", "上海", "支", 12345678912, 500000000000000);
        addGoods("G2", "墨盒", "MH", "耗材", "广州", "个", -1000000000000000, 12345678912);
        FrmGoods list(FrmGoods::Mode::Maintain);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list, kPatienceMs));
        QCOMPARE(list.grid()->model()->index(1, 6).data().toString(), QStringLiteral("-10,000,000,000,000.00"));
        QCOMPARE(gridfit::firstCutCell(list.grid(), {7, 8}), QString());
        QCOMPARE(gridfit::windowMisfit(&list, list.grid(), {7, 8}), QString());
    }

    void addAndModifyThroughTheEntryWindow()
    {
        TestEnv env;
        seedGoods();
        FrmGoods list(FrmGoods::Mode::Maintain);
        withEntry(list, Add, [&](FrmGoodsInput *w) {
            QVERIFY(w->isAddMode());
            QCOMPARE(child<QLineEdit>(w, "TxtGoodsNoID")->text(), QString());
            QCOMPARE(child<QLineEdit>(w, "TxtInPrice")->text(), QString());
            child<QLineEdit>(w, "TxtGoodsNoID")->setText("G0");
            child<QLineEdit>(w, "TxtGoodsName")->setText("商品");
            child<QComboBox>(w, "CmbGoodsUnit")->setEditText("件");
            child<QLineEdit>(w, "TxtOutPrice")->setText("3.456");
            child<QPushButton>(w, "CmdOk")->click();
            // the saved row is shown in the list at once, after its last data row
            QCOMPARE(list.grid()->GetText(1, 4), QStringLiteral("G0"));
            QCOMPARE(list.grid()->GetCurrentRow(), 1);
        });
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
        // after the reload the new goods stand in code order
        QCOMPARE(list.grid()->RowTexts(1), QStringList({"G0", "商品", "SP", "", "", "件", "", "3.46", ""}));
        QCOMPARE(list.grid()->GetDataRowCount(), 4);

        list.grid()->FocusCell(2, 3); // G2
        withEntry(list, Modify, [&](FrmGoodsInput *w) {
            QVERIFY(!w->isAddMode());
            QCOMPARE(child<QLineEdit>(w, "TxtGoodsNoID")->text(), QStringLiteral("G2"));
            QCOMPARE(child<QLineEdit>(w, "TxtGoodsCode")->text(), QStringLiteral("A4Z"));
            QCOMPARE(child<QLineEdit>(w, "TxtInPrice")->text(), QStringLiteral("20.00"));
            QCOMPARE(child<QLineEdit>(w, "TxtOutPrice")->text(), QString());
            child<QLineEdit>(w, "TxtGoodsName")->setText("B5纸");
            child<QPushButton>(w, "CmdOk")->click();
            QCOMPARE(list.grid()->GetText(2, 3), QStringLiteral("B5纸"));
        });
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(list.grid()->RowTexts(3).mid(0, 3), QStringList({"G2", "B5纸", "B5Z"}));
        QCOMPARE(env.value("SELECT FGoodsName FROM Qrx_YsyfGoods WHERE FGoodsCode = 'G2'").toString(),
                 QStringLiteral("B5纸"));

        // a double click on a data row opens it too; on an empty row it says so
        bool shown = false;
        onModal<FrmGoodsInput>([&](FrmGoodsInput *w) {
            shown = true;
            QCOMPARE(child<QLineEdit>(w, "TxtGoodsNoID")->text(), QStringLiteral("G1"));
            w->reject();
        });
        list.grid()->FocusCell(1, 2);
        emit list.grid()->cellDoubleClicked(1, 2);
        QVERIFY(shown);
        emit list.grid()->cellDoubleClicked(1, 30);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择数据！"));
    }

    void modifyBelowTheDataOpensNothing()
    {
        TestEnv env;
        seedGoods();
        FrmGoods list(FrmGoods::Mode::Maintain);
        list.grid()->FocusCell(1, 10);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择记录！"));
        env.prompts().clear();
        list.button(Modify)->trigger(); // no modal window appears: the call returns at once
        QCOMPARE(env.prompts().messages(), QStringList({"请选择记录！"}));
    }

    void deleteIsRefusedWhileADocumentLineNamesTheGoods()
    {
        TestEnv env;
        seedGoods();
        env.db().exec("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName) VALUES ('YS00000001', 'g1', '铅笔')");
        env.db().exec("INSERT INTO Qrx_YsyfJzItem (FJzId, FGoodsId, FGoodsName) VALUES ('JZ00000001', 'G2', 'A4纸')");
        FrmGoods list(FrmGoods::Mode::Maintain);

        list.grid()->FocusCell(1, 1);
        env.prompts().answer(PromptAnswer::Yes);
        list.button(Delete)->trigger();
        QVERIFY(env.prompts().wasShown(QStringLiteral("是否要永久删除商品名称为：铅笔的商品信息记录!")));
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("商品名称为：铅笔的商品已发生业务,不能删除！"));
        QCOMPARE(env.count("Qrx_YsyfGoods", "FGoodsCode = 'G1'"), 1);

        // No keeps the goods
        list.grid()->FocusCell(1, 2);
        env.prompts().answer(PromptAnswer::No);
        list.button(Delete)->trigger();
        QCOMPARE(env.count("Qrx_YsyfGoods"), 3);

        // settlement lines do not protect goods
        list.grid()->FocusCell(1, 2);
        env.prompts().answer(PromptAnswer::Yes);
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("删除记录成功!"));
        QCOMPARE(env.count("Qrx_YsyfGoods"), 2);
        QCOMPARE(column(list, 1), QStringList({"G1", "G3"}));
        QCOMPARE(env.count("Qrx_YsyfJzItem"), 1);

        list.grid()->FocusCell(1, 20);
        env.prompts().clear();
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().messages().value(0), QStringLiteral("请选择正确数据行再进行删除!"));
        QCOMPARE(env.count("Qrx_YsyfGoods"), 2);
    }

    void deleteFailureIsReported()
    {
        TestEnv env;
        seedGoods();
        env.db().exec("CREATE TRIGGER keep_goods BEFORE DELETE ON Qrx_YsyfGoods BEGIN SELECT RAISE(ABORT, '不能删除'); END");
        FrmGoods list(FrmGoods::Mode::Maintain);
        list.grid()->FocusCell(1, 3);
        env.prompts().answer(PromptAnswer::Yes);
        list.button(Delete)->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QVERIFY(!env.prompts().wasShown(QStringLiteral("删除记录成功!")));
        QCOMPARE(column(list, 1), QStringList({"G1", "G2", "G3"}));
    }

    void pickerReturnsTheChosenGoods()
    {
        TestEnv env;
        seedGoods();
        // select button
        onModal<FrmGoods>([](FrmGoods *list) {
            QCOMPARE(list->windowTitle(), QStringLiteral("选择商品资料"));
            list->grid()->FocusCell(3, 2);
            list->button(Pick)->trigger();
        });
        std::optional<GoodsPick> p = pickGoods(nullptr);
        QVERIFY(p);
        QCOMPARE(p->code, QStringLiteral("G2"));
        QCOMPARE(p->name, QStringLiteral("A4纸"));
        QCOMPARE(p->type, QStringLiteral("纸品"));
        QCOMPARE(p->address, QStringLiteral("北京"));
        QCOMPARE(p->unit, QStringLiteral("包"));

        // Enter in the grid
        onModal<FrmGoods>([](FrmGoods *list) {
            list->grid()->FocusCell(1, 3);
            QTest::keyClick(list->grid()->view(), Qt::Key_Return);
        });
        p = pickGoods(nullptr);
        QVERIFY(p);
        QCOMPARE(p->code, QStringLiteral("G3"));

        // double click takes the clicked row
        onModal<FrmGoods>([](FrmGoods *list) {
            list->grid()->FocusCell(1, 1);
            emit list->grid()->cellDoubleClicked(2, 1);
        });
        p = pickGoods(nullptr);
        QVERIFY(p);
        QCOMPARE(p->unit, QStringLiteral("支"));

        // an empty row is refused and the list stays open; the exit button picks nothing
        onModal<FrmGoods>([&env](FrmGoods *list) {
            list->grid()->FocusCell(1, 10);
            env.prompts().clear();
            list->button(Pick)->trigger();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择数据！"));
            emit list->grid()->cellDoubleClicked(1, 11);
            QCOMPARE(env.prompts().messages().count(QStringLiteral("请选择数据！")), 2);
            QVERIFY(list->isVisible());
            list->button(Exit)->trigger();
        });
        QVERIFY(!pickGoods(nullptr));

        // the close box picks nothing either
        onModal<FrmGoods>([](FrmGoods *list) {
            list->grid()->FocusCell(1, 1);
            list->close();
        });
        QVERIFY(!pickGoods(nullptr));
    }

    void enterDoesNotCloseTheMaintainedList()
    {
        TestEnv env;
        seedGoods();
        FrmGoods list(FrmGoods::Mode::Maintain);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list, kPatienceMs));
        list.grid()->FocusCell(1, 1);
        QTest::keyClick(list.grid()->view(), Qt::Key_Return);
        QVERIFY(list.isVisible());
        QVERIFY(!list.pick());
    }

    void filtersOnEachColumn_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        // rowid order of the seed: G3, G1, G2
        QTest::newRow("code") << 0 << "FGoodsCode" << "g" << QStringList({"G3", "G1", "G2"});
        QTest::newRow("code single") << 0 << "FGoodsCode" << " 2 " << QStringList({"G2"});
        QTest::newRow("name") << 1 << "FGoodsName" << "笔" << QStringList({"G1"});
        QTest::newRow("mnemonic A") << 2 << "FGoodsZJF" << "a" << QStringList({"G2"});
        QTest::newRow("mnemonic B") << 2 << "FGoodsZJF" << "B" << QStringList({"G1"});
        QTest::newRow("category") << 3 << "FGoodsType" << "品" << QStringList({"G2"});
        QTest::newRow("place of origin") << 4 << "FGoodsAdd" << "州" << QStringList({"G3"});
        QTest::newRow("unit") << 5 << "FGoodsUnit" << "个" << QStringList({"G3"});
    }
    void filtersOnEachColumn()
    {
        QFETCH(int, entry);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        TestEnv env;
        seedGoods();
        FrmGoods list(FrmGoods::Mode::Maintain);
        chooseFilter(list, entry);
        QCOMPARE(list.filterColumn(), column);
        child<QLineEdit>(&list, "TxtConditions")->setText(text);
        QCOMPARE(::column(list, 1), codes);
        QCOMPARE(list.grid()->GetRowCount(), 50);
        QVERIFY(env.prompts().messages().isEmpty());
    }

    void filterWithoutHitsAndErasing()
    {
        TestEnv env;
        seedGoods();
        for (int i = 4; i <= 60; ++i)
            addGoods(QStringLiteral("H%1").arg(i), "货", "H", "", "", "个");
        FrmGoods list(FrmGoods::Mode::Maintain);
        auto *box = child<QLineEdit>(&list, "TxtConditions");
        QCOMPARE(list.grid()->GetRowCount(), 60);
        QCOMPARE(::column(list, 1).mid(0, 3), QStringList({"G1", "G2", "G3"}));

        box->setText("G1");
        QCOMPARE(::column(list, 1), QStringList({"G1"}));
        QCOMPARE(list.grid()->GetRowCount(), 60); // the row count stays
        QCOMPARE(list.grid()->RowTexts(1), QStringList({"G1", "铅笔", "QB", "文具", "上海", "支", "1.50", "12.50", "HB"}));

        // erasing lists every record in the table's own order
        box->setText("");
        QCOMPARE(::column(list, 1).mid(0, 3), QStringList({"G3", "G1", "G2"}));
        QCOMPARE(list.grid()->GetDataRowCount(), 60);

        // no hits: the whole list again, by code, and the message
        box->setText("zz");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有符合条件的商品信息，请重新输入过滤条件！"));
        QCOMPARE(::column(list, 1).mid(0, 3), QStringList({"G1", "G2", "G3"}));
        QCOMPARE(list.grid()->GetDataRowCount(), 60);

        // "%" and "_" are pattern wildcards; a quote is just a character
        env.prompts().clear();
        addGoods("Q'1", "50%棉_布", "", "", "", "米");
        addGoods("Q2", "50棉布", "", "", "", "米");
        chooseFilter(list, 1);
        box->setText("50%布");
        QCOMPARE(::column(list, 1), QStringList({"Q'1", "Q2"}));
        box->setText("棉_布");
        QCOMPARE(::column(list, 1), QStringList({"Q'1"}));
        chooseFilter(list, 0);
        box->setText("'");
        QCOMPARE(::column(list, 1), QStringList({"Q'1"}));
        QVERIFY(env.prompts().messages().isEmpty());
    }

    void emptyListRefusals()
    {
        TestEnv env;
        FrmGoods list(FrmGoods::Mode::Maintain);
        QVERIFY(env.prompts().messages().isEmpty());
        list.button(Print)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有需要打印的数据！"));
        list.button(Export)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有可导出的商品信息！"));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        child<QLineEdit>(&list, "TxtConditions")->setText("x");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有符合条件的商品信息，请重新输入过滤条件！"));
        QCOMPARE(list.grid()->GetRowCount(), 50);
    }

    void printExportAndGuide()
    {
        TestEnv env;
        seedGoods();
        FrmGoods list(FrmGoods::Mode::Maintain);
        bool previewed = false;
        onModal<FrmPrintPreview>([&](FrmPrintPreview *w) {
            previewed = w->objectName() == QStringLiteral("FrmGoodsPrintPreview");
            w->close();
        });
        list.button(Print)->trigger();
        QVERIFY(previewed);
        QCOMPARE(appState().printSource, 7);

        const QString file = env.root() + QStringLiteral("/商品.xls");
        env.prompts().file(file);
        list.button(Export)->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
        QString error;
        const auto sheet = xls::readFirstSheet(file, &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->name, QStringLiteral("Sheet 1"));
        QCOMPARE(sheet->rows.size(), 4);
        QCOMPARE(sheet->rows[0].value(1).text, QStringLiteral("商品名称"));
        QCOMPARE(sheet->rows[1].value(1).text, QStringLiteral("铅笔"));
        QVERIFY(sheet->rows[1].value(7).isNumber);
        QCOMPARE(sheet->rows[1].value(7).number, 12.5);

        list.button(Guide)->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("操作指南，建议仔细阅读！"));
        QCOMPARE(env.prompts().lastMessage(),
                 QStringLiteral("　　第一、使用系统时如保存有商品信息的电子表格，为提高效率可将已有的商品信息按数据导入的要求导入！\n"
                                "　　第二、在添加商品信息时带*号的为必填项，输入商品名称后系统自动取其每个汉字的头一个拼音作为助记码。"
                                "添加商品类别、产地、计量单位直接点击旁边的设置然后增加即可！"));
    }

    void sideBarItemOpensTheMaintainedList()
    {
        TestEnv env;
        seedGoods();
        FrmMain main;
        QCOMPARE(main.sideBar()->itemCaption(2, 1), QStringLiteral("商品资料设置"));
        bool shown = false;
        onModal<FrmGoods>([&](FrmGoods *list) {
            shown = true;
            QCOMPARE(list->mode(), FrmGoods::Mode::Maintain);
            QCOMPARE(list->windowTitle(), QStringLiteral("商品资料设置"));
            QVERIFY(!list->button(Pick)->isVisible());
            QCOMPARE(list->parentWidget(), &main);
            QCOMPARE(list->grid()->GetText(1, 1), QStringLiteral("G1"));
            list->button(Exit)->trigger();
        });
        main.itemClicked(2, 1);
        QVERIFY(shown);
    }

    void manyGoodsAreAllShown()
    {
        TestEnv env;
        {
            Transaction t(env.db());
            for (int i = 0; i < 1200; ++i)
                addGoods(QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')), "货", "H", "", "", "个", i);
            t.commit();
        }
        FrmGoods list(FrmGoods::Mode::Maintain);
        QCOMPARE(list.grid()->GetDataRowCount(), 1200);
        QCOMPARE(list.grid()->GetRowCount(), 1200);
        QCOMPARE(list.grid()->GetText(1, 1200), QStringLiteral("C01199"));
        QCOMPARE(list.grid()->GetText(7, 1200), QStringLiteral("11.99"));
    }
};
QRX_TEST_CLASS(GoodsListTest)

#include "test_goods_list.moc"
