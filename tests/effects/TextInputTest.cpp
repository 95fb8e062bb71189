// テキスト through the render service: the text image placed by the alignment, in vertical writing and with
// the decorations of the table, compared with the text renderer's own drawing; one object per character
// (placement, appearance frames, along the movement path); automatic scrolling; script tags with and
// without a script engine; the display name, dropped files and the object length fitted to the display
// speed; the image kept between frames, reused only while nothing that shapes it changed.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "InputDrawing.h"
#include "edit/UpdateSection.h"
#include "edit/file/IniValueCheck.h"
#include "effect/EffectService.h"
#include "effect/MovementDefine.h"
#include "effects/FixedMovement.h"
#include "effects/TextInput.h"
#include "media/ResourceBuffer.h"
#include "media/TextDraw.h"
#include "render/AnchorList.h"
#include "render/RenderService.h"
#include "support/LogCapture.h"
#include "system/IniFile.h"
#include "system/SettingService.h"
#include "system/Utf8.h"
#include "tests/media/TextFixture.h"

namespace {

using namespace DrawTest;
using Effect::TextInput;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

constexpr float kSize = 16;

struct Cell {
    std::int32_t index = 0;
    float time = 0;
    float dx = 0, dy = 0, w = 0, h = 0;
};

// What the text renderer itself draws (and measures per character) for the effect's rows.
struct Reference {
    Image image;
    std::uint32_t width = 0, height = 0;
    std::vector<Cell> cells;
};

Reference reference(const wchar_t* text, std::int32_t alignment, std::int32_t decoration = 0,
                    Media::TextDraw::Color decorationColor = {1, 1, 1, 1}, bool perCharacter = false) {
    const TextInput::Decoration& d = TextInput::decorations()[static_cast<std::size_t>(decoration)];
    const TextInput::Alignment& a = TextInput::alignments()[static_cast<std::size_t>(alignment)];
    Media::TextDraw draw(text, L"DejaVu Sans", kSize, d.outline, d.shadow, d.rounded, false, false, a.vertical, a.lines,
                         0, 0, 1000, 0, {1, 1, 1, 1}, decorationColor);
    draw.perCharacter = perCharacter;
    draw.drawLines(nullptr);
    Reference r;
    r.width = static_cast<std::uint32_t>(std::ceil(draw.overhangLeft + draw.width + draw.overhangRight));
    r.height = static_cast<std::uint32_t>(std::ceil(draw.overhangTop + draw.height + draw.overhangBottom));
    if (!perCharacter) {
        Media::ResourceBuffer buffer(r.width, r.height);
        const float clear[4] = {0, 0, 0, 0};
        buffer.clear(clear);
        draw.drawToBuffer(buffer);
        r.image = MediaTest::readImage(buffer);
        return r;
    }
    Media::ResourceBuffer atlas(static_cast<std::uint32_t>(std::ceil(draw.atlasWidth)),
                                static_cast<std::uint32_t>(std::ceil(draw.atlasHeight)));
    draw.drawToBuffer(atlas);
    draw.drawCharacterBuffers(atlas, [&](std::unique_ptr<Media::ResourceBuffer>& cell, std::int32_t index, float time,
                                         float dx, float dy, float) {
        r.cells.push_back({index, time, dx, dy, float(cell->width), float(cell->height)});
    });
    return r;
}

// The bounding box of the pixels that differ from the background: left, top, right, bottom (exclusive).
std::array<int, 4> inkBox(const Image& frame, const Px& background) {
    std::array<int, 4> box = {int(frame.width), int(frame.height), 0, 0};
    for (std::uint32_t y = 0; y < frame.height; ++y)
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            const float* p = frame.at(x, y);
            bool ink = false;
            for (int c = 0; c < 3; ++c) ink = ink || std::abs(p[c] - background[c]) > 0.05f;
            if (!ink) continue;
            box[0] = std::min(box[0], int(x));
            box[1] = std::min(box[1], int(y));
            box[2] = std::max(box[2], int(x) + 1);
            box[3] = std::max(box[3], int(y) + 1);
        }
    return box;
}

class TextInputTest : public InputDrawing {
protected:
    void SetUp() override {
        InputDrawing::SetUp();
        TextTest::fonts();
    }
    void TearDown() override {
        TextInput::setScriptRunner({});
        InputDrawing::TearDown();
    }

    std::shared_ptr<TextInput> addText(const wchar_t* text, std::int32_t alignment,
                                       std::vector<std::shared_ptr<Effect::EffectBase>> filters = {}) {
        auto input = addInput<TextInput>(L"テキスト", std::move(filters));
        input->text.text = text;
        input->size.setValue(kSize, 0);
        input->alignment.value = alignment;
        return input;
    }

    void removeObject() {
        scene().detachObject(*object);
        refreshLanes();
    }

    // What a filter after the input saw: one entry per image, read on the object thread.
    struct Seen {
        std::int32_t index, frameOffset;
        std::uint32_t width, height;
        float x, y, z, rotation;
        std::uint8_t fixedPosition;
        Image image;
    };
    std::shared_ptr<WatchFilter> watcher(std::vector<Seen>& seen) {
        return std::make_shared<WatchFilter>([&seen](Media::ResourceBuffer& image, Render::RenderSection& s) {
            const auto& v = s.view.values;
            seen.push_back({s.individualIndex, s.frameOffset, image.width, image.height,
                            v[Render::SectionView::kPositionX], v[Render::SectionView::kPositionY],
                            v[Render::SectionView::kPositionZ], v[Render::SectionView::kRotationZ], s.fixedPosition,
                            MediaTest::readImage(image)});
        });
    }
};

TEST_F(TextInputTest, AlignmentPutsTheOriginAtTheCornerOfTheTextImage) {
    struct Case {
        const char* name;
        const wchar_t* text;
        std::int32_t alignment;
        std::int32_t decoration;
    };
    const Case cases[] = {
        {"左寄せ[上]: the top-left corner", L"Ab", 0, 0},
        {"右寄せ[下]: the bottom-right corner", L"Ab", 8, 0},
        {"右寄せ[上], two lines", L"Ab\nc", 2, 0},
        {"縦書 上寄[右]: vertical, the top-right corner", L"ab", 9, 0},
        {"縁取り文字", L"Ab", 0, 3},
        {"縁取り文字(角)", L"Ab", 8, 6},
        {"影付き文字", L"Ab", 0, 1},
    };
    const Media::TextDraw::Color red = {1, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = addText(c.text, c.alignment);
        input->decoration.value = c.decoration;
        input->decorationColor.setRgb(0xff0000);
        const Reference r = reference(c.text, c.alignment, c.decoration, red);
        const TextInput::Alignment& a = TextInput::alignments()[static_cast<std::size_t>(c.alignment)];
        // X, Y of ±0.5: the image starts at the frame centre or ends there.
        const int left = 32 - (a.x < 0 ? 0 : int(r.width)), top = 18 - (a.y < 0 ? 0 : int(r.height));
        const Image frame = renderFrame();
        EXPECT_TRUE(imagesMatch(frame, placedOver(backgroundImage(), r.image, left, top), kHalfRelative));
        int redPixels = 0;
        for (std::uint32_t y = 0; y < frame.height; ++y)
            for (std::uint32_t x = 0; x < frame.width; ++x)
                if (frame.at(x, y)[0] > 0.7f && frame.at(x, y)[1] < 0.3f) ++redPixels;
        // Outline and shadow take 影・縁色; 標準文字 draws in 文字色 alone.
        if (c.decoration != 0) {
            EXPECT_GT(redPixels, 10);
        } else {
            EXPECT_EQ(redPixels, 0);
        }
        removeObject();
    }
}

TEST_F(TextInputTest, CentredAlignmentCentresTheTextOnTheOrigin) {
    addText(L"Ab", 4);
    const auto box = inkBox(renderFrame(), background);
    EXPECT_NEAR((box[0] + box[2]) / 2.0, 32, 2);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, 18, 2);
}

// A script may move サイズ, 字間 and 行間 to any number: one that is no number counts as 0 does and an
// infinite one as the nearer end of the range; a size past the range holds there, outline and all, while a
// spacing far past any frame is kept and still shows the text's first letters.
TEST_F(TextInputTest, NumbersMovedPastTheRangeDrawAsSoundOnes) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    using Item = Effect::EffectItemNumber TextInput::*;
    struct Case {
        const char* name;
        Item item;
        double moved, sound;
        std::int32_t alignment = 0, decoration = 0;
        bool perCharacter = false;
        const wchar_t* text = L"Ab\ncd";
    };
    // 縦書 上寄[右] puts the second line beside the first, within the frame at the spacing 0; 縁取り文字
    // draws an outline of a fraction of the size, on one line centred (中央揃え[中]) so that the largest
    // size shows.
    const Case cases[] = {
        {"字間 no number", &TextInput::spacing, nan, 0},
        {"字間 infinite", &TextInput::spacing, inf, 500},
        {"字間 minus infinite", &TextInput::spacing, -inf, -500},
        {"字間 past any image side", &TextInput::spacing, 1e30, 500},
        {"行間 no number", &TextInput::lineSpacing, nan, 0, 9},
        {"行間 infinite", &TextInput::lineSpacing, inf, 500, 9},
        {"字間 infinite, per character", &TextInput::spacing, inf, 500, 0, 0, true},
        {"字間 no number, per character", &TextInput::spacing, nan, 0, 0, 0, true},
        {"サイズ no number", &TextInput::size, nan, 1, 4, 3, false, L"Ab"},
        {"サイズ infinite", &TextInput::size, inf, 1000, 4, 3, false, L"Ab"},
        {"サイズ minus infinite", &TextInput::size, -inf, 1, 4, 3, false, L"Ab"},
        {"サイズ below the range", &TextInput::size, -5, 1, 4, 3, false, L"Ab"},
        {"サイズ past the range", &TextInput::size, 5000, 1000, 4, 3, false, L"Ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame with the item moved by the script, set to the value, or as addText leaves it.
        const auto draw = [&](const FilterTest::FixedMovement* script, std::optional<double> value) {
            auto input = addText(c.text, c.alignment);
            input->perCharacter.value = c.perCharacter;
            input->decoration.value = c.decoration;
            if (script) ((*input).*c.item).assignMovement(*script);
            if (value) ((*input).*c.item).setValue(*value, 0);
            const Image frame = renderFrame();
            removeObject();
            return frame;
        };
        const FilterTest::FixedMovement script(c.moved);
        const Image moved = draw(&script, std::nullopt);
        const Image sound = draw(nullptr, c.sound);
        EXPECT_GT(changedPixels(sound), 0);
        EXPECT_TRUE(imagesMatch(moved, sound, kHalfRelative));
        // The sound value shows: it differs from the drawing with the item left alone.
        if (c.sound != 0) {
            EXPECT_FALSE(imagesMatch(sound, draw(nullptr, std::nullopt), kHalfRelative));
        }
    }
}

// An empty text, and one of control characters only (which lay out no character), give the filters no
// image at all, whole or as separate characters.
TEST_F(TextInputTest, EmptyTextDrawsNothing) {
    for (const bool perCharacter : {false, true}) {
        for (const wchar_t* text : {L"", L"\t", L"\x01\x1f", L"\n\n", L"\r\n\t\n"}) {
            std::vector<Seen> seen;
            auto input = addText(text, 4, {watcher(seen)});
            input->perCharacter.value = perCharacter;
            EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative))
                << System::wideToUtf8(text) << " per character " << perCharacter;
            EXPECT_TRUE(seen.empty()) << System::wideToUtf8(text) << " per character " << perCharacter;
            removeObject();
        }
    }
}

// A フォント value that the font list lacks fails the object's frame: the frame is drawn without it and the
// failure is reported with the list's message.
TEST_F(TextInputTest, AFontTheListLacksFailsTheObjectAlone) {
    auto input = addText(L"Ab", 0);
    input->font.value = 9999;
    input->font.unlistedText.clear();
    ::Test::LogCapture log;
    EXPECT_TRUE(imagesMatch(renderFrame(), backgroundImage(), kHalfRelative));
    const auto errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("invalid map<K, T> key"), std::string::npos) << errors[0].message;
}

TEST_F(TextInputTest, EachCharacterIsFilteredAndDrawnAsAnObjectOfItsOwn) {
    std::vector<Seen> seen;
    auto input = addText(L"Ab", 0, {watcher(seen)});
    const Image whole = renderFrame();
    input->perCharacter.value = 1;
    seen.clear();
    const Image pieces = renderFrame();
    const Reference r = reference(L"Ab", 0, 0, {1, 1, 1, 1}, true);
    ASSERT_EQ(r.cells.size(), 2u);
    ASSERT_EQ(seen.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].index, r.cells[i].index);
        EXPECT_EQ(seen[i].width, std::uint32_t(r.cells[i].w));
        // 左寄せ[上]: the text's top-left corner at the origin, each character at its offset from it.
        EXPECT_FLOAT_EQ(seen[i].x, r.cells[i].dx);
        EXPECT_FLOAT_EQ(seen[i].y, r.cells[i].dy);
    }
    // The characters together cover what the whole text covers.
    const auto a = inkBox(whole, background), b = inkBox(pieces, background);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], 1) << k;
}

// A text drawn per character whose glyphs would not fit one texture side by side (a line far wider than a
// texture, more lines than one texture is high): every character still reaches the filters with its glyph.
TEST_F(TextInputTest, EveryCharacterOfATextLargerThanATextureIsDrawnOnItsOwn) {
    struct Case {
        const char* name;
        std::wstring text;
        std::uint32_t characters;
    };
    std::wstring lines;
    for (int i = 0; i < 900; ++i) lines += i ? L"\na" : L"a";
    const Case cases[] = {
        {"one long line", std::wstring(1500, L'M'), 1500},
        {"many lines", lines, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Seen> seen;
        auto input = addText(L"", 0, {watcher(seen)});
        input->text.text = c.text;
        input->perCharacter.value = 1;
        renderFrame();
        std::vector<bool> got(c.characters, false);
        std::size_t blank = 0;
        for (const Seen& s : seen) {
            ASSERT_GE(s.index, 0);
            ASSERT_LT(std::uint32_t(s.index), c.characters);
            got[std::size_t(s.index)] = true;
            bool ink = false;
            for (std::uint32_t y = 0; y < s.image.height && !ink; ++y)
                for (std::uint32_t x = 0; x < s.image.width && !ink; ++x) ink = s.image.at(x, y)[3] > 0.5f;
            if (!ink) ++blank;
        }
        EXPECT_EQ(seen.size(), c.characters);
        EXPECT_EQ(std::count(got.begin(), got.end(), true), std::ptrdiff_t(c.characters));
        EXPECT_EQ(blank, 0u) << "characters drawn without their glyph";
        removeObject();
    }
}

// ぼかし on a text drawn per character blurs each character's own image: it grows every cell by the radius
// on each side, and the characters' blurs meet in the frame where the text's would.
TEST_F(TextInputTest, ABlurOnSeparateCharactersBlursEachOnItsOwn) {
    std::vector<Seen> seen;
    const std::shared_ptr<Effect::EffectBase> blur = make(L"ぼかし");
    auto* range = dynamic_cast<Effect::EffectItemNumber*>(blur->findItem(L"範囲"));
    ASSERT_NE(range, nullptr);
    range->setValue(3, 0);
    auto input = addText(L"Ab", 0, {blur, watcher(seen)});
    const Image whole = renderFrame();
    input->perCharacter.value = 1;
    seen.clear();
    const Image pieces = renderFrame();
    const Reference r = reference(L"Ab", 0, 0, {1, 1, 1, 1}, true);
    ASSERT_EQ(r.cells.size(), 2u);
    ASSERT_EQ(seen.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].index, r.cells[i].index);
        EXPECT_EQ(seen[i].width, std::uint32_t(r.cells[i].w) + 6);
        EXPECT_EQ(seen[i].height, std::uint32_t(r.cells[i].h) + 6);
    }
    const auto a = inkBox(whole, background), b = inkBox(pieces, background);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], 1) << k;
}

// In vertical writing a glyph wider than its column (DejaVu's per-mille sign is a third wider than the
// em) is centred across the column and stands out of it on both sides: the text image, and the image of
// the character on its own, hold all of its ink, as much as the same glyph shows written horizontally.
// A per-mille sign is wider than its column; a colour emoji's ink is a bitmap that its design metrics do not
// show (its outline is empty) and is wider than its column too.
TEST_F(TextInputTest, AGlyphWiderThanItsColumnKeepsAllItsInk) {
    const auto alphaOf = [](const Image& image) {
        double sum = 0;
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x) sum += image.at(x, y)[3];
        return sum;
    };
    const auto edgeAlpha = [](const Image& image) {
        double sum = 0;
        for (std::uint32_t y = 0; y < image.height; ++y) sum += image.at(0, y)[3] + image.at(image.width - 1, y)[3];
        for (std::uint32_t x = 0; x < image.width; ++x) sum += image.at(x, 0)[3] + image.at(x, image.height - 1)[3];
        return sum;
    };
    const struct {
        const wchar_t* text;
        const char* family;
        float size;
    } cases[] = {
        {L"\u2030", nullptr, 64}, {L"\U0001F98A", "Noto Color Emoji", 64}, {L"\U0001F98A", "Noto Color Emoji", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family ? c.family : "default") + " " + std::to_string(c.size));
        std::vector<Seen> seen;
        auto input = addText(c.text, 0, {watcher(seen)});
        if (c.family) input->font.fromString(c.family);
        input->size.setValue(c.size, 0);
        renderFrame();
        ASSERT_EQ(seen.size(), 1u);
        const double horizontal = alphaOf(seen[0].image);
        ASSERT_GT(horizontal, 500);
        EXPECT_EQ(edgeAlpha(seen[0].image), 0) << "horizontal: ink on the image's edge";
        for (const bool perCharacter : {false, true}) {
            SCOPED_TRACE(perCharacter ? "per character" : "whole text");
            input->alignment.value = 9;  // 縦書 上寄[右]
            input->perCharacter.value = perCharacter;
            seen.clear();
            renderFrame();
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_NEAR(alphaOf(seen[0].image), horizontal, horizontal * 0.01);
            EXPECT_EQ(edgeAlpha(seen[0].image), 0) << "ink on the image's edge";
        }
        removeObject();
    }
}

// Characters drawn as objects of their own stand unturned: the text's outline in the edit preview keeps the
// screen's axes however the output turns it, and offers no corner handles.
TEST_F(TextInputTest, SeparateCharactersAreOutlinedAlongTheScreensAxes) {
    auto input = addText(L"Ab", 4);
    auto* turn = dynamic_cast<Effect::EffectItemNumber*>(object->effects[1]->findItem(L"Z軸回転"));
    ASSERT_NE(turn, nullptr);
    turn->setValue(30, 0);
    edit().setFocusObject(object);
    const auto outline = [&]() {
        std::vector<Anchor::Point> corners;
        render->video().requestRenderingFrame(
            Render::kTaskEditPreview, scene().id, 0, [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList& list) {
                for (const auto& item : list.items)
                    if (item.kind == Anchor::AnchorKind::kPolygon && item.index == Anchor::kObjectIndex)
                        corners = item.points;
            });
        render->video().flush();
        return corners;
    };
    const auto upright = [](const std::vector<Anchor::Point>& corners) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& a = corners[i];
            const auto& b = corners[(i + 1) % corners.size()];
            if (std::abs(a.x - b.x) > 0.01f && std::abs(a.y - b.y) > 0.01f) return false;
        }
        return true;
    };
    const auto whole = outline();
    ASSERT_EQ(whole.size(), 4u);
    EXPECT_FALSE(upright(whole)) << "the whole text is turned with its output";
    input->perCharacter.value = 1;
    const auto pieces = outline();
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(upright(pieces));
}

TEST_F(TextInputTest, CharactersAppearAtTheDisplaySpeedAndCountTheirFramesFromThere) {
    std::vector<Seen> seen;
    auto input = addText(L"Ab", 0, {watcher(seen)});
    input->perCharacter.value = 1;
    input->displaySpeed.setValue(2, 0);  // one character every 15 frames
    renderFrame(0);
    ASSERT_EQ(seen.size(), 1u) << "only the first character has appeared";
    seen.clear();
    renderFrame(30);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].frameOffset, 0);
    EXPECT_EQ(seen[1].frameOffset, 15);
}

// At 10 characters a second and 30 frames a second, a character is due every third frame and shows on it:
// the eighth, due at 0.7 s, on frame 21, not a frame late, and its frames are counted from there.
TEST_F(TextInputTest, ACharacterDueOnAFrameShowsOnThatFrame) {
    std::vector<Seen> seen;
    auto input = addText(L"abcdefghij", 0, {watcher(seen)});
    input->perCharacter.value = 1;
    input->displaySpeed.setValue(10, 0);
    const struct {
        std::int32_t frame;
        std::size_t shown;
    } cases[] = {{3, 2}, {20, 7}, {21, 8}, {24, 9}, {27, 10}};
    for (const auto& c : cases) {
        seen.clear();
        renderFrame(c.frame);
        EXPECT_EQ(seen.size(), c.shown) << "frame " << c.frame;
        // Its filters count its frames from the frame it showed on, every third one.
        for (const Seen& s : seen) EXPECT_EQ(s.frameOffset, 3 * s.index) << "frame " << c.frame << ", " << s.index;
    }
}

TEST_F(TextInputTest, CharactersAlongTheMovementPathFollowItsDirection) {
    struct Case {
        const char* name;
        std::int32_t alignment;
        const wchar_t* item;  // the output's item that moves from 0 to `end` over the object
        float end;
    };
    // Horizontal writing stands unturned on a path to the right, vertical writing on a path downwards. An
    // object that stays put has no direction: every character stands at its position, unturned.
    const Case cases[] = {{"to the right: unturned", 0, L"X", 99},
                          {"downwards: turned a quarter", 0, L"Y", 99},
                          {"vertical writing downwards: unturned", 9, L"Y", 99},
                          {"vertical writing to the right: turned back a quarter", 9, L"X", 99},
                          {"still: unturned", 0, L"Y", 0},
                          {"vertical writing still: unturned", 9, L"X", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextInput::Alignment& a = TextInput::alignments()[static_cast<std::size_t>(c.alignment)];
        const Reference r = reference(L"Ab", c.alignment, 0, {1, 1, 1, 1}, true);
        const float w = float(r.width), h = float(r.height);
        const bool down = std::wstring(c.item) == L"Y", still = c.end == 0;
        std::vector<Seen> seen;
        auto input = addText(L"Ab", c.alignment, {watcher(seen)});
        input->perCharacter.value = 1;
        input->onPath.value = 1;
        auto* item = dynamic_cast<Effect::EffectItemNumber*>(object->effects[1]->findItem(c.item));
        ASSERT_NE(item, nullptr);
        item->chooseMovement(*registry->service().findMovement(L"直線移動").movement, object->getObjectFrames());
        item->setValue(0, 0);
        item->setValue(c.end, 1);
        renderFrame();
        ASSERT_EQ(seen.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const Cell& cell = r.cells[i];
            // Where the character starts along the writing, as a share of the object's path.
            const float along = c.end * std::clamp(a.vertical ? cell.dy / h : cell.dx / w, 0.0f, 1.0f);
            // The character's offset across the writing from the alignment's edge, turned with the path.
            const float across = a.vertical ? -(a.x + 0.5f) * w + cell.dx : -(a.y + 0.5f) * h + cell.dy;
            float x = along, y = across, rotation = 0;
            if (!a.vertical && down && !still) x = -across, y = along, rotation = 90;
            if (a.vertical && (down || still)) x = across, y = along, rotation = 0;
            if (a.vertical && !down && !still) x = along, y = -across, rotation = -90;
            EXPECT_NEAR(seen[i].x, x, 0.01);
            EXPECT_NEAR(seen[i].y, y, 0.01);
            EXPECT_NEAR(seen[i].rotation, rotation, 0.001);
            EXPECT_EQ(seen[i].fixedPosition, 1);
        }
        removeObject();
    }
}

TEST_F(TextInputTest, AutomaticScrollingCutsTheImageByTheTimeGone) {
    struct Case {
        const char* name;
        const wchar_t* text;
        std::int32_t alignment;
        bool rows;  // rows are cut from the top, else columns (from the left, or in vertical writing the right)
    };
    const Case cases[] = {{"one line moves left", L"Abcd", 0, false},
                          {"lines move up", L"Ab\ncd", 0, true},
                          {"columns go from the right", L"ab\ncd", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Seen> seen;
        auto input = addText(c.text, c.alignment, {watcher(seen)});
        input->autoScroll.value = 1;
        const Reference r = reference(c.text, c.alignment);
        renderFrame(0);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].width, r.width);
        EXPECT_EQ(seen[0].height, r.height);
        seen.clear();
        // Half the object's 100 frames: half the image is left.
        renderFrame(50);
        ASSERT_EQ(seen.size(), 1u);
        const std::uint32_t cutW = c.rows ? 0 : std::uint32_t(std::round(r.width * 0.5));
        const std::uint32_t cutH = c.rows ? std::uint32_t(std::round(r.height * 0.5)) : 0;
        ASSERT_EQ(seen[0].width, r.width - cutW);
        ASSERT_EQ(seen[0].height, r.height - cutH);
        const bool keepLeft = TextInput::alignments()[static_cast<std::size_t>(c.alignment)].vertical;
        const Image kept = picture(r.width - cutW, r.height - cutH, [&](std::uint32_t x, std::uint32_t y) {
            return pixelOf(r.image, x + (keepLeft ? 0 : cutW), y + cutH);
        });
        EXPECT_TRUE(imagesMatch(seen[0].image, kept, GpuTest::kHalfAbsolute));
        seen.clear();
        renderFrame(99);
        ASSERT_LE(seen.size(), 1u);
        if (!seen.empty()) {
            EXPECT_LE(c.rows ? seen[0].height : seen[0].width, 1u) << "almost nothing is left";
        }
        removeObject();
    }
}

TEST_F(TextInputTest, ScriptTagsAreReplacedByTheirOutput) {
    std::vector<std::string> chunks;
    TextInput::setScriptRunner([&](const std::string& chunk, TextInput&, Render::RenderSection&) {
        chunks.push_back(chunk);
        return std::wstring(chunks.size() == 1 ? L"b" : L"x");
    });
    addText(L"A<?=v?>c<?=v?>", 0);
    const Reference r = reference(L"Abcb", 0);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), r.image, 32, 18), kHalfRelative));
    // Both copies of the tag run (a script may move its object), and both show the first run's output.
    EXPECT_EQ(chunks, (std::vector<std::string>{"mes(v)", "mes(v)"}));
}

// The tags are what the pattern <\?([^\x00]*?)\?> finds from left to right: each runs to the nearest "?>"
// after its "<?", holds no zero character, and the search goes on after it.
TEST_F(TextInputTest, ScriptTagsAreFoundAsThePatternFindsThem) {
    using namespace std::string_literals;
    const std::wstring texts[] = {
        L"<?>"s,          L"<?\?>"s,    L"<?a?>?>"s,      L"<?<?a?>"s,
        L"?><?a"s,        L"<?a?b?>c"s, L"<<?=1?>>"s,     L"a<?x\0y?>b<?=z?>"s,
        L"<?\0?><?=1?>"s, L"<?a\n?>"s,  L"<?=1?><?=1?>"s, L"<?a?\?>b<?c"s,
    };
    std::vector<std::string> chunks;
    TextInput::setScriptRunner([&](const std::string& chunk, TextInput&, Render::RenderSection&) {
        chunks.push_back(chunk);
        return std::wstring();
    });
    TextInput input;
    const std::wregex pattern(L"<\\?([^\\x00]*?)\\?>");
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(System::wideToUtf8(text));
        std::vector<std::string> expected;
        for (auto it = std::wsregex_iterator(text.begin(), text.end(), pattern); it != std::wsregex_iterator(); ++it) {
            std::wstring code = (*it)[1].str();
            if (!code.empty() && code.front() == L'=') code = L"mes(" + code.substr(1) + L")";
            expected.push_back(System::wideToUtf8(code));
        }
        chunks.clear();
        input.text.text = text;
        Render::RenderSection section;
        input.expandText(section);
        EXPECT_EQ(chunks, expected);
    }
}

// Each tag's output replaces every copy of the whole tag in the text as it stands by then: copies inside an
// earlier output and inside another tag's code are replaced too.
TEST_F(TextInputTest, ATagsOutputReplacesEveryCopyOfItInTheTextSoFar) {
    struct Case {
        const char* name;
        const wchar_t* text;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"an output holding a later tag", L"A<?=1?>b<?=2?>", L"Adbd"},
        {"a tag inside a later tag's code", L"<?=2?>b<?--<?=2?>", L"db<?--d"},
    };
    TextInput::setScriptRunner([](const std::string& chunk, TextInput&, Render::RenderSection&) {
        if (chunk == "mes(1)") return std::wstring(L"<?=2?>");
        return std::wstring(chunk == "mes(2)" ? L"d" : L"");
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = addText(c.text, 0);
        Render::RenderSection section;
        EXPECT_EQ(input->expandText(section), c.shown);
        const Reference r = reference(c.shown, 0);
        EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), r.image, 32, 18), kHalfRelative));
        removeObject();
    }
}

// A script of 200,000 characters between "<?" and "?>" is one tag, handed to the engine whole; the "<?"
// after it never closes and stays text (the huge unclosed text is above).
TEST_F(TextInputTest, ALongScriptTagIsOneTagAndAnUnclosedOneIsText) {
    std::vector<std::size_t> chunks;
    TextInput::setScriptRunner([&](const std::string& chunk, TextInput&, Render::RenderSection&) {
        chunks.push_back(chunk.size());
        return std::wstring(L"b");
    });
    const std::wstring code(200000, L'x');
    addText((L"A<?" + code + L"?>c<?x").c_str(), 0);
    EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), reference(L"Abc<?x", 0).image, 32, 18),
                            kHalfRelative));
    EXPECT_EQ(chunks, std::vector<std::size_t>{code.size()});
    removeObject();
}

TEST_F(TextInputTest, AFailingTagLeavesItsNeighboursSideBySideAndLogsTheFailure) {
    struct Case {
        const char* name;
        bool engine;
    };
    for (const Case& c : {Case{"without a script engine", false}, Case{"a script that throws", true}}) {
        SCOPED_TRACE(c.name);
        if (c.engine)
            TextInput::setScriptRunner([](const std::string&, TextInput&, Render::RenderSection&) -> std::wstring {
                throw std::runtime_error("attempt to call a nil value");
            });
        ::Test::LogCapture log;
        addText(L"A<?x()?>b", 0);
        const Reference r = reference(L"Ab", 0);
        EXPECT_TRUE(imagesMatch(renderFrame(), placedOver(backgroundImage(), r.image, 32, 18), kHalfRelative));
        const auto warnings = log.ofType("WARN");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].place, "Effect::TextInput::expandScript");
        EXPECT_EQ(warnings[0].message.rfind("script exception: ", 0), 0u) << warnings[0].message;
        removeObject();
    }
}

TEST_F(TextInputTest, DisplayNameShowsTheTextShortened) {
    auto input = addText(L"", 0);
    struct Case {
        std::wstring text, name;
    };
    const std::wstring hundred(100, L'x');
    const Case cases[] = {
        {L"", L"テキスト"},
        {L"ab\ncd\te", L"ab\u23cecd e"},
        {L"a\u007fb\u0085c\u009fd\u00a0e", L"a b c d\u00a0e"},
        {hundred, hundred},
        {hundred + L"yz", hundred + L"..."},
        {L"a\n" + hundred, L"a\u23ce" + hundred.substr(0, 98) + L"..."},
    };
    for (const Case& c : cases) {
        input->text.text = c.text;
        Effect::ItemCommandRequest changed;
        changed.kind = Effect::ItemCommandRequest::ItemChanged;
        changed.item = &input->text;
        input->itemCommand(changed);
        EXPECT_EQ(input->getDisplayName(), c.name) << System::wideToUtf8(c.text);
    }
}

// A preset and 設定を初期化 write the items without a change notice: the name the timeline shows follows
// them all the same.
TEST_F(TextInputTest, TheDisplayNameFollowsAPresetAndTheReset) {
    auto input = addText(L"old", 0);
    ASSERT_EQ(input->getDisplayName(), L"old");
    System::IniFile preset;
    preset.loadMemory("[Effect.0]\neffect.name=テキスト\nテキスト=new\n");
    input->loadIniSectionParameter(preset.getIndexedSection("Effect", 0));
    EXPECT_EQ(input->getDisplayName(), L"new") << "after the preset";

    // 設定を初期化 after another text was saved as the default.
    const std::shared_ptr<Effect::EffectBase> saved = make(L"テキスト");
    saved->findItem(L"テキスト")->fromString("default");
    registry->service().findEffect(L"テキスト").saveDefaultFile(*saved, nullptr);
    object->resetEffectDefault(input);
    EXPECT_EQ(input->text.text, L"default");
    EXPECT_EQ(input->getDisplayName(), L"default") << "after the reset";
}

TEST_F(TextInputTest, ADroppedTextFileReplacesTheText) {
    auto input = addText(L"old", 0);
    const std::wstring txt = writeFile("note.txt", "新しい\nテキスト");
    EXPECT_TRUE(input->canDropFile({txt}));
    EXPECT_FALSE(input->canDropFile({writeFile("note.csv", "a,b")}));
    Effect::ItemCommandRequest drop;
    drop.kind = Effect::ItemCommandRequest::FileDropped;
    drop.path = txt;
    EXPECT_TRUE(input->itemCommand(drop));
    EXPECT_EQ(input->text.text, L"新しい\nテキスト");
    EXPECT_EQ(input->getDisplayName(), L"新しい\u23ceテキスト");

    // With no main window to show it on, the failure is still logged, with the box's text.
    drop.path = (registry->dir.path() / "missing.txt").wstring();
    ::Test::LogCapture log;
    EXPECT_FALSE(input->itemCommand(drop));
    EXPECT_EQ(input->text.text, L"新しい\nテキスト");
    const auto errors = log.ofType("ERROR");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().place, "Dialog::postError");
    // The box names the file and why it was not read.
    EXPECT_EQ(errors.back().message, "show error dialog.\nファイルの読み込みに失敗しました\n\n" +
                                         System::wideToUtf8(drop.path) + "\nファイルが見つかりません");
}

TEST_F(TextInputTest, TheObjectLengthFollowsTheDisplaySpeed) {
    auto input = addText(L"abcde", 0);
    input->fitLength.value = 1;
    struct Case {
        const char* name;
        const wchar_t* text;
        double speed;
        std::uint32_t kind;
        std::int32_t start, end;
    };
    // Five characters at 5 per second: the last appears after 0.8 s, 24 frames at 30 per second.
    const Case cases[] = {
        {"display speed 0 keeps the length", L"abcde", 0, Effect::ItemCommandRequest::ItemChanged, 0, 99},
        {"one character keeps the length", L"a", 5, Effect::ItemCommandRequest::ItemChanged, 0, 99},
        {"a change keeps the start", L"abcde", 5, Effect::ItemCommandRequest::ItemChanged, 0, 23},
        {"a dragged start keeps the end", L"abcde", 5, Effect::ItemCommandRequest::StartMoved, 76, 99},
        // The second character appears after 0.025 s, within the first frame: one frame.
        {"within the first frame", L"ab", 40, Effect::ItemCommandRequest::ItemChanged, 0, 0},
        // 720,000 characters at 0.01 per second: more frames than a 32-bit count holds, the longest object.
        {"beyond a 32-bit count of frames", nullptr, 0.01, Effect::ItemCommandRequest::ItemChanged, 0,
         Edit::IniValueCheck::kMaxFrame},
    };
    const std::wstring longText(720000, L'a');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input->text.text = c.text ? c.text : longText;
        object->start = 0;
        object->end = 99;
        input->displaySpeed.setValue(c.speed, 0);
        {
            Edit::UpdateSection section = edit().beginUpdateSection();
            Effect::ItemCommandRequest request;
            request.kind = c.kind;
            request.section = &section;
            request.object = object;
            request.item = &input->text;
            EXPECT_TRUE(input->itemCommand(request));
        }
        EXPECT_EQ(object->start, c.start);
        EXPECT_EQ(object->end, c.end);
    }

    // A display speed that moves between the points fits nothing, even where its points hold 5.
    input->text.text = L"abcde";
    object->start = 0;
    object->end = 99;
    input->displaySpeed.fromString("5,5,直線移動,0");
    ASSERT_NE(input->displaySpeed.movement(), nullptr);
    {
        Edit::UpdateSection section = edit().beginUpdateSection();
        Effect::ItemCommandRequest request;
        request.kind = Effect::ItemCommandRequest::ItemChanged;
        request.section = &section;
        request.object = object;
        request.item = &input->displaySpeed;
        EXPECT_TRUE(input->itemCommand(request));
    }
    EXPECT_EQ(object->end, 99);
}

}  // namespace

// The frame after a change (or none) between two frames, against the same frame drawn by a new object that
// never drew before. Pixels must be the same to the bit; whether the text was drawn again shows in the
// renderer's count of drawing passes.
TEST_F(TextInputTest, TheNextFrameIsTheFreshDrawingAndReusesTheImageOnlyWhenNothingShapingItChanged) {
    using Setup = std::function<void(TextInput&)>;
    struct Case {
        const char* name;
        Setup setup;   // before the first frame (also for the fresh object)
        Setup change;  // between the frames (also for the fresh object, before its only frame)
        std::int32_t second;
        bool looksDifferent;
        bool drawsAgain;
    };
    const Setup none = [](TextInput&) {};
    const auto linearSize = [this](TextInput& t) {
        t.size.chooseMovement(*registry->service().findMovement(L"直線移動").movement, object->getObjectFrames());
        t.size.setValue(10, 0);
        t.size.setValue(30, 1);
    };
    const auto frameTag = [](TextInput& t) {
        TextInput::setScriptRunner(
            [](const std::string&, TextInput&, Render::RenderSection& s) { return std::to_wstring(s.frame); });
        t.text.text = L"A<?=f?>";
    };
    const auto constantTag = [](TextInput& t) {
        TextInput::setScriptRunner([](const std::string&, TextInput&, Render::RenderSection&) { return L"b"; });
        t.text.text = L"A<?=v?>";
    };
    const Case cases[] = {
        {"nothing changes, the next frame", none, none, 1, false, false},
        {"nothing changes, a frame far on", none, none, 60, false, false},
        {"a script tag whose output stays", constantTag, none, 1, false, false},
        {"the text", none, [](TextInput& t) { t.text.text = L"Ac"; }, 1, true, true},
        {"the size", none, [](TextInput& t) { t.size.setValue(20, 0); }, 1, true, true},
        {"the colour", none, [](TextInput& t) { t.textColor.setRgb(0xff0000); }, 1, true, true},
        {"the decoration", none,
         [](TextInput& t) {
             t.decoration.value = 3;
             t.decorationColor.setRgb(0x0000ff);
         },
         1, true, true},
        {"bold", none, [](TextInput& t) { t.bold.value = 1; }, 1, true, true},
        {"the character spacing", none, [](TextInput& t) { t.spacing.setValue(4, 0); }, 1, true, true},
        {"the alignment", none, [](TextInput& t) { t.alignment.value = 8; }, 1, true, true},
        {"an animated size", linearSize, none, 50, true, true},
        {"a script tag's output with the time", frameTag, none, 45, true, true},
        {"the display speed, with the time", [](TextInput& t) { t.displaySpeed.setValue(2, 0); }, none, 30, true, true},
        {"a wait tag, with the time", [](TextInput& t) { t.text.text = L"A<w1>b"; }, none, 45, true, true},
        // The cut moves; the text under it is the same.
        {"auto-scroll", [](TextInput& t) { t.autoScroll.value = 1; }, none, 50, true, false},
    };
    const GpuTest::Tolerance same = GpuTest::Tolerance::absolute(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = addText(L"Ab", 0);
        c.setup(*input);
        const Image first = renderFrame(0);
        const std::uint64_t passes = Media::TextDraw::drawingPasses();
        c.change(*input);
        const Image second = renderFrame(c.second);
        const bool drewAgain = Media::TextDraw::drawingPasses() != passes;
        removeObject();

        auto fresh = addText(L"Ab", 0);
        c.setup(*fresh);
        c.change(*fresh);
        const Image expected = renderFrame(c.second);
        removeObject();

        EXPECT_GT(changedPixels(first), 10) << "the text is drawn";
        EXPECT_TRUE(imagesMatch(second, expected, same));
        EXPECT_EQ(!imagesMatch(first, second, same), c.looksDifferent);
        EXPECT_EQ(drewAgain, c.drawsAgain);
        TextInput::setScriptRunner({});
    }
}

// What the program's state outside the effect decides: the default family of the settings (for a family
// that is not registered) and the font registry itself.
TEST_F(TextInputTest, TheTextIsDrawnAgainWhenTheDefaultFamilyOrTheFontRegistryIsNew) {
    struct Restore {
        std::wstring saved = Setting::DefaultFamily;
        ~Restore() { Setting::DefaultFamily = saved; }
    } restore;
    Setting::DefaultFamily = L"DejaVu Sans";
    auto input = addText(L"Ab", 0);
    input->font.value = 9999;
    input->font.unlistedText = "No Such Family";
    const Image sans = renderFrame(0);
    Setting::DefaultFamily = L"DejaVu Serif";
    const Image serif = renderFrame(1);
    removeObject();
    auto fresh = addText(L"Ab", 0);
    fresh->font.value = 9999;
    fresh->font.unlistedText = "No Such Family";
    const Image expected = renderFrame(1);
    const GpuTest::Tolerance same = GpuTest::Tolerance::absolute(0, 0);
    EXPECT_FALSE(imagesMatch(serif, sans, same));
    EXPECT_TRUE(imagesMatch(serif, expected, same));

    // A registry made again may sit where the old one was: the text is drawn from the new one's fonts.
    renderFrame(2);
    const std::uint64_t passes = Media::TextDraw::drawingPasses();
    System::Singleton<Media::FontManager>::recreateInstance("Media::FontManager");
    EXPECT_TRUE(imagesMatch(renderFrame(3), expected, same));
    EXPECT_EQ(Media::TextDraw::drawingPasses(), passes + 1);
}

// The object image goes on through the filters, which may draw into it: what one frame's filter did must
// not show in the next frame.
TEST_F(TextInputTest, AFilterDrawingIntoTheImageLeavesTheNextFrameAsDrawn) {
    bool first = true;
    const auto paint = std::make_shared<WatchFilter>([&first](Media::ResourceBuffer& image, Render::RenderSection&) {
        const float red[4] = {1, 0, 0, 1};
        if (first) image.clear(red);
        first = false;
    });
    addText(L"Ab", 0, {paint});
    const Image painted = renderFrame(0);
    const std::uint64_t passes = Media::TextDraw::drawingPasses();
    const Image next = renderFrame(1);
    EXPECT_EQ(Media::TextDraw::drawingPasses(), passes) << "the kept image is reused";
    removeObject();
    addText(L"Ab", 0);
    const GpuTest::Tolerance same = GpuTest::Tolerance::absolute(0, 0);
    EXPECT_FALSE(imagesMatch(painted, next, same));
    EXPECT_TRUE(imagesMatch(next, renderFrame(1), same));
}

// A text that changes from frame to frame keeps no copy that would never be used: once it holds still, the
// frame after next is the first one that reuses its image, and it is still the fresh drawing.
TEST_F(TextInputTest, AChangingTextIsReusedOnlyOnceItHoldsStill) {
    auto input = addText(L"A", 0);
    renderFrame(0);
    std::vector<bool> drewAgain;
    Image last;
    for (std::int32_t frame = 1; frame <= 5; ++frame) {
        input->text.text = frame <= 3 ? std::wstring(static_cast<std::size_t>(frame), L'b') : L"bbb";
        const std::uint64_t passes = Media::TextDraw::drawingPasses();
        last = renderFrame(frame);
        drewAgain.push_back(Media::TextDraw::drawingPasses() != passes);
    }
    // Frames 1 to 3 change the text, frame 4 repeats frame 3 (nothing was kept), frame 5 reuses.
    EXPECT_EQ(drewAgain, (std::vector<bool>{true, true, true, true, false}));
    removeObject();
    addText(L"bbb", 0);
    EXPECT_TRUE(imagesMatch(last, renderFrame(5), GpuTest::Tolerance::absolute(0, 0)));
}

// A dropped text of 1 MiB made of "<@", "<#" or "<?" with no closing mark (in lines of 1,024 characters,
// at size 1 so that its image stays small): every "<" starts a tag that never closes. All are laid out as
// text, in time, and drawn.
TEST_F(TextInputTest, AHugeTextOfUnclosedTagsIsDrawnAsText) {
    for (const char* unit : {"<@", "<#", "<?"}) {
        SCOPED_TRACE(unit);
        auto input = addText(L"", 0);
        input->size.setValue(1, 0);
        std::string line;
        while (line.size() < 1022) line += unit;
        line += "<\n";
        std::string bytes;
        while (bytes.size() < (1u << 20)) bytes += line;
        Effect::ItemCommandRequest drop;
        drop.kind = Effect::ItemCommandRequest::FileDropped;
        drop.path = writeFile("tags.txt", bytes);
        ASSERT_TRUE(input->itemCommand(drop));
        ASSERT_EQ(input->text.text.size(), 1u << 20);
        // The text's top-left corner is at the frame's centre: the characters cover the quarter right of
        // and below it, and nothing else.
        const auto box = inkBox(renderFrame(), background);
        EXPECT_NEAR(box[0], int(kWidth / 2), 2);
        EXPECT_NEAR(box[1], int(kHeight / 2), 2);
        EXPECT_EQ(box[2], int(kWidth));
        EXPECT_EQ(box[3], int(kHeight));
        removeObject();
    }
}

// A line wider than the largest texture (some 18,000 pixels at size 16) shows the part that lies in the
// frame, where the whole line puts it: the frame is the frame of the same text drawn narrower (whole),
// for the origin at the line's left end, its middle and its right end. The texts repeat a unit whose run
// of m copies advances a whole, even number of pixels, so that the narrow text's glyphs stand on the same
// pixels (and the same half pixels when centred) as the wide one's.
TEST_F(TextInputTest, ALineWiderThanAnyTextureShowsThePartInTheFrame) {
    const std::wstring unit = L"Wi";
    const auto repeat = [&unit](int n) {
        std::wstring t;
        for (int i = 0; i < n; ++i) t += unit;
        return t;
    };
    const auto measure = [](const std::wstring& t) {
        Media::TextDraw draw(t.c_str(), L"DejaVu Sans", kSize, 0.0f, 0.0f, true, false, false, false, 0.0f, 0.0f, 0.0f,
                             1000.0, 0.0, {1, 1, 1, 1}, {1, 1, 1, 1});
        draw.drawLines(nullptr);
        return draw;
    };
    const std::wstring two = repeat(2);
    const Media::TextDraw probe = measure(two);
    const double period = probe.placements[unit.size()].penX - probe.placements[0].penX;
    int m = 1;
    while (m < 512 && std::abs(std::remainder(m * period, 2.0)) > 1e-3) ++m;
    ASSERT_LT(m, 512);
    ASSERT_LT(m * period, 4000);
    int copies = m;
    while (copies * period < 17000) copies += m;
    const std::wstring wide = repeat(copies), narrow = repeat(m);
    {
        const Media::TextDraw w = measure(wide);
        ASSERT_GT(std::ceil(w.overhangLeft + w.width + w.overhangRight), float(Media::ResourceBuffer::kMaxSize));
    }
    for (const std::int32_t alignment : {0, 1, 2}) {
        SCOPED_TRACE(alignment);
        addText(narrow.c_str(), alignment);
        const Image expected = renderFrame();
        removeObject();
        EXPECT_GT(changedPixels(expected), 20) << "the text reaches into the frame";
        addText(wide.c_str(), alignment);
        EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
        removeObject();
    }
}

// A position tag may put the pen farther than any image size can count: the text is then as wide as the
// largest image and shows the part in the frame, the first letter where it stands without the far one.
TEST_F(TextInputTest, APenMovedBeyondAnyImageSizeStillShowsThePartInTheFrame) {
    addText(L"A", 0);
    const Image expected = renderFrame();
    removeObject();
    ASSERT_GT(changedPixels(expected), 20);
    // Two moves that add up past the range of a float keep the pen at its end.
    const std::wstring far = L"<p+300000000000000000000000000000000000000,0>";
    const std::wstring beyond[] = {L"A<p+100000000000000000000,0>A", L"A<p+10000000000000,0>A",
                                   L"A" + far + far + L"A"};
    for (const std::wstring& each : beyond) {
        const wchar_t* text = each.c_str();
        SCOPED_TRACE(System::wideToUtf8(text));
        addText(text, 0);
        EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
        removeObject();
    }
}

// 80,000 different tags (in lines of 100) each run once, in order, and the text is laid out with their
// outputs: expanding them costs the text's length and the runs, not tags × length.
TEST_F(TextInputTest, ManyScriptTagsRunOnceEachInOrder) {
    std::vector<std::string> chunks;
    TextInput::setScriptRunner([&](const std::string& chunk, TextInput&, Render::RenderSection&) {
        chunks.push_back(chunk);
        return std::wstring(L"b");
    });
    std::wstring text;
    constexpr int kTags = 80000;
    for (int i = 0; i < kTags; ++i) {
        text += L"<?=" + std::to_wstring(i) + L"?>";
        if (i % 100 == 99) text += L"\n";
    }
    auto input = addText(text.c_str(), 0);
    input->size.setValue(1, 0);
    const auto start = std::chrono::steady_clock::now();
    renderFrame();
    std::printf("%d tags expanded and drawn in %.0f ms\n", kTags,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    ASSERT_EQ(chunks.size(), std::size_t(kTags));
    EXPECT_EQ(chunks.front(), "mes(0)");
    EXPECT_EQ(chunks[12345], "mes(12345)");
    EXPECT_EQ(chunks.back(), "mes(79999)");
}

namespace {

// The peak resident size of the process so far, in MiB.
long peakMiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

// 512 lines of 1,024 characters at size 34 (an image of some 20,000 × 22,000 pixels whole) cost what the
// frame shows: the first frame draws the part that can reach the frame, well within a gigabyte; a
// keystroke lays the text out again, and a frame that only moves on draws nothing new.
TEST_F(TextInputTest, AVeryLargeTextCostsWhatTheFrameShows) {
    std::wstring line;
    for (int i = 0; line.size() < 1024; ++i) line += L"text " + std::to_wstring(i) + L" ";
    line.resize(1024);
    std::wstring text;
    for (int i = 0; i < 512; ++i) text += line + L"\n";
    auto input = addText(text.c_str(), 4);
    input->size.setValue(34, 0);
    const long before = peakMiB();
    auto start = std::chrono::steady_clock::now();
    const Image first = renderFrame(0);
    const auto ms = [&start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    std::printf("first frame %.0f ms, peak %ld MiB -> %ld MiB\n", ms(), before, peakMiB());
    EXPECT_GT(changedPixels(first), 100);
    EXPECT_LT(peakMiB() - before, 1024) << "no image much larger than what can be seen";
    start = std::chrono::steady_clock::now();
    const std::uint64_t passes = Media::TextDraw::drawingPasses();
    const Image next = renderFrame(1);
    std::printf("next frame %.0f ms\n", ms());
    EXPECT_EQ(Media::TextDraw::drawingPasses(), passes);
    EXPECT_TRUE(imagesMatch(next, first, GpuTest::Tolerance::absolute(0, 0)));
    input->text.text[100] = L'X';
    start = std::chrono::steady_clock::now();
    renderFrame(1);
    std::printf("frame after a keystroke %.0f ms\n", ms());
}

// 斜体 in a family without an italic face (Noto Sans CJK JP has none) still slants the text: the ink of the
// top rows lies right of the bottom rows', where the upright letter stands straight.
TEST_F(TextInputTest, ItalicInAFamilyWithoutAnItalicFaceDrawsSlantedText) {
    auto slantOf = [&](bool italic) {
        auto input = addText(L"l", 4);
        input->font.fromString("Noto Sans CJK JP");
        input->size.setValue(32, 0);
        input->italic.value = italic ? 1 : 0;
        const Image frame = renderFrame();
        removeObject();
        const auto box = inkBox(frame, background);
        const int quarter = std::max(1, (box[3] - box[1]) / 4);
        auto centre = [&](int from, int to) {
            double sum = 0, weight = 0;
            for (int y = from; y < to; ++y)
                for (int x = box[0]; x < box[2]; ++x) {
                    const float ink = std::abs(frame.at(x, y)[0] - background[0]);
                    sum += x * ink, weight += ink;
                }
            return weight > 0 ? sum / weight : 0.0;
        };
        EXPECT_GT(box[3] - box[1], 16);
        return centre(box[1], box[1] + quarter) - centre(box[3] - quarter, box[3]);
    };
    const double upright = slantOf(false), italic = slantOf(true);
    EXPECT_NEAR(upright, 0.0, 1.0);
    EXPECT_GT(italic, upright + 2.5);
}
