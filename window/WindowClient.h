#pragma once
// Window::WindowClient: the base of every panel of the editor (timeline, setting windows, previews,
// lists, explorers, log, plug-in windows). A panel is a named, persistent placement inside the main window,
// docked into one of the five dock areas, or in a floating window of its own; docked panels of one area can
// be grouped behind a tab strip, where only one of them is visible at a time.
//
// The placement lives in the panel's own section of mobrix2.ini ("Window." and the panel id): four
// fractions of the docked area, the dock area, hide, group, floating and the floating window's position.
// The panel's default placement replaces the section's defaults before the section is loaded, so stored
// values win. The values are written back when the panel is destroyed (the file is saved at shut-down).
//
// The panel registers with the window service (Window::WindowService) under its untranslated title; the
// service lays the docked panels out (Window::DockLayout). The panel is also its own input object (order
// 100) whose rectangle is the client rectangle; a hidden panel has the rectangle (65536, 65536, 0, 0).
//
// Main thread only. The window service and the input dispatcher must outlive every panel.

#include <cstdint>
#include <memory>
#include <optional>

#include "system/Config.h"
#include "window/DockLayout.h"
#include "window/WindowControl.h"
#include "window/WindowGroupTab.h"
#include "window/WindowMouse.h"

namespace Window {

class BaseMenu;
class WindowService;
class WindowFloating;

using DockArea = DockLayout::DockArea;

// A panel's default placement.
struct WindowPlacement {
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
    std::int32_t area = DockArea::kLeft;
    bool visible = true;
};

// The shipped placements of the panels. The explorers are numbered from 1; only the first is shown.
namespace DefaultPlacement {
inline constexpr WindowPlacement explorerFirst{0.0f, 0.0f, 0.2f, 0.7f, DockArea::kLeft, true};
inline constexpr WindowPlacement explorerMore{0.0f, 0.0f, 0.2f, 0.7f, DockArea::kLeft, false};
inline constexpr WindowPlacement sceneList{0.0f, 0.7f, 0.2f, 1.0f, DockArea::kLeft, true};
inline constexpr WindowPlacement objectList{0.8f, 0.0f, 1.0f, 0.3f, DockArea::kRight, true};
inline constexpr WindowPlacement setting{0.8f, 0.3f, 1.0f, 0.7f, DockArea::kRight, true};
inline constexpr WindowPlacement settingColor{0.8f, 0.7f, 1.0f, 1.0f, DockArea::kRight, false};
inline constexpr WindowPlacement preview{0.2f, 0.0f, 0.8f, 0.7f, DockArea::kTop, true};
inline constexpr WindowPlacement edit{0.2f, 0.7f, 0.5f, 1.0f, DockArea::kBottom, true};
inline constexpr WindowPlacement settingTime{0.5f, 0.7f, 0.8f, 1.0f, DockArea::kBottom, false};
inline constexpr WindowPlacement settingText{0.5f, 0.7f, 0.8f, 1.0f, DockArea::kBottom, false};
inline constexpr WindowPlacement layerSetting{0.5f, 0.7f, 0.8f, 1.0f, DockArea::kBottom, false};
inline constexpr WindowPlacement log{0.0f, 0.7f, 1.0f, 1.0f, DockArea::kCenter, false};
// The histogram, the scene preview, the system information and every plug-in window.
inline constexpr WindowPlacement hiddenCenter{0.0f, 0.7f, 1.0f, 1.0f, DockArea::kCenter, false};
}  // namespace DefaultPlacement

// What a panel may do besides docking.
enum WindowClientFlags : std::uint32_t {
    kDockOnly = 0,           // it cannot float
    kCanFloat = 1,           // it can float
    kFloatWithoutTitle = 2,  // it can float, in a window without caption
};

class WindowClient : public WindowMouse, public WindowControlOwner {
public:
    static constexpr std::int32_t kHiddenPosition = 0x10000;
    static constexpr std::int32_t kInputOrder = 100;
    // Grouping adds this to the group value, so that a newly grouped panel sorts after the members.
    static constexpr std::int32_t kNewGroupMember = 10000;

    // The placement in mobrix2.ini. Float defaults 0, 0, 1, 1 until the panel puts its placement's in.
    struct LayoutConfig {
        System::Config::Group config;
        System::Config::Float left{config, "left", 0.0f};
        System::Config::Float top{config, "top", 0.0f};
        System::Config::Float right{config, "right", 1.0f};
        System::Config::Float bottom{config, "bottom", 1.0f};
        System::Config::Int area{config, "area", 0};
        System::Config::Int hide{config, "hide", 0};
        System::Config::Int group{config, "group", 0};
        System::Config::Int floating{config, "floating", 0};
        System::Config::Int x{config, "x", 0};
        System::Config::Int y{config, "y", 0};
        System::Config::Int w{config, "w", 0};
        System::Config::Int h{config, "h", 0};
        System::Config::Int zoom{config, "zoom", 0};

        DockLayout::Fractions fractions() const;
        void setFractions(const DockLayout::Fractions& fractions);
    };

    // title: a static text of the panel (not copied), the registry key and the source of getTitle;
    // configId: the section name (e.g. "Window.edit"), copied. Loads the section, creates the floating
    // window when the panel floats and registers the panel with the window service.
    WindowClient(const wchar_t* title, const char* configId, const WindowPlacement& placement, std::uint32_t flags);
    // Leaves the registry and the docked list, writes the section back, destroys the floating window.
    ~WindowClient() override;

    // Opens the common window menu at the pointer (only reached when the panel accepts context menus).
    void procContextMenu(int x, int y) override;

    virtual void procPaint() = 0;

    // The top-level window the panel is in (its floating window while it floats, else the main window)
    // and that window's drawing target.
    Platform::Ui::WindowHandle controlWindow() const override;
    Media::RenderTargetWindow* controlRenderTarget() const override;
    // The client rectangle changed; a panel lays out its controls here.
    virtual void procMove() {}
    // Adds the common window menu (sub-menu "ウィンドウ配置") to the menu.
    virtual void fillWindowMenu(BaseMenu& menu);
    // Its parts, also used by the group tab strip's menu: the five area radio items; the sub-menu
    // "ウィンドウの移動" (empty while the panel is not shown); "ウィンドウを分離" (panels that can float) and
    // "ウィンドウのグループ化".
    void fillAreaItems(BaseMenu& menu);
    void fillMoveMenu(BaseMenu& menu);
    void fillGroupItems(BaseMenu& menu);
    // The title through the Menu table while a language is active.
    virtual const wchar_t* getTitle();
    // The label in a group tab strip.
    virtual const wchar_t* getShortTitle() { return getTitle(); }
    // hide = not visible, then the rectangle; no relayout (callers do).
    virtual void setVisible(bool visible);
    // The panel destroys and rebuilds itself in place (a changed "floating" then takes effect).
    virtual void recreateClient() = 0;

    // Recomputes the client rectangle; procMove and procPaint follow when it changed or when forced.
    void updateRect(bool force);

    void setArea(std::int32_t area);
    // Floats or docks the panel; rebuilds it (recreateClient), so the object is gone afterwards when the
    // value changed.
    void setFloating(bool floating);
    void moveToFirst();
    void moveUp();
    void moveDown();
    void moveToLast();

    bool isHidden() const { return layout.hide != 0; }
    bool isFloating() const { return layout.floating != 0; }
    bool isGrouped() const { return layout.group != 0; }
    const wchar_t* title() const { return title_; }
    std::uint32_t flags() const { return flags_; }
    WindowService* service() const { return service_; }
    WindowFloating* floatingWindow() const { return floating_.get(); }
    // The height of the group tab strip above the client rectangle; 0 when the panel has none.
    std::int32_t groupTabHeight() const { return tabHeight_; }
    // The tab strip of a docked, visible, grouped panel (made and dropped by updateRect); null otherwise.
    WindowGroupTab::Strip* groupTab() const { return groupTab_.get(); }

    // left, top, width, height in client pixels of the hosting window.
    std::int32_t rect[4] = {0, 0, 0, 0};
    LayoutConfig layout;
    // The separator drag's edge indices (0 left, 1 top, 2 right, 3 bottom).
    std::int32_t movingEdge = 0;
    std::int32_t fixedEdge = 0;

private:
    void setRect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void swapFractionsWith(WindowClient& other);
    void moveToEnd(bool last);

    WindowService* service_;
    const wchar_t* title_;
    std::uint32_t flags_;
    std::int32_t tabHeight_ = 0;
    std::optional<System::Config::GroupBinding> binding_;
    std::unique_ptr<WindowFloating> floating_;
    std::unique_ptr<WindowGroupTab::Strip> groupTab_;
};

}  // namespace Window
