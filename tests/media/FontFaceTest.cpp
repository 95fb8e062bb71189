// The face that text objects draw with, through the installed font registry: its metrics in pixels from
// the font's design metrics, the vertical faces' fixed ascent and line height, strike-out only when asked
// for, and a new setFont replacing every metric of the one before.

#include <gtest/gtest.h>

#include <vector>

#include "media/resource/FontFace.h"
#include "system/Utf8.h"
#include "tests/media/TextFixture.h"

namespace {

struct Case {
    const wchar_t* family;
    float size;
    bool bold, strikeout, vertical;
};

// The metrics as the face's design values give them: horizontal ascent and line height (ascent, descent
// and gap summed in design units) scaled; vertical ones from the size alone, whatever the design says.
void expectMetrics(const Resource::FontFace& face, const Case& c) {
    const Platform::Text::FontMetrics& m = TextTest::faceOf(c.family, c.bold)->metrics();
    const float scale = c.size / m.designUnitsPerEm;
    EXPECT_EQ(face.size, c.size);
    EXPECT_EQ(face.vertical, c.vertical);
    EXPECT_FLOAT_EQ(face.scale, scale);
    if (c.vertical) {
        EXPECT_FLOAT_EQ(face.ascent, c.size * 0.5f);
        EXPECT_FLOAT_EQ(face.lineHeight, c.size);
    } else {
        EXPECT_FLOAT_EQ(face.ascent, m.ascent * scale);
        EXPECT_FLOAT_EQ(face.lineHeight, float(int(m.ascent) + int(m.descent) + int(m.lineGap)) * scale);
    }
    EXPECT_FLOAT_EQ(face.strikeoutPosition, m.strikethroughPosition * scale);
    EXPECT_FLOAT_EQ(face.strikeoutThickness, c.strikeout ? m.strikethroughThickness * scale : 0.0f);
}

TEST(FontFace, MetricsFollowTheDesignValuesAndVerticalFacesTheSize) {
    TextTest::fonts();
    const std::vector<Case> cases = {
        {L"DejaVu Sans", 20, false, false, false},   {L"DejaVu Sans", 20, false, true, true},
        {L"DejaVu Serif", 33.5f, true, true, false}, {L"IPAex Gothic", 48, false, false, true},
        {L"IPAex Gothic", 7, false, true, false},
    };
    // One face set again and again: each setFont replaces everything the one before made.
    Resource::FontFace reused;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << System::wideToUtf8(c.family) << " " << c.size
                                        << (c.vertical ? " vertical" : "") << (c.strikeout ? " strike-out" : ""));
        Resource::FontFace fresh;
        fresh.setFont(c.family, c.size, c.bold, false, c.strikeout, c.vertical);
        expectMetrics(fresh, c);
        reused.setFont(c.family, c.size, c.bold, false, c.strikeout, c.vertical);
        expectMetrics(reused, c);
        EXPECT_EQ(reused.face, fresh.face) << "the registry's shared face";
    }
    // The design metrics of the fonts differ from the vertical rule, so the vertical cases check something.
    const Platform::Text::FontMetrics& m = TextTest::faceOf(L"IPAex Gothic")->metrics();
    EXPECT_NE(float(m.ascent) / m.designUnitsPerEm, 0.5f);
}

}  // namespace
