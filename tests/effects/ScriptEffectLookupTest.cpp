// What the script functions read of a script effect and what an anchor drag writes back, on an instance of
// a script the registry registered through the program's step 5: point values of the numbered and the
// named tracks, value lists and the drag of an anchor the script placed.
#include <gtest/gtest.h>

#include <optional>

#include "ScriptRegistryFixture.h"
#include "app/ScriptHooks.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/MovementDefine.h"
#include "effect/RegistryFixture.h"
#include "effects/InputMovieEffect.h"
#include "effects/ScriptEffectKinds.h"
#include "render/AnchorControl.h"
#include "render/RenderSection.h"
#include "script/ScriptService.h"
#include "system/Singleton.h"

namespace {

constexpr const char* kHeader =
    "@探す\n"
    "--track0:X,-1000,1000,0,1\n"
    "--track1:Y,-1000,1000,0,1\n"
    "--track2:Z,-1000,1000,0,1\n"
    "--track@x:PX,-1000,1000,5,1\n"
    "--track@y:PY,-1000,1000,6,1\n"
    "--value@pts:Points,{1,2,3}\n"
    "--value@expr:E,1+2\n"
    "--file@f:F\n"
    "--folder@d:D\n"
    "--file@g:G\n"
    "obj.ox = 0\n"
    "@無地\n"
    "--track0:A,0,1,0\n";

class ScriptEffectLookupTest : public RegistryTest::ScriptRegistryFixture {
protected:
    void SetUp() override {
        ScriptRegistryFixture::SetUp();
        startScripts();
        dir.write("script.anm2", kHeader);
        Effect::EffectService& service = build();
        instance = std::dynamic_pointer_cast<Effect::ScriptEffectDropFile>(service.createEffect(L"探す"));
        ASSERT_NE(instance, nullptr);
        Effect::InputMovieEffect::setInformationShower([this](const std::wstring& text) { tooltips.push_back(text); });
    }
    void TearDown() override {
        Effect::InputMovieEffect::setInformationShower({});
        instance.reset();
        ScriptRegistryFixture::TearDown();
    }
    Effect::EffectItemNumber& number(const std::string& key) const {
        auto* item = dynamic_cast<Effect::EffectItemNumber*>(instance->findVariable(key));
        EXPECT_NE(item, nullptr) << key;
        return *item;
    }
    Effect::EffectItemString& text(const std::string& key) const {
        auto* item = dynamic_cast<Effect::EffectItemString*>(instance->findVariable(key));
        EXPECT_NE(item, nullptr) << key;
        return *item;
    }
    const Effect::MovementBase& mode(const wchar_t* name) const { return *registry->findMovement(name).movement; }

    bool command(Effect::EffectBase& effect, std::uint32_t kind, Effect::EffectItem* item, const std::wstring& path) {
        Effect::ItemCommandRequest request;
        request.kind = kind;
        request.item = item;
        request.path = path;
        return effect.itemCommand(request);
    }

    std::shared_ptr<Effect::ScriptEffectDropFile> instance;
    std::vector<std::wstring> tooltips;
};

TEST_F(ScriptEffectLookupTest, PointValuesFollowTheObjectsSectionPoints) {
    // An object of frames 0..100 with split frames 25 and 50: three sections, four section points.
    const std::int32_t splits[] = {25, 50};
    Render::RenderSection section;
    section.object = {0, 100, splits};
    // track0 keeps a value per section point, track1 a single value, track2 ignores the midpoints (two
    // points on a straight line, so the points between are read where they lie).
    Effect::EffectItemNumber& x = number("track0");
    x.setMovement(mode(L"直線移動"), section.object);
    ASSERT_EQ(x.values().size(), 4u);
    for (int i = 0; i < 4; ++i) x.setValue(10.0 * (i + 1), i);
    number("track1").setValue(7, 0);
    Effect::EffectItemNumber& z = number("track2");
    z.flags |= Effect::EffectItemNumber::kIgnoreMidpoints;
    z.setMovement(mode(L"直線移動"), section.object);
    ASSERT_EQ(z.values().size(), 2u);
    z.setValue(0, 0);
    z.setValue(100, 1);

    EXPECT_EQ(instance->getTrackPointValues(section, 3, 5),
              (std::vector<float>{10, 7, 0, 20, 7, 25, 30, 7, 50, 40, 7, 100, 40, 7, 100}));
    EXPECT_EQ(instance->getTrackPointValues(section, 1, 2), (std::vector<float>{10, 20}));
    EXPECT_TRUE(instance->getTrackPointValues(section, 2, 0).empty());
    // The split frames count from the object's first frame: a later object reads the same points.
    section.object = {30, 130, splits};
    EXPECT_EQ(instance->getTrackPointValues(section, 3, 5),
              (std::vector<float>{10, 7, 0, 20, 7, 25, 30, 7, 50, 40, 7, 100, 40, 7, 100}));
    section.object = {0, 100, splits};

    EXPECT_EQ(instance->getNamedPointValues(section, "x,y", 2, 2), (std::vector<float>{5, 6, 5, 6}));
    // A list naming fewer number items than tracks asked for gives nothing.
    EXPECT_TRUE(instance->getNamedPointValues(section, "x,y", 3, 2).empty());
    EXPECT_TRUE(instance->getNamedPointValues(section, "x,missing", 2, 2).empty());
}

TEST_F(ScriptEffectLookupTest, ValueListsReadAndWriteTableValueItems) {
    EXPECT_EQ(instance->getValueList("pts"), (std::vector<float>{1, 2, 3}));
    EXPECT_TRUE(instance->getValueList("expr").empty());  // an expression item is no list
    EXPECT_TRUE(instance->getValueList("nothing").empty());
    text("@local pts").setText(L"1, 2.5,a,4");
    EXPECT_EQ(instance->getValueList("pts"), (std::vector<float>{1, 2.5f}));

    instance->setValueList("pts", {1.5f, -2, 3.126f});
    EXPECT_EQ(text("@local pts").text(), L"1.50,-2.00,3.13");
    instance->setValueList("expr", {9});
    EXPECT_EQ(text("@local expr").text(), L"1+2");
}

TEST_F(ScriptEffectLookupTest, DraggingAScriptAnchorMovesWhatItStandsFor) {
    // The matrix takes a pixel drag of (3, 4) over a unit display to a world step of (3, 4); the current
    // position lies 5 behind the one the drag starts from, so a three-dimensional drag moves z by 5.
    auto drag = [this](const std::wstring& target, std::vector<float> values, std::uint32_t flags,
                       std::uint32_t index) {
        Anchor::AnchorEvent event;
        event.type = Anchor::AnchorEvent::kDrag;
        event.flags = flags;
        event.index = index;
        event.matrix = Media::Matrix4::scaling(2, -2, 1);
        event.origin = {0, 0, 0, 1};
        event.current = {0, 0, -5, 1};
        event.totalX = 3;
        event.totalY = 4;
        event.shared = std::make_shared<Anchor::AnchorItem::Param::SharedAnchor>();
        event.shared->name = target;
        event.shared->values = std::move(values);
        EXPECT_TRUE(instance->anchorEvent(event));
        EXPECT_FLOAT_EQ(event.current.x, 3);
        return event;
    };
    auto tracks = [this] {
        return std::vector<double>{number("track0").pointValue(0), number("track1").pointValue(0),
                                   number("track2").pointValue(0)};
    };
    constexpr std::uint32_t k2d = Effect::ScriptEffect::kAnchor2d, k3d = Effect::ScriptEffect::kAnchor3d;

    drag(L"track", {}, k2d, 0);
    EXPECT_EQ(tracks(), (std::vector<double>{3, 4, 0}));
    drag(L"track", {}, k3d, 0);
    EXPECT_EQ(tracks(), (std::vector<double>{6, 8, 5}));

    // A value item's list moves the anchor's own values; too short a list for the anchor changes nothing.
    Anchor::AnchorEvent event = drag(L"pts", {1, 2, 3}, k2d, 1);
    EXPECT_EQ(event.shared->values, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(text("@local pts").text(), L"1,2,3");
    event = drag(L"pts", {1, 2, 3}, k2d, 0);
    EXPECT_EQ(event.shared->values, (std::vector<float>{4, 6, 3}));
    EXPECT_EQ(text("@local pts").text(), L"4.00,6.00,3.00");
    drag(L"pts", {1, 2, 3}, k3d, 0);
    EXPECT_EQ(text("@local pts").text(), L"4.00,6.00,8.00");

    // A list of number items: the first two for a two-dimensional anchor, three needed for 3-D.
    drag(L"x,y", {}, k2d, 0);
    EXPECT_EQ(number("@local x").pointValue(0), 8);
    EXPECT_EQ(number("@local y").pointValue(0), 10);
    drag(L"x,y", {}, k3d, 0);
    EXPECT_EQ(number("@local x").pointValue(0), 8);

    // An anchor without a script binding, and other gestures, change nothing.
    Anchor::AnchorEvent unbound;
    unbound.type = Anchor::AnchorEvent::kDrag;
    unbound.flags = k2d;
    unbound.matrix = Media::Matrix4::identity();
    unbound.totalX = 3;
    EXPECT_TRUE(instance->anchorEvent(unbound));
    unbound.type = Anchor::AnchorEvent::kClick;
    EXPECT_FALSE(instance->anchorEvent(unbound));
    EXPECT_EQ(tracks(), (std::vector<double>{6, 8, 5}));
}

// A dropped file goes to the first file parameter; a script without one refuses files. Information on a
// file or folder parameter shows its path.
TEST_F(ScriptEffectLookupTest, DroppedFilesGoToTheFirstFileParameter) {
    using Request = Effect::ItemCommandRequest;
    const std::vector<std::wstring> dropped{L"/media/clip.png"};
    EXPECT_TRUE(instance->canDropFile(dropped));
    EXPECT_TRUE(command(*instance, Request::FileDropped, nullptr, dropped[0]));
    EXPECT_EQ(std::wstring(instance->findVariable("@local f")->getFilePath()), dropped[0]);
    EXPECT_EQ(std::wstring(instance->findVariable("@local g")->getFilePath()), L"");

    instance->findVariable("@local d")->fromString("/media/folder");
    EXPECT_TRUE(command(*instance, Request::ItemInformation, instance->findVariable("@local f"), {}));
    EXPECT_TRUE(command(*instance, Request::ItemInformation, instance->findVariable("@local d"), {}));
    EXPECT_FALSE(command(*instance, Request::ItemInformation, instance->findVariable("track0"), {}));
    EXPECT_EQ(tooltips, (std::vector<std::wstring>{dropped[0], L"/media/folder"}));

    const std::shared_ptr<Effect::EffectBase> plain = registry->createEffect(L"無地");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->canDropFile(dropped));
    EXPECT_FALSE(command(*plain, Request::FileDropped, nullptr, dropped[0]));
}

}  // namespace
