#pragma once
// Movement parameter presets: named lists of numbers that the time-control window offers as control
// points for an item's time curve. They come from the shipped file preset.params in %AppInstall% (which may
// hold many presets) and from the user's *.params files in %Default%; the window saves new ones.
//
// A preset file holds one "key=v1,v2,..." line per preset ("params=..." in a saved one); empty lines and
// lines beginning with ";" are ignored, and so is any line without exactly one "=". Keys are UTF-8; a key
// that is not (a file from an older Japanese system) is read as Shift-JIS, and a leading byte-order mark
// is skipped.
// Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "effect/MenuDefineBase.h"

namespace Effect {

// One preset; its menu settings (label, order, hide) live in the section "Params.<key>" of mobrix2.ini,
// the order defaulting to the registration number. Presets are not translated.
class MovementParamsDefine : public Menu::MenuDefineBase {
public:
    MovementParamsDefine(const std::wstring& key, std::vector<double> values, std::uint32_t order);

    // The numbers of a file line's value text (comma-separated; an empty text is no values). A piece that
    // is not a number throws.
    static std::vector<double> parseValues(const std::string& text);

    const wchar_t* getName() const override { return name.c_str(); }

    // Writes "params=" and the values (printed with "%f" and stripped of trailing zeros) and CR LF to a
    // new file at path (a leading path variable is expanded). File failures throw.
    static void saveMovementParamsFile(const std::wstring& path, const std::vector<double>& values);

    std::vector<double> values;
    std::wstring name;
    // The registration number the entry was made with; it orders entries whose stored order is the same
    // (hand-edited settings, or an older run that numbered its files differently), so such ties keep the
    // order in which the files were read rather than the map's.
    std::uint32_t registration;
};

class MovementParamsManager {
public:
    // Shows a registration failure; the registry passes the error dialog. The default logs an ERROR line.
    using ErrorHandler = std::function<void(const std::wstring& text)>;

    explicit MovementParamsManager(ErrorHandler errorHandler = {});

    // Empties the presets (the sequence goes on counting), then registers %AppInstall%\preset.params and
    // every *.params file of %Default%.
    void loadMovementParams();
    // Reads one file; a missing file gives nothing and no message. shipped: the file is preset.params.
    void registerMovementParams(const std::wstring& path, bool shipped);

    // All presets by their order, ascending; equal orders by registration.
    std::vector<const MovementParamsDefine*> getParamsList() const;
    // The distinct non-empty labels, in the order of getParamsList.
    std::vector<std::wstring> getParamsLabelList() const;

    std::unordered_map<std::wstring, MovementParamsDefine> presets;
    std::uint32_t sequence = 0;

private:
    void reportError(const std::wstring& subject, const std::wstring& detail) const;

    ErrorHandler errorHandler_;
};

}  // namespace Effect
