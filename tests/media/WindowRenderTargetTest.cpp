// The window drawing wrapper: nested begin/end reaching the window's target once, draw scopes with their
// clips and origins, the pixel geometry of frames and lines, rounded frames, bitmaps, gradients, paths and
// icons, the temporary image, and geometry drawing on the shared context. Pixels are checked exactly where
// a shape covers whole pixels (aliased frames and lines, axis-aligned fills); the alpha of a white drawing
// on transparent.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "media/ComResource.h"
#include "media/Direct2DService.h"
#include "media/RenderTarget.h"
#include "media/resource/ResourceService.h"

namespace {

using namespace Platform::Draw2d;

Media::Direct2DService& service() {
    static Media::Direct2DService instance;
    return instance;
}

struct Window {
    std::shared_ptr<WindowTarget> target;
    int presents = 0;
    std::unique_ptr<Media::RenderTarget> render;
    std::shared_ptr<SolidColorBrush> white = SolidColorBrush::create({1, 1, 1, 1});

    Window(int w, int h) {
        service();
        EXPECT_EQ(WindowTarget::create(
                      w, h, [this](const Bitmap&, const Rect&) { ++presents; }, &target),
                  S_OK);
        target->setAntialiasMode(AntialiasMode::Aliased);
        render = std::make_unique<Media::RenderTarget>(target.get());
    }
    int alpha(int x, int y) const { return target->target()->pixels()[y * target->target()->stride() + 4 * x + 3]; }
    // The pixels as rows of '#' (alpha above half) and '.'.
    std::string rows() const {
        std::string text;
        const Bitmap& b = *target->target();
        for (std::uint32_t y = 0; y < b.height(); ++y) {
            for (std::uint32_t x = 0; x < b.width(); ++x) text += alpha(x, y) > 127 ? '#' : '.';
            text += '\n';
        }
        return text;
    }
};

TEST(WindowRenderTarget, NestedScopesDrawOnceAndRestoreRectangleAndOrigin) {
    Window window(8, 4);
    Media::RenderTarget control(*window.render);
    EXPECT_EQ(control.root, window.render.get());
    {
        Media::RenderTarget::DrawScope outer(*window.render, 0, 0, 8, 4, true);
        EXPECT_EQ(window.render->origin, (Media::RenderTarget::Origin{0, 0}));
        {
            // The control: relative to its own (zero) rectangle, moved to (4, 1) in the window.
            control.rect = {4, 1, 0, 0};
            Media::RenderTarget::DrawScope inner(control, 0, 0, 3, 2, false);
            EXPECT_EQ(control.rect, (Media::RenderTarget::Rect{4, 1, 3, 2}));
            EXPECT_EQ(control.origin, (Media::RenderTarget::Origin{4, 1}));
            EXPECT_EQ(window.render->drawCount, 2u);
            control.fillRectangle(-10, -10, 10, 10, *window.white);  // clipped to the control
        }
        EXPECT_EQ(control.rect, (Media::RenderTarget::Rect{4, 1, 0, 0}));
        EXPECT_EQ(window.presents, 0);
        window.render->fillRectangle(0, 3, 1, 4, *window.white);  // the outer clip is the whole window
    }
    EXPECT_EQ(window.presents, 1);
    EXPECT_EQ(window.render->drawCount, 0u);
    EXPECT_EQ(window.rows(), "........\n....###.\n....###.\n#.......\n");
}

TEST(WindowRenderTarget, AnAbsoluteScopeOnTheCurrentRectanglePushesNoClipARelativeOneAlways) {
    // Each case starts from a current rectangle, opens one scope and fills the whole first row: the row
    // shows whether the scope clipped (the window's own target has no clip of its own).
    const struct {
        const char* reason;
        Media::RenderTarget::Rect current;
        bool absolute;
        std::int32_t x1, y1, x2, y2;
        const char* row;
    } cases[] = {
        {"absolute on the current rectangle: no clip", {0, 0, 4, 1}, true, 0, 0, 4, 1, "########"},
        {"absolute elsewhere: clipped", {0, 0, 8, 1}, true, 0, 0, 4, 1, "####...."},
        {"relative with zero offsets: clipped", {0, 0, 4, 1}, false, 0, 0, 4, 1, "####...."},
        {"relative: moved by the current rectangle", {2, 0, 4, 1}, false, 1, 0, 3, 1, "...##..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Window window(8, 1);
        window.render->rect = c.current;
        {
            Media::RenderTarget::DrawScope scope(*window.render, c.x1, c.y1, c.x2, c.y2, c.absolute);
            window.render->target->fillRectangle({0, 0, 8, 1}, *window.white);
        }
        EXPECT_EQ(window.rows(), std::string(c.row) + "\n");
        EXPECT_EQ(window.render->rect, c.current);
        EXPECT_EQ(window.presents, 1);
    }
}

TEST(WindowRenderTarget, FramesAndLinesCoverWholePixels) {
    Window window(12, 12);
    {
        Media::RenderTarget::DrawScope scope(*window.render, 1, 1, 12, 12, true);
        window.render->drawRectangle(0, 0, 10, 10, *window.white, 1, nullptr);  // pixels 1 to 10 with the origin
        window.render->drawLine(5, 0, 5, 9, *window.white, 1, nullptr);         // column 6
    }
    EXPECT_EQ(window.rows(),
              "............\n"
              ".##########.\n"
              ".#....#...#.\n"
              ".#....#...#.\n"
              ".#....#...#.\n"
              ".#....#...#.\n"
              ".#....#...#.\n"
              ".#....#...#.\n"
              ".#....#...#.\n"
              ".#....#...#.\n"
              ".##########.\n"
              "............\n");
}

TEST(WindowRenderTarget, RoundedFrameBitmapAndGradientTakeTheOrigin) {
    // The knob frame: radii 3 and width 2 around (1.5, 1.5)-(8.5, 10.5) with the origin (1, 1): the
    // stroke covers x 1.5 to 3.5 on the left edge, and the rounded corner leaves the corner pixel empty.
    {
        Window window(12, 14);
        window.target->setAntialiasMode(AntialiasMode::PerPrimitive);
        {
            Media::RenderTarget::DrawScope scope(*window.render, 1, 1, 12, 14, true);
            window.render->drawRoundedRectangle(1, 1, 9, 11, *window.white);
        }
        EXPECT_EQ(window.alpha(2, 7), 255);
        EXPECT_NEAR(window.alpha(1, 7), 128, 8);  // half of a 2-wide stroke
        EXPECT_NEAR(window.alpha(3, 7), 128, 8);
        EXPECT_EQ(window.alpha(4, 7), 0);
        EXPECT_EQ(window.alpha(1, 1), 0) << "a square corner would cover a quarter of it";
    }
    // A bitmap of one opaque and one transparent pixel, stretched over (0, 0)-(4, 1) plus the origin
    // (2, 1), nearest-neighbour at half opacity.
    {
        Window window(8, 3);
        const std::uint8_t pixels[8] = {255, 255, 255, 255, 0, 0, 0, 0};
        std::shared_ptr<Bitmap> bitmap;
        ASSERT_EQ(Bitmap::create(2, 1, SurfaceFormat::Bgra32Premultiplied, pixels, 8, PixelOrder::Bgra,
                                 AlphaMode::Premultiplied, &bitmap),
                  S_OK);
        {
            Media::RenderTarget::DrawScope scope(*window.render, 2, 1, 8, 3, true);
            window.render->drawBitmap(*bitmap, 0, 0, 4, 1, 0.5f, Interpolation::NearestNeighbor);
        }
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(x);
            EXPECT_EQ(window.alpha(x, 0), 0);
            EXPECT_NEAR(window.alpha(x, 1), x == 2 || x == 3 ? 128 : 0, 1);
        }
    }
    // The gradient runs left to right through the vertical middle of the rectangle plus the origin.
    {
        Window window(12, 4);
        std::shared_ptr<LinearGradientBrush> ramp;
        ASSERT_EQ(LinearGradientBrush::create({{0.0f, {1, 1, 1, 0}}, {1.0f, {1, 1, 1, 1}}}, ExtendMode::Clamp, &ramp),
                  S_OK);
        {
            Media::RenderTarget::DrawScope scope(*window.render, 2, 1, 12, 4, true);
            window.render->fillGradientRectangle(0, 0, 8, 2, *ramp);
        }
        EXPECT_EQ(ramp->startPoint().x, 2.0f);
        EXPECT_EQ(ramp->startPoint().y, 2.0f);
        EXPECT_EQ(ramp->endPoint().x, 10.0f);
        EXPECT_EQ(ramp->endPoint().y, 2.0f);
        EXPECT_LT(window.alpha(2, 1), 32);
        EXPECT_GT(window.alpha(9, 1), 223);
        EXPECT_EQ(window.alpha(5, 1), window.alpha(5, 2)) << "no change downwards";
        EXPECT_LT(window.alpha(5, 1), window.alpha(6, 1));
        EXPECT_EQ(window.alpha(10, 1), 0);
        EXPECT_EQ(window.alpha(5, 3), 0);
    }
}

TEST(WindowRenderTarget, FillRectIgnoresTheOriginAndFillRectangleAddsIt) {
    Window window(6, 3);
    {
        Media::RenderTarget::DrawScope scope(*window.render, 0, 0, 6, 3, true);
        window.render->rect = {0, 0, 2, 1};
        window.render->origin = {3, 2};
        window.render->fillRect(*window.white);
        window.render->fillRectangle(0, 0, 2, 1, *window.white);
    }
    EXPECT_EQ(window.rows(), "##....\n......\n...##.\n");
    // A control at x 2 whose scope reaches to the farthest edge an int holds: the whole area right of it
    // is filled, its right edge past anything the window has.
    Window wide(6, 1);
    Media::RenderTarget control(*wide.render);
    control.rect = {2, 0, 0, 0};
    {
        Media::RenderTarget::DrawScope scope(control, 0, 0, std::numeric_limits<std::int32_t>::max(), 1, false);
        control.fillRect(*wide.white);
    }
    EXPECT_EQ(wide.rows(), "..####\n");
}

TEST(WindowRenderTarget, VerticalGradientRunsFromTheTopEdgeToTheCentreAndHoldsBelow) {
    Window window(6, 12);
    std::shared_ptr<LinearGradientBrush> fade;
    ASSERT_EQ(LinearGradientBrush::create({{0.0f, {1, 1, 1, 0}}, {1.0f, {1, 1, 1, 1}}}, ExtendMode::Clamp, &fade),
              S_OK);
    {
        // Rows 2 to 10 of the window (origin 1, 2): the gradient from y 2 to the centre, y 6.
        Media::RenderTarget::DrawScope scope(*window.render, 1, 2, 6, 12, true);
        window.render->fillVerticalGradientRectangle(0, 0, 4, 8, *fade);
    }
    EXPECT_EQ(fade->startPoint().y, 2.0f);
    EXPECT_EQ(fade->endPoint().y, 6.0f);
    EXPECT_EQ(fade->startPoint().x, 3.0f);
    EXPECT_EQ(fade->endPoint().x, 3.0f);
    EXPECT_EQ(window.alpha(2, 1), 0);
    EXPECT_LT(window.alpha(2, 2), 48);  // an eighth of the way
    EXPECT_GT(window.alpha(2, 4), window.alpha(2, 3));
    EXPECT_EQ(window.alpha(2, 6), 255);
    EXPECT_EQ(window.alpha(2, 9), 255);  // clamped below the centre
    EXPECT_EQ(window.alpha(2, 10), 0);
    EXPECT_EQ(window.alpha(5, 8), 0);
}

TEST(WindowRenderTarget, PathsAndIcons) {
    Window window(8, 8);
    const Point one[] = {{4, 4}};
    const Point repeated[] = {{4, 4}, {4, 4}, {4, 4}};
    const Point square[] = {{1.5f, 1.5f}, {6.5f, 1.5f}, {6.5f, 6.5f}, {1.5f, 6.5f}};
    // A closed figure of a single point, or of one point repeated, shows nothing, whatever its width and
    // even under the round caps and joins of the icons' lines: a closed figure has no ends to cap.
    window.target->setAntialiasMode(AntialiasMode::PerPrimitive);
    const std::shared_ptr<StrokeStyle> round = Resource::StrokeStyleList::shared(2);
    const StrokeStyle* const styles[] = {nullptr, round.get()};
    for (const StrokeStyle* style : styles) {
        for (const float width : {1.0f, 3.0f}) {
            {
                Media::RenderTarget::DrawScope scope(*window.render, 0, 0, 8, 8, true);
                window.render->target->clear();
                window.render->drawPath(one, 1, *window.white, width, style);
                window.render->drawPath(repeated, 3, *window.white, width, style);
            }
            EXPECT_EQ(window.alpha(4, 4), 0) << (style ? "round " : "flat ") << width;
            EXPECT_EQ(window.rows().find('#'), std::string::npos) << (style ? "round " : "flat ") << width;
        }
    }
    window.target->setAntialiasMode(AntialiasMode::Aliased);
    {
        Media::RenderTarget::DrawScope scope(*window.render, 0, 0, 8, 8, true);
        window.render->target->clear();
        window.render->drawPath(square, 4, *window.white, 1, nullptr);
    }
    // A closed frame: the closing edge on column 1 is stroked too.
    EXPECT_EQ(window.rows(),
              "........\n"
              ".######.\n"
              ".#....#.\n"
              ".#....#.\n"
              ".#....#.\n"
              ".#....#.\n"
              ".######.\n"
              "........\n");
    {
        // Two points: the figure closes back along itself, a line.
        const Point two[] = {{1, 3.5f}, {6, 3.5f}};
        Media::RenderTarget::DrawScope scope(*window.render, 0, 0, 8, 8, true);
        window.render->target->clear();
        window.render->drawPath(two, 2, *window.white, 1, nullptr);
    }
    EXPECT_EQ(window.rows(),
              "........\n"
              "........\n"
              "........\n"
              ".#####..\n"
              "........\n"
              "........\n"
              "........\n"
              "........\n");

    // An icon: a triangle, a rectangle and a line scaled by 2 and moved by (1, 0), then by the origin
    // (0, 1), once each. The triangle has its corners at (4.5, 1), (8, 1) and (8, 4.5); the line runs at
    // y = 7.5 from x = 1.5 to 6.5, 1 wide, with round caps reaching half a pixel further.
    const float triangle[][2] = {{1.75f, 0}, {3.5f, 0}, {3.5f, 1.75f}};
    const float rectangles[][4] = {{0, 0, 1, 1}};
    const float lines[][5] = {{0.25f, 3.25f, 2.75f, 3.25f, 0.5f}};
    Media::IconShape icon;
    icon.triangle = triangle;
    icon.rectangles = rectangles;
    icon.rectangleCount = 1;
    icon.lines = lines;
    icon.lineCount = 1;
    {
        Media::RenderTarget::DrawScope scope(*window.render, 0, 0, 8, 8, true);
        window.render->target->clear();
        window.render->origin = {0, 1};
        window.render->fillPolygon(icon, 1, 0, 2, 2, *window.white);
    }
    EXPECT_EQ(window.rows(),
              "........\n"
              ".##..###\n"
              ".##...##\n"
              ".......#\n"
              "........\n"
              "........\n"
              "........\n"
              ".######.\n");
}

// A shape may reach millions of pixels past the target (a position a script computed): what falls on the
// target is drawn as for a shape reaching just past it, never folded back over the target.
TEST(WindowRenderTarget, ShapesReachingFarPastTheTargetDrawWhatFallsOnIt) {
    Window window(8, 8);
    const struct {
        const char* name;
        std::function<void(Media::RenderTarget&, const Brush&, float)> draw;  // far: a distance past the target
    } cases[] = {
        {"rectangle to the left", [](auto& r, auto& b, float far) { r.fillRectangle(3, 2, -far, 5, b); }},
        {"rectangle to the right and down", [](auto& r, auto& b, float far) { r.fillRectangle(3, 2, far, far, b); }},
        {"closed path",
         [](auto& r, auto& b, float far) {
             const Point points[] = {{1.5f, 1.5f}, {far, 1.5f}, {1.5f, far}};
             r.drawPath(points, 3, b, 1, nullptr);
         }},
        {"wide stroke",
         [](auto& r, auto& b, float far) {
             const Point points[] = {{1, 1}, {6, 1}};
             r.drawPath(points, 2, b, far, nullptr);
         }},
        {"triangle",
         [](auto& r, auto& b, float far) {
             const Point points[] = {{-far, 6}, {4, -far}, {far, 6}};
             r.fillPath(points, b);
         }},
        {"icon line",
         [](auto& r, auto& b, float far) {
             const float lines[][5] = {{-far, 3.5f, 2, 3.5f, 1}};
             Media::IconShape icon;
             icon.lines = lines;
             icon.lineCount = 1;
             r.fillPolygon(icon, 0, 0, 1, 1, b);
         }},
        {"geometry moved",
         [](auto& r, auto& b, float far) {
             std::shared_ptr<GeometrySink> sink;
             auto band = PathGeometry::create();
             ASSERT_EQ(band->open(&sink), S_OK);
             sink->beginFigure({-far, 0}, FigureBegin::Filled);
             sink->addLine({4, 0});
             sink->addLine({4, 2});
             sink->addLine({-far, 2});
             sink->endFigure(FigureEnd::Closed);
             ASSERT_EQ(sink->close(), S_OK);
             Media::RenderTargetDirect3D(r.target).drawGeometry(band, &b, 1, 3, nullptr, 0, nullptr);
         }},
    };
    const auto picture = [&](const auto& draw, float far) {
        {
            Media::RenderTarget::DrawScope scope(*window.render, 0, 0, 8, 8, true);
            window.render->target->clear();
            draw(*window.render, *window.white, far);
        }
        return window.rows();
    };
    for (const auto& c : cases) {
        const std::string near = picture(c.draw, 1000);
        ASSERT_NE(near.find('#'), std::string::npos) << c.name;
        for (float far : {1e7f, 1e9f, 1e30f}) EXPECT_EQ(picture(c.draw, far), near) << c.name << " at " << far;
    }
    // A shape with a point that is not a number has nothing to show; drawing goes on after it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto square = [](Media::RenderTarget& r, const Brush& b) { r.fillRectangle(1, 1, 3, 3, b); };
    const std::string alone = picture([&](auto& r, auto& b, float) { square(r, b); }, 0);
    const std::string afterNan = picture(
        [&](auto& r, auto& b, float) {
            cases[0].draw(r, b, nan);
            cases[5].draw(r, b, nan);
            square(r, b);
        },
        0);
    EXPECT_EQ(afterNan, alone);
}

TEST(WindowRenderTarget, TemporaryImageRestoresTheStrip) {
    Window window(8, 4);
    const std::int32_t position[2] = {2, 1};
    Media::RenderTarget control(*window.render);
    Media::WindowTemporaryImage temporary;
    {
        Media::RenderTarget::DrawScope scope(*window.render, 0, 0, 8, 4, true);
        window.render->fillRectangle(0, 0, 8, 2, *window.white);  // top half white
    }
    temporary.pushImage(control, position, 1, 2, 3);  // window pixels (3, 1)-(5, 4)
    const std::shared_ptr<Bitmap> saved = temporary.image.resource;
    {
        Media::RenderTarget::DrawScope scope(*window.render, 0, 0, 8, 4, true);
        window.render->target->clear();
    }
    const int presentsBefore = window.presents;
    temporary.popImage();
    EXPECT_EQ(window.rows(), "........\n...##...\n........\n........\n");
    EXPECT_EQ(window.presents, presentsBefore + 1) << "the restored strip reaches the screen";
    temporary.pushImage(control, position, 1, 2, 3);
    EXPECT_EQ(temporary.image.resource, saved);  // same size: the bitmap is reused
    temporary.pushImage(control, position, 0, 3, 3);
    EXPECT_NE(temporary.image.resource, saved);
    EXPECT_THROW(temporary.pushImage(control, position, 0, 0, 3), std::runtime_error);
}

TEST(WindowRenderTarget, AFailedEndThrows) {
    Window window(4, 4);
    window.render->beginDraw();
    window.target->popAxisAlignedClip();  // never pushed
    try {
        window.render->endDraw();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("target->EndDraw"), std::string::npos) << e.what();
    }
    EXPECT_EQ(window.presents, 0);
}

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

template <typename T>
void useEmptyHolder() {
    Media::ComResource<T> holder;
    holder.createResource();
}

// A drawing holder without a generator names its own interface when it is first used.
TEST(WindowRenderTarget, HoldersWithoutAGeneratorNameTheirInterface) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"ID2D1SolidColorBrush", &useEmptyHolder<SolidColorBrush>},
        {"ID2D1LinearGradientBrush", &useEmptyHolder<LinearGradientBrush>},
        {"ID2D1StrokeStyle", &useEmptyHolder<StrokeStyle>},
        {"ID2D1Bitmap", &useEmptyHolder<Bitmap>},
        {"ID2D1GeometrySink", &useEmptyHolder<GeometrySink>},
        {"ID2D1PathGeometry", &useEmptyHolder<PathGeometry>},
        {"IDWriteTextFormat", [] { Resource::TextFormat{Resource::TextFormat::Generator{}}.get(); }},
    };
    for (const auto& [name, use] : cases) {
        const std::string text = messageOf(use);
        EXPECT_NE(text.find("resource generator not set."), std::string::npos) << name << ": " << text;
        EXPECT_NE(text.find(std::string("Media::ComResource<struct ") + name + ">::createResource"), std::string::npos)
            << text;
    }
}

TEST(WindowRenderTarget, GeometryOutlineFirstThenFill) {
    std::shared_ptr<Bitmap> bitmap;
    ASSERT_EQ(Bitmap::create(8, 8, SurfaceFormat::Bgra32Premultiplied, &bitmap), S_OK);
    auto context = RenderTarget::create();
    context->setTarget(bitmap);
    context->setAntialiasMode(AntialiasMode::Aliased);
    std::shared_ptr<GeometrySink> sink;
    auto square = PathGeometry::create();
    ASSERT_EQ(square->open(&sink), S_OK);
    sink->beginFigure({0, 0}, FigureBegin::Filled);
    sink->addLine({4, 0});
    sink->addLine({4, 4});
    sink->addLine({0, 4});
    sink->endFigure(FigureEnd::Closed);
    ASSERT_EQ(sink->close(), S_OK);
    auto red = SolidColorBrush::create({1, 0, 0, 1}), blue = SolidColorBrush::create({0, 0, 1, 1});
    const auto pixel = [&](int x, int y) { return bitmap->pixels() + y * bitmap->stride() + 4 * x; };
    Media::RenderTargetDirect3D drawer(context.get());

    const struct {
        const Brush* fill;
        const Brush* stroke;
        float width;
        int edge[3];       // B, G, R at (2, 1): the outline's outer half, outside the fill
        int innerHalf[3];  // at (3, 2): the outline's inner half, inside the fill
        int inside[3];     // at (4, 4)
    } cases[] = {
        {red.get(), blue.get(), 2, {255, 0, 0}, {0, 0, 255}, {0, 0, 255}},  // the fill covers the inner half
        {red.get(), blue.get(), 0, {0, 0, 0}, {0, 0, 255}, {0, 0, 255}},
        {nullptr, blue.get(), 2, {255, 0, 0}, {255, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        context->beginDraw();
        context->clear();
        drawer.drawGeometry(square, c.fill, 2, 2, c.stroke, c.width, nullptr);
        ASSERT_EQ(context->endDraw(), S_OK);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pixel(2, 1)[i], c.edge[i]) << "width " << c.width << " channel " << i;
            EXPECT_EQ(pixel(3, 2)[i], c.innerHalf[i]) << "width " << c.width << " channel " << i;
            EXPECT_EQ(pixel(4, 4)[i], c.inside[i]) << "width " << c.width << " channel " << i;
        }
    }

    // No geometry to move: the call that makes the moved one fails, and the draw goes on unharmed.
    context->beginDraw();
    context->clear();
    const std::string text = messageOf([&] { drawer.drawGeometry(nullptr, red.get(), 2, 2, blue.get(), 2, nullptr); });
    EXPECT_NE(text.find("Direct2DService::Get().factory->CreateTransformedGeometry"), std::string::npos) << text;
    EXPECT_NE(text.find("Media::RenderTargetDirect3D::drawGeometry"), std::string::npos) << text;
    drawer.drawGeometry(square, red.get(), 2, 2, nullptr, 0, nullptr);
    ASSERT_EQ(context->endDraw(), S_OK);
    EXPECT_EQ(pixel(2, 1)[3], 0);
    EXPECT_EQ(pixel(4, 4)[2], 255);
}

}  // namespace
