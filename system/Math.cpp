/*
 * Stateless numeric helpers for curves, smoothing and rounding. The clamp normalises the inputs of
 * the timing solver, and the distance weights the tangents of the point curve. The public
 * functions do not call one another, so callers may use them in any order.
 */
#include "system/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace System::Math {
namespace {

// A value that is not a number (an overflowed normalisation, a control value read as "nan") counts as 0, so
// that the solver starts from and returns a number.
double clampUnit(double v) { return !(v > 0) ? 0 : (v > 1 ? 1 : v); }

double distance(const Point3& a, const Point3& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

double solveCubicBezierX(double x0, double x1, double x2, double x3, double x, double tolerance) {
    const double range = x3 - x0;
    // The negated comparison also catches a NaN range, which returns 0.5 before any division.
    if (!(range > 0)) return 0.5;
    const double u = clampUnit((x - x0) / range);
    const double a = clampUnit((x1 - x0) / range);
    const double b = clampUnit((x2 - x0) / range);
    double t = u;
    for (int step = 0; step < 64; ++step) {
        const double s = 1 - t;
        // With the ends normalised to 0 and 1, the first control's term vanishes. For a = b = u =
        // 0.5, t = 0.5 gives 0.1875 + 0.1875 + 0.125 - 0.5 = 0.
        const double f = 3 * a * t * s * s + 3 * b * t * t * s + t * t * t - u;
        if (std::fabs(f) < tolerance) break;
        // The derivative of f by t; it must change together with f.
        const double d = (9 * t * t - 12 * t + 3) * a + (6 * t - 9 * t * t) * b + 3 * t * t;
        if (d == 0) break;
        t -= f / d;
    }
    return t;
}

Point3 interpolatePoints(double r, const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3) {
    const double d01 = distance(p0, p1);
    const double d12 = distance(p1, p2);
    const double d23 = distance(p2, p3);
    // Past this check d12 is positive, so neither denominator in the curve can be 0, even when an
    // outer point coincides with its neighbour.
    if (d12 == 0) return p1;
    const double s = 1 - r;
    const auto curve = [&](double v0, double v1, double v2, double v3) {
        // Each difference is weighted by the length of the other side. Evenly spaced values 0, 1,
        // 2, 3 give c1 = 1 + 2 / 4 = 1.5.
        const double c1 = v1 + ((v2 - v1) * d01 + (v1 - v0) * d12) / (2 * (d12 + d01));
        const double c2 = v2 - ((v3 - v2) * d12 + (v2 - v1) * d23) / (2 * (d23 + d12));
        return s * s * s * v1 + 3 * s * s * r * c1 + 3 * s * r * r * c2 + r * r * r * v2;
    };
    return {curve(p0.x, p1.x, p2.x, p3.x), curve(p0.y, p1.y, p2.y, p3.y), curve(p0.z, p1.z, p2.z, p3.z)};
}

double smoothMiddle(double a, double b, double c) {
    const double d = c - a;
    const double e = (b - c) * (b - c) + (a - b) * (a - b);
    const double s = d * d + e;
    // This also keeps three equal values from dividing 0 by 0.
    if (s < 1) return b;
    return b + (e * d / s) * 0.5;
}

double roundDecimalHalfAway(double x) {
    if (!std::isfinite(x)) return x;
    const double whole = std::trunc(x);
    const double fraction = std::abs(x - whole);
    const double tolerance = 4.0 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::abs(x));
    // The step takes its sign from x because whole is truncated towards zero: -2.5 gives -2 - 1 =
    // -3.
    if (std::abs(fraction - 0.5) <= tolerance) return whole + std::copysign(1.0, x);
    return std::round(x);
}

}  // namespace System::Math
