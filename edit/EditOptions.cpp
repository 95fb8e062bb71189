#include "edit/EditOptions.h"

namespace Edit {

// Out of line, so that the parameters and the binding are made and the section loaded and written back in
// one place rather than in every file that includes the header.
EditOptions::EditOptions() = default;

EditOptions::~EditOptions() = default;

}  // namespace Edit
