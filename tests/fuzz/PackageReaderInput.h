#pragma once
// The body shared by the package reader's fuzz target and its corpus replay: the bytes are a package
// archive. Whatever they hold, opening and describing it must neither crash nor hand out an entry that
// could be written outside the data folder, and the id must be usable as a file name. Installing it writes
// only its listed files below the data folder and a record whose lines are exactly the package's own:
// no entry name can add a line or a section to it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "plugin/ModulePackage.h"
#include "plugin/ModuleService.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace PackageFuzzInput {

inline void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        check(end != std::string::npos, "every record line ends in CR LF");
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

inline void checkInstall(Plugin::ModuleService::Package& package, const std::filesystem::path& data) {
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    std::filesystem::create_directories(data / "Package");
    System::FileName::setVariable(L"%Package%", System::utf8ToWide((data / "Package").string()));
    const std::vector<std::wstring>& files = package.files();
    bool installed = true;
    try {
        package.install(System::utf8ToWide(data.string()) + L"/");
    } catch (const std::exception&) {
        installed = false;
    }
    const std::filesystem::path record = System::wideToUtf8(package.getRecordPath());
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data, ignored)) {
        if (!entry.is_regular_file(ignored) || entry.path() == record) continue;
        std::string relative = std::filesystem::relative(entry.path(), data, ignored).string();
        std::replace(relative.begin(), relative.end(), '/', '\\');
        written.insert(relative);
    }
    std::set<std::string> listed;
    for (const std::wstring& file : files) listed.insert(System::wideToUtf8(file));
    for (const std::string& file : written) check(listed.count(file) == 1, "only listed files are written");
    if (!installed || files.empty()) {
        check(!std::filesystem::exists(record, ignored), "a refused install writes no record");
        return;
    }
    std::ifstream in(record, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> read = lines(text);
    check(read.size() == 5 + files.size(), "the record holds its own lines only");
    check(read[0] == "[package]" && read[4] == "[files]", "the record's sections");
    check(read[1].rfind("name=", 0) == 0 && read[2].rfind("information=", 0) == 0 && read[3].rfind("file=", 0) == 0,
          "the record's keys");
    for (std::size_t i = 0; i < files.size(); ++i) {
        check(read[5 + i] == std::to_string(i) + "=" + System::wideToUtf8(files[i]), "one line per file");
        check(Plugin::ModuleService::Package::installablePath(files[i]) == files[i], "recorded paths install");
    }
    for (const std::string& line : read)
        check(line.find_first_of("\r\n") == std::string::npos, "no line break inside a line");
}

inline void run(const std::uint8_t* data, std::size_t size) {
    static const FuzzScratch::Folder scratch("package");
    const std::filesystem::path file = scratch.path / "input.mb2pkg.zip";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // An archive that cannot be opened is reported, not thrown.
    Plugin::ModuleService::hooks().showInstallError = [](const std::exception&) {};
    Plugin::ModuleService::Package package(System::utf8ToWide(file.string()));
    const std::vector<std::wstring>& files = package.files();
    for (const std::wstring& path : files) {
        check(path.find(L"..") == std::wstring::npos, "no entry leaves its folder");
        check(!path.empty() && path.front() != L'\\' && path.front() != L'/', "entries are relative");
        check(Plugin::ModuleService::Package::installablePath(path) == path, "only installable entries");
    }
    const std::wstring id = package.getId();
    check(id.find_first_of(L"\\/:*?\"'<>|%=,") == std::wstring::npos, "the id is a file name");
    (void)package.getName();
    (void)package.getInformation();
    (void)package.getText();
    checkInstall(package, scratch.path / "data");
}

}  // namespace PackageFuzzInput
