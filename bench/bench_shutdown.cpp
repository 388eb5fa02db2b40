// Closing the program: from the moment the main window is gone until the process has
// ended, on the large account set (5,000 partners, 20,000 goods, 300,000 documents;
// QRX_BENCH_DOCUMENTS sets the number of documents). Each iteration runs the program's
// start and end in a child process (this program with --child): the set opened, the
// administrator logged in, the main window shown and then closed as the user closes it.
// The child chooses the set in the chooser and logs in through the real windows, as
// runApplication runs them. The child reports the moments of its steps; `hidden_to_exit` (the time measured) runs
// from the main window's close to the end of the process, with its parts:
// `close_ms` (the close handler: every window and both connections closed),
// `teardown_ms` (the main window, the start-up state and QApplication destroyed) and
// `exit_ms` (from the end of main() to the end of the process). Target: under 300 ms.
#include "Generator.h"
#include "app/FrmCreatDB.h"
#include "app/FrmMain.h"
#include "app/frmLogin.h"
#include "widgets/SheetGrid.h"
#include "app/Startup.h"
#include "core/AppState.h"
#include "widgets/ScriptedPrompts.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void mark(const char *what)
{
    std::printf("%s %lld\n", what, static_cast<long long>(nowNs()));
    std::fflush(stdout);
}

// A click of the left mouse button at pos of w.
void click(QWidget *w, const QPoint &pos)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

// The program's run on the data folder root as runApplication runs it, a user's hand
// played by a timer: the first set chosen, the administrator logged in, the main
// window closed a moment after it shows.
int child(int argc, char **argv, const QString &root)
{
    int code = 0;
    {
        QApplication app(argc, argv);
        configureApplication();
        QTimer hand;
        hand.setInterval(20);
        int mainSeen = 0;
        QObject::connect(&hand, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *chooser = qobject_cast<FrmCreatDB *>(modal)) {
                QTableView *v = chooser->grid()->view();
                click(v->viewport(), v->visualRect(chooser->grid()->model()->index(0, 0)).center());
                chooser->findChild<QPushButton *>(QStringLiteral("Command4"))->click();
                return;
            }
            if (auto *login = qobject_cast<frmLogin *>(modal)) {
                auto *ok = login->findChild<QLabel *>(QStringLiteral("Label3"));
                click(ok, ok->rect().center());
                return;
            }
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *main = qobject_cast<FrmMain *>(w);
                if (!main || !main->isVisible())
                    continue;
                if (++mainSeen < 15)
                    return;
                hand.stop();
                mark("close");
                main->close();
                mark("hidden");
                return;
            }
        });
        hand.start();
        {
            Startup startup(root);
            code = startup.run();
            mark("run_end");
        }
        resetAppState();
        mark("state_gone");
    }
    mark("main_end");
    return code;
}

struct Folder {
    QTemporaryDir dir;
    Folder() { gen::createDataFolder(dir.path(), gen::Sizes::fromEnvironment(gen::Sizes::large())); }
};

Folder &folder()
{
    static Folder f;
    return f;
}

QString g_self;

void BM_CloseProgram(benchmark::State &state)
{
    const QString root = folder().dir.path();
    double closeMs = 0, teardownMs = 0, exitMs = 0;
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        p.setProcessEnvironment(env);
        p.start(g_self, {QStringLiteral("--child"), root});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("the child did not end well");
            break;
        }
        const qint64 end = nowNs();
        QHash<QString, qint64> at;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                at.insert(QString::fromLatin1(parts[0]), parts[1].toLongLong());
        }
        if (!at.contains(QStringLiteral("close")) || !at.contains(QStringLiteral("main_end"))) {
            state.SkipWithError("the child reported no steps");
            break;
        }
        state.SetIterationTime(double(end - at.value(QStringLiteral("close"))) / 1e9);
        closeMs += double(at.value(QStringLiteral("hidden")) - at.value(QStringLiteral("close"))) / 1e6;
        teardownMs += double(at.value(QStringLiteral("main_end")) - at.value(QStringLiteral("hidden"))) / 1e6;
        exitMs += double(end - at.value(QStringLiteral("main_end"))) / 1e6;
    }
    const double n = qMax<double>(1, double(state.iterations()));
    state.counters["close_ms"] = closeMs / n;
    state.counters["teardown_ms"] = teardownMs / n;
    state.counters["exit_ms"] = exitMs / n;
}
BENCHMARK(BM_CloseProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0) {
        ScriptedPrompts prompts;
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    g_self = QString::fromLocal8Bit(argv[0]);
    {
        QCoreApplication app(argc, argv);
        g_self = QCoreApplication::applicationFilePath();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
