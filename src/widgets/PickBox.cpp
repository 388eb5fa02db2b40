#include "widgets/PickBox.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

PickTyping::PickTyping(QWidget *pickBox, QObject *parent) : QObject(parent), m_pickBox(pickBox) {}

PickTyping::~PickTyping() = default;

namespace {

bool isCommittedText(const QEvent *event)
{
    return event->type() == QEvent::InputMethod &&
           !static_cast<const QInputMethodEvent *>(event)->commitString().isEmpty();
}

// While the keys on their way reach a pick box: lets through its keys (to the box and
// to its window, which hands them to the box) and holds off the user's other input.
class KeysOnlyGate : public QObject {
public:
    explicit KeysOnlyGate(QWidget *box) : m_box(box), m_window(box->window()->windowHandle()) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!event->spontaneous())
            return false; // the program's own
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
            return watched != m_box && (!m_window || watched != m_window);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

private:
    QWidget *m_box;
    QPointer<QWindow> m_window;
};

} // namespace

void PickTyping::takeKeysOnTheirWay()
{
    if (!m_pickBox)
        return;
    KeysOnlyGate gate(m_pickBox);
    qApp->installEventFilter(&gate);
    // What has come meanwhile: a key read from the window system is handed on as an
    // event in a further round.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
    qApp->removeEventFilter(&gate);
}

void PickTyping::take(const QEvent *event)
{
    ++m_taken;
    m_waiting.emplace_back(event->clone());
    send();
}

void PickTyping::holdFor(QWidget *box)
{
    if (m_target == box)
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = box;
    if (box)
        box->installEventFilter(this);
}

void PickTyping::forwardTo(QWidget *box)
{
    holdFor(box);
    m_forwarding = true;
    send();
}

bool PickTyping::eventFilter(QObject *watched, QEvent *event)
{
    // A key typed straight into the picker's box while others still wait goes behind them.
    if (watched == m_target && !m_sending && (event->type() == QEvent::KeyPress || isCommittedText(event)) &&
        (!m_forwarding || !m_waiting.empty())) {
        take(event);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PickTyping::send()
{
    // One key after the other, also when a key's work lets further keys come.
    if (m_sending || !m_forwarding)
        return;
    m_sending = true;
    // A key that closes the picker (Enter picks) ends the sending.
    while (!m_waiting.empty() && m_target && m_target->isVisible()) {
        const std::unique_ptr<QEvent> e = std::move(m_waiting.front());
        m_waiting.pop_front();
        QCoreApplication::sendEvent(m_target, e.get());
    }
    m_sending = false;
}

namespace {

bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~Qt::KeypadModifier);
}

// A key that would type or delete in a box that takes typing.
bool typesOrDeletes(const QKeyEvent *key)
{
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return true;
    if (key->matches(QKeySequence::Paste))
        return true;
    // Ctrl, Alt and Meta make a shortcut (Ctrl+C copies, Ctrl+A selects all).
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isPrint())
            return false; // Escape, Tab, Enter and the like
    return true;
}

class PickBoxFilter : public QObject {
public:
    PickBoxFilter(QLineEdit *box, std::function<void(PickTyping *)> pick)
        : QObject(box), m_box(box), m_pick(std::move(pick))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // The box takes its click first; the picker opens after it.
            if (!m_typing)
                start();
            break;
        case QEvent::InputMethodQuery: {
            // The box takes an input method's text (as a typed key), read-only as it is.
            auto *query = static_cast<QInputMethodQueryEvent *>(event);
            watched->event(event);
            if (query->queries() & Qt::ImEnabled)
                query->setValue(Qt::ImEnabled, m_box->isEnabled());
            if (query->queries() & Qt::ImReadOnly)
                query->setValue(Qt::ImReadOnly, false);
            return true;
        }
        case QEvent::InputMethod: {
            // Its text never goes into the box; committed text goes to the picker.
            if (!isCommittedText(event))
                return true;
            if (!m_typing)
                start();
            m_typing->take(event);
            return true;
        }
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (m_typing) {
                // On its way to the picker, in order.
                m_typing->take(event);
                return true;
            }
            if (isEnter(key)) {
                start();
                return true;
            }
            if (typesOrDeletes(key)) {
                start();
                m_typing->take(event);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Opens the picker once the events already on their way have reached the box (keys
    // typed in a row come in one go); until it closes, keys go to it.
    void start()
    {
        m_typing = new PickTyping(m_box, this);
        QMetaObject::invokeMethod(this, [this] { open(); }, Qt::QueuedConnection);
    }

    void open()
    {
        const QPointer<PickBoxFilter> alive(this);
        // Not while another window (a message, a window opened meanwhile) is in front.
        QWidget *modal = QApplication::activeModalWidget();
        if (m_box->isVisible() && m_box->isEnabled() && (!modal || modal == m_box->window()))
            m_pick(m_typing);
        if (!alive)
            return;
        delete m_typing;
        m_typing = nullptr;
    }

    QLineEdit *m_box;
    std::function<void(PickTyping *)> m_pick;
    PickTyping *m_typing = nullptr; // from the opening key until the picker has closed
};

} // namespace

void setupPickBox(QLineEdit *box, std::function<void(PickTyping *)> pick)
{
    // Read-only also keeps out a paste and a drop.
    box->setReadOnly(true);
    box->setAttribute(Qt::WA_InputMethodEnabled);
    box->installEventFilter(new PickBoxFilter(box, std::move(pick)));
}
