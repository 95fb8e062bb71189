// Pixel access of a script filter on both engines, on a 4 × 4 object drawn into the frame: reads through
// the kept CPU copy (clamped, stale after writes until the cache is emptied), writes of each pixel type
// and blend that show in the drawn frame, pixel blocks and their size checks.

#include <cmath>

#include "ScriptApiFixture.h"

namespace {

using DrawTest::pixelOf;
using DrawTest::Px;
using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptPixelApiTest : public ScriptRun {
protected:
    // The drawn frame's pixel at the object's (x, y): the 4 × 4 object lies centred in the 64 × 36 frame.
    Px objectPixel(std::uint32_t x, std::uint32_t y) const { return pixelOf(lastFrame, 30 + x, 16 + y); }
};

void expectPixel(const Px& got, const Px& expected, const char* what) {
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 0.01) << what << " channel " << i;
}

TEST_P(ScriptPixelApiTest, ReadsComeFromTheKeptCopyAndWritesReachTheFrame) {
    const Lines lines =
        run("print(obj.getpixel())\n"
            "print(obj.getpixel(0, 0))\n"
            "print(obj.getpixel(-5, 99999, 'rgb'))\n"
            "obj.putpixel(1, 1, 0x00ff00, 1)\n"
            "print(obj.getpixel(1, 1))\n"  // still the copy made before the write
            "obj.pixeloption('get', 'object')\n"
            "print(obj.getpixel(1, 1))\n"
            "obj.pixeloption('type', 'rgb')\n"
            "obj.putpixel(2, 1, 0, 0, 255, 255)\n"
            "obj.putpixel(99, -4, 0, 0, 255, 255)\n"
            "obj.pixeloption('type', 'col')\n"
            "obj.pixeloption('blend', 0)\n"
            "obj.putpixel(3, 1, 0x0000ff, 0.5)\n"
            "obj.pixeloption('blend')\n"
            "obj.putpixel(0, 2, 0x0000ff, 0.5)\n"
            "obj.copypixel(0, 3, 1, 1)\n"
            "print(pcall(obj.pixeloption, 'nope', 1))\n"
            "print(pcall(obj.pixeloption, 'Type', 'rgb'))\n"
            "print(pcall(obj.pixeloption))\n"
            "print(pcall(obj.pixeloption, nil, 1))\n"
            "print(pcall(obj.pixeloption, {}, 1))\n");
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "4 4");
    EXPECT_EQ(lines[1], std::to_string(0xff0000) + " 1");
    EXPECT_EQ(lines[2], "255 0 0 255");
    EXPECT_EQ(lines[3], std::to_string(0xff0000) + " 1");
    EXPECT_EQ(lines[4], std::to_string(0x00ff00) + " 1");
    // Every name the function does not know, a missing one or one that is no text included.
    for (std::size_t i = 5; i < 10; ++i) EXPECT_EQ(lines[i], "false unsupported");
    expectPixel(objectPixel(1, 1), {0, 1, 0, 1}, "put");
    expectPixel(objectPixel(2, 1), {0, 0, 1, 1}, "rgb put");
    expectPixel(objectPixel(3, 1), {0.5f, 0, 0.5f, 1}, "blend 0 over red");
    // Replace keeps the half alpha: drawn over the background.
    const Px& bg = background;
    expectPixel(objectPixel(0, 2), {bg[0] * 0.5f, bg[1] * 0.5f, 0.5f + bg[2] * 0.5f, 1}, "replace");
    expectPixel(objectPixel(0, 3), {0, 1, 0, 1}, "copy");
    expectPixel(objectPixel(3, 3), {1, 0, 0, 1}, "untouched");
}

TEST_P(ScriptPixelApiTest, LuminanceAndColourDifferenceRoundTrip) {
    const Lines lines =
        run("local y, cb, cr, a = obj.getpixel(0, 0, 'yc')\n"
            "print(y, cb, cr, a)\n"
            "obj.pixeloption('type', 'yc')\n"
            "obj.putpixel(1, 0, y, cb, cr, a)\n"
            "obj.pixeloption('get', 'obj')\n"
            "print(obj.getpixel(1, 0, 'rgb'))\n"
            "print(obj.getpixel(1, 0))\n"  // the run's type, yc
            "print(obj.getpixel(1, 0, 'col'))\n"
            "print(obj.getpixel(1, 0))\n");  // the type of the call above was for that call only
    ASSERT_EQ(lines.size(), 5u);
    // Red at 255 in the 12-bit scale.
    EXPECT_EQ(lines[0], "1225 -692 2048 4096");
    EXPECT_EQ(lines[1], "255 0 0 255");
    EXPECT_EQ(lines[2], lines[0]);
    EXPECT_EQ(lines[3], std::to_string(0xff0000) + " 1");
    EXPECT_EQ(lines[4], lines[0]);
}

// On a 3 × 2 picture of distinct pixels (red, green, blue over white, grey, black): reads clamp each
// coordinate to its own edge, and the 12-bit luminance and colour differences weigh every channel; green
// written back from them comes back as green.
TEST_P(ScriptPixelApiTest, ReadsClampPerAxisAndWeighEveryChannel) {
    const Px row0[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const Px row1[3] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}};
    addScript(
        "print(obj.getpixel())\n"
        "print(obj.getpixel(-5, 99999, 'rgb'))\n"
        "print(obj.getpixel(99, -3, 'rgb'))\n"
        "print(obj.getpixel(1, 1, 'rgb'))\n"
        "print(obj.getpixel(1))\n"
        "print(obj.getpixel(1, 0, 'yc'))\n"
        "print(obj.getpixel(2, 0, 'yc'))\n"
        "obj.pixeloption('type', 'yc')\n"
        "obj.putpixel(2, 1, obj.getpixel(1, 0, 'yc'))\n"
        "obj.pixeloption('get', 'object')\n"
        "print(obj.getpixel(2, 1, 'rgb'))\n",
        DrawTest::picture(3, 2, [&](std::uint32_t x, std::uint32_t y) { return y == 0 ? row0[x] : row1[x]; }));
    EXPECT_EQ(printed(),
              (Lines{"3 2", "255 255 255 255", "0 0 255 255", "128 128 128 255", std::to_string(0x00ff00) + " 1",
                     "2404 -1356 -1716 4096", "467 2048 -332 4096", "0 255 0 255"}));
}

TEST_P(ScriptPixelApiTest, PixelBlocksRoundTripThroughTemporaryBuffers) {
    // putpixeldata makes the buffer at the block's size (remaking one of another size); getpixeldata
    // reads it back, and the block put into the cleared object shows the red it came from.
    const Lines lines =
        run("local data, w, h = obj.getpixeldata('object')\n"
            "obj.clearbuffer('cache:x', 2, 2)\n"
            "for _, name in ipairs({'tempbuffer', 'cache:x'}) do\n"
            "  obj.putpixeldata(name, data, w, h)\n"
            "  local back, bw, bh = obj.getpixeldata(name)\n"
            "  obj.clearbuffer('object')\n"
            "  obj.putpixeldata('object', back, bw, bh)\n"
            "  print(name, bw, bh, obj.getpixel(1, 1))\n"
            "end\n"
            "print(obj.getpixeldata('cache:none'))\n");
    const std::string red = std::to_string(0xff0000);
    EXPECT_EQ(lines, (Lines{"tempbuffer 4 4 " + red + " 1", "cache:x 4 4 " + red + " 1"}));
}

// The short buffer names belong to obj.copybuffer alone: to the block functions they name no buffer, are
// logged, and neither read nor change anything.
TEST_P(ScriptPixelApiTest, BlocksTakeNoShortBufferNames) {
    const Lines lines =
        run("local data, w, h = obj.getpixeldata('object')\n"
            "obj.clearbuffer('tempbuffer', 4, 4)\n"
            "for _, name in ipairs({'obj', 'tmp', 'frm'}) do print(obj.getpixeldata(name)) end\n"
            "obj.putpixeldata('obj', data, 2, 8)\n"
            "obj.putpixeldata('tmp', data, 2, 8)\n"
            "print(obj.w, obj.h, select(2, obj.getpixeldata('tempbuffer')))\n");
    const std::string logged = "invalid buffer type. name=";
    EXPECT_EQ(lines,
              (Lines{logged + "obj", logged + "tmp", logged + "frm", logged + "obj", logged + "tmp", "4 4 4 4"}));
}

TEST_P(ScriptPixelApiTest, PixelBlocksCheckTheirSizes) {
    const Lines lines =
        run("local data, w, h = obj.getpixeldata('object', 'bgra')\n"
            "print(type(data), w, h)\n"
            "print(pcall(obj.putpixeldata, 'object', 'x', 2, 2))\n"
            "print(pcall(obj.putpixeldata, 'object', data, 8, 8))\n"
            "print(pcall(obj.putpixeldata, 'object', data, 0, 8))\n"
            "print(obj.getpixeldata('object', 'argb'))\n"
            "obj.putpixeldata('object', data, 2, 8, 'bgra')\n"
            "print(obj.getpixel())\n"
            "print(obj.getpixel(1, 7))\n");
    // The read with an unknown format gives nothing, and print without arguments writes no line.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "userdata 4 4");
    EXPECT_NE(lines[1].find("invalid userdata"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("invalid userdata"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].rfind("false", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "invalid format type. name=argb");
    EXPECT_EQ(lines[5], "2 8");
    EXPECT_EQ(lines[6], std::to_string(0xff0000) + " 1");
}

// The two block formats differ in byte order only: a block read as one and written as the other swaps red
// and blue. The block of a 2 × 1 object holds 8 bytes, enough for 2 × 1 and too few for 2 × 2.
TEST_P(ScriptPixelApiTest, BlockFormatsSwapRedAndBlue) {
    addScript(
        "local data, w, h = obj.getpixeldata('object', 'bgra')\n"
        "print(w, h, pcall(obj.putpixeldata, 'object', data, 2, 2, 'bgra'))\n"
        "obj.putpixeldata('object', data, w, h, 'rgba')\n"
        "print(obj.getpixel(0, 0, 'rgb'))\n"
        "obj.putpixeldata('object', obj.getpixeldata('object'), w, h, 'bgra')\n"
        "print(obj.getpixel(1, 0, 'rgb'))\n",
        DrawTest::uniform(2, 1, {1, 0, 0.5f, 1}));
    const Lines lines = printed();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("2 1 false", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("invalid userdata"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "128 0 255 255");
    EXPECT_EQ(lines[2], "255 0 128 255");
}

// A block of the object's own size replaces its pixels rather than being drawn over them.
TEST_P(ScriptPixelApiTest, ABlockOfTheSameSizeReplacesTheObject) {
    const Lines lines =
        run("local red, w, h = obj.getpixeldata('object')\n"
            "obj.clearbuffer('object')\n"
            "local clear = obj.getpixeldata('object')\n"
            "obj.putpixeldata('object', red, w, h)\n"
            "obj.putpixeldata('object', clear, w, h)\n"
            "print(obj.getpixel())\n"
            "print(obj.getpixel(2, 2, 'rgb'))\n");
    EXPECT_EQ(lines, (Lines{"4 4", "0 0 0 0"}));
}

// Blends and colour values far out of range or NaN: a blend beyond every mode, below 0 or NaN replaces; yc
// values saturate, and NaN ones write a transparent pixel.
TEST_P(ScriptPixelApiTest, NumbersFarOutOfRangeSaturate) {
    const Lines lines =
        run("obj.pixeloption('blend', 1e300)\n"
            "obj.putpixel(0, 0, 0x0000ff, 0.5)\n"
            "obj.pixeloption('blend', 0/0)\n"
            "obj.putpixel(1, 0, 0x0000ff, 0.5)\n"
            "obj.pixeloption('blend', -1e300)\n"
            "obj.putpixel(2, 0, 0x0000ff, 0.5)\n"
            "obj.pixeloption('type', 'yc')\n"
            "obj.putpixel(0, 1, 0/0, 0/0, 0/0, 0/0)\n"
            "obj.putpixel(1, 1, 1e300, -1e300, 0/0, 1e300)\n"
            "obj.pixeloption('get', 'obj')\n"
            "print(obj.getpixel(0, 1, 'rgb'))\n");
    EXPECT_EQ(lines, Lines{"0 0 0 0"});
    const Px& bg = background;
    for (std::uint32_t x = 0; x < 3; ++x)
        expectPixel(objectPixel(x, 0), {bg[0] * 0.5f, bg[1] * 0.5f, 0.5f + bg[2] * 0.5f, 1}, "replace");
    expectPixel(objectPixel(3, 3), {1, 0, 0, 1}, "untouched");
}

// The object image holds floats: an add above 1 survives until a subtract brings it back into range.
TEST_P(ScriptPixelApiTest, AddKeepsValuesAboveOneInTheObjectImage) {
    const Lines lines =
        run("obj.putpixel(0, 0, 0x800000, 1)\n"
            "obj.pixeloption('blend', 1)\n"
            "obj.putpixel(0, 0, 0xff0000, 0.75)\n"
            "obj.pixeloption('blend', 2)\n"
            "obj.putpixel(0, 0, 0xff0000, 0.5)\n"
            "obj.pixeloption('get', 'obj')\n"
            "print(obj.getpixel(0, 0, 'rgb'))\n");
    // 128 / 255 + 0.75 − 0.5 = 0.752, where a store clamped to 1 would give 0.5.
    EXPECT_EQ(lines, Lines{"192 0 0 255"});
}

// A pixel written with a NaN or an infinite value stores no NaN or infinity: NaN counts 0 (a transparent
// pixel) and the rest are held within what the image holds, so the drawn frame stays finite throughout.
TEST_P(ScriptPixelApiTest, NonNumbersWrittenAsPixelsStoreNoNaN) {
    const Lines lines =
        run("obj.putpixel(0, 0, 0x00ff00, 0/0)\n"
            "obj.pixeloption('type', 'rgb')\n"
            "obj.putpixel(1, 0, 0/0, 0/0, 0/0, 0/0)\n"
            "obj.putpixel(2, 0, 255, 0, 0, 1e300)\n"
            "obj.pixeloption('type', 'yc')\n"
            "obj.putpixel(3, 0, 1e300, -1e300, 0/0, 1e300)\n"
            "obj.pixeloption('get', 'obj')\n"
            "print(obj.getpixel(0, 0, 'rgb'))\n"
            "print(obj.getpixel(1, 0, 'rgb'))\n");
    EXPECT_EQ(lines, (Lines{"0 0 0 0", "0 0 0 0"}));
    std::size_t notFinite = 0;
    for (float value : lastFrame.pixels) notFinite += std::isfinite(value) ? 0 : 1;
    EXPECT_EQ(notFinite, 0u);
    expectPixel(objectPixel(0, 0), background, "transparent");
    expectPixel(objectPixel(1, 0), background, "transparent");
    expectPixel(objectPixel(3, 3), {1, 0, 0, 1}, "untouched");
}

// Copies from the frame into the object and within the object: add sums the two pixels, and a blend number
// beyond the four blends leaves the destination as it is, in both copy shaders.
TEST_P(ScriptPixelApiTest, CopiesTakeTheFrameAndKeepTheDestinationBeyondTheBlends) {
    addBackdrop(0, 99, {0, 0, 1, 1});
    addObject(1, small(), L"標準描画",
              {scriptFilter("obj.pixeloption('get', 'frm')\n"
                            "print(obj.getpixel())\n"
                            "obj.pixeloption('blend', 1)\n"
                            "obj.copypixel(0, 0, 30, 16)\n"
                            "obj.pixeloption('blend', 9)\n"
                            "obj.copypixel(1, 0, 30, 16)\n"
                            "obj.pixeloption('get', 'obj')\n"
                            "obj.putpixel(3, 3, 0x00ff00, 1)\n"
                            "obj.copypixel(2, 0, 3, 3)\n")});
    EXPECT_EQ(printed(), Lines{"64 36"});
    expectPixel(objectPixel(0, 0), {1, 0, 1, 1}, "add from the frame");
    expectPixel(objectPixel(1, 0), {1, 0, 0, 1}, "kept against the frame");
    expectPixel(objectPixel(2, 0), {1, 0, 0, 1}, "kept within the object");
    expectPixel(objectPixel(3, 0), {1, 0, 0, 1}, "untouched");
}

// Writes into the frame: a put pixel and a copy from the object (two buffers), where the read and write
// targets differ; the sizes asked for are those of the write target.
TEST_P(ScriptPixelApiTest, WritesReachTheFrameAsTheWriteTarget) {
    addBackdrop(0, 99, {0, 0, 1, 1});
    addObject(1, small(), L"標準描画",
              {scriptFilter("obj.pixeloption('put', 'frm')\n"
                            "print(obj.putpixel())\n"
                            "obj.putpixel(0, 0, 0x00ff00, 1)\n"
                            "obj.copypixel(1, 0, 2, 2)\n"
                            "obj.pixeloption('blend', 1)\n"
                            "obj.copypixel(2, 0, 2, 2)\n"
                            "obj.putpixel(64, 36, 0x00ff00, 1)\n")});
    EXPECT_EQ(printed(), Lines{"64 36"});
    expectPixel(pixelOf(lastFrame, 0, 0), {0, 1, 0, 1}, "put into the frame");
    expectPixel(pixelOf(lastFrame, 1, 0), {1, 0, 0, 1}, "copied from the object");
    expectPixel(pixelOf(lastFrame, 2, 0), {1, 0, 1, 1}, "added onto the frame");
    expectPixel(pixelOf(lastFrame, 63, 35), {0, 0, 1, 1}, "outside the frame: nothing");
    expectPixel(objectPixel(0, 0), {1, 0, 0, 1}, "the object itself untouched");
}

// Reads of the frame are straight colour as reads of the object are: a half transparent red written into
// the cleared frame reads back as full red at half alpha, through the kept copy and through a block.
TEST_P(ScriptPixelApiTest, FrameReadsGiveStraightColour) {
    const Lines lines =
        run("obj.clearbuffer('framebuffer')\n"
            "obj.pixeloption('put', 'frm')\n"
            "obj.putpixel(0, 0, 0xff0000, 0.5)\n"
            "obj.pixeloption('get', 'frm')\n"
            "print(obj.getpixel(0, 0, 'rgb'))\n"
            "print(obj.getpixel(1, 0, 'rgb'))\n"
            "local data, w, h = obj.getpixeldata('framebuffer', 'bgra')\n"
            "obj.putpixeldata('object', data, w, h, 'bgra')\n"
            "obj.pixeloption('get', 'obj')\n"
            "print(w, h, obj.getpixel(0, 0, 'rgb'))\n");
    EXPECT_EQ(lines, (Lines{"255 0 0 128", "0 0 0 0", "64 36 255 0 0 128"}));
}

// A block function without a buffer name logs it as unknown and does nothing; the run goes on.
TEST_P(ScriptPixelApiTest, BlocksWithoutABufferNameAreLoggedAsUnknown) {
    const Lines lines =
        run("print(obj.getpixeldata())\n"
            "local data, w, h = obj.getpixeldata('object')\n"
            "obj.putpixeldata(nil, data, w, h)\n"
            "print(obj.getpixeldata({}))\n"
            "obj.putpixeldata('framebuffer', data, w, h)\n"
            "print('end')\n");
    const std::string unknown = "invalid buffer type. name=unknown";
    EXPECT_EQ(lines, (Lines{unknown, unknown, unknown, "different buffer size", "end"}));
}

// A block put into the object reads back the placement the script set and writes every object field again,
// as the other calls that replace the object do: the new size shows at once and the zoom is folded into
// the scales.
TEST_P(ScriptPixelApiTest, ABlockPutIntoTheObjectWritesItsFieldsAgain) {
    const Lines lines =
        run("obj.ox = 7 obj.zoom = 2 obj.alpha = 0.5\n"
            "local data = obj.getpixeldata('object')\n"
            "obj.putpixeldata('object', data, 2, 8)\n"
            "print(obj.ox, obj.zoom, obj.sx, obj.alpha, obj.w, obj.h)\n");
    EXPECT_EQ(lines, Lines{"7 1 2 0.5 2 8"});
}

// A nil y or type reads as one left out: row 0, and the run's own pixel type.
TEST_P(ScriptPixelApiTest, ANilYOrTypeIsLeftOut) {
    const Lines lines =
        run("obj.pixeloption('type', 'rgb')\n"
            "print(pcall(obj.getpixel, 1, nil))\n"
            "print(pcall(obj.getpixel, 1, 0, nil))\n");
    EXPECT_EQ(lines, (Lines{"true 255 0 0 255", "true 255 0 0 255"}));
}

// The rgb and yc values of a write are integers: a fraction is dropped before the colour is made, as the
// engine's own integer arguments drop it, rather than carried into the image and rounded on the way out.
TEST_P(ScriptPixelApiTest, RgbAndYcWritesTakeWholeValues) {
    const Lines lines =
        run("obj.pixeloption('type', 'rgb')\n"
            "obj.putpixel(0, 0, 100.9, 0.9, 200.6, 255.9)\n"
            "obj.pixeloption('type', 'yc')\n"
            "obj.putpixel(1, 0, 1003.95, 0, 0, 4096.9)\n"
            "obj.pixeloption('get', 'obj')\n"
            "print(obj.getpixel(0, 0, 'rgb'))\n"
            "print(obj.getpixel(1, 0, 'rgb'))\n");
    EXPECT_EQ(lines, (Lines{"100 0 200 255", "62 62 62 255"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptPixelApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
