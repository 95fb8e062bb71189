// The edit side of presets and palettes: a preset applied to real objects of the current scene as one undo
// step (undo gives back the exact previous scene), effects added and removed by an "all" preset, a failing
// preset that leaves the scene and the lock alone, the preset menu shown as a popup menu, and the palettes
// that the registry loads and changes inside an edit.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "edit/EditTestSupport.h"
#include "edit/UpdateSection.h"
#include "edit/commands/PresetAccess.h"
#include "effect/EffectPresetManager.h"
#include "effect/EffectService.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/EventInstance.h"
#include "system/FileName.h"
#include "system/Utf8.h"
#include "window/model/PopupMenu.h"

namespace {

using EditTest::as;
using EditTest::pointsOf;
using EditTest::serialize;
using Effect::EffectBase;

std::wstring wide(const std::filesystem::path& path) { return path.wstring(); }

// The registry's catalogue: the movement modes and a few test effect classes.
void registerMovements(Effect::EffectService& service) { service.registerBuiltinMovements(); }
void registerEffects(Effect::EffectService& service) {
    using E = EffectBase;
    const EditTest::EffectDeclaration declarations[] = {
        {L"図形", E::kInput, E::kVideo, E::kVideo},
        {L"標準描画", E::kOutput, E::kVideo, E::kVideo},
        {L"ぼかし", E::kFilter, E::kVideo, E::kVideo},
        {L"色調補正", E::kFilter, E::kVideo, E::kVideo},
    };
    for (const EditTest::EffectDeclaration& d : declarations) {
        service.registerEffect([d] { return std::shared_ptr<EffectBase>(std::make_shared<EditTest::TestEffect>(d)); },
                               "class EditTest::TestEffect");
    }
}

class PresetAccess : public ::testing::Test {
protected:
    PresetAccess() {
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(wide(dir.path()), wide(dir.path() / "data"));
        Effect::EffectService::setCatalogue({&registerMovements, &registerEffects});
        Effect::EffectService::setErrorReporter([this](const std::string& text) { reported.push_back(text); });
        effectService.emplace();
        // The edit service sets its effect lists on the registry service.
        services.emplace();

        Effect::EffectPresetManager::Ui ui;
        ui.errorDialog = [this](const std::wstring& text, const std::string& detail) {
            errors.push_back(text);
            details.push_back(detail);
        };
        manager.emplace(*effectService, ui, Edit::PresetAccess::editAccess());
    }
    ~PresetAccess() override {
        manager.reset();
        services.reset();
        effectService.reset();
        Effect::EffectService::setCatalogue({});
        Effect::EffectService::setErrorReporter({});
        Window::PopupMenu::setTracker({});
        System::FileName::clearVariableList();
    }

    Edit::Scene& scene() { return services->scene(); }
    Edit::EditService& edit() { return services->edit(); }

    // An object on the layer with an input, its output and the filters, on frames 0..99 with a point at 50.
    std::shared_ptr<Edit::Object> addObject(std::int32_t layer, const std::vector<const wchar_t*>& filters) {
        auto object = scene().createObject(L"図形", layer, 0, 99);
        for (const wchar_t* filter : filters) object->setEffectByName(filter);
        object->insertSection(50, nullptr);
        scene().updateLayerLanes();
        return object;
    }
    // A detached object whose effect values a preset is made from.
    std::shared_ptr<Edit::Object> sourceObject(const std::vector<const wchar_t*>& filters) {
        auto object = std::make_shared<Edit::Object>();
        object->setEffectByName(L"図形");
        for (const wchar_t* filter : filters) object->setEffectByName(filter);
        return object;
    }
    // Saves a preset of the source's effect at the index (with every effect after it when all).
    std::wstring savePreset(const std::shared_ptr<Edit::Object>& source, std::size_t index, bool all,
                            const std::wstring& name) {
        Edit::PresetObject preset(source);
        const auto effect = source->effects.at(index);
        const std::wstring path = Effect::EffectPresetManager::getPresetFilePath(*effect, name, L"");
        manager->saveEffectPresetFile(path, preset, effect, all, manager->makeTargetList(preset, effect));
        return path;
    }
    static std::vector<std::wstring> keysOf(const Edit::Object& object) {
        std::vector<std::wstring> keys;
        for (const auto& effect : object.effects) keys.push_back(effect->name);
        return keys;
    }
    static double xOf(const std::shared_ptr<EffectBase>& effect) { return pointsOf(*as(effect).x).at(0); }

    ::Test::TempDir dir;
    System::Config::DocumentReference config;
    std::vector<std::string> reported;
    std::optional<Effect::EffectService> effectService;
    std::optional<EditTest::Services> services;
    std::optional<Effect::EffectPresetManager> manager;
    std::vector<std::wstring> errors;
    std::vector<std::string> details;
};

TEST_F(PresetAccess, AppliesToTheFocusAndTheSelectedObjectsOfTheSameClassAsOneUndoStep) {
    auto source = sourceObject({L"ぼかし"});
    EditTest::setPoints(*as(source->effects[2]).x, L"移動無し", {42});
    const std::wstring path = savePreset(source, 2, false, L"強め");

    auto focus = addObject(0, {L"ぼかし"});
    auto same = addObject(1, {L"ぼかし"});
    auto other = addObject(2, {L"色調補正"});  // another class at that place: left alone
    auto unselected = addObject(3, {L"ぼかし"});
    EditTest::setPoints(*as(focus->effects[2]).x, L"直線移動", {1, 2, 3});
    EditTest::setPoints(*as(other->effects[2]).x, L"直線移動", {7, 8, 9});
    edit().setFocusObject(focus);
    for (const auto& object : {focus, same, other}) edit().selectObject(object, false);
    const std::string before = serialize(scene());
    const std::uint64_t edits = Edit::EditService::editCounter;

    Edit::PresetObject target(focus);
    ASSERT_TRUE(manager->loadMultiEffectPresetFile(path, target, focus->effects[2])) << testing::PrintToString(details);
    EXPECT_EQ(Edit::EditService::editCounter, edits + 1);
    // The changed items take the preset's movement and value.
    EXPECT_EQ(pointsOf(*as(focus->effects[2]).x), (std::vector<double>{42}));
    EXPECT_EQ(pointsOf(*as(same->effects[2]).x), (std::vector<double>{42}));
    EXPECT_EQ(pointsOf(*as(other->effects[2]).x), (std::vector<double>{7, 8, 9}));
    EXPECT_EQ(xOf(unselected->effects[2]), 0);
    const std::string after = serialize(scene());
    ASSERT_NE(after, before);

    services->undo().undo();
    EXPECT_EQ(serialize(scene()), before) << "one undo gives back the whole previous scene";
    EXPECT_FALSE(services->undo().canUndo()) << "the preset was one step";
    services->undo().redo();
    EXPECT_EQ(serialize(scene()), after);
}

TEST_F(PresetAccess, AllPresetReplacesTheFollowingEffectsAndUndoRestoresThem) {
    auto source = sourceObject({L"色調補正"});
    EditTest::setPoints(*as(source->effects[0]).x, L"移動無し", {11});
    EditTest::setPoints(*as(source->effects[2]).x, L"直線移動", {33, 34});
    const std::wstring path = savePreset(source, 0, true, L"全部");

    auto focus = addObject(0, {L"ぼかし", L"ぼかし"});
    edit().setFocusObject(focus);
    const std::string before = serialize(scene());

    Edit::PresetObject target(focus);
    ASSERT_TRUE(manager->loadMultiEffectPresetFile(path, target, focus->effects[0])) << testing::PrintToString(details);
    EXPECT_EQ(keysOf(*focus), (std::vector<std::wstring>{L"図形", L"標準描画", L"色調補正"}));
    EXPECT_EQ(pointsOf(*as(focus->effects[0]).x), (std::vector<double>{11}));
    // The added effect gets a value for each of the object's three points (two sections).
    const std::vector<double> added = pointsOf(*as(focus->effects[2]).x);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0], 33);

    services->undo().undo();
    EXPECT_EQ(serialize(scene()), before);
}

TEST_F(PresetAccess, AFailingPresetClosesTheEditAndChangesNothing) {
    auto source = sourceObject({L"色調補正"});
    const std::wstring path = savePreset(source, 2, false, L"別物");

    auto focus = addObject(0, {L"ぼかし"});
    const std::string before = serialize(scene());
    Edit::PresetObject target(focus);
    EXPECT_FALSE(manager->loadMultiEffectPresetFile(path, target, focus->effects[2]));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], L"プリセットの読み込みに失敗しました");
    EXPECT_NE(details[0].find("different top effect"), std::string::npos) << details[0];
    EXPECT_EQ(serialize(scene()), before);
    EXPECT_FALSE(services->undo().canUndo());
    // The section let the lock go: another edit opens at once.
    EXPECT_EQ(Edit::EditService::getSectionCount(), 0);
    { Edit::UpdateSection section = edit().beginUpdateSection(); }

    // Records outside the preset's edit could never be undone: refused.
    EXPECT_THROW(target.recordEffectList(), std::exception);
    EXPECT_THROW(target.recordEffectValues(focus->effects[2]), std::exception);
}

// An "all" preset whose later effect the registry does not know fails after the effects beyond the range
// were removed: that change stays, and one undo step brings the object back as it was.
TEST_F(PresetAccess, APresetFailingMidwayKeepsItsChangesAsOneUndoStep) {
    auto focus = addObject(0, {L"ぼかし", L"色調補正"});
    edit().setFocusObject(focus);
    const std::string before = serialize(scene());
    const std::wstring path = Effect::EffectPresetManager::getPresetFilePath(*focus->effects[2], L"壊れ", L"");
    dir.write(std::filesystem::relative(System::wideToUtf8(path), dir.path()).string(),
              "[Preset]\r\ntarget=all\r\n[Effect.0]\r\neffect.name=ぼかし\r\n[Effect.1]\r\neffect.name=無い効果\r\n");
    Edit::PresetObject target(focus);
    EXPECT_FALSE(manager->loadMultiEffectPresetFile(path, target, focus->effects[2]));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_NE(details[0].find("not found effect."), std::string::npos) << details[0];
    EXPECT_EQ(keysOf(*focus), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし"}));
    ASSERT_TRUE(services->undo().canUndo());
    services->undo().undo();
    EXPECT_EQ(serialize(scene()), before);
    EXPECT_EQ(Edit::EditService::getSectionCount(), 0);
}

TEST_F(PresetAccess, PresetMenuIsShownAsAPopupMenuAndRunsTheChosenPreset) {
    auto source = sourceObject({L"ぼかし"});
    EditTest::setPoints(*as(source->effects[2]).x, L"移動無し", {5});
    {
        Edit::PresetObject preset(source);
        const auto effect = source->effects[2];
        manager->saveEffectPresetFile(Effect::EffectPresetManager::getPresetFilePath(*effect, L"弱め", L"仕事"), preset,
                                      effect, false, manager->makeTargetList(preset, effect));
    }
    auto focus = addObject(0, {L"ぼかし"});
    edit().setFocusObject(focus);

    std::vector<std::wstring> shown;
    Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
        std::uint32_t chosen = 0;
        for (const Window::MenuEntry& entry : menu.model().entries) {
            shown.push_back(entry.type == Window::MenuEntry::Type::kSeparator ? L"-" : entry.text);
            if (entry.subMenu) {
                for (const Window::MenuEntry& inner : entry.subMenu->entries) {
                    shown.push_back(L"  " + inner.text);
                    if (inner.text == L"弱め") chosen = inner.id;
                }
            }
        }
        return chosen;
    });
    Edit::PresetAccess::showPresetMenu(focus, focus->effects[2], false);

    EXPECT_EQ(shown, (std::vector<std::wstring>{L"仕事", L"  弱め", L"-", L"現在の設定でプリセットを作成"}));
    EXPECT_EQ(pointsOf(*as(focus->effects[2]).x), (std::vector<double>{5}));
    EXPECT_TRUE(services->undo().canUndo());
}

struct EventCounter : Event::EventInstance {};

TEST_F(PresetAccess, RegistryLoadsThePalettesAndTheirChangesRunInAnEdit) {
    // An empty %Default% gives the saved default palette when the registry is built.
    Effect::PaletteManager& palettes = effectService->palettes;
    ASSERT_TRUE(palettes.findPalette(L"default"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "Default" / "default.palette"));
    EXPECT_EQ(palettes.presetColors.size(), 8u);

    palettes.setUi(Edit::PresetAccess::paletteUi());
    int updates = 0;
    EventCounter listener;
    auto& events = services->eventService();
    events.addListener(events.updateObjectHandlers, &listener, [&](std::shared_ptr<Edit::Object>&) { ++updates; });
    const std::uint64_t edits = Edit::EditService::editCounter;

    palettes.setColor(*palettes.findPalette(L"default"), 3, {0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_EQ(Edit::EditService::editCounter, edits + 1);
    EXPECT_EQ(updates, 1) << "colour items and the preview follow the change";
    EXPECT_EQ(Edit::EditService::getSectionCount(), 0);

    // Inside a section of its own the change does not try to take the lock again.
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        palettes.setColorName(*palettes.findPalette(L"default"), 3, std::wstring(L"灰"));
    }
    EXPECT_TRUE(palettes.presetColors.count(L"灰"));
}

}  // namespace
