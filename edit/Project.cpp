#include "edit/Project.h"

#include <algorithm>

#include "edit/Scene.h"

namespace Edit {

Project::Project() : scenes(8) { scenes.max_load_factor(1.0f); }

Project::~Project() {
    copiedScene.reset();
    pluginData.clear();
    scenes.clear();
    displayHistory.clear();
    path.clear();
}

bool Project::hasFilePath() const { return !path.empty() && path.back() != L'\\' && path.back() != L'/'; }

std::shared_ptr<Scene> Project::findScene(std::uint32_t id) const {
    const auto found = scenes.find(id);
    return found == scenes.end() ? nullptr : found->second;
}

std::shared_ptr<Scene> Project::findOrCreateScene(std::uint32_t id) {
    if (auto found = findScene(id)) return found;
    std::int32_t order = 0;
    if (!scenes.empty()) {
        std::int32_t highest = INT32_MIN;
        for (const auto& [sceneId, scene] : scenes) highest = std::max(highest, scene->displayOrder);
        // An order read from a file may already be the largest there is; the new scene shares it.
        order = highest == INT32_MAX ? INT32_MAX : highest + 1;
    }
    auto scene = std::make_shared<Scene>(id, order);
    scenes.emplace(id, scene);
    return scene;
}

std::shared_ptr<Scene> Project::getCopiedScene() const {
    if (!copiedScene) return nullptr;
    return findScene(copiedScene->id);
}

void Project::pushSceneHistory(std::uint32_t id) {
    if (id == displaySceneId) return;
    const std::size_t skipped =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(displayHistoryPos, 0)), displayHistory.size());
    displayHistory.erase(displayHistory.begin(), displayHistory.begin() + static_cast<std::ptrdiff_t>(skipped));
    if (displayHistory.empty()) displayHistory.push_front(displaySceneId);
    if (displayHistory.front() != id) displayHistory.push_front(id);
    while (displayHistory.size() > kDisplayHistoryMax) displayHistory.pop_back();
    displayHistoryPos = 0;
}

}  // namespace Edit
