#pragma once
// Edit::EditReadSection: the shared side of the edit lock, taken by the render threads for one frame's
// scene walk and by plug-in read calls on any thread. It holds the scene that was current when it opened.
// Opening one on a thread that already holds a section throws (the lock is not recursive; the plug-in
// information call asks Edit::heldSectionCount() first and reads directly when it is not 0).
// Thread-safe; use each section on the thread that opened it.

#include <cstdint>
#include <memory>
#include <mutex>

namespace Sync {
class RwLock;
}

namespace Edit {

class Scene;

class EditReadSection {
public:
    // Takes the lock shared (blocking), then copies the current scene, which changes only under the
    // exclusive side.
    EditReadSection(Sync::RwLock& lock, const std::shared_ptr<Scene>& currentScene);
    // Takes the lock shared only when it is free now (no writer holds it or waits for it); isLocked tells.
    // A section that did not get the lock holds nothing and counts as no held section.
    EditReadSection(Sync::RwLock& lock, const std::shared_ptr<Scene>& currentScene, std::try_to_lock_t);
    ~EditReadSection();
    EditReadSection(const EditReadSection&) = delete;
    EditReadSection& operator=(const EditReadSection&) = delete;

    // Lets the lock go for a wait on another thread and takes it again afterwards (the audio renderer's
    // wait for a pre-input buffer); the scene stays held.
    void unlock();
    void relock();
    bool isLocked() const { return locked_; }

    std::shared_ptr<Scene> scene;

private:
    Sync::RwLock* lock_;
    std::int32_t count_ = 0;
    bool locked_ = false;
};

}  // namespace Edit
