// パーティクル出力 through the render service: particles leave the object's position along the direction,
// one per 1/出力頻度 seconds, and the same layer and start always give the same pixels. The counts are
// checked on the emitted list: at most 10000 particles, fewer when they die or emission ends early.

#include "DrawingFixture.h"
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

    // The number of particles the output emits for the object at frame.
    std::size_t countAt(const std::shared_ptr<Edit::Object>& object, std::int32_t frame) {
        Render::RenderSection section;
        section.scene = &scene();
        section.frame = frame;
        section.time = frame;
        section.setLayer(object->layer);
        section.setCurrentObject(object);
        auto& output = dynamic_cast<Effect::ParticleOutput&>(*object->effects[1]);
        auto quad = std::make_shared<Media::VertexListQuadPosUv>();
        quad->vertices.resize(4);
        output.emitParticles(section, quad, output.rate.getValue(section));
        const auto* list = dynamic_cast<const Media::VertexListQuadPosUv*>(section.customVertexList.get());
        return list ? list->vertices.size() / 4 : 0;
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
}

}  // namespace
