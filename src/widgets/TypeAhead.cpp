#include "widgets/TypeAhead.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <cstring>
#include <deque>
#include <xcb/xcb.h>

namespace {

// Whether Qt drops a key for window: a modal window stands in front of it.
bool blockedByModal(QWindow *window)
{
    QWindow *modal = QGuiApplication::modalWindow();
    if (!window || !modal || modal == window)
        return false;
    auto up = [](QWindow *w) { return w->transientParent() ? w->transientParent() : w->parent(); };
    // A window of the modal one's own (a popup) takes keys.
    for (QWindow *w = window; w; w = up(w))
        if (w == modal)
            return false;
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    // A window-modal one blocks the windows it stands for.
    for (QWindow *w = up(modal); w; w = up(w))
        if (w == window)
            return true;
    return false;
}

class TypeAhead : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TypeAhead(xcb_connection_t *connection) : m_connection(connection)
    {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { handOn(); });
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        // One of the keys handed on, back from the server, the first of those on their way.
        const bool handedOn = (event->response_type & 0x80) && m_onTheirWay > 0;
        if (handedOn)
            --m_onTheirWay;
        QWindow *target = QGuiApplication::focusWindow();
        if (!target)
            target = windowOf(reinterpret_cast<xcb_key_press_event_t *>(event)->event);
        if (blockedByModal(target)) {
            hold(event);
            // A window manager that holds back the focus from a new window is asked for it.
            QWindow *modal = QGuiApplication::modalWindow();
            if (modal != m_asked) {
                m_asked = modal;
                modal->requestActivate();
            }
            return true;
        }
        if (!m_held.empty() || (!handedOn && m_onTheirWay > 0)) {
            // Behind the keys typed before it.
            hold(event);
            handOn();
            return true;
        }
        return false;
    }

private:
    static QWindow *windowOf(xcb_window_t id)
    {
        for (QWindow *w : QGuiApplication::allWindows())
            if (w->handle() && w->winId() == id)
                return w;
        return nullptr;
    }

    void hold(const xcb_generic_event_t *event)
    {
        xcb_key_press_event_t key;
        std::memcpy(&key, event, sizeof key);
        m_held.push_back(key);
    }

    // Sends the keys held to the window that has the focus now, when it takes keys;
    // they come back from the server behind any key already on its way.
    void handOn()
    {
        QWindow *focus = QGuiApplication::focusWindow();
        if (m_held.empty() || !focus || blockedByModal(focus) || !focus->handle())
            return;
        const auto window = static_cast<xcb_window_t>(focus->winId());
        for (xcb_key_press_event_t key : m_held) {
            key.response_type &= 0x7f;
            key.event = window;
            key.child = XCB_NONE;
            const uint32_t mask = key.response_type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                                                     : XCB_EVENT_MASK_KEY_RELEASE;
            xcb_send_event(m_connection, 0, window, mask, reinterpret_cast<const char *>(&key));
            ++m_onTheirWay;
        }
        m_held.clear();
        m_asked = nullptr;
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection;
    std::deque<xcb_key_press_event_t> m_held;
    QPointer<QWindow> m_asked; // the modal window asked for the focus
    int m_onTheirWay = 0;      // keys handed on, not back yet
};

} // namespace

void installTypeAhead()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // Once per application (it goes with it).
    static QPointer<TypeAhead> typeAhead;
    if (typeAhead)
        return;
    typeAhead = new TypeAhead(x11->connection());
    typeAhead->setParent(qGuiApp);
    qGuiApp->installNativeEventFilter(typeAhead);
}
