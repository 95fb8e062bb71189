/*
 * Translates between a position in the YUV format list and its name, with an optional number after
 * a comma. fromString resets all three fields and then looks the name up in the list installed at
 * that moment; toString looks the position up again when it writes. The stored number thus depends
 * on the list's order, while the text depends on the name.
 */
#include "effect/EffectItemYUV.h"

#include "effect/EffectItemSources.h"
#include "effect/EffectItemString.h"
#include "system/NumberText.h"
#include "system/TextUtil.h"
#include "system/Utf8.h"

namespace Effect {

EffectItemYUV::EffectItemYUV(std::vector<EffectItem*>& items, std::wstring name)
    : EffectItem(&items, kType, std::move(name)) {}

void EffectItemYUV::copyFrom(const EffectItem& other) {
    const auto& source = same<EffectItemYUV>(other);
    format = source.format;
    extra = source.extra;
    unlistedName = source.unlistedName;
}

bool EffectItemYUV::equals(const EffectItem& other) const {
    const auto& source = same<EffectItemYUV>(other);
    return format == source.format && extra == source.extra && unlistedName == source.unlistedName;
}

std::unique_ptr<EffectItem> EffectItemYUV::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemYUV(*this));
}

std::string EffectItemYUV::toString() const {
    if (format == 0 && extra == 0 && unlistedName.empty()) return {};
    // The kept name counts only while format is 0; once a format is set, the list's name is
    // written instead.
    std::string text = format == 0 ? unlistedName : std::string();
    if (format != 0) {
        const std::vector<std::wstring> names = EffectItemSources::current().yuvFormatNames();
        // Checked on each write, since the list may now be shorter than when the format was set;
        // format 1 is names[0].
        const bool listed = format > 0 && static_cast<std::size_t>(format) <= names.size();
        text = System::wideToUtf8(listed ? names[static_cast<std::size_t>(format) - 1] : std::wstring(L"自動"));
    }
    if (extra != 0) text += "," + std::to_string(extra);
    return text;
}

void EffectItemYUV::fromString(const std::string& text) {
    format = 0;
    extra = 0;
    unlistedName.clear();
    if (text.empty()) return;
    const std::vector<std::string> parts = System::split(text, ',');
    const std::wstring name = System::utf8ToWide(parts[0]);
    const std::vector<std::wstring> names = EffectItemSources::current().yuvFormatNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            // Shifted by one because 0 means automatic. The first match wins if a name occurs
            // twice.
            format = static_cast<std::int32_t>(i) + 1;
            break;
        }
    }
    // "自動" is the automatic format's own text, not a name to keep. A kept name is written back as it
    // is, so a line break set through a plug-in becomes a space rather than a new line of the file.
    if (format == 0 && !name.empty() && name != L"自動")
        unlistedName = System::wideToUtf8(singleLineValue(name, "Effect::EffectItemYUV::fromString", this->name));
    // Parts after the second are ignored.
    if (parts.size() > 1) extra = System::toInt(parts[1]);
}

}  // namespace Effect
