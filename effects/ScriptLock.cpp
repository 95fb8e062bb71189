#include "effects/ScriptLock.h"

namespace Plugin {

namespace {

std::recursive_timed_mutex& mutex() {
    static std::recursive_timed_mutex m;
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
    if (!mutex().try_lock_for(wait)) return false;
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
