/*
 * Tests queue catalogue steps first and then call build(), because registerEffects replays
 * whatever the shared step list holds at the moment it is handed a service. SetUp installs the
 * path variables, the catalogue and the error reporter through static calls, so that state
 * outlives a fixture unless TearDown clears it. A derived fixture runs the base SetUp before its
 * own work and the base TearDown after it.
 */
#pragma once
// A registry built from a catalogue of small declared effects in a temporary program folder, with the
// configuration document in memory and the registration failures collected instead of shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"

namespace RegistryTest {

// Copies share the name and category pointers, so the text must outlive each queued step and
// effect; string literals do.
struct Declaration {
    const wchar_t* name;
    std::uint8_t kind = Effect::EffectBase::kFilter;
    std::uint8_t media = Effect::EffectBase::kVideo;
    std::uint8_t subMedia = Effect::EffectBase::kVideo;
    const wchar_t* category = L"";
    bool filterObjectUsable = false;
};

// An effect with two items whose declaration comes from the test.
class DeclaredEffect : public Effect::EffectBase {
public:
    explicit DeclaredEffect(const Declaration& d) : declaration(d) {
        name = d.name;
        kind = d.kind;
        media = d.media;
        subMedia = d.subMedia;
        menuGroup = d.category;
        filterObjectUsable = d.filterObjectUsable ? 1 : 0;
    }
    std::shared_ptr<Effect::EffectBase> newInstance() const override {
        // Only the declaration is passed on: the new effect has its items as initialised below,
        // not values changed on this one.
        return std::make_shared<DeclaredEffect>(declaration);
    }

    Declaration declaration;
    Effect::EffectItemNumber value{items, L"値", 10, 0, 100, 1};
    Effect::EffectItemCheck flag{items, L"有効", false};
};

// The catalogue functions receive nothing but the service, so the steps live in a static list
// instead of in the fixture. Being inline, the function gives all including sources the same list.
inline std::vector<std::function<void(Effect::EffectService&)>>& catalogueSteps() {
    static std::vector<std::function<void(Effect::EffectService&)>> steps;
    return steps;
}

inline void registerMovements(Effect::EffectService& service) { service.registerBuiltinMovements(); }
inline void registerEffects(Effect::EffectService& service) {
    for (const auto& step : catalogueSteps()) step(service);
}

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(dir.path().wstring(), (dir.path() / "data").wstring());
        Effect::EffectService::setCatalogue({&registerMovements, &registerEffects});
        // The reporter captures this, so TearDown has to replace it before the fixture is
        // destroyed.
        Effect::EffectService::setErrorReporter([this](const std::string& text) { errors.push_back(text); });
        config.emplace();
    }
    void TearDown() override {
        registry.reset();
        config.reset();
        // Without this, the next test in the process would register this test's effects too.
        catalogueSteps().clear();
        Effect::EffectService::setCatalogue({});
        Effect::EffectService::setErrorReporter({});
        System::FileName::clearVariableList();
    }

    // Adds an effect class to the catalogue, in order.
    void declare(const Declaration& d) {
        // Both lambdas copy d, since the step runs after declare has returned and the argument may
        // be a temporary.
        catalogueSteps().push_back([d](Effect::EffectService& service) {
            service.registerEffect(
                [d] { return std::shared_ptr<Effect::EffectBase>(std::make_shared<DeclaredEffect>(d)); },
                "class RegistryTest::DeclaredEffect");
        });
    }
    // Adds a catalogue step of its own.
    void step(std::function<void(Effect::EffectService&)> f) { catalogueSteps().push_back(std::move(f)); }

    Effect::EffectService& build() {
        // A second call builds the new service before destroying the old one, and references
        // returned earlier then dangle.
        registry = std::make_unique<Effect::EffectService>();
        return *registry;
    }

    std::filesystem::path dataFile(const std::string& name) const { return dir.path() / "data" / name; }
    void writeData(const std::string& name, const std::string& bytes) const { dir.write("data/" + name, bytes); }
    // Valid only between SetUp and TearDown, while config holds a value.
    System::IniFile& document() { return config->get(); }

    ::Test::TempDir dir;
    std::vector<std::string> errors;
    std::optional<System::Config::DocumentReference> config;
    std::unique_ptr<Effect::EffectService> registry;
};

}  // namespace RegistryTest
