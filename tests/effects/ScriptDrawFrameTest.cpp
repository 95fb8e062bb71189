// A script filter that draws its object itself, in a whole edit-preview frame on both engines: the object
// is then not drawn a second time by its output, whose anchors are still collected; drawing into a target
// goes through the object's shader output, and an object whose output is not one draws nothing there.
// The two drawing calls of the script API stand in as probes that do what they do to the run.

#include "ScriptApiFixture.h"
#include "effects/ScriptLock.h"
#include "script/LuaBoundary.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

// The target the drawing probe draws into (made on the object thread, read after the frame).
std::unique_ptr<Media::ResourceBuffer> drawTarget;

// As the drawing functions do after drawing the object: the run's draw state is set.
int drew(Lua::lua_State*) {
    Plugin::ScriptLock::globals().currentInstance->drawState = true;
    return 0;
}

// As drawing into a script's target does: the object's image, placed in the middle, into a transparent
// target of its size.
int drawInto(Lua::lua_State*) {
    Plugin::ScriptPluginInstance& run = *Plugin::ScriptLock::globals().currentInstance;
    try {
        if (!run.objectImage) return 0;
        drawTarget = MediaTest::makeBuffer(uniform(run.objectImage->width, run.objectImage->height, {0, 0, 0, 0}));
        run.outputToResource(Render::SectionView::initial(), *drawTarget, run.objectImage.get(), nullptr);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    return 0;
}

// A video output that is not a shader output.
class PlainOutput : public Effect::EffectBase {
public:
    PlainOutput() {
        kind = kOutput;
        media = kVideo;
        subMedia = kVideo;
        name = L"テスト出力";
    }
    std::shared_ptr<EffectBase> newInstance() const override { return nullptr; }
    void outputVideo(Render::RenderSection&, Media::RenderBuffer&, std::unique_ptr<Media::ResourceBuffer>&&) override {}
    void getOutputView(Effect::OutputView& out, Render::RenderSection& section) override { out = section.view; }
};

class ScriptDrawFrameTest : public ScriptApiTest::ScriptRun {
protected:
    void SetUp() override {
        ScriptRun::SetUp();
        std::shared_ptr<Plugin::ScriptPlugin> engine = Plugin::ScriptPlugin::find(GetParam().c_str());
        static const Plugin::ScriptSourceRecord kSource{L"probe", {}, {}, {}, false};
        std::unique_ptr<Plugin::ScriptPluginInstance> run =
            engine->createEffectInstance(kSource, nullptr, nullptr, false);
        auto& lua = static_cast<Plugin::LuaInstance&>(*run);
        for (auto [name, function] : {std::pair{"drew", &drew}, std::pair{"drawInto", &drawInto}}) {
            lua.module().pushcfunction(lua.luaState(), function);
            lua.module().setglobal(lua.luaState(), name);
        }
    }
    void TearDown() override {
        drawTarget.reset();
        ScriptRun::TearDown();
    }
};

TEST_P(ScriptDrawFrameTest, AnObjectTheScriptDrewIsNotDrawnAgainButKeepsItsAnchors) {
    auto object = addObject(0, columns(), L"標準描画", {scriptFilter("obj.ox = 0\n")});
    edit().setFocusObject(object);
    std::size_t drawnAnchors = 0;
    EXPECT_TRUE(
        imagesMatch(previewFrame(drawnAnchors), placedOver(backgroundImage(), columns(), 30, 17), kHalfRelative));
    ASSERT_GT(drawnAnchors, 0u);

    object->effects[2] = scriptFilter("drew()\n");
    refreshLanes();
    std::size_t anchors = 0;
    EXPECT_TRUE(imagesMatch(previewFrame(anchors), backgroundImage(), kHalfRelative));
    EXPECT_EQ(anchors, drawnAnchors);
}

TEST_P(ScriptDrawFrameTest, DrawingIntoATargetGoesThroughTheObjectsShaderOutput) {
    addObject(0, columns(), L"標準描画", {scriptFilter("drawInto()\n")});
    std::size_t anchors = 0;
    // The script did not draw the object itself: the output still draws it into the frame.
    EXPECT_TRUE(imagesMatch(previewFrame(anchors), placedOver(backgroundImage(), columns(), 30, 17), kHalfRelative));
    ASSERT_NE(drawTarget, nullptr);
    EXPECT_TRUE(imagesMatch(MediaTest::readImage(*drawTarget), columns(), kHalfRelative));
}

TEST_P(ScriptDrawFrameTest, AnOutputThatIsNoShaderOutputDrawsNothingAndWarns) {
    auto object = scene().createEmptyObject(0, 0, 99);
    auto input = std::make_shared<PictureInput>(columns());
    inputs.push_back(input);
    object->effects = {input, std::make_shared<PlainOutput>(), scriptFilter("drawInto()\n")};
    refreshLanes();
    ::Test::LogCapture log;
    std::size_t anchors = 0;
    previewFrame(anchors);
    ASSERT_NE(drawTarget, nullptr);
    EXPECT_TRUE(imagesMatch(MediaTest::readImage(*drawTarget), uniform(4, 2, {0, 0, 0, 0}), kHalfRelative));
    EXPECT_EQ(warningsWith(log, "not output shader effect", false), 1u);
}

// The same through the script's own calls: each draw into the temporary buffer warns once and draws
// nothing there; the buffer's pixels stay transparent.
TEST_P(ScriptDrawFrameTest, EachDrawIntoATargetThroughAPlainOutputWarnsOnce) {
    auto object = scene().createEmptyObject(0, 0, 99);
    auto input = std::make_shared<PictureInput>(columns());
    inputs.push_back(input);
    object->effects = {input, std::make_shared<PlainOutput>(),
                       scriptFilter("obj.setoption('drawtarget', 'tempbuffer', 4, 2)\nobj.draw()\n"
                                    "obj.drawpoly(-2, -1, 0, 2, -1, 0, 2, 1, 0, -2, 1, 0)\n"
                                    "obj.copybuffer('obj', 'tmp')\nobj.pixeloption('type', 'rgb')\n"
                                    "print(obj.getpixel(1, 1))\n")};
    refreshLanes();
    ::Test::LogCapture log;
    std::size_t anchors = 0;
    previewFrame(anchors);
    EXPECT_EQ(warningsWith(log, "not output shader effect", false), 2u);
    for (const auto& warning : log.ofType("WARN")) {
        if (warning.message == "not output shader effect") {
            EXPECT_EQ(warning.place, "Plugin::ScriptPluginInstance::outputToResource");
        }
    }
    const auto lines = log.ofType("SCRIPT");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "0 0 0 0");
}

TEST_P(ScriptDrawFrameTest, AFilterObjectAndASceneChangeDrawThroughTheirOwnOutputs) {
    const Px before = {0.75f, 0.25f, 0, 1}, after = {0, 0.25f, 0.75f, 1};
    addBackdrop(0, 9, before);
    addBackdrop(10, 99, after);
    auto filterObject = scene().createEmptyObject(1, 0, 9);
    filterObject->effects = {make(L"フィルタオブジェクト"), scriptFilter("drawInto()\n")};
    auto sceneChange = scene().createEmptyObject(1, 10, 20);
    sceneChange->effects = {script<Effect::SceneChangeScript>("drawInto()\n")};
    refreshLanes();
    ::Test::LogCapture log;
    // The filter object's script gets the frame drawn so far and draws it into the target as it is.
    renderFrame(5);
    ASSERT_NE(drawTarget, nullptr);
    EXPECT_TRUE(imagesMatch(MediaTest::readImage(*drawTarget), uniform(kWidth, kHeight, before), kHalfRelative));
    // The scene change script gets the frame before it.
    drawTarget.reset();
    renderFrame(15);
    ASSERT_NE(drawTarget, nullptr);
    EXPECT_TRUE(imagesMatch(MediaTest::readImage(*drawTarget), uniform(kWidth, kHeight, before), kHalfRelative));
    EXPECT_EQ(warningsWith(log, "not output shader effect", false), 0u);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptDrawFrameTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
