#include "effect/EffectPresetManager.h"

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "effect/UserFileName.h"
#include "system/Exception.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/IniFile.h"
#include "system/Log.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

constexpr const wchar_t* kExtension = L"preset";
constexpr const wchar_t* kCreateItem = L"現在の設定でプリセットを作成";
constexpr const wchar_t* kCreateTitle = L"プリセットを作成";
constexpr const wchar_t* kOverwriteQuestion = L"同名のプリセットが存在しています\n変更しますか？";
constexpr const wchar_t* kSaveFailed = L"プリセットの保存に失敗しました";
constexpr const wchar_t* kLoadFailed = L"プリセットの読み込みに失敗しました";

const Translate::TranslateService* activeTranslation() {
    if (!Translate::translationActive) return nullptr;
    return System::Singleton<Translate::TranslateService>::instance();
}

std::wstring translateMenuText(const wchar_t* text) {
    const Translate::TranslateService* service = activeTranslation();
    return service ? service->translateMenu(std::wstring(text)) : std::wstring(text);
}

std::wstring translateDialogText(const wchar_t* text) {
    const Translate::TranslateService* service = activeTranslation();
    return service ? service->translateDialog(std::wstring(text)) : std::wstring(text);
}

// The position of the effect in the list (by pointer), or -1.
std::ptrdiff_t indexOf(const std::vector<std::shared_ptr<EffectBase>>& effects, const EffectBase* effect) {
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (effects[i].get() == effect) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// The parts of a file name between its points, or nothing when one of them is empty.
std::vector<std::wstring> nameParts(const std::wstring& fileName) {
    std::vector<std::wstring> parts = System::split(fileName, L'.');
    for (const std::wstring& part : parts) {
        if (part.empty()) return {};
    }
    return parts;
}

// The bare file names of the effect's presets matching the pattern path, in UTF-16 order. The listing
// compares without case and treats wildcards in the key as wildcards, so only the names that begin with
// exactly the key and a point are kept.
std::vector<std::wstring> listPresetNames(const EffectBase& effect, const std::wstring& pattern) {
    const std::vector<System::File::FileInfo> files = System::File::findFiles(pattern);
    const std::wstring prefix = std::wstring(effect.name) + L".";
    std::vector<std::wstring> names;
    for (const System::File::FileInfo* file : System::File::sortFileList(files)) {
        if (file->path.compare(0, prefix.size(), prefix) == 0) names.push_back(file->path);
    }
    return names;
}

std::wstring presetFolderPath(const std::wstring& fileName) {
    return System::FileName::expanded(L"%Preset%\\" + fileName);
}

bool sameClass(const EffectBase& a, const EffectBase& b) {
    return a.name == b.name || std::wstring_view(a.name) == std::wstring_view(b.name);
}

}  // namespace

EffectPresetTarget& EffectPresetTargetList::getTarget(const std::wstring& key) {
    for (EffectPresetTarget& target : targets) {
        if (target.key == key) return target;
    }
    throw System::Exception::fromMessage("Effect::EffectPresetTargetList::getTarget", "not found effect preset target.",
                                         System::wideToUtf8(key));
}

const EffectPresetTarget* EffectPresetTargetList::findTarget(const std::wstring& key) const {
    for (const EffectPresetTarget& target : targets) {
        if (target.key == key) return &target;
    }
    return nullptr;
}

EffectPresetManager::EffectPresetManager(EffectService& registry, Ui ui, PresetEditAccess edit)
    : registry_(&registry), ui_(std::move(ui)), edit_(std::move(edit)) {}

void EffectPresetManager::showError(const std::wstring& text, const std::string& detail) const {
    if (ui_.errorDialog) {
        ui_.errorDialog(text, detail);
    } else {
        System::Log::error("Effect::EffectPresetManager", L"%s : %s", text, System::utf8ToWide(detail));
    }
}

std::wstring EffectPresetManager::getPresetFilePath(const EffectBase& effect, const std::wstring& name,
                                                    const std::wstring& label) {
    std::wstring text = effect.name;
    if (!label.empty()) text += L"." + label;
    text += L"." + name;
    return presetFolderPath(text + L"." + kExtension);
}

std::wstring EffectPresetManager::checkPresetName(const EffectBase& effect, const std::wstring& name,
                                                  const std::wstring& label) {
    if (std::wstring problem = UserFileName::problem(effect.name, false); !problem.empty())
        return UserFileName::message(L"effect key for a preset", effect.name, problem);
    if (std::wstring problem = UserFileName::problem(name, false); !problem.empty())
        return UserFileName::message(L"preset name", name, problem);
    if (!label.empty()) {
        if (std::wstring problem = UserFileName::problem(label, false); !problem.empty())
            return UserFileName::message(L"preset label", label, problem);
    }
    return {};
}

std::vector<EffectPresetManager::PresetEntry> EffectPresetManager::getPresetList(const EffectBase& effect) const {
    std::vector<PresetEntry> list;
    for (const std::wstring& fileName : listPresetNames(effect, getPresetFilePath(effect, L"*", L""))) {
        const std::vector<std::wstring> parts = nameParts(fileName);
        if (parts.size() == 4) {
            list.push_back({presetFolderPath(fileName), parts[2], parts[1]});
        } else if (parts.size() == 3) {
            list.push_back({presetFolderPath(fileName), parts[1], L""});
        }
    }
    return list;
}

std::vector<std::wstring> EffectPresetManager::getPresetLabelList(const EffectBase& effect) const {
    std::vector<std::wstring> labels;
    for (const std::wstring& fileName : listPresetNames(effect, getPresetFilePath(effect, L"*", L"*"))) {
        const std::vector<std::wstring> parts = nameParts(fileName);
        if (parts.size() != 4) continue;
        if (std::find(labels.begin(), labels.end(), parts[1]) == labels.end()) labels.push_back(parts[1]);
    }
    return labels;
}

EffectPresetManager::MenuItem EffectPresetManager::buildPresetMenu(PresetObject& object,
                                                                   const std::shared_ptr<EffectBase>& effect,
                                                                   bool all) {
    MenuItem root;
    root.subMenu = true;
    const std::vector<PresetEntry> list = getPresetList(*effect);
    if (!list.empty()) {
        // First pass: the label sub-menus in order of first appearance, so they come before the unlabelled
        // presets. A label path "A\B" nests B in A; sub-menus of the same path are shared.
        std::map<std::wstring, std::vector<std::size_t>> cache;  // path -> indices from the root
        auto subMenuOf = [&](const std::wstring& label) -> MenuItem& {
            MenuItem* menu = &root;
            std::vector<std::size_t> indices;
            std::wstring path;
            for (const std::wstring& part : System::split(label, L'\\')) {
                if (part.empty()) continue;
                path += L"\\" + part;
                auto found = cache.find(path);
                if (found != cache.end()) {
                    indices = found->second;
                    menu = &root;
                    for (std::size_t index : indices) menu = &menu->children[index];
                    continue;
                }
                MenuItem sub;
                sub.text = part;
                sub.subMenu = true;
                sub.named = true;
                menu->children.push_back(std::move(sub));
                indices.push_back(menu->children.size() - 1);
                cache.emplace(path, indices);
                menu = &menu->children.back();
            }
            return *menu;
        };
        for (const PresetEntry& entry : list) {
            if (!entry.label.empty()) subMenuOf(entry.label);
        }
        for (const PresetEntry& entry : list) {
            MenuItem item;
            item.text = entry.name;
            item.named = true;
            const std::wstring path = entry.path;
            item.command = [this, path, &object, effect] { loadMultiEffectPresetFile(path, object, effect); };
            (entry.label.empty() ? root : subMenuOf(entry.label)).children.push_back(std::move(item));
        }
        MenuItem separator;
        separator.separator = true;
        root.children.push_back(std::move(separator));
    }
    MenuItem create;
    create.text = translateMenuText(kCreateItem);
    create.command = [this, &object, effect, all] { createPreset(object, effect, all); };
    root.children.push_back(std::move(create));
    return root;
}

void EffectPresetManager::showPresetMenu(PresetObject& object, const std::shared_ptr<EffectBase>& effect, bool all) {
    const MenuItem root = buildPresetMenu(object, effect, all);
    if (!ui_.showMenu) return;
    const MenuItem* chosen = ui_.showMenu(root);
    if (chosen && chosen->command) chosen->command();
}

bool EffectPresetManager::createPreset(PresetObject& object, const std::shared_ptr<EffectBase>& effect, bool all) {
    // A key with a point could never be listed again: refuse before the user types anything.
    if (std::wstring problem = UserFileName::problem(effect->name, false); !problem.empty()) {
        showError(kSaveFailed,
                  System::wideToUtf8(UserFileName::message(L"effect key for a preset", effect->name, problem)));
        return false;
    }
    PresetDialogValues values;
    const EffectDefine* define = registry_->tryFindEffect(effect->name);
    values.title =
        translateDialogText(kCreateTitle) + L" - " + (define ? define->getDisplayName() : effect->getDisplayName());
    values.all = all;
    values.labels = getPresetLabelList(*effect);
    values.targets = makeTargetList(object, effect);

    for (;;) {
        if (!ui_.presetDialog || !ui_.presetDialog(values)) {
            saveTargetExclusions(values.targets);
            return false;
        }
        // Refused names go back to the dialog with what was typed, rather than making a file that is lost.
        if (std::wstring problem = checkPresetName(*effect, values.name, values.label); !problem.empty()) {
            showError(kSaveFailed, System::wideToUtf8(problem));
            continue;
        }
        const std::wstring path = getPresetFilePath(*effect, values.name, values.label);
        if (System::File::exists(path) && !(ui_.confirm && ui_.confirm(kOverwriteQuestion))) continue;

        saveTargetExclusions(values.targets);
        try {
            saveEffectPresetFile(path, object, effect, values.all, values.targets);
        } catch (const std::exception& e) {
            showError(kSaveFailed, e.what());
            return false;
        }
        return true;
    }
}

EffectPresetTargetList EffectPresetManager::makeTargetList(PresetObject& object,
                                                           const std::shared_ptr<EffectBase>& effect) const {
    const std::vector<std::shared_ptr<EffectBase>> effects = object.effects();
    const std::ptrdiff_t i = indexOf(effects, effect.get());
    const std::ptrdiff_t limit = i + 1 + (effect->kind == EffectBase::kInput ? 1 : 0);

    EffectPresetTargetList list;
    for (std::size_t j = static_cast<std::size_t>(std::max<std::ptrdiff_t>(i, 0)); j < effects.size(); ++j) {
        const EffectBase& current = *effects[j];
        const std::wstring key = current.name;
        if (list.findTarget(key)) continue;

        std::vector<std::wstring> excluded;
        if (const EffectDefine* define = registry_->tryFindEffect(key)) {
            if (!define->presetExclude.value().empty()) excluded = System::split(define->presetExclude.value(), L'|');
        }
        EffectPresetTarget target;
        target.key = key;
        target.include = static_cast<std::ptrdiff_t>(j) + 1 <= limit;
        for (const EffectItem* item : current.items) {
            // Number groups, buttons and group labels (codes from 200 on) hold no value of their own.
            if (item->type >= 199) continue;
            const bool left = std::find(excluded.begin(), excluded.end(), item->name) != excluded.end();
            target.items.push_back({item->name, !left});
        }
        list.targets.push_back(std::move(target));
    }
    return list;
}

void EffectPresetManager::saveTargetExclusions(const EffectPresetTargetList& targets) const {
    for (const EffectPresetTarget& target : targets.targets) {
        EffectDefine* define = registry_->tryFindEffect(target.key);
        if (!define) continue;
        std::wstring joined;
        for (const EffectPresetTargetItem& item : target.items) {
            if (item.include) continue;
            if (!joined.empty()) joined += L"|";
            joined += item.name;
        }
        define->presetExclude = joined;
    }
}

void EffectPresetManager::saveEffectPresetFile(const std::wstring& path, PresetObject& object,
                                               const std::shared_ptr<EffectBase>& effect, bool all,
                                               const EffectPresetTargetList& targets) const {
    const std::vector<std::shared_ptr<EffectBase>> effects = object.effects();
    const std::ptrdiff_t i = indexOf(effects, effect.get());
    if (i < 0) {
        throw System::Exception::fromMessage("Effect::EffectPresetManager::saveEffectPresetFile",
                                             "invalid effect index", nullptr);
    }
    std::size_t end = all ? effects.size() : static_cast<std::size_t>(i) + 1;
    if (!all && effect->kind == EffectBase::kInput) ++end;
    end = std::min(end, effects.size());

    std::wstring expanded = path;
    System::FileName::expand(expanded);
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %s", expanded);
    System::File file(expanded, System::File::kReplace);
    file.write(System::format("[%s]\r\n", "Preset"));
    file.write(System::format("target=%s\r\n", all ? "all" : "self"));
    for (std::size_t j = static_cast<std::size_t>(i); j < end; ++j) {
        const EffectPresetTarget* target = targets.findTarget(effects[j]->name);
        if (!target) continue;
        std::vector<PresetItemSelection> selection;
        selection.reserve(target->items.size());
        for (const EffectPresetTargetItem& item : target->items)
            selection.push_back({item.name, static_cast<std::uint8_t>(item.include ? 1 : 0)});
        file.write(System::format("[%s.%d]\r\n", "Effect", static_cast<std::int32_t>(j - static_cast<std::size_t>(i))));
        effects[j]->savePresetSectionParameter(file, selection);
    }
    file.commit();
}

bool EffectPresetManager::loadMultiEffectPresetFile(const std::wstring& path, PresetObject& object,
                                                    const std::shared_ptr<EffectBase>& effect) {
    constexpr const char* kPlace = "Effect::EffectPresetManager::loadMultiEffectPresetFile";
    try {
        // The ini reader takes a missing file for an empty one, which would only say that "target" is
        // undefined; a preset deleted after the menu listed it is reported by its path.
        const std::wstring expanded = System::FileName::expanded(path);
        if (!System::File::exists(expanded) || System::File::isDirectory(expanded))
            throw System::Exception::fromMessage(kPlace, "file not found.", System::wideToUtf8(expanded));
        System::IniFile document;
        document.loadFile(path, false, false);
        const std::string target = document.getSection("Preset").getValue("target").text.str();
        bool all = false;
        if (target == "all") {
            all = true;
        } else if (target != "self") {
            throw System::Exception::fromMessage(kPlace, "invalid preset target", target);
        }
        if (!edit_.runEdit) throw System::Exception::fromMessage(kPlace, "edit service not available.", nullptr);

        edit_.runEdit(object, [&] {
            const std::ptrdiff_t i = indexOf(object.effects(), effect.get());
            if (i < 0) throw System::Exception::fromMessage(kPlace, "invalid effect index", nullptr);
            const std::size_t first = static_cast<std::size_t>(i);
            const std::size_t end = first + 1 + (effect->kind == EffectBase::kInput ? 1 : 0);
            loadEffectPresetFile(document, object, first, end, all);

            if (!edit_.otherSelected) return;
            for (const std::shared_ptr<PresetObject>& other : edit_.otherSelected(object)) {
                if (!other || other.get() == &object) continue;
                const std::vector<std::shared_ptr<EffectBase>> effects = other->effects();
                if (first < effects.size() && sameClass(*effects[first], *effect))
                    loadEffectPresetFile(document, *other, first, end, all);
            }
        });
    } catch (const std::exception& e) {
        showError(kLoadFailed, e.what());
        return false;
    }
    return true;
}

void EffectPresetManager::loadEffectPresetFile(System::IniFile& document, PresetObject& object, std::size_t first,
                                               std::size_t end, bool all) const {
    constexpr const char* kPlace = "Effect::EffectPresetManager::loadEffectPresetFile";
    object.recordEffectList();
    if (all) {
        for (std::size_t count = object.effects().size(); count > end; --count) {
            object.removeLastEffect();
            if (object.effects().size() >= count) {
                throw System::Exception::fromMessage(kPlace, "failed to remove effect.", nullptr);
            }
        }
    }
    auto readInto = [&](const std::shared_ptr<EffectBase>& target, const System::IniFile::SectionRef& section) {
        target->loadIniSectionParameter(section);
        const std::uint32_t sections = object.sectionCount();
        for (EffectItem* item : target->items) item->setSectionCount(sections);
    };

    for (std::size_t j = first;; ++j) {
        if (!all && j >= end) {
            object.tidyEffects();
            return;
        }
        const System::IniFile::SectionRef section =
            document.getIndexedSection("Effect", static_cast<std::int32_t>(j - first));
        if (section.empty()) return;
        const std::wstring key = section.getValue("effect.name").toString();

        const std::vector<std::shared_ptr<EffectBase>> effects = object.effects();
        if (j < effects.size() && key == effects[j]->name) {
            object.recordEffectValues(effects[j]);
            readInto(effects[j], section);
        } else if (j < effects.size() && j == first) {
            throw System::Exception::fromMessage(kPlace, "different top effect", System::wideToUtf8(key));
        } else {
            EffectDefine& define = registry_->findEffect(key);
            const std::shared_ptr<EffectBase> added = object.setEffect(define);
            if (!added) throw System::Exception::fromMessage(kPlace, "failed to set effect.", System::wideToUtf8(key));
            readInto(added, section);
        }
    }
}

}  // namespace Effect
