#pragma once
// Where a benchmark's children show their windows: on a window server, as the user sees
// them. The parent starts Xvfb with the openbox window manager once (scripts/setup installs
// both) and its children show their windows there through Qt's xcb platform; a window's
// first open counts until its pixels are on the server. Where Xvfb or openbox is missing
// (or QRX_BENCH_OFFSCREEN=1), the children paint offscreen and the figures say so
// (window_server 0).
#include <QProcessEnvironment>
#include <QString>
#include <memory>

class QProcess;
class QWidget;

namespace windowserver {

// The window server of this benchmark process, started at the first call and stopped at
// exit; not started when it cannot be.
class Server {
public:
    static Server &instance();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    bool running() const { return !m_display.isEmpty(); }
    // The environment of a child: its windows on the server (or offscreen), and a
    // configuration folder of its own (Qt's file dialog writes its settings there).
    QProcessEnvironment childEnvironment() const;

private:
    Server();
    void stop();
    QString m_display;
    std::unique_ptr<QProcess> m_xvfb, m_wm;
    QString m_configHome;
};

// In a child: true when its windows are on a window server (xcb), not offscreen.
bool onWindowServer();

// In a child: waits until the window server has done everything this process asked of
// it so far (one round trip): what was painted and flushed is then on the server. Does
// nothing offscreen.
void roundTrip();

// In a child: waits until a window just shown is on the screen and painted, and gives the
// window manager time to settle it (300 ms), as a window the user clicks in has been.
void settle(QWidget *window);

} // namespace windowserver
