// Text drawn into GPU textures on the shared drawing context: the half-float texture read back through
// the GPU layer matches the same text drawn into a CPU bitmap; per-character cells of a texture atlas, and a
// character's cell holding all of its ink (shadows, letters standing out of their box); a strike-through that changes
// colour keeps each piece's colour; a texture that can not be drawn into is an error that leaves it as it was and the
// drawing lock free. Tolerance: the half-float one of the GPU tests (the bitmap's bytes stored as halves differ by at
// most half a step of the half format).

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

#include "Direct3DFixture.h"
#include "media/ResourceBuffer.h"
#include "platform/draw2d/DrawingLock.h"
#include "system/Log.h"
#include "tests/media/TextFixture.h"

namespace {

using Platform::Draw2d::Bitmap;
using namespace TextTest;

constexpr std::uint32_t kHalfFloat = 10;

std::uint32_t blockWidth(const Media::TextDraw& d) {
    return static_cast<std::uint32_t>(std::ceil(d.overhangLeft + d.width + d.overhangRight));
}
std::uint32_t blockHeight(const Media::TextDraw& d) {
    return static_cast<std::uint32_t>(std::ceil(d.overhangTop + d.height + d.overhangBottom));
}

// The premultiplied BGRA bytes of a bitmap as an RGBA image; counts the pixels with ink.
GpuTest::Image imageOf(const Bitmap& bitmap, int* ink = nullptr) {
    GpuTest::Image image(bitmap.width(), bitmap.height());
    for (std::uint32_t y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* p = bitmap.pixels() + y * bitmap.stride();
        for (std::uint32_t x = 0; x < bitmap.width(); ++x, p += 4) {
            image.set(x, y, p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f);
            if (ink && p[3] > 128) ++*ink;
        }
    }
    return image;
}

std::shared_ptr<Bitmap> makeBitmap(std::uint32_t w, std::uint32_t h) {
    std::shared_ptr<Bitmap> bitmap;
    EXPECT_EQ(Bitmap::create(w, h, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &bitmap),
              Platform::Draw2d::S_OK);
    return bitmap;
}

TEST(TextDrawBuffer, HalfFloatTextureMatchesTheBitmapDrawing) {
    MediaTest::direct3D();
    const struct {
        const char* name;
        const wchar_t* text;
        Options options;
    } cases[] = {
        {"outlined", L"Ag<#ff0000>x</#>",
         [] {
             Options o;
             o.border = 0.1f;
             return o;
         }()},
        {"shadow", L"Tv",
         [] {
             Options o;
             o.shadow = 0.5f;
             o.decoration = {0, 0, 1, 1};
             return o;
         }()},
        {"strike", L"<s40,,S>ab</s>", {}},
        {"vertical", L"縦書き\nです",
         [] {
             Options o;
             o.font = L"IPAexGothic";
             o.vertical = true;
             o.border = 0.05f;
             return o;
         }()},
        {"colour glyph", L"a\U0001F98A", {}},
    };
    for (const auto& c : cases) {
        auto draw = measure(c.text, c.options);
        const std::uint32_t w = blockWidth(*draw), h = blockHeight(*draw);
        ASSERT_GT(w * h, 0u) << c.name;
        const auto bitmap = makeBitmap(w, h);
        draw->drawToBitmap(bitmap);
        int ink = 0;
        const GpuTest::Image expected = imageOf(*bitmap, &ink);
        EXPECT_GT(ink, 50) << c.name << ": the reference drawing is blank";

        Media::ResourceBuffer buffer(w, h, kHalfFloat);
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
        buffer.clear(grey);  // the draw replaces the whole texture
        draw->drawToBuffer(buffer);
        EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(buffer), expected, GpuTest::kHalfAbsolute)) << c.name;
        EXPECT_FALSE(Media::Direct3DService::Get().d2dContext->target()) << c.name;
    }
}

TEST(TextDrawBuffer, PerCharacterCellsOfATextureAtlas) {
    MediaTest::direct3D();
    auto draw = measure(L"ab\nc");
    draw->perCharacter = true;
    const auto aw = static_cast<std::uint32_t>(std::ceil(draw->atlasWidth));
    const auto ah = static_cast<std::uint32_t>(std::ceil(draw->atlasHeight));
    const auto bitmapAtlas = makeBitmap(aw, ah);
    draw->drawToBitmap(bitmapAtlas);
    std::vector<GpuTest::Image> expected;
    draw->drawCharacterBitmaps(*bitmapAtlas, [&](std::shared_ptr<Bitmap> cell, std::int32_t, float, float, float,
                                                 float) { expected.push_back(imageOf(*cell)); });
    ASSERT_EQ(expected.size(), 3u);

    Media::ResourceBuffer atlas(aw, ah);
    draw->drawToBuffer(atlas);
    std::vector<std::int32_t> handed;
    draw->drawCharacterBuffers(atlas, [&](std::unique_ptr<Media::ResourceBuffer>& cell, std::int32_t index, float,
                                          float, float, float) {
        ASSERT_LT(handed.size(), expected.size());
        EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(*cell), expected[handed.size()], GpuTest::kHalfAbsolute))
            << index;
        handed.push_back(index);
        if (index == 1) cell.reset();  // taken by the callback
    });
    EXPECT_EQ(handed, (std::vector<std::int32_t>{0, 1, 2}));
    // A cell outside a smaller atlas is not handed out.
    Media::ResourceBuffer small(static_cast<std::uint32_t>(draw->characters[0].cellWidth) + 1, ah);
    handed.clear();
    draw->drawCharacterBuffers(small, [&](std::unique_ptr<Media::ResourceBuffer>&, std::int32_t index, float, float,
                                          float, float) { handed.push_back(index); });
    EXPECT_EQ(handed, (std::vector<std::int32_t>{0, 2}));
}

// The ink of a GPU image (its alpha summed).
double inkOf(const GpuTest::Image& image) {
    double sum = 0;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) sum += image.pixels[i];
    return sum;
}

TEST(TextDrawBuffer, ACharactersCellHoldsAllOfItsInk) {
    MediaTest::direct3D();
    // The shadow falls down and right: a descender (horizontal) and a full block down its column
    // (vertical) bring it to the bottom of the cell. An upright Latin letter in a column reaches below its
    // advance there, and DejaVu's full block stands out of its box at both ends.
    const struct {
        const char* name;
        const wchar_t* text;
        const wchar_t* font;
        bool vertical;
        float shadow;
    } cases[] = {{"horizontal", L"g", L"DejaVu Sans", false, 0.5f},
                 {"vertical", L"\u2588", L"IPAexGothic", true, 0.5f},
                 {"vertical descender", L"g", L"IPAexGothic", true, 0},
                 {"vertical tall block", L"\u2588", L"DejaVu Sans", true, 0}};
    for (const auto& c : cases) {
        Options o;
        o.size = 200;
        o.shadow = c.shadow;
        o.font = c.font;
        o.vertical = c.vertical;
        const float clear[4] = {0, 0, 0, 0};
        auto whole = measure(c.text, o);
        Media::ResourceBuffer block(blockWidth(*whole), blockHeight(*whole), kHalfFloat);
        block.clear(clear);
        whole->drawToBuffer(block);
        const double expected = inkOf(MediaTest::readImage(block));
        ASSERT_GT(expected, 1000) << c.name;

        auto draw = measure(c.text, o);
        draw->perCharacter = true;
        Media::ResourceBuffer atlas(static_cast<std::uint32_t>(std::ceil(draw->atlasWidth)),
                                    static_cast<std::uint32_t>(std::ceil(draw->atlasHeight)), kHalfFloat);
        atlas.clear(clear);
        draw->drawToBuffer(atlas);
        int handed = 0;
        draw->drawCharacterBuffers(
            atlas, [&](std::unique_ptr<Media::ResourceBuffer>& cell, std::int32_t, float, float, float, float) {
                ++handed;
                const GpuTest::Image image = MediaTest::readImage(*cell);
                EXPECT_NEAR(inkOf(image), expected, expected * 1e-3) << c.name;
                double bottom = 0;
                for (std::uint32_t x = 0; x < image.width; ++x) bottom += image.at(x, image.height - 1)[3];
                double top = 0;
                for (std::uint32_t x = 0; x < image.width; ++x) top += image.at(x, 0)[3];
                EXPECT_EQ(bottom, 0) << c.name << ": ink on the cell's last row";
                EXPECT_EQ(top, 0) << c.name << ": ink on the cell's first row";
            });
        EXPECT_EQ(handed, 1) << c.name;
    }
}

TEST(TextDrawBuffer, AStrikeThroughKeepsTheColourOfEachPieceAcrossAColourTag) {
    MediaTest::direct3D();
    Options o;
    o.size = 60;
    o.text = {0, 1, 0, 1};
    // Spaces have no ink: what lies on the line between the bars is the strike-through alone.
    auto draw = measure(L"<s60,,S>I  <#ff0000>  I", o);
    Media::ResourceBuffer buffer(blockWidth(*draw), blockHeight(*draw), kHalfFloat);
    const float clear[4] = {0, 0, 0, 0};
    buffer.clear(clear);
    draw->drawToBuffer(buffer);
    const GpuTest::Image image = MediaTest::readImage(buffer);
    const auto& face = draw->currentFace();
    ASSERT_GT(face.strikeoutThickness, 0.0f);
    const auto& p = draw->placements;
    ASSERT_EQ(p.size(), 6u);
    const float lineY = draw->overhangTop + p[1].originY - face.strikeoutPosition + face.strikeoutThickness * 0.5f;
    const auto sample = [&](const Media::TextDraw::Placement& at) {
        return image.at(static_cast<std::uint32_t>(draw->overhangLeft + at.originX + at.advanceX * 0.5f),
                        static_cast<std::uint32_t>(lineY));
    };
    // The piece before the tag was drawn in green before the colour changed; the rest is red.
    for (const std::size_t i : {1u, 2u}) {
        const float* px = sample(p[i]);
        EXPECT_TRUE(px[1] > 0.9f && px[0] < 0.05f && px[3] > 0.9f) << i << ": " << px[0] << "," << px[1];
    }
    for (const std::size_t i : {3u, 4u}) {
        const float* px = sample(p[i]);
        EXPECT_TRUE(px[0] > 0.9f && px[1] < 0.05f && px[3] > 0.9f) << i << ": " << px[0] << "," << px[1];
    }
}

TEST(TextDrawBuffer, ATextureThatCanNotBeDrawnIntoIsAnError) {
    MediaTest::direct3D();
    int errors = 0;
    std::string message;
    System::Log::setHandler([&](const System::Log::Type& type, const char*, const char* text) {
        if (&type == &System::Log::ERROR) {
            ++errors;
            message = text;
        }
    });
    auto draw = measure(L"A");
    const float green[4] = {0, 1, 0, 1};
    Media::ResourceBuffer r32(4, 4, 41);  // a single-channel float format: no 2-D drawing into it
    r32.clear(green);
    EXPECT_THROW(draw->drawToBuffer(r32), std::runtime_error);
    EXPECT_EQ(errors, 1);
    EXPECT_NE(message.find("CreateBitmapFromDxgiSurface"), std::string::npos) << message;
    Media::ResourceBuffer none(0, 0);
    errors = 0;
    EXPECT_THROW(draw->drawToBuffer(none), std::runtime_error);
    EXPECT_EQ(errors, 1);
    System::Log::setHandler(nullptr);

    // The lock was not kept: another thread can take it.
    bool taken = false;
    std::thread([&] {
        Platform::Draw2d::DrawingLockScope lock;
        taken = true;
    }).join();
    EXPECT_TRUE(taken);

    // Nothing laid out: nothing drawn, the texture keeps its content.
    auto empty = measure(L"\r\t");
    ASSERT_EQ(empty->characterCount, 0u);
    Media::ResourceBuffer kept(2, 2, kHalfFloat);
    kept.clear(green);
    empty->drawToBuffer(kept);
    EXPECT_TRUE(
        GpuTest::imagesMatch(MediaTest::readImage(kept), MediaTest::filled(2, 2, 0, 1, 0, 1), GpuTest::kHalfAbsolute));
}

}  // namespace
