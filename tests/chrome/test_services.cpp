// The chrome's services: the event-hook service, the timers, the Alt-key rules.
#include "TestMain.h"
#include "TestUtil.h"
#include "chrome/ChromeError.h"
#include "chrome/Hooks.h"
#include "chrome/Subclass.h"
#include "chrome/Timer.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Both values lie in the user range, so Target logs them instead of handing them to QObject. Two
// distinct types are needed to show that an attachment covers one type of event and leaves the
// other alone.
const QEvent::Type kProbe = QEvent::Type(QEvent::User + 17);
const QEvent::Type kInner = QEvent::Type(QEvent::User + 18);

// An object whose own handling is logged.
class Target : public QObject {
public:
    // Borrowed, not owned. It has to point to a list before a user event arrives, because event()
    // writes through it.
    QStringList *log = nullptr;
    bool result = true;
    bool event(QEvent *e) override
    {
        // User events end here with the stored result. Events below that range take QObject's
        // usual path and leave no entry, so the log holds nothing the test did not send.
        if (e->type() >= QEvent::User) {
            log->append(QStringLiteral("own"));
            return result;
        }
        return QObject::event(e);
    }
};

// A handler with a fixed response that logs its calls.
class Handler : public ISubclass {
public:
    // The log is borrowed and must outlive the handler; the tests declare it first, so it is
    // destroyed last.
    Handler(QString name, QStringList *log, int response) : name(std::move(name)), log(log), response(response) {}
    int MsgResponse() override { return response; }
    bool WindowProc(QObject *target, QEvent *event) override
    {
        log->append(name);
        // Read inside the call, because CurrentMessage() names a type only while a dispatch is
        // running and is None again afterwards.
        seen.append(CurrentMessage());
        // The name is already logged at this point, so a handler whose action throws still shows
        // up. An action may detach this handler but must not delete it, since the std::function
        // being run is a member of it.
        if (action)
            action(target, event);
        return true;
    }
    QString name;
    QStringList *log;
    int response;
    QList<QEvent::Type> seen;
    std::function<void(QObject *, QEvent *)> action;
};

// A handler that deletes itself while it handles an event (response 1).
class SelfDeleting : public ISubclass {
public:
    // Create it with new and keep no use for the pointer after the event, as the object ends its
    // own life in WindowProc.
    explicit SelfDeleting(QStringList *log) : log(log) {}
    int MsgResponse() override { return CallAfter; }
    bool WindowProc(QObject *, QEvent *) override
    {
        // Logged first, because the log pointer is a member and nothing of the object may be
        // touched after the delete. The constant return value needs no member.
        log->append(QStringLiteral("c"));
        delete this;
        return true;
    }
    QStringList *log;
};

// Turns the outcome of f into a number: the code of a ChromeError, or 0 when f returns normally.
// Another kind of exception is not caught here and goes on to the caller.
int expectError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ChromeError &e) {
        return e.code();
    }
    return 0;
}

} // namespace

class EventHookTest : public QObject {
    Q_OBJECT
private slots:
    // The numbers are the handlers' responses in the order of attachment, and "own" marks where
    // the target's own handling ran among them.
    void responsesOrderTheOwnHandling_data()
    {
        QTest::addColumn<QList<int>>("responses");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no handler") << QList<int>{} << QStringList{"own"};
        QTest::newRow("2: own first") << QList<int>{2} << QStringList{"own", "h1"};
        QTest::newRow("1: own after") << QList<int>{1} << QStringList{"h1", "own"};
        QTest::newRow("0: consumed") << QList<int>{0} << QStringList{"h1"};
        // Both responses ask for the own handling, the first before and the second after. It runs
        // once, at the earlier place.
        QTest::newRow("2 then 1: own once, before") << QList<int>{2, 1} << QStringList{"own", "h1", "h2"};
        // A 2 counts in the first place and a 1 in the last. Here each stands in the other's
        // place, so the own handling does not run at all.
        QTest::newRow("1 then 2: only the last one's 1 counts") << QList<int>{1, 2} << QStringList{"h1", "h2"};
        // The 0 of the first handler neither stops the second one nor cancels the 1 in the last
        // place, so "own" closes the list.
        QTest::newRow("0 then 1") << QList<int>{0, 1} << QStringList{"h1", "h2", "own"};
    }
    void responsesOrderTheOwnHandling()
    {
        QFETCH(QList<int>, responses);
        QFETCH(QStringList, expected);
        QStringList log;
        Target t;
        t.log = &log;
        std::vector<std::unique_ptr<Handler>> handlers;
        for (int r : responses) {
            // The size is read before the new handler is added, so the first is named h1 and the
            // second h2, as the expected lists have them.
            handlers.push_back(std::make_unique<Handler>(QStringLiteral("h%1").arg(handlers.size() + 1), &log, r));
            AttachMessage(handlers.back().get(), &t, kProbe);
        }
        // sendEvent delivers at once, so the log is complete when it returns.
        QEvent e(kProbe);
        QCoreApplication::sendEvent(&t, &e);
        QCOMPARE(log, expected);
        // Another event type is not touched.
        log.clear();
        // The handlers are still attached for kProbe. Even a row whose handlers consume that type
        // must log the own handling for this one.
        QEvent other(kInner);
        QCoreApplication::sendEvent(&t, &other);
        QCOMPARE(log, QStringList{"own"});
    }

    void ownHandlingRunsOnceWhenHandlersAskAgain()
    {
        QStringList log;
        Target t;
        t.log = &log;
        Handler a(QStringLiteral("a"), &log, ISubclass::CallBefore);
        Handler b(QStringLiteral("b"), &log, ISubclass::Consume);
        // The first handler's CallBefore has already run the own handling. This explicit request
        // must not run it again, and since b itself responds with Consume, a second "own" in the
        // log could only come from here.
        b.action = [](QObject *target, QEvent *e) { CallOldWindowProc(target, e); };
        AttachMessage(&a, &t, kProbe);
        AttachMessage(&b, &t, kProbe);
        QEvent e(kProbe);
        QCoreApplication::sendEvent(&t, &e);
        QCOMPARE(log, (QStringList{"own", "a", "b"}));
    }

    void errors()
    {
        QStringList log;
        Target t;
        t.log = &log;
        Handler h(QStringLiteral("h"), &log, 0);
        AttachMessage(&h, &t, kProbe);
        QCOMPARE(SubclassAttachCount(&t), 1);

        // The same handler twice: refused, and nothing is counted.
        try {
            AttachMessage(&h, &t, kProbe);
            QFAIL("no error");
        } catch (const ChromeError &e) {
            QCOMPARE(e.code(), 13082);
            // The number is the code added to -2147221504: -2147221504 + 13082 = -2147208422.
            QCOMPARE(e.number(), qint32(-2147208422));
            QCOMPARE(e.description(), QStringLiteral("Message already handled by another class"));
            QVERIFY(e.source().endsWith(QStringLiteral(".WindowProc")));
            QCOMPARE(e.source(), QCoreApplication::applicationName() + QStringLiteral(".WindowProc"));
        }
        QCOMPARE(SubclassAttachCount(&t), 1);
        QCOMPARE(SubclassHandlerCount(&t, kProbe), 1);

        // A null target has its own code, distinct from the duplicate above and the foreign thread
        // below.
        QCOMPARE(expectError([&] { AttachMessage(&h, nullptr, kProbe); }), 13083);

        // An object of another thread.
        QThread thread;
        // The thread is never started. moveToThread changes the object's affinity all the same,
        // and that is enough for the refusal. The object has no parent, which moveToThread
        // requires.
        QObject foreign;
        foreign.moveToThread(&thread);
        QCOMPARE(expectError([&] { AttachMessage(&h, &foreign, kProbe); }), 13084);
        QCOMPARE(SubclassAttachCount(&foreign), 0);

        // Built directly and not thrown: this checks the conversion for a further code,
        // -2147221504 + 13081 = -2147208423.
        ChromeError e(13081, QStringLiteral("Can't subclass window"));
        QCOMPARE(e.number(), qint32(-2147208423));
    }

    void detachRestoresTheObject()
    {
        QStringList log;
        Target t;
        t.log = &log;
        Handler a(QStringLiteral("a"), &log, 0), b(QStringLiteral("b"), &log, 0), stranger(QStringLiteral("s"), &log, 0);
        AttachMessage(&a, &t, kProbe);
        AttachMessage(&a, &t, kInner);
        AttachMessage(&b, &t, kProbe);
        // The count goes by pairs of handler and event type, so a counts twice and b once.
        QCOMPARE(SubclassAttachCount(&t), 3);
        // Not attached: nothing changes, neither on this object nor on an unhooked one.
        DetachMessage(&stranger, &t, kProbe);
        Target other;
        other.log = &log;
        // Handler a is attached to t but not to this object, so the call must not remove its
        // attachments there.
        DetachMessage(&a, &other, kProbe);
        QCOMPARE(SubclassAttachCount(&t), 3);
        QCOMPARE(SubclassAttachCount(&other), 0);

        DetachMessage(&a, &t, kProbe);
        // One handler leaving a type keeps the others of that type: b is still there.
        QCOMPARE(SubclassHandlerCount(&t, kProbe), 1);
        DetachMessage(&a, &t, kInner);
        DetachMessage(&b, &t, kProbe);
        // Repeated on purpose: the pair is already gone, and a second detach has to leave the
        // count at 0 and not below.
        DetachMessage(&b, &t, kProbe);
        QCOMPARE(SubclassAttachCount(&t), 0);
        // Both handlers would have consumed the event, so "own" in the log shows that neither is
        // called any more.
        QEvent e(kProbe);
        QCoreApplication::sendEvent(&t, &e);
        QCOMPARE(log, QStringList{"own"});
    }

    void handlersLeavingDuringADispatch()
    {
        QStringList log;
        Target t;
        t.log = &log;
        // The first handler detaches itself and the second one: the dispatch goes on
        // and, for the position that has gone, runs the own handling.
        auto *a = new Handler(QStringLiteral("a"), &log, 0);
        auto *b = new Handler(QStringLiteral("b"), &log, 0);
        // a stays alive because its WindowProc is still running; only its attachment goes.
        // Deleting b removes b's attachment too, which leaves the second position of the running
        // dispatch empty.
        a->action = [&](QObject *target, QEvent *) {
            DetachMessage(a, target, kProbe);
            delete b;
        };
        AttachMessage(a, &t, kProbe);
        AttachMessage(b, &t, kProbe);
        QEvent e(kProbe);
        QCoreApplication::sendEvent(&t, &e);
        // Although a responds with 0, the own handling runs, on account of b's vacant position.
        QCOMPARE(log, (QStringList{"a", "own"}));
        QCOMPARE(SubclassAttachCount(&t), 0);

        // A handler that deletes itself inside its call is not called again.
        log.clear();
        auto *c = new SelfDeleting(&log);
        AttachMessage(c, &t, kProbe);
        QCoreApplication::sendEvent(&t, &e);
        // The handler's response is CallAfter, yet no "own" follows once the handler is gone.
        QCOMPARE(log, QStringList{"c"});
        QCOMPARE(SubclassAttachCount(&t), 0);
        // Deleted only now, when no dispatch is inside it and nothing is attached to it.
        delete a;
    }

    void destroyedHandlersAndObjectsLeaveNothingBehind()
    {
        QStringList log;
        auto *t = new Target;
        t->log = &log;
        {
            // The inner scope destroys the handler while the target lives on. Both attachments
            // must go with it, without a call to DetachMessage.
            Handler h(QStringLiteral("h"), &log, 0);
            AttachMessage(&h, t, kProbe);
            AttachMessage(&h, t, kInner);
        }
        QCOMPARE(SubclassAttachCount(t), 0);
        Handler h2(QStringLiteral("h2"), &log, 0);
        AttachMessage(&h2, t, kProbe);
        QObject *gone = nullptr;
        // The signal hands over the address of the dying object. It serves afterwards purely as a
        // key for the look-ups and must not be dereferenced.
        QObject::connect(t, &QObject::destroyed, [&gone](QObject *o) { gone = o; });
        delete t;
        // Nothing is kept for the destroyed object, and detaching from it is harmless.
        QCOMPARE(SubclassAttachCount(gone), 0);
        // h2 outlives its target here, the reverse of the case above, and is itself destroyed at
        // the end of the test.
        DetachMessage(&h2, gone, kProbe);
    }

    void nestedDispatchKeepsTheOuterValues()
    {
        QStringList log;
        Target outer, inner;
        outer.log = &log;
        inner.log = &log;
        Handler h(QStringLiteral("h"), &log, 0), n(QStringLiteral("n"), &log, 0);
        QEvent::Type afterNested = QEvent::None;
        // Sends a second event from inside the first handler. The inner dispatch sets its own
        // current type, and the outer one, kProbe, has to be back when sendEvent returns.
        h.action = [&](QObject *, QEvent *) {
            QEvent e(kInner);
            QCoreApplication::sendEvent(&inner, &e);
            afterNested = CurrentMessage();
            // The own handling asked for after the nested dispatch is the outer object's.
        };
        AttachMessage(&h, &outer, kProbe);
        AttachMessage(&n, &inner, kInner);
        QEvent e(kProbe);
        QCoreApplication::sendEvent(&outer, &e);
        QCOMPARE(afterNested, kProbe);
        QCOMPARE(n.seen, QList<QEvent::Type>{kInner});
        // With the outermost dispatch finished there is no current message.
        QCOMPARE(CurrentMessage(), QEvent::None);
    }

    void aFailingHandlerIsReportedAndTheEventStillHandled()
    {
        QStringList log;
        Target t;
        t.log = &log;
        Handler bad(QStringLiteral("bad"), &log, 1), good(QStringLiteral("good"), &log, 1);
        bad.action = [](QObject *, QEvent *) { throw std::runtime_error("broken handler"); };
        AttachMessage(&bad, &t, kProbe);
        AttachMessage(&good, &t, kProbe);
        // Has to be announced before the event is sent. The test fails if the warning does not
        // come, and the pattern may match anywhere in the text.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WindowProc: broken handler"));
        QEvent e(kProbe);
        QCoreApplication::sendEvent(&t, &e);
        // The exception stops neither the next handler nor the own handling, which good's response
        // of 1 places last.
        QCOMPARE(log, (QStringList{"bad", "good", "own"}));
    }
};
QRX_TEST_CLASS(EventHookTest)

class TimerTest : public QObject {
    Q_OBJECT
private slots:
    void intervalRules()
    {
        CTimer t;
        QCOMPARE(t.Interval(), 0);
        t.setInterval(-5); // stopped: nothing
        QCOMPARE(MTimer::SlotOf(&t), 0);
        t.setInterval(20);
        // Slots count from 1; 0 means that the timer holds none.
        const int slot = MTimer::SlotOf(&t);
        QVERIFY(slot > 0);
        const int id = t.TimerID();
        QVERIFY(id > 0);
        t.setInterval(20); // the same value: the same timer and slot
        QCOMPARE(t.TimerID(), id);
        QCOMPARE(MTimer::SlotOf(&t), slot);
        QSignalSpy spy(&t, &CTimer::ThatTime);
        QVERIFY(spy.wait(kPatienceMs));
        t.setInterval(0);
        QCOMPARE(MTimer::SlotOf(&t), 0);
        QCOMPARE(t.Interval(), 0);
        QCOMPARE(t.TimerID(), id); // kept after stopping
        // The timer has fired at least once by now. The list is emptied so that only events after
        // the stop are counted, over 60 ms or three periods of 20 ms.
        spy.clear();
        QTest::qWait(60);
        QCOMPARE(spy.count(), 0);
        // An id in no slot raises nothing.
        MTimer::TimerProc(id);
        QCOMPARE(spy.count(), 0);
    }

    void slotsAreReusedLowestFirst()
    {
        // Intervals of a minute keep these timers from firing by themselves during the test; the
        // events counted below come from the direct call of TimerProc.
        CTimer a, b, c, d;
        for (CTimer *t : {&a, &b, &c})
            t->setInterval(60000);
        const int sa = MTimer::SlotOf(&a), sb = MTimer::SlotOf(&b), sc = MTimer::SlotOf(&c);
        QVERIFY(sa < sb && sb < sc);
        const int highest = MTimer::HighestSlot();
        // Opens a gap between a and c. d must fill it, and the highest slot stays the same because
        // c still holds it.
        b.setInterval(0);
        d.setInterval(60000);
        QCOMPARE(MTimer::SlotOf(&d), sb);
        QCOMPARE(MTimer::HighestSlot(), highest);
        // Each raises its own event.
        QSignalSpy spyA(&a, &CTimer::ThatTime), spyD(&d, &CTimer::ThatTime);
        MTimer::TimerProc(d.TimerID());
        QCOMPARE(spyD.count(), 1);
        QCOMPARE(spyA.count(), 0);
        // A destroyed running timer gives its slot back.
        {
            CTimer e;
            e.setInterval(60000);
            QVERIFY(MTimer::SlotOf(&e) > 0);
        }
        // a and d hold the two lower slots, so the slot c has just given up is the lowest free one
        // again.
        c.setInterval(0);
        c.setInterval(60000);
        QCOMPARE(MTimer::SlotOf(&c), sc);
    }

    void aFullTableRefusesAndLeaksNothing()
    {
        std::vector<std::unique_ptr<CTimer>> timers;
        int running = 0;
        // Tries one timer more than fit. The last one throws before running is raised and leaves
        // the loop; without a refusal running would end at kCapacity + 1 and fail the comparison
        // below.
        for (int i = 0; i < MTimer::kCapacity + 1; ++i) {
            timers.push_back(std::make_unique<CTimer>());
            try {
                timers.back()->setInterval(3600000);
                ++running;
            } catch (const ChromeError &e) {
                QCOMPARE(e.code(), 13651);
                QCOMPARE(e.number(), qint32(-2147207853));
                QCOMPARE(e.description(), QStringLiteral("No more than 100 timers allowed"));
                // The refused timer is stopped, not left running without a slot.
                QCOMPARE(timers.back()->Interval(), 0);
                // A timer that never ran has the id 0, unlike a stopped one, which keeps its last
                // id.
                QCOMPARE(timers.back()->TimerID(), 0);
                QCOMPARE(timers.back()->findChild<QTimer *>()->isActive(), false);
                break;
            }
        }
        QCOMPARE(running, MTimer::kCapacity);
        // As many timers as slots are running, so the highest slot in use equals the capacity.
        QCOMPARE(MTimer::HighestSlot(), MTimer::kCapacity);
    }

    void aTimerThatCannotStart()
    {
        // A thread without an event loop has no timers.
        int code = 0, interval = -1, id = -1;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Timers can only be used"));
        // The timer is made inside the thread so that it belongs to it. A plain std::thread has no
        // Qt event dispatcher, and Qt answers the start of a timer there with the warning
        // announced above.
        std::thread([&] {
            CTimer t;
            try {
                t.setInterval(50);
            } catch (const ChromeError &e) {
                code = e.code();
            }
            // Copied out before t is destroyed at the end of the thread function.
            interval = t.Interval();
            id = t.TimerID();
        }).join();
        // Compared after the join, when the thread's writes are complete and a failing comparison
        // leaves the test function itself.
        QCOMPARE(code, 13652);
        QCOMPARE(interval, 0);
        QCOMPARE(id, 0);
    }
};
QRX_TEST_CLASS(TimerTest)

class AltKeyRuleTest : public QObject {
    Q_OBJECT
private slots:
    // The rows spell out the rule: a press of a letter or digit with Alt, with or without Shift,
    // is offered. A release, a missing Alt, an added Ctrl, the Alt key itself, function keys,
    // Escape and Delete are not.
    void offeredKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("press");
        QTest::addColumn<bool>("offered");
        const int alt = Qt::AltModifier;
        QTest::newRow("Alt+F") << int(Qt::Key_F) << alt << true << true;
        QTest::newRow("Alt+Shift+F") << int(Qt::Key_F) << int(alt | Qt::ShiftModifier) << true << true;
        QTest::newRow("Alt+7") << int(Qt::Key_7) << alt << true << true;
        QTest::newRow("release") << int(Qt::Key_F) << alt << false << false;
        QTest::newRow("no Alt") << int(Qt::Key_F) << 0 << true << false;
        QTest::newRow("Alt alone") << int(Qt::Key_Alt) << alt << true << false;
        QTest::newRow("Alt+F1") << int(Qt::Key_F1) << alt << true << false;
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << alt << true << false;
        QTest::newRow("Alt+F12") << int(Qt::Key_F12) << alt << true << false;
        QTest::newRow("Alt+Esc") << int(Qt::Key_Escape) << alt << true << false;
        QTest::newRow("Alt+Delete") << int(Qt::Key_Delete) << alt << true << false;
        QTest::newRow("Ctrl+Alt+F") << int(Qt::Key_F) << int(alt | Qt::ControlModifier) << true << false;
    }
    void offeredKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, press);
        QFETCH(bool, offered);
        // The modifiers travel through the table as a plain int and become flags again here.
        QCOMPARE(IsAltKeyOffered(key, Qt::KeyboardModifiers(modifiers), press), offered);
    }
};
QRX_TEST_CLASS(AltKeyRuleTest)

#include "test_services.moc"
