/*
 * Answers questions about the processor and memory from the CPUID instruction, sysconf and the
 * kernel's text files under /proc and /sys. Each query reads its source afresh, and nothing is
 * kept between calls. Two of them combine sources: the processor name falls back from CPUID to
 * /proc/cpuinfo, and installed memory is the larger of the listed blocks and the managed pages.
 */
#include "platform/os/SystemInfo.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace Platform::Os {

namespace {

std::string cpuinfoModelName() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        for (const char* key : {"model name", "Model", "Hardware", "cpu model"}) {
            const std::size_t length = std::strlen(key);
            if (line.compare(0, length, key) != 0) continue;
            const std::size_t colon = line.find(':', length);
            // Only blanks may stand between key and colon, so a longer key that merely begins with
            // this one is passed over.
            if (colon == std::string::npos || line.find_first_not_of(" \t", length) != colon) continue;
            std::size_t start = colon + 1;
            if (start < line.size() && line[start] == ' ') ++start;
            return line.substr(start);
        }
    }
    return {};
}

}  // namespace

std::string processorName() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned int regs[4] = {};
    // The first leaf returns the highest extended leaf in regs[0]; the brand string needs all of
    // 0x80000002 to 0x80000004, 16 bytes each.
    if (__get_cpuid(0x80000000u, &regs[0], &regs[1], &regs[2], &regs[3]) && regs[0] >= 0x80000004u) {
        char brand[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
            std::memcpy(brand + leaf * 16, regs, 16);
        }
        return std::string(brand, strnlen(brand, 48));
    }
#endif
    return cpuinfoModelName();
}

std::optional<std::uint64_t> memoryBlocksKilobytes(const std::string& folder) {
    std::ifstream sizeFile(folder + "/block_size_bytes");
    std::string hex;
    if (!(sizeFile >> hex)) return std::nullopt;
    char* end = nullptr;
    // Base 16 without a prefix: "8000000" is 134217728 bytes, or 131072 kilobytes, so 64 such
    // blocks give 8388608 kilobytes (8 GB).
    const unsigned long long blockBytes = std::strtoull(hex.c_str(), &end, 16);
    if (blockBytes == 0 || end == hex.c_str() || *end != '\0') return std::nullopt;
    std::uint64_t blocks = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), last; !error && entry != last;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // "memory12" counts; plain "memory" fails the length test, and a name with anything but
        // digits after the prefix is no block.
        if (name.size() > 6 && name.compare(0, 6, "memory") == 0 &&
            name.find_first_not_of("0123456789", 6) == std::string::npos)
            ++blocks;
    }
    if (blocks == 0) return std::nullopt;
    return blocks * (static_cast<std::uint64_t>(blockBytes) / 1024u);
}

std::optional<std::uint64_t> installedMemoryKilobytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        if (errno == 0) errno = ENOSYS;
        return std::nullopt;
    }
    // Widened before multiplying, since the byte count can exceed a 32-bit long.
    const std::uint64_t managed = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 1024u;
    // The kernel keeps part of the memory for itself and the firmware; the blocks it lists are what is
    // installed. Without them (a kernel without memory hot-plug) the managed pages stand in.
    const std::optional<std::uint64_t> blocks = memoryBlocksKilobytes("/sys/devices/system/memory");
    return blocks && *blocks > managed ? *blocks : managed;
}

std::optional<std::uint64_t> processResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!(statm >> size >> resident) || pageSize <= 0) {
        if (errno == 0) errno = ENOENT;
        return std::nullopt;
    }
    // statm counts in pages, its second field being the resident ones: 2560 pages of 4096 bytes
    // give 10485760.
    return resident * static_cast<std::uint64_t>(pageSize);
}

std::optional<std::uint64_t> availableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kilobytes = 0;
        // The key is read up to the blank, so it keeps its colon.
        if (fields >> key >> kilobytes && key == "MemAvailable:") return kilobytes * 1024u;
    }
    if (errno == 0) errno = ENOENT;
    return std::nullopt;
}

}  // namespace Platform::Os
