// The anchor records and the add operations: the near-plane rule, outline clipping, snap points, axis
// lines, corner handles, path runs and the placeholder.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "edit/Object.h"
#include "render/AnchorList.h"

namespace {

using Anchor::AnchorList;
using Anchor::AnchorFlag::kOfferSnapPoints;
using Anchor::AnchorFlag::kTooltip;
using Media::Float4;
using Media::Matrix4;

// Identity: a local point is its own clip point, so w / z > 1 means 0 < z < 1 for w = 1.
const Matrix4 kIdentity = Matrix4::identity();

// A corner of a unit square at depth z: 0.5 is in front (w / z = 2), 2 behind (0.5).
Float4 corner(float x, float y, float z) { return {x, y, z, 1}; }

TEST(AnchorListTest, PointBehindOrOnTheNearPlaneAddsNothingAndGivesThePlaceholder) {
    AnchorList list;
    auto object = std::make_shared<Edit::Object>();
    const struct {
        float z;
        bool added;
    } cases[] = {{0.5f, true}, {1.0f, false}, {2.0f, false}, {-0.5f, false}};
    for (const auto& c : cases) {
        list.clear();
        Anchor::AnchorItem& item = list.addObjectPoint(object, nullptr, 3, {0.25f, -0.5f, c.z, 1}, kIdentity, 0x8000);
        EXPECT_EQ(list.size(), c.added ? 1u : 0u) << c.z;
        if (!c.added) {
            item.index = 77;  // writes reach no list
            EXPECT_TRUE(list.empty());
            EXPECT_EQ(&item, &AnchorList::placeholder());
            EXPECT_EQ(item.index, 0u) << "handed out anew";
            continue;
        }
        EXPECT_EQ(item.kind, Anchor::AnchorKind::kObjectPoint);
        EXPECT_EQ(item.flags, 0x8000u | kTooltip);
        ASSERT_EQ(item.points.size(), 1u);
        // Projected by the point's w (1 here).
        EXPECT_FLOAT_EQ(item.points[0].x, 0.25f);
        EXPECT_FLOAT_EQ(item.points[0].y, -0.5f);
    }
    // The three point kinds differ only in the kind.
    list.clear();
    EXPECT_EQ(list.addEffectPoint(object, nullptr, 0, {0, 0, 0.5f, 1}, kIdentity, 0).kind, 7u);
    EXPECT_EQ(list.addMarkerPoint(object, nullptr, 0, {0, 0, 0.5f, 1}, kIdentity, 0).kind, 8u);
}

TEST(AnchorListTest, RectangleOutlineIsClippedAtTheNearPlane) {
    const struct {
        const char* name;
        std::array<float, 4> depths;
        std::size_t points;  // 0: nothing added
    } cases[] = {
        {"all in front", {0.5f, 0.5f, 0.5f, 0.5f}, 4},        {"one corner behind", {0.5f, 2.0f, 0.5f, 0.5f}, 5},
        {"two adjacent behind", {0.5f, 2.0f, 2.0f, 0.5f}, 4}, {"three behind", {2.0f, 2.0f, 2.0f, 0.5f}, 3},
        {"all behind", {2.0f, 2.0f, 2.0f, 2.0f}, 0},          {"all on the plane", {1.0f, 1.0f, 1.0f, 1.0f}, 0},
    };
    for (const auto& c : cases) {
        AnchorList list;
        const Float4 corners[4] = {corner(-1, -1, c.depths[0]), corner(1, -1, c.depths[1]), corner(1, 1, c.depths[2]),
                                   corner(-1, 1, c.depths[3])};
        Anchor::AnchorItem& item = list.addRect(nullptr, nullptr, 5, corners, kIdentity, 0);
        EXPECT_EQ(list.size(), c.points ? 1u : 0u) << c.name;
        if (c.points) {
            EXPECT_EQ(item.kind, Anchor::AnchorKind::kPolygon);
            EXPECT_EQ(item.points.size(), c.points) << c.name;
            EXPECT_EQ(item.flags, kTooltip);
        }
    }
}

TEST(AnchorListTest, ClippedOutlinePointsNeverLieBehindTheNearPlane) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f), depth(0.05f, 3.0f);
    for (int round = 0; round < 2000; ++round) {
        Float4 clip[4];
        for (Float4& c : clip) c = {coordinate(random), coordinate(random), depth(random), depth(random)};
        const std::vector<Float4> outline = AnchorList::clipOutline(clip);
        ASSERT_LE(outline.size(), 8u);
        for (const Float4& p : outline) ASSERT_GE(p.w / p.z - 1.0f, -1e-4f) << "round " << round;
    }
}

// A perspective projection with near 1 and far 100: clip z = 100 / 99 · (view z − 1), w = view z.
Matrix4 nearOneFarHundred() {
    const float a = 100.0f / 99.0f;
    Matrix4 projection = Matrix4::identity();
    projection.m[2][2] = a;
    projection.m[2][3] = 1;
    projection.m[3][2] = -a;
    projection.m[3][3] = 0;
    return projection;
}

TEST(AnchorListTest, OutlineReachingBehindTheEyeIsNotMirrored) {
    // A perspective projection with near 1 and far 100: clip z = 100 / 99 · (view z − 1), w = view z, so
    // w / z > 1 holds between the two planes. A floor strip to the right of the camera runs from view
    // depth 2 to −10, behind the eye; its clipped outline must stay on the right of the frame.
    const Matrix4 projection = nearOneFarHundred();
    const Float4 strip[4] = {{1, -1, 2, 1}, {1, -1, -10, 1}, {3, -1, -10, 1}, {3, -1, 2, 1}};
    AnchorList list;
    Anchor::AnchorItem& item = list.addRect(nullptr, nullptr, 1, strip, projection, 0);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(item.points.size(), 4u);
    for (const Anchor::Point& p : item.points) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.y, 0.0f);
    }
}

TEST(AnchorListTest, CornerOnTheNearPlaneKeepsTheOutlineFinite) {
    // The same projection: a corner exactly at view depth 1 has clip z 0 and w 1, in front (w / z is
    // +∞). Its edges lead to corners between the eye and the near plane, and to one farther off.
    const Matrix4 projection = nearOneFarHundred();
    const struct {
        const char* name;
        std::array<float, 4> depths;  // view depths of the four corners
    } cases[] = {
        {"towards the eye on both sides", {1, 0.5f, 0.5f, 0.5f}},
        {"towards the eye on one side", {1, 0.5f, 0.5f, 2}},
        {"towards the eye and beyond the far plane", {1, 0.5f, 200, 200}},
    };
    for (const auto& c : cases) {
        const Float4 quad[4] = {
            {1, -1, c.depths[0], 1}, {3, -1, c.depths[1], 1}, {3, 1, c.depths[2], 1}, {1, 1, c.depths[3], 1}};
        AnchorList list;
        Anchor::AnchorItem& item = list.addRect(nullptr, nullptr, 1, quad, projection, 0);
        for (const Anchor::Point& p : item.points) {
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
        }
    }
    // The corner on the near plane is where the outline leaves towards the eye: its point is the corner.
    const Float4 quad[4] = {{1, -1, 1, 1}, {3, -1, 0.5f, 1}, {3, 1, 0.5f, 1}, {1, 1, 2, 1}};
    AnchorList list;
    Anchor::AnchorItem& item = list.addRect(nullptr, nullptr, 1, quad, projection, 0);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_GE(item.points.size(), 3u);
    EXPECT_FLOAT_EQ(item.points[1].x, 1);
    EXPECT_FLOAT_EQ(item.points[1].y, -1);
}

TEST(AnchorListTest, SnapPointsOnlyFromCornersInTheOriginsDepthPlane) {
    // Local z goes to clip z unchanged and the depth plane of the origin is z = 0.5 (row 3 adds 0.5).
    Matrix4 flat = Matrix4::translation(0, 0, 0.5f);
    flat.m[3][3] = 1.5f;  // w = 1.5 for every point: in front of z = 0.5
    const Float4 square[4] = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 0, 1}, {-1, 1, 0, 1}};
    // The same square tilted: its corners leave the origin's plane.
    const Float4 tilted[4] = {{-1, -1, -0.2f, 1}, {1, -1, 0.2f, 1}, {1, 1, 0.2f, 1}, {-1, 1, -0.2f, 1}};
    // The same square leaning back: w = y + 1.5, so the corners at y = −1 (w / z = 1) lie behind the camera.
    Matrix4 leaning = flat;
    leaning.m[1][3] = 1;
    const struct {
        const char* name;
        const Float4* corners;
        const Matrix4& matrix;
        std::uint32_t flags;
        std::size_t snaps;
    } cases[] = {
        {"flat, offering", square, flat, kOfferSnapPoints, 4},
        {"flat, snapping", square, flat, Anchor::AnchorFlag::kSnapWhenDragged, 4},
        {"flat, no snap flags", square, flat, 0, 0},
        {"tilted out of the plane", tilted, flat, kOfferSnapPoints, 0},
        {"two corners behind the camera", square, leaning, kOfferSnapPoints, 2},
    };
    for (const auto& c : cases) {
        AnchorList list;
        const Anchor::AnchorItem& item =
            list.addRect(nullptr, nullptr, 0, std::span<const Float4, 4>(c.corners, 4), c.matrix, c.flags);
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_EQ(item.snapPoints.size(), c.snaps) << c.name;
    }
    AnchorList list;
    list.addCrossMarker(nullptr, nullptr, {2, 3, 0, 1}, flat, kOfferSnapPoints);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.items[0].index, 0u);
    EXPECT_EQ(list.items[0].flags, kOfferSnapPoints);  // no tooltip added
    ASSERT_EQ(list.items[0].snapPoints.size(), 1u);
    EXPECT_FLOAT_EQ(list.items[0].snapPoints[0].x, 2 / 1.5f);
}

TEST(AnchorListTest, AxisLineCarriesThePixelsPerUnitPointAndSkipsDegenerateOnes) {
    AnchorList list;
    const Float4 local{7, 8, 9, 1};
    list.addLine({0, 0, 1, 2}, {1, 0, 1, 2}, nullptr, nullptr, 4, local, kIdentity, 0x80004);
    ASSERT_EQ(list.size(), 1u);
    const Anchor::AnchorItem& line = list.items[0];
    EXPECT_EQ(line.kind, Anchor::AnchorKind::kAxisHandle);
    EXPECT_EQ(line.flags, 0x80004u);
    ASSERT_EQ(line.points.size(), 3u);
    EXPECT_FLOAT_EQ(line.points[1].x, 0.5f);
    EXPECT_FLOAT_EQ(line.points[2].x, 0.5f);  // start + 1 / w
    EXPECT_FLOAT_EQ(line.origin.z, 9);
    EXPECT_FLOAT_EQ(line.current.w, 1);
    // Equal clip x and y (even at other depths), or an end behind: nothing.
    list.addLine({1, 1, 0.5f, 2}, {1, 1, 0.25f, 4}, nullptr, nullptr, 4, local, kIdentity, 0);
    list.addLine({0, 0, 1, 2}, {1, 0, 2, 1}, nullptr, nullptr, 4, local, kIdentity, 0);
    EXPECT_EQ(list.size(), 1u);
}

TEST(AnchorListTest, CornerHandlesCarryTheirBitsNeighboursAndOppositeCorner) {
    Matrix4 clip = Matrix4::scaling(0.01f, 0.01f, 1);
    clip.m[3][2] = 0.5f;  // z = 0.5, w = 1: in front
    const Matrix4 position = Matrix4::translation(100, 0, 0);
    AnchorList list;
    list.addCornerHandles(nullptr, nullptr, 2, 40, 20, {1, 2, 3, 0}, {0, 0, 0, 0.5f}, position, clip, kIdentity, 0);
    ASSERT_EQ(list.size(), 4u);
    const std::uint32_t bits[4] = {0xA0, 0xC0, 0x120, 0x140};
    for (std::size_t i = 0; i < 4; ++i) {
        const Anchor::AnchorItem& handle = list.items[i];
        EXPECT_EQ(handle.flags, bits[i] | Anchor::AnchorFlag::kResizeHandle | kTooltip);
        ASSERT_EQ(handle.points.size(), 3u);
        EXPECT_FLOAT_EQ(handle.base.w, 1);
        EXPECT_FLOAT_EQ(handle.offset.w, 0.5f);
        // The pivot is the opposite corner in position space.
        EXPECT_FLOAT_EQ(handle.origin.x + handle.pivot.x, 200);
        EXPECT_FLOAT_EQ(handle.origin.y + handle.pivot.y, 0);
    }
    // Corner 0 (−w/2, −h/2) is followed by corners 3 and 1.
    EXPECT_FLOAT_EQ(list.items[0].points[0].x, -0.2f);
    EXPECT_FLOAT_EQ(list.items[0].points[1].y, 0.1f);
    EXPECT_FLOAT_EQ(list.items[0].points[2].x, 0.2f);

    for (const auto size : {std::array<float, 2>{0, 20}, std::array<float, 2>{40, 0}}) {
        AnchorList flat;
        flat.addCornerHandles(nullptr, nullptr, 2, size[0], size[1], {}, {}, position, clip, kIdentity, 0);
        EXPECT_EQ(flat.size(), 0u) << "zero width or height";
    }

    // Tilted so that only corner 2 (+w/2, +h/2) lies behind (clip z 0.1, 0.5, 1.1, 0.7): the handle needs
    // its neighbours in front too, so corners 1 and 3 go with it and corner 0 alone stays.
    Matrix4 tilted = clip;
    tilted.m[0][2] = 0.01f;
    tilted.m[1][2] = 0.03f;
    tilted.m[3][2] = 0.6f;
    AnchorList partly;
    partly.addCornerHandles(nullptr, nullptr, 2, 40, 20, {}, {}, position, tilted, kIdentity, 0);
    ASSERT_EQ(partly.size(), 1u);
    EXPECT_EQ(partly.items[0].flags & 0x1E0u, 0xA0u);
}

TEST(AnchorListTest, PathRunsSplitWhereThePathPassesBehind) {
    const Float4 front{0, 0, 0.5f, 1}, behind{0, 0, 2, 1};
    const struct {
        const char* name;
        std::vector<Float4> points;
        std::vector<std::size_t> runs;
    } cases[] = {
        {"front behind front front", {front, behind, front, front}, {2}},
        {"one front between two behind", {behind, front, behind}, {}},
        {"all in front", {front, front, front}, {3}},
        {"two runs", {front, front, behind, front, front, front}, {2, 3}},
        {"empty", {}, {}},
    };
    const float colour[4] = {1, 0.5f, 0, 1};
    for (const auto& c : cases) {
        AnchorList list;
        list.addPath(nullptr, c.points);
        ASSERT_EQ(list.size(), c.runs.size()) << c.name;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(list.items[i].kind, Anchor::AnchorKind::kPath);
            EXPECT_EQ(list.items[i].points.size(), c.runs[i]) << c.name;
        }
    }
    // A script's count cannot read past its array: the span bounds the walk.
    const Float4 five[5] = {front, front, front, front, front};
    AnchorList list;
    list.addPath(nullptr, std::span<const Float4>(five, 3), colour);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.items[0].kind, Anchor::AnchorKind::kColorPath);
    EXPECT_EQ(list.items[0].points.size(), 3u);
    EXPECT_FLOAT_EQ(list.items[0].color[1], 0.5f);
}

TEST(AnchorListTest, OwnerlessMarkersIconsAndIdentity) {
    AnchorList list;
    const float colour[4] = {0, 1, 0, 1};
    const auto* key = reinterpret_cast<const Effect::EffectBase*>(&list);
    list.addPositionPoint(key, {0, 0, 0.5f, 1}, colour);
    list.addPositionPoint(key, {0, 0, 0.5f, 1});
    list.addPathPoint(key, {0, 0, 0.5f, 1});
    list.addPathPoint(key, {0, 0, 2, 1});  // behind
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.items[0].kind, Anchor::AnchorKind::kColorMarker);
    EXPECT_EQ(list.items[1].kind, Anchor::AnchorKind::kCrossMarker);
    EXPECT_EQ(list.items[2].kind, Anchor::AnchorKind::kPathPoint);
    for (const auto& item : list.items) {
        EXPECT_EQ(item.effectKey, key);
        EXPECT_FALSE(item.effect);
    }
    Anchor::AnchorItem& icon = list.addIconButton(nullptr, nullptr, Anchor::kClippingIconIndex, 3);
    EXPECT_EQ(icon.flags, 0x34000u);
    EXPECT_EQ(icon.image, 3u);

    // Records that differ only in flags are different anchors.
    auto object = std::make_shared<Edit::Object>();
    const Anchor::AnchorItem a(9, 0x8000, object, nullptr, 5), b(9, 0x8000 | 0x20000000, object, nullptr, 5);
    EXPECT_TRUE(a.sameAnchor(Anchor::AnchorItem(9, 0x8000, object, nullptr, 5)));
    EXPECT_FALSE(a.sameAnchor(b));
}

TEST(AnchorListTest, ClearingReleasesTheOwnersAndKeepsTheCapacity) {
    auto object = std::make_shared<Edit::Object>();
    AnchorList list;
    for (int i = 0; i < 5; ++i) list.addObjectPoint(object, nullptr, 0, {0, 0, 0.5f, 1}, kIdentity, 0);
    EXPECT_EQ(object.use_count(), 6);
    const std::size_t capacity = list.items.capacity();
    list.clear();
    EXPECT_EQ(object.use_count(), 1);
    EXPECT_EQ(list.items.capacity(), capacity);
}

}  // namespace
