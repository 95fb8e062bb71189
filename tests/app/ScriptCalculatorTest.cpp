// The script service as the program installs it: arithmetic typed into a slider of the real dispatcher is
// evaluated by the default engine, and the engines are found by name.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

#include "app/ScriptHooks.h"
#include "effects/ScriptLock.h"
#include "effects/ScriptPlugin.h"
#include "effects/TextInput.h"
#include "platform/ui/TestHooks.h"
#include "render/RenderSection.h"
#include "script/LuaBase.h"
#include "script/ScriptLimits.h"
#include "script/ScriptService.h"
#include "support/LogCapture.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"
#include "window/control/ControlFixture.h"
#include "window/control/SliderInputControl.h"

namespace ScriptServiceTesting {

// An engine whose making fails.
class RefusingEngine : public Plugin::LuaBase {
public:
    RefusingEngine() : LuaBase(L"Refusing1.0", "refusing", L"librefusing.so") {
        throw std::runtime_error("the engine refused");
    }
};

}  // namespace ScriptServiceTesting

namespace {

using Control::SliderInputControl;

class ScriptCalculatorTest : public ControlTest::Fixture {
public:
    void SetUp() override {
        Fixture::SetUp();
        scripts.emplace();
        App::installScriptHooks();
    }
    void TearDown() override {
        App::removeScriptHooks();
        scripts.reset();
        Fixture::TearDown();
    }
    // A slider that takes expressions; each value it takes is appended to values.
    std::unique_ptr<SliderInputControl> expressionSlider(std::vector<std::wstring>& values) {
        auto slider = std::make_unique<SliderInputControl>(&*container, 10, 10, 200, 24);
        slider->setRange(0, -1000, 1000, 1);
        slider->expressions = true;
        slider->edit.charFilter = SliderInputControl::kExpressionFilter;
        slider->changeCallback = [&values](SliderInputControl& s) { values.push_back(s.valueText); };
        return slider;
    }
    // The WARN lines of failed runs holding text.
    static std::size_t warningsWith(const ::Test::LogCapture& log, const char* text) {
        std::size_t n = 0;
        for (const auto& entry : log.ofType("WARN"))
            if (entry.message.find(text) != std::string::npos) ++n;
        return n;
    }
    std::optional<System::Singleton<Plugin::ScriptService>> scripts;
};

TEST_F(ScriptCalculatorTest, ArithmeticTypedIntoASliderIsEvaluated) {
    std::vector<std::wstring> values;
    auto slider = expressionSlider(values);
    click(100, 20);
    chars(u"2*(3+4)");
    key(Platform::Ui::VirtualKey::Return);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), L"14");
    // A comma stays in the text and makes it an expression: the engine gives its first value.
    click(100, 20);
    chars(u"2,5");
    EXPECT_EQ(slider->edit.text, L"2,5");
    key(Platform::Ui::VirtualKey::Return);
    EXPECT_EQ(values.back(), L"2");
    // What the engine cannot evaluate falls back to plain numbers: the number the text starts with.
    EXPECT_DOUBLE_EQ(slider->parseValue(L"-4"), -4);
    EXPECT_DOUBLE_EQ(slider->parseValue(L"2*"), 2);
    EXPECT_THROW(slider->parseValue(L"*2"), std::exception);
    // A result that is no number is no value either, and a comment after a number keeps the number.
    EXPECT_THROW(slider->parseValue(L"(1)..(-1)"), std::exception);
    EXPECT_DOUBLE_EQ(slider->parseValue(L"(1)..(5)"), 15);
    EXPECT_DOUBLE_EQ(slider->parseValue(L"1--2"), 1);
    // A stray closing bracket stays an error: the text before it is read.
    EXPECT_DOUBLE_EQ(slider->parseValue(L"0)+(5"), 0);
}

// Each key typed is a value the field takes at once, an unfinished expression its leading number, all of it
// one gesture from the first key to Enter.
TEST_F(ScriptCalculatorTest, KeysTypedOneByOneFollowTheExpressionInOneGesture) {
    std::vector<std::wstring> values;
    auto slider = expressionSlider(values);
    int begins = 0, ends = 0;
    slider->beginChangeCallback = [&begins](SliderInputControl&) { ++begins; };
    slider->endChangeCallback = [&ends](SliderInputControl&) { ++ends; };
    click(100, 20);
    EXPECT_EQ(begins, 1);  // the press on the face, ended by the edit opening
    EXPECT_EQ(ends, 1);
    for (const char16_t c : std::u16string(u"12*3")) chars(std::u16string(1, c));
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 1);
    // "12*" computes to nothing: it is read as 12, the value it already has, so no change is reported.
    EXPECT_EQ(values, (std::vector<std::wstring>{L"1", L"12", L"36"}));
    key(Platform::Ui::VirtualKey::Return);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(slider->valueText, L"36");
}

TEST_F(ScriptCalculatorTest, EnginesAreFoundByTheirExactNames) {
    EXPECT_EQ(Plugin::ScriptPlugin::find(nullptr)->name, "luaJIT");
    EXPECT_EQ(Plugin::ScriptPlugin::find("lua")->versionText, L"Lua5.1.4");
    try {
        Plugin::ScriptPlugin::find("LuaJIT");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("not found script plugin."), std::string::npos) << text;
        EXPECT_NE(text.find("LuaJIT"), std::string::npos) << text;
    }
    EXPECT_EQ(System::Singleton<Plugin::ScriptService>::instance()->executeCalc(L"1+2"), 3.0);
}

// The failure is shown naming the engine's class as a reader would read it, and the service goes on.
TEST_F(ScriptCalculatorTest, AnEngineThatFailsToRegisterIsNamedInTheDialogAndTheOthersStay) {
    (void)Platform::Ui::Testing::takeMessageBoxes();
    Plugin::ScriptService& service = *System::Singleton<Plugin::ScriptService>::instance();
    service.registerPlugin<ScriptServiceTesting::RefusingEngine>();
    const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text,
              L"failed to register script plugin. [class ScriptServiceTesting::RefusingEngine]"
              L"\n\nthe engine refused");
    EXPECT_THROW(service.findScriptPlugin("refusing"), std::exception);
    EXPECT_EQ(service.findScriptPlugin(nullptr)->name, "luaJIT");
    EXPECT_EQ(service.executeCalc(L"1+2"), 3.0);
}

TEST_F(ScriptCalculatorTest, TextTagsRunOnTheRestrictedState) {
    Effect::TextInput text;
    text.createResource();
    Render::RenderSection section;
    ::Test::LogCapture log;
    text.text.text =
        L"<?=1+2?>|<?mes(tostring(io)..tostring(os)..tostring(dofile))?>|<?error('no')?>|"
        L"<?mes(tostring(loadstring(string.dump(function() end))))?>";
    EXPECT_EQ(text.expandText(section), L"3|nilnilnil||nil");
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("script exception: "), std::string::npos);
    EXPECT_NE(warnings[0].message.find("no"), std::string::npos);
}

// Every tag of the text runs, a repeated one too: a tag that moves its object moves it once per copy.
TEST_F(ScriptCalculatorTest, EveryCopyOfATextTagRuns) {
    Effect::TextInput text;
    text.createResource();
    Render::RenderSection section;
    text.text.text = L"a<?obj.ox=obj.ox+10?>b<?obj.ox=obj.ox+10?>c";
    EXPECT_EQ(text.expandText(section), L"abc");
    EXPECT_EQ(section.view.values[Render::SectionView::kPositionX], 20);
}

TEST(ScriptServiceStart, RegistersBothEnginesWithoutLoadingALibrary) {
    ::Test::LogCapture log;
    {
        Plugin::ScriptService service;
        EXPECT_EQ(service.findScriptPlugin("lua")->name, "lua");
    }
    std::vector<std::string> lines;
    for (const auto& entry : log.entries())
        if (entry.place.find("Plugin::") == 0) lines.push_back(entry.message);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"register script plugin [Lua5.1.4]", "register script plugin [LuaJIT2.1]"}));
}

TEST_F(ScriptCalculatorTest, ASliderStaysResponsiveWhileASlowScriptRuns) {
    // A text tag loops on another thread, holding the engine; the limit is far off.
    System::Singleton<Plugin::ScriptService>::instance()->runTimeLimit = 60;
    Effect::TextInput text;
    text.createResource();
    text.text.text = L"<?while true do end?>";
    std::wstring expanded = L"unset";
    ::Test::LogCapture log;
    std::thread slow([&] {
        Render::RenderSection section;
        expanded = text.expandText(section);
    });
    // The loop holds the engine once the lock is taken by the other thread.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Plugin::ScriptLock::tryLockFor(std::chrono::milliseconds(0))) {
        Plugin::ScriptLock::unlock();
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the text tag never ran";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    std::vector<std::wstring> values;
    auto slider = expressionSlider(values);
    const auto start = std::chrono::steady_clock::now();
    click(100, 20);
    chars(u"6*7");
    key(Platform::Ui::VirtualKey::Return);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("the expression took %.3f s beside the loop\n", seconds);
    EXPECT_LT(seconds, 20.0) << "the calculator waited for the loop (limit 60 s)";
    // The expression is computed (the loop ends for it); its prefix 6 is committed only as typed, never as
    // the value of 6*.
    EXPECT_EQ(values, (std::vector<std::wstring>{L"6", L"42"}));
    slow.join();

    EXPECT_EQ(expanded, L"");
    EXPECT_EQ(warningsWith(log, Plugin::ScriptLimits::kYieldMessage), 1u) << "the loop ended for the expression";
    EXPECT_EQ(warningsWith(log, Plugin::ScriptLimits::kTimeMessage), 0u);
}

TEST_F(ScriptCalculatorTest, AnExpressionTheBusyEngineCannotComputeCommitsNothingAndSaysSo) {
    // A run inside a long host call keeps the engine (no script check reaches it).
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        Plugin::ScriptLockHold hold;
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!held) std::this_thread::yield();

    std::vector<std::wstring> values;
    auto slider = expressionSlider(values);
    click(100, 20);
    chars(u"10*3");
    // 10* and 10*3 cannot be computed: the 10 typed on the way is taken back, to the value before typing.
    EXPECT_EQ(values, (std::vector<std::wstring>{L"1", L"10", L"0"}));
    EXPECT_EQ(slider->edit.text, L"10*3") << "the text stays as typed";
    EXPECT_TRUE(Window::ToolTips::isVisible());
    EXPECT_NE(Window::ToolTips::text().find(SliderInputControl::kNotComputedText), std::wstring::npos)
        << System::wideToUtf8(Window::ToolTips::text());
    release = true;
    holder.join();

    // With the engine free the next change computes the expression.
    chars(u"0");
    EXPECT_EQ(values.back(), L"300");
    Window::ToolTips::hide();
}

}  // namespace
