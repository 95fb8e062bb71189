#pragma once
// The window service with its footer over the services it is made after (the configuration document,
// the event service and the mouse dispatcher), at the shipped footer height, released in reverse order.
// A test that brings more of its own (a session bus) does its part before SetUp and in afterRelease.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/ui/Application.h"
#include "platform/ui/TestHooks.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/WindowFooter.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace WindowTest {

class FooterFixture : public ::testing::Test {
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
        afterRelease();
        Platform::Ui::Testing::reset();
        // Not set when the test was skipped before the services were made.
        if (savedHeight) Setting::FooterHeight = *savedHeight;
    }
    // What the test still has to end once the services are gone and their messages handled.
    virtual void afterRelease() {}

    Window::WindowService& windows() { return *System::Singleton<Window::WindowService>::instance(); }
    Window::WindowFooter& footer() { return *windows().footer(); }

    std::optional<System::Config::DocumentReference> document;
    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<Window::WindowMouseService> dispatcher;
    std::optional<System::Singleton<Window::WindowService>> service;
    std::optional<std::int32_t> savedHeight;
};

}  // namespace WindowTest
