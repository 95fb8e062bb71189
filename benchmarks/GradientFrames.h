#pragma once
// Frames for the codec and reader benchmarks: BGRA gradients with a pattern that moves by `step` a
// frame, so that every encoded frame differs and decoding does real work.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Bench {

inline std::vector<std::vector<std::uint8_t>> gradientFrames(int width, int height, int count, int step) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &bgra[(std::size_t(y) * width + x) * 4];
                p[0] = std::uint8_t(x * 255 / width);
                p[1] = std::uint8_t(y * 255 / height);
                p[2] = std::uint8_t((x ^ y) + f * step);
                p[3] = 255;
            }
        frames.push_back(std::move(bgra));
    }
    return frames;
}

}  // namespace Bench
