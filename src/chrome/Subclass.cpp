/*
 * One Service object filters the events of all hooked objects and runs their handlers in order of
 * attachment around the object's own event(). AttachMessage creates an object's record and
 * installs the filter; the filter then fills the shared dispatch state that CurrentMessage and
 * CallOldWindowProc read. Handlers enter themselves as live when constructed and withdraw from all
 * lists when destroyed. None of this state is locked, so AttachMessage insists on the service's
 * own thread.
 */
#include "chrome/Subclass.h"
#include "chrome/ChromeError.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// attachCount is the total length of all lists in handlers: one handler attached for two event
// types counts as two. When it reaches 0 the record goes.
struct Record {
    int attachCount = 0;
    QMetaObject::Connection destroyed;
    std::map<int, std::vector<ISubclass *>> handlers;
};

// What the handlers may ask while an event is being dispatched. Saved and
// restored around every dispatch, so that nested dispatches leave the outer
// one's values intact.
struct Dispatch {
    // ownResult means something only once ownCalled is true.
    QEvent::Type type = QEvent::None;
    QObject *target = nullptr;
    QEvent *event = nullptr;
    bool ownCalled = false;
    bool ownResult = false;
};

class Service : public QObject {
public:
    std::unordered_map<const QObject *, Record> records;
    // Live handlers with a serial number each, so that a handler destroyed
    // during a dispatch is never called again.
    std::unordered_map<const ISubclass *, quint64> live;
    quint64 nextSerial = 1;
    Dispatch current;

    // Runs the target's event() on the first request of a dispatch and repeats the stored result
    // afterwards.
    bool callOwn()
    {
        if (!current.ownCalled) {
            // Set before the call, so that a request made from inside event() gets false back
            // instead of recursing.
            current.ownCalled = true;
            current.ownResult = current.target->event(current.event);
        }
        return current.ownResult;
    }

    // Searches from the top for each position, because a handler may detach others or unhook the
    // target, which would leave kept iterators dangling.
    ISubclass *handlerAt(const QObject *target, int type, size_t i) const
    {
        const auto r = records.find(target);
        if (r == records.end())
            return nullptr;
        const auto h = r->second.handlers.find(type);
        if (h == r->second.handlers.end() || i >= h->second.size())
            return nullptr;
        return h->second[i];
    }

    // The address alone is not enough: a new handler may be created where a destroyed one stood,
    // but its serial differs.
    bool alive(const ISubclass *h, quint64 serial) const
    {
        const auto it = live.find(h);
        return it != live.end() && it->second == serial;
    }

    void unhook(QObject *target)
    {
        const auto r = records.find(target);
        if (r == records.end())
            return;
        disconnect(r->second.destroyed);
        target->removeEventFilter(this);
        // Erased last, since the connection is read from the record. All references into the
        // record are dead after this.
        records.erase(r);
    }

    // Removes one handler from one list; true when it was there.
    bool remove(QObject *target, ISubclass *handler, int type)
    {
        const auto r = records.find(target);
        if (r == records.end())
            return false;
        const auto h = r->second.handlers.find(type);
        if (h == r->second.handlers.end())
            return false;
        std::vector<ISubclass *> &list = h->second;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == handler) {
                // AttachMessage refuses duplicates, so one list holds a handler at most once and
                // the search can end here.
                list.erase(it);
                if (list.empty())
                    r->second.handlers.erase(h);
                // unhook destroys the record together with list and h, so nothing but the return
                // may follow.
                if (--r->second.attachCount <= 0)
                    unhook(target);
                return true;
            }
        }
        return false;
    }

    static void report(const char *what)
    {
        qWarning("%s: %s", qPrintable(chromeErrorSource()), what);
    }

protected:
    // False lets Qt deliver the event as usual, for types without handlers. True after a dispatch
    // keeps Qt from delivering it again, as the own handling was already run or left out here.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto r = records.find(watched);
        if (r == records.end())
            return false;
        const int type = event->type();
        const auto h = r->second.handlers.find(type);
        if (h == r->second.handlers.end() || h->second.empty())
            return false;

        // The number of positions is read once; handlers attached or
        // detached meanwhile do not change it.
        const size_t n = h->second.size();
        const Dispatch saved = current;
        current = Dispatch{event->type(), watched, event, false, false};
        // A handler, or the object's own handling, may delete the target; the guard then turns
        // null and the loop ends.
        QPointer<QObject> guard(watched);
        for (size_t i = 0; i < n && guard; ++i) {
            // The try block sits inside the loop, so a throwing handler loses only its own turn
            // and the later ones still run.
            try {
                ISubclass *handler = handlerAt(watched, type, i);
                // For example, when the first of two handlers detaches itself, position 1 no
                // longer exists.
                if (!handler) {
                    // The list has shrunk during this dispatch.
                    callOwn();
                    continue;
                }
                // Taken before any handler code runs at this position, to recognise the same
                // handler afterwards.
                const quint64 serial = live.at(handler);
                // A lone handler is both first and last, so it is asked for its response twice,
                // before and after WindowProc.
                if (i == 0 && handler->MsgResponse() == ISubclass::CallBefore)
                    callOwn();
                // Both are tested again because the own handling may have destroyed the target or
                // the handler.
                if (guard && alive(handler, serial))
                    handler->WindowProc(watched, event);
                if (i == n - 1 && guard && alive(handler, serial) && handler->MsgResponse() == ISubclass::CallAfter)
                    callOwn();
            } catch (const std::exception &e) {
                // A failing handler never takes the event loop down.
                report(e.what());
            } catch (...) {
                report("unknown error in an event handler");
            }
        }
        // Reached after a handler's exception too, as those are caught inside the loop.
        current = saved;
        return true;
    }
};

// The thread that makes the first call becomes the service's thread, the one AttachMessage
// demands.
Service &service()
{
    // Lives as long as the program; windows may outlive any static order.
    static Service *s = new Service;
    return *s;
}

} // namespace

ISubclass::ISubclass()
{
    Service &s = service();
    s.live[this] = s.nextSerial++;
}

ISubclass::~ISubclass()
{
    Service &s = service();
    s.live.erase(this);
    // Withdraw from every object still hooked for this handler.
    std::vector<std::pair<QObject *, int>> pairs;
    // The matches are collected first, because remove() erases from the very maps walked here.
    for (auto &[target, record] : s.records)
        for (auto &[type, list] : record.handlers)
            for (ISubclass *h : list)
                if (h == this)
                    pairs.emplace_back(const_cast<QObject *>(target), type);
    for (auto &[target, type] : pairs)
        s.remove(target, this, type);
}

// Every check comes before the first change, so a refused attachment leaves the existing lists as
// they were. A handler attached during a dispatch of the same type is first called for the next
// event.
void AttachMessage(ISubclass *handler, QObject *target, QEvent::Type type)
{
    Service &s = service();
    if (!target || !handler)
        throw ChromeError(ChromeError::InvalidWindow, QStringLiteral("Invalid window"));
    if (target->thread() != s.thread() || QThread::currentThread() != s.thread())
        throw ChromeError(ChromeError::ExternalWindow, QStringLiteral("Can't modify external window"));
    auto r = s.records.find(target);
    if (r != s.records.end()) {
        const auto h = r->second.handlers.find(type);
        if (h != r->second.handlers.end())
            for (ISubclass *listed : h->second)
                if (listed == handler)
                    throw ChromeError(ChromeError::AlreadyHandled,
                                      QStringLiteral("Message already handled by another class"));
    } else {
        if (!QCoreApplication::instance() || QCoreApplication::closingDown())
            throw ChromeError(ChromeError::CantSubclass, QStringLiteral("Can't subclass window"));
        Record record;
        // The pointer serves only as a key here; the object is already being destroyed and must
        // not be used.
        record.destroyed = QObject::connect(target, &QObject::destroyed, &s,
                                            [target] { service().records.erase(target); });
        r = s.records.emplace(target, std::move(record)).first;
        target->installEventFilter(&s);
    }
    r->second.handlers[type].push_back(handler);
    ++r->second.attachCount;
}

void DetachMessage(ISubclass *handler, QObject *target, QEvent::Type type)
{
    if (!target || !handler)
        return;
    service().remove(target, handler, type);
}

QEvent::Type CurrentMessage()
{
    return service().current.type;
}

// Target and event must both match the innermost dispatch. Any other pair goes straight to
// event(), without the once-only rule.
bool CallOldWindowProc(QObject *target, QEvent *event)
{
    Service &s = service();
    if (target && target == s.current.target && event == s.current.event)
        return s.callOwn();
    return target && event ? target->event(event) : false;
}

int SubclassAttachCount(const QObject *target)
{
    const auto &records = service().records;
    const auto r = records.find(target);
    return r == records.end() ? 0 : r->second.attachCount;
}

int SubclassHandlerCount(const QObject *target, QEvent::Type type)
{
    const auto &records = service().records;
    const auto r = records.find(target);
    if (r == records.end())
        return 0;
    const auto h = r->second.handlers.find(type);
    return h == r->second.handlers.end() ? 0 : int(h->second.size());
}
