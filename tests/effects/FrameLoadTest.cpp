// フレームバッファ through the render service: the frame drawn so far becomes the object's image, opaque
// or with its alpha, and the frame is cleared after it was taken when asked.

#include "DrawingFixture.h"
#include "effect/EffectItemCheck.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class FrameLoadTest : public Drawing {
protected:
    // An object that shows the frame buffer, moved 20 pixels to the right.
    void addFrameObject(std::int32_t layer, bool keepAlpha, bool clear) {
        auto object = scene().createEmptyObject(layer, 0, 99);
        object->effects.push_back(make(L"フレームバッファ"));
        object->effects.push_back(make(L"標準描画"));
        for (Effect::EffectItem* item : object->effects[0]->items) {
            auto* check = dynamic_cast<Effect::EffectItemCheck*>(item);
            if (!check) continue;
            if (item->name == L"アルファチャンネルを維持") check->value = keepAlpha;
            if (item->name == L"フレームバッファをクリア") check->value = clear;
        }
        setNumber(*object, L"X", 20);
        refreshLanes();
    }
};

TEST_F(FrameLoadTest, TheFrameSoFarIsDrawnAgain) {
    struct Case {
        const char* name;
        Px background;
        bool keepAlpha, clear;
    };
    const Case cases[] = {
        {"opaque background", {0.25f, 0.75f, 0.5f, 1}, true, false},
        // Where nothing was drawn the opaque copy is black, alpha 1.
        {"alpha dropped over transparent", {0, 0, 0, 0}, false, false},
        {"alpha kept over transparent", {0, 0, 0, 0}, true, false},
        // The copy lands on a cleared frame: its left 20 columns stay transparent.
        {"frame cleared", {0.25f, 0.75f, 0.5f, 1}, true, true},
    };
    const Image picture = columns();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        scene().background = c.background;
        addObject(0, picture);
        addFrameObject(1, c.keepAlpha, c.clear);
        const Image drawn = placedOver(uniform(kWidth, kHeight, c.background), picture, 30, 17);
        Image copy = drawn;
        if (!c.keepAlpha) {
            for (std::uint32_t y = 0; y < kHeight; ++y)
                for (std::uint32_t x = 0; x < kWidth; ++x) {
                    const Px p = pixelOf(drawn, x, y);
                    copy.set(x, y, p[0], p[1], p[2], 1);
                }
        }
        const Image under = c.clear ? uniform(kWidth, kHeight, {0, 0, 0, 0}) : drawn;
        EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(under, copy, 20, 0), kHalfRelative));
    }
}

}  // namespace
