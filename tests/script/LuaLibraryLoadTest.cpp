// How an engine loads its Lua library: on first use, not before; a library that lacks one of the
// functions the engines call fails with the "GetProcAddress" error and is unloaded again, and a library
// that cannot be found fails with "LoadLibrary". The engine stays usable for a later attempt, which
// loads the library anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/LuaBase.h"
#include "support/LogCapture.h"
#include "system/Utf8.h"

namespace {

// The engine's library lines, in the order they were logged.
std::vector<std::string> libraryLines(const ::Test::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& entry : log.entries())
        if (entry.place == "Plugin::LuaModule::loadModule" || entry.place == "Plugin::LuaModule::freeModule")
            if (entry.message.find("script module") != std::string::npos) lines.push_back(entry.message);
    return lines;
}

// The text of what the first expression on the engine throws ("" when it throws nothing).
std::string firstUseError(Plugin::LuaBase& engine) {
    try {
        engine.executeScript("return 1");
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

TEST(LuaLibraryLoad, ALibraryWithoutAnExportFailsOnEachUseAndIsUnloadedEachTime) {
    const std::wstring file = System::utf8ToWide(MOBRIX_PARTIAL_LUA);
    ::Test::LogCapture log;
    Plugin::LuaBase engine(L"Partial", "partial", file);
    EXPECT_TRUE(libraryLines(log).empty()) << "nothing is loaded before the first use";
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::string error = firstUseError(engine);
        EXPECT_NE(error.find("GetProcAddress"), std::string::npos) << error;
        EXPECT_NE(error.find("Plugin::LuaModule::loadModule"), std::string::npos) << error;
        EXPECT_FALSE(engine.module().isLoaded());
    }
    const std::string load = "load script module [" + System::wideToUtf8(file) + "]";
    EXPECT_EQ(libraryLines(log), (std::vector<std::string>{load, "free script module", load, "free script module"}));
}

TEST(LuaLibraryLoad, ALibraryThatIsNotThereFailsWithLoadLibraryAndNothingToFree) {
    ::Test::LogCapture log;
    Plugin::LuaBase engine(L"Absent", "absent", L"libmobrix-no-such-lua.so.9");
    const std::string error = firstUseError(engine);
    EXPECT_NE(error.find("LoadLibrary"), std::string::npos) << error;
    EXPECT_FALSE(engine.module().isLoaded());
    EXPECT_EQ(libraryLines(log), (std::vector<std::string>{"load script module [libmobrix-no-such-lua.so.9]"}));
}

}  // namespace
