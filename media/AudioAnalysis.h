#pragma once
// The analyses that turn audio into numbers for drawing: the 2048-point transform that the spectra share
// (the spectra themselves are Media::AudioBuffer::analyzeSpectrum and analyzeFourier) and the waveform
// overview of a media file, 128 columns of 8-bit minimum/maximum pairs per audio block, 128 = silence.
// No shared state: any thread may analyse; the waveform loader fills a waveform block by block while
// nothing else writes it.

#include <cstdint>

#include "media/AudioBuffer.h"
#include "system/AlignedBuffer.h"

namespace Media {

inline constexpr std::uint32_t kFftSize = 2048;
inline constexpr std::uint32_t kWaveformColumnsPerBlock = 128;

// In-place radix-2 complex transform of kFftSize points (bit-reversed input order first, no window).
void fft2048(float* re, float* im);

class WaveformBuffer {
public:
    System::AlignedBuffer data;  // two bytes a column: minimum, maximum
    std::int32_t columns = 0;

    // Sizes the waveform for a file of that many audio blocks (contents undefined until filled).
    void allocate(std::uint32_t blocks);

    // Fills the columns of block blockIndex from an audio block, or with zero bytes when block is null.
    // Nothing happens when those columns do not all exist.
    static void computePeaks(WaveformBuffer& waveform, const AudioBlockBuffer* block, std::uint32_t blockIndex);
};

}  // namespace Media
