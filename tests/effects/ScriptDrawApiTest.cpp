// obj.draw and obj.drawpoly of a script filter on both engines, on a 4 × 4 red object centred in the
// 64 × 36 frame: the object drawn moved by the call and not drawn again at the end of the run, a quad of
// the argument form, every element layout of the table forms, their errors and the numbers every argument
// must be; the filter object and the scene-change script drawing the frame, a scene-change script that
// fails after drawing, and the shadow a coloured polygon casts under a camera's light.

#include <cmath>

#include "ScriptApiFixture.h"
#include "effect/EffectItemInteger.h"
#include "effects/CameraLight.h"
#include "media/Direct3DService.h"

namespace {

using DrawTest::pixelOf;
using DrawTest::Px;
using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptDrawApiTest : public ScriptRun {};

void expectPixel(const Px& got, const Px& expected, const char* what) {
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 0.01) << what << " channel " << i;
}

TEST_P(ScriptDrawApiTest, DrawPlacesTheObjectOnceWhereTheCallMovedIt) {
    run("obj.ox = 5\nobj.draw(10)\n");
    expectPixel(pixelOf(lastFrame, 45, 17), {1, 0, 0, 1}, "moved by ox and the call");
    expectPixel(pixelOf(lastFrame, 31, 17), background, "not drawn again where it was");
}

TEST_P(ScriptDrawApiTest, DrawMovesZoomsAndFadesTheObjectByItsArguments) {
    // The 4 × 4 object at the centre, moved 10 right, drawn twice as large at half its alpha: x 38 … 45,
    // y 14 … 21, its outermost pixels softened by the filtering of the enlarged edge.
    run("obj.draw(10, 0, 0, 2, 0.5)\n");
    const Px half = {0.5f + background[0] * 0.5f, background[1] * 0.5f, background[2] * 0.5f, 1};
    expectPixel(pixelOf(lastFrame, 39, 15), half, "inside the zoomed copy, near its corner");
    expectPixel(pixelOf(lastFrame, 44, 20), half, "near its other corner");
    expectPixel(pixelOf(lastFrame, 47, 17), background, "beyond the zoomed copy");
    expectPixel(pixelOf(lastFrame, 36, 17), background, "before it");
    expectPixel(pixelOf(lastFrame, 31, 17), background, "not drawn where it stood");
}

// The opacity that ends each form of obj.drawpoly fades the polygon, into the frame (on top of the object's
// own opacity) and into a draw target alike; the turns of obj.draw turn the image about its centre.
TEST_P(ScriptDrawApiTest, DrawingOpacityAndTurnArgumentsReachTheDrawnPixels) {
    const Px red = {1, 0, 0, 1};
    const auto faded = [&](float a) {
        return Px{a + background[0] * (1 - a), background[1] * (1 - a), background[2] * (1 - a), 1};
    };
    constexpr const char* kIntoTarget = "obj.setoption('drawtarget', 'tempbuffer', 8, 4)\n";
    constexpr const char* kShowTarget = "obj.setoption('drawtarget', 'framebuffer')\nobj.load('tempbuffer')\n";
    const struct {
        std::string text;
        std::array<std::uint32_t, 2> at;
        Px expected;
        std::uint32_t width = 4, height = 4;  // the object's image
    } cases[] = {
        {"obj.drawpoly(-4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0, 0, 0, 4, 0, 4, 4, 0, 4, 0.5)\n", {31, 17}, faded(0.5f)},
        {"obj.drawpoly({{-4, -2, 0, 0, 0}, {4, -2, 0, 1, 0}, {4, 2, 0, 1, 1}, {-4, 2, 0, 0, 1}}, 4, 0.5)\n",
         {31, 17},
         faded(0.5f)},
        {"obj.drawpoly({{-4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0, 0, 0, 4, 0, 4, 4, 0, 4}}, 0.5)\n",
         {31, 17},
         faded(0.5f)},
        {"obj.alpha = 0.5\nobj.drawpoly({{-4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0, 0, 0, 4, 0, 4, 4, 0, 4}}, 0.5)\n",
         {31, 17},
         faded(0.25f)},
        {std::string("obj.alpha = 0.5\n") + kIntoTarget +
             "obj.drawpoly({{-4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0, 0, 0, 4, 0, 4, 4, 0, 4}}, 0.5)\n" + kShowTarget +
             "obj.alpha = 1\n",
         {31, 17},
         faded(0.5f)},
        // An 8 × 2 image turned upright: 2 × 8 about the frame's centre.
        {"obj.draw(0, 0, 0, 1, 1, 0, 0, 90)\n", {31, 14}, red, 8, 2},
        {"obj.draw(0, 0, 0, 1, 1, 0, 0, 90)\n", {29, 17}, background, 8, 2},
        {std::string(kIntoTarget) + "obj.draw(0, 0, 0, 1, 1, 0, 0, 90)\n" + kShowTarget, {29, 17}, background, 8, 2},
        {std::string(kIntoTarget) + "obj.draw(0, 0, 0, 1, 1, 0, 0, 90)\n" + kShowTarget, {31, 17}, red, 8, 2},
        {std::string(kIntoTarget) + "obj.draw()\n" + kShowTarget + "obj.draw(0, 0, 0, 1, 1, 0, 0, 90)\n",
         {31, 14},
         red,
         8,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        scene().clear();
        addObject(0, DrawTest::uniform(c.width, c.height, red), L"標準描画", {scriptFilter(c.text)});
        lastFrame = renderFrame();
        expectPixel(pixelOf(lastFrame, c.at[0], c.at[1]), c.expected, "the drawn pixel");
    }
}

// A polygon is placed as the object's own image would be: the output's X and a group control above it move
// it with the object.
TEST_P(ScriptDrawApiTest, PolygonsMoveWithTheOutputAndTheGroupControl) {
    constexpr const char* kQuad = "obj.drawpoly(-4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0)\n";
    for (const bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "under a group control" : "the output's X");
        scene().clear();
        std::size_t layer = 0;
        if (grouped) {
            auto group = scene().createEmptyObject(0, 0, 99);
            group->effects.push_back(make(L"グループ制御"));
            setNumber(*group, L"X", 10, 0);
            layer = 1;
        }
        auto object = addObject(static_cast<std::int32_t>(layer), small(), L"標準描画", {scriptFilter(kQuad)});
        if (!grouped) setNumber(*object, L"X", 10);
        lastFrame = renderFrame();
        expectPixel(pixelOf(lastFrame, 38, 16), {1, 0, 0, 1}, "the quad's corner, moved 10 right");
        expectPixel(pixelOf(lastFrame, 45, 19), {1, 0, 0, 1}, "its other corner");
        expectPixel(pixelOf(lastFrame, 31, 17), background, "not where the object would stand unmoved");
    }
}

TEST_P(ScriptDrawApiTest, TheArgumentFormDrawsAQuadOfTheImage) {
    run("obj.drawpoly(-4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0)\n");
    expectPixel(pixelOf(lastFrame, 28, 16), {1, 0, 0, 1}, "corner");
    expectPixel(pixelOf(lastFrame, 35, 19), {1, 0, 0, 1}, "corner");
    expectPixel(pixelOf(lastFrame, 27, 16), background, "outside");
    expectPixel(pixelOf(lastFrame, 28, 20), background, "outside");
}

TEST_P(ScriptDrawApiTest, TheArgumentFormClampsItsTextureCoordinatesToTheImage) {
    // An 8 × 4 image, red in its first and last columns, blue between, drawn with a repeating sampler: u
    // clamped to 0 or 1 samples across the wrap (red); unclamped, -5 and 20 pixels would wrap into the blue.
    const Px red = {1, 0, 0, 1}, blue = {0, 0, 1, 1};
    addObject(0, DrawTest::picture(8, 4, [&](std::uint32_t x, std::uint32_t) { return x == 0 || x == 7 ? red : blue; }),
              L"標準描画",
              {scriptFilter("obj.setoption('sampler', 'loop')\n"
                            "obj.drawpoly(-4, -12, 0, 4, -12, 0, 4, -8, 0, -4, -8, 0, -5, 0, -5, 0, -5, 4, -5, 4)\n"
                            "obj.drawpoly(-4, 8, 0, 4, 8, 0, 4, 12, 0, -4, 12, 0, 20, 0, 20, 0, 20, 4, 20, 4)\n")});
    lastFrame = renderFrame();
    for (std::uint32_t x : {29u, 34u}) {
        expectPixel(pixelOf(lastFrame, x, 7), red, "u below the image");
        expectPixel(pixelOf(lastFrame, x, 28), red, "u beyond the image");
    }
}

TEST_P(ScriptDrawApiTest, ADrawIntoTheTemporaryBufferPlacesTheImageByTheCallAloneAndLeavesTheObjectToBeDrawn) {
    // The object's own ox does not move the copy in the buffer; the buffer, loaded as the object's image,
    // is drawn at the end of the run where the object stands.
    run("obj.ox = 9\n"
        "obj.setoption('drawtarget', 'tempbuffer', 16, 16)\n"
        "obj.draw(4)\n"
        "obj.drawpoly(-8, -8, 0, -6, -8, 0, -6, -6, 0, -8, -6, 0)\n"
        "obj.load('tempbuffer')\n"
        "obj.ox = 0\n");
    // The 16 × 16 buffer lies at x 24 … 39, y 10 … 25; the copy moved by 4 covers its columns 10 … 13.
    expectPixel(pixelOf(lastFrame, 35, 17), {1, 0, 0, 1}, "the copy placed by the call");
    expectPixel(pixelOf(lastFrame, 31, 17), background, "the buffer, clear where the object would be");
    expectPixel(pixelOf(lastFrame, 24, 10), {1, 0, 0, 1}, "the polygon in the buffer's corner");
    expectPixel(pixelOf(lastFrame, 45, 17), background, "nothing drawn into the frame by ox");
}

// A draw into the temporary buffer keeps the object's blend mode and sampler, though nothing else of its
// placement: two half-opaque copies add up to full blue under "add" (covering as the plain blend does), and
// a polygon whose texture runs over the image's right edge repeats the image under "loop" (its middle
// blue) where the default holds the edge column (red).
TEST_P(ScriptDrawApiTest, ADrawIntoTheTemporaryBufferKeepsTheObjectsBlendModeAndSampler) {
    const Px red = {1, 0, 0, 1}, blue = {0, 0, 1, 1};
    constexpr const char* kTwoHalves = "obj.draw(0, 0, 0, 1, 0.5)\nobj.draw(0, 0, 0, 1, 0.5)\n";
    constexpr const char* kOverTheEdge =
        "obj.drawpoly({{-8, -8, 0, 8, -8, 0, 8, 8, 0, -8, 8, 0, 8, 0, 16, 0, 16, 4, 8, 4}})\n";
    // The middle of the image is blue; the two copies together cover three quarters of what is under them.
    const Px over = {background[0] * 0.25f, background[1] * 0.25f, 0.75f + background[2] * 0.25f, 1};
    const Px added = {background[0] * 0.25f, background[1] * 0.25f, 1 + background[2] * 0.25f, 1};
    const struct {
        const char* option;
        const char* draws;
        Px atCentre;  // the buffer, loaded as the object's image, at the frame's centre
    } cases[] = {
        {"", kTwoHalves, over},
        {"obj.setoption('blend', 'add')\n", kTwoHalves, added},
        {"", kOverTheEdge, red},
        {"obj.setoption('sampler', 'loop')\n", kOverTheEdge, blue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + c.draws);
        scene().clear();
        addObject(
            0, DrawTest::picture(8, 4, [&](std::uint32_t x, std::uint32_t) { return x == 0 || x == 7 ? red : blue; }),
            L"標準描画",
            {scriptFilter(std::string("obj.setoption('drawtarget', 'tempbuffer', 16, 16)\n") + c.option + c.draws +
                          "obj.setoption('blend', 0)\nobj.setoption('sampler')\nobj.load('tempbuffer')\n")});
        lastFrame = renderFrame();
        expectPixel(pixelOf(lastFrame, 31, 17), c.atCentre, "the buffer's middle");
    }
}

TEST_P(ScriptDrawApiTest, ADrawTargetWithoutAreaTakesDrawsWithoutError) {
    // Sizes that leave no area (a zero side, a negative or NaN one): the draws go nowhere and the run goes
    // on; the object is then drawn at the end of the run where it stands.
    const Lines lines =
        run("local function fails(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or e end\n"
            "local c = {1, 0, 1, 1}\n"
            "for _, size in ipairs({{0, 0}, {-5, 7}, {0 / 0, 5}, {12, 0}}) do\n"
            "  print(fails(obj.setoption, 'drawtarget', 'tmp', size[1], size[2]), fails(obj.draw, 20),\n"
            "        fails(obj.drawpoly, -4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0),\n"
            "        fails(obj.drawpoly, {{0, 0, 0, unpack(c)}, {9, 0, 0, unpack(c)}, {9, 9, 0, unpack(c)}}, 3))\n"
            "end\n");
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& line : lines) EXPECT_EQ(line, "ok ok ok ok");
    expectPixel(pixelOf(lastFrame, 31, 17), {1, 0, 0, 1}, "the object, drawn at the end of the run");
    expectPixel(pixelOf(lastFrame, 52, 17), background, "no draw reached the frame");
    expectPixel(pixelOf(lastFrame, 37, 20), background, "nor the colour list");
}

TEST_P(ScriptDrawApiTest, TableFormsCheckTheirElements) {
    const Lines lines =
        run("local function fails(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or e end\n"
            "local v = {0, 0, 0, 0, 0}\n"
            "print(fails(obj.drawpoly, {1, 2, 3}))\n"
            "print(fails(obj.drawpoly, {}))\n"
            "print(fails(obj.drawpoly, {v, v, v}, 4))\n"
            "print(fails(obj.drawpoly, {v, v, v}, 5))\n"
            "print(fails(obj.drawpoly, {v, {0, 0, 0, 0, 0, 0}, v, v}))\n"
            "print(fails(obj.drawpoly, {{1, 2, 3}}))\n"
            "print(fails(obj.drawpoly, {{0,0,0, 1,0,0, 1,1,0, 0,1,0, 0,0, 4,0, 4,4, 0,4, 9}}))\n"
            "print(fails(obj.drawpoly, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13))\n"
            "print(fails(obj.drawpoly, {v, v, v}, 3))\n"
            // A count beyond 32 bits is reported as given, not as the 3 its low bits hold.
            "print(fails(obj.drawpoly, {v, v, v}, 2^32 + 3))\n"
            "print(fails(obj.drawpoly, {v, v, v}, -2^32 + 4))\n");
    const Lines expected = {"argument not table",
                            "argument not table",
                            "invalid vertex num (3/4)",
                            "invalid vertex num (3/5)",
                            "invalid number of argument",
                            "invalid vertex num (1/4)",
                            "invalid number of argument",
                            "bad argument #14",
                            "ok",
                            "invalid vertex num (3/4294967299)",
                            "invalid vertex num (3/-4294967292)"};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << i << ": " << lines[i];
}

// Every number the calls read is checked as the Lua library checks it: nil, a table or a word where a
// number is due is the library's argument error (not a silent 0), a numeric string is its number, and a
// vertex that is no table or holds a key beyond its numbers is a vertex of the wrong length.
TEST_P(ScriptDrawApiTest, DrawingCallsTakeNumbersWhereNumbersAreDue) {
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"obj.draw, nil", "bad argument #1 "},
        {"obj.draw, 0, 'abc'", "bad argument #2 "},
        {"obj.draw, 0, 0, 0, {}", "bad argument #4 "},
        {"obj.draw, '10', '0'", "ok"},
        {"obj.drawpoly, nil", "bad argument #1 "},
        {"obj.drawpoly, {v, v, v}, nil", "bad argument #2 "},
        {"obj.drawpoly, {v, v, v}, 3, 'opaque'", "bad argument #3 "},
        {"obj.drawpoly, {v, v, v}, '3', '1'", "ok"},
        {"obj.drawpoly, {q}, 'opaque'", "bad argument #2 "},
        {"obj.drawpoly, {v, v, {0, 0, 0, 0, 'abc'}}, 3", "bad argument #"},
        {"obj.drawpoly, {v, v, {0, 0, 0, 0, '1'}}, 3", "ok"},
        {"obj.drawpoly, {v, v, 5}, 3", "invalid number of argument"},
        {"obj.drawpoly, {v, v, {0, 0, 0, 0, 0, x = 1}}, 3", "invalid number of argument"},
    };
    std::string text =
        "local function fails(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or e end\n"
        "local v = {0, 0, 0, 0, 0}\n"
        "local q = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0, 0, 0, 4, 0, 4, 4, 0, 4}\n";
    for (const auto& c : cases) text += std::string("print(fails(") + c.call + "))\n";
    const Lines lines = run(text);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(cases[i].call);
        if (std::string(cases[i].result) == "ok")
            EXPECT_EQ(lines[i], "ok");
        else
            EXPECT_NE(lines[i].find(cases[i].result), std::string::npos) << lines[i];
    }
}

TEST_P(ScriptDrawApiTest, ColourListsDrawWithoutAnImage) {
    // The object's image is emptied: only the coloured lists draw, into the frame and into a target.
    run("obj.load('plane', 0, 0)\n"
        "obj.drawpoly({{-8, -8, 0, 0, 0, 1, 1}, {0, -8, 0, 0, 0, 1, 1}, {-8, 0, 0, 0, 0, 1, 1}}, 3)\n"
        "obj.drawpoly({{4, 4, 0, 12, 4, 0, 12, 12, 0, 4, 12, 0,\n"
        "               1, 1, 0, 0.5, 1, 1, 0, 0.5, 1, 1, 0, 0.5, 1, 1, 0, 0.5}})\n"
        "obj.setoption('drawtarget', 'tempbuffer', 8, 8)\n"
        "local m = {1, 0, 1, 1}\n"
        "obj.drawpoly({{-4, -4, 0, unpack(m)}, {4, -4, 0, unpack(m)}, {4, 4, 0, unpack(m)}, {-4, 4, 0, unpack(m)}})\n"
        "obj.setoption('drawtarget', 'framebuffer')\n"
        "obj.load('tempbuffer')\n"
        "obj.draw(-20, 10)\n");
    expectPixel(pixelOf(lastFrame, 25, 11), {0, 0, 1, 1}, "inside the triangle");
    expectPixel(pixelOf(lastFrame, 30, 16), background, "beyond its long side");
    const Px yellow = {0.5f + background[0] * 0.5f, 0.5f + background[1] * 0.5f, background[2] * 0.5f, 1};
    expectPixel(pixelOf(lastFrame, 40, 26), yellow, "the half transparent quad");
    expectPixel(pixelOf(lastFrame, 45, 26), background, "beside the quad");
    // The 8 × 8 target the magenta quad filled, drawn 20 left and 10 down of the centre.
    expectPixel(pixelOf(lastFrame, 8, 24), {1, 0, 1, 1}, "the target's corner");
    expectPixel(pixelOf(lastFrame, 15, 31), {1, 0, 1, 1}, "the target's other corner");
    expectPixel(pixelOf(lastFrame, 16, 28), background, "beside the target");
}

// The object's image emptied, then a blue square from (4, 4) to (12, 12) of the object's centre drawn
// without an image.
constexpr const char* kEmptied = "obj.load('plane', 0, 0)\n";
constexpr const char* kColourSquare =
    "local c = {0, 0, 1, 1}\n"
    "obj.drawpoly({{4, 4, 0, unpack(c)}, {12, 4, 0, unpack(c)}, {12, 12, 0, unpack(c)}, {4, 12, 0, unpack(c)}})\n";
constexpr Px kBlue = {0, 0, 1, 1};

// Every element layout of the table forms draws the square (-8, -8) … (0, 0) of the object's centre, a
// triangle of its first three corners with n 3: the textured layouts from the right half of an 8 × 4 image,
// red then blue (vertex coordinates from 0 to 1, polygon ones in pixels), the coloured ones in green whatever
// normal follows. With the image emptied the textured layouts draw nothing and raise nothing.
TEST_P(ScriptDrawApiTest, EveryElementLayoutDrawsItsPolygonWithOrWithoutTheImage) {
    const Px red = {1, 0, 0, 1}, blue = {0, 0, 1, 1}, green = {0, 1, 0, 1};
    constexpr const char* kLayouts =
        "local P = {{-8, -8, 0}, {0, -8, 0}, {0, 0, 0}, {-8, 0, 0}}\n"
        "local UV = {{0.5, 0}, {1, 0}, {1, 1}, {0.5, 1}}\n"
        "local C, N = {0, 1, 0, 1}, {0, 0, -1}\n"
        "local function join(...)\n"
        "  local out = {}\n"
        "  for _, part in ipairs({...}) do for _, x in ipairs(part) do out[#out + 1] = x end end\n"
        "  return out\n"
        "end\n"
        "local function vertices(corners, make)\n"
        "  local t = {}\n"
        "  for k = 1, corners do t[k] = make(k) end\n"
        "  return t\n"
        "end\n"
        "local function quad(...)\n"
        "  local parts = {...}\n"
        "  local t = {}\n"
        "  for _, part in ipairs(parts) do for k = 1, 4 do t[#t + 1] = part(k) end end\n"
        "  return {join(unpack(t))}\n"
        "end\n"
        "local pos = function(k) return P[k] end\n"
        "local uvPixels = function(k) return {(UV[k][1] - 0.5) * 8, UV[k][2] * 4} end\n"
        "local colour = function() return C end\n"
        "local normal = function() return N end\n"
        "layouts = {\n"
        "  {'5', function(n) return vertices(n, function(k) return join(P[k], UV[k]) end) end},\n"
        "  {'7', function(n) return vertices(n, function(k) return join(P[k], C) end) end},\n"
        "  {'8', function(n) return vertices(n, function(k) return join(P[k], UV[k], N) end) end},\n"
        "  {'10', function(n) return vertices(n, function(k) return join(P[k], C, N) end) end},\n"
        "  {'20', function() return quad(pos, uvPixels) end},\n"
        "  {'28', function() return quad(pos, colour) end},\n"
        "  {'32', function() return quad(pos, uvPixels, normal) end},\n"
        "  {'40', function() return quad(pos, colour, normal) end},\n"
        "}\n"
        "function draw(name, n)\n"
        "  for _, l in ipairs(layouts) do\n"
        "    if l[1] == name then\n"
        "      local ok, e\n"
        "      if n then ok, e = pcall(obj.drawpoly, l[2](n), n) else ok, e = pcall(obj.drawpoly, l[2](4)) end\n"
        "      print(ok and 'ok' or e)\n"
        "    end\n"
        "  end\n"
        "end\n";
    const auto halves = [&](std::uint32_t x, std::uint32_t) { return x < 4 ? red : blue; };
    struct Case {
        const char* layout;
        int n;  // vertices per polygon; 0: none given
        bool textured;
        Px withImage;
    };
    const Case cases[] = {{"5", 0, true, blue},    {"5", 3, true, blue},    {"7", 0, false, green},
                          {"7", 3, false, green},  {"8", 0, true, blue},    {"8", 3, true, blue},
                          {"10", 0, false, green}, {"10", 3, false, green}, {"20", 0, true, red},
                          {"28", 0, false, green}, {"32", 0, true, red},    {"40", 0, false, green}};
    for (const bool emptied : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.layout) + " numbers, n " + std::to_string(c.n) + (emptied ? ", no image" : ""));
            scene().clear();
            const std::string call =
                std::string("draw('") + c.layout + "'" + (c.n ? ", " + std::to_string(c.n) : std::string()) + ")\n";
            addObject(0, DrawTest::picture(8, 4, halves), L"標準描画",
                      {scriptFilter(std::string(kLayouts) + (emptied ? kEmptied : "") + call)});
            const Lines lines = printed();
            EXPECT_EQ(lines, Lines{"ok"});
            const Px drawn = emptied && c.textured ? background : c.withImage;
            expectPixel(pixelOf(lastFrame, 30, 11), drawn, "inside the upper right half");
            expectPixel(pixelOf(lastFrame, 25, 16), c.n == 3 ? background : drawn, "inside the lower left half");
            expectPixel(pixelOf(lastFrame, 34, 12), background, "beside the square");
        }
    }
}

TEST_P(ScriptDrawApiTest, AColourListDrawsIntoTheImageCompositeThatGathersIt) {
    auto composite = scene().createEmptyObject(0, 0, 99);
    composite->effects = {make(L"画像合成(オブジェクト)"), make(L"標準描画")};
    composite->effects[0]->getLayerRange()->value = 1;
    composite->controlsLayers = 1;
    setNumber(*composite, L"X", 10);
    addObject(1, small(), L"標準描画", {scriptFilter(std::string(kEmptied) + kColourSquare)});
    const DrawTest::Image frame = renderFrame();
    expectPixel(pixelOf(frame, 32 + 10 + 5, 18 + 5), kBlue, "the square's corner, moved with the composite");
    expectPixel(pixelOf(frame, 32 + 10 + 11, 18 + 11), kBlue, "its other corner");
    expectPixel(pixelOf(frame, 32 + 10 + 13, 18 + 8), background, "beside the square");
    expectPixel(pixelOf(frame, 32 + 8, 18 + 8), background, "not drawn into the frame where it stood");
}

TEST_P(ScriptDrawApiTest, AColourListAfterAnOffscreenDrawMovesByWholePixelsOfItsOwnPlacement) {
    // After オフスクリーン描画 the object stands in frame coordinates: the script's ox moves the list, the
    // output's X does not.
    auto object =
        addObject(0, small(), L"標準描画",
                  {make(L"オフスクリーン描画"), scriptFilter(std::string(kEmptied) + "obj.ox = 6\n" + kColourSquare)});
    setNumber(*object, L"X", 20);
    const DrawTest::Image frame = renderFrame();
    expectPixel(pixelOf(frame, 32 + 6 + 5, 18 + 5), kBlue, "the square's corner, moved by ox");
    expectPixel(pixelOf(frame, 32 + 6 + 11, 18 + 11), kBlue, "its other corner");
    expectPixel(pixelOf(frame, 32 + 6 + 13, 18 + 8), background, "beside the square");
    expectPixel(pixelOf(frame, 32 + 20 + 6 + 8, 18 + 8), background, "not moved by the output's X");
}

TEST_P(ScriptDrawApiTest, PolygonsReplaceTheImageOnTheOutputsPixelCopyPaths) {
    // 基本出力 copies an unscaled image pixel for pixel and 標準描画 copies one that オフスクリーン描画 has
    // already placed: a script's polygons must still be drawn as polygons there, not the image as a whole.
    constexpr const char* kQuad = "obj.drawpoly(-8, -2, 0, -6, -2, 0, -6, 0, 0, -8, 0, 0)\n";
    // After オフスクリーン描画 the image is the frame's size: its texture coordinates pick the red square.
    constexpr const char* kPlacedQuad =
        "obj.drawpoly(-8, -2, 0, -6, -2, 0, -6, 0, 0, -8, 0, 0, 30, 16, 34, 16, 34, 20, 30, 20)\n";
    const Px red = {1, 0, 0, 1};
    struct Case {
        const char* name;
        const wchar_t* output;
        bool offscreen;
        std::string text;
        std::vector<std::pair<std::array<std::uint32_t, 2>, Px>> pixels;
    };
    const std::vector<Case> cases = {
        {"a textured quad through 基本出力",
         L"基本出力",
         false,
         kQuad,
         {{{24, 16}, red}, {{25, 17}, red}, {{26, 17}, background}, {{31, 17}, background}}},
        {"a colour list without an image through 基本出力",
         L"基本出力",
         false,
         std::string(kEmptied) + kColourSquare,
         {{{32 + 5, 18 + 5}, kBlue}, {{32 + 11, 18 + 11}, kBlue}, {{32 + 13, 18 + 8}, background}}},
        {"a textured quad after オフスクリーン描画",
         L"標準描画",
         true,
         kPlacedQuad,
         {{{24, 16}, red}, {{25, 17}, red}, {{26, 17}, background}, {{31, 17}, background}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        std::vector<std::shared_ptr<Effect::EffectBase>> filters;
        if (c.offscreen) filters.push_back(make(L"オフスクリーン描画"));
        filters.push_back(scriptFilter(c.text));
        addObject(0, small(), c.output, std::move(filters));
        const DrawTest::Image frame = renderFrame();
        for (const auto& [at, expected] : c.pixels) {
            SCOPED_TRACE(std::to_string(at[0]) + ", " + std::to_string(at[1]));
            expectPixel(pixelOf(frame, at[0], at[1]), expected, c.name);
        }
    }
}

// パーティクル出力 takes a script's list as each particle's shape, a list of colours without an image too:
// 10 a second at 300 pixels a second to the left, so at frame 3 the first square has flown 30 pixels and
// the second has just left the object's place.
TEST_P(ScriptDrawApiTest, AColourListWithoutAnImageIsTheShapeOfTheParticles) {
    auto object = addObject(0, small(), L"パーティクル出力", {scriptFilter(std::string(kEmptied) + kColourSquare)});
    setNumber(*object, L"出力頻度", 10);
    setNumber(*object, L"出力速度", 300);
    setNumber(*object, L"出力方向", 90);
    setNumber(*object, L"拡散角度", 0);
    const DrawTest::Image frame = renderFrame(3);
    for (const std::uint32_t left : {32u, 2u}) {
        SCOPED_TRACE(left);
        expectPixel(pixelOf(frame, left + 5, 18 + 5), kBlue, "the square's corner");
        expectPixel(pixelOf(frame, left + 11, 18 + 11), kBlue, "its other corner");
        expectPixel(pixelOf(frame, left + 13, 18 + 8), background, "beside the square");
    }
    expectPixel(pixelOf(frame, 32 - 15 + 8, 18 + 8), background, "no particle between the two");
}

TEST_P(ScriptDrawApiTest, AFilterObjectAndASceneChangeDrawThroughTheirOwnShaderOutput) {
    const Px before = {0.75f, 0.25f, 0, 1}, after = {0, 0.25f, 0.75f, 1};
    addBackdrop(0, 9, before);
    addBackdrop(10, 99, after);
    // The filter object draws by a neutral placement: the copy at the centre, the polygon where its
    // vertices lie; the script then takes the frame as the filter object's result.
    auto filterObject = scene().createEmptyObject(1, 0, 9);
    filterObject->effects = {make(L"フィルタオブジェクト"),
                             script("obj.load('plane', 4, 4, 0x00ff00)\n"
                                    "obj.multiobject(1, function() end)\n"
                                    "obj.drawpoly({{-20, -10, 0, 0, 0, 1, 1}, {-16, -10, 0, 0, 0, 1, 1},\n"
                                    "              {-16, -6, 0, 0, 0, 1, 1}, {-20, -6, 0, 0, 0, 1, 1}})\n"
                                    "obj.load('framebuffer')\n")};
    // The scene change draws the frame before it by the script's placement: two copies at half alpha.
    auto sceneChange = scene().createEmptyObject(1, 10, 20);
    sceneChange->effects = {
        script<Effect::SceneChangeScript>("obj.multiobject(2, function() obj.ox = 10 + obj.index * 10\n"
                                          "                               obj.alpha = 0.5 end)\n")};
    refreshLanes();
    ::Test::LogCapture log;
    const DrawTest::Image filtered = renderFrame(5);
    expectPixel(pixelOf(filtered, 31, 17), {0, 1, 0, 1}, "the copy");
    expectPixel(pixelOf(filtered, 13, 9), {0, 0, 1, 1}, "the polygon");
    expectPixel(pixelOf(filtered, 40, 30), before, "the frame elsewhere");
    const DrawTest::Image changed = renderFrame(15);
    const auto mix = [&](float k) {
        Px p;
        for (std::size_t i = 0; i < 4; ++i) p[i] = before[i] * k + after[i] * (1 - k);
        return p;
    };
    expectPixel(pixelOf(changed, 5, 18), after, "left of both copies");
    expectPixel(pixelOf(changed, 15, 18), mix(0.5f), "under the first copy");
    expectPixel(pixelOf(changed, 40, 18), mix(0.75f), "under both copies");
    // The edit preview, which collects anchors, draws the same.
    std::size_t anchors = 0;
    EXPECT_TRUE(GpuTest::imagesMatch(previewFrame(anchors, 15), changed, GpuTest::kHalfRelative));
    EXPECT_EQ(warningsWith(log, ""), 0u);
}

// A scene-change script sees the progress run from 0 at the object's first frame to 1 at its last; one that
// fails after drawing keeps what it drew, the frame completes, and the failure is logged with its text.
TEST_P(ScriptDrawApiTest, ASceneChangeScriptThatFailsKeepsWhatItDrewAndIsLogged) {
    const Px before = {0.75f, 0.25f, 0, 1}, after = {0, 0.25f, 0.75f, 1};
    addBackdrop(0, 9, before);
    addBackdrop(10, 99, after);
    auto sceneChange = scene().createEmptyObject(1, 10, 20);
    sceneChange->effects = {script<Effect::SceneChangeScript>(
        "print(obj.getvalue('scenechange'))\nobj.draw()\nerror('the transition broke')\n")};
    refreshLanes();
    for (const auto& [frame, progress] : {std::pair{10, "0"}, std::pair{15, "0.5"}, std::pair{20, "1"}}) {
        SCOPED_TRACE(frame);
        ::Test::LogCapture log;
        const DrawTest::Image shown = renderFrame(frame);
        const auto lines = log.ofType("SCRIPT");
        // The printed progress, then the script's own report of the error.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].message, progress);
        expectPixel(pixelOf(shown, 31, 17), before, "the before image the script drew");
        const auto warnings = log.ofType("WARN");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].place, "Effect::SceneChangeScript::controlVideo");
        EXPECT_EQ(warnings[0].message.rfind("script exception: ", 0), 0u) << warnings[0].message;
        EXPECT_NE(warnings[0].message.find("the transition broke"), std::string::npos) << warnings[0].message;
    }
}

// A script may hand the drawing calls any number: a place, turn or corner that is no number draws as 0 does,
// and a place past any scene is held far out, where nothing of the object shows; a zoom, opacity or colour
// that is no number counts 0, and no NaN reaches the frame. A NaN place, turn or corner dropped the object
// or the polygon from the frame, and a NaN opacity or colour made its pixels NaN.
TEST_P(ScriptDrawApiTest, DrawingCallsGivenNoNumberOrPastAnySceneDrawAsTheNearestSoundCall) {
    const Px red = {1, 0, 0, 1}, green = {0, 1, 0, 1};
    const struct {
        const char* call;
        Px atCentre;  // the pixel at (31, 17)
    } cases[] = {
        {"obj.draw(0/0)", red},
        {"obj.draw(0, 0/0)", red},
        {"obj.draw(0, 0, 0/0)", red},
        {"obj.draw(0, 0, 0, 1, 1, 0/0, 0/0, 0/0)", red},
        {"obj.draw(0, 0, 0, 1, 0/0)", background},
        {"obj.draw(0, 0, 0, 0/0)", background},
        {"obj.draw(math.huge)", background},
        {"obj.draw(0, -1e300)", background},
        {"obj.drawpoly(-4, -2, 0/0, 4, -2, 0, 4, 2, 0, -4, 2, 0)", red},
        {"obj.drawpoly(-4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0, 0, 0, 4, 0, 4, 4, 0, 4, 0/0)", background},
        {"obj.drawpoly({{-4, -2, 0/0, 0, 1, 0, 1}, {4, -2, 0, 0, 1, 0, 1}, {4, 2, 0, 0, 1, 0, 1},"
         " {-4, 2, 0, 0, 1, 0, 1}})",
         green},
        {"obj.drawpoly({{-4, -2, 0, 0/0, 1, 0, 1}, {4, -2, 0, 0/0, 1, 0, 1}, {4, 2, 0, 0/0, 1, 0, 1},"
         " {-4, 2, 0, 0/0, 1, 0, 1}})",
         green},
        {"obj.drawpoly({{-4, -2, 1e300, 4, -2, 0, 4, 2, 0, -4, 2, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0,"
         " 1}})",
         background},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        scene().clear();
        run(std::string(c.call) + "\n");
        std::size_t nans = 0;
        for (std::uint32_t y = 0; y < lastFrame.height; ++y)
            for (std::uint32_t x = 0; x < lastFrame.width; ++x)
                for (int i = 0; i < 4; ++i) nans += std::isnan(lastFrame.at(x, y)[i]) ? 1 : 0;
        EXPECT_EQ(nans, 0u);
        expectPixel(pixelOf(lastFrame, 31, 17), c.atCentre, "the centre");
    }
}

// Under a shadowed light a script's coloured polygon casts its shadow by its vertices' own alpha, whatever
// the object's opacity: a quad of alpha 1 on an object at obj.alpha 0.4 darkens the plane behind it, one of
// vertex alpha 0.4 does not, though both are drawn.
TEST_P(ScriptDrawApiTest, AColourPolygonCastsItsShadowByItsVertexAlpha) {
    auto& d3d = Media::Direct3DService::Get();
    const std::uint32_t savedShadowSize = d3d.shadowBufferSize;
    d3d.shadowBufferSize = 512;
    struct Case {
        const char* name;
        const char* objectAlpha;
        const char* vertexAlpha;
        bool shadow;
    };
    const Case cases[] = {{"opaque", "1", "1", true},
                          {"object at alpha 0.4", "0.4", "1", true},
                          {"vertices at alpha 0.4", "1", "0.4", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().clear();
        auto camera = scene().createEmptyObject(0, 0, 99);
        camera->effects = {make(L"カメラ制御"), make(L"環境光(カメラ制御)"), make(L"並行光源(カメラ制御)")};
        setNumber(*camera, L"明るさ", 0, 1);
        auto& light = dynamic_cast<Effect::CameraLight&>(*camera->effects[2]);
        light.latitude.setValue(10, 0);
        light.brightness.setValue(100, 0);
        light.shadow.value = 1;
        light.shadowRange.value = 1000;
        auto plane = addObject(1, DrawTest::uniform(64, 36, {0.5f, 0.5f, 0.5f, 1}));
        setNumber(*plane, L"Z", 20);
        auto blocker = addObject(
            2, small(), L"標準描画",
            {scriptFilter(std::string("obj.alpha = ") + c.objectAlpha + "\nlocal c = {1, 0, 0, " + c.vertexAlpha +
                          "}\n"
                          "obj.drawpoly({{-6, -6, 0, unpack(c)}, {6, -6, 0, unpack(c)},"
                          " {6, 6, 0, unpack(c)}, {-6, 6, 0, unpack(c)}})\n")});
        setNumber(*blocker, L"Z", -20);
        const DrawTest::Image lit = renderFrame();
        light.shadow.value = 0;
        const DrawTest::Image unshadowed = renderFrame();
        // The shadow falls in a band of rows beside the quad (rows 12 to 23), in its columns.
        int darker = 0;
        for (std::uint32_t y = 0; y < 36; ++y)
            for (std::uint32_t x = 28; x < 36; ++x) darker += lit.at(x, y)[1] < unshadowed.at(x, y)[1] * 0.6f;
        if (c.shadow)
            EXPECT_GT(darker, 4);
        else
            EXPECT_EQ(darker, 0);
        EXPECT_GT(lit.at(31, 17)[0], unshadowed.at(31, 17)[1]) << "the quad is drawn";
    }
    d3d.shadowBufferSize = savedShadowSize;
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptDrawApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
