// A movement mode of a track-bar script, registered by the program's step 5, runs with the render section
// of the object it evaluates (and with a section made from the frame context when asked outside a render),
// on both engines.
#include <gtest/gtest.h>

#include <optional>

#include "ScriptRegistryFixture.h"
#include "app/ScriptHooks.h"
#include "edit/Object.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementDefine.h"
#include "effect/RegistryFixture.h"
#include "effects/ScriptLock.h"
#include "render/RenderSection.h"
#include "script/LuaBoundary.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/ScriptService.h"
#include "support/LogCapture.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

// What the run sees: layer × 10 + index of its render section, + 100 with an object of the edit model,
// + 1000 × the section index of its section time; -1 without a section.
int probe(Lua::lua_State* L) {
    const Plugin::ScriptPluginInstance* run = Plugin::ScriptLock::globals().currentInstance;
    double seen = -1;
    if (run && run->section) {
        const Render::RenderSection& section = *run->section;
        seen = section.layerIndex * 10.0 + section.individualIndex + (section.currentObject ? 100 : 0);
        if (run->sectionTime && run->movementItem) seen += 1000.0 * run->sectionTime->index;
    }
    Plugin::LuaBoundary::module().lua_pushnumber(L, seen);
    return 1;
}

class ScriptMovementRunTest : public RegistryTest::ScriptRegistryFixture,
                              public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        ScriptRegistryFixture::SetUp();
        startScripts();
        dir.write("script.tra2", "@見る\n--script:" + GetParam() + "\nreturn probe()\n@壊れ\n--script:" + GetParam() +
                                     "\nerror('boom')\n@描く\n--script:" + GetParam() +
                                     "\nobj.drawpoly({})\nreturn 1\n@複製\n--script:" + GetParam() +
                                     "\nobj.multiobject(1, function() end)\nreturn 1\n");
        build();
        // The probe joins the globals of the outermost pooled state, which every movement run uses.
        std::shared_ptr<Plugin::ScriptPlugin> engine = Plugin::ScriptPlugin::find(GetParam().c_str());
        static const Plugin::ScriptSourceRecord kSource{L"probe", {}, {}, {}, false};
        std::unique_ptr<Plugin::ScriptPluginInstance> run =
            engine->createEffectInstance(kSource, nullptr, nullptr, false);
        auto& lua = static_cast<Plugin::LuaInstance&>(*run);
        lua.module().pushcfunction(lua.luaState(), &probe);
        lua.module().setglobal(lua.luaState(), "probe");
    }

    // Runs the named mode on an object of two sections, expects the value 0, and returns the warnings the
    // mode's evaluation logged into log.
    std::vector<std::string> runFailing(const wchar_t* mode, ::Test::LogCapture& log) {
        const std::int32_t splits[] = {50};
        const Effect::ObjectFrames frames{0, 100, splits};
        std::vector<Effect::EffectItem*> items;
        Effect::EffectItemNumber item(items, L"X", 7, -10000, 10000, 1);
        item.setMovement(*registry->findMovement(mode).movement, frames);
        EXPECT_EQ(item.getValue(Effect::FrameContext::at(frames, 10)), 0);
        std::vector<std::string> warnings;
        for (const ::Test::LogEntry& entry : log.ofType("WARN"))
            if (entry.place == "Effect::ScriptMovement::getValue") warnings.push_back(entry.message);
        return warnings;
    }
};

TEST_P(ScriptMovementRunTest, TheRunReadsTheObjectsRenderSection) {
    const std::int32_t splits[] = {50};
    const Effect::ObjectFrames frames{0, 100, splits};
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber item(items, L"X", 0, -10000, 10000, 1);
    item.setMovement(*registry->findMovement(L"見る").movement, frames);

    Render::RenderSection section;
    section.object = frames;
    section.setLayer(3);
    section.individualIndex = 2;
    section.frame = 60;
    section.time = 60;
    section.sectionTime = Effect::makeSectionTime(frames, 60, 60);
    EXPECT_EQ(item.getValue(section), 1032);  // the second section, layer 3, index 2
    section.currentObject = std::make_shared<Edit::Object>();
    EXPECT_EQ(item.getValue(section), 1132);

    // Outside a render the run still has a section: the context's layer and index, no object.
    EXPECT_EQ(item.getValue(Effect::FrameContext::at(frames, 10, 1, 4)), 14);
}

// A run that fails gives the value 0 and one warning naming the mode's evaluation and the script's error.
TEST_P(ScriptMovementRunTest, AFailingRunGivesZeroAndAWarning) {
    ::Test::LogCapture log;
    const std::vector<std::string> warnings = runFailing(L"壊れ", log);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("script exception: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("boom"), std::string::npos) << warnings[0];
}

// A movement run has no render section to draw into: obj.drawpoly is refused by the target lookup itself,
// before it looks at its arguments (an empty table, which a filter would reject as no vertex).
// obj.multiobject likewise, before it reads the placement back (which would first ask for the effect).
TEST_P(ScriptMovementRunTest, DrawingIsRefusedForWantOfATarget) {
    for (const wchar_t* mode : {L"描く", L"複製"}) {
        SCOPED_TRACE(System::wideToUtf8(mode));
        ::Test::LogCapture log;
        const std::vector<std::string> warnings = runFailing(mode, log);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("not effect script."), std::string::npos) << warnings[0];
        // The refusal is logged where it was raised.
        std::vector<std::string> errors;
        for (const ::Test::LogEntry& entry : log.ofType("ERROR")) errors.push_back(entry.message);
        EXPECT_EQ(errors, std::vector<std::string>{
                              "not effect script. in Plugin::ScriptPluginInstance::getRenderVideoTarget()"});
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptMovementRunTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
