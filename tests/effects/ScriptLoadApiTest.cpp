// obj.load and obj.setfont of a script filter on both engines: the kinds that replace the object image
// (detected text, planes with their clamps, figures, the frame and the temporary buffer with their
// ranges, another layer's object and the previous object's image, movie frames and image files found
// from the script's folder), the layout query that leaves the image alone, and the errors of missing
// sources; a custom object that fails draws nothing.

#include <filesystem>
#include <fstream>

#include "ScriptApiFixture.h"
#include "app/CacheServiceHooks.h"
#include "app/InputHooks.h"
#include "app/ServiceStack.h"
#include "effects/ScriptEdit.h"
#include "media/ImageService.h"
#include "plugin/AviFixture.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "tests/media/TextFixture.h"

namespace {

using DrawTest::pixelOf;
using DrawTest::Px;
using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptLoadApiTest : public ScriptRun {
protected:
    // The fonts the program registers at start (those setup.sh installs).
    void SetUp() override {
        ScriptRun::SetUp();
        TextTest::fonts();
    }
};

void expectPixel(const Px& got, const Px& expected, const char* what) {
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], expected[i], 0.01) << what << " channel " << i;
}

TEST_P(ScriptLoadApiTest, KindsReplaceTheObjectImage) {
    const Lines lines =
        run("local function fails(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or e end\n"
            // Measuring leaves the image and the placement alone.
            "obj.ox = 7\n"
            "local w, h = obj.load('textlayout', 'ABC')\n"
            "print(math.floor(w) == w and w > 0, math.floor(h) == h and h > 0, obj.w, obj.h, obj.ox)\n"
            "obj.load('plane', 20000, 10)\n"
            "print(obj.w, obj.h)\n"
            "obj.load('plane', 0, 100)\n"
            "print(obj.w, obj.h)\n"
            "obj.load('Hello')\n"
            "print(obj.w > 0, obj.h > 0)\n"
            "obj.ox = 7\n"
            "obj.load('figure', '円', 0xff0000, 0)\n"
            "print(obj.w, obj.ox)\n"
            "obj.load('figure', '円', 0xff0000, 20)\n"
            "print(obj.w, obj.h)\n"
            "print(fails(obj.load, 'figure', '/missing/file.svg'))\n"
            "print(fails(obj.load, 'tempbuffer'))\n"
            "obj.clearbuffer('tempbuffer', 5, 3)\n"
            "obj.load('tempbuffer')\n"
            "print(obj.w, obj.h)\n"
            "obj.load('tempbuffer', 1, 1, 99, 99)\n"
            "print(obj.w, obj.h)\n"
            "obj.load('framebuffer', 10, 10, 0, 50)\n"
            "print(obj.w, obj.h)\n"
            "obj.load('image', '')\n"
            "print(obj.w)\n"
            "obj.load('image', 'missing.png')\n"
            "print(obj.w)\n"
            "obj.load('plane', 6, 2, 0x00ff00)\n");
    const Lines expected = {"true true 4 4 7",
                            "16384 10",
                            "0 0",
                            "true true",
                            "0 0",
                            "20 20",
                            "figure not exist",
                            "tempbuffer not exist",
                            "5 3",
                            "4 2",
                            "invalid framebuffer range",
                            "4 2",
                            "4",
                            "0"};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << i << ": " << lines[i];
    // The last plane is what the object shows: 6 × 2 green at the centre.
    expectPixel(pixelOf(lastFrame, 29, 17), {0, 1, 0, 1}, "plane");
    expectPixel(pixelOf(lastFrame, 34, 18), {0, 1, 0, 1}, "plane");
    expectPixel(pixelOf(lastFrame, 28, 17), background, "outside the plane");
}

// Ranges given as numbers beyond every size or as no number (0/0) land in the buffer: NaN counts as 0
// and a huge number holds at the buffer's edge, so an empty range is reported and the image kept.
TEST_P(ScriptLoadApiTest, RangesBeyondTheBuffersOrNoNumbersLandInThem) {
    const Lines lines =
        run("local nan, inf = 0/0, math.huge\n"
            "obj.clearbuffer('tempbuffer', 5, 3)\n"
            "obj.load('tempbuffer', -inf, 1, inf, 1e300)\n"
            "print(obj.w, obj.h)\n"
            "obj.load('tempbuffer', nan, nan, nan, nan)\n"
            "obj.load('tempbuffer', 1e300, 0, 1, 1)\n"
            "print(obj.w, obj.h)\n"
            "obj.load('framebuffer', nan, 0, 10, 3)\n"
            "print(obj.w, obj.h)\n"
            "obj.load('framebuffer', 0, 0, inf, 1e300)\n"
            "print(obj.w, obj.h)\n"
            "obj.load('framebuffer', 0, 0, nan, 5)\n"
            "print(obj.w, obj.h)\n"
            "obj.load('figure', '円', 0xff0000, -1e300)\n"
            "print(obj.w)\n"
            "obj.load('plane', 2, 2, 1e300)\n"
            "print(obj.w)\n"
            // Line widths: below 0 draw no line at all, beyond every number fill the figure.
            "for _, width in ipairs({-inf, nan, -1e300, 1e300, inf}) do\n"
            "    obj.load('figure', '四角形', 0xff0000, 4, width)\n"
            "    print(obj.w, select(2, obj.getpixel(1, 1)))\n"
            "end\n");
    const std::string frame = std::to_string(kWidth) + " " + std::to_string(kHeight);
    const Lines expected = {"5 2",
                            "invalid tempbuffer range",
                            "invalid tempbuffer range",
                            "5 2",
                            "10 3",
                            frame,
                            "invalid framebuffer range",
                            frame,
                            "0",
                            "2",
                            "4 0",
                            "4 0",
                            "4 0",
                            "4 1",
                            "4 1"};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << i << ": " << lines[i];
}

// The frame buffer of a scene without a background is transparent: copied through its conversion it comes
// opaque, copied as it is (a last flag alone or after the four range numbers) it keeps alpha 0. A flag in
// any other place is no flag.
TEST_P(ScriptLoadApiTest, TheFrameBufferIsCopiedUnconvertedOnlyWithTheFlagInItsPlace) {
    scene().background = {0, 0, 0, 0};
    const Lines lines = run(
        "local function alpha(...)\n"
        "    obj.load('framebuffer', ...)\n"
        "    return obj.w .. 'x' .. obj.h .. ' ' .. select(2, obj.getpixel(0, 0))\n"
        "end\n"
        "print(alpha(), alpha(true), alpha(false), alpha(1, 1, 4, 4, true), alpha(1, 1, 4, 4), alpha(0, 0, true))\n");
    const std::string frame = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    EXPECT_EQ(lines, (Lines{frame + " 1 " + frame + " 0 " + frame + " 1 4x4 0 4x4 1 " + frame + " 1"}));
}

TEST_P(ScriptLoadApiTest, SetfontChangesTheMeasuredText) {
    const Lines lines = run(
        "local w1 = obj.load('textlayout', 'Wide')\n"
        "obj.setfont('', 80)\n"
        "local w2 = obj.load('textlayout', 'Wide')\n"
        "obj.setfont('', 80, 9, 0x80ff00)\n"
        "local w3 = obj.load('textlayout', 'Wide')\n"
        "print(w2 > w1 * 1.5, w3 >= w2)\n"
        // A decoration beyond the last counts as the last (thin, square corners), not as a thick one.
        "local function measure(d) obj.setfont('', 80, d) return table.concat({obj.load('textlayout', 'W')}, ' ') end\n"
        "print(measure(9) == measure(6), measure(9) ~= measure(5), measure(-3) == measure(0))\n"
        // The text colour as drawn: the most opaque pixel of a text in 0x80ff00.
        "obj.setfont('', 80, 0, 0x80ff00)\n"
        "obj.load('text', 'I')\n"
        "local best, colour = 0, 0\n"
        "for y = 0, obj.h - 1 do for x = 0, obj.w - 1 do\n"
        "    local c, a = obj.getpixel(x, y)\n"
        "    if a > best then best, colour = a, c end\n"
        "end end\n"
        "print(string.format('%06x %.2f', colour, best))\n");
    EXPECT_EQ(lines, (Lines{"true true", "true true true", "80ff00 1.00"}));
}

// Sizes and spacings that are no number (0/0) count as 0 and infinities hold at the float range, so the
// measured text saturates at the largest integer and a drawn one at the buffer's limit instead of
// converting an infinite or undefined extent.
TEST_P(ScriptLoadApiTest, SetfontNumbersBeyondTheRangeMeasureAndDrawSaturated) {
    const Lines lines =
        run("local nan, inf = 0/0, math.huge\n"
            "local function measure(...)\n"
            "    obj.setfont('', ...)\n"
            "    return table.concat({obj.load('textlayout', 'AB\\nC')}, ' ')\n"
            "end\n"
            "local function spaced(c, l) return measure(40, 0, 0xffffff, 0, false, false, c, l) end\n"
            "print(measure(nan) == measure(0), measure(-inf) == measure(0), spaced(nan, nan) == measure(40))\n"
            "print(measure(inf, 3))\n"
            "print(spaced(inf, 0):match('^%d+'), (spaced(0, inf):gsub('^%d+ ', '')))\n"
            "obj.load('plane', 2, 2)\n"
            "spaced(0, inf)\n"
            "obj.load('text', 'A\\nB')\n"
            "print(obj.w > 2, obj.h)\n");
    const Lines expected = {"true true true", "2147483647 2147483647", "2147483647 2147483647", "true 16384"};
    EXPECT_EQ(lines, expected);
}

// The text state is one for all runs: a script filter that the chain runs from inside another resets it,
// and the outer script measures with the defaults afterwards.
TEST_P(ScriptLoadApiTest, ANestedScriptRunResetsTheTextState) {
    addObject(0, small(), L"標準描画",
              {scriptFilter("local normal = obj.load('textlayout', 'W')\n"
                            "obj.setfont('', 80)\n"
                            "local large = obj.load('textlayout', 'W')\n"
                            "obj.effect()\n"
                            "print(large > normal, obj.load('textlayout', 'W') == normal)\n"
                            "obj.setoption('draw_state', true)\n"),
               scriptFilter("print('inner')\n")});
    EXPECT_EQ(printed(), (Lines{"inner", "true true"}));
}

TEST_P(ScriptLoadApiTest, LayerTakesTheImageAnotherLayerShows) {
    // Layer 1: red and blue halves that its filter swaps; layer 3 is hidden; 5.5 is the last layer, 5.
    auto flip = make(L"反転");
    for (Effect::EffectItem* item : flip->items)
        if (item->name == L"左右反転") item->fromString("1");
    addObject(0,
              DrawTest::picture(2, 2,
                                [](std::uint32_t x, std::uint32_t) {
                                    return Px{1.0f - x, 0, 1.0f * x, 1};
                                }),
              L"標準描画", {flip});
    addObject(2, small());
    scene().findLayerLane(2)->layer->hide = 1;
    addObject(1, small(), L"標準描画",
              {script("local function show(...)\n"
                      "    obj.load('layer', ...)\n"
                      "    local c, a = obj.getpixel(0, 0)\n"
                      "    print(obj.w, obj.h, string.format('%06x %.1f', c or 0, a or 0))\n"
                      "end\n"
                      "show(1)\n"
                      "show(1, true)\n"
                      "show(0)\n"
                      "show(3)\n"
                      "show(9)\n"
                      "show(5.5)\n"
                      "show(1, true)\n"
                      "obj.ox = 10\n")});
    // A script that loads its own layer with its filters runs itself once more, and that run gets no image.
    addObject(4, small(), L"標準描画", {script("obj.load('layer', 5, true)\nprint('own', obj.w)\n")});
    const Lines lines = printed();
    const Lines expected = {"2 2 ff0000 1.0", "2 2 0000ff 1.0", "0 0 000000 0.0", "0 0 000000 0.0", "0 0 000000 0.0",
                            "4 4 ff0000 1.0", "2 2 0000ff 1.0", "own 0",          "own 0"};
    EXPECT_EQ(lines, expected);
    // The loaded image is drawn where the script placed it.
    expectPixel(pixelOf(lastFrame, 41, 17), {0, 0, 1, 1}, "the loaded copy's left half");
    expectPixel(pixelOf(lastFrame, 42, 17), {1, 0, 0, 1}, "the loaded copy's right half");
}

TEST_P(ScriptLoadApiTest, BeforeTakesThePreviousObjectsImageOnce) {
    addObject(0, small());
    // A custom object runs before its object releases the previous image: its script can take it.
    auto object = scene().createEmptyObject(1, 0, 99);
    object->effects = {script<Effect::ScriptInput>("obj.load('before')\n"
                                                   "print(obj.w, obj.h)\n"
                                                   "obj.draw(10)\n"
                                                   "obj.load('before')\n"
                                                   "print(obj.w)\n"),
                       make(L"標準描画")};
    refreshLanes();
    EXPECT_EQ(printed(), (Lines{"4 4", "0"}));
    expectPixel(pixelOf(lastFrame, 41, 17), {1, 0, 0, 1}, "the previous object drawn again");
    expectPixel(pixelOf(lastFrame, 31, 17), {1, 0, 0, 1}, "the previous object itself");
}

// A custom object whose script fails after it took an image draws nothing for the frame (not the image it
// had so far) and writes one warning, at the object script's place.
TEST_P(ScriptLoadApiTest, AFailingCustomObjectDrawsNothingAndWarnsOnce) {
    addObject(0, small());
    const DrawTest::Image alone = renderFrame();
    auto object = scene().createEmptyObject(1, 0, 99);
    object->effects = {script<Effect::ScriptInput>("obj.load('before')\nerror('failed here')\n"), make(L"標準描画")};
    setNumber(*object, L"X", 10);
    refreshLanes();
    ::Test::LogCapture log;
    EXPECT_TRUE(GpuTest::imagesMatch(renderFrame(), alone, GpuTest::kHalfRelative));
    const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].place, "Effect::ScriptInput::inputVideo");
    EXPECT_EQ(warnings[0].message.rfind("script exception: ", 0), 0u) << warnings[0].message;
    EXPECT_NE(warnings[0].message.find("failed here"), std::string::npos) << warnings[0].message;
}

// A load writes every field of obj again from the section, as the run's start did: the fields the script
// overwrote show the object's own values and the placement its reset. The layout query writes nothing.
TEST_P(ScriptLoadApiTest, ALoadWritesTheObjectFieldsAgain) {
    auto object = addScript(
        "local x, time = obj.x, obj.time\n"
        "obj.ox, obj.x, obj.time, obj.index, obj.zoom = 5, 99, 7, 4, 2\n"
        "obj.load('textlayout', 'ABC')\n"
        "print(obj.ox, obj.x, obj.time, obj.index, obj.zoom)\n"
        "obj.load('plane', 2, 2)\n"
        "print(obj.ox, obj.x == x, obj.time == time, obj.index, obj.zoom, obj.w)\n"
        "print(x, time > 0)\n");
    setNumber(*object, L"X", 10);
    EXPECT_EQ(printed(3), (Lines{"5 99 7 4 2", "0 true true 0 1 2", "10 true"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptLoadApiTest, ::testing::Values("lua", "luaJIT"));

// The program's readers and caches under the script: files written into the script's folder.
class ScriptLoadMediaTest : public ScriptLoadApiTest {
protected:
    void SetUp() override {
        ScriptLoadApiTest::SetUp();
        App::acquireInputService(services);
        cache.emplace();
        App::installCacheFileHook();
        folder = registry->dir.path() / "scripts";
        std::filesystem::create_directories(folder / "sub");
        // Three 4 × 4 frames at 30 fps: red, green, blue.
        Fixture::AviStreams streams;
        streams.videoFormat = Fixture::bitmapHeader(4, 4, 32, 0);
        streams.rate = 30;
        for (int f = 0; f < 3; ++f) {
            std::string frame;
            for (int i = 0; i < 16; ++i)
                frame += {char(f == 2 ? 255 : 0), char(f == 1 ? 255 : 0), char(f == 0 ? 255 : 0), char(255)};
            streams.frames.push_back(frame);
        }
        std::ofstream(folder / "sub" / "c.avi", std::ios::binary)
            << Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1);
        writePng(folder / "sub" / "pic.png");
    }
    void TearDown() override {
        Cache::CacheHooks::instance().setOpenFile({});
        cache.reset();
        services.releaseAll();
        ScriptLoadApiTest::TearDown();
    }

    // An opaque 2 × 1 PNG: yellow, cyan.
    static void writePng(const std::filesystem::path& path) {
        const std::uint8_t pixels[8] = {255, 255, 0, 255, 0, 255, 255, 255};
        Media::ImageService().saveToFile(path.wstring(), pixels, 2, 1, 8, Media::ImageService::SourceFormat::RGBA32,
                                         Media::ImageService::Container::Png);
    }

    // A script filter of the script file in the folder, on the engine under test.
    std::shared_ptr<Effect::EffectBase> fileScript(const std::string& text) {
        auto prototype = std::make_shared<Effect::ScriptFilter>();
        prototype->createCommonResource();
        prototype->setScriptSource({L"Api", "--script:" + GetParam() + "\n" + text}, folder.wstring(), nullptr,
                                   nullptr);
        prototypes.push_back(prototype);
        auto instance = prototype->newInstance();
        instance->shareResource(*prototype);
        return instance;
    }

    App::ServiceStack services;
    std::optional<System::Singleton<Cache::CacheService>> cache;
    std::filesystem::path folder;
};

TEST_P(ScriptLoadMediaTest, MoviesAndImagesAreFoundFromTheScriptsFolder) {
    const std::string absolute = (folder / "sub" / "pic.png").string();
    addObject(0, small(), L"標準描画",
              {fileScript("local function show(...)\n"
                          "    local results = {obj.load(...)}\n"
                          "    local c = obj.getpixel(0, 0)\n"
                          "    print(#results, results[1], obj.w, obj.h, string.format('%06x', c or 0))\n"
                          "end\n"
                          "show('movie', 'sub/c.avi')\n"
                          "show('movie', 'sub\\\\c.avi', 1 / 30)\n"
                          "show('movie', 'sub/c.avi', 2 / 30, 3)\n"
                          "show('sub/c.avi', 9)\n"
                          "show('movie', 'sub/none.avi')\n"
                          "show('image', 'sub\\\\pic.png')\n"
                          "show('image', 'sub/c.avi')\n"
                          "show('image', 'pic.png')\n"
                          "show('SUB/PIC.PNG')\n"
                          "show('image', '" +
                          absolute +
                          "')\n"
                          "show('movie', '')\n"
                          "print(pcall(obj.load, 'movie', 'sub/c.avi', 0, 'track'))\n")});
    const Lines expected = {"1 0.1 4 4 ff0000", "1 0.1 4 4 00ff00", "1 0.1 4 4 0000ff", "1 0.1 4 4 0000ff",
                            "1 0 0 0 000000",   "0 nil 2 1 ffff00", "0 nil 4 4 ff0000", "0 nil 0 0 000000",
                            "0 nil 0 0 000000", "0 nil 2 1 ffff00", "0 nil 2 1 ffff00"};
    Lines lines = printed();
    ASSERT_EQ(lines.size(), expected.size() + 1);
    EXPECT_NE(lines.back().find("number expected, got string"), std::string::npos) << lines.back();
    lines.pop_back();
    EXPECT_EQ(lines, expected);
}

// Figure files are named by the path exactly as the script gives it (not from the script's folder), with
// either separator as the other paths of a script; a file that is no drawable SVG is an error of its own.
// An svg extension in any case is a figure.
TEST_P(ScriptLoadMediaTest, FigureFilesTakeThePathAsGiven) {
    const std::string sub = (folder / "sub").string();
    // The same folder with backslashes, each written twice for the script's string.
    std::string backslashed;
    for (const char c : sub) backslashed += c == '/' ? std::string("\\\\") : std::string(1, c);
    std::ofstream(folder / "sub" / "f.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                                               "<rect width='10' height='10' fill='black'/></svg>";
    addObject(0, small(), L"標準描画",
              {fileScript("local function show(...)\n"
                          "    local ok, e = pcall(obj.load, ...)\n"
                          "    local c = obj.getpixel(0, 0)\n"
                          "    print(ok and 'ok' or e, obj.w, string.format('%06x', c or 0))\n"
                          "end\n"
                          "show('" +
                          sub +
                          "/f.svg')\n"
                          "show('figure', '" +
                          sub +
                          "/f.svg', 0xff0000, 20)\n"
                          "show('figure', 'sub/f.svg')\n"
                          "show('missing.SVG')\n"
                          "show('figure', '" +
                          sub +
                          "/pic.png')\n"
                          "show('figure', '" +
                          backslashed + "\\\\f.svg', 0x0000ff, 30)\n")});
    EXPECT_EQ(printed(), (Lines{"ok 100 ffffff", "ok 20 ff0000", "figure not exist 20 ff0000",
                                "figure not exist 20 ff0000", "not supported figure file 20 ff0000", "ok 30 0000ff"}));
}

// Project text (the script control) has no folder of its own: its relative paths are put behind "/", as
// its script_path reads, and never taken from the folder the program was started in.
TEST_P(ScriptLoadMediaTest, ProjectTextDoesNotReadTheWorkingFolder) {
    const std::filesystem::path started = std::filesystem::current_path();
    std::filesystem::current_path(folder / "sub");
    auto control = make(L"スクリプト制御");
    static_cast<Effect::ScriptEdit&>(*control).script.text =
        L"print(obj.getinfo('script_path'))\n"
        L"obj.load('image', 'pic.png') print(obj.w)\n"
        L"obj.load('pic.png') print(obj.w)\n"
        L"print(obj.load('movie', 'c.avi'), obj.w)\n";
    addObject(0, small(), L"標準描画", {control});
    const Lines lines = printed();
    std::filesystem::current_path(started);
    EXPECT_EQ(lines, (Lines{"/", "0", "0", "0 0"}));
}

// A picture wider or taller than the largest image loads as its top-left part, as a plane of that size
// is limited, instead of failing the script with the device's refusal.
TEST_P(ScriptLoadMediaTest, PicturesBeyondTheLargestImageKeepTheirTopLeftPart) {
    // Green up to the largest side, red beyond it.
    constexpr std::uint32_t kLong = Media::ResourceBuffer::kMaxSize + 6;
    std::vector<std::uint8_t> pixels(std::size_t(kLong) * 4, 255);
    for (std::uint32_t i = 0; i < kLong; ++i) {
        const bool beyond = i >= Media::ResourceBuffer::kMaxSize;
        pixels[i * 4] = beyond ? 255 : 0;
        pixels[i * 4 + 1] = beyond ? 0 : 255;
        pixels[i * 4 + 2] = 0;
    }
    Media::ImageService().saveToFile((folder / "wide.png").wstring(), pixels.data(), kLong, 1, kLong * 4,
                                     Media::ImageService::SourceFormat::RGBA32, Media::ImageService::Container::Png);
    Media::ImageService().saveToFile((folder / "tall.png").wstring(), pixels.data(), 1, kLong, 4,
                                     Media::ImageService::SourceFormat::RGBA32, Media::ImageService::Container::Png);
    addObject(0, small(), L"標準描画",
              {fileScript("local function show(path, x, y)\n"
                          "    local ok, e = pcall(obj.load, 'image', path)\n"
                          "    print(ok and 'ok' or e, obj.w, obj.h, string.format('%06x', obj.getpixel(0, 0) or 0),\n"
                          "          string.format('%06x', obj.getpixel(x, y) or 0))\n"
                          "end\n"
                          "show('wide.png', 16383, 0)\n"
                          "show('tall.png', 0, 16383)\n")});
    EXPECT_EQ(printed(), (Lines{"ok 16384 1 00ff00 00ff00", "ok 1 16384 00ff00 00ff00"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptLoadMediaTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
