/*
 * Looks up the undo service singleton once, when the instance is constructed.
 */
#include "edit/UndoInstance.h"

#include "edit/UndoService.h"
#include "system/Singleton.h"

namespace Undo {

UndoInstance::UndoInstance() : undoService_(System::Singleton<UndoService>::instance()) {}

}  // namespace Undo
