/*
 * Cuts the input image into a grid, copies each non-empty cell into its own buffer and passes it
 * to drawSeparateObject, between one beginSeparateObjects and one endSeparateObjects call.
 */
#include "effects/ObjectDivide.h"

#include <algorithm>
#include <cmath>

#include "effects/FilterPasses.h"
#include "effects/SeparateObjects.h"
#include "media/ResourceBuffer.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// The lower bound of 1 keeps the divisions by nx and ny in filterVideo defined.
std::int32_t piecesOf(double value) { return std::clamp(FilterPasses::pixelCount(value), 1, 100); }

}  // namespace

void ObjectDivide::filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                               std::unique_ptr<Media::ResourceBuffer>&& in) {
    if (FilterPasses::passesEmptyImage(out, in)) return;
    const auto w = static_cast<std::int64_t>(in->width), h = static_cast<std::int64_t>(in->height);
    const std::int32_t nx = piecesOf(columns.getValue(section)), ny = piecesOf(rows.getValue(section));
    // The count includes empty cells, matching the indices they keep.
    beginSeparateObjects(section, nx * ny);
    for (std::int32_t j = 0; j < ny; ++j) {
        // Integer division, so that the pieces tile the image exactly.
        const std::int64_t y0 = j * h / ny, y1 = (j + 1) * h / ny;
        for (std::int32_t i = 0; i < nx; ++i) {
            // A width of 10 in 3 columns gives the bounds 0, 3, 6, 10, so the last piece is 4
            // wide.
            const std::int64_t x0 = i * w / nx, x1 = (i + 1) * w / nx;
            if (x1 <= x0 || y1 <= y0) {
                // A piece narrower than a pixel (more pieces than pixels) is empty; it keeps its index.
                ++section.individualIndex;
                continue;
            }
            auto piece = Media::ResourceBuffer::makeOverwritten(static_cast<std::uint32_t>(x1 - x0),
                                                                static_cast<std::uint32_t>(y1 - y0));
            piece->copyRegionFrom(*in, static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                                  static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0));
            // The offsets run from the image's centre to the piece's: w = 100, x0 = 50, x1 = 100
            // gives 25. Dividing by 2.0 keeps half pixels.
            drawSeparateObject(section, *this, std::move(piece), (x1 - x0 - w) / 2.0 + x0, (y1 - y0 - h) / 2.0 + y0);
        }
    }
    endSeparateObjects(section, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
}

}  // namespace Effect
