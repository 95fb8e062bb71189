/*
 * Keeps the blend modes in one constant table and serves it three ways: whole as a span, as an
 * option list made from its values and texts, and by linear search from script name to value.
 */
#include "effects/BlendModes.h"

#include <array>
#include <cstring>

#include "effects/OptionList.h"

namespace Effect {

namespace {

// Values skip from 12 to 20 and from 23 to 30, so a value is no index: 20 sits at index 13.
constexpr std::array<BlendModeEntry, 18> kEntries{{
    {0, L"通常", "none"},
    {1, L"加算", "add"},
    {2, L"減算", "sub"},
    {3, L"乗算", "mul"},
    {4, L"スクリーン", "screen"},
    {5, L"オーバーレイ", "overlay"},
    {6, L"比較(明)", "light"},
    {7, L"比較(暗)", "dark"},
    {8, L"輝度", "brightness"},
    {9, L"色差", "chroma"},
    {10, L"陰影", "shadow"},
    {11, L"明暗", "light_dark"},
    {12, L"差分", "diff"},
    {20, nullptr, "alpha_add"},
    {21, nullptr, "alpha_add2"},
    {22, nullptr, "alpha_max"},
    {23, nullptr, "alpha_sub"},
    {30, nullptr, "rgba_add"},
}};

}  // namespace

std::span<const BlendModeEntry> BlendModes::entries() { return kEntries; }

std::shared_ptr<const EffectItemSelect::SharedList> BlendModes::optionList() {
    // Modes without an option text are for scripts only.
    static const OptionList list = makeOptionList(kEntries, &BlendModeEntry::value, &BlendModeEntry::optionText);
    return list;
}

std::int32_t BlendModes::fromScriptName(const char* scriptName) {
    if (!scriptName) return -1;
    for (const BlendModeEntry& entry : kEntries) {
        // The match is exact, case included: "add" gives 1, while "Add" falls through to -1.
        if (entry.scriptName && std::strcmp(entry.scriptName, scriptName) == 0) return entry.value;
    }
    return -1;
}

}  // namespace Effect
