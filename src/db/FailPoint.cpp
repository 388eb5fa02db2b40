#include "db/FailPoint.h"

namespace failpoint {
namespace {
Hook &hook()
{
    static Hook h;
    return h;
}
} // namespace

void setHook(Hook h) { hook() = std::move(h); }

void hit(const char *point)
{
    if (hook())
        hook()(point);
}

} // namespace failpoint
