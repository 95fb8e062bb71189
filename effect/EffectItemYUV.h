#pragma once
// The YUV conversion choice (type 20): a format of the YUV format list (0 = automatic) and an extra
// number (0 = none). Text: empty for (0, 0); else the format's name ("自動" for automatic or an index
// outside the list), then "," and the extra number when that is not 0. A name read that the list lacks
// (a colour table of another installation) is kept and written back while the format stays automatic,
// so loading and saving a project never loses it. No control.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemYUV : public EffectItem {
public:
    static constexpr std::uint8_t kType = 20;

    EffectItemYUV(std::vector<EffectItem*>& items, std::wstring name);

    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // Both numbers 0, then the format by name (unknown names give 0 and become the unlisted name) and the
    // extra number; a bad number throws after the format was set.
    void fromString(const std::string& text) override;

    std::int32_t format = 0;  // 0 automatic, k > 0 entry k - 1 of the format list
    std::int32_t extra = 0;
    // The last name read that the list lacks (UTF-8), written for format 0; whoever sets format clears it.
    std::string unlistedName;

protected:
    EffectItemYUV(const EffectItemYUV&) = default;
};

}  // namespace Effect
