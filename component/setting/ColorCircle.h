#pragma once
// The colour circle of the colour window: a hue ring around a saturation/value square, its geometry for a
// control size, its image and what a pointer over it means. The hue at the top of the ring is the base
// angle (whole degrees, clamped to 0..360), growing clockwise.
//
// A square under 2 pixels counts as none (Q = 0): nothing is drawn and nothing is hit, so the square's
// mapping never divides by zero. Pure functions; any thread.

#include <cstdint>

#include "media/ImageBuffer.h"

namespace Component::ColorCircle {

struct Geometry {
    std::int32_t D = 0;       // diameter (0: nothing to draw or hit)
    std::int32_t T = 0;       // ring thickness
    std::int32_t Q = 0;       // side of the inner square
    std::int32_t offset = 0;  // the square's place inside the D × D image
    std::int32_t x0 = 0, y0 = 0;
};

enum Zone : std::int32_t { kNone = 0, kRing = 1, kSquare = 2 };

Geometry layout(std::int32_t w, std::int32_t h);
std::int32_t clampBase(std::int32_t base);

// The ring and the square of the hue into a premultiplied R8G8B8A8 image of D × D pixels.
void buildImage(Media::ImageBuffer& image, const Geometry& g, float hue, std::int32_t base);
// Only the square of an image buildImage made for the same geometry: the ring does not depend on the hue,
// so a ring drag repaints the square alone.
void buildSquare(Media::ImageBuffer& image, const Geometry& g, float hue);

// The zone under a pointer at control coordinates (x, y): within 8 pixels of the ring or the square.
Zone hitZone(const Geometry& g, std::int32_t x, std::int32_t y);

// The hue of a ring point (control coordinates); false at the exact centre.
bool ringHue(const Geometry& g, double x, double y, std::int32_t base, float& hue);
// Saturation and value of a square point (control coordinates), each clamped to 0..1.
void squarePoint(const Geometry& g, double x, double y, float& saturation, float& value);

}  // namespace Component::ColorCircle
