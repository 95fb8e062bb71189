#pragma once
// Edit::ViewCommands: the cursor moves, the preview's view aids and the object text (static operations,
// reached as Edit::EditCommand::moveToNextSection and the like; see edit/commands/EditCommand.h). The scene from a
// dropped media file, the scene fitted to a dropped video and the discarding of every cache are commands
// of the edit service itself (Edit::EditService::createSceneFromMediaFile, updateSceneSetting, refreshAll),
// defined with these in ViewCommands.cpp.
//
// None of them records undo. The cursor moves open no edit section (Edit::EditService::setCurrentFrame
// clamps and announces); the view toggles are edit commands without an undo group whose section makes the
// preview draw again. Services above the edit model are reached through Edit::ViewCommandHooks; the view
// aids live in Edit::ViewOptions.
//
// Main thread only, outside any edit section.

#include <memory>
#include <string>
#include <vector>

#include "edit/commands/ViewCommandHooks.h"

namespace Edit {

class Object;

struct ViewCommands {
    // The frame-length dialog "指定時間に移動", starting at the cursor frame; OK moves the cursor there.
    static void moveToTime();
    // With a focus object: to its start when the cursor is before it, else to the first section point after
    // the cursor, else to its end (nothing when already there).
    static void moveToNextSection();
    // With a focus object: to its end when the cursor is after it, else to the section point at or left of
    // the cursor; standing on a point, to the point before it (the start at most).
    static void moveToPreviousSection();

    // The preview's view aids (Edit::ViewOptions); the preview draws again.
    static void setGridXY(bool enable);
    static void setCameraGrid(bool enable);
    static void setCameraFreeView(bool enable);
    static void setVisibleClippingObjectView(bool enable);

    // "テキストを編集": with exactly one target object the selection is cleared; a text object then becomes
    // the focus object and the text window starts editing its text.
    static void editObjectText();

    // The rule of the timeline's and the preview's file drops: with AdjustSceneByDropFile on, exactly one
    // file and a current scene that holds no object yet, the scene takes the file's video size and rates
    // (Edit::EditService::updateSceneSetting). Called before the dropped objects are created. True when
    // the scene was adjusted.
    static bool adjustSceneByDropFiles(const std::vector<std::wstring>& paths);

    // The text of an object whose first effect is the text object; empty for any other object.
    static TextTarget findTextTarget(const std::shared_ptr<Object>& object);
};

}  // namespace Edit
