#pragma once
// A benchmark's child process: its start as the program's, what it measures of itself,
// how it tells the parent, and the parent's running of it.
#include "WindowServer.h"
#include "app/Startup.h"
#include "core/AppState.h"
#include "db/Database.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace childmeasures {

// What the program's start does after its heap and QApplication, on the data folder
// root: its settings, the default account set open, the administrator logged in.
inline void startAsTheProgram(const QString &root)
{
    configureApplication();
    resetAppState(root);
    AppState &s = appState();
    s.currentDbPath = s.paths.defaultAccountSet();
    s.dataDb = Database::openExisting(s.currentDbPath, Database::Kind::AccountSet);
    loadSystemSettings();
    s.operatorCode = QStringLiteral("001");
    s.operatorName = QStringLiteral("管理员");
    s.operatorRights = QStringLiteral("111111");
}

// The processor time of this process (every thread, user and system), milliseconds.
inline double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The pages this process has touched for the first time so far (minor faults).
inline double firstTouches()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_minflt);
}

// The memory this process holds (resident), megabytes.
inline double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

// The machine's load (the mean number of runnable processes over the last minute), as
// the figures of a run were taken.
inline double loadAverage()
{
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

// One figure for the parent, a line "name value" on standard output.
inline void report(const char *what, double value) { std::printf("%s %.3f\n", what, value); }

// Runs program with arguments as a child, its windows on the benchmark's window server
// (WindowServer.h), and gives the figures it reported; empty when it did not end well.
inline QHash<QString, double> runChild(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(windowserver::Server::instance().childEnvironment());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    QHash<QString, double> at;
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return at;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            at.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    return at;
}

} // namespace childmeasures
