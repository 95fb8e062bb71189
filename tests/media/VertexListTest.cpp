#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>
#include <vector>

#include "media/VertexList.h"

namespace {

using namespace Media;
using Platform::Gpu::PrimitiveTopology;

XYZ_UV uv(float x, float y, float z, float u = 0, float v = 0, float alpha = 1) { return {x, y, z, u, v, alpha, 0}; }

// Corner i of a list is recognisable by its u value (i + 1).
std::vector<float> cornerIds(const std::vector<XYZ_UV>& v) {
    std::vector<float> ids;
    for (const auto& p : v) ids.push_back(p.u);
    return ids;
}

template <typename V>
void expectNormal(const V& v, float x, float y, float z) {
    EXPECT_NEAR(v.nx, x, 1e-6f);
    EXPECT_NEAR(v.ny, y, 1e-6f);
    EXPECT_NEAR(v.nz, z, 1e-6f);
}

TEST(VertexListTest, QuadsExpandToStripOrTriangleList) {
    VertexListQuadPosUv list;
    for (int i = 0; i < 8; ++i) list.vertices.push_back(uv(float(i), 0, 0, float(i + 1)));
    EXPECT_EQ(cornerIds(list.expandFlat(PrimitiveTopology::TriangleList)),
              (std::vector<float>{1, 2, 4, 4, 2, 3, 5, 6, 8, 8, 6, 7}));

    list.vertices.resize(4);
    EXPECT_EQ(cornerIds(list.expandFlat(PrimitiveTopology::TriangleStrip)), (std::vector<float>{1, 2, 4, 3}));

    list.vertices.resize(7);  // one whole quad and a remainder that is ignored
    list.vertices[4] = list.vertices[5] = list.vertices[6] = uv(9, 9, 9, 99);
    EXPECT_EQ(list.expandFlat(PrimitiveTopology::TriangleList).size(), 6u);

    list.vertices.resize(3);
    EXPECT_TRUE(list.expandFlat(PrimitiveTopology::TriangleList).empty());

    VertexListTrianglePosUv triangles;
    for (int i = 0; i < 7; ++i) triangles.vertices.push_back(uv(float(i), 0, 0, float(i + 1)));
    EXPECT_EQ(cornerIds(triangles.expandFlat()), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(VertexListTest, FaceNormalsOfListsWithoutNormals) {
    VertexListQuadPosUv flat;
    flat.vertices = {uv(-1, -1, 0, 1), uv(1, -1, 0, 2), uv(1, 1, 0, 3), uv(-1, 1, 0, 4)};
    const auto lit = flat.expandLit(PrimitiveTopology::TriangleStrip);
    ASSERT_EQ(lit.size(), 4u);
    for (const auto& v : lit) expectNormal(v, 0, 0, -1);  // A = B = (0, 0, -4)
    EXPECT_EQ(lit[2].u, 4.0f);                            // payload kept with its corner

    // Folded along its p1-p3 diagonal (A · B < 0): split along the other one.
    VertexListQuadPosUv folded;
    folded.vertices = {uv(0, 0, 0, 1), uv(1, 0, 0, 2), uv(0.2f, 0.2f, 0, 3), uv(0, 1, 0, 4)};
    bool isFolded = false;
    Vertices::quadNormal({0, 0, 0}, {1, 0, 0}, {0.2f, 0.2f, 0}, {0, 1, 0}, &isFolded);
    EXPECT_TRUE(isFolded);
    std::vector<float> listIds, stripIds;
    for (const auto& v : folded.expandLit(PrimitiveTopology::TriangleList)) listIds.push_back(v.u);
    for (const auto& v : folded.expandLit(PrimitiveTopology::TriangleStrip)) stripIds.push_back(v.u);
    EXPECT_EQ(listIds, (std::vector<float>{2, 3, 1, 1, 3, 4}));  // p1 p2 p0, p0 p2 p3
    EXPECT_EQ(stripIds, (std::vector<float>{2, 3, 1, 4}));       // p1 p2 p0 p3

    VertexListTrianglePosColor triangle;
    triangle.vertices = {{0, 0, 0, 1, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 0, 1, 1}};
    const auto litTriangle = triangle.expandLit();
    ASSERT_EQ(litTriangle.size(), 3u);
    for (const auto& v : litTriangle) expectNormal(v, 0, 0, -1);
    EXPECT_EQ(litTriangle[1].g, 1.0f);

    // Degenerate and infinite normals.
    const Float3 zero = Vertices::normalize({0, 0, 0});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    const Float3 inf = Vertices::normalize({INFINITY, 0, 0});
    EXPECT_TRUE(std::isnan(inf.x) && std::isnan(inf.y) && std::isnan(inf.z));
}

TEST(VertexListTest, ListsWithNormalsKeepThemAndDropThemForFlatDrawing) {
    VertexListQuadPosColorNorm list;
    for (int i = 0; i < 4; ++i) list.vertices.push_back({float(i), 0, 0, 0, 1, 0, 0.1f * i, 0.2f, 0.3f, 0.4f});
    const auto lit = list.expandLit(PrimitiveTopology::TriangleList);
    ASSERT_EQ(lit.size(), 6u);
    expectNormal(lit[0], 0, 1, 0);    // copied, not recomputed
    EXPECT_FLOAT_EQ(lit[2].r, 0.3f);  // corner 3
    const auto flat = list.expandFlat(PrimitiveTopology::TriangleStrip);
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_FLOAT_EQ(flat[3].r, 0.2f);  // strip corner 3 is p2
    EXPECT_FLOAT_EQ(flat[3].a, 0.4f);
}

TEST(VertexListTest, AppendTransformedCarriesPositionsNormalsAndAlpha) {
    auto target = std::make_shared<VertexListQuadPosUvNorm>();
    target->vertices.push_back({0, 0, 0, 0, 0, 1, 0, 0, 0.8f, 0});
    auto source = std::make_shared<VertexListTrianglePosUvNorm>();  // a triangle list of the same format
    source->vertices.push_back({2, 0, 0, 0, 0, 1, 0.5f, 0.25f, 1.0f, 0});
    source->vertices.push_back({0, 3, 0, 1, 0, 0, 0, 0, 0.6f, 0});

    Matrix4 m = multiplyMatrix(Matrix4::scaling(2, 2, 2), Matrix4::translation(1, 0, 0));
    m.m[0][3] = 0.25f;  // w = 0.25 x + 1 before the division
    target->appendTransformed(source, m, 0.5f);
    ASSERT_EQ(target->vertices.size(), 3u);
    EXPECT_FLOAT_EQ(target->vertices[0].alpha, 0.8f);  // existing vertices untouched

    const auto& a = target->vertices[1];  // (2, 0, 0): (5, 0, 0, 1.5) / 1.5
    EXPECT_NEAR(a.x, 5 / 1.5f, 1e-5f);
    EXPECT_NEAR(a.y, 0, 1e-6f);
    EXPECT_FLOAT_EQ(a.alpha, 0.5f);
    EXPECT_FLOAT_EQ(a.u, 0.5f);
    EXPECT_FLOAT_EQ(a.v, 0.25f);
    // The normal is the difference of the carried tip and base, not renormalised.
    EXPECT_NEAR(a.nz, 2 * 1 / 1.5f, 1e-5f);
    const auto& b = target->vertices[2];  // (0, 3, 0): (1, 6, 0, 1), normal +x: tip (1, 3, 0)
    EXPECT_NEAR(b.x, 1, 1e-6f);
    EXPECT_NEAR(b.y, 6, 1e-6f);
    EXPECT_NEAR(b.nx, 3 / 1.25f - 1, 1e-5f);
    EXPECT_NEAR(b.ny, 6 / 1.25f - 6, 1e-5f);
    EXPECT_FLOAT_EQ(b.alpha, 0.3f);

    // Another vertex format appends nothing; colour alpha is payload float 3.
    auto colours = std::make_shared<VertexListQuadPosColor>();
    colours->vertices.push_back({0, 0, 0, 1, 1, 1, 1});
    VertexListQuadPosUv texture;
    texture.appendTransformed(colours, Matrix4::identity(), 0.5f);
    EXPECT_TRUE(texture.empty());
    VertexListTrianglePosColor colourTarget;
    colourTarget.appendTransformed(colours, Matrix4::identity(), 0.5f);
    ASSERT_EQ(colourTarget.vertices.size(), 1u);
    EXPECT_FLOAT_EQ(colourTarget.vertices[0].a, 0.5f);
    EXPECT_FLOAT_EQ(colourTarget.vertices[0].b, 1.0f);

    // A list appended to itself doubles.
    target->appendTransformed(target, Matrix4::identity(), 1);
    EXPECT_EQ(target->vertices.size(), 6u);
}

TEST(VertexListTest, RepeatedAppendsGrowTheListGeometrically) {
    // One append reserves its final size in one step (appending vertex by vertex would leave 1024).
    auto big = std::make_shared<VertexListQuadPosUv>();
    big->vertices.assign(1000, uv(1, 2, 3));
    VertexListQuadPosUv once;
    once.appendTransformed(big, Matrix4::identity(), 1);
    EXPECT_EQ(once.vertices.size(), 1000u);
    EXPECT_EQ(once.vertices.capacity(), 1000u);

    // A particle system appends one copy of its template per particle: each append must not move the whole
    // list again, or ten thousand particles copy the list ten thousand times.
    auto quad = std::make_shared<VertexListQuadPosUv>();
    quad->vertices = {uv(-1, -1, 0), uv(1, -1, 0), uv(1, 1, 0), uv(-1, 1, 0)};
    VertexListQuadPosUv particles;
    int moves = 0;
    const XYZ_UV* storage = particles.vertices.data();
    for (int i = 0; i < 10000; ++i) {
        particles.appendTransformed(quad, Matrix4::translation(float(i), 0, 0), 0.5f);
        if (particles.vertices.data() != storage) ++moves, storage = particles.vertices.data();
    }
    ASSERT_EQ(particles.vertices.size(), 40000u);
    EXPECT_LE(moves, 40) << "the list was moved on almost every append";
    EXPECT_FLOAT_EQ(particles.vertices[39999].x, 9999 - 1);
    EXPECT_FLOAT_EQ(particles.vertices[39999].alpha, 0.5f);
}

TEST(VertexListTest, SharedQuadIsSizedAndNewInstancesArePlain) {
    const auto quad = VertexListQuadPosUvCommon::setSize(3, 2);
    ASSERT_EQ(quad->vertices.size(), 4u);
    const float expected[4][5] = {{-1.5f, -1, 0, 0, 0}, {1.5f, -1, 1, 0, 0}, {1.5f, 1, 1, 1, 0}, {-1.5f, 1, 0, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        const XYZ_UV& v = quad->vertices[i];
        EXPECT_EQ(v.x, expected[i][0]) << i;
        EXPECT_EQ(v.y, expected[i][1]) << i;
        EXPECT_EQ(v.u, expected[i][2]) << i;
        EXPECT_EQ(v.v, expected[i][3]) << i;
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.alpha, 1.0f);
        EXPECT_EQ(v.spare, 0.0f);
    }
    EXPECT_EQ(VertexListQuadPosUvCommon::setSize(10, 10), quad);  // one shared instance

    const std::shared_ptr<VertexList> fresh = quad->newInstance();
    EXPECT_TRUE(fresh->empty());
    const VertexList& freshList = *fresh;
    EXPECT_EQ(typeid(freshList), typeid(VertexListQuadPosUv));
    const std::shared_ptr<VertexList> colour = VertexListTrianglePosColorNorm().newInstance();
    const VertexList& colourList = *colour;
    EXPECT_EQ(typeid(colourList), typeid(VertexListTrianglePosColorNorm));
}

}  // namespace
