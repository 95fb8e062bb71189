// Import of the predecessor's object files: the scene settings, objects and their frames, chained objects,
// groups, the objects that fail one by one, the files that fail as a whole, effect names and the
// conversion of track values. The files are written here in Shift-JIS, as the predecessor wrote them.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "edit/EditTestSupport.h"
#include "edit/LayerObjectManager.h"
#include "edit/Project.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/file/ProjectConvert.h"
#include "platform/os/CodePage.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace {

using Edit::ProjectConvert;
using Effect::EffectBase;

// The Shift-JIS bytes of the Japanese words the files below use.
const std::pair<const char*, const char*> kShiftJis[] = {
    {"図形", "\x90\x7D\x8C\x60"},
    {"標準描画", "\x95\x57\x8F\x80\x95\x60\x89\xE6"},
    {"ぼかし", "\x82\xDA\x82\xA9\x82\xB5"},
    {"揺れ", "\x97\x68\x82\xEA"},
    {"音量", "\x89\xB9\x97\xCA"},
    {"反転", "\x94\xBD\x93\x5D"},
    {"アニメーション効果", "\x83\x41\x83\x6A\x83\x81\x81\x5B\x83\x56\x83\x87\x83\x93\x8C\xF8\x89\xCA"},
};

// The text with every Japanese word of the table in Shift-JIS; any other non-ASCII text is a mistake of
// the test.
std::string toShiftJis(std::string text) {
    for (const auto& [utf8, sjis] : kShiftJis)
        for (std::size_t at; (at = text.find(utf8)) != std::string::npos;) text.replace(at, std::strlen(utf8), sjis);
    return text;
}

const char* const kSettings = "[tavlek]\r\nwidth=640\r\nheight=480\r\nrate=24\r\nscale=1\r\n";

// An object section with a shape and its standard output; extra lines go into the object section.
std::string shapeObject(int n, int layer, int start, int end, const std::string& extra = "",
                        const std::string& x = "0.0") {
    const std::string id = std::to_string(n);
    return "[" + id + "]\r\nlayer=" + std::to_string(layer) + "\r\nstart=" + std::to_string(start) +
           "\r\nend=" + std::to_string(end) + "\r\n" + extra + "[" + id + ".0]\r\n_name=図形\r\nX=" + x + "\r\n[" + id +
           ".1]\r\n_name=標準描画\r\n";
}

struct Placed {
    std::int32_t layer, start, end;
    std::vector<std::int32_t> sections;
    std::vector<std::wstring> effects;
    bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
    out << "{layer " << p.layer << " " << p.start << ".." << p.end << " points";
    for (auto s : p.sections) out << " " << s;
    for (const auto& e : p.effects) out << " " << System::wideToUtf8(e);
    return out << "}";
}

class ProjectConvertTest : public ::testing::Test {
protected:
    ProjectConvertTest() {
        registry.add({L"揺れ", EffectBase::kFilter, EffectBase::kCameraLight, EffectBase::kCameraLight});
        services.emplace();
        conf.loadMemory(
            "[OldScript]\nOldShape=図形\nぼかし=図形\n"
            "[OldScript.アニメーション効果]\n3=揺れ\n"
            "[OldScript.trackmode]\n1=直線移動\n6=ランダム移動\n15=瞬間移動\nSingleSection=6\n");
        Effect::setEffectSettingsDocument(&conf);
        Edit::CommandDialogs::instance().postedError = [this](const std::wstring& text) { posted.push_back(text); };
    }
    ~ProjectConvertTest() override {
        Edit::CommandDialogs::instance().reset();
        Effect::setEffectSettingsDocument(nullptr);
        services.reset();
    }

    Edit::EditService& edit() { return services->edit(); }
    Edit::Scene& current() { return *edit().currentScene; }

    std::wstring write(const std::string& name, const std::string& text) {
        return System::utf8ToWide(dir.write(name, toShiftJis(text)).string());
    }
    bool import(const std::string& name, const std::string& text) {
        return edit().loadSceneFromTxoFile(write(name, text));
    }

    static std::vector<Placed> placed(const Edit::Scene& scene) {
        std::vector<Placed> list;
        for (const auto& lane : scene.lanes)
            for (const auto& object : lane->objects) {
                Placed p{object->layer, object->start, object->end, object->sections, {}};
                for (const auto& effect : object->effects) p.effects.push_back(effect->name);
                list.push_back(p);
            }
        return list;
    }
    static const EditTest::TestEffect& effectAt(const Edit::Scene& scene, int layer, std::size_t index = 0) {
        return EditTest::as(scene.getLayerLane(layer).objects.at(0)->effects.at(index));
    }

    ::Test::TempDir dir;
    ::Test::LogCapture log;
    EditTest::TestRegistry registry;
    std::optional<EditTest::Services> services;
    System::IniFile conf;
    std::vector<std::wstring> posted;
};

TEST_F(ProjectConvertTest, ImportMakesACurrentSceneNamedAfterTheFile) {
    // As the predecessor wrote it, and as a UTF-8 editor may have saved it again.
    const struct {
        const char* file;
        std::string bytes;
    } files[] = {
        {"clip.txo", toShiftJis(std::string(kSettings) + shapeObject(0, 1, 1, 30, "", "12.5"))},
        {"clip.utf8.txo", "\xEF\xBB\xBF" + std::string(kSettings) + shapeObject(0, 1, 1, 30, "", "12.5")},
    };
    const wchar_t* const names[] = {L"clip", L"clip.utf8"};
    std::uint32_t expectedId = 1;
    for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        const auto path = System::utf8ToWide(dir.write(file.file, file.bytes).string());
        ASSERT_TRUE(edit().loadSceneFromTxoFile(path));
        EXPECT_TRUE(posted.empty());

        const Edit::Scene& scene = current();
        EXPECT_EQ(scene.id, expectedId);
        EXPECT_EQ(edit().project.displaySceneId, expectedId);
        EXPECT_EQ(edit().project.getSceneList().back().get(), &scene);
        EXPECT_EQ(services->undo().history, &current().undoHistory);
        EXPECT_EQ(scene.name, names[expectedId - 1]);
        EXPECT_EQ(scene.width, 640);
        EXPECT_EQ(scene.height, 480);
        EXPECT_EQ(scene.videoRate, 24);
        EXPECT_EQ(scene.videoScale, 1);
        EXPECT_EQ(scene.audioRate, 48000);
        // Layer 1, frames 1 to 30 in the file: layer index 0, frames 0 to 29.
        EXPECT_EQ(placed(scene), (std::vector<Placed>{{0, 0, 29, {}, {L"図形", L"標準描画"}}}));
        EXPECT_EQ(EditTest::pointsOf(*effectAt(scene, 0).x), (std::vector<double>{12.5}));
        EXPECT_EQ(scene.getLayerLane(0).objects[0]->camera, 1);
        ++expectedId;
    }
    bool logged = false;
    for (const auto& entry : log.ofType("INFO"))
        logged |=
            entry.place == "Edit::EditService::updateScene" && entry.message == "set current scnene [clip.utf8](2)";
    EXPECT_TRUE(logged);
}

TEST_F(ProjectConvertTest, ChainedObjectsJoinWhenTheyMeetOnOneLayer) {
    // 1-30 and 31-60 are one object; 62-90 leaves a gap and stays apart although it is chained too.
    ASSERT_TRUE(import("chain.txo", std::string(kSettings) + shapeObject(0, 1, 1, 30, "", "0.0,100.0,1") +
                                        shapeObject(1, 1, 31, 60, "chain=1\r\n", "100.0,50.0,1") +
                                        shapeObject(2, 1, 62, 90, "chain=1\r\n")));
    const std::vector<std::wstring> effects = {L"図形", L"標準描画"};
    EXPECT_EQ(placed(current()), (std::vector<Placed>{{0, 0, 59, {30}, effects}, {0, 61, 89, {}, effects}}));
    // Up to the new point the values are the first object's; the end value is the second one's.
    const auto& x = *effectAt(current(), 0).x;
    EXPECT_EQ(EditTest::pointsOf(x), (std::vector<double>{0.0, 100.0, 50.0}));
    EXPECT_EQ(std::wstring(x.movement()->name), L"直線移動");
    EXPECT_EQ(current().length, 89);
}

// An object that fails between two chained ones is dropped alone: the chain goes on from the object
// before it, and an object merged into that one leaves it the one the next chained object joins.
TEST_F(ProjectConvertTest, AChainGoesOnPastAnObjectThatFailed) {
    ASSERT_TRUE(import("chain2.txo",
                       std::string(kSettings) + shapeObject(0, 1, 1, 30) + "[1]\r\nlayer=2\r\nstart=1\r\nend=9\r\n" +
                           shapeObject(2, 1, 31, 60, "chain=1\r\n") + shapeObject(3, 1, 61, 90, "chain=1\r\n")));
    const std::vector<std::wstring> effects = {L"図形", L"標準描画"};
    EXPECT_EQ(placed(current()), (std::vector<Placed>{{0, 0, 89, {30, 60}, effects}}));
    EXPECT_EQ(posted, (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
}

TEST_F(ProjectConvertTest, GroupNumbersMakeOneNewGroupEach) {
    std::string text = kSettings;
    const int groupOf[] = {2, 5, 2, 0, 2};
    for (int n = 0; n < 5; ++n) text += shapeObject(n, n + 1, 1, 10, "group=" + std::to_string(groupOf[n]) + "\r\n");
    ASSERT_TRUE(import("groups.txo", text));
    auto groupAt = [&](int layer) { return current().getLayerLane(layer).objects.at(0)->group; };
    ASSERT_TRUE(groupAt(0));
    EXPECT_EQ(groupAt(2), groupAt(0));
    EXPECT_EQ(groupAt(4), groupAt(0));
    EXPECT_EQ(groupAt(0)->members.size(), 3u);
    ASSERT_TRUE(groupAt(1));
    EXPECT_NE(groupAt(1), groupAt(0));
    EXPECT_FALSE(groupAt(3));
}

TEST_F(ProjectConvertTest, ObjectsThatFailAreDroppedAndReportedOnce) {
    const struct {
        const char* what;
        std::string section;
        const char* error;  // in the WARN line of the dropped object
    } bad[] = {
        {"first effect a filter", "[0]\r\nlayer=1\r\nstart=1\r\nend=9\r\n[0.0]\r\n_name=ぼかし\r\n",
         "filter object not support"},
        {"layer 0", "[1]\r\nlayer=0\r\nstart=1\r\nend=9\r\n[1.0]\r\n_name=図形\r\n", "invalid layer index."},
        {"negative layer", "[2]\r\nlayer=-4\r\nstart=1\r\nend=9\r\n[2.0]\r\n_name=図形\r\n", "invalid layer index."},
        {"start after end", "[3]\r\nlayer=3\r\nstart=20\r\nend=9\r\n[3.0]\r\n_name=図形\r\n",
         "invalid frame number list."},
        {"no effect", "[4]\r\nlayer=4\r\nstart=1\r\nend=9\r\n", "no effect defined."},
        {"unknown effect", "[5]\r\nlayer=5\r\nstart=1\r\nend=9\r\n[5.0]\r\n_name=Nothing\r\n", "not found effect."},
        {"no _name", "[6]\r\nlayer=6\r\nstart=1\r\nend=9\r\n[6.0]\r\nX=1\r\n", "ini file parameter undefined."},
        {"no start", "[7]\r\nlayer=7\r\nend=9\r\n[7.0]\r\n_name=図形\r\n", "ini file parameter undefined."},
        {"bytes that are no Shift-JIS", "[8]\r\nlayer=8\r\nstart=1\r\nend=9\r\n[8.0]\r\n_name=\x85\x40\r\n",
         "not found effect."},
        {"malformed chain", "[9]\r\nlayer=9\r\nstart=1\r\nend=9\r\nchain=x\r\n[9.0]\r\n_name=図形\r\n",
         "invalid format(int)"},
        // Far beyond the layers a timeline has: no lanes are made up to it.
        {"layer beyond the limit", "[10]\r\nlayer=2000000000\r\nstart=1\r\nend=9\r\n[10.0]\r\n_name=図形\r\n",
         "invalid layer index."},
    };
    std::string text = kSettings;
    for (const auto& entry : bad) text += entry.section;
    // These load: a renamed effect, a filter first with the overlay mark, a camera effect first.
    text += "[11]\r\nlayer=11\r\nstart=1\r\nend=9\r\n[11.0]\r\n_name=OldShape\r\n";
    text += "[12]\r\nlayer=12\r\nstart=1\r\nend=9\r\noverlay=1\r\ncamera=0\r\n[12.0]\r\n_name=ぼかし\r\n";
    text += "[13]\r\nlayer=13\r\nstart=1\r\nend=9\r\n[13.0]\r\n_name=アニメーション効果\r\ntype=3\r\n";
    ASSERT_TRUE(import("mixed.txo", text));

    EXPECT_EQ(posted, (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
    EXPECT_EQ(placed(current()),
              (std::vector<Placed>{
                  {10, 0, 8, {}, {L"図形", L"標準描画"}}, {11, 0, 8, {}, {L"ぼかし"}}, {12, 0, 8, {}, {L"揺れ"}}}));
    EXPECT_EQ(current().getLayerLane(11).objects[0]->camera, 0);
    EXPECT_EQ(current().lastUsedLayer, 12);
    EXPECT_EQ(current().getLaneCount(), 13);

    const auto warnings = log.ofType("WARN");
    for (std::size_t n = 0; n < std::size(bad); ++n) {
        SCOPED_TRACE(bad[n].what);
        const std::string prefix = "object [" + std::to_string(n) + "] not loaded";
        bool found = false;
        for (const auto& entry : warnings)
            found |= entry.message.starts_with(prefix) && entry.message.find(bad[n].error) != std::string::npos;
        EXPECT_TRUE(found);
    }
}

// A filter that its object cannot carry costs that filter, not the object: the object keeps the effects
// that fit, each left-out filter is one WARN line with the file, the section and the effect, and the
// import tells the user once.
TEST_F(ProjectConvertTest, AFilterThatDoesNotFitIsLeftOutOfItsObject) {
    std::string text = kSettings;
    // A sound filter before a picture filter, and one more object with a sound filter last.
    text +=
        "[0]\r\nlayer=1\r\nstart=1\r\nend=30\r\n[0.0]\r\n_name=図形\r\n[0.1]\r\n_name=標準描画\r\n"
        "[0.2]\r\n_name=音量\r\n[0.3]\r\n_name=反転\r\n";
    text +=
        "[1]\r\nlayer=2\r\nstart=1\r\nend=30\r\n[1.0]\r\n_name=図形\r\n[1.1]\r\n_name=標準描画\r\n"
        "[1.2]\r\n_name=音量\r\n";
    text += shapeObject(2, 3, 1, 30);
    const std::wstring path = write("unfit.txo", text);
    ASSERT_TRUE(edit().loadSceneFromTxoFile(path));

    EXPECT_EQ(placed(current()), (std::vector<Placed>{{0, 0, 29, {}, {L"図形", L"標準描画", L"反転"}},
                                                      {1, 0, 29, {}, {L"図形", L"標準描画"}},
                                                      {2, 0, 29, {}, {L"図形", L"標準描画"}}}));
    EXPECT_EQ(posted, (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 2u) << (warnings.empty() ? "" : warnings[0].message);
    const std::string file = System::wideToUtf8(path);
    for (const auto& [entry, section] : {std::pair{warnings[0], "0.2"}, std::pair{warnings[1], "1.2"}}) {
        SCOPED_TRACE(entry.message);
        EXPECT_NE(entry.message.find("音量"), std::string::npos);
        EXPECT_NE(entry.message.find(file), std::string::npos);
        EXPECT_NE(entry.message.find(std::string("section=") + section), std::string::npos);
    }
}

TEST_F(ProjectConvertTest, OverlappingObjectsMoveToAFreeLayerBelow) {
    ASSERT_TRUE(import("overlap.txo", std::string(kSettings) + shapeObject(0, 1, 1, 30) + shapeObject(1, 1, 20, 40)));
    const std::vector<std::wstring> effects = {L"図形", L"標準描画"};
    EXPECT_EQ(placed(current()), (std::vector<Placed>{{0, 0, 29, {}, effects}, {1, 19, 39, {}, effects}}));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(log.count("WARN"), 1u);

    // On the last layer there is no layer below: the object is not loaded, and the import says so.
    const std::int32_t last = Edit::LayerObjectManager::kMaxLayer;
    ASSERT_TRUE(import("overlap-last.txo",
                       std::string(kSettings) + shapeObject(0, last + 1, 1, 30) + shapeObject(1, last + 1, 20, 40)));
    EXPECT_EQ(placed(current()), (std::vector<Placed>{{last, 0, 29, {}, effects}}));
    EXPECT_EQ(posted, (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
}

TEST_F(ProjectConvertTest, FilesThatCannotBeImportedLeaveTheProjectAsItWas) {
    // One box: its first line says the scene was not read, the file and the reason follow.
    const auto expectFailureNaming = [this](const std::wstring& name) {
        ASSERT_EQ(posted.size(), 1u);
        const std::wstring& box = posted[0];
        const std::wstring first = L"シーンの読み込みに失敗しました\n\n";
        EXPECT_EQ(box.substr(0, first.size()), first);
        const std::size_t file = box.find(name, first.size());
        EXPECT_NE(file, std::wstring::npos) << System::wideToUtf8(box);
        EXPECT_NE(box.find(L"\n\n", file), std::wstring::npos) << "no reason after the file";
    };
    const struct {
        const char* what;
        std::string text;
    } files[] = {
        {"no [tavlek]", shapeObject(0, 1, 1, 30)},
        {"empty [tavlek]", "[tavlek]\r\n" + shapeObject(0, 1, 1, 30)},
        {"no rate", "[tavlek]\r\nwidth=640\r\nheight=480\r\nscale=1\r\n" + shapeObject(0, 1, 1, 30)},
        {"width not a number", "[tavlek]\r\nwidth=wide\r\nheight=480\r\nrate=30\r\nscale=1\r\n"},
        {"not an ini file", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        posted.clear();
        EXPECT_FALSE(import("broken.txo", file.text));
        expectFailureNaming(L"broken.txo");
        EXPECT_EQ(edit().project.scenes.size(), 1u);
        EXPECT_EQ(current().id, 0u);
        EXPECT_TRUE(placed(current()).empty());
        EXPECT_EQ(services->undo().modified, 0) << "nothing was added";
    }
    posted.clear();
    EXPECT_FALSE(edit().loadSceneFromTxoFile(System::utf8ToWide(dir.file("missing.txo").string())));
    expectFailureNaming(L"missing.txo");
    EXPECT_EQ(edit().project.scenes.size(), 1u);
}

// The import records no undo step: the scene it adds must still make a close ask to save.
TEST_F(ProjectConvertTest, AnImportedSceneMarksTheProjectModified) {
    ASSERT_EQ(services->undo().modified, 0);
    ASSERT_TRUE(import("clip.txo", std::string(kSettings) + shapeObject(0, 1, 1, 30)));
    EXPECT_NE(services->undo().modified, 0);
}

TEST_F(ProjectConvertTest, DuplicateKeysAreLoggedWithTheFile) {
    const std::wstring path = write("twice.txo", std::string(kSettings) + "width=800\r\n" + shapeObject(0, 1, 1, 30));
    ASSERT_TRUE(edit().loadSceneFromTxoFile(path));
    EXPECT_EQ(current().width, 640) << "the first value stays";
    std::vector<std::string> warnings;
    for (const auto& entry : log.ofType("WARN"))
        if (entry.place == "System::IniFile::loadFile") warnings.push_back(entry.message);
    EXPECT_EQ(warnings, (std::vector<std::string>{"ini file parameter duplicate key? file=" + System::wideToUtf8(path) +
                                                  "(line 6) section=tavlek key=width"}));
}

TEST_F(ProjectConvertTest, SceneSettingsTakeTheFileOrKeepWhatTheSceneCannotUse) {
    System::IniFile document;
    document.loadMemory("[tavlek]\nwidth=1280\nheight=0\nrate=60000\nscale=1001\naudio_rate=44100\n");
    Edit::Scene scene(7, 0);
    const std::int32_t height = scene.height;
    ProjectConvert::loadTxoSection(scene, document.getSection("tavlek"), nullptr);
    EXPECT_EQ(scene.name, Edit::Scene::getDefaultName(7));
    EXPECT_EQ(scene.width, 1280);
    EXPECT_EQ(scene.height, height);  // 0 keeps the scene's height, with a WARN
    EXPECT_EQ(scene.videoRate, 60000);
    EXPECT_EQ(scene.videoScale, 1001);
    EXPECT_EQ(scene.audioRate, 44100);
    EXPECT_EQ(log.count("WARN"), 1u);
}

// The file's rates pass the bounds a scene is held to elsewhere (the scene dialog, the project reader): a
// frame rate outside 0.001 to 1000 per second keeps the new scene's rate, a sample rate beyond the
// highest one the scene dialog takes gives the default 48000, each with a WARN.
TEST_F(ProjectConvertTest, RatesNoScenePlaysKeepTheNewScenesValues) {
    const Edit::Scene fresh(99, 0);
    const struct {
        const char* rates;
        std::int32_t rate, scale, audio;
        std::size_t warnings;
    } cases[] = {
        {"rate=1000\r\nscale=1\r\naudio_rate=3072000\r\n", 1000, 1, 3072000, 0},
        {"rate=1\r\nscale=1000\r\naudio_rate=8000\r\n", 1, 1000, 8000, 0},
        {"rate=1000000\r\nscale=1\r\naudio_rate=99999999\r\n", fresh.videoRate, fresh.videoScale, 48000, 2},
        {"rate=1\r\nscale=100000\r\n", fresh.videoRate, fresh.videoScale, 48000, 1},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.rates);
        log.clear();
        ASSERT_TRUE(import("rates.txo", std::string("[tavlek]\r\nwidth=640\r\nheight=480\r\n") + entry.rates +
                                            shapeObject(0, 1, 1, 30)));
        EXPECT_EQ(current().videoRate, entry.rate);
        EXPECT_EQ(current().videoScale, entry.scale);
        EXPECT_EQ(current().audioRate, entry.audio);
        EXPECT_EQ(log.count("WARN"), entry.warnings);
        EXPECT_EQ(placed(current()).size(), 1u);
    }
    EXPECT_TRUE(posted.empty());
}

// Two files joined into one repeat their object numbers: the ini reader keeps the first section's keys,
// so the later object of that number is lost, and the import says so.
TEST_F(ProjectConvertTest, AnObjectNumberWrittenTwiceIsReportedAsLost) {
    const std::wstring path = write("joined.txo", std::string(kSettings) + shapeObject(0, 1, 1, 30) +
                                                      shapeObject(1, 2, 1, 30) + shapeObject(0, 3, 1, 30));
    ASSERT_TRUE(edit().loadSceneFromTxoFile(path));
    const std::vector<std::wstring> effects = {L"図形", L"標準描画"};
    EXPECT_EQ(placed(current()), (std::vector<Placed>{{0, 0, 29, {}, effects}, {1, 0, 29, {}, effects}}));
    EXPECT_EQ(posted, (std::vector<std::wstring>{L"一部のオブジェクトの読み込みに失敗しました"}));
    bool logged = false;
    for (const auto& entry : log.ofType("WARN"))
        logged |= entry.place == "Edit::ProjectConvert::loadSceneFromTxo" &&
                  entry.message ==
                      "object section [0] appears 2 times; only the first is read : file=" + System::wideToUtf8(path);
    EXPECT_TRUE(logged);
}

TEST_F(ProjectConvertTest, EffectNamesOfTheScriptKinds) {
    System::IniFile document;
    document.loadMemory(
        "[a]\n_name=アニメーション効果\nname=震える\ntype=3\n"
        "[b]\n_name=アニメーション効果\nname=\ntype=3\n"
        "[c]\n_name=ぼかし\nname=other\n"
        "[d]\n_name=カメラ効果\ntype=9\n"
        "[e]\n_name=アニメーション効果\n"
        "[f]\n_name=\n");
    EXPECT_EQ(ProjectConvert::getTxoEffectName(document.getSection("a")), L"震える");
    EXPECT_EQ(ProjectConvert::getTxoEffectName(document.getSection("b")), L"揺れ");
    EXPECT_EQ(ProjectConvert::getTxoEffectName(document.getSection("c")), L"ぼかし");
    for (const char* section : {"d", "e", "f"}) {
        SCOPED_TRACE(section);
        EXPECT_ANY_THROW(ProjectConvert::getTxoEffectName(document.getSection(section)));
    }
}

TEST_F(ProjectConvertTest, TrackValuesTakeTheMovementNamesOfTheTable) {
    const struct {
        const char* text;
        const char* converted;
    } cases[] = {
        {"0.0,100.0,1", "0.0,100.0,直線移動,0"},
        // 79 = 64 + 15: accelerate and movement 15; the script name is not needed; the fourth part stays.
        {"0.0,100.0,79@スクリプト,5", "0.0,100.0,瞬間移動,1|5"},
        // 78 = 64 + 14: no row for 14, so the script name is the movement.
        {"0.0,100.0,78@スクリプト,5", "0.0,100.0,スクリプト,1|5"},
        // 38 = 32 + 6: decelerate; 6 is the single-section movement.
        {"1,2,38", "1,2,ランダム移動,6"},
        // Blanks around the number; parts after the fourth are dropped.
        {"1,2, 97 ,3,9", "1,2,直線移動,3|3"},
        {"5.0,6.0", "5.0,6.0"},
        {"7.5", "7.5"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(ProjectConvert::convertTrackMode(entry.text), entry.converted);
    }
    const struct {
        const char* text;
        const char* error;
    } errors[] = {{"1,2,abc", "invalid stoi argument"}, {"1,2,99999999999", "stoi argument out of range"}};
    for (const auto& entry : errors) {
        SCOPED_TRACE(entry.text);
        try {
            ProjectConvert::convertTrackMode(entry.text);
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(entry.error), std::string::npos) << error.what();
        }
    }
    // Through the converter the edit service installs: a mode that names no movement keeps the start value;
    // a value the item cannot read is skipped with a WARN and the item keeps its own.
    const struct {
        const char* line;
        double value;
    } values[] = {{"X=3.0,4.0,2", 3.0}, {"X=abc,4.0,1", 0.0}};
    for (const auto& entry : values) {
        SCOPED_TRACE(entry.line);
        log.clear();
        EditTest::TestEffect effect({L"図形", EffectBase::kInput, EffectBase::kVideo, EffectBase::kVideo});
        System::IniFile document;
        document.loadMemory(std::string("[s]\n_disable=1\n") + entry.line + "\n");
        effect.loadTxoSectionParameter(document.getSection("s"));
        EXPECT_EQ(EditTest::pointsOf(*effect.x), (std::vector<double>{entry.value}));
        EXPECT_EQ(effect.disable, 1);
        EXPECT_EQ(log.count("WARN"), 1u);
    }
}

TEST(ProjectConvertShiftJis, TheTestTableIsShiftJis) {
    // The byte strings above are what the conversion of the platform reads back as the words.
    for (const auto& [utf8, sjis] : kShiftJis) {
        std::wstring decoded;
        ASSERT_TRUE(Platform::Os::decodeCodePage(sjis, 932, decoded)) << utf8;
        EXPECT_EQ(decoded, System::utf8ToWide(utf8));
    }
}

}  // namespace
