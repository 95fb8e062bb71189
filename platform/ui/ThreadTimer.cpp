/*
 * Runs thread timers on Qt timers of the dispatcher. One map leads from the caller's id to the Qt
 * timer and procedure, the other from the Qt timer back to the id; setting and killing a timer
 * must change both together. A fired Qt timer goes through both to reach its procedure.
 */
#include "platform/ui/ThreadTimer.h"

#include <cerrno>
#include <unordered_map>

#include "platform/ui/Application.h"
#include "platform/ui/QtSupport.h"

namespace Platform::Ui {

namespace {

struct TimerRecord {
    int qtTimer = 0;
    ThreadTimerProc proc;
};

// Main thread only.
std::unordered_map<std::uintptr_t, TimerRecord> timers;
std::unordered_map<int, std::uintptr_t> idOfQtTimer;
// Counted up before use, so ids start at 1 and 0 can mean failure.
std::uintptr_t lastId = 0;

int startQtTimer(std::uint32_t milliseconds) {
    if (milliseconds < kMinimumTimerInterval) milliseconds = kMinimumTimerInterval;
    if (milliseconds > kMaximumTimerInterval) milliseconds = kMaximumTimerInterval;
    return Detail::dispatcher()->startTimer(static_cast<int>(milliseconds), Qt::PreciseTimer);
}

}  // namespace

namespace Detail {

void dispatchThreadTimer(int qtTimerId) {
    auto id = idOfQtTimer.find(qtTimerId);
    // No entry means the timer was killed or re-armed, which removes its old Qt id.
    if (id == idOfQtTimer.end()) return;
    auto timer = timers.find(id->second);
    if (timer == timers.end() || !timer->second.proc) return;
    // A copy: the procedure may kill or re-arm its own timer.
    ThreadTimerProc proc = timer->second.proc;
    proc(id->second);
}

}  // namespace Detail

std::uintptr_t setThreadTimer(std::uintptr_t id, std::uint32_t milliseconds, ThreadTimerProc proc) {
    if (!isMainThread()) {
        errno = EPERM;
        return 0;
    }
    if (!ensureApplication()) return 0;
    // Started before the old timer is touched, so a failure leaves a running timer as it was.
    const int qtTimer = startQtTimer(milliseconds);
    if (qtTimer == 0) {
        errno = EAGAIN;
        return 0;
    }
    auto running = timers.find(id);
    // An id that is not running is not adopted: asking for 7 without a timer 7 returns a fresh id.
    if (id != 0 && running != timers.end()) {
        Detail::dispatcher()->killTimer(running->second.qtTimer);
        idOfQtTimer.erase(running->second.qtTimer);
        running->second = TimerRecord{qtTimer, std::move(proc)};
    } else {
        id = ++lastId;
        timers.emplace(id, TimerRecord{qtTimer, std::move(proc)});
    }
    idOfQtTimer[qtTimer] = id;
    return id;
}

bool killThreadTimer(std::uintptr_t id) {
    if (!isMainThread()) {
        errno = EPERM;
        return false;
    }
    auto running = timers.find(id);
    if (running == timers.end()) {
        errno = EINVAL;
        return false;
    }
    // The dispatcher goes with the application object; the records are still erased then.
    if (Detail::dispatcher()) Detail::dispatcher()->killTimer(running->second.qtTimer);
    idOfQtTimer.erase(running->second.qtTimer);
    timers.erase(running);
    return true;
}

}  // namespace Platform::Ui
