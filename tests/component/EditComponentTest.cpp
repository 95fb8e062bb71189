// The timeline panel in the running program: its view arithmetic (zoom, scroll ranges, layer heights,
// the frame-range selection and its anchor, playback), its window menu, the grid dialog and the scene
// button.

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TimelineFixture.h"
#include "component/EditLayerHeaderControl.h"
#include "component/EditLayerObjectControl.h"
#include "component/LaneScale.h"
#include "component/TimeGaugeControl.h"
#include "component/TimelineZoom.h"
#include "edit/EditReadSection.h"
#include "edit/Project.h"
#include "edit/commands/EditCommand.h"
#include "edit/file/ApplicationStart.h"
#include "edit/undo/UndoService.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolTipWindow.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "support/InstalledLanguage.h"
#include "support/LogCapture.h"
#include "system/SettingService.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"
#include "window/control/ScrollBarControl.h"
#include "window/control/ZoomGaugeControl.h"

namespace {

using namespace TimelineTest;
using Component::EditComponent;

using EditComponentTest = Fixture;

// The body of the next plug-in edit section; the callback itself is a plain function, as a plug-in's is.
std::function<void(EDIT_SECTION*)> gSectionBody;
void runSectionBody(EDIT_SECTION* edit) { gSectionBody(edit); }

// 812 wide less the header (112) and the bar (20): 680 lane pixels; 400 high less ruler and bar: 356.
constexpr int kLaneWidth = 680;

TEST_F(EditComponentTest, TheProgramInstallsThePanelAndItShowsTheCurrentScene) {
    run([&](EditComponent& panel) {
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        EXPECT_EQ(windows.findClient(L"レイヤー編集"), &panel);
        EXPECT_EQ(panel.getSceneButton()->text, scene().name);
        EXPECT_EQ(panel.getTimeGauge()->lane, panel.getLane());
        // The parts' places: ruler row on top, header and lane below it, the strip at the bottom.
        EXPECT_EQ(panel.getLane()->controlRect, (Window::ControlRect{112, 24, kLaneWidth, 356}));
        EXPECT_EQ(panel.getHorizontalScrollBar()->controlRect, (Window::ControlRect{112, 380, kLaneWidth, 20}));
        EXPECT_EQ(panel.getZoomGauge()->controlRect, (Window::ControlRect{0, 380, 112, 20}));
        EXPECT_EQ(panel.getVerticalScrollBar()->controlRect, (Window::ControlRect{792, 0, 20, 400}));
        EXPECT_EQ(panel.getSceneButton()->controlRect, (Window::ControlRect{0, 2, 109, 18}));
        // A new scene's lane list has grown to the scroll range before the header painted.
        EXPECT_GE(scene().getLaneCount(), panel.getTotalLayers() + 1);
    });
}

TEST_F(EditComponentTest, APaintOpensNoEditSectionAndTheLanesGrowWhereTheRowsAreCounted) {
    run([&](EditComponent& panel) {
        // A fresh scene made current before the timeline hears of it: the rows outnumber its lanes.
        edit().switchScene(5, false);
        ASSERT_EQ(scene().getLaneCount(), 1);
        ASSERT_GT(panel.getTotalLayers(), 1);
        {
            // As a render worker does during playback, a reader holds the edit lock. A paint that opened an
            // update section would wait for it; on the reader's own thread, as here, that section throws.
            Edit::EditReadSection reading = edit().beginReadSection();
            EXPECT_NO_THROW(panel.procPaint());
        }
        EXPECT_EQ(scene().getLaneCount(), 1);
        // The timeline hears of the scene: its rows are counted again, and the lanes made there.
        events().callListeners(events().changeSceneHandlers, 5);
        EXPECT_EQ(scene().getLaneCount(), panel.getTotalLayers() + 1);
        // So do more rows: a lower layer height shows more of them.
        panel.setLayerHeight(20);
        EXPECT_GE(scene().getLaneCount(), panel.getTotalLayers() + 1);
    });
}

TEST_F(EditComponentTest, AProjectGivenOnTheCommandLineShowsOnTheTimeline) {
    const std::string project =
        "[project]\r\nversion=2003800\r\ndisplay.scene=0\r\npreview.scene=0\r\n[scene.0]\r\nscene=0\r\n"
        "name=Demo\r\nvideo.width=640\r\nvideo.height=360\r\nvideo.rate=30\r\nvideo.scale=1\r\n"
        "cursor.frame=120\r\ncursor.layer=1\r\ndisplay.zoom=20000\r\ndisplay.layer.height=40\r\n"
        "[layer.0]\r\nlayer=1\r\nscene=0\r\nname=BGM\r\n[0]\r\nlayer=0\r\nframe=0,2999\r\n[0.0]\r\n"
        "effect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n";
    const std::filesystem::path path = dir.write("demo.mbp2", project);
    Edit::ApplicationStart::setCommandLine({L"mobrix2", System::utf8ToWide(path.string())});
    run([&](EditComponent& panel) {
        EXPECT_EQ(scene().name, L"Demo");
        EXPECT_EQ(panel.getSceneButton()->text, L"Demo");
        EXPECT_EQ(panel.getLayerHeight(), 40);
        EXPECT_EQ(panel.getZoomGauge()->zoom.zoom, 20000);
        EXPECT_EQ(panel.getTotalFrames(), 2999 + panel.getVisibleFrames() / 2);
        // The current layer's row and the cursor are drawn.
        panel.procPaint();
        EXPECT_EQ(pixel(100, 24 + 40 + 20), kLayerSelect);
        EXPECT_EQ(pixel(112 + Component::LaneScale(0, 20000).xOfFrame(120) + 1, 3), kCursorWide);
    });
    Edit::ApplicationStart::setCommandLine(std::vector<std::wstring>{});
}

TEST_F(EditComponentTest, ScrollRangesCoverAnEmptySceneAndReachHalfAWindowPastALongOne) {
    run([&](EditComponent& panel) {
        // Length 0: the range is the visible frames, nothing to scroll.
        EXPECT_EQ(panel.getVisibleFrames(), kLaneWidth + 1);
        EXPECT_EQ(panel.getTotalFrames(), kLaneWidth + 1);
        EXPECT_EQ(panel.getVisibleLayers(), 356 / 30 + 1);
        panel.setScrollPosition(0, 500);
        EXPECT_EQ(scene().displayFrame, 0);

        addObject(0, 0, 5000);
        addObject(40, 0, 10);
        ASSERT_EQ(scene().length, 5000);
        panel.refreshView();
        EXPECT_EQ(panel.getTotalFrames(), 5000 + (kLaneWidth + 1) / 2);
        EXPECT_EQ(panel.getTotalLayers(), 40 + panel.getVisibleLayers() / 2);
        std::vector<std::pair<int, int>> ranges;
        events().addListener(events().changeDisplayFrameHandlers, &panel,
                             [&](int first, int count) { ranges.emplace_back(first, count); });
        panel.setScrollPosition(1000, 1000000);
        // The end of the scene stops half a window left of the right edge.
        EXPECT_EQ(scene().displayFrame, panel.getTotalFrames() - panel.getVisibleFrames());
        EXPECT_EQ(scene().displayFrame + panel.getVisibleFrames() - 5000, (kLaneWidth + 1) / 2);
        EXPECT_EQ(scene().displayLayer, panel.getTotalLayers() - panel.getVisibleLayers());
        EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{scene().displayFrame, kLaneWidth + 1}}));
        EXPECT_EQ(panel.getHorizontalScrollBar()->first, scene().displayFrame);
        EXPECT_EQ(panel.getHorizontalScrollBar()->maximum, panel.getTotalFrames());

        // Moving the horizontal bar scrolls the frames, the vertical bar the layers.
        panel.getHorizontalScrollBar()->scrollTo(300);
        EXPECT_EQ(scene().displayFrame, 300);
        panel.getVerticalScrollBar()->scrollTo(2);
        EXPECT_EQ(scene().displayLayer, 2);
    });
}

TEST_F(EditComponentTest, ZoomKeepsTheAnchorFrameInPlaceOrMakesItTheLeftEdge) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 100000);
        panel.refreshView();
        panel.setScrollPosition(0, 1000);
        struct Case {
            std::int32_t zoom, anchor;
            bool leftEdge;
            std::int32_t left;
        };
        // From zoom 10000 and left frame 1000: the anchor's x stays (or the anchor becomes the left edge);
        // a zoom beyond the limits is clamped first.
        for (const Case& c : std::vector<Case>{{20000, 1300, false, 1150},
                                               {5000, 1300, false, 700},
                                               {10000, 1300, true, 1300},
                                               {200000, 1300, false, 1270},
                                               {2000, 1100, false, 600}}) {
            SCOPED_TRACE(c.zoom);
            panel.setFrameZoom(Edit::FrameZoom(10000), 1000, true);
            ASSERT_EQ(scene().displayFrame, 1000);
            const std::int32_t x = Component::LaneScale(1000, 10000).xOfFrame(c.anchor);
            panel.setFrameZoom(Edit::FrameZoom(c.zoom), c.anchor, c.leftEdge);
            EXPECT_EQ(scene().displayFrame, c.left);
            const std::int32_t zoom = std::clamp(c.zoom, 20, 100000);
            EXPECT_EQ(scene().frameZoom.zoom, zoom);
            EXPECT_EQ(panel.getZoomGauge()->zoom.zoom, zoom);
            if (!c.leftEdge) {
                EXPECT_NEAR(Component::LaneScale(c.left, zoom).xOfFrame(c.anchor), x, 1);
            }
        }
        // Near frame 0 the clamp wins over the anchor.
        panel.setFrameZoom(Edit::FrameZoom(10000), 50, true);
        panel.setFrameZoom(Edit::FrameZoom(1000), 100, false);
        EXPECT_EQ(scene().displayFrame, 0);

        // The gauge's proposal is anchored at the cursor frame; the display menu's items step the levels.
        edit().setCurrentFrame(2000);
        panel.setFrameZoom(Edit::FrameZoom(10000), 1900, true);
        Edit::FrameZoom proposed(20000);
        panel.getZoomGauge()->changeZoom(proposed);
        EXPECT_EQ(scene().frameZoom.zoom, 20000);
        EXPECT_EQ(Component::LaneScale(scene().displayFrame, 20000).xOfFrame(2000), 100);
        Component::zoomTimelineIn();
        EXPECT_EQ(scene().frameZoom.zoom, 30000);
        panel.setFrameZoom(Edit::FrameZoom(120), 2000, false);
        Component::zoomTimelineOut();
        EXPECT_EQ(scene().frameZoom.zoom, 100);
        EXPECT_EQ(panel.getZoomGauge()->levelIndex, 5);
    });
}

TEST_F(EditComponentTest, LayerHeightStepsThroughTheListAndTheDefaultIsStoredAsZero) {
    run([&](EditComponent& panel) {
        // The list ends at the first entry that is not a label and a height.
        ASSERT_EQ(panel.getLayerHeightMenu().size(), 3u);
        EXPECT_EQ(panel.getMinLayerHeight(), 20);
        EXPECT_EQ(panel.getMaxLayerHeight(), 60);
        struct Case {
            std::int32_t from, steps, to;
        };
        // 30 lies between 20 and 40: +1 goes to 40, -1 to 20; from an entry the steps count from it.
        for (const Case& c : std::vector<Case>{
                 {30, 1, 40}, {30, -1, 20}, {30, 2, 60}, {40, 1, 60}, {40, -1, 20}, {60, 5, 60}, {20, -3, 20}}) {
            SCOPED_TRACE(c.from * 100 + c.steps);
            panel.setLayerHeight(c.from);
            panel.stepLayerHeight(c.steps);
            EXPECT_EQ(panel.getLayerHeight(), c.to);
        }
        panel.setLayerHeight(40);
        EXPECT_EQ(scene().layerHeight, 40);
        EXPECT_EQ(panel.getVisibleLayers(), 356 / 40 + 1);
        EXPECT_EQ(panel.getLane()->layerHeight, 40);
        panel.setLayerHeight(30);
        EXPECT_EQ(scene().layerHeight, 0);
        // Outside the list's span the height is clamped.
        panel.setLayerHeight(500);
        EXPECT_EQ(panel.getLayerHeight(), 60);
        Component::stepTimelineLayerHeight(-1);
        EXPECT_EQ(panel.getLayerHeight(), 40);
        // A scene that comes with a stored 0 shows the style's default height.
        scene().layerHeight = 0;
        events().callListeners(events().changeSceneHandlers, 0);
        EXPECT_EQ(panel.getLayerHeight(), 30);
    });
}

TEST_F(EditComponentTest, FrameRangeSelectionFillsOpenEndsAndAnnouncesChanges) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 50);
        std::vector<std::pair<int, int>> announced;
        events().addListener(events().changeSelectFrameHandlers, &panel,
                             [&](int start, int end) { announced.emplace_back(start, end); });
        struct Case {
            std::int32_t currentStart, currentEnd, start, end, wantStart, wantEnd;
        };
        for (const Case& c : std::vector<Case>{
                 {-1, -1, 100, -1, 50, 100},  // the end becomes the scene length, then the pair is swapped
                 {-1, -1, -1, 30, 0, 30},     // no current start: 0
                 {10, 20, -1, 30, 10, 30},    // the current start lies in [0, end]
                 {40, 45, -1, 30, 0, 30},     // ... or not
                 {10, 20, 5, -1, 5, 20},      // the current end is not below the start
                 {10, 20, 30, 12, 12, 30},    // both given: swapped
                 {10, 20, -1, -1, -1, -1},    // cleared
             }) {
            SCOPED_TRACE(c.start * 1000 + c.end);
            scene().selectFrameStart = c.currentStart;
            scene().selectFrameEnd = c.currentEnd;
            announced.clear();
            panel.setSelectFrameRange(c.start, c.end);
            EXPECT_EQ(scene().selectFrameStart, c.wantStart);
            EXPECT_EQ(scene().selectFrameEnd, c.wantEnd);
            EXPECT_EQ(announced, (std::vector<std::pair<int, int>>{{c.wantStart, c.wantEnd}}));
        }
        announced.clear();
        panel.setSelectFrameRange(-1, -1);
        EXPECT_TRUE(announced.empty());
    });
}

TEST_F(EditComponentTest, ShiftExtendsTheRangeFromTheAnchorWhileTheCursorMoves) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 500);
        edit().setCurrentFrame(100);
        EXPECT_EQ(scene().selectAnchorFrame, 100);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, true);
        edit().setCurrentFrame(40);
        EXPECT_EQ(scene().selectFrameStart, 40);
        EXPECT_EQ(scene().selectFrameEnd, 100);
        edit().setCurrentFrame(250);
        EXPECT_EQ(scene().selectFrameStart, 100);
        EXPECT_EQ(scene().selectFrameEnd, 250);
        EXPECT_EQ(scene().selectAnchorFrame, 100);
        // With the mode off the anchor follows even with Shift held.
        edit().options().moveFrameSelectRangeMode = 0;
        edit().setCurrentFrame(300);
        EXPECT_EQ(scene().selectAnchorFrame, 300);
        EXPECT_EQ(scene().selectFrameEnd, 250);
        edit().options().moveFrameSelectRangeMode = 1;
        Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, false);
        edit().setCurrentFrame(320);
        EXPECT_EQ(scene().selectAnchorFrame, 320);
        EXPECT_EQ(scene().selectFrameStart, 100);
        // A cursor outside the view comes to its middle.
        addObject(1, 0, 20000);
        panel.refreshView();
        edit().setCurrentFrame(10000);
        EXPECT_EQ(scene().displayFrame, 10000 - panel.getVisibleFrames() / 2);
    });
}

TEST_F(EditComponentTest, APlayedFrameOutsideTheViewBecomesTheLeftEdge) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 20000);
        panel.refreshView();
        events().callListeners(events().renderVideoHandlers, 3, 300);
        EXPECT_EQ(scene().displayFrame, 0);
        events().callListeners(events().renderVideoHandlers, 3, 5000);
        EXPECT_EQ(scene().displayFrame, 5000);
        // Another player's frames move nothing.
        events().callListeners(events().renderVideoHandlers, 4, 9000);
        EXPECT_EQ(scene().displayFrame, 5000);
    });
}

TEST_F(EditComponentTest, TheCurrentLayerIsClampedToTheLanesAndAnnouncedAsSuch) {
    run([&](EditComponent& panel) {
        std::vector<int> announced;
        events().addListener(events().changeLayerHandlers, &panel, [&](int layer) { announced.push_back(layer); });
        const std::int32_t last = scene().getLaneCount() - 1;
        EXPECT_TRUE(edit().setCurrentLayer(last + 50));
        EXPECT_EQ(scene().cursorLayer, last);
        EXPECT_FALSE(edit().setCurrentLayer(last + 80));
        EXPECT_TRUE(edit().setCurrentLayer(-3));
        EXPECT_EQ(scene().cursorLayer, 0);
        EXPECT_EQ(announced, (std::vector<int>{last, 0}));
        // A current layer below the view scrolls it into the middle.
        addObject(60, 0, 10);
        panel.refreshView();
        edit().setCurrentLayer(50);
        EXPECT_EQ(scene().displayLayer, 50 - panel.getVisibleLayers() / 2);
    });
}

TEST_F(EditComponentTest, TheWindowMenuShowsTheDefaultsAndFlipsItsSettings) {
    run([&](EditComponent& panel) {
        // A right click on a spot that no part takes: the corner below the vertical bar.
        rightClick(800, 390);
        ASSERT_EQ(shownMenus.size(), 1u);
        const std::wstring o = L"オプション/";
        for (const std::wstring& checked : std::vector<std::wstring>{
                 L"音声波形の表示", o + L"選択オブジェクトの追従",
                 o + L"シングルクリックでオブジェクトをフォーカス(レイヤー)",
                 o + L"クリック時にオブジェクトのグループを選択(レイヤー)", o + L"オブジェクトのスナップ(レイヤー)",
                 o + L"開始終了点移動時に隣接オブジェクトを移動",
                 o + L"マウスホイールの拡大縮小を現在のフレーム基準にする", o + L"オブジェクトの区間変更時に時間を表示",
                 o + L"対象レイヤー範囲を表示", o + L"カーソルをフレーム範囲で表示"}) {
            ASSERT_NE(line(checked), nullptr) << System::wideToUtf8(checked);
            EXPECT_TRUE(line(checked)->checked) << System::wideToUtf8(checked);
        }
        std::size_t checks = 0;
        for (const MenuLine& entry : shownMenus.back())
            checks += entry.checked && entry.text.rfind(L"ウィンドウ配置", 0) != 0;
        EXPECT_EQ(checks, 10u);

        choose = L"グリッド(BPM)の表示";
        rightClick(800, 390);
        EXPECT_EQ(panel.tempoGrid.value(), 1);
        rightClick(800, 390);
        EXPECT_EQ(panel.tempoGrid.value(), 0);
        choose = o + L"選択オブジェクトの追従";
        rightClick(800, 390);
        EXPECT_EQ(edit().options().moveFrameFollowFocusObject.value(), 0);

        // The strip moves above the ruler and back.
        choose = o + L"スクロールバーを上側に表示";
        rightClick(800, 390);
        EXPECT_EQ(panel.displayScrollBarUp.value(), 1);
        EXPECT_EQ(panel.getZoomGauge()->controlRect, (Window::ControlRect{0, 0, 112, 20}));
        EXPECT_EQ(panel.getHorizontalScrollBar()->controlRect, (Window::ControlRect{112, 0, kLaneWidth, 20}));
        EXPECT_EQ(panel.getTimeGauge()->controlRect.top, 20);
        EXPECT_EQ(panel.getLane()->controlRect, (Window::ControlRect{112, 44, kLaneWidth, 356}));
        rightClick(800, 10);
        EXPECT_EQ(panel.displayScrollBarUp.value(), 0);
        EXPECT_EQ(panel.getZoomGauge()->controlRect, (Window::ControlRect{0, 380, 112, 20}));
        EXPECT_EQ(panel.getLane()->controlRect.top, 24);
    });
}

TEST_F(EditComponentTest, TheWindowMenuKeepsItsOrderAndLogsTheDisplaySwitches) {
    run([&](EditComponent&) {
        rightClick(800, 390);
        ASSERT_EQ(shownMenus.size(), 1u);
        const std::wstring o = L"オプション/";
        const std::vector<std::wstring> expected{L"グリッド(BPM)の表示",
                                                 L"音声波形の表示",
                                                 L"-",
                                                 L"オプション",
                                                 o + L"グリッド(BPM)の設定",
                                                 o + L"-",
                                                 o + L"選択オブジェクトの追従",
                                                 o + L"シングルクリックでオブジェクトをフォーカス(レイヤー)",
                                                 o + L"クリック時にオブジェクトのグループを選択(レイヤー)",
                                                 o + L"オブジェクトのスナップ(レイヤー)",
                                                 o + L"カーソル移動のスナップ(レイヤー)",
                                                 o + L"マウスホイールで縦スクロール(レイヤー)",
                                                 o + L"開始終了点移動時に隣接オブジェクトを移動",
                                                 o + L"マウスホイールの拡大縮小を現在のフレーム基準にする",
                                                 o + L"中間点追加・分割を現在のフレームで行う",
                                                 o + L"メディアオブジェクトの長さ補正時に開始位置を固定する",
                                                 o + L"動画ファイルのドラッグ＆ドロップ時に音声を分離",
                                                 o + L"空のシーンへのドラッグ＆ドロップ時にシーン設定を合わせる",
                                                 o + L"音声波形を絶対値で表示",
                                                 o + L"音声波形表示時はオブジェクト名を非表示",
                                                 o + L"オブジェクト名を常に先頭から表示",
                                                 o + L"オブジェクトの区間変更時に時間を表示",
                                                 o + L"対象レイヤー範囲を表示",
                                                 o + L"カーソルをフレーム範囲で表示",
                                                 o + L"スクロールバーを上側に表示"};
        std::vector<std::wstring> shown;
        for (const MenuLine& entry : shownMenus.back()) shown.push_back(entry.text);
        ASSERT_GE(shown.size(), expected.size());
        EXPECT_EQ(std::vector<std::wstring>(shown.begin(), shown.begin() + expected.size()), expected);

        ::Test::LogCapture log;
        choose = L"グリッド(BPM)の表示";
        rightClick(800, 390);
        choose = L"音声波形の表示";
        rightClick(800, 390);
        std::vector<std::string> lines;
        for (const ::Test::LogEntry& entry : log.ofType("INFO"))
            if (entry.place.rfind("Edit::EditCommand::set", 0) == 0) lines.push_back(entry.place + " " + entry.message);
        EXPECT_EQ(lines, (std::vector<std::string>{"Edit::EditCommand::setTempoGrid set tempo grid enable=1",
                                                   "Edit::EditCommand::setWaveform set waveform enable=0"}));
    });
}

// Every check item of the window menu, chosen through a real right click, flips its own setting and no
// other: a stored value above 1 shows checked and goes to 0, a negative one shows unchecked and also goes
// to 0, and 0 goes to 1.
TEST_F(EditComponentTest, EveryCheckItemOfTheWindowMenuFlipsItsOwnSetting) {
    run([&](EditComponent& panel) {
        Edit::EditOptions& o = edit().options();
        const std::wstring sub = L"オプション/";
        const std::vector<std::pair<std::wstring, System::Config::Int*>> items = {
            {L"グリッド(BPM)の表示", &panel.tempoGrid},
            {L"音声波形の表示", &panel.displayWaveform},
            {sub + L"選択オブジェクトの追従", &o.moveFrameFollowFocusObject},
            {sub + L"シングルクリックでオブジェクトをフォーカス(レイヤー)", &o.singleClickFocusLayerObject},
            {sub + L"クリック時にオブジェクトのグループを選択(レイヤー)", &o.clickLayerObjectSelectGroup},
            {sub + L"オブジェクトのスナップ(レイヤー)", &o.layerObjectMoveSnap},
            {sub + L"カーソル移動のスナップ(レイヤー)", &o.cursorFrameMoveSnap},
            {sub + L"マウスホイールで縦スクロール(レイヤー)", &panel.layerWheelMode},
            {sub + L"開始終了点移動時に隣接オブジェクトを移動", &o.moveStartEndWithRelatedObject},
            {sub + L"マウスホイールの拡大縮小を現在のフレーム基準にする", &panel.zoomFrameByCursorFrame},
            {sub + L"中間点追加・分割を現在のフレームで行う", &o.addSectionSplitByCursorFrame},
            {sub + L"メディアオブジェクトの長さ補正時に開始位置を固定する", &o.correctMediaLengthFixedStart},
            {sub + L"動画ファイルのドラッグ＆ドロップ時に音声を分離", &panel.separateVideoAudio},
            {sub + L"空のシーンへのドラッグ＆ドロップ時にシーン設定を合わせる", &o.adjustSceneByDropFile},
            {sub + L"音声波形を絶対値で表示", &panel.displayAbsoluteWaveform},
            {sub + L"音声波形表示時はオブジェクト名を非表示", &panel.hideObjectNameWaveform},
            {sub + L"オブジェクト名を常に先頭から表示", &panel.displayObjectNameFromHead},
            {sub + L"オブジェクトの区間変更時に時間を表示", &panel.showMoveObjectTime},
            {sub + L"対象レイヤー範囲を表示", &panel.displayLayerRange},
            {sub + L"カーソルをフレーム範囲で表示", &panel.displayFrameCursorWide},
            {sub + L"スクロールバーを上側に表示", &panel.displayScrollBarUp},
        };
        auto values = [&] {
            std::vector<int> all;
            for (const auto& item : items) all.push_back(item.second->value());
            return all;
        };
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string name = System::wideToUtf8(items[i].first);
            System::Config::Int& value = *items[i].second;
            for (const auto& [stored, shownChecked] : std::vector<std::pair<int, bool>>{{2, true}, {-1, false}}) {
                value = stored;
                std::vector<int> expected = values();
                choose.clear();
                rightClick(800, 390);
                ASSERT_NE(line(items[i].first), nullptr) << name;
                EXPECT_EQ(line(items[i].first)->checked, shownChecked) << name << " " << stored;
                choose = items[i].first;
                rightClick(800, 390);
                expected[i] = 0;
                EXPECT_EQ(values(), expected) << name << " " << stored;
                rightClick(800, 390);
                expected[i] = 1;
                EXPECT_EQ(values(), expected) << name << " " << stored;
            }
        }
    });
}

TEST_F(EditComponentTest, TheGridDialogChangesTheSceneAndTheDefaultsWithoutAnUndoStep) {
    run([&](EditComponent& panel) {
        Setting::SettingService& settings = *System::Singleton<Setting::SettingService>::instance();
        std::vector<int> changed;
        events().addListener(events().changeSceneHandlers, &panel, [&](int id) { changed.push_back(id); });
        std::vector<std::wstring> fields;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"キャンセル")
                    Ui::Testing::clickControl(control);
        });
        panel.showGridTempDialog();
        EXPECT_EQ(scene().tempoBpm, 120.0f);
        EXPECT_EQ(settings.tempoBeatPerMinute.value(), 120.0f);
        EXPECT_EQ(settings.tempoBeatTime.value(), 4);
        EXPECT_EQ(settings.tempoOffsetTime.value(), 0.0f);
        EXPECT_TRUE(changed.empty());

        // An edit before the grid change is the step that undo takes back; the grid stays as set.
        const std::shared_ptr<Edit::Object> removed = addObject(0, 0, 10);
        edit().selectObject(removed, false);
        Edit::EditCommand::deleteObject();
        ASSERT_TRUE(scene().getLayerLane(0).objects.empty());

        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            std::vector<Ui::ControlHandle> edits;
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) edits.push_back(control);
            ASSERT_EQ(edits.size(), 3u);
            for (Ui::ControlHandle e : edits) fields.push_back(Ui::controlText(e));
            Ui::setControlText(edits[0], L"90.5");
            Ui::setControlText(edits[1], L"3");
            Ui::setControlText(edits[2], L"-1.25");
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                    Ui::Testing::clickControl(control);
        });
        panel.showGridTempDialog();
        EXPECT_EQ(Ui::Testing::takeDialogs().back(), L"グリッド(BPM)の設定");
        ASSERT_EQ(fields.size(), 3u);
        EXPECT_EQ(fields[1], L"4");
        EXPECT_EQ(scene().tempoBpm, 90.5f);
        EXPECT_EQ(scene().tempoBeat, 3);
        EXPECT_EQ(scene().tempoOffset, -1.25f);
        EXPECT_EQ(settings.tempoBeatPerMinute.value(), 90.5f);
        EXPECT_EQ(settings.tempoBeatTime.value(), 3);
        EXPECT_EQ(settings.tempoOffsetTime.value(), -1.25f);
        EXPECT_EQ(changed, (std::vector<int>{static_cast<int>(scene().id)}));
        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        ASSERT_TRUE(undo.canUndo());
        undo.undo();
        EXPECT_EQ(scene().getLayerLane(0).objects.size(), 1u);
        EXPECT_FALSE(undo.canUndo()) << "the grid change left no step of its own";
        EXPECT_EQ(scene().tempoBpm, 90.5f);
        EXPECT_EQ(scene().tempoBeat, 3);
        EXPECT_EQ(scene().tempoOffset, -1.25f);
    });
}

// The dialog opened from the window menu, with a value typed into one of its rows and OK clicked: a value
// beyond the row's limits is refused with the limits under the field and the dialog stays open (it is
// then cancelled); one at a limit is taken.
TEST_F(EditComponentTest, TheGridDialogsRowsRefuseTypedValuesBeyondTheirLimits) {
    struct Case {
        int row;  // 0 tempo, 1 beats, 2 offset
        const wchar_t* typed;
        const wchar_t* refusal;  // the tip; none when the value is taken
    };
    const std::vector<Case> cases = {
        {0, L"1000.5", L"値が不正です (1 - 1000)"},
        {0, L"0.99", L"値が不正です (1 - 1000)"},
        {0, L"nan", L"値が不正です (1 - 1000)"},
        {1, L"101", L"値が不正です (0 - 100)"},
        {2, L"3600.01", L"値が不正です (-3600 - 3600)"},
        {2, L"-3600.01", L"値が不正です (-3600 - 3600)"},
        {0, L"1000", nullptr},
        {0, L"1", nullptr},
        {1, L"0", nullptr},
        {1, L"100", nullptr},
        {2, L"-3600", nullptr},
        {2, L"3600", nullptr},
    };
    run([&](EditComponent&) {
        for (const Case& c : cases) {
            const std::string name = std::to_string(c.row) + " " + System::wideToUtf8(c.typed);
            const float tempo = scene().tempoBpm, offset = scene().tempoOffset;
            const std::int32_t beats = scene().tempoBeat;
            std::wstring tip;
            bool answered = false;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                answered = true;
                Ui::ControlHandle ok = 0;
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                    if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                        ok = control;
                ASSERT_NE(ok, 0u) << name;
                Window::ToolTips::hide();
                // The first row has the focus; Tab goes on to the next.
                for (int k = 0; k < c.row; ++k) Ui::Testing::pressKey(Ui::VirtualKey::Tab);
                Ui::Testing::pressKey('A', false, true);
                Ui::Testing::typeText(c.typed);
                Ui::Testing::clickControl(ok);
                if (Window::ToolTips::isVisible()) tip = Window::ToolTips::text();
                // Still open after a refusal: Escape cancels it.
                if (c.refusal) Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            });
            choose = L"オプション/グリッド(BPM)の設定";
            rightClick(800, 390);
            ASSERT_TRUE(answered) << name;
            EXPECT_EQ(tip, c.refusal ? c.refusal : L"") << name;
            const std::wstring value = c.typed;
            EXPECT_EQ(scene().tempoBpm, !c.refusal && c.row == 0 ? std::stof(value) : tempo) << name;
            EXPECT_EQ(scene().tempoBeat, !c.refusal && c.row == 1 ? std::stoi(value) : beats) << name;
            EXPECT_EQ(scene().tempoOffset, !c.refusal && c.row == 2 ? std::stof(value) : offset) << name;
        }
    });
}

TEST_F(EditComponentTest, TheSceneButtonChoosesAmongTheScenesAndShowsTheCurrentName) {
    run([&](EditComponent& panel) {
        std::vector<int> changed;
        events().addListener(events().changeSceneHandlers, &panel, [&](int id) { changed.push_back(id); });
        const std::wstring name = scene().name;
        choose = name;
        click(50, 10);
        ASSERT_EQ(shownMenus.size(), 1u);
        ASSERT_EQ(shownMenus.back().size(), 1u);
        EXPECT_TRUE(shownMenus.back()[0].checked);
        // Choosing the scene that is current still switches to it.
        EXPECT_EQ(changed, (std::vector<int>{0}));
        EXPECT_EQ(panel.getSceneButton()->text, name);
        // Its context menu is the scene menu.
        choose.clear();
        rightClick(50, 10);
        EXPECT_NE(line(L"シーンを新規作成"), nullptr);
        EXPECT_EQ(line(L"コピー"), nullptr);
    });
}

TEST_F(EditComponentTest, TheSceneChooserListsTheScenesInDisplayOrderAndMarksTheCurrentOne) {
    run([&](EditComponent& panel) {
        Edit::Project& project = edit().project;
        std::shared_ptr<Edit::Scene> later = project.findOrCreateScene(1);
        std::shared_ptr<Edit::Scene> earlier = project.findOrCreateScene(2);
        // A user's "&" is no mnemonic: the menu gets it doubled, which shows as one.
        later->name = L"R&D";
        later->displayOrder = 9;
        earlier->name = L"前";
        earlier->displayOrder = 3;
        const std::wstring root = scene().name;
        choose = L"前";
        click(50, 10);
        EXPECT_EQ(project.displaySceneId, 2u);
        EXPECT_EQ(panel.getSceneButton()->text, L"前");
        choose.clear();
        click(50, 10);
        ASSERT_EQ(shownMenus.size(), 2u);
        std::vector<std::wstring> marked;
        for (const MenuLine& entry : shownMenus.back()) marked.push_back(entry.text + (entry.checked ? L"*" : L""));
        EXPECT_EQ(marked, (std::vector<std::wstring>{root, L"前*", L"R&&D"}));
        choose = L"R&&D";
        click(50, 10);
        EXPECT_EQ(project.displaySceneId, 1u);
        EXPECT_EQ(panel.getSceneButton()->text, L"R&D");
    });
}

// The scene button's menu saves the scene on display to a file; a scene made from a file there has no
// reference scene, so it goes last in the list and comes on display.
TEST_F(EditComponentTest, TheSceneButtonsMenuSavesTheSceneAndMakesOneFromAFileAtTheEnd) {
    run([&](EditComponent& panel) {
        Edit::Project& project = edit().project;
        project.findOrCreateScene(1)->name = L"一";
        project.findOrCreateScene(2)->name = L"二";
        scene().width = 200;
        const std::wstring path = System::utf8ToWide(dir.file("root.scene").string());
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, path});
        choose = L"シーンをファイルに保存";
        rightClick(50, 10);
        ASSERT_TRUE(std::filesystem::exists(dir.file("root.scene")));
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, path});
        choose = L"シーンをファイルから作成";
        rightClick(50, 10);
        std::vector<std::uint32_t> order;
        for (const auto& listed : project.getSceneList()) order.push_back(listed->id);
        EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 1, 2, 3}));
        EXPECT_EQ(project.displaySceneId, 3u);
        EXPECT_EQ(scene().width, 200);
        EXPECT_EQ(panel.getSceneButton()->text, scene().name);
    });
}

// Resting the pointer on the scene button shows the scene's facts below the pointer until it moves on.
TEST_F(EditComponentTest, TheSceneButtonShowsTheScenesFactsWhileThePointerRestsOnIt) {
    run([&](EditComponent&) {
        Edit::Scene& shown = scene();
        shown.name = L"本編";
        shown.width = 1280;
        shown.height = 720;
        shown.videoRate = 60;
        shown.videoScale = 1;
        shown.audioRate = 44100;
        shown.length = 119;
        Window::ToolTips::hide();
        // The desktop's own move event; the hover comes once the pointer has rested.
        Ui::Testing::sendMouseEvent(mainWindow, Ui::Testing::MouseEventKind::Move, 50, 10, 0, 0);
        ::Test::processMessagesUntil([] { return Window::ToolTips::isVisible(); });
        ASSERT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), L"本編\nTotalTime: 00:00:02\nVideo: 1280 x 720 / 60fps\nAudio: 44.1khz\n");
        EXPECT_LT(Window::ToolTips::time(), 0) << "no time-out";
        int x = 0, y = 0;
        ASSERT_TRUE(Ui::cursorPos(x, y));
        ASSERT_GT(Ui::cursorHeight(), 0);
        EXPECT_EQ(Ui::toolTipWindowRect().y, y + Ui::cursorHeight());
        Window::ToolTips::hide();
    });
}

// The timeline's zoom gauge driven by the window system's own mouse events: a press and a drag both ways
// propose the level under the pointer, which the timeline applies keeping the cursor frame where it is,
// and the gauge shows the applied zoom; the wheel steps one level.
TEST_F(EditComponentTest, TheZoomGaugeZoomsAroundTheCursorFrameByPressDragAndWheel) {
    namespace T = Ui::Testing;
    run([&](EditComponent& panel) {
        addObject(0, 0, 100000);
        panel.refreshView();
        panel.setFrameZoom(Edit::FrameZoom(10000), 5000, true);
        edit().setCurrentFrame(5300);
        const Control::ZoomGaugeControl& gauge = *panel.getZoomGauge();
        ASSERT_GT(gauge.controlRect.width, 0);
        const std::int32_t cursorX = Component::LaneScale(5000, 10000).xOfFrame(5300);
        // The left edge of segment i proposes level i + 1.
        const auto segmentX = [&](int i) { return gauge.controlRect.left + gauge.leftMargin + i * gauge.segmentWidth; };
        const int y = gauge.controlRect.top + gauge.controlRect.height / 2;
        const auto expectZoom = [&](std::int32_t zoom) {
            EXPECT_EQ(scene().frameZoom.zoom, zoom);
            EXPECT_EQ(gauge.zoom.zoom, zoom);
            EXPECT_NEAR(Component::LaneScale(scene().displayFrame, zoom).xOfFrame(5300), cursorX, 2);
        };
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, segmentX(19), y, 0, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, segmentX(19), y, T::LeftButton, 0);
        expectZoom(15000);
        EXPECT_EQ(gauge.levelIndex, 20);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, segmentX(10), y, T::LeftButton, 0);
        expectZoom(750);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, segmentX(21), y, T::LeftButton, 0);
        expectZoom(30000);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, segmentX(21), y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, segmentX(21) + 1, y, 0, 0);
        T::sendWheelEvent(mainWindow, segmentX(21), y, -120, 0);
        expectZoom(20000);  // toward the user: one level down
        T::sendWheelEvent(mainWindow, segmentX(21), y, 120, 0);
        expectZoom(30000);
    });
}

// Far zoomed in, a cursor frame well over a million frames right of the left edge stands billions of pixels
// away; zooming out to the first level cannot keep it there, and the view stops at frame 0 rather than
// landing somewhere in the middle of the scene.
TEST_F(EditComponentTest, AGaugeJumpFromTheDeepestZoomWithAFarCursorStopsAtFrameZero) {
    namespace T = Ui::Testing;
    run([&](EditComponent& panel) {
        addObject(0, 0, 3000000);
        panel.refreshView();
        edit().setCurrentFrame(1288427);
        panel.setFrameZoom(Edit::FrameZoom(100000), 0, true);
        ASSERT_EQ(scene().displayFrame, 0);
        ASSERT_EQ(scene().getCursorFrame(), 1288427);
        const Control::ZoomGaugeControl& gauge = *panel.getZoomGauge();
        const int x = gauge.controlRect.left + gauge.leftMargin;
        const int y = gauge.controlRect.top + gauge.controlRect.height / 2;
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
        ASSERT_EQ(scene().frameZoom.zoom, 30);
        EXPECT_EQ(scene().displayFrame, 0);
        EXPECT_EQ(panel.getHorizontalScrollBar()->first, 0);
    });
}

// A drag held beyond an edge of the lane scrolls by the ratio's share (50 percent) of the distance past
// it, in frames and rounded half away from zero; no further than frame 0 or the end of the range.
TEST_F(EditComponentTest, AutoScrollMovesByHalfTheDistanceBeyondTheLanesEdges) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 100000);
        panel.refreshView();
        const int w = panel.getLane()->controlRect.width;
        ASSERT_EQ(w, kLaneWidth);
        struct Case {
            std::int32_t zoom, x, left;
        };
        for (const Case& c : std::vector<Case>{{10000, -10, 995},
                                               {10000, -1, 999},  // half a frame: one
                                               {10000, -3, 998},
                                               {10000, 0, 1000},
                                               {10000, w - 1, 1000},
                                               {10000, w, 1000},
                                               {10000, w + 1, 1001},
                                               {10000, w + 3, 1002},
                                               {20000, -1, 1000},  // a quarter frame: none
                                               {20000, -3, 999},
                                               {5000, w + 3, 1003}}) {
            SCOPED_TRACE(c.zoom * 10000 + c.x);
            panel.setFrameZoom(Edit::FrameZoom(c.zoom), 1000, true);
            ASSERT_EQ(scene().displayFrame, 1000);
            EXPECT_EQ(panel.getAutoScrollFrame(c.x), c.left);
        }
        panel.setFrameZoom(Edit::FrameZoom(10000), 2, true);
        EXPECT_EQ(panel.getAutoScrollFrame(-1000), 0);
        panel.setScrollPosition(0, 1000000);
        const std::int32_t last = panel.getTotalFrames() - panel.getVisibleFrames();
        ASSERT_EQ(scene().displayFrame, last);
        EXPECT_EQ(panel.getAutoScrollFrame(w + 1000), last);
        // A ratio edited by hand into the settings file, far past what the dialog offers: a step no int holds
        // still ends at the range's ends.
        auto* settings = System::Singleton<Setting::SettingService>::instance();
        ASSERT_NE(settings, nullptr);
        settings->dragAutoScrollRatio = std::numeric_limits<std::int32_t>::max();
        panel.setFrameZoom(Edit::FrameZoom(100), 1000, true);
        EXPECT_EQ(panel.getAutoScrollFrame(-1000), 0);
        EXPECT_EQ(panel.getAutoScrollFrame(w + 1000), panel.getTotalFrames() - panel.getVisibleFrames());
        // A negative ratio turns the scroll around; it still ends at the range's ends.
        settings->dragAutoScrollRatio = std::numeric_limits<std::int32_t>::min();
        EXPECT_EQ(panel.getAutoScrollFrame(-1000), panel.getTotalFrames() - panel.getVisibleFrames());
        EXPECT_EQ(panel.getAutoScrollFrame(w + 1000), 0);
        settings->dragAutoScrollRatio = 50;
    });
}

// A scene that reaches the end of the frame axis: the bar's thumb dragged to its end, the wheel and a
// cursor set at the last frame all bring that frame into the lane.
TEST_F(EditComponentTest, TheLastFrameOfASceneAtTheFrameLimitCanBeScrolledIntoView) {
    namespace T = Ui::Testing;
    for (const std::int32_t end :
         {std::numeric_limits<std::int32_t>::max() - 1, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(end);
        run([&](EditComponent& panel) {
            addObject(0, 0, end);
            panel.refreshView();
            ASSERT_EQ(scene().length, end);
            const auto lastShown = [&] {
                const Component::LaneScale scale = Component::LaneScale::of(scene());
                return scale.frameAtX(kLaneWidth - 1);
            };
            // The thumb dragged far past the bar's right end.
            const Control::ScrollBarControl& bar = *panel.getHorizontalScrollBar();
            const int y = bar.thumb.rect[1] + bar.thumb.rect[3] / 2;
            const int x = bar.thumb.rect[0] + bar.thumb.rect[2] / 2;
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + 2000, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x + 2000, y, T::LeftButton, 0);
            EXPECT_GE(lastShown(), end);
            EXPECT_EQ(bar.first, scene().displayFrame);
            // Back a little, then the wheel over the lane scrolls on to the end and no further.
            panel.setScrollPosition(0, end - 5000);
            ASSERT_LT(lastShown(), end);
            const int laneX = panel.getLane()->controlRect.left + 100, laneY = panel.getLane()->controlRect.top + 10;
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, laneX, laneY, 0, 0);
            for (int i = 0; i < 100; ++i) T::sendWheelEvent(mainWindow, laneX, laneY, -120, 0);
            EXPECT_GE(lastShown(), end);
            EXPECT_LE(Component::LaneScale::of(scene()).xOfFrame(end), kLaneWidth - 1);
            // A drag held far right of the lane scrolls there too.
            panel.setScrollPosition(0, end - 5000);
            EXPECT_EQ(panel.getAutoScrollFrame(kLaneWidth + 100000), panel.getLastLeftFrame());
            EXPECT_EQ(Component::LaneScale(panel.getLastLeftFrame(), 10000).frameAtX(kLaneWidth - 1), end);
            // The cursor set to the last frame from the start of the scene comes into view.
            panel.setScrollPosition(0, 0);
            edit().setCurrentFrame(end);
            EXPECT_GE(lastShown(), end);
        });
    }
}

// An object on the last layer there is: the bar's thumb dragged to its end, the wheel over the header and
// (scrolling layers) over the lane bring that layer's row into the lane, also when the lane is as high as a
// whole number of rows (the visible layers then count one row below its edge).
TEST_F(EditComponentTest, TheLastLayerCanBeScrolledIntoViewWhateverTheLanesHeight) {
    namespace T = Ui::Testing;
    constexpr std::int32_t kLast = Edit::LayerObjectManager::kMaxLayer;
    for (const int height : {400, 404}) {
        SCOPED_TRACE(height);
        run([&](EditComponent& panel) {
            panel.rect[3] = height;
            panel.procMove();
            addObject(kLast, 0, 10);
            panel.refreshView();
            const Component::EditLayerObjectControl& lane = *panel.getLane();
            const auto lastShown = [&] { return scene().displayLayer + (lane.controlRect.height - 1) / 30; };
            const Control::ScrollBarControl& bar = *panel.getVerticalScrollBar();
            const int x = bar.thumb.rect[0] + bar.thumb.rect[2] / 2;
            const int y = bar.thumb.rect[1] + bar.thumb.rect[3] / 2;
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y + 2000, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y + 2000, T::LeftButton, 0);
            EXPECT_EQ(lastShown(), kLast);
            EXPECT_EQ(bar.first, scene().displayLayer);
            const int laneY = lane.controlRect.top + 10;
            panel.layerWheelMode = 1;
            for (const int wheelX : {50, lane.controlRect.left + 100}) {
                panel.setScrollPosition(kLast - 40, 0);
                ASSERT_LT(lastShown(), kLast);
                now += 1000;
                T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, wheelX, laneY, 0, 0);
                for (int i = 0; i < 60; ++i) T::sendWheelEvent(mainWindow, wheelX, laneY, -120, 0);
                EXPECT_EQ(lastShown(), kLast) << wheelX;
            }
        });
    }
}

// Floating the timeline from its window menu rebuilds it in a window of its own: the new panel shows the
// same scene view, keeps the settings and answers the edit events; docking it again rebuilds it once more.
TEST_F(EditComponentTest, FloatingAndDockingRebuildTheTimelineWithItsViewAndSettings) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 100000);
        panel.refreshView();
        panel.setFrameZoom(Edit::FrameZoom(20000), 1000, true);
        panel.setLayerHeight(40);
        choose = L"グリッド(BPM)の表示";
        rightClick(800, 390);
        ASSERT_EQ(panel.tempoGrid.value(), 1);
        choose = L"ウィンドウ配置/ウィンドウを分離";
        rightClick(800, 390);
        Ui::processPendingMessages();
        EditComponent* floating = System::Singleton<EditComponent>::instance();
        ASSERT_NE(floating, nullptr);
        EXPECT_TRUE(floating->isFloating());
        EXPECT_NE(floating->floatingWindow(), nullptr);
        EXPECT_EQ(System::Singleton<Window::WindowService>::instance()->findClient(L"レイヤー編集"), floating);
        EXPECT_EQ(floating->tempoGrid.value(), 1);
        EXPECT_EQ(floating->getZoomGauge()->zoom.zoom, 20000);
        EXPECT_EQ(scene().displayFrame, 1000);
        ASSERT_GT(floating->getVisibleFrames(), 1);
        EXPECT_EQ(floating->getVisibleFrames(),
                  Component::LaneScale(0, 20000).framesIn(floating->rect[2] - 112 - 20) + 1);
        // The rows keep the scene's height in the header, the lane and the row count.
        EXPECT_EQ(scene().layerHeight, 40);
        EXPECT_EQ(floating->getLayerHeight(), 40);
        EXPECT_EQ(floating->getHeader()->rowHeight, 40);
        EXPECT_EQ(floating->getLane()->layerHeight, 40);
        EXPECT_EQ(floating->getVisibleLayers(), std::max(floating->rect[3] - 24 - 20, 0) / 40 + 1);
        // The rebuilt panel hears the cursor: a frame outside the view comes to its middle.
        edit().setCurrentFrame(50000);
        EXPECT_EQ(scene().displayFrame, 50000 - floating->getVisibleFrames() / 2);

        floating->setFloating(false);
        Ui::processPendingMessages();
        EditComponent* docked = System::Singleton<EditComponent>::instance();
        ASSERT_NE(docked, nullptr);
        EXPECT_FALSE(docked->isFloating());
        EXPECT_EQ(docked->tempoGrid.value(), 1);
        EXPECT_EQ(docked->getLayerHeight(), 40);
        edit().setCurrentFrame(100);
        EXPECT_EQ(scene().displayFrame, 100 - docked->getVisibleFrames() / 2);
    });
}

// The settings come from section "Edit" of mobrix2.ini (an invalid value gives the default), take effect at
// start-up (the strip above the ruler) and are written back when the program ends.
TEST_F(EditComponentTest, TheSettingsAreReadAtStartAndWrittenBackAtTheEnd) {
    dir.write("data/mobrix2.ini", "[Edit]\ndisplayScrollBarUp=1\nDisplayWaveform=x\nTempoGrid=1\n");
    run([&](EditComponent& panel) {
        EXPECT_EQ(panel.displayScrollBarUp.value(), 1);
        EXPECT_EQ(panel.displayWaveform.value(), 1);
        EXPECT_EQ(panel.tempoGrid.value(), 1);
        EXPECT_EQ(panel.getZoomGauge()->controlRect, (Window::ControlRect{0, 0, 112, 20}));
        EXPECT_EQ(panel.getLane()->controlRect, (Window::ControlRect{112, 44, kLaneWidth, 356}));
        choose = L"オプション/マウスホイールの拡大縮小を現在のフレーム基準にする";
        rightClick(800, 390);
        EXPECT_EQ(panel.zoomFrameByCursorFrame.value(), 0);
    });
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    for (const char* line : {"displayScrollBarUp=1", "DisplayWaveform=1", "TempoGrid=1", "ZoomFrameByCursorFrame=0",
                             "DisplayLayerRange=1", "SeparateVideoAudio=0"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
}

// A required size of the style that is not a number stops the timeline's construction with the message
// and the key's place; the list of layer heights ends quietly at a bad entry instead.
TEST_F(EditComponentTest, ARequiredStyleSizeThatIsNoNumberStopsTheConstruction) {
    run([&](EditComponent&) {
        Setting::SettingService& settings = *System::Singleton<Setting::SettingService>::instance();
        for (const char* key : {"TimeGaugeHeight", "LayerHeaderWidth", "LayerHeight", "LayerSectionSize"}) {
            SCOPED_TRACE(key);
            System::IniFile::VALUE& value = settings.layout.findOrAddValue(key);
            const std::string kept = value.text.str();
            value.text = "tall";
            try {
                EditComponent second;
                ADD_FAILURE() << "no exception";
            } catch (const std::exception& error) {
                const std::string text = error.what();
                EXPECT_NE(text.find("ini file parameter invalid format(int) or undefined."), std::string::npos) << text;
                EXPECT_NE(text.find(std::string("key=") + key), std::string::npos) << text;
            }
            value.text = kept;
        }
    });
}

// A layer-height entry whose height is no number, whose label is empty or that holds more than a label and
// a height ends the list there; the entries before it stay and the timeline is built all the same.
TEST_F(EditComponentTest, ABadLayerHeightEntryEndsTheListAndTheTimelineIsStillBuilt) {
    run([&](EditComponent&) {
        Setting::SettingService& settings = *System::Singleton<Setting::SettingService>::instance();
        System::IniFile::VALUE& value = settings.layout.findOrAddValue("LayerHeightMenu1");
        const std::string kept = value.text.str();
        for (const char* bad : {"medium,tall", ",40", "medium,40,50", "medium", "medium,"}) {
            SCOPED_TRACE(bad);
            value.text = bad;
            std::unique_ptr<EditComponent> second;
            ASSERT_NO_THROW(second = std::make_unique<EditComponent>());
            ASSERT_EQ(second->getLayerHeightMenu().size(), 1u);
            EXPECT_EQ(second->getLayerHeightMenu()[0].label, L"small");
            EXPECT_EQ(second->getLayerHeightMenu()[0].height, 20);
            EXPECT_EQ(second->getMinLayerHeight(), 20);
            EXPECT_EQ(second->getMaxLayerHeight(), 30);
        }
        value.text = kept;
    });
}

// The scroll bars clicked and wheeled as the desktop delivers it: the frame bar steps 100 frames, the
// layer bar one layer, a click on the track beyond the thumb pages, and neither goes past its ends.
TEST_F(EditComponentTest, TheScrollBarsStepAndPageThroughRealClicksAndStopAtTheirEnds) {
    namespace T = Ui::Testing;
    run([&](EditComponent& panel) {
        addObject(0, 0, 20000);
        addObject(60, 0, 10);
        panel.refreshView();
        const auto clickAt = [&](int x, int y) {
            now += 1000;
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
            Ui::processPendingMessages();
        };
        const auto wheelAt = [&](int x, int y) {
            now += 1000;
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            T::sendWheelEvent(mainWindow, x, y, -120, 0);
        };
        const Window::ControlRect h = panel.getHorizontalScrollBar()->controlRect;
        const Window::ControlRect v = panel.getVerticalScrollBar()->controlRect;
        const int visibleFrames = panel.getVisibleFrames(), visibleLayers = panel.getVisibleLayers();
        const int rightArrowX = h.left + h.width - 5, barY = h.top + 10;
        const int downArrowY = v.top + v.height - 5, barX = v.left + 10;

        clickAt(h.left + 5, barY);
        EXPECT_EQ(scene().displayFrame, 0);
        clickAt(rightArrowX, barY);
        clickAt(rightArrowX, barY);
        EXPECT_EQ(scene().displayFrame, 200);
        clickAt(h.left + 5, barY);
        EXPECT_EQ(scene().displayFrame, 100);
        clickAt(h.left + h.width - 40, barY);
        EXPECT_EQ(scene().displayFrame, 100 + visibleFrames);
        wheelAt(h.left + 200, barY);
        EXPECT_EQ(scene().displayFrame, 200 + visibleFrames);
        panel.setScrollPosition(0, panel.getLastLeftFrame() - 30);
        clickAt(rightArrowX, barY);
        EXPECT_EQ(scene().displayFrame, panel.getLastLeftFrame());
        EXPECT_EQ(panel.getHorizontalScrollBar()->first, scene().displayFrame);

        clickAt(barX, downArrowY);
        EXPECT_EQ(scene().displayLayer, 1);
        clickAt(barX, downArrowY - 40);
        EXPECT_EQ(scene().displayLayer, 1 + visibleLayers);
        wheelAt(barX, v.top + 100);
        EXPECT_EQ(scene().displayLayer, 2 + visibleLayers);
        clickAt(barX, v.top + 5);
        EXPECT_EQ(scene().displayLayer, 1 + visibleLayers);
        panel.setScrollPosition(panel.getLastTopLayer(), scene().displayFrame);
        clickAt(barX, downArrowY);
        EXPECT_EQ(scene().displayLayer, panel.getLastTopLayer());
        EXPECT_EQ(panel.getVerticalScrollBar()->first, scene().displayLayer);
    });
}

// The display menu's keys typed into the main window: ' and \ step the zoom around the cursor frame,
// with Ctrl they step the row height through the style's list.
TEST_F(EditComponentTest, TheZoomAndRowHeightKeysActOnTheTimeline) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 20000);
        panel.refreshView();
        edit().setCurrentFrame(1000);
        panel.setScrollPosition(0, 900);
        const auto type = [&](int qtKey, int modifiers) {
            Ui::Testing::sendKeyEvent(mainWindow, true, qtKey, modifiers, L"", false);
            Ui::processPendingMessages();
            Ui::Testing::sendKeyEvent(mainWindow, false, qtKey, modifiers, L"", false);
            Ui::processPendingMessages();
            Ui::Testing::clearKeyState();
        };
        struct Case {
            int key, modifiers;
            std::int32_t zoom, height;
        };
        for (const Case& c : std::vector<Case>{{'\'', 0, 15000, 30},
                                               {'\'', 0, 20000, 30},
                                               {'\\', 0, 15000, 30},
                                               {'\'', Ui::Testing::ControlModifier, 15000, 40},
                                               {'\\', Ui::Testing::ControlModifier, 15000, 20},
                                               {'\\', Ui::Testing::ControlModifier, 15000, 20}}) {
            SCOPED_TRACE(c.zoom * 100 + c.height);
            // Each step keeps the cursor frame where the step before left it, to the pixel.
            const std::int32_t x = Component::LaneScale::of(scene()).xOfFrame(1000);
            type(c.key, c.modifiers);
            EXPECT_EQ(scene().frameZoom.zoom, c.zoom);
            EXPECT_EQ(panel.getZoomGauge()->zoom.zoom, c.zoom);
            EXPECT_NEAR(Component::LaneScale::of(scene()).xOfFrame(1000), x, 1);
            EXPECT_EQ(panel.getLayerHeight(), c.height);
            EXPECT_EQ(panel.getHeader()->rowHeight, c.height);
        }
    });
}

// A timeline squeezed to nothing (docked into too small a place): a lane below zero pixels shows no row
// and no frame, whatever the row height, so that a cursor or layer outside the view becomes the left
// frame or the top layer and both stay within their ranges.
TEST_F(EditComponentTest, ASqueezedTimelineShowsNoRowsOrFramesAndStillFollowsTheCursor) {
    struct Case {
        int width, height, rowHeight, zoom, layers, frames;
    };
    for (const Case& c : std::vector<Case>{{812, 0, 60, 10000, 0, kLaneWidth + 1},
                                           {812, 30, 30, 10000, 0, kLaneWidth + 1},
                                           {812, 44, 30, 10000, 1, kLaneWidth + 1},
                                           {0, 400, 30, 10000, 356 / 30 + 1, 0},
                                           {127, 400, 30, 100000, 356 / 30 + 1, 0},
                                           {132, 400, 30, 100000, 356 / 30 + 1, 1},
                                           {0, 0, 90, 10000, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        run([&](EditComponent& panel) {
            addObject(7, 0, 5000);
            panel.setLayerHeight(c.rowHeight);
            panel.setFrameZoom(Edit::FrameZoom(c.zoom), 0, true);
            panel.rect[2] = c.width;
            panel.rect[3] = c.height;
            panel.procMove();
            panel.refreshView();
            EXPECT_EQ(panel.getVisibleLayers(), c.layers);
            EXPECT_EQ(panel.getVisibleFrames(), c.frames);
            EXPECT_GE(panel.getTotalLayers(), 7);
            EXPECT_GE(panel.getTotalFrames(), 5000);
            edit().setCurrentFrame(3000);
            edit().setCurrentLayer(6);
            EXPECT_EQ(scene().displayFrame, c.frames == 0 ? 3000 : 3000 - c.frames / 2);
            EXPECT_EQ(scene().displayLayer, c.layers == 0 ? 6 : std::max(0, 6 - c.layers / 2));
            EXPECT_LE(scene().displayFrame, panel.getLastLeftFrame());
            EXPECT_LE(scene().displayLayer, panel.getLastTopLayer());
            panel.procPaint();
        });
    }
}

// Each scene keeps its own view: switching through the scene button shows the other scene's zoom, row
// height, scroll and ranges (recomputed for its content), and switching back brings the first view back.
// The scene button's menu lists each scene by its own name, also under a language whose menu table holds
// the same text.
TEST_F(EditComponentTest, UnderALanguageTheSceneMenuKeepsTheScenesOwnNames) {
    run([&](EditComponent& panel) {
        const ::Test::InstalledLanguage language(dir, "[Menu]\n\xE7\xB7\xA8\xE9\x9B\x86=Edit\n");
        ASSERT_TRUE(language.active());
        scene().name = L"編集";
        std::vector<std::wstring> labels;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& popup, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : popup.model().entries) labels.push_back(entry.text);
            return 0;
        });
        const Window::ControlRect& button = panel.getSceneButton()->controlRect;
        click(button.left + button.width / 2, button.top + button.height / 2);
        Window::PopupMenu::setTracker({});
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front(), L"編集");
    });
}

TEST_F(EditComponentTest, SwitchingScenesShowsEachScenesOwnViewAndRanges) {
    run([&](EditComponent& panel) {
        const std::wstring rootName = scene().name;
        addObject(50, 0, 100000);
        panel.refreshView();
        panel.setFrameZoom(Edit::FrameZoom(20000), 30000, true);
        panel.setLayerHeight(40);
        panel.setScrollPosition(20, 30000);
        edit().setCurrentFrame(30100);
        ASSERT_EQ(scene().displayLayer, 20);
        ASSERT_EQ(scene().displayFrame, 30000);

        std::shared_ptr<Edit::Scene> other = edit().project.findOrCreateScene(1);
        other->name = L"空";
        other->cursorFrame.store(0);
        choose = L"空";
        click(50, 10);
        ASSERT_EQ(&scene(), other.get());
        EXPECT_EQ(panel.getSceneButton()->text, L"空");
        EXPECT_EQ(panel.getZoomGauge()->zoom.zoom, 10000);
        EXPECT_EQ(panel.getLayerHeight(), 30);
        EXPECT_EQ(panel.getHeader()->rowHeight, 30);
        EXPECT_EQ(scene().displayFrame, 0);
        EXPECT_EQ(scene().displayLayer, 0);
        EXPECT_EQ(panel.getTotalFrames(), panel.getVisibleFrames());
        EXPECT_EQ(panel.getTotalLayers(), panel.getVisibleLayers());
        EXPECT_EQ(panel.getHorizontalScrollBar()->maximum, panel.getTotalFrames());
        EXPECT_EQ(scene().selectAnchorFrame, 0);

        choose = rootName;
        click(50, 10);
        EXPECT_EQ(panel.getSceneButton()->text, rootName);
        EXPECT_EQ(panel.getZoomGauge()->zoom.zoom, 20000);
        EXPECT_EQ(panel.getLayerHeight(), 40);
        EXPECT_EQ(scene().displayFrame, 30000);
        EXPECT_EQ(scene().displayLayer, 20);
        // The ranges counted again for this scene at its zoom and height.
        EXPECT_EQ(panel.getVisibleFrames(), kLaneWidth / 2 + 1);
        EXPECT_EQ(panel.getTotalFrames(), 100000 + panel.getVisibleFrames() / 2);
        EXPECT_EQ(panel.getVisibleLayers(), 356 / 40 + 1);
        EXPECT_EQ(panel.getTotalLayers(), 50 + panel.getVisibleLayers() / 2);
        EXPECT_EQ(scene().selectAnchorFrame, 30100);
    });
}

// Scrolled to the end of a long scene, the view keeps its range while nothing is edited; deleting the long
// object (Delete typed in the main window) counts the range again and brings the left frame back, and brings
// a cursor left past the new end back into the scene (quietly: no cursor event, the anchor follows);
// undoing it (Ctrl+Z) widens the range again without moving the view.
TEST_F(EditComponentTest, ShorteningTheSceneAtTheRightEndBringsTheViewBackAtTheEdit) {
    namespace T = Ui::Testing;
    run([&](EditComponent& panel) {
        const std::shared_ptr<Edit::Object> longObject = addObject(0, 0, 20000);
        addObject(1, 0, 1000);
        panel.refreshView();
        edit().setCurrentFrame(15000);
        panel.setScrollPosition(0, 1000000);
        const std::int32_t end = panel.getLastLeftFrame();
        ASSERT_EQ(scene().displayFrame, end);
        panel.updateView(-1);
        EXPECT_EQ(scene().displayFrame, end);
        const auto type = [&](int qtKey, int modifiers) {
            T::sendKeyEvent(mainWindow, true, qtKey, modifiers, L"", false);
            Ui::processPendingMessages();
            T::sendKeyEvent(mainWindow, false, qtKey, modifiers, L"", false);
            Ui::processPendingMessages();
            T::clearKeyState();
        };
        ASSERT_TRUE(edit().selectObject(longObject, true));
        int cursorEvents = 0;
        events().addListener(events().changeFrameHandlers, &panel, [&](int) { ++cursorEvents; });
        type(0x01000007 /* Delete */, 0);
        ASSERT_EQ(scene().length, 1000);
        EXPECT_EQ(scene().getCursorFrame(), 1000);
        EXPECT_EQ(scene().selectAnchorFrame, 1000);
        EXPECT_EQ(cursorEvents, 0);
        const int visible = panel.getVisibleFrames();
        EXPECT_EQ(panel.getTotalFrames(), std::max(visible, 1000 + visible / 2));
        EXPECT_EQ(scene().displayFrame, std::max(panel.getTotalFrames() - visible, 0));
        EXPECT_EQ(panel.getHorizontalScrollBar()->maximum, panel.getTotalFrames());
        const std::int32_t back = scene().displayFrame;
        type('Z', T::ControlModifier);
        ASSERT_EQ(scene().length, 20000);
        EXPECT_EQ(panel.getTotalFrames(), 20000 + visible / 2);
        EXPECT_EQ(scene().displayFrame, back);
    });
}

// A plug-in scrolls the timeline from inside its edit section, right after it moved an object far down:
// the rows counted for that layer are more than the scene's lanes, yet the section it runs in already holds
// the edit lock, so the lanes are left to grow once it closes. The scroll happens, nothing is refused.
TEST_F(EditComponentTest, APluginScrollsToALayerItJustFilledFromInsideItsSection) {
    run([&](EditComponent& panel) {
        addObject(0, 0, 100);
        panel.refreshView();
        const std::int32_t rowsBefore = panel.getTotalLayers();
        ::Test::LogCapture capture;
        bool moved = false;
        gSectionBody = [&](EDIT_SECTION* e) {
            moved = e->move_object(e->find_object(0, 0), 80, 0);
            e->set_display_layer_frame(rowsBefore, 0);
        };
        ASSERT_TRUE(Plugin::CommonPluginService::instance()->callEditSection(&runSectionBody));
        gSectionBody = {};
        ASSERT_TRUE(moved);
        EXPECT_EQ(scene().displayLayer, rowsBefore);
        EXPECT_EQ(panel.getVerticalScrollBar()->first, rowsBefore);
        EXPECT_EQ(panel.getTotalLayers(), 80 + panel.getVisibleLayers() / 2);
        for (const ::Test::LogEntry& entry : capture.ofType("WARN")) {
            ADD_FAILURE() << entry.place << ": " << entry.message;
        }
        // Once the section has closed the lanes reach the rows again.
        EXPECT_GE(scene().getLaneCount(), panel.getTotalLayers() + 1);
    });
}

}  // namespace
