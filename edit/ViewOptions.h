#pragma once
// Edit::ViewOptions: the preview's view aids that the view commands switch and the video render worker
// reads while it draws the preview: the XY grid, the camera grid, the free camera view and the display of
// clipping objects.
//
// One process-wide set. The view commands write it on the main thread inside an edit section; the render
// worker reads it at any time, so each option is an atomic byte (0 off, 1 on).

#include <atomic>
#include <cstdint>

namespace Edit {

struct ViewOptions {
    std::atomic<std::uint8_t> gridXY{0};                 // the XY grid is drawn
    std::atomic<std::uint8_t> cameraGrid{0};             // the camera grid is drawn
    std::atomic<std::uint8_t> cameraFreeView{0};         // the free camera view is used
    std::atomic<std::uint8_t> visibleClippingObject{0};  // clipping objects are shown

    static ViewOptions& instance();
    // All options off (tests).
    void reset();
};

}  // namespace Edit
