#pragma once
// Plugin::FilterPlugin: one filter plug-in, from a ".mbf2" library or from a table a common plug-in
// registered. It keeps a host copy of the plug-in's FILTER_PLUGIN_TABLE and of its item table, both read
// once inside the guard when the plug-in registers: every effect instance builds its items from this copy
// (the first-declared values), never from what the plug-in's items hold later, because the host writes
// the values of whichever instance ran last into them before each call.
//
// The plug-in's items are one set for every instance and thread, so each call writes them and runs the
// plug-in under the plug-in's mutex (taken after the edit lock): the video worker, the audio worker and a
// button press never interleave their values.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/SharedLibrary.h"
#include "plugin/sdk/FilterPluginSdk.h"

namespace Plugin {

// The host's copy of one item of the table.
struct FilterItemCopy {
    enum class Type : std::uint8_t {
        Track,
        Check,
        Color,
        Select,
        Text,
        String,
        File,
        Folder,
        Data,
        Group,
        Button,
        Unknown
    };

    Type type = Type::Unknown;
    std::wstring typeText;
    std::wstring name;
    void* item = nullptr;  // the plug-in's item, written before every call
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0;
    bool check = false;  // check value, group open flag
    std::uint32_t color = 0;
    std::int32_t select = 0;
    std::vector<std::pair<std::wstring, std::int32_t>> list;
    std::wstring text;    // text, string, file and folder value
    std::wstring filter;  // file filter (its NUL separators kept)
    std::vector<std::uint8_t> data;
    std::int32_t dataSize = 0;  // as declared; the effect refuses sizes outside 0 to 1024
    void (*callback)(EDIT_SECTION*) = nullptr;

    // The type of a type text ("track" ... "button"; exact), Unknown for any other.
    static Type typeOf(const std::wstring& text);
};

// One value the host writes into a plug-in item before a call.
struct FilterItemWrite {
    FilterItemCopy::Type type = FilterItemCopy::Type::Unknown;
    void* item = nullptr;
    double number = 0.0;
    std::int32_t integer = 0;
    std::uint32_t color = 0;
    bool check = false;
    const void* pointer = nullptr;
};

class FilterPlugin {
public:
    static constexpr std::uint8_t kInput = 1;
    static constexpr std::uint8_t kFilter = 3;

    // Loads the library, runs the initialisation exports and GetFilterPluginTable, and reads its table;
    // throws (the library is released again) on failure.
    explicit FilterPlugin(const std::wstring& path);
    // A table of a common plug-in; holder keeps that plug-in's library loaded while this one lives.
    explicit FilterPlugin(std::shared_ptr<void> holder);
    // UninitializePlugin and the library's release; failures are logged.
    ~FilterPlugin();
    FilterPlugin(const FilterPlugin&) = delete;
    FilterPlugin& operator=(const FilterPlugin&) = delete;

    // Copies the table and its items inside the guard and checks the flag ("invalid filter plugin flag").
    void initializeFilterPlugin(const FILTER_PLUGIN_TABLE* source);

    std::wstring name;
    std::wstring information;
    std::wstring label;  // the table's label text; empty with hasLabel false when it gave none
    bool hasLabel = false;
    std::uint8_t kind = kFilter;
    std::uint8_t media = 1;
    bool filterObject = false;  // a filter that may also be a filter object
    FILTER_PLUGIN_TABLE table{};
    std::vector<FilterItemCopy> items;
    // Held across writing the items and the call (see the top of this file).
    std::mutex mutex;
    // The values the next call writes into the plug-in's items (used under the mutex; kept to reuse).
    std::vector<FilterItemWrite> writes;

private:
    Platform::Os::SharedLibrary library_;
    std::shared_ptr<void> holder_;
};

}  // namespace Plugin
