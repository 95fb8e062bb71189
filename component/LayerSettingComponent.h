#pragma once
// Component::LayerSettingComponent: the docked panel "Window.layer.setting" ("レイヤー設定") that shows and
// edits one layer of the current scene, the target layer: its X and Y offset, volume and balance on four
// sliders and its lock on the title bar's lock button.
//
// The target is chosen again at every forced refresh (shown, scene switched, or the current layer changed
// while ClickLayerChangeTarget is on): the cursor layer clamped to the scene's lanes. It is kept across
// the other refreshes while it stays in the lane it was chosen in. The panel never writes into the shared empty lane
// that stands for missing lanes: when the target index has no lane, the lane is made inside the edit that
// changes it.
//
// Each slider gesture is one undo step: the group opens at the gesture's begin, every change is an edit
// section of its own, the group is committed at the gesture's end. The panel follows the model only
// through the event service. One instance (System::Singleton), created at start-up. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "component/WindowTitleControl.h"
#include "edit/EditInstance.h"
#include "edit/undo/UndoInstance.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"
#include "window/control/AreaControl.h"
#include "window/control/ButtonControl.h"
#include "window/control/RectControl.h"
#include "window/control/SliderInputControl.h"
#include "window/control/TextControls.h"

namespace Edit {
class Layer;
class UpdateSection;
}  // namespace Edit

namespace Component {

class LayerSettingComponent : public Window::WindowClientRenderTarget,
                              public Edit::EditInstance,
                              public Event::EventInstance,
                              public Undo::UndoInstance {
public:
    static constexpr const wchar_t* kTitle = L"レイヤー設定";
    static constexpr const char* kConfigId = "Window.layer.setting";
    enum Row : std::size_t { kX = 0, kY, kVolume, kBalance, kRowCount };

    LayerSettingComponent();
    ~LayerSettingComponent() override;

    void procPaint() override;
    void procMove() override;
    void fillWindowMenu(Window::BaseMenu& menu) override;
    void setVisible(bool visible) override;
    void recreateClient() override;

    // Chooses the target (again, with force) and shows its values.
    void refresh(bool force);
    // The sliders take the object setting window's display options anew; that window calls this when
    // the user toggles one, so the panel never shows options that are no longer set.
    void applySliderOptions();

    // The layer shown: null while the target index has no lane (or before the first refresh).
    const std::shared_ptr<Edit::Layer>& targetLayer() const { return targetLayer_; }
    std::int32_t targetIndex() const { return targetIndex_; }

    System::Config::Group config{kConfigId};
    System::Config::Int clickLayerChangeTarget{config, "ClickLayerChangeTarget", 0};
    System::Config::GroupBinding binding{config};

    // From style.conf [Layout].
    std::int32_t margin;
    std::int32_t itemHeight;
    std::int32_t headerWidth;

    Window::ControlRect clientArea;
    Window::WindowControlParent controls;
    WindowTitleControl title;
    Control::CheckBitmapButtonControl* lockButton = nullptr;
    Control::RectControl separator;
    Control::AreaControl valueArea;
    std::array<std::unique_ptr<Control::TextControl>, kRowCount> labels;
    std::array<std::unique_ptr<Control::SliderInputControl>, kRowCount> sliders;
    std::shared_ptr<Control::EditFocusGroup::Group> focusGroup;
    bool hidden = false;

private:
    void buildRows();
    void beginChange();
    void changeValue(Row row, const Control::SliderInputControl& slider);
    void endChange();
    void toggleLock();
    // The target's lane made when it is missing; the target's settings afterwards. Inside a section.
    std::shared_ptr<Edit::Layer> ensureTarget(Edit::UpdateSection& section);

    std::shared_ptr<Edit::Layer> targetLayer_;
    std::int32_t targetIndex_ = -1;
    // This panel opened the open undo group (a slider gesture is under way).
    bool gestureOpen_ = false;
    // The layers whose state the open gesture has recorded: a target chosen anew during the gesture (the
    // current layer moved by a plug-in while a value is typed) is recorded before its first change.
    std::vector<std::shared_ptr<Edit::Layer>> recorded_;
};

}  // namespace Component
