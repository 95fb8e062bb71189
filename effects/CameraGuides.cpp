/*
 * Collects guide lines as scene-space segments, turns them into triangles on the CPU and draws
 * them into the section's target frame. drawGuides runs the whole path: addGrid, addAxes and
 * addFrustum supply lines, buildBatch projects and widens them through lineQuad, and each run of
 * one colour becomes one draw. The corners that addFrustum fills are reused by drawFrustumFaces,
 * so the lines must be built first. guideTarget_ links separate calls: markFocusedObject sets it
 * on the camera control, and a w of 1 tells drawGuides that there is a point to draw axes through.
 */
#include "effects/CameraGuides.h"

#include <algorithm>
#include <cmath>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/ViewOptions.h"
#include "effectShaders.h"
#include "effects/CameraControl.h"
#include "effects/ObjectComposite.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/VertexBufferCommon.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/RasterizerStateList.h"
#include "platform/gpu/DeviceContext.h"
#include "platform/gpu/PassProfile.h"
#include "render/ControlMatrices.h"
#include "render/RenderSection.h"
#include "system/Exception.h"

namespace Effect {

namespace CameraGuides {

void addGrid(std::vector<Line>& lines, float step, float range) {
    if (!std::isfinite(step) || !std::isfinite(range) || !(step > 0) || range < 0) return;
    // Counted in double so that 2 × range cannot overflow, and tested against the cap before the
    // cast to an integer. Range 10 and step 2.5 give floor(8) + 1 = 9 positions, −10 to 10; with
    // step 3 it is floor(6.67) + 1 = 7 and the last line lies at 8, short of the far edge.
    const double count = std::floor(2.0 * range / step) + 1;
    if (count > static_cast<double>(kMaxGridLines)) return;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(count); ++i) {
        // Computed from the index rather than by adding up steps, so rounding errors do not build
        // up across a large grid.
        const float v = -range + static_cast<float>(i) * step;
        lines.push_back({{v, 0, -range, 1}, {v, 0, range, 1}, 1, kGridColor});
        lines.push_back({{-range, 0, v, 1}, {range, 0, v, 1}, 1, kGridColor});
    }
}

// Each axis takes two coordinates from the point and spans a million units to either side of zero
// along the third; lineQuad later cuts what lies behind the near plane.
void addAxes(std::vector<Line>& lines, const Media::Float4& t) {
    constexpr float kFar = 1000000;
    lines.push_back({{-kFar, t.y, t.z, 1}, {kFar, t.y, t.z, 1}, 1.5f, kAxisXColor});
    lines.push_back({{t.x, t.y, -kFar, 1}, {t.x, t.y, kFar, 1}, 1.5f, kAxisZColor});
    lines.push_back({{t.x, -kFar, t.z, 1}, {t.x, kFar, t.z, 1}, 1.5f, kAxisYColor});
}

void addFrustum(std::vector<Line>& lines, const CameraParameters& camera, float width, float height,
                std::array<Media::Float4, 4>& corners) {
    // The rectangle is laid out in camera space at depth d, and the inverse view matrix carries it
    // into the scene. A 1920 × 1080 frame with focal distance 1024 starts from the corner (−960,
    // −540, 1024), so one pixel counts as one scene unit there.
    const Media::Matrix4 inverse = Media::invertMatrix(CameraControl::viewMatrix(camera));
    const float w = width / 2, h = height / 2, d = camera.focalDistance;
    const Media::Float4 local[4] = {{-w, -h, d, 1}, {w, -h, d, 1}, {w, h, d, 1}, {-w, h, d, 1}};
    for (std::size_t i = 0; i < 4; ++i) corners[i] = Media::transformVector4(local[i], inverse);
    const Media::Float4 eye{camera.eye.x, camera.eye.y, camera.eye.z, 1};
    const Media::Float4 target{camera.target.x, camera.target.y, camera.target.z, 1};
    lines.push_back({eye, target, 1.5f, kFrustumColor});
    for (std::size_t i = 0; i < 4; ++i) lines.push_back({corners[i], corners[(i + 1) % 4], 1, kFrustumColor});
    for (std::size_t i = 0; i < 4; ++i) lines.push_back({eye, corners[i], 1.5f, kFrustumColor});
}

bool lineQuad(const Line& line, const Media::Matrix4& viewProjection, float width, float height,
              std::array<Media::XYZ_UV, 4>& out) {
    Media::Float4 p0 = Media::transformVector4(line.a, viewProjection);
    Media::Float4 p1 = Media::transformVector4(line.b, viewProjection);
    // In front of the near plane exactly where w − z > 0 (w / z − 1 > 0 for the camera's positive z);
    // the difference is linear along the line, so its zero is where the line crosses the plane.
    const float f0 = p0.w - p0.z, f1 = p1.w - p1.z;
    // Written as !(f > 0) so that a NaN counts as behind the plane; one that gets past this test
    // makes the length NaN and the line is dropped there.
    if (!(f0 > 0) && !(f1 > 0)) return false;
    if (!(f0 > 0) || !(f1 > 0)) {
        // With f0 = 3 and f1 = −1, t = 3 / 4: the cut lies three quarters of the way from p0 to p1
        // and replaces p1. This must come before the division by w, since a negative w would
        // mirror the point on screen.
        const float t = f0 / (f0 - f1);
        const Media::Float4 cut{p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t, p0.z + (p1.z - p0.z) * t,
                                p0.w + (p1.w - p0.w) * t};
        (f0 > 0 ? p1 : p0) = cut;
    }
    const float x0 = p0.x / p0.w, y0 = p0.y / p0.w, z0 = p0.z / p0.w;
    const float x1 = p1.x / p1.w, y1 = p1.y / p1.w, z1 = p1.z / p1.w;
    const float hw = width / 2, hh = height / 2;
    // The direction is measured in pixels because normalised coordinates are stretched by the
    // frame's aspect, and an offset taken there would not stand at right angles to the line.
    const float dx = (x1 - x0) * hw, dy = (y1 - y0) * hh;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0) || !std::isfinite(length)) return false;
    // The perpendicular (−dy, dx) is scaled to line.width pixels, then divided back to normalised
    // units. A line running left to right with width 1.5 in a frame 1080 high gets ox = 0 and oy =
    // 1.5 / 540 ≈ 0.0028, so the quad is 3 pixels thick.
    const float ox = -dy / length * line.width / hw, oy = dx / length * line.width / hh;
    out[0] = {x0 - ox, y0 - oy, z0, 0, 0, 1, 0};
    out[1] = {x0 + ox, y0 + oy, z0, 0, 1, 1, 0};
    out[2] = {x1 - ox, y1 - oy, z1, 1, 0, 1, 0};
    out[3] = {x1 + ox, y1 + oy, z1, 1, 1, 1, 0};
    return true;
}

Batch buildBatch(const std::vector<Line>& lines, const Media::Matrix4& viewProjection, float width, float height) {
    Batch batch;
    batch.vertices.reserve(lines.size() * 6);
    std::array<Media::XYZ_UV, 4> q;
    for (const Line& line : lines) {
        if (!lineQuad(line, viewProjection, width, height, q)) continue;
        const auto first = static_cast<std::uint32_t>(batch.vertices.size());
        // A group opens only once lineQuad has accepted a line, so none is empty. Only neighbours
        // are merged: a colour that comes back later starts a new group, which keeps the drawing
        // order.
        if (batch.groups.empty() || batch.groups.back().color != line.color)
            batch.groups.push_back({line.color, first, 0});
        // Splits the strip-ordered quad into triangles 0-1-2 and 2-1-3, which share the edge 1-2.
        // Eighteen visible grid lines give 108 vertices, and the next colour's group starts at
        // first = 108.
        for (int i : {0, 1, 2, 2, 1, 3}) batch.vertices.push_back(q[static_cast<std::size_t>(i)]);
        batch.groups.back().count += 6;
    }
    return batch;
}

void markFocusedObject(const Render::SectionView& view, const Media::Float4& position) {
    const std::shared_ptr<Edit::Object> camera = view.cameraObject();
    if (!camera || camera->effects.empty()) return;
    // Only the camera object's first effect is looked at; if it is not a CameraControl, the guide
    // target stays as it was.
    auto* control = dynamic_cast<CameraControl*>(camera->effects.front().get());
    if (!control) return;
    Media::Float4 point{position.x, position.y, position.z, 1};
    // An object inside a composite stands in the composite's flat image; the camera sees the composite.
    if (const std::shared_ptr<Edit::Object> composite = view.compositeObject();
        composite && !composite->effects.empty()) {
        if (const auto* gathered = dynamic_cast<const ObjectComposite*>(composite->effects.front().get()))
            point = {gathered->position[0], gathered->position[1], gathered->position[2], 1};
    }
    // This follows the composite step so that a composite's position is carried by the group as
    // well.
    if (const std::shared_ptr<Edit::Object> group = view.groupObject(); group && !group->effects.empty()) {
        if (const auto* matrices = dynamic_cast<const Render::GroupMatrices*>(group->effects.front().get()))
            point = Media::transformVector4(point, matrices->groupPlacement());
    }
    // drawGuides draws axes only when w is exactly 1, so it is set again after a transform that
    // may have changed it.
    point.w = 1;
    control->setGuideTarget(point);
}

}  // namespace CameraGuides

namespace {

constexpr const char* kGuidePlace = "Effect::CameraControl::controlVideo";
constexpr std::size_t kOverBlend = 0;
constexpr std::size_t kSolidRasterizer = 0;
constexpr std::uint32_t kColourCameraVertexShader = 4;
constexpr std::uint32_t kColourDepthPixelShader = 38;

Media::Matrix4 transposed(const Media::Matrix4& m) {
    Media::Matrix4 t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t.m[i][j] = m.m[j][i];
    return t;
}

// The frustum's four faces as filled triangles through the coloured 3-D program: the three faces in
// black at 0.3, the one on the image's lower edge in white.
void drawFrustumFaces(Media::RenderBuffer& frame, const Media::Float4& eye, const std::array<Media::Float4, 4>& c,
                      const Media::Matrix4& viewProjection,
                      const std::array<std::shared_ptr<Platform::Gpu::UnorderedAccessView>, 3>& views) {
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    if (!list) throw System::Exception::fromMessage(kGuidePlace, "shaders not created.", nullptr);
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Platform::Gpu::DeviceContext& context = *d3d.context;
    Media::ConstantBuffer<Shader::BuiltinShaderList::Constant> block;
    block.data = {};
    // The matrix enters the block with rows and columns swapped; HLSL by default reads constant
    // matrices column by column.
    const Media::Matrix4 p = transposed(viewProjection);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) block.data.projection[i][j] = p.m[i][j];
    block.data.alpha = 1;
    block.data.blend = 0;
    block.create();
    block.update();
    context.setConstantBuffers(Platform::Gpu::ShaderStage::Vertex, 0, 1, &block.buffer);
    context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &block.buffer);
    d3d.setRenderTargetAndUnorderedAccessViews(frame, 3, views.data());
    list->vertexShader(kColourCameraVertexShader).bind();
    Media::PixelShader& faces = list->pixelShader(kColourDepthPixelShader);
    d3d.bindPixelShader(&faces, faces.shader);
    const std::array<float, 4> dark = {0, 0, 0, 0.3f}, light = {1, 1, 1, 0.3f};
    auto triangle = [&](const Media::Float4& a, const Media::Float4& b, const std::array<float, 4>& col) {
        const Media::XYZ_COL v[3] = {{eye.x, eye.y, eye.z, col[0], col[1], col[2], col[3]},
                                     {a.x, a.y, a.z, col[0], col[1], col[2], col[3]},
                                     {b.x, b.y, b.z, col[0], col[1], col[2], col[3]}};
        d3d.drawTriangleStrip(v);
    };
    triangle(c[0], c[1], dark);
    triangle(c[1], c[2], dark);
    triangle(c[3], c[0], dark);
    triangle(c[2], c[3], light);
}

}  // namespace

std::shared_ptr<CameraControl::CommonResource> CameraControl::makeCommonResource() {
    // A registry made without the GPU (declaration tests, tools) keeps the class without shaders.
    if (!Media::Direct3DService::instance()) return nullptr;
    auto shared = std::make_shared<CommonResource>();
    const Platform::Gpu::EmbeddedShader* code =
        effectShaders.find(Platform::Gpu::ShaderStage::Pixel, "CameraGuides.hlsl");
    if (!code)
        throw System::Exception::fromMessage("Effect::CameraControl::createResource", "shader not embedded.", nullptr);
    shared->guide.loadFromMemory(code->data(), code->size());
    shared->constants.create();
    return shared;
}

void CameraControl::drawGuides(Render::RenderSection& section) {
    Media::RenderBuffer* frame = section.view.target;
    if (!frame || !frame->texture) return;
    const bool grid = Edit::ViewOptions::instance().cameraGrid.load() != 0;
    const bool focus =
        section.scene && section.currentObject && section.scene->getFocusObject() == section.currentObject;
    // When the camera object itself has the focus, its own target replaces the point
    // markFocusedObject may have left; otherwise the earlier value stands.
    if (focus) guideTarget_ = {parameters_.target.x, parameters_.target.y, parameters_.target.z, 1};
    const float w = static_cast<float>(frame->width), h = static_cast<float>(frame->height);

    std::vector<CameraGuides::Line> lines;
    if (grid && section.scene) CameraGuides::addGrid(lines, section.scene->gridStep, section.scene->gridRange);
    if (guideTarget_.w == 1) CameraGuides::addAxes(lines, guideTarget_);
    std::array<Media::Float4, 4> corners{};
    if (freeView_) CameraGuides::addFrustum(lines, parameters_, w, h, corners);
    // Free view adds nine lines whatever the camera, so leaving here never skips the frustum
    // faces.
    if (lines.empty()) return;

    CommonResource* shared = commonResource();
    Shader::BuiltinShaderList* list = Shader::BuiltinShaderList::current();
    if (!shared || !list) throw System::Exception::fromMessage(kGuidePlace, "shaders not created.", nullptr);
    Media::Direct3DService& d3d = Media::Direct3DService::Get();
    Platform::Gpu::DeviceContext& context = *d3d.context;
    const Platform::Gpu::PassScope scope(context, "camera guides");
    const std::array<std::shared_ptr<Platform::Gpu::UnorderedAccessView>, 3> views = {
        frame->getDepthBuffer()->createUnorderedAccessView(),
        frame->getTransparentBuffer()->createUnorderedAccessView(),
        frame->getTransparentDepthBuffer()->createUnorderedAccessView()};

    // One vertex buffer for the whole pass; one draw for each run of one colour.
    const CameraGuides::Batch batch = CameraGuides::buildBatch(lines, viewProjection_, w, h);
    // Lines can exist and still all be dropped by lineQuad; Direct3D cannot create a buffer of
    // zero bytes, so the line draws are skipped then.
    if (!batch.vertices.empty()) {
        Media::VertexBufferCommon buffer(static_cast<std::uint32_t>(batch.vertices.size()),
                                         static_cast<std::uint32_t>(Platform::Gpu::PrimitiveTopology::TriangleList),
                                         sizeof(Media::XYZ_UV));
        buffer.create(batch.vertices.data(), buffer.count, buffer.stride);
        d3d.setRenderTargetAndUnorderedAccessViews(*frame, 3, views.data());
        list->quadPositionUvShader.bind();
        d3d.bindPixelShader(&shared->guide, shared->guide.shader);
        context.setConstantBuffers(Platform::Gpu::ShaderStage::Pixel, 0, 1, &shared->constants.buffer);
        d3d.bindBlendState(d3d.blendStates->get(kOverBlend), nullptr);
        d3d.bindRasterizerState(d3d.rasterizerStates->get(kSolidRasterizer));
        context.setPrimitiveTopology(Platform::Gpu::PrimitiveTopology::TriangleList);
        const std::uint32_t stride = buffer.stride, offset = 0;
        context.setVertexBuffers(0, 1, &buffer.buffer, &stride, &offset);
        for (const auto& group : batch.groups) {
            // Only the colour differs between groups, so the constants are refilled before each
            // draw while the vertex buffer stays bound.
            std::copy(group.color.begin(), group.color.end(), shared->constants.data.color);
            shared->constants.update();
            context.draw(group.count, group.first);
        }
    }
    if (freeView_) {
        const Media::Float4 eye{parameters_.eye.x, parameters_.eye.y, parameters_.eye.z, 1};
        drawFrustumFaces(*frame, eye, corners, viewProjection_, views);
    }
    const std::array<std::shared_ptr<Platform::Gpu::UnorderedAccessView>, 3> none{};
    // Unbinds the three views, which sit at slots 1 to 3 behind the render target in slot 0.
    // Direct3D 11 does not let a shader read a resource that is still bound for output, so a later
    // pass could not sample these buffers otherwise.
    context.setRenderTargetsAndUnorderedAccessViews(0, nullptr, 1, 3, none.data());
}

}  // namespace Effect
