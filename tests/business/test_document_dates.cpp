// Dates typed into the document entry window and saved from the toolbar (which takes
// no focus): the stored dates are the dates typed, whole; a half-typed date is refused.
#include "TestMain.h"
#include "TestUtil.h"
#include "business/DocumentEntryWindow.h"
#include "test_ledger_fixture.h"
#include "widgets/DateBox.h"

#include <QAction>
#include <QLineEdit>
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
    if (!QTest::qWaitForWindowActive(w.get()))
        return nullptr;
    child<QLineEdit>(w.get(), "TxtSun")->setText(QStringLiteral("10"));
    return w;
}

} // namespace

Q_DECLARE_METATYPE(Into)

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
    void halfTypedDateIsRefused()
    {
        TestEnv env;
        const std::unique_ptr<W> window = openAmountDocument();
        QVERIFY(window);
        W &w = *window;
        auto *due = child<DateBox>(&w, "ReturnDate");
        const QDate proposed = due->date();
        enter(due, Into::SelectAll);
        QTest::keyClicks(due, QStringLiteral("2026-12-"));
        child<QAction>(&w, "ToolBarSave")->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请输入完整的日期，例如 2026-12-10！"));
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
        QCOMPARE(due->date(), proposed);
        QVERIFY(due->hasFocus());
    }
};

QRX_TEST_CLASS(DocumentDatesTest)
#include "test_document_dates.moc"
