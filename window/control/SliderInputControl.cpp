#include "window/control/SliderInputControl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <regex>
#include <stdexcept>
#include <string>

#include "platform/ui/Input.h"
#include "system/Config.h"
#include "system/IniFile.h"
#include "system/Math.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"
#include "window/IconShape.h"
#include "window/ToolTips.h"
#include "window/WindowMouseService.h"

namespace Control {

namespace Ui = Platform::Ui;
namespace VK = Platform::Ui::VirtualKey;
using Window::WindowMouseService;

namespace {

// The nearest integer, halves away from zero (a typed 1.005 at steps of 0.01 as much as 2.675), kept inside the
// i32 range (a NaN counts as 0).
std::int32_t roundUnits(double v) {
    if (std::isnan(v)) return 0;
    const double r = System::Math::roundDecimalHalfAway(v);
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

// The decimals a value of this scale needs: those of a power of ten, and for another scale (a step of a
// half or a twentieth) the fewest whose power of ten the scale divides, so that every value shows exactly;
// a step without an exact decimal form (a third) gets the digits of its scale, at most nine.
std::int32_t decimalsFor(std::int32_t scale) {
    std::int64_t power = 1;
    for (std::int32_t d = 0; d <= 9; ++d, power *= 10)
        if (power % scale == 0) return d;
    std::int32_t d = 0;
    for (power = 1; power < scale && d < 9; power *= 10) ++d;
    return d;
}

bool shiftHeld() { return Ui::isKeyDown(VK::Shift); }
bool altHeld() { return Ui::isKeyDown(VK::Menu); }
bool controlHeld() { return Ui::isKeyDown(VK::Control); }

// The 1-2-5 step down: an even value is halved, an odd one taken times 2/5 (in 64 bits: a fine step's scale
// may be past half the i32 range).
std::int32_t stepDown(std::int32_t v) {
    return v % 2 == 0 ? v / 2 : static_cast<std::int32_t>(static_cast<std::int64_t>(v) * 2 / 5);
}

template <typename T>
T readKey(const System::IniFile::SectionRef& section, const char* key, T fallback) {
    const System::IniFile::VALUE& value = section.findValue(key);
    if (value.text.empty()) return fallback;
    try {
        if constexpr (std::is_same_v<T, double>)
            return value.toDouble();
        else
            return value.toInt();
    } catch (const std::exception&) {
        return fallback;
    }
}

// The number a text starts with, by the standard string-to-double rule: blanks skipped, a sign, digits with
// one full stop, an exponent; whatever follows is ignored ("1+" reads 1, "2*3" reads 2). A text that starts
// with no number fails. The C library's conversion would read by the user's locale; a typed value always
// takes the full stop. Infinities and NaN are no value a field can show: they fail as well.
double parseNumber(const std::wstring& text) {
    const auto blank = [](wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); };
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    std::string narrow;
    narrow.reserve(text.size() - start);
    for (std::size_t i = start; i < text.size(); ++i) {
        // No number holds any other character: the reading stops there.
        if (text[i] < 0x21 || text[i] > 0x7E) break;
        narrow.push_back(static_cast<char>(text[i]));
    }
    const char* begin = narrow.data();
    const char* end = begin + narrow.size();
    // from_chars takes a minus sign only; a plus sign before a minus sign is no number.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
    double result = 0.0;
    const std::from_chars_result read = std::from_chars(begin, end, result, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range) throw std::out_of_range("stod argument out of range");
    if (read.ec != std::errc() || read.ptr == begin) throw std::invalid_argument("invalid stod argument");
    if (!std::isfinite(result)) throw std::invalid_argument("invalid stod argument");
    return result;
}

}  // namespace

std::function<SliderInputControl::Settings()> SliderInputControl::settingsSource = &SliderInputControl::readSettings;
std::function<double(const std::wstring&)> SliderInputControl::calculator;

SliderInputControl::Settings SliderInputControl::readSettings() {
    Settings s;
    System::IniFile* document = System::Config::document;
    if (!document) return s;
    const System::IniFile::SectionRef section = document->getSection("Setting");
    s.moveMode = readKey(section, "SliderMoveMode", s.moveMode);
    s.moveRatio = readKey(section, "SliderMoveRatio", s.moveRatio);
    s.buttonStep = readKey(section, "SliderButtonStep", s.buttonStep);
    s.wheelStep = readKey(section, "SliderWheelStep", s.wheelStep);
    s.mouseHidden = readKey(section, "SlideMouseHidden", 0) != 0;
    s.buttonHidden = readKey(section, "SliderButtonHidden", 0) != 0;
    s.cursorHidden = readKey(section, "SliderCursorHidden", 0) != 0;
    s.thumb = readKey(section, "SliderThumb", 0) != 0;
    s.directMove = readKey(section, "SliderDirectMove", 0) != 0;
    return s;
}

// ---- SliderButton

SliderInputControl::SliderButton::SliderButton(SliderInputControl* owner)
    : ButtonControl(&owner->inner, 0, 0, 0, 0), owner(owner) {
    acceptWheel = true;
}

bool SliderInputControl::SliderButton::evaluateModes() {
    const bool shift = shiftHeld();
    bool fine = false, absolute = false, byThumb = false;
    if (owner->directMove) {
        fine = shift;
        absolute = !shift;
    } else if (nearThumb) {
        byThumb = true;
    } else if (shift) {
        fine = true;
    } else if (altHeld()) {
        absolute = true;
    }
    const bool changed = fine != fineMode || absolute != absoluteMode || byThumb != thumbMode;
    fineMode = fine;
    absoluteMode = absolute;
    thumbMode = byThumb;
    return changed;
}

std::int32_t SliderInputControl::SliderButton::valuePosition() const {
    const SliderInputControl& s = *owner;
    const std::int32_t w = std::max(fullRect.width, 1);
    if (s.maximum <= s.minimum) return 0;
    const double t =
        std::clamp((s.value / s.positionFactor - s.minimum) / (static_cast<double>(s.maximum) - s.minimum), 0.0, 1.0);
    return roundUnits(w * t);
}

std::int32_t SliderInputControl::SliderButton::valueAt(std::int32_t px) const {
    const SliderInputControl& s = *owner;
    const std::int32_t w = std::max(fullRect.width, 1);
    const double span = static_cast<double>(s.maximum) - s.minimum;
    const double p =
        std::clamp(s.minimum + px * span / w, static_cast<double>(s.minimum), static_cast<double>(s.maximum));
    return roundUnits(p * s.positionFactor);
}

bool SliderInputControl::SliderButton::isNearThumb(std::int32_t x) const {
    return !owner->directMove && owner->thumb && std::abs(x - valuePosition()) <= 5;
}

void SliderInputControl::SliderButton::procMouseMove(int x, int) {
    // With direct move the pointer's place is not looked at, and without the thumb nothing is near; either
    // may have been switched on or off in the options under a pointer that was near the thumb, and no grip
    // stays behind then to paint, to show the hand or to take the next press.
    const bool near = isNearThumb(x);
    if (near != nearThumb) {
        nearThumb = near;
        procPaint();
    }
    if (owner->directMove) return;
    if (WindowMouseService* dispatcher = WindowMouseService::instance())
        dispatcher->setCursor(nearThumb ? &Window::CursorResource::hand : &Window::CursorResource::leftRight);
}

void SliderInputControl::SliderButton::procLeftDown(int x, int y) {
    owner->beginChange();
    // Measured again at the press: the value (and its thumb) may have moved since the pointer last did.
    nearThumb = !shiftHeld() && !altHeld() && isNearThumb(x);
    evaluateModes();
    anchorDx_ = 0;
    if (WindowMouseService* dispatcher = WindowMouseService::instance()) {
        const bool plainOrFine = !absoluteMode && !thumbMode;
        dispatcher->beginCapture(
            x, y, owner->hideMouse && plainOrFine ? &Window::CursorResource::none : &Window::CursorResource::colorPick);
    }
    dragStartValue = owner->value;
    dragStartX = x;
    if (absoluteMode) owner->changeValue(valueAt(x));
    procPaint();
}

void SliderInputControl::SliderButton::procMouseDrag(int dx, int) {
    if (evaluateModes()) {
        // Dragged on from here in the new mode.
        dragStartX += dx - anchorDx_;
        anchorDx_ = dx;
        dragStartValue = owner->value;
    }
    const std::int32_t moved = dx - anchorDx_;
    if (absoluteMode || thumbMode) {
        owner->changeValue(valueAt(dragStartX + moved));
    } else if (fineMode) {
        owner->changeValue(static_cast<std::int64_t>(dragStartValue) +
                           static_cast<std::int64_t>(moved) * owner->fineStep);
    } else {
        const std::int32_t d = roundUnits(static_cast<double>(moved) * owner->dragRatio);
        const std::int32_t quantum = std::max(owner->dragQuantum, 1);
        owner->changeValue(static_cast<std::int64_t>(dragStartValue) + d - d % quantum);
    }
}

bool SliderInputControl::SliderButton::procCaptureKey(std::uint32_t key) {
    if (!captured || (key != VK::Left && key != VK::Right)) return false;
    const std::int32_t step = key == VK::Left ? -1 : 1;
    const std::int32_t before = owner->value;
    owner->changeValue(static_cast<std::int64_t>(before) + step);
    dragStartValue += owner->value - before;
    return true;
}

void SliderInputControl::SliderButton::procLeftUp(int, int) {
    const WindowMouseService* dispatcher = WindowMouseService::instance();
    if (dispatcher && dispatcher->isDragStarted()) return;
    if (absoluteMode && !(dispatcher && dispatcher->isDoubleClick())) return;
    owner->setEditMode(true);
}

void SliderInputControl::SliderButton::procCaptureEnd() {
    owner->endChange();
    procPaint();
}

bool SliderInputControl::SliderButton::isWheelEnabled() { return controlHeld(); }

void SliderInputControl::SliderButton::procMouseWheel(int, int, std::int32_t delta) {
    owner->beginChange();
    owner->changeValue(static_cast<std::int64_t>(owner->value) + owner->wheelStep(delta));
    owner->endChange();
}

void SliderInputControl::SliderButton::procPaint() {
    // The placed size (w and h are the relative values).
    const std::int32_t width = fullRect.width, height = fullRect.height;
    if (!canPaint()) return;
    DrawScope scope(*this, controlRect.left, controlRect.top, controlRect.left + controlRect.width,
                    controlRect.top + controlRect.height, true);
    origin = {fullRect.left, fullRect.top};
    Media::RenderTargetWindow::BrushSet& set = *brushSet;
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    if (!enabled) {
        fillRectangle(0, 0, fw, fh, brushOf(set.Grouping));
        return;
    }
    const SliderInputControl& s = *owner;
    Brush* fill = &set.ButtonBody;
    bool drawThumb = false, drawBar = false, edgeMarks = false;
    if (hovered && nearThumb) {
        drawThumb = true;
    } else if (captured) {
        fill = &set.ButtonBodySelect;
        drawThumb = s.thumb && s.directMove;
        drawBar = !drawThumb;
    } else if (hovered) {
        fill = &set.ButtonBodyHover;
        drawThumb = s.thumb;
        drawBar = !drawThumb;
    } else {
        drawThumb = s.thumb && s.showCursor;
        edgeMarks = true;
    }
    fillRectangle(0, 0, fw, fh, brushOf(*fill));
    if (s.maximum > s.minimum && width >= 8) {
        const std::int32_t x = std::clamp(valuePosition() - 2, 0, width - 4);
        const float fx = static_cast<float>(x);
        if (drawThumb) {
            const bool focus = hovered && (nearThumb || s.directMove);
            fillRectangle(fx, 0, fx + 4, fh, brushOf(focus ? set.SliderThumbBodyFocus : set.SliderThumbBody));
            if (hovered)
                drawRoundedRectangle(std::max(x - 1, 0), 0, std::min(x + 5, width), height,
                                     brushOf(set.SliderThumbBorder));
        } else if (drawBar && s.showCursor) {
            fillRectangle(fx, 0, fx + 4, fh, brushOf(set.SliderCursor));
        }
    }
    if (edgeMarks && width >= 8) {
        const Platform::Draw2d::SolidColorBrush& border = brushOf(set.Border);
        if (s.leftMark) {
            fillRectangle(0, 0, 2, fh, border);
            fillRectangle(3, 0, 4, fh, border);
        }
        if (s.rightMark) {
            fillRectangle(fw - 4, 0, fw - 3, fh, border);
            fillRectangle(fw - 2, 0, fw, fh, border);
        }
    }
    const std::wstring& shown = s.value == 0 && !s.zeroText.empty() ? s.zeroText : s.valueText;
    const auto layout = makeTextLayout(s.textFormat, shown);
    const TextSize size = textSize(*layout);
    drawTextLayout(*layout, static_cast<float>((width - size.width) / 2),
                   static_cast<float>((height - size.height) / 2), brushOf(set.Text));
}

// ---- SliderEdit

SliderInputControl::SliderEdit::SliderEdit(SliderInputControl* owner) : EditControl(&owner->inner), owner(owner) {
    acceptWheel = true;
    visible = false;
    centreHorizontally = centreVertically = true;
    textFormat = owner->textFormat;
    charFilter = kNumberFilter;
    changeCallback = [owner](EditControl& e) { owner->commitText(e.text, 0); };
    updateTextLayout();
}

void SliderInputControl::SliderEdit::procMouseWheel(int, int, std::int32_t delta) {
    // With a zero text the edit holds no text for the value 0: that empty text is the value 0 to step from,
    // not an emptied edit asking for the default.
    const bool zeroShown = text.empty() && owner->value == 0 && !owner->zeroText.empty();
    owner->commitText(zeroShown ? std::wstring(L"0") : text, owner->wheelStep(delta));
    text = owner->valueText;
    caret = anchor = static_cast<std::int32_t>(text.size());
    selectionStart = selectionEnd = 0;
    updateTextLayout();
    updateScroll();
    procPaint();
}

bool SliderInputControl::SliderEdit::procKeyDown(std::uint32_t key) {
    if (key == VK::Return || key == VK::Escape) {
        if (hasFocus())
            if (WindowMouseService* dispatcher = WindowMouseService::instance())
                dispatcher->releaseKeyboardFocus(nullptr);
        return true;
    }
    return EditControl::procKeyDown(key);
}

void SliderInputControl::SliderEdit::procFocusLost() {
    EditControl::procFocusLost();
    owner->setEditMode(false);
    if (WindowMouseService* dispatcher = WindowMouseService::instance())
        dispatcher->setCursor(dispatcher->cursor.defaultCursor);
}

void SliderInputControl::SliderEdit::setActive(bool on) {
    if (on)
        owner->setEditMode(true);
    else
        procFocusLost();
}

bool SliderInputControl::SliderEdit::canFocus() { return owner->visible && owner->enabled; }

// ---- SliderInputControl

SliderInputControl::SliderInputControl(Window::WindowControlParent* container, std::int32_t x, std::int32_t y,
                                       std::int32_t width, std::int32_t height)
    : WindowControlRenderTarget(container, x, y, width, height),
      textFormat(styleTextFormat(StyleFont::EditControl)),
      inner(container->owner, &controlRect, &fullRect, order()),
      // A minus at the left end and a plus at the right end, each drawn off centre towards its own end.
      decreaseButton(&inner, &IconShape::WideMinus),
      increaseButton(&inner, &IconShape::WidePlus),
      face(this),
      edit(this) {
    // The slider itself takes no input: its children do.
    if (WindowMouseService* dispatcher = WindowMouseService::instance()) dispatcher->detach(this);
    valueTextWidth = textSize(*makeTextLayout(textFormat, L"-999999.000")).width;
    decreaseButton.clickCallback = [this](ButtonControl&) {
        changeValue(static_cast<std::int64_t>(value) - buttonStep());
    };
    increaseButton.clickCallback = [this](ButtonControl&) {
        changeValue(static_cast<std::int64_t>(value) + buttonStep());
    };
    for (RepeatClickButtonControl* button : {&decreaseButton, &increaseButton}) {
        // The face's body with the sign in the text colour; hovered and held as every button.
        if (brushSet) {
            button->backgroundBrush = &brushSet->ButtonBody;
            button->iconBrush = &brushSet->Text;
        }
        button->pressCallback = [this](ButtonControl&) { beginChange(); };
        button->releaseCallback = [this](ButtonControl&) { endChange(); };
    }
    procMove();
}

SliderInputControl::~SliderInputControl() = default;

std::int32_t SliderInputControl::limit(std::int64_t units) const {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(units, minimum, std::max(minimum, maximum)));
}

void SliderInputControl::setRange(double initial, double low, double high, double step) {
    double v = initial;
    if (converter) {
        if (toInternal) {
            v = toInternal(v, false);
            low = toInternal(low, false);
            high = toInternal(high, true);
        }
        step = converterStep;
    }
    // A step that is no positive number would make the scale meaningless: one unit per 1.0 then.
    if (!(step > 0.0) || !std::isfinite(step)) step = 1.0;
    defaultValue = roundUnits(v / step);
    minimum = roundUnits(low / step);
    maximum = std::max(minimum, roundUnits(high / step));
    scale = std::max(roundUnits(1.0 / step), 1);
    decimals = decimalsFor(scale);
    setValue(initial);
    // setValue rebuilds the text only for other units; the scale may have changed all the same, and the
    // units may be the largest i32 that stands for no value yet.
    updateValueText();
    copyTextToEdit();
    updateDragRatio();
}

void SliderInputControl::setValue(double v) {
    if (converter && toInternal) v = toInternal(v, converterFlag());
    const std::int32_t units = limit(roundUnits(v * scale));
    if (units == value) return;
    value = units;
    updateValueText();
    copyTextToEdit();
}

double SliderInputControl::getValue() const {
    const double v = static_cast<double>(value) / scale;
    return converter && toExternal ? toExternal(v, converterFlag()) : v;
}

void SliderInputControl::updateValueText() {
    if (value == 0 && !zeroText.empty()) {
        valueText.clear();
        return;
    }
    std::int64_t units = value;
    // The shown digits count tenths, hundredths ... of the value: units of a scale that is no power of ten
    // are turned into them first (at most 10^9 times the largest i32: within 64 bits).
    std::int64_t power = 1;
    for (std::int32_t d = 0; d < decimals; ++d) power *= 10;
    if (power != scale && scale > 0) {
        const std::int64_t scaled = units * power;
        const std::int64_t half = scale / 2;
        units = scaled >= 0 ? (scaled + half) / scale : -((-scaled + half) / scale);
    }
    std::wstring digits = std::to_wstring(units < 0 ? -units : units);
    if (decimals > 0) {
        const auto d = static_cast<std::size_t>(decimals);
        if (digits.size() < d + 1) digits.insert(0, d + 1 - digits.size(), L'0');
        digits.insert(digits.size() - d, 1, L'.');
    }
    if (units < 0) digits.insert(0, 1, L'-');
    valueText = std::move(digits);
}

void SliderInputControl::copyTextToEdit() {
    edit.text = valueText;
    edit.caret = std::min(edit.caret, static_cast<std::int32_t>(edit.text.size()));
    edit.updateTextLayout();
    edit.updateScroll();
}

void SliderInputControl::beginChange() {
    if (changing) return;
    changing = true;
    if (beginChangeCallback) beginChangeCallback(*this);
}

void SliderInputControl::endChange() {
    if (!changing) return;
    changing = false;
    if (endChangeCallback) endChangeCallback(*this);
}

void SliderInputControl::changeValue(std::int64_t units) {
    const std::int32_t limited = limit(units);
    if (limited == value) return;
    value = limited;
    updateValueText();
    copyTextToEdit();
    edit.procPaint();
    face.procPaint();
    if (changeCallback) changeCallback(*this);
}

double SliderInputControl::parseValue(const std::wstring& text) const {
    // The same range from the plus sign to the full stop as in the filters: a comma counts as well.
    static const std::wregex operators(L"[+-.*/%^()]");
    if (expressions && calculator && std::regex_search(text, operators)) {
        try {
            // An endless result is a number all the same, limited to the range by the caller; NaN is none.
            const double result = calculator(text);
            if (!std::isnan(result)) return result;
        } catch (const CalculatorBusy&) {
            throw;
        } catch (const std::exception&) {
            // Not an expression the calculator takes: read as a plain number below.
        }
    }
    return parseNumber(text);
}

void SliderInputControl::commitText(const std::wstring& text, std::int32_t delta) {
    if (!changing) typedFrom = value;
    beginChange();
    std::int32_t units = 0;
    try {
        const double scaled =
            std::clamp(parseValue(text) * scale, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                       static_cast<double>(std::numeric_limits<std::int32_t>::max()));
        units = roundUnits(scaled);
    } catch (const CalculatorBusy& busy) {
        // The edit keeps the text as typed; the next key or Enter tries again.
        const Platform::Ui::WindowHandle window = container && container->owner ? container->owner->controlWindow() : 0;
        int x = controlRect.left;
        int y = controlRect.top + controlRect.height + 1;
        if (window) Platform::Ui::clientToScreen(window, x, y);
        Window::ToolTips::show(x, y, std::wstring(kNotComputedText) + L" (" + System::utf8ToWide(busy.what()) + L")",
                               Window::ToolTips::kUnderTime);
        if (typedFrom == value) return;
        value = typedFrom;
        updateValueText();
        face.procPaint();
        if (changeCallback) changeCallback(*this);
        return;
    } catch (const std::exception&) {
        if (!text.empty()) return;
        units = defaultValue;
        delta = 0;
    }
    const std::int32_t limited = limit(static_cast<std::int64_t>(units) + delta);
    if (limited == value) return;
    // The edit keeps the text as typed.
    value = limited;
    updateValueText();
    face.procPaint();
    if (changeCallback) changeCallback(*this);
}

void SliderInputControl::setEditMode(bool on) {
    endChange();
    if (on) {
        face.visible = false;
        edit.visible = true;
        edit.beginTyping(valueText);
        if (WindowMouseService* dispatcher = WindowMouseService::instance()) dispatcher->detachIme();
    } else {
        face.visible = true;
        edit.visible = false;
        edit.releaseFocus();
    }
    face.procPaint();
    edit.procPaint();
}

void SliderInputControl::applyOptions(const Settings& settings) {
    hideMouse = settings.mouseHidden;
    noButtons = settings.buttonHidden;
    thumb = settings.thumb;
    directMove = settings.directMove;
    showCursor = !settings.cursorHidden;
}

std::int32_t SliderInputControl::buttonStep() const {
    if (shiftHeld()) return 1;
    return std::max(roundUnits(scale * settingsSource().buttonStep), 1);
}

std::int32_t SliderInputControl::wheelStep(std::int32_t delta) const {
    const double step = settingsSource().wheelStep;
    // Kept off the lowest i32, which has no opposite: a huge negative step still turns round.
    std::int32_t s = shiftHeld() ? 0 : std::max(roundUnits(scale * step), -std::numeric_limits<std::int32_t>::max());
    if (s == 0) s = step < 0 ? -1 : 1;
    return delta <= 0 ? s : -s;
}

void SliderInputControl::updateDragRatio() {
    const Settings settings = settingsSource();
    double range = static_cast<double>(maximum) - minimum;
    double pixels = 1.0;
    if (settings.moveMode >= 2) {
        pixels = std::max(fullRect.width, 1);
    } else if (settings.moveMode == 1) {
        const auto* service = System::Singleton<Setting::SettingService>::instance();
        pixels = std::max(service ? service->system.screenWidth : 1920, 1);
    } else {
        range = scale;
    }
    double ratio = std::min(range / pixels, static_cast<double>(scale) * 10.0);
    ratio = std::max(ratio * settings.moveRatio / 100.0, 0.05);
    dragRatio = static_cast<float>(ratio);
    dragQuantum = scale;
    while (dragQuantum > ratio && dragQuantum >= 2) dragQuantum = stepDown(dragQuantum);
    fineStep = scale;
    while (static_cast<double>(fineStep) * 10.0 > ratio && fineStep >= 2) fineStep = stepDown(fineStep);
}

void SliderInputControl::procMove() {
    const std::int32_t width = fullRect.width, half = fullRect.height / 2;
    const bool buttons = !noButtons && (forceButtons || width >= valueTextWidth + 2 * half);
    decreaseButton.visible = increaseButton.visible = buttons;
    const auto place = [](Window::WindowControl& c, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        c.x = x;
        c.y = y;
        c.w = w;
        c.h = h;
    };
    if (buttons) {
        place(decreaseButton, 0, 0, half, 0);
        place(increaseButton, -half, 0, 0, 0);
        place(face, half, 0, -half, 0);
        place(edit, half, 0, -half, 0);
    } else {
        place(face, 0, 0, 0, 0);
        place(edit, 0, 0, 0, 0);
    }
    inner.procMove();
    updateDragRatio();
}

void SliderInputControl::procPaint() {
    if (!visible) return;
    for (Window::WindowControl* child : inner.children) child->procPaint();
}

}  // namespace Control
