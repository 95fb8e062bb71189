// The shared entries of the object popup menus: their texts and order, which are enabled for which state
// of the current scene, and that a chosen entry runs its command on the scene current at that moment.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditService.h"
#include "edit/EditTestSupport.h"
#include "edit/Group.h"
#include "edit/commands/ObjectMenus.h"
#include "window/model/PopupMenu.h"

namespace {

using ObjectPtr = std::shared_ptr<Edit::Object>;

class ObjectMenus : public ::testing::Test {
protected:
    ~ObjectMenus() override { Window::PopupMenu::setTracker({}); }

    Edit::EditService& edit() { return services.edit(); }
    Edit::Scene& scene() { return services.scene(); }

    ObjectPtr addObject(std::int32_t layer, std::int32_t start, std::int32_t end, const wchar_t* effect = L"図形") {
        auto object = scene().createObject(effect, layer, start, end);
        scene().updateLayerLanes();
        return object;
    }
    static void group(std::initializer_list<ObjectPtr> objects) {
        auto shared = std::make_shared<Edit::Group>();
        for (const ObjectPtr& object : objects) object->joinGroup(shared);
    }
    void select(const std::vector<ObjectPtr>& objects) {
        for (const ObjectPtr& object : objects) edit().selectObject(object, false);
    }
    void select(std::initializer_list<ObjectPtr> objects) {
        for (const ObjectPtr& object : objects) edit().selectObject(object, false);
    }

    // The texts of a menu's entries, each marked "+" when enabled and "-" when greyed.
    static std::vector<std::wstring> shown(const Window::RootMenu& menu) {
        std::vector<std::wstring> out;
        for (const Window::MenuEntry& entry : menu.model().entries)
            out.push_back((entry.enabled ? L"+" : L"-") + entry.text);
        return out;
    }
    std::vector<std::wstring> editMenu() {
        Window::PopupMenu menu;
        edit().appendObjectEditMenu(menu);
        return shown(menu);
    }
    std::vector<std::wstring> groupMenu() {
        Window::PopupMenu menu;
        edit().appendObjectGroupMenu(menu);
        return shown(menu);
    }
    // Builds both groups into a popup menu and chooses the entry with the text.
    void choose(const std::wstring& text) {
        Window::PopupMenu menu;
        edit().appendObjectEditMenu(menu);
        edit().appendObjectGroupMenu(menu);
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& shownMenu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : shownMenu.model().entries)
                if (entry.text == text) return entry.id;
            ADD_FAILURE() << "no entry " << testing::PrintToString(text);
            return 0;
        });
        menu.show();
    }

    EditTest::TestRegistry registry;
    EditTest::Services services;
};

TEST_F(ObjectMenus, EntriesAreAppendedInOrderAtTheEndOfTheMenu) {
    Window::PopupMenu menu;
    menu.insertItem(L"前", [] {});
    edit().appendObjectEditMenu(menu);
    menu.insertSeparator();
    edit().appendObjectGroupMenu(menu);

    std::vector<std::wstring> texts;
    for (const Window::MenuEntry& entry : menu.model().entries) texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"前", L"切り取り", L"コピー", L"貼り付け", L"削除", L"複製", L"",
                                                L"グループ化", L"グループ解除"}));
}

// The enable state for each state of the scene: "+" enabled, "-" greyed.
TEST_F(ObjectMenus, EnableStateFollowsTheSceneWhenAppended) {
    auto a = addObject(0, 0, 9);
    auto b = addObject(1, 0, 9);
    auto c = addObject(2, 0, 9);
    group({b, c});

    const std::vector<std::wstring> noTargets = {L"-切り取り", L"-コピー", L"-貼り付け", L"-削除", L"-複製"};
    const std::vector<std::wstring> targets = {L"+切り取り", L"+コピー", L"-貼り付け", L"+削除", L"+複製"};

    // Nothing selected, no focus object, an empty clipboard: everything greyed.
    EXPECT_EQ(editMenu(), noTargets);
    EXPECT_EQ(groupMenu(), (std::vector<std::wstring>{L"-グループ化", L"-グループ解除"}));

    // A focus object off the timeline is no target.
    edit().setFocusObject(std::make_shared<Edit::Object>());
    EXPECT_EQ(editMenu(), noTargets);
    EXPECT_EQ(groupMenu(), (std::vector<std::wstring>{L"-グループ化", L"-グループ解除"}));

    // A focus object on a layer is the target; ungroup follows its group.
    edit().setFocusObject(a);
    EXPECT_EQ(editMenu(), targets);
    EXPECT_EQ(groupMenu(), (std::vector<std::wstring>{L"-グループ化", L"-グループ解除"}));
    edit().setFocusObject(b);
    EXPECT_EQ(groupMenu(), (std::vector<std::wstring>{L"-グループ化", L"+グループ解除"}));
    edit().setFocusObject(nullptr);

    struct Case {
        const char* what;
        std::vector<ObjectPtr> selected;
        std::vector<std::wstring> group;
    };
    const Case cases[] = {
        {"one ungrouped", {a}, {L"-グループ化", L"-グループ解除"}},
        {"one grouped", {b}, {L"-グループ化", L"+グループ解除"}},
        {"two ungrouped and grouped", {a, b}, {L"+グループ化", L"-グループ解除"}},
        {"two grouped", {b, c}, {L"+グループ化", L"+グループ解除"}},
        {"three", {c, a, b}, {L"+グループ化", L"-グループ解除"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        edit().clearSelection(false);
        select(test.selected);
        EXPECT_EQ(editMenu(), targets);
        EXPECT_EQ(groupMenu(), test.group);
    }

    // A selection wins over the focus object: a grouped focus does not enable ungroup for an ungrouped
    // selection.
    edit().clearSelection(false);
    select({a});
    edit().setFocusObject(b);
    EXPECT_EQ(groupMenu(), (std::vector<std::wstring>{L"-グループ化", L"-グループ解除"}));
}

TEST_F(ObjectMenus, PasteIsEnabledByTheClipboardAlone) {
    auto a = addObject(0, 0, 9);
    addObject(5, 0, 99);  // the scene is 100 frames long
    select({a});
    choose(L"コピー");
    edit().clearSelection(false);
    ASSERT_EQ(edit().objectClipboard.size(), 1u);

    EXPECT_EQ(editMenu(), (std::vector<std::wstring>{L"-切り取り", L"-コピー", L"+貼り付け", L"-削除", L"-複製"}));
    EXPECT_EQ(groupMenu(), (std::vector<std::wstring>{L"-グループ化", L"-グループ解除"}));

    // Paste goes to the cursor layer and frame of the scene current when it is chosen.
    scene().cursorLayer = 3;
    edit().setCurrentFrame(40);
    choose(L"貼り付け");
    const auto& lane = scene().getLayerLane(3);
    ASSERT_EQ(lane.objects.size(), 1u);
    EXPECT_EQ(lane.objects[0]->start, 40);
    EXPECT_EQ(lane.objects[0]->end, 49);
}

TEST_F(ObjectMenus, ChosenEntriesRunTheirCommandsOnTheTargets) {
    auto a = addObject(0, 0, 9);
    auto b = addObject(1, 0, 9);
    select({a, b});
    choose(L"グループ化");
    ASSERT_TRUE(a->group);
    EXPECT_EQ(a->group, b->group);

    edit().clearSelection(false);
    select({b});
    choose(L"削除");
    EXPECT_EQ(b->layer, -1);
    EXPECT_EQ(a->layer, 0);
    EXPECT_TRUE(services.undo().canUndo());
}

// Cut leaves the gap where the object stood; duplicate copies the focus object when nothing is selected.
TEST_F(ObjectMenus, CutKeepsTheGapAndDuplicateCopiesTheFocusObject) {
    auto a = addObject(0, 0, 9);
    auto b = addObject(0, 20, 29);
    select({a});
    choose(L"切り取り");
    EXPECT_EQ(a->layer, -1);
    EXPECT_EQ(edit().objectClipboard.size(), 1u);
    EXPECT_EQ(b->start, 20) << "the later object stays where it was";
    EXPECT_EQ(b->end, 29);

    edit().clearSelection(false);
    edit().setFocusObject(b);
    choose(L"複製");
    const auto& lane = scene().getLayerLane(1);
    ASSERT_EQ(lane.objects.size(), 1u);
    EXPECT_NE(lane.objects[0], b);
    EXPECT_EQ(lane.objects[0]->start, 20);
    EXPECT_EQ(lane.objects[0]->end, 29);
}

TEST_F(ObjectMenus, UngroupWithoutSelectionTakesOnlyTheFocusObjectOut) {
    auto a = addObject(0, 0, 9);
    auto b = addObject(1, 0, 9);
    auto c = addObject(2, 0, 9);
    group({a, b, c});
    edit().setFocusObject(b);

    choose(L"グループ解除");
    EXPECT_FALSE(b->group);
    ASSERT_TRUE(a->group);
    EXPECT_EQ(a->group, c->group) << "the other members stay grouped";
}

TEST_F(ObjectMenus, AdjustTargetLayerRangeIsOfferedForSeveralObjectsWithAController) {
    auto control = addObject(0, 0, 9, L"グループ制御");
    auto plain = addObject(3, 0, 9);
    auto other = addObject(4, 0, 9);

    struct Case {
        const char* what;
        std::vector<ObjectPtr> selected;
        bool offered;
    };
    const Case cases[] = {
        {"the controller alone", {control}, false},
        {"two without a controller", {plain, other}, false},
        {"a controller and another object", {control, plain}, true},
    };
    {
        Window::PopupMenu menu;
        EXPECT_FALSE(Edit::ObjectMenus::appendAdjustTargetLayerRange(menu)) << "nothing selected";
        EXPECT_TRUE(menu.model().entries.empty());
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        edit().clearSelection(false);
        select(test.selected);
        Window::PopupMenu menu;
        EXPECT_EQ(Edit::ObjectMenus::appendAdjustTargetLayerRange(menu), test.offered);
        ASSERT_EQ(menu.model().entries.size(), test.offered ? 1u : 0u);
        if (test.offered) {
            EXPECT_EQ(menu.model().entries[0].text, L"対象レイヤー範囲を調整");
        }
    }
}

}  // namespace
