#pragma once
// Edit::SplitCommands: edit commands of the timeline (static operations; see edit/EditCommand.h).

namespace Edit {

struct SplitCommands {};

}  // namespace Edit
