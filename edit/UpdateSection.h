#pragma once
// Edit::UpdateSection: the exclusive side of the edit lock, a stack object on the main thread. While it
// exists the model may change; its flags (Edit::EditSection) say what the change touched. Closing it runs,
// always in this order, also when an exception leaves the section:
//   1. the marked lanes are brought into order, and a focus object that left the timeline is dropped;
//   2. the open undo group is committed (one undo step, or nothing when nothing changed);
//   3. the lock is released; everything below runs without it, so handlers may open sections;
//   4.-8. the setting windows refresh as flagged;
//   9.-14. the flagged events are raised: object updated, layer updated, scene changed, focus changed,
//       cursor frame, cursor layer;
//   15. the target object and the scene are released.
// close() runs the close and reports a failure: a failure in one step does not stop the others, and the
// first one is thrown afterwards (the others are logged); the section is closed either way. A section left
// without close() (an early return, an exception) is closed by its destructor the same way, best effort:
// the destructor logs every failure and never throws.
//
// The lock is not recursive: opening a section on a thread that holds one (write or read) throws instead
// of deadlocking.

#include <cstdint>
#include <memory>

#include "edit/EditSection.h"
#include "system/EventInstance.h"

namespace Sync {
class RwLock;
}

namespace Edit {

class EditService;
class Scene;

class UpdateSection : public EditSection, public Event::EventInstance {
public:
    // Takes the lock exclusively (blocking; while it waits, the running scripts of a frame's walk are
    // ended, Edit::ReaderYield). service: whose undo service and setting windows the close
    // uses; by default the edit service's instance.
    UpdateSection(std::shared_ptr<Scene> scene, Sync::RwLock& lock);
    UpdateSection(std::shared_ptr<Scene> scene, Sync::RwLock& lock, EditService* service);
    ~UpdateSection();
    UpdateSection(const UpdateSection&) = delete;
    UpdateSection& operator=(const UpdateSection&) = delete;

    // Steps 1 to 15; throws the first failure. A second call does nothing.
    void close();

    bool isLocked() const { return lock_ != nullptr; }
    bool isClosed() const { return closed_; }

private:
    // Steps 1 to 15; the first failure is returned, the others are logged.
    std::exception_ptr runClose();
    // Steps 1 to 3.
    void closeLocked(std::exception_ptr& failure);

    EditService* service_;
    Sync::RwLock* lock_ = nullptr;
    std::int32_t count_ = 0;
    bool closed_ = false;
};

}  // namespace Edit
