#pragma once
// Resource::FigureList: the figures that effects and scripts draw by name: the built-in shapes (背景, 円,
// 四角形, 三角形, 五角形, 六角形, 星型, ハート) and every SVG file of "%Figure%" after them, in the order of
// their paths. A figure is drawn into a new GPU texture: filled, or as an outline kept inside the box.
// Filled once when the shared render resources are made and read-only afterwards; drawing runs on the
// video object worker thread under the drawing lock.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Media {
class ResourceBuffer;
}

namespace Resource {

class PathData;
class BuiltinPathList;

enum class FigureKind : std::uint32_t { Shape = 0, Background = 1, Square = 2, Circle = 3 };

struct FigureData {
    std::wstring name;
    const PathData* path = nullptr;  // null for an SVG file figure
    std::wstring file;               // the SVG file; empty for built-in figures
    FigureKind kind = FigureKind::Shape;

    // Draws the figure into a new width × height buffer (the scene's size for the background) in the
    // format (0: the service's pixel format); empty for a zero size or an SVG file that can not be drawn.
    // A line width of at least half the shape's inner size (and round corners off) fills the shape.
    std::unique_ptr<Media::ResourceBuffer> renderToBuffer(std::int32_t sceneWidth, std::int32_t sceneHeight,
                                                          std::int32_t width, std::int32_t height,
                                                          const float colour[4], float lineWidth, bool roundCorners,
                                                          std::uint32_t format) const;
};

class FigureList {
public:
    // The built-in entries, then the SVG files of "%Figure%".
    void load(const BuiltinPathList& paths);

    const std::vector<FigureData>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    // The value of a name (the smallest when a name occurs twice), or -1.
    std::int32_t find(const std::wstring& name) const;

    // Empty for an index outside the list.
    std::unique_ptr<Media::ResourceBuffer> createFigureImage(std::int32_t index, std::int32_t sceneWidth,
                                                             std::int32_t sceneHeight, std::int32_t width,
                                                             std::int32_t height, const float colour[4],
                                                             float lineWidth, bool roundCorners) const;
    // The filled shape as a mask (opaque black, the service's mask format).
    std::unique_ptr<Media::ResourceBuffer> renderFigure(std::int32_t index, std::int32_t sceneWidth,
                                                        std::int32_t sceneHeight, std::int32_t width,
                                                        std::int32_t height) const;

private:
    std::vector<FigureData> entries_;
    std::unordered_map<std::wstring, std::int32_t> index_;
};

}  // namespace Resource
