#pragma once

// How the process's heap takes and keeps memory. Set once, first thing, before the
// application object exists.
//
// A report, an export or a print builds megabytes at once, and a page of memory that
// the process touches for the first time costs several microseconds more than the
// work done on it (on a virtual machine ten and more): a new process met that on its
// first report and first export, where a process that had built one before reused
// what it had freed. So the heap keeps what is freed (large blocks too, which the C
// library would otherwise map apart and give back at once), and its first tens of
// megabytes ask the system for huge pages, each a single first touch where the
// system gives them (transparent huge pages in "madvise" or "always" mode).
void prepareHeap();
