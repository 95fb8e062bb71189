/*
 * One nesting record per thread is changed when a scope begins and restored from its saved copy
 * when it ends, so scopes must end on their own thread in reverse order of creation.
 */
#include "render/SceneNesting.h"

#include "edit/Object.h"
#include "render/RenderSection.h"

namespace Render {

namespace {

SceneNesting& threadNesting() {
    thread_local SceneNesting nesting;
    return nesting;
}

}  // namespace

const SceneNesting& SceneNesting::current() { return threadNesting(); }

SceneWalkScope::SceneWalkScope(std::int32_t frame) : saved_(threadNesting()) {
    SceneNesting& nesting = threadNesting();
    if (!nesting.inWalk) nesting.outermostFrame = frame;
    nesting.inWalk = true;
}

SceneWalkScope::~SceneWalkScope() { threadNesting() = std::move(saved_); }

ShownSceneScope::ShownSceneScope(const RenderSection& section) : saved_(threadNesting()) {
    SceneNesting& nesting = threadNesting();
    // The chain comes from the section, not the thread's record: "@3" shown through object 7
    // becomes "@3@7".
    nesting.chain = section.sceneChain;
    if (section.currentObject) nesting.chain += "@" + std::to_string(section.currentObject->id);
    nesting.outermostFrame = section.outermostFrame;
    nesting.inWalk = true;
}

ShownSceneScope::~ShownSceneScope() { threadNesting() = std::move(saved_); }

}  // namespace Render
