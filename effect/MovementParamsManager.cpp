/*
 * Reads named lists of numbers from preset files into a map and hands them out sorted for a menu.
 * loadMovementParams empties the map and passes the shipped file, then each user file, to
 * registerMovementParams, which splits the file into lines, collects the key and value texts,
 * settles the keys and only then parses and stores the numbers. A running number that a reload
 * does not reset gives each entry its default order. A failure in one file goes to the error
 * handler, or to the log without one, and the next file is still read.
 */
#include "effect/MovementParamsManager.h"

#include <algorithm>
#include <exception>

#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/NumberText.h"
#include "system/TextUtil.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

// The lines of a file as bytes, without their trailing CR and LF; false when it is missing or cannot be
// read (a hand-edited preset file that cannot be read is skipped without a message).
bool readLines(const std::wstring& path, std::vector<std::string>& lines) {
    if (!System::File::exists(path) || System::File::isDirectory(path)) return false;
    std::string bytes;
    try {
        System::File file(path, System::File::kRead);
        const std::uint64_t size = file.getSize();
        bytes.assign(static_cast<std::size_t>(size), '\0');
        if (size) file.readBlock(bytes.data(), static_cast<std::uint32_t>(size));
    } catch (const std::exception&) {
        return false;
    }
    // A byte-order mark (editors add one) would otherwise become part of the first key, or hide the ";"
    // of a first line that is a comment.
    std::size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // A last line without a newline is still taken, and a final newline adds no empty line:
    // "a\r\nb" and "a\r\nb\r\n" both give "a" and "b". An empty file gives no lines but counts as
    // read.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

struct Entry {
    std::string key;
    std::string values;
};

}  // namespace

MovementParamsDefine::MovementParamsDefine(const std::wstring& key, std::vector<double> values, std::uint32_t order)
    : MenuDefineBase("Params", key, order, L"", true), values(std::move(values)), name(key), registration(order) {}

std::vector<double> MovementParamsDefine::parseValues(const std::string& text) {
    std::vector<double> values;
    if (text.empty()) return values;
    for (const std::string& piece : System::split(text, ',')) values.push_back(System::toDouble(piece));
    return values;
}

void MovementParamsDefine::saveMovementParamsFile(const std::wstring& path, const std::vector<double>& values) {
    System::Log::info("Effect::MovementParamsDefine::saveMovementParamsFile", L"save movement params file : %s", path);
    std::wstring expanded = path;
    System::FileName::expand(expanded);
    std::string line = "params=";
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::string number = System::format("%f", values[i]);
        // "%f" prints six decimals, so 0.25 goes from "0.250000" to "0.25", and digits beyond the
        // sixth decimal are not kept.
        System::trimTrailingZeros(number);
        if (i) line += ',';
        line += number;
    }
    line += "\r\n";
    // The line is complete before the file is opened, so a failure while formatting leaves an
    // existing file as it was.
    System::File file(expanded, System::File::kReplace);
    file.write(line);
    file.commit();
}

MovementParamsManager::MovementParamsManager(ErrorHandler errorHandler) : errorHandler_(std::move(errorHandler)) {}

void MovementParamsManager::reportError(const std::wstring& subject, const std::wstring& detail) const {
    const std::wstring text = System::format(L"Failed to register movement params. [%s]\n\n%s", subject, detail);
    if (errorHandler_) {
        errorHandler_(text);
    } else {
        System::Log::error("Effect::MovementParamsManager::registerMovementParams", L"%s", text);
    }
}

void MovementParamsManager::loadMovementParams() {
    presets.clear();
    // The shipped file comes first because the first holder of a key keeps it: a user preset with
    // the same key is refused, not put in its place.
    registerMovementParams(L"%AppInstall%/preset.params", true);
    const std::vector<System::File::FileInfo> files = System::File::findFiles(L"%Default%/*.params", L"%Default%");
    for (const System::File::FileInfo& file : files) registerMovementParams(file.path, false);
}

void MovementParamsManager::registerMovementParams(const std::wstring& path, bool shipped) {
    std::wstring expanded = path;
    try {
        System::FileName::expand(expanded);
        std::vector<std::string> lines;
        if (!readLines(expanded, lines)) return;
        // All entries are collected before any is registered, since the form of the key depends on
        // how many the file has.
        std::vector<Entry> entries;
        for (const std::string& line : lines) {
            if (line.empty() || line[0] == ';') continue;
            const std::vector<std::string> parts = System::split(line, '=');
            if (parts.size() != 2) continue;
            entries.push_back({parts[0], parts[1]});
        }
        const std::wstring stem = System::FileName::getStem(expanded);
        for (const Entry& entry : entries) {
            // A key that is no UTF-8 (a file kept from an older Japanese system) is read as Shift-JIS:
            // replacing its bytes would give different keys one garbled name, and all but the first would
            // be refused as duplicates.
            std::wstring key;
            // A user file mine.params with one line gets the key "mine", whatever stands before
            // its "="; with lines a and b it gives "a@mine" and "b@mine". A shipped file with
            // several lines uses their keys unchanged.
            if (entries.size() == 1) {
                key = stem;
            } else if (shipped) {
                key = System::legacyTextToWide(entry.key);
            } else {
                key = System::legacyTextToWide(entry.key) + L"@" + stem;
            }
            // Taken before the duplicate check, so a refused entry uses up a number too and the
            // defaults of those after it do not shift.
            const std::uint32_t number = sequence++;
            if (presets.count(key)) {
                reportError(key, L"Duplicate params with the same key exist.");
                continue;
            }
            // Parsed before the entry is made, so a bad value leaves no settings section behind.
            std::vector<double> values = MovementParamsDefine::parseValues(entry.values);
            presets.try_emplace(key, key, std::move(values), number);
            System::Log::info("Effect::MovementParamsManager::registerMovementParams", L"register movement params [%s]",
                              key);
        }
    } catch (const std::exception& e) {
        // A value that does not parse ends the reading of this file: entries registered before it
        // stay, those after it are not reached.
        reportError(expanded, System::utf8ToWide(e.what()));
    }
}

std::vector<const MovementParamsDefine*> MovementParamsManager::getParamsList() const {
    std::vector<const MovementParamsDefine*> list;
    list.reserve(presets.size());
    // The map keeps its elements in place while it grows, so these pointers hold until
    // loadMovementParams clears it.
    for (const auto& [key, define] : presets) list.push_back(&define);
    std::sort(list.begin(), list.end(), [](const MovementParamsDefine* a, const MovementParamsDefine* b) {
        if (a->order != b->order) return a->order < b->order;
        return a->registration < b->registration;
    });
    return list;
}

std::vector<std::wstring> MovementParamsManager::getParamsLabelList() const {
    std::vector<std::wstring> labels;
    for (const MovementParamsDefine* define : getParamsList()) {
        if (define->label.value().empty()) continue;
        // The linear search keeps the labels in the order of their first preset, which a set would
        // lose.
        if (std::find(labels.begin(), labels.end(), define->label) == labels.end()) labels.push_back(define->label);
    }
    return labels;
}

}  // namespace Effect
