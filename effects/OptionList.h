#pragma once
// The option lists of the built-in select items, built in one call from the texts (numbered from 0), from
// value and text pairs, or from the rows of an effect's table. Each list is made once and shared by every
// item that shows it (the effects keep it in a function-local static).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "effect/EffectItemSelect.h"

namespace Effect {

using OptionList = std::shared_ptr<const EffectItemSelect::SharedList>;

struct OptionEntry {
    std::int32_t value;
    const wchar_t* text;
};

// One option per row of a table, value and text read through the two members (&Row::value, &Row::text);
// a row whose text is null is left out.
template <typename Rows, typename Value, typename Text>
OptionList makeOptionList(const Rows& rows, Value value, Text text) {
    auto list = EffectItemSelect::SharedList::create();
    for (const auto& row : rows) {
        const wchar_t* optionText = std::invoke(text, row);
        if (optionText) list->add(std::invoke(value, row), optionText);
    }
    return list;
}

inline OptionList makeOptionList(std::initializer_list<OptionEntry> options) {
    return makeOptionList(options, &OptionEntry::value, &OptionEntry::text);
}

// Texts numbered 0, 1, 2 ... in order.
template <typename Texts>
OptionList makeNumberedOptionList(const Texts& texts) {
    auto list = EffectItemSelect::SharedList::create();
    std::int32_t value = 0;
    for (const auto& text : texts) {
        if constexpr (std::is_convertible_v<decltype(text), const wchar_t*>) {
            list->add(value++, text);
        } else {
            list->add(value++, text.c_str());
        }
    }
    return list;
}

inline OptionList makeOptionList(std::initializer_list<const wchar_t*> texts) { return makeNumberedOptionList(texts); }
inline OptionList makeOptionList(const std::vector<std::wstring>& texts) { return makeNumberedOptionList(texts); }

}  // namespace Effect
