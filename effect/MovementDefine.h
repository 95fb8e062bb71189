#pragma once
// The registry entry of one movement mode: the mode itself and its menu settings (section
// "Movement.<name>": label, order, hide). Main thread only; the mode is shared with every item using it.

#include <memory>
#include <string>

#include "effect/MenuDefineBase.h"
#include "effect/MovementBase.h"

namespace Effect {

class MovementDefine : public Menu::MenuDefineBase {
public:
    MovementDefine(std::shared_ptr<MovementBase> movement, std::uint32_t order);

    const wchar_t* getName() const override { return movement->name; }
    // The name translated in the language section named after it while a language is active.
    std::wstring getDisplayName() const override;

    std::shared_ptr<MovementBase> movement;
};

}  // namespace Effect
