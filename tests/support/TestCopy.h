#pragma once
// Runs one test of this test program again in a copy of the program, for checks that need a process of
// their own (a niced start, rights given up): the copy finds `variable` set to 1 in its environment and
// runs only `test`.

#include <functional>
#include <string>

namespace Test {

// The copy's exit status; -1 when it could not be started or did not exit by itself. `beforeStart` runs in
// the copy between fork and exec, so it may only make system calls (and its failure ends the copy with
// status 3).
int runTestInCopy(const std::string& test, const char* variable, const std::function<bool()>& beforeStart = {});

}  // namespace Test
