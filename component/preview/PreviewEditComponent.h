#pragma once
// Component::PreviewEditComponent: the docked panel "Window.preview" ("プレビュー編集"), the edit preview.
// It shows the current scene at the edit cursor, rendered on request by the video render worker (request
// kind 1, the newest request replacing queued ones), with the anchors of the rendered effects, and the
// level of the frame's audio on its meter; it hosts the player bar, opens dropped files and offers the
// preview's context menu.
//
// Threads: the two render callbacks run on the render threads. The video callback writes the preview image
// (under the image's mutex) and the pending anchors (under their mutex) and then posts event command 0; the
// audio callback writes the level record under its mutex and posts command 1. Everything else, including
// the listeners those commands call, runs on the main thread, which reads the shared parts only under their
// mutexes. A copy of the frame for the clipboard is rendered as kind 5 and posted as command 11 with an
// image of its own: the render thread never waits for the main thread.
//
// The panel changes the model only through edit commands and sections, and learns of changes through the
// event service. One instance (System::Singleton), created at start-up after the timeline.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "component/preview/LevelMeterControl.h"
#include "component/preview/PlayerNavigateControl.h"
#include "component/preview/PreviewControl.h"
#include "component/preview/PreviewEditRules.h"
#include "edit/EditInstance.h"
#include "media/PreviewImage.h"
#include "render/AnchorList.h"
#include "render/RenderService.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "window/WindowClientRenderTarget.h"

namespace Media {
class AudioBuffer;
class RenderBuffer;
}  // namespace Media

namespace Component {

class PreviewEditComponent : public Window::WindowClientRenderTarget,
                             public Edit::EditInstance,
                             public Event::EventInstance,
                             public Render::RenderInstance,
                             public Render::MoviePlayerInstance {
public:
    static constexpr const wchar_t* kTitle = L"プレビュー編集";
    static constexpr const char* kConfigId = "Window.preview";

    PreviewEditComponent();
    ~PreviewEditComponent() override;

    // The edit preview of a frame of the current scene: nothing while hidden or while the edit scene plays
    // (the player feeds the window then); the audio level too unless LevelMeterOnlyPlayback is on.
    void requestRenderFrame(std::int32_t frame);
    void setVisibleLevelMeter(bool enable);
    // Renders the cursor frame once more (kind 5) and puts it on the clipboard: opaque (format 88) or
    // with its alpha (87).
    void copyFrameToClipboard(bool keepAlpha);

    // Render threads.
    void onPreviewVideoRendered(std::int32_t frame, Media::RenderBuffer& buffer, Anchor::AnchorList& anchors);
    void onPreviewAudioRendered(std::int32_t frame, Media::AudioBuffer& buffer);
    void appendGridAnchors(Anchor::AnchorList& anchors, std::uint32_t width, std::uint32_t height);

    void procPaint() override;
    void procMove() override;
    void setVisible(bool visible) override;
    void recreateClient() override;
    void procMouseWheel(int x, int y, std::int32_t delta) override;
    void procContextMenu(int x, int y) override;
    bool procDragOver(int x, int y, Window::DropTarget::DropData* data) override;
    bool procDrop(int x, int y, Window::DropTarget::DropData* data) override;

    // The drop of files on the preview (the plan of planPreviewDrop carried out); true when taken.
    bool dropFiles(const std::vector<std::wstring>& files);
    // The first layer from the scene's top displayed layer that has no object at the frame.
    static std::int32_t firstFreeLayer(const Edit::Scene& scene, std::int32_t frame);

    // Installs plug-ins, scripts and packages; until the plug-in host sets it, such drops are refused
    // with a warning.
    static inline std::function<bool(const std::vector<std::wstring>& files)> installFiles;
    // Whether a file is a plug-in, script or package the module service installs; set with installFiles.
    static inline std::function<bool(const std::wstring& path)> installableFile;
    // The XY grid dialog of the option menu ("グリッド(XY軸)の設定"); set by the dialogs' owner.
    static inline std::function<void()> showGridDialog;
    // Told of every edit-preview frame shown (the histogram window analyses it); main thread.
    static inline std::function<void(const Media::PreviewImage& image)> previewImageShown;

    bool isHiddenPanel() const { return hidden.load(std::memory_order_acquire) != 0; }

    // 1 while the panel is hidden; the Display menu and the play button read it.
    std::atomic<std::int32_t> hidden{1};
    System::Config::Group config{kConfigId};
    System::Config::Int displayZoom{config, "DisplayZoom", 0};
    System::Config::Int shortcutScenePlaybackPriority{config, "ShortcutScenePlaybackPriority", 1};
    System::Config::GroupBinding binding{config};

    Media::PreviewImage previewImage;
    Anchor::AnchorList pendingAnchors;
    std::mutex pendingAnchorMutex;
    bool newAnchors = false;
    LevelMeterControl::LevelData levelData;

    // From style.conf [Layout].
    std::int32_t playerControlHeight;
    std::int32_t levelMeterWidth;

    Window::ControlRect clientArea;
    Window::WindowControlParent controls;
    PreviewControl preview;
    LevelMeterControl levelMeter;
    PlayerNavigateControl playerBar;

private:
    void registerListeners();
    void onVideoRendered(std::int32_t kind, std::int32_t frame);
    void onAudioRendered(std::int32_t kind, std::int32_t frame);
    bool editScenePlaying() const;
    void showLevels(const Render::MoviePlayer::LevelRecord& record);
    void resetLevelMeter();
    // The object of the anchor under the point becomes selected (not with Ctrl held).
    void selectObjectAt(int x, int y);
    void addObjectItems(Window::BaseMenu& menu);
    void addOptionMenu(Window::BaseMenu& menu);
};

}  // namespace Component
