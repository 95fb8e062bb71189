#include "render/RenderSection.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectBase.h"
#include "media/Direct3DService.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "platform/gpu/DeviceContext.h"
#include "platform/gpu/PassProfile.h"
#include "render/ControlMatrices.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Render {

using Effect::EffectBase;
using Media::Matrix4;

bool hasEffectName(const EffectBase& effect, const wchar_t* name) {
    return effect.name == name || std::wcscmp(effect.name, name) == 0;
}

namespace {

constexpr float kDegree = 0.017453292f;

EffectBase* firstEffect(const Edit::Object& object) {
    return object.effects.empty() ? nullptr : object.effects.front().get();
}

bool fitsMedia(std::uint8_t media, std::uint8_t wanted) { return media == wanted || media == EffectBase::kVideoAudio; }

// The object a layer shows at a frame for a medium: none on a hidden layer or when no object whose first
// effect has that medium covers the frame.
std::shared_ptr<Edit::Object> layerObjectAt(const Edit::Scene& scene, std::int32_t layer, std::int32_t frame,
                                            std::uint8_t media) {
    const Edit::LayerLane& lane = scene.getLayerLane(layer);
    if (lane.layer && lane.layer->hide) return nullptr;
    std::shared_ptr<Edit::Object> object = lane.findObject(frame);
    if (!object) return nullptr;
    const EffectBase* first = firstEffect(*object);
    if (!first || !fitsMedia(first->media, media)) return nullptr;
    return object;
}

template <typename T>
const T* controlOf(const std::shared_ptr<Edit::Object>& object) {
    if (!object) return nullptr;
    return dynamic_cast<const T*>(firstEffect(*object));
}

template <typename T>
T* mutableControlOf(const Edit::Object& object) {
    return dynamic_cast<T*>(firstEffect(object));
}

Matrix4 rotationMatrix(const std::array<float, 4>& q) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Matrix4 r = Matrix4::identity();
    r.m[0][0] = 1 - 2 * y * y - 2 * z * z;
    r.m[0][1] = 2 * x * y + 2 * z * w;
    r.m[0][2] = 2 * x * z - 2 * y * w;
    r.m[1][0] = 2 * x * y - 2 * z * w;
    r.m[1][1] = 1 - 2 * x * x - 2 * z * z;
    r.m[1][2] = 2 * y * z + 2 * x * w;
    r.m[2][0] = 2 * x * z + 2 * y * w;
    r.m[2][1] = 2 * y * z - 2 * x * w;
    r.m[2][2] = 1 - 2 * x * x - 2 * y * y;
    return r;
}

std::array<float, 4> hamilton(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return {
        a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

std::array<float, 4> axisAngle(int axis, float degrees) {
    const float half = degrees * kDegree / 2;
    std::array<float, 4> q = {0, 0, 0, std::cos(half)};
    q[axis] = std::sin(half);
    return q;
}

const Matrix4& identityMatrix() {
    static const Matrix4 identity = Matrix4::identity();
    return identity;
}

const Matrix4& cameraV(const SectionView& view) {
    const auto* camera = controlOf<CameraMatrices>(view.cameraObject());
    return camera ? camera->cameraViewProjection() : identityMatrix();
}

}  // namespace

SectionView SectionView::initial() {
    SectionView view;
    view.values[kScaleX] = view.values[kScaleY] = view.values[kScaleZ] = 1.0f;
    view.values[kQuaternionW] = 1.0f;
    view.values[kAlpha] = 1.0f;
    view.values[kShininess] = 0.7f;
    view.setBlendMode(0);
    return view;
}

// ---- Times and lists ----

void RenderSection::setObjectTime(SectionTime& out, const Edit::Object& object, std::int32_t atFrame, double atTime) {
    out = object.getSectionTime(atFrame, atTime);
}

void RenderSection::setCurrentObject(const std::shared_ptr<Edit::Object>& object) {
    currentObject = object;
    if (object) {
        this->object = object->getObjectFrames();
        setObjectTime(sectionTime, *object, frame, time);
    } else {
        this->object = {};
        sectionTime = {};
    }
}

template <typename F>
void RenderSection::forEachListed(F&& f) {
    if (!filterObjects) return;
    const std::shared_ptr<Edit::Object> entry = currentObject;
    // A copy: an effect may replace the list while it runs.
    const std::shared_ptr<ObjectList> list = filterObjects;
    for (const std::shared_ptr<Edit::Object>& listed : *list) {
        setCurrentObject(listed);
        if (!f(*listed)) break;
    }
    setCurrentObject(entry);
}

namespace {

// The profile's name for an effect's work: what it does and the effect's name (made only while profiling).
std::string passKind(const char* what, const EffectBase& effect) {
    if (!Platform::Gpu::PassProfile::enabled()) return {};
    return std::string(what) + " " + System::wideToUtf8(effect.name);
}

}  // namespace

template <typename F>
void RenderSection::forEachVideoFilterAfter(const EffectBase* start, F&& f) {
    bool pending = start != nullptr;
    forEachListed([&](Edit::Object& listed) {
        for (const auto& effect : listed.effects) {
            if (pending) {
                if (effect.get() == start) pending = false;
                continue;
            }
            if (effect->disable || effect->kind != EffectBase::kFilter || !fitsMedia(effect->media, kVideo)) continue;
            activeEffect = effect.get();
            if (!f(*effect)) return false;
        }
        return true;
    });
}

void RenderSection::collectFilterObjects(std::uint8_t media) {
    auto list = std::make_shared<ObjectList>();
    list->push_back(currentObject);
    if (!filterObjectMode && scene) {
        for (std::int32_t l = layer() + 1; l <= scene->lastUsedLayer; ++l) {
            std::shared_ptr<Edit::Object> below = layerObjectAt(*scene, l, frame, media);
            if (!below) continue;
            const EffectBase* first = firstEffect(*below);
            if (first->kind != EffectBase::kFilter) break;
            list->push_back(std::move(below));
        }
    }
    filterObjects = std::move(list);
}

void RenderSection::applyGroupControl() {
    const std::shared_ptr<Edit::Object> group = view.groupObject();
    if (!group || !filterObjects || !scene) return;
    if (group->effects.size() > 1) filterObjects->push_back(group);
    const auto* record = controlOf<GroupMatrices>(group);
    std::int32_t enclosing = record ? record->enclosingGroupLayer() : -1;
    while (enclosing != -1) {
        std::shared_ptr<Edit::Object> outer = layerObjectAt(*scene, enclosing, frame, kVideo);
        if (!outer) break;
        const EffectBase* first = firstEffect(*outer);
        bool usable;
        if (first->kind == EffectBase::kFilter) {
            usable = false;
            for (const auto& e : outer->effects) usable = usable || !e->disable;
        } else {
            usable = !first->disable && (first->kind == EffectBase::kInput || first->kind == EffectBase::kControl);
        }
        if (!usable || !hasEffectName(*first, EffectNames::kGroupControl)) break;
        if (outer->effects.size() > 1) filterObjects->push_back(outer);
        const auto* outerRecord = controlOf<GroupMatrices>(outer);
        const std::int32_t next = outerRecord ? outerRecord->enclosingGroupLayer() : -1;
        // The chain only climbs: a record that does not point above its own layer ends it.
        if (next == -1 || next >= outer->layer) break;
        enclosing = next;
    }
}

void RenderSection::preInputVideo() {
    forEachListed([&](Edit::Object& listed) {
        for (const auto& effect : listed.effects) {
            if (effect->disable) continue;
            if (effect->kind == EffectBase::kInput || effect->kind == EffectBase::kFilter) {
                activeEffect = effect.get();
                effect->preInputVideo(*this);
            }
        }
        return true;
    });
}

std::unique_ptr<Media::ResourceBuffer> RenderSection::filterVideo(std::unique_ptr<Media::ResourceBuffer> image,
                                                                  const EffectBase* start) {
    if (!filterObjects) return image;
    forEachVideoFilterAfter(start, [&](EffectBase& effect) {
        std::unique_ptr<Media::ResourceBuffer> out;
        const Platform::Gpu::PassScope scope(*Media::Direct3DService::Get().context,
                                             passKind("filter", effect).c_str());
        effect.filterVideo(out, *this, std::move(image));
        image = std::move(out);
        return image != nullptr;
    });
    return image;
}

std::unique_ptr<Media::ResourceBuffer> RenderSection::filterBuffer(std::unique_ptr<Media::ResourceBuffer> image,
                                                                   const EffectBase* start,
                                                                   RenderSection* parentSection) {
    Anchor::AnchorList* const savedAnchors = anchorList;
    RenderSection* const savedParent = parent;
    // Only the first copy of an object drawn several times makes anchors.
    if (individualIndex != 0) anchorList = nullptr;
    if (!parent) parent = parentSection;
    image = filterVideo(std::move(image), start);
    if (anchorList && image) collectFilterAnchors(image->width, image->height, start);
    anchorList = savedAnchors;
    parent = savedParent;
    if (parentSection && fixedSize) parentSection->fixedSize = 1;
    return image;
}

void RenderSection::collectFilterAnchors(std::uint32_t width, std::uint32_t height, const EffectBase* start) {
    if (!anchorList) return;
    forEachVideoFilterAfter(start, [&](EffectBase& effect) {
        effect.createAnchor(*this, width, height);
        return true;
    });
}

void RenderSection::collectMediaAnchors(std::uint8_t media, std::uint32_t width, std::uint32_t height) {
    if (!anchorList) return;
    forEachListed([&](Edit::Object& listed) {
        for (const auto& effect : listed.effects) {
            if (!effect->disable && effect->kind == EffectBase::kFilter && effect->media == media) {
                activeEffect = effect.get();
                effect->createAnchor(*this, width, height);
            }
        }
        return true;
    });
}

void RenderSection::controlVideoFilters() {
    forEachListed([&](Edit::Object& listed) {
        for (const auto& effect : listed.effects) {
            if (!effect->disable && effect->kind == EffectBase::kFilter) {
                activeEffect = effect.get();
                effect->controlVideo(*this);
            }
        }
        return true;
    });
}

namespace {

// The drawn object's output effect (its second effect). An object without one cannot be drawn.
EffectBase& outputEffectOf(const Edit::Object& object) {
    if (object.effects.size() < 2 || object.effects[1]->kind != EffectBase::kOutput)
        throw std::runtime_error("Render::RenderSection: the object has no output effect.");
    return *object.effects[1];
}

bool isPartFilterObject(const std::shared_ptr<Edit::Object>& object) {
    const EffectBase* first = object ? firstEffect(*object) : nullptr;
    return first && first->kind == EffectBase::kControl && hasEffectName(*first, EffectNames::kPartFilter);
}

}  // namespace

void RenderSection::outputVideo(Media::RenderBuffer& target, std::unique_ptr<Media::ResourceBuffer>&& image) {
    if ((!image && !customVertexList) || !filterObjects || filterObjects->empty() || isPartFilterObject(currentObject))
        return;
    const std::shared_ptr<Edit::Object> entry = currentObject;
    const std::shared_ptr<Edit::Object> drawn = filterObjects->front();
    setCurrentObject(drawn);
    EffectBase& output = outputEffectOf(*drawn);
    activeEffect = &output;
    output.outputVideo(*this, target, std::move(image));
    setCurrentObject(entry);
}

void RenderSection::collectOutputAnchors(std::uint32_t width, std::uint32_t height) {
    if (!anchorList || !filterObjects || filterObjects->empty() || isPartFilterObject(currentObject)) return;
    const std::shared_ptr<Edit::Object> entry = currentObject;
    const std::shared_ptr<Edit::Object> drawn = filterObjects->front();
    setCurrentObject(drawn);
    EffectBase& output = outputEffectOf(*drawn);
    activeEffect = &output;
    output.createAnchor(*this, width, height);
    setCurrentObject(entry);
}

void RenderSection::getOutputView(Effect::OutputView& out) {
    EffectBase* first = currentObject ? firstEffect(*currentObject) : nullptr;
    if (first && first->kind == EffectBase::kControl) {
        first->getOutputView(out, *this);
        return;
    }
    if (!filterObjects || filterObjects->empty())
        throw std::runtime_error("Render::RenderSection::getOutputView: no object list.");
    const std::shared_ptr<Edit::Object> drawn = filterObjects->front();
    if (drawn == currentObject) {
        outputEffectOf(*drawn).getOutputView(out, *this);
        return;
    }
    const std::shared_ptr<Edit::Object> entry = currentObject;
    setCurrentObject(drawn);
    outputEffectOf(*drawn).getOutputView(out, *this);
    setCurrentObject(entry);
}

void RenderSection::setLayerMatrix() {
    static const Edit::Layer emptyLayer;
    const Edit::Layer* settings = &emptyLayer;
    if (scene && layer() >= 0 && layer() < scene->getLaneCount() && scene->getLayerLane(layer()).layer)
        settings = scene->getLayerLane(layer()).layer.get();
    if (settings->x == 0 && settings->y == 0) {
        view.setLayerMatrix(nullptr);
        return;
    }
    auto matrix = std::make_shared<Media::LayerMatrix>();
    const float width = scene ? static_cast<float>(scene->width) : 1.0f;
    const float height = scene ? static_cast<float>(scene->height) : 1.0f;
    matrix->matrix.m[3][0] = 2.0f * static_cast<float>(settings->x) / width;
    matrix->matrix.m[3][1] = -2.0f * static_cast<float>(settings->y) / height;
    matrix->x = settings->x;
    matrix->y = settings->y;
    view.setLayerMatrix(std::move(matrix));
}

void RenderSection::collectObjectOptions() {
    if (!filterObjects) return;
    for (const auto& listed : *filterObjects) {
        for (const auto& effect : listed->effects) {
            if (effect->objectOption && !effect->disable && hasEffectName(*effect, EffectNames::kExtendedColor))
                extendedColor = 1;
        }
    }
}

void RenderSection::renderObject(std::unique_ptr<Media::ResourceBuffer>& previousImage) {
    if (!currentObject) return;
    if (currentObject->clipping) view.setCameraObject(nullptr);
    collectObjectOptions();
    EffectBase* first = firstEffect(*currentObject);
    if (!first) return;
    std::unique_ptr<Media::ResourceBuffer> image;
    activeEffect = first;
    {
        const Platform::Gpu::PassScope scope(*Media::Direct3DService::Get().context, passKind("input", *first).c_str());
        first->inputVideo(image, *this);
    }
    if (!image) return;
    previousImage.reset();
    image = filterVideo(std::move(image));
    if (!image) return;
    const std::uint32_t width = image->width, height = image->height;
    if (view.target) {
        const Platform::Gpu::PassScope scope(*Media::Direct3DService::Get().context, "object draw");
        outputVideo(*view.target, std::move(image));
    }
    if (!anchorsDone) {
        collectFilterAnchors(width, height);
        collectOutputAnchors(width, height);
    }
    // What the output left with us is the final image of the object.
    previousImage = std::move(image);
}

// ---- View matrices ----

std::array<float, 4> RenderSection::getRotationQuaternion(const SectionView& view) {
    const auto& v = view.values;
    std::array<float, 4> n = {v[SectionView::kQuaternionX], v[SectionView::kQuaternionY], v[SectionView::kQuaternionZ],
                              v[SectionView::kQuaternionW]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + n[3] * n[3]);
    if (length > 0.0f) {
        for (float& c : n) c /= length;
    }
    std::array<float, 4> q = hamilton(n, axisAngle(0, v[SectionView::kRotationX]));
    q = hamilton(q, axisAngle(1, v[SectionView::kRotationY]));
    return hamilton(q, axisAngle(2, v[SectionView::kRotationZ]));
}

Matrix4 RenderSection::getScaleRotationMatrix(const SectionView& view) {
    const auto& v = view.values;
    return Media::multiplyMatrix(
        Matrix4::scaling(v[SectionView::kScaleX], v[SectionView::kScaleY], v[SectionView::kScaleZ]),
        rotationMatrix(getRotationQuaternion(view)));
}

Matrix4 RenderSection::getObjectMatrix(const SectionView& view) {
    const auto& v = view.values;
    Matrix4 m = Matrix4::translation(-v[SectionView::kCenterX], -v[SectionView::kCenterY], -v[SectionView::kCenterZ]);
    m = Media::multiplyMatrix(m, getScaleRotationMatrix(view));
    return Media::multiplyMatrix(
        m, Matrix4::translation(v[SectionView::kPositionX], v[SectionView::kPositionY], v[SectionView::kPositionZ]));
}

Matrix4 RenderSection::getScreenMatrix(const SectionView& view, std::uint32_t width, std::uint32_t height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float x = view.values[SectionView::kPositionX], y = view.values[SectionView::kPositionY];
    Matrix4 p;
    p.m[0][0] = 2048.0f / w;
    p.m[1][1] = -2048.0f / h;
    p.m[2][3] = 1.0f;
    p.m[3][2] = 51.2f;
    Matrix4 m = Media::multiplyMatrix(Matrix4::translation(-x, -y, 1024.0f), p);
    return Media::multiplyMatrix(m, Matrix4::translation(2.0f * x / w, -2.0f * y / h, 0.0f));
}

Matrix4 RenderSection::getGroupMatrix(const SectionView& view) {
    const Matrix4 object = getObjectMatrix(view);
    if (const auto composite = view.compositeObject()) {
        const auto* c = controlOf<CompositeMatrices>(composite);
        return c ? Media::multiplyMatrix(object, c->compositePlacement()) : object;
    }
    if (const auto group = view.groupObject()) {
        const auto* g = controlOf<GroupMatrices>(group);
        return g ? Media::multiplyMatrix(object, g->groupPlacement()) : object;
    }
    return object;
}

Matrix4 RenderSection::getCameraMatrix(const SectionView& view) {
    if (view.cameraObject()) return cameraV(view);
    Matrix4 projection;
    if (const auto group = view.groupObject()) {
        const auto* g = controlOf<GroupMatrices>(group);
        projection = g ? g->groupProjection() : identityMatrix();
    } else if (const auto composite = view.compositeObject()) {
        const auto* c = controlOf<CompositeMatrices>(composite);
        projection = c ? c->compositeProjection() : identityMatrix();
    } else {
        if (!view.target) throw std::runtime_error("Render::RenderSection::getCameraMatrix: no target.");
        projection = getScreenMatrix(view, view.target->width, view.target->height);
    }
    if (const auto layerMatrix = view.layerMatrix())
        projection = Media::multiplyMatrix(projection, layerMatrix->matrix);
    return projection;
}

Matrix4 RenderSection::getWorldMatrix(const SectionView& view) {
    const bool camera = view.cameraObject() != nullptr;
    if (const auto composite = view.compositeObject()) {
        const auto* c = controlOf<CompositeMatrices>(composite);
        const Matrix4& world = c ? c->compositeWorld() : identityMatrix();
        return Media::multiplyMatrix(world, camera ? cameraV(view) : getCameraMatrix(view));
    }
    const auto group = view.groupObject();
    const auto* g = controlOf<GroupMatrices>(group);
    const Matrix4& placement = g ? g->groupPlacement() : identityMatrix();
    if (camera) return group ? Media::multiplyMatrix(placement, cameraV(view)) : cameraV(view);
    if (group) return Media::multiplyMatrix(placement, getCameraMatrix(view));
    return Media::multiplyMatrix(Matrix4::translation(0, 0, -view.values[SectionView::kPositionZ]),
                                 getCameraMatrix(view));
}

Matrix4 RenderSection::getCameraDepth(const SectionView& view) {
    return Media::multiplyMatrix(getGroupMatrix(view), getCameraMatrix(view));
}

Matrix4 RenderSection::getLightMatrix(const SectionView& view, const LightRecord& light) {
    const auto* camera = controlOf<CameraMatrices>(view.cameraObject());
    if (!view.cameraObject()) throw std::runtime_error("Render::RenderSection::getLightMatrix: no camera control.");
    const std::array<float, 3> t = camera ? camera->cameraTargetPoint() : std::array<float, 3>{0, 0, 0};
    const float eye[3] = {t[0] + light.direction[0], t[1] + light.direction[1], t[2] + light.direction[2]};
    float r2[3] = {t[0] - eye[0], t[1] - eye[1], t[2] - eye[2]};
    auto normalise = [](float* v) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l > 0) {
            v[0] /= l;
            v[1] /= l;
            v[2] /= l;
        }
    };
    auto cross = [](const float* a, const float* b, float* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(r2);
    const float up[3] = {0, 1, 0};
    float r0[3], r1[3];
    cross(up, r2, r0);
    normalise(r0);
    cross(r2, r0, r1);
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    Matrix4 look = Matrix4::identity();
    for (int i = 0; i < 3; ++i) {
        look.m[i][0] = r0[i];
        look.m[i][1] = r1[i];
        look.m[i][2] = r2[i];
    }
    look.m[3][0] = -dot(r0, eye);
    look.m[3][1] = -dot(r1, eye);
    look.m[3][2] = -dot(r2, eye);
    Matrix4 ortho;
    ortho.m[0][0] = 2.0f / light.range;
    ortho.m[1][1] = -2.0f / light.range;
    ortho.m[2][2] = 1.0f / light.depth;
    ortho.m[3][2] = 0.5f;
    ortho.m[3][3] = 1.0f;
    return Media::multiplyMatrix(look, ortho);
}

RenderWorkerBase::SceneEntry::SceneEntry(RenderWorkerBase& worker, std::uint32_t key)
    : worker_(worker), key_(key), entered_(worker.enterScene(key)) {
    if (!entered_)
        System::Log::warn("Render::RenderWorkerBase::RenderSection::RenderSection", "recursive scene. index=%d num=%d",
                          static_cast<std::int32_t>(key), static_cast<std::int32_t>(worker.sceneKeys.size()));
}

RenderWorkerBase::SceneEntry::~SceneEntry() {
    if (entered_) worker_.leaveScene(key_);
}

}  // namespace Render
