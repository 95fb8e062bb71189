#pragma once
// System::Process: the scheduling priority of the program's threads, from section "Config" of system.conf:
// "MainThreadPriority" for the main thread (set by the entry function right after the settings service)
// and "WorkerThreadPriority" for every worker thread (set when its thread starts). The value is a thread
// priority number (-15 idle, -2 lowest, -1 below normal, 1 above normal, 2 highest, 15 time-critical); 0,
// an empty value or a missing key leaves the thread as it is. Setting a priority never fails visibly: a
// value that is no number or a priority the system refuses is logged (by the thread that calls) and
// ignored.
//
// Threads: any thread may call SetThreadPriority; it changes only the calling thread. The keys' texts are
// copied from the settings document once, on the first call (the main thread's, before any worker runs),
// so that workers starting later never read the document while the main thread changes it; each call
// converts its key's copy itself.

#include <cstdint>
#include <optional>

namespace System::Process {

void SetThreadPriority(const char* key);

// Drops the values read so far; the next call reads the document again (a settings service made anew).
void forgetThreadPriorities();

// The process's working set and the physical memory still available, in bytes; empty when the system does
// not tell.
std::optional<std::uint64_t> workingSetBytes();
std::optional<std::uint64_t> availablePhysicalBytes();

}  // namespace System::Process
