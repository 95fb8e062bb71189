#pragma once
// Component::TimeGaugeControl: the time ruler of the timeline, above the object lane and as wide as it:
// time labels and ticks at a spacing that follows the zoom, the frame-range selection as a band and the
// cursor frame. Presses and the wheel go on to the lane at the same x (the ruler works like the strip just
// above the lane's first row); its context menu clears the frame-range selection and carries the
// timeline's window menu. Main thread only.

#include <cstdint>
#include <string>

#include "edit/EditInstance.h"
#include "media/resource/ResourceService.h"
#include "window/WindowControl.h"

namespace Component {

class EditComponent;
class EditLayerObjectControl;

class TimeGaugeControl : public Edit::EditInstance,
                         public Window::WindowControlRenderTarget,
                         public Resource::FontResource {
public:
    TimeGaugeControl(EditComponent* owner, Window::WindowControlParent* parent, std::int32_t x, std::int32_t y,
                     std::int32_t width, std::int32_t height);

    // "hh:mm:ss.cc" of the frame at the rate (frames per second = rate / scale), whole however many hours
    // it holds. The frame is wide: at the end of the frame axis the last major tick may lie beyond it.
    static std::wstring formatTime(std::int64_t frame, std::int32_t rate, std::int32_t scale);
    // The frames between two ticks at the zoom, for a minimum spacing of minimumPixels.
    static std::int32_t tickStep(std::int32_t zoom, std::int32_t minimumPixels);

    void procLeftDown(int x, int y) override;
    void procRightDown(int x, int y) override;
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procContextMenu(int x, int y) override;
    void procPaint() override;

    EditComponent* owner;
    EditLayerObjectControl* lane = nullptr;  // set once the timeline has built its lane

private:
    // Hands the press to the lane; false while the ruler is not the pressed object.
    bool passToLane(int& x, int& y);
};

}  // namespace Component
