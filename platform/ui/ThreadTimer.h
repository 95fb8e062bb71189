#pragma once
// Window-less timers of the main thread, driven by its message loop.
//
// A timer fires its procedure with its id every interval while the loop runs; it does not fire while the
// main thread is busy, and periods missed meanwhile do not queue up. Main thread only.

#include <cstdint>
#include <functional>

namespace Platform::Ui {

using ThreadTimerProc = std::function<void(std::uintptr_t id)>;

// Intervals are kept between these bounds, as the desktop's timers are.
inline constexpr std::uint32_t kMinimumTimerInterval = 10;
inline constexpr std::uint32_t kMaximumTimerInterval = 0x7FFFFFFF;

// With the id of a running timer: re-arms it with the new interval and procedure and returns the same id.
// Otherwise (0 or an unknown id) starts a new timer and returns its new id, never one used before.
// 0 on failure (not the main thread, no window system), with errno set.
std::uintptr_t setThreadTimer(std::uintptr_t id, std::uint32_t milliseconds, ThreadTimerProc proc);
// Stops a running timer; false (errno EINVAL) when no timer has that id.
bool killThreadTimer(std::uintptr_t id);

}  // namespace Platform::Ui
