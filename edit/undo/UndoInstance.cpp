/*
 * Fetches the undo service's instance once, at construction, and keeps the pointer.
 */
#include "edit/undo/UndoInstance.h"

#include "edit/undo/UndoService.h"
#include "system/Singleton.h"

namespace Undo {

UndoInstance::UndoInstance() : undoService_(System::Singleton<UndoService>::instance()) {}

}  // namespace Undo
