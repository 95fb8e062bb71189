#include "effects/ScriptLock.h"

#include <thread>

namespace Plugin {

namespace {

std::recursive_mutex& mutex() {
    static std::recursive_mutex m;
    return m;
}

// How often the calling thread holds the lock.
thread_local int tHeld = 0;

ScriptRunGlobals gGlobals;

}  // namespace

void ScriptLock::lock() {
    mutex().lock();
    ++tHeld;
}

bool ScriptLock::tryLockFor(std::chrono::milliseconds wait) {
    // Polled rather than a timed lock: the wait is short (an expression typed into a field), and every
    // thread tool understands a plain try_lock.
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!mutex().try_lock()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ++tHeld;
    return true;
}

void ScriptLock::unlock() {
    --tHeld;
    mutex().unlock();
}

bool ScriptLock::heldByThisThread() { return tHeld > 0; }

ScriptRunGlobals& ScriptLock::globals() { return gGlobals; }

ScriptLockRelease::ScriptLockRelease() : count_(tHeld) {
    if (count_ > 0) saved_ = gGlobals;
    for (int i = 0; i < count_; ++i) ScriptLock::unlock();
}

ScriptLockRelease::~ScriptLockRelease() {
    for (int i = 0; i < count_; ++i) ScriptLock::lock();
    if (count_ > 0) gGlobals = std::move(saved_);
}

}  // namespace Plugin
