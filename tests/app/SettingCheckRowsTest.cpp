// The check rows of the object setting window as the program installs them, driven through the real
// dispatcher: their geometry from the style, the label in the loaded language, the edit they count, the
// objects of the selection whose item at that place is another one, and the highlight of an output's row.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectItemControl.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectService.h"
#include "render/MoviePlayer.h"
#include "render/RenderService.h"
#include "support/TranslationEntries.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/model/PopupMenu.h"

namespace {

class SettingCheckRowsTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    Component::EffectItemCheckControl* flipRow() { return row<Component::EffectItemCheckControl>(L"上下反転"); }
    static Effect::EffectItemCheck& flipOf(const Edit::Object& object) {
        return itemOf<Effect::EffectItemCheck>(object, L"上下反転");
    }
};

TEST_F(SettingCheckRowsTest, ACheckRowPlacesItsBoxAndLabelByTheStyle) {
    runWithWindow([this] {
        makeSelectedFigures(1);
        Component::EffectItemCheckControl* check = flipRow();
        ASSERT_NE(check, nullptr);
        const int rowHeight = Setting::SettingItemHeight + 2;
        const int margin = Setting::SettingItemMarginWidth;
        EXPECT_EQ(check->rowHeight(), rowHeight);
        EXPECT_EQ(check->fullRect.height, rowHeight);
        const Window::ControlRect& r = check->fullRect;
        const Window::ControlRect& box = check->check.fullRect;
        const Window::ControlRect& label = check->label.fullRect;
        EXPECT_EQ(box.left, r.left + margin);
        EXPECT_EQ(box.top, r.top);
        EXPECT_EQ(box.width, rowHeight);
        EXPECT_EQ(box.height, rowHeight - 2);
        EXPECT_EQ(label.left, box.left + rowHeight + margin);
        EXPECT_EQ(label.left + label.width, r.left + r.width - margin);
        EXPECT_EQ(label.height, rowHeight - 2);
        EXPECT_EQ(check->label.text, L"上下反転");
    });
}

// The label is the name in the effect's own section of the loaded language; a press on the row's margin
// toggles the check, counts one edit and stops the playback.
TEST_F(SettingCheckRowsTest, TheLabelIsTranslatedInTheEffectsSectionAndAPressOnTheRowCountsOneEditAndStopsPlayback) {
    runWithWindow([this] {
        ::Test::TranslationEntries names;
        ASSERT_NE(names.service(), nullptr);
        names.addInSection(L"反転", L"上下反転", L"Flip vertically");
        names.activate();
        const auto objects = makeSelectedFigures(1);
        Component::EffectItemCheckControl* check = flipRow();
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->label.text, L"Flip vertically");

        scrollIntoView(*check);
        check = flipRow();
        Render::MoviePlayer& player = System::Singleton<Render::RenderService>::instance()->player();
        player.play(Render::kTaskPlayerEdit, false);
        ASSERT_TRUE(player.isPlaying());
        const std::uint64_t edits = Edit::EditService::editCounter;
        clickAt(check->controlRect.left + 1, centreY(*check), true);
        EXPECT_EQ(Edit::EditService::editCounter - edits, 1u);
        EXPECT_FALSE(player.isPlaying());
        player.stop(false);
        EXPECT_EQ(flipOf(*objects[0]).value, 1);
    });
}

// Of four selected objects, the one whose item at that place has another name and the one whose item there
// is of another type keep their values, while the other two take the click; one undo step takes it back.
TEST_F(SettingCheckRowsTest, AnItemOfAnotherNameOrTypeAtThatPlaceIsLeftAloneByAClick) {
    runWithWindow([this] {
        const auto objects = makeSelectedFigures(4);
        ASSERT_EQ(objects.size(), 4u);
        Effect::EffectItemCheck& renamed = flipOf(*objects[2]);
        renamed.name = L"別の項目";
        Effect::EffectItemCheck& retyped = flipOf(*objects[3]);
        retyped.type = static_cast<std::uint8_t>(retyped.type + 1);
        Component::EffectItemCheckControl* check = flipRow();
        ASSERT_NE(check, nullptr);
        scrollIntoView(*check);
        check = flipRow();
        clickAt(centreX(check->check), centreY(check->check), true);
        EXPECT_EQ(flipOf(*objects[0]).value, 1);
        EXPECT_EQ(flipOf(*objects[1]).value, 1);
        EXPECT_EQ(renamed.value, 0) << "another name";
        EXPECT_EQ(retyped.value, 0) << "another type";
        undo->undo();
        EXPECT_EQ(flipOf(*objects[0]).value, 0);
        EXPECT_EQ(flipOf(*objects[1]).value, 0);
        renamed.name = L"上下反転";
        retyped.type = static_cast<std::uint8_t>(retyped.type - 1);
    });
}

// A check row of the first block's output effect belongs to that block: while the block shows its menu the
// hovered row is drawn inset in GroupingSelect, as the rows of its input are (the shipped style's colours).
TEST_F(SettingCheckRowsTest, AHoveredCheckRowOfTheFirstBlocksOutputIsHighlightedWithItsBlock) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        ASSERT_GE(object->effects.size(), 2u);
        object->effects[1] = Effect::EffectService::instance()->createEffect(L"パーティクル出力");
        ASSERT_TRUE(object->effects[1]);
        window->rebuild();
        ASSERT_EQ(window->blocks.size(), 1u);
        ASSERT_EQ(window->blocks[0]->outputEffect, object->effects[1]);
        auto* check = row<Component::EffectItemCheckControl>(L"3Dランダム回転");
        ASSERT_NE(check, nullptr);
        scrollIntoView(*check);
        check = row<Component::EffectItemCheckControl>(L"3Dランダム回転");
        const int x = check->controlRect.left + 1, y = centreY(*check);
        send(Platform::Ui::Message::MouseMove, 1, 1);
        EXPECT_EQ(pixel(x, y), 0x2c2c2cu) << "idle: Grouping";
        send(Platform::Ui::Message::MouseMove, x, y);
        EXPECT_EQ(pixel(x, y), 0x383838u) << "hovered: GroupingHover";
        std::uint32_t highlighted = 0;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu&, Window::MenuPoint) -> std::uint32_t {
            highlighted = pixel(x + 2, y);
            return 0;
        });
        rightClickAt(x + 2, y);
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(highlighted, 0x44505cu) << "the block's menu open: GroupingSelect";
        send(Platform::Ui::Message::MouseMove, 1, 1);
    });
}

// Two check buttons of halves 0.0-0.5 and 0.5-1.0 share one line: the first keeps the left margin, the
// second starts where the first ends and keeps only the right one, and the pair adds one row to the window.
TEST_F(SettingCheckRowsTest, CheckButtonsOfTwoHalvesShareOneRowAndOnlyTheFirstKeepsTheLeftMargin) {
    runWithWindow([this] {
        const auto objects = makeSelected(1, L"テキスト", L"");
        ASSERT_EQ(objects.size(), 1u);
        const std::int32_t before = window->contentHeight;
        auto& bold = itemOf<Effect::EffectItemCheckButton>(*objects[0], L"B");
        auto& italic = itemOf<Effect::EffectItemCheckButton>(*objects[0], L"I");
        const float boldStart = bold.start, boldEnd = bold.end, italicStart = italic.start;
        bold.start = 0.0f;
        bold.end = 0.5f;
        italic.start = 0.5f;
        window->rebuild();
        auto* first = row<Component::EffectItemCheckButtonControl>(L"B");
        auto* second = row<Component::EffectItemCheckButtonControl>(L"I");
        ASSERT_TRUE(first && second);
        scrollIntoView(*first);
        first = row<Component::EffectItemCheckButtonControl>(L"B");
        second = row<Component::EffectItemCheckButtonControl>(L"I");
        const Window::ControlRect& b = first->fullRect;
        const Window::ControlRect& i = second->fullRect;
        const int margin = Setting::SettingItemMarginWidth;
        EXPECT_EQ(b.top, i.top);
        EXPECT_EQ(b.height, Setting::SettingItemHeight + 2);
        EXPECT_EQ(b.left + b.width, i.left);
        EXPECT_EQ(first->button.fullRect.left, b.left + margin);
        EXPECT_EQ(first->button.fullRect.left + first->button.fullRect.width, b.left + b.width - margin);
        EXPECT_EQ(second->button.fullRect.left, i.left);
        EXPECT_EQ(second->button.fullRect.left + second->button.fullRect.width, i.left + i.width - margin);
        EXPECT_EQ(window->contentHeight, before) << "still one row for the pair";
        // Without a button that ends the line, the pair's row is not counted.
        italic.end = 0.9f;
        window->rebuild();
        EXPECT_EQ(window->contentHeight, before - b.height);
        bold.start = boldStart;
        bold.end = boldEnd;
        italic.start = italicStart;
        italic.end = 1.0f;
        window->rebuild();
    });
}

}  // namespace
