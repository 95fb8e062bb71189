#pragma once
// Component::EffectTimeSettingComponent: the docked panel "Window.setting.time" ("時間制御編集") that shapes
// the time curve of one time-controlled number item of the focused object, with
// Component::EffectTimeSettingControl, the curve editor under its title bar. The curve is the item's
// timeCurve (for a linked group every member's); every edit is one undo step (a drag too), presets are
// ".params" files of %Default%.
//
// One instance (System::Singleton), created at start-up. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "component/WindowTitleControl.h"
#include "component/setting/EffectItemTarget.h"
#include "component/setting/TimeCurve.h"
#include "edit/EditInstance.h"
#include "edit/SettingRefresh.h"
#include "edit/undo/UndoInstance.h"
#include "media/resource/ResourceService.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"

namespace Effect {
class EffectItemNumber;
}

namespace Component {

class EffectTimeSettingComponent;

class EffectTimeSettingControl : public Window::WindowControlRenderTarget,
                                 public Edit::EditInstance,
                                 public Undo::UndoInstance,
                                 public Resource::StrokeStyleResource {
public:
    // One control point of the curve with its tangent handle.
    using ControlAnchor = TimeCurve::ControlAnchor;

    EffectTimeSettingControl(Window::WindowControlParent* parent, EffectTimeSettingComponent* owner, std::int32_t y);
    ~EffectTimeSettingControl() override;

    void procMouseMove(int x, int y) override;
    void procMouseLeave() override;
    void procMouseDrag(int x, int y) override;
    void procLeftUp(int x, int y) override;
    void procLeftDown(int x, int y) override;
    void procCaptureEnd() override;
    void procContextMenu(int x, int y) override;
    void procPaint() override;
    void procMove() override;

    bool setTarget(const EffectItemTarget& next);
    bool resetTarget();
    void setControlPoints(const std::vector<double>& values) { points = TimeCurve::fromValues(values); }
    std::vector<double> getControlValues() const { return TimeCurve::toValues(points); }
    // One undoable edit replacing the curve (presets, paste): the item takes the list itself; one holding a
    // number that is not finite writes the straight curve.
    void setControlValues(const std::vector<double>& values);
    // The list into the item's curve, or every linked member's. Inside an edit section.
    void setMovementParams(const std::vector<double>& values);
    void updateFramePosition(std::int32_t frame);
    void addControlPoint(double x, double y);
    void deleteControlPoint(std::int32_t index);
    void seekFrame(double x);
    // The part of a point or handle under a pointer at control pixel (x, y): none without a target.
    TimeCurve::Hit hitTest(int x, int y) const;
    // A point drag by (dx, dy) pixels from its press, with the window's snaps.
    void dragAnchor(double dx, double dy, bool shift);
    void endDrag();

    Effect::EffectItemNumber* item() const;

    EffectTimeSettingComponent* owner;
    EffectItemTarget target;
    std::vector<ControlAnchor> points;
    std::vector<double> copyBuffer;
    TimeCurve::Plot plot;
    TimeCurve::Hit hover;
    TimeCurve::Part dragPart = TimeCurve::kNone;
    std::int32_t dragIndex = -1;
    ControlAnchor dragStart;
    bool plainDrag = false;
    float frameMarker = -1;

private:
    // The undoable write of the points: counted, player stopped, its own undo group.
    void writePoints(bool ownStep);
    void snapTime(ControlAnchor& p) const;
    // Snaps the dragged point's value (the point at the drag index, among the others).
    void snapValue(ControlAnchor& p) const;
    void drawControlAnchor(const ControlAnchor& p, bool out, bool in, TimeCurve::Part highlight);
};

class EffectTimeSettingComponent : public Window::WindowClientRenderTarget,
                                   public Edit::EditInstance,
                                   public Event::EventInstance,
                                   public Edit::SettingRefresh {
public:
    static constexpr const wchar_t* kTitle = L"時間制御編集";
    static constexpr const wchar_t* kBarTitle = L"時間制御";
    static constexpr const char* kConfigId = "Window.setting.time";

    EffectTimeSettingComponent();
    ~EffectTimeSettingComponent() override;

    void procPaint() override;
    void procMove() override;
    void fillWindowMenu(Window::BaseMenu& menu) override;
    void setVisible(bool visible) override;
    void recreateClient() override;

    void openTarget(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber* item);
    void updateTarget(const std::shared_ptr<Edit::Object>& object);
    void updateTitle();
    // The curve marks the current scene's cursor frame.
    void showCursorFrame();
    void showTargetMenu();
    void showPresetMenu();
    void createPreset();

    static std::vector<EffectItemTarget> getTargetList(const std::shared_ptr<Edit::Object>& object) {
        return findTimeCurveTargets(object);
    }
    static std::wstring getTargetLabel(const EffectItemTarget& target) { return timeTargetLabel(target); }

    // Edit::SettingRefresh
    void refreshTimeSetting(const std::shared_ptr<Edit::Object>& targetObject) override;

    System::Config::Group config{kConfigId};
    System::Config::Int displaySectionPosition{config, "DisplaySectionPosition", 1};
    System::Config::Int displaySectionTime{config, "DisplaySectionTime", 1};
    System::Config::Int showWindowTargetMovement{config, "ShowWindowTargetMovement", 1};
    System::Config::GroupBinding binding{config};

    std::int32_t titleHeight;
    Window::ControlRect clientArea;
    Window::WindowControlParent controls;
    WindowTitleControl title;
    EffectTimeSettingControl curve;
    std::wstring titleText;
};

// Opens the time window on an object's number item (the object setting window's time icon, and a newly
// chosen time-control movement while ShowWindowTargetMovement is on).
void openTimeSetting(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemNumber* item);
// Whether a newly chosen time-control movement should open the window.
bool showsTimeSettingOnMovement();
// Whether the time setting window shows and edits the item, itself or through a linked group of at least
// two members that holds it (the row then marks its icon).
bool timeSettingEdits(const Effect::EffectItemNumber* item);

}  // namespace Component
