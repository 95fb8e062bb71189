// The rows that choose a source, as the program installs them: a figure's shape or SVG file (combo
// file), a mask's shape, scene or virtual buffer with its dependent check row, an image composite's media
// file and a text's font, an image's numbered-files check with the playback rows it brings, and the
// waveform's preset button. An option chosen in a field is one step on every selected object; a path or a
// scene is one step on the focused object only.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectItemSelectControls.h"
#include "component/setting/EffectItemTextControls.h"
#include "edit/EditService.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/commands/ProjectCommands.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effects/ImageLoad.h"
#include "media/FontManager.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/PopupList.h"
#include "platform/ui/ToolTipWindow.h"
#include "plugin/AviFixture.h"
#include "plugin/Fixtures.h"
#include "support/InstalledLanguage.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "tests/media/MadeFont.h"
#include "window/ListBox.h"
#include "window/ToolTips.h"
#include "window/model/PopupMenu.h"

namespace {

namespace Ui = Platform::Ui;

// A family whose name holds an "&", in a font folder added to the font configuration before the program
// of any test lists the fonts.
constexpr const wchar_t* kAmpersandFamily = L"Zq R&D";
const bool ampersandFontInstalled = [] {
    if (!std::filesystem::exists(Test::MadeFont::kSource)) return false;
    static const Test::TempDir folder;
    folder.write("fonts/rd.ttf", Test::MadeFont::madeFont(Test::MadeFont::family(u"Zq R&D", u"Regular"), 400, false));
    const std::string conf =
        "<?xml version=\"1.0\"?>\n<fontconfig>\n"
        "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n<dir>" +
        (folder.path() / "fonts").string() + "</dir>\n<cachedir>" + (folder.path() / "cache").string() +
        "</cachedir>\n</fontconfig>\n";
    setenv("FONTCONFIG_FILE", folder.write("fonts.conf", conf).c_str(), 1);
    return true;
}();

using Component::EffectItemComboFileControl;
using Component::EffectItemFontSelectControl;
using Component::EffectItemMaskSelectControl;
using Component::EffectItemMediaFileControl;

class SettingSourceRowsTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void TearDown() override {
        Window::PopupMenu::setTracker({});
        SettingWindowProgram::TearDown();
    }
    // A new object of the effect at frame 0 of the layer, selected alone and focused, so that the setting
    // window shows it; null when it could not be made.
    std::shared_ptr<Edit::Object> focusNewObject(const wchar_t* effect, std::int32_t layer) {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(effect, layer, 0);
        if (!object) return nullptr;
        edit->clearSelection(false);
        edit->selectObject(object, true);
        edit->setFocusObject(object);
        return object;
    }
    // The next popup menu chooses the entry at the path ("シーン/場面"); records the menu's texts.
    void chooseInNextMenu(const std::wstring& path) {
        Window::PopupMenu::setTracker([this, path](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            shownMenu.clear();
            for (const Window::MenuEntry& entry : menu.model().entries) shownMenu.push_back(entry.text);
            return find(menu.model(), path, L"");
        });
    }
    static std::uint32_t find(const Window::MenuModel& model, const std::wstring& path, const std::wstring& prefix) {
        for (const Window::MenuEntry& entry : model.entries) {
            const std::wstring text = prefix + entry.text;
            if (text == path) return entry.id;
            if (entry.subMenu)
                if (const std::uint32_t id = find(*entry.subMenu, path, text + L"/")) return id;
        }
        return 0;
    }
    // A second scene besides the root, named name.
    void addScene(std::uint32_t id, const wchar_t* name) {
        const std::shared_ptr<Edit::Scene> scene = edit->project.findOrCreateScene(id);
        ASSERT_TRUE(scene);
        scene->name = name;
    }
    // One 2 × 2 frame of 32-bit RGB at 30 fps, without sound.
    static Fixture::AviStreams oneFrameMovie() {
        Fixture::AviStreams movie;
        movie.videoFormat = Fixture::bitmapHeader(2, 2, 32, 0);
        movie.rate = 30;
        movie.frames.push_back(std::string(16, '\x40'));
        return movie;
    }
    // Chooses path for the focus object's file row with the row's own button, through the file dialog.
    void chooseWithFileButton(const std::wstring& path) {
        Component::EffectItemFileControl* row = this->row<Component::EffectItemFileControl>(L"ファイル");
        ASSERT_NE(row, nullptr);
        scrollIntoView(*row);
        row = this->row<Component::EffectItemFileControl>(L"ファイル");
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, path});
        // The text part of the name button (its icon, where there is one, sits at its right).
        clickAt(row->nameButton.controlRect.left + 8, centreY(row->nameButton), true);
        Ui::processPendingMessages();
    }
    // One object with an image composite and a second scene "場面"; its media row scrolled into view.
    Effect::EffectItemMediaFile& imageCompositeInView() {
        addScene(1, L"場面");
        const auto objects = makeSelected(1, L"図形", L"画像合成");
        if (const EffectItemMediaFileControl* media = row<EffectItemMediaFileControl>()) scrollIntoView(*media);
        return itemOf<Effect::EffectItemMediaFile>(*objects.at(0), L"画像");
    }
    // A press and release on the check of the named row, scrolled into view (and looked up again after).
    void pressCheck(const wchar_t* name) {
        auto* check = row<Component::EffectItemCheckControl>(name);
        ASSERT_NE(check, nullptr) << System::wideToUtf8(name);
        scrollIntoView(*check);
        check = row<Component::EffectItemCheckControl>(name);
        ASSERT_NE(check, nullptr) << System::wideToUtf8(name);
        clickAt(centreX(check->check), centreY(check->check), true);
        Ui::processPendingMessages();
    }
    // The names among these whose rows the window shows.
    std::vector<std::wstring> shownRows(std::initializer_list<const wchar_t*> names) const {
        std::vector<std::wstring> shown;
        for (const wchar_t* name : names)
            if (row<Component::EffectItemBaseControl>(name)) shown.emplace_back(name);
        return shown;
    }
    // A click, or two, on the text part of a row's name button with Alt held, the way the user gives one.
    template <typename Row>
    void altClickName(bool twice) {
        const Row* shown = row<Row>();
        ASSERT_NE(shown, nullptr);
        const int x = shown->nameButton.controlRect.left + 8, y = centreY(shown->nameButton);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, true);
        clickAt(x, y);
        if (twice) clickAt(x, y);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, false);
        send(Ui::Message::MouseMove, 1, 1);
        Ui::processPendingMessages();
    }
    std::vector<std::wstring> shownMenu;
};

TEST_F(SettingSourceRowsTest, AFigureChosenByTheWheelChangesEverySelectedObjectAndAFileOnlyTheFocusedOne) {
    runWithWindow([this] {
        const auto objects = makeSelected(3, L"図形", L"");
        auto figureOf = [](const Edit::Object& object) -> Effect::EffectItemComboFile& {
            return itemOf<Effect::EffectItemComboFile>(object, L"図形の種類");
        };
        const std::int32_t first = figureOf(*objects[0]).value;
        EffectItemComboFileControl* row = this->row<EffectItemComboFileControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, figureOf(*objects[0]).getDisplayText());
        scrollIntoView(*row);
        // With Ctrl one notch towards the user is the next option, on every selected figure.
        wheelAt(centreX(row->field), centreY(row->field), -120, true);
        const std::int32_t next = figureOf(*objects[0]).value;
        EXPECT_EQ(next, Component::wheelTarget(figureOf(*objects[0]).list, first, -120));
        EXPECT_NE(next, first);
        for (const auto& object : objects) EXPECT_EQ(figureOf(*object).value, next);
        undo->undo();
        for (const auto& object : objects) EXPECT_EQ(figureOf(*object).value, first);

        // A file: the focused object only; the field shows its name; an empty path changes nothing.
        row = this->row<EffectItemComboFileControl>();
        ASSERT_NE(row, nullptr);
        const std::string svg = dir.path().string() + "/star.svg";
        std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                              "<rect width=\"8\" height=\"8\"/></svg>";
        row->updateFile(System::utf8ToWide(svg));
        EXPECT_EQ(figureOf(*objects[0]).value, -1);
        EXPECT_EQ(figureOf(*objects[1]).value, first);
        row = this->row<EffectItemComboFileControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, L"star.svg");
        const bool couldUndo = undo->canUndo();
        row->updateFile(L"");
        EXPECT_EQ(figureOf(*objects[0]).path(), System::utf8ToWide(svg));
        EXPECT_EQ(undo->canUndo(), couldUndo);
        // From a file, any notch selects the first option (the field's wheel with Ctrl held).
        row = this->row<EffectItemComboFileControl>();
        ASSERT_NE(row, nullptr);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
        row->field.procMouseWheel(0, 0, 120);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        EXPECT_FALSE(undo->isGroupOpen());
        const std::int32_t smallest = figureOf(*objects[0]).list->smallestValue();
        EXPECT_EQ(figureOf(*objects[0]).value, smallest);
        EXPECT_TRUE(figureOf(*objects[0]).path().empty());
        // Without Ctrl the field leaves the wheel to the window.
        row = this->row<EffectItemComboFileControl>();
        ASSERT_NE(row, nullptr);
        wheelAt(centreX(row->field), centreY(row->field), -120, false);
        EXPECT_EQ(figureOf(*objects[0]).value, smallest);
    });
}

TEST_F(SettingSourceRowsTest, AMaskSceneShowsTheDependentRowAndAShapeTakesItAwayAgain) {
    runWithWindow([this] {
        addScene(1, L"場面");
        const auto objects = makeSelected(1, L"図形", L"マスク");
        auto& mask = itemOf<Effect::EffectItemMaskSelect>(*objects[0], L"マスクの種類");
        const std::wstring fit = L"シーンの長さを合わせる";
        EffectItemMaskSelectControl* row = this->row<EffectItemMaskSelectControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, mask.figures().displayName(mask.figure));
        EXPECT_EQ(this->row<Component::EffectItemBaseControl>(fit), nullptr);

        chooseInNextMenu(L"シーン/場面");
        row->showSourceMenu();
        ASSERT_EQ(mask.scene, 1);
        EXPECT_EQ(mask.figure, -1);
        // The source menu: file, the scenes (marked now), the virtual buffer.
        ASSERT_GE(shownMenu.size(), 5u);
        EXPECT_EQ(shownMenu[0], L"ファイルから選択");
        EXPECT_EQ(shownMenu[2], L"シーン");
        EXPECT_EQ(shownMenu[4], L"仮想バッファ");
        row = this->row<EffectItemMaskSelectControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, L"場面");
        EXPECT_NE(this->row<Component::EffectItemBaseControl>(fit), nullptr);

        // A shape again: the scene is cleared and the dependent row goes.
        row->select(mask.figures().smallestValue());
        EXPECT_EQ(mask.scene, -1);
        EXPECT_EQ(mask.figure, mask.figures().smallestValue());
        EXPECT_EQ(this->row<Component::EffectItemBaseControl>(fit), nullptr);

        // The virtual buffer from the menu; undo gives the shape back.
        row = this->row<EffectItemMaskSelectControl>();
        ASSERT_NE(row, nullptr);
        chooseInNextMenu(L"仮想バッファ");
        row->showSourceMenu();
        EXPECT_EQ(mask.path(), L"*tempbuffer");
        ASSERT_NE(this->row<EffectItemMaskSelectControl>(), nullptr);
        EXPECT_EQ(this->row<EffectItemMaskSelectControl>()->field.text, L"仮想バッファ");
        undo->undo();
        EXPECT_EQ(mask.figure, mask.figures().smallestValue());
        undo->undo();
        EXPECT_EQ(mask.scene, 1);
        EXPECT_NE(this->row<Component::EffectItemBaseControl>(fit), nullptr);
    });
}

// The mask row through its own button, its source menu and its field's list: a scene is the focused
// object's alone and brings the dependent row, a shape picked in the list reaches every selected mask and
// takes that row away, and a file from the dialog checks the file entry; one step each.
TEST_F(SettingSourceRowsTest, TheMaskRowTakesASceneAShapeAndAFileThroughItsButtonAndList) {
    runWithWindow([this] {
        addScene(1, L"場面");
        const auto objects = makeSelected(2, L"図形", L"マスク");
        auto& mask = itemOf<Effect::EffectItemMaskSelect>(*objects[0], L"マスクの種類");
        auto& other = itemOf<Effect::EffectItemMaskSelect>(*objects[1], L"マスクの種類");
        const std::wstring fit = L"シーンの長さを合わせる";
        const auto maskRow = [this] { return row<EffectItemMaskSelectControl>(); };
        ASSERT_NE(maskRow(), nullptr);
        scrollIntoView(*maskRow());
        std::vector<bool> checks;
        const auto pressName = [&](const std::wstring& path) {
            Window::PopupMenu::setTracker([&, path](const Window::PopupMenu& menu, Window::MenuPoint) {
                checks.clear();
                for (const Window::MenuEntry& entry : menu.model().entries) checks.push_back(entry.checked);
                return find(menu.model(), path, L"");
            });
            ASSERT_NE(maskRow(), nullptr);
            clickAt(maskRow()->nameButton.controlRect.left + 8, centreY(maskRow()->nameButton), true);
            Ui::processPendingMessages();
        };

        pressName(L"シーン/場面");
        EXPECT_EQ(checks, (std::vector<bool>{false, false, false, false, false}));
        EXPECT_EQ(mask.scene, 1);
        EXPECT_EQ(other.scene, -1);
        EXPECT_NE(row<Component::EffectItemBaseControl>(fit), nullptr);
        ASSERT_NE(maskRow(), nullptr);
        EXPECT_EQ(maskRow()->field.text, L"場面");

        // A shape the masks do not hold yet, picked on the field's own list (its lines in value order).
        const std::int32_t before = other.figure;
        int line = 0;
        std::int32_t second = -1;
        for (const auto& shape : mask.figures().byValue) {
            if (shape.first != before) {
                second = shape.first;
                break;
            }
            ++line;
        }
        ASSERT_NE(second, -1);
        ASSERT_NE(maskRow(), nullptr);
        clickAt(centreX(maskRow()->field), centreY(maskRow()->field), true);
        ASSERT_TRUE(Window::ListBox::isOpen());
        Ui::Testing::popupListPress(line, false);
        Ui::processPendingMessages();
        EXPECT_EQ(mask.figure, second);
        EXPECT_EQ(other.figure, second);
        EXPECT_EQ(mask.scene, -1);
        EXPECT_EQ(row<Component::EffectItemBaseControl>(fit), nullptr);

        const std::wstring picture = writePicture("hole.png");
        Ui::Testing::takeFileDialogs();
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, picture});
        pressName(L"ファイルから選択");
        const auto dialogs = Ui::Testing::takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        ASSERT_FALSE(dialogs[0].request.filters.empty());
        EXPECT_EQ(dialogs[0].request.filters[0].description.rfind(L"ImageFile", 0), 0u);
        EXPECT_EQ(mask.path(), picture);
        EXPECT_EQ(mask.figure, -1);
        EXPECT_EQ(other.path(), L"");
        ASSERT_NE(maskRow(), nullptr);
        EXPECT_EQ(maskRow()->field.text, L"hole.png");
        pressName(L"");
        EXPECT_EQ(checks, (std::vector<bool>{true, false, false, false, false}));

        undo->undo();
        EXPECT_EQ(mask.figure, second);
        undo->undo();
        EXPECT_EQ(mask.scene, 1);
        EXPECT_EQ(other.figure, before);
        EXPECT_NE(row<Component::EffectItemBaseControl>(fit), nullptr);
    });
}
TEST_F(SettingSourceRowsTest, AMediaFileRowTakesASceneAFileAndItsClearButtonOneStepEach) {
    runWithWindow([this] {
        addScene(1, L"場面");
        const auto objects = makeSelected(2, L"図形", L"画像合成");
        auto& image = itemOf<Effect::EffectItemMediaFile>(*objects[0], L"画像");
        EffectItemMediaFileControl* row = this->row<EffectItemMediaFileControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, L"未選択");
        EXPECT_FALSE(row->field.clearShown);

        chooseInNextMenu(L"シーン/場面");
        row->showSourceMenu();
        EXPECT_EQ(image.scene, 1);
        EXPECT_EQ(itemOf<Effect::EffectItemMediaFile>(*objects[1], L"画像").scene, -1);
        row = this->row<EffectItemMediaFileControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, L"場面");
        EXPECT_TRUE(row->field.clearShown);

        // A file dropped on the block replaces the scene; the clear button empties the item.
        row->updateFile(L"/pictures/grain.png");
        EXPECT_EQ(image.scene, -1);
        EXPECT_EQ(image.path(), L"/pictures/grain.png");
        row = this->row<EffectItemMediaFileControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, L"grain.png");
        row->field.clearCallback();
        EXPECT_TRUE(image.path().empty());
        row = this->row<EffectItemMediaFileControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, L"未選択");
        undo->undo();
        EXPECT_EQ(image.path(), L"/pictures/grain.png");
        undo->undo();
        EXPECT_EQ(image.scene, 1);
    });
}

// With a language loaded, the source rows' own texts come from its tables: "未選択" and "仮想バッファ" in the
// fields from the Effect table, the source menus' entries from the Menu table.
TEST_F(SettingSourceRowsTest, TheSourceRowsTextsComeFromTheLoadedLanguage) {
    runWithWindow([this] {
        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->effectTable[L"未選択"] = L"None";
        translate->effectTable[L"仮想バッファ"] = L"Virtual buffer";
        const std::vector<std::pair<std::wstring, std::wstring>> menuTexts{{L"画像ファイルから選択", L"From an image"},
                                                                           {L"動画ファイルから選択", L"From a movie"},
                                                                           {L"ファイルから選択", L"From a file"},
                                                                           {L"シーン", L"Scenes"},
                                                                           {L"仮想バッファ", L"The buffer"}};
        for (const auto& [key, text] : menuTexts) translate->menuTable[key] = text;
        Translate::translationActive = true;
        const auto objects = makeSelected(1, L"図形", L"画像合成");
        auto& image = itemOf<Effect::EffectItemMediaFile>(*objects[0], L"画像");
        ASSERT_NE(row<EffectItemMediaFileControl>(), nullptr);
        EXPECT_EQ(row<EffectItemMediaFileControl>()->field.text, L"None");
        chooseInNextMenu(L"The buffer");
        row<EffectItemMediaFileControl>()->showSourceMenu();
        EXPECT_EQ(shownMenu,
                  (std::vector<std::wstring>{L"From an image", L"From a movie", L"", L"Scenes", L"", L"The buffer"}));
        EXPECT_EQ(image.path(), L"*tempbuffer");
        ASSERT_NE(row<EffectItemMediaFileControl>(), nullptr);
        EXPECT_EQ(row<EffectItemMediaFileControl>()->field.text, L"Virtual buffer");

        const auto masks = makeSelected(1, L"図形", L"マスク");
        auto& mask = itemOf<Effect::EffectItemMaskSelect>(*masks[0], L"マスクの種類");
        ASSERT_NE(row<EffectItemMaskSelectControl>(), nullptr);
        chooseInNextMenu(L"The buffer");
        row<EffectItemMaskSelectControl>()->showSourceMenu();
        EXPECT_EQ(shownMenu, (std::vector<std::wstring>{L"From a file", L"", L"Scenes", L"", L"The buffer"}));
        EXPECT_EQ(mask.path(), L"*tempbuffer");
        ASSERT_NE(row<EffectItemMaskSelectControl>(), nullptr);
        EXPECT_EQ(row<EffectItemMaskSelectControl>()->field.text, L"Virtual buffer");

        Translate::translationActive = false;
        for (const auto& [key, text] : menuTexts) translate->menuTable.erase(key);
        translate->effectTable.erase(L"未選択");
        translate->effectTable.erase(L"仮想バッファ");
    });
}

// The media row's source menu lists the scenes by their own names, also under a language whose menu table
// holds the same text.
TEST_F(SettingSourceRowsTest, UnderALanguageTheSourceMenuKeepsTheScenesOwnNames) {
    runWithWindow([this] {
        const ::Test::InstalledLanguage language(dir, "[Menu]\n\xE7\xB7\xA8\xE9\x9B\x86=Edit\n");
        ASSERT_TRUE(language.active());
        addScene(1, L"編集");
        (void)makeSelected(1, L"図形", L"画像合成");
        std::vector<std::wstring> scenes;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries)
                if (entry.subMenu)
                    for (const Window::MenuEntry& scene : entry.subMenu->entries) scenes.push_back(scene.text);
            return 0;
        });
        const EffectItemMediaFileControl* row = this->row<EffectItemMediaFileControl>();
        ASSERT_NE(row, nullptr);
        scrollIntoView(*row);
        row = this->row<EffectItemMediaFileControl>();
        ASSERT_NE(row, nullptr);
        clickAt(row->nameButton.controlRect.left + 8, centreY(row->nameButton), true);
        Ui::processPendingMessages();
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(scenes, std::vector<std::wstring>{L"編集"});
    });
}

// The clear box of a media row comes up under the pointer only while there is something to clear, and
// the field covers it again when the pointer leaves: what the window shows after the field's own repaint
// holds no stale box.
TEST_F(SettingSourceRowsTest, TheMediaClearBoxShowsOnlyWithAValueAndGoesWhenThePointerLeaves) {
    runWithWindow([this] {
        auto& image = imageCompositeInView();
        EffectItemMediaFileControl* row = this->row<EffectItemMediaFileControl>();
        ASSERT_NE(row, nullptr);
        const auto boxPoint = [](const Control::TextClearButtonControl& field) {
            return std::pair<int, int>(field.controlRect.left + field.controlRect.width - field.controlRect.height / 2,
                                       centreY(field));
        };
        // Empty: no box under the pointer, and a press where it would be changes nothing.
        const std::uint64_t edits = Edit::EditService::editCounter;
        auto [x, y] = boxPoint(row->field);
        send(Ui::Message::MouseMove, x, y);
        EXPECT_FALSE(row->field.clearShown);
        clickAt(x, y, true);
        EXPECT_EQ(Edit::EditService::editCounter, edits);
        EXPECT_EQ(image.scene, -1);

        // With a scene: the box comes up under the pointer and is painted over when the pointer leaves.
        chooseInNextMenu(L"シーン/場面");
        clickAt(row->nameButton.controlRect.left + 8, centreY(row->nameButton), true);
        Ui::processPendingMessages();
        ASSERT_EQ(image.scene, 1);
        row = this->row<EffectItemMediaFileControl>();
        ASSERT_NE(row, nullptr);
        std::tie(x, y) = boxPoint(row->field);
        send(Ui::Message::MouseMove, x, y);
        EXPECT_TRUE(row->field.clearShown);
        send(Ui::Message::MouseMove, 1, 1);
        EXPECT_FALSE(row->field.clearShown);
        int width = 0, height = 0;
        const std::vector<std::uint32_t> shown = Ui::Testing::shownWindowImage(mainWindow, &width, &height);
        ASSERT_GT(width, 0);
        const Window::WindowControl& field = row->field;
        const auto at = [&](int px, int py) { return shown[static_cast<std::size_t>(py * width + px)]; };
        const int top = field.controlRect.top + 4;
        EXPECT_EQ(at(x, top), at(field.controlRect.left + field.controlRect.width / 2, top));
        EXPECT_EQ(image.scene, 1);
    });
}

// The media row's source menu as the window opens it: its entries and checks follow the source, the
// scene list leaves out the root and the scene being edited (greyed when nothing is left), the file
// entries offer the input service's image or video files from the folder of the file set (never from a
// virtual buffer name), and a cancelled dialog changes nothing.
TEST_F(SettingSourceRowsTest, TheMediaSourceMenuChecksTheSourceAndStartsItsDialogsAtTheFileSet) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"図形", L"画像合成");
        auto& image = itemOf<Effect::EffectItemMediaFile>(*objects.at(0), L"画像");
        const std::wstring picture = writePicture("sky.png");
        struct Shown {
            std::vector<std::wstring> texts;
            std::vector<bool> checked;
            bool scenesEnabled = false;
            std::vector<std::wstring> scenes;
        } shown;
        // Opens the menu with the row's own button and chooses the entry of that text (none when empty).
        const auto openMenu = [&](const std::wstring& choose) {
            Window::PopupMenu::setTracker([&, choose](const Window::PopupMenu& menu, Window::MenuPoint) {
                shown = {};
                std::uint32_t id = 0;
                for (const Window::MenuEntry& entry : menu.model().entries) {
                    shown.texts.push_back(entry.text);
                    shown.checked.push_back(entry.checked);
                    if (entry.subMenu) {
                        shown.scenesEnabled = entry.enabled;
                        for (const Window::MenuEntry& scene : entry.subMenu->entries)
                            shown.scenes.push_back(scene.text);
                    }
                    if (!choose.empty() && entry.text == choose) id = entry.id;
                }
                return id;
            });
            const EffectItemMediaFileControl* row = this->row<EffectItemMediaFileControl>();
            ASSERT_NE(row, nullptr);
            scrollIntoView(*row);
            row = this->row<EffectItemMediaFileControl>();
            Ui::Testing::takeFileDialogs();
            clickAt(row->nameButton.controlRect.left + 8, centreY(row->nameButton), true);
            Ui::processPendingMessages();
        };
        const std::vector<std::wstring> texts{L"画像ファイルから選択", L"動画ファイルから選択", L"", L"シーン", L"",
                                              L"仮想バッファ"};
        const auto checks = [&] { return shown.checked; };

        openMenu(L"");
        EXPECT_EQ(shown.texts, texts);
        EXPECT_FALSE(shown.scenesEnabled);
        EXPECT_EQ(checks(), (std::vector<bool>{false, false, false, false, false, false}));

        addScene(1, L"場面");
        // A "&" of a name reaches the menu doubled: shown as written, no mnemonic.
        addScene(2, L"別&場面");
        openMenu(L"仮想バッファ");
        EXPECT_TRUE(shown.scenesEnabled);
        EXPECT_EQ(shown.scenes, (std::vector<std::wstring>{L"場面", L"別&&場面"}));
        EXPECT_EQ(image.path(), L"*tempbuffer");
        ASSERT_NE(row<EffectItemMediaFileControl>(), nullptr);
        EXPECT_EQ(row<EffectItemMediaFileControl>()->field.text, L"仮想バッファ");

        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, picture});
        openMenu(L"画像ファイルから選択");
        EXPECT_EQ(checks(), (std::vector<bool>{false, false, false, false, false, true}));
        auto dialogs = Ui::Testing::takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        // No file to start at: the dialog opens where the project's dialogs do (home, for this unsaved one).
        EXPECT_EQ(dialogs[0].request.folder, System::Singleton<Edit::ProjectCommands>::instance()->fileDialogFolder());
        EXPECT_FALSE(dialogs[0].request.folder.empty());
        EXPECT_TRUE(dialogs[0].request.fileName.empty());
        ASSERT_FALSE(dialogs[0].request.filters.empty());
        const auto& patterns = dialogs[0].request.filters[0].patterns;
        EXPECT_NE(std::find(patterns.begin(), patterns.end(), L"*.png"), patterns.end());
        EXPECT_EQ(dialogs[0].request.filters[0].description.rfind(L"ImageFile", 0), 0u);
        EXPECT_EQ(image.path(), picture);

        const std::uint64_t edits = Edit::EditService::editCounter;
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
        openMenu(L"動画ファイルから選択");
        EXPECT_EQ(checks(), (std::vector<bool>{true, false, false, false, false, false}));
        dialogs = Ui::Testing::takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].request.fileName, L"sky.png");
        EXPECT_EQ(dialogs[0].request.folder, dir.path().wstring() + L"/");
        ASSERT_FALSE(dialogs[0].request.filters.empty());
        EXPECT_EQ(dialogs[0].request.filters[0].description.rfind(L"VideoFile", 0), 0u);
        EXPECT_EQ(image.path(), picture);
        EXPECT_EQ(Edit::EditService::editCounter, edits);

        // A movie file is checked as a video; a scene checks the sub-menu itself.
        row<EffectItemMediaFileControl>()->updateFile(dir.path().wstring() + L"/clip.avi");
        openMenu(L"");
        EXPECT_EQ(checks(), (std::vector<bool>{false, true, false, false, false, false}));
        row<EffectItemMediaFileControl>()->setScene(2);
        openMenu(L"");
        EXPECT_EQ(checks(), (std::vector<bool>{false, false, false, true, false, false}));
    });
}
// A source that names the root scene (a project edited in another scene may load one by its name) is a
// chosen scene like any other: the source menus check their scene entry for it.
TEST_F(SettingSourceRowsTest, TheRootSceneAsASourceChecksTheSceneEntry) {
    runWithWindow([this] {
        addScene(1, L"場面");
        edit->switchScene(1, false);
        const std::string root = System::wideToUtf8(edit->project.findScene(0)->name);
        const auto media = makeSelected(1, L"図形", L"画像合成");
        auto& image = itemOf<Effect::EffectItemMediaFile>(*media.at(0), L"画像");
        image.fromString(root);
        ASSERT_EQ(image.scene, 0);
        std::vector<bool> checked;
        Window::PopupMenu::setTracker([&checked](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            checked.clear();
            for (const Window::MenuEntry& entry : menu.model().entries) checked.push_back(entry.checked);
            return 0;
        });
        const auto pressName = [this](const Window::WindowControl& button) {
            clickAt(button.controlRect.left + 8, centreY(button), true);
            Ui::processPendingMessages();
        };
        EffectItemMediaFileControl* mediaRow = row<EffectItemMediaFileControl>();
        ASSERT_NE(mediaRow, nullptr);
        scrollIntoView(*mediaRow);
        mediaRow = row<EffectItemMediaFileControl>();
        pressName(mediaRow->nameButton);
        EXPECT_EQ(checked, (std::vector<bool>{false, false, false, true, false, false}));

        const auto masked = makeSelected(1, L"図形", L"マスク");
        auto& mask = itemOf<Effect::EffectItemMaskSelect>(*masked.at(0), L"マスクの種類");
        mask.fromString(root);
        ASSERT_EQ(mask.scene, 0);
        edit->setFocusObject(media.at(0));
        edit->setFocusObject(masked.at(0));
        EffectItemMaskSelectControl* maskRow = row<EffectItemMaskSelectControl>();
        ASSERT_NE(maskRow, nullptr);
        scrollIntoView(*maskRow);
        maskRow = row<EffectItemMaskSelectControl>();
        pressName(maskRow->nameButton);
        EXPECT_EQ(checked, (std::vector<bool>{false, false, true, false, false}));
    });
}

// A picture dropped on the media row of each filter that has one takes the scene's place in one step.
TEST_F(SettingSourceRowsTest, APictureDroppedOnAMediaRowReplacesItsSceneInOneStep) {
    runWithWindow([this] {
        addScene(1, L"場面");
        const std::wstring picture = writePicture("sky.png");
        int layer = 0;
        for (const wchar_t* filter : {L"画像合成", L"縁取り", L"枠線"}) {
            SCOPED_TRACE(System::wideToUtf8(filter));
            const std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", layer++, 0);
            ASSERT_TRUE(object);
            Edit::EditCommand::setEffect(object, filter, nullptr, false);
            edit->setFocusObject(object);
            Effect::EffectItemMediaFile* media = nullptr;
            for (const auto& effect : object->effects)
                for (Effect::EffectItem* item : effect->items)
                    if (item->type == Effect::EffectItemMediaFile::kType)
                        media = &item->to<Effect::EffectItemMediaFile>();
            ASSERT_NE(media, nullptr);
            ASSERT_NE(row<EffectItemMediaFileControl>(), nullptr);
            row<EffectItemMediaFileControl>()->setScene(1);
            ASSERT_EQ(media->scene, 1);
            const EffectItemMediaFileControl* shown = row<EffectItemMediaFileControl>();
            ASSERT_NE(shown, nullptr);
            scrollIntoView(*shown);
            shown = row<EffectItemMediaFileControl>();
            const std::vector<std::wstring> urls{L"file://" + picture};
            const int x = centreX(shown->field), y = centreY(shown->field);
            EXPECT_TRUE(Ui::Testing::dragEnter(mainWindow, urls, x, y).copy);
            EXPECT_TRUE(Ui::Testing::dragDrop(mainWindow, urls, x, y).accepted);
            Ui::processPendingMessages();
            EXPECT_EQ(media->path(), picture);
            EXPECT_EQ(media->scene, -1);
            ASSERT_NE(row<EffectItemMediaFileControl>(), nullptr);
            EXPECT_EQ(row<EffectItemMediaFileControl>()->field.text, L"sky.png");
            undo->undo();
            EXPECT_EQ(media->scene, 1);
            EXPECT_TRUE(media->path().empty());
        }
    });
}

// Resting on the name button of a source row tells what its press offers.
TEST_F(SettingSourceRowsTest, TheSourceRowsNameButtonsTellWhatTheyOffer) {
    runWithWindow([this] {
        // The row shape: the name button one header wide at the left, the field one margin to its right
        // filling the rest of the row.
        const auto shaped = [](const Component::EffectItemBaseControl& row, const Window::WindowControl& button,
                               const Window::WindowControl& field) {
            EXPECT_EQ(button.controlRect.width, row.headerWidth);
            EXPECT_EQ(field.controlRect.left, button.controlRect.left + row.headerWidth + row.marginWidth);
            EXPECT_EQ(field.controlRect.left + field.controlRect.width,
                      row.valueArea.controlRect.left + row.valueArea.controlRect.width);
        };
        const auto tooltipOver = [this](const Window::WindowControl& button) {
            Window::ToolTips::hide();
            hoverAt(button.controlRect.left + 8, centreY(button));
            const std::wstring text = Window::ToolTips::isVisible() ? Window::ToolTips::text() : std::wstring();
            send(Ui::Message::MouseMove, 1, 1);
            return text;
        };
        makeSelected(1, L"図形", L"マスク");
        ASSERT_NE(row<EffectItemComboFileControl>(), nullptr);
        scrollIntoView(*row<EffectItemComboFileControl>());
        EXPECT_EQ(tooltipOver(row<EffectItemComboFileControl>()->nameButton), L"ファイルから選択");
        shaped(*row<EffectItemComboFileControl>(), row<EffectItemComboFileControl>()->nameButton,
               row<EffectItemComboFileControl>()->field);
        ASSERT_NE(row<EffectItemMaskSelectControl>(), nullptr);
        scrollIntoView(*row<EffectItemMaskSelectControl>());
        EXPECT_EQ(tooltipOver(row<EffectItemMaskSelectControl>()->nameButton), L"ファイル・シーンから選択");
        const std::shared_ptr<Edit::Object> composite = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(composite);
        Edit::EditCommand::setEffect(composite, L"画像合成", nullptr, false);
        edit->setFocusObject(composite);
        ASSERT_NE(row<EffectItemMediaFileControl>(), nullptr);
        scrollIntoView(*row<EffectItemMediaFileControl>());
        EXPECT_EQ(tooltipOver(row<EffectItemMediaFileControl>()->nameButton), L"ファイル・シーンから選択");
        shaped(*row<EffectItemMediaFileControl>(), row<EffectItemMediaFileControl>()->nameButton,
               row<EffectItemMediaFileControl>()->field);
    });
}
// Alt with a double click on a media row's name button goes to the scene the row shows, without a menu;
// Alt with a single click does nothing.
TEST_F(SettingSourceRowsTest, AnAltDoubleClickOnAMediaRowWithASceneGoesToThatScene) {
    runWithWindow([this] {
        auto& image = imageCompositeInView();
        ASSERT_NE(row<EffectItemMediaFileControl>(), nullptr);
        row<EffectItemMediaFileControl>()->setScene(1);
        ASSERT_EQ(image.scene, 1);
        int menus = 0;
        Window::PopupMenu::setTracker([&menus](const Window::PopupMenu&, Window::MenuPoint) -> std::uint32_t {
            ++menus;
            return 0;
        });
        const auto press = [this](bool twice) { altClickName<EffectItemMediaFileControl>(twice); };
        press(false);
        EXPECT_EQ(edit->currentScene->id, 0u);
        press(true);
        EXPECT_EQ(menus, 0);
        EXPECT_EQ(edit->currentScene->id, 1u);
    });
}

// The mask row follows the same rule: Alt with a single click opens nothing and stays, with a double click
// it goes to the scene the mask shows.
TEST_F(SettingSourceRowsTest, AnAltDoubleClickOnAMaskRowWithASceneGoesToThatScene) {
    runWithWindow([this] {
        addScene(1, L"場面");
        const auto objects = makeSelected(1, L"図形", L"マスク");
        auto& mask = itemOf<Effect::EffectItemMaskSelect>(*objects[0], L"マスクの種類");
        ASSERT_NE(row<EffectItemMaskSelectControl>(), nullptr);
        scrollIntoView(*row<EffectItemMaskSelectControl>());
        ASSERT_NE(row<EffectItemMaskSelectControl>(), nullptr);
        row<EffectItemMaskSelectControl>()->setScene(1);
        ASSERT_EQ(mask.scene, 1);
        int menus = 0;
        Window::PopupMenu::setTracker([&menus](const Window::PopupMenu&, Window::MenuPoint) -> std::uint32_t {
            ++menus;
            return 0;
        });
        const auto press = [this](bool twice) { altClickName<EffectItemMaskSelectControl>(twice); };
        press(false);
        EXPECT_EQ(edit->currentScene->id, 0u);
        EXPECT_EQ(menus, 0);
        press(true);
        EXPECT_EQ(menus, 0);
        EXPECT_EQ(edit->currentScene->id, 1u);
    });
}

// A file that no reader opens, chosen with the file row's own button: the error box a drop shows comes up
// once, and the item keeps the file chosen before it.
TEST_F(SettingSourceRowsTest, AnUnsupportedFileChosenWithTheButtonShowsTheBoxAndKeepsTheFileBefore) {
    runWithWindow([this] {
        const Fixture::AviStreams movie = oneFrameMovie();
        const std::string avi = dir.path().string() + "/clip.avi";
        std::ofstream(avi, std::ios::binary) << Fixture::avi(movie, Fixture::AviIndex::RelativeIdx1);
        const std::string wav = dir.path().string() + "/tone.wav";
        std::ofstream(wav, std::ios::binary)
            << Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(8000 * 2, '\0'));
        const std::wstring picture = writePicture("still.png");
        struct Case {
            const wchar_t* effect;
            std::wstring good;
        };
        const Case cases[] = {
            {L"動画ファイル", System::utf8ToWide(avi)},
            {L"音声ファイル", System::utf8ToWide(wav)},
            {L"画像ファイル", picture},
        };
        std::int32_t layer = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.effect));
            // The same name with content no reader takes.
            const std::wstring bad =
                c.good.substr(0, c.good.rfind(L'.')) + L"-broken" + c.good.substr(c.good.rfind(L'.'));
            std::ofstream(System::wideToUtf8(bad), std::ios::binary) << "not a picture, not a sound";
            const std::shared_ptr<Edit::Object> object = focusNewObject(c.effect, layer++);
            ASSERT_TRUE(object);
            auto& file = itemOf<Effect::EffectItemFile>(*object, L"ファイル");
            Ui::Testing::takeMessageBoxes();
            chooseWithFileButton(c.good);
            EXPECT_EQ(file.path(), c.good);
            EXPECT_TRUE(Ui::Testing::takeMessageBoxes().empty()) << "a file a reader opens is taken quietly";

            chooseWithFileButton(bad);
            EXPECT_EQ(file.path(), c.good) << "the refused choice leaves the file before it";
            const auto boxes = Ui::Testing::takeMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].request.text.rfind(L"このファイルには対応していません\n\n" + bad, 0), 0u)
                << System::wideToUtf8(boxes[0].request.text);
            // Its kind is one a reader claims: the box says the content is cut or damaged.
            EXPECT_NE(boxes[0].request.text.find(L"ファイルが途中で切れているか、壊れています"), std::wstring::npos);
            const Component::EffectItemFileControl* row = this->row<Component::EffectItemFileControl>(L"ファイル");
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->field.text, c.good.substr(c.good.rfind(L'/') + 1));
        }
    });
}

// A movie with sound stays one when a file no reader opens is refused and the movie comes back: the
// timeline and the edit commands still see an object that carries sound.
TEST_F(SettingSourceRowsTest, ARefusedChoiceKeepsTheSoundOfTheMovieBeforeIt) {
    runWithWindow([this] {
        Fixture::AviStreams movie = oneFrameMovie();
        Fixture::addSilentSecond(movie);
        const std::wstring good = System::utf8ToWide(dir.path().string() + "/sound.avi");
        const std::wstring bad = System::utf8ToWide(dir.path().string() + "/sound-broken.avi");
        std::ofstream(System::wideToUtf8(good), std::ios::binary)
            << Fixture::avi(movie, Fixture::AviIndex::RelativeIdx1);
        std::ofstream(System::wideToUtf8(bad), std::ios::binary) << "not a movie";
        const std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"動画ファイル", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        const Effect::EffectBase& input = *object->effects.front();
        chooseWithFileButton(good);
        ASSERT_EQ(input.getTrackInfo(0), 1u) << "the movie carries sound";
        Ui::Testing::takeMessageBoxes();

        chooseWithFileButton(bad);
        EXPECT_EQ(itemOf<Effect::EffectItemFile>(*object, L"ファイル").path(), good);
        EXPECT_EQ(Ui::Testing::takeMessageBoxes().size(), 1u);
        EXPECT_EQ(input.getTrackInfo(0), 1u) << "the movie that came back still carries sound";
    });
}

// The file dialogs that the figure's and the model's name buttons open offer their own kind of file.
TEST_F(SettingSourceRowsTest, TheFigureAndModelRowsBrowseForTheirOwnKindOfFile) {
    runWithWindow([this] {
        struct Case {
            const wchar_t* effect;
            const wchar_t* item;
            std::wstring description, pattern;
        };
        const Case cases[] = {{L"図形", L"図形の種類", L"SvgFile (*.svg)", L"*.svg"},
                              {L"モデルファイル", L"ファイル", L"ObjFile (*.obj)", L"*.obj"}};
        std::int32_t layer = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.effect));
            const std::shared_ptr<Edit::Object> object = focusNewObject(c.effect, layer++);
            ASSERT_TRUE(object);
            Component::EffectItemBaseControl* shown = row<Component::EffectItemBaseControl>(c.item);
            ASSERT_NE(shown, nullptr);
            scrollIntoView(*shown);
            const Window::WindowControl* button = nullptr;
            if (auto* combo = row<EffectItemComboFileControl>(c.item)) button = &combo->nameButton;
            if (auto* file = row<Component::EffectItemFileControl>(c.item)) button = &file->nameButton;
            ASSERT_NE(button, nullptr);
            Ui::Testing::takeFileDialogs();
            Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
            clickAt(button->controlRect.left + 8, centreY(*button), true);
            Ui::processPendingMessages();
            const auto dialogs = Ui::Testing::takeFileDialogs();
            ASSERT_EQ(dialogs.size(), 1u);
            ASSERT_FALSE(dialogs[0].request.filters.empty());
            EXPECT_EQ(dialogs[0].request.filters[0].description, c.description);
            EXPECT_EQ(dialogs[0].request.filters[0].patterns, std::vector<std::wstring>{c.pattern});
        }
    });
}

// An SVG file chosen in the figure row that does not load gives way to the circle, with the error shown.
TEST_F(SettingSourceRowsTest, AnUnreadableSvgChosenForAFigureFallsBackToTheCircle) {
    const std::string broken = dir.path().string() + "/broken.svg";
    std::ofstream(broken) << "not a drawing";
    runWithWindow([&] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        auto& figure = itemOf<Effect::EffectItemComboFile>(*object, L"図形の種類");
        figure.selectOption(2);
        window->refreshSettingValues();
        EffectItemComboFileControl* row = this->row<EffectItemComboFileControl>();
        ASSERT_NE(row, nullptr);
        scrollIntoView(*row);
        row = this->row<EffectItemComboFileControl>();
        Ui::Testing::takeMessageBoxes();
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, System::utf8ToWide(broken)});
        clickAt(row->nameButton.controlRect.left + 8, centreY(row->nameButton), true);
        Ui::processPendingMessages();
        EXPECT_EQ(figure.value, 1);
        EXPECT_TRUE(figure.path().empty());
        const auto boxes = Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].request.text.find(L"このファイルには対応していません"), std::wstring::npos)
            << System::wideToUtf8(boxes[0].request.text);
        row = this->row<EffectItemComboFileControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, L"円");
    });
}

// A text's rows for the whole text and for separate characters follow its per-character check.
TEST_F(SettingSourceRowsTest, TheTextsScrollAndPathRowsFollowThePerCharacterCheck) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"テキスト", L"").front();
        const auto textRows = [this] { return shownRows({L"自動スクロール", L"移動座標上に表示"}); };
        EXPECT_EQ(textRows(), std::vector<std::wstring>{L"自動スクロール"});
        pressCheck(L"文字毎に個別オブジェクト");
        EXPECT_EQ(itemOf<Effect::EffectItemCheck>(*object, L"文字毎に個別オブジェクト").value, 1);
        EXPECT_EQ(textRows(), std::vector<std::wstring>{L"移動座標上に表示"});
        pressCheck(L"文字毎に個別オブジェクト");
        EXPECT_EQ(textRows(), std::vector<std::wstring>{L"自動スクロール"});
    });
}

TEST_F(SettingSourceRowsTest, AnUninstalledFontShowsItsNameAndAChosenFontReachesEverySelectedText) {
    runWithWindow([this] {
        const auto objects = makeSelected(2, L"テキスト", L"");
        auto fontOf = [](const Edit::Object& object) -> Effect::EffectItemFontSelect& {
            return itemOf<Effect::EffectItemFontSelect>(object, L"フォント");
        };
        Effect::EffectItemFontSelect& font = fontOf(*objects[0]);
        ASSERT_NE(font.list, nullptr);
        // A family this machine lacks: the name the project held, never an exception.
        font.value = 1 << 20;
        font.unlistedText = "どこにもない書体";
        window->refreshSettingValues();
        EffectItemFontSelectControl* row = this->row<EffectItemFontSelectControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, L"どこにもない書体");
        if (font.list->empty()) GTEST_SKIP() << "no font installed";
        row->select(font.list->smallestValue());
        for (const auto& object : objects) EXPECT_EQ(fontOf(*object).value, font.list->smallestValue());
        row = this->row<EffectItemFontSelectControl>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->field.text, font.list->displayName(font.list->smallestValue()));
        undo->undo();
        EXPECT_EQ(fontOf(*objects[0]).value, 1 << 20);
    });
}

// The font row's name button opens the font menu with the current family checked; a family chosen there
// reaches every selected text in one step.
TEST_F(SettingSourceRowsTest, TheFontMenuChecksTheCurrentFamilyAndSetsTheChosenOneOnEverySelectedText) {
    runWithWindow([this] {
        const auto objects = makeSelected(2, L"テキスト", L"");
        auto fontOf = [](const Edit::Object& object) -> Effect::EffectItemFontSelect& {
            return itemOf<Effect::EffectItemFontSelect>(object, L"フォント");
        };
        Effect::EffectItemFontSelect& font = fontOf(*objects[0]);
        ASSERT_NE(font.list, nullptr);
        if (font.list->byValue.size() < 2) GTEST_SKIP() << "fewer than two fonts installed";
        const std::wstring current = font.list->nameOf(font.value);
        // The current family and one more shown in the menu, whatever the machine's locale hides.
        Media::FontManager* fonts = System::Singleton<Media::FontManager>::instance();
        ASSERT_NE(fonts, nullptr);
        int shownOthers = 0;
        for (Media::FontDefine* define : fonts->getFontDefineList()) {
            const bool show = define->name == current || (shownOthers == 0 && font.list->byName.count(define->name));
            if (show && define->name != current) ++shownOthers;
            define->hide = show ? 0 : 1;
        }
        ASSERT_EQ(shownOthers, 1);
        std::vector<std::wstring> checked;
        std::wstring other;
        std::function<void(const Window::MenuModel&)> collect;
        std::uint32_t chosen = 0;
        collect = [&](const Window::MenuModel& model) {
            for (const Window::MenuEntry& entry : model.entries) {
                if (entry.subMenu) {
                    collect(*entry.subMenu);
                    continue;
                }
                if (entry.type != Window::MenuEntry::Type::kString) continue;
                if (entry.checked) checked.push_back(entry.text);
                if (!chosen && entry.text != current && font.list->byName.count(entry.text)) {
                    chosen = entry.id;
                    other = entry.text;
                }
            }
        };
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) {
            collect(menu.model());
            return chosen;
        });
        const EffectItemFontSelectControl* row = this->row<EffectItemFontSelectControl>();
        ASSERT_NE(row, nullptr);
        scrollIntoView(*row);
        row = this->row<EffectItemFontSelectControl>();
        clickAt(row->nameButton.controlRect.left + 8, centreY(row->nameButton), true);
        Ui::processPendingMessages();
        EXPECT_EQ(checked, std::vector<std::wstring>{current});
        ASSERT_FALSE(other.empty());
        const std::int32_t value = font.list->byName.at(other);
        for (const auto& object : objects) EXPECT_EQ(fontOf(*object).value, value);
        ASSERT_NE(this->row<EffectItemFontSelectControl>(), nullptr);
        EXPECT_EQ(this->row<EffectItemFontSelectControl>()->field.text, other);
        undo->undo();
        for (const auto& object : objects) EXPECT_EQ(font.list->nameOf(fontOf(*object).value), current);
    });
}
// A family whose name holds an "&" shows in the font menu as written, not with the "&" taken for a
// mnemonic; chosen there, it is the text's font.
TEST_F(SettingSourceRowsTest, AFontNameWithAnAmpersandShowsAsWrittenInTheFontMenu) {
    if (!ampersandFontInstalled) GTEST_SKIP() << "no font to make the family from";
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"テキスト", L"");
        auto& font = itemOf<Effect::EffectItemFontSelect>(*objects[0], L"フォント");
        ASSERT_NE(font.list, nullptr);
        ASSERT_EQ(font.list->byName.count(kAmpersandFamily), 1u) << "the made family is installed";
        std::vector<std::wstring> shown;
        std::function<void(const Window::MenuModel&)> collect = [&](const Window::MenuModel& model) {
            for (const Window::MenuEntry& entry : model.entries) {
                if (entry.subMenu) collect(*entry.subMenu);
                if (entry.type == Window::MenuEntry::Type::kString && entry.text.find(L"Zq R") == 0)
                    shown.push_back(entry.text);
            }
        };
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) {
            collect(menu.model());
            return find(menu.model(), L"Zq R&&D", L"");
        });
        const EffectItemFontSelectControl* row = this->row<EffectItemFontSelectControl>();
        ASSERT_NE(row, nullptr);
        scrollIntoView(*row);
        row = this->row<EffectItemFontSelectControl>();
        clickAt(row->nameButton.controlRect.left + 8, centreY(row->nameButton), true);
        Ui::processPendingMessages();
        // "&&" is how a menu shows one "&".
        EXPECT_EQ(shown, std::vector<std::wstring>{L"Zq R&&D"});
        EXPECT_EQ(std::wstring(font.list->nameOf(font.value)), kAmpersandFamily);
        ASSERT_NE(this->row<EffectItemFontSelectControl>(), nullptr);
        EXPECT_EQ(this->row<EffectItemFontSelectControl>()->field.text, kAmpersandFamily);
    });
}

// 連番ファイル ticked on its row turns the chosen file into the numbered files from its number on: the
// playback rows appear and the object is fitted to the files; unticked, the rows go and the chosen file is
// a still image again. Undoing a change of the file scans the numbers of the file it brings back.
TEST_F(SettingSourceRowsTest, TheNumberedFilesCheckShowsThePlaybackRowsAndFitsTheObject) {
    runWithWindow([this] {
        for (const char* name : {"img_0098.png", "img_0099.png", "img_0100.png", "img_0101.png", "img_0102.png"})
            writePicture(name);
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"画像ファイル", L"").front();
        const std::wstring first = System::utf8ToWide(dir.path().string() + "/img_0098.png");
        chooseWithFileButton(first);
        const auto playbackRows = [this] { return shownRows({L"表示番号", L"再生速度", L"ループ再生"}); };
        EXPECT_TRUE(playbackRows().empty());
        pressCheck(L"連番ファイル");
        EXPECT_EQ(itemOf<Effect::EffectItemCheck>(*object, L"連番ファイル").value, 1);
        EXPECT_EQ(playbackRows(), (std::vector<std::wstring>{L"表示番号", L"再生速度", L"ループ再生"}));
        EXPECT_EQ(object->end - object->start + 1, 5) << "98 to 102";
        // The position row counts in the files' own numbers.
        auto* number = row<Component::EffectItemNumberControl>(L"表示番号");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->startCell.getValue(), 98);
        EXPECT_EQ(number->endCell.getValue(), 102);
        auto& input = dynamic_cast<Effect::ImageLoad&>(*object->effects.front());
        chooseWithFileButton(System::utf8ToWide(dir.path().string() + "/img_0101.png"));
        EXPECT_EQ(object->end - object->start + 1, 2) << "101 and 102";
        ASSERT_TRUE(input.updateSourceInfo(edit->currentScene.get()));
        EXPECT_EQ(input.sourceFacts(edit->currentScene.get()).firstNumber, 101);
        undo->undo();
        EXPECT_EQ(input.file.path(), first);
        ASSERT_TRUE(input.updateSourceInfo(edit->currentScene.get()));
        EXPECT_EQ(input.sourceFacts(edit->currentScene.get()).firstNumber, 98) << "scanned again after the undo";
        EXPECT_EQ(input.numberedFiles().size(), 5u);
        pressCheck(L"連番ファイル");
        EXPECT_EQ(itemOf<Effect::EffectItemCheck>(*object, L"連番ファイル").value, 0);
        EXPECT_TRUE(playbackRows().empty());
        EXPECT_FALSE(input.updateSourceInfo(edit->currentScene.get())) << "a still image again";
    });
}

// The pointer resting on the file field of a numbered 画像ファイル shows its information where the pointer
// is: the path; "Image: " with the chosen file's size and the count of numbered files; "Plugin: " with the
// reader that opens it. Unticked, the count goes; a file no reader opens shows its path alone.
TEST_F(SettingSourceRowsTest, TheFileFieldOfNumberedFilesShowsTheirInformationOnHover) {
    runWithWindow([this] {
        for (const char* name : {"shot_7.png", "shot_8.png", "shot_10.png", "shot_6.png"}) writePicture(name);
        makeSelected(1, L"画像ファイル", L"");
        const std::wstring chosen = System::utf8ToWide(dir.path().string() + "/shot_7.png");
        chooseWithFileButton(chosen);
        const auto hovered = [this] {
            auto* row = this->row<Component::EffectItemFileControl>(L"ファイル");
            if (!row) return std::wstring(L"no row");
            scrollIntoView(*row);
            row = this->row<Component::EffectItemFileControl>(L"ファイル");
            Window::ToolTips::hide();
            hoverAt(centreX(row->field), centreY(row->field));
            const std::wstring text = Window::ToolTips::isVisible() ? Window::ToolTips::text() : std::wstring();
            send(Ui::Message::MouseMove, 1, 1);
            return text;
        };
        const std::wstring reader = L"\nPlugin: WIC image file reader";
        EXPECT_EQ(hovered(), chosen + L"\nImage: 2 x 2 " + reader);
        pressCheck(L"連番ファイル");
        EXPECT_EQ(hovered(), chosen + L"\nImage: 2 x 2 (3 file) " + reader) << "7, 8 and 10; 6 is below the chosen";
        pressCheck(L"連番ファイル");
        EXPECT_EQ(hovered(), chosen + L"\nImage: 2 x 2 " + reader);
    });
}

// The pointer resting on the file field of a movie, a sound or a waveform shows the file's information one
// cursor height below the pointer: the path and its length, the video and the sound facts, and the reader.
TEST_F(SettingSourceRowsTest, TheFileFieldOfAMediaInputShowsTheFilesInformationBelowThePointer) {
    runWithWindow([this] {
        Fixture::AviStreams movie = oneFrameMovie();
        Fixture::addSilentSecond(movie);
        const std::wstring avi = System::utf8ToWide(dir.path().string() + "/sound.avi");
        std::ofstream(System::wideToUtf8(avi), std::ios::binary)
            << Fixture::avi(movie, Fixture::AviIndex::RelativeIdx1);
        const std::wstring wav = System::utf8ToWide(dir.path().string() + "/tone.wav");
        std::ofstream(System::wideToUtf8(wav), std::ios::binary)
            << Fixture::wave(Fixture::waveFormat(1, 2, 44100, 16), std::string(44100 * 4 * 3, '\0'));
        const std::wstring sound = L"TotalTime: 00:00:03\nAudio: 44.1khz / 2ch / PCM16bit\nPlugin: Wave File Reader\n";
        struct Case {
            const wchar_t* effect;
            std::wstring file;
            std::wstring tip;
        };
        const Case cases[] = {
            {L"動画ファイル", avi,
             avi + L"\nTotalTime: 00:00:00\nVideo: 2 x 2 / 30fps / RGB32bit\nAudio: 8khz / 1ch / PCM16bit\n"
                   L"Plugin: AVI/AVI2 File Reader\n"},
            {L"音声ファイル", wav, wav + L"\n" + sound},
            {L"音声波形表示", wav, wav + L"\n" + sound},
        };
        std::int32_t layer = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.effect));
            const std::shared_ptr<Edit::Object> object = focusNewObject(c.effect, layer++);
            ASSERT_TRUE(object);
            chooseWithFileButton(c.file);
            auto* row = this->row<Component::EffectItemFileControl>(L"ファイル");
            ASSERT_NE(row, nullptr);
            scrollIntoView(*row);
            row = this->row<Component::EffectItemFileControl>(L"ファイル");
            Window::ToolTips::hide();
            hoverAt(centreX(row->field), centreY(row->field));
            ASSERT_TRUE(Window::ToolTips::isVisible());
            EXPECT_EQ(Window::ToolTips::text(), c.tip);
            int x = 0, y = 0;
            ASSERT_TRUE(Ui::cursorPos(x, y));
            const Ui::Rect tip = Ui::toolTipWindowRect();
            EXPECT_EQ(tip.x, x);
            EXPECT_EQ(tip.y, y + Ui::cursorHeight());
            send(Ui::Message::MouseMove, 1, 1);
        }
    });
}

// 波形のプリセット pressed on its row opens the menu of the presets; the one chosen sets the layout rows,
// which the window shows at once, and one undo takes them back.
TEST_F(SettingSourceRowsTest, AWavePresetChosenFromItsButtonSetsTheLayoutRowsInOneStep) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"音声波形表示", L"").front();
        std::vector<std::wstring> offered;
        Window::PopupMenu::setTracker([&offered](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            std::uint32_t chosen = 0;
            for (const Window::MenuEntry& entry : menu.model().entries) {
                offered.push_back(entry.text);
                if (entry.text == L"Type3") chosen = entry.id;
            }
            return chosen;
        });
        auto* button = row<Component::EffectItemButtonControl>(L"波形のプリセット");
        ASSERT_NE(button, nullptr);
        scrollIntoView(*button);
        button = row<Component::EffectItemButtonControl>(L"波形のプリセット");
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        clickAt(centreX(button->button), centreY(button->button), true);
        Ui::processPendingMessages();
        EXPECT_EQ(offered, (std::vector<std::wstring>{L"Type1", L"Type2", L"Type3", L"Type4", L"Type5"}));
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(*object, L"横解像度").value, 32);
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(*object, L"縦スペース").value, 25);
        auto* columns = row<Component::EffectItemIntegerControl>(L"横解像度");
        ASSERT_NE(columns, nullptr);
        EXPECT_EQ(columns->cell.getValue(), 32);
        auto* spectrum = row<Component::EffectItemCheckButtonControl>(L"スペクトラム表示");
        ASSERT_NE(spectrum, nullptr);
        EXPECT_TRUE(spectrum->button.isChecked);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        undo->undo();
        EXPECT_EQ(itemOf<Effect::EffectItemInteger>(*object, L"横解像度").value, 0);
        spectrum = row<Component::EffectItemCheckButtonControl>(L"スペクトラム表示");
        ASSERT_NE(spectrum, nullptr);
        EXPECT_FALSE(spectrum->button.isChecked);
    });
}

// The preset button takes the first third of its row and leaves the rest to the two check buttons; only at
// the row's left edge does it keep the margin, and it stands two pixels short of the row's height.
TEST_F(SettingSourceRowsTest, TheWavePresetButtonSharesItsRowWithTheChecksFromItsPlacement) {
    runWithWindow([this] {
        makeSelected(1, L"音声波形表示", L"");
        auto* preset = row<Component::EffectItemButtonControl>(L"波形のプリセット");
        ASSERT_NE(preset, nullptr);
        scrollIntoView(*preset);
        preset = row<Component::EffectItemButtonControl>(L"波形のプリセット");
        const auto* spectrum = row<Component::EffectItemCheckButtonControl>(L"スペクトラム表示");
        const auto* mirror = row<Component::EffectItemCheckButtonControl>(L"ミラー表示");
        const auto* columns = row<Component::EffectItemIntegerControl>(L"横解像度");
        ASSERT_TRUE(preset && spectrum && mirror && columns);
        const auto edges = [](const Window::ControlRect& r) {
            return std::vector<int>{r.left, r.top, r.width, r.height};
        };
        const Window::ControlRect& whole = columns->fullRect;
        const Window::ControlRect& cell = preset->fullRect;
        const int third = static_cast<int>(static_cast<float>(whole.width) * 0.333f);
        EXPECT_EQ(edges(cell), (std::vector<int>{whole.left, spectrum->fullRect.top, third, preset->rowHeight()}));
        EXPECT_EQ(mirror->fullRect.top, cell.top);
        EXPECT_EQ(spectrum->fullRect.left, cell.left + cell.width) << "the checks follow the button";
        EXPECT_EQ(whole.top, cell.top + cell.height) << "the shared row counts once";
        const Window::ControlRect& pressed = preset->button.fullRect;
        EXPECT_EQ(edges(pressed), (std::vector<int>{cell.left + preset->marginWidth, cell.top,
                                                    cell.width - 2 * preset->marginWidth, cell.height - 2}));
        EXPECT_EQ(preset->button.text, L"波形のプリセット");
    });
}

TEST_F(SettingSourceRowsTest, TheSourceRowsAreDrawnInTheirBlocks) {
    runWithWindow([this] {
        addScene(1, L"場面");
        const auto objects = makeSelected(1, L"図形", L"マスク");
        Edit::EditCommand::setEffect(objects[0], L"画像合成", nullptr, false);
        // Only the two filters open, the mask's source a scene (its dependent row shown).
        window->blocks.front()->toggleFold();
        ASSERT_NE(row<EffectItemMaskSelectControl>(), nullptr);
        row<EffectItemMaskSelectControl>()->setScene(1);
        const EffectItemMaskSelectControl* mask = row<EffectItemMaskSelectControl>();
        const EffectItemMediaFileControl* media = row<EffectItemMediaFileControl>();
        ASSERT_NE(mask, nullptr);
        ASSERT_NE(media, nullptr);
        int width = 0, height = 0;
        const std::vector<std::uint32_t> pixels = grab(width, height);
        ASSERT_GT(width, 0);
        // Both rows lie in the block area, one above the other, their fields right of the name buttons.
        for (const Window::WindowControl* field : {static_cast<const Window::WindowControl*>(&mask->field),
                                                   static_cast<const Window::WindowControl*>(&media->field)}) {
            EXPECT_GT(field->controlRect.width, 0);
            EXPECT_GE(field->controlRect.top, window->rect[1] + window->headerHeight());
            EXPECT_LE(field->controlRect.top + field->controlRect.height, window->rect[1] + window->rect[3]);
        }
        EXPECT_GT(mask->field.controlRect.left,
                  mask->nameButton.controlRect.left + mask->nameButton.controlRect.width - 1);
        EXPECT_LT(mask->field.controlRect.top, media->field.controlRect.top);
        EXPECT_EQ(mask->field.text, L"場面");
        EXPECT_NE(row<Component::EffectItemBaseControl>(L"シーンの長さを合わせる"), nullptr);
        PanelTest::writeScreenshot(pixels, width, height, "setting-sources.png");
    });
}

}  // namespace
