#include "render/XAudio2Service.h"

#include <algorithm>
#include <exception>

#include "platform/audio/AudioOutput.h"
#include "platform/os/HResult.h"
#include "system/Exception.h"
#include "system/Log.h"

namespace Media {

namespace {

// The audio layer's negative codes as the system error they amount to, so that the logged failure
// and the error shown say why the sound failed and not only that it did.
std::int32_t failureCode(int code) {
    switch (code) {
        case Platform::Audio::kErrorDevice:
            return System::Exception::hresultFromError(Platform::Os::ERROR_DEV_NOT_EXIST);
        case Platform::Audio::kErrorRate:
            return System::Exception::hresultFromError(Platform::Os::ERROR_NOT_SUPPORTED);
        case Platform::Audio::kErrorState:
            return System::Exception::hresultFromError(Platform::Os::ERROR_INVALID_HANDLE);
        default:
            return System::Exception::hresultFromError(Platform::Os::ERROR_GEN_FAILURE);
    }
}

void check(int code, const char* call, const char* place) {
    if (code != 0) throw System::Exception::fromHResult(call, place, failureCode(code));
}

}  // namespace

XAudio2Service::XAudio2Service() : XAudio2Service(&Platform::Audio::openDefaultDevice) {}

XAudio2Service::XAudio2Service(DeviceFactory factory) : factory_(std::move(factory)) {}

XAudio2Service::~XAudio2Service() {
    try {
        stop();
        clearBuffer();
    } catch (const std::exception&) {
        // Shut-down goes on: the stream and the device are closed below whatever they answered.
    }
    stream_.reset();
    device_.reset();
    submitted.clear();
}

void XAudio2Service::initialize() {
    if (device_) return;
    if (factory_) device_ = factory_();
    if (!device_)
        throw System::Exception::fromHResult("XAudio2Create", "Media::XAudio2Service::initialize",
                                             failureCode(Platform::Audio::kErrorDevice));
}

void XAudio2Service::createPlayer(std::uint32_t rate) {
    constexpr const char* kPlace = "Media::XAudio2Service::createPlayer";
    try {
        initialize();
        if (stream_) {
            if (sampleRate_ == rate) return;
            const int code = stream_->setSampleRate(rate);
            if (code != 0) {
                // Blocks at the new rate would play at the wrong speed: the player goes on without sound
                // and the next play tries again.
                System::Log::warn(kPlace, "audio player rate change failed. rate=%u (%s)", rate,
                                  Platform::Audio::errorText(code));
                release();
                return;
            }
            sampleRate_ = rate;
            return;
        }
        int code = 0;
        stream_ = device_->openStream(rate, code);
        if (!stream_) check(code != 0 ? code : Platform::Audio::kErrorDevice, "xaudio2->CreateSourceVoice", kPlace);
        sampleRate_ = rate;
    } catch (const std::exception&) {
        System::Log::warn(kPlace, "audio player initialize failed.");
        try {
            release();
        } catch (const std::exception&) {
            stream_.reset();
        }
    }
}

void XAudio2Service::play() {
    if (!stream_ || started) return;
    System::Log::info("Media::XAudio2Service::play", "start audio player");
    // Started only once the stream says so: a stop after a failed start has nothing to stop.
    check(stream_->start(), "sourceVoice->Start", "Media::XAudio2Service::play");
    started = 1;
}

void XAudio2Service::submitBuffer(System::AlignedBuffer block) {
    if (!stream_) return;
    freeFinished();
    const auto bytes = static_cast<std::uint32_t>(block.size());
    const float* data = reinterpret_cast<const float*>(block.data());
    queuedBytes += bytes;
    submitted.push_back(std::move(block));
    // The queue owns the memory now; moving the buffer object did not move its storage.
    check(stream_->submit(data, bytes / 8), "sourceVoice->SubmitSourceBuffer", "Media::XAudio2Service::submitBuffer");
}

std::uint32_t XAudio2Service::freeFinished() {
    for (;;) {
        const std::uint32_t queued = stream_ ? stream_->queuedCount() : 0;
        if (submitted.size() <= queued) return queued;
        queuedBytes -= static_cast<std::uint32_t>(submitted.front().size());
        submitted.pop_front();
    }
}

void XAudio2Service::stop() {
    if (!stream_ || !started) return;
    started = 0;
    System::Log::info("Media::XAudio2Service::stop", "stop audio player");
    check(stream_->stop(), "sourceVoice->Stop", "Media::XAudio2Service::stop");
}

void XAudio2Service::setVolume(std::int32_t volume) {
    if (!stream_) return;
    const float v = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
    check(stream_->setVolume(v), "sourceVoice->SetVolume", "Media::XAudio2Service::setVolume");
}

void XAudio2Service::clearBuffer() {
    if (stream_) check(stream_->flush(), "sourceVoice->FlushSourceBuffers", "Media::XAudio2Service::clearBuffer");
    submitted.clear();
    queuedBytes = 0;
}

void XAudio2Service::abandon() {
    // The stream answered with a failure: it is closed as it stands, without a stop or a flush that
    // would fail again.
    started = 0;
    stream_.reset();
    submitted.clear();
    queuedBytes = 0;
    sampleRate_ = 0;
}

void XAudio2Service::release() {
    stop();
    clearBuffer();
    stream_.reset();
    sampleRate_ = 0;
}

}  // namespace Media
