// A termination signal during an export, on a program of its own: the probe runs the program's services
// with a long AVI or PNG sequence export, and the test sends it SIGTERM.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ProbeProcess.h"

namespace {

using namespace ProbeTest;

class ExportTerminationTest : public ::testing::Test {
protected:
    ProbeTest::ProbeProcess probe{"mobrix_export_probe"};
};

std::uint32_t u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Ends the probe's export with SIGTERM: the export is cancelled without a question, the program waits for
// it, writes the modified project as a backup and ends with status 0.
void endTheExportWithSigterm(ProbeProcess& probe, const std::vector<std::string>& arguments) {
    ASSERT_TRUE(fs::exists(probe.probe)) << probe.probe;
    ASSERT_TRUE(probe.start(arguments));
    ASSERT_TRUE(probe.waitForFile(probe.work() / "started", 60s)) << probe.errors();
    ASSERT_TRUE(probe.waitUntilCaught(SIGTERM, 30s));
    // Some frames are written before the signal.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(kill(probe.pid, SIGTERM), 0);
    const std::optional<int> status = probe.waitForExit(60s);
    ASSERT_TRUE(status) << "the program did not end after SIGTERM";
    EXPECT_EQ(*status, 0) << probe.errors();

    const std::vector<fs::path> backups = probe.filesIn(probe.work() / "data" / "Backup", "AutoBackup_");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_GT(fs::file_size(backups[0]), 0u);

    const std::vector<fs::path> logs = probe.filesIn(probe.work() / "data" / "Log", "");
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = ::Test::TempDir::read(logs[0]);
    EXPECT_EQ(log.find("ファイル出力を中断"), std::string::npos) << "no question was asked:\n" << log;
    const std::size_t cancel = log.find("export file cancel");
    const std::size_t backup = log.find("termination signal: modified project backup : ");
    ASSERT_NE(cancel, std::string::npos) << log;
    ASSERT_NE(backup, std::string::npos) << log;
    EXPECT_LT(cancel, backup) << "the backup follows the end of the export";
    EXPECT_EQ(log.find("export file complete"), std::string::npos);
}

// The signal passes the export's input lock; the AVI holds what was written.
TEST_F(ExportTerminationTest, SigtermDuringAnExportCancelsItBacksUpAndEndsWithZero) {
    endTheExportWithSigterm(probe, {"avi"});
    if (HasFatalFailure()) return;

    // The cancelled AVI is complete: its RIFF size is the file's, its header counts the frames written.
    const std::string avi = ::Test::TempDir::read(probe.work() / "out.avi");
    ASSERT_GT(avi.size(), 2048u);
    EXPECT_EQ(avi.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(avi, 4) + 8, avi.size());
    EXPECT_GT(u32(avi, 32 + 16), 0u) << "frames written";
    EXPECT_LT(u32(avi, 32 + 16), 200001u);
    EXPECT_NE(avi.find("idx1"), std::string::npos);
}

// A PNG sequence, whose files are written by a thread of their own behind the encoders: the program still
// ends, and the files on disk are the first frames, each a whole PNG file.
TEST_F(ExportTerminationTest, SigtermDuringASequenceEndsWithTheFirstFramesWrittenWhole) {
    endTheExportWithSigterm(probe, {"sequence"});
    if (HasFatalFailure()) return;

    std::vector<std::string> names;
    for (const fs::path& file : probe.filesIn(probe.work() / "frames", "frame")) {
        const std::string png = ::Test::TempDir::read(file);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << file;
        EXPECT_NE(png.find("IEND"), std::string::npos) << file;
        names.push_back(file.filename().string());
    }
    ASSERT_FALSE(names.empty()) << "frames written";
    std::sort(names.begin(), names.end());
    // Numbered from the first frame of the range with no gap: the digits before the extension count up.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::size_t dot = name.rfind('.');
        std::size_t first = dot;
        while (first > 0 && std::isdigit(static_cast<unsigned char>(name[first - 1]))) --first;
        ASSERT_LT(first, dot) << name;
        EXPECT_EQ(std::stoul(name.substr(first, dot - first)), i) << name;
    }
}

}  // namespace
