// Replays the media readers' fuzzing corpus as an ordinary test: the seeds and every input that once
// found a fault go through the readers and their invariants in every build.
#include <gtest/gtest.h>

#include "MediaReaderInput.h"
#include "fuzz/CorpusReplay.h"

#ifndef MOBRIX_MEDIA_CORPUS
#error "MOBRIX_MEDIA_CORPUS names the corpus folder"
#endif

TEST(MediaReaderCorpus, EveryInputReadsWithoutBreakingAnInvariant) {
    EXPECT_GE(FuzzCorpus::replay(MOBRIX_MEDIA_CORPUS, FuzzInput::run), 4u);
}

TEST(MediaReaderCorpus, AnInputsScratchFolderIsRemovedWhenTheProcessExits) {
    EXPECT_TRUE(FuzzCorpus::leavesNoScratchFolder("media", FuzzInput::run));
}
