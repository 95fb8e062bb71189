// SVG documents of the 2-D layer: the paints the attribute walk reads, the refusal of broken input, and
// drawing of the (changed) tree into a small bitmap. Colour tolerance: 2/255 per channel (rounding of
// premultiplication); edges are kept off the pixels that are checked.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/draw2d/RenderTarget.h"
#include "platform/draw2d/SvgDocument.h"

using namespace Platform::Draw2d;

namespace {

std::shared_ptr<SvgDocument> parse(const std::string& text, Size viewport = {8, 8}) {
    std::shared_ptr<SvgDocument> doc;
    EXPECT_EQ(SvgDocument::create(text.data(), text.size(), viewport, &doc), S_OK) << text;
    return doc;
}

// Straight B, G, R, A bytes of one pixel.
struct Bytes {
    int b, g, r, a;
};
Bytes straight(const Bitmap& bitmap, int x, int y) {
    const std::uint8_t* p = bitmap.pixels() + y * bitmap.stride() + 4 * x;
    if (p[3] == 0) return {0, 0, 0, 0};
    const auto un = [&](int v) { return (v * 255 + p[3] / 2) / p[3]; };
    return {un(p[0]), un(p[1]), un(p[2]), p[3]};
}

std::shared_ptr<Bitmap> draw(const SvgDocument& doc, int w, int h) {
    std::shared_ptr<Bitmap> bitmap;
    EXPECT_EQ(Bitmap::create(w, h, SurfaceFormat::Bgra32Premultiplied, &bitmap), S_OK);
    auto target = RenderTarget::create();
    target->setTarget(bitmap);
    target->beginDraw();
    doc.draw(*target);
    EXPECT_EQ(target->endDraw(), S_OK);
    return bitmap;
}

TEST(SvgDocument, ReadsThePaintsOfFillAttributes) {
    struct Case {
        const char* fill;
        SvgPaintType type;
        Color color;
    };
    const Case cases[] = {
        {"#ff0000", SvgPaintType::Color, {1, 0, 0, 1}},
        {"#0F0", SvgPaintType::Color, {0, 1, 0, 1}},
        {"#0000ff80", SvgPaintType::Color, {0, 0, 1, 128 / 255.0f}},
        {" rgb(255, 0, 0) ", SvgPaintType::Color, {1, 0, 0, 1}},
        {"rgb(100%,50%,0%)", SvgPaintType::Color, {1, 0.5f, 0, 1}},
        {"rgba(0,0,255,0.25)", SvgPaintType::Color, {0, 0, 1, 0.25f}},
        {"Gold", SvgPaintType::Color, {1, 215 / 255.0f, 0, 1}},
        {"transparent", SvgPaintType::Color, {0, 0, 0, 0}},
        {"none", SvgPaintType::None, {}},
        {"currentColor", SvgPaintType::CurrentColor, {}},
        {"url(#g)", SvgPaintType::Uri, {}},
    };
    for (const Case& c : cases) {
        auto doc = parse(std::string("<svg xmlns='http://www.w3.org/2000/svg'><rect fill='") + c.fill + "'/></svg>");
        ASSERT_TRUE(doc);
        const SvgElement rect = doc->root().firstChild();
        ASSERT_TRUE(rect);
        SvgPaint paint;
        ASSERT_EQ(rect.getPaint("fill", &paint), S_OK) << c.fill;
        EXPECT_EQ(paint.type, c.type) << c.fill;
        if (c.type == SvgPaintType::Color) {
            EXPECT_NEAR(paint.color.r, c.color.r, 1e-3) << c.fill;
            EXPECT_NEAR(paint.color.g, c.color.g, 1e-3) << c.fill;
            EXPECT_NEAR(paint.color.b, c.color.b, 1e-3) << c.fill;
            EXPECT_NEAR(paint.color.a, c.color.a, 1e-3) << c.fill;
        }
        if (c.type == SvgPaintType::Uri) {
            EXPECT_EQ(paint.uri, "#g");
        }
    }
    // Not a paint, or not there at all.
    for (const char* fill : {"#12", "#ggg", "rgb(1,2)", "rgb(1,2,3,4,5)", "nosuchcolour", "url(#g"}) {
        auto doc = parse(std::string("<svg xmlns='http://www.w3.org/2000/svg'><rect fill='") + fill + "'/></svg>");
        SvgPaint paint;
        EXPECT_EQ(doc->root().firstChild().getPaint("fill", &paint), E_INVALIDARG) << fill;
    }
    auto doc = parse("<svg xmlns='http://www.w3.org/2000/svg' width='3'><rect/></svg>");
    SvgPaint paint;
    EXPECT_EQ(doc->root().getPaint("fill", &paint), E_INVALIDARG);
    EXPECT_TRUE(doc->root().isAttributeSpecified("width"));
    EXPECT_FALSE(doc->root().isAttributeSpecified("height"));
    EXPECT_FALSE(doc->root().firstChild().isAttributeSpecified("width"));
}

TEST(SvgDocument, WalksChildElementsInDocumentOrder) {
    auto doc = parse("<svg xmlns='http://www.w3.org/2000/svg'><!-- c --> text <g><rect/><circle/></g><path/></svg>");
    const SvgElement g = doc->root().firstChild();
    EXPECT_EQ(g.tagName(), "g");
    EXPECT_EQ(g.firstChild().tagName(), "rect");
    EXPECT_EQ(g.firstChild().nextSibling().tagName(), "circle");
    EXPECT_FALSE(g.firstChild().nextSibling().nextSibling());
    EXPECT_EQ(g.nextSibling().tagName(), "path");
    EXPECT_FALSE(g.nextSibling().nextSibling());
}

TEST(SvgDocument, RefusesBrokenInput) {
    for (const std::string& text :
         {std::string("<svg xmlns='http://www.w3.org/2000/svg'><rect></svg>"), std::string("not xml at all"),
          std::string("<html><body/></html>"), std::string("<?xml version='1.0'?>")}) {
        std::shared_ptr<SvgDocument> doc;
        EXPECT_EQ(SvgDocument::create(text.data(), text.size(), {8, 8}, &doc), E_INVALIDARG) << text;
        EXPECT_FALSE(doc);
    }
    std::shared_ptr<SvgDocument> doc;
    EXPECT_EQ(SvgDocument::create(nullptr, 0, {8, 8}, &doc), E_INVALIDARG);
}

std::string numbers(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "1 ";
    return text;
}

std::string convolution(const std::string& order, int entries) {
    return "<filter id='f'><feConvolveMatrix order='" + order + "' kernelMatrix='" + numbers(entries) +
           "'/></filter><rect width='8' height='8' filter='url(#f)'/>";
}

// The renderer ends the program on text laid out at a font size past about two million pixels, however
// the size comes about, and on a convolution kernel of more than 400 entries; such documents are
// refused. Text at sane sizes, huge sizes on no text and kernels up to 400 entries load.
TEST(SvgDocument, RefusesWhatTheRendererCanNotDraw) {
    const struct {
        std::string body;
        bool refused;
    } cases[] = {
        {convolution("21", 441), true},
        {convolution("3", 401), true},
        {convolution("2 201", 402), true},
        {convolution("21", 400), true},
        {convolution("20", 400), false},
        {convolution("1, 400", 400), false},
        {convolution("3", 9), false},
        {"<text font-size='3000000' y='1'>H</text>", true},
        {"<text font-size='1e400'>H</text>", true},
        {"<text style='font-size:1e30px !important'>H</text>", true},
        {"<text style='font: bold 3000000px/2 serif'>H</text>", true},
        {"<style>.a{font-size:3000000px}</style><text class='a'>H</text>", true},
        {"<g font-size='2000000'><text font-size='larger'>H</text></g>", true},
        {"<g font-size='2000000'><text>H<tspan font-size='200%'>x</tspan></text></g>", true},
        {"<g font-size='1000'><g font-size='1000em'><text font-size='10em'>H</text></g></g>", true},
        // Drawn again where the "use" stands, the text inherits its size from there.
        {"<defs><text id='t' font-size='100em'>H</text></defs><g font-size='100000'><use href='#t'/></g>", true},
        {"<g id='a' font-size='2em'><text>x</text><use href='#a'/></g>", true},
        {"<g font-size='1e30'><text font-size='12'>H</text></g>", false},
        {"<g font-size='1e30'><rect width='1' height='1'/><text> </text></g>", false},
        {"<text font-size='50000'>H</text><text font-size='NaNpx'>H</text>", false},
        {"<style>text{font-size:1.2em}</style><g><g><g><text>H<tspan>i</tspan></text></g></g></g>", false},
        {"<text id='t' font-size='2em'>H</text><use href='#t'/><use href='#t'/>", false},
    };
    for (const auto& c : cases) {
        const std::string text = "<svg xmlns='http://www.w3.org/2000/svg'>" + c.body + "</svg>";
        std::shared_ptr<SvgDocument> doc;
        EXPECT_EQ(SvgDocument::create(text.data(), text.size(), {8, 8}, &doc), c.refused ? E_INVALIDARG : S_OK)
            << c.body;
        std::shared_ptr<RenderTarget> target = RenderTarget::create();
        std::shared_ptr<Bitmap> bitmap;
        ASSERT_EQ(Bitmap::create(8, 8, SurfaceFormat::Bgra32Premultiplied, &bitmap), S_OK);
        target->setTarget(bitmap);
        target->beginDraw();
        // Drawn straight from the bytes, the same documents are refused.
        const bool drawn = SvgDocument::drawElementFrom(text.data(), text.size(), {8, 8}, *target, "t");
        if (c.refused) {
            EXPECT_FALSE(drawn) << c.body;
        }
        // A loaded one reaches the renderer when drawn (which may still give up on glyphs that large).
        if (doc) doc->draw(*target);
        EXPECT_NE(target->endDraw(), E_INVALIDARG) << c.body;
    }
    // A size written into a loaded tree is checked again when it is drawn.
    const std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><text>H</text></svg>";
    std::shared_ptr<SvgDocument> doc;
    ASSERT_EQ(SvgDocument::create(text.data(), text.size(), {8, 8}, &doc), S_OK);
    ASSERT_EQ(doc->root().setFloat("font-size", 3e6f), S_OK);
    std::shared_ptr<RenderTarget> target = RenderTarget::create();
    std::shared_ptr<Bitmap> bitmap;
    ASSERT_EQ(Bitmap::create(8, 8, SurfaceFormat::Bgra32Premultiplied, &bitmap), S_OK);
    target->setTarget(bitmap);
    target->beginDraw();
    doc->draw(*target);
    EXPECT_EQ(target->endDraw(), E_INVALIDARG);
}

TEST(SvgDocument, DrawsTheChangedTreeIntoTheViewport) {
    // A 2 × 2 drawing: left half red, right half half-transparent blue; scaled to an 8 × 4 viewport.
    auto doc = parse(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 2' preserveAspectRatio='none'>"
        "<rect x='0' y='0' width='1' height='2' fill='red'/>"
        "<rect x='1' y='0' width='1' height='2' fill='rgba(0,0,255,0.5)'/></svg>",
        {8, 4});
    auto bitmap = draw(*doc, 8, 4);
    const Bytes left = straight(*bitmap, 1, 2), right = straight(*bitmap, 6, 1);
    EXPECT_NEAR(left.r, 255, 2);
    EXPECT_NEAR(left.b, 0, 2);
    EXPECT_NEAR(left.a, 255, 2);
    EXPECT_NEAR(right.b, 255, 2);
    EXPECT_NEAR(right.r, 0, 2);
    EXPECT_NEAR(right.a, 128, 2);

    // Recoloured through the tree: the next draw shows the new colours.
    SvgElement first = doc->root().firstChild();
    ASSERT_EQ(first.setColor("fill", {0, 1, 0, 0.25f}), S_OK);
    SvgPaint paint;
    ASSERT_EQ(first.getPaint("fill", &paint), S_OK);
    EXPECT_NEAR(paint.color.a, 0.25f, 1e-3);
    EXPECT_EQ(first.setColor("fill", {NAN, 0, 0, 1}), E_BAD_NUMBER);
    bitmap = draw(*doc, 8, 4);
    const Bytes green = straight(*bitmap, 1, 2);
    EXPECT_NEAR(green.g, 255, 3);
    EXPECT_NEAR(green.r, 0, 3);
    EXPECT_NEAR(green.a, 64, 2);

    // A smaller viewport draws only into its part of the target.
    doc->setViewportSize({4, 4});
    bitmap = draw(*doc, 8, 4);
    EXPECT_EQ(straight(*bitmap, 6, 1).a, 0);
    EXPECT_NEAR(straight(*bitmap, 3, 1).b, 255, 3);
}

// One element drawn straight from the bytes: only it shows; a missing element or bytes that do not parse
// draw nothing and say so, and leave the target without a failure.
TEST(SvgDocument, DrawsOneElementStraightFromItsBytes) {
    const std::string text =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 2' preserveAspectRatio='none'>"
        "<rect id='left' x='0' y='0' width='1' height='2' fill='red'/>"
        "<rect id='right' x='1' y='0' width='1' height='2' fill='blue'/></svg>";
    struct Case {
        std::string bytes, id;
        bool drawn;
    };
    const Case cases[] = {{text, "#left", true},
                          {text, "#none", false},
                          {"<svg xmlns='http://www.w3.org/2000/svg'><rect></svg>", "#left", false},
                          {"<html><body/></html>", "#left", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes + " " + c.id);
        std::shared_ptr<Bitmap> bitmap;
        ASSERT_EQ(Bitmap::create(8, 4, SurfaceFormat::Bgra32Premultiplied, &bitmap), S_OK);
        auto target = RenderTarget::create();
        target->setTarget(bitmap);
        target->beginDraw();
        EXPECT_EQ(SvgDocument::drawElementFrom(c.bytes.data(), c.bytes.size(), {8, 4}, *target, c.id), c.drawn);
        EXPECT_EQ(target->endDraw(), S_OK);
        EXPECT_EQ(straight(*bitmap, 1, 2).r, c.drawn ? 255 : 0);
        EXPECT_EQ(straight(*bitmap, 6, 1).a, 0);
    }
}

TEST(SvgDocument, SizeAttributesWrittenAsFloats) {
    auto doc = parse(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 2' width='2' height='2'>"
        "<rect width='2' height='2' fill='#00f'/></svg>",
        {8, 8});
    // With its own size of 2 × 2 the drawing covers only a corner of the viewport; without a size it
    // would fill it ...
    auto bitmap = draw(*doc, 8, 8);
    EXPECT_EQ(straight(*bitmap, 6, 6).a, 0);
    // ... written as 8 × 8 it fills it.
    ASSERT_EQ(doc->root().setFloat("width", 8), S_OK);
    ASSERT_EQ(doc->root().setFloat("height", 8), S_OK);
    EXPECT_EQ(doc->root().setFloat("height", INFINITY), E_BAD_NUMBER);
    bitmap = draw(*doc, 8, 8);
    EXPECT_NEAR(straight(*bitmap, 6, 6).a, 255, 2);

    // Without a view box the size does not scale: the document's own units stay pixels.
    doc = parse("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='2' height='2'/></svg>");
    bitmap = draw(*doc, 8, 8);
    EXPECT_NEAR(straight(*bitmap, 1, 1).a, 255, 2);
    EXPECT_EQ(straight(*bitmap, 6, 6).a, 0);
}

TEST(SvgDocument, DrawOutsideBeginEndFailsAtEndDraw) {
    auto doc = parse("<svg xmlns='http://www.w3.org/2000/svg'><rect width='2' height='2'/></svg>");
    auto target = RenderTarget::create();
    doc->draw(*target);
    EXPECT_EQ(target->endDraw(), E_WRONG_STATE);
}

}  // namespace
