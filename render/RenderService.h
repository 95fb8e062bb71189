#pragma once
// Render::RenderService: the render workers of the program and the preview player over them. Made by the service table
// after the edit service and before the panels, released in reverse order; its destructor stops the workers' threads
// before anything they use goes. Classes that need it derive from Render::RenderInstance,
// those that need only the player from Render::MoviePlayerInstance.
//
// Threads: made and released on the main thread; the workers are used as their header says.

#include <chrono>
#include <memory>
#include <vector>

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
    // stop with the wait for the workers' threads bounded by the deadline (and kStopGrace more for a
    // thread that waited only for a stuck one); the names of the threads still running then (stuck in a
    // task that does not return), in stop's order. When there are any, the process must end without
    // releasing this service or anything its tasks reach.
    static constexpr std::chrono::milliseconds kStopGrace{1000};
    std::vector<const char*> stopUntil(std::chrono::steady_clock::time_point deadline);

    RenderVideoWorker& video() { return *video_; }
    RenderAudioWorker& audio() { return *audio_; }
    MoviePlayer& player() { return *player_; }

private:
    void stopPlayer();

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

// The mixin through which the preview panels' player buttons, level meters and volume controls reach the
// player: the render service's player when they are made (null while there is no render service).
class MoviePlayerInstance {
public:
    MoviePlayerInstance();
    MoviePlayer* moviePlayer;
};

}  // namespace Render
