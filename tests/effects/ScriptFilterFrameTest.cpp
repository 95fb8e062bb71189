// Script filters drawn in a whole frame on both engines: what the script writes into obj moves the drawn
// object, and a failing script draws nothing of the object with one WARN line per frame.

#include "ScriptApiFixture.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class ScriptFilterFrameTest : public ScriptApiTest::ScriptRun {};

TEST_P(ScriptFilterFrameTest, TheScriptMovesTheObject) {
    addObject(0, columns(), L"標準描画", {scriptFilter("--track0:X,-100,100,5\nobj.ox = obj.ox + obj.track0\n")});
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 35, 17), kHalfRelative));
}

TEST_P(ScriptFilterFrameTest, AFailingScriptDrawsNothingAndWarnsOncePerFrame) {
    addObject(0, columns(), L"標準描画", {scriptFilter("error('broken')\n")});
    ::Test::LogCapture log;
    EXPECT_TRUE(imagesMatch(renderFrame(0), backgroundImage(), kHalfRelative));
    EXPECT_TRUE(imagesMatch(renderFrame(1), backgroundImage(), kHalfRelative));
    EXPECT_EQ(warningsWith(log, "broken"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptFilterFrameTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
