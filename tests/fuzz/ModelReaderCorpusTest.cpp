// Replays the OBJ/MTL reader's fuzzing corpus as an ordinary test: the seeds and every input that once
// found a fault go through the reader and its invariants in every build.
#include <gtest/gtest.h>

#include "ModelReaderInput.h"
#include "fuzz/CorpusReplay.h"

#ifndef MOBRIX_MODEL_CORPUS
#error "MOBRIX_MODEL_CORPUS names the corpus folder"
#endif

TEST(ModelReaderCorpus, EveryInputReadsWithoutBreakingAnInvariant) {
    EXPECT_GE(FuzzCorpus::replay(MOBRIX_MODEL_CORPUS, ModelFuzzInput::run), 4u);
}

TEST(ModelReaderCorpus, AnInputsScratchFolderIsRemovedWhenTheProcessExits) {
    EXPECT_TRUE(FuzzCorpus::leavesNoScratchFolder("model", ModelFuzzInput::run));
}
