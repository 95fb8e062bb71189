// The installed program with the script files it ships: both engines register, every default entry becomes
// an effect or a mode under its menu label, and a shipped script filter runs on the default engine. Trusted
// files of the script folder register under their labels, and "キャッシュを破棄" chosen from the menu bar
// gives them their files' new texts while a file added meanwhile is only offered to the trust dialog.
#include "ProgramFixture.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectDefine.h"
#include "effect/MovementDefine.h"
#include "effects/ScriptEffectKinds.h"
#include "effects/ScriptPlugin.h"
#include "menu/dialog/ConfirmTrustModule.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/ScriptModuleService.h"
#include "support/ScriptGlobal.h"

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
        throw ::Test::EndProgram();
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

// Trusted module files of the script folder and of a folder below it register at start-up; scripts reach
// them by their exact key; a second file of a key and files that are no modules are refused with their
// boxes, the failed platform call logged as such.
TEST_F(ProgramLifecycleTest, TrustedScriptModulesRegisterAndScriptsCallThemByTheirExactKey) {
    fs::create_directories(dir.path() / "data" / "Script" / "tools");
    fs::create_directories(dir.path() / "data" / "Script" / "sub");
    fs::copy_file(MOBRIX_TEST_MODULE, dir.path() / "data" / "Script" / "tools" / "img.mod2");
    fs::copy_file(MOBRIX_TEST_MODULE, dir.path() / "data" / "Script" / "a.mod2");
    fs::copy_file(MOBRIX_TEST_MODULE, dir.path() / "data" / "Script" / "sub" / "a.mod2");
    dir.write("data/Script/Broken.mod2", "not a library");
    dir.write("data/module.ini",
              "[tools\\img.mod2]\r\ntrust=1\r\n[a.mod2]\r\ntrust=1\r\n[sub\\a.mod2]\r\ntrust=1\r\n"
              "[Broken.mod2]\r\ntrust=1\r\n");
    std::vector<std::wstring> boxes;
    std::vector<std::string> errorLines;
    std::vector<std::wstring> listed;
    std::string exact, otherCase;
    Probe::begin = [&] {
        for (const auto& box : Platform::Ui::Testing::takeMessageBoxes()) boxes.push_back(box.request.text);
        // The run's log file holds the start-up's errors (the log window keeps only the newest lines).
        std::ifstream file(fs::path(System::Singleton<System::Log::Logger>::instance()->filePath()));
        for (std::string line; std::getline(file, line);) errorLines.push_back(line);
        auto* modules = System::Singleton<Plugin::ScriptModuleService>::instance();
        ASSERT_NE(modules, nullptr);
        for (const auto& entry : modules->getModuleInfo()) listed.push_back(entry.name);
        const auto run = [](const std::string& script) {
            static const Plugin::ScriptSourceRecord kSource{L"probe", {}, {}, {}, false};
            return ::Test::runForGlobalR(*Plugin::ScriptPlugin::find(nullptr), kSource, script);
        };
        exact = run("r = obj.module('img').sum(2, 3)");
        otherCase = run("local ok, e = pcall(obj.module, 'IMG') r = tostring(ok) .. ' ' .. e");
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(exact, "5");
    EXPECT_NE(otherCase.find("false"), std::string::npos) << otherCase;
    EXPECT_NE(otherCase.find("module not found"), std::string::npos) << otherCase;
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"a", L"img"}));
    const auto shown = [&boxes](const std::wstring& start, const std::wstring& part) {
        return std::count_if(boxes.begin(), boxes.end(), [&](const std::wstring& text) {
            return text.starts_with(start) && text.find(part) != std::wstring::npos;
        });
    };
    EXPECT_EQ(shown(L"Failed to register script module. [a]\n\nDuplicate effects with the same key exist.", L""), 1);
    EXPECT_EQ(shown(L"Failed to register script module.\n\nLoadLibrary() failed.\n\n[Note]\nHRESULT: 0x8007007E\n",
                    L"[Place]\nPlugin::ScriptModule::ScriptModule()"),
              1);
    EXPECT_TRUE(std::any_of(errorLines.begin(), errorLines.end(), [](const std::string& line) {
        return line.find("LoadLibrary() failed in Plugin::ScriptModule::ScriptModule() [") != std::string::npos &&
               line.find("(HRESULT: 0x8007007E)") != std::string::npos;
    }));
    EXPECT_TRUE(everyServiceReleased());
}

// A sub-folder is listed by its own name, even one that spells the script folder's variable: its trusted
// scripts register under that name as their label.
TEST_F(ProgramLifecycleTest, ASubFolderNamedLikeAPathVariableRegistersUnderItsOwnName) {
    dir.write("data/Script/%Script%/w.anm2", "x=1\n");
    dir.write("data/module.ini", "[%Script%\\w.anm2]\r\ntrust=1\r\n");
    std::wstring label = L"(none)", folder;
    Probe::begin = [&] {
        Effect::EffectService* registry = Effect::EffectService::instance();
        ASSERT_NE(registry, nullptr);
        if (Effect::EffectDefine* define = registry->tryFindEffect(L"w")) {
            label = define->label.value();
            folder = dynamic_cast<Effect::ScriptEffect&>(*define->prototype).resource->folder;
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(label, L"%Script%");
    EXPECT_EQ(folder, (dir.path() / "data" / "Script" / "%Script%").wstring());
    EXPECT_TRUE(everyServiceReleased());
}

// The entry of the menu bar at a path of labels ("編集/キャッシュを破棄"), shortcut texts left aside.
const Window::MenuEntry* barEntry(const Window::MenuModel& model, const std::wstring& path) {
    const std::size_t slash = path.find(L'/');
    const std::wstring head = path.substr(0, slash);
    for (const Window::MenuEntry& entry : model.entries) {
        if (entry.type == Window::MenuEntry::Type::kSeparator) continue;
        if (entry.text.substr(0, entry.text.find(L'\t')) != head) continue;
        if (slash == std::wstring::npos) return &entry;
        return entry.subMenu ? barEntry(*entry.subMenu, path.substr(slash + 1)) : nullptr;
    }
    return nullptr;
}

TEST_F(ProgramLifecycleTest, TrustedScriptsRegisterAndTheDiscardCacheCommandGivesThemTheirNewTexts) {
    dir.write("data/Script/tools/t.anm2", "x=5\n");
    dir.write("data/Script/a.anm2", "--information:new\nx=2\n");
    dir.write("data/Script/a.anm", "x=1\n");
    dir.write("data/Script/rm.tra2", "return 1\n");
    dir.write("data/module.ini",
              "[a.anm2]\r\ntrust=1\r\n[a.anm]\r\ntrust=1\r\n[rm.tra2]\r\ntrust=1\r\n[tools\\t.anm2]\r\ntrust=1\r\n");
    std::wstring toolsLabel, rootLabel, rootInformation, modeLabel = L"(none)", refreshedText;
    std::vector<std::wstring> startDialogs, refreshDialogs, startBoxes;
    bool chosen = false, laterRegistered = true;
    Probe::begin = [&] {
        Effect::EffectService* registry = Effect::EffectService::instance();
        ASSERT_NE(registry, nullptr);
        startDialogs = Platform::Ui::Testing::takeDialogs();
        for (const auto& box : Platform::Ui::Testing::takeMessageBoxes()) startBoxes.push_back(box.request.text);
        toolsLabel = registry->findEffect(L"t").label.value();
        rootLabel = registry->findEffect(L"a").label.value();
        rootInformation =
            dynamic_cast<Effect::ScriptEffect&>(*registry->findEffect(L"a").prototype).resource->information;
        if (Effect::MovementDefine* mode = registry->tryFindMovement(L"rm")) modeLabel = mode->label.value();

        dir.write("data/Script/tools/t.anm2", "x=50\n");
        dir.write("data/Script/later.anm2", "x=7\n");
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        windows.refresh();
        const Window::MenuEntry* discard = barEntry(windows.model(), L"編集/キャッシュを破棄");
        ASSERT_NE(discard, nullptr);
        chosen = windows.runCommand(discard->id);  // the unattended trust dialog is refused
        refreshDialogs = Platform::Ui::Testing::takeDialogs();
        laterRegistered = registry->tryFindEffect(L"later") != nullptr;
        refreshedText = System::utf8ToWide(
            dynamic_cast<Effect::ScriptEffect&>(*registry->findEffect(L"t").prototype).resource->text);
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    // Known files ask nothing; the older twin of a.anm2 is refused with the duplicate box.
    EXPECT_TRUE(startDialogs.empty());
    EXPECT_EQ(std::count_if(startBoxes.begin(), startBoxes.end(),
                            [](const std::wstring& text) {
                                return text.starts_with(L"Failed to register effect. [a]\n\n") &&
                                       text.ends_with(L"Duplicate effects with the same key exist.");
                            }),
              1);
    EXPECT_EQ(rootInformation, L"new");
    EXPECT_EQ(toolsLabel, L"tools");
    EXPECT_EQ(rootLabel, L"アニメーション効果");
    EXPECT_EQ(modeLabel, L"");
    EXPECT_TRUE(chosen);
    EXPECT_EQ(refreshDialogs, std::vector<std::wstring>{Dialog::ConfirmTrustModule::kTrustTitle});
    EXPECT_FALSE(laterRegistered);
    EXPECT_EQ(refreshedText, L"x=50\n");
    EXPECT_TRUE(everyServiceReleased());
}

// "キャッシュを破棄" chosen from the menu bar drops a running program's compiled shader sections: the next
// use compiles the file's edited sections, and the old ones are gone.
TEST_F(ProgramLifecycleTest, TheDiscardCacheCommandCompilesEditedShaderSectionsAgain) {
    const auto section = [](const std::string& name) {
        return "--[[pixelshader@" + name + ":\nfloat4 " + name +
               "(float4 p : SV_Position) : SV_Target { return 1; }\n]]\nx=1\n";
    };
    dir.write("data/Script/glow.anm2", section("first"));
    dir.write("data/module.ini", "[glow.anm2]\r\ntrust=1\r\n");
    bool firstBefore = false, firstAfter = true, secondAfter = false, chosen = false;
    Probe::begin = [&] {
        Effect::EffectService* registry = Effect::EffectService::instance();
        ASSERT_NE(registry, nullptr);
        auto& glow = dynamic_cast<Effect::ScriptEffect&>(*registry->findEffect(L"glow").prototype);
        firstBefore = glow.resource->getPixelShader("first") != nullptr;
        dir.write("data/Script/glow.anm2", section("second"));
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        windows.refresh();
        const Window::MenuEntry* discard = barEntry(windows.model(), L"編集/キャッシュを破棄");
        ASSERT_NE(discard, nullptr);
        chosen = windows.runCommand(discard->id);
        firstAfter = glow.resource->getPixelShader("first") != nullptr;
        secondAfter = glow.resource->getPixelShader("second") != nullptr;
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(firstBefore);
    EXPECT_FALSE(firstAfter);
    EXPECT_TRUE(secondAfter);
    EXPECT_TRUE(everyServiceReleased());
}

// A script file declined at the trust question stays declined for the rest of the run: the scan of
// "キャッシュを破棄" chosen from the menu bar neither asks about it again nor registers it, while the file
// accepted beside it stays in use. The answer is not stored, so the next run asks again.
TEST_F(ProgramLifecycleTest, AScriptDeclinedAtTheTrustQuestionIsNotAskedAboutAgainInTheSameRun) {
    dir.write("data/Script/kept.anm2", "x=1\n");
    dir.write("data/Script/refused.anm2", "x=2\n");
    std::vector<std::wstring> asked;
    // Each question answered through its own buttons: the file named "kept.anm2" is trusted, any other
    // declined.
    const auto answerQuestions = [&asked](int count) {
        for (int k = 0; k < count; ++k) {
            Platform::Ui::Testing::scriptDialogAnswer([&asked](Platform::Ui::ControlHandle dialog) {
                const auto controls = Platform::Ui::Testing::childControls(dialog);
                bool kept = false;
                for (Platform::Ui::ControlHandle control : controls) {
                    const std::wstring text = Platform::Ui::controlText(control);
                    if (text == L"kept.anm2" || text == L"refused.anm2") {
                        asked.push_back(text);
                        kept = text == L"kept.anm2";
                    }
                }
                const wchar_t* button = kept ? L"このプラグイン・スクリプトを信頼して使用する" : L"使用しない";
                for (Platform::Ui::ControlHandle control : controls)
                    if (Platform::Ui::controlText(control) == button) Platform::Ui::Testing::clickControl(control);
            });
        }
    };
    answerQuestions(4);
    std::vector<std::wstring> startAsked, refreshAsked, refreshDialogs;
    bool keptAtStart = false, refusedAtStart = true, keptAfter = false, refusedAfter = true, chosen = false;
    Probe::begin = [&] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Effect::EffectService& registry = *Effect::EffectService::instance();
        startAsked = asked;
        asked.clear();
        Platform::Ui::Testing::takeDialogs();
        keptAtStart = registry.tryFindEffect(L"kept") != nullptr;
        refusedAtStart = registry.tryFindEffect(L"refused") != nullptr;
        const std::uint32_t discard = barItemId(mainWindow, L"キャッシュを破棄");
        EXPECT_NE(discard, 0u);
        chosen = Platform::Ui::Testing::chooseMenuBarItem(mainWindow, discard);
        Platform::Ui::processPendingMessages();
        refreshAsked = asked;
        refreshDialogs = Platform::Ui::Testing::takeDialogs();
        keptAfter = registry.tryFindEffect(L"kept") != nullptr;
        refusedAfter = registry.tryFindEffect(L"refused") != nullptr;
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    std::sort(startAsked.begin(), startAsked.end());
    EXPECT_EQ(startAsked, (std::vector<std::wstring>{L"kept.anm2", L"refused.anm2"}));
    EXPECT_TRUE(keptAtStart);
    EXPECT_FALSE(refusedAtStart);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(refreshAsked.empty());
    EXPECT_TRUE(refreshDialogs.empty());
    EXPECT_TRUE(keptAfter);
    EXPECT_FALSE(refusedAfter);
    EXPECT_TRUE(everyServiceReleased());
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "module.ini");
    EXPECT_EQ(ini, "[kept.anm2]\r\ntrust=1\r\n");

    // The next run asks about the declined file once more, and about it alone.
    Platform::Ui::Testing::reset();
    asked.clear();
    answerQuestions(2);
    Probe::begin = [&] {
        startAsked = asked;
        refusedAtStart = Effect::EffectService::instance()->tryFindEffect(L"refused") != nullptr;
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(startAsked, std::vector<std::wstring>{L"refused.anm2"});
    EXPECT_FALSE(refusedAtStart);
}

}  // namespace
