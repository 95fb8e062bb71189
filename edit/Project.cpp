/*
 * Keeps a project's scenes in a map by id, together with their display order and the history of
 * displayed scenes. The map has no order of its own, so getSceneList sorts by displayOrder, and
 * the two move methods change that number after making room through shiftDown. Scene 0 is the
 * root: it is listed first, and the move methods and removeScene leave it alone. Reading and
 * writing files is left to ProjectFile.
 */
#include "edit/Project.h"

#include <algorithm>
#include <climits>

#include "edit/Scene.h"
#include "edit/commands/EditDialogs.h"
#include "edit/file/ProjectFile.h"
#include "system/FileName.h"

namespace Edit {

namespace {

// Scenes already at INT32_MAX stay there, so orders can become equal; getSceneList then falls back
// on the id.
void shiftDown(Project& project, const Scene& moved, std::int32_t from, bool inclusive) {
    for (const auto& [id, scene] : project.scenes) {
        if (id == 0 || scene.get() == &moved) continue;
        if (inclusive ? scene->displayOrder >= from : scene->displayOrder > from)
            if (scene->displayOrder < INT32_MAX) ++scene->displayOrder;
    }
}

}  // namespace

Project::Project() : scenes(8) { scenes.max_load_factor(1.0f); }

Project::~Project() {
    copiedScene.reset();
    pluginData.clear();
    scenes.clear();
    displayHistory.clear();
    path.clear();
}

void Project::saveFile(const std::wstring& path) const { ProjectFile::saveFile(*this, path); }

void Project::loadFile(const std::wstring& path) { ProjectFile::readFile(*this, path); }

void Project::updateEffectItemFilePath(const std::wstring& newPath, const std::wstring& oldPath) {
    // Asked at most once, before the first path that would change.
    ProjectFile::updateEffectItemFilePath(*this, newPath, oldPath,
                                          [] { return EditDialogs::confirm(ProjectFile::kMovedPathQuestion, true); });
}

bool Project::namesFile(const std::wstring& path) {
    return !path.empty() && !System::FileName::isSeparator(path.back());
}

std::shared_ptr<Scene> Project::findScene(std::uint32_t id) const {
    const auto found = scenes.find(id);
    return found == scenes.end() ? nullptr : found->second;
}

std::int32_t Project::orderAfterLast() const {
    if (scenes.empty()) return 0;
    std::int32_t highest = INT32_MIN;
    for (const auto& [id, scene] : scenes) highest = std::max(highest, scene->displayOrder);
    return highest == INT32_MAX ? INT32_MAX : highest + 1;
}

std::shared_ptr<Scene> Project::findOrCreateScene(std::uint32_t id) {
    if (auto found = findScene(id)) return found;
    auto scene = std::make_shared<Scene>(id, orderAfterLast());
    scenes.emplace(id, scene);
    return scene;
}

std::shared_ptr<Scene> Project::getCopiedScene() const {
    if (!copiedScene) return nullptr;
    // Looked up again by id, so a copied scene that has left the project gives null.
    return findScene(copiedScene->id);
}

void Project::pushSceneHistory(std::uint32_t id) {
    // Call this while displaySceneId still names the scene being left: it is compared here and
    // becomes the first entry of an empty history.
    if (id == displaySceneId) return;
    // The newest entry is in front, and those before displayHistoryPos are dropped. With history
    // 5, 3, 0 at position 1 and scene 3 displayed, pushing 7 drops 5 and gives 7, 3, 0.
    const std::size_t skipped =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(displayHistoryPos, 0)), displayHistory.size());
    displayHistory.erase(displayHistory.begin(), displayHistory.begin() + static_cast<std::ptrdiff_t>(skipped));
    if (displayHistory.empty()) displayHistory.push_front(displaySceneId);
    if (displayHistory.front() != id) displayHistory.push_front(id);
    while (displayHistory.size() > kDisplayHistoryMax) displayHistory.pop_back();
    displayHistoryPos = 0;
}

std::uint32_t Project::getFreeSceneId() const {
    // Starts at 1 because 0 is the root; ids 1, 2 and 4 in use give 3.
    std::uint32_t id = 1;
    while (scenes.count(id) && id < UINT32_MAX) ++id;
    return id;
}

std::vector<std::shared_ptr<Scene>> Project::getSceneList() const {
    std::vector<std::shared_ptr<Scene>> list;
    list.reserve(scenes.size());
    for (const auto& [id, scene] : scenes) list.push_back(scene);
    std::sort(list.begin(), list.end(), [](const std::shared_ptr<Scene>& a, const std::shared_ptr<Scene>& b) {
        // The root scene leads whatever its stored order says.
        if ((a->id == 0) != (b->id == 0)) return a->id == 0;
        if (a->displayOrder != b->displayOrder) return a->displayOrder < b->displayOrder;
        return a->id < b->id;
    });
    return list;
}

void Project::removeScene(std::uint32_t id) {
    if (id == 0 || id == displaySceneId) return;
    const auto found = scenes.find(id);
    if (found == scenes.end()) return;
    // A scene made later may take this id; the copy command must not hand that one out as the copied scene.
    if (copiedScene == found->second) copiedScene.reset();
    // Erasing drops only the map's reference, so the scene is cleared first in case another holder
    // keeps it alive.
    found->second->clear();
    scenes.erase(found);
}

void Project::clear() {
    for (const auto& [id, scene] : scenes) scene->clear();
    pluginData.clear();
    scenes.clear();
    copiedScene.reset();
    displaySceneId = 0;
    displayHistory.clear();
    displayHistoryPos = 0;
    path.clear();
    System::FileName::expand(path);
}

void Project::moveSceneBefore(Scene& scene, const Scene* reference) {
    if (reference && reference->id == 0) {
        moveSceneAfter(scene, reference);
        return;
    }
    if (scene.id == 0) return;
    // Read before the shift, which moves the reference as well. With orders 1, 2 and 3, moving the
    // third scene before the second gives it 2 and shifts the second to 3.
    const std::int32_t target = reference ? reference->displayOrder : orderAfterLast();
    shiftDown(*this, scene, target, true);
    scene.displayOrder = target;
}

void Project::moveSceneAfter(Scene& scene, const Scene* reference) {
    if (scene.id == 0) return;
    const std::int32_t base = reference ? reference->displayOrder : orderAfterLast();
    // The reference keeps its number here; only scenes with a higher one make room at base + 1.
    shiftDown(*this, scene, base, false);
    scene.displayOrder = base == INT32_MAX ? INT32_MAX : base + 1;
}

}  // namespace Edit
