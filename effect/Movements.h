#pragma once
// The built-in movement modes and the lookup of modes by name.
//
// The nine built-in modes exist once per process, in their registration order. The effect registry
// installs its own finder, which also knows the script modes; until then, and in tests, the built-in modes
// answer. While a finder is installed the process-wide references below are the modes it finds, so that
// every item agrees with the registry on a mode's identity (items compare modes by address).
// The finder is installed on the main thread before any file is read; lookups run on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/MovementBase.h"

namespace Effect {

class Movements {
public:
    // 移動無し, 再生範囲, 直線移動, 直線移動(時間制御), 補間移動, 補間移動(時間制御), ランダム移動, 瞬間移動,
    // 移動量指定.
    static const std::vector<std::shared_ptr<MovementBase>>& builtin();

    // The mode of that name, or null: the installed finder's, else a built-in mode.
    static const MovementBase* tryFind(const std::wstring& name);
    // As tryFind; a name that is not registered throws "not found movement.".
    static const MovementBase& find(const std::wstring& name);

    // Finder of the registry (null when the name is not registered); an empty function removes it.
    using Finder = std::function<const MovementBase*(const std::wstring& name)>;
    static void setFinder(Finder finder);

    // The process-wide references: the mode every new number item starts with, the mode the time control
    // gives its time item, and the mode of the media inputs' playback positions (the finder's when one is
    // installed and knows the name, else the built-in instance).
    static const MovementBase& noMove();
    static const MovementBase& linearSpeed();
    static const MovementBase& movieRange();
};

}  // namespace Effect
