#pragma once
// A fixture for tests of the edit model with the program's own effects: the effect catalogue installed,
// the path variables on a fresh folder, the configuration document, the effect service and the edit
// services, released in the reverse order.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "EditTestSupport.h"
#include "effect/EffectService.h"
#include "effects/EffectCatalogue.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace EditTest {

class BuiltinFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(wide(dir.path()), wide(dir.path() / "data"));
        Effect::EffectCatalogue::install();
        config.emplace();
        effects.emplace();
        services.emplace();
    }
    void TearDown() override {
        services.reset();
        effects.reset();
        config.reset();
        Effect::EffectService::setCatalogue({});
        System::FileName::clearVariableList();
    }
    static std::wstring wide(const std::filesystem::path& path) { return System::utf8ToWide(path.string()); }

    ::Test::TempDir dir;
    std::optional<System::Config::DocumentReference> config;
    std::optional<Effect::EffectService> effects;
    std::optional<Services> services;
};

}  // namespace EditTest
