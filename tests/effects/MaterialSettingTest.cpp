// 材質設定(カメラ制御) through the render service: the 光沢度 of a grey square lit head-on by 並行光源 sharpens its
// highlight up to a mirror at 100, and at no 光沢度 does the lighting write NaN or infinity into the frame,
// which a ぼかし after the camera would spread over its whole radius.

#include <cmath>

#include "DrawingFixture.h"
#include "effects/CameraLight.h"
#include "effects/FixedMovement.h"
#include "effects/MaterialSetting.h"

namespace {

using namespace DrawTest;

class MaterialSettingTest : public Drawing {
protected:
    // カメラ制御 over layer 1 only, 並行光源 100 from the camera's side, 環境光 0, and a grey square on layer 1
    // with 材質設定.
    std::shared_ptr<Effect::MaterialSetting> addLitSquare() {
        auto camera = scene().createEmptyObject(0, 0, 99);
        camera->effects.push_back(make(L"カメラ制御"));
        camera->effects[0]->getLayerRange()->value = 1;
        camera->effects.push_back(make(L"並行光源(カメラ制御)"));
        dynamic_cast<Effect::CameraLight&>(*camera->effects.back()).brightness.setValue(100, 0);
        camera->effects.push_back(make(L"環境光(カメラ制御)"));
        setNumber(*camera, L"明るさ", 0, 2);
        auto material = std::dynamic_pointer_cast<Effect::MaterialSetting>(make(L"材質設定(カメラ制御)"));
        addObject(1, uniform(16, 16, {0.5f, 0.5f, 0.5f, 1}), L"標準描画", {material});
        return material;
    }
};

TEST_F(MaterialSettingTest, NoShininessPutsANonFiniteValueIntoTheFrame) {
    auto material = addLitSquare();
    // A ぼかし 範囲 4 over the frame after the camera's range.
    auto blur = scene().createEmptyObject(2, 0, 99);
    blur->effects.push_back(make(L"フィルタオブジェクト"));
    blur->effects.push_back(make(L"ぼかし"));
    setNumber(*blur, L"範囲", 4);
    refreshLanes();

    for (const double shininess : {0.0, 70.0, 99.0, 100.0}) {
        SCOPED_TRACE(shininess);
        material->shininess.setValue(shininess, 0);
        const Image frame = renderFrame();
        ASSERT_EQ(frame.width, kWidth);
        int bad = 0;
        for (std::uint32_t y = 0; y < frame.height; ++y)
            for (std::uint32_t x = 0; x < frame.width; ++x)
                for (int c = 0; c < 4; ++c) bad += std::isfinite(frame.at(x, y)[c]) ? 0 : 1;
        EXPECT_EQ(bad, 0);
        // The lit centre: at least the diffuse share of the grey, no black hole.
        EXPECT_GT(frame.at(kWidth / 2, kHeight / 2)[0], 0.4f);
    }
}

// A script may give any 光沢度: below 0 it is 0 (not the mark of a pixel without a surface, which left the
// object out of the lighting altogether), above 100 it is 100, and no number is the neutral 70.
TEST_F(MaterialSettingTest, ScriptShininessBeyondTheRangeStaysWithinIt) {
    auto material = addLitSquare();
    refreshLanes();
    const Effect::MovementBase* constant = material->shininess.movement();
    struct Case {
        const char* name;
        double script, same;
    };
    const Case cases[] = {{"below 0", -50, 0},
                          {"minus infinity", -HUGE_VAL, 0},
                          {"above 100", 500, 100},
                          {"infinite", HUGE_VAL, 100},
                          {"no number", std::nan(""), 70}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        material->shininess.setValue(c.same, 0);
        const Image expected = renderFrame();
        const FilterTest::FixedMovement script(c.script);
        material->shininess.assignMovement(script);
        EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(), expected, GpuTest::kHalfRelative));
        material->shininess.assignMovement(*constant);
    }
}

}  // namespace
