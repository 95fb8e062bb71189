#pragma once
// A docked panel as the program installs it: the real service table runs in a program folder of the
// test's (the shipped settings and style, so the panel looks as it does for the user), the panel is shown
// in the main window and driven by window messages through the real dispatcher. With MOBRIX_SCREENSHOT_DIR
// set, writeScreenshot writes the grabbed window there.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ProgramRun.h"
#include "edit/EditService.h"
#include "edit/undo/UndoService.h"
#include "platform/imaging/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "support/AppFolder.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"
#include "system/Singleton.h"
#include "window/WindowControl.h"
#include "window/WindowService.h"
#include "window/control/SliderInputControl.h"

namespace PanelTest {

namespace Ui = Platform::Ui;

// Writes the pixels (as grabbed: BGRX) as the PNG name into MOBRIX_SCREENSHOT_DIR, when it is set.
inline void writeScreenshot(const std::vector<std::uint32_t>& pixels, int width, int height, const std::string& name) {
    const char* folder = std::getenv("MOBRIX_SCREENSHOT_DIR");
    if (!folder || width <= 0) return;
    const std::vector<std::uint8_t> png = Platform::Imaging::encodePng(
        reinterpret_cast<const std::uint8_t*>(pixels.data()), std::uint32_t(width), std::uint32_t(height),
        std::size_t(width) * 4, Platform::Imaging::PixelLayout::Bgrx);
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

template <typename Panel>
class PanelProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Ui::ensureApplication());
        ::Test::resetProgramState();
        ::Test::makeProgramFolder(dir.path());
    }
    void TearDown() override { ::Test::endProgramRun(mainWindow); }

    // Runs the program with the panel shown; the steps run inside it.
    void runWithPanel(const std::function<void()>& steps) {
        bool ran = false;
        const int result = ProgramTest::runProgramWith([&] {
            mainWindow = Window::WindowService::mainWindowHandle();
            panel = System::Singleton<Panel>::instance();
            ASSERT_NE(panel, nullptr);
            if (panel->isHidden()) System::Singleton<Window::WindowService>::instance()->toggleClient(panel);
            ASSERT_FALSE(panel->isHidden());
            edit = System::Singleton<Edit::EditService>::instance();
            undo = System::Singleton<Undo::UndoService>::instance();
            steps();
            ran = true;
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(ran);
        panel = nullptr;
    }

    void send(Ui::Message message, int x, int y, std::uintptr_t flags = 0) {
        Ui::sendMessage(mainWindow, message, flags, Ui::packPoint(x, y));
    }
    static int centreX(const Window::WindowControl& c) { return c.controlRect.left + c.controlRect.width / 2; }
    static int centreY(const Window::WindowControl& c) { return c.controlRect.top + c.controlRect.height / 2; }
    // A press and release at the point; leave: the pointer moves away afterwards (no hover remains).
    void clickAt(int x, int y, bool leave = false) {
        send(Ui::Message::MouseMove, x, y);
        send(Ui::Message::LButtonDown, x, y, Ui::MouseLeft);
        send(Ui::Message::LButtonUp, x, y);
        if (leave) send(Ui::Message::MouseMove, 1, 1);
    }
    // A right press and release at the point; the release nobody takes asks for the context menu.
    void rightClickAt(int x, int y) {
        send(Ui::Message::MouseMove, x, y);
        send(Ui::Message::RButtonDown, x, y, Ui::MouseRight);
        send(Ui::Message::RButtonUp, x, y);
    }
    // A press on the slider's face, a drag of dx in steps of 10 pixels, the release, and the pointer away.
    void dragFace(Control::SliderInputControl& slider, int dx) {
        const int x = centreX(slider.face), y = centreY(slider.face);
        send(Ui::Message::MouseMove, x, y);
        send(Ui::Message::LButtonDown, x, y, Ui::MouseLeft);
        for (int d = 10; d <= dx; d += 10) send(Ui::Message::MouseMove, x + d, y, Ui::MouseLeft);
        send(Ui::Message::LButtonUp, x + dx, y);
        send(Ui::Message::MouseMove, 1, 1);
    }
    // A wheel notch over the point (delta > 0: away from the user), with Ctrl held when ctrl.
    void wheelAt(int x, int y, int delta, bool ctrl) {
        if (ctrl) Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
        send(Ui::Message::MouseMove, x, y);
        int sx = x, sy = y;
        Ui::clientToScreen(mainWindow, sx, sy);
        Ui::sendMessage(mainWindow, Ui::Message::MouseWheel, Ui::wheelParam(delta, 0), Ui::packPoint(sx, sy));
        if (ctrl) Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
    }
    // The pointer rests over the point: the dispatcher's hover notice.
    void hoverAt(int x, int y) {
        send(Ui::Message::MouseMove, x, y);
        send(Ui::Message::MouseHover, x, y);
    }
    // The main window as drawn now.
    std::vector<std::uint32_t> grab(int& width, int& height) {
        System::Singleton<Window::WindowService>::instance()->redraw();
        return Ui::Testing::grabWindow(mainWindow, &width, &height);
    }
    // The colour at the window point as a paint draws it now, 0xRRGGBB.
    std::uint32_t pixel(int x, int y) {
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = grab(width, height);
        if (x < 0 || y < 0 || x >= width || y >= height) return 0xdeadbeefu;
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu;
    }

    ::Test::TempDir dir;
    Ui::WindowHandle mainWindow = 0;
    Panel* panel = nullptr;
    Edit::EditService* edit = nullptr;
    Undo::UndoService* undo = nullptr;
};

}  // namespace PanelTest
