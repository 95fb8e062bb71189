// Effect presets: file names and listing, the preset menu, saving (ranges, left-out items, refused names,
// overwrite questions), applying to one and to several objects, and bad preset files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "effect/EffectDefine.h"
#include "effect/EffectPresetManager.h"
#include "effect/EffectService.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

using Effect::EffectBase;
using Effect::EffectPresetManager;
using RegistryTest::DeclaredEffect;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// An object of the edit model as presets see it, with the undo records counted.
class FakeObject : public Effect::PresetObject {
public:
    // Keeps a reference to the registry, which therefore has to outlive the object.
    explicit FakeObject(Effect::EffectService& registry) : registry_(registry) {}

    // Appends without the slot rules of setEffect, so a test decides the exact list. Returning the
    // object lets calls be chained in list order.
    FakeObject& add(const wchar_t* key) {
        list.push_back(registry_.createEffect(key));
        return *this;
    }
    // The cast is unchecked and holds because the effects in these tests come from the fixture's
    // declarations. An index past the end throws.
    DeclaredEffect& at(std::size_t i) { return static_cast<DeclaredEffect&>(*list.at(i)); }
    std::vector<std::wstring> keys() const {
        std::vector<std::wstring> out;
        for (const auto& e : list) out.push_back(e->name);
        return out;
    }

    // Returns a copy of the list that shares the effects: changing an effect reaches the object,
    // while adding to the copy does not.
    std::vector<std::shared_ptr<EffectBase>> effects() const override { return list; }
    std::uint32_t sectionCount() const override { return 1; }
    void recordEffectList() override { ++listRecords; }
    // Notes which effect was recorded, so a test can check that undo covers the right one and no
    // other.
    void recordEffectValues(const std::shared_ptr<EffectBase>& effect) override {
        valueRecords.push_back(effect.get());
    }
    // The list must not be empty, since pop_back has no check of its own.
    void removeLastEffect() override { list.pop_back(); }
    // Mimics the fixed places at the head of an object: input first, output second. An input or
    // output replaces the one in its place, and a filter goes to the end.
    std::shared_ptr<EffectBase> setEffect(Effect::EffectDefine& define) override {
        std::shared_ptr<EffectBase> effect = define.createEffect();
        if (effect->kind == EffectBase::kInput && !list.empty()) {
            // Replaces whatever is first. On an empty list there is nothing to replace, and the
            // effect is appended below.
            list[0] = effect;
        } else if (effect->kind == EffectBase::kOutput && list.size() >= 2 && list[1]->kind == EffectBase::kOutput) {
            // The second place is replaced only if it already holds an output; otherwise a filter
            // standing there would be lost.
            list[1] = effect;
        } else {
            list.push_back(effect);
        }
        return effect;
    }
    void tidyEffects() override { ++tidied; }

    std::vector<std::shared_ptr<EffectBase>> list;
    int listRecords = 0;
    // Plain pointers for comparison; they do not keep the effects alive.
    std::vector<const EffectBase*> valueRecords;
    int tidied = 0;

private:
    Effect::EffectService& registry_;
};

class Presets : public RegistryTest::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        using E = EffectBase;
        // Declarations have to be complete before build is called. The effects get the same items,
        // a number 値 and a check 有効, so a test tells them apart by name and by the values it sets.
        declare({L"映像", E::kInput, E::kVideo, 1});
        declare({L"標準描画", E::kOutput, E::kVideo, 1});
        declare({L"ぼかし", E::kFilter, E::kVideo, 1});
        declare({L"色調", E::kFilter, E::kVideo, 1});
        // The point in this key is deliberate: a point also separates the parts of a preset file
        // name.
        declare({L"版.2", E::kFilter, E::kVideo, 1});
        build();
        // The folder need not exist yet, so the helpers that list and write files allow for that.
        presetFolder = System::FileName::expanded(L"%Preset%");

        EffectPresetManager::Ui ui;
        // The returned item must be part of the tree passed in, as the manager goes on to use it.
        // Null stands for closing the menu without a choice.
        ui.showMenu = [this](const EffectPresetManager::MenuItem& root) -> const EffectPresetManager::MenuItem* {
            return pick ? pick(root) : nullptr;
        };
        // Notes the values as they arrive, before an answer changes them. An empty queue counts as
        // cancel, which ends the loop when the manager shows the dialog again after a refusal.
        ui.presetDialog = [this](EffectPresetManager::PresetDialogValues& values) {
            dialogSeen.push_back(values);
            if (answers.empty()) return false;
            // Copied, because pop_front destroys the stored function.
            auto answer = answers.front();
            answers.pop_front();
            return answer(values);
        };
        ui.confirm = [this](const std::wstring& text) {
            questions.push_back(text);
            return confirmAnswer;
        };
        ui.errorDialog = [this](const std::wstring& text, const std::string& detail) {
            errorTexts.push_back(text);
            errorDetails.push_back(detail);
        };
        Effect::PresetEditAccess edit;
        // Runs the body at once and counts the call, so edits tells how many separate undo steps
        // an action would make.
        edit.runEdit = [this](Effect::PresetObject&, const std::function<void()>& body) {
            ++edits;
            body();
        };
        edit.otherSelected = [this](Effect::PresetObject&) { return selected; };
        // The manager works on the registry and its hooks point back into this fixture, so it must
        // not outlive either.
        manager = std::make_unique<EffectPresetManager>(*registry, ui, edit);
    }
    void TearDown() override {
        // Taken down in reverse order: the manager and the selected objects both refer to the
        // registry, so they go before the base fixture takes it away.
        manager.reset();
        selected.clear();
        RegistryFixture::TearDown();
    }

    // A dialog answer that types name and label and presses OK.
    void answerOk(std::wstring name, std::wstring label, bool all = false) {
        // Captures by value, since the function runs later, when the arguments are gone. The
        // target list is left as the dialog received it, so the manager's own choice of items
        // applies.
        answers.push_back([=](EffectPresetManager::PresetDialogValues& v) {
            v.name = name;
            v.label = label;
            v.all = all;
            return true;
        });
    }
    std::vector<std::string> presetFiles() const {
        std::vector<std::string> names;
        // Before the first save there may be no folder, and iterating over a missing one would
        // throw.
        if (!std::filesystem::exists(System::wideToUtf8(presetFolder))) return names;
        for (const auto& entry : std::filesystem::directory_iterator(System::wideToUtf8(presetFolder)))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting makes the comparison with a fixed list possible.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string presetText(const std::wstring& fileName) const {
        return ::Test::TempDir::read(std::filesystem::path(System::wideToUtf8(presetFolder + L"/" + fileName)));
    }
    void writePreset(const std::wstring& fileName, const std::string& text) const {
        std::filesystem::create_directories(System::wideToUtf8(presetFolder));
        // The TempDir helper is given a path below its own folder, so the full preset path is made
        // relative first.
        dir.write(std::filesystem::relative(System::wideToUtf8(presetFolder + L"/" + fileName), dir.path()).string(),
                  text);
    }

    std::wstring presetFolder;
    std::unique_ptr<EffectPresetManager> manager;
    std::function<const EffectPresetManager::MenuItem*(const EffectPresetManager::MenuItem&)> pick;
    std::deque<std::function<bool(EffectPresetManager::PresetDialogValues&)>> answers;
    std::vector<EffectPresetManager::PresetDialogValues> dialogSeen;
    std::vector<std::wstring> questions;
    // Declining is the default, so a test that wants an existing preset replaced has to say so.
    bool confirmAnswer = false;
    std::vector<std::wstring> errorTexts;
    std::vector<std::string> errorDetails;
    int edits = 0;
    std::vector<std::shared_ptr<Effect::PresetObject>> selected;
};

TEST_F(Presets, SavedFileIsListedUnderItsLabelAndReadBack) {
    FakeObject object(*registry);
    // The filter ぼかし is at index 2, after the input and the output. The tests rely on this layout
    // when they index.
    object.add(L"映像").add(L"標準描画").add(L"ぼかし").add(L"色調");
    // Both values differ from what a new effect holds, so finding them in the other object proves
    // that they were read.
    object.at(2).value.setValue(42, 0);
    object.at(2).flag.value = 1;

    answerOk(L"強め", L"よく使う");
    ASSERT_TRUE(manager->createPreset(object, object.list[2], false));
    answerOk(L"弱め", L"");
    // Without a label the file name has two parts before the extension, the effect key and the
    // name; with one, the label stands between them.
    ASSERT_TRUE(manager->createPreset(object, object.list[2], false));
    EXPECT_EQ(dialogSeen[0].title, L"プリセットを作成 - ぼかし");
    // The second dialog offers the label of the preset saved a moment before, so labels are
    // gathered from the existing files.
    EXPECT_EQ(dialogSeen[1].labels, std::vector<std::wstring>{L"よく使う"});

    EXPECT_THAT(presetFiles(), ElementsAre(System::wideToUtf8(L"ぼかし.よく使う.強め.preset"),
                                           System::wideToUtf8(L"ぼかし.弱め.preset")));
    const std::string text = presetText(L"ぼかし.よく使う.強め.preset");
    const std::string start =
        "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=" + System::wideToUtf8(L"ぼかし") + "\r\n";
    // A result of 0 means that the text begins with start; searching from position 0 looks nowhere
    // else.
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    EXPECT_THAT(text, HasSubstr(System::wideToUtf8(L"値=42\r\n")));
    EXPECT_THAT(text, Not(HasSubstr("Effect.1")));  // a filter's self range is the filter alone

    // Files the scheme cannot read, another effect's and a longer key with the same start are left out.
    writePreset(L"ぼかし.preset", "[Preset]\r\ntarget=self\r\n");
    // Key, label and name make at most three parts. Here four stand before the extension, so the
    // name cannot be split in one clear way.
    writePreset(L"ぼかし.a.b.c.preset", "[Preset]\r\ntarget=self\r\n");
    writePreset(L"色調.x.preset", "[Preset]\r\ntarget=self\r\n");
    writePreset(L"ぼかし2.x.preset", "[Preset]\r\ntarget=self\r\n");
    const auto list = manager->getPresetList(*object.list[2]);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, L"強め");
    EXPECT_EQ(list[0].label, L"よく使う");
    EXPECT_EQ(list[0].path, presetFolder + L"/ぼかし.よく使う.強め.preset");
    EXPECT_EQ(list[1].name, L"弱め");
    EXPECT_EQ(list[1].label, L"");

    // Read back into another object: the values come back.
    FakeObject other(*registry);
    other.add(L"映像").add(L"標準描画").add(L"ぼかし");
    // The detail is evaluated only when the assertion fails; after a success the list is empty and
    // at(0) would throw.
    ASSERT_TRUE(manager->loadMultiEffectPresetFile(list[0].path, other, other.list[2])) << errorDetails.at(0);
    EXPECT_EQ(other.at(2).value.pointValue(0), 42);
    EXPECT_EQ(other.at(2).flag.value, 1);
    // One load makes one edit, with one record of the list, one of the changed effect and one
    // tidying at the end.
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(other.listRecords, 1);
    EXPECT_THAT(other.valueRecords, ElementsAre(other.list[2].get()));
    EXPECT_EQ(other.tidied, 1);
}

TEST_F(Presets, MenuPutsLabelSubMenusFirstAndRunsTheChosenPreset) {
    FakeObject object(*registry);
    object.add(L"映像").add(L"標準描画").add(L"ぼかし");
    // Without presets the menu holds only the create item.
    auto root = manager->buildPresetMenu(object, object.list[2], false);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].text, L"現在の設定でプリセットを作成");

    // The three files hold 7, 8 and 9, so the value found afterwards tells which preset was run.
    writePreset(L"ぼかし.a.preset", "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=ぼかし\r\n値=7\r\n");
    writePreset(L"ぼかし.L.b.preset", "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=ぼかし\r\n値=8\r\n");
    writePreset(L"ぼかし.L.c.preset", "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=ぼかし\r\n値=9\r\n");
    root = manager->buildPresetMenu(object, object.list[2], false);
    // The four entries are the sub-menu L, the preset a without a label, a separator and the
    // create item.
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_TRUE(root.children[0].subMenu);
    EXPECT_EQ(root.children[0].text, L"L");
    ASSERT_EQ(root.children[0].children.size(), 2u);
    EXPECT_EQ(root.children[0].children[0].text, L"b");
    EXPECT_EQ(root.children[0].children[1].text, L"c");
    EXPECT_EQ(root.children[1].text, L"a");
    EXPECT_TRUE(root.children[2].separator);
    EXPECT_EQ(root.children[3].text, L"現在の設定でプリセットを作成");

    // Picks the second entry of the sub-menu, the preset c. The address stays valid because the
    // tree is passed by reference.
    pick = [](const EffectPresetManager::MenuItem& menu) { return &menu.children[0].children[1]; };
    manager->showPresetMenu(object, object.list[2], false);
    // 9 is the value in the file of c; b would have given 8 and a 7.
    EXPECT_EQ(object.at(2).value.pointValue(0), 9);
}

TEST_F(Presets, InputPresetRangesSelfAndAll) {
    FakeObject object(*registry);
    object.add(L"映像").add(L"標準描画").add(L"ぼかし");
    // A different value for each effect, so a section applied to the wrong one would show.
    object.at(0).value.setValue(11, 0);
    object.at(1).value.setValue(12, 0);
    object.at(2).value.setValue(13, 0);

    // The list has one target for each effect of the object. The include flag marks the self
    // range, which for an input takes in the output behind it but not the filter.
    const auto targets = manager->makeTargetList(object, object.list[0]);
    ASSERT_EQ(targets.targets.size(), 3u);
    EXPECT_TRUE(targets.targets[0].include);
    EXPECT_TRUE(targets.targets[1].include);  // the output after an input
    EXPECT_FALSE(targets.targets[2].include);
    // Asked on a copy, so the constant list stays as it is. A key without a target throws and does
    // not give back an empty one.
    EXPECT_THROW(Effect::EffectPresetTargetList(targets).getTarget(L"色調"), std::exception);

    const std::wstring self = presetFolder + L"/映像.self.preset";
    const std::wstring all = presetFolder + L"/映像.all.preset";
    // Saves straight to a path without the dialog. The two files differ in the flag alone: self
    // stops after the output, all goes on to the filter.
    manager->saveEffectPresetFile(self, object, object.list[0], false, targets);
    manager->saveEffectPresetFile(all, object, object.list[0], true, targets);
    const std::string selfText = presetText(L"映像.self.preset");
    EXPECT_THAT(selfText, HasSubstr("[Effect.1]\r\neffect.name=" + System::wideToUtf8(L"標準描画")));
    EXPECT_THAT(selfText, Not(HasSubstr("[Effect.2]")));
    EXPECT_THAT(presetText(L"映像.all.preset"), HasSubstr("target=all\r\n"));
    EXPECT_THAT(presetText(L"映像.all.preset"),
                HasSubstr("[Effect.2]\r\neffect.name=" + System::wideToUtf8(L"ぼかし")));

    // Self leaves the effects after the range alone.
    FakeObject a(*registry);
    // 色調 stands between the range and ぼかし, so the test can see that later effects are neither
    // removed nor changed.
    a.add(L"映像").add(L"標準描画").add(L"色調").add(L"ぼかし");
    ASSERT_TRUE(manager->loadMultiEffectPresetFile(self, a, a.list[0]));
    EXPECT_THAT(a.keys(), ElementsAre(L"映像", L"標準描画", L"色調", L"ぼかし"));
    EXPECT_EQ(a.at(0).value.pointValue(0), 11);
    EXPECT_EQ(a.at(1).value.pointValue(0), 12);
    // The value a new effect starts with, so nothing was written to it.
    EXPECT_EQ(a.at(2).value.pointValue(0), 10);

    // All removes what follows the range, then adds the preset's further effects in file order.
    FakeObject b(*registry);
    // Both 色調 effects lie behind the range and are removed. The preset's third section then adds
    // ぼかし, which leaves three effects out of four.
    b.add(L"映像").add(L"標準描画").add(L"色調").add(L"色調");
    ASSERT_TRUE(manager->loadMultiEffectPresetFile(all, b, b.list[0]));
    EXPECT_THAT(b.keys(), ElementsAre(L"映像", L"標準描画", L"ぼかし"));
    EXPECT_EQ(b.at(2).value.pointValue(0), 13);
}

TEST_F(Presets, LeftOutItemsKeepTheirValuesAndAreRemembered) {
    FakeObject object(*registry);
    object.add(L"映像").add(L"標準描画").add(L"ぼかし");
    object.at(2).value.setValue(30, 0);
    object.at(2).flag.value = 1;
    answers.push_back([](EffectPresetManager::PresetDialogValues& v) {
        v.name = L"n";
        // Index 0 is 値 and index 1 is 有効. Clearing include leaves the item out of the file.
        v.targets.getTarget(L"ぼかし").items[1].include = false;  // 有効
        return true;
    });
    ASSERT_TRUE(manager->createPreset(object, object.list[2], false));
    EXPECT_THAT(presetText(L"ぼかし.n.preset"), Not(HasSubstr(System::wideToUtf8(L"有効"))));
    // The choice is kept with the effect's definition in the registry, by item name, so it holds
    // for later dialogs on other objects too.
    EXPECT_EQ(registry->findEffect(L"ぼかし").presetExclude, L"有効");

    FakeObject other(*registry);
    other.add(L"映像").add(L"標準描画").add(L"ぼかし");
    // The saved object had 1 here. Since the file has no line for the item, this 0 has to survive
    // the load.
    other.at(2).flag.value = 0;
    ASSERT_TRUE(manager->loadMultiEffectPresetFile(presetFolder + L"/ぼかし.n.preset", other, other.list[2]));
    EXPECT_EQ(other.at(2).value.pointValue(0), 30);
    EXPECT_EQ(other.at(2).flag.value, 0);

    // The next dialog starts with the item left out; cancelling still stores the choice.
    answers.push_back([](EffectPresetManager::PresetDialogValues& v) {
        EXPECT_FALSE(v.targets.getTarget(L"ぼかし").items[1].include);
        // Swaps the two choices before cancelling, so the stored name must change from 有効 to 値
        // even though no file is written.
        v.targets.getTarget(L"ぼかし").items[0].include = false;
        v.targets.getTarget(L"ぼかし").items[1].include = true;
        return false;
    });
    EXPECT_FALSE(manager->createPreset(object, object.list[2], false));
    EXPECT_EQ(registry->findEffect(L"ぼかし").presetExclude, L"値");
}

TEST_F(Presets, AppliesToEverySelectedObjectOfTheSameClassInOneEdit) {
    writePreset(L"ぼかし.n.preset", "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=ぼかし\r\n値=55\r\n");
    FakeObject focus(*registry);
    focus.add(L"映像").add(L"標準描画").add(L"ぼかし");
    // The three selected objects cover the cases: the same effect at the same index, another
    // effect there, and a list too short to have that index.
    auto same = std::make_shared<FakeObject>(*registry);
    same->add(L"映像").add(L"標準描画").add(L"ぼかし");
    auto differs = std::make_shared<FakeObject>(*registry);
    differs->add(L"映像").add(L"標準描画").add(L"色調");
    auto shorter = std::make_shared<FakeObject>(*registry);
    shorter->add(L"映像");
    // The focused object is not in this list; it is passed to the load separately and gets the
    // preset as well.
    selected = {same, differs, shorter};

    ASSERT_TRUE(manager->loadMultiEffectPresetFile(presetFolder + L"/ぼかし.n.preset", focus, focus.list[2]));
    // One edit covers both changed objects, so a single undo would take back the whole action.
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(focus.at(2).value.pointValue(0), 55);
    EXPECT_EQ(same->at(2).value.pointValue(0), 55);
    EXPECT_EQ(differs->at(2).value.pointValue(0), 10);
    // A skipped object gets no undo record either, not just no new values.
    EXPECT_EQ(differs->listRecords, 0);
    EXPECT_THAT(shorter->keys(), ElementsAre(L"映像"));
}

TEST_F(Presets, BadPresetFilesShowTheLoadError) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Ends right after the equals sign, so a case goes on with the effect key it wants.
    const std::string head = "[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=";
    // Each file is broken in one place. The last has a valid first section and target=all, so the
    // load gets as far as the second section before it fails.
    const std::vector<Case> cases = {
        {"no target", "[Effect.0]\r\neffect.name=ぼかし\r\n", "ini file parameter undefined."},
        {"unknown target", "[Preset]\r\ntarget=some\r\n", "invalid preset target"},
        {"other top effect", head + "色調\r\n値=1\r\n", "different top effect"},
        {"section without effect.name", "[Preset]\r\ntarget=self\r\n[Effect.0]\r\n値=1\r\n",
         "ini file parameter undefined."},
        {"unknown further effect",
         "[Preset]\r\ntarget=all\r\n[Effect.0]\r\neffect.name=ぼかし\r\n[Effect.1]\r\n"
         "effect.name=無い効果\r\n",
         "not found effect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture collects errors over the whole test, so they are cleared for the count of
        // one below to apply to this case.
        errorTexts.clear();
        errorDetails.clear();
        writePreset(L"ぼかし.bad.preset", c.text);
        // A new object for each case, so nothing a failed load may have changed carries over.
        FakeObject object(*registry);
        object.add(L"映像").add(L"標準描画").add(L"ぼかし");
        EXPECT_FALSE(manager->loadMultiEffectPresetFile(presetFolder + L"/ぼかし.bad.preset", object, object.list[2]));
        ASSERT_EQ(errorTexts.size(), 1u);
        EXPECT_EQ(errorTexts[0], L"プリセットの読み込みに失敗しました");
        EXPECT_THAT(errorDetails[0], HasSubstr(c.message));
    }

    // The file went away after the menu listed it: the message names it.
    {
        errorDetails.clear();
        FakeObject object(*registry);
        object.add(L"映像").add(L"標準描画").add(L"ぼかし");
        EXPECT_FALSE(manager->loadMultiEffectPresetFile(presetFolder + L"/ぼかし.gone.preset", object, object.list[2]));
        // Still reported through the error dialog and the return value; the load does not let the
        // exception out to its caller.
        ASSERT_EQ(errorDetails.size(), 1u);
        EXPECT_THAT(errorDetails[0], HasSubstr("ぼかし.gone.preset"));
    }

    // The effect is no longer in the object: applying and saving both refuse.
    FakeObject object(*registry);
    object.add(L"映像").add(L"標準描画");
    // Comes from the same registry and has the right key, but is not in the object's list. Its
    // position there cannot be found, and a matching name does not help.
    const auto stray = registry->createEffect(L"ぼかし");
    writePreset(L"ぼかし.ok.preset", head + "ぼかし\r\n");
    errorDetails.clear();
    EXPECT_FALSE(manager->loadMultiEffectPresetFile(presetFolder + L"/ぼかし.ok.preset", object, stray));
    EXPECT_THAT(errorDetails.at(0), HasSubstr("invalid effect index"));
    // The direct save throws, whereas the load above shows the error and returns false. Callers
    // have to handle the two differently.
    EXPECT_THROW(manager->saveEffectPresetFile(presetFolder + L"/ぼかし.x.preset", object, stray, false, {}),
                 std::exception);
}

TEST_F(Presets, ExistingNameAsksAndCancelReturnsToTheDialog) {
    FakeObject object(*registry);
    object.add(L"映像").add(L"標準描画").add(L"ぼかし");
    object.at(2).value.setValue(20, 0);
    answerOk(L"n", L"L");
    ASSERT_TRUE(manager->createPreset(object, object.list[2], false));

    // Changed between the saves, so the file shows which one it came from: 20 for the first, 21
    // for the second.
    object.at(2).value.setValue(21, 0);
    answerOk(L"n", L"L");  // the same name again: asked, cancelled
    // Answers the dialog that comes back after the declined question, and cancels it so that
    // createPreset ends.
    answers.push_back([](EffectPresetManager::PresetDialogValues& v) {
        EXPECT_EQ(v.name, L"n");  // the dialog comes back with what was typed
        EXPECT_EQ(v.label, L"L");
        return false;
    });
    EXPECT_FALSE(manager->createPreset(object, object.list[2], false));
    // The first save found no file of that name, so the one question belongs to the second.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], L"同名のプリセットが存在しています\n変更しますか？");
    // Declining has to leave the earlier file as it was.
    EXPECT_THAT(presetText(L"ぼかし.L.n.preset"), HasSubstr(System::wideToUtf8(L"値=20\r\n")));

    confirmAnswer = true;
    answerOk(L"n", L"L");
    EXPECT_TRUE(manager->createPreset(object, object.list[2], false));
    // Once confirmed, the same file is replaced and now holds the value set before the second
    // save.
    EXPECT_THAT(presetText(L"ぼかし.L.n.preset"), HasSubstr(System::wideToUtf8(L"値=21\r\n")));
}

TEST_F(Presets, NamesThatLeaveTheFolderOrCannotBeReadBackAreRefused) {
    FakeObject object(*registry);
    object.add(L"映像").add(L"標準描画").add(L"ぼかし").add(L"版.2");
    struct Case {
        const wchar_t* name;
        const wchar_t* label;
        const char* problem;
    };
    // The last field is a piece of the expected message. ../../up and L/.. also hold separators,
    // but the message names the two points, so that check decides. The tab case is a tab character
    // followed by "here".
    const std::vector<Case> cases = {
        {L"", L"", "empty"},
        {L"../../up", L"", "\"..\""},
        {L"a/b", L"", "path separator"},
        {L"a\\b", L"", "path separator"},
        {L"a.b", L"", "point"},
        {L"n", L"x.y", "point"},
        {L"n", L"..", "\"..\""},
        {L"n", L"L/..", "\"..\""},
        {L"a*", L"", "characters"},
        {L"tab\there", L"", "control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.name) + " / " + System::wideToUtf8(c.label));
        errorTexts.clear();
        errorDetails.clear();
        // Cleared so that the count of dialogs below belongs to this case alone.
        dialogSeen.clear();
        // A single answer is queued. After the refusal the dialog finds none left and counts as
        // cancelled, so createPreset returns and does not ask forever.
        answerOk(c.name, c.label);
        EXPECT_FALSE(manager->createPreset(object, object.list[2], false));
        ASSERT_EQ(errorTexts.size(), 1u);
        EXPECT_EQ(errorTexts[0], L"プリセットの保存に失敗しました");
        EXPECT_THAT(errorDetails[0], HasSubstr(c.problem));
        EXPECT_EQ(dialogSeen.size(), 2u);  // shown again after the refusal, then cancelled
        // The typed name is still in the dialog the second time, so the user can correct it.
        EXPECT_EQ(dialogSeen.back().name, c.name);
    }
    // Checked after the loop: none of the refused names left a file behind.
    EXPECT_TRUE(presetFiles().empty());
    // presetFiles sees the preset folder alone, so places outside it are looked at directly.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "up.preset"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "up.preset"));

    // An effect key with a point could never be listed again: refused before the dialog.
    errorDetails.clear();
    dialogSeen.clear();
    // Index 3 is 版.2. No answer is queued and none is needed, because the key is checked before
    // the dialog opens.
    EXPECT_FALSE(manager->createPreset(object, object.list[3], false));
    EXPECT_TRUE(dialogSeen.empty());
    EXPECT_THAT(errorDetails.at(0), HasSubstr("effect key"));
}

TEST_F(Presets, FileThatCannotBeCreatedShowsTheSaveError) {
    FakeObject object(*registry);
    object.add(L"映像").add(L"標準描画").add(L"ぼかし");
    // A folder in the file's place: the file layer cannot create it.
    std::filesystem::create_directories(System::wideToUtf8(presetFolder + L"/ぼかし.n.preset"));
    // Agrees to a question about the existing name, so the attempt goes on to the file layer and
    // fails there.
    confirmAnswer = true;
    answerOk(L"n", L"");
    EXPECT_FALSE(manager->createPreset(object, object.list[2], false));
    // One failure shows one error; the dialog that follows has no answer left and is cancelled.
    ASSERT_EQ(errorTexts.size(), 1u);
    EXPECT_EQ(errorTexts[0], L"プリセットの保存に失敗しました");
    // The wording of the detail comes from the file layer, so the test asks only that there is
    // some.
    EXPECT_FALSE(errorDetails[0].empty());
}

}  // namespace
