// Anchor drags in the installed program: the figure's anchors come from a real render of the edit
// preview, and the gestures go through the main window's input as the desktop sends them. Each drag is one
// undo step (none when it changed nothing), Shift keeps one axis, arrows move a held drag, and a drag of
// one of several selected objects moves them all in one step; a turned partial-filter mask moves along
// the screen; a filter's centre moves by the pointer's pixels, alone or under a group or a camera; a
// figure dragged near another snaps to its edge.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "PreviewEditProgramFixture.h"
#include "component/setting/SettingComponent.h"
#include "edit/UpdateSection.h"
#include "edit/ViewOptions.h"
#include "edit/commands/EditCommand.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "effects/ScriptEffect.h"
#include "media/ImageBuffer.h"
#include "platform/ui/ToolTipWindow.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"

namespace {

using PreviewTest::PreviewProgram;
namespace Ui = Platform::Ui;

class PreviewAnchorDragTest : public PreviewProgram {
protected:
    // The object anchor of the object in the shown frame, or null.
    const Anchor::AnchorItem* objectAnchor(const std::shared_ptr<Edit::Object>& object) const {
        for (const Anchor::AnchorItem* item : preview->preview.video.hitList)
            if (item->object == object && item->index == Anchor::kObjectIndex) return item;
        return nullptr;
    }
    static double item(const std::shared_ptr<Edit::Object>& object, const wchar_t* name) {
        for (const auto& effect : object->effects)
            if (auto* number = dynamic_cast<Effect::EffectItemNumber*>(effect->findItem(name)))
                return number->pointValue(0);
        ADD_FAILURE() << "no item";
        return 0;
    }
    // Zoomed to 400 %, drags a filter's centre (or the object) one pixel at a time with the real pointer,
    // out and back to the press.
    void zoomedSinglePixelDrag(bool filter) {
        using Kind = Ui::Testing::MouseEventKind;
        noDoubleClicks();
        const auto object = figure(0);
        ASSERT_TRUE(object);
        const std::shared_ptr<Effect::EffectBase> clip = filter ? addLineClip(object) : nullptr;
        std::shared_ptr<Effect::EffectBase> moved = clip;
        for (const auto& effect : object->effects)
            if (!moved && effect->findItem(L"X")) moved = effect;
        ASSERT_NE(moved, nullptr);
        auto* x = dynamic_cast<Effect::EffectItemNumber*>(moved->findItem(filter ? L"中心X" : L"X"));
        auto* y = dynamic_cast<Effect::EffectItemNumber*>(moved->findItem(filter ? L"中心Y" : L"Y"));
        ASSERT_NE(x, nullptr);
        ASSERT_NE(y, nullptr);
        edit->setFocusObject(object);
        edit->setCurrentFrame(0);
        Component::PreviewVideoControl& video = preview->preview.video;
        preview->preview.setZoom(400);
        settle();
        const Anchor::AnchorItem* anchor = filter ? nullptr : objectAnchor(object);
        for (const Anchor::AnchorItem* a : video.hitList)
            if (filter && a->effect == clip && a->index == Anchor::kObjectIndex) anchor = a;
        ASSERT_NE(anchor, nullptr);
        const double perX = edit->currentScene->width / (video.display.right - video.display.left);
        const double perY = edit->currentScene->height / (video.display.bottom - video.display.top);
        ASSERT_NEAR(perX, 0.25, 0.01) << "a quarter of a unit per pixel";
        int px = 0, py = 0;
        anchorPoint(*anchor, px, py);
        const std::size_t steps = undoSteps();
        pointer(Kind::Move, px, py, Ui::Testing::NoButton);
        pointer(Kind::Press, px, py, Ui::Testing::LeftButton);
        for (int d = 1; d <= 40; ++d) pointer(Kind::Move, px + d, py + d / 2, Ui::Testing::LeftButton);
        settle();
        EXPECT_NEAR(x->pointValue(0), 40 * perX, 0.11);
        EXPECT_NEAR(y->pointValue(0), 20 * perY, 0.11);
        for (int d = 39; d >= 0; --d) pointer(Kind::Move, px + d, py + d / 2, Ui::Testing::LeftButton);
        pointer(Kind::Release, px, py, Ui::Testing::LeftButton);
        settle();
        EXPECT_NEAR(x->pointValue(0), 0.0, 0.051);
        EXPECT_NEAR(y->pointValue(0), 0.0, 0.051);
        EXPECT_EQ(undoSteps(), steps) << "a drag back to the press changes nothing";
        preview->preview.setZoom(0);
    }
    // The window point of an anchor's centre.
    void anchorPoint(const Anchor::AnchorItem& a, int& x, int& y) const {
        x = preview->preview.video.controlRect.left + static_cast<int>(a.screenCenter.x);
        y = preview->preview.video.controlRect.top + static_cast<int>(a.screenCenter.y);
    }
    void at(Ui::Message message, int x, int y, std::uintptr_t flags = 0) {
        Ui::sendMessage(mainWindow, message, flags, Ui::packPoint(x, y));
    }
    // Press at the anchor, moves through the offsets, release at the last.
    void dragAnchor(const std::shared_ptr<Edit::Object>& object, const std::vector<std::pair<int, int>>& offsets,
                    std::uint32_t keyDuring = 0) {
        const Anchor::AnchorItem* a = objectAnchor(object);
        ASSERT_NE(a, nullptr);
        int x = 0, y = 0;
        anchorPoint(*a, x, y);
        at(Ui::Message::MouseMove, x, y);
        at(Ui::Message::LButtonDown, x, y, Ui::MouseLeft);
        int lx = x, ly = y;
        for (const auto& [dx, dy] : offsets) {
            lx = x + dx;
            ly = y + dy;
            at(Ui::Message::MouseMove, lx, ly, Ui::MouseLeft);
        }
        if (keyDuring) Ui::sendMessage(mainWindow, Ui::Message::KeyDown, keyDuring, 0);
        at(Ui::Message::LButtonUp, lx, ly);
        settle();
    }
    // A pointer event as the window system delivers it, through Qt to the main window's widget; the
    // pointer is where the event says when the event arrives.
    void pointer(Ui::Testing::MouseEventKind kind, int x, int y, int button, int modifiers = 0) {
        int sx = x, sy = y;
        Ui::clientToScreen(mainWindow, sx, sy);
        Ui::setCursorPos(sx, sy);
        Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, button, modifiers);
    }
    // A figure on layer 0 shown at frame 0, and the window point of its object anchor (null without one).
    const Anchor::AnchorItem* shownFigure(std::shared_ptr<Edit::Object>& object, int& x, int& y) {
        object = figure(0);
        edit->setCurrentFrame(0);
        settle();
        const Anchor::AnchorItem* a = objectAnchor(object);
        if (a) anchorPoint(*a, x, y);
        return a;
    }
    // A figure on layer 0 that clips the figure on layer 1, shown at frame 0.
    void clippingFigures() {
        const auto clipping = figure(0);
        figure(1);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            clipping->clipping = 1;
        }
        edit->setCurrentFrame(0);
        settle();
    }
    const Anchor::AnchorItem* clippingIcon() const {
        for (const Anchor::AnchorItem* item : preview->preview.video.hitList)
            if (item->index == Anchor::kClippingIconIndex) return item;
        return nullptr;
    }
    // A click with Qt's events alone at an anchor's centre, and the frame it brings.
    void clickAnchor(const Anchor::AnchorItem& a) {
        using Kind = Ui::Testing::MouseEventKind;
        int x = 0, y = 0;
        anchorPoint(a, x, y);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, Ui::Testing::NoButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Ui::Testing::LeftButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Ui::Testing::LeftButton, 0);
        settle();
        settle();
    }
    // Presses at one point follow each other faster than the desktop's double-click time here.
    static void noDoubleClicks() { Window::WindowMouseService::instance()->doubleClickTime = 0; }
    std::shared_ptr<Edit::Object> figure(std::int32_t layer) {
        auto object = Edit::EditCommand::createObject(L"図形", layer, 0);
        EXPECT_TRUE(object);
        return object;
    }
    // Gives the object a filter with a centre (斜めクリッピング unless named) and returns it, the last effect
    // with a centre (none when it was not added).
    static std::shared_ptr<Effect::EffectBase> addLineClip(const std::shared_ptr<Edit::Object>& object,
                                                           const wchar_t* name = L"斜めクリッピング") {
        Edit::EditCommand::setEffect(object, name, nullptr, false);
        std::shared_ptr<Effect::EffectBase> clip;
        for (const auto& effect : object->effects)
            if (effect->findItem(L"中心X")) clip = effect;
        return clip;
    }
    // The first number item of that name among the object's effects, or none.
    static Effect::EffectItemNumber* numberItem(const std::shared_ptr<Edit::Object>& object, const wchar_t* name) {
        for (const auto& effect : object->effects)
            if (auto* n = dynamic_cast<Effect::EffectItemNumber*>(effect->findItem(name))) return n;
        return nullptr;
    }
};

TEST_F(PreviewAnchorDragTest, ADragIsOneUndoStepAndADragBackLeavesNone) {
    runWithPreview([this] {
        noDoubleClicks();
        const auto object = figure(0);
        edit->setCurrentFrame(0);
        settle();
        ASSERT_NE(objectAnchor(object), nullptr);
        const std::size_t steps = undoSteps();
        dragAnchor(object, {{10, 0}, {20, 0}, {40, 0}});
        const double x = item(object, L"X");
        EXPECT_GT(x, 0.0);
        EXPECT_DOUBLE_EQ(item(object, L"Y"), 0.0);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_FALSE(edit->undoService->isGroupOpen());
        // Out and back to the press point: nothing changed, no step.
        dragAnchor(object, {{30, 30}, {0, 0}});
        EXPECT_DOUBLE_EQ(item(object, L"X"), x);
        EXPECT_EQ(undoSteps(), steps + 1);
        // With Shift only the larger offset counts.
        Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, true);
        dragAnchor(object, {{10, 40}});
        Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, false);
        EXPECT_DOUBLE_EQ(item(object, L"X"), x);
        EXPECT_GT(item(object, L"Y"), 0.0);
        EXPECT_EQ(undoSteps(), steps + 2);
        // The Left arrow during a drag moves the anchor one pixel left of where the mouse has it.
        const double y = item(object, L"Y");
        dragAnchor(object, {{0, 8}, {0, 0}}, Ui::VirtualKey::Left);
        EXPECT_LT(item(object, L"X"), x);
        EXPECT_DOUBLE_EQ(item(object, L"Y"), y);
        // A right press without a camera control does nothing.
        const std::size_t before = undoSteps();
        at(Ui::Message::RButtonDown, previewX(), previewY(), Ui::MouseRight);
        at(Ui::Message::RButtonUp, previewX(), previewY());
        settle();
        EXPECT_EQ(undoSteps(), before);
        EXPECT_EQ(preview->preview.video.drag, Component::PreviewVideoControl::Drag::kIdle);
    });
}

TEST_F(PreviewAnchorDragTest, DraggingOneOfThreeSelectedObjectsMovesAllInOneStep) {
    runWithPreview([this] {
        const std::vector<std::shared_ptr<Edit::Object>> objects = {figure(0), figure(1), figure(2)};
        for (const auto& object : objects) edit->selectObject(object, true);
        edit->setCurrentFrame(0);
        settle();
        const std::size_t steps = undoSteps();
        dragAnchor(objects[1], {{15, 0}, {45, 0}});
        for (const auto& object : objects) EXPECT_GT(item(object, L"X"), 0.0);
        EXPECT_EQ(undoSteps(), steps + 1);
        edit->undoService->undo();
        for (const auto& object : objects) EXPECT_DOUBLE_EQ(item(object, L"X"), 0.0);
    });
}

// A click on a section point of the moving figure moves the object setting window's cursor to that point
// (the nearest point it shows), also back to the point of the section it already shows, and leaves the
// scene's cursor where it was.
TEST_F(PreviewAnchorDragTest, AClickOnASectionPointMovesTheSettingWindowsCursor) {
    runWithPreview([this] {
        noDoubleClicks();
        const auto object = movingFigure(0, -200, 200);
        edit->setFocusObject(object);
        edit->setCurrentFrame(0);
        settle();
        auto* window = System::Singleton<Component::SettingComponent>::instance();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->getFocusObject(), object);
        EXPECT_EQ(window->nearestPoint, 0);
        const auto pointAt = [&](std::uint32_t point, int& x, int& y) {
            const Anchor::AnchorItem* a = nullptr;
            for (const Anchor::AnchorItem* item : preview->preview.video.hitList)
                if (item->object == object && item->index == point && (item->flags & Anchor::AnchorFlag::kSectionPoint))
                    a = item;
            ASSERT_NE(a, nullptr) << "section point " << point;
            anchorPoint(*a, x, y);
        };
        const auto click = [&](std::uint32_t point) {
            int x = -1, y = -1;
            pointAt(point, x, y);
            if (x < 0) return;
            at(Ui::Message::MouseMove, x, y);
            at(Ui::Message::LButtonDown, x, y, Ui::MouseLeft);
            at(Ui::Message::LButtonUp, x, y);
            settle();
        };
        const std::size_t steps = undoSteps();
        click(1);
        EXPECT_EQ(window->nearestPoint, 1);
        click(0);
        EXPECT_EQ(window->nearestPoint, 0);
        EXPECT_EQ(edit->currentScene->getCursorFrame(), 0);
        EXPECT_EQ(undoSteps(), steps) << "a click changes nothing";

        // A double click on the last section point, as the desktop sends it, moves the scene's cursor to
        // the object's last frame.
        using Kind = Ui::Testing::MouseEventKind;
        Window::WindowMouseService::instance()->doubleClickTime = 60000;
        int x = -1, y = -1;
        pointAt(1, x, y);
        ASSERT_GE(x, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, Ui::Testing::NoButton, 0);
        for (const Kind press : {Kind::Press, Kind::DoubleClick}) {
            Ui::Testing::sendMouseEvent(mainWindow, press, x, y, Ui::Testing::LeftButton, 0);
            Ui::Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Ui::Testing::LeftButton, 0);
        }
        settle();
        EXPECT_EQ(edit->currentScene->getCursorFrame(), object->end);
        EXPECT_EQ(undoSteps(), steps) << "nor does a double click";
    });
}

// The icon of the clipping objects, pressed with the real pointer, switches their tint over the preview
// off and on again: the frame shown after each press follows, and so does the icon's picture.
TEST_F(PreviewAnchorDragTest, TheClippingIconSwitchesTheClippingTintOfThePreview) {
    runWithPreview([this] {
        noDoubleClicks();
        clippingFigures();
        // The green of the frame's centre, where the clipped figure shows through the clipping one.
        const auto centreGreen = [this] {
            int green = -1;
            preview->previewImage.read([&](const Media::ImageBuffer& image) {
                if (image.width && image.height) green = image.row(image.height / 2)[image.width / 2 * 4 + 1];
            });
            return green;
        };
        const auto pressIcon = [this](std::uint32_t picture) {
            const Anchor::AnchorItem* icon = clippingIcon();
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->image, picture);
            clickAnchor(*icon);
        };
        ASSERT_NE(Edit::ViewOptions::instance().visibleClippingObject.load(), 0) << "the tint starts on";
        const int tinted = centreGreen();
        EXPECT_LT(tinted, 230) << "the magenta tint takes green away";
        pressIcon(3);
        EXPECT_EQ(Edit::ViewOptions::instance().visibleClippingObject.load(), 0);
        EXPECT_GT(centreGreen(), 250) << "the untinted white figure";
        pressIcon(4);
        EXPECT_NE(Edit::ViewOptions::instance().visibleClippingObject.load(), 0);
        EXPECT_NEAR(centreGreen(), tinted, 2);
    });
}

// A right drag on the camera control's view: where the camera's point cannot change (a moving camera between
// its section points) the pointer shows the not-allowed cursor and nothing changes; where it can, the drag
// shows its own cursor, and with Ctrl held it moves the camera towards its target.
TEST_F(PreviewAnchorDragTest, ARefusedCameraDragShowsTheNotAllowedCursor) {
    runWithPreview([this] {
        const auto camera = Edit::EditCommand::createObject(L"カメラ制御", 0, 0);
        ASSERT_TRUE(camera);
        figure(1);
        auto* x = dynamic_cast<Effect::EffectItemNumber*>(camera->effects.front()->findItem(L"X"));
        ASSERT_NE(x, nullptr);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            x->assignMovement(Effect::Movements::find(L"直線移動"));
            x->setPointCount(2);
            x->setValue(0, 0);
            x->setValue(300, 1);
        }
        const Window::WindowMouseService::MouseCursor& cursor = Window::WindowMouseService::instance()->cursor;
        // Presses, drags and reports the cursor shown during the drag, then releases.
        const auto rightDrag = [&](int dy) {
            at(Ui::Message::MouseMove, previewX(), previewY());
            at(Ui::Message::RButtonDown, previewX(), previewY(), Ui::MouseRight);
            for (int d = 10; d <= 40; d += 10)
                at(Ui::Message::MouseMove, previewX() + (dy ? 0 : d), previewY() + (dy ? d : 0), Ui::MouseRight);
            const Window::CursorResource* shown = cursor.appliedCursor;
            at(Ui::Message::RButtonUp, previewX(), previewY() + (dy ? 40 : 0));
            settle();
            return shown;
        };
        const auto z = [&] {
            return dynamic_cast<Effect::EffectItemNumber*>(camera->effects.front()->findItem(L"Z"))->pointValue(0);
        };
        edit->setCurrentFrame((camera->start + camera->end) / 2);
        settle();
        const std::size_t steps = undoSteps();
        EXPECT_EQ(rightDrag(0), &Window::CursorResource::no);
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_DOUBLE_EQ(x->pointValue(1), 300);
        EXPECT_EQ(cursor.appliedCursor, cursor.defaultCursor) << "the release ends it";

        // At its first point the camera may move: Ctrl and a drag downwards take it back from its target.
        edit->setCurrentFrame(camera->start);
        settle();
        const double before = z();
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
        EXPECT_EQ(rightDrag(1), &Window::CursorResource::sizeAll);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        EXPECT_LT(z(), before) << "a dolly along the view, away from the target at the origin";
        EXPECT_DOUBLE_EQ(x->pointValue(0), 0);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// Shift keeps a figure's drag on one axis, but the camera's view takes the pointer's whole offset: a
// diagonal right drag with Shift moves the camera along both screen axes in one undo step.
TEST_F(PreviewAnchorDragTest, ShiftLocksNoAxisOfTheCamerasViewDrag) {
    runWithPreview([this] {
        const auto camera = Edit::EditCommand::createObject(L"カメラ制御", 0, 0);
        ASSERT_TRUE(camera);
        figure(1);
        edit->setCurrentFrame(camera->start);
        settle();
        const double x0 = item(camera, L"X"), y0 = item(camera, L"Y");
        const std::size_t steps = undoSteps();
        Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, true);
        at(Ui::Message::MouseMove, previewX(), previewY());
        at(Ui::Message::RButtonDown, previewX(), previewY(), Ui::MouseRight | Ui::MouseShift);
        for (int d = 10; d <= 40; d += 10)
            at(Ui::Message::MouseMove, previewX() + d, previewY() + d / 2, Ui::MouseRight | Ui::MouseShift);
        at(Ui::Message::RButtonUp, previewX() + 40, previewY() + 20, Ui::MouseShift);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Shift, false);
        settle();
        EXPECT_GT(std::fabs(item(camera, L"X") - x0), 1.0) << "the larger offset moves it";
        EXPECT_GT(std::fabs(item(camera, L"Y") - y0), 1.0) << "and the smaller one is not dropped";
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// The view-mode icon, pressed with the real pointer, turns the free view on: a right drag then flies the
// scene's free camera (with Ctrl towards its target, which keeps 256 ahead of the eye) and leaves the
// camera's items as they were, while the real camera's own anchor drags its position like an object's.
TEST_F(PreviewAnchorDragTest, TheViewIconTurnsOnTheFreeViewWhoseDragsFlyOnlyTheFreeCamera) {
    runWithPreview([this] {
        noDoubleClicks();
        const auto camera = Edit::EditCommand::createObject(L"カメラ制御", 0, 0);
        ASSERT_TRUE(camera);
        figure(1);
        edit->setCurrentFrame(0);
        settle();
        const auto icon = [this]() -> const Anchor::AnchorItem* {
            for (const Anchor::AnchorItem* item : preview->preview.video.hitList)
                if (item->index == Anchor::kCameraViewIconIndex) return item;
            return nullptr;
        };
        ASSERT_NE(icon(), nullptr);
        EXPECT_EQ(icon()->image, 1u) << "the camera's own view, editable";
        clickAnchor(*icon());
        ASSERT_NE(Edit::ViewOptions::instance().cameraFreeView.load(), 0);
        ASSERT_NE(icon(), nullptr);
        EXPECT_EQ(icon()->image, 0u) << "the free view";

        const std::size_t steps = undoSteps();
        // A right drag as the desktop sends it, by dy pixels upwards or dx to the right, in steps of 10.
        const auto rightDrag = [&](int dx, int dy) {
            at(Ui::Message::MouseMove, previewX(), previewY());
            at(Ui::Message::RButtonDown, previewX(), previewY(), Ui::MouseRight);
            const int length = std::max(dx, dy);
            for (int d = 10; d <= length; d += 10)
                at(Ui::Message::MouseMove, previewX() + (dx ? d : 0), previewY() - (dy ? d : 0), Ui::MouseRight);
            at(Ui::Message::RButtonUp, previewX() + dx, previewY() - dy);
            settle();
        };
        const std::array<float, 14>& free = edit->currentScene->camera;
        // 500 pixels to the right turn the free camera a quarter round the target at the origin.
        rightDrag(500, 0);
        EXPECT_NEAR(free[0], -1024, 0.05);
        EXPECT_NEAR(free[1], 0, 0.05);
        EXPECT_NEAR(free[2], 0, 0.05);
        EXPECT_DOUBLE_EQ(item(camera, L"X"), 0);
        EXPECT_DOUBLE_EQ(item(camera, L"Z"), -1024);
        EXPECT_EQ(undoSteps(), steps) << "no item changed";

        // Seen from the side, the real camera has its own position anchor: a drag to the right moves it
        // along the free camera's right, the scene's Z.
        ASSERT_NE(objectAnchor(camera), nullptr);
        dragAnchor(camera, {{10, 0}, {30, 0}});
        EXPECT_NEAR(item(camera, L"X"), 0, 0.5);
        EXPECT_LT(item(camera, L"Z"), -1024 - 10.0);
        EXPECT_EQ(undoSteps(), steps + 1);

        // With Ctrl, 100 pixels upwards take the free camera 800 units nearer its target, which is pushed
        // on to 256 ahead of the eye.
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, true);
        rightDrag(0, 100);
        Ui::Testing::setKeyDown(Ui::VirtualKey::Control, false);
        EXPECT_NEAR(free[0], -224, 0.05);
        EXPECT_NEAR(free[4], 32, 0.05);
        EXPECT_NEAR(free[6], 0, 0.05);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// The pointer as the window system delivers it: Qt's events to the main window's widget, the platform
// layer's hover message, a tooltip over the frame. The anchor's tip goes at the next move (left on screen
// it covered the figure and took a press meant for the anchor), and a drag moves the figure in one step.
TEST_F(PreviewAnchorDragTest, TheRealPointerHoversAndDragsAnAnchor) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        std::shared_ptr<Edit::Object> object;
        int x = 0, y = 0;
        const Anchor::AnchorItem* a = shownFigure(object, x, y);
        ASSERT_NE(a, nullptr);
        // The tip names an unnamed object by its effect's display name: a figure by its shape.
        object->name.clear();
        pointer(Kind::Move, x, y, Ui::Testing::NoButton);
        ASSERT_NE(preview->preview.video.focus.item, nullptr);
        Ui::sendMessage(mainWindow, Ui::Message::MouseHover, 0, 0);
        ASSERT_TRUE(Window::ToolTips::isVisible());
        EXPECT_NE(Window::ToolTips::text().find(L" : 円"), std::wstring::npos)
            << System::wideToUtf8(Window::ToolTips::text());
        pointer(Kind::Move, previewX() / 4, previewY(), Ui::Testing::NoButton);
        EXPECT_FALSE(Window::ToolTips::isVisible());
        EXPECT_FALSE(Ui::isToolTipWindowVisible());

        const std::size_t steps = undoSteps();
        pointer(Kind::Move, x, y, Ui::Testing::NoButton);
        Ui::sendMessage(mainWindow, Ui::Message::MouseHover, 0, 0);
        pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
        EXPECT_FALSE(Window::ToolTips::isVisible());  // a press hides it too
        for (int d = 10; d <= 40; d += 10) pointer(Kind::Move, x + d, y + d / 2, Ui::Testing::LeftButton);
        pointer(Kind::Release, x + 40, y + 20, Ui::Testing::LeftButton);
        settle();
        EXPECT_GT(item(object, L"X"), 0.0);
        EXPECT_GT(item(object, L"Y"), 0.0);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(preview->preview.video.drag, Component::PreviewVideoControl::Drag::kIdle);
        // The step takes the whole drag back: not one of its moves.
        edit->undoService->undo();
        EXPECT_DOUBLE_EQ(item(object, L"X"), 0.0);
        EXPECT_DOUBLE_EQ(item(object, L"Y"), 0.0);
    });
}

// Anchors a filter script places, on its track bars ("track") and on the numbers of a value item: the
// user drags one in the preview and what it stands for follows, in one undo step; the object's own
// position, and the third track of a flat anchor, stay.
TEST_F(PreviewAnchorDragTest, DraggingAScriptsAnchorMovesWhatItStandsFor) {
    dir.write("script.anm2",
              "@つまみ\n--track0:PX,-1000,1000,0,1\n--track1:PY,-1000,1000,0,1\n--track2:PZ,-1000,1000,0,1\n"
              "obj.setanchor(\"track\", 0)\n"
              "@点\n--value@pts:Points,{0,0}\nobj.setanchor(\"pts\", 1)\n");
    using Kind = Ui::Testing::MouseEventKind;
    // A figure on the layer with the script, dragged by the script's anchor; the script effect.
    const auto dragScriptAnchor = [&](std::int32_t layer, const wchar_t* name) {
        const auto object = figure(layer);
        Edit::EditCommand::setEffect(object, name, nullptr, false);
        std::shared_ptr<Effect::EffectBase> script;
        for (const auto& effect : object->effects)
            if (std::wstring(effect->name) == name) script = effect;
        EXPECT_NE(script, nullptr);
        edit->setFocusObject(object);
        settle();
        const Anchor::AnchorItem* a = nullptr;
        for (const Anchor::AnchorItem* item : preview->preview.video.hitList)
            if (item->effect == script) a = item;
        EXPECT_NE(a, nullptr) << "the script placed no anchor";
        if (!a) return std::make_pair(object, script);
        int x = 0, y = 0;
        anchorPoint(*a, x, y);
        const std::size_t steps = undoSteps();
        pointer(Kind::Move, x, y, Ui::Testing::NoButton);
        pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
        for (int d = 10; d <= 40; d += 10) pointer(Kind::Move, x + d, y + d / 2, Ui::Testing::LeftButton);
        pointer(Kind::Release, x + 40, y + 20, Ui::Testing::LeftButton);
        settle();
        EXPECT_EQ(undoSteps(), steps + 1) << layer;
        EXPECT_DOUBLE_EQ(item(object, L"X"), 0.0) << layer;
        return std::make_pair(object, script);
    };
    runWithPreview([&] {
        noDoubleClicks();
        edit->setCurrentFrame(0);
        const auto [tracked, tracks] = dragScriptAnchor(0, L"つまみ");
        EXPECT_GT(item(tracked, L"PX"), 0.0);
        EXPECT_GT(item(tracked, L"PY"), 0.0);
        EXPECT_DOUBLE_EQ(item(tracked, L"PZ"), 0.0);
        edit->undoService->undo();
        EXPECT_DOUBLE_EQ(item(tracked, L"PX"), 0.0);

        const auto [pointed, points] = dragScriptAnchor(1, L"点");
        ASSERT_NE(points, nullptr);
        const std::vector<float> moved = static_cast<Effect::ScriptEffect&>(*points).getValueList("pts");
        ASSERT_EQ(moved.size(), 2u) << points->findItem(L"Points")->toString();
        EXPECT_GT(moved[0], 0.0f);
        EXPECT_GT(moved[1], 0.0f);
    });
}

// Zoomed past the pane, the frame reaches beyond the view; the clipping icon stays at the top right of the
// view, where the user can press it, instead of scrolling away with the frame's corner.
TEST_F(PreviewAnchorDragTest, TheClippingIconStaysInViewWhenTheFrameIsZoomed) {
    runWithPreview([this] {
        noDoubleClicks();
        clippingFigures();
        Component::PreviewVideoControl& video = preview->preview.video;
        preview->preview.setZoom(400);
        settle();
        ASSERT_TRUE(preview->preview.scrollBarsShown());
        ASSERT_GT(video.imageRect[2], static_cast<float>(video.controlRect.width)) << "the frame reaches past the view";
        const Anchor::AnchorItem* icon = clippingIcon();
        ASSERT_NE(icon, nullptr);
        ASSERT_EQ(icon->screen.size(), 2u);
        EXPECT_FLOAT_EQ(icon->screen[1].x, static_cast<float>(video.controlRect.width));
        EXPECT_FLOAT_EQ(icon->screen[0].y, 0.0f) << "the frame's top is above the view";
        const auto before = Edit::ViewOptions::instance().visibleClippingObject.load();
        clickAnchor(*icon);
        EXPECT_NE(Edit::ViewOptions::instance().visibleClippingObject.load(), before) << "the press reached the icon";
        Edit::ViewOptions::instance().visibleClippingObject = before;
        preview->preview.setZoom(0);
    });
}

// When a drag ends with the pointer away from the anchor it moved (Shift kept the anchor on one axis), the
// highlight leaves the anchor: it shows what is under the pointer, as it does while the pointer moves.
TEST_F(PreviewAnchorDragTest, TheHighlightFollowsThePointerWhenADragEnds) {
    using Kind = Ui::Testing::MouseEventKind;
    // Qt's events alone: the pointer does not move again after the release, as when the user rests it.
    const auto send = [this](Kind kind, int x, int y, int button, int modifiers = 0) {
        Ui::Testing::sendMouseEvent(mainWindow, kind, x, y, button, modifiers);
    };
    runWithPreview([&] {
        noDoubleClicks();
        std::shared_ptr<Edit::Object> object;
        int x = 0, y = 0;
        const Anchor::AnchorItem* a = shownFigure(object, x, y);
        ASSERT_NE(a, nullptr);
        Component::PreviewVideoControl& video = preview->preview.video;
        // A click first: the figure is selected, and its anchor is the same in every frame from then on.
        clickAnchor(*a);
        ASSERT_NE(video.focus.item, nullptr);
        const int shift = Ui::Testing::ShiftModifier;
        send(Kind::Press, x, y, Ui::Testing::LeftButton, shift);
        for (int d = 10; d <= 60; d += 10) send(Kind::Move, x + d, y + d + 10, Ui::Testing::LeftButton, shift);
        send(Kind::Release, x + 60, y + 70, Ui::Testing::LeftButton, shift);
        settle();
        EXPECT_DOUBLE_EQ(item(object, L"X"), 0.0);
        EXPECT_GT(item(object, L"Y"), 0.0);
        const int px = x + 60 - video.controlRect.left, py = y + 70 - video.controlRect.top;
        ASSERT_EQ(video.hitTestAnchor(px, py), nullptr) << "the pointer is off the moved figure";
        EXPECT_EQ(video.focus.item, nullptr);
        // Back over the figure where it now is, the pointer finds it again.
        const Anchor::AnchorItem* moved = objectAnchor(object);
        ASSERT_NE(moved, nullptr);
        anchorPoint(*moved, x, y);
        send(Kind::Move, x, y, Ui::Testing::NoButton);
        EXPECT_EQ(video.focus.item, moved);
    });
}

// A corner of a focused figure changes the figure's own size (its input's item, not the output's zoom);
// the drag's one undo step takes that size back too. With Ctrl held the corner moves the whole figure.
TEST_F(PreviewAnchorDragTest, ACornerDragResizesTheInputAndOneUndoRestoresIt) {
    runWithPreview([this] {
        std::shared_ptr<Edit::Object> object;
        int x = 0, y = 0;
        noDoubleClicks();
        ASSERT_NE(shownFigure(object, x, y), nullptr);
        clickAnchor(*objectAnchor(object));  // focused: its corners are offered
        const Anchor::AnchorItem* corner = nullptr;
        for (const Anchor::AnchorItem* item : preview->preview.video.hitList)
            if (item->object == object && (item->flags & Anchor::AnchorFlag::kResizeSize)) corner = item;
        ASSERT_NE(corner, nullptr);
        ASSERT_FALSE(corner->screen.empty());
        const double size = item(object, L"サイズ"), zoom = item(object, L"拡大率");
        const std::size_t steps = undoSteps();
        // The handle is the figure's corner point itself; the drag goes away from the figure's centre.
        const int cx = preview->preview.video.controlRect.left + static_cast<int>(std::lround(corner->screen[0].x));
        const int cy = preview->preview.video.controlRect.top + static_cast<int>(std::lround(corner->screen[0].y));
        const int sx = cx >= x ? 1 : -1, sy = cy >= y ? 1 : -1;
        using Kind = Ui::Testing::MouseEventKind;
        pointer(Kind::Move, cx, cy, Ui::Testing::NoButton);
        ASSERT_EQ(preview->preview.video.focus.item, corner);
        pointer(Kind::Press, cx, cy, Ui::Testing::LeftButton);
        for (int d = 10; d <= 40; d += 10) pointer(Kind::Move, cx + sx * d, cy + sy * d, Ui::Testing::LeftButton);
        pointer(Kind::Release, cx + sx * 40, cy + sy * 40, Ui::Testing::LeftButton);
        settle();
        EXPECT_GT(item(object, L"サイズ"), size);
        EXPECT_DOUBLE_EQ(item(object, L"拡大率"), zoom);
        EXPECT_EQ(undoSteps(), steps + 1);
        edit->undoService->undo();
        EXPECT_DOUBLE_EQ(item(object, L"サイズ"), size);
        // With Ctrl the same handle stands for its object: the drag moves the figure and keeps its size.
        settle();
        const double x0 = item(object, L"X");
        const int ctrl = Ui::Testing::ControlModifier;
        pointer(Kind::Move, cx, cy, Ui::Testing::NoButton, ctrl);
        ASSERT_NE(preview->preview.video.focus.item, nullptr);
        EXPECT_NE(preview->preview.video.focus.item->index, Anchor::kObjectIndex) << "the corner is hovered";
        pointer(Kind::Press, cx, cy, Ui::Testing::LeftButton, ctrl);
        ASSERT_EQ(preview->preview.video.dragEvents.size(), 1u);
        EXPECT_EQ(preview->preview.video.dragEvents[0].index, Anchor::kObjectIndex);
        for (int d = 10; d <= 40; d += 10) pointer(Kind::Move, cx + d, cy, Ui::Testing::LeftButton, ctrl);
        pointer(Kind::Release, cx + 40, cy, Ui::Testing::LeftButton, ctrl);
        pointer(Kind::Move, cx + 40, cy, Ui::Testing::NoButton);  // Ctrl up again
        settle();
        EXPECT_GT(item(object, L"X"), x0);
        EXPECT_DOUBLE_EQ(item(object, L"サイズ"), size);
    });
}

// A corner handle is hovered within 6 pixels of its point on each axis and no further, at the pointer's
// own window pixels: the handle's square is 12 × 12 however the frame sits in the preview.
TEST_F(PreviewAnchorDragTest, ACornerHandleIsHoveredWithinSixPixelsOnEachAxis) {
    runWithPreview([this] {
        std::shared_ptr<Edit::Object> object;
        int x = 0, y = 0;
        noDoubleClicks();
        ASSERT_NE(shownFigure(object, x, y), nullptr);
        clickAnchor(*objectAnchor(object));
        const Anchor::AnchorItem* corner = nullptr;
        for (const Anchor::AnchorItem* item : preview->preview.video.hitList)
            if (item->object == object && (item->flags & Anchor::AnchorFlag::kResizeSize)) corner = item;
        ASSERT_NE(corner, nullptr);
        ASSERT_FALSE(corner->screen.empty());
        const float left = static_cast<float>(preview->preview.video.controlRect.left);
        const float top = static_cast<float>(preview->preview.video.controlRect.top);
        const float px = corner->screen[0].x + left, py = corner->screen[0].y + top;
        // Outwards from the figure, so that past the square nothing of the object is under the pointer.
        const int cx = static_cast<int>(std::lround(px)), cy = static_cast<int>(std::lround(py));
        const int sx = cx >= x ? 1 : -1, sy = cy >= y ? 1 : -1;
        // The farthest window pixel within 6 of the point on an axis, and the first one past it.
        auto within = [](float at, int side) {
            return side > 0 ? static_cast<int>(std::floor(at + 6.0f)) : static_cast<int>(std::ceil(at - 6.0f));
        };
        const int inX = within(px, sx), inY = within(py, sy);
        using Kind = Ui::Testing::MouseEventKind;
        struct Case {
            int x, y;
            bool hovered;
        };
        const Case cases[] = {
            {inX, inY, true},
            {inX + sx, cy, false},
            {cx, inY + sy, false},
            {inX + sx, inY + sy, false},
        };
        for (const Case& c : cases) {
            pointer(Kind::Move, x, y, Ui::Testing::NoButton);  // away first, so each move is a change
            pointer(Kind::Move, c.x, c.y, Ui::Testing::NoButton);
            EXPECT_EQ(preview->preview.video.focus.item == corner, c.hovered)
                << "pointer " << c.x - px << ", " << c.y - py << " from the corner";
        }
    });
}

// The numeric keypad during a held drag goes to the dragged anchor's effect as its command: 6 moves the
// figure right and 8 up by the move step, + zooms it, all inside the drag's one undo step.
TEST_F(PreviewAnchorDragTest, KeypadKeysDuringADragGoToTheEffect) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([this] {
        noDoubleClicks();
        std::shared_ptr<Edit::Object> object;
        int x = 0, y = 0;
        const Anchor::AnchorItem* a = shownFigure(object, x, y);
        ASSERT_NE(a, nullptr);
        const double zoom = item(object, L"拡大率");
        const std::size_t steps = undoSteps();
        const auto keypad = [this](int qtKey, const wchar_t* text) {
            const int modifiers = Ui::Testing::KeypadModifier;
            Ui::Testing::sendKeyEvent(mainWindow, true, qtKey, modifiers, text, false);
            Ui::Testing::sendKeyEvent(mainWindow, false, qtKey, modifiers, text, false);
        };
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, Ui::Testing::NoButton, 0);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Ui::Testing::LeftButton, 0);
        // Qt's key numbers are the characters' codes.
        keypad('6', L"6");
        keypad('8', L"8");
        keypad('+', L"+");
        settle();  // the keys arrive while the button is still held
        EXPECT_EQ(preview->preview.video.drag, Component::PreviewVideoControl::Drag::kLeft);
        Ui::Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Ui::Testing::LeftButton, 0);
        settle();
        EXPECT_DOUBLE_EQ(item(object, L"X"), 1.0);
        EXPECT_DOUBLE_EQ(item(object, L"Y"), -1.0);
        EXPECT_GT(item(object, L"拡大率"), zoom);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// Each of the eight keypad keys, pressed while the object is held, changes its one item by the edit
// setting's step: the digits move, + and − zoom, * and / turn.
TEST_F(PreviewAnchorDragTest, EveryKeypadKeyDuringADragStepsItsItem) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([this] {
        noDoubleClicks();
        std::shared_ptr<Edit::Object> object;
        int x = 0, y = 0;
        ASSERT_NE(shownFigure(object, x, y), nullptr);
        const Edit::EditOptions& options = edit->options();
        const double move = options.mediaMoveDelta.value(), zoom = options.mediaZoomDelta.value(),
                     turn = options.mediaRotateDelta.value();
        ASSERT_NE(move, 0);
        ASSERT_NE(zoom, 0);
        ASSERT_NE(turn, 0);
        const struct {
            int qtKey;
            const wchar_t* text;
            const wchar_t* item;
            double change;
        } rows[] = {
            {'2', L"2", L"Y", move},       {'4', L"4", L"X", -move},       {'6', L"6", L"X", move},
            {'8', L"8", L"Y", -move},      {'*', L"*", L"Z軸回転", turn},  {'+', L"+", L"拡大率", zoom},
            {'-', L"-", L"拡大率", -zoom}, {'/', L"/", L"Z軸回転", -turn},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(System::wideToUtf8(row.text));
            const double before[3] = {item(object, L"X"), item(object, L"Y"), item(object, L"Z軸回転")};
            const double zoomBefore = item(object, L"拡大率");
            Ui::Testing::sendMouseEvent(mainWindow, Kind::Move, x, y, Ui::Testing::NoButton, 0);
            Ui::Testing::sendMouseEvent(mainWindow, Kind::Press, x, y, Ui::Testing::LeftButton, 0);
            Ui::Testing::sendKeyEvent(mainWindow, true, row.qtKey, Ui::Testing::KeypadModifier, row.text, false);
            Ui::Testing::sendKeyEvent(mainWindow, false, row.qtKey, Ui::Testing::KeypadModifier, row.text, false);
            settle();
            Ui::Testing::sendMouseEvent(mainWindow, Kind::Release, x, y, Ui::Testing::LeftButton, 0);
            settle();
            const wchar_t* names[3] = {L"X", L"Y", L"Z軸回転"};
            for (int i = 0; i < 3; ++i) {
                const bool stepped = std::wstring_view(names[i]) == row.item;
                EXPECT_NEAR(item(object, names[i]), before[i] + (stepped ? row.change : 0), 1e-6)
                    << System::wideToUtf8(names[i]);
            }
            const bool zoomed = std::wstring_view(row.item) == L"拡大率";
            EXPECT_NEAR(item(object, L"拡大率"), zoomBefore + (zoomed ? row.change : 0), 1e-6);
        }
    });
}

// The partial filter's mask outline, turned a quarter, dragged to the right with the real pointer: the
// mask's X follows the pointer on screen and Y stays, whatever the outline's own turn.
TEST_F(PreviewAnchorDragTest, DraggingATurnedPartialFilterMaskMovesItAlongTheScreen) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        const auto object = Edit::EditCommand::createObject(L"部分フィルタ", 0, 0);
        ASSERT_TRUE(object);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            auto* turn = dynamic_cast<Effect::EffectItemNumber*>(object->effects.front()->findItem(L"回転"));
            ASSERT_NE(turn, nullptr);
            turn->setValue(90, 0);
        }
        edit->setCurrentFrame(0);
        settle();
        const Anchor::AnchorItem* outline = nullptr;
        for (const Anchor::AnchorItem* a : preview->preview.video.hitList)
            if (a->object == object && a->index == Anchor::kObjectIndex && a->kind == Anchor::AnchorKind::kPolygon)
                outline = a;
        ASSERT_NE(outline, nullptr);
        int x = 0, y = 0;
        anchorPoint(*outline, x, y);
        const std::size_t steps = undoSteps();
        pointer(Kind::Move, x, y, Ui::Testing::NoButton);
        pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
        for (int d = 10; d <= 40; d += 10) pointer(Kind::Move, x + d, y, Ui::Testing::LeftButton);
        pointer(Kind::Release, x + 40, y, Ui::Testing::LeftButton);
        settle();
        EXPECT_GT(item(object, L"X"), 0.0);
        EXPECT_DOUBLE_EQ(item(object, L"Y"), 0.0);
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// A filter's centre on the focused figure, dragged with the real pointer: the still centre follows the
// pointer by the frame's units per pixel of the shown frame (down is plus Y); once its X moves, a drag of
// its end point changes that point alone. The moving centre's path carries a point at every fourth sample
// while DisplayObjectMovePoint is on, and none when it is off.
TEST_F(PreviewAnchorDragTest, DraggingAFiltersCentreMovesTheDraggedPointByThePointersPixels) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        const auto object = figure(0);
        const std::shared_ptr<Effect::EffectBase> clip = addLineClip(object);
        ASSERT_NE(clip, nullptr);
        auto* centreX = dynamic_cast<Effect::EffectItemNumber*>(clip->findItem(L"中心X"));
        auto* centreY = dynamic_cast<Effect::EffectItemNumber*>(clip->findItem(L"中心Y"));
        ASSERT_NE(centreX, nullptr);
        ASSERT_NE(centreY, nullptr);
        edit->setFocusObject(object);
        edit->setCurrentFrame(0);
        settle();
        const Component::PreviewVideoControl& video = preview->preview.video;
        const auto anchorOf = [&](std::uint32_t index) -> const Anchor::AnchorItem* {
            for (const Anchor::AnchorItem* a : video.hitList)
                if (a->effect == clip && a->index == index) return a;
            return nullptr;
        };
        // Frame units per window pixel across and down.
        const double perX = edit->currentScene->width / (video.display.right - video.display.left);
        const double perY = edit->currentScene->height / (video.display.bottom - video.display.top);
        const auto drag = [&](const Anchor::AnchorItem& a, int dx, int dy) {
            int x = 0, y = 0;
            anchorPoint(a, x, y);
            pointer(Kind::Move, x, y, Ui::Testing::NoButton);
            pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
            for (int step = 1; step <= 4; ++step)
                pointer(Kind::Move, x + dx * step / 4, y + dy * step / 4, Ui::Testing::LeftButton);
            pointer(Kind::Release, x + dx, y + dy, Ui::Testing::LeftButton);
            settle();
        };

        const Anchor::AnchorItem* centre = anchorOf(Anchor::kObjectIndex);
        ASSERT_NE(centre, nullptr);
        EXPECT_EQ(centre->kind, Anchor::AnchorKind::kEffectPoint);
        const std::size_t steps = undoSteps();
        drag(*centre, 40, 20);
        EXPECT_NEAR(centreX->pointValue(0), 40 * perX, 1.0);
        EXPECT_NEAR(centreY->pointValue(0), 20 * perY, 1.0);
        EXPECT_DOUBLE_EQ(item(object, L"X"), 0.0) << "the figure stays";
        EXPECT_EQ(undoSteps(), steps + 1);

        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            centreX->assignMovement(Effect::Movements::find(L"直線移動"));
            centreX->setPointCount(2);
            centreX->setValue(0, 0);
            centreX->setValue(100, 1);
            centreY->setValue(0, 0);
        }
        edit->setCurrentFrame(0);
        settle();
        const auto pathPoints = [&] {
            std::size_t n = 0;
            for (const Anchor::AnchorItem& a : video.anchors.items) n += a.kind == Anchor::AnchorKind::kPathPoint;
            return n;
        };
        ASSERT_EQ(object->sections.size(), 0u);
        EXPECT_EQ(pathPoints(), 9u) << "33 samples of one section, a point at every fourth";
        // Where the moving centre stands now, a marker in the style's anchor colour (ff4040).
        std::vector<std::array<float, 4>> markers;
        for (const Anchor::AnchorItem& a : video.anchors.items)
            if (a.kind == Anchor::AnchorKind::kColorMarker && a.effectKey == clip.get())
                markers.push_back({a.color[0], a.color[1], a.color[2], a.color[3]});
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_FLOAT_EQ(markers[0][0], 1.0f);
        EXPECT_NEAR(markers[0][1], 0x40 / 255.0f, 1e-4);
        EXPECT_NEAR(markers[0][2], 0x40 / 255.0f, 1e-4);
        EXPECT_FLOAT_EQ(markers[0][3], 1.0f);
        const Anchor::AnchorItem* end = anchorOf(1);
        ASSERT_NE(end, nullptr);
        EXPECT_TRUE(end->flags & Anchor::AnchorFlag::kSectionPoint);
        drag(*end, -40, 0);
        EXPECT_DOUBLE_EQ(centreX->pointValue(0), 0.0) << "the start stays";
        EXPECT_NEAR(centreX->pointValue(1), 100 - 40 * perX, 1.0);
        EXPECT_DOUBLE_EQ(centreY->pointValue(0), 0.0);
        EXPECT_EQ(undoSteps(), steps + 2);

        edit->options().displayObjectMovePoint = 0;
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
        }
        settle();
        EXPECT_EQ(pathPoints(), 0u);
        bool path = false;
        for (const Anchor::AnchorItem& a : video.anchors.items) path = path || a.kind == Anchor::AnchorKind::kPath;
        EXPECT_TRUE(path) << "the path itself stays";
    });
}

// Zoomed to 400 %, a pixel is a quarter of a unit, two and a half of the position's steps of 0.1: dragged
// one pixel at a time with the real pointer, a filter's centre and the object itself still move by the
// pointer's whole way (rounding each move alone, they ran 40 % ahead of the pointer), and back at the press
// they are where they started.
TEST_F(PreviewAnchorDragTest, AZoomedInDragOfSinglePixelsKeepsAFiltersCentreUnderThePointer) {
    runWithPreview([&] { zoomedSinglePixelDrag(true); });
}

TEST_F(PreviewAnchorDragTest, AZoomedInDragOfSinglePixelsKeepsTheObjectUnderThePointer) {
    runWithPreview([&] { zoomedSinglePixelDrag(false); });
}

// Zoomed to 200 %, a pixel is half a pixel of the picture: クリッピング's left edge marker dragged inwards one
// pixel at a time with the real pointer takes 左 by the pointer's whole way, not a pixel per step (each
// half-pixel step rounded alone ran the cut line twice as fast as the pointer), and back to the press.
TEST_F(PreviewAnchorDragTest, AZoomedInDragOfSinglePixelsKeepsAClippingEdgeUnderThePointer) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        const auto object = figure(0);
        ASSERT_TRUE(object);
        Edit::EditCommand::setEffect(object, L"クリッピング", nullptr, false);
        Effect::EffectItemNumber* left = numberItem(object, L"左");
        ASSERT_NE(left, nullptr);
        edit->setFocusObject(object);
        edit->setCurrentFrame(0);
        Component::PreviewVideoControl& video = preview->preview.video;
        preview->preview.setZoom(200);
        settle();
        const double perX = edit->currentScene->width / (video.display.right - video.display.left);
        ASSERT_NEAR(perX, 0.5, 0.01) << "half a unit per pixel";
        const Anchor::AnchorItem* marker = nullptr;
        for (const Anchor::AnchorItem* a : video.hitList)
            if (a->kind == Anchor::AnchorKind::kMarkerPoint && (a->flags & 0x20)) marker = a;
        ASSERT_NE(marker, nullptr);
        int px = 0, py = 0;
        anchorPoint(*marker, px, py);
        pointer(Kind::Move, px, py, Ui::Testing::NoButton);
        pointer(Kind::Press, px, py, Ui::Testing::LeftButton);
        for (int d = 1; d <= 20; ++d) pointer(Kind::Move, px + d, py, Ui::Testing::LeftButton);
        settle();
        EXPECT_NEAR(left->pointValue(0), 20 * perX, 1.01);
        for (int d = 19; d >= 0; --d) pointer(Kind::Move, px + d, py, Ui::Testing::LeftButton);
        pointer(Kind::Release, px, py, Ui::Testing::LeftButton);
        settle();
        EXPECT_NEAR(left->pointValue(0), 0.0, 0.01);
        preview->preview.setZoom(0);
    });
}

// The filter's centre dragged with the real pointer past the right edge of the shown frame and the window,
// then back past the left edge before the release: the centre follows the pointer both ways, outside the
// frame too, and the whole drag is one undo step that takes the centre back.
TEST_F(PreviewAnchorDragTest, AFiltersCentreFollowsThePointerPastTheFrameBothWays) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        const auto object = figure(0);
        const std::shared_ptr<Effect::EffectBase> clip = addLineClip(object);
        ASSERT_NE(clip, nullptr);
        auto* centreX = dynamic_cast<Effect::EffectItemNumber*>(clip->findItem(L"中心X"));
        ASSERT_NE(centreX, nullptr);
        edit->setFocusObject(object);
        edit->setCurrentFrame(0);
        settle();
        const Component::PreviewVideoControl& video = preview->preview.video;
        const Anchor::AnchorItem* centre = nullptr;
        for (const Anchor::AnchorItem* a : video.hitList)
            if (a->effect == clip && a->index == Anchor::kObjectIndex) centre = a;
        ASSERT_NE(centre, nullptr);
        const double perX = edit->currentScene->width / (video.display.right - video.display.left);
        const int width = video.display.right - video.display.left;
        int x = 0, y = 0;
        anchorPoint(*centre, x, y);
        const std::size_t steps = undoSteps();
        pointer(Kind::Move, x, y, Ui::Testing::NoButton);
        pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
        for (int step = 1; step <= 4; ++step) pointer(Kind::Move, x + width * step / 4, y, Ui::Testing::LeftButton);
        settle();
        const double right = centreX->pointValue(0);
        EXPECT_NEAR(right, width * perX, 1.0);
        for (int step = 1; step <= 4; ++step)
            pointer(Kind::Move, x + width - width * 2 * step / 4, y, Ui::Testing::LeftButton);
        pointer(Kind::Release, x - width, y, Ui::Testing::LeftButton);
        settle();
        EXPECT_NEAR(centreX->pointValue(0), -width * perX, 1.0);
        EXPECT_EQ(undoSteps(), steps + 1);
        edit->undoService->undo();
        settle();
        EXPECT_DOUBLE_EQ(centreX->pointValue(0), 0.0);

        // Locked, the filter offers no anchor to press, and a press where its centre stood changes nothing.
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            clip->displayLock = 1;
        }
        settle();
        for (const Anchor::AnchorItem* a : video.hitList) EXPECT_NE(a->effect, clip);
        // x, y: where the centre stood before the drag, and stands again after the undo.
        pointer(Kind::Move, x, y, Ui::Testing::NoButton);
        pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
        pointer(Kind::Move, x + 40, y, Ui::Testing::LeftButton);
        pointer(Kind::Release, x + 40, y, Ui::Testing::LeftButton);
        settle();
        EXPECT_DOUBLE_EQ(centreX->pointValue(0), 0.0);
    });
}

// グラデーション's centre is an anchor of the same kind: dragged with the real pointer, it moves 中心X and
// 中心Y by the pointer's frame units in one undo step and leaves the figure where it is.
TEST_F(PreviewAnchorDragTest, DraggingTheGradationsCentreMovesItsCentreItems) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        const auto object = figure(0);
        const std::shared_ptr<Effect::EffectBase> gradation = addLineClip(object, L"グラデーション");
        ASSERT_NE(gradation, nullptr);
        auto* centreX = dynamic_cast<Effect::EffectItemNumber*>(gradation->findItem(L"中心X"));
        auto* centreY = dynamic_cast<Effect::EffectItemNumber*>(gradation->findItem(L"中心Y"));
        ASSERT_NE(centreX, nullptr);
        ASSERT_NE(centreY, nullptr);
        edit->setFocusObject(object);
        edit->setCurrentFrame(0);
        settle();
        const Component::PreviewVideoControl& video = preview->preview.video;
        const Anchor::AnchorItem* centre = nullptr;
        for (const Anchor::AnchorItem* a : video.hitList)
            if (a->effect == gradation && a->index == Anchor::kObjectIndex) centre = a;
        ASSERT_NE(centre, nullptr);
        const double perX = edit->currentScene->width / (video.display.right - video.display.left);
        const double perY = edit->currentScene->height / (video.display.bottom - video.display.top);
        const std::size_t steps = undoSteps();
        int x = 0, y = 0;
        anchorPoint(*centre, x, y);
        pointer(Kind::Move, x, y, Ui::Testing::NoButton);
        pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
        for (int step = 1; step <= 4; ++step)
            pointer(Kind::Move, x - 30 * step / 4, y + 24 * step / 4, Ui::Testing::LeftButton);
        pointer(Kind::Release, x - 30, y + 24, Ui::Testing::LeftButton);
        settle();
        EXPECT_NEAR(centreX->pointValue(0), -30 * perX, 1.0);
        EXPECT_NEAR(centreY->pointValue(0), 24 * perY, 1.0);
        EXPECT_DOUBLE_EQ(item(object, L"X"), 0.0) << "the figure stays";
        EXPECT_EQ(undoSteps(), steps + 1);
    });
}

// 画像合成 and マスク place their image at X and Y from the object's centre: the anchor of that position
// stands on the figure's centre at first, and a drag with the real pointer moves the filter's X and Y (not
// the figure's) by the pointer's frame units, in one undo step.
TEST_F(PreviewAnchorDragTest, DraggingTheImageOfAnImageCompositeOrAMaskMovesItsXAndY) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        int layer = 0;
        for (const wchar_t* name : {L"画像合成", L"マスク"}) {
            SCOPED_TRACE(System::wideToUtf8(name));
            const auto object = figure(layer++);
            Edit::EditCommand::setEffect(object, name, nullptr, false);
            std::shared_ptr<Effect::EffectBase> filter;
            for (const auto& effect : object->effects)
                if (std::wstring(effect->name) == name) filter = effect;
            ASSERT_NE(filter, nullptr);
            auto* x = dynamic_cast<Effect::EffectItemNumber*>(filter->findItem(L"X"));
            auto* y = dynamic_cast<Effect::EffectItemNumber*>(filter->findItem(L"Y"));
            ASSERT_NE(x, nullptr);
            ASSERT_NE(y, nullptr);
            edit->setFocusObject(object);
            edit->setCurrentFrame(0);
            settle();
            const Component::PreviewVideoControl& video = preview->preview.video;
            const Anchor::AnchorItem* centre = nullptr;
            for (const Anchor::AnchorItem* a : video.hitList)
                if (a->effect == filter && a->index == Anchor::kObjectIndex) centre = a;
            ASSERT_NE(centre, nullptr);
            const Anchor::AnchorItem* own = objectAnchor(object);
            ASSERT_NE(own, nullptr);
            EXPECT_NEAR(centre->screenCenter.x, own->screenCenter.x, 1.0);
            EXPECT_NEAR(centre->screenCenter.y, own->screenCenter.y, 1.0);
            const double perX = edit->currentScene->width / (video.display.right - video.display.left);
            const double perY = edit->currentScene->height / (video.display.bottom - video.display.top);
            const std::size_t steps = undoSteps();
            int px = 0, py = 0;
            anchorPoint(*centre, px, py);
            pointer(Kind::Move, px, py, Ui::Testing::NoButton);
            pointer(Kind::Press, px, py, Ui::Testing::LeftButton);
            for (int step = 1; step <= 4; ++step)
                pointer(Kind::Move, px + 36 * step / 4, py - 16 * step / 4, Ui::Testing::LeftButton);
            pointer(Kind::Release, px + 36, py - 16, Ui::Testing::LeftButton);
            settle();
            EXPECT_NEAR(x->pointValue(0), 36 * perX, 1.0);
            EXPECT_NEAR(y->pointValue(0), -16 * perY, 1.0);
            EXPECT_DOUBLE_EQ(item(object, L"X"), 0.0) << "the figure stays";
            EXPECT_EQ(undoSteps(), steps + 1);
        }
    });
}

// The same centre on a figure under a group control that doubles its layers and moves them right: the
// anchor stands where the group places the centre, and a drag moves the centre by half the pointer's
// frame units.
TEST_F(PreviewAnchorDragTest, AFiltersCentreUnderAGroupFollowsTheGroupsPlacement) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        const auto group = Edit::EditCommand::createObject(L"グループ制御", 0, 0);
        ASSERT_TRUE(group);
        const auto object = figure(1);
        const std::shared_ptr<Effect::EffectBase> clip = addLineClip(object);
        ASSERT_NE(clip, nullptr);
        auto* centreX = dynamic_cast<Effect::EffectItemNumber*>(clip->findItem(L"中心X"));
        const auto number = [&](const wchar_t* name) { return numberItem(group, name); };
        ASSERT_NE(number(L"拡大率"), nullptr);
        ASSERT_NE(number(L"X"), nullptr);
        const Component::PreviewVideoControl& video = preview->preview.video;
        const auto centreAt = [&](float& x, float& y) {
            edit->setFocusObject(object);
            edit->setCurrentFrame(0);
            settle();
            for (const Anchor::AnchorItem* a : video.hitList)
                if (a->effect == clip && a->index == Anchor::kObjectIndex) {
                    x = a->screenCenter.x;
                    y = a->screenCenter.y;
                    return a;
                }
            return static_cast<const Anchor::AnchorItem*>(nullptr);
        };
        float x0 = 0, y0 = 0;
        ASSERT_NE(centreAt(x0, y0), nullptr);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            number(L"拡大率")->setValue(200, 0);
            number(L"X")->setValue(100, 0);
            centreX->setValue(50, 0);
        }
        float x1 = 0, y1 = 0;
        const Anchor::AnchorItem* centre = centreAt(x1, y1);
        ASSERT_NE(centre, nullptr);
        const double pixelsPerUnit = (video.display.right - video.display.left) / edit->currentScene->width;
        EXPECT_NEAR(x1 - x0, (100 + 2 * 50) * pixelsPerUnit, 1.0) << "the group's move and twice the centre";
        EXPECT_NEAR(y1, y0, 1.0);

        int x = 0, y = 0;
        anchorPoint(*centre, x, y);
        pointer(Kind::Move, x, y, Ui::Testing::NoButton);
        pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
        for (int d = 10; d <= 40; d += 10) pointer(Kind::Move, x + d, y, Ui::Testing::LeftButton);
        pointer(Kind::Release, x + 40, y, Ui::Testing::LeftButton);
        settle();
        EXPECT_NEAR(centreX->pointValue(0), 50 + 40 / pixelsPerUnit / 2, 1.0);
    });
}

// Under a camera control that looks from the side at a figure set back in depth, the filter's centre is
// still dragged as the pointer goes: after the drag it stands under the released pointer.
TEST_F(PreviewAnchorDragTest, AFiltersCentreSeenThroughACameraStaysUnderThePointer) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        const auto camera = Edit::EditCommand::createObject(L"カメラ制御", 0, 0);
        ASSERT_TRUE(camera);
        const auto object = figure(1);
        const std::shared_ptr<Effect::EffectBase> clip = addLineClip(object);
        ASSERT_NE(clip, nullptr);
        const auto number = numberItem;
        ASSERT_NE(number(camera, L"X"), nullptr);
        ASSERT_NE(number(object, L"Z"), nullptr);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            number(camera, L"X")->setValue(300, 0);
            number(object, L"Z")->setValue(400, 0);
        }
        const Component::PreviewVideoControl& video = preview->preview.video;
        const auto centre = [&]() -> const Anchor::AnchorItem* {
            edit->setFocusObject(object);
            edit->setCurrentFrame(0);
            settle();
            for (const Anchor::AnchorItem* a : video.hitList)
                if (a->effect == clip && a->index == Anchor::kObjectIndex) return a;
            return nullptr;
        };
        const Anchor::AnchorItem* before = centre();
        ASSERT_NE(before, nullptr);
        int x = 0, y = 0;
        anchorPoint(*before, x, y);
        pointer(Kind::Move, x, y, Ui::Testing::NoButton);
        pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
        for (int d = 10; d <= 40; d += 10) pointer(Kind::Move, x + d, y + d / 2, Ui::Testing::LeftButton);
        pointer(Kind::Release, x + 40, y + 20, Ui::Testing::LeftButton);
        settle();
        EXPECT_GT(dynamic_cast<Effect::EffectItemNumber*>(clip->findItem(L"中心X"))->pointValue(0), 0.0);
        EXPECT_DOUBLE_EQ(item(object, L"X"), 0.0) << "the figure stays";
        const Anchor::AnchorItem* after = centre();
        ASSERT_NE(after, nullptr);
        int ax = 0, ay = 0;
        anchorPoint(*after, ax, ay);
        EXPECT_NEAR(ax, x + 40, 2);
        EXPECT_NEAR(ay, y + 20, 2);
    });
}

// A figure dragged with the real pointer towards another one snaps: once its right edge comes within 8
// pixels of the other's left edge it lands exactly on it, also when the frame is rendered again at every
// step of the drag; further away it follows the pointer alone.
TEST_F(PreviewAnchorDragTest, AFigureDraggedNearAnotherSnapsToItsEdge) {
    runWithPreview([this] {
        noDoubleClicks();
        const auto moved = figure(0);
        const auto still = figure(1);
        Effect::EffectItemNumber* stillX = numberItem(still, L"X");
        Effect::EffectItemNumber* movedX = numberItem(moved, L"X");
        ASSERT_TRUE(stillX && movedX);
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            stillX->setValue(300, 0);
        }
        edit->setCurrentFrame(0);
        settle();
        ASSERT_TRUE(edit->options().anchorObjectMoveSnap.value());
        const Component::PreviewVideoControl& video = preview->preview.video;
        const double perPixel = edit->currentScene->width / (video.display.right - video.display.left);
        const double width = item(moved, L"サイズ");
        // The gap between the edges in units, and where the drag ends short of it, in pixels.
        const double gap = 300 - width;
        const struct {
            const char* name;
            double shortBy;  // pixels
            bool snaps;
        } cases[] = {{"5 pixels short", 5, true}, {"20 pixels short", 20, false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            {
                Edit::UpdateSection section = edit->beginUpdateSection();
                section.notifyObjectUpdated = 1;
                movedX->setValue(0, 0);
            }
            settle();
            const Anchor::AnchorItem* a = objectAnchor(moved);
            ASSERT_NE(a, nullptr);
            int x = 0, y = 0;
            anchorPoint(*a, x, y);
            const int end = static_cast<int>(std::lround(gap / perPixel - c.shortBy));
            at(Ui::Message::MouseMove, x, y);
            at(Ui::Message::LButtonDown, x, y, Ui::MouseLeft);
            settle();
            for (int step = 1; step <= 4; ++step) {
                at(Ui::Message::MouseMove, x + end * step / 4, y, Ui::MouseLeft);
                settle();
            }
            at(Ui::Message::LButtonUp, x + end, y);
            settle();
            if (c.snaps) {
                EXPECT_NEAR(movedX->pointValue(0), gap, 0.051);
            } else {
                EXPECT_NEAR(movedX->pointValue(0), end * perPixel, perPixel);
            }
            EXPECT_NEAR(item(moved, L"Y"), 0, 0.051);
        }
    });
}

// The hover tip names what the anchor under the pointer changes: a corner its size, a filter's anchor the
// filter, the object's own anchor the object by its name, each after the name of the object's layer.
TEST_F(PreviewAnchorDragTest, TheHoverTipNamesTheLayerAndWhatTheAnchorChanges) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        std::shared_ptr<Edit::Object> object;
        int x = 0, y = 0;
        ASSERT_NE(shownFigure(object, x, y), nullptr);
        const std::shared_ptr<Effect::EffectBase> clip = addLineClip(object);
        ASSERT_NE(clip, nullptr);
        auto* centreX = dynamic_cast<Effect::EffectItemNumber*>(clip->findItem(L"中心X"));
        ASSERT_NE(centreX, nullptr);
        {
            // The filter's centre away from the figure's, so that each is hovered alone.
            Edit::UpdateSection section = edit->beginUpdateSection();
            section.notifyObjectUpdated = 1;
            object->name = L"夕日";
            centreX->setValue(120, 0);
        }
        edit->setFocusObject(object);  // focused: its corners are offered
        settle();
        const Component::PreviewVideoControl& video = preview->preview.video;
        const Anchor::AnchorItem* own = nullptr;
        const Anchor::AnchorItem* centre = nullptr;
        const Anchor::AnchorItem* corner = nullptr;
        for (const Anchor::AnchorItem* a : video.hitList) {
            if (a->object == object && a->index == Anchor::kObjectIndex) (a->effect == clip ? centre : own) = a;
            if (a->object == object && (a->flags & Anchor::AnchorFlag::kResizeSize)) corner = a;
        }
        ASSERT_NE(own, nullptr);
        ASSERT_NE(centre, nullptr);
        ASSERT_NE(corner, nullptr);
        const std::wstring layer = edit->getLayerName(object->layer);
        struct Case {
            const Anchor::AnchorItem* anchor;
            std::wstring tip;
        };
        for (const Case& c : {Case{own, layer + L" : 夕日"}, Case{centre, layer + L" : " + clip->getDisplayName()},
                              Case{corner, L"サイズの変更"}}) {
            int px = 0, py = 0;
            anchorPoint(*c.anchor, px, py);
            if (c.anchor == corner) {
                px = video.controlRect.left + static_cast<int>(std::lround(corner->screen[0].x));
                py = video.controlRect.top + static_cast<int>(std::lround(corner->screen[0].y));
            }
            pointer(Kind::Move, px, py, Ui::Testing::NoButton);
            ASSERT_EQ(video.focus.item, c.anchor) << System::wideToUtf8(c.tip);
            Ui::sendMessage(mainWindow, Ui::Message::MouseHover, 0, 0);
            ASSERT_TRUE(Window::ToolTips::isVisible()) << System::wideToUtf8(c.tip);
            EXPECT_EQ(Window::ToolTips::text(), c.tip);
            pointer(Kind::Move, previewX() / 4, previewY() / 4, Ui::Testing::NoButton);
        }
    });
}

}  // namespace

namespace {

// The edge markers of クリッピング, dragged with the real pointer: the left one inwards widens the left
// margin by the pointer's way in scene pixels, the bottom one upwards the bottom margin, each in one undo
// step.
TEST_F(PreviewAnchorDragTest, ClippingEdgeMarkersCutTheMarginsUnderThePointer) {
    using Kind = Ui::Testing::MouseEventKind;
    runWithPreview([&] {
        noDoubleClicks();
        const auto object = figure(0);
        ASSERT_TRUE(object);
        Edit::EditCommand::setEffect(object, L"クリッピング", nullptr, false);
        std::shared_ptr<Effect::EffectBase> clip;
        for (const auto& effect : object->effects)
            if (effect->findItem(L"中心の位置を変更")) clip = effect;
        ASSERT_NE(clip, nullptr);
        edit->setFocusObject(object);
        edit->setCurrentFrame(0);
        settle();
        Component::PreviewVideoControl& video = preview->preview.video;
        const double perX = edit->currentScene->width / (video.display.right - video.display.left);
        const double perY = edit->currentScene->height / (video.display.bottom - video.display.top);
        const auto marker = [&](std::uint32_t edge) -> const Anchor::AnchorItem* {
            for (const Anchor::AnchorItem* a : video.hitList)
                if (a->effect == clip && a->kind == Anchor::AnchorKind::kMarkerPoint && (a->flags & edge)) return a;
            return nullptr;
        };
        const auto margin = [&](const wchar_t* name) {
            return dynamic_cast<Effect::EffectItemNumber*>(clip->findItem(name))->pointValue(0);
        };
        // Pointer ways of about 20 scene pixels, well inside the figure.
        const int across = static_cast<int>(std::lround(20 / perX)), up = static_cast<int>(std::lround(20 / perY));
        ASSERT_GE(across, 2);
        ASSERT_GE(up, 2);
        struct Case {
            std::uint32_t edge;
            const wchar_t* name;
            int dx, dy;
            double cut;  // the margin the way gives, scene pixels
        };
        for (const Case& c : {Case{0x20, L"左", across, 0, across * perX}, Case{0x100, L"下", 0, -up, up * perY}}) {
            SCOPED_TRACE(System::wideToUtf8(c.name));
            const Anchor::AnchorItem* a = marker(c.edge);
            ASSERT_NE(a, nullptr);
            int x = 0, y = 0;
            anchorPoint(*a, x, y);
            const std::size_t steps = undoSteps();
            pointer(Kind::Move, x, y, Ui::Testing::NoButton);
            pointer(Kind::Press, x, y, Ui::Testing::LeftButton);
            for (int k = 1; k <= 4; ++k)
                pointer(Kind::Move, x + c.dx * k / 4, y + c.dy * k / 4, Ui::Testing::LeftButton);
            pointer(Kind::Release, x + c.dx, y + c.dy, Ui::Testing::LeftButton);
            settle();
            EXPECT_NEAR(margin(c.name), c.cut, 1.0) << "the cut line follows the pointer";
            EXPECT_EQ(undoSteps(), steps + 1);
        }
        EXPECT_DOUBLE_EQ(margin(L"右"), 0.0);
        EXPECT_DOUBLE_EQ(margin(L"上"), 0.0);
    });
}

}  // namespace

namespace {

// A camera script that lifts the camera of every frame, eye and target alike, by 100 in Y.
class PreviewCameraScriptDragTest : public PreviewAnchorDragTest {
protected:
    void SetUp() override {
        PreviewAnchorDragTest::SetUp();
        dir.write("data/Script/lift.cam2",
                  "local c = obj.getoption(\"camera_param\")\n"
                  "c.y, c.ty = c.y + 100, c.ty + 100\n"
                  "obj.setoption(\"camera_param\", c)\n");
        dir.write("data/module.ini", "[lift.cam2]\r\ntrust=1\r\n");
    }
};

// A camera script moves the camera of each frame, not its items: a right drag turns the items' eye about
// the items' target, so the script's offset is not written into X, Y and Z (where the script would add it
// again, and every drag would lift the camera further).
TEST_F(PreviewCameraScriptDragTest, ARightDragTurnsTheItemsCameraNotTheOneTheScriptMoved) {
    runWithPreview([this] {
        noDoubleClicks();
        const auto camera = Edit::EditCommand::createObject(L"カメラ制御", 0, 0);
        ASSERT_TRUE(camera);
        figure(1);
        Edit::EditCommand::setEffect(camera, L"lift", nullptr, false);
        ASSERT_EQ(camera->effects.size(), 2u);
        edit->setCurrentFrame(camera->start);
        settle();
        // 500 pixels to the right turn the eye (0, 0, -1024) a quarter round its target at the origin.
        at(Ui::Message::MouseMove, previewX(), previewY());
        at(Ui::Message::RButtonDown, previewX(), previewY(), Ui::MouseRight);
        for (int d = 10; d <= 500; d += 10) at(Ui::Message::MouseMove, previewX() + d, previewY(), Ui::MouseRight);
        at(Ui::Message::RButtonUp, previewX() + 500, previewY());
        settle();
        EXPECT_NEAR(item(camera, L"X"), -1024, 0.05);
        EXPECT_NEAR(item(camera, L"Y"), 0, 0.05) << "the lift stays the script's";
        EXPECT_NEAR(item(camera, L"Z"), 0, 0.05);
        EXPECT_DOUBLE_EQ(item(camera, L"目標Y"), 0);
    });
}

}  // namespace
