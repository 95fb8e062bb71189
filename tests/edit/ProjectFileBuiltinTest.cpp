// Project files with the program's own effects: a project holding every built-in effect over several
// scenes saves, reads back and saves again to the same bytes; media paths of a moved project follow it.
// Links the built-in effect library.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "edit/EffectServiceRegistry.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/ProjectFile.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSources.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

// Takes the narrow text of the path as UTF-8, so the result can go to the calls that want a wide
// path.
std::wstring wide(const std::filesystem::path& path) { return System::utf8ToWide(path.string()); }

// The fonts and figure names that the font registry and the shared render resources offer in the program.
class Sources : public Effect::EffectItemSources {
public:
    std::vector<std::wstring> fontFamilies() const override { return {L"Arial", L"Yu Gothic UI"}; }
    std::vector<std::wstring> yuvFormatNames() const override { return {L"YUY2"}; }
    // The list is built by the lambda on the first call and kept in a static, so later calls hand
    // out the same shared list instead of building it again.
    std::shared_ptr<const Effect::EffectItemSelect::SharedList> figureList() const override {
        static const auto list = [] {
            auto figures = Effect::EffectItemSelect::SharedList::create();
            figures->add(0, L"背景");
            figures->add(1, L"円");
            figures->add(2, L"四角形");
            return figures;
        }();
        return list;
    }
};

class ProjectFileBuiltin : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share one folder, one service and one registry;
    // a test that writes files must pick names no other test uses. The registry is constructed
    // from the service and therefore comes after it.
    static void SetUpTestSuite() {
        dir = new ::Test::TempDir();
        std::filesystem::create_directories(dir->path() / "data");
        System::FileName::initializeVariableList(wide(dir->path()), wide(dir->path() / "data"));
        Effect::EffectItemSources::install(std::make_shared<Sources>());
        Effect::EffectCatalogue::install();
        config = new System::Config::DocumentReference();
        service = new Effect::EffectService();
        registry = new Edit::EffectServiceRegistry(*service);
    }
    // Undoes the setup roughly backwards: the registry goes before the service it was built on,
    // and the folder goes last because the variable list names it until it is cleared. The
    // catalogue and the sources are installed through static calls and outlive the objects here,
    // so they are emptied by hand for later suites.
    static void TearDownTestSuite() {
        delete registry;
        delete service;
        delete config;
        Effect::EffectService::setCatalogue({});
        Effect::EffectItemSources::install(nullptr);
        System::FileName::clearVariableList();
        delete dir;
    }

    // Puts the effect on a new object of the scene: an input or control effect stands first; a filter
    // follows a figure, a sound file or stands in a filter object; an output replaces a figure's output.
    static bool place(Edit::Scene& scene, Effect::EffectDefine& define, std::int32_t layer) {
        // Tries one way of placing the effect: an object on frames 0 to 99, the optional first
        // effect, then the effect under test. A refusal arrives as an exception, and the object is
        // then taken out and the lanes rebuilt, so the next attempt does not find it on the same
        // layer and frames.
        const auto attempt = [&](const wchar_t* first) {
            auto object = scene.createEmptyObject(layer, 0, 99);
            try {
                if (first) object->setEffectByName(first);
                object->setEffectByDefine(define);
                // An object that ends up without effects counts as a refusal even if no call
                // threw; throwing here sends it through the same cleanup as the other refusals.
                if (object->effects.empty()) throw std::runtime_error("nothing set");
                return true;
            } catch (const std::exception&) {
                scene.detachObject(*object);
                scene.updateLayerLanes();
                return false;
            }
        };
        // Standing alone is tried first, so a helper effect comes in just where the effect was
        // refused without one. The cast gives the braced list a single element type, which a bare
        // nullptr beside string literals would not.
        for (const wchar_t* first :
             {static_cast<const wchar_t*>(nullptr), L"図形", L"音声ファイル", L"フィルタオブジェクト"})
            if (attempt(first)) return true;
        return false;
    }

    static inline ::Test::TempDir* dir = nullptr;
    static inline System::Config::DocumentReference* config = nullptr;
    static inline Effect::EffectService* service = nullptr;
    static inline Edit::EffectServiceRegistry* registry = nullptr;
};

// Saves, loads into a second project and saves that one again. Anything that loading drops or
// alters shows as a difference between the two files, while the name search at the end covers an
// effect that the first save already left out.
TEST_F(ProjectFileBuiltin, EveryBuiltinEffectSurvivesSaveAndLoadByteForByte) {
    Edit::Project project;
    project.path = wide(dir->file("p.mbp2"));
    Edit::Scene* scenes[] = {project.findOrCreateScene(0).get(), project.findOrCreateScene(1).get(),
                             project.findOrCreateScene(2).get()};
    std::set<std::wstring> placed;
    std::vector<std::wstring> missing;
    std::int32_t n = 0;
    for (Effect::EffectDefine* define : service->getSortedEffectDefines()) {
        // Effects are dealt out over the three scenes in turn, one layer per round: number 7 goes
        // to scene 7 % 3 = 1 on layer 7 / 3 = 2. Each effect thus has a layer to itself, which
        // matters because every object takes the same frames. The counter also advances for an
        // effect that could not be placed, leaving its layer free.
        Edit::Scene& scene = *scenes[n % 3];
        if (place(scene, *define, n / 3))
            placed.insert(define->getName());
        else
            missing.push_back(define->getName());
        ++n;
    }
    // A successful placement does not rebuild the lanes itself, so it is done here for each scene
    // before saving.
    for (Edit::Scene* scene : scenes) scene->updateLayerLanes();
    // Guards against a nearly empty catalogue, with which the comparisons below would pass without
    // testing much. The set counts a name once even if two definitions share it.
    EXPECT_GT(placed.size(), 80u);
    for (const auto& name : missing) ADD_FAILURE() << "not placed: " << System::wideToUtf8(name);

    Edit::ProjectFile::saveFile(project, wide(dir->file("first.mbp2")));
    Edit::Project read;
    ::Test::LogCapture log;
    ASSERT_EQ(Edit::ProjectFile::loadFile(read, wide(dir->file("first.mbp2"))), 0u);
    EXPECT_EQ(log.count("ERROR"), 0u);
    Edit::ProjectFile::saveFile(read, wide(dir->file("second.mbp2")));
    const std::string first = ::Test::TempDir::read(dir->file("first.mbp2"));
    EXPECT_EQ(::Test::TempDir::read(dir->file("second.mbp2")), first);
    // The line end belongs to the search text, so a name that is merely the beginning of a longer
    // effect name does not count as found.
    for (const auto& name : placed)
        EXPECT_NE(first.find("effect.name=" + System::wideToUtf8(name) + "\r\n"), std::string::npos)
            << System::wideToUtf8(name);
}

TEST_F(ProjectFileBuiltin, MovedProjectTakesItsMissingMediaAlong) {
    std::filesystem::create_directories(dir->path() / "new");
    // a.png exists in the new folder but not in the old one, and kept.png the other way round;
    // this difference decides which path follows the project.
    dir->write("new/a.png", "x");
    dir->write("old/kept.png", "x");
    Edit::Project project;
    Edit::Scene& scene = *project.findOrCreateScene(0);
    // Gives a new image object the path in its first item that has a file path, and returns that
    // item so the test can read the path again later. A null result is caught by the assertion
    // below, before any item is used.
    const auto image = [&](std::int32_t layer, const std::wstring& path) {
        auto object = scene.createObject(L"画像ファイル", layer, 0, 9);
        for (Effect::EffectItem* item : object->effects[0]->items)
            if (item->getFilePath()) {
                item->setFilePath(path.c_str());
                return item;
            }
        ADD_FAILURE() << "no file item";
        return static_cast<Effect::EffectItem*>(nullptr);
    };
    const std::wstring oldFolder = wide(dir->path() / "old") + L"/";
    const std::wstring newFolder = wide(dir->path() / "new") + L"/";
    Effect::EffectItem* moved = image(0, oldFolder + L"a.png");
    Effect::EffectItem* kept = image(1, oldFolder + L"kept.png");
    // Has the same file name as the image that moves but lies outside the old project folder, so a
    // match by name alone would wrongly change it.
    Effect::EffectItem* outside = image(2, L"/elsewhere/a.png");
    scene.updateLayerLanes();
    ASSERT_TRUE(moved && kept && outside);

    int asked = 0;
    // The callback counts its call and answers no: the question is put once, nothing is reported
    // as changed and the path stays as it was.
    EXPECT_EQ(Edit::ProjectFile::updateEffectItemFilePath(project, newFolder + L"p.mbp2", oldFolder + L"p.mbp2",
                                                          [&] { return ++asked, false; }),
              0u);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(std::wstring(moved->getFilePath()), oldFolder + L"a.png");

    ::Test::LogCapture log;
    // The same call answered with yes changes exactly one of the three paths. The log capture
    // starts after the refused run, so the single INFO entry belongs to this one.
    EXPECT_EQ(Edit::ProjectFile::updateEffectItemFilePath(project, newFolder + L"p.mbp2", oldFolder + L"p.mbp2",
                                                          [&] { return ++asked, true; }),
              1u);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(std::wstring(moved->getFilePath()), newFolder + L"a.png");
    EXPECT_EQ(std::wstring(kept->getFilePath()), oldFolder + L"kept.png");
    EXPECT_EQ(std::wstring(outside->getFilePath()), L"/elsewhere/a.png");
    EXPECT_EQ(log.count("INFO"), 1u);
}

}  // namespace
