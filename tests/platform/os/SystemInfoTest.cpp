#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/SystemInfo.h"

namespace {

std::uint64_t memTotalKilobytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    while (meminfo >> key >> value) {
        if (key == "MemTotal:") return value;
        meminfo.ignore(1 << 10, '\n');
    }
    return 0;
}

TEST(SystemInfo, InstalledMemoryMatchesTheKernelsCount) {
    const auto installed = Platform::Os::installedMemoryKilobytes();
    ASSERT_TRUE(installed.has_value());
    const std::uint64_t total = memTotalKilobytes();
    ASSERT_GT(total, 0u);
    // Both count the same pages; they may differ only by rounding.
    EXPECT_NEAR(static_cast<double>(*installed), static_cast<double>(total), 8.0);
}

TEST(SystemInfo, ProcessorNameIsTheBrandText) {
    const std::string name = Platform::Os::processorName();
    ASSERT_FALSE(name.empty());
    EXPECT_LE(name.size(), 48u);
    EXPECT_EQ(name.find('\0'), std::string::npos);
#if defined(__x86_64__) || defined(__i386__)
    // The kernel reports the same brand string, with the blanks squeezed.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, model;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    auto squeeze = [](const std::string& text) {
        std::istringstream words(text);
        std::string word, joined;
        while (words >> word) joined += (joined.empty() ? "" : " ") + word;
        return joined;
    };
    if (!model.empty()) {
        EXPECT_EQ(squeeze(name), squeeze(model));
    }
#endif
}

TEST(SystemInfo, ResidentAndAvailableMemoryAreWithinTheInstalledMemory) {
    const auto installed = Platform::Os::installedMemoryKilobytes();
    const auto resident = Platform::Os::processResidentBytes();
    const auto available = Platform::Os::availableMemoryBytes();
    ASSERT_TRUE(installed && resident && available);
    const std::uint64_t installedBytes = *installed * 1024u;
    EXPECT_GT(*resident, 0u);
    EXPECT_LT(*resident, installedBytes);
    EXPECT_GT(*available, 0u);
    EXPECT_LE(*available, installedBytes);
    // Touching 64 MiB makes them resident.
    std::string block(64u << 20, 'x');
    const auto grown = Platform::Os::processResidentBytes();
    ASSERT_TRUE(grown);
    EXPECT_GE(*grown + (8u << 20), *resident + block.size());
    EXPECT_EQ(block[block.size() / 2], 'x');
}

}  // namespace
