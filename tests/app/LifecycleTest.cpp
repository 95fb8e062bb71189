#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Lifecycle.h"
#include "app/MainWindowClose.h"
#include "app/ServiceTable.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/SelectionInput.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/commands/ViewCommandHooks.h"
#include "edit/commands/ViewCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemSources.h"
#include "effect/EffectService.h"
#include "media/AudioBuffer.h"
#include "media/Direct2DService.h"
#include "media/Direct3DService.h"
#include "media/FontManager.h"
#include "media/ImageBuffer.h"
#include "media/ImageService.h"
#include "media/ModelBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/SvgDocument.h"
#include "media/TextDraw.h"
#include "media/resource/ResourceService.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/Window.h"
#include "plugin/Fixtures.h"
#include "plugin/InputService.h"
#include "render/CacheService.h"
#include "render/RenderService.h"
#include "support/AppFolder.h"
#include "support/TempDir.h"
#include "system/ApplicationFlags.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Logger.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/Shortcut.h"
#include "window/WindowClientRenderTarget.h"
#include "window/WindowFooter.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kExceptionCaption = "Mobrix Tavlek2 [2.0beta38] : Application Exception";
const std::wstring kBackupNote = L"\n\nプロジェクトをバックアップしてアプリケーションを終了します";
const std::wstring kSavePrompt = L"現在の編集データは更新されています\nプロジェクトを保存しますか？";

std::vector<std::string> journal;
int failingService = 0;
std::function<void()> onRelease;

void note(const std::string& entry) { journal.push_back(entry); }

// A service that notes its creation and release; the one numbered failingService fails to be created.
template <int N>
struct FakeService {
    FakeService() {
        note("create " + std::to_string(N));
        if (failingService == N) throw std::runtime_error("service " + std::to_string(N) + " failed");
    }
    ~FakeService() {
        note("release " + std::to_string(N));
        if (onRelease) onRelease();
    }
};

void stopWorkers() { note("stop threads"); }

// The exception dialogs shown since the last call (other boxes, such as a start-up warning of the GPU
// service, are left out).
std::vector<Platform::Ui::Testing::MessageBoxRecord> boxes() {
    std::vector<Platform::Ui::Testing::MessageBoxRecord> shown;
    for (auto& record : Platform::Ui::Testing::takeMessageBoxes())
        if (record.request.caption == System::utf8ToWide(kExceptionCaption)) shown.push_back(std::move(record));
    return shown;
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::reset();
        journal.clear();
        failingService = 0;
        onRelease = nullptr;
        System::ApplicationFlags::abnormalExit = false;
        System::ApplicationFlags::restart = false;
    }
    void TearDown() override {
        onRelease = nullptr;
        System::ApplicationFlags::abnormalExit = false;
        System::ApplicationFlags::restart = false;
        Platform::Ui::Testing::reset();
    }

    // Three services; the second owns worker threads.
    static std::vector<App::ServiceRow> fakeTable() {
        return {App::service<FakeService<1>>(), App::service<FakeService<2>>(nullptr, stopWorkers),
                App::service<FakeService<3>>()};
    }
    static void noteLoopAndRestart(App::Lifecycle& lifecycle) {
        lifecycle.messageLoop = [] { note("loop"); };
        lifecycle.restartProgram = [] { note("restart"); };
    }
};

TEST_F(LifecycleTest, ServicesAreReleasedInReverseOrderAfterTheirThreadsStop) {
    App::Lifecycle lifecycle(fakeTable());
    noteLoopAndRestart(lifecycle);
    EXPECT_EQ(lifecycle.run(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"create 1", "create 2", "create 3", "loop", "stop threads",
                                                 "release 3", "release 2", "release 1"}));
    EXPECT_EQ(lifecycle.servicesHeld(), 0u);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(LifecycleTest, StartUpFailureStopsThreadsReleasesWhatExistsThenShowsTheDialog) {
    failingService = 3;
    // The dialog comes only after every release.
    onRelease = [] { EXPECT_TRUE(boxes().empty()); };
    App::Lifecycle lifecycle(fakeTable());
    noteLoopAndRestart(lifecycle);
    EXPECT_EQ(lifecycle.run(), 0);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"create 1", "create 2", "create 3", "stop threads", "release 2", "release 1"}));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, L"service 3 failed");
    EXPECT_EQ(shown[0].request.caption, System::utf8ToWide(kExceptionCaption));
    EXPECT_EQ(shown[0].request.owner, 0u);
    EXPECT_FALSE(System::ApplicationFlags::abnormalExit);
}

TEST_F(LifecycleTest, FirstServiceFailingReleasesNothing) {
    failingService = 1;
    App::Lifecycle lifecycle(fakeTable());
    noteLoopAndRestart(lifecycle);
    EXPECT_EQ(lifecycle.run(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"create 1"}));
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(LifecycleTest, ExceptionFromTheLoopIsAnAbnormalExitWithTheWholeShutDown) {
    App::Lifecycle lifecycle(fakeTable());
    noteLoopAndRestart(lifecycle);
    lifecycle.messageLoop = [] { throw std::runtime_error("worker failed"); };
    EXPECT_EQ(lifecycle.run(), 0);
    EXPECT_TRUE(System::ApplicationFlags::abnormalExit);
    EXPECT_EQ(journal, (std::vector<std::string>{"create 1", "create 2", "create 3", "stop threads", "release 3",
                                                 "release 2", "release 1"}));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, L"worker failed" + kBackupNote);
    EXPECT_EQ(shown[0].request.caption, System::utf8ToWide(kExceptionCaption));
}

TEST_F(LifecycleTest, RestartFollowsTheReleasesOnBothPaths) {
    {
        App::Lifecycle lifecycle(fakeTable());
        noteLoopAndRestart(lifecycle);
        lifecycle.messageLoop = [] { System::ApplicationFlags::restart = true; };
        EXPECT_EQ(lifecycle.run(), 0);
        EXPECT_EQ(journal, (std::vector<std::string>{"create 1", "create 2", "create 3", "stop threads", "release 3",
                                                     "release 2", "release 1", "restart"}));
    }
    journal.clear();
    failingService = 2;
    {
        App::Lifecycle lifecycle(fakeTable());
        noteLoopAndRestart(lifecycle);
        System::ApplicationFlags::restart = true;
        EXPECT_EQ(lifecycle.run(), 0);
        EXPECT_EQ(journal, (std::vector<std::string>{"create 1", "create 2", "release 1", "restart"}));
        EXPECT_EQ(boxes().size(), 1u);
    }
}

// Registers the test's begin and end handlers, as the services that follow the window service will.
struct Probe : Event::EventInstance {
    static inline std::function<void()> begin;
    static inline std::function<void()> end;
    Probe() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [] {
            note("begin");
            if (begin) begin();
        });
        events->addListener(events->applicationEndHandlers, this, [] {
            note("end");
            if (end) end();
        });
    }
    ~Probe() { note("release probe"); }
};

TEST_F(LifecycleTest, FailingEndHandlerSkipsTheRestButStillStopsThreadsBeforeReleasing) {
    App::Lifecycle lifecycle({App::service<FakeService<1>>(nullptr, stopWorkers), App::service<Event::EventService>(),
                              App::service<Probe>()});
    noteLoopAndRestart(lifecycle);
    Probe::begin = nullptr;
    Probe::end = [] { throw std::runtime_error("end handler failed"); };
    EXPECT_EQ(lifecycle.run(), 0);
    Probe::end = nullptr;
    EXPECT_EQ(journal, (std::vector<std::string>{"create 1", "begin", "loop", "end", "stop threads", "release probe",
                                                 "release 1"}));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, L"end handler failed");
}

// The program's folder: <build>/bin beside the tests' <build>/tests.
// The program's own table in a program folder of the test's, with the probe added at its end.
class ProgramLifecycleTest : public LifecycleTest {
protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        // The system settings that ship with the program (the GPU and colour settings among them).
        ::Test::makeProgramFolder(dir.path(), false);
        dir.write("style.conf",
                  "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\n"
                  "TimeGaugeHeight=24\nLayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n");
        Probe::begin = nullptr;
        Probe::end = nullptr;
    }
    void TearDown() override {
        Probe::begin = nullptr;
        Probe::end = nullptr;
        if (safetyTimer) Platform::Ui::killThreadTimer(safetyTimer);
        if (Platform::Ui::isWindow(mainWindow)) Platform::Ui::destroyWindow(mainWindow);
        // The main window's destruction posted a quit; take it, so that the next loop waits again.
        Platform::Ui::processPendingMessages();
        Platform::Ui::postQuitMessage(0);
        Platform::Ui::runMessageLoop();
        System::FileName::clearVariableList();
        LifecycleTest::TearDown();
    }

    int runProgram() {
        std::vector<App::ServiceRow> table = App::serviceTable();
        table.push_back(App::service<Probe>());
        App::Lifecycle lifecycle(table);
        lifecycle.restartProgram = [this] {
            note("restart");
            servicesAtRestart = System::Singleton<Setting::SettingService>::instance() != nullptr;
            iniAtRestart = fs::exists(dir.path() / "data" / "mobrix2.ini");
        };
        return lifecycle.run();
    }
    // Ends a loop that the test failed to end.
    void armSafetyTimer() {
        safetyTimer = Platform::Ui::setThreadTimer(0, 20000, [](std::uintptr_t) {
            ADD_FAILURE() << "the loop did not end";
            Platform::Ui::postQuitMessage(0);
        });
    }
    static bool everyServiceReleased() {
        return !System::Singleton<Setting::SettingService>::instance() &&
               !System::Singleton<System::Log::Logger>::instance() &&
               !System::Singleton<Translate::TranslateService>::instance() &&
               !System::Singleton<Media::ImageService>::instance() &&
               !System::Singleton<Media::Direct3DService>::instance() && !Media::Direct3DService::instance() &&
               !System::Singleton<Event::EventService>::instance() &&
               !System::Singleton<Window::WindowService>::instance() && !System::Config::document;
    }
    std::string savedIni() { return ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini"); }
    // The files of the data folder's Backup folder whose names start with prefix.
    std::vector<fs::path> backupFiles(const std::string& prefix) const {
        std::vector<fs::path> found;
        const fs::path folder = dir.path() / "data" / "Backup";
        if (!fs::exists(folder)) return found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
        return found;
    }
    // The texts of the save prompts shown since the last call.
    static std::size_t savePrompts() {
        std::size_t count = 0;
        for (const auto& record : Platform::Ui::Testing::takeMessageBoxes())
            count += record.request.text == kSavePrompt;
        return count;
    }
    // The running logger's recent lines, newest first.
    static std::vector<std::string> loggedLines() {
        std::vector<std::string> lines;
        if (System::Log::Logger* logger = System::Singleton<System::Log::Logger>::instance()) {
            std::lock_guard lock(logger->mutex);
            for (const auto& line : logger->viewLines) lines.push_back(line.text);
        }
        return lines;
    }
    static void markModified() { System::Singleton<Undo::UndoService>::instance()->setModified(true); }

    ::Test::TempDir dir;
    std::uintptr_t safetyTimer = 0;
    Window::WindowHandle mainWindow = 0;
    bool servicesAtRestart = true;
    bool iniAtRestart = false;
};

TEST_F(ProgramLifecycleTest, InstalledServicesDrawSvgDocumentsIntoTextures) {
    bool serviceUp = false, drawn = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        serviceUp = Media::Direct2DService::instance() != nullptr;
        const fs::path file = dir.path() / "icon.svg";
        std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg'><rect width='4' height='4' fill='red'/></svg>";
        const auto buffer =
            Media::SvgDocument::renderToBuffer(System::utf8ToWide(file.string()), 4, 4, {0, 1, 0, 1}, 0);
        drawn = buffer && !buffer->empty();
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(serviceUp);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_FALSE(Media::Direct2DService::instance());
}

TEST_F(ProgramLifecycleTest, InstalledMenuDisplayShowsPopupMenusAndRunsTheChoice) {
    std::vector<std::string> order;
    std::size_t shownMenus = 0;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Platform::Ui::Testing::takePopupMenus();
        Window::PopupMenu menu;
        const auto item = menu.insertItem(L"分割", [&] { order.push_back("command"); });
        Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& shown) {
            order.push_back("shown");
            return shown.size() == 1 ? shown[0].id : 0u;
        });
        EXPECT_EQ(menu.show([&] { order.push_back("closed"); }), item.id);
        shownMenus = Platform::Ui::Testing::takePopupMenus().size();
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "closed", "command"}));
    EXPECT_EQ(shownMenus, 1u);
}

// A mono 16-bit WAV file of 8000 samples at 8000 Hz, sample n = 4 n.
void writeRampWave(const fs::path& path) {
    std::string data;
    for (std::uint32_t n = 0; n < 8000; ++n) Fixture::put16(data, 4 * n);
    std::ofstream(path, std::ios::binary) << Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), data);
}

TEST_F(ProgramLifecycleTest, TheCacheServiceReadsFilesThroughTheInputService) {
    bool serviceUp = false, refreshHook = false;
    bool sceneImageAfterSwitch = true, fileBlockAfterSwitch = false, fileBlockAfterRefresh = true;
    bool renderHooks = false, sceneImageAfterWorkerDrop = true, fileImageAfterWorkerDrop = false;
    std::size_t modelMeshes = 0;
    std::vector<float> forward, backward;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Cache::CacheService* caches = Cache::CacheService::instance();
        serviceUp = caches != nullptr && Cache::scratchSlot(0) != nullptr;
        refreshHook = static_cast<bool>(Edit::ViewCommandHooks::instance().clearCaches);
        if (!caches) throw std::runtime_error("done");
        const fs::path file = dir.path() / "ramp.wav";
        writeRampWave(file);
        const std::wstring path = System::utf8ToWide(file.string());
        const auto read = [&](double speed) {
            std::vector<float> values;
            if (const auto out = caches->audio.readAudio(path, 0, {10, 8000}, 4, 0.0, speed)) {
                for (std::uint32_t i = 0; i < out->samples; ++i) values.push_back(out->getChannel(1)[i] * 32768.0f);
            }
            return values;
        };
        forward = read(1.0);
        backward = read(-1.0);
        // Models come through the OBJ reader the program hands the model cache.
        const fs::path obj = dir.path() / "tri.obj";
        std::ofstream(obj) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";
        const auto model = caches->model.get(System::utf8ToWide(obj.string()));
        modelMeshes = model ? model->meshes.size() : 0;

        // The edit service's scene switch drops scene images and keeps file blocks; the refresh command
        // drops everything.
        caches->image.store.complete({L"*1", 0}, std::make_shared<Media::ImageBuffer>(), 1);
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            edit->switchScene(1, false);
        }
        sceneImageAfterSwitch = caches->image.store.isHeld({L"*1", 0});
        fileBlockAfterSwitch = caches->audio.store.isHeld({path, 0});
        // The video worker drops scene images through the hook the program gives it; file images stay.
        caches->image.store.complete({L"*1", 0}, std::make_shared<Media::ImageBuffer>(), 1);
        caches->image.store.complete({path, 0}, std::make_shared<Media::ImageBuffer>(), 1);
        Render::RenderVideoWorker& video = System::Singleton<Render::RenderService>::instance()->video();
        renderHooks = video.removeSceneImages && video.rollVramUploadCounters;
        if (video.removeSceneImages) video.removeSceneImages();
        sceneImageAfterWorkerDrop = caches->image.store.isHeld({L"*1", 0});
        fileImageAfterWorkerDrop = caches->image.store.isHeld({path, 0});
        edit->refreshAll();
        fileBlockAfterRefresh = caches->audio.store.isHeld({path, 0});
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(serviceUp);
    EXPECT_TRUE(refreshHook);
    EXPECT_FALSE(sceneImageAfterSwitch);
    EXPECT_TRUE(fileBlockAfterSwitch);
    EXPECT_TRUE(renderHooks);
    EXPECT_EQ(modelMeshes, 1u);
    EXPECT_FALSE(sceneImageAfterWorkerDrop);
    EXPECT_TRUE(fileImageAfterWorkerDrop);
    EXPECT_FALSE(fileBlockAfterRefresh);
    // Each cache wrote its size back into the one section.
    const std::string ini = savedIni();
    for (const char* key :
         {"ImageCacheSize=768", "AudioCacheSize=64", "ModelCacheSize=64", "WaveformCacheSize=64", "VramCacheSize=384"})
        EXPECT_NE(ini.find(key), std::string::npos) << key;
    EXPECT_NE(ini.find("[Cache]"), std::string::npos);
    EXPECT_EQ(forward, (std::vector<float>{40, 44, 48, 52}));
    EXPECT_EQ(backward, (std::vector<float>{52, 48, 44, 40}));
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_FALSE(Cache::CacheService::instance());
    EXPECT_FALSE(Cache::scratchSlot(0));
}

TEST_F(ProgramLifecycleTest, InstalledResourcesGiveTheFigureItemsTheirFigureList) {
    fs::create_directories(dir.path() / "figure");
    std::ofstream(dir.path() / "figure" / "leaf.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    System::FileName::setVariable(L"%Figure%", (dir.path() / "figure").wstring());
    std::vector<std::wstring> names;
    bool resourcesUp = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        resourcesUp = Resource::ResourceService::instance() != nullptr;
        const auto list = Effect::EffectItemSources::current().figureList();
        if (list)
            for (std::int32_t v = 0; list->containsValue(v); ++v) names.push_back(list->nameOf(v));
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(resourcesUp);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型",
                                                L"ハート", L"leaf"}));
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_FALSE(Resource::ResourceService::instance());
}

TEST_F(ProgramLifecycleTest, TextSvgAndObjFilesDroppedOnALayerBecomeObjectsOfTheirInputs) {
    struct Drop {
        std::string file, bytes;
        const wchar_t* handler;
        std::wstring effect, item, value;  // the input, and what its item shows after the drop
    };
    const std::vector<Drop> drops = {
        {"note.txt", "落とした文字", L"テキストオブジェクト", L"テキスト", L"テキスト", L"落とした文字"},
        {"leaf.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", L"図形オブジェクト", L"図形", L"図形の種類", {}},
        {"tri.obj", "v 0 0 0\nvn 0 0 1\n", L"モデルオブジェクト", L"モデルファイル", L"ファイル", {}},
    };
    std::vector<std::wstring> readers, effects, values, expected;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Plugin::InputService* input = Plugin::InputService::instance();
        if (!input) throw std::runtime_error("done");
        std::int32_t layer = 0;
        for (const Drop& d : drops) {
            const fs::path path = dir.path() / d.file;
            std::ofstream(path, std::ios::binary) << d.bytes;
            const std::wstring wide = System::utf8ToWide(path.string());
            expected.push_back(d.value.empty() ? wide : d.value);
            // The reader the timeline asks for the file's extension.
            const std::wstring extension = System::FileName::getExtension(wide);
            const auto found = input->fileDropExtensions.find(extension);
            if (found == input->fileDropExtensions.end() || found->second.empty()) continue;
            readers.push_back(found->second.front()->name);
            found->second.front()->fileDrop(wide, static_cast<std::uint32_t>(layer), 10);
            const auto& scene = System::Singleton<Edit::EditService>::instance()->getCurrentScene();
            const auto object = scene->getLayerLane(layer).findObject(10);
            ++layer;
            if (!object || object->effects.empty()) continue;
            effects.push_back(object->effects[0]->name);
            Effect::EffectItem* item = object->effects[0]->findItem(d.item);
            values.push_back(!item             ? L""
                             : d.value.empty() ? item->getFilePath()
                                               : System::utf8ToWide(item->toString()));
        }
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(readers,
              (std::vector<std::wstring>{L"テキストオブジェクト", L"図形オブジェクト", L"モデルオブジェクト"}));
    EXPECT_EQ(effects, (std::vector<std::wstring>{L"テキスト", L"図形", L"モデルファイル"}));
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(everyServiceReleased());
}

TEST_F(ProgramLifecycleTest, BeginHandlerFailureReleasesEverythingWithoutBackupNote) {
    Probe::begin = [this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        throw std::runtime_error("begin handler failed");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_FALSE(Platform::Ui::isWindow(mainWindow));
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_FALSE(System::ApplicationFlags::abnormalExit);
    EXPECT_EQ(journal, (std::vector<std::string>{"begin", "release probe"}));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, L"begin handler failed");
    EXPECT_NE(savedIni().find("[Translate]"), std::string::npos);
}

TEST_F(ProgramLifecycleTest, WorkerTaskFailureEndsByTheAbnormalExit) {
    Probe::begin = [this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        System::Singleton<Event::EventService>::instance()->postUntagged(
            [] { throw std::runtime_error("task failed"); });
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(System::ApplicationFlags::abnormalExit);
    EXPECT_TRUE(everyServiceReleased());
    // Left to the process's end rather than destroyed by the release.
    EXPECT_TRUE(Platform::Ui::isWindow(mainWindow));
    // The end handlers ran: the whole orderly shut-down followed.
    EXPECT_EQ(journal, (std::vector<std::string>{"begin", "end", "release probe"}));
    const auto shown = boxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().request.text.find(L"task failed"), std::wstring::npos);
    EXPECT_EQ(shown.back().request.text.substr(shown.back().request.text.size() - kBackupNote.size()), kBackupNote);
    EXPECT_NE(savedIni().find("[Logger]"), std::string::npos);
    // One exception backup (the end handler does not write a second one) and its recovery copy.
    EXPECT_EQ(backupFiles("ExceptionBackup_").size(), 1u);
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "recover.mbp2"));
}

// An end handler registered before the project commands' fails: the recovery backup does not depend on it.
struct FailingEndHandler : Event::EventInstance {
    FailingEndHandler() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationEndHandlers, this,
                            [] { throw std::runtime_error("end handler failed"); });
    }
};

TEST_F(ProgramLifecycleTest, WorkerTaskFailureIsBackedUpEvenWhenAnEarlierEndHandlerFails) {
    std::vector<App::ServiceRow> table = App::serviceTable();
    const auto projectCommands = std::find_if(table.begin(), table.end(), [](const App::ServiceRow& row) {
        return row.acquire == &App::acquireService<Edit::ProjectCommands>;
    });
    ASSERT_NE(projectCommands, table.end());
    table.insert(projectCommands, App::service<FailingEndHandler>());
    App::Lifecycle lifecycle(table);
    // The loop gets a failing task of a worker.
    lifecycle.messageLoop = [] {
        System::Singleton<Event::EventService>::instance()->postUntagged(
            [] { throw std::runtime_error("task failed"); });
        System::Singleton<Window::WindowService>::instance()->processMessage();
    };
    armSafetyTimer();
    EXPECT_EQ(lifecycle.run(), 0);
    EXPECT_TRUE(System::ApplicationFlags::abnormalExit);
    EXPECT_TRUE(everyServiceReleased());
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.text.substr(0, 11), L"task failed");
    EXPECT_EQ(shown[1].request.text, L"end handler failed");
    EXPECT_EQ(backupFiles("ExceptionBackup_").size(), 1u);
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "recover.mbp2"));
}

TEST_F(ProgramLifecycleTest, ClosingWithAModifiedProjectAsksAndCancelKeepsTheWindow) {
    bool keptAfterCancel = false;
    bool closedBeforeTheEnd = false;
    Probe::begin = [&] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        markModified();
        Platform::Ui::Testing::scriptMessageBoxAnswer(Platform::Ui::MessageBoxResult::Cancel);
        Platform::Ui::sendMessage(mainWindow, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
        keptAfterCancel = Platform::Ui::isWindow(mainWindow);
        EXPECT_EQ(savePrompts(), 1u);
        // The loop goes on; the next close is answered "No" and closes the window, which ends the loop.
        Platform::Ui::Testing::scriptMessageBoxAnswer(Platform::Ui::MessageBoxResult::No);
        Platform::Ui::postMessage(mainWindow, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
    };
    Probe::end = [&] { closedBeforeTheEnd = !Platform::Ui::isWindow(mainWindow); };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(keptAfterCancel);
    EXPECT_TRUE(closedBeforeTheEnd);
    EXPECT_EQ(savePrompts(), 1u);
    EXPECT_FALSE(System::ApplicationFlags::abnormalExit);
    EXPECT_TRUE(backupFiles("AutoBackup_").empty());
}

TEST_F(ProgramLifecycleTest, TerminationSignalWritesAModifiedProjectToABackupWithoutAsking) {
    bool unmodifiedMayClose = false;
    std::size_t backupsOfUnmodified = 1;
    std::vector<std::string> logged;
    Probe::begin = [&] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        // What the signal's close asks, with nothing modified: it may close, and nothing is written.
        unmodifiedMayClose = App::mayCloseMainWindow(true);
        backupsOfUnmodified = backupFiles("AutoBackup_").size();
        markModified();
        std::thread([] { ::kill(::getpid(), SIGTERM); }).join();
    };
    Probe::end = [&] { logged = loggedLines(); };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(unmodifiedMayClose);
    EXPECT_EQ(backupsOfUnmodified, 0u);
    EXPECT_FALSE(Platform::Ui::isWindow(mainWindow));
    EXPECT_EQ(savePrompts(), 0u);
    EXPECT_FALSE(System::ApplicationFlags::abnormalExit);
    const std::vector<fs::path> backups = backupFiles("AutoBackup_");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_GT(fs::file_size(backups[0]), 0u);
    bool said = false;
    for (const std::string& line : logged)
        said = said || (line.find("termination signal: modified project backup : ") != std::string::npos &&
                        line.find(backups[0].filename().string()) != std::string::npos);
    EXPECT_TRUE(said);
}

TEST_F(ProgramLifecycleTest, RestartRequestQuitsNormallyAndStartsAgainAfterwards) {
    Probe::begin = [this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        System::ApplicationFlags::restart = true;
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"begin", "end", "release probe", "restart"}));
    EXPECT_FALSE(servicesAtRestart);
    EXPECT_TRUE(Platform::Ui::isWindow(mainWindow));
    EXPECT_TRUE(iniAtRestart);
    EXPECT_FALSE(System::ApplicationFlags::abnormalExit);
    EXPECT_TRUE(boxes().empty());
    const std::string ini = savedIni();
    for (const char* section : {"[Edit]", "[Logger]", "[Translate]", "[Window]", "[Direct3D]"})
        EXPECT_NE(ini.find(section), std::string::npos) << section;
}

// Text, figure, mask and movie objects under the program's own item sources: the resume file is written at
// the exit, with the font, the figure, the scene a mask names and the movie's colour space.
// Colour tags of texts name the program's preset colours, as the palettes have them after every edit.
TEST_F(ProgramLifecycleTest, TextColourTagsNameThePresetColoursOfThePalettes) {
    std::vector<Media::TextDraw::Color> colours;
    Probe::begin = [this, &colours] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        const auto firstColour = [](const wchar_t* text) {
            Media::TextDraw draw(text, L"DejaVu Sans", 20, 0, 0, false, false, false, false, 0, 0, 0, 1000, 0,
                                 {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1});
            draw.drawLines(nullptr);
            std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
            Platform::Draw2d::Bitmap::create(64, 64, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &bitmap);
            if (bitmap) draw.drawToBitmap(bitmap);
            return draw.placements.empty() ? Media::TextDraw::Color{} : draw.placements[0].color;
        };
        colours.push_back(firstColour(L"<#red>a"));
        colours.push_back(firstColour(L"<#きいろ>a"));
        // Naming the default palette's yellow entry (16) makes it a preset colour at once.
        Effect::PaletteManager& palettes = Effect::EffectService::instance()->palettes;
        if (const auto palette = palettes.findPalette(L"default")) {
            palettes.setColorName(*palette, 16, std::wstring(L"きいろ"));
        } else {
            ADD_FAILURE() << "no default palette";
        }
        colours.push_back(firstColour(L"<#きいろ>a"));
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    for (const auto& shown : boxes()) ADD_FAILURE() << System::wideToUtf8(shown.request.text);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], (Media::TextDraw::Color{1, 0, 0, 1}));
    EXPECT_EQ(colours[1], (Media::TextDraw::Color{0.5f, 0.5f, 0.5f, 1})) << "an unknown name keeps the colour";
    EXPECT_EQ(colours[2], (Media::TextDraw::Color{1, 1, 0, 1}));
}

TEST_F(ProgramLifecycleTest, ResumeFileHoldsTextFigureMaskAndMovieObjects) {
    dir.write("data/mobrix2.ini", "[Edit]\r\nEditResume=1\r\n");
    std::string gothic;
    Probe::begin = [this, &gothic] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::Project& project = System::Singleton<Edit::EditService>::instance()->project;
        project.findOrCreateScene(1)->name = L"クリップ";
        Edit::Scene& root = *project.findOrCreateScene(0);
        const auto text = root.createObject(L"テキスト", 0, 0, 9);
        root.createObject(L"図形", 1, 0, 9);
        const auto masked = root.createObject(L"図形", 2, 0, 9);
        masked->setEffectByName(L"マスク");
        const auto movie = root.createObject(L"動画ファイル", 3, 0, 9);
        root.updateLayerLanes();
        Effect::EffectItem* mask = masked->findEffectItem(L"マスクの種類", L"マスク", 0);
        Effect::EffectItem* yuv = movie->findEffectItem(L"YUV", L"動画ファイル", 0);
        if (!mask || !yuv) ADD_FAILURE() << "mask or YUV item missing";
        if (mask) mask->fromString("クリップ");
        if (yuv) yuv->fromString("BT.709,1");
        // The font item offers the installed families (the font registry's names: Japanese under a Japanese
        // user locale, else English) and takes one of them.
        auto* font = dynamic_cast<Effect::EffectItemSelect*>(text->findEffectItem(L"フォント", L"テキスト", 0));
        if (!font || !font->list) {
            ADD_FAILURE() << "font item missing";
        } else {
            // A new text object starts in the installed family that an unknown family falls back to (the
            // settings' "Yu Gothic UI" is not installed here), never in a name the list lacks.
            const std::string initial = font->toString();
            const std::wstring fallback = System::Singleton<Media::FontManager>::instance()->defaultFamilyName();
            EXPECT_FALSE(fallback.empty());
            EXPECT_EQ(initial, System::wideToUtf8(fallback)) << "not the first family in name order";
            EXPECT_TRUE(font->list->containsName(fallback)) << initial;
            gothic = font->list->containsName(L"IPAexGothic") ? "IPAexGothic" : "IPAexゴシック";
            for (const std::wstring& family :
                 {System::utf8ToWide(gothic), std::wstring(L"DejaVu Sans"), std::wstring(L"DejaVu Sans Light")})
                EXPECT_TRUE(font->list->containsName(family)) << System::wideToUtf8(family);
            font->fromString(gothic);
        }
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_FALSE(System::ApplicationFlags::abnormalExit);
    for (const auto& shown : boxes()) ADD_FAILURE() << System::wideToUtf8(shown.request.text);
    ASSERT_TRUE(fs::exists(dir.path() / "data" / "resume.mbp2"));
    const std::string resume = ::Test::TempDir::read(dir.path() / "data" / "resume.mbp2");
    for (const std::string& line :
         {std::string("effect.name=テキスト"), "フォント=" + gothic, std::string("図形の種類=円"),
          std::string("effect.name=マスク"), std::string("マスクの種類=クリップ"), std::string("YUV=BT.709,1")})
        EXPECT_NE(resume.find("\r\n" + line + "\r\n"), std::string::npos) << line;
}

// The edit side asks for the quit through the hook the program installs; nothing else ends the loop here.
TEST_F(ProgramLifecycleTest, RestartFromTheEditSideQuitsThroughTheInstalledHook) {
    Probe::begin = [this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        System::Singleton<Edit::ProjectCommands>::instance()->start.applicationRestart();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"begin", "end", "release probe", "restart"}));
    EXPECT_TRUE(System::ApplicationFlags::restart);
    EXPECT_TRUE(boxes().empty());
}

// A command's input dialog is the framework's dialog that the program installs: the scripted answer types
// the frame count and confirms, and the command moves the cursor there.
TEST_F(ProgramLifecycleTest, TheMoveToTimeCommandAsksThroughTheInstalledFrameLengthDialog) {
    namespace Ui = Platform::Ui;
    std::int32_t cursor = -1;
    std::vector<std::wstring> titles;
    std::vector<std::wstring> shownFields;
    bool mainWindowDisabled = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        edit->currentScene->length = 100;
        edit->setCurrentFrame(30);
        Ui::Testing::takeDialogs();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            mainWindowDisabled = !Ui::isWindowEnabled(mainWindow);
            std::vector<Ui::ControlHandle> edits;
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) edits.push_back(control);
                if (Ui::kindOf(control) == Ui::ControlKind::Label) shownFields.push_back(Ui::controlText(control));
            }
            Ui::setControlText(edits.at(1), L"45");
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                    Ui::Testing::clickControl(control);
        });
        Edit::ViewCommands::moveToTime();
        titles = Ui::Testing::takeDialogs();
        cursor = edit->currentScene->getCursorFrame();
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"指定時間に移動"}));
    EXPECT_EQ(shownFields, (std::vector<std::wstring>{L"秒数指定", L"フレーム数指定"}));
    EXPECT_TRUE(mainWindowDisabled);
    EXPECT_EQ(cursor, 45);
}

TEST_F(ProgramLifecycleTest, SettingsFailureShowsTheIniErrorAndHoldsNothing) {
    dir.write("data/style.conf", "[Layout]\nListItemHeight=tall\n");
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_TRUE(journal.empty());
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].request.text.find(L"ini file parameter invalid format(int)"), std::wstring::npos)
        << System::wideToUtf8(shown[0].request.text);
}

}  // namespace

TEST_F(ProgramLifecycleTest, InstalledInputServesTheSelectionRulesTheShortcutsAndTheKeyNames) {
    dir.write("data/keyboard.ini", "[shortcut.0]\r\nname=probe\r\ncode=116\r\n");
    dir.write("data/system.conf", "[KeyCode]\n186=セミコロン\nabc=X\n187=\n");
    bool ctrlSeen = false, watchSeen = false, dispatcherHasMainWindow = false;
    std::uint32_t probeCode = 0;
    std::wstring semicolon, plus;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        dispatcherHasMainWindow = dispatcher && dispatcher->cursor.mainWindow == mainWindow && mainWindow != 0;
        Edit::SelectionInput* input = System::Singleton<Edit::EditService>::instance()->getSelectionInput();
        Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);
        ctrlSeen = input && input->isCtrlDown() && !input->isShiftDown();
        Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Control, false);
        Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Shift, true);
        ctrlSeen = ctrlSeen && !input->isCtrlDown() && input->isShiftDown();
        Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Shift, false);
        if (input && dispatcher) {
            const std::int32_t rect[4] = {0, 0, 10, 10};
            Window::WindowMouse control(mainWindow, rect, 0);
            input->setKeyHoldTarget(&control, Edit::SelectionInput::kCtrlKey);
            watchSeen = input->hasKeyHoldTarget() && input->getKeyHoldCode() == Edit::SelectionInput::kCtrlKey &&
                        dispatcher->keyWatch() == &control;
        }
        Window::Shortcut::registerCommand(
            L"probe", 'P', [] {}, nullptr, 0);
        if (Window::ShortcutTable* table = Window::ShortcutTable::instance()) probeCode = table->shortcuts.back().code;
        semicolon = Window::Shortcut::getCodeName(186);
        plus = Window::Shortcut::getCodeName(187);
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(dispatcherHasMainWindow);
    EXPECT_TRUE(ctrlSeen);
    EXPECT_TRUE(watchSeen);
    EXPECT_EQ(probeCode, 116u);  // the user's F5 from keyboard.ini
    EXPECT_EQ(semicolon, L"セミコロン");
    EXPECT_EQ(plus, L"");  // an empty override is skipped, and the key has no built-in name
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_FALSE(Window::WindowMouseService::instance());
    EXPECT_FALSE(Window::ShortcutTable::instance());
}

// ---- the main window through the program's own table ---------------------------------------------------

// A docked panel that fills itself with "Grouping" and takes file drops.
class ProbePanel : public Window::WindowClientRenderTarget {
public:
    ProbePanel(const wchar_t* title, const char* id, const Window::WindowPlacement& placement)
        : WindowClientRenderTarget(title, id, placement, Window::kCanFloat) {
        acceptFileDrop = true;
    }
    void procPaint() override {
        PaintScope scope(*this);
        if (!scope.active()) return;
        fillRect(*brushSet->Grouping.createResource());
        ++paints;
    }
    void recreateClient() override {}
    bool procDragOver(int, int, Window::DropTarget::DropData*) override { return true; }
    bool procDrop(int x, int y, Window::DropTarget::DropData* data) override {
        dropped = data->files;
        dropX = x;
        dropY = y;
        return true;
    }

    int paints = 0;
    std::vector<std::wstring> dropped;
    int dropX = -1, dropY = -1;
};

class MainWindowTest : public ProgramLifecycleTest {
protected:
    void SetUp() override {
        ProgramLifecycleTest::SetUp();
        // Colours that a pixel tells apart.
        dir.write("style.conf",
                  "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nWindowSeparatorSize="
                  "5\nFooterHeight=24\nTimeGaugeHeight=24\nLayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n"
                  "[Color]\nBackground=000080\nWindowBorder=808080\n"
                  "WindowSeparator=00ff00\nFooter=ff0000\nFooterProgress=400000,0000ff\nGrouping=ffff00\n"
                  "Text=ffffff\n[Font]\nDefaultFamily=Noto Sans CJK JP\nControl=13\nFooter=12\n");
        // The program's own panels stay hidden, so that the probe panels have their areas to themselves.
        dir.write("data/mobrix2.ini", "[Window.scene.list]\nhide=1\n[Window.object.list]\nhide=1\n");
    }
    // Two panels side by side: the left area's at 0…0.5 and the right area's at 0.5…1 of the width.
    void addPanels() {
        // The timeline docked at the bottom would sit between the two areas: these tests look at the frame.
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        if (Window::WindowClient* timeline = windows->findClient(L"レイヤー編集")) timeline->setVisible(false);
        left = std::make_unique<ProbePanel>(L"左の検査", "Window.probe.left",
                                            Window::WindowPlacement{0.0f, 0.0f, 0.5f, 1.0f, Window::DockArea::kLeft});
        right = std::make_unique<ProbePanel>(L"右の検査", "Window.probe.right",
                                             Window::WindowPlacement{0.5f, 0.0f, 1.0f, 1.0f, Window::DockArea::kRight});
        System::Singleton<Window::WindowService>::instance()->updateLayout();
    }
    static std::uint32_t pixel(const std::vector<std::uint32_t>& pixels, int width, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] &
               0xFFFFFF;
    }

    std::unique_ptr<ProbePanel> left, right;
};

TEST_F(MainWindowTest, MainWindowDrawsItsPanelsSeparatorsAndFooterBelowItsMenuBar) {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0, barHeight = 0;
    std::int32_t leftRect[4] = {}, rightRect[4] = {};
    std::vector<std::wstring> titles;
    int leftPaints = 0;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        addPanels();
        barHeight = Platform::Ui::menuBarHeight(mainWindow);
        for (const Platform::Ui::MenuItem& menu : System::Singleton<Window::WindowService>::instance()->barItems())
            titles.push_back(menu.text);
        pixels = Platform::Ui::Testing::grabWindow(mainWindow, &width, &height);
        std::copy(std::begin(left->rect), std::end(left->rect), leftRect);
        std::copy(std::begin(right->rect), std::end(right->rect), rightRect);
        leftPaints = left->paints;
        left.reset();
        right.reset();
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"ファイル", L"編集", L"表示", L"設定", L"その他"}));
    EXPECT_GT(barHeight, 0);
    ASSERT_GT(width, 0);
    // The client area is the window below the bar: the window was made 1280 × 720 from the settings.
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720 - barHeight);
    EXPECT_GT(leftPaints, 0);
    // Panels from the top of the client area to the footer, the separator strip between them.
    EXPECT_EQ(leftRect[1], 0);
    EXPECT_EQ(leftRect[1] + leftRect[3], height - 24);
    const int stripX = leftRect[0] + leftRect[2] + 2;
    EXPECT_LT(stripX, rightRect[0]);
    EXPECT_EQ(pixel(pixels, width, leftRect[0] + leftRect[2] / 2, leftRect[3] / 2), 0xFFFF00u);
    EXPECT_EQ(pixel(pixels, width, rightRect[0] + rightRect[2] / 2, rightRect[3] / 2), 0xFFFF00u);
    EXPECT_EQ(pixel(pixels, width, stripX, leftRect[3] / 2), 0x00FF00u);
    EXPECT_EQ(pixel(pixels, width, 2, height - 2), 0xFF0000u);
    EXPECT_EQ(pixel(pixels, width, width - 2, height - 12), 0xFF0000u);
}

TEST_F(MainWindowTest, BarCommandsRunTheirFunctionsAndTheInputLockDropsThem) {
    int runs = 0, runsWhileLocked = -1;
    bool shown = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        const auto item = windows.topMenu(0).insertItem(L"検査", [&] { ++runs; });
        shown = Platform::Ui::Testing::openMenuBarMenu(mainWindow, 0).has_value();
        EXPECT_TRUE(Platform::Ui::Testing::chooseMenuBarItem(mainWindow, item.id));
        Platform::Ui::processPendingMessages();
        // Locked: the command message is dropped, and the top menus are greyed.
        windows.setInputEnabled(false, nullptr);
        EXPECT_FALSE(Platform::Ui::Testing::chooseMenuBarItem(mainWindow, item.id));
        Platform::Ui::postMessage(mainWindow, Platform::Ui::Message::Command, item.id, 0);
        Platform::Ui::processPendingMessages();
        runsWhileLocked = runs;
        windows.setInputEnabled(true, nullptr);
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(runsWhileLocked, 1);
    EXPECT_EQ(runs, 1);
}

TEST_F(MainWindowTest, FileDropReachesThePanelUnderThePointer) {
    std::vector<std::wstring> onLeft, onRight;
    bool accepted = false;
    int dropY = -1;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        addPanels();
        const int x = right->rect[0] + 10, y = right->rect[1] + 30;
        Platform::Ui::Testing::dragEnter(mainWindow, {L"file:///tmp/clip.mp4"}, x, y);
        accepted = Platform::Ui::Testing::dragDrop(mainWindow, {L"file:///tmp/clip.mp4"}, x, y).accepted;
        onLeft = left->dropped;
        onRight = right->dropped;
        dropY = right->dropY;
        left.reset();
        right.reset();
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(onLeft.empty());
    EXPECT_EQ(onRight, (std::vector<std::wstring>{L"/tmp/clip.mp4"}));
    // In the panel's own coordinates, below the menu bar.
    EXPECT_EQ(dropY, 30);
}

TEST_F(MainWindowTest, DraggingTheSeparatorWithTheMouseResizesBothPanels) {
    std::int32_t before[2] = {}, after[2] = {}, rightLeftAfter = 0;
    bool captured = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        addPanels();
        before[0] = left->rect[2];
        before[1] = right->rect[2];
        const int x = left->rect[0] + left->rect[2] + 2, y = left->rect[3] / 2;
        using Platform::Ui::Testing::MouseEventKind;
        Platform::Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, 0, 0);
        Platform::Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, 1, 0);
        captured = Window::WindowMouseService::instance()->isCaptured();
        Platform::Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x + 20, y, 1, 0);
        Platform::Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x + 100, y, 1, 0);
        Platform::Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x + 100, y, 1, 0);
        after[0] = left->rect[2];
        after[1] = right->rect[2];
        rightLeftAfter = right->rect[0];
        left.reset();
        right.reset();
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(captured);
    EXPECT_NEAR(after[0] - before[0], 100, 2);
    EXPECT_NEAR(before[1] - after[1], 100, 2);
    // The right panel still ends at the window's edge; the strip between them keeps its width.
    EXPECT_GT(rightLeftAfter, before[0] + 90);
}

TEST_F(MainWindowTest, FooterProgressFillsItsShareAndTheEndOfTheStatusRestoresTheStrip) {
    std::vector<std::uint32_t> idle, empty, half, ended;
    int width = 0, height = 0;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Window::WindowFooter& footer = *System::Singleton<Window::WindowService>::instance()->footer();
        const auto row = [&] {
            const std::vector<std::uint32_t> pixels = Platform::Ui::Testing::grabWindow(mainWindow, &width, &height);
            const int y = height - 12;
            return std::vector<std::uint32_t>{pixel(pixels, width, 2, y), pixel(pixels, width, width / 2 - 2, y),
                                              pixel(pixels, width, width / 2 + 2, y),
                                              pixel(pixels, width, width - 2, y)};
        };
        idle = row();
        footer.setStatus(L"出力中", nullptr, 0.0f);
        empty = row();
        footer.setStatus(L"出力中", nullptr, 0.5f);
        half = row();
        footer.setStatus(L"", nullptr, 0.0f);
        ended = row();
        throw std::runtime_error("done");
    };
    EXPECT_EQ(runProgram(), 0);
    const std::uint32_t footer = 0xFF0000, first = 0x400000, second = 0x0000FF;
    EXPECT_EQ(idle, (std::vector<std::uint32_t>{footer, footer, footer, footer}));
    EXPECT_EQ(empty, (std::vector<std::uint32_t>{first, first, first, first}));
    EXPECT_EQ(half, (std::vector<std::uint32_t>{second, second, first, first}));
    EXPECT_EQ(ended, idle);
}
