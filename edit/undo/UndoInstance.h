#pragma once
// Undo::UndoInstance: the base of classes that reach the undo service; it takes the service's instance when
// the object is constructed. Construct on the main thread, after the undo service.

namespace Undo {

class UndoService;

class UndoInstance {
public:
    UndoInstance();
    UndoService* undoService() const { return undoService_; }

private:
    UndoService* undoService_;
};

}  // namespace Undo
