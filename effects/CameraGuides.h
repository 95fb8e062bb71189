#pragma once
// The edit preview's camera guides: the ground grid on Y = 0, the axes through the camera's target (or the
// focused object under the camera), and in free view the real camera's frustum. Lines are made in scene
// space, projected by the view-projection the range is drawn with, cut where they pass the near plane and
// widened on screen into quads; one guide pass puts every quad into one vertex buffer.

#include <array>
#include <cstdint>
#include <vector>

#include "media/VectorMath.h"
#include "media/VertexFormat.h"

namespace Render {
struct SectionView;
}

namespace Effect {

struct CameraParameters;

namespace CameraGuides {

struct Line {
    Media::Float4 a, b;            // scene points (w = 1)
    float width = 1;               // pixels to each side
    std::array<float, 4> color{};  // premultiplied by nothing: the shader scales by coverage
};

// The colours of the guides.
inline constexpr std::array<float, 4> kGridColor = {0.4f, 0.4f, 0.4f, 0.8f};
inline constexpr std::array<float, 4> kAxisXColor = {0.4f, 0.15f, 0.15f, 0.4f};
inline constexpr std::array<float, 4> kAxisYColor = {0.1f, 0.2f, 0.1f, 0.4f};
inline constexpr std::array<float, 4> kAxisZColor = {0.15f, 0.15f, 0.4f, 0.4f};
inline constexpr std::array<float, 4> kFrustumColor = {1, 1, 1, 0.8f};

// The grid of range R and step S: for v = −R, −R + S, … up to R a line along Z at x = v and one along X at
// z = v. No grid for a step of 0 or less, a step or range that is not finite, or a negative range; a grid of
// more than kMaxGridLines lines a direction is not drawn either (it would cover the frame in lines).
inline constexpr std::int64_t kMaxGridLines = 100000;
void addGrid(std::vector<Line>& lines, float step, float range);
// Three axis lines through a point, width 1.5.
void addAxes(std::vector<Line>& lines, const Media::Float4& through);
// The real camera of a free view: eye to target, the image-plane rectangle at the focal distance and the
// lines from the eye to its corners. corners receives the rectangle in scene space (c0 … c3).
void addFrustum(std::vector<Line>& lines, const CameraParameters& camera, float width, float height,
                std::array<Media::Float4, 4>& corners);

// The quad of one line under a view-projection for a W × H frame, in strip order (p0 − offset, p0 + offset,
// p1 − offset, p1 + offset); a point behind the near plane is moved along the line to where it crosses the
// plane. False when the whole line lies behind the near plane or has no length on screen.
bool lineQuad(const Line& line, const Media::Matrix4& viewProjection, float width, float height,
              std::array<Media::XYZ_UV, 4>& out);

// The triangle list (six vertices a quad) of lines grouped by colour: each group is one draw.
struct Batch {
    std::vector<Media::XYZ_UV> vertices;
    struct Group {
        std::array<float, 4> color;
        std::uint32_t first, count;
    };
    std::vector<Group> groups;
};
// The focused object under a camera gives the axes their point: its position (the object composite's when
// it is inside one), carried by its group's placement when it is under one. Nothing without a camera.
void markFocusedObject(const Render::SectionView& view, const Media::Float4& position);

Batch buildBatch(const std::vector<Line>& lines, const Media::Matrix4& viewProjection, float width, float height);

}  // namespace CameraGuides
}  // namespace Effect
