/*
 * Turns the table a plug-in hands over into host-owned strings, numbers and lists that every
 * effect instance is later built from. A library path goes through PluginLibrary::open, which is
 * given initializeFilterPlugin as a callback; an object made from a holder stays at its defaults
 * until initializeFilterPlugin is called on it. That method copies the table first, then its items
 * in table order through readItem, and last derives kind, media and filterObject from the flags.
 * The raw table, item and callback pointers still lead into the plug-in, so its library must stay
 * loaded as long as they are used.
 */
#include "plugin/FilterPlugin.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "plugin/CommonPluginService.h"
#include "plugin/ModuleService.h"
#include "plugin/PluginLibrary.h"
#include "plugin/PluginText.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin {

namespace {

constexpr const char* kConstructPlace = "Plugin::FilterPlugin::FilterPlugin";
constexpr const char* kInitializePlace = "Plugin::FilterPlugin::initializeFilterPlugin";
// A table that never ends its item array or select list is read up to here, not through all memory.
constexpr std::size_t kMaxItems = 4096;
// Caps select entries and also the single texts of a file filter, where a name and its pattern
// count as two.
constexpr std::size_t kMaxListEntries = 65536;
constexpr std::int32_t kMaxDataSize = 1024;

// The text of a file filter: pairs of zero-terminated texts up to an empty one, the NULs kept.
std::wstring filterOf(const char16_t* filter) {
    std::wstring out;
    if (!filter) return out;
    // An empty text ends the filter, even in a pattern's place. "A", "*.a" and the closing empty
    // text give six characters: both texts, each with its NUL.
    for (std::size_t guard = 0; *filter && guard < kMaxListEntries; ++guard) {
        std::u16string_view part(filter);
        out += fromUtf16(part);
        out.push_back(L'\0');
        filter += part.size() + 1;
    }
    return out;
}

// A one-byte flag of an item as the plug-in stored it: any byte but 0 is set. Read as a byte, since a
// plug-in may store any value there, which a bool cannot hold.
bool flagByte(const void* item, std::size_t offset) {
    std::uint8_t byte = 0;
    std::memcpy(&byte, static_cast<const std::uint8_t*>(item) + offset, 1);
    return byte != 0;
}

// Call only inside the guard and with a non-null pointer. Type and name are read through
// FILTER_ITEM_TEXT whatever the item is, so every item struct must begin with the same fields.
FilterItemCopy readItem(void* pointer) {
    FilterItemCopy copy;
    copy.item = pointer;
    const auto* head = static_cast<const FILTER_ITEM_TEXT*>(pointer);
    copy.typeText = fromUtf16(head->type);
    copy.name = fromUtf16(head->name);
    // The type text alone tells which struct the pointer leads to, so it is resolved before any
    // cast. An unknown type keeps its text, which FilterPluginEffect puts into its error.
    copy.type = FilterItemCopy::typeOf(copy.typeText);
    switch (copy.type) {
        case FilterItemCopy::Type::Track: {
            const auto* item = static_cast<const FILTER_ITEM_TRACK*>(pointer);
            copy.value = item->value;
            copy.minimum = item->min;
            copy.maximum = item->max;
            copy.step = item->step;
            break;
        }
        case FilterItemCopy::Type::Check:
            copy.check = flagByte(pointer, offsetof(FILTER_ITEM_CHECK, value));
            break;
        case FilterItemCopy::Type::Color:
            // Keeps the low 24 bits: 0xFF123456 becomes 0x123456.
            copy.color = static_cast<const FILTER_ITEM_COLOR*>(pointer)->value & 0xFFFFFFu;
            break;
        case FilterItemCopy::Type::Select: {
            const auto* item = static_cast<const FILTER_ITEM_SELECT*>(pointer);
            copy.select = item->value;
            // A null list gives no entries, and the first entry without a name ends it.
            for (std::size_t i = 0; item->list && item->list[i].name && i < kMaxListEntries; ++i)
                copy.list.emplace_back(fromUtf16(item->list[i].name), item->list[i].value);
            break;
        }
        case FilterItemCopy::Type::Text:
        case FilterItemCopy::Type::String:
        case FilterItemCopy::Type::Folder:
            copy.text = fromUtf16(head->value);
            break;
        case FilterItemCopy::Type::File: {
            const auto* item = static_cast<const FILTER_ITEM_FILE*>(pointer);
            copy.text = fromUtf16(item->value);
            copy.filter = filterOf(item->filter);
            break;
        }
        case FilterItemCopy::Type::Data: {
            const auto* item = static_cast<const FILTER_ITEM_DATA*>(pointer);
            // The declared size is kept unclamped beside the bytes: 5000 stays 5000 while 1024
            // bytes are copied, and -4 copies none. With a null value the bytes stay zero from the
            // resize.
            copy.dataSize = item->size;
            const std::int32_t size = std::clamp(item->size, 0, kMaxDataSize);
            copy.data.resize(static_cast<std::size_t>(size));
            if (size > 0 && item->value) std::memcpy(copy.data.data(), item->value, copy.data.size());
            break;
        }
        case FilterItemCopy::Type::Group:
            copy.check = flagByte(pointer, offsetof(FILTER_ITEM_GROUP, open));
            break;
        case FilterItemCopy::Type::Button:
            copy.callback = static_cast<const FILTER_ITEM_BUTTON*>(pointer)->callback;
            break;
        case FilterItemCopy::Type::Unknown:
            break;
    }
    return copy;
}

}  // namespace

FilterItemCopy::Type FilterItemCopy::typeOf(const std::wstring& text) {
    static const std::pair<const wchar_t*, Type> kTypes[] = {
        {L"track", Type::Track}, {L"check", Type::Check},   {L"color", Type::Color},   {L"select", Type::Select},
        {L"text", Type::Text},   {L"string", Type::String}, {L"file", Type::File},     {L"folder", Type::Folder},
        {L"data", Type::Data},   {L"group", Type::Group},   {L"button", Type::Button},
    };
    for (const auto& [name, type] : kTypes)
        if (text == name) return type;
    return Type::Unknown;
}

FilterPlugin::FilterPlugin(const std::wstring& path) {
    PluginLibrary::open<FILTER_PLUGIN_TABLE>(
        library_, path, "GetFilterPluginTable", "(FILTER_PLUGIN_TABLE* (*)())proc", kConstructPlace,
        "Plugin::FilterPlugin::~FilterPlugin",
        [this](const FILTER_PLUGIN_TABLE* source) { initializeFilterPlugin(source); });
}

FilterPlugin::FilterPlugin(std::shared_ptr<void> holder) : holder_(std::move(holder)) {}

FilterPlugin::~FilterPlugin() { PluginLibrary::close(library_, "Plugin::FilterPlugin::~FilterPlugin"); }

void FilterPlugin::initializeFilterPlugin(const FILTER_PLUGIN_TABLE* source) {
    // Everything the table points to is read here, inside the guard, so that a table or item that cannot
    // be read is an error of this plug-in's registration, not a fault of a later render.
    if (!source) throw System::Exception::fromMessage(kInitializePlace, "invalid filter plugin table", nullptr);
    PluginLibrary::readTableGuarded(source, kInitializePlace, L"FILTER_PLUGIN_TABLE", [&] {
        // From here on the host's copy is read, so all fields come from one reading of the source.
        std::memcpy(&table, source, sizeof(table));
        name = fromUtf16(table.name);
        information = fromUtf16(table.information);
        // Tells a null label from an empty one: only a given label, even an empty one, replaces
        // the effect's default group at registration.
        hasLabel = table.label != nullptr;
        label = fromUtf16(table.label);
        // Makes a repeated call replace the items instead of appending. Their order matters, since
        // effects match their own items and button presses to these by index.
        items.clear();
        for (std::size_t i = 0; table.items && table.items[i] && i < kMaxItems; ++i)
            items.push_back(readItem(table.items[i]));
    });
    // The input flag decides alone; without it the plug-in is a filter.
    kind = (table.flag & FILTER_PLUGIN_FLAG_INPUT) ? kInput : kFilter;
    const bool video = (table.flag & FILTER_PLUGIN_FLAG_VIDEO) != 0;
    const bool audio = (table.flag & FILTER_PLUGIN_FLAG_AUDIO) != 0;
    if (!video && !audio) throw System::Exception::fromMessage(kInitializePlace, "invalid filter plugin flag", nullptr);
    // Video is 1, audio 2, both 3; neither was refused above.
    media = video && audio ? 3 : video ? 1 : 2;
    // Needs kind from above: an input plug-in gets false even with the filter object flag set.
    filterObject = kind == kFilter && (table.flag & FILTER_PLUGIN_FLAG_FILTER_OBJECT) != 0;
}

}  // namespace Plugin
