#pragma once
// Translate::TranslateService: replaces the program's Japanese interface texts by those of a language file.
//
// A language is a main file "%Language%/<name>.mbl2" plus any "%Language%/<name>.*.mbl2" (texts of one
// plug-in, for example), all UTF-8 ini text. Sections Effect, Message, Menu, Dialog and Name fill the five
// tables; every other section becomes a section table of its own (an effect's or a plug-in's texts). A key
// is a text as the code writes it and its value the translation; "\n" (backslash, n) stands for a line
// break in both, and an empty value translates a text to itself. Code that shows a text tests
// Translate::translationActive first:
//
//     const wchar_t* label = Translate::translationActive ? translate->translateMenu(L"ファイル") : L"ファイル";
//
// The chosen language is "Language" of section "Translate" in mobrix2.ini: "*" chooses at the next load
// (the first language found, unless the desktop's language is Japanese), empty means none.
//
// Main thread only: the tables and the flag have no lock.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "system/Config.h"
#include "system/IniFile.h"

namespace Translate {

// True while a language is loaded.
extern bool translationActive;

using TranslateTable = std::unordered_map<std::wstring, std::wstring>;

class TranslateService {
public:
    // Loads the "Translate" group and the chosen language.
    TranslateService();
    // Writes the language back into the configuration document.
    ~TranslateService();
    TranslateService(const TranslateService&) = delete;
    TranslateService& operator=(const TranslateService&) = delete;

    // (Re)loads the tables from the language named by `language`. Any failure leaves no language loaded.
    void loadLanguage();
    // Empties the table and fills it from the section's keys.
    static void loadSection(TranslateTable& table, const System::IniFile::Section& section);
    // "Default", then every language name found in %Language%, once each, in listing order.
    std::vector<std::wstring> getLanguageList() const;
    // loadLanguage, then the rebuild steps (menu bar, layout, setting windows) in the order of addition.
    void applyLanguage();
    // Copies the language file into %Language% under its name (replacing a file of that name), selects it
    // (the name up to the first "."), applies it and says so in an information box. A failed copy, or a
    // file whose name gives no language (".mbl2"), throws ("CopyFile") and switches nothing.
    void registerLanguageFile(const std::wstring& path);

    // What a language switch rebuilds besides the tables, added by the services that own it (the window
    // service its menu bar and layout, the edit service the setting windows). An owner removes its steps
    // when it goes.
    void addRebuildStep(const void* owner, std::function<void()> step);
    void removeRebuildSteps(const void* owner);

    // The table's translation of text, or text itself; null gives null. Does not test translationActive.
    static const wchar_t* lookup(const TranslateTable& table, const wchar_t* text);

    // While a language is active, the lookup in the table; otherwise the text itself.
    const wchar_t* translateEffect(const wchar_t* text) const;
    const wchar_t* translateMessage(const wchar_t* text) const;
    const wchar_t* translateMenu(const wchar_t* text) const;
    const wchar_t* translateDialog(const wchar_t* text) const;
    const wchar_t* translateName(const wchar_t* text) const;
    std::wstring translateEffect(const std::wstring& text) const { return translateEffect(text.c_str()); }
    std::wstring translateMessage(const std::wstring& text) const { return translateMessage(text.c_str()); }
    std::wstring translateMenu(const std::wstring& text) const { return translateMenu(text.c_str()); }
    std::wstring translateDialog(const std::wstring& text) const { return translateDialog(text.c_str()); }
    std::wstring translateName(const std::wstring& text) const { return translateName(text.c_str()); }

    // Call only while translationActive. The section table's translation, else the Effect table's; a null
    // text in a present section gives null.
    const wchar_t* translateSection(const wchar_t* text, const wchar_t* section) const;
    std::wstring translateSection(const std::wstring& text, const std::wstring& section) const;
    // Call only while translationActive. For plug-ins: the section table's lookup (no fallback); for a
    // section named exactly Effect, Message, Menu, Dialog or Name that table's; otherwise the text itself.
    const wchar_t* translatePluginText(const wchar_t* text, const wchar_t* section) const;

    TranslateTable effectTable;
    TranslateTable messageTable;
    TranslateTable menuTable;
    TranslateTable dialogTable;
    TranslateTable nameTable;
    std::unordered_map<std::wstring, TranslateTable> sectionTables;

    System::Config::Group config{"Translate"};
    System::Config::String language{config, "Language", L"*"};
    System::Config::GroupBinding configBinding{config};

private:
    void readLanguage();

    std::vector<std::pair<const void*, std::function<void()>>> rebuildSteps_;
};

// A menu text as the installed translation service gives it, or the text itself without one.
std::wstring menuText(const std::wstring& text);

// Whether the user's interface language is Japanese (the automatic choice keeps the code's texts then).
bool userLanguageIsJapanese();

}  // namespace Translate
