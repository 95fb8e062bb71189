#pragma once
// Where a scene walk stands among the walks of one thread. A scene shown by an object (a シーン object, a
// scene used as an image) is rendered on the walk thread of the frame that shows it, inside that object's
// pre-input step; the walk of the shown scene takes from here the chain of objects it came through and the
// frame of the outermost render. Effects that keep state from frame to frame (motion blur) key it by the
// chain, so that a scene shown twice keeps one state per shown copy.

#include <cstdint>
#include <string>

namespace Render {

class RenderSection;

struct SceneNesting {
    // The nesting in force on this thread now (empty and not in a walk when none runs).
    static const SceneNesting& current();

    std::string chain;                // "@id" per showing object, outermost first; empty for a direct render
    std::int32_t outermostFrame = 0;  // the frame of the outermost render
    bool inWalk = false;              // a walk (or an object of one) is in force on this thread
};

// Held by a walk while it runs: a walk that starts outside any other is the outermost, with an empty chain
// and its own frame; a walk inside another keeps the chain and the outermost frame in force.
class SceneWalkScope {
public:
    explicit SceneWalkScope(std::int32_t frame);
    ~SceneWalkScope();
    SceneWalkScope(const SceneWalkScope&) = delete;
    SceneWalkScope& operator=(const SceneWalkScope&) = delete;

private:
    SceneNesting saved_;
};

// Held by an object while it has the scene it shows rendered: the walks started inside extend the
// section's chain by the object.
class ShownSceneScope {
public:
    explicit ShownSceneScope(const RenderSection& section);
    ~ShownSceneScope();
    ShownSceneScope(const ShownSceneScope&) = delete;
    ShownSceneScope& operator=(const ShownSceneScope&) = delete;

private:
    SceneNesting saved_;
};

}  // namespace Render
