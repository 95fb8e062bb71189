#pragma once
// The passes the light filters (グロー, 発光, 閃光, 拡散光) build from the built-in shaders: the bright
// part of an image, a tint, the placing of one image into another and a constant fill. Their constants go
// through the built-in list's shared 16 bytes. Drawing thread only.

#include <array>
#include <cstddef>
#include <memory>

namespace Media {
class ResourceBuffer;
}

namespace Effect::LightPasses {

// Blend-state entries the filters combine with.
constexpr std::size_t kOver = 0;              // premultiplied over
constexpr std::size_t kMultiplyBySource = 8;  // target × source alpha
constexpr std::size_t kAdd = 12;              // colour added, alpha over
constexpr std::size_t kAddUnder = 13;         // colour added, alpha under
constexpr std::size_t kByTargetAlpha = 15;    // source × target alpha, the target dropped
constexpr std::size_t kCopy = 4;              // no blending

// The brightest a light filter makes its light (its strength times the pixel's colour): far past any
// display's white, and low enough that the passes adding up to seven lights or images stay within the half
// float's range, so that a strength a script moves far past the range gives no infinite pixel.
constexpr float kBrightestLight = 4096.0f;

// A new image of the input's size: k = max(Y − threshold, 0) × ratio; (min(k × rgb, limit), min(k, 1)).
std::unique_ptr<Media::ResourceBuffer> extractLight(Media::ResourceBuffer& input, float threshold, float ratio,
                                                    float limit);
// Every pixel of target becomes colour (premultiplied) drawn with the blend entry.
void fill(Media::ResourceBuffer& target, const std::array<float, 4>& colour, std::size_t blend);
// The light made the colour, in proportion to its alpha.
inline void tint(Media::ResourceBuffer& light, const std::array<float, 4>& colour) {
    fill(light, colour, kByTargetAlpha);
}
// Source drawn centred into target (offset ((S − T) / 2, toward zero), transparent outside the source).
void place(Media::ResourceBuffer& source, Media::ResourceBuffer& target, std::size_t blend);
// Source drawn into target at the source-to-target offset (T(x, y) = S(x + dx, y + dy)).
void placeAt(Media::ResourceBuffer& source, Media::ResourceBuffer& target, std::int32_t dx, std::int32_t dy,
             std::size_t blend);

}  // namespace Effect::LightPasses
