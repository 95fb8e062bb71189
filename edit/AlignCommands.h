#pragma once
// Edit::AlignCommands: edit commands of the timeline (static operations; see edit/EditCommand.h).

namespace Edit {

struct AlignCommands {};

}  // namespace Edit
