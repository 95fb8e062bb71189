// A camera script on a camera object in whole frames: it runs in the camera's first call, and one that
// fails logs one WARN line a frame while the camera still shows its range.

#include <cmath>
#include <string>

#include "ScriptApiFixture.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class CameraScriptFrameTest : public ScriptApiTest::ScriptFrame {
protected:
    std::shared_ptr<Effect::EffectBase> cameraScript(const std::string& text) {
        return scriptEffect<Effect::CameraScript>(L"Camera", text);
    }
};

TEST_F(CameraScriptFrameTest, AFailingScriptWarnsOnceAFrameAndTheCameraStillShowsItsRange) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    camera->effects.push_back(cameraScript("error('camera broken')\n"));
    addObject(1, columns());
    ::Test::LogCapture log;
    const Image expected = placedOver(backgroundImage(), columns(), 30, 17);
    EXPECT_TRUE(imagesMatch(renderFrame(0), expected, kHalfRelative));
    EXPECT_TRUE(imagesMatch(renderFrame(1), expected, kHalfRelative));
    EXPECT_EQ(warningsWith(log, "camera broken"), 2u);
}

TEST_F(CameraScriptFrameTest, TheScriptRunsInTheCamerasFirstCall) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    // The script's own error names the frame it ran at: it ran once for the frame.
    camera->effects.push_back(cameraScript("error('ran at ' .. obj.frame)\n"));
    addObject(1, columns());
    ::Test::LogCapture log;
    renderFrame(3);
    EXPECT_EQ(warningsWith(log, "ran at 3"), 1u);
}

TEST_F(CameraScriptFrameTest, TheScriptReadsAndRewritesTheCameraOfTheFrame) {
    auto camera = scene().createEmptyObject(0, 0, 99);
    camera->effects.push_back(make(L"カメラ制御"));
    // A table naming only x and uy zeroes every other field; the up vector reads back as it was given.
    camera->effects.push_back(cameraScript(
        "local c0 = obj.getoption('camera_param')\n"
        "obj.setoption('camera_param', {x = 1, uy = 0.5})\n"
        "local c = obj.getoption('camera_param')\n"
        "local text = string.format('mode %s before z %g d %g uy %g after x %g y %g z %g d %g tz %g rz %g uy %g',\n"
        "    tostring(obj.getoption('camera_mode')), c0.z, c0.d, c0.uy, c.x, c.y, c.z, c.d, c.tz, c.rz, c.uy)\n"
        "c0.x = c0.x + 10\n"
        "c0.tx = c0.tx + 10\n"
        "obj.setoption('camera_param', c0)\n"
        "error(text)\n"));
    addObject(1, columns());
    ::Test::LogCapture log;
    // The camera and its target moved 10 to the right: the range is seen 10 pixels further left.
    EXPECT_TRUE(imagesMatch(renderFrame(0), placedOver(backgroundImage(), columns(), 20, 17), kHalfRelative));
    EXPECT_EQ(warningsWith(log, "mode true before z -1024 d 1024 uy -1 after x 1 y 0 z 0 d 0 tz 0 rz 0 uy 0.5"), 1u);
}

// A camera script may set any field of the camera to any number: one that is no number is taken as 0 and
// one past any scene is held far out, so that the camera the later draws use stays a number (a NaN field
// was stored as given, and the whole range vanished from the frame).
TEST_F(CameraScriptFrameTest, CameraFieldsSetToNoNumberOrPastAnySceneAreHeld) {
    const auto frameWith = [&](const std::string& field, const std::string& value, std::size_t* numbers) {
        scene().clear();
        auto camera = scene().createEmptyObject(0, 0, 99);
        camera->effects.push_back(make(L"カメラ制御"));
        camera->effects.push_back(
            cameraScript("local c = obj.getoption('camera_param')\n"
                         "c." +
                         field + " = " + value +
                         "\n"
                         "obj.setoption('camera_param', c)\n"
                         "local n = 0\n"
                         "for _, v in pairs(obj.getoption('camera_param')) do\n"
                         "    if v == v and v > -math.huge and v < math.huge then n = n + 1 end\n"
                         "end\n"
                         "error('numbers ' .. n)\n"));
        addObject(1, columns());
        ::Test::LogCapture log;
        const Image frame = renderFrame(0);
        *numbers = 0;
        for (std::size_t n = 0; n <= 11; ++n)
            if (warningsWith(log, ("numbers " + std::to_string(n)).c_str()) == 1) *numbers = n;
        return frame;
    };
    for (const char* field : {"x", "y", "z", "d", "tx", "ty", "tz", "rz", "ux", "uy", "uz"}) {
        SCOPED_TRACE(field);
        std::size_t numbers = 0;
        const Image atZero = frameWith(field, "0", &numbers);
        ASSERT_EQ(numbers, 11u) << "every field reads back as a number";
        const Image got = frameWith(field, "0/0", &numbers);
        EXPECT_EQ(numbers, 11u);
        EXPECT_TRUE(imagesMatch(got, atZero, kHalfRelative));
    }
    for (const char* value : {"math.huge", "-math.huge", "1e300"}) {
        SCOPED_TRACE(value);
        std::size_t numbers = 0;
        const Image got = frameWith("x", value, &numbers);
        EXPECT_EQ(numbers, 11u);
        std::size_t nans = 0;
        for (std::uint32_t y = 0; y < got.height; ++y)
            for (std::uint32_t x = 0; x < got.width; ++x)
                for (int i = 0; i < 4; ++i) nans += std::isnan(got.at(x, y)[i]) ? 1 : 0;
        EXPECT_EQ(nans, 0u);
    }
}

}  // namespace
