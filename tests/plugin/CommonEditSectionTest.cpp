// The EDIT_SECTION and PROJECT_FILE records through their pointers, in the sections the installed common
// plug-in service opens: placement, designations, undo, stale handles, the refusals, and the plug-in data
// in a saved project.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "Fixtures.h"
#include "edit/EditService.h"
#include "edit/Group.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/UpdateSection.h"
#include "edit/commands/ClipboardCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ProjectFile.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectBase.h"
#include "effect/EffectItem.h"
#include "effects/ImageLoad.h"
#include "plugin/AviFixture.h"
#include "plugin/CommonEditSection.h"
#include "plugin/CommonPlugin.h"
#include "plugin/CommonPluginService.h"
#include "plugin/InstalledProgramFixture.h"
#include "plugin/PluginText.h"
#include "support/LogCapture.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/Utf8.h"

namespace {

using Plugin::fromUtf16;
using testing::HasSubstr;

// The body of the next section callback; the callback itself is a plain function, as a plug-in's is.
std::function<void(EDIT_SECTION*)> gBody;
void runBody(EDIT_SECTION* edit) { gBody(edit); }

class CommonEditSectionTest : public PluginTesting::InstalledProgramTest {
protected:
    void SetUp() override {
        InstalledProgramTest::SetUp();
        if (HasFatalFailure()) return;
        startServices();
        service = Plugin::CommonPluginService::instance();
        edit = System::Singleton<Edit::EditService>::instance();
        ASSERT_TRUE(service && edit);
    }
    void TearDown() override {
        gBody = {};
        InstalledProgramTest::TearDown();
    }
    // Runs the body in one section of the service.
    void inSection(std::function<void(EDIT_SECTION*)> body) {
        gBody = std::move(body);
        ASSERT_TRUE(service->callEditSection(&runBody));
    }
    Edit::Scene& scene() { return *edit->getCurrentScene(); }
    std::shared_ptr<Edit::Object> add(std::int32_t layer, std::int32_t start, std::int32_t end) {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        auto object = scene().createObject(L"図形", layer, start, end);
        section.close();
        return object;
    }

    Plugin::CommonPluginService* service = nullptr;
    Edit::EditService* edit = nullptr;
};

TEST_F(CommonEditSectionTest, NewObjectsFindTheirPlaceOrRefuseAnOverlap) {
    add(0, 10, 19);
    add(0, 40, 200);
    scene().frameZoom = Edit::FrameZoom(10000);  // the default length is 80 frames
    struct Case {
        const char* why;
        std::int32_t layer, frame, length;
        bool made;
        std::int32_t start, end;
    };
    const Case cases[] = {
        {"length 0 inside an object: right after it, cut before the next", 0, 15, 0, true, 20, 39},
        {"length 10 overlapping an object", 0, 35, 10, false, 0, 0},
        {"length 5 in a free stretch", 0, 201, 5, true, 201, 205},
        {"length 0 on a new layer: the default length", 3, 0, 0, true, 0, 80},
        {"a negative layer", -1, 0, 10, false, 0, 0},
    };
    ::Test::LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OBJECT_LAYER_FRAME placed{-2, -2, -2};
        inSection([&](EDIT_SECTION* e) {
            OBJECT_HANDLE object = e->create_object(u"図形", c.layer, c.frame, c.length);
            placed = e->get_object_layer_frame(object);
        });
        if (c.made) {
            EXPECT_EQ(placed.layer, c.layer);
            EXPECT_EQ(placed.start, c.start);
            EXPECT_EQ(placed.end, c.end);
        } else {
            EXPECT_EQ(placed.layer, -1);
        }
    }
    bool overlapLogged = false;
    for (const auto& e : capture.ofType("WARN"))
        if (e.message == "create object failed (object overlap)") overlapLogged = true;
    EXPECT_TRUE(overlapLogged);
}

TEST_F(CommonEditSectionTest, FindMoveAndStaleHandles) {
    const auto first = add(0, 10, 19);
    add(0, 30, 39);
    OBJECT_HANDLE kept = nullptr;
    inSection([&](EDIT_SECTION* e) {
        // An empty stretch before an object finds that later object.
        kept = e->find_object(0, 0);
        EXPECT_EQ(e->get_object_layer_frame(kept).start, 10);
        EXPECT_EQ(e->find_object(0, 45), nullptr);
        EXPECT_EQ(e->find_object(7, 0), nullptr);
        EXPECT_FALSE(e->move_object(kept, 0, 25));  // onto [25, 34]: taken
        EXPECT_TRUE(e->move_object(kept, 0, 12));   // within its own old range
        EXPECT_EQ(e->get_object_layer_frame(kept).start, 12);
        EXPECT_FALSE(e->move_object(kept, -1, 0));
        e->delete_object(kept);
        // The deleted object's handle is stale: neutral values.
        EXPECT_EQ(e->get_object_layer_frame(kept).layer, -1);
        EXPECT_EQ(e->get_object_name(kept), nullptr);
        EXPECT_FALSE(e->move_object(kept, 2, 0));
        EXPECT_EQ(e->count_object_effect(kept, u"図形"), 0);
        // A made-up handle as well.
        EXPECT_EQ(e->get_object_layer_frame(reinterpret_cast<OBJECT_HANDLE>(std::uintptr_t{0xdead})).layer, -1);
    });
    EXPECT_EQ(first->layer, -1);
}

// An object a plug-in deletes leaves the selection with it: the user's next copy takes only what is
// still on the timeline.
TEST_F(CommonEditSectionTest, ADeletedObjectLeavesTheSelection) {
    const auto deleted = add(0, 10, 19);
    const auto kept = add(1, 30, 39);
    ASSERT_TRUE(edit->selectObject(deleted, false));
    ASSERT_TRUE(edit->selectObject(kept, false));
    inSection([&](EDIT_SECTION* e) { e->delete_object(e->find_object(0, 10)); });
    ASSERT_EQ(deleted->layer, -1);
    EXPECT_EQ(deleted->selected, 0);
    ASSERT_EQ(scene().selection.objects.size(), 1u);
    EXPECT_EQ(scene().selection.objects[0], kept);
    Edit::ClipboardCommands::copyObject();
    ASSERT_EQ(edit->objectClipboard.objects.size(), 1u);
    EXPECT_EQ(edit->objectClipboard.objects[0]->start, 30);
}

TEST_F(CommonEditSectionTest, ItemValuesFollowTheDesignationAndTwoChangesAreOneUndoStep) {
    const auto object = add(0, 0, 9);
    std::string x, missing, whole;
    inSection([&](EDIT_SECTION* e) {
        OBJECT_HANDLE h = e->find_object(0, 0);
        EXPECT_EQ(e->count_object_effect(h, u"図形"), 1);
        const char* value = e->get_object_item_value(h, u"図形", u"サイズ");
        ASSERT_NE(value, nullptr);
        x = value;
        EXPECT_TRUE(e->set_object_item_value(h, u"図形:0", u"サイズ", "77"));
        EXPECT_FALSE(e->set_object_item_value(h, u"図形:1", u"サイズ", "1"));   // no second effect
        EXPECT_EQ(e->get_object_item_value(h, u"図形:x", u"サイズ"), nullptr);  // the whole text is the name
        EXPECT_EQ(e->get_object_item_value(h, u"図形", u"ない"), nullptr);
        e->set_object_name(h, u"renamed");
        EXPECT_STREQ(e->get_object_item_value(h, u"図形", u"サイズ"), "77");
    });
    EXPECT_EQ(object->name, L"renamed");
    System::Singleton<Undo::UndoService>::instance()->undo();
    EXPECT_EQ(object->name, L"");
    inSection([&](EDIT_SECTION* e) {
        EXPECT_EQ(std::string(e->get_object_item_value(e->find_object(0, 0), u"図形", u"サイズ")), x);
    });
}

// Two effects of one name: the index after the last colon picks one of them, counted from 0 in list order;
// the count takes the plain name only.
TEST_F(CommonEditSectionTest, TheIndexOfADesignationPicksOneOfTwoEffectsOfTheSameName) {
    const auto object = add(0, 0, 9);
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        object->setEffectByName(L"単色化");
        object->setEffectByName(L"単色化");
        section.close();
    }
    std::vector<Effect::EffectBase*> filters;
    for (const auto& effect : object->effects)
        if (effect->name == std::wstring(L"単色化")) filters.push_back(effect.get());
    ASSERT_EQ(filters.size(), 2u);
    std::string first, second, outOfRange;
    std::int32_t count = -1, countIndexed = -1;
    inSection([&](EDIT_SECTION* e) {
        OBJECT_HANDLE h = e->find_object(0, 0);
        count = e->count_object_effect(h, u"単色化");
        countIndexed = e->count_object_effect(h, u"単色化:1");
        EXPECT_TRUE(e->set_object_item_value(h, u"単色化:1", u"強さ", "25"));
        first = e->get_object_item_value(h, u"単色化", u"強さ");
        second = e->get_object_item_value(h, u"単色化:1", u"強さ");
        // An index past the effects of the name makes the whole text the name: no effect is called so.
        outOfRange = e->get_object_item_value(h, u"単色化:2", u"強さ") ? "found" : "none";
    });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(countIndexed, 0);
    EXPECT_EQ(first, filters[0]->findItem(L"強さ")->toString());
    EXPECT_EQ(second, filters[1]->findItem(L"強さ")->toString());
    EXPECT_NE(first, second);
    EXPECT_EQ(std::stod(second), 25.0);
    EXPECT_EQ(outOfRange, "none");
}

TEST_F(CommonEditSectionTest, ASetItemTellsItsEffectAndALayerRangeRebuildsTheControlRanges) {
    std::shared_ptr<Edit::Object> text, group;
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        text = scene().createObject(L"テキスト", 0, 0, 9);
        group = scene().createObject(L"グループ制御", 1, 0, 9);
        section.close();
    }
    text->effects[0]->findItem(L"テキスト")->fromString("before");
    // The timeline's label is cached by the text input: a plug-in's change must reach it.
    EXPECT_EQ(text->effects[0]->getDisplayName(), L"before");
    ASSERT_EQ(scene().getLayerLane(1).controlRanges.size(), 1u);
    EXPECT_EQ(scene().getLayerLane(1).controlRanges[0].layerCount, Edit::LayerLane::kAllLayers);
    inSection([&](EDIT_SECTION* e) {
        EXPECT_TRUE(e->set_object_item_value(e->find_object(0, 0), u"テキスト", u"テキスト", "after"));
        EXPECT_TRUE(e->set_object_item_value(e->find_object(1, 0), u"グループ制御", u"対象レイヤー数", "3"));
    });
    EXPECT_EQ(text->effects[0]->getDisplayName(), L"after");
    ASSERT_EQ(scene().getLayerLane(1).controlRanges.size(), 1u);
    EXPECT_EQ(scene().getLayerLane(1).controlRanges[0].layerCount, 3);
}

// A plug-in that writes another file into a numbered image sequence: the files of that path are the
// ones shown, not those scanned for the file before.
TEST_F(CommonEditSectionTest, AFileSetIntoAnImageSequenceIsScannedAgain) {
    for (const char* name : {"seq_0001.png", "seq_0002.png", "alt_0005.png", "alt_0006.png", "alt_0007.png"})
        dir.write(name, "x");
    std::shared_ptr<Edit::Object> object;
    {
        Edit::UpdateSection section = edit->beginUpdateSection();
        section.refreshLanes = 1;
        object = scene().createObject(L"画像ファイル", 0, 0, 9);
        section.close();
    }
    auto* image = dynamic_cast<Effect::ImageLoad*>(object->effects[0].get());
    ASSERT_NE(image, nullptr);
    image->file.setPath(System::utf8ToWide(dir.file("seq_0001.png").string()));
    image->sequence.value = 1;
    ASSERT_EQ(image->numberedFiles().size(), 2u);
    const std::string other = dir.file("alt_0005.png").string();
    inSection([&](EDIT_SECTION* e) {
        EXPECT_TRUE(e->set_object_item_value(e->find_object(0, 0), u"画像ファイル", u"ファイル", other.c_str()));
    });
    EXPECT_EQ(image->file.path(), System::utf8ToWide(other));
    EXPECT_EQ(image->numberedFiles().size(), 3u) << "alt_0005 to alt_0007";
}

TEST_F(CommonEditSectionTest, MediaFilesAreDescribedAndBecomeObjects) {
    // One second of 8 kHz 16-bit mono sound.
    const std::string samples(16000, '\0');
    const std::wstring path = System::utf8ToWide(
        dir.write("sound.wav", Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), samples)).string());
    const std::u16string file = Plugin::toUtf16(path);
    inSection([&](EDIT_SECTION* e) {
        EXPECT_TRUE(e->is_support_media_file(file.c_str(), false));
        EXPECT_TRUE(e->is_support_media_file(file.c_str(), true));
        EXPECT_FALSE(e->is_support_media_file(u"x.unknown", false));
        // A known extension is enough for the loose test; the strict one asks for a reader that opens it.
        EXPECT_TRUE(e->is_support_media_file(u"/no/such.wav", false));
        EXPECT_FALSE(e->is_support_media_file(u"/no/such.wav", true));
        MEDIA_INFO info;
        for (const int size : {0, 8, 100}) {
            std::memset(&info, 0x5a, sizeof info);
            ASSERT_TRUE(e->get_media_info(file.c_str(), &info, size));
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&info);
            const std::size_t written = size >= 24 ? 24 : static_cast<std::size_t>(size);
            if (written >= 8) {
                EXPECT_EQ(info.video_track_num, 0);
                EXPECT_EQ(info.audio_track_num, 1);
            }
            if (written == 24) {
                EXPECT_DOUBLE_EQ(info.total_time, 1.0);
            }
            for (std::size_t i = written; i < sizeof info; ++i) ASSERT_EQ(bytes[i], 0x5a) << size;
        }
        EXPECT_FALSE(e->get_media_info(u"/no/such.wav", &info, 24));
        OBJECT_HANDLE object = e->create_object_from_media_file(file.c_str(), 1, 0, 30);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(e->get_object_layer_frame(object).end, 29);
        EXPECT_EQ(e->create_object_from_media_file(u"x.unknown", 1, 100, 0), nullptr);
    });
    const auto made = scene().getLayerLane(1).findObject(0);
    ASSERT_NE(made, nullptr);
    ASSERT_FALSE(made->effects.empty());
    bool hasPath = false;
    for (const Effect::EffectItem* item : made->effects.front()->items)
        if (item->getFilePath() && path == item->getFilePath()) hasPath = true;
    EXPECT_TRUE(hasPath);
}

// The text of a one-object alias as numbered sections of a several-object alias on the layer.
std::string asListEntry(std::string alias, int index, int layer) {
    const std::string name = std::to_string(index);
    alias.replace(alias.find("[Object]\r\n"), 10, "[" + name + "]\r\nlayer=" + std::to_string(layer) + "\r\n");
    for (std::size_t at; (at = alias.find("[Object.")) != std::string::npos;) alias.replace(at, 8, "[" + name + ".");
    return alias;
}

TEST_F(CommonEditSectionTest, AliasTextsRoundTripAndSeveralObjectsMovePastCollisions) {
    add(0, 0, 9)->name = L"source";
    std::string alias;
    inSection([&](EDIT_SECTION* e) {
        const char* text = e->get_object_alias(e->find_object(0, 0));
        ASSERT_NE(text, nullptr);
        alias = text;
        EXPECT_EQ(alias.rfind("[Object]\r\n", 0), 0u);
        OBJECT_HANDLE copy = e->create_object_from_alias(text, 3, 100, 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(e->get_object_layer_frame(copy).layer, 3);
        EXPECT_EQ(e->get_object_layer_frame(copy).start, 100);
        EXPECT_EQ(fromUtf16(e->get_object_name(copy)), L"source");
        EXPECT_EQ(e->create_object_from_alias("not an alias", 3, 0, 0), nullptr);
    });
    // Two objects on layers 0 and 1, at frames 0 and 0: layer 0 is taken at 0 .. 9.
    const std::string list = asListEntry(alias, 0, 0) + asListEntry(alias, 1, 1);
    inSection([&](EDIT_SECTION* e) {
        EXPECT_EQ(e->create_object_from_alias(list.c_str(), 0, 0, 1), nullptr);  // would have to move
        OBJECT_HANDLE first = e->create_object_from_alias(list.c_str(), 0, 0, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(e->get_object_layer_frame(first).start, 10);  // right after the object met
    });
    EXPECT_NE(scene().getLayerLane(1).findObject(10), nullptr);

    // A grouped list becomes a group of its own on the timeline, whose members the group commands find,
    // and one undo takes the whole list back.
    std::string grouped = list;
    for (const char* section : {"[0]\r\n", "[1]\r\n"})
        grouped.insert(grouped.find(section) + std::strlen(section), "group=1\r\n");
    const std::size_t steps = scene().undoHistory.steps.size();
    OBJECT_HANDLE head = nullptr;
    inSection([&](EDIT_SECTION* e) { head = e->create_object_from_alias(grouped.c_str(), 4, 0, 0); });
    ASSERT_NE(head, nullptr);
    const std::shared_ptr<Edit::Object> top = scene().getLayerLane(4).findObject(0);
    const std::shared_ptr<Edit::Object> below = scene().getLayerLane(5).findObject(0);
    ASSERT_TRUE(top && below);
    ASSERT_TRUE(top->group);
    EXPECT_EQ(top->group, below->group);
    EXPECT_EQ(Edit::Group::getObjectList(top->group, scene()).size(), 2u);
    EXPECT_EQ(scene().undoHistory.steps.size(), steps + 1);
    System::Singleton<Undo::UndoService>::instance()->undo();
    EXPECT_EQ(scene().getLayerLane(4).findObject(0), nullptr);
    EXPECT_EQ(scene().getLayerLane(5).findObject(0), nullptr);
}

// A handle of an object of another scene is invalid in a section of the current one: nothing reads it,
// nothing changes it, and the object stays where it is.
TEST_F(CommonEditSectionTest, AnotherScenesObjectIsAnInvalidHandleEverywhere) {
    add(0, 10, 19)->name = L"scene 0";
    OBJECT_HANDLE other = nullptr;
    inSection([&](EDIT_SECTION* e) { other = e->find_object(0, 10); });
    ASSERT_NE(other, nullptr);
    const std::shared_ptr<Edit::Object> object = scene().getLayerLane(0).findObject(10);
    edit->project.findOrCreateScene(1);
    edit->switchScene(1, false);
    ASSERT_EQ(scene().id, 1u);
    struct Case {
        const char* function;
        std::function<bool(EDIT_SECTION*)> refused;
    };
    const Case cases[] = {
        {"get_object_layer_frame", [&](EDIT_SECTION* e) { return e->get_object_layer_frame(other).layer == -1; }},
        {"move_object", [&](EDIT_SECTION* e) { return !e->move_object(other, 2, 50); }},
        {"count_object_effect", [&](EDIT_SECTION* e) { return e->count_object_effect(other, u"図形") == 0; }},
        {"get_object_name", [&](EDIT_SECTION* e) { return e->get_object_name(other) == nullptr; }},
        {"get_object_alias", [&](EDIT_SECTION* e) { return e->get_object_alias(other) == nullptr; }},
        {"get_object_item_value",
         [&](EDIT_SECTION* e) { return e->get_object_item_value(other, u"図形", u"サイズ") == nullptr; }},
        {"set_object_item_value",
         [&](EDIT_SECTION* e) { return !e->set_object_item_value(other, u"図形", u"サイズ", "7"); }},
        {"set_object_name",
         [&](EDIT_SECTION* e) {
             e->set_object_name(other, u"moved");
             return object->name == L"scene 0";
         }},
        {"set_focus_object",
         [&](EDIT_SECTION* e) {
             e->set_focus_object(other);
             return e->get_focus_object() == nullptr;
         }},
        {"delete_object",
         [&](EDIT_SECTION* e) {
             e->delete_object(other);
             return object->layer == 0;
         }},
    };
    ::Test::LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        bool refused = false;
        inSection([&](EDIT_SECTION* e) { refused = c.refused(e); });
        EXPECT_TRUE(refused);
    }
    EXPECT_GE(capture.count("WARN"), 1u);  // get_object_layer_frame names the invalid handle
    // The object stays in scene 0 alone, unchanged; scene 1 got nothing.
    for (const auto& lane : scene().lanes) EXPECT_TRUE(lane->objects.empty());
    EXPECT_EQ(object->layer, 0);
    EXPECT_EQ(object->start, 10);
    EXPECT_EQ(edit->project.findOrCreateScene(0)->getLayerLane(0).findObject(10), object);
}

// Frames are added in 64 bits against the highest frame a project holds, and layers end at the last one a
// project holds: what would pass either is refused with the neutral value.
TEST_F(CommonEditSectionTest, FramesNearTheLimitAndLayersBeyondTheLastAreRefused) {
    constexpr std::int32_t kMaxFrame = Edit::IniValueCheck::kMaxFrame;
    constexpr std::int32_t kMaxLayer = Edit::LayerObjectManager::kMaxLayer;
    add(0, 0, 9)->name = L"source";
    std::string alias;
    inSection([&](EDIT_SECTION* e) { alias = e->get_object_alias(e->find_object(0, 0)); });
    const std::string list = asListEntry(alias, 0, 0) + asListEntry(alias, 1, 1);
    struct Case {
        const char* why;
        std::function<bool(EDIT_SECTION*)> made;
        bool expected;
    };
    const Case cases[] = {
        {"create ending past the limit",
         [](EDIT_SECTION* e) { return e->create_object(u"図形", 1, INT32_MAX - 5, 100) != nullptr; }, false},
        {"create ending at the limit",
         [](EDIT_SECTION* e) {
             OBJECT_HANDLE made = e->create_object(u"図形", 1, kMaxFrame - 9, 10);
             return made && e->get_object_layer_frame(made).end == kMaxFrame;
         },
         true},
        {"create one frame past the limit",
         [](EDIT_SECTION* e) { return e->create_object(u"図形", 2, kMaxFrame - 9, 11) != nullptr; }, false},
        {"create with the default length near the limit",
         [](EDIT_SECTION* e) { return e->create_object(u"図形", 2, INT32_MAX - 5, 0) != nullptr; }, false},
        {"create on the last layer",
         [](EDIT_SECTION* e) { return e->create_object(u"図形", kMaxLayer, 0, 10) != nullptr; }, true},
        {"create past the last layer",
         [](EDIT_SECTION* e) { return e->create_object(u"図形", kMaxLayer + 1, 0, 10) != nullptr; }, false},
        {"create on layer 2e9", [](EDIT_SECTION* e) { return e->create_object(u"図形", 2000000000, 0, 10) != nullptr; },
         false},
        {"move ending past the limit",
         [](EDIT_SECTION* e) { return e->move_object(e->find_object(0, 0), 0, INT32_MAX - 5); }, false},
        {"move past the last layer",
         [](EDIT_SECTION* e) { return e->move_object(e->find_object(0, 0), kMaxLayer + 1, 0); }, false},
        {"move ending at the limit",
         [](EDIT_SECTION* e) { return e->move_object(e->find_object(3, 0), 3, kMaxFrame - 9); }, true},
        {"one alias ending past the limit",
         [&](EDIT_SECTION* e) { return e->create_object_from_alias(alias.c_str(), 4, INT32_MAX - 5, 100) != nullptr; },
         false},
        {"one alias past the last layer",
         [&](EDIT_SECTION* e) { return e->create_object_from_alias(alias.c_str(), kMaxLayer + 1, 0, 0) != nullptr; },
         false},
        {"a list whose later object would pass the limit",
         [&](EDIT_SECTION* e) { return e->create_object_from_alias(list.c_str(), 5, kMaxFrame - 5, 0) != nullptr; },
         false},
        {"a list whose second layer would pass the last",
         [&](EDIT_SECTION* e) { return e->create_object_from_alias(list.c_str(), kMaxLayer, 0, 0) != nullptr; }, false},
        {"a list on the last two layers",
         [&](EDIT_SECTION* e) { return e->create_object_from_alias(list.c_str(), kMaxLayer - 1, 100, 0) != nullptr; },
         true},
    };
    inSection([](EDIT_SECTION* e) { e->create_object(u"図形", 3, 0, 10); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        bool made = !c.expected;
        inSection([&](EDIT_SECTION* e) { made = c.made(e); });
        EXPECT_EQ(made, c.expected);
    }
    inSection([](EDIT_SECTION* e) {
        e->set_layer_name(kMaxLayer + 1, u"beyond");
        e->set_layer_name(2000000000, u"far beyond");
    });
    EXPECT_LE(scene().getLaneCount(), kMaxLayer + 1);
    for (const auto& lane : scene().lanes)
        for (const auto& object : lane->objects) {
            EXPECT_GE(object->end, object->start) << object->layer;
            EXPECT_LE(object->end, kMaxFrame);
        }
}

// The grid takes what its dialog takes, and becomes the default of new scenes.
TEST_F(CommonEditSectionTest, TheGridTakesTheDialogsRangeAndSetsTheDefaults) {
    struct Case {
        float bpm;
        std::int32_t beat;
        float offset;
        bool taken;
    };
    const Case cases[] = {
        {90.0f, 0, 0.0f, true},      {100.0f, 100, 3600.0f, true},  {110.0f, 4, -3600.0f, true},
        {120.0f, 101, 0.0f, false},  {120.0f, -1, 0.0f, false},     {120.0f, 4, std::nanf(""), false},
        {120.0f, 4, 3600.5f, false}, {120.0f, 4, -INFINITY, false}, {0.0f, 4, 0.0f, false},
    };
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    ASSERT_NE(settings, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpm << " " << c.beat << " " << c.offset);
        scene().tempoBpm = 60.0f;
        scene().tempoBeat = 3;
        scene().tempoOffset = 1.0f;
        settings->tempoBeatPerMinute = 60.0f;
        inSection([&](EDIT_SECTION* e) { e->set_grid_bpm(c.bpm, c.beat, c.offset); });
        EXPECT_EQ(scene().tempoBpm, c.taken ? c.bpm : 60.0f);
        EXPECT_EQ(scene().tempoBeat, c.taken ? c.beat : 3);
        EXPECT_EQ(scene().tempoOffset, c.taken ? c.offset : 1.0f);
        EXPECT_EQ(static_cast<float>(settings->tempoBeatPerMinute), c.taken ? c.bpm : 60.0f);
        if (c.taken) {
            EXPECT_EQ(static_cast<std::int32_t>(settings->tempoBeatTime), c.beat);
            EXPECT_EQ(static_cast<float>(settings->tempoOffsetTime), c.offset);
        }
    }
}

TEST_F(CommonEditSectionTest, SceneSettersRefuseNonPositiveValuesAndNamesStayTheHosts) {
    const std::int32_t width = scene().width;
    inSection([&](EDIT_SECTION* e) {
        e->set_scene_size(0, 100);
        e->set_scene_frame_rate(-1, 1);
        e->set_scene_sample_rate(0);
        e->set_scene_size(640, 360);
        e->set_scene_name(u"plug-in scene");
        e->set_scene_name(nullptr);
        e->set_layer_name(4, u"fourth");
        const char16_t* name = e->get_scene_name();
        EXPECT_EQ(fromUtf16(name), L"plug-in scene");
        EXPECT_EQ(name, e->get_scene_name());  // unchanged: the same text
        EXPECT_EQ(fromUtf16(e->get_layer_name(4)), L"fourth");
        EXPECT_EQ(e->get_layer_name(99), nullptr);
        EXPECT_EQ(e->info->width, width);  // the summary of the section's start
    });
    EXPECT_EQ(scene().width, 640);
    EXPECT_EQ(scene().height, 360);
    EXPECT_EQ(scene().name, L"plug-in scene");
    // The layer's name was recorded for undo; the scene's settings are not.
    System::Singleton<Undo::UndoService>::instance()->undo();
    EXPECT_EQ(scene().getLayerLane(4).layer->name, L"");
    EXPECT_EQ(scene().name, L"plug-in scene");
    EXPECT_EQ(scene().width, 640);
}

// A figure's name is no scene's: a mask naming the scene would read back as that figure once the project is
// saved and opened again. The plug-in's rename to one is refused and the name kept.
TEST_F(CommonEditSectionTest, ASceneNameThatIsAFiguresIsRefusedAndTheNameKept) {
    inSection([&](EDIT_SECTION* e) { e->set_scene_name(u"plug-in scene"); });
    inSection([&](EDIT_SECTION* e) {
        e->set_scene_name(u"円");
        EXPECT_EQ(fromUtf16(e->get_scene_name()), L"plug-in scene");
        e->set_scene_name(u"円形");
    });
    EXPECT_EQ(scene().name, L"円形");
}

// Scene settings a project file would not read back (they would come back as defaults when the project
// opens) are refused like the ones the scene dialog refuses; the limits themselves are taken.
TEST_F(CommonEditSectionTest, SceneSettersRefuseWhatAProjectWouldNotReadBack) {
    struct Settings {
        std::int32_t width, height, rate, scale, audioRate;
        bool operator==(const Settings&) const = default;
    };
    const auto current = [&] {
        const Edit::Scene& s = scene();
        return Settings{s.width, s.height, s.videoRate, s.videoScale, s.audioRate};
    };
    struct Case {
        const char* what;
        std::function<void(EDIT_SECTION*)> call;
    };
    const Case refused[] = {
        {"width past the largest frame", [](EDIT_SECTION* e) { e->set_scene_size(16385, 100); }},
        {"height past the largest frame", [](EDIT_SECTION* e) { e->set_scene_size(100, 100000); }},
        {"more than 1000 frames a second", [](EDIT_SECTION* e) { e->set_scene_frame_rate(1001, 1); }},
        {"less than one frame in 1000 seconds", [](EDIT_SECTION* e) { e->set_scene_frame_rate(1, 1001); }},
        {"sample rate past the largest", [](EDIT_SECTION* e) { e->set_scene_sample_rate(3072001); }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        const Settings before = current();
        ::Test::LogCapture capture;
        inSection(c.call);
        EXPECT_TRUE(current() == before);
        EXPECT_EQ(capture.count("WARN"), 1u);
    }
    inSection([](EDIT_SECTION* e) {
        e->set_scene_size(16384, 32);
        e->set_scene_frame_rate(1000, 1);
        e->set_scene_sample_rate(3072000);
    });
    EXPECT_TRUE(current() == (Settings{16384, 32, 1000, 1, 3072000}));
}

// The summary a callback starts with, and the cursor it moves (clamped to the layers and the scene's length).
TEST_F(CommonEditSectionTest, TheSummaryDescribesTheSceneAndTheCursorStaysInside) {
    EDIT_INFO empty{};
    inSection([&](EDIT_SECTION* e) { empty = *e->info; });
    EXPECT_EQ(empty.frame_max, 0);
    EXPECT_EQ(empty.layer_max, 0);
    add(0, 10, 19);
    add(3, 150, 200);
    add(1, 0, 5);
    scene().cursorFrame = 12;
    scene().cursorLayer = 1;
    scene().selectFrameStart = 5;
    scene().selectFrameEnd = 9;
    EDIT_INFO info{};
    struct Cursor {
        std::int32_t layer, frame;
    };
    Cursor low{}, high{};
    inSection([&](EDIT_SECTION* e) {
        info = *e->info;
        e->set_cursor_layer_frame(-4, -9);
        low = {scene().cursorLayer, scene().cursorFrame.load()};
        e->set_cursor_layer_frame(1000, 1000000);
        high = {scene().cursorLayer, scene().cursorFrame.load()};
    });
    EXPECT_EQ(info.width, scene().width);
    EXPECT_EQ(info.rate, scene().videoRate);
    EXPECT_EQ(info.sample_rate, scene().audioRate);
    EXPECT_EQ(info.frame, 12);
    EXPECT_EQ(info.layer, 1);
    EXPECT_EQ(info.frame_max, 200);
    EXPECT_EQ(info.layer_max, 3);
    EXPECT_EQ(info.select_range_start, 5);
    EXPECT_EQ(info.select_range_end, 9);
    EXPECT_EQ(info.scene_id, static_cast<std::int32_t>(scene().id));
    EXPECT_EQ(low.layer, 0);
    EXPECT_EQ(low.frame, 0);
    EXPECT_EQ(high.layer, scene().getLaneCount() - 1);
    EXPECT_EQ(high.frame, scene().length);
}

// Setting a section up makes the summary describe its scene as it is then: a second set-up of the same
// section (the cache-clear handlers share one) sees what changed in between.
TEST_F(CommonEditSectionTest, SettingUpASectionFillsTheSummaryFromItsSceneEachTime) {
    add(2, 0, 49);
    scene().cursorFrame = 7;
    Edit::UpdateSection section = edit->beginUpdateSection();
    Plugin::CommonPluginService::setupEditSection(section);
    const EDIT_INFO& info = *Plugin::CommonEditSection::table()->info;
    EXPECT_EQ(info.frame, 7);
    EXPECT_EQ(info.layer_max, 2);
    EXPECT_EQ(info.frame_max, 49);
    scene().cursorFrame = 9;
    Plugin::CommonPluginService::setupEditSection(section);
    EXPECT_EQ(info.frame, 9);
    section.close();
}

TEST_F(CommonEditSectionTest, CallsOutsideASectionOrOffTheMainThreadRefuse) {
    ::Test::LogCapture capture;
    EDIT_SECTION* e = Plugin::CommonEditSection::table();
    EXPECT_EQ(e->create_object(u"図形", 0, 0, 10), nullptr);
    EXPECT_EQ(Plugin::CommonPlugin::projectFile()->get_param_string("key"), nullptr);
    std::thread([e] { EXPECT_EQ(e->find_object(0, 0), nullptr); }).join();
    EXPECT_EQ(capture.count("WARN"), 3u);
    EXPECT_EQ(scene().getLayerLane(0).objects.size(), 0u);
    // A section cannot be opened while this thread holds one.
    Edit::UpdateSection held = edit->beginUpdateSection();
    EXPECT_FALSE(service->callEditSection(&runBody));
    held.close();
}

TEST_F(CommonEditSectionTest, ProjectDataIsHexForBytesAndSurvivesASavedProject) {
    Plugin::CommonPlugin::setCurrentPluginName("fixture");
    PROJECT_FILE* p = Plugin::CommonPlugin::projectFile();
    ::Test::LogCapture capture;
    inSection([&](EDIT_SECTION*) {
        const unsigned char bytes[3] = {0x00, 0xab, 0x10};
        EXPECT_TRUE(p->set_param_binary("bin", bytes, 3));
        EXPECT_STREQ(p->get_param_string("bin"), "00ab10");
        unsigned char back[4] = {1, 1, 1, 1};
        EXPECT_TRUE(p->get_param_binary("bin", back, 3));
        EXPECT_EQ(back[1], 0xab);
        EXPECT_FALSE(p->get_param_binary("bin", back, 4));  // the length does not match
        p->set_param_string("bad", "0g");
        EXPECT_FALSE(p->get_param_binary("bad", back, 1));
        static unsigned char big[4097];
        EXPECT_TRUE(p->set_param_binary("big", big, 4096));
        EXPECT_FALSE(p->set_param_binary("big", big, 4097));
        EXPECT_FALSE(p->set_param_binary("big", big, -1));
        EXPECT_EQ(std::string(p->get_param_string("big")).size(), 8192u);
        p->set_param_string("text", "値");
    });
    // The bad hex digit is a warning; each refused size is the standard error, made but not thrown.
    const auto warnings = capture.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].place, "Plugin::CommonPlugin::getParamBinary");
    EXPECT_EQ(warnings[0].message, "invalid hex format");
    const auto errors = capture.ofType("ERROR");
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& error : errors)
        EXPECT_EQ(error.message, "invalid binary size in Plugin::CommonPlugin::setParamBinary()");

    const std::wstring path = System::utf8ToWide((dir.path() / "saved.mbp").string());
    Edit::ProjectFile::saveFile(edit->project, path);
    edit->project.pluginData.clear();
    Edit::Project loaded;
    Edit::ProjectFile::loadFile(loaded, path, false);
    ASSERT_EQ(loaded.pluginData.count("fixture"), 1u);
    EXPECT_EQ(loaded.pluginData["fixture"]["bin"], "00ab10");
    EXPECT_EQ(loaded.pluginData["fixture"]["text"], "値");
}

// The project's file path is the file it was opened from or saved to; a project opened from a backup has
// only the folder it came from, so it has no file path until it is saved.
TEST_F(CommonEditSectionTest, TheProjectFilePathIsEmptyUntilTheProjectHasAFile) {
    Edit::ProjectCommands* commands = System::Singleton<Edit::ProjectCommands>::instance();
    ASSERT_NE(commands, nullptr);
    const auto pathSeen = [this] {
        std::u16string seen = u"(not called)";
        inSection([&](EDIT_SECTION*) { seen = Plugin::CommonPlugin::projectFile()->get_project_file_path(); });
        return seen;
    };
    EXPECT_EQ(pathSeen(), u"");
    const std::wstring work = System::utf8ToWide((dir.path() / "work.mbp2").string());
    edit->project.path = work;  // as the save dialog names it
    ASSERT_TRUE(commands->saveProject(work, false));
    EXPECT_EQ(pathSeen(), Plugin::toUtf16(work));
    const std::wstring backup = System::utf8ToWide((dir.path() / "backup.mbp2").string());
    ASSERT_TRUE(commands->saveProject(backup, true));

    ASSERT_TRUE(commands->loadProject(work, false, false, false));
    EXPECT_EQ(pathSeen(), Plugin::toUtf16(work));
    ASSERT_TRUE(commands->loadProject(backup, false, false, true));
    EXPECT_FALSE(edit->project.path.empty());  // the folder the backup's project came from
    EXPECT_EQ(pathSeen(), u"");
}

// An object a callback makes and deletes again never showed: undoing the callback's step leaves it gone,
// while the step still takes back what else the callback changed, and redo brings that back.
TEST_F(CommonEditSectionTest, AnObjectMadeAndDeletedInOneCallbackStaysGoneAfterUndo) {
    const auto kept = add(0, 0, 9);
    std::shared_ptr<Edit::Object> passing;
    inSection([&](EDIT_SECTION* e) {
        OBJECT_HANDLE made = e->create_object(u"図形", 2, 0, 10);
        ASSERT_NE(made, nullptr);
        passing = scene().getLayerLane(2).findObject(0);
        EXPECT_TRUE(e->move_object(made, 2, 50));
        e->set_object_name(made, u"passing");
        e->delete_object(made);
        EXPECT_TRUE(e->move_object(e->find_object(0, 0), 0, 100));
    });
    ASSERT_TRUE(passing);
    EXPECT_EQ(passing->layer, -1);
    const auto objectsOn = [&](std::int32_t layer) {
        return layer < scene().getLaneCount() ? scene().getLayerLane(layer).objects.size() : 0u;
    };
    Undo::UndoService* undo = System::Singleton<Undo::UndoService>::instance();
    undo->undo();
    EXPECT_EQ(kept->start, 0);
    EXPECT_EQ(objectsOn(2), 0u);
    EXPECT_EQ(passing->layer, -1);
    undo->redo();
    EXPECT_EQ(kept->start, 100);
    EXPECT_EQ(objectsOn(2), 0u);
}

// A value text with more or fewer points than the object has section ends is fitted to them, as when the
// object is read from a file: what the plug-in reads back is what a saved project reads back.
TEST_F(CommonEditSectionTest, AnItemValueKeepsOnePointPerSectionEndOfTheObject) {
    const auto object = add(0, 0, 9);
    struct Case {
        const char* value;
        const char* kept;
    };
    const Case cases[] = {
        {"10,20,30,直線移動,0", "10,30,直線移動,0"},
        {"10,直線移動,0", "10,10,直線移動,0"},
        {"10,30,直線移動,0", "10,30,直線移動,0"},
    };
    const std::wstring path = System::utf8ToWide((dir.path() / "points.mbp").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string read;
        inSection([&](EDIT_SECTION* e) {
            OBJECT_HANDLE h = e->find_object(0, 0);
            ASSERT_TRUE(e->set_object_item_value(h, u"図形", u"サイズ", c.value));
            read = e->get_object_item_value(h, u"図形", u"サイズ");
        });
        EXPECT_EQ(read, c.kept);
        Edit::ProjectFile::saveFile(edit->project, path);
        Edit::Project loaded;
        Edit::ProjectFile::loadFile(loaded, path, false);
        const auto back = loaded.findOrCreateScene(0)->getLayerLane(0).findObject(0);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->effects[0]->findItem(L"サイズ")->toString(), read);
    }
    EXPECT_EQ(object->effects[0]->findItem(L"サイズ")->toString(), cases[2].kept);
}

// A negative end of the selected range is an open one, whatever its number: the summary shows -1.
TEST_F(CommonEditSectionTest, ANegativeEndOfTheSelectedRangeIsAnOpenEnd) {
    EDIT_INFO info{};
    inSection([](EDIT_SECTION* e) { e->set_select_range(5, 9); });
    inSection([](EDIT_SECTION* e) { e->set_select_range(-5, -7); });
    inSection([&](EDIT_SECTION* e) { info = *e->info; });
    EXPECT_EQ(info.select_range_start, -1);
    EXPECT_EQ(info.select_range_end, -1);
    EXPECT_EQ(scene().selectFrameStart, -1);
    EXPECT_EQ(scene().selectFrameEnd, -1);
    inSection([](EDIT_SECTION* e) { e->set_select_range(30, 20); });
    EXPECT_EQ(scene().selectFrameStart, 20);
    EXPECT_EQ(scene().selectFrameEnd, 30);
}

// A move to a layer that has no lane yet makes it and takes the object off its old lane; one undo puts the
// object back where it stood. A one-object alias with a length does not move: on a taken place it is refused.
TEST_F(CommonEditSectionTest, AMoveToAnotherLayerIsUndoneAndAnAliasWithALengthDoesNotMove) {
    const auto object = add(0, 10, 19);
    add(2, 0, 5);
    ::Test::LogCapture capture;
    OBJECT_HANDLE aliased = reinterpret_cast<OBJECT_HANDLE>(std::uintptr_t{1});
    inSection([&](EDIT_SECTION* e) {
        OBJECT_HANDLE h = e->find_object(0, 0);
        const std::string alias = e->get_object_alias(h);
        EXPECT_FALSE(e->move_object(h, 2, 3));  // onto [3, 12] of layer 2: taken at 0 .. 5
        EXPECT_TRUE(e->move_object(h, 5, 40));
        EXPECT_TRUE(e->move_object(h, 5, 45));
        aliased = e->create_object_from_alias(alias.c_str(), 5, 50, 3);
    });
    EXPECT_EQ(aliased, nullptr);
    bool overlapLogged = false;
    for (const auto& line : capture.ofType("WARN")) {
        if (line.place == "Plugin::CommonEditSection::create_object_from_alias" &&
            line.message == "create object alias failed (object overlap)")
            overlapLogged = true;
    }
    EXPECT_TRUE(overlapLogged);
    EXPECT_EQ(object->layer, 5);
    EXPECT_EQ(object->start, 45);
    EXPECT_EQ(object->end, 54);
    EXPECT_TRUE(scene().getLayerLane(0).objects.empty());
    System::Singleton<Undo::UndoService>::instance()->undo();
    EXPECT_EQ(object->layer, 0);
    EXPECT_EQ(object->start, 10);
    EXPECT_EQ(object->end, 19);
    EXPECT_EQ(scene().getLayerLane(0).findObject(10), object);
    EXPECT_EQ(scene().getLayerLane(5).findObject(45), nullptr);
}

}  // namespace

// The neutral answers and the names: an invalid handle gives {-1, -1, 0} with its warning, an empty name is
// no name, a count takes the name whole, and a rename is one undo step with the callback's other changes.
TEST_F(CommonEditSectionTest, NeutralAnswersNamesAndTheirUndo) {
    const auto object = add(0, 10, 19);
    ::Test::LogCapture capture;
    std::wstring sceneName = L"(not read)";
    inSection([&](EDIT_SECTION* e) {
        const OBJECT_LAYER_FRAME invalid = e->get_object_layer_frame(nullptr);
        EXPECT_EQ(invalid.layer, -1);
        EXPECT_EQ(invalid.start, -1);
        EXPECT_EQ(invalid.end, 0);
        OBJECT_HANDLE h = e->find_object(0, 0);
        EXPECT_EQ(e->get_object_name(h), nullptr);
        EXPECT_EQ(e->count_object_effect(h, u"図形"), 1);
        EXPECT_EQ(e->count_object_effect(h, u"図形:0"), 0);  // no index form
        EXPECT_EQ(e->get_selected_object(-1), nullptr);
        EXPECT_EQ(e->get_selected_object(0), nullptr);
        EXPECT_EQ(e->get_layer_name(1), nullptr);
        e->set_object_name(h, u"first");
        EXPECT_EQ(fromUtf16(e->get_object_name(h)), L"first");
        e->set_object_name(h, nullptr);
        EXPECT_EQ(e->get_object_name(h), nullptr);
        e->set_object_name(h, u"renamed");
        e->set_layer_name(6, u"six");
        EXPECT_EQ(fromUtf16(e->get_layer_name(6)), L"six");
        sceneName = fromUtf16(e->get_scene_name());
        e->set_scene_name(nullptr);
        e->set_scene_name(u"");
        EXPECT_EQ(fromUtf16(e->get_scene_name()), sceneName);
    });
    bool warned = false;
    for (const auto& line : capture.ofType("WARN"))
        warned = warned || (line.message == "invalid object handle" &&
                            line.place == "Plugin::CommonEditSection::get_object_layer_frame");
    EXPECT_TRUE(warned);
    EXPECT_EQ(object->name, L"renamed");
    EXPECT_EQ(scene().name, sceneName);
    System::Singleton<Undo::UndoService>::instance()->undo();
    EXPECT_EQ(object->name, L"");
    EXPECT_EQ(scene().getLayerLane(6).layer->name, L"");
}

// One object's alias text at an occupied place: without a length it moves right after what it meets and
// keeps its own length; with a length it is refused as an overlap.
TEST_F(CommonEditSectionTest, AOneObjectAliasMovesPastOccupiedFramesOnlyWithoutALength) {
    add(0, 0, 9);
    add(0, 25, 40);
    ::Test::LogCapture capture;
    OBJECT_LAYER_FRAME moved{-2, -2, -2};
    bool refused = false;
    inSection([&](EDIT_SECTION* e) {
        const char* text = e->get_object_alias(e->find_object(0, 0));
        ASSERT_NE(text, nullptr);
        const std::string alias = text;
        moved = e->get_object_layer_frame(e->create_object_from_alias(alias.c_str(), 0, 5, 0));
        refused = e->create_object_from_alias(alias.c_str(), 0, 30, 10) == nullptr;
    });
    EXPECT_EQ(moved.layer, 0);
    EXPECT_EQ(moved.start, 10);
    EXPECT_EQ(moved.end, 19);
    EXPECT_TRUE(refused);
    bool logged = false;
    for (const auto& line : capture.ofType("WARN"))
        logged = logged || (line.message == "create object alias failed (object overlap)" &&
                            line.place == "Plugin::CommonEditSection::create_object_from_alias");
    EXPECT_TRUE(logged);
}

namespace {

// A movie's duration is the longer of its frames and its sound, the frames counting only when there are
// more than one; a still frame without sound has none.
TEST_F(CommonEditSectionTest, AMoviesDurationIsTheLongerOfItsFramesAndItsSound) {
    struct Case {
        int frames;
        bool sound;
        double seconds;
    };
    // 25 frames a second, one second of sound.
    const Case cases[] = {{2, true, 1.0}, {100, true, 4.0}, {100, false, 4.0}, {1, false, 0.0}, {1, true, 1.0}};
    for (const Case& c : cases) {
        const std::string name = "movie" + std::to_string(c.frames) + (c.sound ? "s" : "") + ".avi";
        SCOPED_TRACE(name);
        Fixture::AviStreams streams;
        streams.videoFormat = Fixture::bitmapHeader(4, 3, 32, 0);
        for (int f = 0; f < c.frames; ++f) streams.frames.push_back(std::string(48, '\x10'));
        if (c.sound) Fixture::addSilentSecond(streams);
        const std::u16string file = Plugin::toUtf16(
            System::utf8ToWide(dir.write(name, Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1)).string()));
        MEDIA_INFO info{};
        bool described = false;
        inSection([&](EDIT_SECTION* e) { described = e->get_media_info(file.c_str(), &info, 24); });
        ASSERT_TRUE(described);
        EXPECT_EQ(info.video_track_num, 1);
        EXPECT_EQ(info.audio_track_num, c.sound ? 1 : 0);
        EXPECT_DOUBLE_EQ(info.total_time, c.seconds);
        EXPECT_EQ(info.width, 4);
        EXPECT_EQ(info.height, 3);
    }
}

void createThenFail(EDIT_SECTION* e) {
    e->create_object(u"図形", 3, 0, 5);
    throw std::runtime_error("the plug-in failed");
}

// A callback that fails after a change: the failure reaches the caller once the section is closed, the
// change stays and is one undo step, and the next section opens.
TEST_F(CommonEditSectionTest, WhatAFailingCallbackChangedStaysAsOneUndoStep) {
    const std::size_t steps = scene().undoHistory.steps.size();
    ::Test::LogCapture capture;
    EXPECT_ANY_THROW(service->callEditSection(&createThenFail));
    EXPECT_NE(scene().getLayerLane(3).findObject(0), nullptr);
    EXPECT_EQ(scene().undoHistory.steps.size(), steps + 1);
    System::Singleton<Undo::UndoService>::instance()->undo();
    EXPECT_EQ(scene().getLayerLane(3).findObject(0), nullptr);
    bool ran = false;
    inSection([&](EDIT_SECTION*) { ran = true; });
    EXPECT_TRUE(ran);
}

}  // namespace
