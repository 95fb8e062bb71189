#pragma once
// Plugin::CommonWindowClient: the dockable panel around a common plug-in's own window. The plug-in's X11
// window is embedded over the panel's client rectangle and follows its moves and its showing; where it
// cannot be embedded (offscreen, Wayland, no window) the panel stays empty and says so once (WARN). A title
// bar with the panel's name stands above the plug-in's window; its icon button opens the panel's menu (the
// floating window's own commands while it floats). The plug-in's settings entry, when it registered one,
// is offered as "設定": docked at the end of the panel's window menu after a separator, floating among the
// floating window's commands.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "component/WindowTitleControl.h"
#include "platform/ui/ForeignWindow.h"
#include "plugin/CommonPluginService.h"
#include "window/WindowClientRenderTarget.h"

namespace Plugin {

class CommonWindowClient : public Window::WindowClientRenderTarget {
public:
    // recreate rebuilds the panel in place (a changed floating state); it destroys this object.
    CommonWindowClient(const CommonWindowClientRequest& request, std::function<void(CommonWindowClient&)> recreate);
    ~CommonWindowClient() override;

    void procPaint() override;
    void procMove() override;
    void setVisible(bool visible) override;
    void fillWindowMenu(Window::BaseMenu& menu) override;
    void recreateClient() override;

    const CommonWindowClientRequest& request() const { return request_; }
    bool embedded() const { return foreign_.attached(); }
    const Platform::Ui::ForeignWindow& foreignWindow() const { return foreign_; }
    Component::WindowTitleControl& titleBar() { return title_; }

private:
    void placeForeign();
    // The owner's settings entry with the main window and the owner's module instance, guarded; a fault is
    // shown.
    void runSettings() const;

    CommonWindowClientRequest request_;
    std::function<void(CommonWindowClient&)> recreate_;
    std::int32_t titleHeight_;
    Window::ControlRect clientArea_;
    Window::WindowControlParent controls_;
    Component::WindowTitleControl title_;
    Platform::Ui::ForeignWindow foreign_;
};

}  // namespace Plugin
