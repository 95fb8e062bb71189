#pragma once
// The folder of this process for the files one fuzz input writes, made on first use and removed when the
// process exits (libFuzzer ends a bounded run with exit(), so its static objects are destroyed too). Each
// reader names its own folder; the process id keeps parallel runs apart.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace FuzzScratch {

// Where a process with this id keeps the scratch files of the reader `name`.
inline std::filesystem::path pathOf(const std::string& name, ::pid_t pid) {
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    return base / ("mobrix-" + name + "-fuzz-" + std::to_string(pid));
}

class Folder {
public:
    explicit Folder(const std::string& name) : path(pathOf(name, ::getpid())) {
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::filesystem::path path;
};

}  // namespace FuzzScratch
