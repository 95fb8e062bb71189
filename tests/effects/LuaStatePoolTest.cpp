// The Lua states that script runs of the program get, on both engines: one state per nesting depth whose
// globals every later run at that depth sees (also after a state was dropped), four nesting levels and a
// refused fifth, and the restricted state of the script control beside the full one of a script file.
#include <memory>

#include "ScriptApiFixture.h"
#include "effects/ScriptEdit.h"
#include "script/LuaBase.h"

namespace {

using Lines = std::vector<std::string>;

class LuaStatePoolTest : public ScriptApiTest::ScriptRun {
protected:
    // Registers a script filter under the name, on the engine under test, for obj.effect to find.
    void registerScript(const std::wstring& name, const std::string& text) {
        const std::string engine = GetParam();
        registry->service().registerEffect(
            [=] {
                auto prototype = std::make_shared<Effect::ScriptFilter>();
                prototype->createCommonResource();
                prototype->setScriptSource({name, "--script:" + engine + "\n" + text}, L"/n", nullptr, nullptr);
                return std::shared_ptr<Effect::EffectBase>(prototype);
            },
            "class Effect::ScriptFilter");
    }

    void clearObjects() {
        scene().clear();
        refreshLanes();
    }
};

TEST_P(LuaStatePoolTest, EachDepthKeepsItsGlobalsAlsoAfterAStateIsDropped) {
    registerScript(L"Inner", "print('inner sees', who) who = 'inner'\n");
    const std::string outer = "print('outer sees', who) who = 'outer' obj.effect('Inner')\n";
    addScript(outer);
    EXPECT_EQ(printed(0), (Lines{"outer sees nil", "inner sees nil"}));
    EXPECT_EQ(printed(1), (Lines{"outer sees outer", "inner sees inner"}));
    // A script that replaces obj fails, and its state (the outermost one) is not used again.
    clearObjects();
    addScript("obj = nil\n");
    EXPECT_TRUE(printed().empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("obj table not defined"), std::string::npos) << warnings[0];
    // The outermost depth starts afresh; the nested depth still has its own globals, frame after frame.
    clearObjects();
    addScript(outer);
    EXPECT_EQ(printed(0), (Lines{"outer sees nil", "inner sees inner"}));
    EXPECT_EQ(printed(1), (Lines{"outer sees outer", "inner sees inner"}));
    EXPECT_EQ(printed(2), (Lines{"outer sees outer", "inner sees inner"}));
}

TEST_P(LuaStatePoolTest, FourNestedRunsPassAndTheFifthIsRefused) {
    registerScript(L"Nest", "d = (d or 0) + 1 print('enter', d) obj.effect('Nest') print('back', d)\n");
    addObject(0, small(), L"標準描画", {make(L"Nest")});
    const std::shared_ptr<Plugin::ScriptPlugin> plugin = Plugin::ScriptPlugin::find(GetParam().c_str());
    auto& engine = dynamic_cast<Plugin::LuaBase&>(*plugin);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const std::string d = std::to_string(frame + 1);
        const Lines enter(4, "enter " + d);
        Lines expected = enter;
        for (int i = 0; i < 4; ++i) expected.push_back("back " + d);
        EXPECT_EQ(printed(frame), expected);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("lua recursive call limit exceeded."), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("Plugin::LuaBase::createLuaState"), std::string::npos) << warnings[0];
        // Every run gave its state back; the pool holds one state per depth.
        EXPECT_EQ(engine.statesInUse(), 0);
        EXPECT_EQ(engine.pooledStatesMade(), 4);
    }
}

TEST_P(LuaStatePoolTest, TheScriptControlRunsWithoutSystemLibrariesAndAFileScriptWithThem) {
    const char* probe =
        "print(type(io), type(os), type(debug), type(package), type(string), type(table), type(math))\n";
    addScript(std::string(probe) + "print(package.path, package.cpath)\n");
    EXPECT_EQ(printed(), (Lines{"table table table table table table table", "/s/?.lua /s/?.so"}));
    clearObjects();
    auto control = make(L"スクリプト制御");
    ASSERT_NE(control, nullptr);
    static_cast<Effect::ScriptEdit&>(*control).script.text =
        System::utf8ToWide(probe) + L"kept = (kept or 0) + 1 print(kept)";
    addObject(0, small(), L"標準描画", {control});
    // A fresh state each run: nothing of the run before is kept.
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(printed(frame), (Lines{"nil nil nil nil table table table", "1"})) << frame;
}

INSTANTIATE_TEST_SUITE_P(Engines, LuaStatePoolTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
