#pragma once
// The vector and matrix conventions shared by placement, cameras, anchors, the preview, vertex lists and
// scripts: four-float vectors, 4 × 4 float matrices stored row by row, row vectors (p' = p · M, the
// translation in row 3), so that in a product the left factor acts first (object · group · camera).
// Angles are radians. Thread-safe: pure functions on values.

#include <array>
#include <cstddef>

namespace Media {

// A point has w = 1, a direction w = 0. 16-byte aligned where it is stored in a record.
struct alignas(16) Float4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Four rows of four floats (64 bytes).
struct alignas(16) Matrix4 {
    float m[4][4] = {};

    static Matrix4 identity();
    static Matrix4 translation(float x, float y, float z);
    static Matrix4 scaling(float x, float y, float z);

    const float* row(int i) const { return m[i]; }
};

// a · b: a point is carried by a first, then by b.
Matrix4 multiplyMatrix(const Matrix4& a, const Matrix4& b);

// The general inverse by cofactors divided by the determinant. A singular matrix is not detected and
// gives non-finite values; determinant (may be null) receives the determinant.
Matrix4 invertMatrix(const Matrix4& matrix, float* determinant = nullptr);
// The adjugate (transposed cofactors, the inverse times the determinant); determinant may be null.
Matrix4 adjugateMatrix(const Matrix4& matrix, float* determinant = nullptr);
// The inverse, or for a singular matrix (determinant 0) the adjugate: the inverse up to the missing
// factor, which is all a transform of normals that are normalised afterwards needs.
Matrix4 invertOrAdjugate(const Matrix4& matrix);

// p · m for one vector.
Float4 transformVector4(const Float4& p, const Matrix4& m);

// out[i] = in[i] · m for count vectors of four floats; strides in bytes. out may equal in.
void transformVector4Stream(Float4* out, std::size_t outStride, const Float4* in, std::size_t inStride,
                            std::size_t count, const Matrix4& m);
// The same with tightly packed vectors.
void transformVector4Stream(Float4* out, const Float4* in, std::size_t count, const Matrix4& m);

// Three-component vectors for directions and points of a look-at.
using Vector3 = std::array<float, 3>;

float dotVector3(const Vector3& a, const Vector3& b);
// a × b, right-handed.
Vector3 crossVector3(const Vector3& a, const Vector3& b);
// v of length 1, however short or long; a zero vector or one holding a NaN gives zero. Infinite
// components alone give the direction.
Vector3 normaliseVector3(const Vector3& v);
// The left-handed look-to matrix of an eye looking along direction with the given up: z axis the
// direction, x axis up × z, y axis z × x, each normalised, and the eye moved to the origin. An up parallel to
// the direction (a camera straight above or below its target) or without a direction (zero or NaN) takes
// (0, 0, 1) instead, and (0, 1, 0) when that is parallel too, so the matrix never collapses.
Matrix4 lookToMatrix(const Vector3& eye, const Vector3& direction, const Vector3& up);

// Rotations as unit quaternions (x, y, z, w).
using Quaternion = std::array<float, 4>;

// The Hamilton product a · b.
Quaternion multiplyQuaternion(const Quaternion& a, const Quaternion& b);
// The rotation by degrees about axis 0 (x), 1 (y) or 2 (z).
Quaternion axisAngleQuaternion(int axis, float degrees);
// The rotation matrix of a unit quaternion for row vectors (translation row and column as the identity's).
Matrix4 rotationMatrix(const Quaternion& q);

// Sine and cosine in single precision: the angle is reduced into −π/2..π/2 (the cosine changing sign when
// it is folded) and evaluated with an 11th-degree sine and a 10th-degree cosine polynomial. Any finite
// angle gives values within −1..1; an infinite one or NaN gives NaN for both.
void scalarSinCos(float* sine, float* cosine, float angle);

}  // namespace Media
