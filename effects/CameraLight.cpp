#include "effects/CameraLight.h"

#include <algorithm>
#include <cmath>

#include "edit/EditSection.h"
#include "effects/ControlMath.h"
#include "effects/ExpandedColorFilter.h"
#include "render/RenderSection.h"

namespace Effect {

CameraLight::CameraLight() {
    declare(kFilter, kCameraLight, kCameraLight, L"カメラ制御", false);
    shadow.notifyOnChange = 1;
}

bool CameraLight::itemCommand(ItemCommandRequest& request) {
    if (request.kind != ItemCommandRequest::ItemChanged) return false;
    // 影を付ける shows or hides the shadow range: the rows are rebuilt, and the time-curve, colour and text
    // windows re-read what they show of the object.
    if (Edit::EditSection* section = request.section) {
        section->rebuildSetting = 1;
        section->refreshTimeSetting = 1;
        section->refreshColorSetting = 1;
        section->refreshTextSetting = 1;
    }
    return true;
}

float CameraLight::brightnessFactor(float percent) {
    constexpr float kLargestHalf = 65504;
    const float b = percent * 0.01f;
    return b == b ? std::clamp(b, 0.0f, kLargestHalf) : 0.0f;
}

Media::LightSource CameraLight::makeRecord(float lat, float lon, float t, float brightness,
                                           const std::array<float, 4>& color, bool castsShadow, std::int32_t range) {
    using namespace ControlMath;
    Media::Matrix4 m = Media::multiplyMatrix(rotationX(-lat * kDegree), rotationY(-lon * kDegree));
    m = Media::multiplyMatrix(m, rotationZ(t * kDegree));
    const Media::Float4 d = Media::transformVector4({0, 0, -1, 1}, m);
    const Media::Vector3 direction = Media::normaliseVector3({d.x, d.y, d.z});
    const float b = brightnessFactor(brightness);
    Media::LightSource record;
    // A shadow range of 0 or below (the item stops at 1000; only a stored file holds one) spans no shadow
    // map: the light's projection would divide by 0 and blow out every lit pixel, or turn the volume inside
    // out so that surfaces lay in the shadow of what stands behind them, so the light casts none.
    record.type = castsShadow && range > 0 ? 2 : 1;
    for (std::size_t i = 0; i < 3; ++i) {
        record.pos[i] = direction[i];
        record.col[i] = color[i] * b;
    }
    record.col[3] = std::max(1 - b, 0.0f);
    record.range = static_cast<float>(range);
    record.depth = static_cast<float>(range);
    return record;
}

namespace {

// A script may give an angle of any size: it turns the light as its remainder of whole turns does (taken
// before the float, which holds no turns beyond its range), and one that is infinite or no number acts as 0
// rather than giving the light no direction.
float angleOf(double degrees) { return std::isfinite(degrees) ? static_cast<float>(std::fmod(degrees, 360.0)) : 0; }

}  // namespace

void CameraLight::preInputVideo(Render::RenderSection& section) {
    Media::RenderBuffer* frame = section.view.target;
    if (!frame) return;
    const std::array<float, 4> colour = ExpandedColorFilter::lookupColor(section, *this, color);
    frame->lightSources.push_back(makeRecord(
        angleOf(latitude.getValue(section)), angleOf(longitude.getValue(section)), angleOf(tilt.getValue(section)),
        static_cast<float>(brightness.getValue(section)), colour, shadow.value != 0, shadowRange.value));
    frame->shadowMaps.emplace_back();
}

void CameraLight::updateItemVisibility() { shadowRange.hasControl = shadow.value ? 1 : 0; }

}  // namespace Effect
