#include "effect/EffectDefine.h"

#include <utility>

#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "effect/EffectTranslation.h"
#include "effect/MediaFit.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

System::IniFile*& installedSystemSettings() {
    static System::IniFile* document = nullptr;
    return document;
}

// Makes the class's shared resources before anything of the entry exists, so that a class whose resources
// cannot be made leaves no settings section behind. Returns the key.
const wchar_t* prepare(const std::shared_ptr<EffectBase>& prototype) {
    prototype->createResource();
    return prototype->name;
}

const EffectMenuDefine::EditCommands& requireCommand(bool installed, const char* place) {
    if (!installed) throw System::Exception::fromMessage(place, "edit service not available.", nullptr);
    return EffectMenuDefine::editCommands();
}

}  // namespace

EffectDefine::EffectDefine(EffectService& registry, std::shared_ptr<EffectBase> effect, std::uint32_t sequence)
    : EffectMenuDefine("Effect", prepare(effect), sequence, effect->menuGroup, true),
      presetExclude(excludeGroup, "PresetExclude", L""),
      prototype(std::move(effect)),
      registry_(&registry),
      excludeRegistration_(excludeGroup) {
    if (System::IniFile* system = systemSettingsDocument()) {
        const System::IniFile::VALUE& value =
            system->getSection("PresetExclude").findValue(System::wideToUtf8(prototype->name));
        if (&value != &System::IniFile::emptyValue()) presetExclude.defaultValue = System::utf8ToWide(value.text);
    }
    excludeGroup.setName(section);
    System::Config::load(excludeGroup, excludeRegistration_.document);
}

const wchar_t* EffectDefine::getName() const { return prototype->name; }

std::wstring EffectDefine::getDisplayName() const { return translateInSection(prototype->name, prototype->name); }

std::uint8_t EffectDefine::getKind() { return prototype->kind; }
std::uint8_t EffectDefine::getMedia() { return prototype->media; }
std::uint8_t EffectDefine::getSubMedia() { return prototype->subMedia; }
bool EffectDefine::isFilterObjectUsable() { return prototype->filterObjectUsable != 0; }

bool EffectDefine::isDefineOf(const EffectBase& effect) const { return effect.name == prototype->name; }

void EffectDefine::createObject(std::int32_t layer, std::int32_t frame, bool asFilterObject) {
    const EditCommands& commands =
        requireCommand(static_cast<bool>(editCommands().createObject), "Effect::EffectDefine::createObject");
    if (asFilterObject && prototype->kind == EffectBase::kFilter && isFilterObjectUsable()) {
        requireCommand(static_cast<bool>(commands.putEffectInEdit), "Effect::EffectDefine::createObject");
        const std::wstring key = prototype->name;
        // The filter goes into the new object within the creating edit: an edit command of its own could
        // not open while that one is open.
        auto putEffect = commands.putEffectInEdit;
        commands.createObject(
            L"フィルタオブジェクト", layer, frame,
            [key, putEffect](const std::shared_ptr<Edit::Object>& object) { putEffect(object, key); });
    } else {
        commands.createObject(prototype->name, layer, frame, nullptr);
    }
}

void EffectDefine::addToObject(const std::shared_ptr<Edit::Object>& object, EffectBase* at, bool replace) {
    const EditCommands& commands =
        requireCommand(static_cast<bool>(editCommands().setEffect), "Effect::EffectDefine::addToObject");
    commands.setEffect(object, prototype->name, at, replace);
}

std::shared_ptr<EffectBase> EffectDefine::createEffect() const {
    std::shared_ptr<EffectBase> effect = prototype->newInstance();
    effect->shareResource(*prototype);
    return effect;
}

bool EffectDefine::isSafeFileKey(const std::wstring& key) {
    // The key is followed by ".effect" within the folder: without a separator no key, ".." included, can
    // name a file elsewhere, and a name with points in it ("続きは...") keeps its default file.
    if (key.empty()) return false;
    for (const wchar_t c : key) {
        if (c == L'/' || c == L'\\' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::wstring EffectDefine::getDefaultFilePath() const {
    const std::wstring key = prototype->name;
    if (!isSafeFileKey(key)) {
        System::Log::warn("Effect::EffectDefine::getDefaultFilePath",
                          L"effect name not usable as a file name, no default file [%s]", key);
        return {};
    }
    return System::FileName::expanded(L"%Default%\\" + key + L".effect");
}

void EffectDefine::loadDefaultFile() {
    if (defaultLoaded) return;
    defaultLoaded = true;
    if (prototype->kind == EffectBase::kOutput) return;
    const std::wstring path = getDefaultFilePath();
    if (path.empty() || !System::File::exists(path)) return;
    if (System::File::isPresentButUnreadable(path)) {
        // The ini reader takes such a file for an empty one: the saved defaults would seem ignored.
        System::Log::warn("Effect::EffectDefine::loadDefaultFile",
                          L"default file cannot be read, its values are not used: %s", path);
        return;
    }

    try {
        readDefaultFile(path);
    } catch (const std::exception& error) {
        // The error itself may not say which file it came from (a missing key names only its section),
        // and the user has to find the file to mend it.
        const std::string what = error.what();
        System::Log::warn("Effect::EffectDefine::loadDefaultFile", L"default file not read: %s (%s)", path,
                          System::utf8ToWide(what.substr(0, what.find('\n'))));
        throw;
    }
}

void EffectDefine::readDefaultFile(const std::wstring& path) {
    System::IniFile ini;
    ini.loadFile(path, false, false);
    prototype->loadIniSectionParameter(ini.getIndexedSection("Effect", 0));
    if (prototype->kind != EffectBase::kInput) return;

    const System::IniFile::SectionRef output = ini.getIndexedSection("Effect", 1);
    if (!output.empty()) {
        const std::wstring outputName = output.getValue("effect.name").toString(std::wstring());
        outputDefault = registry_->createEffect(outputName);
        if (outputDefault && outputDefault->kind == EffectBase::kOutput) {
            // A hand-edited file may name an output this input cannot carry (a video output after a sound
            // file): every new object of the class would then fail, so it goes the way of an unknown name.
            if (mediaFitsSetting(prototype->subMedia, outputDefault->media)) {
                outputDefine = registry_->tryFindEffect(outputDefault->name);
                outputDefault->loadIniSectionParameter(output);
                return;
            }
            System::Log::warn("Effect::EffectDefine::loadDefaultFile",
                              L"output effect does not fit the input, ignored [%s] %s", outputName, path);
        }
    }
    outputDefine = nullptr;
    outputDefault.reset();
}

void EffectDefine::saveDefaultFile(const EffectBase& effect, const EffectBase* output) {
    if (!isDefineOf(effect)) return;
    defaultLoaded = false;
    const std::wstring path = getDefaultFilePath();
    if (path.empty()) {
        throw System::Exception::fromMessage("Effect::EffectDefine::saveDefaultFile",
                                             "effect name not usable as a file name.",
                                             System::wideToUtf8(prototype->name));
    }
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", path);
    System::File file(path, System::File::kReplace);
    file.write(System::format("[%s.%d]\r\n", "Effect", 0));
    effect.saveIniSectionParameter(file);
    if (output && effect.kind == EffectBase::kInput && output->kind == EffectBase::kOutput) {
        file.write(System::format("[%s.%d]\r\n", "Effect", 1));
        output->saveIniSectionParameter(file);
    }
    file.commit();
}

void EffectDefine::resetDefaultFile() {
    const std::wstring path = getDefaultFilePath();
    if (!path.empty() && System::File::exists(path)) {
        if (const std::int32_t error = System::File::deleteFile(path)) {
            throw System::Exception::fromMessageFormat(
                "Effect::EffectDefine::resetDefaultFile", "failed to delete file.", L"%s\n%s", path,
                System::utf8ToWide(System::Exception::messageOf(System::Exception::hresultFromError(error))));
        }
    }
    // A new instance copies some of the prototype's values (the time control's 位置): registering it as
    // the program does at start gives it the built-in values the prototype then takes back. It is made as
    // every instance is, so that an effect whose items come from the prototype's resource (a script) has
    // them.
    const std::shared_ptr<EffectBase> fresh = createEffect();
    fresh->restoreDeclaredValues();
    fresh->onRegister(*this);
    prototype->setItemData(*fresh);
    outputDefine = nullptr;
    outputDefault.reset();
    defaultLoaded = true;
}

EffectDefine* EffectDefine::getOutputEffect() {
    try {
        loadDefaultFile();
    } catch (const std::exception&) {
        // Logged with the file's name. The output is also wanted while a project is read, whose objects
        // carry their own values: a hand-edited default file must not cost the project an object, so the
        // output then follows the media.
    }
    if (outputDefine) return outputDefine;
    const wchar_t* outputName = nullptr;
    switch (prototype->media) {
        case EffectBase::kVideoAudio:
            outputName = L"映像再生";
            break;
        case EffectBase::kVideo:
            outputName = std::wstring_view(prototype->name) == L"フレームバッファ" ? L"基本出力" : L"標準描画";
            break;
        case EffectBase::kAudio:
            outputName = L"音声再生";
            break;
        default:
            throw System::Exception::fromMessage("Effect::EffectService::getOutputEffect", "invalid input effect type.",
                                                 nullptr);
    }
    return &registry_->findEffect(outputName);
}

void EffectDefine::setSystemSettingsDocument(System::IniFile* document) { installedSystemSettings() = document; }

System::IniFile* EffectDefine::systemSettingsDocument() {
    if (System::IniFile* document = installedSystemSettings()) return document;
    if (Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance()) {
        return &settings->system.system;
    }
    return nullptr;
}

}  // namespace Effect
