/*
 * Ties a shared lock to the thread's count of held sections. Both constructors refuse a nonzero
 * count, then lock, copy the scene and add one; the destructor takes this back. unlock() and
 * relock() leave the count alone, so opening another section in between still throws.
 */
#include "edit/EditReadSection.h"

#include "edit/EditSection.h"
#include "edit/Scene.h"
#include "system/Exception.h"
#include "system/SyncRwLock.h"

namespace Edit {

EditReadSection::EditReadSection(Sync::RwLock& lock, const std::shared_ptr<Scene>& currentScene) : lock_(&lock) {
    if (heldSectionCount() != 0)
        throw System::Exception::fromMessage("Edit::EditReadSection::EditReadSection",
                                             "edit section already held by this thread.", nullptr);
    lock.lock_shared();
    locked_ = true;
    scene = currentScene;
    count_ = 1;
    addHeldSections(1);
}

EditReadSection::EditReadSection(Sync::RwLock& lock, const std::shared_ptr<Scene>& currentScene, std::try_to_lock_t)
    : lock_(&lock) {
    if (heldSectionCount() != 0)
        throw System::Exception::fromMessage("Edit::EditReadSection::EditReadSection",
                                             "edit section already held by this thread.", nullptr);
    // count_ is still 0 here, so the destructor subtracts nothing.
    if (!lock.try_lock_shared()) return;
    locked_ = true;
    scene = currentScene;
    count_ = 1;
    addHeldSections(1);
}

EditReadSection::~EditReadSection() {
    addHeldSections(-count_);
    count_ = 0;
    // Skipped when unlock() has already let the lock go.
    if (locked_) lock_->unlock_shared();
    locked_ = false;
    scene.reset();
}

void EditReadSection::unlock() {
    // Makes a repeated call harmless, as in relock().
    if (!locked_) return;
    lock_->unlock_shared();
    locked_ = false;
}

void EditReadSection::relock() {
    if (locked_) return;
    lock_->lock_shared();
    locked_ = true;
}

}  // namespace Edit
