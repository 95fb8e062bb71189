// The cursor moves to section points and to a typed time, the scene made from a dropped media file, the
// scene fitted to a dropped video, the preview's view aids, the object text and the discarding of caches.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "edit/EditTestSupport.h"
#include "edit/Project.h"
#include "edit/ViewOptions.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/commands/ViewCommandHooks.h"
#include "effect/EffectService.h"
#include "effects/InputMovieEffect.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

using Edit::EditCommand;
using Edit::MediaInformation;

// Reads the path's narrow form as UTF-8, since the commands under test take wide strings while the
// tests build their paths with std::filesystem.
std::wstring wide(const std::filesystem::path& path) { return System::utf8ToWide(path.string()); }

// A video input that remembers the file-drop requests it was sent.
class DropRecordingEffect : public EditTest::TestEffect {
public:
    // The vector is borrowed, not owned. It belongs to the test that registers the prototype and
    // has to be alive whenever an instance can still be sent a drop.
    explicit DropRecordingEffect(EditTest::EffectDeclaration declaration, std::vector<std::wstring>* drops)
        : TestEffect(declaration), declaration_(declaration), drops_(drops) {}
    // Passes the same vector on, so a drop heard by an instance inside a scene shows up in the
    // list the test holds, not in one of its own.
    std::shared_ptr<Effect::EffectBase> newInstance() const override {
        return std::make_shared<DropRecordingEffect>(declaration_, drops_);
    }
    // Answers true to every kind of request but notes only file drops. The true matters: an input
    // that refuses its drop makes createSceneFromMediaFile fail, which one case further down
    // relies on by leaving the plain test input registered.
    bool itemCommand(Effect::ItemCommandRequest& request) override {
        if (request.kind == Effect::ItemCommandRequest::FileDropped) drops_->push_back(request.path);
        return true;
    }

private:
    EditTest::EffectDeclaration declaration_;
    std::vector<std::wstring>* drops_;
};

// Fixture that runs the view commands against real edit services but answers for everything around
// them: media information comes from a map, dialogs from members, and file types from the
// extension. A test fills those members, runs a command and then compares the scene, the recorded
// events, the log and the undo state. The constructor and destructor order their steps by hand,
// because hooks, dialogs and view options are singletons that outlive each test.
class ViewCommands : public ::testing::Test {
protected:
    ViewCommands() {
        // The path variables point into the temporary folder before any service starts, and the
        // destructor clears them after the last service has gone.
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(wide(dir.path()), wide(dir.path() / "data"));
        // These members are optionals so that their lifetimes follow the constructor and
        // destructor bodies instead of the declaration order: services, commands, listener, then
        // the effect service, ended in the reverse order.
        services.emplace();
        commands.emplace();
        listener.emplace();

        // The registry only to tell the input effect of a file: the movement modes, no effect classes.
        Effect::EffectService::setCatalogue({[](Effect::EffectService& s) { s.registerBuiltinMovements(); }, nullptr});
        // Created after the catalogue is set, and ended in the destructor before the catalogue is
        // cleared, so the service lives entirely under this one catalogue.
        effectService.emplace();
        Effect::EffectService::InputFileProbe probe;
        probe.videoExtensions = [] { return std::vector<std::wstring>{L"mp4", L"png", L"svg"}; };
        probe.audioExtensions = [] { return std::vector<std::wstring>{L"wav"}; };
        // Decides by extension alone, so the media files named in the tests need not exist on
        // disk. An extension without a line here, such as txt, or a known one asked for the other
        // way, such as mp4 as audio, leaves the info at its defaults.
        probe.open = [](const std::wstring& path, bool asVideo) {
            Effect::EffectService::MediaFileInfo info;
            const std::wstring ext = System::FileName::getExtension(path);
            if (asVideo && ext == L"mp4") info = {true, true, 300, true};
            if (asVideo && (ext == L"png" || ext == L"svg")) info = {true, true, 1, false};
            if (!asVideo && ext == L"wav") info = {true, false, 0, true};
            return info;
        };
        Effect::EffectService::setInputFileProbe(std::move(probe));

        auto& hooks = Edit::ViewCommandHooks::instance();
        // Looks the file up by its stem, so clip.mp4 is found under "clip" whatever its folder or
        // extension. Failed lookups are counted too, and they leave info untouched. A test makes a
        // file unreadable simply by not entering it in the map, as with broken.mp4.
        hooks.getMediaFile = [this](const std::wstring& path, MediaInformation& info) {
            ++mediaLookups;
            const auto found = media.find(System::FileName::getStem(path));
            if (found == media.end()) return false;
            info = found->second;
            return true;
        };
        Edit::CommandDialogs::instance().postedError = [this](const std::wstring& text) { errors.push_back(text); };
        // Keeps what the command proposed before any answer is given, then accepts or cancels
        // without changing a value. A scene created after this dialog therefore has to carry
        // exactly the proposed settings.
        projectCommands().dialogs.sceneDialog = [this](const std::wstring& title, bool, Edit::SceneSettings& values) {
            proposed = values;
            sceneDialogTitle = title;
            return answerScene;
        };

        // The handlers are added once the services and the commands exist. They only note what
        // arrives, so a test can check the number of events as well as their values.
        auto& events = services->eventService();
        events.addListener(events.changeFrameHandlers, &*listener, [this](int frame) { frameEvents.push_back(frame); });
        events.addListener(events.updateObjectHandlers, &*listener,
                           [this](std::shared_ptr<Edit::Object>&) { ++objectEvents; });
        events.addListener(events.changeSceneHandlers, &*listener, [this](int id) { sceneEvents.push_back(id); });
        events.addListener(events.changeSelectObjectHandlers, &*listener, [this] { ++selectionEvents; });
        // Drops whatever the setup logged, so that infoLines() holds only what the test's own
        // commands wrote.
        log.clear();
    }
    // The hooks, dialogs and input probe go first: several of their lambdas capture this fixture
    // and would otherwise be left in singletons pointing at a destroyed object. The view options
    // are reset here as well, so a grid switched on by one test is not still on in the next.
    ~ViewCommands() override {
        Edit::ViewCommandHooks::instance().reset();
        Edit::CommandDialogs::instance().reset();
        Edit::ViewOptions::instance().reset();
        Effect::EffectService::setInputFileProbe({});
        effectService.reset();
        Effect::EffectService::setCatalogue({});
        listener.reset();
        commands.reset();
        services.reset();
        System::FileName::clearVariableList();
    }

    Edit::EditService& edit() { return services->edit(); }
    Edit::Scene& scene() { return services->scene(); }
    Edit::ProjectCommands& projectCommands() { return *System::Singleton<Edit::ProjectCommands>::instance(); }
    bool canUndo() { return services->undo().canUndo(); }

    // Puts an object straight into the scene instead of going through a command, so the setup
    // leaves no undo step behind that canUndo() would report. The lanes are refreshed by hand
    // afterwards because the commands find objects by layer through them.
    std::shared_ptr<Edit::Object> addObject(const wchar_t* effect, std::int32_t layer, std::int32_t start,
                                            std::int32_t end) {
        auto object = scene().createObject(effect, layer, start, end);
        scene().updateLayerLanes();
        return object;
    }
    // Joins place and message with one space, so an expected line reads like
    // "Edit::EditCommand::setGridXY set xy grid enable=1". Entries of other types are left out,
    // which means an empty result says nothing about warnings or errors.
    std::vector<std::string> infoLines() const {
        std::vector<std::string> lines;
        for (const auto& entry : log.ofType("INFO")) lines.push_back(entry.place + " " + entry.message);
        return lines;
    }

    ::Test::TempDir dir;
    ::Test::LogCapture log;
    // As a plain member it exists before the constructor body runs and is destroyed after the
    // destructor body has ended the services, so the effect prototypes outlive the scenes that use
    // them.
    EditTest::TestRegistry registry;
    std::optional<EditTest::Services> services;
    // The scene commands as the program reaches them: through their singleton.
    std::optional<System::Singleton<Edit::ProjectCommands>> commands;
    // The key under which the handlers are registered. It is ended before the services that hold
    // those handlers.
    std::optional<Event::EventInstance> listener;
    System::Config::DocumentReference config;
    std::optional<Effect::EffectService> effectService;

    // Media information by file stem.
    std::map<std::wstring, MediaInformation> media;
    // Counts the calls to the media information hook, so a test can also show that a file was
    // never looked up.
    int mediaLookups = 0;
    std::vector<std::wstring> errors;
    // Empty until the scene dialog is asked for, so has_value() tells whether a command got that
    // far.
    std::optional<Edit::SceneSettings> proposed;
    std::wstring sceneDialogTitle;
    // The dialog's answer: true accepts the proposed settings, false cancels.
    bool answerScene = true;

    std::vector<int> frameEvents;
    std::vector<int> sceneEvents;
    int objectEvents = 0;
    int selectionEvents = 0;
};

// ---- Section moves ---------------------------------------------------------------------------------

// The focus object runs 10..60 with points at 20 and 40; another object keeps the scene 100 frames long.
TEST_F(ViewCommands, SectionMovesGoToTheNeighbouringPointOrDoNothing) {
    addObject(L"図形", 1, 0, 100);
    auto focus = addObject(L"図形", 0, 10, 60);
    // Section points are stored as offsets from the object's start, so with a start of 10 the
    // values 10 and 30 mean frames 20 and 40.
    focus->sections = {10, 30};
    scene().setFocusObjectValue(focus);

    // The stops are 10, 20, 40 and 60. Next takes the first stop after the cursor and previous the
    // last one before it, so 39 goes to 40 but 40 goes on to 60. A cursor outside the object is
    // brought to the nearer edge even against the command's direction: next from 70 goes back to
    // 60, and previous from 5 goes forward to 10. Nothing happens only when next starts on 60 or
    // previous on 10.
    const struct {
        bool next;
        int cursor;
        int expected;  // -1: nothing happens (no cursor event)
    } cases[] = {
        {true, 5, 10},   {true, 10, 20},  {true, 15, 20},  {true, 20, 40},  {true, 39, 40},
        {true, 40, 60},  {true, 45, 60},  {true, 60, -1},  {true, 70, 60},  {false, 70, 60},
        {false, 60, 40}, {false, 45, 40}, {false, 40, 20}, {false, 30, 20}, {false, 20, 10},
        {false, 15, 10}, {false, 11, 10}, {false, 10, -1}, {false, 5, 10},
    };
    const auto counter = Edit::EditService::editCounter;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.next ? "next" : "previous") + " from " + std::to_string(c.cursor));
        // The cursor is written directly, without a command, so it raises no frame event. Clearing
        // the list then removes only what the case before left there.
        scene().cursorFrame.store(c.cursor);
        frameEvents.clear();
        c.next ? EditCommand::moveToNextSection() : EditCommand::moveToPreviousSection();
        if (c.expected < 0) {
            EXPECT_EQ(scene().getCursorFrame(), c.cursor);
            EXPECT_TRUE(frameEvents.empty());
        } else {
            EXPECT_EQ(scene().getCursorFrame(), c.expected);
            // Exactly one event per move, carrying the frame that was reached.
            EXPECT_EQ(frameEvents, (std::vector<int>{c.expected}));
        }
        EXPECT_EQ(scene().getFocusObject(), focus);
    }
    // Cursor moves are no edits.
    EXPECT_EQ(Edit::EditService::editCounter, counter);
    EXPECT_FALSE(canUndo());
    EXPECT_TRUE(infoLines().empty());
}

TEST_F(ViewCommands, NextSectionInTheLastSectionGoesToTheEndThenStops) {
    auto focus = addObject(L"図形", 0, 0, 50);
    focus->sections = {25};
    scene().setFocusObjectValue(focus);
    // Frame 30 lies past the only point at 25, so no section point is left ahead and the object's
    // last frame is the next stop.
    scene().cursorFrame.store(30);
    EditCommand::moveToNextSection();
    EXPECT_EQ(scene().getCursorFrame(), 50);
    EditCommand::moveToNextSection();
    EXPECT_EQ(scene().getCursorFrame(), 50);
    // Two calls but one event: the second finds the cursor already on the end and does not
    // announce it again.
    EXPECT_EQ(frameEvents, (std::vector<int>{50}));
}

TEST_F(ViewCommands, SectionMovesWithoutFocusObjectDoNothing) {
    addObject(L"図形", 0, 10, 60);
    // The cursor stands inside the object 10..60, which shows that an object under the cursor does
    // not take the place of the focus object.
    scene().cursorFrame.store(30);
    EditCommand::moveToNextSection();
    EditCommand::moveToPreviousSection();
    EXPECT_EQ(scene().getCursorFrame(), 30);
    EXPECT_TRUE(frameEvents.empty());
}

// ---- Move to time --------------------------------------------------------------------------------------

TEST_F(ViewCommands, MoveToTimeAsksFromTheCursorAndMovesOnlyOnOk) {
    // This object makes the scene 100 frames long, the limit that the answer of 5000 runs into
    // below.
    addObject(L"図形", 0, 0, 100);
    // A rate other than the usual 30, so the check on the request can tell the scene's own rate
    // from a default.
    scene().videoRate = 24;
    scene().cursorFrame.store(12);
    Edit::FrameLengthRequest asked;
    std::optional<int> answer = 42;
    // Copies the request before writing to it, so the test sees what the dialog was opened with.
    // The answer is captured by reference: changing it between calls changes the next reply, and
    // an empty one acts as Cancel.
    Edit::CommandDialogs::instance().frameLengthDialog = [&](Edit::FrameLengthRequest& request) {
        asked = request;
        if (!answer) return false;
        request.frames = *answer;
        return true;
    };

    EditCommand::moveToTime();
    EXPECT_EQ(asked.title, L"指定時間に移動");
    EXPECT_EQ(asked.frames, 12);
    EXPECT_EQ(asked.videoRate, 24);
    EXPECT_EQ(scene().getCursorFrame(), 42);

    // Beyond the scene the cursor stops at its length.
    answer = 5000;
    EditCommand::moveToTime();
    EXPECT_EQ(scene().getCursorFrame(), 100);

    // From here on the dialog is cancelled. The events of the two moves above are cleared so that
    // an empty list proves the cancelled call sent none.
    answer.reset();
    frameEvents.clear();
    EditCommand::moveToTime();
    EXPECT_EQ(scene().getCursorFrame(), 100);
    EXPECT_TRUE(frameEvents.empty());
    EXPECT_FALSE(canUndo());
}

// ---- Scene from a media file ----------------------------------------------------------------------------

TEST_F(ViewCommands, SceneFromMediaFileProposesTheFilesSizeAndRates) {
    // Differs from every sample rate in the map, so the icon case below shows that a file without
    // sound takes this value from the current scene.
    scene().audioRate = 44100;
    // The values are the kind flags, width, height, frame rate, its scale and the sample rate.
    // 30000 over 1001 is about 29.97 frames per second, and both numbers have to reach the scene
    // unrounded.
    media[L"clip"] = {MediaInformation::kVideo | MediaInformation::kAudio, 640, 360, 30000, 1001, 48000};
    media[L"voice"] = {MediaInformation::kAudio, 0, 0, 0, 0, 22050};
    media[L"icon"] = {MediaInformation::kVideo, 10, 10, 5, 1, 0};  // never read: SVG sizes are fixed
    // Inputs that take the dropped file, as the program's own do.
    std::vector<std::wstring> drops;
    using E = Effect::EffectBase;
    // The plain test inputs refuse a dropped file, which would make every creation below fail, so
    // they are replaced by inputs that accept it and note its path.
    for (const EditTest::EffectDeclaration& input :
         {EditTest::EffectDeclaration{L"動画ファイル", E::kInput, E::kVideoAudio, E::kVideoAudio},
          EditTest::EffectDeclaration{L"音声ファイル", E::kInput, E::kAudio, E::kAudio},
          EditTest::EffectDeclaration{L"画像ファイル", E::kInput, E::kVideo, E::kVideo},
          EditTest::EffectDeclaration{L"図形", E::kInput, E::kVideo, E::kVideo}})
        registry.entry(input.name).prototype = std::make_shared<DropRecordingEffect>(input, &drops);

    // A sound file has no picture size, so its scene is offered 32 by 32 at a rate of 1/1, with
    // the file's 22050 as sample rate. The SVG is offered 256 by 256 without a lookup, so neither
    // the 10 by 10 nor the rate of 5 in its map entry may turn up.
    const struct {
        const wchar_t* file;
        int width, height, rate, scale, audioRate;
        int lookups;
    } cases[] = {
        {L"clip.mp4", 640, 360, 30000, 1001, 48000, 1},
        {L"voice.wav", 32, 32, 1, 1, 22050, 1},
        {L"icon.SVG", 256, 256, 1, 1, 44100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.file));
        // Each drop starts from the root scene, whose sample rate an audio-less file keeps.
        projectCommands().scenes.setCurrentScene(0);
        // Without this, a case whose dialog never opened would be compared with the proposal of
        // the case before it.
        proposed.reset();
        mediaLookups = 0;
        const std::wstring path = wide(dir.path() / "media") + L"/" + c.file;
        ASSERT_TRUE(edit().createSceneFromMediaFile(path, -1));
        ASSERT_TRUE(proposed.has_value());
        EXPECT_EQ(sceneDialogTitle, L"シーンを作成");
        EXPECT_EQ(proposed->name, System::FileName::getStem(c.file));
        EXPECT_EQ(proposed->width, c.width);
        EXPECT_EQ(proposed->height, c.height);
        EXPECT_EQ(proposed->videoRate, c.rate);
        EXPECT_EQ(proposed->videoScale, c.scale);
        EXPECT_EQ(proposed->audioRate, c.audioRate);
        EXPECT_EQ(proposed->background, (std::array<float, 4>{0, 0, 0, 0}));
        EXPECT_EQ(mediaLookups, c.lookups);
        // The new scene has become the current one, since the root scene has id 0.
        EXPECT_NE(scene().id, 0u);
        EXPECT_EQ(scene().name, proposed->name);
        EXPECT_EQ(scene().width, c.width);
    }
    // One drop for each of the three files, so no input was asked twice.
    EXPECT_EQ(drops.size(), 3u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ViewCommands, SceneFromMediaFilePutsTheFileOnLayerZeroOfTheNewScene) {
    std::vector<std::wstring> drops;
    // An input that accepts the drop is needed here, because a refusal would undo the whole
    // creation. The shared list then shows which path reached it.
    registry.entry(L"動画ファイル").prototype = std::make_shared<DropRecordingEffect>(
        EditTest::EffectDeclaration{L"動画ファイル", Effect::EffectBase::kInput, Effect::EffectBase::kVideoAudio,
                                    Effect::EffectBase::kVideoAudio},
        &drops);
    media[L"clip"] = {MediaInformation::kVideo, 1280, 720, 25, 1, 0};
    const std::wstring path = wide(dir.path() / "clip.mp4");

    ASSERT_TRUE(edit().createSceneFromMediaFile(path, -1));
    Edit::Scene& created = scene();
    // The root scene is 0, so the first scene made gets id 1. The first scene event has to name
    // it; later events are not checked.
    EXPECT_EQ(created.id, 1u);
    EXPECT_EQ(sceneEvents.front(), 1);
    ASSERT_EQ(created.getLayerLane(0).objects.size(), 1u);
    const auto& object = created.getLayerLane(0).objects.front();
    EXPECT_EQ(object->start, 0);
    ASSERT_FALSE(object->effects.empty());
    EXPECT_EQ(std::wstring(object->effects.front()->name), L"動画ファイル");
    EXPECT_EQ(drops, (std::vector<std::wstring>{path}));
    // The root scene is untouched.
    EXPECT_TRUE(Edit::SceneCommands::isEmptyScene(*edit().project.findScene(0)));
}

TEST_F(ViewCommands, SceneFromMediaFileFailsWithoutInputEffectMediaInformationOrConsent) {
    media[L"clip"] = {MediaInformation::kVideo, 640, 360, 30, 1, 0};
    const std::wstring folder = wide(dir.path()) + L"/";
    // The first two cases fail over the file itself and post an error: the probe knows no txt, and
    // broken.mp4 is recognised as a video but has no entry in the map. The other two stay silent,
    // since the user cancelled or the input is expected to speak for itself.
    const struct {
        const char* what;
        std::wstring path;
        bool consent;
        bool error;
    } cases[] = {
        {"no input effect", folder + L"notes.txt", true, true},
        {"no media information", folder + L"broken.mp4", true, true},
        {"scene dialog cancelled", folder + L"clip.mp4", false, false},
        // The test input answers a drop with a refusal (and would have shown its own box).
        {"input refuses the file", folder + L"clip.mp4", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        answerScene = c.consent;
        EXPECT_FALSE(edit().createSceneFromMediaFile(c.path, -1));
        ASSERT_EQ(errors.size(), c.error ? 1u : 0u);
        // The refusal names the file after its first line.
        if (c.error) {
            // rfind with position 0 can only match at the very start, so this is a prefix test;
            // the message may go on after the path.
            EXPECT_EQ(errors[0].rfind(L"このファイルには対応していません\n\n" + c.path, 0), 0u);
        }
        // Wherever the creation stopped, the project is back to one empty root scene, and nothing
        // counts as modified, so closing would not ask to save.
        EXPECT_EQ(edit().project.scenes.size(), 1u);
        EXPECT_EQ(scene().id, 0u);
        EXPECT_TRUE(Edit::SceneCommands::isEmptyScene(scene()));
        EXPECT_EQ(services->undo().modified, 0);
    }
}

// ---- Scene fitted to a dropped video ----------------------------------------------------------------------

TEST_F(ViewCommands, DroppedVideoOnAnEmptyTimelineGivesTheSceneItsSizeAndRates) {
    edit().options().adjustSceneByDropFile = 1;
    // Media information carries no background, so a value unlike the default shows that fitting
    // the scene leaves it alone.
    scene().background = {0.5f, 0.5f, 0.5f, 1.0f};
    media[L"clip"] = {MediaInformation::kVideo | MediaInformation::kAudio, 1280, 720, 24000, 1001, 96000};
    const std::wstring path = wide(dir.path() / "clip.mp4");
    const auto counter = Edit::EditService::editCounter;
    ASSERT_EQ(services->undo().modified, 0);

    ASSERT_TRUE(EditCommand::adjustSceneByDropFiles({path}));
    EXPECT_EQ(scene().width, 1280);
    EXPECT_EQ(scene().height, 720);
    EXPECT_EQ(scene().videoRate, 24000);
    EXPECT_EQ(scene().videoScale, 1001);
    EXPECT_EQ(scene().audioRate, 96000);
    EXPECT_EQ(scene().background, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}));
    // A single event for scene 0: the existing scene was changed in place and no other scene was
    // made.
    EXPECT_EQ(sceneEvents, (std::vector<int>{0}));
    EXPECT_EQ(Edit::EditService::editCounter, counter + 1);
    EXPECT_FALSE(canUndo());
    EXPECT_EQ(services->undo().modified, 1) << "no undo step, yet a close must still ask to save the fitted scene";
    // The text is compared letter for letter, so it has to change together with the program's
    // message.
    EXPECT_EQ(infoLines(), (std::vector<std::string>{"Edit::EditService::updateSceneSetting update scnene setting"}));

    // The dropped object follows on the fitted scene.
    EditCommand::createObject(L"動画ファイル", 0, 0, EditCommand::dropRequest(&path));
    EXPECT_EQ(scene().width, 1280);
}

TEST_F(ViewCommands, DropsThatDoNotQualifyLeaveTheSceneSettings) {
    media[L"clip"] = {MediaInformation::kVideo, 1280, 720, 24, 1, 0};
    media[L"voice"] = {MediaInformation::kAudio, 0, 0, 0, 0, 8000};
    media[L"still"] = {MediaInformation::kVideo, 800, 600, 1, 1, 0};
    const std::wstring clip = wide(dir.path() / "clip.mp4");
    // Each row breaks one condition for fitting the scene. The sound and image files do have media
    // information, so they are turned down for their kind and not for want of data, and clip.mp4
    // would qualify on its own if no second file came with it.
    const struct {
        const char* what;
        std::vector<std::wstring> files;
        bool setting;
        bool occupied;
    } cases[] = {
        {"two files at once", {clip, wide(dir.path() / "other.mp4")}, true, false},
        {"setting off", {clip}, false, false},
        {"scene holds an object", {clip}, true, true},
        {"audio file", {wide(dir.path() / "voice.wav")}, true, false},
        {"image file", {wide(dir.path() / "still.png")}, true, false},
        {"video without media information", {wide(dir.path() / "lost.mp4")}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit().options().adjustSceneByDropFile = c.setting ? 1 : 0;
        std::shared_ptr<Edit::Object> object;
        // The object sits on layer 3, although a drop would go to layer 0: an object on any layer
        // is enough to make the scene count as occupied.
        if (c.occupied) object = addObject(L"図形", 3, 0, 9);
        const auto counter = Edit::EditService::editCounter;
        EXPECT_FALSE(EditCommand::adjustSceneByDropFiles(c.files));
        // The size and rate of a fresh scene. A clip taken by mistake would have made them 1280
        // and 24.
        EXPECT_EQ(scene().width, 1920);
        EXPECT_EQ(scene().videoRate, 30);
        EXPECT_EQ(Edit::EditService::editCounter, counter);
        if (object) {
            // Takes the object out again and refreshes the lanes. Otherwise the following cases
            // would be turned down for an occupied scene and would no longer test their own
            // condition.
            scene().detachObject(*object);
            scene().updateLayerLanes();
        }
    }
    // The list is not cleared between cases, so this covers the whole table at once.
    EXPECT_TRUE(sceneEvents.empty());
    EXPECT_EQ(services->undo().modified, 0);
}

TEST_F(ViewCommands, UnusableVideoValuesAreNotTaken) {
    // A size outside what a scene can have is brought into range; a zero rate or scale keeps the scene's.
    media[L"tiny"] = {MediaInformation::kVideo, 16, 20000, 0, 0, 0};
    // Calls the fitting step directly, past the checks that adjustSceneByDropFiles makes on the
    // files, the option and the scene.
    edit().updateSceneSetting(wide(dir.path() / "tiny.mp4"));
    EXPECT_EQ(scene().width, Edit::SceneSettings::kMinSize);
    EXPECT_EQ(scene().height, Edit::SceneSettings::kMaxSize);
    EXPECT_EQ(scene().videoRate, 30);
    EXPECT_EQ(scene().videoScale, 1);
}

// A reader (an input plug-in above all) may claim rates no scene can be saved with: the fitted scene keeps
// its own, and the scene made from the file is offered the defaults instead.
TEST_F(ViewCommands, RatesNoSceneCanHaveAreNotTaken) {
    // The rows sit on both sides of each limit. 1000001 over 1000 is 1000.001 frames per second
    // and is turned down, while 1000 over 1 is taken; 1 over 1001 is too slow, while 1 over 1000
    // is just allowed. A 0 in the expected columns means the file's value was not used. In the row
    // with 3072001 samples the rate of 25 is still taken, so frame rate and sample rate are judged
    // separately.
    const struct {
        const char* what;
        MediaInformation info;
        int rate, scale, audioRate;  // what the fitted scene and the offered scene get
    } cases[] = {
        {"too fast", {MediaInformation::kVideo, 640, 360, 1000001, 1000, 0}, 0, 0, 0},
        {"too slow", {MediaInformation::kVideo, 640, 360, 1, 1001, 0}, 0, 0, 0},
        {"the fastest", {MediaInformation::kVideo, 640, 360, 1000, 1, 0}, 1000, 1, 0},
        {"the slowest", {MediaInformation::kVideo, 640, 360, 1, 1000, 0}, 1, 1000, 0},
        {"sampled too fast", {MediaInformation::kVideo | MediaInformation::kAudio, 640, 360, 25, 1, 3072001}, 25, 1, 0},
        {"sampled at the highest",
         {MediaInformation::kVideo | MediaInformation::kAudio, 640, 360, 25, 1, 3072000},
         25,
         1,
         3072000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        media[L"odd"] = c.info;
        const std::wstring path = wide(dir.path() / "odd.mp4");

        projectCommands().scenes.setCurrentScene(0);
        // Restores the scene's own rates, because the case before may have replaced them with the
        // file's and the fallback checks below need known values.
        scene().videoRate = 30;
        scene().videoScale = 1;
        scene().audioRate = 44100;
        edit().updateSceneSetting(path);
        EXPECT_EQ(scene().width, 640);
        EXPECT_EQ(scene().videoRate, c.rate ? c.rate : 30);
        EXPECT_EQ(scene().videoScale, c.scale ? c.scale : 1);
        EXPECT_EQ(scene().audioRate, c.audioRate ? c.audioRate : 44100);

        proposed.reset();
        // Cancelling still records the proposal, so it can be compared while no new scene is made
        // and the next case finds the same project.
        answerScene = false;
        EXPECT_FALSE(edit().createSceneFromMediaFile(path, -1));
        ASSERT_TRUE(proposed.has_value());
        EXPECT_EQ(proposed->width, 640);
        // The fallbacks differ here: the fitted scene kept its 30, while the offered scene starts
        // from 1 over 1. The sample rate falls back to the current scene's 44100 in both.
        EXPECT_EQ(proposed->videoRate, c.rate ? c.rate : 1);
        EXPECT_EQ(proposed->videoScale, c.scale ? c.scale : 1);
        EXPECT_EQ(proposed->audioRate, c.audioRate ? c.audioRate : 44100);
    }
}

// ---- View aids ---------------------------------------------------------------------------------------------

TEST_F(ViewCommands, ViewTogglesSetTheirOptionAndRedrawWithoutUndo) {
    auto& options = Edit::ViewOptions::instance();
    // Pairs each command with the option it has to set and the line it has to log, so a command
    // wired to a neighbour's option fails in its own row.
    const struct {
        void (*command)(bool);
        std::atomic<std::uint8_t>* option;
        const char* line;  // with "%d" for the value
    } cases[] = {
        {&EditCommand::setGridXY, &options.gridXY, "Edit::EditCommand::setGridXY set xy grid enable=%d"},
        {&EditCommand::setCameraGrid, &options.cameraGrid,
         "Edit::EditCommand::setCameraGrid set camera grid enable=%d"},
        {&EditCommand::setCameraFreeView, &options.cameraFreeView,
         "Edit::EditCommand::setCameraFreeView set camera free view enable=%d"},
        {&EditCommand::setVisibleClippingObjectView, &options.visibleClippingObject,
         "Edit::EditCommand::setVisibleClippingObjectView set visible clipping object enable=%d"},
    };
    const std::string before = EditTest::serialize(scene());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // On first and then off, so both logged values are seen and the option is back at 0 for
        // the sum below.
        for (const bool enable : {true, false}) {
            log.clear();
            objectEvents = 0;
            const auto counter = Edit::EditService::editCounter;
            c.command(enable);
            EXPECT_EQ(c.option->load(), enable ? 1 : 0);
            std::string line = c.line;
            line.replace(line.find("%d"), 2, enable ? "1" : "0");
            EXPECT_EQ(infoLines(), (std::vector<std::string>{line}));
            // A toggle asks for one redraw and counts as one edit for the counter, although the
            // scene itself stays as it was.
            EXPECT_EQ(objectEvents, 1);
            EXPECT_EQ(Edit::EditService::editCounter, counter + 1);
        }
        // Only its own option moved.
        int on = 0;
        // The row's own option is already off again, so any remainder in this sum comes from
        // another option that was left on.
        for (const auto* other :
             {&options.gridXY, &options.cameraGrid, &options.cameraFreeView, &options.visibleClippingObject})
            on += other->load();
        EXPECT_EQ(on, 0);
    }
    EXPECT_EQ(EditTest::serialize(scene()), before);
    EXPECT_FALSE(canUndo());
}

// ---- Object text -------------------------------------------------------------------------------------------

TEST_F(ViewCommands, EditObjectTextStartsTheTextWindowOnOneTextObject) {
    std::vector<Edit::TextTarget> started;
    Edit::ViewCommandHooks::instance().beginTextEdit = [&](const Edit::TextTarget& t) { started.push_back(t); };
    auto text = addObject(L"テキスト", 0, 0, 9);
    auto figure = addObject(L"図形", 1, 0, 9);
    // The focus starts on the other object, so the check below shows that the command moved it to
    // the text.
    scene().setFocusObjectValue(figure);

    // Selecting with false raises no selection event, so the single event counted below comes from
    // the command emptying the selection.
    edit().selectObject(text, false);
    EditCommand::editObjectText();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].object, text);
    EXPECT_EQ(started[0].effect, text->effects.front());
    // Compares addresses: the window is given the effect's own text item, so an edit made there
    // would reach the object and not a copy.
    EXPECT_EQ(started[0].item, EditTest::as(text->effects.front()).text.get());
    EXPECT_EQ(scene().getFocusObject(), text);
    EXPECT_TRUE(scene().selection.objects.empty());
    EXPECT_EQ(selectionEvents, 1);

    // The focus object alone is the target when nothing is selected.
    started.clear();
    scene().setFocusObjectValue(text);
    EditCommand::editObjectText();
    EXPECT_EQ(started.size(), 1u);
    EXPECT_FALSE(canUndo());
}

TEST_F(ViewCommands, EditObjectTextNeedsExactlyOneTextObject) {
    int started = 0;
    Edit::ViewCommandHooks::instance().beginTextEdit = [&](const Edit::TextTarget&) { ++started; };
    auto text = addObject(L"テキスト", 0, 0, 9);
    auto other = addObject(L"テキスト", 1, 0, 9);
    auto figure = addObject(L"図形", 2, 0, 9);

    // Two targets: nothing at all, the selection stays.
    edit().selectObject(text, false);
    edit().selectObject(other, false);
    EditCommand::editObjectText();
    EXPECT_EQ(scene().selection.objects.size(), 2u);
    EXPECT_EQ(selectionEvents, 0);

    // One object that is no text: the selection goes, the focus stays.
    edit().clearSelection(false);
    // The focus is on a text object while a figure is selected. The selection decides, so the
    // command must not fall back to the focus and open the text window on it.
    scene().setFocusObjectValue(text);
    edit().selectObject(figure, false);
    EditCommand::editObjectText();
    EXPECT_TRUE(scene().selection.objects.empty());
    EXPECT_EQ(selectionEvents, 1);
    EXPECT_EQ(scene().getFocusObject(), text);
    EXPECT_EQ(started, 0);
    // The lookup behind the command gives an empty target both for an object without text and for
    // no object at all, so a caller can test the result without checking for null first.
    EXPECT_FALSE(Edit::ViewCommands::findTextTarget(figure));
    EXPECT_FALSE(Edit::ViewCommands::findTextTarget(nullptr));
}

// ---- Refresh ---------------------------------------------------------------------------------------------

TEST_F(ViewCommands, RefreshAllDiscardsCachesWithoutChangingTheModelOrUndo) {
    auto object = addObject(L"図形", 0, 0, 9);
    {
        // A real edit, so that the history holds one step which a refresh could wrongly drop, undo
        // or add to. The object is pushed before its end changes, because the step has to keep the
        // old end of 9. The braces close the section, and with it the edit, before the checks
        // start.
        edit().beginEdit();
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.openUndoGroup().pushObjectUpdate(object);
        object->end = 19;
        section.refreshLanes = 1;
    }
    ASSERT_TRUE(canUndo());
    const std::size_t steps = scene().undoHistory.steps.size();
    const std::string before = EditTest::serialize(scene());

    // Every hook adds its name, which lets one comparison check that each ran once and in the
    // right order. The hooks refer to locals of this test, so they must not be called after it;
    // the fixture's destructor resets them.
    std::vector<std::string> calls;
    auto& hooks = Edit::ViewCommandHooks::instance();
    hooks.clearCaches = [&] {
        calls.push_back("caches");
        EXPECT_EQ(Edit::EditService::getSectionCount(), 1);  // inside the section
    };
    hooks.clearFileCache = [&] { calls.push_back("files"); };
    hooks.advanceMediaInfoGeneration = [&] {
        calls.push_back("generation");
        // Replacing the hook means the real counter moves only through this call, so the rise of
        // one checked below shows that the hook ran a single time.
        Effect::InputMovieEffect::advanceInformationGeneration();
    };
    hooks.registerScriptFiles = [&] { calls.push_back("scripts"); };
    hooks.callClearCacheHandlers = [&](Edit::UpdateSection& section) {
        calls.push_back("plug-ins");
        EXPECT_EQ(section.scene.get(), &scene());
    };
    // Both counters are static and keep their values from earlier tests, so only the difference to
    // these readings can be checked.
    const std::uint32_t generation = Effect::InputMovieEffect::informationGeneration();
    const auto counter = Edit::EditService::editCounter;

    edit().refreshAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"caches", "files", "generation", "scripts", "plug-ins"}));
    EXPECT_EQ(Effect::InputMovieEffect::informationGeneration(), generation + 1);
    EXPECT_EQ(EditTest::serialize(scene()), before);
    EXPECT_EQ(scene().undoHistory.steps.size(), steps);
    // Together with the unchanged number of steps this shows that the earlier edit can still be
    // undone and was not itself undone by the refresh.
    EXPECT_EQ(scene().undoHistory.undone, 0u);
    EXPECT_EQ(objectEvents, 1);
    EXPECT_EQ(Edit::EditService::editCounter, counter + 1);
    EXPECT_TRUE(infoLines().empty());
}

TEST_F(ViewCommands, AFailingClearCacheHandlerLeavesThroughAClosedSection) {
    // This hook runs last in a refresh and while the section is open, so a throw from it has to
    // unwind through that section.
    Edit::ViewCommandHooks::instance().callClearCacheHandlers = [](Edit::UpdateSection&) {
        throw std::runtime_error("plug-in crashed");
    };
    EXPECT_THROW(edit().refreshAll(), std::runtime_error);
    EXPECT_EQ(Edit::EditService::getSectionCount(), 0);
    // The update event goes out once even though the refresh failed, the same number as after a
    // successful one.
    EXPECT_EQ(objectEvents, 1);
    // The lock is free again.
    EditCommand::setGridXY(true);
    EXPECT_EQ(Edit::ViewOptions::instance().gridXY.load(), 1);
}

}  // namespace
