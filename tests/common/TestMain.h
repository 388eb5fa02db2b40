#pragma once
#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

// Registry of the Qt Test classes of one test executable; TestMain.cpp runs them all.
struct TestRegistry {
    using Factory = std::function<QObject *()>;
    static std::vector<std::pair<const char *, Factory>> &classes();
    static int add(const char *name, Factory f)
    {
        classes().emplace_back(name, std::move(f));
        return 0;
    }

    // A child process that a test starts from its own executable: run as
    // "<test executable> --child <name> <arguments...>"; its result is the exit code.
    using Child = std::function<int(const QStringList &arguments)>;
    static std::vector<std::pair<const char *, Child>> &children();
    static int addChild(const char *name, Child child)
    {
        children().emplace_back(name, std::move(child));
        return 0;
    }
};

// Put after a test class definition: QRX_TEST_CLASS(MyTest)
#define QRX_TEST_CLASS(Class) \
    static const int qrx_registered_##Class = TestRegistry::add(#Class, [] { return new Class; });
