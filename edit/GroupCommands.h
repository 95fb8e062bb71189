#pragma once
// Edit::GroupCommands: edit commands of the timeline (static operations; see edit/EditCommand.h).

namespace Edit {

struct GroupCommands {};

}  // namespace Edit
