/*
 * Fills one registry with movement modes, effects and aliases, then answers lookups and builds
 * sorted menu lists from it. The layers above hand in their functions through static setters,
 * which have to run before the constructor to take part in the registration. The constructor calls
 * those functions back with itself as argument, and they register their entries through it; the
 * alias folder is read after them. One counter numbers modes, effects and aliases alike, and that
 * number decides ties when lists are sorted. Lists and lookups give out plain pointers and
 * references into the registry's own containers, so they live only as long as the entries do.
 */
#include "effect/EffectService.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "effect/EffectBase.h"
#include "effect/MediaFit.h"
#include "effect/Movements.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

// A function-local static is made at its first use, so a setter called from another file's static
// initialiser still finds it constructed. The other installed functions are kept the same way.
EffectService::Catalogue& installedCatalogue() {
    static EffectService::Catalogue catalogue;
    return catalogue;
}

EffectService::ErrorReporter& installedReporter() {
    static EffectService::ErrorReporter reporter;
    return reporter;
}

EffectService::InputFileProbe& installedProbe() {
    static EffectService::InputFileProbe probe;
    return probe;
}

PaletteManager::Ui& installedPaletteUi() {
    static PaletteManager::Ui ui;
    return ui;
}

// The installed palette functions, with the error reporter standing in for a missing error dialog.
PaletteManager::Ui paletteUi() {
    // Works on a copy, so the installed functions keep their missing error dialog. The registry
    // hands this copy to its palette manager while it is being constructed; a later setPaletteUi
    // changes only what the next registry gets.
    PaletteManager::Ui ui = installedPaletteUi();
    if (!ui.errorDialog) {
        // The reporter is looked up when an error is shown, not here, so one installed after the
        // registry was made is still used.
        ui.errorDialog = [](const std::wstring& text, const std::string& detail) {
            std::string message = System::wideToUtf8(text);
            if (!detail.empty()) message += "\n\n" + detail;
            EffectService::reportError(message);
        };
    }
    return ui;
}

// Set by the constructor before it registers anything and cleared by the destructor or by a failed
// construction. The service does not own itself through it; whoever made the registry destroys it.
EffectService* current = nullptr;

template <typename Entry>
// Equal order values (a hand-edited settings file) keep the registration order, which is each entry's default
// order, not the order of the hash map the entries come from.
void sortByOrder(std::vector<Entry*>& list) {
    // std::sort is not stable, so equal orders need a second key for a repeatable result. Two
    // entries that both have order 5, with defaults 30 and 12, come out as 12, then 30.
    std::sort(list.begin(), list.end(), [](const Entry* a, const Entry* b) {
        if (a->order != b->order) return a->order < b->order;
        return a->order.defaultValue < b->order.defaultValue;
    });
}

bool contains(const std::vector<std::wstring>& list, const std::wstring& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Why a name cannot be a key, or null. Every file that names an entry (projects, aliases, presets, the
// settings) writes the name on one line, and a number item writes its mode's name between its values,
// flags and parameters, which "," and "|" separate: a name holding one would not read back, and what
// uses the entry would lose it at the next load.
const char* refusedEffectName(const std::wstring& name) {
    if (name.find_first_of(L"\r\n") != std::wstring::npos) return "The effect name holds a line break.";
    return nullptr;
}

const char* refusedMovementName(const std::wstring& name) {
    if (name.find_first_of(L"\r\n") != std::wstring::npos) return "The movement name holds a line break.";
    if (name.find_first_of(L",|") != std::wstring::npos) return "The movement name holds \",\" or \"|\".";
    return nullptr;
}

}  // namespace

void EffectService::setCatalogue(Catalogue catalogue) { installedCatalogue() = catalogue; }

const EffectService::Catalogue& EffectService::catalogue() { return installedCatalogue(); }

void EffectService::setErrorReporter(ErrorReporter reporter) { installedReporter() = std::move(reporter); }

// Needs no registry, so it also works while one is being built or after one has failed. The text
// is passed as an argument and not as the format, so a "%" in a file or effect name is printed as
// it is.
void EffectService::reportError(const std::string& text) {
    if (const ErrorReporter& reporter = installedReporter()) {
        reporter(text);
    } else {
        System::Log::error("Effect::EffectService", "%s", text);
    }
}

void EffectService::setInputFileProbe(InputFileProbe probe) { installedProbe() = std::move(probe); }

void EffectService::setPaletteUi(PaletteManager::Ui ui) { installedPaletteUi() = std::move(ui); }

EffectService* EffectService::instance() { return current; }

namespace {
EffectService::AddedRegistration& addedRegistration() {
    static EffectService::AddedRegistration registration;
    return registration;
}
}  // namespace

void EffectService::setAddedRegistration(AddedRegistration registration) {
    addedRegistration() = std::move(registration);
}

// The order matters: modes come first, then the finder and the three mode pointers, then the
// built-in effects, the added ones, the aliases, and last the parameter presets and palettes. An
// exception from any of these steps abandons the whole registry, while a failure that a register
// function reports costs only that entry.
EffectService::EffectService()
    : movementParams([](const std::wstring& text) { reportError(System::wideToUtf8(text)); }), palettes(paletteUi()) {
    // Set before the first registration so that code run by the steps below can already reach the
    // registry through instance() and find what has been registered so far.
    current = this;
    try {
        const Catalogue& built = catalogue();
        if (built.registerMovements) built.registerMovements(*this);
        // From here on, modes named in files resolve to the registered ones (script modes included).
        Movements::setFinder([this](const std::wstring& name) -> const MovementBase* {
            const MovementDefine* define = tryFindMovement(name);
            return define ? define->movement.get() : nullptr;
        });
        // These throw when the catalogue did not register the mode, which makes the construction
        // fail. The pointers stay valid while later modes are added, because an unordered_map does
        // not move its elements when it rehashes.
        noMove = &findMovement(L"移動無し");
        linearSpeed = &findMovement(L"直線移動(時間制御)");
        movieRange = &findMovement(L"再生範囲");

        if (built.registerEffects) built.registerEffects(*this);
        if (const AddedRegistration& added = addedRegistration()) added(*this);

        aliases.clear();
        registerAlias(L"object", EffectMenuDefine::kObjectAlias);
        registerAlias(L"effect", EffectMenuDefine::kEffectAlias);

        movementParams.loadMovementParams();
        palettes.loadPalettes();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the two global
        // references to it are taken back here. Otherwise the finder would keep calling into a
        // destroyed registry.
        Movements::setFinder({});
        current = nullptr;
        throw;
    }
    // Stays false while the registration functions run, so code called from them can tell a
    // registry under construction from a finished one.
    ready = true;
}

EffectService::~EffectService() {
    // The finder captured this registry and reads its movement map, so it has to go before the
    // members are destroyed, which happens after this body.
    Movements::setFinder({});
    if (current == this) current = nullptr;
}

void EffectService::registerBuiltinMovements() {
    // Used only in error texts, and matched to the built-in modes by position, so both lists must
    // keep the same order. A tenth mode (index 9) would be reported under the base class's name.
    static const char* const typeNames[] = {
        "class Effect::NoMove",      "class Effect::MovieRange",        "class Effect::LinearMove",
        "class Effect::LinearSpeed", "class Effect::InterpolationMove", "class Effect::InterpolationSpeed",
        "class Effect::RandomMove",  "class Effect::TeleportationMove", "class Effect::SpeedMove",
    };
    const auto& modes = Movements::builtin();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const std::shared_ptr<MovementBase> mode = modes[i];
        // Hands out the existing instance instead of making a new one, so the registry and
        // Movements::builtin() share the same mode objects.
        registerMovement([mode] { return mode; },
                         i < std::size(typeNames) ? typeNames[i] : "class Effect::MovementBase");
    }
}

std::shared_ptr<MovementBase> EffectService::registerMovement(
    const std::function<std::shared_ptr<MovementBase>()>& make, const char* typeName) {
    // The number is used up whatever happens below, so later entries keep their numbers.
    const std::uint32_t number = sequence++;
    // The mode is made inside the try, so a throwing constructor is reported and the registration
    // goes on with the next entry. The key may not be known by then, which is why that message
    // shows typeName.
    try {
        std::shared_ptr<MovementBase> mode = make();
        const std::wstring key = mode->name;
        if (const char* refused = refusedMovementName(key)) {
            reportError(System::format("Failed to register movement. [%s]\n\n%s", key, refused));
            return nullptr;
        }
        // try_emplace would also keep the first entry, but silently; the check is there to report
        // the duplicate.
        if (movements.contains(key)) {
            reportError(System::format("Failed to register movement. [%s]\n\n%s", key,
                                       "Duplicate movements with the same key exist."));
            return nullptr;
        }
        movements.try_emplace(key, mode, number);
        System::Log::info("Effect::EffectService::registerMovement", L"register movement [%s]", key);
        return mode;
    } catch (const std::exception& error) {
        reportError(System::format("Failed to register movement. [%s]\n\n%s", typeName, error.what()));
        return nullptr;
    }
}

std::shared_ptr<EffectBase> EffectService::registerEffect(const std::function<std::shared_ptr<EffectBase>()>& make,
                                                          const char* typeName) {
    // Taken before anything can fail, as for a mode: when the effect numbered 14 is refused, the
    // next one still gets 15, and its default menu place does not shift.
    const std::uint32_t number = sequence++;
    try {
        std::shared_ptr<EffectBase> effect = make();
        const std::wstring key = effect->name;
        if (const char* refused = refusedEffectName(key)) {
            reportError(System::format("Failed to register effect. [%s]\n\n%s", key, refused));
            return nullptr;
        }
        if (effects.contains(key)) {
            reportError(System::format("Failed to register effect. [%s]\n\n%s", key,
                                       "Duplicate effects with the same key exist."));
            return nullptr;
        }
        // The entry makes the class's shared resources; when that throws nothing is inserted.
        EffectDefine& define = effects.try_emplace(key, *this, effect, number).first->second;
        System::Log::info("Effect::EffectService::registerEffect", L"register effect [%s]", key);
        // Called once the entry is in the map, so the effect can already be found by its name. The
        // reference stays valid even if further effects are registered meanwhile.
        effect->onRegister(define);
        return effect;
    } catch (const std::exception& error) {
        reportError(System::format("Failed to register effect. [%s]\n\n%s", typeName, error.what()));
        return nullptr;
    }
}

void EffectService::registerAlias(const std::wstring& extension, std::uint8_t kind) {
    const std::vector<System::File::FileInfo> files =
        System::File::findFiles(System::FileName::expanded(L"%Alias%\\*." + extension));
    // Each file has its own try, so one that cannot be made into an entry is reported and the rest
    // are still listed. Names are not checked for duplicates, since an "object" and an "effect"
    // file may share one.
    for (const System::File::FileInfo& file : files) {
        const std::wstring name = System::FileName::getStem(file.path);
        const std::uint32_t number = sequence++;
        try {
            // Listed without a folder: the path is the file's name as the folder spells it.
            aliases.push_back(std::make_unique<AliasDefine>(*this, name, extension, kind, number, file.path));
            System::Log::info("Effect::EffectService::registerAlias", L"register alias [%s]", name);
        } catch (const std::exception& error) {
            reportError(System::format("Failed to register alias. [%s]\n\n%s", name, error.what()));
        }
    }
}

// Destroys the entries, so alias pointers taken from an earlier menu list must not be used
// afterwards. The counter is not set back: ten aliases numbered 120 to 129 get new default orders
// from the counter's present value on, in listing order.
void EffectService::reloadAliases() {
    // The old entries write their settings back before the new ones read them.
    aliases.clear();
    registerAlias(L"object", EffectMenuDefine::kObjectAlias);
    registerAlias(L"effect", EffectMenuDefine::kEffectAlias);
}

EffectDefine* EffectService::tryFindEffect(const std::wstring& name) {
    auto found = effects.find(name);
    return found == effects.end() ? nullptr : &found->second;
}

EffectDefine& EffectService::findEffect(const std::wstring& name) {
    if (EffectDefine* define = tryFindEffect(name)) return *define;
    throw System::Exception::fromMessage("Effect::EffectService::findEffect", "not found effect.",
                                         System::wideToUtf8(name));
}

std::shared_ptr<EffectBase> EffectService::createEffect(const std::wstring& name) {
    EffectDefine* define = tryFindEffect(name);
    return define ? define->createEffect() : nullptr;
}

MovementDefine* EffectService::tryFindMovement(const std::wstring& name) {
    auto found = movements.find(name);
    return found == movements.end() ? nullptr : &found->second;
}

MovementDefine& EffectService::findMovement(const std::wstring& name) {
    if (MovementDefine* define = tryFindMovement(name)) return *define;
    throw System::Exception::fromMessage("Effect::EffectService::findMovement", "not found movement.", nullptr);
}

// A registered name wins over a row in the settings. Otherwise the name is replaced at most once:
// with rows A to B and B to C, asking for A looks up B and does not go on to C.
EffectDefine& EffectService::findOldScriptEffect(const std::wstring& name) {
    if (EffectDefine* define = tryFindEffect(name)) return *define;
    std::wstring renamed = name;
    if (System::IniFile* conf = effectSettingsDocument()) {
        // A missing key is recognised by the address of the shared empty value, not by its
        // content.
        const System::IniFile::VALUE& value = conf->getSection("OldScript").findValue(System::wideToUtf8(name));
        // A row left without a new name (hand-edited) maps nothing, so that a failure names what the
        // file asked for.
        if (&value != &System::IniFile::emptyValue() && !value.text.empty()) renamed = System::utf8ToWide(value.text);
    }
    return findEffect(renamed);
}

std::vector<EffectMenuDefine*> EffectService::getEffectMenuList(std::uint8_t kind, std::uint8_t media) {
    std::vector<EffectMenuDefine*> list;
    auto consider = [&](EffectMenuDefine& entry, const EffectBase* prototype) {
        // Left out for every kind, including 0.
        if (entry.isFilterObject()) return;
        const std::uint8_t entryKind = entry.getKind();
        bool kindPasses = false;
        switch (kind) {
            case 0:
                kindPasses = true;
                break;
            case 200:
                // An effect of another kind also counts as creatable when its prototype names a
                // default input effect. Aliases are passed without a prototype, so for them only
                // the kind decides.
                kindPasses = entryKind == EffectBase::kInput || entryKind == EffectBase::kControl ||
                             entryKind == EffectMenuDefine::kObjectAlias ||
                             (prototype && prototype->getDefaultInputEffect() != nullptr);
                break;
            // Both accept the same kinds; 203 is narrowed further below to entries usable in a
            // filter object.
            case 201:
            case 203:
                kindPasses = entryKind == EffectBase::kFilter || entryKind == EffectMenuDefine::kEffectAlias;
                break;
            case 202:
                kindPasses = entryKind == EffectBase::kFilter || entryKind == EffectBase::kControl ||
                             entryKind == EffectMenuDefine::kObjectAlias;
                break;
            default:
                kindPasses = entryKind == kind;
                break;
        }
        if (!kindPasses || !mediaPassesMenu(media, entry.getMedia())) return;
        // The usable flag splits the lists: 200 leaves such entries out, while 202 and 203 take
        // nothing else. Kind 4 passed the plain comparison above and has to meet two further
        // conditions.
        if (kind == 200 && entry.isFilterObjectUsable()) return;
        if ((kind == 202 || kind == 203) && !entry.isFilterObjectUsable()) return;
        if (kind == 4 && !(entry.getSubMedia() == 5 && entry.isFilterObjectUsable())) return;
        list.push_back(&entry);
    };
    for (auto& [key, define] : effects) consider(define, define.prototype.get());
    for (auto& alias : aliases) consider(*alias, nullptr);
    sortByOrder(list);
    return list;
}

std::vector<std::wstring> EffectService::getEffectLabelList() {
    std::vector<Menu::MenuDefineBase*> entries;
    for (auto& [key, define] : effects) entries.push_back(&define);
    for (auto& alias : aliases) entries.push_back(alias.get());
    sortByOrder(entries);
    std::vector<std::wstring> labels;
    for (const Menu::MenuDefineBase* entry : entries) {
        // Labels come in the order of the first entry that carries them. Entries labelled A, none,
        // B, A in menu order give A, B.
        if (!entry->label.value().empty() && !contains(labels, entry->label)) labels.push_back(entry->label);
    }
    return labels;
}

std::vector<EffectDefine*> EffectService::getSortedEffectDefines() {
    std::vector<EffectDefine*> list;
    list.reserve(effects.size());
    for (auto& [key, define] : effects) list.push_back(&define);
    sortByOrder(list);
    return list;
}

std::vector<MovementDefine*> EffectService::getMovementList(
    const std::function<void(std::vector<MovementDefine*>&)>& filter) {
    std::vector<MovementDefine*> list;
    for (auto& [key, define] : movements) {
        if (define.movement->listed) list.push_back(&define);
    }
    // Runs before the sort, so a mode the filter appends lands at its own menu place and not at
    // the end.
    if (filter) filter(list);
    sortByOrder(list);
    return list;
}

// Judges by the extension alone and does not open the file, so a true result does not promise that
// it can be read.
bool EffectService::isMediaFile(const std::wstring& path) const {
    const InputFileProbe& probe = installedProbe();
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension.empty()) return false;
    return (probe.videoExtensions && contains(probe.videoExtensions(), extension)) ||
           (probe.audioExtensions && contains(probe.audioExtensions(), extension));
}

std::wstring EffectService::getInputEffectName(const std::wstring& path) const {
    const InputFileProbe& probe = installedProbe();
    if (!probe.open) return {};
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension.empty()) return {};
    MediaFileInfo info;
    if (probe.videoExtensions && contains(probe.videoExtensions(), extension)) info = probe.open(path, true);
    // Reached when the extension is not a video one or opening as video failed, so an extension in
    // both lists gets a second try as audio.
    if (!info.opened && probe.audioExtensions && contains(probe.audioExtensions(), extension)) {
        info = probe.open(path, false);
    }
    if (!info.opened) return {};
    if (!info.hasVideo) return info.hasAudio ? L"音声ファイル" : L"";
    // Fewer than two frames is not treated as a movie. One frame with sound gives the audio name,
    // one frame without sound the image name, and 300 frames the movie name whether or not there
    // is sound.
    if (info.videoFrames < 2) return info.hasAudio ? L"音声ファイル" : L"画像ファイル";
    return L"動画ファイル";
}

void EffectService::setAliasLabel(const std::wstring& name, const std::wstring& label, const std::wstring& extension) {
    for (auto& alias : aliases) {
        // With an empty extension the first alias of that name is taken, and "object" aliases are
        // registered before "effect" ones. For "x.object" and "x.effect", the label then goes to
        // "x.object" only.
        if (alias->name == name && (extension.empty() || alias->extension == extension)) {
            alias->label = label;
            return;
        }
    }
}

}  // namespace Effect
