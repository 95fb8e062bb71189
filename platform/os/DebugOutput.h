#pragma once
// Text for an attached debugger: written to standard error while a tracer (gdb, strace) is attached,
// dropped otherwise. Thread-safe.

#include <string_view>

namespace Platform::Os {

bool debuggerAttached();
void debugOutput(std::string_view text);

}  // namespace Platform::Os
