// The bounds of a run, set low: a script that loops or eats memory, in each place project text and
// scripts run, leaves its object out within the limit plus a margin with its SCRIPT line, and the next
// run on the engine works. Both engines; the script control runs on the default engine.

#include <chrono>
#include <thread>

#include "ScriptApiFixture.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effects/ScriptEdit.h"
#include "effects/ScriptMovement.h"
#include "effects/TextInput.h"
#include "script/ScriptLimits.h"

namespace {

using DrawTest::pixelOf;
using DrawTest::Px;
using Lines = std::vector<std::string>;

Plugin::ScriptService& service() { return *System::Singleton<Plugin::ScriptService>::instance(); }

// Seconds beyond the limit a stopped run may take: wide enough for a loaded sanitizer build, and still far
// below a run that the limit did not stop.
constexpr double kMargin = 20;

class ScriptLimitTest : public ScriptApiTest::ScriptRun {
protected:
    void SetUp() override {
        ScriptRun::SetUp();
        service().runTimeLimit = 1;
        service().memoryLimit = 64;
    }

    void expectLeftOut(const char* what) {
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(pixelOf(lastFrame, 31, 17)[i], background[i], 0.01) << what;
    }

    // Renders the frame; the seconds it took.
    double timedFrame(Lines& lines) {
        const auto start = std::chrono::steady_clock::now();
        lines = printed();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void expectNextRunWorks(const char* what) {
        clearObjects();
        EXPECT_EQ(run("print('next')\n"), Lines{"next"}) << what;
    }

    void clearObjects() {
        scene().clear();
        refreshLanes();
    }

    static bool holds(const Lines& lines, const char* text) {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_P(ScriptLimitTest, RunawayScriptsStopWithinTheLimit) {
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a plain loop", "while true do end\n", Plugin::ScriptLimits::kTimeMessage},
        {"a loop the script's pcall wraps", "while true do pcall(function() while true do end end) end\n",
         Plugin::ScriptLimits::kTimeMessage},
        {"a compiled numeric loop", "local x = 0\nfor i = 1, 1e15 do x = x + i % 7 end\nprint(x)\n",
         Plugin::ScriptLimits::kTimeMessage},
        {"a loop in a metamethod an API call reads",
         "local v = {0, 0, 0, 0, 0}\nlocal t = {v, v, v, v}\nt[2] = nil\nt[3] = nil\n"
         "obj.drawpoly(setmetatable(t, {__index = function() while true do end end}))\n",
         Plugin::ScriptLimits::kTimeMessage},
        {"a table of large strings", "local t = {}\nwhile true do t[#t + 1] = string.rep('x', 1048576) .. #t end\n",
         "not enough memory"},
        {"large strings in the function of a multi-object",
         "obj.multiobject(1, function()\n"
         "  local t = {}\n  for i = 1, 256 do t[i] = string.rep('x', 1048576) .. i end\n  print('kept', #t)\n"
         "end)\n",
         "not enough memory"},
        {"a backtracking pattern", "local s = string.rep('a', 20000)\nlocal x = s:find('.-.-.-.-.-b')\n",
         Plugin::ScriptLimits::kTimeMessage},
        {"a compiled loop after the compiler was turned on",
         "if jit then jit.on() end\nlocal x = 0\nfor i = 1, 1e15 do x = x + i % 7 end\nprint(x)\n",
         Plugin::ScriptLimits::kTimeMessage},
        {"a loop after the hook was removed", "debug.sethook()\nwhile true do end\n",
         Plugin::ScriptLimits::kTimeMessage},
        // A handler reached by the limit's own error runs while the engine is still in the hook.
        {"a loop in the handler of the script's xpcall",
         "xpcall(function() while true do end end, function() while true do end end)\n",
         Plugin::ScriptLimits::kTimeMessage},
        {"a handler that loops on a script error",
         "xpcall(function() error('first') end, function() while true do end end)\n",
         Plugin::ScriptLimits::kTimeMessage},
        {"a loop in a coroutine whose hook was removed",
         "local co = coroutine.create(function() while true do end end)\ndebug.sethook(co)\n"
         "print(coroutine.resume(co))\nwhile true do end\n",
         Plugin::ScriptLimits::kTimeMessage},
    };
    for (const Case& c : cases) {
        clearObjects();
        addScript(c.text);
        Lines lines;
        const double seconds = timedFrame(lines);
        EXPECT_LT(seconds, 1 + kMargin) << c.what;
        EXPECT_TRUE(holds(lines, c.message)) << c.what << ": " << (lines.empty() ? "" : lines.back());
        EXPECT_TRUE(holds(warnings, c.message)) << c.what;
        expectLeftOut(c.what);
        expectNextRunWorks(c.what);
    }
    // Within the limit a handler runs as ever.
    clearObjects();
    EXPECT_EQ(run("local ok, m = xpcall(function() error('e', 0) end, function(m) return 'handled ' .. m end)\n"
                  "print(tostring(ok) .. ' ' .. m)\n"),
              Lines{"false handled e"});
    // And where the engine lets a coroutine yield inside xpcall, it still may.
    clearObjects();
    EXPECT_EQ(run("local co = coroutine.wrap(function()\n"
                  "  return xpcall(function() coroutine.yield('yielded') end, print)\n"
                  "end)\nprint(jit and co() or 'yielded')\n"),
              Lines{"yielded"});
}

// Copies whose function is one of the engine's own run no script instruction that the hook counts; the
// copies meet the bound all the same (those drawn before it stay in the frame).
TEST_P(ScriptLimitTest, CountlessCopiesOfALibraryFunctionStopWithinTheLimit) {
    addScript("obj.multiobject(2147483647, math.random)\n");
    Lines lines;
    EXPECT_LT(timedFrame(lines), 1 + kMargin);
    EXPECT_TRUE(holds(lines, Plugin::ScriptLimits::kTimeMessage)) << (lines.empty() ? "" : lines.back());
    EXPECT_TRUE(holds(warnings, Plugin::ScriptLimits::kTimeMessage));
    expectNextRunWorks("after countless copies");
}

TEST_P(ScriptLimitTest, ARunCannotSwitchTheBoundOffForLaterRuns) {
    // The compiler turned on and the hook removed in one run; the next run on the same pooled state loops.
    EXPECT_EQ(run("if jit then jit.on() end\ndebug.sethook()\nprint('switched')\n"), Lines{"switched"});
    clearObjects();
    addScript("local x = 0\nfor i = 1, 1e15 do x = x + i % 7 end\nprint(x)\n");
    Lines lines;
    EXPECT_LT(timedFrame(lines), 1 + kMargin);
    EXPECT_TRUE(holds(lines, Plugin::ScriptLimits::kTimeMessage)) << (lines.empty() ? "" : lines.back());
    expectLeftOut("after the bound was switched off");
    expectNextRunWorks("after the bound was switched off");
}

TEST_P(ScriptLimitTest, AFinalizersErrorNeverLeavesAHostFunction) {
    // A trusted script's finalizer fails: while host functions allocate (gmatch makes its iterator), no
    // collection runs, so the error cannot jump out of one (over its C++ objects); it comes in the
    // script's own code. The loop is no test of the time bound: a loaded machine may take seconds over it.
    service().runTimeLimit = 60;
    const Lines lines =
        run("local p = newproxy(true)\ngetmetatable(p).__gc = function() error('boom from gc') end\np = nil\n"
            "local s = 'abc'\nprint(pcall(function() for i = 1, 200000 do local it = s:gmatch('b') end end))\n"
            "print(pcall(collectgarbage))\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "true");
    EXPECT_NE(lines[1].find("boom from gc"), std::string::npos) << lines[1];
    expectNextRunWorks("after a failing finalizer");
}

TEST_P(ScriptLimitTest, ALoopingValueOrMovementStopsWithinTheLimit) {
    // A value item of the script, evaluated before the run.
    auto effect = script("--value@v:V,0\nprint('ran', v)\n");
    static_cast<Effect::EffectItemString*>(
        std::static_pointer_cast<Effect::ScriptEffect>(effect)->findVariable("@local v"))
        ->setText(L"(function() while true do end end)()");
    addObject(0, small(), L"標準描画", {effect});
    Lines lines;
    EXPECT_LT(timedFrame(lines), 1 + kMargin);
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_TRUE(holds(warnings, Plugin::ScriptLimits::kTimeMessage));
    expectLeftOut("a looping value");
    expectNextRunWorks("after a looping value");

    // A movement script gives 0 once stopped.
    Effect::ScriptMovement movement(L"Loop");
    movement.source.text = "while true do end\nreturn 5";
    movement.makeScriptParams(nullptr, GetParam().c_str());
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber item(items, L"x", 0, 0, 10, 1);
    Render::SectionTime time;
    Render::RenderSection section;
    ::Test::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(movement.getValue(item, time, section), 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1 + kMargin);
    EXPECT_EQ(warningsWith(log, Plugin::ScriptLimits::kTimeMessage), 1u);
    movement.source.text = "return 5";
    EXPECT_EQ(movement.getValue(item, time, section), 5);
}

TEST_P(ScriptLimitTest, AnAbortEndsTheRunningScriptAndRefusesNewOnes) {
    // The abort comes from another thread while the script loops; the limit alone would take longer.
    service().runTimeLimit = 120;  // far beyond the margin: only the abort can end the run in time
    addScript("while true do end\n");
    std::thread ender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Plugin::ScriptLimits::abortAll();
    });
    Lines lines;
    const double seconds = timedFrame(lines);
    ender.join();
    EXPECT_LT(seconds, kMargin);
    EXPECT_TRUE(holds(lines, Plugin::ScriptLimits::kAbortMessage)) << (lines.empty() ? "" : lines.back());
    expectLeftOut("aborted");
    scene().clear();
    EXPECT_TRUE(run("print('after')\n").empty());
    EXPECT_TRUE(holds(warnings, Plugin::ScriptLimits::kAbortMessage));
    Plugin::ScriptLimits::clearAbort();
    expectNextRunWorks("after the abort is lifted");
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptLimitTest, ::testing::Values("lua", "luaJIT"));

// The script control: project text, on a fresh restricted state of the default engine.
class ScriptControlLimitTest : public ScriptApiTest::ScriptFrame {
protected:
    void clearObjects() {
        scene().clear();
        refreshLanes();
    }
};

TEST_F(ScriptControlLimitTest, ALoopingTextTagStopsWithinTheLimit) {
    service().runTimeLimit = 1;
    Effect::TextInput text;
    text.createResource();
    Render::RenderSection section;
    for (const wchar_t* tag :
         {L"while true do end", L"xpcall(function() while true do end end, function() while true do end end)"}) {
        text.text.text = std::wstring(L"a<?") + tag + L"?>b";
        ::Test::LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(text.expandText(section), L"ab");
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1 + kMargin);
        EXPECT_EQ(warningsWith(log, Plugin::ScriptLimits::kTimeMessage), 1u);
    }
    text.text.text = L"<?mes('ok')?>";
    EXPECT_EQ(text.expandText(section), L"ok");
}

TEST_F(ScriptControlLimitTest, ALoopingScriptControlLeavesItsObjectOut) {
    service().runTimeLimit = 1;
    service().memoryLimit = 64;
    struct Case {
        const wchar_t* text;
        const char* message;
    };
    for (const Case& c :
         {Case{L"while true do end", Plugin::ScriptLimits::kTimeMessage},
          Case{L"local x = 0 for i = 1, 1e15 do x = x + i % 7 end", Plugin::ScriptLimits::kTimeMessage},
          Case{L"local t = {} while true do t[#t + 1] = string.rep('y', 1048576) .. #t end", "not enough memory"},
          Case{L"local s = string.rep('a', 20000) local x = s:find('.-.-.-.-.-b')", Plugin::ScriptLimits::kTimeMessage},
          // Project text gets no finalizers: the engines run them with every hook off.
          Case{L"local p = newproxy(true) getmetatable(p).__gc = function() while true do end end",
               "attempt to call global 'newproxy'"},
          Case{L"setmetatable({}, {__gc = function() while true do end end}) collectgarbage() error('collected')",
               "collected"},
          Case{L"", nullptr}}) {
        clearObjects();
        auto control = make(L"スクリプト制御");
        ASSERT_NE(control, nullptr);
        static_cast<Effect::ScriptEdit&>(*control).script.text = c.text;
        addObject(0, DrawTest::uniform(4, 4, {1, 0, 0, 1}), L"標準描画", {control});
        ::Test::LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        const DrawTest::Image frame = renderFrame();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 1 + kMargin);
        const Px drawn = pixelOf(frame, 31, 17);
        if (!c.message) {
            EXPECT_NEAR(drawn[0], 1, 0.01) << "an empty script leaves the object drawn";
            continue;
        }
        EXPECT_NEAR(drawn[0], background[0], 0.01) << c.message;
        EXPECT_EQ(warningsWith(log, c.message, false), 1u) << c.message;
    }
}

}  // namespace

// A script control whose text runs itself again through obj.effect: the innermost run past the bound
// fails, so the frame leaves the object out with that one warning instead of overflowing the worker's
// stack, and the engine is free afterwards for the main thread's expressions and the next frame.
TEST_F(ScriptControlLimitTest, AScriptControlThatRunsItselfStopsAtTheNestingBound) {
    const wchar_t* selfRunning =
        L"local s = \"local s = %q obj.effect('スクリプト制御', 'スクリプト', string.format(s, s))\"\n"
        L"obj.effect('スクリプト制御', 'スクリプト', string.format(s, s))";
    auto control = make(L"スクリプト制御");
    ASSERT_NE(control, nullptr);
    static_cast<Effect::ScriptEdit&>(*control).script.text = selfRunning;
    addObject(0, DrawTest::uniform(4, 4, {1, 0, 0, 1}), L"標準描画", {control});
    {
        ::Test::LogCapture log;
        const Px drawn = pixelOf(renderFrame(), 31, 17);
        EXPECT_NEAR(drawn[0], background[0], 0.01);
        EXPECT_EQ(log.count("ERROR"), 0u) << "no fault";
        const auto warnings = log.ofType("WARN");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].place, "Effect::ScriptEdit::filterVideo");
        EXPECT_EQ(warnings[0].message, std::string("script exception: ") + Plugin::ScriptLimits::kNestingMessage);
    }
    EXPECT_EQ(service().executeCalc(L"1+2"), 3.0);

    // Nesting below the bound runs as ever.
    clearObjects();
    control = make(L"スクリプト制御");
    static_cast<Effect::ScriptEdit&>(*control).script.text =
        L"obj.effect('スクリプト制御', 'スクリプト', \"obj.effect('スクリプト制御', 'スクリプト', 'obj.ox = 10')\")";
    addObject(0, DrawTest::uniform(4, 4, {1, 0, 0, 1}), L"標準描画", {control});
    ::Test::LogCapture log;
    EXPECT_NEAR(pixelOf(renderFrame(), 41, 17)[0], 1, 0.01);
    EXPECT_EQ(log.count("WARN"), 0u);
}
