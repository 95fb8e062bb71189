// The time window's "save the curve as a preset" as the user reaches it: the title bar's preset button
// pressed with the window system's mouse events, the create entry chosen from the popup, the name typed
// into the program's own name dialog. A user preset is the file %Default%\<name>.params keyed by the name,
// so a name that another preset holds (a shipped curve) brings the dialog back with an error and writes
// nothing, where it would otherwise be refused as a duplicate at every load; a free name is written and
// listed.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "effect/MovementParamsManager.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/Menu.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/WindowService.h"

namespace {

namespace Ui = Platform::Ui;
using Kind = Ui::Testing::MouseEventKind;

class TimePresetNameTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void click(int x, int y) {
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, Ui::Testing::NoButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Ui::Testing::LeftButton, 0);
    }
    static Ui::ControlHandle firstOf(Ui::ControlHandle dialog, Ui::ControlKind kind, const std::wstring& text = {}) {
        for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
            if (Ui::kindOf(control) == kind && (text.empty() || Ui::controlText(control) == text)) return control;
        return 0;
    }
    static bool exists(const wchar_t* path) {
        return std::filesystem::exists(System::wideToUtf8(System::FileName::expanded(path)));
    }
    // A plain file in the place of the user's folder: no preset file can be created in it.
    void blockPresetFolder() {
        const std::filesystem::path folder = System::wideToUtf8(System::FileName::expanded(L"%Default%"));
        std::filesystem::remove_all(folder);
        dir.write(std::filesystem::relative(folder, dir.path()).string(), "not a folder");
    }
    // The time window shown on a new text object whose X moves by 直線移動(時間制御): the shown window
    // takes the focused object's time-controlled item. Its title's preset button; null on a failure.
    const Window::WindowControl* showOnTextX() {
        auto* times = System::Singleton<Component::EffectTimeSettingComponent>::instance();
        if (!times) return nullptr;
        if (times->isHidden()) System::Singleton<Window::WindowService>::instance()->toggleClient(times);
        EXPECT_FALSE(times->isHidden());
        const std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"テキスト", 0, 0);
        if (!object) return nullptr;
        auto& x = itemOf<Effect::EffectItemNumber>(*object, L"X");
        x.chooseMovement(*Effect::EffectService::instance()->linearSpeed->movement, object->getObjectFrames());
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        EXPECT_EQ(times->curve.target.item, &x);
        if (times->curve.target.item != &x || times->title.iconButtons.empty()) return nullptr;
        return times->title.iconButtons.front().get();
    }
    // The preset button's menu, answered with its item that creates a preset.
    static void chooseCreatePreset() {
        Ui::Testing::scriptPopupMenuChoice([](const Ui::MenuItems& items) -> std::uint32_t {
            for (const Ui::MenuItem& item : items)
                if (item.text == L"現在の設定でプリセットを作成") return item.id;
            return 0;
        });
    }
};

TEST_F(TimePresetNameTest, ANameAnotherPresetHoldsIsAskedForAgain) {
    // A fresh install: the program folder holds the shipped curves.
    std::filesystem::copy_file(::Test::appFolder() / "preset.params", dir.path() / "preset.params");
    runWithWindow([this] {
        const Window::WindowControl* button = showOnTextX();
        ASSERT_NE(button, nullptr);
        const Window::WindowControl& presetButton = *button;

        // Each dialog shown gets the next name, typed into its name field, and OK.
        std::deque<std::wstring> typed = {L"加速", L"mine"};
        std::vector<std::wstring> shownNames;
        std::function<void(Ui::ControlHandle)> answer = [&](Ui::ControlHandle dialog) {
            const Ui::ControlHandle field = firstOf(dialog, Ui::ControlKind::Edit);
            ASSERT_NE(field, 0u);
            shownNames.push_back(Ui::controlText(field));
            if (typed.empty()) return;
            if (typed.size() > 1) Ui::Testing::scriptDialogAnswer(answer);
            Ui::setControlText(field, typed.front());
            typed.pop_front();
            Ui::Testing::clickControl(firstOf(dialog, Ui::ControlKind::Button, L"OK"));
        };
        Ui::Testing::scriptDialogAnswer(answer);
        chooseCreatePreset();
        Ui::Testing::takeMessageBoxes();
        click(centreX(presetButton), centreY(presetButton));
        Ui::processPendingMessages();
        const auto boxes = Ui::Testing::takeMessageBoxes();

        EXPECT_EQ(shownNames, (std::vector<std::wstring>{L"", L"加速"}));
        EXPECT_TRUE(typed.empty());
        ASSERT_EQ(boxes.size(), 1u);
        for (const auto& box : boxes) {
            EXPECT_EQ(box.request.text.rfind(L"プリセットの保存に失敗しました", 0), 0u)
                << System::wideToUtf8(box.request.text);
            EXPECT_EQ(box.request.text.find(L"Failed to register"), std::wstring::npos);
        }
        EXPECT_FALSE(exists(L"%Default%\\加速.params"));
        EXPECT_TRUE(exists(L"%Default%\\mine.params"));
        const auto& presets = Effect::EffectService::instance()->movementParams.presets;
        ASSERT_TRUE(presets.count(L"加速"));
        EXPECT_EQ(presets.at(L"加速").values, (std::vector<double>{0.5, 0, 0.25, 0.25}));
        EXPECT_TRUE(presets.count(L"mine"));
    });
}

TEST_F(TimePresetNameTest, AFileThatCannotBeWrittenIsReportedWithItsPath) {
    blockPresetFolder();
    runWithWindow([this] {
        const Window::WindowControl* button = showOnTextX();
        ASSERT_NE(button, nullptr);
        const Window::WindowControl& presetButton = *button;

        bool answered = false;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            answered = true;
            Ui::setControlText(firstOf(dialog, Ui::ControlKind::Edit), L"blocked");
            Ui::Testing::clickControl(firstOf(dialog, Ui::ControlKind::Button, L"OK"));
        });
        chooseCreatePreset();
        Ui::Testing::takeMessageBoxes();
        click(centreX(presetButton), centreY(presetButton));
        Ui::processPendingMessages();
        const auto boxes = Ui::Testing::takeMessageBoxes();
        EXPECT_TRUE(answered);
        ASSERT_EQ(boxes.size(), 1u);
        const std::wstring& text = boxes[0].request.text;
        EXPECT_EQ(text.rfind(L"プリセットの保存に失敗しました", 0), 0u) << System::wideToUtf8(text);
        EXPECT_NE(text.find(L"blocked.params"), std::wstring::npos) << System::wideToUtf8(text);
    });
}

// With a language loaded both failure boxes (a name another preset holds, a file that cannot be written)
// show their sentence in the language, with the reason after it.
TEST_F(TimePresetNameTest, WithALanguageLoadedTheFailureBoxesAreTranslated) {
    std::filesystem::copy_file(::Test::appFolder() / "preset.params", dir.path() / "preset.params");
    blockPresetFolder();
    runWithWindow([this] {
        const Window::WindowControl* button = showOnTextX();
        ASSERT_NE(button, nullptr);
        const Window::WindowControl& presetButton = *button;

        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->messageTable[L"プリセットの保存に失敗しました"] = L"Could not save the preset";
        Translate::translationActive = true;
        std::deque<std::wstring> typed = {L"加速", L"blocked"};
        std::function<void(Ui::ControlHandle)> answer = [&](Ui::ControlHandle dialog) {
            if (typed.empty()) return;
            if (typed.size() > 1) Ui::Testing::scriptDialogAnswer(answer);
            Ui::setControlText(firstOf(dialog, Ui::ControlKind::Edit), typed.front());
            typed.pop_front();
            Ui::Testing::clickControl(firstOf(dialog, Ui::ControlKind::Button, L"OK"));
        };
        Ui::Testing::scriptDialogAnswer(answer);
        chooseCreatePreset();
        Ui::Testing::takeMessageBoxes();
        click(centreX(presetButton), centreY(presetButton));
        Ui::processPendingMessages();
        const auto boxes = Ui::Testing::takeMessageBoxes();
        Translate::translationActive = false;
        translate->messageTable.erase(L"プリセットの保存に失敗しました");

        EXPECT_TRUE(typed.empty());
        ASSERT_EQ(boxes.size(), 2u);
        for (const auto& box : boxes)
            EXPECT_EQ(box.request.text.rfind(L"Could not save the preset\n\n", 0), 0u)
                << System::wideToUtf8(box.request.text);
        EXPECT_NE(boxes[0].request.text.find(L"加速"), std::wstring::npos) << System::wideToUtf8(boxes[0].request.text);
        EXPECT_NE(boxes[1].request.text.find(L"blocked.params"), std::wstring::npos)
            << System::wideToUtf8(boxes[1].request.text);
    });
}

}  // namespace

namespace {

// The name dialog of a new preset: its title and captions, and the labels of the presets made before as
// the label choices.
TEST_F(TimePresetNameTest, TheNameDialogOffersTheLabelsOfEarlierPresets) {
    runWithWindow([this] {
        const Window::WindowControl* button = showOnTextX();
        ASSERT_NE(button, nullptr);
        const int x = centreX(*button), y = centreY(*button);
        std::wstring title;
        std::vector<std::wstring> captions, choices;
        const auto create = [&](const std::wstring& name, const std::wstring& label) {
            Ui::Testing::scriptDialogAnswer([&, name, label](Ui::ControlHandle dialog) {
                title = Ui::dialogTitle(dialog);
                captions.clear();
                for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                    if (Ui::kindOf(control) == Ui::ControlKind::Label) captions.push_back(Ui::controlText(control));
                const Ui::ControlHandle combo = firstOf(dialog, Ui::ControlKind::ComboBox);
                ASSERT_NE(combo, 0u);
                choices = Ui::comboItems(combo);
                Ui::setControlText(firstOf(dialog, Ui::ControlKind::Edit), name);
                Ui::setControlText(combo, label);
                Ui::Testing::clickControl(firstOf(dialog, Ui::ControlKind::Button, L"OK"));
            });
            chooseCreatePreset();
            click(x, y);
            Ui::processPendingMessages();
        };
        create(L"one", L"曲線");
        EXPECT_EQ(title, L"プリセットを作成 - 時間制御");
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.front(), L"プリセット名");
        create(L"two", L"");
        EXPECT_NE(std::find(choices.begin(), choices.end(), L"曲線"), choices.end());
        EXPECT_EQ(std::find(choices.begin(), choices.end(), L""), choices.end()) << "no empty label is offered";
        create(L"three", L"");
        EXPECT_EQ(std::count(choices.begin(), choices.end(), L"曲線"), 1);
        EXPECT_TRUE(exists(L"%Default%\\three.params"));
    });
    // The label chosen is kept with the settings.
    const std::string ini = ::Test::TempDir::read(dir.path() / "data" / "mobrix2.ini");
    const std::size_t section = ini.find("[Params.one]");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(ini.find("曲線", section), std::string::npos);
}

}  // namespace
