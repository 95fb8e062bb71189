/*
 * Cuts an object by building the replacement pieces first and removing the source only afterwards.
 * The four keep functions just choose a mode for cut, which calls divide once or twice, sorts the
 * pieces into those that stay and those that go, then fills the clipboard, records undo and moves
 * the focus. A failed division can be taken back by discarding the pieces made so far, since none
 * has an undo record yet. The caller's open section carries the scene, the undo group and the
 * refresh flags through these steps.
 */
#include "edit/commands/ObjectPieces.h"

#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/CommandTargets.h"
#include "edit/commands/ObjectList.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"

namespace Edit {

void ObjectPieces::notifySplit(UpdateSection& section, const ObjectPtr& piece, const ObjectPtr& source) {
    if (piece->effects.empty()) return;
    // Only the first effect is looked at, so an input effect further down the list gets no
    // command.
    const std::shared_ptr<Effect::EffectBase>& input = piece->effects.front();
    if (!input || input->kind != Effect::EffectBase::kInput) return;
    Effect::ItemCommandRequest request;
    request.kind = Effect::ItemCommandRequest::ObjectSplit;
    request.section = &section;
    request.object = piece;
    request.effect = input;
    request.sourceObject = source;
    input->itemCommand(request);
}

void ObjectPieces::discard(UpdateSection& section, const ObjectPtr& piece) {
    piece->selected = 0;
    section.scene->detachObject(*piece);
    section.refreshLanes = 1;
}

std::optional<ObjectPieces::Division> ObjectPieces::divide(UpdateSection& section, const ObjectPtr& source,
                                                           std::int32_t frame) {
    // For a source at 10 to 50, frame 30 gives 10 to 29 and 30 to 50. Frame 10 is refused because
    // the left part would end before it starts; frame 50 is accepted and leaves a right part of
    // one frame.
    if (!source || frame <= source->start || frame > source->end) return std::nullopt;
    Scene& scene = *section.scene;
    section.refreshLanes = 1;
    Division pieces;
    try {
        pieces.left = scene.createEmptyObject(source->layer, source->start, frame - 1);
        pieces.right = scene.createEmptyObject(source->layer, frame, source->end);
        if (!source->split(frame, *pieces.left, *pieces.right, scene)) {
            discard(section, pieces.left);
            discard(section, pieces.right);
            return std::nullopt;
        }
        notifySplit(section, pieces.left, source);
        notifySplit(section, pieces.right, source);
    } catch (...) {
        // The right piece is still null when its creation threw, so each is tested on its own.
        if (pieces.left) discard(section, pieces.left);
        if (pieces.right) discard(section, pieces.right);
        throw;
    }
    return pieces;
}

std::vector<ObjectPieces::ObjectPtr> ObjectPieces::cut(UpdateSection& section, ObjectList& clipboard,
                                                       const ObjectPtr& source, std::int32_t first, std::int32_t second,
                                                       Keep keep) {
    const bool twoFrames = keep == Keep::Outer || keep == Keep::Middle;
    if (twoFrames && first >= second) return {};

    // pieces: left to right; for two frames the right part of the first division is only a step between.
    std::vector<ObjectPtr> pieces;
    const std::optional<Division> division = divide(section, source, first);
    if (!division) return {};
    if (!twoFrames) {
        pieces = {division->left, division->right};
    } else {
        std::optional<Division> rest;
        try {
            // The right part serves as the source here: 10 to 50 cut at 20 and 40 gives 10 to 19
            // and 20 to 50, then 20 to 39 and 40 to 50. A second frame beyond the end yields
            // nothing.
            rest = divide(section, division->right, second);
        } catch (...) {
            discard(section, division->left);
            discard(section, division->right);
            throw;
        }
        // The intermediate part goes whether or not the second division succeeded; otherwise it
        // would overlap the two pieces made from it.
        discard(section, division->right);
        if (!rest) {
            discard(section, division->left);
            return {};
        }
        pieces = {division->left, rest->left, rest->right};
    }

    std::vector<ObjectPtr> stays;
    std::vector<ObjectPtr> goes;
    ObjectPtr focus;
    switch (keep) {
        case Keep::Left:
            stays = {pieces[0]};
            goes = {pieces[1]};
            focus = pieces[0];
            break;
        case Keep::Right:
            stays = {pieces[1]};
            goes = {pieces[0]};
            focus = pieces[1];
            break;
        case Keep::Outer:
            stays = {pieces[0], pieces[2]};
            goes = {pieces[1]};
            focus = pieces[2];
            break;
        case Keep::Middle:
            stays = {pieces[1]};
            goes = {pieces[0], pieces[2]};
            focus = pieces[1];
            break;
    }

    // A cut-off part still belongs to the source's group, so pasting the parts of grouped objects gives
    // them a group again, as pasting whole copies does.
    for (const ObjectPtr& piece : goes) {
        // The clone is taken before the piece is detached. Its group is set by hand because pieces
        // join one only further down, and only those that stay.
        clipboard.pushClone(piece);
        clipboard.objects.back()->group = source->group;
        discard(section, piece);
    }
    removeObject(section, source);
    Undo::UndoService& undo = section.openUndoGroup();
    for (const ObjectPtr& piece : stays) {
        undo.pushObjectCreate(piece);
        if (source->group) {
            // Pushed ahead of joinGroup, so the record precedes the change it covers.
            undo.pushObjectGroup(piece);
            piece->joinGroup(source->group);
        }
    }
    Scene& scene = *section.scene;
    if (scene.getFocusObject() == source) {
        scene.setFocusObjectValue(focus);
        section.notifyFocusChanged = 1;
    }
    return stays;
}

std::vector<ObjectPieces::ObjectPtr> ObjectPieces::keepLeft(UpdateSection& section, ObjectList& clipboard,
                                                            const ObjectPtr& source, std::int32_t frame) {
    // The one-frame modes never read the second frame; passing the same value twice just fills the
    // parameter.
    return cut(section, clipboard, source, frame, frame, Keep::Left);
}

std::vector<ObjectPieces::ObjectPtr> ObjectPieces::keepRight(UpdateSection& section, ObjectList& clipboard,
                                                             const ObjectPtr& source, std::int32_t frame) {
    return cut(section, clipboard, source, frame, frame, Keep::Right);
}

std::vector<ObjectPieces::ObjectPtr> ObjectPieces::keepOuter(UpdateSection& section, ObjectList& clipboard,
                                                             const ObjectPtr& source, std::int32_t first,
                                                             std::int32_t second) {
    // The outer pieces keep their frames, so the removed middle leaves a gap on the layer.
    return cut(section, clipboard, source, first, second, Keep::Outer);
}

std::vector<ObjectPieces::ObjectPtr> ObjectPieces::keepMiddle(UpdateSection& section, ObjectList& clipboard,
                                                              const ObjectPtr& source, std::int32_t first,
                                                              std::int32_t second) {
    return cut(section, clipboard, source, first, second, Keep::Middle);
}

}  // namespace Edit
