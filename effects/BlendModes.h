#pragma once
// The blend modes with which an object is combined with what is already drawn. The select item
// "合成モード" of the output effects offers modes 0 to 12 by their option texts, which are also the values
// written to project files; scripts name modes by the script names, which also reach the alpha modes
// 20 to 23 and 30 that only drawing into an image honours.
//
// The option list is built once, on first use, and read-only afterwards: any thread may read it.

#include <cstdint>
#include <memory>
#include <span>

#include "effect/EffectItemSelect.h"

namespace Effect {

struct BlendModeEntry {
    std::int32_t value;
    const wchar_t* optionText;  // null: not offered by the select item
    const char* scriptName;     // the name scripts use
};

class BlendModes {
public:
    static constexpr std::int32_t kNormal = 0;
    static constexpr std::int32_t kLastSelectable = 12;  // 差分
    static constexpr std::int32_t kAlphaAdd = 20;
    static constexpr std::int32_t kRgbaAdd = 30;

    // Every mode in value order, 0 to 12 with their option texts, then the script-only modes.
    static std::span<const BlendModeEntry> entries();
    // The option list of "合成モード": values 0 to 12.
    static std::shared_ptr<const EffectItemSelect::SharedList> optionList();
    // The mode of a script name, or -1 when there is none of that name.
    static std::int32_t fromScriptName(const char* scriptName);
};

}  // namespace Effect
