#pragma once

// How the process's heap takes and keeps memory. Set once, first thing, before the
// application object exists.
//
// A report, an export or a print builds megabytes at once, and a page of memory that
// the process touches for the first time costs several microseconds more than the
// work done on it (on a virtual machine ten and more). So, while a window is open, the
// heap keeps what is freed, up to kHeapKeptMb megabytes at its top (large blocks come
// from the heap too, which the C library would otherwise map apart and give back at
// once), and its first tens of megabytes ask the system for huge pages, each a single
// first touch where the system gives them (transparent huge pages in "madvise" or
// "always" mode). When a window closes, releaseFreedMemory() gives every free page back.
//
// A user who sets the C library's own settings of the heap (GLIBC_TUNABLES with
// glibc.malloc.*, or MALLOC_ARENA_MAX, MALLOC_TRIM_THRESHOLD_, MALLOC_MMAP_THRESHOLD_,
// MALLOC_TOP_PAD_) keeps them: the heap is then left as the C library sets it up.
void prepareHeap();

// The most freed memory the heap keeps at its top while the program runs, megabytes.
inline constexpr int kHeapKeptMb = 128;

// Gives the memory that the heap holds free back to the system (every free page), and
// takes the heap's first steps again as prepareHeap() does (only reserved: nothing of
// them is resident until it is used). Called after each side-bar item has run (its
// window, if it opened one, closed again).
void releaseFreedMemory();
