#pragma once
// Vertex lists: CPU geometry that an object is drawn with instead of (or as) its full-size quad. A list
// holds quads (four corners in order around each) or triangles in one of the four vertex formats, binds
// the built-in vertex and pixel shader pair of a drawing mode, and uploads and draws itself.
//
// A caller binds a pair with setShaderFlat, setShaderDepthTest or setShaderDepthWrite and then calls draw
// (28-byte vertices), or binds setShaderLit and calls drawNormal (40-byte vertices, with face normals
// computed for lists that have none). A list without one whole primitive cannot be drawn: its draw
// throws the CreateBuffer error of a zero-byte vertex buffer.
//
// Drawing and binding use the immediate context: the video object worker thread only. The shared
// full-size quad (VertexListQuadPosUvCommon) is not guarded either. Filling and transforming lists is
// plain data and may happen anywhere the list's owner is.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/VectorMath.h"
#include "media/VertexFormat.h"
#include "platform/gpu/GpuTypes.h"

namespace Media {

class VertexList {
public:
    virtual ~VertexList();
    // Draws the whole primitives as 28-byte vertices (normals dropped).
    virtual void draw() = 0;
    // Draws them as 40-byte vertices (face normals computed for lists without normals).
    virtual void drawNormal() = 0;
    virtual void setShaderFlat() = 0;
    virtual void setShaderDepthTest() = 0;
    virtual void setShaderLit() = 0;
    virtual void setShaderDepthWrite() = 0;
    // A new empty list of the same class.
    virtual std::shared_ptr<VertexList> newInstance() const = 0;
    virtual bool empty() const = 0;
    // Appends the vertices of a list of the same vertex format, positions carried by matrix (row vectors,
    // divided by w), normals turned with them, alpha multiplied by alphaFactor. A list of another vertex
    // format appends nothing.
    virtual void appendTransformed(const std::shared_ptr<VertexList>& source, const Matrix4& matrix,
                                   float alphaFactor) = 0;
    // The largest distance of a vertex from the origin along x and along y (0, 0 for an empty list): what
    // an image composite must hold around the object's centre for a list drawn without an image.
    virtual std::array<float, 2> halfExtent() const = 0;
};

template <typename T>
class VertexListTemplate : public VertexList {
public:
    using Vertex = T;
    std::vector<T> vertices;

    bool empty() const override { return vertices.empty(); }
    void setShaderFlat() override;
    void setShaderDepthTest() override;
    void setShaderLit() override;
    void setShaderDepthWrite() override;
    void appendTransformed(const std::shared_ptr<VertexList>& source, const Matrix4& matrix,
                           float alphaFactor) override;
    std::array<float, 2> halfExtent() const override;
};

// Consecutive groups of four vertices form the quads; a remainder of one to three vertices is ignored.
template <typename T>
class VertexListQuadTemplate : public VertexListTemplate<T> {
public:
    using Flat = typename VertexTraits<T>::Flat;
    using Lit = typename VertexTraits<T>::Lit;

    void draw() override;
    void drawNormal() override;

    // What draw and drawNormal upload: the 28- or 40-byte vertices of all whole quads, as a triangle list
    // (six a quad) or, for exactly one quad, as a strip (four).
    std::vector<Flat> expandFlat(Platform::Gpu::PrimitiveTopology topology) const;
    std::vector<Lit> expandLit(Platform::Gpu::PrimitiveTopology topology) const;
};

// Consecutive groups of three vertices form the triangles; always drawn as a triangle list.
template <typename T>
class VertexListTriangleTemplate : public VertexListTemplate<T> {
public:
    using Flat = typename VertexTraits<T>::Flat;
    using Lit = typename VertexTraits<T>::Lit;

    void draw() override;
    void drawNormal() override;

    std::vector<Flat> expandFlat() const;
    std::vector<Lit> expandLit() const;
};

class VertexListQuadPosUv : public VertexListQuadTemplate<XYZ_UV> {
public:
    std::shared_ptr<VertexList> newInstance() const override;
};

// The one full-size quad of an object's image, shared by the whole program.
class VertexListQuadPosUvCommon : public VertexListQuadPosUv {
public:
    // Writes the shared instance as the quad of a width × height image centred on its origin, v growing
    // with y, and returns it.
    static std::shared_ptr<VertexListQuadPosUvCommon> setSize(std::uint32_t width, std::uint32_t height);
    static std::shared_ptr<VertexListQuadPosUvCommon> sharedInstance();
    // newInstance (inherited) gives a plain VertexListQuadPosUv: nothing else makes a shared quad.

    VertexListQuadPosUvCommon() { vertices.resize(4); }
};

class VertexListQuadPosColor : public VertexListQuadTemplate<XYZ_COL> {
public:
    std::shared_ptr<VertexList> newInstance() const override;
};
class VertexListTrianglePosUv : public VertexListTriangleTemplate<XYZ_UV> {
public:
    std::shared_ptr<VertexList> newInstance() const override;
};
class VertexListTrianglePosColor : public VertexListTriangleTemplate<XYZ_COL> {
public:
    std::shared_ptr<VertexList> newInstance() const override;
};
class VertexListQuadPosUvNorm : public VertexListQuadTemplate<XYZ_UV_NORM> {
public:
    std::shared_ptr<VertexList> newInstance() const override;
};
class VertexListQuadPosColorNorm : public VertexListQuadTemplate<XYZ_COL_NORM> {
public:
    std::shared_ptr<VertexList> newInstance() const override;
};
class VertexListTrianglePosUvNorm : public VertexListTriangleTemplate<XYZ_UV_NORM> {
public:
    std::shared_ptr<VertexList> newInstance() const override;
};
class VertexListTrianglePosColorNorm : public VertexListTriangleTemplate<XYZ_COL_NORM> {
public:
    std::shared_ptr<VertexList> newInstance() const override;
};

// The geometry rules behind the lists.
namespace Vertices {

// v divided by its length; a zero vector stays zero, an infinite one becomes NaN.
Float3 normalize(const Float3& v);
Float3 cross(const Float3& a, const Float3& b);

// The face normal of a triangle: normalize((p2 − p0) × (p1 − p0)).
Float3 triangleNormal(const Float3& p0, const Float3& p1, const Float3& p2);

// The face normal of a quad from the normals A and B of its two triangles; folded is set when A · B < 0
// (the quad is then split along its other diagonal).
Float3 quadNormal(const Float3& p0, const Float3& p1, const Float3& p2, const Float3& p3, bool* folded);

// The corner order of a quad's expansion: triangle list q0 q1 q3, q3 q1 q2; strip q0 q1 q3 q2.
template <typename V>
void expandQuad(const V& q0, const V& q1, const V& q2, const V& q3, Platform::Gpu::PrimitiveTopology topology, V* out) {
    if (topology == Platform::Gpu::PrimitiveTopology::TriangleStrip) {
        out[0] = q0, out[1] = q1, out[2] = q3, out[3] = q2;
    } else {
        out[0] = q0, out[1] = q1, out[2] = q3, out[3] = q3, out[4] = q1, out[5] = q2;
    }
}

}  // namespace Vertices

}  // namespace Media
