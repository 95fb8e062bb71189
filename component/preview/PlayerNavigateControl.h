#pragma once
// Component::PlayerNavigateControl: the player bar at the bottom of the edit preview: the time, a track bar
// over the whole scene (with the timeline's visible band and the selected frame range), play, stop, frame
// and section steps, the two range buttons, and the volume and zoom buttons. Playback goes through the
// preview player in mode 3 (the edit scene from its cursor).
//
// Component::SceneNavigateControl is the scene preview's bar: time, track bar, play, stop and frame steps
// over the previewed scene (player mode 4), volume, zoom and the scene chooser.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>

#include "component/preview/PlayerStatusControls.h"
#include "edit/EditInstance.h"
#include "system/EventInstance.h"
#include "window/WindowControl.h"
#include "window/control/AreaControl.h"
#include "window/control/ButtonControl.h"
#include "window/control/TrackBarControl.h"

namespace Component {

class PreviewControl;
class PreviewEditComponent;
class ScenePreviewComponent;

class PlayerNavigateControl : public Window::WindowControlRenderTarget,
                              public Edit::EditInstance,
                              public Event::EventInstance,
                              public Render::MoviePlayerInstance {
public:
    enum Button : std::size_t {
        kPlay = 0,
        kStop,
        kPreviousFrame,
        kNextFrame,
        kPreviousSection,
        kNextSection,
        kRangeStart,
        kRangeEnd,
        kButtonCount
    };

    PlayerNavigateControl(PreviewEditComponent& owner, PreviewControl& pane, Window::WindowControlParent* container,
                          std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    ~PlayerNavigateControl() override;

    // Re-reads the current scene into the track bar, the time and the buttons (the track bar and the time
    // are left alone when the track bar already shows it; the buttons always follow).
    void update();
    void updateButtonStates();
    // The range buttons' action at the cursor.
    void setRangeStart();
    void setRangeEnd();
    void togglePlay();
    // The tooltips in the language loaded now (at construction and after a language switch).
    void translateTexts();

    void procPaint() override;
    void procMove() override;
    void procContextMenu(int x, int y) override;

    PreviewEditComponent& owner;
    Window::WindowControlParent children;
    Control::AreaControl inner;
    TimeCounterControl time;
    Control::TrackBarControl track;
    Control::AreaControl buttonPanel;
    Control::AreaControl rightArea;
    std::array<std::unique_ptr<Control::IconButtonControl>, kButtonCount> buttons;
    VolulmeButtonControl volume;
    ZoomButtonControl zoom;

private:
    bool playing() const;
    void selectRange(std::int32_t start, std::int32_t end);
    void showPlayState(bool playing);
};

}  // namespace Component

namespace Component {

class SceneNavigateControl : public Window::WindowControlRenderTarget,
                             public Event::EventInstance,
                             public Render::MoviePlayerInstance {
public:
    enum Button : std::size_t { kPlay = 0, kStop, kPreviousFrame, kNextFrame, kButtonCount };

    SceneNavigateControl(ScenePreviewComponent& owner, PreviewControl& pane, Window::WindowControlParent* container,
                         std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

    // The previewed scene's frame (the player's while it plays mode 4) into the track bar, time and
    // buttons; nothing when the track bar shows it already.
    void update();
    void togglePlay();
    // The tooltips in the language loaded now (at construction and after a language switch).
    void translateTexts();

    void procPaint() override;
    void procMove() override;
    void procContextMenu(int x, int y) override;

    ScenePreviewComponent& owner;
    Window::WindowControlParent children;
    Control::AreaControl inner;
    TimeCounterControl time;
    Control::TrackBarControl track;
    Control::AreaControl buttonPanel;
    Control::AreaControl rightArea;
    std::array<std::unique_ptr<Control::IconButtonControl>, kButtonCount> buttons;
    VolulmeButtonControl volume;
    ZoomButtonControl zoom;
    Control::IconButtonControl sceneButton;

private:
    std::int32_t shownFrame() const;
};

}  // namespace Component
