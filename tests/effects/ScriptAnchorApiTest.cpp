// obj.setanchor of a script filter on both engines: the counts of its sources, the values it writes back
// into the script's table, and the anchors and paths it adds for the focused object of an editing-preview
// frame (none for any other object or frame).

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "ScriptApiFixture.h"
#include "edit/LayerLane.h"
#include "effect/EffectItemNumber.h"
#include "effect/Movements.h"
#include "effects/ScriptEffect.h"
#include "render/AnchorList.h"
#include "support/AppFolder.h"
#include "support/TempDir.h"
#include "system/SettingService.h"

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

    // The anchor records of an editing-preview frame, and the SCRIPT lines of its runs.
    std::vector<Anchor::AnchorItem> previewItems(Lines& lines) {
        ::Test::LogCapture log;
        std::vector<Anchor::AnchorItem> items;
        render->video().requestRenderingFrame(
            Render::kTaskEditPreview, scene().id, 0,
            [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) { items = list.items; });
        render->video().flush();
        lines.clear();
        for (const auto& entry : log.ofType("SCRIPT")) lines.push_back(entry.message);
        return items;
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

// With "inout" the anchors form two halves: flags 1 and 2 added, a mesh per half in the style colours
// "AnchorIn" and "AnchorOut". A mesh given before "inout" is checked against one grid and is dropped.
TEST_P(ScriptAnchorApiTest, InOutHalvesTakeTheirStyleColours) {
    ::Test::TempDir folder;
    ::Test::makeProgramFolder(folder.path());
    std::optional<System::Singleton<Setting::SettingService>> settings;
    settings.emplace();
    auto object = addScript(
        "--value@pos:Pos,{0,0,10,0,0,10,10,10,0,0,10,0,0,10,10,10}\n"
        "print(obj.setanchor('pos', 8, 'inout', 'mesh', 2, 2), obj.setanchor('pos', 8, 'mesh', 2, 2, 'inout'))\n"
        "print(obj.setanchor('pos', 1, 'small', 'xyz', 'color', 0x102030, 'rgba', 0x40506070, 'star'))\n");
    scene().setFocusObjectValue(object);
    Lines lines;
    const std::vector<Anchor::AnchorItem> items = previewItems(lines);
    EXPECT_EQ(lines, (Lines{"8 8", "1"}));
    std::vector<std::uint32_t> flags;
    std::size_t in = 0, out = 0, other = 0, markers = 0;
    for (const auto& item : items) {
        // The list marks its points for tooltips on its own.
        const std::uint32_t passed = item.flags & ~Anchor::AnchorFlag::kTooltip;
        if (item.kind == Anchor::AnchorKind::kEffectPoint && item.shared) flags.push_back(passed);
        if (item.kind == Anchor::AnchorKind::kMarkerPoint && item.shared) {
            ++markers;
            EXPECT_EQ(passed, 0x1000000u);
        }
        if (item.kind != Anchor::AnchorKind::kColorPath) continue;
        const auto is = [&](std::uint32_t rgb, float alpha) {
            return std::abs(item.color[0] - static_cast<float>((rgb >> 16) & 255) / 255) < 1e-3f &&
                   std::abs(item.color[1] - static_cast<float>((rgb >> 8) & 255) / 255) < 1e-3f &&
                   std::abs(item.color[2] - static_cast<float>(rgb & 255) / 255) < 1e-3f &&
                   std::abs(item.color[3] - alpha) < 1e-3f;
        };
        if (is(0x40a0ff, 1)) {
            ++in;
        } else if (is(0xffa040, 1)) {
            ++out;
        } else {
            ++other;
            EXPECT_TRUE(is(0x405060, 0x70 / 255.0f)) << "the last colour option counts";
        }
    }
    const std::vector<std::uint32_t> halves = {0x800001, 0x800001, 0x800001, 0x800001,
                                               0x800002, 0x800002, 0x800002, 0x800002};
    std::vector<std::uint32_t> expected = halves;
    expected.insert(expected.end(), halves.begin(), halves.end());
    EXPECT_EQ(flags, expected);
    EXPECT_EQ(in, 4u);
    EXPECT_EQ(out, 4u);
    EXPECT_EQ(other, 1u) << "one star segment";
    EXPECT_EQ(markers, 1u);
    settings.reset();
}

// The numbers of a value item end at its first part that is not a number; a text item gives none. Either
// way the list is filled with zeros and written into the global table of the name.
TEST_P(ScriptAnchorApiTest, AValueItemListEndsAtItsFirstNonNumber) {
    auto object = addScript(
        "--value@pos:Pos,{1,2,x,4}\n--value@txt:Txt,\"3,4\"\n"
        "_G.pos, _G.txt = {}, {}\n"
        "print(obj.setanchor('pos', 2), table.concat(_G.pos, ' '))\n"
        "print(obj.setanchor('txt', 1), table.concat(_G.txt, ' '))\n");
    scene().setFocusObjectValue(object);
    Lines lines;
    std::vector<float> placed;
    for (const auto& item : previewItems(lines))
        if (item.shared) placed.insert(placed.end(), {item.current.x, item.current.y});
    EXPECT_EQ(lines, (Lines{"2 1 2 0 0", "1 0 0"}));
    EXPECT_EQ(placed, (std::vector<float>{1, 2, 0, 0, 0, 0}));
}

// A number of a value item beyond the range of the anchors' values is still a number: it holds at the
// range's edge (or near 0) and the numbers after it keep their places.
TEST_P(ScriptAnchorApiTest, AValueItemsNumbersPastTheFloatRangeKeepTheirPlaces) {
    auto object = addScript(
        "--value@pos:Pos,{1e39,-1e300,1e-50,4}\n"
        "_G.pos = {}\n"
        "print(obj.setanchor('pos', 2), #_G.pos)\n");
    scene().setFocusObjectValue(object);
    Lines lines;
    std::vector<float> placed;
    for (const auto& item : previewItems(lines))
        if (item.shared) placed.insert(placed.end(), {item.current.x, item.current.y});
    // All four numbers were read: nothing was filled up or written back.
    EXPECT_EQ(lines, (Lines{"2 0"}));
    const float top = std::numeric_limits<float>::max();
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0], top);
    EXPECT_EQ(placed[1], -top);
    EXPECT_NEAR(placed[2], 0.0f, 1e-30f);
    EXPECT_EQ(placed[3], 4.0f);
}

// Anchors go only to the focused object of an editing-preview frame whose effect and layer are not
// locked; otherwise the call gives the count and leaves the table alone.
TEST_P(ScriptAnchorApiTest, LockedOrUnfocusedObjectsGetNoAnchors) {
    auto effect = scriptFilter("--value@pos:Pos,{1,2}\n_G.pos = {}\nprint(obj.setanchor('pos', 3), #_G.pos)\n");
    auto object = addObject(0, small(), L"標準描画", {effect});
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"not focused", [] {}},
        {"effect locked",
         [&] {
             scene().setFocusObjectValue(object);
             effect->displayLock = 1;
         }},
        {"layer locked",
         [&] {
             effect->displayLock = 0;
             scene().getLayerLane(0).layer->lock = 1;
         }},
    };
    for (const Case& c : cases) {
        c.set();
        Lines lines;
        const auto items = previewItems(lines);
        EXPECT_EQ(lines, Lines{"3 0"}) << c.what;
        EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& i) { return i.shared != nullptr; }), 0)
            << c.what;
    }
    scene().getLayerLane(0).layer->lock = 0;
    Lines lines;
    previewItems(lines);
    EXPECT_EQ(lines, Lines{"3 6"});
}

// A track of two points (it ignores the section points) on an object with a section point: the anchor of
// point 1 lies where the track is at that section point, as the script's own point values say.
TEST_P(ScriptAnchorApiTest, TrackAnchorsTakeTheScriptsPointValues) {
    auto effect = scriptFilter(
        "--track0:X,-100,100,0\n--track1:Y,-100,100,0\n"
        "print(obj.setanchor('track', 0))\n");
    auto object = addObject(0, small(), L"標準描画", {effect});
    auto& script = dynamic_cast<Effect::ScriptEffect&>(*effect);
    object->sections = {50};
    Effect::EffectItemNumber* x = script.getTrackItem(0);
    x->flags |= Effect::EffectItemNumber::kIgnoreMidpoints;
    x->setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
    ASSERT_EQ(x->values().size(), 2u);
    x->setValue(20, 1);
    scene().setFocusObjectValue(object);
    Lines lines;
    std::vector<float> placed;
    for (const auto& item : previewItems(lines))
        if (item.shared) placed.insert(placed.end(), {item.current.x, item.current.y});
    EXPECT_EQ(lines, Lines{"2"});
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0], 0);
    // Frame 50 of the frames 0 … 99, on the way from 0 to 20.
    EXPECT_NEAR(placed[2], 20.0f * 50 / 99, 0.2f);
}

// The bound on what scripts collect holds for the frame's list, not only for one call, so that a script
// looping over setanchor cannot grow the list without end: after three anchors, a call for the most anchors
// one call may have (1 << 20) would take the list past it and collects none, and still returns its count.
TEST_P(ScriptAnchorApiTest, ACallThatWouldPassTheListsBoundCollectsNothing) {
    const char* script =
        "--value@pos:Pos,{1,2}\n"
        "print(obj.setanchor('pos', 3), obj.setanchor('pos', 1048576, 'small'))\n";
    auto object = addScript(script);
    scene().setFocusObjectValue(object);
    std::size_t anchors = 0, paths = 0, points = 0;
    EXPECT_EQ(previewFrame(anchors, paths, points), (Lines{"3 1048576"}));
    EXPECT_EQ(points, 3u);
    EXPECT_LT(anchors, 100u);
}

// A list of number items gives one anchor per point of its items (none when it names fewer items than each
// anchor has values); a table among the options stands in for values that do not fill the anchors exactly,
// and a table as the source adds no draggable points.
TEST_P(ScriptAnchorApiTest, ItemListsAndFallbackTablesGiveTheValues) {
    auto object = addScript(
        "--track@px:PX,-100,100,5\n--track@py:PY,-100,100,7\n--value@pos:Pos,{1}\n"
        "_G.pos = {}\n"
        "print(obj.setanchor('px,py', 9), obj.setanchor('px,nope', 4), obj.setanchor('px,py', 4, 'xyz'))\n"
        "print(obj.setanchor('pos', 2, {10, 20, 30, 40}), #_G.pos)\n"
        "print(obj.setanchor('pos', 2, {10, 20, 30}), table.concat(_G.pos, ' '))\n"
        "print(obj.setanchor({50, 60}, 1, 'line'))\n");
    scene().setFocusObjectValue(object);
    Lines lines;
    std::vector<float> placed;
    for (const auto& item : previewItems(lines))
        if (item.shared) placed.insert(placed.end(), {item.current.x, item.current.y});
    EXPECT_EQ(lines, (Lines{"1 0 0", "2 0", "2 10 20 30 0", "1"}));
    EXPECT_EQ(placed, (std::vector<float>{5, 7, 10, 20, 30, 40, 10, 20, 30, 0}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptAnchorApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
