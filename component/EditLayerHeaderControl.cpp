#include "component/EditLayerHeaderControl.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "component/EditComponent.h"
#include "component/EditLayerObjectControl.h"
#include "component/LayerSettingComponent.h"
#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/Scene.h"
#include "edit/SelectionInput.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/EditCommand.h"
#include "edit/undo/LayerUndo.h"
#include "edit/undo/UndoItem.h"
#include "edit/undo/UndoService.h"
#include "platform/ui/Input.h"
#include "system/EventService.h"
#include "system/Format.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/ControlText.h"
#include "window/dialog/DialogItems.h"
#include "window/dialog/DialogTemplate.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

constexpr std::size_t kLayerObjectFormat = 3;
constexpr std::uint32_t kDeleteObjectKey = 46;   // the default key of object deletion
constexpr std::uint32_t kRenameObjectKey = 113;  // the default key of object renaming (F2)

bool ctrlDown() { return Platform::Ui::isKeyDown(Platform::Ui::VirtualKey::Control); }

std::wstring effectLabel(const wchar_t* text) {
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    const wchar_t* translated = translate ? translate->translateEffect(text) : nullptr;
    return translated ? translated : text;
}

// The section flags of the layer commands: the setting windows, the object-updated and layer events.
void setLayerFlags(Edit::UpdateSection& section) {
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.notifyLayerUpdated = 1;
}

}  // namespace

EditLayerHeaderControl::EditLayerHeaderControl(EditComponent* owner, Window::WindowControlParent* parent,
                                               std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
    : Window::WindowControlRenderTarget(parent, x, y, width, height), owner(owner) {
    acceptContextMenu = true;
    acceptRightButton = true;
    // A right press while a row is held goes on to the lane, which starts its own right-button drag.
    acceptRightButtonWhileCaptured = true;
    acceptWheel = true;
}

EditLayerHeaderControl::~EditLayerHeaderControl() = default;

void EditLayerHeaderControl::setRowHeight(std::int32_t height) {
    rowHeight = std::max(height, 1);
    const float textHeight = textFormats ? (*textFormats)[kLayerObjectFormat].getHeight() : 0.0f;
    textOffset = static_cast<std::int32_t>((static_cast<float>(rowHeight) - textHeight) / 2);
}

std::int32_t EditLayerHeaderControl::rowAt(std::int32_t y) const {
    const Edit::Scene* scene = owner->scene();
    return y / std::max(rowHeight, 1) + (scene ? scene->displayLayer : 0);
}

bool EditLayerHeaderControl::setHoverLayer(std::int32_t layer) {
    if (layer == hoveredLayer) return false;
    if (hoveredLayer != -1) {
        const std::int32_t old = hoveredLayer;
        hoveredLayer = -1;
        if (hoverCallback) hoverCallback(old);
    }
    hoveredLayer = layer;
    if (hoverCallback) hoverCallback(layer);
    return true;
}

void EditLayerHeaderControl::procMouseMove(int, int y) {
    if (setHoverLayer(rowAt(y))) trackMouseEvent();
}

void EditLayerHeaderControl::procMouseLeave() {
    if (hoveredLayer == -1) return;
    const std::int32_t old = hoveredLayer;
    hoveredLayer = -1;
    if (hoverCallback) hoverCallback(old);
}

void EditLayerHeaderControl::procLeftDown(int, int y) {
    setHoverLayer(rowAt(y));
    if (hoveredLayer == -1) return;
    // Every row that shows can be pressed: it gets its lane first, so that the press makes that layer
    // current rather than the last existing one. Grown here and where rows are counted, never by a paint,
    // which during playback would wait for a frame.
    owner->ensureLayerLanes();
    if (Window::WindowMouseService* service = dispatcher())
        service->beginCapture(0, 0, &Window::CursorResource::moveVertical);
    Edit::EditService* edit = editService();
    if (edit && edit->setCurrentLayer(hoveredLayer)) {
        owner->redraw({.lane = true, .layers = true});
    } else {
        paintLayer(hoveredLayer);
    }
}

void EditLayerHeaderControl::procMouseDrag(int, int y) {
    const std::int32_t target = rowAt(y);
    if (hoveredLayer == -1 || target == hoveredLayer) return;
    Edit::EditService* edit = editService();
    Undo::UndoService* undo = undoService();
    if (!edit || !undo || !edit->currentScene) return;
    if (!dragging) {
        const std::shared_ptr<Edit::Layer> layer = edit->currentScene->getLayerLane(hoveredLayer).layer;
        if (!layer || layer->index < 0) return;
        dragging = true;
        undo->beginGroup();
        auto record = std::make_unique<Undo::UndoItemTemplate<Edit::Layer, Edit::LayerUndoMove>>(layer);
        record->captureBefore();
        undo->push(std::move(record));
    }
    edit->beginEdit();
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        if (section.scene->moveLayer(hoveredLayer, target)) {
            hoveredLayer = target;
            // No hover report for a row the layer was carried to, but the lane's row beside it is the one
            // under the mouse now; the view refresh below paints it so.
            if (EditLayerObjectControl* lane = owner->getLane()) lane->headerHoverLayer = hoveredLayer;
        }
        section.close();
    }
    procPaint();
    owner->refreshView();
}

void EditLayerHeaderControl::procCaptureEnd() {
    if (dragging) {
        dragging = false;
        if (Undo::UndoService* undo = undoService()) undo->commit();
        if (Event::EventService* events = eventService()) {
            std::shared_ptr<Edit::Object> none;
            events->callListeners(events->updateObjectHandlers, none);
            events->callListeners(events->updateLayerHandlers);
        }
    }
    if (hoveredLayer != -1) paintLayer(hoveredLayer);
}

void EditLayerHeaderControl::procCaptureCancel() { procCaptureEnd(); }

void EditLayerHeaderControl::procLeftUp(int, int) {
    Window::WindowMouseService* service = dispatcher();
    if (hoveredLayer == -1 || (service && service->isDragStarted())) return;
    Edit::EditService* edit = editService();
    if (!edit || !edit->currentScene) return;
    if (!ctrlDown()) {
        Edit::EditCommand::toggleCurrentLayerHide();
        return;
    }
    Edit::Scene& scene = *edit->currentScene;
    // A copy: selecting does not change the lane, but the list must not move under the loop.
    const std::vector<std::shared_ptr<Edit::Object>> objects = scene.getLayerLane(hoveredLayer).objects;
    for (const std::shared_ptr<Edit::Object>& object : objects) edit->selectObject(object, false);
    if (scene.selection.objects.empty()) return;
    if (service && service->pressed() && service->isCaptured() && !service->keyWatch())
        service->watchKeyRelease(service->pressed(), Edit::SelectionInput::kCtrlKey);
    if (Event::EventService* events = eventService()) events->callListeners(events->changeSelectObjectHandlers);
}

void EditLayerHeaderControl::procKeyRelease() {
    if (Edit::EditService* edit = editService()) edit->ctrlToggleSelection(this);
}

void EditLayerHeaderControl::procRightDown(int x, int y) {
    Window::WindowMouseService* service = dispatcher();
    EditLayerObjectControl* lane = owner->getLane();
    if (!service || !lane || service->pressed() != this) return;
    service->passPress(lane);
    lane->procRightDown(x + controlRect.left - lane->controlRect.left, y + controlRect.top - lane->controlRect.top);
}

bool EditLayerHeaderControl::procCaptureKey(std::uint32_t virtualKey) {
    if (hoveredLayer == -1 || dragging) return false;
    // The command bound to the key, named by its default key: a key the user moved deletion or renaming
    // away from no longer acts on the row, the key it was moved to does.
    const std::uint32_t command = Window::Shortcut::getCommandId(virtualKey);
    if (command == kDeleteObjectKey) {
        deleteLayer(hoveredLayer);
        return true;
    }
    if (command == kRenameObjectKey) {
        renameLayer(hoveredLayer);
        return true;
    }
    return false;
}

void EditLayerHeaderControl::procMouseWheel(int x, int y, std::int32_t delta) {
    const Edit::Scene* scene = owner->scene();
    if (!scene) return;
    const std::int32_t top = scene->displayLayer + (delta > 0 ? -1 : 1);
    owner->setScrollPosition(std::clamp(top, 0, owner->getLastTopLayer()), scene->displayFrame);
    // The layers moved under a still pointer: the hover (and a tooltip to come) goes to the layer now under
    // it. A wheel turned on from the header may still reach it with the pointer elsewhere.
    if (x >= 0 && y >= 0 && x < controlRect.width && y < controlRect.height && setHoverLayer(rowAt(y)))
        trackMouseEvent();
}

void EditLayerHeaderControl::procMouseHover() {
    Edit::EditService* edit = editService();
    if (hoveredLayer == -1 || !edit || !edit->currentScene) return;
    const Edit::Layer& layer = *edit->currentScene->getLayerLane(hoveredLayer).layer;
    const std::wstring text = edit->getLayerName(hoveredLayer) +
                              System::format(L"\n%s: %d  %s: %d\n%s: %3.1f  %s: %3.1f", effectLabel(L"X").c_str(),
                                             layer.x, effectLabel(L"Y").c_str(), layer.y, effectLabel(L"音量").c_str(),
                                             static_cast<double>(layer.volume), effectLabel(L"左右").c_str(),
                                             static_cast<double>(layer.balance));
    Window::ToolTips::showAtCursor(text, -1);
}

void EditLayerHeaderControl::procPaint() {
    const Edit::Scene* scene = owner->scene();
    if (!visible || !target || !scene || controlRect.width <= 0 || controlRect.height <= 0) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    const std::int32_t top = scene->displayLayer;
    for (std::int32_t layer = top; layer < top + owner->getVisibleLayers(); ++layer) paintLayer(layer);
}

void EditLayerHeaderControl::paintLayer(std::int32_t layer) {
    const Edit::Scene* scene = owner->scene();
    Edit::EditService* edit = editService();
    if (!scene || !edit || !target || !brushSet || layer < 0) return;
    const std::int32_t top = scene->displayLayer;
    if (layer >= top + owner->getVisibleLayers() || layer < top) return;
    const std::int32_t width = controlRect.width, y = (layer - top) * rowHeight;
    const std::int32_t x0 = controlRect.left, y0 = controlRect.top + y;
    const std::int32_t bottom = std::min(y0 + rowHeight, controlRect.top + controlRect.height);
    if (width <= 0 || bottom <= y0) return;
    DrawScope scope(*this, x0, y0, x0 + width, bottom, true);
    const Edit::Layer& settings = *scene->getLayerLane(layer).layer;
    Control::Brush& fill = layer == hoveredLayer         ? brushSet->LayerHover
                           : layer == scene->cursorLayer ? brushSet->LayerSelect
                           : settings.hide               ? brushSet->LayerDisable
                                                         : brushSet->LayerHeader;
    fillRect(Control::brushOf(fill));
    if (textFormats) {
        const auto layout =
            Control::makeTextLayout((*textFormats)[kLayerObjectFormat].get(), edit->getLayerName(layer));
        drawTextLayout(*layout, 4.0f, static_cast<float>(textOffset),
                       Control::brushOf(settings.hide ? brushSet->TextDisable : brushSet->Text));
    }
    if (settings.lock && bitmapSet) {
        const std::int32_t s = rowHeight / 2;
        drawBitmap(*bitmapSet->IconLock.createResource(), width - s - 1, s - s / 2, width - 1, s + s / 2, 1.0f,
                   Platform::Draw2d::Interpolation::Linear);
    }
    drawRectangle(0, 0, width, rowHeight + 1, Control::brushOf(brushSet->Border), 2, nullptr);
}

void EditLayerHeaderControl::procContextMenu(int, int y) {
    Edit::EditService* edit = editService();
    // The row under the pointer, as for a press: a deletion takes the hover away, and a pointer that has
    // not moved since brings no move to give it back.
    setHoverLayer(rowAt(y));
    if (hoveredLayer == -1 || !edit || !edit->currentScene) return;
    owner->ensureLayerLanes();
    const std::int32_t layer = hoveredLayer;
    if (edit->setCurrentLayer(layer)) owner->redraw({.lane = true, .layers = true});
    const Edit::Layer& settings = *edit->currentScene->getLayerLane(edit->currentScene->cursorLayer).layer;

    Window::PopupMenu menu;
    Window::BaseMenu::checkItem(
        menu.insertItem(L"レイヤーのロック", [] { Edit::EditCommand::toggleCurrentLayerLock(); }), settings.lock != 0);
    Window::BaseMenu::checkItem(menu.insertItem(L"レイヤーの表示", [] { Edit::EditCommand::toggleCurrentLayerHide(); }),
                                settings.hide == 0);
    menu.insertItem(L"レイヤーを設定", [] {
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        Window::WindowClient* panel = windows ? windows->findClient(LayerSettingComponent::kTitle) : nullptr;
        if (!panel) return;
        if (panel->isHidden()) {
            windows->toggleClient(panel);
            return;
        }
        // Open already: it follows the current layer only when asked to, so it is pointed at it here.
        if (auto* setting = dynamic_cast<LayerSettingComponent*>(panel)) setting->refresh(true);
        panel->procPaint();
    });
    menu.insertItem(L"レイヤー名を変更", [this, layer] { renameLayer(layer); });
    menu.insertItem(L"他のレイヤーを表示/非表示", [this, layer] { toggleOtherLayers(layer); });
    menu.insertSeparator();
    const Window::BaseMenu::Item insert = menu.insertItem(L"レイヤーを挿入", [this, layer] { insertLayer(layer); });
    // Opening a layer moves the ones below down; the last allowed one cannot move when it is in use.
    if (const Edit::Scene* scene = owner->scene()) Window::BaseMenu::enableItem(insert, scene->canInsertLayer(layer));
    menu.insertItem(L"レイヤーを削除", [this, layer] { deleteLayer(layer); });
    menu.insertSeparator();
    {
        Window::BaseMenu heights(menu, L"レイヤーの表示");
        for (const EditComponent::LayerHeightEntry& entry : owner->getLayerHeightMenu()) {
            const std::int32_t height = entry.height;
            const Window::BaseMenu::Item item = heights.setRadioCheck(
                heights.insertItem(entry.label, [this, height] { owner->setLayerHeight(height); }));
            Window::BaseMenu::checkItem(item, height == rowHeight);
        }
        if (owner->getLayerHeightMenu().empty()) menu.enableItemAt(menu.findItemPosition(heights), false);
    }
    menu.insertSeparator();
    owner->fillWindowMenu(menu);
    menu.show();
}

void EditLayerHeaderControl::insertLayer(std::int32_t index) {
    Edit::EditService* edit = editService();
    if (!edit || !edit->currentScene || !edit->currentScene->canInsertLayer(index)) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshLanes = 1;
    setLayerFlags(section);
    Undo::UndoService& undo = section.openUndoGroup();
    Edit::Scene& scene = *section.scene;
    // A lane made anew below all others: the first lane past the last used one may be empty but still
    // carry a name, a lock or a hidden flag, which reusing it would wipe. Once the lanes reach the last
    // allowed layer, that lane (free and default, or the insertion is refused) is taken instead, so that
    // no lane stands beyond it to take settings a saved project would not open with.
    const std::int32_t fresh = std::min(scene.getLaneCount(), Edit::LayerObjectManager::kMaxLayer);
    scene.ensureLayer(fresh);
    const std::int32_t placed = scene.moveLayer(fresh, index) ? index : fresh;
    const std::shared_ptr<Edit::Layer> layer = scene.getLayerLane(placed).layer;
    auto record = std::make_unique<Undo::UndoItemTemplate<Edit::Layer, Edit::LayerUndoCreateDelete>>(layer);
    record->before.index = -1;  // created by this step
    // Undone, the layer goes back to the new lane, and every lane below moves back up.
    record->before.spare = record->after.spare = fresh;
    undo.push(std::move(record));
    section.close();
}

void EditLayerHeaderControl::deleteLayer(std::int32_t index) {
    Edit::EditService* edit = editService();
    if (!edit || !edit->currentScene || index < 0 || index >= edit->currentScene->getLaneCount()) return;
    if (hoveredLayer != -1) {
        const std::int32_t old = hoveredLayer;
        hoveredLayer = -1;
        if (hoverCallback) hoverCallback(old);
    }
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshLanes = 1;
    setLayerFlags(section);
    Undo::UndoService& undo = section.openUndoGroup();
    Edit::Scene& scene = *section.scene;
    const std::vector<std::shared_ptr<Edit::Object>> objects = scene.getLayerLane(index).objects;
    for (const std::shared_ptr<Edit::Object>& object : objects) Edit::removeObject(section, object);
    const std::shared_ptr<Edit::Layer> layer = scene.getLayerLane(index).layer;
    auto record = std::make_unique<Undo::UndoItemTemplate<Edit::Layer, Edit::LayerUndoCreateDelete>>(layer);
    record->captureBefore();
    // Every lane below moves up by one, the empty ones past the last used layer too: a named, locked or
    // hidden layer there keeps its place under the layers it stood under, as an insertion moves it down.
    // Undone, the layer comes back from the lane the deletion emptied, so that the lanes it moved go back
    // and no other lane is touched.
    record->before.spare = record->after.spare = scene.deleteLayer(index, scene.getLaneCount() - 1);
    undo.push(std::move(record));
    section.close();
}

void EditLayerHeaderControl::renameLayer(std::int32_t index) {
    Edit::EditService* edit = editService();
    if (!edit || !edit->currentScene || index < 0) return;
    const std::shared_ptr<Edit::Layer> layer = edit->currentScene->getLayerLane(index).layer;
    if (!layer || layer->index < 0) return;
    Dialog::DialogTemplate dialog;
    dialog.title = L"レイヤー名を変更";
    Dialog::DialogItemText* name = dialog.addItem<Dialog::DialogItemText>(L"名前", layer->name, false);
    if (!dialog.create(0, 0)) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    setLayerFlags(section);
    section.openUndoGroup().pushLayerUpdate(layer);
    layer->name = name->text;
    section.close();
}

void EditLayerHeaderControl::toggleOtherLayers(std::int32_t index) {
    Edit::EditService* edit = editService();
    if (!edit || !edit->currentScene) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    setLayerFlags(section);
    Undo::UndoService& undo = section.openUndoGroup();
    Edit::Scene& scene = *section.scene;
    bool anyHidden = false;
    for (const auto& lane : scene.lanes) anyHidden = anyHidden || lane->layer->hide != 0;
    for (std::int32_t i = 0; i < scene.getLaneCount(); ++i) {
        const std::shared_ptr<Edit::Layer>& layer = scene.lanes[static_cast<std::size_t>(i)]->layer;
        undo.pushLayerUpdate(layer);
        layer->hide = anyHidden ? 0 : (i == index ? 0 : 1);
    }
    section.close();
}

}  // namespace Component
