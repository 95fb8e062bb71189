#include "render/RenderService.h"

#include <algorithm>
#include <stdexcept>

#include "edit/EditService.h"
#include "render/XAudio2Service.h"
#include "system/Log.h"
#include "system/Singleton.h"

namespace Render {

namespace {

Edit::EditService& editServiceOrThrow() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit) throw std::runtime_error("Render::RenderService: the edit service is not running.");
    return *edit;
}

}  // namespace

RenderService::RenderService()
    : RenderService(editServiceOrThrow(), RenderVideoWorker::Settings::fromSettingService()) {}

RenderService::RenderService(Edit::EditService& edit, const RenderVideoWorker::Settings& settings)
    : video_(std::make_unique<RenderVideoWorker>(edit, settings)),
      audio_(std::make_unique<RenderAudioWorker>(edit)),
      player_(
          std::make_unique<MoviePlayer>(edit, *video_, *audio_, System::Singleton<Media::XAudio2Service>::instance())) {
    video_->audioWorker = audio_.get();
}

RenderService::~RenderService() {
    stop();
    // The player goes before the workers it asks.
    player_.reset();
}

void RenderService::stop() {
    stopPlayer();
    // The audio worker first: it lets go of video renders that wait for its pre-input buffers.
    if (audio_) audio_->stop();
    if (video_) video_->stop();
}

std::vector<const char*> RenderService::stopUntil(std::chrono::steady_clock::time_point deadline) {
    stopPlayer();
    std::vector<Worker::WorkerThread*> running;
    // The audio worker first: it lets go of video renders that wait for its pre-input buffers, which
    // would otherwise hold the video threads until the deadline.
    if (audio_) audio_->stopUntil(deadline, running);
    if (video_) video_->stopUntil(deadline, running);
    // A thread that only waited for a stuck one (a walk flushing its object thread) is let go once that
    // one's stop drops its queue: it gets a moment more to end, and is not named when it does.
    const auto grace = std::max(deadline, std::chrono::steady_clock::now()) + kStopGrace;
    std::vector<const char*> stuck;
    for (Worker::WorkerThread* thread : running)
        if (!thread->stopUntil(grace)) stuck.push_back(thread->name());
    return stuck;
}

void RenderService::stopPlayer() {
    if (player_) {
        try {
            player_->stop(false);
        } catch (const std::exception& e) {
            System::Log::warn("Render::RenderService::stop", "player stop failed. (%s)", e.what());
        }
    }
}

RenderInstance::RenderInstance() : renderService(System::Singleton<RenderService>::instance()) {}

MoviePlayerInstance::MoviePlayerInstance() : moviePlayer(nullptr) {
    if (RenderService* render = System::Singleton<RenderService>::instance()) moviePlayer = &render->player();
}

}  // namespace Render
