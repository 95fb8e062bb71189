// Replays the fuzzing corpus of the project and scene readers as an ordinary test, so that every build
// runs the inputs that once found a fault (and the seeds) through the readers' invariants.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ProjectReaderInput.h"

#ifndef MOBRIX_FUZZ_CORPUS
#error "MOBRIX_FUZZ_CORPUS names the corpus folder"
#endif

TEST(ProjectReaderCorpus, EveryInputReadsWithoutBreakingAnInvariant) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MOBRIX_FUZZ_CORPUS)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FuzzInput::run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++count;
    }
    EXPECT_GE(count, 10u);
}
