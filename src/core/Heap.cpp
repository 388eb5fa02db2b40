#include "core/Heap.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>

namespace {
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// The C library's largest threshold for blocks mapped apart (half its 64 MiB heap
// size on 64-bit systems): blocks up to this size come from the heap.
constexpr std::size_t kLargestFromHeap = std::size_t(32) << 20;
// The heap's first steps, each a block of almost that threshold: room for the reports
// and exports of a large account set (a million documents). Beyond them the heap grows
// in plain pages.
constexpr int kFirstSteps = 3;
// Heaps for threads besides the main one (the C library's default is eight per core).
constexpr int kMostArenas = 4;

bool g_prepared = false; // the settings below are in force

// True when the user has set the C library's own settings of the heap.
bool userSetsHeap()
{
    if (const char *tunables = std::getenv("GLIBC_TUNABLES"); tunables && std::strstr(tunables, "glibc.malloc."))
        return true;
    for (const char *name : {"MALLOC_ARENA_MAX", "MALLOC_TRIM_THRESHOLD_", "MALLOC_MMAP_THRESHOLD_", "MALLOC_TOP_PAD_"})
        if (std::getenv(name))
            return true;
    return false;
}

// Marks [from, to) for huge pages, cut inwards to whole huge pages.
void adviseHuge(std::uintptr_t from, std::uintptr_t to)
{
    from = (from + kHugePage - 1) & ~(kHugePage - 1);
    to &= ~(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE); // without huge pages: plain pages
}

// The heap's first steps taken at once and marked for huge pages; freed again, they are
// where the next blocks come from. Nothing of them is touched here: a page costs only
// when it is first used.
void takeFirstSteps()
{
    const std::size_t step = kLargestFromHeap - (std::size_t(1) << 20);
    std::array<void *, kFirstSteps> blocks{};
    for (void *&b : blocks)
        b = std::malloc(step);
    std::uintptr_t from = 0, to = 0;
    for (void *b : blocks) {
        if (!b)
            continue;
        const auto at = reinterpret_cast<std::uintptr_t>(b);
        // One range while the heap grew in one piece (a block's header lies between).
        if (to != 0 && at >= to && at - to <= 64) {
            to = at + step;
            continue;
        }
        if (to != 0)
            adviseHuge(from, to);
        from = at;
        to = at + step;
    }
    if (to != 0)
        adviseHuge(from, to);
    for (void *b : blocks)
        std::free(b);
}
} // namespace

void prepareHeap()
{
    if (userSetsHeap())
        return;
    mallopt(M_MMAP_THRESHOLD, int(kLargestFromHeap));
    // Freed memory stays with the process, up to this much at the top of the heap.
    mallopt(M_TRIM_THRESHOLD, kHeapKeptMb << 20);
    mallopt(M_ARENA_MAX, kMostArenas);
    g_prepared = true;
    takeFirstSteps();
}

void releaseFreedMemory()
{
    malloc_trim(0);
    if (g_prepared)
        takeFirstSteps();
}
