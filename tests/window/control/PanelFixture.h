#pragma once
// The control fixture with a real panel of the window service as the controls' owner: bars that open the
// panel's menu or hide it reach the real service. The panel hosts its controls in the fixture's window
// and target, so input and read-back stay those of the control fixture. Popup menus go to a recording
// tracker that chooses the item the test names.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "system/Config.h"
#include "system/EventService.h"
#include "window/WindowClient.h"
#include "window/WindowService.h"
#include "window/model/PopupMenu.h"

namespace ControlTest {

class Panel : public Window::WindowClient {
public:
    Panel(const std::string& id, const Host& host, std::uint32_t flags)
        : WindowClient(L"ログ表示", id.c_str(), Window::DefaultPlacement::log, flags), host_(host) {}
    Ui::WindowHandle controlWindow() const override { return host_.window; }
    Media::RenderTargetWindow* controlRenderTarget() const override { return host_.target; }
    void procPaint() override {}
    void recreateClient() override {}

private:
    const Host& host_;
};

class PanelFixture : public Fixture {
public:
    void SetUp() override {
        Fixture::SetUp();
        document.emplace();
        events.emplace();
        service.emplace();
        Window::PopupMenu::setTracker([this](const Window::PopupMenu& menu, Window::MenuPoint point) -> std::uint32_t {
            std::vector<std::wstring> texts;
            std::uint32_t chosen = 0;
            for (const Window::MenuEntry& entry : menu.model().entries) {
                texts.push_back(entry.text);
                if (entry.text == choose) chosen = entry.id;
            }
            shownMenus.push_back(texts);
            menuPoints.push_back(point);
            return chosen;
        });
    }
    void TearDown() override {
        Window::PopupMenu::setTracker({});
        owner.reset();
        panel.reset();
        service.reset();
        events.reset();
        document.reset();
        Fixture::TearDown();
    }

    // The strongest green of the rectangle: text is drawn with partial coverage, so its colour shows only
    // at the glyphs' cores (the test colours keep green for the texts).
    std::uint32_t maxGreen(int x0, int y0, int x1, int y1) const {
        std::uint32_t best = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) best = std::max(best, (pixel(x, y) >> 8) & 0xffu);
        return best;
    }

    // A panel (floating or docked) and a container it owns, covering the fixture's window.
    Window::WindowControlParent& makePanel(bool floating) {
        System::Config::document->findOrAddValue("Window.title.test", "floating").text = floating ? "1" : "0";
        System::Config::document->findOrAddValue("Window.title.test", "hide").text = "0";
        panel = std::make_unique<Panel>("Window.title.test", host, Window::kCanFloat);
        owner.emplace(panel.get(), &area, &area);
        owner->procMove();
        return *owner;
    }

    std::optional<System::Config::DocumentReference> document;
    std::optional<System::Singleton<Event::EventService>> events;
    std::optional<System::Singleton<Window::WindowService>> service;
    std::unique_ptr<Panel> panel;
    std::optional<Window::WindowControlParent> owner;
    std::wstring choose;  // the item the tracker picks; none when empty
    std::vector<std::vector<std::wstring>> shownMenus;
    std::vector<Window::MenuPoint> menuPoints;  // where each of them opened (screen coordinates)
};

}  // namespace ControlTest
