#pragma once
// The folder of the built program (bin/ of the build), where its shipped system.conf and style.conf lie:
// MOBRIX_APP_DIR when the test runner sets it, else the bin/ beside the test program's own folder.

#include <cstdlib>
#include <filesystem>

namespace Test {

inline std::filesystem::path appFolder() {
    const char* variable = std::getenv("MOBRIX_APP_DIR");
    return variable ? std::filesystem::path(variable)
                    : std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
}

}  // namespace Test
