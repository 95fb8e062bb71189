// Script files as the registry's construction registers them (step 5, installed by the program): the
// default files, %Script% and one level of sub-folders through the trust check, the labels, the clash of
// an old and a new file, and the refresh of the cache-discard hook.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "ScriptRegistryFixture.h"
#include "app/ScriptHooks.h"
#include "edit/commands/ViewCommandHooks.h"
#include "effect/EffectDefine.h"
#include "effect/MovementDefine.h"
#include "effect/RegistryFixture.h"
#include "effects/EffectCatalogue.h"
#include "effects/ScriptEffectKinds.h"
#include "effects/ScriptMovement.h"
#include "effects/ScriptRegistration.h"
#include "media/Direct3DFixture.h"
#include "script/ScriptService.h"
#include "support/LogCapture.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

using Effect::ScriptRegistration::Kind;

class ScriptRegistrationTest : public RegistryTest::ScriptRegistryFixture {
protected:
    void SetUp() override {
        ScriptRegistryFixture::SetUp();
        startScripts();
        dir.write("script.anm2", "@揺れ\n--track0:幅,0,10,1\nobj.ox=1\n@消え\nobj.alpha=0\n");
        dir.write("script.tra2", "@一定\n--param:値,3\nreturn 3\n");
        dir.write("data/Script/a.anm2", "--information:new\nx=2\n");
        dir.write("data/Script/a.anm", "x=1\n");
        dir.write("data/Script/Up.ANM2", "x=3\n");
        dir.write("data/Script/untrusted.anm2", "x=4\n");
        dir.write("data/Script/tools/t.anm2", "x=5\n");
        dir.write("data/Script/tools/m.tra2", "--speed:1,0\nreturn 1\n");
        dir.write("data/Script/tools/deep/d.anm2", "x=6\n");
    }
    void TearDown() override {
        Effect::ScriptRegistration::setTrustCheck({});
        ScriptRegistryFixture::TearDown();
    }
    void trustAllBut(const std::wstring& refused) {
        Effect::ScriptRegistration::setTrustCheck([this, refused](const std::wstring& path, const std::wstring&, Kind) {
            asked.push_back(path.substr(path.find_last_of(L'/') + 1));
            return path.find(refused) == std::wstring::npos;
        });
    }
    Effect::ScriptFilter* filter(Effect::EffectService& service, const std::wstring& name) {
        Effect::EffectDefine* define = service.tryFindEffect(name);
        return define ? dynamic_cast<Effect::ScriptFilter*>(define->prototype.get()) : nullptr;
    }

    std::vector<std::wstring> asked;
};

TEST_F(ScriptRegistrationTest, WithoutTheTrustCheckOnlyTheDefaultFilesRegister) {
    Effect::EffectService& service = build();
    ASSERT_NE(filter(service, L"揺れ"), nullptr);
    EXPECT_NE(filter(service, L"消え"), nullptr);
    EXPECT_EQ(service.findEffect(L"揺れ").label.value(), L"アニメーション効果");
    EXPECT_NE(filter(service, L"揺れ")->findVariable("track0"), nullptr);
    auto* mode = service.tryFindMovement(L"一定");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(dynamic_cast<Effect::ScriptMovement&>(*mode->movement).defaultParams, std::vector<double>{3});
    EXPECT_EQ(filter(service, L"a"), nullptr);
    EXPECT_EQ(filter(service, L"t"), nullptr);
}

TEST_F(ScriptRegistrationTest, TrustedFilesOfTheFolderAndItsSubFoldersRegister) {
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();
    // The current kinds first, then the older ones; the folder before its sub-folders; names in any case.
    EXPECT_EQ(asked,
              (std::vector<std::wstring>{L"a.anm2", L"untrusted.anm2", L"Up.ANM2", L"a.anm", L"t.anm2", L"m.tra2"}));
    ASSERT_NE(filter(service, L"a"), nullptr);
    EXPECT_EQ(filter(service, L"a")->resource->information, L"new");  // the anm2 file won the clash
    EXPECT_FALSE(filter(service, L"a")->resource->oldFormat);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Duplicate effects with the same key exist."), std::string::npos);
    EXPECT_NE(filter(service, L"Up"), nullptr);
    EXPECT_EQ(filter(service, L"untrusted"), nullptr);
    EXPECT_EQ(filter(service, L"d"), nullptr);
    ASSERT_NE(filter(service, L"t"), nullptr);
    // The refused older "a" still took its number, between Up and t.
    EXPECT_EQ(service.findEffect(L"t").order.defaultValue, service.findEffect(L"Up").order.defaultValue + 2);
    EXPECT_EQ(service.findEffect(L"t").label.value(), L"tools");
    EXPECT_EQ(service.findEffect(L"a").label.value(), L"アニメーション効果");
    EXPECT_EQ(filter(service, L"t")->resource->folder, (dir.path() / "data/Script/tools").wstring());
    auto* mode = service.tryFindMovement(L"m");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->label.value(), L"tools");
    EXPECT_EQ(mode->movement->accelerate, 1);
    EXPECT_EQ(mode->movement->decelerate, 0);
}

// Every kind takes its category as the label directly in %Script% (a mode none) and the sub-folder's name
// below it; the older extensions register in the older format.
TEST_F(ScriptRegistrationTest, EachKindIsLabelledByItsCategoryOrItsSubFolder) {
    struct Case {
        const char* file;
        const wchar_t* name;
        const wchar_t* label;
        bool older;
    };
    const Case cases[] = {
        {"data/Script/ko.obj2", L"ko", L"カスタムオブジェクト", false},
        {"data/Script/kc.cam2", L"kc", L"カメラ効果", false},
        {"data/Script/ks.scn2", L"ks", L"シーンチェンジ", false},
        {"data/Script/kf.anm", L"kf", L"アニメーション効果", true},
        {"data/Script/kf2.anm2", L"kf2", L"アニメーション効果", false},
        {"data/Script/km.tra2", L"km", L"", false},
        {"data/Script/tools/so.obj", L"so", L"tools", true},
        {"data/Script/tools/sc.cam", L"sc", L"tools", true},
        {"data/Script/tools/ss.scn2", L"ss", L"tools", false},
        {"data/Script/tools/sm.tra", L"sm", L"tools", true},
    };
    for (const Case& c : cases) dir.write(c.file, "x=1\n");
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (Effect::MovementDefine* mode = service.tryFindMovement(c.name)) {
            EXPECT_EQ(mode->label.value(), c.label);
            continue;
        }
        Effect::EffectDefine* define = service.tryFindEffect(c.name);
        ASSERT_NE(define, nullptr);
        EXPECT_EQ(define->label.value(), c.label);
        auto* script = dynamic_cast<Effect::ScriptEffect*>(define->prototype.get());
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->resource->oldFormat, c.older);
    }
    // A filter script is a video filter of its own category; without a --filter line it stays out of
    // filter objects, and so does every instance the registry makes of it.
    for (const wchar_t* name : {L"kf", L"kf2"}) {
        SCOPED_TRACE(System::wideToUtf8(name));
        const Effect::EffectBase& prototype = *service.findEffect(name).prototype;
        std::shared_ptr<Effect::EffectBase> instance = service.createEffect(name);
        ASSERT_NE(instance, nullptr);
        for (const Effect::EffectBase* effect : {&prototype, static_cast<const Effect::EffectBase*>(instance.get())}) {
            EXPECT_NE(dynamic_cast<const Effect::ScriptFilter*>(effect), nullptr);
            EXPECT_EQ(std::wstring(effect->name), name);
            EXPECT_EQ(effect->kind, Effect::EffectBase::kFilter);
            EXPECT_EQ(effect->media, Effect::EffectBase::kVideo);
            EXPECT_EQ(effect->subMedia, Effect::EffectBase::kVideo);
            EXPECT_EQ(std::wstring(effect->menuGroup), L"アニメーション効果");
            EXPECT_EQ(effect->filterObjectUsable + effect->readsFrame + effect->objectOption, 0);
        }
    }
    EXPECT_NE(dynamic_cast<Effect::ScriptInput*>(service.findEffect(L"so").prototype.get()), nullptr);
    EXPECT_NE(dynamic_cast<Effect::CameraScript*>(service.findEffect(L"sc").prototype.get()), nullptr);
    EXPECT_NE(dynamic_cast<Effect::ScriptMovement*>(service.tryFindMovement(L"sm")->movement.get()), nullptr);
}

TEST_F(ScriptRegistrationTest, MovementHeadersSetTheModesDefaultsParametersAndEngine) {
    // The line that closes a comment block is skipped whole, so its --speed is never read.
    dir.write("data/Script/h.tra2",
              "--[[\n--twopoint\n]] --speed:1,1\n--param:強さ, 50\n--param:3\n--timecontrol\n"
              "--label:揺れ方\n--information:説明 \nreturn 1\n");
    dir.write("data/Script/old.tra", "--param:1\nreturn 1\n");
    dir.write("data/Script/picked.tra2", "--script:lua\nreturn 1\n");
    // A number or engine the header cannot take stops the reading there; what came before stays.
    dir.write("data/Script/bad.tra2", "--param:a,1\n--param:x,abc\n--twopoint\nreturn 1\n");
    dir.write("data/Script/none.tra2", "--script:nothing\n--twopoint\nreturn 1\n");
    dir.write("data/Script/fast.tra2", "--speed:x,1\n--twopoint\nreturn 1\n");
    dir.write("data/Script/huge.tra2", "--param:1e999\n--twopoint\nreturn 1\n");
    trustAllBut(L"untrusted");
    ::Test::LogCapture log;
    Effect::EffectService& service = build();
    Plugin::ScriptService& engines = *System::Singleton<Plugin::ScriptService>::instance();
    const auto mode = [&](const wchar_t* name) -> Effect::ScriptMovement& {
        Effect::MovementDefine* define = service.tryFindMovement(name);
        if (!define) throw std::runtime_error("no mode " + System::wideToUtf8(name));
        return dynamic_cast<Effect::ScriptMovement&>(*define->movement);
    };

    Effect::ScriptMovement& h = mode(L"h");
    EXPECT_EQ(h.twoPoint, 0);
    EXPECT_EQ(h.accelerate, -1);
    EXPECT_EQ(h.decelerate, -1);
    EXPECT_EQ(h.paramNames, std::vector<std::wstring>{L"強さ"});
    EXPECT_EQ(h.defaultParams, (std::vector<double>{50, 3}));
    EXPECT_EQ(h.timeControl, 1);
    EXPECT_EQ(h.followsMidpoints, 0);
    EXPECT_EQ(service.tryFindMovement(L"h")->label.value(), L"揺れ方");
    EXPECT_EQ(h.source.information, L"説明 ");
    // The current kind runs on the default engine, the older kind on "lua", unless the header names one.
    EXPECT_EQ(h.plugin, engines.findScriptPlugin(nullptr));
    EXPECT_EQ(mode(L"old").plugin, engines.findScriptPlugin("lua"));
    EXPECT_NE(engines.findScriptPlugin("lua"), engines.findScriptPlugin(nullptr));
    EXPECT_EQ(mode(L"picked").plugin, engines.findScriptPlugin("lua"));

    Effect::ScriptMovement& bad = mode(L"bad");
    EXPECT_EQ(bad.paramNames, std::vector<std::wstring>{L"a"});
    EXPECT_EQ(bad.defaultParams, std::vector<double>{1});
    EXPECT_EQ(bad.twoPoint, 0);
    EXPECT_EQ(mode(L"none").twoPoint, 0);
    EXPECT_EQ(mode(L"none").plugin, engines.findScriptPlugin(nullptr));
    EXPECT_EQ(mode(L"fast").accelerate, -1);
    EXPECT_EQ(mode(L"fast").twoPoint, 0);
    EXPECT_TRUE(mode(L"huge").defaultParams.empty());
    EXPECT_EQ(mode(L"huge").twoPoint, 0);
    std::vector<std::string> warnings, messages;
    for (const ::Test::LogEntry& entry : log.ofType("WARN"))
        if (entry.place == "Effect::ScriptMovement::makeScriptParams") {
            warnings.push_back(entry.message.substr(0, entry.message.find('\n')));
            messages.push_back(entry.message);
        }
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"script params load faild [bad]", "script params load faild [fast]",
                                        "script params load faild [huge]", "script params load faild [none]"}));
    // A field that is no number is reported with the program's own conversion text, on any standard library.
    EXPECT_THAT(messages, ::testing::IsSupersetOf({"script params load faild [bad]\ninvalid stod argument",
                                                   "script params load faild [fast]\ninvalid stoi argument",
                                                   "script params load faild [huge]\nstod argument out of range"}));
}

// A mode's file of many block comments that never close (a damaged or hostile file) is read in one pass:
// registration ends, and the header line after them still counts.
TEST_F(ScriptRegistrationTest, UnclosedBlockCommentsOfAModeAreReadInOnePass) {
    std::string text;
    for (int i = 0; i < 1000000; ++i) text += "--[[ open\n";
    dir.write("data/Script/open.tra2", text + "--twopoint\nreturn 1\n");
    trustAllBut(L"untrusted");
    const auto started = std::chrono::steady_clock::now();
    Effect::EffectService& service = build();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    Effect::MovementDefine* define = service.tryFindMovement(L"open");
    ASSERT_NE(define, nullptr);
    EXPECT_EQ(dynamic_cast<Effect::ScriptMovement&>(*define->movement).twoPoint, 2);
}

// Header lines end at CR, LF or CR LF alike: a file saved with old Mac line ends reads as one saved with
// either of the others, the comment block's closing line included.
TEST_F(ScriptRegistrationTest, ModeHeadersReadTheSameWhateverTheLineEnds) {
    dir.write("data/Script/cr.tra2", "--param:強さ,50\r--[[\r--twopoint\r]]\r--speed:0,1\r--timecontrol\rreturn 1\r");
    dir.write("data/Script/crlf.tra2",
              "--param:強さ,50\r\n--[[\r\n--twopoint\r\n]]\r\n--speed:0,1\r\n--timecontrol\r\nreturn 1\r\n");
    dir.write("data/Script/mixed.tra2",
              "--param:強さ,50\r\n--[[\r--twopoint\n]]\r--speed:0,1\n--timecontrol\rreturn 1");
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();
    for (const wchar_t* name : {L"cr", L"crlf", L"mixed"}) {
        Effect::MovementDefine* define = service.tryFindMovement(name);
        ASSERT_NE(define, nullptr) << System::wideToUtf8(name);
        const auto& mode = dynamic_cast<const Effect::ScriptMovement&>(*define->movement);
        EXPECT_EQ(mode.paramNames, std::vector<std::wstring>{L"強さ"}) << System::wideToUtf8(name);
        EXPECT_EQ(mode.defaultParams, std::vector<double>{50}) << System::wideToUtf8(name);
        EXPECT_EQ(mode.twoPoint, 0) << System::wideToUtf8(name);
        EXPECT_EQ(mode.accelerate, 0) << System::wideToUtf8(name);
        EXPECT_EQ(mode.decelerate, 1) << System::wideToUtf8(name);
        EXPECT_EQ(mode.timeControl, 1) << System::wideToUtf8(name);
    }
}

TEST_F(ScriptRegistrationTest, ALabelTheSettingsFileHoldsStaysEvenWhereItIsTheDefault) {
    // The user put t back under the category, cleared nothing on m, and gave Up a label of its own.
    document().loadMemory(
        "[Effect.t]\r\nlabel=アニメーション効果\r\n"
        "[Movement.m]\r\nlabel=\r\n"
        "[Effect.Up]\r\nlabel=mine\r\n"
        "[Effect.h]\r\norder=5\r\n");
    dir.write("data/Script/tools/h.anm2", "--label:header\nx=8\n");
    dir.write("data/Script/tools/top.anm2", "--label:\nx=9\n");
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();
    EXPECT_EQ(service.findEffect(L"t").label.value(), L"アニメーション効果");
    EXPECT_EQ(service.tryFindMovement(L"m")->label.value(), L"");
    EXPECT_EQ(service.findEffect(L"Up").label.value(), L"mine");
    // Entries the file has no section for yet take their sub-folder or header label; an empty header
    // label puts the entry in no group.
    EXPECT_EQ(service.findEffect(L"top").label.value(), L"");
    EXPECT_EQ(service.findEffect(L"a").label.value(), L"アニメーション効果");
    // So does one whose section holds no label (a hand-edited file); the section's other keys are read.
    EXPECT_EQ(service.findEffect(L"h").label.value(), L"header");
    EXPECT_EQ(service.findEffect(L"h").order, 5);
}

TEST_F(ScriptRegistrationTest, TheRefreshGivesRegisteredScriptsTheirTextAndAddsNothing) {
    // A section file that repeats a section name: the first section registers, the repeat is refused.
    dir.write("data/Script/@pair.anm2", "@共\nx=1\n@共\nx=2\n");
    dir.write("data/Script/@pair.tra2", "@同\nreturn 1\n@同\nreturn 2\n");
    dir.write("data/Script/@q@r.tra2", "@p\nreturn 1\n");
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();
    ASSERT_NE(filter(service, L"共@pair"), nullptr);
    ASSERT_EQ(filter(service, L"共@pair")->resource->text, "x=1\n");
    ASSERT_NE(service.tryFindMovement(L"同@pair"), nullptr);
    const std::size_t effects = service.effects.size();
    const std::size_t movements = service.movements.size();
    dir.write("data/Script/tools/t.anm2", "--track0:New,0,1\nx=50\n");
    dir.write("data/Script/tools/m.tra2", "--speed:0,1\nreturn 2\n");
    dir.write("data/Script/later.anm2", "x=7\n");
    // Files whose scripts share a registered name but were refused for it (the older twin, another
    // folder, a name of the same folder in other case, sections that make the same key) leave the
    // registered script the text of its own file.
    dir.write("data/Script/a.anm2", "x=20\n");
    dir.write("data/Script/a.anm", "x=10\n");
    dir.write("data/Script/tools/Up.anm2", "x=30\n");
    dir.write("data/Script/tools/m.tra", "return 9\n");
    dir.write("data/Script/Up.anm2", "x=40\n");
    dir.write("data/Script/@q@r.tra2", "@p\nreturn 11\n");
    dir.write("data/Script/@r.tra2", "@p@q\nreturn 50\n");
    dir.write("data/Script/@pair.anm2", "@共\nx=11\n@共\nx=22\n");
    dir.write("data/Script/@pair.tra2", "@同\nreturn 11\n@同\nreturn 22\n");
    asked.clear();
    Edit::ViewCommandHooks::instance().registerScriptFiles();
    // The new file is offered to the trust check but not registered until the next start.
    EXPECT_NE(std::find(asked.begin(), asked.end(), L"later.anm2"), asked.end());
    EXPECT_EQ(service.effects.size(), effects);
    EXPECT_EQ(service.movements.size(), movements);
    EXPECT_EQ(filter(service, L"t")->resource->text, "--track0:New,0,1\nx=50\n");
    EXPECT_EQ(filter(service, L"t")->findVariable("track0"), nullptr);  // the header is not read again
    const auto& m = dynamic_cast<Effect::ScriptMovement&>(*service.tryFindMovement(L"m")->movement);
    EXPECT_EQ(m.source.text, "--speed:0,1\nreturn 2\n");
    // Nor is a mode's: its defaults stay those of the text it was registered with until the next start.
    EXPECT_EQ(m.accelerate, 1);
    EXPECT_EQ(m.decelerate, 0);
    EXPECT_EQ(filter(service, L"a")->resource->text, "x=20\n");
    EXPECT_EQ(filter(service, L"Up")->resource->text, "x=3\n");
    EXPECT_EQ(dynamic_cast<Effect::ScriptMovement&>(*service.tryFindMovement(L"p@q@r")->movement).source.text,
              "return 11\n");
    EXPECT_EQ(filter(service, L"共@pair")->resource->text, "x=11\n");
    EXPECT_EQ(dynamic_cast<Effect::ScriptMovement&>(*service.tryFindMovement(L"同@pair")->movement).source.text,
              "return 11\n");
}

// The refresh drops a script's compiled shader sections: the next use compiles the file's new text, under
// the source name of the file's own folder.
TEST_F(ScriptRegistrationTest, TheRefreshCompilesEditedShaderSectionsAgain) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const std::string shader = "float4 NAME(float4 p : SV_Position) : SV_Target { return 1; }\n]]\n";
    auto section = [&](const std::string& name) {
        std::string text = "--[[pixelshader@" + name + ":\n" + shader;
        text.replace(text.find("NAME"), 4, name);
        return text;
    };
    dir.write("data/Script/Glow.anm2", section("first") + "x=1\n");
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();
    Effect::ScriptFilter* glow = filter(service, L"Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_NE(glow->resource->getPixelShader("first"), nullptr);

    dir.write("data/Script/Glow.anm2",
              section("second") + "--[[pixelshader@broken:\nfloat4 broken() : SV_Target { return nothing; }\n]]\n");
    Edit::ViewCommandHooks::instance().registerScriptFiles();
    ::Test::LogCapture log;
    EXPECT_NE(glow->resource->getPixelShader("second"), nullptr);
    EXPECT_EQ(glow->resource->getPixelShader("first"), nullptr);
    EXPECT_EQ(glow->resource->getPixelShader("broken"), nullptr);
    ASSERT_EQ(log.count("WARN"), 1u);
    const std::string warning = log.ofType("WARN")[0].message;
    EXPECT_EQ(warning.rfind("script shader load faild [Glow]\nD3DCompile() failed", 0), 0u) << warning;
    EXPECT_NE(warning.find((dir.path() / "data/Script/Glow.broken").string()), std::string::npos) << warning;
}

// A scene-change script is a control of the video that works on the frame drawn so far, as the built-in
// scene change is; a new instance runs the same script with the same items.
TEST_F(ScriptRegistrationTest, ASceneChangeScriptRegistersAsASceneChange) {
    dir.write("data/Script/s.scn2", "--track0:強さ,0,10,4\nx=1\n");
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();
    Effect::EffectDefine* define = service.tryFindEffect(L"s");
    ASSERT_NE(define, nullptr);
    auto* prototype = dynamic_cast<Effect::SceneChangeScript*>(define->prototype.get());
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->kind, Effect::EffectBase::kControl);
    EXPECT_EQ(prototype->media, Effect::EffectBase::kVideo);
    EXPECT_EQ(prototype->subMedia, 5);
    EXPECT_EQ(std::wstring(prototype->menuGroup), L"シーンチェンジ");
    EXPECT_EQ(prototype->filterObjectUsable, 1);
    EXPECT_EQ(prototype->readsFrame, 1);
    const std::shared_ptr<Effect::EffectBase> made = service.createEffect(L"s");
    auto* instance = dynamic_cast<Effect::SceneChangeScript*>(made.get());
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->resource, nullptr);
    EXPECT_EQ(instance->resource->text, prototype->resource->text);
    EXPECT_NE(instance->resource->text.find("x=1"), std::string::npos);
    EXPECT_NE(instance->findVariable("track0"), nullptr);
    EXPECT_EQ(instance->readsFrame, 1);
    EXPECT_EQ(instance->subMedia, 5);
}

TEST_F(ScriptRegistrationTest, TheScriptListHoldsTheScriptsOfTheScriptFolderByKind) {
    dir.write("data/Script/o.obj2", "--information:an object\nx=1\n");
    dir.write("data/Script/c.cam2", "x=1\n");
    dir.write("data/Script/s.scn2", "x=1\n");
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();
    std::vector<std::wstring> rows;
    for (const Effect::ScriptRegistration::ScriptFileInfo& row :
         Effect::ScriptRegistration::getScriptEffectFiles(service))
        rows.push_back(row.name + L"|" + row.information + L"|" + row.kindText + L"|" + std::to_wstring(row.kind));
    // Filters, objects, cameras, each by name, then the modes; the default files and scene changes are left out.
    EXPECT_EQ(rows,
              (std::vector<std::wstring>{L"Up||フィルタ効果|1", L"a|new|フィルタ効果|1", L"t||フィルタ効果|1",
                                         L"o|an object|オブジェクト|2", L"c||カメラ効果|3", L"m||トラックバー|4"}));
}

// A script names its entries by its file or by the sections of a file named "@...". A mode whose name holds "," or "|"
// would not read back from the number items that use it, nor any entry whose name holds a line break from the files:
// those are refused with a message, every other name registers as it is.
TEST_F(ScriptRegistrationTest, ScriptNamesTheFilesCannotCarryAreRefused) {
    dir.write("data/Script/ease,in.tra2", "return 1\n");
    dir.write("data/Script/@modes.tra2", "@a|b\nreturn 1\n@slow (2)\nreturn 2\n");
    dir.write("data/Script/@fx.anm2", "@a,b\nx=1\n@[x]=%s\nx=2\n");
    dir.write("data/Script/two\nlines.anm2", "x=3\n");
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();

    EXPECT_NE(filter(service, L"a,b@fx"), nullptr);
    EXPECT_NE(filter(service, L"[x]=%s@fx"), nullptr);
    EXPECT_NE(service.tryFindMovement(L"slow (2)@modes"), nullptr);
    EXPECT_EQ(service.tryFindMovement(L"ease,in"), nullptr);
    EXPECT_EQ(service.tryFindMovement(L"a|b@modes"), nullptr);
    EXPECT_EQ(service.tryFindEffect(L"two\nlines"), nullptr);
    const auto reported = [&](const std::string& text) { return std::count(errors.begin(), errors.end(), text); };
    EXPECT_EQ(reported("Failed to register movement. [ease,in]\n\nThe movement name holds \",\" or \"|\"."), 1);
    EXPECT_EQ(reported("Failed to register movement. [a|b@modes]\n\nThe movement name holds \",\" or \"|\"."), 1);
    EXPECT_EQ(reported("Failed to register effect. [two\nlines]\n\nThe effect name holds a line break."), 1);
}

std::string sectionText(const Effect::EffectBase& effect) {
    std::string text;
    for (const auto& line : effect.iniSectionLines()) text += line.key + "=" + line.value + "\n";
    return text;
}

// The user's defaults of a script effect: saved from an instance they start every new instance; deleted
// again ("初期値を標準に戻す") they give way to what the script's header declares, for every kind of item.
TEST_F(ScriptRegistrationTest, AScriptsSavedDefaultsGiveWayToItsHeaderWhenReset) {
    dir.write("data/Script/d.anm2",
              "--track0:幅,0,10,1\n--check0:有効,0\n--select@m:形=1,A=1,B=2\n--text@t:文字,abc\n--data@b:4\nx=1\n");
    std::filesystem::create_directories(dataFile("Default"));
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();
    Effect::EffectDefine* define = service.tryFindEffect(L"d");
    ASSERT_NE(define, nullptr);
    const auto header = std::dynamic_pointer_cast<Effect::ScriptFilter>(define->createEffect());
    ASSERT_NE(header, nullptr);
    const std::string declared = sectionText(*header);

    const auto changed = std::dynamic_pointer_cast<Effect::ScriptFilter>(define->createEffect());
    changed->getTrackItem(0)->setValue(7, 0);
    changed->items[1]->fromString("1");
    changed->items[2]->fromString("B");
    changed->items[3]->fromString("xyz");
    ASSERT_NE(sectionText(*changed), declared);
    define->saveDefaultFile(*changed, nullptr);
    define->loadDefaultFile();
    ASSERT_EQ(sectionText(*define->prototype), sectionText(*changed));
    // Saved, the defaults are what a new instance starts from.
    EXPECT_EQ(sectionText(*define->createEffect()), sectionText(*changed));

    EXPECT_NO_THROW(define->resetDefaultFile());
    EXPECT_EQ(sectionText(*define->prototype), declared);
    EXPECT_EQ(sectionText(*define->createEffect()), declared);
}

// With the program's own built-in effects, the default script files follow them: their numbers continue from
// 96 in the order objects, filters, cameras, scene changes, modes, and the filter menu lists the built-in
// filters, from 色調補正 to 音量調整, before any script filter.
TEST_F(ScriptRegistrationTest, DefaultScriptsAreNumberedAfterTheBuiltinEffects) {
    Effect::EffectCatalogue::install();
    // Entry names no other test registers, so that no menu order stored in the shared settings applies.
    dir.write("script.obj2", "@丸\nx=1\n");
    dir.write("script.anm2", "@波\nx=1\n@霞\nx=2\n");
    dir.write("script.tra2", "@等速\nreturn 3\n");
    dir.write("script.cam2", "@寄り\nx=1\n");
    dir.write("script.scn2", "@横\nx=1\n");
    Effect::EffectService& service = build();
    EXPECT_TRUE(errors.empty());
    const std::pair<const wchar_t*, std::int32_t> numbers[] = {
        {L"丸", 96}, {L"波", 97}, {L"霞", 98}, {L"寄り", 99}, {L"横", 100}};
    for (const auto& [name, number] : numbers) {
        Effect::EffectDefine* define = service.tryFindEffect(name);
        ASSERT_NE(define, nullptr) << System::wideToUtf8(name);
        EXPECT_EQ(define->order, number) << System::wideToUtf8(name);
    }
    ASSERT_NE(service.tryFindMovement(L"等速"), nullptr);
    EXPECT_EQ(service.tryFindMovement(L"等速")->order, 101);
    EXPECT_EQ(service.sequence, 102u);

    std::vector<std::wstring> filters;
    for (Effect::EffectMenuDefine* entry : service.getEffectMenuList(Effect::EffectBase::kFilter, 0))
        filters.push_back(entry->getName());
    const auto last = std::find(filters.begin(), filters.end(), L"音量調整");
    ASSERT_NE(last, filters.end());
    EXPECT_EQ(filters.front(), L"色調補正");
    EXPECT_EQ(std::vector<std::wstring>(last + 1, filters.end()), (std::vector<std::wstring>{L"波", L"霞", L"寄り"}));
}

// Header words are matched by their start (--speed2 reads as --speed, --parameter as --param); a parameter
// line whose comma has nothing after it is a default alone; a comment block closed on its own line, or on a
// later line mid-text, skips to the end of that line, and one never closed skips its own line only; the
// label and information keep everything after the first colon.
TEST_F(ScriptRegistrationTest, HeaderWordsMatchByTheirStartAndCommentBlocksEndAtTheirClosingLine) {
    dir.write("data/Script/p1.tra2", "--speed2: 1 ,0\n--parameter:a,2\n--param:3,\n--[[ x ]]\n--twopoint\nreturn 1\n");
    dir.write("data/Script/p2.tra2", "--[[\nfoo ]] bar\n--speed:0,5\n--label:a:b\n--information: i:j\nreturn 1\n");
    dir.write("data/Script/p3.tra2", "--[[ never\n--twopoint\n--param: 7 \nreturn 1\n");
    trustAllBut(L"untrusted");
    Effect::EffectService& service = build();
    const auto mode = [&](const wchar_t* name) -> Effect::ScriptMovement& {
        return dynamic_cast<Effect::ScriptMovement&>(*service.tryFindMovement(name)->movement);
    };
    auto& p1 = mode(L"p1");
    EXPECT_EQ(p1.accelerate, 1);
    EXPECT_EQ(p1.decelerate, 0);
    EXPECT_EQ(p1.paramNames, std::vector<std::wstring>{L"a"});
    EXPECT_EQ(p1.defaultParams, (std::vector<double>{2, 3}));
    EXPECT_EQ(p1.twoPoint, 2);
    auto& p2 = mode(L"p2");
    EXPECT_EQ(p2.accelerate, 0);
    EXPECT_EQ(p2.decelerate, 1);
    EXPECT_EQ(service.tryFindMovement(L"p2")->label.value(), L"a:b");
    EXPECT_EQ(p2.source.information, L" i:j");
    auto& p3 = mode(L"p3");
    EXPECT_EQ(p3.twoPoint, 2);
    EXPECT_EQ(p3.defaultParams, std::vector<double>{7});
    EXPECT_EQ(p3.pointCount, -1);
    EXPECT_EQ(p3.listed, 1);
}

}  // namespace
