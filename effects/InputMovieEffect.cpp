#include "effects/InputMovieEffect.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "edit/EditSection.h"
#include "edit/EditService.h"
#include "edit/FrameRate.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemString.h"
#include "effect/EffectService.h"
#include "effect/MovementBase.h"
#include "effect/Movements.h"
#include "media/AudioAnalysis.h"
#include "media/AudioBuffer.h"
#include "render/CacheService.h"
#include "render/RenderSection.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/MediaRefusal.h"
#include "system/NumberText.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/TranslateService.h"

namespace Effect {

namespace {

std::atomic<std::uint32_t> generation{1};

// Far below a sample at any rate, far above the rounding of a sum of frame times.
constexpr double kTimeTolerance = 1e-9;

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

double InputMovieEffect::toDisplayValue(double seconds) const {
    const SourceFacts facts = sourceFacts(nullptr);
    if (facts.playable && facts.frameRate != 0.0) return std::floor(facts.frameRate * seconds) + 1.0;
    return seconds;
}

double InputMovieEffect::fromDisplayValue(double number) const {
    const SourceFacts facts = sourceFacts(nullptr);
    if (!facts.playable || facts.frameRate == 0.0) return number;
    const double seconds = (number - 1.0) / facts.frameRate;
    if (!positionItem || positionItem->scale() < 1) return seconds;
    // The position keeps a thousandth of a second, and the time at that resolution nearest to the frame's
    // start may lie just before it (frame 8 of 30 per second starts at 0.2333 s, nearest 0.233): that time
    // shows and plays as the frame before. The next step of the resolution lies within the typed frame.
    const double scale = positionItem->scale();
    double stored = EffectItemNumber::nearest(seconds * scale) / scale;
    if (std::floor(facts.frameRate * stored) + 1.0 < number) stored += 1.0 / scale;
    return stored;
}

bool InputMovieEffect::updateSourceInfo(const Edit::Scene* /*scene*/) const {
    std::lock_guard guard(infoLock);
    SourceFacts& f = facts_;
    const std::uint32_t now = informationGeneration();
    static const std::wstring kNoFile;
    const std::wstring& path = fileItem ? fileItem->path() : kNoFile;
    // The path is compared as well: undo, a paste or a preset puts another file into the item without a
    // command, and the facts of the file it replaced must not outlive it.
    if (infoStamp == now && path == infoPath) return mediaKind == kMediaAudio ? f.hasAudio != 0 : f.hasVideo != 0;

    InputFileFacts facts;
    const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
    const bool found = !path.empty() && lookup && lookup->findInputFile(path, mediaKind, facts);
    if (!found) {
        f.hasVideo = f.hasAudio = f.isYUY2 = f.isYC48 = 0;
        f.audioTracks = f.videoWidth = f.videoHeight = 0;
    } else {
        f.hasVideo = facts.video ? 1 : 0;
        f.hasAudio = facts.audio ? 1 : 0;
        f.isYUY2 = facts.video && facts.pixelFormat == kFormatYUY2 ? 1 : 0;
        f.isYC48 = facts.video && facts.pixelFormat == kFormatYC48 ? 1 : 0;
        f.trackCount = !facts.multiTrack          ? 0
                       : mediaKind == kMediaAudio ? facts.audioTrackCount
                                                  : std::max(facts.videoTrackCount, facts.audioTrackCount);
        // A reader that reports no rate gives a source of no length rather than an infinite one.
        if (mediaKind == kMediaAudio) {
            f.duration = facts.sampleRate > 0 ? static_cast<double>(facts.sampleCount) / facts.sampleRate : 0.0;
        } else {
            f.duration = facts.rate > 0 ? static_cast<double>(facts.frameCount) * facts.scale / facts.rate : 0.0;
        }
        f.sampleRate = facts.sampleRate;
        // A reader of single-track files leaves the count at 0.
        f.audioTracks = facts.audio ? std::max<std::uint32_t>(facts.audioTrackCount, 1) : 0;
        f.videoWidth = facts.video ? facts.width : 0;
        f.videoHeight = facts.video ? facts.height : 0;
        f.frameRate = mediaKind == kMediaVideo && facts.scale > 0 ? static_cast<double>(facts.rate) / facts.scale : 0.0;
    }
    infoStamp = now;
    infoPath = path;
    return found;
}

void InputMovieEffect::invalidateSourceInfo() {
    std::lock_guard guard(infoLock);
    infoStamp = 0;
}

SourceFacts InputMovieEffect::sourceFacts(const Edit::Scene* scene) const {
    const bool playable = updateSourceInfo(scene);
    std::lock_guard guard(infoLock);
    SourceFacts copy = facts_;
    copy.playable = playable;
    return copy;
}

std::uint32_t InputMovieEffect::sourceInfoStamp() const {
    std::lock_guard guard(infoLock);
    return infoStamp;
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

double InputMovieEffect::getRangePoint(const SourceFacts& facts, std::int64_t index) const {
    if (!positionItem) return 0.0;
    const double v = positionItem->pointValue(index);
    if (positionItem->type != EffectItemNumber::kTypeDisplayNumber) return v;
    if (facts.frameRate == 0.0) return 0.0;
    // A range's end point names the last file shown: it lasts to the end of that frame.
    return (v - facts.firstNumber + (index == 1 ? 1 : 0)) / facts.frameRate;
}

double InputMovieEffect::getRangePoint(std::int64_t index) const { return getRangePoint(sourceFacts(), index); }

double InputMovieEffect::getSourceTime(const SourceFacts& facts, const Render::RenderSection& section) const {
    if (!positionItem || !speedItem) return 0.0;
    if (!positionFreeRunning()) {
        const double v = static_cast<float>(positionItem->getValue(section));
        if (positionItem->type != EffectItemNumber::kTypeDisplayNumber) return v;
        return facts.frameRate != 0.0 ? (v - facts.firstNumber) / facts.frameRate : 0.0;
    }
    return freeRunning(facts, section.object.firstFrame, section.object.midpoints, secondsPerFrame(section),
                       section.time + section.timeOverrun);
}

double InputMovieEffect::getSourceTime(const Render::RenderSection& section) const {
    return getSourceTime(sourceFacts(section.scene), section);
}

double InputMovieEffect::freeRunningTime(const SourceFacts& facts, const Timing& timing, double t) const {
    const double perFrame = timing.rate > 0 ? static_cast<double>(timing.scale) / timing.rate : 0.0;
    return freeRunning(facts, timing.start, timing.sections, perFrame, t);
}

double InputMovieEffect::freeRunningTime(const Timing& timing, double t) const {
    return freeRunningTime(sourceFacts(), timing, t);
}

double InputMovieEffect::freeRunning(const SourceFacts& facts, std::int32_t first, std::span<const std::int32_t> points,
                                     double perFrame, double t) const {
    if (!speedItem) return 0.0;
    const double p0 = getRangePoint(facts, 0);
    if (speedItem->movement() == &Movements::noMove() || !speedItem->movement())
        return p0 + (t - first) * perFrame * speedItem->pointValue(0) * 0.01;
    // The speed holds within each section at the value of the section's first point.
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

InputMovieEffect::PlaybackRange InputMovieEffect::getPlaybackRange(const SourceFacts& facts) const {
    const double duration = facts.duration;
    if (!positionItem || positionItem->movement() != &Movements::movieRange()) return {0.0, duration};
    PlaybackRange range;
    range.start = std::clamp(getRangePoint(facts, 0), 0.0, std::max(duration, 0.0));
    range.end = getRangePoint(facts, 1);
    if (range.end > 0.0 && range.end <= duration) {
        range.end = std::max(range.end, range.start);
    } else {
        range.end = duration;
    }
    return range;
}

InputMovieEffect::PlaybackRange InputMovieEffect::getPlaybackRange() const { return getPlaybackRange(sourceFacts()); }

double InputMovieEffect::applyLoop(double t, const PlaybackRange& range) const {
    return applyLoop(sourceFacts(), t, range);
}

double InputMovieEffect::applyLoop(const SourceFacts& facts, double t, const PlaybackRange& range) const {
    const bool backwards = playsBackwards();
    const double length = range.end - range.start;
    if (loopItem && loopItem->value) {
        if (length <= 0.0) return range.start;
        double m = std::fmod(t - range.start, length);
        // A time that lies a whole number of lengths past the start reaches fmod a hair short of that
        // multiple (0.3 s over a 0.1 s range gives 0.0999...): it is the start of a round, not its end.
        // A range shorter than the tolerance itself keeps its rounds apart all the same.
        if (length - std::fabs(m) <= std::min(kTimeTolerance, length * 1e-6)) m = 0.0;
        if (backwards) {
            t = m > 0.0 ? range.start + m - length : range.start + m;
        } else {
            t = range.start + (m < 0.0 ? m + length : m);
        }
    }
    if (backwards) {
        t += length - backwardsLead(facts);
    }
    return t;
}

double InputMovieEffect::backwardsLead(const SourceFacts& facts) const {
    // Backwards playback starts on the range's last frame. A source without frames (sound) starts one
    // sample before the end, so that its first read lies inside the range instead of at minus infinity.
    return facts.frameRate != 0.0 ? 1.0 / facts.frameRate : facts.sampleRate > 0 ? 1.0 / facts.sampleRate : 0.0;
}

double InputMovieEffect::getVideoTime(const SourceFacts& facts, const Render::RenderSection& section) const {
    const PlaybackRange range = getPlaybackRange(facts);
    const double t = applyLoop(facts, getSourceTime(facts, section), range);
    const double upper = section.timeOverrun > 0.0 && positionFreeRunning() ? facts.duration : range.end;
    if (t > upper) return upper;
    // A time that is no number (a script movement's) stands at the start, as one before it does.
    if (!(t >= range.start)) return range.start;
    return t;
}

double InputMovieEffect::getVideoTime(const Render::RenderSection& section) const {
    return getVideoTime(sourceFacts(section.scene), section);
}

double InputMovieEffect::getAudioTime(const SourceFacts& facts, const Render::RenderSection& section) const {
    const PlaybackRange range = getPlaybackRange(facts);
    double t = applyLoop(facts, getSourceTime(facts, section), range);
    // Backwards, the last frame of the object lands on the range's start from two sums of frame times
    // that differ in their last bits: a hair below the start still plays that frame.
    if (t < range.start && t > range.start - kTimeTolerance) t = range.start;
    if (!(t >= range.start) || t >= range.end) return facts.duration + 1.0;
    return t;
}

double InputMovieEffect::getAudioTime(const Render::RenderSection& section) const {
    return getAudioTime(sourceFacts(section.scene), section);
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

void InputMovieEffect::fileWaveform(Cache::CacheService* cache, std::uint32_t track,
                                    std::shared_ptr<const std::vector<std::uint16_t>>& out) const {
    out.reset();
    if (!cache || !fileItem || fileItem->path().empty()) return;
    if (const SourceFacts facts = sourceFacts(nullptr); !facts.playable || !facts.hasAudio) return;
    const std::shared_ptr<const Media::WaveformBuffer> waveform = cache->waveform.getWaveform(fileItem->path(), track);
    if (!waveform) return;
    std::lock_guard guard(waveformLock);
    if (waveformEntries && waveformSource.lock() == waveform) {
        out = waveformEntries;
        return;
    }
    // Each column is two bytes, minimum then maximum: one little-endian entry with the maximum on top.
    const auto columns = static_cast<std::size_t>(std::max(waveform->columns, 0));
    const std::size_t count = std::min<std::size_t>(columns, waveform->data.size() / 2);
    auto entries = std::make_shared<std::vector<std::uint16_t>>(count);
    const std::uint8_t* bytes = waveform->data.data();
    for (std::size_t i = 0; i < count; ++i)
        (*entries)[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    waveformSource = waveform;
    waveformEntries = entries;
    out = std::move(entries);
}

bool InputMovieEffect::audioRead(const Render::RenderSection& section, const Render::AudioSampleRange& range,
                                 double& anchor, double& rate) const {
    return audioRead(sourceFacts(section.scene), section, range, anchor, rate);
}

bool InputMovieEffect::audioRead(const SourceFacts& facts, const Render::RenderSection& section,
                                 const Render::AudioSampleRange& range, double& anchor, double& rate) const {
    const double at = getAudioTime(facts, section);
    if (!(at < facts.duration)) return false;
    if (range.objectOffset < 0 || range.sampleRate == 0) return false;
    rate = getAudioRate(section);
    anchor = at - getPlayedTime(section);
    // A block that does not start at its frame's first sample (a time control reads from a moment between
    // two frames) has played that much further: without this the source would run ahead of the moment by
    // the same distance again.
    if (section.scene) {
        const Edit::Scene& scene = *section.scene;
        const std::int64_t frameStart = Render::firstSampleOfFrame(static_cast<std::uint32_t>(scene.audioRate),
                                                                   scene.videoRate, scene.videoScale, section.frame);
        anchor -= static_cast<double>(range.firstSample - frameStart) * std::fabs(rate) / range.sampleRate;
    }
    if (rate < 0.0) {
        // The cache reads a backwards block as the forward span from the anchor, turned round: that span
        // has to end at the block's source time, not begin there, or every block would play the one after
        // it (and the first one past the end of the range).
        anchor -= range.sampleCount * -rate / range.sampleRate;
        // The block starts at the end of the range itself, not at the last frame's start.
        if (playsBackwards()) anchor += backwardsLead(facts);
    }
    return true;
}

std::unique_ptr<Media::AudioBuffer> InputMovieEffect::readSourceAudio(Cache::CacheService* cache,
                                                                      const std::wstring& name, std::uint32_t track,
                                                                      const Render::RenderSection& section,
                                                                      const Render::AudioSampleRange& range) const {
    double anchor = 0.0, rate = 0.0;
    if (!cache || !audioRead(section, range, anchor, rate)) return nullptr;
    const Cache::AudioCache::Range where{static_cast<std::uint64_t>(range.objectOffset), range.sampleRate};
    return cache->audio.readAudio(name, track, where, range.sampleCount, anchor, rate);
}

void InputMovieEffect::requestSourceAudio(Cache::CacheService* cache, const std::wstring& name, std::uint32_t track,
                                          const Render::RenderSection& section,
                                          const Render::AudioSampleRange& range) const {
    double anchor = 0.0, rate = 0.0;
    if (!cache || !audioRead(section, range, anchor, rate)) return;
    const Cache::AudioCache::Range where{static_cast<std::uint64_t>(range.objectOffset), range.sampleRate};
    cache->audio.requestAudio(name, track, where, range.sampleCount, anchor, rate);
}

float InputMovieEffect::waveformPosition(const SourceFacts& facts, const Render::RenderSection& section) const {
    return static_cast<float>(getAudioTime(facts, section) * Media::kWaveformColumnsPerBlock);
}

float InputMovieEffect::waveformPosition(const Render::RenderSection& section) const {
    return waveformPosition(sourceFacts(section.scene), section);
}

namespace {

std::mutex& posterLock() {
    static std::mutex lock;
    return lock;
}

InputMovieEffect::ErrorPoster& installedPoster() {
    static InputMovieEffect::ErrorPoster poster;
    return poster;
}

InputMovieEffect::InformationShower& installedShower() {
    static InputMovieEffect::InformationShower shower;
    return shower;
}

void postError(const std::wstring& text) {
    InputMovieEffect::ErrorPoster poster;
    {
        std::lock_guard guard(posterLock());
        poster = installedPoster();
    }
    if (poster) {
        poster(text);
    } else {
        System::Log::warn("Effect::InputMovieEffect", L"%s", text);
    }
}

}  // namespace

void InputMovieEffect::setInformationShower(InformationShower shower) {
    std::lock_guard guard(posterLock());
    installedShower() = std::move(shower);
}

void InputMovieEffect::showTooltip(const std::wstring& text) {
    InformationShower shower;
    {
        std::lock_guard guard(posterLock());
        shower = installedShower();
    }
    if (shower) {
        shower(text);
    } else {
        System::Log::info("Effect::InputMovieEffect", L"%s", text);
    }
}

std::wstring InputMovieEffect::pixelFormatName(std::uint32_t format) {
    switch (format) {
        case 10:
            return L"RGBA64bit(HF64)";
        case 11:
            return L"RGBA64bit(PA64)";
        case kFormatYC48:
            return L"YC48";
        case 87:
            return L"RGB32bit";
        case 88:
            return L"RGB24bit";
        case kFormatYUY2:
            return L"YUY2";
        default:
            return L"";
    }
}

std::wstring InputMovieEffect::fileNameOf(const std::wstring& path, const std::wstring& fallback) {
    if (path.empty()) return fallback;
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool InputMovieEffect::acceptsDroppedFile(const std::vector<std::wstring>& paths) const {
    if (!fileItem || paths.empty()) return false;
    const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
    if (!lookup) return false;
    const std::wstring filter = lookup->fileFilter(fileItem->filterId);
    return !filter.empty() && System::FileName::findFilterIndex(filter, paths.front()) > 0;
}

bool InputMovieEffect::informationText(std::wstring& out) const {
    if (!fileItem || fileItem->path().empty()) return false;
    const std::wstring& path = fileItem->path();
    InputFileFacts facts;
    const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
    if (!lookup || !lookup->findInputFile(path, mediaKind, facts)) {
        out = path;
        return true;
    }
    double seconds = 0.0;
    if (mediaKind == kMediaAudio) {
        if (facts.sampleRate > 0) seconds = static_cast<double>(facts.sampleCount) / facts.sampleRate;
    } else if (facts.rate > 0) {
        seconds = static_cast<double>(facts.frameCount) * facts.scale / facts.rate;
    }
    out = System::format(L"%s\nTotalTime: %s\n", path, System::formatTime(seconds));
    if (facts.video) {
        // The named frame rates are all small; a declared rate or scale beyond 32 signed bits is its quotient.
        constexpr std::uint32_t kSigned = 0x7FFFFFFF;
        const double fps =
            facts.rate <= kSigned && facts.scale <= kSigned
                ? Edit::FrameRate::toFps(static_cast<std::int32_t>(facts.rate), static_cast<std::int32_t>(facts.scale))
                : static_cast<double>(facts.rate) / facts.scale;
        out += System::format(L"Video: %d x %d / %sfps / %s\n", facts.width, facts.height, System::formatNumber(fps),
                              pixelFormatName(facts.pixelFormat));
    }
    if (facts.audio) {
        const wchar_t* format = facts.audioFormatTag == 1 ? L"PCM" : facts.audioFormatTag == 3 ? L"PCM(float)" : L"";
        out += System::format(L"Audio: %skhz / %dch / %s%dbit\n", System::formatNumber(facts.sampleRate / 1000.0),
                              facts.channels, format, facts.bitsPerSample);
    }
    const Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
    const std::wstring reader = Translate::translationActive && translate
                                    ? std::wstring(translate->translateMenu(facts.readerName.c_str()))
                                    : facts.readerName;
    out += L"Plugin: " + reader + L"\n";
    return true;
}

void InputMovieEffect::setErrorPoster(ErrorPoster poster) {
    std::lock_guard guard(posterLock());
    installedPoster() = std::move(poster);
}

void InputMovieEffect::postUnsupportedFile(const std::wstring& path) {
    const std::shared_ptr<const InputFileLookup> lookup = InputFileLookup::current();
    postError(System::unsupportedFileText(path, lookup && lookup->claimsFile(path)));
}

void InputMovieEffect::postRefusal(const std::wstring& text) { postError(text); }

void InputMovieEffect::setRangePoint(double seconds, std::int64_t index) {
    setRangePoint(sourceFacts(), seconds, index);
}

void InputMovieEffect::setRangePoint(const SourceFacts& facts, double seconds, std::int64_t index) {
    if (!positionItem || index < 0 || index >= static_cast<std::int64_t>(positionItem->values().size())) return;
    const auto i = static_cast<std::int32_t>(index);
    if (positionItem->type == EffectItemNumber::kTypeDisplayNumber) {
        const double number = std::floor(seconds * facts.frameRate + facts.firstNumber + 1e-9) - index;
        positionItem->setValue(number, i);
        return;
    }
    // Rounded up to the item's step; a time a hair above a step (floating noise of the frame arithmetic)
    // counts as that step.
    const double scale = positionItem->scale();
    double stored = std::ceil(seconds * scale - 1e-6);
    stored =
        std::clamp(stored, static_cast<double>(positionItem->minimum()), static_cast<double>(positionItem->maximum()));
    positionItem->setValue(stored / scale, i);
}

std::uint32_t InputMultiTrackMovieEffect::chosenTrack() const {
    const SourceFacts facts = sourceFacts(nullptr);
    if (!facts.playable || facts.trackCount <= 1 || !trackItem) return 0;
    // A saved value outside the file's tracks plays the nearest track there is.
    const std::int64_t wanted = std::max<std::int64_t>(trackItem->value, 0);
    return static_cast<std::uint32_t>(std::min<std::int64_t>(wanted, facts.trackCount - 1));
}

void InputMultiTrackMovieEffect::updateTrackVisibility() {
    if (!trackItem) return;
    if (const SourceFacts facts = sourceFacts(nullptr); facts.playable && facts.trackCount > 1) {
        trackItem->maximum = static_cast<std::int32_t>(facts.trackCount - 1);
        trackItem->hasControl = 1;
    } else {
        trackItem->maximum = 0;
        trackItem->hasControl = 0;
    }
}

void InputMultiTrackMovieEffect::readFileAudio(Cache::CacheService* cache, std::unique_ptr<Media::AudioBuffer>& out,
                                               const Render::RenderSection& section) const {
    out.reset();
    if (!cache || !fileItem) return;
    if (const SourceFacts facts = sourceFacts(section.scene); !facts.playable || !facts.hasAudio) return;
    out = readSourceAudio(cache, fileItem->path(), chosenTrack(), section, section.sampleRange);
}

void InputMultiTrackMovieEffect::requestFileAudio(Cache::CacheService* cache,
                                                  const Render::RenderSection& section) const {
    if (!cache || !fileItem) return;
    if (const SourceFacts facts = sourceFacts(section.scene); !facts.playable || !facts.hasAudio) return;
    requestSourceAudio(cache, fileItem->path(), chosenTrack(), section, section.sampleRange);
}

}  // namespace Effect
