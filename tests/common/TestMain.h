#pragma once
#include <QObject>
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
};

// Put after a test class definition: QRX_TEST_CLASS(MyTest)
#define QRX_TEST_CLASS(Class) \
    static const int qrx_registered_##Class = TestRegistry::add(#Class, [] { return new Class; });
