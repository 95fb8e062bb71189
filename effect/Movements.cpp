/*
 * Holds the built-in modes and answers lookups by name, through the installed finder if there is
 * one. The shared references go through the same finder, so one name leads to one object, and fall
 * back to the built-in instance when the finder does not know the name.
 */
#include "effect/Movements.h"

#include "effect/InterpolationMove.h"
#include "effect/LinearMovements.h"
#include "effect/RandomMove.h"
#include "effect/TimeControlledMovements.h"
#include "system/Exception.h"

namespace Effect {

namespace {

Movements::Finder& finder() {
    static Movements::Finder installed;
    return installed;
}

}  // namespace

const std::vector<std::shared_ptr<MovementBase>>& Movements::builtin() {
    // The positions are part of the contract: noMove, movieRange and linearSpeed pick entries 0, 1
    // and 3, so a new mode belongs at the end.
    static const std::vector<std::shared_ptr<MovementBase>> modes = {
        std::make_shared<NoMove>(),      std::make_shared<MovieRange>(),        std::make_shared<LinearMove>(),
        std::make_shared<LinearSpeed>(), std::make_shared<InterpolationMove>(), std::make_shared<InterpolationSpeed>(),
        std::make_shared<RandomMove>(),  std::make_shared<TeleportationMove>(), std::make_shared<SpeedMove>(),
    };
    return modes;
}

const MovementBase* Movements::tryFind(const std::wstring& name) {
    // The finder's answer is final, null included; the built-in list is searched only while no
    // finder is installed.
    if (const Finder& find = finder()) return find(name);
    for (const auto& mode : builtin()) {
        if (name == mode->name) return mode.get();
    }
    return nullptr;
}

const MovementBase& Movements::find(const std::wstring& name) {
    if (const MovementBase* mode = tryFind(name)) return *mode;
    throw System::Exception::fromMessage("Effect::EffectService::findMovement", "not found movement.", nullptr);
}

// References handed out earlier are not updated and still name the mode found at that time.
void Movements::setFinder(Finder newFinder) { finder() = std::move(newFinder); }

namespace {

// The registered mode of a built-in name: the registry's instance once it installed its finder, so that
// items made before and after agree on the mode's identity.
const MovementBase& registered(std::size_t index) {
    const MovementBase& own = *Movements::builtin()[index];
    if (const Movements::Finder& find = finder()) {
        if (const MovementBase* mode = find(own.name)) return *mode;
    }
    return own;
}

}  // namespace

const MovementBase& Movements::noMove() { return registered(0); }
const MovementBase& Movements::movieRange() { return registered(1); }
const MovementBase& Movements::linearSpeed() { return registered(3); }

}  // namespace Effect
