// obj.getaudio of a script filter on both engines, over a generated WAV read through the program's input
// and cache services: the frame's sample count and rate, channel selection, the spectrum's band count and
// the results into a given table.

#include <fstream>

#include "ScriptApiFixture.h"
#include "app/CacheServiceHooks.h"
#include "app/InputHooks.h"
#include "app/ServiceStack.h"
#include "render/CacheHooks.h"
#include "render/CacheService.h"
#include "support/TempDir.h"
#include "tests/plugin/Fixtures.h"

namespace {

using ScriptApiTest::ScriptRun;
using Lines = std::vector<std::string>;

class ScriptAudioApiTest : public ScriptRun {
protected:
    void SetUp() override {
        ScriptRun::SetUp();
        App::acquireInputService(services);
        cache.emplace();
        App::installCacheFileHook();
        // Ten seconds of 48 kHz stereo 16-bit: left 0.5, right 0.25.
        std::string data;
        for (int i = 0; i < 48000 * 10; ++i) {
            Fixture::put16(data, 16384);
            Fixture::put16(data, 8192);
        }
        path = (dir.path() / "tone.wav").string();
        std::ofstream(path, std::ios::binary) << Fixture::wave(Fixture::waveFormat(1, 2, 48000, 16), data);
        scene().audioRate = 48000;
    }
    void TearDown() override {
        Cache::CacheHooks::instance().setOpenFile({});
        cache.reset();
        services.releaseAll();
        ScriptRun::TearDown();
    }
    App::ServiceStack services;
    std::optional<System::Singleton<Cache::CacheService>> cache;
    ::Test::TempDir dir;
    std::string path;
};

TEST_P(ScriptAudioApiTest, CountsRatesChannelsAndSpectrum) {
    const Lines lines = run("local path = '" + path +
                            "'\n"
                            "local n, rate, t = obj.getaudio(nil, path, 'pcm')\n"
                            "print(n, rate, t[1], #t)\n"
                            "n, rate, t = obj.getaudio(nil, path, 'pcm.l', 100)\n"
                            "print(n, t[1])\n"
                            "n, rate, t = obj.getaudio(nil, path, '.r')\n"
                            "print(t[1])\n"
                            "n, rate, t = obj.getaudio(nil, path, 'spectrum', 5000)\n"
                            "print(n, #t)\n"
                            "local mine = {}\n"
                            "print(select('#', obj.getaudio(mine, path, 'fourier')), #mine)\n"
                            "print(select('#', obj.getaudio(nil, path, 'pcm', 0)))\n"
                            "print(select('#', obj.getaudio(nil, '/missing.wav', 'pcm')))\n");
    // 48000 / 30 samples a frame; (left + right) × 32768.
    const Lines expected = {"1600 48000 24576 1600", "100 16384", "8192", "1024 1024", "2 1024", "0", "0"};
    EXPECT_EQ(lines, expected);
}

// The samples of the frame being rendered, counted from the object's first frame: frame 10 of an object that
// starts at frame 5 reads from sample 8000 of a file whose samples count up.
TEST_P(ScriptAudioApiTest, ReadsTheSamplesOfTheFrameFromTheObjectsStart) {
    std::string data;
    for (int i = 0; i < 48000 * 2; ++i) {
        Fixture::put16(data, static_cast<std::int16_t>(i % 30000));
        Fixture::put16(data, 0);
    }
    const std::string ramp = (dir.path() / "ramp.wav").string();
    std::ofstream(ramp, std::ios::binary) << Fixture::wave(Fixture::waveFormat(1, 2, 48000, 16), data);
    auto object = scene().createEmptyObject(0, 5, 99);
    object->effects = {std::make_shared<DrawTest::PictureInput>(small()), make(L"標準描画"),
                       scriptFilter("local n, rate, t = obj.getaudio(nil, '" + ramp +
                                    "', 'pcm')\nprint(n, rate, t[1], t[2], t[n])\n")};
    refreshLanes();
    EXPECT_EQ(printed(10), Lines{"1600 48000 8000 8001 9599"});
}

// A size far out of range holds at the frame's samples or the most bands; a NaN size asks for nothing.
TEST_P(ScriptAudioApiTest, SizesFarOutOfRangeOrNaN) {
    const Lines lines =
        run("local path = '" + path +
            "'\n"
            "print(select('#', obj.getaudio(nil, path, 'pcm', 0/0)))\n"
            "print((obj.getaudio(nil, path, 'pcm', 1e300)), (obj.getaudio(nil, path, 'spectrum', math.huge)))\n"
            "print(select('#', obj.getaudio(nil, path, 'pcm', -math.huge)))\n");
    EXPECT_EQ(lines, (Lines{"0", "1600 1024", "0"}));
}

// A buffer that is neither nil nor a table cannot take the values: the call fails as a mistyped
// argument, before any sound is read, and does not hand back a table of its own instead.
TEST_P(ScriptAudioApiTest, ABufferThatIsNoTableIsRefused) {
    const Lines lines = run("local path = '" + path +
                            "'\n"
                            "for _, b in ipairs({5, 'abc', true, false}) do\n"
                            "  print(pcall(obj.getaudio, b, path, 'pcm'))\n"
                            "end\n"
                            "print(pcall(obj.getaudio, 0, '/missing.wav', 'spectrum'))\n");
    const Lines expected = {
        "false bad argument #1 to '?' (table expected, got number)",
        "false bad argument #1 to '?' (table expected, got string)",
        "false bad argument #1 to '?' (table expected, got boolean)",
        "false bad argument #1 to '?' (table expected, got boolean)",
        "false bad argument #1 to '?' (table expected, got number)",
    };
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, ScriptAudioApiTest, ::testing::Values("lua", "luaJIT"));

}  // namespace
