/*
 * Builds the registry entry of a mode, whose name serves as menu key, language section and text to
 * translate.
 */
#include "effect/MovementDefine.h"

#include <utility>

#include "effect/EffectTranslation.h"

namespace Effect {

// The base is initialised before the member, so the name is read before the pointer is moved from.
MovementDefine::MovementDefine(std::shared_ptr<MovementBase> mode, std::uint32_t order)
    : MenuDefineBase("Movement", mode->name, order, L"", true), movement(std::move(mode)) {}

std::wstring MovementDefine::getDisplayName() const { return translateInSection(movement->name, movement->name); }

}  // namespace Effect
