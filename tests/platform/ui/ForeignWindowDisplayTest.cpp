// A plug-in's own X window embedded in one of ours and handed back: it must never show up on the desktop as
// a window of its own while it goes back to the root. Needs an X display: it runs only on a virtual one
// (see CMakeLists.txt).
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/ForeignWindow.h"
#include "platform/ui/Window.h"

namespace {

using namespace Platform::Ui;

struct Connection {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
    // Waits until the server has handled every request sent so far.
    void sync() const { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
};

// The events of the window as the desktop sees them, in order: "map", "unmap", "reparent root",
// "reparent other".
std::vector<std::string> takeEvents(const Connection& watcher, xcb_window_t window) {
    std::vector<std::string> events;
    watcher.sync();
    while (xcb_generic_event_t* event = xcb_poll_for_event(watcher.c)) {
        switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY: {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (map->window == window && map->event == window) events.push_back("map");
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
                if (unmap->window == window && unmap->event == window) events.push_back("unmap");
                break;
            }
            case XCB_REPARENT_NOTIFY: {
                auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
                if (reparent->window == window && reparent->event == window)
                    events.push_back(reparent->parent == watcher.root() ? "reparent root" : "reparent other");
                break;
            }
            default:
                break;
        }
        std::free(event);
    }
    return events;
}

void settle(const Connection& plugin) {
    for (int i = 0; i < 5; ++i) {
        processPendingMessages();
        plugin.sync();
    }
}

TEST(ForeignWindowTest, AWindowHandedBackWhileShownStaysHiddenOnTheDesktop) {
    ensureApplication();
    ASSERT_TRUE(ForeignWindow::supported()) << "no X display: nothing can be embedded";
    // The plug-in's side: its own connection and window, as a plug-in makes them.
    Connection plugin;
    ASSERT_EQ(xcb_connection_has_error(plugin.c), 0);
    const xcb_window_t window = xcb_generate_id(plugin.c);
    xcb_create_window(plugin.c, XCB_COPY_FROM_PARENT, window, plugin.root(), 0, 0, 240, 180, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    plugin.sync();
    // What the desktop sees of that window.
    Connection watcher;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(watcher.c, window, XCB_CW_EVENT_MASK, &mask);
    watcher.sync();

    const WindowHandle host = createWindow(
        WindowOptions{},
        [](WindowHandle w, Message m, std::uintptr_t wp, std::intptr_t lp) { return defaultWindowProc(w, m, wp, lp); });
    ASSERT_NE(host, 0u);
    showWindow(host, ShowCommand::Show);
    auto foreign = std::make_unique<ForeignWindow>();
    ASSERT_TRUE(foreign->attach(host, window));
    foreign->setGeometry(10, 10, 200, 120);
    foreign->setVisible(true);
    settle(plugin);
    std::vector<std::string> events = takeEvents(watcher, window);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "map") << "shown inside the host";

    // Handed back while shown (a panel rebuilt to float or dock, or the program ending).
    foreign->detach();
    settle(plugin);
    events = takeEvents(watcher, window);
    bool atRoot = false;
    for (const std::string& event : events) {
        if (event == "reparent root") atRoot = true;
        EXPECT_FALSE(atRoot && event == "map") << "mapped on the desktop after it went back to the root";
    }
    EXPECT_TRUE(atRoot) << "handed back to the root";
    auto* attributes = xcb_get_window_attributes_reply(plugin.c, xcb_get_window_attributes(plugin.c, window), nullptr);
    ASSERT_NE(attributes, nullptr) << "the window is the plug-in's and stays";
    EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_UNMAPPED);
    std::free(attributes);
    foreign.reset();
    destroyWindow(host);
    xcb_destroy_window(plugin.c, window);
    plugin.sync();
}

}  // namespace
