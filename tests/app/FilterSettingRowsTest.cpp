// Filters whose rows answer each other in the object setting window as the program installs it, driven
// through the real dispatcher: エッジ抽出's two edge checks exclude each other and the window shows the
// check that was cleared; シーンチェンジ shows only the rows its chosen type uses, and ディスプレイスメントマップ
// only the amounts of its method, and choosing another from the row's list rebuilds them; 画像合成 shows
// ループ再生 only for a source that moves, not for a still image of any type a reader takes as one; the
// wipe lists offer the transition folder's images.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectItemSelectControls.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/EditCommand.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemLayerObject.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemSelect.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/PopupList.h"
#include "system/Utf8.h"
#include "window/ListBox.h"
#include "window/model/PopupMenu.h"

namespace {

namespace Ui = Platform::Ui;

class FilterSettingRowsTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    // A press and release on the part of the named row, scrolled into view, the pointer leaving after.
    template <typename Row, typename Part>
    void pressOn(const wchar_t* name, Part Row::*part) {
        Row* shown = row<Row>(name);
        ASSERT_NE(shown, nullptr) << System::wideToUtf8(name);
        scrollIntoView(*shown);
        const Window::WindowControl& target = shown->*part;
        ASSERT_GT(target.controlRect.width, 0);
        clickAt(centreX(target), centreY(target), true);
    }

    // Whether the row of the check shows it ticked, which the window reads from the item when it builds.
    bool shownTicked(const wchar_t* name) {
        auto* check = row<Component::EffectItemCheckControl>(name);
        EXPECT_NE(check, nullptr) << System::wideToUtf8(name);
        return check && check->check.isChecked;
    }

    // The scene change's rows that its type decides on, as the window shows them.
    std::vector<std::wstring> shownTypeRows() {
        return shownRows({L"角度", L"分割数", L"ぼかし", L"縦方向", L"反転", L"縦横比固定"});
    }

    // The names among those rows that the window shows.
    std::vector<std::wstring> shownRows(std::initializer_list<const wchar_t*> names) {
        std::vector<std::wstring> shown;
        for (const wchar_t* name : names)
            if (row<Component::EffectItemBaseControl>(name)) shown.emplace_back(name);
        return shown;
    }

    // The id of the first entry of the menu (or its sub-menus) with the text, 0 when none.
    static std::uint32_t entryId(const Window::MenuModel& model, const std::wstring& text) {
        for (const Window::MenuEntry& entry : model.entries) {
            if (entry.id && entry.text == text) return entry.id;
            if (entry.subMenu)
                if (const std::uint32_t inner = entryId(*entry.subMenu, text)) return inner;
        }
        return 0;
    }

    // Presses on the part of the named row and picks the entry of that text from the menu it opens.
    template <typename Row, typename Part>
    void choose(const wchar_t* name, Part Row::*part, const std::wstring& text) {
        int menus = 0;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            ++menus;
            return entryId(menu.model(), text);
        });
        pressOn(name, part);
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(menus, 1);
    }
    // Presses on the option field of the named row and picks the line of that text from the list it opens
    // under itself (its lines are the options in value order).
    void choose(const wchar_t* select, const std::wstring& text) {
        pressOn(select, &Component::EffectItemSelectControl::field);
        ASSERT_TRUE(Window::ListBox::isOpen()) << "the field opens its list";
        const auto* shown = row<Component::EffectItemSelectControl>(select);
        ASSERT_NE(shown, nullptr);
        int line = 0;
        for (const auto& option : shown->getItem()->to<Effect::EffectItemSelect>().list->byValue) {
            if (std::wstring(option.second) == text) break;
            ++line;
        }
        ASSERT_LT(line, Ui::popupListCount()) << "the list offers " << System::wideToUtf8(text);
        Ui::Testing::popupListPress(line, false);
        EXPECT_FALSE(Window::ListBox::isOpen());
    }
};

TEST_F(FilterSettingRowsTest, TheTwoEdgeChecksExcludeEachOtherOnTheRows) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"エッジ抽出").front();
        Effect::EffectItemCheck& luminance = itemOf<Effect::EffectItemCheck>(*object, L"輝度エッジを抽出");
        Effect::EffectItemCheck& alpha = itemOf<Effect::EffectItemCheck>(*object, L"透明度エッジを抽出");
        ASSERT_EQ(luminance.value, 1);
        ASSERT_EQ(alpha.value, 0);
        ASSERT_TRUE(shownTicked(L"輝度エッジを抽出"));

        pressOn(L"透明度エッジを抽出", &Component::EffectItemCheckControl::check);
        EXPECT_EQ(alpha.value, 1);
        EXPECT_EQ(luminance.value, 0);
        EXPECT_TRUE(shownTicked(L"透明度エッジを抽出"));
        EXPECT_FALSE(shownTicked(L"輝度エッジを抽出"));

        pressOn(L"輝度エッジを抽出", &Component::EffectItemCheckControl::check);
        EXPECT_EQ(luminance.value, 1);
        EXPECT_EQ(alpha.value, 0);
        EXPECT_TRUE(shownTicked(L"輝度エッジを抽出"));
        EXPECT_FALSE(shownTicked(L"透明度エッジを抽出"));
    });
}

TEST_F(FilterSettingRowsTest, ASceneChangeShowsTheRowsOfTheTypeChosenInItsList) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"シーンチェンジ", L"").front();
        ASSERT_EQ(std::wstring(object->effects.at(0)->name), L"シーンチェンジ");
        Effect::EffectItem* type = object->effects.at(0)->findItem(L"種類");
        ASSERT_NE(type, nullptr);
        // クロスフェード, the default, uses none of them.
        EXPECT_EQ(shownTypeRows(), std::vector<std::wstring>{});
        const struct {
            const wchar_t* type;
            std::vector<std::wstring> rows;
        } cases[] = {
            {L"スライス", {L"分割数", L"縦方向", L"反転"}},
            {L"スライド", {L"角度", L"反転"}},
            {L"押し出し", {L"縦方向", L"反転"}},
            {L"ワイプ(円)", {L"反転", L"縦横比固定"}},
            {L"暗転", {}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.type));
            choose(L"種類", c.type);
            EXPECT_EQ(type->toString(), System::wideToUtf8(c.type));
            EXPECT_EQ(shownTypeRows(), c.rows);
        }
    });
}

TEST_F(FilterSettingRowsTest, TheDisplacementMapShowsTheAmountsOfTheMethodChosenInItsList) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"ディスプレイスメントマップ").front();
        const auto amounts = [this] { return shownRows({L"変形X", L"変形Y", L"拡大変形", L"拡大縦横", L"回転変形"}); };
        EXPECT_EQ(amounts(), (std::vector<std::wstring>{L"変形X", L"変形Y"}));
        const struct {
            const wchar_t* method;
            std::vector<std::wstring> rows;
        } cases[] = {
            {L"拡大変形", {L"拡大変形", L"拡大縦横"}},
            {L"回転変形", {L"回転変形"}},
            {L"移動変形", {L"変形X", L"変形Y"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.method));
            choose(L"変形方法", c.method);
            EXPECT_EQ(itemOf<Effect::EffectItem>(*object, L"変形方法").toString(), System::wideToUtf8(c.method));
            EXPECT_EQ(amounts(), c.rows);
        }
    });
}

// 並行光源's 影の範囲 sizes its shadow, so it is a row only while 影を付ける is ticked.
TEST_F(FilterSettingRowsTest, ALightShowsItsShadowRangeOnlyWhileItCastsAShadow) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> camera = makeSelected(1, L"カメラ制御", L"並行光源(カメラ制御)").front();
        Effect::EffectItemCheck& shadow = itemOf<Effect::EffectItemCheck>(*camera, L"影を付ける");
        ASSERT_EQ(shadow.value, 1);
        EXPECT_EQ(shownRows({L"影の範囲"}), (std::vector<std::wstring>{L"影の範囲"}));
        pressOn(L"影を付ける", &Component::EffectItemCheckControl::check);
        EXPECT_EQ(shadow.value, 0);
        EXPECT_TRUE(shownRows({L"影の範囲"}).empty());
        pressOn(L"影を付ける", &Component::EffectItemCheckControl::check);
        EXPECT_EQ(shadow.value, 1);
        EXPECT_EQ(shownRows({L"影の範囲"}), (std::vector<std::wstring>{L"影の範囲"}));
    });
}

// 画像合成's ループ再生 is a row only while 画像 names something that moves: a scene, not a still image.
TEST_F(FilterSettingRowsTest, TheImageCompositeShowsLoopPlaybackForASceneAndNotForAStillImage) {
    runWithWindow([this] {
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifySceneChanged = 1;
            edit->project.findOrCreateScene(1)->name = L"一";
        }
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"画像合成").front();
        const auto loopRows = [this] { return shownRows({L"ループ画像", L"ループ再生"}); };
        EXPECT_EQ(loopRows(), std::vector<std::wstring>{L"ループ画像"});
        choose(L"画像", &Component::EffectItemMediaFileControl::nameButton, L"一");
        EXPECT_EQ(itemOf<Effect::EffectItemMediaFile>(*object, L"画像").scene, 1);
        EXPECT_EQ(loopRows(), (std::vector<std::wstring>{L"ループ画像", L"ループ再生"}));
        auto* file = row<Component::EffectItemMediaFileControl>(L"画像");
        ASSERT_NE(file, nullptr);
        file->updateFile(writePicture("still.png"));
        EXPECT_EQ(loopRows(), std::vector<std::wstring>{L"ループ画像"});

        // A Targa picture, which the program's own uncompressed-image reader takes as a still image,
        // dropped on the row: still no ループ再生.
        const std::filesystem::path targa = dir.path() / "still.tga";
        {
            std::uint8_t bytes[18 + 16] = {0, 0, 2};
            bytes[12] = bytes[14] = 2;  // 2 × 2
            bytes[16] = 32;
            bytes[17] = 8;
            for (std::size_t i = 18; i < sizeof bytes; ++i) bytes[i] = 0xff;
            std::ofstream(targa, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
        }
        const std::vector<std::wstring> urls{System::utf8ToWide("file://" + targa.string())};
        file = row<Component::EffectItemMediaFileControl>(L"画像");
        ASSERT_NE(file, nullptr);
        scrollIntoView(*file);
        file = row<Component::EffectItemMediaFileControl>(L"画像");
        const int x = centreX(file->field), y = centreY(file->field);
        EXPECT_TRUE(Ui::Testing::dragEnter(mainWindow, urls, x, y).copy);
        EXPECT_TRUE(Ui::Testing::dragDrop(mainWindow, urls, x, y).accepted);
        Ui::processPendingMessages();
        EXPECT_EQ(itemOf<Effect::EffectItemMediaFile>(*object, L"画像").path(), System::utf8ToWide(targa.string()));
        EXPECT_EQ(loopRows(), std::vector<std::wstring>{L"ループ画像"});

        // A file of a type that is no still image moves: the row is back, and gone again once 画像 is cleared.
        file = row<Component::EffectItemMediaFileControl>(L"画像");
        ASSERT_NE(file, nullptr);
        file->updateFile(System::utf8ToWide((dir.path() / "clip.mp4").string()));
        EXPECT_EQ(loopRows(), (std::vector<std::wstring>{L"ループ画像", L"ループ再生"}));
        file = row<Component::EffectItemMediaFileControl>(L"画像");
        ASSERT_NE(file, nullptr);
        file->updateFile(L"");
        EXPECT_TRUE(itemOf<Effect::EffectItemMediaFile>(*object, L"画像").path().empty());
        EXPECT_EQ(loopRows(), std::vector<std::wstring>{L"ループ画像"});
    });
}

// The wipe lists are the render resources' transitions: after the seven built-ins, the images found in
// the transition folder at start-up, in the lists of ワイプ's ワイプの種類 and of シーンチェンジ's 種類 alike.
TEST_F(FilterSettingRowsTest, ATransitionImageOfTheFolderIsOfferedByTheWipeAndTheSceneChange) {
    std::filesystem::create_directories(dir.path() / "data" / "Transition");
    std::filesystem::copy_file(System::wideToUtf8(writePicture("階段.png")),
                               dir.path() / "data" / "Transition" / "階段.png");
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> wiped = makeSelected(1, L"図形", L"ワイプ").front();
        choose(L"ワイプの種類", L"階段");
        EXPECT_EQ(itemOf<Effect::EffectItemSelect>(*wiped, L"ワイプの種類").value, 7);
        const std::shared_ptr<Edit::Object> change = Edit::EditCommand::createObject(L"シーンチェンジ", 1, 0);
        ASSERT_TRUE(change);
        edit->setFocusObject(change);
        choose(L"種類", L"階段");
        EXPECT_EQ(itemOf<Effect::EffectItemSelect>(*change, L"種類").value, 13 + 7);
    });
}

// A file dragged from the desktop onto a filter's block becomes the file of its first file row when the
// effect takes that kind of file: a picture the mask of マスク, a text file nothing.
TEST_F(FilterSettingRowsTest, AnImageDroppedOnTheMaskBlockBecomesItsMask) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"マスク").front();
        const auto& mask = itemOf<Effect::EffectItemMaskSelect>(*object, L"マスクの種類");
        ASSERT_TRUE(mask.path().empty());
        auto* shown = row<Component::EffectItemMaskSelectControl>(L"マスクの種類");
        ASSERT_NE(shown, nullptr);
        scrollIntoView(*shown);
        const int x = centreX(*shown), y = centreY(*shown);
        const auto url = [](const std::filesystem::path& path) {
            return System::utf8ToWide("file://" + path.string());
        };
        const std::wstring picture = writePicture("mask.png");
        const std::filesystem::path note = dir.path() / "note.txt";
        std::ofstream(note) << "text";

        EXPECT_FALSE(Ui::Testing::dragEnter(mainWindow, {url(note)}, x, y).copy);
        Ui::Testing::dragDrop(mainWindow, {url(note)}, x, y);
        Ui::processPendingMessages();
        EXPECT_TRUE(mask.path().empty());

        EXPECT_TRUE(Ui::Testing::dragEnter(mainWindow, {url(System::wideToUtf8(picture))}, x, y).copy);
        EXPECT_TRUE(Ui::Testing::dragDrop(mainWindow, {url(System::wideToUtf8(picture))}, x, y).accepted);
        Ui::processPendingMessages();
        EXPECT_EQ(mask.path(), picture);
        EXPECT_EQ(mask.figure, -1);
        // One step, which undo takes back.
        undo->undo();
        EXPECT_TRUE(mask.path().empty());
    });
}

// The camera's target and focus layers are single number rows; the coordinates each layer item carries
// never show as rows of their own.
TEST_F(FilterSettingRowsTest, TheCameraLayerItemsAreOneRowEachWithoutTheirCoordinates) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> camera = makeSelected(1, L"カメラ制御", L"").front();
        std::vector<const Effect::EffectItem*> hidden;
        for (const wchar_t* name : {L"目標レイヤー", L"焦点レイヤー"}) {
            auto& layer = itemOf<Effect::EffectItemLayerObject>(*camera, name);
            EXPECT_NE(row<Component::EffectItemNumberControl>(name), nullptr) << System::wideToUtf8(name);
            hidden.insert(hidden.end(), {&layer.x(), &layer.y(), &layer.z(), layer.x().group});
        }
        std::size_t rows = 0;
        for (const auto& block : window->blocks)
            for (const auto& control : block->itemControls) {
                ++rows;
                EXPECT_EQ(std::find(hidden.begin(), hidden.end(), control->getItem()), hidden.end())
                    << System::wideToUtf8(control->getItem()->name);
            }
        EXPECT_GT(rows, 2u);
    });
}

// The camera's layer rows show "---" for no layer and hold a typed layer number to 0..1000 in whole layers.
TEST_F(FilterSettingRowsTest, TheCameraLayerRowsTakeTypedLayerNumbersWithinTheirRange) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> camera = makeSelected(1, L"カメラ制御", L"").front();
        namespace T = Ui::Testing;
        constexpr int kQtKeyReturn = 0x01000004;
        constexpr int kQtControl = 0x04000000;
        const auto type = [&](const wchar_t* name, const std::wstring& text) {
            auto* number = row<Component::EffectItemNumberControl>(name);
            ASSERT_NE(number, nullptr);
            scrollIntoView(*number);
            const Control::SliderInputControl& cell = number->startCell;
            const int x = centreX(cell.face), y = centreY(cell.face);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
            Ui::processPendingMessages();
            ASSERT_TRUE(cell.edit.visible);
            T::sendKeyEvent(mainWindow, true, 'A', kQtControl, {}, false);
            T::sendKeyEvent(mainWindow, false, 'A', kQtControl, {}, false);
            for (const wchar_t c : text) {
                T::sendKeyEvent(mainWindow, true, c, 0, std::wstring(1, c), false);
                T::sendKeyEvent(mainWindow, false, c, 0, {}, false);
            }
            T::sendKeyEvent(mainWindow, true, kQtKeyReturn, 0, L"\r", false);
            T::sendKeyEvent(mainWindow, false, kQtKeyReturn, 0, {}, false);
            Ui::processPendingMessages();
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        };
        struct Case {
            const wchar_t* typed;
            double value;
            const wchar_t* shown;
        };
        const Case cases[] = {{L"1001", 1000, L"1000"}, {L"1000", 1000, L"1000"}, {L"2.6", 3, L"3"},
                              {L"1", 1, L"1"},          {L"-1", 0, L""},          {L"0", 0, L""}};
        for (const wchar_t* name : {L"目標レイヤー", L"焦点レイヤー"}) {
            SCOPED_TRACE(System::wideToUtf8(name));
            const auto& layer = itemOf<Effect::EffectItemLayerObject>(*camera, name);
            const auto* number = row<Component::EffectItemNumberControl>(name);
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->startCell.zeroText, L"---");
            EXPECT_EQ(number->startCell.valueText, L"");
            for (const Case& c : cases) {
                SCOPED_TRACE(System::wideToUtf8(c.typed));
                type(name, c.typed);
                EXPECT_DOUBLE_EQ(layer.pointValue(0), c.value);
                number = row<Component::EffectItemNumberControl>(name);
                ASSERT_NE(number, nullptr);
                EXPECT_EQ(number->startCell.valueText, c.shown);
                EXPECT_EQ(number->startCell.zeroText, L"---");
            }
            EXPECT_EQ(layer.x().values(), std::vector<std::int32_t>{0});
        }
    });
}

}  // namespace
