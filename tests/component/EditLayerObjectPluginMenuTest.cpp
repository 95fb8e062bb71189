// The common plug-ins' layer and object entries in the lane's context menu, with the fixture plug-in
// installed and trusted in the program folder: listed under "プラグイン" in registration order, and a
// chosen entry edits the timeline in its section (one undo step). Without plug-in entries there is no
// such sub-menu.

#include <filesystem>
#include <string>
#include <vector>

#include "LaneProgramFixture.h"
#include "edit/commands/EditCommand.h"
#include "plugin/CommonPluginService.h"
#include "plugin/sdk/PluginSdk.h"
#include "system/EventInstance.h"
#include "system/EventService.h"

namespace {

using LaneTest::LaneProgram;
using Platform::Ui::MenuItem;
using Platform::Ui::MenuItems;
namespace Testing = Platform::Ui::Testing;
namespace fs = std::filesystem;

const MenuItem* findItem(const MenuItems& items, const std::wstring& text) {
    for (const MenuItem& item : items)
        if (item.text == text) return &item;
    return nullptr;
}

class PluginMenuTest : public LaneProgram {
protected:
    void installFixture() {
        const fs::path plugins = dir.path() / "data" / "Plugin";
        fs::create_directories(plugins);
        fs::copy_file(fs::path(MOBRIX_FIXTURE_PLUGINS) / "fixture_common.mbx2", plugins / "fixture_common.mbx2");
        writeFile("data/module.ini", "[fixture_common.mbx2]\r\ntrust=1\r\n");
    }
    // A right click on the layer's row; the shown menu is kept and the item under "プラグイン" chosen.
    void rightClick(int laneX, std::int32_t layer, const std::wstring& choose = {}) {
        shown.clear();
        Testing::scriptPopupMenuChoice([this, choose](const MenuItems& items) -> std::uint32_t {
            shown = items;
            const MenuItem* plugins = findItem(items, L"プラグイン");
            if (choose.empty() || !plugins) return 0;
            const MenuItem* item = findItem(plugins->children, choose);
            return item ? item->id : 0;
        });
        int x = windowX(laneX), y = windowY(layer);
        Platform::Ui::clientToScreen(mainWindow, x, y);
        Platform::Ui::sendMessage(mainWindow, Platform::Ui::Message::ContextMenu, 0, Platform::Ui::packPoint(x, y));
    }
    // The menu's own entries from the one before "プラグイン" on, "-" for a separator; empty without it.
    std::vector<std::wstring> aroundPlugins(std::size_t count) const {
        std::vector<std::wstring> texts;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            if (shown[i].text != L"プラグイン") continue;
            for (std::size_t j = i - 1; j < shown.size() && texts.size() < count; ++j)
                texts.push_back(shown[j].kind == MenuItem::Kind::Separator ? L"-" : shown[j].text);
        }
        return texts;
    }
    std::vector<std::wstring> pluginEntries() const {
        std::vector<std::wstring> texts;
        if (const MenuItem* plugins = findItem(shown, L"プラグイン"))
            for (const MenuItem& item : plugins->children) texts.push_back(item.text);
        return texts;
    }
    MenuItems shown;
};

TEST_F(PluginMenuTest, LayerAndObjectMenusListThePluginEntriesAndAChosenOneEdits) {
    installFixture();
    run([&] {
        scene().cursorFrame = 40;
        const std::size_t steps = undoSteps();
        rightClick(100, 2, L"Fixture: add object");
        EXPECT_EQ(pluginEntries(), std::vector<std::wstring>{L"Fixture: add object"});
        // Right after the selection commands, one separator before the timeline window's own items.
        EXPECT_EQ(aroundPlugins(4),
                  (std::vector<std::wstring>{L"オブジェクト選択", L"プラグイン", L"-", L"グリッド(BPM)の表示"}));
        // The entry made its object at the cursor, on the clicked layer, in one undo step.
        ASSERT_EQ(objectsOn(2).size(), 1u);
        EXPECT_EQ(objectsOn(2)[0]->start, 40);
        EXPECT_EQ(objectsOn(2)[0]->name, L"fixture object");
        EXPECT_EQ(undoSteps(), steps + 1);

        edit->selectObject(objectsOn(2)[0], true);
        rightClick(45, 2);
        EXPECT_EQ(pluginEntries(), std::vector<std::wstring>{L"Fixture: rename"});
        // Right after renaming, before the section-point items; the menu still ends with the alias.
        EXPECT_EQ(aroundPlugins(4),
                  (std::vector<std::wstring>{L"オブジェクト名を変更", L"プラグイン", L"-", L"中間点を追加"}));
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text, L"エイリアスを作成");
    });
}

// A screen point as the plug-ins see it in their sections.
struct Probe {
    int x = 0, y = 0;
    std::int32_t layer = -1, frame = -1;
    bool inside = false;
};
Probe gProbe;

TEST_F(PluginMenuTest, PluginSectionsTurnScreenPointsIntoLayersAndFrames) {
    run([&] {
        Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance();
        ASSERT_NE(service, nullptr);
        const auto probe = [&](int x, int y) {
            Platform::Ui::clientToScreen(mainWindow, x, y);
            gProbe = Probe{x, y};
            EXPECT_TRUE(service->callEditSection(+[](EDIT_SECTION* e) {
                gProbe.inside = e->pos_to_layer_frame(gProbe.x, gProbe.y, &gProbe.layer, &gProbe.frame);
            }));
            return gProbe;
        };
        const Probe on = probe(windowX(100), windowY(2));
        EXPECT_TRUE(on.inside);
        EXPECT_EQ(on.layer, 2);
        EXPECT_EQ(on.frame, 100);
        const Probe left = probe(windowX(-20), windowY(1));  // over the layer headers
        EXPECT_FALSE(left.inside);
        EXPECT_EQ(left.frame, 0);  // clamped at 0
    });
}

// A plug-in may hand in any point: one far off the screen gives the layer and frame the lane's scale gives
// it, each at least 0 and at most the largest number, never a number wrapped round. Above the lanes the
// layer counts back from the top one shown.
TEST_F(PluginMenuTest, FarPointsAndPointsAboveTheLanesFollowTheLanesScale) {
    run([&] {
        Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance();
        ASSERT_NE(service, nullptr);
        struct Case {
            const char* why;
            std::int32_t zoom;
            bool client;  // x and y are client points of the main window (else screen points as they are)
            int x, y;
            std::int32_t layer, frame;  // layer -1: not checked
        };
        const int rowsAbove = lane->controlRect.top - 2 * lane->layerHeight;
        const Case cases[] = {
            {"far right, zoomed out", 20, false, 2000000000, 0, -1, INT32_MAX},
            {"far left, zoomed out", 20, false, -2000000000, 0, -1, 0},
            {"the smallest point, zoomed in", 100000, false, INT32_MIN, INT32_MIN, 0, 0},
            {"the smallest point, zoomed out", 20, false, INT32_MIN, INT32_MIN, 0, 0},
            {"two rows above the lanes", 10000, true, windowX(10), rowsAbove, 1, 1010},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            scene().frameZoom.zoom = c.zoom;
            scene().displayFrame = 1000;
            scene().displayLayer = 3;
            int x = c.x, y = c.y;
            if (c.client) Platform::Ui::clientToScreen(mainWindow, x, y);
            gProbe = Probe{x, y};
            ASSERT_TRUE(service->callEditSection(+[](EDIT_SECTION* e) {
                gProbe.inside = e->pos_to_layer_frame(gProbe.x, gProbe.y, &gProbe.layer, &gProbe.frame);
            }));
            EXPECT_FALSE(gProbe.inside);
            if (c.layer >= 0) {
                EXPECT_EQ(gProbe.layer, c.layer);
            }
            EXPECT_EQ(gProbe.frame, c.frame);
        }
    });
}

// Where the mouse is, for a plug-in, is where the pointer last moved over the timeline: the pointer that has
// gone on (onto a context menu's entry, here over the layer headers) does not move it.
TEST_F(PluginMenuTest, TheMousePlaceIsTheLastOneOverTheTimelineNotWhereThePointerIsNow) {
    run([&] {
        Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance();
        ASSERT_NE(service, nullptr);
        const Platform::Ui::WindowHandle window = timeline->controlWindow();
        ASSERT_TRUE(Testing::sendMouseEvent(window, Testing::MouseEventKind::Move, windowX(100), windowY(2),
                                            Testing::NoButton, Testing::NoModifier));
        Platform::Ui::processPendingMessages();
        int x = windowX(-20), y = windowY(0);
        Platform::Ui::clientToScreen(window, x, y);
        ASSERT_TRUE(Platform::Ui::setCursorPos(x, y));
        gProbe = Probe{};
        EXPECT_TRUE(service->callEditSection(
            +[](EDIT_SECTION* e) { gProbe.inside = e->get_mouse_layer_frame(&gProbe.layer, &gProbe.frame); }));
        EXPECT_TRUE(gProbe.inside);
        EXPECT_EQ(gProbe.layer, 2);
        EXPECT_EQ(gProbe.frame, 100);
    });
}

TEST_F(PluginMenuTest, WithoutPluginEntriesThereIsNoPluginSubMenu) {
    run([&] {
        rightClick(100, 0);
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(findItem(shown, L"プラグイン"), nullptr);
    });
}

}  // namespace

// The view and selection setters of a section act on the program's timeline: the view scrolls within the
// timeline's scroll range, the summary shows what the timeline shows, and a reversed range is swapped.
EDIT_INFO gInfoSeen{};
TEST_F(PluginMenuTest, TheViewAndRangeSettersActOnTheTimeline) {
    run([&] {
        Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance();
        ASSERT_NE(service, nullptr);
        EXPECT_TRUE(service->callEditSection(
            +[](EDIT_SECTION* e) { EXPECT_NE(e->create_object(u"図形", 60, 5000, 100), nullptr); }));
        EXPECT_TRUE(service->callEditSection(+[](EDIT_SECTION* e) {
            gInfoSeen = *e->info;
            e->set_display_layer_frame(3, 50);
            e->set_select_range(30, 10);
        }));
        EXPECT_EQ(gInfoSeen.display_frame_num, timeline->getVisibleFrames());
        EXPECT_EQ(gInfoSeen.display_layer_num, timeline->getVisibleLayers());
        EXPECT_GT(gInfoSeen.display_layer_num, 0);
        EXPECT_EQ(scene().displayLayer, 3);
        EXPECT_EQ(scene().displayFrame, 50);
        EXPECT_EQ(scene().selectFrameStart, 10);
        EXPECT_EQ(scene().selectFrameEnd, 30);
        EXPECT_TRUE(service->callEditSection(+[](EDIT_SECTION* e) {
            gInfoSeen = *e->info;
            e->set_display_layer_frame(1000000, 100000000);
            e->set_select_range(-1, -1);
        }));
        EXPECT_EQ(gInfoSeen.display_layer_start, 3);
        EXPECT_EQ(gInfoSeen.display_frame_start, 50);
        EXPECT_EQ(gInfoSeen.select_range_start, 10);
        EXPECT_EQ(gInfoSeen.select_range_end, 30);
        // The far corner of the scroll range: the last rows and frames fill the view.
        EXPECT_EQ(scene().displayLayer, timeline->getTotalLayers() - timeline->getVisibleLayers());
        EXPECT_EQ(scene().displayFrame, timeline->getTotalFrames() - timeline->getVisibleFrames());
        EXPECT_GT(scene().displayLayer, 3);
        EXPECT_EQ(scene().selectFrameStart, -1);
        EXPECT_EQ(scene().selectFrameEnd, -1);
        EXPECT_TRUE(service->callEditSection(+[](EDIT_SECTION* e) { e->set_display_layer_frame(-5, -5); }));
        EXPECT_EQ(scene().displayLayer, 0);
        EXPECT_EQ(scene().displayFrame, 0);
    });
}

// What a section changes outside the objects reaches the program's timeline when the section closes: the
// scene's new name on the scene button, the selected range (swapped) to the range listeners, the cursor
// to the cursor listeners, inside the layers and the scene.
TEST_F(PluginMenuTest, TheSceneNameRangeAndCursorASectionSetsReachTheTimelineAndItsListeners) {
    run([&] {
        Plugin::CommonPluginService* service = Plugin::CommonPluginService::instance();
        ASSERT_NE(service, nullptr);
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        ASSERT_NE(events, nullptr);
        Event::EventInstance listener;
        std::vector<std::pair<int, int>> ranges;
        std::vector<int> frames, layers, scenes;
        events->addListener(events->changeSelectFrameHandlers, &listener,
                            [&](int start, int end) { ranges.emplace_back(start, end); });
        events->addListener(events->changeFrameHandlers, &listener, [&](int frame) { frames.push_back(frame); });
        events->addListener(events->changeLayerHandlers, &listener, [&](int layer) { layers.push_back(layer); });
        events->addListener(events->changeSceneHandlers, &listener, [&](int id) { scenes.push_back(id); });
        EXPECT_TRUE(service->callEditSection(+[](EDIT_SECTION* e) {
            EXPECT_NE(e->create_object(u"図形", 2, 0, 100), nullptr);
            e->set_scene_name(u"from plug-in");
            e->set_select_range(40, 20);
            e->set_cursor_layer_frame(1000, 1000000);
        }));
        EXPECT_EQ(scene().name, L"from plug-in");
        EXPECT_EQ(timeline->getSceneButton()->text, L"from plug-in");
        EXPECT_EQ(scenes, std::vector<int>{static_cast<int>(scene().id)});
        EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{20, 40}}));
        EXPECT_EQ(scene().cursorFrame.load(), scene().length);
        EXPECT_EQ(scene().cursorLayer, scene().getLaneCount() - 1);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back(), scene().length);
        ASSERT_FALSE(layers.empty());
        EXPECT_EQ(layers.back(), scene().getLaneCount() - 1);
    });
}
