/*
 * Loads one plug-in library, takes its name and information from it, and gives plug-ins a
 * key-value store inside the current project. The store functions are static and act on the
 * plug-in name set last, so the project listeners set that name before they enter plug-in code.
 * Texts are returned as pointers into strings the host owns, and a refused or failed call gives a
 * neutral value instead of an exception.
 */
#include "plugin/CommonPlugin.h"

#include <cstdio>
#include <functional>

#include "edit/EditService.h"
#include "plugin/CommonEditSection.h"
#include "plugin/CommonEditSectionState.h"
#include "plugin/CommonPluginService.h"
#include "plugin/LibraryError.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginLibrary.h"
#include "plugin/PluginText.h"
#include "system/EventCommandType.h"
#include "system/EventService.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

constexpr const char* kConstructPlace = "Plugin::CommonPlugin::CommonPlugin";
constexpr std::int32_t kMaxBinarySize = 4096;

// The key into the project's plug-in data for the PROJECT_FILE functions; it has to be set before
// a plug-in gets to call them.
std::string gCurrentPluginName;

// The current project's data of the current plug-in; null without a project (or, with create false,
// without data of that plug-in).
std::unordered_map<std::string, std::string>* pluginData(bool create) {
    Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
    if (!edit) return nullptr;
    auto& all = edit->project.pluginData;
    auto found = all.find(gCurrentPluginName);
    if (found != all.end()) return &found->second;
    // Readers pass create as false, so that looking for a value does not add an empty entry to the
    // project.
    return create ? &all[gCurrentPluginName] : nullptr;
}

template <typename R, typename F>
R projectCall(const char* place, R neutral, F&& body) noexcept {
    // Both checks run inside warnOnFailure, so an exception from them or from body ends as the
    // neutral value too. A callback of either kind is enough here; no edit section is asked for.
    return SectionCalls::warnOnFailure(place, neutral, [&]() -> R {
        if (!CommonEditSection::onMainThread()) {
            System::Log::warn(place, "called outside the main thread");
            return neutral;
        }
        if (!CommonEditSection::insideCallback()) {
            System::Log::warn(place, "called outside a plug-in callback");
            return neutral;
        }
        return body();
    });
}

// Gives 0 to 15, or -1 for any other character; 'c' gives 2 + 10 = 12. Capitals are read as well,
// though setParamBinary writes small letters.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The initialisers are positional, so their order has to follow the members of PROJECT_FILE.
PROJECT_FILE gProjectFile = {
    &CommonPlugin::getParamString, &CommonPlugin::setParamString, &CommonPlugin::getParamBinary,
    &CommonPlugin::setParamBinary, &CommonPlugin::clearParams,    &CommonPlugin::getProjectFilePath,
};

// Owns the text getProjectFilePath returns, which the plug-in reads after that call has ended.
std::u16string gProjectPath;

}  // namespace

CommonPlugin::CommonPlugin(const std::wstring& path) : path(path) {
    System::Log::info(kConstructPlace, L"LoadLibrary: %s", path);
    // A failed open throws ahead of the try block, so the clean-up below deals only with a library
    // that was loaded.
    if (!library.open(System::wideToUtf8(path))) throw LibraryError::loadFailed(kConstructPlace, library.error());
    try {
        ModuleService::InitializePlugin(library, path);
        fileStem = System::FileName::getStem(path);
        // The file's stem and name are the defaults, kept when the plug-in has no table or leaves
        // a text null. For "plugins/Foo.mbx2" the information starts as "Foo.mbx2".
        name = fileStem;
        const std::size_t slash = path.find_last_of(L"/\\");
        information = slash == std::wstring::npos ? path : path.substr(slash + 1);
        using TableProc = COMMON_PLUGIN_TABLE* (*)();
        if (auto proc = library.function<TableProc>("GetCommonPluginTable")) {
            const COMMON_PLUGIN_TABLE* table = CommonPluginService::callPluginProc(
                [&] { return proc(); }, "(COMMON_PLUGIN_TABLE*(*)())proc", kConstructPlace, path);
            // A null table or text counts as absent.
            if (table) {
                // The texts are read inside the guarded call because their pointers come from the
                // plug-in, and reading a bad one would fault in host code. The results are used
                // only when the pointer was not null.
                const std::wstring tableName = CommonPluginService::callPluginProc(
                    [&] { return fromUtf16(table->name); }, "memcpy", kConstructPlace, path);
                const std::wstring tableInformation = CommonPluginService::callPluginProc(
                    [&] { return fromUtf16(table->information); }, "memcpy", kConstructPlace, path);
                if (table->name) name = tableName;
                if (table->information) information = tableInformation;
            }
        }
    } catch (...) {
        // The half-made plug-in is dropped: as before every unload, its own clean-up runs first, so that
        // nothing it started in its initialisation runs on in unmapped code.
        PluginLibrary::close(library, kConstructPlace);
        // The destructor does not run for an object whose constructor threw, which is why the
        // library had to be closed by hand.
        throw;
    }
}

CommonPlugin::~CommonPlugin() { PluginLibrary::close(library, "Plugin::CommonPlugin::~CommonPlugin"); }

namespace {

// A project handler as a listener: the plug-in's data is the current one while its function runs in the
// guard; the listener carries the file stem, which names the plug-in when it fails.
std::function<void()> projectHandler(void (*func)(PROJECT_FILE*), const char* description, const char* place,
                                     const std::wstring& stem) {
    // The stem is copied, but description and place are kept as bare pointers, so callers have to
    // pass texts that live as long as the listener, such as literals.
    return [func, description, place, stem] {
        // Comes before the call because pluginData looks the name up each time the plug-in uses
        // the PROJECT_FILE record it is given.
        CommonPlugin::setCurrentPluginName(System::wideToUtf8(stem));
        CommonEditSection::PlainCallbackScope scope;
        CommonPluginService::callPluginProc([&] { func(CommonPlugin::projectFile()); }, description, place, stem);
    };
}

}  // namespace

void CommonPlugin::registerProjectLoadHandler(void (*func)(PROJECT_FILE*)) {
    Event::EventService* events = eventService();
    // Without an event service nothing is registered, and the plug-in gets no sign of it.
    if (!events) return;
    events->addListener(
        events->loadProjectHandlers, this,
        projectHandler(func, "funcProjectLoad",
                       "Plugin::CommonPlugin::registerProjectLoadHandler::<lambda_1>::operator ()", fileStem),
        fileStem);
}

void CommonPlugin::registerProjectSaveHandler(void (*func)(PROJECT_FILE*)) {
    Event::EventService* events = eventService();
    if (!events) return;
    events->addListener(
        events->saveProjectHandlers, this,
        projectHandler(func, "funcProjectSave",
                       "Plugin::CommonPlugin::registerProjectSaveHandler::<lambda_1>::operator ()", fileStem),
        fileStem);
}

PROJECT_FILE* CommonPlugin::projectFile() { return &gProjectFile; }
void CommonPlugin::setCurrentPluginName(const std::string& stem) { gCurrentPluginName = stem; }
const std::string& CommonPlugin::currentPluginName() { return gCurrentPluginName; }

// The result points into the project's own stored string. It stops being good once the key gets a
// different value or clearParams runs, so a plug-in that needs it longer has to copy it. A missing
// key gives null.
const char* CommonPlugin::getParamString(const char* key) {
    return projectCall("Plugin::CommonPlugin::getParamString", static_cast<const char*>(nullptr), [&]() -> const char* {
        auto* data = pluginData(false);
        if (!data || !key) return nullptr;
        auto found = data->find(key);
        return found == data->end() ? nullptr : found->second.c_str();
    });
}

void CommonPlugin::setParamString(const char* key, const char* value) {
    projectCall("Plugin::CommonPlugin::setParamString", 0, [&] {
        if (!key) return 0;
        auto* data = pluginData(true);
        if (!data) return 0;
        std::string& slot = (*data)[key];
        // A null value is stored as an empty text. The key exists from then on, so getParamString
        // gives "" for it and not null.
        const std::string text = value ? value : "";
        // An unchanged value keeps its pointer.
        if (slot != text) slot = text;
        return 0;
    });
}

bool CommonPlugin::getParamBinary(const char* key, void* data, std::int32_t size) {
    constexpr const char* kPlace = "Plugin::CommonPlugin::getParamBinary";
    return projectCall(kPlace, false, [&] {
        auto* values = pluginData(false);
        if (!values || !key || size < 0) return false;
        auto found = values->find(key);
        if (found == values->end()) return false;
        const std::string& text = found->second;
        // The stored text needs exactly two digits for each byte: size 3 fits only a text of 6
        // characters. The size is widened before it is doubled, so the product cannot overflow 32
        // bits.
        if (text.size() != static_cast<std::size_t>(size) * 2) return false;
        // Size 0 matches an empty stored text and succeeds without touching data, which may then
        // be null.
        if (size < 1) return true;
        if (!data) return false;
        auto* bytes = static_cast<unsigned char*>(data);
        for (std::int32_t i = 0; i < size; ++i) {
            const int high = hexDigit(text[2 * i]);
            const int low = hexDigit(text[2 * i + 1]);
            // Bytes ahead of a bad digit are already in the plug-in's buffer when false is
            // returned, so the buffer counts only after true.
            if (high < 0 || low < 0) {
                System::Log::warn(kPlace, "invalid hex format");
                return false;
            }
            // The high digit comes first: "3f" gives 3 * 16 + 15 = 63.
            bytes[i] = static_cast<unsigned char>(high * 16 + low);
        }
        return true;
    });
}

bool CommonPlugin::setParamBinary(const char* key, const void* data, std::int32_t size) {
    constexpr const char* kPlace = "Plugin::CommonPlugin::setParamBinary";
    return projectCall(kPlace, false, [&] {
        if (size < 0 || size > kMaxBinarySize) {
            // The standard error is made, so its ERROR line tells what was refused, but not thrown: nothing
            // the host throws may cross the plug-in's frames. The plug-in sees false.
            (void)System::Exception::fromMessage(kPlace, "invalid binary size", nullptr);
            return false;
        }
        // Null data is accepted with size 0 and stores an empty text, which getParamBinary reads
        // back with size 0.
        if (!key || (size > 0 && !data)) return false;
        std::string text;
        text.reserve(static_cast<std::size_t>(size) * 2);
        const auto* bytes = static_cast<const unsigned char*>(data);
        // Two digits and the NUL that snprintf writes. The format pads with a zero, so byte 10
        // becomes "0a" and the text keeps its fixed two characters for each byte.
        char pair[3];
        for (std::int32_t i = 0; i < size; ++i) {
            std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
            text += pair;
        }
        setParamString(key, text.c_str());
        return true;
    });
}

void CommonPlugin::clearParams() {
    projectCall("Plugin::CommonPlugin::clearParams", 0, [] {
        // Empties the plug-in's values but leaves its entry in the project; pointers that
        // getParamString gave out before are dead afterwards.
        if (auto* data = pluginData(false)) data->clear();
        return 0;
    });
}

const char16_t* CommonPlugin::getProjectFilePath() {
    return projectCall(
        "Plugin::CommonPlugin::getProjectFilePath", static_cast<const char16_t*>(u""), []() -> const char16_t* {
            Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
            // A project opened from a backup holds only the folder it came from: it has no
            // file of its own until it is saved.
            std::u16string path = edit && edit->project.hasFilePath() ? toUtf16(edit->project.path) : std::u16string();
            // The string is replaced only when the path differs, so repeated calls give the same
            // pointer while the project keeps its path.
            if (gProjectPath != path) gProjectPath = std::move(path);
            return gProjectPath.c_str();
        });
}

}  // namespace Plugin
