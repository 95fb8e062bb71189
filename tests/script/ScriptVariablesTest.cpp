// What a script run receives and gives back, on both engines with the real libraries: the effect's items as
// obj fields and prefix statements (quoted values whole, line breaks as LF; expressions evaluated apart), the placement
// read back, and the script control's restricted state.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/ScriptHooks.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSources.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effects/ScriptEdit.h"
#include "effects/ScriptEffectKinds.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"
#include "script/LuaBase.h"
#include "script/LuaInstance.h"
#include "script/ScriptService.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

class ScriptVariablesTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        scripts.emplace();
        App::installScriptHooks();
    }
    void TearDown() override {
        App::removeScriptHooks();
        scripts.reset();
    }

    // An instance of a filter script on this test's engine.
    // oldFormatEngine: the engine name of an old-format file ("lua"), which runs in compatibility mode.
    std::shared_ptr<Effect::ScriptFilter> instance(const std::string& text, const char* oldFormatEngine = nullptr) {
        prototype = std::make_shared<Effect::ScriptFilter>();
        prototype->createCommonResource();
        prototype->setScriptSource({L"Vars", "--script:" + GetParam() + "\n" + text}, L"/s", nullptr, oldFormatEngine);
        auto made = std::static_pointer_cast<Effect::ScriptFilter>(prototype->newInstance());
        made->shareResource(*prototype);
        return made;
    }
    // Runs the filter; the script leaves results in globals of the pooled state, read afterwards.
    void run(Effect::ScriptFilter& effect) {
        std::unique_ptr<Media::ResourceBuffer> out;
        effect.filterVideo(out, section, nullptr);
    }
    std::string global(const char* name) {
        auto plugin = std::static_pointer_cast<Plugin::LuaBase>(Plugin::ScriptPlugin::find(GetParam().c_str()));
        static const Plugin::ScriptSourceRecord source;
        auto reader = plugin->createEffectInstance(source, nullptr, nullptr, false);
        auto& lua = static_cast<Plugin::LuaInstance&>(*reader);
        const Plugin::LuaModule& m = lua.module();
        m.getglobal(lua.luaState(), name);
        std::size_t length = 0;
        const char* text = m.lua_tolstring(lua.luaState(), -1, &length);
        std::string value = text ? std::string(text, length) : "<nil>";
        m.pop(lua.luaState(), 1);
        return value;
    }

    std::optional<System::Singleton<Plugin::ScriptService>> scripts;
    std::shared_ptr<Effect::ScriptFilter> prototype;
    Render::RenderSection section;
};

TEST_P(ScriptVariablesTest, ItemsReachTheScriptAsFieldsAndStatements) {
    auto effect = instance(
        "--track0:Size,0,100,50\n--track@speed:Speed,-10,10,2.5,0.01\n--color@c:Colour,nil\n--check@f:F,1\n"
        "--text@t:T,say \"hi\"\\nnext\n--value@list:L,{1,2,3}\n--value@sum:S,1+2\n--param:n=obj.track0/2;\n"
        "r = table.concat({obj.track0, speed, tostring(c), f, t, list[3], sum, n}, '|')\n");
    run(*effect);
    EXPECT_EQ(global("r"), "50|2.5|nil|1|say \"hi\"\nnext|3|3|25");
}

// The fonts and figures the media services would offer, installed for one test.
struct TwoFontsAndTwoFigures {
    struct Sources : Effect::EffectItemSources {
        std::vector<std::wstring> fontFamilies() const override { return {L"DejaVu Sans", L"Noto Sans"}; }
        std::shared_ptr<const Effect::EffectItemSelect::SharedList> figureList() const override {
            static const auto list = [] {
                auto made = Effect::EffectItemSelect::SharedList::create();
                made->add(0, L"背景");
                made->add(1, L"円");
                return made;
            }();
            return list;
        }
    };
    TwoFontsAndTwoFigures() { Effect::EffectItemSources::install(std::make_shared<Sources>()); }
    ~TwoFontsAndTwoFigures() { Effect::EffectItemSources::install(nullptr); }
    TwoFontsAndTwoFigures(const TwoFontsAndTwoFigures&) = delete;
    TwoFontsAndTwoFigures& operator=(const TwoFontsAndTwoFigures&) = delete;
};

// Paths arrive whole, quotes included (the items hold backslashes as slashes); a figure is its name, or its file when
// one was chosen; a choice is its value and a colour its number.
TEST_P(ScriptVariablesTest, ChoicesAndPathsReachTheScriptAsTheirValues) {
    const TwoFontsAndTwoFigures sources;
    auto effect = instance(
        "--file@f:F\n--folder@d:D\n--figure@g:Shape,円\n--figure@h:Shape2,円\n--font@fn:Font,Noto Sans\n"
        "--select@s:Mode=5,A=1,B=5\n--color@c:C,0x102030\n--color@n:N,0x000001\n"
        "r = table.concat({f, d, g, h, fn, s, c, n, tostring(obj.f), tostring(obj.c)}, '|')\n");
    for (const char* key : {"@local f", "@local d", "@local h", "@local fn"}) {
        ASSERT_NE(effect->findVariable(key), nullptr) << key;
    }
    effect->findVariable("@local f")->setFilePath(L"/media/a \"b\"/c.png");
    static_cast<Effect::EffectItemFolder*>(effect->findVariable("@local d"))->setPath(L"/media/x\"y");
    effect->findVariable("@local h")->setFilePath(L"/figures/star 1.png");
    run(*effect);
    EXPECT_EQ(global("r"), "/media/a \"b\"/c.png|/media/x\"y|円|/figures/star 1.png|Noto Sans|5|1056816|1|nil|nil");
}

// A font or figure index its list lacks, with no name kept for it, fails the run instead of handing the script an
// empty name; a kept name, a file and a listed index still reach it.
TEST_P(ScriptVariablesTest, AFontOrFigureIndexOutsideItsListFailsTheRun) {
    const TwoFontsAndTwoFigures sources;
    struct Case {
        const char* key;
        std::int32_t value;
        const char* kept;  // the name kept for an unlisted index
        const char* seen;  // null: the run fails
    };
    const Case cases[] = {
        {"@local fn", 2, "", nullptr},
        {"@local fn", -1, "", nullptr},
        {"@local fn", 2, "Gone Sans", "Gone Sans|円"},
        {"@local fn", 1, "", "Noto Sans|円"},
        {"@local g", 2, "", nullptr},
        {"@local g", 7, "星", "Noto Sans|星"},
        {"@local g", 0, "", "Noto Sans|背景"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.value));
        auto effect = instance("--font@fn:Font,Noto Sans\n--figure@g:Shape,円\nr = fn .. '|' .. g\n");
        auto* item = effect->findVariable(c.key);
        ASSERT_NE(item, nullptr);
        if (item->type == Effect::EffectItemFontSelect::kType) {
            auto& font = item->to<Effect::EffectItemFontSelect>();
            font.value = c.value;
            font.unlistedText = c.kept;
        } else {
            auto& figure = item->to<Effect::EffectItemFigureSelect>();
            figure.value = c.value;
            figure.unlistedText = c.kept;
        }
        run(*instance("r = nil\n"));
        ::Test::LogCapture log;
        run(*effect);
        if (c.seen) {
            EXPECT_EQ(log.count("WARN"), 0u);
            EXPECT_EQ(global("r"), c.seen);
        } else {
            ASSERT_EQ(log.count("WARN"), 1u);
            const std::string warning = log.ofType("WARN")[0].message;
            EXPECT_NE(warning.find("invalid map<K, T> key"), std::string::npos) << warning;
            EXPECT_EQ(global("r"), "<nil>");
        }
    }
}

// A section check gives the check of the section being drawn; a section it holds none for is off.
TEST_P(ScriptVariablesTest, SectionChecksFollowTheSectionDrawn) {
    auto effect = instance("--checksection@cs:CS,true\nr = tostring(cs)\n");
    auto& checks = effect->findVariable("@local cs")->to<Effect::EffectItemCheckSection>();
    struct Case {
        std::vector<bool> values;
        std::int32_t index;
        const char* seen;
    };
    const Case cases[] = {
        {{true, false}, 0, "true"}, {{false, true}, 1, "true"}, {{true, false}, 1, "false"},
        {{true}, 1, "false"},       {{true, true}, 5, "false"}, {{true}, -1, "false"},
    };
    for (const Case& c : cases) {
        checks.values = c.values;
        section.sectionTime.index = c.index;
        run(*effect);
        EXPECT_EQ(global("r"), c.seen) << "section " << c.index << " of " << c.values.size();
    }
}

TEST_P(ScriptVariablesTest, QuotedValuesArriveWholeAndRunNothing) {
    struct Case {
        std::wstring value;
        std::string text;  // what the script sees of the text item
    };
    const Case cases[] = {
        {L"quote \" and \\ back", "quote \" and \\ back"},
        // Line breaks of any system reach the script as LF only.
        {L"cr\rlf\ncrlf\r\n\r\r\n", "cr\nlf\ncrlf\n\n\n"},
        {std::wstring(L"nul\0in", 6), std::string("nul\0in", 6)},
        {L"]] long", "]] long"},
        {L"\");os.exit(1)--", "\");os.exit(1)--"},
        {L"end\\", "end\\"},
    };
    for (const Case& c : cases) {
        auto effect = instance("--text@t:T,x\n--string@s:S,x\n--value@v:V,\"x\"\nr1 = t r2 = s r3 = v\n");
        effect->findVariable("@local t")->to<Effect::EffectItemText>().text = c.value;
        auto* single = static_cast<Effect::EffectItemString*>(effect->findVariable("@local s"));
        single->setText(c.value);
        run(*effect);
        EXPECT_EQ(global("r1"), c.text);
        EXPECT_EQ(global("r2"), System::wideToUtf8(single->text()));  // as the single-line item holds it
    }
    // The plain string keeps its author's escapes, but a bare quote cannot end it early.
    auto effect = instance("--value@v:V,\"x\"\nr3 = v\n");
    static_cast<Effect::EffectItemString*>(effect->findVariable("@local v"))->setText(L"a\\tb\");os.exit(1)--");
    run(*effect);
    EXPECT_EQ(global("r3"), "a\tb\");os.exit(1)--");
}

TEST_P(ScriptVariablesTest, ExpressionItemsAreEvaluatedWithoutTheSystemLibraries) {
    ::Test::TempDir dir;
    const std::filesystem::path marker = dir.path() / "x";
    auto effect = instance("--value@v:V,0\nr = 'ran'\n");
    static_cast<Effect::EffectItemString*>(effect->findVariable("@local v"))
        ->setText(System::utf8ToWide("os.execute(\"touch " + marker.string() + "\")"));
    ::Test::LogCapture log;
    run(*effect);
    EXPECT_FALSE(std::filesystem::exists(marker));
    ASSERT_EQ(log.count("WARN"), 1u);
    EXPECT_NE(log.ofType("WARN")[0].message.find("@local v"), std::string::npos) << log.ofType("WARN")[0].message;
    EXPECT_NE(global("r"), "ran");

    // A value that changes the libraries it sees changes only its own copies: a trusted script run next
    // on the same pooled state still finds them whole.
    for (const char* tamper :
         {"(function() string.rep = nil return 1 end)()",
          "(function() math.floor = function() return 'x' end return 1 end)()",
          "(function() table.concat = nil return 1 end)()", "(function() obj.getvalue = nil return 1 end)()"}) {
        auto value = instance("--value@v:V,0\nr = v\n");
        static_cast<Effect::EffectItemString*>(value->findVariable("@local v"))->setText(System::utf8ToWide(tamper));
        run(*value);
        EXPECT_EQ(global("r"), "1") << tamper;
        auto trusted =
            instance("r = string.rep('a', 2) .. math.floor(1.5) .. table.concat({'x'}) .. type(obj.getvalue)\n");
        run(*trusted);
        EXPECT_EQ(global("r"), "aa1xfunction") << tamper;
    }
}

// A value holding one text or one table many times over is written out once for every place that holds
// it: the run fails once that form outgrows the memory a run may use or the run's time, instead of the
// host writing it out without end.
TEST_P(ScriptVariablesTest, AnEvaluatedValueTooLargeToWriteFailsTheRun) {
    System::Singleton<Plugin::ScriptService>::instance()->memoryLimit = 16;
    System::Singleton<Plugin::ScriptService>::instance()->runTimeLimit = 2;
    for (const char* value :
         {"(function() local s = string.rep('x', 1048576) local t = {} for i = 1, 64 do t[i] = s end return t end)()",
          "(function() local t = {} for i = 1, 12 do local n = {} for j = 1, 20 do n[j] = t end t = n end return t "
          "end)()"}) {
        SCOPED_TRACE(value);
        auto effect = instance("--value@v:V,0\nr = 'ran'\n");
        static_cast<Effect::EffectItemString*>(effect->findVariable("@local v"))->setText(System::utf8ToWide(value));
        ::Test::LogCapture log;
        run(*effect);
        ASSERT_EQ(log.count("WARN"), 1u);
        const std::string warning = log.ofType("WARN")[0].message;
        EXPECT_NE(warning.find("@local v"), std::string::npos) << warning;
        EXPECT_NE(global("r"), "ran");
    }
    // A large value within the bound still arrives whole.
    auto effect = instance("--value@v:V,0\nr = #v[1] + #v[2]\n");
    static_cast<Effect::EffectItemString*>(effect->findVariable("@local v"))
        ->setText(L"(function() local s = string.rep('x', 1048576) return {s, s} end)()");
    run(*effect);
    EXPECT_EQ(global("r"), "2097152");
}

TEST_P(ScriptVariablesTest, EvaluatedValuesKeepEveryDigit) {
    auto effect = instance(
        "--value@tiny:T,1e-9\n--value@third:Th,1/3\n--value@list:L,{1e-300, 2^53 + 1}\n"
        "r = tostring(tiny == 1e-9 and third == 1/3 and list[1] == 1e-300 and list[2] == 2^53 + 1)\n");
    run(*effect);
    EXPECT_EQ(global("r"), "true");
}

TEST_P(ScriptVariablesTest, ThePlacementIsReadBack) {
    // The position, the size and the time are the script's to read only.
    auto effect = instance(
        "obj.ox = 10 obj.oy = nil obj.zoom = 2 obj.aspect = 0.5\n"
        "obj.x, obj.y, obj.z, obj.w, obj.h, obj.time, obj.frame = 50, 60, 70, 80, 90, 5, 150\n");
    section.view.values[Effect::OutputView::kScaleX] = 1;
    section.view.values[Effect::OutputView::kScaleY] = 1;
    section.view.values[Effect::OutputView::kScaleZ] = 1;
    section.view.values[Effect::OutputView::kPositionY] = 7;
    run(*effect);
    EXPECT_EQ(section.view.values[Effect::OutputView::kPositionX], 10);
    EXPECT_EQ(section.view.values[Effect::OutputView::kPositionY], 0);
    EXPECT_EQ(section.view.values[Effect::OutputView::kScaleX], 1);  // 2 halved by the aspect
    EXPECT_EQ(section.view.values[Effect::OutputView::kScaleY], 2);
    EXPECT_EQ(section.view.values[Effect::OutputView::kScaleZ], 2);
    EXPECT_EQ(section.view.values[Effect::OutputView::kPositionZ], 0);
}

// A field read back is taken as the engine converts a value to a number: numeric text is its number, any
// other value none (0), whatever the field held before.
TEST_P(ScriptVariablesTest, ThePlacementTakesOnlyNumbersAndNumericText) {
    struct Case {
        const char* value;
        float read;
    };
    for (const Case& c : {Case{"'12'", 12}, Case{"' 0x10 '", 16}, Case{"'1e2'", 100}, Case{"'abc'", 0}, Case{"true", 0},
                          Case{"{}", 0}, Case{"print", 0}, Case{"'12px'", 0}}) {
        SCOPED_TRACE(c.value);
        section.view.values[Effect::OutputView::kPositionX] = 7;
        run(*instance(std::string("obj.ox = ") + c.value + "\n"));
        EXPECT_EQ(section.view.values[Effect::OutputView::kPositionX], c.read);
    }
}

TEST_P(ScriptVariablesTest, ObjectFieldsDescribeTheSectionAndTheObjectDrawn) {
    Edit::Scene scene(1, 0);
    scene.videoRate = 30000;
    scene.videoScale = 1001;
    scene.width = 640;
    scene.height = 360;
    section.scene = &scene;
    section.currentObject = std::make_shared<Edit::Object>();
    section.currentObject->start = 10;
    section.currentObject->end = 39;
    section.frame = 15;
    section.frameOffset = 2;
    section.setLayer(3);
    section.count = 4;
    section.individualIndex = 1;
    auto effect = instance(
        "r = table.concat({obj.index, obj.num, obj.frame, obj.time, obj.totalframe, obj.totaltime, obj.framerate,"
        " obj.screen_w, obj.screen_h, obj.layer, obj.id}, ',')\n");
    run(*effect);
    EXPECT_EQ(global("r"),
              "1,4,3,0.1001,28,0.93426666666667,29.97002997003,640,360,4," + std::to_string(section.currentObject->id));
    // A filter object draws the objects below it through their outputs: each is the id the script sees.
    const auto below = std::make_shared<Edit::Object>();
    section.filterObjects = std::make_shared<Render::RenderSection::ObjectList>(1, below);
    run(*effect);
    EXPECT_EQ(global("r"), "1,4,3,0.1001,28,0.93426666666667,29.97002997003,640,360,4," + std::to_string(below->id));
}

TEST_P(ScriptVariablesTest, TimeBeyondTheObjectsEndStillCounts) {
    // A nested scene played past the object's end holds the object at its last frame and keeps the rest.
    Edit::Scene scene(1, 0);
    scene.videoRate = 30;
    scene.videoScale = 1;
    section.scene = &scene;
    section.currentObject = std::make_shared<Edit::Object>();
    section.currentObject->start = 10;
    section.currentObject->end = 20;
    section.frame = 20;
    section.frameOffset = 2;
    section.timeOverrun = 4.5;
    auto effect = instance("r = obj.frame .. ',' .. obj.time .. ',' .. obj.totalframe\n");
    run(*effect);
    EXPECT_EQ(global("r"), "12.5,0.41666666666667,9");
}

// A camera script gets the object's time and size but no placement, and gives none back.
TEST_P(ScriptVariablesTest, ACameraScriptLeavesThePlacementAlone) {
    // A video script first leaves its placement fields in the pooled state's obj.
    run(*instance("obj.ox = 0\n"));
    section.view.values[Effect::OutputView::kPositionX] = 3;
    section.view.values[Effect::OutputView::kAlpha] = 0.25f;
    section.setLayer(2);
    auto camera = std::make_shared<Effect::CameraScript>();
    camera->createCommonResource();
    camera->setScriptSource(
        {L"Cam", "--script:" + GetParam() + "\nr = obj.layer .. ',' .. obj.ox obj.ox = 9 obj.alpha = 1\n"}, L"/s",
        nullptr, nullptr);
    auto made = std::static_pointer_cast<Effect::CameraScript>(camera->newInstance());
    made->shareResource(*camera);
    ::Test::LogCapture log;
    made->preInputVideo(section);
    EXPECT_EQ(log.count("WARN"), 0u);
    EXPECT_EQ(global("r"), "3,0") << "the layer is written, the offset left as the video run wrote it";
    EXPECT_EQ(section.view.values[Effect::OutputView::kPositionX], 3);
    EXPECT_EQ(section.view.values[Effect::OutputView::kAlpha], 0.25f);
}

TEST_P(ScriptVariablesTest, AnItemIsTakenByItsTypeCode) {
    struct Case {
        const char* key;
        std::uint8_t type;
        const char* error;
    };
    // The kinds that carry no value reach the script as nothing, whatever their key (first: obj keeps what
    // earlier runs on the pooled state wrote).
    for (const std::uint8_t type : {21, 201, 203}) {
        SCOPED_TRACE(type);
        auto effect = instance("--track0:Size,0,100,50\n--check@f:F,1\nr = tostring(obj.track0) .. tostring(f)\n");
        effect->findVariable("track0")->type = type;
        effect->findVariable("@local f")->type = type;
        ::Test::LogCapture log;
        run(*effect);
        EXPECT_EQ(log.count("WARN"), 0u);
        EXPECT_EQ(global("r"), "nilnil");
    }
    // A number posing as a check, a file and a font; a check posing as a colour and a string; a type no
    // item has.
    for (const Case& c :
         {Case{"track0", 5, "invalid effect item type."}, Case{"track0", 9, "invalid effect item type."},
          Case{"track0", 18, "invalid effect item type."}, Case{"@local f", 10, "invalid effect item type."},
          Case{"@local f", 8, "invalid effect item type."}, Case{"track0", 2, "not implement."},
          Case{"@local f", 99, "not implement."}}) {
        SCOPED_TRACE(std::string(c.key) + " as type " + std::to_string(c.type));
        auto effect = instance("--track0:Size,0,100,50\n--check@f:F,1\nr = 'ran'\n");
        Effect::EffectItem* item = effect->findVariable(c.key);
        ASSERT_NE(item, nullptr);
        item->type = c.type;
        ::Test::LogCapture log;
        run(*effect);
        ASSERT_EQ(log.count("WARN"), 1u);
        const std::string warning = log.ofType("WARN")[0].message;
        EXPECT_NE(warning.find(c.error), std::string::npos) << warning;
        if (c.error == std::string("not implement.")) {
            EXPECT_NE(warning.find("Plugin::LuaInstance::setScriptVariables"), std::string::npos) << warning;
        }
        EXPECT_NE(global("r"), "ran");
    }
}

TEST_P(ScriptVariablesTest, AnEffectRunWithoutATargetFails) {
    auto effect = instance("r = 'ran'\n");
    auto plugin = std::static_pointer_cast<Plugin::LuaBase>(Plugin::ScriptPlugin::find(GetParam().c_str()));
    static const Plugin::ScriptSourceRecord source;
    auto run = plugin->createEffectInstance(source, effect.get(), nullptr, false);
    std::string error = "none";
    try {
        run->executeEffect("r = 'ran'");
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("not effect script."), std::string::npos) << error;
    EXPECT_NE(global("r"), "ran");
}

TEST_P(ScriptVariablesTest, OldFormatScriptsSeeOneZoomAndAnAspect) {
    auto effect = instance("written = obj.zoom .. ',' .. obj.aspect .. ',' .. tostring(obj.sx) obj.zoom = 1\n", "lua");
    section.view.values[Effect::OutputView::kScaleX] = 1;
    section.view.values[Effect::OutputView::kScaleY] = 2;
    section.view.values[Effect::OutputView::kScaleZ] = 0.5f;
    run(*effect);
    EXPECT_EQ(global("written"), "2,0.5,nil");
    // Zoom 1 scales the largest scale to 1; the aspect kept at 0.5 narrows the width to half the height.
    EXPECT_EQ(section.view.values[Effect::OutputView::kScaleX], 0.5f);
    EXPECT_EQ(section.view.values[Effect::OutputView::kScaleY], 1.0f);
    EXPECT_EQ(section.view.values[Effect::OutputView::kScaleZ], 0.25f);
    // The aspect of scales 1 and 3 is 1 - 1/3 to the last digit, not a rounded single-precision value.
    auto exact = instance("written = tostring(obj.aspect == 1 - 1/3)\n", "lua");
    section.view.values[Effect::OutputView::kScaleX] = 1;
    section.view.values[Effect::OutputView::kScaleY] = 3;
    run(*exact);
    EXPECT_EQ(global("written"), "true");
}

// The scales are worked out from the script's numbers as it would work them out itself and only the result
// is narrowed: 0.1 × 0.1 is the single-precision 0.01, not the product of two single-precision tenths.
TEST_P(ScriptVariablesTest, ScalesReadBackAreTheNearestToTheScriptsNumbers) {
    struct Case {
        const char* script;
        const char* oldFormatEngine;
        float scale;  // the placement scale before the run, all three
        float sx, sy, sz;
    };
    const Case cases[] = {
        {"obj.sx, obj.sy, obj.sz, obj.zoom = 0.1, 1.1, 0.9, 0.1\n", nullptr, 1, 0.01f, 0.11f, 0.09f},
        {"obj.sx, obj.sy, obj.sz, obj.zoom = 1.1, 1.7, 1.3, 1.5\n", nullptr, 1, 1.65f, 2.55f, 1.95f},
        // The aspect narrows the width after the zoom: 1.1 × 1.5 halved.
        {"obj.sx, obj.sy, obj.sz, obj.zoom, obj.aspect = 1.1, 1, 1, 1.5, 0.5\n", nullptr, 1, 0.825f, 1.5f, 1.5f},
        // Compatibility mode: the largest scale 0.1 made the zoom 0.9.
        {"obj.zoom = 0.9\n", "lua", 0.1f, 0.9f, 0.9f, 0.9f},
        {"obj.zoom = 1.65\n", "lua", 2.2f, 1.65f, 1.65f, 1.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        for (int i : {Effect::OutputView::kScaleX, Effect::OutputView::kScaleY, Effect::OutputView::kScaleZ})
            section.view.values[static_cast<std::size_t>(i)] = c.scale;
        run(*instance(c.script, c.oldFormatEngine));
        EXPECT_EQ(section.view.values[Effect::OutputView::kScaleX], c.sx);
        EXPECT_EQ(section.view.values[Effect::OutputView::kScaleY], c.sy);
        EXPECT_EQ(section.view.values[Effect::OutputView::kScaleZ], c.sz);
    }
}

TEST_P(ScriptVariablesTest, AMetatableOnObjFailsTheRunInsteadOfEndingTheProgram) {
    auto effect = instance(
        "obj.ox = nil obj.oy = nil setmetatable(obj, {__index = function() error('meta read') end,"
        " __newindex = function() error('meta write') end})\n");
    ::Test::LogCapture log;
    run(*effect);  // reading the missing fields back runs the script's __index: an error of this run
    ASSERT_EQ(log.count("WARN"), 1u);
    EXPECT_NE(log.ofType("WARN")[0].message.find("meta read"), std::string::npos) << log.ofType("WARN")[0].message;
    run(*effect);  // writing them runs the script's __newindex: an error of this run
    ASSERT_EQ(log.count("WARN"), 2u);
    EXPECT_NE(log.ofType("WARN")[1].message.find("meta write"), std::string::npos) << log.ofType("WARN")[1].message;
    // The state stays usable: the host's raw reads see through the metatable.
    EXPECT_EQ(global("r"), "<nil>");
    EXPECT_EQ(std::static_pointer_cast<Plugin::LuaBase>(Plugin::ScriptPlugin::find(GetParam().c_str()))->depth(), 0);
}

// The placement is read back as the script itself would read obj: a field it leaves to an __index is the
// number that __index gives.
TEST_P(ScriptVariablesTest, ThePlacementIsReadThroughTheScriptsIndex) {
    auto effect = instance(
        "obj.ox = nil obj.alpha = nil setmetatable(obj, {__index = function(t, k)"
        " if k == 'ox' then return 10 elseif k == 'alpha' then return '0.25' end end})\n");
    section.view.values[Effect::OutputView::kPositionX] = 3;
    section.view.values[Effect::OutputView::kAlpha] = 1;
    ::Test::LogCapture log;
    run(*effect);
    EXPECT_EQ(log.count("WARN"), 0u);
    EXPECT_EQ(section.view.values[Effect::OutputView::kPositionX], 10);
    EXPECT_EQ(section.view.values[Effect::OutputView::kAlpha], 0.25f);
    EXPECT_EQ(section.view.values[Effect::OutputView::kPositionY], 0);  // nothing given: none
}

// The host's writes into obj run the script's __newindex as the script's own code: held to the memory a run
// may use, not only to its time.
TEST_P(ScriptVariablesTest, AMetatableOnObjIsHeldToTheRunsMemory) {
    System::Singleton<Plugin::ScriptService>::instance()->memoryLimit = 16;
    System::Singleton<Plugin::ScriptService>::instance()->runTimeLimit = 2;
    auto effect = instance(
        "obj.ox = nil setmetatable(obj, {__newindex = function()"
        " local s = {} while true do s[#s + 1] = string.rep('m', 65536) .. #s end end})\n");
    ::Test::LogCapture log;
    run(*effect);  // sets the metatable
    run(*effect);  // writing the missing field runs it
    ASSERT_EQ(log.count("WARN"), 1u);
    EXPECT_NE(log.ofType("WARN")[0].message.find("not enough memory"), std::string::npos)
        << log.ofType("WARN")[0].message;
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptVariablesTest, ::testing::Values("lua", "luaJIT"));

TEST(ScriptControl, RunsOnARestrictedState) {
    static Media::Direct3DService direct3d{[] {
        Media::Direct3DSettings settings;
        settings.shadowBufferSize = 8;
        return settings;
    }()};
    std::optional<System::Singleton<Plugin::ScriptService>> scripts;
    scripts.emplace();
    App::installScriptHooks();
    Effect::ScriptEdit edit;
    edit.createResource();
    Render::RenderSection section;
    ::Test::LogCapture log;
    struct Case {
        const wchar_t* script;
        const char* warning;  // empty: the run succeeds
    };
    for (const Case& c : {Case{L"if io or os or dofile or package or debug then error('open') end", ""},
                          Case{L"assert(loadstring(string.dump(function() end)))", "precompiled chunks are not loaded"},
                          Case{L"error('stop')", "stop"}}) {
        log.clear();
        edit.script.text = c.script;
        std::unique_ptr<Media::ResourceBuffer> out;
        edit.filterVideo(out, section, std::make_unique<Media::ResourceBuffer>(2, 2));
        if (*c.warning) {
            ASSERT_EQ(log.count("WARN"), 1u);
            EXPECT_NE(log.ofType("WARN")[0].message.find(c.warning), std::string::npos)
                << log.ofType("WARN")[0].message;
            EXPECT_EQ(out, nullptr);
        } else {
            EXPECT_EQ(log.count("WARN"), 0u);
            ASSERT_NE(out, nullptr);  // the image goes on down the chain
            EXPECT_EQ(out->width, 2u);
        }
    }
    App::removeScriptHooks();
}

}  // namespace
