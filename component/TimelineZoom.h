#pragma once
// The timeline panel in the program: what the display menu's timeline items do (zoom one level in or out
// keeping the cursor frame in place, one step of the layer-height list). Each does nothing while the panel
// does not exist. Main thread only.

#include <cstdint>

namespace Component {

// "ズームイン(レイヤー)": the level above the current zoom.
void zoomTimelineIn();
// "ズームアウト(レイヤー)": the level below the first level not under the current zoom.
void zoomTimelineOut();
// "レイヤーの縦幅を大きく" (+1) and "レイヤーの縦幅を小さく" (-1).
void stepTimelineLayerHeight(std::int32_t steps);

}  // namespace Component
