#pragma once
// Folders and file-system queries: listings, folder creation, the program's and the user's folders,
// deletion and copies. Paths are UTF-8 with '/' separators. Functions that can fail return 0 or a Windows
// error number (platform/os/HResult.h). Thread-safe.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Os {

struct DirectoryEntry {
    std::string name;
    bool directory = false;
    bool regular = false;  // a regular file: not a folder, pipe, socket or device
    std::uint64_t size = 0;
    std::uint64_t lastWriteTime = 0;  // 100-nanosecond units since 1601-01-01 UTC
};

// The entries of a folder ("." and ".." left out), in the order the file system gives them; symbolic links
// count as what they point to, and broken ones are left out. False when the folder cannot be read.
bool listDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries);

// Creates the folder and its missing parents: 0 when created, ERROR_ALREADY_EXISTS when it was there as a
// folder, another error otherwise (ERROR_FILE_EXISTS when a file holds its name).
std::int32_t createDirectories(const std::string& path);

bool exists(const std::string& path);
bool isDirectory(const std::string& path);

// Removes a file. ERROR_SHARING_VIOLATION while a FileStream of the program holds it open.
std::int32_t removeFile(const std::string& path);
// Copies a file, replacing the target as FileStream::Replace does.
std::int32_t copyFile(const std::string& from, const std::string& to);

// The full path of the running program.
std::int32_t executablePath(std::string& path);
// The user's home folder: $HOME when it is an absolute path, else the account's own folder; no trailing
// separator.
std::int32_t userHomeFolder(std::string& path);
// The per-user folder for application data: $XDG_DATA_HOME, else ~/.local/share.
std::int32_t userDataFolder(std::string& path);

}  // namespace Platform::Os
