// Typing into the partner box "单位名称" on a real window server (Xvfb with the openbox
// window manager), keys sent through the server as a fast typist types them: every key
// typed reaches the partner list's filter box in order, whatever the window manager's
// speed, and a pick is the partner whose code was typed, the row shown for the whole
// text, or nobody. A window manager that has not yet given the list the focus is
// played by stopping it while the keys are typed.
#include "TestMain.h"
#include "TestUtil.h"
#include "business/FrmBusiness.h"
#include "masterdata/FrmCorp.h"
#include "reports/FrmAlertYsyf.h"
#include "services/report_fixture.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// The partners: codes that hold one another (C4, C04, C040, C0401) and names.
const QStringList kPartners = {"C01", "华东商贸",   "C03", "大额公司",   "C4",   "东方商行", "C04", "恒达五金",
                               "C040", "安达五金", "C0401", "北方建材", "C05", "恒达HD五金", "C06", "厨师之家"};

// ---- the child: the window with the partner box, on the window server ----

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Tells the parent what the window and its partner list do: "ready <window id>" when the
// window is active with the focus in its partner box; "listactive" when a list has the focus;
// "enter <filter text>" for Enter in the list's filter box; "sentinel" for F12 reaching
// an open list before Enter (a key typed after Enter that came before it: the list is
// then closed);
// "picked <code or ->" when a list has closed, with the window's partner after it.
class Reporter : public QObject {
public:
    Reporter(QDialog *window, QLineEdit *box, std::function<QString()> partner)
        : m_window(window), m_box(box), m_partner(std::move(partner))
    {
        qApp->installEventFilter(this);
        auto *poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, &Reporter::checkReady);
        poll->start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *list = qobject_cast<FrmCorp *>(watched);
        if (list && event->type() == QEvent::Show) {
            auto *filter = list->findChild<QLineEdit *>(QStringLiteral("TxtConditions"));
            // After the list's own handling of Enter: a list still open is closed.
            m_entered = false;
            connect(filter, &QLineEdit::returnPressed, this, [this, list, filter] {
                m_entered = true;
                say(QStringLiteral("enter ") + filter->text());
                if (list->isVisible())
                    QTimer::singleShot(0, list, &QDialog::reject);
            });
            m_list = list;
        } else if (list && event->type() == QEvent::WindowActivate) {
            say(QStringLiteral("listactive"));
        } else if (list && event->type() == QEvent::Hide) {
            m_picked = list->picked() ? list->picked()->code : QStringLiteral("-");
            m_level = QThread::currentThread()->loopLevel();
            m_closed = true;
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F12 &&
                   m_list && m_list->isVisible()) {
            if (!m_entered) {
                say(QStringLiteral("sentinel"));
                QTimer::singleShot(0, m_list, &QDialog::reject);
            }
            return true;
        }
        return false;
    }

private:
    void checkReady()
    {
        // Once the pick has run to its end (the list's own event loop left).
        if (m_closed && QThread::currentThread()->loopLevel() < m_level) {
            m_closed = false;
            say(QStringLiteral("picked ") + m_picked + u' ' + m_partner());
            m_ready = false;
        }
        if (m_closed || m_ready || QApplication::activeModalWidget() != m_window)
            return;
        if (!m_box->hasFocus())
            m_box->setFocus(Qt::OtherFocusReason);
        if (QGuiApplication::focusWindow() == m_window->windowHandle() && m_box->hasFocus()) {
            m_ready = true;
            say(QStringLiteral("ready ") + QString::number(m_window->winId()));
        }
    }

    QDialog *m_window;
    QLineEdit *m_box;
    std::function<QString()> m_partner;
    QPointer<FrmCorp> m_list;
    QString m_picked;
    int m_level = 0;
    bool m_closed = false;
    bool m_ready = false;
    bool m_entered = false; // Enter has come in the list shown
};

// "--child partnerBoxOnServer ledger|alerts": the window on the display of $DISPLAY
// until its standard input closes.
const int registeredChild = TestRegistry::addChild("partnerBoxOnServer", [](const QStringList &args) {
    TestEnv env;
    for (int i = 0; i < kPartners.size(); i += 2) {
        reportfx::addCorp(kPartners[i], kPartners[i + 1]);
        reportfx::addDoc({QStringLiteral("YS%1").arg(i / 2 + 1, 8, 10, QLatin1Char('0')), QStringLiteral("出货"),
                          kPartners[i], QDate::currentDate().addDays(-40), QDate::currentDate().addDays(-10), "10"});
    }
    std::unique_ptr<QDialog> window;
    std::function<QString()> partner;
    if (args.value(0) == QLatin1String("alerts")) {
        auto *alerts = new FrmAlertYsyf;
        // The alerts name the partner: its code from the list above.
        partner = [alerts] {
            const int at = kPartners.indexOf(alerts->partnerText());
            return at > 0 ? kPartners[at - 1] : QString();
        };
        window.reset(alerts);
    } else {
        auto *ledger = new FrmBusiness;
        ledger->findChild<QDateEdit *>(QStringLiteral("BeginDate"))->setDate(QDate(2000, 1, 1));
        partner = [ledger] { return ledger->corpCode(); };
        window.reset(ledger);
    }
    Reporter reporter(window.get(), window->findChild<QLineEdit *>(QStringLiteral("TxtCorpName")), partner);
    // The parent closes its end when it is done.
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    QThread *waiter = QThread::create([&in] { in.readAll(); });
    QObject::connect(waiter, &QThread::finished, window.get(), [&] { QApplication::exit(0); });
    waiter->start();
    window->setModal(true);
    window->show();
    const int rc = QApplication::exec();
    waiter->wait();
    delete waiter;
    return rc;
});

// ---- the parent: the window server and the typist ----

// Xvfb on a display it chooses itself (two suites may run at once) with openbox.
class WindowServer {
public:
    WindowServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty())
            return;
        m_xvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
        QElapsedTimer t;
        t.start();
        QByteArray number;
        while (!number.endsWith('\n') && m_xvfb.state() != QProcess::NotRunning && t.elapsed() < kPatienceMs) {
            m_xvfb.waitForReadyRead(100);
            number += m_xvfb.readAllStandardOutput();
        }
        if (!number.endsWith('\n'))
            return;
        const QString display = u':' + QString::fromLatin1(number.trimmed());
        // openbox runs its start-up command once it manages the screen.
        const QString up = m_dir.filePath(QStringLiteral("wm-up"));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), display);
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
        m_wm.setProcessEnvironment(m_env);
        m_wm.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                             QStringLiteral("touch ") + up});
        m_wm.waitForStarted(kPatienceMs);
        while (!QFile::exists(up) && m_wm.state() != QProcess::NotRunning && t.elapsed() < kPatienceMs)
            QThread::msleep(20);
        if (QFile::exists(up) && m_xvfb.state() == QProcess::Running)
            m_display = display;
    }
    ~WindowServer()
    {
        resumeWindowManager();
        for (QProcess *p : {&m_wm, &m_xvfb}) {
            p->terminate();
            if (!p->waitForFinished(kPatienceMs))
                p->kill();
        }
    }
    bool running() const { return !m_display.isEmpty(); }
    QProcessEnvironment environment() const { return m_env; }

    // The window manager stopped: a new window is neither shown nor given the focus.
    void stopWindowManager() { ::kill(static_cast<pid_t>(m_wm.processId()), SIGSTOP); }
    void resumeWindowManager()
    {
        if (m_wm.state() == QProcess::Running)
            ::kill(static_cast<pid_t>(m_wm.processId()), SIGCONT);
    }

    // xdotool with these arguments on the display; whether it ran.
    bool xdotool(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args);
        return p.waitForFinished(kPatienceMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_xvfb, m_wm;
    QProcessEnvironment m_env;
    QString m_display;
};

// The child's lines, one at a time.
class Child {
public:
    Child(const WindowServer &server, const QString &window)
    {
        QProcessEnvironment env = server.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), QStringLiteral("partnerBoxOnServer"), window});
        m_process.waitForStarted(kPatienceMs);
    }
    ~Child()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kPatienceMs))
            m_process.kill();
    }
    // The next line, or "" when none comes.
    QString line()
    {
        QElapsedTimer t;
        t.start();
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running && t.elapsed() < kPatienceMs)
            m_process.waitForReadyRead(100);
        return m_process.canReadLine() ? QString::fromUtf8(m_process.readLine()).trimmed() : QString();
    }

private:
    QProcess m_process;
};

} // namespace

class PartnerBoxOnServerTest : public QObject {
    Q_OBJECT
private slots:
    // Each text typed with Enter right after, into the ledger's and the alerts' partner
    // box, with the window manager at its own speed and stopped while the keys come: the
    // list's filter box holds the whole text when Enter comes, and the pick is the
    // partner whose code it is, the row shown for the name, or nobody.
    void everyKeyReachesTheList_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("办理业务") << "ledger";
        QTest::newRow("到期提醒") << "alerts";
    }
    void everyKeyReachesTheList()
    {
        QFETCH(QString, window);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                 "xdotool is missing: scripts/setup installs it");
        WindowServer server;
        QVERIFY2(server.running(), "no window server (Xvfb with openbox) could start");
        Child child(server, window);
        QString ready = child.line();
        QVERIFY2(ready.startsWith(QLatin1String("ready ")), qPrintable(ready));

        struct Try {
            QString typed;
            QStringList picks; // what may be picked ("-": nobody)
        };
        const QVector<Try> tries = {
            {"C04", {"C04", "-"}},   {"C4", {"C4", "-"}},     {"C040", {"C040", "-"}}, {"C9999", {"-"}},
            {"hd", {"C05", "-"}},    {"c04", {"C04", "-"}},   {"C0401", {"C0401", "-"}}, {"C06", {"C06", "-"}},
        };
        QString partner; // the window's partner so far
        for (const bool slowWindowManager : {true, false}) {
            for (const Try &t : tries) {
                const QByteArray what = (t.typed + (slowWindowManager ? " (window manager stopped)" : "")).toUtf8();
                // The window manager is done with what came before: the window is active
                // in its eyes too, as a window the user typed into is.
                QVERIFY2(server.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), ready.mid(6)}),
                         what.constData());
                if (slowWindowManager)
                    server.stopWindowManager();
                QVERIFY2(server.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), t.typed}),
                         what.constData());
                QVERIFY2(server.xdotool({QStringLiteral("key"), QStringLiteral("Return")}), what.constData());
                server.resumeWindowManager();

                QString enter, picked;
                while (picked.isEmpty()) {
                    const QString line = child.line();
                    QVERIFY2(!line.isEmpty(), what.constData());
                    if (line == QLatin1String("listactive")) {
                        // A key typed now comes after every key typed before it.
                        QVERIFY2(server.xdotool({QStringLiteral("key"), QStringLiteral("F12")}), what.constData());
                    } else if (line.startsWith(QLatin1String("enter "))) {
                        enter = line.mid(6);
                    } else if (line.startsWith(QLatin1String("picked "))) {
                        picked = line.mid(7);
                    } else {
                        QVERIFY2(line != QLatin1String("sentinel"),
                                 QByteArray(what + ": Enter lost (filter box: " + enter.toUtf8() + ")").constData());
                    }
                }
                QVERIFY2(enter == t.typed, QByteArray(what + ": the filter box held " + enter.toUtf8()).constData());
                const QStringList got = picked.split(u' ');
                QVERIFY2(t.picks.contains(got.value(0)), QByteArray(what + ": picked " + picked.toUtf8()).constData());
                if (got.value(0) != QLatin1String("-"))
                    partner = got.value(0);
                QCOMPARE(got.value(1), partner);
                ready = child.line();
                QVERIFY2(ready.startsWith(QLatin1String("ready ")), QByteArray(what + ": " + ready.toUtf8()).constData());
            }
        }
    }
};

QRX_TEST_CLASS(PartnerBoxOnServerTest)
#include "test_partner_box_x11.moc"
