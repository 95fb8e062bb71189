#pragma once
// The folder of the built program (bin/ of the build), where its shipped system.conf and style.conf lie:
// MOBRIX_APP_DIR when the test runner sets it, else the bin/ beside the test program's own folder. And a
// program folder of a test's own that holds those files, for tests that start the program's services.

#include <cstdlib>
#include <filesystem>

#include "system/FileName.h"
#include "system/Utf8.h"

namespace Test {

inline std::filesystem::path appFolder() {
    const char* variable = std::getenv("MOBRIX_APP_DIR");
    return variable ? std::filesystem::path(variable)
                    : std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
}

// The data folder, the shipped system.conf and, unless the test writes a style of its own, the shipped
// style.conf in the folder, which becomes the installation folder of the path variables.
inline void makeProgramFolder(const std::filesystem::path& folder, bool shippedStyle = true) {
    std::filesystem::create_directories(folder / "data");
    std::filesystem::copy_file(appFolder() / "system.conf", folder / "system.conf");
    if (shippedStyle) std::filesystem::copy_file(appFolder() / "style.conf", folder / "style.conf");
    System::FileName::initializeVariableList(System::utf8ToWide(folder.string()));
}

}  // namespace Test
