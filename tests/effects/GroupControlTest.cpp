// グループ制御 through the render service: the objects of its range are moved, turned and scaled as one
// body and seen with a perspective centred on the group's position; a group at its defaults leaves the
// frame exactly as it is without one.

#include <cmath>
#include <limits>
#include <list>

#include "DrawingFixture.h"
#include "effect/EffectItemCheck.h"
#include "effects/FixedMovement.h"
#include "effects/GroupControl.h"
#include "render/AnchorControl.h"
#include "render/ViewMatrices.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class GroupControlTest : public Drawing {
protected:
    std::shared_ptr<Edit::Object> addGroup(std::int32_t layer, std::int32_t layers = 0) {
        auto object = scene().createEmptyObject(layer, 0, 99);
        object->effects.push_back(make(L"グループ制御"));
        object->effects[0]->getLayerRange()->value = layers;
        refreshLanes();
        return object;
    }
    // The scene without the group's object: what the frame is compared with.
    Image renderWithout(const std::shared_ptr<Edit::Object>& group) {
        group->effects[0]->disable = 1;
        Image image = renderFrame();
        group->effects[0]->disable = 0;
        return image;
    }
};

TEST_F(GroupControlTest, AtItsDefaultsTheFrameIsUnchanged) {
    auto group = addGroup(0);
    auto a = addObject(1, columns());
    setNumber(*a, L"X", -12);
    auto b = addObject(2, checker(6, 4));
    setNumber(*b, L"X", 9);
    setNumber(*b, L"Y", 5);
    setNumber(*b, L"透明度", 50);
    const Image without = renderWithout(group);
    ASSERT_TRUE(imagesMatch(without,
                            placedOver(placedOver(backgroundImage(), columns(), 32 - 12 - 2, 17), checker(6, 4),
                                       32 + 9 - 3, 18 + 5 - 2, 0.5f),
                            kHalfRelative));
    EXPECT_TRUE(imagesMatch(renderFrame(), without, kHalfRelative));
}

TEST_F(GroupControlTest, MovesScalesAndCoversItsRange) {
    // Each case against the same two objects placed by themselves where the group puts them.
    struct Case {
        const char* name;
        double x, zoom;
        std::int32_t layers;
        double x2, zoom2, x3, zoom3;
    };
    const Case cases[] = {
        {"moved, every following layer", 6, 100, 0, 6 - 8, 100, 6 + 8, 100},
        {"one layer only", 6, 100, 1, 6 - 8, 100, 8, 100},
        {"doubled about the group's position", 4, 200, 0, 4 - 16, 200, 4 + 16, 200},
        {"zoom 0 collapses onto the position", 0, 0, 1, 0, 0, 8, 100},
    };
    const Image red = uniform(4, 2, {1, 0, 0, 1}), blue = uniform(4, 2, {0, 0, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        auto group = addGroup(0, c.layers);
        setNumber(*group, L"X", c.x, 0);
        setNumber(*group, L"拡大率", c.zoom, 0);
        setNumber(*addObject(1, red), L"X", -8);
        setNumber(*addObject(2, blue), L"X", 8);
        const Image grouped = renderFrame();

        scene().clear();
        auto a = addObject(1, red);
        setNumber(*a, L"X", c.x2);
        setNumber(*a, L"拡大率", c.zoom2);
        auto b = addObject(2, blue);
        setNumber(*b, L"X", c.x3);
        setNumber(*b, L"拡大率", c.zoom3);
        EXPECT_TRUE(imagesMatch(grouped, renderFrame(), kHalfRelative));
    }
    // The reference itself is where it should be: the one-layer case leaves the blue object at X = 8.
    EXPECT_EQ(pixelOf(renderFrame(), 32 + 8, 18), (Px{0, 0, 1, 1}));
}

// A script may move the group's X, Y or Z to any number: no number places the range and the group's own
// anchor as 0 does, and one past single precision holds them far out instead of putting NaN or an
// out-of-range conversion into the placement (the range vanished and the anchor with it).
TEST_F(GroupControlTest, APositionMovedToNoNumberOrPastAnyFloatStaysANumber) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        const wchar_t* item;
        double moved;
    } cases[] = {{L"X", kNaN}, {L"Y", kNaN}, {L"Z", kNaN}, {L"X", kInf}, {L"Y", -kInf}, {L"X", 1e300}, {L"Z", 1e300}};
    // The movements outlive the cases: a cleared scene's objects may still be read by the frame after.
    std::list<FilterTest::FixedMovement> scripts;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << System::wideToUtf8(c.item) << " " << c.moved);
        scene().clear();
        auto group = addGroup(0);
        setNumber(*addObject(1, columns()), L"X", -6);
        const Image atZero = renderFrame();
        const FilterTest::FixedMovement& script = scripts.emplace_back(c.moved);
        for (Effect::EffectItem* item : group->effects[0]->items)
            if (item->name == c.item) dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(script);
        const Image got = renderFrame();
        Anchor::AnchorControl control;
        editPreviewAnchors(control);
        const Anchor::AnchorItem* own = nullptr;
        for (const auto& anchor : control.anchors.items)
            if (anchor.effectKey == group->effects[0].get() && anchor.index == Anchor::kObjectIndex) own = &anchor;
        ASSERT_NE(own, nullptr) << "the group's own anchor";
        for (const float f : {own->origin.x, own->origin.y, own->origin.z}) EXPECT_TRUE(std::isfinite(f));
        if (std::isnan(c.moved)) {
            EXPECT_TRUE(imagesMatch(got, atZero, kHalfRelative));
            EXPECT_EQ(own->origin.x, 0);
            EXPECT_EQ(own->origin.y, 0);
        } else {
            EXPECT_GE(std::fabs(own->origin.x) + std::fabs(own->origin.y) + std::fabs(own->origin.z), 1e8f);
        }
    }
    // The picture the cases compare with is the range itself, not an empty frame.
    scene().clear();
    addGroup(0);
    setNumber(*addObject(1, columns()), L"X", -6);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 32 - 6 - 2, 17), kHalfRelative));
}

// A script may move the group's turns or zoom to any number as well: a turn that is no finite number is
// none and one past any float a whole number of turns nearer 0, an infinite zoom is the item's largest,
// instead of NaN or an out-of-range conversion in the placement (the range vanished).
TEST_F(GroupControlTest, TurnsAndZoomMovedToNoNumberOrPastAnyFloatPlaceAsTheirSoundValues) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        const wchar_t* item;
        double moved;
        double sound;
    } cases[] = {{L"Z軸回転", kNaN, 0},
                 {L"X軸回転", kInf, 0},
                 {L"Y軸回転", -kInf, 0},
                 {L"Z軸回転", 1e300, 0},
                 {L"Z軸回転", std::ldexp(1.0, 129), 152},
                 {L"拡大率", kInf, 10000}};
    std::list<FilterTest::FixedMovement> scripts;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << System::wideToUtf8(c.item) << " " << c.moved);
        scene().clear();
        auto group = addGroup(0);
        setNumber(*group, L"X", 3, 0);
        setNumber(*group, c.item, c.sound, 0);
        addObject(1, columns());
        const Image sound = renderFrame();
        EXPECT_FALSE(imagesMatch(sound, backgroundImage(), kHalfRelative)) << "the range is drawn";
        setNumber(*group, c.item, 0, 0);
        const FilterTest::FixedMovement& script = scripts.emplace_back(c.moved);
        for (Effect::EffectItem* item : group->effects[0]->items)
            if (item->name == c.item) dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(script);
        EXPECT_TRUE(imagesMatch(renderFrame(), sound, kHalfRelative));
    }
}

TEST_F(GroupControlTest, NestedGroupsCombineInnerFirst) {
    auto outer = addGroup(0);
    setNumber(*outer, L"X", 4, 0);
    setNumber(*outer, L"拡大率", 200, 0);
    auto inner = addGroup(1);
    setNumber(*inner, L"X", 3, 0);
    addObject(2, checker(4, 2));
    const Image nested = renderFrame();
    // The object at the inner group's 3, doubled about the outer position and moved by 4: 4 + 2 × 3.
    scene().clear();
    auto alone = addObject(2, checker(4, 2));
    setNumber(*alone, L"X", 10);
    setNumber(*alone, L"拡大率", 200);
    EXPECT_TRUE(imagesMatch(nested, renderFrame(), kHalfRelative));
}

// An object whose group switch is off is drawn as if no group were there; the object after it in the
// range is moved and scaled by the group again.
TEST_F(GroupControlTest, AnObjectWithItsGroupSwitchOffLeavesOnlyItselfOutOfTheGroup) {
    auto group = addGroup(0);
    setNumber(*group, L"X", 6, 0);
    setNumber(*group, L"拡大率", 200, 0);
    auto optedOut = addObject(1, uniform(4, 2, {1, 0, 0, 1}));
    setNumber(*optedOut, L"X", -10);
    optedOut->groupControl = 0;
    setNumber(*addObject(2, uniform(4, 2, {0, 0, 1, 1})), L"X", 4);
    const Image grouped = renderFrame();

    scene().clear();
    setNumber(*addObject(1, uniform(4, 2, {1, 0, 0, 1})), L"X", -10);
    auto moved = addObject(2, uniform(4, 2, {0, 0, 1, 1}));
    setNumber(*moved, L"X", 6 + 2 * 4);
    setNumber(*moved, L"拡大率", 200);
    const Image expected = renderFrame();
    EXPECT_TRUE(imagesMatch(grouped, expected, kHalfRelative));
    // The opted-out object stands where its own X puts it, not doubled about the group's position.
    EXPECT_EQ(pixelOf(expected, 32 - 10, 18), (Px{1, 0, 0, 1}));
}

// The filters on the lists of enclosing groups apply innermost first, as the audio groups' do: the inner
// group crops the object's left column, then the outer group flips it.
TEST_F(GroupControlTest, NestedGroupsFiltersApplyInnermostFirst) {
    const auto filter = [&](const wchar_t* name, const wchar_t* item) {
        auto effect = make(name);
        for (Effect::EffectItem* i : effect->items) {
            if (i->name != item) continue;
            if (auto* check = dynamic_cast<Effect::EffectItemCheck*>(i)) check->value = 1;
            if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(i)) number->setValue(1, 0);
        }
        return effect;
    };
    const auto crop = [&] { return filter(L"クリッピング", L"左"); };
    const auto flip = [&] { return filter(L"反転", L"左右反転"); };
    auto outer = addGroup(0);
    outer->effects.push_back(flip());
    auto inner = addGroup(1);
    inner->effects.push_back(crop());
    addObject(2, columns());
    const Image nested = renderFrame();

    scene().clear();
    addObject(2, columns(), L"標準描画", {crop(), flip()});
    const Image innerFirst = renderFrame();
    scene().clear();
    addObject(2, columns(), L"標準描画", {flip(), crop()});
    const Image outerFirst = renderFrame();
    ASSERT_FALSE(imagesMatch(innerFirst, outerFirst, kHalfRelative)) << "the two orders look alike";
    EXPECT_TRUE(imagesMatch(nested, innerFirst, kHalfRelative));
}

// Under a time control an object of the range may be shown at a moment when the enclosing group's layer
// holds nothing: the filters of that group, which the walk met at the scene's frame, still apply to it as
// its placement does.
TEST_F(GroupControlTest, AnEnclosingGroupsFiltersReachAnObjectATimeControlShowsAtAnotherMoment) {
    const auto flip = [&] {
        auto effect = make(L"反転");
        for (Effect::EffectItem* i : effect->items)
            if (i->name == L"左右反転") dynamic_cast<Effect::EffectItemCheck&>(*i).value = 1;
        return effect;
    };
    auto outer = addGroup(0);  // frames 0 to 99
    outer->effects.push_back(flip());
    // Frames 0 to 199, showing the layers below at 90 % of its length: frame 10 shows frame 179.
    auto time = scene().createEmptyObject(1, 0, 199);
    time->effects.push_back(make(L"時間制御(オブジェクト)"));
    time->controlsLayers = 1;
    for (Effect::EffectItem* i : time->effects[0]->items) {
        if (i->name != L"位置") continue;
        auto& position = dynamic_cast<Effect::EffectItemNumber&>(*i);
        for (std::size_t p = 0; p < position.values().size(); ++p) position.setValue(90, static_cast<std::int64_t>(p));
    }
    auto inner = addGroup(2);
    inner->end = 199;
    addObject(3, columns())->end = 199;
    refreshLanes();
    const Image grouped = renderFrame(10);

    scene().clear();
    addObject(3, columns(), L"標準描画", {flip()});
    const Image flipped = renderFrame(10);
    scene().clear();
    addObject(3, columns());
    ASSERT_FALSE(imagesMatch(flipped, renderFrame(10), kHalfRelative)) << "the flip shows";
    EXPECT_TRUE(imagesMatch(grouped, flipped, kHalfRelative));
}

TEST_F(GroupControlTest, TurnedAboutItsOwnPositionWithItsOwnPerspective) {
    // Turned 30° about the vertical through X = 20 the range looks like one object placed there and
    // turned by itself: the screen projection of an object converges on that object's position.
    auto group = addGroup(0);
    setNumber(*group, L"X", 20, 0);
    setNumber(*group, L"Y軸回転", 30, 0);
    addObject(1, checker(12, 8));
    const Image turned = renderFrame();

    scene().clear();
    auto alone = addObject(1, checker(12, 8));
    setNumber(*alone, L"X", 20);
    setNumber(*alone, L"Y軸回転", 30);
    const Image reference = renderFrame();
    EXPECT_TRUE(imagesMatch(turned, reference, kHalfRelative));
    // And it is narrower than the flat checker: the turn did happen.
    EXPECT_FALSE(imagesMatch(turned, placedOver(backgroundImage(), checker(12, 8), 32 + 20 - 6, 14), kHalfRelative));
}

// What the walk leaves in an inner group after a frame: its own turn and move first, then the outer
// group's, seen through the outer group's perspective; and flat only while every group of the chain is.
TEST_F(GroupControlTest, AnInnerGroupTakesTheOuterPerspectiveAndFlatness) {
    struct Case {
        const char* name;
        double outerTurn, innerTurn;
        bool outerFlat, innerFlat;
    };
    const Case cases[] = {
        {"both only moved", 0, 0, true, true},
        {"outer turned", 30, 0, false, false},
        {"inner turned", 0, 30, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        auto outer = addGroup(0);
        setNumber(*outer, L"X", 4, 0);
        setNumber(*outer, L"Y軸回転", c.outerTurn, 0);
        auto inner = addGroup(1);
        setNumber(*inner, L"X", 20, 0);
        setNumber(*inner, L"Y", -6, 0);
        setNumber(*inner, L"Y軸回転", c.innerTurn, 0);
        addObject(2, checker(4, 2));
        renderFrame();
        const auto& o = dynamic_cast<const Effect::GroupControl&>(*outer->effects[0]);
        const auto& i = dynamic_cast<const Effect::GroupControl&>(*inner->effects[0]);
        EXPECT_EQ(i.enclosingGroupLayer(), 0);
        EXPECT_EQ(o.isFlat(), c.outerFlat);
        EXPECT_EQ(i.isFlat(), c.innerFlat);

        Render::SectionView at = Render::SectionView::initial();
        at.values[Effect::OutputView::kPositionX] = 4;
        const Media::Matrix4 outerScreen = Render::getScreenMatrix(at, kWidth, kHeight);
        // The inner group's centre, (20, -6) in the outer group's space, is carried by the outer turn.
        const float turn = static_cast<float>(c.outerTurn) * 0.017453292f;
        const Media::Float4 centre = Media::transformVector4({0, 0, 0, 1}, i.groupPlacement());
        EXPECT_NEAR(centre.x, 4 + 20 * std::cos(turn), 1e-3f);
        EXPECT_NEAR(centre.y, -6, 1e-3f);
        EXPECT_NEAR(centre.z, -20 * std::sin(turn), 1e-3f);  // Ry takes +x towards -z
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                EXPECT_FLOAT_EQ(i.groupProjection().m[r][k], outerScreen.m[r][k]) << r << "," << k;
                EXPECT_FLOAT_EQ(o.groupProjection().m[r][k], outerScreen.m[r][k]) << r << "," << k;
            }
    }
}

// Turned about all three axes, scaled and moved at once: a point is turned about Z, then Y, then X, then
// scaled and moved; and the range's perspective has its eye 1024 pixels in front of the group's position.
TEST_F(GroupControlTest, TurnsInZYXOrderThenScalesThenMovesAndSeesFromItsOwnPosition) {
    auto group = addGroup(0);
    setNumber(*group, L"X", 5, 0);
    setNumber(*group, L"Y", 6, 0);
    setNumber(*group, L"Z", 7, 0);
    setNumber(*group, L"X軸回転", 30, 0);
    setNumber(*group, L"Y軸回転", 40, 0);
    setNumber(*group, L"Z軸回転", 50, 0);
    setNumber(*group, L"拡大率", 150, 0);
    addObject(1, checker(4, 2));
    renderFrame();
    const auto& g = dynamic_cast<const Effect::GroupControl&>(*group->effects[0]);
    EXPECT_FALSE(g.isFlat());

    // The point (1, 2, 3) by hand, one turn at a time in the plane of axes i and j (i towards j).
    double p[3] = {1, 2, 3};
    const auto turn = [&p](int i, int j, double degrees) {
        const double a = degrees * 0.017453292, c = std::cos(a), s = std::sin(a);
        const double pi = p[i], pj = p[j];
        p[i] = pi * c - pj * s;
        p[j] = pi * s + pj * c;
    };
    turn(0, 1, 50);  // about Z: x towards y
    turn(2, 0, 40);  // about Y: z towards x
    turn(1, 2, 30);  // about X: y towards z
    const double moved[3] = {p[0] * 1.5 + 5, p[1] * 1.5 + 6, p[2] * 1.5 + 7};
    const Media::Float4 got = Media::transformVector4({1, 2, 3, 1}, g.groupPlacement());
    EXPECT_NEAR(got.x, moved[0], 1e-4);
    EXPECT_NEAR(got.y, moved[1], 1e-4);
    EXPECT_NEAR(got.z, moved[2], 1e-4);

    // A point at (25, -10, 100) is drawn at X + 1024 (x - X) / (z + 1024), likewise in Y, at the depth
    // 51.2 / (z + 1024).
    const Media::Float4 clip = Media::transformVector4({25, -10, 100, 1}, g.groupProjection());
    EXPECT_NEAR(clip.x / clip.w * kWidth / 2, 5 + 1024.0 * 20 / 1124, 1e-3);
    EXPECT_NEAR(-clip.y / clip.w * kHeight / 2, 6 + 1024.0 * -16 / 1124, 1e-3);
    EXPECT_NEAR(clip.z / clip.w, 51.2 / 1124, 1e-6);
}

TEST(GroupControlMatrices, ValidOnlyAfterAFrameAndIdentityBefore) {
    Effect::GroupControl group;
    EXPECT_FALSE(group.hasGroupProjection());
    const Media::Matrix4 identity = Media::Matrix4::identity();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(group.groupPlacement().m[i][j], identity.m[i][j]);
    EXPECT_EQ(group.enclosingGroupLayer(), -1);
    EXPECT_TRUE(group.isFlat());
}

}  // namespace
