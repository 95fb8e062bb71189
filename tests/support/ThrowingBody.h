#pragma once
// A test body run where the program would run its own code (its message loop, a begin handler) must not
// have its exception taken by the program's own handling: the program would show it as a box answered at
// once, end as usual, and the test would pass without the checks the throw skipped. The body runs here
// instead; what it throws fails the test with its text, and the program goes on to its orderly end.

#include <gtest/gtest.h>

#include <exception>
#include <functional>

namespace Test {

inline void runFailingOnThrow(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& exception) {
        ADD_FAILURE() << "the test body threw: " << exception.what();
    } catch (...) {
        ADD_FAILURE() << "the test body threw something that is not a std::exception";
    }
}

}  // namespace Test
