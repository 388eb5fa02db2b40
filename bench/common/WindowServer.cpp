/*
 * Brings up a private X display for the benchmark's children and gives each child the environment
 * that leads it there. The parent's first call of Server::instance starts Xvfb, waits for its
 * socket, then starts openbox and waits until it manages the display; only after both is m_display
 * set, which is what running() and childEnvironment go by. Any failure stops what was started and
 * leaves the children offscreen. The free functions at the end run in the child, where settle uses
 * roundTrip.
 */
#include "WindowServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

namespace windowserver {
namespace {

constexpr int kStartMs = 20000; // the server and the window manager are up within this

// True once the window manager on display has taken over the root window
// (_NET_SUPPORTING_WM_CHECK set), as a desktop has it before the program starts.
bool windowManagerUp(const QString &display)
{
    // Every call opens a connection of its own, and one that failed must still be disconnected to
    // release it.
    xcb_connection_t *c = xcb_connect(display.toLatin1().constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    static const char kName[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks for the atom only if it exists already, so XCB_ATOM_NONE means that no client has
    // named it yet. The length leaves out the closing zero byte.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr);
    bool up = false;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        xcb_get_property_reply_t *p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        // The length is in bytes: 4 when the window id is set, 0 when the property is missing.
        up = p && xcb_get_property_value_length(p) > 0;
        std::free(p);
    }
    std::free(atom);
    xcb_disconnect(c);
    return up;
}

// Server's constructor calls this, so the folder is complete before the Server is and is removed
// after it, once openbox has ended.
QTemporaryDir &configHome()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

// A failed start is not tried again: later calls return the same object, with running() false.
Server &Server::instance()
{
    static Server s;
    return s;
}

Server::Server()
{
    // Set before the early returns below, because offscreen children get this folder too.
    m_configHome = configHome().path();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (qEnvironmentVariableIntValue("QRX_BENCH_OFFSCREEN") == 1 || xvfb.isEmpty() || openbox.isEmpty()) {
        std::fprintf(stderr, "no window server (Xvfb and openbox): the children paint offscreen\n");
        return;
    }
    // A display number nobody uses.
    int n = 90;
    for (; n < 200; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
            && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            break;
    const QString display = QStringLiteral(":%1").arg(n);
    m_xvfb = std::make_unique<QProcess>();
    m_xvfb->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_xvfb->start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // One clock serves both waits, so Xvfb and openbox together have kStartMs: if Xvfb takes 5 s,
    // openbox has 15 s left.
    QElapsedTimer t;
    t.start();
    while (m_xvfb->state() != QProcess::NotRunning && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
           && t.elapsed() < kStartMs)
        QThread::msleep(10);
    if (m_xvfb->state() == QProcess::NotRunning || t.elapsed() >= kStartMs) {
        std::fprintf(stderr, "Xvfb did not start: the children paint offscreen\n");
        stop();
        return;
    }
    m_wm = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_configHome);
    m_wm->setProcessEnvironment(env);
    m_wm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_wm->start(openbox, {QStringLiteral("--sm-disable")});
    while (m_wm->state() != QProcess::NotRunning && !windowManagerUp(display) && t.elapsed() < kStartMs)
        QThread::msleep(20);
    // An Xvfb gone by now lost the display to another one started at the same moment:
    // the picture would be that one's.
    if (m_xvfb->state() == QProcess::NotRunning) {
        std::fprintf(stderr, "Xvfb did not keep %s: the children paint offscreen\n", qPrintable(display));
        stop();
        return;
    }
    if (m_wm->state() == QProcess::NotRunning || !windowManagerUp(display)) {
        std::fprintf(stderr, "openbox did not start: the children paint offscreen\n");
        stop();
        return;
    }
    // Set last, since a display name here means that both processes are up.
    m_display = display;
    std::fprintf(stderr, "window server: Xvfb %s with openbox\n", qPrintable(display));
}

Server::~Server() { stop(); }

// Can be called repeatedly: the constructor calls it after a failed start and the destructor calls
// it again, when both pointers are already empty.
void Server::stop()
{
    // The window manager goes first, as it is a client of the X server.
    for (std::unique_ptr<QProcess> *p : {&m_wm, &m_xvfb}) {
        if (*p && (*p)->state() != QProcess::NotRunning) {
            (*p)->terminate();
            // A process has 5 s to end by itself before it is killed; the wait after that collects
            // it before the QProcess is destroyed.
            if (!(*p)->waitForFinished(5000))
                (*p)->kill();
            (*p)->waitForFinished(5000);
        }
        p->reset();
    }
    m_display.clear();
}

QProcessEnvironment Server::childEnvironment() const
{
    // insert replaces inherited values, so a platform or display set in the user's shell does not
    // reach the children.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (running()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_configHome);
    return env;
}

bool onWindowServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void roundTrip()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    // The X server handles one connection's requests in order, so the reply to this small request
    // shows that the earlier ones were processed. The answer itself is not used, only freed.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void settle(QWidget *window)
{
    QElapsedTimer t;
    t.start();
    const auto exposed = [window] { return window->windowHandle() && window->windowHandle()->isExposed(); };
    // A window exposed after 50 ms is still given the full 300 ms; one that is never exposed is
    // given up after 20 s, without an error.
    while ((!exposed() || t.elapsed() < 300) && t.elapsed() < 20000) {
        // An event loop rather than a sleep, because the expose and paint events have to be
        // handled for the wait to end.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    roundTrip();
    QApplication::processEvents();
}

} // namespace windowserver
