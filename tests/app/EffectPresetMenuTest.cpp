// Effect presets as the user reaches them: a block's preset button pressed with the window system's mouse
// events, an entry of the popup chosen, the program's own create dialog answered with typed text, a tick
// taken off and OK. A preset saved from one object is listed under its label for the next object, applied
// in one undo step with the left-out item kept, and the menu shows the user's names as he wrote them while
// a language is loaded. A preset that sets layer controls' layer range moves their lanes' control ranges.
// An input effect's preset takes its output effect along, and a name already taken is asked about first.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/SettingHeader.h"
#include "edit/LayerLane.h"
#include "edit/Scene.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "menu/DialogHelpers.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Menu.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"

namespace {

namespace Ui = Platform::Ui;
using DialogTest::childrenOf;
using Kind = Ui::Testing::MouseEventKind;
using Texts = std::vector<std::wstring>;

class EffectPresetMenuTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void TearDown() override {
        Ui::Testing::resetDialogs();
        Ui::Testing::resetMenus();
        SettingWindowProgram::TearDown();
    }
    // A figure with the filter ぼかし on the layer, focused alone; its filter's block is scrolled into view.
    std::shared_ptr<Edit::Object> focusedBlur(int layer, double range, double aspect) {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", layer, 0);
        EXPECT_TRUE(object);
        if (!object) return object;
        Edit::EditCommand::setEffect(object, L"ぼかし", nullptr, false);
        itemOf<Effect::EffectItemNumber>(*object, L"範囲").setValue(range, 0);
        itemOf<Effect::EffectItemNumber>(*object, L"縦横比").setValue(aspect, 0);
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        return object;
    }
    // Presses the preset button of a block (by default the window's second block, the filter's).
    void pressBlockPresetButton(std::size_t block = 1) {
        EXPECT_GT(window->blocks.size(), block);
        if (window->blocks.size() <= block) return;
        scrollIntoView(*window->blocks[block]->header);
        const Control::IconButtonControl* button = window->blocks[block]->header->presetButton.get();
        EXPECT_NE(button, nullptr);
        if (!button) return;
        const int x = centreX(*button), y = centreY(*button);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, Ui::Testing::NoButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, 1, 1, Ui::Testing::NoButton, 0);
        Ui::processPendingMessages();
    }
    // Presses the preset button of the window's own header (the object's presets, from its first effect).
    void pressHeaderPresetButton() {
        const Control::IconButtonControl& button = window->header->presetButton;
        const int x = centreX(button), y = centreY(button);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, Ui::Testing::NoButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, 1, 1, Ui::Testing::NoButton, 0);
        Ui::processPendingMessages();
    }
    // The next popup: its entries are kept in shown (a sub-menu's as "parent/child", separators as "-") and
    // the command of that path chosen.
    void chooseInNextMenu(const std::wstring& path) {
        Ui::Testing::scriptPopupMenuChoice([this, path](const Ui::MenuItems& items) -> std::uint32_t {
            shown.clear();
            std::uint32_t chosen = 0;
            std::function<void(const Ui::MenuItems&, const std::wstring&)> walk = [&](const Ui::MenuItems& list,
                                                                                      const std::wstring& prefix) {
                for (const Ui::MenuItem& item : list) {
                    const bool separator = item.kind == Ui::MenuItem::Kind::Separator;
                    const std::wstring text = prefix + (separator ? L"-" : item.text);
                    shown.push_back(text);
                    if (item.kind == Ui::MenuItem::Kind::Command && text == path) chosen = item.id;
                    if (item.kind == Ui::MenuItem::Kind::SubMenu) walk(item.children, text + L"/");
                }
            };
            walk(items, L"");
            return chosen;
        });
    }
    static std::filesystem::path presetFile(const std::wstring& name) {
        return System::wideToUtf8(System::FileName::expanded(L"%Preset%\\" + name));
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    double valueOf(const Edit::Object& object, const wchar_t* item) {
        return itemOf<Effect::EffectItemNumber>(object, item).pointValue(0);
    }

    Texts shown;
};

TEST_F(EffectPresetMenuTest, APresetMadeOnOneBlockIsListedUnderItsLabelAndAppliedToTheNextInOneStep) {
    runWithWindow([this] {
        focusedBlur(0, 33, 20);

        // No preset yet: the create item alone. The dialog lists the filter's four items; 縦横比 is left out.
        bool untickedRow = false;
        int rows = 0;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const Ui::ControlHandle list = childrenOf(dialog, Ui::ControlKind::ListView).at(0);
            rows = Ui::listRowCount(list);
            const Ui::Rect row = Ui::listRowRect(list, 1);
            Ui::Testing::clickControl(list, 8, row.y + row.height / 2);
            untickedRow = !Ui::listTick(list, 1);
            Ui::setControlText(childrenOf(dialog, Ui::ControlKind::Edit).at(0), L"強");
            Ui::setControlText(childrenOf(dialog, Ui::ControlKind::ComboBox).at(0), L"L");
            DialogTest::pressOk(dialog);
        });
        chooseInNextMenu(L"現在の設定でプリセットを作成");
        pressBlockPresetButton();
        EXPECT_EQ(shown, Texts{L"現在の設定でプリセットを作成"});
        EXPECT_EQ(Ui::Testing::takeDialogs(), Texts{L"プリセットを作成 - ぼかし"});
        EXPECT_EQ(rows, 4);
        EXPECT_TRUE(untickedRow);
        const std::string text = readFile(presetFile(L"ぼかし.L.強.preset"));
        EXPECT_EQ(
            text.rfind("[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=" + System::wideToUtf8(L"ぼかし\r\n"), 0),
            0u)
            << text;
        EXPECT_NE(text.find(System::wideToUtf8(L"範囲=33\r\n")), std::string::npos) << text;
        EXPECT_EQ(text.find(System::wideToUtf8(L"縦横比=")), std::string::npos) << text;

        // The next object: the preset in its label's sub-menu, above the create item.
        const std::shared_ptr<Edit::Object> next = focusedBlur(1, 5, 50);
        ASSERT_TRUE(next);
        chooseInNextMenu(L"L/強");
        pressBlockPresetButton();
        EXPECT_EQ(shown, (Texts{L"L", L"L/強", L"-", L"現在の設定でプリセットを作成"}));
        EXPECT_EQ(valueOf(*next, L"範囲"), 33);
        EXPECT_EQ(valueOf(*next, L"縦横比"), 50) << "the left-out item keeps its value";
        undo->undo();
        EXPECT_EQ(valueOf(*next, L"範囲"), 5) << "one undo step";
        ASSERT_EQ(next->effects.size(), 3u) << "the step before it (the filter added) stays";

        // The next create dialog of the class starts with the item left out.
        bool stillUnticked = false;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            stillUnticked = !Ui::listTick(childrenOf(dialog, Ui::ControlKind::ListView).at(0), 1);
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
        });
        chooseInNextMenu(L"現在の設定でプリセットを作成");
        pressBlockPresetButton();
        EXPECT_TRUE(stillUnticked);
    });
}

TEST_F(EffectPresetMenuTest, WithALanguageLoadedTheMenuShowsPresetNamesAndLabelsAsWritten) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = focusedBlur(0, 5, 0);
        ASSERT_TRUE(object);
        std::ofstream(presetFile(L"ぼかし.基本.強.preset"), std::ios::binary)
            << System::wideToUtf8(L"[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=ぼかし\r\n範囲=44\r\n");
        // The user's words happen to be entries of the language's menu table.
        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->menuTable[L"基本"] = L"Basics";
        translate->menuTable[L"強"] = L"Strong";
        translate->menuTable[L"現在の設定でプリセットを作成"] = L"Create a preset";
        Translate::translationActive = true;
        chooseInNextMenu(L"基本/強");
        pressBlockPresetButton();
        Translate::translationActive = false;
        for (const wchar_t* key : {L"基本", L"強", L"現在の設定でプリセットを作成"}) translate->menuTable.erase(key);

        EXPECT_EQ(shown, (Texts{L"基本", L"基本/強", L"-", L"Create a preset"}));
        EXPECT_EQ(valueOf(*object, L"範囲"), 44);
    });
}

// A preset name and label with an "&" show as written, the "&" not taken for a mnemonic.
TEST_F(EffectPresetMenuTest, APresetNameAndLabelWithAnAmpersandShowAsWritten) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = focusedBlur(0, 5, 0);
        ASSERT_TRUE(object);
        std::ofstream(presetFile(L"ぼかし.R&D.A&B.preset"), std::ios::binary)
            << System::wideToUtf8(L"[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=ぼかし\r\n範囲=45\r\n");
        chooseInNextMenu(L"R&&D/A&&B");
        pressBlockPresetButton();
        EXPECT_EQ(shown, (Texts{L"R&&D", L"R&&D/A&&B", L"-", L"現在の設定でプリセットを作成"}));
        EXPECT_EQ(valueOf(*object, L"範囲"), 45);
    });
}

// A hand-edited preset, or one saved by another version of the effect: a value that is no number and an
// item the effect does not have. Applying takes the good values and leaves the rest as they were.
TEST_F(EffectPresetMenuTest, AHandEditedPresetTakesItsGoodValuesAndKeepsTheRest) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = focusedBlur(0, 5, 50);
        ASSERT_TRUE(object);
        std::filesystem::create_directories(presetFile(L"").parent_path());
        std::ofstream(presetFile(L"ぼかし.手.preset"), std::ios::binary) << System::wideToUtf8(
            L"[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=ぼかし\r\n範囲=12\r\n縦横比=nan\r\n"
            L"旧項目=3\r\n");
        Ui::Testing::takeMessageBoxes();
        chooseInNextMenu(L"手");
        pressBlockPresetButton();
        const auto& range = itemOf<Effect::EffectItemNumber>(*object, L"範囲");
        const auto& aspect = itemOf<Effect::EffectItemNumber>(*object, L"縦横比");
        EXPECT_EQ(valueOf(*object, L"範囲"), 12);
        EXPECT_EQ(valueOf(*object, L"縦横比"), 50) << "no number: the item keeps its value";
        for (const Effect::EffectItemNumber* item : {&range, &aspect}) {
            for (std::int32_t value : item->values()) {
                EXPECT_GE(value, item->minimum());
                EXPECT_LE(value, item->maximum());
            }
        }
        for (const auto& box : Ui::Testing::takeMessageBoxes()) ADD_FAILURE() << System::wideToUtf8(box.request.text);
    });
}

// A preset that sets the layer range of a layer-controlling object: the lane's record of how far the object
// reaches, which the timeline draws its brackets from, follows the applied value, its undo and its redo.
TEST_F(EffectPresetMenuTest, APresetOnALayerControlMovesTheLanesControlRangeWithItsLayerRange) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> control = Edit::EditCommand::createObject(L"グループ制御", 2, 0);
        const std::shared_ptr<Edit::Object> other = Edit::EditCommand::createObject(L"グループ制御", 4, 0);
        ASSERT_TRUE(control && other);
        // Both selected: the preset reaches the other selected object of the class too.
        edit->selectObject(control, false);
        edit->selectObject(other, false);
        edit->setFocusObject(control);
        std::ofstream(presetFile(L"グループ制御.基本.三層.preset"), std::ios::binary) << System::wideToUtf8(
            L"[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=グループ制御\r\n対象レイヤー数=3\r\n");
        const auto reach = [this](std::int32_t layer) {
            const Edit::LayerLane* lane = edit->currentScene->findLayerLane(layer);
            return lane && !lane->controlRanges.empty() ? lane->controlRanges.front().layerCount : -1;
        };
        const auto& range = itemOf<Effect::EffectItemInteger>(*control, L"対象レイヤー数");
        const auto& otherRange = itemOf<Effect::EffectItemInteger>(*other, L"対象レイヤー数");
        const auto expectReach = [&](std::int32_t value, std::int32_t layers) {
            ASSERT_EQ(range.value, value);
            ASSERT_EQ(otherRange.value, value);
            EXPECT_EQ(reach(2), layers);
            EXPECT_EQ(reach(4), layers);
        };
        expectReach(0, Edit::LayerLane::kAllLayers);
        chooseInNextMenu(L"基本/三層");
        pressBlockPresetButton(0);
        expectReach(3, 3);
        undo->undo();
        expectReach(0, Edit::LayerLane::kAllLayers);
        undo->redo();
        expectReach(3, 3);
    });
}

// The window's own preset button covers the object's first effect and every effect after it: the create
// dialog starts with that range, and applying the preset to another object makes its effect list the
// preset's, in one undo step.
TEST_F(EffectPresetMenuTest, AnObjectPresetFromTheHeaderCarriesEveryEffectAndReplacesTheOthersFilters) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> source = focusedBlur(0, 33, 20);
        ASSERT_TRUE(source);
        Edit::EditCommand::setEffect(source, L"反転", nullptr, false);
        edit->setFocusObject(nullptr);
        edit->setFocusObject(source);
        Texts sourceNames;
        for (const auto& effect : source->effects) sourceNames.push_back(effect->name);
        ASSERT_EQ(sourceNames.size(), 4u);

        int range = -1;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const auto boxes = childrenOf(dialog, Ui::ControlKind::ComboBox);
            if (boxes.size() > 1) range = Ui::comboSelection(boxes.at(1));
            Ui::setControlText(childrenOf(dialog, Ui::ControlKind::Edit).at(0), L"全部");
            DialogTest::pressOk(dialog);
        });
        chooseInNextMenu(L"現在の設定でプリセットを作成");
        pressHeaderPresetButton();
        EXPECT_EQ(Ui::Testing::takeDialogs(), Texts{L"プリセットを作成 - 図形"});
        EXPECT_EQ(range, 1) << "the range with the effects after it";
        const std::string text = readFile(presetFile(L"図形.全部.preset"));
        EXPECT_EQ(text.rfind("[Preset]\r\ntarget=all\r\n[Effect.0]\r\n", 0), 0u) << text;
        std::size_t at = 0;
        for (std::size_t j = 0; j < sourceNames.size(); ++j) {
            const std::string section =
                "[Effect." + std::to_string(j) + "]\r\neffect.name=" + System::wideToUtf8(sourceNames[j]) + "\r\n";
            at = text.find(section, at);
            EXPECT_NE(at, std::string::npos) << section << text;
            if (at == std::string::npos) break;
        }

        const std::shared_ptr<Edit::Object> target = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(target);
        Edit::EditCommand::setEffect(target, L"モザイク", nullptr, false);
        edit->setFocusObject(nullptr);
        edit->setFocusObject(target);
        Texts before;
        for (const auto& effect : target->effects) before.push_back(effect->name);
        chooseInNextMenu(L"全部");
        pressHeaderPresetButton();
        Texts after;
        for (const auto& effect : target->effects) after.push_back(effect->name);
        EXPECT_EQ(after, sourceNames);
        EXPECT_EQ(valueOf(*target, L"範囲"), 33);
        undo->undo();
        Texts undone;
        for (const auto& effect : target->effects) undone.push_back(effect->name);
        EXPECT_EQ(undone, before);
    });
}

// The input effect's own block: the preset takes the input and its output effect, not the filter after
// them. Saving it again under the same name asks first; cancelling brings the dialog back with the name as
// typed and leaves the file as it was. A file whose range is neither kind shows the load error.
TEST_F(EffectPresetMenuTest, AnInputPresetTakesItsOutputAndTheSameNameAsksBeforeReplacing) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = focusedBlur(0, 33, 20);
        ASSERT_TRUE(object);
        ASSERT_EQ(object->effects.size(), 3u);
        const std::string input = System::wideToUtf8(object->effects[0]->name);
        const std::string output = System::wideToUtf8(object->effects[1]->name);
        const auto typeName = [](Ui::ControlHandle dialog) {
            Ui::setControlText(childrenOf(dialog, Ui::ControlKind::Edit).at(0), L"入");
            DialogTest::pressOk(dialog);
        };
        Ui::Testing::scriptDialogAnswer(typeName);
        chooseInNextMenu(L"現在の設定でプリセットを作成");
        pressBlockPresetButton(0);
        const std::filesystem::path file = presetFile(L"図形.入.preset");
        const std::string text = readFile(file);
        EXPECT_EQ(text.rfind("[Preset]\r\ntarget=self\r\n[Effect.0]\r\neffect.name=" + input + "\r\n", 0), 0u) << text;
        EXPECT_NE(text.find("[Effect.1]\r\neffect.name=" + output + "\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("[Effect.2]"), std::string::npos) << text;
        EXPECT_EQ(text.find(System::wideToUtf8(L"ぼかし")), std::string::npos) << text;

        std::wstring nameShownAgain;
        Ui::Testing::scriptDialogAnswer(typeName);
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            nameShownAgain = Ui::controlText(childrenOf(dialog, Ui::ControlKind::Edit).at(0));
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
        });
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::scriptMessageBoxAnswer(Ui::MessageBoxResult::Cancel);
        itemOf<Effect::EffectItemNumber>(*object, L"縦横比").setValue(-40, 0);
        chooseInNextMenu(L"現在の設定でプリセットを作成");
        pressBlockPresetButton(0);
        const auto boxes = Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, L"同名のプリセットが存在しています\n変更しますか？");
        EXPECT_EQ(boxes[0].request.buttons, Ui::MessageBoxButtons::OkCancel);
        EXPECT_EQ(Ui::Testing::takeDialogs().size(), 3u) << "the first create, the second, and its return";
        EXPECT_EQ(nameShownAgain, L"入");
        EXPECT_EQ(readFile(file), text) << "cancelled: the preset stays as it was";

        std::ofstream(presetFile(L"図形.悪.preset"), std::ios::binary) << "[Preset]\r\ntarget=both\r\n";
        chooseInNextMenu(L"悪");
        pressBlockPresetButton(0);
        EXPECT_EQ(shown, (Texts{L"入", L"悪", L"-", L"現在の設定でプリセットを作成"}));
        const auto failed = Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].request.text.rfind(L"プリセットの読み込みに失敗しました", 0), 0u);
        EXPECT_NE(failed[0].request.text.find(L"invalid preset target"), std::wstring::npos);
        EXPECT_EQ(failed[0].request.icon, Ui::MessageBoxIcon::Error);
    });
}

}  // namespace
