#pragma once
// The timeline alone in the main window: every other docked panel of the program is hidden and the
// docked layout made again, so that lane coordinates in tests do not depend on the side panels' places.

#include <string_view>
#include <vector>

#include "component/EditComponent.h"
#include "system/Singleton.h"
#include "window/WindowClient.h"
#include "window/WindowService.h"

namespace TimelineTest {

inline void showOnlyTimeline() {
    auto* windows = System::Singleton<Window::WindowService>::instance();
    auto* timeline = System::Singleton<Component::EditComponent>::instance();
    if (!windows) return;
    const std::vector<Window::WindowClient*> docked = windows->dockedClients;
    for (Window::WindowClient* client : docked)
        if (client != timeline) client->setVisible(false);
    windows->updateLayout();
}

// The media explorers hidden: their file browsers are native widgets above the main window's drawing, so
// a test that looks at the left area's pixels or paints puts its probe panels there without them.
inline void hideExplorers() {
    auto* windows = System::Singleton<Window::WindowService>::instance();
    if (!windows) return;
    const std::vector<Window::WindowClient*> docked = windows->dockedClients;
    for (Window::WindowClient* client : docked)
        if (std::wstring_view(client->title()).starts_with(L"メディアエクスプローラー")) client->setVisible(false);
    windows->updateLayout();
}

}  // namespace TimelineTest
