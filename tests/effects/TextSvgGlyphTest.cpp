// テキスト in a font whose glyphs are SVG documents, through the render service: the glyph shows in the
// document's own colour, not in the text colour; the font is the fixture of SvgGlyphFont.h, installed
// before the program reads the installed fonts.

#include "InputDrawing.h"
#include "effects/TextInput.h"
#include "tests/media/SvgGlyphFont.h"
#include "tests/media/TextFixture.h"

namespace {

using namespace DrawTest;

const SvgGlyphFont::Installed kInstalled;

class TextSvgGlyphTest : public InputDrawing {
protected:
    void SetUp() override {
        InputDrawing::SetUp();
        TextTest::fonts();
    }
};

TEST_F(TextSvgGlyphTest, TheGlyphIsDrawnInTheDocumentsColour) {
    ASSERT_TRUE(kInstalled.ok);
    auto input = addInput<Effect::TextInput>(L"テキスト");
    input->text.text = L"A";
    input->size.setValue(20, 0);
    input->alignment.value = 4;  // centred on the frame's centre
    input->font.value = 9999;
    input->font.unlistedText = "Mobrix Svg Glyph Test";
    input->textColor.setRgb(0xffffff);
    const Image frame = renderFrame();
    int red = 0, white = 0;
    for (std::uint32_t y = 0; y < frame.height; ++y)
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            const float* p = frame.at(x, y);
            if (p[0] > 0.95f && p[1] < 0.05f && p[2] < 0.05f) ++red;
            if (p[0] > 0.95f && p[1] > 0.95f && p[2] > 0.95f) ++white;
        }
    // A square of 16 × 16 pixels at size 20, less its anti-aliased edge.
    EXPECT_GT(red, 150);
    EXPECT_EQ(white, 0) << "the glyph's outline was drawn in the text colour";
}

}  // namespace
