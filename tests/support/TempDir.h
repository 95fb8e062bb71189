#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at destruction.

#include <filesystem>
#include <string>

namespace Test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a file inside the folder.
    std::filesystem::path file(const std::string& name) const { return path_ / name; }
    // Writes bytes to a file inside the folder (creating sub-folders) and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;
    // Reads a whole file as bytes; empty when it cannot be read.
    static std::string read(const std::filesystem::path& file);

private:
    std::filesystem::path path_;
};

}  // namespace Test
