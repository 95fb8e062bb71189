// A driver without OpenGL 4.5 (the stand-in for Direct3D feature level 11_1) makes the service fail at
// once, with the call that failed named and what the driver lacks; there is no fallback to a lesser device. Its own
// program: the driver reads the version limit when the process first opens the display.

#include <gtest/gtest.h>

#include <cstdlib>

#include "media/Direct3DFixture.h"

namespace {

TEST(Direct3DServiceFailure, ADriverBelowTheRequiredLevelFailsConstruction) {
    setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 1);
    Media::Direct3DSettings settings;
    settings.shadowBufferSize = 8;
    std::string text;
    try {
        Media::Direct3DService service(settings);
    } catch (const std::exception& e) {
        text = e.what();
    }
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    EXPECT_NE(text.find("D3D11CreateDevice"), std::string::npos) << text;
    EXPECT_NE(text.find("Media::Direct3DService::Direct3DService"), std::string::npos) << text;
    // The start-up error dialog shows this text: it says what the machine lacks, not only a code.
    EXPECT_NE(text.find("OpenGL 4.5"), std::string::npos) << text;
    EXPECT_FALSE(Media::Direct3DService::instance());
}

}  // namespace
