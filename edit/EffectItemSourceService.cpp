/*
 * Answers the lookups of choice and source items from functions that other services hand over and
 * from the scenes of a project. The constructor installs one shared Sources object; the setters
 * replace the functions inside it, and each lookup calls them afresh, so a new function takes
 * effect without another install. A function that is not set leaves an empty result or a built-in
 * default. Scene lookups start from a thread's own project pointer, which SceneScope sets and puts
 * back.
 */
#include "edit/EffectItemSourceService.h"

#include <algorithm>
#include <utility>

#include "edit/EditService.h"
#include "edit/Project.h"
#include "edit/Scene.h"
#include "effect/EffectItemSources.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace Edit {

namespace {

thread_local const Project* scopedProject = nullptr;

// The project whose scenes the items name: the one of an open scene scope, else the edit service's.
const Project* sceneProject() {
    // The scope goes first, so that names in a file resolve against the project being read or
    // written even while the edit service has another one open.
    if (scopedProject) return scopedProject;
    const EditService* edit = System::Singleton<EditService>::instance();
    return edit ? &edit->project : nullptr;
}

const Scene* findSceneById(std::int32_t id) {
    const Project* project = sceneProject();
    if (!project || id < 0) return nullptr;
    // The temporary shared pointer ends with this line, and the project's table is what keeps the
    // scene alive. Use the result at once and do not hold it across a change to that table.
    return project->findScene(static_cast<std::uint32_t>(id)).get();
}

}  // namespace

class EffectItemSourceService::Sources : public Effect::EffectItemSources {
public:
    std::vector<std::wstring> fontFamilies() const override {
        return fontFamilies_ ? fontFamilies_() : std::vector<std::wstring>();
    }

    // The settings' family whenever it is installed, whatever the menu order and whether or not it is a
    // typographic family of its own ("DejaVu Sans Light"); else the family the registry draws unknown
    // families in.
    std::wstring defaultFontFamily() const override {
        std::wstring configured =
            Setting::DefaultFamily.empty() ? EffectItemSources::defaultFontFamily() : Setting::DefaultFamily;
        // Without this function the installed families are not checked and the configured name is
        // returned as it stands.
        if (defaultFontFamily_) {
            const std::vector<std::wstring> installed = fontFamilies();
            if (std::find(installed.begin(), installed.end(), configured) != installed.end()) return configured;
            // An empty answer falls through to the configured name, so a missing family is still
            // reported by name rather than as empty text.
            if (std::wstring fallback = defaultFontFamily_(); !fallback.empty()) return fallback;
        }
        return configured;
    }

    std::shared_ptr<const SharedList> figureList() const override {
        if (figureList_) {
            // A null list counts as no answer, so callers get the built-in figures instead of a
            // null pointer.
            if (auto figures = figureList_()) return figures;
        }
        return builtinFigureList();
    }

    std::wstring sceneName(std::int32_t sceneId) const override {
        const Scene* scene = findSceneById(sceneId);
        return scene ? scene->name : std::wstring();
    }

    // Names are not unique in a project; the smallest id of that name wins, whatever the table's order.
    std::int32_t findScene(const std::wstring& name) const override {
        const Project* project = sceneProject();
        // An empty name finds nothing, even if a scene has no name; sceneName also returns empty
        // text for a missing scene, so the two cases could not be told apart.
        if (!project || name.empty()) return -1;
        std::int32_t found = -1;
        for (const auto& [id, scene] : project->scenes) {
            // Table ids are unsigned while the result is signed with -1 for none, so an id above
            // INT32_MAX cannot be returned and is passed over. If scenes 7 and 3 share the name,
            // the result is 3.
            if (!scene || scene->name != name || id > INT32_MAX) continue;
            const auto candidate = static_cast<std::int32_t>(id);
            if (found == -1 || candidate < found) found = candidate;
        }
        return found;
    }

    bool hasScene(std::int32_t sceneId) const override { return findSceneById(sceneId) != nullptr; }

    std::wstring mediaFileFilter() const override { return mediaFileFilter_ ? mediaFileFilter_() : std::wstring(); }

    std::vector<std::wstring> yuvFormatNames() const override {
        return yuvFormatNames_ ? yuvFormatNames_() : std::vector<std::wstring>();
    }

    std::function<std::vector<std::wstring>()> fontFamilies_;
    std::function<std::wstring()> defaultFontFamily_;
    std::function<std::shared_ptr<const SharedList>()> figureList_;
    std::function<std::wstring()> mediaFileFilter_;
    std::function<std::vector<std::wstring>()> yuvFormatNames_;
};

EffectItemSourceService::EffectItemSourceService() : sources_(std::make_shared<Sources>()) {
    Effect::EffectItemSources::install(sources_);
}

EffectItemSourceService::~EffectItemSourceService() {
    // Only our own sources are taken back; someone else's installation stays.
    if (&Effect::EffectItemSources::current() == sources_.get()) Effect::EffectItemSources::install(nullptr);
}

std::shared_ptr<const EffectItemSourceService::SharedList> EffectItemSourceService::builtinFigureList() {
    // Built on the first call and shared from then on, so every caller gets the same list object.
    // A figure's value is its position in the array: a name inserted in the middle would renumber
    // those after it.
    static const std::shared_ptr<const SharedList> figures = [] {
        auto list = SharedList::create();
        const wchar_t* const names[] = {L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型", L"ハート"};
        std::int32_t value = 0;
        for (const wchar_t* name : names) list->add(value++, name);
        return list;
    }();
    return figures;
}

// As with the other setters, an empty function is a valid argument: the lookups test for one
// before they call it.
void EffectItemSourceService::setFontFamilies(std::function<std::vector<std::wstring>()> families) {
    sources_->fontFamilies_ = std::move(families);
}

void EffectItemSourceService::setFigureList(std::function<std::shared_ptr<const SharedList>()> figures) {
    sources_->figureList_ = std::move(figures);
}

void EffectItemSourceService::setDefaultFontFamily(std::function<std::wstring()> family) {
    sources_->defaultFontFamily_ = std::move(family);
}

void EffectItemSourceService::setYuvFormatNames(std::function<std::vector<std::wstring>()> names) {
    sources_->yuvFormatNames_ = std::move(names);
}

void EffectItemSourceService::setMediaFileFilter(std::function<std::wstring()> filter) {
    sources_->mediaFileFilter_ = std::move(filter);
}

// Only the address is kept, so the project must outlive the scope. With a scope on A and one on B
// inside it, lookups use B, then A again when the inner one ends.
EffectItemSourceService::SceneScope::SceneScope(const Project& project) : previous_(scopedProject) {
    scopedProject = &project;
}

// Puts back what the constructor found, so scopes must end in reverse order and on the thread that
// opened them.
EffectItemSourceService::SceneScope::~SceneScope() { scopedProject = previous_; }

}  // namespace Edit
