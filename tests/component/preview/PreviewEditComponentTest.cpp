// The edit preview in the installed program: the frames it asks the real render workers for (the newest
// of a burst, nothing while hidden or while the edit scene plays), the frame and level it shows, the wheel,
// the files dropped on it through the main window's drop target, the player bar's buttons, the zoom and
// volume buttons, the option menu's dialogs, the level meter's scale, an edit during playback and the
// playback's sound through the installed output.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PreviewEditProgramFixture.h"
#include "component/EditComponent.h"
#include "edit/EditOptions.h"
#include "edit/LayerObjectManager.h"
#include "edit/UpdateSection.h"
#include "edit/ViewOptions.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/EditDialogs.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemNumber.h"
#include "menu/DialogHelpers.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Menu.h"
#include "platform/zip/ZipWriter.h"
#include "plugin/AviFixture.h"
#include "plugin/ModuleService.h"
#include "plugin/OutputService.h"
#include "render/XAudio2Service.h"
#include "support/LogCapture.h"
#include "support/ProgramState.h"
#include "system/ApplicationFlags.h"
#include "system/EventService.h"
#include "system/SettingService.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"
#include "window/control/ScrollBarControl.h"
#include "window/dialog/DialogItemListView.h"

namespace {

using PreviewTest::PreviewProgram;
namespace Testing = Platform::Ui::Testing;

std::string smallAvi(bool sound = false) {
    Fixture::AviStreams s;
    s.videoFormat = Fixture::bitmapHeader(4, 4, 32, 0);
    s.rate = 30;
    for (int i = 0; i < 3; ++i) s.frames.push_back(std::string(4 * 4 * 4, char(0x40 * i)));
    if (sound) Fixture::addSilentSecond(s);
    return Fixture::avi(s, Fixture::AviIndex::RelativeIdx1);
}

class PreviewEditTest : public PreviewProgram {
protected:
    // A right click with the window system's own events in the middle of the picture (its menu opens).
    void rightClickPicture() {
        const int x = previewX(), y = previewY();
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
        settle();
    }
    // Chooses the entry of the preview's right-click "オプション" sub-menu with that label, by a real right
    // click on the picture: whether the entry was checked before, nothing when the menu had no such entry.
    std::optional<bool> chooseOptionItem(const std::wstring& label) {
        namespace Ui = Platform::Ui;
        std::optional<bool> checked;
        Testing::scriptPopupMenuChoice([label, &checked](const Ui::MenuItems& items) -> std::uint32_t {
            for (const Ui::MenuItem& item : items)
                if (item.text == L"オプション")
                    for (const Ui::MenuItem& child : item.children)
                        if (child.text == label) {
                            checked = child.checked;
                            return child.id;
                        }
            return 0;
        });
        rightClickPicture();
        return checked;
    }
    // The kind-1 frames shown from now on, in order.
    void recordShownFrames() {
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        events->addListener(events->renderVideoHandlers, &listener, [this](int kind, int frame) {
            if (kind == 1) shown.push_back(frame);
        });
    }
    void stopRecording() { System::Singleton<Event::EventService>::instance()->unregisterInstance(&listener); }
    // A figure at the start of layer 0 that makes the scene the given number of frames long.
    bool figureOfLength(std::int32_t frames) {
        const std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", 0, 0);
        if (!object) return false;
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.scene->setObjectLength(*object, frames);
        section.refreshLanes = 1;
        section.notifyObjectUpdated = 1;
        return true;
    }
    // A click of the mouse on a button of the player bar, through the main window.
    void clickPlayerButton(int button) {
        const Window::ControlRect& r = preview->playerBar.buttons[button]->controlRect;
        const int x = r.left + r.width / 2, y = r.top + r.height / 2;
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::LeftButton, 0);
        settle();
    }
    bool drop(const std::vector<std::wstring>& paths) {
        std::vector<std::wstring> list;
        for (const std::wstring& path : paths) list.push_back(fileUrl(path));
        Testing::dragEnter(mainWindow, list, previewX(), previewY());
        return Testing::dragDrop(mainWindow, list, previewX(), previewY()).accepted;
    }

    Event::EventInstance listener;
    std::vector<int> shown;
};

TEST_F(PreviewEditTest, ABurstOfCursorMovesShowsTheLastFrameAndHiddenOrPlayingAsksForNothing) {
    runWithPreview([this] {
        Edit::EditCommand::createObject(L"図形", 0, 0);
        Edit::EditCommand::createObject(L"図形", 0, 200);
        settle();
        recordShownFrames();
        // The walk thread is held busy through the burst, as a slow frame would hold it: each queued
        // request gives way to the newer one, so only the last move is rendered.
        std::promise<void> gate;
        render->video().walkThread().postUntagged([wait = gate.get_future().share()] { wait.wait(); });
        for (int frame = 1; frame <= 40; ++frame) edit->setCurrentFrame(frame);
        gate.set_value();
        settle();
        EXPECT_EQ(shown, (std::vector<int>{40}));
        // With the worker free, some moves may get through first; the newest still comes last.
        shown.clear();
        for (int frame = 1; frame <= 40; ++frame) edit->setCurrentFrame(frame);
        settle();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), 40);
        // The frame reached the pane at the scene's size.
        ASSERT_TRUE(preview->preview.bitmap());
        EXPECT_EQ(preview->preview.bitmap()->width(), static_cast<std::uint32_t>(scene().width));

        shown.clear();
        preview->setVisible(false);
        edit->setCurrentFrame(10);
        settle();
        EXPECT_TRUE(shown.empty());
        preview->setVisible(true);
        settle();
        EXPECT_EQ(shown, (std::vector<int>{10}));  // shown again: the cursor frame at once

        // While the edit scene plays the player feeds the window.
        shown.clear();
        scene().playMode = 3;
        scene().playing.store(1);
        preview->requestRenderFrame(12);
        settle();
        scene().playing.store(0);
        EXPECT_TRUE(shown.empty());
        stopRecording();
    });
}

// A cursor move is one frame to render, not two: the object setting window's section notice that comes
// with every move asks for nothing more. A move of its cursor to another section point, which leaves the
// scene's cursor where it is, renders that frame again.
TEST_F(PreviewEditTest, ACursorMoveRendersOnceAndANewSettingPointRendersAgain) {
    runWithPreview([this] {
        const auto object = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(object);
        Edit::EditCommand::createSection(object, 30);
        ASSERT_EQ(object->getSectionPointCount(), 1);
        edit->setFocusObject(object);
        settle();
        recordShownFrames();
        for (int frame = 1; frame <= 5; ++frame) {
            edit->setCurrentFrame(frame);
            settle();
        }
        EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5}));
        // Section 1 begins at the midpoint: the setting window moves there, the scene's cursor stays.
        shown.clear();
        edit->setFocusSection(object, 1);
        settle();
        EXPECT_EQ(scene().getCursorFrame(), 5);
        EXPECT_EQ(shown, (std::vector<int>{5}));
        stopRecording();
    });
}

// The preview's menu carries the shared object entries for a selection, each running its command when
// chosen; a right click on an empty part of the picture keeps the selection as it is.
TEST_F(PreviewEditTest, MenuOffersTheSharedEditAndGroupEntries) {
    runWithPreview([this] {
        const auto first = Edit::EditCommand::createObject(L"図形", 0, 0);
        const auto second = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(first && second);
        edit->selectObject(first, true);
        edit->selectObject(second, true);
        settle();
        std::vector<std::wstring> shown;
        Testing::scriptPopupMenuChoice([&shown](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            std::uint32_t id = 0;
            for (const Platform::Ui::MenuItem& item : items) {
                if (item.kind != Platform::Ui::MenuItem::Kind::Command) continue;
                if (item.text.find(L"グループ") == 0 || item.text == L"切り取り" || item.text == L"コピー" ||
                    item.text == L"貼り付け" || item.text == L"削除" || item.text == L"複製")
                    shown.push_back((item.enabled ? L"+" : L"-") + item.text);
                if (item.text == L"グループ化") id = item.id;
            }
            return id;
        });
        const int x = preview->preview.controlRect.left + 2, y = preview->preview.controlRect.top + 2;
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"+切り取り", L"+コピー", L"-貼り付け", L"+削除", L"+複製",
                                                    L"+グループ化", L"-グループ解除"}));
        EXPECT_TRUE(first->group && first->group == second->group);
    });
}

// The preview's point entries follow the cursor frame over the selection: adding where a point may stand,
// removing where a point 1..k stands exactly and a section from there on has room for a point; each chosen
// entry changes the selected objects at the cursor.
TEST_F(PreviewEditTest, ThePointEntriesFollowTheCursorFrameAndChangeTheSelectedObjects) {
    runWithPreview([this] {
        const auto first = Edit::EditCommand::createObject(L"図形", 0, 0);
        const auto second = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(first && second);
        Edit::EditCommand::createSection(first, 30);
        edit->selectObject(first, true);
        edit->selectObject(second, true);
        // "+text" or "-text" for the two point entries of a right click at the cursor frame, choosing one.
        const auto pointEntries = [this](std::int32_t frame, const std::wstring& choose) {
            edit->setCurrentFrame(frame);
            settle();
            std::vector<std::wstring> shown;
            Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
                std::uint32_t id = 0;
                for (const Platform::Ui::MenuItem& item : items) {
                    if (item.kind != Platform::Ui::MenuItem::Kind::Command || item.text.find(L"中間点") != 0) continue;
                    shown.push_back((item.enabled ? L"+" : L"-") + item.text);
                    if (item.text == choose && item.enabled) id = item.id;
                }
                return id;
            });
            const int x = preview->preview.controlRect.left + 2, y = preview->preview.controlRect.top + 2;
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
            settle();
            return shown;
        };
        using Entries = std::vector<std::wstring>;
        // On the start neither applies: no point may stand there, and the start is no point that can go.
        EXPECT_EQ(pointEntries(0, L""), (Entries{L"-中間点を追加", L"-中間点を削除"}));
        // On the first object's point: the second object may still take one there.
        EXPECT_EQ(pointEntries(30, L""), (Entries{L"+中間点を追加", L"+中間点を削除"}));
        EXPECT_EQ(pointEntries(30, L"中間点を削除"), (Entries{L"+中間点を追加", L"+中間点を削除"}));
        EXPECT_TRUE(first->sections.empty());
        EXPECT_EQ(pointEntries(20, L"中間点を追加"), (Entries{L"+中間点を追加", L"-中間点を削除"}));
        EXPECT_EQ(first->sections, (std::vector<std::int32_t>{20}));
        EXPECT_EQ(second->sections, (std::vector<std::int32_t>{20}));
        // Past both objects nothing applies.
        EXPECT_EQ(pointEntries(500, L""), (Entries{L"-中間点を追加", L"-中間点を削除"}));
        // Points at 1 and 2 of an object 0..3: every section is one frame long, so the points there are
        // offered neither for adding nor for removal.
        const auto packed = Edit::EditCommand::createObject(L"図形", 2, 0);
        ASSERT_TRUE(packed);
        Edit::EditCommand::createSection(packed, 1);
        Edit::EditCommand::createSection(packed, 2);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.scene->setObjectLength(*packed, 4);
            section.refreshLanes = 1;
        }
        ASSERT_EQ(packed->sections, (std::vector<std::int32_t>{1, 2}));
        ASSERT_EQ(packed->end, 3);
        edit->clearSelection(true);
        edit->selectObject(packed, true);
        EXPECT_EQ(pointEntries(1, L"中間点を削除"), (Entries{L"-中間点を追加", L"-中間点を削除"}));
        EXPECT_EQ(pointEntries(2, L"中間点を削除"), (Entries{L"-中間点を追加", L"-中間点を削除"}));
        EXPECT_EQ(packed->sections, (std::vector<std::int32_t>{1, 2}));
    });
}

// A right click over an effect's anchor selects the anchor's object, but not with Ctrl held; with nothing
// selected the menu starts with the paste entry, greyed while the object clipboard is empty.
TEST_F(PreviewEditTest, ARightClickOnAnAnchorSelectsItsObjectUnlessCtrlIsHeld) {
    runWithPreview([this] {
        const auto object = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(object);
        {
            // Large enough that its corner handles lie apart from the object's own anchor.
            Edit::UpdateSection section = edit->beginUpdateSection();
            object->effects.front()->findItem(L"サイズ")->to<Effect::EffectItemNumber>().setValue(600, 0);
            section.notifyObjectUpdated = 1;
            section.close();
        }
        edit->clearSelection(true);
        edit->setCurrentFrame(0);
        settle();
        Component::PreviewVideoControl& video = preview->preview.video;
        int x = 0, y = 0;
        const Anchor::AnchorItem* handle = nullptr;
        for (const Anchor::AnchorItem* item : video.hitList) {
            if (item->object != object || item->kind != Anchor::AnchorKind::kCornerHandle || item->screen.empty())
                continue;
            x = static_cast<int>(item->screen.front().x);
            y = static_cast<int>(item->screen.front().y);
            if (video.hitTestAnchor(x, y) == item) {
                handle = item;
                break;
            }
        }
        ASSERT_NE(handle, nullptr) << "an effect anchor of the figure that a click reaches";
        x += video.controlRect.left;
        y += video.controlRect.top;
        // The first two entries of the menu that a right click with the modifiers opens.
        const auto rightClick = [this, x, y](int modifiers) {
            std::vector<std::wstring> top;
            Testing::scriptPopupMenuChoice([&top](const Platform::Ui::MenuItems& items) -> std::uint32_t {
                for (std::size_t i = 0; i < 2 && i < items.size(); ++i)
                    top.push_back(items[i].kind == Platform::Ui::MenuItem::Kind::Separator
                                      ? L"----"
                                      : (items[i].enabled ? L"+" : L"-") + items[i].text);
                return 0;
            });
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, modifiers);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, modifiers);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton,
                                    modifiers);
            return top;
        };
        EXPECT_EQ(rightClick(Testing::ControlModifier), (std::vector<std::wstring>{L"-貼り付け", L"----"}));
        EXPECT_TRUE(scene().selection.objects.empty());
        EXPECT_EQ(rightClick(Testing::NoModifier), (std::vector<std::wstring>{L"+切り取り", L"+コピー"}));
        EXPECT_EQ(scene().selection.objects, (std::vector<std::shared_ptr<Edit::Object>>{object}));

        // With an object on the clipboard the paste entry can be chosen.
        Edit::EditCommand::copyObject();
        edit->clearSelection(true);
        EXPECT_EQ(rightClick(Testing::ControlModifier), (std::vector<std::wstring>{L"+貼り付け", L"----"}));

        // Grouped with a figure further down, the object brings its group along only while the group
        // option is on.
        const auto member = Edit::EditCommand::createObject(L"図形", 3, 0);
        ASSERT_TRUE(member);
        edit->clearSelection(true);
        edit->selectObject(object, true);
        edit->selectObject(member, true);
        Edit::EditCommand::setGroup();
        ASSERT_NE(object->group, nullptr);
        ASSERT_EQ(object->group, member->group);
        for (const bool group : {false, true}) {
            edit->options().clickAnchorObjectSelectGroup = group ? 1 : 0;
            edit->clearSelection(true);
            // Its handles are offered while it has the focus, as it had when it was made.
            edit->setFocusObject(object);
            settle();
            // The frame's anchors are new since the grouping: the point must still reach one of the object's.
            const Anchor::AnchorItem* hit = video.hitTestAnchor(x - video.controlRect.left, y - video.controlRect.top);
            ASSERT_NE(hit, nullptr) << group;
            ASSERT_EQ(hit->object, object) << group;
            rightClick(Testing::NoModifier);
            EXPECT_EQ(scene().selection.objects.size(), group ? 2u : 1u) << group;
            EXPECT_TRUE(object->selected) << group;
            EXPECT_EQ(member->selected != 0, group) << group;
        }
        edit->options().clickAnchorObjectSelectGroup = 0;
    });
}

TEST_F(PreviewEditTest, WheelStepsTheCursorAndCtrlWheelZooms) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(10));
        const std::int32_t last = scene().length;
        ASSERT_GT(last, 5);
        const int x = previewX(), y = previewY();
        const auto wheel = [this, x, y](int delta) {
            ASSERT_TRUE(Testing::sendWheelEvent(mainWindow, x, y, delta, Testing::NoModifier));
        };
        edit->setCurrentFrame(5);
        wheel(120);  // away from the user: back
        EXPECT_EQ(scene().getCursorFrame(), 4);
        wheel(-120);
        wheel(-120);
        EXPECT_EQ(scene().getCursorFrame(), 6);
        preview->procMouseWheel(0, 0, 0);  // no wheel turns by 0; the slot takes it as forward
        EXPECT_EQ(scene().getCursorFrame(), 7);
        // The scene's ends hold the cursor.
        edit->setCurrentFrame(0);
        wheel(120);
        EXPECT_EQ(scene().getCursorFrame(), 0);
        edit->setCurrentFrame(last);
        wheel(-120);
        EXPECT_EQ(scene().getCursorFrame(), last);
        settle();
        {
            // A scene that reaches the last frame a project holds: a step past it stays there.
            const std::shared_ptr<Edit::Object> figure = Edit::EditCommand::createObject(L"図形", 1, 0);
            ASSERT_TRUE(figure);
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.scene->setObjectLength(*figure, INT32_MAX);
            section.refreshLanes = 1;
            section.notifyObjectUpdated = 1;
        }
        const std::int32_t limit = scene().length;
        ASSERT_GE(limit, INT32_MAX - 1);
        edit->setCurrentFrame(limit);
        wheel(-120);
        EXPECT_EQ(scene().getCursorFrame(), limit);
        wheel(120);
        EXPECT_EQ(scene().getCursorFrame(), limit - 1);
        settle();
        const std::int32_t fit = preview->preview.getFitZoom();
        ASSERT_TRUE(Testing::sendWheelEvent(mainWindow, x, y, 120, Testing::ControlModifier));
        EXPECT_EQ(scene().getCursorFrame(), limit - 1);
        EXPECT_GT(static_cast<std::int32_t>(preview->displayZoom), fit);
    });
}

// A zoom taken while no frame of this size was shown (as one read from the settings is): the frame that
// arrives next is larger than the pane, and both scroll bars are drawn with it, as a full repaint draws them.
TEST_F(PreviewEditTest, AFrameThatNeedsTheScrollBarsBringsThemUpDrawn) {
    runWithPreview([this] {
        Component::PreviewControl& pane = preview->preview;
        ASSERT_FALSE(pane.scrollBarsShown());
        preview->displayZoom = 300;
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 0, 0));
        edit->setCurrentFrame(0);
        settle();
        ASSERT_TRUE(pane.scrollBarsShown());
        const auto& bitmap = System::Singleton<Window::WindowService>::instance()->windowTarget()->target();
        // The pixels along the middle line of each bar.
        const auto strips = [&] {
            std::vector<std::uint32_t> pixels;
            for (const Control::ScrollBarControl* bar : {&pane.horizontalBar, &pane.verticalBar}) {
                const Window::ControlRect& r = bar->controlRect;
                EXPECT_GT(r.width, 0);
                EXPECT_GT(r.height, 0);
                const bool across = bar == &pane.horizontalBar;
                for (int i = 0; i < (across ? r.width : r.height); ++i) {
                    const int x = across ? r.left + i : r.left + r.width / 2;
                    const int y = across ? r.top + r.height / 2 : r.top + i;
                    const std::uint8_t* p = bitmap->pixels() + static_cast<std::size_t>(y) * bitmap->stride() + x * 4;
                    pixels.push_back((std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]);
                }
            }
            return pixels;
        };
        const std::vector<std::uint32_t> arrived = strips();
        pane.procPaint();
        EXPECT_EQ(arrived, strips());
    });
}

// Ctrl and the real wheel over the frame zoom one step and show the new percent; the tip goes when the
// pointer moves on, instead of staying over the frame.
TEST_F(PreviewEditTest, CtrlWheelShowsTheZoomInATipThatGoesWhenThePointerMoves) {
    runWithPreview([this] {
        Edit::EditCommand::createObject(L"図形", 0, 0);
        edit->setCurrentFrame(0);
        settle();
        const std::int32_t fit = preview->preview.getFitZoom();
        const int x = previewX(), y = previewY();
        // The pointer is where the events say.
        const auto moveTo = [this](int cx, int cy) {
            int sx = cx, sy = cy;
            Platform::Ui::clientToScreen(mainWindow, sx, sy);
            Platform::Ui::setCursorPos(sx, sy);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, cx, cy, 0, 0);
        };
        moveTo(x, y);
        Testing::sendWheelEvent(mainWindow, x, y, 120, Testing::ControlModifier);
        Testing::sendWheelEvent(mainWindow, x, y, 120, Testing::ControlModifier);
        const std::int32_t zoom = preview->displayZoom;
        EXPECT_GT(zoom, fit);
        EXPECT_EQ(zoom, Component::wheelPreviewZoom(Component::wheelPreviewZoom(0, fit, 120), fit, 120));
        ASSERT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), std::to_wstring(zoom) + L"%");
        moveTo(x + 20, y + 10);
        EXPECT_FALSE(Window::ToolTips::isVisible());
    });
}

TEST_F(PreviewEditTest, DroppedFilesGoOntoLayersFromTheFirstFreeOneAtTheCursor) {
    runWithPreview([this] {
        Edit::EditCommand::createObject(L"図形", 0, 0);  // layer 0 covers the cursor
        settle();
        edit->setCurrentFrame(30);
        const std::size_t steps = undoSteps();
        const std::vector<std::wstring> media = {writeFile("a.avi", smallAvi()), writeFile("b.avi", smallAvi()),
                                                 writeFile("c.avi", smallAvi())};
        EXPECT_TRUE(drop(media));
        for (std::int32_t layer = 1; layer <= 3; ++layer) {
            ASSERT_EQ(objectsOn(layer).size(), 1u) << layer;
            EXPECT_EQ(objectsOn(layer).front()->start, 30) << layer;
        }
        EXPECT_EQ(undoSteps(), steps + 3);
        EXPECT_TRUE(errorBoxes().empty());

        // An unsupported file stops the drop with the error; the files before it stay.
        const std::size_t before = objectCount();
        const std::wstring unknown = writeFile("x.unknown", "?");
        EXPECT_FALSE(drop({writeFile("d.avi", smallAvi()), unknown}));
        EXPECT_EQ(objectCount(), before + 1);
        EXPECT_EQ(errorBoxes(), (std::vector<std::wstring>{L"このファイルには対応していません\n\n" + unknown}));
        // Nothing to add is refused, not installed.
        EXPECT_FALSE(preview->dropFiles({}));
        EXPECT_EQ(objectCount(), before + 1);
        (void)errorBoxes();

        // A text file that cannot be read makes no object and no step, only its box; the file after it lands.
        const std::size_t stepsBefore = undoSteps();
        const std::wstring gone = (dir.path() / "gone.txt").wstring();
        EXPECT_TRUE(drop({gone, writeFile("e.avi", smallAvi())}));
        EXPECT_EQ(objectCount(), before + 2);
        EXPECT_EQ(undoSteps(), stepsBefore + 1);
        EXPECT_EQ(errorBoxes(), (std::vector<std::wstring>{L"ファイルの読み込みに失敗しました\n\n" + gone +
                                                           L"\nファイルが見つかりません"}));
        for (std::int32_t layer = 0; layer <= 6; ++layer)
            for (const auto& object : objectsOn(layer)) EXPECT_NE(firstEffect(*object), L"テキスト") << layer;

        // From the timeline's bottom layer, the file that would go one layer further down is refused with a
        // box naming it and the reason; the one before stays and the editor goes on.
        constexpr std::int32_t kLast = Edit::LayerObjectManager::kMaxLayer;
        scene().displayLayer = kLast;
        EXPECT_FALSE(drop({writeFile("last.avi", smallAvi()), writeFile("past.avi", smallAvi())}));
        scene().displayLayer = 0;
        ASSERT_EQ(objectsOn(kLast).size(), 1u);
        EXPECT_EQ(objectsOn(kLast).front()->start, 30);
        EXPECT_EQ(objectCount(), before + 3);
        const std::vector<std::wstring> boxes = errorBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(L"invalid layer index."), std::wstring::npos) << System::wideToUtf8(boxes[0]);
        EXPECT_NE(boxes[0].find(L"past.avi"), std::wstring::npos) << System::wideToUtf8(boxes[0]);
    });
}

// With AdjustSceneByDropFile on, one movie dropped on the preview of a scene without objects gives the scene
// the movie's size and rate before its object is made; the same drop on a scene that holds one does not.
TEST_F(PreviewEditTest, AMovieDroppedOnAnEmptySceneGivesTheSceneItsSizeAndRate) {
    runWithPreview([this] {
        edit->options().adjustSceneByDropFile = 1;
        scene().videoRate = 60;
        EXPECT_TRUE(drop({writeFile("fit.avi", smallAvi())}));
        // The 4 x 4 movie is smaller than any scene: the size becomes the smallest one a scene may have.
        EXPECT_EQ(scene().width, Edit::SceneSettings::kMinSize);
        EXPECT_EQ(scene().height, Edit::SceneSettings::kMinSize);
        EXPECT_EQ(scene().videoRate, 30);
        EXPECT_EQ(objectCount(), 1u);

        scene().videoRate = 60;
        EXPECT_TRUE(drop({writeFile("more.avi", smallAvi())}));
        EXPECT_EQ(scene().videoRate, 60);
        EXPECT_EQ(objectCount(), 2u);
    });
}

// With the timeline's SeparateVideoAudio on, a movie with sound dropped on the preview gets its sound on an
// object of its own below it, also while another video is selected; that one keeps its sound.
TEST_F(PreviewEditTest, AMovieWithSoundDroppedWhileAnotherIsSelectedGetsItsOwnAudioObject) {
    runWithPreview([this] {
        Component::EditComponent* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        EXPECT_TRUE(drop({writeFile("selected.avi", smallAvi(true))}));
        ASSERT_EQ(objectsOn(0).size(), 1u);
        const std::shared_ptr<Edit::Object> selected = objectsOn(0).front();
        const std::wstring selectedOutput = selected->effects.back()->name;
        edit->selectObject(selected, true);
        timeline->separateVideoAudio = 1;
        // The selected video covers the cursor: the new one goes on the next layer, its sound below that.
        EXPECT_TRUE(drop({writeFile("new.avi", smallAvi(true))}));
        EXPECT_EQ(objectCount(), 3u);
        ASSERT_EQ(objectsOn(1).size(), 1u);
        EXPECT_EQ(std::wstring(objectsOn(1).front()->effects.back()->name), L"標準描画");
        ASSERT_EQ(objectsOn(2).size(), 1u);
        EXPECT_EQ(std::wstring(objectsOn(2).front()->effects.back()->name), L"音声再生");
        EXPECT_EQ(objectsOn(2).front()->start, objectsOn(1).front()->start);
        EXPECT_EQ(std::wstring(selected->effects.back()->name), selectedOutput);
    });
}

// The right-click menu offers fitting only while the first target is a picture of a known size drawn by the
// full placement output; chosen, it sizes the picture to the scene, the smaller ratio deciding.
TEST_F(PreviewEditTest, TheFitEntryIsOfferedForAPictureAndSizesItToTheScene) {
    runWithPreview([this] {
        const auto fitEntry = [this](bool choose) {
            bool offered = false;
            Testing::scriptPopupMenuChoice([&offered, choose](const Platform::Ui::MenuItems& items) -> std::uint32_t {
                for (const Platform::Ui::MenuItem& item : items)
                    if (item.text == L"メディアを画面にフィット") {
                        offered = true;
                        return choose ? item.id : 0;
                    }
                return 0;
            });
            rightClickPicture();
            return offered;
        };
        const std::shared_ptr<Edit::Object> figure = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(figure);
        edit->clearSelection(true);
        edit->setFocusObject(figure);
        settle();
        EXPECT_FALSE(fitEntry(false)) << "a figure has no picture size";

        edit->clearSelection(true);
        ASSERT_TRUE(drop({writeFile("fit.avi", smallAvi())}));
        ASSERT_EQ(objectsOn(1).size(), 1u);
        const std::shared_ptr<Edit::Object> movie = objectsOn(1).front();
        edit->clearSelection(true);
        edit->setFocusObject(movie);
        // 160 x 120 over the 4 x 4 movie: the height decides, 30 times.
        scene().width = 160;
        scene().height = 120;
        auto& zoom = movie->effects.at(1)->findItem(L"拡大率")->to<Effect::EffectItemNumber>();
        zoom.setValue(50, 0);
        settle();
        EXPECT_TRUE(fitEntry(true));
        EXPECT_EQ(zoom.pointValue(0), 3000.0);
    });
}

// The other kinds of drop, through the main window's drop target as the desktop delivers them: a language
// file becomes the program's language, installables go to the module service's install queue (one
// trust question each), and a project file is opened in place of the current one.
TEST_F(PreviewEditTest, DroppedLanguageInstallablesAndProjectsReachTheirServices) {
    runWithPreview([this] {
        Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        // A name with two dots names the language up to the first one; the box that says so is already in
        // the new language and holds the editor's windows while it is open.
        const std::wstring language =
            writeFile("Dropped.v2.mbl2", "[Menu]\nファイル=File\n[Message]\n言語ファイルを設定しました=Language set\n");
        EXPECT_TRUE(drop({language}));
        EXPECT_EQ(static_cast<std::wstring>(translate->language), L"Dropped");
        EXPECT_TRUE(Translate::translationActive);
        EXPECT_STREQ(translate->translateMenu(L"ファイル"), L"File");
        const auto boxes = Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, L"Language set");
        EXPECT_EQ(boxes[0].request.caption, L"Mobrix Tavlek2");
        EXPECT_EQ(boxes[0].request.icon, Platform::Ui::MessageBoxIcon::Information);
        EXPECT_EQ(boxes[0].request.owner, mainWindow);
        EXPECT_FALSE(boxes[0].ownerEnabled);
        translate->language = L"";
        translate->applyLanguage();

        // A language file that cannot be installed (a folder holds its name) is reported and switches
        // nothing; the editor goes on.
        std::filesystem::create_directories(std::filesystem::path(System::FileName::expanded(L"%Language%")) /
                                            "Blocked.mbl2");
        EXPECT_FALSE(drop({writeFile("Blocked.mbl2", "[Menu]\nファイル=Blocked\n")}));
        const auto failures = errorBoxes();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find(L"CopyFile"), std::wstring::npos) << System::wideToUtf8(failures[0]);
        EXPECT_EQ(static_cast<std::wstring>(translate->language), L"");
        EXPECT_FALSE(Translate::translationActive);

        // A project file first: it is opened, with its own objects.
        const std::wstring project = writeFile(
            "dropped.mbp2",
            "[project]\nversion=2003800\n[scene.0]\nscene=0\nname=Dropped\nvideo.width=320\nvideo.height=180\n"
            "video.rate=30\nvideo.scale=1\n[0]\nlayer=2\nframe=5,64\n[0.0]\neffect.name=図形\n[0.1]\n"
            "effect.name=標準描画\n");
        EXPECT_TRUE(drop({project, writeFile("e.avi", smallAvi())}));
        settle();
        EXPECT_EQ(edit->project.path, project);
        EXPECT_EQ(scene().width, 320);
        EXPECT_EQ(objectCount(), 1u);
        ASSERT_EQ(objectsOn(2).size(), 1u);
        EXPECT_EQ(objectsOn(2).front()->start, 5);

        // Two installables: each is asked about once and queued; nothing lands on a layer.
        Plugin::ModuleService* modules = System::Singleton<Plugin::ModuleService>::instance();
        ASSERT_NE(modules, nullptr);  // before the drop: nothing pending yet
        std::vector<std::wstring> asked;
        auto& hooks = Plugin::ModuleService::hooks();
        const auto savedConfirm = hooks.confirmInstall;
        hooks.confirmInstall = [&asked](const std::wstring& key, bool) {
            asked.push_back(key);
            return true;
        };
        const std::size_t objects = objectCount();
        EXPECT_TRUE(drop({writeFile("dropped.anm2", "-- effect"), writeFile("dropped.mbx2", "plug-in")}));
        hooks.confirmInstall = savedConfirm;
        EXPECT_EQ(asked.size(), 2u);
        EXPECT_EQ(objectCount(), objects);
        // The files are copied at the restart the drop asks for; the test's program must not restart, so
        // nothing may return before the flag is taken back.
        Platform::Ui::processPendingMessages();
        EXPECT_TRUE(System::ApplicationFlags::restart.load());
        System::ApplicationFlags::restart.store(false);
        const auto& queue = modules->installQueue();
        EXPECT_EQ(queue.size(), 2u);
        if (queue.size() == 2) {
            EXPECT_NE(queue[0].destination.find(L"dropped.anm2"), std::wstring::npos);
            EXPECT_NE(queue[1].destination.find(L"dropped.mbx2"), std::wstring::npos);
        }
    });
}

// Dragged over the picture, the files say what their drop would do: a lone language file sets the
// language, a project listed first opens, a media file or alias listed first goes onto layers, a type
// with a drop handler shows the handler's name; anything else (a language file with company, a plug-in
// with a non-installable) is decided by its first file and refused when nothing reads it, with no tip.
TEST_F(PreviewEditTest, TheDragOverTipNamesWhatTheDropWouldDo) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::wstring tip;  // empty: refused
    };
    const std::vector<Case> cases = {
        {"language file alone", {"lang.mbl2"}, L"言語ファイルを設定"},
        {"upper-case language file", {"LANG.MBL2"}, L"言語ファイルを設定"},
        {"language file with a movie", {"lang.mbl2", "v.avi"}, L""},
        {"project first", {"p.MBP2", "v.avi"}, L"プロジェクトを開く"},
        {"movie before a project", {"v.avi", "p.mbp2"}, L"レイヤーに追加"},
        {"alias", {"a.object"}, L"レイヤーに追加"},
        {"handled type", {"n.txt"}, L"テキストオブジェクト"},
        {"plug-in with a movie", {"p.mbx2", "v.avi"}, L""},
        {"plug-in, script and package", {"p.mbx2", "s.anm2", "k.mb2pkg.zip"}, L"プラグイン・スクリプトのインストール"},
        {"unknown type", {"x.unknownext"}, L""},
    };
    runWithPreview([&, this] {
        for (const Case& c : cases) {
            Window::ToolTips::hide();
            std::vector<std::wstring> urls;
            for (const std::string& name : c.files)
                urls.push_back(fileUrl(writeFile(name, name == "v.avi" ? smallAvi() : std::string("x"))));
            const auto answer = Testing::dragEnter(mainWindow, urls, previewX(), previewY());
            EXPECT_EQ(answer.copy, !c.tip.empty()) << c.name;
            EXPECT_EQ(Window::ToolTips::isVisible(), !c.tip.empty()) << c.name;
            if (!c.tip.empty()) {
                EXPECT_EQ(Window::ToolTips::text(), c.tip) << c.name;
            }
            Testing::dragLeave(mainWindow);
        }

        // The language file with company is not set as the language, and its movie is not placed.
        Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        const std::size_t objects = objectCount();
        EXPECT_FALSE(drop({writeFile("Paired.mbl2", "[Menu]\nファイル=File\n"), writeFile("v.avi", smallAvi())}));
        settle();
        EXPECT_EQ(static_cast<std::wstring>(translate->language), L"");
        EXPECT_FALSE(Translate::translationActive);
        EXPECT_EQ(objectCount(), objects);
    });
}

// With a language loaded, the tip of a type with a drop handler is the handler's name as the Menu table
// translates it, taken as it stands; the tips of the preview's own texts go through the Message table.
TEST_F(PreviewEditTest, TheDragOverTipTranslatesAHandlersNameThroughTheMenuTableOnly) {
    runWithPreview([this] {
        Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        // "Text object" is also a key of the Message table: it must not be translated a second time.
        EXPECT_TRUE(drop({writeFile("Tips.mbl2",
                                    "[Menu]\nテキストオブジェクト=Text object\n[Message]\nText object=Other text\n"
                                    "レイヤーに追加=Add to layers\n")}));
        (void)Testing::takeMessageBoxes();
        ASSERT_TRUE(Translate::translationActive);
        const struct {
            const char* file;
            std::wstring tip;
        } cases[] = {{"n.txt", L"Text object"}, {"v.avi", L"Add to layers"}};
        for (const auto& c : cases) {
            Window::ToolTips::hide();
            const std::wstring url = fileUrl(writeFile(c.file, c.file == std::string("v.avi") ? smallAvi() : "x"));
            EXPECT_TRUE(Testing::dragEnter(mainWindow, {url}, previewX(), previewY()).copy) << c.file;
            EXPECT_TRUE(Window::ToolTips::isVisible()) << c.file;
            EXPECT_EQ(Window::ToolTips::text(), c.tip) << c.file;
            Testing::dragLeave(mainWindow);
        }
        translate->language = L"";
        translate->applyLanguage();
    });
}

// Floated from its own menu, the panel is built anew: shown, with the zoom it had, and rendering the
// cursor frame at once; docked again the same.
TEST_F(PreviewEditTest, APanelFloatedFromItsMenuIsRebuiltShownWithItsZoomAndRendersTheCursor) {
    runWithPreview([this] {
        namespace Ui = Platform::Ui;
        ASSERT_TRUE(figureOfLength(30));
        edit->setCurrentFrame(4);
        settle();
        preview->displayZoom = 200;
        recordShownFrames();
        for (const wchar_t* label : {L"ウィンドウを分離", L"ウィンドウを統合"}) {
            shown.clear();
            bool offered = false;
            Testing::scriptPopupMenuChoice([label, &offered](const Ui::MenuItems& items) -> std::uint32_t {
                const std::function<std::uint32_t(const Ui::MenuItems&)> find = [&](const Ui::MenuItems& list) {
                    for (const Ui::MenuItem& item : list) {
                        if (item.text == label) return item.id;
                        if (const std::uint32_t id = find(item.children)) return id;
                    }
                    return std::uint32_t{0};
                };
                const std::uint32_t id = find(items);
                offered = id != 0;
                return id;
            });
            // Floating, the panel has a window of its own: the click goes there.
            const Ui::WindowHandle window = preview->window();
            const int x = previewX(), y = previewY();
            Testing::sendMouseEvent(window, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(window, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
            Testing::sendMouseEvent(window, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
            settle();
            ASSERT_TRUE(offered) << System::wideToUtf8(label);
            preview = System::Singleton<Component::PreviewEditComponent>::instance();
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->isFloating(), std::wstring(label) == L"ウィンドウを分離");
            EXPECT_FALSE(preview->isHiddenPanel());
            EXPECT_EQ(static_cast<std::int32_t>(preview->displayZoom), 200);
            EXPECT_EQ(static_cast<std::int32_t>(preview->preview.zoom), 200);
            settle();
            EXPECT_EQ(shown, std::vector<int>{4}) << System::wideToUtf8(label);
        }
        stopRecording();
    });
}

// An ".obj" file is an object script of the older form or a Wavefront model: one whose text is a model is
// placed on a layer as a model object and never offered for installation; a Lua one still is.
TEST_F(PreviewEditTest, AWavefrontModelIsPlacedAndAnObjScriptIsOfferedForInstallation) {
    runWithPreview([this] {
        auto& hooks = Plugin::ModuleService::hooks();
        const auto savedConfirm = hooks.confirmInstall;
        std::vector<std::wstring> asked;
        hooks.confirmInstall = [&asked](const std::wstring& key, bool) {
            asked.push_back(key);
            return false;
        };
        const std::size_t objects = objectCount();
        const std::wstring model = writeFile("cube.obj",
                                             "# exported model\nmtllib cube.mtl\no Cube\nv 1.000000 1.0 -1.0\n"
                                             "v 1 -1 -1\nv -1 -1 -1\nvn 0 0 1\nf 1//1 2//1 3//1\n");
        const std::vector<std::wstring> url = {fileUrl(model)};
        EXPECT_TRUE(Testing::dragEnter(mainWindow, url, previewX(), previewY()).copy);
        EXPECT_TRUE(Testing::dragDrop(mainWindow, url, previewX(), previewY()).accepted);
        settle();
        EXPECT_TRUE(asked.empty());
        ASSERT_EQ(objectCount(), objects + 1);
        EXPECT_TRUE(errorBoxes().empty());
        bool placed = false;
        for (std::int32_t layer = 0; layer < 4; ++layer)
            for (const auto& object : objectsOn(layer))
                placed = placed ||
                         (!object->effects.empty() && object->effects.front()->name == std::wstring(L"モデルファイル"));
        EXPECT_TRUE(placed);

        EXPECT_TRUE(drop({writeFile("old.obj", "--track0:size,0,100,50\nobj.zoom = obj.track0 / 50\n")}));
        hooks.confirmInstall = savedConfirm;
        EXPECT_EQ(asked, std::vector<std::wstring>{L"old.obj"});
        EXPECT_EQ(objectCount(), objects + 1);
    });
}

// Only what the module service installs counts as an installable drop: a plain zip (or a package suffix in
// capitals) is refused at the drag and at the drop, queues nothing and asks nothing; a failing install
// request is shown and the editor goes on.
TEST_F(PreviewEditTest, ZipFilesAreNoInstallablesAndAFailingInstallIsShown) {
    runWithPreview([this] {
        Plugin::ModuleService* modules = System::Singleton<Plugin::ModuleService>::instance();
        ASSERT_NE(modules, nullptr);
        auto& hooks = Plugin::ModuleService::hooks();
        const auto savedConfirm = hooks.confirmInstall;
        std::size_t asked = 0;
        hooks.confirmInstall = [&asked](const std::wstring&, bool) {
            ++asked;
            return false;
        };
        const std::vector<std::vector<std::string>> refused = {
            {"holiday.zip"}, {"TOOLS.MB2PKG.ZIP"}, {"a.mbx2", "b.zip"}};
        for (const std::vector<std::string>& names : refused) {
            SCOPED_TRACE(names.front());
            std::vector<std::wstring> urls;
            for (const std::string& name : names) urls.push_back(fileUrl(writeFile(name, "PK")));
            // No install tool tip: the preview offers no copy at the drag, and the drop is not taken.
            EXPECT_FALSE(Testing::dragEnter(mainWindow, urls, previewX(), previewY()).copy);
            EXPECT_FALSE(Testing::dragMove(mainWindow, urls, previewX(), previewY()).copy);
            EXPECT_FALSE(Testing::dragDrop(mainWindow, urls, previewX(), previewY()).accepted);
            EXPECT_TRUE(modules->installQueue().empty());
            EXPECT_FALSE(modules->installPending());
        }
        EXPECT_EQ(asked, 0u);
        EXPECT_TRUE(errorBoxes().empty());
        // A package by its exact suffix is offered for installation.
        const std::vector<std::wstring> package = {fileUrl(writeFile("tools.mb2pkg.zip", "PK"))};
        EXPECT_TRUE(Testing::dragEnter(mainWindow, package, previewX(), previewY()).copy);
        Testing::dragLeave(mainWindow);

        // A question that fails is the drop's error, shown once; the editor's loop goes on.
        hooks.confirmInstall = [](const std::wstring&, bool) -> bool { throw std::runtime_error("no answer"); };
        EXPECT_FALSE(drop({writeFile("broken.mbx2", "plug-in")}));
        hooks.confirmInstall = savedConfirm;
        EXPECT_EQ(errorBoxes(), (std::vector<std::wstring>{L"no answer"}));
        EXPECT_TRUE(modules->installQueue().empty());
        EXPECT_FALSE(System::ApplicationFlags::restart.load());
    });
}

TEST_F(PreviewEditTest, PlayerBarButtonsRangeAndVolume) {
    runWithPreview([this] {
        Edit::EditCommand::createObject(L"図形", 0, 0);
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.scene->getLayerLane(0).objects.front()->end = 300;
        section.refreshLanes = 1;
        section.close();
        settle();
        Component::PlayerNavigateControl& bar = preview->playerBar;
        edit->setCurrentFrame(0);
        settle();
        EXPECT_FALSE(bar.buttons[Component::PlayerNavigateControl::kPreviousFrame]->enabled);
        EXPECT_TRUE(bar.buttons[Component::PlayerNavigateControl::kNextFrame]->enabled);
        EXPECT_EQ(bar.track.maximum, scene().length);
        // Play and stop are enabled: their icons are drawn in Text, not in a body or disabled colour.
        {
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = Testing::grabWindow(mainWindow, &width, &height);
            ASSERT_FALSE(pixels.empty());
            for (const auto button :
                 {Component::PlayerNavigateControl::kPlay, Component::PlayerNavigateControl::kStop}) {
                const Window::ControlRect& r = bar.buttons[button]->controlRect;
                const int x = r.left + r.width / 2, y = r.top + r.height / 2;
                ASSERT_TRUE(x < width && y < height);
                EXPECT_EQ(pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF, 0xE6E6E6u) << button;
            }
        }
        // The next-frame button steps the cursor; the track bar follows.
        clickPlayerButton(Component::PlayerNavigateControl::kNextFrame);
        EXPECT_EQ(scene().getCursorFrame(), 1);
        EXPECT_EQ(bar.track.position, 1);
        // Range start at 50 without a selection, then range end at 20.
        std::vector<std::pair<int, int>> ranges;
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        events->addListener(events->changeSelectFrameHandlers, &listener,
                            [&ranges](int start, int end) { ranges.emplace_back(start, end); });
        edit->setCurrentFrame(50);
        clickPlayerButton(Component::PlayerNavigateControl::kRangeStart);
        edit->setCurrentFrame(20);
        clickPlayerButton(Component::PlayerNavigateControl::kRangeEnd);
        clickPlayerButton(Component::PlayerNavigateControl::kRangeEnd);  // unchanged: no event
        stopRecording();
        EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{50, scene().length}, {0, 20}}));
        EXPECT_EQ(scene().selectFrameStart, 0);
        EXPECT_EQ(scene().selectFrameEnd, 20);
        // The volume button: 31 pixels up from 90 is 100, not 105.
        render->player().volume = 90;
        bar.volume.setValue(bar.volume.getValue(), 15);
        EXPECT_EQ(static_cast<std::int32_t>(render->player().volume), 100);
        EXPECT_EQ(bar.volume.getText(), L"100%");
    });
}

// The volume and zoom buttons follow vertical drags of the mouse (two pixels up add one step, truncated), with
// the value in a tip below the button that follows the drag and goes with the release; a right drag on the
// zoom button pans the picture, and the volume button's menu offers the tens.
TEST_F(PreviewEditTest, TheVolumeAndZoomButtonsFollowMouseDragsAndShowTheirValue) {
    runWithPreview([this] {
        namespace Ui = Platform::Ui;
        Component::PlayerNavigateControl& bar = preview->playerBar;
        Render::MoviePlayer& player = render->player();
        struct Press {
            int x, y, button;
        };
        const auto press = [&](const Window::WindowControl& control, int button) {
            const Window::ControlRect& r = control.controlRect;
            const Press p{r.left + r.width / 2, r.top + r.height / 2, button};
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, p.x, p.y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, p.x, p.y, button, 0);
            settle();
            return p;
        };
        const auto moveBy = [&](const Press& p, int dx, int dy) {
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, p.x + dx, p.y + dy, p.button, 0);
            settle();
        };
        const auto release = [&](const Press& p, int dx, int dy) {
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, p.x + dx, p.y + dy, p.button, 0);
            settle();
        };

        player.setVolume(90);
        Press p = press(bar.volume, Testing::LeftButton);
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), L"90%");
        moveBy(p, 0, -20);  // past the drag distance; the offsets below still count from the press
        moveBy(p, 0, -9);   // 4 steps and a half: 4
        EXPECT_EQ(static_cast<std::int32_t>(player.volume), 94);
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), L"94%");
        moveBy(p, 0, -31);  // 105 clamped
        EXPECT_EQ(static_cast<std::int32_t>(player.volume), 100);
        EXPECT_EQ(Window::ToolTips::text(), L"100%");
        moveBy(p, 0, 400);
        EXPECT_EQ(static_cast<std::int32_t>(player.volume), 0);
        release(p, 0, 400);
        EXPECT_FALSE(Window::ToolTips::isVisible());

        // The menu: the tens, the current one checked; a choice sets the volume.
        player.setVolume(30);
        std::vector<std::wstring> labels;
        std::vector<std::wstring> checked;
        Testing::scriptPopupMenuChoice([&](const Ui::MenuItems& items) -> std::uint32_t {
            std::uint32_t choice = 0;
            for (const Ui::MenuItem& item : items) {
                labels.push_back(item.text);
                if (item.checked) checked.push_back(item.text);
                if (item.text == L"70%") choice = item.id;
            }
            return choice;
        });
        p = press(bar.volume, Testing::RightButton);
        release(p, 0, 0);
        EXPECT_EQ(labels, (std::vector<std::wstring>{L"0%", L"10%", L"20%", L"30%", L"40%", L"50%", L"60%", L"70%",
                                                     L"80%", L"90%", L"100%"}));
        EXPECT_EQ(checked, (std::vector<std::wstring>{L"30%"}));
        EXPECT_EQ(static_cast<std::int32_t>(player.volume), 70);

        // Zoom from fitting: the fit zoom is the start, each drag step 1 % of it, at least 1.
        Component::PreviewControl& pane = preview->preview;
        pane.setZoom(0);
        settle();
        const std::int32_t fit = pane.getFitZoom();
        ASSERT_GE(fit, 10);
        p = press(bar.zoom, Testing::LeftButton);
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), L"WindowSize");
        moveBy(p, 0, -20);  // past the drag distance; the offsets below still count from the press
        moveBy(p, 0, -3);
        const auto oneUp = std::max<std::int32_t>(static_cast<std::int32_t>(std::lround(1.01 * fit)), fit + 1);
        EXPECT_EQ(static_cast<std::int32_t>(pane.zoom), oneUp);
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), std::to_wstring(oneUp) + L"%");
        moveBy(p, 0, -200);
        const auto hundredUp = static_cast<std::int32_t>(std::lround(std::pow(1.01, 100) * fit));
        EXPECT_EQ(static_cast<std::int32_t>(pane.zoom), std::clamp(hundredUp, 10, 4000));
        EXPECT_EQ(Window::ToolTips::text(), std::to_wstring(static_cast<std::int32_t>(pane.zoom)) + L"%");
        moveBy(p, 0, 4000);
        EXPECT_EQ(static_cast<std::int32_t>(pane.zoom), 10);
        release(p, 0, 4000);
        EXPECT_FALSE(Window::ToolTips::isVisible());

        // A right drag pans the zoomed picture against the pointer.
        pane.setZoom(800);
        settle();
        ASSERT_TRUE(pane.scrollBarsShown());
        pane.setScrollPosition(100, 100);
        const std::int32_t startX = pane.scrollX(), startY = pane.scrollY();
        p = press(bar.zoom, Testing::RightButton);
        moveBy(p, -30, -20);
        EXPECT_EQ(pane.scrollX(), startX + 30);
        EXPECT_EQ(pane.scrollY(), startY + 20);
        EXPECT_EQ(static_cast<std::int32_t>(pane.zoom), 800);
        release(p, -30, -20);
    });
}

// The seek bar marks the frames that the timeline shows, whatever the selected range is: a selection that
// happens to equal the range the timeline scrolls to must not keep the old marks.
TEST_F(PreviewEditTest, TheSeekBarMarksTheFramesTheTimelineShowsAfterAScroll) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(20000));
        Component::EditComponent* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        timeline->getHorizontalScrollBar()->scrollTo(0);
        settle();
        const std::int32_t shown = timeline->getVisibleFrames();
        ASSERT_GT(shown, 0);
        ASSERT_LT(100 + shown, scene().length);
        const Control::TrackBarControl& track = preview->playerBar.track;
        EXPECT_EQ(track.markStart, 0);
        EXPECT_EQ(track.markEnd, shown);
        // Select exactly the frames that the scroll below brings into view, with the range buttons.
        using Bar = Component::PlayerNavigateControl;
        edit->setCurrentFrame(100);
        clickPlayerButton(Bar::kRangeStart);
        edit->setCurrentFrame(100 + shown);
        clickPlayerButton(Bar::kRangeEnd);
        ASSERT_EQ(scene().selectFrameStart, 100);
        ASSERT_EQ(scene().selectFrameEnd, 100 + shown);
        EXPECT_EQ(track.bandStart, 100);
        EXPECT_EQ(track.bandEnd, 100 + shown);

        timeline->getHorizontalScrollBar()->scrollTo(100);
        settle();
        ASSERT_EQ(scene().displayFrame, 100);
        EXPECT_EQ(track.markStart, 100);
        EXPECT_EQ(track.markEnd, 100 + shown);
        EXPECT_EQ(track.bandStart, 100);
        EXPECT_EQ(track.bandEnd, 100 + shown);
    });
}

// While the edit scene plays the seek bar hides the timeline's frames, also when the timeline is scrolled
// meanwhile; once playback stops it marks them again.
TEST_F(PreviewEditTest, TheSeekBarKeepsTheTimelinesFramesHiddenWhilePlayingThroughAScroll) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(20000));
        Component::EditComponent* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        timeline->getHorizontalScrollBar()->scrollTo(0);
        edit->setCurrentFrame(2);
        settle();
        using Bar = Component::PlayerNavigateControl;
        const Control::TrackBarControl& track = preview->playerBar.track;
        clickPlayerButton(Bar::kPlay);
        ASSERT_TRUE(render->player().isPlaying());
        preview->playerBar.update();
        ASSERT_EQ(track.markStart, 0);
        ASSERT_EQ(track.markEnd, 0);
        timeline->getHorizontalScrollBar()->scrollTo(100);
        ASSERT_EQ(scene().displayFrame, 100);
        EXPECT_EQ(track.markStart, 0);
        EXPECT_EQ(track.markEnd, 0);

        clickPlayerButton(Bar::kStop);
        ASSERT_FALSE(render->player().isPlaying());
        EXPECT_EQ(track.markStart, 100);
        EXPECT_EQ(track.markEnd, 100 + timeline->getVisibleFrames());
    });
}

// A press on the seek bar asks for the frame under the pointer: the cursor moves there and the bar puts its
// thumb on it; the drag goes on from the thumb.
TEST_F(PreviewEditTest, APressOnTheSeekBarMovesTheCursorAndTheThumbFollowsTheDrag) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(1000));
        edit->setCurrentFrame(0);
        settle();
        const Control::TrackBarControl& track = preview->playerBar.track;
        ASSERT_EQ(track.maximum, scene().length);
        ASSERT_GT(track.trackLength, 100);
        const Window::ControlRect& r = track.controlRect;
        const int x = r.left + static_cast<int>(track.thumbHalfWidth) + track.trackLength / 2, y = r.top + r.height / 2;
        const auto expected = [&](int offset) {
            return static_cast<std::int32_t>(static_cast<float>(track.maximum) * static_cast<float>(offset) /
                                             static_cast<float>(track.trackLength));
        };
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
        settle();
        const std::int32_t pressed = scene().getCursorFrame();
        EXPECT_NEAR(pressed, expected(track.trackLength / 2), 1);
        EXPECT_EQ(track.position, pressed);
        EXPECT_TRUE(track.thumb.captured);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x + 40, y, Testing::LeftButton, 0);
        settle();
        EXPECT_EQ(scene().getCursorFrame(), pressed + expected(40));
        EXPECT_EQ(track.position, scene().getCursorFrame());
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x + 40, y, Testing::LeftButton, 0);
        settle();
        EXPECT_FALSE(track.thumb.captured);
    });
}

// The player bar's section buttons, clicked with the mouse, move the cursor between the focus object's
// start, its section points and its end.
TEST_F(PreviewEditTest, TheSectionButtonsStepTheCursorThroughTheFocusObjectsPoints) {
    runWithPreview([this] {
        std::shared_ptr<Edit::Object> object = Edit::EditCommand::createObject(L"図形", 0, 0);
        ASSERT_TRUE(object);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            object->start = 10;
            object->end = 60;
            object->sections = {20};
            section.refreshLanes = 1;
        }
        using Bar = Component::PlayerNavigateControl;
        const Bar& bar = preview->playerBar;
        // Without a focus object there are no sections to step through; the bar follows the focus as it comes.
        edit->setCurrentFrame(30);
        edit->setFocusObject(nullptr);
        settle();
        EXPECT_FALSE(bar.buttons[Bar::kPreviousSection]->enabled);
        EXPECT_FALSE(bar.buttons[Bar::kNextSection]->enabled);
        edit->setFocusObject(object);
        settle();
        EXPECT_TRUE(bar.buttons[Bar::kPreviousSection]->enabled);
        EXPECT_TRUE(bar.buttons[Bar::kNextSection]->enabled);
        edit->setCurrentFrame(0);
        settle();
        const auto click = [&](int button) {
            clickPlayerButton(button);
            return scene().getCursorFrame();
        };
        EXPECT_EQ(click(Bar::kNextSection), 10);
        EXPECT_EQ(click(Bar::kNextSection), 30);
        EXPECT_EQ(click(Bar::kNextSection), 60);
        EXPECT_EQ(click(Bar::kNextSection), 60);
        EXPECT_EQ(click(Bar::kPreviousSection), 30);
        EXPECT_EQ(click(Bar::kPreviousSection), 10);
        EXPECT_EQ(scene().getFocusObject(), object);
    });
}

// The section steps follow the focus object when it is changed under a cursor that stays: moved past the
// cursor, there is nothing before it to step back to, and the bar shows so, whether or not the seek bar
// had anything to redraw.
TEST_F(PreviewEditTest, TheSectionStepsFollowAFocusObjectMovedUnderTheCursor) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(20000));
        const std::shared_ptr<Edit::Object> object = scene().getLayerLane(0).findObject(0);
        ASSERT_TRUE(object);
        edit->setFocusObject(object);
        Component::EditComponent* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        timeline->getHorizontalScrollBar()->scrollTo(0);
        settle();
        using Bar = Component::PlayerNavigateControl;
        // A selected range inside the scene: the seek bar holds exactly what the scene says.
        edit->setCurrentFrame(50);
        clickPlayerButton(Bar::kRangeStart);
        edit->setCurrentFrame(300);
        clickPlayerButton(Bar::kRangeEnd);
        edit->setCurrentFrame(100);
        settle();
        Bar& bar = preview->playerBar;
        ASSERT_TRUE(bar.buttons[Bar::kPreviousSection]->enabled);
        ASSERT_TRUE(bar.buttons[Bar::kNextSection]->enabled);
        for (const auto& [start, previous] : {std::pair{200, false}, std::pair{0, true}}) {
            {
                Edit::UpdateSection section = edit->beginUpdateSection();
                object->start = start;
                section.targetObject = object;
                section.refreshLanes = 1;
                section.notifyObjectUpdated = 1;
            }
            settle();
            EXPECT_EQ(bar.buttons[Bar::kPreviousSection]->enabled, previous) << start;
            EXPECT_TRUE(bar.buttons[Bar::kNextSection]->enabled) << start;
        }
    });
}

// The bar redraws only what changed: an update that finds the seek bar already showing the scene (no
// selected range, and the timeline showing frames past the scene's end, both of which the seek bar keeps
// inside the scene) draws nothing, while a cursor move does.
TEST_F(PreviewEditTest, AnUpdateThatFindsTheSeekBarShowingTheSceneDrawsNothing) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(30));
        Component::EditComponent* timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        timeline->getHorizontalScrollBar()->scrollTo(0);
        edit->setCurrentFrame(10);
        settle();
        ASSERT_LT(scene().selectFrameStart, 0);
        ASSERT_GT(timeline->getVisibleFrames(), scene().length);
        Component::PlayerNavigateControl& bar = preview->playerBar;
        int timeDrawn = 0;
        const std::function<double()> value = bar.time.valueCallback;
        bar.time.valueCallback = [&timeDrawn, value] {
            ++timeDrawn;
            return value();
        };
        const std::shared_ptr<Edit::Object> object = scene().getLayerLane(0).findObject(0);
        ASSERT_TRUE(object);
        for (int i = 0; i < 2; ++i) {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.targetObject = object;
            section.notifyObjectUpdated = 1;
        }
        settle();
        EXPECT_EQ(timeDrawn, 0);
        EXPECT_EQ(bar.track.position, 10);
        EXPECT_EQ(bar.track.maximum, scene().length);
        edit->setCurrentFrame(11);
        settle();
        EXPECT_GE(timeDrawn, 1);
        EXPECT_EQ(bar.track.position, 11);
        bar.time.valueCallback = value;
    });
}

// The frame steps of the player bar with the mouse: one frame a click, repeated while the button is held
// and no more once it is let go; at either end of the scene the step that would leave it is disabled and a
// click on it moves nothing.
TEST_F(PreviewEditTest, TheFrameStepsMoveOneFrameAClickRepeatWhileHeldAndStopAtTheSceneEnds) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(300));
        using Bar = Component::PlayerNavigateControl;
        Bar& bar = preview->playerBar;
        const std::int32_t last = scene().length;
        ASSERT_GT(last, 100);
        const auto pump = [this](int milliseconds) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
            while (std::chrono::steady_clock::now() < until) {
                Platform::Ui::processPendingMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            settle();
        };

        edit->setCurrentFrame(0);
        settle();
        EXPECT_FALSE(bar.buttons[Bar::kPreviousFrame]->enabled);
        clickPlayerButton(Bar::kPreviousFrame);
        EXPECT_EQ(scene().getCursorFrame(), 0);
        clickPlayerButton(Bar::kNextFrame);
        clickPlayerButton(Bar::kNextFrame);
        EXPECT_EQ(scene().getCursorFrame(), 2);
        EXPECT_EQ(bar.track.position, 2);
        EXPECT_TRUE(bar.buttons[Bar::kPreviousFrame]->enabled);
        clickPlayerButton(Bar::kPreviousFrame);
        EXPECT_EQ(scene().getCursorFrame(), 1);
        pump(800);  // past the repeat delay: a click repeats nothing
        EXPECT_EQ(scene().getCursorFrame(), 1);

        // Held past the repeat delay the button goes on stepping; released, it stops.
        const Window::ControlRect& r = bar.buttons[Bar::kNextFrame]->controlRect;
        const int x = r.left + r.width / 2, y = r.top + r.height / 2;
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (scene().getCursorFrame() < 5 && std::chrono::steady_clock::now() < until) {
            Platform::Ui::processPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::LeftButton, 0);
        settle();
        const std::int32_t held = scene().getCursorFrame();
        EXPECT_GE(held, 5);
        EXPECT_EQ(bar.track.position, held);
        pump(800);
        EXPECT_EQ(scene().getCursorFrame(), held);

        edit->setCurrentFrame(last);
        settle();
        EXPECT_FALSE(bar.buttons[Bar::kNextFrame]->enabled);
        EXPECT_TRUE(bar.buttons[Bar::kPreviousFrame]->enabled);
        clickPlayerButton(Bar::kNextFrame);
        EXPECT_EQ(scene().getCursorFrame(), last);
        clickPlayerButton(Bar::kPreviousFrame);
        EXPECT_EQ(scene().getCursorFrame(), last - 1);
        EXPECT_TRUE(bar.buttons[Bar::kNextFrame]->enabled);
    });
}

// The player bar used with the mouse drives the program's player: play starts the edit scene from the
// cursor, stop ends it with the cursor back where it was, and a drag up the volume button raises the
// volume one percent for two pixels.
TEST_F(PreviewEditTest, ThePlayerBarsPlayStopAndVolumeButtonsWorkWithTheMouse) {
    runWithPreview([this] {
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 0, 0));  // the scene gets a length
        edit->setCurrentFrame(5);
        settle();
        Component::PlayerNavigateControl& bar = preview->playerBar;
        Render::MoviePlayer& player = render->player();
        const auto centre = [](const Window::WindowControl& control) {
            const Window::ControlRect& r = control.controlRect;
            return std::make_pair(r.left + r.width / 2, r.top + r.height / 2);
        };
        const auto click = [&](int button) {
            const auto [x, y] = centre(*bar.buttons[button]);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::LeftButton, 0);
        };
        click(Component::PlayerNavigateControl::kPlay);
        EXPECT_TRUE(player.isPlaying());
        EXPECT_EQ(player.mode(), Render::kTaskPlayerEdit);
        EXPECT_EQ(scene().playPosition.load(), 5);
        click(Component::PlayerNavigateControl::kStop);
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(scene().getCursorFrame(), 5);
        settle();

        const auto [x, y] = centre(bar.volume);
        const auto dragVolumeUp = [&, x = x, y = y](int pixels) {
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::LeftButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y - pixels, Testing::LeftButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y - pixels, Testing::LeftButton,
                                    0);
        };
        player.volume = 50;
        dragVolumeUp(20);
        EXPECT_EQ(static_cast<std::int32_t>(player.volume), 60);
        // A volume far past 100 from a hand-edited settings file: dragged up, it is the loudest, not silence.
        player.volume = INT32_MAX;
        dragVolumeUp(20);
        EXPECT_EQ(static_cast<std::int32_t>(player.volume), 100);
    });
}

// The player's sound goes through the output the program installs (the null device without a sound card):
// nothing is opened before the first play; playing opens the stream at the scene's rate, starts it once
// the clock reaches the start and keeps it fed within the queue's limits; stopping stops it and frees
// every block; the next play at another rate plays on the same output at that rate.
TEST_F(PreviewEditTest, ThePlayersSoundGoesThroughTheInstalledOutputAtTheScenesRate) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(1000));
        settle();
        Render::MoviePlayer& player = render->player();
        Media::XAudio2Service* output = System::Singleton<Media::XAudio2Service>::instance();
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(player.audioOutput(), output);
        EXPECT_FALSE(output->hasPlayer()) << "nothing is opened before the first play";
        const auto bytesQueued = [output] {
            std::uint64_t sum = 0;
            for (const System::AlignedBuffer& block : output->submitted) sum += block.size();
            return sum;
        };
        for (const std::int32_t rate : {48000, 22050}) {
            SCOPED_TRACE(rate);
            scene().audioRate = rate;
            ::Test::LogCapture log;
            clickPlayerButton(Component::PlayerNavigateControl::kPlay);
            ASSERT_TRUE(player.isPlaying());
            EXPECT_TRUE(output->hasPlayer());
            EXPECT_EQ(output->sampleRate(), static_cast<std::uint32_t>(rate));
            // Fed until it has started and played some of its blocks away.
            std::size_t mostBlocks = 0;
            std::uint32_t mostBytes = 0;
            bool freed = false;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            const auto oldest = [output] {
                return output->submitted.empty() ? nullptr : output->submitted.front().data();
            };
            while (player.isPlaying() && !(output->started && freed) && std::chrono::steady_clock::now() < until) {
                const std::uint8_t* const before = output->started ? oldest() : nullptr;
                Platform::Ui::processPendingMessages();
                // The oldest block went: it was played (the player refills the queue at once).
                freed |= before != nullptr && oldest() != before;
                mostBlocks = std::max(mostBlocks, output->submitted.size());
                mostBytes = std::max(mostBytes, output->queuedBytes);
                EXPECT_EQ(output->queuedBytes, bytesQueued());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            EXPECT_EQ(output->started, 1);
            EXPECT_TRUE(freed) << "the blocks play away";
            EXPECT_GT(mostBlocks, 0u);
            EXPECT_LE(mostBlocks, 64u);
            EXPECT_LE(mostBytes, 3840000u);

            clickPlayerButton(Component::PlayerNavigateControl::kStop);
            EXPECT_FALSE(player.isPlaying());
            EXPECT_EQ(output->started, 0);
            EXPECT_TRUE(output->submitted.empty());
            EXPECT_EQ(output->queuedBytes, 0u);
            EXPECT_TRUE(output->hasPlayer()) << "the stream stays for the next play";
            std::vector<std::string> lines;
            for (const ::Test::LogEntry& e : log.ofType("INFO"))
                if (e.place.rfind("Media::XAudio2Service::", 0) == 0) lines.push_back(e.place + " " + e.message);
            EXPECT_EQ(lines, (std::vector<std::string>{"Media::XAudio2Service::play start audio player",
                                                       "Media::XAudio2Service::stop stop audio player"}));
        }
    });
}

// Play pressed again while the edit scene plays pauses on the frame reached; while it plays the play button
// offers the pause, the seek bar follows the player with the timeline's marks hidden, and the bar's menu
// greys what cannot be done now. "Clear range" empties the selection.
TEST_F(PreviewEditTest, PlayTogglesToPauseAndTheBarsMenuFollowsThePlayState) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(1000));
        edit->setCurrentFrame(2);
        settle();
        using Bar = Component::PlayerNavigateControl;
        Bar& bar = preview->playerBar;
        Render::MoviePlayer& player = render->player();
        // The items of the bar's menu after a right click on the bar, as "+text" or "-text" for greyed ones,
        // choosing the item with the label given.
        const auto menuOfTheBar = [&](const std::wstring& choose) {
            std::vector<std::wstring> shown;
            Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
                std::uint32_t id = 0;
                for (const Platform::Ui::MenuItem& item : items) {
                    if (item.kind != Platform::Ui::MenuItem::Kind::Command) continue;
                    shown.push_back((item.enabled ? L"+" : L"-") + item.text);
                    if (item.text == choose) id = item.id;
                }
                return id;
            });
            const int x = bar.controlRect.left + 2, y = bar.controlRect.top + bar.controlRect.height / 2;
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
            settle();
            return shown;
        };

        // The tooltips read like menu labels in the loaded language.
        Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->registerLanguageFile(writeFile("Bar.mbl2", "[Menu]\nプレビュー一時停止=Pause preview\n"));
        (void)errorBoxes();  // the "language set" box
        ASSERT_TRUE(Translate::translationActive);

        clickPlayerButton(Bar::kPlay);
        ASSERT_TRUE(player.isPlaying());
        EXPECT_EQ(bar.buttons[Bar::kPlay]->tooltipText, L"Pause preview");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (player.isPlaying() && scene().playPosition.load() < 6 && std::chrono::steady_clock::now() < until) {
            Platform::Ui::processPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GE(scene().playPosition.load(), 6);
        bar.update();
        EXPECT_EQ(bar.track.position, scene().playPosition.load());
        EXPECT_EQ(bar.track.markStart, 0);
        EXPECT_EQ(bar.track.markEnd, 0);
        EXPECT_EQ(menuOfTheBar(L""),
                  (std::vector<std::wstring>{L"-再生", L"+一時停止", L"+停止", L"-再生バッファの最大まで取得して再生",
                                             L"+指定時間に移動", L"-フレーム範囲選択を解除"}));

        clickPlayerButton(Bar::kPlay);
        EXPECT_FALSE(player.isPlaying());
        const std::int32_t reached = scene().getCursorFrame();
        EXPECT_GE(reached, 6);
        EXPECT_EQ(bar.track.position, reached);
        EXPECT_EQ(bar.buttons[Bar::kPlay]->tooltipText, L"プレビュー再生");

        clickPlayerButton(Bar::kRangeStart);
        ASSERT_GE(scene().selectFrameStart, 0);
        EXPECT_EQ(menuOfTheBar(L"フレーム範囲選択を解除"),
                  (std::vector<std::wstring>{L"+再生", L"-一時停止", L"-停止", L"+再生バッファの最大まで取得して再生",
                                             L"+指定時間に移動", L"+フレーム範囲選択を解除"}));
        EXPECT_EQ(scene().selectFrameStart, -1);
        EXPECT_EQ(scene().selectFrameEnd, -1);
        EXPECT_EQ(bar.track.bandStart, bar.track.bandEnd);
        EXPECT_FALSE(player.isPlaying());
        translate->language = L"";
        translate->applyLanguage();
    });
}

// An edit command stops playback first, and the cursor stays on the last frame shown.
TEST_F(PreviewEditTest, AnEditDuringPlaybackStopsItOnTheLastFrameShown) {
    runWithPreview([this] {
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 0, 0));
        edit->setCurrentFrame(2);
        settle();
        Render::MoviePlayer& player = render->player();
        player.play(Render::kTaskPlayerEdit, false);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (player.isPlaying() && scene().playPosition.load() < 4 && std::chrono::steady_clock::now() < until) {
            Platform::Ui::processPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(player.isPlaying());
        const std::int32_t shown = scene().playPosition.load();
        ASSERT_GE(shown, 4);
        EXPECT_TRUE(Edit::EditCommand::createObject(L"図形", 1, 0));
        EXPECT_FALSE(player.isPlaying());
        EXPECT_EQ(scene().getCursorFrame(), shown);
    });
}

// The zoom button with the mouse: a left drag zooms from the fit zoom (two pixels up 1 %) with the percent
// in a tooltip that goes with the capture, a right drag pans the pane; the volume button's menu offers the
// tens with the current one radio-checked.
TEST_F(PreviewEditTest, TheZoomButtonZoomsAndPansAndTheVolumeMenuSetsATen) {
    runWithPreview([this] {
        Component::PlayerNavigateControl& bar = preview->playerBar;
        const auto centre = [](const Window::WindowControl& control) {
            const Window::ControlRect& r = control.controlRect;
            return std::make_pair(r.left + r.width / 2, r.top + r.height / 2);
        };
        const auto drag = [&](const Window::WindowControl& control, int button, int dx, int dy) {
            const auto [x, y] = centre(control);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, button, 0);
            // Past the system's drag distance first: offsets count from the press once the drag has begun.
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y - 20, button, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x + dx, y + dy, button, 0);
        };
        const auto release = [&](const Window::WindowControl& control, int button, int dx, int dy) {
            const auto [x, y] = centre(control);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x + dx, y + dy, button, 0);
        };
        preview->preview.setZoom(0);
        const std::int32_t fit = preview->preview.getFitZoom();
        ASSERT_GT(fit, 10);
        EXPECT_EQ(bar.zoom.zoomText(), L"WindowSize");
        drag(bar.zoom, Testing::LeftButton, 0, -2);
        EXPECT_EQ(static_cast<std::int32_t>(preview->displayZoom), fit + 1);
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), std::to_wstring(fit + 1) + L"%");
        release(bar.zoom, Testing::LeftButton, 0, -2);
        EXPECT_FALSE(Window::ToolTips::isVisible());
        // A drag far up (a tall screen) ends at the largest zoom, however far the compounding goes.
        preview->preview.setZoom(0);
        drag(bar.zoom, Testing::LeftButton, 0, -10000);
        release(bar.zoom, Testing::LeftButton, 0, -10000);
        EXPECT_EQ(static_cast<std::int32_t>(preview->displayZoom), 4000);

        preview->preview.setZoom(400);
        settle();
        ASSERT_TRUE(preview->preview.scrollBarsShown());
        preview->preview.setScrollPosition(50, 40);
        const std::int32_t startX = preview->preview.scrollX(), startY = preview->preview.scrollY();
        drag(bar.zoom, Testing::RightButton, -10, -6);
        release(bar.zoom, Testing::RightButton, -10, -6);
        EXPECT_EQ(preview->preview.scrollX(), startX + 10);
        EXPECT_EQ(preview->preview.scrollY(), startY + 6);
        EXPECT_EQ(static_cast<std::int32_t>(preview->displayZoom), 400);  // a pan leaves the zoom

        Render::MoviePlayer& player = render->player();
        player.setVolume(30);
        std::vector<std::wstring> labels, checked;
        Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            std::uint32_t id = 0;
            for (const Platform::Ui::MenuItem& item : items) {
                labels.push_back(item.text);
                if (item.checked) checked.push_back(item.text);
                EXPECT_TRUE(item.radioCheck) << "one volume of a list: the radio look";
                if (item.text == L"70%") id = item.id;
            }
            return id;
        });
        const auto [vx, vy] = centre(bar.volume);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, vx, vy, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, vx, vy, Testing::RightButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, vx, vy, Testing::RightButton, 0);
        settle();
        EXPECT_EQ(labels, (std::vector<std::wstring>{L"0%", L"10%", L"20%", L"30%", L"40%", L"50%", L"60%", L"70%",
                                                     L"80%", L"90%", L"100%"}));
        EXPECT_EQ(checked, std::vector<std::wstring>{L"30%"});
        EXPECT_EQ(static_cast<std::int32_t>(player.volume), 70);
    });
}

// A right click on the zoom button offers the pane's zoom list with the zoom in use checked, and the choice
// becomes the pane's zoom; a right drag that pans opens no menu when the button is released.
TEST_F(PreviewEditTest, TheZoomButtonsRightClickOffersThePanesZoomsAndAPanOpensNoMenu) {
    runWithPreview([this] {
        Component::PlayerNavigateControl& bar = preview->playerBar;
        Component::PreviewControl& pane = preview->preview;
        int menus = 0;
        std::vector<std::wstring> labels, checked;
        Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            ++menus;
            labels.clear();
            checked.clear();
            std::uint32_t id = 0;
            for (const Platform::Ui::MenuItem& item : items) {
                labels.push_back(item.text);
                if (item.checked) checked.push_back(item.text);
                if (item.text == L"200%") id = item.id;
            }
            return id;
        });
        const Window::ControlRect& r = bar.zoom.controlRect;
        const int x = r.left + r.width / 2, y = r.top + r.height / 2;
        pane.setZoom(0);
        settle();
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
        settle();
        EXPECT_EQ(menus, 1);
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front(), L"WindowSize");
        EXPECT_NE(std::find(labels.begin(), labels.end(), L"200%"), labels.end());
        EXPECT_EQ(checked, std::vector<std::wstring>{L"WindowSize"});
        EXPECT_EQ(static_cast<std::int32_t>(pane.zoom), 200);

        // Zoomed in, a right drag pans; letting go of the button ends the pan and nothing else.
        settle();
        ASSERT_TRUE(pane.scrollBarsShown());
        menus = 0;
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y - 20, Testing::RightButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x - 10, y - 30, Testing::RightButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x - 10, y - 30, Testing::RightButton, 0);
        settle();
        EXPECT_EQ(menus, 0);
        EXPECT_EQ(static_cast<std::int32_t>(pane.zoom), 200);
    });
}

// With nothing selected the right click offers, in order: the paste (greyed with an empty clipboard), the
// two image copies, the view options, the level meter, the zoom and the option submenus; the options are
// checked as their settings stand (an unset one at its default).
TEST_F(PreviewEditTest, TheRightClickMenuListsItsEntriesInOrderWithTheirChecks) {
    runWithPreview([this] {
        edit->clearSelection(true);
        edit->objectClipboard.clear();
        preview->setVisibleLevelMeter(true);
        // "+" enabled, "-" greyed, "*" checked; a separator is "----", a submenu ends in "/".
        const auto describe = [](const Platform::Ui::MenuItem& item) -> std::wstring {
            if (item.kind == Platform::Ui::MenuItem::Kind::Separator) return L"----";
            std::wstring text = (item.enabled ? L"+" : L"-") + item.text;
            if (item.checked && item.kind != Platform::Ui::MenuItem::Kind::SubMenu) text = L"*" + text;
            if (item.kind == Platform::Ui::MenuItem::Kind::SubMenu) text += L"/";
            return text;
        };
        std::vector<std::wstring> top, options;
        Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            for (const Platform::Ui::MenuItem& item : items) {
                top.push_back(describe(item));
                if (item.text == L"オプション") {
                    for (const Platform::Ui::MenuItem& child : item.children) options.push_back(describe(child));
                    break;
                }
            }
            return 0;
        });
        const int x = previewX(), y = previewY();
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
        const Edit::ViewOptions& view = Edit::ViewOptions::instance();
        const auto check = [](bool on, const wchar_t* label) { return (on ? L"*+" : L"+") + std::wstring(label); };
        EXPECT_EQ(top,
                  (std::vector<std::wstring>{
                      L"-貼り付け", L"----", L"+クリップボードにイメージをコピー",
                      L"+クリップボードにイメージをコピー(背景透過)", L"----",
                      check(view.gridXY.load() > 0, L"グリッド(XY軸)の表示"),
                      check(view.cameraGrid.load() > 0, L"グリッド(カメラ制御)の表示"),
                      check(view.cameraFreeView.load() > 0, L"編集視点(カメラ制御)表示"),
                      check(view.visibleClippingObject.load() > 0, L"クリッピングオブジェクトの視覚化"),
                      L"*+音量レベルメーターの表示(プレビュー)", L"----", L"+拡大表示/", L"----", L"+オプション/"}));
        EXPECT_EQ(
            options,
            (std::vector<std::wstring>{
                L"+グリッド(XY軸)の設定", L"+グリッド(カメラ制御)の設定", L"+音量レベルメーターの設定", L"----",
                L"+再生中のみ音量レベルメーターを反映", L"+シングルクリックでオブジェクトをフォーカス(プレビュー)",
                L"+クリック時にオブジェクトのグループを選択(プレビュー)", L"*+オブジェクトのスナップ(プレビュー)",
                L"+選択オブジェクトのアンカーを優先", L"+マウスホバー時に対象以外のアンカーを非表示",
                L"*+オブジェクトの移動軌跡に点を表示", L"+区間のアンカー表示をオブジェクトの中心位置にする",
                L"*+ショートカットキー操作の再生はシーン再生を優先"}));
    });
}

// "グリッド(XY軸)の表示" from the right click: the next frame's anchors carry the grid as snap lines, a
// 100-pixel grid on the 1920-pixel frame from its centre outwards (a height below 8 draws no rows) and the
// free X axes counted from the left edge and, when negative, from the right; turned off, the lines go.
TEST_F(PreviewEditTest, TheGridEntryAddsTheGridAsSnapLinesToTheFramesAnchors) {
    runWithPreview([this] {
        ASSERT_EQ(scene().width, 1920);
        scene().gridWidth = 100;
        scene().gridHeight = 7;
        scene().gridX = {96, -96, 5000};
        scene().gridY = {};
        ASSERT_EQ(Edit::ViewOptions::instance().gridXY.load(), 0);
        const auto chooseGrid = [this] {
            Testing::scriptPopupMenuChoice([](const Platform::Ui::MenuItems& items) -> std::uint32_t {
                for (const Platform::Ui::MenuItem& item : items)
                    if (item.text == L"グリッド(XY軸)の表示") return item.id;
                return 0;
            });
            rightClickPicture();
        };
        // The x of every vertical line among the pane's anchors; no row is drawn.
        const auto gridLines = [this] {
            std::vector<float> xs;
            std::size_t rows = 0;
            for (const Anchor::AnchorItem& item : preview->preview.video.anchors.items) {
                if (item.kind != Anchor::AnchorKind::kGuideLine) continue;
                EXPECT_EQ(item.flags, Anchor::AnchorFlag::kOfferSnapPoints);
                EXPECT_EQ(item.object, nullptr);
                EXPECT_EQ(item.index, 0);
                EXPECT_EQ(item.points.size(), 2u);
                if (item.points.size() != 2) continue;
                EXPECT_EQ(item.snapPoints.size(), 2u);
                if (item.points[0].x == item.points[1].x)
                    xs.push_back(item.points[0].x);
                else
                    ++rows;
            }
            EXPECT_EQ(rows, 0u);
            std::sort(xs.begin(), xs.end());
            return xs;
        };
        chooseGrid();
        EXPECT_GT(Edit::ViewOptions::instance().gridXY.load(), 0);
        std::vector<float> expected;
        for (int k = -9; k <= 9; ++k) expected.push_back(k * 100.0f / 960.0f);
        expected.push_back(96.0f / 960.0f - 1.0f);
        expected.push_back(1.0f - 96.0f / 960.0f);
        std::sort(expected.begin(), expected.end());
        const std::vector<float> xs = gridLines();
        ASSERT_EQ(xs.size(), expected.size());
        for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-5) << i;
        chooseGrid();
        EXPECT_EQ(Edit::ViewOptions::instance().gridXY.load(), 0);
        EXPECT_TRUE(gridLines().empty());
    });
}

// Stopping the edit scene's playback with the player bar clears the meter: it shows no level of the sound
// that stopped.
TEST_F(PreviewEditTest, StoppingThePlaybackClearsTheLevelMeter) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(3000));
        edit->setCurrentFrame(0);
        preview->setVisibleLevelMeter(true);
        settle();
        using Bar = Component::PlayerNavigateControl;
        clickPlayerButton(Bar::kPlay);
        ASSERT_TRUE(render->player().isPlaying());
        Render::MoviePlayer::LevelRecord loud;
        loud.frame = 5;
        loud.left = {-6.0f, -12.0f, -6.0f, -60.0f};
        loud.right = loud.left;
        preview->levelMeter.setLevels(loud);
        clickPlayerButton(Bar::kStop);
        ASSERT_FALSE(render->player().isPlaying());
        const Render::MoviePlayer::LevelRecord& shown = preview->levelMeter.levels();
        for (const Render::MoviePlayer::ChannelLevels* channel : {&shown.left, &shown.right}) {
            EXPECT_EQ(channel->peak, -60.0f);
            EXPECT_EQ(channel->rms, -60.0f);
            EXPECT_EQ(channel->held, -60.0f);
        }
    });
}

// "再生中のみ音量レベルメーターを反映" from the right click: turned on, the meter drops to silence and a still
// frame measures no sound; turned off, the cursor frame's level is measured at once.
TEST_F(PreviewEditTest, TheMeterOnlyDuringPlaybackOptionStopsAndRestartsTheStillFramesLevel) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(30));
        edit->setCurrentFrame(10);
        preview->setVisibleLevelMeter(true);
        settle();
        Render::MoviePlayer& player = render->player();
        ASSERT_EQ(static_cast<std::int32_t>(player.levelMeterOnlyPlayback), 0);
        std::vector<int> measured;
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        events->addListener(events->renderAudioHandlers, &listener, [&measured](int kind, int frame) {
            if (kind == Render::kTaskEditPreview) measured.push_back(frame);
        });
        const auto chooseOption = [this] {
            const std::optional<bool> checked = chooseOptionItem(L"再生中のみ音量レベルメーターを反映");
            EXPECT_TRUE(checked.has_value());
            return checked.value_or(false);
        };
        Render::MoviePlayer::LevelRecord loud;
        loud.left = {-6.0f, -12.0f, -6.0f, -6.0f};
        loud.right = loud.left;
        preview->levelMeter.setLevels(loud);

        EXPECT_FALSE(chooseOption());
        EXPECT_EQ(static_cast<std::int32_t>(player.levelMeterOnlyPlayback), 1);
        const Render::MoviePlayer::LevelRecord& shown = preview->levelMeter.levels();
        for (const Render::MoviePlayer::ChannelLevels* channel : {&shown.left, &shown.right}) {
            EXPECT_EQ(channel->peak, -60.0f);
            EXPECT_EQ(channel->rms, -60.0f);
        }
        edit->setCurrentFrame(12);
        settle();
        EXPECT_TRUE(measured.empty());

        EXPECT_TRUE(chooseOption());
        EXPECT_EQ(static_cast<std::int32_t>(player.levelMeterOnlyPlayback), 0);
        EXPECT_EQ(measured, std::vector<int>{12});
        stopRecording();
    });
}

// The option menu's setting checks from the right click: each shows its setting, turns it between 0 and 1,
// and only those that change how anchors are drawn render the cursor frame again.
TEST_F(PreviewEditTest, TheOptionChecksToggleTheirSettingsAndTheAnchorDrawingOnesRenderAgain) {
    runWithPreview([this] {
        ASSERT_TRUE(figureOfLength(30));
        edit->setCurrentFrame(7);
        settle();
        Edit::EditOptions& o = edit->options();
        struct Case {
            const wchar_t* label;
            System::Config::Int& value;
            bool rerenders;
        };
        const std::vector<Case> cases = {
            {L"シングルクリックでオブジェクトをフォーカス(プレビュー)", o.singleClickFocusAnchorObject, false},
            {L"クリック時にオブジェクトのグループを選択(プレビュー)", o.clickAnchorObjectSelectGroup, false},
            {L"オブジェクトのスナップ(プレビュー)", o.anchorObjectMoveSnap, false},
            {L"選択オブジェクトのアンカーを優先", o.prioritizeFocusObjectAnchor, false},
            {L"マウスホバー時に対象以外のアンカーを非表示", o.mouseHoverHideOtherAnchor, false},
            {L"オブジェクトの移動軌跡に点を表示", o.displayObjectMovePoint, true},
            {L"区間のアンカー表示をオブジェクトの中心位置にする", o.displayObjectCenterAnchor, true},
            {L"ショートカットキー操作の再生はシーン再生を優先", preview->shortcutScenePlaybackPriority, false},
        };
        recordShownFrames();
        for (const Case& c : cases) {
            const std::string name = System::wideToUtf8(c.label);
            // A value above 1 counts as on and turns off.
            for (const std::int32_t before : {0, 1, 2}) {
                c.value = before;
                shown.clear();
                const std::optional<bool> checked = chooseOptionItem(c.label);
                ASSERT_TRUE(checked.has_value()) << name;
                EXPECT_EQ(*checked, before > 0) << name << " " << before;
                EXPECT_EQ(static_cast<std::int32_t>(c.value), before > 0 ? 0 : 1) << name << " " << before;
                settle();
                EXPECT_EQ(shown, c.rerenders ? std::vector<int>{7} : std::vector<int>{}) << name << " " << before;
            }
        }
        stopRecording();
    });
}

// The option menu's two dialogs: the level meter's thresholds (red first, -60 .. 0, an out-of-range value
// refused) and the camera grid, stored into the scene and as the new scenes' defaults without an undo step.
TEST_F(PreviewEditTest, TheOptionMenuDialogsSetTheThresholdsAndTheCameraGrid) {
    runWithPreview([this] {
        using namespace DialogTest;
        namespace Ui = Platform::Ui;
        Render::MoviePlayer& player = render->player();
        ASSERT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdRed), -3);
        ASSERT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdYellow), -20);
        // A full-scale meter: the row of -25 dB is green while yellow starts at -20, yellow once it starts at -30.
        Render::MoviePlayer::LevelRecord full;
        full.left = {0.0f, -60.0f, -60.0f, -60.0f};
        preview->levelMeter.setLevels(full);
        preview->levelMeter.procPaint();
        const auto meterPixel = [&](float decibels) {
            const Window::ControlRect& r = preview->levelMeter.controlRect;
            const int x = r.left + 3,
                      y = r.top + r.height - Component::LevelMeterControl::levelHeight(decibels, r.height);
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = Testing::grabWindow(mainWindow, &width, &height);
            return x < width && y < height ? pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF : 0u;
        };
        const std::uint32_t green = meterPixel(-24.0f), yellow = meterPixel(-16.0f);
        ASSERT_NE(green, yellow);
        std::vector<std::wstring> shown;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const auto edits = childrenOf(dialog, Ui::ControlKind::Edit);
            for (Ui::ControlHandle e : edits) shown.push_back(Ui::controlText(e));
            Ui::setControlText(edits.at(0), L"5");  // above 0: refused, the dialog stays
            pressOk(dialog);
            Ui::setControlText(edits.at(0), L"-6");
            Ui::setControlText(edits.at(1), L"-30");
            pressOk(dialog);
        });
        chooseOptionItem(L"音量レベルメーターの設定");
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"-3", L"-20"}));
        EXPECT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdRed), -6);
        EXPECT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdYellow), -30);
        EXPECT_EQ(meterPixel(-24.0f), yellow);  // laid out again with the new thresholds

        Setting::SettingService& settings = *System::Singleton<Setting::SettingService>::instance();
        const std::uint64_t counter = Edit::EditService::editCounter;
        shown.clear();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const auto edits = childrenOf(dialog, Ui::ControlKind::Edit);
            for (Ui::ControlHandle e : edits) shown.push_back(Ui::controlText(e));
            Ui::setControlText(edits.at(0), L"50");
            Ui::setControlText(edits.at(1), L"5");  // below the range's 10: refused
            pressOk(dialog);
            Ui::setControlText(edits.at(1), L"2500");
            pressOk(dialog);
        });
        chooseOptionItem(L"グリッド(カメラ制御)の設定");
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"200", L"10000"}));
        EXPECT_FLOAT_EQ(scene().gridStep, 50.0f);
        EXPECT_FLOAT_EQ(scene().gridRange, 2500.0f);
        EXPECT_FLOAT_EQ(settings.gridStep.value(), 50.0f);
        EXPECT_FLOAT_EQ(settings.gridRange.value(), 2500.0f);
        EXPECT_GT(Edit::EditService::editCounter, counter);
        EXPECT_FALSE(System::Singleton<Undo::UndoService>::instance()->canUndo());
        // Cancel leaves both.
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            Ui::setControlText(childrenOf(dialog, Ui::ControlKind::Edit).at(0), L"99");
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
        });
        chooseOptionItem(L"グリッド(カメラ制御)の設定");
        EXPECT_FLOAT_EQ(scene().gridStep, 50.0f);
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle e : childrenOf(dialog, Ui::ControlKind::Edit)) Ui::setControlText(e, L"-40");
            Ui::Testing::pressKey(Ui::VirtualKey::Escape);
        });
        chooseOptionItem(L"音量レベルメーターの設定");
        EXPECT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdRed), -6);
        EXPECT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdYellow), -30);
        const std::vector<std::wstring> titles = Ui::Testing::takeDialogs();
        EXPECT_EQ(titles, (std::vector<std::wstring>{L"音量レベルメーターの設定", L"グリッド(カメラ制御)の設定",
                                                     L"グリッド(カメラ制御)の設定", L"音量レベルメーターの設定"}));
    });
}

// Values typed with the keyboard reach the settings on OK, each range's ends included; a typed value one
// past an end keeps the dialog open until it is mended.
TEST_F(PreviewEditTest, TheOptionDialogsTakeTypedValuesAndRefuseThoseOutOfRange) {
    runWithPreview([this] {
        using namespace DialogTest;
        namespace Ui = Platform::Ui;
        const auto retype = [](Ui::ControlHandle field, const std::wstring& text) {
            Ui::setControlFocus(field);
            Ui::Testing::pressKey('A', false, true);
            Ui::Testing::pressKey(Ui::VirtualKey::Back);
            Ui::Testing::typeText(text);
        };
        Render::MoviePlayer& player = render->player();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const auto edits = childrenOf(dialog, Ui::ControlKind::Edit);
            retype(edits.at(0), L"-61");
            pressOk(dialog);  // below -60: refused, so the dialog stays for the values below
            retype(edits.at(0), L"-60");
            retype(edits.at(1), L"-1");  // above the red one: not checked against it
            pressOk(dialog);
        });
        chooseOptionItem(L"音量レベルメーターの設定");
        EXPECT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdRed), -60);
        EXPECT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdYellow), -1);

        Setting::SettingService& settings = *System::Singleton<Setting::SettingService>::instance();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const auto edits = childrenOf(dialog, Ui::ControlKind::Edit);
            retype(edits.at(0), L"12.5");
            retype(edits.at(1), L"100001");  // above 100000: refused
            pressOk(dialog);
            retype(edits.at(1), L"100000");
            pressOk(dialog);
        });
        chooseOptionItem(L"グリッド(カメラ制御)の設定");
        EXPECT_FLOAT_EQ(scene().gridStep, 12.5f);
        EXPECT_FLOAT_EQ(scene().gridRange, 100000.0f);
        EXPECT_FLOAT_EQ(settings.gridStep.value(), 12.5f);
        EXPECT_FLOAT_EQ(settings.gridRange.value(), 100000.0f);
        EXPECT_EQ(Ui::Testing::takeDialogs(),
                  (std::vector<std::wstring>{L"音量レベルメーターの設定", L"グリッド(カメラ制御)の設定"}));
    });
}

// The red zone starts at the red threshold whatever the yellow one is: a yellow threshold set above the red
// one in the dialog leaves green below the red threshold, red above it and no yellow, and a held peak
// between the two is marked in red.
TEST_F(PreviewEditTest, AYellowThresholdAboveTheRedOneLeavesRedFromTheRedThresholdAndNoYellow) {
    runWithPreview([this] {
        using namespace DialogTest;
        namespace Ui = Platform::Ui;
        Component::LevelMeterControl& meter = preview->levelMeter;
        const auto show = [&](float peak, float held) {
            Render::MoviePlayer::LevelRecord record;
            record.left = {peak, -60.0f, held, -60.0f};
            meter.setLevels(record);
            meter.procPaint();
        };
        // The colour of the left bar at the row of a height (counted up from the bottom).
        const auto pixelAtHeight = [&](std::int32_t height) {
            const Window::ControlRect& r = meter.controlRect;
            const int x = r.left + 3, y = r.top + r.height - height;
            int width = 0, h = 0;
            const std::vector<std::uint32_t> pixels = Testing::grabWindow(mainWindow, &width, &h);
            return x < width && y < h ? pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF : 0u;
        };
        const auto pixelAt = [&](float decibels) {
            return pixelAtHeight(Component::LevelMeterControl::levelHeight(decibels, meter.controlRect.height));
        };
        show(0.0f, -60.0f);  // everything lit
        const std::uint32_t green = pixelAt(-42.0f), yellow = pixelAt(-12.0f), red = pixelAt(-1.0f);
        ASSERT_NE(green, yellow);
        ASSERT_NE(yellow, red);
        ASSERT_NE(green, red);

        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const auto edits = childrenOf(dialog, Ui::ControlKind::Edit);
            Ui::setControlText(edits.at(0), L"-30");  // red
            Ui::setControlText(edits.at(1), L"-6");   // yellow, above it
            pressOk(dialog);
        });
        chooseOptionItem(L"音量レベルメーターの設定");
        ASSERT_EQ(static_cast<std::int32_t>(render->player().levelMeterThresholdRed), -30);
        ASSERT_EQ(static_cast<std::int32_t>(render->player().levelMeterThresholdYellow), -6);
        show(0.0f, -60.0f);
        EXPECT_EQ(pixelAt(-42.0f), green);
        EXPECT_EQ(pixelAt(-32.0f), green);
        for (const float decibels : {-28.0f, -22.0f, -12.0f, -8.0f, -4.0f, -1.0f})
            EXPECT_EQ(pixelAt(decibels), red) << decibels;

        // Nothing lit; the held peak at -18 dB lies above the red threshold and below the yellow one.
        show(-60.0f, -18.0f);
        const std::int32_t k = Component::LevelMeterControl::levelHeight(-18.0f, meter.controlRect.height);
        EXPECT_EQ(pixelAtHeight(k - 1), red);
    });
}

// The level meter writes its dB scale only while the edit scene plays and the pointer is over the meter.
TEST_F(PreviewEditTest, TheLevelMeterScaleShowsOnlyWhilePlayingUnderThePointer) {
    runWithPreview([this] {
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 0, 0));
        settle();
        Component::LevelMeterControl& meter = preview->levelMeter;
        const Window::ControlRect r = meter.controlRect;
        const auto hoverMeter = [&](bool over) {
            const int x = over ? r.left + r.width / 2 : previewX(), y = over ? r.top + r.height / 2 : previewY();
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
        };
        // The labels are the only text of the meter, drawn in the light Text colour (anti-aliased, so only
        // near it); the bars' colours all have a dark channel.
        const auto light = [](std::uint32_t c) {
            return ((c >> 16) & 0xFF) >= 0x90 && ((c >> 8) & 0xFF) >= 0x90 && (c & 0xFF) >= 0x90;
        };
        const auto scaleShown = [&] {
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = Testing::grabWindow(mainWindow, &width, &height);
            for (int y = r.top; y < std::min(r.top + r.height, height); ++y)
                for (int x = r.left; x < std::min(r.left + r.width, width); ++x)
                    if (light(pixels[static_cast<std::size_t>(y) * width + x])) return true;
            return false;
        };
        hoverMeter(true);
        EXPECT_FALSE(scaleShown()) << "stopped";
        hoverMeter(false);
        Component::PlayerNavigateControl& bar = preview->playerBar;
        const Window::ControlRect& play = bar.buttons[Component::PlayerNavigateControl::kPlay]->controlRect;
        const int px = play.left + play.width / 2, py = play.top + play.height / 2;
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, px, py, 0, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, px, py, Testing::LeftButton, 0);
        Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, px, py, Testing::LeftButton, 0);
        ASSERT_TRUE(render->player().isPlaying());
        hoverMeter(false);
        EXPECT_FALSE(scaleShown()) << "playing, pointer elsewhere";
        hoverMeter(true);
        EXPECT_TRUE(scaleShown()) << "playing, pointer over the meter";
        hoverMeter(false);
        EXPECT_FALSE(scaleShown()) << "left again";
        render->player().stop(false);
        settle();
    });
}

// A frame rate of 0.001 makes one frame's sound a block of a thousand seconds. At the highest sample rate a
// project may hold that block cannot be had (its planes pass 4 GB whatever the machine): the frame gets no
// sound, with the reason logged, and the editor goes on. At a low rate the long block is mixed.
TEST_F(PreviewEditTest, AFrameWhoseSoundCannotBeHadIsRefusedAndTheEditorGoesOn) {
    runWithPreview([this] {
        System::Singleton<Component::EditComponent>::instance()->separateVideoAudio = 1;
        ASSERT_TRUE(drop({writeFile("sound.avi", smallAvi(true))}));
        ASSERT_EQ(objectsOn(1).size(), 1u);
        settle();  // the frames the drop asked for are mixed at the movie's rate
        scene().videoRate = 1;
        scene().videoScale = 1000;
        const auto skipped = [](const ::Test::LogCapture& capture) {
            std::size_t n = 0;
            for (const ::Test::LogEntry& e : capture.ofType("ERROR"))
                n += e.message.find("frame sound skipped") != std::string::npos;
            return n;
        };
        struct Case {
            std::int32_t audioRate;
            bool refused;
        };
        for (const Case c : {Case{3072000, true}, Case{1000, false}}) {
            ::Test::LogCapture capture;
            scene().audioRate = c.audioRate;
            preview->requestRenderFrame(0);
            settle();
            EXPECT_EQ(skipped(capture) != 0, c.refused) << c.audioRate << " Hz, errors " << capture.count("ERROR");
        }
    });
}

// Dropped plug-ins and scripts: the install tool tip while they are dragged over the preview, then the
// program's own confirmation, one dialog each in the order of the drop: the trust key with the overwrite marker where
// the file exists already, the accepted files trusted and copied once the program has gone, the refused one neither.
TEST_F(PreviewEditTest, DroppedInstallablesAreAskedThroughTheInstallDialogAndCopiedAtTheEnd) {
    namespace Ui = Platform::Ui;
    const std::filesystem::path data = dir.path() / "data";
    dir.write("data/Plugin/p.mbx2", "old p");
    dir.write("data/Script/b/q.anm2", "old q");
    std::vector<std::wstring> names, titles;
    bool restart = false;
    runWithPreview([&, this] {
        Testing::takeDialogs();
        for (const bool accept : {true, true, false}) {
            Testing::scriptDialogAnswer([&names, accept](Ui::ControlHandle handle) {
                std::vector<Ui::ControlHandle> buttons;
                std::vector<std::wstring> labels;
                for (Ui::ControlHandle control : Testing::childControls(handle)) {
                    if (Ui::kindOf(control) == Ui::ControlKind::Label) labels.push_back(Ui::controlText(control));
                    if (Ui::kindOf(control) == Ui::ControlKind::Button) buttons.push_back(control);
                }
                names.push_back(labels.size() > 1 ? labels[1] : L"");
                ASSERT_EQ(buttons.size(), 2u);
                if (accept)
                    Testing::clickControl(buttons[0]);
                else
                    Testing::pressKey(Ui::VirtualKey::Escape);
            });
        }
        const std::vector<std::wstring> files = {writeFile("drop/p.mbx2", "new p"), writeFile("drop/q.anm2", "new q"),
                                                 writeFile("drop/r.mbx2", "new r")};
        // Dragged over the preview, the files offer their installation at the cursor.
        std::vector<std::wstring> urls;
        for (const std::wstring& file : files) urls.push_back(fileUrl(file));
        EXPECT_TRUE(Testing::dragEnter(mainWindow, urls, previewX(), previewY()).copy);
        EXPECT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), L"プラグイン・スクリプトのインストール");
        EXPECT_TRUE(drop(files));
        titles = Testing::takeDialogs();
        // Saved before the restart; nothing is copied while the program runs.
        const std::string trust = ::Test::TempDir::read(data / "module.ini");
        EXPECT_NE(trust.find("[p.mbx2]\r\ntrust=1\r\n"), std::string::npos) << trust;
        EXPECT_NE(trust.find("[b\\q.anm2]\r\ntrust=1\r\n"), std::string::npos) << trust;
        EXPECT_EQ(trust.find("r.mbx2"), std::string::npos) << trust;
        EXPECT_EQ(::Test::TempDir::read(data / "Plugin/p.mbx2"), "old p");
        Platform::Ui::processPendingMessages();
        restart = System::ApplicationFlags::restart.load();
        System::ApplicationFlags::restart.store(false);
    });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"p.mbx2 (上書き)", L"b\\q.anm2 (上書き)", L"r.mbx2"}));
    EXPECT_EQ(titles, std::vector<std::wstring>(3, L"プラグイン・スクリプトのインストール"));
    EXPECT_TRUE(restart);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/p.mbx2"), "new p");
    EXPECT_EQ(::Test::TempDir::read(data / "Script/b/q.anm2"), "new q");
    EXPECT_FALSE(std::filesystem::exists(data / "Plugin/r.mbx2"));
}

// A drop while an export runs: the confirmation comes as always and the file is queued, but the restart
// is refused and the export goes on; the file is copied when the editor is closed later. Media files are
// still refused while the export holds the input.
TEST_F(PreviewEditTest, AnInstallDroppedDuringAnExportWaitsForTheEditorToClose) {
    namespace Ui = Platform::Ui;
    const std::filesystem::path data = dir.path() / "data";
    std::size_t queued = 0, dialogs = 0;
    bool accepted = false, restart = true, exportingAfter = false, refusedLogged = false;
    runWithPreview([&, this] {
        Plugin::OutputService* output = System::Singleton<Plugin::OutputService>::instance();
        Plugin::ModuleService* modules = System::Singleton<Plugin::ModuleService>::instance();
        ASSERT_NE(output, nullptr);
        ASSERT_NE(modules, nullptr);
        scene().width = 16;
        scene().height = 16;
        scene().length = 100000;
        Testing::scriptFileDialogAnswer(
            {Ui::FileDialogStatus::Chosen, System::utf8ToWide((dir.path() / "long.avi").string())});
        output->outputFile(0);
        ASSERT_TRUE(output->isOutputting());
        Testing::takeDialogs();
        Testing::scriptDialogAnswer([](Ui::ControlHandle handle) {
            for (Ui::ControlHandle control : Testing::childControls(handle))
                if (Ui::kindOf(control) == Ui::ControlKind::Button) {
                    Testing::clickControl(control);  // install
                    return;
                }
        });
        // What would change the project stays locked out.
        const std::size_t objects = objectCount();
        EXPECT_FALSE(drop({writeFile("v.avi", smallAvi())}));
        EXPECT_FALSE(drop({writeFile("drop/mixed.mbx2", "x"), writeFile("w.avi", smallAvi())}));
        EXPECT_EQ(objectCount(), objects);
        accepted = drop({writeFile("drop/late.mbx2", "late plug-in")});
        dialogs = Testing::takeDialogs().size();
        queued = modules->installQueue().size();
        Ui::processPendingMessages();
        restart = System::ApplicationFlags::restart.load();
        exportingAfter = output->isOutputting();
        for (const std::string& line : ::Test::loggedLines())
            refusedLogged = refusedLogged || line.find("can not restart because output file") != std::string::npos;
        output->cancelAndEnd([] { Ui::processPendingMessages(); });
        EXPECT_EQ(::Test::TempDir::read(data / "Plugin/late.mbx2"), "");
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(dialogs, 1u);
    EXPECT_EQ(queued, 1u);
    EXPECT_FALSE(restart);
    EXPECT_TRUE(exportingAfter);
    EXPECT_TRUE(refusedLogged);
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/late.mbx2"), "late plug-in");
}

// Dropped files whose names take nearly all the file system allows in one name are installed under those
// names: a script of 83 kana and ".anm2" (254 bytes), and a package of 240 letters and ".mb2pkg.zip"
// whose id (the name without ".zip") still gives a record name that fits. No copy is staged under a name
// grown from theirs.
TEST_F(PreviewEditTest, DroppedFilesWithLongNamesAreInstalledUnderThoseNames) {
    namespace Ui = Platform::Ui;
    const std::filesystem::path data = dir.path() / "data";
    std::wstring name;
    for (int i = 0; i < 83; ++i) name += static_cast<wchar_t>(L'あ' + i % 80);
    name += L".anm2";
    const std::string native = System::wideToUtf8(name);
    ASSERT_EQ(native.size(), 254u);
    runWithPreview([&, this] {
        Testing::takeDialogs();
        for (int dialog = 0; dialog < 2; ++dialog) {
            Testing::scriptDialogAnswer([](Ui::ControlHandle handle) {
                std::vector<Ui::ControlHandle> buttons;
                for (Ui::ControlHandle control : Testing::childControls(handle))
                    if (Ui::kindOf(control) == Ui::ControlKind::Button) buttons.push_back(control);
                ASSERT_EQ(buttons.size(), 2u);
                Testing::clickControl(buttons[0]);  // install
            });
        }
        Platform::Zip::Writer zip;
        const std::string package = std::string(240, 'p') + ".mb2pkg.zip";
        // Written under a short name: the writer's own temporary name would not fit beside the long one.
        const std::filesystem::path written = dir.path() / "drop" / "short.zip";
        std::filesystem::create_directories(written.parent_path());
        ASSERT_EQ(zip.create(written.string()), 0);
        ASSERT_EQ(zip.addFile("Plugin/packed.mbx2", "packed plug-in"), 0);
        ASSERT_EQ(zip.commit(), 0);
        std::filesystem::rename(written, dir.path() / "drop" / package);
        const std::wstring archive = System::utf8ToWide((dir.path() / "drop" / package).string());
        EXPECT_TRUE(drop({writeFile("drop/" + native, "long script"), archive}));
        EXPECT_EQ(Testing::takeDialogs().size(), 2u);
        Platform::Ui::processPendingMessages();
        System::ApplicationFlags::restart.store(false);
    });
    EXPECT_EQ(::Test::TempDir::read(data / "Script" / native), "long script");
    EXPECT_FALSE(std::filesystem::exists(data / "Script/.install.tmp"));
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/packed.mbx2"), "packed plug-in");
    EXPECT_TRUE(std::filesystem::exists(data / "Package" / (std::string(240, 'p') + ".mb2pkg.ini")));
}

// A newer version of an installed package dropped on the preview asks through the program's own dialog:
// the package's name, information and text, each file with its marker (an existing file overwritten, a
// file of the old version that the new one drops deleted unless it is gone already, a file another package
// also lists a conflict).
// Accepted, the plug-ins are trusted at once and the files replaced when the program goes: the dropped file
// is gone, the record lists the new files, the other package's record stays.
TEST_F(PreviewEditTest, AReinstalledPackageShowsItsMarkersAndReplacesTheOldVersionAtTheEnd) {
    namespace Ui = Platform::Ui;
    namespace fs = std::filesystem;
    const fs::path data = dir.path() / "data";
    dir.write("data/Plugin/a.mbx2", "old a");
    dir.write("data/Plugin/old.mbx2", "old");
    dir.write("data/Package/tools.mb2pkg.ini",
              "[package]\r\nname=Tools\r\ninformation=v1\r\nfile=tools.mb2pkg.zip\r\n[files]\r\n"
              "0=Plugin\\a.mbx2\r\n1=Plugin\\old.mbx2\r\n2=Plugin\\gone.mbx2\r\n");
    dir.write("data/Package/other.ini", "[package]\r\nname=Other\r\n[files]\r\n0=Plugin\\a.mbx2\r\n");
    std::vector<std::wstring> labels, rows, texts;
    std::vector<std::wstring> titles;
    runWithPreview([&, this] {
        Testing::takeDialogs();
        Testing::scriptDialogAnswer([&](Ui::ControlHandle handle) {
            Ui::ControlHandle confirm = 0;
            for (Ui::ControlHandle control : Testing::childControls(handle)) {
                if (Ui::kindOf(control) == Ui::ControlKind::Label) labels.push_back(Ui::controlText(control));
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) texts.push_back(Ui::controlText(control));
                if (Ui::kindOf(control) == Ui::ControlKind::Button && !confirm) confirm = control;
                if (Ui::kindOf(control) != Ui::ControlKind::ListView) continue;
                for (int row = 0; row < Ui::listRowCount(control); ++row)
                    rows.push_back(
                        reinterpret_cast<Dialog::DialogItemListViewBase::Item*>(Ui::listRowParam(control, row))
                            ->getText(0));
            }
            ASSERT_NE(confirm, 0u);
            Testing::clickControl(confirm);
        });
        Platform::Zip::Writer zip;
        const fs::path archive = dir.path() / "drop" / "tools.mb2pkg.zip";
        fs::create_directories(archive.parent_path());
        ASSERT_EQ(zip.create(archive.string()), 0);
        ASSERT_EQ(zip.addFile("package.ini", "[package]\r\nname=Tools\r\ninformation=v2\r\n"), 0);
        ASSERT_EQ(zip.addFile("package.txt", "新しい版"), 0);
        ASSERT_EQ(zip.addFile("Plugin/new.mbx2", "new"), 0);
        ASSERT_EQ(zip.addFile("Plugin/a.mbx2", "new a"), 0);
        ASSERT_EQ(zip.commit(), 0);
        EXPECT_TRUE(drop({System::utf8ToWide(archive.string())}));
        titles = Testing::takeDialogs();
        const std::string trust = ::Test::TempDir::read(data / "module.ini");
        EXPECT_NE(trust.find("[a.mbx2]\r\ntrust=1\r\n"), std::string::npos) << trust;
        EXPECT_NE(trust.find("[new.mbx2]\r\ntrust=1\r\n"), std::string::npos) << trust;
        // Nothing is touched while the program runs.
        EXPECT_EQ(::Test::TempDir::read(data / "Plugin/old.mbx2"), "old");
        Platform::Ui::processPendingMessages();
        EXPECT_TRUE(System::ApplicationFlags::restart.load());
        System::ApplicationFlags::restart.store(false);
    });
    EXPECT_EQ(titles, std::vector<std::wstring>{L"プラグイン・スクリプトのインストール"});
    EXPECT_NE(std::find(labels.begin(), labels.end(), L"Tools"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), L"v2"), labels.end());
    EXPECT_EQ(texts, std::vector<std::wstring>{L"新しい版"});
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"Plugin\\a.mbx2 (上書き) (パッケージの競合)", L"Plugin\\new.mbx2",
                                               L"Plugin\\old.mbx2 (削除)"}));
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/a.mbx2"), "new a");
    EXPECT_EQ(::Test::TempDir::read(data / "Plugin/new.mbx2"), "new");
    EXPECT_FALSE(fs::exists(data / "Plugin/old.mbx2"));
    EXPECT_EQ(::Test::TempDir::read(data / "Package/tools.mb2pkg.ini"),
              "[package]\r\nname=Tools\r\ninformation=v2\r\nfile=tools.mb2pkg.zip\r\n[files]\r\n"
              "0=Plugin\\a.mbx2\r\n1=Plugin\\new.mbx2\r\n");
    EXPECT_EQ(::Test::TempDir::read(data / "Package/other.ini"),
              "[package]\r\nname=Other\r\n[files]\r\n0=Plugin\\a.mbx2\r\n");
}

// A style whose player bar height and level meter width are 0 gives those controls no room: the frame
// keeps the whole panel and a right click on it opens the preview's own menu, instead of a bar or meter
// stretched over the frame to the far edge.
class PreviewZeroStyleTest : public PreviewProgram {
protected:
    void SetUp() override {
        PreviewProgram::SetUp();
        writeZeroPlayerBarAndMeter();
    }
};

TEST_F(PreviewZeroStyleTest, AZeroHighPlayerBarAndAZeroWideMeterLeaveTheFrameTheWholePanel) {
    runWithPreview([this] {
        ASSERT_EQ(Setting::PlayerControlHeight, 0);
        ASSERT_EQ(Setting::LevelMeterWidth, 0);
        for (const bool meter : {true, false}) {
            preview->setVisibleLevelMeter(meter);
            const Window::ControlRect& area = preview->clientArea;
            ASSERT_GT(area.width, 0);
            ASSERT_GT(area.height, 0);
            EXPECT_EQ(preview->preview.controlRect, area) << meter;
            EXPECT_EQ(preview->levelMeter.controlRect.width * preview->levelMeter.controlRect.height, 0) << meter;
            EXPECT_EQ(preview->playerBar.controlRect.width * preview->playerBar.controlRect.height, 0) << meter;
            for (const auto& button : preview->playerBar.buttons)
                EXPECT_EQ(button->controlRect.width * button->controlRect.height, 0) << meter;
            edit->clearSelection(true);
            std::wstring first;
            Testing::scriptPopupMenuChoice([&first](const Platform::Ui::MenuItems& items) -> std::uint32_t {
                if (!items.empty()) first = items.front().text;
                return 0;
            });
            const int x = area.left + area.width / 2, y = area.top + area.height / 2;
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Press, x, y, Testing::RightButton, 0);
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Release, x, y, Testing::RightButton, 0);
            EXPECT_EQ(first, L"貼り付け") << meter;
        }
    });
}

}  // namespace

namespace {

// A mono 16-bit sound of one second at 48 kHz whose every sample is the value.
std::string constantWave(std::int16_t value) {
    std::string data;
    for (int i = 0; i < 48000; ++i) {
        data += char(std::uint16_t(value) & 0xFF);
        data += char(std::uint16_t(value) >> 8);
    }
    return Fixture::wave(Fixture::waveFormat(1, 1, 48000, 16), data);
}

// A still frame's sound reaches the meter from the real audio render: half scale is -6 dB in peak and
// root mean square on both sides of a mono sound; a sound below zero throughout has no peak; a hidden meter
// keeps what it showed.
TEST_F(PreviewEditTest, AStillFramesLevelReachesTheMeterAndNegativeSamplesGiveNoPeak) {
    runWithPreview([this] {
        preview->setVisibleLevelMeter(true);
        const auto levelsAt = [this](std::int32_t frame) {
            edit->setCurrentFrame(frame);
            settle();
            return preview->levelMeter.levels();
        };
        const float half = 20.0f * std::log10(0.5f);
        ASSERT_TRUE(drop({writeFile("plus.wav", constantWave(16384))}));
        const Render::MoviePlayer::LevelRecord plus = levelsAt(3);
        for (const Render::MoviePlayer::ChannelLevels* channel : {&plus.left, &plus.right}) {
            EXPECT_NEAR(channel->peak, half, 0.01);
            EXPECT_NEAR(channel->rms, half, 0.01);
        }
        // Past the first sound's end, the second one alone.
        edit->setCurrentFrame(200);
        settle();
        ASSERT_TRUE(drop({writeFile("minus.wav", constantWave(-16384))}));
        const Render::MoviePlayer::LevelRecord minus = levelsAt(204);
        for (const Render::MoviePlayer::ChannelLevels* channel : {&minus.left, &minus.right}) {
            EXPECT_EQ(channel->peak, -60.0f);
            EXPECT_NEAR(channel->rms, half, 0.01);
        }
        preview->setVisibleLevelMeter(false);
        const Render::MoviePlayer::LevelRecord kept = levelsAt(3);
        EXPECT_EQ(kept.left.peak, -60.0f);
        EXPECT_NEAR(kept.left.rms, half, 0.01);
    });
}

// While the edit scene plays the pane shows the player's frames without anchors and the meter shows the
// player's level of the sound; stopped, the still frame's anchors come back.
TEST_F(PreviewEditTest, DuringPlaybackThePaneShowsNoAnchorsAndTheMeterFollowsThePlayer) {
    runWithPreview([this] {
        preview->setVisibleLevelMeter(true);
        ASSERT_TRUE(drop({writeFile("loud.wav", constantWave(16384))}));
        const auto figure = Edit::EditCommand::createObject(L"図形", 1, 0);
        ASSERT_TRUE(figure);
        edit->setFocusObject(figure);
        edit->setCurrentFrame(0);
        settle();
        Component::PreviewVideoControl& video = preview->preview.video;
        ASSERT_FALSE(video.hitList.empty());
        preview->levelMeter.reset();

        using Bar = Component::PlayerNavigateControl;
        clickPlayerButton(Bar::kPlay);
        Render::MoviePlayer& player = render->player();
        ASSERT_TRUE(player.isPlaying());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (player.isPlaying() && scene().playPosition.load() < 10 && std::chrono::steady_clock::now() < until) {
            Platform::Ui::processPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GE(scene().playPosition.load(), 10);
        EXPECT_TRUE(video.hitList.empty());
        EXPECT_GT(preview->levelMeter.levels().left.peak, -60.0f);
        clickPlayerButton(Bar::kStop);
        ASSERT_FALSE(player.isPlaying());
        settle();
        EXPECT_FALSE(video.hitList.empty());
    });
}

// The right-click entries that copy the frame: the opaque copy has every pixel's alpha full, the one with
// the background left transparent keeps the empty scene's alpha of 0. The level meter entry hides the meter
// and gives the frame its width, and shows it again.
TEST_F(PreviewEditTest, TheCopyEntriesPutTheFrameOnTheClipboardAndTheMeterEntryTogglesTheMeter) {
    runWithPreview([this] {
        const auto choose = [this](const std::wstring& label) {
            bool found = false;
            Testing::scriptPopupMenuChoice([label, &found](const Platform::Ui::MenuItems& items) -> std::uint32_t {
                for (const Platform::Ui::MenuItem& item : items)
                    if (item.text == label) {
                        found = true;
                        return item.id;
                    }
                return 0;
            });
            rightClickPicture();
            return found;
        };
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            scene().width = 64;
            scene().height = 36;
        }
        settle();
        const struct {
            const wchar_t* label;
            std::uint8_t alpha;
        } copies[] = {{L"クリップボードにイメージをコピー", 0xFF}, {L"クリップボードにイメージをコピー(背景透過)", 0}};
        for (const auto& copy : copies) {
            ASSERT_TRUE(Platform::Ui::Clipboard::open(mainWindow));
            Platform::Ui::Clipboard::setText(L"before");
            Platform::Ui::Clipboard::close();
            EXPECT_TRUE(choose(copy.label));
            settle();
            ASSERT_TRUE(Platform::Ui::Clipboard::open(mainWindow));
            const std::vector<std::uint8_t> bitmap = Platform::Ui::Clipboard::bitmap();
            Platform::Ui::Clipboard::close();
            ASSERT_EQ(bitmap.size(), 40u + 64u * 36u * 4u) << System::wideToUtf8(copy.label);
            for (std::size_t at = 40 + 3; at < bitmap.size(); at += 4)
                ASSERT_EQ(bitmap[at], copy.alpha) << System::wideToUtf8(copy.label) << " byte " << at;
        }

        preview->setVisibleLevelMeter(true);
        const std::int32_t withMeter = preview->preview.controlRect.width;
        ::Test::LogCapture log;
        EXPECT_TRUE(choose(L"音量レベルメーターの表示(プレビュー)"));
        const auto infos = log.ofType("INFO");
        EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const ::Test::LogEntry& e) {
            return e.place == "Component::PreviewEditComponent::setVisibleLevelMeter" &&
                   e.message == "set visible level meter enable=0";
        }));
        EXPECT_EQ(static_cast<std::int32_t>(render->player().visibleLevelMeter), 0);
        EXPECT_FALSE(preview->levelMeter.visible);
        EXPECT_EQ(preview->levelMeter.controlRect.width, 0);
        EXPECT_EQ(preview->preview.controlRect.width, withMeter + preview->levelMeterWidth);
        EXPECT_TRUE(choose(L"音量レベルメーターの表示(プレビュー)"));
        EXPECT_EQ(static_cast<std::int32_t>(render->player().visibleLevelMeter), 1);
        EXPECT_TRUE(preview->levelMeter.visible);
        EXPECT_EQ(preview->levelMeter.controlRect.width, preview->levelMeterWidth);
        EXPECT_EQ(preview->preview.controlRect.width, withMeter);
    });
}

// The level meter's dB labels: drawn only while the edit scene plays and the pointer rests on the meter;
// the pointer entering or leaving repaints it at once.
TEST_F(PreviewEditTest, TheLevelMetersLabelsShowOnlyDuringPlaybackUnderThePointer) {
    runWithPreview([this] {
        preview->setVisibleLevelMeter(true);
        System::Singleton<Window::WindowService>::instance()->updateLayout();
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 0, 0));
        settle();
        Component::LevelMeterControl& meter = preview->levelMeter;
        const Window::ControlRect r = meter.controlRect;
        ASSERT_GT(r.width, 0);
        ASSERT_GT(r.height, 0);
        const auto grab = [&] {
            int width = 0, height = 0;
            const std::vector<std::uint32_t> pixels = Testing::grabWindow(mainWindow, &width, &height);
            std::vector<std::uint32_t> out;
            for (int y = r.top; y < r.top + r.height && y < height; ++y)
                for (int x = r.left; x < r.left + r.width && x < width; ++x)
                    out.push_back(pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF);
            return out;
        };
        const auto moveTo = [&](int x, int y) {
            Testing::sendMouseEvent(mainWindow, Testing::MouseEventKind::Move, x, y, 0, 0);
            Platform::Ui::processPendingMessages();
        };
        const int overX = r.left + r.width / 2, overY = r.top + r.height / 2;
        moveTo(previewX(), previewY());
        const std::vector<std::uint32_t> plain = grab();
        moveTo(overX, overY);
        EXPECT_EQ(grab(), plain) << "no labels while stopped";

        Render::MoviePlayer& player = render->player();
        moveTo(previewX(), previewY());
        player.play(Render::kTaskPlayerEdit, false);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (player.isPlaying() && scene().playPosition.load() < 3 && std::chrono::steady_clock::now() < until) {
            Platform::Ui::processPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(player.isPlaying());
        EXPECT_EQ(grab(), plain) << "no labels while the pointer is elsewhere";
        moveTo(overX, overY);
        EXPECT_NE(grab(), plain) << "labels under the pointer during playback";
        moveTo(previewX(), previewY());
        EXPECT_EQ(grab(), plain) << "leaving repaints without the labels";
        player.stop(true);
        settle();
    });
}

// The camera grid's OK raises object-updated once, with the step's range taken at both ends and refused one
// past them; the meter's thresholds take 0, their top.
TEST_F(PreviewEditTest, TheCameraGridsOkRaisesObjectUpdatedOnceAndTakesTheStepsEnds) {
    runWithPreview([this] {
        using namespace DialogTest;
        namespace Ui = Platform::Ui;
        Event::EventService* events = System::Singleton<Event::EventService>::instance();
        int updates = 0;
        events->addListener(events->updateObjectHandlers, &listener,
                            [&](std::shared_ptr<Edit::Object>&) { ++updates; });
        struct Case {
            const wchar_t *refused, *accepted;
            float expected;
        };
        for (const Case& c : {Case{L"0.99", L"1", 1.0f}, Case{L"10001", L"10000", 10000.0f}}) {
            updates = 0;
            Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
                const auto edits = childrenOf(dialog, Ui::ControlKind::Edit);
                Ui::setControlText(edits.at(0), c.refused);
                pressOk(dialog);
                Ui::setControlText(edits.at(0), c.accepted);
                pressOk(dialog);
            });
            chooseOptionItem(L"グリッド(カメラ制御)の設定");
            EXPECT_EQ(updates, 1) << c.accepted;
            EXPECT_FLOAT_EQ(scene().gridStep, c.expected);
        }
        stopRecording();
        EXPECT_EQ(Ui::Testing::takeDialogs().size(), 2u);

        Render::MoviePlayer& player = render->player();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            for (Ui::ControlHandle e : childrenOf(dialog, Ui::ControlKind::Edit)) Ui::setControlText(e, L"0");
            pressOk(dialog);
        });
        chooseOptionItem(L"音量レベルメーターの設定");
        EXPECT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdRed), 0);
        EXPECT_EQ(static_cast<std::int32_t>(player.levelMeterThresholdYellow), 0);
    });
}

}  // namespace
