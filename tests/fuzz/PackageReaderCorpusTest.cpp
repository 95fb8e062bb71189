// Replays the package reader's fuzzing corpus as an ordinary test: the seeds and every input that once
// found a fault go through the reader and its invariants in every build.
#include <gtest/gtest.h>

#include "PackageReaderInput.h"
#include "fuzz/CorpusReplay.h"

#ifndef MOBRIX_PACKAGE_CORPUS
#error "MOBRIX_PACKAGE_CORPUS names the corpus folder"
#endif

TEST(PackageReaderCorpus, EveryInputReadsWithoutBreakingAnInvariant) {
    EXPECT_GE(FuzzCorpus::replay(MOBRIX_PACKAGE_CORPUS, PackageFuzzInput::run), 4u);
}

TEST(PackageReaderCorpus, AnInputsScratchFolderIsRemovedWhenTheProcessExits) {
    EXPECT_TRUE(FuzzCorpus::leavesNoScratchFolder("package", PackageFuzzInput::run));
}
