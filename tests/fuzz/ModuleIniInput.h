#pragma once
// The body shared by the fuzz target of module.ini and the installed-package records and its corpus
// replay. An even first byte: the rest is module.ini, the trust list; it is read, every key read and one
// new key are asked about (and trusted) as a run that finds those files does, the list is saved, and
// what was saved reads back with every entry at its value. An odd first
// byte: the rest is a package record; whatever it says, the files it lists (which an uninstall deletes)
// stay inside the data folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "plugin/ModulePackage.h"
#include "plugin/ModuleService.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace ModuleIniFuzzInput {

using FuzzCheck::check;

inline void run(const std::uint8_t* data, std::size_t size) {
    FuzzCheck::silenceLog();
    static const FuzzScratch::Folder scratch("module-ini");
    static const bool folders = [] {
        const std::wstring folder = System::utf8ToWide(scratch.path.string());
        System::FileName::initializeVariableList(folder, folder);
        return true;
    }();
    (void)folders;
    const bool record = size && (data[0] & 1);
    const std::filesystem::path file = scratch.path / (record ? "record.ini" : "module.ini");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (size > 1) out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    if (record) {
        const Plugin::ModuleService::InstalledPackage package(System::utf8ToWide(file.string()), L"");
        for (const std::wstring& path : package.files) {
            check(path.find(L"..") == std::wstring::npos, "no listed file leaves its folder");
            check(!path.empty() && path.front() != L'\\' && path.front() != L'/', "listed files are relative");
            check(Plugin::ModuleService::Package::installablePath(path) == path, "only installable files");
        }
        return;
    }
    Plugin::ModuleService::hooks().askTrust = [](const std::wstring&) { return true; };
    {
        Plugin::ModuleService service;
        std::vector<std::wstring> keys{L"fuzz.mod2"};
        // Every file has a name: the text before the first section, read as a section without one, is
        // asked about by no file.
        for (const auto& [key, entry] : service.trustList())
            if (!key.empty()) keys.push_back(key);
        for (const std::wstring& key : keys) {
            // A key is "name" or "folder\name", as a scan asks about the file; a name or folder that holds a
            // separator of its own has no key of its own and is refused unasked.
            const std::size_t cut = key.rfind(L'\\');
            const std::wstring name = cut == std::wstring::npos ? key : key.substr(cut + 1);
            const std::wstring folder = cut == std::wstring::npos ? std::wstring() : key.substr(0, cut);
            const bool separated = (name + folder).find_first_of(L"\\/") != std::wstring::npos;
            const bool trusted = service.checkTrust(name, folder.c_str(), 2, false);
            check(separated != trusted,
                  separated ? "a name holding a separator is refused" : "an asked key is trusted");
        }
        service.saveTrustList();
        Plugin::ModuleService again;
        for (const auto& [key, entry] : service.trustList()) {
            if (!entry.seen || key.empty()) continue;
            const auto found = again.trustList().find(key);
            // A key that would break its section line is never written, so it cannot trust another file.
            if (!System::IniFile::isPlainValue(key)) {
                check(found == again.trustList().end(), "a key that is not plain is left out");
                continue;
            }
            check(found != again.trustList().end(), "a saved key reads back");
            check(found->second.trust == entry.trust, "a saved key keeps its value");
        }
    }
    Plugin::ModuleService::hooks().askTrust = {};
}

}  // namespace ModuleIniFuzzInput
