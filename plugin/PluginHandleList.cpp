/*
 * Fills the function tables through which plug-ins log lines and ask for translations, fonts,
 * colours and layout sizes, and routes each call back to a host object. make() allocates a record,
 * sets the function pointers in its abi struct and stores the record's own address in
 * host_private; a later call recovers the record from the handle it is given. The config functions
 * then look their key up in the list's style copy, which the constructor completes before a handle
 * can exist. Records live on the heap, so handle addresses survive growth of the vector.
 */
#include "plugin/PluginHandleList.h"

#include <cstring>
#include <exception>

#include "plugin/PluginText.h"
#include "system/Color.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

constexpr float kDefaultFontSize = 13.0f;

// Copies the pointer's bytes rather than casting, so host_private needs neither the type nor the
// alignment of a pointer.
template <typename Record, typename Handle>
void bindRecord(Handle& handle, Record* record) {
    static_assert(sizeof(handle.host_private) >= sizeof(record));
    std::memcpy(handle.host_private, &record, sizeof(record));
}

// Gives null for a null handle; Record must be the type bindRecord stored, as nothing here checks
// it.
template <typename Record, typename Handle>
Record* recordOf(Handle* handle) {
    Record* record = nullptr;
    if (handle) std::memcpy(&record, handle->host_private, sizeof(record));
    return record;
}

// The result has at least one element, so parts[0] is valid even for an empty text. Empty parts
// are kept: "20," gives "20" and "", which keeps later indexes in place.
std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// A null key, a missing key and a key with an empty value all read as the same empty text.
std::string lookup(const std::unordered_map<std::string, std::string>& section, const char* key) {
    if (!key) return {};
    auto found = section.find(key);
    return found == section.end() ? std::string() : found->second;
}

std::int32_t colorCode(const std::string& text) {
    System::Color::RGBA color;
    System::Color::fromHexString(color, text);
    return static_cast<std::int32_t>(System::Color::toColorCode(color));
}

}  // namespace

// The plug-in sees only the address of abi; source is the place text its lines are logged under.
struct LogHandleList::Record {
    LOG_HANDLE abi{};
    std::wstring source;
};

namespace {

void writeLine(LOG_HANDLE* handle, const char16_t* message, const System::Log::Type& type) noexcept {
    try {
        auto* record = recordOf<LogHandleList::Record>(handle);
        if (!record || !message) return;
        System::Log::write(type, record->source, fromUtf16(message));
    } catch (...) {
        // A line that cannot be written is dropped; nothing crosses into the plug-in.
    }
}

}  // namespace

LogHandleList::LogHandleList() = default;
// Defined here because destroying the unique_ptrs needs the complete Record, which the header only
// declares.
LogHandleList::~LogHandleList() = default;

LOG_HANDLE* LogHandleList::make(const std::wstring& fileName) {
    auto record = std::make_unique<Record>();
    record->source = L"Plugin::" + fileName;
    // The lambdas capture nothing, as a plain function pointer requires; the record is reached
    // through the handle argument.
    record->abi.log = [](LOG_HANDLE* h, const char16_t* m) { writeLine(h, m, System::Log::PLUGIN); };
    record->abi.info = [](LOG_HANDLE* h, const char16_t* m) { writeLine(h, m, System::Log::INFO); };
    record->abi.warn = [](LOG_HANDLE* h, const char16_t* m) { writeLine(h, m, System::Log::WARN); };
    record->abi.error = [](LOG_HANDLE* h, const char16_t* m) { writeLine(h, m, System::Log::ERROR); };
    record->abi.verbose = [](LOG_HANDLE* h, const char16_t* m) { writeLine(h, m, System::Log::VERBOSE); };
    bindRecord(record->abi, record.get());
    handles_.push_back(std::move(record));
    return &handles_.back()->abi;
}

struct ConfigHandleList::Record {
    CONFIG_HANDLE abi{};
    // Points back to the owning list for its style; the list cannot be copied and owns this
    // record, so the pointer holds for the record's lifetime.
    const ConfigHandleList* list = nullptr;
    std::wstring fileName;
    // Guards fontName and abi.font, which must change together because abi.font.name points into
    // fontName.
    std::mutex fontLock;
    std::u16string fontName;
    std::mutex translationLock;
    // Translations handed out, by section, text and translation (a language switch gives a text another
    // one); the map's nodes keep their texts for the whole run, so a pointer handed out stays readable.
    std::unordered_map<std::u16string, std::u16string> translations;

    // Returns the caller's own pointer when there is nothing to translate, otherwise text owned by
    // this record. A null section stands for the plug-in's file name.
    const char16_t* translate(const char16_t* section, const char16_t* text) {
        if (!text || !Translate::translationActive) return text;
        const auto* service = System::Singleton<Translate::TranslateService>::instance();
        if (!service) return text;
        const std::wstring wideText = fromUtf16(text);
        const std::wstring wideSection = section ? fromUtf16(section) : fileName;
        const wchar_t* translated = service->translatePluginText(wideText.c_str(), wideSection.c_str());
        if (!translated || wideText == translated) return text;
        std::u16string translation = toUtf16(translated);
        std::u16string key = toUtf16(wideSection);
        // The NUL separators keep different triples apart: without them section "ab" with text "c"
        // would share a key with "a" and "bc".
        key.push_back(u'\0');
        key += text;
        key.push_back(u'\0');
        key += translation;
        std::lock_guard lock(translationLock);
        // An entry that already exists is left untouched, since a plug-in may still hold a pointer
        // to its characters.
        auto [entry, added] = translations.try_emplace(std::move(key));
        if (added) entry->second = std::move(translation);
        return entry->second.c_str();
    }

    // Reads a style value of the form "size,family". "20,Meiryo" gives 20 and Meiryo, ",Meiryo"
    // keeps size 13, and "abc,Meiryo" logs a warning and falls back to both defaults, because a
    // bad size also skips the family. Each call refills the one FONT_INFO of this handle, so a
    // result holds until the next call.
    FONT_INFO* fontInfo(const char* key) {
        const Style& style = list->style();
        std::wstring family = style.defaultFamily;
        float size = kDefaultFontSize;
        const std::string value = lookup(style.font, key);
        // "DefaultFamily" holds a bare family name, not a size and family, so it is not parsed and
        // yields the default font.
        if (key && std::strcmp(key, "DefaultFamily") != 0 && !value.empty()) {
            const std::vector<std::string> parts = splitCommas(value);
            if (!parts[0].empty() && !System::IniFile::parseFloat(parts[0], size)) {
                System::Log::warn("Plugin::ConfigHandle::get_font_info", "invalid font value [%s]", value);
                size = kDefaultFontSize;
            } else if (parts.size() >= 2) {
                // "20," names no family: it keeps its size and takes the default family, as a size alone
                // does and as the program's own text styles read it.
                std::wstring named = System::utf8ToWide(parts[1]);
                System::trimSpaces(named);
                if (!named.empty()) family = std::move(named);
            }
        }
        std::lock_guard lock(fontLock);
        fontName = toUtf16(family);
        abi.font.name = fontName.c_str();
        abi.font.size = size;
        return &abi.font;
    }
};

namespace {

ConfigHandleList::Record* configOf(CONFIG_HANDLE* handle) { return recordOf<ConfigHandleList::Record>(handle); }

// A negative index asks for the number of parts. With "ff0000,00ff00", index -1 gives 2, index 1
// gives the code of "00ff00" and index 2 gives 0. A missing or empty value gives 0 even for a
// negative index, because that test comes first.
std::int32_t colorCodeIndex(CONFIG_HANDLE* handle, const char* key, std::int32_t index, const char* place) noexcept {
    try {
        auto* record = configOf(handle);
        if (!record) return 0;
        const std::string value = lookup(record->list->style().color, key);
        if (value.empty()) return 0;
        const std::vector<std::string> parts = splitCommas(value);
        if (index < 0) return static_cast<std::int32_t>(parts.size());
        if (static_cast<std::size_t>(index) >= parts.size() || parts[index].empty()) return 0;
        return colorCode(parts[index]);
    } catch (const std::exception& error) {
        System::Log::warn(place, "invalid color value [%s] (%s)", key ? key : "", error.what());
    } catch (...) {
    }
    return 0;
}

}  // namespace

ConfigHandleList::ConfigHandleList() {
    if (auto* settings = System::Singleton<Setting::SettingService>::instance()) {
        // Held until the three sections are copied, so the settings documents stay locked while
        // their entries are read.
        const std::unique_lock lock = Setting::lockDocuments();
        auto copy = [&](const char* name, std::unordered_map<std::string, std::string>& out) {
            // emplace keeps the first entry if a key occurs twice.
            const System::IniFile::SectionRef section = settings->style.getSection(name);
            for (const System::IniFile::Entry& entry : section) out.emplace(entry.key, entry.value.text.str());
        };
        copy("Color", style_.color);
        copy("Layout", style_.layout);
        copy("Font", style_.font);
    }
    // Must follow the copying of the Font section; without a settings service the lookup is empty
    // and the fallback family applies.
    style_.defaultFamily = System::utf8ToWide(lookup(style_.font, "DefaultFamily"));
    System::trimSpaces(style_.defaultFamily);
    if (style_.defaultFamily.empty()) style_.defaultFamily = L"Yu Gothic UI";
    std::wstring folder = System::FileName::expanded(L"%AppData%");
    // The path handed out ends in a slash, so a file name can be appended directly.
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    appDataPath_ = toUtf16(folder);
}

ConfigHandleList::~ConfigHandleList() = default;

CONFIG_HANDLE* ConfigHandleList::make(const std::wstring& fileName) {
    auto record = std::make_unique<Record>();
    record->list = this;
    record->fileName = fileName;
    CONFIG_HANDLE& abi = record->abi;
    // Points into the list's own string, which is not changed after construction.
    abi.app_data_path = appDataPath_.c_str();
    abi.translate = [](CONFIG_HANDLE* h, const char16_t* text) noexcept -> const char16_t* {
        try {
            auto* r = configOf(h);
            return r ? r->translate(nullptr, text) : text;
        } catch (...) {
            return text;
        }
    };
    abi.get_language_text = [](CONFIG_HANDLE* h, const char16_t* section,
                               const char16_t* text) noexcept -> const char16_t* {
        try {
            auto* r = configOf(h);
            // Unlike translate, a null section here returns the text unchanged instead of using
            // the file name.
            return r && section ? r->translate(section, text) : text;
        } catch (...) {
            return text;
        }
    };
    abi.get_font_info = [](CONFIG_HANDLE* h, const char* key) noexcept -> FONT_INFO* {
        try {
            auto* r = configOf(h);
            return r ? r->fontInfo(key) : nullptr;
        } catch (...) {
            // After a failure the plug-in still gets its handle's font, as the last completed call
            // left it.
            return h ? &h->font : nullptr;
        }
    };
    abi.get_color_code = [](CONFIG_HANDLE* h, const char* key) noexcept -> std::int32_t {
        return colorCodeIndex(h, key, 0, "Plugin::ConfigHandle::get_color_code");
    };
    abi.get_color_code_index = [](CONFIG_HANDLE* h, const char* key, std::int32_t index) noexcept -> std::int32_t {
        return colorCodeIndex(h, key, index, "Plugin::ConfigHandle::get_color_code_index");
    };
    // A missing, empty or malformed value gives 0; only the malformed one is logged.
    abi.get_layout_size = [](CONFIG_HANDLE* h, const char* key) noexcept -> std::int32_t {
        try {
            auto* r = configOf(h);
            if (!r) return 0;
            const std::string value = lookup(r->list->style().layout, key);
            std::int32_t size = 0;
            if (value.empty()) return 0;
            if (!System::IniFile::parseInt(value, size)) {
                System::Log::warn("Plugin::ConfigHandle::get_layout_size", "invalid layout value [%s]", value);
                return 0;
            }
            return size;
        } catch (...) {
            return 0;
        }
    };
    bindRecord(abi, record.get());
    handles_.push_back(std::move(record));
    return &handles_.back()->abi;
}

}  // namespace Plugin
