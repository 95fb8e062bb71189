// The edit preview's window-free rules: the XY grid's lines, the levels of an audio block and what a drop
// of files does.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "component/preview/PreviewEditRules.h"
#include "media/AudioBuffer.h"
#include "plugin/ModuleService.h"

namespace {

using namespace Component;

// Keeps the order in which previewGridLines returned the lines, so the tests below can check that
// order by index as well as the positions. A line counts as vertical only if both ends hold
// exactly the same x.
std::vector<float> verticalXs(const std::vector<GridLine>& lines) {
    std::vector<float> xs;
    for (const GridLine& line : lines)
        if (line.x1 == line.x2) xs.push_back(line.x1);
    return xs;
}

// Coordinates run from -1 to 1 with 0 at the centre, so an offset in pixels is divided by half the
// frame: 960 across and 540 down for 1920 x 1080.
TEST(PreviewGridLines, StepsFromTheCentreAndFreeAxesFromTheEdges) {
    // A width below 8 draws no vertical lines; the height still does.
    const std::vector<GridLine> narrow = previewGridLines(1920, 1080, 7, 540, {}, {});
    EXPECT_TRUE(verticalXs(narrow).empty());
    // A line landing exactly on the frame's edge is still drawn.
    ASSERT_EQ(narrow.size(), 3u);  // centre, then +-1 (540 / 540)
    EXPECT_EQ(narrow[0], (GridLine{-1, 0, 1, 0}));
    EXPECT_EQ(narrow[1], (GridLine{-1, 1, 1, 1}));
    EXPECT_EQ(narrow[2], (GridLine{-1, -1, 1, -1}));
    // 100 on 1920: the centre and nine lines to each side, 100 pixels apart.
    const std::vector<float> xs = verticalXs(previewGridLines(1920, 1080, 100, 0, {}, {}));
    // Nine steps reach 900 of the 960 pixels on a side and a tenth would pass the edge, hence 1 +
    // 2 x 9 lines.
    ASSERT_EQ(xs.size(), 19u);
    EXPECT_FLOAT_EQ(xs[0], 0);
    EXPECT_FLOAT_EQ(xs[1], 100 / 960.0f);
    EXPECT_FLOAT_EQ(xs[2], -100 / 960.0f);
    // Each step adds its positive line before its negative one, so step k sits at index 2k - 1:
    // index 17 is step 9.
    EXPECT_FLOAT_EQ(xs[17], 900 / 960.0f);
    // Free axes: 96 from the left, 96 from the right, one outside the frame; 54 from the top, 54 from the
    // bottom (y runs upwards).
    const std::vector<GridLine> free = previewGridLines(1920, 1080, 0, 0, {96, -96, 5000}, {54, -54});
    // Steps of 0 draw no grid, not even the centre line. The axis at 5000 would fall at 5000 / 960
    // - 1, about 4.2, and is dropped; the x axes come before the y axes.
    ASSERT_EQ(free.size(), 4u);
    EXPECT_FLOAT_EQ(free[0].x1, 96 / 960.0f - 1);
    EXPECT_FLOAT_EQ(free[1].x1, 1 - 96 / 960.0f);
    EXPECT_FLOAT_EQ(free[2].y1, 1 - 54 / 540.0f);
    EXPECT_FLOAT_EQ(free[3].y1, 54 / 540.0f - 1);
}

TEST(PreviewBlockLevels, PeakIgnoresNegativeSamplesAndMonoFeedsBothChannels) {
    Media::AudioBuffer stereo;
    stereo.allocate(4, 2);
    // The largest magnitude here is negative, so a peak taken from absolute values would give 0.9
    // instead of 0.
    const float left[] = {-0.9f, -0.5f, -0.1f, -0.2f};
    const float right[] = {0.5f, -0.5f, 0.5f, -0.5f};
    for (int i = 0; i < 4; ++i) {
        stereo.getChannel(0)[i] = left[i];
        stereo.getChannel(1)[i] = right[i];
    }
    const BlockLevels s = measureBlockLevels(stereo);
    EXPECT_EQ(s.leftPeak, 0.0f);  // every sample below zero
    // The RMS does count negative samples: 1.11 / 4 = 0.2775, whose root is about 0.527.
    EXPECT_NEAR(s.leftRms, std::sqrt((0.81 + 0.25 + 0.01 + 0.04) / 4), 1e-6);
    EXPECT_FLOAT_EQ(s.rightPeak, 0.5f);
    // Every square is 0.25 whatever the sign, so the RMS equals the peak.
    EXPECT_FLOAT_EQ(s.rightRms, 0.5f);

    Media::AudioBuffer mono;
    mono.allocate(2, 1);
    mono.getChannel(0)[0] = 0.25f;
    mono.getChannel(0)[1] = 0.0f;
    const BlockLevels m = measureBlockLevels(mono);
    EXPECT_FLOAT_EQ(m.rightPeak, m.leftPeak);
    EXPECT_FLOAT_EQ(m.rightRms, m.leftRms);
    // Pins the actual level, since the two comparisons above would also hold if both channels read
    // 0.
    EXPECT_FLOAT_EQ(m.leftPeak, 0.25f);

    Media::AudioBuffer silent;
    silent.allocate(3, 2);  // allocation leaves the samples as they were: silence is written
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 3; ++i) silent.getChannel(c)[i] = 0.0f;
    const BlockLevels z = measureBlockLevels(silent);
    EXPECT_EQ(z.leftRms, 0.0f);
    EXPECT_EQ(z.rightPeak, 0.0f);
}

TEST(PreviewDropPlan, TheFilesDecide) {
    PreviewDropFacts facts;
    // What the program hands in: the module service's own classification.
    facts.installable = [](const std::wstring& path) { return Plugin::ModuleService::getInstallFileType(path) != 0; };
    facts.mediaFile = [](const std::wstring& path) {
        return lowerExtension(path) == L"png" || lowerExtension(path) == L"wav";
    };
    // Receives the extension without its dot, unlike the other two callbacks, which take the whole
    // path.
    facts.hasDropHandler = [](const std::wstring& extension) { return extension == L"txt"; };
    struct Case {
        std::vector<std::wstring> files;
        PreviewDrop expected;
        const char* why;
    };
    // Order matters in these lists: a project followed by a picture opens the project, while the
    // same two files reversed go to the layers.
    const Case cases[] = {
        {{L"/l/日本語.MBL2"}, PreviewDrop::kLanguageFile, "one language file, any case"},
        {{L"/l/a.mbl2", L"/p/b.png"}, PreviewDrop::kRefuse, "with another file the first decides, and it is none"},
        {{L"/p/a.mbf2", L"/s/b.anm2", L"/k/c.mb2pkg.zip"}, PreviewDrop::kInstall, "all installable"},
        {{L"/h/holiday.zip"}, PreviewDrop::kRefuse, "a zip is no package"},
        {{L"/k/X.MB2PKG.ZIP"}, PreviewDrop::kRefuse, "the package suffix is exact"},
        {{L"/k/x.mb2pkg.zip"}, PreviewDrop::kInstall, "a package"},
        {{L"/p/a.mbx2", L"/h/b.zip"}, PreviewDrop::kRefuse, "one file not installable: nothing installs"},
        {{L"/p/a.mbf2", L"/p/b.png"}, PreviewDrop::kRefuse, "not all installable: the plug-in decides alone"},
        {{}, PreviewDrop::kRefuse, "an empty list installs nothing"},
        {{L"/w/p.mbp2", L"/p/b.png"}, PreviewDrop::kOpenProject, "a project first"},
        {{L"/p/b.png", L"/w/p.mbp2"}, PreviewDrop::kAddToLayers, "a project later is just another file"},
        {{L"/a/x.object"}, PreviewDrop::kAddToLayers, "an object alias"},
        {{L"/t/x.txt"}, PreviewDrop::kDropHandler, "a handler's type"},
        {{L"/t/x.xyz"}, PreviewDrop::kRefuse, "unsupported"},
        {{L"/t.d/noextension"}, PreviewDrop::kRefuse, "a dot in the folder is no extension"},
    };
    for (const Case& c : cases) EXPECT_EQ(planPreviewDrop(c.files, facts), c.expected) << c.why;
}

}  // namespace
