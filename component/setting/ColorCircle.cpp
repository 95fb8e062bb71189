/*
 * Computes the colour circle: layout turns a control size into a Geometry, and the image builders
 * and pointer functions take that same Geometry, so what is painted and what is hit agree.
 * buildImage writes the ring and ends with buildSquare, which can also run alone. hitZone tells
 * ring from square, then ringHue or squarePoint turns the point into values. The ring's angle is
 * worked out once for painting and once for reading, so the two formulas must change together.
 */
#include "component/setting/ColorCircle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "system/Color.h"

namespace Component::ColorCircle {

namespace {

std::int32_t nearest(double x) { return static_cast<std::int32_t>(std::round(x)); }

}  // namespace

std::int32_t clampBase(std::int32_t base) { return std::clamp(base, 0, 360); }

Geometry layout(std::int32_t w, std::int32_t h) {
    Geometry g;
    g.D = std::max(std::min(w, h) - 2, 0);
    g.T = g.D / 8;
    // 0.70710677 is 1/√2, the side of the largest square in a circle of diameter 1; the 4 taken
    // off keeps its corners clear of the ring. For 200 × 120: D = 118, T = 14, Q = floor(90 ×
    // 0.7071) - 4 = 59.
    g.Q = std::max(static_cast<std::int32_t>(std::floor((g.D - 2 * g.T) * 0.70710677)) - 4, 0);
    // A square of one pixel has no extent to map saturation and value over.
    if (g.Q < 2) g.Q = 0;
    if (g.Q == 0) g.D = 0, g.T = 0;
    g.offset = (g.D - g.Q) / 2;
    g.x0 = (w - g.D) / 2;
    g.y0 = (h - g.D) / 2;
    return g;
}

void buildImage(Media::ImageBuffer& image, const Geometry& g, float hue, std::int32_t base) {
    if (g.D <= 0) return;
    const auto D = static_cast<std::uint32_t>(g.D);
    if (image.width != D || image.height != D) image.allocate(D, D, D * 4);
    // Pixels off the ring are skipped below and must stay transparent.
    std::memset(image.data(), 0, image.size);
    base = clampBase(base);
    const float c = static_cast<float>(g.D) / 2;
    const float inner = c - static_cast<float>(g.T);
    for (std::int32_t y = 0; y < g.D; ++y) {
        std::uint8_t* row = image.row(static_cast<std::uint32_t>(y));
        for (std::int32_t x = 0; x < g.D; ++x) {
            const float dx = static_cast<float>(x) - c, dy = static_cast<float>(y) - c;
            const float r = std::hypot(dx, dy);
            if (r > c || r < inner || (dx == 0 && dy == 0)) continue;
            const double a = std::atan2(dx, dy);
            // h6 runs against the hue: it is 12 - base / 60 at the top and falls clockwise. With
            // base 60 the top pixel gives 11, so sector 5 with v = 0, which is yellow, hue 60°.
            const double h6 = (a + std::numbers::pi) * 3 / std::numbers::pi + (6 - base / 60.0);
            const double whole = std::floor(h6);
            const auto s = static_cast<std::int32_t>(((static_cast<std::int64_t>(whole) % 6) + 6) % 6);
            const std::int32_t v = nearest((h6 - whole) * 255);
            std::int32_t rgb[3] = {0, 0, 0};
            switch (s) {
                case 0:
                    rgb[0] = 255, rgb[1] = 0, rgb[2] = v;
                    break;
                case 1:
                    rgb[0] = 255 - v, rgb[1] = 0, rgb[2] = 255;
                    break;
                case 2:
                    rgb[0] = 0, rgb[1] = v, rgb[2] = 255;
                    break;
                case 3:
                    rgb[0] = 0, rgb[1] = 255, rgb[2] = 255 - v;
                    break;
                case 4:
                    rgb[0] = v, rgb[1] = 255, rgb[2] = 0;
                    break;
                default:
                    rgb[0] = 255, rgb[1] = 255 - v, rgb[2] = 0;
                    break;
            }
            // Both ring edges fade over one pixel: 0.4 pixels inside gives alpha 102, and the
            // channels are scaled by it because the image is premultiplied.
            std::int32_t alpha = nearest(std::min(r - inner, c - r) * 255.0);
            if (alpha < 255) {
                for (std::int32_t& channel : rgb) channel = channel * alpha / 255;
            } else {
                alpha = 255;
            }
            std::uint8_t* p = row + x * 4;
            for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(rgb[k]);
            p[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    buildSquare(image, g, hue);
}

void buildSquare(Media::ImageBuffer& image, const Geometry& g, float hue) {
    if (g.D <= 0 || image.width != static_cast<std::uint32_t>(g.D)) return;
    const System::Color::RGBA pure = System::Color::hsvToRgb(hue, 1, 1);
    const float channels[3] = {pure.red, pure.green, pure.blue};
    const double span = g.Q - 1;
    for (std::int32_t j = 0; j < g.Q; ++j) {
        std::uint8_t* row = image.row(static_cast<std::uint32_t>(g.offset + j));
        const double k = (g.Q - 1 - j) / span * 255;
        for (std::int32_t i = 0; i < g.Q; ++i) {
            const double t = i / span;
            std::uint8_t* p = row + (g.offset + i) * 4;
            // White at the left, the pure hue at the right, scaled by the row's value: a channel
            // of 0 halfway along the top row gives 127.5, stored as 128.
            for (int n = 0; n < 3; ++n)
                p[n] = static_cast<std::uint8_t>(std::clamp(nearest(k * ((channels[n] - 1) * t + 1)), 0, 255));
            p[3] = 255;
        }
    }
}

Zone hitZone(const Geometry& g, std::int32_t x, std::int32_t y) {
    if (g.D <= 0) return kNone;
    const std::int32_t px = x - g.x0, py = y - g.y0;
    const double c = g.D / 2.0;
    // dr and ds are the distances outside the ring band and the square, negative inside; the
    // smaller wins and a tie goes to the square.
    const std::int32_t dr =
        std::abs(static_cast<std::int32_t>(std::trunc(std::hypot(px - c, py - c))) - (g.D - g.T) / 2) - g.T / 2;
    const std::int32_t ds = std::max({g.offset - px, px - g.Q - g.offset, g.offset - py, py - g.Q - g.offset});
    if (dr >= 9 && ds >= 9) return kNone;
    return dr < ds ? kRing : kSquare;
}

bool ringHue(const Geometry& g, double x, double y, std::int32_t base, float& hue) {
    const double dx = x - g.x0 - g.D / 2.0, dy = y - g.y0 - g.D / 2.0;
    if (dx == 0 && dy == 0) return false;
    const double a = std::atan2(dx, -dy);
    // a is 0 at the top and grows clockwise; the added 1 keeps the sum positive before whole turns
    // are dropped. With base 60 the rightmost point gives 0.25 + 0.167 + 1, so hue 0.417.
    const double turn = a / (2 * std::numbers::pi) + clampBase(base) / 360.0 + 1;
    hue = static_cast<float>(turn - std::floor(turn));
    return true;
}

void squarePoint(const Geometry& g, double x, double y, float& saturation, float& value) {
    if (g.Q < 2) return;
    // Divides by Q - 1 as buildSquare does, so the last pixel reaches 1; the clamp lets a drag run
    // outside the square.
    const double span = g.Q - 1;
    saturation = static_cast<float>(std::clamp((x - g.x0 - g.offset) / span, 0.0, 1.0));
    value = static_cast<float>(std::clamp(1 - (y - g.y0 - g.offset) / span, 0.0, 1.0));
}

}  // namespace Component::ColorCircle
