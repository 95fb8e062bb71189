/*
 * Serves spans of audio from one-second blocks held in one store. requestAudio and readAudio build
 * the same track name and map the span with mapPosition, so a request made first asks for the
 * blocks a later read needs. The read walks them through SourceCursor, which gets each block from
 * getBlock and feeds one of three loops, chosen by effective rate. File blocks are filled by
 * loadBlock from the store's callbacks, scene blocks by the audio worker through a reservation.
 */
#include "render/AudioCache.h"

#include <algorithm>
#include <cmath>

#include "edit/Scene.h"
#include "media/AudioBuffer.h"
#include "render/CacheHooks.h"
#include "render/Reservation.h"

namespace Cache {

namespace {

// Walks the source samples of one read from block to block.
class SourceCursor {
public:
    SourceCursor(AudioCache& cache, std::wstring name, std::uint32_t rate)
        : cache_(cache), name_(std::move(name)), rate_(rate) {}

    // False when the block is absent or ends before the start sample. left and right use block_
    // unchecked, so they need a true result from here or from advance.
    bool start(std::int64_t block, std::uint32_t sample) {
        blockIndex_ = block;
        block_ = fetch(block);
        sample_ = sample;
        return block_ && block_->samples > 0 && sample_ < block_->samples;
    }
    float left() const { return block_->getChannel(0)[sample_]; }
    float right() const { return block_->getChannel(1)[sample_]; }
    // Moves to the next source sample; false when it lies in a block that cannot be had.
    bool advance() {
        // Only rate_ samples make a full block and lead to the next. A shorter block ends the
        // source: with 30000 samples at rate 48000, the step to sample 30000 returns false.
        if (++sample_ >= rate_) {
            block_ = fetch(++blockIndex_);
            sample_ = 0;
        }
        return block_ && sample_ < block_->samples;
    }

private:
    std::shared_ptr<Media::AudioBlockBuffer> fetch(std::int64_t block) {
        // Key numbers are 32-bit; a block outside their range counts as absent instead of wrapping
        // to another.
        if (block < 0 || block > INT32_MAX) return nullptr;
        return cache_.getBlock({name_, static_cast<std::int32_t>(block)});
    }

    AudioCache& cache_;
    std::wstring name_;
    std::uint32_t rate_;
    std::int64_t blockIndex_ = 0;
    std::uint32_t sample_ = 0;
    std::shared_ptr<Media::AudioBlockBuffer> block_;
};

// Each fills out[0, n) and returns how many samples it wrote before the source ended.
std::uint32_t copyEqualRate(SourceCursor& source, float* left, float* right, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        // The cursor already stands on the first sample, so the step comes before each later one
        // and none follows the last.
        if (i > 0 && !source.advance()) return i;
        left[i] = source.left();
        right[i] = source.right();
    }
    return count;
}

// Blends neighbouring source samples a and b; phase, in 1/D of a source sample, is the distance to
// b and so the weight of a. From 24000 to 48000 with no remainder it is 48000 (a itself), then
// 24000 (the midpoint), then 0, where the pair moves on. E is below D, so one move per output is
// enough.
std::uint32_t resampleUp(SourceCursor& source, float* left, float* right, std::uint32_t count,
                         const AudioCache::Position& at, std::uint32_t destinationRate) {
    const auto d = static_cast<std::int64_t>(destinationRate);
    const auto e = static_cast<std::int64_t>(at.rate);
    float aL = source.left(), aR = source.right();
    if (!source.advance()) return 0;
    float bL = source.left(), bR = source.right();
    std::int64_t phase = d - static_cast<std::int64_t>(at.remainder);
    for (std::uint32_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(phase) / static_cast<float>(d);
        left[i] = (aL - bL) * t + bL;
        right[i] = (aR - bR) * t + bR;
        phase -= e;
        if (phase < 1) {
            phase += d;
            aL = bL;
            aR = bR;
            // Output i is already written, so it counts even though the next pair is missing.
            if (!source.advance()) return i + 1;
            bL = source.left();
            bR = source.right();
        }
    }
    return count;
}

// Each output averages E units of source; a source sample is D units long and phase is what is
// left of it. From 48000 to 32000 the first output takes 32000 units of sample 0 (weight 2/3) and
// 16000 of sample 1 (1/3), the second the other 16000 of sample 1 and all of sample 2.
std::uint32_t resampleDown(SourceCursor& source, float* left, float* right, std::uint32_t count,
                           const AudioCache::Position& at, std::uint32_t destinationRate) {
    const auto d = static_cast<std::int64_t>(destinationRate);
    const auto e = static_cast<std::int64_t>(at.rate);
    std::int64_t phase = d - static_cast<std::int64_t>(at.remainder);
    // The move to the next source sample waits until that sample is needed, so that the end of the source
    // right after the last output sample does not cut it.
    bool step = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        float sumL = 0.0f, sumR = 0.0f;
        std::int64_t remaining = e;
        while (remaining > 0) {
            if (step) {
                // An output whose area is only partly covered is not counted.
                if (!source.advance()) return i;
                step = false;
            }
            const std::int64_t take = std::min(remaining, phase);
            float vL = source.left(), vR = source.right();
            if (take != e) {
                const float weight = static_cast<float>(take) / static_cast<float>(e);
                vL *= weight;
                vR *= weight;
            }
            sumL += vL;
            sumR += vR;
            remaining -= take;
            phase -= take;
            if (phase == 0) {
                phase = d;
                step = true;
            }
        }
        left[i] = sumL;
        right[i] = sumR;
    }
    return count;
}

}  // namespace

// cacheSize is declared before store and so is ready here. A negative setting becomes 0, not a
// huge unsigned size.
AudioCache::AudioCache() : store(static_cast<std::uint64_t>(std::max(0, cacheSize.value()))) {}

// The load callbacks hold this, so the store is stopped while all members still exist.
AudioCache::~AudioCache() { store.stop(); }

// A second of stereo at 48000 is charged 2 * 48000 * 4 = 384000 bytes; a channel count other than
// 2 is charged as one.
std::uint64_t AudioCache::chargedBytes(const Media::AudioBlockBuffer& block) {
    const std::uint64_t channels = block.channels == 2 ? 2 : 1;
    return channels * std::uint64_t(block.samples) * 4;
}

// Works in whole units of 1/D of a source sample, so long positions gather no rounding error.
// Position 48001 at D 48000 from a 44100 source gives n = 2116844100, hence source sample 44100
// with remainder 44100: block 1, sample 0. A negative speed maps like its absolute value and only
// sets reverse.
AudioCache::Position AudioCache::mapPosition(std::uint64_t position, std::uint32_t destinationRate,
                                             std::uint32_t sourceRate, double offset, double speed) {
    Position result;
    const std::uint64_t s = sourceRate;
    result.rate = speed == 1.0 ? s : static_cast<std::uint64_t>(std::llabs(std::llround(double(s) * speed)));
    std::uint64_t n = result.rate * position;
    if (offset != 0.0) {
        // One second of offset is D * S units. A start before the source is clamped to its first
        // sample, not delayed by silence.
        const std::uint64_t ds = std::uint64_t(destinationRate) * s;
        const long long start = std::llround(double(ds) * offset) + static_cast<long long>(n);
        n = start > 0 ? static_cast<std::uint64_t>(start) : 0;
    }
    if (destinationRate == 0 || s == 0) return result;
    const std::uint64_t q = n / destinationRate;
    result.remainder = n % destinationRate;
    result.block = static_cast<std::int64_t>(q / s);
    result.sample = static_cast<std::uint32_t>(q % s);
    result.reverse = speed < 0.0;
    return result;
}

std::uint32_t AudioCache::getSampleRate(const std::wstring& name) {
    if (isSceneName(name)) {
        const std::shared_ptr<Edit::Scene> scene = getSceneFromName(name);
        return scene && scene->audioRate > 0 ? static_cast<std::uint32_t>(scene->audioRate) : 0;
    }
    const std::shared_ptr<MediaFile> file = CacheHooks::instance().openFile(name, CacheHooks::kAudio);
    return file ? file->sampleRate : 0;
}

void AudioCache::requestAudio(const std::wstring& file, std::uint32_t track, Range range, std::uint32_t count,
                              double offset, double speed) {
    const std::wstring name = makeTrackName(file, track);
    const std::uint32_t rate = getSampleRate(name);
    if (rate == 0) return;
    const std::int64_t first = mapPosition(range.position, range.rate, rate, offset, speed).block;
    // Maps the position just past the span, so the sample that interpolation reads ahead is
    // covered too: 48000 samples from 0 at equal rates of 48000 request blocks 0 and 1.
    const std::int64_t last = mapPosition(range.position + count, range.rate, rate, offset, speed).block;
    const bool scene = isSceneName(name);
    std::shared_ptr<Edit::Scene> sceneRecord = scene ? getSceneFromName(name) : nullptr;
    for (std::int64_t b = first; b <= last && b <= INT32_MAX; ++b) {
        const AudioCacheKey key{name, static_cast<std::int32_t>(b)};
        if (!scene) {
            store.request(key, [this, key] { loadBlock(key); });
            continue;
        }
        // Never waits: a block already reserved is being mixed by this very walk or one enclosing it (a
        // scene that shows itself), and would only complete after the wait.
        if (!sceneRecord || !store.reserve(key)) continue;
        using AudioReservation = Reservation<Store, AudioCacheKey, Media::AudioBlockBuffer>;
        // The completion callback shares the reservation. The hook's result can be ignored: a
        // callback dropped uncalled ends the key empty.
        auto reservation = std::make_shared<AudioReservation>(store, key, &AudioCache::chargedBytes);
        CacheHooks::instance().createSceneAudioBlock(sceneRecord, key.number,
                                                     AudioReservation::completion(reservation));
    }
}

std::shared_ptr<Media::AudioBlockBuffer> AudioCache::getBlock(const AudioCacheKey& key) {
    // A scene's block is looked up without waiting: the audio object thread that reads it ran the block's
    // mix in tasks queued before its own, and one still pending is the mix that encloses the reader.
    if (isSceneName(key.name)) return store.find(key);
    return store.get(key, [this, key] { loadBlock(key); });
}

std::unique_ptr<Media::AudioBuffer> AudioCache::readAudio(const std::wstring& file, std::uint32_t track, Range range,
                                                          std::uint32_t count, double offset, double speed) {
    const std::wstring name = makeTrackName(file, track);
    const std::uint32_t rate = getSampleRate(name);
    if (rate == 0) return nullptr;
    auto out = std::make_unique<Media::AudioBuffer>();
    out->allocate(count, 2);
    out->clear();
    const Position at = mapPosition(range.position, range.rate, rate, offset, speed);
    // The buffer is already silent, so each early return yields silence of full length. An
    // effective rate of 0 comes from speed 0 or one that rounds to it.
    if (at.rate == 0 || range.rate == 0 || count == 0) return out;
    SourceCursor source(*this, name, rate);
    if (!source.start(at.block, at.sample)) return out;
    float* left = out->getChannel(0);
    float* right = out->getChannel(1);
    std::uint32_t written = 0;
    // The effective rate decides, not the file's own: 44100 at speed 2 is 88200 and is averaged
    // down to 48000.
    if (at.rate == range.rate)
        written = copyEqualRate(source, left, right, count);
    else if (at.rate < range.rate)
        written = resampleUp(source, left, right, count, at, range.rate);
    else
        written = resampleDown(source, left, right, count, at, range.rate);
    // Only the written part is turned round, so a read cut short keeps its silence at the end.
    if (at.reverse) {
        std::reverse(left, left + written);
        std::reverse(right, right + written);
    }
    out->clearFrom(written);
    return out;
}

void AudioCache::clearSceneAudio() {
    store.removeIf([](const AudioCacheKey& key) { return isSceneName(key.name); });
}

// Completes the key only when a block was read; without a file, with a negative number or after an
// empty read it returns without completing it.
void AudioCache::loadBlock(const AudioCacheKey& key) {
    const std::shared_ptr<MediaFile> file = CacheHooks::instance().openFile(key.name, CacheHooks::kAudio);
    if (!file || key.number < 0) return;
    std::shared_ptr<Media::AudioBlockBuffer> block = file->readAudio(static_cast<std::uint32_t>(key.number));
    if (block) store.complete(key, block, chargedBytes(*block));
}

}  // namespace Cache
