#pragma once
// Component::ScenePreviewComponent: the docked panel "Window.scene.preview" ("シーン再生"). It shows one
// scene of the project, the previewed scene (the project's preview scene id; its own preview frame is the
// frame shown), rendered on request as kind 2 with its audio level, and plays it in player mode 4. The
// previewed scene can follow the edit cursor: directly when it is the scene being edited, or through its
// scene objects that show the edited scene (the linked objects).
//
// The hidden flag is read by the render workers on their threads (a shown scene preview keeps scene
// images cached): it lives in an atomic that outlives the panel (hiddenFlag()), set and cleared by the
// panel, so the workers' hooks never read a panel that is gone.
//
// Threads as for the edit preview: the two render callbacks copy under a mutex and post commands 2 and 3;
// all else is main thread. One instance (System::Singleton), created after the edit preview.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "component/WindowTitleControl.h"
#include "component/preview/LevelMeterControl.h"
#include "component/preview/PlayerNavigateControl.h"
#include "component/preview/PreviewControl.h"
#include "edit/EditInstance.h"
#include "media/PreviewImage.h"
#include "render/RenderService.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"

namespace Edit {
class Object;
class Scene;
}  // namespace Edit

namespace Component {

// The frame at which `preview` shows `edited` at its cursor through the linked objects: of each object
// (not removed, not on a hidden layer) every enabled effect that refers to the edited scene gives an
// offset into the object, up to the first disabled effect that is no filter (a disabled filter is passed
// over); of the candidates inside their objects the one nearest to the preview's current frame wins, the
// earlier on a tie. -1 when none.
std::int32_t findLinkSceneFrame(const std::vector<std::shared_ptr<Edit::Object>>& linked, const Edit::Scene& preview,
                                const Edit::Scene& edited);

class ScenePreviewComponent : public Window::WindowClientRenderTarget,
                              public Edit::EditInstance,
                              public Event::EventInstance,
                              public Render::RenderInstance,
                              public Render::MoviePlayerInstance {
public:
    static constexpr const wchar_t* kTitle = L"シーン再生";
    static constexpr const char* kConfigId = "Window.scene.preview";

    // 1 while no scene preview is shown (also while none exists); read by the render workers.
    static std::atomic<std::int32_t>& hiddenFlag();

    ScenePreviewComponent();
    ~ScenePreviewComponent() override;

    // Shows a frame of the previewed scene, clamped to it and stored as its preview frame; nothing while
    // hidden or while the scene preview plays.
    void requestRenderFrame(std::int32_t frame);
    // The scene of the id becomes the previewed one; an id of no scene falls back to scene 0.
    void setScene(std::uint32_t id);
    // Re-reads the previewed scene, retitles, shows its frame and collects the linked objects.
    void updateScene();
    void showSceneMenu();
    void setVisibleLevelMeterScene(bool enable);
    std::int32_t findLinkSceneFrame() const;

    void onSceneVideoRendered(std::int32_t frame, Media::RenderBuffer& buffer);
    void onSceneAudioRendered(std::int32_t frame, Media::AudioBuffer& buffer);

    void procPaint() override;
    void procMove() override;
    void setVisible(bool visible) override;
    void recreateClient() override;
    void procLeftDown(int x, int y) override;
    void procMouseDrag(int dx, int dy) override;
    void procLeftUp(int x, int y) override;
    void procRightDown(int x, int y) override;
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procContextMenu(int x, int y) override;

    bool isHiddenPanel() const { return hiddenFlag().load(std::memory_order_acquire) != 0; }
    const std::shared_ptr<Edit::Scene>& scene() const { return scene_; }
    const std::vector<std::shared_ptr<Edit::Object>>& linkedObjects() const { return linked_; }
    void togglePlay();

    System::Config::Group config{kConfigId};
    System::Config::Int displayZoom{config, "DisplayZoom", 0};
    System::Config::Int linkCursorFrame{config, "LinkCursorFrame", 1};
    System::Config::Int linkSceneFrame{config, "LinkSceneFrame", 1};
    System::Config::GroupBinding binding{config};

    Media::PreviewImage previewImage;
    LevelMeterControl::LevelData levelData;
    std::int32_t playerControlHeight;
    std::int32_t levelMeterWidth;
    std::int32_t titleHeight;

    Window::ControlRect clientArea;
    Window::WindowControlParent controls;
    WindowTitleControl title;
    PreviewControl preview;
    LevelMeterControl levelMeter;
    SceneNavigateControl navigator;

private:
    void registerListeners();
    bool scenePlaying() const;
    void followCursor(std::int32_t frame);

    std::shared_ptr<Edit::Scene> scene_;
    std::vector<std::shared_ptr<Edit::Object>> linked_;
    std::int32_t dragStartFrame_ = 0;
    bool dragged_ = false;
    bool panning_ = false;  // the press is a right-button pan of the pane
};

}  // namespace Component
