#include "script/ScriptDrawApi.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "effect/OutputView.h"
#include "effects/ControlMath.h"
#include "effects/ScriptPlugin.h"
#include "media/ResourceBuffer.h"
#include "media/VertexFormat.h"
#include "media/VertexList.h"
#include "render/RenderSection.h"
#include "script/LuaBoundary.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/ScriptApiSupport.h"
#include "script/ScriptVariables.h"
#include "system/Format.h"

namespace Plugin::ScriptDrawApi {

namespace {

using Lua::lua_State;
using LuaBoundary::ScriptError;
using V = Effect::OutputView;
namespace ControlMath = Effect::ControlMath;

using ScriptApiSupport::usable;

// The placement of a draw into the draw target: nothing of the object's own placement, only what the call
// gives, with the blend mode of the object's.
Render::SectionView freshPlacement(ScriptPluginInstance& instance, float alpha) {
    Render::SectionView view = Render::SectionView::initial();
    view.values[V::kAlpha] = alpha;
    view.setBlendMode(instance.getRenderVideoTarget().view.blendMode());
    return view;
}

// Draws the object's image (none for a list of colours) into the draw target through the run's resource
// output; what the script has drawn into the frame so far (drawState) stays as it is.
void drawIntoTarget(ScriptPluginInstance& instance, const Render::SectionView& view,
                    const std::shared_ptr<Media::VertexList>& list) {
    Media::ResourceBuffer* image = usable(instance.objectImage.get()) ? instance.objectImage.get() : nullptr;
    if ((!image && !list) || !usable(instance.drawTarget.get())) return;
    instance.outputToResource(view, *instance.drawTarget, image, list);
}

// Draws the image (a copy: the run keeps its own) through the object's output on a copy of the section.
void drawThroughOutput(ScriptPluginInstance& instance, Render::RenderSection& copy) {
    if (!copy.view.target) return;
    std::unique_ptr<Media::ResourceBuffer> image;
    if (usable(instance.objectImage.get())) image = instance.objectImage->clone();
    instance.outputToFrame(copy, std::move(image));
    instance.drawState = true;
}

// Reads the numbers of table element i (on the stack at the top) into values; false when it is no table.
bool elementNumbers(const LuaModule& m, lua_State* L, int element, std::vector<double>& values) {
    values.clear();
    if (m.lua_type(L, element) != Lua::LUA_TTABLE) return false;
    m.lua_pushnil(L);
    while (m.lua_next(L, element) != 0) {
        values.push_back(LuaBoundary::checkNumber(L, m.lua_gettop(L)));
        m.pop(L, 1);
    }
    return true;
}

// The numbers of the table forms as vertices. A script may give any number: a corner that is no number
// counts 0 and one past any scene is held far out, and a colour channel that is no number counts 0, so
// that no NaN or infinity reaches the drawing.
struct Builder {
    const LuaModule& m;
    lua_State* L;
    std::size_t count;
    std::size_t length;
    double width;
    double height;

    // Walks the elements; false when one is no table or has another length.
    template <typename Add>
    bool each(Add add) {
        std::vector<double> values;
        values.reserve(length);
        for (std::size_t i = 1; i <= count; ++i) {
            LuaBoundary::getIndex(L, 1, static_cast<Lua::lua_Integer>(i));
            const bool ok = elementNumbers(m, L, m.lua_gettop(L), values) && values.size() == length;
            if (ok) add(values);
            m.pop(L, 1);
            if (!ok) return false;
        }
        return true;
    }

    template <typename List>
    std::shared_ptr<Media::VertexList> vertices() {
        auto list = std::make_shared<List>();
        list->vertices.reserve(count);
        const bool ok = each([&](const std::vector<double>& v) {
            typename List::Vertex vertex{};
            vertex.x = ControlMath::heldPosition(v[0]);
            vertex.y = ControlMath::heldPosition(v[1]);
            vertex.z = ControlMath::heldPosition(v[2]);
            fill(vertex, v);
            list->vertices.push_back(vertex);
        });
        return ok ? list : nullptr;
    }

    template <typename List>
    std::shared_ptr<Media::VertexList> quads() {
        auto list = std::make_shared<List>();
        list->vertices.reserve(count * 4);
        const bool ok = each([&](const std::vector<double>& v) {
            for (std::size_t k = 0; k < 4; ++k) {
                typename List::Vertex vertex{};
                vertex.x = ControlMath::heldPosition(v[k * 3]);
                vertex.y = ControlMath::heldPosition(v[k * 3 + 1]);
                vertex.z = ControlMath::heldPosition(v[k * 3 + 2]);
                fillQuad(vertex, v, k);
                list->vertices.push_back(vertex);
            }
        });
        return ok ? list : nullptr;
    }

    static void fill(Media::XYZ_UV& out, const std::vector<double>& v) {
        out.u = static_cast<float>(v[3]);
        out.v = static_cast<float>(v[4]);
        out.alpha = 1;
    }
    static void fill(Media::XYZ_COL& out, const std::vector<double>& v) {
        out.r = ControlMath::heldFactor(v[3]);
        out.g = ControlMath::heldFactor(v[4]);
        out.b = ControlMath::heldFactor(v[5]);
        out.a = ControlMath::heldFactor(v[6]);
    }
    static void fill(Media::XYZ_UV_NORM& out, const std::vector<double>& v) {
        out.u = static_cast<float>(v[3]);
        out.v = static_cast<float>(v[4]);
        out.alpha = 1;
        out.nx = static_cast<float>(v[5]);
        out.ny = static_cast<float>(v[6]);
        out.nz = static_cast<float>(v[7]);
    }
    static void fill(Media::XYZ_COL_NORM& out, const std::vector<double>& v) {
        out.r = ControlMath::heldFactor(v[3]);
        out.g = ControlMath::heldFactor(v[4]);
        out.b = ControlMath::heldFactor(v[5]);
        out.a = ControlMath::heldFactor(v[6]);
        out.nx = static_cast<float>(v[7]);
        out.ny = static_cast<float>(v[8]);
        out.nz = static_cast<float>(v[9]);
    }
    void fillQuad(Media::XYZ_UV& out, const std::vector<double>& v, std::size_t k) const {
        out.u = static_cast<float>(v[12 + k * 2] / width);
        out.v = static_cast<float>(v[12 + k * 2 + 1] / height);
        out.alpha = 1;
    }
    void fillQuad(Media::XYZ_COL& out, const std::vector<double>& v, std::size_t k) const {
        out.r = ControlMath::heldFactor(v[12 + k * 4]);
        out.g = ControlMath::heldFactor(v[12 + k * 4 + 1]);
        out.b = ControlMath::heldFactor(v[12 + k * 4 + 2]);
        out.a = ControlMath::heldFactor(v[12 + k * 4 + 3]);
    }
    void fillQuad(Media::XYZ_UV_NORM& out, const std::vector<double>& v, std::size_t k) const {
        out.u = static_cast<float>(v[12 + k * 2] / width);
        out.v = static_cast<float>(v[12 + k * 2 + 1] / height);
        out.alpha = 1;
        out.nx = static_cast<float>(v[20 + k * 3]);
        out.ny = static_cast<float>(v[20 + k * 3 + 1]);
        out.nz = static_cast<float>(v[20 + k * 3 + 2]);
    }
    void fillQuad(Media::XYZ_COL_NORM& out, const std::vector<double>& v, std::size_t k) const {
        out.r = ControlMath::heldFactor(v[12 + k * 4]);
        out.g = ControlMath::heldFactor(v[12 + k * 4 + 1]);
        out.b = ControlMath::heldFactor(v[12 + k * 4 + 2]);
        out.a = ControlMath::heldFactor(v[12 + k * 4 + 3]);
        out.nx = static_cast<float>(v[28 + k * 3]);
        out.ny = static_cast<float>(v[28 + k * 3 + 1]);
        out.nz = static_cast<float>(v[28 + k * 3 + 2]);
    }
};

}  // namespace

// The arguments are held as the placement rows are: a place or turn that is no number counts 0, a place
// past any scene is held far out, and a zoom or opacity that is no number counts 0.
int draw(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = ScriptApiSupport::currentInstance();
    const int top = m.lua_gettop(L);
    if (!usable(instance.objectImage.get())) return 0;
    double args[8] = {0, 0, 0, 1, 1, 0, 0, 0};
    for (int i = 0; i < std::min(top, 8); ++i) args[i] = LuaBoundary::checkNumber(L, i + 1);
    if (instance.drawTarget) {
        Render::SectionView view = freshPlacement(instance, ControlMath::heldFactor(args[4]));
        auto& v = view.values;
        v[V::kPositionX] = ControlMath::heldPosition(args[0]);
        v[V::kPositionY] = ControlMath::heldPosition(args[1]);
        v[V::kPositionZ] = ControlMath::heldPosition(args[2]);
        v[V::kScaleX] = v[V::kScaleY] = v[V::kScaleZ] = ControlMath::heldFactor(args[3]);
        v[V::kRotationX] = ControlMath::heldAngle(args[5]);
        v[V::kRotationY] = ControlMath::heldAngle(args[6]);
        v[V::kRotationZ] = ControlMath::heldAngle(args[7]);
        drawIntoTarget(instance, view, nullptr);
        return 0;
    }
    // A run without a render section (a movement run) is refused by the target lookup, before the
    // placement is read back into the section it does not have.
    Render::RenderSection& section = instance.getRenderVideoTarget();
    ScriptApiSupport::readPlacement(instance);
    Render::RenderSection copy = section;
    auto& v = copy.view.values;
    v[V::kPositionX] += ControlMath::heldPosition(args[0]);
    v[V::kPositionY] += ControlMath::heldPosition(args[1]);
    v[V::kPositionZ] += ControlMath::heldPosition(args[2]);
    for (int i : {V::kScaleX, V::kScaleY, V::kScaleZ}) v[i] = ControlMath::heldFactor(v[i] * args[3]);
    v[V::kAlpha] = ControlMath::heldFactor(v[V::kAlpha] * args[4]);
    v[V::kRotationX] += ControlMath::heldAngle(args[5]);
    v[V::kRotationY] += ControlMath::heldAngle(args[6]);
    v[V::kRotationZ] += ControlMath::heldAngle(args[7]);
    drawThroughOutput(instance, copy);
    return 0;
}

namespace {

// What obj.drawpoly draws: the vertices and the opacity, or nothing (skip) when a textured form has no
// object image to take its texture from.
struct Polygon {
    std::shared_ptr<Media::VertexList> list;
    double alpha = 1;
    bool skip = false;
};

// The argument form: one quad of 12 coordinates, optional 8 texture coordinates (in pixels) and opacity.
Polygon argumentQuad(lua_State* L, int top, bool hasImage, double width, double height) {
    Polygon polygon;
    if (!hasImage) {
        polygon.skip = true;
        return polygon;
    }
    double p[12];
    for (int i = 0; i < 12; ++i) p[i] = LuaBoundary::checkNumber(L, i + 1);
    double uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    if (top >= 13)
        for (int i = 0; i < 8; ++i)
            uv[i] = std::clamp(LuaBoundary::checkNumber(L, 13 + i) / (i % 2 == 0 ? width : height), 0.0, 1.0);
    if (top >= 21) polygon.alpha = LuaBoundary::checkNumber(L, 21);
    // A corner that is no number counts 0 and one past any scene is held far out, as in the table forms.
    std::shared_ptr<Media::VertexListQuadPosUvCommon> quad = Media::VertexListQuadPosUvCommon::sharedInstance();
    for (std::size_t k = 0; k < 4; ++k) {
        Media::XYZ_UV& vertex = quad->vertices[k];
        vertex.x = ControlMath::heldPosition(p[k * 3]);
        vertex.y = ControlMath::heldPosition(p[k * 3 + 1]);
        vertex.z = ControlMath::heldPosition(p[k * 3 + 2]);
        vertex.u = static_cast<float>(uv[k * 2]);
        vertex.v = static_cast<float>(uv[k * 2 + 1]);
        vertex.alpha = 1;
        vertex.spare = 0;
    }
    polygon.list = quad;
    return polygon;
}

// One vertex per element: 5 (position, uv), 7 (position, colour), 8 (with a normal) or 10 numbers.
std::shared_ptr<Media::VertexList> vertexList(Builder& build, bool triangles) {
    switch (build.length) {
        case 5:
            return triangles ? build.vertices<Media::VertexListTrianglePosUv>()
                             : build.vertices<Media::VertexListQuadPosUv>();
        case 7:
            return triangles ? build.vertices<Media::VertexListTrianglePosColor>()
                             : build.vertices<Media::VertexListQuadPosColor>();
        case 8:
            return triangles ? build.vertices<Media::VertexListTrianglePosUvNorm>()
                             : build.vertices<Media::VertexListQuadPosUvNorm>();
        case 10:
            return triangles ? build.vertices<Media::VertexListTrianglePosColorNorm>()
                             : build.vertices<Media::VertexListQuadPosColorNorm>();
        default:
            return nullptr;
    }
}

// One quad per element: 20 (positions, uv), 28 (colours), 32 or 40 numbers (with normals).
std::shared_ptr<Media::VertexList> quadList(Builder& build) {
    switch (build.length) {
        case 20:
            return build.quads<Media::VertexListQuadPosUv>();
        case 28:
            return build.quads<Media::VertexListQuadPosColor>();
        case 32:
            return build.quads<Media::VertexListQuadPosUvNorm>();
        case 40:
            return build.quads<Media::VertexListQuadPosColorNorm>();
        default:
            return nullptr;
    }
}

// The table form: a table of vertex tables (then the vertex count per polygon and the opacity) or of quad
// tables (then the opacity); the length of the first element says which.
Polygon tablePolygon(const LuaModule& m, lua_State* L, int top, bool hasImage, double width, double height) {
    Polygon polygon;
    const std::size_t count = m.lua_objlen(L, 1);
    m.lua_rawgeti(L, 1, 1);
    const bool firstIsTable = m.lua_type(L, -1) == Lua::LUA_TTABLE;
    const std::size_t length = firstIsTable ? m.lua_objlen(L, -1) : 0;
    m.pop(L, 1);
    if (!firstIsTable) throw ScriptError("argument not table");
    Builder build{m, L, count, length, width, height};
    if (length < 20) {
        const std::int64_t n = top >= 2 ? LuaBoundary::checkInteger(L, 2) : 4;
        if (top >= 3) polygon.alpha = LuaBoundary::checkNumber(L, 3);
        if ((n != 3 && n != 4) || count % static_cast<std::size_t>(n) != 0)
            throw ScriptError(System::format("invalid vertex num (%d/%d)", count, n));  // n as given, not cut
        polygon.skip = (length == 5 || length == 8) && !hasImage;
        if (!polygon.skip) polygon.list = vertexList(build, n == 3);
    } else {
        if (top >= 2) polygon.alpha = LuaBoundary::checkNumber(L, 2);
        polygon.skip = (length == 20 || length == 32) && !hasImage;
        if (!polygon.skip) polygon.list = quadList(build);
    }
    if (!polygon.skip && !polygon.list) throw ScriptError("invalid number of argument");
    return polygon;
}

}  // namespace

int drawpoly(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = ScriptApiSupport::currentInstance();
    Render::RenderSection& section = instance.getRenderVideoTarget();
    ScriptApiSupport::readPlacement(instance);
    Render::RenderSection copy = section;
    const int top = m.lua_gettop(L);
    const Media::ResourceBuffer* image = instance.objectImage.get();
    const bool hasImage = usable(image);
    const double width = hasImage ? image->width : 1;
    const double height = hasImage ? image->height : 1;
    Polygon polygon = m.lua_type(L, 1) != Lua::LUA_TTABLE ? argumentQuad(L, top, hasImage, width, height)
                                                          : tablePolygon(m, L, top, hasImage, width, height);
    if (polygon.skip) return 0;
    if (instance.drawTarget) {
        drawIntoTarget(instance, freshPlacement(instance, ControlMath::heldFactor(polygon.alpha)), polygon.list);
        return 0;
    }
    copy.view.values[V::kAlpha] = ControlMath::heldFactor(copy.view.values[V::kAlpha] * polygon.alpha);
    copy.customVertexList = std::move(polygon.list);
    drawThroughOutput(instance, copy);
    return 0;
}

}  // namespace Plugin::ScriptDrawApi
