// Effect lists: which effect may stand where, setting, replacing, removing and reordering effects, their
// default values, copies, item lookup and the object type.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "EditTestSupport.h"
#include "edit/EffectManager.h"
#include "edit/EffectServiceRegistry.h"
#include "effect/EffectService.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"

namespace {

using Edit::Object;
using Effect::EffectBase;

// Tests the rules of the effect list an Edit::Object holds: what may stand where, and what
// setting, removing, moving, copying and resetting do to it. A media object has its input at index
// 0, its output at 1 and filters from 2 on, while controls, filter objects and lone filters start
// at 0 without an output. Tests mostly add effects by name, which the registry turns into
// instances with default values. Replacing an input can leave misfits behind until validateEffects
// runs. A second fixture puts the program's EffectService behind the same lists.
class EffectLists : public ::testing::Test {
protected:
    static std::vector<std::wstring> names(const Object& object) {
        std::vector<std::wstring> result;
        for (const auto& effect : object.effects) result.push_back(effect->name);
        return result;
    }
    // Passes when the call throws a std::exception whose message contains the text. As a part is
    // enough, a test can give the message alone or the message with its place. A call that returns
    // normally counts as a failure.
    static void expectError(const std::function<void()>& call, const std::string& text) {
        try {
            call();
            ADD_FAILURE() << "no failure, expected " << text;
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << error.what();
        }
    }

    // Declared before the object, so it exists before the first effect is created and outlives the
    // object's effects.
    EditTest::TestRegistry registry;
    Object object;
};

TEST_F(EffectLists, FittingRelationsDifferOnlyInWhereZeroMeansAny) {
    // c (class), m (media), setting, keeping
    struct Case {
        std::uint8_t c, m;
        bool setting, keeping;
    };
    // For setting, media 0 takes any class, so (5,0) and (1,0) fit; for keeping, class 0 goes with
    // any media, so (0,5) and (0,1) fit. Pairs without a zero give the same answer both ways. A
    // common bit is not enough: 1 and 5 share one, yet (1,5) and (5,1) fit in neither relation.
    const Case cases[] = {
        {0, 5, false, true}, {1, 5, false, false}, {5, 0, true, false},  {5, 1, false, false}, {2, 2, true, true},
        {1, 0, true, false}, {0, 1, false, true},  {1, 3, true, true},   {2, 3, true, true},   {1, 2, false, false},
        {3, 1, true, true},  {3, 2, true, true},   {3, 4, false, false}, {4, 1, false, false}, {4, 4, true, true},
        {0, 0, true, true},  {6, 1, false, false},
    };
    for (const Case& c : cases) {
        // The casts make the message show numbers; a std::uint8_t would be printed as a character.
        EXPECT_EQ(Edit::EffectManager::fitsSetting(c.c, c.m), c.setting) << int(c.c) << "," << int(c.m);
        EXPECT_EQ(Edit::EffectManager::fitsKeeping(c.c, c.m), c.keeping) << int(c.c) << "," << int(c.m);
    }
}

TEST_F(EffectLists, AnInputBringsItsOutputWithDefaultValues) {
    // The defaults must be changed before the effect is set, since the new effect takes its values
    // at that moment.
    registry.entry(L"画像ファイル").prototype->x->setValue(12.5, 0);
    registry.entry(L"標準描画").prototype->x->setValue(3.0, 0);
    object.sections = {10, 20};
    object.setEffectByName(L"画像ファイル");
    EXPECT_EQ(names(object), (std::vector<std::wstring>{L"画像ファイル", L"標準描画"}));
    EXPECT_EQ(EditTest::as(object.effects[0]).x->pointValue(0), 12.5);
    EXPECT_EQ(EditTest::as(object.effects[1]).x->pointValue(0), 3.0);
    EXPECT_EQ(registry.entry(L"画像ファイル").defaultLoads, 1);
    // The prototype's movement has a fixed single point; a moving one takes one value per point.
    EditTest::setPoints(*registry.entry(L"色調補正").prototype->x, L"直線移動", {1, 2});
    object.setEffectByName(L"色調補正");
    // The prototype moves over two values, 1 and 2. The object has its start, the section points
    // 10 and 20 and its end, so the new filter needs four.
    EXPECT_EQ(EditTest::as(object.effects[2]).x->values().size(), 4u) << "points + 2 for 2 section points";

    // The output values an input's default file carries win over the output's own defaults.
    Object other;
    auto carried =
        std::make_shared<EditTest::TestEffect>(EditTest::EffectDeclaration{L"標準描画", EffectBase::kOutput});
    carried->x->setValue(99.0, 0);
    // The output's own prototype still holds 3.0 from above, so reading 99.0 below can only come
    // from the values attached to 図形.
    registry.entry(L"図形").outputDefault = carried;
    other.setEffectByName(L"図形");
    EXPECT_EQ(EditTest::as(other.effects[1]).x->pointValue(0), 99.0);
    // A default file may name another output.
    registry.entry(L"テキスト").output = L"パーティクル出力";
    Object text;
    text.setEffectByName(L"テキスト");
    EXPECT_EQ(names(text), (std::vector<std::wstring>{L"テキスト", L"パーティクル出力"}));
}

TEST_F(EffectLists, AnOutputOnAnEmptyObjectNeedsADefaultInput) {
    // This output names 図形 as the input it needs, so both are created and the input goes in front.
    // 標準描画 names none, and setting it on an empty object fails.
    object.setEffectByName(L"パーティクル出力");
    EXPECT_EQ(names(object), (std::vector<std::wstring>{L"図形", L"パーティクル出力"}));
    Object empty;
    expectError([&] { empty.setEffectByName(L"標準描画"); }, "not exist input effect.");
    // The failed call leaves nothing half built, which also lets the next check use the same
    // object.
    EXPECT_TRUE(empty.effects.empty());
    expectError([&] { empty.setEffectByName(L"無い効果"); }, "not found effect.");
}

TEST_F(EffectLists, FiltersMustSuitTheFirstEffect) {
    object.setEffectByName(L"画像ファイル");
    expectError([&] { object.setEffectByName(L"音量"); }, "different effect type.");
    object.setEffectByName(L"反転");
    object.setEffectByName(L"ぼかし");
    EXPECT_EQ(names(object), (std::vector<std::wstring>{L"画像ファイル", L"標準描画", L"反転", L"ぼかし"}));
    // An output has to suit the input just as a filter does: the sound output is refused on a
    // picture.
    expectError([&] { object.setEffectByName(L"音声再生"); }, "different effect type.");
    expectError([&] { object.setEffectByName(L"グループ制御"); }, "can not change control effect.");
}

TEST_F(EffectLists, EachSetterNamesItsFailureAndItsPlaceAndLeavesTheListAsItWas) {
    // Declares an effect whose kind is 0, neither input, output, filter nor control, so that the
    // invalid type failure can be reached.
    registry.add({L"種類なし", 0, EffectBase::kVideo, EffectBase::kVideo});
    const struct {
        const wchar_t* first;  // the list before: this effect as set on an empty object
        const wchar_t* set;
        const char* text;  // message and place as the error shows them
    } cases[] = {
        {L"画像ファイル", L"種類なし", "invalid effect type.\n\n[Place]\nEdit::EffectManager::setEffectByDefine()"},
        {L"グループ制御", L"図形", "different effect type.\n\n[Place]\nEdit::EffectManager::setInputEffect()"},
        {L"グループ制御", L"標準描画", "different effect type.\n\n[Place]\nEdit::EffectManager::setOutputEffect()"},
        {L"音声ファイル", L"標準描画", "different effect type.\n\n[Place]\nEdit::EffectManager::setOutputEffect()"},
        {L"音声ファイル", L"ぼかし", "different effect type.\n\n[Place]\nEdit::EffectManager::setFilterEffect()"},
        {L"フィルタオブジェクト", L"シーンチェンジ",
         "can not change control effect.\n\n[Place]\nEdit::EffectManager::setControlEffect()"},
        {L"ぼかし", L"グループ制御",
         "can not change control effect.\n\n[Place]\nEdit::EffectManager::setControlEffect()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.set));
        Object target;
        target.setEffectByName(c.first);
        // The copy holds the same shared pointers, so the comparison after the failure asks for
        // the very same instances in the same order, not just for equal names.
        const auto before = target.effects;
        expectError([&] { target.setEffectByName(c.set); }, c.text);
        EXPECT_EQ(target.effects, before);
    }
}

TEST_F(EffectLists, ReplacingTheInputChecksTheFiltersAgainstTheCurrentInputAndValidationDropsTheMisfits) {
    object.setEffectByName(L"動画ファイル");  // video and audio: takes video and audio filters
    object.setEffectByName(L"ぼかし");
    object.setEffectByName(L"音量");
    const auto output = object.effects[1];
    // Held by pointer because its place changes: it stands at 3 now and at 2 once validation has
    // dropped ぼかし.
    const auto volume = object.effects[3];
    // The filters suit the input that stands, so an audio input may replace it; the video filter that
    // the sound cannot carry goes with the validation the commands run after it.
    object.setEffectByName(L"音声ファイル");
    EXPECT_EQ(names(object), (std::vector<std::wstring>{L"音声ファイル", L"映像再生", L"ぼかし", L"音量"}));
    object.validateEffects();
    EXPECT_EQ(names(object), (std::vector<std::wstring>{L"音声ファイル", L"映像再生", L"音量"}));
    EXPECT_EQ(object.effects[1], output) << "the video-and-audio output suits the sound too";
    EXPECT_EQ(object.effects[2], volume);
    // A video input replaces it in turn; the audio filter goes and the output stays.
    object.setEffectByName(L"画像ファイル");
    object.validateEffects();
    EXPECT_EQ(names(object), (std::vector<std::wstring>{L"画像ファイル", L"映像再生"}));
    // Replacing it by an instance of the same input keeps the instance.
    const auto input = object.effects[0];
    object.setInputEffect(registry.handle(L"画像ファイル"));
    EXPECT_EQ(object.effects[0], input);

    // A list that already breaks the rule of the input standing now is refused and left as it was.
    Object broken;
    broken.setEffectByName(L"画像ファイル");
    // Put straight into the list, because setEffectByName would refuse a sound filter on a
    // picture. 動画ファイル could carry this filter, yet the call below fails, since the check looks at
    // the input that still stands.
    broken.effects.push_back(registry.createEffect(registry.handle(L"音量")));
    const auto before = broken.effects;
    expectError([&] { broken.setEffectByName(L"動画ファイル"); }, "different filter effect type.");
    EXPECT_EQ(broken.effects, before);
}

TEST_F(EffectLists, ValidateKeepsTheFiltersWhenTheOutputGoes) {
    object.setEffectByName(L"音声ファイル");
    object.setEffectByName(L"反転");
    const auto filter = object.effects[2];
    // Only the input changes here. The list is then a picture, a sound output and 反転, which suits
    // both media, until validateEffects exchanges the output.
    object.setInputEffect(registry.handle(L"画像ファイル"));
    object.validateEffects();
    EXPECT_EQ(names(object), (std::vector<std::wstring>{L"画像ファイル", L"標準描画", L"反転"}))
        << "the audio output goes and the video output stands before the filter";
    EXPECT_EQ(object.effects[2], filter);
    // Filters that no longer fit go too.
    object.effects.push_back(registry.createEffect(registry.handle(L"音量")));
    object.validateEffects();
    EXPECT_EQ(names(object), (std::vector<std::wstring>{L"画像ファイル", L"標準描画", L"反転"}));
}

TEST_F(EffectLists, ControlsLayersFollowsTheFirstEffect) {
    object.setEffectByName(L"画像合成(オブジェクト)");
    EXPECT_EQ(object.controlsLayers, 1);
    // Replacing the first effect works the flag out again; it would stay at 1 if it were only set
    // when a layer control is added.
    object.setEffectByName(L"画像ファイル");
    EXPECT_EQ(object.controlsLayers, 0);
    Object group;
    group.setEffectByName(L"グループ制御");
    EXPECT_EQ(group.controlsLayers, 1);
    // The answer is about the effect passed in, not about the object asked: the same group says
    // yes to カメラ制御 and no to シーンチェンジ.
    EXPECT_TRUE(group.isLayerControlEffect(registry.handle(L"カメラ制御")));
    EXPECT_FALSE(group.isLayerControlEffect(registry.handle(L"シーンチェンジ")));
}

TEST_F(EffectLists, ControlEffectsReplaceOnlyControlsThatTakeNoFilters) {
    object.setEffectByName(L"シーンチェンジ");
    // The order matters. A scene change takes no filters and gives way to the group, but the group
    // takes filters, so the opposite change below is refused.
    object.setEffectByName(L"グループ制御");
    EXPECT_EQ(names(object), (std::vector<std::wstring>{L"グループ制御"})) << "the scene change is replaced";
    expectError([&] { object.setEffectByName(L"シーンチェンジ"); }, "can not change control effect.");
    Object filterObject;
    filterObject.setEffectByName(L"フィルタオブジェクト");
    expectError([&] { filterObject.setEffectByName(L"カメラ制御"); }, "can not change control effect.");
}

TEST_F(EffectLists, RemovingAndReordering) {
    object.setEffectByName(L"画像ファイル");
    object.removeEffect(object.effects[0]);
    EXPECT_EQ(object.effects.size(), 2u) << "the input stays";
    object.setEffectByName(L"ぼかし");
    object.setEffectByName(L"色調補正");
    object.setEffectByName(L"反転");
    // Kept as pointers so that the checks can follow each filter through the moves: f1 is ぼかし, f2
    // is 色調補正 and f3 is 反転.
    const auto f1 = object.effects[2], f2 = object.effects[3], f3 = object.effects[4];
    object.moveEffectUp(f1);
    EXPECT_EQ(object.effects[2], f1) << "a filter does not pass the output";
    object.moveEffectDown(f3);
    EXPECT_EQ(object.effects[4], f3);
    // One step up gives f1, f3, f2. The moveEffectDown after it makes f3 the last effect again,
    // which moveEffectBefore requires.
    object.moveEffectUp(f3);
    EXPECT_EQ(object.effects[3], f3);
    object.moveEffectDown(f3);
    object.moveEffectBefore(f3, f1);
    EXPECT_EQ(object.effects,
              (std::vector<Edit::EffectManager::EffectPtr>{object.effects[0], object.effects[1], f3, f1, f2}));
    // The order is now f3, f1, f2. As f1 is not the last effect, the call changes nothing and f1
    // stays at index 3.
    object.moveEffectBefore(f1, f3);
    EXPECT_EQ(object.effects[3], f1) << "only the last effect moves";
    object.removeEffect(f1);
    EXPECT_EQ(object.effects.size(), 4u);

    // A new filter inserted before the first filter after the output lands at index 2.
    object.setEffectByName(L"ぼかし", f3);
    EXPECT_EQ(object.effects[2]->name, std::wstring(L"ぼかし"));
    EXPECT_EQ(object.effects[3], f3);

    // A filter effect object: its first filter gives way to the second.
    Object filters;
    filters.setEffectByName(L"ぼかし");
    filters.setEffectByName(L"色調補正");
    const auto second = filters.effects[1];
    // Without an input in front, the effect at index 0 may be removed as long as another filter
    // can take its place.
    filters.removeEffect(filters.effects[0]);
    EXPECT_EQ(filters.effects, (std::vector<Edit::EffectManager::EffectPtr>{second}));
    filters.removeEffect(second);
    EXPECT_EQ(filters.effects.size(), 1u) << "the only effect stays";
}

TEST_F(EffectLists, CopiesShareNothingAndResetGivesTheDefaults) {
    object.setEffectByName(L"画像ファイル");
    object.setEffectByName(L"ぼかし");
    EditTest::as(object.effects[2]).x->setValue(42.0, 0);
    object.effects[2]->disable = 1;
    object.effects[2]->displayLock = 1;
    Object copy;
    Edit::EffectManager::copyEffects(object, copy);
    ASSERT_EQ(copy.effects.size(), 3u);
    EXPECT_NE(copy.effects[2], object.effects[2]);
    EXPECT_EQ(EditTest::as(copy.effects[2]).x->pointValue(0), 42.0);
    EXPECT_EQ(copy.effects[2]->disable, 1);
    EXPECT_EQ(copy.effects[2]->displayLock, 1);
    // Writing to the copy must not reach the source, which still reads 42 on the next line; a
    // shared item would show 1 in both.
    EditTest::as(copy.effects[2]).x->setValue(1.0, 0);
    EXPECT_EQ(EditTest::as(object.effects[2]).x->pointValue(0), 42.0);

    registry.entry(L"ぼかし").prototype->x->setValue(7.0, 0);
    // Changing the prototype did not touch the existing effect, which held 42 until this call gave
    // it the new default of 7.
    object.resetEffectDefault(object.effects[2]);
    EXPECT_EQ(EditTest::as(object.effects[2]).x->pointValue(0), 7.0);
    auto carried =
        std::make_shared<EditTest::TestEffect>(EditTest::EffectDeclaration{L"標準描画", EffectBase::kOutput});
    carried->x->setValue(5.0, 0);
    // The values are attached to the input's entry, so resetting the output at index 1 has to look
    // at the effect at index 0 to find the 5.0.
    registry.entry(L"画像ファイル").outputDefault = carried;
    object.resetEffectDefault(object.effects[1]);
    EXPECT_EQ(EditTest::as(object.effects[1]).x->pointValue(0), 5.0) << "an output takes its input's defaults";
}

TEST_F(EffectLists, FindEffectItemCountsAcrossRepeatedEffects) {
    object.setEffectByName(L"画像ファイル");
    object.setEffectByName(L"ぼかし");
    object.setEffectByName(L"ぼかし");
    // The last argument counts matching items from 0 across all effects of that name in list
    // order. With one X in each ぼかし, 0 and 1 give the two effects' items and 2 finds nothing.
    EXPECT_EQ(object.findEffectItem(L"X", L"ぼかし", 0), EditTest::as(object.effects[2]).x.get());
    EXPECT_EQ(object.findEffectItem(L"X", L"ぼかし", 1), EditTest::as(object.effects[3]).x.get());
    EXPECT_EQ(object.findEffectItem(L"X", L"ぼかし", 2), nullptr);
    EXPECT_EQ(object.findEffectItem(L"Y", L"ぼかし", 0), nullptr);

    // Items of type 199 and up (groups, buttons, labels) do not count, even under the same name.
    auto& blur = EditTest::as(object.effects[2]);
    const Effect::EffectItemInteger structural(blur.items, L"X", 0, 0, 1, false, 199);
    // Type 198 is the last one that counts. The matches are now the first effect's own X at 0,
    // this item at 1 and the second effect's X at 2, where it was 1 before.
    const Effect::EffectItemInteger plain(blur.items, L"X", 0, 0, 1, false, 198);
    EXPECT_EQ(object.findEffectItem(L"X", L"ぼかし", 1), &plain);
    EXPECT_EQ(object.findEffectItem(L"X", L"ぼかし", 2), EditTest::as(object.effects[3]).x.get());
    // Takes the two extra entries out of the list before the local items they point to are
    // destroyed at the end of the test.
    blur.items.resize(1);
}

TEST_F(EffectLists, ObjectTypes) {
    struct Case {
        std::vector<const wchar_t*> effects;
        std::int32_t type;
    };
    // The first effect decides, except for a filter object, whose type depends on its filter: 4
    // with ぼかし, 5 with 音量 and 6 with none. Filters standing alone give 7, 8 or 9 in the same
    // manner, 9 being the one that suits both media.
    const Case cases[] = {
        {{L"画像ファイル"}, 1},
        {{L"音声ファイル"}, 2},
        {{L"動画ファイル"}, 3},
        {{L"フィルタオブジェクト", L"ぼかし"}, 4},
        {{L"フィルタオブジェクト", L"音量"}, 5},
        {{L"フィルタオブジェクト"}, 6},
        {{L"ぼかし"}, 7},
        {{L"音量"}, 8},
        {{L"反転"}, 9},
        {{L"グループ制御"}, 10},
    };
    for (const Case& c : cases) {
        Object typed;
        for (const wchar_t* name : c.effects) typed.setEffectByName(name);
        EXPECT_EQ(typed.getObjectType(), c.type) << c.effects[0];
    }
    Object empty;
    expectError([&] { (void)empty.getObjectType(); }, "not exist effect.");
    // An output cannot be set on an empty object by name, so it is pushed in directly to get a
    // list that starts with an effect no object type allows.
    empty.effects.push_back(registry.createEffect(registry.handle(L"標準描画")));
    expectError([&] { (void)empty.getObjectType(); }, "illegal top effect.");
}

TEST_F(EffectLists, PlacementEffect) {
    object.setEffectByName(L"画像ファイル");
    EXPECT_EQ(object.getPlacementEffect(), object.effects[1]);
    Object control;
    control.setEffectByName(L"グループ制御");
    // A control has no output, so its first effect answers for the placement; for a picture it is
    // the output at index 1.
    EXPECT_EQ(control.getPlacementEffect(), control.effects[0]);
    EXPECT_EQ(Object().getPlacementEffect(), nullptr);
    EXPECT_NE(object.getMoveEffect<EditTest::TestEffect>(), nullptr);
}

// The program's registry service behind the effect lists.
class WithEffectService : public ::testing::Test {
protected:
    static void movements(Effect::EffectService& service) { service.registerBuiltinMovements(); }
    // One input, one output and one filter are enough for a complete list. Each factory captures
    // its own copy of the declaration because it can be called after the loop has ended.
    static void effects(Effect::EffectService& service) {
        using E = Effect::EffectBase;
        for (EditTest::EffectDeclaration declaration :
             {EditTest::EffectDeclaration{L"画像ファイル", E::kInput},
              EditTest::EffectDeclaration{L"標準描画", E::kOutput}, EditTest::EffectDeclaration{L"ぼかし", E::kFilter}})
            service.registerEffect(
                [declaration] { return std::shared_ptr<E>(std::make_shared<EditTest::TestEffect>(declaration)); },
                "class EditTest::TestEffect");
    }
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(dir.path().wstring(), (dir.path() / "data").wstring());
        // The catalogue has to be set before the service is built below, since no later step here
        // registers the effects.
        Effect::EffectService::setCatalogue({&movements, &effects});
        config.emplace();
        service.emplace();
    }
    // Undoes SetUp in reverse, so the service goes before the configuration. The catalogue and the
    // variable list are program-wide and would otherwise stay for the next test.
    void TearDown() override {
        service.reset();
        config.reset();
        Effect::EffectService::setCatalogue({});
        System::FileName::clearVariableList();
    }

    ::Test::TempDir dir;
    std::optional<System::Config::DocumentReference> config;
    // Optional, so that SetUp decides when it is built: a plain member would be constructed before
    // the folders, the variables and the catalogue are ready.
    std::optional<Effect::EffectService> service;
};

TEST_F(WithEffectService, AnswersTheEffectLists) {
    // This fixture has no TestRegistry, so nothing may be installed yet; otherwise the effects
    // below could come from a different registry.
    ASSERT_EQ(Edit::EffectRegistry::instance(), nullptr);
    {
        // Constructing it makes it the current registry and leaving the block takes it away. The
        // object is declared after it and is therefore destroyed first.
        Edit::EffectServiceRegistry registry(*service);
        EXPECT_EQ(Edit::EffectRegistry::instance(), &registry);
        Object object;
        object.setEffectByName(L"画像ファイル");
        object.setEffectByName(L"ぼかし");
        ASSERT_EQ(object.effects.size(), 3u);
        EXPECT_EQ(object.effects[1]->name, std::wstring(L"標準描画")) << "the output chosen by the input's media";
        // Asks the service's own definition whether it made this instance, which an equal name
        // alone would not prove.
        EXPECT_TRUE(service->findEffect(L"ぼかし").isDefineOf(*object.effects[2]));
        EXPECT_THROW(object.setEffectByName(L"無い効果"), std::exception);
    }
    EXPECT_EQ(Edit::EffectRegistry::instance(), nullptr);
}

TEST_F(WithEffectService, TheEditServiceInstallsItWhileItExists) {
    {
        // No registry is created by hand in this test; the edit service brings its own and removes
        // it when the block ends.
        EditTest::Services services;
        // Stops the test here if no registry is installed, because createObject needs one to find
        // the input and the output that goes with it.
        ASSERT_NE(Edit::EffectRegistry::instance(), nullptr);
        const auto object = services.scene().createObject(L"画像ファイル", 0, 0, 10);
        EXPECT_EQ(object->effects.size(), 2u);
    }
    EXPECT_EQ(Edit::EffectRegistry::instance(), nullptr);
}

}  // namespace
