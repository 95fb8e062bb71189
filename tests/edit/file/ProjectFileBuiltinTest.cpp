// Project files with the program's own effects under the program's own item sources (the scenes, the
// colour tables of the shipped system.conf, the built-in figures): a project holding every built-in effect
// over several scenes saves, reads back and saves again to the same bytes, with its scene references and
// colour spaces; media paths of a moved project follow it. Links the built-in effect library.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/ServiceTable.h"
#include "edit/EditService.h"
#include "edit/EffectItemSourceService.h"
#include "edit/EffectServiceRegistry.h"
#include "edit/Object.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/file/ProjectFile.h"
#include "edit/file/ProjectFiles.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSources.h"
#include "effect/EffectItemYUV.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "media/YUVformat.h"
#include "platform/ui/TestHooks.h"
#include "support/AppFolder.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

std::wstring wide(const std::filesystem::path& path) { return System::utf8ToWide(path.string()); }

// The program's folder: <build>/bin beside the tests' <build>/tests.
using ::Test::appFolder;

class ProjectFileBuiltin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new ::Test::TempDir();
        std::filesystem::create_directories(dir->path() / "data");
        System::FileName::initializeVariableList(wide(dir->path()), wide(dir->path() / "data"));
        // The colour tables as the GPU service builds them from the shipped settings.
        System::IniFile systemConf;
        systemConf.loadMemory(::Test::TempDir::read(appFolder() / "system.conf"));
        Media::YUVformat::InitializeColorTable(systemConf);
        sources = new System::Singleton<Edit::EffectItemSourceService>();
        App::installItemSources(*System::Singleton<Edit::EffectItemSourceService>::instance());
        Effect::EffectCatalogue::install();
        config = new System::Config::DocumentReference();
        service = new Effect::EffectService();
        registry = new Edit::EffectServiceRegistry(*service);
    }
    static void TearDownTestSuite() {
        delete registry;
        delete service;
        delete config;
        Effect::EffectService::setCatalogue({});
        delete sources;
        System::FileName::clearVariableList();
        delete dir;
    }

    // Puts the effect on a new object of the scene: an input or control effect stands first; a filter
    // follows a figure, a sound file or stands in a filter object; an output replaces a figure's output.
    static bool place(Edit::Scene& scene, Effect::EffectDefine& define, std::int32_t layer) {
        const auto attempt = [&](const wchar_t* first) {
            auto object = scene.createEmptyObject(layer, 0, 99);
            try {
                if (first) object->setEffectByName(first);
                object->setEffectByDefine(define);
                if (object->effects.empty()) throw std::runtime_error("nothing set");
                return true;
            } catch (const std::exception&) {
                scene.detachObject(*object);
                scene.updateLayerLanes();
                return false;
            }
        };
        for (const wchar_t* first :
             {static_cast<const wchar_t*>(nullptr), L"図形", L"音声ファイル", L"フィルタオブジェクト"})
            if (attempt(first)) return true;
        return false;
    }

    static inline ::Test::TempDir* dir = nullptr;
    static inline System::Singleton<Edit::EffectItemSourceService>* sources = nullptr;
    static inline System::Config::DocumentReference* config = nullptr;
    static inline Effect::EffectService* service = nullptr;
    static inline Edit::EffectServiceRegistry* registry = nullptr;
};

TEST_F(ProjectFileBuiltin, EveryBuiltinEffectSurvivesSaveAndLoadByteForByte) {
    Edit::Project project;
    project.path = wide(dir->file("p.mbp2"));
    Edit::Scene* scenes[] = {project.findOrCreateScene(0).get(), project.findOrCreateScene(1).get(),
                             project.findOrCreateScene(2).get()};
    std::set<std::wstring> placed;
    std::vector<std::wstring> missing;
    std::int32_t n = 0;
    for (Effect::EffectDefine* define : service->getSortedEffectDefines()) {
        Edit::Scene& scene = *scenes[n % 3];
        if (place(scene, *define, n / 3))
            placed.insert(define->getName());
        else
            missing.push_back(define->getName());
        ++n;
    }
    for (Edit::Scene* scene : scenes) scene->updateLayerLanes();
    EXPECT_GT(placed.size(), 80u);
    for (const auto& name : missing) ADD_FAILURE() << "not placed: " << System::wideToUtf8(name);

    // Masks take scene 2 and media files scene 1 (the controls choose among the project's scenes), every
    // YUV item a colour space of the tables with full range.
    scenes[1]->name = L"背景シーン";
    scenes[2]->name = L"クリップ";
    std::size_t masks = 0, media = 0, yuvs = 0;
    const auto eachItem = [](Edit::Project& where, const auto& visit) {
        for (const auto& [id, scene] : where.scenes)
            for (std::int32_t i = 0; i <= scene->lastUsedLayer; ++i)
                for (const auto& object : scene->getLayerLane(i).objects)
                    for (const auto& effect : object->effects)
                        for (Effect::EffectItem* item : effect->items) visit(*item);
    };
    {
        const Edit::EffectItemSourceService::SceneScope scope(project);
        eachItem(project, [&](Effect::EffectItem& item) {
            if (auto* mask = dynamic_cast<Effect::EffectItemMaskSelect*>(&item)) mask->setSceneValue(2), ++masks;
            if (auto* file = dynamic_cast<Effect::EffectItemMediaFile*>(&item)) file->setSceneValue(1), ++media;
            if (auto* yuv = dynamic_cast<Effect::EffectItemYUV*>(&item)) yuv->fromString("BT.709,1"), ++yuvs;
        });
    }
    EXPECT_GE(masks, 3u);
    EXPECT_GE(media, 3u);
    EXPECT_GE(yuvs, 1u);

    Edit::ProjectFile::saveFile(project, wide(dir->file("first.mbp2")));
    Edit::Project read;
    ::Test::LogCapture log;
    ASSERT_EQ(Edit::ProjectFile::loadFile(read, wide(dir->file("first.mbp2"))), 0u);
    EXPECT_EQ(log.count("ERROR"), 0u);
    Edit::ProjectFile::saveFile(read, wide(dir->file("second.mbp2")));
    const std::string first = ::Test::TempDir::read(dir->file("first.mbp2"));
    EXPECT_EQ(::Test::TempDir::read(dir->file("second.mbp2")), first);
    for (const auto& name : placed)
        EXPECT_NE(first.find("effect.name=" + System::wideToUtf8(name) + "\r\n"), std::string::npos)
            << System::wideToUtf8(name);
    EXPECT_NE(first.find("\r\nYUV=BT.709,1\r\n"), std::string::npos);
    EXPECT_NE(first.find("=クリップ\r\n"), std::string::npos);
    EXPECT_NE(first.find("=背景シーン\r\n"), std::string::npos);
    EXPECT_NE(first.find("\r\nフォント=Yu Gothic UI\r\n"), std::string::npos) << "no fonts installed yet";
    EXPECT_NE(first.find("\r\n図形の種類=円\r\n"), std::string::npos);

    std::size_t readMasks = 0, readMedia = 0, readYuvs = 0;
    eachItem(read, [&](Effect::EffectItem& item) {
        if (auto* mask = dynamic_cast<Effect::EffectItemMaskSelect*>(&item)) {
            EXPECT_EQ(mask->scene, 2);
            ++readMasks;
        }
        if (auto* file = dynamic_cast<Effect::EffectItemMediaFile*>(&item)) {
            EXPECT_EQ(file->scene, 1);
            ++readMedia;
        }
        if (auto* yuv = dynamic_cast<Effect::EffectItemYUV*>(&item)) {
            EXPECT_EQ(yuv->format, 2);
            EXPECT_EQ(yuv->extra, 1);
            ++readYuvs;
        }
    });
    EXPECT_EQ(readMasks, masks);
    EXPECT_EQ(readMedia, media);
    EXPECT_EQ(readYuvs, yuvs);
}

// A chosen mask or media file is read back as that file whatever its name looks like: also a file
// without an extension, in a folder with or without a point; a temporary image keeps its "*" name.
TEST_F(ProjectFileBuiltin, MaskAndMediaFilesWithoutAnExtensionSurviveSaveAndLoad) {
    const std::vector<std::wstring> paths = {L"/masks/shape", L"/masks.v2/shape", L"C:\\masks\\shape",
                                             L"/masks/shape.png", L"*buffer"};
    // The one item of that class in the effect.
    const auto itemOf = []<typename T>(const Effect::EffectBase& effect, T*) -> T& {
        T* found = nullptr;
        for (Effect::EffectItem* item : effect.items) {
            if (auto* typed = dynamic_cast<T*>(item)) {
                EXPECT_EQ(found, nullptr) << "one such item";
                found = typed;
            }
        }
        if (!found) throw std::runtime_error("no such item");
        return *found;
    };
    constexpr Effect::EffectItemMaskSelect* kMask = nullptr;
    constexpr Effect::EffectItemMediaFile* kMedia = nullptr;
    Edit::Project project;
    Edit::Scene& scene = *project.findOrCreateScene(0);
    std::vector<std::wstring> stored;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto object = scene.createObject(L"図形", static_cast<std::int32_t>(i), 0, 99);
        object->setEffectByName(L"マスク");
        object->setEffectByName(L"画像合成");
        itemOf(*object->effects[2], kMask).setFilePath(paths[i].c_str());
        itemOf(*object->effects[3], kMedia).setFilePath(paths[i].c_str());
        stored.push_back(itemOf(*object->effects[2], kMask).path());  // as the item keeps it (own separators)
    }
    scene.updateLayerLanes();
    Edit::ProjectFile::saveFile(project, wide(dir->file("paths.mbp2")));

    Edit::Project read;
    ASSERT_EQ(Edit::ProjectFile::loadFile(read, wide(dir->file("paths.mbp2"))), 0u);
    const Edit::Scene& loaded = *read.findOrCreateScene(0);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(System::wideToUtf8(paths[i]));
        const auto& objects = loaded.getLayerLane(static_cast<std::int32_t>(i)).objects;
        ASSERT_EQ(objects.size(), 1u);
        const auto& effects = objects[0]->effects;
        ASSERT_EQ(effects.size(), 4u);
        const auto& mask = itemOf(*effects[2], kMask);
        EXPECT_EQ(mask.path(), stored[i]);
        EXPECT_EQ(mask.figure, -1) << "the file, not the starting figure";
        EXPECT_EQ(mask.scene, -1);
        EXPECT_EQ(itemOf(*effects[3], kMedia).path(), stored[i]);
    }
}

// A camera object carries only camera effects; a video filter among them (拡張色設定 after a light, as a
// hand-edited file may hold) is left out with a warning, and the camera with its lights still loads.
TEST_F(ProjectFileBuiltin, MisfitFilterIsSkippedAndItsObjectKept) {
    Edit::Project project;
    Edit::Scene& scene = *project.findOrCreateScene(0);
    auto camera = scene.createObject(L"カメラ制御", 0, 0, 99);
    for (const wchar_t* name : {L"並行光源(カメラ制御)", L"環境光(カメラ制御)", L"環境光(カメラ制御)"})
        camera->setEffectByName(name);
    scene.createObject(L"図形", 1, 0, 99);
    scene.updateLayerLanes();
    ASSERT_THROW(camera->setEffectByName(L"拡張色設定"), std::exception) << "the edit model refuses it";
    Edit::ProjectFile::saveFile(project, wide(dir->file("camera.mbp2")));
    std::string text = ::Test::TempDir::read(dir->file("camera.mbp2"));
    const std::string ambient = "effect.name=環境光(カメラ制御)\r\n";
    const std::size_t at = text.find(ambient);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, ambient.size(), "effect.name=拡張色設定\r\n");
    dir->write("camera.mbp2", text);

    Edit::Project read;
    ::Test::LogCapture log;
    EXPECT_EQ(Edit::ProjectFile::loadFile(read, wide(dir->file("camera.mbp2")), false), 0u);
    const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("拡張色設定"), std::string::npos) << warnings[0].message;
    const Edit::Scene& loaded = *read.findOrCreateScene(0);
    ASSERT_EQ(loaded.getLayerLane(0).objects.size(), 1u) << "the camera object is kept";
    const auto& effects = loaded.getLayerLane(0).objects[0]->effects;
    std::vector<std::wstring> names;
    for (const auto& effect : effects) names.emplace_back(effect->name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"カメラ制御", L"並行光源(カメラ制御)", L"環境光(カメラ制御)"}));
    EXPECT_EQ(loaded.getLayerLane(1).objects.size(), 1u);
}

// The default files are read when a project's objects get their inputs (the output that follows an input
// may come from one). A hand-edited default file that cannot be read costs the project nothing: its
// objects load with their own values and outputs, and a warning names the file to mend.
TEST_F(ProjectFileBuiltin, BrokenDefaultFilesLoseNoObjectOfAProject) {
    const auto size = [](const Edit::Object& object) {
        return dynamic_cast<Effect::EffectItemNumber&>(*object.effects.at(0)->findItem(L"サイズ")).pointValue(0);
    };
    {
        Edit::Project project;
        Edit::Scene& scene = *project.findOrCreateScene(0);
        dynamic_cast<Effect::EffectItemNumber&>(*scene.createObject(L"図形", 0, 0, 99)->effects[0]->findItem(L"サイズ"))
            .setValue(61, 0);
        scene.createObject(L"テキスト", 1, 0, 99);
        scene.updateLayerLanes();
        Edit::ProjectFile::saveFile(project, wide(dir->file("defaults.mbp2")));
    }
    // The next start of the program finds default files edited by hand: an output section without the
    // output's name, a flag that is no number.
    delete registry;
    delete service;
    dir->write("data/Default/図形.effect", "[Effect.0]\r\nサイズ=150\r\n[Effect.1]\r\nX=40\r\n");
    dir->write("data/Default/テキスト.effect", "[Effect.0]\r\neffect.disable=x\r\n");
    service = new Effect::EffectService();
    registry = new Edit::EffectServiceRegistry(*service);

    Edit::Project read;
    ::Test::LogCapture log;
    EXPECT_EQ(Edit::ProjectFile::loadFile(read, wide(dir->file("defaults.mbp2")), false), 0u);
    const Edit::Scene& loaded = *read.findOrCreateScene(0);
    for (std::int32_t layer : {0, 1}) {
        ASSERT_EQ(loaded.getLayerLane(layer).objects.size(), 1u) << "layer " << layer;
        const auto& effects = loaded.getLayerLane(layer).objects[0]->effects;
        ASSERT_EQ(effects.size(), 2u);
        EXPECT_STREQ(effects[1]->name, L"標準描画");
    }
    EXPECT_EQ(size(*loaded.getLayerLane(0).objects[0]), 61) << "the project's own value";
    std::string warnings;
    for (const ::Test::LogEntry& entry : log.ofType("WARN")) warnings += entry.message + "\n";
    for (const char* file : {"Default/図形.effect", "Default/テキスト.effect"})
        EXPECT_NE(warnings.find(file), std::string::npos) << file << " in:\n" << warnings;
    EXPECT_NE(warnings.find("ini file parameter undefined."), std::string::npos) << warnings;
    // The suite's other tests make these objects with the class defaults.
    std::filesystem::remove(dir->file("data/Default/図形.effect"));
    std::filesystem::remove(dir->file("data/Default/テキスト.effect"));
}

TEST_F(ProjectFileBuiltin, MovedProjectTakesItsMissingMediaAlong) {
    std::filesystem::create_directories(dir->path() / "new");
    dir->write("new/a.png", "x");
    dir->write("old/kept.png", "x");
    Edit::Project project;
    Edit::Scene& scene = *project.findOrCreateScene(0);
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
    Effect::EffectItem* outside = image(2, L"/elsewhere/a.png");
    scene.updateLayerLanes();
    ASSERT_TRUE(moved && kept && outside);

    int asked = 0;
    EXPECT_EQ(Edit::ProjectFile::updateEffectItemFilePath(project, newFolder + L"p.mbp2", oldFolder + L"p.mbp2",
                                                          [&] { return ++asked, false; }),
              0u);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(std::wstring(moved->getFilePath()), oldFolder + L"a.png");

    ::Test::LogCapture log;
    EXPECT_EQ(Edit::ProjectFile::updateEffectItemFilePath(project, newFolder + L"p.mbp2", oldFolder + L"p.mbp2",
                                                          [&] { return ++asked, true; }),
              1u);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(std::wstring(moved->getFilePath()), newFolder + L"a.png");
    EXPECT_EQ(std::wstring(kept->getFilePath()), oldFolder + L"kept.png");
    EXPECT_EQ(std::wstring(outside->getFilePath()), L"/elsewhere/a.png");
    EXPECT_EQ(log.count("INFO"), 1u);
}

// A project named by a path relative to the current folder (typed on the command line) lies in that
// folder: media missing below the stored folder move there, and a project that did not move at all moves
// nothing and asks nothing.
TEST_F(ProjectFileBuiltin, AProjectOpenedByARelativePathIsInTheFolderItWasOpenedFrom) {
    std::filesystem::create_directories(dir->path() / "here" / "sub");
    Edit::Project project;
    Edit::Scene& scene = *project.findOrCreateScene(0);
    Effect::EffectItem* file = nullptr;
    for (Effect::EffectItem* item : scene.createObject(L"画像ファイル", 0, 0, 9)->effects[0]->items)
        if (item->getFilePath()) file = item;
    ASSERT_TRUE(file);
    scene.updateLayerLanes();
    const std::wstring here = wide(dir->path() / "here") + L"/";
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir->path() / "here");
    const struct {
        const wchar_t* opened;
        std::size_t asked;
        std::wstring moved;
    } cases[] = {
        {L"p.mbp2", 0, here + L"gone.png"},
        {L"./p.mbp2", 0, here + L"gone.png"},
        {L"sub/p.mbp2", 1, here + L"sub/gone.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.opened));
        file->setFilePath((here + L"gone.png").c_str());
        std::size_t asked = 0;
        Edit::ProjectFile::updateEffectItemFilePath(project, c.opened, here + L"p.mbp2", [&] { return ++asked, true; });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(std::wstring(file->getFilePath()), c.moved);
    }
    std::filesystem::current_path(previous);
}

// The open command's own question, as the program installs it: one warning box with OK and Cancel before
// the first path it would change; OK moves the path, Cancel leaves every path as it was.
TEST_F(ProjectFileBuiltin, TheMovedMediaQuestionIsTheProgramsOwnBox) {
    using Platform::Ui::MessageBoxResult;
    std::filesystem::create_directories(dir->path() / "to");
    Edit::Project project;
    Edit::Scene& scene = *project.findOrCreateScene(0);
    const std::wstring oldFolder = wide(dir->path() / "from") + L"/";
    const std::wstring newFolder = wide(dir->path() / "to") + L"/";
    std::vector<Effect::EffectItem*> files;
    for (std::int32_t layer = 0; layer < 2; ++layer) {
        auto object = scene.createObject(L"画像ファイル", layer, 0, 9);
        for (Effect::EffectItem* item : object->effects[0]->items)
            if (item->getFilePath()) {
                item->setFilePath((oldFolder + L"gone" + std::to_wstring(layer) + L".png").c_str());
                files.push_back(item);
                break;
            }
    }
    scene.updateLayerLanes();
    ASSERT_EQ(files.size(), 2u);
    const Edit::ProjectFiles installed;
    for (const MessageBoxResult answer : {MessageBoxResult::Cancel, MessageBoxResult::Ok}) {
        SCOPED_TRACE(answer == MessageBoxResult::Ok ? "OK" : "Cancel");
        Platform::Ui::Testing::reset();
        Platform::Ui::Testing::scriptMessageBoxAnswer(answer);
        installed.updateEffectItemFilePath(project, newFolder + L"p.mbp2", oldFolder + L"p.mbp2");
        const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "asked once for both paths";
        EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
        EXPECT_EQ(boxes[0].request.text,
                  L"プロジェクトファイルのパスが変更されています。\n\n以前のプロジェクトパスの配下の指定ファイルが"
                  L"存在しない場合は\n現在のプロジェクトパスの配下に変更しますか？");
        EXPECT_EQ(boxes[0].request.buttons, Platform::Ui::MessageBoxButtons::OkCancel);
        EXPECT_EQ(boxes[0].request.icon, Platform::Ui::MessageBoxIcon::Warning);
        const std::wstring folder = answer == MessageBoxResult::Ok ? newFolder : oldFolder;
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(std::wstring(files[i]->getFilePath()), folder + L"gone" + std::to_wstring(i) + L".png");
    }
    Platform::Ui::Testing::reset();
}

// The project's own file operations: it writes itself, a fresh project reads the file back, and when it was
// opened from another folder it asks once with the program's box and moves its missing media there.
TEST_F(ProjectFileBuiltin, TheProjectSavesLoadsAndMovesItsMediaByItsOwnOperations) {
    using Platform::Ui::MessageBoxResult;
    const std::wstring oldFolder = wide(dir->path() / "own-before") + L"/";
    const std::wstring newFolder = wide(dir->path() / "own-after") + L"/";
    std::filesystem::create_directories(dir->path() / "own-after");
    {
        Edit::Project project;
        project.path = oldFolder + L"p.mbp2";
        Edit::Scene& scene = *project.findOrCreateScene(0);
        auto object = scene.createObject(L"画像ファイル", 0, 0, 9);
        for (Effect::EffectItem* item : object->effects[0]->items)
            if (item->getFilePath()) item->setFilePath((oldFolder + L"gone.png").c_str());
        scene.updateLayerLanes();
        project.saveFile(newFolder + L"p.mbp2");
    }
    Edit::Project read;
    read.loadFile(newFolder + L"p.mbp2");
    EXPECT_EQ(read.path, oldFolder + L"p.mbp2");
    const std::shared_ptr<Edit::Scene> scene = read.findScene(0);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->getLayerLane(0).objects.size(), 1u);
    const Effect::EffectItem* file = nullptr;
    for (Effect::EffectItem* item : scene->getLayerLane(0).objects[0]->effects[0]->items)
        if (item->getFilePath()) file = item;
    ASSERT_TRUE(file);
    EXPECT_EQ(std::wstring(file->getFilePath()), oldFolder + L"gone.png");

    for (const MessageBoxResult answer : {MessageBoxResult::Cancel, MessageBoxResult::Ok}) {
        SCOPED_TRACE(answer == MessageBoxResult::Ok ? "OK" : "Cancel");
        Platform::Ui::Testing::reset();
        Platform::Ui::Testing::scriptMessageBoxAnswer(answer);
        read.updateEffectItemFilePath(newFolder + L"p.mbp2", oldFolder + L"p.mbp2");
        const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
        EXPECT_EQ(boxes[0].request.text, Edit::ProjectFile::kMovedPathQuestion);
        EXPECT_EQ(std::wstring(file->getFilePath()),
                  (answer == MessageBoxResult::Ok ? newFolder : oldFolder) + L"gone.png");
    }
    Platform::Ui::Testing::reset();
}

// A project folder moved as a whole and opened by the program's open command: the file is read with the
// program's own format, the one question comes up, and the missing media follow the file to its new folder.
TEST_F(ProjectFileBuiltin, OpeningAMovedProjectMovesItsMissingMediaAlong) {
    using Platform::Ui::MessageBoxResult;
    const std::wstring oldFolder = wide(dir->path() / "before") + L"/";
    const std::wstring newFolder = wide(dir->path() / "after") + L"/";
    std::filesystem::create_directories(dir->path() / "after");
    {
        Edit::Project project;
        project.path = oldFolder + L"p.mbp2";
        Edit::Scene& scene = *project.findOrCreateScene(0);
        auto object = scene.createObject(L"画像ファイル", 0, 0, 9);
        for (Effect::EffectItem* item : object->effects[0]->items)
            if (item->getFilePath()) item->setFilePath((oldFolder + L"media/a.png").c_str());
        scene.updateLayerLanes();
        Edit::ProjectFile::saveFile(project, newFolder + L"p.mbp2");
    }
    const auto mediaPath = [](const Edit::EditService& edit) {
        const auto& objects = edit.project.findScene(0)->getLayerLane(0).objects;
        if (objects.size() != 1) return std::wstring(L"(no object)");
        for (Effect::EffectItem* item : objects[0]->effects[0]->items)
            if (const wchar_t* path = item->getFilePath()) return std::wstring(path);
        return std::wstring(L"(no file item)");
    };

    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    Edit::ProjectCommands commands(*System::Singleton<Edit::EditService>::instance());
    const struct {
        const char* what;
        bool fixPaths;
        MessageBoxResult answer;
        std::size_t boxes;
        std::wstring folder;
    } cases[] = {
        {"OK", true, MessageBoxResult::Ok, 1, newFolder},
        {"Cancel", true, MessageBoxResult::Cancel, 1, oldFolder},
        {"fixing off", false, MessageBoxResult::Ok, 0, oldFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::Ui::Testing::reset();
        Platform::Ui::Testing::scriptMessageBoxAnswer(c.answer);
        ASSERT_TRUE(commands.loadProject(newFolder + L"p.mbp2", false, c.fixPaths, false));
        const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes[0].request.text, Edit::ProjectFile::kMovedPathQuestion);
        }
        EXPECT_EQ(mediaPath(commands.edit), c.folder + L"media/a.png");
        EXPECT_EQ(commands.edit.project.path, c.fixPaths ? newFolder + L"p.mbp2" : oldFolder + L"p.mbp2");
    }
    Platform::Ui::Testing::reset();
}

// The old folder names where a media path starts: the same folder text further on is a folder of its own
// (a copy kept below the project, say) and stays as it is when the project is opened from its new place.
TEST_F(ProjectFileBuiltin, OpeningAMovedProjectMovesOnlyTheStartOfAMediaPath) {
    using Platform::Ui::MessageBoxResult;
    const std::wstring oldFolder = wide(dir->path() / "twice-before") + L"/";
    const std::wstring newFolder = wide(dir->path() / "twice-after") + L"/";
    std::filesystem::create_directories(dir->path() / "twice-after");
    const std::wstring inner = L"copy" + oldFolder + L"a.png";
    {
        Edit::Project project;
        project.path = oldFolder + L"p.mbp2";
        Edit::Scene& scene = *project.findOrCreateScene(0);
        auto object = scene.createObject(L"画像ファイル", 0, 0, 9);
        for (Effect::EffectItem* item : object->effects[0]->items)
            if (item->getFilePath()) item->setFilePath((oldFolder + inner).c_str());
        scene.updateLayerLanes();
        Edit::ProjectFile::saveFile(project, newFolder + L"p.mbp2");
    }

    System::Singleton<Event::EventService> events;
    System::Singleton<Undo::UndoService> undo;
    System::Singleton<Edit::EditService> edit;
    Edit::ProjectCommands commands(*System::Singleton<Edit::EditService>::instance());
    Platform::Ui::Testing::reset();
    Platform::Ui::Testing::scriptMessageBoxAnswer(MessageBoxResult::Ok);
    ::Test::LogCapture log;
    ASSERT_TRUE(commands.loadProject(newFolder + L"p.mbp2", false, true, false));
    EXPECT_EQ(Platform::Ui::Testing::takeMessageBoxes().size(), 1u);
    Platform::Ui::Testing::reset();

    const auto& objects = commands.edit.project.findScene(0)->getLayerLane(0).objects;
    ASSERT_EQ(objects.size(), 1u);
    std::wstring path;
    for (Effect::EffectItem* item : objects[0]->effects[0]->items)
        if (const wchar_t* file = item->getFilePath()) path = file;
    EXPECT_EQ(path, newFolder + inner);
    bool logged = false;
    for (const auto& entry : log.ofType("INFO"))
        logged = logged || entry.message == "update file path [" + System::wideToUtf8(oldFolder + inner) + "] -> [" +
                                                System::wideToUtf8(newFolder + inner) + "]";
    EXPECT_TRUE(logged);
}

}  // namespace
