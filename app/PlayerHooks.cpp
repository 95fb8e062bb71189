/*
 * Wires the movie player to the services around it and stops it at shut-down. connectPlayer sets
 * the workers' preview test, then holds a PlayerConnection whose lifetime is that of the wiring.
 * Calls run both ways: the player calls out through its hooks, while the edit service, the modal
 * dialogs and the caches hold functions that refer back to the player. stopPlayerAndRenderThreads
 * waits for the threads up to a deadline and records any that remain.
 */
#include "app/PlayerHooks.h"

#include <chrono>
#include <string>
#include <vector>

#include "app/ServiceStack.h"
#include "component/preview/ScenePreviewComponent.h"
#include "edit/EditService.h"
#include "edit/commands/ProjectCommands.h"
#include "render/CacheHooks.h"
#include "render/RenderService.h"
#include "system/ApplicationFlags.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "window/ModalDisabler.h"
#include "window/WindowFooter.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace App {

namespace {

// Must not outlive the player: slots in three other places refer to it until the destructor
// empties them.
struct PlayerConnection : ServiceStack::Guard {
    // The parameter hides the member of the same name, so the lambdas below capture the player
    // itself and not this guard.
    explicit PlayerConnection(Render::MoviePlayer& player) : player(player) {
        player.hooks.registerWaitHandle = [](int handle, std::function<void()> callback) {
            if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance())
                windows->registerWaitHandle(handle, std::move(callback));
        };
        player.hooks.unregisterWaitHandle = [](int handle) {
            if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance())
                windows->unregisterWaitHandle(handle);
        };
        player.hooks.setPlayingCursor = [](bool playing) {
            if (Window::WindowMouseService* mouse = Window::WindowMouseService::instance())
                mouse->setDefaultCursor(playing ? &Window::CursorResource::appStarting
                                                : &Window::CursorResource::arrow);
        };
        // The progress narrows from double to float for the footer; without a window service or
        // footer the status is dropped.
        player.hooks.setStatus = [](const std::wstring& text, const std::wstring& detail, double progress) {
            if (Window::WindowService* windows = System::Singleton<Window::WindowService>::instance())
                if (Window::WindowFooter* footer = windows->footer())
                    footer->setStatus(text.c_str(), detail.c_str(), static_cast<float>(progress));
        };
        // The project commands come after this row; they are looked up when playback stops.
        player.hooks.autoBackup = [] {
            if (Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance())
                commands->backupHistory.autoBackupProject();
        };
        // Set once, if the edit service exists at this moment; unlike the player's own hooks it is
        // not looked up later.
        if (Edit::EditService* edit = System::Singleton<Edit::EditService>::instance())
            edit->setPlayerStop([&player] { player.stop(false); });
        // Every dialog and message box stops playback before it opens.
        Window::ModalDisabler::setPlaybackStop([&player] { player.stop(false); });
        // Mode 4 stopped: the scene preview shows the frame (made after this row; looked up when it stops).
        player.hooks.showScenePreviewFrame = [](std::int32_t frame) {
            if (auto* scenePreview = System::Singleton<Component::ScenePreviewComponent>::instance())
                scenePreview->requestRenderFrame(frame);
        };
        Render::MoviePlayer* playing = &player;
        Cache::CacheHooks::instance().setIsPlaying([playing] { return playing->isPlaying(); });
    }
    // The slots outside the player go first, since they hold references to it. The edit service is
    // looked up again because it may be absent by now.
    ~PlayerConnection() override {
        Cache::CacheHooks::instance().setIsPlaying({});
        Window::ModalDisabler::setPlaybackStop({});
        if (Edit::EditService* edit = System::Singleton<Edit::EditService>::instance()) edit->setPlayerStop({});
        // Resets all the player's hooks at once, so a hook added in the constructor needs no line
        // here; a slot set in another service does.
        player.hooks = {};
    }
    // Not owned; it belongs to the render service.
    Render::MoviePlayer& player;
};

}  // namespace

// Without a render service nothing is wired and no guard is held.
void connectPlayer(ServiceStack& services) {
    Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
    if (!render) return;
    // Set once, before any request reaches the workers, and never while they run: the hooks read the scene
    // preview's flag, which outlives the panel.
    const auto scenePreviewShown = [] {
        // The flag says hidden, the hook says shown: 0 gives true, any other value false. The
        // atomic load lets the workers ask from their own threads.
        return Component::ScenePreviewComponent::hiddenFlag().load(std::memory_order_acquire) == 0;
    };
    render->video().isScenePreviewShown = scenePreviewShown;
    render->audio().isScenePreviewShown = scenePreviewShown;
    services.hold(std::make_unique<PlayerConnection>(render->player()));
}

void stopPlayerAndRenderThreads() {
    Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
    if (!render) return;
    // One point in time, now plus 5 seconds, bounds the whole stop. The steady clock keeps a
    // change of the system time from stretching or cutting it.
    const std::vector<const char*> stuck =
        render->stopUntil(std::chrono::steady_clock::now() + std::chrono::seconds(kRenderStopSeconds));
    if (stuck.empty()) return;
    std::string names;
    // The separator precedes each name but the first: "a" and "b" become "a, b".
    for (const char* name : stuck) names += std::string(names.empty() ? "" : ", ") + name;
    System::Log::error("App::stopPlayerAndRenderThreads",
                       "worker thread [%s] did not end within %d seconds; the program ends without it.", names.c_str(),
                       kRenderStopSeconds);
    // Reached only when at least one thread is stuck; a complete stop returns above and leaves the
    // flag as it was.
    System::ApplicationFlags::abandonedWorker.store(true);
}

}  // namespace App
