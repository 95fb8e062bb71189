#include "platform/os/SystemInfo.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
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

std::optional<std::uint64_t> installedMemoryKilobytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        if (errno == 0) errno = ENOSYS;
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 1024u;
}

std::optional<std::uint64_t> processResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!(statm >> size >> resident) || pageSize <= 0) {
        if (errno == 0) errno = ENOENT;
        return std::nullopt;
    }
    return resident * static_cast<std::uint64_t>(pageSize);
}

std::optional<std::uint64_t> availableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kilobytes = 0;
        if (fields >> key >> kilobytes && key == "MemAvailable:") return kilobytes * 1024u;
    }
    if (errno == 0) errno = ENOENT;
    return std::nullopt;
}

}  // namespace Platform::Os
