// The run context of script filters on both engines: a script that replaces the global obj table fails its
// own run, and the scripts that run after it on the same engine still find their obj; any number a script
// leaves in the placement leaves the frame defined.
#include <algorithm>
#include <cmath>

#include "ScriptApiFixture.h"
#include "effects/ScriptPlugin.h"
#include "render/RenderSection.h"
#include "tests/media/TextFixture.h"

namespace {

using ScriptApiTest::ScriptRun;

class ScriptRunContextTest : public ScriptRun {
protected:
    // The error a movement run of the chunk fails with on this engine, or "none".
    std::string movementError(const char* chunk) {
        const std::shared_ptr<Plugin::ScriptPlugin> engine = Plugin::ScriptPlugin::find(GetParam().c_str());
        const Plugin::ScriptSourceRecord source{L"movement", {}, L"/s", {}, false};
        Render::RenderSection section;
        std::string error = "none";
        try {
            engine->createMovementInstance(source, nullptr, nullptr, nullptr, &section)->executeMovement(chunk);
        } catch (const std::exception& e) {
            error = e.what();
        }
        return error;
    }
};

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

// A movement run has no effect and no target to draw: the effect-only functions say so.
TEST_P(ScriptRunContextTest, AMovementScriptCallingAnEffectOnlyFunctionFails) {
    const std::shared_ptr<Plugin::ScriptPlugin> engine = Plugin::ScriptPlugin::find(GetParam().c_str());
    const Plugin::ScriptSourceRecord source{L"movement", {}, L"/s", {}, false};
    Render::RenderSection section;
    for (const char* chunk :
         {"return obj.getvalue(0)", "return obj.getoption('track_mode', 0)", "return obj.effect()",
          "return obj.load('plane', 2, 2)", "return obj.load('Hello')",
          "obj.pixeloption('get', 'frm') return obj.getpixel()", "return obj.getpixeldata('framebuffer')",
          // Pixels put into the object would read the placement back from obj: a movement has none.
          "obj.putpixeldata('object', io.stdout, 1, 1) return 0"}) {
        SCOPED_TRACE(chunk);
        const std::string error = movementError(chunk);
        EXPECT_NE(error.find("not effect script."), std::string::npos) << error;
    }
    // Measuring a text needs no target.
    TextTest::fonts();
    EXPECT_NO_THROW(engine->createMovementInstance(source, nullptr, nullptr, nullptr, &section)
                        ->executeMovement("return obj.load('textlayout', 'A')"));
}

// Looking up a track of the run's effect is the first thing obj.getvalue does with a track name or number:
// a movement run is refused there, by the effect lookup, before the target is asked for.
TEST_P(ScriptRunContextTest, AMovementScriptReadingATrackIsRefusedByTheEffectLookup) {
    for (const char* chunk : {"return obj.getvalue(0)", "return obj.getvalue('0')", "return obj.getvalue('track.x')"}) {
        SCOPED_TRACE(chunk);
        const std::string error = movementError(chunk);
        EXPECT_NE(error.find("not effect script."), std::string::npos) << error;
        EXPECT_NE(error.find("Plugin::ScriptPluginInstance::getEffect()"), std::string::npos) << error;
    }
}

// The buffer functions need the target's section and a shader of the script's own is looked up in the run's
// effect: a movement run has neither, and each says where it was refused.
TEST_P(ScriptRunContextTest, AMovementScriptReachesNoBufferNorShaderOfItsOwn) {
    const char* target = "Plugin::ScriptPluginInstance::getRenderVideoTarget()";
    const char* effect = "Plugin::ScriptPluginInstance::getEffect()";
    const std::pair<const char*, const char*> cases[] = {
        {"return obj.copybuffer('obj', 'tmp')", target},
        {"obj.clearbuffer('framebuffer') return 0", target},
        {"obj.clearbuffer('cache:a', 2, 2) return 0", target},
        {"obj.pixelshader('fill', 'object') return 0", effect},
        {"obj.computeshader('fill', 'object') return 0", effect},
    };
    for (const auto& [chunk, place] : cases) {
        SCOPED_TRACE(chunk);
        const std::string error = movementError(chunk);
        EXPECT_NE(error.find("not effect script."), std::string::npos) << error;
        EXPECT_NE(error.find(place), std::string::npos) << error;
    }
}

// A movement run has no effect nor target to draw into: obj.drawpoly is refused before it looks at its
// arguments (an empty table, which a filter would reject as no vertex), and obj.draw, which finds no image
// to draw, returns quietly before it asks.
TEST_P(ScriptRunContextTest, AMovementScriptDrawingIsRefusedBeforeItsArgumentsAreRead) {
    const std::shared_ptr<Plugin::ScriptPlugin> engine = Plugin::ScriptPlugin::find(GetParam().c_str());
    const Plugin::ScriptSourceRecord source{L"movement", {}, L"/s", {}, false};
    Render::RenderSection section;
    for (const char* chunk : {"obj.drawpoly({}) return 0", "obj.drawpoly() return 0",
                              "obj.drawpoly(-4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0) return 0"}) {
        SCOPED_TRACE(chunk);
        const std::string error = movementError(chunk);
        EXPECT_NE(error.find("not effect script."), std::string::npos) << error;
    }
    EXPECT_EQ(engine->createMovementInstance(source, nullptr, nullptr, nullptr, &section)
                  ->executeMovement("obj.draw(10, 0, 0, 2) return 7"),
              7);
}

// The rest of the chain applied from a script runs the next script filter nested: it sees its own run
// (its own pixel options), and the outer script gets its own back when the call returns.
TEST_P(ScriptRunContextTest, ANestedRunKeepsItsPixelOptionsToItself) {
    addObject(0, small(), L"標準描画",
              {scriptFilter("obj.pixeloption('type', 'rgb')\nobj.effect()\n"
                            "print('outer', select('#', obj.getpixel(0, 0)))\n"),
               scriptFilter("print('inner before', select('#', obj.getpixel(0, 0)))\n"
                            "obj.pixeloption('type', 'col')\n"
                            "print('inner', select('#', obj.getpixel(0, 0)))\n")});
    // col gives the colour and the alpha, rgb the four channels. Nothing marks the rest of the chain as
    // applied: the inner filter runs once more after the outer one, on its own again.
    EXPECT_EQ(printed(),
              (std::vector<std::string>{"inner before 2", "inner 2", "outer 4", "inner before 2", "inner 2"}));
}

// A value may itself apply the rest of the chain: the inner script's run writes its own variables, and the
// outer script still receives all of its own.
TEST_P(ScriptRunContextTest, AValueThatRunsTheRestOfTheChainLeavesTheOuterScriptItsVariables) {
    addObject(0, small(), L"標準描画",
              {scriptFilter("--track@speed:Speed,0,10,2.5\n--value@v:V,obj.effect()\n--value@w:W,{3}\n"
                            "print('outer', speed, v, w[1])\n"),
               scriptFilter("--track@size:S,0,100,7\nprint('inner', size)\n")});
    EXPECT_EQ(printed(), (std::vector<std::string>{"inner 7", "outer 2.5 nil 3", "inner 7"}));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// A script may leave any number in the placement: no number (0/0) or one beyond every float is drawn
// somewhere or nowhere, but no pixel of the frame becomes undefined.
TEST_P(ScriptRunContextTest, PlacementsOfNoNumberOrBeyondEveryFloatLeaveTheFrameDefined) {
    const char* const cases[] = {"obj.ox = 0/0",        "obj.oz = -1e300",     "obj.rz = 0/0",     "obj.rx = 1e300",
                                 "obj.cx = -math.huge", "obj.zoom = 0/0",      "obj.zoom = 1e300", "obj.sx = 0/0",
                                 "obj.aspect = 0/0",    "obj.aspect = -1e300", "obj.alpha = 0/0",  "obj.alpha = 1e300"};
    std::int32_t start = 0;
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto object = scene().createEmptyObject(0, start, start + 9);
        auto input = std::make_shared<DrawTest::PictureInput>(small());
        inputs.push_back(input);
        object->effects = {input, make(L"標準描画"), scriptFilter(std::string(text) + "\n")};
        refreshLanes();
        const DrawTest::Image frame = renderFrame(start);
        start += 10;
        ASSERT_EQ(frame.width, kWidth);
        std::size_t undefined = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const DrawTest::Px p = DrawTest::pixelOf(frame, x, y);
                undefined += std::count_if(p.begin(), p.end(), [](float v) { return !std::isfinite(v); });
            }
        EXPECT_EQ(undefined, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptRunContextTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
