// Dates typed into the business windows and used by their actions: the stored dates
// are the dates typed, whole; a half-typed date refuses the action, whether the focus
// is still in the box (the toolbars take none) or has left it, and nothing is stored
// or read.
#include "TestMain.h"
#include "TestUtil.h"
#include "business/DocumentEntryWindow.h"
#include "business/FrmBusiness.h"
#include "business/FrmJzDetail.h"
#include "test_ledger_fixture.h"
#include "widgets/DateBox.h"
#include "widgets/HandlerCombo.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

using W = DocumentEntryWindow;

// How the user gets into the box before typing.
enum class Into { SelectAll, Click, Tab };

void enter(DateBox *box, Into how)
{
    switch (how) {
    case Into::SelectAll:
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        break;
    case Into::Click: {
        QLineEdit *edit = box->findChild<QLineEdit *>();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 3, edit->height() / 2));
        break;
    }
    case Into::Tab:
        box->setFocus(Qt::TabFocusReason);
        break;
    }
    QVERIFY(box->hasFocus());
}

const QString kWholeDate = QStringLiteral("请输入完整的日期，例如 2026-12-10！");

// Whether the focus leaves the box after the typing, and how.
enum class Leave { Stay, Tab, Click };

// Types the text into the box from a fresh start, then leaves the box as asked (a
// click goes to the other control, as a mouse click does).
void typeAndLeave(DateBox *box, const QString &text, Leave how, QWidget *other)
{
    enter(box, Into::SelectAll);
    QTest::keyClicks(box, text);
    if (how == Leave::Tab)
        QTest::keyClick(box, Qt::Key_Tab);
    else if (how == Leave::Click)
        QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(other->width() / 2, other->height() / 2));
    QCOMPARE(box->hasFocus(), how == Leave::Stay);
    QCOMPARE(box->findChild<QLineEdit *>()->text(), text);
}

// The refusal of a half-typed date: the message alone, the text kept, the focus in the
// box with the text selected for the correction.
void checkRefused(ScriptedPrompts &prompts, DateBox *box, const QString &text)
{
    QCOMPARE(prompts.messages(), QStringList{kWholeDate});
    QVERIFY(box->hasFocus());
    QCOMPARE(box->findChild<QLineEdit *>()->selectedText(), text);
}

void addLeaveRows()
{
    QTest::addColumn<Leave>("leave");
    QTest::newRow("focus in the box") << Leave::Stay;
    QTest::newRow("Tab away") << Leave::Tab;
    QTest::newRow("click elsewhere") << Leave::Click;
}

// A new receivable document of 甲公司 in the amount form, shown, its amount typed.
std::unique_ptr<W> openAmountDocument()
{
    fx::addAmountFormPartner();
    W::Params p;
    p.corpCode = QStringLiteral("C01");
    p.corpName = QStringLiteral("甲公司");
    p.defaultEmployeeCode = QStringLiteral("E1");
    auto w = std::make_unique<W>(p);
    w->show();
    if (!QTest::qWaitForWindowActive(w.get(), kPatienceMs))
        return nullptr;
    child<QLineEdit>(w.get(), "TxtSun")->setText(QStringLiteral("10"));
    return w;
}

} // namespace

Q_DECLARE_METATYPE(Into)
Q_DECLARE_METATYPE(Leave)

class DocumentDatesTest : public QObject {
    Q_OBJECT
private slots:
    void typedDatesAreStored_data()
    {
        QTest::addColumn<Into>("into");
        QTest::addColumn<QString>("payDate");
        QTest::addColumn<QString>("returnDate");
        QTest::addColumn<QString>("storedPay");
        QTest::addColumn<QString>("storedReturn");
        QTest::newRow("Ctrl+A, dashes") << Into::SelectAll << "2026-11-30" << "2026-12-10" << "2026-11-30"
                                        << "2026-12-10";
        QTest::newRow("click, digits only") << Into::Click << "20261130" << "20261210" << "2026-11-30" << "2026-12-10";
        QTest::newRow("Tab, short forms") << Into::Tab << "2026-1-5" << "2026/2/5" << "2026-01-05" << "2026-02-05";
    }
    void typedDatesAreStored()
    {
        QFETCH(Into, into);
        QFETCH(QString, payDate);
        QFETCH(QString, returnDate);
        QFETCH(QString, storedPay);
        QFETCH(QString, storedReturn);
        TestEnv env;
        const std::unique_ptr<W> window = openAmountDocument();
        QVERIFY(window);
        W &w = *window;
        auto *begin = child<DateBox>(&w, "BeginDate");
        auto *due = child<DateBox>(&w, "ReturnDate");
        enter(begin, into);
        QTest::keyClicks(begin, payDate);
        enter(due, into);
        QTest::keyClicks(due, returnDate);
        // The toolbar's save leaves the focus in the box being typed into.
        child<QAction>(&w, "ToolBarSave")->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功，请点击新增应收增加新的单据！"));
        QCOMPARE(env.value("SELECT FPayDate FROM Qrx_YsyfPay").toString(), storedPay);
        QCOMPARE(env.value("SELECT FReturnDate FROM Qrx_YsyfPay").toString(), storedReturn);
    }

    // A due date typed half-way is never stored: the save says so and stores nothing.
    void halfTypedDateIsRefused_data() { addLeaveRows(); }
    void halfTypedDateIsRefused()
    {
        QFETCH(Leave, leave);
        TestEnv env;
        const std::unique_ptr<W> window = openAmountDocument();
        QVERIFY(window);
        W &w = *window;
        auto *due = child<DateBox>(&w, "ReturnDate");
        const QDate proposed = due->date();
        typeAndLeave(due, QStringLiteral("2026-12-"), leave, child<QLineEdit>(&w, "TxtSun"));
        child<QAction>(&w, "ToolBarSave")->trigger();
        checkRefused(env.prompts(), due, QStringLiteral("2026-12-"));
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
        QCOMPARE(due->date(), proposed);
    }

    // "往来结帐" with a half-typed settlement date: refused before the question, nothing
    // stored; the date typed whole afterwards is the date stored.
    void settlementWithHalfTypedDateStoresNothing_data() { addLeaveRows(); }
    void settlementWithHalfTypedDateStoresNothing()
    {
        QFETCH(Leave, leave);
        TestEnv env;
        fx::addEmployee(QStringLiteral("E1"), QStringLiteral("张三"));
        fx::addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
        fx::addDoc({.number = QStringLiteral("YS00000001")});
        FrmJzDetail w(QStringLiteral("C01"), QStringLiteral("甲公司"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        ScriptedPrompts &p = env.prompts();
        child<SheetGrid>(&w, "FpSpreadMain")->FocusCell(1, 1);
        p.answer(PromptAnswer::Yes); // the whole balance
        p.answer(PromptAnswer::Yes); // in cash
        child<QAction>(&w, "ToolBarJzOnly")->trigger();
        QCOMPARE(w.pending().size(), 1);
        child<HandlerCombo>(&w, "cboEmployeeName")->setCurrentIndex(0);

        auto *date = child<DateBox>(&w, "BeginDate");
        typeAndLeave(date, QStringLiteral("2026-1"), leave, child<QLineEdit>(&w, "txtJZRemark"));
        p.clear();
        p.answer(PromptAnswer::Yes); // would store, were the question asked
        child<QAction>(&w, "ToolBarSave")->trigger();
        checkRefused(p, date, QStringLiteral("2026-1"));
        QVERIFY(!w.saved());
        QCOMPARE(env.count("Qrx_YsyfJz"), 0);
        QCOMPARE(env.value("SELECT FFinished FROM Qrx_YsyfPay").toString(), QStringLiteral("0"));

        QTest::keyClicks(date, QStringLiteral("2026-1-15"));
        p.clear();
        p.answer(PromptAnswer::Yes);
        child<QAction>(&w, "ToolBarSave")->trigger();
        QVERIFY(w.saved());
        QCOMPARE(env.value("SELECT FJzDate FROM Qrx_YsyfJz").toString(), QStringLiteral("2026-01-15"));
    }

    // The ledger reads no half-typed start date: a pick and the settled switch are
    // refused and the ledger on screen stays; the date typed whole then counts.
    void ledgerReadsNoHalfTypedDate()
    {
        TestEnv env;
        fx::addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
        fx::addDoc({.number = QStringLiteral("YS00000001"), .date = QStringLiteral("2026-03-01")});
        fx::addDoc({.number = QStringLiteral("YS00000002"), .date = QStringLiteral("2026-07-01")});
        FrmBusiness w;
        int picks = 0;
        w.setCorpPicker([&](QWidget *) -> std::optional<CorpPick> {
            ++picks;
            return CorpPick{QStringLiteral("C01"), QStringLiteral("甲公司")};
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        auto *date = child<DateBox>(&w, "BeginDate");
        date->setDate(QDate(2026, 1, 1));
        child<QPushButton>(&w, "CmdGetCorp")->click();
        const auto numbers = [&w] {
            QStringList n;
            for (int r = 1; r <= w.ledgerGrid()->GetRowCount(); ++r)
                n << w.ledgerGrid()->GetText(1, r);
            return n;
        };
        const QStringList all = {"YS00000001", "YS00000002", "合计"};
        QCOMPARE(numbers(), all);

        auto *settled = child<QCheckBox>(&w, "ChkShowPay");
        typeAndLeave(date, QStringLiteral("2026-6"), Leave::Tab, nullptr);
        QTest::mouseClick(settled, Qt::LeftButton, {}, QPoint(8, settled->height() / 2));
        QVERIFY(!settled->isChecked()); // the click on the switch was refused
        checkRefused(env.prompts(), date, QStringLiteral("2026-6"));
        env.prompts().clear();
        child<QPushButton>(&w, "CmdGetCorp")->click();
        checkRefused(env.prompts(), date, QStringLiteral("2026-6"));
        QCOMPARE(picks, 1);
        QCOMPARE(numbers(), all);

        QTest::keyClicks(date, QStringLiteral("2026-6-1"));
        child<QPushButton>(&w, "CmdGetCorp")->click();
        QCOMPARE(picks, 2);
        QCOMPARE(numbers(), (QStringList{"YS00000002", "合计"}));
    }
};

QRX_TEST_CLASS(DocumentDatesTest)
#include "test_document_dates.moc"
