// Every video filter of the catalogue on an image of no size (an object with nothing to draw): the filter
// hands the empty image back instead of failing the object's frame over a texture of no width.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effects/FilterFixture.h"
#include "system/Utf8.h"

namespace {

// The filters whose rules give something else than the empty image back.
struct OwnRule {
    const wchar_t* key;
    const char* why;
    bool noImage;  // true: the object ends with no image; false: left out of this check
};
const OwnRule kOwnRules[] = {
    {L"極座標変換", "a ring without width shows nothing of the image, and an empty image makes no ring", true},
    {L"オフスクリーン描画", "draws the object into a frame-sized image, so it needs the frame and makes an image",
     false},
    {L"スクリプト制御", "the user's script decides the image (it may draw one from nothing); none on a script error",
     false},
};

const OwnRule* ownRule(const std::wstring& key) {
    for (const OwnRule& rule : kOwnRules) {
        if (key == rule.key) return &rule;
    }
    return nullptr;
}

TEST(EmptyImageFilters, EveryVideoFilterHandsAnEmptyImageBack) {
    Effect::EffectService& registry = FilterTest::registry();
    // A key that names no video filter would leave that filter's rule unchecked.
    for (const OwnRule& rule : kOwnRules) {
        Effect::EffectDefine* define = registry.tryFindEffect(rule.key);
        ASSERT_NE(define, nullptr) << System::wideToUtf8(rule.key);
        EXPECT_EQ(define->prototype->kind, Effect::EffectBase::kFilter) << System::wideToUtf8(rule.key);
    }
    int checked = 0;
    for (Effect::EffectDefine* define : registry.getSortedEffectDefines()) {
        const Effect::EffectBase& prototype = *define->prototype;
        if (prototype.kind != Effect::EffectBase::kFilter || (prototype.media & Effect::EffectBase::kVideo) == 0)
            continue;
        SCOPED_TRACE(System::wideToUtf8(define->getName()));
        std::shared_ptr<Effect::EffectBase> filter = registry.createEffect(define->getName());
        ASSERT_NE(filter, nullptr);
        Render::RenderSection section;
        const OwnRule* rule = ownRule(define->getName());
        if (rule && !rule->noImage) continue;
        if (rule) {
            SCOPED_TRACE(rule->why);
            std::unique_ptr<Media::ResourceBuffer> out;
            EXPECT_NO_THROW(filter->filterVideo(out, section, std::make_unique<Media::ResourceBuffer>(0, 0)));
            EXPECT_EQ(out, nullptr);
        } else {
            EXPECT_NO_THROW(FilterTest::expectEmptyImagePassesThrough(*filter, section));
        }
        ++checked;
    }
    // The catalogue holds dozens of video filters; a registry that yields none would make this pass idly.
    EXPECT_GT(checked, 20);
}

}  // namespace
