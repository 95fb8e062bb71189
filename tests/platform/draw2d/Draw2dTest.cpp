// 2-D drawing on small targets against pixels computed here independently: every expected image comes
// from an inside test of the shape, sampled 8 × 8 times per pixel, and is compared with the alpha the
// layer drew in white. Tolerance: 24/255 per pixel (anti-aliasing of edges differs slightly between
// rasterisers; a wrong shape misses by far more). A failure prints the worst pixel.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "platform/draw2d/DrawingLock.h"
#include "platform/draw2d/RenderTarget.h"

using namespace Platform::Draw2d;

namespace {

constexpr int kTolerance = 24;

using Inside = std::function<bool(double x, double y)>;

// A failed create is only recorded, because EXPECT_EQ does not stop the test. The caller then goes
// on with whatever pointer create left in b, empty unless create set it.
std::shared_ptr<Bitmap> makeBitmap(int w, int h, SurfaceFormat format = SurfaceFormat::Bgra32Premultiplied) {
    std::shared_ptr<Bitmap> b;
    EXPECT_EQ(Bitmap::create(w, h, format, &b), S_OK);
    return b;
}

// The row is found through the stride, not the width, since rows may be padded. An A8 pixel is a
// single byte holding the alpha; a 32-bit pixel is stored B, G, R, A, so its alpha is the fourth
// byte. The coordinates are not checked, so callers must stay inside the bitmap.
int alphaAt(const Bitmap& b, int x, int y) {
    const std::uint8_t* row = b.pixels() + y * b.stride();
    return b.format() == SurfaceFormat::A8 ? row[x] : row[4 * x + 3];
}

// Counts how many of the 64 sample points of pixel (x, y) lie inside the shape. The points sit at
// the centres of an 8 × 8 grid, at odd sixteenths of a pixel, so an edge on a whole or half pixel
// never passes through one and such shapes can be compared with tolerance 0.
int coverage(const Inside& inside, int x, int y) {
    int n = 0;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) n += inside(x + (i + 0.5) / 8, y + (j + 0.5) / 8);
    // Scales 0 to 64 hits to 0 to 255, with 32 added so that the division rounds to nearest: 16
    // hits give 4112 / 64 = 64, 32 give 8192 / 64 = 128 and 64 give 255.
    return (n * 255 + 32) / 64;
}

// Compares the drawn alpha with the coverage of `inside`; returns a description of the worst pixel when
// it misses by more than the tolerance.
::testing::AssertionResult matches(const Bitmap& b, const Inside& inside, int tolerance = kTolerance) {
    // Starting at −1 lets the first pixel be recorded even when it matches exactly. Later pixels
    // replace it only when they miss by more, so among equal misses the first in row order is the
    // one printed.
    int worst = -1, wx = 0, wy = 0, we = 0, wa = 0;
    for (int y = 0; y < static_cast<int>(b.height()); ++y)
        for (int x = 0; x < static_cast<int>(b.width()); ++x) {
            const int e = coverage(inside, x, y), a = alphaAt(b, x, y);
            if (std::abs(e - a) > worst) worst = std::abs(e - a), wx = x, wy = y, we = e, wa = a;
        }
    if (worst <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "worst pixel (" << wx << ", " << wy << "): expected alpha " << we
                                         << ", drawn " << wa << " (tolerance " << tolerance << ")";
}

// A target with its own bitmap, already inside beginDraw when the constructor returns. A test
// draws, calls end() once and only then reads the bitmap. Nothing clears the bitmap first, so the
// tests count on a new one having alpha 0 wherever nothing is drawn. With an opaque white brush
// the alpha left in a pixel is the coverage of the shape.
struct Canvas {
    std::shared_ptr<RenderTarget> rt = RenderTarget::create();
    std::shared_ptr<Bitmap> bitmap;
    std::shared_ptr<SolidColorBrush> white = SolidColorBrush::create({1, 1, 1, 1});
    Canvas(int w, int h, SurfaceFormat f = SurfaceFormat::Bgra32Premultiplied) : bitmap(makeBitmap(w, h, f)) {
        rt->setTarget(bitmap);
        rt->beginDraw();
    }
    HResult end() { return rt->endDraw(); }
};

// Runs the callback on the open sink and closes it afterwards. Sink calls report errors only
// through close, so the callback must end each figure it begins: a figure still open makes close
// fail, and the test with it.
std::shared_ptr<PathGeometry> path(const std::function<void(GeometrySink&)>& fill) {
    auto g = PathGeometry::create();
    std::shared_ptr<GeometrySink> sink;
    EXPECT_EQ(g->open(&sink), S_OK);
    fill(*sink);
    EXPECT_EQ(sink->close(), S_OK);
    return g;
}

// Uses one cap for both ends and for the dashes. Leaving dashes empty passes a count of 0, which
// suits the solid and predefined styles; DashStyle::Custom needs a pattern, or create refuses it.
std::shared_ptr<StrokeStyle> style(CapStyle cap, LineJoin join, float miter = 10, DashStyle dash = DashStyle::Solid,
                                   std::vector<float> dashes = {}) {
    StrokeStyleProperties p;
    p.startCap = p.endCap = p.dashCap = cap;
    p.lineJoin = join;
    p.miterLimit = miter;
    p.dashStyle = dash;
    std::shared_ptr<StrokeStyle> s;
    EXPECT_EQ(StrokeStyle::create(p, dashes.data(), dashes.size(), &s), S_OK);
    return s;
}

// The left and top edges belong to the rectangle, the right and bottom edges do not. Rectangles
// that share an edge therefore never overlap, and with whole pixel indices the bounds 6 to 10 mean
// pixels 6 to 9.
bool inRect(double x, double y, double l, double t, double r, double b) { return x >= l && x < r && y >= t && y < b; }
bool inCircle(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
}

}  // namespace

// The shapes with edges on pixel borders are compared with tolerance 0, since each pixel is either
// full or empty. Only the rounded rectangle and the ellipse have curved edges and get the default
// tolerance.
TEST(Draw2dPrimitives, RectanglesLinesAndRoundedRectangles) {
    {
        Canvas c(12, 12);
        c.rt->fillRectangle({2, 3, 9, 7}, *c.white);
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(
            *c.bitmap, [](double x, double y) { return inRect(x, y, 2, 3, 9, 7); }, 0));
    }
    {
        // A frame of width 1 moved half a pixel inwards covers pixels 0 to 9 exactly.
        Canvas c(12, 12);
        // The stroke is centred on the outline: the side at 0.5 covers 0 to 1 and the side at 9.5
        // covers 9 to 10. That leaves the interior from 1 to 9 empty.
        c.rt->drawRectangle({0.5f, 0.5f, 9.5f, 9.5f}, *c.white, 1);
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(
            *c.bitmap, [](double x, double y) { return inRect(x, y, 0, 0, 10, 10) && !inRect(x, y, 1, 1, 9, 9); }, 0));
    }
    {
        Canvas c(12, 22);
        // Centred on x = 5.5 with width 1, the line fills column 5 alone. No stroke style is
        // given, and the two rows below y = 20 would show it if the end were extended by a cap.
        c.rt->drawLine({5.5f, 0}, {5.5f, 20}, *c.white, 1);
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(
            *c.bitmap, [](double x, double y) { return inRect(x, y, 5, 0, 6, 20); }, 0));
    }
    {
        Canvas c(24, 16);
        c.rt->fillRoundedRectangle({{2, 2, 22, 14}, 4, 3}, *c.white);
        ASSERT_EQ(c.end(), S_OK);
        auto inside = [](double x, double y) {
            if (!inRect(x, y, 2, 2, 22, 14)) return false;
            // The nearest point of the inner rectangle that joins the four corner centres. Beside
            // a straight edge one of the two offsets is 0; in a corner both count, each scaled by
            // its own radius. At (2.5, 2.5) the offsets are −3.5 / 4 and −2.5 / 3, whose squares
            // add up to 1.46, so the point is cut off.
            const double cx = std::clamp(x, 6.0, 18.0), cy = std::clamp(y, 5.0, 11.0);
            const double dx = (x - cx) / 4, dy = (y - cy) / 3;
            return dx * dx + dy * dy < 1;
        };
        EXPECT_TRUE(matches(*c.bitmap, inside));
    }
    {
        Canvas c(20, 20);
        c.rt->fillEllipse({{10, 10}, 8, 5}, *c.white);
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(
            *c.bitmap, [](double x, double y) { return (x - 10) * (x - 10) / 64 + (y - 10) * (y - 10) / 25 < 1; }));
    }
}

TEST(Draw2dGeometry, ArcsOfEachSweepAndSize) {
    // A chord from (4, 16) to (20, 16) with radius 10: the centre lies 6 above or below the chord.
    struct Case {
        SweepDirection sweep;
        ArcSize size;
        // Half the chord is 8, so the centre is √(10² − 8²) = 6 away from y = 16, at 10 or 22.
        double centreY;
        bool above;  // the filled segment lies above the chord
    };
    // With y growing downwards, a clockwise arc from the left end to the right end passes over the
    // top. The small arc then has its centre on the far side of the chord, at 22, and rises only
    // to y = 12; the large one has its centre at 10 and rises to y = 0. The counterclockwise cases
    // mirror this below the chord.
    const Case cases[] = {
        {SweepDirection::Clockwise, ArcSize::Small, 22, true},
        {SweepDirection::Clockwise, ArcSize::Large, 10, true},
        {SweepDirection::CounterClockwise, ArcSize::Small, 10, false},
        {SweepDirection::CounterClockwise, ArcSize::Large, 22, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "sweep " << static_cast<int>(k.sweep) << " size "
                                        << static_cast<int>(k.size));
        // The height of 34 leaves room for the large counterclockwise arc, which reaches down to
        // 22 + 10 = 32.
        Canvas c(24, 34);
        auto g = path([&](GeometrySink& s) {
            s.beginFigure({4, 16}, FigureBegin::Filled);
            s.addArc({{20, 16}, {10, 10}, 0, k.sweep, k.size});
            s.endFigure(FigureEnd::Closed);
        });
        c.rt->fillGeometry(*g, *c.white);
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(*c.bitmap, [&](double x, double y) {
            // The closing chord cuts the disc in two, so the circle test alone would accept both
            // segments; the side of y = 16 picks the one that the arc bounds.
            return inCircle(x, y, 12, k.centreY, 10) && (k.above ? y < 16 : y > 16);
        }));
    }
}

TEST(Draw2dGeometry, RotatedHalfEllipseAndTooSmallRadii) {
    // Half of an ellipse (12 × 6, turned 30° clockwise) from one end of its major axis to the other.
    const double phi = 30 * M_PI / 180, cs = std::cos(phi), sn = std::sin(phi);
    Canvas c(32, 32);
    auto g = path([&](GeometrySink& s) {
        // The major axis runs from about (5.61, 10) to (26.39, 22) through the centre (16, 16), as
        // 12 · cos 30° is 10.39 and 12 · sin 30° is 6.
        s.beginFigure({static_cast<float>(16 - 12 * cs), static_cast<float>(16 - 12 * sn)}, FigureBegin::Filled);
        s.addArc({{static_cast<float>(16 + 12 * cs), static_cast<float>(16 + 12 * sn)},
                  {12, 6},
                  30,
                  SweepDirection::Clockwise,
                  ArcSize::Small});
        s.endFigure(FigureEnd::Closed);
    });
    c.rt->fillGeometry(*g, *c.white);
    ASSERT_EQ(c.end(), S_OK);
    EXPECT_TRUE(matches(*c.bitmap, [&](double x, double y) {
        // Turns the point back by 30° into the ellipse's own axes, lx along the major one. A
        // clockwise arc from the left end runs over the upper half, hence ly < 0. For (16, 12), lx
        // is −2 and ly is −3.46, giving 4 / 144 + 12 / 36 = 0.36: inside.
        const double lx = (x - 16) * cs + (y - 16) * sn, ly = -(x - 16) * sn + (y - 16) * cs;
        return lx * lx / 144 + ly * ly / 36 < 1 && ly < 0;
    }));

    // Radii too small for the chord grow until they reach: a half circle on the chord's diameter.
    Canvas d(24, 24);
    auto h = path([&](GeometrySink& s) {
        s.beginFigure({4, 12}, FigureBegin::Filled);
        // The chord is 16 long, so a radius of at least 8 is needed: both radii grow by the same
        // factor of 8, and the centre falls on the chord's midpoint (12, 12).
        s.addArc({{20, 12}, {1, 1}, 0, SweepDirection::Clockwise, ArcSize::Small});
        s.endFigure(FigureEnd::Closed);
    });
    d.rt->fillGeometry(*h, *d.white);
    ASSERT_EQ(d.end(), S_OK);
    EXPECT_TRUE(matches(*d.bitmap, [](double x, double y) { return inCircle(x, y, 12, 12, 8) && y < 12; }));
}

TEST(Draw2dGeometry, QuadraticBezierFillModesHollowFiguresAndTransforms) {
    {
        // x = 2 + 20t, y = 20 − 40t(1 − t): the region between the curve and the chord y = 20.
        Canvas c(24, 24);
        auto g = path([](GeometrySink& s) {
            s.beginFigure({2, 20}, FigureBegin::Filled);
            s.addQuadraticBezier({{12, 0}, {22, 20}});
            s.endFigure(FigureEnd::Closed);
        });
        c.rt->fillGeometry(*g, *c.white);
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(*c.bitmap, [](double x, double y) {
            if (x < 2 || x > 22) return false;
            // The control point's x is midway between the two ends, which makes x linear in t, so
            // t can be read straight from x. At x = 12, t is 0.5 and the curve is at y = 10,
            // halfway from the chord to the control point at y = 0.
            const double t = (x - 2) / 20;
            return y > 20 - 40 * t * (1 - t) && y < 20;
        }));
    }
    // Both squares run in the same direction. Inside the inner one the winding number is 2, so
    // Winding fills it, while Alternate sees two crossings and leaves a hole. If the inner square
    // ran the other way, the winding number would be 0 and both modes would draw the same picture.
    auto squares = [](FillMode mode) {
        return path([mode](GeometrySink& s) {
            s.setFillMode(mode);
            const Point outer[] = {{14, 2}, {14, 14}, {2, 14}}, inner[] = {{10, 6}, {10, 10}, {6, 10}};
            s.beginFigure({2, 2}, FigureBegin::Filled);
            s.addLines(outer, 3);
            s.endFigure(FigureEnd::Closed);
            s.beginFigure({6, 6}, FigureBegin::Filled);
            s.addLines(inner, 3);
            s.endFigure(FigureEnd::Closed);
        });
    };
    for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
        Canvas c(16, 16);
        c.rt->fillGeometry(*squares(mode), *c.white);
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(
            *c.bitmap,
            [mode](double x, double y) {
                return inRect(x, y, 2, 2, 14, 14) && (mode == FillMode::Winding || !inRect(x, y, 6, 6, 10, 10));
            },
            0));
    }
    {
        // A hollow figure is stroked but not filled.
        auto g = path([](GeometrySink& s) {
            const Point pts[] = {{8, 2}, {8, 8}, {2, 8}};
            s.beginFigure({2, 2}, FigureBegin::Hollow);
            s.addLines(pts, 3);
            s.endFigure(FigureEnd::Closed);
        });
        Canvas c(10, 10);
        c.rt->fillGeometry(*g, *c.white);
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(
            *c.bitmap, [](double, double) { return false; }, 0));
        Canvas d(10, 10);
        // Half the width of 2 lies on each side of the outline, so the frame spans 1 to 9 with a
        // hole from 3 to 7. Closing the figure supplies the fourth side, from (2, 8) back to (2,
        // 2).
        d.rt->drawGeometry(*g, *d.white, 2);
        ASSERT_EQ(d.end(), S_OK);
        EXPECT_TRUE(matches(
            *d.bitmap, [](double x, double y) { return inRect(x, y, 1, 1, 9, 9) && !inRect(x, y, 3, 3, 7, 7); }, 0));
    }
    {
        // A translated geometry, and the same through the target's transform.
        auto g = path([](GeometrySink& s) {
            const Point pts[] = {{4, 0}, {4, 3}, {0, 3}};
            s.beginFigure({0, 0}, FigureBegin::Filled);
            s.addLines(pts, 3);
            s.endFigure(FigureEnd::Closed);
        });
        auto moved = TransformedGeometry::create(g, Matrix::translation(3, 2));
        // The bounds are those after the move: the source spans 0 to 4 by 0 to 3, and shifting it
        // by (3, 2) gives 3 to 7 by 2 to 5.
        EXPECT_EQ(moved->bounds(), (Rect{3, 2, 7, 5}));
        Canvas c(10, 10);
        c.rt->fillGeometry(*moved, *c.white);
        // Scaling comes first, then the move: corner (4, 3) goes to (8, 3) and on to (9, 9). In
        // the other order the move would be doubled in x, and the rectangle would span 2 to 10
        // instead of 1 to 9.
        c.rt->setTransform(Matrix::scale(2, 1).then(Matrix::translation(1, 6)));
        c.rt->fillGeometry(*g, *c.white);
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(
            *c.bitmap, [](double x, double y) { return inRect(x, y, 3, 2, 7, 5) || inRect(x, y, 1, 6, 9, 9); }, 0));
    }
}

TEST(Draw2dStroke, CapsJoinsMiterLimitAndDashes) {
    // A line from x = 4 to 20 at y = 8, 4 wide, with each cap.
    struct CapCase {
        CapStyle cap;
        Inside inside;
    };
    // Half the width is 2. A flat cap stops at the end points, a square one goes on for 2 more
    // pixels at each end, and a round one adds a half disc of radius 2.
    const CapCase caps[] = {
        {CapStyle::Flat, [](double x, double y) { return inRect(x, y, 4, 6, 20, 10); }},
        {CapStyle::Square, [](double x, double y) { return inRect(x, y, 2, 6, 22, 10); }},
        {CapStyle::Round,
         [](double x, double y) {
             return inRect(x, y, 4, 6, 20, 10) || inCircle(x, y, 4, 8, 2) || inCircle(x, y, 20, 8, 2);
         }},
    };
    for (const auto& k : caps) {
        SCOPED_TRACE(static_cast<int>(k.cap));
        Canvas c(24, 16);
        auto s = style(k.cap, LineJoin::Miter);
        c.rt->drawLine({4, 8}, {20, 8}, *c.white, 4, s.get());
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(*c.bitmap, k.inside));
    }

    // A right angle (4,20) → (20,20) → (20,4), 6 wide, with each join.
    auto arms = [](double x, double y) { return inRect(x, y, 4, 17, 20, 23) || inRect(x, y, 17, 4, 23, 20); };
    // The 3 × 3 square on the outer side of the bend, the one area that neither arm covers. The
    // joins differ only in how much of it they fill.
    auto corner = [](double x, double y) { return inRect(x, y, 20, 20, 23, 23); };
    struct JoinCase {
        LineJoin join;
        float miter;
        Inside inside;
    };
    // The bevel cuts from (20, 23) to (23, 20), the line x + y = 43, and keeps the inner triangle.
    // The round join is a disc of radius 3 about the bend. These functions hold references to arms
    // and corner, which must stay in scope while the table is used.
    const JoinCase joins[] = {
        {LineJoin::Miter, 10, [&](double x, double y) { return arms(x, y) || corner(x, y); }},
        {LineJoin::Bevel, 10, [&](double x, double y) { return arms(x, y) || (corner(x, y) && x + y < 43); }},
        {LineJoin::Round, 10, [&](double x, double y) { return arms(x, y) || inCircle(x, y, 20, 20, 3); }},
        // The miter of a right angle is √2 times half the width... beyond a limit of 1: bevelled.
        {LineJoin::Miter, 1, [&](double x, double y) { return arms(x, y) || (corner(x, y) && x + y < 43); }},
    };
    for (const auto& k : joins) {
        SCOPED_TRACE(testing::Message() << "join " << static_cast<int>(k.join) << " limit " << k.miter);
        Canvas c(26, 26);
        auto s = style(CapStyle::Flat, k.join, k.miter);
        auto g = path([](GeometrySink& sink) {
            const Point pts[] = {{20, 20}, {20, 4}};
            sink.beginFigure({4, 20}, FigureBegin::Hollow);
            sink.addLines(pts, 2);
            // Open leaves out the side from (20, 4) back to (4, 20). A closed figure would stroke
            // that diagonal as well and add joins where the flat ends are expected.
            sink.endFigure(FigureEnd::Open);
        });
        c.rt->drawGeometry(*g, *c.white, 6, s.get());
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_TRUE(matches(*c.bitmap, k.inside));
    }

    // Dashes in units of the stroke width: custom 3/3 at width 1, the predefined dash (2/2) at width 2.
    struct DashCase {
        DashStyle dash;
        std::vector<float> dashes;
        float width;
        // Both are in pixels, already multiplied by the stroke width. The custom pattern 3/3 at
        // width 1 is on for 3 of every 6; the predefined 2/2 at width 2 is on for 4 of every 8.
        double period, on;
    };
    const DashCase dashes[] = {{DashStyle::Custom, {3, 3}, 1, 6, 3}, {DashStyle::Dash, {}, 2, 8, 4}};
    for (const auto& k : dashes) {
        Canvas c(24, 4);
        auto s = style(CapStyle::Flat, LineJoin::Miter, 10, k.dash, k.dashes);
        c.rt->drawLine({0, 2}, {24, 2}, *c.white, k.width, s.get());
        ASSERT_EQ(c.end(), S_OK);
        // The pattern starts with a dash at the line's first point, x = 0, so the remainder of x
        // by the period tells on from off. At width 1 the line covers y from 1.5 to 2.5, half of
        // rows 1 and 2, and each pixel of a dash there must have an alpha of exactly 128.
        EXPECT_TRUE(matches(
            *c.bitmap,
            [&](double x, double y) { return std::fmod(x, k.period) < k.on && std::fabs(y - 2) < k.width / 2; }, 0));
    }

    std::shared_ptr<StrokeStyle> bad;
    StrokeStyleProperties p;
    p.dashStyle = DashStyle::Custom;
    const float zeros[] = {0, 0}, negative[] = {2, -1};
    EXPECT_EQ(StrokeStyle::create(p, zeros, 2, &bad), E_INVALIDARG);
    EXPECT_EQ(StrokeStyle::create(p, negative, 2, &bad), E_INVALIDARG);
    EXPECT_EQ(StrokeStyle::create(p, nullptr, 0, &bad), E_INVALIDARG);
    // Back to Solid, so that the missing dash array is acceptable and the miter limit below 1 is
    // the one reason left to refuse the style.
    p.dashStyle = DashStyle::Solid;
    p.miterLimit = 0.5f;
    EXPECT_EQ(StrokeStyle::create(p, nullptr, 0, &bad), E_INVALIDARG);
}

TEST(Draw2dBrush, TwoStopLinearGradientClampsPastItsEnds) {
    std::shared_ptr<LinearGradientBrush> g;
    // The stops are passed with position 1 before position 0: create must accept them in any
    // order, and the brush must still run from black at the start point to white at the end point.
    ASSERT_EQ(LinearGradientBrush::create({{1, {1, 1, 1, 1}}, {0, {0, 0, 0, 1}}}, ExtendMode::Clamp, &g), S_OK);
    g->setStartPoint({4, 0});
    g->setEndPoint({20, 0});
    Canvas c(24, 1);
    c.rt->fillRectangle({0, 0, 24, 1}, *g);
    ASSERT_EQ(c.end(), S_OK);
    int worst = 0;
    for (int x = 0; x < 24; ++x) {
        // The colour is taken at the pixel's centre. Pixel 4 has t = 0.5 / 16 and an expected red
        // of 8, pixel 12 has t = 8.5 / 16 and 135. Pixels 0 to 3 and 20 to 23 lie past the ends
        // and are clamped to 0 and 1. Both stops are opaque, so premultiplying changes nothing.
        const double t = std::clamp((x + 0.5 - 4) / 16, 0.0, 1.0);
        const int expected = static_cast<int>(std::lround(t * 255));
        const int red = c.bitmap->pixels()[4 * x + 2];
        EXPECT_EQ(c.bitmap->pixels()[4 * x + 3], 255);
        worst = std::max(worst, std::abs(red - expected));
        EXPECT_LE(std::abs(red - expected), 2) << "pixel " << x << ": expected " << expected << ", drawn " << red;
    }
    std::shared_ptr<LinearGradientBrush> none;
    EXPECT_EQ(LinearGradientBrush::create({}, ExtendMode::Clamp, &none), E_INVALIDARG);
}

TEST(Draw2dClip, NestedAxisAlignedClipsAndUnbalancedPairs) {
    Canvas c(16, 16);
    c.rt->setTransform(Matrix::translation(1, 1));
    c.rt->pushAxisAlignedClip({1, 1, 9.2f, 9.2f}, AntialiasMode::Aliased);  // pixels 2 … 9 after the translation
    c.rt->pushAxisAlignedClip({5, 5, 14, 14}, AntialiasMode::Aliased);      // pixels 6 … 9 inside the first
    // Each clip is fixed in target pixels by the transform in force when it is pushed. Going back
    // to identity must leave both where they are while the fill itself is drawn unmoved.
    c.rt->setTransform(Matrix::identity());
    c.rt->fillRectangle({0, 0, 16, 16}, *c.white);
    c.rt->popAxisAlignedClip();
    auto half = SolidColorBrush::create({1, 1, 1, 0.5f});
    c.rt->fillRectangle({0, 0, 4, 16}, *half);  // only the first clip holds: pixels 2 … 3 across rows 2 … 9
    c.rt->popAxisAlignedClip();
    ASSERT_EQ(c.end(), S_OK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The first fill leaves full alpha in pixels 6 to 9 both ways. The second, at opacity
            // 0.5, reaches x = 4 and so never meets it; 127.5 may round either way, hence the
            // allowance of 1.
            int expected = inRect(x, y, 6, 6, 10, 10) ? 255 : inRect(x, y, 2, 2, 4, 10) ? 128 : 0;
            ASSERT_NEAR(alphaAt(*c.bitmap, x, y), expected, 1) << "pixel " << x << ", " << y;
        }

    // A clip left pushed fails the draw; popping what was never pushed does too.
    Canvas d(4, 4);
    d.rt->pushAxisAlignedClip({0, 0, 2, 2}, AntialiasMode::Aliased);
    EXPECT_EQ(d.end(), E_WRONG_STATE);
    // A failed endDraw still ends the draw, so the target can begin again at once. The empty draw
    // at the end shows that neither the leftover clip nor the error is carried over.
    d.rt->beginDraw();
    d.rt->popAxisAlignedClip();
    EXPECT_EQ(d.end(), E_WRONG_STATE);
    d.rt->beginDraw();
    EXPECT_EQ(d.end(), S_OK);
}

// Every order and alpha mode of 32-bit rows against the per-pixel rule (B, G, R, A out; straight alpha
// premultiplied with rounding; ignored alpha opaque), on a row of odd length with a padded pitch.
TEST(Draw2dBitmap, EveryPixelOrderAndAlphaModeGivesThePerPixelBytes) {
    constexpr std::uint32_t w = 7, h = 2, pitch = 4 * w + 4;
    std::uint8_t px[pitch * h];
    // As 37 is odd, the 64 bytes all differ. A swapped channel, a wrong pitch or padding read as a
    // pixel therefore gives a visibly wrong byte.
    for (std::uint32_t i = 0; i < sizeof px; ++i) px[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (const PixelOrder order : {PixelOrder::Rgba, PixelOrder::Bgra}) {
        for (const AlphaMode alpha : {AlphaMode::Premultiplied, AlphaMode::Straight, AlphaMode::Ignore}) {
            SCOPED_TRACE(testing::Message() << int(order) << "/" << int(alpha));
            std::shared_ptr<Bitmap> b;
            ASSERT_EQ(Bitmap::create(w, h, SurfaceFormat::Bgra32Premultiplied, px, pitch, order, alpha, &b), S_OK);
            const std::uint8_t* out = b->pixels();
            for (std::uint32_t y = 0; y < h; ++y) {
                for (std::uint32_t x = 0; x < w; ++x) {
                    const std::uint8_t* p = px + y * pitch + 4 * x;
                    // Premultiplied input is passed through as it is, even where a colour exceeds
                    // its alpha, as in the second pixel: 159, 196, 233 with alpha 14. Ignored
                    // alpha becomes 255 and leaves the colours unscaled.
                    const int a = alpha == AlphaMode::Ignore ? 255 : p[3];
                    int r = order == PixelOrder::Rgba ? p[0] : p[2], g = p[1],
                        bl = order == PixelOrder::Rgba ? p[2] : p[0];
                    if (alpha == AlphaMode::Straight) {
                        // Adding 127 rounds the quotient to nearest. The first pixel is 11, 48, 85
                        // with alpha 122; read as RGBA it becomes 5, 23, 41 and is stored as 41,
                        // 23, 5, 122.
                        r = (r * a + 127) / 255;
                        g = (g * a + 127) / 255;
                        bl = (bl * a + 127) / 255;
                    }
                    // The output is walked with the bitmap's own stride, which need not equal the
                    // pitch of the source rows.
                    const std::uint8_t* q = out + y * b->stride() + 4 * x;
                    EXPECT_EQ(q[0], bl) << x << "," << y;
                    EXPECT_EQ(q[1], g) << x << "," << y;
                    EXPECT_EQ(q[2], r) << x << "," << y;
                    EXPECT_EQ(q[3], a) << x << "," << y;
                }
            }
        }
    }
}

TEST(Draw2dBitmap, InterpolationOpacityAndA8Targets) {
    // 2 × 2 straight RGBA: red, green / blue, transparent.
    const std::uint8_t px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
    std::shared_ptr<Bitmap> src;
    ASSERT_EQ(
        Bitmap::create(2, 2, SurfaceFormat::Bgra32Premultiplied, px, 8, PixelOrder::Rgba, AlphaMode::Straight, &src),
        S_OK);
    {
        Canvas c(8, 8);
        const Rect dst{0, 0, 8, 8};
        // Each source pixel becomes a 4 × 4 block. The checks at (3, 3) and (4, 0) sit right
        // beside the block borders, where nearest neighbour must not blend.
        c.rt->drawBitmap(*src, &dst, 1.0f, Interpolation::NearestNeighbor);
        ASSERT_EQ(c.end(), S_OK);
        const std::uint8_t* p = c.bitmap->pixels();
        auto at = [&](int x, int y, int ch) { return p[y * c.bitmap->stride() + 4 * x + ch]; };
        EXPECT_EQ(at(3, 3, 2), 255);  // red block, B G R A order
        EXPECT_EQ(at(4, 0, 1), 255);  // green block
        EXPECT_EQ(at(0, 7, 0), 255);  // blue block
        EXPECT_EQ(at(7, 7, 3), 0);
    }
    {
        // Linear interpolation blends across the block edges; opacity scales everything.
        Canvas c(8, 1);
        const std::uint8_t row[] = {0, 0, 0, 255, 255, 255, 255, 255};
        std::shared_ptr<Bitmap> ramp;
        ASSERT_EQ(Bitmap::create(2, 1, SurfaceFormat::Bgra32Premultiplied, row, 8, PixelOrder::Bgra,
                                 AlphaMode::Premultiplied, &ramp),
                  S_OK);
        const Rect dst{0, 0, 8, 1};
        c.rt->drawBitmap(*ramp, &dst, 0.5f, Interpolation::Linear);
        ASSERT_EQ(c.end(), S_OK);
        const std::uint8_t* p = c.bitmap->pixels();
        // Pixel 0 maps to 0.125, before the first source centre at 0.5, and pixel 7 to 1.875, past
        // the last at 1.5. Both take the end colour unblended, and opacity 0.5 then halves alpha
        // and the premultiplied colour: 255 becomes about 128.
        EXPECT_NEAR(p[4 * 0 + 3], 128, 2);
        EXPECT_NEAR(p[4 * 0 + 2], 0, 2);
        EXPECT_NEAR(p[4 * 7 + 2], 128, 2);
        EXPECT_GT(p[4 * 4 + 2], p[4 * 3 + 2]);            // a ramp, not two blocks
        EXPECT_NEAR(p[4 * 3 + 2], 0.375 * 255 * 0.5, 2);  // centre 3.5 maps to 0.875: 0.375 of the way
    }
    {
        Canvas c(4, 4, SurfaceFormat::A8);
        // Black on purpose: an A8 target keeps just the alpha, so the brush's colour must not
        // matter and 0.5 is stored as about 128.
        auto half = SolidColorBrush::create({0, 0, 0, 0.5f});
        c.rt->fillRectangle({1, 1, 3, 3}, *half);
        ASSERT_EQ(c.end(), S_OK);
        EXPECT_NEAR(alphaAt(*c.bitmap, 1, 1), 128, 1);
        EXPECT_EQ(alphaAt(*c.bitmap, 0, 0), 0);
    }
}

TEST(Draw2dBitmap, BoxAverageShrinksByAveragingEveryCoveredPixel) {
    // Grey levels 0 0 0 255 | 255 255 255 0 shrunk to two pixels: a box average gives a quarter and three
    // quarters; linear sampling at the two centres (source 2.0 and 6.0) would see only 0 and 255.
    const std::uint8_t levels[] = {0, 0, 0, 255, 255, 255, 255, 0};
    std::uint8_t row[8 * 4];
    for (int i = 0; i < 8; ++i)
        for (int ch = 0; ch < 4; ++ch) row[4 * i + ch] = ch == 3 ? 255 : levels[i];
    std::shared_ptr<Bitmap> src;
    ASSERT_EQ(Bitmap::create(8, 1, SurfaceFormat::Bgra32Premultiplied, row, 32, PixelOrder::Bgra,
                             AlphaMode::Premultiplied, &src),
              S_OK);
    struct Case {
        Interpolation interpolation;
        int left, right;
    };
    // The box averages are 255 / 4 = 63.75 and 765 / 4 = 191.25. The linear case proves that the
    // row tells the two modes apart: source 2.0 lies between two pixels of 0 and source 6.0
    // between two of 255.
    for (const Case& k : {Case{Interpolation::BoxAverage, 64, 191}, Case{Interpolation::Linear, 0, 255}}) {
        Canvas c(2, 1);
        const Rect dst{0, 0, 2, 1};
        c.rt->drawBitmap(*src, &dst, 1.0f, k.interpolation);
        ASSERT_EQ(c.end(), S_OK);
        const std::uint8_t* p = c.bitmap->pixels();
        // Any colour byte would do, since blue, green and red are equal in a grey pixel; this
        // takes the green one.
        EXPECT_NEAR(p[1], k.left, 3) << static_cast<int>(k.interpolation);
        EXPECT_NEAR(p[4 + 1], k.right, 3) << static_cast<int>(k.interpolation);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(Draw2dTarget, FailedDrawsAreReportedAtEndDraw) {
    auto rt = RenderTarget::create();
    rt->beginDraw();
    rt->fillRectangle({0, 0, 1, 1}, *SolidColorBrush::create({1, 1, 1, 1}));
    EXPECT_EQ(rt->endDraw(), E_NOT_INITIALIZED);  // no bitmap

    auto b = makeBitmap(2, 2);
    rt->setTarget(b);
    // A drawing call has no result of its own. The error is kept, survives the beginDraw that
    // follows and comes out at the next endDraw, although nothing went wrong between those two.
    rt->fillRectangle({0, 0, 1, 1}, *SolidColorBrush::create({1, 1, 1, 1}));  // outside begin/end
    rt->beginDraw();
    EXPECT_EQ(rt->endDraw(), E_WRONG_STATE);
    EXPECT_EQ(rt->endDraw(), E_WRONG_STATE);  // end without begin

    std::shared_ptr<Bitmap> none;
    EXPECT_EQ(Bitmap::create(0, 4, SurfaceFormat::A8, &none), E_INVALIDARG);
    EXPECT_EQ(Bitmap::create(20000, 4, SurfaceFormat::A8, &none), E_INVALIDARG);

    // Sinks: segments outside a figure, an open figure at close, a NaN, a second open.
    auto g = PathGeometry::create();
    std::shared_ptr<GeometrySink> sink;
    ASSERT_EQ(g->open(&sink), S_OK);
    sink->addLine({1, 1});
    EXPECT_EQ(sink->close(), E_WRONG_STATE);
    // A geometry can be opened only once, even if its first sink failed to close; the tests below
    // therefore create a new one for each error.
    EXPECT_EQ(g->open(&sink), E_WRONG_STATE);
    auto h = PathGeometry::create();
    ASSERT_EQ(h->open(&sink), S_OK);
    sink->beginFigure({0, 0}, FigureBegin::Filled);
    EXPECT_EQ(sink->close(), E_WRONG_STATE);
    auto n = PathGeometry::create();
    ASSERT_EQ(n->open(&sink), S_OK);
    sink->beginFigure({0, 0}, FigureBegin::Filled);
    sink->addLine({NAN, 1});
    sink->endFigure(FigureEnd::Closed);
    EXPECT_EQ(sink->close(), E_BAD_NUMBER);
    // The figure was begun and ended properly, yet the failed close leaves the geometry without
    // any figure rather than with one holding a NaN.
    EXPECT_EQ(n->figureCount(), 0u);
}

TEST(Draw2dTarget, WindowTargetPresentsAndCopiesPixelRectangles) {
    // Grows by the bitmap's width at each present, so 8 means one present and 16 means two, and
    // the same number checks that the callback receives the 8-wide back buffer. The callback
    // refers to it, so it is declared before the window target.
    int presented = 0;
    std::shared_ptr<WindowTarget> win;
    ASSERT_EQ(WindowTarget::create(
                  8, 4, [&](const Bitmap& b, const Rect&) { presented += static_cast<int>(b.width()); }, &win),
              S_OK);
    auto white = SolidColorBrush::create({1, 1, 1, 1});
    const Color black{0, 0, 0, 1};
    win->beginDraw();
    win->clear(&black);
    win->fillRectangle({2, 0, 3, 4}, *white);
    ASSERT_EQ(win->endDraw(), S_OK);
    EXPECT_EQ(presented, 8);

    // The cursor strip: save a column, draw over it, put it back.
    auto saved = makeBitmap(2, 4);
    // Copies columns 1 and 2 of the window to the bitmap's top left corner: column 1 is black and
    // column 2 is the white bar. This happens between two draws, after endDraw has succeeded.
    ASSERT_EQ(saved->copyFromRenderTarget(0, 0, *win, 1, 0, 3, 4), S_OK);
    win->beginDraw();
    win->fillRectangle({0, 0, 8, 4}, *white);
    const Rect dst{1, 0, 3, 4};
    win->drawBitmap(*saved, &dst, 1.0f, Interpolation::NearestNeighbor);
    ASSERT_EQ(win->endDraw(), S_OK);
    // Row 1 of the back buffer; the checks below read byte 2 of each pixel, its red. Columns 0 and
    // 3 show the white fill, column 1 the black that was put back.
    const std::uint8_t* row = win->target()->pixels() + win->target()->stride();
    EXPECT_EQ(row[4 * 0 + 2], 255);  // drawn over
    EXPECT_EQ(row[4 * 1 + 2], 0);    // put back: black
    EXPECT_EQ(row[4 * 2 + 2], 255);  // put back: the white column
    EXPECT_EQ(row[4 * 3 + 2], 255);
    EXPECT_EQ(presented, 16);

    // A failed draw is not presented.
    win->beginDraw();
    win->popAxisAlignedClip();
    EXPECT_EQ(win->endDraw(), E_WRONG_STATE);
    EXPECT_EQ(presented, 16);
    ASSERT_EQ(win->resize(3, 3), S_OK);
    EXPECT_EQ(win->size().width, 3);
}

// The window compares only the area a frame reports: a frame that reported less than it drew would leave
// stale pixels on screen, so every step counts its whole clipped area, and a frame that was never shown or
// a new back buffer reports the rest too.
TEST(Draw2dTarget, WindowTargetReportsTheAreaEachFrameMayHaveChanged) {
    std::vector<Rect> reported;
    std::shared_ptr<WindowTarget> win;
    ASSERT_EQ(WindowTarget::create(
                  8, 6, [&](const Bitmap&, const Rect& changed) { reported.push_back(changed); }, &win),
              S_OK);
    auto white = SolidColorBrush::create({1, 1, 1, 1});
    // Wraps the steps in one beginDraw and endDraw and returns the result, so that each frame
    // stands for one possible report.
    const auto frame = [&](auto&& draw) {
        win->beginDraw();
        draw();
        return win->endDraw();
    };
    // The fill is larger than the target even when moved by (1, 1), so the clip alone decides
    // which pixels can change.
    const auto clipped = [&](const Rect& clip, AntialiasMode mode) {
        win->pushAxisAlignedClip(clip, mode);
        win->fillRectangle({-10, -10, 20, 20}, *white);
        win->popAxisAlignedClip();
    };
    // The ASSERT leaves just this function, not the test. Comparing the edges as vectors makes a
    // failure print all four numbers of both rectangles.
    const auto expectLast = [&](Rect want, const char* what) {
        ASSERT_FALSE(reported.empty()) << what;
        const Rect& got = reported.back();
        EXPECT_EQ(std::vector<float>({got.left, got.top, got.right, got.bottom}),
                  std::vector<float>({want.left, want.top, want.right, want.bottom}))
            << what;
    };

    ASSERT_EQ(frame([&] { clipped({1, 1, 2, 2}, AntialiasMode::Aliased); }), S_OK);
    expectLast({0, 0, 8, 6}, "the first frame of a back buffer is new everywhere");

    ASSERT_EQ(frame([&] {
                  win->setTransform(Matrix::translation(1, 1));
                  clipped({2, 1, 5, 3}, AntialiasMode::Aliased);
                  win->setTransform(Matrix::identity());
              }),
              S_OK);
    // The clip 2 to 5 by 1 to 3, moved by (1, 1), gives 3 to 6 by 2 to 4. Resetting the transform
    // before endDraw does not affect what was already counted.
    expectLast({3, 2, 6, 4}, "the clip in the target's pixels, after the transform");

    ASSERT_EQ(frame([&] { clipped({1.5f, 0.5f, 2.5f, 1.5f}, AntialiasMode::PerPrimitive); }), S_OK);
    // The edges are rounded outwards, 1.5 and 0.5 down to 1 and 0, 2.5 and 1.5 up to 3 and 2,
    // since a partly covered pixel changes too.
    expectLast({1, 0, 3, 2}, "a clip with partial pixels takes them whole");

    ASSERT_EQ(frame([&] {
                  clipped({0, 0, 1, 1}, AntialiasMode::Aliased);
                  clipped({6, 4, 7, 5}, AntialiasMode::Aliased);
              }),
              S_OK);
    // A frame reports a single rectangle, the smallest that holds both areas, including the
    // untouched pixels between them.
    expectLast({0, 0, 7, 5}, "two steps: both areas");

    ASSERT_EQ(frame([&] {
                  win->pushAxisAlignedClip({0, 0, 4, 4}, AntialiasMode::Aliased);
                  win->popAxisAlignedClip();
              }),
              S_OK);
    // The callback still runs for such a frame, with an empty rectangle; expectLast would
    // otherwise see the report of the frame before.
    expectLast({0, 0, 0, 0}, "a clip alone changes no pixel");

    // The line touches a tiny corner only, but without a clip its extent is not worked out and the
    // whole 8 × 6 target is reported.
    ASSERT_EQ(frame([&] { win->drawLine({0, 0}, {1, 1}, *white); }), S_OK);
    expectLast({0, 0, 8, 6}, "an unclipped step may reach every pixel");

    const std::size_t shown = reported.size();
    // The fill succeeds and has changed the back buffer before the extra pop makes the frame fail,
    // so those pixels differ from what was last shown although no report is made.
    EXPECT_EQ(frame([&] {
                  clipped({0, 0, 2, 2}, AntialiasMode::Aliased);
                  win->popAxisAlignedClip();
              }),
              E_WRONG_STATE);
    EXPECT_EQ(reported.size(), shown);
    ASSERT_EQ(frame([&] { clipped({6, 0, 8, 1}, AntialiasMode::Aliased); }), S_OK);
    // The failed frame's 0 to 2 by 0 to 2 joined with this frame's 6 to 8 by 0 to 1 gives 0 to 8
    // by 0 to 2.
    expectLast({0, 0, 8, 2}, "a frame that failed adds its pixels to the next one shown");

    ASSERT_EQ(win->resize(5, 4), S_OK);
    ASSERT_EQ(frame([&] { clipped({1, 1, 2, 2}, AntialiasMode::Aliased); }), S_OK);
    expectLast({0, 0, 5, 4}, "a resized back buffer is new everywhere");
}

TEST(Draw2dLock, OneDrawingLockAcrossThreadsAndRecursive) {
    // Written by the second thread while this one reads it, hence atomic.
    std::atomic<bool> entered{false};
    DrawingLock::enter();
    DrawingLock::enter();  // a drawing routine inside its caller's scope
    std::thread other([&] {
        DrawingLockScope scope;
        entered = true;
    });
    // Gives the other thread time to reach the lock. A thread that starts late cannot fail the
    // check, as entered is still false then.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    // One leave for two enters: the lock must stay held until the calls balance, otherwise a
    // nested drawing routine would release its caller's lock.
    DrawingLock::leave();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());
    // Must come before the join: the other thread waits for this release, and joining while the
    // lock is held would never return.
    DrawingLock::leave();
    other.join();
    EXPECT_TRUE(entered.load());
}
