// The installed program refuses a plug-in file of each kind that is no library, and a library that lacks
// its kind's table function (or a common plug-in's RegisterPlugin), with the system's failed-call error
// inside the kind's registration box: the call, its HRESULT note, the loader's place, and the ERROR line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InstalledProgramFixture.h"
#include "platform/ui/TestHooks.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

namespace fs = std::filesystem;

class LibraryErrorTest : public PluginTesting::InstalledProgramTest {
protected:
    void placeFile(const std::string& name, const std::string& fixture) {
        const fs::path folder = dir.path() / "data" / "Plugin";
        fs::create_directories(folder);
        if (fixture.empty())
            dir.write("data/Plugin/" + name, "not a library");
        else
            fs::copy_file(PluginTesting::fixtureFile(fixture), folder / name);
        trust += "[" + name + "]\r\ntrust=1\r\n";
        dir.write("data/module.ini", trust);
    }

    // The registration boxes shown at start-up.
    std::vector<std::wstring> startAndTakeBoxes() {
        (void)Platform::Ui::Testing::takeMessageBoxes();
        startServices();
        std::vector<std::wstring> shown;
        for (const auto& box : Platform::Ui::Testing::takeMessageBoxes())
            if (box.request.text.find(L"egister") != std::wstring::npos) shown.push_back(box.request.text);
        return shown;
    }

    // The run's log file holds every line of the start-up (the log window keeps only the newest ones).
    static bool errorLogged(const std::string& call, const std::string& place, const std::string& hresult) {
        std::vector<std::string> lines;
        std::ifstream file(fs::path(System::Singleton<System::Log::Logger>::instance()->filePath()));
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("ERROR") != std::string::npos &&
                   line.find(call + "() failed in " + place + "() [") != std::string::npos &&
                   line.find("] (HRESULT: " + hresult + ")") != std::string::npos;
        });
    }
};

struct Case {
    const char* file;
    const char* fixture;  // "" for a text file
    const char* heading;
    const char* call;
    const char* place;
    const char* hresult;
    const char* lastNoteLine;  // "" where it is the loader's own text
};

TEST_F(LibraryErrorTest, EveryKindRefusesABrokenLibraryWithTheFailedCallError) {
    const std::vector<Case> cases = {
        {"text.mbf2", "", "Failed to register filter plugin.\n\n", "LoadLibrary", "Plugin::FilterPlugin::FilterPlugin",
         "0x8007007E", ""},
        {"bare.mbf2", "fixture_bare.mbx2", "Failed to register filter plugin.\n\n", "GetProcAddress",
         "Plugin::FilterPlugin::FilterPlugin", "0x8007007F", "GetFilterPluginTable"},
        {"text.mbi2", "", "failed to register input plugin. [class Plugin::ExternalInputPlugin]\n\n", "LoadLibrary",
         "Plugin::ExternalInputPlugin::ExternalInputPlugin", "0x8007007E", ""},
        {"bare.mbi2", "fixture_bare.mbx2", "failed to register input plugin. [class Plugin::ExternalInputPlugin]\n\n",
         "GetProcAddress", "Plugin::ExternalInputPlugin::ExternalInputPlugin", "0x8007007F", "GetInputPluginTable"},
        {"text.mbo2", "", "failed to register output plugin. [class Plugin::ExternalOutputPlugin]\n\n", "LoadLibrary",
         "Plugin::ExternalOutputPlugin::ExternalOutputPlugin", "0x8007007E", ""},
        {"bare.mbo2", "fixture_bare.mbx2", "failed to register output plugin. [class Plugin::ExternalOutputPlugin]\n\n",
         "GetProcAddress", "Plugin::ExternalOutputPlugin::ExternalOutputPlugin", "0x8007007F", "GetOutputPluginTable"},
        {"text.mbx2", "", "Failed to register common plugin.\n\n", "LoadLibrary", "Plugin::CommonPlugin::CommonPlugin",
         "0x8007007E", ""},
        {"fixture_bare.mbx2", "fixture_bare.mbx2", "Failed to register common plugin.\n\n", "GetProcAddress",
         "Plugin::CommonPluginService::registerPlugin", "0x8007007F", "RegisterPlugin"},
    };
    for (const Case& c : cases) placeFile(c.file, c.fixture);
    const std::vector<std::wstring> shown = startAndTakeBoxes();
    EXPECT_EQ(shown.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::wstring head =
            System::utf8ToWide(std::string(c.heading) + c.call + "() failed.\n\n[Note]\nHRESULT: " + c.hresult + "\n");
        const std::wstring tail = System::utf8ToWide(std::string("\n\n[Place]\n") + c.place + "()");
        const std::wstring name = System::utf8ToWide(c.file);
        const auto box = std::find_if(shown.begin(), shown.end(), [&](const std::wstring& text) {
            if (!text.starts_with(head) || !text.ends_with(tail)) return false;
            // The loader names the file it could not load; a missing export is named by itself.
            const std::wstring note = text.substr(head.size(), text.size() - head.size() - tail.size());
            const std::wstring last = note.substr(note.rfind(L'\n') + 1);
            return *c.lastNoteLine ? last == System::utf8ToWide(c.lastNoteLine) : last.find(name) != std::wstring::npos;
        });
        EXPECT_NE(box, shown.end());
        EXPECT_TRUE(errorLogged(c.call, c.place, c.hresult));
    }
}

}  // namespace
