#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "goods/FrmGoodsInput.h"
#include "db/Money.h"
#include "goods/GoodsLookupWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

void set(QWidget *w, const char *name, const QString &text)
{
    if (auto *c = w->findChild<QComboBox *>(QLatin1String(name)))
        c->setEditText(text);
    else
        child<QLineEdit>(w, name)->setText(text);
}
QString get(QWidget *w, const char *name)
{
    if (auto *c = w->findChild<QComboBox *>(QLatin1String(name)))
        return c->currentText();
    return child<QLineEdit>(w, name)->text();
}
void ok(QWidget *w) { child<QPushButton>(w, "CmdOk")->click(); }

// A goods record with a document line and a settlement line, and another goods
// with lines of its own.
void seedLines(TestEnv &env)
{
    Database &db = env.db();
    db.exec("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsZJF, FGoodsType, FGoodsAdd, FGoodsUnit, "
            "FGoodsInprice, FGoodsOutprice) VALUES ('G1', '铅笔', 'QB', '文具', '上海', '支', 150, 0), "
            "('G2', '钢笔', 'GB', '文具', '上海', '支', 0, 0)");
    for (const char *code : {"G1", "G2"}) {
        db.exec("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit) "
                "SELECT 'YS00000001', FGoodsCode, FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit FROM Qrx_YsyfGoods "
                "WHERE FGoodsCode = ?",
                {QString::fromLatin1(code)});
        db.exec("INSERT INTO Qrx_YsyfJzItem (FJzId, FGoodsId, FGoodsName, FGoodType, FGoodAddress, FGoodUnit) "
                "SELECT 'JZ00000001', FGoodsCode, FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit FROM Qrx_YsyfGoods "
                "WHERE FGoodsCode = ?",
                {QString::fromLatin1(code)});
    }
}

} // namespace

class GoodsInputTest : public QObject {
    Q_OBJECT
private slots:
    void mnemonicFollowsTheName()
    {
        TestEnv env;
        FrmGoodsInput w;
        set(&w, "TxtGoodsName", "商品");
        QCOMPARE(get(&w, "TxtGoodsCode"), QStringLiteral("SP"));
        set(&w, "TxtGoodsName", "A4纸");
        QCOMPARE(get(&w, "TxtGoodsCode"), QStringLiteral("A4Z"));
        QVERIFY(!child<QLineEdit>(&w, "TxtGoodsCode")->isEnabled());
        // a stored row shows its stored mnemonic until the name changes
        w.setFields({"G1", "铅笔", "XX", "文具", "", "支", "1.50", "", ""});
        QCOMPARE(get(&w, "TxtGoodsCode"), QStringLiteral("XX"));
        child<QLineEdit>(&w, "TxtGoodsName")->end(false);
        QTest::keyClicks(child<QLineEdit>(&w, "TxtGoodsName"), "b");
        QCOMPARE(get(&w, "TxtGoodsCode"), QStringLiteral("QBB"));
    }

    void combosListTheLookupTablesAndSetUpRefills()
    {
        TestEnv env;
        env.db().exec("INSERT INTO Qrx_YsyfGoodsType (FCode, FName) VALUES ('2', '食品'), ('1', '文具')");
        env.db().exec("INSERT INTO Qrx_YsyfGoodsUnit (FCode, FName) VALUES ('1', '个')");
        FrmGoodsInput w;
        auto *type = child<QComboBox>(&w, "CmbGoodsType");
        QCOMPARE(type->count(), 2);
        QCOMPARE(type->itemText(0), QStringLiteral("食品")); // FID order
        QCOMPARE(type->currentText(), QString());
        QCOMPARE(child<QComboBox>(&w, "CmbGoodsAdd")->count(), 0);
        QCOMPARE(child<QComboBox>(&w, "CmbGoodsUnit")->count(), 1);

        // "设置…" opens the category list; on return the combo is refilled and its text emptied
        type->setEditText(QStringLiteral("文具"));
        onModal<GoodsLookupWindow>([](GoodsLookupWindow *lw) {
            QCOMPARE(lw->objectName(), QStringLiteral("FrmGoodsType"));
            child<QPushButton>(lw, "CmdAdd")->click();
            child<QLineEdit>(lw, "TxtCode")->setText("3");
            child<QLineEdit>(lw, "TxtName")->setText("家电");
            child<QPushButton>(lw, "CmdAdd")->click();
            child<QPushButton>(lw, "CmdClose")->click();
        });
        child<QPushButton>(&w, "CmdType")->click();
        QCOMPARE(type->count(), 3);
        QCOMPARE(type->itemText(2), QStringLiteral("家电"));
        QCOMPARE(type->currentText(), QString());
    }

    void enterMovesToTheNextField()
    {
        TestEnv env;
        FrmGoodsInput w;
        w.setAddMode(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        QSignalSpy added(&w, &FrmGoodsInput::goodsAdded);
        const QList<const char *> chain = {"TxtGoodsNoID", "TxtGoodsName", "CmbGoodsType", "CmbGoodsAdd",
                                           "CmbGoodsUnit", "TxtInPrice", "TxtOutPrice", "TxtRemark", "CmdOk"};
        child<QWidget>(&w, chain[0])->setFocus();
        for (int i = 0; i + 1 < chain.size(); ++i) {
            QWidget *from = QApplication::focusWidget();
            QVERIFY(from);
            QTest::keyClick(from, Qt::Key_Return);
            QWidget *expected = child<QWidget>(&w, chain[i + 1]);
            QVERIFY2(QApplication::focusWidget() == expected || expected->isAncestorOf(QApplication::focusWidget()),
                     chain[i + 1]);
        }
        // reaching OK does not save; nothing was shown either
        QCOMPARE(added.count(), 0);
        QVERIFY(env.prompts().messages().isEmpty());
        QVERIFY(w.isVisible());
    }

    void validations()
    {
        TestEnv env;
        FrmGoodsInput w;
        w.setAddMode(true);
        struct Case {
            const char *code, *name, *unit, *in, *out;
            QString message;
        };
        const QList<Case> cases = {
            {"G1", "  ", "个", "", "", "请填写商品名称！"},
            {"G1", "笔", "  ", "", "", "请填写或选择计量单位！"},
            {"G1", "笔", "个", "abc", "", "参考进价必须为数字请重新填写参考进价！"},
            {"G1", "笔", "个", "1,000", "", "参考进价必须为数字请重新填写参考进价！"},
            {"G1", "笔", "个", "", "12元", "参考销价必须为数字请重新填写参考销价！"},
            {"  ", "笔", "个", "", "", "请填写商品编码！"},
        };
        for (const Case &c : cases) {
            set(&w, "TxtGoodsNoID", c.code);
            set(&w, "TxtGoodsName", c.name);
            set(&w, "CmbGoodsUnit", c.unit);
            set(&w, "TxtInPrice", c.in);
            set(&w, "TxtOutPrice", c.out);
            ok(&w);
            QCOMPARE(env.prompts().lastMessage(), c.message);
            QCOMPARE(env.count("Qrx_YsyfGoods"), 0);
        }
    }

    // Code, name, category, place of origin and unit are guarded against characters
    // that show nothing, with the words that name the box and the focus in it; nothing
    // is written. A name keeps the joiners its characters need.
    void hiddenCharacters_data()
    {
        addHiddenCharacterColumns();
        QTest::newRow("code with a zero-width space") << "TxtGoodsNoID" << "FGoodsCode" << QStringLiteral("G1\u200B")
                                                      << "商品编号中有不可见字符（零宽空格U+200B）" + kInvisibleInCodeRefusal;
        QTest::newRow("name with a zero-width space") << "TxtGoodsName" << "FGoodsName" << QStringLiteral("铅笔\u200B")
                                                      << "商品名称中有不可见字符（零宽空格U+200B）" + kInvisibleInNameRefusal;
        QTest::newRow("category with a lone joiner") << "CmbGoodsType" << "FGoodsType" << QStringLiteral("\u200D文具")
                                                     << "商品类别中有不可见字符（零宽连接符U+200D）" + kInvisibleInNameRefusal;
        QTest::newRow("place of origin with a BOM") << "CmbGoodsAdd" << "FGoodsAdd" << QStringLiteral("上海\uFEFF")
                                                    << "商品产地中有不可见字符（U+FEFF）" + kInvisibleInNameRefusal;
        QTest::newRow("unit with a word joiner") << "CmbGoodsUnit" << "FGoodsUnit" << QStringLiteral("支\u2060")
                                                 << "计量单位中有不可见字符（U+2060）" + kInvisibleInNameRefusal;
        QTest::newRow("name with an emoji sequence")
            << "TxtGoodsName" << "FGoodsName" << QString::fromUtf8("厨师\U0001F468\u200D\U0001F373") << "";
        // its mnemonic turns the sign after the joiner into "0" and leaves out the joiner
        // and the emoji look beside it
        QTest::newRow("name with a gendered emoji")
            << "TxtGoodsName" << "FGoodsName" << QString::fromUtf8("跑步\U0001F3C3\u200D\u2640\uFE0F") << "";
        QTest::newRow("name in Bengali with a joiner after the virama")
            << "TxtGoodsName" << "FGoodsName" << QStringLiteral("\u0995\u09CD\u200D\u09B7") << "";
        QTest::newRow("name in Bengali with a non-joiner after the virama")
            << "TxtGoodsName" << "FGoodsName" << QStringLiteral("\u0995\u09CD\u200C\u09B7") << "";
        QTest::newRow("name with two emoji looks in a row")
            << "TxtGoodsName" << "FGoodsName" << QStringLiteral("爱心\u2764\uFE0F\uFE0F")
            << "商品名称中有不可见字符（U+FE0F）" + kInvisibleInNameRefusal;
    }
    void hiddenCharacters()
    {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TestEnv env;
        FrmGoodsInput w;
        w.clearFields();
        w.setAddMode(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        set(&w, "TxtGoodsNoID", "G1");
        set(&w, "TxtGoodsName", "铅笔");
        set(&w, "CmbGoodsUnit", "支");
        set(&w, box.toLatin1().constData(), text);
        ok(&w);
        if (message.isEmpty()) {
            QCOMPARE(env.prompts().messages(), QStringList{"添加成功"});
            QCOMPARE(env.value("SELECT " + column + " FROM Qrx_YsyfGoods").toString(), text);
            return;
        }
        QCOMPARE(env.prompts().messages(), QStringList{message});
        QCOMPARE(focusName(), box);
        QCOMPARE(env.count("Qrx_YsyfGoods"), 0);
    }

    // The mnemonic of a name with a gendered emoji holds no joiner or emoji look beside
    // the sign turned into "0"; goods stored with the mnemonic earlier versions built
    // (with them) are modified and saved as they are, as the import takes them in.
    void mnemonicOfAGenderedEmoji()
    {
        TestEnv env;
        FrmGoodsInput w;
        w.clearFields();
        w.setAddMode(true);
        set(&w, "TxtGoodsNoID", "G1");
        set(&w, "TxtGoodsName", QString::fromUtf8("跑步\U0001F3C3\u200D\u2640\uFE0F"));
        set(&w, "CmbGoodsUnit", "双");
        QCOMPARE(get(&w, "TxtGoodsCode"), QString::fromUtf8("PB\U0001F3C30"));
        ok(&w);
        QCOMPARE(env.value("SELECT FGoodsZJF FROM Qrx_YsyfGoods WHERE FGoodsCode = 'G1'").toString(),
                 QString::fromUtf8("PB\U0001F3C30"));
        const QString earlier = QString::fromUtf8("CP\U0001F3C3\u200D0\uFE0F");
        const QString name = QString::fromUtf8("晨跑\U0001F3C3\u200D\u2642\uFE0F");
        env.db().exec("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsZJF, FGoodsUnit) VALUES ('G2', ?, ?, '双')",
                      {name, earlier});
        w.setFields({"G2", name, earlier, "", "", "双", "", "", ""});
        w.setAddMode(false);
        set(&w, "TxtRemark", "改");
        ok(&w);
        // the same joiner in a mnemonic not built from the name is refused
        w.setFields({"G2", "晨跑", earlier, "", "", "双", "", "", "又改"});
        ok(&w);
        QCOMPARE(env.prompts().messages(),
                 (QStringList{"添加成功", "修改成功",
                              "拼音简码中有不可见字符（零宽连接符U+200D）" + kInvisibleInNameRefusal}));
        QCOMPARE(env.value("SELECT FGoodsName || FGoodsZJF || FGoodsRemark FROM Qrx_YsyfGoods WHERE FGoodsCode = 'G2'")
                     .toString(),
                 name + earlier + "改");
    }

    void addStoresCentsAndAsksAboutNamesakes()
    {
        TestEnv env;
        FrmGoodsInput w;
        QSignalSpy added(&w, &FrmGoodsInput::goodsAdded);
        w.clearFields();
        w.setAddMode(true);
        set(&w, "TxtGoodsNoID", " G1 ");
        set(&w, "TxtGoodsName", " 铅笔 ");
        set(&w, "CmbGoodsType", "文具");
        set(&w, "CmbGoodsUnit", "支");
        set(&w, "TxtInPrice", " 12.3456 ");
        set(&w, "TxtOutPrice", "   "); // blanks only count as empty
        set(&w, "TxtRemark", " 备注 ");
        ok(&w);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
        QCOMPARE(env.value("SELECT FGoodsName || '|' || FGoodsZJF || '|' || FGoodsType || '|' || FGoodsAdd || '|' || "
                           "FGoodsUnit || '|' || FGoodsInprice || '|' || FGoodsOutprice || '|' || FGoodsRemark "
                           "FROM Qrx_YsyfGoods WHERE FGoodsCode = 'G1'")
                     .toString(),
                 QStringLiteral("铅笔|QB||支|1235|0|备注").replace("QB|", "QB|文具|"));
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toStringList(),
                 QStringList({"G1", "铅笔", "QB", "文具", "", "支", "12.35", "", "备注"}));
        QVERIFY(w.isAddMode()); // the window stays open in its mode

        // OK again: the name now exists, the question comes, and Yes meets the taken code
        env.prompts().answer(PromptAnswer::Yes);
        ok(&w);
        QVERIFY(env.prompts().wasShown(QStringLiteral("商品信息档案中已经存在商品名称为：铅笔的信息，是否要增加？")));
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("商品信息中已存在此编号，请重新输入新的编号！"));
        QCOMPARE(env.count("Qrx_YsyfGoods"), 1);

        // a namesake with another code: No saves nothing, Yes adds it; the stored form of the name is taken
        set(&w, "TxtGoodsNoID", "G2");
        set(&w, "TxtGoodsName", "铅笔");
        env.prompts().answer(PromptAnswer::No);
        ok(&w);
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("询问"));
        QCOMPARE(env.count("Qrx_YsyfGoods"), 1);
        env.db().exec("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsUnit) VALUES ('P1', 'Pen', '支')");
        set(&w, "TxtGoodsName", "PEN");
        env.prompts().answer(PromptAnswer::Yes);
        ok(&w);
        QCOMPARE(get(&w, "TxtGoodsName"), QStringLiteral("Pen"));
        QCOMPARE(env.value("SELECT FGoodsName || FGoodsZJF FROM Qrx_YsyfGoods WHERE FGoodsCode = 'G2'").toString(),
                 QStringLiteral("PenPEN"));

        // a code differing only in letter case is the same code
        set(&w, "TxtGoodsNoID", "g1");
        set(&w, "TxtGoodsName", "圆珠笔");
        ok(&w);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("商品信息中已存在此编号，请重新输入新的编号！"));
        QCOMPARE(env.count("Qrx_YsyfGoods"), 3);
    }

    // A price typed key by key comes through whole, up to the largest the program takes in
    // with sign and cents.
    void pricesTypedWhole_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::newRow("in five trillion") << "TxtInPrice" << "5000000000000" << "FGoodsInprice";
        QTest::newRow("in negative with cents") << "TxtInPrice" << "-123456789.12" << "FGoodsInprice";
        QTest::newRow("out eleven digits and cents") << "TxtOutPrice" << "12345678901.25" << "FGoodsOutprice";
        QTest::newRow("out largest") << "TxtOutPrice" << "-10000000000000.00" << "FGoodsOutprice";
        // Beyond what a document line or the import takes: refused, the focus in the box.
        QTest::newRow("in beyond") << "TxtInPrice" << "10000000000000.01" << "";
        QTest::newRow("out beyond") << "TxtOutPrice" << "-999999999999999.9" << "";
    }
    void pricesTypedWhole()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        TestEnv env;
        FrmGoodsInput w;
        w.clearFields();
        w.setAddMode(true);
        set(&w, "TxtGoodsNoID", "G1");
        set(&w, "TxtGoodsName", "铅笔");
        set(&w, "CmbGoodsUnit", "支");
        auto *edit = child<QLineEdit>(&w, box.toLatin1().constData());
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
        ok(&w);
        if (column.isEmpty()) {
            const QString noun = box == QLatin1String("TxtInPrice") ? QStringLiteral("参考进价") : QStringLiteral("参考销价");
            QCOMPARE(env.prompts().messages(), QStringList{noun + "超出范围，请重新填写" + noun + "！"});
            QCOMPARE(env.count(QStringLiteral("Qrx_YsyfGoods")), 0);
            QCOMPARE(w.focusWidget(), edit);
            return;
        }
        QCOMPARE(env.prompts().messages(), QStringList{"添加成功"});
        QCOMPARE(env.value("SELECT " + column + " FROM Qrx_YsyfGoods WHERE FGoodsCode = 'G1'").toLongLong(),
                 Money::parse(typed)->cents());
    }

    void modifyRewritesTheLinesOfThatCodeOnly()
    {
        TestEnv env;
        seedLines(env);
        FrmGoodsInput w;
        QSignalSpy modified(&w, &FrmGoodsInput::goodsModified);
        w.setFields({"G1", "铅笔", "QB", "文具", "上海", "支", "1.50", "", ""});
        w.setAddMode(false);
        QVERIFY(!child<QLineEdit>(&w, "TxtGoodsNoID")->isEnabled());
        set(&w, "TxtGoodsName", "钢笔"); // a name another record has: no question in edit mode
        set(&w, "CmbGoodsType", "办公");
        set(&w, "CmbGoodsAdd", "北京");
        set(&w, "CmbGoodsUnit", "盒");
        set(&w, "TxtInPrice", "12.3456");
        ok(&w);
        QCOMPARE(env.prompts().messages(), QStringList({"修改成功"}));
        QCOMPARE(env.value("SELECT FGoodsName || FGoodsZJF || FGoodsType || FGoodsAdd || FGoodsUnit || FGoodsInprice "
                           "FROM Qrx_YsyfGoods WHERE FGoodsCode = 'G1'")
                     .toString(),
                 QStringLiteral("钢笔GB办公北京盒1235"));
        QCOMPARE(env.value("SELECT FGoodsName || FGoodsType || FGoodsAdd || FGoodsUnit FROM Qrx_YsyfPayItem "
                           "WHERE FGoodsId = 'G1'")
                     .toString(),
                 QStringLiteral("钢笔办公北京盒"));
        QCOMPARE(env.value("SELECT FGoodsName || FGoodType || FGoodAddress || FGoodUnit FROM Qrx_YsyfJzItem "
                           "WHERE FGoodsId = 'G1'")
                     .toString(),
                 QStringLiteral("钢笔办公北京盒"));
        // the other goods' lines are untouched
        QCOMPARE(env.value("SELECT FGoodsName || FGoodsType || FGoodsUnit FROM Qrx_YsyfPayItem WHERE FGoodsId = 'G2'")
                     .toString(),
                 QStringLiteral("钢笔文具支"));
        QCOMPARE(env.value("SELECT FGoodType || FGoodAddress FROM Qrx_YsyfJzItem WHERE FGoodsId = 'G2'").toString(),
                 QStringLiteral("文具上海"));
        QCOMPARE(env.count("Qrx_YsyfGoods"), 2);
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.at(0).at(0).toStringList(),
                 QStringList({"G1", "钢笔", "GB", "办公", "北京", "盒", "12.35", "", ""}));
    }

    // A stored price (an imported one) shows whole and is saved unchanged; typing stays
    // within the 18 characters of the largest price, sign and cents included.
    void longStoredPriceIsKeptWhole()
    {
        TestEnv env;
        seedLines(env);
        env.db().exec("UPDATE Qrx_YsyfGoods SET FGoodsInprice = 123456789012345 WHERE FGoodsCode = 'G1'");
        FrmGoodsInput w;
        // So is a remark of 100 characters, one of them beyond the basic plane.
        const QString remark = QString(99, u'注') + QString::fromUcs4(U"\U00020BB7", 1);
        w.setFields({"G1", "铅笔", "QB", "文具", "上海", "支", "1234567890123.45", "", remark});
        w.setAddMode(false);
        QLineEdit *in = child<QLineEdit>(&w, "TxtInPrice");
        QCOMPARE(in->text(), QStringLiteral("1234567890123.45"));
        QCOMPARE(child<QLineEdit>(&w, "TxtRemark")->text(), remark);
        set(&w, "TxtRemark", "改了备注");
        ok(&w);
        QCOMPARE(env.prompts().messages(), QStringList({"修改成功"}));
        QCOMPARE(env.value("SELECT FGoodsInprice FROM Qrx_YsyfGoods WHERE FGoodsCode = 'G1'").toLongLong(),
                 123456789012345LL);
        in->clear();
        in->setFocus();
        QTest::keyClicks(in, "-100000000000000000000");
        QCOMPARE(in->text(), QStringLiteral("-10000000000000000"));
    }

    void modifyFailingHalfWayChangesNothing()
    {
        TestEnv env;
        seedLines(env);
        env.db().exec("CREATE TRIGGER jz_refuses BEFORE UPDATE ON Qrx_YsyfJzItem "
                      "BEGIN SELECT RAISE(ABORT, '结帐明细不能修改'); END");
        FrmGoodsInput w;
        w.setFields({"G1", "铅笔", "QB", "文具", "上海", "支", "1.50", "", ""});
        w.setAddMode(false);
        set(&w, "TxtGoodsName", "蜡笔");
        set(&w, "TxtInPrice", "9");
        ok(&w);
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QVERIFY(!env.prompts().wasShown(QStringLiteral("修改成功")));
        QCOMPARE(env.value("SELECT FGoodsName || FGoodsInprice FROM Qrx_YsyfGoods WHERE FGoodsCode = 'G1'").toString(),
                 QStringLiteral("铅笔150"));
        QCOMPARE(env.value("SELECT FGoodsName FROM Qrx_YsyfPayItem WHERE FGoodsId = 'G1'").toString(),
                 QStringLiteral("铅笔"));
    }

    void valuesWithQuotesAreStoredAsTyped()
    {
        TestEnv env;
        FrmGoodsInput w;
        w.setAddMode(true);
        set(&w, "TxtGoodsNoID", "Q'1");
        set(&w, "TxtGoodsName", "O'Neil's 笔");
        set(&w, "CmbGoodsUnit", "'");
        ok(&w);
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("添加成功"));
        QCOMPARE(env.value("SELECT FGoodsName || FGoodsZJF FROM Qrx_YsyfGoods WHERE FGoodsCode = ?", {"Q'1"}).toString(),
                 QStringLiteral("O'Neil's 笔O'NEIL'S B"));
    }
};
QRX_TEST_CLASS(GoodsInputTest)

#include "test_input.moc"
