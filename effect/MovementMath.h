#pragma once
// Arithmetic shared by the movement modes. Header-only and allocation-free: the modes run per frame.

#include <cmath>
#include <cstdint>

#include "effect/EffectItemNumber.h"

namespace Effect::MovementMath {

// The cubic Bezier with control values a, b, c, d at parameter u. An infinite u (a time from a script far
// beyond the object) gives the curve's limit there, where the Bernstein form would subtract infinities: the
// highest power with a non-zero coefficient decides its sign, and a curve of one value keeps that value.
inline double bezier(double a, double b, double c, double d, double u) {
    if (std::isinf(u)) {
        const double powers[3] = {d - a + 3.0 * (b - c), 3.0 * (a - 2.0 * b + c), 3.0 * (b - a)};
        for (int k = 0; k < 3; ++k) {
            if (powers[k] == 0.0) continue;
            const bool oddPower = k != 1;
            const bool positive = (powers[k] > 0.0) == (u > 0.0 || !oddPower);
            return positive ? HUGE_VAL : -HUGE_VAL;
        }
        return a;
    }
    const double s = 1.0 - u;
    return a * s * s * s + 3.0 * b * u * s * s + 3.0 * c * u * u * s + d * u * u * u;
}

// The straight line from a to b at fraction u, or with easing the cubic whose control values are a (ease
// in) or b (ease out) in place of the midpoint, so the section starts or ends with zero speed.
// A section between equal values stays at that value at any time, an infinite one included.
inline double linear(double a, double b, double u, bool easeIn, bool easeOut) {
    if (!easeIn && !easeOut) return a == b ? a : a + (b - a) * u;
    const double m = (a + b) / 2.0;
    return bezier(a, easeIn ? a : m, easeOut ? b : m, b, u);
}

// Up to three coordinates of a point: the item's own and those of its linked-group partners.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator*(double k) const { return {x * k, y * k, z * k}; }
    // The Euclidean length. Coordinates are bounded by the 32-bit stored values, so the plain square root
    // needs none of the overflow care of std::hypot, and costs a fraction of it per frame.
    double length() const { return std::sqrt(x * x + y * y + z * z); }
};

// The coordinate items of an item in space: the item, then its partners (the item itself standing in for
// a partner with another movement or other flags); null for a coordinate the item does not have.
struct Coordinates {
    const EffectItemNumber* axis[3] = {nullptr, nullptr, nullptr};

    explicit Coordinates(const EffectItemNumber& item) {
        axis[0] = &item;
        const std::int32_t dimensions = item.groupDimensions();
        if (dimensions >= 2) axis[1] = &item.getGroupSibling(1);
        if (dimensions >= 3) axis[2] = &item.getGroupSibling(2);
    }
    // Point k of every coordinate, clamped; 0 for a missing coordinate.
    Vec3 point(std::int64_t k) const {
        return {axis[0]->pointValue(k), axis[1] ? axis[1]->pointValue(k) : 0.0, axis[2] ? axis[2]->pointValue(k) : 0.0};
    }
};

}  // namespace Effect::MovementMath
