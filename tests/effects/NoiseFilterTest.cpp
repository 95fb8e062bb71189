// ノイズ through the registered class on an 8 × 8 white image, against a CPU version of the noise over the
// program's own noise textures (their values as generated): each type, Type4 as smooth far into its change
// as at its start, negative positions tiling, the strength's fade beyond 100 and the early exits,
// 明るさと乗算 keeping the alpha, a seed giving one pattern and 周期 0 giving one value; and frames of a
// scene the program renders, in which the pattern moves with the time since the object's own start and a
// filter object lays it over the whole frame.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "DrawingFixture.h"
#include "edit/Scene.h"
#include "effects/FilterFixture.h"
#include "effects/FixedMovement.h"
#include "effects/NoiseFilter.h"
#include "media/resource/ResourceService.h"
#include "system/Utf8.h"

namespace {

using Effect::NoiseFilter;
using FilterTest::Image;

struct Settings {
    double strength = 100, speedX = 0, speedY = 0, change = 0, cycleX = 1, cycleY = 1, threshold = 0;
    int seed = 0, mode = 0, type = 0;
    std::int32_t frame = 0;          // frames since the object's start
    std::int32_t first = 0;          // the object's first frame in the scene
    const wchar_t* moved = nullptr;  // a row that a track-bar script moves to `movedTo`
    double movedTo = 0;
    double rate = 30;  // the scene's frames per second
};

const std::vector<float>& noise() {
    static const std::vector<float> values = Resource::noiseTextureValues();
    return values;
}
const std::vector<float>& shuffled() {
    static const std::vector<float> values = Resource::randomTextureValues();
    return values;
}

float lattice(int x, int y, int z) { return noise()[std::size_t(((y + 79 * z) & 255) * 256 + ((x + 79 * z) & 255))]; }

float valueNoise(float px, float py, float pz) {
    const float ix = std::floor(px), iy = std::floor(py), iz = std::floor(pz);
    auto w = [](float f) { return (1 - std::cos(3.1415927f * f)) / 2; };
    const float wx = w(px - ix), wy = w(py - iy), wz = w(pz - iz);
    const int x = int(ix), y = int(iy), z = int(iz);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    auto plane = [&](int k) {
        return lerp(lerp(lattice(x, y, k), lattice(x + 1, y, k), wx),
                    lerp(lattice(x, y + 1, k), lattice(x + 1, y + 1, k), wx), wy);
    };
    return lerp(plane(z), plane(z + 1), wz);
}

float octaves(float px, float py, float accelerate, bool absolute) {
    float q[3] = {px, py, accelerate};
    const float step[3] = {0.02734375f, 0.06640625f, 0.12109375f};
    float s = 0;
    for (int k = 0; k < 6; ++k) {
        const float v = valueNoise(q[0], q[1], q[2]);
        s = s * 0.5f + (absolute ? std::fabs(v) : v);
        for (int i = 0; i < 3; ++i) q[i] = q[i] * 0.5f + step[i];
    }
    return s;
}

// A linear sample of the shuffled texture with wrapping, at texel position (x, y) (texel centres at
// halves), worked out in double precision so that it stands as exact however far the position lies.
double sampleShuffled(double x, double y) {
    x -= 0.5;
    y -= 0.5;
    const double fx = std::floor(x), fy = std::floor(y);
    auto at = [](std::int64_t i, std::int64_t j) {
        return double(shuffled()[std::size_t((j & 255) * 256 + (i & 255))]);
    };
    const auto i = std::int64_t(fx), j = std::int64_t(fy);
    const double tx = x - fx, ty = y - fy;
    const double top = at(i, j) + (at(i + 1, j) - at(i, j)) * tx;
    const double bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * tx;
    return top + (bottom - top) * ty;
}

float sat(float v) { return std::fmin(1.0f, std::fmax(0.0f, v)); }

// The alpha factor of pixel (x, y) of a width × height image (8 × 8 unless told).
float alphaAt(const Settings& s, int x, int y, int width = 8, int height = 8) {
    const float level = float(s.strength * 0.01), limit = float(s.threshold * 0.01), ratio = 1 / (1 - limit);
    const double t = s.frame / s.rate;
    const auto u = NoiseFilter::seedOffsets(s.seed);
    const float ox = float(s.speedX * t * 30 + u[0] * 256.0 - width * s.cycleX * 0.5);
    const float oy = float(s.speedY * t * 30 + u[1] * 256.0 - height * s.cycleY * 0.5);
    const float accelerate = float(s.change * t * 3);
    const float px = float(x) * float(s.cycleX) + ox, py = float(y) * float(s.cycleY) + oy;
    float n = 0;
    switch (s.type) {
        case 0:
            n = sat((octaves(px, py, accelerate, false) + 0.5f - limit) * ratio);
            break;
        case 1:
            n = sat((1 - 2 * octaves(px, py, accelerate, true) - limit) * ratio);
            break;
        case 2:
            n = sat((2 * octaves(px, py, accelerate, true) - limit) * ratio);
            break;
        case 3: {
            const double k = std::floor(10.0 * accelerate), f = 10.0 * accelerate - k;
            const double a = sampleShuffled(px + 79 * k + 0.5, py + 79 * k + 0.5);
            const double b = sampleShuffled(px + 79 * (k + 1) + 0.5, py + 79 * (k + 1) + 0.5);
            n = sat(float(a + (b - a) * f - limit));
            break;
        }
        case 4: {
            const float o = octaves(px, py, accelerate, true);
            n = sat((0.5f + 0.5f * std::sin(4 * 3.1415927f * (0.5f - o + px / 256)) - limit) * ratio);
            break;
        }
        case 5: {
            const float o = octaves(px, py, accelerate, false);
            n = sat((0.5f + 0.5f * std::sin(2 * 3.1415927f * std::sin(8 * 3.1415927f * o)) - limit) * ratio);
            break;
        }
        default:
            break;
    }
    return level > 1 ? (2 - level) * n : 1 - level * (1 - n);
}

const Image kWhite = ShaderTest::filledImage(8, 8, {1, 1, 1, 1});
const Image kOrange = ShaderTest::filledImage(8, 8, {0.5f, 0.25f, 0, 0.5f});

// The 8 × 8 source with its colour, and with アルファ値と乗算 its alpha too, multiplied by the noise.
Image reference(const Settings& s, const Image& source = kWhite) {
    Image out(8, 8);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            const float a = alphaAt(s, int(x), int(y));
            const float* p = source.at(x, y);
            out.set(x, y, p[0] * a, p[1] * a, p[2] * a, s.mode == 1 ? p[3] : p[3] * a);
        }
    return out;
}

Image run(const Settings& s, const Image& source = kWhite) {
    FilterTest::registry();
    // The owner of the two noise textures and the state lists, as in the program.
    if (!Resource::ResourceService::instance()) new Resource::ResourceService();
    auto filter = FilterTest::instance<NoiseFilter>();
    EXPECT_TRUE(filter);
    if (!filter) return {};
    filter->strength.setValue(s.strength, 0);
    filter->speedX.setValue(s.speedX, 0);
    filter->speedY.setValue(s.speedY, 0);
    filter->changeSpeed.setValue(s.change, 0);
    filter->cycleX.setValue(s.cycleX, 0);
    filter->cycleY.setValue(s.cycleY, 0);
    filter->threshold.setValue(s.threshold, 0);
    filter->seed.value = s.seed;
    filter->blendMode.value = s.mode;
    filter->noiseType.value = s.type;
    std::unique_ptr<FilterTest::FixedMovement> script;
    if (s.moved) {
        auto* row = dynamic_cast<Effect::EffectItemNumber*>(filter->findItem(s.moved));
        EXPECT_NE(row, nullptr);
        script = std::make_unique<FilterTest::FixedMovement>(s.movedTo);
        if (row) row->assignMovement(*script);
    }
    static Edit::Scene scene(1, 0);
    Render::RenderSection section;
    section.scene = &scene;
    section.object.firstFrame = s.first;
    section.object.lastFrame = s.first + 300;
    section.frame = s.first + s.frame;
    section.time = s.first + s.frame;
    return FilterTest::filter(*filter, source, section);
}

TEST(NoiseFilterTest, EachTypeMatchesTheNoiseOfTheTextures) {
    struct Case {
        const char* name;
        Settings settings;
        const Image* source = &kWhite;
    };
    const std::vector<Case> cases = {
        {"Type1", {.type = 0}},
        {"Type2", {.type = 1}},
        {"Type3", {.type = 2}},
        {"Type4", {.type = 3}},
        {"Type4 between two of its planes", {.change = 2, .type = 3, .frame = 5}},
        // 10 × 変化速度 × T × 3 = 80000 planes on: as smooth between its texels as at the start.
        {"Type4 far into its change, finely cycled",
         {.change = 800, .cycleX = 0.1, .cycleY = 0.15, .type = 3, .frame = 100}},
        {"Type4 changing backwards, as a script may move it",
         {.change = -790,
          .cycleX = 0.1,
          .cycleY = 0.15,
          .type = 3,
          .frame = 97,
          .moved = L"変化速度",
          .movedTo = -790}},
        {"Type5", {.type = 4}},
        {"Type6", {.type = 5}},
        {"Type1 evolving and scrolling", {.speedX = 3, .speedY = -2, .change = 1.5, .type = 0, .frame = 12}},
        {"time counts from the object's start",
         {.speedX = 3, .speedY = -2, .change = 1.5, .type = 0, .frame = 12, .first = 45}},
        {"negative positions tile", {.speedX = -800, .speedY = -800, .type = 0, .frame = 30}},
        {"a threshold with its ratio", {.threshold = 30, .type = 0}},
        {"Type4's threshold takes no ratio", {.threshold = 30, .type = 3}},
        {"強さ 50", {.strength = 50, .type = 2}},
        {"強さ 150 fades towards nothing", {.strength = 150, .type = 0}},
        {"another seed", {.seed = 7, .type = 0}},
        {"a finer cycle", {.cycleX = 3.5, .cycleY = 0.25, .type = 0}},
        {"明るさと乗算 keeps the alpha", {.mode = 1, .type = 0}},
        {"明るさと乗算 keeps a half alpha", {.strength = 150, .mode = 1, .type = 4}, &kOrange},
        {"アルファ値と乗算 of a half transparent image", {.threshold = 20, .type = 1}, &kOrange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ShaderTest::imagesMatch(run(c.settings, *c.source), reference(c.settings, *c.source),
                                            ShaderTest::kHalfAbsolute));
    }
}

TEST(NoiseFilterTest, StrengthEndsAndTheSeedsPattern) {
    EXPECT_TRUE(ShaderTest::imagesMatch(run({.strength = 0}, kOrange), kOrange, ShaderTest::kHalfAbsolute))
        << "強さ 0 leaves the image";
    const Image clear = ShaderTest::filledImage(8, 8, {0, 0, 0, 0});
    EXPECT_TRUE(ShaderTest::imagesMatch(run({.strength = 200}, kOrange), clear, ShaderTest::kHalfAbsolute));
    EXPECT_TRUE(ShaderTest::imagesMatch(run({.threshold = 100}, kOrange), clear, ShaderTest::kHalfAbsolute))
        << "しきい値 100 is 強さ 200";
    const Image black = ShaderTest::filledImage(8, 8, {0, 0, 0, 0.5f});
    EXPECT_TRUE(ShaderTest::imagesMatch(run({.strength = 200, .mode = 1}, kOrange), black, ShaderTest::kHalfAbsolute))
        << "black inside the alpha";

    const Image once = run({.seed = 42});
    EXPECT_TRUE(ShaderTest::imagesMatch(run({.seed = 42}), once, ShaderTest::kHalfAbsolute)) << "one seed, one pattern";
    EXPECT_FALSE(ShaderTest::imagesMatch(run({.seed = 43}), once, ShaderTest::kHalfAbsolute));
    EXPECT_TRUE(ShaderTest::imagesMatch(run({.seed = 42, .frame = 20}), once, ShaderTest::kHalfAbsolute))
        << "without speeds the pattern stands still";

    const Image flat = run({.cycleX = 0, .cycleY = 0});
    ASSERT_EQ(flat.width, 8u);
    for (std::uint32_t i = 0; i < 64; ++i) EXPECT_EQ(flat.pixels[i * 4 + 3], flat.pixels[3]) << "pixel " << i;
}

// A track-bar script may move any row to any number. One that is no number draws as 0 does and an
// infinite one as the row's nearer end; a finite one far out still draws a pattern (Type1 at 強さ 100 and
// no threshold is half opaque on the whole, never an image gone transparent); a threshold far below 0
// lets the noise through whole.
TEST(NoiseFilterTest, RowsThatAScriptMovesFarOutStillDrawAPattern) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const Settings moving = {.speedX = 3, .speedY = -2, .change = 1.5, .type = 0, .frame = 12};
    auto moved = [&](const wchar_t* row, double value) {
        Settings s = moving;
        s.moved = row;
        s.movedTo = value;
        return run(s);
    };
    const struct {
        const wchar_t* row;
        double low, high;  // the row's range
    } rows[] = {{L"速度X", -800, 800}, {L"速度Y", -800, 800}, {L"変化速度", 0, 800},
                {L"周期X", 0, 100},    {L"周期Y", 0, 100},    {L"しきい値", 0, 100}};
    for (const auto& r : rows) {
        SCOPED_TRACE(System::wideToUtf8(r.row));
        EXPECT_TRUE(ShaderTest::imagesMatch(moved(r.row, nan), moved(r.row, 0), ShaderTest::kHalfAbsolute));
        if (std::wstring(r.row) == L"しきい値") continue;
        EXPECT_TRUE(ShaderTest::imagesMatch(moved(r.row, inf), moved(r.row, r.high), ShaderTest::kHalfAbsolute));
        EXPECT_TRUE(ShaderTest::imagesMatch(moved(r.row, -inf), moved(r.row, r.low), ShaderTest::kHalfAbsolute));
        for (const double far : {1e300, -1e300, 1e30}) {
            const Image image = moved(r.row, far);
            ASSERT_EQ(image.pixels.size(), 8u * 8 * 4);
            float sum = 0;
            for (std::size_t i = 0; i < 64; ++i) {
                const float a = image.pixels[i * 4 + 3];
                EXPECT_TRUE(a >= 0 && a <= 1) << far << " pixel " << i << " alpha " << a;
                sum += a;
            }
            EXPECT_NEAR(sum / 64, 0.5f, 0.2f) << far;
        }
    }
    const Image clear = ShaderTest::filledImage(8, 8, {0, 0, 0, 0});
    for (const double above : {inf, 1e300})
        EXPECT_TRUE(ShaderTest::imagesMatch(moved(L"しきい値", above), clear, ShaderTest::kHalfAbsolute)) << above;
    for (const double below : {-inf, -1e300})
        for (const int type : {0, 3}) {
            Settings s = moving;
            s.type = type;
            s.moved = L"しきい値";
            s.movedTo = below;
            EXPECT_TRUE(ShaderTest::imagesMatch(run(s), kWhite, ShaderTest::kHalfAbsolute))
                << below << " type " << type;
        }
}

// The pattern repeats every 8192 units of scroll and of change (256 lattice cells, five times halved by
// the coarsest octave): 71 minutes into an object, at the fastest speeds, the scroll and the change have
// moved by whole periods, and the pattern stands as at the start, as fine as ever.
TEST(NoiseFilterTest, FarIntoALongObjectThePatternKeepsItsDetail) {
    for (const int type : {0, 3, 4}) {
        SCOPED_TRACE(type);
        const Settings start = {.speedX = 800, .speedY = -800, .change = 800, .type = type};
        Settings later = start;
        later.frame = 128000;  // 800 × 128000 = 12500 periods
        EXPECT_TRUE(ShaderTest::imagesMatch(run(later), run(start), ShaderTest::kHalfAbsolute));
    }
}

// The frames as the program renders them: an 8 × 8 white picture at the centre of the 64 × 36 frame, on
// an object that starts at frame 20, scrolling and changing. The pattern of each frame is the one of the
// time since the object's start (30 frames per second), the same wherever the object starts.
class NoiseFilterFrame : public DrawTest::Drawing {};

TEST_F(NoiseFilterFrame, ThePatternMovesWithTheTimeSinceTheObjectsStart) {
    auto object = scene().createEmptyObject(0, 20, 119);
    object->effects.push_back(std::make_shared<DrawTest::PictureInput>(kWhite));
    object->effects.push_back(make(L"標準描画"));
    object->effects.push_back(make(L"ノイズ"));
    refreshLanes();
    auto* filter = dynamic_cast<NoiseFilter*>(object->effects.back().get());
    ASSERT_NE(filter, nullptr);
    filter->speedX.setValue(10, 0);
    filter->changeSpeed.setValue(5, 0);
    filter->seed.value = 7;
    for (const std::int32_t frame : {20, 35}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const Image expected = DrawTest::placedOver(
            backgroundImage(), reference({.speedX = 10, .change = 5, .seed = 7, .frame = frame - 20}), 28, 14);
        EXPECT_TRUE(ShaderTest::imagesMatch(renderFrame(frame), expected, ShaderTest::kHalfAbsolute));
    }
}

// A filter object applies the noise to the whole 64 × 36 frame below it, centred on the frame (its width
// along x, its height along y). 明るさと乗算 darkens the frame and keeps it opaque; アルファ値と乗算 makes
// the frame itself partly transparent. The scene runs at 24 frames per second.
TEST_F(NoiseFilterFrame, AFilterObjectCoversTheWholeFrameCentredOnIt) {
    scene().videoRate = 24;
    scene().videoScale = 1;
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        scene().clear();
        const Settings settings = {.speedY = 4,
                                   .change = 2,
                                   .cycleX = 0.75,
                                   .cycleY = 1.5,
                                   .seed = 3,
                                   .mode = mode,
                                   .type = 5,
                                   .frame = 9,
                                   .rate = 24};
        addObject(0, DrawTest::uniform(kWidth, kHeight, {1, 1, 1, 1}));
        auto owner = scene().createEmptyObject(1, 0, 99);
        owner->effects.push_back(make(L"フィルタオブジェクト"));
        owner->effects.push_back(make(L"ノイズ"));
        auto* filter = dynamic_cast<NoiseFilter*>(owner->effects.back().get());
        ASSERT_NE(filter, nullptr);
        filter->speedY.setValue(settings.speedY, 0);
        filter->changeSpeed.setValue(settings.change, 0);
        filter->cycleX.setValue(settings.cycleX, 0);
        filter->cycleY.setValue(settings.cycleY, 0);
        filter->seed.value = settings.seed;
        filter->blendMode.value = settings.mode;
        filter->noiseType.value = settings.type;
        refreshLanes();
        Image expected(kWidth, kHeight);
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const float a = alphaAt(settings, int(x), int(y), int(kWidth), int(kHeight));
                expected.set(x, y, a, a, a, mode == 1 ? 1 : a);
            }
        EXPECT_TRUE(ShaderTest::imagesMatch(renderFrame(settings.frame), expected, ShaderTest::kHalfAbsolute));
    }
}

}  // namespace
