#pragma once
// Numeric helpers of the movement modes, the time-curve window and the script API.
// Thread-safe: pure functions; none of them fails.

namespace System::Math {

struct Point3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

// The parameter t at which the x coordinate of a cubic Bezier timing curve with the control x values
// x0..x3 reaches x: the target and the inner controls are normalised to the segment and clamped to 0..1,
// then at most 64 Newton steps run from t = the normalised target, stopping when the error is below the
// tolerance or the slope is exactly 0. The result is not clamped. A segment with x3 <= x0 gives 0.5. A
// normalised value that is not a number (NaN among the inputs, or a segment so long that it overflows)
// clamps to 0, so the result is always a number.
double solveCubicBezierX(double x0, double x1, double x2, double x3, double x, double tolerance);

// A cubic curve from p1 (ratio 0) to p2 (ratio 1) whose tangents follow the neighbours p0 and p3, scaled
// by the distances between the points. p1 when p1 and p2 coincide. The ratio is not clamped.
Point3 interpolatePoints(double ratio, const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3);

// The smoothing step of the random movement: b moved towards the middle of a and c by a share that grows
// with the spread; b itself while the spread measure is below 1.
double smoothMiddle(double a, double b, double c);

// The integer nearest to x (as a double), halves away from zero, for x the product of a decimal value and
// its scale: such a product misses a half by the value's binary error (1.005 * 100 is 100.49999999999999,
// 2.675 * 100 is 267.5), so one within a few units in the last place of a half counts as that half, and
// every decimal half rounds alike, as its text reads. NaN and infinities come back as they are.
double roundDecimalHalfAway(double x);
}  // namespace System::Math
