// 環境光(カメラ制御) through the render service: alone under カメラ制御 it multiplies every lit surface by its
// colour times its 明るさ and leaves the background.

#include "DrawingFixture.h"
#include "effects/CameraLightAmbient.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class CameraLightAmbientTest : public Drawing {};

TEST_F(CameraLightAmbientTest, AloneItMultipliesEveryLitSurfaceByItsColourAndBrightness) {
    struct Case {
        const char* name;
        double brightness;
        std::uint32_t colour;
        Px expected;  // of a (0.5, 1, 0.25) surface
    };
    const Case cases[] = {
        {"white at 50", 50, 0xffffff, {0.25f, 0.5f, 0.125f, 1}},
        {"blue-violet at 100", 100, 0x8000ff, {0.5f * 128 / 255, 0, 0.25f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        auto camera = scene().createEmptyObject(0, 0, 99);
        camera->effects.push_back(make(L"カメラ制御"));
        camera->effects.push_back(make(L"環境光(カメラ制御)"));
        auto& ambient = dynamic_cast<Effect::CameraLightAmbient&>(*camera->effects.back());
        ambient.brightness.setValue(c.brightness, 0);
        ambient.color.setRgb(c.colour);
        addObject(1, uniform(8, 8, {0.5f, 1, 0.25f, 1}));
        EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), uniform(8, 8, c.expected), 28, 14),
                                kHalfRelative));
    }
}

}  // namespace
