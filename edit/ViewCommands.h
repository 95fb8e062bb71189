#pragma once
// Edit::ViewCommands: edit commands of the timeline (static operations; see edit/EditCommand.h).

namespace Edit {

struct ViewCommands {};

}  // namespace Edit
