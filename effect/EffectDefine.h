#pragma once
// The registry entry of one effect class (built-in, script or filter plug-in effect).
//
// It owns the class's prototype (made at registration; it holds the class's defaults and its shared
// resources), makes every other instance from it, is the class's entry in the effect menus and keeps the
// user's defaults: the default file "%Default%/<key>.effect", written from an effect by the setting window
// and read (once between saves) before the defaults are used. For an input effect the file may also name
// the output effect that follows it, with that effect's values.
//
// Settings: the section "Effect.<key>" of mobrix2.ini holds label, order, hide and PresetExclude (the
// "|"-separated item names that presets leave out; its default comes from the PresetExclude section of
// system.conf).
//
// A key that could leave the default folder as a file name (it holds "/" or "\") or that holds a control
// character has no default file: such a key is refused for file use with a WARN line.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "effect/EffectMenuDefine.h"
#include "system/Config.h"

namespace System {
class IniFile;
}  // namespace System

namespace Effect {

class EffectBase;
class EffectService;

class EffectDefine : public EffectMenuDefine {
public:
    // Calls the prototype's createResource (which may throw: the class then stays unregistered) and reads
    // the settings.
    EffectDefine(EffectService& registry, std::shared_ptr<EffectBase> prototype, std::uint32_t sequence);

    const wchar_t* getName() const override;
    // The key translated in the language section named after it (falling back to the effect table).
    std::wstring getDisplayName() const override;
    std::uint8_t getKind() override;
    std::uint8_t getMedia() override;
    std::uint8_t getSubMedia() override;
    bool isFilterObjectUsable() override;
    bool isFilterObject() const override { return filterObject; }
    void createObject(std::int32_t layer, std::int32_t frame, bool asFilterObject) override;
    void addToObject(const std::shared_ptr<Edit::Object>& object, EffectBase* at, bool replace) override;
    // True when the effect's key is the very same string as the prototype's (instances of one class).
    bool isDefineOf(const EffectBase& effect) const override;

    // A new instance: the prototype's newInstance, then shareResource with the prototype.
    std::shared_ptr<EffectBase> createEffect() const;

    // "%Default%/<key>.effect", expanded; empty (after a WARN) for a key that is not safe as a file name.
    std::wstring getDefaultFilePath() const;
    // Reads the default file into the prototype (and the output defaults) once between saves. Output
    // effects have none. A section Effect.1 with keys but no effect.name throws "ini file parameter
    // undefined."; one naming an unknown effect, no output, or an output whose media cannot follow this
    // input is ignored. A file whose text cannot be read is named in a WARN line before its error goes on;
    // one that does not open (a folder, a file the user may not read) is named in a WARN line and gives no
    // values.
    void loadDefaultFile();
    // Writes the effect's values (and, for an input effect, the given output effect's) as the new
    // defaults; an effect of another class writes nothing. Failures of the file layer propagate.
    void saveDefaultFile(const EffectBase& effect, const EffectBase* output);
    // Deletes the default file and gives the prototype the values of a fresh, registered instance again.
    void resetDefaultFile();
    // The output effect that follows an input effect of this class: the one named by the default file,
    // else by the media (3 映像再生, 1 標準描画 or 基本出力 after フレームバッファ, 2 音声再生). Other media throw
    // "invalid input effect type.". A default file that cannot be read leaves the choice to the media.
    EffectDefine* getOutputEffect();

    // The key safety rule of the default files (also for other per-key files).
    static bool isSafeFileKey(const std::wstring& key);

    // The system settings document (system.conf) for the PresetExclude defaults: the one installed here,
    // else the settings service's, else none. Tools and tests install their own; null removes it.
    static void setSystemSettingsDocument(System::IniFile* document);
    static System::IniFile* systemSettingsDocument();

    // The second settings group: PresetExclude, in the same section.
    System::Config::Group excludeGroup;
    System::Config::String presetExclude;

    std::shared_ptr<EffectBase> prototype;
    // The output effect named by the default file and an instance holding its defaults; empty when none.
    std::shared_ptr<EffectBase> outputDefault;
    EffectDefine* outputDefine = nullptr;
    bool defaultLoaded = false;
    // Set by the filter object's registration hook.
    bool filterObject = false;

private:
    void readDefaultFile(const std::wstring& path);

    EffectService* registry_;
    System::Config::GroupBinding excludeRegistration_;
};

}  // namespace Effect
