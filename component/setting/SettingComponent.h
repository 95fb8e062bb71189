#pragma once
// Component::SettingComponent: the docked panel "Window.setting" ("オブジェクト設定") that always shows the
// focus object of the current scene: a header row with the object's time gauge and two buttons, then one
// block per effect (Component::EffectSetting) with a row per parameter item, and a scroll bar at the
// right edge.
//
// The window owns what the blocks and rows share: the configuration group "Setting" (slider behaviour and
// section display; while the window lives it is where the sliders read their settings), the current
// section (currentIndex: a section, or in the modes without pair view the nearest section point), the
// section count and the effect clipboard. It changes the model only through its blocks and rows, each
// inside an edit section; closing edit sections reach it through Edit::SettingRefresh.
//
// A block or row rebuilt from inside its own handler (a fold button, a group label) is not destroyed at
// once: it leaves the window and is freed after the dispatch has returned (retire, flushRetired).
// One instance (System::Singleton), created at start-up after the timeline panels. Main thread only.

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "edit/EditInstance.h"
#include "edit/SettingRefresh.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/AreaControl.h"
#include "window/control/ScrollBarControl.h"
#include "window/control/SliderInputControl.h"

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Edit {
class Object;
}

namespace Window {
class BaseMenu;
}

namespace Component {

class EffectItemBaseControl;
class EffectSetting;
class SettingHeader;

class SettingComponent : public Edit::EditInstance,
                         public Event::EventInstance,
                         public Window::WindowClientRenderTarget,
                         public Edit::SettingRefresh {
public:
    static constexpr const wchar_t* kTitle = L"オブジェクト設定";
    static constexpr const char* kConfigId = "Window.setting";

    SettingComponent();
    ~SettingComponent() override;

    // Window client.
    void procMouseDrag(int x, int y) override;
    void procRightDown(int x, int y) override;
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procContextMenu(int x, int y) override;
    void procPaint() override;
    void procMove() override;
    void fillWindowMenu(Window::BaseMenu& menu) override;
    void setVisible(bool visible) override;
    void recreateClient() override;

    // Edit::SettingRefresh.
    void resetSettingSection() override { sectionCount = 0; }
    void rebuildSetting() override { clearEffectSettings(); }
    void refreshSettingValues() override;
    bool showsSettingSection(std::int32_t section) const override;
    void setSettingCursorFrame(std::int32_t frame) override { setCursorFrame(frame); }

    void setObject(const std::shared_ptr<Edit::Object>& object);
    void setFrame(std::int32_t frame);
    void setCursorFrame(std::int32_t frame);
    void updateSection(std::int32_t frame);
    void updateItemSections();
    void createEffectSettings();
    void layoutEffectSettings();
    void updateScroll(std::int32_t position);
    void scrollTo(std::int32_t position);
    void clearEffectSettings();
    void notifySettingSection();
    void onObjectUpdated(const std::shared_ptr<Edit::Object>& object);
    // Rebuilds the blocks after an option changed (the section again, blocks, layout, paint).
    void rebuild();
    // The colour window and the layer setting panel show sliders with this window's options: they take
    // them again (display flags and drag ratio) after the user changed one.
    void shareSliderOptions();
    // Lays out the blocks and the window again and repaints (after a fold or a reorder).
    void relayout();

    // The bottom margin below the last block: clamp(h / 8, r, 4r) for a window h high and rows r high.
    static std::int32_t bottomMargin(std::int32_t height, std::int32_t rowHeight);
    // updateSection's arithmetic for an object, a frame and a view mode: the section index, the current
    // index and the nearest point.
    struct SectionState {
        std::int32_t sectionCount = 0;
        std::int32_t currentIndex = 0;
        std::int32_t nearestPoint = 0;
    };
    static SectionState computeSection(const Edit::Object& object, std::int32_t frame, std::int32_t viewMode);

    // A block or row that leaves the window: it stops drawing and taking input at once and is freed when
    // no handler of the window runs any more (the next HandlerScope opened from outside, setObject from
    // outside, or the window's end), so that a row rebuilt by its own press is not destroyed under it.
    void retire(std::shared_ptr<Window::WindowControl> leaving);
    void flushRetired();
    // Marks a handler of the window's blocks and rows as running. A handler's command may rebuild the window
    // (floating or docking it): the scope then ends without touching the window that is gone.
    class HandlerScope {
    public:
        explicit HandlerScope(SettingComponent* window);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        SettingComponent* window_;
        std::weak_ptr<const bool> alive_;
    };
    std::int32_t handlerDepth = 0;
    // Lives as long as the window: a handler scope asks a weak copy whether the window still exists.
    std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);

    const std::shared_ptr<Edit::Object>& getFocusObject() const { return focusObject; }
    std::int32_t headerHeight() const;
    std::int32_t scrollPosition() const { return scrollBar.first; }

    System::Config::Group config{"Setting"};
    System::Config::Int sectionViewMode{config, "SectionViewMode", 2};
    System::Config::Int slideMouseHidden{config, "SlideMouseHidden", 0};
    System::Config::Int sliderButtonHidden{config, "SliderButtonHidden", 0};
    System::Config::Int sliderCursorHidden{config, "SliderCursorHidden", 0};
    System::Config::Int sliderMoveMode{config, "SliderMoveMode", 1};
    System::Config::Int sliderMoveRatio{config, "SliderMoveRatio", 100};
    System::Config::Float sliderButtonStep{config, "SliderButtonStep", 0.001f};
    System::Config::Float sliderWheelStep{config, "SliderWheelStep", 1.0f};
    System::Config::Int displayPositionByFrame{config, "DisplayPositionByFrame", 0};
    System::Config::Int sliderDirectMove{config, "SliderDirectMove", 0};
    System::Config::Int sliderThumb{config, "SliderThumb", 0};
    System::Config::Int visibleSubGroupLabel{config, "VisibleSubGroupLabel", 1};
    System::Config::GroupBinding binding{config};

    std::int32_t currentIndex = 0;
    std::int32_t nearestPoint = 0;
    std::int32_t sectionCount = 0;
    std::vector<std::shared_ptr<Effect::EffectBase>> clipboard;
    std::shared_ptr<Edit::Object> focusObject;
    std::vector<std::shared_ptr<EffectSetting>> blocks;
    std::int32_t contentHeight = 0;
    bool hidden = false;

    Window::ControlRect clientArea;
    Window::ControlRect blockArea;
    Window::WindowControlParent controls;
    std::unique_ptr<SettingHeader> header;
    Control::ScrollBarControl scrollBar;
    // The blocks' container: its origin moves up by the scroll position.
    Window::WindowControlParent blockContainer;

private:
    // The text field that had the keyboard focus when its row left the window (an undo, a redo or a fold
    // rebuilt the rows while the user was typing): the row made again for the same item takes the focus
    // back, so the next keystroke edits the text the window shows, not the text the retired field held.
    struct LeavingFocus {
        Effect::EffectItem* item = nullptr;
        const std::type_info* rowType = nullptr;
        std::size_t field = 0;
        std::int32_t caret = 0;
    };
    void noteLeavingFocus(EffectItemBaseControl& row);
    void restoreLeavingFocus();

    std::vector<std::shared_ptr<Window::WindowControl>> retired_;
    LeavingFocus leavingFocus_;
    std::int32_t panStart_ = 0;
    std::function<Control::SliderInputControl::Settings()> previousSettingsSource_;
};

// The setting window, when there is one, draws its rows again: their icon marks follow the colour and time
// windows' targets.
void repaintSettingRows();

}  // namespace Component
