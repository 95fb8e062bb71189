#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ThreadTimer.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "system/Config.h"
#include "system/EventCommandType.h"
#include "system/EventService.h"
#include "system/IniFile.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/Shortcut.h"
#include "window/WindowClient.h"
#include "window/WindowFloating.h"
#include "window/WindowGroupTab.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace {

using Window::DockArea;
using Window::WindowClient;
using Window::WindowPlacement;
using Window::WindowService;
namespace Placement = Window::DefaultPlacement;

// A panel that counts its moves and paints and rebuilds itself into its slot like the real panels do.
class TestPanel : public WindowClient {
public:
    TestPanel(const wchar_t* title, std::string id, const WindowPlacement& placement, std::uint32_t flags,
              std::unique_ptr<TestPanel>* slot = nullptr)
        : WindowClient(title, id.c_str(), placement, flags), id_(std::move(id)), placement_(placement), slot_(slot) {}

    void procPaint() override { ++paints; }
    void procMove() override { ++moves; }
    void recreateClient() override {
        ++recreations;
        if (!slot_) return;
        // Everything the new panel needs is copied first: this object is gone after the reset.
        std::unique_ptr<TestPanel>* slot = slot_;
        const wchar_t* title = this->title();
        const std::string id = id_;
        const WindowPlacement placement = placement_;
        const std::uint32_t flags = this->flags();
        slot->reset();
        *slot = std::make_unique<TestPanel>(title, id, placement, flags, slot);
    }

    int paints = 0;
    int moves = 0;
    int recreations = 0;

private:
    std::string id_;
    WindowPlacement placement_;
    std::unique_ptr<TestPanel>* slot_;
};

// The services panels live among: the configuration document, the event service, the input dispatcher
// and the window service with its 1280 × 720 main window; separators of 5 pixels and a 24-pixel footer.
class WindowClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::reset();
        savedSizes = {Setting::WindowSeparatorSize, Setting::FooterHeight, Setting::GroupTabHeight};
        Setting::WindowSeparatorSize = 5;
        Setting::FooterHeight = 24;
        Setting::GroupTabHeight = 20;
        document.emplace();
        events.emplace();
        dispatcher.emplace();
        guard = Platform::Ui::setThreadTimer(0, 5000, [](std::uintptr_t) { Platform::Ui::postQuitMessage(-1); });
    }
    void TearDown() override {
        Platform::Ui::killThreadTimer(guard);
        panels.clear();
        service.reset();
        dispatcher.reset();
        events.reset();
        document.reset();
        Platform::Ui::processPendingMessages();
        Platform::Ui::postQuitMessage(0);
        Platform::Ui::runMessageLoop();
        Platform::Ui::Testing::reset();
        Setting::WindowSeparatorSize = savedSizes[0];
        Setting::FooterHeight = savedSizes[1];
        Setting::GroupTabHeight = savedSizes[2];
    }

    WindowService& windows() {
        if (!service) service.emplace();
        return *System::Singleton<WindowService>::instance();
    }
    TestPanel& add(const wchar_t* title, const std::string& id, const WindowPlacement& placement,
                   std::uint32_t flags = Window::kCanFloat) {
        windows();
        panels.push_back(std::make_unique<std::unique_ptr<TestPanel>>());
        std::unique_ptr<TestPanel>* slot = panels.back().get();
        *slot = std::make_unique<TestPanel>(title, id, placement, flags, slot);
        return **slot;
    }
    TestPanel& panel(std::size_t index) { return **panels[index]; }
    void setKey(const char* section, const char* key, const char* value) {
        System::Config::document->findOrAddValue(section, key).text = value;
    }
    std::string storedKey(const char* section, const char* key) {
        return System::Config::document->findOrAddValue(section, key).text.str();
    }
    // Two panels of the bottom area grouped: the first waits hidden behind the second's strip.
    struct GroupOfTwo {
        TestPanel& hidden;
        TestPanel& shown;
    };
    GroupOfTwo addGroupOfTwo() {
        TestPanel& a = add(L"時間制御編集", "Window.setting.time", {0.0f, 0.0f, 1.0f, 1.0f, DockArea::kBottom, true});
        TestPanel& b = add(L"テキスト編集", "Window.setting.text", {0.0f, 0.0f, 1.0f, 1.0f, DockArea::kBottom, true});
        windows().updateLayout();
        windows().setClientGroup(&a, true);
        windows().setClientGroup(&b, true);
        EXPECT_TRUE(a.isHidden());
        EXPECT_FALSE(b.isHidden());
        return GroupOfTwo{a, b};
    }
    // Three panels of the bottom area grouped in this order: the last is shown.
    std::vector<TestPanel*> addGroupOfThree() {
        TestPanel& a = add(L"時間制御編集", "Window.setting.time", {0.0f, 0.0f, 1.0f, 1.0f, DockArea::kBottom, true});
        TestPanel& b = add(L"テキスト編集", "Window.setting.text", {0.0f, 0.0f, 1.0f, 1.0f, DockArea::kBottom, false});
        TestPanel& c = add(L"レイヤー設定", "Window.layer.setting", {0.0f, 0.0f, 1.0f, 1.0f, DockArea::kBottom, false});
        windows().updateLayout();
        for (TestPanel* member : {&a, &b, &c}) windows().setClientGroup(member, true);
        return {&a, &b, &c};
    }
    // A pointer event in the main window, through the window's own input path.
    void mouse(Platform::Ui::Testing::MouseEventKind kind, int x, int y, int buttons = 0) {
        Platform::Ui::Testing::sendMouseEvent(windows().mainWindow, kind, x, y, buttons, 0);
    }
    // The shipped panels of a fresh installation, in the order the program creates them.
    void addShippedPanels() {
        add(L"メディアエクスプローラー:1", "Window.explorer:1", Placement::explorerFirst, Window::kDockOnly);
        add(L"メディアエクスプローラー:2", "Window.explorer:2", Placement::explorerMore, Window::kDockOnly);
        add(L"シーンリスト", "Window.scene.list", Placement::sceneList);
        add(L"オブジェクトリスト", "Window.object.list", Placement::objectList);
        add(L"オブジェクト設定", "Window.setting", Placement::setting);
        add(L"色設定", "Window.setting.color", Placement::settingColor, Window::kFloatWithoutTitle);
        add(L"プレビュー編集", "Window.preview", Placement::preview);
        add(L"レイヤー編集", "Window.edit", Placement::edit);
        add(L"時間制御編集", "Window.setting.time", Placement::settingTime, Window::kFloatWithoutTitle);
        add(L"テキスト編集", "Window.setting.text", Placement::settingText, Window::kFloatWithoutTitle);
        add(L"レイヤー設定", "Window.layer.setting", Placement::layerSetting, Window::kFloatWithoutTitle);
        add(L"ログ表示", "Window.log", Placement::log);
        add(L"ヒストグラム", "Window.graph.histogram", Placement::hiddenCenter);
    }

    std::optional<System::Config::DocumentReference> document;
    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<Window::WindowMouseService> dispatcher;
    std::optional<System::Singleton<WindowService>> service;
    std::vector<std::unique_ptr<std::unique_ptr<TestPanel>>> panels;
    std::vector<std::int32_t> savedSizes;
    std::uintptr_t guard = 0;
};

std::vector<std::int32_t> rectOf(const WindowClient& client) {
    return {client.rect[0], client.rect[1], client.rect[2], client.rect[3]};
}

// The entry of a text, searched through every sub-menu; null when there is none.
const Window::MenuEntry* findEntry(const Window::MenuModel& menu, const std::wstring& text) {
    for (const Window::MenuEntry& entry : menu.entries) {
        if (entry.text == text) return &entry;
        if (entry.subMenu)
            if (const Window::MenuEntry* found = findEntry(*entry.subMenu, text)) return found;
    }
    return nullptr;
}

TEST_F(WindowClientTest, FreshInstallationShowsTheShippedPanelsInTheirAreas) {
    addShippedPanels();
    WindowService& service = windows();
    service.updateLayout();
    const Platform::Ui::Rect client = Platform::Ui::clientRect(service.mainWindow);
    ASSERT_GT(client.width, 0);
    EXPECT_EQ(service.dockedWidth, client.width + 3);
    EXPECT_EQ(service.dockedHeight, client.height - 19);

    const bool visible[] = {true, false, true, true, true, false, true, true, false, false, false, false, false};
    for (std::size_t i = 0; i < std::size(visible); ++i) {
        EXPECT_EQ(!panel(i).isHidden(), visible[i]) << i;
        if (!visible[i]) {
            EXPECT_EQ(rectOf(panel(i)), (std::vector<std::int32_t>{65536, 65536, 0, 0})) << i;
        }
    }
    // The explorer takes 0.7 of the left column over the scene list; the preview 0.7 of the middle.
    const std::int32_t W = service.dockedWidth;
    const std::int32_t H = service.dockedHeight;
    const auto x = [W](float f) { return static_cast<std::int32_t>(W * f); };
    const auto y = [H](float f) { return static_cast<std::int32_t>(H * f); };
    EXPECT_EQ(rectOf(panel(0)), (std::vector<std::int32_t>{1, 0, x(0.2f) - 5, y(0.7f) - 5}));
    EXPECT_EQ(panel(2).rect[1], y(0.7f));
    EXPECT_EQ(panel(6).rect[0], x(0.2f) + 1);
    EXPECT_EQ(panel(6).rect[3], y(0.7f) - 5);
    EXPECT_EQ(panel(7).rect[1], y(0.7f));
    EXPECT_EQ(panel(7).rect[0] + panel(7).rect[2], x(0.8f) - 5 + 1);  // the timeline runs to the right area
    EXPECT_GT(panel(3).paints, 0);
    EXPECT_EQ(panel(1).paints, 0);

    // The registry knows every panel in creation order; the docked list holds them all.
    const auto references = service.clientReferences();
    ASSERT_EQ(references.size(), 13u);
    EXPECT_EQ(references[2]->title, L"シーンリスト");
    EXPECT_EQ(references[12]->order, 12u);
    EXPECT_EQ(service.dockedClients.size(), 13u);

    // Released, each panel writes its normalised placement back.
    panels.clear();
    EXPECT_EQ(storedKey("Window.edit", "right"), "0.800000");
    EXPECT_EQ(storedKey("Window.edit", "hide"), "0");
    EXPECT_EQ(storedKey("Window.log", "hide"), "1");
    EXPECT_EQ(storedKey("Window.object.list", "bottom"), "0.428571");
    EXPECT_EQ(storedKey("Window.setting.color", "area"), "1");
    EXPECT_TRUE(service.dockedClients.empty());
    EXPECT_EQ(service.findClient(L"シーンリスト"), nullptr);
}

TEST_F(WindowClientTest, StoredValuesOverrideThePlacementAndBadOnesFallBack) {
    windows();
    setKey("Window.log", "hide", "0");
    setKey("Window.log", "left", "0.25");
    setKey("Window.log", "area", "3");
    setKey("Window.log", "group", "2");
    setKey("Window.edit", "area", "9");
    setKey("Window.explorer:1", "floating", "1");
    ::Test::LogCapture log;
    TestPanel& logPanel = add(L"ログ表示", "Window.log", Placement::log);
    TestPanel& edit = add(L"レイヤー編集", "Window.edit", Placement::edit);
    TestPanel& explorer = add(L"メディアエクスプローラー:1", "Window.explorer:1", Placement::explorerFirst, 0);
    EXPECT_FALSE(logPanel.isHidden());
    EXPECT_FLOAT_EQ(logPanel.layout.left, 0.25f);
    EXPECT_FLOAT_EQ(logPanel.layout.top, 0.7f);  // not stored: the placement's
    EXPECT_EQ(logPanel.layout.area, 3);
    EXPECT_EQ(logPanel.layout.group, 2);
    // An area outside 0…4 and a float of a panel that cannot float are repaired with a warning.
    EXPECT_EQ(edit.layout.area, DockArea::kBottom);
    EXPECT_FALSE(explorer.isFloating());
    EXPECT_EQ(explorer.floatingWindow(), nullptr);
    EXPECT_EQ(log.count("WARN"), 2u);
}

TEST_F(WindowClientTest, AStoredPlaceWithNoRoomFallsBackToTheDefaultPlace) {
    struct Case {
        const char* left;
        const char* right;
    };
    // An empty box, one turned over, and edges outside the docked area or not a number at all.
    for (const Case& stored : {Case{"0.5", "0.5"}, Case{"0.6", "0.3"}, Case{"-5", "-5"}, Case{"7", "7"},
                               Case{"nan", "nan"}, Case{"0.2", "inf"}}) {
        SCOPED_TRACE(std::string(stored.left) + " " + stored.right);
        windows();
        setKey("Window.edit", "left", stored.left);
        setKey("Window.edit", "right", stored.right);
        ::Test::LogCapture log;
        TestPanel& timeline = add(L"レイヤー編集", "Window.edit", Placement::edit);
        EXPECT_FLOAT_EQ(timeline.layout.left, Placement::edit.left);
        EXPECT_FLOAT_EQ(timeline.layout.right, Placement::edit.right);
        add(L"プレビュー編集", "Window.preview", Placement::preview);
        windows().updateLayout();
        // The timeline keeps the bottom of the window instead of shrinking to nothing.
        EXPECT_GT(timeline.rect[2], 100);
        EXPECT_GT(timeline.rect[3], 100);
        const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
        EXPECT_EQ(std::count_if(
                      warnings.begin(), warnings.end(),
                      [](const ::Test::LogEntry& e) { return e.message.find("[Window.edit]") != std::string::npos; }),
                  1);
        panels.clear();
    }
}

TEST_F(WindowClientTest, AStoredPlaceReachingBeyondTheAreaKeepsWhatLiesInsideIt) {
    struct Case {
        const char* left;
        const char* top;
        const char* right;
        const char* bottom;
        Window::DockLayout::Fractions expected;
    };
    // Hand-edited edges beyond the docked area are taken at its edges; the rest of the box stays as stored.
    for (const Case& stored : {Case{"-0.25", "0.7", "0.5", "1", {0.0f, 0.7f, 0.5f, 1.0f}},
                               Case{"0.3", "0.6", "1.5", "3", {0.3f, 0.6f, 1.0f, 1.0f}},
                               Case{"-1", "-1", "2", "2", {0.0f, 0.0f, 1.0f, 1.0f}}}) {
        SCOPED_TRACE(std::string(stored.left) + " " + stored.top + " " + stored.right + " " + stored.bottom);
        windows();
        setKey("Window.edit", "left", stored.left);
        setKey("Window.edit", "top", stored.top);
        setKey("Window.edit", "right", stored.right);
        setKey("Window.edit", "bottom", stored.bottom);
        ::Test::LogCapture log;
        TestPanel& timeline = add(L"レイヤー編集", "Window.edit", Placement::edit);
        EXPECT_EQ(timeline.layout.fractions(), stored.expected);
        EXPECT_EQ(log.count("WARN"), 0u);
        panels.clear();
    }
}

TEST_F(WindowClientTest, PanelsOfOneTitleShareTheirRegistryRecord) {
    WindowService& service = windows();
    add(L"ヒストグラム", "Window.graph.histogram", Placement::hiddenCenter);
    add(L"システム情報", "Window.system.info", Placement::hiddenCenter);
    TestPanel& second = add(L"ヒストグラム", "Window.graph.histogram", Placement::hiddenCenter);
    ASSERT_EQ(service.clientRegistry.size(), 2u);
    EXPECT_EQ(service.findClient(L"ヒストグラム"), &second);
    EXPECT_EQ(service.clientRegistry.at(L"ヒストグラム").order, 0u);
    EXPECT_EQ(service.clientRegistry.at(L"システム情報").order, 1u);
    // The older panel going does not take the record from the newer one.
    panels[0].reset();
    EXPECT_EQ(service.findClient(L"ヒストグラム"), &second);
    panels[2].reset();
    EXPECT_EQ(service.findClient(L"ヒストグラム"), nullptr);
    EXPECT_EQ(service.clientRegistry.at(L"ヒストグラム").order, 0u);
    // A panel rebuilt under a known title keeps its order.
    add(L"ヒストグラム", "Window.graph.histogram", Placement::hiddenCenter);
    EXPECT_EQ(service.clientReferences().front()->title, L"ヒストグラム");
}

TEST_F(WindowClientTest, ToggleHidesAndShowsWithRoomMadeInItsArea) {
    WindowService& service = windows();
    TestPanel& centre = add(L"プレビュー編集", "Window.preview", {0.0f, 0.0f, 1.0f, 1.0f, DockArea::kCenter, true});
    TestPanel& left = add(L"シーンリスト", "Window.scene.list", {0.0f, 0.0f, 0.25f, 1.0f, DockArea::kLeft, false});
    service.updateLayout();
    EXPECT_FLOAT_EQ(centre.layout.left, 0.0f);
    EXPECT_EQ(rectOf(left), (std::vector<std::int32_t>{65536, 65536, 0, 0}));

    service.toggleClient(&left);
    EXPECT_FALSE(left.isHidden());
    EXPECT_FLOAT_EQ(left.layout.right, 0.25f);
    EXPECT_FLOAT_EQ(centre.layout.left, 0.25f);
    EXPECT_EQ(left.rect[0], 1);
    EXPECT_GT(left.rect[2], 0);
    EXPECT_TRUE(left.visible);

    service.toggleClient(&left);
    EXPECT_TRUE(left.isHidden());
    EXPECT_FALSE(left.visible);
    EXPECT_FLOAT_EQ(centre.layout.left, 0.0f);  // the centre takes the whole window again
    EXPECT_EQ(rectOf(left), (std::vector<std::int32_t>{65536, 65536, 0, 0}));
}

// A panel that was alone in the window spans all of it. Shown again into its empty area while another panel
// fills the window, it takes three quarters of the width (or height) and leaves the shown one the rest,
// instead of squeezing it to nothing.
TEST_F(WindowClientTest, APanelThatSpannedTheWindowShownBesideAnotherLeavesItAQuarter) {
    struct Case {
        const char* what;
        std::int32_t area;       // of the panel shown again
        std::int32_t otherArea;  // of the panel that fills the window meanwhile
        bool acrossWidth;        // the two share the width (else the height)
    };
    const Case cases[] = {
        {"left beside right", DockArea::kLeft, DockArea::kRight, true},
        {"right beside left", DockArea::kRight, DockArea::kLeft, true},
        {"top above bottom", DockArea::kTop, DockArea::kBottom, false},
        {"bottom below top", DockArea::kBottom, DockArea::kTop, false},
        {"centre below top", DockArea::kCenter, DockArea::kTop, false},
        {"centre beside left", DockArea::kCenter, DockArea::kLeft, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowService& service = windows();
        // Sections of the case's own: the panels of an earlier case wrote theirs back.
        const std::string id = std::to_string(&c - cases);
        TestPanel& back = add(L"ログ表示", "Window.back:" + id, {0.0f, 0.0f, 0.5f, 0.5f, c.area, true});
        TestPanel& other = add(L"プレビュー編集", "Window.other:" + id, {0.0f, 0.0f, 0.5f, 0.5f, c.otherArea, false});
        service.updateLayout();
        ASSERT_EQ(back.layout.fractions(), (Window::DockLayout::Fractions{0.0f, 0.0f, 1.0f, 1.0f})) << "alone";
        service.toggleClient(&back);
        service.toggleClient(&other);
        ASSERT_EQ(other.layout.fractions(), (Window::DockLayout::Fractions{0.0f, 0.0f, 1.0f, 1.0f}));

        service.toggleClient(&back);
        ASSERT_FALSE(back.isHidden());
        ASSERT_FALSE(other.isHidden());
        const std::int32_t extent = c.acrossWidth ? service.dockedWidth : service.dockedHeight;
        const std::int32_t backExtent = back.rect[c.acrossWidth ? 2 : 3];
        const std::int32_t otherExtent = other.rect[c.acrossWidth ? 2 : 3];
        EXPECT_NEAR(backExtent, extent * 3 / 4, 8);
        EXPECT_NEAR(otherExtent, extent / 4, 8);
        EXPECT_EQ(back.rect[c.acrossWidth ? 3 : 2], other.rect[c.acrossWidth ? 3 : 2]) << "the same extent across";
        panels.clear();
    }
}

TEST_F(WindowClientTest, GroupingKeepsOneVisibleMemberPerArea) {
    WindowService& service = windows();
    TestPanel& a = add(L"時間制御編集", "Window.setting.time", {0.0f, 0.0f, 0.5f, 1.0f, DockArea::kBottom, true});
    TestPanel& b = add(L"テキスト編集", "Window.setting.text", {0.5f, 0.0f, 1.0f, 1.0f, DockArea::kBottom, true});
    TestPanel& c = add(L"レイヤー設定", "Window.layer.setting", {0.0f, 0.0f, 1.0f, 1.0f, DockArea::kCenter, true});
    service.updateLayout();

    // The relayout paints the tab strip, which renumbers its members from 1.
    service.setClientGroup(&a, true);
    EXPECT_EQ(a.layout.group, 1);
    EXPECT_FALSE(a.isHidden());
    const std::int32_t tab = a.groupTabHeight();
    EXPECT_EQ(tab, 20);
    // A second member is shown and the first hidden; it sorts after the first.
    service.setClientGroup(&b, true);
    EXPECT_TRUE(a.isHidden());
    EXPECT_FALSE(b.isHidden());
    EXPECT_GT(b.layout.group, 0);
    EXPECT_EQ(b.groupTabHeight(), 20);

    // Hiding the visible member hands the group's place to the hidden ones; showing one takes it back.
    service.toggleClient(&b);
    EXPECT_EQ(a.layout.fractions(), b.layout.fractions());
    service.toggleClient(&a);
    EXPECT_FALSE(a.isHidden());
    EXPECT_TRUE(b.isHidden());

    // Ungrouping the only visible member shows another one.
    service.setClientGroup(&a, false);
    EXPECT_EQ(a.layout.group, 0);
    EXPECT_FALSE(a.isHidden());
    EXPECT_FALSE(b.isHidden());
    EXPECT_EQ(a.groupTabHeight(), 0);

    // A grouped panel moved to an area with a group becomes its visible member; moved to an area without
    // one, it starts a group of its own there.
    service.setClientGroup(&c, true);
    b.setArea(DockArea::kCenter);
    EXPECT_EQ(b.layout.area, DockArea::kCenter);
    EXPECT_FALSE(b.isHidden());
    EXPECT_TRUE(c.isHidden());
    EXPECT_GT(b.layout.group, c.layout.group) << "a new member sorts last";
    c.setArea(DockArea::kRight);
    EXPECT_EQ(c.layout.area, DockArea::kRight);
    EXPECT_FALSE(c.isHidden());
    EXPECT_GT(c.layout.group, 0);
    EXPECT_FALSE(b.isHidden());
}

TEST_F(WindowClientTest, FloatingRebuildsThePanelInItsOwnWindowAndDockingBringsItBack) {
    WindowService& service = windows();
    add(L"レイヤー編集", "Window.edit", {0.0f, 0.0f, 0.5f, 1.0f, DockArea::kBottom, true});
    add(L"ログ表示", "Window.log", {0.5f, 0.0f, 1.0f, 1.0f, DockArea::kBottom, true});
    service.updateLayout();
    service.setClientGroup(&panel(0), true);
    service.setClientGroup(&panel(1), true);
    ASSERT_TRUE(panel(0).isHidden());
    const std::vector<std::int32_t> docked = rectOf(panel(1));

    // Floating a grouped panel takes it out of its group first; the rebuilt panel floats.
    panel(1).setFloating(true);
    TestPanel& floating = panel(1);
    EXPECT_TRUE(floating.isFloating());
    EXPECT_EQ(floating.layout.group, 0);
    EXPECT_FALSE(panel(0).isHidden());  // the group kept a visible member
    ASSERT_NE(floating.floatingWindow(), nullptr);
    EXPECT_EQ(floating.window(), floating.floatingWindow()->window());
    // The window opens where the panel was, at its size then (the group's other member shares the area).
    EXPECT_GT(floating.layout.w, 0);
    EXPECT_LT(floating.layout.w, docked[2]);
    EXPECT_EQ(Platform::Ui::windowRect(floating.floatingWindow()->window()).width, floating.layout.w);
    EXPECT_EQ(Platform::Ui::windowRect(floating.floatingWindow()->window()).height, floating.layout.h);
    EXPECT_EQ(service.dockedClients.size(), 1u);
    EXPECT_EQ(service.findClient(L"ログ表示"), &floating);
    // The posted relayout shows the floating window.
    Platform::Ui::processPendingMessages();
    const Window::WindowHandle window = floating.floatingWindow()->window();
    EXPECT_TRUE(Platform::Ui::isWindowVisible(window));
    EXPECT_EQ(floating.rect[0], 0);
    EXPECT_EQ(floating.rect[2], Platform::Ui::windowRect(window).width);

    // Closing the window hides the panel; the toggle shows the same window again, where it was moved last.
    Platform::Ui::moveWindow(window, 150, 120);
    Platform::Ui::processPendingMessages();
    ASSERT_EQ(floating.layout.x, 150);
    ASSERT_EQ(floating.layout.y, 120);
    Platform::Ui::sendMessage(window, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
    EXPECT_TRUE(floating.isHidden());
    EXPECT_FALSE(Platform::Ui::isWindowVisible(window));
    service.toggleClient(&floating);
    Platform::Ui::processPendingMessages();
    EXPECT_TRUE(Platform::Ui::isWindowVisible(window));
    EXPECT_EQ(floating.floatingWindow()->window(), window);
    EXPECT_EQ(Platform::Ui::windowRect(window).x, 150);
    EXPECT_EQ(Platform::Ui::windowRect(window).y, 120);

    // Its window menu starts with the command that docks it and a line; a panel's own commands follow
    // after that one line.
    const auto& items = floating.floatingWindow()->systemMenuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, Window::WindowFloating::kFirstCommandId);
    EXPECT_EQ(items[0].text, L"ウィンドウを統合");
    EXPECT_EQ(items[1].id, 0u);
    floating.floatingWindow()->insertSystemMenuSeparator();
    floating.floatingWindow()->insertSystemMenuItem(L"設定", [] {});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].id, Window::WindowFloating::kFirstCommandId + 1);
    // The command docks it again, making room in its area.
    EXPECT_TRUE(floating.floatingWindow()->runSystemCommand(Window::WindowFloating::kFirstCommandId));
    TestPanel& dockedAgain = panel(1);
    EXPECT_FALSE(dockedAgain.isFloating());
    EXPECT_EQ(dockedAgain.floatingWindow(), nullptr);
    EXPECT_FALSE(Platform::Ui::isWindow(window));
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(service.dockedClients.size(), 2u);
    EXPECT_GT(dockedAgain.rect[2], 0);
    EXPECT_LT(dockedAgain.rect[0], 65536);
}

TEST_F(WindowClientTest, WindowMenuOffersWhatThePanelCanDo) {
    WindowService& service = windows();
    TestPanel& first = add(L"オブジェクトリスト", "Window.object.list", Placement::objectList);
    TestPanel& second = add(L"オブジェクト設定", "Window.setting", Placement::setting, Window::kDockOnly);
    TestPanel& hidden = add(L"色設定", "Window.setting.color", Placement::settingColor);
    service.updateLayout();

    Window::RootMenu menu;
    first.fillWindowMenu(menu);
    const Window::MenuEntry* right = findEntry(menu.model(), L"右側エリア");
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(right->checked);
    EXPECT_TRUE(right->radioCheck);
    EXPECT_FALSE(findEntry(menu.model(), L"左側エリア")->checked);
    EXPECT_FALSE(findEntry(menu.model(), L"先頭に移動")->enabled);
    EXPECT_FALSE(findEntry(menu.model(), L"上に移動")->enabled);
    EXPECT_TRUE(findEntry(menu.model(), L"下に移動")->enabled);
    EXPECT_NE(findEntry(menu.model(), L"ウィンドウを分離"), nullptr);
    EXPECT_FALSE(findEntry(menu.model(), L"ウィンドウのグループ化")->checked);
    EXPECT_EQ(findEntry(menu.model(), L"ウィンドウを統合"), nullptr);

    // "下に移動" runs the move: the two swap places.
    ASSERT_TRUE(menu.runCommand(findEntry(menu.model(), L"下に移動")->id));
    EXPECT_GT(first.layout.top, second.layout.top);

    Window::RootMenu dockOnly;
    second.fillWindowMenu(dockOnly);
    EXPECT_EQ(findEntry(dockOnly.model(), L"ウィンドウを分離"), nullptr);
    EXPECT_FALSE(findEntry(dockOnly.model(), L"先頭に移動")->enabled);  // it is first now

    // A hidden panel's move sub-menu is empty; the close item toggles it.
    Window::RootMenu hiddenMenu;
    hidden.fillWindowMenu(hiddenMenu);
    const Window::MenuEntry* move = findEntry(hiddenMenu.model(), L"ウィンドウの移動");
    ASSERT_NE(move, nullptr);
    ASSERT_NE(move->subMenu, nullptr);
    EXPECT_TRUE(move->subMenu->entries.empty());
    ASSERT_TRUE(hiddenMenu.runCommand(findEntry(hiddenMenu.model(), L"ウィンドウを閉じる")->id));
    EXPECT_FALSE(hidden.isHidden());
    EXPECT_EQ(service.getAreaClients(DockArea::kRight).size(), 3u);
}

TEST_F(WindowClientTest, MovesReorderTheVisiblePanelsOfTheArea) {
    WindowService& service = windows();
    TestPanel& a = add(L"時間制御編集", "Window.setting.time", {0.0f, 0.0f, 0.2f, 1.0f, DockArea::kBottom, true});
    TestPanel& b = add(L"テキスト編集", "Window.setting.text", {0.2f, 0.0f, 0.5f, 1.0f, DockArea::kBottom, true});
    TestPanel& c = add(L"レイヤー設定", "Window.layer.setting", {0.5f, 0.0f, 1.0f, 1.0f, DockArea::kBottom, true});
    service.updateLayout();
    const auto order = [&] { return service.getSortedAreaClients(DockArea::kBottom); };

    c.moveToFirst();
    EXPECT_EQ(order(), (std::vector<WindowClient*>{&c, &a, &b}));
    EXPECT_FLOAT_EQ(c.layout.right - c.layout.left, 0.5f);  // sizes are kept
    EXPECT_FLOAT_EQ(a.layout.right - a.layout.left, 0.2f);
    c.moveToFirst();  // already first: nothing changes
    EXPECT_EQ(order(), (std::vector<WindowClient*>{&c, &a, &b}));
    c.moveToLast();
    EXPECT_EQ(order(), (std::vector<WindowClient*>{&a, &b, &c}));
    EXPECT_FLOAT_EQ(c.layout.right, 1.0f);
    b.moveUp();
    EXPECT_EQ(order(), (std::vector<WindowClient*>{&b, &a, &c}));
    b.moveUp();
    EXPECT_EQ(order(), (std::vector<WindowClient*>{&b, &a, &c}));
    a.moveDown();
    EXPECT_EQ(order(), (std::vector<WindowClient*>{&b, &c, &a}));
}

TEST_F(WindowClientTest, SeparatorDragThroughTheServiceFramesTheHeldPanels) {
    WindowService& service = windows();
    TestPanel& left = add(L"シーンリスト", "Window.scene.list", {0.0f, 0.0f, 0.3f, 1.0f, DockArea::kLeft, true});
    TestPanel& centre = add(L"プレビュー編集", "Window.preview", {0.3f, 0.0f, 1.0f, 1.0f, DockArea::kCenter, true});
    std::vector<std::vector<Window::DockLayout::DrawOp>> painted;
    service.layoutPainter = [&](const std::vector<Window::DockLayout::DrawOp>& ops) { painted.push_back(ops); };
    service.updateLayout();
    const auto frameColors = [&] {
        std::vector<std::string> colors;
        for (const auto& op : painted.back())
            if (op.kind == Window::DockLayout::DrawOp::Kind::kFrame) colors.emplace_back(op.color);
        return colors;
    };
    EXPECT_EQ(frameColors(), (std::vector<std::string>{"WindowBorder", "WindowBorder"}));

    const std::int32_t x = left.rect[0] + left.rect[2] + 2;
    // Hovering shows the size cursor but arms nothing.
    const WindowService::SeparatorInput hover = service.separatorMouseMove(x, 100);
    EXPECT_TRUE(hover.handled);
    EXPECT_EQ(hover.cursor, Window::SeparatorDrag::Cursor::kSizeWestEast);
    EXPECT_TRUE(service.separatorClients.empty());
    EXPECT_FALSE(service.separatorMouseMove(100, 100).handled);

    ASSERT_TRUE(service.separatorLeftDown(x, 100).handled);
    EXPECT_EQ(service.separatorClients, (std::vector<WindowClient*>{&left, &centre}));
    EXPECT_EQ(frameColors(), (std::vector<std::string>{"BorderFocus", "BorderFocus"}));

    const std::int32_t width = left.rect[2];
    const std::int32_t dx = service.dockedWidth / 10;
    service.separatorMouseDrag(dx, 3);
    EXPECT_NEAR(left.layout.right, 0.3 + static_cast<double>(dx) / service.dockedWidth, 1e-6);
    EXPECT_FLOAT_EQ(centre.layout.left, left.layout.right);
    EXPECT_GT(left.rect[2], width);
    service.separatorMouseDrag(0, 0);
    EXPECT_EQ(left.layout.right, 0.3f);  // back at the press: exactly as before

    service.separatorCaptureEnd();
    EXPECT_TRUE(service.separatorClients.empty());
    EXPECT_EQ(frameColors(), (std::vector<std::string>{"WindowBorder", "WindowBorder"}));
    // Without a drag, drag steps do nothing.
    service.separatorMouseDrag(200, 0);
    EXPECT_EQ(left.layout.right, 0.3f);
}

// Pointer events on the background: a separator of two stacked panels of one area dragged past the upper
// one swaps them, and the drag goes on from the separator it now holds, so the line follows the pointer.
TEST_F(WindowClientTest, SeparatorDraggedByThePointerPastItsPanelSwapsAndFollowsThePointer) {
    WindowService& service = windows();
    TestPanel& top = add(L"シーンリスト", "Window.scene.list", {0.0f, 0.0f, 0.3f, 0.25f, DockArea::kLeft, true});
    TestPanel& middle =
        add(L"オブジェクトリスト", "Window.object.list", {0.0f, 0.25f, 0.3f, 0.5f, DockArea::kLeft, true});
    TestPanel& bottom = add(L"オブジェクト設定", "Window.setting", {0.0f, 0.5f, 0.3f, 1.0f, DockArea::kLeft, true});
    add(L"プレビュー編集", "Window.preview", {0.3f, 0.0f, 1.0f, 1.0f, DockArea::kCenter, true});
    service.updateLayout();
    const std::int32_t height = service.dockedHeight;
    ASSERT_GT(height, 200);
    using Platform::Ui::Testing::MouseEventKind;
    const int x = 100;
    const int pressY = bottom.rect[1] - 2;  // inside the strip between the middle and the bottom panel
    mouse(MouseEventKind::Move, x, pressY);
    mouse(MouseEventKind::Press, x, pressY, 1);
    ASSERT_EQ(service.separatorClients, (std::vector<WindowClient*>{&middle, &bottom}));

    // Up past the middle panel's top edge, in steps as a hand moves.
    const int pastY = top.rect[1] + top.rect[3] - 10;
    for (int y = pressY - 20; y > pastY; y -= 20) mouse(MouseEventKind::Move, x, y, 1);
    mouse(MouseEventKind::Move, x, pastY, 1);
    EXPECT_EQ(bottom.layout.bottom, 0.5f);
    EXPECT_EQ(middle.layout.top, 0.5f);
    EXPECT_EQ(middle.layout.bottom, 1.0f);
    ASSERT_EQ(service.separatorClients, (std::vector<WindowClient*>{&top, &bottom}));

    // The separator above the carried panel moves by what the pointer moved from that separator (grabbed
    // at the carried panel's top, 0.25), not from the first press.
    const int grabY = static_cast<int>(std::trunc(static_cast<float>(height) * 0.25f));
    EXPECT_NEAR(bottom.layout.top, 0.25 + static_cast<double>(pastY - grabY) / height, 1e-5);
    mouse(MouseEventKind::Move, x, grabY - 60, 1);
    EXPECT_NEAR(bottom.layout.top, 0.25 - 60.0 / height, 1e-5);
    EXPECT_FLOAT_EQ(top.layout.bottom, bottom.layout.top);

    mouse(MouseEventKind::Release, x, grabY - 60, 1);
    EXPECT_TRUE(service.separatorClients.empty());
    EXPECT_NEAR(bottom.layout.top, 0.25 - 60.0 / height, 1e-5);
}

TEST(WindowGroupTabGeometry, TabsSplitTheStripAtIntegerBoundaries) {
    using namespace Window::WindowGroupTab;
    struct SpanCase {
        std::size_t index, count;
        std::int32_t width, left, span;
    };
    const SpanCase spans[] = {
        {0, 3, 100, 0, 33}, {1, 3, 100, 33, 33}, {2, 3, 100, 66, 34}, {0, 1, 57, 0, 57}, {1, 2, 7, 3, 4},
    };
    for (const SpanCase& c : spans) {
        const Span span = tabSpan(c.index, c.count, c.width);
        EXPECT_EQ(span.left, c.left) << c.index << "/" << c.count;
        EXPECT_EQ(span.width, c.span) << c.index << "/" << c.count;
    }
    struct AtCase {
        std::int32_t x;
        std::size_t count;
        std::int32_t width;
        std::int64_t member;
    };
    const AtCase members[] = {
        {0, 3, 100, 0},   {33, 3, 100, 0},  {34, 3, 100, 1},  {99, 3, 100, 2},
        {150, 3, 100, 2}, {-20, 3, 100, 0}, {10, 0, 100, -1}, {10, 3, 0, -1},
    };
    for (const AtCase& c : members) EXPECT_EQ(memberAt(c.x, c.count, c.width), c.member) << c.x;
    // Labels are centred, but never closer than 2 pixels to the tab's left edge.
    EXPECT_EQ(labelOrigin(100, 20, 40.2f, 13.5f).x, 29);
    EXPECT_EQ(labelOrigin(100, 20, 40.2f, 13.5f).y, 3);
    EXPECT_EQ(labelOrigin(30, 20, 80.0f, 10.0f).x, 2);
}

TEST_F(WindowClientTest, GroupTabStripSwitchesAndReordersItsMembers) {
    const std::vector<TestPanel*> group = addGroupOfThree();
    TestPanel& a = *group[0];
    TestPanel& b = *group[1];
    TestPanel& c = *group[2];
    // The last one grouped is shown; the others wait behind its strip.
    ASSERT_FALSE(c.isHidden());
    ASSERT_NE(c.groupTab(), nullptr);
    EXPECT_EQ(a.groupTab(), nullptr);
    Window::WindowGroupTab::Strip& strip = *c.groupTab();
    const std::vector<WindowClient*> members = strip.refreshMembers();
    ASSERT_EQ(members, (std::vector<WindowClient*>{&a, &b, &c}));
    EXPECT_EQ(a.layout.group, 1);
    EXPECT_EQ(c.layout.group, 3);
    const Window::DockLayout::PixelRect stripRect = Window::WindowGroupTab::stripRect(c);
    EXPECT_EQ(stripRect.height, 20);
    EXPECT_EQ(stripRect.top + stripRect.height, c.rect[1]);
    const std::int32_t third = stripRect.width / 3;

    // The strip's look: the owner's tab selected, a hovered hidden tab highlighted, the owner's label in
    // "Text".
    EXPECT_TRUE(strip.mouseMove(third + 2));
    EXPECT_EQ(strip.hovered(), &b);
    std::vector<std::string> fills;
    for (const auto& op : strip.paintOps())
        if (op.kind == Window::DockLayout::DrawOp::Kind::kFill) fills.emplace_back(op.color);
    EXPECT_EQ(fills, (std::vector<std::string>{"Grouping", "GroupingHover", "GroupingSelect"}));
    EXPECT_STREQ(strip.labelColor(&c), "Text");
    EXPECT_STREQ(strip.labelColor(&a), "TextDisable");

    // Dragging the owner's tab over the first one swaps their places, which the group values keep.
    strip.mouseLeave();
    EXPECT_EQ(strip.leftDown(2 * third + 5), Window::WindowGroupTab::Strip::Press::kDragStarted);
    EXPECT_FALSE(strip.drag(2 * third + 7));
    EXPECT_TRUE(strip.drag(1));
    EXPECT_EQ(c.layout.group, 1);
    EXPECT_EQ(a.layout.group, 3);
    bool dragFrame = false;
    for (const auto& op : strip.paintOps())
        if (op.kind == Window::DockLayout::DrawOp::Kind::kFrame && op.width == 2.0f) dragFrame = true;
    EXPECT_TRUE(dragFrame);
    strip.captureEnd();

    // A press on a hidden member's tab shows it in the group's place.
    const std::vector<std::int32_t> place = rectOf(c);
    strip.mouseMove(2 * third + 5);
    EXPECT_EQ(strip.leftDown(2 * third + 5), Window::WindowGroupTab::Strip::Press::kShown);
    EXPECT_FALSE(a.isHidden());
    EXPECT_TRUE(c.isHidden());
    EXPECT_EQ(rectOf(a), place);
    EXPECT_NE(a.groupTab(), nullptr);
    EXPECT_EQ(c.groupTab(), nullptr);

    // The strip's menu: the hovered member's area and group items with the owner's move sub-menu.
    Window::RootMenu menu;
    ASSERT_TRUE(a.groupTab()->fillContextMenu(menu, 1));
    EXPECT_NE(findEntry(menu.model(), L"下側エリア"), nullptr);
    EXPECT_TRUE(findEntry(menu.model(), L"ウィンドウのグループ化")->checked);
    EXPECT_NE(findEntry(menu.model(), L"ウィンドウの移動"), nullptr);
}

TEST_F(WindowClientTest, GroupTabStripIsAtMostHalfTheGroupsHeight) {
    WindowService& service = windows();
    TestPanel& thin = add(L"ログ表示", "Window.log", {0.0f, 0.0f, 1.0f, 1.0f, DockArea::kCenter, true});
    Setting::GroupTabHeight = 100000;
    service.setClientGroup(&thin, true);
    const std::int32_t full = thin.rect[3] + thin.groupTabHeight();
    EXPECT_EQ(thin.groupTabHeight(), full / 2);
}

TEST_F(WindowClientTest, AStyleSeparatorOrFooterBeyondAnyScreenLeavesTheLayoutWithinRange) {
    constexpr std::int32_t kHuge = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t separator;
        std::int32_t footer;
    };
    for (const Case& style : {Case{kHuge, 24}, Case{kHuge, kHuge}, Case{kHuge - 1, 0}}) {
        SCOPED_TRACE(std::to_string(style.separator) + " " + std::to_string(style.footer));
        Setting::WindowSeparatorSize = style.separator;
        Setting::FooterHeight = style.footer;
        WindowService& service = windows();
        std::vector<Window::DockLayout::DrawOp> drawn;
        service.layoutPainter = [&](const std::vector<Window::DockLayout::DrawOp>& ops) { drawn = ops; };
        TestPanel& edit = add(L"レイヤー編集", "Window.edit", Placement::edit);
        TestPanel& explorer = add(L"エクスプローラ", "Window.explorer", Placement::explorerFirst);
        service.updateLayout();
        const Window::DockLayout::Metrics metrics = service.dockedMetrics();
        // The docked area is never narrower than the window because of a wide separator.
        EXPECT_GE(metrics.width, Platform::Ui::clientRect(service.mainWindow).width - 2);
        EXPECT_GE(metrics.separator, 0);
        for (const TestPanel* panel : {&edit, &explorer}) {
            EXPECT_GE(panel->rect[0], 1);
            EXPECT_GE(panel->rect[2], 0);
            EXPECT_GE(panel->rect[3], 0);
        }
        ASSERT_FALSE(drawn.empty());
        for (const Window::DockLayout::DrawOp& op : drawn) {
            EXPECT_LE(op.left, op.right);
            EXPECT_LE(op.top, op.bottom);
        }
        service.layoutPainter = nullptr;
        panels.clear();
    }
}

TEST_F(WindowClientTest, LanguageSwitchLaysThePanelsOutAgain) {
    std::optional<System::Singleton<Translate::TranslateService>> translate(std::in_place);
    WindowService& service = windows();
    TestPanel& edit = add(L"レイヤー編集", "Window.edit", Placement::edit);
    int layouts = 0;
    service.layoutPainter = [&](const std::vector<Window::DockLayout::DrawOp>&) { ++layouts; };
    const int paints = edit.paints;
    System::Singleton<Translate::TranslateService>::instance()->applyLanguage();
    EXPECT_EQ(layouts, 1);
    EXPECT_GT(edit.paints, paints);
    // The step goes with the window service.
    panels.clear();
    this->service.reset();
    System::Singleton<Translate::TranslateService>::instance()->applyLanguage();
    EXPECT_EQ(layouts, 1);
}

}  // namespace

namespace {

// A click on a hidden member's tab (on the main window's background, above the panel) shows it in the group's
// place.
TEST_F(WindowClientTest, ClickingAHiddenMembersTabShowsIt) {
    const GroupOfTwo group = addGroupOfTwo();
    TestPanel& a = group.hidden;
    TestPanel& b = group.shown;
    // a sorts first: its tab is the strip's left half.
    const Window::DockLayout::PixelRect strip = Window::WindowGroupTab::stripRect(b);
    const int x = strip.left + strip.width / 4, y = strip.top + strip.height / 2;
    using Platform::Ui::Testing::MouseEventKind;
    mouse(MouseEventKind::Move, x, y);
    mouse(MouseEventKind::Press, x, y, 1);
    mouse(MouseEventKind::Release, x, y, 1);
    EXPECT_FALSE(a.isHidden());
    EXPECT_TRUE(b.isHidden());
}

// The tab under the pointer floats away from its menu: the next right click at the same point, with no move
// between, opens the menu of the member whose tab lies there now, not of the panel that left.
TEST_F(WindowClientTest, TheStripsMenuAfterAMemberLeftIsTheMenuOfTheTabUnderThePointer) {
    const GroupOfTwo group = addGroupOfTwo();
    TestPanel& shown = group.shown;
    const Window::DockLayout::PixelRect strip = Window::WindowGroupTab::stripRect(shown);
    const int x = strip.left + strip.width / 4, y = strip.top + strip.height / 2;
    using Platform::Ui::Testing::MouseEventKind;
    mouse(MouseEventKind::Move, x, y);
    ASSERT_EQ(shown.groupTab()->hovered(), &group.hidden);

    std::wstring choice = L"ウィンドウを分離";
    bool groupChecked = false;
    int menus = 0;
    Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
        ++menus;
        const Window::MenuEntry* grouping = findEntry(menu.model(), L"ウィンドウのグループ化");
        groupChecked = grouping && grouping->checked;
        const Window::MenuEntry* chosen = findEntry(menu.model(), choice);
        return chosen ? chosen->id : 0;
    });
    // Clicks well apart: two at one point are never taken for a double click.
    std::uint64_t now = 1000000;
    struct Restore {
        Window::WindowMouseService& input;
        std::function<std::uint64_t()> clock = input.tickCount;
        ~Restore() {
            Window::PopupMenu::setTracker({});
            input.tickCount = clock;
        }
    } restore{*dispatcher};
    dispatcher->tickCount = [&now] { return now; };
    const auto rightClick = [&] {
        now += 5000;
        mouse(MouseEventKind::Press, x, y, Platform::Ui::Testing::RightButton);
        mouse(MouseEventKind::Release, x, y, Platform::Ui::Testing::RightButton);
    };
    rightClick();
    Platform::Ui::processPendingMessages();
    TestPanel& floated = panel(0);
    ASSERT_TRUE(floated.isFloating());
    ASSERT_EQ(shown.groupTab()->refreshMembers(), (std::vector<WindowClient*>{&shown}));

    choice = L"ウィンドウのグループ化";
    rightClick();
    EXPECT_EQ(menus, 2);
    EXPECT_TRUE(groupChecked);
    EXPECT_FALSE(shown.isGrouped());
    EXPECT_FALSE(floated.isGrouped());
    EXPECT_TRUE(floated.isFloating());
}

// A floating window stored off every screen comes back onto it; resizing it resizes its panel and is kept
// in "w" and "h"; minimising keeps the place.
// An input object in a floating window that notes what reaches it.
class FloatingProbe : public Window::WindowMouse {
public:
    explicit FloatingProbe(Window::WindowHandle window) : WindowMouse(window, rect, WindowClient::kInputOrder + 1) {}
    void procLeftDown(int, int) override { log.push_back("LeftDown"); }
    bool procKeyDown(std::uint32_t key) override {
        log.push_back("KeyDown " + std::to_string(key));
        return true;
    }

    std::int32_t rect[4] = {10, 10, 100, 100};
    std::vector<std::string> log;
};

// The lock of a running export covers the floating windows as it covers the main window: presses, keys and
// closing do nothing there, painting goes on.
TEST_F(WindowClientTest, TheInputLockHoldsInAFloatingWindowToo) {
    setKey("Window.log", "floating", "1");
    setKey("Window.log", "hide", "0");
    WindowService& service = windows();
    TestPanel& log = add(L"ログ表示", "Window.log", Placement::log);
    service.updateLayout();
    Platform::Ui::processPendingMessages();
    ASSERT_NE(log.floatingWindow(), nullptr);
    const Window::WindowHandle window = log.floatingWindow()->window();
    ASSERT_TRUE(Platform::Ui::isWindowVisible(window));
    FloatingProbe probe(window);
    namespace T = Platform::Ui::Testing;
    const auto pressAndType = [&] {
        T::sendMouseEvent(window, T::MouseEventKind::Move, 20, 20, T::NoButton, 0);
        T::sendMouseEvent(window, T::MouseEventKind::Press, 20, 20, T::LeftButton, 0);
        T::sendMouseEvent(window, T::MouseEventKind::Release, 20, 20, T::LeftButton, 0);
        Window::WindowMouseService::instance()->setKeyboardFocus(&probe);
        T::sendKeyEvent(window, true, 0x41, 0, L"a", false);
        T::sendKeyEvent(window, false, 0x41, 0, L"a", false);
        Platform::Ui::processPendingMessages();
    };

    int filtered = 0;
    service.setInputEnabled(false, [&](Window::WindowHandle to, Platform::Ui::Message, std::uintptr_t, std::intptr_t) {
        if (to == window) ++filtered;
        return false;
    });
    pressAndType();
    EXPECT_TRUE(probe.log.empty());
    EXPECT_GT(filtered, 0) << "the filter sees the floating window's messages";
    Platform::Ui::sendMessage(window, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
    EXPECT_FALSE(log.isHidden()) << "closing the floating window is ignored";
    EXPECT_TRUE(Platform::Ui::isWindowVisible(window));
    const int paints = log.paints;
    Platform::Ui::invalidateWindow(window);
    Platform::Ui::processPendingMessages();
    EXPECT_GT(log.paints, paints) << "painting goes on";

    service.setInputEnabled(true, {});
    pressAndType();
    EXPECT_EQ(probe.log, (std::vector<std::string>{"LeftDown", "KeyDown 65"}));
    Platform::Ui::sendMessage(window, Platform::Ui::Message::Close, Platform::Ui::CloseByUser, 0);
    EXPECT_TRUE(log.isHidden());
}

TEST_F(WindowClientTest, FloatingWindowComesOnScreenFollowsItsSizeAndMinimisingKeepsIt) {
    setKey("Window.log", "floating", "1");
    setKey("Window.log", "hide", "0");
    setKey("Window.log", "x", "-40000");
    setKey("Window.log", "y", "60");
    setKey("Window.log", "w", "400");
    setKey("Window.log", "h", "300");
    setKey("Window.log", "zoom", "1");
    WindowService& service = windows();
    TestPanel& log = add(L"ログ表示", "Window.log", Placement::log);
    service.updateLayout();
    ASSERT_NE(log.floatingWindow(), nullptr);
    const Window::WindowHandle window = log.floatingWindow()->window();
    // A stored maximised state is not taken up when the window opens.
    EXPECT_FALSE(Platform::Ui::isMaximized(window));
    // It is maximised or closed; only the main window minimises.
    EXPECT_FALSE(Platform::Ui::hasMinimizeButton(window));
    EXPECT_TRUE(Platform::Ui::hasMinimizeButton(service.mainWindow));
    Platform::Ui::processPendingMessages();
    const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
    EXPECT_GE(Platform::Ui::windowRect(window).x, screen.x);
    EXPECT_EQ(log.layout.x, Platform::Ui::windowRect(window).x);
    // A floating window cannot be made smaller than 128 x 128 (the main window's 256 x 256 does not apply).
    Platform::Ui::resizeWindow(window, 100, 50);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(log.layout.w, 128);
    EXPECT_EQ(log.layout.h, 128);
    Platform::Ui::resizeWindow(window, 500, 350);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(log.layout.w, 500);
    EXPECT_EQ(log.layout.h, 350);
    const Platform::Ui::Rect client = Platform::Ui::clientRect(window);
    EXPECT_EQ(rectOf(log), (std::vector<std::int32_t>{0, 0, client.width, client.height}));
    const std::vector<std::int32_t> kept = {log.layout.x, log.layout.y, log.layout.w, log.layout.h};
    Platform::Ui::showWindow(window, Platform::Ui::ShowCommand::Minimized);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ((std::vector<std::int32_t>{log.layout.x, log.layout.y, log.layout.w, log.layout.h}), kept);
    EXPECT_EQ(log.layout.zoom, 0);
    // Maximised it keeps the place it goes back to, and says so in "zoom".
    Platform::Ui::showWindow(window, Platform::Ui::ShowCommand::Maximized);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(log.layout.zoom, 1);
    EXPECT_EQ((std::vector<std::int32_t>{log.layout.x, log.layout.y, log.layout.w, log.layout.h}), kept);
    Platform::Ui::showWindow(window, Platform::Ui::ShowCommand::Normal);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(log.layout.zoom, 0);
    EXPECT_EQ((std::vector<std::int32_t>{log.layout.x, log.layout.y, log.layout.w, log.layout.h}), kept);
    panels.clear();
    EXPECT_EQ(storedKey("Window.log", "w"), "500");
    EXPECT_EQ(storedKey("Window.log", "floating"), "1");
}

// A panel that floats without caption gets a window without the desktop's frame; the others keep their
// caption. Either window belongs to the main window and carries the panel's title.
TEST_F(WindowClientTest, AFloatingWindowHasACaptionUnlessItsPanelFloatsWithoutOne) {
    struct Case {
        const wchar_t* title;
        const char* id;
        std::uint32_t flags;
        bool frameless;
    };
    const Case cases[] = {
        {L"ログ表示", "Window.log", Window::kCanFloat, false},
        {L"色設定", "Window.setting.color", Window::kFloatWithoutTitle, true},
    };
    WindowService& service = windows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        setKey(c.id, "floating", "1");
        setKey(c.id, "hide", "0");
        TestPanel& panel = add(c.title, c.id, Placement::hiddenCenter, c.flags);
        ASSERT_NE(panel.floatingWindow(), nullptr);
        const Window::WindowHandle window = panel.floatingWindow()->window();
        EXPECT_EQ(Platform::Ui::isFrameless(window), c.frameless);
        EXPECT_EQ(Platform::Ui::windowOwner(window), service.mainWindow);
        EXPECT_EQ(Platform::Ui::windowText(window), c.title);
    }
    panels.clear();
}

// Hidden and shown again through the panel toggle, a floating window comes back in the state it was left in:
// maximised it stays maximised (and "zoom" keeps saying so), restored it stays restored.
TEST_F(WindowClientTest, AFloatingWindowShownAgainKeepsItsMaximisedState) {
    setKey("Window.log", "floating", "1");
    setKey("Window.log", "hide", "0");
    WindowService& service = windows();
    TestPanel& log = add(L"ログ表示", "Window.log", Placement::log);
    service.updateLayout();
    ASSERT_NE(log.floatingWindow(), nullptr);
    const Window::WindowHandle window = log.floatingWindow()->window();
    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "restored");
        Platform::Ui::showWindow(window,
                                 maximised ? Platform::Ui::ShowCommand::Maximized : Platform::Ui::ShowCommand::Normal);
        Platform::Ui::processPendingMessages();
        ASSERT_EQ(Platform::Ui::isMaximized(window), maximised);
        service.toggleClient(&log);
        Platform::Ui::processPendingMessages();
        ASSERT_TRUE(log.isHidden());
        EXPECT_FALSE(Platform::Ui::isWindowVisible(window));
        service.toggleClient(&log);
        Platform::Ui::processPendingMessages();
        EXPECT_TRUE(Platform::Ui::isWindowVisible(window));
        EXPECT_EQ(Platform::Ui::isMaximized(window), maximised);
        EXPECT_EQ(log.layout.zoom, maximised ? 1 : 0);
        // The panel lays its controls out at the window's client size as it shows now.
        EXPECT_EQ(log.rect[2], Platform::Ui::clientRect(window).width);
    }
    panels.clear();
}

// A stored place at either end of the number range is off every screen too: the window opens on the screen
// at its stored size.
TEST_F(WindowClientTest, AFloatingWindowStoredAtTheEndsOfTheNumberRangeOpensOnScreenAtItsSize) {
    for (const char* position : {"2147483647", "-2147483648"}) {
        SCOPED_TRACE(position);
        setKey("Window.log", "floating", "1");
        setKey("Window.log", "hide", "0");
        setKey("Window.log", "x", position);
        setKey("Window.log", "y", position);
        setKey("Window.log", "w", "400");
        setKey("Window.log", "h", "300");
        TestPanel& log = add(L"ログ表示", "Window.log", Placement::log);
        windows().updateLayout();
        Platform::Ui::processPendingMessages();
        ASSERT_NE(log.floatingWindow(), nullptr);
        const Platform::Ui::Rect r = Platform::Ui::windowRect(log.floatingWindow()->window());
        const Platform::Ui::Rect screen = Platform::Ui::virtualScreenRect();
        EXPECT_EQ(r.width, 400);
        EXPECT_EQ(r.height, 300);
        EXPECT_GE(r.x, screen.x);
        EXPECT_GE(r.y, screen.y);
        EXPECT_LE(std::int64_t{r.x} + r.width, std::int64_t{screen.x} + screen.width);
        EXPECT_LE(std::int64_t{r.y} + r.height, std::int64_t{screen.y} + screen.height);
        panels.clear();
    }
}

// Carrying the shown member's tab onto the first tab with the mouse moves it first, and the order is
// what the panels store.
TEST_F(WindowClientTest, DraggingTheShownTabWithTheMouseReordersTheStoredGroup) {
    const std::vector<TestPanel*> group = addGroupOfThree();
    TestPanel& a = *group[0];
    TestPanel& b = *group[1];
    TestPanel& c = *group[2];
    ASSERT_FALSE(c.isHidden());
    const Window::DockLayout::PixelRect strip = Window::WindowGroupTab::stripRect(c);
    const int y = strip.top + strip.height / 2;
    const int from = strip.left + strip.width * 5 / 6, to = strip.left + strip.width / 6;
    using Platform::Ui::Testing::MouseEventKind;
    mouse(MouseEventKind::Move, from, y);
    mouse(MouseEventKind::Press, from, y, 1);
    for (int x = from; x >= to; x -= 10) mouse(MouseEventKind::Move, x, y, 1);
    mouse(MouseEventKind::Release, to, y, 1);
    EXPECT_FALSE(c.isHidden());
    EXPECT_EQ(c.groupTab()->refreshMembers(), (std::vector<WindowClient*>{&c, &a, &b}));
    panels.clear();
    EXPECT_EQ(storedKey("Window.layer.setting", "group"), "1");
    EXPECT_EQ(storedKey("Window.setting.time", "group"), "2");
    EXPECT_EQ(storedKey("Window.setting.text", "group"), "3");
}

// The first tab, once shown, carried to the right end and back: each tab it passes over swaps with it, and
// a release past the strip's end keeps the last place.
TEST_F(WindowClientTest, TheShownTabCarriedRightThenBackSwapsWithEachTabItPasses) {
    const std::vector<TestPanel*> group = addGroupOfThree();
    TestPanel& a = *group[0];
    TestPanel& b = *group[1];
    TestPanel& c = *group[2];
    const Window::DockLayout::PixelRect strip = Window::WindowGroupTab::stripRect(c);
    const int y = strip.top + strip.height / 2;
    const int first = strip.left + strip.width / 6, last = strip.left + strip.width * 5 / 6;
    using Platform::Ui::Testing::MouseEventKind;
    mouse(MouseEventKind::Move, first, y);
    mouse(MouseEventKind::Press, first, y, 1);
    mouse(MouseEventKind::Release, first, y, 1);
    ASSERT_FALSE(a.isHidden());
    ASSERT_NE(a.groupTab(), nullptr);

    mouse(MouseEventKind::Move, first + 1, y);
    mouse(MouseEventKind::Press, first + 1, y, 1);
    for (int x = first; x <= strip.left + strip.width + 40; x += 10) mouse(MouseEventKind::Move, x, y, 1);
    mouse(MouseEventKind::Release, strip.left + strip.width + 40, y, 1);
    EXPECT_EQ(a.groupTab()->refreshMembers(), (std::vector<WindowClient*>{&b, &c, &a}));
    EXPECT_FALSE(a.isHidden());

    mouse(MouseEventKind::Move, last, y);
    mouse(MouseEventKind::Press, last, y, 1);
    for (int x = last; x >= strip.left + strip.width / 2; x -= 10) mouse(MouseEventKind::Move, x, y, 1);
    mouse(MouseEventKind::Release, strip.left + strip.width / 2, y, 1);
    EXPECT_EQ(a.groupTab()->refreshMembers(), (std::vector<WindowClient*>{&b, &a, &c}));
    EXPECT_EQ(b.layout.group, 1);
    EXPECT_EQ(a.layout.group, 2);
    EXPECT_EQ(c.layout.group, 3);
}

// The highlight of a hidden member's tab goes when the pointer leaves the strip for the panel below it.
TEST_F(WindowClientTest, LeavingTheStripForThePanelClearsTheTabHighlight) {
    const GroupOfTwo group = addGroupOfTwo();
    TestPanel& a = group.hidden;
    TestPanel& b = group.shown;
    const Window::DockLayout::PixelRect strip = Window::WindowGroupTab::stripRect(b);
    const int x = strip.left + strip.width / 4;
    using Platform::Ui::Testing::MouseEventKind;
    mouse(MouseEventKind::Move, x, strip.top + strip.height / 2);
    ASSERT_EQ(b.groupTab()->hovered(), &a);
    mouse(MouseEventKind::Move, x, b.rect[1] + b.rect[3] / 2);
    EXPECT_EQ(b.groupTab()->hovered(), nullptr);
    const auto fills = [&] {
        std::vector<std::string> colors;
        for (const auto& op : b.groupTab()->paintOps())
            if (op.kind == Window::DockLayout::DrawOp::Kind::kFill) colors.emplace_back(op.color);
        return colors;
    };
    EXPECT_EQ(fills(), (std::vector<std::string>{"Grouping", "GroupingSelect"}));

    // Straight from this strip onto the strip of another area's group.
    TestPanel& c = add(L"ログ表示", "Window.log", {0.0f, 0.0f, 0.3f, 1.0f, DockArea::kLeft, true});
    TestPanel& d = add(L"ヒストグラム", "Window.graph.histogram", {0.0f, 0.0f, 0.3f, 1.0f, DockArea::kLeft, true});
    windows().updateLayout();
    windows().setClientGroup(&c, true);
    windows().setClientGroup(&d, true);
    const Window::DockLayout::PixelRect bottomStrip = Window::WindowGroupTab::stripRect(b);
    const Window::DockLayout::PixelRect leftStrip = Window::WindowGroupTab::stripRect(d);
    const int y = bottomStrip.top + bottomStrip.height / 2;
    mouse(MouseEventKind::Move, x, y);
    ASSERT_EQ(b.groupTab()->hovered(), &a);
    mouse(MouseEventKind::Move, leftStrip.left + 2, leftStrip.top + leftStrip.height / 2);
    EXPECT_EQ(d.groupTab()->hovered(), &c);
    EXPECT_EQ(b.groupTab()->hovered(), nullptr);
}

// A shortcut key pressed while the shown tab is carried cancels the carry there: the tab loses its drag
// frame at once, and the pointer going on over the strip moves no tab.
TEST_F(WindowClientTest, AShortcutDuringATabDragEndsTheDragAtOnce) {
    System::Singleton<Window::ShortcutTable> table;
    int runs = 0;
    table.instance()->registerCommand(
        L"run", 'Q', [&] { ++runs; }, nullptr, 0);
    const std::vector<TestPanel*> group = addGroupOfThree();
    TestPanel& c = *group[2];
    const Window::DockLayout::PixelRect strip = Window::WindowGroupTab::stripRect(c);
    const int y = strip.top + strip.height / 2;
    const int from = strip.left + strip.width * 5 / 6;
    const auto dragFrames = [&] {
        int frames = 0;
        for (const auto& op : c.groupTab()->paintOps())
            if (op.kind == Window::DockLayout::DrawOp::Kind::kFrame && std::string(op.color) == "BorderFocus") ++frames;
        return frames;
    };
    using Platform::Ui::Testing::MouseEventKind;
    mouse(MouseEventKind::Move, from, y);
    mouse(MouseEventKind::Press, from, y, 1);
    mouse(MouseEventKind::Move, from - 10, y, 1);
    ASSERT_TRUE(c.groupTab()->dragging());
    EXPECT_EQ(dragFrames(), 1);
    const std::vector<WindowClient*> order = c.groupTab()->refreshMembers();

    Platform::Ui::Testing::sendKeyEvent(windows().mainWindow, true, 'Q', 0, L"q", false);
    Platform::Ui::Testing::sendKeyEvent(windows().mainWindow, false, 'Q', 0, L"q", false);
    Platform::Ui::processPendingMessages();
    EXPECT_EQ(runs, 1);
    ASSERT_NE(c.groupTab(), nullptr);
    EXPECT_FALSE(c.groupTab()->dragging());
    EXPECT_EQ(dragFrames(), 0);

    for (int x = from; x >= strip.left + strip.width / 6; x -= 10) mouse(MouseEventKind::Move, x, y, 1);
    EXPECT_EQ(dragFrames(), 0) << "the tab under the pointer is no carried tab";
    mouse(MouseEventKind::Release, strip.left + strip.width / 6, y, 1);
    EXPECT_EQ(c.groupTab()->refreshMembers(), order);
    EXPECT_FALSE(c.isHidden());
}

}  // namespace
