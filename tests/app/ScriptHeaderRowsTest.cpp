// The rows a script's header declares, as the program installs them: a script file in the program's script
// folder, an object carrying it in the setting window, and the rows driven through the window's own input.
// The file row's button offers every file; a choice row shows its options in the script's own section of
// the language file; the rows follow the declarations, and their defaults reach a script of either engine.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectItemSelectControls.h"
#include "component/setting/EffectItemTextControls.h"
#include "component/setting/EffectSettingHeader.h"
#include "edit/Scene.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemString.h"
#include "effect/EffectService.h"
#include "effects/ScriptEffectKinds.h"
#include "media/ResourceBuffer.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/TestHooks.h"
#include "render/RenderSection.h"
#include "support/LogCapture.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"

namespace {

namespace Ui = Platform::Ui;

// One script of every kind of header item, its defaults checked by the script itself: a failed check is a
// script error naming it.
const char* const kEveryItem =
    "--track0:Size,0,100,50,1,Auto,0.5\n--track@x:X,-100,100,12.34,0.01\n--track@y:Y,-100,100,7.25\n--trackgroup@x,y:"
    "XY\n"
    "--check@b:Flag,true\n--check@i:Int,1\n--check0:C0,1\n--checksection@cs:CS,true\n--group:G,false\n"
    "--color:0xff8000\n--color@n:N,nil\n--file@f:\n--folder@d:Dir\n--figure@fi:Shape,円\n--group:,true\n"
    "--value@v1:V1,\"a,b\"\n--value@v2:V2,{1,2,3}\n--value@v3:V3,1+2\n--value@v4:V4,\n--text@t:T,l1\\nl2\n"
    "--string@s:S,s1\n--select@sel:Mode=5,A=1,B=2\n--data@buf:4\n"
    "--dialog:Size2,local size=10;Flag2/chk,g=1;Colour/col,c=0xff0000;\n--param:pa=2*3;\n"
    "for _, check in ipairs({{'track0', obj.track0 == 50}, {'x', x == 12.34}, {'y', math.abs(y - 7.3) < 1e-9},\n"
    " {'b', b == true}, {'i', i == 1}, {'check0', obj.check0 == true}, {'cs', cs == true},\n"
    " {'color', color == 0xff8000}, {'n', n == nil}, {'f', f == ''}, {'d', d == ''}, {'fi', fi == '円'},\n"
    " {'v1', v1 == 'a,b'}, {'v2', v2[3] == 3}, {'v3', v3 == 3}, {'v4', v4 == nil}, {'t', t == 'l1\\nl2'},\n"
    " {'s', s == 's1'}, {'sel', sel == 1}, {'buf', buf == nil}, {'size', size == 10}, {'g', g == 1},\n"
    " {'c', c == 0xff0000}, {'pa', pa == 6}}) do\n"
    " if not check[2] then error('wrong ' .. check[1]) end\nend\nobj.ox = 1\n";

class ScriptHeaderRowsTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void writeScript(const std::string& text) { std::ofstream(dir.path() / "script.anm2", std::ios::binary) << text; }

    // A press and release of the left button at the point, as the window system delivers them, with the
    // modifier keys held.
    void press(int x, int y, int modifiers = 0) {
        using Ui::Testing::MouseEventKind;
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, Ui::Testing::NoButton, modifiers);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, Ui::Testing::LeftButton, modifiers);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x, y, Ui::Testing::LeftButton, modifiers);
        Ui::processPendingMessages();
    }
};

TEST_F(ScriptHeaderRowsTest, TheFileRowsButtonOffersEveryFile) {
    writeScript("@行き先\n--file@f:画像\nobj.ox = 0\n");
    runWithWindow([&] {
        ASSERT_EQ(makeSelected(1, L"図形", L"行き先").size(), 1u);
        const auto* file = row<Component::EffectItemFileControl>(L"画像");
        ASSERT_NE(file, nullptr);
        scrollIntoView(*file);
        file = row<Component::EffectItemFileControl>(L"画像");
        Ui::Testing::takeFileDialogs();
        press(centreX(file->nameButton), centreY(file->nameButton));
        const auto dialogs = Ui::Testing::takeFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        ASSERT_EQ(dialogs[0].request.filters.size(), 1u);
        EXPECT_EQ(dialogs[0].request.filters[0].description, L"AllFile (*.*)");
        EXPECT_EQ(dialogs[0].request.filters[0].patterns, std::vector<std::wstring>{L"*.*"});
    });
}

TEST_F(ScriptHeaderRowsTest, AChoiceRowShowsItsOptionsInTheScriptsOwnLanguageSection) {
    writeScript("@行き先\n--select@s:Mode=2,A=1,B=2\nobj.ox = 0\n");
    runWithWindow([&] {
        // The general table names B otherwise: only the script's own section counts for its options.
        const std::filesystem::path languages(System::FileName::expanded(L"%Language%"));
        std::filesystem::create_directories(languages);
        std::ofstream(languages / "test.mbl2", std::ios::binary)
            << "[Effect]\nB=General B\n[行き先]\nMode=Mode\nB=Beta\n";
        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->language = L"test";
        translate->applyLanguage();
        ASSERT_TRUE(Translate::translationActive);
        ASSERT_EQ(makeSelected(1, L"図形", L"行き先").size(), 1u);
        const auto* choice = row<Component::EffectItemSelectControl>(L"Mode");
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->field.text, L"Beta");
        translate->language = L"";
        translate->applyLanguage();
    });
    EXPECT_FALSE(Translate::translationActive);
}

// Under a language, a track's zero text is shown as the script's own section of the language file names
// it; without one, as the header wrote it.
TEST_F(ScriptHeaderRowsTest, ATracksZeroTextIsShownInTheScriptsOwnLanguageSection) {
    writeScript("@行き先\n--track0:Size,0,100,0,1,Auto\nobj.ox = 0\n");
    runWithWindow([&] {
        ASSERT_EQ(makeSelected(1, L"図形", L"行き先").size(), 1u);
        const auto* plain = row<Component::EffectItemNumberControl>(L"Size");
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->startCell.zeroText, L"Auto");
        const std::filesystem::path languages(System::FileName::expanded(L"%Language%"));
        std::filesystem::create_directories(languages);
        std::ofstream(languages / "test.mbl2", std::ios::binary) << "[Effect]\nAuto=General\n[行き先]\nAuto=自動\n";
        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->language = L"test";
        translate->applyLanguage();
        ASSERT_TRUE(Translate::translationActive);
        ASSERT_EQ(makeSelected(1, L"図形", L"行き先").size(), 1u);
        const auto* size = row<Component::EffectItemNumberControl>(L"Size");
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->startCell.zeroText, L"自動");
        translate->language = L"";
        translate->applyLanguage();
    });
    EXPECT_FALSE(Translate::translationActive);
}

// A per-section check shows the name after its first "::" and edits the flag of the window's section: on
// the end point of an object of three sections (point view) that is the last section, and only on the
// focused object; a press on the row's label toggles it as one step.
TEST_F(ScriptHeaderRowsTest, APerSectionCheckOnTheEndPointEditsTheLastSectionOfTheFocusedObjectOnly) {
    writeScript("@区間\n--checksection@c:光る::区間,false\nobj.ox = 0\n");
    runWithWindow([&] {
        const auto objects = makeSelected(2, L"図形", L"区間");
        ASSERT_EQ(objects.size(), 2u);
        for (const auto& object : objects) {
            Edit::UpdateSection section = edit->beginUpdateSection();
            object->start = 0;
            object->end = 99;
            object->sections = {30, 60};
            for (const auto& effect : object->effects)
                for (Effect::EffectItem* item : effect->items) item->setSectionCount(3);
        }
        const auto flags = [](const Edit::Object& object) {
            return itemOf<Effect::EffectItemCheckSection>(object, L"光る::区間").values;
        };
        window->sectionViewMode = 0;
        window->rebuild();
        window->setCursorFrame(99);
        ASSERT_EQ(window->currentIndex, 3);
        auto* check = row<Component::EffectItemCheckSectionControl>(L"光る::区間");
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->label.text, L"区間");
        EXPECT_EQ(check->sectionIndex(), 2);
        EXPECT_FALSE(check->check.isChecked);

        scrollIntoView(*check);
        check = row<Component::EffectItemCheckSectionControl>(L"光る::区間");
        press(centreX(check->label), centreY(check->label));
        EXPECT_EQ(flags(*objects[0]), (std::vector<bool>{false, false, true}));
        EXPECT_EQ(flags(*objects[1]), (std::vector<bool>{false, false, false})) << "only the focused object";
        check = row<Component::EffectItemCheckSectionControl>(L"光る::区間");
        ASSERT_NE(check, nullptr);
        EXPECT_TRUE(check->check.isChecked);

        // Another section shows its own flag.
        window->setCursorFrame(10);
        EXPECT_EQ(check->sectionIndex(), 0);
        EXPECT_FALSE(check->check.isChecked);

        undo->undo();
        EXPECT_EQ(flags(*objects[0]), (std::vector<bool>{false, false, false}));

        // A damaged project left the item without flags: the row reads unchecked, and a press on it changes
        // nothing and leaves no undo step.
        itemOf<Effect::EffectItemCheckSection>(*objects[0], L"光る::区間").values.clear();
        window->rebuild();
        check = row<Component::EffectItemCheckSectionControl>(L"光る::区間");
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->sectionIndex(), -1);
        EXPECT_FALSE(check->check.isChecked);
        scrollIntoView(*check);
        check = row<Component::EffectItemCheckSectionControl>(L"光る::区間");
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        press(centreX(check->label), centreY(check->label));
        EXPECT_TRUE(flags(*objects[0]).empty());
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);
        check = row<Component::EffectItemCheckSectionControl>(L"光る::区間");
        ASSERT_NE(check, nullptr);
        EXPECT_FALSE(check->check.isChecked);
    });
}

// A check-integer item gets a check row named after the first "::" only; a press on the row's margin
// toggles it on every selected object in one step.
TEST_F(ScriptHeaderRowsTest, ACheckIntegerRowIsNamedAfterTheFirstDoubleColonAndTogglesEverySelectedObject) {
    writeScript("@整数\n--check@i:外::内::値,1\nobj.ox = 0\n");
    runWithWindow([&] {
        const auto objects = makeSelected(2, L"図形", L"整数");
        ASSERT_EQ(objects.size(), 2u);
        const wchar_t* const name = L"外::内::値";
        auto* check = row<Component::EffectItemCheckControl>(name);
        ASSERT_NE(check, nullptr);
        ASSERT_EQ(check->getItem()->type, Effect::EffectItemCheckInteger::kType);
        EXPECT_EQ(check->label.text, L"内::値");
        EXPECT_TRUE(check->check.isChecked);
        scrollIntoView(*check);
        check = row<Component::EffectItemCheckControl>(name);
        press(check->controlRect.left + 1, centreY(*check));
        for (const auto& object : objects) EXPECT_EQ(itemOf<Effect::EffectItemCheck>(*object, name).value, 0);
        check = row<Component::EffectItemCheckControl>(name);
        ASSERT_NE(check, nullptr);
        EXPECT_FALSE(check->check.isChecked);
        undo->undo();
        for (const auto& object : objects) EXPECT_EQ(itemOf<Effect::EffectItemCheck>(*object, name).value, 1);
    });
}

// The items of every directive reach a script of each engine as its header declared them.
TEST_F(ScriptHeaderRowsTest, EveryDeclaredItemReachesTheScriptOnBothEngines) {
    writeScript(std::string("@全部lua\n--script:lua\n") + kEveryItem + "@全部luaJIT\n--script:luaJIT\n" + kEveryItem);
    runWithWindow([&] {
        for (const std::string engine : {"lua", "luaJIT"}) {
            const std::wstring name = L"全部" + System::utf8ToWide(engine);
            auto effect =
                std::dynamic_pointer_cast<Effect::ScriptFilter>(Effect::EffectService::instance()->createEffect(name));
            ASSERT_NE(effect, nullptr);
            ASSERT_EQ(effect->resource->plugin->name, engine);
            ::Test::LogCapture log;
            Render::RenderSection section;
            std::unique_ptr<Media::ResourceBuffer> out;
            effect->filterVideo(out, section, nullptr);
            for (const auto& line : log.ofType("WARN")) ADD_FAILURE() << engine << ": " << line.message;
            EXPECT_EQ(section.view.values[Effect::OutputView::kPositionX], 1.0f) << engine;
        }
    });
}

// The rows come in the order the header declared the items: a folded group hides its rows up to the
// nameless label that closes it, the track group and the data block have no rows of their own, and the
// number row shows its zero text and takes its bar ratio.
TEST_F(ScriptHeaderRowsTest, TheRowsFollowTheDeclarationsAndTheirGroups) {
    writeScript(std::string("@全部\n") + kEveryItem);
    runWithWindow([&] {
        ASSERT_EQ(makeSelected(1, L"図形", L"全部").size(), 1u);
        std::vector<std::pair<std::wstring, int>> rows;
        for (const auto& block : window->blocks) {
            if (!block->effect || block->effect->name != std::wstring(L"全部")) continue;
            for (const auto& control : block->itemControls) {
                if (const auto* label = dynamic_cast<const Component::EffectItemGroupLabelControl*>(control.get()))
                    rows.emplace_back(label->labelItem ? label->labelItem->name : L"", 203);
                else if (control->getItem())
                    rows.emplace_back(control->getItem()->name, control->getItem()->type);
            }
        }
        const std::vector<std::pair<std::wstring, int>> expected = {
            {L"Size", 1},  {L"X", 1},       {L"Y", 1},       {L"Flag", 5},    {L"Int", 103}, {L"C0", 5}, {L"CS", 24},
            {L"G", 203},   {L"V1", 8},      {L"V2", 102},    {L"V3", 100},    {L"V4", 100},  {L"T", 7},  {L"S", 101},
            {L"Mode", 11}, {L"Size2", 100}, {L"Flag2", 103}, {L"Colour", 10}, {L"pa", 100}};
        EXPECT_EQ(rows, expected);
        const auto* size = row<Component::EffectItemNumberControl>(L"Size");
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->startCell.zeroText, L"Auto");
        EXPECT_EQ(size->startCell.positionFactor, 0.5);
    });
}

// The header's track ratio is the part of the range that an Alt press covers across the cell, kept within
// [1e-8, 1]; a ratio that is no number leaves the whole range, as when none is declared.
TEST_F(ScriptHeaderRowsTest, AnAltPressAtTheCellsRightEndGivesTheTrackRatioOfTheRangeWithinItsLimits) {
    writeScript(
        "@行き先\n--track@a:A,0,100,50,1,,0.5\n--track@b:B,0,100,50,1,,4\n--track@c:C,0,100,50,1,,nan\n"
        "--track@d:D,0,100,50,1,,-nan\n--track@e:E,0,100,50,1,,0\n--track@f:F,0,100,50,1\nobj.ox = 0\n");
    runWithWindow([&] {
        const auto objects = makeSelected(1, L"図形", L"行き先");
        ASSERT_EQ(objects.size(), 1u);
        const struct {
            const wchar_t* item;
            double value;  // after the press
        } cases[] = {{L"A", 50}, {L"B", 100}, {L"C", 100}, {L"D", 100}, {L"E", 0}, {L"F", 100}};
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.item));
            const auto* number = row<Component::EffectItemNumberControl>(c.item);
            ASSERT_NE(number, nullptr);
            scrollIntoView(*number);
            number = row<Component::EffectItemNumberControl>(c.item);
            const Window::ControlRect& face = number->startCell.face.controlRect;
            ASSERT_GT(face.width, 8);
            Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, true);
            clickAt(face.left + face.width - 1, face.top + face.height / 2, true);
            Ui::Testing::setKeyDown(Ui::VirtualKey::Menu, false);
            EXPECT_NEAR(itemOf<Effect::EffectItemNumber>(*objects[0], c.item).pointValue(0), c.value, 1.0);
        }
    });
}

// A track declared beyond what a value holds keeps its units at the largest one, and its cell still shows
// that number, on the face and in the edit that opens on it.
TEST_F(ScriptHeaderRowsTest, ATrackAtTheLargestValueShowsItsNumber) {
    writeScript("@行き先\n--track@h:H,0,99999999999,99999999999,1\nobj.ox = 0\n");
    runWithWindow([&] {
        const auto objects = makeSelected(1, L"図形", L"行き先");
        ASSERT_EQ(objects.size(), 1u);
        const auto* number = row<Component::EffectItemNumberControl>(L"H");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*objects[0], L"H").values()[0], 2147483647);
        EXPECT_EQ(number->startCell.valueText, L"2147483647");
        EXPECT_EQ(number->startCell.edit.text, L"2147483647");
    });
}

// A track whose default is 0 and that declares a zero text holds no number for it: the cell's text and the
// edit that opens on it are empty, as for any value 0 of such a track, and a value typed there is taken.
TEST_F(ScriptHeaderRowsTest, ATrackAtAZeroDefaultOpensAnEmptyEditForItsZeroText) {
    writeScript("@零\n--track@q:Q,0,100,0,1,Auto\nobj.ox = 0\n");
    runWithWindow([&] {
        const auto objects = makeSelected(1, L"図形", L"零");
        ASSERT_EQ(objects.size(), 1u);
        auto* number = row<Component::EffectItemNumberControl>(L"Q");
        ASSERT_NE(number, nullptr);
        scrollIntoView(*number);
        number = row<Component::EffectItemNumberControl>(L"Q");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->startCell.zeroText, L"Auto");
        EXPECT_EQ(number->startCell.valueText, L"");
        clickAt(centreX(number->startCell.face), centreY(number->startCell.face));
        ASSERT_TRUE(number->startCell.edit.visible);
        EXPECT_EQ(number->startCell.edit.text, L"");
        Ui::sendMessage(mainWindow, Ui::Message::Char, u'7', 0);
        Ui::sendMessage(mainWindow, Ui::Message::KeyDown, Ui::VirtualKey::Return, 0);
        send(Ui::Message::MouseMove, 1, 1);
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*objects[0], L"Q").pointValue(0), 7.0);
    });
}

// A track whose step is no power of ten (a half, a twentieth) shows its values with the decimals the step
// needs, and what the open edit holds reads back as the same value: a wheel notch over it steps from there,
// and a typed value is read in the same units.
TEST_F(ScriptHeaderRowsTest, ATrackWithAStepOfAHalfShowsAndTakesBackItsOwnValues) {
    writeScript("@刻み\n--track@h:Half,0,10,2.5,0.5\n--track@t:Twentieth,0,1,0.2,0.05\nobj.ox = 0\n");
    runWithWindow([&] {
        const auto objects = makeSelected(1, L"図形", L"刻み");
        ASSERT_EQ(objects.size(), 1u);
        const auto cellOf = [&](const wchar_t* item) -> Control::SliderInputControl* {
            const auto* number = row<Component::EffectItemNumberControl>(item);
            if (!number) return nullptr;
            scrollIntoView(*number);
            number = row<Component::EffectItemNumberControl>(item);
            return number ? const_cast<Control::SliderInputControl*>(&number->startCell) : nullptr;
        };
        const auto valueOf = [&](const wchar_t* item) {
            return itemOf<Effect::EffectItemNumber>(*objects[0], item).pointValue(0);
        };
        const struct {
            const wchar_t* item;
            const wchar_t* shown;
            const char16_t* typed;
            double value;
            const wchar_t* shownAfter;
        } cases[] = {{L"Half", L"2.5", u"3.5", 3.5, L"3.5"}, {L"Twentieth", L"0.20", u"0.35", 0.35, L"0.35"}};
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.item));
            Control::SliderInputControl* cell = cellOf(c.item);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->valueText, c.shown);
            clickAt(centreX(cell->face), centreY(cell->face));
            ASSERT_TRUE(cell->edit.visible);
            EXPECT_EQ(cell->edit.text, c.shown);
            Ui::sendMessage(mainWindow, Ui::Message::Char, u'\b', 0);
            for (const char16_t* ch = c.typed; *ch; ++ch) Ui::sendMessage(mainWindow, Ui::Message::Char, *ch, 0);
            Ui::sendMessage(mainWindow, Ui::Message::KeyDown, Ui::VirtualKey::Return, 0);
            send(Ui::Message::MouseMove, 1, 1);
            EXPECT_DOUBLE_EQ(valueOf(c.item), c.value);
            cell = cellOf(c.item);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->valueText, c.shownAfter);
        }
        // The open edit holds 3.5: a notch away from the user over it takes a wheel step (1.0) off that.
        Control::SliderInputControl* half = cellOf(L"Half");
        ASSERT_NE(half, nullptr);
        clickAt(centreX(half->face), centreY(half->face));
        ASSERT_TRUE(half->edit.visible);
        wheelAt(centreX(half->edit), centreY(half->edit), 120, false);
        Ui::sendMessage(mainWindow, Ui::Message::KeyDown, Ui::VirtualKey::Return, 0);
        send(Ui::Message::MouseMove, 1, 1);
        EXPECT_DOUBLE_EQ(valueOf(L"Half"), 2.5);
    });
}

// A track declared with its minimum above its maximum can hold only its maximum: the row shows that value,
// not the minimum, and a value typed into it changes nothing and leaves no step.
TEST_F(ScriptHeaderRowsTest, ATrackWithItsLimitsTheWrongWayRoundShowsTheValueItHolds) {
    writeScript("@逆\n--track@r:R,10,0,5,1\nobj.ox = 0\n");
    runWithWindow([&] {
        const auto objects = makeSelected(1, L"図形", L"逆");
        ASSERT_EQ(objects.size(), 1u);
        const auto& item = itemOf<Effect::EffectItemNumber>(*objects[0], L"R");
        ASSERT_EQ(item.pointValue(0), 0.0);
        auto* number = row<Component::EffectItemNumberControl>(L"R");
        ASSERT_NE(number, nullptr);
        scrollIntoView(*number);
        number = row<Component::EffectItemNumberControl>(L"R");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->startCell.valueText, L"0");
        const std::size_t before = edit->currentScene->undoHistory.steps.size();
        clickAt(centreX(number->startCell.face), centreY(number->startCell.face));
        ASSERT_TRUE(number->startCell.edit.visible);
        Ui::sendMessage(mainWindow, Ui::Message::Char, u'\b', 0);
        Ui::sendMessage(mainWindow, Ui::Message::Char, u'7', 0);
        Ui::sendMessage(mainWindow, Ui::Message::KeyDown, Ui::VirtualKey::Return, 0);
        send(Ui::Message::MouseMove, 1, 1);
        EXPECT_EQ(item.pointValue(0), 0.0);
        number = row<Component::EffectItemNumberControl>(L"R");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->startCell.valueText, L"0");
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), before);
    });
}

// Resting the pointer on a path field shows the whole path for the script's first file row and first
// folder row only; the second file and the second folder show no tooltip.
TEST_F(ScriptHeaderRowsTest, OnlyTheFirstFileAndTheFirstFolderFieldShowTheirPaths) {
    writeScript("@二つずつ\n--file@f:画像\n--folder@d:Dir\n--file@g:予備\n--folder@e:控え\nobj.ox = 0\n");
    const std::wstring base = dir.path().wstring();
    const std::wstring paths[] = {base + L"/pictures/sky.png", base + L"/renders/final", base + L"/masks/edge.png",
                                  base + L"/backup/old"};
    std::vector<std::pair<std::wstring, std::wstring>> shown;  // field text, tooltip
    runWithWindow([&] {
        ASSERT_EQ(makeSelected(1, L"図形", L"二つずつ").size(), 1u);
        const auto fileRow = [this](const wchar_t* name) { return row<Component::EffectItemFileControl>(name); };
        const auto folderRow = [this](const wchar_t* name) { return row<Component::EffectItemFolderControl>(name); };
        ASSERT_TRUE(fileRow(L"画像") && fileRow(L"予備") && folderRow(L"Dir") && folderRow(L"控え"));
        fileRow(L"画像")->updateFile(paths[0]);
        folderRow(L"Dir")->setFolder(paths[1]);
        fileRow(L"予備")->updateFile(paths[2]);
        folderRow(L"控え")->setFolder(paths[3]);
        const auto restOn = [&](auto findRow, const wchar_t* name) {
            Window::ToolTips::hide();
            auto* found = findRow(name);
            ASSERT_NE(found, nullptr);
            scrollIntoView(*found);
            found = findRow(name);
            ASSERT_NE(found, nullptr);
            const Control::TextClearButtonControl& field = found->field;
            send(Ui::Message::MouseMove, centreX(field), centreY(field));
            send(Ui::Message::MouseHover, centreX(field), centreY(field));
            shown.emplace_back(field.text, Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"");
        };
        restOn(fileRow, L"画像");
        restOn(folderRow, L"Dir");
        restOn(fileRow, L"予備");
        restOn(folderRow, L"控え");
    });
    using Shown = std::pair<std::wstring, std::wstring>;
    EXPECT_EQ(shown,
              (std::vector<Shown>{{L"sky.png", paths[0]}, {L"final", paths[1]}, {L"edge.png", L""}, {L"old", L""}}));
}

// A file or folder row with nothing chosen opens its dialog in the project's folder, not wherever the
// process happens to run; a row with a path opens at that path.
TEST_F(ScriptHeaderRowsTest, AnEmptyFileOrFolderRowsDialogOpensInTheProjectsFolder) {
    writeScript("@場所\n--folder@d:Dir\n--file@f:画像\nobj.ox = 0\n");
    const std::filesystem::path work = dir.path() / "work";
    std::filesystem::create_directories(work / "shots");
    std::vector<std::wstring> folders;
    runWithWindow([&] {
        ASSERT_EQ(makeSelected(1, L"図形", L"場所").size(), 1u);
        edit->project.path = (work / "film.mbp2").wstring();
        const auto open = [&](auto* found) {
            ASSERT_NE(found, nullptr);
            scrollIntoView(*found);
            Ui::Testing::takeFileDialogs();
            Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Cancelled, {}});
            press(centreX(found->nameButton), centreY(found->nameButton));
            for (const auto& shown : Ui::Testing::takeFileDialogs()) folders.push_back(shown.request.folder);
        };
        open(row<Component::EffectItemFolderControl>(L"Dir"));
        open(row<Component::EffectItemFileControl>(L"画像"));
        row<Component::EffectItemFolderControl>(L"Dir")->setFolder((work / "shots").wstring());
        open(row<Component::EffectItemFolderControl>(L"Dir"));
    });
    const std::wstring atWork = work.wstring() + L"/";
    EXPECT_EQ(folders, (std::vector<std::wstring>{atWork, atWork, (work / "shots").wstring()}));
}

// The folder and file rows show the last name of the path chosen with their buttons, and their clear
// boxes empty the item as one step each, showing "未選択" again.
TEST_F(ScriptHeaderRowsTest, TheFolderAndFileRowsShowTheLastNameAndClearAsOneStep) {
    writeScript("@場所\n--folder@d:Dir\n--file@f:画像\nobj.ox = 0\n");
    runWithWindow([&] {
        const auto objects = makeSelected(1, L"図形", L"場所");
        ASSERT_EQ(objects.size(), 1u);
        const auto& folder = itemOf<Effect::EffectItemFolder>(*objects[0], L"Dir");
        const auto& file = itemOf<Effect::EffectItemFile>(*objects[0], L"画像");
        const auto clearBox = [this](const Control::TextClearButtonControl& field) {
            const int x = field.controlRect.left + field.controlRect.width - field.controlRect.height / 2;
            send(Ui::Message::MouseMove, x, centreY(field));
            press(x, centreY(field));
        };
        auto* folderRow = row<Component::EffectItemFolderControl>(L"Dir");
        ASSERT_NE(folderRow, nullptr);
        scrollIntoView(*folderRow);
        folderRow = row<Component::EffectItemFolderControl>(L"Dir");
        ASSERT_NE(folderRow, nullptr);
        EXPECT_EQ(folderRow->field.text, L"未選択");
        const std::wstring chosenFolder = (dir.path() / "shots" / "day1").wstring();
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, chosenFolder});
        press(centreX(folderRow->nameButton), centreY(folderRow->nameButton));
        EXPECT_EQ(folder.path(), chosenFolder);
        folderRow = row<Component::EffectItemFolderControl>(L"Dir");
        ASSERT_NE(folderRow, nullptr);
        EXPECT_EQ(folderRow->field.text, L"day1");

        auto* fileRow = row<Component::EffectItemFileControl>(L"画像");
        ASSERT_NE(fileRow, nullptr);
        const std::wstring chosenFile = (dir.path() / "shots" / "pic.png").wstring();
        Ui::Testing::scriptFileDialogAnswer({Ui::FileDialogStatus::Chosen, chosenFile});
        press(centreX(fileRow->nameButton), centreY(fileRow->nameButton));
        EXPECT_EQ(file.path(), chosenFile);
        fileRow = row<Component::EffectItemFileControl>(L"画像");
        ASSERT_NE(fileRow, nullptr);
        EXPECT_EQ(fileRow->field.text, L"pic.png");

        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        folderRow = row<Component::EffectItemFolderControl>(L"Dir");
        ASSERT_NE(folderRow, nullptr);
        clearBox(folderRow->field);
        EXPECT_TRUE(folder.path().empty());
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        folderRow = row<Component::EffectItemFolderControl>(L"Dir");
        ASSERT_NE(folderRow, nullptr);
        EXPECT_EQ(folderRow->field.text, L"未選択");

        fileRow = row<Component::EffectItemFileControl>(L"画像");
        ASSERT_NE(fileRow, nullptr);
        clearBox(fileRow->field);
        EXPECT_TRUE(file.path().empty());
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 2);
        fileRow = row<Component::EffectItemFileControl>(L"画像");
        ASSERT_NE(fileRow, nullptr);
        EXPECT_EQ(fileRow->field.text, L"未選択");

        undo->undo();
        EXPECT_EQ(file.path(), chosenFile);
        EXPECT_TRUE(folder.path().empty());
    });
}

// The program's refresh gives every instance of a script the file's new text from its next run, instances
// made before it too; each keeps its own values, and the items stay those of the header read at the start.
TEST_F(ScriptHeaderRowsTest, AfterTheRefreshEveryInstanceRunsTheNewTextWithItsOwnValues) {
    writeScript("@更新\n--track0:A,0,100,5\nobj.ox = 1 + obj.track0\n");
    runWithWindow([&] {
        const auto make = [] {
            return std::dynamic_pointer_cast<Effect::ScriptFilter>(
                Effect::EffectService::instance()->createEffect(L"更新"));
        };
        const std::shared_ptr<Effect::ScriptFilter> first = make(), second = make();
        ASSERT_TRUE(first && second);
        second->getTrackItem(0)->setValue(50, 0);
        const auto placed = [](Effect::ScriptFilter& effect) {
            Render::RenderSection section;
            std::unique_ptr<Media::ResourceBuffer> out;
            effect.filterVideo(out, section, nullptr);
            return section.view.values[Effect::OutputView::kPositionX];
        };
        EXPECT_EQ(placed(*first), 6.0f);
        EXPECT_EQ(placed(*second), 51.0f);
        writeScript("@更新\n--track0:B,0,100,9\nobj.ox = 100 + obj.track0\n");
        edit->refreshAll();
        EXPECT_EQ(placed(*first), 105.0f);
        EXPECT_EQ(placed(*second), 150.0f);
        EXPECT_EQ(first->getTrackItem(0)->name, L"A");
        EXPECT_EQ(make()->getTrackItem(0)->pointValue(0), 5.0);
    });
}

// A file dragged onto a script's block goes to the script's first file row, with the tooltip while it is
// over the block; a script without a file parameter refuses it.
TEST_F(ScriptHeaderRowsTest, AFileDroppedOnAScriptsBlockGoesToItsFirstFileRow) {
    writeScript("@二つ\n--file@f:画像\n--file@g:予備\nobj.ox = 0\n@無し\n--track0:Size,0,10,1\nobj.ox = 0\n");
    const std::string dropped = (dir.path() / "notes.txt").string();
    std::ofstream(dropped) << "x";
    // Dropped on the name in the header of the script's block, scrolled into view under the figure's rows.
    const auto dropOnBlock = [this](std::size_t block, const std::wstring& path) {
        scrollIntoView(*window->blocks.at(block)->header);
        const Component::EffectSettingHeader& header = *window->blocks.at(block)->header;
        const int x = centreX(header.nameText), y = centreY(header.nameText);
        const std::vector<std::wstring> urls{L"file://" + path};
        Window::ToolTips::hide();
        Ui::Testing::dragEnter(mainWindow, urls, x, y);
        const bool over = Ui::Testing::dragMove(mainWindow, urls, x, y).accepted;
        const std::wstring tip = Window::ToolTips::isVisible() ? Window::ToolTips::text() : std::wstring();
        Ui::Testing::dragDrop(mainWindow, urls, x, y);
        Ui::processPendingMessages();
        return std::make_pair(over, tip);
    };
    runWithWindow([&] {
        const auto withFiles = makeSelected(1, L"図形", L"二つ");
        ASSERT_EQ(withFiles.size(), 1u);
        ASSERT_EQ(window->blocks.size(), 2u);
        EXPECT_EQ(dropOnBlock(1, System::utf8ToWide(dropped)), std::make_pair(true, std::wstring(L"ファイルを設定")));
        const auto& script = *withFiles[0]->effects.back();
        const auto pathOf = [&script](const wchar_t* label) {
            for (const Effect::EffectItem* item : script.items)
                if (item->name == label) return std::wstring(item->getFilePath() ? item->getFilePath() : L"");
            return std::wstring(L"(no row)");
        };
        EXPECT_EQ(pathOf(L"画像"), System::utf8ToWide(dropped));
        EXPECT_EQ(pathOf(L"予備"), L"");

        edit->selectObject(withFiles[0], false);
        const std::shared_ptr<Edit::Object> without = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(without);
        Edit::EditCommand::setEffect(without, L"無し", nullptr, false);
        edit->setFocusObject(without);
        ASSERT_EQ(window->blocks.size(), 2u);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        EXPECT_FALSE(dropOnBlock(1, System::utf8ToWide(dropped)).first);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);
    });
}

// The values a user gives the header's items are kept in the project file like any effect's and come back
// on load, item by item in the declared order.
TEST_F(ScriptHeaderRowsTest, TheHeaderItemsValuesComeBackFromTheProjectFile) {
    writeScript(std::string("@全部\n") + kEveryItem);
    runWithWindow([&] {
        const auto scriptOf = [](const Edit::Object& object) -> Effect::EffectBase* {
            for (const auto& effect : object.effects)
                if (effect->name == std::wstring(L"全部")) return effect.get();
            return nullptr;
        };
        const auto values = [](const Effect::EffectBase& effect) {
            std::vector<std::pair<std::wstring, std::string>> out;
            for (const Effect::EffectItem* item : effect.items)
                out.emplace_back(item->name + L"/" + std::to_wstring(item->type), item->toString());
            return out;
        };
        const auto objects = makeSelected(1, L"図形", L"全部");
        ASSERT_EQ(objects.size(), 1u);
        Effect::EffectBase* script = scriptOf(*objects.front());
        ASSERT_NE(script, nullptr);
        const auto defaults = values(*script);
        for (Effect::EffectItem* item : script->items) {
            switch (item->type) {
                case 1:
                    item->fromString("33.0");
                    break;
                case 5:
                case 103:
                    item->fromString(item->toString() == "1" ? "0" : "1");
                    break;
                case 7:
                case 8:
                case 100:
                case 101:
                case 102:
                    item->fromString("zz");
                    break;
                case 10:
                    item->fromString("123456");
                    break;
                case 11:
                    item->fromString("2");
                    break;
                default:
                    break;
            }
        }
        const auto changed = values(*script);
        ASSERT_NE(changed, defaults);
        Edit::ProjectCommands* projects = System::Singleton<Edit::ProjectCommands>::instance();
        ASSERT_NE(projects, nullptr);
        const std::wstring path = (dir.path() / "header.mbp2").wstring();
        ASSERT_TRUE(projects->saveProject(path, false));
        ASSERT_TRUE(projects->loadProject(path, false, true, false));
        const Edit::LayerLane* lane = edit->currentScene->findLayerLane(0);
        ASSERT_TRUE(lane && lane->findObject(0));
        Effect::EffectBase* loaded = scriptOf(*lane->findObject(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded, script);
        EXPECT_EQ(values(*loaded), changed);
    });
}

}  // namespace
