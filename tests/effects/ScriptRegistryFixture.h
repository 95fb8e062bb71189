#pragma once
// The effect registry of RegistryFixture with the program's script service and its hooks, for the tests of
// script effects and movements: startScripts() in the set-up, before the registry is built; the tear-down
// drops the registry before the scripts it holds.

#include <optional>

#include "app/ScriptHooks.h"
#include "effect/RegistryFixture.h"
#include "script/ScriptService.h"
#include "system/Singleton.h"

namespace RegistryTest {

class ScriptRegistryFixture : public RegistryFixture {
protected:
    void startScripts() {
        scripts.emplace();
        App::installScriptHooks();
    }
    void TearDown() override {
        registry.reset();
        App::removeScriptHooks();
        scripts.reset();
        RegistryFixture::TearDown();
    }

    std::optional<System::Singleton<Plugin::ScriptService>> scripts;
};

}  // namespace RegistryTest
