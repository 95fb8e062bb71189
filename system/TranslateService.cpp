#include "system/TranslateService.h"

#include <cstdlib>
#include <exception>
#include <string_view>

#include "platform/os/HResult.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/MessageBox.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Translate {

bool translationActive = false;

namespace {

constexpr const char* kRegisterPlace = "Translate::TranslateService::registerLanguageFile";

// Backslash followed by n stands for a line break in keys and values of language files.
void expandLineBreaks(std::wstring& text) {
    std::size_t at = 0;
    while ((at = text.find(L"\\n", at)) != std::wstring::npos) {
        text.replace(at, 2, L"\n");
        at += 1;
    }
}

std::wstring fileNameOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// The file of that path, or, when none has exactly its name, one whose name differs only in case. The
// listings that offer a language and find its additional files ignore the case of names, so "Deutsch.MBL2"
// is the language Deutsch's main file, and a dropped "Deutsch.mbl2" replaces it.
std::wstring fileOfAnyCase(const std::wstring& path) {
    if (System::File::exists(System::FileName::expanded(path))) return path;
    // A name with wildcards would match other files.
    if (fileNameOf(path).find_first_of(L"*?") != std::wstring::npos) return path;
    const std::vector<System::File::FileInfo> found = System::File::findFilesOfPattern(path);
    return found.empty() ? path : found.front().path;
}

// The language part of a locale name such as "ja_JP.UTF-8" or "en:ja".
std::string_view primaryLanguage(std::string_view locale) { return locale.substr(0, locale.find_first_of("_.@-:")); }

}  // namespace

bool userLanguageIsJapanese() {
    // The message language of the desktop, in the precedence the C library gives it.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return primaryLanguage(value) == "ja";
    }
    return false;
}

TranslateService::TranslateService() { loadLanguage(); }

TranslateService::~TranslateService() = default;

void TranslateService::loadLanguage() {
    if (language.value() == L"*") {
        language = L"";
        if (!userLanguageIsJapanese()) {
            const std::vector<std::wstring> list = getLanguageList();
            if (list.size() >= 2) language = list[1];
        }
    }
    if (language.value().empty()) {
        translationActive = false;
        return;
    }
    try {
        readLanguage();
        translationActive = true;
    } catch (const std::exception&) {
        language = L"";
        translationActive = false;
    }
}

void TranslateService::readLanguage() {
    System::IniFile document;
    document.loadFile(fileOfAnyCase(L"%Language%/" + language.value() + L".mbl2"), false, false);
    for (const System::File::FileInfo& file :
         System::File::findFilesOfPattern(L"%Language%/" + language.value() + L".*.mbl2"))
        document.loadFile(file.path, true, false);

    const std::pair<const char*, TranslateTable*> mainSections[] = {{"Effect", &effectTable},
                                                                    {"Message", &messageTable},
                                                                    {"Menu", &menuTable},
                                                                    {"Dialog", &dialogTable},
                                                                    {"Name", &nameTable}};
    for (const auto& [name, table] : mainSections) loadSection(*table, *document.getSection(name).section);
    for (const auto& [name, table] : mainSections) document.eraseSection(name);

    sectionTables.clear();
    for (const System::IniFile::Section* section : document.sections())
        loadSection(sectionTables[System::utf8ToWide(section->name())], *section);
}

void TranslateService::loadSection(TranslateTable& table, const System::IniFile::Section& section) {
    table.clear();
    for (const System::IniFile::Entry& entry : section) {
        std::wstring key = System::utf8ToWide(entry.key);
        expandLineBreaks(key);
        std::wstring value = entry.value.toString(key);
        expandLineBreaks(value);
        table[std::move(key)] = std::move(value);
    }
}

std::vector<std::wstring> TranslateService::getLanguageList() const {
    std::vector<std::wstring> list{L"Default"};
    for (const System::File::FileInfo& file : System::File::findFiles(L"%Language%/*.mbl2")) {
        const std::wstring name = fileNameOf(file.path);
        const std::wstring languageName = name.substr(0, name.find(L'.'));
        // A file named only by its extension names no language.
        if (languageName.empty()) continue;
        bool listed = false;
        for (const std::wstring& entry : list) listed = listed || entry == languageName;
        if (!listed) list.push_back(languageName);
    }
    return list;
}

void TranslateService::applyLanguage() {
    loadLanguage();
    // A copy: a step may add or remove steps.
    const auto steps = rebuildSteps_;
    for (const auto& [owner, step] : steps) step();
}

void TranslateService::registerLanguageFile(const std::wstring& path) {
    // The file is copied from where the expanded path points, so that "%Var%/name.mbl2" works as it reads.
    const std::wstring source = System::FileName::expanded(path);
    const std::wstring name = fileNameOf(source);
    const std::wstring target = System::FileName::expanded(fileOfAnyCase(L"%Language%/" + name));
    // A file named only by its extension (".mbl2") names no language: installed, it would switch the
    // language off while the box says that one was set. Nothing is copied or switched.
    const std::int32_t result = name.empty()           ? Platform::Os::ERROR_FILE_NOT_FOUND
                                : name.front() == L'.' ? Platform::Os::ERROR_INVALID_NAME
                                                       : System::File::copyFile(source, target);
    if (result != 0)
        throw System::Exception::fromHResult("CopyFile", kRegisterPlace, System::Exception::hresultFromError(result));

    // Named as the file it went into, which may differ from the dropped one in case.
    const std::wstring installed = fileNameOf(target);
    language = installed.substr(0, installed.find(L'.'));
    applyLanguage();

    // Translated by this service's own tables, which may not be the program's instance.
    Dialog::showMessageBox({translateMessage(std::wstring(L"言語ファイルを設定しました")), L"Mobrix Tavlek2",
                            Dialog::MessageBoxButtons::Ok, Dialog::MessageBoxIcon::Information, 0, false});
}

void TranslateService::addRebuildStep(const void* owner, std::function<void()> step) {
    rebuildSteps_.emplace_back(owner, std::move(step));
}

void TranslateService::removeRebuildSteps(const void* owner) {
    std::erase_if(rebuildSteps_, [owner](const auto& entry) { return entry.first == owner; });
}

const wchar_t* TranslateService::lookup(const TranslateTable& table, const wchar_t* text) {
    if (!text) return nullptr;
    const auto found = table.find(text);
    return found == table.end() ? text : found->second.c_str();
}

const wchar_t* TranslateService::translateEffect(const wchar_t* text) const {
    return translationActive ? lookup(effectTable, text) : text;
}
const wchar_t* TranslateService::translateMessage(const wchar_t* text) const {
    return translationActive ? lookup(messageTable, text) : text;
}
const wchar_t* TranslateService::translateMenu(const wchar_t* text) const {
    return translationActive ? lookup(menuTable, text) : text;
}
const wchar_t* TranslateService::translateDialog(const wchar_t* text) const {
    return translationActive ? lookup(dialogTable, text) : text;
}
const wchar_t* TranslateService::translateName(const wchar_t* text) const {
    return translationActive ? lookup(nameTable, text) : text;
}

const wchar_t* TranslateService::translateSection(const wchar_t* text, const wchar_t* section) const {
    const auto table = sectionTables.find(section ? section : L"");
    if (table == sectionTables.end()) return lookup(effectTable, text);
    if (!text) return nullptr;
    const auto found = table->second.find(text);
    return found == table->second.end() ? lookup(effectTable, text) : found->second.c_str();
}

std::wstring TranslateService::translateSection(const std::wstring& text, const std::wstring& section) const {
    return translateSection(text.c_str(), section.c_str());
}

const wchar_t* TranslateService::translatePluginText(const wchar_t* text, const wchar_t* section) const {
    const std::wstring name = section ? section : L"";
    const auto table = sectionTables.find(name);
    if (table != sectionTables.end()) return lookup(table->second, text);
    if (name == L"Effect") return lookup(effectTable, text);
    if (name == L"Message") return lookup(messageTable, text);
    if (name == L"Menu") return lookup(menuTable, text);
    if (name == L"Dialog") return lookup(dialogTable, text);
    if (name == L"Name") return lookup(nameTable, text);
    return text;
}

std::wstring menuText(const std::wstring& text) {
    const TranslateService* translate = System::Singleton<TranslateService>::instance();
    return translationActive && translate ? translate->translateMenu(text) : text;
}

}  // namespace Translate
