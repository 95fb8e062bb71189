#pragma once
// Component::ShownTimer: the refresh timer of a panel that works only while it is shown: started with its
// interval and handler (served on the main thread through the main loop's wait list) when the panel shows,
// stopped when it hides. Its destructor stops it and logs a failing cancel instead of throwing. Main thread.

#include <cstdint>
#include <functional>

#include "system/SyncTimer.h"

namespace Component {

class ShownTimer {
public:
    // place names the owner in the log line of a failing cancel at destruction.
    explicit ShownTimer(const char* place) : place_(place) {}
    ~ShownTimer();
    ShownTimer(const ShownTimer&) = delete;
    ShownTimer& operator=(const ShownTimer&) = delete;

    // Starts (first tick after intervalMs, then every intervalMs) or stops the timer; nothing when it is
    // already so. True when the state changed.
    bool setRunning(bool run, std::uint32_t intervalMs, std::function<void()> tick);
    bool running() const { return running_; }

private:
    void stop();

    const char* place_;
    Sync::Timer timer_;
    bool running_ = false;
};

}  // namespace Component
