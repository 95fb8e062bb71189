// 標準描画 through the render service: placement (position, zoom, rotation, aspect, depth), transparency,
// every blend mode of the frame drawing over a known background, group placement and what the walk
// leaves out, and the drawing into an image with the modes that only images take. Each result is read
// back and compared with the arithmetic of the drawing.

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>

#include "DrawingFixture.h"
#include "FixedMovement.h"
#include "effects/OutputShaderEffect.h"
#include "media/VertexList.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

const Image kColumns = columns();

class VideoOutputTest : public Drawing {};

Image upsideDown(const Image& image) {
    return picture(image.width, image.height,
                   [&](std::uint32_t x, std::uint32_t y) { return pixelOf(image, x, image.height - 1 - y); });
}

Image mirrored(const Image& image) {
    return picture(image.width, image.height,
                   [&](std::uint32_t x, std::uint32_t y) { return pixelOf(image, image.width - 1 - x, y); });
}

TEST_F(VideoOutputTest, PlacementMovesTurnsAndScalesTheImage) {
    // The frame centre is (32, 18): a w × h image at (x, y) starts at (32 + x - w / 2, 18 + y - h / 2).
    const Image checker8 = checker(8, 8);
    const Image block = uniform(8, 8, {1, 0.5f, 0.25f, 1});
    const Image turned = turnedColumns();
    struct Case {
        const char* name;
        Image image;
        std::vector<std::pair<const wchar_t*, double>> items;
        Image expected;
    };
    const std::vector<Case> cases = {
        {"unmoved, the image keeps its pixel size", kColumns, {}, placedOver(backgroundImage(), kColumns, 30, 17)},
        {"X and Y move it by whole pixels",
         kColumns,
         {{L"X", 10}, {L"Y", -5}},
         placedOver(backgroundImage(), kColumns, 40, 12)},
        {"Z軸回転 90 turns it about its centre",
         kColumns,
         {{L"Z軸回転", 90}},
         placedOver(backgroundImage(), turned, 31, 16)},
        // About Z first, then Y: the turned columns mirrored left to right (Y first would turn the
        // mirrored columns, the other way up).
        {"Z軸回転 90 and Y軸回転 180 turn about Z first",
         kColumns,
         {{L"Z軸回転", 90}, {L"Y軸回転", 180}},
         placedOver(backgroundImage(), mirrored(turned), 31, 16)},
        {"Z軸回転 90 and X軸回転 180 turn about Z first",
         kColumns,
         {{L"Z軸回転", 90}, {L"X軸回転", 180}},
         placedOver(backgroundImage(), upsideDown(turned), 31, 16)},
        {"中心X moves the image against its centre",
         kColumns,
         {{L"中心X", 2}},
         placedOver(backgroundImage(), kColumns, 28, 17)},
        {"透明度 25 fades it to three quarters",
         kColumns,
         {{L"透明度", 25}},
         placedOver(backgroundImage(), kColumns, 30, 17, 0.75f)},
        // A 2-texel footprint: 2 × 2 samples on texel centres average each block.
        {"拡大率 50 averages 2 × 2 blocks",
         checker8,
         {{L"拡大率", 50}},
         placedOver(backgroundImage(), uniform(4, 4, {0.5f, 0.5f, 0.75f, 1}), 30, 16)},
        {"Z 1024 halves the size about the centre",
         block,
         {{L"Z", 1024}},
         placedOver(backgroundImage(), uniform(4, 4, {1, 0.5f, 0.25f, 1}), 30, 16)},
        // The projection is about the object's own position: away from the frame's centre as well.
        {"Z 1024 away from the centre keeps its position",
         block,
         {{L"X", 10}, {L"Y", -4}, {L"Z", 1024}},
         placedOver(backgroundImage(), uniform(4, 4, {1, 0.5f, 0.25f, 1}), 40, 12)},
        // With 拡大率 50 on top, every footprint is a whole number of texels and the result stays exact.
        {"縦横比 50 halves the width",
         block,
         {{L"拡大率", 50}, {L"縦横比", 50}},
         placedOver(backgroundImage(), uniform(2, 4, {1, 0.5f, 0.25f, 1}), 31, 16)},
        {"縦横比 -50 halves the height",
         block,
         {{L"拡大率", 50}, {L"縦横比", -50}},
         placedOver(backgroundImage(), uniform(4, 2, {1, 0.5f, 0.25f, 1}), 30, 17)},
        {"透明度 100 draws nothing", kColumns, {{L"透明度", 100}}, backgroundImage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = addObject(0, c.image);
        for (const auto& [item, value] : c.items) setNumber(*object, item, value);
        EXPECT_TRUE(imagesMatch(renderFrame(), c.expected, kHalfRelative));
        scene().detachObject(*object);
        refreshLanes();
    }
}

// The frame after one object of colour s (opaque, faded to k = 0.5 by 透明度 50) with the given mode over
// the opaque background d, by the blend table; the object's second half is a glow texel with almost no
// alpha, which only 通常 draws.
TEST_F(VideoOutputTest, BlendModesCombineWithTheFrameByTheirTable) {
    const Px s = {0.75f, 0.25f, 0.5f, 1};
    const Px glow = {0.5f, 0.5f, 0.5f, 0.0005f};
    const Image image = picture(4, 2, [&](std::uint32_t x, std::uint32_t) { return x < 2 ? s : glow; });
    const Px d = background;
    const float k = 0.5f;
    auto luma = [](float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; };
    auto cb = [](float r, float g, float b) { return -0.169f * r - 0.331f * g + 0.5f * b; };
    auto cr = [](float r, float g, float b) { return 0.5f * r - 0.419f * g - 0.081f * b; };
    auto join = [](float y, float b, float r) {
        return std::array<float, 3>{y + 1.402f * r, y - 0.344f * b - 0.714f * r, y + 1.772f * b};
    };
    // C for each mode (Sa = 1).
    const std::vector<std::pair<int, std::function<std::array<float, 3>()>>> modes = {
        {1,
         [&] {
             return std::array<float, 3>{s[0] + d[0], s[1] + d[1], s[2] + d[2]};
         }},
        {2,
         [&] {
             return std::array<float, 3>{d[0] - s[0], d[1] - s[1], d[2] - s[2]};
         }},
        {3,
         [&] {
             return std::array<float, 3>{d[0] * s[0], d[1] * s[1], d[2] * s[2]};
         }},
        {4,
         [&] {
             std::array<float, 3> c{};
             for (int i = 0; i < 3; ++i) c[i] = s[i] + d[i] * (1 - s[i]);
             return c;
         }},
        {5,
         [&] {
             std::array<float, 3> c{};
             for (int i = 0; i < 3; ++i) c[i] = d[i] < 0.5f ? 2 * d[i] * s[i] : 2 * (s[i] + d[i] * (1 - s[i])) - 1;
             return c;
         }},
        {6,
         [&] {
             return std::array<float, 3>{std::max(s[0], d[0]), std::max(s[1], d[1]), std::max(s[2], d[2])};
         }},
        {7,
         [&] {
             return std::array<float, 3>{std::min(s[0], d[0]), std::min(s[1], d[1]), std::min(s[2], d[2])};
         }},
        {8, [&] { return join(luma(s[0], s[1], s[2]), cb(d[0], d[1], d[2]), cr(d[0], d[1], d[2])); }},
        {9, [&] { return join(luma(d[0], d[1], d[2]), cb(s[0], s[1], s[2]), cr(s[0], s[1], s[2])); }},
        {10,
         [&] {
             std::array<float, 3> c{};
             for (int i = 0; i < 3; ++i) c[i] = std::clamp(d[i] + s[i] - 1, 0.0f, 1.0f);
             return c;
         }},
        {11,
         [&] {
             std::array<float, 3> c{};
             for (int i = 0; i < 3; ++i) c[i] = std::clamp(d[i] + 2 * s[i] - 1, 0.0f, 1.0f);
             return c;
         }},
        {12,
         [&] {
             return std::array<float, 3>{std::abs(d[0] - s[0]), std::abs(d[1] - s[1]), std::abs(d[2] - s[2])};
         }},
    };
    auto object = addObject(0, image);
    setNumber(*object, L"透明度", 50);
    const Image normal = placedOver(backgroundImage(), image, 30, 17, k);
    for (int mode : {0, 25}) {
        SCOPED_TRACE(mode);  // 25 only means something in an image composite: the frame draws it as 通常
        setBlend(*object, mode);
        EXPECT_TRUE(imagesMatch(renderFrame(), normal, kHalfRelative));
    }
    for (const auto& [mode, colour] : modes) {
        SCOPED_TRACE(mode);
        setBlend(*object, mode);
        const std::array<float, 3> c = colour();
        // O = k (C, Sa), then over the frame; the glow half is dropped and leaves the background.
        const Px o = over(Px{k * c[0], k * c[1], k * c[2], k}, d);
        const Image expected = placedOver(backgroundImage(), uniform(2, 2, o), 30, 17);
        EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
    }
}

// A half-transparent source: the modes weigh the frame by the source's alpha (Sa Dc, not Dc), keep the
// source's own alpha in the result and clamp 陰影 and 明暗 to it; an opaque source cannot tell these apart.
TEST_F(VideoOutputTest, BlendModesWeighTheFrameByTheSourcesAlpha) {
    const float sa = 0.5f;
    const Px s = {0.3f, 0.1f, 0.45f, sa};  // premultiplied
    const Px d = background;
    auto perChannel = [&](const std::function<float(float, float)>& f) {
        return std::array<float, 3>{f(s[0], d[0]), f(s[1], d[1]), f(s[2], d[2])};
    };
    auto luma = [](const std::array<float, 3>& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; };
    auto cb = [](const std::array<float, 3>& c) { return -0.169f * c[0] - 0.331f * c[1] + 0.5f * c[2]; };
    auto cr = [](const std::array<float, 3>& c) { return 0.5f * c[0] - 0.419f * c[1] - 0.081f * c[2]; };
    auto join = [](float y, float b, float r) {
        return std::array<float, 3>{y + 1.402f * r, y - 0.344f * b - 0.714f * r, y + 1.772f * b};
    };
    const std::array<float, 3> sc = {s[0], s[1], s[2]};
    const std::array<float, 3> e = {sa * d[0], sa * d[1], sa * d[2]};
    const std::vector<std::pair<int, std::array<float, 3>>> modes = {
        {1, perChannel([&](float x, float y) { return x + y * sa; })},
        {2, perChannel([&](float x, float y) { return y * sa - x; })},
        {3, perChannel([&](float x, float y) { return y * x; })},
        {4, perChannel([&](float x, float y) { return x + y * (sa - x); })},
        {5, perChannel([&](float x, float y) { return y < 0.5f ? 2 * y * x : 2 * (x + y * (sa - x)) - sa; })},
        {6, perChannel([&](float x, float y) { return std::max(x, sa * y); })},
        {7, perChannel([&](float x, float y) { return std::min(x, sa * y); })},
        {8, join(luma(sc), cb(e), cr(e))},
        {9, join(luma(e), cb(sc), cr(sc))},
        {10, perChannel([&](float x, float y) { return std::clamp(y * sa + x - sa, 0.0f, sa); })},
        {11, perChannel([&](float x, float y) { return std::clamp(y * sa + 2 * x - sa, 0.0f, sa); })},
        {12, perChannel([&](float x, float y) { return std::abs(y * sa - x); })},
    };
    auto object = addObject(0, uniform(4, 2, s));
    for (const auto& [mode, c] : modes) {
        SCOPED_TRACE(mode);
        setBlend(*object, mode);
        const Px o = over(Px{c[0], c[1], c[2], sa}, d);
        EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), uniform(4, 2, o), 30, 17), kHalfRelative));
    }
}

TEST_F(VideoOutputTest, GroupsHiddenLayersAndDisabledObjects) {
    addShiftingGroup(0);
    addObject(1, kColumns);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), kColumns, 40, 17), kHalfRelative))
        << "the group's placement follows the object's";

    scene().findLayerLane(1)->layer->hide = 1;
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative)) << "a hidden layer draws nothing";
    scene().findLayerLane(1)->layer->hide = 0;

    auto disabled = addObject(2, uniform(2, 2, {1, 1, 1, 1}));
    disabled->effects[0]->disable = 1;
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), kColumns, 40, 17), kHalfRelative))
        << "an object whose input is off is not drawn";
}

// Into an image instead of the frame: every mode up to 30 over a half-transparent target, by the table of
// the composite drawing. The image covers the 4 × 2 target exactly; its right half is a glow texel with
// almost no alpha, which every mode but 通常 leaves out.
TEST_F(VideoOutputTest, CompositeTargetsTakeEveryModeUpTo30) {
    const Px s = {0.6f, 0.3f, 0.15f, 0.75f};
    const Px glow = {0.5f, 0.5f, 0.5f, 0.0005f};
    const Px d = {0.2f, 0.3f, 0.1f, 0.5f};
    const float k = 0.5f;
    const Image image = picture(4, 2, [&](std::uint32_t x, std::uint32_t) { return x < 2 ? s : glow; });
    const Px ks = times(s, k);
    auto sum = [](const Px& a, const Px& b) { return Px{a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]}; };
    const float ksa = k * s[3];
    const std::vector<std::pair<int, Px>> cases = {
        {0, over(ks, d)},
        {1, over(Px{k * (s[0] + d[0] * s[3]), k * (s[1] + d[1] * s[3]), k * (s[2] + d[2] * s[3]), ksa}, d)},
        {20, times(sum(ks, d), std::min(1.0f, ksa + d[3]) / (ksa + d[3]))},
        {21,
         [&] {
             const Px t = over(ks, d);
             return times(t, std::min(1.0f, ksa + d[3]) / t[3]);
         }()},
        {22, times(sum(ks, d), std::max(d[3], ksa) / (ksa + d[3]))},
        {23, times(d, std::max(0.0f, d[3] - ksa) / d[3])},
        {25, ks},  // stored unblended: the object's pixels replace the target's
        {30, sum(ks, d)},
    };
    auto output = std::dynamic_pointer_cast<Effect::OutputShaderEffect>(make(L"標準描画"));
    ASSERT_NE(output, nullptr);
    auto source = MediaTest::makeBuffer(image);
    for (const auto& [mode, under] : cases) {
        SCOPED_TRACE(mode);
        auto target = MediaTest::makeBuffer(uniform(4, 2, d));
        Render::SectionView view = Render::SectionView::initial();
        view.values[Effect::OutputView::kAlpha] = k;
        view.setBlendMode(static_cast<std::uint32_t>(mode));
        output->drawObjectToComposite(view, *target, *source, nullptr);
        const Px right = mode == 0 ? over(times(glow, k), d) : d;
        const Px left = under;  // a structured binding is not captured by every compiler's lambdas
        const Image expected = picture(4, 2, [&](std::uint32_t x, std::uint32_t) { return x < 2 ? left : right; });
        EXPECT_TRUE(imagesMatch(MediaTest::readImage(*target), expected, kHalfRelative));
    }
}

// An image takes the object even at alpha 0: with a mode stored unblended the object's pixels, times 0,
// clear what they cover.
TEST_F(VideoOutputTest, CompositeDrawingGoesOnAtAlphaZero) {
    const Px d = {0.2f, 0.3f, 0.1f, 0.5f};
    auto output = std::dynamic_pointer_cast<Effect::OutputShaderEffect>(make(L"標準描画"));
    ASSERT_NE(output, nullptr);
    auto source = MediaTest::makeBuffer(uniform(2, 2, {1, 1, 1, 1}));
    auto target = MediaTest::makeBuffer(uniform(4, 2, d));
    Render::SectionView view = Render::SectionView::initial();
    view.values[Effect::OutputView::kAlpha] = 0;
    view.setBlendMode(25);
    output->drawObjectToComposite(view, *target, *source, nullptr);
    const Image expected = picture(4, 2, [&](std::uint32_t x, std::uint32_t) {
        return x == 1 || x == 2 ? Px{0, 0, 0, 0} : d;
    });
    EXPECT_TRUE(imagesMatch(MediaTest::readImage(*target), expected, kHalfRelative));
}

// The scene changes draw a whole frame image by a view: blending off replaces the frame's pixels.
TEST_F(VideoOutputTest, ViewDrawingReplacesTheFrameUnlessToldToBlend) {
    const Px s = {0.6f, 0.3f, 0.15f, 0.75f};
    const Px d = {0.2f, 0.3f, 0.1f, 0.5f};
    auto output = std::dynamic_pointer_cast<Effect::OutputShaderEffect>(make(L"標準描画"));
    ASSERT_NE(output, nullptr);
    auto source = MediaTest::makeBuffer(uniform(4, 2, s));
    Render::SectionView view = Render::SectionView::initial();
    view.values[Effect::OutputView::kAlpha] = 0.5f;
    Media::Direct3DService& gpu = *Media::Direct3DService::instance();
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        Media::RenderBuffer frame;
        frame.createTexture2D(4, 2);
        auto content = MediaTest::makeBuffer(uniform(4, 2, d));
        gpu.context->copyResource(frame.texture, content->texture);
        // What the drawing before left bound: the premultiplied over of the object drawing.
        gpu.bindBlendState(resources->blendStates.get(0), nullptr);
        output->drawViewToFrame(view, frame, *source, keep);
        const Px expected = keep ? over(times(s, 0.5f), d) : times(s, 0.5f);
        EXPECT_TRUE(imagesMatch(readBack(frame), uniform(4, 2, expected), kHalfRelative));
    }
}

}  // namespace

namespace {

// The own quad of an image drawn without perspective in the plain blend samples by the one way its
// footprint takes everywhere, chosen before the draw; the same quad as a list of the caller's keeps the
// choice in every pixel. Both must give the same pixels: shrunk onto a 2 × 2 grid (turned or not), one
// sample at full size, a footprint just inside the one-sample limit, and a shrink beyond the grid.
TEST_F(VideoOutputTest, AQuadSampledOneWayDrawsTheSamePixelsAsTheChoiceMadePerPixel) {
    const Image source = picture(24, 16, [](std::uint32_t x, std::uint32_t y) {
        const bool grid = x % 5 == 0 || y % 3 == 0;
        return Px{grid ? 1.0f : x / 24.0f, grid ? 0.9f : y / 16.0f, ((x * 7 + y * 3) % 11) / 11.0f, 1};
    });
    struct Case {
        const char* name;
        float scale, turn;
    };
    const Case cases[] = {{"the reference picture: 75 %, turned", 0.75f, 37},
                          {"full size, unturned", 1, 0},
                          {"full size, turned a little", 1, 10},
                          {"60 %, unturned", 0.6f, 0},
                          {"just inside one sample", 1 / 1.03f, 0},
                          {"30 %, beyond the grid", 0.3f, 0}};
    auto output = std::dynamic_pointer_cast<Effect::OutputShaderEffect>(make(L"標準描画"));
    ASSERT_NE(output, nullptr);
    auto image = MediaTest::makeBuffer(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Render::SectionView view = Render::SectionView::initial();
        view.values[Effect::OutputView::kScaleX] = view.values[Effect::OutputView::kScaleY] = c.scale;
        view.values[Effect::OutputView::kRotationZ] = c.turn;
        view.values[Effect::OutputView::kAlpha] = 0.7f;
        auto own = MediaTest::makeBuffer(backgroundImage());
        output->drawObjectToComposite(view, *own, *image, nullptr, resources->samplerStates.get(0));
        auto listed = std::make_shared<Media::VertexListQuadPosUv>();
        listed->vertices = Media::VertexListQuadPosUvCommon::setSize(image->width, image->height)->vertices;
        auto viaList = MediaTest::makeBuffer(backgroundImage());
        output->drawObjectToComposite(view, *viaList, *image, listed, resources->samplerStates.get(0));
        const Image a = MediaTest::readImage(*own), b = MediaTest::readImage(*viaList);
        ASSERT_FALSE(imagesMatch(a, backgroundImage(), kHalfRelative)) << "nothing was drawn";
        int differing = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                for (int k = 0; k < 4; ++k) differing += a.at(x, y)[k] != b.at(x, y)[k];
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace

namespace {

// Shrinking takes the mean of an n × n grid of bilinear samples across each pixel's footprint, n from
// the footprint: 3 at a quarter, at most 16. The columns are lit at one texel in every four, so that the
// grid's size shows in the mean (a box of the four texels would give 0.25 at any size).
TEST_F(VideoOutputTest, ShrinkingAveragesAGridSizedByTheFootprint) {
    struct Case {
        const char* name;
        std::uint32_t size;
        double zoom;
        int lit;  // the column of each four that is lit
        float expected;
        GpuTest::Tolerance tolerance;
    };
    // A quarter: samples 4/3 texels apart from 2/3 in, at 0.833, 0 and 0 of the lit column.
    // 1/64: 16 samples (not 33) 4 texels apart from 2 in, each halfway between column 1 and 2 of four;
    // the sampler's sub-texel steps leave it within 0.02 of 0.5, where other counts give 0.25 or 0.
    const Case cases[] = {
        {"a quarter, a 3 × 3 grid", 16, 25, 0, 2.5f / 9, kHalfRelative},
        {"1/64, a 16 × 16 grid at most", 128, 100.0 / 64, 1, 0.5f, GpuTest::Tolerance::absolute(0.02f, 0.02f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int lit = c.lit;
        const Image stripes = picture(c.size, c.size, [&](std::uint32_t x, std::uint32_t) {
            const float v = int(x % 4) == lit ? 1.0f : 0.0f;
            return Px{v, v, v, 1};
        });
        auto object = addObject(0, stripes);
        setNumber(*object, L"拡大率", c.zoom);
        const float v = c.expected;
        const auto n = static_cast<std::uint32_t>(std::lround(c.size * c.zoom / 100));
        const int left = 32 - int(n / 2), top = 18 - int(n / 2);
        EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), uniform(n, n, {v, v, v, 1}), left, top),
                                c.tolerance));
        scene().detachObject(*object);
        refreshLanes();
    }
}

// The frame holds floating-point colour: 加算 of white at half alpha onto a light grey lifts it past 1.
TEST_F(VideoOutputTest, AddingKeepsValuesAboveOne) {
    background = {0.75f, 0.75f, 0.75f, 1};
    scene().background = background;
    auto object = addObject(0, uniform(4, 2, {1, 1, 1, 1}));
    setNumber(*object, L"透明度", 50);
    setBlend(*object, 1);
    EXPECT_TRUE(imagesMatch(
        renderFrame(), placedOver(backgroundImage(), uniform(4, 2, {1.25f, 1.25f, 1.25f, 1}), 30, 17), kHalfRelative));
}

// Near the eye the screen projection enlarges by 1024 / (Z + 1024); in front of Z = -972.8 the depth
// passes 1 and the object is clipped away.
TEST_F(VideoOutputTest, ObjectsCloserThanTheDepthRangeAreClipped) {
    const Px s = {1, 0.5f, 0.25f, 1};
    auto object = addObject(0, uniform(4, 2, s));
    auto near = [](const Px& a, const Px& b) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > 0.002f) return false;
        return true;
    };
    // 16 times as large, 64 × 32 from (0, 2): (10, 18) and (32, 10) lie inside it, away from the edges
    // that the bilinear read fades into the border; (32, 0) lies above it.
    setNumber(*object, L"Z", -960);
    Image frame = renderFrame();
    EXPECT_TRUE(near(pixelOf(frame, 32, 18), s));
    EXPECT_TRUE(near(pixelOf(frame, 10, 18), s));
    EXPECT_TRUE(near(pixelOf(frame, 32, 10), s));
    EXPECT_TRUE(near(pixelOf(frame, 32, 0), background));
    setNumber(*object, L"Z", -980);
    frame = renderFrame();
    EXPECT_TRUE(near(pixelOf(frame, 32, 18), background)) << "clipped";
}

// The image's own quad reads with a transparent border, so an enlarged picture fades at its edges; a
// list that a script or the particle output gives reads clamped and stays whole to its edges.
TEST_F(VideoOutputTest, ACustomListReadsClampedWhereTheOwnQuadFadesAtTheBorder) {
    const Px s = {1, 0.5f, 0.25f, 1};
    for (bool custom : {false, true}) {
        SCOPED_TRACE(custom);
        std::vector<std::shared_ptr<Effect::EffectBase>> filters;
        if (custom) {
            filters.push_back(
                std::make_shared<WatchFilter>([](Media::ResourceBuffer& image, Render::RenderSection& section) {
                    auto list = std::make_shared<Media::VertexListQuadPosUv>();
                    list->vertices = Media::VertexListQuadPosUvCommon::setSize(image.width, image.height)->vertices;
                    section.customVertexList = list;
                }));
        }
        auto object = addObject(0, uniform(4, 2, s), L"標準描画", filters);
        setNumber(*object, L"拡大率", 400);
        // 16 × 8 from (24, 14): the corner pixel reads an eighth of a texel in from the picture's corner.
        // Through the border the read keeps 0.625 of the picture along each axis.
        const Px corner = pixelOf(renderFrame(), 24, 14);
        const Px expected = custom ? s : over(times(s, 0.625f * 0.625f), background);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(corner[i], expected[i], 0.01f) << i;
        scene().detachObject(*object);
        refreshLanes();
    }
}

// A script may move any item of 標準描画 to any number. A place or a turn that is no number counts 0, a
// turn past any float a whole number of turns nearer 0, a place past any scene is held far out, and a
// factor's infinity is its item's nearer end: the object is drawn as with those values (it vanished), and
// its anchor stays a number.
TEST_F(VideoOutputTest, ItemsMovedToNoNumberOrPastAnyFloatPlaceAsTheirSoundValues) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const Px s = {1, 0.5f, 0.25f, 1};
    const Image block = uniform(8, 8, s);
    // Stretched far to the left and right, the 8 rows of the block cross the whole frame.
    const Image band = placedOver(backgroundImage(), uniform(kWidth, 8, s), 0, 14);
    const struct {
        const wchar_t* item;
        double moved;
        std::vector<std::pair<const wchar_t*, double>> sound;
        std::optional<Image> expected;
    } cases[] = {
        {L"X", kNaN, {}, {}},
        {L"Y", kNaN, {}, {}},
        {L"Z", kNaN, {}, {}},
        {L"中心X", kNaN, {}, {}},
        {L"Z軸回転", kNaN, {}, {}},
        {L"X軸回転", kInf, {}, {}},
        {L"Z軸回転", 1e300, {}, {}},
        // 2^129 is 152 degrees past a whole number of turns.
        {L"Z軸回転", std::ldexp(1.0, 129), {{L"Z軸回転", 152}}, {}},
        {L"透明度", kNaN, {}, {}},
        {L"拡大率", kInf, {{L"拡大率", 10000}}, uniform(kWidth, kHeight, s)},
        {L"縦横比", 1e300, {}, band},
        {L"X", 1e300, {}, backgroundImage()},
        {L"Y", -kInf, {}, backgroundImage()},
        {L"中心Y", 1e300, {}, backgroundImage()},
    };
    // The movements outlive the cases: a cleared scene's objects may still be read by the frame after.
    std::list<FilterTest::FixedMovement> scripts;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << System::wideToUtf8(c.item) << " " << c.moved);
        scene().clear();
        auto object = addObject(0, block);
        // The picture of the sound values: drawn with them as constants, or known.
        for (const auto& [item, value] : c.sound) setNumber(*object, item, value);
        const Image sound = c.expected && c.sound.empty() ? *c.expected : renderFrame();
        if (c.expected) {
            EXPECT_TRUE(imagesMatch(sound, *c.expected, kHalfRelative)) << "the sound values' picture";
        }
        for (const auto& [item, value] : c.sound) setNumber(*object, item, item == c.item ? 0 : value);
        const FilterTest::FixedMovement& script = scripts.emplace_back(c.moved);
        for (Effect::EffectItem* item : object->effects[1]->items)
            if (item->name == c.item) dynamic_cast<Effect::EffectItemNumber&>(*item).assignMovement(script);
        EXPECT_TRUE(imagesMatch(renderFrame(), sound, kHalfRelative));
        Anchor::AnchorControl control;
        editPreviewAnchors(control);
        const Anchor::AnchorItem* own = nullptr;
        for (const auto& anchor : control.anchors.items)
            if (anchor.effectKey == object->effects[1].get() && anchor.index == Anchor::kObjectIndex) own = &anchor;
        if (!own) {
            ADD_FAILURE() << "no anchor of the object's own";
            continue;
        }
        for (const float f : {own->origin.x, own->origin.y, own->origin.z}) EXPECT_TRUE(std::isfinite(f));
    }
    // Unmoved, the block stands at the frame's middle: the cases above compare with a drawn object.
    scene().clear();
    addObject(0, block);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), block, 28, 14), kHalfRelative));
}

}  // namespace
