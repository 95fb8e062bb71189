#pragma once
// The base of every effect instance: inputs that make an object's picture or sound, outputs that draw
// it into the frame, the filters between them, control effects (group, camera, time, partial filter,
// scene change, filter object) and camera lights.
//
// The base holds identity, the declaration constants, the item list and a few flags; what an effect
// computes lives in its class. The registry keeps one prototype per class and makes every other
// instance from it (newInstance, then shareResource). Instances are changed on the main thread inside
// the exclusive edit section; the render workers call the per-frame operations under the shared edit lock,
// so items and flags do not change during a frame.
//
// Operations whose base behaviour is "not implemented" throw "not implement." with the operation as the
// place. Buffers handed in (the in arguments of the filters and outputs) are taken by rvalue reference:
// the caller keeps owning them until the effect moves them away, so a throwing effect never leaks one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effect/EffectItem.h"
#include "effect/FrameContext.h"
#include "effect/OutputView.h"
#include "system/IniFile.h"

namespace Media {
class ResourceBuffer;
class RenderBuffer;
class AudioBuffer;
}  // namespace Media

namespace Render {
// The state of one object's walk in a frame (Render::RenderWorkerBase::RenderSection); it derives from
// Effect::FrameContext.
class RenderSection;
}  // namespace Render

namespace Edit {
class EditSection;
class Object;
class Scene;
}  // namespace Edit

namespace Anchor {
class AnchorEvent;
}  // namespace Anchor

namespace Component {
class EffectSetting;
}  // namespace Component

namespace System {
class File;
}  // namespace System

namespace Effect {

class EffectBase;
class EffectDefine;
class EffectItemInteger;
class InputMovieEffect;

// A request to an effect's itemCommand.
struct ItemCommandRequest {
    enum Kind : std::uint32_t {
        ItemChanged = 1,        // an item's value was changed in the setting window (item)
        FileDropped = 2,        // a file was dropped onto the object (path)
        ObjectSplit = 3,        // the object was made by splitting sourceObject
        StartMoved = 4,         // the object's start was moved by a timeline drag (saved)
        EndMoved = 5,           // the object's end was moved by a timeline drag (saved)
        AudioTrack = 6,         // play the audio track of that index (track)
        PluginItemChanged = 7,  // a plug-in set an item's value (item)
        ItemInformation = 100   // the user asked for information on an item's control (item)
    };

    std::uint32_t kind = 0;
    Edit::EditSection* section = nullptr;  // through which the effect may set refresh flags
    std::shared_ptr<Edit::Object> object;  // the object the effect belongs to
    std::shared_ptr<EffectBase> effect;
    EffectItem* item = nullptr;
    std::wstring path;
    // ItemChanged of a file item chosen in the setting window: the item's path before the choice, which an
    // effect that refuses the new file puts back.
    std::wstring previousPath;
    std::shared_ptr<Edit::Object> sourceObject;
    const std::int32_t* saved = nullptr;  // StartMoved, EndMoved: the dragged edge's frame before the drag
    std::uint32_t track = 0;
};

// One entry of a preset's item selection: which items the preset writes.
struct PresetItemSelection {
    std::wstring name;
    std::uint8_t include = 1;
};

// One key and value of an effect section, in the order written.
struct IniLine {
    std::string key;
    std::string value;
};

class EffectBase {
public:
    // Values of kind and media.
    static constexpr std::uint8_t kInput = 1, kOutput = 2, kFilter = 3, kControl = 4;
    static constexpr std::uint8_t kVideo = 1, kAudio = 2, kVideoAudio = 3, kCameraLight = 4;

    virtual ~EffectBase() = default;
    EffectBase(const EffectBase&) = delete;
    EffectBase& operator=(const EffectBase&) = delete;

    // Video (video object worker; the object's first effect, filters in order, then the output effect).
    virtual void inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section);
    virtual void preInputVideo(Render::RenderSection& section);
    virtual void outputVideo(Render::RenderSection& section, Media::RenderBuffer& frame,
                             std::unique_ptr<Media::ResourceBuffer>&& in);
    virtual void createAnchor(Render::RenderSection& section, std::uint32_t width, std::uint32_t height);
    virtual void getOutputView(OutputView& out, Render::RenderSection& section);
    virtual void setOutputView(OutputView& view, Render::RenderSection& section);
    // A filter that changes nothing moves in into out; the chain stops when out stays empty.
    virtual void filterVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::ResourceBuffer>&& in);
    virtual void controlVideo(Render::RenderSection& section);
    // Whether the effect, run as a filter, may read or draw into the frame drawn so far while it runs (the
    // section's target, the frame's buffers, a nested render, a script's or plug-in's frame access). A
    // filter that reads only its input and its own resources answers false: a filter object whose every
    // filter does hands them the frame itself instead of a copy of it.
    virtual bool readsFrameWhileFiltering() const { return true; }

    // Audio (audio object worker).
    virtual void inputAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section);
    virtual void preInputAudio(Render::RenderSection& section);
    virtual void outputAudio(Render::RenderSection& section, Media::AudioBuffer& target,
                             std::unique_ptr<Media::AudioBuffer>&& in);
    virtual void filterAudio(std::unique_ptr<Media::AudioBuffer>& out, Render::RenderSection& section,
                             std::unique_ptr<Media::AudioBuffer>&& in);
    virtual void controlAudio(Render::RenderSection& section);

    // Description.
    virtual const EffectDefine* getDefaultInputEffect() const { return nullptr; }
    // The name as shown: translated in the section named after the effect while a language is active.
    virtual std::wstring getDisplayName() const;
    // How many tracks of a kind (0 video, 1 audio) the effect offers.
    virtual std::uint32_t getTrackInfo(std::int32_t /*kind*/) const { return 0; }
    virtual EffectItemInteger* getLayerRange();
    // Width in the low 16 bits, height in the high 16 bits; 0 when unknown.
    virtual std::uint32_t getSourceSize() const { return 0; }
    virtual InputMovieEffect* asInputMovieEffect() { return nullptr; }
    // The waveform of a sound-bearing input: 16-bit entries (high byte maximum, low byte minimum, 128
    // silence), 128 a second of the source; none while it is not loaded.
    virtual void getWaveformBuffer(std::shared_ptr<const std::vector<std::uint16_t>>& out) const;
    // The entry of that waveform which plays at the section's time (the object and its time current), as a
    // fractional index. The timeline asks only effects that gave a waveform.
    virtual float getWaveformPosition(const Render::RenderSection& section) const;
    virtual bool isReferenceScene(const Edit::Scene& /*scene*/) const { return false; }
    virtual bool getReferenceSceneTime(const Edit::Scene& scene, std::int32_t frame, double& out) const;
    virtual std::int32_t getReferenceScene() const { return -1; }

    // Interaction (main thread).
    virtual bool anchorEvent(Anchor::AnchorEvent& event);
    // True when the effect handled the request.
    virtual bool itemCommand(ItemCommandRequest& /*request*/) { return false; }
    virtual bool canDropFile(const std::vector<std::wstring>& /*paths*/) const { return false; }
    virtual void onRegister(EffectDefine& /*define*/) {}
    virtual void updateItemVisibility() {}
    // After the setting window made the block's rows, each time it makes them (also when the block opens).
    virtual void setupItemControls(Component::EffectSetting& /*block*/) {}

    // Instances and shared resources.
    virtual std::shared_ptr<EffectBase> newInstance() const = 0;
    virtual void createResource() {}
    virtual void shareResource(const EffectBase& /*prototype*/) {}
    // Gives the items the values the effect's definition declares, where an instance takes its values from
    // the prototype, which holds the user's saved defaults once a default file is read (a script): a reset
    // of the defaults starts from these. Other effects' fresh instances already have them.
    virtual void restoreDeclaredValues() {}

    // Copies every item value (and folded flag) of another instance of the same effect and sets changed.
    // Another effect throws "different effect.", another item count "different number of items."; either
    // changes nothing.
    void setItemData(const EffectBase& other);

    // The effect section's lines: effect.name, the flags that are set, one line per saved item and
    // name + ".hide" after each folded item. A select item whose value is not in its list throws.
    std::vector<IniLine> iniSectionLines() const;
    // The preset form: the same leading lines, then only the selected items, without ".hide" lines.
    std::vector<IniLine> presetSectionLines(const std::vector<PresetItemSelection>& selection) const;
    // Writes iniSectionLines (or the preset form) to an open file, one "key=value" CR LF line each.
    void saveIniSectionParameter(System::File& file) const;
    void savePresetSectionParameter(System::File& file, const std::vector<PresetItemSelection>& selection) const;
    // Reads the flags and every item from an effect section and sets changed. A bad item value is logged
    // and skipped; a flag (an item's folded flag too) that is not an integer throws before anything changes.
    void loadIniSectionParameter(const System::IniFile::SectionRef& section);
    // Reads a section of the predecessor's object files; effectConf is the effect settings document
    // (its "OldScript." tables rename the predecessor's keys), null for the installed one.
    void loadTxoSectionParameter(const System::IniFile::SectionRef& section, System::IniFile* effectConf = nullptr);

    // The item of that name (first match), or null.
    EffectItem* findItem(const std::wstring& itemName) const;

    const std::uint64_t instanceNumber;  // from 1, one per instance made in the process
    const wchar_t* name = L"";           // the registry key; same pointer = same effect
    std::uint8_t kind = 0;
    std::uint8_t media = 0;
    std::uint8_t subMedia = 0;
    const wchar_t* menuGroup = L"";  // the group in the object-add and filter menus
    std::vector<EffectItem*> items;  // declaration order = save order; not owned

    std::uint8_t displayHide = 0;         // display.hide: the block is folded in the setting window
    std::uint8_t displayLock = 0;         // display.lock: the anchors are not offered for dragging
    std::uint8_t disable = 0;             // effect.disable: the render walk skips the effect
    std::uint8_t filterObjectUsable = 0;  // may be placed in a filter object
    std::uint8_t readsFrame = 0;          // works on the frame drawn so far (partial filter, scene change)
    std::uint8_t objectOption = 0;        // collected from filter objects as an option of the object's drawing
    // The items were written back as a whole (an undo or redo step, a preset, a reset to the defaults),
    // with no change notice: an effect that caches what it derives from them rebuilds it and clears this.
    std::uint8_t changed = 0;

    // The number the next effect made will get.
    static std::uint64_t peekNextInstanceNumber();

protected:
    EffectBase();

    // Offers files of the filter (description and pattern, each ended by a NUL) dropped on a layer to this
    // effect under the handler's name: the drop makes an object of the effect that receives the file.
    // Called from the class's createResource; the input service makes the readers (effect/LayerDropFile.h).
    void registerLayerDropFile(const wchar_t* handlerName, std::wstring_view fileFilter) const;
};

// The item of an effect that a predecessor key names through the "OldScript." + effect name section of
// the effect settings document, or null. effectConf null: the installed document.
EffectItem* findOldItem(const EffectBase& effect, const std::string& key, System::IniFile* effectConf = nullptr);

// The effect settings document (effect.conf): the one installed with setEffectSettingsDocument, else the
// settings service's, or null while there is neither.
System::IniFile* effectSettingsDocument();
// Installs a document in place of the settings service's (tools and tests); null removes it.
void setEffectSettingsDocument(System::IniFile* document);

}  // namespace Effect
