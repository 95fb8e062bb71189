/*
 * Carries out the zoom and playback items of the Display menu. Zoom calls reach the edit preview
 * through a registered function that is asked anew at each use, so no pane pointer is kept here.
 * Playback calls look up the chosen preview's window by section name, require it to be visible and
 * then drive the render service's single player. When a pane, window or render service is missing,
 * the zoom or playback call does nothing.
 */
#include "menu/DisplayMenuRules.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "component/preview/PreviewControl.h"
#include "component/preview/PreviewEditComponent.h"
#include "component/preview/PreviewZoom.h"
#include "render/RenderService.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/WindowClient.h"
#include "window/WindowService.h"

namespace Menu::DisplayRules {

namespace {

Window::WindowClient* windowOf(std::string_view section) {
    const Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
    if (!windows) return nullptr;
    for (const auto* reference : windows->clientReferences()) {
        // Entries without a client or a section name are passed over; the first exact match is
        // returned.
        const char* name = reference->client ? reference->client->layout.config.name : nullptr;
        if (name && section == name) return reference->client;
    }
    return nullptr;
}

bool visible(const Window::WindowClient* client) { return client && !client->isHidden(); }

std::function<Component::PreviewControl*()>& paneSource() {
    // A function-local static is built at its first use, so registering a pane does not depend on
    // the initialization order of other files.
    static std::function<Component::PreviewControl*()> source;
    return source;
}

}  // namespace

void setEditPreviewPane(std::function<Component::PreviewControl*()> pane) { paneSource() = std::move(pane); }

// The source is tested before the call because calling an empty std::function throws. The source
// may itself return null, so callers test the result.
Component::PreviewControl* editPreviewPane() { return paneSource() ? paneSource()() : nullptr; }

std::vector<std::int32_t> previewZoomList() {
    std::string list;
    if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance())
        list = settings->system.config.findOrAddValue("PreviewZoom").text.str();
    return Component::parsePreviewZoomList(list);
}

void setPreviewZoom(std::int32_t zoom) {
    if (Component::PreviewControl* pane = editPreviewPane()) pane->setZoom(zoom);
}

void stepPreviewZoom(bool zoomIn) {
    if (Component::PreviewControl* pane = editPreviewPane())
        pane->setZoom(zoomStep(pane->zoom.value(), pane->getFitZoom(), zoomIn));
}

std::int32_t zoomStep(std::int32_t displayZoom, std::int32_t fitZoom, bool zoomIn) {
    // From 100 a step gives 110 or 90. At zoom 0 with a fit zoom of 47, a step in gives 51.7,
    // rounded to 52. Clamping precedes the cast, so 4000 stepped in gives 4400 and ends at 4000.
    const double base = displayZoom == 0 ? fitZoom : displayZoom;
    const double next = std::round(base * (zoomIn ? 1.1 : 0.9));
    return static_cast<std::int32_t>(
        std::clamp(next, double{Component::kPreviewZoomMin}, double{Component::kPreviewZoomMax}));
}

Window::WindowClient* editPreviewWindow() { return windowOf("Window.preview"); }

Window::WindowClient* scenePreviewWindow() { return windowOf("Window.scene.preview"); }

bool playsScenePreview(bool scenePriority, bool scenePreviewVisible) { return scenePriority && scenePreviewVisible; }

void togglePlayback(bool scenePreview, bool backToStart, bool fillBuffer) {
    Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
    if (!render || !visible(scenePreview ? scenePreviewWindow() : editPreviewWindow())) return;
    Render::MoviePlayer& player = render->player();
    // The question is whether the player runs at all, not for which preview. A scene toggle during
    // edit playback therefore stops it and starts nothing.
    if (player.isPlaying())
        player.stop(backToStart);
    else
        player.play(scenePreview ? Render::kTaskPlayerScene : Render::kTaskPlayerEdit, fillBuffer);
}

void togglePreferredPlayback(bool backToStart, bool fillBuffer) {
    // The edit preview's "ShortcutScenePlaybackPriority" (default 1) decides with the scene preview's state.
    const Component::PreviewEditComponent* edit = System::Singleton<Component::PreviewEditComponent>::instance();
    // With no edit preview component the priority counts as set, like the option's default.
    const bool priority = !edit || edit->shortcutScenePlaybackPriority.value() != 0;
    togglePlayback(playsScenePreview(priority, visible(scenePreviewWindow())), backToStart, fillBuffer);
}

}  // namespace Menu::DisplayRules
