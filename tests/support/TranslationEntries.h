#pragma once
// Entries put into the running program's translation tables for one test: each added entry (and each
// section a section entry was added to) is taken out again at the end, and translation is off again.

#include <string>
#include <utility>
#include <vector>

#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace Test {

class TranslationEntries {
public:
    using Table = Translate::TranslateTable Translate::TranslateService::*;

    TranslationEntries() : service_(System::Singleton<Translate::TranslateService>::instance()) {}
    ~TranslationEntries() {
        Translate::translationActive = false;
        if (!service_) return;
        for (const auto& [table, key] : entries_) (service_->*table).erase(key);
        for (const std::wstring& section : sections_) service_->sectionTables.erase(section);
    }
    TranslationEntries(const TranslationEntries&) = delete;
    TranslationEntries& operator=(const TranslationEntries&) = delete;

    // Null when the program has no translation service.
    Translate::TranslateService* service() const { return service_; }
    // An entry of one of the named tables (effectTable, nameTable, …).
    void add(Table table, const std::wstring& key, const std::wstring& value) {
        (service_->*table)[key] = value;
        entries_.emplace_back(table, key);
    }
    // An entry of an effect's own section; the whole section goes at the end.
    void addInSection(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
        service_->sectionTables[section][key] = value;
        sections_.push_back(section);
    }
    void activate() { Translate::translationActive = true; }

private:
    Translate::TranslateService* service_;
    std::vector<std::pair<Table, std::wstring>> entries_;
    std::vector<std::wstring> sections_;
};

}  // namespace Test
