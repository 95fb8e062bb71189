#pragma once
// The program's own service table started in a program folder of the test's, with the test body in
// place of the message loop: the timeline panel is the one the table installs, in the real main window,
// with the real dispatcher, edit, undo and event services. The panel is given a fixed rectangle, so that
// its geometry is known: 812 × 400 at the client's top-left (lane 680 pixels wide, 12 layer rows of 30).
// Popup menus go to a tracker that records them and chooses the item the test names (searched through the
// sub-menus too); dialogs are answered by scripts (Platform::Ui::Testing).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Lifecycle.h"
#include "app/ServiceTable.h"
#include "component/EditComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "support/ThrowingBody.h"
#include "system/ApplicationFlags.h"
#include "system/EventService.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace TimelineTest {

namespace Ui = Platform::Ui;
using Ui::Message;

// Distinct colours, so that a pixel tells which brush drew it.
inline constexpr std::uint32_t kBackground = 0x101010, kBorder = 0x202020, kLayerHeader = 0x300000,
                               kLayerHover = 0x003000, kLayerSelect = 0x000030, kLayerDisable = 0x303000,
                               kRangeSelect = 0xff00ff, kRangeOutside = 0x800080, kCursor = 0xff0000,
                               kCursorWide = 0x00ff00;

inline std::string styleText() {
    char colors[600];
    std::snprintf(colors, sizeof colors,
                  "[Color]\nBackground=%06x\nBorder=%06x\nLayerHeader=%06x\nLayerHover=%06x\nLayerSelect=%06x\n"
                  "LayerDisable=%06x\nFrameRangeSelect=%06x\nFrameRangeOutside=%06x\nFrameCursor=%06x\n"
                  "FrameCursorWide=%06x\n",
                  kBackground, kBorder, kLayerHeader, kLayerHover, kLayerSelect, kLayerDisable, kRangeSelect,
                  kRangeOutside, kCursor, kCursorWide);
    return std::string(
               "[Layout]\nScrollBarSize=20\nTimeGaugeHeight=24\nLayerHeaderWidth=112\nLayerHeight=30\n"
               "LayerSectionSize=4\nLayerHeightMenu0=small,20\nLayerHeightMenu1=medium,40\n"
               "LayerHeightMenu2=large,60\nLayerHeightMenu3=no height\nLayerHeightMenu4=huge,90\n") +
           colors;
}

// A menu as the tracker saw it: each entry's text, check mark and enabled state, sub-menus flattened after
// their entry with a "/" between the labels.
struct MenuLine {
    std::wstring text;
    bool checked = false;
    bool enabled = true;
};

class Fixture : public ::testing::Test {
public:
    static Edit::EditService& edit() { return *System::Singleton<Edit::EditService>::instance(); }
    static Edit::Scene& scene() { return *edit().getCurrentScene(); }

protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        ::Test::resetProgramState();
        // The shipped style beside the program; the test's colours and sizes win from the data folder.
        ::Test::makeProgramFolder(dir.path());
        dir.write("data/style.conf", styleText());
    }
    void TearDown() override {
        Window::PopupMenu::setTracker({});
        Ui::Testing::clearKeyState();
        Ui::processPendingMessages();
        System::FileName::clearVariableList();
    }

    // Starts the program, runs the body with its timeline panel and shuts the program down.
    void run(const std::function<void(Component::EditComponent&)>& body) {
        App::Lifecycle lifecycle(App::serviceTable());
        lifecycle.restartProgram = [] {};
        bool ran = false;
        lifecycle.messageLoop = [&] {
            Component::EditComponent* panel = System::Singleton<Component::EditComponent>::instance();
            ASSERT_NE(panel, nullptr);
            mainWindow = Window::WindowService::mainWindowHandle();
            Window::WindowMouseService::instance()->tickCount = [this] { return now; };
            Window::PopupMenu::setTracker([this](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                shownMenus.emplace_back();
                std::uint32_t chosen = 0;
                record(menu.model(), L"", shownMenus.back(), chosen);
                return chosen;
            });
            // The edit preview docked above would take the presses over the placed timeline.
            if (auto* windows = System::Singleton<Window::WindowService>::instance())
                if (Window::WindowClient* preview = windows->findClient(L"プレビュー編集")) preview->setVisible(false);
            place(*panel);
            ran = true;
            ::Test::runFailingOnThrow([&] { body(*panel); });
            Window::PopupMenu::setTracker({});
        };
        lifecycle.run();
        EXPECT_TRUE(ran) << "the program did not start";
    }

    static void place(Component::EditComponent& panel) {
        panel.rect[0] = 0;
        panel.rect[1] = 0;
        panel.rect[2] = 812;
        panel.rect[3] = 400;
        panel.procMove();
        panel.procPaint();
    }

    static Event::EventService& events() { return *System::Singleton<Event::EventService>::instance(); }

    // Objects without effects on the layer, one per frame range, inside one section (no undo).
    static std::shared_ptr<Edit::Object> addObject(std::int32_t layer, std::int32_t start, std::int32_t end) {
        Edit::UpdateSection section = edit().beginUpdateSection();
        section.refreshLanes = 1;
        std::shared_ptr<Edit::Object> object = section.scene->createEmptyObject(layer, start, end);
        section.close();
        return object;
    }

    // Input through the main window's procedure, as the desktop delivers it.
    bool at(Message message, int x, int y, std::uintptr_t flags = 0) {
        return Ui::sendMessage(mainWindow, message, flags, Ui::packPoint(x, y)) == 0;
    }
    void press(int x, int y) {
        now += 1000;
        at(Message::MouseMove, x, y);
        at(Message::LButtonDown, x, y, Ui::MouseLeft);
    }
    void drag(int x, int y) { at(Message::MouseMove, x, y, Ui::MouseLeft); }
    void release(int x, int y) { at(Message::LButtonUp, x, y); }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
    void key(std::uint32_t virtualKey) {
        Ui::sendMessage(mainWindow, Message::KeyDown, virtualKey, 0);
        Ui::sendMessage(mainWindow, Message::KeyUp, virtualKey, 0);
    }
    void rightClick(int x, int y) {
        now += 1000;
        at(Message::MouseMove, x, y);
        at(Message::RButtonDown, x, y);
        at(Message::RButtonUp, x, y);
    }

    // The colour drawn at a pixel of the main window's target, 0xRRGGBB.
    static std::uint32_t pixel(int x, int y) {
        const Media::RenderTargetWindow* target = System::Singleton<Window::WindowService>::instance();
        const auto& bitmap = target->windowTarget()->target();
        const std::uint8_t* p = bitmap->pixels() + y * bitmap->stride() + x * 4;
        return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }

    // The last menu shown: the line of the text, or null.
    const MenuLine* line(const std::wstring& text) const {
        if (shownMenus.empty()) return nullptr;
        for (const MenuLine& entry : shownMenus.back())
            if (entry.text == text) return &entry;
        return nullptr;
    }

    ::Test::TempDir dir;
    Ui::WindowHandle mainWindow = 0;
    std::uint64_t now = 100000;
    std::wstring choose;  // the item the tracker picks ("sub-menu/item" inside a sub-menu); none when empty
    std::vector<std::vector<MenuLine>> shownMenus;

private:
    void record(const Window::MenuModel& model, const std::wstring& prefix, std::vector<MenuLine>& lines,
                std::uint32_t& chosen) const {
        for (const Window::MenuEntry& entry : model.entries) {
            if (entry.type == Window::MenuEntry::Type::kSeparator) {
                lines.push_back({prefix + L"-", false, true});
                continue;
            }
            const std::wstring text = prefix + entry.text;
            lines.push_back({text, entry.checked, entry.enabled});
            if (entry.subMenu) record(*entry.subMenu, text + L"/", lines, chosen);
            if (entry.type == Window::MenuEntry::Type::kString && text == choose && entry.enabled) chosen = entry.id;
        }
    }
};

}  // namespace TimelineTest
