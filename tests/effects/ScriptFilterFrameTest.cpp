// Script filters drawn in a whole frame on both engines: what the script writes into obj moves the drawn
// object, and a failing script draws nothing of the object with one WARN line per frame.

#include <optional>

#include "DrawingFixture.h"
#include "app/ScriptHooks.h"
#include "effects/ScriptEffectKinds.h"
#include "script/ScriptService.h"
#include "support/LogCapture.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class ScriptFilterFrameTest : public Drawing, public ::testing::WithParamInterface<std::string> {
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
        prototype = std::make_shared<Effect::ScriptFilter>();
        prototype->createCommonResource();
        prototype->setScriptSource({L"Frame", "--script:" + GetParam() + "\n" + text}, L"/s", nullptr, nullptr);
        auto instance = prototype->newInstance();
        instance->shareResource(*prototype);
        return instance;
    }
    std::optional<System::Singleton<Plugin::ScriptService>> scripts;
    std::shared_ptr<Effect::ScriptFilter> prototype;
};

TEST_P(ScriptFilterFrameTest, TheScriptMovesTheObject) {
    addObject(0, columns(), L"標準描画", {scriptFilter("--track0:X,-100,100,5\nobj.ox = obj.ox + obj.track0\n")});
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 35, 17), kHalfRelative));
}

TEST_P(ScriptFilterFrameTest, AFailingScriptDrawsNothingAndWarnsOncePerFrame) {
    addObject(0, columns(), L"標準描画", {scriptFilter("error('broken')\n")});
    ::Test::LogCapture log;
    EXPECT_TRUE(imagesMatch(renderFrame(0), backgroundImage(), kHalfRelative));
    EXPECT_TRUE(imagesMatch(renderFrame(1), backgroundImage(), kHalfRelative));
    std::size_t warnings = 0;
    for (const auto& entry : log.ofType("WARN"))
        if (entry.message.find("script exception: ") != std::string::npos &&
            entry.message.find("broken") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 2u);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptFilterFrameTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
