// The effect base: instance numbers, flags, the operations whose base behaviour throws, and copying the
// items of one instance into another.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemText.h"

namespace {

using ::testing::HasSubstr;

// Exercises the shared behaviour of effects through a small concrete effect with a number, a check
// and a text item. Each item is handed the effect's own items list when it is constructed, so
// declaration order becomes list order, and the copy tests alter that list to build sources that
// must be refused. Instance numbers come from one counter for the whole process, so a test reads
// the counter before it creates anything. The last test covers the output view, whose values and
// shared pointers are copied and moved.
class Sample : public EffectTest::PlainEffect {
public:
    // The name can be replaced so that a test can build an effect with identical items that still
    // counts as a different effect.
    explicit Sample(const wchar_t* effectName = kName) : PlainEffect(effectName) {}
    static constexpr const wchar_t* kName = L"色調補正";

    // Tests index this list directly: brightness is 0, saturate 1 and text 2. An item inserted
    // among them shifts those positions and breaks the size check of 3.
    Effect::EffectItemNumber brightness{items, L"明るさ", 100, 0, 200, 0.01};
    Effect::EffectItemCheck saturate{items, L"飽和する", false};
    Effect::EffectItemText text{items, L"テキスト"};
};

// Made before main: the first effect of the process.
const Sample firstOfProcess;

TEST(EffectBase, InstanceNumbersCountEveryInstance) {
    EXPECT_EQ(firstOfProcess.instanceNumber, 1u);
    // Other tests may already have created effects, so the expected numbers are relative. Peeking
    // takes no number: a still receives next itself, and the instance made from it receives next +
    // 1.
    const std::uint64_t next = Effect::EffectBase::peekNextInstanceNumber();
    Sample a;
    const auto b = a.newInstance();
    EXPECT_EQ(a.instanceNumber, next);
    EXPECT_EQ(b->instanceNumber, next + 1);
}

TEST(EffectBase, FlagsStartClearAndItemsKeepDeclarationOrder) {
    Sample effect;
    // The braced list compiles only while all these flags have the same type; a flag of another
    // type needs its own check.
    for (std::uint8_t flag : {effect.displayHide, effect.displayLock, effect.disable, effect.filterObjectUsable,
                              effect.readsFrame, effect.objectOption, effect.changed}) {
        EXPECT_EQ(flag, 0);
    }
    ASSERT_EQ(effect.items.size(), 3u);
    EXPECT_EQ(effect.items[0], &effect.brightness);
    EXPECT_EQ(effect.items[2], &effect.text);
    // The list holds pointers to the members themselves, so a lookup by name yields the member's
    // address, and an unknown name yields null, not an exception.
    EXPECT_EQ(effect.findItem(L"飽和する"), &effect.saturate);
    EXPECT_EQ(effect.findItem(L"無い"), nullptr);
    EXPECT_EQ(effect.getDisplayName(), L"色調補正") << "without a language file";
}

TEST(EffectBase, UnimplementedOperationsThrowWithTheirPlace) {
    Sample effect;
    // The render records are never read by the base operations; any storage stands in for them.
    alignas(64) unsigned char storage[512] = {};
    auto& section = *reinterpret_cast<Render::RenderSection*>(storage);
    auto& frame = *reinterpret_cast<Media::RenderBuffer*>(storage);
    auto& audio = *reinterpret_cast<Media::AudioBuffer*>(storage);
    auto& scene = *reinterpret_cast<const Edit::Scene*>(storage);
    auto& event = *reinterpret_cast<Anchor::AnchorEvent*>(storage);
    // Empty holders of buffer types this test cannot complete: built in place and never destroyed (an
    // empty holder owns nothing).
    alignas(std::unique_ptr<int>) unsigned char imageStorage[sizeof(std::unique_ptr<int>)];
    alignas(std::unique_ptr<int>) unsigned char blockStorage[sizeof(std::unique_ptr<int>)];
    // A local std::unique_ptr would run its destructor at the end of the test, and its default
    // deleter has to see the complete type.
    auto& image = *new (imageStorage) std::unique_ptr<Media::ResourceBuffer>();
    auto& block = *new (blockStorage) std::unique_ptr<Media::AudioBuffer>();
    Effect::OutputView view;
    double sceneTime = 0;
    // place is searched for in the exception text, so it has to match the qualified name reported
    // by the operation.
    struct Case {
        const char* place;
        std::function<void()> call;
    };
    // The lambdas only capture here. The operations run inside the loop's try block, where each
    // exception is caught separately.
    const Case cases[] = {
        {"Effect::EffectBase::inputVideo", [&] { effect.inputVideo(image, section); }},
        {"Effect::EffectBase::outputVideo", [&] { effect.outputVideo(section, frame, std::move(image)); }},
        {"Effect::EffectBase::getOutputView", [&] { effect.getOutputView(view, section); }},
        {"Effect::EffectBase::setOutputView", [&] { effect.setOutputView(view, section); }},
        {"Effect::EffectBase::filterVideo", [&] { effect.filterVideo(image, section, std::move(image)); }},
        {"Effect::EffectBase::inputAudio", [&] { effect.inputAudio(block, section); }},
        {"Effect::EffectBase::outputAudio", [&] { effect.outputAudio(section, audio, std::move(block)); }},
        {"Effect::EffectBase::filterAudio", [&] { effect.filterAudio(block, section, std::move(block)); }},
        {"Effect::EffectBase::getLayerRange", [&] { effect.getLayerRange(); }},
        {"Effect::EffectBase::getWaveformPosition", [&] { effect.getWaveformPosition(section); }},
        {"Effect::EffectBase::getReferenceSceneTime", [&] { effect.getReferenceSceneTime(scene, 0, sceneTime); }},
        {"Effect::EffectBase::anchorEvent", [&] { effect.anchorEvent(event); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // ADD_FAILURE records the problem and lets the loop go on, so one operation that fails
            // to throw does not hide the rest.
            ADD_FAILURE() << c.place << " did not throw";
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr("not implement.")) << c.place;
            EXPECT_THAT(e.what(), HasSubstr(c.place));
        }
    }
    // The quiet operations do nothing and answer "none".
    EXPECT_NO_THROW(effect.preInputVideo(section));
    EXPECT_NO_THROW(effect.controlVideo(section));
    EXPECT_NO_THROW(effect.createAnchor(section, 1, 1));
    EXPECT_EQ(effect.getReferenceScene(), -1);
    Effect::ItemCommandRequest request;
    EXPECT_FALSE(effect.itemCommand(request));
    // Starts as a real, empty vector so that the null seen afterwards proves the call cleared the
    // pointer.
    std::shared_ptr<const std::vector<std::uint16_t>> waveform = std::make_shared<std::vector<std::uint16_t>>();
    effect.getWaveformBuffer(waveform);
    EXPECT_EQ(waveform, nullptr);
}

TEST(EffectBase, SetItemDataCopiesValuesAndFoldedFlags) {
    Sample source, target;
    source.brightness.setValue(150, 0);
    source.saturate.value = 1;
    source.saturate.folded = 1;
    source.text.text = L"abc";
    // The target is left as constructed until this call, so the matches below come from the copy.
    target.setItemData(source);
    EXPECT_TRUE(target.brightness.equals(source.brightness));
    EXPECT_EQ(target.saturate.value, 1);
    // The folded state is stored beside the value, so a copy that handled values alone would miss
    // it.
    EXPECT_EQ(target.saturate.folded, 1);
    EXPECT_EQ(target.text.text, L"abc");
}

TEST(EffectBase, SetItemDataRefusesOtherEffectsAndChangesNothing) {
    Sample target;
    target.brightness.setValue(42, 0);
    // Taken once and compared once at the very end, so a single check covers all three refused
    // copies. The target holds 42 and every source holds 7, so a leaked copy would show.
    const std::string before = target.brightness.toString();

    Sample other(L"別の効果");
    other.brightness.setValue(7, 0);
    try {
        // Both effects have the same three items, which leaves the name as the only reason to
        // refuse.
        target.setItemData(other);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("different effect."));
        EXPECT_THAT(e.what(), HasSubstr("Effect::EffectBase::setItemData"));
    }

    // Same effect, but a script header that changed its items.
    Sample longer;
    // Constructing the item with longer.items adds it there, giving four items against the
    // target's three while the name still matches.
    Effect::EffectItemCheck extra(longer.items, L"追加", true);
    longer.brightness.setValue(7, 0);
    try {
        target.setItemData(longer);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("different number of items."));
    }

    // Same count, but another kind in the middle: refused before anything is copied.
    Sample reordered;
    // Position 1 now holds a text where the target has a check, while position 0 still matches.
    // Copying item by item and checking on the way would already have written 7 into the target's
    // brightness.
    reordered.items[1] = &reordered.text;
    reordered.brightness.setValue(7, 0);
    EXPECT_ANY_THROW(target.setItemData(reordered));
    EXPECT_EQ(target.brightness.toString(), before);
}

TEST(OutputView, CopyMoveAndBlendMode) {
    Effect::OutputView view;
    view.values[Effect::OutputView::kAlpha] = 1;
    view.setBlendMode(30);
    view.pointers[0] = std::make_shared<int>(5);
    Effect::OutputView copy = view;
    EXPECT_EQ(copy.blendMode(), 30u);
    // Copying a view shares the pointed-to object: view and copy are the two owners.
    EXPECT_EQ(view.pointers[0].use_count(), 2);
    Effect::OutputView moved = std::move(view);
    EXPECT_EQ(view.pointers[0], nullptr);
    EXPECT_EQ(moved.values[Effect::OutputView::kAlpha], 1.0f);
    // Still two owners, copy and moved: the move handed over the reference and left the source
    // null.
    EXPECT_EQ(moved.pointers[0].use_count(), 2);
}

}  // namespace
