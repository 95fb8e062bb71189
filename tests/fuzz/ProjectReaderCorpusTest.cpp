// Replays the fuzzing corpus of the project and scene readers as an ordinary test, so that every build
// runs the inputs that once found a fault (and the seeds) through the readers' invariants.
#include <gtest/gtest.h>

#include "ProjectReaderInput.h"
#include "fuzz/CorpusReplay.h"

#ifndef MOBRIX_FUZZ_CORPUS
#error "MOBRIX_FUZZ_CORPUS names the corpus folder"
#endif

TEST(ProjectReaderCorpus, EveryInputReadsWithoutBreakingAnInvariant) {
    EXPECT_GE(FuzzCorpus::replay(MOBRIX_FUZZ_CORPUS, FuzzInput::run), 10u);
}

TEST(ProjectReaderCorpus, AnInputsScratchFolderIsRemovedWhenTheProcessExits) {
    EXPECT_TRUE(FuzzCorpus::leavesNoScratchFolder("project", FuzzInput::run));
}
