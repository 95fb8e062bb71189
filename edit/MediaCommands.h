#pragma once
// Edit::MediaCommands: edit commands of the timeline (static operations; see edit/EditCommand.h).

namespace Edit {

struct MediaCommands {};

}  // namespace Edit
