#pragma once
// Figures the benchmarks that run the renderer print: the process's and single threads' CPU time (from
// getrusage and /proc), the peak RSS, the pass profile's sums, and the disk's rate.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/gpu/PassProfile.h"

namespace Bench {

// CPU time of the whole process (every thread: the software rasterizer's too), in seconds.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of the threads whose name (in /proc, its first 15 bytes) begins with prefix, in seconds.
inline double threadSeconds(const std::string& prefix) {
    double seconds = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::FILE* comm = std::fopen((task.path() / "comm").c_str(), "r");
        if (!comm) continue;
        char name[32] = {};
        const bool read = std::fgets(name, sizeof name, comm) != nullptr;
        std::fclose(comm);
        if (!read || std::string(name).rfind(prefix, 0) != 0) continue;
        std::FILE* stat = std::fopen((task.path() / "stat").c_str(), "r");
        if (!stat) continue;
        char line[1024] = {};
        const bool got = std::fgets(line, sizeof line, stat) != nullptr;
        std::fclose(stat);
        // Fields 14 and 15 (user and system ticks) follow the name in parentheses, which may hold spaces.
        const char* rest = got ? std::strrchr(line, ')') : nullptr;
        unsigned long long user = 0, system = 0;
        if (rest && std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) == 2)
            seconds += static_cast<double>(user + system) / static_cast<double>(ticks);
    }
    return seconds;
}

inline long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The drawing thread ("RenderObjectWorkerVideo"): the serial part of a frame, during which the software
// rasterizer's threads mostly wait.
inline double drawingThreadSeconds() { return threadSeconds("RenderObjectWor"); }

// The profile's sums a pass kind, per frame, largest first; the last line compares their total with the
// frame time (the rest is work outside the drawing thread's passes: the walk, the writer, waits).
inline void printProfile(std::int32_t frames, double seconds) {
    const std::vector<Platform::Gpu::PassProfile::Sum> sums = Platform::Gpu::PassProfile::sums();
    std::printf("%-60s %8s %12s %12s\n", "pass kind", "count", "wall ms/fr", "GPU ms/fr");
    double wall = 0, gpu = 0;
    for (const auto& sum : sums) {
        const double w = sum.wallNs / 1e6 / frames, g = sum.gpuNs / 1e6 / frames;
        wall += w;
        gpu += g;
        std::printf("%-60s %8llu %12.2f %12.2f\n", sum.kind.c_str(), static_cast<unsigned long long>(sum.count), w, g);
    }
    std::printf("%-60s %8s %12.2f %12.2f   (frame time %.2f ms)\n", "all passes", "", wall, gpu,
                seconds * 1000 / frames);
}

// The seconds a plain sequential write of bytes (zeros) into a new file at path takes, with the one flush
// at its end: through the system's cache a megabyte a call, as "dd bs=1M conv=fsync" writes, or (direct)
// past it in aligned blocks of 8 MiB, as "dd bs=8M oflag=direct conv=fsync" writes, which is the disk's own
// rate when making the cache's pages costs more than the disk takes. The file is removed afterwards.
// Empty when the write fails.
inline std::optional<double> diskSeconds(const std::filesystem::path& path, std::uint64_t bytes, bool direct) {
    const std::size_t blockBytes = direct ? std::size_t(8) << 20 : std::size_t(1) << 20;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (direct ? O_DIRECT : 0), 0600);
    if (fd < 0) return std::nullopt;
    void* block = std::aligned_alloc(4096, blockBytes);
    if (!block) {
        ::close(fd);
        return std::nullopt;
    }
    std::memset(block, 0, blockBytes);
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t done = 0; ok && done < bytes;) {
        const ssize_t n = ::write(fd, block, blockBytes);
        ok = n > 0;
        if (ok) done += static_cast<std::uint64_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);
    std::free(block);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (!ok) return std::nullopt;
    return seconds;
}

}  // namespace Bench
