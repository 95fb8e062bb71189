#pragma once
// What the fuzz inputs share: the invariant check (a broken invariant aborts, which both libFuzzer and the
// corpus replay report with the input that broke it) and the silenced log.

#include <cstdio>
#include <cstdlib>

#include "system/Log.h"

namespace FuzzCheck {

inline void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

// Sends the log nowhere from the first call on: the readers' WARN lines would flood the fuzzer's output.
inline void silenceLog() {
    static const bool silenced = [] {
        System::Log::setHandler([](const System::Log::Type&, const char*, const char*) {});
        return true;
    }();
    (void)silenced;
}

}  // namespace FuzzCheck
