#pragma once
// A test body run where the program would run its own code (its message loop, a begin handler) must not
// have its exception taken by the program's own handling: the program would show it as a box answered at
// once, end as usual, and the test would pass without the checks the throw skipped. The body runs here
// instead; what it throws fails the test with its text, and the program goes on to its orderly end.

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>

namespace Test {

// What a body throws to end the program at once, as a failing begin handler would; the fixtures let it
// through to the program.
struct EndProgram : std::runtime_error {
    EndProgram() : std::runtime_error("done") {}
};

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
