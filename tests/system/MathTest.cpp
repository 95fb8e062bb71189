#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "system/Math.h"

namespace {

using System::Math::Point3;

// x(t) of the normalised curve, to check a solution independently of the solver.
double bezierX(double a, double b, double t) {
    const double s = 1 - t;
    return 3 * a * t * s * s + 3 * b * t * t * s + t * t * t;
}

TEST(Math, BezierSolverFindsTheParameterOfX) {
    // Linear in t: the start value already solves it, exactly.
    for (double x : {0.0, 0.1, 0.37, 0.5, 0.999, 1.0}) {
        EXPECT_EQ(System::Math::solveCubicBezierX(0, 1.0 / 3, 2.0 / 3, 1, x, 1e-6), x) << x;
    }
    EXPECT_EQ(System::Math::solveCubicBezierX(2, 2.5, 2.5, 2, 2.2, 1e-6), 0.5);  // x3 == x0
    EXPECT_EQ(System::Math::solveCubicBezierX(3, 2.5, 2.5, 2, 2.2, 1e-6), 0.5);  // x3 < x0
    EXPECT_EQ(System::Math::solveCubicBezierX(0, 0.2, 0.8, 1, -5, 1e-6), 0.0);   // below the start
    EXPECT_NEAR(System::Math::solveCubicBezierX(0, 0.2, 0.8, 1, 7, 1e-6), 1.0, 1e-6);

    struct Case {
        double x0, x1, x2, x3, x;
    };
    const Case cases[] = {
        {0, 0.42, 0.58, 1, 0.3}, {0, 0.42, 0.58, 1, 0.8}, {0, 0.9, 0.1, 1, 0.5},
        {10, 12, 18, 20, 11},    {0, 0, 1, 1, 0.25},      {0, 2, -1, 1, 0.6},  // inner controls clamped
    };
    for (const auto& c : cases) {
        const double range = c.x3 - c.x0;
        const double a = std::clamp((c.x1 - c.x0) / range, 0.0, 1.0);
        const double b = std::clamp((c.x2 - c.x0) / range, 0.0, 1.0);
        const double t = System::Math::solveCubicBezierX(c.x0, c.x1, c.x2, c.x3, c.x, 1e-6);
        EXPECT_NEAR(bezierX(a, b, t), (c.x - c.x0) / range, 1e-6) << "x " << c.x << " a " << a << " b " << b;
        EXPECT_GE(t, -1e-6);
        EXPECT_LE(t, 1 + 1e-6);
    }
}

// Inputs that are not numbers, or a segment so long that its normalisation overflows, still give a number:
// the solver's result feeds curve points and item values directly.
TEST(Math, BezierSolverReturnsANumberForInputsThatAreNone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x0, x1, x2, x3, x;
        const char* what;
    };
    const Case cases[] = {
        {0, nan, 0.5, 1, 0.5, "first inner control NaN"},
        {0, 0.2, nan, 1, 0.5, "second inner control NaN"},
        {0, 0.2, 0.5, 1, nan, "target NaN"},
        {-inf, 0.2, 0.5, 1, 0.5, "start at minus infinity"},
        {-1e308, -inf, 1e308, 1e308, 0.5, "a segment whose length overflows"},
    };
    for (const auto& c : cases) {
        const double t = System::Math::solveCubicBezierX(c.x0, c.x1, c.x2, c.x3, c.x, 1e-6);
        EXPECT_TRUE(std::isfinite(t)) << c.what << ": " << t;
    }
    // A NaN inner control counts as 0: the curve with that control at the start.
    EXPECT_NEAR(System::Math::solveCubicBezierX(0, nan, 0.5, 1, 0.3, 1e-6),
                System::Math::solveCubicBezierX(0, 0, 0.5, 1, 0.3, 1e-6), 1e-12);
}

TEST(Math, BezierSolverStopsAtAFlatSlope) {
    // a = b = 0 with t = 0: the slope is 0 at the start, so the start value comes back unchanged.
    EXPECT_EQ(System::Math::solveCubicBezierX(0, 0, 0, 1, 0, 0), 0.0);
}

TEST(Math, InterpolatePointsRunsFromP1ToP2) {
    const Point3 p0{0, 0, 0}, p1{1, 0, 0}, p2{2, 1, 0}, p3{4, 1, 1};
    const auto expectPoint = [](const Point3& actual, const Point3& expected, const char* what) {
        EXPECT_NEAR(actual.x, expected.x, 1e-12) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-12) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-12) << what;
    };
    expectPoint(System::Math::interpolatePoints(0, p0, p1, p2, p3), p1, "ratio 0");
    expectPoint(System::Math::interpolatePoints(1, p0, p1, p2, p3), p2, "ratio 1");
    expectPoint(System::Math::interpolatePoints(0.7, p0, p1, p1, p3), p1, "p1 == p2");
    expectPoint(System::Math::interpolatePoints(0.5, p1, p1, p1, p1), p1, "all equal");

    // Evenly spaced points on a line stay on it, at the middle for the ratio 0.5.
    expectPoint(System::Math::interpolatePoints(0.5, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}), {1.5, 1.5, 1.5},
                "line");

    // Hand-computed: d01 = 1, d12 = sqrt 2, d23 = sqrt 5 along x; one coordinate shown.
    const double d01 = 1, d12 = std::sqrt(2.0), d23 = std::sqrt(5.0);
    const double c1 = 1 + ((2 - 1) * d01 + (1 - 0) * d12) / (2 * (d12 + d01));
    const double c2 = 2 - ((4 - 2) * d12 + (2 - 1) * d23) / (2 * (d23 + d12));
    const double r = 0.25, s = 0.75;
    const double x = s * s * s * 1 + 3 * s * s * r * c1 + 3 * s * r * r * c2 + r * r * r * 2;
    EXPECT_NEAR(System::Math::interpolatePoints(r, p0, p1, p2, p3).x, x, 1e-12);
    // The end neighbours coinciding with the ends does not divide by zero.
    const Point3 m = System::Math::interpolatePoints(0.5, p1, p1, p2, p2);
    EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z));
    expectPoint(m, {1.5, 0.5, 0}, "neighbours at the ends");
}

TEST(Math, SmoothMiddle) {
    struct Case {
        double a, b, c, expected;
    };
    const Case cases[] = {
        {0, 0.5, 0.5, 0.5},  // s = 0.5 is below 1: b
        {0, 0, 2, 0.5},      // d = 2, e = 4, s = 8: 0 + 4 * 2 / 8 / 2
        {0, 10, 0, 10},      // d = 0: no move
        {4, 0, 0, 0 + (16.0 * -4 / 32) * 0.5},
        {0.5, 0.1, 0.2, 0.1},  // s = 0.26: b
        {0.9, 0.1, 0.2, 0.1 + (0.65 * -0.7 / 1.14) * 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(System::Math::smoothMiddle(c.a, c.b, c.c), c.expected) << c.a << "," << c.b << "," << c.c;
    }
}

}  // namespace
