#pragma once
// Runs a child process of this test executable (TestRegistry::addChild) on an offscreen
// screen of a given size, for window tests that depend on the screen: the offscreen
// screen's size is set when a process starts. For window tests.
#include "TestUtil.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

namespace screenchild {

// Empty when the child passed; otherwise why it did not, with its output.
inline QString failureOnScreen(const char *child, QSize screen)
{
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("the screen's file cannot be written");
    config.write(QStringLiteral(R"({"screens":[{"name":"test","x":0,"y":0,"width":%1,"height":%2,)"
                                R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})")
                     .arg(screen.width())
                     .arg(screen.height())
                     .toUtf8());
    config.close();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QLatin1String(child)});
    if (!process.waitForFinished(kPatienceMs))
        return QStringLiteral("the child never ended");
    const QString output = QString::fromUtf8(process.readAll());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("the child failed") : output;
    return QString();
}

} // namespace screenchild
