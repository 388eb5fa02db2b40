#pragma once
// What a benchmark's child process measures of itself and how it tells the parent.
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace childmeasures {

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

// One figure for the parent, a line "name value" on standard output.
inline void report(const char *what, double value) { std::printf("%s %.3f\n", what, value); }

} // namespace childmeasures
