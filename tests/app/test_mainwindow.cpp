/*
 * Drives the main window and its side bar through Qt Test: group rights, captions, settings, item
 * actions, resizing and shut-down. Tests that need stored settings or rights set up a TestEnv,
 * change the database or appState(), and only then build FrmMain, because the window picks these
 * up while it is constructed. Results are read back from the side bar, the recorded prompts, the
 * captured URLs and appState().
 */
#include "AppTestUtil.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "chrome/Caption.h"
#include "app/FrmMain.h"
#include "widgets/SideBar.h"

#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QToolButton>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {
// The memory the process holds (resident), megabytes.
double residentMb()
{
    // The second field of statm is the resident size in pages, so 25600 pages of 4096 bytes give
    // 100 MB.
    QFile statm(QStringLiteral("/proc/self/statm"));
    // A reading of 0 cannot let the memory test pass by accident, since that test also demands a
    // growth of more than 56 MB.
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}
} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The opener is static and outlives each test, while the lambdas installed below capture
    // locals by reference. Clearing it after every test keeps a later one from calling into a dead
    // stack frame.
    void cleanup() { FrmMain::setExternalOpener(nullptr); }

    void rightsSwitchGroups_data()
    {
        QTest::addColumn<QVariant>("stored"); // FRight of the operator, null = Null
        // One digit per group, 1 for available. Groups 0 and 4 are open in every row; the fourth,
        // fifth and sixth characters of the rights govern groups 1, 2 and 3. "000100" therefore
        // gives "11001".
        QTest::addColumn<QString>("groups");  // availability of groups 0..4
        QTest::newRow("000000") << QVariant(QString("000000")) << "10001";
        QTest::newRow("111111") << QVariant(QString("111111")) << "11111";
        QTest::newRow("000100") << QVariant(QString("000100")) << "11001";
        QTest::newRow("000010") << QVariant(QString("000010")) << "10101";
        QTest::newRow("000001") << QVariant(QString("000001")) << "10011";
        // A string too short to reach the fourth character grants nothing, and the first three
        // characters have no effect on the groups.
        QTest::newRow("three characters") << QVariant(QString("111")) << "10001";
        QTest::newRow("fourth character only") << QVariant(QString("0001")) << "11001";
        // Only the character 1 grants a right: Y and the space leave groups 1 and 2 closed, and
        // the final 1 opens group 3.
        QTest::newRow("other characters") << QVariant(QString("111Y 1")) << "10011";
        QTest::newRow("empty") << QVariant(QString("")) << "10001";
        QTest::newRow("null") << QVariant() << "10001";
    }
    void rightsSwitchGroups()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, groups);
        TestEnv env;
        // As the log-in records them: Null counts as "000000".
        appState().operatorRights = stored.isNull() ? QStringLiteral("000000") : stored.toString();
        FrmMain w;
        w.show();
        QString got;
        for (int g = 0; g < 5; ++g)
            got += w.sideBar()->isGroupEnabled(g) ? u'1' : u'0';
        QCOMPARE(got, groups);

        // Items of an unavailable group cannot be clicked.
        for (int g = 0; g < 5; ++g)
            for (int i = 0; i < w.sideBar()->itemCount(g); ++i)
                QCOMPARE(w.sideBar()->itemButton(g, i)->isEnabled(), groups.at(g) == u'1');
    }

    void sideBarReportsGroupAndItem()
    {
        SideBar bar;
        bar.addGroup(QStringLiteral("甲"));
        bar.addGroup(QStringLiteral("乙"));
        bar.addItem(0, QStringLiteral("a"));
        bar.addItem(1, QStringLiteral("b"));
        bar.addItem(1, QStringLiteral("c"));
        bar.resize(200, 400);
        bar.show();
        QSignalSpy clicks(&bar, &SideBar::itemClicked);
        // Group 1 has to be the open one before the mouse click, so that its button is on show to
        // receive it.
        bar.setCurrentGroup(1);
        QTest::mouseClick(bar.itemButton(1, 1), Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).toInt(), 1);
        QCOMPARE(clicks.at(0).at(1).toInt(), 1);
        bar.setGroupEnabled(1, false);
        QVERIFY(!bar.isGroupEnabled(1));
        QCOMPARE(bar.currentGroup(), 0); // an unavailable group does not stay open
        // click() on a disabled button emits nothing, so the count stays at 1.
        bar.itemButton(1, 1)->click();
        QCOMPARE(clicks.count(), 1);
        bar.setCurrentGroup(1);
        QCOMPARE(bar.currentGroup(), 0);
    }

    void captions()
    {
        TestEnv env;
        FrmMain w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Qrx软件"));
        const QStringList groups = {"业务办理", "统计分析", "基础资料", "系统管理", "帮    助"};
        // The first item of group 0 is a single space, a blank entry that still takes up index 0,
        // so the real item there has index 1.
        const QList<QStringList> items = {{" ", "业务办理"},
                                          {"业务查询统计", "进出商品统计", "收付款到期提醒", "帐龄分析"},
                                          {"公司员工管理", "商品资料设置", "往来单位设置"},
                                          {"操作员设置", "系统参数设置", "数据库维护"},
                                          {"公司主页", "帮助文档", "关于本软件"}};
        QCOMPARE(w.sideBar()->groupCount(), 5);
        for (int g = 0; g < 5; ++g) {
            QCOMPARE(w.sideBar()->groupCaption(g), groups[g]);
            QCOMPARE(w.sideBar()->itemCount(g), int(items[g].size()));
            for (int i = 0; i < items[g].size(); ++i)
                QCOMPARE(w.sideBar()->itemCaption(g, i), items[g][i]);
        }
    }

    void loadReadsSettingsAndResetsPrintSource()
    {
        TestEnv env;
        // The name is bound as a parameter, so its apostrophe and percent sign must come back
        // unchanged.
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FCorpName = ?, FIsConnectNet = 1"),
                      {QStringLiteral("新公司's 100%")});
        // Any value other than 0 would serve; it makes the reset by the constructor visible.
        appState().printSource = 7;
        FrmMain w;
        QCOMPARE(appState().printSource, 0);
        QCOMPARE(appState().corpName, QStringLiteral("新公司's 100%"));
        QVERIFY(appState().isConnectNet);
    }

    // What a window opened from the side bar freed goes back to the system when it is
    // closed: the rows it read do not stay with the program.
    void closedWindowGivesItsMemoryBack()
    {
        TestEnv env;
        FrmMain main;
        main.show();
        // Waiting for exposure puts the memory for first showing the window into the baseline
        // instead of into the growth measured later.
        QVERIFY(QTest::qWaitForWindowExposed(&main, kPatienceMs));
        const double before = residentMb();
        double held = 0;
        char *last = nullptr;
        // The handler is set up before the click that opens the dialog, and it rejects the dialog
        // so that the click can return.
        onModal<QDialog>([&](QDialog *window) {
            // As a report's rows take it: 64 MB in blocks that come from the heap, written,
            // then freed while the window is open; the block taken last, kept, keeps them
            // inside the heap, where freeing leaves them with the program.
            std::vector<char *> blocks;
            // The loop runs 1025 times: 1024 blocks of 64 KB make the 64 MB that is freed, and one
            // more stays allocated behind them.
            for (int i = 0; i <= 1024; ++i) {
                blocks.push_back(static_cast<char *>(std::malloc(64 << 10)));
                // Writing to the pages makes them resident; untouched memory would not show in the
                // measurement.
                std::memset(blocks.back(), 1, 64 << 10);
            }
            last = blocks.back();
            blocks.pop_back();
            for (char *b : blocks)
                std::free(b);
            // Measured after the frees, so a high value proves that the freed memory is still with
            // the process while the dialog is open.
            held = residentMb() - before;
            window->reject();
        });
        main.sideBar()->itemButton(4, 2)->click(); // 关于本软件
        // Taken before the last block is freed, because that free could itself let the heap shrink
        // and hide whether closing the window did the work.
        const double kept = residentMb() - before;
        std::free(last);
        QVERIFY2(held > 56, qPrintable(QString::number(held)));
        QVERIFY2(kept < 16, qPrintable(QString::number(kept)));
    }

    void blankItemDoesNothing()
    {
        TestEnv env;
        // Created before the window so that it sees FrmMain being shown; a second name in its list
        // would mean the click opened something.
        WindowWatcher watcher;
        FrmMain w;
        w.show();
        QTest::mouseClick(w.sideBar()->itemButton(0, 0), Qt::LeftButton);
        QVERIFY(env.prompts().messages().isEmpty());
        QCOMPARE(watcher.shown(), QStringList{QStringLiteral("FrmMain")});
        QVERIFY(w.isVisible());
    }

    void homePage_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void homePage()
    {
        QFETCH(bool, online);
        TestEnv env;
        // Has to be written before the window is built, which is when the setting is loaded.
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FIsConnectNet = ?"), {online ? 1 : 0});
        QList<QUrl> opened;
        FrmMain::setExternalOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        FrmMain w;
        // Calls the handler directly with group 4, item 0, so no visible side bar is needed.
        w.itemClicked(4, 0);
        if (online) {
            QCOMPARE(opened, QList<QUrl>{QUrl(FrmMain::homePage())});
            QVERIFY(env.prompts().messages().isEmpty());
        } else {
            QVERIFY(opened.isEmpty());
            QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("您的电脑没有联上互联网，请联网后再进行操作！")});
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        }
    }

    void helpFile()
    {
        TestEnv env;
        QList<QUrl> opened;
        FrmMain::setExternalOpener([&](const QUrl &u) {
            opened << u;
            return true;
        });
        FrmMain w;
        w.itemClicked(4, 1);
        QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("没有找到系统帮助文件！")});
        QVERIFY(opened.isEmpty());

        // An empty file is enough, since the opener is replaced and only the path is compared.
        const QString help = env.root() + QStringLiteral("/帮助.chm");
        QFile f(help);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        w.itemClicked(4, 1);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(help)});
        // Still the one message from the first attempt: the successful one adds none.
        QCOMPARE(env.prompts().messages().size(), 1);
        QVERIFY(w.isVisible() || !w.isShutDown());
    }

    void unlistedPositionsDoNothing()
    {
        TestEnv env;
        FrmMain w;
        // Covers the blank item, item numbers past the end of a group, a group past the last one,
        // and negative positions.
        for (auto [g, i] : {std::pair{0, 0}, {0, 5}, {1, 9}, {7, 0}, {-1, -1}})
            w.itemClicked(g, i);
        QVERIFY(env.prompts().messages().isEmpty());
        QVERIFY(!w.isShutDown());
    }

    void deleteFile()
    {
        TestEnv env;
        // The apostrophe and percent sign check that the path reaches the error text literally,
        // without being taken as a format.
        const QString path = env.root() + QStringLiteral("/it's 100%.mdb");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(FrmMain::DeleteFile(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(env.prompts().messages().isEmpty());

        // The file is already gone, so the same call now takes the failure path: false and exactly
        // one prompt.
        QVERIFY(!FrmMain::DeleteFile(path));
        QCOMPARE(env.prompts().shown().size(), 1);
        const auto &m = env.prompts().shown().first();
        QCOMPARE(m.title, QStringLiteral("错误"));
        QCOMPARE(m.icon, PromptIcon::Critical);
        QVERIFY(m.text.startsWith(QStringLiteral("删除文件发生错误，错误信息：")));
        QVERIFY(m.text.contains(path));
    }

    void resizeKeepsTheMinimumAndTheSideBarMargins()
    {
        TestEnv env;
        FrmMain w;
        w.show();
        // The client area keeps its minimum inside the skinned frame; the side
        // bar keeps its margins inside the client area.
        const QSize frame = skinnedSize(QSize(0, 0));
        QCOMPARE(w.size(), skinnedSize(QSize(253, 600)));
        QCOMPARE(w.pos(), QPoint(18, 36));
        w.resize(100, 100);
        QCOMPARE(w.size(), skinnedSize(QSize(253, 600)));
        // The size given is that of the whole window, frame included. The side bar loses 20 in
        // width and 120 in height to its margins, plus the frame: 380 by 580 less the frame.
        w.resize(400, 700);
        QTRY_COMPARE_WITH_TIMEOUT(w.sideBar()->size(), QSize(400 - 20, 700 - 120) - frame, kPatienceMs);
        QCOMPARE(w.sideBar()->pos(), QPoint(kSkinFrame.left() + 10, kSkinFrame.top() + 80));
        // Only the width is below the minimum, so it is raised to 253 plus the frame while the
        // height of 800 stands.
        w.resize(200, 800);
        QTRY_COMPARE_WITH_TIMEOUT(w.size(), QSize(253 + frame.width(), 800), kPatienceMs);
        QCOMPARE(w.sideBar()->size(), QSize(253 - 20, 800 - 120 - frame.height()));
    }

    void shutDownClosesEverythingAndBothConnections()
    {
        TestEnv env;
        // A separate top-level window without a parent, so it closes only if the shut-down goes
        // through the other windows too.
        QDialog other;
        other.setObjectName(QStringLiteral("FrmSomething"));
        other.show();
        FrmMain w;
        w.show();
        QSignalSpy done(&w, &FrmMain::shutDown);
        QVERIFY(appState().dataDb->isOpen());
        QVERIFY(appState().sysDb->isOpen());
        QVERIFY(w.close());
        QCOMPARE(done.count(), 1);
        QVERIFY(w.isShutDown());
        QVERIFY(!other.isVisible());
        QVERIFY(!appState().dataDb->isOpen());
        QVERIFY(!appState().sysDb->isOpen());
        // A further close request does not run the shut-down again.
        w.show();
        w.close();
        QCOMPARE(done.count(), 1);
    }

    void shutDownAfterTheDataConnectionWasLost()
    {
        TestEnv env;
        FrmMain w;
        w.show();
        // The shut-down must cope with a data connection that is already closed and still go on to
        // close the system one.
        appState().dataDb->close(); // as a failed restore leaves it
        QVERIFY(w.close());
        QVERIFY(w.isShutDown());
        QVERIFY(!appState().sysDb->isOpen());
    }
};
QRX_TEST_CLASS(MainWindowTest)

#include "test_mainwindow.moc"
