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

// Physical memory installed, in kilobytes: the memory blocks the kernel lists (an 8 GB machine gives 8 GB,
// not the somewhat smaller amount the kernel keeps for programs), never less than the pages it manages;
// empty (errno set) when it cannot be queried.
std::optional<std::uint64_t> installedMemoryKilobytes();
// The memory blocks listed in a folder laid out as /sys/devices/system/memory (block_size_bytes in
// hexadecimal and one memoryN folder per block, online or not), in kilobytes; empty when it lists none.
std::optional<std::uint64_t> memoryBlocksKilobytes(const std::string& folder);

// The memory the process has resident (its working set), in bytes; empty (errno set) when unknown.
std::optional<std::uint64_t> processResidentBytes();

// The physical memory still available to programs, in bytes; empty (errno set) when unknown.
std::optional<std::uint64_t> availableMemoryBytes();

}  // namespace Platform::Os
