// The effect parameter text: how one effect instance is written to and read from an ini section of a
// project, scene, alias, default or preset file, and how the predecessor's object-file keys are read.

#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectItemSelect.h"
#include "system/File.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

System::IniFile*& installedSettings() {
    static System::IniFile* document = nullptr;
    return document;
}

void appendLeadingLines(const EffectBase& effect, std::vector<IniLine>& lines) {
    lines.push_back({"effect.name", System::wideToUtf8(effect.name)});
    if (effect.disable) lines.push_back({"effect.disable", "1"});
    if (effect.displayHide) lines.push_back({"display.hide", "1"});
    if (effect.displayLock) lines.push_back({"display.lock", "1"});
}

// The bytes go out as the items gave them: a choice read from a hand-edited file keeps its text even when
// that is no valid UTF-8, as in a project file.
void writeLines(System::File& file, const std::vector<IniLine>& lines) {
    std::string text;
    for (const IniLine& line : lines) {
        text.clear();
        text.append(line.key).append("=").append(line.value).append("\r\n");
        file.write(text);
    }
}

bool readFlag(const System::IniFile::SectionRef& section, const char* key) {
    return section.findValue(key).toInt(0) != 0;
}

// The value written under key, or null. The reader cuts a line at its first "=", so the line of an item
// whose name holds one (a script track labelled "X=Y") comes back under the part of the name before it, with
// the rest of the name and "=" in front of the value; that is taken as the item's line too, its value then
// placed in part (which names the stored value as its parent, so failures still point at the line).
const System::IniFile::VALUE* findWritten(const System::IniFile::SectionRef& section, std::string_view key,
                                          System::IniFile::VALUE& part) {
    if (const System::IniFile::VALUE* value = section.section->find(key)) return value;
    const std::size_t equals = key.find('=');
    if (equals == std::string_view::npos) return nullptr;
    const System::IniFile::VALUE* value = section.section->find(key.substr(0, equals));
    if (!value) return nullptr;
    const std::string_view rest = key.substr(equals + 1);
    const std::string_view text = value->text.view();
    if (text.size() <= rest.size() || text.substr(0, rest.size()) != rest || text[rest.size()] != '=') return nullptr;
    part = *value;
    part.text = text.substr(rest.size() + 1);
    part.parent = value;
    return &part;
}

}  // namespace

System::IniFile* effectSettingsDocument() {
    if (System::IniFile* document = installedSettings()) return document;
    if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance()) {
        return &settings->effect;
    }
    return nullptr;
}

void setEffectSettingsDocument(System::IniFile* document) { installedSettings() = document; }

namespace {

// Appends the line unless the reader would take it for something else: a comment (a name that starts
// with ";") or a section header (a name that starts with "[" and a value that ends with "]"), which would
// take the lines after it away from the effect. Such a line is left out with a warning.
void appendItemLine(const EffectBase& effect, const EffectItem& item, std::string key, std::string value,
                    std::vector<IniLine>& lines) {
    if (!System::IniFile::readsBackAsLine(key, value)) {
        System::Log::warn("Effect::EffectBase::iniSectionLines",
                          L"item [%s] of [%s] not saved: its line would not read back as this item", item.name,
                          effect.name);
        return;
    }
    lines.push_back({std::move(key), std::move(value)});
}

}  // namespace

std::vector<IniLine> EffectBase::iniSectionLines() const {
    std::vector<IniLine> lines;
    appendLeadingLines(*this, lines);
    for (const EffectItem* item : items) {
        if (item->name.empty()) continue;
        const std::string key = System::wideToUtf8(item->name);
        if (!item->notSaved) appendItemLine(*this, *item, key, item->toString(), lines);
        if (item->folded) appendItemLine(*this, *item, key + ".hide", "1", lines);
    }
    return lines;
}

std::vector<IniLine> EffectBase::presetSectionLines(const std::vector<PresetItemSelection>& selection) const {
    std::vector<IniLine> lines;
    appendLeadingLines(*this, lines);
    for (const EffectItem* item : items) {
        if (item->name.empty() || item->notSaved) continue;
        bool included = false;
        for (const PresetItemSelection& entry : selection) {
            if (entry.name == item->name) {
                included = entry.include != 0;
                break;
            }
        }
        if (included) appendItemLine(*this, *item, System::wideToUtf8(item->name), item->toString(), lines);
    }
    return lines;
}

void EffectBase::saveIniSectionParameter(System::File& file) const { writeLines(file, iniSectionLines()); }

void EffectBase::savePresetSectionParameter(System::File& file,
                                            const std::vector<PresetItemSelection>& selection) const {
    writeLines(file, presetSectionLines(selection));
}

void EffectBase::loadIniSectionParameter(const System::IniFile::SectionRef& section) {
    // Every flag, the items' folded flags among them, is read before anything is stored: a bad one fails
    // the whole section with the effect unchanged, so that a default file or preset that cannot be read
    // leaves no half of its values behind.
    const bool disabled = readFlag(section, "effect.disable");
    const bool hidden = readFlag(section, "display.hide");
    const bool locked = readFlag(section, "display.lock");
    std::vector<std::uint8_t> folds(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->name.empty()) continue;
        System::IniFile::VALUE part;
        const System::IniFile::VALUE* hide = findWritten(section, System::wideToUtf8(items[i]->name) + ".hide", part);
        folds[i] = hide && hide->toInt(0) != 0 ? 1 : 0;
    }
    disable = disabled ? 1 : 0;
    displayHide = hidden ? 1 : 0;
    displayLock = locked ? 1 : 0;

    for (std::size_t i = 0; i < items.size(); ++i) {
        EffectItem* item = items[i];
        if (item->name.empty()) continue;
        const std::string key = System::wideToUtf8(item->name);
        System::IniFile::VALUE part;
        if (const System::IniFile::VALUE* written = item->notSaved ? nullptr : findWritten(section, key, part)) {
            try {
                const std::string text = written->text.str();
                item->fromString(text);
                // A hand-edited or foreign choice would otherwise pass unnoticed: the item keeps its value
                // (and writes the text back while that value is not in the list).
                if (const auto* select = dynamic_cast<const EffectItemSelect*>(item);
                    select && !select->list->containsName(System::utf8ToWide(text)))
                    System::Log::warn("Effect::EffectBase::loadIniSectionParameter",
                                      L"unknown option [%s] of item [%s] in [%s]: the item keeps [%s]",
                                      System::utf8ToWide(text), item->name, name, System::utf8ToWide(item->toString()));
            } catch (const std::exception& e) {
                // The conversion's own message alone ("invalid stoi argument") does not say which of a
                // project's many values it was: the item and its effect are named with it.
                System::Log::warn("Effect::EffectBase::loadIniSectionParameter", L"%s: item [%s] in [%s] keeps [%s]",
                                  System::utf8ToWide(e.what()), item->name, name, System::utf8ToWide(item->toString()));
            }
        }
        item->folded = folds[i];
    }
    // A preset applied to a live effect sends no change notice: what it derived from its items is rebuilt
    // as after an undo.
    changed = 1;
}

EffectItem* findOldItem(const EffectBase& effect, const std::string& key, System::IniFile* effectConf) {
    System::IniFile* document = effectConf ? effectConf : effectSettingsDocument();
    if (!document) return nullptr;
    const System::IniFile::SectionRef table = document->getSection("OldScript." + System::wideToUtf8(effect.name));
    if (!table.contains(key)) return nullptr;
    const std::wstring current = System::utf8ToWide(table.findValue(key).text.view());
    if (current.empty()) return nullptr;
    return effect.findItem(current);
}

void EffectBase::loadTxoSectionParameter(const System::IniFile::SectionRef& section, System::IniFile* effectConf) {
    disable = readFlag(section, "_disable") ? 1 : 0;
    for (const System::IniFile::Entry& entry : section) {
        if (entry.key == "_name" || entry.key.empty()) continue;
        const std::string key(entry.key);
        EffectItem* item = findItem(System::utf8ToWide(key));
        if (!item) item = findOldItem(*this, key, effectConf);
        if (!item) continue;
        try {
            item->fromTxoString(entry.value.text.str(), key, name, false);
        } catch (const std::exception&) {
            System::Log::warn("Effect::EffectBase::loadTxoSectionParameter",
                              "ini file effect parameter invalid. [%s](%s)", name, key);
        }
    }
}

}  // namespace Effect
