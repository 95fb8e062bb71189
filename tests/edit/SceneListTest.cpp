// Scene ids, display order, removal, emptying a project and copying a scene's contents.

#include <gtest/gtest.h>

#include <algorithm>

#include "EditTestSupport.h"
#include "edit/Group.h"
#include "edit/Project.h"
#include "edit/Scene.h"

namespace {

using Edit::Project;

// Sets the order after the scene is made and so overrides the one the table would assign. The
// tests can then start from gaps or from an order that differs from that of the ids.
void addScenes(Project& project, const std::vector<std::pair<std::uint32_t, std::int32_t>>& idOrders) {
    for (const auto& [id, order] : idOrders) project.findOrCreateScene(id)->displayOrder = order;
}

// The result follows the order of the ids asked for, not the display order. Each id must exist,
// because the scene found is used without a check.
std::vector<std::int32_t> orders(const Project& project, const std::vector<std::uint32_t>& ids) {
    std::vector<std::int32_t> result;
    for (std::uint32_t id : ids) result.push_back(project.findScene(id)->displayOrder);
    return result;
}

// Zero is not handed out even when it is free: an empty project gives 1, and so does {0, 2}. With
// {0, 1, 3} the gap at 2 wins over the next number after the highest, 4.
TEST(SceneList, FreeIdIsTheLowestGapFromOne) {
    const struct {
        std::vector<std::uint32_t> ids;
        std::uint32_t expected;
    } cases[] = {{{0}, 1}, {{0, 1, 3}, 2}, {{0, 1, 2}, 3}, {{0, 2}, 1}, {{}, 1}};
    for (const auto& c : cases) {
        Project project;
        for (std::uint32_t id : c.ids) project.findOrCreateScene(id);
        EXPECT_EQ(project.getFreeSceneId(), c.expected);
    }
}

TEST(SceneList, RemoveSceneSparesTheRootAndTheSceneOnDisplay) {
    Project project;
    addScenes(project, {{0, 0}, {1, 1}, {2, 2}});
    // Scene 2 is now protected by being shown and scene 0 by being the root, which leaves scene 1
    // as the one that can go. Refused removals do nothing, hence the count of 3 after two
    // attempts.
    project.displaySceneId = 2;
    project.removeScene(0);
    project.removeScene(2);
    EXPECT_EQ(project.scenes.size(), 3u);
    project.removeScene(1);
    EXPECT_EQ(project.scenes.size(), 2u);
    EXPECT_FALSE(project.findScene(1));
    project.removeScene(7);  // not there: nothing
    EXPECT_EQ(project.scenes.size(), 2u);
}

TEST(SceneList, RemovingTheCopiedSceneForgetsTheCopy) {
    // A later scene that takes the freed id must not be pasted in its place.
    Project project;
    addScenes(project, {{0, 0}, {1, 1}});
    project.copiedScene = project.findScene(1);
    // The removal itself must drop the pointer. Erasing the scene from the table directly would
    // leave it set and rely on the later lookup to notice.
    project.removeScene(1);
    EXPECT_FALSE(project.copiedScene);
    // Id 1 is in use again, so a lookup by id would succeed here. The result stays empty just
    // because the copy was forgotten at the removal.
    project.findOrCreateScene(1);
    EXPECT_FALSE(project.getCopiedScene());
}

// The moved scene takes a place next to the reference, and the scenes from that place on go up by
// one. Before scene 2, for instance, scene 9 takes order 2 and scene 2 goes to 3, while 0 and 1
// stay. Nothing can stand before the root, so that request puts scene 9 at order 1 and sends
// scenes 1 and 2 to 2 and 3, the same outcome as moving it after the root.
TEST(SceneList, MoveBeforeAndAfterShiftTheOthers) {
    struct Case {
        const char* what;
        bool before;
        std::int32_t reference;              // -1: none
        std::vector<std::int32_t> expected;  // orders of 0, 1, 2 and the new scene 9
    };
    const Case cases[] = {
        {"before scene 2", true, 2, {0, 1, 3, 2}},
        {"before the root goes after it", true, 0, {0, 2, 3, 1}},
        {"before nothing goes last", true, -1, {0, 1, 2, 3}},
        {"after scene 1", false, 1, {0, 1, 3, 2}},
        {"after the root", false, 0, {0, 2, 3, 1}},
        {"after nothing goes last", false, -1, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project project;
        // Scene 9 starts at 50, far behind the others, so a move next to a reference must really
        // assign its order. Without a reference that 50 is itself the largest order: the move
        // before gives 51 and the move after gives 52.
        addScenes(project, {{0, 0}, {1, 1}, {2, 2}, {9, 50}});
        Edit::Scene& scene = *project.findScene(9);
        const Edit::Scene* reference = c.reference < 0 ? nullptr : project.findScene(c.reference).get();
        if (c.before)
            project.moveSceneBefore(scene, reference);
        else
            project.moveSceneAfter(scene, reference);
        if (c.reference < 0) {
            // Without a reference the scene goes behind the largest order, its own included (after: one
            // place further, as after a reference).
            EXPECT_EQ(scene.displayOrder, c.before ? 51 : 52);
            // With no reference there is no gap to open, so the other scenes keep their orders.
            EXPECT_EQ(orders(project, {0, 1, 2}), (std::vector<std::int32_t>{0, 1, 2}));
        } else {
            EXPECT_EQ(orders(project, {0, 1, 2, 9}), c.expected);
        }
    }
}

TEST(SceneList, TheRootSceneIsNeverMovedAndAlwaysListedFirst) {
    Project project;
    // The root is given the largest order on purpose. Sorting by order alone would list it last,
    // so its first place in the list must come from its id, while scenes 1 and 2 follow by their
    // orders 0 and 1.
    addScenes(project, {{0, 5}, {1, 0}, {2, 1}});
    project.moveSceneBefore(*project.findScene(0), project.findScene(1).get());
    project.moveSceneAfter(*project.findScene(0), project.findScene(2).get());
    EXPECT_EQ(project.findScene(0)->displayOrder, 5);
    const auto list = project.getSceneList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->id, 0u);
    EXPECT_EQ(list[1]->id, 1u);
    EXPECT_EQ(list[2]->id, 2u);
}

TEST(SceneList, ClearEmptiesEverythingButThePreviewId) {
    Project project;
    addScenes(project, {{0, 0}, {1, 1}});
    project.displaySceneId = 1;
    project.previewSceneId = 1;
    project.displayHistory = {1, 0};
    project.displayHistoryPos = 1;
    project.copiedScene = project.findScene(1);
    project.pluginData["p"]["k"] = "v";
    project.path = L"/tmp/a.mbp2";
    // This second owner keeps the scene alive after the project lets go of it, so the test can
    // look inside it once the project is cleared.
    const auto kept = project.findScene(1);
    kept->createEmptyObject(0, 0, 9);
    kept->updateLayerLanes();
    project.clear();
    EXPECT_TRUE(project.scenes.empty());
    EXPECT_TRUE(project.pluginData.empty());
    EXPECT_FALSE(project.copiedScene);
    EXPECT_TRUE(project.displayHistory.empty());
    EXPECT_EQ(project.displayHistoryPos, 0);
    EXPECT_EQ(project.displaySceneId, 0u);
    EXPECT_EQ(project.previewSceneId, 1u);
    EXPECT_TRUE(project.path.empty());
    // A scene someone still holds is emptied too.
    EXPECT_TRUE(kept->getLayerLane(0).objects.empty());
}

// Fills a scene with settings, two grouped objects and a named, locked layer, copies it into a new
// scene and checks three things: what is carried over, what stays the target's own, and that the
// copies share no objects, effects or group with the source.
TEST(SceneList, CopyFromCopiesSettingsLayersAndObjectsWithNewGroups) {
    EditTest::TestRegistry registry;
    Project project;
    auto source = project.findOrCreateScene(1);
    source->width = 640;
    source->height = 360;
    source->videoRate = 24000;
    source->videoScale = 1001;
    source->audioRate = 22050;
    source->outputFile = L"out.avi";
    source->tempoBpm = 90.0f;
    source->gridX = {4, -4};
    source->background = {0.25f, 0.5f, 0.75f, 1.0f};
    source->outputWidth = 320;
    source->outputHeight = 180;
    source->outputAudio = 0;
    source->cursorFrame = 12;
    source->cursorLayer = 3;
    source->tempoBeat = 3;
    source->tempoOffset = 1.5f;
    source->gridY = {8};
    source->gridWidth = 50;
    source->gridHeight = 60;
    source->gridStep = 25.0f;
    source->gridRange = 500.0f;
    source->camera[2] = -2048;
    source->displayFrame = 30;
    source->displayLayer = 4;
    // 4000 lies below this limit and stays as set. The 9000 given to the copy further down comes
    // out as 5000 only if the limiter was copied along with the value.
    source->frameZoom.setLimit([](std::int32_t& zoom) { zoom = std::min(zoom, 5000); });
    source->frameZoom.setZoom(4000);
    source->layerHeight = 40;
    // This preview frame, the selected range after it and the row height before it differ from
    // what a new scene holds (0, -1, -1 and 0), so copying them by mistake would show.
    source->previewFrame = 77;
    source->selectFrameStart = 5;
    source->selectFrameEnd = 8;
    auto a = source->createObject(L"図形", 0, 0, 9);
    // The second object is on layer 2 with layer 1 left empty, so the copy must keep layer numbers
    // and not close the gap. Its section, name and range are checked on the copy.
    auto b = source->createObject(L"図形", 2, 20, 29);
    b->sections = {5};
    b->name = L"named";
    auto group = std::make_shared<Edit::Group>();
    a->joinGroup(group);
    b->joinGroup(group);
    // The layer must exist before it is looked up, since the lane found is used at once to set a
    // name and a lock.
    source->ensureLayer(2);
    source->findLayerLane(2)->layer->name = L"top";
    source->findLayerLane(2)->layer->lock = 1;
    source->updateLayerLanes();

    auto target = project.findOrCreateScene(2);
    // Taken before the copy, because copyFrom must leave the place of the target in the display
    // order untouched.
    const std::int32_t targetOrder = target->displayOrder;
    target->copyFrom(*source);

    EXPECT_EQ(target->width, 640);
    EXPECT_EQ(target->videoRate, 24000);
    EXPECT_EQ(target->videoScale, 1001);
    EXPECT_EQ(target->audioRate, 22050);
    EXPECT_EQ(target->outputFile, L"out.avi");
    EXPECT_FLOAT_EQ(target->tempoBpm, 90.0f);
    EXPECT_EQ(target->gridX, (std::vector<std::int32_t>{4, -4}));
    EXPECT_EQ(target->height, 360);
    EXPECT_EQ(target->background, source->background);
    EXPECT_EQ(target->outputWidth, 320);
    EXPECT_EQ(target->outputHeight, 180);
    EXPECT_EQ(target->outputAudio, 0);
    EXPECT_EQ(target->getCursorFrame(), 12);
    EXPECT_EQ(target->cursorLayer, 3);
    EXPECT_EQ(target->tempoBeat, 3);
    EXPECT_FLOAT_EQ(target->tempoOffset, 1.5f);
    EXPECT_EQ(target->gridY, (std::vector<std::int32_t>{8}));
    EXPECT_EQ(target->gridWidth, 50);
    EXPECT_EQ(target->gridHeight, 60);
    EXPECT_FLOAT_EQ(target->gridStep, 25.0f);
    EXPECT_FLOAT_EQ(target->gridRange, 500.0f);
    EXPECT_EQ(target->camera, source->camera);
    EXPECT_EQ(target->displayFrame, 30);
    EXPECT_EQ(target->displayLayer, 4);
    EXPECT_EQ(target->frameZoom.zoom, 4000);
    // The zoom limit goes with the zoom.
    target->frameZoom.setZoom(9000);
    EXPECT_EQ(target->frameZoom.zoom, 5000);
    // Row height, preview frame, selected range, name, id and place stay those of the new scene.
    EXPECT_EQ(target->layerHeight, 0);
    EXPECT_EQ(target->previewFrame, 0);
    EXPECT_EQ(target->selectFrameStart, -1);
    EXPECT_EQ(target->selectFrameEnd, -1);
    EXPECT_EQ(target->name, Edit::Scene::getDefaultName(2));
    EXPECT_EQ(target->id, 2u);
    EXPECT_EQ(target->displayOrder, targetOrder);

    // Fatal checks, because the first object of each lane is read right after them.
    ASSERT_EQ(target->getLayerLane(0).objects.size(), 1u);
    ASSERT_EQ(target->getLayerLane(2).objects.size(), 1u);
    const auto copyA = target->getLayerLane(0).objects[0];
    const auto copyB = target->getLayerLane(2).objects[0];
    EXPECT_NE(copyA->id, a->id);
    EXPECT_EQ(copyB->sections, (std::vector<std::int32_t>{5}));
    EXPECT_EQ(copyB->name, L"named");
    EXPECT_EQ(copyB->start, 20);
    EXPECT_EQ(copyB->end, 29);
    ASSERT_EQ(copyB->effects.size(), b->effects.size());
    // The effects are new objects as well. Sharing them would let an edit of the copy change the
    // source.
    EXPECT_NE(copyB->effects[0], b->effects[0]);
    ASSERT_TRUE(copyA->group);
    // Both copies join one new group, so the link between them survives. The original group still
    // has two members, which shows that the copies were not added to it.
    EXPECT_EQ(copyA->group, copyB->group);
    EXPECT_NE(copyA->group, group);
    EXPECT_EQ(group->members.size(), 2u);
    EXPECT_EQ(target->getLayerLane(2).layer->name, L"top");
    EXPECT_EQ(target->getLayerLane(2).layer->lock, 1);
    EXPECT_EQ(target->lastUsedLayer, 2);
    // The length comes from the last object, which ends at frame 29. Like the last used layer, it
    // must be right without a further call on the target.
    EXPECT_EQ(target->length, 29);
    // The copy is independent of its source.
    copyB->name = L"changed";
    EXPECT_EQ(b->name, L"named");
}

}  // namespace
