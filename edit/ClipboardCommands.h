#pragma once
// Edit::ClipboardCommands: edit commands of the timeline (static operations; see edit/EditCommand.h).

namespace Edit {

struct ClipboardCommands {};

}  // namespace Edit
