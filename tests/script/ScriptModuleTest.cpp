// Script modules with a module of our own (fixture/TestModule.c), on both engines: the scan through the
// trust hook, files that are no modules, obj.module, the pushes (none, two, 200 results), set_error, field
// and element access, and a module that faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/os/SharedLibrary.h"
#include "platform/ui/TestHooks.h"
#include "script/LuaBase.h"
#include "script/LuaInstance.h"
#include "script/ScriptModuleService.h"
#include "support/LogCapture.h"
#include "support/Sanitizers.h"
#include "support/ScriptGlobal.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

namespace fs = std::filesystem;

class ScriptModuleTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "data" / "Script" / "sub" / "deep");
        System::FileName::initializeVariableList(dir.path().wstring(), (dir.path() / "data").wstring());
        const fs::path script = dir.path() / "data" / "Script";
        fs::copy_file(MOBRIX_TEST_MODULE, script / "TestModule.mod2");
        fs::copy_file(MOBRIX_TEST_MODULE, script / "sub" / "Other.mod2");
        fs::copy_file(MOBRIX_TEST_MODULE, script / "sub" / "deep" / "Deep.mod2");
        Plugin::ScriptModuleService::setHostHooks(
            [this](const std::wstring& path, const std::wstring& sub) {
                trustAsked.push_back(System::wideToUtf8(sub + L":" + path.substr(path.find_last_of(L'/') + 1)));
                return true;
            },
            nullptr, nullptr);
        engine = GetParam() == "lua" ? std::unique_ptr<Plugin::LuaBase>(std::make_unique<Plugin::LuaScript>())
                                     : std::make_unique<Plugin::LuaJitScript>();
    }
    void TearDown() override {
        Plugin::ScriptModuleService::setHostHooks(nullptr, nullptr, nullptr);
        System::FileName::clearVariableList();
    }
    // Runs the script and gives the global r as text (it is built with tostring and table.concat).
    std::string run(const std::string& script) { return ::Test::runForGlobalR(*engine, source, script); }

    ::Test::TempDir dir;
    std::vector<std::string> trustAsked;
    std::unique_ptr<Plugin::LuaBase> engine;
    Plugin::ScriptSourceRecord source;
};

TEST_P(ScriptModuleTest, TrustedModulesOfTheFolderAndOneLevelBelowRegister) {
    ::Test::LogCapture log;
    Plugin::ScriptModuleService service;
    EXPECT_EQ(trustAsked, (std::vector<std::string>{":TestModule.mod2", "sub:Other.mod2"}));
    ASSERT_NE(service.find(u"TestModule"), nullptr);
    EXPECT_NE(service.find(u"Other"), nullptr);
    EXPECT_EQ(service.find(u"Deep"), nullptr);
    EXPECT_EQ(service.find(u"testmodule"), nullptr);
    const auto list = service.getModuleInfo();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, L"TestModule");
    EXPECT_EQ(list[1].information, L"テスト用モジュール");
    EXPECT_EQ(list[1].kind, 5);
    // A plug-in's table under a key already taken is refused; a table without information or functions
    // (under a key of its own) is an error of the plug-in's registration, thrown to it.
    static SCRIPT_MODULE_FUNCTION kNone[] = {{nullptr, nullptr}};
    SCRIPT_MODULE_TABLE table{u"x", kNone};
    service.registerPlugin(&table, L"/plugins/TestModule.mbx2");
    EXPECT_EQ(service.getModuleInfo().size(), 2u);
    SCRIPT_MODULE_TABLE noInformation{nullptr, kNone};
    SCRIPT_MODULE_TABLE noFunctions{u"x", nullptr};
    struct Case {
        const SCRIPT_MODULE_TABLE* table;
        const wchar_t* path;
        const char16_t* key;
    };
    for (const Case& c : {Case{nullptr, L"/plugins/Null.mbx2", u"Null"},
                          Case{&noInformation, L"/plugins/NoInformation.mbx2", u"NoInformation"},
                          Case{&noFunctions, L"/plugins/NoFunctions.mbx2", u"NoFunctions"}}) {
        EXPECT_THROW(service.registerPlugin(c.table, c.path), std::exception) << System::wideToUtf8(c.path);
        EXPECT_EQ(service.find(c.key), nullptr) << System::wideToUtf8(c.path);
    }
    // A module with an empty information text works from scripts but is left out of the list.
    static SCRIPT_MODULE_FUNCTION kAnswer[] = {{u"answer", [](SCRIPT_MODULE_PARAM* p) { p->push_result_int(42); }},
                                               {nullptr, nullptr}};
    SCRIPT_MODULE_TABLE quiet{u"", kAnswer};
    service.registerPlugin(&quiet, L"/plugins/Quiet.mbx2");
    EXPECT_EQ(run("r = obj.module('Quiet').answer()"), "42");
    EXPECT_EQ(service.getModuleInfo().size(), 2u);
    const auto logged = [&log](const std::string& place, const std::string& message) {
        for (const auto& entry : log.ofType("INFO"))
            if (entry.place == place && entry.message == message) return true;
        return false;
    };
    const std::string root = System::wideToUtf8(System::FileName::expanded(L"%Script%/TestModule.mod2"));
    EXPECT_TRUE(logged("Plugin::ScriptModule::ScriptModule", "LoadLibrary: " + root)) << root;
    EXPECT_TRUE(logged("Plugin::ScriptModuleService::registerPlugin", "register script module [TestModule]"));
    EXPECT_TRUE(logged("Plugin::ScriptModuleService::registerPlugin", "register script module [Quiet]"));
}

// A sub-folder is searched under its own name, also when that name reads like the script folder's
// variable.
TEST_P(ScriptModuleTest, ASubFolderNamedLikeAPathVariableIsSearchedUnderItsOwnName) {
    const fs::path odd = dir.path() / "data" / "Script" / "%Script%";
    fs::create_directories(odd);
    fs::copy_file(MOBRIX_TEST_MODULE, odd / "Odd.mod2");
    Plugin::ScriptModuleService service;
    EXPECT_NE(std::find(trustAsked.begin(), trustAsked.end(), "%Script%:Odd.mod2"), trustAsked.end());
    const Plugin::ScriptModule* module = service.find(u"Odd");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(fs::path(module->path), odd / "Odd.mod2");
    EXPECT_EQ(run("r = obj.module('Odd').sum(2, 3)"), "5");
}

TEST_P(ScriptModuleTest, ASecondFileOfTheSameNameIsRefusedAndTheFirstStays) {
    fs::copy_file(MOBRIX_TEST_MODULE, dir.path() / "data" / "Script" / "sub" / "TestModule.mod2");
    ::Test::LogCapture log;
    Plugin::ScriptModuleService service;
    ASSERT_EQ(log.count("ERROR"), 1u);
    EXPECT_NE(log.ofType("ERROR")[0].message.find(
                  "Failed to register script module. [TestModule]\n\nDuplicate effects with the same key exist."),
              std::string::npos)
        << log.ofType("ERROR")[0].message;
    const Plugin::ScriptModule* kept = service.find(u"TestModule");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->path.find(L"/sub/"), std::wstring::npos) << System::wideToUtf8(kept->path);
    EXPECT_EQ(run("r = obj.module('TestModule').sum(1, 2)"), "3");
}

// A link to the registered file opens the same library: the refused second one must neither initialise it
// again nor uninitialise it under the first.
TEST_P(ScriptModuleTest, ALinkToTheRegisteredFileIsRefusedWithoutTouchingTheLoadedLibrary) {
    fs::create_symlink(dir.path() / "data" / "Script" / "TestModule.mod2",
                       dir.path() / "data" / "Script" / "sub" / "TestModule.mod2");
    int initialized = 0;
    int uninitialized = 0;
    Plugin::ScriptModuleService::setHostHooks([](const std::wstring&, const std::wstring&) { return true; },
                                              [&](Platform::Os::SharedLibrary&, const std::wstring&) { ++initialized; },
                                              [&](Platform::Os::SharedLibrary&) { ++uninitialized; });
    ::Test::LogCapture log;
    {
        Plugin::ScriptModuleService service;
        EXPECT_EQ(log.count("ERROR"), 1u);
        EXPECT_EQ(initialized, 2);  // TestModule and sub/Other, not the link
        EXPECT_EQ(uninitialized, 0);
        EXPECT_EQ(run("r = obj.module('TestModule').sum(4, 5)"), "9");
    }
    EXPECT_EQ(uninitialized, 2);
}

TEST_P(ScriptModuleTest, WithoutTheTrustHookNoModuleLoads) {
    Plugin::ScriptModuleService::setHostHooks(nullptr, nullptr, nullptr);
    Plugin::ScriptModuleService service;
    EXPECT_EQ(service.find(u"TestModule"), nullptr);
    EXPECT_NE(run("local ok, e = pcall(obj.module, 'TestModule') r = e"), "");
    EXPECT_NE(run("local ok, e = pcall(obj.module, 'TestModule') r = e").find("module not found"), std::string::npos);
}

TEST_P(ScriptModuleTest, FunctionsTakeArgumentsAndPushResults) {
    Plugin::ScriptModuleService service;
    struct Case {
        const char* script;
        const char* result;
    };
    const Case cases[] = {
        {"r = m.sum(1, 2, 39)", "42"},
        {"r = select('#', m.none())", "0"},
        {"local s, d, b = m.pair('text', 1.25, true) r = s .. d .. tostring(b)", "text2.5true"},
        // A number read as a text gives its text form; a missing argument reads as 0 and false.
        {"local s, d, b = m.pair(12) r = type(s) .. s .. d .. tostring(b)", "string120false"},
        {"local t = {m.many()} r = #t .. ',' .. t[1] .. ',' .. t[200]", "200,1,200"},
        {"local a, b, c, d, e = m.fields({x = 7, 10, 20, name = 'n'}) r = table.concat({a, b, c, d, e}, ',')",
         "7,20,2,0,n"},
        {"local ok, e = pcall(m.fields, 5) r = e", "attempt to index"},
        // A field read whose metamethod calls the module again: the outer call goes on with its own state.
        {"local t = setmetatable({}, {__index = function() return m.sum(20, 1) end}) "
         "local a, b, c, d, e = m.fields(t) r = table.concat({a, b, c, d, e}, ',')",
         "21,0,0,0,21"},
        {"local t, a, e, s = m.tables() r = t.a + t.b .. ',' .. a[3] .. ',' .. #e .. ',' .. tostring(next(s))",
         "3,2.5,0,nil"},
        {"local ok, e = pcall(m.fail) r = e", "bad input"},
        {"local ok, e = pcall(m.sum, 'x') r = tostring(ok) .. m.sum('4', 5)", "true9"},
        {"local ok, a, b = pcall(m.pushThenFail) r = tostring(ok) .. a .. tostring(b)", "falseafter pushingnil"},
        // The module's error whole, however long, after the position of the call.
        {"local ok, e = pcall(function() m.longFail() end) "
         "r = e:match('^%[string [^\\n]*%]:1: abcd') and #e - #e:match('^.-:1: ') .. e:sub(-3) or e",
         "4000end"},
        // The engine's length of any value: a text's bytes, a number's text, none for the others.
        {"r = table.concat({m.length('abc'), m.length({1, 2}), m.length(12345), m.length(nil), m.length(true)}, ',')",
         "3,2,5,0,0"},
        // Texts read from elements stay valid while the call runs, however many were read.
        {"local t = {} for i = 1, 64 do t[i] = 'e' .. i end local a, b, c = m.texts(t) "
         "r = table.concat(c, ',') == table.concat(t, ',') and 'same' or table.concat(c, ',')",
         "same"},
        // Element e is the raw entry e + 1 of any sign (a metatable does not run); past the last one, nothing.
        {"local t = setmetatable({[0] = 7, 8, [-1] = 6, [-2147483647] = 5}, {__index = function() return 9 end}) "
         "r = table.concat({m.at(t, -1, 0, -2, -2147483648)}, ',') .. '|'"
         " local a, b, c = m.at(t, 1) r = r .. a .. b .. tostring(c) .. '|'"
         " a, b, c = m.at({}, 2147483647) r = r .. a .. b .. tostring(c)",
         "7,7,7,8,8,8,6,6,6,5,5,5|00nil|00nil"},
        // A count far beyond what was handed over gives empty tables, not an engine error.
        {"local a, b = m.huge() r = type(a) .. #a .. type(b) .. tostring(next(b))", "table0tablenil"},
    };
    for (const Case& c : cases) {
        const std::string result = run(std::string("local m = obj.module('TestModule') ") + c.script);
        EXPECT_NE(result.find(c.result), std::string::npos) << c.script << " -> " << result;
    }
    // The last set_error wins.
    EXPECT_EQ(run("local m = obj.module('TestModule') local ok, e = pcall(m.fail) r = e").find("first"),
              std::string::npos);
}

TEST_P(ScriptModuleTest, AModuleThatFaultsFailsItsRunAndTheNextRunWorks) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    Plugin::ScriptModuleService service;
    // The run fails with the fault as a fault of the engine does, also when the script catches the error:
    // nothing after the fault runs (tick counts the calls that did).
    for (const char* script : {"before = 1 obj.module('TestModule').crash()",
                               "before = 1 local m = obj.module('TestModule') pcall(m.crash) m.tick()",
                               "before = 1 local m = obj.module('TestModule') return pcall(m.crash)"}) {
        SCOPED_TRACE(script);
        try {
            run(script);
            ADD_FAILURE();
        } catch (const std::exception& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("lua.pcall() structured exception"), std::string::npos) << text;
            EXPECT_NE(text.find("Plugin::LuaInstance::executeEffect"), std::string::npos) << text;
            EXPECT_NE(text.find("Module: TestModule.mod2"), std::string::npos) << text;
        }
        EXPECT_EQ(engine->depth(), 0);
        // The faulted state is dropped: the next run gets a new one, without the globals of the old.
        const int made = engine->pooledStatesMade();
        EXPECT_EQ(run("r = tostring(before) .. obj.module('TestModule').sum(2, 3)"), "nil5");
        EXPECT_EQ(engine->pooledStatesMade(), made + 1);
    }
    EXPECT_EQ(run("r = obj.module('TestModule').tick()"), "1");
}

// A module that calls back outside a call of its own (from a thread of its own while the call waits for it,
// or through the table it kept once the call returned) reaches no script: it reads nothing, and its pushes
// and errors go nowhere, also not into the next call.
TEST_P(ScriptModuleTest, CallbacksOutsideACallFindNoCall) {
    Plugin::ScriptModuleService service;
    EXPECT_EQ(run("r = table.concat({obj.module('TestModule').threaded(1, 2)}, ',')"), "2,0");
    EXPECT_EQ(run("r = select('#', obj.module('TestModule').keep({a = 3, 4}, 5))"), "0");
    Platform::Os::SharedLibrary library;
    ASSERT_TRUE(library.open((dir.path() / "data" / "Script" / "TestModule.mod2").string())) << library.error();
    const auto late = library.function<int (*)()>("test_module_late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late(), 0);
    EXPECT_EQ(run("r = table.concat({obj.module('TestModule').sum(1, 2)}, ',')"), "3");
}

// A file that is no library, and a library without the table function, are each refused with the
// platform's failed-call error; the scan goes on.
TEST_P(ScriptModuleTest, FilesThatAreNoModulesAreRefusedWithTheFailedCall) {
    const fs::path script = dir.path() / "data" / "Script";
    {
        std::ofstream text(script / "Broken.mod2");
        text << "not a library";
    }
    fs::copy_file(MOBRIX_PARTIAL_LUA, script / "NoTable.mod2");
    (void)Platform::Ui::Testing::takeMessageBoxes();
    Plugin::ScriptModuleService service;
    std::vector<std::wstring> shown;
    for (const auto& box : Platform::Ui::Testing::takeMessageBoxes()) shown.push_back(box.request.text);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].rfind(
                  L"Failed to register script module.\n\nLoadLibrary() failed.\n\n[Note]\nHRESULT: 0x8007007E\n", 0),
              0u)
        << System::wideToUtf8(shown[0]);
    EXPECT_EQ(shown[1].rfind(
                  L"Failed to register script module.\n\nGetProcAddress() failed.\n\n[Note]\nHRESULT: 0x8007007F\n", 0),
              0u)
        << System::wideToUtf8(shown[1]);
    EXPECT_NE(shown[1].find(L"[Place]\nPlugin::ScriptModule::ScriptModule()"), std::wstring::npos);
    EXPECT_NE(shown[1].find(L"GetScriptModuleTable"), std::wstring::npos);
    EXPECT_EQ(service.find(u"Broken"), nullptr);
    EXPECT_EQ(service.find(u"NoTable"), nullptr);
    EXPECT_NE(service.find(u"TestModule"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptModuleTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
