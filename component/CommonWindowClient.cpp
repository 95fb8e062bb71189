#include "component/CommonWindowClient.h"

#include <algorithm>
#include <set>

#include "plugin/CommonEditSection.h"
#include "plugin/CommonPlugin.h"
#include "system/Log.h"
#include "system/MessageBox.h"
#include "system/ModalHost.h"
#include "system/SettingService.h"
#include "system/Utf8.h"
#include "window/WindowFloating.h"
#include "window/model/BaseMenu.h"

namespace Plugin {

namespace {

// The panels' titles are registry keys that must outlive them: kept for the run.
const wchar_t* keptTitle(const std::wstring& name) {
    static std::set<std::wstring> titles;
    return titles.insert(name).first->c_str();
}

}  // namespace

CommonWindowClient::CommonWindowClient(const CommonWindowClientRequest& request,
                                       std::function<void(CommonWindowClient&)> recreate)
    : Window::WindowClientRenderTarget(keptTitle(request.name), ("Window." + System::wideToUtf8(request.name)).c_str(),
                                       Window::DefaultPlacement::hiddenCenter, Window::kCanFloat),
      request_(request),
      recreate_(std::move(recreate)),
      titleHeight_(Setting::ListItemHeight),
      clientArea_{rect[0], rect[1], rect[2], rect[3]},
      controls_(this, &clientArea_, &clientArea_),
      title_(&controls_, titleHeight_, keptTitle(request.name), nullptr, true) {
    acceptContextMenu = true;
    title_.addCloseButton(this);
    // A floating window has no menu of its own here: its title bar's popup lists its commands.
    if (Window::WindowFloating* window = floatingWindow(); window && request_.owner && request_.owner->configEntry) {
        window->insertSystemMenuSeparator();
        window->insertSystemMenuItem(L"設定", [this] { runSettings(); });
    }
    if (!foreign_.attach(controlWindow(), request_.window))
        System::Log::warn("Plugin::CommonWindowClient::CommonWindowClient",
                          L"the window of the panel cannot be embedded here [%s]", request_.name);
    placeForeign();
}

CommonWindowClient::~CommonWindowClient() { foreign_.detach(); }

void CommonWindowClient::procPaint() {
    if (isHidden()) return;
    PaintScope scope(*this);
    if (!scope.active()) return;
    // The bar takes its text once the panel can draw (the brushes are not there while it is made).
    if (title_.titleText.text.empty()) title_.updateTitle();
    for (Window::WindowControl* control : controls_.children) control->procPaint();
}

void CommonWindowClient::procMove() {
    clientArea_ = {rect[0], rect[1], rect[2], rect[3]};
    controls_.procMove();
    placeForeign();
}

void CommonWindowClient::setVisible(bool visible) {
    Window::WindowClientRenderTarget::setVisible(visible);
    placeForeign();
}

void CommonWindowClient::placeForeign() {
    if (!foreign_.attached()) return;
    // Below the title bar.
    const std::int32_t top = std::min(titleHeight_, rect[3]);
    foreign_.setGeometry(rect[0], rect[1] + top, rect[2], rect[3] - top);
    foreign_.setVisible(!isHidden() && rect[2] > 0 && rect[3] - top > 0);
}

void CommonWindowClient::runSettings() const {
    const CommonConfigEntry* entry = request_.owner ? request_.owner->configEntry : nullptr;
    if (!entry || !entry->callback) return;
    const auto& window = CommonPluginService::hooks().mainWindow;
    // As from the settings menu: its dialog may keep its values in the project.
    CommonEditSection::PlainCallbackScope scope;
    // The plug-in's fault is shown and the panel stays.
    try {
        // Its dialog's event loop runs with the editor's windows disabled, as under the program's own dialogs.
        Dialog::runModal([&] {
            CommonPluginService::callPluginProc(
                [&] {
                    entry->callback(window ? window() : 0, entry->owner ? entry->owner->library.handle() : nullptr);
                },
                "entry->callback", "Plugin::CommonWindowClient::runSettings",
                CommonPluginService::resolveModuleName(reinterpret_cast<const void*>(entry->callback)));
        });
    } catch (const std::exception& error) {
        Dialog::showException(error);
    }
}

void CommonWindowClient::fillWindowMenu(Window::BaseMenu& menu) {
    Window::WindowClientRenderTarget::fillWindowMenu(menu);
    // The plug-in's settings close the menu, after the panel's own commands; floating, they stand among
    // the floating window's commands instead.
    if (!isFloating() && request_.owner && request_.owner->configEntry) {
        menu.insertSeparator();
        menu.insertItem(L"設定", [this] { runSettings(); });
    }
}

void CommonWindowClient::recreateClient() {
    if (recreate_) recreate_(*this);
}

}  // namespace Plugin
