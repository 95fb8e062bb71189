#pragma once
// What the video and the audio walk share about a scene's objects: which object a layer offers at a
// frame, and how far down the layers a control object's range reaches. Any thread that holds the edit
// lock's shared side.

#include <cstdint>
#include <memory>

#include "effect/EffectBase.h"

namespace Edit {
class Object;
class Scene;
}  // namespace Edit

namespace Render::Walk {

// A range count of 0 reaches every layer below.
constexpr std::int32_t kAllLayers = 1000000;

inline bool isVideo(std::uint8_t media) {
    return media == Effect::EffectBase::kVideo || media == Effect::EffectBase::kVideoAudio;
}
inline bool isAudio(std::uint8_t media) {
    return media == Effect::EffectBase::kAudio || media == Effect::EffectBase::kVideoAudio;
}

// The object the layer shows at the frame whose first effect's media passes the test, or none (hidden
// layer, nothing there, disabled: a filter object with no enabled effect, or a disabled first effect).
std::shared_ptr<Edit::Object> activeObject(const Edit::Scene& scene, std::int32_t layer, std::int32_t frame,
                                           bool (*mediaTest)(std::uint8_t));

// The layer count of the object's range item: 0 for every layer below, −1 when the first effect has no
// range (it acts on its own layer only).
std::int32_t layerCountOf(const Edit::Object& object);
// Camera and group controls always reach layer + count.
std::int32_t lastLayerOfControl(const Edit::Object& object);
// The last layer of a control object's range; an object that controls no layers covers its own.
std::int32_t lastLayerOfRange(const Edit::Object& object);

// An open group control and the last layer it covers.
struct GroupEntry {
    std::shared_ptr<Edit::Object> object;
    std::int32_t lastLayer = 0;
};

}  // namespace Render::Walk
