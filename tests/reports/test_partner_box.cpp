// Typing into the partner box "单位名称" of the ledger and of the due-date alerts: what
// is typed goes on into the partner list's filter box, every key in order however
// long the list takes to open; the list picks only on Enter, from the rows it has
// shown for the text typed (an Enter typed ahead of them picks only the partner whose
// code is that text), and a document saved afterwards is booked on that partner.
#include "TestMain.h"
#include "TestUtil.h"
#include "business/DocumentEntryWindow.h"
#include "business/FrmBusiness.h"
#include "chrome/Caption.h"
#include "chrome/NeoCaption.h"
#include "masterdata/FrmCorp.h"
#include "masterdata/FrmCorpInput.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <QWindow>
#include <memory>

using namespace reportfx;

namespace {

const QDate kToday = QDate::currentDate();

// 大额公司 comes first in the list; each partner has one document due. With the
// look-alikes, codes that hold C04 or that it holds, their names before 恒达HD五金's.
void addPartners(bool lookalikes = false)
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E1', '张三')"));
    QStringList partners = {"C03", "大额公司", "C01", "华东商贸", "C02", "南方材料", "C04", "恒达HD五金"};
    if (lookalikes)
        partners << QStringList{"C4", "东方商行", "C040", "安达五金", "C0401", "北方建材"};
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

// Runs fn on each dialog of type T as it is shown, before the work its showing queues.
template <class T>
class OnShow : public QObject {
public:
    explicit OnShow(std::function<void(T *)> fn) : m_fn(std::move(fn)) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<T *>(watched))
            m_fn(static_cast<T *>(watched));
        return false;
    }

private:
    std::function<void(T *)> m_fn;
};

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
    return name + u' ' + dataDb().scalar(QStringLiteral("SELECT FPayId FROM Qrx_YsyfPay WHERE FCorpId = ?"), {code}).toString();
}

// The window's picker runs onTheWay when the list is first opened, before it is read:
// what it puts on its way comes while the list is read. opened counts the lists opened.
void whileTheListIsRead(const Window &w, int &opened, std::function<void()> onTheWay)
{
    const CorpPicker picker = [&opened, onTheWay = std::move(onTheWay)](QWidget *owner, PickTyping *typing) {
        if (++opened == 1)
            onTheWay();
        return pickCorp(owner, typing);
    };
    if (w.ledger)
        w.ledger->setCorpPicker(picker);
    else
        w.alerts->setCorpPicker(picker);
}

// Keys as the window system hands them over: each one reaches, when the program gets
// round to it, the window that has the keyboard focus then, and is dropped when a modal
// window stands in front of that window (Qt's rule for keys from the window system).
class Typist : public QObject {
public:
    // Puts the keys on their way ("\r" Enter, "\b" Backspace).
    void type(const QString &keys)
    {
        for (const QChar c : keys)
            QCoreApplication::postEvent(this, new Key(c));
    }

protected:
    void customEvent(QEvent *event) override
    {
        QWindow *focus = QGuiApplication::focusWindow();
        if (!focus)
            return;
        const char c = static_cast<Key *>(event)->c.toLatin1();
        const Qt::Key key = QTest::asciiToKey(c);
        const QString text(QChar::fromLatin1(c));
        qt_handleKeyEvent(focus, QEvent::KeyPress, key, Qt::NoModifier, text);
        qt_handleKeyEvent(focus, QEvent::KeyRelease, key, Qt::NoModifier, text);
    }

private:
    struct Key : QEvent {
        explicit Key(QChar key) : QEvent(QEvent::User), c(key) {}
        QChar c;
    };
};

// Clicks as the window system hands them over, each when the program gets round to it.
class Clicker : public QObject {
public:
    void click(QWidget *window, QPoint at) { QCoreApplication::postEvent(this, new Click(window, at)); }

protected:
    void customEvent(QEvent *event) override
    {
        const auto *c = static_cast<Click *>(event);
        if (c->window)
            QTest::mouseClick(c->window->windowHandle(), Qt::LeftButton, {}, c->at);
    }

private:
    struct Click : QEvent {
        Click(QWidget *w, QPoint p) : QEvent(QEvent::User), window(w), at(p) {}
        QPointer<QWidget> window;
        QPoint at;
    };
};

// A document saved in the ledger now: booked on the partner code, or refused when no
// partner is chosen.
void saveDocument(TestEnv &env, QDialog *ledger, const QString &code)
{
    const int before = env.count(QStringLiteral("Qrx_YsyfPay"));
    if (code.isEmpty()) {
        child<QAction>(ledger, "Button1")->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请先选择往来单位后再进行操作！"));
        QCOMPARE(env.count(QStringLiteral("Qrx_YsyfPay")), before);
        return;
    }
    bool saved = false;
    onModal<DocumentEntryWindow>([&](DocumentEntryWindow *e) {
        const auto closing = qScopeGuard([e] { e->reject(); });
        child<QLineEdit>(e, "TxtSun")->setText("25");
        e->save();
        saved = env.prompts().lastMessage().startsWith(QStringLiteral("保存成功"));
    });
    child<QAction>(ledger, "Button1")->trigger();
    QVERIFY(saved);
    QCOMPARE(env.count(QStringLiteral("Qrx_YsyfPay")), before + 1);
    QCOMPARE(env.rows("SELECT FCorpId, FCorpName FROM Qrx_YsyfPay ORDER BY FPayId DESC LIMIT 1"),
             (QVector<QStringList>{{code, env.value("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode = ?", {code}).toString()}}));
    QCOMPARE(env.value("SELECT FCorpYssum FROM Qrx_YsyfCorp WHERE FCorpCode = ?", {code}).toLongLong(), 3500);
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
        QTest::addColumn<QString>("intoList");  // typed into the list as it takes the focus
        QTest::addColumn<QString>("whileOpen"); // reaching the box once the list is up
        QTest::addColumn<bool>("inputMethod");  // first as an input method's text
        QTest::addColumn<QString>("column");    // the filter's column then
        QTest::addColumn<QString>("code");      // the partner the filtered list shows
        QTest::addColumn<QString>("name");
        for (const bool ledger : {true, false}) {
            const char *w = ledger ? "办理业务 " : "到期提醒 ";
            QTest::newRow(QByteArray(w).append("C01").constData())
                << ledger << "C" << "0" << "" << "1" << false << "按单位编号过滤" << "C01" << "华东商贸";
            QTest::newRow(QByteArray(w).append("C04 typed on into the list").constData())
                << ledger << "C" << "0" << "4" << "" << false << "按单位编号过滤" << "C04" << "恒达HD五金";
            QTest::newRow(QByteArray(w).append("hd").constData())
                << ledger << "h" << "d" << "" << "" << false << "按单位名称过滤" << "C04" << "恒达HD五金";
            QTest::newRow(QByteArray(w).append("输入法 南方").constData())
                << ledger << "南方" << "" << "" << "" << true << "按单位名称过滤" << "C02" << "南方材料";
        }
    }
    void typingFiltersTheList()
    {
        QFETCH(bool, ledger);
        QFETCH(QString, first);
        QFETCH(QString, onTheWay);
        QFETCH(QString, intoList);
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
        const QString typed = first + onTheWay + intoList + whileOpen;
        // Keys typed once the list has taken the focus, before those typed ahead are in it.
        auto intoTheList = std::make_unique<OnShow<FrmCorp>>([&](FrmCorp *list) {
            QWidget *focus = list->focusWidget();
            QVERIFY(focus);
            postKeys(focus, intoList);
        });

        bool listed = false;
        auto watch = std::make_unique<ListWatch>([&](FrmCorp *list) {
            auto *filter = child<QLineEdit>(list, "TxtConditions");
            QCOMPARE(filter->text(), first + onTheWay + intoList);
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
            // Enter once the rows have shown.
            QVERIFY(QTest::qWaitForWindowActive(list, kPatienceMs));
            processPendingEvents();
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
        intoTheList.reset();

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

        // A document saved now is booked on the partner picked.
        if (w.ledger)
            saveDocument(env, w.dialog.get(), code);
    }

    // Keys typed fast: the first one opens the list and the others are on their way
    // while it is read (held back here until they are all typed). Every key reaches
    // the filter box, in order; an Enter among them picks only the partner whose code
    // is the text typed, although C4, C040 and C0401 look alike, and otherwise nothing;
    // the list then shows the rows, the partner whose code is the text chosen, or says
    // in the list that nothing matches (no message box), where Enter picks nothing and
    // Backspace brings the rows back. A document saved next lands on the partner picked,
    // or is refused when none is.
    void typedAheadPicksOnlyAWholeCode_data()
    {
        QTest::addColumn<bool>("ledger");
        QTest::addColumn<QString>("typed");      // "\r": Enter
        QTest::addColumn<QString>("typedAhead"); // the partner the keys pick, or none
        QTest::addColumn<bool>("noMatch");       // else the list stays open: it says so
        QTest::addColumn<QString>("afterSeen");  // what Enter picks once the rows show
        for (const bool ledger : {true, false}) {
            const QByteArray w = ledger ? "办理业务 " : "到期提醒 ";
            QTest::newRow((w + "no such code").constData()) << ledger << "C9999\r" << "" << true << "";
            QTest::newRow((w + "no code or name").constData()) << ledger << "xq\r" << "" << true << "";
            QTest::newRow((w + "prefix of codes").constData()) << ledger << "C0\r" << "" << false << "C040";
            QTest::newRow((w + "whole code").constData()) << ledger << "C04\r" << "C04" << false << "";
            QTest::newRow((w + "whole code, lower case").constData()) << ledger << "c0401\r" << "C0401" << false << "";
            QTest::newRow((w + "whole code, no Enter").constData()) << ledger << "C04" << "" << false << "C04";
        }
    }
    void typedAheadPicksOnlyAWholeCode()
    {
        QFETCH(bool, ledger);
        QFETCH(QString, typed);
        QFETCH(QString, typedAhead);
        QFETCH(bool, noMatch);
        QFETCH(QString, afterSeen);
        TestEnv env;
        addPartners(true);
        Window w = openWindow(ledger);
        QVERIFY(QTest::qWaitForWindowActive(w.dialog.get(), kPatienceMs));
        w.box->setFocus();
        const QString before = partnerShown(w);
        const QString text = QString(typed).remove(u'\r');

        // The list's read waits until the other keys are on their way.
        Typist typist;
        int opened = 0;
        whileTheListIsRead(w, opened, [&] { typist.type(typed.mid(1)); });

        bool handled = false;
        ListWatch watch([&](FrmCorp *list) {
            handled = true;
            if (!typedAhead.isEmpty()) {
                QVERIFY(!list->isVisible());
                return;
            }
            QVERIFY(list->isVisible());
            QVERIFY(!list->picked());
            auto *filter = child<QLineEdit>(list, "TxtConditions");
            QCOMPARE(filter->text(), text);
            QCOMPARE(list->focusWidget(), filter);
            auto *words = list->findChild<QLabel *>(QStringLiteral("LblNoMatch"));
            QCOMPARE(words && words->isVisible(), noMatch);
            if (noMatch) {
                QCOMPARE(words->text(), QStringLiteral("没有找到符合过滤条件的往来单位！"));
                QCOMPARE(list->grid()->GetDataRowCount(), 0);
            } else if (!afterSeen.isEmpty()) {
                QCOMPARE(list->grid()->GetText(1, list->grid()->GetCurrentRow()), afterSeen);
            }
            QVERIFY(env.prompts().messages().isEmpty());

            // Enter once the rows have shown.
            QVERIFY(QTest::qWaitForWindowActive(list, kPatienceMs));
            QVERIFY(QTest::qWaitForWindowExposed(list, kPatienceMs));
            processPendingEvents();
            QTest::keyClick(filter, Qt::Key_Return);
            if (!afterSeen.isEmpty()) {
                QVERIFY(!list->isVisible());
                return;
            }
            QVERIFY(list->isVisible());
            QVERIFY(!list->picked());
            QVERIFY(env.prompts().messages().isEmpty());
            if (noMatch) {
                // Backspace brings the matches back.
                while (list->grid()->GetDataRowCount() == 0 && !filter->text().isEmpty())
                    QTest::keyClick(filter, Qt::Key_Backspace);
                QVERIFY(list->grid()->GetDataRowCount() > 0);
                QVERIFY(!words->isVisible());
                QCOMPARE(filter->text(), text.left(filter->text().size()));
            }
            list->buttonFor(ListWindow::Action::Exit)->trigger();
        });
        typist.type(typed.left(1));
        processPendingEvents();
        QVERIFY(handled);
        QCOMPARE(watch.shown(), 1);
        QCOMPARE(opened, 1);
        QVERIFY(!w.dialog->findChild<FrmCorp *>());
        QVERIFY(env.prompts().messages().isEmpty());

        const QString code = typedAhead.isEmpty() ? afterSeen : typedAhead;
        const QString name =
            env.value(QStringLiteral("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode = ?"), {code}).toString();
        QCOMPARE(partnerShown(w), code.isEmpty() ? before : pickedShown(w, code, name));
        if (w.ledger)
            saveDocument(env, w.dialog.get(), code);
    }

    // Escape, Ctrl+C and Ctrl+A in the partner box do what they do in any box: they
    // open no list (Ctrl+A selects the name, Ctrl+C copies it); the moving keys neither.
    // A partner added or changed in the list opened by typing stays the one current when
    // the list is read again (the whole list, the text typed kept in the filter box), so
    // Enter picks it and no other; a code typed in lower case picks the partner too.
    void changeInTheListKeepsItsPartner_data()
    {
        QTest::addColumn<bool>("ledger");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("add"); // else modify the partner shown
        QTest::addColumn<QString>("code");
        for (const bool ledger : {true, false}) {
            const char *w = ledger ? "办理业务 " : "到期提醒 ";
            QTest::newRow(QByteArray(w).append("修改 C04").constData()) << ledger << "C04" << false << "C04";
            QTest::newRow(QByteArray(w).append("修改 c04").constData()) << ledger << "c04" << false << "C04";
            QTest::newRow(QByteArray(w).append("增加 C9999").constData()) << ledger << "C9999" << true << "C9999";
        }
    }
    void changeInTheListKeepsItsPartner()
    {
        QFETCH(bool, ledger);
        QFETCH(QString, typed);
        QFETCH(bool, add);
        QFETCH(QString, code);
        TestEnv env;
        addPartners(true);
        // The handler as the entry window shows it and saves it back.
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpEmployeeName = '张三'"));
        Window w = openWindow(ledger);
        QVERIFY(QTest::qWaitForWindowActive(w.dialog.get(), kPatienceMs));
        w.box->setFocus();
        bool handled = false;
        ListWatch watch([&](FrmCorp *list) {
            auto *filter = child<QLineEdit>(list, "TxtConditions");
            QCOMPARE(filter->text(), typed);
            bool saved = false;
            onModal<FrmCorpInput>([&](FrmCorpInput *entry) {
                if (add) {
                    child<QComboBox>(entry, "cboEmployeeName")->setCurrentIndex(0);
                    child<QLineEdit>(entry, "txtCode")->setText(code);
                    child<QLineEdit>(entry, "txtName")->setText(QStringLiteral("新开商行"));
                }
                child<QLineEdit>(entry, "txtPhone")->setText(QStringLiteral("0532-1234567"));
                child<QPushButton>(entry, "CmdOk")->click();
                saved = env.prompts().lastMessage() == (add ? QStringLiteral("添加成功") : QStringLiteral("修改成功!"));
                if (entry->isVisible())
                    child<QPushButton>(entry, "CmdClose")->click();
            });
            list->buttonFor(add ? ListWindow::Action::Add : ListWindow::Action::Modify)->trigger();
            QVERIFY2(saved, qPrintable(env.prompts().lastMessage()));
            // The whole list, with the partner saved current.
            QCOMPARE(list->grid()->GetDataRowCount(), env.count(QStringLiteral("Qrx_YsyfCorp")));
            QCOMPARE(filter->text(), typed);
            QCOMPARE(list->grid()->GetText(1, list->grid()->GetCurrentRow()), code);
            // Enter once the rows have shown, back in the list.
            list->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(list, kPatienceMs));
            processPendingEvents();
            filter->setFocus();
            QTest::keyClick(filter, Qt::Key_Return);
            handled = !list->isVisible();
        });
        QTest::keyClicks(w.box, typed);
        processPendingEvents();
        QVERIFY(handled);
        const QString name =
            env.value(QStringLiteral("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode = ?"), {code}).toString();
        QCOMPARE(partnerShown(w).split(u' ').first(), pickedShown(w, code, name).split(u' ').first());
        if (w.ledger) {
            QCOMPARE(partnerShown(w), pickedShown(w, code, name));
            // A document saved next is booked on it.
            env.prompts().clear();
            bool booked = false;
            onModal<DocumentEntryWindow>([&](DocumentEntryWindow *e) {
                const auto closing = qScopeGuard([e] { e->reject(); });
                child<QLineEdit>(e, "TxtSun")->setText("25");
                e->save();
                booked = env.prompts().lastMessage().startsWith(QStringLiteral("保存成功"));
            });
            child<QAction>(w.dialog.get(), "Button1")->trigger();
            QVERIFY2(booked, qPrintable(env.prompts().messages().join(u'|')));
            QCOMPARE(env.value("SELECT FCorpId FROM Qrx_YsyfPay ORDER BY FPayId DESC LIMIT 1").toString(), code);
        }
    }

    // While the keys on their way are collected for the list, a click on the window's
    // 退出 button or on its caption's close button does nothing: the window stays, the
    // list opens with every key typed, and Enter picks the partner typed.
    void clicksWaitWhileKeysAreCollected_data()
    {
        QTest::addColumn<bool>("ledger");
        QTest::addColumn<bool>("caption"); // the caption's close button, else 退出
        QTest::newRow("办理业务 退出") << true << false;
        QTest::newRow("办理业务 关闭") << true << true;
        QTest::newRow("到期提醒 退出") << false << false;
        QTest::newRow("到期提醒 关闭") << false << true;
    }
    void clicksWaitWhileKeysAreCollected()
    {
        QFETCH(bool, ledger);
        QFETCH(bool, caption);
        TestEnv env;
        addPartners(true);
        Window w = openWindow(ledger);
        QVERIFY(QTest::qWaitForWindowActive(w.dialog.get(), kPatienceMs));
        w.box->setFocus();
        QPoint at;
        if (caption) {
            at = skinOf(w.dialog.get())->layout().buttonRect[CloseButton].center();
        } else {
            QAction *exit = child<QAction>(w.dialog.get(), ledger ? "Button13" : "Button9");
            QWidget *button = w.dialog->findChild<QToolBar *>()->widgetForAction(exit);
            at = button->mapTo(w.dialog.get(), button->rect().center());
        }
        Typist typist;
        Clicker clicker;
        int opened = 0;
        whileTheListIsRead(w, opened, [&] {
            typist.type(QStringLiteral("0"));
            clicker.click(w.dialog.get(), at);
            typist.type(QStringLiteral("4"));
        });
        bool handled = false;
        ListWatch watch([&](FrmCorp *list) {
            QVERIFY(w.dialog->isVisible());
            auto *filter = child<QLineEdit>(list, "TxtConditions");
            QCOMPARE(filter->text(), QStringLiteral("C04"));
            QVERIFY(QTest::qWaitForWindowActive(list, kPatienceMs));
            processPendingEvents();
            QTest::keyClick(filter, Qt::Key_Return);
            handled = !list->isVisible();
        });
        typist.type(QStringLiteral("C"));
        processPendingEvents();
        QVERIFY(handled);
        QCOMPARE(opened, 1);
        QVERIFY(w.dialog->isVisible());
        QCOMPARE(w.dialog->result(), 0);
        QCOMPARE(partnerShown(w), pickedShown(w, QStringLiteral("C04"), QStringLiteral("恒达HD五金")));
        // Afterwards the same click does its work.
        QTest::mouseClick(w.dialog->windowHandle(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialog->isVisible(), kPatienceMs);
    }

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
