#include "window/dialog/DialogItems.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "platform/ui/Input.h"
#include "system/Color.h"
#include "system/NumberText.h"
#include "window/Shortcut.h"

namespace Dialog {

namespace Ui = Platform::Ui;
using Kind = Ui::ControlKind;
using Event = Ui::ControlEvent;

namespace {

constexpr std::uint32_t kEditStyle = Ui::StyleBorder | Ui::StyleTabStop;
constexpr const wchar_t* kRequired = L"必須項目です";
constexpr const wchar_t* kInvalid = L"値が不正です";
constexpr const wchar_t* kBadCharacters = L"使用できない文字が含まれています";
constexpr const wchar_t* kBadFormat = L"フォーマットが正しくありません";

void setCue(ControlHandle control, const wchar_t* cue) {
    if (cue) Ui::setCueBanner(control, translate(cue));
}

bool readTextValue(DialogItem& item, ControlHandle control, std::wstring& value, bool required,
                   void (*tip)(ControlHandle, const std::wstring&)) {
    const std::wstring text = Ui::controlText(control);
    if (text.empty() && required) {
        tip(control, kRequired);
        return false;
    }
    (void)item;
    value = text;
    return true;
}

}  // namespace

// A small bridge so that the helpers above can show the protected tip.
class TipAccess : public DialogItem {
public:
    static void tip(ControlHandle control, const std::wstring& heading) { showTip(control, heading); }
    static void tipDetail(ControlHandle control, const std::wstring& heading, const std::wstring& detail) {
        showTip(control, heading, detail);
    }
};

// --- texts ---

void DialogItemText::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    control = createControl(parent, Kind::Edit, kEditStyle, nullptr, 0, x, y, cellWidth, cellHeight);
    applyStandard(control);
    Ui::setControlText(control, text);
    setCue(control, cueBanner);
}

bool DialogItemText::submit() { return readTextValue(*this, control, text, required, &TipAccess::tip); }

void DialogItemText::update() { Ui::setControlText(control, text); }

bool DialogItemNameText::validateName(DialogItem& item, const std::wstring& value) {
    static const std::wstring refused = L"\\/:*?\"'<>|%=,.";
    if (value.find_first_of(refused) == std::wstring::npos) return true;
    showTip(item.control, kBadCharacters, L"  \\ / :*? \"'<>|%=,.");
    return false;
}

bool DialogItemNameText::submit() { return DialogItemText::submit() && validateName(*this, text); }

bool DialogItemMoveFrameText::submit() {
    if (!DialogItemText::submit()) return false;
    std::size_t leading = 0;
    bool frameCount = false;
    if (System::readFrameMoveText(text, leading, frameCount)) return true;
    TipAccess::tip(control, kInvalid);
    return false;
}

void DialogItemFile::measure() {
    int w = 0;
    int h = 0;
    Ui::measureText(translate(buttonText), false, w, h);
    buttonWidth = static_cast<std::uint32_t>(w + 32);
}

void DialogItemFile::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    const int bw = static_cast<int>(buttonWidth);
    control = createControl(parent, Kind::Edit, kEditStyle, nullptr, 0, x, y, std::max(cellWidth - bw, 0), cellHeight);
    Ui::setControlText(control, text);
    button = createControl(parent, Kind::Button, 0, buttonText, buttonId, x + cellWidth - bw, y, bw, cellHeight);
}

// --- combo boxes ---

void DialogItemComboBox::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    control =
        createControl(parent, Kind::ComboBox, kEditStyle | Ui::StyleEditable, nullptr, 0, x, y, cellWidth, cellHeight);
    applyStandard(control);
    for (const std::wstring& entry : list) Ui::comboAdd(control, entry);
    Ui::setControlText(control, text);
}

bool DialogItemComboBox::submit() { return readTextValue(*this, control, text, required, &TipAccess::tip); }

void DialogItemComboBox::update() {
    if (listProvider) {
        listProvider(list);
        Ui::comboClear(control);
        for (const std::wstring& entry : list) Ui::comboAdd(control, entry);
    }
    Ui::setControlText(control, text);
}

bool DialogItemNameComboBox::submit() {
    return DialogItemComboBox::submit() && DialogItemNameText::validateName(*this, text);
}

bool DialogItemNameFolderComboBox::submit() {
    if (!DialogItemComboBox::submit()) return false;
    if (text.empty()) return true;
    if (text.front() == L'\\' || text.back() == L'\\' || text.find(L"\\\\") != std::wstring::npos) {
        TipAccess::tip(control, kBadFormat);
        return false;
    }
    if (text.find_first_of(L"/:*?\"'<>|%=,.") == std::wstring::npos) return true;
    TipAccess::tipDetail(control, kBadCharacters, L"  / :*? \"'<>|%=,.");
    return false;
}

// --- numbers ---

void DialogItemInteger::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    // Digits only where no sign is needed; a negative range takes the minus sign and is checked on OK.
    const std::uint32_t style = kEditStyle | (minimum >= 0 && maximum >= 0 ? Ui::StyleNumberOnly : 0u);
    control = createControl(parent, Kind::Edit, style, nullptr, 0, x, y, cellWidth, cellHeight);
    applyStandard(control);
    Ui::setImeEnabled(control, false);
    update();
}

bool DialogItemInteger::submit() { return getEditInteger(control, value, minimum, maximum); }

void DialogItemInteger::update() { Ui::setControlText(control, std::to_wstring(value)); }

void DialogItemNumber::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    control = createControl(parent, Kind::Edit, kEditStyle, nullptr, 0, x, y, cellWidth, cellHeight);
    applyStandard(control);
    shown_ = System::formatNumber(value);
    Ui::setControlText(control, shown_);
}

bool DialogItemNumber::submit() {
    if (Ui::controlText(control) == shown_ && value >= minimum && value <= maximum) return true;
    return getEditNumber(control, value, minimum, maximum);
}

// --- list box and check box ---

void DialogItemListBox::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    control = createControl(parent, Kind::ComboBox, kEditStyle, nullptr, 0, x, y, cellWidth, cellHeight);
    applyStandard(control);
    for (const std::wstring& entry : entries) Ui::comboAdd(control, translate(entry));
    Ui::comboSetSelection(control, selected);
}

bool DialogItemListBox::submit() {
    const int current = Ui::comboSelection(control);
    if (current >= 0) selected = current;
    return true;
}

void DialogItemListBox::selectString(const std::wstring& entry) {
    const auto found = std::find(entries.begin(), entries.end(), entry);
    if (found != entries.end()) selected = static_cast<std::int32_t>(found - entries.begin());
}

void DialogItemCheckBox::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    control = createControl(parent, Kind::CheckBox, Ui::StyleTabStop, text.c_str(), 0, x, y, cellWidth, cellHeight);
    if (!enabled) Ui::enableControl(control, false);
    Ui::setChecked(control, ticked == 1);
}

bool DialogItemCheckBox::submit() {
    ticked = Ui::isChecked(control) ? 1 : 0;
    return true;
}

// --- statics ---

void DialogItemStatic::measure() {
    int w = 0;
    int h = 0;
    Ui::measureText(translate(text), bold != 0, w, h);
    iconSize = static_cast<std::int32_t>(std::lround(static_cast<double>(h) * iconScale));
    if (extraStyle & Ui::StyleBorder) h += 8;
    if (!icon.empty()) {
        w += iconSize + 6;
        h = std::max(h, static_cast<int>(iconSize));
    }
    width = w;
    height = h;
}

void DialogItemStatic::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    int textX = x;
    int textHeight = cellHeight;
    if (!icon.empty()) {
        iconControl = createControl(parent, Kind::Icon, 0, nullptr, 0, x, y, iconSize, iconSize);
        Ui::setIconImage(iconControl, icon, iconPixels);
        textX += iconSize + 6;
        textHeight = std::max(textHeight, static_cast<int>(iconSize));
    }
    // The text keeps the whole cell width also beside an icon.
    control = createControl(parent, Kind::Label, extraStyle | Ui::StyleCentreV, text.c_str(), 0, textX, y, cellWidth,
                            textHeight, bold != 0);
}

void DialogItemStaticText::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    // Its lines stand as the text breaks them: a long one runs on to the right rather than wrapping.
    control =
        createControl(parent, Kind::Edit, kEditStyle | Ui::StyleReadOnly | Ui::StyleMultiline | Ui::StyleAutoHScroll,
                      nullptr, 0, x, y, cellWidth, cellHeight);
    if (!enabled) Ui::enableControl(control, false);
    Ui::setControlText(control, text);
    subclass.registerProc(control, [](Window::Subclass&, ControlHandle target, const Event& event) {
        if (event.kind == Event::Kind::FocusIn) {
            Ui::selectAll(target, false);
            return false;
        }
        if (event.kind == Event::Kind::Wheel) {
            Ui::scrollLines(target, -(event.delta / 120));
            return true;
        }
        return false;
    });
}

void DialogItemConfirmButton::measure() {
    int w = 0;
    int h = 0;
    Ui::measureText(translate(cancelText), false, w, h);
    cancelWidth = static_cast<std::uint32_t>(w + 32);
    Ui::measureText(translate(confirmText), false, w, h);
    width = w + 32 + 2 * static_cast<int>(cancelWidth);
    height = h + 16;
}

void DialogItemConfirmButton::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    const int cw = static_cast<int>(cancelWidth);
    // A confirmation is answered by a press only: Enter on a focused answer button does nothing.
    control = createControl(parent, Kind::Button, Ui::StyleNoDefault, confirmText, Ui::kIdYes, x, y,
                            std::max(cellWidth - 2 * cw, 0), cellHeight, true);
    cancelButton = createControl(parent, Kind::Button, Ui::StyleNoDefault, cancelText, Ui::kIdCancel,
                                 x + cellWidth - cw, y, cw, cellHeight, true);
}

void DialogItemSeparator::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    control = createControl(parent, Kind::Separator, 0, nullptr, 0, x, y + cellHeight / 2, cellWidth, 2);
}

// --- key code ---

void DialogItemKeyCode::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    control = createControl(parent, Kind::Edit, kEditStyle | Ui::StyleAllKeys, nullptr, 0, x, y, cellWidth, cellHeight);
    Ui::setImeEnabled(control, false);
    Ui::setCueBanner(control, translate(L"キーを入力してください"));
    subclass.registerProc(control, [this](Window::Subclass&, ControlHandle target, const Event& event) {
        switch (event.kind) {
            case Event::Kind::FocusIn:
                Ui::setControlText(target, L"");
                return false;
            case Event::Kind::FocusOut:
                update();
                return false;
            case Event::Kind::KeyDown:
                setKey(event.key, event.ctrl, event.shift, event.alt);
                return true;
            case Event::Kind::KeyUp:
            case Event::Kind::Char:
            case Event::Kind::ContextMenu:
            case Event::Kind::LButtonUp:
            case Event::Kind::RButtonDown:
                return true;
            case Event::Kind::LButtonDown:
                Ui::setControlFocus(0);
                return true;
            case Event::Kind::RButtonUp:
                // Shown at once: a field without the focus hears of no focus loss that would show it.
                keyCode = 0;
                update();
                Ui::setControlFocus(0);
                return true;
            default:
                return false;
        }
    });
    update();
}

void DialogItemKeyCode::update() {
    if (control) Ui::setControlText(control, Window::Shortcut::getCodeName(keyCode));
}

void DialogItemKeyCode::setKey(std::uint32_t virtualKey, bool ctrl, bool shift, bool alt) {
    namespace Vk = Ui::VirtualKey;
    if (virtualKey == Vk::Escape) {
        Ui::setControlFocus(0);
        return;
    }
    if (virtualKey == Vk::Shift || virtualKey == Vk::Control || virtualKey == Vk::Menu) return;
    // A key the desktop reports without a virtual key (0) has no name either, whatever modifiers are held:
    // the field then holds no key. The table's empty name for 0 only spells "no key"; taken here, it would
    // store the modifiers alone, shown as "Ctrl+".
    std::uint32_t code = virtualKey & Window::Shortcut::kKeyMask;
    const bool named = code != 0 && Window::keyNames().count(code) != 0;
    if (ctrl) code |= Window::Shortcut::kCtrl;
    if (shift) code |= Window::Shortcut::kShift;
    if (alt) code |= Window::Shortcut::kAlt;
    keyCode = named ? code : 0;
    update();
}

// --- image size ---

void DialogItemImageSize::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    const int half = std::max((cellWidth - 4) / 2, 0);
    widthControl =
        createControl(parent, Kind::Edit, kEditStyle | Ui::StyleNumberOnly, nullptr, 0, x, y, half, cellHeight);
    heightControl = createControl(parent, Kind::Edit, kEditStyle | Ui::StyleNumberOnly, nullptr, 0, x + half + 4, y,
                                  half, cellHeight);
    for (ControlHandle field : {widthControl, heightControl}) {
        if (!enabled) Ui::enableControl(field, false);
        Ui::setImeEnabled(field, false);
    }
    const bool blankZero = required == 0;
    Ui::setControlText(widthControl, blankZero && sizeWidth == 0 ? std::wstring() : std::to_wstring(sizeWidth));
    Ui::setControlText(heightControl, blankZero && sizeHeight == 0 ? std::wstring() : std::to_wstring(sizeHeight));
    if (blankZero) {
        Ui::setCueBanner(widthControl, translate(widthCueBanner));
        Ui::setCueBanner(heightControl, translate(heightCueBanner));
    }
}

bool DialogItemImageSize::submit() {
    if (required == 0 && Ui::controlText(widthControl).empty()) {
        sizeWidth = 0;
    } else if (!getEditInteger(widthControl, sizeWidth, minimum, maximum)) {
        return false;
    }
    if (required == 0 && Ui::controlText(heightControl).empty()) {
        sizeHeight = 0;
    } else if (!getEditInteger(heightControl, sizeHeight, minimum, maximum)) {
        return false;
    }
    return true;
}

bool DialogItemImageSize::readSize(std::int32_t& outWidth, std::int32_t& outHeight) const {
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (!parseLeadingInteger(Ui::controlText(widthControl), w) ||
        !parseLeadingInteger(Ui::controlText(heightControl), h))
        return false;
    outWidth = w;
    outHeight = h;
    return true;
}

// --- colour ---

void DialogItemColor::create(ControlHandle parent, int x, int y, int cellWidth, int cellHeight) {
    control = createControl(parent, Kind::Edit, kEditStyle, nullptr, 0, x, y, std::max(cellWidth - cellHeight - 4, 0),
                            cellHeight);
    swatch = createControl(parent, Kind::Swatch, Ui::StyleBorder, nullptr, 0, x + cellWidth - cellHeight, y, cellHeight,
                           cellHeight);
    applyStandard(control);
    if (!enabled) Ui::enableControl(swatch, false);
    Ui::setImeEnabled(control, false);
    if (color[3] > 0.0f) {
        const System::Color::Bytes bytes = System::Color::toBytes(color[0], color[1], color[2]);
        wchar_t hex[8];
        std::swprintf(hex, 8, L"%02x%02x%02x", bytes.red, bytes.green, bytes.blue);
        Ui::setControlText(control, hex);
    }
    setCue(control, cueBanner);
}

bool DialogItemColor::readColor(ControlHandle edit) {
    const std::wstring text = Ui::controlText(edit);
    if (text.empty()) {
        color = {0.0f, 0.0f, 0.0f, 0.0f};
        return true;
    }
    // Every one of the six characters must be a hexadecimal digit.
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](wchar_t c) { return std::iswxdigit(c) != 0; }))
        return false;
    System::Color::RGBA read;
    try {
        System::Color::fromHexStringW(read, text);
    } catch (const std::exception&) {
        return false;
    }
    color = {read.red, read.green, read.blue, 1.0f};
    return true;
}

bool DialogItemColor::submit() {
    if (readColor(control)) return true;
    TipAccess::tip(control, kInvalid);
    return false;
}

}  // namespace Dialog
