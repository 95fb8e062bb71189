#pragma once
// Edit::AliasCommands: edit commands of the timeline (static operations; see edit/EditCommand.h).

namespace Edit {

struct AliasCommands {};

}  // namespace Edit
