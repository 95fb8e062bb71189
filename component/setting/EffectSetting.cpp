/*
 * Shows one effect of the focused object as a block of the settings window, with a header and item
 * rows, and handles the presses, drags, keys, menu commands and dropped files that act on it.
 * build makes the header and then the rows; createItemControls remakes the rows whenever a fold
 * changes. Cut, paste and reset open an update section and record the old state for undo before
 * they touch the object, while a drag keeps one undo group open from its first move until the
 * press ends. The blocks share one highlighted effect and the window's clipboard.
 */
#include "component/setting/EffectSetting.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "component/MenuDefineMenu.h"
#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectItemTextControls.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingHeader.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/AliasCommands.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/GroupCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItem.h"
#include "effect/EffectService.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/Shortcut.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

// Must stay equal to the constant in EffectItemTextControls.cpp, which picks the heading's text by
// it.
constexpr std::uint8_t kGroupLabelType = 203;
// Command ids as Window::Shortcut::getCommandId returns them; procCaptureKey handles these four
// and leaves other keys alone.
constexpr std::uint32_t kDelete = 46, kCopy = 0x4043, kPaste = 0x4056, kCut = 0x4058;

// Only filters can be moved, copied or pasted. A null effect counts as no filter, so callers need
// no test of their own.
bool isFilter(const std::shared_ptr<Effect::EffectBase>& effect) {
    return effect && effect->kind == Effect::EffectBase::kFilter;
}

// The item types whose row takes a dropped file. procDragOver and procDrop both ask here, so the
// hint and the drop pick the same row.
bool acceptsFile(const Effect::EffectItem& item) {
    return item.type == 9 || item.type == 15 || item.type == 17 || item.type == 22;
}

// One slot for all blocks, filled on demand by getEditFocusGroup. createItemControls empties it
// before and after making rows, so the rows of one build share a group and the next build starts a
// new one.
std::shared_ptr<Control::EditFocusGroup::Group>& focusGroupSlot() {
    static std::shared_ptr<Control::EditFocusGroup::Group> group;
    return group;
}

}  // namespace

// Neither the header nor the rows are made here. build has to run before anything that calls
// createItemControls, which writes to the header's fold button. The parent is read for its owner
// and must not be null.
EffectSetting::EffectSetting(SettingComponent* window, Window::WindowControlParent* parent,
                             std::shared_ptr<Effect::EffectBase> shown, std::shared_ptr<Effect::EffectBase> output)
    : WindowControlRenderTarget(parent, 0, 0, 0, Setting::SettingItemHeight + 4),
      settingComponent(window),
      effect(std::move(shown)),
      outputEffect(std::move(output)),
      container(parent->owner, &controlRect, &fullRect, order()),
      separator(&container, 0, 0, 0, 2) {
    // The header and the rows without a menu of their own open the block's menu.
    acceptContextMenu = true;
    // Files dragged from the desktop onto the block go to its first file row when the effect takes them.
    acceptFileDrop = true;
    separator.paintCallback = [](Control::RectControl& strip) {
        if (strip.brushSet) strip.fillRect(Control::brushOf(strip.brushSet->Background));
    };
}

EffectSetting::~EffectSetting() {
    // A drag cut short by a rebuild is still one step.
    if (dragUndoOpen) {
        dragUndoOpen = false;
        // An exception leaving a destructor would end the program, so a failing commit is logged
        // instead.
        try {
            if (Undo::UndoService* undo = undoService()) undo->commit();
        } catch (const std::exception& e) {
            System::Log::emit(System::Log::ERROR, "Component::EffectSetting", e.what());
        }
    }
    // highlightedEffect is shared by the blocks and keeps its effect alive. It is dropped only by
    // the block that carries the highlight, so that destroying another block does not take the
    // mark away.
    if (highlighted && highlightedEffect == effect) highlightedEffect.reset();
    // The rows go before the header and the container they live in.
    itemControls.clear();
    header.reset();
}

void EffectSetting::build() {
    // The header comes first because createItemControls sets its fold button, and the items'
    // visibility is brought up to date before rows are made from them.
    header = std::make_unique<EffectSettingHeader>(&container, this, Setting::SettingItemHeight);
    effect->updateItemVisibility();
    header->createButtons();
    createItemControls();
}

// A block with an output can fold even when its own effect has no items, since the output's rows
// belong to it.
bool EffectSetting::canFold() const { return !effect->items.empty() || outputEffect; }

std::int32_t EffectSetting::headerHeight() const { return Setting::SettingItemHeight + 4; }

// The position in the window's block list, or -1 without a window or when the block is not listed.
// It can differ from indexInObject, because an output shown in its input's block has no block of
// its own.
std::int32_t EffectSetting::blockIndex() const {
    if (!settingComponent) return -1;
    const auto& blocks = settingComponent->blocks;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].get() == this) return static_cast<std::int32_t>(i);
    return -1;
}

std::shared_ptr<Control::EditFocusGroup::Group> EffectSetting::getEditFocusGroup() {
    std::shared_ptr<Control::EditFocusGroup::Group>& group = focusGroupSlot();
    if (!group) group = std::make_shared<Control::EditFocusGroup::Group>();
    return group;
}

void EffectSetting::createItemControls() {
    // Rows replaced while one of them handles its own press are freed after the dispatch.
    for (std::shared_ptr<EffectItemBaseControl>& row : itemControls)
        if (settingComponent) settingComponent->retire(row);
    itemControls.clear();
    // A rebuild starts outside any group; a fold left over from the previous run would hide the
    // first rows.
    groupCollapsed = false;
    if (!canFold()) {
        header->foldButton.icon = &Control::IconShape::Dot;
        header->foldButton.enabled = false;
        return;
    }
    header->foldButton.enabled = true;
    // A folded block makes no rows at all, so the effect's setupItemControls is not called either
    // until the block opens again.
    if (effect->displayHide) {
        header->foldButton.icon = &Control::IconShape::Play;
        return;
    }
    header->foldButton.icon = &Control::IconShape::TriangleDown;
    focusGroupSlot().reset();
    if (outputEffect) {
        addGroupLabel(outputEffect, nullptr);
        for (Effect::EffectItem* item : outputEffect->items)
            if (item) addItemControl(outputEffect, *item);
        // Also ends a fold left by the output's last group: either this heading sets
        // groupCollapsed anew, or the effect's first item is a group label and does so itself.
        addGroupLabel(effect, nullptr);
    }
    for (Effect::EffectItem* item : effect->items)
        if (item) addItemControl(effect, *item);
    focusGroupSlot().reset();
    // What the effect adds to its rows (a file row's extra button, information on hover) belongs to the
    // rows themselves: rows made again when the block or one of its groups opens need it again.
    effect->setupItemControls(*this);
}

// Rows are made in item order, with groupCollapsed carrying the state of the group being filled.
// Labels are handled before that flag is tested, since a label ends the group above it. With a
// folded label A, items x and y, an open label B and item z, the rows made are A, B and z.
void EffectSetting::addItemControl(std::shared_ptr<Effect::EffectBase>& owner, Effect::EffectItem& item) {
    if (item.type == kGroupLabelType) {
        addGroupLabel(owner, &item);
        return;
    }
    if (groupCollapsed) return;
    // createItemControl may give no row for an item; the list then holds no entry for it.
    if (std::shared_ptr<EffectItemBaseControl> row = createItemControl(&container, owner, item))
        itemControls.push_back(std::move(row));
}

void EffectSetting::addGroupLabel(std::shared_ptr<Effect::EffectBase>& owner, Effect::EffectItem* item) {
    // With group labels switched off nothing sets groupCollapsed, so the items of a folded group
    // are shown too; otherwise they would be hidden with no heading to open them.
    if (settingComponent && settingComponent->visibleSubGroupLabel == 0) return;
    if (!item) {
        // An effect without items needs no heading, and one whose first item is a group label
        // brings its own.
        if (owner->items.empty() || (owner->items.front() && owner->items.front()->type == kGroupLabelType)) return;
    } else if (item->name.empty()) {
        // A label without a name makes no row but closes the group above it, so the items after it
        // are shown even when that group is folded.
        groupCollapsed = false;
        return;
    }
    auto row = std::make_shared<EffectItemGroupLabelControl>(&container, this, owner, item);
    // Read through the row, which for a heading of the whole effect has chosen the first item, so
    // the heading's icon and the hidden rows follow the same flag.
    groupCollapsed = row->labelItem && row->labelItem->folded != 0;
    itemControls.push_back(std::move(row));
}

// Group headings report a null item, so they are not found by their label item, and a null
// argument would match the first of them. Pass an item that exists.
EffectItemBaseControl* EffectSetting::findItemControl(const Effect::EffectItem* item) const {
    for (const std::shared_ptr<EffectItemBaseControl>& row : itemControls)
        if (row->getItem() == item) return row.get();
    return nullptr;
}

// ---- press, drag and keys

std::int32_t EffectSetting::indexInObject() const {
    // The position in the object's effect list, which counts outputs as well. With an input, its
    // output and one filter, the filter has index 2 here but 1 in blockIndex.
    const std::shared_ptr<Edit::Object>& object = settingComponent ? settingComponent->getFocusObject() : nullptr;
    if (!object) return -1;
    const auto at = std::find(object->effects.begin(), object->effects.end(), effect);
    return at == object->effects.end() ? -1 : static_cast<std::int32_t>(at - object->effects.begin());
}

// A filter can move only when the effect directly before or after it is a filter too. With an
// input, an output and a single filter the answer is false, and procLeftDown shows the cursor for
// it.
bool EffectSetting::canMove() const {
    const std::shared_ptr<Edit::Object>& object = settingComponent ? settingComponent->getFocusObject() : nullptr;
    const std::int32_t index = indexInObject();
    if (!object || index < 0 || !isFilter(effect)) return false;
    const auto i = static_cast<std::size_t>(index);
    return (i > 0 && isFilter(object->effects[i - 1])) ||
           (i + 1 < object->effects.size() && isFilter(object->effects[i + 1]));
}

void EffectSetting::highlight() {
    // Takes the mark from the block that has it before this one is marked. In the other order the
    // call would find this block's effect and clear the new mark again.
    clearHighlight(settingComponent);
    highlightedEffect = effect;
    highlighted = true;
    procPaint();
}

void EffectSetting::procLeftDown(int, int) {
    if (!settingComponent) return;
    SettingComponent::HandlerScope scope(settingComponent);
    Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
    // The capture starts only when the dispatcher has this very block as the pressed control; the
    // highlight below is set in either case.
    if (dispatcher && dispatcher->pressed() == this) {
        // Drag positions in the window's coordinates: the dispatcher reports them from the block's input
        // rectangle plus this offset.
        const Window::InputRect input = rectangle();
        dispatcher->beginCapture(settingComponent->rect[0] - input.left, settingComponent->rect[1] - input.top,
                                 canMove() ? &Window::CursorResource::moveVertical : &Window::CursorResource::no);
    }
    pressed_ = true;
    highlight();
}

// y is in the window's coordinates. A pointer beyond the list first scrolls it; then the pointer's
// distance from the block's top decides whether the block changes places with a neighbour. One
// call moves it by one place at most.
void EffectSetting::procMouseDrag(int, int y) {
    if (!highlighted || !settingComponent) return;
    SettingComponent& window = *settingComponent;
    const std::int32_t top = window.headerHeight();
    const std::int32_t bottom = window.rect[3];
    std::int32_t bound = 0;
    if (y < top)
        bound = top;
    else if (y > bottom)
        bound = bottom;
    if (bound != 0) {
        const Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
        // The ratio is the percentage of the overshoot to scroll by: 40 units past the edge at 50
        // scroll by 20. Rounding goes away from zero at a half, so 1 unit past the edge still
        // scrolls by 1.
        const std::int32_t ratio = settings ? static_cast<std::int32_t>(settings->dragAutoScrollRatio) : 50;
        // A ratio edited by hand into the settings file may be huge: the step saturates instead of
        // wrapping round and scrolling the other way.
        const double amount = std::clamp(static_cast<double>(y - bound) * ratio / 100.0, -1.0e9, 1.0e9);
        const std::int64_t step = std::llround(amount);
        if (step != 0)
            window.scrollTo(static_cast<std::int32_t>(
                std::clamp<std::int64_t>(window.scrollPosition() + step, 0, std::numeric_limits<std::int32_t>::max())));
    }
    const std::int32_t blockTop = fullRect.top - window.rect[1];
    const std::int32_t dy = y - blockTop;
    const std::int32_t index = blockIndex();
    if (index < 0) return;
    const auto& blocks = window.blocks;
    if (dy < 0) {
        if (index == 0) return;
        const std::int32_t prev = blocks[static_cast<std::size_t>(index - 1)]->height;
        // A taller neighbour asks for a longer way, or the blocks would swap back at once. With
        // height 40 and a previous block of 100 the limit is -34. A move at -35 puts the block's
        // top 100 higher, so dy becomes 65, which stays below the limit of 74 for moving down
        // again.
        if (dy < std::min((height - prev) / 2, 0) - 4) moveBy(-1);
    } else {
        if (static_cast<std::size_t>(index) + 1 >= blocks.size()) return;
        const std::int32_t next = blocks[static_cast<std::size_t>(index + 1)]->height;
        // The counterpart for moving down: with height 40 and a next block of 100 the limit is
        // min(100, 70) + 4 = 74. With height 100 and a next block of 40 it is 44.
        if (dy > std::min(next, (height + next) / 2) + 4) moveBy(1);
    }
}

// Swaps the effect with its neighbour in the object and the two blocks in the window alike, so the
// list need not be rebuilt during a drag. Everything is checked before the edit begins, and a
// refused move changes nothing. settingComponent must not be null.
void EffectSetting::moveBy(std::int32_t direction) {
    SettingComponent& window = *settingComponent;
    const std::shared_ptr<Edit::Object> object = window.getFocusObject();
    const std::int32_t index = indexInObject();
    Edit::EditService* edit = window.editService();
    Undo::UndoService* undo = undoService();
    if (!object || index < 0 || !edit || !edit->currentScene || !undo) return;
    const auto neighbour = static_cast<std::size_t>(index + direction);
    // The signed sum is tested first because the cast above turns -1 into a huge index.
    if (index + direction < 0 || neighbour >= object->effects.size()) return;
    // Both have to be filters, so a filter cannot be dragged past an input or an output.
    if (!isFilter(effect) || !isFilter(object->effects[neighbour])) return;
    const std::int32_t block = blockIndex();
    const std::int32_t otherBlock = block + direction;
    if (block < 0 || otherBlock < 0 || static_cast<std::size_t>(otherBlock) >= window.blocks.size()) return;
    edit->beginEdit();
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        // Only the first move of a drag opens the group and records the effect list. Later moves
        // find the flag set, so undo goes back to the order before the drag in one step. endPress,
        // or the destructor, commits the group.
        if (!dragUndoOpen) {
            dragUndoOpen = true;
            // Outside the section: its close does not commit the drag's group.
            undo->beginGroup();
            undo->clearPending();
            undo->pushObjectEffect(object);
        }
        if (direction < 0)
            object->moveEffectUp(effect);
        else
            object->moveEffectDown(effect);
        std::swap(window.blocks[static_cast<std::size_t>(block)], window.blocks[static_cast<std::size_t>(otherBlock)]);
        section.close();
    }
    window.relayout();
}

// Ends a press with or without a drag. The flag is cleared before the commit, so a second call, as
// procCaptureKey may cause, commits nothing more.
void EffectSetting::endPress() {
    pressed_ = false;
    if (dragUndoOpen) {
        dragUndoOpen = false;
        if (Undo::UndoService* undo = undoService()) undo->commit();
        if (Event::EventService* events = settingComponent ? settingComponent->eventService() : nullptr) {
            std::shared_ptr<Edit::Object> none;
            // The sections of moveBy set no refresh flags, so the listeners hear of the new order
            // here, once for the whole drag.
            events->callListeners(events->updateObjectHandlers, none);
        }
    }
    clearHighlight(settingComponent);
}

void EffectSetting::procCaptureEnd() { endPress(); }
// A cancelled capture ends like a release: the moves already made stay and form one undo step.
void EffectSetting::procCaptureCancel() { endPress(); }

// Handles delete, copy, paste and cut while the button is held on the block. False leaves the key
// to others, which is also the answer once a drag has moved something, as its undo group is still
// open.
bool EffectSetting::procCaptureKey(std::uint32_t virtualKey) {
    if (!settingComponent || !settingComponent->getFocusObject() || dragUndoOpen) return false;
    const std::uint32_t command = Window::Shortcut::getCommandId(virtualKey);
    if (command != kDelete && command != kCopy && command != kPaste && command != kCut) return false;
    const bool first = isFirstBlock();
    // The first block can only be pasted at. The other commands, and a paste from an empty
    // clipboard, are swallowed without effect.
    if (first && command != kPaste) return true;
    if (command == kPaste && settingComponent->clipboard.empty()) return true;
    // The press ends first; the action may rebuild the blocks, this one among them.
    SettingComponent::HandlerScope scope(settingComponent);
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance()) dispatcher->cancelCapture();
    endPress();
    switch (command) {
        case kDelete:
            Edit::GroupCommands::removeEffect(settingComponent->getFocusObject(), effect);
            break;
        case kCopy:
            copyEffect();
            break;
        case kPaste:
            pasteEffect(effect);
            break;
        default:
            cutEffect();
            break;
    }
    return true;
}

// Static and given the window, so it can run after the block that set the highlight is gone. The
// shared reference is released first, and a local copy finds the block to repaint. Without a
// window only the reference is dropped.
void EffectSetting::clearHighlight(SettingComponent* window) {
    if (!highlightedEffect) return;
    const std::shared_ptr<Effect::EffectBase> was = highlightedEffect;
    highlightedEffect.reset();
    if (!window) return;
    for (const std::shared_ptr<EffectSetting>& block : window->blocks) {
        if (block->effect != was) continue;
        block->highlighted = false;
        block->procPaint();
    }
}

// ---- menu and commands

void EffectSetting::procContextMenu(int, int) {
    if (!settingComponent || !settingComponent->getFocusObject()) return;
    SettingComponent::HandlerScope scope(settingComponent);
    const bool first = isFirstBlock();
    const bool wasHighlighted = highlighted;
    // Marks the block the menu belongs to; the callback given to menu.show takes the mark away
    // again.
    if (!wasHighlighted) highlight();
    const std::shared_ptr<Edit::Object> object = settingComponent->getFocusObject();
    Window::PopupMenu menu;
    {
        // A chosen filter goes before this block's effect.
        Window::BaseMenu add(menu, L"フィルタ効果を追加");
        appendAddFilterMenu(add, object, effect.get());
    }
    // The first block can be neither removed nor cut, so these entries are greyed there. Copying
    // depends on the effect being a filter instead.
    Window::BaseMenu::enableItem(
        menu.insertItem(L"フィルタ効果を削除",
                        [this] { Edit::GroupCommands::removeEffect(settingComponent->getFocusObject(), effect); }),
        !first);
    menu.insertSeparator();
    Window::BaseMenu::enableItem(menu.insertItem(L"切り取り", [this] { cutEffect(); }), !first);
    Window::BaseMenu::enableItem(menu.insertItem(L"コピー", [this] { copyEffect(); }), isFilter(effect));
    Window::BaseMenu::enableItem(menu.insertItem(L"貼り付け", [this] { pasteEffect(effect); }),
                                 !settingComponent->clipboard.empty());
    menu.insertSeparator();
    Window::BaseMenu::enableItem(menu.insertItem(L"以降を切り取り", [this] { cutAfterEffect(); }), !first);
    Window::BaseMenu::enableItem(menu.insertItem(L"以降をコピー", [this] { copyAfterEffect(); }), isFilter(effect));
    if (outputEffect && !object->effects.empty()) {
        // The inputs and outputs for the media of the object's first effect; a choice replaces its own.
        const std::uint8_t media = object->effects.front()->media;
        menu.insertSeparator();
        {
            Window::BaseMenu inputs(menu, L"オブジェクトの入力切替");
            Menu::appendFilterEffectMenu(inputs, object, Effect::EffectBase::kInput, media, nullptr);
        }
        Window::BaseMenu outputs(menu, L"オブジェクトの出力切替");
        Menu::appendFilterEffectMenu(outputs, object, Effect::EffectBase::kOutput, media, nullptr);
    }
    menu.insertSeparator();
    menu.insertItem(L"設定を初期化", [this] { setDefaultSetting(); });
    {
        Window::BaseMenu save(menu, L"設定を保存");
        save.insertItem(L"現在の設定を初期値にする", [this] { saveDefault(); });
        save.insertSeparator();
        save.insertItem(L"初期値を標準に戻す", [this] { restoreStandardDefault(); });
    }
    menu.insertSeparator();
    // On the first block the alias covers the whole object, on the others only this effect.
    menu.insertItem(L"エイリアスを作成", [this, first] {
        if (first)
            Edit::AliasCommands::saveObjectAliasAll(settingComponent->getFocusObject());
        else
            Edit::AliasCommands::saveEffectAlias(effect);
    });
    menu.insertSeparator();
    menu.insertItem(L"全ての項目を折りたたみ/展開", [this] { toggleFoldAll(); });
    menu.insertSeparator();
    settingComponent->fillWindowMenu(menu);
    SettingComponent* window = settingComponent;
    // The callback holds the window and not this block, because a chosen command may rebuild the
    // blocks before it runs.
    menu.show([window] { clearHighlight(window); });
}

// Makes a new effect of the definition registered under the source's name and gives it the
// source's values, switch and fold state. The copy is an object of its own, so the clipboard does
// not hold the effect being edited. Null when there is no registry.
std::shared_ptr<Effect::EffectBase> EffectSetting::copyOf(const Effect::EffectBase& source) {
    Effect::EffectService* registry = Effect::EffectService::instance();
    if (!registry) return nullptr;
    const Effect::EffectDefine& define = registry->findEffect(source.name);
    std::shared_ptr<Effect::EffectBase> copy = define.createEffect();
    copy->setItemData(source);
    copy->disable = source.disable;
    copy->displayHide = source.displayHide;
    return copy;
}

// e is the pasted effect's media and o the subMedia of the object's first effect. 5 never fits,
// not even when o is 5, as that test comes first; 0 fits everywhere. Unequal values otherwise fit
// when e is 3 and o is 1 or 2, or when o is 3 and e is not 4. So 1 fits 3, but 1 does not fit 2.
bool EffectSetting::pasteFits(std::uint8_t e, std::uint8_t o) {
    if (e == 5) return false;
    if (e == o || e == 0) return true;
    if ((o == 1 || o == 2) && e == 3) return true;
    return o == 3 && e != 4;
}

void EffectSetting::cutEffect() {
    const std::shared_ptr<Edit::Object> object = settingComponent ? settingComponent->getFocusObject() : nullptr;
    Edit::EditService* edit = settingComponent ? settingComponent->editService() : nullptr;
    if (!object || isFirstBlock() || !edit || !edit->currentScene) return;
    System::Log::info("Component::EffectSetting::cutEffect", "cut effect");
    settingComponent->clipboard.clear();
    if (std::shared_ptr<Effect::EffectBase> copy = copyOf(*effect)) settingComponent->clipboard.push_back(copy);
    // A reference of its own, so the removal does not depend on this block's member.
    const std::shared_ptr<Effect::EffectBase> removed = effect;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    Edit::setEffectListFlags(section, object);
    // The list is recorded while it still holds the effect, so undo can bring it back.
    section.openUndoGroup().pushObjectEffect(object);
    object->removeEffect(removed);
    section.close();
}

void EffectSetting::cutAfterEffect() {
    const std::shared_ptr<Edit::Object> object = settingComponent ? settingComponent->getFocusObject() : nullptr;
    Edit::EditService* edit = settingComponent ? settingComponent->editService() : nullptr;
    // The index in the block list is enough here because the effects are taken from the blocks; 0
    // is refused, which keeps the first block's effect in the object.
    const std::int32_t index = blockIndex();
    if (!object || index <= 0 || !edit || !edit->currentScene) return;
    System::Log::info("Component::EffectSetting::cutAfterEffect", "cut after effect");
    std::vector<std::shared_ptr<Effect::EffectBase>> cut;
    // Collected before the edit begins, so the removals below do not depend on the window's block
    // list staying as it is. With blocks a, b, c and d, cutting from b takes b, c and d in that
    // order. The clipboard gets the effects themselves, not copies.
    for (std::size_t i = static_cast<std::size_t>(index); i < settingComponent->blocks.size(); ++i)
        cut.push_back(settingComponent->blocks[i]->effect);
    settingComponent->clipboard = cut;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    Edit::setEffectListFlags(section, object);
    section.openUndoGroup().pushObjectEffect(object);
    for (const std::shared_ptr<Effect::EffectBase>& e : cut) object->removeEffect(e);
    section.close();
}

void EffectSetting::copyEffect() {
    if (!settingComponent || !isFilter(effect)) return;
    System::Log::info("Component::EffectSetting::copyEffect", "copy effect");
    settingComponent->clipboard.clear();
    if (std::shared_ptr<Effect::EffectBase> copy = copyOf(*effect)) settingComponent->clipboard.push_back(copy);
}

void EffectSetting::copyAfterEffect() {
    const std::int32_t index = blockIndex();
    if (!settingComponent || !isFilter(effect) || index < 0) return;
    System::Log::info("Component::EffectSetting::copyAfterEffect", "copy after effect");
    // The effects themselves: later changes to them are pasted too.
    settingComponent->clipboard.clear();
    for (std::size_t i = static_cast<std::size_t>(index); i < settingComponent->blocks.size(); ++i)
        settingComponent->clipboard.push_back(settingComponent->blocks[i]->effect);
}

// Adds new filters made from the clipboard to the focused object, in clipboard order before
// position, or where the object adds them when position is null. Effects that are no filters or do
// not fit the object's media are skipped, and the others are still pasted. The whole paste is one
// undo step.
void EffectSetting::pasteEffect(const std::shared_ptr<Effect::EffectBase>& position) {
    SettingComponent* window = settingComponent ? settingComponent : System::Singleton<SettingComponent>::instance();
    const std::shared_ptr<Edit::Object> object = window ? window->getFocusObject() : nullptr;
    Edit::EditService* edit = window ? window->editService() : nullptr;
    Effect::EffectService* registry = Effect::EffectService::instance();
    if (!object || window->clipboard.empty() || !edit || !edit->currentScene || !registry) return;
    System::Log::info("Component::EffectSetting::pasteEffect", "paste effect");
    // A copy of the list, so the loop does not depend on the clipboard staying unchanged while the
    // object is edited.
    const std::vector<std::shared_ptr<Effect::EffectBase>> pasted = window->clipboard;
    const std::uint8_t o = object->effects.empty() ? 0 : object->effects.front()->subMedia;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    Edit::setEffectListFlags(section, object);
    Undo::UndoService& undo = section.openUndoGroup();
    undo.pushObjectEffect(object);
    try {
        std::shared_ptr<Effect::EffectBase> before = position;
        for (const std::shared_ptr<Effect::EffectBase>& source : pasted) {
            if (!isFilter(source) || !pasteFits(source->media, o)) continue;
            const Effect::EffectDefine& define = registry->findEffect(source->name);
            const std::shared_ptr<Effect::EffectBase> made = object->setEffectByDefine(define);
            if (!made) continue;
            // Only the values travel: the new filter starts switched on and open like any added one.
            made->setItemData(*source);
            // Comes after the values are copied, because they may stem from an object with another
            // number of sections. The count is one more than the entries in sections: two entries
            // give 3.
            const auto sections = static_cast<std::uint32_t>(object->sections.size()) + 1;
            for (Effect::EffectItem* item : made->items)
                if (item) item->setSectionCount(sections);
            if (before) {
                object->moveEffectBefore(made, before);
                const auto at = std::find(object->effects.begin(), object->effects.end(), made);
                // Keeps the pasted order. Pasting A and B before P first gives A, P; the effect
                // after A is P again, so B goes between them. If the new filter ends up last,
                // before becomes null and the following ones stay where they are added.
                before = at != object->effects.end() && at + 1 != object->effects.end() ? *(at + 1) : nullptr;
            }
        }
        object->validateEffects();
    } catch (...) {
        // A filter that cannot take the copied values (a copy whose effect has changed since) is no
        // paste: the filters added so far go again with the record, so the object keeps its list and the
        // history gains no step; the failure goes on to be shown.
        undo.rollBack(section);
        throw;
    }
    section.close();
}

// Resets the effect, and the output shown with it, to their defaults in one undo step. Each state
// is recorded just before it is changed.
void EffectSetting::setDefaultSetting() {
    const std::shared_ptr<Edit::Object> object = settingComponent ? settingComponent->getFocusObject() : nullptr;
    Edit::EditService* edit = settingComponent ? settingComponent->editService() : nullptr;
    Effect::EffectService* registry = Effect::EffectService::instance();
    if (!object || !edit || !edit->currentScene || !registry) return;
    System::Log::info("Component::EffectSetting::setDefaultSetting", L"initialize effect [%s]",
                      std::wstring(effect->name));
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    Edit::setEffectListFlags(section, object);
    Undo::UndoService& undo = section.openUndoGroup();
    undo.pushEffectUpdate(effect);
    object->resetEffectDefault(effect);
    if (outputEffect) {
        const Effect::EffectDefine* wanted = registry->findEffect(effect->name).getOutputEffect();
        // The object may have been given another output than the one its input's definition names.
        // The default output then replaces it, which changes the effect list, so the list is
        // recorded as well as the values.
        if (wanted && !wanted->isDefineOf(*outputEffect)) {
            undo.pushObjectEffect(object);
            object->setEffectByName(wanted->getName(), nullptr);
            // The output stands right after the input, at index 1. The block takes up the new one,
            // so the reset below works on the effect now in the object.
            if (object->effects.size() > 1) outputEffect = object->effects[1];
        }
        undo.pushEffectUpdate(outputEffect);
        object->resetEffectDefault(outputEffect);
    }
    // The default layer range of a layer-controlling object: the lane's record of its reach follows.
    if (object->controlsLayers && section.scene) {
        section.scene->markObjectChanged(*object);
        section.refreshLanes = 1;
    }
    section.close();
}

void EffectSetting::saveDefault() {
    Effect::EffectService* registry = Effect::EffectService::instance();
    if (!registry) return;
    // The output's values are stored together with the input's; a block without an output passes
    // null.
    registry->findEffect(effect->name).saveDefaultFile(*effect, outputEffect.get());
}

void EffectSetting::restoreStandardDefault() {
    Effect::EffectService* registry = Effect::EffectService::instance();
    if (!registry) return;
    Effect::EffectDefine& define = registry->findEffect(effect->name);
    // findEffect returns a reference and cannot report a miss, so the definition is checked
    // against the effect before its default file is reset.
    if (define.isDefineOf(*effect)) define.resetDefaultFile();
}

// Folding opens no edit section and makes no undo step. The flag is flipped before the rows are
// remade, since createItemControls reads it, and the relayout then uses the new height.
void EffectSetting::toggleFold() {
    SettingComponent::HandlerScope scope(settingComponent);
    if (!canFold()) return;
    effect->displayHide = effect->displayHide ? 0 : 1;
    createItemControls();
    if (settingComponent) settingComponent->relayout();
}

void EffectSetting::toggleFoldAll() {
    if (!settingComponent || !settingComponent->getFocusObject()) return;
    const std::shared_ptr<Edit::Object> object = settingComponent->getFocusObject();
    // Decided by the folds the list shows: an output folds only with its input's block and an effect
    // without items has no fold of its own, so their flags would make the command fold again a list the
    // user has already folded block by block.
    const bool anyOpen = std::any_of(
        settingComponent->blocks.begin(), settingComponent->blocks.end(),
        [](const std::shared_ptr<EffectSetting>& block) { return block->canFold() && !block->effect->displayHide; });
    // One open block is enough to fold everything: with two folded and one open, the first use
    // folds all and the next opens all. The flags are set on all effects before any block remakes
    // its rows from them.
    for (const std::shared_ptr<Effect::EffectBase>& e : object->effects) e->displayHide = anyOpen ? 1 : 0;
    for (const std::shared_ptr<EffectSetting>& block : settingComponent->blocks) block->createItemControls();
    settingComponent->relayout();
}

// ---- files

bool EffectSetting::procDragOver(int, int, Window::DropTarget::DropData* data) {
    // The first row that takes a file decides alone: if its effect refuses the files, no later row
    // is asked. A folded block has no rows and so accepts nothing.
    if (!data || data->files.empty()) return false;
    for (const std::shared_ptr<EffectItemBaseControl>& row : itemControls) {
        Effect::EffectItem* item = row->getItem();
        if (!item || !acceptsFile(*item)) continue;
        if (!row->effect()->canDropFile(data->files)) return false;
        Window::ToolTips::showAtCursor(L"ファイルを設定", -1);
        return true;
    }
    return false;
}

bool EffectSetting::procDrop(int, int, Window::DropTarget::DropData* data) {
    if (!data || data->files.empty()) return false;
    for (const std::shared_ptr<EffectItemBaseControl>& row : itemControls) {
        Effect::EffectItem* item = row->getItem();
        if (!item || !acceptsFile(*item)) continue;
        if (!row->effect()->canDropFile(data->files)) return false;
        // The file may change which rows the block shows, so a row replaced by updateFile must
        // outlast this handler.
        SettingComponent::HandlerScope scope(settingComponent);
        // Only the first of several dropped files is used, although the effect was asked about all
        // of them.
        row->updateFile(data->files.front());
        return true;
    }
    return false;
}

// ---- paint

void EffectSetting::procPaint() {
    if (!visible || controlRect.width < 1 || controlRect.height < 1 || !target || !brushSet) return;
    {
        // The background is finished and its scope closed before the children paint over it in
        // drawings of their own.
        Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top,
                                             controlRect.left + controlRect.width, controlRect.top + controlRect.height,
                                             true);
        origin = {fullRect.left, fullRect.top};
        fillRect(Control::brushOf(highlighted ? brushSet->GroupingSelect : brushSet->Grouping));
    }
    for (Window::WindowControl* child : container.children) child->procPaint();
    // Drawn after the children so that no row covers the frame. The origin is that of the full
    // rectangle, so a partly scrolled block shows only the part of the frame in view, not one
    // squeezed around the visible area.
    if (highlighted) {
        Media::RenderTarget::DrawScope scope(*this, controlRect.left, controlRect.top,
                                             controlRect.left + controlRect.width, controlRect.top + controlRect.height,
                                             true);
        origin = {fullRect.left, fullRect.top};
        drawRectangle(0, 0, fullRect.width, fullRect.height, Control::brushOf(brushSet->BorderFocus), 2, nullptr);
    }
}

void EffectSetting::procMove() { container.procMove(); }

}  // namespace Component
