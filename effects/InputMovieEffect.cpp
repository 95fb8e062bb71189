#include "effects/InputMovieEffect.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "edit/Scene.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemString.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/Movements.h"
#include "render/RenderSection.h"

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
        sampleRate = facts.sampleRate;
        frameRate = mediaKind == kMediaVideo && facts.scale > 0 ? static_cast<double>(facts.rate) / facts.scale : 0.0;
    }
    infoStamp = now;
    return found;
}

void InputMovieEffect::invalidateSourceInfo() {
    std::lock_guard guard(infoLock);
    infoStamp = 0;
}

namespace {

// Scene seconds per frame.
double secondsPerFrame(const Render::RenderSection& section) {
    const std::int32_t rate = section.scene ? section.scene->videoRate : 30;
    const std::int32_t scale = section.scene ? section.scene->videoScale : 1;
    return rate > 0 ? static_cast<double>(scale) / rate : 0.0;
}

}  // namespace

bool InputMovieEffect::positionFreeRunning() const {
    const MovementBase* movement = positionItem ? positionItem->movement() : nullptr;
    return !movement || movement == &Movements::noMove() || movement == &Movements::movieRange();
}

bool InputMovieEffect::playsBackwards() const {
    return speedItem && speedItem->pointValue(0) < 0 && positionFreeRunning();
}

double InputMovieEffect::getRangePoint(std::int64_t index) const {
    if (!positionItem) return 0.0;
    const double v = positionItem->pointValue(index);
    if (positionItem->type != EffectItemNumber::kTypeDisplayNumber) return v;
    if (frameRate == 0.0) return 0.0;
    // A range's end point names the last file shown: it lasts to the end of that frame.
    return (v - firstNumber + (index == 1 ? 1 : 0)) / frameRate;
}

double InputMovieEffect::getSourceTime(const Render::RenderSection& section) const {
    if (!positionItem || !speedItem) return 0.0;
    if (!positionFreeRunning()) {
        const double v = static_cast<float>(positionItem->getValue(section));
        if (positionItem->type != EffectItemNumber::kTypeDisplayNumber) return v;
        return frameRate != 0.0 ? (v - firstNumber) / frameRate : 0.0;
    }
    const double p0 = getRangePoint(0);
    const double t = section.time + section.timeOverrun;
    const double perFrame = secondsPerFrame(section);
    const std::int32_t first = section.object.firstFrame;
    if (speedItem->movement() == &Movements::noMove() || !speedItem->movement())
        return p0 + (t - first) * perFrame * speedItem->pointValue(0) * 0.01;
    // The speed holds within each section at the value of the section's first point.
    const auto& points = section.object.midpoints;
    const double frame = std::floor(t);
    double played = 0.0;
    std::int32_t sectionStart = first;
    std::size_t k = 0;
    while (k < points.size() && first + points[k] <= frame) {
        played +=
            (first + points[k] - sectionStart) * perFrame * speedItem->pointValue(static_cast<std::int64_t>(k)) * 0.01;
        sectionStart = first + points[k];
        ++k;
    }
    return p0 + played + (t - sectionStart) * perFrame * speedItem->pointValue(static_cast<std::int64_t>(k)) * 0.01;
}

InputMovieEffect::PlaybackRange InputMovieEffect::getPlaybackRange() const {
    if (!positionItem || positionItem->movement() != &Movements::movieRange()) return {0.0, duration};
    PlaybackRange range;
    range.start = std::clamp(getRangePoint(0), 0.0, std::max(duration, 0.0));
    range.end = getRangePoint(1);
    if (range.end > 0.0 && range.end <= duration) {
        range.end = std::max(range.end, range.start);
    } else {
        range.end = duration;
    }
    return range;
}

double InputMovieEffect::applyLoop(double t, const PlaybackRange& range) const {
    const bool backwards = playsBackwards();
    const double length = range.end - range.start;
    if (loopItem && loopItem->value) {
        if (length <= 0.0) return range.start;
        const double m = std::fmod(t - range.start, length);
        if (backwards) {
            t = m > 0.0 ? range.start + m - length : range.start + m;
        } else {
            t = range.start + (m < 0.0 ? m + length : m);
        }
    }
    if (backwards) {
        // Backwards playback starts on the range's last frame. A source without frames (sound) starts one
        // sample before the end, so that its first read lies inside the range instead of at minus infinity.
        const double last = frameRate != 0.0 ? 1.0 / frameRate : sampleRate > 0 ? 1.0 / sampleRate : 0.0;
        t += length - last;
    }
    return t;
}

double InputMovieEffect::getVideoTime(const Render::RenderSection& section) const {
    const PlaybackRange range = getPlaybackRange();
    const double t = applyLoop(getSourceTime(section), range);
    const double upper = section.timeOverrun > 0.0 && positionFreeRunning() ? duration : range.end;
    if (t > upper) return upper;
    if (t < range.start) return range.start;
    return t;
}

double InputMovieEffect::getAudioTime(const Render::RenderSection& section) const {
    const PlaybackRange range = getPlaybackRange();
    const double t = applyLoop(getSourceTime(section), range);
    if (t < range.start || t >= range.end) return duration + 1.0;
    return t;
}

double InputMovieEffect::getPlayedTime(const Render::RenderSection& section) const {
    if (!speedItem) return 0.0;
    return std::fabs(speedItem->pointValue(section.sectionTime.index)) * 0.01 *
           (section.frame - section.object.firstFrame) * secondsPerFrame(section);
}

double InputMovieEffect::getAudioRate(const Render::RenderSection& section) const {
    if (!speedItem) return 0.0;
    const std::int64_t k = section.sectionTime.index;
    const double rate = speedItem->pointValue(k) * 0.01;
    if (positionFreeRunning() || !positionItem) return rate;
    // A position that moves backwards in this section plays the sound backwards.
    return positionItem->pointValue(k + 1) < positionItem->pointValue(k) ? -rate : rate;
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
