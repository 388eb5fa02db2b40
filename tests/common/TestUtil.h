#pragma once
#include "core/AppState.h"
#include "db/FailPoint.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

// How long a test waits for what must come (a child process's line or end, a
// window, the effect of a timer): long enough that only a hang runs into it, on
// however slow or busy a machine. No verdict depends on how fast it comes.
constexpr int kPatienceMs = 120000;

// A file of the source tree, by its path from the top ($QRX_SOURCE_DIR, which CTest
// sets, or the source folder this was built from).
QString sourcePath(const QString &relative);

// A fail-point hook for a child process of a kill test: at the pass'th hit of the
// named step it prints "stopped" and waits there to be killed. An empty point
// stops nowhere.
failpoint::Hook stopAtStep(const QString &point, int pass);

// Runs the events already posted and whatever they post in turn, until none is
// left, however long that takes (a time-boxed wait may stop half-way through on a
// busy machine). Work that a timer starts later is not waited for.
void processPendingEvents();

#ifndef QRX_TEST_ENGINE
#include "widgets/ScriptedPrompts.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#endif

// A fresh data folder with a system database and the default account set, both
// open in appState(), the administrator logged in; in the window tests also
// scripted prompts installed.
class TestEnv {
public:
    TestEnv();
    ~TestEnv();
    QString root() const { return m_dir.path(); }
#ifndef QRX_TEST_ENGINE
    ScriptedPrompts &prompts() { return *m_prompts; }
#endif
    Database &db() { return dataDb(); }

    // Helpers to read the database in assertions.
    QVariant value(const QString &sql, const QVariantList &binds = {});
    int count(const QString &table, const QString &where = QString(), const QVariantList &binds = {});
    // Every row of a query on the account set, each column as text, NULL as "<null>".
    QVector<QStringList> rows(const QString &sql, const QVariantList &binds = {});

private:
    QTemporaryDir m_dir;
#ifndef QRX_TEST_ENGINE
    std::unique_ptr<ScriptedPrompts> m_prompts;
#endif
};

#ifndef QRX_TEST_ENGINE

// The object name of the widget that has the keyboard focus, or "<no focus>": a test
// compares it, so that a window that never got the focus fails the comparison.
inline QString focusName()
{
    const QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("<no focus>");
}

// Where a key for the focused widget goes: that widget, or the window when nothing in
// it has the focus (the key then does nothing, and what the test reads next fails).
inline QWidget *focusOr(QWidget *window)
{
    QWidget *w = QApplication::focusWidget();
    return w ? w : window;
}

// Runs fn on the next modal dialog of type T that is shown after this call
// (polling the event loop), so that a test can drive a window opened with exec().
// fn runs once the dialog is the active window and on screen (or the suite's patience
// ran out), so that what it reads of the focus and the keys it sends are the dialog's,
// and what it clicks has been shown.
template <class T>
void onModal(std::function<void(T *)> fn, int timeoutMs = 10000)
{
    auto *timer = new QTimer;
    QWidget *before = QApplication::activeModalWidget();
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        *waited += 5;
        T *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (w && w != before && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            if (!QTest::qWaitForWindowActive(w, kPatienceMs))
                qWarning("onModal: the dialog never became the active window");
            // A window with an owner counts as active with it: what a user acts on is on screen.
            if (!QTest::qWaitForWindowExposed(w, kPatienceMs))
                qWarning("onModal: the dialog never came on screen");
            fn(w);
        } else if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            qWarning("onModal: no modal dialog of the expected type appeared");
        }
    });
    timer->start(5);
}

// Handles the dialogs of type T shown while it lives: counts them, runs handler on the
// first one (once the work its showing queued has run) and closes each one, that one
// after the handler, so that a dialog opened by mistake fails the test instead of
// hanging it.
template <class T>
class ShowWatch : public QObject {
public:
    explicit ShowWatch(std::function<void(T *)> handler = {}) : m_handler(std::move(handler))
    {
        qApp->installEventFilter(this);
    }
    int shown() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<T *>(watched)) {
            ++m_shown;
            const QPointer<T> dialog = static_cast<T *>(watched);
            const bool first = m_shown == 1;
            QMetaObject::invokeMethod(
                this,
                [this, dialog, first] {
                    if (dialog && first && m_handler) {
                        processPendingEvents();
                        m_handler(dialog);
                    }
                    if (dialog && dialog->isVisible())
                        dialog->reject();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void(T *)> m_handler;
    int m_shown = 0;
};

// Finds a child widget by object name, failing loudly when it is missing.
template <class T>
T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("child widget %s not found", name);
    return w;
}
#endif
