#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "test_settlement_fixture.h"

#include "chrome/Caption.h"
#include "business/FrmBusiness.h"
#include "business/FrmJzDetail.h"
#include "business/FrmJzDetail.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace settletest;

namespace {
const QString R = kReceivableType;
const QString P = kPayableType;

void press(FrmJzDetail &w, const char *action) { child<QAction>(&w, action)->trigger(); }
SheetGrid *openGrid(FrmJzDetail &w) { return child<SheetGrid>(&w, "FpSpreadMain"); }
SheetGrid *pendingGrid(FrmJzDetail &w) { return child<SheetGrid>(&w, "FpSpreadItem"); }
QString payLabel(FrmJzDetail &w) { return child<QLabel>(&w, "labPay")->text(); }

// Row numbers of the open grid by document number.
int rowOf(FrmJzDetail &w, const QString &payId)
{
    SheetGrid *g = openGrid(w);
    for (int r = 1; r <= g->GetDataRowCount(); ++r)
        if (g->GetText(1, r) == payId)
            return r;
    return 0;
}

// Settles one document with the 现金 mode: Yes to the question, Yes to the cash question.
void settleInFull(FrmJzDetail &w, ScriptedPrompts &p, const QString &payId)
{
    openGrid(w)->FocusCell(1, rowOf(w, payId));
    p.answer(PromptAnswer::Yes);
    p.answer(PromptAnswer::Yes);
    press(w, "ToolBarJzOnly");
}

QStringList pendingRows(FrmJzDetail &w)
{
    QStringList out;
    SheetGrid *g = pendingGrid(w);
    for (int r = 1; r <= g->GetDataRowCount(); ++r)
        out << g->RowTexts(r).join(u'|');
    return out;
}

QStringList inputsShown(ScriptedPrompts &p)
{
    QStringList out;
    for (const auto &s : p.shown())
        if (s.kind == ScriptedPrompts::Shown::Input)
            out << s.title + "|" + s.text + "|" + s.initial;
    return out;
}

// A partner with an open receivable of 100, an open payable of 80 and two handlers.
void standardBooks()
{
    addCorp("C01", "华东商贸");
    addEmployee("E02", "李四");
    addEmployee("E01", "张三");
    addDocument("YS00000001", R, "C01", yuan("100"), "首批");
    addDocument("YF00000001", P, "C01", yuan("80"));
}
} // namespace

class SettlementWindowTest : public QObject {
    Q_OBJECT
private slots:
    void loadShowsOpenDocumentsAndProposals()
    {
        TestEnv env;
        standardBooks();
        addCorp("C02", "乙");
        addDocument("YS00000002", R, "C02", yuan("7"));
        addDocument("YS00000003", R, "C01", yuan("70"));
        saveSettlement(env.db(), headerFor("JZ00000001", "C02"), {lineFor("YS00000002", yuan("7"))});
        saveSettlement(env.db(), headerFor("JZ00000002", "C01"), {lineFor("YS00000003", yuan("40"))});

        FrmJzDetail w("C01", "华东商贸");
        QVERIFY(w.loadError().isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("结帐  [华东商贸]"));
        QCOMPARE(child<QLabel>(&w, "labCorpName")->text(), QStringLiteral("华东商贸"));
        QCOMPARE(child<QLineEdit>(&w, "txtCode")->text(), QStringLiteral("JZ00000003"));
        QCOMPARE(child<QDateEdit>(&w, "BeginDate")->date(), QDate::currentDate());
        QCOMPARE(payLabel(w), QString());
        QVERIFY(child<QRadioButton>(&w, "optXian")->isChecked());
        QCOMPARE(w.size(), skinnedSize(QSize(825, 677)));

        SheetGrid *g = openGrid(w);
        QCOMPARE(g->GetColumnCount(), 9);
        QCOMPARE(g->GetHeaderText(6), QStringLiteral("应收款余额"));
        QCOMPARE(g->GetDataRowCount(), 3);
        QCOMPARE(g->RowTexts(1).join(u'|'),
                 QStringLiteral("YF00000001|2024-03-05|进货|0.00|80.00|-80.00|2024-04-04|张三|"));
        QCOMPARE(g->RowTexts(2).join(u'|'),
                 QStringLiteral("YS00000001|2024-03-05|出货|100.00|0.00|100.00|2024-04-04|张三|首批"));
        QCOMPARE(g->GetText(6, 3), QStringLiteral("30.00"));
        QVERIFY(g->IsLockEnforced());
        QVERIFY(!(g->model()->flags(g->model()->index(0, 0)) & Qt::ItemIsEditable));

        SheetGrid *item = pendingGrid(w);
        QCOMPARE(item->GetColumnCount(), 8);
        QCOMPARE(item->GetRowCount(), 1);
        QCOMPARE(item->GetDataRowCount(), 0);
        QCOMPARE(item->GetHeaderText(6), QStringLiteral("本次结帐金额"));
        QCOMPARE(item->GetCellType(6), CellType::Money);

        auto *names = child<QComboBox>(&w, "cboEmployeeName");
        QCOMPARE(names->count(), 2);
        QCOMPARE(names->currentIndex(), -1);
        names->setCurrentIndex(names->findText("李四"));
        QCOMPARE(names->currentData().toString(), QStringLiteral("E02"));
        names->setCurrentIndex(names->findText("张三"));
        QCOMPARE(names->currentData().toString(), QStringLiteral("E01"));
    }

    void singleReceiptInFull()
    {
        TestEnv env;
        standardBooks();
        FrmJzDetail w("C01", "华东商贸");
        settleInFull(w, env.prompts(), "YS00000001");
        const auto &shown = env.prompts().shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].title, QStringLiteral("确认"));
        QCOMPARE(shown[0].text, QStringLiteral("确定要收款：100.00元吗？"));
        QCOMPARE(shown[0].buttons, PromptButtons::YesNoCancel);
        QCOMPARE(shown[1].text, QStringLiteral("您确定本单据采用 [现金] 结帐方式吗？"));
        QCOMPARE(pendingRows(w), QStringList{"YS00000001|2024-03-05|出货|100.00|0.00|100.00|现金|"});
        QCOMPARE(payLabel(w), QStringLiteral("收款总金额：100.00 元"));
        QCOMPARE(w.lastSettlementMode(), QStringLiteral("现金"));
    }

    void partialReceiptAboveTheBalanceIsAskedAgain()
    {
        TestEnv env;
        standardBooks();
        FrmJzDetail w("C01", "华东商贸");
        openGrid(w)->FocusCell(1, rowOf(w, "YS00000001"));
        ScriptedPrompts &p = env.prompts();
        p.answer(PromptAnswer::No);   // not the whole balance
        p.text("100.01");
        p.answer(PromptAnswer::Yes);  // confirms, then refused as too much
        p.text("100");
        p.answer(PromptAnswer::Yes);
        p.answer(PromptAnswer::Yes);  // cash
        press(w, "ToolBarJzOnly");
        QCOMPARE(inputsShown(p), QStringList({"确认|输入实际收款金额：|100.00", "确认|输入实际收款金额：|100.00"}));
        QVERIFY(p.wasShown("实际收款金额为：100.01元吗？"));
        QVERIFY(p.wasShown("实际收款金额不能大于应收款金额！"));
        QVERIFY(p.wasShown("实际收款金额为：100元吗？"));
        QCOMPARE(pendingRows(w), QStringList{"YS00000001|2024-03-05|出货|100.00|0.00|100.00|现金|"});
    }

    void partialPayment()
    {
        TestEnv env;
        standardBooks();
        FrmJzDetail w("C01", "华东商贸");
        openGrid(w)->FocusCell(1, rowOf(w, "YF00000001"));
        ScriptedPrompts &p = env.prompts();
        p.answer(PromptAnswer::No);
        p.text("60");
        p.answer(PromptAnswer::Yes);
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarJzOnly");
        QCOMPARE(p.shown()[0].text, QStringLiteral("确定要付款：80.00元吗？"));
        QCOMPARE(inputsShown(p), QStringList{"确认|输入实际付款金额：|80.00"});
        QVERIFY(p.wasShown("实际付款金额为：60.00元吗？"));
        QCOMPARE(pendingRows(w), QStringList{"YF00000001|2024-03-05|进货|0.00|80.00|-60.00|现金|"});
        QCOMPARE(payLabel(w), QStringLiteral("付款总金额：60.00 元"));
        QCOMPARE(w.pendingTotal(), yuan("-60"));
    }

    void payableAboveTheBalanceIsRefused()
    {
        TestEnv env;
        standardBooks();
        FrmJzDetail w("C01", "华东商贸");
        openGrid(w)->FocusCell(1, rowOf(w, "YF00000001"));
        ScriptedPrompts &p = env.prompts();
        p.answer(PromptAnswer::No);
        p.text("80.01");
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarJzOnly"); // refused, then the next entry box is cancelled
        QVERIFY(p.wasShown("实际付款金额不能大于应付款金额！"));
        QCOMPARE(inputsShown(p).size(), 2);
        QVERIFY(w.pending().isEmpty());
        QCOMPARE(payLabel(w), QString());
    }

    void negativeOrNonNumericEntryIsAskedAgain()
    {
        TestEnv env;
        standardBooks();
        FrmJzDetail w("C01", "华东商贸");
        openGrid(w)->FocusCell(1, rowOf(w, "YS00000001"));
        ScriptedPrompts &p = env.prompts();
        p.answer(PromptAnswer::No);
        p.text("abc");
        p.text("-5");
        p.text("0");
        p.answer(PromptAnswer::Yes); // 0 is a valid amount
        p.answer(PromptAnswer::Yes); // cash
        press(w, "ToolBarJzOnly");
        QCOMPARE(p.messages().count("实际收款金额只能是不小于零的数字，请重新输入！"), 2);
        QCOMPARE(inputsShown(p).size(), 3);
        QCOMPARE(pendingRows(w), QStringList{"YS00000001|2024-03-05|出货|100.00|0.00|0.00|现金|"});
    }

    void stopsWithoutALine_data()
    {
        QTest::addColumn<QList<int>>("answers"); // PromptAnswer values in order
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("cancel at the question") << QList<int>{int(PromptAnswer::Cancel)} << QStringList{};
        QTest::newRow("cancel in the amount box") << QList<int>{int(PromptAnswer::No)} << QStringList{};
        QTest::newRow("empty amount") << QList<int>{int(PromptAnswer::No)} << QStringList{""};
        QTest::newRow("No to the cash question")
            << QList<int>{int(PromptAnswer::Yes), int(PromptAnswer::No)} << QStringList{};
    }
    void stopsWithoutALine()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, texts);
        TestEnv env;
        standardBooks();
        FrmJzDetail w("C01", "华东商贸");
        openGrid(w)->FocusCell(1, rowOf(w, "YS00000001"));
        for (int a : answers)
            env.prompts().answer(PromptAnswer(a));
        for (const QString &t : texts)
            env.prompts().text(t);
        press(w, "ToolBarJzOnly");
        QVERIFY(w.pending().isEmpty());
        QCOMPARE(payLabel(w), QString());
        QCOMPARE(env.prompts().pendingAnswers(), 0);
    }

    void noActiveDocumentDoesNothing()
    {
        TestEnv env;
        addCorp("C01", "甲");
        {
            FrmJzDetail w("C01", "甲"); // no open documents
            press(w, "ToolBarJzOnly");
            QVERIFY(env.prompts().shown().isEmpty());
        }
        addDocument("YS00000001", R, "C01", yuan("10"));
        FrmJzDetail w("C01", "甲");
        openGrid(w)->view()->setCurrentIndex(QModelIndex());
        press(w, "ToolBarJzOnly");
        QVERIFY(env.prompts().shown().isEmpty());
        QVERIFY(w.pending().isEmpty());
    }

    void sameDocumentCannotBePendingTwice()
    {
        TestEnv env;
        standardBooks();
        FrmJzDetail w("C01", "华东商贸");
        settleInFull(w, env.prompts(), "YS00000001");
        env.prompts().clear();
        openGrid(w)->FocusCell(1, rowOf(w, "YS00000001"));
        press(w, "ToolBarJzOnly");
        QCOMPARE(env.prompts().messages(),
                 QStringList{"结帐单据列表中已存在单据编号为：YS00000001的单据，系统不允许重复结算单据！如发现此单据结算输入有误，请将结帐单据列表中的单据编号为：YS00000001的单据删除后再重新双击进行结算！"});
        QCOMPARE(w.pending().size(), 1);
    }

    void billNumbers()
    {
        TestEnv env;
        standardBooks();
        addDocument("YS00000002", R, "C01", yuan("5"));
        FrmJzDetail w("C01", "华东商贸");
        ScriptedPrompts &p = env.prompts();
        child<QRadioButton>(&w, "optZi")->setChecked(true);
        // Cancelling the bill box still adds the line, with no bill number.
        openGrid(w)->FocusCell(1, rowOf(w, "YS00000002"));
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarJzOnly");
        QCOMPARE(inputsShown(p), QStringList{"Qrx软件提示|本单据采用 [支票] 结帐方式，请输入票据号码：|"});
        // 支票 with bill 123, then a cash line carries 123 too.
        openGrid(w)->FocusCell(1, rowOf(w, "YF00000001"));
        p.answer(PromptAnswer::Yes);
        p.text("123");
        press(w, "ToolBarJzOnly");
        QCOMPARE(child<QLineEdit>(&w, "txtInvoiceID")->text(), QStringLiteral("123"));
        child<QRadioButton>(&w, "optXian")->setChecked(true);
        settleInFull(w, p, "YS00000001");
        QCOMPARE(pendingRows(w), QStringList({"YS00000002|2024-03-05|出货|5.00|0.00|5.00|支票|",
                                              "YF00000001|2024-03-05|进货|0.00|80.00|-80.00|支票|123",
                                              "YS00000001|2024-03-05|出货|100.00|0.00|100.00|现金|123"}));
        QCOMPARE(w.lastSettlementMode(), QStringLiteral("现金"));
    }

    void removingPendingLines()
    {
        TestEnv env;
        addCorp("C01", "甲");
        addDocument("YF00000001", P, "C01", yuan("30"));
        addDocument("YS00000001", R, "C01", yuan("100"));
        FrmJzDetail w("C01", "甲");
        ScriptedPrompts &p = env.prompts();
        press(w, "ToolBarDelJzRow");
        QCOMPARE(p.lastMessage(), QStringLiteral("结帐单据列表中没有可删除的结帐记录！"));
        settleInFull(w, p, "YS00000001");
        settleInFull(w, p, "YF00000001");
        QCOMPARE(payLabel(w), QStringLiteral("收款总金额：70.00 元"));
        pendingGrid(w)->FocusCell(1, 1);
        p.answer(PromptAnswer::No);
        press(w, "ToolBarDelJzRow");
        QCOMPARE(p.lastMessage(), QStringLiteral("您确定要删除第1行的记录吗？"));
        QCOMPARE(w.pending().size(), 2);
        pendingGrid(w)->FocusCell(1, 1);
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarDelJzRow");
        QCOMPARE(pendingRows(w), QStringList{"YF00000001|2024-03-05|进货|0.00|30.00|-30.00|现金|"});
        QCOMPARE(payLabel(w), QStringLiteral("付款总金额：30.00 元"));
        pendingGrid(w)->FocusCell(1, 1);
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarDelJzRow");
        QCOMPARE(w.pending().size(), 0);
        QCOMPARE(pendingGrid(w)->GetRowCount(), 1);
        QCOMPARE(payLabel(w), QStringLiteral("付款总金额：0.00 元"));
        // The removed document can be settled again.
        settleInFull(w, p, "YS00000001");
        QCOMPARE(w.pending().size(), 1);
    }

    void batchFullAndPartial()
    {
        TestEnv env;
        addCorp("C01", "甲");
        addDocument("YF00000001", P, "C01", yuan("30"));
        addDocument("YS00000001", R, "C01", yuan("100"));
        ScriptedPrompts &p = env.prompts();
        {
            FrmJzDetail w("C01", "甲");
            p.answer(PromptAnswer::Yes);
            p.answer(PromptAnswer::Yes);
            press(w, "ToolBarJzPart");
            QCOMPARE(p.shown()[0].text, QStringLiteral("确定要收款：70.00元吗？"));
            QCOMPARE(pendingRows(w), QStringList({"YF00000001|2024-03-05|进货|0.00|30.00|-30.00|现金|",
                                                  "YS00000001|2024-03-05|出货|100.00|0.00|100.00|现金|"}));
            QCOMPARE(payLabel(w), QStringLiteral("收款总金额：70.00 元"));
        }
        p.clear();
        FrmJzDetail w("C01", "甲");
        p.answer(PromptAnswer::No);
        p.text("50");
        p.answer(PromptAnswer::Yes);
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarJzPart");
        QCOMPARE(inputsShown(p), QStringList{"确认|输入实际收款金额：|70"});
        QVERIFY(p.wasShown("实际收款金额为：50元吗？"));
        QCOMPARE(pendingRows(w), QStringList({"YF00000001|2024-03-05|进货|0.00|30.00|-30.00|现金|",
                                              "YS00000001|2024-03-05|出货|100.00|0.00|80.00|现金|"}));
        QCOMPARE(payLabel(w), QStringLiteral("收款总金额：50.00 元"));
    }

    // Yes to the batch question settles every listed document in full, also for a
    // net payment (where spreading the total from the first payable would stop there)
    // and for a net of zero.
    void fullBatchClosesEveryDocument_data()
    {
        QTest::addColumn<QString>("payable");
        QTest::addColumn<QString>("receivable");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("label");
        QTest::newRow("net payment") << "100" << "30" << "确定要付款：70.00元吗？" << "付款总金额：70.00 元";
        QTest::newRow("net zero") << "30" << "30" << "确定要付款：0.00元吗？" << "付款总金额：0.00 元";
    }
    void fullBatchClosesEveryDocument()
    {
        QFETCH(QString, payable);
        QFETCH(QString, receivable);
        QFETCH(QString, question);
        QFETCH(QString, label);
        TestEnv env;
        addCorp("C01", "甲");
        addEmployee("E01", "张三");
        addDocument("YF00000001", P, "C01", *Money::parse(payable));
        addDocument("YS00000001", R, "C01", *Money::parse(receivable));
        FrmJzDetail w("C01", "甲");
        ScriptedPrompts &p = env.prompts();
        p.answer(PromptAnswer::Yes);
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarJzPart");
        QCOMPARE(p.shown()[0].text, question);
        QCOMPARE(w.pending().size(), 2);
        QCOMPARE(payLabel(w), label);
        auto *names = child<QComboBox>(&w, "cboEmployeeName");
        names->setCurrentIndex(0);
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarSave");
        QVERIFY(w.saved());
        QCOMPARE(env.count("Qrx_YsyfPay", "FFinished='1'"), 2);
        QCOMPARE(corpYs("C01"), Money());
        QCOMPARE(corpYf("C01"), Money());
        QCOMPARE(booksProblems(), QStringList());
    }

    void batchSkipsDocumentsAlreadyPending()
    {
        TestEnv env;
        addCorp("C01", "甲");
        addDocument("YF00000001", P, "C01", yuan("30"));
        addDocument("YS00000001", R, "C01", yuan("100"));
        addDocument("YS00000002", R, "C01", yuan("20"));
        FrmJzDetail w("C01", "甲");
        ScriptedPrompts &p = env.prompts();
        openGrid(w)->FocusCell(1, rowOf(w, "YS00000001"));
        p.answer(PromptAnswer::No);
        p.text("60");
        p.answer(PromptAnswer::Yes);
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarJzOnly");
        p.clear();
        p.answer(PromptAnswer::Yes);
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarJzPart");
        QCOMPARE(p.shown()[0].text, QStringLiteral("确定要付款：10.00元吗？"));
        QCOMPARE(pendingRows(w), QStringList({"YS00000001|2024-03-05|出货|100.00|0.00|60.00|现金|",
                                              "YF00000001|2024-03-05|进货|0.00|30.00|-30.00|现金|",
                                              "YS00000002|2024-03-05|出货|20.00|0.00|20.00|现金|"}));
        // A second batch finds nothing left to spread; its mode and bill number are
        // still the last ones chosen, which the save stores together.
        child<QRadioButton>(&w, "optDian")->setChecked(true);
        p.answer(PromptAnswer::Yes);
        p.text("55");
        press(w, "ToolBarJzPart");
        QCOMPARE(w.pending().size(), 3);
        QCOMPARE(payLabel(w), QStringLiteral("收款总金额：50.00 元"));
        QCOMPARE(w.lastSettlementMode(), QStringLiteral("电汇"));
        QCOMPARE(child<QLineEdit>(&w, "txtInvoiceID")->text(), QStringLiteral("55"));
    }

    void batchWithoutDocumentsAddsNothing()
    {
        TestEnv env;
        addCorp("C01", "甲");
        FrmJzDetail w("C01", "甲");
        env.prompts().answer(PromptAnswer::Yes);
        env.prompts().answer(PromptAnswer::Yes);
        press(w, "ToolBarJzPart");
        QCOMPARE(env.prompts().messages(),
                 QStringList({"确定要付款：0.00元吗？", "您确定本单据采用 [现金] 结帐方式吗？"}));
        QVERIFY(w.pending().isEmpty());
    }

    void saveRefusals()
    {
        TestEnv env;
        standardBooks();
        addEmployee("E03", "");
        FrmJzDetail w("C01", "华东商贸");
        ScriptedPrompts &p = env.prompts();
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarSave");
        QCOMPARE(p.shown()[0].title, QStringLiteral("请确认"));
        QCOMPARE(p.shown()[0].text, QStringLiteral("结帐保存后的单据系统不允许修改和删除，确定要保存结帐数据吗？"));
        QCOMPARE(p.lastMessage(), QStringLiteral("结帐单据列表为空，请双击未结帐单据列表中要结帐的单据，或选择要结帐的单据再点击单笔结帐进行结帐操作后再进行保存！"));
        settleInFull(w, p, "YS00000001");
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarSave");
        QCOMPARE(p.lastMessage(), QStringLiteral("结帐办理人不能为空！"));
        auto *names = child<QComboBox>(&w, "cboEmployeeName");
        names->setCurrentIndex(names->findText(""));
        QVERIFY(names->currentIndex() >= 0);
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarSave");
        QCOMPARE(p.lastMessage(), QStringLiteral("结帐办理人不能为空！"));
        names->setCurrentIndex(names->findText("张三"));
        p.answer(PromptAnswer::No); // No to the question saves nothing
        press(w, "ToolBarSave");
        QCOMPARE(env.count("Qrx_YsyfJz"), 0);
        QVERIFY(!w.saved());
        QCOMPARE(w.pending().size(), 1);
    }

    // The worked example, entered through the window: three documents settled in
    // full by 支票 with bill 778 under JZ00000005.
    void workedExampleThroughTheWindow()
    {
        TestEnv env;
        addCorp("C01", "华东商贸");
        addEmployee("E01", "张三");
        addDocument("YS00000001", R, "C01", yuan("100"));
        addDocument("YS00000002", R, "C01", yuan("70"));
        addDocument("YF00000001", P, "C01", yuan("50"));
        saveSettlement(env.db(), headerFor("JZ00000001", "C01"), {lineFor("YS00000002", yuan("40"))});

        ScriptedPrompts &p = env.prompts();
        bool ran = false;
        onModal<FrmJzDetail>([&](FrmJzDetail *w) {
            ran = true;
            child<QRadioButton>(w, "optZi")->setChecked(true);
            child<QLineEdit>(w, "txtCode")->setText("JZ00000005");
            child<QDateEdit>(w, "BeginDate")->setDate(QDate(2024, 6, 1));
            child<QLineEdit>(w, "txtJZRemark")->setText(" 月结 ");
            auto *names = child<QComboBox>(w, "cboEmployeeName");
            names->setCurrentIndex(names->findText("张三"));
            // The first document by a double click on its row, the others by the button.
            QTableView *view = openGrid(*w)->view();
            const QModelIndex first = view->model()->index(rowOf(*w, "YS00000001") - 1, 0);
            p.answer(PromptAnswer::Yes);
            p.text("778");
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
            QCOMPARE(w->pending().size(), 1);
            for (const char *id : {"YS00000002", "YF00000001"}) {
                openGrid(*w)->FocusCell(1, rowOf(*w, id));
                p.answer(PromptAnswer::Yes);
                p.text("778");
                press(*w, "ToolBarJzOnly");
            }
            QCOMPARE(w->pendingTotal(), yuan("80"));
            p.answer(PromptAnswer::Yes);
            press(*w, "ToolBarSave");
        });
        QVERIFY(openSettlement(nullptr, "C01", "华东商贸"));
        QVERIFY(ran);
        QCOMPARE(p.lastMessage(), QStringLiteral("保存成功！"));

        Rows j = env.db().exec("SELECT FJzDate, FJzMode, FJzDanJuHao, FJzCorpId, FJzCorpName, FJzYsSum, FJzYfSum, "
                                    "FJzEmployeeId, FJzEmployeeName, FRemark FROM Qrx_YsyfJz WHERE FJzId='JZ00000005'");
        QVERIFY(j.next());
        QStringList header;
        for (int c = 0; c < 10; ++c)
            header << j.value(c).toString();
        QCOMPARE(header, QStringList({"2024-06-01", "支票", "778", "C01", "华东商贸", "0", "8000", "E01", "张三", "月结"}));
        Rows i = env.db().exec("SELECT FJzPayId, FJzType, FJzMode, FJzDanJuHao, FJzYsSum, FJzYfSum "
                                    "FROM Qrx_YsyfJzItem WHERE FJzId='JZ00000005' ORDER BY FID");
        QStringList lines;
        while (i.next())
            lines << QStringList{i.value(0).toString(), i.value(1).toString(), i.value(2).toString(),
                                 i.value(3).toString(), i.value(4).toString(), i.value(5).toString()}
                         .join(u'|');
        QCOMPARE(lines, QStringList({"YS00000001|出货|支票|778|0|10000", "YS00000002|出货|支票|778|0|3000",
                                     "YF00000001|进货|支票|778|5000|0"}));
        QCOMPARE(docFinish("YS00000001"), yuan("100"));
        QCOMPARE(docFinish("YS00000002"), yuan("70"));
        QCOMPARE(docFinish("YF00000001"), yuan("50"));
        for (const char *id : {"YS00000001", "YS00000002", "YF00000001"})
            QCOMPARE(docText(id, "FFinished"), QStringLiteral("1"));
        QCOMPARE(docText("YS00000002", "FJzId"), QStringLiteral(" JZ00000001 JZ00000005"));
        QCOMPARE(docText("YF00000001", "FJzId"), QStringLiteral(" JZ00000005"));
        QCOMPARE(corpYs("C01"), Money());
        QCOMPARE(corpYf("C01"), Money());
        QCOMPARE(booksProblems(), QStringList());
    }

    void closingDiscardsThePendingList()
    {
        TestEnv env;
        standardBooks();
        onModal<FrmJzDetail>([&](FrmJzDetail *w) {
            settleInFull(*w, env.prompts(), "YS00000001");
            press(*w, "ToolBarClose");
        });
        QVERIFY(!openSettlement(nullptr, "C01", "华东商贸"));
        QCOMPARE(env.count("Qrx_YsyfJz"), 0);
        QCOMPARE(corpYs("C01"), yuan("100"));
    }

    // A failed save (a number already stored) keeps nothing, reports the cause under
    // 错误提示 and leaves the window open with its pending list for another try; a number
    // holding a character that shows nothing is refused before the question, with the focus in it.
    void failedSaveKeepsTheWindowOpen()
    {
        TestEnv env;
        standardBooks();
        addDocument("YS00000009", R, "C01", yuan("1"));
        saveSettlement(env.db(), headerFor("JZ00000001", "C01"), {lineFor("YS00000009", yuan("1"))});
        FrmJzDetail w("C01", "华东商贸");
        w.show();
        ScriptedPrompts &p = env.prompts();
        settleInFull(w, p, "YS00000001");
        settleInFull(w, p, "YF00000001");
        auto *names = child<QComboBox>(&w, "cboEmployeeName");
        names->setCurrentIndex(names->findText("李四"));
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        // Such a number is refused before the question is asked, as the document window
        // refuses it, with the focus in the number.
        const std::pair<QString, QString> hiddenNumbers[] = {
            {QStringLiteral("JZ00000002\u200B"), "结帐单号中有不可见字符（零宽空格U+200B）" + kInvisibleInCodeRefusal},
            {QStringLiteral("JZ\t00000002"), "结帐单号中有控制字符（制表符）" + kControlRefusal},
        };
        for (const auto &[number, refusal] : hiddenNumbers) {
            p.clear();
            child<QLineEdit>(&w, "txtCode")->setText(number);
            names->setFocus();
            press(w, "ToolBarSave");
            QCOMPARE(p.messages(), QStringList{refusal});
            QCOMPARE(p.lastTitle(), QStringLiteral("Qrx软件提示"));
            QCOMPARE(focusName(), QStringLiteral("txtCode"));
            QVERIFY(w.isVisible());
            QCOMPARE(env.count("Qrx_YsyfJz"), 1);
        }

        child<QLineEdit>(&w, "txtCode")->setText("JZ00000001");
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarSave");
        QCOMPARE(p.lastTitle(), QStringLiteral("错误提示"));
        QCOMPARE(p.lastMessage(), QStringLiteral("结帐单号JZ00000001已经存在，请更改单号后再进行保存！"));
        QVERIFY(w.isVisible());
        QVERIFY(!w.saved());
        QCOMPARE(w.pending().size(), 2);
        QCOMPARE(env.count("Qrx_YsyfJzItem"), 1);
        QCOMPARE(corpYs("C01"), yuan("100"));
        QCOMPARE(corpYf("C01"), yuan("80"));
        QCOMPARE(docText("YS00000001", "FJzId"), QStringLiteral("<null>"));

        child<QLineEdit>(&w, "txtCode")->setText("JZ00000002");
        p.answer(PromptAnswer::Yes);
        press(w, "ToolBarSave");
        QCOMPARE(p.lastMessage(), QStringLiteral("保存成功！"));
        QVERIFY(w.saved());
        QVERIFY(!w.isVisible());
        QCOMPARE(env.value("SELECT FJzEmployeeId FROM Qrx_YsyfJz WHERE FJzId='JZ00000002'").toString(),
                 QStringLiteral("E02"));
        QCOMPARE(corpYs("C01"), Money());
        QCOMPARE(corpYf("C01"), Money());
        QCOMPARE(booksProblems(), QStringList());
    }

    void loadFailureIsReportedAndNothingOpens()
    {
        TestEnv env;
        standardBooks();
        env.db().exec("DROP TABLE Qrx_YsyfEmployee");
        QVERIFY(!openSettlement(nullptr, "C01", "华东商贸")); // would hang here if it opened
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(!env.prompts().lastMessage().isEmpty());
    }

    void guideAndHints()
    {
        TestEnv env;
        standardBooks();
        FrmJzDetail w("C01", "华东商贸");
        w.show();
        ScriptedPrompts &p = env.prompts();
        press(w, "ToolBarGuide");
        QCOMPARE(p.lastTitle(), QStringLiteral("操作指南，建议仔细阅读！"));
        const QStringList paras = p.lastMessage().split(QStringLiteral("\r\n"));
        QCOMPARE(paras.size(), 4);
        for (const QString &para : paras)
            QVERIFY(para.startsWith(QStringLiteral("　　第")));
        QCOMPARE(paras[3], QStringLiteral("　　第四，结帐保存后的单据系统不允许修改和删除，请在结帐时仔细核对相关结帐数据后再保存结帐数据！"));

        QTest::mouseClick(child<QLabel>(&w, "labCorpName"), Qt::LeftButton);
        QCOMPARE(p.lastMessage(),
                 QStringLiteral("您正在办理结帐业务的往来单位是：华东商贸！如需办理其它单位的结帐业务请退出此界面然后在办理业务界面的单位名称处进行选择！"));
        QCOMPARE(p.lastTitle(), QStringLiteral("Qrx软件提示"));

        auto *bill = child<QLineEdit>(&w, "txtInvoiceID");
        p.clear();
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason); // the window comes back to the front
        QApplication::sendEvent(bill, &back);
        QVERIFY(p.shown().isEmpty());
        QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(bill, &click);
        QCOMPARE(p.lastTitle(), QStringLiteral("提示"));
        QVERIFY(p.lastMessage().startsWith(QStringLiteral("在结算方式中选取除现金外的结算方式时")));
        QCOMPARE(p.shown().last().icon, PromptIcon::Warning);

        p.clear();
        press(w, "ToolBarPrint"); // no handler chosen yet: refused, the window stays
        QCOMPARE(p.lastMessage(), QStringLiteral("请选择经办人后再进行打印！"));
        QVERIFY(w.isVisible());
    }
};
QRX_TEST_CLASS(SettlementWindowTest)

#include "test_settlement_window.moc"
