/*
 * Edits one colour, held as currentColor plus its hue, saturation and value, and writes it into a
 * colour item of an effect in the scene. A change from the controls goes through setColor, which
 * keeps the two forms in step, and then applyColor, which stores the bytes in the target item and
 * its matching items inside an update section with undo. Changes made elsewhere come back through
 * refreshColorSetting, focus changes through followFocus. The target holds a raw item pointer, so
 * validateTarget must succeed before it is used. A drag brackets its applyColor calls with
 * beginGesture and endGesture to become one undo step.
 */
#include "component/setting/EffectColorSettingComponent.h"

#include <algorithm>
#include <cmath>

#include "component/setting/EffectItemControl.h"
#include "component/setting/SettingComponent.h"
#include "component/setting/SettingDialogs.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ToolTipWindow.h"
#include "system/Color.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"
#include "window/WindowService.h"
#include "window/control/ControlText.h"
#include "window/dialog/OutputSettingDialogs.h"
#include "window/model/BaseMenu.h"
#include "window/model/PopupMenu.h"

namespace Component {

// Built on the first call and kept until the program exits.
SettingDialogs& SettingDialogs::instance() {
    static SettingDialogs dialogs;
    return dialogs;
}

namespace {

// Compares after conversion to bytes, so float differences too small to change a stored byte count
// as equal. Alpha is not compared.
bool sameBytes(const ColorValue& a, const ColorValue& b) {
    const System::Color::Bytes x = System::Color::toBytes(a[0], a[1], a[2]);
    const System::Color::Bytes y = System::Color::toBytes(b[0], b[1], b[2]);
    return x.red == y.red && x.green == y.green && x.blue == y.blue;
}

// Null gives false. The cast confirms the class behind the type tag, which is what makes the
// static_cast to EffectItemColor in the callers valid.
bool isColorItem(const Effect::EffectItem* item) {
    return item &&
           (item->type == Effect::EffectItemColor::kType || item->type == Effect::EffectItemColor::kTypeOptional) &&
           dynamic_cast<const Effect::EffectItemColor*>(item);
}

// Shown one cursor height below the pointer position, so that the pointer does not cover the text.
void showTip(const wchar_t* text) {
    int x = 0, y = 0;
    Platform::Ui::cursorPos(x, y);
    Window::ToolTips::show(x, y + Platform::Ui::cursorHeight(), text, 3000);
}

}  // namespace

// The controls receive the address of clientArea, not a copy, so procMove can resize them by
// rewriting that member.
EffectColorSettingComponent::EffectColorSettingComponent()
    : WindowClientRenderTarget(kTitle, kConfigId, Window::DefaultPlacement::settingColor, Window::kFloatWithoutTitle),
      marginWidth(layoutValue("SettingItemMarginWidth", 4)),
      itemHeight(layoutValue("SettingItemHeight", 22)),
      clientArea{rect[0], rect[1], rect[2], rect[3]},
      controls(this, &clientArea, &clientArea),
      title(&controls, itemHeight, kTitle, bitmapSet ? &bitmapSet->IconColor : nullptr, true),
      separator(&controls, 0, itemHeight, 0, marginWidth),
      preview(&controls, this),
      rgbInput(&controls, this),
      circle(&controls, this),
      hsvInput(&controls, this),
      palette(&controls, this) {
    // A right click on the window outside its controls opens the window menu, the one way to the circle's
    // base angle.
    acceptContextMenu = true;
    // Drawn in the Background colour so that the strip stands out from the Grouping fill procPaint
    // lays under the controls.
    separator.paintCallback = [](Control::RectControl& strip) {
        if (strip.brushSet) strip.fillRect(Control::brushOf(strip.brushSet->Background));
    };
    // Lists the colour items of all effects on the focused object. Each entry captures its
    // ColorTarget by value, because the vector element it came from does not outlive this handler.
    title.titleClick = [this](WindowTitleControl&) {
        Edit::EditService* edit = editService();
        const std::shared_ptr<Edit::Object> focus =
            edit && edit->currentScene ? edit->currentScene->getFocusObject() : nullptr;
        if (!focus) return showTip(L"設定対象のオブジェクトをフォーカスすると表示されます");
        std::vector<ColorTarget> targets;
        for (const auto& effect : focus->effects)
            for (Effect::EffectItem* item : effect->items)
                if (isColorItem(item)) {
                    ColorTarget t;
                    t.object = focus, t.effect = effect, t.item = item;
                    targets.push_back(t);
                }
        if (targets.empty()) return showTip(L"色の設定対象項目がありません");
        Window::PopupMenu menu;
        for (const ColorTarget& t : targets) {
            // Effect and item names are the effects' and scripts' own: an "&" in one is shown as written.
            const Window::BaseMenu::Item entry = menu.insertItem(
                Window::BaseMenu::literalText(colorTargetLabel(t)),
                [this, t] { setTarget(t.object, static_cast<Effect::EffectItemColor*>(t.item), false); });
            // The mark compares item pointers, so two items with the same label are still told
            // apart.
            Window::BaseMenu::checkItem(menu.setRadioCheck(entry), t.item == target.item);
        }
        menu.show();
    };
    Control::BitmapButtonControl* switchButton = title.addBitmapButton(bitmapSet ? &bitmapSet->IconSwitch : nullptr);
    switchButton->tooltipText = L"パレットを切替";
    switchButton->clickCallback = [this](Control::ButtonControl&) { palette.selectPalette(); };
    Control::BitmapButtonControl* pickButton = title.addBitmapButton(bitmapSet ? &bitmapSet->IconPipette : nullptr);
    pickButton->tooltipText = L"画面上から色を取得";
    pickButton->clickCallback = [this](Control::ButtonControl&) { beginPick(); };
    title.colorReceiver = [this](const std::uint8_t* rgb) { pickColor(rgb); };
    // When a colour was delivered, pickColor has already cleared picking_ and nothing happens
    // here. If the flag is still set, the pick ended without a colour, and the null call restores
    // the title.
    title.pickEnded = [this] {
        if (picking_) pickColor(nullptr);
    };
    title.addCloseButton(this);

    followFocusObject(*this, editService(),
                      [this](const std::shared_ptr<Edit::Object>& object) { followFocus(object); });
    // Registers a raw pointer to this window, which the destructor has to take out again.
    if (Edit::EditService* edit = editService()) edit->addSettingRefresh(this);
    palette.setCurrentPalette(selectPalette);
    // Derived directly rather than through setColor, which would return at once because the colour
    // equals currentColor.
    const System::Color::HSV hsv = System::Color::rgbToHsv(currentColor[0], currentColor[1], currentColor[2]);
    hue = hsv.hue, saturation = hsv.saturation, value = hsv.value;
    procMove();
    updateInputs();
}

// A window destroyed in the middle of a drag commits its undo group, which would otherwise stay
// open and swallow later edits. The exception is logged here because one leaving a destructor
// would terminate the program.
EffectColorSettingComponent::~EffectColorSettingComponent() {
    if (Edit::EditService* edit = editService()) edit->removeSettingRefresh(this);
    if (gestureOpen_) {
        gestureOpen_ = false;
        try {
            if (Undo::UndoService* undo = undoService()) undo->commit();
        } catch (const std::exception& e) {
            System::Log::emit(System::Log::ERROR, "Component::EffectColorSettingComponent", e.what());
        }
    }
}

std::int32_t EffectColorSettingComponent::circleBase() const {
    return ColorCircle::clampBase(static_cast<std::int32_t>(colorCircleAngle));
}

void EffectColorSettingComponent::procPaint() {
    if (isHidden()) return;
    PaintScope scope(*this);
    if (!scope.active() || !brushSet) return;
    fillRect(Control::brushOf(brushSet->Grouping));
    for (Window::WindowControl* child : controls.children) child->procPaint();
}

// Example with margin 4, item height 22 and a client of 400 x 300: y1 is 30 and the preview side P
// is 74. W is (400 - 12 - 74) / 2 = 157, so RGB starts at x 78 and HSV at 239. The lower row
// starts at y2 = 110 with S = min(188, 196) = 188, placing the circle at x 2 and the palette at
// 194.
void EffectColorSettingComponent::procMove() {
    clientArea = {rect[0], rect[1], rect[2], rect[3]};
    // Places in the panel's relative layout values (a size of 0 would mean "to the edge": at least 1).
    const auto place = [](Window::WindowControl& control, std::int32_t x, std::int32_t y, std::int32_t w,
                          std::int32_t h) {
        control.x = x, control.y = y, control.w = std::max(w, 1), control.h = std::max(h, 1);
    };
    const std::int32_t m = marginWidth, h = itemHeight, cw = clientArea.width, ch = clientArea.height;
    const std::int32_t y1 = h + 2 * m;
    const std::int32_t P = 3 * (h + 2) + 2;
    place(preview, m, y1, P, P);
    const std::int32_t W = std::max((cw - 3 * m - P) / 2, 1);
    // Room for the label, the two step buttons and the widest value the sliders show.
    const std::int32_t minimum =
        2 * h + Control::textSize(*Control::makeTextLayout(rgbInput.sliders[0]->textFormat, L"-999.0")).width;
    // Too narrow for two groups, the window shows RGB alone across the remaining width. At a
    // client width of 200 with the values above, W is 57; if the minimum is 84, RGB gets 200 - 8 -
    // 74 = 118 and HSV is hidden.
    if (W >= minimum) {
        place(rgbInput, m + P, y1, W, P);
        place(hsvInput, cw - m - W, y1, W, P);
        hsvInput.visible = true;
    } else {
        place(rgbInput, m + P, y1, cw - 2 * m - P, P);
        place(hsvInput, -1, -1, 1, 1);
        hsvInput.visible = false;
    }
    const std::int32_t y2 = y1 + P + m / 2 + m;
    const std::int32_t S = std::max(std::min(ch - m / 2 - y2, (cw - 2 * m) / 2), 1);
    place(circle, m / 2, y2, S, S);
    place(palette, m / 2 + m + S, y2, S, S);
    // Comes last, since the children work from the places assigned above.
    controls.procMove();
}

void EffectColorSettingComponent::fillWindowMenu(Window::BaseMenu& menu) {
    {
        Window::BaseMenu options(menu, L"オプション");
        options.insertItem(L"カラーサークルの基準角度", [this] {
            // The dialog edits this local copy, so cancelling leaves the stored angle as it was.
            // The result is clamped again before it is kept.
            std::int32_t angle = circleBase();
            if (!Dialog::InputIntegerDialog::show(L"カラーサークルの基準角度", L"基準角度", angle, 0, 360)) return;
            colorCircleAngle = ColorCircle::clampBase(angle);
            circle.markStale();
            circle.procPaint();
        });
    }
    WindowClient::fillWindowMenu(menu);
}

// Everything to carry over is copied to locals first, because recreateInstance destroys the object
// this method runs on.
void EffectColorSettingComponent::recreateClient() {
    // The rebuilt window (floated or docked) goes on editing what this one edited, with the same colours.
    const ColorTarget keptTarget = target;
    const ColorValue keptCurrent = currentColor, keptPrevious = previousColor, keptClipboard = clipboardColor;
    const float keptHue = hue, keptSaturation = saturation, keptValue = value;
    System::Singleton<EffectColorSettingComponent>::recreateInstance("Component::EffectColorSettingComponent");
    // This object is gone: only the copies above and the new instance remain.
    auto* fresh = System::Singleton<EffectColorSettingComponent>::instance();
    if (!fresh) return;
    fresh->setVisible(true);
    fresh->currentColor = keptCurrent, fresh->previousColor = keptPrevious, fresh->clipboardColor = keptClipboard;
    // Hue and saturation are carried over separately because a grey or black colour cannot give
    // them back. The refresh below keeps them: setColor returns early when the item's bytes match
    // the current colour.
    fresh->hue = keptHue, fresh->saturation = keptSaturation, fresh->value = keptValue;
    fresh->target = keptTarget;
    // A target that left the scene meanwhile is dropped here; a live one shows its colour and label.
    fresh->refreshColorSetting();
    // Needed when the target was dropped or empty, as refreshColorSetting then updates just the
    // title.
    fresh->updateInputs();
    fresh->procPaint();
    repaintSettingRows();
}

// Equal bytes leave everything untouched, so a colour returning from its item after applyColor
// does not replace the finer floats or the slider positions. Black has no saturation or hue and
// grey has no hue, so the old ones stay: going from red to (0, 0, 0) sets value to 0 but keeps
// saturation and hue, and the controls do not jump. Alpha is forced to 1.
void EffectColorSettingComponent::setColor(const ColorValue& color) {
    if (sameBytes(color, currentColor)) return;
    currentColor = {color[0], color[1], color[2], 1};
    const System::Color::HSV hsv = System::Color::rgbToHsv(color[0], color[1], color[2]);
    value = hsv.value;
    if (hsv.value > 0) saturation = hsv.saturation;
    if (hsv.value > 0 && hsv.saturation > 0) hue = hsv.hue;
}

// Returns true if the target can be dereferenced. A target no longer live in the current scene is
// cleared, which also repaints the setting rows; the caller updates the title.
bool EffectColorSettingComponent::validateTarget() {
    if (!target) return false;
    Edit::EditService* edit = editService();
    Edit::Scene* scene = edit && edit->currentScene ? edit->currentScene.get() : nullptr;
    if (!isTargetLive(scene, target)) {
        clearTarget();
        return false;
    }
    auto& others = target.sameItemEffects;
    // Matching effects are checked one by one, so deleting one of them drops that pair without
    // ending the editing of the rest.
    others.erase(std::remove_if(others.begin(), others.end(),
                                [&](const Edit::ObjectEffectPair& pair) {
                                    return !isObjectEffectLive(scene, pair.first, pair.second);
                                }),
                 others.end());
    return true;
}

void EffectColorSettingComponent::pushTargetUndo() { pushColorTargetUndo(target); }

// Expects currentColor to be set already. Without a live target the window still works as a plain
// colour mixer: the controls show the new colour and no item or undo record is touched.
void EffectColorSettingComponent::applyColor() {
    Edit::EditService* edit = editService();
    if (!validateTarget() || !edit || !edit->currentScene) {
        updateInputs();
        repaintColorControls();
        return;
    }
    edit->beginEdit();
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshSettingValues = 1;
    section.refreshTimeSetting = 1;
    section.refreshColorSetting = 1;
    section.notifyObjectUpdated = 1;
    section.targetObject = target.object;
    Undo::UndoService* undo = undoService();
    // A gesture holds its own group open (recorded at its begin, committed at its end).
    if (undo && !undo->isGroupOpen()) {
        section.openUndoGroup();
        pushTargetUndo();
    }
    const System::Color::Bytes bytes = System::Color::toBytes(currentColor[0], currentColor[1], currentColor[2]);
    const auto store = [&](Effect::EffectItemColor& item) {
        item.red = bytes.red, item.green = bytes.green, item.blue = bytes.blue;
        // Choosing a colour also takes an optional item out of its no-colour state.
        item.noColor = 0;
    };
    store(target.item->to<Effect::EffectItemColor>());
    // Every changed effect answers its own change, as the setting window's colour row has it do.
    notifyItemChanged(section, target.object, target.effect, *target.item);
    const auto& items = target.effect->items;
    // Matching items are found by position: if the target is items[2], items[2] of each other
    // effect is tried. The type and name must agree as well, since the other list may be shorter
    // or hold something else there.
    const auto index = static_cast<std::size_t>(std::find(items.begin(), items.end(), target.item) - items.begin());
    for (const Edit::ObjectEffectPair& pair : target.sameItemEffects) {
        const auto& theirs = pair.second->items;
        if (index >= theirs.size()) continue;
        Effect::EffectItem* other = theirs[index];
        if (other && other->type == target.item->type && other->name == target.item->name && isColorItem(other)) {
            store(other->to<Effect::EffectItemColor>());
            notifyItemChanged(section, pair.first, pair.second, *other);
        }
    }
    // Closed explicitly rather than at the end of the scope, so that the section's work is done
    // before the controls are redrawn.
    section.close();
    updateInputs();
    repaintColorControls();
}

// Checks just that a target is set, not that it is live, so validateTarget has to run first. Bytes
// map to 0..1, for example 51 to 0.2 and 255 to 1.
void EffectColorSettingComponent::reloadTargetColor() {
    if (!target) return;
    const auto& item = target.item->to<Effect::EffectItemColor>();
    setColor({item.red / 255.0f, item.green / 255.0f, item.blue / 255.0f, 1});
    updateInputs();
    repaintColorControls();
}

void EffectColorSettingComponent::refreshColorSetting() {
    // Also the language switch's rebuild: the label is translated anew.
    if (!validateTarget()) {
        updateTitle();
        return;
    }
    reloadTargetColor();
    updateTitle();
}

void EffectColorSettingComponent::updateInputs() {
    rgbInput.updateValues();
    hsvInput.updateValues();
}

void EffectColorSettingComponent::applySliderOptions() {
    rgbInput.applySliderOptions();
    hsvInput.applySliderOptions();
    procPaint();
}

// Covers the controls that display the current colour; the title and the palette are left as they
// are.
void EffectColorSettingComponent::repaintColorControls() {
    if (isHidden()) return;
    PaintScope scope(*this);
    if (!scope.active()) return;
    preview.procPaint();
    circle.procPaint();
    rgbInput.procPaint();
    hsvInput.procPaint();
}

// Does nothing if the item belongs to no effect of the object. With several set, the same effects
// found by the scene query are changed along with the target.
void EffectColorSettingComponent::setTarget(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemColor* item,
                                            bool several) {
    if (!object || !item) return;
    const std::shared_ptr<Effect::EffectBase> effect = findEffectOfItem(*object, item);
    if (!effect) return;
    Edit::EditService* edit = editService();
    target.sameItemEffects.clear();
    if (several && edit && edit->currentScene)
        target.sameItemEffects = Edit::SceneQuery::getSameEffects(*edit->currentScene, object, effect);
    target.object = object, target.effect = effect, target.item = item;
    // The previous colour becomes the item's colour at the moment of selection, so swapping in the
    // preview can return to it.
    previousColor = {item->red / 255.0f, item->green / 255.0f, item->blue / 255.0f, 1};
    setColor(previousColor);
    updateTitle();
    // Called even though setColor may have returned early, so the inputs match in either case.
    updateInputs();
    // Selecting a target opens a hidden window, which is why followFocus tests for visibility
    // before calling this.
    if (isHidden()) {
        if (auto* windows = System::Singleton<Window::WindowService>::instance()) windows->toggleClient(this);
    }
    procPaint();
    repaintSettingRows();
}

// Releases the references held by the target but leaves the colours in place. The title still
// names the old item until the caller runs updateTitle.
void EffectColorSettingComponent::clearTarget() {
    target = {};
    repaintSettingRows();
}

// The rows are repainted because colorSettingEdits depends on whether this window is hidden.
void EffectColorSettingComponent::setVisible(bool visible) {
    WindowClientRenderTarget::setVisible(visible);
    repaintSettingRows();
}

// Compares pointers without dereferencing the item. A hidden window counts as not editing, even if
// it still has a target.
bool colorSettingEdits(const Effect::EffectItem* item) {
    const auto* window = System::Singleton<EffectColorSettingComponent>::instance();
    return item && window && !window->isHidden() && window->target.item == item;
}

void EffectColorSettingComponent::updateTitle() {
    if (target) {
        title.setTitle(getTargetLabel());
    } else {
        title.updateTitle();
    }
    title.procPaint();
}

// Looks at the first effect alone and takes its first colour item. If that effect has none, the
// target is cleared even when a later effect has one; the title menu reaches those. A null object
// or a hidden window also clears it.
void EffectColorSettingComponent::followFocus(const std::shared_ptr<Edit::Object>& object) {
    if (!isHidden() && object && !object->effects.empty()) {
        const std::shared_ptr<Effect::EffectBase>& first = object->effects.front();
        for (Effect::EffectItem* item : first->items)
            if (isColorItem(item)) {
                setTarget(object, static_cast<Effect::EffectItemColor*>(item), false);
                return;
            }
    }
    if (!target) return;
    clearTarget();
    updateTitle();
}

// Opens the group and records the old colours once, before the first change. A second call during
// a gesture is ignored, and without a live target nothing opens, so the matching endGesture does
// nothing.
void EffectColorSettingComponent::beginGesture() {
    Undo::UndoService* undo = undoService();
    if (!validateTarget() || !undo || gestureOpen_) return;
    undo->beginGroup();
    pushTargetUndo();
    gestureOpen_ = true;
}

void EffectColorSettingComponent::endGesture() {
    if (!gestureOpen_) return;
    // Cleared before the commit, so a commit that throws is not tried again by the destructor.
    gestureOpen_ = false;
    if (Undo::UndoService* undo = undoService()) undo->commit();
}

void EffectColorSettingComponent::beginPick() {
    title.setTitle(L"マウスクリックで色を取得");
    title.procPaint();
    // Set before the pick begins, so that pickEnded can recognise a pick that finishes without a
    // colour.
    picking_ = true;
    if (Window::WindowMouseService* mice = title.dispatcher()) mice->beginColorPick(&title);
}

// Takes three bytes in red, green, blue order, or null for a pick that gave no colour. The title
// is restored in both cases.
void EffectColorSettingComponent::pickColor(const std::uint8_t* rgb) {
    picking_ = false;
    updateTitle();
    if (!rgb) return;
    setColor({rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1});
    applyColor();
}

void EffectColorSettingComponent::getUndoColors(ColorValue& current, ColorValue& previous) const {
    current = currentColor;
    previous = previousColor;
}

// Assigns both colours directly, without setColor's early return, so they are restored exactly.
// Hue and saturation follow the same rule for black and grey. The target item is not written here.
void EffectColorSettingComponent::setUndoColors(const ColorValue& current, const ColorValue& previous) {
    currentColor = current;
    previousColor = previous;
    const System::Color::HSV hsv = System::Color::rgbToHsv(current[0], current[1], current[2]);
    value = hsv.value;
    if (hsv.value > 0) saturation = hsv.saturation;
    if (hsv.value > 0 && hsv.saturation > 0) hue = hsv.hue;
    updateInputs();
    repaintColorControls();
}

// Does nothing while no colour window instance exists.
void openColorSetting(const std::shared_ptr<Edit::Object>& object, Effect::EffectItemColor* item, bool several) {
    if (auto* window = System::Singleton<EffectColorSettingComponent>::instance())
        window->setTarget(object, item, several);
}

}  // namespace Component
