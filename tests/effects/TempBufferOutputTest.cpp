// 仮想バッファ出力 through the render service: the object is never drawn into the frame, its image is
// found by later objects of the frame as "tempbuffer", and the cache's budget still applies.

#include "DrawingFixture.h"
#include "effects/MaskFilter.h"
#include "render/ResourceCache.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class TempBufferOutputTest : public Drawing {
protected:
    // An object that shows what "tempbuffer" holds when it is drawn (nothing when it is empty) at X, and
    // records the buffer it found.
    std::shared_ptr<Edit::Object> addReader(std::int32_t layer, double x,
                                            std::shared_ptr<Media::ResourceBuffer>* found) {
        auto reader = addObject(layer, uniform(1, 1, {0, 0, 0, 0}));
        setNumber(*reader, L"X", x);
        inputs.back()->onInput = [found](Render::RenderSection& section) -> std::unique_ptr<Media::ResourceBuffer> {
            std::shared_ptr<Media::ResourceBuffer> buffer = section.resourceCache->find("tempbuffer");
            *found = buffer;
            return buffer ? buffer->clone() : nullptr;
        };
        return reader;
    }
};

TEST_F(TempBufferOutputTest, LaterObjectsReadTheImageThatWasNotDrawn) {
    const Image first = columns();
    // Half transparent: the reused buffer takes it as it is, not over the first image.
    const Image second = uniform(4, 2, {0.5f, 0.25f, 0, 0.5f});
    addObject(0, first, L"仮想バッファ出力");
    std::shared_ptr<Media::ResourceBuffer> seen1, seen2;
    addReader(1, -20, &seen1);
    addObject(2, second, L"仮想バッファ出力");
    addReader(3, 20, &seen2);
    const Image frame = renderFrame();
    // Nothing at the centre, where the buffered objects would stand; each reader shows the image
    // buffered last before it.
    Image expected = placedOver(backgroundImage(), first, 10, 17);
    expected = placedOver(expected, second, 50, 17);
    EXPECT_TRUE(imagesMatch(frame, expected, kHalfRelative));
    ASSERT_NE(seen1, nullptr);
    EXPECT_EQ(seen1, seen2) << "an image of the same size reuses the buffer";
}

TEST_F(TempBufferOutputTest, AnImageOverTheBudgetIsNotKept) {
    render.reset();
    Render::RenderVideoWorker::Settings settings;
    settings.temporaryImageBudget = 16;
    render = std::make_unique<Render::RenderService>(edit(), settings);
    addObject(0, uniform(8, 8, {1, 1, 1, 1}), L"仮想バッファ出力");
    std::shared_ptr<Media::ResourceBuffer> seen;
    addReader(1, 0, &seen);
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative));
    EXPECT_EQ(seen, nullptr);
}

// A later object's mask chosen as the virtual buffer takes the buffered image through its own mask row:
// white on the left keeps that half of the object, black on the right clears the rest.
TEST_F(TempBufferOutputTest, ALaterMaskReadsTheBufferedImage) {
    const Image halves = picture(8, 4, [](std::uint32_t x, std::uint32_t) {
        return x < 4 ? Px{1, 1, 1, 1} : Px{0, 0, 0, 1};
    });
    addObject(0, halves, L"仮想バッファ出力");
    auto mask = std::dynamic_pointer_cast<Effect::MaskFilter>(make(Effect::MaskFilter::registryName));
    ASSERT_NE(mask, nullptr);
    mask->mask.setFilePath(L"*tempbuffer");
    mask->fitImage.value = 1;
    const Px colour = {0.5f, 0.25f, 1, 1};
    addObject(1, uniform(8, 4, colour), L"標準描画", {mask});
    const Image kept = picture(8, 4, [&](std::uint32_t x, std::uint32_t) { return x < 4 ? colour : Px{0, 0, 0, 0}; });
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), kept, 28, 16), kHalfRelative));
}

// The object is not on screen: even as the focus object, with a filter that offers a point of its own, it
// shows no anchors; the same object drawn by 標準描画 does.
TEST_F(TempBufferOutputTest, TheBufferedObjectShowsNoAnchors) {
    struct Case {
        const char* name;
        const wchar_t* output;
        bool shown;
    };
    for (const Case& c : {Case{"drawn by 標準描画", L"標準描画", true}, Case{"buffered", L"仮想バッファ出力", false}}) {
        SCOPED_TRACE(c.name);
        auto object = addObject(0, columns(), c.output, {make(L"斜めクリッピング")});
        edit().setFocusObject(object);
        std::size_t own = 0;
        Anchor::AnchorControl control;
        editPreviewAnchors(control);
        for (const Anchor::AnchorItem& item : control.anchors.items) own += item.object == object ? 1 : 0;
        EXPECT_EQ(own > 0, c.shown) << own << " anchors of the object";
        scene().detachObject(*object);
        refreshLanes();
    }
}

}  // namespace
