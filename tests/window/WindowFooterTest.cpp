#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/WindowFooter.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

using Window::WindowFooter;
using Window::WindowService;

class WindowFooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        Platform::Ui::Testing::reset();
        // The shipped height (the settings service is not among these services).
        savedHeight = Setting::FooterHeight;
        Setting::FooterHeight = 24;
        document.emplace();
        events.emplace();
        dispatcher.emplace();
        service.emplace();
    }
    void TearDown() override {
        service.reset();
        dispatcher.reset();
        events.reset();
        document.reset();
        Platform::Ui::processPendingMessages();
        Platform::Ui::postQuitMessage(0);
        Platform::Ui::runMessageLoop();
        Platform::Ui::Testing::reset();
        Setting::FooterHeight = savedHeight;
    }
    WindowService& windows() { return *System::Singleton<WindowService>::instance(); }
    WindowFooter& footer() { return *windows().footer(); }

    std::optional<System::Config::DocumentReference> document;
    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<Window::WindowMouseService> dispatcher;
    std::optional<System::Singleton<WindowService>> service;
    std::int32_t savedHeight = 0;
};

TEST_F(WindowFooterTest, StatusDrawsOnlyWhenTextOrProgressChangeAndAsksForTheWaitCursor) {
    WindowFooter& strip = footer();
    const std::uint32_t before = strip.drawCount();
    strip.setStatus(L"保存中", nullptr, 0.25f);
    strip.setStatus(L"保存中", nullptr, 0.25f);
    EXPECT_EQ(strip.drawCount(), before + 1);
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::wait);
    strip.setStatus(L"保存中", L"a.mbp2", 0.25f);
    EXPECT_EQ(strip.statusText(), L"保存中 a.mbp2");
    EXPECT_EQ(strip.drawCount(), before + 2);
    // An empty text ends the status: the arrow again and no taskbar progress.
    strip.setStatus(L"", nullptr, 0.0f);
    EXPECT_TRUE(strip.statusText().empty());
    EXPECT_EQ(dispatcher->cursor.requestedCursor, &Window::CursorResource::arrow);
    EXPECT_EQ(strip.lastTaskbarValue(), -1);
}

TEST_F(WindowFooterTest, TaskbarValueIsTheTruncatedPercentage) {
    struct Case {
        float progress;
        std::int32_t value;
    };
    for (const Case c : {Case{0.0f, 0}, Case{0.5f, 50}, Case{0.999f, 99}, Case{1.0f, 100}}) {
        footer().setStatus(L"出力中", nullptr, c.progress);
        EXPECT_EQ(footer().lastTaskbarValue(), c.value) << c.progress;
    }
}

TEST_F(WindowFooterTest, InfoTextsChangeOnlyWhenGivenAndDifferent) {
    WindowFooter& strip = footer();
    strip.setInfoTexts(L"左", L"右");
    const std::uint32_t drawn = strip.drawCount();
    strip.setInfoTexts(nullptr, L"右");
    EXPECT_EQ(strip.drawCount(), drawn);
    strip.setInfoTexts(L"左2", nullptr);
    EXPECT_EQ(strip.leftText(), L"左2");
    EXPECT_EQ(strip.rightText(), L"右");
    EXPECT_EQ(strip.drawCount(), drawn + 1);
}

}  // namespace
