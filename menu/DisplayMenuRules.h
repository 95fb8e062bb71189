#pragma once
// What the Display menu's zoom and playback items compute: one zoom step of the edit preview and which
// preview a playback key plays. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

namespace Component {
class PreviewControl;
}  // namespace Component

namespace Window {
class WindowClient;
}  // namespace Window

namespace Menu::DisplayRules {

// One step of the edit preview's zoom: from the stored zoom, or from the fit zoom while it is 0 (fit to
// the window), times 1.1 (in) or 0.9 (out), rounded, within 10 .. 4000 percent.
std::int32_t zoomStep(std::int32_t displayZoom, std::int32_t fitZoom, bool zoomIn);

// The edit preview window's pane, whose zoom setting the zoom items store; the window hands it over while
// it exists (an empty function: none). Without a pane the zoom items are greyed.
void setEditPreviewPane(std::function<Component::PreviewControl*()> pane);
Component::PreviewControl* editPreviewPane();
// The zoom list's values from system.conf's [Config] PreviewZoom.
std::vector<std::int32_t> previewZoomList();
// Stores the zoom (0 fit) in the edit preview; one zoom step in or out from its current zoom.
void setPreviewZoom(std::int32_t zoom);
void stepPreviewZoom(bool zoomIn);

// The two previews' windows, found by their configuration sections ("Window.preview",
// "Window.scene.preview"); null while such a window does not exist.
Window::WindowClient* editPreviewWindow();
Window::WindowClient* scenePreviewWindow();

// The playback keys' choice: the scene preview when it is visible and has priority, else the edit preview.
// True for the scene preview.
bool playsScenePreview(bool scenePriority, bool scenePreviewVisible);

// Plays or stops the chosen preview through the render service's player (mode 3 edit, 4 scene): stop
// returns to the start position when backToStart, play fills the buffer first when fillBuffer. Nothing
// while the window that holds the preview's player controls is hidden or missing.
void togglePlayback(bool scenePreview, bool backToStart, bool fillBuffer);
// The choice of the first three playback items, then togglePlayback.
void togglePreferredPlayback(bool backToStart, bool fillBuffer);

}  // namespace Menu::DisplayRules
