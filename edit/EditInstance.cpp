/*
 * Caches a non-owning pointer to the edit service singleton at construction.
 */
#include "edit/EditInstance.h"

#include "edit/EditService.h"
#include "system/Singleton.h"

namespace Edit {

EditInstance::EditInstance() : editService_(System::Singleton<EditService>::instance()) {}

}  // namespace Edit
