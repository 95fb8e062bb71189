// obj.setoption and obj.getoption of a script filter on both engines: blend numbers and names as the
// object is drawn, culling (flat and under a camera) and billboard, samplers, the draw target's buffer, unknown names,
// the questions a run asks about its tracks, sections, neighbours, camera and preview handles, and the
// options a movement run, which has no target and no effect, may use.

#include "ScriptApiFixture.h"
#include "effect/Movements.h"
#include "effects/AnchorEffects.h"
#include "render/AnchorList.h"

namespace {

using DrawTest::pixelOf;
using DrawTest::Px;
using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptOptionApiTest : public ScriptRun {};

TEST_P(ScriptOptionApiTest, BlendNamesAndNumbersReachTheDrawnObject) {
    // Add over the background: red + background, clamped by the frame's format only where it is stored. The
    // mode by its name, as a number and as a number given as a text.
    for (const char* script : {"obj.setoption('blend', 'add')\n", "obj.setoption('blend', 1)\n",
                               "obj.setoption('blend', '1')\n", "obj.setoption('blend', ' 0x1 ')\n"}) {
        SCOPED_TRACE(script);
        auto object = addScript(script);
        EXPECT_TRUE(printed().empty());
        EXPECT_TRUE(warnings.empty()) << warnings.front();
        const Px got = pixelOf(lastFrame, 31, 17);
        EXPECT_NEAR(got[0], 1.0f + background[0], 0.02f);
        EXPECT_NEAR(got[1], background[1], 0.02f);
        scene().detachObject(*object);
        refreshLanes();
    }
}

// A blend number past either end of the modes draws as the mode at that end. The last mode adds alpha too,
// which only drawing into an image shows: a half-transparent object drawn twice into the temporary buffer
// is opaque with it and three quarters opaque with normal drawing.
TEST_P(ScriptOptionApiTest, BlendNumbersOutsideTheModesDrawAsTheNearestEnd) {
    const Lines lines =
        run("for _, mode in ipairs({0, 30, 45, 1e12, -1, -1e12}) do\n"
            "  obj.setoption('drawtarget', 'tmp', 4, 4)\n"
            "  obj.setoption('blend', 0)\n"
            "  obj.draw(0, 0, 0, 1, 0.5)\n"
            "  obj.setoption('blend', mode)\n"
            "  obj.draw(0, 0, 0, 1, 0.5)\n"
            "  obj.setoption('drawtarget', 'frm')\n"
            "  obj.setoption('blend', 0)\n"
            "  obj.copybuffer('cache:keep', 'obj')\n"
            "  obj.copybuffer('obj', 'tmp')\n"
            "  local _, a = obj.getpixel(1, 1)\n"
            "  print(string.format('%.2f', a))\n"
            "  obj.copybuffer('obj', 'cache:keep')\n"
            "end\n");
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(lines, (Lines{"0.75", "1.00", "1.00", "1.00", "0.75", "0.75"}));
}

// Both outputs keep the mode a script set while their own 合成モード is 通常; any other choice there wins.
TEST_P(ScriptOptionApiTest, AnOutputsOwnBlendModeReplacesTheScriptsUnlessNormal) {
    for (const wchar_t* output : {L"標準描画", L"基本出力"}) {
        for (const int chosen : {0, 3}) {
            SCOPED_TRACE(testing::Message() << System::wideToUtf8(output) << " 合成モード " << chosen);
            auto object = addObject(0, small(), output, {scriptFilter("obj.setoption('blend', 'add')\n")});
            setBlend(*object, chosen);
            EXPECT_TRUE(printed().empty());
            const Px got = pixelOf(lastFrame, 31, 17);
            // 加算: red + background; 乗算: red × background.
            EXPECT_NEAR(got[0], chosen == 0 ? 1.0f + background[0] : background[0], 0.02f);
            EXPECT_NEAR(got[1], chosen == 0 ? background[1] : 0.0f, 0.02f);
            scene().detachObject(*object);
            refreshLanes();
        }
    }
}

TEST_P(ScriptOptionApiTest, SettingsCheckTheirValues) {
    const Lines lines =
        run("local function fails(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or e end\n"
            "print(fails(obj.setoption, 'blend', 45), fails(obj.setoption, 'blend', -1), "
            "fails(obj.setoption, 'blend', 15), fails(obj.setoption, 'blend', 0/0), "
            "fails(obj.setoption, 'blend', '15'))\n"
            "print(fails(obj.setoption, 'blend', 'Add'))\n"
            "print(fails(obj.setoption, 'sampler', 'dot'), fails(obj.setoption, 'sampler'))\n"
            "print(fails(obj.setoption, 'sampler', 'nearest'))\n"
            "print(fails(obj.setoption, 'drawtarget', 'elsewhere'))\n"
            "obj.setoption('drawtarget', 'tmp')\n"
            "print(obj.copybuffer('obj', 'tmp'))\n"
            "obj.setoption('drawtarget', 'tmp', 20, 10)\n"
            "print(obj.copybuffer('obj', 'tmp'), obj.w, obj.h, obj.getpixel(0, 0))\n"
            "obj.setoption('drawtarget', 'frm')\n"
            "obj.setoption('antialias', 1)\n"
            "obj.setoption('shadow', 1)\n"
            "obj.setoption('Shadow', 1)\n"
            "print(fails(obj.setoption, 'camera_param', {x = 1}), fails(obj.getoption, 'camera_param'))\n"
            "print(obj.getoption('camera_mode'), obj.getoption('multi_object'), obj.getoption('section_num'))\n"
            "print(obj.getoption('gui'), fails(obj.getoption, 'nothing'))\n"
            "obj.setoption('drawtarget', 'tmp', '8', '4')\n"
            "print(obj.copybuffer('obj', 'tmp'), obj.w, obj.h, obj.getoption('script_name', 0/0))\n");
    const Lines expected = {"ok ok ok ok ok",
                            "invalid blend type",
                            "ok ok",
                            "invalid shader sampler type",
                            "invalid drawtarget type",
                            "false",
                            "true 20 10 0 0",
                            "invalid set option name=Shadow",
                            "no camera control no camera control",
                            "false false 1",
                            "false invalid get option name",
                            "true 8 4 Api"};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << i << ": " << lines[i];
}

TEST_P(ScriptOptionApiTest, TracksAndNeighbours) {
    // The object's list: a script input, the output, the asking filter, a disabled filter, a last one.
    const auto named = [this](const wchar_t* name, const std::string& text) {
        return scriptEffect<Effect::ScriptFilter>(name, "--script:" + GetParam() + "\n" + text);
    };
    auto asking = named(L"Api",
                        "--track0:A,0,100,1\n--track1:B,0,100,1\n"
                        "print(obj.getoption('track_mode', 0), obj.getoption('track_mode', '1'))\n"
                        "print(pcall(obj.getoption, 'track_mode', 'x'))\n"
                        "local names = {}\n"
                        "for _, at in ipairs({{0}, {-1}, {-2}, {-3}, {1}, {1, true}, {2}, {2, true}, {-1, true}}) do\n"
                        "  names[#names + 1] = obj.getoption('script_name', at[1], at[2])\n"
                        "end\n"
                        "print(table.concat(names, '|'))\n");
    auto object = scene().createEmptyObject(0, 0, 99);
    object->effects = {
        scriptEffect<Effect::ScriptInput>(L"Source", "--script:" + GetParam() + "\nobj.load('plane', 4, 4)\n"),
        make(L"標準描画"), asking, named(L"Next", "x = 1\n"), named(L"Last", "y = 1\n")};
    object->effects[3]->disable = 1;
    for (Effect::EffectItem* item : asking->items)
        if (item->name == L"B")
            dynamic_cast<Effect::EffectItemNumber&>(*item).setMovement(Effect::Movements::find(L"直線移動"),
                                                                       object->getObjectFrames());
    refreshLanes();
    const Lines lines = printed();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "0 直線移動");
    EXPECT_NE(lines[1].find("invalid track name"), std::string::npos) << lines[1];
    // Neither the output nor a script input is a script filter; walking off either end gives "" as well.
    EXPECT_EQ(lines[2], "Api||||Next|Last|Last||");
}

// The sampler reaches the object's own drawing: two pixels, red and blue, zoomed eightfold meet at a sharp
// edge with "dot" and blend with the output's default, which the option without a value restores.
TEST_P(ScriptOptionApiTest, TheSamplerReachesTheDrawnObject) {
    const DrawTest::Image pair = DrawTest::picture(2, 1, [](std::uint32_t x, std::uint32_t) {
        return x == 0 ? Px{1, 0, 0, 1} : Px{0, 0, 1, 1};
    });
    const struct {
        const char* script;
        bool sharp;
    } cases[] = {{"", false},
                 {"obj.setoption('sampler', 'dot')\n", true},
                 {"obj.setoption('sampler', 'dot')\nobj.setoption('sampler')\n", false},
                 {"obj.setoption('sampler', 'dot')\nobj.setoption('sampler', '')\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto object = addScript(std::string("obj.zoom = 8\n") + c.script, pair);
        EXPECT_TRUE(printed().empty());
        // Just left of the middle of the 16 pixels wide copy: red only when sampled at the nearest texel.
        const Px got = pixelOf(lastFrame, 31, 18);
        EXPECT_LT(got[1], 0.05f) << "the object covers the pixel";
        EXPECT_NEAR(got[0], c.sharp ? 1.0f : 0.54f, c.sharp ? 0.02f : 0.15f);
        scene().detachObject(*object);
        refreshLanes();
    }
}

// Culling reaches the flat drawing and the drawing under a camera alike; facing the camera only the latter.
TEST_P(ScriptOptionApiTest, CullingAndBillboardReachTheDrawing) {
    // No camera; a camera looking along +Z; one looking along -X from the right.
    enum class Seen { Flat, Front, Side };
    struct Case {
        const char* name;
        const char* script;
        double turnY;
        Seen seen;
        bool drawn;
    };
    // The flat cases come first: the camera is added for the others.
    const Case cases[] = {
        {"flat, front face, culled back faces", "obj.setoption('culling', 1)\n", 0, Seen::Flat, true},
        {"flat, back face, culled", "obj.setoption('culling', 1)\n", 180, Seen::Flat, false},
        {"flat, back face, not culled", "obj.setoption('culling', 0)\n", 180, Seen::Flat, true},
        {"front face, culled back faces", "obj.setoption('culling', 1)\n", 0, Seen::Front, true},
        {"back face, culled", "obj.setoption('culling', 1)\n", 180, Seen::Front, false},
        {"back face, not culled", "obj.setoption('culling', 0)\n", 180, Seen::Front, true},
        {"back face, a fraction is the integer 0", "obj.setoption('culling', 0.5)\n", 180, Seen::Front, true},
        // Seen from the side it shows nothing, unless it faces the camera.
        {"edge on", "", 0, Seen::Side, false},
        {"edge on, facing the camera", "obj.setoption('billboard', 3)\n", 0, Seen::Side, true},
    };
    std::shared_ptr<Edit::Object> camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.seen != Seen::Flat && !camera) {
            camera = scene().createEmptyObject(0, 0, 99);
            camera->effects.push_back(make(L"カメラ制御"));
        }
        if (camera) {
            setNumber(*camera, L"X", c.seen == Seen::Side ? 1024 : 0, 0);
            setNumber(*camera, L"Z", c.seen == Seen::Side ? 0 : -1024, 0);
        }
        auto object = addObject(1, DrawTest::uniform(8, 8, {1, 0, 0, 1}), L"標準描画", {scriptFilter(c.script)});
        setNumber(*object, L"Y軸回転", c.turnY);
        printed();
        EXPECT_NEAR(pixelOf(lastFrame, 32, 18)[0], c.drawn ? 1 : background[0], 2e-3);
        scene().detachObject(*object);
        refreshLanes();
    }
}

// Handles are shown for the effect only in an editing-preview frame, on the focused object, while the
// effect is not display-locked.
TEST_P(ScriptOptionApiTest, GuiIsTrueOnlyWhileTheEffectsHandlesAreShown) {
    auto filter = scriptFilter("print(obj.getoption('gui'))\n");
    auto object = addObject(0, small(), L"標準描画", {filter});
    auto other = addObject(1, small());
    struct Case {
        const char* name;
        bool preview;
        bool focused;
        bool locked;
        const char* shown;
    };
    const Case cases[] = {{"shown", true, true, false, "true"},
                          {"another object focused", true, false, false, "false"},
                          {"display-locked", true, true, true, "false"},
                          {"not an editing preview", false, true, false, "false"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().setFocusObjectValue(c.focused ? object : other);
        filter->displayLock = c.locked ? 1 : 0;
        Lines lines;
        if (c.preview) {
            ::Test::LogCapture log;
            std::size_t anchors = 0;
            previewFrame(anchors);
            for (const auto& entry : log.ofType("SCRIPT")) lines.push_back(entry.message);
        } else {
            lines = printed();
        }
        EXPECT_EQ(lines, Lines{c.shown});
    }
    scene().setFocusObjectValue(nullptr);
}

TEST_P(ScriptOptionApiTest, AnObjectFacingTheCameraHasAPointForAnchor) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    refreshLanes();
    // The kind of the focused object's own anchor in an editing-preview frame.
    auto objectAnchorKind = [this](const char* script) {
        auto object = addObject(1, DrawTest::uniform(8, 8, {1, 0, 0, 1}), L"標準描画", {scriptFilter(script)});
        scene().setFocusObjectValue(object);
        std::uint32_t kind = 0;
        render->video().requestRenderingFrame(Render::kTaskEditPreview, scene().id, 0,
                                              [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) {
                                                  for (const auto& item : list.items)
                                                      if (item.object == object && item.index == Anchor::kObjectIndex)
                                                          kind = item.kind;
                                              });
        render->video().flush();
        scene().setFocusObjectValue(nullptr);
        scene().detachObject(*object);
        refreshLanes();
        return kind;
    };
    EXPECT_EQ(objectAnchorKind(""), Anchor::AnchorKind::kPolygon) << "the outline of its size";
    EXPECT_EQ(objectAnchorKind("obj.setoption('billboard', 3)\n"), Anchor::AnchorKind::kObjectPoint);
}

// focus_mode decides the anchors of the object the setting window shows: its outline with corner handles
// by default, a point without handles for "fixed_size", the outline without handles for "no_resize".
TEST_P(ScriptOptionApiTest, FocusModeDecidesTheOutlineAndTheCornerHandles) {
    struct Case {
        const char* script;
        std::uint32_t kind;
        std::size_t corners;
    };
    const Case cases[] = {{"", Anchor::AnchorKind::kPolygon, 4},
                          {"obj.setoption('focus_mode', 'fixed_size')\n", Anchor::AnchorKind::kObjectPoint, 0},
                          {"obj.setoption('focus_mode', 'no_resize')\n", Anchor::AnchorKind::kPolygon, 0},
                          {"obj.setoption('focus_mode', 'other')\n", Anchor::AnchorKind::kPolygon, 4}};
    const auto shown = Effect::AnchorEffects::settingWindowTarget;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto object = addObject(1, DrawTest::uniform(8, 8, {1, 0, 0, 1}), L"標準描画", {scriptFilter(c.script)});
        scene().setFocusObjectValue(object);
        Effect::AnchorEffects::settingWindowTarget = [object] {
            return Effect::AnchorEffects::SettingWindowTarget{object, 0, false};
        };
        std::uint32_t kind = 0;
        std::size_t corners = 0;
        render->video().requestRenderingFrame(Render::kTaskEditPreview, scene().id, 0,
                                              [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) {
                                                  for (const auto& item : list.items) {
                                                      if (item.object != object) continue;
                                                      if (item.index == Anchor::kObjectIndex) kind = item.kind;
                                                      if (item.flags & Anchor::AnchorFlag::kResizeHandle) ++corners;
                                                  }
                                              });
        render->video().flush();
        Effect::AnchorEffects::settingWindowTarget = shown;
        scene().setFocusObjectValue(nullptr);
        scene().detachObject(*object);
        refreshLanes();
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(corners, c.corners);
    }
}

// A movement run has no target to draw on and no effect: the options that change or ask about the drawing
// say so, naming what is missing, while the run's own switches and the names that need neither still work.
TEST_P(ScriptOptionApiTest, AMovementRunHasOnlyTheOptionsThatNeedNoTarget) {
    const std::shared_ptr<Plugin::ScriptPlugin> engine = Plugin::ScriptPlugin::find(GetParam().c_str());
    const Plugin::ScriptSourceRecord source{L"movement", {}, L"/s", {}, false};
    Render::RenderSection section;
    const auto failure = [&](const std::string& chunk) {
        try {
            engine->createMovementInstance(source, nullptr, nullptr, nullptr, &section)->executeMovement(chunk);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const std::string target = "Plugin::ScriptPluginInstance::getRenderVideoTarget()";
    const std::string effect = "Plugin::ScriptPluginInstance::getEffect()";
    const struct {
        const char* chunk;
        const std::string& place;
    } refused[] = {
        {"obj.setoption('focus_mode', 'fixed_size')", target},
        {"obj.setoption('focus_mode', 'no_resize')", target},
        {"obj.setoption('drawtarget', 'tmp')", target},
        {"obj.setoption('sampler')", target},
        {"obj.setoption('blend', 1)", target},
        {"obj.setoption('culling', 1)", target},
        {"obj.setoption('billboard', 1)", target},
        {"obj.setoption('camera_param', {})", target},
        {"return obj.getoption('multi_object')", target},
        {"return obj.getoption('camera_mode')", target},
        {"return obj.getoption('camera_param')", target},
        {"return obj.getoption('gui')", target},
        {"return obj.getoption('track_mode', 0)", effect},
        {"return obj.getoption('script_name')", effect},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.chunk);
        const std::string error = failure(c.chunk);
        EXPECT_NE(error.find("not effect script."), std::string::npos) << error;
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
    }
    ::Test::LogCapture log;
    for (const char* chunk : {"obj.setoption('draw_state', true)", "obj.setoption('drawtarget', 'frm')",
                              "obj.setoption('focus_mode', 'other')", "obj.setoption('antialias', 1)",
                              "obj.setoption('unknown', 1)", "return obj.getoption('section_num')"}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(failure(chunk), "");
    }
    const auto lines = log.ofType("SCRIPT");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "invalid set option name=unknown");
    EXPECT_EQ(lines[0].place, "movement");
}

// The camera block is read from a table: a call that gives none fails as indexing that value in the script
// does, and the camera stays as it was.
TEST_P(ScriptOptionApiTest, CameraParamWithoutATableFailsAsIndexingIt) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    refreshLanes();
    addObject(1, small(), L"標準描画",
              {scriptFilter("print(select(2, pcall(obj.setoption, 'camera_param')))\n"
                            "print(select(2, pcall(obj.setoption, 'camera_param', nil)))\n"
                            "print(select(2, pcall(obj.setoption, 'camera_param', 5)))\n"
                            "print(obj.getoption('camera_param').z)\n")});
    EXPECT_EQ(printed(), (Lines{"attempt to index a nil value", "attempt to index a nil value",
                                "attempt to index a number value", "-1024"}));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptOptionApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
