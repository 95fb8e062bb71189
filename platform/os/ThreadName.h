#pragma once
// The calling thread's name as debuggers, top and the crash reports show it.
// Thread-safe: each call affects only the calling thread.

#include <string>
#include <string_view>

namespace Platform::Os {

// Names the calling thread; the kernel keeps at most 15 bytes, so a longer name is cut (never inside a
// UTF-8 sequence). Returns false when the name was rejected.
bool setCurrentThreadName(std::string_view name);
// The calling thread's name, empty when it cannot be read.
std::string currentThreadName();

}  // namespace Platform::Os
