#pragma once
// Replays a fuzzing corpus folder as an ordinary test: every file's bytes go through the fuzz input in
// every build, each under a trace naming the file. Returns how many files were read.
// leavesNoScratchFolder runs one input in a fresh process of the test that then ends as a test or fuzzing
// run does, and tells whether that process's scratch folder is gone afterwards.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "ScratchFolder.h"

namespace FuzzCorpus {

template <typename Run>
std::size_t replay(const std::filesystem::path& folder, Run run) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++count;
    }
    return count;
}

// The variable that tells a test started by leavesNoScratchFolder that it is the child.
inline constexpr const char* kProbeVariable = "MOBRIX_FUZZ_SCRATCH_PROBE";

template <typename Run>
::testing::AssertionResult leavesNoScratchFolder(const std::string& name, Run run) {
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = std::string(test.test_suite_name()) + "." + test.name();
    const char* probe = std::getenv(kProbeVariable);
    if (probe && self == probe) {
        // The child: one input, whose folder stands until the process ends.
        const std::string input = "input";
        run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        if (std::filesystem::exists(FuzzScratch::pathOf(name, ::getpid()))) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the input made no folder " << FuzzScratch::pathOf(name, ::getpid());
    }
    // The parent: this test again in a fresh process, which ends as a test run (or a fuzzing run) does.
    std::string filter = "--gtest_filter=" + self;
    std::string exe = "/proc/self/exe";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) variables.emplace_back(*v);
    variables.push_back(std::string(kProbeVariable) + "=" + self);
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::fflush(nullptr);
    ::pid_t child = 0;
    if (::posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return ::testing::AssertionFailure() << "the child did not start";
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "waitpid failed";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the child failed (status " << status << ")";
    const std::filesystem::path folder = FuzzScratch::pathOf(name, child);
    if (!std::filesystem::exists(folder)) return ::testing::AssertionSuccess();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return ::testing::AssertionFailure() << folder << " was left behind";
}

}  // namespace FuzzCorpus
