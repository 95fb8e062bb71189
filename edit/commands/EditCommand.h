#pragma once
// Edit::EditCommand: every edit a user makes on the timeline, as static operations run on the main thread
// by the menus, panels, keys and file drops. Each command family lives in a file pair of its own; this
// class gathers them under one name, so callers write Edit::EditCommand::splitObject(frame).
//
//     ObjectCommands     create objects and section points, close left gaps, insert frames, lengths, names
//     ClipboardCommands  delete, copy, cut, paste, duplicate, range cuts; placing object lists
//     SplitCommands      split at a frame, trim to the selected frame range
//     AlignCommands      align starts and ends, pack, space evenly
//     MediaCommands      nudge, zoom, rotate and fit the focus media; separate a video's sound
//     GroupCommands      groups, effects, enable and lock flags, movement settings, layer lock and hide
//     ViewCommands       cursor moves, view options, object text
//     AliasCommands      save and load object and effect aliases
//     SettingCommands    the object setting window's header flags and midpoint spacing
//
// A command that changes the model follows the pattern of edit/commands/CommandTargets.h: one edit section, one
// undo step.

#include "edit/commands/AliasCommands.h"
#include "edit/commands/AlignCommands.h"
#include "edit/commands/ClipboardCommands.h"
#include "edit/commands/GroupCommands.h"
#include "edit/commands/MediaCommands.h"
#include "edit/commands/ObjectCommands.h"
#include "edit/commands/SettingCommands.h"
#include "edit/commands/SplitCommands.h"
#include "edit/commands/ViewCommands.h"

namespace Edit {

struct EditCommand : ObjectCommands,
                     ClipboardCommands,
                     SplitCommands,
                     AlignCommands,
                     MediaCommands,
                     GroupCommands,
                     ViewCommands,
                     AliasCommands,
                     SettingCommands {};

}  // namespace Edit
