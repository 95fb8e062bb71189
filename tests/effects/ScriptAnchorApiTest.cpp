// obj.setanchor of a script filter on both engines: the counts of its sources, the values it writes back
// into the script's table, and the anchors and paths it adds for the focused object of an editing-preview
// frame (none for any other object or frame).

#include "ScriptApiFixture.h"
#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "effects/ScriptEffect.h"
#include "render/AnchorList.h"

namespace {

using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptAnchorApiTest : public ScriptRun {
protected:
    // A frame rendered for the editing preview, with the anchors it collected.
    Lines previewFrame(std::size_t& anchors, std::size_t& paths, std::size_t& points) {
        ::Test::LogCapture log;
        render->video().requestRenderingFrame(Render::kTaskEditPreview, scene().id, 0,
                                              [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) {
                                                  anchors = list.size();
                                                  paths = points = 0;
                                                  for (const auto& item : list.items) {
                                                      if (item.kind == 11) ++paths;
                                                      if (item.shared) ++points;
                                                  }
                                              });
        render->video().flush();
        Lines lines;
        for (const auto& entry : log.ofType("SCRIPT")) lines.push_back(entry.message);
        return lines;
    }
};

const char* kScript =
    "--track0:X,-100,100,0\n--track1:Y,-100,100,0\n--value@pos:Pos,{1,2}\n"
    "_G.pos = {}\n"  // the global of the value item's name (the item itself is a local of the run)
    "print(obj.setanchor('pos', 3), #_G.pos)\n"
    "print(obj.setanchor('track', 99))\n"
    "print(obj.setanchor('pos', 0))\n"
    "print(obj.setanchor('grid', 9, 'mesh', 3, 3))\n"
    "print(obj.setanchor('track', 5, 'xyz'))\n";  // track2 is missing: it counts no points, adds zeros

TEST_P(ScriptAnchorApiTest, CountsWithoutCollectingAnchors) {
    // Not the focused object and not an editing-preview frame: counts only, the table left alone.
    EXPECT_EQ(run(kScript), (Lines{"3 0", "1", "0", "9", "1"}));
}

TEST_P(ScriptAnchorApiTest, TheFocusedObjectGetsAnchorsAndPaths) {
    auto object = addScript(kScript);
    scene().setFocusObjectValue(object);
    std::size_t anchors = 0, paths = 0, points = 0;
    const Lines lines = previewFrame(anchors, paths, points);
    // The value item holds two numbers: filled with zeros to six and written into the table.
    EXPECT_EQ(lines, (Lines{"3 6", "1", "0", "9", "1"}));
    // 3 + 1 (the track bars hold one point each) + 9 + 1 point anchors; the 3 × 3 grid joins each point to its
    // left and upper neighbour: 12 paths.
    EXPECT_EQ(points, 14u);
    EXPECT_GE(paths, 12u);
    EXPECT_GE(anchors, points + paths);
}

// Counts and option numbers far out of range hold at the 32-bit limits, NaN reads as 0 (a count of 0 with a
// name returns at once); counts beyond what a preview can show collect no anchors, and the call ends.
TEST_P(ScriptAnchorApiTest, NumbersFarOutOfRangeSaturate) {
    const char* script =
        "--value@pos:Pos,{1,2}\n"
        "print(obj.setanchor('pos', 1e300), obj.setanchor('pos', -math.huge), obj.setanchor('pos', 0/0))\n"
        "print(obj.setanchor('pos', 3, 'mesh', 1e300, 0/0, 'color', 1e300, 'rgba', 0/0, 'line'))\n"
        "print(obj.setanchor({}, 1e12), obj.setanchor({}, 2, 'color', -1e300, 'star'))\n";
    auto object = addScript(script);
    scene().setFocusObjectValue(object);
    std::size_t anchors = 0, paths = 0, points = 0;
    EXPECT_EQ(previewFrame(anchors, paths, points), (Lines{"2147483647 -2147483648 0", "3", "2147483647 2"}));
    // The three anchors of 'pos' joined by two lines (the mesh was dropped), and two star paths of the table.
    EXPECT_EQ(points, 3u);
    EXPECT_EQ(paths, 4u);
}

// A mesh is taken when its grid covers the count argument, whatever count the track bars then give: on
// track bars of six points, a 2 × 2 mesh asked with a count of 4 joins the six anchors as a grid of two
// columns (seven paths), and a 2 × 3 mesh asked with a count of 1 draws nothing.
TEST_P(ScriptAnchorApiTest, AMeshIsTakenByTheCountArgument) {
    auto effect = scriptFilter(
        "--track0:X,-100,100,0\n--track1:Y,-100,100,0\n"
        "print(obj.setanchor('track', 4, 'mesh', 2, 2, 'color', 0xff0000), "
        "obj.setanchor('track', 1, 'mesh', 2, 3, 'color', 0x0000ff))\n");
    auto object = addObject(0, small(), L"標準描画", {effect});
    auto& script = dynamic_cast<Effect::ScriptEffect&>(*effect);
    object->sections = {20, 40, 60, 80};
    for (int track = 0; track < 2; ++track)
        script.getTrackItem(track)->setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
    scene().setFocusObjectValue(object);
    std::size_t red = 0, blue = 0;
    ::Test::LogCapture log;
    render->video().requestRenderingFrame(Render::kTaskEditPreview, scene().id, 0,
                                          [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) {
                                              for (const auto& item : list.items) {
                                                  if (item.kind != 11) continue;
                                                  if (item.color[0] == 1 && item.color[2] == 0) ++red;
                                                  if (item.color[0] == 0 && item.color[2] == 1) ++blue;
                                              }
                                          });
    render->video().flush();
    ASSERT_EQ(log.ofType("SCRIPT").size(), 1u);
    EXPECT_EQ(log.ofType("SCRIPT")[0].message, "6 6");
    EXPECT_EQ(red, 7u);
    EXPECT_EQ(blue, 0u);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptAnchorApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
