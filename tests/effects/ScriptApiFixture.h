#pragma once
// Script effects run the way the program runs them: the engines the app installs, script effects of the
// registry's own kinds on objects of a small scene, frames rendered through the video worker. ScriptFrame
// is the set-up alone; ScriptRun adds the engine under test (the parameter) and the script filter runs
// whose scripts report what they saw with print, which the capture collects as SCRIPT lines.

#include <optional>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "app/ScriptHooks.h"
#include "effects/ScriptEffectKinds.h"
#include "script/ScriptService.h"
#include "support/LogCapture.h"

namespace ScriptApiTest {

class ScriptFrame : public DrawTest::Drawing {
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

    // An instance of a script effect of the kind, named name, running text.
    template <typename Kind>
    std::shared_ptr<Effect::EffectBase> scriptEffect(const std::wstring& name, const std::string& text) {
        auto prototype = std::make_shared<Kind>();
        prototype->createCommonResource();
        prototype->setScriptSource({name, text}, L"/s", nullptr, nullptr);
        prototypes.push_back(prototype);
        auto instance = prototype->newInstance();
        instance->shareResource(*prototype);
        return instance;
    }

    // A picture filling the frame on layer 0 over the frames.
    void addBackdrop(std::int32_t start, std::int32_t end, const DrawTest::Px& colour) {
        auto object = scene().createEmptyObject(0, start, end);
        auto input = std::make_shared<DrawTest::PictureInput>(DrawTest::uniform(kWidth, kHeight, colour));
        inputs.push_back(input);
        object->effects = {input, make(L"標準描画")};
    }

    // The edit-preview frame (with the anchors of its objects) and the number of its anchors.
    DrawTest::Image previewFrame(std::size_t& anchors, std::int32_t frame = 0) {
        DrawTest::Image image;
        render->video().requestRenderingFrame(Render::kTaskEditPreview, scene().id, frame,
                                              [&](std::int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList& list) {
                                                  image = DrawTest::readBack(buffer);
                                                  anchors = list.size();
                                              });
        render->video().flush();
        return image;
    }

    // The WARN lines holding text; with scriptException only those of a failed run.
    static std::size_t warningsWith(const ::Test::LogCapture& log, const char* text, bool scriptException = true) {
        std::size_t n = 0;
        for (const auto& entry : log.ofType("WARN"))
            if ((!scriptException || entry.message.find("script exception: ") != std::string::npos) &&
                entry.message.find(text) != std::string::npos)
                ++n;
        return n;
    }

    std::optional<System::Singleton<Plugin::ScriptService>> scripts;
    std::vector<std::shared_ptr<Effect::ScriptEffect>> prototypes;
};

class ScriptRun : public ScriptFrame, public ::testing::WithParamInterface<std::string> {
protected:
    // A script effect of the kind on the engine under test.
    template <typename Kind = Effect::ScriptFilter>
    std::shared_ptr<Effect::EffectBase> script(const std::string& text) {
        return scriptEffect<Kind>(L"Api", "--script:" + GetParam() + "\n" + text);
    }
    std::shared_ptr<Effect::EffectBase> scriptFilter(const std::string& text) { return script(text); }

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

    std::vector<std::string> warnings;
    std::vector<std::string> levels;
    DrawTest::Image lastFrame;
};

}  // namespace ScriptApiTest
