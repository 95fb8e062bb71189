#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "media/VectorMath.h"

namespace {

using Media::Float4;
using Media::Matrix4;

void expectNear(const Float4& actual, const Float4& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

Matrix4 rotationZ(float angle) {
    Matrix4 r = Matrix4::identity();
    r.m[0][0] = std::cos(angle);
    r.m[0][1] = std::sin(angle);
    r.m[1][0] = -std::sin(angle);
    r.m[1][1] = std::cos(angle);
    return r;
}

TEST(VectorMathTest, ProductAppliesTheLeftFactorFirst) {
    const Matrix4 move = Matrix4::translation(1, 0, 0);
    const Matrix4 scale = Matrix4::scaling(2, 2, 2);
    const Float4 origin{0, 0, 0, 1};
    expectNear(Media::transformVector4(origin, Media::multiplyMatrix(move, scale)), {2, 0, 0, 1});
    expectNear(Media::transformVector4(origin, Media::multiplyMatrix(scale, move)), {1, 0, 0, 1});
}

TEST(VectorMathTest, RowVectorsPutTheTranslationInRowThree) {
    const Matrix4 move = Matrix4::translation(3, -4, 5);
    expectNear(Media::transformVector4({1, 1, 1, 1}, move), {4, -3, 6, 1});
    // A direction (w = 0) is not moved.
    expectNear(Media::transformVector4({1, 1, 1, 0}, move), {1, 1, 1, 0});
    // Rotation by +90° about z turns +x into +y.
    expectNear(Media::transformVector4({1, 0, 0, 1}, rotationZ(std::numbers::pi_v<float> / 2)), {0, 1, 0, 1});
}

TEST(VectorMathTest, InverseTimesMatrixIsTheIdentity) {
    Matrix4 m = Media::multiplyMatrix(Media::multiplyMatrix(Matrix4::scaling(2, 3, 0.5f), rotationZ(0.7f)),
                                      Matrix4::translation(10, -20, 30));
    float determinant = 0;
    Media::invertMatrix(m, &determinant);
    EXPECT_NEAR(determinant, 3.0f, 1e-4f);  // the scale's volume; rotation and translation keep it

    m.m[0][3] = 0.001f;  // a perspective term, so that the last column is exercised too
    const Matrix4 inverse = Media::invertMatrix(m);
    const Matrix4 product = Media::multiplyMatrix(inverse, m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-4f) << i << "," << j;
}

TEST(VectorMathTest, SingularMatrixGivesNonFiniteValues) {
    Matrix4 flat = Matrix4::identity();
    flat.m[2][2] = 0;  // all-zero third row
    float determinant = 1;
    const Matrix4 inverse = Media::invertMatrix(flat, &determinant);
    EXPECT_EQ(determinant, 0.0f);
    bool anyNonFinite = false;
    for (const auto& row : inverse.m)
        for (float v : row) anyNonFinite |= !std::isfinite(v);
    EXPECT_TRUE(anyNonFinite);
}

TEST(VectorMathTest, StreamTransformHonoursStrides) {
    struct Record {
        Float4 point;
        Float4 other;
    };
    Record in[3] = {{{1, 0, 0, 1}, {9, 9, 9, 9}}, {{0, 1, 0, 1}, {9, 9, 9, 9}}, {{0, 0, 1, 1}, {9, 9, 9, 9}}};
    Float4 out[3];
    Media::transformVector4Stream(out, sizeof(Float4), &in[0].point, sizeof(Record), 3, Matrix4::translation(1, 2, 3));
    expectNear(out[0], {2, 2, 3, 1});
    expectNear(out[1], {1, 3, 3, 1});
    expectNear(out[2], {1, 2, 4, 1});
    // In place, tightly packed.
    Media::transformVector4Stream(out, out, 3, Matrix4::scaling(2, 2, 2));
    expectNear(out[2], {2, 4, 8, 1});
}

TEST(VectorMathTest, SinCosAgreesWithTheStandardFunctions) {
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        float angle;
        float sine;
        float cosine;
    };
    const Case cases[] = {{0, 0, 1},      {pi, 0, -1},      {-3 * pi / 4, -std::sqrt(0.5f), -std::sqrt(0.5f)},
                          {pi / 2, 1, 0}, {-pi / 2, -1, 0}, {7.5f, std::sin(7.5f), std::cos(7.5f)}};
    for (const Case& c : cases) {
        float s = 2, co = 2;
        Media::scalarSinCos(&s, &co, c.angle);
        EXPECT_NEAR(s, c.sine, 2e-6f) << c.angle;
        EXPECT_NEAR(co, c.cosine, 2e-6f) << c.angle;
    }
    // A sweep over several turns stays within single precision of the standard functions; far from 0 the
    // reduction of the angle itself loses the bits of a float.
    float worst = 0;
    for (float a = -20; a <= 20; a += 0.01f) {
        float s, co;
        Media::scalarSinCos(&s, &co, a);
        worst = std::max({worst, std::abs(s - std::sin(a)), std::abs(co - std::cos(a))});
    }
    EXPECT_LT(worst, 5e-6f);
    float s, co;
    Media::scalarSinCos(&s, &co, -100.25f);
    EXPECT_NEAR(s, std::sin(-100.25f), 2e-5f);
    EXPECT_NEAR(co, std::cos(-100.25f), 2e-5f);
}

TEST(VectorMathTest, SinCosOfAnyNumberStaysASineAndCosine) {
    // A script movement can hand in any angle. Up to 10^10 the results still agree with the standard
    // functions; beyond, where a float holds no fraction of a turn, they at least stay on the unit circle.
    for (const float angle : {1e5f, -3e6f, 1e8f, 1e9f, -1e10f}) {
        float s = 2, co = 2;
        Media::scalarSinCos(&s, &co, angle);
        EXPECT_NEAR(s, std::sin(static_cast<double>(angle)), 1e-5) << angle;
        EXPECT_NEAR(co, std::cos(static_cast<double>(angle)), 1e-5) << angle;
    }
    for (const float angle : {1e20f, -1e30f, std::numeric_limits<float>::max()}) {
        float s = 2, co = 2;
        Media::scalarSinCos(&s, &co, angle);
        EXPECT_NEAR(s * s + co * co, 1.0f, 1e-5f) << angle;
    }
    for (const float angle : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()}) {
        float s = 0, co = 0;
        Media::scalarSinCos(&s, &co, angle);
        EXPECT_TRUE(std::isnan(s) && std::isnan(co)) << angle;
    }
}

TEST(VectorMathTest, NormalisingGivesAUnitVectorAtAnyScale) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Media::Vector3 in;
        Media::Vector3 expected;
    };
    const Case cases[] = {
        {{3, 0, -4}, {0.6f, 0, -0.8f}},
        {{3e-30f, 0, -4e-30f}, {0.6f, 0, -0.8f}},  // squares underflow
        {{0, 1e-45f, 0}, {0, 1, 0}},               // the smallest float
        {{3e30f, 0, -4e30f}, {0.6f, 0, -0.8f}},    // squares overflow
        {{std::numeric_limits<float>::max(), 0, std::numeric_limits<float>::max()}, {0.70710678f, 0, 0.70710678f}},
        {{inf, 5, 0}, {1, 0, 0}},
        {{-inf, 0, inf}, {-0.70710678f, 0, 0.70710678f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{nan, 1, 0}, {0, 0, 0}},
        {{1, 2, nan}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Media::Vector3 r = Media::normaliseVector3(c.in);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i], c.expected[i], 1e-6f) << c.in[0] << "," << c.in[1] << "," << c.in[2] << " [" << i << "]";
    }
}

TEST(VectorMathTest, LookToMatrixStaysARotationForOddInput) {
    const Matrix4 reference = Media::lookToMatrix({0, 0, -10}, {0, 0, 1}, {0, 1, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Media::Vector3 direction;
        Media::Vector3 up;
    };
    // A very short or very long direction is the same direction; an up of NaN has no say, like an up
    // parallel to the view.
    const Case same[] = {{{0, 0, 1e-30f}, {0, 1, 0}}, {{0, 0, 1e30f}, {0, 1, 0}}, {{0, 0, 1}, {0, 1e-30f, 0}}};
    for (const Case& c : same) {
        const Matrix4 m = Media::lookToMatrix({0, 0, -10}, c.direction, c.up);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], reference.m[i][j], 1e-6f) << i << "," << j;
    }
    const Matrix4 m = Media::lookToMatrix({0, 0, -10}, {0, 0, 1}, {nan, 0, 0});
    const Float4 p = Media::transformVector4({1, 2, 3, 1}, m);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p.x << "," << p.y << "," << p.z;
    EXPECT_NEAR(p.z, 13, 1e-5f);  // still looking along +z from the eye
    EXPECT_NEAR(p.x * p.x + p.y * p.y, 5, 1e-4f);
}

}  // namespace
