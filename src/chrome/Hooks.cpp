/*
 * Holds two application-wide event filters: one routes Alt+key presses to registered frame hooks,
 * the other shows popup input to the current menu tracker. Each filter object is created on first
 * use and kept; only its installation on the application comes and goes. The Alt filter stays
 * installed while its handler list is non-empty, whereas the popup filter follows explicit install
 * and remove calls. Both catch standard exceptions and log them, so that none passes through Qt's
 * event delivery.
 */
#include "chrome/Hooks.h"
#include "chrome/ChromeError.h"
#include "chrome/NCCalcSize.h"
#include "chrome/ToolbarMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <vector>

namespace {

class AltKeyFilter : public QObject {
public:
    std::vector<cNCCalcSize *> handlers;
    // The key press last offered, so that one key press travelling through
    // several receivers (window, focus widget, its parents) is offered once.
    const QEvent *lastEvent = nullptr;
    // The address alone does not identify a key press, since a later event can be created at the
    // same place; the timestamp tells them apart.
    quint64 lastTimestamp = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!IsAltKeyOffered(key->key(), key->modifiers(), true))
            return false;
        // An open popup takes its own keys.
        if (QApplication::activePopupWidget())
            return false;
        try {
            cNCCalcSize *handler = FindActiveAltKeyHandler();
            if (!handler)
                return false;
            // Qt sends ShortcutOverride before it tries shortcuts. Accepting it makes Qt deliver
            // the key as an ordinary KeyPress, and that second event opens the menu below.
            if (type == QEvent::ShortcutOverride) {
                // Ahead of the shortcuts of the window's controls.
                if (handler->AltKeyMatches(key->key())) {
                    event->accept();
                    return true;
                }
                return false;
            }
            // The handler declined this press at an earlier receiver, so it goes on without being
            // offered again.
            if (event == lastEvent && key->timestamp() == lastTimestamp)
                return false;
            lastEvent = event;
            lastTimestamp = key->timestamp();
            return handler->AltKeyAccelerator(key->key()) != 0;
        } catch (const std::exception &e) {
            qWarning("%s: %s", qPrintable(chromeErrorSource()), e.what());
            // The key counts as taken after an error, so it does not go on to the focused control.
            return true;
        }
    }
};

AltKeyFilter *altFilter = nullptr;
bool altInstalled = false;

class PopupFilter : public QObject {
public:
    // Turns null when the tracker is destroyed, after which the filter lets everything through.
    QPointer<cToolbarMenu> tracker;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            break;
        default:
            return false;
        }
        // Only what reaches a popup menu; a key or click passes the popup's
        // window first and the menu widget after it.
        if (!tracker || !qobject_cast<QMenu *>(watched))
            return false;
        bool handled = false;
        try {
            tracker->MenuInput(watched, event, handled);
        } catch (const std::exception &e) {
            qWarning("%s: %s", qPrintable(chromeErrorSource()), e.what());
        }
        // After an exception this is whatever MenuInput had set before throwing, false if it had
        // set nothing.
        return handled;
    }
};

PopupFilter *popupFilter = nullptr;
bool popupInstalled = false;

} // namespace

bool IsAltKeyOffered(int key, Qt::KeyboardModifiers modifiers, bool press)
{
    if (!press || !(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier))
        return false;
    if (key <= 0 || key == Qt::Key_Alt || key == Qt::Key_AltGr || key == Qt::Key_unknown)
        return false;
    // Combinations such as Alt+F4 therefore keep their usual meaning. Alt+D passes every test
    // here, Ctrl+Alt+D fails the first.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return false;
    if (key == Qt::Key_Escape || key == Qt::Key_Delete)
        return false;
    return true;
}

void RegisterAltKeyHandler(cNCCalcSize *handler)
{
    if (!altFilter)
        altFilter = new AltKeyFilter;
    // Without an application object the handler is still listed, and the next registration tries
    // the installation again.
    if (!altInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(altFilter);
        altInstalled = true;
    }
    // A handler is listed once however often it registers, so a single unregistration removes it.
    if (handler && FindAltKeyHandler(handler) == 0)
        altFilter->handlers.push_back(handler);
}

void UnregisterAltKeyHandler(cNCCalcSize *handler)
{
    if (!altFilter)
        return;
    auto &list = altFilter->handlers;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == handler) {
            list.erase(it);
            // The erase invalidates the iterator, so the loop must stop here.
            break;
        }
    }
    if (list.empty() && altInstalled) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(altFilter);
        altInstalled = false;
    }
}

int FindAltKeyHandler(const cNCCalcSize *handler)
{
    if (!altFilter)
        return 0;
    const auto &list = altFilter->handlers;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == handler)
            return int(i) + 1;
    return 0;
}

cNCCalcSize *FindActiveAltKeyHandler()
{
    if (!altFilter)
        return nullptr;
    // Registration order decides when more than one handler reports an active window.
    for (cNCCalcSize *h : altFilter->handlers)
        if (h && h->WindowActive())
            return h;
    return nullptr;
}

int AltKeyHandlerCount()
{
    return altFilter ? int(altFilter->handlers.size()) : 0;
}

bool AltKeyHookInstalled()
{
    return altInstalled;
}

void InstallMenuFilterHook(cToolbarMenu *tracker)
{
    // One filter object serves every popup, so the earlier installation is undone before the
    // tracker is replaced. Qt calls the filter installed last first, which puts this one ahead of
    // an Alt filter already in place.
    RemoveMenuFilterHook();
    if (!popupFilter)
        popupFilter = new PopupFilter;
    popupFilter->tracker = tracker;
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(popupFilter);
        popupInstalled = true;
    }
}

void RemoveMenuFilterHook()
{
    if (popupInstalled && popupFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(popupFilter);
    // Cleared even when the application object is already gone, as there is then nothing to remove
    // the filter from.
    popupInstalled = false;
}

bool MenuFilterHookInstalled()
{
    return popupInstalled;
}
