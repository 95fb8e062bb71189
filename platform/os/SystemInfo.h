#pragma once
// Facts about the machine that the start-up log, the cache-size dialog and the system information panel
// show. Thread-safe.

#include <cstdint>
#include <optional>
#include <string>

namespace Platform::Os {

// The processor's brand string as the processor reports it (on x86 the 48 bytes of the extended
// identification leaves up to the first zero, blanks kept); elsewhere the "model name" of /proc/cpuinfo.
// Empty when the machine does not tell.
std::string processorName();

// Physical memory installed, in kilobytes; empty (errno set) when it cannot be queried.
std::optional<std::uint64_t> installedMemoryKilobytes();

// The memory the process has resident (its working set), in bytes; empty (errno set) when unknown.
std::optional<std::uint64_t> processResidentBytes();

// The physical memory still available to programs, in bytes; empty (errno set) when unknown.
std::optional<std::uint64_t> availableMemoryBytes();

}  // namespace Platform::Os
