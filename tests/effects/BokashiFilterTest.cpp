// ぼかし through the registered classes on tiny images: the shared blur on both shader paths against a CPU
// box filter of the same arithmetic (each pass rounded to half floats, as the GPU stores it), the sizes of
// the three edge modes, the filter's choices from its items, and the light strength.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effectShaders.h"
#include "effects/BokashiFilter.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "media/ConstantBufferCommon.h"
#include "media/Direct3DService.h"
#include "media/PixelShader.h"
#include "media/ResourceBuffer.h"
#include "media/pipeline/SamplerStateList.h"

namespace {

using Effect::BokashiFilter;
using FilterTest::Image;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfRelative;
using ShaderTest::Px;

// One box pass of radius r along an axis, as the passes define it.
Image boxPass(const Image& in, bool vertical, int r, int mode) {
    const int grow = mode == BokashiFilter::kExpand ? 2 * r : 0;
    Image out(in.width + (vertical ? 0 : grow), in.height + (vertical ? grow : 0));
    const float divide = 1.0f / float(2 * r + 1);
    for (int y = 0; y < int(out.height); ++y) {
        for (int x = 0; x < int(out.width); ++x) {
            Px sum{0, 0, 0, 0};
            for (int k = -r; k <= r; ++k) {
                // Expand: output o takes the source window o - 2r ... o, centred on o - r.
                const int shift = mode == BokashiFilter::kExpand ? k - r : k;
                const int sx = vertical ? x : x + shift, sy = vertical ? y + shift : y;
                sum = ShaderTest::add(sum, mode == BokashiFilter::kRepeat ? ShaderTest::pixelClamped(in, sx, sy)
                                                                          : ShaderTest::pixel(in, sx, sy));
            }
            out.set(x, y, half(sum[0] * divide), half(sum[1] * divide), half(sum[2] * divide), half(sum[3] * divide));
        }
    }
    return out;
}

// Two boxes per axis: vertical, horizontal, vertical, horizontal; a radius of 0 skips its pass.
Image blurReference(Image image, int range, float aspect, int mode) {
    int x = range, y = range;
    if (aspect > 0) y = std::max(int((1.0f - aspect) * float(range)), 0);
    if (aspect < 0) x = std::max(int((aspect + 1.0f) * float(range)), 0);
    const int radii[4] = {y - y / 2, x - x / 2, y / 2, x / 2};
    for (int i = 0; i < 4; ++i) {
        if (radii[i] > 0) image = boxPass(image, i % 2 == 0, radii[i], mode);
    }
    return image;
}

// Each colour channel through f, alpha kept, rounded to half floats.
template <typename F>
Image mapColour(Image image, F f) {
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        if (i % 4 != 3) image.pixels[i] = half(f(image.pixels[i]));
    }
    return image;
}

// A single bright pixel on transparent black, and an edge between an opaque and a half-transparent colour.
Image dot() {
    Image image = ShaderTest::filledImage(9, 7, {0, 0, 0, 0});
    image.set(4, 3, 1, 0.5f, 0.25f, 1);
    return image;
}

Image edge() {
    Image image(8, 6);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (x < 3) {
                image.set(x, y, 1, half(0.75f), 0, 1);
            } else {
                image.set(x, y, 0, half(0.1f), half(0.4f), 0.5f);
            }
        }
    }
    return image;
}

Image runExecute(const Image& source, int range, float aspect, int mode, BokashiFilter::Path path) {
    auto out = FilterTest::prototype<BokashiFilter>().execute(MediaTest::makeBuffer(source), range, aspect, mode, path);
    return MediaTest::readImage(*out);
}

struct Radius {
    int range;
    float aspect;
};

// The service without the program's sampler states while it lives, as a tool's service may be.
struct WithoutSamplerStates {
    Shader::SamplerStateList* kept = Media::Direct3DService::Get().samplerStates;
    WithoutSamplerStates() { Media::Direct3DService::Get().samplerStates = nullptr; }
    ~WithoutSamplerStates() { Media::Direct3DService::Get().samplerStates = kept; }
};

// Every path, and the texel-by-texel one also where it has no samplers and loads each texel instead.
TEST(BokashiFilterTest, BothPathsMatchTheBoxFilterInEveryMode) {
    const std::vector<Radius> radii = {{1, 0}, {2, 0}, {5, 0}, {4, 0.5f}, {4, -0.5f}, {3, 1.0f}, {3, -1.0f}};
    const std::vector<std::pair<const char*, Image>> sources = {{"dot", dot()}, {"edge", edge()}};
    for (int mode : {BokashiFilter::kExpand, BokashiFilter::kTransparent, BokashiFilter::kRepeat}) {
        for (const Radius& radius : radii) {
            for (const auto& [name, source] : sources) {
                const Image expected = blurReference(source, radius.range, radius.aspect, mode);
                const std::string trace = std::string(name) + " mode " + std::to_string(mode) + " range " +
                                          std::to_string(radius.range) + " aspect " + std::to_string(radius.aspect);
                for (BokashiFilter::Path path :
                     {BokashiFilter::Path::Pixel, BokashiFilter::Path::Compute, BokashiFilter::Path::PixelDirect}) {
                    SCOPED_TRACE(trace + " path " + std::to_string(static_cast<int>(path)));
                    EXPECT_TRUE(imagesMatch(runExecute(source, radius.range, radius.aspect, mode, path), expected,
                                            kHalfRelative));
                }
                SCOPED_TRACE(trace + " loads");
                const WithoutSamplerStates loads;
                EXPECT_TRUE(
                    imagesMatch(runExecute(source, radius.range, radius.aspect, mode, BokashiFilter::Path::PixelDirect),
                                expected, kHalfRelative));
            }
        }
    }
}

// Hard steps in every channel on both axes, an odd size and a texel-wide line at each edge, so that a
// paired sample that straddles the wrong two texels, or reads past the edge wrongly, shows.
Image stripes() {
    Image image(11, 7);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (x == 0 || y == image.height - 1) {
                image.set(x, y, 1, 1, 1, 1);
            } else if ((x / 2 + y) % 3 == 0) {
                image.set(x, y, half(0.9f), 0, half(0.3f), half(0.9f));
            } else if ((x + y / 2) % 2 == 0) {
                image.set(x, y, 0, half(0.5f), 0, half(0.5f));
            } else {
                image.set(x, y, 0, 0, 0, 0);
            }
        }
    }
    return image;
}

TEST(BokashiFilterTest, PairedSamplesSumTheWindowAsLoadsDo) {
    const Image source = stripes();
    for (int mode : {BokashiFilter::kExpand, BokashiFilter::kTransparent, BokashiFilter::kRepeat}) {
        for (const Radius& radius : std::vector<Radius>{{1, 0}, {2, 0}, {3, 0}, {7, 0}, {6, 0.5f}}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " range " + std::to_string(radius.range));
            const Image direct =
                runExecute(source, radius.range, radius.aspect, mode, BokashiFilter::Path::PixelDirect);
            const Image paired = runExecute(source, radius.range, radius.aspect, mode, BokashiFilter::Path::Pixel);
            ASSERT_EQ(paired.width, direct.width);
            ASSERT_EQ(paired.height, direct.height);
            EXPECT_TRUE(imagesMatch(paired, direct, kHalfRelative));
        }
    }
    // The one routine: the paired box passes against loads as well.
    for (int mode : {BokashiFilter::kExpand, BokashiFilter::kRepeat}) {
        auto& blur = FilterTest::prototype<BokashiFilter>();
        auto paired = blur.executeBox(MediaTest::makeBuffer(source), 2, mode, BokashiFilter::Path::Pixel);
        auto direct = blur.executeBox(MediaTest::makeBuffer(source), 2, mode, BokashiFilter::Path::PixelDirect);
        EXPECT_TRUE(imagesMatch(MediaTest::readImage(*paired), MediaTest::readImage(*direct), kHalfRelative));
    }
}

// The window passes' general program (the loop over the window) for one box pass of radius r with the
// repeated edge, drawn as the filter drew it before radius 1 had a program of its own.
Image loopedRepeatPass(const Image& in, bool vertical, int r) {
    const Platform::Gpu::EmbeddedShader* code = Effect::effectShaders.find(
        Platform::Gpu::ShaderStage::Pixel, "BokashiFilter.hlsl", vertical ? "repeatVertical" : "repeatHorizontal");
    EXPECT_NE(code, nullptr);
    if (!code) return in;
    Media::PixelShader shader;
    shader.loadFromMemory(code->data(), code->size());
    Media::ConstantBuffer<BokashiFilter::Constants> constants;
    constants.create();
    constants.data = {int(in.width), int(in.height), r, 1.0f / float(2 * r + 1)};
    constants.update();
    auto source = MediaTest::makeBuffer(in);
    Media::ResourceBuffer out(in.width, in.height);
    Media::Direct3DService::Get().context->setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1,
                                                              &constants.buffer);
    shader.drawNoConstant(out, *source, nullptr);
    return MediaTest::readImage(out);
}

// A filter object's blur of 範囲 1 or 2 is boxes of radius 1 with the repeated edge, a vertical and a
// horizontal one at a time; loaded texel by texel each such pair runs as one pass whose pixels share their
// texels within a 2 × 2 quad. Its pixels follow the two looped passes up to the half-float rounding of the
// image between them, also where a quad reaches past an odd-sized image's last row or column; a neighbour
// taken from the wrong side or an edge not repeated is a whole texel's weight off.
TEST(BokashiFilterTest, RadiusOneRepeatedEdgeBoxesInOnePassFollowTheLoopedPasses) {
    const GpuTest::Tolerance halfStep = GpuTest::Tolerance::relative(1.0f / 1024, 1.0f / 2048);
    for (const auto& [name, source] :
         std::vector<std::pair<const char*, Image>>{{"stripes", stripes()}, {"edge", edge()}, {"dot", dot()}}) {
        for (const int range : {1, 2}) {
            SCOPED_TRACE(std::string(name) + " range " + std::to_string(range));
            // 範囲 1 is one vertical and one horizontal pass of radius 1, 範囲 2 two of each, alternating.
            Image looped = source;
            for (int pass = 0; pass < 2 * range; ++pass) looped = loopedRepeatPass(looped, pass % 2 == 0, 1);
            const Image got = runExecute(source, range, 0, BokashiFilter::kRepeat, BokashiFilter::Path::PixelDirect);
            ASSERT_EQ(got.width, looped.width);
            ASSERT_EQ(got.height, looped.height);
            EXPECT_TRUE(imagesMatch(got, looped, halfStep));
            EXPECT_TRUE(imagesMatch(got, blurReference(source, range, 0, BokashiFilter::kRepeat), kHalfRelative));
        }
    }
}

TEST(BokashiFilterTest, ModesGiveTheirSizesAndUnknownModesExpand) {
    const Image source = edge();  // 8 x 6
    struct Case {
        int range;
        float aspect;
        int mode;
        std::uint32_t width, height;
    };
    const std::vector<Case> cases = {
        {5, 0, BokashiFilter::kExpand, 18, 16},    {5, 1.0f, BokashiFilter::kExpand, 18, 6},
        {5, -1.0f, BokashiFilter::kExpand, 8, 16}, {5, 0, BokashiFilter::kTransparent, 8, 6},
        {5, 0, BokashiFilter::kRepeat, 8, 6},      {5, 0, 7, 18, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " aspect " + std::to_string(c.aspect));
        const Image out = runExecute(source, c.range, c.aspect, c.mode, BokashiFilter::Path::Auto);
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
    }
    EXPECT_TRUE(imagesMatch(runExecute(source, 3, 0, -1, BokashiFilter::Path::Pixel),
                            blurReference(source, 3, 0, BokashiFilter::kExpand), kHalfRelative));
}

TEST(BokashiFilterTest, BoxRoutineRunsOneBoxPerAxis) {
    const Image source = dot();
    for (BokashiFilter::Path path : {BokashiFilter::Path::Pixel, BokashiFilter::Path::Compute}) {
        for (int mode : {BokashiFilter::kExpand, BokashiFilter::kRepeat}) {
            auto out = FilterTest::prototype<BokashiFilter>().executeBox(MediaTest::makeBuffer(source), 3, mode, path);
            const Image expected = boxPass(boxPass(source, true, 3, mode), false, 3, mode);
            EXPECT_TRUE(imagesMatch(MediaTest::readImage(*out), expected, kHalfRelative));
        }
    }
}

TEST(BokashiFilterTest, RangeZeroHandsBackTheSameImage) {
    auto filter = FilterTest::instance<BokashiFilter>();
    filter->range.setValue(0, 0);
    Render::RenderSection section;
    auto input = MediaTest::makeBuffer(edge());
    Media::ResourceBuffer* const address = input.get();
    std::unique_ptr<Media::ResourceBuffer> out;
    filter->filterVideo(out, section, std::move(input));
    EXPECT_EQ(out.get(), address);
    auto again = FilterTest::prototype<BokashiFilter>().executeBox(MediaTest::makeBuffer(edge()), 0, 0);
    EXPECT_EQ(again->width, 8u);
}

// A 100 x 50 image with something in every corner, so that the placement of the content shows.
Image pattern() {
    Image image(100, 50);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const float a = (x + y) % 7 == 0 ? 0.0f : 1.0f;
            image.set(x, y, half(a * float(x) / 100), half(a * float(y) / 50), half(a * 0.5f), a);
        }
    }
    return image;
}

TEST(BokashiFilterTest, FilterExpandsUnlessTheSizeIsKept) {
    const Image source = pattern();
    struct Case {
        const char* name;
        bool keepSize;
        bool filterObject;
        int mode;
    };
    const std::vector<Case> cases = {
        {"expands by the radius on every side", false, false, BokashiFilter::kExpand},
        {"サイズ固定 repeats the edge pixels", true, false, BokashiFilter::kRepeat},
        {"inside a filter object the frame keeps its size", false, true, BokashiFilter::kRepeat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = FilterTest::instance<BokashiFilter>();
        filter->range.setValue(10, 0);
        filter->keepSize.value = c.keepSize ? 1 : 0;
        Render::RenderSection section;
        section.filterObjectMode = c.filterObject ? 1 : 0;
        const Image out = FilterTest::filter(*filter, source, section);
        EXPECT_EQ(out.width, c.mode == BokashiFilter::kExpand ? 120u : 100u);
        EXPECT_EQ(out.height, c.mode == BokashiFilter::kExpand ? 70u : 50u);
        EXPECT_TRUE(imagesMatch(out, blurReference(source, 10, 0, c.mode), kHalfRelative));
    }
}

// A side that the radius would grow past the largest image stays centred on the object: the image holds
// the full blur cut evenly at both ends (nothing lies near the ends here, so the cut loses nothing), not
// the grown image's start only. 範囲 5 on a 16380 × 1 line: its first box (3) cannot grow the width, its
// second (2) can; the height grows as ever.
TEST(BokashiFilterTest, ExpandingPastTheLargestImageKeepsTheCentre) {
    const std::uint32_t widest = Media::ResourceBuffer::kMaxSize;
    Image source = ShaderTest::filledImage(widest - 4, 1, {0, 0, 0, 0});
    source.set(100, 0, 1, half(0.5f), 0, 1);
    source.set(source.width - 1 - 300, 0, 0, 0, 1, 1);
    const Image full = blurReference(source, 5, 0, BokashiFilter::kExpand);  // 16390 × 11
    Image expected(widest, full.height);
    const std::uint32_t cut = (full.width - widest) / 2;
    for (std::uint32_t y = 0; y < expected.height; ++y)
        for (std::uint32_t x = 0; x < expected.width; ++x) {
            const float* p = full.at(x + cut, y);
            expected.set(x, y, p[0], p[1], p[2], p[3]);
        }
    auto filter = FilterTest::instance<BokashiFilter>();
    filter->range.setValue(5, 0);
    const Image out = FilterTest::filter(*filter, source);
    EXPECT_TRUE(imagesMatch(out, expected, kHalfRelative));
    // The box routine likewise, on every path: radius 3 cannot grow the width at all.
    for (BokashiFilter::Path path :
         {BokashiFilter::Path::Pixel, BokashiFilter::Path::PixelDirect, BokashiFilter::Path::Compute}) {
        SCOPED_TRACE(int(path));
        auto box = FilterTest::prototype<BokashiFilter>().executeBox(MediaTest::makeBuffer(source), 3,
                                                                     BokashiFilter::kExpand, path);
        EXPECT_TRUE(imagesMatch(
            MediaTest::readImage(*box),
            boxPass(boxPass(source, true, 3, BokashiFilter::kExpand), false, 3, BokashiFilter::kTransparent),
            kHalfRelative));
    }
}

// 範囲 99 sums to 198 and stays on the pixel shaders, 100 sums to 200 and takes the compute shaders; both
// must give the box filter's image, and the aspect item is read in hundredths.
TEST(BokashiFilterTest, LargeRadiiAndTheAspectItemGiveTheBoxFilter) {
    Image source = ShaderTest::filledImage(5, 3, {0, 0, 0, 0});
    source.set(1, 1, 1, 1, 1, 1);
    source.set(4, 0, 0, half(0.5f), 0, half(0.5f));
    struct Case {
        double range, aspect;
    };
    for (const Case c : {Case{99, 0}, Case{100, 0}, Case{150, 50}, Case{120, -25}}) {
        SCOPED_TRACE("範囲 " + std::to_string(c.range) + " 縦横比 " + std::to_string(c.aspect));
        auto filter = FilterTest::instance<BokashiFilter>();
        filter->range.setValue(c.range, 0);
        filter->aspect.setValue(c.aspect, 0);
        filter->keepSize.value = 1;
        EXPECT_TRUE(imagesMatch(FilterTest::filter(*filter, source),
                                blurReference(source, int(c.range), float(c.aspect * 0.01), BokashiFilter::kRepeat),
                                kHalfRelative));
    }
}

// Large radii on an image with detail everywhere and a few highlights far above 1 (the light of グロー and
// 発光): the compute path, whose expanding blur sums both boxes of an axis in one running sum, against the
// four window-sum passes that load every texel. Equal and unequal box pairs, the aspect on either axis, an
// axis with one box only (radius 1), and the ぼかし filter itself at 範囲 300.
TEST(BokashiFilterTest, TheExpandingRunningSumsFollowTheWindowSums) {
    Image source = FilterTest::texturedImage(40, 30);
    source.set(3, 4, 8, 6, 2, 1);
    source.set(37, 29, 0, 12, 12, 1);
    source.set(20, 0, 4, 4, 4, 1);
    const std::vector<Radius> radii = {{200, 0}, {301, 0}, {250, 0.6f}, {230, -0.9f}, {250, 0.996f}};
    for (const Radius& radius : radii) {
        SCOPED_TRACE("range " + std::to_string(radius.range) + " aspect " + std::to_string(radius.aspect));
        const Image direct =
            runExecute(source, radius.range, radius.aspect, BokashiFilter::kExpand, BokashiFilter::Path::PixelDirect);
        const Image sums =
            runExecute(source, radius.range, radius.aspect, BokashiFilter::kExpand, BokashiFilter::Path::Compute);
        ASSERT_EQ(sums.width, direct.width);
        ASSERT_EQ(sums.height, direct.height);
        EXPECT_TRUE(imagesMatch(sums, direct, FilterTest::kDirectForm));
    }
    auto filter = FilterTest::instance<BokashiFilter>();
    filter->range.setValue(300, 0);
    const Image filtered = FilterTest::filter(*filter, source);
    const Image direct = runExecute(source, 300, 0, BokashiFilter::kExpand, BokashiFilter::Path::PixelDirect);
    ASSERT_EQ(filtered.width, 640u);
    EXPECT_TRUE(imagesMatch(filtered, direct, FilterTest::kDirectForm));
}

// The light strength's reference: e^(base x c + 1) blurred relative to e (the raised value of black, so
// that what lies beyond the edge counts as transparent black), then the logarithm.
Image lightReference(const Image& source, int light, int range, int mode) {
    const float base = float(light) * 0.15f + 1.0f, e = std::exp(1.0f);
    const Image raised = mapColour(source, [&](float c) { return std::exp(std::clamp(c, 0.0f, 1.0f) * base + 1) - e; });
    return mapColour(blurReference(raised, range, 0, mode),
                     [&](float v) { return (std::log(std::max(v, 0.0f) + e) - 1) * (1.0f / base); });
}

Image runLight(const Image& source, double light, bool keepSize) {
    auto filter = FilterTest::instance<BokashiFilter>();
    filter->range.setValue(3, 0);
    filter->lightStrength.setValue(light, 0);
    filter->keepSize.value = keepSize ? 1 : 0;
    return FilterTest::filter(*filter, source);
}

TEST(BokashiFilterTest, LightStrengthBlursTheExponentialOfTheColour) {
    const Image source = edge();
    const Image plain = blurReference(source, 3, 0, BokashiFilter::kRepeat);
    EXPECT_TRUE(imagesMatch(runLight(source, 0.4, true), plain, kHalfRelative)) << "0.4 rounds to 0";
    // 0.5 rounds to 1: base 1.15.
    const Image lit = runLight(source, 0.5, true);
    EXPECT_TRUE(imagesMatch(lit, lightReference(source, 1, 3, BokashiFilter::kRepeat), kHalfRelative));
    // Bright parts dominate: next to the edge the red spreads further than in the plain blur.
    EXPECT_GT(lit.at(4, 2)[0], plain.at(4, 2)[0] + 0.05f);
}

// In the grown border the blur reads transparent black beyond the edge; the logarithm of such a mean must
// not fall below black (which would draw a dark frame around the object).
TEST(BokashiFilterTest, LightStrengthLeavesTheGrownBorderClean) {
    for (const Image& source : {dot(), edge()}) {
        const Image lit = runLight(source, 10, false);
        EXPECT_TRUE(imagesMatch(lit, lightReference(source, 10, 3, BokashiFilter::kExpand), kHalfRelative));
        float darkest = 0;
        for (std::size_t i = 0; i < lit.pixels.size(); ++i) {
            if (i % 4 != 3) darkest = std::min(darkest, lit.pixels[i]);
        }
        EXPECT_GE(darkest, -2.0f / 1024);
    }
}

// A track-bar script may return values beyond the items' ranges, or no number at all: a radius below 0
// blurs nothing, one beyond the largest image side blurs as much as that side (rather than wrapping around
// the integers to no blur), and a light strength beyond 60 acts as 60 (whose raised white still fits the
// pixels: a uniform image stays as it is).
TEST(BokashiFilterTest, ScriptValuesBeyondTheRangesStayWithinThem) {
    Image source = ShaderTest::filledImage(5, 3, {0, 0, 0, 0});
    source.set(1, 1, 1, 1, 1, 1);
    source.set(4, 0, 0, half(0.5f), 0, half(0.5f));
    const Image widest = blurReference(source, Media::ResourceBuffer::kMaxSize, 0, BokashiFilter::kRepeat);
    struct Case {
        const char* name;
        double range;
        const Image& expected;
    };
    for (const Case& c : {Case{"below 0", -5, source}, Case{"not a number", std::nan(""), source},
                          Case{"beyond int32", 3.0e9, widest}, Case{"infinite", HUGE_VAL, widest}}) {
        SCOPED_TRACE(c.name);
        const FilterTest::FixedMovement script(c.range);
        auto filter = FilterTest::instance<BokashiFilter>();
        filter->range.assignMovement(script);
        filter->keepSize.value = 1;
        EXPECT_TRUE(imagesMatch(FilterTest::filter(*filter, source), c.expected, kHalfRelative));
    }
    // 縦横比 beyond ±100 blurs one axis only, as ±100 does; so does an infinite one.
    struct Aspect {
        double value;
        float ratio;
    };
    for (const Aspect a :
         {Aspect{1.0e12, 1.0f}, Aspect{HUGE_VAL, 1.0f}, Aspect{-1.0e12, -1.0f}, Aspect{-HUGE_VAL, -1.0f}}) {
        SCOPED_TRACE("縦横比 " + std::to_string(a.value));
        const FilterTest::FixedMovement script(a.value);
        auto filter = FilterTest::instance<BokashiFilter>();
        filter->range.setValue(2, 0);
        filter->aspect.assignMovement(script);
        filter->keepSize.value = 1;
        EXPECT_TRUE(imagesMatch(FilterTest::filter(*filter, source),
                                blurReference(source, 2, a.ratio, BokashiFilter::kRepeat), kHalfRelative));
    }
    const Image white = ShaderTest::filledImage(8, 8, {1, 1, 1, 1});
    for (const double light : {60.0, 100.0}) {
        SCOPED_TRACE("光の強さ " + std::to_string(light));
        const FilterTest::FixedMovement script(light);
        auto filter = FilterTest::instance<BokashiFilter>();
        filter->lightStrength.assignMovement(script);
        filter->range.setValue(2, 0);
        filter->keepSize.value = 1;
        EXPECT_TRUE(imagesMatch(FilterTest::filter(*filter, white), white, kHalfRelative));
    }
}

// The shared routine takes any radius from its callers: far beyond a small image the same-size running
// sums still give the box filter's image (a renderer may stop a loop of more than 65535 rounds, so the
// window before a line's first pixel must not be walked texel by texel), on both forms of the compute
// passes (all four boxes, and an axis without boxes).
TEST(BokashiFilterTest, SameSizeRunningSumsTakeRadiiFarBeyondTheImage) {
    Image source = ShaderTest::filledImage(5, 3, {0, 0, 0, 0});
    source.set(0, 0, half(0.75f), 0, 0, half(0.75f));
    source.set(1, 1, 1, 1, 1, 1);
    source.set(4, 2, 0, half(0.5f), 0, half(0.5f));
    for (const int mode : {BokashiFilter::kTransparent, BokashiFilter::kRepeat}) {
        for (const Radius radius : {Radius{150000, 0}, Radius{150000, 1.0f}, Radius{7, 0}}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " range " + std::to_string(radius.range) + " aspect " +
                         std::to_string(radius.aspect));
            EXPECT_TRUE(imagesMatch(runExecute(source, radius.range, radius.aspect, mode, BokashiFilter::Path::Compute),
                                    blurReference(source, radius.range, radius.aspect, mode), kHalfRelative));
        }
    }
}

}  // namespace

// An object with nothing to draw (an empty text, say) still runs its filters: the blur hands its empty
// image back rather than growing a texture of no width, and the light strength leaves it alike.
TEST(BokashiFilterTest, AnEmptyImagePassesThrough) {
    BokashiFilter& blur = FilterTest::prototype<BokashiFilter>();
    for (int mode : {BokashiFilter::kExpand, BokashiFilter::kTransparent, BokashiFilter::kRepeat}) {
        for (auto path : {BokashiFilter::Path::Auto, BokashiFilter::Path::Compute, BokashiFilter::Path::Pixel,
                          BokashiFilter::Path::PixelDirect}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", path " << int(path));
            auto blurred = blur.execute(std::make_unique<Media::ResourceBuffer>(0, 0), 5, 0, mode, path);
            ASSERT_TRUE(blurred);
            EXPECT_TRUE(blurred->empty());
            auto boxed = blur.executeBox(std::make_unique<Media::ResourceBuffer>(0, 0), 250, mode, path);
            ASSERT_TRUE(boxed);
            EXPECT_TRUE(boxed->empty());
        }
    }
    for (double light : {0.0, 5.0}) {
        SCOPED_TRACE(testing::Message() << "光の強さ " << light);
        auto filter = FilterTest::instance<BokashiFilter>();
        filter->lightStrength.setValue(light, 0);
        FilterTest::expectEmptyImagePassesThrough(*filter);
    }
}
