#pragma once
// Edit::ReaderYield: the main thread waiting for what a frame's walk holds, the exclusive side of the edit
// lock (an edit) or the script lock (an expression typed into a field). While such a wait is open, every
// script run ends at its next check and none starts, so the walk lets go at once instead of keeping the
// editor frozen until the script ends or reaches its time limit. A run that ended this way counts a yield;
// a walk that saw the count move while it ran has lost part of its picture: it draws the frame again and
// never shows or caches the one it cut short.
// Thread-safe: the waits are opened on the main thread, the rest is read and counted on the render threads.

#include <chrono>
#include <cstdint>

namespace Edit {

class ReaderYield {
public:
    // Held over the wait.
    ReaderYield();
    ~ReaderYield();
    ReaderYield(const ReaderYield&) = delete;
    ReaderYield& operator=(const ReaderYield&) = delete;

    // A wait is open now: runs must end.
    static bool requested();
    // A run ended (or was refused) because of a wait.
    static void noteYielded();
    // How many runs did so, since the start of the process.
    static std::uint64_t yieldCount();
    // Before a walk draws its frame again: until no wait is open, at most for the bound (a wait for the
    // engine that a run outside any walk holds would only refuse the runs again).
    static void waitWhileRequested(std::chrono::milliseconds bound);
};

}  // namespace Edit
