// The lane's context menu through the main window's procedure and the program's popup-menu display:
// which menu opens, its items and their greying, and a few items run by a scripted choice, each one
// undo step.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "LaneProgramFixture.h"
#include "edit/commands/EditCommand.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "platform/ui/DialogWindow.h"
#include "system/TranslateService.h"

namespace {

using LaneTest::findItem;
using LaneTest::LaneProgram;
using Platform::Ui::MenuItem;
using Platform::Ui::MenuItems;
namespace Testing = Platform::Ui::Testing;

// The first item of that text anywhere below the menu.
const MenuItem* findAnywhere(const MenuItems& items, const std::wstring& text) {
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Command && item.text == text) return &item;
        if (const MenuItem* found = findAnywhere(item.children, text)) return found;
    }
    return nullptr;
}

// The texts of the menu's own entries, "-" for a separator.
std::vector<std::wstring> texts(const MenuItems& items) {
    std::vector<std::wstring> out;
    for (const MenuItem& item : items) out.push_back(item.kind == MenuItem::Kind::Separator ? L"-" : item.text);
    return out;
}

class LaneMenuTest : public LaneProgram {
protected:
    // A right click at lane x on the layer's row; the menu shown is kept, and the item at the path (a
    // command anywhere below the top when the path is one text not at the top) is chosen, or none.
    void rightClick(int laneX, std::int32_t layer, std::vector<std::wstring> choose = {}) {
        scriptChoice(std::move(choose));
        int x = windowX(laneX), y = windowY(layer);
        Platform::Ui::clientToScreen(mainWindow, x, y);
        Platform::Ui::sendMessage(mainWindow, Platform::Ui::Message::ContextMenu, 0, Platform::Ui::packPoint(x, y));
    }
    void scriptChoice(std::vector<std::wstring> choose) {
        shown.clear();
        Testing::scriptPopupMenuChoice([this, choose](const MenuItems& items) -> std::uint32_t {
            shown = items;
            if (choose.empty()) return 0;
            const MenuItem* item = findItem(items, choose);
            if (!item && choose.size() == 1) item = findAnywhere(items, choose[0]);
            EXPECT_NE(item, nullptr) << "no item " << System::wideToUtf8(choose.back());
            return item ? item->id : 0;
        });
    }
    // The same through the right button's press and release on the main window, as the desktop sends them.
    void rightButtonClick(int laneX, std::int32_t layer, std::vector<std::wstring> choose = {},
                          int modifiers = Testing::NoModifier) {
        scriptChoice(std::move(choose));
        ASSERT_TRUE(Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, windowX(laneX), windowY(layer),
                                            Testing::NoButton, modifiers));
        for (const Testing::MouseEventKind kind : {Testing::MouseEventKind::Press, Testing::MouseEventKind::Release})
            ASSERT_TRUE(Testing::sendMouseEvent(mainWindow, kind, windowX(laneX), windowY(layer), Testing::RightButton,
                                                modifiers));
        Platform::Ui::processPendingMessages();
    }
    const MenuItem& item(const std::vector<std::wstring>& path) const {
        const MenuItem* found = findItem(shown, path);
        if (!found) {
            ADD_FAILURE() << "no entry " << System::wideToUtf8(path.back());
            static const MenuItem none;
            return none;
        }
        return *found;
    }
    bool present(const std::wstring& text) const { return findItem(shown, {text}) != nullptr; }
    std::shared_ptr<Edit::Object> figure(std::int32_t layer, std::int32_t start) {
        auto object = Edit::EditCommand::createObject(L"図形", layer, start);
        EXPECT_TRUE(object);
        return object;
    }
    void select(const std::shared_ptr<Edit::Object>& object) { edit->selectObject(object, true); }

    MenuItems shown;
};

TEST_F(LaneMenuTest, OnEmptySpaceWithNothingSelectedTheLayerMenuOpensAndTheLayerBecomesCurrent) {
    run([this] {
        ASSERT_EQ(scene().cursorLayer, 0);
        rightClick(120, 3);
        EXPECT_EQ(scene().cursorLayer, 3);
        const std::vector<std::wstring> expected = {L"メディアオブジェクトを追加",
                                                    L"フィルタオブジェクトを追加",
                                                    L"-",
                                                    L"フィルタ効果を追加",
                                                    L"-",
                                                    L"貼り付け",
                                                    L"空のフレームを挿入",
                                                    L"-",
                                                    L"選択範囲を切り取り",
                                                    L"選択範囲を切り取りして詰める",
                                                    L"-",
                                                    L"オブジェクト選択",
                                                    L"-",
                                                    L"グリッド(BPM)の表示",
                                                    L"音声波形の表示",
                                                    L"-",
                                                    L"オプション",
                                                    L"-",
                                                    L"ウィンドウ配置"};
        EXPECT_EQ(texts(shown), expected) << "no plug-in menus are registered, so there is no プラグイン";
        EXPECT_FALSE(item({L"貼り付け"}).enabled) << "the clipboard is empty";
        EXPECT_TRUE(item({L"空のフレームを挿入"}).enabled);
        EXPECT_FALSE(item({L"選択範囲を切り取り"}).enabled);
        EXPECT_FALSE(item({L"選択範囲を切り取りして詰める"}).enabled);
        EXPECT_FALSE(item({L"オブジェクト選択"}).enabled) << "without Ctrl";
        EXPECT_EQ(item({L"オブジェクト選択"}).children.size(), 4u);
        EXPECT_FALSE(item({L"メディアオブジェクトを追加"}).children.empty());
        EXPECT_FALSE(item({L"フィルタ効果を追加"}).children.empty());
        EXPECT_TRUE(scene().selection.objects.empty());
    });
}

TEST_F(LaneMenuTest, CtrlAndAFrameRangeEnableTheirLayerMenuItems) {
    run([this] {
        scene().selectFrameStart = 10;
        scene().selectFrameEnd = 40;
        Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);
        rightClick(50, 1);
        Testing::setKeyDown(Platform::Ui::VirtualKey::Control, false);
        EXPECT_TRUE(item({L"オブジェクト選択"}).enabled);
        EXPECT_TRUE(item({L"選択範囲を切り取り"}).enabled);
        EXPECT_TRUE(item({L"選択範囲を切り取りして詰める"}).enabled);
    });
}

// Each entry of オブジェクト選択 adds the objects its rule picks around the cursor frame, skipping a locked
// layer; the menu opens with Ctrl held on empty space, so the selection was empty before.
TEST_F(LaneMenuTest, TheSelectionEntriesAddTheObjectsOfTheirRule) {
    run([this] {
        const auto early = figure(0, 0);
        const std::int32_t cursor = early->end;
        const auto atCursor = figure(1, cursor);
        figure(2, cursor + 1);
        const auto locked = figure(3, 0);
        ASSERT_GT(atCursor->end, cursor);
        scene().getLayerLane(3).layer->lock = 1;
        edit->setCurrentFrame(cursor);
        // By the layers of the objects selected: one ending at the cursor, one starting there, one after it.
        struct Case {
            const wchar_t* label;
            std::vector<std::int32_t> layers;
        };
        const Case cases[] = {
            {L"全てのオブジェクトを選択", {0, 1, 2}},
            {L"現在のフレーム以降に開始するオブジェクトを選択", {1, 2}},
            {L"現在のフレーム以前に終了するオブジェクトを選択", {0}},
            {L"現在のフレーム上にあるオブジェクトを選択", {0, 1}},
        };
        for (const Case& c : cases) {
            edit->clearSelection(true);
            Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);
            rightClick(cursor + 50, 6, {L"オブジェクト選択", c.label});
            Testing::setKeyDown(Platform::Ui::VirtualKey::Control, false);
            std::vector<std::int32_t> layers;
            for (const auto& object : scene().selection.objects) layers.push_back(object->layer);
            std::sort(layers.begin(), layers.end());
            EXPECT_EQ(layers, c.layers) << System::wideToUtf8(c.label);
            EXPECT_FALSE(locked->selected);
        }
    });
}

TEST_F(LaneMenuTest, AnObjectAddItemCreatesItsObjectAtTheClickedLayerAndFrame) {
    run([this] {
        const std::size_t steps = undoSteps();
        rightClick(120, 3, {L"図形"});
        ASSERT_TRUE(present(L"メディアオブジェクトを追加"));
        ASSERT_EQ(objectsOn(3).size(), 1u);
        EXPECT_EQ(firstEffect(*objectsOn(3)[0]), L"図形");
        EXPECT_EQ(objectsOn(3)[0]->start, 120);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

TEST_F(LaneMenuTest, TheObjectAddListsFollowTheEntriesLabelsAndHideSettings) {
    run([this] {
        Effect::EffectDefine* figureDefine = Effect::EffectService::instance()->tryFindEffect(L"図形");
        Effect::EffectDefine* textDefine = Effect::EffectService::instance()->tryFindEffect(L"テキスト");
        ASSERT_TRUE(figureDefine && textDefine);
        figureDefine->label = L"作図\\基本";
        textDefine->label = L"作図\\基本";
        rightClick(10, 0);
        const MenuItem& nested = item({L"メディアオブジェクトを追加", L"作図", L"基本"});
        std::vector<std::wstring> names = texts(nested.children);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::wstring>{L"テキスト", L"図形"})) << "one sub-menu for both entries";
        std::size_t drawMenus = 0;
        for (const MenuItem& entry : item({L"メディアオブジェクトを追加"}).children) drawMenus += entry.text == L"作図";
        EXPECT_EQ(drawMenus, 1u);

        figureDefine->hide = 1;
        rightClick(10, 0);
        EXPECT_EQ(texts(item({L"メディアオブジェクトを追加", L"作図", L"基本"}).children),
                  std::vector<std::wstring>{L"テキスト"});
        figureDefine->hide = 0;
    });
}

TEST_F(LaneMenuTest, PasteOfTheLayerMenuPlacesTheClipboardAtTheClickedPlace) {
    run([this] {
        figure(0, 0);  // the focus object is the copy's target
        Edit::EditCommand::copyObject();
        const std::size_t steps = undoSteps();
        rightClick(300, 5, {L"貼り付け"});
        EXPECT_TRUE(item({L"貼り付け"}).enabled);
        ASSERT_EQ(objectsOn(5).size(), 1u);
        EXPECT_EQ(objectsOn(5)[0]->start, 300);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

TEST_F(LaneMenuTest, TheRangeCutItemsCutTheRangeAndOnlyTheClosingOneClosesItsGap) {
    run([this] {
        using Frames = std::vector<std::pair<std::int32_t, std::int32_t>>;
        const auto framesOn = [this](std::int32_t layer) {
            Frames frames;
            for (const auto& object : objectsOn(layer)) frames.emplace_back(object->start, object->end);
            return frames;
        };
        const std::int32_t end = figure(1, 0)->end;
        ASSERT_GT(end, 30);
        scene().selectFrameStart = 10;
        scene().selectFrameEnd = 19;
        rightClick(5, 3, {L"選択範囲を切り取り"});
        EXPECT_EQ(framesOn(1), (Frames{{0, 9}, {20, end}}));
        ASSERT_EQ(edit->objectClipboard.size(), 1u);
        EXPECT_EQ(edit->objectClipboard.objects[0]->start, 10);
        EXPECT_EQ(scene().selectFrameStart, 10) << "the range stays";

        figure(2, 0);
        rightClick(5, 3, {L"選択範囲を切り取りして詰める"});
        EXPECT_EQ(framesOn(2), (Frames{{0, 9}, {10, end - 10}}));
        EXPECT_EQ(framesOn(1), (Frames{{0, 9}, {20, end}})) << "nothing of it lay in the range";
        EXPECT_EQ(scene().selectFrameStart, -1);
        EXPECT_EQ(scene().selectFrameEnd, -1);
    });
}

TEST_F(LaneMenuTest, OnEmptySpaceWithASelectionTheObjectMenuOpensForIt) {
    run([this] {
        const auto a = figure(0, 0), b = figure(1, 0);
        select(a);
        select(b);
        rightClick(500, 4);
        const std::vector<std::wstring> expected = {L"切り取り",
                                                    L"コピー",
                                                    L"貼り付け",
                                                    L"削除",
                                                    L"複製",
                                                    L"分割",
                                                    L"-",
                                                    L"左側に詰める",
                                                    L"切り取りして詰める",
                                                    L"切り出し",
                                                    L"長さを変更",
                                                    L"-",
                                                    L"整列",
                                                    L"-",
                                                    L"オブジェクト名を変更",
                                                    L"-",
                                                    L"中間点を追加",
                                                    L"中間点を削除",
                                                    L"-",
                                                    L"グループ化",
                                                    L"グループ解除",
                                                    L"-",
                                                    L"エイリアスを作成"};
        EXPECT_EQ(texts(shown), expected) << "no 音声を分離 without an object under the pointer";
        EXPECT_EQ(scene().selection.objects.size(), 2u) << "the selection stays";
        for (const wchar_t* text : {L"切り取り", L"コピー", L"削除", L"複製", L"左側に詰める", L"長さを変更", L"整列",
                                    L"グループ化", L"エイリアスを作成"})
            EXPECT_TRUE(item({text}).enabled) << System::wideToUtf8(text);
        for (const wchar_t* text :
             {L"貼り付け", L"切り出し", L"オブジェクト名を変更", L"中間点を追加", L"中間点を削除", L"グループ解除"})
            EXPECT_FALSE(item({text}).enabled) << System::wideToUtf8(text);
        EXPECT_EQ(item({L"整列"}).children.size(), 8u);
    });
}

TEST_F(LaneMenuTest, WithOneObjectSelectedAlignAndGroupAreGreyed) {
    run([this] {
        select(figure(0, 0));
        rightClick(500, 2);
        EXPECT_FALSE(item({L"整列"}).enabled);
        EXPECT_FALSE(item({L"グループ化"}).enabled);
    });
}

// The object under the pointer gives the reference layer, not the object selected last.
TEST_F(LaneMenuTest, AlignTakesTheClickedObjectsLayerAsTheReference) {
    run([this] {
        const auto a = figure(0, 0), b = figure(1, 50);
        select(a);
        select(b);
        const std::int32_t aEnd = a->end, bEnd = b->end;
        ASSERT_GT(aEnd, 50);
        const std::size_t steps = undoSteps();
        rightClick(10, 0, {L"整列", L"オブジェクトの開始点を揃える"});
        EXPECT_EQ(a->start, 0);
        EXPECT_EQ(a->end, aEnd);
        EXPECT_EQ(b->start, 0);
        EXPECT_EQ(b->end, bEnd);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// Each entry of "整列" runs its own command with the clicked object's layer 0 as the reference (span 0..49),
// although the object selected last stands on layer 1 (span 10..39): one undo step each.
TEST_F(LaneMenuTest, EachAlignEntryRunsItsCommandWithTheClickedObjectAsTheReference) {
    using Frames = std::vector<std::pair<std::int32_t, std::int32_t>>;
    const struct {
        const wchar_t* entry;
        Frames layer0;
        Frames layer1;
    } cases[] = {
        {L"オブジェクトの開始点を揃える", {{0, 49}}, {{0, 19}, {30, 39}}},
        {L"オブジェクトの終了点を揃える", {{0, 49}}, {{10, 19}, {30, 49}}},
        {L"オブジェクトの開始終了点を揃える", {{0, 49}}, {{0, 29}, {30, 39}}},
        {L"オブジェクトを詰めて開始位置を揃える", {{0, 49}}, {{0, 9}, {10, 19}}},
        {L"オブジェクトを詰めて終了位置を揃える", {{0, 49}}, {{30, 39}, {40, 49}}},
        {L"オブジェクトを均等配置", {{0, 49}}, {{10, 24}, {25, 39}}},
    };
    run([&] {
        const auto framesOn = [this](std::int32_t layer) {
            Frames frames;
            for (const auto& object : objectsOn(layer)) frames.emplace_back(object->start, object->end);
            return frames;
        };
        const auto place = [this](std::int32_t layer, std::int32_t start, std::int32_t end) {
            const auto object = figure(layer, start);
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.refreshLanes = 1;
            section.scene->updateObjectFrameSection(*object, start, end);
            return object;
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.entry));
            // The previous case is taken back whole: its command and the three creations.
            Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
            while (undo.canUndo()) undo.undo();
            edit->clearSelection(false);
            ASSERT_EQ(objectCount(), 0u);
            const auto a = place(0, 0, 49), b = place(1, 10, 19), d = place(1, 30, 39);
            select(a);
            select(b);
            select(d);
            const std::size_t steps = undoSteps();
            rightClick(5, 0, {L"整列", c.entry});
            EXPECT_EQ(framesOn(0), c.layer0);
            EXPECT_EQ(framesOn(1), c.layer1);
            EXPECT_EQ(undoSteps(), steps + 1);
        }
    });
}

TEST_F(LaneMenuTest, SplitIsOfferedWhereItDividesATargetAndSplitsThere) {
    run([this] {
        const auto object = figure(0, 100);
        const std::int32_t end = object->end;
        ASSERT_GT(end, 130);
        select(object);
        rightClick(100, 2);
        EXPECT_FALSE(item({L"分割"}).enabled) << "at the start frame";
        rightClick(end, 2);
        EXPECT_TRUE(item({L"分割"}).enabled) << "at the end frame";

        const std::size_t steps = undoSteps();
        rightClick(130, 2, {L"分割"});
        ASSERT_EQ(objectsOn(0).size(), 2u);
        EXPECT_EQ(objectsOn(0)[0]->end, 129);
        EXPECT_EQ(objectsOn(0)[1]->start, 130);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// A right click on a group member selects the whole group, so 分割 cuts every member the frame divides: the
// left pieces make one new group and the right pieces another, while an ungrouped object elsewhere stays.
TEST_F(LaneMenuTest, SplitFromAGroupMembersMenuMakesALeftAndARightGroup) {
    run([this] {
        ASSERT_EQ(edit->options().clickLayerObjectSelectGroup, 1);
        const auto a = figure(0, 100), b = figure(1, 100), loose = figure(2, 100);
        select(a);
        select(b);
        Edit::EditCommand::setGroup();
        const auto old = a->group;
        ASSERT_TRUE(old);
        edit->clearSelection(true);

        const std::size_t steps = undoSteps();
        rightButtonClick(130, 1, {L"分割"});
        for (const std::int32_t layer : {0, 1}) {
            ASSERT_EQ(objectsOn(layer).size(), 2u) << layer;
            EXPECT_EQ(objectsOn(layer)[0]->end, 129) << layer;
            EXPECT_EQ(objectsOn(layer)[1]->start, 130) << layer;
        }
        const auto left = objectsOn(0)[0]->group, right = objectsOn(0)[1]->group;
        ASSERT_TRUE(left && right);
        EXPECT_NE(left, right);
        EXPECT_NE(left, old);
        EXPECT_NE(right, old);
        EXPECT_EQ(objectsOn(1)[0]->group, left);
        EXPECT_EQ(objectsOn(1)[1]->group, right);
        EXPECT_EQ(objectsOn(2), std::vector<std::shared_ptr<Edit::Object>>{loose});
        EXPECT_TRUE(scene().selection.objects.empty());
        EXPECT_EQ(undoSteps(), steps + 1);

        System::Singleton<Undo::UndoService>::instance()->undo();
        EXPECT_EQ(objectsOn(0), std::vector<std::shared_ptr<Edit::Object>>{a});
        EXPECT_EQ(objectsOn(1), std::vector<std::shared_ptr<Edit::Object>>{b});
        EXPECT_EQ(b->group, old);
    });
}

TEST_F(LaneMenuTest, TrimIsOfferedWithAFrameRangeAndKeepsTheRangeFromTheObjectsStart) {
    run([this] {
        const auto object = figure(0, 100);
        ASSERT_GT(object->end, 160);
        select(object);
        rightClick(130, 0);
        EXPECT_FALSE(item({L"切り出し"}).enabled) << "without a frame range";

        scene().selectFrameStart = 130;
        scene().selectFrameEnd = 149;
        const std::size_t steps = undoSteps();
        rightClick(130, 0, {L"切り出し"});
        ASSERT_EQ(objectsOn(0).size(), 1u);
        EXPECT_EQ(objectsOn(0)[0]->start, 100);
        EXPECT_EQ(objectsOn(0)[0]->end, 119);
        EXPECT_EQ(edit->objectClipboard.size(), 2u);
        EXPECT_EQ(scene().selectFrameStart, -1);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

TEST_F(LaneMenuTest, WithAddSectionSplitByCursorFrameSplitActsAtTheCursorAndPasteAtTheClick) {
    run([this] {
        edit->options().addSectionSplitByCursorFrame = 1;
        const auto object = figure(0, 100);
        Edit::EditCommand::copyObject();
        select(object);
        edit->setCurrentFrame(150);
        rightClick(120, 2, {L"分割"});
        ASSERT_EQ(objectsOn(0).size(), 2u);
        EXPECT_EQ(objectsOn(0)[1]->start, 150);

        rightClick(400, 3, {L"貼り付け"});
        ASSERT_EQ(objectsOn(3).size(), 1u);
        EXPECT_EQ(objectsOn(3)[0]->start, 400);

        // A new section point of the clicked object goes to the cursor too, not under the pointer.
        const auto pointed = figure(5, 200);
        edit->clearSelection(true);
        edit->setCurrentFrame(230);
        rightButtonClick(260, 5, {L"中間点を追加"});
        ASSERT_EQ(pointed->getSectionPointCount(), 1);
        EXPECT_EQ(pointed->getPointFrame(1), 230);
        edit->options().addSectionSplitByCursorFrame = 0;
    });
}

// With a language active the lane's labels come from its menu table: entries, sub-menu titles and the
// effect names of the object-add lists; an entry so shown still runs its command.
TEST_F(LaneMenuTest, WithALanguageActiveTheLabelsComeFromItsMenuTable) {
    run([this] {
        Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->menuTable[L"メディアオブジェクトを追加"] = L"Add media object";
        translate->menuTable[L"図形"] = L"Figure";
        translate->menuTable[L"オブジェクト選択"] = L"Select objects";
        translate->menuTable[L"全てのオブジェクトを選択"] = L"All objects";
        translate->menuTable[L"削除"] = L"Delete";
        translate->menuTable[L"整列"] = L"Align";
        Translate::translationActive = true;
        // Off again however the test ends: the tests after it read the labels untranslated.
        const struct Off {
            ~Off() { Translate::translationActive = false; }
        } off;
        rightClick(120, 2, {L"Add media object", L"Figure"});
        EXPECT_FALSE(present(L"メディアオブジェクトを追加"));
        ASSERT_TRUE(present(L"Select objects"));
        EXPECT_EQ(item({L"Select objects"}).children.at(0).text, L"All objects");
        ASSERT_EQ(objectsOn(2).size(), 1u) << "the translated entry made its object";
        EXPECT_EQ(firstEffect(*objectsOn(2)[0]), L"図形");

        select(objectsOn(2)[0]);
        rightClick(500, 4, {L"Delete"});
        EXPECT_TRUE(present(L"Align"));
        EXPECT_FALSE(present(L"削除"));
        EXPECT_TRUE(objectsOn(2).empty()) << "the translated 削除 ran";
    });
}

// At two pixels a frame, scrolled to frame 40 and layer 2: the clicked place follows the lane's scale and,
// with snapping on, moves to a snap frame strictly nearer than 80000 / zoom + 1 frames (5 here). The line
// at the clicked frame stands while the menu is open and is gone afterwards.
TEST_F(LaneMenuTest, TheClickedPlaceFollowsTheScaleAndSnapsOnlyStrictlyWithinTheReach) {
    run([this] {
        const auto source = figure(0, 200);  // its start, frame 200, lies at x 320
        ASSERT_GT(source->end, 210);
        Edit::EditCommand::copyObject();
        bool lineWhileOpen = false;
        std::int32_t lineFrame = -1;
        const auto pasteAt = [&](int laneX, std::int32_t layer) {
            // The timeline may scroll back after a paste into so short a scene.
            scene().frameZoom.zoom = 20000;
            scene().displayFrame = 40;
            scene().displayLayer = 2;
            Testing::scriptPopupMenuChoice([&](const MenuItems& items) -> std::uint32_t {
                lineWhileOpen = lane->overlayActive && lane->overlayIsDrop;
                lineFrame = lane->overlayDropFrame;
                const MenuItem* paste = findItem(items, {L"貼り付け"});
                return paste ? paste->id : 0;
            });
            int x = windowX(laneX), y = windowY(layer);
            Platform::Ui::clientToScreen(mainWindow, x, y);
            Platform::Ui::sendMessage(mainWindow, Platform::Ui::Message::ContextMenu, 0, Platform::Ui::packPoint(x, y));
            return objectsOn(layer).empty() ? -1 : objectsOn(layer)[0]->start;
        };
        struct Case {
            int x;
            std::int32_t layer;
            int snap;
            std::int32_t frame;
        };
        for (const Case& c : {Case{312, 3, 1, 200}, Case{310, 4, 1, 195}, Case{312, 5, 0, 196}, Case{101, 6, 0, 90}}) {
            SCOPED_TRACE(c.x);
            edit->options().layerObjectMoveSnap = c.snap;
            EXPECT_EQ(pasteAt(c.x, c.layer), c.frame);
            EXPECT_TRUE(lineWhileOpen);
            EXPECT_EQ(lineFrame, c.frame);
            EXPECT_FALSE(lane->overlayActive);
        }
        edit->options().layerObjectMoveSnap = 0;
    });
}

TEST_F(LaneMenuTest, ALayerControllingObjectInASelectionOffersItsRangeAndGroupingGroupsThem) {
    run([this] {
        const auto control = Edit::EditCommand::createObject(L"グループ制御", 0, 0);
        ASSERT_TRUE(control);
        const auto member = figure(1, 0);
        select(control);
        select(member);
        const std::size_t steps = undoSteps();
        rightClick(400, 5, {L"グループ化"});
        const std::vector<std::wstring> all = texts(shown);
        const auto adjust = std::find(all.begin(), all.end(), L"対象レイヤー範囲を調整");
        ASSERT_NE(adjust, all.end());
        ASSERT_LT(adjust + 2, all.end());
        EXPECT_EQ(*(adjust + 1), L"-");
        EXPECT_EQ(*(adjust + 2), L"中間点を追加");
        ASSERT_TRUE(control->group);
        EXPECT_EQ(control->group, member->group);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

TEST_F(LaneMenuTest, DeleteOfTheObjectMenuRemovesTheSelectionInOneStep) {
    run([this] {
        const auto a = figure(0, 0), b = figure(2, 50);
        select(a);
        select(b);
        figure(4, 0);
        const std::size_t steps = undoSteps();
        rightClick(600, 6, {L"削除"});
        EXPECT_TRUE(objectsOn(0).empty());
        EXPECT_TRUE(objectsOn(2).empty());
        EXPECT_EQ(objectsOn(4).size(), 1u);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// The range item goes by the objects selected now: a controlling object taken out of the selection again
// with Ctrl takes the item with it, and one left in keeps it.
TEST_F(LaneMenuTest, AdjustTargetLayerRangeFollowsTheControllingObjectsStillSelected) {
    run([this] {
        const auto control = Edit::EditCommand::createObject(L"グループ制御", 0, 0);
        ASSERT_TRUE(control);
        const auto a = figure(1, 0), b = figure(2, 0);
        select(control);
        select(a);
        select(b);
        Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);
        rightClick(500, 4);
        EXPECT_TRUE(present(L"対象レイヤー範囲を調整"));

        // Ctrl + click on the selected controlling object takes it out.
        for (const Testing::MouseEventKind kind :
             {Testing::MouseEventKind::Move, Testing::MouseEventKind::Press, Testing::MouseEventKind::Release})
            ASSERT_TRUE(
                Testing::sendMouseEvent(mainWindow, kind, windowX(20), windowY(0),
                                        kind == Testing::MouseEventKind::Move ? Testing::NoButton : Testing::LeftButton,
                                        Testing::ControlModifier));
        Platform::Ui::processPendingMessages();
        ASSERT_FALSE(control->selected);
        ASSERT_EQ(scene().selection.objects.size(), 2u);
        rightClick(500, 4);
        Testing::setKeyDown(Platform::Ui::VirtualKey::Control, false);
        ASSERT_TRUE(present(L"切り取り")) << "the object menu";
        EXPECT_FALSE(present(L"対象レイヤー範囲を調整")) << "no selected object controls other layers";
    });
}

// Who joins the selection at the click decides the menu: the object under the pointer, with its group,
// unless Ctrl is held or its layer is locked; without one, the clicked layer becomes current.
TEST_F(LaneMenuTest, TheClickedObjectJoinsTheSelectionUnlessCtrlIsHeldOrItsLayerIsLocked) {
    run([this] {
        const auto a = figure(1, 100), locked = figure(3, 100), b = figure(4, 100), c = figure(5, 300);
        select(b);
        select(c);
        Edit::EditCommand::setGroup();
        edit->clearSelection(true);
        ASSERT_TRUE(b->group);
        ASSERT_EQ(b->group, c->group);
        scene().getLayerLane(3).layer->lock = 1;

        Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);
        rightButtonClick(120, 1, {}, Testing::ControlModifier);
        Testing::setKeyDown(Platform::Ui::VirtualKey::Control, false);
        EXPECT_FALSE(a->selected) << "Ctrl keeps the object out";
        EXPECT_EQ(scene().cursorLayer, 1);
        EXPECT_TRUE(present(L"メディアオブジェクトを追加")) << "the layer menu";
        EXPECT_TRUE(item({L"オブジェクト選択"}).enabled);

        rightButtonClick(120, 3);
        EXPECT_FALSE(locked->selected);
        EXPECT_TRUE(scene().selection.objects.empty());
        EXPECT_EQ(scene().cursorLayer, 1) << "a click on an object leaves the current layer";
        EXPECT_TRUE(present(L"メディアオブジェクトを追加"));
        EXPECT_FALSE(item({L"オブジェクト選択"}).enabled) << "without Ctrl";

        // A selection made elsewhere is released by a button press without Ctrl, so this one comes with the
        // menu key. The menu acts on the selection that the click made.
        figure(6, 100);
        select(a);
        rightClick(120, 4, {L"削除"});
        EXPECT_FALSE(present(L"メディアオブジェクトを追加")) << "the object menu";
        EXPECT_TRUE(item({L"オブジェクト名を変更"}).enabled);
        EXPECT_FALSE(present(L"音声を分離")) << "a figure has no sound";
        EXPECT_TRUE(objectsOn(1).empty());
        EXPECT_TRUE(objectsOn(4).empty());
        EXPECT_TRUE(objectsOn(5).empty()) << "b came with its group";
        EXPECT_EQ(objectsOn(6).size(), 1u);
        EXPECT_EQ(objectsOn(3).size(), 1u);
    });
}

// The group entries follow the selection that the right button's press made: the clicked object joins it
// with its group unless the option is off, and ungrouping takes out only the objects selected.
TEST_F(LaneMenuTest, TheGroupEntriesFollowTheObjectsTheRightClickSelected) {
    run([this] {
        struct Case {
            const char* what;
            int selectGroup;
            bool canGroup;
            bool partnerStaysGrouped;
            std::int32_t layer;  // each case on layers of its own
        };
        for (const Case& test : {Case{"with its group", 1, true, false, 0}, Case{"alone", 0, false, true, 3}}) {
            SCOPED_TRACE(test.what);
            edit->options().clickLayerObjectSelectGroup = test.selectGroup;
            edit->clearSelection(true);
            const auto loose = figure(test.layer, 100), grouped = figure(test.layer + 1, 100),
                       partner = figure(test.layer + 2, 100);
            select(grouped);
            select(partner);
            Edit::EditCommand::setGroup();
            ASSERT_TRUE(grouped->group);

            rightButtonClick(120, test.layer);
            ASSERT_TRUE(present(L"切り取り")) << "the object menu";
            EXPECT_FALSE(item({L"グループ化"}).enabled) << "one object selected";
            EXPECT_FALSE(item({L"グループ解除"}).enabled) << "the clicked object is in no group";

            const std::size_t steps = undoSteps();
            rightButtonClick(120, test.layer + 1, {L"グループ解除"});
            EXPECT_EQ(item({L"グループ化"}).enabled, test.canGroup);
            EXPECT_TRUE(item({L"グループ解除"}).enabled);
            EXPECT_FALSE(grouped->group);
            EXPECT_EQ(partner->group != nullptr, test.partnerStaysGrouped);
            EXPECT_FALSE(loose->group);
            EXPECT_EQ(undoSteps(), steps + 1);
        }
        edit->options().clickLayerObjectSelectGroup = 1;
    });
}

// A section point counts as clicked within 8 pixels of it: only then can it be deleted from the menu.
TEST_F(LaneMenuTest, DeleteSectionPointIsOfferedWithinEightPixelsOfThePointAndDeletesIt) {
    run([this] {
        const auto object = figure(0, 100);
        ASSERT_GT(object->end, 170);
        Edit::EditCommand::createSection(object, 150);
        ASSERT_EQ(object->getSectionPointCount(), 1);
        struct Case {
            int x;
            bool enabled;
        };
        for (const Case& click : {Case{158, true}, Case{142, true}, Case{159, false}, Case{141, false}}) {
            rightButtonClick(click.x, 0);
            EXPECT_EQ(item({L"中間点を削除"}).enabled, click.enabled) << click.x;
            EXPECT_TRUE(item({L"中間点を追加"}).enabled) << click.x;
        }
        const std::size_t steps = undoSteps();
        rightButtonClick(156, 0, {L"中間点を削除"});
        EXPECT_EQ(object->getSectionPointCount(), 0);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// エイリアスを作成 asks for the name and label in the program's dialog and writes the alias into the alias
// folder; the layer menu then offers it under that label and makes its object where it was clicked.
TEST_F(LaneMenuTest, AnAliasSavedFromTheObjectMenuIsAddedFromTheLayerMenuUnderItsLabelAndKeptOnADeclinedOverwrite) {
    run([this] {
        figure(0, 100);
        Testing::scriptDialogAnswer([](Platform::Ui::ControlHandle dialog) {
            Testing::typeText(L"Logo");
            Testing::pressKey(Platform::Ui::VirtualKey::Tab);
            Testing::typeText(L"Mine");
            for (Platform::Ui::ControlHandle control : Testing::childControls(dialog))
                if (Platform::Ui::controlText(control) == L"OK") Testing::clickControl(control);
        });
        Testing::takeDialogs();
        rightClick(120, 0, {L"エイリアスを作成"});
        EXPECT_EQ(Testing::takeDialogs(), std::vector<std::wstring>{L"エイリアスを作成 - オブジェクト"});
        EXPECT_TRUE(errorBoxes().empty());
        const std::filesystem::path aliasPath(System::wideToUtf8(System::FileName::expanded(L"%Alias%\\Logo.object")));
        EXPECT_TRUE(std::filesystem::is_regular_file(aliasPath));

        const std::size_t steps = undoSteps();
        rightClick(300, 4, {L"メディアオブジェクトを追加", L"Mine", L"Logo"});
        ASSERT_EQ(objectsOn(4).size(), 1u);
        EXPECT_EQ(firstEffect(*objectsOn(4)[0]), L"図形");
        EXPECT_EQ(objectsOn(4)[0]->start, 300);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_TRUE(errorBoxes().empty());

        // The same name again: the prompt (OK the default) declined shows the dialog again with the name
        // and label kept, and Escape there leaves the alias as it was.
        const std::string saved = ::Test::TempDir::read(aliasPath);
        std::vector<std::wstring> retyped;
        Testing::scriptDialogAnswer([](Platform::Ui::ControlHandle dialog) {
            Testing::typeText(L"Logo");
            Testing::pressKey(Platform::Ui::VirtualKey::Tab);
            Testing::typeText(L"Other");
            for (Platform::Ui::ControlHandle control : Testing::childControls(dialog))
                if (Platform::Ui::controlText(control) == L"OK") Testing::clickControl(control);
        });
        Testing::scriptMessageBoxAnswer(Platform::Ui::MessageBoxResult::Cancel);
        Testing::scriptDialogAnswer([&retyped](Platform::Ui::ControlHandle dialog) {
            for (Platform::Ui::ControlHandle control : Testing::childControls(dialog))
                retyped.push_back(Platform::Ui::controlText(control));
            Testing::pressKey(Platform::Ui::VirtualKey::Escape);
        });
        objectsOn(4)[0]->name = L"changed";
        rightClick(310, 4, {L"エイリアスを作成"});
        const std::vector<Testing::MessageBoxRecord> boxes = Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, L"同名のエイリアスが存在しています\n上書きしますか？");
        EXPECT_EQ(Platform::Ui::defaultAnswer(boxes[0].request), Platform::Ui::MessageBoxResult::Ok);
        EXPECT_EQ(retyped, (std::vector<std::wstring>{L"エイリアス名", L"Logo", L"ラベル", L"Other", L"OK"}));
        EXPECT_EQ(::Test::TempDir::read(aliasPath), saved);
    });
}

// The dialog commands of the lane's menus, each answered by typing into its dialog: empty frames go in at
// the clicked frame, the name and the length go to the clicked object and the selection, the left gap of
// the selection closes; each is one undo step.
TEST_F(LaneMenuTest, TheDialogCommandsActWhereTheMenuWasOpenedAndUndoAsOneStep) {
    namespace Ui = Platform::Ui;
    // Types the text into the dialog's edit field at the index (the frame-length dialog: 0 seconds, 1
    // frames), sets its check box when it has one, keeps what the field showed first and confirms.
    const auto answer = [](std::size_t field, std::wstring text, bool check, std::wstring* shown) {
        Testing::scriptDialogAnswer([=](Ui::ControlHandle dialog) {
            std::vector<Ui::ControlHandle> edits;
            for (Ui::ControlHandle control : Testing::childControls(dialog)) {
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) edits.push_back(control);
                if (Ui::kindOf(control) == Ui::ControlKind::CheckBox) Ui::setChecked(control, check);
            }
            ASSERT_GT(edits.size(), field);
            if (shown) *shown = Ui::controlText(edits[field]);
            Ui::setControlFocus(edits[field]);
            Ui::selectAll(edits[field], true);
            Testing::typeText(text);
            // A dialog of one row has no OK button: Enter confirms it.
            for (Ui::ControlHandle control : Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                    return Testing::clickControl(control);
            Testing::pressKey(Ui::VirtualKey::Return);
        });
    };
    const auto framesOf = [](const std::shared_ptr<Edit::Object>& object) {
        return std::make_pair(object->start, object->end);
    };
    using Frames = std::pair<std::int32_t, std::int32_t>;
    run([&, this] {
        const auto a = figure(0, 100), b = figure(0, 200), c = figure(1, 150);
        ASSERT_EQ(framesOf(a), Frames(100, 180));
        ASSERT_EQ(framesOf(c), Frames(150, 230));
        edit->setFocusObject(nullptr);
        Testing::takeDialogs();
        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        // The steps that undo would take back (an undone step stays in the history until the next edit).
        const auto done = [this] { return undoSteps() - scene().undoHistory.undone; };

        // On empty space of layer 2 at frame 190: b starts later and moves, c covers it and stretches, a
        // ends before it.
        std::size_t steps = done();
        std::wstring shown;
        answer(1, L"10", true, &shown);
        rightButtonClick(190, 2, {L"空のフレームを挿入"});
        EXPECT_EQ(shown, L"0");
        EXPECT_EQ(framesOf(a), Frames(100, 180));
        EXPECT_EQ(framesOf(b), Frames(210, 290));
        EXPECT_EQ(framesOf(c), Frames(150, 240));
        EXPECT_EQ(done(), steps + 1);
        undo.undo();
        EXPECT_EQ(framesOf(b), Frames(200, 280));
        EXPECT_EQ(framesOf(c), Frames(150, 230));

        // The name goes to the object clicked.
        steps = done();
        answer(0, L"右の図形", false, &shown);
        rightButtonClick(250, 0, {L"オブジェクト名を変更"});
        EXPECT_EQ(shown, L"");
        EXPECT_EQ(b->name, L"右の図形");
        EXPECT_EQ(a->name, L"");
        EXPECT_EQ(done(), steps + 1);

        // The length goes to every selected object, the dialog showing the first one's (a button press
        // without Ctrl would release this selection, so the menu comes with the menu key).
        select(a);
        select(b);
        steps = done();
        answer(1, L"50", false, &shown);
        rightClick(250, 0, {L"長さを変更"});
        EXPECT_EQ(shown, L"81");
        EXPECT_EQ(framesOf(a), Frames(100, 149));
        EXPECT_EQ(framesOf(b), Frames(200, 249));
        EXPECT_EQ(done(), steps + 1);

        // The gap left of b closes; the selection goes with the command.
        edit->clearSelection(true);
        select(b);
        steps = done();
        rightClick(220, 0, {L"左側に詰める"});
        EXPECT_EQ(framesOf(a), Frames(100, 149));
        EXPECT_EQ(framesOf(b), Frames(150, 199));
        EXPECT_TRUE(scene().selection.objects.empty());
        EXPECT_EQ(done(), steps + 1);
        undo.undo();
        EXPECT_EQ(framesOf(b), Frames(200, 249));

        EXPECT_EQ(Testing::takeDialogs(), (std::vector<std::wstring>{L"空のフレームを挿入", L"オブジェクト名を変更",
                                                                     L"オブジェクトの長さを変更"}));
    });
}

}  // namespace
