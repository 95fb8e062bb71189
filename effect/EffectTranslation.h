#pragma once
// Translation of effect texts (effect, item, option and movement names) while a language file is active.
// Without an active language every function returns the text itself. Main thread.

#include <string>

namespace Effect {

// The translation of text in the language file's section of that name, falling back to the effect
// table and then to the text itself.
std::wstring translateInSection(const std::wstring& text, const std::wstring& section);
// The translation of text in the effect table, or the text itself.
std::wstring translateEffectText(const std::wstring& text);

}  // namespace Effect
