#include "component/CommonWindowClient.h"

#include <set>

#include "plugin/CommonPlugin.h"
#include "system/Log.h"
#include "system/Utf8.h"
#include "window/model/BaseMenu.h"

namespace Plugin {

namespace {

constexpr Window::WindowPlacement kPlacement{0.8f, 0.3f, 1.0f, 0.7f, Window::DockArea::kRight, true};

// The panels' titles are registry keys that must outlive them: kept for the run.
const wchar_t* keptTitle(const std::wstring& name) {
    static std::set<std::wstring> titles;
    return titles.insert(name).first->c_str();
}

}  // namespace

CommonWindowClient::CommonWindowClient(const CommonWindowClientRequest& request,
                                       std::function<void(CommonWindowClient&)> recreate)
    : Window::WindowClientRenderTarget(keptTitle(request.name), ("Window." + System::wideToUtf8(request.name)).c_str(),
                                       kPlacement, 0),
      request_(request),
      recreate_(std::move(recreate)) {
    if (!foreign_.attach(controlWindow(), request_.window))
        System::Log::warn("Plugin::CommonWindowClient::CommonWindowClient",
                          L"the window of the panel cannot be embedded here [%s]", request_.name);
    placeForeign();
}

CommonWindowClient::~CommonWindowClient() { foreign_.detach(); }

void CommonWindowClient::procPaint() {
    PaintScope scope(*this);
    (void)scope;
}

void CommonWindowClient::procMove() { placeForeign(); }

void CommonWindowClient::setVisible(bool visible) {
    Window::WindowClientRenderTarget::setVisible(visible);
    placeForeign();
}

void CommonWindowClient::placeForeign() {
    if (!foreign_.attached()) return;
    foreign_.setGeometry(rect[0], rect[1], rect[2], rect[3]);
    foreign_.setVisible(!isHidden() && rect[2] > 0 && rect[3] > 0);
}

void CommonWindowClient::fillWindowMenu(Window::BaseMenu& menu) {
    if (request_.owner && request_.owner->configEntry) {
        const CommonConfigEntry* entry = request_.owner->configEntry;
        menu.insertItem(L"設定", [entry] {
            const auto& window = CommonPluginService::hooks().mainWindow;
            if (entry->callback)
                entry->callback(window ? window() : 0, entry->owner ? entry->owner->library.handle() : nullptr);
        });
        menu.insertSeparator();
    }
    Window::WindowClientRenderTarget::fillWindowMenu(menu);
}

void CommonWindowClient::recreateClient() {
    if (recreate_) recreate_(*this);
}

}  // namespace Plugin
