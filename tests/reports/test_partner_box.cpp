// Typing into the partner box "单位名称" of the ledger and of the due-date alerts: what
// is typed goes on into the partner list's filter box, the list picks only on Enter
// (the row shown chosen), and a document saved afterwards is booked on that partner.
#include "TestMain.h"
#include "TestUtil.h"
#include "business/DocumentEntryWindow.h"
#include "business/FrmBusiness.h"
#include "masterdata/FrmCorp.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/services/DueAlerts.h"
#include "services/report_fixture.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace reportfx;

namespace {

const QDate kToday = QDate::currentDate();

// 大额公司 comes first in the list; each partner has one document due.
void addPartners()
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E1', '张三')"));
    const QStringList partners = {"C03", "大额公司", "C01", "华东商贸", "C02", "南方材料", "C04", "恒达HD五金"};
    for (int i = 0; i < partners.size(); i += 2) {
        addCorp(partners[i], partners[i + 1]);
        addDoc({QStringLiteral("YS0000000%1").arg(i / 2 + 1), QStringLiteral("出货"), partners[i],
                kToday.addDays(-40), kToday.addDays(-10), "10"});
    }
    dataDb().exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpEmployeeId='E1'"));
    dataDb().exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FShowItem=0")); // documents as an amount alone
}

// Handles the partner lists shown while it lives (ShowWatch): the first one with the
// handler, and closes each one.
using ListWatch = ShowWatch<FrmCorp>;

void postKeys(QWidget *box, const QString &text)
{
    for (const QChar c : text)
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, QKeySequence(c.toUpper())[0].key(),
                                                       Qt::NoModifier, QString(c)));
}

// One of the two windows with a partner box, shown.
struct Window {
    std::unique_ptr<QDialog> dialog;
    QLineEdit *box = nullptr;
    FrmBusiness *ledger = nullptr;
    FrmAlertYsyf *alerts = nullptr;
};

Window openWindow(bool ledger)
{
    Window w;
    if (ledger) {
        w.ledger = new FrmBusiness;
        child<QDateEdit>(w.ledger, "BeginDate")->setDate(QDate(2000, 1, 1));
        w.dialog.reset(w.ledger);
    } else {
        w.alerts = new FrmAlertYsyf;
        w.dialog.reset(w.alerts);
    }
    w.dialog->show();
    w.box = child<QLineEdit>(w.dialog.get(), "TxtCorpName");
    return w;
}

// The partner the window shows as picked: its code (the ledger) or the documents
// listed (the alerts), and the name in the box.
QString partnerShown(const Window &w)
{
    if (w.ledger)
        return w.ledger->corpCode() + u' ' + w.box->text();
    QStringList docs;
    for (int i = 0; i < w.alerts->alertList().count(); ++i)
        docs << w.alerts->alertList().at(i).payId;
    return w.box->text() + u' ' + docs.join(u',');
}

// What partnerShown() gives once the partner is picked.
QString pickedShown(const Window &w, const QString &code, const QString &name)
{
    if (w.ledger)
        return code + u' ' + name;
    const QStringList codes = {"C03", "C01", "C02", "C04"}; // their documents in addPartners()
    return name + QStringLiteral(" YS0000000%1").arg(codes.indexOf(code) + 1);
}

} // namespace

class PartnerBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Keys typed into the partner box, the first one, those on their way while the list
    // opens and those that reach the box while it is open, go into the list's filter
    // box in order; the list picks nothing until Enter, Enter picks the row shown
    // chosen. Escape in the list picks nothing.
    void typingFiltersTheList_data()
    {
        QTest::addColumn<bool>("ledger");
        QTest::addColumn<QString>("first");     // typed: the key that opens the list
        QTest::addColumn<QString>("onTheWay");  // already on their way then
        QTest::addColumn<QString>("whileOpen"); // reaching the box once the list is up
        QTest::addColumn<bool>("inputMethod");  // first as an input method's text
        QTest::addColumn<QString>("column");    // the filter's column then
        QTest::addColumn<QString>("code");      // the partner the filtered list shows
        QTest::addColumn<QString>("name");
        for (const bool ledger : {true, false}) {
            const char *w = ledger ? "办理业务 " : "到期提醒 ";
            QTest::newRow(QByteArray(w).append("hd").constData())
                << ledger << "h" << "d" << "" << false << "按单位名称过滤" << "C04" << "恒达HD五金";
            QTest::newRow(QByteArray(w).append("C01").constData())
                << ledger << "C" << "0" << "1" << false << "按单位编号过滤" << "C01" << "华东商贸";
            QTest::newRow(QByteArray(w).append("输入法 南方").constData())
                << ledger << "南方" << "" << "" << true << "按单位名称过滤" << "C02" << "南方材料";
        }
    }
    void typingFiltersTheList()
    {
        QFETCH(bool, ledger);
        QFETCH(QString, first);
        QFETCH(QString, onTheWay);
        QFETCH(QString, whileOpen);
        QFETCH(bool, inputMethod);
        QFETCH(QString, column);
        QFETCH(QString, code);
        QFETCH(QString, name);
        TestEnv env;
        addPartners();
        Window w = openWindow(ledger);
        QVERIFY(QTest::qWaitForWindowActive(w.dialog.get(), kPatienceMs));
        const QString before = partnerShown(w);
        const QString typed = first + onTheWay + whileOpen;

        bool listed = false;
        auto watch = std::make_unique<ListWatch>([&](FrmCorp *list) {
            auto *filter = child<QLineEdit>(list, "TxtConditions");
            QCOMPARE(filter->text(), first + onTheWay);
            QTest::keyClicks(w.box, whileOpen);
            QCOMPARE(filter->text(), typed);
            QCOMPARE(list->focusWidget(), filter);
            // Filtered, by code or by name, to the one partner, shown chosen; nothing
            // picked yet.
            QCOMPARE(child<QComboBox>(list, "CmbConditions")->currentText(), column);
            QCOMPARE(list->grid()->GetText(1, 1), code);
            QCOMPARE(list->grid()->GetText(1, 2), QString()); // empty below
            QCOMPARE(list->grid()->GetCurrentRow(), 1);
            QVERIFY(list->grid()->view()->selectionModel()->isSelected(list->grid()->view()->currentIndex()));
            QCOMPARE(list->grid()->GetText(2, 1), name);
            QVERIFY(list->isVisible());
            QVERIFY(!list->picked());
            QCOMPARE(partnerShown(w), before);
            // Escape picks nothing.
            QTest::keyClick(filter, Qt::Key_Escape);
            QVERIFY(list->isVisible());
            QVERIFY(!list->picked());
            listed = true;
            QTest::keyClick(filter, Qt::Key_Return);
            QVERIFY(!list->isVisible());
        });
        if (inputMethod) {
            QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImReadOnly);
            QCoreApplication::sendEvent(w.box, &query);
            QVERIFY(query.value(Qt::ImEnabled).toBool()); // an input method may type into it
            QVERIFY(!query.value(Qt::ImReadOnly).toBool());
            QInputMethodEvent text;
            text.setCommitString(first);
            QCoreApplication::sendEvent(w.box, &text);
        } else {
            QTest::keyClicks(w.box, first);
        }
        postKeys(w.box, onTheWay);
        processPendingEvents();
        QCOMPARE(watch->shown(), 1);
        QVERIFY(listed);
        QVERIFY(!w.dialog->findChild<FrmCorp *>());
        QVERIFY(env.prompts().messages().isEmpty());
        QCOMPARE(partnerShown(w), pickedShown(w, code, name));

        // A list opened by typing and closed without a pick changes nothing.
        bool closed = false;
        watch = std::make_unique<ListWatch>([&](FrmCorp *list) {
            auto *filter = child<QLineEdit>(list, "TxtConditions");
            QCOMPARE(filter->text(), QStringLiteral("C03"));
            QTest::keyClick(filter, Qt::Key_Escape);
            QVERIFY(list->isVisible());
            list->buttonFor(ListWindow::Action::Exit)->trigger();
            closed = !list->isVisible();
        });
        QTest::keyClicks(w.box, QStringLiteral("C03"));
        processPendingEvents();
        QVERIFY(closed);
        QVERIFY(!w.dialog->findChild<FrmCorp *>());
        QCOMPARE(partnerShown(w), pickedShown(w, code, name));

        if (!w.ledger)
            return;
        // A document saved now is booked on the partner picked.
        bool saved = false;
        onModal<DocumentEntryWindow>([&](DocumentEntryWindow *e) {
            const auto closing = qScopeGuard([e] { e->reject(); });
            child<QLineEdit>(e, "TxtSun")->setText("25");
            e->save();
            saved = env.prompts().lastMessage().startsWith(QStringLiteral("保存成功"));
        });
        child<QAction>(w.dialog.get(), "Button1")->trigger();
        QVERIFY(saved);
        QCOMPARE(env.rows("SELECT FCorpId, FCorpName FROM Qrx_YsyfPay WHERE FPayId = 'YS00000005'"),
                 (QVector<QStringList>{{code, name}}));
        QCOMPARE(env.value("SELECT FCorpYssum FROM Qrx_YsyfCorp WHERE FCorpCode = ?", {code}).toLongLong(), 3500);
    }

    // Escape, Ctrl+C and Ctrl+A in the partner box do what they do in any box: they
    // open no list (Ctrl+A selects the name, Ctrl+C copies it); the moving keys neither.
    void otherKeysOpenNothing_data()
    {
        QTest::addColumn<bool>("ledger");
        QTest::newRow("办理业务") << true;
        QTest::newRow("到期提醒") << false;
    }
    void otherKeysOpenNothing()
    {
        QFETCH(bool, ledger);
        TestEnv env;
        addPartners();
        Window w = openWindow(ledger);
        QVERIFY(QTest::qWaitForWindowActive(w.dialog.get(), kPatienceMs));
        if (w.ledger)
            w.ledger->setPartner(QStringLiteral("C01"), QStringLiteral("华东商贸"));
        const QString before = partnerShown(w);
        ListWatch watch;
        w.box->setFocus();
        w.box->deselect();
        QApplication::clipboard()->clear();
        QTest::keyClick(w.box, Qt::Key_Escape);
        QTest::keyClick(w.box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.box->selectedText(), w.box->text());
        QTest::keyClick(w.box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), w.box->text());
        QTest::keyClick(w.box, Qt::Key_Home);
        QTest::keyClick(w.box, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(w.box, Qt::Key_Tab);
        processPendingEvents();
        QCOMPARE(watch.shown(), 0);
        QVERIFY(w.dialog->isVisible());
        QCOMPARE(partnerShown(w), before);
        QVERIFY(env.prompts().messages().isEmpty());
        // A typing key opens it (closed here at once: nothing picked).
        w.box->setFocus();
        QTest::keyClick(w.box, Qt::Key_X);
        processPendingEvents();
        QCOMPARE(watch.shown(), 1);
        QCOMPARE(partnerShown(w), before);
    }
};
QRX_TEST_CLASS(PartnerBoxTest)

#include "test_partner_box.moc"
