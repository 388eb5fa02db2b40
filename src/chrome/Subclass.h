#pragma once
#include <QEvent>
#include <QtGlobal>

class QObject;

// The event-hook service: objects that implement ISubclass take part in the
// event handling of another object (a window), one event type at a time.
//
// The first attachment to an object installs the service's event filter on it;
// from then on every event of a type that has handlers is handed to them in
// order of attachment, and the object's own handling (its event()) runs before
// them, after them or not at all, as the handlers' responses say. The last
// detachment removes the filter.
//
// The object's own handling runs at most once per event: a handler that calls
// CallOldWindowProc after it already ran gets the first result again.
class ISubclass {
public:
    // The object's own handling does not run by itself: the handler calls
    // CallOldWindowProc where it wants it.
    static constexpr int Consume = 0;
    // The object's own handling runs after the handlers (asked of the last handler).
    static constexpr int CallAfter = 1;
    // The object's own handling runs before the handlers (asked of the first handler).
    static constexpr int CallBefore = 2;

    ISubclass();
    ISubclass(const ISubclass &) = delete;
    ISubclass &operator=(const ISubclass &) = delete;
    // Withdraws the handler from every object it is still attached to.
    virtual ~ISubclass();

    // The response for the event being dispatched; read CurrentMessage() to tell events apart.
    virtual int MsgResponse() = 0;
    // Handles one event; the result stands for the event's handled flag.
    virtual bool WindowProc(QObject *target, QEvent *event) = 0;
};

// Appends the handler to the object's handlers of the event type. Throws
// ChromeError: 13083 "Invalid window" (no object), 13084 "Can't modify external
// window" (the object lives in another thread), 13082 "Message already handled
// by another class" (the handler is in the list already), 13081 "Can't subclass
// window" (there is no application to deliver events).
void AttachMessage(ISubclass *handler, QObject *target, QEvent::Type type);
// Removes the handler from the object's handlers of the event type; does
// nothing when it is not there.
void DetachMessage(ISubclass *handler, QObject *target, QEvent::Type type);
// The type of the event being dispatched (QEvent::None outside a dispatch).
QEvent::Type CurrentMessage();
// Runs the object's own handling of the event being dispatched (once), and
// returns its result. Outside a dispatch of that event it delivers the event
// to the object's event() directly.
bool CallOldWindowProc(QObject *target, QEvent *event);

// Number of handler attachments of the object (0 when it is not hooked).
int SubclassAttachCount(const QObject *target);
// Number of handlers of one event type of the object.
int SubclassHandlerCount(const QObject *target, QEvent::Type type);
