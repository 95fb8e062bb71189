#include "component/SceneListComponent.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "edit/EditService.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/commands/SceneCommands.h"
#include "edit/commands/SceneMenu.h"
#include "effect/EffectService.h"
#include "platform/ui/ToolTipWindow.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/IconShape.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/control/ControlText.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

// Default key codes of the scene commands that keys held on a row run.
constexpr std::uint32_t kDeleteKey = 46;
constexpr std::uint32_t kRenameKey = 113;
constexpr std::uint32_t kCopyKey = Window::Shortcut::kCtrl | 'C';
constexpr std::uint32_t kDuplicateKey = Window::Shortcut::kCtrl | 'D';
constexpr std::uint32_t kPasteKey = Window::Shortcut::kCtrl | 'V';

Edit::EditService& requiredEditService() {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit)
        throw System::Exception::fromMessage("Component::SceneListComponent::SceneListComponent",
                                             "edit service not created.", nullptr);
    return *edit;
}

}  // namespace

// ---- one row -------------------------------------------------------------------------------------------

std::int32_t SceneButtonControl::rowHeight() { return Setting::ListItemHeight + 2; }

SceneButtonControl::SceneButtonControl(SceneListComponent& panel, std::shared_ptr<Edit::Scene> scene)
    : ButtonControl(&panel.list.rowsContainer, 0, 0, 0, rowHeight()),
      scene(std::move(scene)),
      order(this->scene->displayOrder),
      textFormat(Control::styleTextFormat(Control::StyleFont::Control)),
      panel_(panel) {
    list = &panel.list;
    control = this;
    acceptContextMenu = true;
}

bool SceneButtonControl::isMovable() const { return scene->id != 0; }

void SceneButtonControl::procMouseDrag(int x, int y) {
    // The root's row holds its drag relative to itself: it neither moves nor scrolls the list.
    if (!isMovable()) return;
    const std::int32_t before = order;
    dragItem(x, y);
    // A swap re-sorted the rows; the model takes their new orders as one step of the gesture.
    if (order != before) panel_.applyRowOrders();
}

void SceneButtonControl::procCaptureCancel() { procCaptureEnd(); }

bool SceneButtonControl::procCaptureKey(std::uint32_t virtualKey) {
    if (!dragging) return false;
    // The command the user bound to the key, named by its default key: a default key that the user bound
    // elsewhere or to nothing runs no scene command.
    const std::uint32_t command = Window::Shortcut::getCommandId(virtualKey);
    if (command != kDeleteKey && command != kRenameKey && command != kCopyKey && command != kDuplicateKey &&
        command != kPasteKey)
        return false;
    Edit::SceneCommands* scenes = SceneListComponent::sceneCommands();
    if (!scenes) return false;
    const std::uint32_t id = scene->id;
    if (Window::WindowMouseService* service = dispatcher()) {
        service->cancelCapture();
        service->cursor.requestedCursor = service->cursor.defaultCursor;
    }
    // The command may rebuild the list and with it this row: nothing of the row is used afterwards.
    switch (command) {
        case kDeleteKey:
            scenes->deleteScene(id);
            break;
        case kRenameKey:
            scenes->renameScene(id);
            break;
        case kCopyKey:
            scenes->copyScene(id);
            break;
        case kDuplicateKey:
            scenes->duplicateScene(id);
            break;
        default:
            scenes->pasteScene(static_cast<std::int32_t>(id));
            break;
    }
    return true;
}

void SceneButtonControl::procLeftDown(int, int) {
    dragging = true;
    if (Window::WindowMouseService* service = dispatcher()) {
        if (isMovable())
            // Drags report window coordinates, which the list's row drag expects.
            service->beginCapture(-controlRect.left, -controlRect.top, &Window::CursorResource::moveVertical);
        else
            service->beginCapture(0, 0, &Window::CursorResource::no);
    }
    procPaint();
}

void SceneButtonControl::procLeftUp(int, int) {
    dragging = false;
    procPaint();
    Window::WindowMouseService* service = dispatcher();
    if (service && service->isDragStarted()) return;
    Edit::SceneCommands* scenes = SceneListComponent::sceneCommands();
    // The switch rebuilds the list and with it this row.
    if (scenes) scenes->setCurrentScene(scene->id);
}

void SceneButtonControl::procMouseEnter() { procPaint(); }
void SceneButtonControl::procMouseLeave() { procPaint(); }

void SceneButtonControl::procCaptureEnd() {
    dragging = false;
    procPaint();
    panel_.orderDrag.end();
}

void SceneButtonControl::procContextMenu(int, int) {
    Edit::SceneCommands* scenes = SceneListComponent::sceneCommands();
    if (!scenes) return;
    Window::PopupMenu menu;
    Edit::SceneMenu::appendSceneMenu(*scenes, scene, menu, static_cast<std::int32_t>(scene->id));
    menu.insertSeparator();
    panel_.fillWindowMenu(menu);
    menuOpen = true;
    procPaint();
    // The chosen command runs after the close, and may rebuild the list: the row is not touched then.
    menu.show([this] {
        menuOpen = false;
        procPaint();
    });
}

void SceneButtonControl::procMouseHover() { Window::ToolTips::showAtCursor(Edit::SceneMenu::getInfoText(*scene), -1); }

Control::Brush& SceneButtonControl::bandBrush() {
    const Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (edit && scene->id == edit->project.displaySceneId) return brushSet->ButtonBodySelect;
    if (menuOpen) return brushSet->ButtonBodyPress;
    if (!enabled) return brushSet->ButtonBodyDisable;
    if (holdsCapture()) return brushSet->ButtonBodyPress;
    if (hovered) return brushSet->ButtonBodyHover;
    return brushSet->ButtonBody;
}

void SceneButtonControl::procPaint() {
    if (!canPaint()) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    origin = {fullRect.left, fullRect.top};
    Control::drawListRowFace(*this, bandBrush(), bitmapSet ? &bitmapSet->IconFilm : nullptr, textFormat, scene->name,
                             fullRect.width - Setting::ListItemHeight);
}

// ---- the panel -----------------------------------------------------------------------------------------

SceneListComponent::SceneListComponent()
    : ControlPanel(kTitle, "Window.scene.list", Window::DefaultPlacement::sceneList, Window::kCanFloat),
      header(&container, kTitle),
      list(&container, 0, Control::TitleHeaderControl::barHeight(), 0, 0),
      orderDrag(requiredEditService()),
      edit_(&requiredEditService()) {
    acceptContextMenu = true;
    acceptFileDrop = true;
    header.menuFiller = [this](Window::BaseMenu& menu) { fillWindowMenu(menu); };
    // A floating panel's window caption carries its title and has no room for these.
    if (!isFloating()) {
        Control::IconButtonControl* plus = header.addIconButton(&Control::IconShape::Plus);
        plus->clickCallback = [](Control::ButtonControl&) {
            if (Edit::SceneCommands* scenes = sceneCommands()) scenes->createSceneLikeCurrent(-1);
        };
        Control::IconButtonControl* minus = header.addIconButton(&Control::IconShape::Minus);
        minus->clickCallback = [this](Control::ButtonControl&) { deleteDisplayScene(); };
    } else {
        list.y = 0;
    }
    Event::EventService* events = eventService();
    if (events) events->addListener(events->changeSceneHandlers, this, [this](int) { rebuild(); });
    procMove();
    rebuild();
}

SceneListComponent::~SceneListComponent() = default;

Edit::EditService& SceneListComponent::edit() { return *edit_; }

Edit::SceneCommands* SceneListComponent::sceneCommands() {
    Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
    return commands ? &commands->scenes : nullptr;
}

void SceneListComponent::deleteDisplayScene() {
    const std::uint32_t id = edit_->project.displaySceneId;
    if (id == 0) {
        // The root scene stays: the pointer says so.
        if (Window::WindowMouseService* service = Window::WindowMouseService::instance())
            service->setCursor(&Window::CursorResource::no);
        return;
    }
    if (Edit::SceneCommands* scenes = sceneCommands()) scenes->deleteScene(id);
}

void SceneListComponent::procContextMenu(int, int) {
    Window::PopupMenu menu;
    menu.insertItem(L"シーンを新規作成", [] {
        if (Edit::SceneCommands* scenes = sceneCommands()) scenes->createSceneLikeCurrent(-1);
    });
    menu.insertSeparator();
    fillWindowMenu(menu);
    menu.show();
}

bool SceneListComponent::isSceneSourceFile(const std::wstring& path) {
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension == L"scene" || extension == L"txo") return true;
    if (extension == L"txt") return false;
    const Effect::EffectService* effects = Effect::EffectService::instance();
    return effects && effects->isMediaFile(path);
}

bool SceneListComponent::procDragOver(int, int, Window::DropTarget::DropData* data) {
    if (!data || data->files.empty() || !isSceneSourceFile(data->files.front())) return false;
    Window::ToolTips::show(data->x, data->y + Platform::Ui::cursorHeight(), L"シーンを作成", 0);
    return true;
}

SceneButtonControl* SceneListComponent::rowAt(int y) const {
    // From the top of the rows' content: the list's place in the panel and its scroll offset.
    std::int32_t remainder = y + rect[1] - list.fullRect.top + list.rowsContainer.offsetY;
    if (remainder < 0) return nullptr;
    for (const std::unique_ptr<Control::ListItemBase>& row : list.rows) {
        if (!row->control) continue;
        remainder -= row->control->h;
        if (remainder < 0) return static_cast<SceneButtonControl*>(row.get());
    }
    return nullptr;
}

bool SceneListComponent::procDrop(int, int y, Window::DropTarget::DropData* data) {
    if (!data || data->files.empty()) return false;
    const std::wstring path = data->files.front();
    if (!isSceneSourceFile(path)) return false;
    const SceneButtonControl* row = rowAt(y);
    const std::int32_t reference = row ? static_cast<std::int32_t>(row->scene->id) : -1;
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension == L"scene") {
        Edit::SceneCommands* scenes = sceneCommands();
        return scenes && scenes->loadScene(path, reference);
    }
    if (extension == L"txo") return edit_->loadSceneFromTxoFile(path);
    return edit_->createSceneFromMediaFile(path, reference);
}

void SceneListComponent::fillWindowMenu(Window::BaseMenu& menu) { WindowClient::fillWindowMenu(menu); }

void SceneListComponent::setVisible(bool visible) {
    WindowClient::setVisible(visible);
    rebuild();
}

void SceneListComponent::recreateClient() {
    System::Singleton<SceneListComponent>::recreateInstance("Component::SceneListComponent");
}

void SceneListComponent::rebuild() {
    list.rows.clear();
    for (const std::shared_ptr<Edit::Scene>& scene : edit_->project.getSceneList())
        list.rows.push_back(std::make_unique<SceneButtonControl>(*this, scene));
    list.sortItems();
    list.layoutItems();
    list.procMove();
    list.procPaint();
}

void SceneListComponent::applyRowOrders() {
    std::vector<std::pair<std::uint32_t, std::int32_t>> orders;
    for (const std::unique_ptr<Control::ListItemBase>& row : list.rows) {
        const auto* scene = static_cast<const SceneButtonControl*>(row.get());
        orders.emplace_back(scene->scene->id, scene->order);
    }
    orderDrag.setOrders(orders);
}

}  // namespace Component
