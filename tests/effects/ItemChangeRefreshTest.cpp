// The effects whose notify items change what the setting window shows: a changed item raises the closing
// edit section's refresh flags, every other request leaves the section as it is.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditSection.h"
#include "effects/CameraLight.h"
#include "effects/DisplacementFilter.h"
#include "effects/EdgeFilter.h"
#include "effects/ImageComposite.h"
#include "effects/SceneChange.h"

namespace {

class TestSection : public Edit::EditSection {
public:
    TestSection() : EditSection(nullptr, nullptr) {}

    // The names of the flags that are raised.
    std::vector<std::string> raised() const {
        const std::pair<const char*, std::uint8_t> flags[] = {
            {"refreshLanes", refreshLanes},
            {"rebuildSetting", rebuildSetting},
            {"resetSettingSection", resetSettingSection},
            {"refreshSettingValues", refreshSettingValues},
            {"refreshTimeSetting", refreshTimeSetting},
            {"refreshColorSetting", refreshColorSetting},
            {"refreshTextSetting", refreshTextSetting},
            {"notifyObjectUpdated", notifyObjectUpdated},
            {"notifyLayerUpdated", notifyLayerUpdated},
            {"notifySceneChanged", notifySceneChanged},
            {"notifyFocusChanged", notifyFocusChanged},
            {"notifyCursorFrame", notifyCursorFrame},
            {"notifyCursorLayer", notifyCursorLayer},
        };
        std::vector<std::string> names;
        for (const auto& [name, value] : flags) {
            if (value) names.push_back(name);
        }
        return names;
    }
};

const std::vector<std::string> kSettingRefresh = {"refreshLanes", "rebuildSetting", "refreshSettingValues",
                                                  "notifyObjectUpdated"};

struct Case {
    const char* name;
    // The effect and its item whose change is sent.
    std::function<std::pair<std::shared_ptr<Effect::EffectBase>, Effect::EffectItem*>()> make;
    bool handled;  // what itemCommand answers for the changed item
    std::vector<std::string> flags;
};

template <class T, class Item>
std::function<std::pair<std::shared_ptr<Effect::EffectBase>, Effect::EffectItem*>()> itemOf(Item T::*member) {
    return [member] {
        auto effect = std::make_shared<T>();
        Effect::EffectItem* item = &((*effect).*member);
        return std::pair<std::shared_ptr<Effect::EffectBase>, Effect::EffectItem*>(effect, item);
    };
}

const Case kCases[] = {
    {"シーンチェンジ 種類", itemOf(&Effect::SceneChange::type), true, kSettingRefresh},
    {"並行光源 影を付ける",
     itemOf(&Effect::CameraLight::shadow),
     true,
     {"rebuildSetting", "refreshTimeSetting", "refreshColorSetting", "refreshTextSetting"}},
    {"画像合成 画像", itemOf(&Effect::ImageComposite::image), true, kSettingRefresh},
    {"エッジ抽出 輝度エッジを抽出", itemOf(&Effect::EdgeFilter::luminanceEdges), true, kSettingRefresh},
    {"エッジ抽出 透明度エッジを抽出", itemOf(&Effect::EdgeFilter::alphaEdges), true, kSettingRefresh},
    // Raises the flags but leaves the request to the caller.
    {"ディスプレイスメントマップ 変形方法", itemOf(&Effect::DisplacementFilter::method), false, kSettingRefresh},
};

TEST(ItemChangeRefresh, AChangedItemRaisesTheFlagsOfItsEffect) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto [effect, item] = c.make();
        ASSERT_TRUE(item->notifyOnChange) << "the item's change never reaches the effect";

        TestSection section;
        Effect::ItemCommandRequest request;
        request.kind = Effect::ItemCommandRequest::ItemChanged;
        request.section = &section;
        request.effect = effect;
        request.item = item;
        EXPECT_EQ(effect->itemCommand(request), c.handled);
        EXPECT_EQ(section.raised(), c.flags);

        // Another request raises nothing and is not handled.
        TestSection untouched;
        request.section = &untouched;
        request.kind = Effect::ItemCommandRequest::FileDropped;
        EXPECT_FALSE(effect->itemCommand(request));
        EXPECT_TRUE(untouched.raised().empty());

        // Without a section (nothing to raise) the change is still answered.
        request.kind = Effect::ItemCommandRequest::ItemChanged;
        request.section = nullptr;
        EXPECT_EQ(effect->itemCommand(request), c.handled);
    }
}

// The check cleared by the other shows in the window: the flags come with the clearing.
TEST(ItemChangeRefresh, EdgeChecksStayExclusiveAndShowIt) {
    Effect::EdgeFilter edge;
    edge.alphaEdges.value = 1;  // both on: the one just turned on wins
    TestSection section;
    Effect::ItemCommandRequest request;
    request.kind = Effect::ItemCommandRequest::ItemChanged;
    request.section = &section;
    request.item = &edge.alphaEdges;
    EXPECT_TRUE(edge.itemCommand(request));
    EXPECT_EQ(edge.luminanceEdges.value, 0);
    EXPECT_EQ(edge.alphaEdges.value, 1);
    EXPECT_EQ(section.raised(), kSettingRefresh);
}

}  // namespace
