#pragma once
// Edit::MediaCommands: the placement nudges of the focus object, fitting a media object to the scene, and
// splitting a video object's sound off into audio objects (static operations; see edit/commands/EditCommand.h).
//
// The nudges act on the focus object's placement effect (Edit::EffectManager::getMoveEffect) in the steps
// of the settings MediaMoveDelta, MediaZoomDelta and MediaRotateDelta; they change every point the items'
// movement lets move and write no log line. The other commands act on the command targets
// (Edit::getTargetObjects). Each change is one undo step. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace Edit {

class Object;

struct MediaCommands {
    // X by dx and Y by dy steps (up is dy -1).
    static void moveMedia(std::int32_t dx, std::int32_t dy);
    // 1 enlarges, -1 shrinks.
    static void zoomMedia(std::int32_t direction);
    // -1 turns left, 1 right.
    static void rotateMedia(std::int32_t direction);
    // The first target's picture at the largest size that fits the scene, centred, unturned.
    static void fitMediaToScreen();
    // Whether fitMediaToScreen has something to fit: the first target is an input with a picture size
    // followed by the full placement output.
    static bool isSingleMediaTarget();
    // Gives each audio track of the single target video object an audio object on a free layer below it;
    // the video object then draws the picture only.
    static void separateAudioObject();
    static bool canSeparateAudio();
    // The same for one video object of the current scene, whatever the command targets are: a dropped
    // file's new object gets its sound split off even while other objects are selected. Returns the sound
    // objects made, none when the object has no sound to split.
    static std::vector<std::shared_ptr<Object>> separateAudioObject(const std::shared_ptr<Object>& object);
    static bool canSeparateAudio(const Object& object);
};

}  // namespace Edit
