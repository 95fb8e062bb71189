#include "effects/ParticleOutput.h"

#include <algorithm>
#include <cmath>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/EffectService.h"
#include "effects/ControlMath.h"
#include "media/ResourceBuffer.h"
#include "media/VertexList.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// Rotation by angle (radians) about the unit axis, for row vectors.
Media::Matrix4 axisRotation(double angle, double x, double y, double z) {
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    Media::Matrix4 m = Media::Matrix4::identity();
    const double rows[3][3] = {{t * x * x + c, t * x * y + s * z, t * x * z - s * y},
                               {t * x * y - s * z, t * y * y + c, t * y * z + s * x},
                               {t * x * z + s * y, t * y * z - s * x, t * z * z + c}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = static_cast<float>(rows[i][j]);
    return m;
}

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 normalized(Vec3 v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(l > 0)) return {};
    return {v.x / l, v.y / l, v.z / l};
}

bool isZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// A movement (a track-bar script) may give any number: one that is no number counts 0 and an infinite one
// the nearer end of the item's range, so that no NaN reaches a particle's alpha and the end of emission
// and the rate stay numbers. Finite values are used as they are.
double soundValue(double value, const EffectItemNumber& item) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return (value > 0 ? item.maximum() : item.minimum()) / static_cast<double>(item.scale());
    return value;
}

// A rate past this is held here: the newest particles, the only ones drawn, then all leave within 10
// microseconds, so no higher rate could show more, and the particle numbers stay countable.
constexpr double kRateLimit = 1e9;
// Particle numbers from here on can no longer be told apart in double precision.
constexpr double kCountLimit = 4503599627370496.0;  // 2^52

// The scene's frame rate as rate / scale frames a second. Frames become seconds by × scale / rate and
// seconds frames by × rate / scale, in that order: the one quotient taken first (seconds per frame) is
// rounded, and a particle emitted on a frame (15 a second at 30 frames, frame 62) then came out a hair
// later, missing from its own frame and, at the end of emission, dropped.
struct FrameRate {
    double rate = 30, scale = 1;

    double seconds(double frames) const { return frames * scale / rate; }
    double frames(double seconds) const { return seconds * rate / scale; }
};

FrameRate frameRateOf(const Render::RenderSection& section) {
    const Edit::Scene* scene = section.scene;
    if (!scene || scene->videoRate <= 0 || scene->videoScale <= 0) return {};
    return {double(scene->videoRate), double(scene->videoScale)};
}

}  // namespace

ParticleOutput::ParticleOutput() {
    declare(kOutput, kVideo, kVideo, L"", false);
    setPlacementItems(&position, &zoom, &angle);
}

const EffectDefine* ParticleOutput::getDefaultInputEffect() const {
    EffectService* service = EffectService::instance();
    return service ? service->tryFindEffect(L"図形") : nullptr;
}

std::uint64_t ParticleOutput::seedOf(std::int32_t layer, std::int32_t startFrame) {
    const auto l = static_cast<std::uint64_t>(static_cast<std::int64_t>(layer) * 65536);
    return l ^ static_cast<std::uint64_t>(static_cast<std::int64_t>(startFrame));
}

std::uint64_t ParticleOutput::startValue(std::uint64_t k, std::uint64_t s) {
    std::uint64_t x = k * 0x17D11u + s * 0x21295u;
    x = ((x << 17) ^ x ^ 0x137BD137BD137BD1u) + s;
    x = ((x >> 19) ^ x ^ 0x37BD137BD137BD13u) + k;
    x = ((x << 41) ^ x ^ 0x7BD137BD137BD137u) + s;
    x = ((x >> 47) ^ x ^ 0xBD137BD137BD137Bu) + k;
    return x;
}

std::uint64_t ParticleOutput::nextValue(std::uint64_t x) {
    x = x * 0x17D13u - (x / 0x21295u) * 0x21295u;
    x = (x << 17) ^ x ^ 0x137BD137BD137BD1u;
    x = (x >> 19) ^ x ^ 0x37BD137BD137BD13u;
    x = (x << 41) ^ x ^ 0x7BD137BD137BD137u;
    x = (x >> 47) ^ x ^ 0xBD137BD137BD137Bu;
    return x;
}

float ParticleOutput::uniform(std::uint64_t x) { return static_cast<float>(x % 4294967297u) * 2.3283064e-10f; }

void ParticleOutput::outputVideo(Render::RenderSection& section, Media::RenderBuffer& frame,
                                 std::unique_ptr<Media::ResourceBuffer>&& in) {
    section.fixedSize = 1;
    // A script's list of coloured polygons comes without an image: its particles are copies of the list.
    if ((!in && !section.customVertexList) || !section.currentObject) return;
    const double f = std::min(soundValue(rate.getValue(section), rate), kRateLimit);
    if (!(f > 0)) return;

    std::shared_ptr<Media::VertexList> templateList = section.customVertexList;
    if (!templateList) {
        auto quad = std::make_shared<Media::VertexListQuadPosUv>();
        const float hw = static_cast<float>(in->width) / 2, hh = static_cast<float>(in->height) / 2;
        quad->vertices = {{-hw, -hh, 0, 0, 0, 1}, {hw, -hh, 0, 1, 0, 1}, {hw, hh, 0, 1, 1, 1}, {-hw, hh, 0, 0, 1, 1}};
        templateList = quad;
    }
    emitParticles(section, templateList, f);
    if (section.customVertexList->empty()) return;

    // The particles carry their own positions: the view keeps only its base position while drawing.
    auto& v = section.view.values;
    const float saved[3] = {v[OutputView::kPositionX], v[OutputView::kPositionY], v[OutputView::kPositionZ]};
    const float px = ControlMath::heldPosition(x.getValue(section)),
                py = ControlMath::heldPosition(y.getValue(section)),
                pz = ControlMath::heldPosition(z.getValue(section));
    v[OutputView::kPositionX] -= px;
    v[OutputView::kPositionY] -= py;
    v[OutputView::kPositionZ] -= pz;
    try {
        drawObject(section, frame, in.get());
    } catch (...) {
        std::copy(saved, saved + 3, &v[OutputView::kPositionX]);
        throw;
    }
    std::copy(saved, saved + 3, &v[OutputView::kPositionX]);
}

void ParticleOutput::emitParticles(Render::RenderSection& section,
                                   const std::shared_ptr<Media::VertexList>& templateList, double f) {
    section.customVertexList = templateList->newInstance();
    const Edit::Object& object = *section.currentObject;
    const FrameRate fps = frameRateOf(section);
    const double elapsed = fps.seconds(section.time - object.start);
    const double n = elapsed * f;
    if (!(n >= 0) || !(n < kCountLimit)) return;
    const auto newest = static_cast<std::int64_t>(std::floor(n));
    const double newestAge = (n - std::floor(n)) / f;
    const double endFrame = object.end + 1 - fps.frames(soundValue(endAdjust.getValue(section), endAdjust));
    for (std::int64_t i = 0; i < kMaxParticles && newest - i >= 0; ++i) {
        const std::int64_t k = newest - i;
        const double te = fps.frames(double(k) / f) + object.start;
        if (te <= endFrame) emitParticle(section, templateList, k, te, double(i) / f + newestAge);
    }
}

void ParticleOutput::emitParticle(Render::RenderSection& section,
                                  const std::shared_ptr<Media::VertexList>& templateList, std::int64_t k, double te,
                                  double age) {
    const double life = lifetime.getValueAtTime(section, te);
    if (life > 0 && age > life) return;
    const double size = soundValue(zoom.getValueAtTime(section, te), zoom) +
                        soundValue(zoomSpeed.getValueAtTime(section, te), zoomSpeed) * age;
    if (size <= 0) return;
    const double transparent = soundValue(transparency.getValueAtTime(section, te), transparency) +
                               soundValue(fadeSpeed.getValueAtTime(section, te), fadeSpeed) * age;
    if (transparent >= 100) return;
    const float alpha = static_cast<float>(std::clamp(1 - transparent * 0.01, 0.0, 1.0));
    const double distance = soundValue(speed.getValueAtTime(section, te), speed) * age +
                            soundValue(acceleration.getValueAtTime(section, te), acceleration) * 0.5 * age * age;
    const double drop = soundValue(gravity.getValueAtTime(section, te), gravity) * 0.5 * age * age;

    const Render::RenderSection& s = section;
    // One sequence per particle, each draw taking the next value: the direction, then the place along the
    // path, then the 3-D spin, so that no two of them share a value.
    std::uint64_t r = nextValue(startValue(static_cast<std::uint64_t>(k), seedOf(s.layer(), s.currentObject->start)));
    const double turns = soundValue(spin.getValueAtTime(section, te), spin);
    const double theta = (soundValue(direction.getValueAtTime(section, te), direction) +
                          soundValue(spread.getValueAtTime(section, te), spread) * (uniform(r) - 0.5)) *
                         kDegrees;
    const double spinDegrees = soundValue(angle.getValueAtTime(section, te), angle) + turns * 360 * age;

    double at = te;
    if (randomPosition.value) {
        // The range is read at the emission time like every other item here, so that an animated
        // 出力終了調整 never moves a particle already emitted.
        const double endFrame = s.currentObject->end + 1 -
                                frameRateOf(s).frames(soundValue(endAdjust.getValueAtTime(section, te), endAdjust));
        r = nextValue(r);
        const double start = s.currentObject->start;
        at = static_cast<float>(start + (endFrame - start) * uniform(r));
    }
    // The path is read as the object's position is placed: no number as 0, one past any scene held far out.
    const auto placed = [&](const EffectItemNumber& item, double time) {
        return static_cast<double>(ControlMath::heldPosition(item.getValueAtTime(section, time)));
    };
    const Vec3 p = {placed(x, at), placed(y, at), placed(z, at)};
    Vec3 back, axis;
    if (directionAlongPath.value || angleAlongPath.value) {
        const Vec3 next = {placed(x, at + 1), placed(y, at + 1), placed(z, at + 1)};
        back = normalized({p.x - next.x, p.y - next.y, p.z - next.z});
        // cross(back, (0, 1, 0))
        axis = normalized({-back.z, 0, back.x});
    }

    const float scale = ControlMath::heldFactor(size * 0.01);
    Media::Matrix4 m = Media::Matrix4::scaling(scale, scale, scale);
    if (!randomRotation3D.value) {
        m = Media::multiplyMatrix(m, axisRotation(spinDegrees * kDegrees, 0, 0, 1));
    } else {
        const std::uint64_t x2 = nextValue(r), x3 = nextValue(x2), x4 = nextValue(x3), x5 = nextValue(x4);
        const double zc = 2.0 * uniform(x4) - 1;
        const double phi = (2.0 * uniform(x5) - 1) * 3.14159265358979323846;
        const double ring = std::sqrt(std::max(0.0, 1 - zc * zc));
        const Vec3 a = normalized({ring * std::cos(phi), ring * std::sin(phi), zc});
        const double turn = uniform(x3) * turns * 360 * age + uniform(x2) * 360.0;
        if (!isZero(a)) m = Media::multiplyMatrix(m, axisRotation(turn * kDegrees, a.x, a.y, a.z));
    }
    if (angleAlongPath.value && !isZero(axis)) {
        const double turn = -std::acos(std::clamp(back.y, -1.0, 1.0));
        m = Media::multiplyMatrix(m, axisRotation(turn, axis.x, axis.y, axis.z));
    }
    if (directionAlongPath.value) {
        m = Media::multiplyMatrix(m, Media::Matrix4::translation(ControlMath::heldPosition(distance * back.x),
                                                                 ControlMath::heldPosition(distance * back.y),
                                                                 ControlMath::heldPosition(distance * back.z)));
        if (!isZero(axis))
            m = Media::multiplyMatrix(m, axisRotation(axis.z < 0 ? -theta : theta, axis.x, axis.y, axis.z));
        m = Media::multiplyMatrix(
            m, Media::Matrix4::translation(ControlMath::heldPosition(p.x), ControlMath::heldPosition(p.y + drop),
                                           ControlMath::heldPosition(p.z)));
    } else {
        m = Media::multiplyMatrix(
            m, Media::Matrix4::translation(ControlMath::heldPosition(p.x - std::sin(theta) * distance),
                                           ControlMath::heldPosition(p.y + std::cos(theta) * distance + drop),
                                           ControlMath::heldPosition(p.z)));
    }
    section.customVertexList->appendTransformed(templateList, m, alpha);
}

void ParticleOutput::getOutputView(OutputView& out, Render::RenderSection& section) {
    out = section.view;
    auto& v = out.values;
    if (!section.anchorsDone) {
        v[OutputView::kPositionX] += ControlMath::heldPosition(x.getValue(section));
        v[OutputView::kPositionY] += ControlMath::heldPosition(y.getValue(section));
        v[OutputView::kPositionZ] += ControlMath::heldPosition(z.getValue(section));
    }
    applyBlendSelection(out, blend.value);
    if (transparency.getValue(section) > 0)
        v[OutputView::kAlpha] = static_cast<float>(v[OutputView::kAlpha] * 0.999999);
}

}  // namespace Effect
