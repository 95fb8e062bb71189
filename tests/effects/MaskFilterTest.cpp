// マスク through the registered class with masks taken from the render's named temporary images: the
// brightness of the mask as the image's factor, its placement, size, aspect, rotation and fit, the
// inversion, and the cases with no mask at all; and picture files read by the program's readers, a missing
// or unreadable one leaving the image as it is.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "MediaFileFixture.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "effects/MaskFilter.h"
#include "media/ImageService.h"
#include "media/ResourceBuffer.h"
#include "render/ResourceCache.h"

namespace {

using Effect::MaskFilter;
using FilterTest::Image;
using ShaderTest::half;
using ShaderTest::imagesMatch;
using ShaderTest::kHalfAbsolute;

const Image kSource = ShaderTest::filledImage(8, 8, {0.5f, 0.25f, 1, 1});

struct Mask {
    Image image;
    // A track-bar script's value for one row (its address in the filter), as it may give any number.
    Effect::EffectItemNumber MaskFilter::*moved = nullptr;
    double movedValue = 0;
    double size = 8, aspect = 0, x = 0, y = 0, rotation = 0, blur = 0;
    bool invert = false, fit = false;
    const wchar_t* name = L"*mask";
};

Image run(const Mask& m) {
    Render::ResourceCache cache(1 << 20);
    cache.insert("mask", std::shared_ptr<Media::ResourceBuffer>(MediaTest::makeBuffer(m.image)), 64);
    Render::RenderSection section;
    section.resourceCache = &cache;
    auto filter = FilterTest::instance<MaskFilter>();
    filter->mask.setFilePath(m.name);
    filter->size.setValue(m.size, 0);
    filter->aspect.setValue(m.aspect, 0);
    filter->x.setValue(m.x, 0);
    filter->y.setValue(m.y, 0);
    filter->rotation.setValue(m.rotation, 0);
    filter->blur.setValue(m.blur, 0);
    filter->invert.value = m.invert ? 1 : 0;
    filter->fitImage.value = m.fit ? 1 : 0;
    const FilterTest::FixedMovement script(m.movedValue);
    if (m.moved) (filter.get()->*m.moved).assignMovement(script);
    return FilterTest::filter(*filter, kSource, section);
}

Image scaled(float k) { return ShaderTest::filledImage(8, 8, {0.5f * k, 0.25f * k, k, k}); }

// Masks as large as the image: fitted, their texel centres meet the pixel centres, so that even the
// outermost pixels do not sample the transparent border.
const Image kWhite = ShaderTest::filledImage(8, 8, {1, 1, 1, 1});
const Image kGrey = ShaderTest::filledImage(8, 8, {0.5f, 0.5f, 0.5f, 1});
const Image kBlack = ShaderTest::filledImage(8, 8, {0, 0, 0, 1});
const Image kSmallWhite = ShaderTest::filledImage(4, 4, {1, 1, 1, 1});

TEST(MaskFilterTest, TheMaskBrightnessScalesTheImage) {
    struct Case {
        const char* name;
        Mask mask;
        Image expected;
    };
    const std::vector<Case> cases = {
        {"a white mask keeps what it covers", {.image = kWhite, .fit = true}, kSource},
        {"a grey one halves colour and alpha", {.image = kGrey, .fit = true}, scaled(0.5f)},
        {"a black one clears", {.image = kBlack, .fit = true}, scaled(0)},
        {"inverted, white clears", {.image = kWhite, .invert = true, .fit = true}, scaled(0)},
        {"inverted, grey halves too", {.image = kGrey, .invert = true, .fit = true}, scaled(0.5f)},
        {"fitted, the aspect does not matter", {.image = kWhite, .aspect = 100, .fit = true}, kSource},
        {"サイズ 0 leaves nothing", {.image = kWhite, .size = 0}, scaled(0)},
        {"サイズ 0 inverted leaves everything", {.image = kWhite, .size = 0, .invert = true}, kSource},
        {"縦横比 100 leaves nothing", {.image = kWhite, .aspect = 100}, scaled(0)},
        {"a missing temporary image changes nothing", {.image = kWhite, .name = L"*other"}, kSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(imagesMatch(run(c.mask), c.expected, kHalfAbsolute));
    }
}

// Alpha of every pixel of an 8 x 8 result, row by row.
std::vector<float> alphas(const Image& image) {
    std::vector<float> out;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) out.push_back(image.at(x, y)[3]);
    }
    return out;
}

// A 4 x 4 white mask at サイズ 4: its texel centres meet the pixel centres of a 4 x 4 block; the pixels
// around it sample the transparent border at a texel centre.
std::vector<float> placedAlphas(int left, int top, int width, int height) {
    std::vector<float> out;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= left && x < left + width && y >= top && y < top + height;
            out.push_back(inside ? 1.0f : 0.0f);
        }
    }
    return out;
}

TEST(MaskFilterTest, PlacesTurnsAndShapesTheMask) {
    EXPECT_EQ(alphas(run({.image = kSmallWhite, .size = 4})), placedAlphas(2, 2, 4, 4));
    EXPECT_EQ(alphas(run({.image = kSmallWhite, .size = 4, .x = 1, .y = -2})), placedAlphas(3, 0, 4, 4));
    // 縦横比 50 halves the width of an 8 x 4 mask at サイズ 8.
    const Image wide = ShaderTest::filledImage(8, 4, {1, 1, 1, 1});
    EXPECT_EQ(alphas(run({.image = wide, .size = 8, .aspect = 50})), placedAlphas(2, 2, 4, 4));
    // Turned by 90 degrees, a 8 x 4 mask at サイズ 8 stands 4 wide and 8 high.
    const Image turned = run({.image = wide, .size = 8, .rotation = 90});
    EXPECT_EQ(turned.at(3, 0)[3], 1.0f);
    EXPECT_EQ(turned.at(0, 3)[3], 0.0f);
}

// The ends of サイズ and 縦横比: a size that rounds to 0 leaves no mask, one that rounds up to a pixel does;
// 縦横比 at -100 leaves no mask as 100 does, and between them a negative one flattens the mask.
TEST(MaskFilterTest, SizeAndAspectAtTheirEnds) {
    const Mask belowHalf{.image = kWhite, .moved = &MaskFilter::size, .movedValue = 0.49};
    EXPECT_TRUE(imagesMatch(run(belowHalf), scaled(0), kHalfAbsolute));
    const Mask half{.image = kWhite, .moved = &MaskFilter::size, .movedValue = 0.5};
    EXPECT_GT(run(half).at(4, 4)[3], 0.0f) << "0.5 rounds away from zero to a one-pixel mask";
    EXPECT_TRUE(imagesMatch(run({.image = kWhite, .aspect = -100}), scaled(0), kHalfAbsolute));
    EXPECT_TRUE(imagesMatch(run({.image = kWhite, .aspect = -100, .invert = true}), kSource, kHalfAbsolute));
    // 縦横比 -50 halves the height of a 4 x 8 mask at サイズ 8.
    const Image tall = ShaderTest::filledImage(4, 8, {1, 1, 1, 1});
    EXPECT_EQ(alphas(run({.image = tall, .size = 8, .aspect = -50})), placedAlphas(2, 2, 4, 4));
}

TEST(MaskFilterTest, BlurSoftensTheMaskEdge) {
    const Image sharp = run({.image = kSmallWhite, .size = 4});
    const Image soft = run({.image = kSmallWhite, .size = 4, .blur = 2});
    EXPECT_GT(soft.at(0, 3)[3], sharp.at(0, 3)[3]);  // the blurred mask reaches further out
    EXPECT_LT(soft.at(3, 3)[3], 1.0f);               // and is no longer full in the middle
    EXPECT_GT(soft.at(3, 3)[3], soft.at(0, 3)[3]);
}

// A script may move a row to any number: one that is no number places, turns and softens as 0 does, one
// far past the range places the mask far out and turns it by the same angle modulo a turn, instead of
// putting NaN into the shader's constants, and an infinite size or blur is the row's largest, instead of a
// mask of the largest side an image may have or one grown by millions of pixels (gigabytes for a frame).
TEST(MaskFilterTest, ARowAScriptMovesFarOutActsAsASoundValue) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Effect::EffectItemNumber MaskFilter::*row;
        double moved;
        Mask reference;
    };
    const Mask plain{.image = kSmallWhite, .size = 4};
    const std::vector<Case> cases = {
        {"X no number", &MaskFilter::x, kNaN, plain},
        {"Y no number", &MaskFilter::y, kNaN, plain},
        {"X infinite", &MaskFilter::x, kInf, {.image = kSmallWhite, .size = 4, .x = 5000}},
        {"Y far out", &MaskFilter::y, -1e300, {.image = kSmallWhite, .size = 4, .y = -5000}},
        {"回転 no number", &MaskFilter::rotation, kNaN, plain},
        {"回転 infinite", &MaskFilter::rotation, -kInf, plain},
        {"回転 many turns",
         &MaskFilter::rotation,
         360.0 * 1e12 + 90,
         {.image = kSmallWhite, .size = 4, .rotation = 90}},
        {"ぼかし no number", &MaskFilter::blur, kNaN, plain},
        {"ぼかし infinite", &MaskFilter::blur, kInf, {.image = kSmallWhite, .size = 4, .blur = 1000}},
        {"縦横比 no number", &MaskFilter::aspect, kNaN, plain},
        // Placed off the image's centre, a mask of the row's largest size still leaves the centre out.
        {"サイズ infinite", &MaskFilter::size, kInf, {.image = kSmallWhite, .size = 4000, .x = 2100}},
        {"サイズ no number", &MaskFilter::size, kNaN, {.image = kSmallWhite, .size = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mask moved = plain;
        moved.x = c.reference.x;
        moved.moved = c.row;
        moved.movedValue = c.moved;
        const Image expected = run(c.reference);
        ASSERT_EQ(expected.width, 8u);
        EXPECT_EQ(alphas(run(moved)), alphas(expected));
    }
}

}  // namespace

namespace {

// The mask as a picture file, read by the program's input readers through its image cache: a white
// picture keeps the object, a black one clears it, and a missing file or one that no reader can read
// leaves the object unchanged.
class MaskFilterFile : public DrawTest::MediaFileDrawing {};

TEST_F(MaskFilterFile, APictureFileMasksAndAnUnreadableOneLeavesTheImage) {
    const auto picture = [this](const char* name, std::uint8_t level) {
        // As large as the object: fitted, its texel centres meet the pixel centres.
        std::uint8_t bytes[8 * 4 * 4];
        for (int i = 0; i < 8 * 4 * 4; ++i) bytes[i] = i % 4 == 3 ? 255 : level;
        const std::wstring path = (registry->dir.path() / name).wstring();
        Media::ImageService().saveToFile(path, bytes, 8, 4, 32, Media::ImageService::SourceFormat::RGBA32,
                                         Media::ImageService::Container::Png);
        return path;
    };
    const DrawTest::Image object = DrawTest::uniform(8, 4, {0.5f, 0.25f, 1, 1});
    const DrawTest::Image cleared = DrawTest::uniform(8, 4, {0, 0, 0, 0});
    struct Case {
        const char* name;
        std::wstring path;
        const DrawTest::Image* expected;
    };
    const std::vector<Case> cases = {
        {"white", picture("white.png", 255), &object},
        {"black", picture("black.png", 0), &cleared},
        {"missing", (registry->dir.path() / "gone.png").wstring(), &object},
        {"not a picture", writeFile("broken.png", "not a png"), &object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = std::dynamic_pointer_cast<MaskFilter>(make(MaskFilter::registryName));
        ASSERT_NE(filter, nullptr);
        filter->mask.setFilePath(c.path.c_str());
        filter->fitImage.value = 1;
        Render::RenderSection section;
        section.scene = &scene();
        section.object.firstFrame = 0;
        section.object.lastFrame = 89;
        filter->preInputVideo(section);
        std::unique_ptr<Media::ResourceBuffer> out;
        filter->filterVideo(out, section, MediaTest::makeBuffer(object));
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(*out), *c.expected, GpuTest::kHalfAbsolute));
    }
}

}  // namespace
