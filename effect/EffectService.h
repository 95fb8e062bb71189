#pragma once
// The registry of everything that can be put on an object or on a number item: the effect classes, the
// aliases (saved objects and effects), the movement modes and the movement parameter presets.
//
// Built once by the entry function (after the caches, before undo): the nine movement modes and the
// built-in effects in the order of the catalogue, then the aliases of %Alias%, the movement parameter
// presets and the palettes of %Default% with their preset colours. Every registration takes the next number
// of one counter, shared by modes, effects and aliases, and used up even when the registration fails; the
// number is the entry's default menu order. Keys are compared exactly; the first registration of a key wins,
// a later one is reported and dropped.
//
// The built-in classes live in the effects library, which depends on this one: it installs its catalogue
// (setCatalogue) before the service is made. Registration failures are shown through the error reporter
// that the application installs (the error dialog); without one they go to the log at ERROR.
//
// Threads: built and changed on the main thread. The maps are not locked; readers on the render threads
// rely on them not changing after construction.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "effect/AliasDefine.h"
#include "effect/EffectDefine.h"
#include "effect/MovementDefine.h"
#include "effect/MovementParamsManager.h"
#include "effect/PaletteManager.h"
#include "system/Exception.h"

namespace Effect {

class EffectBase;
class MovementBase;

class EffectService {
public:
    // What the effects library registers: the nine movement modes, then the built-in effects.
    struct Catalogue {
        void (*registerMovements)(EffectService& service) = nullptr;
        void (*registerEffects)(EffectService& service) = nullptr;
    };
    static void setCatalogue(Catalogue catalogue);
    static const Catalogue& catalogue();
    // Step 5 of the construction, after the built-in effects: what the user added (script files, then
    // filter plug-ins). Installed by the program, whose layers above this one hold them; empty: nothing.
    using AddedRegistration = std::function<void(EffectService& service)>;
    static void setAddedRegistration(AddedRegistration registration);

    // Shows one registration failure (UTF-8 text); an empty function restores the ERROR log line.
    using ErrorReporter = std::function<void(const std::string& text)>;
    static void setErrorReporter(ErrorReporter reporter);
    static void reportError(const std::string& text);

    // The media facts of a file as the input service finds them, for getInputEffectName.
    struct MediaFileInfo {
        bool opened = false;
        bool hasVideo = false;
        std::int64_t videoFrames = 0;
        bool hasAudio = false;
    };
    // The input service's side: its extension lists (lower case, without the point) and opening a file as
    // video (asVideo) or as audio. Installed by the input service; without it no file is a media file.
    struct InputFileProbe {
        std::function<std::vector<std::wstring>()> videoExtensions;
        std::function<std::vector<std::wstring>()> audioExtensions;
        std::function<MediaFileInfo(const std::wstring& path, bool asVideo)> open;
    };
    static void setInputFileProbe(InputFileProbe probe);
    // What the palette manager shows and the edit section its changes run in, installed by the
    // application before the registry is made (the edit side provides it). A missing error dialog sends
    // the palette errors to the error reporter.
    static void setPaletteUi(PaletteManager::Ui ui);

    // The registry itself (null while it does not exist).
    static EffectService* instance();

    EffectService();
    ~EffectService();
    EffectService(const EffectService&) = delete;
    EffectService& operator=(const EffectService&) = delete;

    // The nine built-in modes in their order (移動無し ... 移動量指定): the same instances that new items
    // start with.
    void registerBuiltinMovements();
    // Registers a mode under its name; null after a duplicate or a failure (reported).
    std::shared_ptr<MovementBase> registerMovement(const std::function<std::shared_ptr<MovementBase>()>& make,
                                                   const char* typeName);
    template <typename T>
    std::shared_ptr<MovementBase> registerMovement(const char* typeName) {
        return registerMovement([] { return std::shared_ptr<MovementBase>(std::make_shared<T>()); }, typeName);
    }
    // Registers an effect class through a prototype; null after a duplicate or a failure (reported).
    // typeName is the class's name as error texts show it ("class Effect::ColorFilter").
    std::shared_ptr<EffectBase> registerEffect(const std::function<std::shared_ptr<EffectBase>()>& make,
                                               const char* typeName);
    template <typename T>
    std::shared_ptr<EffectBase> registerEffect(const char* typeName) {
        return registerEffect([] { return std::shared_ptr<EffectBase>(std::make_shared<T>()); }, typeName);
    }
    // Appends one alias entry per file "%Alias%/*.<extension>", in listing order.
    void registerAlias(const std::wstring& extension, std::uint8_t kind);

    // Lookups. findEffect throws "not found effect." (the name as note), findMovement "not found
    // movement."; createEffect gives null for an unknown name.
    EffectDefine& findEffect(const std::wstring& name);
    EffectDefine* tryFindEffect(const std::wstring& name);
    // The registered prototype of a class, found by its registry name: effects that call another
    // class's routines use it, so they share that class's resources. A registry without the class (or
    // one whose entry of that name is another class) throws "default effect not found" with the class's
    // type name as note, which fails only the object being drawn.
    template <typename T>
    static T& getDefaultEffect() {
        if (T* found = findDefaultEffect<T>()) return *found;
        throw System::Exception::fromMessage("Effect::EffectService::getDefaultEffect", "default effect not found",
                                             T::typeName);
    }
    // The same prototype, or null when the registry does not exist or does not hold the class.
    template <typename T>
    static T* findDefaultEffect() {
        EffectService* registry = instance();
        EffectDefine* define = registry ? registry->tryFindEffect(T::registryName) : nullptr;
        return define ? dynamic_cast<T*>(define->prototype.get()) : nullptr;
    }
    std::shared_ptr<EffectBase> createEffect(const std::wstring& name);
    MovementDefine& findMovement(const std::wstring& name);
    MovementDefine* tryFindMovement(const std::wstring& name);
    // For the predecessor's object files: a registered name, else its new name from the "OldScript"
    // section of effect.conf, through findEffect.
    EffectDefine& findOldScriptEffect(const std::wstring& name);

    // Lists, sorted by menu order.
    // kind: 0 all, 200 object-creatable, 201/203 filters and effect aliases, 202 filter-object contents,
    // else that kind; media: 0 all, 5 none, else as the menus filter (see the .cpp).
    std::vector<EffectMenuDefine*> getEffectMenuList(std::uint8_t kind, std::uint8_t media);
    std::vector<std::wstring> getEffectLabelList();
    std::vector<EffectDefine*> getSortedEffectDefines();
    // The listed modes; filter may change the list (add 再生範囲) before it is sorted.
    std::vector<MovementDefine*> getMovementList(
        const std::function<void(std::vector<MovementDefine*>&)>& filter = nullptr);

    // File types, through the input service.
    bool isMediaFile(const std::wstring& path) const;
    // 動画ファイル, 画像ファイル or 音声ファイル for a file; empty when none fits or it cannot be opened.
    std::wstring getInputEffectName(const std::wstring& path) const;

    // Gives the first alias of that name the label; nothing when none matches. With an extension only an
    // alias of that file type counts: "x.object" and "x.effect" are two entries with labels of their own.
    void setAliasLabel(const std::wstring& name, const std::wstring& label, const std::wstring& extension = {});
    // Drops every alias entry (they write their settings back first) and registers "object" (100) and
    // "effect" (101) aliases again.
    void reloadAliases();

    MovementParamsManager movementParams;
    PaletteManager palettes;
    bool ready = false;
    std::uint32_t sequence = 0;
    std::unordered_map<std::wstring, EffectDefine> effects;
    std::unordered_map<std::wstring, MovementDefine> movements;
    std::vector<std::unique_ptr<AliasDefine>> aliases;

    // The three modes the rest of the program refers to.
    MovementDefine* noMove = nullptr;       // 移動無し: every new number item starts with it
    MovementDefine* linearSpeed = nullptr;  // 直線移動(時間制御): the time control's first item
    MovementDefine* movieRange = nullptr;   // 再生範囲: the media inputs' playback positions
};

}  // namespace Effect
