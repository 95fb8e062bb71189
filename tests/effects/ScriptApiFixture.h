#pragma once
// A script filter run the way the program runs it: the engines the app installs, a script filter from the
// registry's own kind on an object of a small scene, one frame rendered through the video worker. Scripts
// report what they saw with print, which the capture collects as SCRIPT lines.

#include <optional>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "app/ScriptHooks.h"
#include "effects/ScriptEffectKinds.h"
#include "script/ScriptService.h"
#include "support/LogCapture.h"

namespace ScriptApiTest {

class ScriptRun : public DrawTest::Drawing, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        scripts.emplace();
        App::installScriptHooks();
        Drawing::SetUp();
    }
    void TearDown() override {
        Drawing::TearDown();
        App::removeScriptHooks();
        scripts.reset();
    }

    std::shared_ptr<Effect::EffectBase> scriptFilter(const std::string& text) {
        auto prototype = std::make_shared<Effect::ScriptFilter>();
        prototype->createCommonResource();
        prototype->setScriptSource({L"Api", "--script:" + GetParam() + "\n" + text}, L"/s", nullptr, nullptr);
        prototypes.push_back(prototype);
        auto instance = prototype->newInstance();
        instance->shareResource(*prototype);
        return instance;
    }

    // The object on layer 0 holding the script as its only filter.
    std::shared_ptr<Edit::Object> addScript(const std::string& text, const DrawTest::Image& image = small()) {
        return addObject(0, image, L"標準描画", {scriptFilter(text)});
    }

    // The SCRIPT lines of the frame (and the WARN lines, when a run failed, in warnings).
    std::vector<std::string> printed(std::int32_t frame = 0) {
        ::Test::LogCapture log;
        lastFrame = renderFrame(frame);
        std::vector<std::string> lines;
        for (const auto& entry : log.ofType("SCRIPT")) lines.push_back(entry.message);
        warnings.clear();
        for (const auto& entry : log.ofType("WARN")) warnings.push_back(entry.message);
        levels.clear();
        for (const auto& entry : log.entries()) levels.push_back(entry.type);
        return lines;
    }

    // One script on a fresh object, its printed lines.
    std::vector<std::string> run(const std::string& text, std::int32_t frame = 0) {
        addScript(text);
        return printed(frame);
    }

    static DrawTest::Image small() { return DrawTest::uniform(4, 4, {1, 0, 0, 1}); }

    std::optional<System::Singleton<Plugin::ScriptService>> scripts;
    std::vector<std::shared_ptr<Effect::ScriptFilter>> prototypes;
    std::vector<std::string> warnings;
    std::vector<std::string> levels;
    DrawTest::Image lastFrame;
};

}  // namespace ScriptApiTest
