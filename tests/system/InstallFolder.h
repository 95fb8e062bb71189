#pragma once
// A program folder of a test's own: %AppInstall% is a fresh temporary folder and %AppData% its "data"
// folder (with %Log%, %Language% ... inside), so that services read and write only there.

#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace Test {

class InstallFolder {
public:
    InstallFolder() {
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()));
    }
    ~InstallFolder() { System::FileName::clearVariableList(); }
    InstallFolder(const InstallFolder&) = delete;
    InstallFolder& operator=(const InstallFolder&) = delete;

    std::filesystem::path install(const std::string& name = {}) const { return dir.path() / name; }
    std::filesystem::path data(const std::string& name = {}) const { return dir.path() / "data" / name; }
    // The expanded folder of a path variable ("%Log%").
    static std::filesystem::path folder(const wchar_t* variable) {
        return System::wideToUtf8(System::FileName::expanded(variable));
    }

    void writeInstall(const std::string& name, const std::string& text) const { dir.write(name, text); }
    void writeUser(const std::string& name, const std::string& text) const { dir.write("data/" + name, text); }

    TempDir dir;
};

}  // namespace Test
