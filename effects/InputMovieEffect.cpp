#include "effects/InputMovieEffect.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemString.h"
#include "effect/EffectService.h"
#include "effect/Movements.h"

namespace Effect {

namespace {

std::atomic<std::uint32_t> generation{1};

std::mutex& lookupLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const InputFileLookup>& installedLookup() {
    static std::shared_ptr<const InputFileLookup> lookup;
    return lookup;
}

}  // namespace

std::shared_ptr<const InputFileLookup> InputFileLookup::current() {
    std::lock_guard guard(lookupLock());
    return installedLookup();
}

void InputFileLookup::install(std::shared_ptr<const InputFileLookup> lookup) {
    std::lock_guard guard(lookupLock());
    installedLookup() = std::move(lookup);
}

std::uint32_t InputMovieEffect::informationGeneration() { return generation.load(std::memory_order_acquire); }

void InputMovieEffect::advanceInformationGeneration() {
    // 0 is the stamp of an input that must refresh; the generation never takes it, even on wrap-around,
    // or a reset stamp would count as current.
    std::uint32_t current = generation.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = current + 1 == 0 ? 1 : current + 1;
    } while (!generation.compare_exchange_weak(current, next, std::memory_order_acq_rel));
}

void InputMovieEffect::initialize(std::uint32_t kind, EffectItemNumber& position, EffectItemNumber& speed,
                                  EffectItemFile* file, EffectItemCheck* loop) {
    mediaKind = kind;
    positionItem = &position;
    speedItem = &speed;
    fileItem = file;
    loopItem = loop;
    if (file) file->notifyOnChange = 1;
    speed.notifyOnChange = 1;
    position.assignMovement(Movements::movieRange());
    // 再生範囲 is not listed in the movement menu; the playback position offers it all the same.
    position.movementListFilter = [](std::vector<MovementDefine*>& list) {
        EffectService* service = EffectService::instance();
        if (!service || !service->movieRange) return;
        if (std::find(list.begin(), list.end(), service->movieRange) == list.end()) list.push_back(service->movieRange);
    };
    if (auto* playback = dynamic_cast<EffectItemTimeRangeNumber*>(&position)) playback->converter = this;
}

double InputMovieEffect::toDisplay(double seconds) const {
    if (updateSourceInfo(nullptr) && frameRate != 0.0) return std::floor(frameRate * seconds) + 1.0;
    return seconds;
}

double InputMovieEffect::fromDisplay(double number) const {
    if (updateSourceInfo(nullptr) && frameRate != 0.0) return (number - 1.0) / frameRate;
    return number;
}

bool InputMovieEffect::updateSourceInfo(const Edit::Scene* /*scene*/) const {
    std::lock_guard guard(infoLock);
    const std::uint32_t now = informationGeneration();
    if (infoStamp == now) return mediaKind == kMediaAudio ? hasAudio != 0 : hasVideo != 0;

    InputFileFacts facts;
    const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
    const bool found =
        fileItem && !fileItem->path().empty() && lookup && lookup->findInputFile(fileItem->path(), mediaKind, facts);
    if (!found) {
        hasVideo = hasAudio = isYUY2 = isYC48 = 0;
    } else {
        hasVideo = facts.video ? 1 : 0;
        hasAudio = facts.audio ? 1 : 0;
        isYUY2 = facts.video && facts.pixelFormat == kFormatYUY2 ? 1 : 0;
        isYC48 = facts.video && facts.pixelFormat == kFormatYC48 ? 1 : 0;
        trackCount = !facts.multiTrack          ? 0
                     : mediaKind == kMediaAudio ? facts.audioTrackCount
                                                : std::max(facts.videoTrackCount, facts.audioTrackCount);
        // A reader that reports no rate gives a source of no length rather than an infinite one.
        if (mediaKind == kMediaAudio) {
            duration = facts.sampleRate > 0 ? static_cast<double>(facts.sampleCount) / facts.sampleRate : 0.0;
        } else {
            duration = facts.rate > 0 ? static_cast<double>(facts.frameCount) * facts.scale / facts.rate : 0.0;
        }
        frameRate = mediaKind == kMediaVideo && facts.scale > 0 ? static_cast<double>(facts.rate) / facts.scale : 0.0;
    }
    infoStamp = now;
    return found;
}

void InputMovieEffect::invalidateSourceInfo() {
    std::lock_guard guard(infoLock);
    infoStamp = 0;
}

std::uint32_t InputMultiTrackMovieEffect::chosenTrack() const {
    if (!updateSourceInfo(nullptr) || trackCount <= 1 || !trackItem) return 0;
    // A saved value outside the file's tracks plays the nearest track there is.
    const std::int64_t wanted = std::max<std::int64_t>(trackItem->value, 0);
    return static_cast<std::uint32_t>(std::min<std::int64_t>(wanted, trackCount - 1));
}

void InputMultiTrackMovieEffect::updateTrackVisibility() {
    if (!trackItem) return;
    if (updateSourceInfo(nullptr) && trackCount > 1) {
        trackItem->maximum = static_cast<std::int32_t>(trackCount - 1);
        trackItem->hasControl = 1;
    } else {
        trackItem->maximum = 0;
        trackItem->hasControl = 0;
    }
}

bool InputMultiTrackMovieEffect::onTrackCommand(const ItemCommandRequest& request) {
    if (request.kind != ItemCommandRequest::ItemChanged || !trackItem || request.item != trackItem) return false;
    invalidateSourceInfo();
    if (fileItem && !fileItem->path().empty()) updateSourceInfo(nullptr);
    return true;
}

}  // namespace Effect
