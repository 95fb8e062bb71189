#pragma once
// The media facts of one file, "/m/ten.avi": 10 seconds of 30 fps video with 48 kHz sound. No other path
// opens.

#include <cstdint>
#include <string>

#include "effects/InputMovieEffect.h"

namespace Test {

class TenSecondFile : public Effect::InputFileLookup {
public:
    bool findInputFile(const std::wstring& path, std::uint32_t, Effect::InputFileFacts& out) const override {
        if (path != L"/m/ten.avi") return false;
        out.video = out.audio = true;
        out.frameCount = 300;
        out.rate = 30;
        out.scale = 1;
        out.sampleCount = 480000;
        out.sampleRate = 48000;
        return true;
    }
};

}  // namespace Test
