// パーティクル出力 through the render service: particles leave the object's position along the direction,
// one per 1/出力頻度 seconds, and the same layer and start always give the same pixels. The counts are
// checked on the emitted list: at most 10000 particles, fewer when they die or emission ends early. With
// the random place and the 3-D spin both on, each comes from its own draws of the particle's sequence.
// The flight and the particles' turn can follow the object's movement instead.

#include <cmath>
#include <limits>
#include <numbers>

#include "DrawingFixture.h"
#include "effect/Movements.h"
#include "effects/FixedMovement.h"
#include "effects/ParticleOutput.h"
#include "media/VertexList.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class ParticleOutputTest : public Drawing {
protected:
    std::shared_ptr<Edit::Object> addParticles(std::int32_t layer, std::int32_t start = 0) {
        auto object = scene().createEmptyObject(layer, start, start + 999);
        auto input = std::make_shared<PictureInput>(columns());
        inputs.push_back(input);
        object->effects.push_back(input);
        object->effects.push_back(make(L"パーティクル出力"));
        refreshLanes();
        return object;
    }

    static Effect::ParticleOutput& outputOf(const Edit::Object& object) {
        return dynamic_cast<Effect::ParticleOutput&>(*object.effects[1]);
    }
    Render::RenderSection sectionAt(const std::shared_ptr<Edit::Object>& object, std::int32_t frame) {
        Render::RenderSection section;
        section.scene = &scene();
        section.frame = frame;
        section.time = frame;
        section.setLayer(object->layer);
        section.setCurrentObject(object);
        return section;
    }
    // The vertices the output emits for the object at frame from a quad of corners (±1, ±1), four a
    // particle, the newest first.
    std::vector<Media::XYZ_UV> emittedAt(const std::shared_ptr<Edit::Object>& object, std::int32_t frame) {
        Render::RenderSection section = sectionAt(object, frame);
        Effect::ParticleOutput& output = outputOf(*object);
        auto quad = std::make_shared<Media::VertexListQuadPosUv>();
        quad->vertices = {{-1, -1, 0, 0, 0, 1}, {1, -1, 0, 1, 0, 1}, {1, 1, 0, 1, 1, 1}, {-1, 1, 0, 0, 1, 1}};
        output.emitParticles(section, quad, output.rate.getValue(section));
        const auto* list = dynamic_cast<const Media::VertexListQuadPosUv*>(section.customVertexList.get());
        return list ? list->vertices : std::vector<Media::XYZ_UV>{};
    }
    // The number of particles the output emits for the object at frame.
    std::size_t countAt(const std::shared_ptr<Edit::Object>& object, std::int32_t frame) {
        return emittedAt(object, frame).size() / 4;
    }
};

TEST_F(ParticleOutputTest, ParticlesFlyFromThePositionAlongTheDirection) {
    auto object = addParticles(0);
    // Frame 0: the one particle just emitted, at the object's place.
    EXPECT_TRUE(imagesMatch(renderFrame(0), placedOver(backgroundImage(), columns(), 30, 17), kHalfRelative));
    // 10 a second at 300 pixels a second towards the left, no spread: at 0.1 s the first particle is 30
    // pixels left of the second, which has just left.
    setNumber(*object, L"出力頻度", 10);
    setNumber(*object, L"出力速度", 300);
    setNumber(*object, L"出力方向", 90);
    setNumber(*object, L"拡散角度", 0);
    Image expected = placedOver(backgroundImage(), columns(), 30, 17);
    expected = placedOver(expected, columns(), 0, 17);
    EXPECT_TRUE(imagesMatch(renderFrame(3), expected, kHalfRelative));
    // Nothing at all without emission, not even the object itself.
    setNumber(*object, L"出力頻度", 0);
    EXPECT_TRUE(imagesMatch(renderFrame(3), backgroundImage(), kHalfRelative));
}

TEST_F(ParticleOutputTest, TheSameLayerAndStartGiveTheSamePixels) {
    auto object = addParticles(0);
    setNumber(*object, L"出力速度", 100);
    const Image first = renderFrame(12);
    EXPECT_FALSE(imagesMatch(first, renderFrame(6), kHalfRelative)) << "the frames differ at all";
    EXPECT_TRUE(imagesMatch(renderFrame(12), first, kHalfRelative)) << "after another frame, the same";
    // Another start frame: the same time into the object, another random spread.
    scene().clear();
    auto later = addParticles(0, 4);
    setNumber(*later, L"出力速度", 100);
    EXPECT_FALSE(imagesMatch(renderFrame(16), first, kHalfRelative));
    scene().clear();
    auto other = addParticles(1);
    setNumber(*other, L"出力速度", 100);
    EXPECT_FALSE(imagesMatch(renderFrame(12), first, kHalfRelative));
}

TEST_F(ParticleOutputTest, CountsFollowRateLifeEndAndTheLimit) {
    auto object = addParticles(0);
    EXPECT_EQ(countAt(object, 0), 1u);
    EXPECT_EQ(countAt(object, 30), 21u);  // 20 a second, the one of frame 0 included
    setNumber(*object, L"出力頻度", 500);
    EXPECT_EQ(countAt(object, 600), 10000u) << "20 s at 500 a second, cut to the newest 10000";
    setNumber(*object, L"生存時間", 1);
    EXPECT_EQ(countAt(object, 600), 501u) << "only those at most 1 s old";
    setNumber(*object, L"生存時間", 0);
    setNumber(*object, L"出力頻度", 20);
    // The object ends at frame 999; with 出力終了調整 30 s emission stops after frame 100 (3.33 s), and
    // the particles emitted before keep flying.
    setNumber(*object, L"出力終了調整", 30);
    EXPECT_EQ(countAt(object, 300), 67u);
    // A particle that has faded out or shrunk away is gone.
    setNumber(*object, L"出力終了調整", 0);
    setNumber(*object, L"透過速度", 100);
    EXPECT_EQ(countAt(object, 60), 20u) << "the particle of frame 0 reached 100 % at 1 s";
    setNumber(*object, L"透過速度", 0);
    setNumber(*object, L"拡大速度", -100);
    EXPECT_EQ(countAt(object, 60), 20u);
    setNumber(*object, L"拡大速度", 0);
    // 15 a second at 30 frames a second: a particle every second frame, each on its own frame. Frame 62
    // has its new particle (k 0 to 31), and with 出力終了調整 1.8 s emission ends at frame 946 with the
    // particle of that frame (k 0 to 473).
    setNumber(*object, L"出力頻度", 15);
    EXPECT_EQ(countAt(object, 62), 32u);
    EXPECT_EQ(countAt(object, 61), 31u);
    setNumber(*object, L"出力終了調整", 1.8);
    EXPECT_EQ(countAt(object, 999), 474u);
}

// The generator's values are part of every saved particle object's look: a few worked out apart from the
// code.
TEST(ParticleGenerator, SeedStartAndNextValuesAreFixed) {
    using Effect::ParticleOutput;
    struct Case {
        std::int32_t layer, start;
        std::uint64_t k, seed, first, next;
        float u;
    };
    const Case cases[] = {
        {0, 0, 0, 0x0, 0xe6664c4f32c445c6u, 0xe8683e430d4620d0u, 0.14401069283485413f},
        {3, 7, 5, 0x30007, 0x1e7849e16e34bcc9u, 0x252df832f6038c6au, 0.8157589435577393f},
        {-1, -20, 123456, 0xffec, 0x065784c34fb87c0du, 0x395aa69264705bebu, 0.16829998791217804f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "layer " << c.layer << " start " << c.start << " k " << c.k);
        EXPECT_EQ(ParticleOutput::seedOf(c.layer, c.start), c.seed);
        EXPECT_EQ(ParticleOutput::startValue(c.k, c.seed), c.first);
        EXPECT_EQ(ParticleOutput::nextValue(c.first), c.next);
        EXPECT_EQ(ParticleOutput::uniform(c.next), c.u);
    }
}

// With 移動範囲の座標からランダムに出力 and 3Dランダム回転 on, particle k's sequence (its start value and the
// values after it) gives the direction, then the place along the path, then the 3-D spin's angle and axis:
// the place and the spin never share a draw. The object moves along X, so a particle's place shows its
// draw; nothing flies or turns with age, so an emitted particle stays put from frame to frame even while
// 出力終了調整 changes.
TEST_F(ParticleOutputTest, RandomPlacesAndRandomSpinsComeFromSeparateDraws) {
    using Effect::ParticleOutput;
    struct Case {
        std::int32_t layer, start, frame;
    };
    for (const Case& c : {Case{0, 0, 30}, Case{3, 7, 52}, Case{12, 120, 199}}) {
        SCOPED_TRACE(::testing::Message() << "layer " << c.layer << " start " << c.start << " frame " << c.frame);
        scene().clear();
        auto object = addParticles(c.layer, c.start);
        ParticleOutput& output = outputOf(*object);
        setNumber(*object, L"出力速度", 0);
        output.randomPosition.value = 1;
        output.randomRotation3D.value = 1;
        output.x.setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
        output.x.setValue(0, 0);
        output.x.setValue(9990, 1);
        const std::vector<Media::XYZ_UV> v = emittedAt(object, c.frame);
        // 20 a second at 30 frames a second.
        const auto count = static_cast<std::int64_t>((c.frame - c.start) * 20 / 30) + 1;
        ASSERT_EQ(v.size(), std::size_t(count) * 4);
        const Render::RenderSection section = sectionAt(object, c.frame);
        const std::uint64_t seed = ParticleOutput::seedOf(c.layer, c.start);
        std::size_t spinsOffThePlace = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint64_t k = std::uint64_t(count - 1 - i);
            const std::uint64_t direction = ParticleOutput::nextValue(ParticleOutput::startValue(k, seed));
            const std::uint64_t place = ParticleOutput::nextValue(direction);
            const std::uint64_t x2 = ParticleOutput::nextValue(place), x3 = ParticleOutput::nextValue(x2),
                                x4 = ParticleOutput::nextValue(x3), x5 = ParticleOutput::nextValue(x4);
            const float at = float(c.start + (object->end + 1 - c.start) * double(ParticleOutput::uniform(place)));
            const Media::XYZ_UV* q = &v[std::size_t(i) * 4];
            const double cx = (q[0].x + q[1].x + q[2].x + q[3].x) / 4;
            EXPECT_NEAR(cx, output.x.getValueAtTime(section, at), 0.05) << "particle " << k;
            // The corner (-1, -1) turned by u(x2) turns about the axis of u(x4) and u(x5).
            const double z = 2.0 * ParticleOutput::uniform(x4) - 1;
            const double phi = (2.0 * ParticleOutput::uniform(x5) - 1) * std::numbers::pi;
            const double ring = std::sqrt(1 - z * z);
            const double ax = ring * std::cos(phi), ay = ring * std::sin(phi), az = z;
            const double a = ParticleOutput::uniform(x2) * 2 * std::numbers::pi, co = std::cos(a), si = std::sin(a);
            const double rows[3][3] = {
                {(1 - co) * ax * ax + co, (1 - co) * ax * ay + si * az, (1 - co) * ax * az - si * ay},
                {(1 - co) * ax * ay - si * az, (1 - co) * ay * ay + co, (1 - co) * ay * az + si * ax},
                {(1 - co) * ax * az + si * ay, (1 - co) * ay * az - si * ax, (1 - co) * az * az + co}};
            for (int axis = 0; axis < 3; ++axis) {
                const double corner = -rows[0][axis] - rows[1][axis];
                const double centre = axis == 0 ? cx : axis == 1 ? (q[0].y + q[2].y) / 2.0 : (q[0].z + q[2].z) / 2.0;
                const float got = axis == 0 ? q[0].x : axis == 1 ? q[0].y : q[0].z;
                EXPECT_NEAR(got - centre, corner, 2e-3) << "particle " << k << " axis " << axis;
            }
            spinsOffThePlace += std::abs(ParticleOutput::uniform(x2) - ParticleOutput::uniform(place)) > 1e-3f;
        }
        EXPECT_EQ(spinsOffThePlace, std::size_t(count)) << "the spin and the place are separate draws";

        // An animated 出力終了調整 leaves the particles where they were emitted.
        output.endAdjust.setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
        output.endAdjust.setValue(0, 0);
        output.endAdjust.setValue(2, 1);
        const std::vector<Media::XYZ_UV> before = emittedAt(object, c.frame);
        const std::vector<Media::XYZ_UV> after = emittedAt(object, c.frame + 1);
        ASSERT_GE(after.size(), before.size());
        // The newest of the later frame may be new; the oldest particles line up from the end.
        for (std::size_t j = 1; j <= before.size(); ++j) {
            EXPECT_FLOAT_EQ(after[after.size() - j].x, before[before.size() - j].x)
                << "vertex " << j << " from the end";
            EXPECT_FLOAT_EQ(after[after.size() - j].y, before[before.size() - j].y)
                << "vertex " << j << " from the end";
        }
    }
}

// Along the movement: the object moves towards +X, so the direction back along it is -X. With
// 出力方向の基準を移動方向にする the particles fly back along the path, turned by 出力方向 from there (the
// turn turns the particle too); with 回転角の基準を移動方向にする each particle's +Y axis points back along
// the path.
TEST_F(ParticleOutputTest, PathOptionsTurnTheFlightAndTheParticlesOntoTheMovement) {
    auto object = addParticles(0);
    Effect::ParticleOutput& output = outputOf(*object);
    setNumber(*object, L"出力速度", 300);
    setNumber(*object, L"拡散角度", 0);
    output.x.setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
    output.x.setValue(0, 0);
    output.x.setValue(9990, 1);
    struct Case {
        const char* name;
        bool flight, turn;
        double direction;
        // The particle's centre from its emission place, per second of age; the corner (-1, -1) from it.
        double dx, dy, cornerX, cornerY;
    };
    const Case cases[] = {
        {"back along the path", true, false, 0, -300, 0, -1, -1},
        {"turned by 90 degrees from it, the particle with it", true, false, 90, 0, -300, 1, -1},
        {"the particle's +Y onto the path", false, true, 0, 0, 300, 1, -1},
    };
    const Render::RenderSection section = sectionAt(object, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        output.directionAlongPath.value = c.flight;
        output.angleAlongPath.value = c.turn;
        setNumber(*object, L"出力方向", c.direction);
        const std::vector<Media::XYZ_UV> v = emittedAt(object, 30);
        ASSERT_EQ(v.size(), 21u * 4);
        for (std::size_t i = 0; i < 21; ++i) {
            const double age = double(i) / 20, te = (20.0 - double(i)) * 1.5;
            const Media::XYZ_UV* q = &v[i * 4];
            const double cx = (q[0].x + q[2].x) / 2, cy = (q[0].y + q[2].y) / 2;
            EXPECT_NEAR(cx, output.x.getValueAtTime(section, te) + c.dx * age, 0.05) << "particle " << i;
            EXPECT_NEAR(cy, c.dy * age, 0.05) << "particle " << i;
            EXPECT_NEAR(q[0].x - cx, c.cornerX, 1e-3) << "particle " << i;
            EXPECT_NEAR(q[0].y - cy, c.cornerY, 1e-3) << "particle " << i;
        }
    }
}

// The view the particles are drawn with: the position row added unless the placement is done already, the
// chosen blend mode (通常 keeps the section's), and the fade marker while 透過率 is above 0.
TEST_F(ParticleOutputTest, TheViewTakesThePositionTheBlendModeAndTheFadeMarker) {
    auto object = addParticles(0);
    Effect::ParticleOutput& output = outputOf(*object);
    setNumber(*object, L"X", 10);
    setNumber(*object, L"Y", -5);
    setNumber(*object, L"Z", 3);
    Render::RenderSection section = sectionAt(object, 0);
    section.view.values[Effect::OutputView::kPositionX] = 1;
    section.view.values[Effect::OutputView::kAlpha] = 0.5f;
    section.view.setBlendMode(2);
    Effect::OutputView view;
    output.getOutputView(view, section);
    EXPECT_EQ(view.values[Effect::OutputView::kPositionX], 11);
    EXPECT_EQ(view.values[Effect::OutputView::kPositionY], -5);
    EXPECT_EQ(view.values[Effect::OutputView::kPositionZ], 3);
    EXPECT_EQ(view.blendMode(), 2u);
    EXPECT_EQ(view.values[Effect::OutputView::kAlpha], 0.5f);
    section.anchorsDone = 1;
    setBlend(*object, 1);
    setNumber(*object, L"透過率", 50);
    output.getOutputView(view, section);
    EXPECT_EQ(view.values[Effect::OutputView::kPositionX], 1);
    EXPECT_EQ(view.values[Effect::OutputView::kPositionY], 0);
    EXPECT_EQ(view.blendMode(), 1u);
    EXPECT_FLOAT_EQ(view.values[Effect::OutputView::kAlpha], 0.5f * 0.999999f);
    EXPECT_LT(view.values[Effect::OutputView::kAlpha], 0.5f);
}

// A movement may give any number. One that is no number counts 0 and an infinite one the nearer end of the
// item's range; a rate far past any that could be seen is held at 10^9 a second. So no NaN reaches the
// frame through a particle's alpha, place, size or turn, and a huge rate or a broken end of emission still
// draws particles.
TEST_F(ParticleOutputTest, ValuesAMovementGivesPastTheRangeDrawAsTheNearestSoundOnes) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const wchar_t* item;
        double moved, reference;
    };
    const Case cases[] = {
        {L"透過率", nan, 0},
        {L"透過速度", nan, 0},
        {L"透過速度", inf, 200},
        {L"出力頻度", inf, 500},
        {L"出力頻度", 1e300, 1e9},
        {L"出力終了調整", nan, 0},
        {L"X", nan, 0},
        {L"Y", nan, 0},
        {L"Z", nan, 0},
        {L"出力速度", nan, 0},
        {L"加速度", nan, 0},
        {L"重力", nan, 0},
        {L"出力方向", nan, 0},
        {L"出力方向", inf, 3600},
        {L"拡散角度", nan, 0},
        {L"回転角", nan, 0},
        {L"回転速度", nan, 0},
        {L"回転速度", -inf, -10},
        {L"拡大速度", nan, 0},
        {L"拡大率", inf, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << System::wideToUtf8(c.item) << " " << c.moved);
        scene().clear();
        auto object = addParticles(0);
        setNumber(*object, L"出力速度", 100);
        auto& item = dynamic_cast<Effect::EffectItemNumber&>(*object->effects[1]->findItem(c.item));
        const FilterTest::FixedMovement script(c.moved), reference(c.reference);
        item.assignMovement(reference);
        const Image expected = renderFrame(30);
        ASSERT_FALSE(imagesMatch(expected, backgroundImage(), kHalfRelative)) << "the reference draws particles";
        item.assignMovement(script);
        const Image got = renderFrame(30);
        std::size_t nans = 0;
        for (std::uint32_t y = 0; y < got.height; ++y)
            for (std::uint32_t x = 0; x < got.width; ++x)
                for (int i = 0; i < 4; ++i) nans += std::isnan(got.at(x, y)[i]) ? 1 : 0;
        EXPECT_EQ(nans, 0u);
        EXPECT_TRUE(imagesMatch(got, expected, kHalfRelative));
    }
}

// A position, size, speed or pull past any float (infinity included) is held far out, as the object's own
// position is: every emitted corner stays a number, where it was infinite, NaN or a float conversion out of
// range before, and the frame keeps no NaN pixel.
TEST_F(ParticleOutputTest, ValuesPastAnyFloatKeepEveryCornerANumber) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const wchar_t* item;
        double moved;
        bool alongPath;
    };
    const Case cases[] = {
        {L"X", inf, false},          {L"Y", -1e300, false},       {L"Z", 1e300, false},       {L"X", 1e300, true},
        {L"出力速度", 1e300, false}, {L"出力速度", 1e300, true},  {L"加速度", -1e300, false}, {L"重力", 1e300, false},
        {L"拡大率", 1e300, false},   {L"拡大速度", 1e300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << System::wideToUtf8(c.item) << " " << c.moved << " " << c.alongPath);
        scene().clear();
        auto object = addParticles(0);
        outputOf(*object).directionAlongPath.value = c.alongPath;
        auto& item = dynamic_cast<Effect::EffectItemNumber&>(*object->effects[1]->findItem(c.item));
        const FilterTest::FixedMovement script(c.moved);
        item.assignMovement(script);
        const std::vector<Media::XYZ_UV> corners = emittedAt(object, 30);
        ASSERT_FALSE(corners.empty());
        for (const Media::XYZ_UV& v : corners)
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
                << v.x << " " << v.y << " " << v.z;
        const Image got = renderFrame(30);
        std::size_t nans = 0;
        for (std::uint32_t y = 0; y < got.height; ++y)
            for (std::uint32_t x = 0; x < got.width; ++x)
                for (int i = 0; i < 4; ++i) nans += std::isnan(got.at(x, y)[i]) ? 1 : 0;
        EXPECT_EQ(nans, 0u);
    }
}

// With the defaults (20 a second at 400 pixels a second, direction 0, spread 30) each particle has flown
// 400 pixels a second down the frame, within 15 degrees either side, one every 0.05 s from the object's
// own first frame, whatever that frame and the scene's frame rate are.
TEST_F(ParticleOutputTest, DefaultsShootDownWithinTheSpreadOneEveryTwentiethOfASecond) {
    auto object = addParticles(0, 10);
    EXPECT_EQ(countAt(object, 9), 0u);
    EXPECT_TRUE(imagesMatch(renderFrame(10), placedOver(backgroundImage(), columns(), 30, 17), kHalfRelative));
    const std::vector<Media::XYZ_UV> v = emittedAt(object, 40);
    ASSERT_EQ(v.size(), 21u * 4);
    for (std::size_t i = 0; i < 21; ++i) {
        SCOPED_TRACE(::testing::Message() << "particle " << i);
        const Media::XYZ_UV* q = &v[i * 4];
        const double cx = (q[0].x + q[2].x) / 2, cy = (q[0].y + q[2].y) / 2;
        EXPECT_NEAR(std::hypot(cx, cy), 400.0 * double(i) / 20, 1e-2);
        if (i > 0) {
            EXPECT_LE(std::abs(std::atan2(-cx, cy)), 15 * std::numbers::pi / 180 + 1e-6);
        }
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(q[c].alpha, 1);
    }
    struct Rate {
        std::int32_t rate, scale, frame;
        std::size_t count;
    };
    for (const Rate& r : {Rate{60, 1, 40, 11}, Rate{30000, 1001, 40, 21}, Rate{30000, 1001, 39, 20}}) {
        SCOPED_TRACE(::testing::Message() << r.rate << "/" << r.scale << " frame " << r.frame);
        scene().videoRate = r.rate;
        scene().videoScale = r.scale;
        EXPECT_EQ(countAt(object, r.frame), r.count);
    }
}

// 回転速度 counts turns a second and 透過速度 percent a second from 透過率, the alpha held at 1 once the
// particle has become more than opaque.
TEST_F(ParticleOutputTest, SpinAndFadeGrowWithAge) {
    auto object = addParticles(0);
    setNumber(*object, L"出力速度", 0);
    setNumber(*object, L"回転速度", 1);
    setNumber(*object, L"透過率", 10);
    setNumber(*object, L"透過速度", -100);
    const std::vector<Media::XYZ_UV> v = emittedAt(object, 30);
    ASSERT_EQ(v.size(), 21u * 4);
    // The newest particle is unturned and 10 % clear; at 0.05 s 5 %; at 0.25 s a quarter turn (the corner
    // (-1, -1) at (1, -1)); from 0.1 s on opaque.
    EXPECT_NEAR(v[0].x, -1, 1e-4);
    EXPECT_NEAR(v[0].y, -1, 1e-4);
    EXPECT_FLOAT_EQ(v[0].alpha, 0.9f);
    EXPECT_NEAR(v[4].alpha, 0.95f, 1e-6);
    EXPECT_NEAR(v[5 * 4].x, 1, 1e-4);
    EXPECT_NEAR(v[5 * 4].y, -1, 1e-4);
    for (std::size_t i = 2; i < 21; ++i) EXPECT_FLOAT_EQ(v[i * 4].alpha, 1) << "particle " << i;
}

// 加速度 adds to the flight and 重力 pulls down, each by half its value times the age squared; 拡大率 grows
// by 拡大速度 a second and 回転角 turns every particle alike. Direction 180 shoots up the frame.
TEST_F(ParticleOutputTest, AccelerationGravitySizeAndAngleShapeEachParticle) {
    auto object = addParticles(0);
    setNumber(*object, L"出力速度", 0);
    setNumber(*object, L"拡散角度", 0);
    setNumber(*object, L"出力方向", 90);
    setNumber(*object, L"加速度", 200);
    setNumber(*object, L"重力", 100);
    setNumber(*object, L"拡大率", 200);
    setNumber(*object, L"拡大速度", 100);
    setNumber(*object, L"回転角", 90);
    std::vector<Media::XYZ_UV> v = emittedAt(object, 30);
    ASSERT_EQ(v.size(), 21u * 4);
    for (std::size_t i = 0; i < 21; ++i) {
        SCOPED_TRACE(::testing::Message() << "particle " << i);
        const double age = double(i) / 20, size = (200 + 100 * age) * 0.01;
        const Media::XYZ_UV* q = &v[i * 4];
        const double cx = (q[0].x + q[2].x) / 2, cy = (q[0].y + q[2].y) / 2;
        EXPECT_NEAR(cx, -0.5 * 200 * age * age, 1e-3) << "to the left";
        EXPECT_NEAR(cy, 0.5 * 100 * age * age, 1e-3) << "pulled down";
        // The corner (-1, -1) a quarter turn on, at (1, -1), times the size.
        EXPECT_NEAR(q[0].x - cx, size, 1e-3);
        EXPECT_NEAR(q[0].y - cy, -size, 1e-3);
    }
    setNumber(*object, L"加速度", 0);
    setNumber(*object, L"重力", 0);
    setNumber(*object, L"出力速度", 100);
    setNumber(*object, L"出力方向", 180);
    v = emittedAt(object, 30);
    ASSERT_EQ(v.size(), 21u * 4);
    for (std::size_t i = 0; i < 21; ++i) {
        const Media::XYZ_UV* q = &v[i * 4];
        EXPECT_NEAR((q[0].x + q[2].x) / 2, 0, 1e-3) << "particle " << i;
        EXPECT_NEAR((q[0].y + q[2].y) / 2, -100 * double(i) / 20, 1e-3) << "particle " << i;
    }
}

// With 3Dランダム回転 each particle turns about its own axis by its own start angle plus its own share of
// 回転速度; 回転角 plays no part.
TEST_F(ParticleOutputTest, ARandomSpinTakesItsShareOfTheSpinSpeedAndIgnoresTheAngle) {
    using Effect::ParticleOutput;
    auto object = addParticles(0);
    setNumber(*object, L"出力速度", 0);
    setNumber(*object, L"回転角", 45);
    setNumber(*object, L"回転速度", 2);
    outputOf(*object).randomRotation3D.value = 1;
    const std::vector<Media::XYZ_UV> v = emittedAt(object, 30);
    ASSERT_EQ(v.size(), 21u * 4);
    const std::uint64_t seed = ParticleOutput::seedOf(0, 0);
    for (std::size_t i = 0; i < 21; ++i) {
        SCOPED_TRACE(::testing::Message() << "particle " << i);
        const double age = double(i) / 20;
        const std::uint64_t x = ParticleOutput::nextValue(ParticleOutput::startValue(20 - i, seed));
        const std::uint64_t x2 = ParticleOutput::nextValue(x), x3 = ParticleOutput::nextValue(x2),
                            x4 = ParticleOutput::nextValue(x3), x5 = ParticleOutput::nextValue(x4);
        const double z = 2.0 * ParticleOutput::uniform(x4) - 1;
        const double phi = (2.0 * ParticleOutput::uniform(x5) - 1) * std::numbers::pi;
        const double ax = std::sqrt(1 - z * z) * std::cos(phi), ay = std::sqrt(1 - z * z) * std::sin(phi), az = z;
        const double turn =
            (ParticleOutput::uniform(x3) * 2 * 360 * age + ParticleOutput::uniform(x2) * 360) * std::numbers::pi / 180;
        const double co = std::cos(turn), si = std::sin(turn);
        // The corner (-1, -1, 0): minus the sum of the first two rows.
        EXPECT_NEAR(v[i * 4].x, -((1 - co) * ax * ax + co) - ((1 - co) * ax * ay - si * az), 2e-3);
        EXPECT_NEAR(v[i * 4].y, -((1 - co) * ax * ay + si * az) - ((1 - co) * ay * ay + co), 2e-3);
        EXPECT_NEAR(v[i * 4].z, -((1 - co) * ax * az - si * ay) - ((1 - co) * ay * az + si * ax), 2e-3);
    }
}

// In the frame: a particle leaves from the object's X and Y, and stays where the moving object was when it
// left; the older particles are drawn over the newer ones.
TEST_F(ParticleOutputTest, ParticlesStayWhereTheMovingObjectEmittedThem) {
    auto object = addParticles(0);
    setNumber(*object, L"X", 10);
    setNumber(*object, L"Y", 4);
    EXPECT_TRUE(imagesMatch(renderFrame(0), placedOver(backgroundImage(), columns(), 40, 21), kHalfRelative));
    Effect::ParticleOutput& output = outputOf(*object);
    setNumber(*object, L"Y", 0);
    setNumber(*object, L"出力速度", 0);
    setNumber(*object, L"出力頻度", 10);
    // One pixel a frame to the right: the particles of frames 0 and 3.
    output.x.setMovement(Effect::Movements::linearSpeed(), object->getObjectFrames());
    output.x.setValue(0, 0);
    output.x.setValue(999, 1);
    Image expected = placedOver(backgroundImage(), columns(), 33, 17);
    expected = placedOver(expected, columns(), 30, 17);
    EXPECT_TRUE(imagesMatch(renderFrame(3), expected, kHalfRelative));
    setNumber(*object, L"透過率", 50);
    expected = placedOver(placedOver(backgroundImage(), columns(), 33, 17, 0.5f), columns(), 30, 17, 0.5f);
    EXPECT_TRUE(imagesMatch(renderFrame(3), expected, kHalfRelative));
}

}  // namespace
