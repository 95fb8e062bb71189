// The installed program with the script files it ships: both engines register, every default entry becomes
// an effect or a mode under its menu label, and a shipped script filter runs on the default engine.
#include "ProgramFixture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectDefine.h"
#include "effect/MovementDefine.h"
#include "effects/ScriptEffectKinds.h"

namespace {

namespace fs = std::filesystem;
using namespace AppTest;

TEST_F(ProgramLifecycleTest, TheShippedScriptFilesRegisterOnBothEngines) {
    for (const char* name : {"script.obj2", "script.anm2", "script.cam2", "script.scn2", "script.tra2"})
        fs::copy_file(::Test::appFolder() / name, dir.path() / name);
    std::wstring objectLabel, filterLabel, modeName;
    bool filterRan = false;
    std::vector<std::wstring> switched;
    std::vector<std::string> lines, startLines;
    Probe::begin = [&] {
        startLines = loggedLines();
        Effect::EffectService* registry = Effect::EffectService::instance();
        ASSERT_NE(registry, nullptr);
        objectLabel = registry->findEffect(L"カウンター").label.value();
        filterLabel = registry->findEffect(L"揺らぎ").label.value();
        if (Effect::MovementDefine* mode = registry->tryFindMovement(L"一定値")) modeName = mode->getName();
        auto filter = std::dynamic_pointer_cast<Effect::ScriptFilter>(registry->createEffect(L"揺らぎ"));
        EXPECT_NE(filter, nullptr);
        if (filter) {
            Render::RenderSection section;
            std::unique_ptr<Media::ResourceBuffer> out;
            filter->filterVideo(out, section, nullptr);
            filterRan = true;
        }
        // A shipped scene change switches to the built-in one and back (オブジェクトの切替).
        Edit::Scene& scene = *System::Singleton<Edit::EditService>::instance()->currentScene;
        auto cross = scene.createObject(L"クロス", 0, 0, 10);
        ASSERT_NE(cross, nullptr);
        ASSERT_FALSE(cross->effects.empty());
        EXPECT_NE(cross->effects[0]->filterObjectUsable, 0);
        for (const wchar_t* target : {L"シーンチェンジ", L"クロス"}) {
            EXPECT_NO_THROW(cross->setControlEffect(registry->findEffect(target))) << System::wideToUtf8(target);
            switched.push_back(cross->effects.empty() ? L"" : cross->effects[0]->name);
        }
        lines = loggedLines();
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(objectLabel, L"カスタムオブジェクト");
    EXPECT_EQ(filterLabel, L"アニメーション効果");
    EXPECT_EQ(modeName, L"一定値");
    EXPECT_TRUE(filterRan);
    EXPECT_EQ(switched, (std::vector<std::wstring>{L"シーンチェンジ", L"クロス"}));
    std::vector<std::string> plugins, effects;
    bool scriptException = false;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {  // oldest first
        const std::size_t plugin = line->find("register script plugin [");
        if (plugin != std::string::npos) plugins.push_back(line->substr(plugin));
        const std::size_t effect = line->find("register effect [");
        if (effect != std::string::npos) effects.push_back(line->substr(effect));
        if (line->find("script exception") != std::string::npos) scriptException = true;
    }
    EXPECT_EQ(plugins,
              (std::vector<std::string>{"register script plugin [Lua5.1.4]", "register script plugin [LuaJIT2.1]"}));
    // Start-up registers the engines and the script files without loading either engine's library: the
    // first script to run loads it.
    ASSERT_FALSE(startLines.empty());
    for (const std::string& line : startLines) EXPECT_EQ(line.find("load script module"), std::string::npos) << line;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("load script module [") != std::string::npos;
    }));
    for (const char* name : {"揺らぎ", "透明化", "倍率変更", "カウンター", "空オブジェクト", "カメラ揺れ", "クロス"})
        EXPECT_NE(std::find(effects.begin(), effects.end(), std::string("register effect [") + name + "]"),
                  effects.end())
            << name;
    EXPECT_FALSE(scriptException);
    EXPECT_TRUE(everyServiceReleased());
}

}  // namespace
