// Replays the media readers' fuzzing corpus as an ordinary test: the seeds and every input that once
// found a fault go through the readers and their invariants in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "MediaReaderInput.h"

#ifndef MOBRIX_MEDIA_CORPUS
#error "MOBRIX_MEDIA_CORPUS names the corpus folder"
#endif

TEST(MediaReaderCorpus, EveryInputReadsWithoutBreakingAnInvariant) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MOBRIX_MEDIA_CORPUS)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FuzzInput::run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++count;
    }
    EXPECT_GE(count, 4u);
}
