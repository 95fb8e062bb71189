#pragma once
// The body shared by the package reader's fuzz target and its corpus replay: the bytes are a package
// archive. Whatever they hold, opening and describing it must neither crash nor hand out an entry that
// could be written outside the data folder, and the id must be usable as a file name.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "plugin/ModulePackage.h"
#include "plugin/ModuleService.h"
#include "system/Utf8.h"

namespace PackageFuzzInput {

inline void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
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
}

}  // namespace PackageFuzzInput
