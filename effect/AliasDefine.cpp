#include "effect/AliasDefine.h"

#include <exception>
#include <utility>

#include "effect/EffectService.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/IniFile.h"

namespace Effect {

AliasDefine::AliasDefine(EffectService& registry, std::wstring aliasName, std::wstring aliasExtension,
                         std::uint8_t aliasKind, std::uint32_t order, std::wstring fileName)
    : EffectMenuDefine("Effect", aliasExtension + L"." + aliasName, order, L"", true),
      name(std::move(aliasName)),
      extension(std::move(aliasExtension)),
      kind(aliasKind),
      registry_(&registry),
      fileName_(fileName.empty() ? name + L"." + extension : std::move(fileName)) {}

// The folder alone is expanded, so that a file whose name holds "%Alias%" is still found as it is listed.
std::wstring AliasDefine::getFilePath() const { return System::FileName::expanded(L"%Alias%\\") + fileName_; }

void AliasDefine::readMedia() {
    if (media != 0) return;
    try {
        System::IniFile ini;
        ini.loadFile(getFilePath(), false, false);
        // The first effect: of an effect alias, of an object alias, or of the first object in the layout
        // of project files.
        System::IniFile::SectionRef section;
        bool found = false;
        for (const char* prefix : {"Effect", "Object", "0"}) {
            section = ini.getIndexedSection(prefix, 0);
            if (!section.empty()) {
                found = true;
                break;
            }
        }
        if (!found) return;
        // Looked up without throwing: a missing key or an unknown effect is an ordinary outcome here.
        const System::IniFile::VALUE& effectName = section.findValue("effect.name");
        if (&effectName == &System::IniFile::emptyValue()) return;
        EffectDefine* define = registry_->tryFindEffect(effectName.toString(std::wstring()));
        if (!define) return;
        subMedia = define->getSubMedia();
        filterObjectUsable = define->isFilterObjectUsable() ? 1 : 0;
        media = define->getMedia();
    } catch (const std::exception&) {
        // An unreadable alias is simply not classified yet; the menus ask again next time.
        media = 0;
    }
}

std::uint8_t AliasDefine::getMedia() {
    readMedia();
    return media;
}

std::uint8_t AliasDefine::getSubMedia() {
    readMedia();
    return subMedia;
}

bool AliasDefine::isFilterObjectUsable() {
    readMedia();
    return filterObjectUsable != 0;
}

void AliasDefine::createObject(std::int32_t layer, std::int32_t frame, bool /*asFilterObject*/) {
    const EditCommands& commands = editCommands();
    if (!commands.loadObjectAlias) {
        throw System::Exception::fromMessage("Effect::AliasDefine::createObject", "edit service not available.",
                                             nullptr);
    }
    commands.loadObjectAlias(getFilePath(), layer, frame);
}

void AliasDefine::addToObject(const std::shared_ptr<Edit::Object>& object, EffectBase* at, bool replace) {
    const EditCommands& commands = editCommands();
    if (!commands.loadEffectAlias) {
        throw System::Exception::fromMessage("Effect::AliasDefine::addToObject", "edit service not available.",
                                             nullptr);
    }
    commands.loadEffectAlias(object, getFilePath(), at, replace);
}

}  // namespace Effect
