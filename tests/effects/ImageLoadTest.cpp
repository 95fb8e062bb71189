// 画像ファイル through the program's input service and caches: a PNG with transparency written by the test
// drawn into the frame over the background, its information tooltip with and without numbered files, and
// the drop check against the readers' image filter.

#include "MediaFileFixture.h"
#include "effects/ImageLoad.h"
#include "media/ImageService.h"
#include "media/ResourceBuffer.h"
#include "render/VramCache.h"

namespace {

using namespace DrawTest;
using Effect::ItemCommandRequest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class ImageLoadTest : public MediaFileDrawing {
protected:
    // A 2 × 2 PNG: straight RGBA rows (red half covering, opaque green) and (opaque blue, nothing).
    std::wstring writePng(const char* name) {
        const std::uint8_t pixels[16] = {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0};
        const std::wstring path = (registry->dir.path() / name).wstring();
        Media::ImageService().saveToFile(path, pixels, 2, 2, 8, Media::ImageService::SourceFormat::RGBA32,
                                         Media::ImageService::Container::Png);
        return path;
    }

    std::shared_ptr<Effect::ImageLoad> addImage(const std::wstring& path) {
        auto image = addInput<Effect::ImageLoad>(L"画像ファイル");
        EXPECT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, path));
        return image;
    }
};

TEST_F(ImageLoadTest, APngWithAlphaIsDrawnPremultipliedOverTheFrame) {
    auto image = addImage(writePng("dot.png"));
    EXPECT_EQ(image->getDisplayName(), L"dot.png");
    EXPECT_EQ(image->getSourceSize(), 2u * 65536 + 2);
    const float a = 128.0f / 255.0f;
    const Image expected = picture(2, 2, [&](std::uint32_t x, std::uint32_t y) {
        if (y == 0) return x == 0 ? Px{a, 0, 0, a} : Px{0, 1, 0, 1};
        return x == 0 ? Px{0, 0, 1, 1} : Px{0, 0, 0, 0};
    });
    EXPECT_TRUE(imagesMatch(renderFrame(), centred(expected), kHalfRelative));
}

// The picture comes out of the VRAM cache as a buffer sharing the cache's texture, with no copy a frame.
// The frame is the one a fresh upload gives (the cache left out), and a filter that draws into the object
// image (扇クリッピング over a full turn clears it) changes only its own frame: the cached image stays,
// so the next frame without the filter shows the picture again.
TEST_F(ImageLoadTest, ThePictureDrawsFromTheCachedImageAndAFilterWritingIntoItLeavesTheCacheAsItWas) {
    const std::wstring path = writePng("dot.png");
    auto image = addInput<Effect::ImageLoad>(L"画像ファイル", {make(L"扇クリッピング")});
    ASSERT_TRUE(command(image, ItemCommandRequest::FileDropped, object, nullptr, path));
    setNumber(*object, L"範囲角", 0, 2);  // no fan: the filter leaves the image alone
    Cache::VramCache& vram = Cache::CacheService::instance()->vram;

    const Image cached = renderFrame();
    EXPECT_EQ(changedPixels(cached), 3);
    EXPECT_TRUE(vram.holds({path, 0}));
    const std::unique_ptr<Media::ResourceBuffer> drawn = vram.createImageResource(path);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(drawn->sharesTexture());

    setNumber(*object, L"範囲角", 360, 2);
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative)) << "the filter cleared the picture";
    setNumber(*object, L"範囲角", 0, 2);
    EXPECT_TRUE(imagesMatch(renderFrame(), cached, kHalfRelative)) << "the cached image was cleared too";

    vram.setCacheSize(0);
    vram.clear();
    EXPECT_FALSE(vram.createImageResource(path)->sharesTexture());
    EXPECT_TRUE(imagesMatch(renderFrame(), cached, kHalfRelative)) << "a fresh upload draws another frame";
}

TEST_F(ImageLoadTest, TheTooltipNamesSizeFileCountAndReader) {
    const std::wstring chosen = writePng("seq_01.png");
    writePng("seq_02.png");
    auto image = addImage(chosen);
    EXPECT_TRUE(command(image, ItemCommandRequest::ItemInformation, object, &image->file));
    image->sequence.value = 1;
    EXPECT_TRUE(command(image, ItemCommandRequest::ItemInformation, object, &image->file));
    const std::wstring reader = L"\nPlugin: WIC image file reader";
    EXPECT_EQ(tooltips, (std::vector<std::wstring>{chosen + L"\nImage: 2 x 2 " + reader,
                                                   chosen + L"\nImage: 2 x 2 (2 file) " + reader}));

    // No file: nothing to tell. A file no reader opens: its path.
    image->file.setPath(L"");
    EXPECT_FALSE(command(image, ItemCommandRequest::ItemInformation, object, &image->file));
    const std::wstring text = writeFile("text.png", "not an image");
    image->file.setPath(text);
    EXPECT_TRUE(command(image, ItemCommandRequest::ItemInformation, object, &image->file));
    EXPECT_EQ(tooltips.back(), text);

    EXPECT_TRUE(image->canDropFile({L"/a/b/Photo.PNG"}));
    EXPECT_FALSE(image->canDropFile({L"/a/b/clip.wav"}));
}

}  // namespace
