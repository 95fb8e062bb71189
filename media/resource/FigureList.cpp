/*
 * Builds the list of named figures and draws one of them into a new GPU buffer. load fills the
 * entries and the name index together, so it must run before find; the number that find returns is
 * what createFigureImage and renderFigure take, and both hand over to FigureData::renderToBuffer.
 * There an SVG file goes to the SVG renderer, while a built-in path is cleared, filled or stroked
 * in the buffer. Built-in entries point into the path list given to load, so that list must
 * outlive them.
 */
#include "media/resource/FigureList.h"

#include <algorithm>
#include <cmath>

#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/Surface.h"
#include "media/SvgDocument.h"
#include "media/resource/PathData.h"
#include "media/resource/ResourceService.h"
#include "system/File.h"
#include "system/FileName.h"

namespace Resource {

namespace Draw2d = Platform::Draw2d;

void FigureList::load(const BuiltinPathList& paths) {
    struct Builtin {
        const wchar_t* name;
        std::size_t path;
        FigureKind kind;
    };
    // The position here becomes the figure's index: 背景 is 0 and 円 is 1, though 円 uses path 0.
    // Background and square share path 1, and the kind tells them apart when drawing.
    static const Builtin kBuiltins[] = {
        {L"背景", 1, FigureKind::Background}, {L"円", 0, FigureKind::Circle},    {L"四角形", 1, FigureKind::Square},
        {L"三角形", 2, FigureKind::Shape},    {L"五角形", 3, FigureKind::Shape}, {L"六角形", 4, FigureKind::Shape},
        {L"星型", 5, FigureKind::Shape},      {L"ハート", 6, FigureKind::Shape},
    };
    entries_.clear();
    for (const Builtin& b : kBuiltins) entries_.push_back({b.name, &paths[b.path], L"", b.kind});

    const std::vector<System::File::FileInfo> files = System::File::findFilesOfPattern(L"%Figure%/*.svg");
    // Sorted so that the indices do not depend on the order in which the folder search returns the
    // files.
    for (const System::File::FileInfo* file : System::File::sortFileList(files)) {
        entries_.push_back({System::FileName::getStem(file->path), nullptr, file->path, FigureKind::Shape});
    }

    index_.clear();
    // emplace keeps the first entry of a name: a file called 円.svg gets an entry of its own, yet
    // find still returns 1, the built-in circle.
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].name, static_cast<std::int32_t>(i));
}

std::int32_t FigureList::find(const std::wstring& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

std::unique_ptr<Media::ResourceBuffer> FigureList::createFigureImage(std::int32_t index, std::int32_t sceneWidth,
                                                                     std::int32_t sceneHeight, std::int32_t width,
                                                                     std::int32_t height, const float colour[4],
                                                                     float lineWidth, bool roundCorners) const {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return nullptr;
    return entries_[static_cast<std::size_t>(index)].renderToBuffer(sceneWidth, sceneHeight, width, height, colour,
                                                                    lineWidth, roundCorners, 0);
}

std::unique_ptr<Media::ResourceBuffer> FigureList::renderFigure(std::int32_t index, std::int32_t sceneWidth,
                                                                std::int32_t sceneHeight, std::int32_t width,
                                                                std::int32_t height) const {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return nullptr;
    static const float kBlack[4] = {0, 0, 0, 1};
    // The huge line width leads to the filled shape: with round corners off, 2 × 65536 is above
    // the inner size of a built-in path whose box is under 131072 pixels a side.
    return entries_[static_cast<std::size_t>(index)].renderToBuffer(
        sceneWidth, sceneHeight, width, height, kBlack, 65536.0f, false, Media::Direct3DService::Get().maskFormat);
}

std::unique_ptr<Media::ResourceBuffer> FigureData::renderToBuffer(std::int32_t sceneWidth, std::int32_t sceneHeight,
                                                                  std::int32_t width, std::int32_t height,
                                                                  const float colour[4], float lineWidth,
                                                                  bool roundCorners, std::uint32_t format) const {
    // Done before the size check, so a background asked for with width 0 still draws at the
    // scene's size.
    if (kind == FigureKind::Background) {
        width = sceneWidth;
        height = sceneHeight;
    }
    if (width <= 0 || height <= 0) return nullptr;
    if (!path) {
        return Media::SvgDocument::renderToBuffer(file, width, height, {colour[0], colour[1], colour[2], colour[3]},
                                                  format);
    }
    if (format == 0) format = Media::Direct3DService::Get().pixelFormat;
    auto buffer = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(width),
                                                          static_cast<std::uint32_t>(height), format);
    // A side past the largest image is cut to it: the figure is drawn into the buffer it really got, so
    // that a size far out of range (a script's) still gives the whole shape rather than a cut-off part.
    width = static_cast<std::int32_t>(buffer->width);
    height = static_cast<std::int32_t>(buffer->height);
    // GPU buffers hold premultiplied colours, as the drawn shapes are.
    const float premultiplied[4] = {colour[0] * colour[3], colour[1] * colour[3], colour[2] * colour[3], colour[3]};
    // An outline that reaches the middle covers the whole rectangle, so a clear does the job: at
    // 100 × 40 a line of 20 gives 2 × 20 >= 40. Round corners make no difference here.
    if ((kind == FigureKind::Background || kind == FigureKind::Square) &&
        (2 * lineWidth >= float(width) || 2 * lineWidth >= float(height))) {
        buffer->clear(premultiplied);
        return buffer;
    }
    static const float kTransparent[4] = {0, 0, 0, 0};
    buffer->clear(kTransparent);
    Media::Surface surface = buffer->getSurface();
    Media::SurfaceDrawScope scope(surface);
    // The brush gets the colour as passed in, not the premultiplied one that clear needs.
    std::shared_ptr<Draw2d::SolidColorBrush> brush = ColorBrush::create(colour);

    float fw = float(width), fh = float(height), o = 0;
    if (kind == FigureKind::Circle) {
        // One pixel smaller and shifted by half a pixel: the circle is centred on pixel centres.
        fw -= 1;
        fh -= 1;
        o = 0.5f;
    }
    // A line width that is no number (a script's) counts as none, rather than making a geometry of no
    // numbers or filling the shape.
    if (std::isnan(lineWidth)) lineWidth = 0;
    const float r = path->innerRatio;
    // The widest line the shape can hold: the shorter side times the inner ratio, so 100 × 60 with
    // ratio 0.5 gives 30.
    const float m = r > 0 ? std::min(r * fw, r * fh) : 0;
    if (r > 0 && (roundCorners || 2 * lineWidth < m)) {
        const float lw = std::min(lineWidth, m);
        if (!(lw > 0)) {
            // A line of no width draws nothing; a negative one must not turn the inset box inside out.
            scope.end();
            return buffer;
        }
        // Shrinks the path so that the outer edge of the line, not its centre, meets the box. A
        // triangle (ratio 0.5) at 100 × 100 with a line of 10 gives k = 20 and a path box from 10
        // to 90; moving its edges out by 5 moves the corners out by 5 / 0.5 = 10, back to the full
        // box. As lw is at most m, k does not exceed the shorter side.
        const float k = lw / r;
        std::shared_ptr<Draw2d::PathGeometry> geometry =
            path->createPathGeometry(k * 0.5f + o, k * 0.5f + o, fw - k, fh - k);
        std::shared_ptr<Draw2d::StrokeStyle> style;
        if (roundCorners) {
            if (ResourceService* resources = ResourceService::instance()) style = resources->strokeStyles.get(2);
        }
        scope.context().drawGeometry(*geometry, *brush, lw, style.get());
    } else {
        std::shared_ptr<Draw2d::PathGeometry> geometry = path->createPathGeometry(o, o, fw, fh);
        scope.context().fillGeometry(*geometry, *brush);
    }
    scope.end();
    return buffer;
}

}  // namespace Resource
