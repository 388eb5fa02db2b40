// The receivable and payable entry windows driven through their widgets.
#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "chrome/Caption.h"
#include "business/FrmBusiness.h"
#include "business/FrmJzDetail.h"
#include "business/DocumentEntryWindow.h"
#include "core/BookRules.h"
#include "GridTyping.h"
#include "test_ledger_fixture.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolBar>

namespace {

using W = DocumentEntryWindow;

W::Params newParams(DocKind kind = DocKind::Receivable, const QString &employee = QStringLiteral("E2"))
{
    W::Params p;
    p.kind = kind;
    p.mode = W::Mode::New;
    p.corpCode = QStringLiteral("C01");
    p.corpName = QStringLiteral("甲公司");
    p.defaultEmployeeCode = employee;
    return p;
}

void seed()
{
    fx::addEmployee("E1", "赵一");
    fx::addEmployee("E2", "钱二");
    fx::addEmployee("E3", "孙三");
    fx::addCorp("C01", "甲公司", "0", "E2");
}

QAction *action(QWidget *w, const char *name) { return child<QAction>(w, name); }

// A picker that hands over the given goods (or nothing) and counts its calls.
struct FakePicker {
    std::optional<GoodsPick> next;
    int calls = 0;
    W::GoodsPicker fn()
    {
        return [this](QWidget *) {
            ++calls;
            return next;
        };
    }
};

GoodsPick goods(const QString &code, const QString &name)
{
    return GoodsPick{code, name, QStringLiteral("五金"), QStringLiteral("上海"), QStringLiteral("个")};
}

void pickInto(W &w, FakePicker &picker, int row, const GoodsPick &g)
{
    picker.next = g;
    w.lineGrid()->FocusCell(W::ColName, row);
    QTest::keyClick(w.lineGrid()->view(), Qt::Key_Return);
}

} // namespace

class DocumentWindowTest : public QObject {
    Q_OBJECT
private slots:
    void newReceivableDefaults()
    {
        TestEnv env;
        seed();
        fx::addDoc({.number = "YS00000041"});
        fx::addDoc({.number = "YF00000077", .type = "进货"});
        W w(newParams());
        QCOMPARE(w.objectName(), QStringLiteral("FrmYsDetail"));
        QCOMPARE(w.windowTitle(), QStringLiteral("录入应收款（出货）"));
        QCOMPARE(child<QLabel>(&w, "Label3")->text(), QStringLiteral("应收款(出货)"));
        QCOMPARE(child<QLineEdit>(&w, "txtCode")->text(), QStringLiteral("YS00000042"));
        QVERIFY(child<QLineEdit>(&w, "txtCode")->isEnabled());
        QCOMPARE(child<QDateEdit>(&w, "BeginDate")->date(), QDate::currentDate());
        QCOMPARE(child<QDateEdit>(&w, "ReturnDate")->date(), QDate::currentDate().addDays(30));
        QCOMPARE(child<QLabel>(&w, "labCorpName")->text(), QStringLiteral("甲公司"));
        // Handlers by name, the partner's own one preselected, each with its code.
        QComboBox *names = child<QComboBox>(&w, "cboEmployeeName");
        QCOMPARE(names->count(), 3);
        QCOMPARE(names->currentText(), QStringLiteral("钱二"));
        QCOMPARE(names->currentData().toString(), QStringLiteral("E2"));
        names->setCurrentIndex(names->findText(QStringLiteral("孙三")));
        QCOMPARE(w.employeeCode(), QStringLiteral("E3"));
        QVERIFY(child<QCheckBox>(&w, "ChkShowFpspread")->isChecked());
        QVERIFY(w.lineGrid()->isVisibleTo(&w));
        QVERIFY(!child<QLineEdit>(&w, "TxtSun")->isVisibleTo(&w));
        QCOMPARE(w.height(), skinnedSize(QSize(0, 8800 / 15)).height());
        QCOMPARE(w.pos() + QPoint(w.width() / 2, w.height() / 2),
                 QGuiApplication::primaryScreen()->availableGeometry().center());
        QCOMPARE(w.lineGrid()->GetRowCount(), 20);
        QCOMPARE(w.lineGrid()->GetColumnCount(), 9);
        QVERIFY(w.lineGrid()->IsColumnHidden(1));
        for (const char *a : {"ToolBarNew", "ToolBarSave", "ToolBarDeleteLine", "ToolBarPrint", "ToolBarGuide"})
            QVERIFY2(action(&w, a)->isEnabled(), a);
        QCOMPARE(action(&w, "ToolBarSave")->text(), QStringLiteral("保存应收"));
    }
    void payableDefaults()
    {
        TestEnv env;
        seed();
        W w(newParams(DocKind::Payable));
        QCOMPARE(w.objectName(), QStringLiteral("FrmYfDetail"));
        QCOMPARE(w.windowTitle(), QStringLiteral("录入应付款（进货）"));
        QCOMPARE(child<QLineEdit>(&w, "txtCode")->text(), QStringLiteral("YF00000001"));
        QCOMPARE(action(&w, "ToolBarNew")->text(), QStringLiteral("新增应付"));
        QVERIFY(w.findChild<QLineEdit *>("txtYfRemark"));
        QVERIFY(w.findChild<SheetGrid *>("YfFpspread"));
        QVERIFY(w.findChild<SheetGrid *>("YfFpspreadSum"));
    }
    void handlerNotFound()
    {
        TestEnv env;
        seed();
        {
            // A responsible employee missing from the employee table selects nobody.
            W w(newParams(DocKind::Receivable, "GONE"));
            QCOMPARE(child<QComboBox>(&w, "cboEmployeeName")->currentIndex(), -1);
            w.save();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择经办人后再进行保存！"));
            w.print();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请选择经办人后再进行打印！"));
        }
        {
            W w(newParams(DocKind::Receivable, ""));
            QCOMPARE(child<QComboBox>(&w, "cboEmployeeName")->currentIndex(), -1);
        }
        env.db().exec("DELETE FROM Qrx_YsyfEmployee");
        W w(newParams());
        QCOMPARE(child<QComboBox>(&w, "cboEmployeeName")->count(), 0);
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
    }
    void storedDefaultEntryForm()
    {
        TestEnv env;
        seed();
        env.db().exec("UPDATE Qrx_YsyfSystem SET FShowItem=0");
        W w(newParams());
        QVERIFY(!child<QCheckBox>(&w, "ChkShowFpspread")->isChecked());
        QVERIFY(child<QLineEdit>(&w, "TxtSun")->isVisibleTo(&w));
        QVERIFY(!w.lineGrid()->isVisibleTo(&w));
        QCOMPARE(w.height(), skinnedSize(QSize(0, 4600 / 15)).height());
        QCOMPARE(w.pos() + QPoint(w.width() / 2, w.height() / 2),
                 QGuiApplication::primaryScreen()->availableGeometry().center());
        child<QCheckBox>(&w, "ChkShowFpspread")->click();
        QCOMPARE(env.value("SELECT FShowItem FROM Qrx_YsyfSystem").toInt(), 1);
        QCOMPARE(w.height(), skinnedSize(QSize(0, 8800 / 15)).height());
        QVERIFY(w.lineGrid()->isVisibleTo(&w));
    }
    void linesPickedPricedAndSaved()
    {
        TestEnv env;
        seed();
        W w(newParams());
        FakePicker picker;
        w.setGoodsPicker(picker.fn());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));

        pickInto(w, picker, 1, goods("G01", "螺丝"));
        QCOMPARE(picker.calls, 1);
        QCOMPARE(w.lineGrid()->RowTexts(1).mid(0, 5),
                 (QStringList{"G01", "螺丝", "五金", "上海", "个"}));
        fx::typeCell(w.lineGrid(), W::ColQuantity, 1, "2");
        fx::typeCell(w.lineGrid(), W::ColPrice, 1, "3.5");
        QCOMPARE(w.lineGrid()->GetText(W::ColAmount, 1), QStringLiteral("7.00"));

        pickInto(w, picker, 2, goods("G02", "垫圈"));
        fx::typeCell(w.lineGrid(), W::ColQuantity, 2, "1.5");
        fx::typeCell(w.lineGrid(), W::ColPrice, 2, "0.33");
        QCOMPARE(w.lineGrid()->GetText(W::ColAmount, 2), QStringLiteral("0.50"));

        // A cancelled pick leaves the line as it was.
        picker.next.reset();
        w.lineGrid()->FocusCell(W::ColName, 2);
        QTest::keyClick(w.lineGrid()->view(), Qt::Key_Return);
        QCOMPARE(picker.calls, 3);
        QCOMPARE(w.lineGrid()->GetText(W::ColCode, 2), QStringLiteral("G02"));
        QCOMPARE(w.lineGrid()->GetText(W::ColName, 2), QStringLiteral("垫圈"));
        // A row with a quantity but no goods gets its amount, 0.00: the save refuses it
        // until it is completed or deleted.
        fx::typeCell(w.lineGrid(), W::ColQuantity, 3, "4");
        QCOMPARE(w.lineGrid()->GetText(W::ColAmount, 3), QStringLiteral("0.00"));
        QCOMPARE(w.lineGrid()->GetDataRowCount(), 3);
        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请将第3行信息录入完整再进行保存！"));
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
        w.lineGrid()->FocusCell(W::ColQuantity, 3);
        env.prompts().answer(PromptAnswer::Yes);
        w.deleteActiveLine();
        QCOMPARE(w.lineGrid()->GetDataRowCount(), 2);

        QCOMPARE(w.totalsGrid()->GetText(W::ColAmount, 1), QStringLiteral("7.50"));
        QCOMPARE(w.totalsGrid()->GetText(W::ColQuantity, 1), QStringLiteral("3.5"));
        QCOMPARE(w.totalAmount().format(), QStringLiteral("7.50"));

        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功，请点击新增应收增加新的单据！"));
        QVERIFY(!action(&w, "ToolBarSave")->isEnabled());
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay WHERE FPayId='YS00000001'").toLongLong(), 750);
        QCOMPARE(env.value("SELECT FEmployeeName FROM Qrx_YsyfPay").toString(), QStringLiteral("钱二"));
        QCOMPARE(env.count("Qrx_YsyfPayItem", "FPayId='YS00000001'"), 2);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 750);

        // New: next number, dates reset, grids emptied; partner, handler and remark stay.
        child<QLineEdit>(&w, "txtYSRemark")->setText("备注一");
        action(&w, "ToolBarNew")->trigger();
        QCOMPARE(child<QLineEdit>(&w, "txtCode")->text(), QStringLiteral("YS00000002"));
        QVERIFY(action(&w, "ToolBarSave")->isEnabled());
        QCOMPARE(w.lineGrid()->GetDataRowCount(), 0);
        QCOMPARE(w.totalsGrid()->GetText(W::ColAmount, 1), QString());
        QCOMPARE(w.employeeName(), QStringLiteral("钱二"));
        QCOMPARE(child<QLineEdit>(&w, "txtYSRemark")->text(), QStringLiteral("备注一"));
        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请录入单据信息后再进行保存！"));
        QCOMPARE(env.count("Qrx_YsyfPay"), 1);
    }
    void openEditorIsCommittedBeforeSave()
    {
        TestEnv env;
        seed();
        W w(newParams());
        FakePicker picker;
        w.setGoodsPicker(picker.fn());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        pickInto(w, picker, 1, goods("G01", "螺丝"));
        fx::typeCell(w.lineGrid(), W::ColQuantity, 1, "2");
        fx::typeCell(w.lineGrid(), W::ColPrice, 1, "5");
        QCOMPARE(w.lineGrid()->GetText(W::ColAmount, 1), QStringLiteral("10.00"));
        // The user types a new amount and saves without leaving the cell.
        fx::typeCell(w.lineGrid(), W::ColAmount, 1, "9.50", false);
        QVERIFY(w.lineGrid()->IsEditing());
        w.save();
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 950);
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPayItem").toLongLong(), 950);
        QCOMPARE(w.totalsGrid()->GetText(W::ColAmount, 1), QStringLiteral("9.50"));
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 950);
    }
    // An amount typed after a full-width or a no-break blank, in a goods line or in the
    // amount box, is stored as the number it is: the document's amount is what its lines
    // add up to, and the books keep their rules.
    void amountAfterAWideBlank_data()
    {
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QString>("typed");
        QTest::newRow("line, full-width blank") << true << QStringLiteral("\u300012.50");
        QTest::newRow("line, no-break space") << true << QStringLiteral("\u00a012.50");
        QTest::newRow("amount box, full-width blank") << false << QStringLiteral("\u300012.50");
        QTest::newRow("amount box, no-break space") << false << QStringLiteral("\u00a012.50");
    }
    void amountAfterAWideBlank()
    {
        QFETCH(bool, withLines);
        QFETCH(QString, typed);
        TestEnv env;
        seed();
        env.db().exec("UPDATE Qrx_YsyfSystem SET FShowItem=?", {withLines ? 1 : 0});
        W w(newParams());
        FakePicker picker;
        w.setGoodsPicker(picker.fn());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        if (withLines) {
            pickInto(w, picker, 1, goods("G01", "螺丝"));
            fx::typeCell(w.lineGrid(), W::ColQuantity, 1, "5");
            fx::typeCell(w.lineGrid(), W::ColPrice, 1, "2.5");
            fx::typeCell(w.lineGrid(), W::ColAmount, 1, typed);
        } else {
            child<QLineEdit>(&w, "TxtSun")->setText(typed);
        }
        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功，请点击新增应收增加新的单据！"));
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 1250);
        if (withLines)
            QCOMPARE(env.value("SELECT sum(FYsSum) FROM Qrx_YsyfPayItem").toLongLong(), 1250);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 1250);
        const books::BookCheck check = books::checkBooks(env.db());
        QCOMPARE(check.broken, QString());
        QCOMPARE(check.unevenDocuments, QStringList());
    }
    void openPriceEditorCountsInCreditCheckAndSave()
    {
        TestEnv env;
        seed();
        env.db().exec("UPDATE Qrx_YsyfCorp SET FCorpXYED=999"); // 9.99
        W w(newParams());
        FakePicker picker;
        w.setGoodsPicker(picker.fn());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        pickInto(w, picker, 1, goods("G01", "螺丝"));
        fx::typeCell(w.lineGrid(), W::ColQuantity, 1, "2");
        // The price is still being typed when save is pressed: the credit check sees 2 x 5.
        fx::typeCell(w.lineGrid(), W::ColPrice, 1, "5", false);
        QVERIFY(w.lineGrid()->IsEditing());
        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("出货总金额超过该公司的信用额度[9.99]，不能再出货！"));
        QCOMPARE(w.lineGrid()->GetText(W::ColAmount, 1), QStringLiteral("10.00"));
        QCOMPARE(w.totalsGrid()->GetText(W::ColAmount, 1), QStringLiteral("10.00"));
        QCOMPARE(env.count("Qrx_YsyfPay"), 0);
        // Again with a price within the limit, the editor still open: what is shown is stored.
        fx::typeCell(w.lineGrid(), W::ColPrice, 1, "4.99", false);
        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功，请点击新增应收增加新的单据！"));
        QCOMPARE(w.totalsGrid()->GetText(W::ColAmount, 1), QStringLiteral("9.98"));
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 998);
        QCOMPARE(env.value("SELECT FGoodsPrice || ':' || FYsSum FROM Qrx_YsyfPayItem").toString(), QStringLiteral("499:998"));
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 998);
    }
    void deleteLine()
    {
        TestEnv env;
        seed();
        W w(newParams());
        FakePicker picker;
        w.setGoodsPicker(picker.fn());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        for (int r = 1; r <= 3; ++r) {
            pickInto(w, picker, r, goods(QStringLiteral("G%1").arg(r), QStringLiteral("货%1").arg(r)));
            fx::typeCell(w.lineGrid(), W::ColQuantity, r, QString::number(r));
            fx::typeCell(w.lineGrid(), W::ColPrice, r, "10");
        }
        QCOMPARE(w.totalsGrid()->GetText(W::ColAmount, 1), QStringLiteral("60.00"));
        w.lineGrid()->FocusCell(W::ColName, 2);
        action(&w, "ToolBarDeleteLine")->trigger(); // unanswered: No
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("您确定要删除第2行的记录吗？"));
        QCOMPARE(w.lineGrid()->GetDataRowCount(), 3);
        env.prompts().answer(PromptAnswer::Yes);
        action(&w, "ToolBarDeleteLine")->trigger();
        QCOMPARE(w.lineGrid()->GetDataRowCount(), 2);
        QCOMPARE(w.lineGrid()->GetRowCount(), 20);
        QCOMPARE(w.lineGrid()->GetText(W::ColCode, 2), QStringLiteral("G3"));
        QCOMPARE(w.totalsGrid()->GetText(W::ColAmount, 1), QStringLiteral("40.00"));
        w.save();
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 4000);
    }
    void amountBoxCheck()
    {
        TestEnv env;
        seed();
        env.db().exec("UPDATE Qrx_YsyfSystem SET FShowItem=0");
        for (DocKind kind : {DocKind::Receivable, DocKind::Payable}) {
            env.prompts().clear();
            W w(newParams(kind));
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
            QLineEdit *sun = child<QLineEdit>(&w, "TxtSun");
            for (const QString &text : {QStringLiteral("abc"), QString(), QStringLiteral("12元"), QStringLiteral("12.5")}) {
                sun->setText(text);
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(sun, &out);
            }
            // Only the receivable window checks on leaving the box; 12.5 passes silently.
            QCOMPARE(env.prompts().messages().size(), kind == DocKind::Receivable ? 3 : 0);
            if (kind == DocKind::Receivable) {
                QCOMPARE(env.prompts().lastMessage(), QStringLiteral("系统不允许输入非金额内容，请重新输入正确的金额！"));
                QCOMPARE(env.prompts().shown().last().icon, PromptIcon::Warning);
            }
            // Both refuse to save it.
            sun->setText("1,000");
            w.save();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("系统不允许输入非金额内容，请重新输入正确的金额！"));
            sun->setText("1000");
            w.save();
            QCOMPARE(env.prompts().lastMessage(), kind == DocKind::Receivable
                                                      ? QStringLiteral("保存成功，请点击新增应收增加新的单据！")
                                                      : QStringLiteral("保存成功，请点击新增应付增加新的单据！"));
        }
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 100000);
        QCOMPARE(fx::corpValue("C01", "FCorpYfsum"), 100000);
    }
    void editAmountOnlyDocument()
    {
        TestEnv env;
        seed();
        fx::addDoc({.number = "YS00000001", .amount = "80", .showItem = "0", .employeeName = "孙三"});
        env.db().exec("UPDATE Qrx_YsyfPay SET FEmployeeId='E3', FRemark='旧'");
        W::Params p;
        p.kind = DocKind::Receivable;
        p.mode = W::Mode::Edit;
        p.number = QStringLiteral("YS00000001");
        p.corpCode = QStringLiteral("C01");
        p.corpName = QStringLiteral("甲公司");
        W w(p);
        QCOMPARE(w.windowTitle(), QStringLiteral("修改应收款（出货）"));
        QVERIFY(!child<QLineEdit>(&w, "txtCode")->isEnabled());
        QCOMPARE(child<QLineEdit>(&w, "txtCode")->text(), QStringLiteral("YS00000001"));
        QVERIFY(!child<QCheckBox>(&w, "ChkShowFpspread")->isChecked());
        QVERIFY(!child<QCheckBox>(&w, "ChkShowFpspread")->isEnabled());
        QCOMPARE(child<QLineEdit>(&w, "TxtSun")->text(), QStringLiteral("80.00"));
        QCOMPARE(w.employeeName(), QStringLiteral("孙三"));
        QCOMPARE(child<QLineEdit>(&w, "txtYSRemark")->text(), QStringLiteral("旧"));
        QCOMPARE(child<QDateEdit>(&w, "BeginDate")->date(), QDate(2024, 3, 5));
        QVERIFY(!action(&w, "ToolBarNew")->isEnabled());
        QVERIFY(!action(&w, "ToolBarDeleteLine")->isEnabled());
        // Opening it made the amount-only form the stored default.
        QCOMPARE(env.value("SELECT FShowItem FROM Qrx_YsyfSystem").toInt(), 0);

        child<QLineEdit>(&w, "TxtSun")->setText("120.5");
        w.show();
        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("修改成功！"));
        QVERIFY(!w.isVisible());
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay").toLongLong(), 12050);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 12050);
        QVERIFY(fx::totalsConsistent());
    }
    // A stored remark at its column's limit that holds a character beyond the basic
    // plane shows whole and is saved unchanged.
    void storedRemarkShowsWholeAndSavesUnchanged()
    {
        TestEnv env;
        seed();
        fx::addDoc({.number = "YS00000001", .amount = "80", .showItem = "0", .employeeName = "孙三"});
        const QString remark = QString(49, u'注') + QString::fromUcs4(U"\U00020BB7", 1);
        env.db().exec("UPDATE Qrx_YsyfPay SET FEmployeeId='E3', FRemark=?", {remark});
        W::Params p;
        p.kind = DocKind::Receivable;
        p.mode = W::Mode::Edit;
        p.number = QStringLiteral("YS00000001");
        p.corpCode = QStringLiteral("C01");
        p.corpName = QStringLiteral("甲公司");
        W w(p);
        QCOMPARE(child<QLineEdit>(&w, "txtYSRemark")->text(), remark);
        w.show();
        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("修改成功！"));
        QCOMPARE(env.value("SELECT FRemark FROM Qrx_YsyfPay").toString(), remark);
    }
    void editLinesDocumentAndBrowse()
    {
        TestEnv env;
        seed();
        fx::addDoc({.number = "YF00000003", .type = "进货", .amount = "30"});
        fx::addLine("YF00000003", "钢板", "10", true);
        fx::addLine("YF00000003", "铁丝", "20", true);
        W::Params p;
        p.kind = DocKind::Payable;
        p.mode = W::Mode::Edit;
        p.number = QStringLiteral("YF00000003");
        p.corpCode = QStringLiteral("C01");
        p.corpName = QStringLiteral("甲公司");
        {
            W w(p);
            QCOMPARE(w.lineGrid()->GetDataRowCount(), 2);
            QCOMPARE(w.lineGrid()->GetText(W::ColName, 2), QStringLiteral("铁丝"));
            QCOMPARE(w.lineGrid()->GetText(W::ColAmount, 2), QStringLiteral("20.00"));
            QCOMPARE(w.totalsGrid()->GetText(W::ColAmount, 1), QStringLiteral("30.00"));
            QCOMPARE(w.totalsGrid()->GetText(W::ColName, 1), QStringLiteral("合计"));
            QVERIFY(action(&w, "ToolBarDeleteLine")->isEnabled());
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
            fx::typeCell(w.lineGrid(), W::ColQuantity, 2, "3");
            fx::typeCell(w.lineGrid(), W::ColPrice, 2, "20");
            env.prompts().answer(PromptAnswer::Yes);
            w.lineGrid()->FocusCell(W::ColName, 1);
            w.deleteActiveLine();
            w.save();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("修改成功！"));
        }
        QCOMPARE(env.count("Qrx_YsyfPayItem"), 1);
        QCOMPARE(env.value("SELECT FYfSum FROM Qrx_YsyfPay").toLongLong(), 6000);
        QCOMPARE(env.value("SELECT FYfSum FROM Qrx_YsyfPayItem").toLongLong(), 6000);
        QCOMPARE(fx::corpValue("C01", "FCorpYfsum"), 6000);

        // Browsing shows the document and cannot save it.
        onModal<W>([&](W *b) {
            QCOMPARE(b->windowTitle(), QStringLiteral("浏览到期应付款(仅能浏览，如需更改请到业务办理中进行相关操作)"));
            QVERIFY(!child<QAction>(b, "ToolBarNew")->isEnabled());
            QVERIFY(!child<QAction>(b, "ToolBarSave")->isEnabled());
            QVERIFY(!child<QCheckBox>(b, "ChkShowFpspread")->isEnabled());
            QCOMPARE(b->lineGrid()->GetText(W::ColName, 1), QStringLiteral("铁丝"));
            QCOMPARE(child<QLabel>(b, "labCorpName")->text(), QStringLiteral("x"));
            b->save();
            b->reject();
        });
        QVERIFY(openDocumentBrowse(nullptr, "YF00000003"));
        QVERIFY(!openDocumentBrowse(nullptr, "YF99999999"));
        QCOMPARE(env.value("SELECT FYfSum FROM Qrx_YsyfPay").toLongLong(), 6000);
    }
    // A browsed document (the due-date alerts open it so): every action that would change
    // its lines is disabled, and keys, typing and the goods picker leave every cell as stored.
    void browseChangesNoLine()
    {
        TestEnv env;
        seed();
        fx::addDoc({.number = "YS00000005", .amount = "30"});
        fx::addLine("YS00000005", "钢板", "10");
        fx::addLine("YS00000005", "铁丝", "20");
        FakePicker picker;
        picker.next = goods(QStringLiteral("G9"), QStringLiteral("换上的"));
        bool seen = false;
        onModal<W>([&](W *b) {
            seen = true;
            const auto closing = qScopeGuard([b] { b->reject(); });
            b->setGoodsPicker(picker.fn());
            SheetGrid *g = b->lineGrid();
            auto cells = [g] {
                QVector<QStringList> rows;
                for (int r = 1; r <= g->GetRowCount(); ++r)
                    rows << g->RowTexts(r);
                return rows;
            };
            const QVector<QStringList> before = cells();
            QCOMPARE(g->GetDataRowCount(), 2);
            for (const char *name : {"ToolBarNew", "ToolBarSave", "ToolBarDeleteLine"})
                QVERIFY2(!action(b, name)->isEnabled(), name);
            for (int r = 0; r < g->GetRowCount(); ++r)
                for (int c = 0; c < g->GetColumnCount(); ++c)
                    QVERIFY(!(g->model()->flags(g->model()->index(r, c)) & Qt::ItemIsEditable));
            env.prompts().answer(PromptAnswer::Yes); // a line delete is never asked
            g->FocusCell(W::ColName, 1);
            action(b, "ToolBarDeleteLine")->trigger();
            b->deleteActiveLine();
            b->pickGoodsForActiveRow();
            // Enter and typing in every column of a stored line and of an empty one.
            for (int r : {1, 3})
                for (int c = W::ColName; c <= W::ColRemark; ++c) {
                    g->FocusCell(c, r);
                    for (Qt::Key k : {Qt::Key_Return, Qt::Key_5, Qt::Key_A, Qt::Key_Delete, Qt::Key_F2, Qt::Key_Space})
                        QTest::keyClick(g->view(), k);
                }
            QCOMPARE(picker.calls, 0);
            QCOMPARE(cells(), before);
            QCOMPARE(b->totalsGrid()->GetText(W::ColAmount, 1), QStringLiteral("30.00"));
            QCOMPARE(env.prompts().pendingAnswers(), 1);
            QCOMPARE(env.prompts().messages(), QStringList());
        });
        QVERIFY(openDocumentBrowse(nullptr, "YS00000005"));
        QVERIFY(seen);
        QCOMPARE(env.count("Qrx_YsyfPayItem", "FPayId='YS00000005'"), 2);
    }
    void refusalsKeepTheWindowOpen()
    {
        TestEnv env;
        seed();
        fx::addDoc({.number = "YS00000001", .amount = "5"});
        env.db().exec("UPDATE Qrx_YsyfCorp SET FCorpXYED=100000");
        W w(newParams());
        FakePicker picker;
        w.setGoodsPicker(picker.fn());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        pickInto(w, picker, 1, goods("G01", "螺丝"));
        fx::typeCell(w.lineGrid(), W::ColQuantity, 1, "1");
        fx::typeCell(w.lineGrid(), W::ColPrice, 1, "995.01");
        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("出货总金额超过该公司的信用额度[1000]，不能再出货！"));
        QVERIFY(w.isVisible());
        QVERIFY(action(&w, "ToolBarSave")->isEnabled());

        fx::typeCell(w.lineGrid(), W::ColPrice, 1, "995");
        child<QLineEdit>(&w, "txtCode")->setText("YS00000001");
        w.save();
        const ScriptedPrompts::Shown dup = env.prompts().shown().last();
        QCOMPARE(dup.text, QStringLiteral("单据号码为YS00000001数据信息已经保存过，请更改单据号码后再进行保存！"));
        // Like the window's other refusals: the program's title and the information icon.
        QCOMPARE(dup.icon, PromptIcon::Information);
        QCOMPARE(dup.title, PromptService::kInfoTitle);
        // The same number with a zero-width space would be a second document that looks the same.
        child<QLineEdit>(&w, "txtCode")->setText(QStringLiteral("YS00000001\u200B"));
        w.save();
        QCOMPARE(env.prompts().lastMessage(), "单据号码中有不可见字符（零宽空格U+200B）" + kInvisibleInCodeRefusal);
        QCOMPARE(focusName(), QStringLiteral("txtCode"));
        QCOMPARE(env.count("Qrx_YsyfPay"), 1);

        // A failure half-way: the error under "错误提示", nothing stored, the window open.
        env.db().exec("CREATE TEMP TRIGGER boom BEFORE INSERT ON Qrx_YsyfPayItem "
                      "BEGIN SELECT RAISE(ABORT, '写入失败'); END");
        child<QLineEdit>(&w, "txtCode")->setText("YS00000002");
        w.save();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QVERIFY(w.isVisible());
        QVERIFY(action(&w, "ToolBarSave")->isEnabled());
        QCOMPARE(env.count("Qrx_YsyfPay"), 1);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 500);
        env.db().exec("DROP TRIGGER boom");
        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功，请点击新增应收增加新的单据！"));
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 100000);
    }
    void printChecks()
    {
        TestEnv env;
        seed();
        W w(newParams());
        w.print();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有需要打印的数据，请录入数据信息后再打印！"));
        child<QCheckBox>(&w, "ChkShowFpspread")->click();
        env.prompts().clear();
        w.print(); // amount only: nothing happens
        QCOMPARE(env.prompts().messages().size(), 0);
    }
    void guideAndPartnerLabel()
    {
        TestEnv env;
        seed();
        const QString sp = QStringLiteral("　　");
        const QString fourth = sp + QStringLiteral("第四、录入产品明细时在商品名称栏回车自动进入商品资料库进行选择商品，然后在数量和单价处录入数据后回车，系统自动计算出金额！");
        const QStringList receivable = {
            sp + QStringLiteral("第一、应收款（出货）提供两种录入形式，一是不录入产品明细直接录入出货金额，另一种是录入产品明细，此两种形式通过显示录入产品明细界面控制转换；"),
            sp + QStringLiteral("第二、系统默认收款期限是在开票日期的基础上后延30天时间，开票时请根据实际收款期限进行选择调整收款期限的日期；"),
            sp + QStringLiteral("第三、保存后点击新增应收，单号会在原单号的基础上自动加1；"), fourth};
        const QStringList payable = {
            sp + QStringLiteral("第一、应付款（进货）提供两种录入形式，一是不录入产品明细直接录入进货金额，另一种是录入产品明细，此两种形式通过显示录入产品明细界面控制转换；"),
            sp + QStringLiteral("第二、系统默认付款期限是在开票日期的基础上后延30天时间，开票时请根据实际付款期限进行选择调整付款期限的日期；"),
            sp + QStringLiteral("第三、保存后点击新增应付，单号会在原单号的基础上自动加1；"), fourth};
        for (DocKind kind : {DocKind::Receivable, DocKind::Payable}) {
            W w(newParams(kind));
            // Toolbar captions in order, separators after delete line, print and guide.
            QStringList buttons;
            for (QAction *a : child<QToolBar>(&w, "YsToolbar")->actions())
                buttons << (a->isSeparator() ? QStringLiteral("|") : a->text());
            const QString word = kind == DocKind::Receivable ? QStringLiteral("应收") : QStringLiteral("应付");
            QCOMPARE(buttons, (QStringList{"新增" + word, "保存" + word, "删除记录", "|", "打印" + word, "|", "操作指南",
                                           "|", "关  闭"}));
            action(&w, "ToolBarGuide")->trigger();
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("操作指南，建议仔细阅读！"));
            QCOMPARE(env.prompts().shown().last().icon, PromptIcon::Information);
            QCOMPARE(env.prompts().lastMessage().split(u'\n'), kind == DocKind::Receivable ? receivable : payable);
            QTest::mouseClick(child<QLabel>(&w, "labCorpName"), Qt::LeftButton);
            QCOMPARE(env.prompts().lastMessage(),
                     QStringLiteral("您正在办理业务的往来单位是：甲公司！如需办理其它单位的业务请退出此界面然后在办理业务界面的单位名称处进行选择！"));
        }
    }
};
QRX_TEST_CLASS(DocumentWindowTest)

// Corrections found by using the windows: the number boxes, Enter in the line grid.
class EntryKeysTest : public QObject {
    Q_OBJECT
private slots:
    // A proposal past eight digits is shown whole in both number boxes; typing stays
    // limited to ten characters.
    void proposedNumbersAreNotCut()
    {
        TestEnv env;
        seed();
        fx::addDoc({.number = "YS99999999"});
        fx::addSettlement("JZ99999999", "C01", "2024-02-10", "0", "0");
        W w(newParams());
        FrmJzDetail jz(QStringLiteral("C01"), QStringLiteral("甲公司"));
        const QList<QPair<QLineEdit *, QString>> boxes = {{child<QLineEdit>(&w, "txtCode"), "YS100000000"},
                                                         {child<QLineEdit>(&jz, "txtCode"), "JZ100000000"}};
        for (const auto &[box, proposal] : boxes) {
            QCOMPARE(box->text(), proposal);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("AB123456789"));
            QCOMPARE(box->text(), QStringLiteral("AB12345678"));
        }
    }
    // A key in a row never filled leaves it empty, whatever the key (an arrow, Tab,
    // Escape, Shift or Ctrl alone as when an input method is switched) and wherever in
    // the row: the save stores the filled rows.
    void keysInAnEmptyRowLeaveItEmpty_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << int(W::ColQuantity) << int(Qt::Key_Escape);
        QTest::newRow("Down") << int(W::ColPrice) << int(Qt::Key_Down);
        QTest::newRow("Left") << int(W::ColAmount) << int(Qt::Key_Left);
        QTest::newRow("Tab") << int(W::ColRemark) << int(Qt::Key_Tab);
        QTest::newRow("Shift") << int(W::ColQuantity) << int(Qt::Key_Shift);
        QTest::newRow("Control") << int(W::ColPrice) << int(Qt::Key_Control);
    }
    void keysInAnEmptyRowLeaveItEmpty()
    {
        QFETCH(int, column);
        QFETCH(int, key);
        TestEnv env;
        seed();
        W w(newParams());
        FakePicker picker;
        w.setGoodsPicker(picker.fn());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        SheetGrid *g = w.lineGrid();
        pickInto(w, picker, 1, goods("G01", "螺丝"));
        fx::typeCell(g, W::ColQuantity, 1, "2");
        fx::typeCell(g, W::ColPrice, 1, "3.5");
        g->FocusCell(column, 2);
        QTest::keyClick(g->view(), Qt::Key(key));
        QCOMPARE(g->RowTexts(2), QStringList(W::kLineColumns, QString()));
        QCOMPARE(g->GetDataRowCount(), 1);
        w.save();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功，请点击新增应收增加新的单据！"));
        QCOMPARE(env.count("Qrx_YsyfPayItem", "FPayId='YS00000001'"), 1);
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay WHERE FPayId='YS00000001'").toLongLong(), 700);
    }
    // Enter commits a cell and moves on: quantity -> price -> next row's goods name.
    void enterMovesOn()
    {
        TestEnv env;
        seed();
        W w(newParams());
        FakePicker picker;
        w.setGoodsPicker(picker.fn());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        SheetGrid *g = w.lineGrid();
        pickInto(w, picker, 1, goods("G01", "螺丝"));
        fx::typeCell(g, W::ColQuantity, 1, "2");
        QCoreApplication::processEvents();
        QCOMPARE(g->GetCurrentCol(), int(W::ColPrice));
        fx::typeCell(g, W::ColPrice, 1, "3.5");
        QCoreApplication::processEvents();
        QCOMPARE(g->GetCurrentRow(), 2);
        QCOMPARE(g->GetCurrentCol(), int(W::ColName));
        QCOMPARE(g->GetText(W::ColAmount, 1), QStringLiteral("7.00"));
        // Enter on a cell that is not being edited moves the same way.
        g->FocusCell(W::ColQuantity, 1);
        QTest::keyClick(g->view(), Qt::Key_Return);
        QCOMPARE(g->GetCurrentCol(), int(W::ColPrice));
        QCOMPARE(g->GetCurrentRow(), 1);
    }
};
QRX_TEST_CLASS(EntryKeysTest)

#include "test_document_window.moc"
