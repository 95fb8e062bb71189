// The object setting window's blocks, headers, gauge and menus as the program installs them: a filter
// block dragged past two others is one undo step, and a block dragged or showing its menu is drawn with its
// rows; each kind of block gets its header buttons in the
// slots from the right; the setting header's add button and the switch buttons offer the object's own
// filter list and the effect's siblings; the gauge hits a point within 8 pixels and shows its time on hover; the block
// menu adds filters before the block and switches a media object's input and output (the current input
// chosen again is reset in a step that undoes); the movement menu
// links and unlinks a group; the slider dialog stores its values on OK; the effects' additions to their
// rows (information on hover, the movie input's "YUVの設定", a script's file and folder paths, the model
// file's path) and the preset create dialog arrive through the hooks the program installs. Edit keys typed
// while a block is held act on its effect; a drag past the list's ends scrolls it; group labels hide
// collapsed groups; pastes skip filters of other media; a dropped file reaches the block's file row; the
// saved defaults and their removal reach new objects; a reset brings back the default output and moves a
// layer control's control range with its layer range; the rest
// copied is shared until pasted; a held block's cursor tells whether it can move; the block menu greys what
// a block cannot do, cuts the rest in one step and pastes with a point for each section point; it shows its
// entries in order with the window's menu after them, and its fold item folds or opens every block; the
// clipboard commands and the reset log their lines; a default file that cannot be written or removed is
// reported and the editor goes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SettingWindowFixture.h"
#include "component/setting/EffectItemFileControls.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectItemSelectControls.h"
#include "component/setting/EffectItemTextControls.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/SettingHeader.h"
#include "component/setting/SettingHeaderGaugeControl.h"
#include "edit/LayerLane.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/SceneMenu.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemYUV.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "effect/SettingBlockHooks.h"
#include "menu/DialogHelpers.h"
#include "platform/imaging/ImageCodec.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "plugin/AviFixture.h"
#include "support/InstalledLanguage.h"
#include "support/LogCapture.h"
#include "support/TranslationEntries.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/model/PopupMenu.h"

namespace {

namespace Ui = Platform::Ui;
using Component::EffectSetting;
using Ui::Message;

class SettingBlocksTest : public SettingWindowFixtures::SettingWindowProgram {
protected:
    void foldFirstBlock();
    void TearDown() override {
        Window::PopupMenu::setTracker({});
        Ui::Testing::resetDialogs();
        SettingWindowProgram::TearDown();
    }
    // The next popup menu: its entries are recorded (sub-menus as "parent/child") and the first item
    // under the sub-menu path whose own text is leaf chosen (none when leaf is empty). Menu definitions
    // may put an entry under label sub-menus of their own, so only the path's start and the leaf count.
    void chooseInNextMenu(const std::wstring& under, const std::wstring& leaf = {}) {
        Window::PopupMenu::setTracker(
            [this, under, leaf](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                menuTexts.clear();
                std::uint32_t chosen = 0;
                collect(menu.model(), L"", under, leaf, chosen);
                return chosen;
            });
    }
    void collect(const Window::MenuModel& model, const std::wstring& prefix, const std::wstring& under,
                 const std::wstring& leaf, std::uint32_t& chosen) {
        for (const Window::MenuEntry& entry : model.entries) {
            const std::wstring text = prefix + entry.text;
            menuTexts.push_back(text);
            if (!chosen && entry.id && !leaf.empty() && entry.text == leaf && text.rfind(under, 0) == 0)
                chosen = entry.id;
            if (entry.subMenu) collect(*entry.subMenu, text + L"/", under, leaf, chosen);
        }
    }
    // Whether an entry under the sub-menu path has the text.
    bool menuHas(const std::wstring& under, const std::wstring& leaf) const {
        return std::any_of(menuTexts.begin(), menuTexts.end(), [&](const std::wstring& text) {
            return text.rfind(under, 0) == 0 && text.size() > leaf.size() &&
                   text.compare(text.size() - leaf.size() - 1, std::wstring::npos, L"/" + leaf) == 0;
        });
    }
    std::vector<std::wstring> filterNames(const Edit::Object& object) const {
        std::vector<std::wstring> names;
        for (const auto& effect : object.effects)
            if (effect->kind == Effect::EffectBase::kFilter) names.push_back(effect->name);
        return names;
    }

    // A file dragged onto the name in a block's header and dropped there: whether the drag was taken over
    // the block, and the tooltip shown meanwhile (empty when none).
    std::pair<bool, std::wstring> dropOnBlock(std::size_t block, const std::wstring& path) {
        const Component::EffectSettingHeader& header = *window->blocks.at(block)->header;
        const int x = centreX(header.nameText), y = centreY(header.nameText);
        const std::vector<std::wstring> urls{L"file://" + path};
        Ui::Testing::dragEnter(mainWindow, urls, x, y);
        const bool over = Ui::Testing::dragMove(mainWindow, urls, x, y).accepted;
        const std::wstring tip = Window::ToolTips::isVisible() ? Window::ToolTips::text() : std::wstring();
        Ui::Testing::dragDrop(mainWindow, urls, x, y);
        return {over, tip};
    }

    // Rests the pointer on the field of the row (scrolled into view) and moves it away again: the field's
    // text and the tooltip shown meanwhile (empty when none).
    std::pair<std::wstring, std::wstring> restOn(const Component::EffectItemBaseControl& control,
                                                 const Control::TextClearButtonControl& field) {
        scrollIntoView(control);
        Window::ToolTips::hide();
        hoverAt(centreX(field), centreY(field));
        std::pair<std::wstring, std::wstring> shown{
            field.text, Window::ToolTips::isVisible() ? Window::ToolTips::text() : std::wstring()};
        send(Message::MouseMove, 1, 1);
        return shown;
    }

    // A figure with the filters 反転, ぼかし and モザイク, shown with every block folded (one header high
    // each, so that every header is in view).
    std::shared_ptr<Edit::Object> foldedFigureWithThreeFilters() {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"反転").front();
        Edit::EditCommand::setEffect(object, L"ぼかし", nullptr, false);
        Edit::EditCommand::setEffect(object, L"モザイク", nullptr, false);
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        EXPECT_EQ(window->blocks.size(), 4u);
        if (!window->blocks.empty()) window->blocks.front()->toggleFoldAll();
        return object;
    }

    // A figure of frames 30 to 129 with its midpoint at frame 80, focused anew so that the window counts
    // its sections; the scene reaches the object's end.
    std::shared_ptr<Edit::Object> focusedFigureWithAMidpoint() {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.refreshLanes = 1;
            object->start = 30;
            object->end = 129;
            object->sections = {50};
            section.scene->markObjectChanged(*object);
        }
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        return object;
    }

    // A movie object, focused, whose file row took the streams written into the test's folder as name.
    std::shared_ptr<Edit::Object> focusedMovie(const Fixture::AviStreams& streams, const std::string& name) {
        const std::string path = dir.path().string() + "/" + name;
        const std::string bytes = Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"動画ファイル", 0, 0);
        EXPECT_TRUE(object);
        if (!object) return nullptr;
        edit->setFocusObject(object);
        auto* fileRow = row<Component::EffectItemFileControl>(L"ファイル");
        EXPECT_NE(fileRow, nullptr);
        if (fileRow) fileRow->updateFile(System::utf8ToWide(path));
        return object;
    }

    std::vector<std::wstring> menuTexts;
};

TEST_F(SettingBlocksTest, AFilterDraggedUpOrDownMovesThatWayInOneStepAndTheOnlyFilterNeverMoves) {
    runWithWindow([this] {
        // Folded, every block is one header high, so the drag stays inside the window.
        std::shared_ptr<Edit::Object> object = foldedFigureWithThreeFilters();
        ASSERT_EQ(window->blocks.size(), 4u);
        const std::vector<std::wstring> before = filterNames(*object);
        ASSERT_EQ(before, (std::vector<std::wstring>{L"反転", L"ぼかし", L"モザイク"}));
        const int x = window->blocks[1]->header->fullRect.left + 40;
        // The header of the block is pressed and dragged to y pixel by pixel, by the window system's own
        // mouse events.
        namespace T = Ui::Testing;
        const auto mouse = [&](T::MouseEventKind kind, int px, int py, int button) {
            T::sendMouseEvent(mainWindow, kind, px, py, button, 0);
        };
        const auto drag = [&](std::size_t block, const std::function<int()>& target) {
            const int from = centreY(*window->blocks[block]->header), to = target();
            mouse(T::MouseEventKind::Move, x, from, 0);
            mouse(T::MouseEventKind::Press, x, from, T::LeftButton);
            for (int y = from; y != to; y += (to > from ? 1 : -1)) mouse(T::MouseEventKind::Move, x, y, T::LeftButton);
            mouse(T::MouseEventKind::Move, x, to, T::LeftButton);
            mouse(T::MouseEventKind::Release, x, to, T::LeftButton);
            mouse(T::MouseEventKind::Move, 1, 1, 0);
        };
        // The listeners of object updates hear of a drag that moved its filter once, at its release, with no
        // object named: the swaps on the way tell nobody.
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        ASSERT_NE(events, nullptr);
        Event::EventInstance listener;
        int anyObject = 0, namedObject = 0;
        events->addListener(events->updateObjectHandlers, &listener,
                            [&](std::shared_ptr<Edit::Object>& o) { ++(o ? namedObject : anyObject); });
        const auto& blocks = window->blocks;
        const struct {
            const char* what;
            std::size_t block;
            std::function<int()> target;
            std::vector<std::wstring> after;
        } cases[] = {
            {"up over two", 3, [&] { return blocks[1]->header->fullRect.top + 2; }, {L"モザイク", L"反転", L"ぼかし"}},
            {"down over two",
             1,
             [&] { return blocks[3]->header->fullRect.top + blocks[3]->height - 2; },
             {L"ぼかし", L"モザイク", L"反転"}},
            {"down over one", 1, [&] { return centreY(*blocks[2]->header) + 6; }, {L"ぼかし", L"反転", L"モザイク"}},
            {"up 15 pixels", 2, [&] { return centreY(*blocks[2]->header) - 15; }, before},
            {"down 15 pixels", 2, [&] { return centreY(*blocks[2]->header) + 15; }, before},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const std::size_t steps = edit->currentScene->undoHistory.steps.size();
            anyObject = namedObject = 0;
            drag(c.block, c.target);
            EXPECT_EQ(filterNames(*object), c.after);
            EXPECT_FALSE(undo->isGroupOpen());
            EXPECT_EQ(namedObject, 0);
            if (c.after == before) {
                EXPECT_EQ(anyObject, 0);
                EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);
                continue;
            }
            EXPECT_EQ(anyObject, 1);
            undo->undo();
            EXPECT_EQ(filterNames(*object), before);
        }
        // The step before the drags is the last filter's addition.
        undo->undo();
        EXPECT_EQ(filterNames(*object), (std::vector<std::wstring>{L"反転", L"ぼかし"}));

        // An object with one filter: the drag changes nothing and leaves no step.
        std::shared_ptr<Edit::Object> single = Edit::EditCommand::createObject(L"図形", 3, 0);
        Edit::EditCommand::setEffect(single, L"反転", nullptr, false);
        edit->setFocusObject(single);
        ASSERT_EQ(window->blocks.size(), 2u);
        window->blocks.front()->toggleFoldAll();
        const Component::EffectSettingHeader& only = *window->blocks[1]->header;
        const int top = centreY(only);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        mouse(T::MouseEventKind::Move, x, top, 0);
        mouse(T::MouseEventKind::Press, x, top, T::LeftButton);
        for (int y = top; y >= top - 40; y -= 3) mouse(T::MouseEventKind::Move, x, y, T::LeftButton);
        mouse(T::MouseEventKind::Release, x, top - 40, T::LeftButton);
        EXPECT_EQ(filterNames(*single), std::vector<std::wstring>{L"反転"});
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);
    });
}

// Blocks of different heights: a dragged filter changes places only once the pointer has passed the edge
// of the band its own and its neighbour's heights give, and one pixel back does not swap it back.
TEST_F(SettingBlocksTest, AFilterDraggedBetweenBlocksOfDifferentHeightsSwapsAtItsBandsEdgeAndStaysThere) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"反転").front();
        Edit::EditCommand::setEffect(object, L"ぼかし", nullptr, false);
        Edit::EditCommand::setEffect(object, L"モザイク", nullptr, false);
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        // The figure's own block folded: the open filters fit the window below it.
        window->blocks.at(0)->toggleFold();
        ASSERT_EQ(window->blocks.size(), 4u);
        using Names = std::vector<std::wstring>;
        const Names before{L"反転", L"ぼかし", L"モザイク"};
        ASSERT_EQ(filterNames(*object), before);
        namespace T = Ui::Testing;
        const struct {
            const char* what;
            std::size_t block;
            int direction;
            Names after;
        } cases[] = {
            {"up over a taller block", 2, -1, {L"ぼかし", L"反転", L"モザイク"}},
            {"down over a shorter block", 2, 1, {L"反転", L"モザイク", L"ぼかし"}},
            {"down over a shorter block from a taller one", 1, 1, {L"ぼかし", L"反転", L"モザイク"}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const Component::EffectSetting& block = *window->blocks.at(c.block);
            const std::int32_t own = block.height;
            const std::int32_t other = window->blocks.at(c.direction < 0 ? c.block - 1 : c.block + 1)->height;
            ASSERT_NE(own, other);
            // The farthest offset of the pointer from the block's top at which it stays in place.
            const int edge =
                c.direction < 0 ? std::min((own - other) / 2, 0) - 4 : std::min(other, (own + other) / 2) + 4;
            const int top = block.fullRect.top;
            const int x = block.header->fullRect.left + 40, from = centreY(*block.header);
            ASSERT_LT(top + edge + c.direction, window->rect[1] + window->rect[3]) << "the drag stays in the window";
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, from, T::NoButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, from, T::LeftButton, 0);
            for (int y = from; y != top + edge; y += c.direction)
                T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, top + edge, T::LeftButton, 0);
            EXPECT_EQ(filterNames(*object), before);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, top + edge + c.direction, T::LeftButton, 0);
            EXPECT_EQ(filterNames(*object), c.after);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, top + edge, T::LeftButton, 0);
            EXPECT_EQ(filterNames(*object), c.after);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, top + edge, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
            undo->undo();
            EXPECT_EQ(filterNames(*object), before);
        }
    });
}

// The colour of the pixel as the window shows it now, without a paint of its own: what the program last
// presented there.
std::uint32_t shownPixel(Ui::WindowHandle window, int x, int y) {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = Ui::Testing::shownWindowImage(window, &width, &height);
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF;
}

TEST_F(SettingBlocksTest, ABlockDraggedByItsHeaderOrShowingItsMenuIsDrawnWithItsRows) {
    runWithWindow([this] {
        // ぼかし before 反転, the figure's own block folded so that both filters lie in view.
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"ぼかし").front();
        Edit::EditCommand::setEffect(object, L"反転", nullptr, false);
        object->effects.front()->displayHide = 1;
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        ASSERT_EQ(window->blocks.size(), 3u);
        ASSERT_EQ(filterNames(*object), (std::vector<std::wstring>{L"ぼかし", L"反転"}));
        const auto rangeFace = [this]() -> const Window::WindowControl& {
            return row<Component::EffectItemNumberControl>(L"範囲")->startCell.face;
        };
        ASSERT_NE(row<Component::EffectItemNumberControl>(L"範囲"), nullptr);
        const auto faceShown = [&] {
            const Window::WindowControl& face = rangeFace();
            return shownPixel(mainWindow, face.controlRect.left + 2, face.controlRect.top + 2);
        };
        // The idle face in ButtonBody while nothing is pressed.
        constexpr std::uint32_t kIdleFace = 0x363636u;
        ASSERT_EQ(faceShown(), kIdleFace);

        // ぼかし's header pressed and dragged below 反転 with the window system's own mouse events.
        const auto qt = [this](Ui::Testing::MouseEventKind kind, int x, int y, int button) {
            Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, button, 0);
        };
        using Kind = Ui::Testing::MouseEventKind;
        const Component::EffectSettingHeader& header = *window->blocks[1]->header;
        const int x = header.fullRect.left + 40, from = centreY(header.nameText);
        const int to = window->blocks[2]->fullRect.top + window->blocks[2]->height + 8;
        ASSERT_LT(to, window->rect[1] + window->rect[3]);
        qt(Kind::Move, x, from, Ui::Testing::NoButton);
        qt(Kind::Press, x, from, Ui::Testing::LeftButton);
        for (int y = from; y <= to; y += 4) qt(Kind::Move, x, y, Ui::Testing::LeftButton);
        // While the block is held: highlighted, with its rows drawn over its highlight.
        EXPECT_EQ(filterNames(*object), (std::vector<std::wstring>{L"反転", L"ぼかし"}));
        ASSERT_TRUE(window->blocks[2]->highlighted);
        const std::uint32_t heldFace = faceShown();
        // The held block on GroupingSelect inside a frame in BorderFocus; Grouping and no frame once let go.
        const Window::ControlRect held = window->blocks[2]->fullRect;
        const auto edgeShown = [&] { return shownPixel(mainWindow, held.left, held.top + held.height / 2); };
        const auto groundShown = [&] { return shownPixel(mainWindow, held.left + held.width / 3, held.top + 3); };
        constexpr std::uint32_t kGrouping = 0x2c2c2cu, kGroupingSelect = 0x44505cu, kBorderFocus = 0x4c9ee8u;
        EXPECT_EQ(edgeShown(), kBorderFocus);
        EXPECT_EQ(groundShown(), kGroupingSelect);
        qt(Kind::Release, x, to, Ui::Testing::LeftButton);
        Ui::processPendingMessages();
        EXPECT_EQ(heldFace, kIdleFace);
        EXPECT_EQ(faceShown(), kIdleFace);
        // The pointer over the moved block's header and away again: its rows stay drawn.
        const Component::EffectSettingHeader& dropped = *window->blocks[2]->header;
        qt(Kind::Move, centreX(dropped.nameText), centreY(dropped.nameText), Ui::Testing::NoButton);
        qt(Kind::Move, 1, 1, Ui::Testing::NoButton);
        EXPECT_EQ(faceShown(), kIdleFace);
        EXPECT_NE(edgeShown(), kBorderFocus);
        EXPECT_EQ(groundShown(), kGrouping);

        // The block's menu from its header: the rows stay drawn while it is open and after it closes.
        std::uint32_t faceWhileOpen = 0;
        bool menuShown = false;
        Ui::Testing::scriptPopupMenuChoice([&](const Ui::MenuItems&) -> std::uint32_t {
            menuShown = true;
            faceWhileOpen = faceShown();
            return 0;
        });
        const Component::EffectSettingHeader& moved = *window->blocks[2]->header;
        const int mx = centreX(moved.nameText), my = centreY(moved.nameText);
        qt(Kind::Move, mx, my, Ui::Testing::NoButton);
        qt(Kind::Press, mx, my, Ui::Testing::RightButton);
        qt(Kind::Release, mx, my, Ui::Testing::RightButton);
        Ui::processPendingMessages();
        EXPECT_TRUE(menuShown);
        EXPECT_EQ(faceWhileOpen, kIdleFace);
        const std::uint32_t faceAfterMenu = faceShown();
        qt(Kind::Move, 1, 1, Ui::Testing::NoButton);
        EXPECT_EQ(faceAfterMenu, kIdleFace);
        EXPECT_EQ(faceShown(), kIdleFace);
        int width = 0, height = 0;
        const std::vector<std::uint32_t> shown = Ui::Testing::shownWindowImage(mainWindow, &width, &height);
        PanelTest::writeScreenshot(shown, width, height, "setting-block-after-menu.png");
    });
}

// The header buttons from the right edge, by the slot each one holds.
std::vector<std::string> slotsFromTheRight(const Component::EffectSettingHeader& header) {
    std::vector<std::pair<int, std::string>> placed;
    const auto add = [&](const Window::WindowControl* button, const char* name) {
        if (button) placed.emplace_back(-button->x / header.unit, name);
    };
    add(header.enableCheck.get(), "enable");
    add(header.lockCheck.get(), "lock");
    add(header.switchButton.get(), "switch");
    add(header.presetButton.get(), "preset");
    add(header.clippingCheck.get(), "clipping");
    add(header.groupCheck.get(), "group");
    add(header.cameraCheck.get(), "camera");
    std::sort(placed.begin(), placed.end());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].first, static_cast<int>(i) + 1) << placed[i].second;  // one slot each, no gaps
        names.push_back(placed[i].second);
    }
    return names;
}

TEST_F(SettingBlocksTest, EachKindOfBlockHasItsHeaderButtonsInTheSlotsFromTheRight) {
    runWithWindow([this] {
        using Names = std::vector<std::string>;
        const struct {
            const wchar_t* object;
            const wchar_t* filter;
            std::size_t block;
            Names slots;
            const wchar_t* name;
        } cases[] = {
            // A video media object: its input with its output in one block.
            {L"図形",
             nullptr,
             0,
             {"enable", "lock", "switch", "preset", "clipping", "group", "camera"},
             L"円 [標準描画]"},
            {L"図形", L"反転", 1, {"enable", "lock", "switch", "preset", "group"}, L"反転"},
            // An audio filter has no lock; the group control itself no group check.
            {L"音声ファイル", L"音量調整", 1, {"enable", "switch", "preset", "group"}, L"音量調整"},
            {L"グループ制御", nullptr, 0, {"enable", "lock", "preset"}, L"グループ制御"},
            // A scene change switches among its own kind; the filter object has no lock and no items.
            {L"シーンチェンジ", nullptr, 0, {"enable", "lock", "switch", "preset", "group"}, L"シーンチェンジ"},
            {L"フィルタオブジェクト", nullptr, 0, {"enable", "group"}, L"フィルタオブジェクト"},
            // A media block whose output is no drawing into the frame offers the group check alone.
            {L"音声ファイル", nullptr, 0, {"enable", "switch", "preset", "group"}, L"音声ファイル [音声再生]"},
            {L"フレームバッファ",
             nullptr,
             0,
             {"enable", "lock", "switch", "preset", "group"},
             L"フレームバッファ [基本出力]"},
        };
        int layer = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.object) + (c.filter ? " + " + System::wideToUtf8(c.filter) : ""));
            std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(c.object, layer++, 0);
            ASSERT_TRUE(object);
            if (c.filter) Edit::EditCommand::setEffect(object, c.filter, nullptr, false);
            edit->setFocusObject(object);
            ASSERT_GT(window->blocks.size(), c.block);
            const Component::EffectSettingHeader& header = *window->blocks[c.block]->header;
            EXPECT_EQ(slotsFromTheRight(header), c.slots);
            EXPECT_EQ(header.nameText.text, c.name);
            EXPECT_EQ(header.nameText.w, -static_cast<int>(c.slots.size()) * header.unit);
            if (header.switchButton) {
                EXPECT_EQ(header.switchButton->tooltipText,
                          c.filter ? L"フィルタ効果を切替\n同じラベルのフィルタに切り替えます"
                                   : L"オブジェクトの切替\n同じラベルのオブジェクトに切り替えます");
            }
            // A media block's object is itself a target; any other block's object is one of the group above.
            if (header.groupCheck) {
                EXPECT_EQ(header.groupCheck->tooltipText,
                          header.block->outputEffect ? L"グループ制御の対象" : L"上位のグループ制御の対象");
            }
            // The name ends where the leftmost button's slot begins; it is never drawn under a button.
            const Window::ControlRect& name = header.nameText.controlRect;
            const Window::ControlRect& row = header.rowArea.inner.rect;
            EXPECT_EQ(name.left + name.width, row.left + row.width - static_cast<int>(c.slots.size()) * header.unit)
                << name.left << "+" << name.width << " row " << row.left << "+" << row.width;
        }
    });
}

// The rows' geometry in the window: the setting header spans the window less the scroll bar with the gauge
// at its left and the two buttons in a quarter-inset area at its right; an effect header's buttons each
// take a slot one row high from the right edge, six pixels narrower than the slot, on a row 4 pixels below
// its top to 2 pixels above its bottom, and the name starts one header height in.
TEST_F(SettingBlocksTest, TheHeadersPlaceTheirGaugeButtonsAndNameByTheirHeights) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        const Component::SettingHeader& top = *window->header;
        const Window::ControlRect& area = top.fullRect;
        const int h = area.height, a = h / 4, b = h / 2;
        ASSERT_GT(h, 8);
        EXPECT_EQ(h, Setting::SettingHeaderHeight);
        EXPECT_EQ((std::array<int, 2>{area.left, area.top}),
                  (std::array<int, 2>{window->clientArea.left, window->clientArea.top}));
        EXPECT_EQ(area.width, window->clientArea.width - Setting::ScrollBarSize);
        EXPECT_EQ(top.gauge.fullRect, (Window::ControlRect{area.left, area.top, area.width - (a + 2 * b), h}));
        const Window::ControlRect buttons{area.left + area.width - (a + 2 * b), area.top + a, a + 2 * b, h - 2 * a};
        EXPECT_EQ(top.buttonArea.fullRect, buttons);
        EXPECT_EQ(top.presetButton.fullRect, (Window::ControlRect{buttons.left, buttons.top, b, buttons.height}));
        EXPECT_EQ(top.addButton.fullRect,
                  (Window::ControlRect{buttons.left + b + a / 2, buttons.top, b, buttons.height}));

        ASSERT_FALSE(window->blocks.empty());
        const Component::EffectSettingHeader& header = *window->blocks.front()->header;
        const int u = header.unit;
        EXPECT_EQ(u, Setting::SettingItemHeight);
        EXPECT_EQ(header.fullRect.height, u + 2);
        EXPECT_EQ(header.fullRect.top, window->blocks.front()->fullRect.top + 2);
        const Window::ControlRect& row = header.buttonRow.fullRect;
        EXPECT_EQ(row.top, header.fullRect.top + 4);
        EXPECT_EQ(row.height, u - 6);
        EXPECT_EQ(header.nameText.fullRect.left, header.fullRect.left + u + 2);
        int k = 0;
        for (const Window::WindowControl* button :
             {static_cast<const Window::WindowControl*>(header.enableCheck.get()),
              static_cast<const Window::WindowControl*>(header.lockCheck.get()),
              static_cast<const Window::WindowControl*>(header.switchButton.get()),
              static_cast<const Window::WindowControl*>(header.presetButton.get()),
              static_cast<const Window::WindowControl*>(header.clippingCheck.get()),
              static_cast<const Window::WindowControl*>(header.groupCheck.get()),
              static_cast<const Window::WindowControl*>(header.cameraCheck.get())}) {
            SCOPED_TRACE(k);
            ASSERT_NE(button, nullptr);
            ++k;
            EXPECT_EQ(button->fullRect,
                      (Window::ControlRect{row.left + row.width - k * u, row.top, u - 6, row.height}));
        }
    });
}

// A click on a check of a header with the window system's own mouse events (the blocks may be rebuilt by
// the click, so the check is looked up again by the caller afterwards).
void clickCheck(Ui::WindowHandle window, const Window::WindowControl& check) {
    namespace T = Ui::Testing;
    const int x = check.controlRect.left + check.controlRect.width / 2;
    const int y = check.controlRect.top + check.controlRect.height / 2;
    T::sendMouseEvent(window, T::MouseEventKind::Move, x, y, T::NoButton, 0);
    T::sendMouseEvent(window, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
    T::sendMouseEvent(window, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
    T::sendMouseEvent(window, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
    Ui::processPendingMessages();
}

// The checks of a media object's header run their commands: one undo step each; the camera and clipping
// flags exclude each other in that step, and locking the input locks its output too.
TEST_F(SettingBlocksTest, TheHeaderChecksChangeTheObjectInOneStepEach) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        const auto header = [this]() -> Component::EffectSettingHeader& { return *window->blocks.front()->header; };
        ASSERT_TRUE(header().clippingCheck && header().cameraCheck && header().lockCheck && header().enableCheck);
        ::Test::LogCapture log;

        clickCheck(mainWindow, *header().clippingCheck);
        EXPECT_EQ(object->clipping, 1);
        EXPECT_TRUE(header().clippingCheck->isChecked);
        clickCheck(mainWindow, *header().cameraCheck);
        EXPECT_EQ(object->camera, 1);
        EXPECT_EQ(object->clipping, 0) << "camera on turns clipping off";
        EXPECT_TRUE(header().cameraCheck->isChecked);
        EXPECT_FALSE(header().clippingCheck->isChecked) << "the rebuilt header shows it";
        undo->undo();
        EXPECT_EQ(object->camera, 0);
        EXPECT_EQ(object->clipping, 1) << "one undo step brings both back";
        EXPECT_TRUE(header().clippingCheck->isChecked);

        ASSERT_GE(object->effects.size(), 2u);
        clickCheck(mainWindow, *header().lockCheck);
        EXPECT_EQ(object->effects[0]->displayLock, 1);
        EXPECT_EQ(object->effects[1]->displayLock, 1) << "the output is locked with its input";
        EXPECT_TRUE(header().lockCheck->isChecked);
        undo->undo();
        EXPECT_EQ(object->effects[0]->displayLock, 0);
        EXPECT_EQ(object->effects[1]->displayLock, 0);
        EXPECT_FALSE(header().lockCheck->isChecked);

        clickCheck(mainWindow, *header().enableCheck);
        EXPECT_EQ(object->effects[0]->disable, 1);
        EXPECT_FALSE(header().enableCheck->isChecked);
        undo->undo();
        EXPECT_EQ(object->effects[0]->disable, 0);
        EXPECT_TRUE(header().enableCheck->isChecked) << "the check follows the undo";

        // Each command logs its line, the effect by its own name (not the shown one), then the object's place.
        const std::string at = " layer=" + std::to_string(object->layer) + " frame=" + std::to_string(object->start);
        std::vector<std::pair<std::string, std::string>> lines;
        for (const ::Test::LogEntry& entry : log.ofType("INFO"))
            if (entry.place.rfind("Edit::EditCommand::", 0) == 0) lines.emplace_back(entry.place, entry.message);
        EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::string>>{
                             {"Edit::EditCommand::setEnableClippingObject", "set enable clipping" + at + " enable=1"},
                             {"Edit::EditCommand::setEnableCameraObject", "set enable camera" + at + " enable=1"},
                             {"Edit::EditCommand::setLockEffect", "set lock effect [図形]" + at + " lock=1"},
                             {"Edit::EditCommand::setEnableEffect", "set enable effect [図形]" + at + " enable=0"},
                         }));
    });
}

// The first block's enable check shows and hides the object; a filter's switches the filter.
TEST_F(SettingBlocksTest, TheEnableChecksTooltipNamesTheObjectOnlyOnTheFirstBlock) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"反転");
        ASSERT_GE(window->blocks.size(), 2u);
        EXPECT_EQ(window->blocks[0]->header->enableCheck->tooltipText, L"オブジェクトの表示・非表示");
        EXPECT_EQ(window->blocks[1]->header->enableCheck->tooltipText, L"フィルタ効果の有効・無効");

        // An object that is a filter on the timeline: its first block switches the filter, not the object.
        std::shared_ptr<Edit::Object> blur = Edit::EditCommand::createObject(L"ぼかし", 2, 0);
        ASSERT_TRUE(blur);
        ASSERT_EQ(blur->effects.front()->kind, Effect::EffectBase::kFilter);
        edit->setFocusObject(blur);
        ASSERT_FALSE(window->blocks.empty());
        EXPECT_EQ(window->blocks[0]->header->enableCheck->tooltipText, L"フィルタ効果の有効・無効");
    });
}

// Folds the first block with a click on its fold button, so that the next block's header is in view; the
// fold is no edit.
void SettingBlocksTest::foldFirstBlock() {
    Component::EffectSetting& first = *window->blocks.front();
    const std::size_t steps = edit->currentScene->undoHistory.steps.size();
    ASSERT_EQ(first.effect->displayHide, 0);
    clickCheck(mainWindow, first.header->foldButton);
    EXPECT_EQ(window->blocks.front()->effect->displayHide, 1);
    EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);
    ASSERT_GE(window->blocks.size(), 2u);
    const Window::ControlRect& next = window->blocks[1]->header->controlRect;
    ASSERT_GT(next.height, 0) << "the second block's header is out of view";
}

// Every header button shows its own tooltip when the pointer rests on it.
TEST_F(SettingBlocksTest, TheHeaderButtonsShowTheirTooltipsUnderThePointer) {
    runWithWindow([this] {
        namespace T = Ui::Testing;
        makeSelected(1, L"図形", L"反転");
        ASSERT_GE(window->blocks.size(), 2u);
        foldFirstBlock();
        const Component::EffectSettingHeader& media = *window->blocks[0]->header;
        const Component::EffectSettingHeader& filter = *window->blocks[1]->header;
        const Component::SettingHeader& top = *window->header;
        const struct {
            const Window::WindowControl* button;
            const wchar_t* tip;
        } cases[] = {
            {media.enableCheck.get(), L"オブジェクトの表示・非表示"},
            {media.lockCheck.get(), L"プレビュー編集の操作をロック"},
            {media.switchButton.get(), L"オブジェクトの切替\n同じラベルのオブジェクトに切り替えます"},
            {media.presetButton.get(), L"プリセットを適用"},
            {media.clippingCheck.get(),
             L"クリッピングオブジェクトの有効・無効\n下位レイヤーのオブジェクトを切り抜きする"},
            {media.groupCheck.get(), L"グループ制御の対象"},
            {media.cameraCheck.get(), L"カメラ制御の対象"},
            {filter.enableCheck.get(), L"フィルタ効果の有効・無効"},
            {filter.switchButton.get(), L"フィルタ効果を切替\n同じラベルのフィルタに切り替えます"},
            {filter.groupCheck.get(), L"上位のグループ制御の対象"},
            {&top.presetButton, L"プリセットを適用"},
            {&top.addButton, L"フィルタ効果を追加"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(System::wideToUtf8(c.tip));
            ASSERT_TRUE(c.button);
            Window::ToolTips::hide();
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, centreX(*c.button), centreY(*c.button), T::NoButton,
                              0);
            ::Test::processMessagesUntil([] { return Window::ToolTips::isVisible(); });
            EXPECT_TRUE(Window::ToolTips::isVisible());
            EXPECT_EQ(Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"", c.tip);
        }
        Window::ToolTips::hide();
    });
}

// Either group check of an object (its media block's and a filter's) sets the object's group flag in one
// undo step, and both rebuilt checks show it.
TEST_F(SettingBlocksTest, AGroupCheckClickIsOneUndoStep) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"反転").front();
        foldFirstBlock();
        // An undone step gives way to the next one: each click leaves one step more than at the start.
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        for (const std::size_t block : {0u, 1u}) {
            SCOPED_TRACE(block);
            const auto check = [this](std::size_t b) -> Component::EffectSettingHeader& {
                return *window->blocks.at(b)->header;
            };
            ASSERT_TRUE(check(block).groupCheck);
            const std::int32_t before = object->groupControl;
            clickCheck(mainWindow, *check(block).groupCheck);
            EXPECT_EQ(object->groupControl, before ? 0 : 1);
            EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
            EXPECT_EQ(check(0).groupCheck->isChecked, before == 0);
            EXPECT_EQ(check(1).groupCheck->isChecked, before == 0);
            undo->undo();
            EXPECT_EQ(object->groupControl, before);
            EXPECT_EQ(check(0).groupCheck->isChecked, before != 0);
            EXPECT_EQ(check(1).groupCheck->isChecked, before != 0);
        }
    });
}

// A wheel notch over the setting header (gauge or buttons) moves the cursor one frame, away from the user
// backwards, within the object's frames.
TEST_F(SettingBlocksTest, AWheelNotchOverTheSettingHeaderStepsTheCursorWithinTheObject) {
    runWithWindow([this] {
        namespace T = Ui::Testing;
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            object->start = 10;
            object->end = 20;
        }
        window->header->update();
        edit->setCurrentFrame(11);
        const Component::SettingHeader& header = *window->header;
        for (const Window::WindowControl* over : {static_cast<const Window::WindowControl*>(&header.gauge),
                                                  static_cast<const Window::WindowControl*>(&header.addButton)}) {
            const int x = centreX(*over), y = centreY(*over);
            edit->setCurrentFrame(11);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
            T::sendWheelEvent(mainWindow, x, y, 120, 0);
            EXPECT_EQ(edit->currentScene->getCursorFrame(), 10);
            T::sendWheelEvent(mainWindow, x, y, 120, 0);
            EXPECT_EQ(edit->currentScene->getCursorFrame(), 10) << "never before the start";
            T::sendWheelEvent(mainWindow, x, y, -120, 0);
            EXPECT_EQ(edit->currentScene->getCursorFrame(), 11);
            edit->setCurrentFrame(20);
            T::sendWheelEvent(mainWindow, x, y, -120, 0);
            EXPECT_EQ(edit->currentScene->getCursorFrame(), 20) << "never past the end";
        }
        EXPECT_EQ(window->scrollPosition(), 0);
    });
}

// The setting header's add button offers the filters of the object's own list: a media object's filters of
// its media, a filter object's those a filter object takes (audio among them, no edge blur); the chosen
// filter goes last in one step. With no object shown the button is disabled and opens nothing.
TEST_F(SettingBlocksTest, TheSettingHeadersAddButtonAppendsAFilterOfTheObjectsList) {
    runWithWindow([this] {
        const Control::IconButtonControl& add = window->header->addButton;
        int menus = 0;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu&, Window::MenuPoint) -> std::uint32_t {
            ++menus;
            return 0;
        });
        clickAt(centreX(add), centreY(add), true);
        EXPECT_FALSE(add.enabled);
        EXPECT_FALSE(window->header->presetButton.enabled);
        EXPECT_EQ(menus, 0) << "a menu opened with no object shown";

        std::shared_ptr<Edit::Object> figure = makeSelected(1, L"図形", L"反転").front();
        EXPECT_TRUE(add.enabled);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        chooseInNextMenu(L"ぼかし", L"ぼかし");
        clickAt(centreX(add), centreY(add), true);
        EXPECT_TRUE(menuHas(L"ぼかし", L"境界ぼかし"));
        EXPECT_FALSE(menuHas(L"音声効果", L"音量調整"));
        EXPECT_EQ(filterNames(*figure), (std::vector<std::wstring>{L"反転", L"ぼかし"}));
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        undo->undo();
        EXPECT_EQ(filterNames(*figure), std::vector<std::wstring>{L"反転"});

        std::shared_ptr<Edit::Object> filters = Edit::EditCommand::createObject(L"フィルタオブジェクト", 1, 0);
        ASSERT_TRUE(filters);
        edit->setFocusObject(filters);
        chooseInNextMenu(L"音声効果", L"音量調整");
        clickAt(centreX(add), centreY(add), true);
        EXPECT_FALSE(menuHas(L"ぼかし", L"境界ぼかし"));
        EXPECT_EQ(filterNames(*filters), std::vector<std::wstring>{L"音量調整"});
    });
}

// A filter's switch button offers the filters of its own label and puts the chosen one in its place; a
// media object's offers the inputs and outputs of its media. Each choice is one step.
TEST_F(SettingBlocksTest, TheSwitchButtonsReplaceTheEffectBySiblingOfItsLabel) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = foldedFigureWithThreeFilters();
        ASSERT_EQ(window->blocks.size(), 4u);
        const Control::BitmapButtonControl* filterSwitch = window->blocks[1]->header->switchButton.get();
        ASSERT_NE(filterSwitch, nullptr);
        chooseInNextMenu(L"", L"拡大率");
        clickAt(centreX(*filterSwitch), centreY(*filterSwitch), true);
        EXPECT_TRUE(std::find(menuTexts.begin(), menuTexts.end(), L"反転") != menuTexts.end());
        EXPECT_TRUE(std::find(menuTexts.begin(), menuTexts.end(), L"ぼかし") == menuTexts.end())
            << "a filter of another label";
        EXPECT_EQ(filterNames(*object), (std::vector<std::wstring>{L"拡大率", L"ぼかし", L"モザイク"}));
        undo->undo();
        EXPECT_EQ(filterNames(*object), (std::vector<std::wstring>{L"反転", L"ぼかし", L"モザイク"}));

        const Control::BitmapButtonControl* objectSwitch = window->blocks[0]->header->switchButton.get();
        ASSERT_NE(objectSwitch, nullptr);
        chooseInNextMenu(L"", L"テキスト");
        clickAt(centreX(*objectSwitch), centreY(*objectSwitch), true);
        EXPECT_TRUE(std::find(menuTexts.begin(), menuTexts.end(), L"標準描画") != menuTexts.end());
        EXPECT_EQ(std::wstring(object->effects.front()->name), L"テキスト");
        undo->undo();
        EXPECT_EQ(std::wstring(object->effects.front()->name), L"図形");
    });
}

// The switch and preset buttons sit on the header's background as the checks do: Grouping, GroupingHover
// while the pointer is over the header, GroupingSelect while the block is highlighted; the switch button
// hovered itself shows the hover body (the shipped style's colours).
TEST_F(SettingBlocksTest, TheHeadersSwitchAndPresetButtonsFollowItsHoverAndHighlight) {
    runWithWindow([this] {
        foldedFigureWithThreeFilters();
        ASSERT_GT(window->blocks.size(), 1u);
        EffectSetting& block = *window->blocks[1];
        const Component::EffectSettingHeader& header = *block.header;
        ASSERT_TRUE(header.switchButton && header.presetButton && header.enableCheck);
        const auto colours = [&] {
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = grab(width, height);
            std::vector<std::uint32_t> out;
            for (const Window::WindowControl* c :
                 {static_cast<const Window::WindowControl*>(header.switchButton.get()),
                  static_cast<const Window::WindowControl*>(header.presetButton.get())}) {
                const int x = c->controlRect.left + 1, y = c->controlRect.top + 1;
                EXPECT_TRUE(c->controlRect.width > 2 && x < width && y < height);
                out.push_back(x < width && y < height
                                  ? pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu
                                  : 0u);
            }
            return out;
        };
        using Colours = std::vector<std::uint32_t>;
        send(Message::MouseMove, 1, 1);
        EXPECT_EQ(colours(), (Colours{0x2c2c2cu, 0x2c2c2cu})) << "idle: Grouping";
        send(Message::MouseMove, centreX(header.nameText), centreY(header.nameText));
        EXPECT_EQ(colours(), (Colours{0x383838u, 0x383838u})) << "over the header: GroupingHover";
        send(Message::MouseMove, centreX(*header.switchButton), centreY(*header.switchButton));
        EXPECT_EQ(colours().front(), 0x444444u) << "the switch button hovered: ButtonBodyHover";
        // A press on the header highlights its block while it is held.
        const int x = centreX(header.nameText), y = centreY(header.nameText);
        send(Message::MouseMove, x, y);
        send(Message::LButtonDown, x, y, Ui::MouseLeft);
        ASSERT_TRUE(block.highlighted);
        EXPECT_EQ(colours(), (Colours{0x44505cu, 0x44505cu})) << "highlighted: GroupingSelect";
        send(Message::LButtonUp, x, y);
        send(Message::MouseMove, 1, 1);
    });
}

TEST_F(SettingBlocksTest, TheGaugeHitsAPointShowsItsTimesOnHoverAndOpensItsMenuForTheSectionUnderThePointer) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            object->start = 30;
            object->end = 129;  // 100 frames
            object->sections = {50};
        }
        window->header->update();
        // A bar of 100 pixels: one pixel per frame, the midpoint at x 50 of the bar.
        gauge.barLeft = 12;
        gauge.barWidth = 100;
        ASSERT_EQ(gauge.pointFrame(1), 80);
        for (const auto& [dx, hit] : std::vector<std::pair<int, int>>{{50, 1}, {58, 1}, {59, -1}, {42, 1}, {41, -1}})
            EXPECT_EQ(gauge.hitPoint(gauge.barLeft + dx), hit) << dx;

        // Through the dispatcher: a press within the zone puts the cursor on the point; the hover shows
        // its absolute time and its time from the start.
        ASSERT_EQ(edit->currentScene->videoRate, 30);
        ASSERT_EQ(edit->currentScene->videoScale, 1);
        gauge.procMove();
        gauge.updateGeometry();
        const int x = gauge.fullRect.left + gauge.barLeft +
                      Control::SettingHeaderGaugeControl::xOf(80, 30, 100, gauge.barWidth) + 6;
        const int y = centreY(gauge);
        clickAt(x, y);
        EXPECT_EQ(edit->currentScene->getCursorFrame(), 80);
        hoverAt(x, y);
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), System::formatTimeCentiseconds(80.0 / 30) + L" ( 00:01.66 )");
        send(Message::MouseMove, 1, 1);
        // A right click on the bar: the menu acts on the section under the pointer, marked while it is open.
        window->sectionViewMode = 0;
        window->header->update();
        bool lengthItemEnabled = false;
        std::int32_t marked = -2;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries)
                if (entry.text == L"選択区間の長さを変更") lengthItemEnabled = entry.enabled;
            marked = gauge.hoverSection;
            return 0;
        });
        gauge.updateGeometry();
        const int second =
            gauge.fullRect.left + gauge.barLeft + Control::SettingHeaderGaugeControl::xOf(110, 30, 100, gauge.barWidth);
        send(Message::MouseMove, 1, 1);
        rightClickAt(second, y);
        EXPECT_TRUE(lengthItemEnabled);
        EXPECT_EQ(marked, 1);
        EXPECT_EQ(gauge.hoverSection, -1);  // cleared when the menu closed
        // The start point of an object at frame 30 in a 30 fps scene: one second, and none from the start.
        EXPECT_EQ(Control::SettingHeaderGaugeControl::pointTooltip(30, 30, 30, 1),
                  System::formatTimeCentiseconds(1.0) + L" ( 00:00.00 )");
    });
}

// The gauge's menu offers a midpoint at the cursor only where one can stand exactly there (strictly inside
// a section), and the deletion only while the cursor is nearest to a midpoint.
TEST_F(SettingBlocksTest, TheGaugeMenuAddsAMidpointOnlyStrictlyInsideASectionAndDeletesOnlyMidpoints) {
    runWithWindow([this] {
        window->sectionViewMode = 0;
        const std::shared_ptr<Edit::Object> object = focusedFigureWithAMidpoint();
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        const std::wstring add = L"カーソル位置に中間点を追加", remove = L"中間点を削除";
        std::wstring choose;
        std::map<std::wstring, bool> enabled;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            std::uint32_t chosen = 0;
            for (const Window::MenuEntry& entry : menu.model().entries) {
                enabled[entry.text] = entry.enabled;
                if (entry.text == choose && entry.enabled) chosen = entry.id;
            }
            return chosen;
        });
        struct Case {
            std::int32_t cursor;
            bool canAdd, canDelete;
        };
        for (const Case& c : std::vector<Case>{{31, true, false},
                                               {100, true, true},
                                               {80, false, true},
                                               {30, false, false},
                                               {129, false, false},
                                               {10, false, false}}) {
            SCOPED_TRACE(c.cursor);
            edit->setCurrentFrame(c.cursor);
            ASSERT_EQ(gauge.cursorFrame, c.cursor);
            enabled.clear();
            rightClickAt(centreX(gauge), centreY(gauge));
            ASSERT_EQ(enabled.count(add), 1u);
            EXPECT_EQ(enabled[add], c.canAdd);
            EXPECT_EQ(enabled[remove], c.canDelete);
        }
        // Chosen, the point lands on the cursor.
        edit->setCurrentFrame(100);
        choose = add;
        rightClickAt(centreX(gauge), centreY(gauge));
        EXPECT_EQ(object->sections, (std::vector<std::int32_t>{50, 70}));
    });
}

// "選択区間の長さを変更" of the gauge's menu asks through the installed frame-length dialog, which shows the
// length of the section under the pointer; the count typed and OK give that section the length (a count of
// 0 is taken as 1) in one undo step, and Escape changes nothing.
TEST_F(SettingBlocksTest, TheGaugeMenuChangesTheSectionLengthThroughTheFrameLengthDialog) {
    runWithWindow([this] {
        window->sectionViewMode = 0;
        const std::shared_ptr<Edit::Object> object = focusedFigureWithAMidpoint();
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        chooseInNextMenu(L"", L"選択区間の長さを変更");
        gauge.procMove();
        gauge.updateGeometry();
        const auto xAt = [&](std::int32_t frame) {
            return gauge.fullRect.left + gauge.barLeft +
                   Control::SettingHeaderGaugeControl::xOf(frame, 30, 100, gauge.barWidth);
        };
        struct Case {
            std::int32_t frame;    // under the pointer
            const wchar_t* typed;  // nullptr: Escape
            std::wstring shown;
            std::vector<std::int32_t> framesAfter;  // start, end, then the midpoint's offset
        };
        const Case cases[] = {
            {110, L"10", L"49", {30, 90, 50}},  // the last section: 80 to 129
            {50, L"20", L"50", {30, 99, 20}},   // the first: 30 to 80, the later point and the end follow it
            {50, nullptr, L"50", {30, 129, 50}},
            {110, L"0", L"49", {30, 81, 50}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.frame);
            {
                Edit::UpdateSection section = edit->beginUpdateSection();
                section.refreshLanes = 1;
                object->end = 129;
                object->sections = {50};
                section.scene->markObjectChanged(*object);
            }
            window->header->update();
            gauge.updateGeometry();
            const std::size_t steps = edit->currentScene->undoHistory.steps.size();
            std::wstring shown;
            Ui::Testing::takeDialogs();
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                const auto edits = DialogTest::childrenOf(dialog, Ui::ControlKind::Edit);  // seconds, frames
                ASSERT_EQ(edits.size(), 2u);
                shown = Ui::controlText(edits[1]);
                if (!c.typed) {
                    Ui::Testing::pressKey(Ui::VirtualKey::Escape);
                    return;
                }
                Ui::setControlText(edits[1], c.typed);
                DialogTest::pressOk(dialog);
            });
            send(Message::MouseMove, 1, 1);
            rightClickAt(xAt(c.frame), centreY(gauge));
            EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"区間の長さを変更"});
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ((std::vector<std::int32_t>{object->start, object->end, object->sections.at(0)}), c.framesAfter);
            if (!c.typed) {
                EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);
            } else {
                // One step takes the whole change back.
                undo->undo();
                EXPECT_EQ(object->end, 129);
                EXPECT_EQ(object->sections, std::vector<std::int32_t>{50});
            }
        }
    });
}

// The section under the pointer is marked in modes 0 and 1 and never in mode 2; moving off the gauge
// clears it.
TEST_F(SettingBlocksTest, TheGaugeMarksTheSectionUnderThePointerOutsideModeTwoUntilThePointerLeaves) {
    runWithWindow([this] {
        focusedFigureWithAMidpoint();
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        gauge.procMove();
        gauge.updateGeometry();
        const int left = gauge.fullRect.left + gauge.barLeft, y = centreY(gauge);
        const auto xAt = [&](std::int32_t frame) {
            return left + Control::SettingHeaderGaugeControl::xOf(frame, 30, 100, gauge.barWidth);
        };
        struct Case {
            std::int32_t mode;
            int x, section;
        };
        for (const Case& c :
             std::vector<Case>{{0, xAt(50), 0}, {1, xAt(110), 1}, {2, xAt(50), -1}, {2, xAt(110), -1}}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " x " << c.x);
            window->sectionViewMode = c.mode;
            send(Message::MouseMove, c.x, y);
            EXPECT_EQ(gauge.hoverPoint, -1);
            EXPECT_EQ(gauge.hoverSection, c.section);
            send(Message::MouseMove, 1, 1);
            EXPECT_EQ(gauge.hoverSection, -1);
        }
    });
}

// A press on a point takes the hand; once the pointer drags, the cursor is the arrow and follows it.
TEST_F(SettingBlocksTest, AGaugeDragFromAPointShowsTheArrow) {
    runWithWindow([this] {
        focusedFigureWithAMidpoint();
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        gauge.procMove();
        gauge.updateGeometry();
        const int x =
            gauge.fullRect.left + gauge.barLeft + Control::SettingHeaderGaugeControl::xOf(80, 30, 100, gauge.barWidth);
        const int y = centreY(gauge);
        Window::WindowMouseService& dispatcher = *Window::WindowMouseService::instance();
        send(Message::MouseMove, x, y);
        send(Message::LButtonDown, x, y, Ui::MouseLeft);
        EXPECT_EQ(edit->currentScene->getCursorFrame(), 80);
        EXPECT_EQ(dispatcher.cursor.requestedCursor, &Window::CursorResource::hand);
        send(Message::MouseMove, x + 20, y, Ui::MouseLeft);
        EXPECT_EQ(dispatcher.cursor.requestedCursor, &Window::CursorResource::arrow);
        EXPECT_GT(edit->currentScene->getCursorFrame(), 80);
        send(Message::LButtonUp, x + 20, y);
        send(Message::MouseMove, 1, 1);
    });
}

// As drawn in mode 2: the cursor's section is highlighted with a triangle on each of its points, and the
// pointer over another section marks nothing else; the cursor line stands at the cursor in FrameCursor.
// A cursor before the object draws no line, and its time in TextDisable.
TEST_F(SettingBlocksTest, TheGaugeDrawsTheCursorsSectionAndDimsTheTimeOfACursorOutsideTheObject) {
    runWithWindow([this] {
        namespace T = Ui::Testing;
        window->sectionViewMode = 2;
        focusedFigureWithAMidpoint();
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        int width = 0, rows = 0;
        std::vector<std::uint32_t> pixels;
        const auto shoot = [&] { pixels = grab(width, rows); };
        const auto at = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < width && y < rows
                       ? pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu
                       : 0xdeadbeefu;
        };
        edit->setCurrentFrame(100);
        shoot();
        const int W = gauge.barWidth, left = gauge.fullRect.left + gauge.barLeft;
        const int top = gauge.fullRect.top + gauge.textGap, barY = top + gauge.barTop + 2;
        ASSERT_GE(W, 150);
        const auto xAt = [&](std::int32_t frame) {
            return left + Control::SettingHeaderGaugeControl::xOf(frame, 30, 100, W);
        };
        // The brightest grey of the cursor's time, in the left half of the line below the bar.
        const auto cursorTextInk = [&] {
            std::uint32_t ink = 0;
            for (int y = top + gauge.barBottom; y < gauge.fullRect.top + gauge.fullRect.height; ++y)
                for (int x = left; x < left + W / 2; ++x) ink = std::max(ink, (at(x, y) >> 8) & 0xFFu);
            return ink;
        };
        const auto cursorPixels = [&] {
            int count = 0;
            for (int y = gauge.fullRect.top; y < gauge.fullRect.top + gauge.fullRect.height; ++y)
                for (int x = gauge.fullRect.left; x < gauge.fullRect.left + gauge.fullRect.width; ++x)
                    count += at(x, y) == 0xff4040u;
            return count;
        };
        EXPECT_EQ(at(xAt(100), barY), 0xff4040u);
        EXPECT_NE(at(xAt(80), top + 2), 0x202020u) << "a triangle on the section's first point";
        EXPECT_NE(at(left + W - 1, top + 2), 0x202020u) << "and on its last";
        EXPECT_EQ(at(xAt(55), top + 2), 0x202020u) << "none elsewhere";
        EXPECT_GE(cursorTextInk(), 0xd0u) << "in Text";
        const std::uint32_t first = at(xAt(50), barY), second = at(xAt(110), barY);

        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, xAt(50), centreY(gauge), T::NoButton, 0);
        shoot();
        EXPECT_EQ(at(xAt(50), barY), first) << "the hovered section is not highlighted in mode 2";
        EXPECT_EQ(at(xAt(110), barY), second);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);

        edit->setCurrentFrame(50);
        shoot();
        EXPECT_NE(at(xAt(50), barY), first) << "the cursor's section is";
        EXPECT_NE(at(xAt(110), barY), second);

        edit->setCurrentFrame(10);
        shoot();
        EXPECT_EQ(cursorPixels(), 0);
        const std::uint32_t dim = cursorTextInk();
        EXPECT_GE(dim, 0x60u) << "the time is drawn";
        EXPECT_LE(dim, 0x88u) << "in TextDisable";
    });
}

// Without a focus object the gauge shows the empty times dimmed and no cursor line, a press moves no cursor
// and its menu holds only the window's own items.
TEST_F(SettingBlocksTest, WithoutAnObjectTheGaugeShowsEmptyTimesMovesNoCursorAndOffersOnlyTheWindowMenu) {
    runWithWindow([this] {
        focusedFigureWithAMidpoint();
        edit->setCurrentFrame(60);
        edit->setFocusObject(nullptr);
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        ASSERT_EQ(gauge.object, nullptr);
        int width = 0, rows = 0;
        const std::vector<std::uint32_t> pixels = grab(width, rows);
        const int W = gauge.barWidth, left = gauge.fullRect.left + gauge.barLeft;
        const int top = gauge.fullRect.top + gauge.textGap;
        ASSERT_GE(W, 50);
        ASSERT_LE(gauge.fullRect.top + gauge.fullRect.height, rows);
        ASSERT_LE(gauge.fullRect.left + gauge.fullRect.width, width);
        std::uint32_t ink = 0;
        int cursorPixels = 0;
        for (int y = gauge.fullRect.top; y < gauge.fullRect.top + gauge.fullRect.height; ++y)
            for (int x = gauge.fullRect.left; x < gauge.fullRect.left + gauge.fullRect.width; ++x) {
                const std::uint32_t p = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu;
                cursorPixels += p == 0xff4040u;
                if (y >= top + gauge.barBottom && x >= left) ink = std::max(ink, (p >> 8) & 0xFFu);
            }
        EXPECT_EQ(cursorPixels, 0) << "no cursor line";
        EXPECT_GE(ink, 0x60u) << "the empty times are drawn";
        EXPECT_LE(ink, 0x88u) << "in TextDisable";

        clickAt(left + W / 4, centreY(gauge));
        EXPECT_EQ(edit->currentScene->getCursorFrame(), 60);
        std::vector<std::wstring> texts;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries) texts.push_back(entry.text);
            return 0;
        });
        rightClickAt(left + W / 4, centreY(gauge));
        ASSERT_FALSE(texts.empty()) << "the window menu is still offered";
        for (const wchar_t* item :
             {L"カーソル位置に中間点を追加", L"中間点を削除", L"中間点を均等配置", L"選択区間の長さを変更"})
            EXPECT_EQ(std::count(texts.begin(), texts.end(), std::wstring(item)), 0) << System::wideToUtf8(item);
    });
}

// The bar ends one line of the control font above the texts' gap: the times below it are set in the
// control font, the first of the style's formats, not its smaller one.
TEST_F(SettingBlocksTest, TheGaugesBarEndsOneControlFontLineAboveTheTextGap) {
    runWithWindow([this] {
        focusedFigureWithAMidpoint();
        edit->setCurrentFrame(129);
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        ASSERT_GT(gauge.fullRect.width - 2 * gauge.barLeft, 10);
        const auto line =
            Control::textSize(*Control::makeTextLayout(Control::styleTextFormat(Control::StyleFont::Control), L"0"))
                .height;
        const int top = gauge.fullRect.top, height = gauge.fullRect.height;
        // The first column of the bar past its border line: the bar's colour from the bar's top down to
        // its lower edge, the window's Grouping below it (no text reaches that far left).
        const int x = gauge.fullRect.left + gauge.barLeft + 2;
        int width = 0, rows = 0;
        const std::vector<std::uint32_t> pixels = grab(width, rows);
        ASSERT_LT(x, width);
        ASSERT_LE(top + height, rows);
        int lowest = -1;
        for (int y = top + gauge.textGap + gauge.barTop; y < top + height; ++y)
            if ((pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFFu) != 0x2c2c2cu) lowest = y;
        EXPECT_EQ(lowest + 1 - top, height - line) << "bar from the top of the gauge, a line of " << line;
    });
}

// On a bar a few pixels wide an object that reaches the last frame puts every pointer left of the bar at
// frames far before its start; the start point is still hovered within 8 pixels of it (the hand, its
// marker line in BorderSelect, its tooltip).
TEST_F(SettingBlocksTest, TheStartOfAnObjectReachingTheLastFrameIsHoveredFromBesideANarrowBar) {
    runWithWindow([this] {
        namespace T = Ui::Testing;
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.refreshLanes = 1;
            object->start = 0;
            object->end = std::numeric_limits<std::int32_t>::max() - 1;
            section.scene->markObjectChanged(*object);
        }
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        edit->setCurrentFrame(object->end);
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        // The main window narrowed until the bar is 8 to 12 pixels wide.
        for (int w = 620; w > 400 && gauge.fullRect.width - 2 * gauge.barLeft > 12; w -= 2) {
            ASSERT_TRUE(Ui::resizeWindow(mainWindow, w, 560));
            Ui::processPendingMessages();
        }
        const int bar = gauge.fullRect.width - 2 * gauge.barLeft;
        ASSERT_GE(bar, 8);
        ASSERT_LE(bar, 12);
        ASSERT_EQ(gauge.barLeft, 10);
        const int x = gauge.fullRect.left + 4, y = centreY(gauge);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
        EXPECT_EQ(gauge.hoverPoint, 0);
        EXPECT_EQ(Window::WindowMouseService::instance()->cursor.requestedCursor, &Window::CursorResource::hand);
        EXPECT_EQ(pixel(gauge.fullRect.left + gauge.barLeft, gauge.fullRect.top + gauge.textGap + gauge.barTop + 1),
                  0xf0f0f0u);
        hoverAt(x, y);
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), System::formatTimeCentiseconds(0.0) + L" ( 00:00.00 )");
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
    });
}

// An object of 100 frames on a bar of 100 pixels: one frame per pixel, counted from the bar's left end
// (not the control's). A press puts the cursor on the frame under the pointer; a drag follows it and
// stops at the object's first and last frames.
TEST_F(SettingBlocksTest, APressOrDragOnTheGaugeMovesTheCursorToTheFrameUnderThePointerWithinTheObject) {
    runWithWindow([this] {
        namespace T = Ui::Testing;
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.refreshLanes = 1;
            object->start = 30;
            object->end = 129;
            section.scene->markObjectChanged(*object);
        }
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        // The main window widened until the bar is 100 pixels wide.
        for (int w = 1100; w > 800 && gauge.fullRect.width - 2 * gauge.barLeft != 100; --w) {
            ASSERT_TRUE(Ui::resizeWindow(mainWindow, w, 560));
            Ui::processPendingMessages();
        }
        ASSERT_EQ(gauge.fullRect.width - 2 * gauge.barLeft, 100);
        ASSERT_GT(gauge.barLeft, 0);
        const int left = gauge.fullRect.left + gauge.barLeft, y = centreY(gauge);
        const auto mouse = [this, y](T::MouseEventKind kind, int x, int button) {
            T::sendMouseEvent(mainWindow, kind, x, y, button, 0);
        };
        edit->setCurrentFrame(0);
        for (const auto& [dx, frame] : std::vector<std::pair<int, std::int32_t>>{{20, 50}, {50, 80}, {73, 103}}) {
            SCOPED_TRACE(dx);
            mouse(T::MouseEventKind::Move, left + dx, T::NoButton);
            EXPECT_EQ(gauge.hoverPoint, -1);
            mouse(T::MouseEventKind::Press, left + dx, T::LeftButton);
            mouse(T::MouseEventKind::Release, left + dx, T::LeftButton);
            EXPECT_EQ(edit->currentScene->getCursorFrame(), frame);
        }
        // The bar's ends: the first and the last frame, on the start and end points.
        mouse(T::MouseEventKind::Move, left, T::NoButton);
        mouse(T::MouseEventKind::Press, left, T::LeftButton);
        EXPECT_EQ(edit->currentScene->getCursorFrame(), 30);
        for (const auto& [dx, frame] :
             std::vector<std::pair<int, std::int32_t>>{{37, 67}, {99, 129}, {160, 129}, {-40, 30}, {64, 94}}) {
            SCOPED_TRACE(dx);
            mouse(T::MouseEventKind::Move, left + dx, T::LeftButton);
            EXPECT_EQ(edit->currentScene->getCursorFrame(), frame);
        }
        mouse(T::MouseEventKind::Release, left + 64, T::LeftButton);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        EXPECT_EQ(edit->currentScene->getCursorFrame(), 94);
    });
}

// "中間点を均等配置" of the gauge's menu spaces the midpoints in one step, and is grayed with none.
TEST_F(SettingBlocksTest, TheGaugeMenuSpacesTheMidpointsEvenlyInOneStep) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Object> object = focusedFigureWithAMidpoint();
        Control::SettingHeaderGaugeControl& gauge = window->header->gauge;
        const std::wstring label = L"中間点を均等配置";
        std::vector<bool> offered;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries)
                if (entry.text == label) {
                    offered.push_back(entry.enabled);
                    return entry.enabled ? entry.id : 0;
                }
            offered.push_back(false);
            return 0;
        });
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            object->sections = {1, 2, 90};
        }
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        rightClickAt(centreX(gauge), centreY(gauge));
        EXPECT_EQ(object->sections, (std::vector<std::int32_t>{25, 50, 75}));
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        undo->undo();
        EXPECT_EQ(object->sections, (std::vector<std::int32_t>{1, 2, 90}));
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            object->sections.clear();
        }
        edit->setFocusObject(nullptr);
        edit->setFocusObject(object);
        rightClickAt(centreX(gauge), centreY(gauge));
        EXPECT_EQ(offered, (std::vector<bool>{true, false}));
    });
}

TEST_F(SettingBlocksTest, TheBlockMenuOpensFromHeaderAndPlainRowsAddsAFilterAndOffersTheMediaInputs) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"反転").front();
        // A right click on a check row of the filter's block, which has no menu of its own.
        Component::EffectItemCheckControl* flip = row<Component::EffectItemCheckControl>(L"上下反転");
        ASSERT_NE(flip, nullptr);
        scrollIntoView(*flip);
        chooseInNextMenu(L"フィルタ効果を追加", L"ぼかし");
        rightClickAt(flip->controlRect.left + 4, centreY(*flip));
        EXPECT_EQ(filterNames(*object), (std::vector<std::wstring>{L"ぼかし", L"反転"}));
        // A filter block has no input and output menus.
        EXPECT_TRUE(menuHas(L"フィルタ効果を追加", L"ぼかし"));
        EXPECT_FALSE(menuHas(L"オブジェクトの入力切替", L"図形"));
        // The media object's block, from its header's name: both.
        const Component::EffectSettingHeader& header = *window->blocks[0]->header;
        scrollIntoView(*window->blocks[0]);
        chooseInNextMenu(L"オブジェクトの入力切替", L"テキスト");
        rightClickAt(centreX(header.nameText), centreY(header.nameText));
        EXPECT_TRUE(menuHas(L"オブジェクトの入力切替", L"図形"));
        EXPECT_TRUE(menuHas(L"オブジェクトの出力切替", L"標準描画"));
        EXPECT_EQ(std::wstring(object->effects.front()->name), L"テキスト");
        undo->undo();
        EXPECT_EQ(std::wstring(object->effects.front()->name), L"図形");
    });
}

// The checked entry of the input menu is the object's own input: choosing it keeps the instance and gives
// it its defaults again, and one undo brings its values back.
TEST_F(SettingBlocksTest, ChoosingTheCurrentInputAgainResetsItInAStepThatUndoes) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        const std::shared_ptr<Effect::EffectBase> input = object->effects.at(0);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            itemOf<Effect::EffectItemNumber>(*object, L"サイズ").setValue(250, 0);
        }
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        const Component::EffectSettingHeader& header = *window->blocks.at(0)->header;
        chooseInNextMenu(L"オブジェクトの入力切替", L"図形");
        rightClickAt(centreX(header.nameText), centreY(header.nameText));
        EXPECT_EQ(object->effects.at(0), input);
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*object, L"サイズ").pointValue(0), 100.0);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        undo->undo();
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*object, L"サイズ").pointValue(0), 250.0);
        EXPECT_EQ(object->layer, 0) << "the undo took back that step, not the object's creation";
    });
}

TEST_F(SettingBlocksTest, TheBlockMenuCutsCopiesTheRestPastesBeforeItsBlockAndResetsTheSettings) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = foldedFigureWithThreeFilters();
        ASSERT_EQ(window->blocks.size(), 4u);
        // The item of the block's menu, from a right click on its header's name.
        const auto choose = [&](std::size_t block, const wchar_t* item) {
            ASSERT_LT(block, window->blocks.size());
            const Component::EffectSettingHeader& header = *window->blocks[block]->header;
            chooseInNextMenu(L"", item);
            rightClickAt(centreX(header.nameText), centreY(header.nameText));
        };
        using Names = std::vector<std::wstring>;
        const struct {
            std::size_t block;
            const wchar_t* item;
            Names after;
        } steps[] = {
            {2, L"切り取り", {L"反転", L"モザイク"}},
            {1, L"貼り付け", {L"ぼかし", L"反転", L"モザイク"}},      // before its block
            {2, L"以降をコピー", {L"ぼかし", L"反転", L"モザイク"}},  // no edit
            {1, L"貼り付け", {L"反転", L"モザイク", L"ぼかし", L"反転", L"モザイク"}},
            // On the first block: at the top of the filters, in the clipboard's order.
            {0, L"貼り付け", {L"反転", L"モザイク", L"反転", L"モザイク", L"ぼかし", L"反転", L"モザイク"}},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(System::wideToUtf8(step.item));
            choose(step.block, step.item);
            EXPECT_EQ(filterNames(*object), step.after);
        }
        // Directly after the figure's input and output.
        ASSERT_GE(object->effects.size(), 3u);
        EXPECT_EQ(object->effects[0]->kind, Effect::EffectBase::kInput);
        EXPECT_EQ(object->effects[1]->kind, Effect::EffectBase::kOutput);
        EXPECT_EQ(object->effects[2]->name, std::wstring(L"反転"));
        // 設定を初期化: the figure's changed size goes back to its default in one step.
        auto& size = itemOf<Effect::EffectItemNumber>(*object, L"サイズ");
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            size.setValue(250, 0);
        }
        choose(0, L"設定を初期化");
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*object, L"サイズ").pointValue(0), 100.0);
        undo->undo();
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*object, L"サイズ").pointValue(0), 250.0);
    });
}

TEST_F(SettingBlocksTest, TheMovementMenuLinksAndUnlinksThePositionGroupAsOneStep) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        auto* x = row<Component::EffectItemNumberControl>(L"X");
        ASSERT_NE(x, nullptr);
        Effect::EffectItemNumberGroup* group = x->item->group;
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->linked, 1);
        const std::wstring label = L"グループ化 [X,Y,Z]";
        chooseInNextMenu(L"", label);
        x->showMovementMenu();
        EXPECT_TRUE(std::find(menuTexts.begin(), menuTexts.end(), label) != menuTexts.end());
        EXPECT_EQ(group->linked, 0);
        undo->undo();
        EXPECT_EQ(group->linked, 1);
    });
}

TEST_F(SettingBlocksTest, TheSliderDialogOfTheOptionMenuStoresItsValuesOnOkOnly) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"");
        for (const bool ok : {false, true}) {
            std::vector<std::wstring> labels;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                labels = DialogTest::labelTexts(dialog);
                const auto edits = DialogTest::childrenOf(dialog, Ui::ControlKind::Edit);  // ratio, button, wheel
                ASSERT_EQ(edits.size(), 3u);
                const auto lists = DialogTest::childrenOf(dialog, Ui::ControlKind::ComboBox);  // the basis
                ASSERT_EQ(lists.size(), 1u);
                EXPECT_EQ(Ui::comboItems(lists[0]),
                          (std::vector<std::wstring>{L"固定の移動量", L"数値の範囲とスクリーンの幅",
                                                     L"数値の範囲とスライダーの幅"}));
                EXPECT_EQ(Ui::comboSelection(lists[0]), 1) << "the basis in use is selected";
                Ui::comboSetSelection(lists[0], 2);
                Ui::setControlText(edits[0], L"250");
                Ui::setControlText(edits[1], L"0.5");
                Ui::setControlText(edits[2], L"-2");
                if (ok) DialogTest::pressOk(dialog);
                Ui::Testing::pressKey(Ui::VirtualKey::Escape);
            });
            chooseInNextMenu(L"オプション", L"スライダーの移動量の設定");
            window->procContextMenu(0, 0);
            EXPECT_TRUE(std::find(labels.begin(), labels.end(), L"スライダーの移動量の感度") != labels.end());
            EXPECT_EQ(static_cast<int>(window->sliderMoveMode), ok ? 2 : 1);
            EXPECT_EQ(static_cast<int>(window->sliderMoveRatio), ok ? 250 : 100);
            EXPECT_FLOAT_EQ(window->sliderButtonStep, ok ? 0.5f : 0.001f);
            EXPECT_FLOAT_EQ(window->sliderWheelStep, ok ? -2.0f : 1.0f);
            // The cells read the stored values.
            EXPECT_EQ(Control::SliderInputControl::settingsSource().moveRatio, ok ? 250 : 100);
        }
        EXPECT_EQ(Ui::Testing::takeDialogs().front(), L"スライダーの移動量の設定");
    });
}

TEST_F(SettingBlocksTest, AFileRowShowsItsInformationOnHoverAndTakesTheButtonAnEffectAdds) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"動画ファイル", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        auto* fileRow = row<Component::EffectItemFileControl>(L"ファイル");
        ASSERT_NE(fileRow, nullptr);
        // A movie without a YUV file offers no "YUVの設定".
        EXPECT_TRUE(fileRow->nameButton.iconTooltipText.empty());
        // The hook the movie input uses for it: the button sits on the name button and runs its action.
        auto& file = object->effects.front()->findItem(L"ファイル")->to<Effect::EffectItemFile>();
        int pressed = 0;
        ASSERT_TRUE(Effect::SettingBlockHooks::addFileButton);
        EXPECT_TRUE(
            Effect::SettingBlockHooks::addFileButton(*window->blocks[0], file, L"YUVの設定", [&] { ++pressed; }));
        EXPECT_EQ(fileRow->nameButton.iconTooltipText, L"YUVの設定");
        EXPECT_NE(fileRow->nameButton.iconBitmap, nullptr);
        fileRow->nameButton.iconClickCallback(fileRow->nameButton);
        EXPECT_EQ(pressed, 1);
        // A row that is not a file row takes no button.
        auto* speed = object->effects.front()->findItem(L"再生速度");
        ASSERT_NE(speed, nullptr);
        EXPECT_FALSE(Effect::SettingBlockHooks::addFileButton(*window->blocks[0], *speed, L"x", [] {}));
        // Nor a file: the refusal is the program's error naming where it was refused, as the user sees it.
        auto* speedRow = row<Component::EffectItemNumberControl>(L"再生速度");
        ASSERT_NE(speedRow, nullptr);
        try {
            speedRow->updateFile(L"a.png");
            ADD_FAILURE() << "a number row took a file";
        } catch (const System::Exception::Error& error) {
            EXPECT_NE(std::string(error.what()).find("Component::EffectItemBaseControl::updateFile"),
                      std::string::npos);
        }

        // Hovering the field of a set picture shows what the image input knows of it, its path first.
        std::shared_ptr<Edit::Object> picture = Edit::EditCommand::createObject(L"画像ファイル", 1, 0);
        ASSERT_TRUE(picture);
        edit->setFocusObject(picture);
        ASSERT_NE(row<Component::EffectItemFileControl>(L"ファイル"), nullptr);
        row<Component::EffectItemFileControl>(L"ファイル")->updateFile(writePicture("dot.png"));
        fileRow = row<Component::EffectItemFileControl>(L"ファイル");
        ASSERT_NE(fileRow, nullptr);
        ASSERT_EQ(fileRow->field.text, L"dot.png");
        scrollIntoView(*fileRow);
        Window::ToolTips::hide();
        hoverAt(centreX(fileRow->field), centreY(fileRow->field));
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_NE(Window::ToolTips::text().find(L"dot.png"), std::wstring::npos);
        send(Message::MouseMove, 1, 1);
    });
}

TEST_F(SettingBlocksTest, AYuy2MovieOffersItsYuvSettingsOnTheFileRowsButton) {
    runWithWindow([this] {
        // One YUY2 frame: the format whose conversion the menu chooses.
        Fixture::AviStreams streams;
        streams.videoFormat = Fixture::bitmapHeader(4, 4, 16, Fixture::fcc("YUY2"));
        streams.rate = 30;
        std::string frame;
        for (int i = 0; i < 8; ++i) frame += {char(235), char(128), char(235), char(128)};
        streams.frames.push_back(frame);
        const std::shared_ptr<Edit::Object> object = focusedMovie(streams, "yuy2.avi");
        ASSERT_TRUE(object);
        auto* fileRow = row<Component::EffectItemFileControl>(L"ファイル");
        ASSERT_NE(fileRow, nullptr);
        ASSERT_EQ(fileRow->field.text, L"yuy2.avi");
        // The movie input put the button there through its hook; pressing it opens the conversion menu.
        EXPECT_EQ(fileRow->nameButton.iconTooltipText, L"YUVの設定");
        ASSERT_TRUE(fileRow->nameButton.iconClickCallback);
        chooseInNextMenu(L"");
        fileRow->nameButton.iconClickCallback(fileRow->nameButton);
        EXPECT_TRUE(std::find(menuTexts.begin(), menuTexts.end(), L"YUV色空間") != menuTexts.end());

        // A click on the button's icon, then "Full": the range changes as one edit that undo takes back.
        auto& yuv = object->effects.front()->findItem(L"YUV")->to<Effect::EffectItemYUV>();
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        scrollIntoView(*fileRow);
        const Window::ControlRect& icon = fileRow->nameButton.icon.rect;
        chooseInNextMenu(L"YUVレンジ", L"Full");
        clickAt(icon.left + icon.width / 2, icon.top + icon.height / 2, true);
        EXPECT_TRUE(menuHas(L"YUVレンジ", L"Limited"));
        EXPECT_EQ(yuv.extra, 1);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        undo->undo();
        EXPECT_EQ(yuv.extra, 0);
    });
}

// What an effect adds to its rows stays when its block is opened again: folded by a click and opened, or
// shown folded (a project saved so) and opened, the file row still carries "YUVの設定".
TEST_F(SettingBlocksTest, AMovieBlockOpenedAgainKeepsItsYuvSettingsButton) {
    runWithWindow([this] {
        Fixture::AviStreams streams;
        streams.videoFormat = Fixture::bitmapHeader(4, 4, 16, Fixture::fcc("YUY2"));
        streams.rate = 30;
        streams.frames.push_back(std::string(32, char(128)));
        const std::shared_ptr<Edit::Object> object = focusedMovie(streams, "yuy2.avi");
        ASSERT_TRUE(object);
        ASSERT_EQ(row<Component::EffectItemFileControl>(L"ファイル")->nameButton.iconTooltipText, L"YUVの設定");
        const auto reopen = [this] {
            clickCheck(mainWindow, window->blocks.front()->header->foldButton);
            EXPECT_EQ(window->blocks.front()->effect->displayHide, 0);
        };

        clickCheck(mainWindow, window->blocks.front()->header->foldButton);
        ASSERT_EQ(object->effects.front()->displayHide, 1);
        EXPECT_EQ(row<Component::EffectItemFileControl>(L"ファイル"), nullptr) << "a folded block has no rows";
        reopen();
        auto* fileRow = row<Component::EffectItemFileControl>(L"ファイル");
        ASSERT_NE(fileRow, nullptr);
        EXPECT_EQ(fileRow->nameButton.iconTooltipText, L"YUVの設定") << "folded and opened by clicks";

        object->effects.front()->displayHide = 1;
        window->rebuild();
        reopen();
        fileRow = row<Component::EffectItemFileControl>(L"ファイル");
        ASSERT_NE(fileRow, nullptr);
        EXPECT_EQ(fileRow->nameButton.iconTooltipText, L"YUVの設定") << "built folded, then opened";
    });
}

TEST_F(SettingBlocksTest, WithPositionsByFrameAMoviesPlaybackPositionIsShownAndTypedAsFrameNumbers) {
    runWithWindow([this] {
        Fixture::AviStreams streams;
        streams.videoFormat = Fixture::bitmapHeader(4, 4, 24, 0);
        streams.rate = 30;
        for (int i = 0; i < 10; ++i) streams.frames.push_back(std::string(48, char(i * 20)));
        const std::shared_ptr<Edit::Object> object = focusedMovie(streams, "ten.avi");
        ASSERT_TRUE(object);
        auto& position = itemOf<Effect::EffectItemNumber>(*object, L"再生位置");
        window->displayPositionByFrame = 1;
        window->rebuild();
        auto* shown = row<Component::EffectItemNumberControl>(L"再生位置");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->startCell.valueText, L"1") << "the first frame is number 1";
        // A click on the start cell, Backspace, the digit and Return, with the window system's own events.
        const auto typeFrame = [this](Component::EffectItemNumberControl& cell, char digit) {
            namespace T = Ui::Testing;
            scrollIntoView(cell);
            const int x = centreX(cell.startCell.face), y = centreY(cell.startCell.face);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
            EXPECT_TRUE(cell.startCell.edit.visible);
            const std::wstring typed(1, static_cast<wchar_t>(digit));
            const struct {
                int key;
                std::wstring text;
            } keys[] = {{0x01000003, L"\b"}, {digit, typed}, {0x01000004, L"\r"}};  // Backspace, digit, Return
            for (const auto& k : keys) {
                // The window posts the character a press types: handled with the waiting messages.
                T::sendKeyEvent(mainWindow, true, k.key, 0, k.text, false);
                Ui::processPendingMessages();
                T::sendKeyEvent(mainWindow, false, k.key, 0, k.text, false);
                Ui::processPendingMessages();
            }
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        };
        typeFrame(*shown, '4');
        EXPECT_NEAR(position.pointValue(0), 0.1, 0.0005) << "frame 4 of 30 per second, in seconds";
        shown = row<Component::EffectItemNumberControl>(L"再生位置");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->startCell.valueText, L"4");
        // A Ctrl+wheel notch moves by one frame.
        wheelAt(centreX(shown->startCell.face), centreY(shown->startCell.face), -120, true);
        EXPECT_EQ(row<Component::EffectItemNumberControl>(L"再生位置")->startCell.valueText, L"5");
        // The stored time lies within the frame given, also where the thousandth nearest to the frame's
        // start lies before it (frame 5 starts at 0.1333 s, frame 8 at 0.2333 s): shown again, the row
        // reads the same frame.
        window->rebuild();
        shown = row<Component::EffectItemNumberControl>(L"再生位置");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->startCell.valueText, L"5");
        EXPECT_GE(position.pointValue(0), 4.0 / 30);
        typeFrame(*shown, '8');
        window->rebuild();
        EXPECT_EQ(row<Component::EffectItemNumberControl>(L"再生位置")->startCell.valueText, L"8");
        EXPECT_GE(position.pointValue(0), 7.0 / 30);
        window->displayPositionByFrame = 0;
        window->rebuild();
        EXPECT_EQ(row<Component::EffectItemNumberControl>(L"再生位置")->startCell.valueText, L"0.234");
    });
}

TEST_F(SettingBlocksTest, TheSceneRowOfASceneObjectShowsTheScenesInformationOnHover) {
    runWithWindow([this] {
        const std::shared_ptr<Edit::Scene> shown = edit->project.findOrCreateScene(1);
        ASSERT_TRUE(shown);
        shown->name = L"場面";
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"シーン", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        auto* sceneRow = row<Component::EffectItemSceneControl>(L"シーン");
        ASSERT_NE(sceneRow, nullptr);
        sceneRow->setScene(1);
        sceneRow = row<Component::EffectItemSceneControl>(L"シーン");
        ASSERT_NE(sceneRow, nullptr);
        ASSERT_TRUE(sceneRow->informationAction);  // installed by the scene input through the hook
        scrollIntoView(*sceneRow);
        Window::ToolTips::hide();
        hoverAt(centreX(sceneRow->valueLabel), centreY(sceneRow->valueLabel));
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), Edit::SceneMenu::getInfoText(*shown));
        send(Message::MouseMove, 1, 1);
    });
}

// The scene row's menu lists the other scenes by their own names, also under a language whose menu table
// holds the same text.
TEST_F(SettingBlocksTest, UnderALanguageTheSceneRowsMenuKeepsTheScenesOwnNames) {
    runWithWindow([this] {
        const ::Test::InstalledLanguage language(dir, "[Menu]\n\xE7\xB7\xA8\xE9\x9B\x86=Edit\n");
        ASSERT_TRUE(language.active());
        const std::shared_ptr<Edit::Scene> other = edit->project.findOrCreateScene(1);
        ASSERT_TRUE(other);
        other->name = L"編集";
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"シーン", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        auto* sceneRow = row<Component::EffectItemSceneControl>(L"シーン");
        ASSERT_NE(sceneRow, nullptr);
        scrollIntoView(*sceneRow);
        std::vector<std::wstring> labels;
        Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
            for (const Window::MenuEntry& entry : menu.model().entries) labels.push_back(entry.text);
            return 0;
        });
        clickAt(centreX(sceneRow->nameButton), centreY(sceneRow->nameButton));
        Window::PopupMenu::setTracker({});
        EXPECT_EQ(labels, std::vector<std::wstring>{L"編集"});
    });
}

TEST_F(SettingBlocksTest, AScriptFiltersFileAndFolderRowsShowTheirWholePathsOnHover) {
    {
        std::ofstream script(dir.path() / "script.anm2", std::ios::binary);
        script << "@行き先\n--file@f:画像\n--folder@d:置き場\nobj.ox = 0\n";
    }
    const std::wstring picture = writePicture("sky.png");
    const std::wstring place = System::utf8ToWide((dir.path() / "renders" / "final").string());
    runWithWindow([&] {
        ASSERT_EQ(makeSelected(1, L"図形", L"行き先").size(), 1u);
        ASSERT_NE(row<Component::EffectItemFileControl>(L"画像"), nullptr);
        row<Component::EffectItemFileControl>(L"画像")->updateFile(picture);
        ASSERT_NE(row<Component::EffectItemFolderControl>(L"置き場"), nullptr);
        row<Component::EffectItemFolderControl>(L"置き場")->setFolder(place);
        // The fields show the last names only; the tooltip tells the whole path.
        const auto* file = row<Component::EffectItemFileControl>(L"画像");
        const auto* folder = row<Component::EffectItemFolderControl>(L"置き場");
        ASSERT_TRUE(file && folder);
        using Shown = std::pair<std::wstring, std::wstring>;
        EXPECT_EQ(restOn(*file, file->field), (Shown{L"sky.png", picture}));
        EXPECT_EQ(restOn(*folder, folder->field), (Shown{L"final", place}));
    });
}

// The folder row through its own button and the folder dialog, and both path rows' clear boxes under a
// real press: a cancelled dialog changes nothing, the dialog starts at the folder set, and every choice or
// clear is one step that the field shows at once.
TEST_F(SettingBlocksTest, TheFolderAndFileRowsChooseThroughTheirDialogsAndClearInOneStepEach) {
    {
        std::ofstream script(dir.path() / "script.anm2", std::ios::binary);
        script << "@行き先\n--file@f:画像\n--folder@d:置き場\nobj.ox = 0\n";
    }
    const std::wstring picture = writePicture("sky.png");
    std::filesystem::create_directories(dir.path() / "renders" / "final");
    const std::wstring place = System::utf8ToWide((dir.path() / "renders" / "final").string());
    runWithWindow([&] {
        const auto objects = makeSelected(1, L"図形", L"行き先");
        ASSERT_EQ(objects.size(), 1u);
        auto& folder = itemOf<Effect::EffectItemFolder>(*objects[0], L"置き場");
        auto& file = itemOf<Effect::EffectItemFile>(*objects[0], L"画像");
        const auto folderRow = [this] { return row<Component::EffectItemFolderControl>(L"置き場"); };
        const auto fileRow = [this] { return row<Component::EffectItemFileControl>(L"画像"); };
        ASSERT_NE(folderRow(), nullptr);
        scrollIntoView(*folderRow());
        EXPECT_EQ(folderRow()->field.text, L"未選択");
        const auto pressName = [this](const Window::WindowControl& button, Ui::FileDialogResult answer) {
            Ui::Testing::takeFileDialogs();
            Ui::Testing::scriptFileDialogAnswer(std::move(answer));
            clickAt(button.controlRect.left + 8, centreY(button), true);
            Ui::processPendingMessages();
            return Ui::Testing::takeFileDialogs();
        };
        // The clear box at the right end of the field, pressed as the pointer reaches it.
        const auto pressClear = [this](const Control::TextClearButtonControl& field) {
            clickAt(field.controlRect.left + field.controlRect.width - field.controlRect.height / 2, centreY(field),
                    true);
            Ui::processPendingMessages();
        };

        const std::uint64_t edits = Edit::EditService::editCounter;
        auto dialogs = pressName(folderRow()->nameButton, {Ui::FileDialogStatus::Cancelled, {}});
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].request.kind, Ui::FileDialogKind::Folder);
        EXPECT_EQ(Edit::EditService::editCounter, edits);
        EXPECT_TRUE(folder.path().empty());

        dialogs = pressName(folderRow()->nameButton, {Ui::FileDialogStatus::Chosen, place + L"/"});
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(folder.path(), place + L"/");
        ASSERT_NE(folderRow(), nullptr);
        EXPECT_EQ(folderRow()->field.text, L"final");
        EXPECT_TRUE(folderRow()->field.clearShown);
        dialogs = pressName(folderRow()->nameButton, {Ui::FileDialogStatus::Cancelled, {}});
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].request.folder, place + L"/");
        EXPECT_EQ(folder.path(), place + L"/");

        ASSERT_NE(folderRow(), nullptr);
        pressClear(folderRow()->field);
        EXPECT_TRUE(folder.path().empty());
        ASSERT_NE(folderRow(), nullptr);
        EXPECT_EQ(folderRow()->field.text, L"未選択");
        EXPECT_FALSE(folderRow()->field.clearShown);

        ASSERT_NE(fileRow(), nullptr);
        scrollIntoView(*fileRow());
        dialogs = pressName(fileRow()->nameButton, {Ui::FileDialogStatus::Chosen, picture});
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(file.path(), picture);
        ASSERT_NE(fileRow(), nullptr);
        EXPECT_EQ(fileRow()->field.text, L"sky.png");
        pressClear(fileRow()->field);
        EXPECT_TRUE(file.path().empty());
        ASSERT_NE(fileRow(), nullptr);
        EXPECT_EQ(fileRow()->field.text, L"未選択");

        // Four steps: the folder chosen and cleared, the file chosen and cleared.
        undo->undo();
        EXPECT_EQ(file.path(), picture);
        ASSERT_NE(fileRow(), nullptr);
        EXPECT_EQ(fileRow()->field.text, L"sky.png");
        undo->undo();
        EXPECT_TRUE(file.path().empty());
        EXPECT_TRUE(folder.path().empty());
        undo->undo();
        EXPECT_EQ(folder.path(), place + L"/");
        ASSERT_NE(folderRow(), nullptr);
        EXPECT_EQ(folderRow()->field.text, L"final");
        undo->undo();
        EXPECT_TRUE(folder.path().empty());
    });
}
// The folder field names the last folder of the path, also behind a trailing separator; the root folder
// has no such name and shows itself, never "未選択" while a folder is set.
TEST_F(SettingBlocksTest, TheFolderFieldNamesTheLastFolderAndTheRootShowsItself) {
    {
        std::ofstream script(dir.path() / "script.anm2", std::ios::binary);
        script << "@行き先\n--folder@d:置き場\nobj.ox = 0\n";
    }
    runWithWindow([&] {
        const auto objects = makeSelected(1, L"図形", L"行き先");
        ASSERT_EQ(objects.size(), 1u);
        const struct {
            const wchar_t* path;
            const wchar_t* shown;
        } cases[] = {
            {L"/", L"/"},       {L"//", L"//"}, {L"/srv/renders", L"renders"}, {L"/srv/renders//", L"renders"},
            {L"/srv/", L"srv"},
        };
        for (const auto& c : cases) {
            ASSERT_NE(row<Component::EffectItemFolderControl>(L"置き場"), nullptr);
            row<Component::EffectItemFolderControl>(L"置き場")->setFolder(c.path);
            EXPECT_EQ(itemOf<Effect::EffectItemFolder>(*objects[0], L"置き場").path(), c.path);
            const auto* folder = row<Component::EffectItemFolderControl>(L"置き場");
            ASSERT_NE(folder, nullptr);
            EXPECT_EQ(folder->field.text, c.shown) << System::wideToUtf8(c.path);
            EXPECT_TRUE(folder->field.clearShown) << System::wideToUtf8(c.path);
        }
    });
}

// A folder row whose item names what no folder means shows that text (translated in its effect's section
// while a language is loaded) in place of "未選択", and again after its clear box is pressed.
TEST_F(SettingBlocksTest, AnEmptyFolderFieldShowsTheItemsOwnTextForNone) {
    {
        std::ofstream script(dir.path() / "script.anm2", std::ios::binary);
        script << "@行き先\n--folder@d:置き場\nobj.ox = 0\n";
    }
    std::filesystem::create_directories(dir.path() / "renders");
    const std::wstring place = System::utf8ToWide((dir.path() / "renders").string());
    runWithWindow([&] {
        const auto objects = makeSelected(1, L"図形", L"行き先");
        ASSERT_EQ(objects.size(), 1u);
        auto& folder = itemOf<Effect::EffectItemFolder>(*objects[0], L"置き場");
        folder.emptyText = L"書き出さない";
        window->rebuild();
        const auto folderRow = [this] { return row<Component::EffectItemFolderControl>(L"置き場"); };
        ASSERT_NE(folderRow(), nullptr);
        EXPECT_EQ(folderRow()->field.text, L"書き出さない");
        EXPECT_FALSE(folderRow()->field.clearShown);

        folderRow()->setFolder(place);
        ASSERT_NE(folderRow(), nullptr);
        EXPECT_EQ(folderRow()->field.text, L"renders");
        scrollIntoView(*folderRow());
        const Control::TextClearButtonControl& field = folderRow()->field;
        clickAt(field.controlRect.left + field.controlRect.width - field.controlRect.height / 2, centreY(field), true);
        Ui::processPendingMessages();
        EXPECT_TRUE(folder.path().empty());
        ASSERT_NE(folderRow(), nullptr);
        EXPECT_EQ(folderRow()->field.text, L"書き出さない");

        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        std::wstring section;
        for (const auto& effect : objects[0]->effects)
            if (effect->findItem(L"置き場")) section = effect->name;
        translate->sectionTables[section][L"書き出さない"] = L"No output";
        Translate::translationActive = true;
        window->rebuild();
        const std::wstring translated = folderRow() ? folderRow()->field.text : std::wstring();
        Translate::translationActive = false;
        translate->sectionTables.erase(section);
        EXPECT_EQ(translated, L"No output");
    });
}

TEST_F(SettingBlocksTest, TheModelRowShowsTheModelsWholePathOnHover) {
    const std::filesystem::path model = dir.path() / "models" / "cube.obj";
    std::filesystem::create_directories(model.parent_path());
    std::ofstream(model, std::ios::binary) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::wstring path = System::utf8ToWide(model.string());
    runWithWindow([&] {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"モデルファイル", 0, 0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        ASSERT_NE(row<Component::EffectItemFileControl>(L"ファイル"), nullptr);
        row<Component::EffectItemFileControl>(L"ファイル")->updateFile(path);
        const auto* file = row<Component::EffectItemFileControl>(L"ファイル");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(restOn(*file, file->field), (std::pair<std::wstring, std::wstring>{L"cube.obj", path}));
    });
}

TEST_F(SettingBlocksTest, ThePresetButtonsOpenTheProgramsPresetCreateDialog) {
    runWithWindow([this] {
        makeSelected(1, L"図形", L"反転");
        Control::IconButtonControl* preset = window->blocks[1]->header->presetButton.get();
        ASSERT_NE(preset, nullptr);
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle) { Ui::Testing::pressKey(Ui::VirtualKey::Escape); });
        chooseInNextMenu(L"", L"現在の設定でプリセットを作成");
        preset->clickCallback(*preset);
        EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"プリセットを作成 - 反転"});
        // The window's own button: the object's presets, its first effect named.
        Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle) { Ui::Testing::pressKey(Ui::VirtualKey::Escape); });
        chooseInNextMenu(L"", L"現在の設定でプリセットを作成");
        window->header->presetButton.clickCallback(window->header->presetButton);
        EXPECT_EQ(Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"プリセットを作成 - 図形"});
    });
}

// ---- the block's own commands, through the real mouse and keys

// The header of the block is pressed with the left button and held while the keys are typed (Ctrl held
// for the letters when ctrl), then released.
void typeWhileHeld(Ui::WindowHandle window, const Component::EffectSettingHeader& header, const std::vector<int>& keys,
                   bool ctrl) {
    namespace T = Ui::Testing;
    const int x = header.nameText.controlRect.left + 4, y = header.nameText.controlRect.top + 4;
    T::sendMouseEvent(window, T::MouseEventKind::Move, x, y, 0, 0);
    T::sendMouseEvent(window, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
    if (ctrl) T::setKeyDown(Ui::VirtualKey::Control, true);
    for (const int key : keys) {
        T::sendKeyEvent(window, true, key, ctrl ? T::ControlModifier : T::NoModifier, L"", false);
        T::sendKeyEvent(window, false, key, ctrl ? T::ControlModifier : T::NoModifier, L"", false);
        Ui::processPendingMessages();
    }
    if (ctrl) T::setKeyDown(Ui::VirtualKey::Control, false);
    T::sendMouseEvent(window, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
    T::sendMouseEvent(window, T::MouseEventKind::Move, 1, 1, 0, 0);
    Ui::processPendingMessages();
}

TEST_F(SettingBlocksTest, EditKeysTypedWhileABlockIsHeldActOnItsEffectAndSpareTheFirstBlock) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = foldedFigureWithThreeFilters();
        ASSERT_EQ(window->blocks.size(), 4u);
        constexpr int kDeleteKey = 0x01000007;  // the window system's code of the Delete key
        using Names = std::vector<std::wstring>;
        // Delete on the first block neither removes its effect nor passes on to delete the object.
        typeWhileHeld(mainWindow, *window->blocks[0]->header, {kDeleteKey}, false);
        EXPECT_EQ(filterNames(*object), (Names{L"反転", L"ぼかし", L"モザイク"}));
        EXPECT_EQ(object->layer, 0);
        // Delete on a filter block removes that filter in one step.
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        typeWhileHeld(mainWindow, *window->blocks[2]->header, {kDeleteKey}, false);
        EXPECT_EQ(filterNames(*object), (Names{L"反転", L"モザイク"}));
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        EXPECT_EQ(EffectSetting::highlightedEffect, nullptr);
        // Ctrl+C on モザイク, then Ctrl+V on 反転: the copy goes before it.
        typeWhileHeld(mainWindow, *window->blocks[2]->header, {'C'}, true);
        typeWhileHeld(mainWindow, *window->blocks[1]->header, {'V'}, true);
        EXPECT_EQ(filterNames(*object), (Names{L"モザイク", L"反転", L"モザイク"}));
        // Ctrl+V on the first block pastes at the top of the filters, right after the figure's own effects.
        typeWhileHeld(mainWindow, *window->blocks[0]->header, {'V'}, true);
        EXPECT_EQ(filterNames(*object), (Names{L"モザイク", L"モザイク", L"反転", L"モザイク"}));
        ASSERT_GE(object->effects.size(), 3u);
        EXPECT_EQ(std::wstring(object->effects[2]->name), L"モザイク");
        // Ctrl+X on the first block does nothing; on a filter it cuts it.
        typeWhileHeld(mainWindow, *window->blocks[0]->header, {'X'}, true);
        EXPECT_EQ(filterNames(*object), (Names{L"モザイク", L"モザイク", L"反転", L"モザイク"}));
        typeWhileHeld(mainWindow, *window->blocks[3]->header, {'X'}, true);
        EXPECT_EQ(filterNames(*object), (Names{L"モザイク", L"モザイク", L"モザイク"}));
        undo->undo();
        EXPECT_EQ(filterNames(*object), (Names{L"モザイク", L"モザイク", L"反転", L"モザイク"}));
    });
}

// A clipboard whose second filter no longer fits its effect (a copy made before that effect's items
// changed): pasted from the block's menu or with Ctrl+V, the paste fails whole. The error is shown, the
// filter that did fit is not left on the object either, and the history gains no step.
TEST_F(SettingBlocksTest, APasteThatFailsPartWayLeavesTheFilterListAndTheHistoryAsTheyWere) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = foldedFigureWithThreeFilters();
        ASSERT_EQ(window->blocks.size(), 4u);
        const Component::EffectSettingHeader& blur = *window->blocks.at(2)->header;
        chooseInNextMenu(L"", L"コピー");
        rightClickAt(centreX(blur.nameText), centreY(blur.nameText));
        ASSERT_EQ(window->clipboard.size(), 1u);
        std::shared_ptr<Effect::EffectBase> stale =
            Effect::EffectService::instance()->findEffect(L"モザイク").createEffect();
        ASSERT_FALSE(stale->items.empty());
        stale->items.pop_back();
        window->clipboard.push_back(stale);
        Ui::Testing::takeMessageBoxes();
        const std::vector<std::wstring> names = filterNames(*object);
        const std::size_t effects = object->effects.size();
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        for (const bool byKey : {false, true}) {
            SCOPED_TRACE(byKey ? "Ctrl+V" : "menu");
            if (byKey) {
                typeWhileHeld(mainWindow, *window->blocks.at(1)->header, {'V'}, true);
            } else {
                const Component::EffectSettingHeader& header = *window->blocks.at(1)->header;
                chooseInNextMenu(L"", L"貼り付け");
                rightClickAt(centreX(header.nameText), centreY(header.nameText));
            }
            Ui::processPendingMessages();
            const std::vector<Ui::Testing::MessageBoxRecord> boxes = Ui::Testing::takeMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].request.text.find(L"different number of items."), std::wstring::npos)
                << System::wideToUtf8(boxes[0].request.text);
            EXPECT_EQ(filterNames(*object), names);
            EXPECT_EQ(object->effects.size(), effects);
            EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);
            EXPECT_EQ(window->blocks.size(), 4u);
        }
    });
}

// The keys go through the shortcut table: with the copy command moved from Ctrl+C to Ctrl+K, Ctrl+K copies
// the held block's effect and Ctrl+C no longer does.
TEST_F(SettingBlocksTest, AnEditCommandMovedToAnotherKeyActsOnTheHeldBlockByItsNewKey) {
    runWithWindow([this] {
        foldedFigureWithThreeFilters();
        Window::ShortcutTable* table = Window::ShortcutTable::instance();
        ASSERT_NE(table, nullptr);
        const auto copy = std::find_if(table->shortcuts.begin(), table->shortcuts.end(), [](const Window::Shortcut& s) {
            return s.defaultCode == (Window::Shortcut::kCtrl | 'C');
        });
        ASSERT_NE(copy, table->shortcuts.end());
        ASSERT_EQ(Window::Shortcut::getCommandId(Window::Shortcut::kCtrl | 'K'), 0u) << "Ctrl+K is free";
        const std::uint32_t was = copy->code;
        copy->code = Window::Shortcut::kCtrl | 'K';
        window->clipboard.clear();
        typeWhileHeld(mainWindow, *window->blocks[2]->header, {'C'}, true);
        EXPECT_TRUE(window->clipboard.empty());
        typeWhileHeld(mainWindow, *window->blocks[2]->header, {'K'}, true);
        ASSERT_EQ(window->clipboard.size(), 1u);
        EXPECT_EQ(std::wstring(window->clipboard[0]->name), L"ぼかし");
        copy->code = was;
    });
}

TEST_F(SettingBlocksTest, GroupLabelsHideTheItemsOfACollapsedGroupUnlessTheyAreSwitchedOff) {
    {
        std::ofstream script(dir.path() / "script.anm2", std::ios::binary);
        script << "@群\n--track@a:A,0,10,1\n--group:G,false\n--track@b:B,0,10,1\n--group:\n--track@c:C,0,10,1\n"
                  "obj.ox = 0\n";
    }
    runWithWindow([this] {
        ASSERT_EQ(makeSelected(1, L"図形", L"群").size(), 1u);
        // The rows of the filter's block: group labels by their name in brackets.
        const auto rows = [this] {
            std::vector<std::wstring> names;
            for (const auto& control : window->blocks.at(1)->itemControls) {
                const Effect::EffectItem* item = control->getItem();
                if (const auto* label = dynamic_cast<const Component::EffectItemGroupLabelControl*>(control.get()))
                    item = label->labelItem;
                names.push_back(item && item->type == 203 ? L"[" + item->name + L"]" : (item ? item->name : L"?"));
            }
            return names;
        };
        using Names = std::vector<std::wstring>;
        // The collapsed group G hides B; the label without a name ends it and makes no row.
        EXPECT_EQ(rows(), (Names{L"A", L"[G]", L"C"}));
        // Without group labels there are no label rows and nothing is hidden.
        window->visibleSubGroupLabel = 0;
        window->rebuild();
        EXPECT_EQ(rows(), (Names{L"A", L"B", L"C"}));
        window->visibleSubGroupLabel = 1;
        window->rebuild();
        EXPECT_EQ(rows(), (Names{L"A", L"[G]", L"C"}));
    });
}

TEST_F(SettingBlocksTest, APasteSkipsAFilterOfAnotherMediaWithoutAStep) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> sound = Edit::EditCommand::createObject(L"音声ファイル", 2, 0);
        ASSERT_TRUE(sound);
        Edit::EditCommand::setEffect(sound, L"音量調整", nullptr, false);
        edit->setFocusObject(sound);
        ASSERT_GE(window->blocks.size(), 2u);
        window->blocks.back()->copyEffect();
        ASSERT_EQ(window->clipboard.size(), 1u);
        std::shared_ptr<Edit::Object> figure = makeSelected(1, L"図形", L"反転").front();
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        const Component::EffectSettingHeader& header = *window->blocks[1]->header;
        chooseInNextMenu(L"", L"貼り付け");
        rightClickAt(centreX(header.nameText), centreY(header.nameText));
        EXPECT_EQ(filterNames(*figure), std::vector<std::wstring>{L"反転"});
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);
    });
}

TEST_F(SettingBlocksTest, AFileDroppedOnABlockGoesToItsFileRowOnlyWhenTheEffectTakesIt) {
    const std::wstring picture = writePicture("drop.png");
    const std::string text = (dir.path() / "notes.txt").string();
    std::ofstream(text) << "x";
    runWithWindow([&] {
        std::shared_ptr<Edit::Object> image = Edit::EditCommand::createObject(L"画像ファイル", 0, 0);
        ASSERT_TRUE(image);
        Edit::EditCommand::setEffect(image, L"反転", nullptr, false);
        edit->setFocusObject(image);
        window->blocks.front()->toggleFoldAll();
        window->blocks.front()->toggleFold();  // the image's rows open, the filter stays one header high
        ASSERT_EQ(window->blocks.size(), 2u);
        const auto fileRow = [this] { return row<Component::EffectItemFileControl>(L"ファイル"); };
        ASSERT_NE(fileRow(), nullptr);
        const std::wstring unset = fileRow()->field.text;
        // A text file: the image refuses it, its row stays empty.
        EXPECT_FALSE(dropOnBlock(0, System::utf8ToWide(text)).first);
        EXPECT_EQ(fileRow()->field.text, unset);
        // A picture on the filter's block, which has no file row: refused.
        EXPECT_FALSE(dropOnBlock(1, picture).first);
        EXPECT_EQ(fileRow()->field.text, unset);
        // On the image's block: taken, with the tooltip, into its file row.
        EXPECT_EQ(dropOnBlock(0, picture), std::make_pair(true, std::wstring(L"ファイルを設定")));
        ASSERT_NE(fileRow(), nullptr);
        EXPECT_EQ(fileRow()->field.text, L"drop.png");
    });
}

// マスク takes a picture dropped on its block as its mask file, in place of the figure it had, and refuses
// a file that is no still image.
TEST_F(SettingBlocksTest, APictureDroppedOnAMaskBlockBecomesItsMask) {
    const std::wstring picture = writePicture("shape.png");
    const std::string text = (dir.path() / "notes.txt").string();
    std::ofstream(text) << "x";
    runWithWindow([&] {
        std::shared_ptr<Edit::Object> figure = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(figure);
        Edit::EditCommand::setEffect(figure, L"マスク", nullptr, false);
        edit->setFocusObject(figure);
        ASSERT_EQ(window->blocks.size(), 2u);
        window->blocks.front()->toggleFold();  // the figure one header high, so that the mask's block shows
        const auto& mask = itemOf<Effect::EffectItemMaskSelect>(*figure, L"マスクの種類");
        ASSERT_GE(mask.figure, 0) << "a new mask starts with a figure";
        EXPECT_FALSE(dropOnBlock(1, System::utf8ToWide(text)).first);
        EXPECT_GE(mask.figure, 0);
        EXPECT_TRUE(mask.path().empty());
        EXPECT_TRUE(dropOnBlock(1, picture).first);
        EXPECT_EQ(mask.figure, -1);
        EXPECT_EQ(mask.scene, -1);
        EXPECT_TRUE(mask.path().ends_with(L"shape.png")) << System::wideToUtf8(mask.path());
    });
}

// 画像合成 takes a picture dropped on its block as its 画像, and refuses a file none of its types names.
TEST_F(SettingBlocksTest, APictureDroppedOnAnImageCompositeBlockBecomesItsImage) {
    const std::wstring picture = writePicture("overlay.png");
    const std::string text = (dir.path() / "notes.txt").string();
    std::ofstream(text) << "x";
    runWithWindow([&] {
        std::shared_ptr<Edit::Object> figure = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(figure);
        Edit::EditCommand::setEffect(figure, L"画像合成", nullptr, false);
        edit->setFocusObject(figure);
        ASSERT_EQ(window->blocks.size(), 2u);
        window->blocks.front()->toggleFold();  // the figure one header high, so that the filter's block shows
        const auto& image = itemOf<Effect::EffectItemMediaFile>(*figure, L"画像");
        EXPECT_FALSE(dropOnBlock(1, System::utf8ToWide(text)).first);
        EXPECT_TRUE(image.path().empty());
        EXPECT_EQ(dropOnBlock(1, picture), std::make_pair(true, std::wstring(L"ファイルを設定")));
        EXPECT_TRUE(image.path().ends_with(L"overlay.png")) << System::wideToUtf8(image.path());
    });
}

// 縁取り and 枠線 take a picture dropped on their block as the pattern of their line, and refuse a file that
// is no image.
TEST_F(SettingBlocksTest, APictureDroppedOnAnOutlineBlockBecomesItsPattern) {
    const std::wstring picture = writePicture("tile.png");
    const std::string text = (dir.path() / "notes.txt").string();
    std::ofstream(text) << "x";
    runWithWindow([&] {
        for (const wchar_t* filter : {L"縁取り", L"枠線"}) {
            SCOPED_TRACE(System::wideToUtf8(filter));
            std::shared_ptr<Edit::Object> figure = Edit::EditCommand::createObject(L"図形", 0, 0);
            ASSERT_TRUE(figure);
            Edit::EditCommand::setEffect(figure, filter, nullptr, false);
            edit->setFocusObject(figure);
            ASSERT_EQ(window->blocks.size(), 2u);
            window->blocks.front()->toggleFold();  // the figure one header high, so that the filter's block shows
            const auto& pattern = itemOf<Effect::EffectItemMediaFile>(*figure, L"パターン画像");
            EXPECT_FALSE(dropOnBlock(1, System::utf8ToWide(text)).first);
            EXPECT_TRUE(pattern.path().empty());
            EXPECT_TRUE(dropOnBlock(1, picture).first);
            EXPECT_TRUE(pattern.path().ends_with(L"tile.png")) << System::wideToUtf8(pattern.path());
        }
    });
}

// The saved defaults of an effect and their removal: a new object takes the saved values, and after
// "初期値を標準に戻す" the built-in ones again, also for an effect whose new instances copy the entry's.
TEST_F(SettingBlocksTest, RestoringTheStandardDefaultsGivesNewObjectsTheBuiltInValuesAgain) {
    runWithWindow([this] {
        const auto startOf = [](const Edit::Object& object) {
            return itemOf<Effect::EffectItemNumber>(object, L"位置").pointValue(0);
        };
        std::shared_ptr<Edit::Object> control = Edit::EditCommand::createObject(L"時間制御(オブジェクト)", 0, 0);
        ASSERT_TRUE(control);
        ASSERT_EQ(startOf(*control), 0.0);
        edit->setFocusObject(control);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            itemOf<Effect::EffectItemNumber>(*control, L"位置").setValue(40, 0);
        }
        const auto choose = [this](const wchar_t* item) {
            const Component::EffectSettingHeader& header = *window->blocks.at(0)->header;
            chooseInNextMenu(L"設定を保存", item);
            rightClickAt(centreX(header.nameText), centreY(header.nameText));
        };
        choose(L"現在の設定を初期値にする");
        const std::filesystem::path file =
            System::wideToUtf8(System::FileName::expanded(L"%Default%\\時間制御(オブジェクト).effect"));
        EXPECT_TRUE(std::filesystem::exists(file));
        std::shared_ptr<Edit::Object> saved = Edit::EditCommand::createObject(L"時間制御(オブジェクト)", 1, 0);
        ASSERT_TRUE(saved);
        EXPECT_EQ(startOf(*saved), 40.0);
        edit->setFocusObject(control);
        choose(L"初期値を標準に戻す");
        EXPECT_FALSE(std::filesystem::exists(file));
        std::shared_ptr<Edit::Object> standard = Edit::EditCommand::createObject(L"時間制御(オブジェクト)", 2, 0);
        ASSERT_TRUE(standard);
        EXPECT_EQ(startOf(*standard), 0.0);
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*standard, L"位置").pointValue(1), 100.0);
        // The objects keep their values.
        EXPECT_EQ(startOf(*control), 40.0);
        EXPECT_EQ(startOf(*saved), 40.0);
    });
}

// "現在の設定を初期値にする" on a media block keeps the input's values and the output it is shown with:
// the next object of that input comes with the same output and its values.
TEST_F(SettingBlocksTest, SavingTheDefaultsOfAMediaBlockGivesNewObjectsItsOutputToo) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        const auto header = [this] { return window->blocks.at(0)->header.get(); };
        chooseInNextMenu(L"オブジェクトの出力切替", L"基本出力");
        rightClickAt(centreX(header()->nameText), centreY(header()->nameText));
        ASSERT_EQ(std::wstring(object->effects.at(1)->name), L"基本出力");
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            itemOf<Effect::EffectItemNumber>(*object, L"サイズ").setValue(150, 0);
            itemOf<Effect::EffectItemNumber>(*object, L"X").setValue(-25, 0);
        }
        chooseInNextMenu(L"設定を保存", L"現在の設定を初期値にする");
        rightClickAt(centreX(header()->nameText), centreY(header()->nameText));

        std::shared_ptr<Edit::Object> next = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(next);
        ASSERT_EQ(next->effects.size(), 2u);
        EXPECT_EQ(std::wstring(next->effects[1]->name), L"基本出力");
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*next, L"サイズ").pointValue(0), 150.0);
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*next, L"X").pointValue(0), -25.0);
    });
}

TEST_F(SettingBlocksTest, ResettingAMediaBlockBringsBackItsDefaultOutputInTheSameStep) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"").front();
        const Component::EffectSettingHeader* header = window->blocks.at(0)->header.get();
        chooseInNextMenu(L"オブジェクトの出力切替", L"基本出力");
        rightClickAt(centreX(header->nameText), centreY(header->nameText));
        ASSERT_EQ(std::wstring(object->effects.at(1)->name), L"基本出力");
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        header = window->blocks.at(0)->header.get();
        chooseInNextMenu(L"", L"設定を初期化");
        rightClickAt(centreX(header->nameText), centreY(header->nameText));
        EXPECT_EQ(std::wstring(object->effects.at(1)->name), L"標準描画");
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        undo->undo();
        EXPECT_EQ(std::wstring(object->effects.at(1)->name), L"基本出力");
    });
}

// "設定を初期化" on a layer-controlling object gives its layer range the default again; the lane's control
// ranges, which the timeline draws its brackets from, follow at once, and back again with undo and redo.
TEST_F(SettingBlocksTest, ResettingALayerControlMovesTheLanesControlRangeWithItsLayerRange) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> control = Edit::EditCommand::createObject(L"グループ制御", 1, 0);
        ASSERT_TRUE(control);
        edit->setFocusObject(control);
        auto& range = itemOf<Effect::EffectItemInteger>(*control, L"対象レイヤー数");
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            range.value = 3;
            section.refreshLanes = 1;
            edit->currentScene->findLayerLane(1)->rangesDirty = 1;
        }
        const auto reach = [this] {
            const Edit::LayerLane* lane = edit->currentScene->findLayerLane(1);
            return lane && !lane->controlRanges.empty() ? lane->controlRanges.front().layerCount : -1;
        };
        ASSERT_EQ(reach(), 3);
        const Component::EffectSettingHeader* header = window->blocks.at(0)->header.get();
        chooseInNextMenu(L"", L"設定を初期化");
        rightClickAt(centreX(header->nameText), centreY(header->nameText));
        ASSERT_EQ(range.value, 0);
        EXPECT_EQ(reach(), Edit::LayerLane::kAllLayers);
        undo->undo();
        ASSERT_EQ(range.value, 3);
        EXPECT_EQ(reach(), 3);
        undo->redo();
        ASSERT_EQ(range.value, 0);
        EXPECT_EQ(reach(), Edit::LayerLane::kAllLayers);
    });
}

// A block dragged above the block area or below the window scrolls the list by half the distance (the
// "Edit" group's DragAutoScrollRatio, 50).
TEST_F(SettingBlocksTest, ABlockDraggedPastTheTopOrBottomScrollsTheListByHalfTheDistance) {
    runWithWindow([this] {
        foldedFigureWithThreeFilters();
        window->blocks.front()->toggleFoldAll();  // every block open: the list is taller than the window
        ASSERT_EQ(window->blocks.size(), 4u);
        const Component::EffectSettingHeader& header = *window->blocks[1]->header;
        scrollIntoView(header);
        const int position = window->scrollPosition();
        ASSERT_GT(position, 10);
        ASSERT_GT(header.controlRect.height, 0) << "the header is in view";
        namespace T = Ui::Testing;
        const int x = centreX(header.nameText), y = centreY(header.nameText);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        // 20 pixels above the block area: 10 up.
        const int top = window->rect[1] + window->headerHeight();
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, top - 20, T::LeftButton, 0);
        const int afterUp = window->scrollPosition();
        // 30 pixels below the window: 15 down from there.
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, window->rect[1] + window->rect[3] + 30, T::LeftButton,
                          0);
        const int afterDown = window->scrollPosition();
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
        EXPECT_EQ(afterUp, position - 10);
        EXPECT_EQ(afterDown, position + 5);
    });
}

// A scroll ratio edited by hand into the settings file to its largest value: a drag far past either end
// goes all the way to that end of the list, never wrapping round to the other way.
TEST_F(SettingBlocksTest, AHugeScrollRatioFromTheSettingsFileScrollsAHeldBlocksListToItsEnds) {
    runWithWindow([this] {
        foldedFigureWithThreeFilters();
        window->blocks.front()->toggleFoldAll();
        ASSERT_EQ(window->blocks.size(), 4u);
        window->scrollTo(std::numeric_limits<std::int32_t>::max());
        const int last = window->scrollPosition();
        ASSERT_GT(last, 10);
        auto* settings = System::Singleton<Setting::SettingService>::instance();
        ASSERT_NE(settings, nullptr);
        settings->dragAutoScrollRatio = std::numeric_limits<std::int32_t>::max();
        const Component::EffectSettingHeader& header = *window->blocks[1]->header;
        namespace T = Ui::Testing;
        struct Case {
            int from, pointerY, expected;
        };
        const int top = window->rect[1] + window->headerHeight(), bottom = window->rect[1] + window->rect[3];
        for (const Case& c :
             std::vector<Case>{{0, bottom + 300, last}, {0, bottom + 4000, last}, {last, top - 300, 0}}) {
            SCOPED_TRACE(c.pointerY);
            scrollIntoView(header);
            const int x = centreX(header.nameText), y = centreY(header.nameText);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            window->scrollTo(c.from);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, c.pointerY, T::LeftButton, 0);
            const int after = window->scrollPosition();
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, c.pointerY, T::LeftButton, 0);
            EXPECT_EQ(after, c.expected);
        }
        settings->dragAutoScrollRatio = 50;
    });
}

// "以降をコピー" keeps the effects themselves: a change made to one of them before the paste is pasted too.
TEST_F(SettingBlocksTest, CopyingTheRestSharesTheEffectsSoALaterChangeIsPastedToo) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = foldedFigureWithThreeFilters();
        Edit::EditCommand::setEffect(object, L"単色化", nullptr, false);
        ASSERT_EQ(window->blocks.size(), 5u);
        const auto choose = [&](std::size_t block, const wchar_t* item) {
            const Component::EffectSettingHeader& header = *window->blocks.at(block)->header;
            chooseInNextMenu(L"", item);
            rightClickAt(centreX(header.nameText), centreY(header.nameText));
        };
        choose(2, L"以降をコピー");
        ASSERT_EQ(window->clipboard.size(), 3u);
        Effect::EffectBase& blur = *object->effects.at(3);
        ASSERT_EQ(std::wstring(blur.name), L"ぼかし");
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            blur.findItem(L"範囲")->to<Effect::EffectItemNumber>().setValue(42, 0);
        }
        choose(1, L"貼り付け");
        EXPECT_EQ(filterNames(*object), (std::vector<std::wstring>{L"ぼかし", L"モザイク", L"単色化", L"反転",
                                                                   L"ぼかし", L"モザイク", L"単色化"}));
        Effect::EffectBase& pasted = *object->effects.at(2);
        ASSERT_EQ(std::wstring(pasted.name), L"ぼかし");
        EXPECT_NE(&pasted, &blur);
        EXPECT_EQ(pasted.findItem(L"範囲")->to<Effect::EffectItemNumber>().pointValue(0), 42.0);
    });
}

// A pasted filter is a new effect with the copied values: it starts switched on and open, whatever the
// flags of the filter it was copied from.
TEST_F(SettingBlocksTest, APastedFilterTakesTheValuesButStartsOnAndOpen) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = foldedFigureWithThreeFilters();
        Effect::EffectBase& blur = *object->effects.at(3);
        ASSERT_EQ(std::wstring(blur.name), L"ぼかし");
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            blur.findItem(L"範囲")->to<Effect::EffectItemNumber>().setValue(42, 0);
            blur.disable = 1;
        }
        ASSERT_EQ(blur.displayHide, 1);
        const auto choose = [&](std::size_t block, const wchar_t* item) {
            const Component::EffectSettingHeader& header = *window->blocks.at(block)->header;
            chooseInNextMenu(L"", item);
            rightClickAt(centreX(header.nameText), centreY(header.nameText));
        };
        for (const wchar_t* command : {L"コピー", L"以降をコピー"}) {
            SCOPED_TRACE(System::wideToUtf8(command));
            const std::size_t count = object->effects.size();
            const auto at = static_cast<std::size_t>(
                std::find_if(object->effects.begin(), object->effects.end(),
                             [&](const std::shared_ptr<Effect::EffectBase>& e) { return e.get() == &blur; }) -
                object->effects.begin());
            choose(at - 1, command);
            choose(1, L"貼り付け");
            ASSERT_GT(object->effects.size(), count);
            Effect::EffectBase& pasted = *object->effects.at(2);
            ASSERT_EQ(std::wstring(pasted.name), L"ぼかし");
            EXPECT_NE(&pasted, &blur);
            EXPECT_EQ(pasted.findItem(L"範囲")->to<Effect::EffectItemNumber>().pointValue(0), 42.0);
            EXPECT_EQ(pasted.disable, 0);
            EXPECT_EQ(pasted.displayHide, 0);
            EXPECT_EQ(blur.disable, 1);
        }
    });
}

// While a block is held the pointer tells whether it can move: a filter next to another filter can, the
// object's own block and an only filter cannot.
TEST_F(SettingBlocksTest, TheCursorOfAHeldBlockTellsWhetherItCanMove) {
    runWithWindow([this] {
        foldedFigureWithThreeFilters();
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        ASSERT_NE(dispatcher, nullptr);
        namespace T = Ui::Testing;
        const auto heldCursor = [&](std::size_t block) {
            const Component::EffectSettingHeader& header = *window->blocks.at(block)->header;
            const int x = header.nameText.controlRect.left + 4, y = centreY(header.nameText);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, 0, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            const Window::CursorResource* shown = dispatcher->cursor.requestedCursor;
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, 0, 0);
            return shown;
        };
        EXPECT_EQ(heldCursor(2), &Window::CursorResource::moveVertical);
        EXPECT_EQ(heldCursor(0), &Window::CursorResource::no);
        std::shared_ptr<Edit::Object> single = Edit::EditCommand::createObject(L"図形", 3, 0);
        Edit::EditCommand::setEffect(single, L"反転", nullptr, false);
        edit->setFocusObject(single);
        window->blocks.front()->toggleFoldAll();
        EXPECT_EQ(heldCursor(1), &Window::CursorResource::no);
    });
}

// The block menu greys what a block cannot do: the object's own block is neither removed, cut nor copied,
// and nothing is pasted from an empty clipboard; a filter's block offers all of them. Cutting the rest moves
// the effects themselves into the clipboard in one step, and a paste onto an object with a midpoint gives
// the pasted filter's values one point per section point.
TEST_F(SettingBlocksTest, TheBlockMenuGreysWhatTheBlockCannotDoAndCutsTheRestAsOneStep) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = foldedFigureWithThreeFilters();
        ASSERT_EQ(window->blocks.size(), 4u);
        window->clipboard.clear();
        const auto enabledItems = [&](std::size_t block) {
            std::map<std::wstring, bool> enabled;
            Window::PopupMenu::setTracker([&](const Window::PopupMenu& menu, Window::MenuPoint) -> std::uint32_t {
                for (const Window::MenuEntry& entry : menu.model().entries)
                    if (entry.id) enabled[entry.text] = entry.enabled;
                return 0;
            });
            const Component::EffectSettingHeader& header = *window->blocks.at(block)->header;
            rightClickAt(centreX(header.nameText), centreY(header.nameText));
            return enabled;
        };
        using Enabled = std::map<std::wstring, bool>;
        const auto pick = [](const Enabled& all) {
            Enabled some;
            for (const wchar_t* text :
                 {L"フィルタ効果を削除", L"切り取り", L"コピー", L"貼り付け", L"以降を切り取り", L"以降をコピー"})
                if (all.count(text)) some[text] = all.at(text);
            return some;
        };
        EXPECT_EQ(pick(enabledItems(0)), (Enabled{{L"フィルタ効果を削除", false},
                                                  {L"切り取り", false},
                                                  {L"コピー", false},
                                                  {L"貼り付け", false},
                                                  {L"以降を切り取り", false},
                                                  {L"以降をコピー", false}}));
        EXPECT_EQ(pick(enabledItems(1)), (Enabled{{L"フィルタ効果を削除", true},
                                                  {L"切り取り", true},
                                                  {L"コピー", true},
                                                  {L"貼り付け", false},
                                                  {L"以降を切り取り", true},
                                                  {L"以降をコピー", true}}));
        // 以降を切り取り on ぼかし: it and モザイク leave in one step and are the clipboard's.
        Effect::EffectBase* blur = object->effects.at(3).get();
        blur->findItem(L"範囲")->to<Effect::EffectItemNumber>().chooseMovement(
            *Effect::EffectService::instance()->linearSpeed->movement, object->getObjectFrames());
        Effect::EffectBase* mosaic = object->effects.at(4).get();
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        const Component::EffectSettingHeader& header = *window->blocks.at(2)->header;
        chooseInNextMenu(L"", L"以降を切り取り");
        rightClickAt(centreX(header.nameText), centreY(header.nameText));
        EXPECT_EQ(filterNames(*object), std::vector<std::wstring>{L"反転"});
        ASSERT_EQ(window->clipboard.size(), 2u);
        EXPECT_EQ(window->clipboard[0].get(), blur);
        EXPECT_EQ(window->clipboard[1].get(), mosaic);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
        EXPECT_TRUE(pick(enabledItems(0)).at(L"貼り付け"));
        undo->undo();
        EXPECT_EQ(filterNames(*object), (std::vector<std::wstring>{L"反転", L"ぼかし", L"モザイク"}));
        // Pasted onto a figure with a midpoint: ぼかし's moving 範囲 gets a point for each section point.
        std::shared_ptr<Edit::Object> target = focusedFigureWithAMidpoint();
        ASSERT_FALSE(window->blocks.empty());
        window->blocks.front()->pasteEffect(nullptr);
        ASSERT_EQ(filterNames(*target), (std::vector<std::wstring>{L"ぼかし", L"モザイク"}));
        EXPECT_EQ(itemOf<Effect::EffectItemNumber>(*target, L"範囲").values().size(), 3u);
    });
}

// エイリアスを作成 saves the whole object from its own block and only the filter from a filter's block.
TEST_F(SettingBlocksTest, TheBlockMenusAliasIsTheWholeObjectOnTheFirstBlockAndTheEffectElsewhere) {
    runWithWindow([this] {
        foldedFigureWithThreeFilters();
        ASSERT_EQ(window->blocks.size(), 4u);
        Ui::Testing::takeDialogs();
        for (const std::size_t block : {0u, 2u}) {
            Ui::Testing::scriptDialogAnswer([](Ui::ControlHandle) { Ui::Testing::pressKey(Ui::VirtualKey::Escape); });
            const Component::EffectSettingHeader& header = *window->blocks.at(block)->header;
            chooseInNextMenu(L"", L"エイリアスを作成");
            rightClickAt(centreX(header.nameText), centreY(header.nameText));
        }
        const std::vector<std::wstring> titles = Ui::Testing::takeDialogs();
        EXPECT_EQ(titles, (std::vector<std::wstring>{L"エイリアスを作成 - 全体", L"エイリアスを作成 - ぼかし"}));
    });
}

// A partial filter's object takes the filters it runs over the frame from the block's menu, the keys
// (which a filter object does not offer) among them.
TEST_F(SettingBlocksTest, APartialFilterTakesFiltersFromItsBlockMenu) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"部分フィルタ", L"").front();
        const Component::EffectSettingHeader& header = *window->blocks[0]->header;
        scrollIntoView(*window->blocks[0]);
        chooseInNextMenu(L"フィルタ効果を追加", L"ぼかし");
        rightClickAt(centreX(header.nameText), centreY(header.nameText));
        EXPECT_TRUE(menuHas(L"フィルタ効果を追加", L"クロマキー"));
        EXPECT_EQ(filterNames(*object), std::vector<std::wstring>{L"ぼかし"});
        EXPECT_EQ(std::wstring(object->effects.front()->name), L"部分フィルタ");
    });
}

// The block menu as the window system shows it, from a right click on a header's name: its entries in
// order, and after them the window's own menu; a media block adds the input and output switches. Its fold
// item folds every block while one is open and opens them all when none is, with no undo step.
TEST_F(SettingBlocksTest, TheBlockMenuShowsItsEntriesInOrderAndItsFoldItemFoldsOrOpensEveryBlock) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = foldedFigureWithThreeFilters();
        ASSERT_EQ(window->blocks.size(), 4u);
        namespace T = Ui::Testing;
        // "-" stands for a separator; a sub-menu's text ends in "/".
        const auto shownTexts = [](const Ui::MenuItems& items) {
            std::vector<std::wstring> texts;
            for (const Ui::MenuItem& item : items) {
                if (item.kind == Ui::MenuItem::Kind::Separator)
                    texts.push_back(L"-");
                else
                    texts.push_back(item.kind == Ui::MenuItem::Kind::SubMenu ? item.text + L"/" : item.text);
            }
            return texts;
        };
        // The menu of the block, and the top-level entry whose text is leaf chosen (none when empty).
        const auto rightClick = [&](std::size_t block, const std::wstring& leaf) {
            Ui::MenuItems shown;
            T::scriptPopupMenuChoice([&shown, leaf](const Ui::MenuItems& items) -> std::uint32_t {
                shown = items;
                for (const Ui::MenuItem& item : items)
                    if (!leaf.empty() && item.text == leaf) return item.id;
                return 0;
            });
            const Component::EffectSettingHeader& header = *window->blocks.at(block)->header;
            const int x = header.nameText.controlRect.left + 4, y = centreY(header.nameText);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::RightButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::RightButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
            return shown;
        };
        using Texts = std::vector<std::wstring>;
        const Texts head{L"フィルタ効果を追加/", L"フィルタ効果を削除", L"-", L"切り取り", L"コピー", L"貼り付け", L"-",
                         L"以降を切り取り",      L"以降をコピー",       L"-"};
        const Texts switches{L"オブジェクトの入力切替/", L"オブジェクトの出力切替/", L"-"};
        const Texts tail{
            L"設定を初期化", L"設定を保存/", L"-", L"エイリアスを作成", L"-", L"全ての項目を折りたたみ/展開", L"-"};
        Texts windowMenu;
        {
            Window::PopupMenu own;
            window->fillWindowMenu(own);
            for (const Window::MenuEntry& entry : own.model().entries)
                windowMenu.push_back(entry.type == Window::MenuEntry::Type::kSeparator ? L"-"
                                     : entry.subMenu                                   ? entry.text + L"/"
                                                                                       : entry.text);
        }
        ASSERT_FALSE(windowMenu.empty());
        const auto joined = [](std::initializer_list<const Texts*> parts) {
            Texts all;
            for (const Texts* part : parts) all.insert(all.end(), part->begin(), part->end());
            return all;
        };
        const Ui::MenuItems media = rightClick(0, L"");
        EXPECT_EQ(shownTexts(media), joined({&head, &switches, &tail, &windowMenu}));
        const Ui::MenuItems filter = rightClick(2, L"");
        EXPECT_EQ(shownTexts(filter), joined({&head, &tail, &windowMenu}));
        const auto save = std::find_if(filter.begin(), filter.end(),
                                       [](const Ui::MenuItem& item) { return item.text == L"設定を保存"; });
        ASSERT_NE(save, filter.end());
        EXPECT_EQ(shownTexts(save->children), (Texts{L"現在の設定を初期値にする", L"-", L"初期値を標準に戻す"}));

        // One block open: the item folds them all; then, none open, it opens them all.
        window->blocks.at(2)->toggleFold();
        ASSERT_FALSE(window->blocks.at(2)->itemControls.empty());
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        const auto foldedFlags = [&] {
            std::vector<int> flags;
            for (const auto& effect : object->effects) flags.push_back(effect->displayHide ? 1 : 0);
            return flags;
        };
        const std::vector<int> allFolded(object->effects.size(), 1), allOpen(object->effects.size(), 0);
        rightClick(1, L"全ての項目を折りたたみ/展開");
        EXPECT_EQ(foldedFlags(), allFolded);
        for (const auto& block : window->blocks) EXPECT_TRUE(block->itemControls.empty());
        rightClick(3, L"全ての項目を折りたたみ/展開");
        EXPECT_EQ(foldedFlags(), allOpen);
        for (const auto& block : window->blocks) EXPECT_FALSE(block->itemControls.empty());
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);

        // Every block folded by its own button, the figure's output folding with its input's block: the
        // list shows nothing open, so the item opens them all at once.
        for (std::size_t i = 0; i < window->blocks.size(); ++i) {
            const Control::IconButtonControl& fold = window->blocks[i]->header->foldButton;
            scrollIntoView(*window->blocks[i]->header);
            const int x = centreX(fold), y = centreY(fold);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        }
        for (const auto& block : window->blocks) {
            EXPECT_TRUE(block->effect->displayHide);
            EXPECT_TRUE(block->itemControls.empty());
        }
        window->scrollTo(0);
        rightClick(1, L"全ての項目を折りたたみ/展開");
        EXPECT_EQ(foldedFlags(), allOpen);
        for (const auto& block : window->blocks) EXPECT_FALSE(block->itemControls.empty());
    });
}

// Each clipboard command and the reset log their line at the command's place.
TEST_F(SettingBlocksTest, TheClipboardCommandsAndTheResetLogTheirLines) {
    runWithWindow([this] {
        foldedFigureWithThreeFilters();
        ::Test::LogCapture log;
        const struct {
            std::size_t block;
            const wchar_t* item;
            const char* place;
            const char* message;
        } cases[] = {
            {2, L"コピー", "Component::EffectSetting::copyEffect", "copy effect"},
            {1, L"貼り付け", "Component::EffectSetting::pasteEffect", "paste effect"},
            {2, L"以降をコピー", "Component::EffectSetting::copyAfterEffect", "copy after effect"},
            {2, L"切り取り", "Component::EffectSetting::cutEffect", "cut effect"},
            {2, L"以降を切り取り", "Component::EffectSetting::cutAfterEffect", "cut after effect"},
            {1, L"設定を初期化", "Component::EffectSetting::setDefaultSetting", "initialize effect [ぼかし]"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.place);
            log.clear();
            const Component::EffectSettingHeader& header = *window->blocks.at(c.block)->header;
            chooseInNextMenu(L"", c.item);
            rightClickAt(centreX(header.nameText), centreY(header.nameText));
            std::vector<std::pair<std::string, std::string>> lines;
            for (const ::Test::LogEntry& entry : log.ofType("INFO"))
                if (entry.place.rfind("Component::EffectSetting::", 0) == 0)
                    lines.emplace_back(entry.place, entry.message);
            EXPECT_EQ(lines, (std::vector<std::pair<std::string, std::string>>{{c.place, c.message}}));
        }
    });
}

// A default file that cannot be written or removed (a folder stands in its place): each command shows its
// error, the folder stays, and the block's next command still works.
TEST_F(SettingBlocksTest, ADefaultFileThatCannotBeWrittenOrRemovedIsReportedAndTheEditorGoesOn) {
    runWithWindow([this] {
        std::shared_ptr<Edit::Object> object = foldedFigureWithThreeFilters();
        const std::filesystem::path file = System::wideToUtf8(System::FileName::expanded(L"%Default%\\反転.effect"));
        std::filesystem::create_directories(file / "inner");
        Ui::Testing::takeMessageBoxes();
        const auto choose = [this](const std::wstring& under, const wchar_t* item) {
            const Component::EffectSettingHeader& header = *window->blocks.at(1)->header;
            chooseInNextMenu(under, item);
            rightClickAt(centreX(header.nameText), centreY(header.nameText));
        };
        for (const auto& [item, error] : {std::pair{L"現在の設定を初期値にする", L"failed to open file."},
                                          std::pair{L"初期値を標準に戻す", L"failed to delete file."}}) {
            SCOPED_TRACE(System::wideToUtf8(item));
            choose(L"設定を保存", item);
            const std::vector<Ui::Testing::MessageBoxRecord> boxes = Ui::Testing::takeMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].request.text.find(error), std::wstring::npos);
            EXPECT_TRUE(std::filesystem::is_directory(file / "inner"));
        }
        choose(L"", L"コピー");
        choose(L"", L"貼り付け");
        EXPECT_EQ(filterNames(*object), (std::vector<std::wstring>{L"反転", L"反転", L"ぼかし", L"モザイク"}));
        EXPECT_TRUE(Ui::Testing::takeMessageBoxes().empty());
        std::filesystem::remove_all(file);
    });
}

// The speed cell applies what is typed as it is typed, and the movie fits its length to each speed on the
// way ("-10" stretches it to 600 frames, "-100" brings it back to 60). One undo gives back the speed and the
// length from before the typing, not a length from midway.
TEST_F(SettingBlocksTest, UndoOfASpeedTypedIntoAMovieGivesBackItsLengthFromBeforeTheTyping) {
    runWithWindow([this] {
        Fixture::AviStreams streams;
        streams.videoFormat = Fixture::bitmapHeader(4, 4, 24, 0);
        streams.rate = 30;
        for (int i = 0; i < 60; ++i) streams.frames.push_back(std::string(48, char(i)));
        const std::shared_ptr<Edit::Object> object = focusedMovie(streams, "two-seconds.avi");
        ASSERT_TRUE(object);
        ASSERT_EQ(object->end - object->start + 1, 60) << "fitted to the file as it was chosen";
        auto& speed = itemOf<Effect::EffectItemNumber>(*object, L"再生速度");
        auto* cell = row<Component::EffectItemNumberControl>(L"再生速度");
        ASSERT_NE(cell, nullptr);
        namespace T = Ui::Testing;
        scrollIntoView(*cell);
        const int x = centreX(cell->startCell.face), y = centreY(cell->startCell.face);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
        ASSERT_TRUE(cell->startCell.edit.visible);
        std::vector<std::pair<int, std::wstring>> keys(3, {0x01000003, L"\b"});  // Backspace over "100"
        for (const wchar_t c : std::wstring(L"-100")) keys.push_back({c, std::wstring(1, c)});
        keys.push_back({0x01000004, L"\r"});  // Return
        std::vector<std::int32_t> lengths;
        for (const auto& [key, text] : keys) {
            T::sendKeyEvent(mainWindow, true, key, 0, text, false);
            Ui::processPendingMessages();
            T::sendKeyEvent(mainWindow, false, key, 0, text, false);
            Ui::processPendingMessages();
            lengths.push_back(object->end - object->start + 1);
        }
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, 1, 1, T::NoButton, 0);
        EXPECT_DOUBLE_EQ(speed.pointValue(0), -100);
        ASSERT_EQ(object->end - object->start + 1, 60);
        ASSERT_NE(std::find(lengths.begin(), lengths.end(), 600), lengths.end()) << "-10 % on the way";

        undo->undo();
        EXPECT_DOUBLE_EQ(speed.pointValue(0), 100);
        EXPECT_EQ(object->end - object->start + 1, 60);
        undo->redo();
        EXPECT_DOUBLE_EQ(speed.pointValue(0), -100);
        EXPECT_EQ(object->end - object->start + 1, 60);
    });
}

// With a language loaded a header names each effect as its own section translates it, not as the effect
// table does; clipping turned on turns camera control off in the same step; a block with nothing to fold
// keeps its fold flag and its enable check still switches the effect in one step.
TEST_F(SettingBlocksTest, HeaderNamesTranslateInTheirOwnSectionAndClippingOnTurnsCameraOff) {
    runWithWindow([this] {
        ::Test::TranslationEntries names;
        ASSERT_NE(names.service(), nullptr);
        names.addInSection(L"反転", L"反転", L"Flip");
        names.addInSection(L"標準描画", L"標準描画", L"Standard");
        names.add(&Translate::TranslateService::effectTable, L"反転", L"Mirror");
        names.activate();
        std::shared_ptr<Edit::Object> object = makeSelected(1, L"図形", L"反転").front();
        ASSERT_GE(window->blocks.size(), 2u);
        const std::wstring media = window->blocks[0]->header->nameText.text;
        EXPECT_EQ(media.substr(media.find(L" [")), L" [Standard]");
        EXPECT_EQ(window->blocks[1]->header->nameText.text, L"Flip");
        Translate::translationActive = false;

        const auto header = [this]() -> Component::EffectSettingHeader& { return *window->blocks.front()->header; };
        ASSERT_EQ(object->camera, 1);
        ASSERT_EQ(object->clipping, 0);
        clickCheck(mainWindow, *header().clippingCheck);
        EXPECT_EQ(object->clipping, 1);
        EXPECT_EQ(object->camera, 0);
        EXPECT_FALSE(header().cameraCheck->isChecked);
        undo->undo();
        EXPECT_EQ(object->clipping, 0);
        EXPECT_EQ(object->camera, 1);
        EXPECT_TRUE(header().cameraCheck->isChecked);

        std::shared_ptr<Edit::Object> filters = Edit::EditCommand::createObject(L"フィルタオブジェクト", 3, 0);
        ASSERT_TRUE(filters);
        edit->setFocusObject(filters);
        const std::size_t steps = edit->currentScene->undoHistory.steps.size();
        clickCheck(mainWindow, header().foldButton);
        EXPECT_EQ(filters->effects.front()->displayHide, 0);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps);
        clickCheck(mainWindow, *header().enableCheck);
        EXPECT_EQ(filters->effects.front()->disable, 1);
        EXPECT_EQ(edit->currentScene->undoHistory.steps.size(), steps + 1);
    });
}

}  // namespace

// A filter copied from an object without midpoints and pasted onto one with a midpoint gets a value for
// each of that object's points, so that its rows and its drawing can reach every section.
TEST_F(SettingBlocksTest, APastedFilterTakesAValueForEachPointOfItsNewObject) {
    runWithWindow([this] {
        const std::vector<std::shared_ptr<Edit::Object>> objects = makeSelected(2, L"図形", L"モザイク");
        ASSERT_EQ(objects.size(), 2u);
        const std::shared_ptr<Edit::Object> target = objects[1];
        Edit::EditCommand::createSection(target, target->start + (target->end - target->start) / 2);
        ASSERT_EQ(target->sections.size(), 1u);
        const auto sizeOf = [](const Edit::Object& object, std::size_t effect) -> Effect::EffectItemNumber* {
            if (effect >= object.effects.size()) return nullptr;
            for (Effect::EffectItem* item : object.effects[effect]->items)
                if (item && item->name == L"サイズ") return dynamic_cast<Effect::EffectItemNumber*>(item);
            return nullptr;
        };
        // The copied size moves in a line: one value for each of its object's two points.
        Effect::EffectItemNumber* copied = sizeOf(*objects[0], 2);
        ASSERT_NE(copied, nullptr);
        const Effect::MovementDefine& linear = Effect::EffectService::instance()->findMovement(L"直線移動");
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            copied->setMovement(*linear.movement, objects[0]->getObjectFrames());
        }
        ASSERT_EQ(copied->values().size(), 2u);
        const auto choose = [&](std::size_t block, const wchar_t* item) {
            ASSERT_LT(block, window->blocks.size());
            const Component::EffectSettingHeader& header = *window->blocks[block]->header;
            chooseInNextMenu(L"", item);
            rightClickAt(centreX(header.nameText), centreY(header.nameText));
        };
        // Folded, so that each block's header shows in the window.
        edit->setFocusObject(objects[0]);
        ASSERT_EQ(window->blocks.size(), 2u);
        window->blocks.front()->toggleFoldAll();
        choose(1, L"コピー");
        ASSERT_EQ(window->clipboard.size(), 1u);
        edit->setFocusObject(target);
        ASSERT_EQ(window->blocks.size(), 2u);
        window->blocks.front()->toggleFoldAll();
        choose(1, L"貼り付け");
        ASSERT_EQ(filterNames(*target), (std::vector<std::wstring>{L"モザイク", L"モザイク"}));
        // The pasted one, before the filter that was there: linear too, with a value for each of three points.
        ASSERT_NE(sizeOf(*target, 2), nullptr);
        EXPECT_EQ(sizeOf(*target, 2)->movement(), linear.movement.get());
        EXPECT_EQ(sizeOf(*target, 2)->values().size(), 3u);
    });
}
