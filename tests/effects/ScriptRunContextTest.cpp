// The run context of script filters on both engines: a script that replaces the global obj table fails its
// own run, and the scripts that run after it on the same engine still find their obj.
#include <algorithm>

#include "ScriptApiFixture.h"

namespace {

using ScriptApiTest::ScriptRun;

class ScriptRunContextTest : public ScriptRun {};

TEST_P(ScriptRunContextTest, AScriptThatReplacesObjFailsAloneAndLaterScriptsStillRun) {
    addScript("obj = nil\n");
    addObject(1, small(), L"標準描画", {scriptFilter("obj = 'text'\n")});
    addObject(2, small(), L"標準描画", {scriptFilter("print('after', type(obj), obj.w)\n")});
    // Twice: the runs of the next frame start where this one left the engine.
    for (std::int32_t frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(printed(frame), std::vector<std::string>{"after table 4"});
        const auto failed = std::count_if(warnings.begin(), warnings.end(), [](const std::string& line) {
            return line.find("obj table not defined") != std::string::npos;
        });
        EXPECT_EQ(failed, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptRunContextTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
