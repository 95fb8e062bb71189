// The program's start and end: the order of creation, thread stops and releases, start-up and loop
// failures, the backup on an abnormal end, closing with a modified project, termination signals, restarts
// and the resume file written at the exit.
#include <regex>
#include <set>

#include "ProgramFixture.h"
#include "component/EditComponent.h"
#include "component/LayerSettingComponent.h"
#include "component/ObjectListComponent.h"
#include "component/SceneListComponent.h"
#include "component/info/ExplorerComponent.h"
#include "component/info/HistogramComponent.h"
#include "component/info/LogComponent.h"
#include "component/info/StatusComponent.h"
#include "component/info/SystemInfoComponent.h"
#include "component/preview/PreviewEditComponent.h"
#include "component/preview/ScenePreviewComponent.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectTextSettingComponent.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "component/setting/SettingComponent.h"
#include "edit/ViewOptions.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/commands/ViewCommands.h"
#include "media/Direct3DService.h"
#include "menu/MainMenu.h"
#include "plugin/CommonPluginService.h"
#include "plugin/FilterPluginService.h"
#include "plugin/ModuleService.h"
#include "plugin/OutputService.h"
#include "plugin/PluginHandleList.h"
#include "render/RenderService.h"
#include "render/XAudio2Service.h"
#include "script/ScriptModuleService.h"
#include "script/ScriptService.h"
#include "support/LogCapture.h"
#include "system/EventCommandType.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/MessageBox.h"
#include "system/Utf8.h"
#include "window/WindowFooter.h"
#include "window/WindowMouseService.h"

namespace {

namespace fs = std::filesystem;
using namespace AppTest;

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

TEST_F(LifecycleTest, FailingEndHandlerSkipsTheRestButStillStopsThreadsBeforeReleasing) {
    App::Lifecycle lifecycle({App::service<FakeService<1>>(nullptr, stopWorkers), App::service<Event::EventService>(),
                              App::service<Probe>()});
    noteLoopAndRestart(lifecycle);
    Probe::begin = nullptr;
    Probe::end = [] { throw std::runtime_error("end handler failed"); };
    Probe::endFailsOnPurpose = true;
    EXPECT_EQ(lifecycle.run(), 0);
    Probe::end = nullptr;
    Probe::endFailsOnPurpose = false;
    EXPECT_EQ(journal, (std::vector<std::string>{"create 1", "begin", "loop", "end", "stop threads", "release probe",
                                                 "release 1"}));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, L"end handler failed");
}

inline void stopEarly() { note("stop early"); }

// The early stops come between the loop and the end handlers, once, also when an end handler fails; on a
// failure before the loop they come with the thread stops.
TEST_F(LifecycleTest, EarlyStopsComeBeforeTheEndHandlers) {
    const auto table = [] {
        return std::vector<App::ServiceRow>{
            App::ServiceRow{&App::acquireService<FakeService<1>>, nullptr, &stopWorkers, &stopEarly},
            App::service<Event::EventService>(), App::service<Probe>()};
    };
    {
        App::Lifecycle lifecycle(table());
        noteLoopAndRestart(lifecycle);
        Probe::end = [] { throw std::runtime_error("end handler failed"); };
        Probe::endFailsOnPurpose = true;
        EXPECT_EQ(lifecycle.run(), 0);
        Probe::end = nullptr;
        Probe::endFailsOnPurpose = false;
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"create 1", "begin", "loop", "stop early", "end", "stop threads",
                                                 "release probe", "release 1"}));
    boxes();
    journal.clear();
    {
        App::Lifecycle lifecycle(table());
        noteLoopAndRestart(lifecycle);
        Probe::begin = [] { throw std::runtime_error("begin handler failed"); };
        Probe::beginFailsOnPurpose = true;
        EXPECT_EQ(lifecycle.run(), 0);
        Probe::begin = nullptr;
        Probe::beginFailsOnPurpose = false;
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"create 1", "begin", "stop early", "stop threads", "release probe",
                                                 "release 1"}));
    EXPECT_EQ(boxes().size(), 1u);
}

// The program's waveform worker is stopped before the end handlers run: no waveform reads a file behind
// them.
TEST_F(ProgramLifecycleTest, TheWaveformWorkerStopsBeforeTheEndHandlers) {
    bool stoppedAtEnd = false, cancelledAtEnd = false;
    Probe::begin = [this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Platform::Ui::postQuitMessage(0);
    };
    Probe::end = [&] {
        Cache::CacheService* caches = Cache::CacheService::instance();
        ASSERT_NE(caches, nullptr);
        stoppedAtEnd = caches->waveform.store.stopped();
        cancelledAtEnd = caches->waveform.cancel.load();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(stoppedAtEnd);
    EXPECT_TRUE(cancelledAtEnd);
}

TEST_F(ProgramLifecycleTest, BeginHandlerFailureReleasesEverythingWithoutBackupNote) {
    Probe::beginFailsOnPurpose = true;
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
    EXPECT_TRUE(backupFiles("ExceptionBackup_").empty());
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "recover.mbp2"));
}

// Commands posted to the running program's main window: an unknown code only warns, and an error text
// reaches its box as it was formatted, percent signs and all.
TEST_F(ProgramLifecycleTest, PostedEventCommandsRunInTheLoopOfTheRunningProgram) {
    std::unique_ptr<::Test::LogCapture> log;
    std::vector<::Test::LogEntry> lines;
    Probe::begin = [&] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Platform::Ui::Testing::takeMessageBoxes();
        log = std::make_unique<::Test::LogCapture>();
        EXPECT_TRUE(Event::postEventCommand(99u));
        Dialog::postError(L"%s", L"100% done, %s left %d");
        Platform::Ui::postQuitMessage(0);
    };
    Probe::end = [&] {
        lines = log->entries();
        log.reset();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_FALSE(System::ApplicationFlags::abnormalExit);

    std::vector<::Test::LogEntry> unknown;
    for (const ::Test::LogEntry& line : lines)
        if (line.message == "unknown EventCommandType.") unknown.push_back(line);
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].type, "WARN");
    EXPECT_EQ(unknown[0].place, "Event::EventService::processEventCommandMessage");

    std::vector<Platform::Ui::Testing::MessageBoxRecord> errors;
    for (auto& record : Platform::Ui::Testing::takeMessageBoxes())
        if (record.request.caption == L"Mobrix Tavlek2") errors.push_back(std::move(record));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].request.text, L"100% done, %s left %d");
    EXPECT_EQ(errors[0].request.icon, Platform::Ui::MessageBoxIcon::Error);
}

TEST_F(ProgramLifecycleTest, WorkerTaskFailureEndsByTheAbnormalExit) {
    // Resuming is on, but a run that ended abnormally leaves no resume file.
    dir.write("data/mobrix2.ini", "[Edit]\r\nEditResume=1\r\n");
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
    // One exception backup (the end handler does not write a second one), named by its local time stamp,
    // and its recovery copy.
    const std::vector<fs::path> written = backupFiles("ExceptionBackup_");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(std::regex_match(written[0].filename().string(),
                                 std::regex(R"(ExceptionBackup_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3}\.mbp2)")))
        << written[0];
    const fs::path recover = dir.path() / "data" / "recover.mbp2";
    ASSERT_TRUE(fs::exists(recover));
    EXPECT_EQ(::Test::TempDir::read(recover), ::Test::TempDir::read(written[0]));
    EXPECT_FALSE(fs::exists(dir.path() / "data" / "resume.mbp2"));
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

TEST_F(ProgramLifecycleTest, ClosingWithAModifiedUntitledProjectAndYesClosesOnlyOnceItIsSaved) {
    const fs::path saved = dir.path() / "closing.mbp2";
    bool keptWithoutAName = false;
    bool closedBeforeTheEnd = false;
    std::vector<Platform::Ui::Testing::FileDialogRecord> dialogs;
    Probe::begin = [&] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        markModified();
        // Yes, and the save dialog is cancelled: nothing is saved and the window stays.
        Platform::Ui::Testing::scriptMessageBoxAnswer(Platform::Ui::MessageBoxResult::Yes);
        Platform::Ui::Testing::scriptFileDialogAnswer({Platform::Ui::FileDialogStatus::Cancelled, L""});
        Platform::Ui::sendMessage(mainWindow, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
        keptWithoutAName = Platform::Ui::isWindow(mainWindow);
        // Yes again, with a name: the project is written there and then the window closes.
        Platform::Ui::Testing::scriptMessageBoxAnswer(Platform::Ui::MessageBoxResult::Yes);
        Platform::Ui::Testing::scriptFileDialogAnswer(
            {Platform::Ui::FileDialogStatus::Chosen, System::utf8ToWide(saved.string())});
        Platform::Ui::postMessage(mainWindow, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
    };
    Probe::end = [&] {
        closedBeforeTheEnd = !Platform::Ui::isWindow(mainWindow);
        dialogs = Platform::Ui::Testing::takeFileDialogs();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(keptWithoutAName);
    EXPECT_TRUE(closedBeforeTheEnd);
    EXPECT_EQ(savePrompts(), 2u);
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_FALSE(System::ApplicationFlags::abnormalExit);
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

// The footer's status text after every row of the start-up: none before the main window, "Initializing..."
// from the window service until the panels are laid out, none once the begin handlers run.
std::vector<std::wstring> footerStatuses;

void recordFooterStatus() {
    const Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    const Window::WindowFooter* footer = windows ? windows->footer() : nullptr;
    const std::wstring status = footer ? footer->statusText() : L"(no footer)";
    if (footerStatuses.empty() || footerStatuses.back() != status) footerStatuses.push_back(status);
}

void noteFooterStatus(App::ServiceStack&) { recordFooterStatus(); }

TEST_F(ProgramLifecycleTest, TheFooterShowsInitializingWhileTheServicesAreMade) {
    footerStatuses.clear();
    EXPECT_EQ(runNotingEachRow(&noteFooterStatus, recordFooterStatus), 0);
    EXPECT_EQ(footerStatuses, (std::vector<std::wstring>{L"(no footer)", L"Initializing...", L""}));
    EXPECT_TRUE(boxes().empty());
}

// The trust list is written once every row of the start-up is done, the menus' too: the key of a plug-in
// that is gone stays in module.ini through all of them and is dropped before the begin handlers run.
std::filesystem::path trustFile;
std::vector<bool> goneKeyAfterRows;

bool goneKeyKept() { return ::Test::TempDir::read(trustFile).find("[gone.mbx2]") != std::string::npos; }
void noteGoneKey(App::ServiceStack&) { goneKeyAfterRows.push_back(goneKeyKept()); }

TEST_F(ProgramLifecycleTest, TheTrustListIsWrittenOnceEveryServiceIsMade) {
    trustFile = dir.path() / "data" / "module.ini";
    dir.write("data/module.ini", "[gone.mbx2]\r\ntrust=1\r\n");
    goneKeyAfterRows.clear();
    bool keptAtBegin = true;
    EXPECT_EQ(runNotingEachRow(&noteGoneKey, [&] { keptAtBegin = goneKeyKept(); }), 0);
    EXPECT_EQ(goneKeyAfterRows, std::vector<bool>(App::serviceTable().size(), true));
    EXPECT_FALSE(keptAtBegin);
    EXPECT_TRUE(boxes().empty());
}

// The imaging service failing to be made: the services before it go, the settings are written, the
// trust list is not, and the plain exception dialog names the failed call.
struct FailingImaging {
    FailingImaging() {
        throw System::Exception::fromHResult("CoCreateInstance", "Media::ImageService::ImageService",
                                             static_cast<std::int32_t>(0x80004005));
    }
};

TEST_F(ProgramLifecycleTest, AServiceFailingMidStartUpReleasesThoseBeforeItAndEndsWithZero) {
    dir.write("data/module.ini", "[gone.mbx2]\r\ntrust=1\r\n");
    std::vector<App::ServiceRow> table = App::serviceTable();
    const auto imaging = std::find_if(table.begin(), table.end(), [](const App::ServiceRow& row) {
        return row.acquire == &App::acquireService<Media::ImageService>;
    });
    ASSERT_NE(imaging, table.end());
    *imaging = App::service<FailingImaging>();
    table.push_back(App::service<Probe>());
    App::Lifecycle lifecycle(table);
    lifecycle.restartProgram = [] { note("restart"); };
    EXPECT_EQ(lifecycle.run(), 0);
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_EQ(System::Singleton<Plugin::ModuleService>::instance(), nullptr);
    EXPECT_TRUE(journal.empty());
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = System::wideToUtf8(shown[0].request.text);
    EXPECT_NE(text.find("CoCreateInstance"), std::string::npos) << text;
    EXPECT_NE(text.find("Media::ImageService::ImageService"), std::string::npos) << text;
    EXPECT_EQ(text.find(System::wideToUtf8(kBackupNote)), std::string::npos) << text;
    EXPECT_EQ(::Test::TempDir::read(dir.path() / "data" / "module.ini"), "[gone.mbx2]\r\ntrust=1\r\n");
    for (const char* section : {"[Logger]", "[Translate]"}) EXPECT_NE(savedIni().find(section), std::string::npos);
}

// Saving and loading a project show their status in the footer, with the wait cursor, while the file is
// written or read (the plug-ins' handlers run then); an automatic backup shows nothing.
TEST_F(ProgramLifecycleTest, TheFooterShowsSavingAndLoadingWhileAProjectFileIsWrittenOrRead) {
    std::vector<std::wstring> during;
    std::vector<bool> waitCursor;
    std::wstring after = L"(not run)";
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
        const Window::WindowFooter* footer = System::Singleton<Window::WindowService>::instance()->footer();
        ASSERT_NE(commands, nullptr);
        ASSERT_NE(footer, nullptr);
        Event::EventInstance listener;
        const auto note = [&] {
            during.push_back(footer->statusText());
            waitCursor.push_back(Window::WindowMouseService::instance()->cursor.requestedCursor ==
                                 &Window::CursorResource::wait);
        };
        events->addListener(events->saveProjectHandlers, &listener, note);
        events->addListener(events->loadProjectHandlers, &listener, note);
        const std::wstring path = (dir.path() / "footer.mbp2").wstring();
        EXPECT_TRUE(commands->saveProject(path, false));
        EXPECT_TRUE(commands->loadProject(path, false, true, false));
        EXPECT_TRUE(commands->saveProject((dir.path() / "backup.mbp2").wstring(), true));
        after = footer->statusText();
        events->unregisterInstance(&listener);
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(during, (std::vector<std::wstring>{L"Saving...", L"Loading...", L""}));
    EXPECT_EQ(waitCursor, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(after, L"");
}

// The services of the program's table, in the order in which they must come into being (each may use
// those before it while it is made, and is released before them).
struct MadeService {
    const char* name;
    bool (*exists)();
};
template <typename T>
constexpr MadeService made(const char* name) {
    return {name, [] { return System::Singleton<T>::instance() != nullptr; }};
}
const std::vector<MadeService>& orderedServices() {
    static const std::vector<MadeService> services = {
        made<Setting::SettingService>("settings"),
        made<System::Log::Logger>("logger"),
        made<Translate::TranslateService>("translation"),
        made<Plugin::ModuleService>("modules"),
        made<Media::ImageService>("imaging"),
        made<Media::Direct2DService>("2d drawing"),
        made<Media::Direct3DService>("gpu"),
        made<Media::XAudio2Service>("audio output"),
        made<Resource::ResourceService>("resources"),
        made<Event::EventService>("events"),
        made<Window::ShortcutTable>("shortcut keys"),
        made<Window::WindowMouseService>("input dispatcher"),
        made<Window::WindowService>("windows"),
        made<Plugin::LogHandleList>("log handles"),
        made<Plugin::ConfigHandleList>("config handles"),
        made<Plugin::InputService>("readers"),
        made<Plugin::OutputService>("writers"),
        made<Plugin::ScriptService>("scripts"),
        made<Plugin::FilterPluginService>("filter plug-ins"),
        made<Plugin::ScriptModuleService>("script modules"),
        made<Plugin::CommonPluginService>("common plug-ins"),
        made<Cache::CacheService>("caches"),
        made<Effect::EffectService>("effect registry"),
        made<Undo::UndoService>("undo"),
        made<Edit::EditService>("edit"),
        made<Render::RenderService>("render"),
        made<Component::EditComponent>("timeline"),
        made<Component::StatusComponent>("status"),
        made<Component::SettingComponent>("object setting"),
        made<Component::PreviewEditComponent>("edit preview"),
        made<Component::ScenePreviewComponent>("scene preview"),
        made<Component::EffectColorSettingComponent>("colour setting"),
        made<Component::EffectTimeSettingComponent>("time setting"),
        made<Component::EffectTextSettingComponent>("text setting"),
        made<Component::LayerSettingComponent>("layer setting"),
        made<Component::SceneListComponent>("scene list"),
        made<Component::ObjectListComponent>("object list"),
        made<Component::HistogramComponent>("histogram"),
        made<Component::ExplorerWindows>("explorers"),
        made<Component::LogComponent>("log"),
        made<Component::SystemInfoComponent>("system information"),
        made<Menu::MainMenu>("menus"),
    };
    return services;
}
std::vector<std::string> servicesMade;
void noteServicesMade(App::ServiceStack&) {
    for (const MadeService& service : orderedServices())
        if (service.exists() && std::find(servicesMade.begin(), servicesMade.end(), service.name) == servicesMade.end())
            servicesMade.push_back(service.name);
}

TEST_F(ProgramLifecycleTest, TheServicesAreMadeInTheOrderOfTheirDependencies) {
    servicesMade.clear();
    EXPECT_EQ(runNotingEachRow(&noteServicesMade), 0);
    std::vector<std::string> expected;
    for (const MadeService& service : orderedServices()) expected.push_back(service.name);
    EXPECT_EQ(servicesMade, expected);
    EXPECT_TRUE(everyServiceReleased());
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

// A plug-in's restart request on a modified project: the program quits without the save prompt, the work is
// in the restart file, and the ordinary exit also writes the resume file.
TEST_F(ProgramLifecycleTest, ARestartRequestOnAModifiedProjectQuitsWithoutThePromptAndKeepsTheWork) {
    dir.write("data/mobrix2.ini", "[Edit]\r\nEditResume=1\r\n");
    bool restartFileAtEnd = false;
    Probe::begin = [&] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        System::Singleton<Edit::EditService>::instance()->currentScene->name = L"kept";
        markModified();
        Platform::Ui::Testing::takeMessageBoxes();
        EXPECT_TRUE(Event::postEventCommand(static_cast<std::uint32_t>(Event::EventCommandType::ApplicationRestart)));
    };
    Probe::end = [&] { restartFileAtEnd = fs::exists(dir.path() / "data" / "restart.mbp2"); };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"begin", "end", "release probe", "restart"}));
    EXPECT_TRUE(System::ApplicationFlags::restart);
    EXPECT_EQ(savePrompts(), 0u);
    EXPECT_TRUE(restartFileAtEnd);
    for (const char* file : {"restart.mbp2", "resume.mbp2"}) {
        const std::string text = ::Test::TempDir::read(dir.path() / "data" / file);
        EXPECT_NE(text.find("kept"), std::string::npos) << file;
    }
}

// Text, figure, mask and movie objects under the program's own item sources: the resume file is written at
// the exit, with the font, the figure, the scene a mask names and the movie's colour space.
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

// A new text object starts in the settings' "DefaultFamily" whenever the font list offers it, also when it is
// one face of a larger typographic family rather than a family of its own.
TEST_F(ProgramLifecycleTest, ANewTextStartsInTheDefaultFamilyOfTheSettingsWhenItIsInstalled) {
    dir.write("style.conf",
              ::Test::TempDir::read(dir.path() / "style.conf") + "[Font]\nDefaultFamily=DejaVu Sans Light\n");
    std::string initial;
    bool offered = false;
    Probe::begin = [this, &initial, &offered] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::Scene& root = *System::Singleton<Edit::EditService>::instance()->project.findOrCreateScene(0);
        const auto text = root.createObject(L"テキスト", 0, 0, 9);
        root.updateLayerLanes();
        auto* font = dynamic_cast<Effect::EffectItemSelect*>(text->findEffectItem(L"フォント", L"テキスト", 0));
        if (font && font->list) {
            offered = font->list->containsName(L"DejaVu Sans Light");
            initial = font->toString();
        }
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_TRUE(offered) << "the setup installs DejaVu Sans with its light face";
    EXPECT_EQ(initial, "DejaVu Sans Light");
}

// A project made where a family is installed keeps that family through a run on a machine without it: the
// text draws in the default family, and the saved project still names the project's own.
TEST_F(ProgramLifecycleTest, AFamilyThisMachineLacksIsWrittenBackAsTheProjectNamedIt) {
    dir.write("data/mobrix2.ini", "[Edit]\r\nEditResume=1\r\n");
    bool kept = false;
    Probe::begin = [this, &kept] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::Scene& root = *System::Singleton<Edit::EditService>::instance()->project.findOrCreateScene(0);
        const auto text = root.createObject(L"テキスト", 0, 0, 9);
        root.updateLayerLanes();
        auto* font = dynamic_cast<Effect::EffectItemSelect*>(text->findEffectItem(L"フォント", L"テキスト", 0));
        if (font && font->list) {
            // As the project reader hands the item its text.
            font->fromString("Family Of Another Machine");
            kept = !font->list->containsValue(font->value) && font->toString() == "Family Of Another Machine";
        }
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(kept);
    ASSERT_TRUE(fs::exists(dir.path() / "data" / "resume.mbp2"));
    const std::string resume = ::Test::TempDir::read(dir.path() / "data" / "resume.mbp2");
    EXPECT_NE(resume.find("\r\nフォント=Family Of Another Machine\r\n"), std::string::npos);
}

// The installed logger: start-up lines reach the log window's list but, with the shipped thresholds, no
// file; the first error of the run creates the run's file in the data folder's Log folder and leaves the
// five last files with the extension "log" there; nothing logged after the release arrives anywhere.
TEST_F(ProgramLifecycleTest, TheInstalledLoggerWritesErrorsToOneFileOfTheRunAndTrimsTheLogFolder) {
    const fs::path logFolder = dir.path() / "data" / "Log";
    const std::vector<std::string> older = {"editor.log",
                                            "mobrix2_2000-01-01_00-00-00-000.log",
                                            "mobrix2_2000-01-02_00-00-00-000.log",
                                            "mobrix2_2000-01-03_00-00-00-000.log",
                                            "mobrix2_2000-01-04_00-00-00-000.log",
                                            "mobrix2_2000-01-05_00-00-00-000.log",
                                            "mobrix2_2000-01-06_00-00-00-000.log"};
    for (const std::string& name : older) dir.write("data/Log/" + name, "old\n");
    // The style settings that ship with the program, so that the start-up itself logs no error.
    fs::copy_file(::Test::appFolder() / "style.conf", dir.path() / "style.conf", fs::copy_options::overwrite_existing);
    const auto logFiles = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(logFolder)) names.insert(entry.path().filename().string());
        return names;
    };

    std::vector<std::string> viewAtBegin;
    std::set<std::string> filesAtBegin, filesAfterError;
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        viewAtBegin = loggedLines();
        filesAtBegin = logFiles();
        System::Log::error("AppTest::Probe::begin", "the first error");
        System::Log::info("AppTest::Probe::begin", "an info line");
        filesAfterError = logFiles();
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    System::Log::error("AppTest::Probe", "after the release");

    const auto start = std::find_if(viewAtBegin.begin(), viewAtBegin.end(), [](const std::string& line) {
        return line.find("] [INFO] [") == 15 && line.find("Application Start: ") != std::string::npos;
    });
    EXPECT_NE(start, viewAtBegin.end());
    EXPECT_EQ(filesAtBegin, std::set<std::string>(older.begin(), older.end()));

    std::set<std::string> created;
    for (const std::string& name : filesAfterError)
        if (std::find(older.begin(), older.end(), name) == older.end()) created.insert(name);
    ASSERT_EQ(created.size(), 1u);
    const std::string runFile = *created.begin();
    EXPECT_EQ(runFile.rfind("mobrix2_", 0), 0u) << runFile;
    EXPECT_EQ(filesAfterError, (std::set<std::string>{runFile, older[6], older[5], older[4], older[3]}));
    EXPECT_EQ(logFiles(), filesAfterError);

    const std::string text = ::Test::TempDir::read(logFolder / runFile);
    EXPECT_EQ(text.substr(text.size() < 17 ? 0 : 17), "[ERROR] [AppTest::Probe::begin] the first error\n");
}

// A log colour in the user's style.conf that is no colour text stops start-up before the logger exists:
// the dialog names the first bad key in the order the logger reads them (its script colour before its
// plug-in colour), and nothing of the program stays held.
TEST_F(ProgramLifecycleTest, LogColourThatIsNoColourStopsStartUpWithTheIniError) {
    dir.write("data/style.conf", "[Color]\nLogPlugin=nothex\nLogScript=zz0000\nLogWarn=ffff7f\n");
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_TRUE(journal.empty());
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = System::wideToUtf8(shown[0].request.text);
    EXPECT_EQ(text.rfind("ini file parameter invalid format(RGB).", 0), 0u) << text;
    EXPECT_NE(text.find("section=Color key=LogScript"), std::string::npos) << text;
}

// The list rows' height has no default of its own: a user's style.conf that gives it as no number stops
// start-up with the ini error naming the key, and nothing of the program stays held.
TEST_F(ProgramLifecycleTest, AListItemHeightThatIsNoNumberStopsStartUpWithTheIniError) {
    dir.write("data/style.conf", "[Layout]\nListItemHeight=tall\n");
    bool begun = false;
    Probe::begin = [&] {
        begun = true;
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_FALSE(begun);
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_TRUE(journal.empty());
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = System::wideToUtf8(shown[0].request.text);
    EXPECT_EQ(text.rfind("ini file parameter invalid format(int) or undefined.", 0), 0u) << text;
    EXPECT_NE(text.find("section=Layout key=ListItemHeight"), std::string::npos) << text;
}

// A first start with a user style.conf and effect.conf that name one key each: the user's keys win, the
// installation's files give the rest, and the configuration written at exit holds the whole Edit group.
TEST_F(ProgramLifecycleTest, UserSettingsFilesOverrideOnlyTheirKeysAndTheFirstExitWritesTheEditGroup) {
    dir.write("data/style.conf", "[Layout]\nFooterHeight=30\n");
    dir.write("effect.conf", "[Blur]\nRange=4\nQuality=2\n");
    dir.write("data/effect.conf", "[Blur]\nRange=9\n");
    struct Seen {
        bool begun = false;
        float scale = 0;
        std::int32_t footer = 0, settingItem = 0, explorerHeader = 0, listItem = 0, projectWidth = 0;
        std::string range, quality;
    } seen;
    Probe::begin = [&] {
        Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
        ASSERT_NE(settings, nullptr);
        seen = {true,
                settings->system.dpiScale,
                Setting::FooterHeight,
                Setting::SettingItemHeight,
                Setting::ExplorerHeaderHeight,
                Setting::ListItemHeight,
                settings->projectWidth,
                settings->effect.getSection("Blur").findValue("Range").text.str(),
                settings->effect.getSection("Blur").findValue("Quality").text.str()};
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_TRUE(seen.begun);
    const auto sized = [&](int pixels) { return static_cast<std::int32_t>(std::lround(pixels * seen.scale)); };
    EXPECT_EQ(seen.footer, sized(30));
    EXPECT_EQ(seen.settingItem, sized(22));
    EXPECT_EQ(seen.explorerHeader, sized(24));
    EXPECT_EQ(seen.listItem, sized(20));
    EXPECT_EQ(seen.projectWidth, 1920);
    EXPECT_EQ(seen.range, "9");
    EXPECT_EQ(seen.quality, "2");

    System::IniFile ini;
    ini.loadFile((dir.path() / "data" / "mobrix2.ini").wstring(), false, false);
    const System::IniFile::SectionRef edit = ini.getSection("Edit");
    for (const char* key :
         {"ProjectWidth", "ProjectHeight", "ProjectVideoRate", "ProjectVideoScale", "ProjectAudioRate",
          "TempoBeatPerMinute", "TempoBeatTime", "TempoOffsetTime", "GridWidth", "GridHeight", "GridX", "GridY",
          "GridStep", "GridRange", "EnableEnterSubmit", "DragAutoScrollRatio"})
        EXPECT_TRUE(edit.contains(key)) << key;
    EXPECT_EQ(edit.findValue("ProjectAudioRate").text.str(), "44100");
    EXPECT_EQ(edit.findValue("TempoBeatPerMinute").text.str(), "120.000000");
    EXPECT_EQ(edit.findValue("GridX").text.str(), "16,-16");
    // The display mode, read by the settings before the GPU service existed, is written by that service's
    // group with its own default, so that the next start knows it.
    EXPECT_EQ(ini.getSection("Direct3D").findValue("HighDpiMode").text.str(), "1");
}

// A hand-edited mobrix2.ini with comments, a line that is no setting and a key given twice: the start goes
// on with the first value and a warning for each of the two lines, and the exit writes the settings back
// without the comments and the bad line.
TEST_F(ProgramLifecycleTest, AHandEditedSettingsFileKeepsItsFirstValueAndIsWrittenBackClean) {
    dir.write("data/mobrix2.ini",
              "; my settings\r\n\r\n[Edit]\r\nProjectWidth=1280\r\nnot a setting\r\nProjectWidth=640\r\n"
              "[Mine]\r\nkept = as typed\r\n");
    const std::string file = (dir.path() / "data" / "mobrix2.ini").string();
    std::int32_t width = 0;
    Probe::begin = [&] {
        width = System::Singleton<Setting::SettingService>::instance()->projectWidth;
        Platform::Ui::postQuitMessage(0);
    };
    ::Test::LogCapture log;
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(width, 1280);
    std::vector<std::string> warnings;
    for (const auto& entry : log.ofType("WARN"))
        if (entry.place == "System::IniFile::loadFile") warnings.push_back(entry.message);
    EXPECT_EQ(warnings, (std::vector<std::string>{"ini file line illegal format. file=%AppData%/mobrix2.ini(line 5)",
                                                  "ini file parameter duplicate key? file=" + file +
                                                      "(line 6) section=Edit key=ProjectWidth"}));

    const std::string text = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    EXPECT_EQ(text.find(';'), std::string::npos) << text;
    EXPECT_EQ(text.find("not a setting"), std::string::npos) << text;
    EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Mine]\r\nkept = as typed\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ProjectWidth=1280\r\n"), std::string::npos) << text;
}

// The GPU service's "Direct3D" group: the values of the user's mobrix2.ini are what the running program
// holds, and the exit writes all five back, those it was given unchanged.
TEST_F(ProgramLifecycleTest, TheGpuGroupIsReadFromTheSettingsFileAndWrittenBackWhole) {
    dir.write("data/mobrix2.ini",
              "[Direct3D]\r\nMultiSampleCount=4\r\nMaxAnisotropy=2\r\nHighDpiMode=0\r\nOutputYUVColorRange=1\r\n");
    struct Seen {
        bool begun = false;
        std::int32_t samples = 0, anisotropy = 0, dpi = 0, range = 0;
        std::wstring space = L"unset";
        std::uint32_t sampleCount = 0, sampleQuality = 9;
    } seen;
    Probe::begin = [&] {
        const Media::Direct3DService* gpu = Media::Direct3DService::instance();
        ASSERT_NE(gpu, nullptr);
        seen = {true,
                gpu->multiSampleCount.value(),
                gpu->maxAnisotropy.value(),
                gpu->highDpiMode.value(),
                gpu->outputYUVColorRange.value(),
                gpu->outputYUVColorSpace.value(),
                gpu->frameSampleDesc.count,
                gpu->frameSampleDesc.quality};
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_TRUE(seen.begun);
    EXPECT_EQ(seen.samples, 4);
    EXPECT_EQ(seen.anisotropy, 2);
    EXPECT_EQ(seen.dpi, 0);
    EXPECT_EQ(seen.range, 1);
    EXPECT_EQ(seen.space, L"");
    // The sample count of the frames stays 1 whatever the group asks for.
    EXPECT_EQ(seen.sampleCount, 1u);
    EXPECT_EQ(seen.sampleQuality, 0u);

    System::IniFile ini;
    ini.loadFile((dir.path() / "data" / "mobrix2.ini").wstring(), false, false);
    const System::IniFile::SectionRef gpu = ini.getSection("Direct3D");
    EXPECT_EQ(gpu.findValue("MultiSampleCount").text.str(), "4");
    EXPECT_EQ(gpu.findValue("MaxAnisotropy").text.str(), "2");
    EXPECT_EQ(gpu.findValue("HighDpiMode").text.str(), "0");
    EXPECT_EQ(gpu.findValue("OutputYUVColorRange").text.str(), "1");
    EXPECT_TRUE(gpu.contains("OutputYUVColorSpace"));
}

TEST_F(ProgramLifecycleTest, SettingsFailureShowsTheIniErrorAndHoldsNothing) {
    dir.write("data/style.conf", "[Layout]\nSettingItemHeight=tall\n");
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_TRUE(journal.empty());
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].request.text.find(L"ini file parameter invalid format(int)"), std::wstring::npos)
        << System::wideToUtf8(shown[0].request.text);
}

// The GPU service's settings in the user's system.conf: a colour setting line short of a field, or a shadow
// map edge that no map can have, stops start-up with the error dialog naming the value, and nothing stays.
TEST_F(ProgramLifecycleTest, GpuSettingsThatCannotBeUsedStopStartUp) {
    struct Case {
        const char* systemConf;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"; the user's colours\n[YUV2RGB]\n0=BT.601,0,1,0,1.402,1,-0.344,-0.714,1,1.772\n",
         {"yuv color setting invalid", "Media::YUVformat::ColorValues::ColorValues", "system.conf(line 3)",
          "section=YUV2RGB", "key=0"}},
        {"[Config]\nShadowBufferSize=0\n", {"ini file parameter invalid format(int).", "section=Config"}},
    };
    // Should the program come up after all, it ends at once and the test fails on the missing dialog.
    Probe::begin = [this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Platform::Ui::postQuitMessage(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemConf);
        dir.write("data/system.conf", c.systemConf);
        EXPECT_EQ(runProgram(), 0);
        EXPECT_TRUE(everyServiceReleased());
        EXPECT_TRUE(journal.empty());
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        const std::string text = System::wideToUtf8(shown[0].request.text);
        for (const char* part : c.expected) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    }
}

// The render service's budget of temporary images has no built-in value: a system.conf whose value is no
// integer, or an installation whose system.conf lacks the key, stops start-up with the error dialog naming
// the key, and nothing of the program stays held.
TEST_F(ProgramLifecycleTest, ATemporaryImageBudgetThatIsNoNumberOrMissingStopsStartUp) {
    Probe::begin = [this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Platform::Ui::postQuitMessage(0);
    };
    {
        SCOPED_TRACE("not a number");
        dir.write("data/system.conf", "[Config]\nTemporaryImageCacheSize=lots\n");
        EXPECT_EQ(runProgram(), 0);
        EXPECT_TRUE(everyServiceReleased());
        EXPECT_TRUE(journal.empty());
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        const std::string text = System::wideToUtf8(shown[0].request.text);
        EXPECT_NE(text.find("ini file parameter invalid format(int) or undefined."), std::string::npos) << text;
        EXPECT_NE(text.find("key=TemporaryImageCacheSize"), std::string::npos) << text;
    }
    {
        SCOPED_TRACE("missing");
        std::filesystem::remove(dir.path() / "data" / "system.conf");
        std::string shipped;
        {
            std::ifstream in(dir.path() / "system.conf", std::ios::binary);
            shipped.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::regex line("TemporaryImageCacheSize=[^\n]*\n");
        ASSERT_TRUE(std::regex_search(shipped, line)) << "the installation ships the budget";
        dir.write("system.conf", std::regex_replace(shipped, line, ""));
        EXPECT_EQ(runProgram(), 0);
        EXPECT_TRUE(everyServiceReleased());
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), 1u);
        const std::string text = System::wideToUtf8(shown[0].request.text);
        EXPECT_NE(text.find("ini file parameter invalid format(int) or undefined."), std::string::npos) << text;
        EXPECT_NE(text.find("key=TemporaryImageCacheSize"), std::string::npos) << text;
    }
}

// The preview's view aids of the "Render.video" group: the running program starts with the user's values,
// and the exit writes all four back, a value switched by its view command as it stands then.
TEST_F(ProgramLifecycleTest, TheViewAidsGroupIsReadFromTheSettingsFileAndWrittenBackWhole) {
    dir.write("data/mobrix2.ini",
              "[Render.video]\r\nGridXY=1\r\nCameraGrid=0\r\nVisibleClippingObject=0\r\nCameraFreeView=1\r\n");
    struct Seen {
        bool begun = false;
        bool gridXY = false, cameraGrid = true, visibleClipping = true, freeView = false;
        std::int32_t budget = 0;
    } seen;
    Probe::begin = [&] {
        Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
        ASSERT_NE(render, nullptr);
        const Edit::ViewOptions& view = Edit::ViewOptions::instance();
        seen = {true,
                view.gridXY.load() != 0,
                view.cameraGrid.load() != 0,
                view.visibleClippingObject.load() != 0,
                view.cameraFreeView.load() != 0,
                render->video().settings().temporaryImageBudget};
        Edit::ViewCommands::setCameraGrid(true);
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_TRUE(seen.begun);
    EXPECT_TRUE(seen.gridXY);
    EXPECT_FALSE(seen.cameraGrid);
    EXPECT_FALSE(seen.visibleClipping);
    EXPECT_TRUE(seen.freeView);
    EXPECT_EQ(seen.budget, 16777216) << "the shipped system.conf's budget";

    System::IniFile ini;
    ini.loadFile((dir.path() / "data" / "mobrix2.ini").wstring(), false, false);
    const System::IniFile::SectionRef group = ini.getSection("Render.video");
    EXPECT_EQ(group.findValue("GridXY").text.str(), "1");
    EXPECT_EQ(group.findValue("CameraGrid").text.str(), "1");
    EXPECT_EQ(group.findValue("VisibleClippingObject").text.str(), "0");
    EXPECT_EQ(group.findValue("CameraFreeView").text.str(), "1");
    // The process's other runs start from the defaults again.
    Edit::ViewOptions& view = Edit::ViewOptions::instance();
    view.gridXY = false;
    view.cameraFreeView = false;
    view.visibleClippingObject = true;
}

}  // namespace
