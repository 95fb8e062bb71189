// The engines with the real libraries, each test on both: states and their pool, the restricted state,
// expressions, error reports, the boundary between host and engine, and literals of item values.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/ScriptLock.h"
#include "script/LuaBase.h"
#include "script/LuaBoundary.h"
#include "script/LuaInstance.h"
#include "script/LuaLiteral.h"
#include "script/LuaModule.h"
#include "script/ScriptLimits.h"
#include "support/LogCapture.h"
#include "support/Sanitizers.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/Exception.h"
#include "system/Utf8.h"

namespace {

using Plugin::LuaBase;
using Plugin::LuaInstance;

// Any name other than "lua" gives the LuaJIT engine, so a misspelt parameter would test LuaJIT
// twice without failing.
std::unique_ptr<LuaBase> makeEngine(const std::string& name) {
    if (name == "lua") return std::make_unique<Plugin::LuaScript>();
    return std::make_unique<Plugin::LuaJitScript>();
}

// The fixture, and with it the engine, is made anew for each test, so depth and pool start empty.
// Runs are locals of the test bodies and go before the engine does.
class LuaEngineTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        engine = makeEngine(GetParam());
        source.name = L"test script";
        source.folder = L"/scripts/folder";
    }

    // Moves ownership from the returned pointer to one of the concrete type, which gives the tests
    // module() and luaState(). The cast is unchecked and relies on both engines making a
    // LuaInstance. With the default argument the run uses a pooled state; with true it gets a
    // restricted one.
    std::unique_ptr<LuaInstance> instance(bool restricted = false) {
        auto run = engine->createEffectInstance(source, nullptr, nullptr, restricted);
        return std::unique_ptr<LuaInstance>(static_cast<LuaInstance*>(run.release()));
    }

    // The global of the instance's state as a string ("<nil>" when it is nil).
    static std::string global(LuaInstance& run, const char* name) {
        const Plugin::LuaModule& m = run.module();
        m.getglobal(run.luaState(), name);
        std::string value = "<nil>";
        // nil is told apart first, because lua_tolstring gives null for it as for any value that
        // is neither a string nor a number. Those others come back as their type number: "<1>" is
        // a boolean, "<5>" a table.
        if (m.lua_type(run.luaState(), -1) != Lua::LUA_TNIL) {
            // The length is taken along so that strings with zero bytes inside arrive whole.
            std::size_t length = 0;
            const char* text = m.lua_tolstring(run.luaState(), -1, &length);
            value = text ? std::string(text, length) : "<" + std::to_string(m.lua_type(run.luaState(), -1)) + ">";
        }
        // Takes off the value getglobal pushed, so the stack is as the run left it.
        m.pop(run.luaState(), 1);
        return value;
    }

    // Registers the function as it is. Functions that throw C++ exceptions have to be wrapped in
    // LuaBoundary::entry by the caller.
    static void addFunction(LuaInstance& run, const char* name, Lua::lua_CFunction function) {
        const Plugin::LuaModule& m = run.module();
        m.pushcfunction(run.luaState(), function);
        m.setglobal(run.luaState(), name);
    }

    std::unique_ptr<LuaBase> engine;
    Plugin::ScriptSourceRecord source;
};

TEST_P(LuaEngineTest, ExpressionsRunOnABareState) {
    // The result is read as a number: a chunk that returns nothing gives 0, and a numeric string
    // is converted by Lua's own rule.
    EXPECT_EQ(engine->executeScript("return 2*(3+4)"), 14.0);
    EXPECT_EQ(engine->executeScript("return"), 0.0);
    EXPECT_EQ(engine->executeScript("return '7'"), 7.0);
    struct Case {
        const char* chunk;
        const char* error;
    };
    // The bare state has no math or io, so those chunks compile and fail only when run. The
    // incomplete expression fails to compile, and the last chunk starts with the escape byte that
    // marks precompiled Lua code, which is refused at loading.
    for (const Case& c : {Case{"return math.sin(0)", "pcall failed"}, Case{"return 1+", "loadstring failed"},
                          Case{"return io.open('x')", "pcall failed"}, Case{"\x1bLuaQ", "loadstring failed"}}) {
        try {
            engine->executeScript(c.chunk);
            ADD_FAILURE() << c.chunk;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.error) << c.chunk;
        }
    }
}

TEST_P(LuaEngineTest, FourNestedRunsPassAndAFifthFailsWithTheDepthUnchanged) {
    std::vector<std::unique_ptr<LuaInstance>> runs;
    // The runs stay alive in the vector, so each new one is nested in the one before.
    for (int i = 0; i < 4; ++i) runs.push_back(instance());
    EXPECT_EQ(engine->depth(), 4);
    try {
        instance();
        ADD_FAILURE() << "fifth run made";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("lua recursive call limit exceeded."), std::string::npos);
    }
    // The refused fifth run must not have raised the depth, or the engine would stay at its limit
    // after the other four end.
    EXPECT_EQ(engine->depth(), 4);
    EXPECT_EQ(Plugin::ScriptLock::globals().currentInstance, runs.back().get());
    // Runs end innermost first; each end makes the run around it current again.
    while (!runs.empty()) {
        // Taken off one by one from the back, because the order in which a vector destroys its
        // elements is not laid down.
        runs.pop_back();
        if (!runs.empty()) {
            EXPECT_EQ(Plugin::ScriptLock::globals().currentInstance, runs.back().get());
        }
    }
    EXPECT_EQ(engine->depth(), 0);
    EXPECT_EQ(Plugin::ScriptLock::globals().currentInstance, nullptr);
    // The lock goes with the outermost run; a thread that kept it would shut out the others.
    EXPECT_FALSE(Plugin::ScriptLock::heldByThisThread());
}

// Pooled and restricted states offer the same functions: the globals, and obj holding exactly its thirty;
// a name both lists hold does the same work under either.
TEST_P(LuaEngineTest, EveryStateOffersTheScriptFunctions) {
    // The script collects the names that are not functions and counts the fields of obj. The
    // expected "|30" therefore means that nothing is missing, before the bar, and that obj holds
    // nothing beyond the listed names, after it.
    const char* check =
        "local missing = {}\n"
        "for _, name in ipairs({'OR', 'AND', 'XOR', 'SHIFT', 'RGB', 'HSV', 'mes', 'rand', 'rand1', 'rotation',"
        " 'setfont', 'print', 'debug_print'}) do\n"
        "  if type(_G[name]) ~= 'function' then missing[#missing + 1] = name end\n"
        "end\n"
        "local names = {'getpoint', 'mes', 'rand', 'rand1', 'interpolation', 'effect', 'draw', 'load', 'setfont',"
        " 'drawpoly', 'pixelshader', 'computeshader', 'setoption', 'getoption', 'getvalue', 'setanchor', 'getaudio',"
        " 'copybuffer', 'clearbuffer', 'getpixel', 'putpixel', 'copypixel', 'pixeloption', 'getpixeldata',"
        " 'putpixeldata', 'getinfo', 'data', 'multiobject', 'module', 'filter'}\n"
        "for _, name in ipairs(names) do\n"
        "  if type(obj[name]) ~= 'function' then missing[#missing + 1] = 'obj.' .. name end\n"
        "end\n"
        "local fields = 0\n"
        "for _ in pairs(obj) do fields = fields + 1 end\n"
        "result = table.concat(missing, ',') .. '|' .. fields\n"
        "mes('a') obj.mes('b')\n";
    for (const bool restricted : {false, true}) {
        SCOPED_TRACE(restricted ? "restricted" : "pooled");
        auto run = instance(restricted);
        run->executeEffect(check);
        EXPECT_EQ(global(*run, "result"), "|30");
        // The global mes and obj.mes write to the same message, in the order of the calls.
        EXPECT_EQ(run->message, L"ab");
    }
}

TEST_P(LuaEngineTest, GlobalsStayPerDepthAndPooledRunsMakeNoState) {
    // The temporary run ends with the statement, so its state is back in the pool, with counter at
    // 1, before the next line.
    instance()->executeEffect("counter = (counter or 0) + 1");
    const int made = engine->pooledStatesMade();
    {
        // The first depth again, so the same state: counter goes from 1 to 2.
        auto outer = instance();
        outer->executeEffect("counter = counter + 1");
        EXPECT_EQ(global(*outer, "counter"), "2");
        auto inner = instance();
        // The nested run has a state of its own, where counter was never set. tostring makes this
        // the text "nil", unlike the "<nil>" that global() gives for an unset name.
        inner->executeEffect("seen = tostring(counter)");
        EXPECT_EQ(global(*inner, "seen"), "nil");
    }
    // Back at the first depth, whose counter goes from 2 to 3 although another run was nested in
    // between.
    instance()->executeEffect("counter = counter + 1");
    EXPECT_EQ(engine->pooledStatesMade(), made + 1);  // only the inner depth's first run made one
    auto run = instance();
    EXPECT_EQ(global(*run, "counter"), "3");
    EXPECT_EQ(global(*run, "package"), "<5>");
    run->executeEffect("p = package.path c = package.cpath");
    // The search path is built from the folder set in SetUp.
    EXPECT_EQ(global(*run, "p"), "/scripts/folder/?.lua");
    EXPECT_EQ(global(*run, "c"), "/scripts/folder/?.so");
}

TEST_P(LuaEngineTest, RestrictedStatesHaveNoSystemLibrariesAndLoadOnlyText) {
    auto run = instance(true);
    // The script gathers its findings in globals. names lists the system libraries that are
    // present, b1 and b2 try to load dumped bytecode by both loaders, and t is 3 + 4 from two text
    // chunks. s needs string, math and table, which a restricted state keeps.
    run->executeEffect(
        "names = ''"
        " for _, n in ipairs({'io','os','package','debug','dofile','loadfile','require'}) do"
        "   if _G[n] ~= nil then names = names .. n end end"
        " b1 = tostring(loadstring(string.dump(function() return 1 end)))"
        " b2 = tostring(load(string.dump(function() return 1 end)))"
        " t = loadstring('return 1+2')() + load('return 4')()"
        " ok = pcall(load, function() return nil end)"
        " s = string.format('%d', math.floor(table.getn({1,2,3})))");
    EXPECT_EQ(global(*run, "names"), "");
    EXPECT_EQ(global(*run, "b1"), "nil");
    EXPECT_EQ(global(*run, "b2"), "nil");
    EXPECT_EQ(global(*run, "t"), "7");
    EXPECT_EQ(global(*run, "ok"), "<1>");  // a boolean: false (reader functions are refused)
    EXPECT_EQ(global(*run, "s"), "3");
    // Taken while the restricted run is alive and compared after its end: such a run does not
    // count towards the depth.
    const int depth = engine->depth();
    run.reset();
    EXPECT_EQ(engine->depth(), depth);
}

// A movement run gives the number its script returned, 0 for anything else; it sees the script's folder
// as its search path, and its errors are reported like an effect's.
TEST_P(LuaEngineTest, MovementRunsGiveTheirNumberAndZeroOtherwise) {
    struct Case {
        const char* script;
        double value;
    };
    // A string that is no number, an empty return, a table and no return at all each give 0
    // without an error. The last script returns 1 only if the search path is the script's folder.
    const Case cases[] = {
        {"return 2.5", 2.5}, {"return 'not a number'", 0.0},
        {"return", 0.0},     {"return {}", 0.0},
        {"x = 1", 0.0},      {"return package.path == '/scripts/folder/?.lua' and 1 or -1", 1.0},
    };
    for (const Case& c : cases) {
        auto run = engine->createMovementInstance(source, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(run->executeMovement(c.script), c.value) << c.script;
    }
    ::Test::LogCapture log;
    // The throwing run is a temporary, so it is gone, and the depth back at 0, by the time the
    // error is caught.
    try {
        engine->createMovementInstance(source, nullptr, nullptr, nullptr, nullptr)
            ->executeMovement("x = 1\nerror('moved')");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(":2: moved"), std::string::npos) << e.what();
    }
    const auto lines = log.ofType("SCRIPT");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].place, "test script");
    // The logged message drops the position that the exception carries, ":2:", and quotes the
    // lines around it instead. The chunk has only two lines, so two are shown, joined by CR LF.
    EXPECT_EQ(lines[0].message, "moved\r\n> x = 1\r\n> error('moved')");
    EXPECT_EQ(engine->depth(), 0);
}

TEST_P(LuaEngineTest, MesAppendsToTheRunsMessage) {
    auto run = instance(true);
    // The three bytes are the UTF-8 form of U+3042 and arrive as one wide character.
    run->executeEffect("mes('a') obj.mes('\xe3\x81\x82')");
    EXPECT_EQ(run->message, L"a\u3042");
}

TEST_P(LuaEngineTest, ErrorsLogTheMessageWithThreeLinesOfContext) {
    struct Case {
        std::string script;
        std::string expected;
        // Unless a case says otherwise, the exception has to hold the chunk name with which Lua
        // begins an error position.
        std::string thrown = "[string";
    };
    std::string tenLines;
    for (int i = 1; i <= 9; ++i) tenLines += "x" + std::to_string(i) + " = 1\n";
    tenLines += "error('ten')\nx11 = 1\nx12 = 1\n";
    const Case cases[] = {
        {"error('one')\nx2 = 1\nx3 = 1\nx4 = 1", "one\r\n> error('one')\r\n> x2 = 1\r\n> x3 = 1"},
        {tenLines, "ten\r\n> x9 = 1\r\n> error('ten')\r\n> x11 = 1"},
        {"x = = 1", ""},
        // Lines end where the engine ends them: at a CR alone too, and at a pair of CR and LF either way.
        {"x1 = 1\rx2 = 1\rerror('cr')\rx4 = 1\rx5 = 1", "cr\r\n> x2 = 1\r\n> error('cr')\r\n> x4 = 1"},
        {"x1 = 1\n\rx2 = 1\r\nerror('pairs')\n\rx4 = 1", "pairs\r\n> x2 = 1\r\n> error('pairs')\r\n> x4 = 1"},
        // A line number that no line of the chunk has shows no lines, however large it is.
        {"error('[x]:7: far', 0)", "far", "[x]:7: far"},
        {"error('[x]:2147483648: far', 0)", "far", "[x]:2147483648: far"},
        {"error('[x]:4294967298: far', 0)", "far", "[x]:4294967298: far"},
        {"error('[x]:99999999999999999999999: far', 0)", "far", "[x]:99999999999999999999999: far"},
    };
    for (const Case& c : cases) {
        ::Test::LogCapture log;
        try {
            instance()->executeEffect(c.script);
            ADD_FAILURE() << c.script;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.thrown), std::string::npos) << e.what();
        }
        const auto lines = log.ofType("SCRIPT");
        // One failed run makes exactly one entry; a report at two levels would show here.
        ASSERT_EQ(lines.size(), 1u) << c.script;
        EXPECT_EQ(lines[0].place, "test script");
        if (!c.expected.empty()) {
            EXPECT_EQ(lines[0].message, c.expected);
        }
    }
    EXPECT_EQ(engine->depth(), 0);
}

// The string is long enough to live on the heap, so its destructor has to run. If the error left
// by a jump over this frame, the memory would leak.
int throwHostError(Lua::lua_State*) {
    const std::string alive(100, 'x');  // a C++ object live when the body throws
    throw System::Exception::fromMessage("Test::HostFunction", "not effect script.", alive.substr(0, 3));
}

// A ScriptError is turned into an ordinary Lua error: the script sees the text with its own
// position in front, ":1: raised over yyyy".
int raiseScriptError(Lua::lua_State*) {
    const std::string alive(200, 'y');
    throw Plugin::LuaBoundary::ScriptError("raised over " + alive.substr(0, 4));
}

// checkNumber fails by an exception when the argument is no number, so the string above it is
// destroyed on that path too.
int checkedNumber(Lua::lua_State* L) {
    const std::string alive(300, 'z');
    Plugin::LuaBoundary::module().lua_pushnumber(L, Plugin::LuaBoundary::checkNumber(L, 1) * 2);
    return 1;
}

// Reads t.k of its table argument the way API bodies read script tables, with C++ objects alive.
int readsField(Lua::lua_State* L) {
    // These objects are live while the two reads below may run a metamethod of the script, which
    // can raise an error or hit a limit.
    const std::vector<std::string> alive(50, std::string(100, 'w'));
    Plugin::LuaBoundary::getField(L, 1, "k");
    Plugin::LuaBoundary::getIndex(L, 1, 1);
    // Both reads leave their value on the stack, and these two are the results: t.k first, then
    // t[1].
    return 2;
}

// Writes to address 0 on purpose, to cause a fault inside a running script.
int writeThroughNull(Lua::lua_State*) {
    *static_cast<volatile int*>(nullptr) = 1;
    return 0;
}

TEST_P(LuaEngineTest, HostErrorsLeaveTheRunAsThemselves) {
    std::string original;
    try {
        // Called directly, without an engine, to get the text the exception has by itself. The
        // body does not use its state argument, so null will do.
        throwHostError(nullptr);
    } catch (const std::exception& e) {
        original = e.what();
    }
    auto run = instance();
    addFunction(*run, "hostError", &Plugin::LuaBoundary::entry<&throwHostError>);
    addFunction(*run, "scriptError", &Plugin::LuaBoundary::entry<&raiseScriptError>);
    addFunction(*run, "twice", &Plugin::LuaBoundary::entry<&checkedNumber>);
    try {
        run->executeEffect("local a = 1\nhostError()");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        // The whole text is compared: the passage through Lua must not add a position or a chunk
        // name.
        EXPECT_EQ(std::string(e.what()), original);
    }
    // Caught by the script: the run goes on and a later Lua error is not taken for the host error.
    run->executeEffect("ok, message = pcall(hostError) n = twice(21)");
    // pcall returned false, so the script caught the host error itself.
    EXPECT_EQ(global(*run, "ok"), "<1>");
    EXPECT_NE(global(*run, "message").find("not effect script."), std::string::npos);
    EXPECT_EQ(global(*run, "n"), "42");
    struct Case {
        const char* script;
        const char* text;
    };
    // These fail after a host error was caught in the same state. They must show their own texts;
    // a host error kept from before would be thrown in their place.
    for (const Case& c : {Case{"scriptError()", ":1: raised over yyyy"},
                          Case{"twice('a')", "bad argument #1 to 'twice' (number expected, got string)"}}) {
        try {
            run->executeEffect(c.script);
            ADD_FAILURE() << c.script;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

TEST_P(LuaEngineTest, ErrorsOfMetamethodsAndLimitsInsideHostCallsLeaveTheRunCleanly) {
    // Raised in the engine while a host body reads a script's table: the body's objects are gone before
    // the error travels on (the sanitizer build sees no leak), and the run fails with the error's text.
    System::Config::Group group;
    System::Config::Int seconds{group, "RunTimeLimit", 1};
    System::Config::Int megabytes{group, "MemoryLimit", 32};
    // The limits are followed through the pointers, so the assignment in the loop below takes
    // effect without another call.
    Plugin::ScriptLimits::follow(&seconds, &megabytes);
    struct Case {
        const char* meta;
        const char* text;
        int seconds;  // long enough for the memory to run out first, also in the sanitizer build
    };
    // The metamethod raises an error, runs into the time limit, or runs into the memory limit. In
    // the last, appending #t makes each string different, since Lua keeps equal strings only once;
    // at 64 KiB each, about 500 of them fill 32 megabytes.
    for (const Case& c : {Case{"function() error('meta read') end", "meta read", 1},
                          Case{"function() while true do end end", Plugin::ScriptLimits::kTimeMessage, 1},
                          Case{"function() local t = {} while true do t[#t + 1] = string.rep('m', 65536) .. #t end end",
                               "not enough memory", 60}}) {
        seconds = c.seconds;
        auto run = instance();
        addFunction(*run, "readsField", &Plugin::LuaBoundary::entry<&readsField>);
        // The first three failures are caught by the script and the fourth is not, so the path
        // over the live C++ objects is taken several times before the run ends.
        const std::string script = std::string("local t = setmetatable({}, {__index = ") + c.meta +
                                   "})\nfor i = 1, 3 do pcall(readsField, t) end\nreadsField(t)\n";
        try {
            run->executeEffect(script);
            ADD_FAILURE() << c.text;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
    auto run = instance();
    addFunction(*run, "readsField", &Plugin::LuaBoundary::entry<&readsField>);
    // The same host function with a metamethod that succeeds. It returns the key it was asked for,
    // so t.k is "k" and t[1] is 1.
    run->executeEffect("a, b = readsField(setmetatable({}, {__index = function(_, k) return k end}))");
    EXPECT_EQ(global(*run, "a"), "k");
    EXPECT_EQ(global(*run, "b"), "1");
    // The two settings are locals of this test, so the limits must let go of them before it ends.
    Plugin::ScriptLimits::follow(nullptr, nullptr);
}

TEST_P(LuaEngineTest, AFaultedStateIsDroppedAndTheNextRunWorks) {
    MOBRIX_SKIP_FAULT_TEST_WHEN_SANITIZED();
    {
        auto run = instance();
        run->executeEffect("before = 1");
        // Registered without LuaBoundary::entry, so the fault happens directly below the engine's
        // protected call.
        addFunction(*run, "crash", &writeThroughNull);
        try {
            run->executeEffect("crash()");
            ADD_FAILURE();
        } catch (const std::exception& e) {
            // The fault reaches the host as an exception that names the call it happened in, and
            // the process goes on.
            EXPECT_NE(std::string(e.what()).find("lua.pcall"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(engine->depth(), 0);
    const int made = engine->pooledStatesMade();
    auto next = instance();
    // The faulted state did not go back to the pool: the next run at the same depth had to make a
    // new one, and the global set before the crash is gone.
    EXPECT_EQ(engine->pooledStatesMade(), made + 1);
    EXPECT_EQ(global(*next, "before"), "<nil>");
    next->executeEffect("after = 2");
    EXPECT_EQ(global(*next, "after"), "2");
}

TEST_P(LuaEngineTest, QuotedValuesArriveByteExactAndRunNothing) {
    // Each value holds something that could end or bend a literal: quotes, backslashes, line
    // breaks, control bytes, or text that would close a call and start another. The value with a
    // zero byte gives its length of 8, since the plain literal would stop after "nul".
    const std::string values[] = {
        "plain",       "quote \" inside",  "back\\slash\\", "line\r\nbreak\nand\rcr", std::string("nul\0byte", 8),
        "]] long end", "\");os.exit(1)--", "\\\"",          "\x01\x1f\x7f tail 9",    "\xe3\x81\x82",
    };
    for (const std::string& value : values) {
        auto run = instance();
        // The statement after the literal runs: the literal ends exactly where it should.
        run->executeEffect("after = nil v = " + Plugin::LuaLiteral::quoted(value) + "; after = 'ran'");
        EXPECT_EQ(global(*run, "v"), value);
        EXPECT_EQ(global(*run, "after"), "ran");
    }
    // The author's escapes are kept; a bare quote, a line break and a trailing backslash are not.
    struct Case {
        std::string text;
        std::string value;
    };
    // The text a\tb, with its backslash, becomes a tab, and \" becomes a bare quote. The single
    // backslash at the end stays a backslash; left alone it would escape the closing quote and the
    // literal would run on.
    for (const Case& c :
         {Case{"a\\tb", "a\tb"}, Case{"say \"hi\"", "say \"hi\""}, Case{"end\\", "end\\"},
          Case{"two\nlines", "two\nlines"}, Case{"\\\"", "\""}, Case{"x\");os.exit(1)--", "x\");os.exit(1)--"}}) {
        auto run = instance();
        run->executeEffect("v = " + Plugin::LuaLiteral::quotedKeepingEscapes(c.text));
        EXPECT_EQ(global(*run, "v"), c.value) << c.text;
    }
    auto run = instance();
    // Infinity and NaN have no literal in Lua, so number() has to write them as something that
    // evaluates to them. The script tests them by comparison, as only NaN differs from itself.
    run->executeEffect("a = " + Plugin::LuaLiteral::number(1.0 / 0.0) +
                       " b = " + Plugin::LuaLiteral::number(-1.0 / 0.0) +
                       " c = " + Plugin::LuaLiteral::number(0.0 / 0.0) + " d = " + Plugin::LuaLiteral::number(2.5) +
                       " e = tostring(a > 1e308 and b < -1e308 and c ~= c)");
    EXPECT_EQ(global(*run, "e"), "true");
    EXPECT_EQ(global(*run, "d"), "2.5");
}

// require searches the script's own folder and nothing else, also when the folder's name holds the path
// separator (;) or the name placeholder (?) of the engine's search templates, which would otherwise send the
// search to another folder.
TEST_P(LuaEngineTest, RequireLoadsOnlyFromTheScriptsOwnFolder) {
    // Each wrong folder is laid out so that a plain search template would find the module. "/a;"
    // plus the path of other splits at the semicolon into two entries, the second holding
    // outside.lua. In "/x?" the placeholder would become the module's name and lead to
    // xoutside/outside.lua.
    const ::Test::TempDir dir;
    const std::string root = dir.path().string();
    dir.write("own/inside.lua", "return 'inside'");
    dir.write("other/outside.lua", "return 'outside'");
    dir.write("xoutside/outside.lua", "return 'outside'");
    const struct {
        std::string folder;
        const char* module;
        const char* loaded;
    } cases[] = {
        {root + "/own", "inside", "inside"},
        {root + "/a;" + root + "/other", "outside", "<nil>"},
        {root + "/x?", "outside", "<nil>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Set before the run is made, which takes its search path from the source.
        source.folder = System::utf8ToWide(c.folder);
        auto run = instance();
        // loaded is assigned in either case, so a value from the previous case cannot remain in
        // the pooled state. The module that must not load has not been loaded before either, so
        // require cannot answer from its own table.
        run->executeEffect(std::string("local ok, value = pcall(require, '") + c.module +
                           "') loaded = ok and value or nil");
        EXPECT_EQ(global(*run, "loaded"), c.loaded);
    }
}

// What obj.setfont set in one run is gone at the next: every effect run starts from the default font state.
TEST_P(LuaEngineTest, EveryEffectRunStartsWithTheDefaultTextState) {
    {
        auto run = instance();
        run->executeEffect("obj.setfont('Noto Sans', 80, 2, 0xff0000, 0x00ff00)");
        // The text state belongs to the shared script globals and not to the run, so it would
        // outlast the run unless it is reset.
        EXPECT_EQ(Plugin::ScriptLock::globals().textState.size, 80);
    }
    auto run = instance();
    // A script that never touches the font, so what is read below is the state the run started
    // with.
    run->executeEffect("x = 1");
    const auto& t = Plugin::ScriptLock::globals().textState;
    EXPECT_EQ(t.size, 40);
    EXPECT_EQ(t.font, L"");
    EXPECT_EQ(t.type, 0);
    // The defaults are size 40, no font name, type 0, a first colour with full red and a second
    // with no red and full alpha; setfont had changed the size, font, type and colours.
    EXPECT_EQ(t.color[0], 1);
    EXPECT_EQ(t.color2[0], 0);
    EXPECT_EQ(t.color2[3], 1);
}

// Runs each test above once for each name, which GetParam() hands to makeEngine.
INSTANTIATE_TEST_SUITE_P(Engines, LuaEngineTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
