#pragma once
// The four vertex formats of the vertex lists, as the GPU reads them (little-endian 32-bit floats; the
// offsets are binding). Every format ends in a 16-byte payload of four floats (texture u, v, alpha and a
// spare float, or red, green, blue, alpha) that copying, expansion and normal computation move as it is.
// Thread-safe: plain values.

#include <cstddef>
#include <cstring>

namespace Media {

// Position and texture coordinate with an alpha: 28 bytes.
struct XYZ_UV {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0, alpha = 0;
    float spare = 0;  // read by no shader, written 0
};

// Position and colour: 28 bytes.
struct XYZ_COL {
    float x = 0, y = 0, z = 0;
    float r = 0, g = 0, b = 0, a = 0;
};

// Position, normal and texture coordinate with an alpha: 40 bytes.
struct XYZ_UV_NORM {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0, alpha = 0;
    float spare = 0;
};

// Position, normal and colour: 40 bytes.
struct XYZ_COL_NORM {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float r = 0, g = 0, b = 0, a = 0;
};

static_assert(sizeof(XYZ_UV) == 28 && offsetof(XYZ_UV, u) == 12 && offsetof(XYZ_UV, alpha) == 20);
static_assert(sizeof(XYZ_COL) == 28 && offsetof(XYZ_COL, r) == 12 && offsetof(XYZ_COL, a) == 24);
static_assert(sizeof(XYZ_UV_NORM) == 40 && offsetof(XYZ_UV_NORM, nx) == 12 && offsetof(XYZ_UV_NORM, u) == 24);
static_assert(sizeof(XYZ_COL_NORM) == 40 && offsetof(XYZ_COL_NORM, nx) == 12 && offsetof(XYZ_COL_NORM, r) == 24);

// What the list code needs to know of a format: its size, whether it carries a normal and a texture, where
// the payload starts and which payload float is the alpha.
template <typename T>
struct VertexTraits;

template <>
struct VertexTraits<XYZ_UV> {
    static constexpr bool kNormal = false, kTexture = true;
    static constexpr std::size_t kPayload = 12, kAlpha = 2;
    using Flat = XYZ_UV;
    using Lit = XYZ_UV_NORM;
};
template <>
struct VertexTraits<XYZ_COL> {
    static constexpr bool kNormal = false, kTexture = false;
    static constexpr std::size_t kPayload = 12, kAlpha = 3;
    using Flat = XYZ_COL;
    using Lit = XYZ_COL_NORM;
};
template <>
struct VertexTraits<XYZ_UV_NORM> {
    static constexpr bool kNormal = true, kTexture = true;
    static constexpr std::size_t kPayload = 24, kAlpha = 2;
    using Flat = XYZ_UV;
    using Lit = XYZ_UV_NORM;
};
template <>
struct VertexTraits<XYZ_COL_NORM> {
    static constexpr bool kNormal = true, kTexture = false;
    static constexpr std::size_t kPayload = 24, kAlpha = 3;
    using Flat = XYZ_COL;
    using Lit = XYZ_COL_NORM;
};

struct Float3 {
    float x = 0, y = 0, z = 0;
};

template <typename T>
Float3 positionOf(const T& v) {
    return {v.x, v.y, v.z};
}

template <typename T>
const float* payloadOf(const T& v) {
    return reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(&v) + VertexTraits<T>::kPayload);
}

template <typename T>
float* payloadOf(T& v) {
    return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(&v) + VertexTraits<T>::kPayload);
}

// A 28-byte vertex from any vertex of the same payload kind (the normal is dropped).
template <typename T>
typename VertexTraits<T>::Flat toFlat(const T& v) {
    typename VertexTraits<T>::Flat r;
    r.x = v.x, r.y = v.y, r.z = v.z;
    std::memcpy(payloadOf(r), payloadOf(v), 16);
    return r;
}

// A 40-byte vertex from any vertex of the same payload kind, with the given normal.
template <typename T>
typename VertexTraits<T>::Lit toLit(const T& v, const Float3& normal) {
    typename VertexTraits<T>::Lit r;
    r.x = v.x, r.y = v.y, r.z = v.z;
    r.nx = normal.x, r.ny = normal.y, r.nz = normal.z;
    std::memcpy(payloadOf(r), payloadOf(v), 16);
    return r;
}

}  // namespace Media
