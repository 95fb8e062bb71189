#include "window/control/ControlText.h"

#include <cmath>
#include <map>
#include <tuple>

#include "media/resource/ResourceService.h"
#include "system/Exception.h"

namespace Control {

namespace Draw2d = Platform::Draw2d;
namespace Text = Platform::Text;
using Platform::Text::failed;

namespace {

constexpr const char* kDrawPlace = "Control::drawTextLayout";

std::shared_ptr<Draw2d::PathGeometry> glyphGeometry(const std::shared_ptr<Text::FontFace>& owner, std::uint16_t glyph,
                                                    float emSize) {
    const Text::FontFace& face = *owner;
    // Controls redraw the same few glyphs all the time: keep their outlines.
    using Key = std::tuple<const Text::FontFace*, std::uint16_t, float>;
    // The face is kept with its outlines, so its address is never reused by another face.
    static std::map<Key, std::pair<std::shared_ptr<Text::FontFace>, std::shared_ptr<Draw2d::PathGeometry>>> cache;
    const Key key{&face, glyph, emSize};
    if (auto it = cache.find(key); it != cache.end()) return it->second.second;
    Text::GlyphOutline outline;
    Text::HResult hr = face.glyphOutline(glyph, emSize, &outline);
    if (failed(hr)) throw System::Exception::fromHResult("font.get()->GetGlyphRunOutline", kDrawPlace, hr);
    auto geometry = Draw2d::PathGeometry::create();
    std::shared_ptr<Draw2d::GeometrySink> sink;
    hr = geometry->open(&sink);
    if (failed(hr)) throw System::Exception::fromHResult("geometry->Open", kDrawPlace, hr);
    sink->setFillMode(Draw2d::FillMode::Winding);
    bool inFigure = false;
    using Command = Text::OutlineCommand;
    for (const Command& c : outline) {
        switch (c.kind) {
            case Command::MoveTo:
                if (inFigure) sink->endFigure(Draw2d::FigureEnd::Closed);
                sink->beginFigure({c.x[0], c.y[0]}, Draw2d::FigureBegin::Filled);
                inFigure = true;
                break;
            case Command::LineTo:
                sink->addLine({c.x[0], c.y[0]});
                break;
            case Command::QuadTo:
                sink->addQuadraticBezier({{c.x[0], c.y[0]}, {c.x[1], c.y[1]}});
                break;
            case Command::CubicTo:
                sink->addBezier({{c.x[0], c.y[0]}, {c.x[1], c.y[1]}, {c.x[2], c.y[2]}});
                break;
            case Command::Close:
                if (inFigure) sink->endFigure(Draw2d::FigureEnd::Closed);
                inFigure = false;
                break;
        }
    }
    if (inFigure) sink->endFigure(Draw2d::FigureEnd::Closed);
    hr = sink->close();
    if (failed(hr)) throw System::Exception::fromHResult("sink->Close", kDrawPlace, hr);
    if (cache.size() > 4096) cache.clear();
    cache.emplace(key, std::make_pair(owner, geometry));
    return geometry;
}

}  // namespace

std::shared_ptr<const Text::TextFormat> styleTextFormat(StyleFont font) {
    Resource::ResourceService* resources = Resource::ResourceService::instance();
    if (!resources)
        throw System::Exception::fromMessage("Control::styleTextFormat", "the resource container does not exist.",
                                             nullptr);
    return resources->textFormats[static_cast<std::size_t>(font)].get();
}

std::shared_ptr<Text::TextLayout> makeTextLayout(const std::shared_ptr<const Text::TextFormat>& format,
                                                 const std::wstring& text) {
    return Resource::TextLayout::create(format, text.c_str(), text.size());
}

TextSize textSize(const Text::TextLayout& layout) {
    const Text::TextMetrics& m = layout.metrics();
    return {static_cast<std::int32_t>(std::ceil(m.widthIncludingTrailingWhitespace)),
            static_cast<std::int32_t>(std::ceil(m.height))};
}

void drawTextLayout(Media::RenderTarget& render, const Text::TextLayout& layout, float x, float y,
                    const Draw2d::Brush& brush) {
    Draw2d::RenderTarget* target = render.target;
    if (!target) return;
    const float size = layout.format()->fontSize();
    const float ox = static_cast<float>(render.origin.x) + x, oy = static_cast<float>(render.origin.y) + y;
    for (const Text::LayoutGlyph& g : layout.glyphs()) {
        if (!g.face) continue;
        const auto geometry = glyphGeometry(g.face, g.glyph, size);
        target->setTransform(Draw2d::Matrix::translation(ox + g.x, oy + g.y));
        target->fillGeometry(*geometry, brush);
    }
    target->setTransform(Draw2d::Matrix::identity());
}

}  // namespace Control
