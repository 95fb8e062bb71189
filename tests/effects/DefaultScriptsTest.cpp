// The scripts the program ships, as installed: each entry by what it does to the frame (カメラ揺れ, クロス)
// or to a value (一定値, 振り子).

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ScriptApiFixture.h"
#include "ScriptRegistryFixture.h"
#include "effect/EffectItemNumber.h"
#include "effect/MovementDefine.h"
#include "effect/RegistryFixture.h"
#include "effects/ScriptMovement.h"
#include "support/AppFolder.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

// The text of one entry of a shipped script file (the lines after "@name" up to the next entry).
std::string shippedEntry(const char* file, const std::string& name) {
    std::ifstream in(::Test::appFolder() / file, std::ios::binary);
    std::string line, text;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '@') {
            inside = line.substr(1) == name;
            continue;
        }
        if (inside) text += line + "\n";
    }
    EXPECT_FALSE(text.empty()) << file << " " << name;
    return text;
}

class DefaultScriptsTest : public ScriptApiTest::ScriptFrame {};

TEST_F(DefaultScriptsTest, TheCameraShakeMovesEyeAndTargetTogetherByItsStrength) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    auto shake = scriptEffect<Effect::CameraScript>(L"カメラ揺れ", shippedEntry("script.cam2", "カメラ揺れ"));
    auto* strength = dynamic_cast<Effect::EffectItemNumber*>(
        std::static_pointer_cast<Effect::ScriptEffect>(shake)->findVariable("track0"));
    ASSERT_NE(strength, nullptr);
    strength->setValue(10, 0);  // in pixels of the 64 × 36 frame
    camera->effects.push_back(shake);
    // A camera script after the shake reads the camera the shake left for the frame.
    camera->effects.push_back(scriptEffect<Effect::CameraScript>(
        L"Probe",
        "local c = obj.getoption('camera_param')\n"
        "print(string.format('%.9g %.9g %.9g %.9g %.9g %.9g %.9g', obj.time, c.x, c.y, c.z, c.tx, c.ty, c.tz))\n"));
    addObject(1, columns());
    const double rate = static_cast<double>(scene().videoRate) / scene().videoScale;
    const Image still = placedOver(backgroundImage(), columns(), 30, 17);
    for (const std::int32_t frame : {10, 13}) {
        ::Test::LogCapture log;
        const Image image = renderFrame(frame);
        const auto lines = log.ofType("SCRIPT");
        ASSERT_EQ(lines.size(), 1u) << "frame " << frame;
        double time = 0, x = 0, y = 0, z = 0, tx = 0, ty = 0, tz = 0;
        ASSERT_EQ(
            std::sscanf(lines[0].message.c_str(), "%lf %lf %lf %lf %lf %lf %lf", &time, &x, &y, &z, &tx, &ty, &tz), 7)
            << lines[0].message;
        // The shipped text: the strength times sin(7 t) across, times cos(5 t) down, eye and target alike,
        // from the camera's own eye (0, 0, -1024) and target (0, 0, 0).
        const double t = frame / rate;
        const double dx = 10 * std::sin(t * 7), dy = 10 * std::cos(t * 5);
        EXPECT_NEAR(time, t, 1e-6) << "frame " << frame;
        EXPECT_NEAR(x, dx, 1e-3) << "frame " << frame;
        EXPECT_NEAR(y, dy, 1e-3) << "frame " << frame;
        EXPECT_NEAR(z, -1024, 1e-3) << "frame " << frame;
        EXPECT_NEAR(tx, dx, 1e-3) << "frame " << frame;
        EXPECT_NEAR(ty, dy, 1e-3) << "frame " << frame;
        EXPECT_NEAR(tz, 0, 1e-3) << "frame " << frame;
        EXPECT_FALSE(imagesMatch(image, still, kHalfRelative)) << "frame " << frame << " is not shaken";
        EXPECT_EQ(log.count("WARN"), 0u);
    }
}

TEST_F(DefaultScriptsTest, TheCrossFadesTheFrameBeforeIntoTheFrameAfter) {
    const Px before = {1, 0, 0, 1};
    const Px after = {0, 0, 1, 1};
    addBackdrop(0, 9, before);
    addBackdrop(10, 99, after);
    auto change = scene().createEmptyObject(1, 10, 20);
    change->effects = {scriptEffect<Effect::SceneChangeScript>(L"クロス", shippedEntry("script.scn2", "クロス"))};
    refreshLanes();
    ::Test::LogCapture log;
    struct Case {
        std::int32_t frame;
        float progress;
    };
    for (const Case& c : {Case{10, 0}, Case{15, 0.5f}, Case{20, 1}}) {
        const Px pixel = pixelOf(renderFrame(c.frame), 31, 17);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(pixel[i], before[i] * (1 - c.progress) + after[i] * c.progress, 0.02)
                << "frame " << c.frame << " channel " << i;
    }
    EXPECT_EQ(log.count("WARN"), 0u);
}

// The track-bar modes of the shipped file, registered as the program registers them.
class DefaultMovementsTest : public RegistryTest::ScriptRegistryFixture {
protected:
    void SetUp() override {
        ScriptRegistryFixture::SetUp();
        startScripts();
        std::filesystem::copy_file(::Test::appFolder() / "script.tra2", dir.path() / "script.tra2");
        build();
    }
};

TEST_F(DefaultMovementsTest, TheConstantAndThePendulumFollowTheirPointsAndParameters) {
    // An effect run first leaves its obj fields on the state the modes run on.
    static const Plugin::ScriptSourceRecord kSource{L"unrelated", {}, {}, {}, false};
    Plugin::ScriptPlugin::find(nullptr)
        ->createEffectInstance(kSource, nullptr, nullptr, false)
        ->executeEffect("obj.time = 5");

    const Effect::ObjectFrames frames{0, 100, {}};
    std::vector<Effect::EffectItem*> items;
    Effect::EffectItemNumber item(items, L"X", 0, -10000, 10000, 1);
    struct Case {
        const wchar_t* mode;
        double parameter;
        double frame;
        double expected;
    };
    // Points 10 and 30; the pendulum swings once every 20 frames.
    for (const Case& c : {Case{L"一定値", 7, 40, 7}, Case{L"一定値", -2, 0, -2}, Case{L"振り子", 20, 0, 10},
                          Case{L"振り子", 20, 5, 20}, Case{L"振り子", 20, 10, 30}, Case{L"振り子", 20, 20, 10}}) {
        Effect::MovementDefine* mode = registry->tryFindMovement(c.mode);
        ASSERT_NE(mode, nullptr) << System::wideToUtf8(c.mode);
        item.setMovement(*mode->movement, frames);
        item.setValue(10, 0);
        item.setValue(30, 1);
        item.params = {c.parameter};
        EXPECT_NEAR(item.getValue(Effect::FrameContext::at(frames, c.frame)), c.expected, 1e-6)
            << System::wideToUtf8(c.mode) << " at " << c.frame;
    }
}

}  // namespace
