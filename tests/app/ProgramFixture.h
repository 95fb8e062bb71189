#pragma once
// The fixtures of the program's tests: fake service tables whose rows note their creation and release
// (LifecycleTest), and the program's own table in a program folder of the test's with a probe row at its
// end that runs the test's begin and end handlers (ProgramLifecycleTest).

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
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "support/ThrowingBody.h"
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

namespace AppTest {

inline constexpr const char* kExceptionCaption = "Mobrix Tavlek2 [2.0beta38] : Application Exception";
inline const std::wstring kBackupNote = L"\n\nプロジェクトをバックアップしてアプリケーションを終了します";
inline const std::wstring kSavePrompt = L"現在の編集データは更新されています\nプロジェクトを保存しますか？";

inline std::vector<std::string> journal;
inline int failingService = 0;
inline std::function<void()> onRelease;

inline void note(const std::string& entry) { journal.push_back(entry); }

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

inline void stopWorkers() { note("stop threads"); }

// The exception dialogs shown since the last call (other boxes, such as a start-up warning of the GPU
// service, are left out).
inline std::vector<Platform::Ui::Testing::MessageBoxRecord> boxes() {
    std::vector<Platform::Ui::Testing::MessageBoxRecord> shown;
    for (auto& record : Platform::Ui::Testing::takeMessageBoxes())
        if (record.request.caption == System::utf8ToWide(kExceptionCaption)) shown.push_back(std::move(record));
    return shown;
}

// The id of the menu bar's command whose text starts with the label, opening each bar menu as a click does;
// 0 when none shows it.
inline std::uint32_t barItemId(Platform::Ui::WindowHandle window, const std::wstring& label) {
    std::uint32_t id = 0;
    const std::function<void(const Platform::Ui::MenuItems&)> find = [&](const Platform::Ui::MenuItems& items) {
        for (const Platform::Ui::MenuItem& item : items) {
            if (!id && item.kind == Platform::Ui::MenuItem::Kind::Command && item.text.rfind(label, 0) == 0)
                id = item.id;
            find(item.children);
        }
    };
    for (int index = 0; !id; ++index) {
        const auto shown = Platform::Ui::Testing::openMenuBarMenu(window, index);
        if (!shown) break;
        find(*shown);
    }
    return id;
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

// Registers the test's begin and end handlers, as the services that follow the window service will.
struct Probe : Event::EventInstance {
    static inline std::function<void()> begin;
    static inline std::function<void()> end;
    // Set by a test of the program's answer to a failing begin or end handler; otherwise a throw out of the
    // body (other than its EndProgram) fails the test, and the program then answers it as usual.
    static inline bool beginFailsOnPurpose = false;
    static inline bool endFailsOnPurpose = false;
    Probe() {
        Event::EventService* events = eventService();
        events->addListener(events->applicationBeginHandlers, this, [] {
            note("begin");
            try {
                if (begin) begin();
            } catch (const ::Test::EndProgram&) {
                throw;
            } catch (const std::exception& exception) {
                if (!beginFailsOnPurpose) ADD_FAILURE() << "the test body threw: " << exception.what();
                throw;
            }
        });
        events->addListener(events->applicationEndHandlers, this, [] {
            note("end");
            try {
                if (end) end();
            } catch (const std::exception& exception) {
                if (!endFailsOnPurpose) ADD_FAILURE() << "the test's end handler threw: " << exception.what();
                throw;
            }
        });
    }
    ~Probe() { note("release probe"); }
};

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
        Probe::beginFailsOnPurpose = false;
        Probe::endFailsOnPurpose = false;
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
            iniAtRestart = std::filesystem::exists(dir.path() / "data" / "mobrix2.ini");
        };
        return lifecycle.run();
    }
    // Runs the program's table with note called after each of its rows; the begin handlers call atBegin and
    // end the loop.
    int runNotingEachRow(void (*note)(App::ServiceStack&), std::function<void()> atBegin = {}) {
        std::vector<App::ServiceRow> table;
        for (const App::ServiceRow& row : App::serviceTable()) {
            table.push_back(row);
            table.push_back(App::ServiceRow{note});
        }
        table.push_back(App::service<Probe>());
        Probe::begin = [this, atBegin] {
            armSafetyTimer();
            mainWindow = Window::WindowService::mainWindowHandle();
            if (atBegin) atBegin();
            Platform::Ui::postQuitMessage(0);
        };
        App::Lifecycle lifecycle(table);
        lifecycle.restartProgram = nullptr;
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
    std::vector<std::filesystem::path> backupFiles(const std::string& prefix) const {
        std::vector<std::filesystem::path> found;
        const std::filesystem::path folder = dir.path() / "data" / "Backup";
        if (!std::filesystem::exists(folder)) return found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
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
    static std::vector<std::string> loggedLines() { return ::Test::loggedLines(); }
    static void markModified() { System::Singleton<Undo::UndoService>::instance()->setModified(true); }

    ::Test::TempDir dir;
    std::uintptr_t safetyTimer = 0;
    Window::WindowHandle mainWindow = 0;
    bool servicesAtRestart = true;
    bool iniAtRestart = false;
};

}  // namespace AppTest
