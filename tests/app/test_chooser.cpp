/*
 * Drives the account set chooser with clicks and keys and checks its grid, chosen path, outcome
 * and prompts. The window reads its list while it is being constructed, so a test first makes its
 * TestEnv, then writes the sets it needs to the system database, and only then creates the window.
 * Answers to questions are queued before the click that asks them. Cursor, choice and outcome are
 * separate things here: several tests move one and check that another stays.
 */
#include "AppTestUtil.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "app/FrmCreatDB.h"

#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

namespace {

// Replaces the list of account sets by n sets "帐套1".."帐套n" (paths under root).
void listSets(TestEnv &env, int n)
{
    Database &sys = *appState().sysDb;
    // This also drops the default set that a new environment lists, so that grid row i holds set
    // i.
    sys.exec(QStringLiteral("DELETE FROM Qrx_YsyfSystem"));
    for (int i = 1; i <= n; ++i)
        sys.exec(QStringLiteral("INSERT INTO Qrx_YsyfSystem (FDbName, FDbPath) VALUES (?, ?)"),
                 {QStringLiteral("帐套%1").arg(i), env.root() + QStringLiteral("/set%1.mdb").arg(i)});
}

// Asks the table and not the grid, so a test can tell a deleted record from a row that merely left
// the screen. The name must match exactly; 0 means gone, 1 still listed.
int registered(const QString &name)
{
    return appState().sysDb->scalar(QStringLiteral("SELECT count(*) FROM Qrx_YsyfSystem WHERE FDbName = ?"), {name}).toInt();
}

const QString kRemoveQuestion =
    QStringLiteral("移除帐套不会删除帐套文件本身，移除后其不再在此列表中显示！是否要移除帐套名称为：%1的帐套记录!");

} // namespace

class ChooserTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheSetsInOrder()
    {
        TestEnv env;
        // Added beside the default set, which therefore stays in row 1 and pushes this one to row
        // 2.
        appState().sysDb->exec(QStringLiteral("INSERT INTO Qrx_YsyfSystem (FDbName, FDbPath) VALUES (?, ?)"),
                               {QStringLiteral("乙帐套"), QStringLiteral("/x/b.mdb")});
        FrmCreatDB w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Qrx应收应付管理帐套管理"));
        SheetGrid *g = w.grid();
        QCOMPARE(g->objectName(), QStringLiteral("FpSpreadMain"));
        QCOMPARE(g->GetHeaderText(1), QStringLiteral("帐套名称"));
        QCOMPARE(g->GetHeaderText(2), QStringLiteral("帐套所在位置"));
        QCOMPARE(g->RowTexts(1), (QStringList{QStringLiteral("默认帐套"), appState().paths.defaultAccountSet()}));
        QCOMPARE(g->RowTexts(2), (QStringList{QStringLiteral("乙帐套"), QStringLiteral("/x/b.mdb")}));
        // Two sets, yet 50 rows: the grid is filled up with empty rows.
        QCOMPARE(g->GetRowCount(), 50);
        QVERIFY(g->IsLockEnforced());
        // The model counts from 0 while the grid's own calls count from 1, so this index is the
        // cell in row 1, column 1.
        QVERIFY(!(g->model()->flags(g->model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(w.chosenPath().isEmpty());
        for (const char *b : {"Command1", "Command2", "Command4", "Command5"})
            QVERIFY(child<QPushButton>(&w, b));
    }

    // The grid has 50 rows or as many as there are sets, whichever is more: 9 sets give 50 rows,
    // 51 give 51. The scroll bar depends on the sets and not on the rows, and comes with the
    // tenth: 9 and 10 sets both have 50 rows, but only 10 show the bar.
    void rowCountAndScrollBar_data()
    {
        QTest::addColumn<int>("sets");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("scrollBar");
        QTest::newRow("none") << 0 << 50 << false;
        QTest::newRow("nine") << 9 << 50 << false;
        QTest::newRow("ten") << 10 << 50 << true;
        QTest::newRow("fifty") << 50 << 50 << true;
        QTest::newRow("fifty-one") << 51 << 51 << true;
    }
    void rowCountAndScrollBar()
    {
        QFETCH(int, sets);
        QFETCH(int, rows);
        QFETCH(bool, scrollBar);
        TestEnv env;
        listSets(env, sets);
        FrmCreatDB w;
        QCOMPARE(w.grid()->GetDataRowCount(), sets);
        QCOMPARE(w.grid()->GetRowCount(), rows);
        // The policy is compared because the window is never shown here, so the bar's visibility
        // would tell nothing.
        QCOMPARE(w.grid()->view()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, scrollBar);
    }

    void emptyListRefusals()
    {
        TestEnv env;
        listSets(env, 0);
        FrmCreatDB w;
        w.show();
        child<QPushButton>(&w, "Command4")->click();
        // Puts the cursor on a row without a set, so the removal is refused for the row and asks
        // no question.
        w.grid()->FocusCell(1, 1);
        child<QPushButton>(&w, "Command2")->click();
        QCOMPARE(env.prompts().messages(),
                 (QStringList{QStringLiteral("请选择帐套！"), QStringLiteral("请选择正确帐套行再进行移除！")}));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
        QVERIFY(w.isVisible());
    }

    void clicksChooseASet()
    {
        TestEnv env;
        listSets(env, 3);
        FrmCreatDB w;
        w.show();
        const QColor white(255, 255, 255), yellow(255, 255, 192);
        // Before any choice the highlight is white, so the current row does not look chosen. It
        // turns yellow with the first valid click.
        QCOMPARE(w.grid()->view()->palette().color(QPalette::Highlight), white);
        // The column comes first and then the row, so this is the second set.
        clickCell(w.grid(), 1, 2);
        QCOMPARE(w.chosenPath(), env.root() + QStringLiteral("/set2.mdb"));
        QCOMPARE(w.grid()->view()->palette().color(QPalette::Highlight), yellow);
        QCOMPARE(w.grid()->view()->palette().color(QPalette::HighlightedText), QColor(Qt::black));
        // an empty row below the data and the header row keep the choice
        clickCell(w.grid(), 2, 5);
        // A header view takes its mouse events on the viewport, so the click has to go there.
        QTest::mouseClick(w.grid()->view()->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(10, 5));
        QCOMPARE(env.prompts().messages(),
                 (QStringList{QStringLiteral("请选择帐套数据！"), QStringLiteral("请选择帐套数据！")}));
        QCOMPARE(w.chosenPath(), env.root() + QStringLiteral("/set2.mdb"));
        // Opens set 2, although the last two clicks were refused.
        child<QPushButton>(&w, "Command4")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.outcome(), FrmCreatDB::Outcome::Chosen);
    }

    // Without a mouse: Tab from the last button goes into the list, Down moves to the
    // second set and Enter opens it, as a click on its row and "确定" do.
    void keyboardOpensASet()
    {
        TestEnv env;
        listSets(env, 3);
        FrmCreatDB w;
        w.show();
        w.activateWindow();
        // Without an active window QApplication::focusWidget() is null and the focus checks below
        // would fail.
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        QTableView *list = w.grid()->view();
        // Command5 is the last stop before the list in the tab order.
        child<QPushButton>(&w, "Command5")->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(focusOr(&w), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(w.grid()->GetCurrentRow(), 2);
        // No click or Space came before, so Enter has to choose the current row and accept the
        // dialog in one step.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(w.chosenPath(), env.root() + QStringLiteral("/set2.mdb"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.outcome(), FrmCreatDB::Outcome::Chosen);
        QVERIFY(!w.isVisible());
        QVERIFY(env.prompts().messages().isEmpty());
    }

    // Tab and Shift+Tab leave the list for the buttons and come back to it.
    void tabLeavesTheList()
    {
        TestEnv env;
        listSets(env, 3);
        FrmCreatDB w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        QTableView *list = w.grid()->view();
        // Starts from the list each time and notes where the focus lands after each of five
        // presses. Four buttons and the list make one full round, so the fifth press must be back
        // at the list. By default a table view uses Tab to move between its cells, which would
        // keep the focus inside.
        const auto walk = [&](Qt::KeyboardModifiers modifiers) {
            list->setFocus(Qt::OtherFocusReason);
            QStringList seen;
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(focusOr(&w), Qt::Key_Tab, modifiers);
                QWidget *f = QApplication::focusWidget();
                // A lost focus is noted as "none", so it shows up in the comparison instead of
                // crashing the test.
                seen << (f == list ? QStringLiteral("list") : f ? f->objectName() : QStringLiteral("none"));
            }
            return seen;
        };
        QCOMPARE(walk(Qt::NoModifier), (QStringList{"Command1", "Command2", "Command4", "Command5", "list"}));
        QCOMPARE(walk(Qt::ShiftModifier), (QStringList{"Command5", "Command4", "Command2", "Command1", "list"}));
    }

    // Space on a row chooses its set as a click does; Enter on a row that holds no set
    // is refused as a click on it is and opens nothing, not even the set chosen before.
    void keysOnRows()
    {
        TestEnv env;
        listSets(env, 3);
        FrmCreatDB w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        QTableView *list = w.grid()->view();
        list->setFocus(Qt::OtherFocusReason);
        w.grid()->FocusCell(1, 3);
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(w.chosenPath(), env.root() + QStringLiteral("/set3.mdb"));
        QCOMPARE(w.grid()->view()->palette().color(QPalette::Highlight), QColor(255, 255, 192));
        QVERIFY(w.isVisible());
        // With three sets, row 5 is one of the empty rows below the data.
        w.grid()->FocusCell(1, 5);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("请选择帐套数据！")});
        QCOMPARE(w.chosenPath(), env.root() + QStringLiteral("/set3.mdb"));
        QVERIFY(w.isVisible());
        // Rejected is 0, which is also the result of a dialog that has not finished, so this shows
        // that Enter did not accept it.
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // Leaving by the button and by the close box both hide the window without a prompt, but they
    // report different outcomes.
    void cancelAndCloseBox()
    {
        TestEnv env;
        {
            FrmCreatDB w;
            w.show();
            clickCell(w.grid(), 1, 1);
            child<QPushButton>(&w, "Command5")->click();
            QCOMPARE(w.outcome(), FrmCreatDB::Outcome::Cancelled);
            QVERIFY(!w.isVisible());
        }
        {
            FrmCreatDB w;
            w.show();
            clickCell(w.grid(), 1, 1);
            w.close();
            QCOMPARE(w.outcome(), FrmCreatDB::Outcome::Closed);
            // The clicked path can still be read after closing, so a caller must go by the outcome
            // and not by whether a path is set.
            QCOMPARE(w.chosenPath(), appState().paths.defaultAccountSet());
        }
        QVERIFY(env.prompts().messages().isEmpty());
    }

    void appendedSetShowsLast()
    {
        TestEnv env;
        listSets(env, 2);
        FrmCreatDB w;
        w.show();
        clickCell(w.grid(), 1, 2);
        w.appendListedSet(QStringLiteral("新帐套"), QStringLiteral("/n/new.mdb"));
        QCOMPARE(w.grid()->RowTexts(3), (QStringList{QStringLiteral("新帐套"), QStringLiteral("/n/new.mdb")}));
        // Appending leaves the cursor on row 1 although row 2 was clicked, while the choice stays
        // on set 2.
        QCOMPARE(w.grid()->GetCurrentRow(), 1);
        QCOMPARE(w.chosenPath(), env.root() + QStringLiteral("/set2.mdb"));
        QCOMPARE(w.grid()->GetRowCount(), 50);
    }

    // With 50 sets no empty row is left to take the new one, so the grid itself must grow from 50
    // to 51 rows.
    void appendedSetGrowsAFullList()
    {
        TestEnv env;
        listSets(env, 50);
        FrmCreatDB w;
        w.show();
        w.appendListedSet(QStringLiteral("新帐套"), QStringLiteral("/n/new.mdb"));
        QCOMPARE(w.grid()->GetRowCount(), 51);
        QCOMPARE(w.grid()->RowTexts(51), (QStringList{QStringLiteral("新帐套"), QStringLiteral("/n/new.mdb")}));
        QCOMPARE(w.grid()->GetDataRowCount(), 51);
    }

    void removeAnsweredNo()
    {
        TestEnv env;
        listSets(env, 2);
        FrmCreatDB w;
        w.show();
        clickCell(w.grid(), 1, 1);
        // The question is asked during the click, so its answer has to be queued first.
        env.prompts().answer(PromptAnswer::No);
        child<QPushButton>(&w, "Command2")->click();
        QCOMPARE(env.prompts().messages(), QStringList{kRemoveQuestion.arg(QStringLiteral("帐套1"))});
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("询问"));
        QCOMPARE(env.prompts().shown().last().buttons, PromptButtons::YesNo);
        QCOMPARE(env.prompts().shown().last().icon, PromptIcon::Question);
        QCOMPARE(registered(QStringLiteral("帐套1")), 1);
        QCOMPARE(w.grid()->GetDataRowCount(), 2);
    }

    void removeKeepsFileAndChoice()
    {
        TestEnv env;
        // Two names that differ only after an apostrophe and a percent sign.
        Database &sys = *appState().sysDb;
        const QString quoted = QStringLiteral("O'Brien 100%");
        const QString similar = QStringLiteral("O'Brien 1000");
        const QString file = env.root() + QStringLiteral("/o'brien 100%.mdb");
        // Makes a real file, so that the test can show later that removal deletes the record and
        // not the file.
        Database::createAccountSet(file);
        sys.exec(QStringLiteral("INSERT INTO Qrx_YsyfSystem (FDbName, FDbPath) VALUES (?, ?)"), {quoted, file});
        sys.exec(QStringLiteral("INSERT INTO Qrx_YsyfSystem (FDbName, FDbPath) VALUES (?, ?)"),
                 {similar, QStringLiteral("/x/similar.mdb")});
        FrmCreatDB w;
        w.show();
        clickCell(w.grid(), 1, 2);
        QCOMPARE(w.chosenPath(), file);
        env.prompts().answer(PromptAnswer::Yes);
        child<QPushButton>(&w, "Command2")->click();
        QCOMPARE(env.prompts().messages(),
                 (QStringList{kRemoveQuestion.arg(quoted), QStringLiteral("移除帐套成功!")}));
        QCOMPARE(registered(quoted), 0);
        // As a LIKE pattern, "O'Brien 100%" would also match "O'Brien 1000" and remove both. The
        // removal must compare the name exactly and cope with the apostrophe.
        QCOMPARE(registered(similar), 1);
        QCOMPARE(registered(QStringLiteral("默认帐套")), 1);
        // The similar set moves up from row 3 to row 2, leaving no gap.
        QCOMPARE(w.grid()->RowTexts(2), (QStringList{similar, QStringLiteral("/x/similar.mdb")}));
        QCOMPARE(w.grid()->GetDataRowCount(), 2);
        QVERIFY(QFile::exists(file));
        // The choice stays on the removed set's file, which still exists.
        QCOMPARE(w.chosenPath(), file);
        child<QPushButton>(&w, "Command4")->click();
        QCOMPARE(w.outcome(), FrmCreatDB::Outcome::Chosen);
    }

    // The default set can be removed like any other, even as the last one listed; its file stays.
    void removeTheDefaultSet()
    {
        TestEnv env;
        FrmCreatDB w;
        w.show();
        clickCell(w.grid(), 1, 1);
        env.prompts().answer(PromptAnswer::Yes);
        child<QPushButton>(&w, "Command2")->click();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("移除帐套成功!"));
        QCOMPARE(registered(QStringLiteral("默认帐套")), 0);
        QCOMPARE(w.grid()->GetDataRowCount(), 0);
        QVERIFY(QFile::exists(appState().paths.defaultAccountSet()));
    }

    void failedRemovalKeepsTheRow()
    {
        TestEnv env;
        listSets(env, 2);
        // The trigger makes SQLite abort the deletion of any row in this table. It has to come
        // after listSets, which deletes rows itself.
        appState().sysDb->exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE DELETE ON Qrx_YsyfSystem BEGIN SELECT RAISE(ABORT, '只读'); END"));
        FrmCreatDB w;
        w.show();
        clickCell(w.grid(), 1, 2);
        env.prompts().answer(PromptAnswer::Yes);
        child<QPushButton>(&w, "Command2")->click();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QVERIFY(!env.prompts().wasShown(QStringLiteral("移除帐套成功!")));
        QCOMPARE(registered(QStringLiteral("帐套2")), 1);
        // The row may leave the grid only once the record is gone; here the grid and the table
        // must still agree.
        QCOMPARE(w.grid()->RowTexts(2).first(), QStringLiteral("帐套2"));
        QCOMPARE(w.grid()->GetDataRowCount(), 2);
    }

    void listFailureStillOpensTheWindow()
    {
        TestEnv env;
        // With the connection closed, the query in the window's constructor fails. The error is
        // shown as a prompt and does not escape as an exception, and the window still comes up
        // with 50 empty rows.
        appState().sysDb->close();
        FrmCreatDB w;
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QCOMPARE(w.grid()->GetDataRowCount(), 0);
        QCOMPARE(w.grid()->GetRowCount(), 50);
    }
};
QRX_TEST_CLASS(ChooserTest)

#include "test_chooser.moc"
