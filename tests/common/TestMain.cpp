#include "TestMain.h"
#include "core/AppState.h"
#include "core/Language.h"

#ifdef QRX_TEST_ENGINE
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include "chrome/Caption.h"
#include "widgets/Theme.h"
#include "widgets/TypeAhead.h"

#include <QApplication>
using TestApplication = QApplication;
#endif
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

std::vector<std::pair<const char *, TestRegistry::Factory>> &TestRegistry::classes()
{
    static std::vector<std::pair<const char *, Factory>> list;
    return list;
}

std::vector<std::pair<const char *, TestRegistry::Child>> &TestRegistry::children()
{
    static std::vector<std::pair<const char *, Child>> list;
    return list;
}

// Runs every registered class; arguments after the program name are passed to
// each (for example -v2); "-class Name" runs only that class.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    TestApplication app(argc, argv);
    // Settings that Qt keeps for the user (the file dialogs' folders) go to a folder of this
    // run's own: never the user's, never another test run's beside it.
    QTemporaryDir userSettings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings.path());
    // Chinese as in the program, whatever the machine's locale.
    useChineseLanguage();
#ifndef QRX_TEST_ENGINE
    // Window tests see the windows as the program shows them: skinned, in its style.
    setSkinEnabled(true);
    theme::installStyle();
    installTypeAhead();
#endif
    QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--child")) {
        for (auto &[name, run] : TestRegistry::children())
            if (args[2] == QLatin1String(name)) {
                const int rc = run(args.mid(3));
                // The databases a child left open close while Qt's SQL drivers are still there.
                resetAppState();
                return rc;
            }
        std::fprintf(stderr, "no child process named %s\n", qPrintable(args[2]));
        return 2;
    }
    QString only;
    const int at = args.indexOf(QStringLiteral("-class"));
    if (at > 0 && at + 1 < args.size()) {
        only = args[at + 1];
        args.remove(at, 2);
    }
    int failedClasses = 0, ran = 0;
    for (auto &[name, make] : TestRegistry::classes()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        QObject *obj = make();
        const int rc = QTest::qExec(obj, args);
        delete obj;
        // A set a failed test left open closes here, while Qt's SQL drivers are still
        // there, never at the program's exit after them.
        resetAppState();
        ++ran;
        if (rc != 0)
            ++failedClasses;
    }
    std::printf("%d passed, %d failed\n", ran - failedClasses, failedClasses);
    return failedClasses == 0 ? 0 : 1;
}
