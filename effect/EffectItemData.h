#pragma once
// Raw byte data of a fixed size (at most 1024 bytes), kept in files as lower-case hex.

#include <cstdint>
#include <string>
#include <vector>

#include "effect/EffectItem.h"

namespace Effect {

class EffectItemData : public EffectItem {
public:
    static constexpr std::uint8_t kType = 21;
    static constexpr std::int32_t kMaxSize = 1024;

    // size zero bytes, then initial (when given) copied in; a size above 1024 throws "invalid data size".
    EffectItemData(std::vector<EffectItem*>& items, std::wstring name, std::int32_t size,
                   const std::uint8_t* initial = nullptr);

    void copyFrom(const EffectItem& other) override;
    bool equals(const EffectItem& other) const override;
    std::unique_ptr<EffectItem> clone() const override;
    std::string toString() const override;
    // Only text of exactly twice the size is read. Pairs decode from their leading hex digits; a pair
    // that starts with no hex digit stops the reading with the warning "invalid hex format", and the
    // remaining bytes keep their values.
    void fromString(const std::string& text) override;

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // Writes into the data; the size never changes.
    std::uint8_t* data() { return bytes_.data(); }

    std::uint64_t word = 0;  // carried along by copies, not used here

protected:
    EffectItemData(const EffectItemData&) = default;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace Effect
