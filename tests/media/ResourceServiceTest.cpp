// The shared render resources: the noise textures against golden values of their generator, the stroke
// styles, the gradient brush, the figure list's order and look-ups, and the built-in figures drawn small
// (fill, outline, background, the circle's half pixel, masks, round corners), an SVG figure of the folder, and the
// built-in paths mapped to geometry, whose failures leave the drawing lock free.
// Tolerance of drawn pixels: 2/255 on pixels away from shape edges (8-bit drawing, half-float texture);
// edge pixels are compared with each other or with coverage bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "ResourceFixture.h"
#include "media/resource/FigureList.h"
#include "media/resource/PathData.h"
#include "platform/draw2d/DrawingLock.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Exception.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "tests/media/TextFixture.h"

namespace {

using GpuTest::Image;
using MediaTest::Resources;

constexpr float kEps = 2.0f / 255;

TEST(NoiseGenerator, FirstStepsMatchTheGoldenSequence) {
    Resource::NoiseGenerator g;
    EXPECT_EQ(g.next(), 0xe8683e430d4620d0ULL);
    EXPECT_EQ(g.next(), 0xcaf3851f5c44d153ULL);
    EXPECT_EQ(g.next(), 0xc1864a115e866363ULL);
}

TEST(NoiseGenerator, RandomValuesArePermutedRampWithGoldenTexels) {
    const std::vector<float> values = Resource::randomTextureValues();
    ASSERT_EQ(values.size(), 65536u);
    struct Texel {
        std::size_t index;
        int ramp;  // the value is (ramp + 0.5) / 65536
    };
    for (const Texel& t : {Texel{0, 8159}, Texel{1, 50037}, Texel{255, 48674}, Texel{256, 46218}, Texel{65535, 49838}})
        EXPECT_EQ(values[t.index], (float(t.ramp) + 0.5f) / 65536.0f) << t.index;
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], (float(i) + 0.5f) / 65536.0f) << i;
    EXPECT_EQ(values, Resource::randomTextureValues());
}

TEST(NoiseGenerator, NoiseValuesSpanHalfAroundZeroWithGoldenTexels) {
    const std::vector<float> values = Resource::noiseTextureValues();
    ASSERT_EQ(values.size(), 65536u);
    EXPECT_EQ(values[0], -0x1.f9d2p-5f);
    EXPECT_EQ(values[1], 0x1.0777p-8f);
    EXPECT_EQ(values[255], -0x1.58421p-4f);
    EXPECT_EQ(values[256], -0x1.05877p-5f);
    EXPECT_EQ(values[65535], -0x1.071d98p-2f);
    EXPECT_EQ(*std::min_element(values.begin(), values.end()), -0.5f);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 0.5f);
}

TEST_F(Resources, NoiseTexturesAreUploadedAsFloatTexturesOnce) {
    for (Resource::LazyResourceBuffer* lazy : {&resources().randomTexture, &resources().noiseTexture}) {
        std::shared_ptr<Media::ResourceBuffer> buffer = lazy->get();
        ASSERT_TRUE(buffer && !buffer->empty());
        EXPECT_EQ(buffer->width, 256u);
        EXPECT_EQ(buffer->height, 256u);
        EXPECT_EQ(buffer->format, 41u);  // R32_FLOAT
        EXPECT_EQ(lazy->get(), buffer);
    }
    EXPECT_EQ(MediaTest::readFloats(*resources().randomTexture.get()), Resource::randomTextureValues());
    EXPECT_EQ(MediaTest::readFloats(*resources().noiseTexture.get()), Resource::noiseTextureValues());
}

TEST(LazyResourceBuffer, AnEmptyCreatorIsABadCallAndAThrowingOneLeavesItEmpty) {
    Resource::LazyResourceBuffer empty{Resource::LazyResourceBuffer::Creator{}};
    EXPECT_THROW(empty.get(), std::bad_function_call);
    int calls = 0;
    Resource::LazyResourceBuffer failing{[&](std::shared_ptr<Media::ResourceBuffer>*) {
        ++calls;
        throw std::runtime_error("no");
    }};
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(calls, 2);
}

TEST_F(Resources, StrokeStylesHaveTheirCapsJoinsAndDashes) {
    using Platform::Draw2d::CapStyle;
    using Platform::Draw2d::DashStyle;
    using Platform::Draw2d::LineJoin;
    struct Expected {
        CapStyle cap;
        LineJoin join;
        float miter;
        DashStyle dash;
    };
    const Expected expected[] = {{CapStyle::Flat, LineJoin::Miter, 10, DashStyle::Custom},
                                 {CapStyle::Flat, LineJoin::Miter, 10, DashStyle::Dash},
                                 {CapStyle::Round, LineJoin::Round, 1, DashStyle::Solid},
                                 {CapStyle::Flat, LineJoin::Bevel, 1, DashStyle::Solid}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto style = resources().strokeStyles.get(i);
        ASSERT_TRUE(style) << i;
        const auto& p = style->properties();
        EXPECT_EQ(p.startCap, expected[i].cap) << i;
        EXPECT_EQ(p.endCap, expected[i].cap) << i;
        EXPECT_EQ(p.dashCap, expected[i].cap) << i;
        EXPECT_EQ(p.lineJoin, expected[i].join) << i;
        EXPECT_EQ(p.miterLimit, expected[i].miter) << i;
        EXPECT_EQ(p.dashStyle, expected[i].dash) << i;
        EXPECT_EQ(resources().strokeStyles.get(i), style) << "made once";
    }
    EXPECT_EQ(resources().strokeStyles.get(0)->dashes(), (std::vector<float>{3, 3}));
    EXPECT_THROW(resources().strokeStyles.get(4), std::out_of_range);
}

// Text borders and strike-through lines drawn with round joins share the container's round style; drawn
// without the container they still get round caps and joins.
TEST_F(Resources, RoundTextBordersTakeTheSharedRoundStrokeStyle) {
    TextTest::fonts();
    const auto measured = [](bool round) {
        auto draw = std::make_unique<Media::TextDraw>(L"a-b", L"DejaVu Sans", 40, 0.1f, 0, round, false, false, false,
                                                      0, 0, 0, 1000, 0, Media::TextDraw::Color{1, 1, 1, 1},
                                                      Media::TextDraw::Color{0, 0, 0, 1});
        draw->drawLines(nullptr);
        return draw;
    };
    const auto shared = resources().strokeStyles.get(2);
    EXPECT_EQ(measured(true)->strokeStyle(), shared.get());
    EXPECT_EQ(measured(false)->strokeStyle(), nullptr) << "the platform's flat caps and miter joins";
    resources_.reset();
    const auto alone = measured(true);
    ASSERT_NE(alone->strokeStyle(), nullptr);
    EXPECT_EQ(alone->strokeStyle()->properties().lineJoin, Platform::Draw2d::LineJoin::Round);
    EXPECT_EQ(alone->strokeStyle()->properties().startCap, Platform::Draw2d::CapStyle::Round);
}

TEST(GradientBrush, StartsWithBothPointsAtTheOrigin) {
    const float a[4] = {1, 0, 0, 1}, b[4] = {0, 0, 1, 1};
    const auto brush = Resource::GradientBrush::create(a, b);
    ASSERT_TRUE(brush);
    EXPECT_EQ(brush->startPoint().x, 0.0f);
    EXPECT_EQ(brush->startPoint().y, 0.0f);
    EXPECT_EQ(brush->endPoint().x, 0.0f);
    EXPECT_EQ(brush->endPoint().y, 0.0f);
}

TEST_F(Resources, TheContainerOwnsTheStateListsAndTheShaderSet) {
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Shader::BlendStateList* before = d3d.blendStates;
    {
        Resource::ResourceService& r = resources();
        EXPECT_EQ(Resource::ResourceService::instance(), &r);
        EXPECT_EQ(d3d.blendStates, &r.blendStates);
        EXPECT_EQ(d3d.samplerStates, &r.samplerStates);
        EXPECT_EQ(d3d.rasterizerStates, &r.rasterizerStates);
        EXPECT_EQ(Shader::BuiltinShaderList::current(), &r.builtinShaders);
        EXPECT_TRUE(r.samplerStates.get(2));
    }
    resources_.reset();
    EXPECT_EQ(Resource::ResourceService::instance(), nullptr);
    EXPECT_EQ(d3d.blendStates, before);
}

TEST_F(Resources, FigureListHasTheBuiltinsThenTheFolderInPathOrder) {
    writeFigure("b.svg", "<rect width='4' height='4' fill='#ff0000'/>");
    writeFigure("A.svg", "<rect width='4' height='4' fill='#00ff00'/>");
    writeFigure("円.svg", "<rect width='4' height='4'/>");
    writeFigure("note.txt", "");
    const Resource::FigureList& figures = resources().figures;
    std::vector<std::wstring> names;
    for (const Resource::FigureData& f : figures.entries()) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型",
                                                L"ハート", L"A", L"b", L"円"}));
    EXPECT_EQ(figures.find(L"円"), 1) << "a built-in name finds the built-in figure";
    EXPECT_EQ(figures.find(L"b"), 9);
    EXPECT_EQ(figures.find(L"missing"), -1);
    EXPECT_EQ(figures.entries()[9].path, nullptr);
    EXPECT_FALSE(figures.entries()[9].file.empty());
    EXPECT_EQ(figures.entries()[0].kind, Resource::FigureKind::Background);
    EXPECT_EQ(figures.entries()[1].kind, Resource::FigureKind::Circle);
    EXPECT_EQ(figures.entries()[2].kind, Resource::FigureKind::Square);
    EXPECT_EQ(figures.entries()[7].kind, Resource::FigureKind::Shape);
}

TEST_F(Resources, MissingFigureFolderLeavesTheBuiltins) {
    System::FileName::setVariable(L"%Figure%", (folder_ / "none").wstring());
    EXPECT_EQ(resources().figures.size(), 8u);
}

// Figures drawn in opaque red.
class Figures : public Resources {
protected:
    Image draw(std::int32_t index, std::int32_t w, std::int32_t h, float lineWidth, bool round = false) {
        std::unique_ptr<Media::ResourceBuffer> buffer =
            resources().figures.createFigureImage(index, 32, 16, w, h, kRed, lineWidth, round);
        EXPECT_TRUE(buffer);
        if (!buffer) return {};
        return MediaTest::readImage(*buffer);
    }
    static float alpha(const Image& image, std::uint32_t x, std::uint32_t y) { return image.at(x, y)[3]; }
    static constexpr float kRed[4] = {1, 0, 0, 1};
};

TEST_F(Figures, OutOfRangeIndexGivesNothing) {
    EXPECT_FALSE(resources().figures.createFigureImage(-1, 32, 16, 8, 8, kRed, 4, false));
    EXPECT_FALSE(resources().figures.createFigureImage(int(resources().figures.size()), 32, 16, 8, 8, kRed, 4, false));
    EXPECT_FALSE(resources().figures.renderFigure(99, 32, 16, 8, 8));
    EXPECT_FALSE(resources().figures.createFigureImage(2, 32, 16, 0, 8, kRed, 4, false));
}

TEST_F(Figures, BackgroundTakesTheSceneSizeAndThickLinesFill) {
    const Image background = draw(0, 4, 4, 65536);
    ASSERT_EQ(background.width, 32u);
    ASSERT_EQ(background.height, 16u);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) ASSERT_NEAR(background.at(x, y)[0], 1.0f, kEps);
    const Image square = draw(2, 8, 6, 3);  // 2 × 3 ≥ 6
    for (std::uint32_t y = 0; y < 6; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) ASSERT_NEAR(alpha(square, x, y), 1.0f, kEps) << x << "," << y;
}

TEST_F(Figures, ASeeThroughColourIsTheSameWhetherTheShapeIsClearedOrDrawn) {
    // A square whose line covers it is cleared to the colour; a triangle is drawn. Both must hold the
    // colour premultiplied, as every GPU buffer does.
    const float colour[4] = {1, 0.5f, 0, 0.5f};
    std::unique_ptr<Media::ResourceBuffer> cleared =
        resources().figures.createFigureImage(2, 32, 16, 8, 8, colour, 65536, false);
    std::unique_ptr<Media::ResourceBuffer> drawn =
        resources().figures.createFigureImage(3, 32, 16, 16, 16, colour, 65536, false);
    ASSERT_TRUE(cleared && drawn);
    const Image a = MediaTest::readImage(*cleared);
    const Image b = MediaTest::readImage(*drawn);
    const float premultiplied[4] = {0.5f, 0.25f, 0, 0.5f};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(a.at(3, 3)[i], premultiplied[i], kEps) << i;
        EXPECT_NEAR(b.at(7, 9)[i], premultiplied[i], kEps) << i;
    }
}

TEST_F(Figures, ThinSquareLineIsAnOutlineTouchingTheEdges) {
    const Image square = draw(2, 8, 8, 1);
    for (std::uint32_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(alpha(square, i, 0), 1.0f, kEps) << i;
        EXPECT_NEAR(alpha(square, i, 7), 1.0f, kEps) << i;
        EXPECT_NEAR(alpha(square, 0, i), 1.0f, kEps) << i;
        EXPECT_NEAR(alpha(square, 7, i), 1.0f, kEps) << i;
    }
    for (std::uint32_t y = 1; y < 7; ++y)
        for (std::uint32_t x = 1; x < 7; ++x) EXPECT_NEAR(alpha(square, x, y), 0.0f, kEps) << x << "," << y;
    EXPECT_NEAR(square.at(0, 0)[0], 1.0f, kEps);
}

TEST_F(Figures, ASizePastTheLargestImageIsDrawnWholeInTheBufferItGets) {
    // A script's size far past the largest image: the buffer is cut to the largest side, and the outline
    // must still touch its right edge instead of running off it.
    const std::int32_t side = static_cast<std::int32_t>(Media::ResourceBuffer::kMaxSize);
    const Image square = draw(2, side + 4000, 4, 1);
    ASSERT_EQ(square.width, Media::ResourceBuffer::kMaxSize);
    for (std::uint32_t y = 0; y < 4; ++y) EXPECT_NEAR(alpha(square, square.width - 1, y), 1.0f, kEps) << y;
    EXPECT_NEAR(alpha(square, square.width / 2, 2), 0.0f, kEps);
}

TEST_F(Figures, CircleIsCentredOnPixelCentres) {
    const Image circle = draw(1, 9, 9, 65536);
    EXPECT_NEAR(alpha(circle, 4, 4), 1.0f, kEps);
    EXPECT_NEAR(alpha(circle, 0, 0), 0.0f, kEps);
    EXPECT_NEAR(alpha(circle, 8, 8), 0.0f, kEps);
    // The edge crosses the middle of the outer pixels of the centre row and column, the same on all sides.
    const float left = alpha(circle, 0, 4);
    EXPECT_GT(left, 0.25f);
    EXPECT_LT(left, 0.75f);
    for (auto [x, y] : {std::pair{8u, 4u}, {4u, 0u}, {4u, 8u}})
        EXPECT_NEAR(alpha(circle, x, y), left, 0.05f) << x << "," << y;
}

TEST_F(Figures, EveryBuiltinShapeFillsItsCentreAndLeavesCornersEmpty) {
    // 三角形 五角形 六角形 星型 ハート: the centre is inside, the top corners outside.
    for (std::int32_t index = 3; index <= 7; ++index) {
        const Image shape = draw(index, 16, 16, 65536);
        EXPECT_NEAR(alpha(shape, 7, 9), 1.0f, kEps) << index;
        EXPECT_NEAR(alpha(shape, 0, 0), 0.0f, kEps) << index;
        EXPECT_NEAR(alpha(shape, 15, 0), 0.0f, kEps) << index;
    }
    // The triangle's base lies at three quarters of the height.
    const Image triangle = draw(3, 16, 16, 65536);
    EXPECT_NEAR(alpha(triangle, 7, 11), 1.0f, kEps);
    EXPECT_NEAR(alpha(triangle, 7, 13), 0.0f, kEps);
    // The star has notches between its points: the point between the top and the upper right ones.
    const Image star = draw(6, 32, 32, 65536);
    EXPECT_NEAR(alpha(star, 15, 4), 1.0f, kEps) << "top point";
    EXPECT_NEAR(alpha(star, 22, 6), 0.0f, kEps) << "notch";
    // The heart has the dip between its lobes at the top middle.
    const Image heart = draw(7, 32, 32, 65536);
    EXPECT_NEAR(alpha(heart, 16, 4), 0.0f, kEps) << "dip";
    EXPECT_NEAR(alpha(heart, 8, 6), 1.0f, kEps) << "lobe";
}

TEST_F(Figures, PentagonOutlineStaysInsideAndLeavesTheMiddleEmpty) {
    const Image outline = draw(4, 32, 32, 2);
    EXPECT_NEAR(alpha(outline, 16, 16), 0.0f, kEps);
    EXPECT_NEAR(alpha(outline, 16, 1), 1.0f, 0.1f) << "the line near the top point";
}

TEST_F(Figures, RoundCornersDrawAnOutlineEvenWhenTheLineIsTooWide) {
    // 三角形, 16 × 16: the inner size is 16 × sin 30° = 8. A line of 6 fills the shape unless the corners
    // are round; then it is an outline of width 6 around the triangle (6, 6, 4, 4), whose apex is rounded
    // off at y = 3 where the filled triangle's apex reaches the top.
    const Image filled = draw(3, 16, 16, 6, false);
    const Image rounded = draw(3, 16, 16, 6, true);
    EXPECT_GT(alpha(filled, 7, 2), 0.9f);
    EXPECT_NEAR(alpha(rounded, 7, 2), 0.0f, kEps);
    EXPECT_NEAR(alpha(rounded, 7, 7), 1.0f, kEps) << "the wide line closes up the inside";
    EXPECT_NEAR(alpha(rounded, 7, 10), 1.0f, kEps);
}

TEST_F(Figures, RoundCornersOnACircleCloseUpTheMiddleOnceTheLinePassesIt) {
    // 円, 100 × 100: drawn in the 99-pixel box, the line's inner edge lies fw / 2 − lw = 49.5 − lw from the
    // centre. A line of 40 leaves a hole of radius 9.5; one of 80 or 98 sweeps over the centre and the
    // figure is a whole disc (it was a ring whose hole grew with the line).
    const struct {
        float lineWidth;
        float centre;
    } cases[] = {{40, 0}, {80, 1}, {98, 1}};
    for (const auto& c : cases) {
        const Image circle = draw(1, 100, 100, c.lineWidth, true);
        SCOPED_TRACE(c.lineWidth);
        EXPECT_NEAR(alpha(circle, 49, 49), c.centre, kEps);
        for (std::uint32_t x : {2u, 20u, 30u, 70u, 79u, 97u}) EXPECT_NEAR(alpha(circle, x, 49), 1.0f, kEps) << x;
        EXPECT_NEAR(alpha(circle, 5, 5), 0.0f, kEps) << "outside the disc";
    }
}

TEST_F(Figures, RenderFigureGivesAMaskOfTheFilledShape) {
    std::unique_ptr<Media::ResourceBuffer> mask = resources().figures.renderFigure(1, 32, 16, 9, 9);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->format, Media::Direct3DService::Get().maskFormat);
    const std::vector<float> a = MediaTest::readMask(*mask);
    EXPECT_NEAR(a[4 * 9 + 4], 1.0f, kEps);
    EXPECT_NEAR(a[0], 0.0f, kEps);
}

TEST_F(Figures, SvgFigureOfTheFolderIsDrawnInTheColour) {
    writeFigure("box.svg", "<rect width='4' height='4' fill='#00ff00'/>");
    const std::int32_t index = resources().figures.find(L"box");
    ASSERT_EQ(index, 8);
    const Image image = draw(index, 4, 4, 1);
    EXPECT_NEAR(image.at(1, 1)[0], 1.0f, kEps) << "single-coloured drawings take the colour";
    EXPECT_NEAR(image.at(1, 1)[1], 0.0f, kEps);
    EXPECT_NEAR(image.at(1, 1)[3], 1.0f, kEps);
}

TEST(PathData, MapsItsViewBoxOntoTheRectangle) {
    const Resource::BuiltinPathList paths;
    const auto geometry = paths[1].createPathGeometry(10, 20, 4, 2);
    ASSERT_TRUE(geometry);
    const Platform::Draw2d::Rect bounds = geometry->bounds();
    EXPECT_FLOAT_EQ(bounds.left, 10);
    EXPECT_FLOAT_EQ(bounds.top, 20);
    EXPECT_FLOAT_EQ(bounds.right, 14);
    EXPECT_FLOAT_EQ(bounds.bottom, 22);
    EXPECT_NEAR(paths[5].innerRatio, std::sin(18 * M_PI / 180), 1e-6);
    EXPECT_FLOAT_EQ(paths[6].innerRatio, 0.6666f);
}

TEST(PathData, EveryBuiltinPathSpansItsViewBoxMappedOntoTheRectangle) {
    // Mapped onto (10, 20, 40, 40): the polygons' view box (-1, -1, 2, 2) puts the top point on the top
    // edge, the vertices at their angles; the heart's box (0.09, 0.09, 0.82, 0.82) centres it and puts its
    // tip at 0.9.
    const double s60 = std::sin(60 * M_PI / 180), s72 = std::sin(72 * M_PI / 180), c36 = std::cos(36 * M_PI / 180);
    const struct {
        std::size_t index;
        double left, top, right, bottom;
    } cases[] = {
        {0, 10, 20, 50, 60},                                   // circle
        {1, 10, 20, 50, 60},                                   // square
        {2, 30 - 20 * s60, 20, 30 + 20 * s60, 50},             // triangle: base at sin 30 below
        {3, 30 - 20 * s72, 20, 30 + 20 * s72, 40 + 20 * c36},  // pentagon
        {4, 30 - 20 * s60, 20, 30 + 20 * s60, 60},             // hexagon
        {5, 30 - 20 * s72, 20, 30 + 20 * s72, 40 + 20 * c36},  // star: the outer points
        {7, 10, 20, 50, 60},                                   // diamond
    };
    const Resource::BuiltinPathList paths;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const auto geometry = paths[c.index].createPathGeometry(10, 20, 40, 40);
        ASSERT_TRUE(geometry);
        const Platform::Draw2d::Rect bounds = geometry->bounds();
        EXPECT_NEAR(bounds.left, c.left, 1e-4);
        EXPECT_NEAR(bounds.top, c.top, 1e-4);
        EXPECT_NEAR(bounds.right, c.right, 1e-4);
        EXPECT_NEAR(bounds.bottom, c.bottom, 1e-4);
    }
    const Platform::Draw2d::Rect heart = paths[6].createPathGeometry(10, 20, 40, 40)->bounds();
    EXPECT_NEAR(heart.bottom, 20 + (0.9 - 0.09) / 0.82 * 40, 1e-4);
    EXPECT_NEAR((heart.left + heart.right) / 2, 30, 1e-4);
}

TEST_F(Figures, AGeometryThatCannotBeMadeFailsTheDrawingAndLeavesTheContextUsable) {
    // A rectangle of no numbers, and a figure whose path never ends its figure, fail when the sink closes.
    const Resource::BuiltinPathList paths;
    try {
        (void)paths[1].createPathGeometry(std::nanf(""), 0, 4, 4);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("slink->Close"), std::string::npos) << text;
        EXPECT_NE(text.find("Resource::PathData::createPathGeometry"), std::string::npos) << text;
    }
    Resource::PathData open(0, 0, 1, 1, 1);
    open.addMoveTo(0, 0);
    open.addLineTo(1, 1);
    const Resource::FigureData figure{L"open", &open, L"", Resource::FigureKind::Shape};
    EXPECT_THROW((void)figure.renderToBuffer(32, 16, 8, 8, kRed, 65536, false, 0), std::exception);
    // The drawing lock was left: another thread (the UI's drawing) can take it.
    auto taken = std::make_shared<std::promise<void>>();
    std::future<void> tookIt = taken->get_future();
    std::thread([taken] {
        Platform::Draw2d::DrawingLock::enter();
        Platform::Draw2d::DrawingLock::leave();
        taken->set_value();
    }).detach();
    EXPECT_EQ(tookIt.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // And the context let go of the failed target: figures still draw.
    const Image square = draw(2, 8, 8, 1);
    EXPECT_NEAR(alpha(square, 0, 0), 1.0f, kEps);
    EXPECT_NEAR(alpha(square, 4, 4), 0.0f, kEps);
}

}  // namespace

namespace {

// The container on a program folder of the test's own whose style.conf holds the Font section.
class StyledResources : public ::testing::Test {
protected:
    void SetUp() override {
        MediaTest::direct3D();
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(System::utf8ToWide(dir.path().string()));
        dir.write("style.conf",
                  "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\n"
                  "[Font]\nDefaultFamily=DejaVu Sans Mono\nControl=12\nEditControl=20,DejaVu Sans,ignored\n"
                  "PreviewTime=x\nTimeGauge=1e10\nLevelMeter=inf\nFooter=13,\nTextEdit=0.5,DejaVu Sans\n");
        settings.emplace();
        resources = std::make_unique<Resource::ResourceService>();
    }
    void TearDown() override {
        resources.reset();
        settings.reset();
        System::FileName::clearVariableList();
    }

    ::Test::TempDir dir;
    std::optional<System::Singleton<Setting::SettingService>> settings;
    std::unique_ptr<Resource::ResourceService> resources;
};

TEST_F(StyledResources, TextFormatsComeFromTheFontSection) {
    Resource::TextFormatList& formats = resources->textFormats;
    EXPECT_EQ(formats[0].getName(), L"DejaVu Sans Mono") << "a size alone takes the default family";
    EXPECT_EQ(formats[0].get()->fontSize(), 12.0f);
    EXPECT_EQ(formats[2].getName(), L"DejaVu Sans");
    EXPECT_EQ(formats[2].get()->fontSize(), 20.0f);
    // The small entry follows entry 0, whatever the settings say.
    EXPECT_EQ(formats[1].getName(), L"DejaVu Sans Mono");
    EXPECT_FLOAT_EQ(formats[1].get()->fontSize(), 12.0f * 0.8f);
    EXPECT_EQ(formats[0].get(), formats[0].get()) << "made once";
    const float height = formats[0].getHeight();
    EXPECT_GT(height, 0.0f);
    EXPECT_EQ(formats[0].getHeight(), height);
    // A missing key, a malformed one and sizes past the largest a dialog takes get a fixed size in the
    // default family, with a warning each.
    ::Test::LogCapture log;
    EXPECT_EQ(formats[3].get()->fontSize(), 12.0f);
    EXPECT_EQ(formats[4].get()->fontSize(), 12.0f);
    EXPECT_EQ(formats[4].getName(), L"DejaVu Sans Mono");
    EXPECT_EQ(formats[5].get()->fontSize(), 12.0f);
    EXPECT_EQ(formats[6].get()->fontSize(), 12.0f);
    EXPECT_EQ(log.count("WARN"), 4u);
}

// A size with an empty family takes the default family of the style, and a size below the smallest one a
// dialog font takes is refused the same way as a size past the largest.
TEST_F(StyledResources, AnEmptyFamilyTakesTheDefaultFamilyAndATinySizeIsRefused) {
    Resource::TextFormatList& formats = resources->textFormats;
    EXPECT_EQ(formats[7].getName(), L"DejaVu Sans Mono");
    EXPECT_EQ(formats[7].get()->fontSize(), 13.0f);
    ::Test::LogCapture log;
    EXPECT_EQ(formats[8].get()->fontSize(), 12.0f);
    EXPECT_EQ(formats[8].getName(), L"DejaVu Sans Mono");
    EXPECT_EQ(log.count("WARN"), 1u);
}

TEST_F(StyledResources, DialogFontsTakeTheControlSize) {
    const Resource::GdiFontList& fonts = resources->gdiFonts;
    EXPECT_EQ(fonts.regular.family, L"DejaVu Sans Mono");
    EXPECT_EQ(fonts.regular.height, -12);
    EXPECT_EQ(fonts.regular.weight, 400);
    EXPECT_EQ(fonts.bold.height, -12);
    EXPECT_EQ(fonts.bold.weight, 700);
}

TEST(TextLayout, LengthZeroTakesTheWholeText) {
    const auto format = Resource::TextFormat::create(L"DejaVu Sans", 10);
    const auto whole = Resource::TextLayout::create(format, L"abc", 0);
    const auto two = Resource::TextLayout::create(format, L"abc", 2);
    EXPECT_EQ(whole->metrics().width, Resource::TextLayout::create(format, L"abc", 3)->metrics().width);
    EXPECT_LT(two->metrics().width, whole->metrics().width);
}

}  // namespace
