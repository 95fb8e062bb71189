#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/SystemInfo.h"
#include "support/TempDir.h"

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

// The installed memory is what the memory blocks add up to: more than the pages the kernel leaves to
// programs, which a machine with 8 GB installed shows as somewhat less than 8 GB.
TEST(SystemInfo, InstalledMemoryIsTheMemoryBlocksNeverLessThanTheKernelsCount) {
    const auto installed = Platform::Os::installedMemoryKilobytes();
    ASSERT_TRUE(installed.has_value());
    const std::uint64_t total = memTotalKilobytes();
    ASSERT_GT(total, 0u);
    EXPECT_GE(*installed + 8, total);
    const auto blocks = Platform::Os::memoryBlocksKilobytes("/sys/devices/system/memory");
    if (blocks && *blocks > total) {
        EXPECT_EQ(*installed, *blocks);
    } else {
        EXPECT_NEAR(static_cast<double>(*installed), static_cast<double>(total), 8.0);
    }
}

// A 32 GB machine in 128 MB blocks, one of them offline: 32768 MB; what is no block is not counted, and a
// folder without a readable block size or without blocks tells nothing.
TEST(SystemInfo, MemoryBlocksAddUpEveryListedBlock) {
    ::Test::TempDir machine;
    machine.write("block_size_bytes", "8000000\n");
    for (int block = 0; block < 256; ++block)
        machine.write("memory" + std::to_string(block) + "/state", block == 7 ? "offline\n" : "online\n");
    for (const char* other : {"auto_online_blocks", "memory_tiers/x", "memoryX/state", "memory/state", "probe"})
        machine.write(other, "online\n");
    EXPECT_EQ(Platform::Os::memoryBlocksKilobytes(machine.path().string()),
              std::optional<std::uint64_t>(32768u * 1024u));

    for (const char* size : {"", "zz", "0", "8000000x"}) {
        ::Test::TempDir odd;
        if (*size) odd.write("block_size_bytes", size);
        odd.write("memory0/state", "online\n");
        EXPECT_EQ(Platform::Os::memoryBlocksKilobytes(odd.path().string()), std::nullopt) << size;
    }
    ::Test::TempDir empty;
    empty.write("block_size_bytes", "8000000\n");
    EXPECT_EQ(Platform::Os::memoryBlocksKilobytes(empty.path().string()), std::nullopt);
    EXPECT_EQ(Platform::Os::memoryBlocksKilobytes((empty.path() / "absent").string()), std::nullopt);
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
