// Effect aliases found in the alias folder at start, as the setting header's add button offers them: each
// by the media of the first effect in its file (an effect alias's own section, else the first effect of a
// project file's first object), none for a file whose first effect the registry does not know or that
// names no effect; the chosen alias's filters go onto the object in one undo step, with the values the file
// holds. A filter object is offered the aliases of filters that it takes, audio among them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingHeader.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/EditCommand.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "support/LogCapture.h"
#include "window/model/PopupMenu.h"

namespace {

class EffectAliasMenuTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void TearDown() override {
        Window::PopupMenu::setTracker({});
        SettingWindowProgram::TearDown();
    }

    void writeAlias(const std::string& file, const std::string& text) { dir.write("data/Alias/" + file, text); }

    // Clicks the header's add button; the menu's leaf texts are kept and the entry of that text chosen
    // (none when empty).
    void addThrough(const std::wstring& leaf) {
        Window::PopupMenu::setTracker([this, leaf](const Window::PopupMenu& menu, Window::MenuPoint) {
            leaves.clear();
            std::uint32_t chosen = 0;
            collect(menu.model(), leaf, chosen);
            return chosen;
        });
        const Control::IconButtonControl& add = window->header->addButton;
        clickAt(centreX(add), centreY(add), true);
    }
    void collect(const Window::MenuModel& model, const std::wstring& leaf, std::uint32_t& chosen) {
        for (const Window::MenuEntry& entry : model.entries) {
            if (entry.subMenu) {
                collect(*entry.subMenu, leaf, chosen);
                continue;
            }
            leaves.push_back(entry.text);
            if (!chosen && entry.id && !leaf.empty() && entry.text == leaf) chosen = entry.id;
        }
    }
    bool offered(const std::wstring& text) const {
        return std::find(leaves.begin(), leaves.end(), text) != leaves.end();
    }
    static std::vector<std::wstring> filterNames(const Edit::Object& object) {
        std::vector<std::wstring> names;
        for (const auto& effect : object.effects)
            if (effect->kind == Effect::EffectBase::kFilter) names.push_back(effect->name);
        return names;
    }

    std::vector<std::wstring> leaves;
};

TEST_F(EffectAliasMenuTest, TheAddButtonOffersEffectAliasesByTheirFirstEffectAndAddsTheChosenOne) {
    writeAlias("トーン.effect",
               "[Effect.0]\r\neffect.name=色調補正\r\n明るさ=150\r\n[Effect.1]\r\neffect.name=ぼかし\r\n");
    // In the layout of a project file: the first effect of its first object decides.
    writeAlias("古い.effect", "[0]\r\nlayer=0\r\n[0.0]\r\neffect.name=反転\r\n");
    writeAlias("音量.effect", "[Effect.0]\r\neffect.name=音量調整\r\n");
    writeAlias("消えた.effect", "[Effect.0]\r\neffect.name=無くなった効果\r\n");
    writeAlias("空.effect", "[Other]\r\na=1\r\n");
    runWithWindow([this] {
        ::Test::LogCapture log;
        const std::shared_ptr<Edit::Object> figure = makeSelected(1, L"図形", L"反転").front();
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        addThrough(L"トーン");
        EXPECT_TRUE(offered(L"古い"));
        EXPECT_FALSE(offered(L"音量")) << "an audio filter for a figure";
        EXPECT_FALSE(offered(L"消えた"));
        EXPECT_FALSE(offered(L"空"));
        EXPECT_EQ(log.count("ERROR"), 0u) << "an unreadable alias is left out without a word";
        ASSERT_EQ(filterNames(*figure), (std::vector<std::wstring>{L"反転", L"色調補正", L"ぼかし"}));
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*figure, L"明るさ").pointValue(0), 150);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        undo->undo();
        EXPECT_EQ(filterNames(*figure), std::vector<std::wstring>{L"反転"});

        const std::shared_ptr<Edit::Object> filters = Edit::EditCommand::createObject(L"フィルタオブジェクト", 1, 0);
        ASSERT_TRUE(filters);
        edit->setFocusObject(filters);
        addThrough(L"音量");
        EXPECT_EQ(filterNames(*filters), std::vector<std::wstring>{L"音量調整"});
    });
}

}  // namespace
