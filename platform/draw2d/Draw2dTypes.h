#pragma once
// The value types of the 2-D drawing layer: points, rectangles, colours, 3 × 2 matrices and the enums of
// figures, strokes and bitmaps. They follow the records the drawing code was designed against, with our
// own names: coordinates are floats in device-independent pixels (one per pixel of the target), x to the
// right and y downwards, pixel centres at +0.5.
// Thread-safe: plain values.

#include <cmath>
#include <cstdint>

#include "platform/os/HResult.h"

namespace Platform::Draw2d {

using HResult = Platform::Os::HResult;
using Platform::Os::E_FAIL;
using Platform::Os::E_INVALIDARG;
using Platform::Os::E_OUTOFMEMORY;
using Platform::Os::failed;
using Platform::Os::S_OK;
using Platform::Os::succeeded;

// The layer's own failure codes beside the common ones of platform/os.
inline constexpr HResult E_WRONG_STATE = static_cast<HResult>(0x88990001);  // call out of order (begin/end, open/close)
inline constexpr HResult E_NOT_INITIALIZED = static_cast<HResult>(0x88990002);  // drawing without a target
inline constexpr HResult E_BAD_NUMBER = static_cast<HResult>(0x88990011);       // a NaN or infinite value

struct Point {
    float x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    float width = 0, height = 0;
};

// Left, top, right, bottom; right and bottom are exclusive edges.
struct Rect {
    float left = 0, top = 0, right = 0, bottom = 0;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct RoundedRect {
    Rect rect;
    float radiusX = 0, radiusY = 0;
};

struct Ellipse {
    Point center;
    float radiusX = 0, radiusY = 0;
};

// Straight (not premultiplied) red, green, blue, alpha in 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

// A 3 × 2 affine matrix for row vectors: (x, y) maps to (x·m11 + y·m21 + dx, x·m12 + y·m22 + dy).
struct Matrix {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    static Matrix identity() { return {}; }
    static Matrix translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Clockwise (on screen, y down) by the angle in degrees around the origin.
    static Matrix rotation(float degrees) {
        const double r = degrees * 3.14159265358979323846 / 180.0;
        const float c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
        return {c, s, -s, c, 0, 0};
    }
    Point apply(Point p) const { return {p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy}; }
    // This matrix first, then o.
    Matrix then(const Matrix& o) const {
        return {m11 * o.m11 + m12 * o.m21, m11 * o.m12 + m12 * o.m22,      m21 * o.m11 + m22 * o.m21,
                m21 * o.m12 + m22 * o.m22, dx * o.m11 + dy * o.m21 + o.dx, dx * o.m12 + dy * o.m22 + o.dy};
    }
    friend bool operator==(const Matrix&, const Matrix&) = default;
};

// Figures.
enum class FillMode { Alternate, Winding };
enum class FigureBegin { Filled, Hollow };
enum class FigureEnd { Open, Closed };
enum class SweepDirection { CounterClockwise, Clockwise };
enum class ArcSize { Small, Large };

struct ArcSegment {
    Point point;              // end point
    Size size;                // radii of the ellipse
    float rotationAngle = 0;  // of the ellipse's x axis, degrees clockwise
    SweepDirection sweepDirection = SweepDirection::Clockwise;
    ArcSize arcSize = ArcSize::Small;
};

struct QuadraticBezierSegment {
    Point point1;  // control point
    Point point2;  // end point
};

struct BezierSegment {
    Point point1, point2;  // control points
    Point point3;          // end point
};

// Strokes. Dash lengths are in units of the stroke width.
enum class CapStyle { Flat, Square, Round, Triangle };
enum class LineJoin { Miter, Bevel, Round, MiterOrBevel };
enum class DashStyle { Solid, Dash, Dot, DashDot, DashDotDot, Custom };

// Pixels and bitmaps.
// BoxAverage is meant for shrinking: each target pixel averages the source pixels it covers (a box
// filter), where Linear would sample two rows and columns and skip the rest.
enum class Interpolation { NearestNeighbor, Linear, BoxAverage };
enum class AntialiasMode { PerPrimitive, Aliased };

// Formats of drawing surfaces: 32-bit premultiplied B, G, R, A in memory order, or 8-bit alpha only.
enum class SurfaceFormat { Bgra32Premultiplied, A8 };

}  // namespace Platform::Draw2d
