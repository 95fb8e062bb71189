// カメラ制御オプション through the render service: an object set to face the camera keeps the placement of the
// グループ制御 or 画像合成(オブジェクト) it stands under; only its own turn is replaced by the facing one. The
// default camera looks straight at the frame, so the facing object lands exactly where the plain one does.

#include "DrawingFixture.h"
#include "effects/CameraOption.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class CameraOptionTest : public Drawing {
protected:
    // カメラ制御 on layer 0, the control on layer 1 (moved 10 right, at 150 %), a 4 × 4 square on layer 2.
    std::shared_ptr<Effect::CameraOption> squareUnder(const wchar_t* control) {
        auto camera = scene().createEmptyObject(0, 0, 99);
        camera->effects.push_back(make(L"カメラ制御"));
        auto placing = scene().createEmptyObject(1, 0, 99);
        placing->effects.push_back(make(control));
        if (placing->effects[0]->kind == Effect::EffectBase::kInput) {
            // 画像合成(オブジェクト) is an input that gathers the layer below and is drawn by its output.
            placing->effects.push_back(make(L"標準描画"));
            placing->effects[0]->getLayerRange()->value = 1;
            placing->controlsLayers = 1;
        }
        setNumber(*placing, L"X", 10, placing->effects.size() - 1);
        setNumber(*placing, L"拡大率", 150, placing->effects.size() - 1);
        auto option = std::dynamic_pointer_cast<Effect::CameraOption>(make(L"カメラ制御オプション"));
        addObject(2, uniform(4, 4, {1, 0, 0, 1}), L"標準描画", {option});
        return option;
    }
};

TEST_F(CameraOptionTest, AFacingObjectKeepsThePlacementOfItsGroupOrComposite) {
    for (const wchar_t* control : {L"グループ制御", L"画像合成(オブジェクト)"}) {
        SCOPED_TRACE(System::wideToUtf8(control));
        scene().clear();
        auto option = squareUnder(control);
        const Image plain = renderFrame();
        // The control's placement shows: the square grown from its 16 pixels of red towards 36 (the camera's
        // perspective of the group takes a little), its centre about 10 right of the frame's.
        float area = 0, moment = 0;
        for (std::uint32_t y = 0; y < plain.height; ++y)
            for (std::uint32_t x = 0; x < plain.width; ++x) {
                const float share = (plain.at(x, y)[0] - background[0]) / (1 - background[0]);
                area += share;
                moment += share * (static_cast<float>(x) + 0.5f);
            }
        ASSERT_GT(area, 28);
        ASSERT_NEAR(moment / area, 42, 1);
        option->orientation.value = Effect::CameraOption::kFaceCamera;
        EXPECT_TRUE(imagesMatch(renderFrame(), plain, kHalfRelative));
    }
}

}  // namespace
