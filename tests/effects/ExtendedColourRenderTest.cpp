// 拡張色設定 through the render service: every colour a render reads goes through the setting that follows
// its effect (the render section switches the lookup on for the object). A 図形, a テキスト, a 音声波形表示
// and a filter draw in the setting's colour, the camera's lights (which cannot carry one) in their own; a
// second colour item without a second setting, or a setting behind a gap, leaves the stored colour.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "InputDrawing.h"
#include "effects/BorderFilter.h"
#include "effects/CameraLight.h"
#include "effects/CameraLightAmbient.h"
#include "effects/ColorChangeFilter.h"
#include "effects/DropShadowFilter.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/FigureLoad.h"
#include "effects/FrameLineFilter.h"
#include "effects/MonochromeFilter.h"
#include "effects/TextInput.h"
#include "effects/WaveImageInput.h"
#include "tests/media/TextFixture.h"

namespace {

using namespace DrawTest;

class ExtendedColourRender : public InputDrawing {
protected:
    void SetUp() override {
        InputDrawing::SetUp();
        TextTest::fonts();
    }
    std::shared_ptr<Effect::ExpandedColorFilter> blueSetting() {
        auto setting =
            std::dynamic_pointer_cast<Effect::ExpandedColorFilter>(make(Effect::ExpandedColorFilter::registryName));
        EXPECT_NE(setting, nullptr);
        setting->red.setValue(0, 0);
        setting->green.setValue(0, 0);
        setting->blue.setValue(255, 0);
        return setting;
    }
    // The camera on layer 0 with one light (and whatever follows it), a white square on layer 1.
    template <typename Light>
    Light& litSquare(const wchar_t* light) {
        auto camera = scene().createObject(L"カメラ制御", 0, 0, 99);
        camera->setEffectByName(light);
        EXPECT_THROW(camera->setEffectByName(Effect::ExpandedColorFilter::registryName), std::exception);
        auto& made = dynamic_cast<Light&>(*camera->effects.back());
        made.brightness.setValue(100, 0);
        addObject(1, uniform(8, 8, {1, 1, 1, 1}));
        return made;
    }

    // Pixels whose one channel is above 0.5 and the other two below 0.3 (the background counts as none).
    struct Counts {
        int red = 0, green = 0, blue = 0;
    };
    static Counts dominant(const Image& frame) {
        Counts n;
        for (std::uint32_t y = 0; y < frame.height; ++y)
            for (std::uint32_t x = 0; x < frame.width; ++x) {
                const float* p = frame.at(x, y);
                n.red += p[0] > 0.5f && p[1] < 0.3f && p[2] < 0.3f;
                n.green += p[1] > 0.5f && p[0] < 0.3f && p[2] < 0.3f;
                n.blue += p[2] > 0.5f && p[0] < 0.3f && p[1] < 0.3f;
            }
        return n;
    }
};

TEST_F(ExtendedColourRender, EveryColourOfARenderFollowsTheSettingBehindItsEffect) {
    struct Case {
        const char* name;
        std::function<void()> build;
        bool red, green, blue;  // which colours the frame shows
    };
    const Case cases[] = {
        {"a red 図形 with the setting draws blue",
         [&] { addInput<Effect::FigureLoad>(L"図形", {blueSetting()})->color.setRgb(0xff0000); }, false, false, true},
        {"a red 図形 with a filter between keeps red",
         [&] {
             addInput<Effect::FigureLoad>(L"図形", {make(L"ぼかし"), blueSetting()})->color.setRgb(0xff0000);
         },
         true, false, false},
        {"a red 図形 without the setting stays red",
         [&] { addInput<Effect::FigureLoad>(L"図形")->color.setRgb(0xff0000); }, true, false, false},
        // A disabled setting leaves the lookup off for the object.
        {"a red 図形 with a disabled setting stays red",
         [&] {
             auto setting = blueSetting();
             setting->disable = 1;
             addInput<Effect::FigureLoad>(L"図形", {setting})->color.setRgb(0xff0000);
         },
         true, false, false},
        // A group control's filters work on the objects it holds: its setting drives its own 単色化.
        {"単色化 in a group control with the setting draws blue",
         [&] {
             auto group = scene().createObject(L"グループ制御", 0, 0, 99);
             group->setEffectByName(L"単色化");
             auto& mono = dynamic_cast<Effect::MonochromeFilter&>(*group->effects.back());
             mono.keepLuminance.value = 0;
             mono.color.setRgb(0xff0000);
             group->setEffectByName(Effect::ExpandedColorFilter::registryName);
             auto& setting = dynamic_cast<Effect::ExpandedColorFilter&>(*group->effects.back());
             setting.red.setValue(0, 0);
             setting.green.setValue(0, 0);
             addObject(1, uniform(8, 8, {0.5f, 0.5f, 0.5f, 1}));
         },
         false, false, true},
        // A フィルタオブジェクト's filters work on the frame drawn above it: its setting drives its 単色化.
        {"単色化 in a フィルタオブジェクト with the setting draws blue",
         [&] {
             addObject(0, uniform(8, 8, {0.5f, 0.5f, 0.5f, 1}));
             auto filter = scene().createObject(L"フィルタオブジェクト", 1, 0, 99);
             filter->setEffectByName(L"単色化");
             auto& mono = dynamic_cast<Effect::MonochromeFilter&>(*filter->effects.back());
             mono.keepLuminance.value = 0;
             mono.color.setRgb(0xff0000);
             filter->setEffectByName(Effect::ExpandedColorFilter::registryName);
             auto& setting = dynamic_cast<Effect::ExpandedColorFilter&>(*filter->effects.back());
             setting.red.setValue(0, 0);
             setting.green.setValue(0, 0);
         },
         false, false, true},
        {"テキスト: 文字色 follows the one setting, 影・縁色 keeps its green",
         [&] {
             auto text = addInput<Effect::TextInput>(L"テキスト", {blueSetting()});
             text->text.text = L"■A";
             text->size.setValue(24, 0);
             text->decoration.value = 3;  // 縁取り文字
             text->textColor.setRgb(0xff0000);
             text->decorationColor.setRgb(0x00ff00);
         },
         false, true, true},
        // Without a file the waveform draws the scene's own (silent) mix: a line across the middle.
        {"a red 音声波形表示 with the setting draws blue",
         [&] { addInput<Effect::WaveImageInput>(L"音声波形表示", {blueSetting()})->color.setRgb(0xff0000); }, false,
         false, true},
        {"a red 音声波形表示 without the setting stays red",
         [&] { addInput<Effect::WaveImageInput>(L"音声波形表示")->color.setRgb(0xff0000); }, true, false, false},
        {"単色化 with the setting draws blue",
         [&] {
             auto mono = std::dynamic_pointer_cast<Effect::MonochromeFilter>(make(L"単色化"));
             mono->keepLuminance.value = 0;
             mono->color.setRgb(0xff0000);
             addObject(0, uniform(8, 8, {0.5f, 0.5f, 0.5f, 1}), L"標準描画", {mono, blueSetting()});
         },
         false, false, true},
        // The decorations on a green square: 縁取り's outline and ドロップシャドウ's shadow take the setting's
        // colour, 枠線 keeps the bytes of its own item.
        {"縁取り with the setting outlines in blue",
         [&] {
             auto border = std::dynamic_pointer_cast<Effect::BorderFilter>(make(L"縁取り"));
             border->color.setRgb(0xff0000);
             border->blur.setValue(0, 0);
             addObject(0, uniform(8, 8, {0, 1, 0, 1}), L"標準描画", {border, blueSetting()});
         },
         false, true, true},
        {"ドロップシャドウ with the setting casts a blue shadow",
         [&] {
             auto shadow = std::dynamic_pointer_cast<Effect::DropShadowFilter>(make(L"ドロップシャドウ"));
             shadow->color.setRgb(0xff0000);
             shadow->density.setValue(100, 0);
             shadow->spread.setValue(0, 0);
             shadow->x.setValue(6, 0);
             shadow->y.setValue(6, 0);
             addObject(0, uniform(8, 8, {0, 1, 0, 1}), L"標準描画", {shadow, blueSetting()});
         },
         false, true, true},
        {"枠線 with the setting keeps its red frame",
         [&] {
             auto frame = std::dynamic_pointer_cast<Effect::FrameLineFilter>(make(L"枠線"));
             frame->color.setRgb(0xff0000);
             frame->size.setValue(3, 0);
             addObject(0, uniform(8, 8, {0, 1, 0, 1}), L"標準描画", {frame, blueSetting()});
         },
         true, true, false},
        // A camera object carries no 拡張色設定 (its list takes camera effects only): the lights keep the
        // colour of their own item, through the same lookup as every other colour.
        // A square half blue, half green: the setting makes blue the colour 特定色域変換 converts, so the blue
        // half turns red (the after colour, no second setting) and the green half, its own before colour, stays.
        {"特定色域変換 converts the colour the setting gives",
         [&] {
             auto change = std::dynamic_pointer_cast<Effect::ColorChangeFilter>(make(L"特定色域変換"));
             change->before.setRgb(0x00ff00);
             change->before.noColor = 0;
             change->after.setRgb(0xff0000);
             change->boundary.setValue(0, 0);
             const Image square = picture(8, 8, [](std::uint32_t x, std::uint32_t) {
                 return x < 4 ? Px{0, 0, 1, 1} : Px{0, 1, 0, 1};
             });
             addObject(0, square, L"標準描画", {change, blueSetting()});
         },
         true, true, false},
        {"並行光源 lights in its own red",
         [&] { litSquare<Effect::CameraLight>(L"並行光源(カメラ制御)").color.setRgb(0xff0000); }, true, false, false},
        {"環境光 lights in its own red",
         [&] { litSquare<Effect::CameraLightAmbient>(L"環境光(カメラ制御)").color.setRgb(0xff0000); }, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        c.build();
        refreshLanes();
        const Counts n = dominant(renderFrame());
        EXPECT_EQ(n.red > 0, c.red) << n.red;
        EXPECT_EQ(n.green > 0, c.green) << n.green;
        EXPECT_EQ(n.blue > 0, c.blue) << n.blue;
    }
}

}  // namespace
