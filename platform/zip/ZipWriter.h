#pragma once
// Writing a new zip archive: files and folders are collected and the archive is written by commit().
// Used to build packages and test archives. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/HResult.h"

namespace Platform::Zip {

using Platform::Os::HResult;

class Writer {
public:
    Writer();
    ~Writer();  // discards an archive that was not committed
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Starts a new archive at path (native, UTF-8), replacing an existing file when committed.
    HResult create(const std::string& path);
    // name: UTF-8 with "/" between levels, stored with the UTF-8 flag unless legacyName is set, in which
    // case the bytes are stored as they are without it (as older tools on Windows wrote them). hidden
    // gives the entry the Windows hidden attribute.
    HResult addFile(const std::string& name, const std::string& bytes, bool hidden = false, bool legacyName = false);
    // A folder entry; name ends in "/".
    HResult addFolder(const std::string& name, bool hidden = false);
    HResult commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Platform::Zip
