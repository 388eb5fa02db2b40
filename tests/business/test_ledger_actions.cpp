// The ledger's actions: new documents, settle, modify and delete with their refusals,
// and the delete service. The random mix of saves, edits, deletes and settlements that
// must keep the books sound is in test_settlement_random.cpp.
#include "TestMain.h"
#include "TestUtil.h"
#include "business/DocumentEntryWindow.h"
#include "business/services/DocumentService.h"
#include "business/FrmBusiness.h"
#include "business/FrmJzDetail.h"
#include "goods/FrmGoods.h"
#include "goods/services/GoodsService.h"
#include "masterdata/FrmCorp.h"
#include "test_ledger_fixture.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Partner C01 "甲公司" with one document or settlement of every kind since 2024-01-01.
void seedActions()
{
    fx::addEmployee("E1", "张三");
    fx::addCorp("C01", "甲公司", "0", "E1");
    // The opening balance is stored twice, as the document YS00000001 and in FCorpQCJE. Both must
    // say 50, because deleting that document is expected to bring FCorpQCJE from 5000 cents down
    // to 0.
    dataDb().exec("UPDATE Qrx_YsyfCorp SET FCorpQCJE=? WHERE FCorpCode='C01'", {fx::cents("50")});
    fx::addDoc({.number = "YS00000001", .date = "2024-01-05", .amount = "50", .remark = "期初录入", .qc = true});
    fx::addDoc({.number = "YS00000002", .date = "2024-02-01", .amount = "100"});
    fx::addLine("YS00000002", "螺丝", "100");
    fx::addDoc({.number = "YF00000001", .type = "进货", .date = "2024-02-02", .amount = "100"});
    fx::addLine("YF00000001", "钢板", "100", true);
    // FinishSum and jzId must agree with the settlements added below. JZ00000001 paid 30 of the 80
    // here, so 50 stays open, while YS00000004 has its 60 paid in full and carries the finished
    // flag.
    fx::addDoc({.number = "YS00000003", .date = "2024-02-03", .amount = "80", .finishSum = "30", .jzId = "JZ00000001"});
    fx::addDoc({.number = "YS00000004", .date = "2024-02-04", .amount = "60", .finished = "1", .finishSum = "60",
                .jzId = "JZ00000002"});
    fx::addSettlement("JZ00000001", "C01", "2024-02-10", "0", "30", {{"YS00000003", "30"}});
    // This is the highest settlement number in the seed, so the next settlement saved by a test
    // gets JZ00000003. Another settlement here would shift that expectation.
    fx::addSettlement("JZ00000002", "C01", "2024-02-11", "0", "60", {{"YS00000004", "60"}});
}

// The ledger of C01 since 2024-01-01, settled documents shown.
void openLedger(FrmBusiness &w)
{
    // The date and the check box are set before the partner, because setPartner fills the rows and
    // the tests read them straight after this call.
    child<QDateEdit>(&w, "BeginDate")->setDate(QDate(2024, 1, 1));
    child<QCheckBox>(&w, "ChkShowPay")->setChecked(true);
    w.setPartner("C01", "甲公司");
}

int rowOf(FrmBusiness &w, const QString &number)
{
    // Grid rows count from 1, which leaves 0 free to mean "not found". The total row is found in
    // the same way, by the text "合计" in column 1.
    for (int r = 1; r <= w.ledgerGrid()->GetRowCount(); ++r)
        if (w.ledgerGrid()->GetText(1, r) == number)
            return r;
    return 0;
}

// Everything the actions could change.
QString booksText()
{
    // Builds one string from the stored amounts, so that two snapshots can be compared with a
    // single QCOMPARE. The ORDER BY clauses keep the parts in the same order on both sides.
    QStringList parts;
    Rows q = dataDb().exec("SELECT FPayId, FYsSum, FYfSum, FFinishSum FROM Qrx_YsyfPay ORDER BY FPayId");
    while (q.next())
        parts << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString()).arg(q.value(1).toLongLong())
                     .arg(q.value(2).toLongLong()).arg(q.value(3).toLongLong());
    // The lines of documents enter the snapshot as a count, not with their contents.
    parts << dataDb().scalar("SELECT count(*) FROM Qrx_YsyfPayItem").toString();
    // The partner's stored totals come last, in cents. For the seeded C01 this part reads
    // 20000/10000/5000: it owes 200, is owed 100 and has an opening balance of 50.
    Rows c = dataDb().exec("SELECT FCorpYssum, FCorpYfsum, FCorpQCJE FROM Qrx_YsyfCorp ORDER BY FCorpCode");
    while (c.next())
        parts << QStringLiteral("%1/%2/%3").arg(c.value(0).toLongLong()).arg(c.value(1).toLongLong()).arg(c.value(2).toLongLong());
    return parts.join(u'|');
}

void doubleClickRow(FrmBusiness &w, int row)
{
    // The view's model counts rows from 0 and the grid from 1, so grid row 1 is model row 0. The
    // window must be shown and laid out first, as visualRect gives an empty rectangle for a row
    // that is not visible.
    QTableView *v = w.ledgerGrid()->view();
    const QRect rect = v->visualRect(w.ledgerGrid()->model()->index(row - 1, 0));
    // A double click as the mouse delivers it: press, release, double click, release.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, rect.center());
}

// Closes, and counts, every modal window that opens over `under` while it lives.
struct ModalCounter {
    // `under` is left out of the count because it can be modal itself: the pickers are checked
    // while they run as modal windows, and closing one would end the check.
    explicit ModalCounter(QWidget *under)
    {
        // A modal window blocks the code that opened it, but its event loop still serves timers,
        // so this lambda can close it and let the caller go on. The connection ends with the
        // timer, which is a member, so `this` cannot dangle.
        QObject::connect(&timer, &QTimer::timeout, [this, under] {
            QWidget *m = QApplication::activeModalWidget();
            if (m && m != under && m->isVisible()) {
                ++opened;
                m->close();
            }
        });
        // With a tick each 5 ms, the 50 ms that the tests wait afterwards leave room for about ten
        // ticks, enough to catch a window that opens late.
        timer.start(5);
    }
    int opened = 0;
    QTimer timer;
};

// Settles one document of the ledger's partner in full, in cash, through the ledger's
// "往来结帐" and the settlement window.
void settleInFull(FrmBusiness &w, ScriptedPrompts &prompts, const QString &number)
{
    // Shows that the handler really ran. Without it, a settlement window that never opened would
    // leave the checks inside the handler silently skipped.
    bool seen = false;
    // The handler has to be in place before Button3 is triggered, since the trigger does not
    // return until the settlement window has closed.
    onModal<FrmJzDetail>([&](FrmJzDetail *s) {
        seen = true;
        SheetGrid *open = child<SheetGrid>(s, "FpSpreadMain");
        // The active row decides which document "ToolBarJzOnly" settles, so the focus is moved to
        // the wanted number first. The partner can have other open documents in this list.
        for (int r = 1; r <= open->GetDataRowCount(); ++r)
            if (open->GetText(1, r) == number)
                open->FocusCell(1, r);
        // Answers are used up in the order they are queued, and the action asks while trigger()
        // runs. They must therefore be queued before it, in the order of the questions.
        prompts.answer(PromptAnswer::Yes); // the whole balance
        prompts.answer(PromptAnswer::Yes); // cash
        child<QAction>(s, "ToolBarJzOnly")->trigger();
        // Index 0 is 张三, the one employee that both callers seed.
        child<QComboBox>(s, "cboEmployeeName")->setCurrentIndex(0);
        prompts.answer(PromptAnswer::Yes);
        child<QAction>(s, "ToolBarSave")->trigger();
    });
    child<QAction>(&w, "Button3")->trigger();
    // A failing QVERIFY returns from this helper, not from the test that called it. The test is
    // marked as failed but its next lines still run.
    QVERIFY(seen);
}

// The maintenance of a picker (add, modify, delete, import): enabled exactly with
// "基本资料"; without it no button, no action run by the list and no double click
// opens a window, asks, deletes or changes anything. The pick works either way.
void checkPickerMaintenance(ListWindow *list, bool granted, ScriptedPrompts &prompts, const QString &table)
{
    using A = ListWindow::Action;
    // Holds in both directions: the four maintenance buttons are on with the right and off without
    // it.
    for (A a : {A::Add, A::Modify, A::Delete, A::Import})
        QCOMPARE(list->buttonFor(a)->isEnabled(), granted);
    for (A a : {A::Pick, A::Print, A::Export, A::Guide, A::Exit})
        QVERIFY(list->buttonFor(a)->isEnabled());
    // With the right granted the check stops at the enabled state, because running the actions
    // would open real windows and could change the table.
    if (granted)
        return;
    const int before = int(dataDb().scalar("SELECT count(*) FROM " + table).toInt());
    // Drops earlier messages and unused answers. The second picker is checked with the same
    // prompts, and the Yes left over from the first would otherwise make two pending answers
    // instead of one.
    prompts.clear();
    prompts.answer(PromptAnswer::Yes); // never asked
    ModalCounter opened(list);
    // A real row is active, so that nothing happening below is due to the missing right and not to
    // an empty selection.
    list->grid()->FocusCell(1, 1);
    for (A a : {A::Add, A::Modify, A::Delete, A::Import}) {
        // A disabled action ignores trigger(), so this alone would show no more than the grey
        // button. runAction goes past the button and tests the refusal behind it.
        list->buttonFor(a)->trigger();
        list->runAction(a);
    }
    QTest::qWait(50);
    QCOMPARE(opened.opened, 0);
    QCOMPARE(prompts.messages(), QStringList());
    // The Yes is still unused, so no question was put. Had a delete asked, the answer would have
    // been taken and the row count below would have dropped.
    QCOMPARE(prompts.pendingAnswers(), 1);
    QCOMPARE(dataDb().scalar("SELECT count(*) FROM " + table).toInt(), before);
}

} // namespace

// Each test, and each data row of one, builds its own TestEnv and seeds its own books, so the
// tests do not depend on their order. TestEnv is declared before the windows, so it is destroyed
// after them.
class LedgerActionsTest : public QObject {
    Q_OBJECT
private slots:
    void refusals_data()
    {
        // `modify` and `remove` hold the exact refusal expected for the row with this number. An
        // empty `remove` means that the delete is not refused and is left out here;
        // deleteDocuments covers it.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("modify");
        QTest::addColumn<QString>("remove");
        QTest::newRow("total row") << "合计" << "该行为金额合计，请点击其它行进行操作！"
                                   << "该行为金额合计，请点击其它行进行操作！";
        // A partly and a fully settled document share the refusal to modify but differ in the
        // refusal to delete, so the two states need separate rows.
        QTest::newRow("partly settled") << "YS00000003" << "结帐处理过的单据不允许修改！"
                                        << "该单据部分结帐处理过，不允许删除！";
        QTest::newRow("settled") << "YS00000004" << "结帐处理过的单据不允许修改！" << "该单据已结帐，不允许删除！";
        QTest::newRow("settlement") << "JZ00000001" << "结帐单据不允许修改！" << "结帐处理过的单据不允许删除！";
        QTest::newRow("opening balance")
            << "YS00000001"
            << "该项为期初录入，只能在往来单位里进行更改，请在往来单位里选择甲公司后对其期初金额进行修改！"
            << "";
    }
    void refusals()
    {
        QFETCH(QString, number);
        QFETCH(QString, modify);
        QFETCH(QString, remove);
        TestEnv env;
        seedActions();
        const QString before = booksText();
        FrmBusiness w;
        openLedger(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        const int row = rowOf(w, number);
        // Row 0 would mean that the number is not in the ledger, and the steps below would then
        // act on no document at all.
        QVERIFY(row > 0);

        // Modify by double click and by toolbar button 5: the same refusal, no window.
        env.prompts().clear();
        doubleClickRow(w, row);
        // Compares the whole list, so the double click must give exactly one message, with no
        // second prompt after it.
        QCOMPARE(env.prompts().messages(), QStringList{modify});
        w.ledgerGrid()->FocusCell(1, row);
        child<QAction>(&w, "Button5")->trigger();
        QCOMPARE(env.prompts().lastMessage(), modify);

        if (!remove.isEmpty()) {
            w.ledgerGrid()->FocusCell(1, row);
            // The refusal itself takes no queued answer. One answer still pending afterwards means
            // that the delete was turned down before it asked for confirmation.
            env.prompts().answer(PromptAnswer::Yes); // never asked
            child<QAction>(&w, "Button6")->trigger();
            QCOMPARE(env.prompts().lastMessage(), remove);
            QCOMPARE(env.prompts().pendingAnswers(), 1);
        }
        QCOMPARE(booksText(), before);
    }
    // Modify and delete need the entry right of the document's kind, as new documents
    // do: without it "修改单据" and "删除单据" are greyed on such a document and a double
    // click opens nothing; the other kind, settlements and the total row are as before.
    void rightsOfModifyAndDelete_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("refused"); // a document of the kind without the right
        QTest::addColumn<QString>("allowed"); // one of the other kind
        QTest::addColumn<QString>("window");  // where the allowed one opens
        // The rights are a string with one digit for each right. The first digit stands for 应收款录入
        // and the second for 应付款录入, so "011111" locks the YS documents and "101111" the YF ones.
        QTest::newRow("without 应收款录入") << "011111" << "YS00000002" << "YF00000001" << "FrmYfDetail";
        QTest::newRow("without 应付款录入") << "101111" << "YF00000001" << "YS00000002" << "FrmYsDetail";
        QTest::newRow("without both") << "001111" << "YS00000002" << "" << "";
    }
    void rightsOfModifyAndDelete()
    {
        QFETCH(QString, rights);
        QFETCH(QString, refused);
        QFETCH(QString, allowed);
        QFETCH(QString, window);
        TestEnv env;
        seedActions();
        // Set before the window is built, so the ledger works under these rights from its first
        // row on.
        appState().operatorRights = rights;
        FrmBusiness w;
        openLedger(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        QAction *modify = child<QAction>(&w, "Button5");
        QAction *remove = child<QAction>(&w, "Button6");
        const QString before = booksText();
        {
            // The inner block ends the counter's life before the allowed document is opened
            // further down. A counter still running there would close that entry window as well.
            ModalCounter opened(&w);
            env.prompts().answer(PromptAnswer::Yes); // never asked
            // Moving the active row is what switches the two buttons, so their state is read right
            // after the focus changes.
            w.ledgerGrid()->FocusCell(1, rowOf(w, refused));
            QVERIFY(!modify->isEnabled());
            QVERIFY(!remove->isEnabled());
            modify->trigger();
            remove->trigger();
            // The disabled actions above never reach their handlers. These direct calls do, and
            // show that the handlers check the right themselves.
            w.modifyFromToolbar();
            w.deleteDocument();
            doubleClickRow(w, rowOf(w, refused));
            QTest::qWait(50);
            QCOMPARE(opened.opened, 0);
            QCOMPARE(env.prompts().messages(), QStringList());
            QCOMPARE(env.prompts().pendingAnswers(), 1);
            QCOMPARE(booksText(), before);
        }
        // Rows that are no document of that kind give the buttons back, with their own refusals.
        for (const char *number : {"JZ00000001", "合计"}) {
            w.ledgerGrid()->FocusCell(1, rowOf(w, number));
            QVERIFY(modify->isEnabled() && remove->isEnabled());
        }
        // The settlement row still answers with its own refusal, not with silence, although an
        // entry right is missing.
        w.ledgerGrid()->FocusCell(1, rowOf(w, "JZ00000001"));
        modify->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("结帐单据不允许修改！"));
        // Without either right there is no document left that may be opened or deleted.
        if (allowed.isEmpty())
            return;
        // The other kind opens in its window and is deleted.
        w.ledgerGrid()->FocusCell(1, rowOf(w, allowed));
        QVERIFY(modify->isEnabled() && remove->isEnabled());
        QString opened;
        onModal<DocumentEntryWindow>([&](DocumentEntryWindow *e) {
            opened = e->objectName();
            e->reject();
        });
        doubleClickRow(w, rowOf(w, allowed));
        QCOMPARE(opened, window);
        // The delete asks for confirmation and takes the Yes queued for the refused document,
        // which nothing has used since. Adding a question in between would use it up and turn this
        // delete into a No.
        w.ledgerGrid()->FocusCell(1, rowOf(w, allowed));
        remove->trigger(); // answered Yes
        QCOMPARE(env.count("Qrx_YsyfPay", "FPayId=?", {allowed}), 0);
        QVERIFY(fx::totalsConsistent());
    }

    // Without "基本资料" the partner picker that the ledger opens, and the goods picker
    // of a document's lines, still pick but add, change, delete and import nothing.
    void pickersNeedTheBasicDataRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("granted");
        // The fifth digit of the rights string is the one for 基本资料.
        QTest::newRow("without 基本资料") << "111101" << false;
        QTest::newRow("with 基本资料") << "111111" << true;
    }
    void pickersNeedTheBasicDataRight()
    {
        QFETCH(QString, rights);
        QFETCH(bool, granted);
        TestEnv env;
        seedActions();
        // The goods picker needs a row to focus and pick. The name is looked for in the document's
        // line at the end.
        insertGoods(env.db(), GoodsRecord{QStringLiteral("G01"), QStringLiteral("螺丝")});
        appState().operatorRights = rights;
        FrmBusiness w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        bool seen = false;
        onModal<FrmCorp>([&](FrmCorp *list) {
            seen = true;
            QCOMPARE(list->mode(), ListWindow::Mode::Pick);
            // Runs while the picker is open, before the pick, because picking closes it.
            checkPickerMaintenance(list, granted, env.prompts(), QStringLiteral("Qrx_YsyfCorp"));
            list->grid()->FocusCell(1, 1);
            list->buttonFor(ListWindow::Action::Pick)->trigger();
        });
        child<QPushButton>(&w, "CmdGetCorp")->click();
        QVERIFY(seen);
        QCOMPARE(w.corpCode(), QStringLiteral("C01"));

        // The document window is built directly and shown without blocking, so the goods picker
        // can be opened from its grid by a key press.
        DocumentEntryWindow::Params p;
        p.corpCode = QStringLiteral("C01");
        p.corpName = QStringLiteral("甲公司");
        DocumentEntryWindow doc(p);
        doc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&doc, kPatienceMs));
        seen = false;
        onModal<FrmGoods>([&](FrmGoods *list) {
            seen = true;
            QCOMPARE(list->mode(), ListWindow::Mode::Pick);
            checkPickerMaintenance(list, granted, env.prompts(), QStringLiteral("Qrx_YsyfGoods"));
            list->grid()->FocusCell(1, 1);
            list->buttonFor(ListWindow::Action::Pick)->trigger();
        });
        // Return on the name column opens the goods picker. The key press comes back only after
        // the handler above has picked, so the line can be read right after it.
        doc.lineGrid()->FocusCell(DocumentEntryWindow::ColName, 1);
        QTest::keyClick(doc.lineGrid()->view(), Qt::Key_Return);
        QVERIFY(seen);
        QCOMPARE(doc.lineGrid()->GetText(DocumentEntryWindow::ColName, 1), QStringLiteral("螺丝"));
    }

    void deleteOutsideTheRowsAndWithoutPartner()
    {
        TestEnv env;
        seedActions();
        FrmBusiness w;
        // With no partner chosen, the partner check answers first, before any look at the rows.
        child<QAction>(&w, "Button6")->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请先选择往来单位后再进行操作！"));
        child<QAction>(&w, "Button5")->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请先选择往来单位后再进行操作！"));
        // A typed name passes the partner check; no query ran, so there are no rows.
        child<QLineEdit>(&w, "TxtCorpName")->setText(QStringLiteral("甲公司"));
        child<QAction>(&w, "Button6")->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有可删除的数据！"));
        child<QAction>(&w, "Button5")->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有数据！"));
        // "ChkShowPay" is not ticked here. With it ticked, the same typed name opens the
        // settlement window, as the end of settleOpensTheSettlementWindow shows.
        child<QAction>(&w, "Button3")->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("甲公司没有要结帐的单据！"));
    }
    void deleteDocuments_data()
    {
        QTest::addColumn<QString>("number");
        // The three amounts are the partner's stored totals in cents after the delete, not the
        // amount taken off.
        QTest::addColumn<qlonglong>("ys");
        QTest::addColumn<qlonglong>("yf");
        QTest::addColumn<qlonglong>("opening");
        // C01 owes 100 (YS2) + 50 (YS1) + 50 (YS3: 80 less 30) = 200 and is owed 100.
        QTest::newRow("receivable") << "YS00000002" << 10000LL << 10000LL << 5000LL;
        QTest::newRow("payable") << "YF00000001" << 20000LL << 0LL << 5000LL;
        // Deleting the opening document takes its 50 off two places: the receivables go from 200
        // to 150 and the opening balance from 50 to 0.
        QTest::newRow("opening balance") << "YS00000001" << 15000LL << 10000LL << 0LL;
    }
    void deleteDocuments()
    {
        QFETCH(QString, number);
        QFETCH(qlonglong, ys);
        QFETCH(qlonglong, yf);
        QFETCH(qlonglong, opening);
        TestEnv env;
        seedActions();
        QVERIFY(fx::totalsConsistent());
        FrmBusiness w;
        openLedger(w);
        const int rows = w.ledgerGrid()->GetRowCount();
        const int row = rowOf(w, number);
        w.ledgerGrid()->FocusCell(1, row);
        // The grid's text is not what the delete takes off the totals.
        w.ledgerGrid()->SetText(5, row, QStringLiteral("999.00"));
        w.ledgerGrid()->SetText(6, row, QStringLiteral("999.00"));

        // No answer is queued, and an unanswered question counts as No. The document must
        // therefore still be stored after this first try.
        child<QAction>(&w, "Button6")->trigger(); // answered No
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("确定要永久删除单据：%1 吗？").arg(number));
        QCOMPARE(env.prompts().shown().last().buttons, PromptButtons::YesNo);
        QCOMPARE(env.count("Qrx_YsyfPay", "FPayId=?", {number}), 1);
        QCOMPARE(w.selectedNumber(), number); // the detail follows the active row

        env.prompts().answer(PromptAnswer::Yes);
        child<QAction>(&w, "Button6")->trigger();
        QCOMPARE(env.count("Qrx_YsyfPay", "FPayId=?", {number}), 0);
        QCOMPARE(env.count("Qrx_YsyfPayItem", "FPayId=?", {number}), 0);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), ys);
        QCOMPARE(fx::corpValue("C01", "FCorpYfsum"), yf);
        QCOMPARE(fx::corpValue("C01", "FCorpQCJE"), opening);
        QVERIFY(fx::totalsConsistent());
        // One row fewer, as the total row stays.
        QCOMPARE(w.ledgerGrid()->GetRowCount(), rows - 1); // requeried
        QCOMPARE(rowOf(w, number), 0);
    }
    void failedDeleteLeavesEverything()
    {
        TestEnv env;
        seedActions();
        const QString before = booksText();
        // Makes the delete fail when it comes to the partner's totals. ABORT undoes that one
        // statement and leaves the transaction open, so the books stay unchanged only if the
        // delete rolls back itself. The trigger is created after the seeding, which updates the
        // partner too, and being TEMP it exists on this connection alone.
        env.db().exec("CREATE TEMP TRIGGER boom BEFORE UPDATE ON Qrx_YsyfCorp BEGIN SELECT RAISE(ABORT, '数据库已锁定'); END");
        FrmBusiness w;
        openLedger(w);
        const int rows = w.ledgerGrid()->GetRowCount();
        w.ledgerGrid()->FocusCell(1, rowOf(w, "YS00000002"));
        env.prompts().answer(PromptAnswer::Yes);
        child<QAction>(&w, "Button6")->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        // Looks for a part of the text, since the message may carry details of the error as well.
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QCOMPARE(booksText(), before);
        QCOMPARE(w.ledgerGrid()->GetRowCount(), rows);
        // A transaction left open would take in whatever is written next, so the failed delete has
        // to end it.
        QVERIFY(!env.db().inTransaction());
    }
    void deleteServiceChecksTheStoredDocument()
    {
        TestEnv env;
        seedActions();
        const QString before = booksText();
        // Called without a window, so no grid state or button can do the refusing: the status
        // comes from the stored document.
        QCOMPARE(deleteDocument(env.db(), "YS00000004").status, DeleteStatus::Settled);
        QCOMPARE(deleteDocument(env.db(), "YS00000003").status, DeleteStatus::PartlySettled);
        QCOMPARE(deleteDocument(env.db(), "YS00000099").status, DeleteStatus::Missing);
        QCOMPARE(booksText(), before);
        // The number is given in lower case and still finds YS00000002.
        QVERIFY(deleteDocument(env.db(), "ys00000002").ok());
        QVERIFY(fx::totalsConsistent());
    }
    void modifyOpensTheEntryWindow()
    {
        TestEnv env;
        seedActions();
        FrmBusiness w;
        openLedger(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        bool seen = false;
        onModal<DocumentEntryWindow>([&](DocumentEntryWindow *e) {
            seen = true;
            QCOMPARE(e->objectName(), QStringLiteral("FrmYfDetail"));
            QCOMPARE(e->mode(), DocumentEntryWindow::Mode::Edit);
            QCOMPARE(child<QLineEdit>(e, "txtCode")->text(), QStringLiteral("YF00000001"));
            // The number is locked while editing, because the stored document is found by it.
            QVERIFY(!child<QLineEdit>(e, "txtCode")->isEnabled());
            QCOMPARE(e->lineGrid()->GetText(DocumentEntryWindow::ColName, 1), QStringLiteral("钢板"));
            QCOMPARE(e->employeeName(), QStringLiteral("张三"));
            QCOMPARE(e->corpName(), QStringLiteral("甲公司"));
            // The amount is set in code, so the totals are recalculated explicitly before the
            // save. It goes from 100 to 120, and the partner's payables must follow from 10000 to
            // 12000 cents.
            e->lineGrid()->SetText(DocumentEntryWindow::ColAmount, 1, QStringLiteral("120.00"));
            e->recalcTotals();
            e->save();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("修改成功！"));
        });
        doubleClickRow(w, rowOf(w, "YF00000001"));
        QVERIFY(seen);
        QCOMPARE(fx::corpValue("C01", "FCorpYfsum"), 12000);
        QVERIFY(fx::totalsConsistent());
        QCOMPARE(w.ledgerGrid()->GetText(6, rowOf(w, "YF00000001")), QStringLiteral("120.00")); // requeried

        // Button 5 on the active row does the same; closing without a save changes nothing.
        seen = false;
        onModal<DocumentEntryWindow>([&](DocumentEntryWindow *e) {
            seen = true;
            QCOMPARE(e->objectName(), QStringLiteral("FrmYsDetail"));
            e->reject();
        });
        w.ledgerGrid()->FocusCell(1, rowOf(w, "YS00000002"));
        child<QAction>(&w, "Button5")->trigger();
        QVERIFY(seen);
        // Still the seeded 200, since the window was closed without a save.
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 20000);
    }
    void newDocumentsFromTheLedger()
    {
        TestEnv env;
        seedActions();
        fx::addCorp("C02", "乙公司"); // no responsible employee
        FrmBusiness w;
        w.setPartner("C02", "乙公司");
        bool seen = false;
        onModal<DocumentEntryWindow>([&](DocumentEntryWindow *e) {
            seen = true;
            QCOMPARE(e->objectName(), QStringLiteral("FrmYfDetail"));
            QCOMPARE(e->mode(), DocumentEntryWindow::Mode::New);
            QCOMPARE(e->corpCode(), QStringLiteral("C02"));
            // C02 has no responsible employee, so none is preselected and one is chosen below
            // before the save.
            QCOMPARE(child<QComboBox>(e, "cboEmployeeName")->currentIndex(), -1);
            // Numbers run on across partners: the seeded YF00000001 belongs to C01, and the first
            // payable of C02 is still number 2.
            QCOMPARE(child<QLineEdit>(e, "txtCode")->text(), QStringLiteral("YF00000002"));
            child<QComboBox>(e, "cboEmployeeName")->setCurrentIndex(0);
            child<QCheckBox>(e, "ChkShowFpspread")->click(); // amount only
            child<QLineEdit>(e, "TxtSun")->setText("25");
            e->save();
            e->reject();
        });
        child<QAction>(&w, "Button2")->trigger();
        QVERIFY(seen);
        QCOMPARE(w.ledgerGrid()->GetText(1, 1), QStringLiteral("YF00000002"));
        QCOMPARE(w.ledgerGrid()->GetText(6, 1), QStringLiteral("25.00"));
        QCOMPARE(fx::corpValue("C02", "FCorpYfsum"), 2500);
    }
    // The partner box shows the picked partner only: typing over its name, a deleting key
    // or an input method's text opens the picker once, with all of them for its filter
    // (cancelled here), and changes nothing, so the document and the settlement saved
    // next carry the picked partner's code and name.
    void typingOverThePartnerBooksNoOtherPartner()
    {
        TestEnv env;
        fx::addEmployee("E1", "张三");
        fx::addCorp("C01", "华东商贸", "0", "E1");
        fx::addCorp("C02", "南方材料", "0", "E1");
        fx::addDoc({.number = "YS00000001", .amount = "100"});
        FrmBusiness w;
        child<QDateEdit>(&w, "BeginDate")->setDate(QDate(2024, 1, 1));
        // Counts the calls of the picker below. The first picks C01; the second replays the typed
        // text into a filter field, keeps the result and cancels by returning nullopt.
        int offered = 0;
        QString filterText;
        w.setCorpPicker([&](QWidget *, PickTyping *typing) -> std::optional<CorpPick> {
            if (++offered == 1)
                return CorpPick{QStringLiteral("C01"), QStringLiteral("华东商贸")};
            QLineEdit filter;
            filter.show();
            typing->forwardTo(&filter);
            filterText = filter.text();
            return std::nullopt;
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        auto *box = child<QLineEdit>(&w, "TxtCorpName");
        QTest::mouseClick(box, Qt::LeftButton);
        // The click may open the picker a moment later, so the test waits for the call instead of
        // expecting it at once.
        QTRY_COMPARE_WITH_TIMEOUT(offered, 1, kPatienceMs);
        QCOMPARE(box->text(), QStringLiteral("华东商贸"));

        box->setFocus();
        box->selectAll();
        // "nf" followed by Backspace leaves "n", and the input method then adds 南方材料, which gives
        // the filter text "n南方材料". The deleting key is replayed like the others and does not clear
        // the partner box.
        QTest::keyClicks(box, QStringLiteral("nf"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("南方材料"));
        QCoreApplication::sendEvent(box, &typed);
        processPendingEvents();
        // One call for the first click and one for the whole run of typing. filterText was read
        // inside that second call, so the picker did not open a second time for the later keys.
        QCOMPARE(offered, 2);
        QCOMPARE(filterText, QStringLiteral("n南方材料"));
        QCOMPARE(box->text(), QStringLiteral("华东商贸"));
        QCOMPARE(w.corpCode(), QStringLiteral("C01"));

        bool seen = false;
        onModal<DocumentEntryWindow>([&](DocumentEntryWindow *e) {
            seen = true;
            child<QCheckBox>(e, "ChkShowFpspread")->click(); // amount only
            child<QLineEdit>(e, "TxtSun")->setText("25");
            e->save();
            e->reject();
        });
        child<QAction>(&w, "Button1")->trigger();
        QVERIFY(seen);
        settleInFull(w, env.prompts(), "YS00000001");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功！"));
        QCOMPARE(env.value("SELECT FCorpId || ' ' || FCorpName FROM Qrx_YsyfPay WHERE FPayId='YS00000002'").toString(),
                 QStringLiteral("C01 华东商贸"));
        // The query needs no condition, because the settlement just saved is the only one in these
        // books.
        QCOMPARE(env.value("SELECT FJzCorpId || ' ' || FJzCorpName FROM Qrx_YsyfJz").toString(),
                 QStringLiteral("C01 华东商贸"));
        // The seeded 100 plus the new 25, less the 100 settled, leaves 25. C02 stays at 0, so
        // nothing was booked on the partner whose name was typed.
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 2500);
        QCOMPARE(fx::corpValue("C02", "FCorpYssum"), 0);
    }
    void settleOpensTheSettlementWindow()
    {
        TestEnv env;
        seedActions();
        FrmBusiness w;
        openLedger(w);
        bool seen = false;
        onModal<FrmJzDetail>([&](FrmJzDetail *s) {
            seen = true;
            QCOMPARE(s->corpCode(), QStringLiteral("C01"));
            QCOMPARE(s->corpName(), QStringLiteral("甲公司"));
            // Closing without a save uses up no number, so the settlement saved next is still
            // JZ00000003.
            s->reject();
        });
        child<QAction>(&w, "Button3")->trigger();
        QVERIFY(seen);

        // A saved settlement shows in the ledger once the window closes.
        settleInFull(w, env.prompts(), "YS00000002");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功！"));
        // The document is fully settled now and stays in the ledger because openLedger ticked
        // "ChkShowPay".
        const int settledRow = rowOf(w, "YS00000002");
        QVERIFY(settledRow > 0);
        // Column 11 tells the kinds of row apart: "1" marks a settled document and "J" a
        // settlement. Column 8 of the document names the settlement that paid it.
        QCOMPARE(w.ledgerGrid()->GetText(11, settledRow), QStringLiteral("1"));
        QCOMPARE(w.ledgerGrid()->GetText(8, settledRow), QStringLiteral("JZ00000003"));
        const int jzRow = rowOf(w, "JZ00000003");
        QVERIFY(jzRow > 0);
        QCOMPARE(w.ledgerGrid()->GetText(11, jzRow), QStringLiteral("J"));
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 10000LL); // 50 opening + 50 left of YS00000003
        QVERIFY(fx::totalsConsistent());

        // With the switch ticked the settle opens even before any query.
        FrmBusiness typed;
        child<QCheckBox>(&typed, "ChkShowPay")->setChecked(true);
        child<QLineEdit>(&typed, "TxtCorpName")->setText(QStringLiteral("甲公司"));
        seen = false;
        onModal<FrmJzDetail>([&](FrmJzDetail *s) {
            seen = true;
            s->reject();
        });
        child<QAction>(&typed, "Button3")->trigger();
        QVERIFY(seen);
    }
};
QRX_TEST_CLASS(LedgerActionsTest)

#include "test_ledger_actions.moc"
