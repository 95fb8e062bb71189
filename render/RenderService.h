#pragma once
// Render::RenderService: the render workers of the program and the preview player over them. Made by the service table
// after the edit service and before the panels, released in reverse order; its destructor stops the workers' threads
// before anything they use goes. Classes that need it derive from Render::RenderInstance.
//
// Threads: made and released on the main thread; the workers are used as their header says.

#include <memory>

#include "render/MoviePlayer.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"

namespace Edit {
class EditService;
}

namespace Render {

class RenderService {
public:
    // Over the edit service and the settings service of the service table.
    RenderService();
    RenderService(Edit::EditService& edit, const RenderVideoWorker::Settings& settings);
    ~RenderService();
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    // Stops the player, then every worker thread (shut-down, before the services they use are released).
    // Idempotent.
    void stop();

    RenderVideoWorker& video() { return *video_; }
    RenderAudioWorker& audio() { return *audio_; }
    MoviePlayer& player() { return *player_; }

private:
    std::unique_ptr<RenderVideoWorker> video_;
    std::unique_ptr<RenderAudioWorker> audio_;
    std::unique_ptr<MoviePlayer> player_;
};

// The access mixin: holds the service pointer (null while there is no render service).
class RenderInstance {
public:
    RenderInstance();
    RenderService* renderService;
};

}  // namespace Render
