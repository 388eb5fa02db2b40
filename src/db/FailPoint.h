#pragma once
#include <functional>

// Named points inside the long file operations (the first start's new databases,
// new set, backup, restore) and before a transaction's commit. Tests install a hook
// that throws at one of them to check that a failure there leaves everything as it
// was, or that stops the process there to kill it. Without a hook a point does
// nothing.
namespace failpoint {

using Hook = std::function<void(const char *point)>;

// Installs hook (an empty one removes it).
void setHook(Hook hook);
// Calls the hook, if any, with the point's name.
void hit(const char *point);

// Installs a hook for the lifetime of the object.
class Scoped {
public:
    explicit Scoped(Hook hook) { setHook(std::move(hook)); }
    ~Scoped() { setHook({}); }
    Scoped(const Scoped &) = delete;
    Scoped &operator=(const Scoped &) = delete;
};

} // namespace failpoint
