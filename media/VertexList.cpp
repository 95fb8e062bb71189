/*
 * Turns stored quad or triangle vertices into arrays ready for the GPU and passes them to the draw
 * helpers. A list is filled directly or through appendTransformed, a shader setter binds the pair
 * for the drawing mode, and draw or drawNormal then expands the stored vertices afresh and uploads
 * them, keeping nothing expanded between draws. Lists without normals get one per face from the
 * geometry functions while drawNormal runs. The concrete classes mainly fix the vertex format and
 * the grouping, while one shared quad is rewritten in place by setSize.
 */
#include "media/VertexList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "media/VertexListDraw.h"

namespace Media {

namespace Vertices {

Float3 normalize(const Float3& v) {
    const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    // The test is on the squared length, so a vector whose squares underflow, such as 1e-30 along
    // x, also comes back as zero instead of being divided by 0.
    if (lengthSquared == 0) return {0, 0, 0};
    // Squares overflow long before the components do: {2e19, 0, 0} gives 4e38, past the float
    // maximum of about 3.4e38, so a finite vector this long becomes NaN too.
    if (std::isinf(lengthSquared)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan};
    }
    const float length = std::sqrt(lengthSquared);
    return {v.x / length, v.y / length, v.z / length};
}

// Swapping a and b negates the result, so the argument order used by the two normal functions
// decides which side of a face its normal points to.
Float3 cross(const Float3& a, const Float3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

namespace {
Float3 minus(const Float3& a, const Float3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(const Float3& a, const Float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

// For p0 (0,0,0), p1 (1,0,0), p2 (0,1,0) this is (0,1,0) × (1,0,0) = (0,0,-1). A triangle with no
// area has a zero cross product and so a zero normal.
Float3 triangleNormal(const Float3& p0, const Float3& p1, const Float3& p2) {
    return normalize(cross(minus(p2, p0), minus(p1, p0)));
}

Float3 quadNormal(const Float3& p0, const Float3& p1, const Float3& p2, const Float3& p3, bool* folded) {
    // The two triangles meet along the diagonal p1 to p3, the same one expandQuad splits on. For
    // the unit square (0,0), (1,0), (1,1), (0,1) both a and b are (0,0,-1), so nothing is folded
    // and the normal is (0,0,-1).
    const Float3 a = cross(minus(p3, p0), minus(p1, p0));
    const Float3 b = cross(minus(p2, p3), minus(p1, p3));
    if (folded) *folded = dot(a, b) < 0;
    // a and b are added before normalizing, so the larger triangle weighs more in the shared
    // normal. If they cancel exactly, the normal is zero.
    return normalize({a.x + b.x, a.y + b.y, a.z + b.z});
}

}  // namespace Vertices

VertexList::~VertexList() = default;

// ---- shader pairs: texture kinds and colour kinds share their bodies ----

template <typename T>
void VertexListTemplate<T>::setShaderFlat() {
    // kTexture is a constant of the vertex format, so each instantiation has one fixed pair per
    // mode. The list does not record the choice, and neither draw nor drawNormal selects a pair.
    bindShaderPair(VertexTraits<T>::kTexture ? ShaderPair::TextureFlat : ShaderPair::ColorFlat);
}
template <typename T>
void VertexListTemplate<T>::setShaderDepthTest() {
    bindShaderPair(VertexTraits<T>::kTexture ? ShaderPair::TextureDepthTest : ShaderPair::ColorDepthTest);
}
template <typename T>
void VertexListTemplate<T>::setShaderLit() {
    bindShaderPair(VertexTraits<T>::kTexture ? ShaderPair::TextureLit : ShaderPair::ColorLit);
}
template <typename T>
void VertexListTemplate<T>::setShaderDepthWrite() {
    bindShaderPair(VertexTraits<T>::kTexture ? ShaderPair::TextureDepthWrite : ShaderPair::ColorDepthWrite);
}

template <typename T>
void VertexListTemplate<T>::appendTransformed(const std::shared_ptr<VertexList>& source, const Matrix4& matrix,
                                              float alphaFactor) {
    // Quad and triangle lists of one vertex format mix freely; other formats are not appended.
    const auto* from = dynamic_cast<const VertexListTemplate<T>*>(source.get());
    // A null source fails the cast as well and appends nothing.
    if (!from) return;
    const std::size_t count = from->vertices.size();  // the source may be this list
    // Room for the whole append at once. A list that is appended to again and again (a particle system
    // adds one copy of its template per particle) grows geometrically: reserving the exact size each time
    // would move the whole list on every append, quadratic in the particle count.
    const std::size_t needed = vertices.size() + count;
    // With 100 vertices in a full capacity of 100, appending 4 needs 104 and reserves 200.
    // Reserving may move the storage, which matters when the source is this list, so the loop
    // below reads through an index and holds no pointer into it.
    if (needed > vertices.capacity()) vertices.reserve(std::max(needed, vertices.capacity() * 2));
    auto carry = [&matrix](float x, float y, float z) {
        const Float4 p = transformVector4({x, y, z, 1}, matrix);
        return Float3{p.x / p.w, p.y / p.w, p.z / p.w};
    };
    for (std::size_t i = 0; i < count; ++i) {
        T v = from->vertices[i];
        const Float3 p = carry(v.x, v.y, v.z);
        if constexpr (VertexTraits<T>::kNormal) {
            // The normal is carried as the difference between two transformed points, so
            // translation drops out while rotation and scale remain. It is not normalized again: a
            // uniform scale of 2 turns a unit normal into one of length 2.
            const Float3 tip = carry(v.x + v.nx, v.y + v.ny, v.z + v.nz);
            v.nx = tip.x - p.x, v.ny = tip.y - p.y, v.nz = tip.z - p.z;
        }
        // The position is overwritten only now because the tip above is computed from the original
        // x, y and z.
        v.x = p.x, v.y = p.y, v.z = p.z;
        payloadOf(v)[VertexTraits<T>::kAlpha] *= alphaFactor;
        vertices.push_back(v);
    }
}

template <typename T>
std::array<float, 2> VertexListTemplate<T>::halfExtent() const {
    std::array<float, 2> extent = {0, 0};
    for (const T& v : vertices) {
        // The comparison is false for NaN, so a NaN coordinate leaves the extent as it was.
        // Vertices at (-3, 1) and (2, -4) give {3, 4}.
        extent[0] = std::max(extent[0], std::fabs(v.x));
        extent[1] = std::max(extent[1], std::fabs(v.y));
    }
    return extent;
}

// ---- quads ----

template <typename T>
std::vector<typename VertexListQuadTemplate<T>::Flat> VertexListQuadTemplate<T>::expandFlat(
    Platform::Gpu::PrimitiveTopology topology) const {
    // Integer division drops an incomplete quad: 11 vertices make 2 quads, which is 12 output
    // vertices as a triangle list.
    const std::size_t quads = this->vertices.size() / 4;
    const std::size_t per = topology == Platform::Gpu::PrimitiveTopology::TriangleStrip ? 4 : 6;
    std::vector<Flat> out(quads * per);
    for (std::size_t i = 0; i < quads; ++i) {
        const T* p = &this->vertices[4 * i];
        Vertices::expandQuad(toFlat(p[0]), toFlat(p[1]), toFlat(p[2]), toFlat(p[3]), topology, &out[per * i]);
    }
    return out;
}

template <typename T>
std::vector<typename VertexListQuadTemplate<T>::Lit> VertexListQuadTemplate<T>::expandLit(
    Platform::Gpu::PrimitiveTopology topology) const {
    const std::size_t quads = this->vertices.size() / 4;
    const std::size_t per = topology == Platform::Gpu::PrimitiveTopology::TriangleStrip ? 4 : 6;
    std::vector<Lit> out(quads * per);
    for (std::size_t i = 0; i < quads; ++i) {
        const T* p = &this->vertices[4 * i];
        if constexpr (VertexTraits<T>::kNormal) {
            // These vertices already have the lit format, so they are copied with their own
            // normals. No fold test is made and the split stays on the diagonal p1 to p3.
            Vertices::expandQuad(p[0], p[1], p[2], p[3], topology, &out[per * i]);
        } else {
            bool folded = false;
            const Float3 n =
                Vertices::quadNormal(positionOf(p[0]), positionOf(p[1]), positionOf(p[2]), positionOf(p[3]), &folded);
            // A folded quad is split along its other diagonal: triangles p1 p2 p0 and p0 p2 p3.
            const int order[2][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}};
            const int* o = order[folded ? 1 : 0];
            // All four corners receive the same face normal, which shades the quad flat. Rotating
            // the corner order by one moves the split to the other diagonal and keeps the winding.
            Vertices::expandQuad(toLit(p[o[0]], n), toLit(p[o[1]], n), toLit(p[o[2]], n), toLit(p[o[3]], n), topology,
                                 &out[per * i]);
        }
    }
    return out;
}

template <typename T>
void VertexListQuadTemplate<T>::draw() {
    // A strip is chosen only for exactly four vertices. Five to seven also hold one whole quad but
    // go through the triangle list, and an empty list reaches drawTriangleList with no vertices,
    // which throws.
    if (this->vertices.size() == 4) {
        drawSharedQuad(expandFlat(Platform::Gpu::PrimitiveTopology::TriangleStrip));
    } else {
        drawTriangleList(expandFlat(Platform::Gpu::PrimitiveTopology::TriangleList));
    }
}

template <typename T>
void VertexListQuadTemplate<T>::drawNormal() {
    if (this->vertices.size() == 4) {
        drawSharedQuad(expandLit(Platform::Gpu::PrimitiveTopology::TriangleStrip));
    } else {
        drawTriangleList(expandLit(Platform::Gpu::PrimitiveTopology::TriangleList));
    }
}

// ---- triangles ----

template <typename T>
std::vector<typename VertexListTriangleTemplate<T>::Flat> VertexListTriangleTemplate<T>::expandFlat() const {
    // Rounds down to whole triangles: 8 vertices give 8 / 3 * 3 = 6, and the last two are not
    // drawn.
    const std::size_t count = this->vertices.size() / 3 * 3;
    std::vector<Flat> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = toFlat(this->vertices[i]);
    return out;
}

template <typename T>
std::vector<typename VertexListTriangleTemplate<T>::Lit> VertexListTriangleTemplate<T>::expandLit() const {
    const std::size_t count = this->vertices.size() / 3 * 3;
    std::vector<Lit> out(count);
    for (std::size_t i = 0; i < count; i += 3) {
        const T* p = &this->vertices[i];
        if constexpr (VertexTraits<T>::kNormal) {
            out[i] = p[0], out[i + 1] = p[1], out[i + 2] = p[2];
        } else {
            // Each triangle gets its own normal, so neighbouring triangles are not smoothed into
            // one another.
            const Float3 n = Vertices::triangleNormal(positionOf(p[0]), positionOf(p[1]), positionOf(p[2]));
            out[i] = toLit(p[0], n), out[i + 1] = toLit(p[1], n), out[i + 2] = toLit(p[2], n);
        }
    }
    return out;
}

template <typename T>
void VertexListTriangleTemplate<T>::draw() {
    drawTriangleList(expandFlat());
}

template <typename T>
void VertexListTriangleTemplate<T>::drawNormal() {
    drawTriangleList(expandLit());
}

// The template bodies are in this source file, so other files can link only against the formats
// instantiated here. A new vertex format needs its own line for each of the three templates.
template class VertexListTemplate<XYZ_UV>;
template class VertexListTemplate<XYZ_COL>;
template class VertexListTemplate<XYZ_UV_NORM>;
template class VertexListTemplate<XYZ_COL_NORM>;
template class VertexListQuadTemplate<XYZ_UV>;
template class VertexListQuadTemplate<XYZ_COL>;
template class VertexListQuadTemplate<XYZ_UV_NORM>;
template class VertexListQuadTemplate<XYZ_COL_NORM>;
template class VertexListTriangleTemplate<XYZ_UV>;
template class VertexListTriangleTemplate<XYZ_COL>;
template class VertexListTriangleTemplate<XYZ_UV_NORM>;
template class VertexListTriangleTemplate<XYZ_COL_NORM>;

// ---- concrete classes ----

std::shared_ptr<VertexList> VertexListQuadPosUv::newInstance() const { return std::make_shared<VertexListQuadPosUv>(); }
// The class matters even when two lists share a vertex format, because it decides whether the
// vertices are later grouped by four or by three.
std::shared_ptr<VertexList> VertexListQuadPosColor::newInstance() const {
    return std::make_shared<VertexListQuadPosColor>();
}
std::shared_ptr<VertexList> VertexListTrianglePosUv::newInstance() const {
    return std::make_shared<VertexListTrianglePosUv>();
}
std::shared_ptr<VertexList> VertexListTrianglePosColor::newInstance() const {
    return std::make_shared<VertexListTrianglePosColor>();
}
std::shared_ptr<VertexList> VertexListQuadPosUvNorm::newInstance() const {
    return std::make_shared<VertexListQuadPosUvNorm>();
}
std::shared_ptr<VertexList> VertexListQuadPosColorNorm::newInstance() const {
    return std::make_shared<VertexListQuadPosColorNorm>();
}
std::shared_ptr<VertexList> VertexListTrianglePosUvNorm::newInstance() const {
    return std::make_shared<VertexListTrianglePosUvNorm>();
}
std::shared_ptr<VertexList> VertexListTrianglePosColorNorm::newInstance() const {
    return std::make_shared<VertexListTrianglePosColorNorm>();
}

std::shared_ptr<VertexListQuadPosUvCommon> VertexListQuadPosUvCommon::sharedInstance() {
    // Built on the first call. C++ makes that construction thread-safe, but not later writes to
    // the vertices.
    static const std::shared_ptr<VertexListQuadPosUvCommon> instance = std::make_shared<VertexListQuadPosUvCommon>();
    return instance;
}

std::shared_ptr<VertexListQuadPosUvCommon> VertexListQuadPosUvCommon::setSize(std::uint32_t width,
                                                                              std::uint32_t height) {
    const std::shared_ptr<VertexListQuadPosUvCommon> quad = sharedInstance();
    // Halving happens in float, so odd sizes stay centred: a width of 5 spans -2.5 to 2.5. An
    // image of 640 × 360 gets corners at ±320 and ±180.
    const float w = static_cast<float>(width) / 2, h = static_cast<float>(height) / 2;
    // The vertices are public, so the count is restored to four before the writes. That also keeps
    // the quad on the strip path in draw.
    quad->vertices.resize(4);
    quad->vertices[0] = {-w, -h, 0, 0, 0, 1, 0};
    quad->vertices[1] = {w, -h, 0, 1, 0, 1, 0};
    quad->vertices[2] = {w, h, 0, 1, 1, 1, 0};
    quad->vertices[3] = {-w, h, 0, 0, 1, 1, 0};
    // This is the shared object, not a copy: a later setSize changes the quad for everyone who
    // holds the pointer.
    return quad;
}

}  // namespace Media
