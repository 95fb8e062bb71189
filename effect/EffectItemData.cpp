/*
 * Stores a byte block whose size is set at construction and converts it to and from hex text.
 * Copying and reading write into the existing bytes and never resize them.
 */
#include "effect/EffectItemData.h"

#include <algorithm>

#include "system/Exception.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/TextUtil.h"

namespace Effect {

EffectItemData::EffectItemData(std::vector<EffectItem*>& items, std::wstring name, std::int32_t size,
                               const std::uint8_t* initial)
    : EffectItem(nullptr, kType, std::move(name)) {
    // Checked before the item joins the list, so a refused item leaves no dangling entry behind.
    if (size > kMaxSize || size < 0) {
        throw System::Exception::fromMessage("Effect::EffectItemData::EffectItemData", "invalid data size", nullptr);
    }
    bytes_.assign(static_cast<std::size_t>(size), 0);
    if (initial) std::copy(initial, initial + size, bytes_.begin());
    // Joining the list comes last, so neither the size check nor a failed allocation can leave an
    // entry for an unfinished item.
    items.push_back(this);
}

// A shorter source leaves the remaining bytes here unchanged.
void EffectItemData::copyFrom(const EffectItem& other) {
    const auto& source = same<EffectItemData>(other);
    // The size is fixed by the declaration: copy what fits.
    const std::size_t n = std::min(bytes_.size(), source.bytes_.size());
    std::copy(source.bytes_.begin(), source.bytes_.begin() + static_cast<std::ptrdiff_t>(n), bytes_.begin());
    word = source.word;
}

// Blocks of different sizes are never equal, even after copyFrom; word is not compared.
bool EffectItemData::equals(const EffectItem& other) const { return bytes_ == same<EffectItemData>(other).bytes_; }

std::unique_ptr<EffectItem> EffectItemData::clone() const {
    return std::unique_ptr<EffectItem>(new EffectItemData(*this));
}

std::string EffectItemData::toString() const {
    std::string text;
    text.reserve(bytes_.size() * 2);
    for (std::uint8_t b : bytes_) text += System::format("%02x", b);
    return text;
}

// The length test also keeps the indexes below inside the text. Bytes are written as they are
// decoded, so those before a bad pair keep their new values.
void EffectItemData::fromString(const std::string& text) {
    if (text.size() != bytes_.size() * 2) return;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        const int high = System::hexDigit(text[2 * i]);
        if (high < 0) {
            System::Log::warn("Effect::EffectItemData::fromString", "invalid hex format");
            return;
        }
        const int low = System::hexDigit(text[2 * i + 1]);
        // When only the second character is no hex digit, the first alone gives the byte: "a-"
        // becomes 0x0a, while "a1" becomes 0xa1.
        bytes_[i] = static_cast<std::uint8_t>(low < 0 ? high : high << 4 | low);
    }
}

}  // namespace Effect
