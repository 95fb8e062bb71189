#pragma once
// A window of the program with its render target, the dispatcher on its procedure, the style brushes
// and fonts from a style.conf of the test's own, and one control container covering the window. Input
// goes through the real dispatcher as window messages; the drawn state is read back from the target.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "../../system/InstallFolder.h"
#include "media/Direct2DService.h"
#include "media/Direct3DService.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/WindowControl.h"
#include "window/WindowMouseService.h"

namespace ControlTest {

namespace Ui = Platform::Ui;
using Ui::Message;

// Distinct colours, so that a pixel tells which brush drew it.
inline constexpr std::uint32_t kBackground = 0x101010, kBorder = 0x202020, kBorderFocus = 0x2020f0, kText = 0xf0f0f0,
                               kTextDisable = 0x808080, kTextSelect = 0x3060a0, kBody = 0x400000, kBodyHover = 0x004000,
                               kBodyPress = 0x000040, kBodyDisable = 0x404040, kGrouping = 0x505000,
                               kGroupingSelect = 0x006060, kTitleHeader = 0x600060;

inline std::string styleText() {
    char colors[700];
    std::snprintf(colors, sizeof colors,
                  "[Color]\nBackground=%06x\nBorder=%06x\nBorderFocus=%06x\nText=%06x\nTextDisable=%06x\n"
                  "TextSelect=%06x\nButtonBody=%06x\nButtonBodyHover=%06x\nButtonBodyPress=%06x\n"
                  "ButtonBodyDisable=%06x\nGrouping=%06x\nGroupingSelect=%06x\nTitleHeader=%06x\n",
                  kBackground, kBorder, kBorderFocus, kText, kTextDisable, kTextSelect, kBody, kBodyHover, kBodyPress,
                  kBodyDisable, kGrouping, kGroupingSelect, kTitleHeader);
    return std::string(
               "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\n"
               "[Font]\nDefaultFamily=DejaVu Sans\nControl=12\nEditControl=14\n") +
           colors;
}

struct Host : Window::WindowControlOwner {
    Ui::WindowHandle controlWindow() const override { return window; }
    Media::RenderTargetWindow* controlRenderTarget() const override { return target; }
    Ui::WindowHandle window = 0;
    Media::RenderTargetWindow* target = nullptr;
};

class Fixture : public ::testing::Test {
public:
    // The resource container makes its quads on the GPU service: one of each for the test program.
    static void services() {
        static Media::Direct2DService direct2d;
        static Media::Direct3DService direct3d{[] {
            Media::Direct3DSettings s;
            s.shadowBufferSize = 8;
            return s;
        }()};
    }

    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        Ui::Testing::clearKeyState();
        services();
        folder.writeInstall("style.conf", styleConf());
        settings.emplace();
        resources.emplace();
        dispatcher.emplace();
        dispatcher->tickCount = [this] { return now; };
        window = Ui::createWindow({L"controls", {0, 0, 320, 200}},
                                  [this](Ui::WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) {
                                      const bool answered = dispatcher->procMessage(w, m, wp, lp);
                                      return answered ? std::intptr_t{0} : Ui::defaultWindowProc(w, m, wp, lp);
                                  });
        ASSERT_NE(window, 0u);
        Ui::showWindow(window, Ui::ShowCommand::Normal);
        Window::createWindowRenderTarget(target, window);
        host.window = window;
        host.target = &target;
        container.emplace(&host, &area, &area);
        container->procMove();
    }
    void TearDown() override {
        Ui::releaseCapture();
        if (Ui::isWindow(window)) Ui::destroyWindow(window);
        Ui::processPendingMessages();
        Ui::Testing::clearKeyState();
        Ui::Testing::reset();
    }

    // Lines a test adds to the style's [Color] section.
    virtual std::string extraStyle() const { return {}; }
    // The whole style.conf the test's program reads.
    virtual std::string styleConf() const { return styleText() + extraStyle(); }
    bool at(Message message, int x, int y, std::uintptr_t flags = 0) {
        return Ui::sendMessage(window, message, flags, Ui::packPoint(x, y)) == 0;
    }
    void click(int x, int y) {
        at(Message::MouseMove, x, y);
        at(Message::LButtonDown, x, y, Ui::MouseLeft);
        at(Message::LButtonUp, x, y);
    }
    void key(std::uint32_t virtualKey) {
        Ui::sendMessage(window, Message::KeyDown, virtualKey, 0);
        Ui::sendMessage(window, Message::KeyUp, virtualKey, 0);
    }
    void chars(const std::u16string& units) {
        for (const char16_t u : units) Ui::sendMessage(window, Message::Char, u, 0);
    }
    void hold(std::uint32_t virtualKey, bool down) { Ui::Testing::setKeyDown(virtualKey, down); }

    // The colour drawn at a window pixel, 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const {
        const auto& bitmap = target.windowTarget()->target();
        const std::uint8_t* p = bitmap->pixels() + y * bitmap->stride() + x * 4;
        return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
    // Whether any pixel of the rectangle has the colour.
    bool anyPixel(int x0, int y0, int x1, int y1, std::uint32_t color) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixel(x, y) == color) return true;
        return false;
    }

    ::Test::InstallFolder folder;
    std::optional<System::Singleton<Setting::SettingService>> settings;
    std::optional<Resource::ResourceService> resources;
    std::optional<Window::WindowMouseService> dispatcher;
    Media::RenderTargetWindow target;
    Ui::WindowHandle window = 0;
    Host host;
    Window::ControlRect area{0, 0, 320, 200};
    std::optional<Window::WindowControlParent> container;
    std::uint64_t now = 100000;
};

}  // namespace ControlTest
