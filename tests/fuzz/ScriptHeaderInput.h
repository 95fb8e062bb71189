#pragma once
// The body shared by the script file reader's fuzz target and its corpus replay. The first byte picks the
// file kind (object, filter, camera, scene change or movement script, each in the current form or the older
// one in code page 932) and whether the file is an "@" file of several scripts; the rest is the file. The file is cut
// into its scripts as registration cuts it, and each script becomes its effect (or movement) with its header read.
// Whatever the bytes, nothing crashes or throws, every script has a name, and an instance made from a prototype gets an
// item for every variable the prototype's header declared.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "ScratchFolder.h"
#include "effects/ScriptEffectKinds.h"
#include "effects/ScriptFileParser.h"
#include "effects/ScriptMovement.h"
#include "effects/ScriptPlugin.h"
#include "system/Utf8.h"

namespace ScriptHeaderFuzzInput {

using FuzzCheck::check;

template <typename T>
void readAsEffect(Effect::ScriptFileParser::ScriptSource source) {
    auto prototype = std::make_shared<T>();
    prototype->createCommonResource();
    prototype->resource->name = source.name;
    std::wstring label = L"fuzz";
    prototype->setScriptSource(std::move(source), L"/fuzz", &label, nullptr);
    auto instance = std::dynamic_pointer_cast<Effect::ScriptEffect>(prototype->newInstance());
    check(instance != nullptr, "an instance is a script effect");
    instance->shareResource(*prototype);
    check(instance->variables().size() == prototype->variables().size(), "an instance has every declared item");
    for (const auto& [key, item] : prototype->variables()) {
        check(item != nullptr, "declared items exist");
        check(instance->findVariable(key) != nullptr, "an instance finds every declared item");
    }
}

inline void run(const std::uint8_t* data, std::size_t size) {
    FuzzCheck::silenceLog();
    static const FuzzScratch::Folder scratch("script");
    // No engine is installed: a header that names one finds none, as in a program without it. The box a
    // header asking for a newer program shows takes its default answer.
    static const bool engines = [] {
        ::setenv("MOBRIX_UNATTENDED", "1", 0);
        Plugin::ScriptPlugin::setFinder([](const char*) { return std::shared_ptr<Plugin::ScriptPlugin>(); });
        return true;
    }();
    (void)engines;
    static const char* const kExtensions[] = {"obj2", "anm2", "cam2", "scn2", "tra2",
                                              "obj",  "anm",  "cam",  "scn",  "tra"};
    const unsigned pick = size ? data[0] % 20u : 0u;
    const bool older = pick % 10 >= 5;
    const std::filesystem::path file =
        scratch.path / (std::string(pick >= 10 ? "@input." : "input.") + kExtensions[pick % 10]);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (size > 1) out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    auto scripts = Effect::ScriptFileParser::loadScriptFile(System::utf8ToWide(file.string()), older, false);
    for (Effect::ScriptFileParser::ScriptSource& source : scripts) {
        check(!source.name.empty(), "every script has a name");
        switch (pick % 5) {
            case 0:
                readAsEffect<Effect::ScriptInput>(std::move(source));
                break;
            case 1:
                readAsEffect<Effect::ScriptFilter>(std::move(source));
                break;
            case 2:
                readAsEffect<Effect::CameraScript>(std::move(source));
                break;
            case 3:
                readAsEffect<Effect::SceneChangeScript>(std::move(source));
                break;
            default: {
                Effect::ScriptMovement movement(source.name);
                movement.source.text = std::move(source.text);
                std::wstring label;
                movement.makeScriptParams(&label, nullptr);
            }
        }
    }
}

}  // namespace ScriptHeaderFuzzInput
