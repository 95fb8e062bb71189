#pragma once
// モーションブラー: before the object is drawn, the renderer draws it again at sub-frame times between the
// previous rendered frame and this one; the sub-frames accumulate with an exponential fade into a
// frame-sized trail kept in the VRAM cache, and the filter hands on that trail in place of the object.
// A scene shown by several objects (or one shown inside another) walks the instance once per shown copy,
// at that copy's own time: state and trail are kept per copy, keyed by the walk's scene chain.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "effects/BuiltinEffect.h"
#include "effects/OutputShaderEffect.h"
#include "render/PreInputBuffer.h"
#include "render/RenderVideoWorker.h"

namespace Effect {

class MotionBlurFilter : public BuiltinEffect<MotionBlurFilter>, protected OutputShaderEffect {
public:
    static constexpr wchar_t registryName[] = L"モーションブラー";
    static constexpr char typeName[] = "class Effect::MotionBlurFilter";

    // The blend of one sub-frame of a walk, in the pre-input of its section copy: the weight w and count
    // n of that walk (a second walk of the instance in the same frame, a scene shown twice, cannot change
    // them under its tasks) and the sub-frame's place j among them (0 the oldest), and the instance whose
    // trail the sub-frame joins (another motion blur earlier in the object's chain passes it on).
    //
    // The trail fades once a frame by wⁿ, and sub-frame j adds itself weighted (1 − w)·w^(n−1−j), drawn
    // only where the object is: the sum of n blends "trail = sub-frame × (1 − w) + trail × w" without n
    // frame-sized passes. The weight goes by the sub-frame's age, so that sub-frames that give no image
    // (the object not shown at their time) leave the others theirs.
    class SubFrames : public Render::PreInputBuffer {
    public:
        SubFrames(float w, std::int32_t n, std::int32_t j, std::uint64_t owner)
            : weight(w), count(n), index(j), owner(owner) {}
        // The weight of this sub-frame.
        float factor() const;

        const float weight;
        const std::int32_t count;
        const std::int32_t index;
        const std::uint64_t owner;  // the instance number of the filter that queued the sub-frame
    };

    MotionBlurFilter() { declare(kFilter, kVideo, kVideo, L"ぼかし", true); }

    void preInputVideo(Render::RenderSection& section) override;
    void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                     std::unique_ptr<Media::ResourceBuffer>&& in) override;
    // One sub-frame of an ordinary object added to the trail.
    void execute(Render::RenderSection& section, Media::ResourceBuffer& image, Media::ResourceBuffer& trail);

    // The blend of a whole frame (a filter object's sub-frame): trail = sub-frame × (1 − w) + trail × w.
    static void blendInto(Media::ResourceBuffer& trail, Media::ResourceBuffer& subFrame, float w);
    // The weight of this frame's sub-frames for time t of an object from start to end.
    static float weightAt(double t, std::int32_t start, std::int32_t end, double interval, std::int32_t n);

    // Items in declaration order.
    EffectItemNumber interval{items, L"間隔", 1, 0, 100, 0.01};    // how long the trail persists
    EffectItemNumber resolution{items, L"分解能", 10, 1, 100, 1};  // sub-frames per frame
    EffectItemCheck afterimage{items, L"残像", false};             // the object sharp over its trail

    // Kept for one shown copy from one rendered frame to the next (never saved). The first frame always
    // starts a new trail, since no outermost frame is above the initial one.
    struct CopyState {
        double lastTime = 0.0;
        std::int32_t lastOutermostFrame = std::numeric_limits<std::int32_t>::max();
        float weight = 0.0f;    // blend weight of this frame's sub-frames, 0 to 1
        std::uint8_t skip = 0;  // this frame is passed through unblurred
    };
    // The state of the copy that the section's walk draws (a copy of it: the walk thread writes it).
    CopyState copyState(const Render::RenderSection& section) const;

private:
    void storeState(const std::string& sceneChain, const CopyState& state);

    mutable std::mutex copiesMutex_;
    std::map<std::string, CopyState> copies_;  // by scene chain
};

}  // namespace Effect
