// オフスクリーン描画 through the render service: the filters after it see the object placed in a
// transparent frame-sized image, and the output copies that image into the frame with the object's
// transparency.

#include "DrawingFixture.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class TempDrawTest : public Drawing {};

TEST_F(TempDrawTest, LaterFiltersWorkInFrameCoordinates) {
    const Image transparent = uniform(kWidth, kHeight, {0, 0, 0, 0});
    // X 10 and a quarter turn: the turned 2 × 4 columns stand at (41, 16).
    const Image placed = placedOver(transparent, turnedColumns(), 41, 16);
    struct Case {
        const char* name;
        int offscreenPasses;
        double transparency;
    };
    for (const Case& c : {Case{"one pass", 1, 0}, Case{"a second pass hands the image on", 2, 0},
                          Case{"the copy keeps the object's transparency", 1, 50}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<Effect::EffectBase>> filters;
        for (int i = 0; i < c.offscreenPasses; ++i) filters.push_back(make(L"オフスクリーン描画"));
        Image seen;
        filters.push_back(std::make_shared<WatchFilter>(
            [&](Media::ResourceBuffer& image, Render::RenderSection&) { seen = MediaTest::readImage(image); }));
        auto object = addObject(0, columns(), L"標準描画", filters);
        setNumber(*object, L"X", 10);
        setNumber(*object, L"Z軸回転", 90);
        setNumber(*object, L"透明度", c.transparency);
        const Image frame = renderFrame();
        EXPECT_TRUE(imagesMatch(seen, placed, kHalfRelative)) << "what the later filter sees";
        EXPECT_TRUE(
            imagesMatch(frame, placedOver(backgroundImage(), turnedColumns(), 41, 16, float(1 - c.transparency * 0.01)),
                        kHalfRelative));
        scene().detachObject(*object);
        refreshLanes();
    }
}

}  // namespace
