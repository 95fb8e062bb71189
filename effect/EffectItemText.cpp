/*
 * Keeps a multi-line text and converts it to an escaped one-line UTF-8 form and back, or reads it
 * from hex digits. For undo, reduceToDifference trims a before/after pair in place and records how
 * many characters were cut at each end; copyFrom later sets such a middle between the target's own
 * ends. That gives the right text only while the target still has the ends the pair was cut from.
 * equals and toString look at the stored text and ignore the two lengths.
 */
#include "effect/EffectItemText.h"

#include <algorithm>

#include "system/TextUtil.h"
#include "system/Utf8.h"

namespace Effect {

EffectItemText::EffectItemText(std::vector<EffectItem*>& items, std::wstring name, std::wstring text)
    : EffectItem(&items, kType, std::move(name)), text(std::move(text)) {}

void EffectItemText::copyFrom(const EffectItem& other) {
    const auto& source = same<EffectItemText>(other);
    // A reduced item copied onto itself would otherwise wrap its middle in pieces of that same
    // middle.
    if (&source == this) return;
    // Both lengths are 0 for a whole text, and also for a reduced pair without common ends, whose
    // middle is the whole text. A plain copy is right for both.
    if (source.prefixLength == 0 && source.suffixLength == 0) {
        text = source.text;
        return;
    }
    // A reduced copy: keep our own ends around its middle. The lengths are clamped so that a live text
    // that changed in between never makes us read outside it.
    const std::size_t prefix = std::min<std::size_t>(source.prefixLength, text.size());
    // Limited to what the prefix left over, so the two ends never overlap. With the live text
    // "abcXef", lengths 3 and 2 and the middle "Y", the result is "abcYef".
    const std::size_t suffix = std::min<std::size_t>(source.suffixLength, text.size() - prefix);
    std::wstring rebuilt = text.substr(0, prefix);
    rebuilt += source.text;
    rebuilt += text.substr(text.size() - suffix);
    text = std::move(rebuilt);
}

bool EffectItemText::equals(const EffectItem& other) const { return text == same<EffectItemText>(other).text; }

std::unique_ptr<EffectItem> EffectItemText::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemText(*this));
}

std::string EffectItemText::escape(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\\') {
            out += L"\\\\";
        } else if (c == L'\r') {
            // CR LF is one line break, so its LF is skipped here; otherwise it would be written as
            // a second break.
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            out += L"\\n";
        } else if (c == L'\n') {
            out += L"\\n";
        } else {
            out += c;
        }
    }
    return System::wideToUtf8(out);
}

std::wstring EffectItemText::unescape(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // An escaped backslash is consumed as a pair, so two backslashes followed by "n" read as a
        // backslash and an "n", not as a line break. A backslash at the end or before another
        // character is kept as it stands.
        if (c == L'\\' && i + 1 < text.size()) {
            const wchar_t next = text[i + 1];
            if (next == L'\\') {
                out += L'\\';
                ++i;
                continue;
            }
            if (next == L'n') {
                out += L'\n';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string EffectItemText::toString() const { return escape(text); }

void EffectItemText::fromString(const std::string& value) { text = unescape(System::utf8ToWide(value)); }

void EffectItemText::fromTxoString(const std::string& value, const std::string& key, const wchar_t* effectName,
                                   bool number) {
    if (key != "text") {
        EffectItem::fromTxoString(value, key, effectName, number);
        return;
    }
    std::u16string units;
    // Only whole groups of four digits are read; up to three left over are dropped. A character
    // that is no hex digit ends the text, and the units before it are kept.
    for (std::size_t i = 0; i + 4 <= value.size(); i += 4) {
        int digits[4];
        for (int k = 0; k < 4; ++k) digits[k] = System::hexDigit(value[i + k]);
        if (std::any_of(std::begin(digits), std::end(digits), [](int d) { return d < 0; })) break;
        // The first digit pair is the low byte: "4230" gives 0x42 | 0x30 << 8 = 0x3042.
        const char16_t unit = static_cast<char16_t>((digits[0] << 4 | digits[1]) | (digits[2] << 4 | digits[3]) << 8);
        if (unit == 0) break;
        units += unit;
    }
    // UTF-16 units to code points. A lone surrogate is no character: it becomes U+FFFD here, as it would
    // on the first save, so that the text read is the text written back.
    std::wstring decoded;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the low half is then
            // skipped.
            decoded += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            decoded += L'\uFFFD';
        } else {
            decoded += static_cast<wchar_t>(u);
        }
    }
    text = std::move(decoded);
}

void EffectItemText::reduceToDifference(EffectItemText& before, EffectItemText& after) {
    if (before.text.empty() || after.text.empty() || before.text == after.text) return;
    const std::wstring& a = before.text;
    const std::wstring& b = after.text;
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t prefix = 0;
    while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
    // The suffix may use only what the prefix left of the shorter text. For "aa" and "aaa" the
    // prefix is 2 and the suffix 0, leaving "" and "a"; counting the same characters twice would
    // make the length below wrap around.
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
    // Both lengths must be final here, because a and b refer to the texts being cut. "abcXef" and
    // "abcYZef" become "X" and "YZ", each with lengths 3 and 2.
    for (EffectItemText* item : {&before, &after}) {
        item->prefixLength = static_cast<std::uint32_t>(prefix);
        item->suffixLength = static_cast<std::uint32_t>(suffix);
        item->text = item->text.substr(prefix, item->text.size() - prefix - suffix);
    }
}

}  // namespace Effect
