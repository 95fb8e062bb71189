#pragma once
// Edit::ObjectCommands: edit commands of the timeline (static operations; see edit/EditCommand.h).

namespace Edit {

struct ObjectCommands {};

}  // namespace Edit
