#pragma once
// Render::RenderSection (also Render::RenderWorkerBase::RenderSection): the state of one object being
// rendered at one frame. The scene walk keeps one section, updates it layer by layer and queues a copy
// with every object task; the copy is the section argument of every effect operation. Effects read the
// object's time from it, find the objects that act on it (filter objects, group, camera, composite, time
// control), run the rest of the object's chain through it and leave state in it for the later effects of
// the same object.
//
// Copies share the current object, the filter-object list, the view's objects and layer matrix, the
// custom vertex list, the pre-input buffer and the time-control object, and copy every pointer and plain
// field; a moved section leaves its shared pointers empty.
//
// Threads: the walk's section is used by the walk thread only, a queued copy by the object thread only.
// The edit model it points into does not change while a frame holds the shared edit lock.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "effect/FrameContext.h"
#include "effect/OutputView.h"
#include "media/LayerMatrix.h"
#include "media/VectorMath.h"

namespace Anchor {
class AnchorList;
}
namespace Edit {
class Object;
class Scene;
}  // namespace Edit
namespace Effect {
class EffectBase;
}
namespace Platform::Gpu {
class SamplerState;
}
namespace Media {
class AudioBuffer;
struct Volume;
class RenderBuffer;
class ResourceBuffer;
class VertexList;
}  // namespace Media

namespace Render {

class PreInputBuffer;
class RenderAudioWorker;
class ResourceCache;
class RenderVideoWorker;
struct CameraEntry;

// The view an object is drawn with: the placement record plus what the section adds to it.
struct SectionView : Effect::OutputView {
    static constexpr int kQuaternionX = 12, kQuaternionY = 13, kQuaternionZ = 14, kQuaternionW = 15;
    static constexpr int kShininess = 17;
    // How the object faces (an int32 in the float's bits: 0 as placed, 3 towards the camera) and whether
    // its back faces are culled (0 or 1), set by the camera options.
    static constexpr int kOrientation = 19, kCullBackFaces = 20;
    // Indices into pointers.
    static constexpr int kCameraObject = 0, kGroupObject = 1, kCompositeObject = 2, kLayerMatrix = 3;

    Media::RenderBuffer* target = nullptr;

    // The start of a walk: no placement, opaque, blend mode 0, shininess 0.7.
    static SectionView initial();

    std::int32_t orientation() const { return std::bit_cast<std::int32_t>(values[kOrientation]); }
    void setOrientation(std::int32_t o) { values[kOrientation] = std::bit_cast<float>(o); }
    bool cullBackFaces() const { return values[kCullBackFaces] != 0; }
    void setCullBackFaces(bool cull) { values[kCullBackFaces] = cull ? 1.0f : 0.0f; }

    std::shared_ptr<Edit::Object> cameraObject() const { return object(kCameraObject); }
    std::shared_ptr<Edit::Object> groupObject() const { return object(kGroupObject); }
    std::shared_ptr<Edit::Object> compositeObject() const { return object(kCompositeObject); }
    std::shared_ptr<Media::LayerMatrix> layerMatrix() const {
        return std::static_pointer_cast<Media::LayerMatrix>(pointers[kLayerMatrix]);
    }
    void setCameraObject(std::shared_ptr<Edit::Object> o) { pointers[kCameraObject] = std::move(o); }
    void setGroupObject(std::shared_ptr<Edit::Object> o) { pointers[kGroupObject] = std::move(o); }
    void setCompositeObject(std::shared_ptr<Edit::Object> o) { pointers[kCompositeObject] = std::move(o); }
    void setLayerMatrix(std::shared_ptr<Media::LayerMatrix> m) { pointers[kLayerMatrix] = std::move(m); }

private:
    std::shared_ptr<Edit::Object> object(int i) const { return std::static_pointer_cast<Edit::Object>(pointers[i]); }
};

// The samples of one frame of an object: where they start in the object's own audio, at which rate, and
// which samples of the scene's sample line they are.
struct AudioSampleRange {
    std::int64_t objectOffset = 0;
    std::uint32_t sampleRate = 0;
    std::int64_t firstSample = 0;
    std::uint32_t sampleCount = 0;
};

// The first sample of frame f at audio rate A and a frame rate of rate / scale: round(A × f × scale / rate),
// halves away from zero.
std::int64_t firstSampleOfFrame(std::uint32_t audioRate, std::int32_t videoRate, std::int32_t videoScale,
                                std::int64_t frame);

class RenderSection : public Effect::FrameContext {
public:
    using ObjectList = std::vector<std::shared_ptr<Edit::Object>>;

    // Media to match when filter objects are collected.
    static constexpr std::uint8_t kVideo = 1, kAudio = 2;

    // Common part. frame, time, sectionTime, layerIndex (the layer) and individualIndex (the index) are
    // the frame context's fields.
    Edit::Scene* scene = nullptr;
    double timeOverrun = 0.0;
    std::int32_t count = 1;
    std::int32_t frameOffset = 0;
    std::uint8_t filterObjectMode = 0;
    std::shared_ptr<Edit::Object> currentObject;
    std::shared_ptr<ObjectList> filterObjects;

    // Video part.
    SectionView view = SectionView::initial();
    std::shared_ptr<Media::VertexList> customVertexList;
    // The sampler the output draws with; null: the output's own choice.
    std::shared_ptr<Platform::Gpu::SamplerState> samplerOverride;
    Anchor::AnchorList* anchorList = nullptr;
    ResourceCache* resourceCache = nullptr;
    std::shared_ptr<PreInputBuffer> preInputBuffer;
    RenderSection* parent = nullptr;
    std::shared_ptr<Edit::Object> timeControlObject;
    std::vector<CameraEntry>* cameraQueue = nullptr;
    // The walk's own frame, to which the section returns after a time control or a nested object.
    std::int32_t topFrame = 0;
    // The frame of the outermost render (the frame the user sees), and the chain of objects whose shown
    // scenes this walk draws ("@id" each, outermost first; empty for a direct render). See SceneNesting.
    std::int32_t outermostFrame = 0;
    std::string sceneChain;
    // The worker whose walk made the section (object tasks keep its previous-object image); null in a
    // section made outside a walk.
    RenderVideoWorker* worker = nullptr;
    // The effect being called, for the error line of an object that fails.
    const Effect::EffectBase* activeEffect = nullptr;

    // Audio part: the gains the audio filters scale and the output applies, the frame block the object is
    // mixed into, the layer's volume (none at volume 100 and balance 0), the group-audio control in force
    // and the frame's samples.
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    Media::AudioBuffer* audioTarget = nullptr;
    std::shared_ptr<Media::Volume> layerVolume;
    std::shared_ptr<Edit::Object> groupAudioObject;
    AudioSampleRange sampleRange;
    RenderAudioWorker* audioWorker = nullptr;

    // The frame's samples for the section's scene, frame and current object (the object offset counts
    // from the object's first frame; 0 without a current object).
    static AudioSampleRange getAudioSampleRange(const RenderSection& section);

    // The flags, each with who sets it and who reads it.
    // Set by the temporary draw and buffer output; read by renderObject, outputs and anchor-making inputs.
    std::uint8_t anchorsDone = 0;
    // Set by fixed-size inputs, the script option focus_mode "fixed_size" and the worker's control anchors,
    // passed up by filterBuffer; read by the placement anchors (a point, no outline, no resize).
    std::uint8_t fixedSize = 0;
    // Set by the script option focus_mode "no_resize"; read by the placement anchors (no corner handles).
    std::uint8_t noResize = 0;
    // Set by a text copy whose path already holds the output's X, Y and Z; read by the outputs' views.
    std::uint8_t fixedPosition = 0;
    // Cleared by the scene walk once it has flushed a camera queue; read by the camera control, which adds
    // its view-mode icon only in the frame's first camera range.
    std::uint8_t cameraPass = 1;
    // Read by the placement anchors. screenAligned: the object was drawn as separate copies of its own (the
    // separate-objects helper of 画像ループ and オブジェクト分割, per-character text), so its outline keeps
    // the screen's axes. snapSource (never cleared): its anchor snaps when dragged. snapTarget: it offers
    // snap points, cleared by the object composite on the image it returns, which stands for objects that
    // offer their own. clippingIcon: a clipping object shows the icon that switches the display of clipping
    // objects; the scene walk clears it once a clipping object has been queued, so only the walk's first
    // clipping object shows it.
    std::uint8_t screenAligned = 0;
    std::uint8_t snapSource = 1;
    std::uint8_t snapTarget = 1;
    std::uint8_t clippingIcon = 1;
    // Set by collectObjectOptions for a listed object with the extended colour option; read by the colour
    // filters' colour lookup.
    std::uint8_t extendedColor = 0;
    // Set by renderingTargetObject on the copy that draws an object again at another time; read by the motion
    // blur filter, which draws such a copy into its trail and returns no image.
    std::uint8_t reRender = 0;

    RenderSection* renderSection() const override { return const_cast<RenderSection*>(this); }

    std::int32_t layer() const { return static_cast<std::int32_t>(layerIndex); }
    void setLayer(std::int32_t l) { layerIndex = static_cast<std::uint32_t>(l); }

    // Fills time with the section time of object at frame and time.
    static void setObjectTime(SectionTime& out, const Edit::Object& object, std::int32_t frame, double time);
    // Makes object current and computes its section time at the section's frame and time.
    void setCurrentObject(const std::shared_ptr<Edit::Object>& object);

    // Switches the section's current object for the scope's life and makes the one current at its start
    // current again at its end, also when an effect throws.
    class CurrentObjectScope {
    public:
        explicit CurrentObjectScope(RenderSection& section) : section_(section), entry_(section.currentObject) {}
        CurrentObjectScope(RenderSection& section, const std::shared_ptr<Edit::Object>& object)
            : CurrentObjectScope(section) {
            section.setCurrentObject(object);
        }
        ~CurrentObjectScope() { section_.setCurrentObject(entry_); }
        CurrentObjectScope(const CurrentObjectScope&) = delete;
        CurrentObjectScope& operator=(const CurrentObjectScope&) = delete;
        void switchTo(const std::shared_ptr<Edit::Object>& object) { section_.setCurrentObject(object); }

    private:
        RenderSection& section_;
        const std::shared_ptr<Edit::Object> entry_;
    };

    // The list: the current object, then the filter objects directly below it (none in filter-object mode).
    void collectFilterObjects(std::uint8_t media);
    // Appends the group-control objects that carry filters for the current object.
    void applyGroupControl();
    // preInputVideo of every enabled input and filter effect of the listed objects.
    void preInputVideo();
    // The filter chain over the listed objects after start (from the first effect when null).
    std::unique_ptr<Media::ResourceBuffer> filterVideo(std::unique_ptr<Media::ResourceBuffer> image,
                                                       const Effect::EffectBase* start = nullptr);
    // The rest of the chain on an image an effect made; parentSection is the calling effect's section.
    std::unique_ptr<Media::ResourceBuffer> filterBuffer(std::unique_ptr<Media::ResourceBuffer> image,
                                                        const Effect::EffectBase* start, RenderSection* parentSection);
    void collectFilterAnchors(std::uint32_t width, std::uint32_t height, const Effect::EffectBase* start = nullptr);
    void collectMediaAnchors(std::uint8_t media, std::uint32_t width, std::uint32_t height);
    void controlVideoFilters();
    void outputVideo(Media::RenderBuffer& target, std::unique_ptr<Media::ResourceBuffer>&& image);
    void collectOutputAnchors(std::uint32_t width, std::uint32_t height);
    void getOutputView(Effect::OutputView& out);
    // The view's layer matrix from the settings of the section's layer.
    void setLayerMatrix();
    void collectObjectOptions();
    // The object task: input, filters, output, anchors. previousImage is the worker's previous-object image.
    void renderObject(std::unique_ptr<Media::ResourceBuffer>& previousImage);

private:
    template <typename F>
    void forEachListed(F&& f);
    // Each enabled video filter of the listed objects after `start` (from the first when null), as the
    // active effect; f returns false to stop.
    template <typename F>
    void forEachVideoFilterAfter(const Effect::EffectBase* start, F&& f);
};

// One object waiting under a camera control for the depth sort.
struct CameraEntry {
    RenderSection section;
    std::shared_ptr<Edit::Object> object;
    float depth = 1000000000.0f;
};

// The common base of the video and audio workers: the scene keys being walked on the worker (the
// recursion guard). Used by the worker's walk thread only.
class RenderWorkerBase {
public:
    using RenderSection = Render::RenderSection;

    // Inserts the key; false when a walk of it is already in progress.
    bool enterScene(std::uint32_t key) { return sceneKeys.insert(key).second; }
    void leaveScene(std::uint32_t key) { sceneKeys.erase(key); }

    std::unordered_set<std::uint32_t> sceneKeys;

    // One walk's hold on its scene key: entered when no walk of the key is in progress (else the
    // recursion is logged and the walk must not go on); only a key this walk inserted is removed, on every
    // way out.
    class SceneEntry {
    public:
        SceneEntry(RenderWorkerBase& worker, std::uint32_t key);
        ~SceneEntry();
        SceneEntry(const SceneEntry&) = delete;
        SceneEntry& operator=(const SceneEntry&) = delete;
        bool entered() const { return entered_; }

    private:
        RenderWorkerBase& worker_;
        std::uint32_t key_;
        bool entered_;
    };
};

// Effect registry names the walk and the section compare.
namespace EffectNames {
inline constexpr wchar_t kGroupControl[] = L"グループ制御";
inline constexpr wchar_t kCameraControl[] = L"カメラ制御";
inline constexpr wchar_t kTimeControl[] = L"時間制御(オブジェクト)";
inline constexpr wchar_t kGroupAudioControl[] = L"グループ制御(音声)";
inline constexpr wchar_t kObjectComposite[] = L"画像合成(オブジェクト)";
inline constexpr wchar_t kPartFilter[] = L"部分フィルタ";
inline constexpr wchar_t kExtendedColor[] = L"拡張色設定";
inline constexpr wchar_t kBasicOutput[] = L"基本出力";
}  // namespace EffectNames

bool hasEffectName(const Effect::EffectBase& effect, const wchar_t* name);

}  // namespace Render
