// obj.draw and obj.drawpoly of a script filter on both engines, on a 4 × 4 red object centred in the
// 64 × 36 frame: the object drawn moved by the call and not drawn again at the end of the run, a quad of
// the argument form, and the table forms' errors.

#include "ScriptApiFixture.h"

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

TEST_P(ScriptDrawApiTest, TheArgumentFormDrawsAQuadOfTheImage) {
    run("obj.drawpoly(-4, -2, 0, 4, -2, 0, 4, 2, 0, -4, 2, 0)\n");
    expectPixel(pixelOf(lastFrame, 28, 16), {1, 0, 0, 1}, "corner");
    expectPixel(pixelOf(lastFrame, 35, 19), {1, 0, 0, 1}, "corner");
    expectPixel(pixelOf(lastFrame, 27, 16), background, "outside");
    expectPixel(pixelOf(lastFrame, 28, 20), background, "outside");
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
            "print(fails(obj.drawpoly, {v, v, v}, 3))\n");
    const Lines expected = {"argument not table",         "argument not table",         "invalid vertex num (3/4)",
                            "invalid vertex num (3/5)",   "invalid number of argument", "invalid vertex num (1/4)",
                            "invalid number of argument", "bad argument #14",           "ok"};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << i << ": " << lines[i];
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptDrawApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
