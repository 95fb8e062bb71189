// 並行光源 and 環境光 under カメラ制御 through the render service: an object facing a light from the camera
// takes its diffuse and specular light, a light behind it leaves only the ambient light, and a shadowed
// light darkens a plane behind an opaque object but not behind one drawn with another blend mode.

#include <cmath>
#include <vector>

#include "DrawingFixture.h"
#include "effects/CameraLight.h"
#include "effects/CameraLightAmbient.h"
#include "effects/FixedMovement.h"
#include "media/Direct3DService.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class CameraLightTest : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        savedShadowSize = Media::Direct3DService::Get().shadowBufferSize;
        camera = scene().createEmptyObject(0, 0, 99);
        camera->effects.push_back(make(L"カメラ制御"));
        refreshLanes();
    }
    void TearDown() override {
        Media::Direct3DService::Get().shadowBufferSize = savedShadowSize;
        Drawing::TearDown();
    }
    Effect::CameraLight& addLight(double latitude, double brightness, bool shadow) {
        camera->effects.push_back(make(L"並行光源(カメラ制御)"));
        auto& light = dynamic_cast<Effect::CameraLight&>(*camera->effects.back());
        light.latitude.setValue(latitude, 0);
        light.brightness.setValue(brightness, 0);
        light.shadow.value = shadow;
        return light;
    }
    void addAmbient(double brightness) {
        camera->effects.push_back(make(L"環境光(カメラ制御)"));
        setNumber(*camera, L"明るさ", brightness, camera->effects.size() - 1);
    }

    std::shared_ptr<Edit::Object> camera;
    std::uint32_t savedShadowSize = 0;
};

// The light that a surface facing the viewer takes from a light straight behind the viewer, at the
// default shininess 0.7: specular D × Vis × F with N = V = L = H, plus the diffuse remainder 1 − F.
float headOnLight() {
    const float a = (1 - 0.7f) * (1 - 0.7f), a2 = a * a;
    const float f = 0.04f;
    const float d = 1 / a2;
    const float vis = 0.5f / (2 + 0.00001f);
    return d * vis * f + (1 - f);
}

TEST_F(CameraLightTest, ALightFacingTheSurfaceLightsItAndOneBehindItLeavesItDark) {
    addObject(1, uniform(8, 8, {0.25f, 0.125f, 0.0625f, 1}));
    struct Case {
        const char* name;
        double latitude;
        float factor;
    };
    // 緯度 0 shines from the camera's side; 180 from behind the object (only the ambient, here 0, is left).
    const Case cases[] = {{"from the camera", 0, headOnLight()}, {"from behind", 180, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->effects.resize(1);
        addLight(c.latitude, 100, false);
        const Image frame = renderFrame();
        const float* centre = frame.at(32, 18);
        EXPECT_NEAR(centre[0], 0.25f * c.factor, 4e-3);
        EXPECT_NEAR(centre[1], 0.125f * c.factor, 4e-3);
        EXPECT_NEAR(centre[3], 1, 2e-3);
        // The background has no lit surface and keeps its colour.
        const float* corner = frame.at(2, 2);
        EXPECT_NEAR(corner[0], background[0], 2e-3);
        EXPECT_NEAR(corner[1], background[1], 2e-3);
    }
}

// The colour of a directional light tints what it lights: a blue-violet light at 明るさ 100 from the camera
// gives a surface its head-on light times the light's colour, and nothing on the channel the colour lacks.
TEST_F(CameraLightTest, ALightsColourTintsTheSurfaceItLights) {
    addObject(1, uniform(8, 8, {0.5f, 0.25f, 1, 1}));
    addLight(0, 100, false).color.setRgb(0x8000ff);
    const Image frame = renderFrame();
    const float* centre = frame.at(32, 18);
    EXPECT_NEAR(centre[0], 0.5f * 128 / 255 * headOnLight(), 8e-3);
    EXPECT_NEAR(centre[1], 0, 2e-3);
    EXPECT_NEAR(centre[2], headOnLight(), 8e-3);
    EXPECT_NEAR(centre[3], 1, 2e-3);
}

// What a directional light leaves of the uniform light: a light from behind reaches none of the surface, so
// the surface shows only the uniform part, the product of the lights' 1 − 明るさ, or, once any 環境光 is
// there, exactly the sum of the ambient lights.
TEST_F(CameraLightTest, TheUniformLightIsTheProductOfWhatTheLightsLeaveOrTheAmbientLight) {
    addObject(1, uniform(8, 8, {0.5f, 0.25f, 1, 1}));
    struct Case {
        const char* name;
        std::vector<double> behind;  // 明るさ of each light from behind
        double ambient;              // 明るさ of a white 環境光, or below 0 for none
        float factor;
    };
    const Case cases[] = {
        {"one light at 50", {50}, -1, 0.5f},
        {"two lights at 50", {50, 50}, -1, 0.25f},
        {"at 100 and more nothing is left", {50, 150}, -1, 0},
        {"an ambient light replaces what is left", {50}, 30, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera->effects.resize(1);
        for (const double b : c.behind) addLight(180, b, false);
        if (c.ambient >= 0) addAmbient(c.ambient);
        const Image frame = renderFrame();
        const float* centre = frame.at(32, 18);
        EXPECT_NEAR(centre[0], 0.5f * c.factor, 4e-3);
        EXPECT_NEAR(centre[1], 0.25f * c.factor, 4e-3);
        EXPECT_NEAR(centre[2], 1 * c.factor, 4e-3);
        EXPECT_NEAR(centre[3], 1, 2e-3);
    }
}

// Only the first eight lights of a frame count: seven lights from behind and one from the camera light the
// surface head on; with eight from behind, a ninth from the camera (casting a shadow too) adds nothing.
TEST_F(CameraLightTest, ANinthLightHasNoEffect) {
    addObject(1, uniform(8, 8, {0.25f, 0.125f, 0.0625f, 1}));
    struct Case {
        const char* name;
        int behind;
        float factor;
    };
    for (const Case& c : {Case{"eighth light from the camera", 7, headOnLight()}, Case{"ninth light", 8, 0}}) {
        SCOPED_TRACE(c.name);
        camera->effects.resize(1);
        for (int i = 0; i < c.behind; ++i) addLight(180, 100, false);
        addLight(0, 100, true);
        const Image frame = renderFrame();
        const float* centre = frame.at(32, 18);
        EXPECT_NEAR(centre[0], 0.25f * c.factor, 4e-3);
        EXPECT_NEAR(centre[1], 0.125f * c.factor, 4e-3);
        EXPECT_NEAR(centre[3], 1, 2e-3);
    }
}

TEST_F(CameraLightTest, AnOpaqueObjectCastsAShadowOnAPlaneBehindIt) {
    // Shadow maps fine enough for a small frame: 512 texels over the light's 1000-pixel range.
    Media::Direct3DService::Get().shadowBufferSize = 512;
    addAmbient(0);
    auto& light = addLight(10, 100, true);
    light.shadowRange.value = 1000;
    auto plane = addObject(1, uniform(64, 36, {0.5f, 0.5f, 0.5f, 1}));
    setNumber(*plane, L"Z", 20);
    auto blocker = addObject(2, uniform(12, 12, {1, 0, 0, 1}));
    setNumber(*blocker, L"Z", -20);

    struct Case {
        const char* name;
        std::int32_t blend;
        float alpha;
        bool shadow;
    };
    // Where the blocker's alpha is below 0.5 it casts no shadow, though it is still drawn.
    const Case cases[] = {{"通常 casts a shadow", 0, 1, true},
                          {"加算 casts none", 1, 1, false},
                          {"alpha 0.6 casts a shadow", 0, 0.6f, true},
                          {"alpha 0.4 casts none", 0, 0.4f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setBlend(*blocker, c.blend);
        blocker->effects[0] = std::make_shared<PictureInput>(uniform(12, 12, {c.alpha, 0, 0, c.alpha}));
        const Image lit = renderFrame();
        light.shadow.value = 0;
        const Image unshadowed = renderFrame();
        light.shadow.value = 1;
        // 緯度 10 tilts the light about X: the shadow falls 40 × tan 10 = 7 pixels beside the blocker along Y,
        // which covers rows 12 to 23 itself: the shadow shows in a band of 7 rows on one side of it only.
        int darker = 0, above = 0, below = 0, outsideBand = 0;
        for (std::uint32_t y = 0; y < 36; ++y)
            for (std::uint32_t x = 28; x < 36; ++x) {
                const float a = lit.at(x, y)[1], b = unshadowed.at(x, y)[1];
                ASSERT_TRUE(std::isfinite(a));
                if (!(a < b * 0.6f)) continue;
                ++darker;
                above += y < 12;
                below += y > 23;
                outsideBand += y < 12 - 8 || y > 23 + 8;
            }
        if (c.shadow) {
            EXPECT_GT(darker, 4);
            EXPECT_TRUE(above == 0 || below == 0) << above << " above, " << below << " below";
            EXPECT_EQ(outsideBand, 0);
        } else {
            EXPECT_EQ(darker, 0);
        }
        // Far from the blocker both renders agree.
        EXPECT_NEAR(lit.at(4, 4)[1], unshadowed.at(4, 4)[1], 2e-3);
    }
}

// Outside a light's shadow map every surface counts as lit. The light's square is 30 units here (a frame
// of 64 x 36 pixels is far smaller than the item's least range): a blocker at X 22 lies beside it and
// casts no shadow, while with a square of 1000 the same blocker darkens the plane behind it. A range of 0
// or below, which only a stored file can hold, spans no map at all: the light casts no shadow and lights
// the frame as one without a shadow does, instead of dividing by the range or turning the volume inside out.
TEST_F(CameraLightTest, OutsideTheShadowMapEverythingIsLit) {
    Media::Direct3DService::Get().shadowBufferSize = 512;
    addAmbient(0);
    auto& light = addLight(10, 100, true);
    auto plane = addObject(1, uniform(64, 36, {0.5f, 0.5f, 0.5f, 1}));
    setNumber(*plane, L"Z", 10);
    auto blocker = addObject(2, uniform(12, 12, {1, 0, 0, 1}));
    setNumber(*blocker, L"X", 22);
    setNumber(*blocker, L"Z", -10);
    for (const std::int32_t range : {1000, 30, 0, -1000}) {
        SCOPED_TRACE(::testing::Message() << "range " << range);
        light.shadowRange.value = range;
        const Image lit = renderFrame();
        light.shadow.value = 0;
        const Image unshadowed = renderFrame();
        light.shadow.value = 1;
        int darker = 0;
        for (std::uint32_t y = 0; y < 36; ++y)
            for (std::uint32_t x = 40; x < 64; ++x) darker += lit.at(x, y)[1] < unshadowed.at(x, y)[1] * 0.6f;
        if (range == 1000)
            EXPECT_GT(darker, 4);
        else
            EXPECT_EQ(darker, 0);
        if (range <= 0) {
            EXPECT_TRUE(imagesMatch(lit, unshadowed, kHalfRelative));
        }
    }
}

// A shadowed light whose map no object drew into (the frame's only object is drawn with 加算, which casts
// no shadow) lights the frame as a light whose map holds nothing does: as the same light without a shadow,
// out to the far end of its depth range. The light comes from the camera; the plane lies 9500 of the
// range's 10000 behind the target. Without a map the pass read an empty slot, which darkened the plane.
TEST_F(CameraLightTest, AShadowThatNothingCastsLeavesEverySurfaceLit) {
    addAmbient(0);
    auto& light = addLight(0, 100, true);
    auto plane = addObject(1, uniform(16, 16, {0.5f, 0.5f, 0.5f, 1}));
    setNumber(*plane, L"Z", 9500);
    setNumber(*plane, L"拡大率", 1000);
    for (const std::int32_t blend : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "blend " << blend);
        setBlend(*plane, blend);
        const Image lit = renderFrame();
        light.shadow.value = 0;
        const Image unshadowed = renderFrame();
        light.shadow.value = 1;
        EXPECT_GT(unshadowed.at(32, 18)[0], 1.0f) << "the plane takes the light";
        EXPECT_TRUE(imagesMatch(lit, unshadowed, kHalfRelative));
    }
}

// A script may give a light's 明るさ larger than a float holds, below 0, or no number: the light's colour stays
// within what the frame holds, and below 0 or no number it acts as 明るさ 0, so that where the light does not reach (a
// surface lit from behind, a colour channel of 0 under the ambient light) the pixel keeps the light it has
// instead of taking infinity × 0 or a NaN, which the lighting pass turns into its brightest light.
TEST_F(CameraLightTest, ScriptBrightnessBeyondAFloatOrNoNumberStaysALight) {
    addObject(1, uniform(8, 8, {0.25f, 0, 0.0625f, 1}));
    constexpr float kBright = -1;
    struct Case {
        const char* name;
        bool ambient;
        double brightness;
        float red;  // kBright: far above white
    };
    // 明るさ 0 of a directional light leaves all its light uniform; of an ambient light, none at all.
    const Case cases[] = {{"並行光源 from behind, beyond a float", false, 1.0e39, 0},
                          {"並行光源 from behind, no number", false, std::nan(""), 0.25f},
                          {"環境光 beyond a float, on a channel of 0", true, 1.0e39, kBright},
                          {"環境光, no number", true, std::nan(""), 0},
                          // Below 0 a light is one of 明るさ 0: no light that darkens what it reaches, nor
                          // a uniform remainder above the whole light.
                          {"並行光源 from behind, below 0", false, -50, 0.25f},
                          {"環境光 below 0", true, -50, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterTest::FixedMovement script(c.brightness);
        camera->effects.resize(1);
        if (c.ambient) {
            addAmbient(50);
            dynamic_cast<Effect::CameraLightAmbient&>(*camera->effects.back()).brightness.assignMovement(script);
        } else {
            addLight(180, 100, false).brightness.assignMovement(script);
        }
        const Image frame = renderFrame();
        const float* centre = frame.at(32, 18);
        EXPECT_NEAR(centre[1], 0, 2e-3);
        if (c.red == kBright) {
            EXPECT_GT(centre[0], 1);
        } else {
            EXPECT_NEAR(centre[0], c.red, 2e-3);
        }
        EXPECT_NEAR(centre[3], 1, 2e-3);
    }
}

// A script's angle beyond a float (a whole number of turns here) turns the light as its remainder of
// whole turns does, and one that is infinite or no number acts as 0, instead of giving the light no
// direction, which the lighting pass turns into its brightest light.
TEST_F(CameraLightTest, ScriptAnglesBeyondAFloatOrNoNumberStillGiveADirection) {
    addObject(1, uniform(8, 8, {0.25f, 0, 0.0625f, 1}));
    struct Case {
        const char* name;
        double angle;
    };
    const Case cases[] = {
        {"turns beyond a float", std::ldexp(360.0, 200)}, {"infinite", HUGE_VAL}, {"no number", std::nan("")}};
    for (const Case& c : cases) {
        for (const int item : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", item " << item);
            const FilterTest::FixedMovement script(c.angle);
            camera->effects.resize(1);
            Effect::CameraLight& light = addLight(0, 100, false);
            (item == 0 ? light.latitude : item == 1 ? light.longitude : light.tilt).assignMovement(script);
            const Image frame = renderFrame();
            const float* centre = frame.at(32, 18);
            EXPECT_NEAR(centre[0], 0.25f * headOnLight(), 4e-3);
            EXPECT_NEAR(centre[2], 0.0625f * headOnLight(), 4e-3);
            EXPECT_NEAR(centre[3], 1, 2e-3);
        }
    }
}

}  // namespace

// Two semi-transparent objects over one another, lit from the camera: the transparent layer is lit by the
// normal of the fragment that weighs more in it. One in front weighs its own alpha against the layer's
// alpha times what it lets through; one behind weighs what the layer lets through of it against the
// layer's alpha. A surface turned 60 degrees about Y takes far less of the light than one facing the
// camera, so the layer's colour tells whose normal it kept. The camera draws farther objects first and
// objects faded by 透明度 after all others: a fragment behind the layer is one of those.
TEST_F(CameraLightTest, TheTransparentLayerIsLitByTheNormalOfTheFragmentThatWeighsMore) {
    addLight(0, 100, false);
    struct Layer {
        float alpha;
        double z;
        double turn;
        bool faded;  // by its 透明度 instead of its image's alpha
    };
    struct Case {
        const char* name;
        Layer first, second;
        bool secondWins;
    };
    const Case cases[] = {
        {"a faint fragment in front of a dense layer", {0.9f, 50, 0, false}, {0.1f, -50, 60, false}, false},
        {"a fragment in front that outweighs the layer", {0.5f, 50, 0, false}, {0.4f, -50, 60, false}, true},
        {"a fragment behind a layer that lets too little through", {0.5f, -50, 0, false}, {0.6f, 50, 60, true}, false},
        {"a fragment behind a faint layer", {0.2f, -50, 0, false}, {0.9f, 50, 60, true}, true},
    };
    std::shared_ptr<Edit::Object> objects[2] = {addObject(1, uniform(16, 16, {0, 0, 0, 1})),
                                                addObject(2, uniform(16, 16, {0, 0, 0, 1}))};
    const auto render = [&](const Layer& first, const Layer& second, double firstTurn, double secondTurn) {
        const Layer* layers[2] = {&first, &second};
        const double turns[2] = {firstTurn, secondTurn};
        for (int i = 0; i < 2; ++i) {
            const Layer& layer = *layers[i];
            const float a = layer.faded ? 1 : layer.alpha;
            objects[i]->effects[0] =
                std::make_shared<PictureInput>(uniform(16, 16, {0.5f * a, 0.25f * a, 0.125f * a, a}));
            setNumber(*objects[i], L"Z", layer.z);
            setNumber(*objects[i], L"Y軸回転", turns[i]);
            setNumber(*objects[i], L"透明度", layer.faded ? (1 - layer.alpha) * 100 : 0);
        }
        const Image frame = renderFrame();
        const float* centre = frame.at(32, 18);
        return Px{centre[0], centre[1], centre[2], centre[3]};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Px drawn = render(c.first, c.second, c.first.turn, c.second.turn);
        // The same two layers with both turned as the winner is, and both as the loser.
        const double winner = c.secondWins ? c.second.turn : c.first.turn;
        const double loser = c.secondWins ? c.first.turn : c.second.turn;
        const Px expected = render(c.first, c.second, winner, winner);
        const Px other = render(c.first, c.second, loser, loser);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(drawn[k], expected[k], 4e-3) << "channel " << k;
            EXPECT_GT(std::fabs(expected[k] - other[k]), 0.02f) << "channel " << k;
        }
    }
}
