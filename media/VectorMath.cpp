#include "media/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

namespace Media {

Matrix4 Matrix4::identity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

Matrix4 Matrix4::translation(float x, float y, float z) {
    Matrix4 r = identity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix4 Matrix4::scaling(float x, float y, float z) {
    Matrix4 r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    r.m[3][3] = 1;
    return r;
}

Matrix4 multiplyMatrix(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix4 adjugateMatrix(const Matrix4& matrix, float* determinant) {
    const float* a = &matrix.m[0][0];
    float inv[16];
    // Cofactors of the 4 × 4 matrix, laid out as the adjugate (the transposed cofactor matrix).
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];

    if (determinant) *determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4 r;
    for (int i = 0; i < 16; ++i) (&r.m[0][0])[i] = inv[i];
    return r;
}

Matrix4 invertMatrix(const Matrix4& matrix, float* determinant) {
    float det = 0;
    Matrix4 r = adjugateMatrix(matrix, &det);
    if (determinant) *determinant = det;
    const float reciprocal = 1.0f / det;
    for (int i = 0; i < 16; ++i) (&r.m[0][0])[i] *= reciprocal;
    return r;
}

Matrix4 invertOrAdjugate(const Matrix4& matrix) {
    float determinant = 0;
    const Matrix4 adjugate = adjugateMatrix(matrix, &determinant);
    if (determinant == 0) return adjugate;
    return invertMatrix(matrix);
}

Float4 transformVector4(const Float4& p, const Matrix4& m) {
    Float4 r;
    r.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0];
    r.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1];
    r.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2];
    r.w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3];
    return r;
}

void transformVector4Stream(Float4* out, std::size_t outStride, const Float4* in, std::size_t inStride,
                            std::size_t count, const Matrix4& m) {
    auto* dst = reinterpret_cast<std::uint8_t*>(out);
    const auto* src = reinterpret_cast<const std::uint8_t*>(in);
    for (std::size_t i = 0; i < count; ++i) {
        Float4 p;
        std::memcpy(&p, src + i * inStride, sizeof p);
        const Float4 r = transformVector4(p, m);
        std::memcpy(dst + i * outStride, &r, sizeof r);
    }
}

void transformVector4Stream(Float4* out, const Float4* in, std::size_t count, const Matrix4& m) {
    transformVector4Stream(out, sizeof(Float4), in, sizeof(Float4), count, m);
}

float dotVector3(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vector3 crossVector3(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vector3 normaliseVector3(const Vector3& v) {
    // A vector with no direction gives zero, which callers test for to take their fallback direction; a
    // NaN (a script can hand one in) must not slip past that test into a drag or a view matrix.
    if (std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2])) return {0, 0, 0};
    // The infinite components alone give the direction.
    if (std::isinf(v[0]) || std::isinf(v[1]) || std::isinf(v[2])) {
        const auto axis = [](float c) { return std::isinf(c) ? std::copysign(1.0f, c) : 0.0f; };
        return normaliseVector3({axis(v[0]), axis(v[1]), axis(v[2])});
    }
    // Scaled by the largest component first: the squares of a very short vector underflow to 0 (it came
    // back unnormalised) and those of a very long one overflow (it came back as zero).
    const float largest = std::max({std::abs(v[0]), std::abs(v[1]), std::abs(v[2])});
    if (!(largest > 0)) return {0, 0, 0};
    const Vector3 s = {v[0] / largest, v[1] / largest, v[2] / largest};
    const float length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    return {s[0] / length, s[1] / length, s[2] / length};
}

Matrix4 lookToMatrix(const Vector3& eye, const Vector3& direction, const Vector3& up) {
    const Vector3 z = normaliseVector3(direction);
    Vector3 x = normaliseVector3(crossVector3(up, z));
    const auto collapsed = [](const Vector3& v) { return v[0] == 0 && v[1] == 0 && v[2] == 0; };
    if (collapsed(x)) x = normaliseVector3(crossVector3({0, 0, 1}, z));
    // Looking along z itself with no usable up: +y is as good an up as any.
    if (collapsed(x)) x = normaliseVector3(crossVector3({0, 1, 0}, z));
    const Vector3 y = crossVector3(z, x);
    Matrix4 m = Matrix4::identity();
    for (std::size_t i = 0; i < 3; ++i) {
        m.m[i][0] = x[i];
        m.m[i][1] = y[i];
        m.m[i][2] = z[i];
    }
    m.m[3][0] = -dotVector3(x, eye);
    m.m[3][1] = -dotVector3(y, eye);
    m.m[3][2] = -dotVector3(z, eye);
    return m;
}

Quaternion multiplyQuaternion(const Quaternion& a, const Quaternion& b) {
    return {
        a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Quaternion axisAngleQuaternion(int axis, float degrees) {
    constexpr float kDegree = 0.017453292f;
    const float half = degrees * kDegree / 2;
    Quaternion q = {0, 0, 0, std::cos(half)};
    q[static_cast<std::size_t>(axis)] = std::sin(half);
    return q;
}

Matrix4 rotationMatrix(const Quaternion& q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Matrix4 r = Matrix4::identity();
    r.m[0][0] = 1 - 2 * y * y - 2 * z * z;
    r.m[0][1] = 2 * x * y + 2 * z * w;
    r.m[0][2] = 2 * x * z - 2 * y * w;
    r.m[1][0] = 2 * x * y - 2 * z * w;
    r.m[1][1] = 1 - 2 * x * x - 2 * z * z;
    r.m[1][2] = 2 * y * z + 2 * x * w;
    r.m[2][0] = 2 * x * z + 2 * y * w;
    r.m[2][1] = 2 * y * z - 2 * x * w;
    r.m[2][2] = 1 - 2 * x * x - 2 * y * y;
    return r;
}

void scalarSinCos(float* sine, float* cosine, float angle) {
    constexpr float kPi = 3.141592654f;
    constexpr float kHalfPi = 1.570796327f;

    // A script may hand in any number. Infinity and NaN have no sine, as with the standard functions.
    if (!std::isfinite(angle)) {
        *sine = *cosine = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    // angle = 2π · n + y with y in −π..π. The remainder is taken in double: in float the product 2π · n
    // loses the bits of y once the angle is a few turns away from 0, and far out y would not even land
    // in −π..π, where the polynomials give values well outside −1..1.
    float y = static_cast<float>(std::remainder(static_cast<double>(angle), 2.0 * std::numbers::pi));

    // Fold y into −π/2..π/2 keeping the sine; the cosine changes sign.
    float sign = 1.0f;
    if (y > kHalfPi) {
        y = kPi - y;
        sign = -1.0f;
    } else if (y < -kHalfPi) {
        y = -kPi - y;
        sign = -1.0f;
    }
    const float y2 = y * y;
    *sine =
        (((((-2.3889859e-08f * y2 + 2.7525562e-06f) * y2 - 0.00019840874f) * y2 + 0.0083333310f) * y2 - 0.16666667f) *
             y2 +
         1.0f) *
        y;
    const float p =
        ((((-2.6051615e-07f * y2 + 2.4760495e-05f) * y2 - 0.0013888378f) * y2 + 0.041666638f) * y2 - 0.5f) * y2 + 1.0f;
    *cosine = sign * p;
}

}  // namespace Media
