#pragma once
// A real window of the offscreen platform for the controls' tests: the settings service with a style of
// plain, distinct colours, the input dispatcher behind the window's procedure, and the window's render
// target, whose back buffer the tests read after each paint.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "media/Direct2DService.h"
#include "media/RenderTargetWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "system/InstallFolder.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/WindowControl.h"
#include "window/WindowMouseService.h"

namespace ControlTest {

namespace Ui = Platform::Ui;

// The colours that the tests read back (0xRRGGBB).
enum : std::uint32_t {
    kBackground = 0x101010,
    kButtonBody = 0x0000ff,
    kButtonHover = 0x00ff00,
    kButtonPress = 0xff0000,
    kButtonDisable = 0x808080,
    kTrackBarRange = 0xffff00,
    kFrameRangeSelect = 0xff00ff,
    kZoomGauge = 0x00ffff,
    kZoomGaugeHover = 0x008080,
    kZoomGaugeOff = 0x404040,
    kZoomGaugeOffHover = 0x804000,
    kBorder = 0xc0c0c0,
};

inline const char* styleText() {
    return "[Layout]\nWindowSeparatorSize=5\nFooterHeight=24\nScrollBarSize=20\nSettingItemHeight=22\n"
           "TitleHeaderHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nExplorerWindowNum=1\n"
           "[Color]\nBackground=101010\nButtonBody=0000ff\nButtonBodyHover=00ff00\nButtonBodyPress=ff0000\n"
           "ButtonBodyDisable=808080\nTrackBarRange=ffff00\nFrameRangeSelect=ff00ff\nZoomGauge=00ffff\n"
           "ZoomGaugeHover=008080\nZoomGaugeOff=404040\nZoomGaugeOffHover=804000\nBorder=c0c0c0\n";
}

inline Media::Direct2DService& direct2d() {
    static Media::Direct2DService instance;
    return instance;
}

class Host : public ::testing::Test, public Window::WindowControlOwner {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        direct2d();
        Ui::Testing::clearKeyState();
        folder.emplace();
        folder->writeInstall("style.conf", styleText());
        settings.emplace();
        dispatcher.emplace();
        dispatcher->tickCount = [this] { return now; };
        window = Ui::createWindow({L"controls", {0, 0, kWidth, kHeight}}, [this](Ui::WindowHandle w, Ui::Message m,
                                                                                 std::uintptr_t wp, std::intptr_t lp) {
            return dispatcher->procMessage(w, m, wp, lp) ? 0 : Ui::defaultWindowProc(w, m, wp, lp);
        });
        ASSERT_NE(window, 0u);
        Window::createWindowRenderTarget(target, window);
        const Ui::Rect client = Ui::clientRect(window);
        panel = {0, 0, client.width, client.height};
        container.procMove();
    }
    void TearDown() override {
        Ui::releaseCapture();
        if (Ui::isWindow(window)) Ui::destroyWindow(window);
        Ui::processPendingMessages();
        dispatcher.reset();
        settings.reset();
        folder.reset();
        Ui::Testing::clearKeyState();
    }

    Ui::WindowHandle controlWindow() const override { return window; }
    Media::RenderTargetWindow* controlRenderTarget() const override { return &target; }

public:
    // Synthetic input through the window's procedure (public: case tables call them).
    void send(Ui::Message message, std::uintptr_t wParam, std::intptr_t lParam) {
        Ui::sendMessage(window, message, wParam, lParam);
    }
    void at(Ui::Message message, int x, int y) { send(message, 0, Ui::packPoint(x, y)); }
    void move(int x, int y) { at(Ui::Message::MouseMove, x, y); }
    // A press and its release at one point, far from the previous press in time.
    void click(int x, int y) {
        now += 1000;
        at(Ui::Message::LButtonDown, x, y);
        at(Ui::Message::LButtonUp, x, y);
    }
    void press(int x, int y) {
        now += 1000;
        at(Ui::Message::LButtonDown, x, y);
    }
    void release(int x, int y) { at(Ui::Message::LButtonUp, x, y); }
    void wheel(int x, int y, int delta) {
        now += 1000;  // the sticky wheel target lapses
        int sx = x, sy = y;
        Ui::clientToScreen(window, sx, sy);
        send(Ui::Message::MouseWheel, Ui::wheelParam(delta, 0), Ui::packPoint(sx, sy));
    }
    // The colour of a pixel of the window's back buffer, 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const {
        const Platform::Draw2d::Bitmap& bitmap = *target.windowTarget()->target();
        const std::uint8_t* p = bitmap.pixels() + static_cast<std::size_t>(y) * bitmap.stride() + x * 4;
        return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }

protected:
    std::optional<::Test::InstallFolder> folder;
    std::optional<System::Singleton<Setting::SettingService>> settings;
    std::optional<Window::WindowMouseService> dispatcher;
    Ui::WindowHandle window = 0;
    mutable Media::RenderTargetWindow target;
    std::uint64_t now = 100000;
    Window::ControlRect panel{0, 0, kWidth, kHeight};
    Window::WindowControlParent container{this, &panel, &panel};
};

}  // namespace ControlTest
