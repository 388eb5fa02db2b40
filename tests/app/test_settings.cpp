// The settings window and the about box, from the side bar.
#include "AppTestUtil.h"
#include "Damage.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "app/FrmMain.h"
#include "app/FrmSystemInfo.h"
#include "app/frmAbout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const char *const kBoxes[7] = {"TxtName", "TxtAddress", "TxtPhone", "TxtWWW", "TxtYSCode", "TxtYFCode", "TxtJZCode"};

QStringList boxTexts(QWidget *w)
{
    QStringList t;
    for (const char *b : kBoxes)
        t << child<QLineEdit>(w, b)->text();
    return t;
}

// The settings row as stored; Null shows as "<null>".
QStringList storedRow(TestEnv &env)
{
    QStringList t;
    for (const char *c : {"FCorpName", "FCorpAddress", "FCorpPhone", "FCorpWeb", "FYsdh", "FYfdh", "FJzdh"}) {
        const QVariant v = env.value(QStringLiteral("SELECT %1 FROM Qrx_YsyfSystem").arg(QLatin1String(c)));
        t << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    return t;
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensFromTheSideBarWithTheStoredRow()
    {
        TestEnv env;
        env.db().exec("UPDATE Qrx_YsyfSystem SET FCorpName = ' 甲公司 ', FCorpAddress = NULL, FCorpPhone = '0571', "
                      "FCorpWeb = NULL, FYsdh = '00000100', FYfdh = NULL, FJzdh = '7'");
        FrmMain main;
        main.show();
        QStringList shown;
        QString title;
        onModal<FrmSystemInfo>([&](FrmSystemInfo *w) {
            title = w->windowTitle();
            shown = boxTexts(w);
            child<QLineEdit>(w, "TxtAddress")->setText("改了没存");
            child<QPushButton>(w, "CmdClose")->click();
        });
        main.itemClicked(3, 1);
        QCOMPARE(title, QStringLiteral("系统参数设置"));
        QCOMPARE(shown, (QStringList{" 甲公司 ", "", "0571", "", "00000100", "", "7"})); // as stored
        QCOMPARE(storedRow(env), (QStringList{" 甲公司 ", "<null>", "0571", "<null>", "00000100", "<null>", "7"}));
        QVERIFY(env.prompts().messages().isEmpty());
    }

    // A settings row that cannot be read (a damaged page) is shown as a failure, and
    // the empty boxes are never saved over it.
    void unreadableRowIsNeverSavedOver()
    {
        TestEnv env;
        env.db().exec("UPDATE Qrx_YsyfSystem SET FCorpName = 'settings-row-marker'");
        QVERIFY(damagePageHolding(env.db().path(), "settings-row-marker") > 1);
        FrmSystemInfo w;
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库文件已损坏")));
        QVERIFY(!child<QPushButton>(&w, "CmdSave")->isEnabled());
        child<QLineEdit>(&w, "TxtName")->setText("甲公司");
        const int shown = int(env.prompts().messages().size());
        w.save();
        QCOMPARE(int(env.prompts().messages().size()), shown); // neither a save nor its failure
    }

    void save_data()
    {
        QTest::addColumn<QStringList>("typed"); // the seven boxes
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored"); // empty: unchanged
        QTest::newRow("name empty") << QStringList{"", "地址", "", "", "1", "2", "3"} << "公司名称不能为空！"
                                    << QStringList{};
        QTest::newRow("name of blanks") << QStringList{"   ", "地址", "", "", "1", "2", "3"} << "公司名称不能为空！"
                                        << QStringList{};
        QTest::newRow("blanks around values")
            << QStringList{" 甲公司 ", " 杭州 ", " 0571-1 ", " www.a.cn ", "12", "", "00000009"} << "保存成功！"
            << QStringList{"甲公司", "杭州", "0571-1", "www.a.cn", "12", "", "00000009"};
        QTest::newRow("quotes and percent signs")
            << QStringList{"O'Brien 100%", "it's \"here\"", "", "", "", "", ""} << "保存成功！"
            << QStringList{"O'Brien 100%", "it's \"here\"", "", "", "", "", ""};
        QTest::newRow("longest values") << QStringList{QString(50, u'名'), QString(100, u'址'), QString(30, u'1'),
                                                       QString(30, u'w'), "12345678", "87654321", "00000000"}
                                        << "保存成功！"
                                        << QStringList{QString(50, u'名'), QString(100, u'址'), QString(30, u'1'),
                                                       QString(30, u'w'), "12345678", "87654321", "00000000"};
    }
    void save()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        TestEnv env;
        const QStringList before = storedRow(env);
        FrmSystemInfo w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        for (int i = 0; i < 7; ++i)
            child<QLineEdit>(&w, kBoxes[i])->setText(typed[i]);
        child<QPushButton>(&w, "CmdSave")->click();
        QCOMPARE(env.prompts().messages(), QStringList{message});
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QCOMPARE(storedRow(env), stored.isEmpty() ? before : stored);
        if (stored.isEmpty())
            QCOMPARE(focusName(), QStringLiteral("TxtName"));
        QVERIFY(w.isVisible());
        QVERIFY(!env.db().inTransaction());
    }

    // Typing stops at each box's limit; a stored text at its column's limit that holds
    // a character beyond the basic plane (two UTF-16 units, one character to the
    // database) shows whole and is saved unchanged.
    void limitsOfTheBoxes()
    {
        TestEnv env;
        const QString wide = QString::fromUcs4(U"\U00020BB7", 1);
        const QStringList stored = {QString(49, u'名') + wide, QString(99, u'址') + wide, QString(29, u'1') + wide,
                                    QString(29, u'w') + wide, "1", "2", "3"};
        env.db().exec("UPDATE Qrx_YsyfSystem SET FCorpName = ?, FCorpAddress = ?, FCorpPhone = ?, FCorpWeb = ?, "
                      "FYsdh = ?, FYfdh = ?, FJzdh = ?",
                      {stored[0], stored[1], stored[2], stored[3], stored[4], stored[5], stored[6]});
        FrmSystemInfo w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        QCOMPARE(boxTexts(&w), stored);
        child<QPushButton>(&w, "CmdSave")->click();
        QCOMPARE(env.prompts().messages(), QStringList{"保存成功！"});
        QCOMPARE(storedRow(env), stored);
        const int limits[7] = {50, 100, 30, 30, 8, 8, 8};
        for (int i = 0; i < 7; ++i) {
            auto *box = child<QLineEdit>(&w, kBoxes[i]);
            box->clear();
            box->setFocus();
            QTest::keyClicks(box, QString(limits[i] + 3, u'7'));
            QCOMPARE(box->text(), QString(limits[i], u'7'));
        }
    }

    // Typing into a number box: digits and Backspace only, eight at most; Enter moves on.
    void numberBoxKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("letters, minus, point") << "12a-3.45" << "12345";
        QTest::newRow("ninth digit") << "123456789" << "12345678";
        QTest::newRow("blank and plus") << " 1+2" << "12";
    }
    void numberBoxKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        TestEnv env;
        FrmSystemInfo w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        auto *box = child<QLineEdit>(&w, "TxtYFCode");
        box->clear();
        box->setFocus();
        QTest::keyClicks(box, keys);
        QCOMPARE(box->text(), text);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), text.chopped(1));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(&w, "TxtJZCode"));
        // Enter in a company box does nothing.
        auto *name = child<QLineEdit>(&w, "TxtName");
        name->setFocus();
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), name);
        QVERIFY(w.isVisible());
        QVERIFY(env.prompts().messages().isEmpty());
    }

    void savingTwiceAndFailing()
    {
        TestEnv env;
        FrmSystemInfo w;
        child<QLineEdit>(&w, "TxtName")->setText("甲公司");
        child<QPushButton>(&w, "CmdSave")->click();
        child<QPushButton>(&w, "CmdSave")->click();
        QCOMPARE(env.prompts().messages(), (QStringList{"保存成功！", "保存成功！"}));
        // A database that refuses the update: the reason under "错误提示", nothing changed.
        env.db().exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON Qrx_YsyfSystem BEGIN SELECT RAISE(ABORT, '只读'); END");
        child<QLineEdit>(&w, "TxtName")->setText("乙公司");
        child<QPushButton>(&w, "CmdSave")->click();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QCOMPARE(env.value("SELECT FCorpName FROM Qrx_YsyfSystem").toString(), QStringLiteral("甲公司"));
        QVERIFY(!env.db().inTransaction());
        // A save does not change the settings read at start-up.
        QCOMPARE(appState().corpName, QString());
    }
};
QRX_TEST_CLASS(SettingsWindowTest)

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void versionLine_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("line");
        QTest::newRow("3.60") << QVariant("3.60") << "欢迎使用Qrx应收应付管理软件V3.60";
        QTest::newRow("blanks around") << QVariant("  3.61 ") << "欢迎使用Qrx应收应付管理软件V3.61";
        QTest::newRow("none") << QVariant() << "欢迎使用Qrx应收应付管理软件V";
    }
    void versionLine()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, line);
        TestEnv env;
        env.db().exec("UPDATE Qrx_YsyfSystem SET FSoftVer = ?", {stored});
        FrmMain main; // reads the settings row
        main.show();
        QString shown, title, slogan, button;
        onModal<frmAbout>([&](frmAbout *w) {
            title = w->windowTitle();
            shown = child<QLabel>(w, "Label3")->text();
            slogan = child<QLabel>(w, "Label1")->text();
            button = child<QPushButton>(w, "cmdOK")->text();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        main.itemClicked(4, 2);
        QCOMPARE(title, QStringLiteral("版权说明 "));
        QCOMPARE(shown, line);
        QCOMPARE(slogan, QStringLiteral("我们的努力使您的工作变得简单！"));
        QCOMPARE(button, QStringLiteral("确定"));
        QVERIFY(main.isVisible());
    }

    void enterAndEscapeClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void enterAndEscapeClose()
    {
        QFETCH(int, key);
        TestEnv env;
        frmAbout w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        QTest::keyClick(&w, Qt::Key(key));
        QVERIFY(!w.isVisible());
    }
};
QRX_TEST_CLASS(AboutBoxTest)

#include "test_settings.moc"
