// The alias file readers: a one-object alias placed on a lane (moved past occupied frames or refused on
// overlap), an effect alias added to an object or made into a new one, and a several-object alias read
// into a detached list with its groups.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "edit/EditTestSupport.h"
#include "edit/LayerObjectManager.h"
#include "edit/commands/ObjectList.h"
#include "edit/file/ObjectAliasFile.h"
#include "edit/file/ObjectRemap.h"
#include "system/IniFile.h"

namespace {

using Edit::Object;
using Edit::ObjectAliasFile;
using ObjectPtr = std::shared_ptr<Object>;

// Names come in the object's effect order, so comparing the result checks the order of the effects
// as well as their presence.
std::vector<std::wstring> effectNames(const Object& object) {
    std::vector<std::wstring> names;
    for (const auto& effect : object.effects) names.push_back(effect->name);
    return names;
}

// Sections hold offsets from the object's start. Adding the start gives timeline frames: offset 30
// in an object starting at 100 becomes 130. The start and end frames themselves are not in the
// expected lists.
std::vector<std::int32_t> pointFrames(const Object& object) {
    std::vector<std::int32_t> frames;
    for (std::int32_t offset : object.sections) frames.push_back(object.start + offset);
    return frames;
}

// The message of what the call throws; empty when it throws nothing.
template <typename F>
std::string failure(F&& f) {
    // The return value outlives the exception because what() is copied into a string. Only
    // std::exception types are caught; anything else escapes and fails the test. Since "no throw"
    // gives an empty string, searching it for an expected message finds nothing, so a call that
    // wrongly succeeds is reported too.
    try {
        f();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Each test gets a fresh registry, manager and document. Objects go into lanes through the
// manager, and the tests call updateLayerLanes() before they count what a layer holds.
class ObjectAliasFiles : public ::testing::Test {
protected:
    // Every call refills the same IniFile and returns a reference to it, so only the latest text
    // is available. Clearing first keeps sections of an earlier case from mixing into the next,
    // which matters for cases that test a missing section or key.
    System::IniFile& document(const std::string& text) {
        doc.clear();
        doc.loadMemory(text);
        return doc;
    }
    // Occupies frames of a layer with a figure.
    void occupy(std::int32_t layer, std::int32_t start, std::int32_t end) {
        manager.createObject(L"図形", layer, start, end);
        manager.updateLayerLanes();
    }
    // Reads the lane as it was last updated; call updateLayerLanes() after creating or failing to
    // create an object, before relying on this count.
    std::size_t objectsOn(std::int32_t layer) const { return manager.getLayerLane(layer).objects.size(); }

    // Members are built in this order and destroyed in reverse, so the registry exists for the
    // manager's whole lifetime.
    EditTest::TestRegistry registry;
    Edit::LayerObjectManager manager;
    System::IniFile doc;
};

// A figure with its output; the frame line as given (none when empty).
std::string oneObjectAlias(const std::string& frame) {
    // An empty argument leaves the frame key out entirely instead of writing an empty value,
    // because the reader treats a missing key as a case of its own: the caller's end is then used.
    std::string text = "[Object]\r\n";
    if (!frame.empty()) text += "frame=" + frame + "\r\n";
    return text +
           "camera=0\r\nname=Logo\r\n[Object.0]\r\neffect.name=図形\r\nX=12\r\n[Object.1]\r\neffect.name=標準描画\r\n";
}

TEST_F(ObjectAliasFiles, OneObjectAliasIsPlacedRelativeToTheDropFrame) {
    struct Case {
        const char* what;
        std::string frame;
        // Rows whose alias has a frame list pass 999 as the default end, so an object that took
        // the caller's end by mistake would stand out.
        std::int32_t start, end;  // the drop frame and the caller's default end
        std::vector<std::pair<std::int32_t, std::int32_t>> occupied;
        std::int32_t wantStart, wantEnd;
        std::vector<std::int32_t> wantPoints;
    };
    // Frame ranges include both ends. With "0,30,59" dropped at 120 onto 110-149, the start moves
    // to 150, the end to 150+59=209 and the point to 150+30=180. If 170-180 is occupied too, that
    // range collides again and the start becomes 181. A list with a middle point keeps its length
    // and moves on, while a two-frame list is cut: from 150 it would reach 209, but an object at
    // 190 ends it at 189.
    const Case cases[] = {
        {"relative frames on an empty layer", "0,30,59", 100, 999, {}, 100, 159, {130}},
        {"moved past an object, length kept", "0,30,59", 120, 999, {{110, 149}}, 150, 209, {180}},
        {"moved past two objects in a row", "0,30,59", 120, 999, {{110, 149}, {170, 180}}, 181, 240, {211}},
        {"no frame key: the caller's end", "", 100, 179, {}, 100, 179, {}},
        {"no frame key: cut before the next object", "", 100, 179, {{150, 200}}, 100, 149, {}},
        {"two frames: moved, then cut before the next", "0,59", 120, 999, {{110, 149}, {190, 199}}, 150, 189, {}},
        {"equal first and last frame still give two frames", "7,7", 100, 999, {}, 100, 101, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows use layer 2, so objects of the row before must go first or they would push this
        // one along.
        manager.clear();
        for (const auto& [s, e] : c.occupied) occupy(2, s, e);
        const ObjectPtr object =
            ObjectAliasFile::loadObjectAliasFile(manager, document(oneObjectAlias(c.frame)), 2, c.start, c.end, true);
        manager.updateLayerLanes();
        EXPECT_EQ(object->layer, 2);
        EXPECT_EQ(object->start, c.wantStart);
        EXPECT_EQ(object->end, c.wantEnd);
        EXPECT_EQ(pointFrames(*object), c.wantPoints);
        EXPECT_EQ(object->camera, 0);
        EXPECT_EQ(object->name, L"Logo");
        EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"図形", L"標準描画"}));
        EXPECT_EQ(EditTest::pointsOf(*EditTest::as(object->effects[0]).x).front(), 12.0);
        // The occupying objects must still be there: placing an alias adds one object and replaces
        // none.
        EXPECT_EQ(objectsOn(2), c.occupied.size() + 1);
    }
}

TEST_F(ObjectAliasFiles, WithoutMovingAnOverlapIsRefusedAndNothingIsCreated) {
    // The alias would cover 100 to 159 and so run into 130-140. The last argument, false, turns
    // moving off, which leaves refusal as the only outcome.
    occupy(0, 130, 140);
    EXPECT_EQ(failure([&] {
                  ObjectAliasFile::loadObjectAliasFile(manager, document(oneObjectAlias("0,30,59")), 0, 100, 999,
                                                       false);
              }),
              "object overlap");
    manager.updateLayerLanes();
    // The one object counted is the occupying one; the refused alias has added nothing.
    EXPECT_EQ(objectsOn(0), 1u);
    // Beside the object it fits.
    const ObjectPtr object =
        ObjectAliasFile::loadObjectAliasFile(manager, document(oneObjectAlias("0,29")), 0, 100, 999, false);
    // "0,29" dropped at 100 ends at 129, directly before the object at 130, so touching neighbours
    // are no overlap.
    EXPECT_EQ(object->end, 129);
}

// The failures come from different stages: the section lookup, the frame list and the effects. The
// lane must be empty after each one, including those found only once the effects are read. The
// manager is not cleared between cases, so a leftover object would also show up in the cases after
// it.
TEST_F(ObjectAliasFiles, AFailingOneObjectAliasLeavesNoObjectOnTheLane) {
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"no Object section", "[Object.0]\r\neffect.name=図形\r\n", "no object section."},
        {"a point on another point", oneObjectAlias("0,50,50,99"), "invalid frame number list."},
        {"a point outside the object", oneObjectAlias("10,5,99"), "invalid frame number list."},
        {"a frame that is no number", oneObjectAlias("0,x,99"), "invalid stoi argument"},
        {"no effect sections", "[Object]\r\nframe=0,99\r\n", "no effect defined."},
        {"an unknown effect", "[Object]\r\nframe=0,99\r\n[Object.0]\r\neffect.name=無い効果\r\n", "not found effect."},
        {"an effect section without a name", "[Object]\r\nframe=0,99\r\n[Object.0]\r\nX=1\r\n",
         "ini file parameter undefined."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message =
            failure([&] { ObjectAliasFile::loadObjectAliasFile(manager, document(c.text), 1, 0, 99, true); });
        // The expected text is searched for inside the message, so the message may carry further
        // detail around it.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        manager.updateLayerLanes();
        EXPECT_EQ(objectsOn(1), 0u);
    }
}

TEST_F(ObjectAliasFiles, EffectAliasAddsEveryNumberedEffectInOrder) {
    const ObjectPtr object = manager.createObject(L"図形", 0, 0, 99);
    // With nullptr as the position, the effects are appended behind the existing ones. The figure
    // already has two, itself and its output, so the first added effect is at index 2.
    ObjectAliasFile::loadEffectAliasFile(
        *object, document("[Effect.0]\r\neffect.name=ぼかし\r\nX=5\r\n[Effect.1]\r\neffect.name=色調補正\r\n"),
        nullptr);
    EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし", L"色調補正"}));
    EXPECT_EQ(EditTest::pointsOf(*EditTest::as(object->effects[2]).x).front(), 5.0);

    // Before an effect: the new filters stand in front of it, in the file's order.
    const ObjectPtr other = manager.createObject(L"図形", 1, 0, 99);
    // This filter lands at index 2, behind the output, and serves as the insertion position below.
    // Inserting both effects before it without reversing them is what the expected order checks.
    other->setEffectByName(L"反転");
    ObjectAliasFile::loadEffectAliasFile(
        *other, document("[Effect.0]\r\neffect.name=ぼかし\r\n[Effect.1]\r\neffect.name=色調補正\r\n"),
        other->effects[2]);
    EXPECT_EQ(effectNames(*other), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし", L"色調補正", L"反転"}));
}

TEST_F(ObjectAliasFiles, EffectAliasFailures) {
    const ObjectPtr object = manager.createObject(L"図形", 0, 0, 99);
    // The list starts at Effect.0; a file starting at Effect.1 holds nothing.
    EXPECT_NE(failure([&] {
                  ObjectAliasFile::loadEffectAliasFile(*object, document("[Effect.1]\r\neffect.name=ぼかし\r\n"),
                                                       nullptr);
              }).find("no effect defined."),
              std::string::npos);
    // Nothing was read, so the object keeps just the two effects it was created with.
    EXPECT_EQ(object->effects.size(), 2u);
    // A failure further on keeps what was added before it (the command recorded the list).
    EXPECT_NE(failure([&] {
                  ObjectAliasFile::loadEffectAliasFile(
                      *object, document("[Effect.0]\r\neffect.name=ぼかし\r\n[Effect.1]\r\neffect.name=無い効果\r\n"),
                      nullptr);
              }).find("not found effect."),
              std::string::npos);
    EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし"}));
}

TEST_F(ObjectAliasFiles, EffectAliasBecomesAnObjectOfItsFirstEffect) {
    // The two objects leave 121 to 149 free on layer 3. The requested range 100-179 starts inside
    // the first object, so the start moves to 121, and the end stops at 149, before the object at
    // 150.
    occupy(3, 90, 120);
    occupy(3, 150, 300);
    const ObjectPtr object = ObjectAliasFile::loadObjectAliasFileEffect(
        manager, document("[Effect.0]\r\neffect.name=テキスト\r\n[Effect.1]\r\neffect.name=ぼかし\r\n"), 3, 100, 179);
    manager.updateLayerLanes();
    EXPECT_EQ(object->start, 121);
    EXPECT_EQ(object->end, 149) << "cut before the next object";
    // The file names only two effects. The output in between comes with the object made from the
    // first effect, and the remaining effect is added behind it.
    EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"テキスト", L"標準描画", L"ぼかし"}));

    // A new layer grows the lanes; a failing file takes its object off again.
    EXPECT_NE(failure([&] {
                  ObjectAliasFile::loadObjectAliasFileEffect(
                      manager, document("[Effect.0]\r\neffect.name=無い効果\r\n"), 6, 0, 50);
              }).find("not found effect."),
              std::string::npos);
    manager.updateLayerLanes();
    EXPECT_EQ(objectsOn(6), 0u);
    // A layer past the last one is refused before the lanes grow.
    const std::int32_t lanes = manager.getLaneCount();
    EXPECT_NE(failure([&] {
                  ObjectAliasFile::loadObjectAliasFileEffect(manager, document("[Effect.0]\r\neffect.name=図形\r\n"),
                                                             Edit::LayerObjectManager::kMaxLayer + 1, 0, 50);
              }).find("invalid layer index."),
              std::string::npos);
    EXPECT_EQ(manager.getLaneCount(), lanes);
    // An end before the start is refused before anything is made.
    EXPECT_NE(failure([&] {
                  ObjectAliasFile::loadObjectAliasFileEffect(manager, document("[Effect.0]\r\neffect.name=図形\r\n"), 4,
                                                             50, 40);
              }).find("invalid frame number list."),
              std::string::npos);
    manager.updateLayerLanes();
    EXPECT_EQ(objectsOn(4), 0u);
}

TEST_F(ObjectAliasFiles, SeveralObjectAliasReadsDetachedObjectsWithSharedGroups) {
    // Object 0 has the frame list 10,15,19: the first number is the start, the last the end, and
    // 15 is a point between them. Section [3] is missing, so [4] must not be read although it is
    // complete.
    const std::string text =
        "[0]\r\nlayer=3\r\nframe=10,15,19\r\ngroup=1\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n"
        "[1]\r\nlayer=5\r\nframe=30,49\r\nclipping=1\r\ngroup=1\r\n[1.0]\r\neffect.name=ぼかし\r\n"
        "[2]\r\nlayer=4\r\nframe=0,9\r\n[2.0]\r\neffect.name=音声ファイル\r\n"
        // The list ends at the first missing number.
        "[4]\r\nlayer=0\r\nframe=0,9\r\n[4.0]\r\neffect.name=図形\r\n";
    // Taken before reading, so an id at or above it must have been given out during the read.
    const std::uint64_t nextId = Object::peekNextId();
    Edit::ObjectList list = ObjectAliasFile::readObjectAliasList(document(text));
    ASSERT_EQ(list.size(), 3u);
    const auto& objects = list.objects;
    EXPECT_EQ(objects[0]->layer, 3);
    EXPECT_EQ(objects[0]->start, 10);
    EXPECT_EQ(objects[0]->end, 19);
    EXPECT_EQ(pointFrames(*objects[0]), (std::vector<std::int32_t>{15}));
    EXPECT_EQ(objects[1]->layer, 5);
    EXPECT_EQ(objects[1]->clipping, 1);
    // A filter on its own stays a single effect, whereas the audio file below gets its playback
    // output although the alias does not list it.
    EXPECT_EQ(effectNames(*objects[1]), (std::vector<std::wstring>{L"ぼかし"}));
    EXPECT_EQ(effectNames(*objects[2]), (std::vector<std::wstring>{L"音声ファイル", L"音声再生"}));
    ASSERT_TRUE(objects[0]->group);
    // Equal group numbers in the file lead to one shared group; an object without a group key has
    // none.
    EXPECT_EQ(objects[0]->group, objects[1]->group);
    EXPECT_FALSE(objects[2]->group);
    for (const auto& object : objects) {
        EXPECT_GE(object->id, nextId) << "new ids";
        EXPECT_EQ(manager.getLayerLane(object->layer).objects.size(), 0u) << "detached";
    }
    // The range spans the list whatever its order: layers 3, 5 and 4 give 3 to 5, and the earliest
    // start, 0, comes from the last object.
    const Edit::ObjectRange& range = list.computeRange();
    EXPECT_EQ(range.minLayer, 3);
    EXPECT_EQ(range.maxLayer, 5);
    EXPECT_EQ(range.minStart, 0);
}

// Objects 0 and 2 share -1 and object 1 has 1. The negative number must neither mean "no group"
// nor fall together with its positive counterpart.
TEST_F(ObjectAliasFiles, SeveralObjectAliasTakesANegativeGroupNumberAsAGroup) {
    const std::string text =
        "[0]\r\nlayer=0\r\nframe=0,9\r\ngroup=-1\r\n[0.0]\r\neffect.name=図形\r\n"
        "[1]\r\nlayer=1\r\nframe=0,9\r\ngroup=1\r\n[1.0]\r\neffect.name=図形\r\n"
        "[2]\r\nlayer=2\r\nframe=0,9\r\ngroup=-1\r\n[2.0]\r\neffect.name=図形\r\n";
    const Edit::ObjectList list = ObjectAliasFile::readObjectAliasList(document(text));
    ASSERT_EQ(list.size(), 3u);
    ASSERT_TRUE(list.objects[0]->group);
    EXPECT_EQ(list.objects[0]->group, list.objects[2]->group);
    EXPECT_NE(list.objects[0]->group, list.objects[1]->group);
}

TEST_F(ObjectAliasFiles, SeveralObjectAliasFailsOnTheFirstBadSection) {
    const struct {
        const char* what;
        std::string second;
        const char* message;
    } cases[] = {
        {"no frame key", "[1]\r\nlayer=5\r\n[1.0]\r\neffect.name=図形\r\n", "not enough frame number list."},
        {"start after end", "[1]\r\nlayer=5\r\nframe=9,5\r\n[1.0]\r\neffect.name=図形\r\n",
         "invalid frame number list."},
        {"no layer key", "[1]\r\nframe=0,9\r\n[1.0]\r\neffect.name=図形\r\n", "ini file parameter undefined."},
        {"a layer out of range", "[1]\r\nlayer=-1\r\nframe=0,9\r\n[1.0]\r\neffect.name=図形\r\n",
         "invalid layer index."},
        {"no effects", "[1]\r\nlayer=5\r\nframe=0,9\r\n", "no effect defined."},
        {"the first object's last frame on its layer", "[1]\r\nlayer=3\r\nframe=9,20\r\n[1.0]\r\neffect.name=図形\r\n",
         "object overlap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first object is valid and covers 0-9 on layer 3, so each failure comes from the
        // second section. In the overlap case 9-20 shares just frame 9 with it, which is enough
        // because the end frame belongs to the object; 10-20, further down, is accepted.
        const std::string text = "[0]\r\nlayer=3\r\nframe=0,9\r\n[0.0]\r\neffect.name=図形\r\n" + c.second;
        const std::string message = failure([&] { ObjectAliasFile::readObjectAliasList(document(text)); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // Right after it, or at the same frames on another layer, is no overlap.
    EXPECT_EQ(
        ObjectAliasFile::readObjectAliasList(document("[0]\r\nlayer=3\r\nframe=0,9\r\n[0.0]\r\neffect.name=図形\r\n"
                                                      "[1]\r\nlayer=4\r\nframe=0,9\r\n[1.0]\r\neffect.name=図形\r\n"
                                                      "[2]\r\nlayer=3\r\nframe=10,20\r\n[2.0]\r\neffect.name=図形\r\n"))
            .size(),
        3u);
}

}  // namespace
