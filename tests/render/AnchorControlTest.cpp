// The anchor control: screen shapes, hit tests, the pixel drag back into local space, the hovered anchor
// and the drawing of a list onto a small image target.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "edit/EditService.h"
#include "edit/Object.h"
#include "media/Direct2DService.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "render/AnchorControl.h"
#include "support/LogCapture.h"
#include "system/InstallFolder.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace {

// An effect owner that only its address tells apart: the anchors keep it and compare it, never call it.
std::shared_ptr<Effect::EffectBase> effectOwner() {
    return std::shared_ptr<Effect::EffectBase>(reinterpret_cast<Effect::EffectBase*>(new char[8]),
                                               [](Effect::EffectBase* p) { delete[] reinterpret_cast<char*>(p); });
}

namespace Draw2d = Platform::Draw2d;
using Anchor::AnchorItem;
using Anchor::Point;
namespace Kind = Anchor::AnchorKind;
namespace Flag = Anchor::AnchorFlag;

AnchorItem shaped(std::uint32_t kind, std::vector<Point> points, float width = 200, float height = 100) {
    AnchorItem item(kind, 0, nullptr, nullptr, 0);
    item.points = std::move(points);
    item.updateScreenShape(width / 2, height / 2, width / 2, -height / 2);
    return item;
}

TEST(AnchorShapeTest, AxisHandleKeepsItsLengthAndGivesTheDragFactor) {
    // 200 pixels wide: one unit at the start covers 25 pixels, the arrow 50, so it is drawn 2 pixels long.
    const AnchorItem axis = shaped(Kind::kAxisHandle, {{0, 0}, {0.5f, 0}, {0.25f, 0}});
    ASSERT_EQ(axis.screen.size(), 3u);
    EXPECT_FLOAT_EQ(axis.screen[1].x - axis.screen[0].x, 2);
    EXPECT_FLOAT_EQ(axis.pivot.x, 20);
    // No length at all: no drag factor rather than an infinite one.
    EXPECT_FLOAT_EQ(shaped(Kind::kAxisHandle, {{0, 0}, {0, 0}, {0, 0}}).pivot.x, 0);
}

TEST(AnchorShapeTest, CornerHandlesCloseTogetherArePushedApart) {
    // 10 pixels apart on x (0.1 of a 200-pixel frame's half width): each moves 3 pixels away.
    const AnchorItem left = shaped(Kind::kCornerHandle, {{0, 0}, {0.1f, 0}, {0, 1}});
    const AnchorItem right = shaped(Kind::kCornerHandle, {{0.1f, 0}, {0, 0}, {0.1f, 1}});
    EXPECT_NEAR(left.screen[0].x, 100 - 3, 1e-4);
    EXPECT_NEAR(right.screen[0].x, 110 + 3, 1e-4);
    EXPECT_NEAR(left.screen[0].y, 50, 1e-4);
    // Neighbours far away leave the corner where it is.
    EXPECT_NEAR(shaped(Kind::kCornerHandle, {{0, 0}, {0.5f, 0}, {0, 0.8f}}).screen[0].x, 100, 1e-4);
}

TEST(AnchorShapeTest, ThinOutlineBecomesABoxAlongItsLongestEdge) {
    // A sliver 60 pixels long and 2 wide, turned 45 degrees.
    const float c = std::numbers::sqrt2_v<float> / 2;
    auto at = [&](float along, float across) {
        return Point{(along * c - across * c) / 100, (along * c + across * c) / 50};
    };
    AnchorItem sliver = shaped(Kind::kPolygon, {at(-30, -1), at(30, -1), at(30, 1), at(-30, 1)});
    ASSERT_EQ(sliver.screen.size(), 4u);
    // Hit 7 pixels off its axis on either side, not 9; and along its length.
    auto hitAt = [&](float along, float across) {
        const float x = 100 + along * c - across * c, y = 50 - (along * c + across * c);
        return sliver.hitTest(static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y)));
    };
    EXPECT_TRUE(hitAt(0, 7));
    EXPECT_TRUE(hitAt(0, -7));
    EXPECT_TRUE(hitAt(25, 0));
    EXPECT_FALSE(hitAt(0, 10));
    EXPECT_NEAR(sliver.screenRadius, std::hypot(30.0f, 8.0f), 0.2f);
    // A wide outline is left as it is.
    const AnchorItem wide = shaped(Kind::kPolygon, {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
    EXPECT_FLOAT_EQ(wide.screen[0].x, 50);
    EXPECT_FLOAT_EQ(wide.screen[2].y, 25);
}

TEST(AnchorShapeTest, HitRadiiAndWindings) {
    AnchorItem point(Kind::kObjectPoint, 0, nullptr, nullptr, 0);
    point.screen = {{0.1f, 0}};
    point.screen = {{0, 0}};
    EXPECT_TRUE(point.hitTest(36, 0));  // exactly 36
    point.screen = {{-0.1f, 0}};
    EXPECT_FALSE(point.hitTest(36, 0));  // 36.1
    const struct {
        std::uint32_t kind;
        std::int32_t x, y;
        bool hit;
    } radii[] = {
        {Kind::kEffectPoint, 20, 0, true},  {Kind::kEffectPoint, 21, 0, false}, {Kind::kMarkerPoint, 0, 10, true},
        {Kind::kMarkerPoint, 0, 11, false}, {Kind::kCircleHandle, 16, 0, true}, {Kind::kCircleHandle, 12, 12, false},
        {Kind::kCornerHandle, 6, -6, true}, {Kind::kCornerHandle, 7, 0, false}, {Kind::kCrossMarker, 0, 0, false},
        {Kind::kPath, 0, 0, false},
    };
    for (const auto& r : radii) {
        AnchorItem item(r.kind, 0, nullptr, nullptr, 0);
        item.screen = {{0, 0}};
        EXPECT_EQ(item.hitTest(r.x, r.y), r.hit) << r.kind << " at " << r.x << "," << r.y;
    }
    AnchorItem axis(Kind::kAxisHandle, 0, nullptr, nullptr, 0);
    axis.screen = {{0, 0}, {40, 0}, {1, 0}};
    EXPECT_TRUE(axis.hitTest(43, 4));  // 25 squared
    EXPECT_FALSE(axis.hitTest(0, 0));  // only its head
    AnchorItem icon(Kind::kIconButton, 0, nullptr, nullptr, 0);
    icon.screen = {{10, 10}, {42, 42}};
    EXPECT_TRUE(icon.hitTest(42, 10));
    EXPECT_FALSE(icon.hitTest(43, 10));

    // A pentagram winds twice round its centre; an outline that goes round once each way winds zero.
    AnchorItem star(Kind::kPolygon, 0, nullptr, nullptr, 0);
    for (int k = 0; k < 5; ++k) {
        const double angle = std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        star.screen.push_back(
            {static_cast<float>(100 + 50 * std::cos(angle)), static_cast<float>(100 - 50 * std::sin(angle))});
    }
    EXPECT_TRUE(star.hitTest(100, 100));
    EXPECT_TRUE(star.hitTest(100, 60));  // a point of the star: winding 1
    AnchorItem there(Kind::kPolygon, 0, nullptr, nullptr, 0);
    there.screen = {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}, {0, 40}, {40, 40}, {40, 0}};
    EXPECT_FALSE(there.hitTest(20, 20));
    EXPECT_FALSE(AnchorItem(Kind::kPolygon, 0, nullptr, nullptr, 0).hitTest(0, 0));
}

// A script may scale an object far past the frame: its outline then reaches millions of pixels beyond it,
// where single precision no longer tells on which side of an edge the pointer is.
TEST(AnchorShapeTest, OutlinesFarPastTheFrameAreHitOnTheirOwnSide) {
    // Powers of two, so that the corners stand exactly where they are written.
    for (const float reach : {64.0f, 0x1p30f, 0x1p40f, 0x1p50f}) {
        SCOPED_TRACE(reach);
        // A triangle whose long edge runs diagonally through (0, 0); its inside lies to the upper right.
        AnchorItem wedge(Kind::kPolygon, 0, nullptr, nullptr, 0);
        wedge.screen = {{-reach, -reach}, {reach, reach}, {reach, -reach}};
        EXPECT_TRUE(wedge.hitTest(10, -5));
        EXPECT_TRUE(wedge.hitTest(3, -1));
        EXPECT_FALSE(wedge.hitTest(-10, 5));
        EXPECT_FALSE(wedge.hitTest(-3, 1));
        EXPECT_FALSE(wedge.hitTest(20, 30));
    }
}

// Where a local point lands in pixels of a 200 × 100 display.
Point pixelOf(const Media::Float4& p, const Media::Matrix4& m) {
    const Media::Float4 c = Media::transformVector4(p, m);
    return {100 + 100 * c.x / c.w, 50 - 50 * c.y / c.w};
}

TEST(ScreenDeltaToWorldTest, DragLandsUnderTheMouseAtThePointsDepth) {
    const Anchor::DisplayRect rect{0, 0, 200, 100};
    // The screen projection of a 200 × 100 frame; a group turned 30 degrees and zoomed 2; a camera whose
    // w grows with depth.
    const Media::Matrix4 screen = Media::Matrix4::scaling(1 / 100.0f, 1 / 50.0f, 1);
    Media::Matrix4 turned = Media::Matrix4::identity();
    const float a = std::numbers::pi_v<float> / 6;
    turned.m[0][0] = 2 * std::cos(a);
    turned.m[0][1] = 2 * std::sin(a);
    turned.m[1][0] = -2 * std::sin(a);
    turned.m[1][1] = 2 * std::cos(a);
    Media::Matrix4 camera = screen;
    camera.m[2][3] = 1 / 1000.0f;
    camera.m[3][2] = 0.5f;
    const struct {
        const char* name;
        Media::Matrix4 matrix;
        Media::Float4 point;
    } cases[] = {
        {"screen", screen, {10, 20, 0, 1}},
        {"rotated group", Media::multiplyMatrix(turned, screen), {10, -5, 0, 1}},
        {"camera", camera, {30, 40, 800, 1}},
        // An object flattened to depth 0: its all-zero third row alone would make the matrix singular.
        {"flat object", Media::multiplyMatrix(Media::Matrix4::scaling(1, 1, 0), screen), {10, 20, 0, 1}},
    };
    for (const auto& c : cases) {
        for (const Point drag : {Point{10, 0}, Point{-7, 13}}) {
            Media::Float4 moved;
            ASSERT_TRUE(Anchor::screenDeltaToWorld(rect, moved, c.point, c.matrix, drag.x, drag.y)) << c.name;
            const Point before = pixelOf(c.point, c.matrix), after = pixelOf(moved, c.matrix);
            EXPECT_NEAR(after.x - before.x, drag.x, 1e-3) << c.name;
            EXPECT_NEAR(after.y - before.y, drag.y, 1e-3) << c.name;
            EXPECT_NEAR(moved.z, c.point.z, 1e-2) << c.name;
        }
    }
    // At 100 % a 10-pixel drag moves x by 10.
    Media::Float4 moved;
    ASSERT_TRUE(Anchor::screenDeltaToWorld(rect, moved, {0, 0, 0, 1}, Media::Matrix4::scaling(0.01f, 0.02f, 1), 10, 0));
    EXPECT_NEAR(moved.x, 10, 1e-4);
    // A zoom of 0 cannot be inverted: nothing moves, and nothing non-finite comes out.
    const Media::Float4 start{3, 4, 0, 1};
    Media::Float4 out{};
    EXPECT_FALSE(Anchor::screenDeltaToWorld(rect, out, start, Media::Matrix4::scaling(0, 0, 1), 10, 5));
    EXPECT_EQ(out.x, 3);
    EXPECT_EQ(out.y, 4);
}

TEST(AnchorControlTest, HoverIsKeptAcrossFramesByEffectIndexFlagsAndName) {
    Anchor::AnchorControl control;
    control.display = {0, 0, 200, 100};
    auto effect = effectOwner();
    auto frame = [&](std::uint32_t flags, const wchar_t* name) {
        Anchor::AnchorList list;
        list.addObjectPoint(nullptr, effect, 4, {0, 0, 0.5f, 1}, Media::Matrix4::identity(), flags);
        list.items.back().shared =
            std::make_shared<AnchorItem::Param::SharedAnchor>(AnchorItem::Param::SharedAnchor{name});
        list.addPathPoint(nullptr, {0, 0, 0.5f, 1});  // no effect owner: never in the hit list
        control.takeAnchors(list);
    };
    frame(0, L"a");
    ASSERT_EQ(control.hitList.size(), 1u);
    AnchorItem* hit = control.findHit(100 + 30, 50);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(control.setFocusAnchor(hit));
    EXPECT_FALSE(control.setFocusAnchor(hit));
    frame(0, L"a");
    EXPECT_EQ(control.focus.item, &control.anchors.items[0]);
    frame(0, L"b");  // another script anchor
    EXPECT_EQ(control.focus.item, nullptr);
    control.setFocusAnchor(control.findHit(100, 50));
    frame(Flag::kNotDrawn, L"b");  // other flags: another anchor
    EXPECT_EQ(control.focus.item, nullptr);
    EXPECT_FALSE(control.focus.effect);
    // NoHit records are never hit.
    control.anchors.items[0].flags |= Flag::kNoHit;
    EXPECT_EQ(control.findHit(100, 50), nullptr);
}

// A 64 × 64 image target with the style colours of the anchors.
class AnchorDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.writeInstall("style.conf",
                            "[Layout]\nWindowSeparatorSize=5\nFooterHeight=24\nScrollBarSize=20\nSettingItemHeight=22\n"
                            "TitleHeaderHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nExplorerWindowNum=1\n"
                            "[Color]\nAnchor=ff0000\nAnchorLine=ff00ff\nAnchorIn=0080ff\nAnchorOut=ff8000\n"
                            "AnchorSelect=ffff00\nAnchorHover=00ff00\nAnchorEdge=000000\nHandleX=0000ff\n"
                            "HandleY=00ffff\nHandleZ=808080\nHandleXHover=8080ff\nHandleYHover=80ffff\n"
                            "HandleZHover=c0c0c0\nGridLine=ffffff\n");
        settings.emplace();
        ASSERT_EQ(Draw2d::Bitmap::create(64, 64, Draw2d::SurfaceFormat::Bgra32Premultiplied, &bitmap), 0);
        target = Draw2d::RenderTarget::create();
        target->setTarget(bitmap);
        window.brushSet.renderTarget = target.get();
        window.bitmapSet.renderTarget = target.get();
        render.emplace(target.get());
        render->rect = {0, 0, 64, 64};
        control.display = {0, 0, 64, 64};
        control.brushes = &window.brushSet;
        control.icons = &window.bitmapSet;
        control.strokeStyles = &strokeStyles;
    }
    struct Pixel {
        int r, g, b, a;
    };
    Pixel at(int x, int y) const {
        const std::uint8_t* p = bitmap->pixels() + y * bitmap->stride() + x * 4;
        return {p[2], p[1], p[0], p[3]};
    }
    // The largest channel difference of the pixel from the colour, printed on failure.
    static ::testing::AssertionResult near(const Pixel& p, int r, int g, int b, int tolerance = 40) {
        const int worst = std::max({std::abs(p.r - r), std::abs(p.g - g), std::abs(p.b - b)});
        if (worst <= tolerance && p.a > 200) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "pixel " << p.r << "," << p.g << "," << p.b << "," << p.a
                                             << " differs by " << worst << " from " << r << "," << g << "," << b;
    }
    void draw(Anchor::AnchorList& list) {
        control.takeAnchors(list);
        paint();
    }
    void paint() {
        const Draw2d::Color clear{0, 0, 0, 0};
        target->beginDraw();
        target->clear(&clear);
        EXPECT_EQ(target->endDraw(), 0);
        control.drawAnchors(*render);
    }

    std::optional<Media::Direct2DService> direct2d{std::in_place};
    ::Test::InstallFolder folder;
    std::optional<System::Singleton<Setting::SettingService>> settings;
    // Entry 0 of its stroke styles dashes the anchors.
    Resource::StrokeStyleList strokeStyles;
    std::shared_ptr<Draw2d::Bitmap> bitmap;
    std::shared_ptr<Draw2d::RenderTarget> target;
    Media::RenderTargetWindow window;
    std::optional<Media::RenderTarget> render;
    Anchor::AnchorControl control;
};

// Records in device coordinates of the 64 × 64 frame (pixel = 32 + 32 x, 32 − 32 y).
AnchorItem record(std::uint32_t kind, std::vector<Point> points, std::uint32_t flags = 0, std::uint32_t index = 0) {
    AnchorItem item(kind, flags, nullptr, nullptr, index);
    item.points = std::move(points);
    return item;
}

TEST_F(AnchorDrawingTest, BrushesEdgesDashesAndSkippedRecords) {
    Anchor::AnchorList list;
    // A path from (8, 8) to (56, 8): solid "AnchorLine" over a black edge.
    list.items.push_back(record(Kind::kPath, {{-0.75f, 0.75f}, {0.75f, 0.75f}}));
    // A dashed outline of the box (8, 20)–(56, 56.5), its bottom edge through the middle of row 56.
    list.items.push_back(
        record(Kind::kPolygon, {{-0.75f, 0.375f}, {0.75f, 0.375f}, {0.75f, -0.765625f}, {-0.75f, -0.765625f}}, 0, 3));
    // An X axis handle.
    list.items.push_back(record(Kind::kAxisHandle, {{-0.5f, 0}, {0.5f, 0}, {-0.5f + 1 / 16.0f, 0}}, Flag::kAxisX));
    // Not drawn, hidden: nothing at their places.
    list.items.push_back(record(Kind::kPathPoint, {{0.5f, -0.5f}}, Flag::kNotDrawn));
    list.items.push_back(record(Kind::kPathPoint, {{-0.5f, -0.5f}}, Flag::kHidden));
    draw(list);

    EXPECT_TRUE(near(at(32, 8), 255, 0, 255));
    // Along the dashed edge: the brush in the dashes and the black edge pass, drawn first, in the gaps.
    int brush = 0, gaps = 0;
    for (int x = 12; x < 52; ++x) {
        const Pixel p = at(x, 56);
        if (p.r > 200 && p.g < 60) ++brush;
        if (p.r < 60 && p.a > 200) ++gaps;
    }
    EXPECT_GT(brush, 8) << "dashes in Anchor";
    EXPECT_GT(gaps, 8) << "gaps show the black edge";
    // The axis handle is drawn 2 pixels long (one local unit is 2 pixels): its head at (18, 32) in HandleX.
    EXPECT_TRUE(near(at(18, 32), 0, 0, 255));
    EXPECT_EQ(at(48, 48).a, 0);
    EXPECT_EQ(at(16, 48).a, 0);
}

TEST_F(AnchorDrawingTest, HoverSelectionAndTheHideOthersSetting) {
    auto object = std::make_shared<Edit::Object>();
    object->selected = 1;
    Anchor::AnchorList list;
    // The selected object's own anchor is drawn in AnchorSelect even though it is NotDrawn.
    list.items.push_back(record(Kind::kCornerHandle, {{-0.5f, 0.5f}, {1, 1}, {-1, -1}},
                                Flag::kObjectAnchor | Flag::kNotDrawn, Anchor::kObjectIndex));
    list.items.back().object = object;
    // A hidden corner handle, hovered: drawn filled in AnchorHover.
    list.items.push_back(record(Kind::kCornerHandle, {{0.5f, -0.5f}, {1, 1}, {-1, -1}}, Flag::kHidden));
    auto effect = effectOwner();
    list.items.back().effect = effect;
    list.items.back().effectKey = effect.get();
    // Another effect's path point.
    list.items.push_back(record(Kind::kPathPoint, {{0.5f, 0.5f}}));
    control.takeAnchors(list);
    ASSERT_TRUE(control.setFocusAnchor(&control.anchors.items[1]));
    paint();
    EXPECT_TRUE(near(at(16 + 6, 16), 255, 255, 0)) << "the selected object's anchor";
    EXPECT_TRUE(near(at(48, 48), 0, 255, 0)) << "the hovered handle, filled";
    EXPECT_TRUE(near(at(48, 16), 255, 0, 0)) << "another effect's anchor stays";

    struct Hiding : Anchor::AnchorControl {
        bool hideOtherAnchorsOnHover() const override { return true; }
    };
    Hiding hiding;
    hiding.display = control.display;
    hiding.brushes = control.brushes;
    hiding.icons = control.icons;
    hiding.strokeStyles = control.strokeStyles;
    std::swap(hiding.anchors.items, control.anchors.items);
    hiding.setFocusAnchor(&hiding.anchors.items[1]);
    const Draw2d::Color clear{0, 0, 0, 0};
    target->beginDraw();
    target->clear(&clear);
    target->endDraw();
    hiding.drawAnchors(*render);
    EXPECT_EQ(at(48, 16).a, 0) << "MouseHoverHideOtherAnchor hides the other effect's anchors";
    EXPECT_TRUE(near(at(48, 48), 0, 255, 0));
}

// The edit option as the program keeps it: while an anchor is hovered, other effects' anchors go, except
// those of the icon column; with the option off, or with nothing hovered, every anchor is drawn.
TEST_F(AnchorDrawingTest, TheHideOthersOptionOfTheEditServiceSparesTheIconColumn) {
    System::Singleton<Edit::EditService> edit;
    const auto hovered = effectOwner(), other = effectOwner();
    auto frame = [&] {
        Anchor::AnchorList list;
        list.items.push_back(record(Kind::kPathPoint, {{-0.5f, -0.5f}}));
        list.items.push_back(record(Kind::kPathPoint, {{0.5f, 0.5f}}));
        // Placed at the top right by the control: an 8 × 8 cell at (56, 0).
        list.items.push_back(record(Kind::kPathPoint, {{0, 0}, {8, 8}}, Flag::kScreenFixed));
        const std::shared_ptr<Effect::EffectBase> owners[3] = {hovered, other, other};
        for (std::size_t i = 0; i < 3; ++i) {
            list.items[i].effect = owners[i];
            list.items[i].effectKey = owners[i].get();
        }
        control.takeAnchors(list);
    };
    const struct {
        std::int32_t option;
        bool hover;
        bool otherDrawn;
    } cases[] = {{0, true, true}, {1, false, true}, {1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " hover " << c.hover);
        System::Singleton<Edit::EditService>::instance()->options().mouseHoverHideOtherAnchor = c.option;
        frame();
        if (c.hover) {
            ASSERT_TRUE(control.setFocusAnchor(&control.anchors.items[0]));
        }
        paint();
        EXPECT_TRUE(near(at(16, 48), c.hover ? 0 : 255, c.hover ? 255 : 0, 0)) << "the hovered effect's anchor";
        if (c.otherDrawn) {
            EXPECT_TRUE(near(at(48, 16), 255, 0, 0)) << "the other effect's anchor";
        } else {
            EXPECT_EQ(at(48, 16).a, 0) << "the other effect's anchor";
        }
        EXPECT_TRUE(near(at(56, 1), 255, 0, 0)) << "the other effect's icon-column anchor";
        control.setFocusAnchor(nullptr);
    }
}

TEST_F(AnchorDrawingTest, AnUndrawableIconIsLoggedAndSkipped) {
    ::Test::LogCapture log;
    Anchor::AnchorList list;
    list.addIconButton(nullptr, nullptr, Anchor::kClippingIconIndex, 7);
    list.items.push_back(record(Kind::kPath, {{-0.75f, 0.75f}, {0.75f, 0.75f}}));
    EXPECT_NO_THROW(draw(list));
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("invalid anchor image"), std::string::npos) << warnings[0].message;
    EXPECT_TRUE(near(at(32, 8), 255, 0, 255)) << "the rest is still drawn";
    EXPECT_THROW(AnchorItem::getImageBitmap(control, 5), std::exception);
}

TEST_F(AnchorDrawingTest, TheCameraIconShowsTheViewModesColour) {
    // The camera control's icon states: 0 free view, 1 the camera's view (editable), 2 the camera's view
    // with its point locked; grey, green and white as the icon's tooltip says.
    auto& icons = window.bitmapSet;
    const struct {
        std::uint32_t image;
        Media::ComResource<Draw2d::Bitmap>* expected;
    } cases[] = {{0, &icons.IconCameraDim}, {1, &icons.IconCameraGreen}, {2, &icons.IconCamera}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(Anchor::AnchorControl::imageResource(icons, c.image), c.expected);
    }
    EXPECT_EQ(Anchor::AnchorControl::imageResource(icons, 5), nullptr);
}

}  // namespace

namespace {

// The screen projection of a 64 × 64 frame with no camera: one local unit is one pixel at depth 0, the
// camera stands at z = -1024 and the near plane at z = -972.8.
Media::Matrix4 screen64() {
    Media::Matrix4 m;
    m.m[0][0] = 32;
    m.m[1][1] = -32;
    m.m[2][3] = 1;
    m.m[3][2] = 51.2f;
    m.m[3][3] = 1024;
    return m;
}

// Anchors made from points at the far ends of the number range: what is not a number or lies behind
// the camera adds nothing, and an outline reaching ten million pixels past the frame is drawn cut at the
// view's edges, with no edge folded back into the view.
TEST_F(AnchorDrawingTest, FarAndNonFinitePointsAreDroppedOrCutAtTheViewsEdges) {
    const Media::Matrix4 m = screen64();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Anchor::AnchorList list;
    for (const Media::Float4& p : {Media::Float4{nan, 0, 0, 1}, Media::Float4{0, inf, 0, 1},
                                   Media::Float4{0, 0, -inf, 1}, Media::Float4{0, 0, -1e38f, 1}}) {
        SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
        EXPECT_EQ(list.addObjectPoint(nullptr, nullptr, 0, p, m, 0).kind, 0u);
        const Media::Float4 clip = Media::transformVector4(p, m);
        list.addPositionPoint(nullptr, clip, nullptr);
        list.addPathPoint(nullptr, clip);
        const Media::Float4 path[] = {clip, Media::transformVector4({5, 5, 0, 1}, m), clip};
        list.addPath(nullptr, path, nullptr);
        list.addCornerHandles(nullptr, nullptr, 0, p.x, p.y + 20, {0, 0, 0, 1}, {}, m, m, m, 0);
        EXPECT_TRUE(list.empty());
    }

    // Right edge at pixel 42, top and bottom at 22 and 42, left edge ten million pixels to the left.
    const Media::Float4 corners[4] = {{-1e7f, -10, 0, 1}, {10, -10, 0, 1}, {10, 10, 0, 1}, {-1e7f, 10, 0, 1}};
    ASSERT_EQ(list.addRect(nullptr, nullptr, 3, corners, m, 0).points.size(), 4u);
    const ::Test::LogCapture log;
    draw(list);
    EXPECT_EQ(log.count("WARN"), 0u);
    for (const int x : {0, 10, 30}) {
        EXPECT_GT(at(x, 22).a, 100) << x;
        EXPECT_GT(at(x, 42).a, 100) << x;
        EXPECT_EQ(at(x, 32).a, 0) << x << ": an edge folded back into the view";
    }
    EXPECT_GT(at(42, 32).a, 100);
    EXPECT_EQ(at(52, 22).a, 0);
    EXPECT_EQ(at(52, 32).a, 0);
}

}  // namespace
