// 特定色域変換 and シャープ in a program whose registry lacks クロマキー and ぼかし: each fails only its own
// object ("default effect not found"), and the frame completes with the other objects drawn. The scene
// change's two blurring transitions likewise throw the registry's message to their caller.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "effects/ColorChangeFilter.h"
#include "effects/SceneChange.h"
#include "effects/ShapeFilter.h"
#include "effects/VideoOutput.h"
#include "media/Direct3DService.h"
#include "system/Exception.h"

namespace {

using DrawTest::Image;
using DrawTest::Px;

class FilterPrototypesMissing : public DrawTest::Drawing {
protected:
    static void registerEffects(Effect::EffectService& service) {
        service.registerEffect<Effect::VideoOutput>(Effect::VideoOutput::typeName);
        service.registerEffect<Effect::ColorChangeFilter>(Effect::ColorChangeFilter::typeName);
        service.registerEffect<Effect::ShapeFilter>(Effect::ShapeFilter::typeName);
        service.registerEffect<Effect::SceneChange>(Effect::SceneChange::typeName);
    }
    static void registerMovements(Effect::EffectService& service) { service.registerBuiltinMovements(); }

    void SetUp() override {
        Drawing::SetUp();
        registry.reset();
        registry.emplace(Effect::EffectService::Catalogue{&registerMovements, &registerEffects});
    }
};

TEST_F(FilterPrototypesMissing, EachFilterFailsOnlyItsObject) {
    for (const wchar_t* name : {Effect::ColorChangeFilter::registryName, Effect::ShapeFilter::registryName}) {
        SCOPED_TRACE(System::wideToUtf8(name));
        auto filter = make(name);
        ASSERT_TRUE(filter);
        if (auto* change = dynamic_cast<Effect::ColorChangeFilter*>(filter.get())) change->before.noColor = 0;

        // Called directly, the filter throws the registry's message; 特定色域変換 also without 境界補正,
        // whose pass makes the key map itself.
        auto* change = dynamic_cast<Effect::ColorChangeFilter*>(filter.get());
        for (const double boundary : change ? std::vector<double>{1, 0} : std::vector<double>{0}) {
            SCOPED_TRACE(boundary);
            if (change) change->boundary.setValue(boundary, 0);
            Render::RenderSection section;
            std::unique_ptr<Media::ResourceBuffer> out;
            try {
                filter->filterVideo(out, section, MediaTest::makeBuffer(DrawTest::uniform(2, 2, {1, 0, 0, 1})));
                ADD_FAILURE() << "no exception";
            } catch (const std::exception& e) {
                EXPECT_NE(std::string(e.what()).find("default effect not found"), std::string::npos) << e.what();
            }
        }

        // Rendered: the failing object is left out, the object above it is drawn.
        scene().clear();
        const Px red = {1, 0, 0, 1}, blue = {0, 0, 1, 1};
        addObject(0, DrawTest::uniform(4, 4, red), L"標準描画", {filter});
        auto kept = addObject(1, DrawTest::uniform(4, 4, blue));
        setNumber(*kept, L"X", 20);
        const Image frame = renderFrame();
        ASSERT_EQ(frame.width, kWidth);
        EXPECT_EQ(DrawTest::pixelOf(frame, kWidth / 2 + 20, kHeight / 2), blue);
        EXPECT_EQ(DrawTest::pixelOf(frame, kWidth / 2, kHeight / 2), background);
    }
}

TEST_F(FilterPrototypesMissing, TheBlurringSceneChangesThrowTheRegistrysMessage) {
    auto effect = std::dynamic_pointer_cast<Effect::SceneChange>(make(Effect::SceneChange::registryName));
    ASSERT_NE(effect, nullptr);
    Media::RenderBuffer frame;
    frame.createTexture2D(4, 4);
    std::unique_ptr<Media::ResourceBuffer> before = MediaTest::makeBuffer(DrawTest::uniform(4, 4, {1, 0, 0, 1}));
    for (const wchar_t* name : {L"放射ブラー", L"ぼかし"}) {
        const auto rows = Effect::SceneChange::transitions();
        const auto row =
            std::find_if(rows.begin(), rows.end(), [name](const auto& r) { return std::wstring(r.name) == name; });
        ASSERT_NE(row, rows.end());
        // Both sides of the switch from the before to the after image.
        for (const float t : {0.25f, 0.75f}) {
            SCOPED_TRACE(System::wideToUtf8(name) + " at " + std::to_string(t));
            Effect::SceneChange::SceneChangeParams p;
            p.effect = effect.get();
            p.resource = effect->sharedResource();
            p.before = before.get();
            p.frame = &frame;
            p.t = t;
            try {
                row->kernel(p);
                ADD_FAILURE() << "no exception";
            } catch (const std::exception& e) {
                const std::string text = e.what();
                EXPECT_NE(text.find("default effect not found"), std::string::npos) << text;
                EXPECT_NE(text.find("Effect::EffectService::getDefaultEffect"), std::string::npos) << text;
            }
        }
    }
}

}  // namespace
