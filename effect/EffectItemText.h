#pragma once
// The multi-line text item (type 7). In files a backslash is written as two backslashes and every line
// break as backslash-n; reading turns backslash-n back into a line feed, so CR LF comes back as LF.
//
// Undo records keep only the changed middle of a long text: reduceToDifference cuts a before/after pair
// to the part between their common prefix and suffix, and copyFrom of such a reduced copy rebuilds the
// whole text from the live item's own ends.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemText : public EffectItem {
public:
    static constexpr std::uint8_t kType = 7;

    EffectItemText(std::vector<EffectItem*>& items, std::wstring name, std::wstring text = {});

    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;
    // The key "text" holds the predecessor's hex form: four hex digits per UTF-16 unit, low byte first,
    // ending at the first zero unit. Other keys are read as text.
    void fromTxoString(const std::string& value, const std::string& key, const wchar_t* effectName,
                       bool number) override;
    ControlKind controlKind() const override { return ControlKind::Text; }

    // Cuts both copies to their differing middle when both texts are non-empty and differ.
    static void reduceToDifference(EffectItemText& before, EffectItemText& after);

    // The escaped file form of a text, and its reading.
    static std::string escape(const std::wstring& text);
    static std::wstring unescape(const std::wstring& text);

    std::wstring text;
    std::uint32_t prefixLength = 0;  // non-zero only in reduced undo copies
    std::uint32_t suffixLength = 0;

protected:
    EffectItemText(const EffectItemText&) = default;
};

}  // namespace Effect
