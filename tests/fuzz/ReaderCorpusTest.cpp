// Replays one reader's fuzzing corpus as an ordinary test, made once per reader: the seeds and every
// input that once found a fault go through the reader and its invariants in every build. The compile
// definitions name the input header, its run function, the suite and the corpus folder.
#include <gtest/gtest.h>

#include MOBRIX_FUZZ_INPUT
#include "fuzz/CorpusReplay.h"

TEST(MOBRIX_FUZZ_SUITE, EveryInputReadsWithoutBreakingAnInvariant) {
    EXPECT_GE(FuzzCorpus::replay(MOBRIX_FUZZ_CORPUS, MOBRIX_FUZZ_RUN), 4u);
}
