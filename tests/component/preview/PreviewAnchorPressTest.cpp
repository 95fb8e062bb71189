// Presses and hovers on the edit preview's anchors in the installed program, with the main window's own
// input: the highlight stays on its anchor when a new frame arrives; a click focuses the anchor's object as
// "SingleClickFocusAnchorObject" says, and a double click beside every anchor focuses the camera control;
// Ctrl clicks on anchors build the selection until Ctrl goes up; the preview's icons name themselves in
// their tips and a Ctrl press on them does nothing; the corners of a figure whose size moves offer the
// zoom; a right press during a left drag is ignored; played frames carry no anchors.

#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>

#include "PreviewEditProgramFixture.h"
#include "edit/EditOptions.h"
#include "edit/ViewOptions.h"
#include "edit/commands/EditCommand.h"
#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "platform/ui/Input.h"
#include "render/MoviePlayer.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"

namespace {

using PreviewTest::PreviewProgram;
namespace Ui = Platform::Ui;

class PreviewAnchorPressTest : public PreviewProgram {
protected:
    const Anchor::AnchorItem* anchorOf(const std::shared_ptr<Edit::Object>& object, std::uint32_t index) const {
        for (const Anchor::AnchorItem* item : preview->preview.video.hitList)
            if (item->object == object && item->index == index) return item;
        return nullptr;
    }
    const Anchor::AnchorItem* anchorAt(std::uint32_t index) const {
        for (const Anchor::AnchorItem* item : preview->preview.video.hitList)
            if (item->index == index) return item;
        return nullptr;
    }
    // The window point of an anchor's centre.
    void anchorPoint(const Anchor::AnchorItem& a, int& x, int& y) const {
        x = preview->preview.video.controlRect.left + static_cast<int>(a.screenCenter.x);
        y = preview->preview.video.controlRect.top + static_cast<int>(a.screenCenter.y);
    }
    void at(Ui::Message message, int x, int y, std::uintptr_t flags = 0) {
        Ui::sendMessage(mainWindow, message, flags, Ui::packPoint(x, y));
    }
    void click(int x, int y, std::uintptr_t modifiers = 0) {
        at(Ui::Message::LButtonDown, x, y, Ui::MouseLeft | modifiers);
        at(Ui::Message::LButtonUp, x, y, modifiers);
    }
    // Presses at one point follow each other faster than any double-click time: 0 makes each a single
    // click, a long time pairs them.
    static void doubleClickTime(std::int32_t ms) { Window::WindowMouseService::instance()->doubleClickTime = ms; }
    std::shared_ptr<Edit::Object> figure(std::int32_t layer, double x = 0) {
        auto object = Edit::EditCommand::createObject(L"図形", layer, 0);
        EXPECT_TRUE(object);
        if (object && x != 0) setNumber(object, L"X", x);
        return object;
    }
    void setNumber(const std::shared_ptr<Edit::Object>& object, const wchar_t* name, double value) {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.notifyObjectUpdated = 1;
        for (const auto& effect : object->effects)
            if (auto* n = dynamic_cast<Effect::EffectItemNumber*>(effect->findItem(name))) {
                n->setValue(value, 0);
                return;
            }
        ADD_FAILURE() << "no item";
    }
    static double number(const std::shared_ptr<Edit::Object>& object, const wchar_t* name) {
        for (const auto& effect : object->effects)
            if (auto* n = dynamic_cast<Effect::EffectItemNumber*>(effect->findItem(name))) return n->pointValue(0);
        ADD_FAILURE() << "no item";
        return 0;
    }
    std::shared_ptr<Edit::Object> focusObject() const { return edit->currentScene->getFocusObject(); }
};

TEST_F(PreviewAnchorPressTest, TheRestingPointersAnchorStaysHighlightedInTheNextFrame) {
    runWithPreview([this] {
        doubleClickTime(0);
        const auto object = figure(0);
        edit->setCurrentFrame(0);
        settle();
        const Anchor::AnchorItem* a = anchorOf(object, Anchor::kObjectIndex);
        ASSERT_NE(a, nullptr);
        int x = 0, y = 0;
        anchorPoint(*a, x, y);
        at(Ui::Message::MouseMove, x, y);
        Component::PreviewVideoControl& video = preview->preview.video;
        ASSERT_EQ(video.focus.item, a);
        // A change that leaves the anchor where it is: the render hands over a new list.
        const Anchor::AnchorItem* const before = video.anchors.items.data();
        setNumber(object, L"透明度", 50);
        settle();
        ASSERT_NE(video.anchors.items.data(), before) << "a new frame's list";
        ASSERT_NE(video.focus.item, nullptr);
        EXPECT_EQ(video.focus.item, anchorOf(object, Anchor::kObjectIndex));
    });
}

TEST_F(PreviewAnchorPressTest, ClicksFocusAsTheOptionSaysAndADoubleClickBesideTheAnchorsFocusesTheCamera) {
    runWithPreview([this] {
        const auto camera = Edit::EditCommand::createObject(L"カメラ制御", 0, 0);
        ASSERT_TRUE(camera);
        const auto a = figure(1);
        const auto b = figure(2, 300);  // apart, so that each is hovered alone
        edit->setCurrentFrame(0);
        edit->setFocusObject(b);
        settle();
        const Anchor::AnchorItem* anchor = anchorOf(a, Anchor::kObjectIndex);
        ASSERT_NE(anchor, nullptr);
        int x = 0, y = 0;
        anchorPoint(*anchor, x, y);
        // Option off: a single click selects but leaves the focus, a double click focuses.
        doubleClickTime(0);
        at(Ui::Message::MouseMove, x, y);
        click(x, y);
        settle();
        EXPECT_EQ(focusObject(), b);
        doubleClickTime(60000);
        at(Ui::Message::MouseMove, x, y);
        click(x, y);
        click(x, y);
        settle();
        EXPECT_EQ(focusObject(), a);
        // Option on: a single click focuses.
        edit->options().singleClickFocusAnchorObject = 1;
        edit->setFocusObject(b);
        settle();
        doubleClickTime(0);
        at(Ui::Message::MouseMove, x + 1, y);
        at(Ui::Message::MouseMove, x, y);
        click(x, y);
        settle();
        EXPECT_EQ(focusObject(), a);
        edit->options().singleClickFocusAnchorObject = 0;
        // A double click where no anchor is focuses the camera control, whose view the right button drags.
        Component::PreviewVideoControl& video = preview->preview.video;
        const int ex = video.controlRect.left + 5, ey = video.controlRect.top + video.controlRect.height - 5;
        at(Ui::Message::MouseMove, ex, ey);
        ASSERT_EQ(video.focus.item, nullptr);
        click(ex, ey);
        settle();
        EXPECT_EQ(focusObject(), a) << "a single click there changes nothing";
        doubleClickTime(60000);
        at(Ui::Message::MouseMove, ex, ey);
        click(ex, ey);
        click(ex, ey);
        settle();
        EXPECT_EQ(focusObject(), camera);
        doubleClickTime(0);
    });
}

TEST_F(PreviewAnchorPressTest, TheIconsNameThemselvesInTheirTipsAndCtrlPressesLeaveThem) {
    runWithPreview([this] {
        doubleClickTime(0);
        ASSERT_TRUE(Edit::EditCommand::createObject(L"カメラ制御", 0, 0));
        const auto clipping = figure(1);
        figure(2);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            clipping->clipping = 1;
        }
        edit->setCurrentFrame(0);
        settle();
        struct Case {
            std::uint32_t index;
            const wchar_t* tip;
        };
        const Case cases[] = {
            {Anchor::kClippingIconIndex, L"クリッピングオブジェクトの視覚化"},
            {Anchor::kCameraViewIconIndex,
             L"カメラ制御の視点モードを切り替え\n緑色:カメラ視点\n白色:カメラ視点(編集不可)\n灰色:編集用視点("
             L"自由移動)"},
        };
        const Edit::ViewOptions& view = Edit::ViewOptions::instance();
        for (const Case& c : cases) {
            const Anchor::AnchorItem* icon = anchorAt(c.index);
            ASSERT_NE(icon, nullptr) << c.index;
            int x = 0, y = 0;
            anchorPoint(*icon, x, y);
            int sx = x, sy = y;
            Ui::clientToScreen(mainWindow, sx, sy);
            Ui::setCursorPos(sx, sy);
            at(Ui::Message::MouseMove, x, y);
            ASSERT_EQ(preview->preview.video.focus.item, icon) << c.index;
            Ui::sendMessage(mainWindow, Ui::Message::MouseHover, 0, 0);
            ASSERT_TRUE(Window::ToolTips::isVisible()) << c.index;
            EXPECT_EQ(Window::ToolTips::text(), c.tip) << System::wideToUtf8(Window::ToolTips::text());
            // With Ctrl an icon is not pressed: neither switch moves.
            const int clipTint = view.visibleClippingObject.load(), freeView = view.cameraFreeView.load();
            Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
            click(x, y, Ui::MouseControl);
            Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
            settle();
            EXPECT_EQ(view.visibleClippingObject.load(), clipTint) << c.index;
            EXPECT_EQ(view.cameraFreeView.load(), freeView) << c.index;
            at(Ui::Message::MouseMove, 1, 1);
        }
    });
}

// Ctrl clicks on the figures' anchors, by the window system's own pointer and key events: each clicked
// object joins the selection and stays while Ctrl is held, a Ctrl click on a selected one takes it out
// at the release while a Ctrl drag of one keeps it, and Ctrl going up drops the selection.
TEST_F(PreviewAnchorPressTest, CtrlClicksOnAnchorsBuildTheSelectionUntilCtrlGoesUp) {
    runWithPreview([this] {
        namespace T = Ui::Testing;
        constexpr int kQtKeyControl = 0x01000021;
        const auto a = figure(1);
        const auto b = figure(2, 300);  // apart, so that each is hovered alone
        edit->setCurrentFrame(0);
        settle();
        doubleClickTime(0);
        const auto ctrlClick = [&](const std::shared_ptr<Edit::Object>& object) {
            const Anchor::AnchorItem* anchor = anchorOf(object, Anchor::kObjectIndex);
            ASSERT_NE(anchor, nullptr);
            int x = 0, y = 0;
            anchorPoint(*anchor, x, y);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, T::ControlModifier);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, T::ControlModifier);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, T::ControlModifier);
            settle();
        };
        const auto selected = [&] { return edit->currentScene->selection.objects; };
        using List = std::vector<std::shared_ptr<Edit::Object>>;
        T::sendKeyEvent(mainWindow, true, kQtKeyControl, T::ControlModifier, L"", false);
        Ui::processPendingMessages();
        ctrlClick(a);
        EXPECT_EQ(selected(), (List{a}));
        ctrlClick(b);
        EXPECT_EQ(selected(), (List{a, b}));
        ctrlClick(a);
        EXPECT_EQ(selected(), (List{b})) << "a Ctrl click on a selected object takes it out";
        EXPECT_FALSE(a->selected);
        ctrlClick(a);
        EXPECT_EQ(selected(), (List{b, a}));
        // A Ctrl drag of a selected object keeps it: both move.
        {
            const Anchor::AnchorItem* anchor = anchorOf(a, Anchor::kObjectIndex);
            ASSERT_NE(anchor, nullptr);
            int x = 0, y = 0;
            anchorPoint(*anchor, x, y);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, T::ControlModifier);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, T::ControlModifier);
            for (int d = 10; d <= 40; d += 10)
                T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x + d, y, T::LeftButton, T::ControlModifier);
            T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x + 40, y, T::LeftButton, T::ControlModifier);
            settle();
        }
        EXPECT_EQ(selected(), (List{b, a})) << "a dragged object stays selected";
        EXPECT_GT(number(a, L"X"), 0.0);
        EXPECT_GT(number(b, L"X"), 300.0);
        T::sendKeyEvent(mainWindow, false, kQtKeyControl, 0, L"", false);
        Ui::processPendingMessages();
        settle();
        EXPECT_TRUE(selected().empty());
        EXPECT_FALSE(a->selected || b->selected);

        // Without Ctrl a click selects its object for the press only.
        const Anchor::AnchorItem* anchor = anchorOf(b, Anchor::kObjectIndex);
        ASSERT_NE(anchor, nullptr);
        int x = 0, y = 0;
        anchorPoint(*anchor, x, y);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Move, x, y, T::NoButton, 0);
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        EXPECT_EQ(selected(), (List{b}));
        T::sendMouseEvent(mainWindow, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
        settle();
        EXPECT_TRUE(selected().empty());
    });
}

// A figure whose size moves between two points is resized through its zoom: its corners say so.
TEST_F(PreviewAnchorPressTest, TheCornersOfAFigureWithAMovingSizeOfferTheZoom) {
    runWithPreview([this] {
        doubleClickTime(0);
        const auto object = figure(0);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            auto* size = dynamic_cast<Effect::EffectItemNumber*>(object->effects.front()->findItem(L"サイズ"));
            ASSERT_NE(size, nullptr);
            size->assignMovement(Effect::Movements::find(L"直線移動"));
            size->setPointCount(2);
        }
        edit->setCurrentFrame(0);
        edit->setFocusObject(object);
        settle();
        const Component::PreviewVideoControl& video = preview->preview.video;
        const Anchor::AnchorItem* corner = nullptr;
        for (const Anchor::AnchorItem* a : video.hitList)
            if (a->object == object && (a->flags & Anchor::AnchorFlag::kResizeHandle)) corner = a;
        ASSERT_NE(corner, nullptr);
        EXPECT_EQ(corner->flags & Anchor::AnchorFlag::kResizeSize, 0u);
        const int x = video.controlRect.left + static_cast<int>(std::lround(corner->screen[0].x));
        const int y = video.controlRect.top + static_cast<int>(std::lround(corner->screen[0].y));
        int sx = x, sy = y;
        Ui::clientToScreen(mainWindow, sx, sy);
        Ui::setCursorPos(sx, sy);
        at(Ui::Message::MouseMove, x, y);
        ASSERT_EQ(video.focus.item, corner);
        Ui::sendMessage(mainWindow, Ui::Message::MouseHover, 0, 0);
        ASSERT_TRUE(Window::ToolTips::isVisible());
        EXPECT_EQ(Window::ToolTips::text(), L"拡大率の変更") << System::wideToUtf8(Window::ToolTips::text());
    });
}

// The camera control's view would take a right press anywhere; while a figure is dragged, the press is
// ignored and the figure's drag stays one undo step.
TEST_F(PreviewAnchorPressTest, ARightPressDuringALeftDragIsIgnored) {
    runWithPreview([this] {
        doubleClickTime(0);
        ASSERT_TRUE(Edit::EditCommand::createObject(L"カメラ制御", 0, 0));
        const auto object = figure(1);
        edit->setCurrentFrame(0);
        settle();
        const Anchor::AnchorItem* a = anchorOf(object, Anchor::kObjectIndex);
        ASSERT_NE(a, nullptr);
        int x = 0, y = 0;
        anchorPoint(*a, x, y);
        const std::size_t steps = undoSteps();
        Component::PreviewVideoControl& video = preview->preview.video;
        at(Ui::Message::MouseMove, x, y);
        at(Ui::Message::LButtonDown, x, y, Ui::MouseLeft);
        at(Ui::Message::MouseMove, x + 20, y, Ui::MouseLeft);
        ASSERT_EQ(video.drag, Component::PreviewVideoControl::Drag::kLeft);
        at(Ui::Message::RButtonDown, x + 20, y, Ui::MouseLeft | Ui::MouseRight);
        EXPECT_EQ(video.drag, Component::PreviewVideoControl::Drag::kLeft);
        ASSERT_EQ(video.dragEvents.size(), 1u);
        EXPECT_EQ(video.dragEvents[0].object, object);
        EXPECT_EQ(video.dragEvents[0].type, Anchor::AnchorEvent::kDrag);
        at(Ui::Message::RButtonUp, x + 20, y, Ui::MouseLeft);
        at(Ui::Message::LButtonUp, x + 20, y);
        settle();
        EXPECT_EQ(video.drag, Component::PreviewVideoControl::Drag::kIdle);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// Two corner handles of one figure meet under the pointer, their centres there too: the one whose shape
// is smaller is hovered, whatever the list order.
TEST_F(PreviewAnchorPressTest, OfTwoHandlesAsNearThePointerTheSmallerIsHovered) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([this] {
        const auto object = figure(0);
        edit->setCurrentFrame(0);
        settle();
        Component::PreviewVideoControl& video = preview->preview.video;
        const float halfWidth = (video.imageRect[2] - video.imageRect[0]) / 2;
        ASSERT_GT(halfWidth, 80.0f);
        // A handle at the image centre whose neighbours lie `reach` pixels to either side.
        const auto handle = [&](std::uint32_t index, float reach) {
            Anchor::AnchorItem item(Anchor::AnchorKind::kCornerHandle, 0, object, object->effects.front(), index);
            item.points = {{0, 0}, {reach / halfWidth, 0}, {-reach / halfWidth, 0}};
            return item;
        };
        for (const bool largeFirst : {true, false}) {
            Anchor::AnchorList list;
            list.items.push_back(handle(largeFirst ? 1 : 2, largeFirst ? 60.0f : 20.0f));
            list.items.push_back(handle(largeFirst ? 2 : 1, largeFirst ? 20.0f : 60.0f));
            std::mutex mutex;
            bool fresh = true;
            preview->preview.setPreviewImage(preview->previewImage, {&list, &mutex, &fresh});
            ASSERT_EQ(video.hitList.size(), 2u);
            const int x = video.controlRect.left + static_cast<int>(std::lround(video.hitList[0]->screen[0].x));
            const int y = video.controlRect.top + static_cast<int>(std::lround(video.hitList[0]->screen[0].y));
            Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, 2, 2, Ui::Testing::NoButton, 0);
            Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, Ui::Testing::NoButton, 0);
            ASSERT_NE(video.focus.item, nullptr) << largeFirst;
            EXPECT_EQ(video.focus.item->points[1].x * halfWidth, 20.0f) << "large first: " << largeFirst;
        }
    });
}

TEST_F(PreviewAnchorPressTest, PlayedFramesCarryNoAnchors) {
    runWithPreview([this] {
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 0, 0));
        edit->setCurrentFrame(2);
        settle();
        ASSERT_FALSE(preview->preview.video.hitList.empty());
        Render::MoviePlayer& player = render->player();
        player.play(Render::kTaskPlayerEdit, false);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (player.isPlaying() && scene().playPosition.load() < 5 && std::chrono::steady_clock::now() < until) {
            Platform::Ui::processPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(player.isPlaying());
        EXPECT_TRUE(preview->preview.video.anchors.items.empty());
        EXPECT_TRUE(preview->preview.video.hitList.empty());
        player.stop(true);
        settle();
        EXPECT_FALSE(preview->preview.video.hitList.empty()) << "the still frame after playback has them again";
    });
}

}  // namespace
