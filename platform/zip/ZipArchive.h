#pragma once
// Read access to a zip archive: its entries in archive order with their names, sizes and attributes, and
// a stream over one entry's uncompressed bytes. Names are UTF-8 as stored, with "/" between levels;
// names stored without the UTF-8 flag that are not valid UTF-8 are read in code page 932 (the code page
// of the archives this program installs), else in code page 437.
// Failures are HRESULT-like codes of platform/os/HResult.h. An Archive and its streams are used by one
// thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/HResult.h"

namespace Platform::Zip {

using Platform::Os::HResult;

struct EntryInfo {
    std::string name;        // UTF-8, "/" between levels; a folder entry ends in "/"
    std::uint64_t size = 0;  // uncompressed size in bytes
    bool folder = false;
    bool hidden = false;  // the Windows hidden attribute of archives made on Windows
};

class Archive {
public:
    Archive();
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Which step of open failed: reaching the file, or reading it as an archive.
    enum class OpenStep { File, Archive };

    // Opens the archive file read-only (closing one that is open). path is a native path in UTF-8.
    HResult open(const std::string& path, OpenStep& failedStep);
    void close();
    bool isOpen() const;

    std::uint64_t entryCount() const;
    HResult entryInfo(std::uint64_t index, EntryInfo& out) const;

private:
    friend class EntryStream;
    struct State;
    std::unique_ptr<State> state_;
};

// The uncompressed bytes of one entry, read front to back.
class EntryStream {
public:
    EntryStream();
    ~EntryStream();
    EntryStream(const EntryStream&) = delete;
    EntryStream& operator=(const EntryStream&) = delete;

    // The archive must stay open while the stream is.
    HResult open(Archive& archive, std::uint64_t index);
    void close();
    // Reads up to size bytes; got is 0 at the end of the entry. A damaged entry (bad checksum, bad
    // compressed data) fails instead of returning wrong bytes.
    HResult read(void* buffer, std::size_t size, std::size_t& got);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Platform::Zip
