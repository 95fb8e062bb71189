// 反転 on tiny images: each pass alone against a CPU reference, the passes together in their order, and
// 上下反転 with 左右反転 against ローテーション 2.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "effects/BasicInvert.h"
#include "effects/BasicRotate.h"
#include "effects/ImageFilterHarness.h"

namespace {

using namespace ShaderTest;

// 3 x 2 premultiplied: red, a half-transparent green, a colour, white, an almost and a fully transparent
// pixel.
const Image kSource = makeImage(3, 2,
                                {{1, 0, 0, 1},
                                 {0, 0.25f, 0, 0.5f},
                                 {0.2f, 0.4f, 0.6f, 1},
                                 {1, 1, 1, 1},
                                 {0.0002f, 0, 0.0003f, 0.0005f},
                                 {0, 0, 0, 0}});

// Every pass is off by default, so a case names only those it turns on.
struct Checks {
    bool vertical = false, horizontal = false, luminance = false, hue = false, alpha = false;
};

// f sees one pixel without its position, which is enough for the colour and transparency passes;
// the flips need flipped().
Image mapPixels(const Image& in, const std::function<Px(const Px&)>& f) {
    Image out = in;
    for (std::uint32_t y = 0; y < in.height; ++y) {
        for (std::uint32_t x = 0; x < in.width; ++x) {
            const Px p = f(pixel(in, int(x), int(y)));
            out.set(x, y, p[0], p[1], p[2], p[3]);
        }
    }
    return out;
}

Image flipped(const Image& in, bool vertical, bool horizontal) {
    Image out = in;
    for (int y = 0; y < int(in.height); ++y) {
        for (int x = 0; x < int(in.width); ++x) {
            // Reads from in, never from out, whose pixels are already partly replaced. In a row of
            // 3, x = 0 reads 2, x = 1 reads itself and x = 2 reads 0.
            const Px p = pixel(in, horizontal ? int(in.width) - 1 - x : x, vertical ? int(in.height) - 1 - y : y);
            out.set(std::uint32_t(x), std::uint32_t(y), p[0], p[1], p[2], p[3]);
        }
    }
    return out;
}

// Y' = 1 - Y for 輝度反転, Cb and Cr negated for 色相反転, on the straight colour.
Px colourInverted(const Px& c, bool luminance, bool hue) {
    // Too little alpha to divide by: the pixel stays as it is. The source's pixel with alpha
    // 0.0005 takes this path, as does the fully transparent one.
    if (c[3] < 0.001f) return c;
    const float r = c[0] / c[3], g = c[1] / c[3], b = c[2] / c[3];
    float y = 0.299f * r + 0.587f * g + 0.114f * b;
    float cb = -0.169f * r - 0.331f * g + 0.5f * b;
    float cr = 0.5f * r - 0.419f * g - 0.081f * b;
    if (luminance) y = 1 - y;
    if (hue) cb = -cb, cr = -cr;
    // Multiplying by the alpha makes the colour premultiplied again. Nothing is clamped: for
    // opaque red with only the luminance inverted, y goes from 0.299 to 0.701 while cr stays 0.5,
    // so red becomes 0.701 + 1.402 * 0.5 = 1.402.
    return {(y + 1.402f * cr) * c[3], (y - 0.344f * cb - 0.714f * cr) * c[3], (y + 1.772f * cb) * c[3], c[3]};
}

Px alphaInverted(const Px& c) {
    // A pixel with next to no alpha has no straight colour to recover, so it becomes opaque white
    // instead of being divided by almost 0.
    if (c[3] < 0.001f) return {1, 1, 1, 1};
    const float a = 1 - c[3];
    // The straight colour is kept and only its weight changes: an opaque pixel becomes all zeros,
    // while the half-transparent green (0, 0.25, 0, 0.5) comes out unchanged.
    return {c[0] / c[3] * a, c[1] / c[3] * a, c[2] / c[3] * a, a};
}

// Each run gets a new filter, and createResource() must come before the filter runs:
// WithoutSharedPassesItThrows shows what happens otherwise.
ImageFilterTest::Result run(const Checks& checks, const Image& source = kSource) {
    Effect::BasicInvert filter;
    filter.createResource();
    filter.flipVertical.value = checks.vertical;
    filter.flipHorizontal.value = checks.horizontal;
    filter.invertLuminance.value = checks.luminance;
    filter.invertHue.value = checks.hue;
    filter.invertAlpha.value = checks.alpha;
    return ImageFilterTest::runFilter(filter, source);
}

struct Case {
    const char* name;
    Checks checks;
    // A function, so that the reference is computed when its case runs and not while the table is
    // built.
    std::function<Image()> expected;
};

TEST(BasicInvertTest, EachPassAndThePassesInOrder) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const std::vector<Case> cases = {
        {"上下反転", {.vertical = true}, [] { return flipped(kSource, true, false); }},
        {"左右反転", {.horizontal = true}, [] { return flipped(kSource, false, true); }},
        {"輝度反転",
         {.luminance = true},
         [] { return mapPixels(kSource, [](const Px& c) { return colourInverted(c, true, false); }); }},
        {"色相反転",
         {.hue = true},
         [] { return mapPixels(kSource, [](const Px& c) { return colourInverted(c, false, true); }); }},
        {"透明度反転", {.alpha = true}, [] { return mapPixels(kSource, alphaInverted); }},
        // The flip runs first, then the colour, then the transparency.
        {"every check",
         {.vertical = true, .horizontal = true, .luminance = true, .hue = true, .alpha = true},
         [] {
             // The transparent pixel shows the order of the last two steps: the colour step leaves
             // it alone and the transparency step makes it white. The other way round, the
             // luminance inversion would turn that white black.
             return mapPixels(flipped(kSource, true, true),
                              [](const Px& c) { return alphaInverted(colourInverted(c, true, true)); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageFilterTest::Result result = run(c.checks);
        // Any checked pass has to deliver its result in another buffer than the input's.
        EXPECT_FALSE(result.sameBuffer);
        EXPECT_TRUE(imagesMatch(result.image, c.expected(), kHalfRelative));
    }
}

TEST(BasicInvertTest, NoCheckHandsTheImageOn) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const ImageFilterTest::Result result = run({});
    EXPECT_TRUE(result.sameBuffer);
    EXPECT_TRUE(imagesMatch(result.image, kSource, kHalfRelative));
}

// Every pixel takes the path for next to no alpha, so the result is white and not the black that
// the stored zeros would suggest.
TEST(BasicInvertTest, TransparentImageBecomesOpaqueWhite) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    const ImageFilterTest::Result result = run({.alpha = true}, filledImage(4, 3, {0, 0, 0, 0}));
    EXPECT_TRUE(imagesMatch(result.image, filledImage(4, 3, {1, 1, 1, 1}), kHalfRelative));
}

TEST(BasicInvertTest, BothFlipsEqualHalfATurn) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    Effect::BasicRotate rotate;
    rotate.createResource();
    // Two quarter turns: the pixel at (x, y) comes from (2 - x, 1 - y), just as with both flips on
    // the 3 x 2 source.
    rotate.quarterTurns.setValue(2, 0);
    const Image turned = ImageFilterTest::runFilter(rotate, kSource).image;
    // An odd number of quarter turns would swap the sides to 2 x 3, so the size is settled before
    // the pixels are compared.
    ASSERT_EQ(turned.width, kSource.width);
    EXPECT_TRUE(imagesMatch(run({.vertical = true, .horizontal = true}).image, turned, kHalfRelative));
}

TEST(BasicInvertTest, WithoutSharedPassesItThrows) {
    ASSERT_TRUE(MediaTest::direct3D().service);
    ShaderTest::shaders();
    // Set up like a normal run except that createResource() is not called.
    Effect::BasicInvert bare;
    // One check is set so that there is a pass to run; with none the image would merely be handed
    // on.
    bare.flipVertical.value = 1;
    Render::RenderSection section;
    std::unique_ptr<Media::ResourceBuffer> out;
    EXPECT_THROW(bare.filterVideo(out, section, MediaTest::makeBuffer(kSource)), std::exception);
}

}  // namespace
