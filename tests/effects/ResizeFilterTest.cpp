// リサイズ through the object drawing, and the export's frame resampler, as pixel tables.

#include "DrawingFixture.h"
#include "effects/ResizeFilter.h"

namespace {

using namespace DrawTest;

class ResizeFilterTest : public Drawing {
protected:
    // The object's image after リサイズ with the items set, caught by a watch filter behind it.
    std::optional<Image> resized(const Image& source, std::vector<std::pair<const wchar_t*, double>> numbers,
                                 bool nearest = false, bool pixels = false) {
        std::optional<Image> seen;
        auto resize = make(L"リサイズ");
        auto watch = std::make_shared<WatchFilter>(
            [&](Media::ResourceBuffer& image, Render::RenderSection&) { seen = MediaTest::readImage(image); });
        auto object = addObject(0, source, L"標準描画", {resize, watch});
        (void)object;
        for (Effect::EffectItem* item : resize->items) {
            for (auto& [name, value] : numbers)
                if (item->name == name) dynamic_cast<Effect::EffectItemNumber*>(item)->setValue(value, 0);
            if (auto* check = dynamic_cast<Effect::EffectItemCheck*>(item)) {
                if (item->name == L"補間なし") check->value = nearest;
                if (item->name == L"ピクセル数でサイズ指定") check->value = pixels;
            }
        }
        renderFrame();
        return seen;
    }
};

TEST_F(ResizeFilterTest, SizesFollowTheItems) {
    struct Case {
        std::vector<std::pair<const wchar_t*, double>> numbers;
        bool pixels;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {{{L"拡大率", 200}}, false, 8, 4},
        {{{L"X", 50}}, false, 2, 2},
        {{{L"X", 6}, {L"Y", 3}}, true, 6, 3},
        {{{L"拡大率", 50}, {L"X", 6}, {L"Y", 4}}, true, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        std::optional<Image> out = resized(columns(), c.numbers, false, c.pixels);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->width, c.width);
        EXPECT_EQ(out->height, c.height);
        scene().clear();
    }
}

TEST_F(ResizeFilterTest, ZeroHidesAndHundredKeeps) {
    EXPECT_FALSE(resized(columns(), {{L"拡大率", 0}}));
    scene().clear();
    std::optional<Image> same = resized(columns(), {});
    ASSERT_TRUE(same);
    EXPECT_TRUE(GpuTest::imagesMatch(*same, columns(), GpuTest::kHalfRelative));
}

TEST_F(ResizeFilterTest, LinearEnlargementAndAreaReduction) {
    // Two columns 0 and 1 doubled: the linear blend at quarter steps between the clamped edges.
    const Image ramp = picture(2, 1, [](std::uint32_t x, std::uint32_t) { return Px{float(x), 0, 0, 1}; });
    std::optional<Image> wide = resized(ramp, {{L"X", 200}});
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->width, 4u);
    const float expected[] = {0, 0.25f, 0.75f, 1};
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_NEAR(wide->at(x, 0)[0], expected[x], 2e-3f) << x;
    scene().clear();
    // Four columns halved: each output pixel is the mean of the two it covers.
    std::optional<Image> narrow = resized(columns(), {{L"X", 50}});
    ASSERT_TRUE(narrow);
    EXPECT_NEAR(narrow->at(0, 0)[0], (0.125f + 0.25f) / 2, 2e-3f);
    EXPECT_NEAR(narrow->at(1, 0)[0], (0.375f + 0.5f) / 2, 2e-3f);
    scene().clear();
    // Nearest-pixel doubling repeats each column.
    std::optional<Image> blocky = resized(ramp, {{L"X", 200}}, true);
    ASSERT_TRUE(blocky);
    const float repeated[] = {0, 0, 1, 1};
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_NEAR(blocky->at(x, 0)[0], repeated[x], 2e-3f) << x;
}

TEST_F(ResizeFilterTest, ResampleCopiesOrScalesFrames) {
    // The frames are filled by drawing an image on the object thread, as the export's callback does.
    Image copied, halved;
    render->video().objectThread().postUntagged([&] {
        Media::RenderBuffer source;
        source.createTexture2D(4, 2);
        std::unique_ptr<Media::ResourceBuffer> image = MediaTest::makeBuffer(columns());
        Shader::BuiltinShaderList::current()->pixelShader(2).drawToRenderNoConstant(source, *image);
        Media::RenderBuffer same;
        same.createTexture2D(4, 2);
        Effect::ResizeFilter::resample(same, source);
        copied = readBack(same);
        Media::RenderBuffer small;
        small.createTexture2D(2, 1);
        Effect::ResizeFilter::resample(small, source);
        halved = readBack(small);
    });
    render->video().objectThread().flush();
    EXPECT_TRUE(GpuTest::imagesMatch(copied, columns(), GpuTest::kHalfRelative));
    ASSERT_EQ(halved.width, 2u);
    // Both axes reduced: the mean of the 2 × 2 block.
    const Image c = columns();
    for (std::uint32_t x = 0; x < 2; ++x)
        for (int ch = 0; ch < 3; ++ch) {
            const float mean =
                (c.at(2 * x, 0)[ch] + c.at(2 * x + 1, 0)[ch] + c.at(2 * x, 1)[ch] + c.at(2 * x + 1, 1)[ch]) / 4;
            EXPECT_NEAR(halved.at(x, 0)[ch], mean, 3e-3f) << x << "," << ch;
        }
}

// The samples one pass makes along an axis of values resized to n: the linear blend of the two nearest
// (the edge value before the first centre) when enlarging, the mean of the span covered when reducing.
std::vector<float> passAlong(const std::vector<float>& values, std::size_t n) {
    const double ratio = double(values.size()) / double(n);
    const auto at = [&](std::size_t i) { return double(values[std::min(i, values.size() - 1)]); };
    std::vector<float> out(n);
    for (std::size_t x = 0; x < n; ++x) {
        if (n > values.size()) {
            const double s = std::max((double(x) + 0.5) * ratio - 0.5, 0.0);
            const auto i = std::size_t(s);
            out[x] = float(at(i) + (at(i + 1) - at(i)) * (s - double(i)));
        } else {
            const double a = double(x) * ratio, b = a + ratio;
            const auto first = std::size_t(a);
            double sum = at(first) * (1 - (a - double(first)));
            for (std::size_t q = first + 1; double(q) < b; ++q) sum += at(q) * std::min(b - double(q), 1.0);
            out[x] = float(sum / ratio);
        }
    }
    return out;
}

// Export frames of every other size: only the axes that change are resampled, each by enlargement or
// reduction as its own ratio asks. The columns vary red (and green) across and blue down, so each axis of
// the result shows its own pass.
TEST_F(ResizeFilterTest, ResampleScalesEachAxisThatChanges) {
    const Image c = columns();
    const std::vector<float> reds = {c.at(0, 0)[0], c.at(1, 0)[0], c.at(2, 0)[0], c.at(3, 0)[0]};
    const std::vector<float> blues = {c.at(0, 0)[2], c.at(0, 1)[2]};
    struct Case {
        const char* name;
        std::uint32_t width, height;
    };
    const Case cases[] = {
        {"wider only", 8, 2},          {"narrower only", 3, 2},    {"shorter only", 4, 1},      {"taller only", 4, 5},
        {"narrower and taller", 2, 4}, {"wider and taller", 6, 3}, {"wider and shorter", 7, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Image out;
        render->video().objectThread().postUntagged([&] {
            Media::RenderBuffer source;
            source.createTexture2D(4, 2);
            std::unique_ptr<Media::ResourceBuffer> image = MediaTest::makeBuffer(c);
            Shader::BuiltinShaderList::current()->pixelShader(2).drawToRenderNoConstant(source, *image);
            Media::RenderBuffer target;
            target.createTexture2D(k.width, k.height);
            Effect::ResizeFilter::resample(target, source);
            out = readBack(target);
        });
        render->video().objectThread().flush();
        ASSERT_EQ(out.width, k.width);
        ASSERT_EQ(out.height, k.height);
        const std::vector<float> r = passAlong(reds, k.width), b = passAlong(blues, k.height);
        for (std::uint32_t y = 0; y < k.height; ++y)
            for (std::uint32_t x = 0; x < k.width; ++x) {
                EXPECT_NEAR(out.at(x, y)[0], r[x], 3e-3f) << x << "," << y;
                EXPECT_NEAR(out.at(x, y)[1], 1 - r[x], 3e-3f) << x << "," << y;
                EXPECT_NEAR(out.at(x, y)[2], b[y], 3e-3f) << x << "," << y;
                EXPECT_NEAR(out.at(x, y)[3], 1, 3e-3f) << x << "," << y;
            }
    }
}

}  // namespace
