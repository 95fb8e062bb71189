#include "effects/TimeControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/Movements.h"
#include "render/RenderSection.h"

namespace Effect {

namespace {

// A millionth of a frame: far above the rounding of the mapping's few double steps for any object length a
// timeline holds, far below what moves a sample of the sound read from the moment.
constexpr double kWholeFrameTolerance = 1e-6;

}  // namespace

TimeControl::TimeControl() {
    declare(kControl, kVideoAudio, kVideoAudio, L"オブジェクト制御", false);
    subMedia = kSubMediaTime;
}

double TimeControl::mapTime(const FrameContext& context, std::int32_t s, std::int32_t e, std::int32_t f,
                            std::int32_t repeatCount, std::int32_t skip) const {
    // C++ remainders keep the dividend's sign, as the stepping needs before the object's start.
    const std::int32_t length = e - s;
    const std::int32_t offset = f - s;
    const std::int64_t k = static_cast<std::int64_t>(offset - offset % std::max(skip, 1)) * std::max(repeatCount, 1);
    const auto g = static_cast<std::int32_t>(s + k % (static_cast<std::int64_t>(length) + 1));
    const double p = position.getValueAtFrame(context, g);
    // A script movement may give 位置 any number: one that is no number shows the object's first frame,
    // and a moment far outside the timeline is held where a frame number can still stand for it.
    if (std::isnan(p)) return s;
    double t = std::clamp(p * 0.01 * length + s, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                          static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    // 位置 is a percentage, which binary fractions rarely hold exactly: at normal speed, 351 frames into a
    // 1001-frame object the moment came out 350.99999999999994 frames in and was cut down to the frame
    // before. A moment this close to a whole frame is that frame; no movement places one so near on purpose.
    const double whole = std::round(t);
    if (std::abs(t - whole) <= kWholeFrameTolerance) t = whole;
    return t;
}

void TimeControl::preInputVideo(Render::RenderSection& section) {
    if (!section.currentObject) return;
    const Edit::Object& object = *section.currentObject;
    const double t = mapTime(section, object.start, object.end, section.frame, repeat.value, frameSkip.value);
    section.time = t;
    section.frame = static_cast<std::int32_t>(std::trunc(t));
}

void TimeControl::preInputAudio(Render::RenderSection& section) {
    if (!section.currentObject) return;
    const Edit::Object& object = *section.currentObject;
    const double t = mapTime(section, object.start, object.end, section.frame, repeat.value, 1);
    section.time = t;
    section.frame = static_cast<std::int32_t>(std::trunc(t));
    if (section.scene && section.scene->videoRate > 0) {
        const Edit::Scene& scene = *section.scene;
        section.sampleRange.firstSample = static_cast<std::int64_t>(
            std::round(static_cast<double>(scene.audioRate) * t * scene.videoScale / scene.videoRate));
    }
}

void TimeControl::onRegister(EffectDefine& /*define*/) { runOnceAtNormalSpeed(); }

std::shared_ptr<EffectBase> TimeControl::newInstance() const {
    // 位置 as this effect has it: the registered prototype runs once at normal speed.
    auto instance = std::make_shared<TimeControl>();
    if (const MovementBase* movement = position.movement()) instance->position.assignMovement(*movement);
    instance->position.setPointCount(static_cast<std::uint32_t>(position.values().size()));
    for (std::size_t i = 0; i < position.values().size(); ++i)
        instance->position.setValue(position.pointValue(static_cast<std::int64_t>(i)), static_cast<std::int32_t>(i));
    return instance;
}

void TimeControl::runOnceAtNormalSpeed() {
    position.assignMovement(Movements::linearSpeed());
    position.setPointCount(2);
    position.setValue(0, 0);
    position.setValue(100, 1);
}

}  // namespace Effect
