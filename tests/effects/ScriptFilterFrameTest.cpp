// Script filters drawn in a whole frame on both engines: what the script writes into obj moves the drawn
// object, two objects of one script each run it on their own image, and a failing script draws nothing of
// the object with one WARN line per frame.

#include "ScriptApiFixture.h"
#include "effects/ScriptEdit.h"
#include "system/Utf8.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class ScriptFilterFrameTest : public ScriptApiTest::ScriptRun {};

TEST_P(ScriptFilterFrameTest, TheScriptMovesTheObject) {
    addObject(0, columns(), L"標準描画", {scriptFilter("--track0:X,-100,100,5\nobj.ox = obj.ox + obj.track0\n")});
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), columns(), 35, 17), kHalfRelative));
}

// Both instances share the prototype's script, but each run sees its own object's image and track: the
// move is the track times the image's width (4 × 5 for the columns, 2 × −5 for the square).
TEST_P(ScriptFilterFrameTest, TwoObjectsOfOneScriptRunOnTheirOwnImages) {
    auto first = std::static_pointer_cast<Effect::ScriptEffect>(
        scriptFilter("--track0:X,-100,100,0\nobj.ox = obj.ox + obj.track0 * obj.w\n"));
    const std::shared_ptr<Effect::ScriptEffect>& prototype = prototypes.back();
    auto second = std::static_pointer_cast<Effect::ScriptEffect>(prototype->newInstance());
    second->shareResource(*prototype);
    ASSERT_EQ(second->resource, first->resource);
    first->getTrackItem(0)->setValue(5, 0);
    second->getTrackItem(0)->setValue(-5, 0);
    const Image square = uniform(2, 2, {0, 0, 1, 1});
    addObject(0, columns(), L"標準描画", {first});
    addObject(1, square, L"標準描画", {second});
    const Image expected = placedOver(placedOver(backgroundImage(), columns(), 30 + 20, 17), square, 31 - 10, 17);
    EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
}

TEST_P(ScriptFilterFrameTest, AFailingScriptDrawsNothingAndWarnsOncePerFrame) {
    addObject(0, columns(), L"標準描画", {scriptFilter("error('broken')\n")});
    ::Test::LogCapture log;
    EXPECT_TRUE(imagesMatch(renderFrame(0), backgroundImage(), kHalfRelative));
    EXPECT_TRUE(imagesMatch(renderFrame(1), backgroundImage(), kHalfRelative));
    EXPECT_EQ(warningsWith(log, "broken"), 2u);
    for (const auto& entry : log.ofType("WARN")) {
        EXPECT_EQ(entry.place, "Effect::ScriptFilter::filterVideo");
        EXPECT_EQ(entry.message.rfind("script exception: ", 0), 0u) << entry.message;
    }
}

// The script control runs its item's text as it stands at each frame, as UTF-8: a text changed between
// frames takes effect at the next one, and a failing text leaves the object out with one warning under the
// control's own place.
class ScriptControlFrameTest : public ScriptApiTest::ScriptFrame {};

TEST_F(ScriptControlFrameTest, EachFrameRunsTheTextAsItStandsThen) {
    auto control = make(L"スクリプト制御");
    ASSERT_NE(control, nullptr);
    auto& text = static_cast<Effect::ScriptEdit&>(*control).script.text;
    addObject(0, columns(), L"標準描画", {control});
    struct Step {
        const wchar_t* text;
        int left;  // where the columns are drawn; -1: not drawn
        const char* warning;
    };
    // "あい" is six bytes in UTF-8, so the length moves the object by six.
    for (const Step& step : {Step{L"obj.ox = obj.ox + 5", 35, nullptr}, Step{L"obj.ox = obj.ox + #'あい'", 36, nullptr},
                             Step{L"error('壊れた')", -1, "壊れた"}, Step{L"", 30, nullptr}}) {
        SCOPED_TRACE(System::wideToUtf8(step.text));
        text = step.text;
        ::Test::LogCapture log;
        const Image frame = renderFrame(1);
        const Image expected =
            step.left < 0 ? backgroundImage() : placedOver(backgroundImage(), columns(), step.left, 17);
        EXPECT_TRUE(imagesMatch(frame, expected, kHalfRelative));
        const auto warned = log.ofType("WARN");
        if (!step.warning) {
            EXPECT_TRUE(warned.empty());
            continue;
        }
        ASSERT_EQ(warned.size(), 1u);
        EXPECT_EQ(warned[0].place, "Effect::ScriptEdit::filterVideo");
        EXPECT_EQ(warned[0].message.rfind("script exception: ", 0), 0u) << warned[0].message;
        EXPECT_NE(warned[0].message.find(step.warning), std::string::npos) << warned[0].message;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptFilterFrameTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
