// Edit sections: what the close does and in which order, which events it raises, failures that still
// commit and unlock, a close that reports and a destructor that only logs, handlers that open sections of
// their own, and the edit service's settings.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "edit/EditReadSection.h"
#include "edit/SettingRefresh.h"
#include "edit/UpdateSection.h"
#include "support/LogCapture.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "system/IniFile.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace {

using Edit::UpdateSection;

// A record whose commit runs a probe and always counts as a change.
class ProbeItem : public Undo::UndoItem {
public:
    // The probe runs inside commit, so what it notes shows the state of the scene and of the lock
    // at that very moment.
    explicit ProbeItem(std::function<void()> probe) : probe_(std::move(probe)) {}
    bool commit() override {
        probe_();
        return true;
    }
    void captureBefore() override {}
    void captureAfter() override {}
    void undo(Edit::UpdateSection&) override {}
    void redo(Edit::UpdateSection&) override {}

private:
    std::function<void()> probe_;
};

// Gives a test an owner to register its handlers under; it adds nothing to its base.
struct Listener : Event::EventInstance {};

// Turns each refresh step and event into one line of a shared log, so a test can compare order and
// content in a single expectation. The setting window and the handlers all write through note(),
// which also marks lines written while the edit lock is held.
class EditSections : public ::testing::Test {
protected:
    EditSections() {
        edit().addSettingRefresh(&window);
        auto& events = services.eventService();
        // The suffix tells whether the event carried an object: "(target)" when the section named
        // one, nothing when the pointer is null.
        events.addListener(events.updateObjectHandlers, &listener, [this](std::shared_ptr<Edit::Object>& o) {
            note(o ? "objectUpdated(target)" : "objectUpdated");
        });
        events.addListener(events.updateLayerHandlers, &listener, [this] { note("layerUpdated"); });
        events.addListener(events.changeSceneHandlers, &listener,
                           [this](int id) { note("sceneChanged " + std::to_string(id)); });
        events.addListener(events.changeFocusObjectHandlers, &listener,
                           [this](std::shared_ptr<Edit::Object>& o) { note(o ? "focus(object)" : "focus(none)"); });
        events.addListener(events.changeFrameHandlers, &listener,
                           [this](int f) { note("frame " + std::to_string(f)); });
        events.addListener(events.changeLayerHandlers, &listener,
                           [this](int l) { note("layer " + std::to_string(l)); });
    }
    // This body runs before the members are destroyed, so the service is still there to drop its
    // pointer to the window, which goes before the services do.
    ~EditSections() override { edit().removeSettingRefresh(&window); }

    Edit::EditService& edit() { return services.edit(); }
    Edit::Scene& scene() { return services.scene(); }
    UpdateSection open() { return edit().beginUpdateSection(); }
    // Whether another thread could take the lock exclusively now.
    bool lockFree() {
        // Trying instead of waiting keeps the probe from blocking; a lock gained is given back at
        // once, so asking leaves no trace.
        if (!edit().editLock.try_lock()) return false;
        edit().editLock.unlock();
        return true;
    }
    // An expected line without " [locked]" therefore also asserts that the step ran after the
    // unlock.
    void note(const std::string& what) { log.push_back(what + (lockFree() ? "" : " [locked]")); }

    EditTest::TestRegistry registry;
    EditTest::Services services;
    Listener listener;
    // The function is merely stored here, so it may use the log although that member is built
    // later.
    EditTest::NotingSettingWindow window{[this](const std::string& step) { note(step); }};
    std::vector<std::string> log;
};

TEST_F(EditSections, ServiceStartsOnTheRootScene) {
    ASSERT_NE(edit().currentScene, nullptr);
    EXPECT_EQ(edit().currentScene->id, 0u);
    EXPECT_EQ(edit().project.displaySceneId, 0u);
    EXPECT_EQ(edit().project.findScene(0), edit().currentScene);
    // The undo service works on the history of the scene itself, which is why the tests below
    // count steps in scene().undoHistory.
    EXPECT_EQ(services.undo().history, &edit().currentScene->undoHistory);
    // The counter is static and keeps growing across the tests of one process, so just a lower
    // bound can be checked.
    EXPECT_GE(Edit::EditService::editCounter, 1u);
    EXPECT_EQ(Edit::heldSectionCount(), 0);
    EXPECT_TRUE(lockFree());
}

// Sets nearly all flags at once, so that the log shows the order in which a single close works
// through them.
TEST_F(EditSections, ClosingRunsLanesUndoUnlockWindowsEventsInThisOrder) {
    const auto object = scene().createObject(L"図形", 0, 0, 9);
    scene().updateLayerLanes();
    {
        UpdateSection section = open();
        EXPECT_EQ(Edit::heldSectionCount(), 1);
        // The object covers frames 0 to 9, so frame 5 finds it on lane 4 only after the lanes have
        // been rebuilt for its new layer. The line noted here proves two things: lanes come before
        // the commit, and the commit comes before the unlock.
        section.openUndoGroup().push(std::make_unique<ProbeItem>([&] {
            // The lanes are in order when the step is committed, under the lock.
            note(scene().getLayerLane(4).findObject(5) == object ? "commit, lanes updated" : "commit, lanes stale");
        }));
        scene().setObjectLayer(object, 4);
        section.refreshLanes = 1;
        // All three are set, yet the expected log has no "refreshSettingValues": a rebuild takes
        // the place of a plain refresh of the values. Set alone, that flag does raise its step, as
        // the next test shows.
        section.resetSettingSection = section.rebuildSetting = section.refreshSettingValues = 1;
        section.refreshTimeSetting = section.refreshColorSetting = section.refreshTextSetting = 1;
        section.notifyObjectUpdated = section.notifyLayerUpdated = section.notifySceneChanged = 1;
        section.notifyFocusChanged = section.notifyCursorFrame = section.notifyCursorLayer = 1;
        // Passed on to the time setting and to the object event, hence the "(target)" in both
        // lines.
        section.targetObject = object;
        section.sceneId = 7;
        // The fields are written directly, without the service's setters. The close still
        // announces 3 and 2, so it reads the cursor from the scene and needs no copy in the
        // section.
        scene().cursorFrame = 3;
        scene().cursorLayer = 2;
    }
    // Just the first line is marked as locked. Windows and events come after the unlock, windows
    // first.
    EXPECT_EQ(log, (std::vector<std::string>{"commit, lanes updated [locked]", "resetSettingSection", "rebuildSetting",
                                             "refreshTimeSetting(target)", "refreshColorSetting", "refreshTextSetting",
                                             "objectUpdated(target)", "layerUpdated", "sceneChanged 7", "focus(none)",
                                             "frame 3", "layer 2"}));
    EXPECT_EQ(Edit::heldSectionCount(), 0);
    // The probe's commit answered true, so the group counts as a change and stays in the history
    // as one step.
    EXPECT_EQ(scene().undoHistory.steps.size(), 1u);
}

// Opens a fresh section for each flag and sets that flag alone, which catches a flag that drags
// another step along. The expectations also fix the defaults: no target object, scene id 0.
TEST_F(EditSections, EachFlagRaisesOnlyItsOwnStep) {
    struct Case {
        // A pointer to member lets one loop body set whichever flag the row names.
        std::uint8_t UpdateSection::*flag;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {&UpdateSection::refreshLanes, {}},
        {&UpdateSection::resetSettingSection, {"resetSettingSection"}},
        {&UpdateSection::rebuildSetting, {"rebuildSetting"}},
        {&UpdateSection::refreshSettingValues, {"refreshSettingValues"}},
        {&UpdateSection::refreshTimeSetting, {"refreshTimeSetting"}},
        {&UpdateSection::refreshColorSetting, {"refreshColorSetting"}},
        {&UpdateSection::refreshTextSetting, {"refreshTextSetting"}},
        {&UpdateSection::notifyObjectUpdated, {"objectUpdated"}},
        {&UpdateSection::notifyLayerUpdated, {"layerUpdated"}},
        {&UpdateSection::notifySceneChanged, {"sceneChanged 0"}},
        {&UpdateSection::notifyFocusChanged, {"focus(none)"}},
        {&UpdateSection::notifyCursorFrame, {"frame 0"}},
        {&UpdateSection::notifyCursorLayer, {"layer 0"}},
    };
    for (const Case& c : cases) {
        // Without this the lines of the earlier rows would pile up and the second row would
        // already fail.
        log.clear();
        {
            UpdateSection section = open();
            section.*c.flag = 1;
        }
        EXPECT_EQ(log, c.expected);
    }
}

// A section costs a lock and an unlock but leaves no step, no event and no open undo group when
// nothing was asked of it.
TEST_F(EditSections, ASectionWithoutFlagsOnlyLocksAndUnlocks) {
    const std::size_t steps = scene().undoHistory.steps.size();
    {
        UpdateSection section = open();
        EXPECT_TRUE(section.isLocked());
        // Checked inside the block, since the section gives the lock back when it leaves scope.
        EXPECT_FALSE(lockFree());
    }
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(lockFree());
    EXPECT_EQ(scene().undoHistory.steps.size(), steps);
    EXPECT_FALSE(services.undo().isGroupOpen());
}

TEST_F(EditSections, DeletingTheFocusObjectDropsItAndSaysSo) {
    const auto object = scene().createObject(L"図形", 1, 0, 9);
    scene().updateLayerLanes();
    edit().setFocusObject(object);
    // Setting the focus has just announced itself with "focus(object)"; the log must start empty
    // to show what the deletion alone raises.
    log.clear();
    {
        UpdateSection section = open();
        // The deletion is recorded while the object is still in the scene; it is detached
        // afterwards.
        section.openUndoGroup().pushObjectDelete(object);
        scene().detachObject(*object);
        section.refreshLanes = 1;
    }
    EXPECT_EQ(scene().getFocusObject(), nullptr);
    // The section never sets notifyFocusChanged, yet one focus event arrives, without the locked
    // mark. Code that deletes the focus object need not raise the flag itself.
    EXPECT_EQ(log, (std::vector<std::string>{"focus(none)"}));
}

TEST_F(EditSections, AnExceptionStillCommitsAndUnlocks) {
    const auto object = scene().createObject(L"図形", 0, 0, 9);
    scene().updateLayerLanes();
    try {
        // The section lives inside the try block, so unwinding destroys it, and with that closes
        // it, before the catch body runs.
        UpdateSection section = open();
        // The update is pushed before the start frame changes, so the record is in the group by
        // the time the exception leaves the block.
        section.openUndoGroup().pushObjectUpdate(object);
        object->start = 5;
        scene().markObjectChanged(*object);
        section.refreshLanes = 1;
        section.notifyObjectUpdated = 1;
        throw std::runtime_error("command failed");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "command failed");
    }
    EXPECT_TRUE(lockFree());
    EXPECT_EQ(Edit::heldSectionCount(), 0);
    ASSERT_EQ(scene().undoHistory.steps.size(), 1u) << "the step holds what was recorded";
    EXPECT_EQ(scene().undoHistory.steps.front().size(), 1u);
    // The flag set before the throw is still honoured. There is no "(target)" because targetObject
    // was left null.
    EXPECT_EQ(log, (std::vector<std::string>{"objectUpdated"}));
}

TEST_F(EditSections, AFailingStepDoesNotStopTheOthersAndCloseReportsIt) {
    auto& events = services.eventService();
    // This second handler runs after the fixture's own on the same event, so "layerUpdated" is
    // logged first and the failure follows.
    events.addListener(events.updateLayerHandlers, &listener, [](void) { throw std::runtime_error("handler failed"); });
    try {
        UpdateSection section = open();
        section.notifyLayerUpdated = 1;
        section.notifyCursorFrame = 1;
        // Closing explicitly is what lets the caller see the failure; leaving it to the destructor
        // would only log it, as the next test shows.
        section.close();
        ADD_FAILURE() << "close reported nothing";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "handler failed");
        // Written straight to the log, after "frame 0": the exception is held back until the
        // remaining steps have run.
        log.push_back("thrown");
    }
    EXPECT_EQ(log, (std::vector<std::string>{"layerUpdated", "frame 0", "thrown"}))
        << "the destructor of the closed section runs nothing again";
    EXPECT_TRUE(lockFree());
}

// The destructor never throws: a section left without close() closes all the same and logs what failed.
TEST_F(EditSections, ASectionLeftWithoutCloseLogsItsFailuresAndThrowsNothing) {
    ::Test::LogCapture errors;
    // Two different steps are made to fail, to tell apart how the first failure and a later one
    // are reported.
    auto& events = services.eventService();
    events.addListener(events.updateLayerHandlers, &listener, [](void) { throw std::runtime_error("layer failed"); });
    events.addListener(events.changeFrameHandlers, &listener, [](int) { throw std::runtime_error("frame failed"); });
    const auto object = scene().createObject(L"図形", 0, 0, 9);
    scene().updateLayerLanes();
    EXPECT_NO_THROW({
        UpdateSection section = open();
        section.openUndoGroup().pushObjectUpdate(object);
        object->start = 5;
        scene().markObjectChanged(*object);
        section.notifyLayerUpdated = 1;
        section.notifyCursorFrame = 1;
    });
    EXPECT_TRUE(lockFree());
    EXPECT_EQ(Edit::heldSectionCount(), 0);
    EXPECT_EQ(scene().undoHistory.steps.size(), 1u) << "the undo step is committed all the same";
    std::vector<std::string> messages;
    // Other log types are left out, so further output of the close cannot disturb the comparison.
    for (const ::Test::LogEntry& entry : errors.ofType("ERROR")) messages.push_back(entry.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"frame failed", "layer failed"}))
        << "the later failure as it happens, the first one when the destructor ends";
}

// Works because events are raised after the unlock. Were the outer section still holding the lock,
// both openings in the handler would throw, as the next test shows for nested sections.
TEST_F(EditSections, HandlersMayOpenSectionsOfTheirOwn) {
    auto& events = services.eventService();
    int opened = 0;
    events.addListener(events.updateObjectHandlers, &listener, [&](std::shared_ptr<Edit::Object>&) {
        {
            Edit::EditReadSection read = edit().beginReadSection();
            EXPECT_EQ(read.scene, edit().currentScene);
        }
        // The read section had to end in its own block first, since an update section cannot be
        // opened while this thread holds a read section. The new section closes when the handler
        // returns, in the middle of the outer close.
        UpdateSection inner = open();
        // Raising the object event here instead would call this handler again, and again from
        // there.
        inner.notifyLayerUpdated = 1;
        ++opened;
    });
    {
        UpdateSection section = open();
        section.notifyObjectUpdated = 1;
    }
    // One call and two log lines: the inner close raises its own event and does not repeat the
    // outer one.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"objectUpdated", "layerUpdated"}));
}

// A second section on the same thread fails with an exception instead of waiting for itself
// forever.
TEST_F(EditSections, ATakenLockIsNotTakenAgainOnTheSameThread) {
    {
        UpdateSection section = open();
        EXPECT_THROW(open(), std::exception);
        EXPECT_THROW(edit().beginReadSection(), std::exception);
        // The two refused attempts leave the count at 1, so they need no clean-up by the caller.
        EXPECT_EQ(Edit::heldSectionCount(), 1);
    }
    {
        Edit::EditReadSection read = edit().beginReadSection();
        EXPECT_EQ(Edit::EditService::getSectionCount(), 1);
        EXPECT_THROW(open(), std::exception);
        // The section object lives on without its lock, so that others can edit in the meantime;
        // it must take the lock again before it goes on reading.
        read.unlock();
        EXPECT_TRUE(lockFree()) << "a waiting reader lets the lock go";
        read.relock();
        // A reader keeps out an exclusive lock just as a writer does, so the probe answers false.
        EXPECT_FALSE(lockFree());
    }
    EXPECT_EQ(Edit::heldSectionCount(), 0);
    EXPECT_TRUE(lockFree());
}

TEST(EditSettings, TheEditGroupRegistersItsKeysWithTheirDefaults) {
    System::Config::DocumentReference document;
    // The text has to be loaded before the services are built, because the options take their
    // values from the document while the service is created.
    document.get().loadMemory("[Edit]\nAutoBackupInterval=9\nCustomMoveFrameA=10f\nProjectWidth=640\n");
    EditTest::TestRegistry registry;
    EditTest::Services services;
    Edit::EditService& edit = services.edit();
    // An assertion that ends the test, since entry 21 is read below and must exist. The names at
    // the front, at 21 and at the back pin the order of the keys.
    ASSERT_EQ(edit.options().config.parameters.size(), 32u);
    EXPECT_STREQ(edit.options().config.name, "Edit");
    EXPECT_STREQ(edit.options().config.parameters.front()->name, "EditResume");
    EXPECT_STREQ(edit.options().config.parameters[21]->name, "MoveFrameFollowFocusObject");
    EXPECT_STREQ(edit.options().config.parameters.back()->name, "MediaRotateDelta");
    EXPECT_EQ(edit.options().autoBackupInterval, 9);
    EXPECT_EQ(edit.options().customMoveFrameA, L"10f");
    // This key is missing from the text, so its default stands, while its neighbour takes "10f"
    // from the document.
    EXPECT_EQ(edit.options().customMoveFrameB, L"1");
    EXPECT_EQ(edit.options().autoBackupFileMax, 20);
    EXPECT_EQ(edit.options().moveFrameFollowFocusObject, 1);
    EXPECT_EQ(edit.options().outputCompleteSoundFile, L"");
    edit.options().mediaMoveDelta = 4;
}

TEST(EditSettings, AreWrittenBackWhenTheServiceGoes) {
    // Declared outside the block so that it outlives the services, which write their options into
    // it as they are destroyed.
    System::Config::DocumentReference document;
    {
        EditTest::TestRegistry registry;
        EditTest::Services services;
        services.edit().options().mediaMoveDelta = 4;
        services.undo().undoMax = 7;
    }
    // The number 4 comes back as the text "4". The undo service stores its limit in a section of
    // its own.
    EXPECT_EQ(document.get().getSection("Edit").findValue("MediaMoveDelta").text.str(), "4");
    EXPECT_EQ(document.get().getSection("Undo").findValue("UndoMax").text.str(), "7");
}

// The edit service's part of a language switch: one edit, the player stopped, the setting windows rebuilt
// and the object panels told, through the translation service that the program creates before it.
TEST(EditServiceLanguage, ALanguageSwitchRebuildsTheSettingWindowsAndTellsTheObjectPanels) {
    // Created before the services and kept after them, so that the same switch can be tried with
    // the edit service and without it.
    std::optional<System::Singleton<Translate::TranslateService>> translateGuard(std::in_place);
    Translate::TranslateService& translate = *System::Singleton<Translate::TranslateService>::instance();
    std::vector<std::string> log;
    {
        EditTest::TestRegistry registry;
        EditTest::Services services;
        EditTest::NotingSettingWindow window(log);
        services.edit().addSettingRefresh(&window);
        services.edit().setPlayerStop([&] { log.push_back("player stopped"); });
        Listener listener;
        auto& events = services.eventService();
        events.addListener(events.updateObjectHandlers, &listener, [&](std::shared_ptr<Edit::Object>& o) {
            log.push_back(o ? "objectUpdated(o)" : "objectUpdated");
        });
        events.addListener(events.changeSceneHandlers, &listener, [&](int) { log.push_back("sceneChanged"); });
        // The counter is static, so the test compares it with its value just before the switch.
        const std::uint64_t edits = Edit::EditService::editCounter;
        translate.applyLanguage();
        EXPECT_EQ(Edit::EditService::editCounter, edits + 1);
        // "sceneChanged" has a handler but no line: the switch tells the object panels without
        // pretending that the scene changed. The object event carries no target.
        EXPECT_EQ(log, (std::vector<std::string>{"player stopped", "rebuildSetting", "refreshTimeSetting",
                                                 "refreshColorSetting", "refreshTextSetting", "objectUpdated"}));
        // The window is destroyed before the services at the end of the block, so the service must
        // forget it first.
        services.edit().removeSettingRefresh(&window);
    }
    // The step went with the edit service.
    log.clear();
    // With the edit service gone, a switch makes no edit and reaches no window, so both the
    // counter and the log stand still.
    const std::uint64_t edits = Edit::EditService::editCounter;
    translate.applyLanguage();
    EXPECT_EQ(Edit::EditService::editCounter, edits);
    EXPECT_TRUE(log.empty());
}

}  // namespace
