/*
 * Shows one item's colour as hex text, a swatch and decimal numbers, and writes new colours back
 * to it. Preset colours and screen picks go through setColor, which records undo and reaches the
 * other selected objects by way of setValueWith. Typed text takes a second path: beginTyping opens
 * the undo group and records the old states, setColorFromText writes each accepted text without
 * recording anything, and endTyping commits, so the three must run in that order. The picking flag
 * links beginPick to the later procColorPick and decides what updateValue prints. After a change
 * the children are filled again from the item, not from the requested colour.
 */
#include "component/setting/EffectItemColorControl.h"

#include <algorithm>
#include <stdexcept>

#include "component/MenuDefineMenu.h"
#include "component/setting/EffectColorSettingComponent.h"
#include "component/setting/EffectItemNumberControl.h"
#include "component/setting/EffectSetting.h"
#include "component/setting/SettingComponent.h"
#include "edit/EditService.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/SceneQuery.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemColor.h"
#include "effect/PaletteManager.h"
#include "system/Format.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "window/WindowMouseService.h"
#include "window/model/PopupMenu.h"

namespace Component {

namespace {

// The 2 extra pixels match the -2 bottom edge that the base row gives its value area.
std::int32_t colorRowHeight() { return Setting::SettingItemHeight + 2; }

// Falls back to the given text when translation is off or the service does not exist.
std::wstring translatedEffect(const wchar_t* text) {
    if (!Translate::translationActive) return text;
    const auto* translate = System::Singleton<Translate::TranslateService>::instance();
    return translate ? std::wstring(translate->translateEffect(text)) : std::wstring(text);
}

// Red 255, green 128, blue 0 gives "ff8000": six digits and the terminator fit the buffer of 8. An
// unset colour gives an empty text, the same form setColorFromText reads as unset for an optional
// item.
std::wstring hexOf(const Effect::EffectItemColor& item) {
    if (item.noColor) return L"";
    wchar_t text[8];
    std::swprintf(text, 8, L"%02x%02x%02x", item.red, item.green, item.blue);
    return text;
}

// Writes the fields only; recording the old state for undo and notifying the effect are left to
// the caller. An unset colour also gets zero channels, so noColor must be tested before the
// channels are read, or it looks like black.
void store(Effect::EffectItemColor& target, const std::optional<System::Color::Bytes>& color) {
    if (color) {
        target.red = color->red;
        target.green = color->green;
        target.blue = color->blue;
        target.noColor = 0;
    } else {
        target.red = target.green = target.blue = 0;
        target.noColor = 1;
    }
}

}  // namespace

// Shifting the brightness by 0.66 keeps the frame visible on any fill. White (l = 1) gets 0.34 and
// black gets 0.66. Near the middle the limits take over: grey 127 has l of about 0.498, which
// gives 1.158 and is cut to 0.8, while grey 128 gives about -0.158 and is raised to 0.2.
float EffectItemColorControl::contrastGrey(const System::Color::Bytes& color) {
    const float l = (0.299f * color.red + 0.587f * color.green + 0.114f * color.blue) / 255.0f;
    const float grey = l < 0.5f ? l + 0.66f : l - 0.66f;
    return std::clamp(grey, 0.2f, 0.8f);
}

// The children sit side by side in the value area: name, hex input, pick button, swatch, numbers.
// Their left edges are sums of headerWidth, marginWidth and SettingItemHeight, so changing one
// width means adjusting the offsets of all that follow. The typed pointer this->item is used
// because the parameter of the same name is only the base class.
EffectItemColorControl::EffectItemColorControl(Window::WindowControlParent* container,
                                               std::shared_ptr<Effect::EffectBase>& effect, Effect::EffectItem* item)
    : EffectItemControl(container, effect, item, colorRowHeight()),
      nameButton(&valueArea.inner, 0, 0, headerWidth, 0,
                 this->item && effect ? itemDisplayName(*this->item, *effect) : std::wstring()),
      hexInput(&valueArea.inner, headerWidth + marginWidth, 0, headerWidth, 0),
      pickButton(&valueArea.inner, 2 * headerWidth + 2, 0, Setting::SettingItemHeight, 0,
                 bitmapSet ? &bitmapSet->IconPipette : nullptr),
      swatch(&valueArea.inner, 2 * headerWidth + 2 + Setting::SettingItemHeight, 0, Setting::SettingItemHeight, 0),
      rgbText(&valueArea.inner, 2 * headerWidth + 2 + 2 * Setting::SettingItemHeight + marginWidth, 0, 0, 0, L"", 0) {
    nameButton.iconTooltipText = L"色を編集";
    nameButton.iconBitmap = bitmapSet ? &bitmapSet->IconColor : nullptr;
    nameButton.clickCallback = [this](Control::ButtonControl&) { showPresetMenu(); };
    nameButton.iconClickCallback = [this](Control::TextIconButtonControl&) {
        const std::shared_ptr<Edit::Object> object = focusObject();
        if (object && this->item && showColorSetting) showColorSetting(object, *this->item);
    };
    hexInput.edit.charFilter = Control::EditControl::kHexColorFilter;
    // The empty alternative lets a cleared input through, which is how an optional colour gets
    // unset by typing.
    hexInput.acceptPattern = L"^([0-9a-zA-Z]{6}|)$";
    if (this->item && this->item->type == Effect::EffectItemColor::kTypeOptional)
        hexInput.placeholderText = translatedEffect(L"未指定");
    hexInput.edit.setGroup(EffectSetting::getEditFocusGroup());
    // These three callbacks form one undo gesture: begin records the old states, each accepted
    // text writes to the items, end commits.
    hexInput.beginChangeCallback = [this](Control::ButtonInputControl&) { beginTyping(); };
    hexInput.valueChangedCallback = [this](Control::ButtonInputControl& input) { setColorFromText(input.valueText); };
    hexInput.endChangeCallback = [this](Control::ButtonInputControl&) { endTyping(); };
    pickButton.tooltipText = L"画面上から色を取得";
    pickButton.clickCallback = [this](Control::ButtonControl&) { beginPick(); };
    swatch.paintCallback = [this](Control::RectControl& rect) { paintSwatch(rect); };
    updateValue();
}

void EffectItemColorControl::procPaint() {
    // Set before the base paints, because that call paints the name button along with the other
    // children.
    nameButton.iconActive = colorSettingEdits(item);
    EffectItemControl::procPaint();
}

void EffectItemColorControl::updateValue() {
    if (!item) return;
    hexInput.valueText = hexOf(*item);
    // An open edit box holds its own copy of the text, so it is replaced too, and its layout and
    // scroll position are worked out again for the new text.
    if (hexInput.edit.visible) {
        hexInput.edit.text = hexInput.valueText;
        hexInput.edit.updateTextLayout();
        hexInput.edit.updateScroll();
    }
    // Tested before noColor: beginPick unsets an optional colour, and with the other order the
    // prompt would give way to an empty text during the pick.
    if (picking) {
        const std::wstring text = L"マウスクリックで色を取得";
        rgbText.text = text;
        if (Translate::translationActive) {
            if (const auto* translate = System::Singleton<Translate::TranslateService>::instance())
                rgbText.text = translate->translateMessage(text.c_str());
        }
    } else if (item->noColor) {
        rgbText.text.clear();
    } else {
        rgbText.text = System::format(L"%d,%d,%d", static_cast<int>(item->red), static_cast<int>(item->green),
                                      static_cast<int>(item->blue));
    }
}

void EffectItemColorControl::paintSwatch(Control::RectControl& rect) {
    if (!item) return;
    const float w = static_cast<float>(rect.fullRect.width), h = static_cast<float>(rect.fullRect.height);
    auto solid = [](float r, float g, float b) {
        return Media::Draw2d::SolidColorBrush::create(Media::Draw2d::Color{r, g, b, 1.0f});
    };
    // An unset colour gets an outline without a fill, which tells it apart from black.
    if (item->noColor) {
        const auto grey = solid(0.66f, 0.66f, 0.66f);
        rect.drawRectangle(0, 0, rect.fullRect.width, rect.fullRect.height, *grey, 1, nullptr);
        return;
    }
    const System::Color::Bytes bytes{item->red, item->green, item->blue};
    const auto fill = solid(item->red / 255.0f, item->green / 255.0f, item->blue / 255.0f);
    // The fill stays one pixel inside each edge, leaving room for the frame drawn after it.
    rect.fillRectangle(1, 1, w - 1, h - 1, *fill);
    const float g = contrastGrey(bytes);
    const auto frame = solid(g, g, g);
    rect.drawRectangle(0, 0, rect.fullRect.width, rect.fullRect.height, *frame, 1, nullptr);
}

// An empty colour, as from a cancelled pick, writes nothing and leaves no undo step. The section
// is opened here and not through runValueChange because two more refresh flags have to be set
// before it closes.
void EffectItemColorControl::setColor(const std::optional<System::Color::Bytes>& color) {
    Edit::EditService* edit = editService();
    if (edit && edit->currentScene && focusObject() && color) {
        edit->beginEdit();
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshSettingValues = 1;
        section.refreshColorSetting = 1;
        setValueWith(section, [&color](Effect::EffectItemColor& target) { store(target, color); });
        section.close();
    }
    // Runs even when nothing was written, so that the pick prompt disappears after a cancelled
    // pick.
    updateValue();
    procPaint();
}

void EffectItemColorControl::showPresetMenu() {
    if (!focusObject()) return;
    Window::PopupMenu menu;
    Menu::appendPresetColorMenu(menu, [this](Effect::PresetColorDefine* define) {
        if (!define) return;
        const System::Color::Bytes bytes = System::Color::toBytes(define->color[0], define->color[1], define->color[2]);
        setColor(bytes);
    });
    menu.show();
}

// A gesture that is already open is left alone; starting again would record states the typing has
// already changed.
void EffectItemColorControl::beginTyping() {
    if (gestureOpen() || !focusObject()) return;
    beginGesture();
    // The before-states of every effect the typing will touch, as the number rows record them.
    Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    Edit::EditService* edit = editService();
    const std::shared_ptr<Effect::EffectBase> owner = effect();
    if (!undo || !owner) return;
    // The states must be recorded here, before the first accepted text, because setColorFromText
    // records none.
    undo->pushEffectUpdate(owner);
    if (!edit || !edit->currentScene) return;
    for (const std::shared_ptr<Effect::EffectBase>& other :
         Edit::SceneQuery::getSameItemEffects(*edit->currentScene, focusObject(), owner))
        if (other && other != owner) undo->pushEffectUpdate(other);
}

void EffectItemColorControl::endTyping() {
    endGesture();
    // Replaces a text that was never accepted with the colour the item really holds.
    updateValue();
    hexInput.procPaint();
}

// Typing "ff8000" stores 255, 128, 0 in the focused item and its counterparts, and the numbers
// read "255,128,0". An empty text on an optional item stores zeros with noColor set.
void EffectItemColorControl::setColorFromText(const std::wstring& text) {
    Edit::EditService* edit = editService();
    const std::shared_ptr<Effect::EffectBase> owner = effect();
    const std::shared_ptr<Edit::Object> object = focusObject();
    if (!edit || !edit->currentScene || !object || !owner || !item) return;
    // An accepted text stops playback and counts as an edit even when it turns out to hold no colour.
    edit->beginEdit();
    std::optional<System::Color::Bytes> value;
    if (text.empty() && item->type == Effect::EffectItemColor::kTypeOptional) {
        value.reset();
    } else {
        System::Color::Bytes bytes;
        try {
            if (!System::Color::fromHexToBytesW(bytes, text)) return;
        } catch (const std::exception&) {
            // An empty text of a type 10 item, or a pair without a hexadecimal digit: nothing changes.
            return;
        }
        value = bytes;
    }
    Edit::UpdateSection section = edit->beginUpdateSection();
    section.refreshTimeSetting = 1;
    section.refreshColorSetting = 1;
    section.notifyObjectUpdated = 1;
    section.targetObject = object;
    store(*item, value);
    // Comes after the store, so the effect sees the new colour, and before close, because the
    // request points to the open section.
    notifyItemChanged(section, object, owner, *item);
    if (section.scene) {
        for (const auto& [selected, other] : Edit::SceneQuery::getSameEffects(*section.scene, object, owner)) {
            if (!other || other == owner) continue;
            Effect::EffectItem* same = sameItemOf(*owner, *item, *other);
            if (!same) continue;
            // The cast holds because sameItemOf returns only an item of exactly the same class.
            store(static_cast<Effect::EffectItemColor&>(*same), value);
            // Each selected object's effect answers its own change, as with a colour from the preset menu.
            notifyItemChanged(section, selected, other, *same);
        }
    }
    section.close();
    updateValue();
    // Last, because the colour window reads its colour from the item, which has to hold the new
    // one by then.
    if (reloadColorSetting) reloadColorSetting();
}

void EffectItemColorControl::beginPick() {
    if (!item || !focusObject()) return;
    // Set before updateValue below, which then prints the prompt. The result arrives later through
    // procColorPick.
    picking = true;
    if (Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance())
        dispatcher->beginColorPick(this);
    Edit::EditService* edit = editService();
    if (edit && edit->currentScene) {
        edit->beginEdit();
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshSettingValues = 1;
        section.refreshTimeSetting = 1;
        section.refreshColorSetting = 1;
        section.notifyObjectUpdated = 1;
        section.targetObject = focusObject();
        // An optional colour is unset while the pick runs: a cancelled pick leaves it unset.
        if (item->type == Effect::EffectItemColor::kTypeOptional && !item->noColor) {
            // The old state goes to undo before the colour is unset. Only the focused object's
            // item is unset here; the other selected objects change once a colour is picked.
            section.openUndoGroup().pushEffectUpdate(effect());
            store(*item, std::nullopt);
            notifyItemChanged(section, focusObject(), effect(), *item);
        }
        section.close();
    }
    updateValue();
    procPaint();
}

// A null pointer stands for a cancelled pick; otherwise three bytes are read in the order red,
// green, blue.
void EffectItemColorControl::procColorPick(const std::uint8_t* rgb) {
    if (rgb)
        onColorPicked(System::Color::Bytes{rgb[0], rgb[1], rgb[2]});
    else
        onColorPicked(std::nullopt);
}

void EffectItemColorControl::onColorPicked(const std::optional<System::Color::Bytes>& color) {
    // Cleared first, since setColor calls updateValue, which would otherwise print the prompt
    // again.
    picking = false;
    setColor(color);
}

}  // namespace Component
