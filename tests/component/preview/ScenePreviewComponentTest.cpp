// The scene preview in the installed program: the previewed scene and its fallback to scene 0, frames
// clamped to the scene, the hidden flag the render workers read, a drag that scrubs, a mode-4 stop showing
// its frame through the player's hook, which playback each player bar follows, the scene bar's buttons and
// menu with the mouse, and how both bars lay out their controls.

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "PreviewEditProgramFixture.h"
#include "component/preview/ScenePreviewComponent.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/ProjectCommands.h"
#include "effects/SceneLoad.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Input.h"
#include "render/CacheService.h"
#include "support/LogCapture.h"
#include "support/ProgramState.h"
#include "system/EventService.h"
#include "system/SettingService.h"
#include "system/TranslateService.h"
#include "window/IconShape.h"
#include "window/ToolTips.h"
#include "window/WindowFloating.h"
#include "window/model/PopupMenu.h"

namespace {

using PreviewTest::PreviewProgram;

class ScenePreviewTest : public PreviewProgram {
protected:
    Component::ScenePreviewComponent* showScenePreview() {
        auto* panel = System::Singleton<Component::ScenePreviewComponent>::instance();
        EXPECT_NE(panel, nullptr);
        if (!panel) return nullptr;
        panel->setVisible(true);
        System::Singleton<Window::WindowService>::instance()->updateLayout();
        settle();
        return panel;
    }
    // A left click in the middle of the panel's title bar, in the window that holds the panel.
    static void clickTitleBar(const Component::ScenePreviewComponent& panel, Platform::Ui::WindowHandle window) {
        namespace Testing = Platform::Ui::Testing;
        const Window::ControlRect& bar = panel.title.titleText.controlRect;
        const int x = bar.left + bar.width / 2, y = bar.top + bar.height / 2;
        Testing::sendMouseEvent(window, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(window, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
        Testing::sendMouseEvent(window, Testing::MouseEventKind::Release, x, y, Testing::LeftButton, 0);
        Platform::Ui::processPendingMessages();
    }
    // A scene object of the edited scene on the layer, over start .. start + 99, that shows scene 1 from its
    // start at one second a second (scene 1 at 30 frames a second).
    std::shared_ptr<Edit::Object> sceneObjectShowingSceneOne(std::int32_t layer, std::int32_t start) {
        auto object = Edit::EditCommand::createObject(L"シーン", layer, start);
        EXPECT_TRUE(object);
        if (!object) return object;
        object->end = start + 99;
        auto* load = dynamic_cast<Effect::SceneLoad*>(object->effects.front().get());
        EXPECT_NE(load, nullptr);
        if (!load) return nullptr;
        load->scene.value = 1;
        load->position.setValue(0.0, 0);
        load->position.setValue(100.0, 1);
        return object;
    }
    // A figure over frames 0 .. 1000 of the edited scene, which makes the scene that long.
    std::shared_ptr<Edit::Object> longFigure() {
        const std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", 0, 0);
        if (!object) return object;
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.scene->setObjectLength(*object, 1000);
        section.refreshLanes = 1;
        return object;
    }
};

TEST_F(ScenePreviewTest, ShowsClampedFramesOfThePreviewedSceneAndFallsBackToSceneZero) {
    runWithPreview([this] {
        Edit::EditCommand::createObject(L"図形", 0, 0);  // frames 0 .. the figure's end
        settle();
        EXPECT_EQ(Component::ScenePreviewComponent::hiddenFlag().load(), 1);  // hidden by default
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Component::ScenePreviewComponent::hiddenFlag().load(), 0);
        ASSERT_TRUE(render->video().isScenePreviewShown);
        EXPECT_TRUE(render->video().isScenePreviewShown());
        ASSERT_TRUE(panel->scene());
        EXPECT_EQ(panel->scene()->id, 0u);

        std::vector<int> shown;
        Event::EventInstance listener;
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        events->addListener(events->renderVideoHandlers, &listener, [&shown](int kind, int frame) {
            if (kind == 2) shown.push_back(frame);
        });
        const std::int32_t length = panel->scene()->length;
        panel->requestRenderFrame(length + 50);
        settle();
        EXPECT_EQ(panel->scene()->previewFrame, length);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), length);
        ASSERT_TRUE(panel->preview.bitmap());

        // A drag 25 pixels left from frame 10 shows frame 0, not -15.
        panel->requestRenderFrame(10);
        panel->procLeftDown(5, 5);
        panel->procMouseDrag(-25, 3);
        settle();
        EXPECT_EQ(panel->scene()->previewFrame, 0);
        Platform::Ui::releaseCapture();

        // An id of no scene: scene 0, and the project stores 0.
        edit->project.previewSceneId = 99;
        panel->updateScene();
        EXPECT_EQ(edit->project.previewSceneId, 0u);
        EXPECT_EQ(panel->scene()->id, 0u);

        // Playing the scene preview and stopping it back at the start shows that frame again.
        panel->requestRenderFrame(3);
        settle();
        shown.clear();
        render->player().play(Render::kTaskPlayerScene, false);
        EXPECT_TRUE(scene().playing.load() != 0);
        panel->requestRenderFrame(5);  // the player drives the window now
        render->player().stop(true);
        settle();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), 3);
        EXPECT_EQ(panel->scene()->previewFrame, 3);
        events->unregisterInstance(&listener);

        // A language switch retitles the bar with the scene's name.
        panel->scene()->name = L"改名";
        System::Singleton<Translate::TranslateService>::instance()->applyLanguage();
        EXPECT_EQ(panel->title.titleText.text, L"改名");

        // Narrowed until the scene bar's track bar has no room: no negative track, no thumb left outside the
        // bar to be hit or drawn; widened again, both come back.
        const std::int32_t width = panel->rect[2];
        for (const std::int32_t narrow : {200, 60, 0}) {
            panel->rect[2] = narrow;
            panel->procMove();
            const Control::TrackBarControl& track = panel->navigator.track;
            EXPECT_GE(track.fullRect.width, 0) << narrow;
            EXPECT_GE(track.trackLength, 0) << narrow;
            EXPECT_FALSE(track.thumb.visible) << narrow;
        }
        panel->rect[2] = width;
        panel->procMove();
        EXPECT_GT(panel->navigator.track.trackLength, 0);
        EXPECT_TRUE(panel->navigator.track.thumb.visible);

        panel->setVisible(false);
        EXPECT_FALSE(render->video().isScenePreviewShown());
    });
}

// The window takes the pane's mouse input through the real events: a click starts scene playback and a
// second one stops it where it has got to; a drag scrubs one frame a pixel, clamped at 0; the wheel steps
// a frame (away from the user: back) and zooms with Ctrl; the right click offers the link settings, the
// level meter, the zoom and the window entries in that order, and its choices toggle them.
TEST_F(ScenePreviewTest, TheWindowsOwnMouseInputPlaysScrubsStepsAndTogglesItsLinks) {
    runWithPreview([this] {
        ASSERT_TRUE(longFigure());
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        namespace Testing = Platform::Ui::Testing;
        using Kind = Testing::MouseEventKind;
        const Window::ControlRect& pane = panel->preview.controlRect;
        const int x = pane.left + pane.width / 2, y = pane.top + pane.height / 2;
        const auto click = [&] {
            Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Testing::LeftButton, 0);
            Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Testing::LeftButton, 0);
        };
        Render::MoviePlayer& player = render->player();

        // The edited scene previewed: the preview follows the edit cursor.
        edit->setCurrentFrame(40);
        settle();
        EXPECT_EQ(panel->scene()->previewFrame, 40);

        // A still frame measures its audio level only while the meter is not kept for playback.
        std::vector<int> audioFrames;
        Event::EventInstance listener;
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        events->addListener(events->renderAudioHandlers, &listener, [&audioFrames](int kind, int frame) {
            if (kind == Render::kTaskScenePreview) audioFrames.push_back(frame);
        });
        player.levelMeterOnlyPlayback = 1;
        panel->requestRenderFrame(30);
        settle();
        EXPECT_TRUE(audioFrames.empty());
        player.levelMeterOnlyPlayback = 0;
        panel->requestRenderFrame(20);
        settle();
        EXPECT_EQ(audioFrames, std::vector<int>{20});
        events->unregisterInstance(&listener);

        click();
        ASSERT_TRUE(player.isPlaying());
        EXPECT_EQ(player.mode(), Render::kTaskPlayerScene);
        for (int i = 0; i < 2000 && scene().playPosition.load() < 25; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Platform::Ui::processPendingMessages();
        }
        click();
        settle();
        EXPECT_FALSE(player.isPlaying());
        const std::int32_t reached = scene().playPosition.load();
        EXPECT_GE(reached, 25);
        EXPECT_EQ(panel->scene()->previewFrame, reached);

        // While the edit scene plays, the click pauses that playback instead of being lost.
        player.play(Render::kTaskPlayerEdit, false);
        ASSERT_TRUE(player.isPlaying());
        click();
        settle();
        EXPECT_FALSE(player.isPlaying());

        // A drag 25 pixels left from frame 10 shows frame 0; the vertical offset is ignored.
        panel->requestRenderFrame(10);
        settle();
        Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Testing::LeftButton, 0);
        for (int step = 1; step <= 5; ++step)
            Testing::sendMouseEvent(mainWindow, Kind::Move, x - 5 * step, y + step, Testing::LeftButton, 0);
        EXPECT_EQ(panel->scene()->previewFrame, 0);
        Testing::sendMouseEvent(mainWindow, Kind::Release, x - 25, y + 5, Testing::LeftButton, 0);
        settle();
        EXPECT_FALSE(player.isPlaying());  // the end of a drag plays nothing

        Testing::sendWheelEvent(mainWindow, x, y, -120, 0);
        Testing::sendWheelEvent(mainWindow, x, y, -120, 0);
        EXPECT_EQ(panel->scene()->previewFrame, 2);
        Testing::sendWheelEvent(mainWindow, x, y, 120, 0);
        EXPECT_EQ(panel->scene()->previewFrame, 1);
        const std::int32_t zoom = panel->displayZoom;
        Testing::setKeyDown(0x11, true);  // Ctrl
        Testing::sendWheelEvent(mainWindow, x, y, 120, Testing::ControlModifier);
        Testing::setKeyDown(0x11, false);
        EXPECT_NE(panel->displayZoom.value(), zoom);
        EXPECT_EQ(panel->scene()->previewFrame, 1);

        // A right-button drag pans the zoomed frame and leaves the frame shown as it was.
        panel->preview.setZoom(800);
        settle();
        ASSERT_TRUE(panel->preview.scrollBarsShown());
        const std::int32_t scrollX = panel->preview.scrollX(), scrollY = panel->preview.scrollY();
        Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Testing::RightButton, 0);
        for (int step = 1; step <= 5; ++step)
            Testing::sendMouseEvent(mainWindow, Kind::Move, x + 8 * step, y + 6 * step, Testing::RightButton, 0);
        Testing::sendMouseEvent(mainWindow, Kind::Release, x + 40, y + 30, Testing::RightButton, 0);
        settle();
        EXPECT_EQ(panel->preview.scrollX(), scrollX - 40);
        EXPECT_EQ(panel->preview.scrollY(), scrollY - 30);
        EXPECT_EQ(panel->scene()->previewFrame, 1);
        panel->preview.setZoom(0);

        std::vector<std::wstring> labels;
        std::vector<bool> checks;
        std::wstring choose;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            labels.clear();
            checks.clear();
            std::uint32_t chosen = 0;
            for (const Window::MenuEntry& entry : popup.model().entries) {
                labels.push_back(entry.type == Window::MenuEntry::Type::kSeparator ? L"-" : entry.text);
                checks.push_back(entry.checked);
                if (entry.text == choose) chosen = entry.id;
            }
            return chosen;
        });
        const auto rightClick = [&](const std::wstring& label) {
            choose = label;
            Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Testing::RightButton, 0);
            Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Testing::RightButton, 0);
            Platform::Ui::processPendingMessages();
        };
        rightClick(L"同じシーンのフレーム移動に連動");
        ASSERT_GE(labels.size(), 6u);
        EXPECT_EQ(std::vector<std::wstring>(labels.begin(), labels.begin() + 6),
                  (std::vector<std::wstring>{L"同じシーンのフレーム移動に連動", L"参照シーンのフレーム移動に連動",
                                             L"音量レベルメーターの表示(シーン再生)", L"-", L"拡大表示", L"-"}));
        EXPECT_TRUE(checks[0]);
        EXPECT_TRUE(checks[1]);
        EXPECT_EQ(panel->linkCursorFrame.value(), 0);
        rightClick(L"参照シーンのフレーム移動に連動");
        EXPECT_FALSE(checks[0]);
        EXPECT_EQ(panel->linkSceneFrame.value(), 0);
        const bool meter = checks[2];
        rightClick(L"音量レベルメーターの表示(シーン再生)");
        EXPECT_FALSE(checks[1]);
        EXPECT_EQ(panel->levelMeter.visible, !meter);
        EXPECT_EQ(player.visibleLevelMeterScene.value(), meter ? 0 : 1);
        Window::PopupMenu::setTracker({});

        // With the link to the same scene off, moving the edit cursor leaves the preview where it is.
        edit->setCurrentFrame(300);
        settle();
        EXPECT_EQ(panel->scene()->previewFrame, 1);
    });
}

// The scene preview's level meter: a still frame's measured level replaces what the meter showed (a silent
// scene: -60 dB); with the meter kept for playback a still frame leaves the meter as it was; the end of the
// scene playback drops the meter to -60 dB; a hidden meter takes no still level.
TEST_F(ScenePreviewTest, TheMeterTakesStillLevelsUnlessKeptForPlaybackAndDropsWhenPlaybackEnds) {
    runWithPreview([this] {
        ASSERT_TRUE(longFigure());
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        Render::MoviePlayer& player = render->player();
        panel->setVisibleLevelMeterScene(true);
        ASSERT_TRUE(panel->levelMeter.visible);
        Render::MoviePlayer::LevelRecord loud;
        loud.left = {-6.0f, -12.0f, -6.0f, -6.0f};
        loud.right = loud.left;
        const auto silent = [&panel] {
            const Render::MoviePlayer::LevelRecord& shown = panel->levelMeter.levels();
            return shown.left.peak == -60.0f && shown.left.rms == -60.0f && shown.right.peak == -60.0f &&
                   shown.right.rms == -60.0f;
        };

        panel->levelMeter.setLevels(loud);
        panel->requestRenderFrame(20);
        settle();
        EXPECT_TRUE(silent());

        player.levelMeterOnlyPlayback = 1;
        panel->levelMeter.setLevels(loud);
        panel->requestRenderFrame(21);
        settle();
        EXPECT_EQ(panel->levelMeter.levels().left.peak, -6.0f);

        // Set while it plays (no frame of the playback handled in between, and the frame shown at the stop
        // measures nothing while the meter is kept for playback): only the stop can clear it.
        player.play(Render::kTaskPlayerScene, false);
        ASSERT_TRUE(player.isPlaying());
        panel->levelMeter.setLevels(loud);
        player.stop(false);
        settle();
        EXPECT_TRUE(silent());
        player.levelMeterOnlyPlayback = 0;

        panel->setVisibleLevelMeterScene(false);
        ASSERT_FALSE(panel->levelMeter.visible);
        panel->levelMeter.setLevels(loud);
        panel->requestRenderFrame(22);
        settle();
        EXPECT_EQ(panel->levelMeter.levels().left.peak, -6.0f);
    });
}

// A drag to the right from the last frame of a scene that ends at the highest frame a project holds stays
// on that frame instead of running over into negative frames (and so to frame 0); to the left it scrubs.
TEST_F(ScenePreviewTest, ADragPastTheLastFrameOfAVeryLongSceneStaysOnIt) {
    runWithPreview([this] {
        const std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(object);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.scene->setObjectLength(*object, INT32_MAX);
            section.refreshLanes = 1;
        }
        settle();
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        const std::int32_t last = panel->scene()->length;
        ASSERT_EQ(last, INT32_MAX - 1);
        namespace Testing = Platform::Ui::Testing;
        using Kind = Testing::MouseEventKind;
        const Window::ControlRect& pane = panel->preview.controlRect;
        const int x = pane.left + pane.width / 2, y = pane.top + pane.height / 2;
        const auto drag = [&](int dx) {
            Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Testing::LeftButton, 0);
            for (int step = 1; step <= 5; ++step)
                Testing::sendMouseEvent(mainWindow, Kind::Move, x + dx * step / 5, y, Testing::LeftButton, 0);
            Testing::sendMouseEvent(mainWindow, Kind::Release, x + dx, y, Testing::LeftButton, 0);
            settle();
        };
        panel->requestRenderFrame(last);
        settle();
        drag(25);
        EXPECT_EQ(panel->scene()->previewFrame, last);
        drag(-25);
        EXPECT_EQ(panel->scene()->previewFrame, last - 25);
        EXPECT_FALSE(render->player().isPlaying());
    });
}

// With Alt + left click standing for the right click, an Alt press on the picture is the right press: a drag
// pans the zoomed frame and the left release that ends it (or a press without a drag) plays nothing and
// moves no frame.
TEST_F(ScenePreviewTest, AnAltPressStandingForTheRightPressPansAndPlaysNothing) {
    runWithPreview([this] {
        ASSERT_TRUE(longFigure());
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        namespace Testing = Platform::Ui::Testing;
        using Kind = Testing::MouseEventKind;
        const Window::ControlRect& pane = panel->preview.controlRect;
        const int x = pane.left + pane.width / 2, y = pane.top + pane.height / 2;
        panel->requestRenderFrame(10);
        panel->preview.setZoom(800);
        settle();
        ASSERT_TRUE(panel->preview.scrollBarsShown());
        const std::int32_t scrollX = panel->preview.scrollX(), scrollY = panel->preview.scrollY();
        edit->options().altLeftClickToRightClick = 1;
        const int alt = Testing::AltModifier;  // the events carry the keys held with them
        Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, 0, alt);
        Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Testing::LeftButton, alt);
        for (int step = 1; step <= 5; ++step)
            Testing::sendMouseEvent(mainWindow, Kind::Move, x + 8 * step, y + 6 * step, Testing::LeftButton, alt);
        Testing::sendMouseEvent(mainWindow, Kind::Release, x + 40, y + 30, Testing::LeftButton, alt);
        settle();
        EXPECT_EQ(panel->preview.scrollX(), scrollX - 40);
        EXPECT_EQ(panel->preview.scrollY(), scrollY - 30);
        EXPECT_FALSE(render->player().isPlaying()) << "after a pan";
        EXPECT_EQ(panel->scene()->previewFrame, 10);

        Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Testing::LeftButton, alt);
        Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Testing::LeftButton, alt);
        settle();
        EXPECT_FALSE(render->player().isPlaying()) << "after a press without a drag";
        edit->options().altLeftClickToRightClick = 0;
        render->player().stop(false);
        panel->preview.setZoom(0);

        // Without Alt the same click plays the scene.
        Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Testing::LeftButton, 0);
        Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Testing::LeftButton, 0);
        EXPECT_TRUE(render->player().isPlaying());
        render->player().stop(false);
        settle();
    });
}

// A click on the title bar offers the project's scenes, the previewed one radio-checked; the chosen one is
// previewed and names the bar. Deleting it makes the window show scene 0 at the scene-changed event.
// The rendered frames of scenes shown by scene objects are dropped from the image cache when the edit
// preview draws its scene while the scene preview shows another one, and kept while it shows the edited
// scene or is hidden.
TEST_F(ScenePreviewTest, EditPreviewFramesDropSceneImagesOnlyWhileAnotherSceneIsPreviewed) {
    runWithPreview([this] {
        const std::shared_ptr<Edit::Scene> shown = edit->project.findOrCreateScene(1);
        shown->videoRate = 30;
        shown->videoScale = 1;
        shown->length = 299;
        const std::shared_ptr<Edit::Scene> other = edit->project.findOrCreateScene(2);
        other->name = L"二番";
        ASSERT_TRUE(sceneObjectShowingSceneOne(0, 0));  // frames 0 .. 99 of the edited scene
        Cache::CacheService* caches = Cache::CacheService::instance();
        ASSERT_NE(caches, nullptr);
        const auto held = [&] { return caches->image.findSceneFrame(1, 0.0) != nullptr; };
        // The edit cursor at the scene object's first frame: the frame renders scene 1 into the cache.
        const auto drawTheSceneObject = [&] {
            edit->setCurrentFrame(0);
            settle();
            ASSERT_TRUE(held());
        };

        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->scene()->id, 0u) << "the scene preview shows the edited scene";
        drawTheSceneObject();
        edit->setCurrentFrame(150);
        settle();
        EXPECT_TRUE(held()) << "the previewed scene is the edited one";

        // Scene 2 chosen in the scene preview's title menu.
        Window::PopupMenu::setTracker([](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries)
                if (entry.text == L"二番") return entry.id;
            return 0;
        });
        clickTitleBar(*panel, mainWindow);
        Window::PopupMenu::setTracker({});
        settle();
        ASSERT_EQ(edit->project.previewSceneId, 2u);
        EXPECT_TRUE(held()) << "only an edit preview frame drops them";
        edit->setCurrentFrame(160);
        settle();
        EXPECT_FALSE(held()) << "another scene is previewed";

        // Drawn again, then the scene preview hidden: the next frames keep it.
        drawTheSceneObject();
        System::Singleton<Window::WindowService>::instance()->toggleClient(panel);
        ASSERT_TRUE(panel->isHidden());
        settle();
        edit->setCurrentFrame(170);
        settle();
        EXPECT_TRUE(held()) << "the scene preview is hidden";
    });
}

TEST_F(ScenePreviewTest, TheTitleMenuChoosesTheSceneAndDeletingItFallsBackToSceneZero) {
    runWithPreview([this] {
        const std::shared_ptr<Edit::Scene> other = edit->project.findOrCreateScene(1);
        // The name's "&" goes to the menu doubled, so it shows as written and marks no mnemonic.
        other->name = L"別&シーン";
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        const std::wstring rootName = panel->scene()->name;
        std::vector<std::wstring> labels;
        std::vector<bool> checked, radio;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            std::uint32_t chosen = 0;
            for (const Window::MenuEntry& entry : popup.model().entries) {
                labels.push_back(entry.text);
                checked.push_back(entry.checked);
                radio.push_back(entry.radioCheck);
                if (entry.text == L"別&&シーン") chosen = entry.id;
            }
            return chosen;
        });
        clickTitleBar(*panel, mainWindow);
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(labels, (std::vector<std::wstring>{rootName, L"別&&シーン"}));
        EXPECT_EQ(checked, (std::vector<bool>{true, false}));
        EXPECT_EQ(radio, (std::vector<bool>{true, true}));
        ASSERT_TRUE(panel->scene());
        EXPECT_EQ(panel->scene()->id, 1u);
        EXPECT_EQ(edit->project.previewSceneId, 1u);
        EXPECT_EQ(panel->title.titleText.text, L"別&シーン");

        System::Singleton<Edit::ProjectCommands>::instance()->scenes.deleteScene(1);
        settle();
        EXPECT_EQ(panel->scene()->id, 0u);
        EXPECT_EQ(edit->project.previewSceneId, 0u);
        EXPECT_EQ(panel->title.titleText.text, rootName);
    });
}

// Another scene chosen in the title menu while the window plays its scene: that playback ends on the scene
// it played, which keeps the frame reached, and the chosen scene keeps its own frame.
TEST_F(ScenePreviewTest, ChoosingAnotherSceneMidPlaybackStopsItOnThePlayedScene) {
    runWithPreview([this] {
        std::shared_ptr<Edit::Scene> scenes[2];
        for (std::uint32_t id : {1u, 2u}) {
            auto& scene = scenes[id - 1] = edit->project.findOrCreateScene(id);
            scene->name = id == 1 ? L"一番" : L"二番";
            scene->videoRate = 30;
            scene->videoScale = 1;
            scene->length = 299;
        }
        scenes[1]->previewFrame = 7;
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        const auto choose = [&](const wchar_t* name) {
            Window::PopupMenu::setTracker([name](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
                for (const Window::MenuEntry& entry : popup.model().entries)
                    if (entry.text == name) return entry.id;
                return 0;
            });
            clickTitleBar(*panel, mainWindow);
            Window::PopupMenu::setTracker({});
            settle();
        };
        choose(L"一番");
        ASSERT_EQ(panel->scene(), scenes[0]);
        panel->requestRenderFrame(100);
        settle();
        ASSERT_EQ(scenes[0]->previewFrame, 100);

        // A click on the picture plays the previewed scene.
        namespace Testing = Platform::Ui::Testing;
        const Window::ControlRect& pane = panel->preview.controlRect;
        const int x = pane.left + pane.width / 2, y = pane.top + pane.height / 2;
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::LeftButton, 0);
        Render::MoviePlayer& player = render->player();
        ASSERT_TRUE(player.isPlaying());
        ASSERT_EQ(player.mode(), Render::kTaskPlayerScene);
        edit->getCurrentScene()->playPosition.store(140);  // as far as playback got

        choose(L"二番");
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(panel->scene(), scenes[1]);
        EXPECT_EQ(edit->project.previewSceneId, 2u);
        EXPECT_EQ(scenes[1]->previewFrame, 7) << "the chosen scene keeps its own frame";
        EXPECT_GE(scenes[0]->previewFrame, 100) << "the played scene keeps the frame playback reached";
        EXPECT_EQ(panel->title.titleText.text, L"二番");
    });
}

// While the window floats, its caption names the previewed scene, and follows a scene chosen in the title
// menu as the title bar does.
TEST_F(ScenePreviewTest, AFloatingWindowsCaptionNamesThePreviewedScene) {
    runWithPreview([this] {
        edit->project.findOrCreateScene(1)->name = L"場面B";
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        panel->setFloating(true);
        panel = System::Singleton<Component::ScenePreviewComponent>::instance();
        settle();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isFloating());
        ASSERT_NE(panel->floatingWindow(), nullptr);
        const Platform::Ui::WindowHandle window = panel->floatingWindow()->window();
        ASSERT_TRUE(panel->scene());
        EXPECT_EQ(Platform::Ui::windowText(window), panel->scene()->name);

        Window::PopupMenu::setTracker([](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries) {
                if (entry.text == L"場面B") return entry.id;
            }
            return 0;
        });
        // The bar stays the window's one title while it floats: a click on it opens the scene chooser.
        clickTitleBar(*panel, window);
        Window::PopupMenu::setTracker({});
        ASSERT_EQ(panel->scene()->id, 1u);
        EXPECT_EQ(Platform::Ui::windowText(window), L"場面B");
        EXPECT_EQ(panel->title.titleText.text, L"場面B");
        panel->setFloating(false);
        settle();
    });
}

// While the edit scene plays (mode 3) the scene bar keeps showing the scene preview's own frame: a click on
// its next-frame button moves the preview frame and the bar's thumb with it, not to the edit player's frame.
TEST_F(ScenePreviewTest, TheSceneBarFollowsOnlyItsOwnPlaybackNotTheEditScenes) {
    runWithPreview([this] {
        ASSERT_TRUE(longFigure());
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        edit->setCurrentFrame(200);  // the preview follows the cursor: set its own frame after it
        settle();
        panel->requestRenderFrame(3);
        settle();
        Render::MoviePlayer& player = render->player();
        player.play(Render::kTaskPlayerEdit, false);
        ASSERT_TRUE(player.isPlaying());
        ASSERT_GE(scene().playPosition.load(), 200);

        Component::SceneNavigateControl& bar = panel->navigator;
        const Window::ControlRect& r = bar.buttons[Component::SceneNavigateControl::kNextFrame]->controlRect;
        const int x = r.left + r.width / 2, y = r.top + r.height / 2;
        namespace Testing = Platform::Ui::Testing;
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::LeftButton, 0);
        EXPECT_EQ(panel->scene()->previewFrame, 4);
        EXPECT_EQ(bar.track.position, 4);
        EXPECT_TRUE(bar.buttons[Component::SceneNavigateControl::kPreviousFrame]->enabled);
        player.stop(false);
        settle();
    });
}

// The scene preview's playback leaves the edit bar on the edit cursor: at cursor 0 its previous-frame button
// stays disabled when the focus changes while mode 4 plays from a later frame.
TEST_F(ScenePreviewTest, TheEditBarStaysOnTheCursorWhileTheScenePreviewPlays) {
    runWithPreview([this] {
        const std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(object);
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        edit->setFocusObject(nullptr);
        edit->setCurrentFrame(0);
        settle();
        panel->requestRenderFrame(5);
        settle();
        render->player().play(Render::kTaskPlayerScene, false);
        ASSERT_TRUE(render->player().isPlaying());
        ASSERT_GE(scene().playPosition.load(), 5);
        edit->setFocusObject(object);
        ASSERT_TRUE(render->player().isPlaying());
        ASSERT_EQ(scene().getFocusObject(), object);
        const Component::PlayerNavigateControl& bar = preview->playerBar;
        EXPECT_FALSE(bar.buttons[Component::PlayerNavigateControl::kPreviousFrame]->enabled);
        EXPECT_TRUE(bar.buttons[Component::PlayerNavigateControl::kNextSection]->enabled);
        render->player().stop(false);
        settle();
    });
}

// The scene bar with the mouse: play starts the previewed scene from its frame (mode 4) and the button turns
// to pause; a second click pauses on the frame reached; stop goes back to where playback began. The bar's
// menu greys by the play state and has no range item; its "move to time" opens on the preview frame and
// shows the entered one. The scene button opens the scene chooser; a press on the track shows that frame.
TEST_F(ScenePreviewTest, TheSceneBarPlaysPausesStopsAndMovesToATypedTime) {
    runWithPreview([this] {
        ASSERT_TRUE(longFigure());
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        namespace Testing = Platform::Ui::Testing;
        using Bar = Component::SceneNavigateControl;
        Bar& bar = panel->navigator;
        Render::MoviePlayer& player = render->player();
        const auto click = [&](const Window::WindowControl& control) {
            const Window::ControlRect& r = control.controlRect;
            const int x = r.left + r.width / 2, y = r.top + r.height / 2;
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::LeftButton, 0);
            settle();
        };
        const auto playTo = [&](std::int32_t frame) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (player.isPlaying() && scene().playPosition.load() < frame &&
                   std::chrono::steady_clock::now() < until) {
                Platform::Ui::processPendingMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
        // The items of the bar's menu after a right click, "+text" or "-text" for greyed ones, choosing the
        // one labelled choose.
        std::vector<std::wstring> items;
        const auto menuOfTheBar = [&](const std::wstring& choose) {
            items.clear();
            Window::PopupMenu::setTracker([&](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
                std::uint32_t chosen = 0;
                for (const Window::MenuEntry& entry : popup.model().entries) {
                    if (entry.type == Window::MenuEntry::Type::kSeparator) continue;
                    items.push_back((entry.enabled ? L"+" : L"-") + entry.text);
                    if (entry.text == choose) chosen = entry.id;
                }
                return chosen;
            });
            const int x = bar.controlRect.left + 2, y = bar.controlRect.top + bar.controlRect.height / 2;
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
            settle();
            Window::PopupMenu::setTracker({});
            return items;
        };

        edit->setCurrentFrame(500);  // the edit cursor, which the scene bar's playback leaves alone
        settle();
        panel->requestRenderFrame(10);
        settle();
        click(*bar.buttons[Bar::kPlay]);
        ASSERT_TRUE(player.isPlaying());
        EXPECT_EQ(player.mode(), Render::kTaskPlayerScene);
        EXPECT_EQ(bar.buttons[Bar::kPlay]->tooltipText, L"プレビュー一時停止");
        EXPECT_EQ(bar.buttons[Bar::kPlay]->icon, &Control::IconShape::Pause);
        playTo(20);
        EXPECT_EQ(menuOfTheBar(L""),
                  (std::vector<std::wstring>{L"-再生", L"+一時停止", L"+停止", L"-再生バッファの最大まで取得して再生",
                                             L"+指定時間に移動"}));
        click(*bar.buttons[Bar::kPlay]);
        ASSERT_FALSE(player.isPlaying());
        const std::int32_t reached = panel->scene()->previewFrame;
        EXPECT_GE(reached, 20);
        EXPECT_EQ(bar.track.position, reached);
        EXPECT_EQ(bar.buttons[Bar::kPlay]->tooltipText, L"プレビュー再生");
        EXPECT_EQ(bar.buttons[Bar::kPlay]->icon, &Control::IconShape::Play);

        click(*bar.buttons[Bar::kPlay]);
        ASSERT_TRUE(player.isPlaying());
        playTo(reached + 5);
        click(*bar.buttons[Bar::kStop]);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(panel->scene()->previewFrame, reached);
        EXPECT_EQ(bar.track.position, reached);
        EXPECT_EQ(scene().getCursorFrame(), 500);

        // "Move to time": the frame field starts at the preview frame; OK shows the frame entered.
        std::wstring shownFrames;
        Testing::takeDialogs();
        Testing::scriptDialogAnswer([&](Platform::Ui::ControlHandle dialog) {
            std::vector<Platform::Ui::ControlHandle> edits;
            for (Platform::Ui::ControlHandle control : Testing::childControls(dialog))
                if (Platform::Ui::kindOf(control) == Platform::Ui::ControlKind::Edit) edits.push_back(control);
            shownFrames = Platform::Ui::controlText(edits.at(1));
            Platform::Ui::setControlText(edits.at(1), L"123");
            for (Platform::Ui::ControlHandle control : Testing::childControls(dialog))
                if (Platform::Ui::kindOf(control) == Platform::Ui::ControlKind::Button &&
                    Platform::Ui::controlText(control) == L"OK")
                    Testing::clickControl(control);
        });
        EXPECT_EQ(menuOfTheBar(L"指定時間に移動"),
                  (std::vector<std::wstring>{L"+再生", L"-一時停止", L"-停止", L"+再生バッファの最大まで取得して再生",
                                             L"+指定時間に移動"}));
        EXPECT_EQ(Testing::takeDialogs(), (std::vector<std::wstring>{L"指定時間に移動"}));
        EXPECT_EQ(shownFrames, std::to_wstring(reached));
        EXPECT_EQ(panel->scene()->previewFrame, 123);
        EXPECT_EQ(bar.track.position, 123);
        EXPECT_EQ(scene().getCursorFrame(), 500);

        std::vector<std::wstring> scenes;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries) scenes.push_back(entry.text);
            return 0;
        });
        click(bar.sceneButton);
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(scenes, std::vector<std::wstring>{panel->scene()->name});

        // A press at the middle of the track shows the frame there.
        const Control::TrackBarControl& track = bar.track;
        ASSERT_GT(track.trackLength, 100);
        const int x = track.controlRect.left + static_cast<int>(track.thumbHalfWidth) + track.trackLength / 2;
        const int y = track.controlRect.top + track.controlRect.height / 2;
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::LeftButton, 0);
        settle();
        EXPECT_NEAR(panel->scene()->previewFrame, panel->scene()->length / 2, 2);
        EXPECT_EQ(track.position, panel->scene()->previewFrame);
    });
}

// Both bars lay their controls out from their height H as the bar's rectangle allows: the time at the left,
// the track bar up to the button row, the square buttons H - 6 apart, and the volume, zoom (and scene)
// buttons at the right; each button carries its tooltip.
TEST_F(ScenePreviewTest, BothPlayerBarsLayTheirControlsOutFromTheirHeight) {
    runWithPreview([this] {
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        using Box = std::array<std::int32_t, 4>;  // left, top, width, height
        const auto box = [](const Window::WindowControl& c) {
            return Box{c.controlRect.left, c.controlRect.top, c.controlRect.width, c.controlRect.height};
        };
        const auto tips = [](const auto& bar) {
            std::vector<std::wstring> out;
            for (const auto& button : bar.buttons) out.push_back(button->tooltipText);
            out.push_back(bar.volume.tooltipText);
            out.push_back(bar.zoom.tooltipText);
            return out;
        };

        // The edit bar: track to 10 H - 76, eight buttons from 10 H - 82, the right area 2 H - 34 wide.
        const Component::PlayerNavigateControl& edit = preview->playerBar;
        const std::int32_t H = edit.controlRect.height;
        ASSERT_GT(H, 20);
        const std::int32_t top = edit.controlRect.top, left = edit.controlRect.left + 6;
        const std::int32_t right = edit.controlRect.left + edit.controlRect.width - 6;
        const std::int32_t timeWidth = edit.time.controlRect.width;
        EXPECT_EQ(box(edit.time), (Box{left, top, timeWidth, H}));
        EXPECT_EQ(box(edit.track), (Box{left + timeWidth + 8, top, right - (10 * H - 76) - (left + timeWidth + 8), H}));
        for (std::size_t i = 0; i < edit.buttons.size(); ++i)
            EXPECT_EQ(box(*edit.buttons[i]),
                      (Box{right - (10 * H - 82) + static_cast<std::int32_t>(i) * (H - 6), top + 6, H - 12, H - 12}))
                << i;
        EXPECT_EQ(right - 2 * (H - 14), edit.buttonPanel.controlRect.left + edit.buttonPanel.controlRect.width);
        EXPECT_EQ(box(edit.volume), (Box{right - (2 * H - 34), top + 10, H - 20, H - 20}));
        EXPECT_EQ(box(edit.zoom), (Box{right - (2 * H - 34) + H - 14, top + 10, H - 20, H - 20}));
        EXPECT_EQ(tips(edit),
                  (std::vector<std::wstring>{L"プレビュー再生", L"プレビュー停止", L"前のフレームに移動",
                                             L"次のフレームに移動", L"前のセクションに移動", L"次のセクションに移動",
                                             L"範囲選択の開始フレームに設定", L"範囲選択の終了フレームに設定",
                                             L"プレビュー再生の音量を変更", L"プレビュー表示の拡大率を変更"}));

        // The scene bar: track to 7 H - 66, four buttons from 7 H - 72, the right area 3 H - 48 wide.
        const Component::SceneNavigateControl& scene = panel->navigator;
        ASSERT_EQ(scene.controlRect.height, H);
        const std::int32_t sTop = scene.controlRect.top, sLeft = scene.controlRect.left + 6;
        const std::int32_t sRight = scene.controlRect.left + scene.controlRect.width - 6;
        EXPECT_EQ(box(scene.time), (Box{sLeft, sTop, timeWidth, H}));
        EXPECT_EQ(box(scene.track),
                  (Box{sLeft + timeWidth + 8, sTop, sRight - (7 * H - 66) - (sLeft + timeWidth + 8), H}));
        for (std::size_t i = 0; i < scene.buttons.size(); ++i)
            EXPECT_EQ(box(*scene.buttons[i]),
                      (Box{sRight - (7 * H - 72) + static_cast<std::int32_t>(i) * (H - 6), sTop + 6, H - 12, H - 12}))
                << i;
        EXPECT_EQ(sRight - 3 * (H - 14), scene.buttonPanel.controlRect.left + scene.buttonPanel.controlRect.width);
        const std::int32_t area = sRight - (3 * H - 48);
        EXPECT_EQ(box(scene.volume), (Box{area, sTop + 10, H - 20, H - 20}));
        EXPECT_EQ(box(scene.zoom), (Box{area + H - 14, sTop + 10, H - 20, H - 20}));
        EXPECT_EQ(box(scene.sceneButton), (Box{area + 2 * H - 28, sTop + 10, H - 20, H - 20}));
        EXPECT_EQ(tips(scene), (std::vector<std::wstring>{L"プレビュー再生", L"プレビュー停止", L"前のフレームに移動",
                                                          L"次のフレームに移動", L"プレビュー再生の音量を変更",
                                                          L"プレビュー表示の拡大率を変更"}));
        EXPECT_EQ(scene.sceneButton.tooltipText, L"シーンを選択");
    });
}

// Two scene objects of the root scene show scene 1 from its start, at frames 0 .. 99 and 100 .. 199: the
// edited scene's cursor frame c is seen at c and at 100 + c. The preview's own frame picks the nearer one.
TEST_F(ScenePreviewTest, FindLinkSceneFramePicksTheNearestShowingOfTheEditedCursor) {
    runWithPreview([this] {
        const std::shared_ptr<Edit::Scene> edited = edit->project.findOrCreateScene(1);
        edited->videoRate = 30;
        edited->videoScale = 1;
        edited->length = 299;
        std::vector<std::shared_ptr<Edit::Object>> linked;
        for (const std::int32_t start : {0, 100}) {
            auto object = sceneObjectShowingSceneOne(start / 100, start);
            ASSERT_TRUE(object);
            linked.push_back(object);
        }
        Edit::Scene& preview = scene();
        ASSERT_TRUE(linked.front()->effects.front()->isReferenceScene(*edited));

        struct Case {
            const char* what;
            std::int32_t cursor, previewFrame;
            bool hideFirstLayer, disableFirstInput;
            std::int32_t expected;
        };
        const Case cases[] = {
            {"nearer the first", 10, 30, false, false, 10},
            {"nearer the second", 10, 90, false, false, 110},
            {"a tie keeps the earlier", 10, 60, false, false, 10},
            {"outside both objects", 150, 30, false, false, -1},
            {"the first on a hidden layer", 10, 0, true, false, 110},
            {"the first's input disabled", 10, 0, false, true, 110},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            edited->cursorFrame.store(c.cursor);
            preview.previewFrame = c.previewFrame;
            preview.getLayerLane(0).layer->hide = c.hideFirstLayer ? 1 : 0;
            linked.front()->effects.front()->disable = c.disableFirstInput ? 1 : 0;
            EXPECT_EQ(Component::findLinkSceneFrame(linked, preview, *edited), c.expected);
        }
        preview.getLayerLane(0).layer->hide = 0;
        linked.front()->effects.front()->disable = 0;
        EXPECT_EQ(Component::findLinkSceneFrame({}, preview, *edited), -1);

        // In the window: editing scene 1 collects the two objects, and the edit cursor moves the preview.
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        System::Singleton<Edit::ProjectCommands>::instance()->scenes.setCurrentScene(1);
        settle();
        ASSERT_EQ(panel->scene()->id, 0u);
        EXPECT_EQ(panel->linkedObjects().size(), 2u);
        panel->requestRenderFrame(90);
        edit->setCurrentFrame(10);
        settle();
        EXPECT_EQ(panel->scene()->previewFrame, 110);
        edit->setCurrentFrame(150);  // shown by neither object
        settle();
        EXPECT_EQ(panel->scene()->previewFrame, 110);
    });
}

// A link setting edited by hand to a negative value is off, as the right-click menu shows it: the scene
// objects that show the edited scene are not collected and the edit cursor leaves the preview alone.
TEST_F(ScenePreviewTest, AHandEditedNegativeSceneLinkIsOffAsItsMenuShowsIt) {
    dir.write("data/mobrix2.ini", "[Window.scene.preview]\r\nLinkSceneFrame=-1\r\n");
    runWithPreview([this] {
        const std::shared_ptr<Edit::Scene> edited = edit->project.findOrCreateScene(1);
        edited->videoRate = 30;
        edited->videoScale = 1;
        edited->length = 299;
        ASSERT_TRUE(sceneObjectShowingSceneOne(0, 100));
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->linkSceneFrame.value(), -1);

        std::vector<bool> checks;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries) checks.push_back(entry.checked);
            return 0;
        });
        namespace Testing = Platform::Ui::Testing;
        const Window::ControlRect& pane = panel->preview.controlRect;
        const int x = pane.left + pane.width / 2, y = pane.top + pane.height / 2;
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
        Platform::Ui::processPendingMessages();
        Window::PopupMenu::setTracker({});
        ASSERT_GE(checks.size(), 2u);
        EXPECT_FALSE(checks[1]);

        System::Singleton<Edit::ProjectCommands>::instance()->scenes.setCurrentScene(1);
        settle();
        ASSERT_EQ(panel->scene()->id, 0u);
        EXPECT_TRUE(panel->linkedObjects().empty());
        panel->requestRenderFrame(5);
        edit->setCurrentFrame(10);
        settle();
        EXPECT_EQ(panel->scene()->previewFrame, 5);
    });
}

// Read back from the window: while the scene preview plays, its pane draws the moving frames and the edit
// preview's pane stays as it was; while the edit scene plays, the other way round.
TEST_F(ScenePreviewTest, EachPaneDrawsOnlyItsOwnPlayback) {
    runWithPreview([this] {
        const std::shared_ptr<Edit::Object> figure = movingFigure(0, -800, 800);
        ASSERT_TRUE(figure);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.scene->setObjectLength(*figure, 300);
            section.refreshLanes = 1;
            section.notifyObjectUpdated = 1;
        }
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        const auto shown = [this](const Window::WindowControl& pane) {
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels =
                Platform::Ui::Testing::shownWindowImage(mainWindow, &width, &height);
            std::vector<std::uint32_t> out;
            const Window::ControlRect& r = pane.controlRect;
            for (int y = r.top; y < r.top + r.height && y < height; ++y)
                for (int x = r.left; x < r.left + r.width && x < width; ++x)
                    out.push_back(pixels[static_cast<std::size_t>(y) * width + x]);
            return out;
        };
        Render::MoviePlayer& player = render->player();
        for (const Render::RenderTaskType mode : {Render::kTaskPlayerScene, Render::kTaskPlayerEdit}) {
            SCOPED_TRACE(static_cast<int>(mode));
            const std::vector<std::uint32_t> editBefore = shown(preview->preview), sceneBefore = shown(panel->preview);
            ASSERT_FALSE(sceneBefore.empty());
            player.play(mode, false);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (player.isPlaying() && scene().playPosition.load() < 60 && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                Platform::Ui::processPendingMessages();
            }
            ASSERT_GE(scene().playPosition.load(), 60);
            const bool scenePlays = mode == Render::kTaskPlayerScene;
            EXPECT_EQ(shown(panel->preview) != sceneBefore, scenePlays);
            EXPECT_EQ(shown(preview->preview) != editBefore, !scenePlays);
            player.stop(true);
            settle();
        }
    });
}

// The thresholds set in the edit preview's level meter dialog colour the scene preview's meter too, at once,
// without the window being resized: a full-scale bar's row of -24 dB turns from green to yellow when
// yellow moves down to -30 dB.
TEST_F(ScenePreviewTest, NewLevelMeterThresholdsReachTheScenePreviewsMeterAtOnce) {
    runWithPreview([this] {
        namespace Ui = Platform::Ui;
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        panel->setVisibleLevelMeterScene(true);
        ASSERT_TRUE(panel->levelMeter.visible);
        Render::MoviePlayer& player = render->player();
        ASSERT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdYellow), -20);
        Render::MoviePlayer::LevelRecord full;
        full.left = {0.0f, -60.0f, -60.0f, -60.0f};
        const Component::LevelMeterControl& meter = panel->levelMeter;
        const auto meterPixel = [&](float decibels) {
            panel->levelMeter.setLevels(full);
            panel->levelMeter.procPaint();
            const Window::ControlRect& r = meter.controlRect;
            const int x = r.left + 3,
                      y = r.top + r.height - Component::LevelMeterControl::levelHeight(decibels, r.height);
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = Ui::Testing::shownWindowImage(mainWindow, &width, &height);
            return x < width && y < height ? pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF : 0u;
        };
        const std::uint32_t green = meterPixel(-24.0f), yellow = meterPixel(-16.0f);
        ASSERT_NE(green, yellow);

        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle dialog) {
            std::vector<Ui::ControlHandle> edits;
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) edits.push_back(control);
            Ui::setControlText(edits.at(1), L"-30");
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                    Ui::Testing::clickControl(control);
        });
        bool offered = false;
        Ui::Testing::scriptPopupMenuChoice([&offered](const Ui::MenuItems& items) -> std::uint32_t {
            for (const Ui::MenuItem& item : items)
                if (item.text == L"オプション")
                    for (const Ui::MenuItem& child : item.children)
                        if (child.text == L"音量レベルメーターの設定") {
                            offered = true;
                            return child.id;
                        }
            return 0;
        });
        const int x = previewX(), y = previewY();
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Move, x, y, 0, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Press, x, y, Ui::Testing::RightButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Release, x, y, Ui::Testing::RightButton,
                                    0);
        settle();
        ASSERT_TRUE(offered);
        ASSERT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdYellow), -30);
        EXPECT_EQ(meterPixel(-24.0f), yellow);
    });
}

// Closing the window while it plays its scene, as its close button and the menu do, stops that playback;
// a playback of the edit scene goes on.
TEST_F(ScenePreviewTest, ClosingTheWindowStopsItsOwnPlaybackOnly) {
    runWithPreview([this] {
        const std::shared_ptr<Edit::Object> figure = movingFigure(0, -800, 800);
        ASSERT_TRUE(figure);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.scene->setObjectLength(*figure, 3000);
            section.refreshLanes = 1;
            section.notifyObjectUpdated = 1;
        }
        Render::MoviePlayer& player = render->player();
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        ASSERT_NE(windows, nullptr);
        for (const Render::RenderTaskType mode : {Render::kTaskPlayerScene, Render::kTaskPlayerEdit}) {
            SCOPED_TRACE(static_cast<int>(mode));
            Component::ScenePreviewComponent* panel = showScenePreview();
            ASSERT_NE(panel, nullptr);
            player.play(mode, false);
            ASSERT_TRUE(player.isPlaying());
            windows->toggleClient(panel);
            settle();
            ASSERT_TRUE(panel->isHidden());
            EXPECT_EQ(player.isPlaying(), mode == Render::kTaskPlayerEdit);
            player.stop(true);
            settle();
        }
    });
}

// An empty scene, whose last frame is its first, in both bars: there is nowhere to step, so both frame steps
// are disabled from the moment the bar shows it, and a click on either stays on frame 0.
TEST_F(ScenePreviewTest, OnASceneWithoutFramesToStepNeitherBarOffersAFrameStep) {
    runWithPreview([this] {
        ASSERT_EQ(scene().length, 0);
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->scene()->length, 0);
        namespace Testing = Platform::Ui::Testing;
        const auto click = [&](const Window::WindowControl& control) {
            const Window::ControlRect& r = control.controlRect;
            const int x = r.left + r.width / 2, y = r.top + r.height / 2;
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::LeftButton, 0);
            settle();
        };
        using SceneBar = Component::SceneNavigateControl;
        using EditBar = Component::PlayerNavigateControl;
        SceneBar& sceneBar = panel->navigator;
        EditBar& editBar = preview->playerBar;
        EXPECT_FALSE(sceneBar.buttons[SceneBar::kPreviousFrame]->enabled);
        EXPECT_FALSE(sceneBar.buttons[SceneBar::kNextFrame]->enabled);
        EXPECT_FALSE(editBar.buttons[EditBar::kPreviousFrame]->enabled);
        EXPECT_FALSE(editBar.buttons[EditBar::kNextFrame]->enabled);
        for (const auto button : {SceneBar::kNextFrame, SceneBar::kPreviousFrame}) click(*sceneBar.buttons[button]);
        for (const auto button : {EditBar::kNextFrame, EditBar::kPreviousFrame}) click(*editBar.buttons[button]);
        EXPECT_EQ(panel->scene()->previewFrame, 0);
        EXPECT_EQ(scene().getCursorFrame(), 0);
        EXPECT_EQ(sceneBar.track.position, 0);
        EXPECT_EQ(editBar.track.position, 0);
        EXPECT_EQ(sceneBar.time.valueCallback(), 0.0);
        EXPECT_EQ(editBar.time.valueCallback(), 0.0);
    });
}

// A language chosen while the program runs reaches the tips of both bars as the pointer rests on their
// buttons, read through the Menu table like the bars' menu labels.
TEST_F(ScenePreviewTest, ALanguageChosenWhileRunningReachesBothBarsTips) {
    runWithPreview([this] {
        ASSERT_TRUE(longFigure());  // every step enabled: a disabled button shows no tip
        edit->setCurrentFrame(20);
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        panel->requestRenderFrame(10);
        settle();
        Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->registerLanguageFile(
            writeFile("Bar.mbl2",
                      "[Menu]\nプレビュー再生=Play preview\nプレビュー停止=Stop preview\n"
                      "次のフレームに移動=Next frame\n"
                      "範囲選択の終了フレームに設定=Set range end\n"
                      "プレビュー再生の音量を変更=Preview volume\nシーンを選択=Choose scene\n"));
        (void)errorBoxes();  // the "language set" box
        ASSERT_TRUE(Translate::translationActive);
        namespace Testing = Platform::Ui::Testing;
        // The tip shown after the pointer rests on the control.
        const auto tipOf = [&](const Window::WindowControl& control) {
            Window::ToolTips::hide();
            const Window::ControlRect& r = control.controlRect;
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, r.left + r.width / 2,
                                    r.top + r.height / 2, 0, 0);
            ::Test::processMessagesUntil([] { return Window::ToolTips::isVisible(); });
            const std::wstring text = Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"";
            Window::ToolTips::hide();
            return text;
        };
        using SceneBar = Component::SceneNavigateControl;
        using EditBar = Component::PlayerNavigateControl;
        const EditBar& editBar = preview->playerBar;
        const SceneBar& sceneBar = panel->navigator;
        const std::vector<std::wstring> tips{
            tipOf(*editBar.buttons[EditBar::kPlay]),         tipOf(*editBar.buttons[EditBar::kStop]),
            tipOf(*editBar.buttons[EditBar::kRangeEnd]),     tipOf(editBar.volume),
            tipOf(*sceneBar.buttons[SceneBar::kNextFrame]),  tipOf(sceneBar.sceneButton),
            tipOf(*editBar.buttons[EditBar::kPreviousFrame])};
        translate->language = L"";
        translate->applyLanguage();
        EXPECT_EQ(tips,
                  (std::vector<std::wstring>{L"Play preview", L"Stop preview", L"Set range end", L"Preview volume",
                                             L"Next frame", L"Choose scene", L"前のフレームに移動"}));
        // Back in the program's own language.
        EXPECT_EQ(tipOf(*editBar.buttons[EditBar::kStop]), L"プレビュー停止");
    });
}

// The title shows the previewed scene's name as the user gave it: under a language whose menu table holds
// the same text, neither the bar nor the scene chooser renames the scene.
TEST_F(ScenePreviewTest, UnderALanguageTheTitleKeepsTheScenesOwnName) {
    runWithPreview([this] {
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->registerLanguageFile(writeFile("Names.mbl2", "[Menu]\n編集=Edit\n"));
        (void)errorBoxes();  // the "language set" box
        ASSERT_TRUE(Translate::translationActive);
        scene().name = L"編集";
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        ASSERT_NE(events, nullptr);
        events->callListeners(events->changeSceneHandlers, 0);
        settle();
        EXPECT_EQ(panel->title.titleText.text, L"編集");
        std::vector<std::wstring> labels;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries) labels.push_back(entry.text);
            return 0;
        });
        clickTitleBar(*panel, mainWindow);
        Window::PopupMenu::setTracker({});
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front(), L"編集");
        translate->language = L"";
        translate->applyLanguage();
    });
}

// A style.conf whose player bar is 0 high and whose meter is 0 wide leaves both controls no room: the
// picture takes the window below its title, and a click on it is the picture's own (it plays).
class ScenePreviewZeroStyleTest : public ScenePreviewTest {
protected:
    void SetUp() override {
        ScenePreviewTest::SetUp();
        writeZeroPlayerBarAndMeter();
    }
};

TEST_F(ScenePreviewZeroStyleTest, AZeroHighPlayerBarAndAZeroWideMeterLeaveThePictureTheWindow) {
    runWithPreview([this] {
        ASSERT_EQ(Setting::PlayerControlHeight, 0);
        ASSERT_EQ(Setting::LevelMeterWidth, 0);
        ASSERT_TRUE(longFigure());
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        namespace Testing = Platform::Ui::Testing;
        Render::MoviePlayer& player = render->player();
        for (const bool meter : {true, false}) {
            panel->setVisibleLevelMeterScene(meter);
            const Window::ControlRect& area = panel->clientArea;
            const Window::ControlRect& pane = panel->preview.controlRect;
            const std::int32_t title = panel->title.controlRect.height;
            ASSERT_GT(area.height, title);
            EXPECT_EQ(pane.left, area.left) << meter;
            EXPECT_EQ(pane.top, area.top + title) << meter;
            EXPECT_EQ(pane.width, area.width) << meter;
            EXPECT_EQ(pane.height, area.height - title) << meter;
            EXPECT_EQ(panel->levelMeter.controlRect.width * panel->levelMeter.controlRect.height, 0) << meter;
            EXPECT_EQ(panel->navigator.controlRect.width * panel->navigator.controlRect.height, 0) << meter;
            for (const auto& button : panel->navigator.buttons)
                EXPECT_EQ(button->controlRect.width * button->controlRect.height, 0) << meter;
            const int x = pane.left + pane.width / 2, y = pane.top + pane.height / 2;
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::LeftButton, 0);
            EXPECT_TRUE(player.isPlaying()) << meter;
            EXPECT_EQ(player.mode(), Render::kTaskPlayerScene) << meter;
            player.stop(false);
            settle();
        }
    });
}

}  // namespace

// The meter entry of the right-click menu logs the new setting, gives the meter's room to the picture and
// takes the meter out of the layout (and its clicks); chosen again, it brings the meter back beside it.
TEST_F(ScenePreviewTest, TheMeterEntryLogsAndGivesTheMetersRoomToThePicture) {
    runWithPreview([this] {
        Component::ScenePreviewComponent* panel = showScenePreview();
        ASSERT_NE(panel, nullptr);
        Render::MoviePlayer& player = render->player();
        panel->setVisibleLevelMeterScene(true);
        settle();
        const Window::ControlRect withMeter = panel->preview.controlRect, meter = panel->levelMeter.controlRect;
        ASSERT_GT(meter.width, 0);
        ASSERT_EQ(withMeter.left + withMeter.width, meter.left);

        Window::PopupMenu::setTracker([](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries)
                if (entry.text == L"音量レベルメーターの表示(シーン再生)") return entry.id;
            return 0;
        });
        namespace Testing = Platform::Ui::Testing;
        const auto rightClick = [&] {
            const int x = withMeter.left + withMeter.width / 2, y = withMeter.top + withMeter.height / 2;
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
            Platform::Ui::processPendingMessages();
        };
        const auto logged = [](const ::Test::LogCapture& log, const char* message) {
            const auto infos = log.ofType("INFO");
            return std::any_of(infos.begin(), infos.end(), [message](const ::Test::LogEntry& e) {
                return e.place == "Component::ScenePreviewComponent::setVisibleLevelMeterScene" && e.message == message;
            });
        };
        {
            ::Test::LogCapture log;
            rightClick();
            EXPECT_TRUE(logged(log, "set visible level meter enable=0"));
        }
        EXPECT_EQ(player.visibleLevelMeterScene.value(), 0);
        EXPECT_FALSE(panel->levelMeter.visible);
        EXPECT_EQ(panel->levelMeter.controlRect.width, 0);
        EXPECT_EQ(panel->levelMeter.controlRect.height, 0);
        EXPECT_EQ(panel->preview.controlRect.left, withMeter.left);
        EXPECT_EQ(panel->preview.controlRect.width, withMeter.width + meter.width);
        EXPECT_EQ(panel->preview.controlRect.height, withMeter.height);
        {
            ::Test::LogCapture log;
            rightClick();
            EXPECT_TRUE(logged(log, "set visible level meter enable=1"));
        }
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(player.visibleLevelMeterScene.value(), 1);
        EXPECT_TRUE(panel->levelMeter.visible);
        EXPECT_EQ(panel->preview.controlRect.width, withMeter.width);
        EXPECT_EQ(panel->levelMeter.controlRect.left, meter.left);
        EXPECT_EQ(panel->levelMeter.controlRect.width, meter.width);
    });
}
