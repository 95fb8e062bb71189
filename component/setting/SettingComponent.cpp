/*
 * Keeps the settings panel in step with the scene's focus object: it builds blocks from the
 * object's effects, stacks them, scrolls and paints them, and tracks the section under the cursor.
 * Events and edit refreshes lead to setObject, setFrame or onObjectUpdated. A full rebuild runs in
 * a fixed order: section, blocks, layout, procMove, paint, then the keyboard focus. Blocks that
 * are replaced go through retire and stay allocated while handlerDepth is above zero, because the
 * rebuild may have been asked for by one of their own handlers.
 */
#include "component/setting/SettingComponent.h"

#include <algorithm>
#include <typeinfo>

#include "component/LayerSettingComponent.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectItemControl.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/EffectSettingHeader.h"
#include "component/setting/SettingHeader.h"
#include "component/setting/SliderSettingDialog.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "system/EventService.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/WindowMouseService.h"
#include "window/control/EditControl.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

// Row pitch used for the scroll step and the bottom margin. The blocks are laid out with the
// height each row reports itself.
std::int32_t rowHeight() { return Setting::SettingItemHeight + 2; }

}  // namespace

// A null window makes the whole scope do nothing, in the destructor too.
SettingComponent::HandlerScope::HandlerScope(SettingComponent* window) : window_(window) {
    if (!window_) return;
    alive_ = window_->alive;
    // A new gesture from outside: what earlier handlers retired is no longer on any stack.
    if (window_->handlerDepth == 0) window_->flushRetired();
    // Counted after the flush, because flushRetired returns at once while the depth is above zero.
    ++window_->handlerDepth;
}

SettingComponent::HandlerScope::~HandlerScope() {
    // alive_ is asked before window_ is followed: once the window is gone, its counter is gone
    // with it.
    if (window_ && !alive_.expired()) --window_->handlerDepth;
}

SettingComponent::SettingComponent()
    : WindowClientRenderTarget(kTitle, kConfigId, Window::DefaultPlacement::setting, Window::kCanFloat),
      clientArea{rect[0], rect[1], rect[2], rect[3]},
      controls(this, &clientArea, &clientArea),
      scrollBar(&controls, -Setting::ScrollBarSize, 0, Setting::ScrollBarSize, 0),
      blockContainer(this, &blockArea, &blockArea) {
    hidden = isHidden();
    header = std::make_unique<SettingHeader>(&controls, this, Setting::SettingHeaderHeight);
    // Leaves the scroll bar's width free, as procMove does for blockArea.
    header->w = -Setting::ScrollBarSize;
    scrollBar.step = 2 * rowHeight();
    scrollBar.scrollCallback = [this](Control::ScrollBarControl&, int position) { scrollTo(position); };
    acceptRightButton = true;
    acceptContextMenu = true;
    acceptWheel = true;

    // While the window lives the sliders read its group, which reaches the settings file at exit.
    previousSettingsSource_ = Control::SliderInputControl::settingsSource;
    // The source is one static function shared by the sliders. It reads the options at the time of
    // the call, so a changed option counts from the next call on. It captures this, which is why
    // the destructor has to put the previous source back.
    Control::SliderInputControl::settingsSource = [this] {
        Control::SliderInputControl::Settings settings;
        settings.moveMode = sliderMoveMode;
        settings.moveRatio = sliderMoveRatio;
        settings.buttonStep = sliderButtonStep;
        settings.wheelStep = sliderWheelStep;
        settings.mouseHidden = slideMouseHidden != 0;
        settings.buttonHidden = sliderButtonHidden != 0;
        settings.cursorHidden = sliderCursorHidden != 0;
        settings.thumb = sliderThumb != 0;
        settings.directMove = sliderDirectMove != 0;
        return settings;
    };

    // Paired with removeSettingRefresh in the destructor.
    if (Edit::EditService* edit = editService()) edit->addSettingRefresh(this);
    if (Event::EventService* events = eventService()) {
        // setFrame sends nothing itself, so the listeners of the section are told here.
        events->addListener(events->changeFrameHandlers, this, [this](int frame) {
            setFrame(frame);
            notifySettingSection();
        });
        // setObject returns early when the object is already shown; the section is announced even
        // then.
        events->addListener(events->changeFocusObjectHandlers, this, [this](std::shared_ptr<Edit::Object>& object) {
            setObject(object);
            notifySettingSection();
        });
        events->addListener(events->updateObjectHandlers, this,
                            [this](std::shared_ptr<Edit::Object>& object) { onObjectUpdated(object); });
        // The object goes first and the frame second: if the new scene yields the object already
        // shown, setObject does nothing and setFrame alone brings the section up to date.
        events->addListener(events->changeSceneHandlers, this, [this](int) {
            Edit::EditService* edit = editService();
            if (edit && edit->currentScene) {
                setObject(edit->currentScene->getFocusObject());
                setFrame(edit->currentScene->getCursorFrame());
            }
            notifySettingSection();
        });
    }
    // Gives blockArea its first rectangle and the scroll bar its first range.
    procMove();
}

SettingComponent::~SettingComponent() {
    if (Edit::EditService* edit = editService()) edit->removeSettingRefresh(this);
    Control::SliderInputControl::settingsSource = previousSettingsSource_;
    // The window can end while one of its own handlers is still on the stack, so the depth may be
    // above zero here. Those scopes skip their decrement once alive has expired.
    handlerDepth = 0;
    // Retired rows first: a row retired from a block that still stands unlists itself from that block.
    retired_.clear();
    blocks.clear();
    header.reset();
}

// ---- retiring

void SettingComponent::noteLeavingFocus(EffectItemBaseControl& row) {
    // Records which text field of a leaving row has the keyboard focus, then releases that focus.
    // When no field matches, an earlier record stays, so walking all rows of a block keeps the one
    // that was found.
    Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
    Effect::EffectItem* item = row.getItem();
    if (!dispatcher || !item || !dispatcher->focus()) return;
    const std::vector<Window::WindowControl*>& fields = row.valueArea.inner.children;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Plain text fields only: a field of its own kind may act when it loses the focus.
        auto* edit = dynamic_cast<Control::EditControl*>(fields[i]);
        if (!edit || typeid(*edit) != typeid(Control::EditControl) || dispatcher->focus() != edit) continue;
        // The item serves as an identity to compare with later and is not followed through this
        // record. The type_info has static lifetime, so it outlasts the row, and the index finds
        // the same field in the new row.
        leavingFocus_ = {item, &typeid(row), i, edit->caret};
        dispatcher->releaseKeyboardFocus(nullptr);
        return;
    }
}

void SettingComponent::restoreLeavingFocus() {
    // The record is taken and cleared before anything else, so it is good for one attempt, even
    // when no row matches or activating the field leads back here.
    const LeavingFocus leaving = leavingFocus_;
    leavingFocus_ = {};
    if (!leaving.item) return;
    for (const std::shared_ptr<EffectSetting>& block : blocks)
        for (const std::shared_ptr<EffectItemBaseControl>& row : block->itemControls) {
            const EffectItemBaseControl& candidate = *row;
            // The item alone is not enough: a row of another class for the same item may hold
            // something else at that field index.
            if (candidate.getItem() != leaving.item || typeid(candidate) != *leaving.rowType) continue;
            const std::vector<Window::WindowControl*>& fields = row->valueArea.inner.children;
            auto* edit =
                leaving.field < fields.size() ? dynamic_cast<Control::EditControl*>(fields[leaving.field]) : nullptr;
            // The matching row was found but its field is missing or cannot take the focus, so the
            // search ends without focusing another row.
            if (!edit || !edit->canFocus()) return;
            edit->setCursor(leaving.caret);
            edit->updateScroll();
            edit->setActive(true);
            return;
        }
}

// Takes the pointer by value, so the control stays alive although the caller has already dropped
// it from its list. Accepts a single row, a whole block or another control; null is ignored.
void SettingComponent::retire(std::shared_ptr<Window::WindowControl> leaving) {
    if (!leaving) return;
    // A screen colour pick of a leaving row ends now: a later click must not set a colour through a row
    // the window no longer shows.
    Window::WindowMouseService* mice = Window::WindowMouseService::instance();
    if (auto* row = dynamic_cast<EffectItemBaseControl*>(leaving.get())) {
        // Noted first, while the row's fields are still in place and the dispatcher can still name
        // one of them as focused.
        noteLeavingFocus(*row);
        if (mice) mice->dropColorPick(row);
    } else if (auto* block = dynamic_cast<EffectSetting*>(leaving.get())) {
        for (const std::shared_ptr<EffectItemBaseControl>& blockRow : block->itemControls) {
            noteLeavingFocus(*blockRow);
            if (mice) mice->dropColorPick(blockRow.get());
        }
    }
    // Out of its container's list and empty: it neither draws nor is hit, its children are clipped away.
    if (Window::WindowControlParent* parent = leaving->container) {
        // The container lists plain pointers, so an entry left behind would dangle once the
        // control is freed.
        auto& list = parent->children;
        list.erase(std::remove(list.begin(), list.end(), leaving.get()), list.end());
    }
    leaving->visible = false;
    leaving->setRect(0, 0, 0, 0);
    leaving->procMove();
    // From here on retired_ keeps the control alive until flushRetired or the window's end.
    retired_.push_back(std::move(leaving));
}

void SettingComponent::flushRetired() {
    if (handlerDepth > 0) return;
    // A focus that was noted but never restored is forgotten here. When setObject flushes outside
    // a handler, typing therefore does not carry over to the next object.
    leavingFocus_ = {};
    std::vector<std::shared_ptr<Window::WindowControl>> leaving;
    // Swapped into a local list before freeing, so a destructor that retires something more
    // appends to an empty retired_ and not to the list being cleared.
    leaving.swap(retired_);
    leaving.clear();
}

// ---- sections

SettingComponent::SectionState SettingComponent::computeSection(const Edit::Object& object, std::int32_t frame,
                                                                std::int32_t viewMode) {
    // Sections are stored as k split offsets counted from the object's start, which makes k + 1
    // sections. With start 100, end 200 and one split at 40, the sections run from 100 to 140 and
    // from 140 to 200.
    SectionState state;
    const auto k = static_cast<std::int32_t>(object.sections.size());
    state.sectionCount = k + 1;
    // The clamp keeps s within 0 to k, which the lookups of sections[s - 1] and sections[s] below
    // depend on.
    const std::int32_t s = std::clamp(object.findSection(frame), 0, k);
    state.currentIndex = state.nearestPoint = s;
    const std::int32_t start = s == 0 ? object.start : object.start + object.sections[static_cast<std::size_t>(s - 1)];
    const std::int32_t next = s == k ? object.end : object.start + object.sections[static_cast<std::size_t>(s)];
    const std::int32_t length = next - start;
    // Past the middle, the nearer point is the section's end. For the section from 140 to 200 with
    // s = 1 the middle is 170: frame 170 keeps point 1, frame 171 gives point 2. nearestPoint can
    // therefore equal sectionCount and must not be used as a section number unchecked.
    if (frame > start + length / 2) {
        state.nearestPoint = s + 1;
        // In mode 2 currentIndex stays the section itself; in the other modes it moves along with
        // the nearest point.
        if (viewMode != 2) state.currentIndex = s + 1;
    }
    return state;
}

void SettingComponent::updateSection(std::int32_t frame) {
    // Without an object the previous section values stay as they are.
    if (!focusObject) return;
    const SectionState state = computeSection(*focusObject, frame, sectionViewMode);
    sectionCount = state.sectionCount;
    currentIndex = state.currentIndex;
    nearestPoint = state.nearestPoint;
}

void SettingComponent::updateItemSections() {
    for (const std::shared_ptr<EffectSetting>& block : blocks)
        for (const std::shared_ptr<EffectItemBaseControl>& row : block->itemControls) row->onSectionChanged();
}

bool SettingComponent::showsSettingSection(std::int32_t section) const {
    // currentIndex may hold a point instead of a section, depending on sectionViewMode, so the
    // argument has to be counted the same way.
    return focusObject && currentIndex == section;
}

// Sends currentIndex whether or not it changed; listeners must cope with repeats.
void SettingComponent::notifySettingSection() {
    if (Event::EventService* events = eventService())
        events->callListeners(events->updateSettingSectionHandlers, static_cast<int>(currentIndex));
}

std::int32_t SettingComponent::headerHeight() const { return Setting::SettingHeaderHeight; }

// ---- the object

void SettingComponent::setObject(const std::shared_ptr<Edit::Object>& object) {
    // Showing the same object again costs nothing and rebuilds nothing. Changes inside the object
    // arrive through onObjectUpdated.
    if (object == focusObject) return;
    focusObject.reset();
    // Zeroed along with the blocks, so that updateScroll(0) below computes the range of an empty
    // panel, which is also the final state for a null object.
    contentHeight = 0;
    clearEffectSettings();
    // Frees the old blocks right away, unless a handler is running; then they wait in retired_.
    flushRetired();
    updateScroll(0);
    if (object) {
        focusObject = object;
        Edit::EditService* edit = editService();
        if (edit && edit->currentScene) updateSection(edit->currentScene->getCursorFrame());
        createEffectSettings();
        layoutEffectSettings();
        updateScroll(0);
    }
    procMove();
    if (header) header->update();
    procPaint();
}

void SettingComponent::setFrame(std::int32_t frame) {
    if (!focusObject) return;
    updateSection(frame);
    // This runs on every cursor move (each frame of playback): the rows whose shown point changed and the
    // gauge repaint themselves, the rest of the window stays as drawn.
    updateItemSections();
    if (header) header->setCursorFrame(frame);
}

// Unlike setFrame, this announces the result itself. The section follows the given frame, while
// the header's gauge takes the scene's own cursor frame.
void SettingComponent::setCursorFrame(std::int32_t frame) {
    if (!focusObject) return;
    // Kept because updateSection overwrites nearestPoint, and the change event below is sent just
    // when the two differ.
    const std::int32_t previous = nearestPoint;
    updateSection(frame);
    updateItemSections();
    Edit::EditService* edit = editService();
    if (header && edit && edit->currentScene) header->setCursorFrame(edit->currentScene->getCursorFrame());
    notifySettingSection();
    if (nearestPoint != previous) {
        if (Event::EventService* events = eventService())
            events->callListeners(events->changeSettingSectionHandlers, static_cast<int>(nearestPoint));
    }
}

// Brings the panel up to date after an edit. A null object counts as an update of the shown one,
// which is how the section display menu uses it.
void SettingComponent::onObjectUpdated(const std::shared_ptr<Edit::Object>& object) {
    // An edit of another object (the timeline's menu acts on the object under the pointer) may still have
    // dropped the blocks: the shown object's blocks are made again rather than left missing.
    if (!focusObject || (object && object != focusObject && !blocks.empty())) {
        notifySettingSection();
        return;
    }
    // An object on a negative layer is no longer shown: the panel empties itself.
    if (focusObject->layer < 0) {
        setObject(nullptr);
        notifySettingSection();
        return;
    }
    Edit::EditService* edit = editService();
    const std::int32_t cursor = edit && edit->currentScene ? edit->currentScene->getCursorFrame() : 0;
    // rebuildSetting merely clears the blocks, so an empty list here is the sign that they have to
    // be made again.
    if (blocks.empty()) {
        updateSection(cursor);
        createEffectSettings();
        layoutEffectSettings();
        procMove();
    }
    // resetSettingSection sets the count to 0 as a mark, which cannot be confused with a real
    // count because computeSection yields at least 1. If the blocks were just rebuilt, the section
    // is already fresh and this step is skipped.
    if (sectionCount == 0) {
        updateSection(cursor);
        updateItemSections();
    }
    if (header) header->update();
    procPaint();
    // Comes after layout and procMove, so the new field has its place before the caret is set and
    // the text scrolled to it.
    restoreLeavingFocus();
    notifySettingSection();
}

// Writes the model's values into the existing controls without replacing a row or changing the
// layout, so it does not suit a change in the list of effects.
void SettingComponent::refreshSettingValues() {
    for (const std::shared_ptr<EffectSetting>& block : blocks) {
        if (EffectSettingHeader* row = block->header.get()) {
            // The model stores disable, the box shows enabled, hence the inverted test.
            if (row->enableCheck) row->enableCheck->isChecked = block->effect->disable == 0;
            if (row->lockCheck) row->lockCheck->isChecked = block->effect->displayLock != 0;
            row->updateName();
        }
        for (const std::shared_ptr<EffectItemBaseControl>& item : block->itemControls) item->updateValue();
    }
    procPaint();
}

// ---- blocks

void SettingComponent::clearEffectSettings() {
    EffectSetting::clearHighlight(this);
    std::vector<std::shared_ptr<EffectSetting>> leaving;
    // blocks is emptied before the first retire, so code that runs while the focus is released
    // does not walk a half-retired list. contentHeight keeps its old value until the next layout.
    leaving.swap(blocks);
    for (std::shared_ptr<EffectSetting>& block : leaving) retire(block);
}

void SettingComponent::createEffectSettings() {
    clearEffectSettings();
    if (!focusObject) return;
    // A copy of the list, so a change to the object's effects during build cannot invalidate the
    // loop.
    const std::vector<std::shared_ptr<Effect::EffectBase>> effects = focusObject->effects;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const std::shared_ptr<Effect::EffectBase>& effect = effects[i];
        if (!effect || effect->kind == Effect::EffectBase::kOutput) continue;
        std::shared_ptr<Effect::EffectBase> output;
        // An input shares its block with the effect directly after it. The order input, output,
        // filter gives two blocks: the input with its output, then the filter; the output gets no
        // block of its own.
        if (effect->kind == Effect::EffectBase::kInput && i + 1 < effects.size()) output = effects[i + 1];
        auto block = std::make_shared<EffectSetting>(this, &blockContainer, effect, output);
        block->build();
        blocks.push_back(std::move(block));
    }
}

// Stacks the blocks from the top in content coordinates, without the scroll position. Callers
// follow up with procMove, which applies the new height to the scroll range.
void SettingComponent::layoutEffectSettings() {
    std::int32_t y = 0;
    for (const std::shared_ptr<EffectSetting>& block : blocks) {
        std::int32_t running = block->headerHeight();
        // A folded block skips its rows and is just as high as its header.
        if (!block->effect->displayHide) {
            for (const std::shared_ptr<EffectItemBaseControl>& row : block->itemControls) {
                row->x = 0;
                row->y = running;
                row->w = 0;
                row->h = row->rowHeight();
                row->updateLayout();
                // Rows whose rowEnd is below 1 share a line with the next one. With a header of 24
                // and two rows 20 high ending at 0.5 and 1.0, both get y = 24 and the line after
                // them starts at 44.
                if (row->rowEnd >= 1.0f) running += row->rowHeight();
            }
        }
        block->x = 0;
        block->y = y;
        block->w = 0;
        block->h = running;
        block->height = running;
        block->updateLayout();
        block->procMove();
        y += running;
    }
    contentHeight = y;
}

std::int32_t SettingComponent::bottomMargin(std::int32_t height, std::int32_t row) {
    // For rows of 20: a height of 800 gives 80 (four rows, less than 100), 400 gives 50, and 100
    // gives 20, since an eighth would be less than one row.
    return 4 * row < height / 8 ? 4 * row : std::max(height / 8, row);
}

void SettingComponent::updateScroll(std::int32_t position) {
    const std::int32_t h = rect[3];
    const std::int32_t headerH = headerHeight();
    const std::int32_t m = bottomMargin(h, rowHeight());
    // With content 1000, height 600, header 30 and margin 75 the limit is 505. The view is 570
    // high, so at the limit it ends at 1075, exactly the bar's maximum. Content that fits gives 0.
    const std::int32_t maxPosition = std::max(contentHeight - h + headerH + m, 0);
    // Callers may pass positions out of range, as a pan does; they are limited here.
    position = std::clamp(position, 0, maxPosition);
    scrollBar.minimum = 0;
    scrollBar.maximum = contentHeight + m;
    scrollBar.setRange(position, position + h - headerH);
    blockContainer.offsetY = position;
    blockContainer.procMove();
}

void SettingComponent::scrollTo(std::int32_t position) {
    updateScroll(position);
    procPaint();
}

void SettingComponent::relayout() {
    layoutEffectSettings();
    // Also limits the scroll position again, which matters when a fold has made the content
    // shorter.
    procMove();
    procPaint();
    restoreLeavingFocus();
}

// Does not flush the retired blocks, since menu commands and handlers may call it. They are freed
// by a later flush outside a handler.
void SettingComponent::rebuild() {
    Edit::EditService* edit = editService();
    if (edit && edit->currentScene) updateSection(edit->currentScene->getCursorFrame());
    createEffectSettings();
    layoutEffectSettings();
    procMove();
    procPaint();
    restoreLeavingFocus();
}

void SettingComponent::shareSliderOptions() {
    // Either window may be absent, in which case there is nothing to update.
    if (auto* colour = System::Singleton<EffectColorSettingComponent>::instance()) colour->applySliderOptions();
    if (auto* layer = System::Singleton<LayerSettingComponent>::instance()) layer->applySliderOptions();
}

// ---- window

void SettingComponent::procMove() {
    clientArea = {rect[0], rect[1], rect[2], rect[3]};
    // The blocks get what is left below the header and beside the scroll bar. The limits at 0 keep
    // a very small window from producing a negative size.
    blockArea = {rect[0], rect[1] + headerHeight(), std::max(rect[2] - Setting::ScrollBarSize, 0),
                 std::max(rect[3] - headerHeight(), 0)};
    controls.procMove();
    // The window's height enters the scroll limit, so the current position is applied again after
    // every move or resize.
    updateScroll(scrollBar.first);
}

void SettingComponent::procPaint() {
    if (hidden) return;
    {
        PaintScope scope(*this);
        if (!scope.active() || !brushSet) return;
        // The lower edge of the last block in window coordinates: header 30, scrolled by 100 and
        // content 400 give 330. Just the part below it needs the background fill.
        const std::int32_t bottom = headerHeight() - scrollBar.first + contentHeight;
        if (bottom < rect[3])
            fillRectangle(0, static_cast<float>(std::max(bottom, 0)),
                          static_cast<float>(std::max(rect[2] - Setting::ScrollBarSize, 0)),
                          static_cast<float>(rect[3]), Control::brushOf(brushSet->Background));
        for (Window::WindowControl* child : controls.children) child->procPaint();
        for (const std::shared_ptr<EffectSetting>& block : blocks) block->procPaint();
    }
}

void SettingComponent::procRightDown(int x, int y) {
    panStart_ = scrollBar.first;
    // Drags then report their distance from the press point, which the pan subtracts from panStart_.
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance()) {
        // Captures when the press belongs to the window itself, not when another control holds it.
        if (dispatcher->pressed() == this) dispatcher->beginCapture(x, y, &Window::CursorResource::sizeAll);
    }
}

// y is the distance from the press point. Starting at 200 and dragging up by 50 gives 200 - (-50)
// = 250, so the content follows the pointer.
void SettingComponent::procMouseDrag(int, int y) { scrollTo(panStart_ - y); }

void SettingComponent::procMouseWheel(int x, int y, std::int32_t delta) { scrollBar.procMouseWheel(x, y, delta); }

void SettingComponent::procContextMenu(int, int) {
    // Without an object there is nothing to add, paste or fold; the header's menu still offers the window's
    // own items (docking a floating window again among them).
    if (!focusObject) return;
    // Keeps blocks retired by a menu command allocated until this method ends, even if the command
    // reaches setObject and its flush.
    HandlerScope scope(this);
    Window::PopupMenu menu;
    {
        Window::BaseMenu add(menu, L"フィルタ効果を追加");
        appendAddFilterMenu(add, focusObject, nullptr);
    }
    Window::BaseMenu::enableItem(menu.insertItem(L"貼り付け",
                                                 [this] {
                                                     // The list is tested when the command runs, because
                                                     // the blocks may have changed since the menu was
                                                     // built. The first block merely serves as a way to
                                                     // reach the command.
                                                     if (!blocks.empty()) blocks.front()->pasteEffect(nullptr);
                                                 }),
                                 !clipboard.empty());
    menu.insertSeparator();
    menu.insertItem(L"全ての項目を折りたたみ/展開", [this] {
        if (!blocks.empty()) blocks.front()->toggleFoldAll();
    });
    menu.insertSeparator();
    fillWindowMenu(menu);
    // Nothing after this may touch the window, because a command can replace it; the scope that
    // ends here checks alive first.
    menu.show();
}

void SettingComponent::fillWindowMenu(Window::BaseMenu& menu) {
    {
        Window::BaseMenu options(menu, L"オプション");
        {
            Window::BaseMenu view(options, L"区間表示");
            const struct {
                const wchar_t* label;
                std::int32_t mode;
            } modes[] = {{L"区間表示しない", 0}, {L"区間表示する", 2}, {L"2点間のみ表示", 1}};
            for (const auto& entry : modes) {
                // Copied so that the command holds the number itself and not a reference into the
                // local table.
                const std::int32_t mode = entry.mode;
                Window::BaseMenu::Item item = view.insertItem(entry.label, [this, mode] {
                    sectionViewMode = mode;
                    // Rebuilds first, so the update sent below finds blocks in place. Its null
                    // object makes onObjectUpdated refresh the header and repaint, and tells the
                    // other listeners too.
                    rebuild();
                    if (Event::EventService* events = eventService()) {
                        std::shared_ptr<Edit::Object> none;
                        events->callListeners(events->updateObjectHandlers, none);
                    }
                });
                // All three have the radio look; the mode in use carries the mark.
                Window::BaseMenu::checkItem(view.setRadioCheck(item), sectionViewMode == mode);
            }
        }
        options.insertSeparator();
        options.insertItem(L"スライダーの移動量の設定", [this] { Dialog::SliderSettingDialog::show(*this); });
        options.insertSeparator();
        const struct {
            const wchar_t* label;
            System::Config::Int* value;
            // Set for options stored as "hidden" but labelled as "show", so that the mark follows
            // the label.
            bool inverted;
        } flags[] = {
            {L"スライダーをクリックした位置に移動", &sliderDirectMove, false},
            {L"スライダーのつまみを表示", &sliderThumb, false},
            {L"スライダーの増減ボタンを表示", &sliderButtonHidden, true},
            {L"スライダーの値の位置を表示", &sliderCursorHidden, true},
            {L"スライド時にマウスを移動しない", &slideMouseHidden, false},
            {L"再生位置をフレーム番号で表示", &displayPositionByFrame, false},
            {L"サブグループ項目を表示", &visibleSubGroupLabel, false},
        };
        for (const auto& flag : flags) {
            // Points at the window's own option, which outlives the local table the command was
            // made from.
            System::Config::Int* value = flag.value;
            Window::BaseMenu::Item item = options.insertItem(flag.label, [this, value] {
                *value = *value != 0 ? 0 : 1;
                // Rows are rebuilt with the new option before the other two windows are asked to
                // take it over.
                rebuild();
                shareSliderOptions();
            });
            // With an inverted flag, a stored 0 gives false != true, so the item is checked: the
            // buttons are not hidden and therefore shown.
            Window::BaseMenu::checkItem(item, (*value != 0) != flag.inverted);
        }
    }
    WindowClient::fillWindowMenu(menu);
}

void SettingComponent::setVisible(bool visible) {
    // Set before the base class call, so a paint caused by that call already sees the new state.
    hidden = !visible;
    WindowClient::setVisible(visible);
    Edit::EditService* edit = editService();
    // The object is taken again on hiding as well as on showing. Without a scene it is null, which
    // empties the panel.
    setObject(edit && edit->currentScene ? edit->currentScene->getFocusObject() : nullptr);
}

void SettingComponent::recreateClient() {
    System::Singleton<SettingComponent>::recreateInstance("Component::SettingComponent");
}

void repaintSettingRows() {
    // Does nothing when the window does not exist, so other windows can call it at any time on the
    // main thread.
    if (auto* window = System::Singleton<SettingComponent>::instance()) window->procPaint();
}

}  // namespace Component
