#pragma once
// A frame context the edit model makes outside a render (a point added, an object split): besides the
// frame facts it names the object and its scene, so that a movement reading more than those facts (a
// script's object times and the scene's frame rate) gives the value a render gives at that frame.
// Non-owning: it lives for one value lookup, while the caller holds both.

#include "effect/FrameContext.h"

namespace Edit {

class Object;
class Scene;

struct ObjectFrameContext : Effect::FrameContext {
    const Object* owner = nullptr;
    const Scene* scene = nullptr;  // null when the object's manager is no scene
};

}  // namespace Edit
