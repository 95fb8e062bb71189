/*
 * Shows one layer's position, volume, balance and lock in a panel and writes the user's changes
 * back to it. refresh picks the target layer and copies its values into the controls; the layer
 * and scene events lead there too. A slider gesture runs beginChange, changeValue for each step
 * and endChange, so that the whole drag becomes one undo group. targetIndex_ and targetLayer_ are
 * shared by all of this: the layer may be null while the index is valid, and then ensureTarget
 * makes the lane at the first edit.
 */
#include "component/LayerSettingComponent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "edit/EditService.h"
#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "system/EventService.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/model/BaseMenu.h"

namespace Component {

namespace {

constexpr const char* kPlace = "Component::LayerSettingComponent";

// Gives the text back untranslated when translation is off or its service does not exist.
std::wstring translatedEffectText(const wchar_t* text) {
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? translate->translateEffect(text) : text;
}

struct RowSpec {
    const wchar_t* label;
    double value, minimum, maximum, step;
};

// The rows stand in the order of the Row values, because buildRows casts the array index to Row
// and refresh reaches the sliders by the same values.
constexpr RowSpec kRows[LayerSettingComponent::kRowCount] = {
    {L"X", 0, -10000, 10000, 1},
    {L"Y", 0, -10000, 10000, 1},
    {L"音量", 100, 0, 1000, 0.1},
    {L"左右", 0, -100, 100, 0.1},
};

}  // namespace

LayerSettingComponent::LayerSettingComponent()
    : WindowClientRenderTarget(kTitle, kConfigId, Window::DefaultPlacement::layerSetting, Window::kFloatWithoutTitle),
      margin(Setting::SettingItemMarginWidth),
      itemHeight(Setting::SettingItemHeight),
      headerWidth(Setting::SettingItemHeaderWidth),
      clientArea{rect[0], rect[1], rect[2], rect[3]},
      controls(this, &clientArea, &clientArea),
      // The lock lives in the bar: the bar stays while the panel floats.
      title(&controls, itemHeight, kTitle, bitmapSet ? &bitmapSet->IconLayers : nullptr, true),
      separator(&controls, 0, itemHeight, 0, 2),
      valueArea(&controls, margin, itemHeight + margin + 2, -margin, -margin) {
    // Set before the refresh at the end, which does nothing for a hidden panel; setVisible catches
    // up when the panel is shown.
    hidden = isHidden();
    // A right click on the panel outside its sliders opens the window menu, the one way to its option.
    acceptContextMenu = true;
    lockButton = title.addCheckBitmapButton(bitmapSet ? &bitmapSet->IconLock : nullptr,
                                            bitmapSet ? &bitmapSet->IconUnlock : nullptr);
    lockButton->tooltipText = L"レイヤーのロック";
    lockButton->setCheckCallback([this](Control::CheckButtonControl&) { toggleLock(); });
    title.addCloseButton(this);
    separator.paintCallback = [](Control::RectControl& strip) {
        if (strip.brushSet) strip.fillRect(Control::brushOf(strip.brushSet->Background));
    };
    // The rows must exist before the closing refresh, which writes to every slider and to the lock
    // button.
    buildRows();

    if (Event::EventService* events = eventService()) {
        // With the option off, a change of the current layer leaves the panel on the layer it
        // already shows.
        events->addListener(events->changeLayerHandlers, this, [this](int) {
            if (clickLayerChangeTarget == 0) return;
            refresh(true);
            procPaint();
        });
        // Forced, so that a target from the scene shown before is dropped and chosen anew.
        events->addListener(events->changeSceneHandlers, this, [this](int) {
            refresh(true);
            procPaint();
        });
        // Not forced: the panel keeps its layer as long as that layer still stands in its lane,
        // and only rereads the values.
        events->addListener(events->updateLayerHandlers, this, [this] {
            refresh(false);
            procPaint();
        });
    }
    controls.procMove();
    refresh(true);
}

LayerSettingComponent::~LayerSettingComponent() {
    // A gesture cut short by a rebuild still becomes its step.
    if (!gestureOpen_) return;
    gestureOpen_ = false;
    // An exception that leaves a destructor ends the program, so a failed commit is logged
    // instead.
    try {
        if (Undo::UndoService* undo = undoService()) undo->commit();
    } catch (const std::exception& e) {
        System::Log::emit(System::Log::ERROR, kPlace, e.what());
    }
}

void LayerSettingComponent::buildRows() {
    const Control::SliderInputControl::Settings options = Control::SliderInputControl::settingsSource();
    focusGroup = std::make_shared<Control::EditFocusGroup::Group>();
    for (std::size_t r = 0; r < kRowCount; ++r) {
        const RowSpec& spec = kRows[r];
        // Rows are two pixels apart: with an itemHeight of 20 they start at 0, 22, 44 and 66.
        const std::int32_t y = static_cast<std::int32_t>(r) * (itemHeight + 2);
        labels[r] = std::make_unique<Control::TextControl>(&valueArea.inner, 0, y, headerWidth, itemHeight,
                                                           translatedEffectText(spec.label), 1);
        if (brushSet) labels[r]->backgroundBrush = &brushSet->ButtonBody;
        auto slider =
            std::make_unique<Control::SliderInputControl>(&valueArea.inner, headerWidth + margin, y, 0, itemHeight);
        slider->setRange(spec.value, spec.minimum, spec.maximum, spec.step);
        slider->applyOptions(options);
        // All sliders join the one focus group made for this build.
        slider->edit.setGroup(focusGroup);
        const Row row = static_cast<Row>(r);
        slider->beginChangeCallback = [this](Control::SliderInputControl&) { beginChange(); };
        // The row is captured by value, so each slider keeps writing its own field after the loop
        // has ended.
        slider->changeCallback = [this, row](Control::SliderInputControl& s) { changeValue(row, s); };
        slider->endChangeCallback = [this](Control::SliderInputControl&) { endChange(); };
        sliders[r] = std::move(slider);
    }
}

void LayerSettingComponent::applySliderOptions() {
    const Control::SliderInputControl::Settings options = Control::SliderInputControl::settingsSource();
    for (const std::unique_ptr<Control::SliderInputControl>& slider : sliders) slider->applyOptions(options);
    // Hidden step buttons give their room to the face.
    controls.procMove();
    procPaint();
}

void LayerSettingComponent::procPaint() {
    if (hidden) return;
    PaintScope scope(*this);
    if (!scope.active() || !brushSet) return;
    // The background goes first, since the children paint over it.
    fillRect(Control::brushOf(brushSet->Grouping));
    for (Window::WindowControl* child : controls.children) child->procPaint();
}

void LayerSettingComponent::procMove() {
    // The controls were given the address of clientArea in the constructor, so it is updated in
    // place before they are laid out.
    clientArea = {rect[0], rect[1], rect[2], rect[3]};
    controls.procMove();
}

void LayerSettingComponent::fillWindowMenu(Window::BaseMenu& menu) {
    Window::BaseMenu options(menu, L"オプション");
    // Flipping the option does not choose a new target by itself; the listener reads it at the
    // next change of layer.
    const Window::BaseMenu::Item item = options.insertItem(L"レイヤー選択時に設定対象レイヤーを変更", [this] {
        clickLayerChangeTarget = clickLayerChangeTarget == 0 ? 1 : 0;
    });
    Window::BaseMenu::checkItem(item, clickLayerChangeTarget > 0);
    WindowClient::fillWindowMenu(menu);
}

void LayerSettingComponent::setVisible(bool visible) {
    // Cleared before the refresh below, which returns at once while hidden is set. That refresh is
    // forced because events that came while the panel was hidden were ignored.
    hidden = !visible;
    WindowClient::setVisible(visible);  // the client rectangle follows
    if (!visible) return;
    refresh(true);
    procPaint();
}

void LayerSettingComponent::recreateClient() {
    System::Singleton<LayerSettingComponent>::recreateInstance("Component::LayerSettingComponent");
}

// Without force the target is kept if it passes the test below; with force, or without a target,
// the scene's current layer is taken. Without a current scene the controls keep their old values.
void LayerSettingComponent::refresh(bool force) {
    if (hidden) return;
    Edit::EditService* edit = editService();
    if (!edit || !edit->currentScene) return;
    Edit::Scene& scene = *edit->currentScene;
    const std::int32_t count = scene.getLaneCount();
    bool keep = false;
    if (!force && targetLayer_) {
        // A layer moved to another lane (a layer inserted or deleted above it) is not followed: the panel
        // shows the current layer again, as it does for a deleted one.
        const std::int32_t index = targetLayer_->index;
        // The range test comes before the lane is read, as the layer's own index may no longer fit
        // this scene.
        keep = index == targetIndex_ && index >= 0 && index < count && scene.getLayerLane(index).layer == targetLayer_;
    }
    if (!keep) {
        // Held to the existing lanes: with 5 lanes a cursorLayer of 7 gives 4, and with no lanes
        // the -1 becomes 0. After a refresh the index is therefore never negative.
        targetIndex_ = std::max(0, std::min(scene.cursorLayer, count - 1));
        // No lane at the index: nothing to show but the defaults, and the shared empty lane is never the
        // target; an edit makes the lane first.
        const Edit::LayerLane* lane = scene.findLayerLane(targetIndex_);
        targetLayer_ = lane ? lane->layer : nullptr;
    }
    const Edit::Layer shown = targetLayer_ ? *targetLayer_ : Edit::Layer();
    lockButton->isChecked = shown.lock != 0;
    title.setLiteralTitle(edit->getLayerName(targetIndex_));
    sliders[kX]->setValue(shown.x);
    sliders[kY]->setValue(shown.y);
    sliders[kVolume]->setValue(shown.volume);
    sliders[kBalance]->setValue(shown.balance);
}

// Answers the layer an edit may write to, or null when there is none. Callers open the update
// section first, because this may add a lane to the scene.
std::shared_ptr<Edit::Layer> LayerSettingComponent::ensureTarget(Edit::UpdateSection& section) {
    if (targetIndex_ < 0 || !section.scene) return nullptr;
    Edit::Scene& scene = *section.scene;
    if (!targetLayer_) {
        scene.ensureLayer(targetIndex_);
        const Edit::LayerLane* lane = scene.findLayerLane(targetIndex_);
        if (!lane) return nullptr;
        targetLayer_ = lane->layer;
        return targetLayer_;
    }
    // A layer that left its lane is no longer the scene's: the next refresh chooses again.
    const Edit::LayerLane* lane = scene.findLayerLane(targetLayer_->index);
    return lane && lane->layer == targetLayer_ ? targetLayer_ : nullptr;
}

// Opens the undo group and records the layer's state before the first change. Without a target
// layer the group starts empty, and changeValue records the layer once it exists.
void LayerSettingComponent::beginChange() {
    Undo::UndoService* undo = undoService();
    if (targetIndex_ < 0 || !undo) return;
    undo->beginGroup();
    // Marks the open group as this panel's own; changeValue, endChange and the destructor do
    // nothing for a gesture without it.
    gestureOpen_ = true;
    recorded_.clear();
    if (targetLayer_) {
        undo->pushLayerUpdate(targetLayer_);
        recorded_.push_back(targetLayer_);
    }
}

void LayerSettingComponent::changeValue(Row row, const Control::SliderInputControl& slider) {
    Undo::UndoService* undo = undoService();
    Edit::EditService* edit = editService();
    if (!gestureOpen_ || !undo || !undo->isGroupOpen() || !edit || !edit->currentScene) return;
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.notifyLayerUpdated = 1;
    const std::shared_ptr<Edit::Layer> layer = ensureTarget(section);
    if (!layer) return;
    // A lane made now, or a target chosen since the gesture's begin, had no state recorded then.
    if (std::find(recorded_.begin(), recorded_.end(), layer) == recorded_.end()) {
        // Pushed ahead of the write below, while the layer still holds its old values, and at most
        // once per layer in a gesture however many steps the drag has.
        undo->pushLayerUpdate(layer);
        recorded_.push_back(layer);
    }
    const double value = slider.getValue();
    switch (row) {
        case kX:
            // Positions are whole numbers; lround takes halves away from zero, so 12.5 becomes 13
            // and -12.5 becomes -13.
            layer->x = static_cast<std::int32_t>(std::lround(value));
            break;
        case kY:
            layer->y = static_cast<std::int32_t>(std::lround(value));
            break;
        case kVolume:
            layer->volume = static_cast<float>(value);
            break;
        case kBalance:
            layer->balance = static_cast<float>(value);
            break;
        default:
            break;
    }
    section.close();
}

void LayerSettingComponent::endChange() {
    if (!gestureOpen_) return;
    // Cleared before the commit, so that the destructor does not commit a second time if this one
    // throws.
    gestureOpen_ = false;
    recorded_.clear();
    if (Undo::UndoService* undo = undoService()) undo->commit();
}

// The new lock state comes from the layer's own value, not from the button's check mark.
void LayerSettingComponent::toggleLock() {
    Edit::EditService* edit = editService();
    if (targetIndex_ < 0 || !edit || !edit->currentScene) {
        // Nothing to lock: the button shows the state again.
        lockButton->isChecked = !lockButton->isChecked;
        lockButton->procPaint();
        return;
    }
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshTimeSetting = 1;
    section.notifyObjectUpdated = 1;
    section.notifyLayerUpdated = 1;
    const std::shared_ptr<Edit::Layer> layer = ensureTarget(section);
    if (!layer) return;
    // A lock click is an undo group of its own, and the layer is recorded before its lock changes.
    section.openUndoGroup().pushLayerUpdate(layer);
    // Any value other than 0 counts as locked, as in refresh, and unlocks to 0.
    layer->lock = layer->lock ? 0 : 1;
    section.close();
}

}  // namespace Component
