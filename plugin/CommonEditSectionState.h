#pragma once
// The state of the edit-section calls a plug-in makes: the section of the callback that runs, the undo
// records already taken in it, the texts and handles handed out, the drop position, and the guard every
// call runs in (allowed only inside a callback on the main thread; a failure becomes a WARN and the
// call's neutral value). Main thread only, but for the counters the checks read.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "edit/LayerObjectManager.h"
#include "edit/file/IniValueCheck.h"
#include "plugin/CommonEditSection.h"
#include "system/Log.h"

namespace Edit {
class Layer;
class Object;
class Scene;
class UpdateSection;
}  // namespace Edit

namespace Effect {
class EffectBase;
}

namespace Plugin::SectionCalls {

struct State {
    Edit::UpdateSection* section = nullptr;
    std::set<const void*> recorded;  // before-states already in the undo group during this callback
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> callbacks{0};
    std::int32_t dropLayer = -1;
    std::int32_t dropFrame = -1;
    // Texts handed out, by what they name; a text is replaced only when what it names changed.
    std::map<std::pair<int, const void*>, std::u16string> texts;
    std::string itemValue;
    // Handles: one number per object, with a weak reference to it.
    std::unordered_map<std::uint64_t, std::weak_ptr<Edit::Object>> objects;
};

State& state();

// Frames and layers a plug-in hands in are checked in 64 bits against the limits the project files hold,
// so that no sum wraps into a negative end or a layer makes one lane per index up to it.
inline constexpr std::int64_t kMaxFrame = Edit::IniValueCheck::kMaxFrame;
inline constexpr std::int32_t kMaxLayer = Edit::LayerObjectManager::kMaxLayer;

// The text kept for what it names (kind and owner), replaced only when it changed.
const char16_t* keptText(int kind, const void* owner, std::u16string text);
// The section's scene and the section itself; only inside a callback.
Edit::Scene& scene();
Edit::UpdateSection& section();
void markObjectsChanged();
// The before-state of an object, effect or layer, once per callback, into the section's undo group.
void recordObject(const std::shared_ptr<Edit::Object>& object);
void recordEffect(const std::shared_ptr<Effect::EffectBase>& effect);
void recordLayer(const std::shared_ptr<Edit::Layer>& layer);

// Runs body, turning every failure into a WARN and the neutral value: nothing the host throws may cross
// the plug-in's frames.
template <typename R, typename F>
R warnOnFailure(const char* place, R neutral, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        try {
            System::Log::warn(place, "%s", error.what());
        } catch (...) {
        }
    } catch (...) {
    }
    return neutral;
}

// Runs body when the call is allowed, as warnOnFailure.
template <typename R, typename F>
R run(const char* place, R neutral, F&& body) noexcept {
    return warnOnFailure(place, neutral, [&]() -> R {
        if (!CommonEditSection::allowed(place)) return neutral;
        return body();
    });
}
template <typename F>
void runVoid(const char* place, F&& body) noexcept {
    run(place, 0, [&] {
        body();
        return 0;
    });
}

}  // namespace Plugin::SectionCalls
