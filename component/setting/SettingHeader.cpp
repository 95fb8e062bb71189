/*
 * Lays out and drives a header row holding a time gauge and two icon buttons for the setting
 * window's focus object. update() pulls that object and the scene's cursor frame from the window,
 * copies them into the gauge and enables or disables the buttons; setCursorFrame() is the lighter
 * path that passes on a cursor move alone. Input goes the other way: clicks open menus for the
 * object the window reports at that moment, and the wheel steps the scene cursor through
 * EditService. The row keeps no object of its own, so update() has to run after a focus change or
 * an edit of the object's range.
 */
#include "component/setting/SettingHeader.h"

#include <algorithm>

#include "component/MenuDefineMenu.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingDialogs.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/PresetAccess.h"
#include "effect/EffectBase.h"
#include "window/IconShape.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

// The media the filter menus offer for an object: its first effect's sub-media, or for an input of both
// media followed by another effect that effect's media.
std::uint8_t objectMedia(const Edit::Object& object) {
    if (object.effects.empty()) return 0;
    const Effect::EffectBase& first = *object.effects.front();
    // The value 3 stands for both media. Such an input followed by an effect whose media is 1
    // gives 1, while an input standing alone gives 3.
    if (first.kind == Effect::EffectBase::kInput && first.subMedia == 3 && object.effects.size() > 1)
        return object.effects[1]->media;
    return first.subMedia;
}

}  // namespace

void appendAddFilterMenu(Window::BaseMenu& menu, const std::shared_ptr<Edit::Object>& object,
                         Effect::EffectBase* before) {
    Menu::appendFilterEffectMenu(menu, object, object->isFilterObject() ? 203 : 201, objectMedia(*object), before);
}

// The base class, the children list and the button area must exist before the controls built on
// them, so the member order in the class matters. The gauge's width argument and the button area's
// x argument share one expression and must change together. For height 32 it is 8 + 2 * 16 = 40:
// the buttons take 0 to 16 and 20 to 36 of those 40 pixels.
SettingHeader::SettingHeader(Window::WindowControlParent* container, SettingComponent* window, std::int32_t height)
    : WindowControlRenderTarget(container, 0, 0, 0, height),
      window(window),
      children(container->owner, &controlRect, &fullRect, order()),
      gauge(&children, window, 0, 0, -(height / 4 + 2 * (height / 2)), 0),
      buttonArea(&children, -(height / 4 + 2 * (height / 2)), height / 4, 0, -(height / 4)),
      presetButton(&buttonArea.inner, 0, 0, height / 2, 0, &Control::IconShape::List),
      addButton(&buttonArea.inner, height / 2 + height / 8, 0, height / 2, 0, &Control::IconShape::Plus) {
    acceptWheel = true;
    acceptContextMenu = true;
    presetButton.tooltipText = L"プリセットを適用";
    addButton.tooltipText = L"フィルタ効果を追加";
    // The object and the preset dialog are looked up on each click, so a dialog installed after
    // construction is still found. The empty check guards front().
    presetButton.clickCallback = [this](Control::ButtonControl&) {
        const std::shared_ptr<Edit::Object>& object = this->window->getFocusObject();
        if (object && !object->effects.empty())
            Edit::PresetAccess::showPresetMenu(object, object->effects.front(), true,
                                               SettingDialogs::instance().presetDialog);
    };
    addButton.clickCallback = [this](Control::ButtonControl&) { showAddMenu(); };
    // Runs last because it touches the gauge and both buttons; the window must already be able to
    // answer getFocusObject() and editService() here.
    update();
}

void SettingHeader::showAddMenu() {
    const std::shared_ptr<Edit::Object> object = window->getFocusObject();
    if (!object) return;
    Window::PopupMenu menu;
    appendAddFilterMenu(menu, object, nullptr);
    menu.show();
}

void SettingHeader::setCursorFrame(std::int32_t frame) {
    gauge.cursorFrame = frame;
    gauge.procPaint();
}

// Unlike the gauge's own handler, this leaves the gauge's hover section as it is, so the menu acts
// on whatever section is marked.
void SettingHeader::procContextMenu(int, int) { gauge.showMenu(); }

void SettingHeader::update() {
    const std::shared_ptr<Edit::Object>& object = window->getFocusObject();
    gauge.object = object;
    gauge.start = object ? object->start : 0;
    // Both end frames belong to the object: frames 10 to 19 give a length of 10.
    gauge.length = object ? object->end - object->start + 1 : 0;
    if (Edit::EditService* edit = window->editService(); edit && edit->currentScene)
        gauge.cursorFrame = edit->currentScene->getCursorFrame();
    gauge.procPaint();
    const bool shown = object != nullptr;
    for (Control::IconButtonControl* button : {&presetButton, &addButton}) {
        // Repaints a button only when its state flips, as update() can run often with the same
        // object.
        if (button->enabled == shown) continue;
        button->enabled = shown;
        button->procPaint();
    }
}

void SettingHeader::procMouseWheel(int, int, std::int32_t delta) {
    const std::shared_ptr<Edit::Object> object = window->getFocusObject();
    Edit::EditService* edit = window->editService();
    if (!object || !edit || !edit->currentScene) return;
    const std::int32_t frame = edit->currentScene->getCursorFrame();
    // One frame per event whatever the size of delta; a positive delta goes back. The clamp also
    // pulls in a cursor from outside: at frame 50 with an object on 100 to 199, either direction
    // lands on 100.
    const std::int32_t next = std::clamp(frame + (delta > 0 ? -1 : 1), object->start, object->end);
    if (next != frame) edit->setCurrentFrame(next);
}

void SettingHeader::procPaint() {
    if (!visible || controlRect.width < 1 || controlRect.height < 1 || !target || !brushSet) return;
    {
        // The block closes this scope before the children paint, since the gauge opens a draw
        // scope of its own.
        Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top,
                                             controlRect.left + controlRect.width, controlRect.top + controlRect.height,
                                             true);
        fillRect(Control::brushOf(brushSet->Grouping));
    }
    for (Window::WindowControl* child : children.children) child->procPaint();
}

void SettingHeader::procMove() { children.procMove(); }

}  // namespace Component
