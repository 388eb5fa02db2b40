// The new-account-set window, opened from the account-set chooser.
#include "AppTestUtil.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "app/FrmCreatDB.h"
#include "app/FrmCreatDBInupt.h"
#include "app/FrmMain.h"
#include "app/Startup.h"
#include "app/frmLogin.h"
#include "db/FailPoint.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

const QString kVersionMessage = QStringLiteral(
    "继承数据只能对3.6及3.6版以后的版本进行继承，您打开的要继承数据的数据库为3.6以前的版本，不支持继承数据！");

// Master data of every kind, a document with a line and a settlement in the open set.
void fillSample(Database &db)
{
    db.exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E1', '张三')");
    db.exec("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName) VALUES ('G1', '螺丝')");
    db.exec("INSERT INTO Qrx_YsyfGoodsType (FCode, FName) VALUES ('1', '五金')");
    db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpYssum) VALUES ('C1', '客户一', 5000)");
    db.exec("INSERT INTO Qrx_YsyfLogin (FCode, FName, FPassWord, FRight) VALUES ('002', '李四', 'pw', '110000')");
    db.exec("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FYsSum) "
            "VALUES ('YS00000001', '2024-02-01', '出货', 'C1', 5000)");
    db.exec("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FYsSum) VALUES ('YS00000001', 'G1', 5000)");
    db.exec("INSERT INTO Qrx_YsyfJz (FJzId, FJzDate, FJzCorpId) VALUES ('JZ00000001', '2024-03-01', 'C1')");
}

int countIn(const QString &path, const QString &table)
{
    auto db = Database::openExisting(path, Database::Kind::AccountSet);
    return db->scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

int registeredSets() { return systemDb().scalar("SELECT count(*) FROM Qrx_YsyfSystem").toInt(); }

struct NewSetWindow {
    FrmCreatDBInupt *w;
    QLineEdit *name() const { return child<QLineEdit>(w, "TxtName"); }
    QLineEdit *path() const { return child<QLineEdit>(w, "TxtPath"); }
    QLineEdit *source() const { return child<QLineEdit>(w, "TxtExistPath"); }
    QGroupBox *inherit() const { return child<QGroupBox>(w, "Check1"); }
    QCheckBox *keep(int i) const { return w->findChild<QCheckBox *>(QStringLiteral("ChkDB%1").arg(i)); }
    void click(const char *button) const { child<QPushButton>(w, button)->click(); }

    // Fills the window as a user would: the name typed, the files chosen through the
    // dialogs (scripted), the boxes ticked.
    void fill(ScriptedPrompts &prompts, const QString &setName, const QString &file, const QString &from = QString(),
              const QList<int> &kept = {}) const
    {
        name()->setText(setName);
        prompts.file(file);
        click("CmdBrowse");
        inherit()->setChecked(!from.isEmpty());
        if (!from.isEmpty()) {
            prompts.file(from);
            click("CmdOpen");
        }
        for (int i = 0; i < 4; ++i)
            keep(i)->setChecked(kept.contains(i));
    }
};

// A copy of the default set at path with FSoftVer set to version.
void setWithVersion(const QString &path, const QVariant &version)
{
    Database::createAccountSet(path);
    Database::openExisting(path, Database::Kind::AccountSet)->exec("UPDATE Qrx_YsyfSystem SET FSoftVer = ?", {version});
}

} // namespace

class NewSetWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Tab walks the window from top to bottom, each "浏览…" right after the box it
    // fills; Shift+Tab walks back. With inheritance on, its boxes come between.
    void tabOrder_data()
    {
        QTest::addColumn<bool>("inherit");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("plain") << false
                               << QStringList{"TxtName", "TxtPath", "CmdBrowse", "Check1", "CmdOk", "CmdClose"};
        QTest::newRow("inheritance") << true
                                     << QStringList{"TxtName", "TxtPath", "CmdBrowse", "Check1", "TxtExistPath",
                                                    "CmdOpen", "ChkDB0", "ChkDB1", "ChkDB2", "ChkDB3", "CmdOk",
                                                    "CmdClose"};
    }
    void tabOrder()
    {
        QFETCH(bool, inherit);
        QFETCH(QStringList, order);
        TestEnv env;
        FrmCreatDB chooser;
        chooser.show();
        QStringList forward, backward;
        onModal<FrmCreatDBInupt>([&](FrmCreatDBInupt *w) {
            const NewSetWindow n{w};
            n.inherit()->setChecked(inherit);
            const auto walk = [&](Qt::KeyboardModifiers modifiers, QStringList &seen) {
                n.name()->setFocus(Qt::OtherFocusReason);
                seen << focusName();
                for (int i = 1; i < order.size(); ++i) {
                    QTest::keyClick(focusOr(w), Qt::Key_Tab, modifiers);
                    seen << focusName();
                }
            };
            walk(Qt::NoModifier, forward);
            walk(Qt::ShiftModifier, backward);
            n.click("CmdClose");
        });
        child<QPushButton>(&chooser, "Command1")->click();
        QCOMPARE(forward, order);
        QStringList back{order.first()};
        for (int i = int(order.size()) - 1; i >= 1; --i)
            back << order.at(i);
        QCOMPARE(backward, back);
    }

    void plainAndInheritedSetsFromTheChooser()
    {
        TestEnv env;
        fillSample(env.db());
        const QString folder = env.root() + "/sets";
        QDir().mkpath(folder);
        FrmCreatDB chooser;
        chooser.show();
        bool sawStart = false;
        onModal<FrmCreatDBInupt>([&](FrmCreatDBInupt *w) {
            const NewSetWindow n{w};
            QCOMPARE(w->windowTitle(), QStringLiteral("新建帐套"));
            sawStart = !n.inherit()->isChecked() && !n.keep(0)->isEnabled() && !child<QPushButton>(w, "CmdOpen")->isEnabled()
                       && n.path()->isReadOnly() && n.source()->isReadOnly();
            n.fill(env.prompts(), " 平帐套 ", folder + "/plain.mdb");
            n.click("CmdOk");
            // The window stays, with its fields: a second set from it, by inheritance.
            n.fill(env.prompts(), "继承帐套", folder + "/inherited.mdb", appState().currentDbPath, {1});
            QVERIFY(n.keep(1)->isEnabled());
            n.click("CmdOk");
            n.click("CmdClose");
        });
        child<QPushButton>(&chooser, "Command1")->click();

        QVERIFY(sawStart);
        QCOMPARE(env.prompts().messages(), (QStringList{"添加成功", "添加成功"}));
        SheetGrid *g = chooser.grid();
        QCOMPARE(g->RowTexts(2), (QStringList{"平帐套", folder + "/plain.mdb"}));
        QCOMPARE(g->RowTexts(3), (QStringList{"继承帐套", folder + "/inherited.mdb"}));
        QCOMPARE(g->GetCurrentRow(), 1);
        QVERIFY(chooser.chosenPath().isEmpty()); // listed, not chosen
        QCOMPARE(registeredSets(), 3);

        // The plain set is the default set's file as it stands, documents and all.
        for (const char *t : {"Qrx_YsyfPay", "Qrx_YsyfPayItem", "Qrx_YsyfJz", "Qrx_YsyfEmployee", "Qrx_YsyfLogin"})
            QCOMPARE(countIn(folder + "/plain.mdb", t), env.count(t));
        // The inherited one keeps the goods alone, with the administrator as its operator.
        const QString inherited = folder + "/inherited.mdb";
        QCOMPARE(countIn(inherited, "Qrx_YsyfGoods"), 1);
        QCOMPARE(countIn(inherited, "Qrx_YsyfGoodsType"), 1);
        for (const char *t : {"Qrx_YsyfEmployee", "Qrx_YsyfCorp", "Qrx_YsyfPay", "Qrx_YsyfPayItem", "Qrx_YsyfJz"})
            QCOMPARE(countIn(inherited, t), 0);
        auto db = Database::openExisting(inherited, Database::Kind::AccountSet);
        QCOMPARE(db->scalar("SELECT group_concat(FCode || FName || FRight) FROM Qrx_YsyfLogin").toString(),
                 QStringLiteral("001管理员111111"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");   // "new", "sysdb", "exists", "" (no file chosen)
        QTest::addColumn<QString>("source"); // "" (no inheritance), "none", "3.5", "null", "text", "3.6"
        QTest::addColumn<bool>("keepAny");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("nameAfter");
        QTest::newRow("name of blanks") << "   " << "new" << "" << false << "请填写帐套名称！" << "TxtName" << "   ";
        QTest::newRow("no file") << "新帐套" << "" << "" << false << "请选择帐套保存位置！" << "CmdBrowse" << "新帐套";
        QTest::newRow("the system database")
            << "新帐套" << "sysdb" << "" << false << "您要保存的文件为系统独占文件，请选择其它位置和名称进行保存！"
            << "CmdBrowse" << "新帐套";
        QTest::newRow("file exists")
            << "新帐套" << "exists" << "" << false
            << "保存位置已经存在相同名称的帐套数据库，请重新浏览保存位置并重新命名要保存的数据库名称！" << "" << "新帐套";
        QTest::newRow("name taken, other case and blanks")
            << " 默认帐套 " << "new" << "" << false << "已经存在帐套名称为：默认帐套的信息，请改换为其它名称后再进行操作！"
            << "" << "默认帐套";
        QTest::newRow("no source") << "新帐套" << "new" << "none" << true
                                   << "未指定用于继承数据的已有帐套，请打开要继承数据的帐套！" << "CmdOpen" << "新帐套";
        QTest::newRow("version 3.5") << "新帐套" << "new" << "3.5" << true << kVersionMessage << "" << "新帐套";
        QTest::newRow("no version") << "新帐套" << "new" << "null" << true << kVersionMessage << "" << "新帐套";
        QTest::newRow("not a database") << "新帐套" << "new" << "text" << true << kVersionMessage << "" << "新帐套";
        QTest::newRow("nothing kept") << "新帐套" << "new" << "3.6" << false << "请选择要继承的信息再进行操作！" << ""
                                      << "新帐套";
    }
    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, source);
        QFETCH(bool, keepAny);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, nameAfter);
        TestEnv env;
        const QString folder = env.root() + "/sets";
        QDir().mkpath(folder);
        QString file = folder + "/new.mdb";
        if (path == "sysdb")
            file = appState().paths.systemDatabase();
        else if (path == "exists")
            QFile(file).open(QIODevice::WriteOnly);
        QString from;
        if (source == "text") {
            from = folder + "/notes.mdb";
            QFile f(from);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("FSoftVer=3.60\n");
        } else if (!source.isEmpty() && source != "none") {
            from = folder + "/old.mdb";
            setWithVersion(from, source == "null" ? QVariant() : QVariant(source));
        }
        const QStringList before = QDir(folder).entryList(QDir::Files);

        FrmCreatDBInupt w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        const NewSetWindow n{&w};
        n.name()->setText(name);
        if (!path.isEmpty()) {
            env.prompts().file(file);
            n.click("CmdBrowse");
        }
        n.inherit()->setChecked(!source.isEmpty());
        if (!from.isEmpty()) {
            env.prompts().file(from);
            n.click("CmdOpen");
        }
        n.keep(2)->setChecked(keepAny);
        n.click("CmdOk");

        QCOMPARE(env.prompts().messages(), QStringList{message}); // shown once
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QCOMPARE(n.name()->text(), nameAfter);
        if (!focus.isEmpty())
            QCOMPARE(focusName(), focus);
        QCOMPARE(registeredSets(), 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    }

    void cancelledFileDialog()
    {
        TestEnv env;
        FrmCreatDBInupt w;
        const NewSetWindow n{&w};
        env.prompts().file(env.root() + "/a.mdb");
        n.click("CmdBrowse");
        env.prompts().file(std::nullopt);
        n.click("CmdBrowse");
        n.inherit()->setChecked(true);
        env.prompts().file(std::nullopt);
        n.click("CmdOpen");
        QCOMPARE(n.path()->text(), env.root() + "/a.mdb");
        QCOMPARE(n.source()->text(), QString());
        const QString cancelled = QStringLiteral("选择取消！\n没有选择帐套数据库文件。");
        QCOMPARE(env.prompts().messages(), (QStringList{cancelled, cancelled}));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QCOMPARE(env.prompts().shown().last().icon, PromptIcon::Information);
        // Unticking disables the kinds to keep but keeps their ticks and the source.
        n.keep(0)->setChecked(true);
        n.inherit()->setChecked(false);
        QVERIFY(!n.keep(0)->isEnabled());
        QVERIFY(n.keep(0)->isChecked());
    }

    // A copy that fails half-way registers nothing and leaves no file; the chooser's
    // list is unchanged.
    void failedCopyLeavesNothing()
    {
        TestEnv env;
        const QString folder = env.root() + "/sets";
        QDir().mkpath(folder);
        failpoint::Scoped hook([](const char *p) {
            if (qstrcmp(p, "copy.step") == 0)
                throw SqlError(QStringLiteral("磁盘空间不足"));
        });
        FrmCreatDB chooser;
        chooser.show();
        onModal<FrmCreatDBInupt>([&](FrmCreatDBInupt *w) {
            const NewSetWindow n{w};
            n.fill(env.prompts(), "新帐套", folder + "/new.mdb", appState().currentDbPath, {0, 1, 2, 3});
            n.click("CmdOk");
            n.click("CmdClose");
        });
        child<QPushButton>(&chooser, "Command1")->click();
        QCOMPARE(env.prompts().messages().size(), 1);
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY2(env.prompts().lastMessage().contains(QStringLiteral("磁盘空间不足")), qPrintable(env.prompts().lastMessage()));
        QCOMPARE(registeredSets(), 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{});
        QCOMPARE(chooser.grid()->GetDataRowCount(), 1);
    }

    // Start-up: a set made in the chooser is chosen, opened and logged into.
    void newSetOpenedAndLoggedInto()
    {
        QTemporaryDir dir;
        {
            Startup first(dir.path());
            first.openSystemDatabase();
            appState().dataDb = Database::openExisting(appState().paths.defaultAccountSet(), Database::Kind::AccountSet);
            fillSample(*appState().dataDb);
        }
        resetAppState();
        const QString file = dir.path() + "/新帐套.mdb";
        ScriptedPrompts prompts;
        Startup startup(dir.path());
        startup.setOnlineTest([] { return true; });
        QString operatorInMain;
        onModal<FrmCreatDB>([&](FrmCreatDB *c) {
            onModal<FrmCreatDBInupt>([&](FrmCreatDBInupt *w) {
                const NewSetWindow n{w};
                n.fill(prompts, "新帐套", file, appState().paths.defaultAccountSet(), {0, 1});
                n.click("CmdOk");
                w->close();
            });
            child<QPushButton>(c, "Command1")->click();
            clickCell(c->grid(), 1, 2);
            onModal<frmLogin>([&](frmLogin *login) {
                onModal<FrmMain>([&](FrmMain *m) {
                    operatorInMain = appState().operatorName;
                    m->close();
                });
                QTest::mouseClick(child<QLabel>(login, "Label3"), Qt::LeftButton);
            });
            child<QPushButton>(c, "Command4")->click();
        });
        QCOMPARE(startup.run(), 0);
        QCOMPARE(prompts.messages(), QStringList{"添加成功"});
        QCOMPARE(appState().currentDbPath, file);
        QCOMPARE(operatorInMain, QStringLiteral("管理员"));
        QCOMPARE(appState().operatorRights, QStringLiteral("111111"));
        QVERIFY(appState().isConnectNet);
        QCOMPARE(countIn(file, "Qrx_YsyfEmployee"), 1);
        QCOMPARE(countIn(file, "Qrx_YsyfPay"), 0);
        auto db = Database::openExisting(file, Database::Kind::AccountSet);
        QCOMPARE(db->scalar("SELECT FIsConnectNet FROM Qrx_YsyfSystem").toInt(), 1);
        resetAppState();
    }
};
QRX_TEST_CLASS(NewSetWindowTest)

#include "test_newset.moc"
