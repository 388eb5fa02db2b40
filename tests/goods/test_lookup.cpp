#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "goods/GoodsLookupWindow.h"
#include "goods/GoodsUi.h"
#include "widgets/SheetGrid.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(GoodsLookup)

class GoodsLookupTest : public QObject {
    Q_OBJECT

    static void click(QWidget *w, const char *name) { child<QPushButton>(w, name)->click(); }
    static void type(QWidget *w, const char *name, const QString &text)
    {
        auto *e = child<QLineEdit>(w, name);
        e->setText(text);
    }
    static void addEntry(GoodsLookupWindow &w, const QString &code, const QString &name)
    {
        click(&w, "CmdAdd");
        type(&w, "TxtCode", code);
        type(&w, "TxtName", name);
        click(&w, "CmdAdd");
    }

    static void kinds()
    {
        QTest::addColumn<GoodsLookup>("kind");
        QTest::newRow("categories") << GoodsLookup::Type;
        QTest::newRow("places of origin") << GoodsLookup::Address;
        QTest::newRow("units") << GoodsLookup::Unit;
    }

private slots:
    void captionsAndMessagesOfEachWindow()
    {
        const GoodsLookupSpec &t = goodsLookupSpec(GoodsLookup::Type);
        const GoodsLookupSpec &a = goodsLookupSpec(GoodsLookup::Address);
        const GoodsLookupSpec &u = goodsLookupSpec(GoodsLookup::Unit);
        QCOMPARE(t.caption, QStringLiteral("商品类别设置"));
        QCOMPARE(a.entryFrame, QStringLiteral("商品产地信息录入(请先点击增加再输入)"));
        QCOMPARE(u.entryFrame, QStringLiteral("商品计量单位信息录入(请先点击增加再输入)"));
        QCOMPARE(u.listFrame, QStringLiteral("商品计量单位信息列表"));
        QCOMPARE(u.emptyCode, QStringLiteral("请填写商品单位编码！"));
        QCOMPARE(u.addFailed, QStringLiteral("编码或商品单位名称已存在，请重新输入"));
        QCOMPARE(t.modifyFailed, QStringLiteral("编码或商品类别信息已存在，请重新输入！"));
        QCOMPARE(a.deleteQuestion, QStringLiteral("是否要删除当前商品产地信息!"));
        QCOMPARE(u.codeLabel, QStringLiteral("单位编码："));
    }

    void emptyTableAndAdd_data() { kinds(); }
    void emptyTableAndAdd()
    {
        QFETCH(GoodsLookup, kind);
        TestEnv env;
        const QString table = lookups::tableName(kind);
        GoodsLookupWindow w(kind);
        w.show();
        QCOMPARE(w.windowTitle(), goodsLookupSpec(kind).caption);
        QCOMPARE(w.grid()->GetRowCount(), 0);
        QVERIFY(!child<QPushButton>(&w, "CmdEdit")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "CmdDelete")->isEnabled());

        // blanks only are refused, the window stays in Adding
        click(&w, "CmdAdd");
        QCOMPARE(child<QPushButton>(&w, "CmdAdd")->text(), QStringLiteral("保  存"));
        QCOMPARE(child<QPushButton>(&w, "CmdClose")->text(), QStringLiteral("取  消"));
        QVERIFY(!w.grid()->isEnabled());
        type(&w, "TxtCode", "   ");
        type(&w, "TxtName", "x");
        click(&w, "CmdAdd");
        QCOMPARE(env.prompts().lastMessage(), goodsLookupSpec(kind).emptyCode);
        type(&w, "TxtCode", "01");
        type(&w, "TxtName", "  ");
        click(&w, "CmdAdd");
        QCOMPARE(env.prompts().lastMessage(), goodsLookupSpec(kind).emptyName);
        QCOMPARE(w.state(), GoodsLookupWindow::State::Adding);
        QCOMPARE(env.count(table), 0);

        type(&w, "TxtName", "  箱  ");
        click(&w, "CmdAdd");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
        QCOMPARE(env.value("SELECT FName FROM " + table + " WHERE FCode = '01'").toString(), QStringLiteral("箱"));
        QCOMPARE(w.state(), GoodsLookupWindow::State::Browse);
        QCOMPARE(w.grid()->GetRowCount(), 1);
        QCOMPARE(w.grid()->RowTexts(1).mid(0, 2), QStringList({"01", "箱"}));
        QCOMPARE(w.grid()->GetCurrentRow(), 1);
        QVERIFY(child<QPushButton>(&w, "CmdEdit")->isEnabled());
        QCOMPARE(child<QPushButton>(&w, "CmdAdd")->text(), QStringLiteral("增  加"));
        QCOMPARE(child<QPushButton>(&w, "CmdClose")->text(), QStringLiteral("关  闭"));

        addEntry(w, "02", "个");
        QCOMPARE(w.grid()->GetRowCount(), 2);
        QCOMPARE(w.grid()->GetCurrentRow(), 2);
        QCOMPARE(child<QLineEdit>(&w, "TxtName")->text(), QStringLiteral("个"));

        // a reopened window lists the entries in insertion order
        GoodsLookupWindow again(kind);
        QCOMPARE(again.grid()->GetRowCount(), 2);
        QCOMPARE(again.grid()->GetText(2, 2), QStringLiteral("个"));
        QCOMPARE(lookups::names(env.db(), kind), QStringList({"箱", "个"}));
    }

    // A code with an invisible character, a name with one it does not need: refused
    // by an add and by a modify with the words that name the box, the focus in it, the
    // window still adding or modifying, the table unchanged. A name keeps the joiner of
    // an emoji sequence.
    void hiddenCharacters_data()
    {
        QTest::addColumn<GoodsLookup>("kind");
        QTest::addColumn<QString>("word");
        QTest::newRow("categories") << GoodsLookup::Type << "类别";
        QTest::newRow("places of origin") << GoodsLookup::Address << "产地";
        QTest::newRow("units") << GoodsLookup::Unit << "单位";
    }
    void hiddenCharacters()
    {
        QFETCH(GoodsLookup, kind);
        QFETCH(QString, word);
        TestEnv env;
        const QString table = lookups::tableName(kind);
        GoodsLookupWindow w(kind);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        addEntry(w, "01", "箱");
        const QVector<QStringList> stored{{"01", "箱"}};
        const auto focused = focusName;

        click(&w, "CmdAdd");
        type(&w, "TxtCode", QStringLiteral("01\u200B"));
        type(&w, "TxtName", QStringLiteral("箱子"));
        click(&w, "CmdAdd");
        QCOMPARE(env.prompts().lastMessage(), word + "编码中有不可见字符（零宽空格U+200B）" + kInvisibleInCodeRefusal);
        QCOMPARE(focused(), QStringLiteral("TxtCode"));
        type(&w, "TxtCode", QStringLiteral("02"));
        type(&w, "TxtName", QStringLiteral("箱\u200B"));
        click(&w, "CmdAdd");
        QCOMPARE(env.prompts().lastMessage(), word + "名称中有不可见字符（零宽空格U+200B）" + kInvisibleInNameRefusal);
        QCOMPARE(focused(), QStringLiteral("TxtName"));
        QCOMPARE(w.state(), GoodsLookupWindow::State::Adding);
        QCOMPARE(env.rows("SELECT FCode, FName FROM " + table), stored);
        type(&w, "TxtName", QString::fromUtf8("\U0001F468\u200D\U0001F373"));
        click(&w, "CmdAdd");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
        QCOMPARE(env.value("SELECT FName FROM " + table + " WHERE FCode = '02'").toString(),
                 QString::fromUtf8("\U0001F468\u200D\U0001F373"));

        w.grid()->FocusCell(1, 1);
        click(&w, "CmdEdit");
        type(&w, "TxtName", QStringLiteral("\u200D箱"));
        click(&w, "CmdEdit");
        QCOMPARE(env.prompts().lastMessage(), word + "名称中有不可见字符（零宽连接符U+200D）" + kInvisibleInNameRefusal);
        QCOMPARE(focused(), QStringLiteral("TxtName"));
        QCOMPARE(w.state(), GoodsLookupWindow::State::Modifying);
        QCOMPARE(env.value("SELECT FName FROM " + table + " WHERE FCode = '01'").toString(), QStringLiteral("箱"));
    }

    void duplicatesByCodeAndByName_data() { kinds(); }
    void duplicatesByCodeAndByName()
    {
        QFETCH(GoodsLookup, kind);
        TestEnv env;
        const GoodsLookupSpec &spec = goodsLookupSpec(kind);
        GoodsLookupWindow w(kind);
        w.show();
        addEntry(w, "01", "甲");
        addEntry(w, "02", "乙");
        QCOMPARE(env.count(lookups::tableName(spec.kind)), 2);

        addEntry(w, "01", "丙"); // same code
        QCOMPARE(env.prompts().lastMessage(), spec.addFailed);
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QCOMPARE(w.state(), GoodsLookupWindow::State::Adding);
        type(&w, "TxtCode", "03");
        type(&w, "TxtName", "甲"); // same name
        click(&w, "CmdAdd");
        QCOMPARE(env.prompts().lastMessage(), spec.addFailed);
        QCOMPARE(env.count(lookups::tableName(spec.kind)), 2);
        QCOMPARE(w.grid()->GetRowCount(), 2);
        click(&w, "CmdClose"); // 取  消 drops the entry
        QVERIFY(!w.isVisible());
        QCOMPARE(env.count(lookups::tableName(spec.kind)), 2);

        GoodsLookupWindow m(kind);
        m.show();
        m.grid()->FocusCell(1, 2);
        click(&m, "CmdEdit");
        QCOMPARE(m.state(), GoodsLookupWindow::State::Modifying);
        QCOMPARE(child<QPushButton>(&m, "CmdEdit")->text(), QStringLiteral("保  存"));
        QVERIFY(!child<QPushButton>(&m, "CmdAdd")->isEnabled());
        QVERIFY(!child<QPushButton>(&m, "CmdDelete")->isEnabled());
        QCOMPARE(child<QLineEdit>(&m, "TxtName")->text(), QStringLiteral("乙"));
        type(&m, "TxtName", "甲");
        click(&m, "CmdEdit");
        QCOMPARE(env.prompts().lastMessage(), spec.modifyFailed);
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QCOMPARE(m.state(), GoodsLookupWindow::State::Modifying);
        QCOMPARE(m.grid()->GetText(2, 2), QStringLiteral("乙"));
        type(&m, "TxtCode", "01");
        type(&m, "TxtName", "丁");
        click(&m, "CmdEdit");
        QCOMPARE(env.prompts().lastMessage(), spec.modifyFailed);

        type(&m, "TxtCode", " 09 ");
        click(&m, "CmdEdit");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("修改成功!"));
        QCOMPARE(m.grid()->RowTexts(2).mid(0, 2), QStringList({"09", "丁"}));
        QCOMPARE(env.value("SELECT FCode FROM " + lookups::tableName(spec.kind) + " WHERE FName = '丁'").toString(), QStringLiteral("09"));
        QCOMPARE(env.count(lookups::tableName(spec.kind)), 2);
        QCOMPARE(m.state(), GoodsLookupWindow::State::Browse);
    }

    void deleteAskedAndUnusedByGoods_data() { kinds(); }
    void deleteAskedAndUnusedByGoods()
    {
        QFETCH(GoodsLookup, kind);
        TestEnv env;
        const GoodsLookupSpec &spec = goodsLookupSpec(kind);
        env.db().exec("INSERT INTO " + lookups::tableName(spec.kind) + " (FCode, FName) VALUES ('01', '甲'), ('02', '乙')");
        // goods keep the name as text: deleting the entry changes no goods record
        env.db().exec("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit) "
                      "VALUES ('G1', '笔', '甲', '甲', '甲')");
        GoodsLookupWindow w(kind);
        w.show();
        QCOMPARE(w.grid()->GetRowCount(), 2);
        w.grid()->FocusCell(1, 1);

        env.prompts().answer(PromptAnswer::No);
        click(&w, "CmdDelete");
        QCOMPARE(env.prompts().lastMessage(), spec.deleteQuestion);
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("询问"));
        QCOMPARE(env.count(lookups::tableName(spec.kind)), 2);

        env.prompts().answer(PromptAnswer::Yes);
        click(&w, "CmdDelete");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("删除记录成功!"));
        QCOMPARE(env.count(lookups::tableName(spec.kind)), 1);
        QCOMPARE(w.grid()->GetRowCount(), 1);
        QCOMPARE(w.grid()->GetText(2, 1), QStringLiteral("乙"));
        QCOMPARE(env.count("Qrx_YsyfGoods", "FGoodsType = '甲' AND FGoodsUnit = '甲'"), 1);

        env.prompts().answer(PromptAnswer::Yes);
        w.grid()->FocusCell(1, 1);
        click(&w, "CmdDelete");
        QCOMPARE(env.count(lookups::tableName(spec.kind)), 0);
        QCOMPARE(w.grid()->GetRowCount(), 0);
        QVERIFY(!child<QPushButton>(&w, "CmdEdit")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "CmdDelete")->isEnabled());
    }

    void otherFailuresShowTheirOwnDescription()
    {
        TestEnv env;
        const GoodsLookupSpec &spec = goodsLookupSpec(GoodsLookup::Unit);
        env.db().exec("INSERT INTO Qrx_YsyfGoodsUnit (FCode, FName) VALUES ('01', '个')");
        env.db().exec("CREATE TRIGGER unit_no_insert BEFORE INSERT ON Qrx_YsyfGoodsUnit "
                      "BEGIN SELECT RAISE(ABORT, '单位表只读'); END");
        env.db().exec("CREATE TRIGGER unit_no_delete BEFORE DELETE ON Qrx_YsyfGoodsUnit "
                      "BEGIN SELECT RAISE(ABORT, '单位表不能删除'); END");
        GoodsLookupWindow w(GoodsLookup::Unit);
        w.show();
        addEntry(w, "02", "箱");
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QVERIFY(!env.prompts().wasShown(spec.addFailed));
        QCOMPARE(w.state(), GoodsLookupWindow::State::Adding);
        QCOMPARE(w.grid()->GetRowCount(), 1);
        click(&w, "CmdClose");

        GoodsLookupWindow d(GoodsLookup::Unit);
        d.show();
        d.grid()->FocusCell(1, 1);
        env.prompts().clear();
        env.prompts().answer(PromptAnswer::Yes);
        click(&d, "CmdDelete");
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QVERIFY(!env.prompts().wasShown(QStringLiteral("删除记录成功!")));
        QCOMPARE(d.grid()->GetRowCount(), 1);
        QCOMPARE(env.count(lookups::tableName(spec.kind)), 1);
    }

    // Enter in the code box moves on to the name box and from there to "保  存",
    // which the next Enter presses; Enter alone saves nothing and closes nothing.
    void enterMovesOnToTheNameAndTheSave_data() { kinds(); }
    void enterMovesOnToTheNameAndTheSave()
    {
        QFETCH(GoodsLookup, kind);
        TestEnv env;
        const QString table = lookups::tableName(kind);
        GoodsLookupWindow w(kind);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        auto *code = child<QLineEdit>(&w, "TxtCode");
        auto *name = child<QLineEdit>(&w, "TxtName");
        auto *add = child<QPushButton>(&w, "CmdAdd");
        auto *edit = child<QPushButton>(&w, "CmdEdit");

        click(&w, "CmdAdd");
        QVERIFY(code->hasFocus());
        QTest::keyClicks(code, QStringLiteral("01"));
        QTest::keyClick(code, Qt::Key_Return);
        QVERIFY(name->hasFocus());
        name->insert(QStringLiteral("第一"));
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(add->hasFocus());
        QCOMPARE(env.count(table), 0);
        QCOMPARE(w.state(), GoodsLookupWindow::State::Adding);
        QTest::keyClick(add, Qt::Key_Return);
        QCOMPARE(env.count(table, QStringLiteral("FCode='01' AND FName='第一'")), 1);
        QCOMPARE(w.state(), GoodsLookupWindow::State::Browse);
        QVERIFY(w.isVisible());

        // Modifying: from the name box on to "修改"'s "保  存".
        click(&w, "CmdEdit");
        QTest::keyClick(code, Qt::Key_Return);
        QVERIFY(name->hasFocus());
        name->selectAll();
        name->insert(QStringLiteral("改名"));
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(edit->hasFocus());
        QCOMPARE(env.count(table, QStringLiteral("FName='改名'")), 0);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(env.count(table, QStringLiteral("FCode='01' AND FName='改名'")), 1);
        QVERIFY(w.isVisible());
    }

    void hoverColoursOnlyForCategoriesAndUnits()
    {
        TestEnv env;
        for (GoodsLookup kind : {GoodsLookup::Type, GoodsLookup::Unit, GoodsLookup::Address}) {
            GoodsLookupWindow w(kind);
            w.show();
            auto *frame = child<QGroupBox>(&w, "Frame1");
            if (!goodsLookupSpec(kind).hoverColours) {
                QVERIFY(!w.hover());
                continue;
            }
            QMouseEvent overFrame(QEvent::MouseMove, QPointF(5, 5), frame->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                                  Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(frame, &overFrame);
            QCOMPARE(w.hover()->current(), QColor(255, 0, 0));
            const QPointF below(5, w.height() - 3);
            QMouseEvent overWindow(QEvent::MouseMove, below, w.mapToGlobal(below), Qt::NoButton, Qt::NoButton,
                                   Qt::NoModifier);
            QApplication::sendEvent(&w, &overWindow);
            QCOMPARE(w.hover()->current(), QApplication::palette().color(QPalette::Highlight));
        }
    }
};
QRX_TEST_CLASS(GoodsLookupTest)

#include "test_lookup.moc"
