#pragma once
// The invariant check of the fuzz inputs: a broken invariant aborts, which both libFuzzer and the corpus
// replay report with the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace FuzzCheck {

inline void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

}  // namespace FuzzCheck
