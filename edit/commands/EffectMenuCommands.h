#pragma once
// Edit::EffectMenuCommands: the edit commands behind the effect registry's menu entries. The registry sits
// below the edit model, so its entries (add an object of this effect, set this effect into an object,
// load this alias) reach the commands through functions that the edit service installs while it exists.
// Main thread only.

namespace Edit {

class EffectMenuCommands {
public:
    // Installs the commands into Effect::EffectMenuDefine; remove() takes them out again.
    static void install();
    static void remove();
};

}  // namespace Edit
