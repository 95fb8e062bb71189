// Project, scene, layer and object sections in files: what is written for which state, what reading gives
// back, how bad files are refused without touching the open project, and how values out of range and
// overlapping objects are handled.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "edit/EditTestSupport.h"
#include "edit/Project.h"
#include "edit/file/IniTextWriter.h"
#include "edit/file/IniValueCheck.h"
#include "edit/file/ObjectIniSection.h"
#include "edit/file/ObjectRemap.h"
#include "edit/file/ProjectFile.h"
#include "edit/file/SceneFile.h"
#include "edit/file/SceneIniSection.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace {

using Edit::ObjectIniSection;
using Edit::ProjectFile;

// The loaders and savers take wide paths while the log messages asserted below hold the narrow
// one, so tests keep a std::filesystem::path or its string and convert only at the call. The
// conversion reads the bytes of path.string() as UTF-8.
std::wstring wide(const std::filesystem::path& path) { return System::utf8ToWide(path.string()); }

// Object ids are never saved: a read object has a new one.
std::string withoutIds(const std::string& text) {
    // Rewrites for example "object 12 " to "object ". The pattern asks for the blank after the
    // digits, so only a number standing as a word of its own goes. Both sides of a comparison must
    // pass through here, since the original and the object read back never share an id.
    return std::regex_replace(text, std::regex("object [0-9]+ "), "object ");
}

// Base of every test here. GoogleTest builds a new instance for each test, so registry and folder
// start fresh and a file written by one test cannot be seen by another. Within one test the folder
// is shared: a file written earlier stays and can be loaded or overwritten by name.
class ProjectFileTest : public ::testing::Test {
protected:
    // An object with an input and an output effect (a figure) on the layer.
    std::shared_ptr<Edit::Object> figure(Edit::Scene& scene, std::int32_t layer, std::int32_t start, std::int32_t end) {
        // The scene takes the object into the lane of the given layer. Both frame bounds are
        // inclusive, which is why neighbours in these tests run 0..9, 10..19. Callers that go on
        // to use the lanes call updateLayerLanes() afterwards.
        return scene.createObject(L"図形", layer, start, end);
    }
    // Writes the project into the test's folder and returns the file's raw bytes, so that tests
    // can compare line ends and exact order. The file stays behind: the usual second step is
    // loadFile on dir.file() with the same name. Two saves under the default name overwrite each
    // other, so a test that needs both files passes names.
    std::string save(const Edit::Project& project, const std::string& name = "p.mbp2") {
        const auto path = dir.file(name);
        ProjectFile::saveFile(project, wide(path));
        return ::Test::TempDir::read(path);
    }
    // A project with a root scene; further scenes by id.
    static Edit::Scene& scene(Edit::Project& project, std::uint32_t id) { return *project.findOrCreateScene(id); }

    // Members are built in this order and destroyed in reverse, so the registry exists before the
    // test body makes its first object and outlives the folder.
    EditTest::TestRegistry registry;
    ::Test::TempDir dir;
};

// ---- layer and object sections -------------------------------------------------------------------------

TEST_F(ProjectFileTest, LayerBodyHoldsOnlyWhatDiffersFromTheDefaults) {
    Edit::Layer layer;
    layer.hide = 1;
    Edit::IniTextWriter out(nullptr);
    // The last two arguments are the scene id and the layer number. Scene 0 gives no "scene="
    // line, as the expected text shows, while scene 3 in the second call does; the layer number is
    // written in both. Of the layer's own fields only hide differs from its default here.
    Edit::LayerIniSection::saveIniSection(layer, out, 0, 4);
    EXPECT_EQ(out.text(), "layer=4\r\nhide=1\r\n");

    Edit::IniTextWriter inScene(nullptr);
    layer.hide = 0;
    layer.volume = 50.0f;
    // The carriage return and the line feed each turn into one blank, hence the two blanks in the
    // expected "BGM  [0]". Left as they are, the rest of the name would stand on its own line and
    // read back as the header of object section 0, cutting the layer section short.
    layer.name = L"BGM\r\n[0]";
    Edit::LayerIniSection::saveIniSection(layer, inScene, 3, 1);
    // A line break inside a name must not start a line of its own.
    EXPECT_EQ(inScene.text(), "layer=1\r\nscene=3\r\nname=BGM  [0]\r\nvolume=50.000000\r\n");

    System::IniFile document;
    // Three kinds of value in one section: lock=7 is a flag and any number but 0 becomes 1, x=-3
    // keeps its sign, and balance is absent, so it must come out as 0. The line ends are a plain
    // "\n" here, while the writer emits "\r\n"; the reader has to take both.
    document.loadMemory("[layer.0]\nlayer=2\nvolume=75\nlock=7\nx=-3\n");
    Edit::Layer read;
    Edit::LayerIniSection::loadIniSection(read, document.getSection("layer.0"));
    EXPECT_EQ(read.volume, 75.0f);
    EXPECT_EQ(read.lock, 1);
    EXPECT_EQ(read.x, -3);
    EXPECT_EQ(read.balance, 0.0f);

    // An ill-formed value fails with the message of a conversion that has a default.
    for (const char* body : {"volume=loud", "balance=left", "x=east", "hide=yes"}) {
        SCOPED_TRACE(body);
        System::IniFile bad;
        bad.loadMemory(std::string("[layer.0]\nlayer=0\n") + body + "\n");
        try {
            Edit::LayerIniSection::loadIniSection(read, bad.getSection("layer.0"));
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("ini file parameter invalid format("), std::string::npos) << what;
            // The wording "or undefined." belongs to the conversion of required keys. Finding it
            // here would mean that an optional layer key had become required, and then layer
            // sections holding only what differs from the defaults would no longer load.
            EXPECT_EQ(what.find("or undefined."), std::string::npos) << what;
        }
    }
}

TEST_F(ProjectFileTest, ObjectSectionWritesFramesFlagsGroupAndEffectsInOrder) {
    Edit::Scene scene(0, 0);
    auto object = figure(scene, 2, 10, 99);
    // Each call splits the object at a frame inside 10..99. The frame line lists the start, the
    // split points and the end in ascending order, so two splits give the four numbers
    // 10,40,70,99.
    object->insertSection(40, nullptr);
    object->insertSection(70, nullptr);
    object->setEffectByName(L"ぼかし");
    object->camera = 0;
    object->name = L"名前";
    object->joinGroup(std::make_shared<Edit::Group>());
    Edit::ObjectRemap groups;
    Edit::IniTextWriter out(nullptr);
    // Scene id 5 and the section name "12" come from the caller, not from the object, whose own
    // scene has id 0. The last argument is the focused object of the scene: passing the object
    // itself is what yields "focus=1". The remap hands out group numbers, and the first group it
    // meets becomes 1.
    ObjectIniSection::saveIniSection(*object, out, 5, "12", groups, object.get());
    const std::string text = out.text();
    // Everything before the first effect section is compared as a whole, so an extra line, a
    // missing one or another order fails. The escaped bytes after "name=" are the UTF-8 form of
    // the two characters set above. Only camera appears among the flags, because it is the one
    // moved from its default.
    EXPECT_EQ(
        text.substr(0, text.find("[12.0]")),
        "[12]\r\nlayer=2\r\nscene=5\r\nfocus=1\r\nframe=10,40,70,99\r\ncamera=0\r\nname=\xE5\x90\x8D\xE5\x89\x8D\r\n"
        "group=1\r\n");
    // Effect sections are named by the object's section and the position in the effect list,
    // counted from 0. The figure brings its input and its output, so the blur added by name
    // becomes number 2. The three searches also tie each header to the effect name directly below
    // it.
    const std::size_t first = text.find("[12.0]\r\neffect.name=図形");
    const std::size_t second = text.find("[12.1]\r\neffect.name=標準描画");
    const std::size_t third = text.find("[12.2]\r\neffect.name=ぼかし");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);

    // Default flags and no name: no flag lines at all.
    Edit::IniTextWriter plain(nullptr);
    ObjectIniSection::saveFlags(*figure(scene, 3, 0, 9), plain);
    EXPECT_EQ(plain.text(), "");
}

TEST_F(ProjectFileTest, ObjectSectionsReadBackWithPointsFlagsGroupsAndEffects) {
    System::IniFile document;
    // Section names are the object numbers, and "0.1" is effect 1 of object 0. Objects 3 and 4
    // give an input but no output. Object 0 has clipping=2 and object 1 has camera=2, both of
    // which must be reduced to 1.
    document.loadMemory(
        "[0]\nlayer=1\nframe=0,30,60,99\ncamera=0\nclipping=2\ngroup=3\n"
        "[0.0]\neffect.name=図形\nX=5\n[0.1]\neffect.name=標準描画\n[0.2]\neffect.name=ぼかし\n"
        "[1]\nlayer=2\nframe=0,99\ncamera=2\ngroup=3\n[1.0]\neffect.name=図形\n[1.1]\neffect.name=標準描画\n"
        "[2]\nlayer=3\nframe=0,99\ngroup=0\n[2.0]\neffect.name=図形\n[2.1]\neffect.name=標準描画\n"
        // A number below 0 is a group number as well.
        "[3]\nlayer=4\nframe=0,99\ngroup=-3\n[3.0]\neffect.name=図形\n"
        "[4]\nlayer=5\nframe=0,99\ngroup=-3\n[4.0]\neffect.name=図形\n");
    Edit::Scene scene(0, 0);
    // One remap must go through all five calls. It carries the group numbers of the file from one
    // object to the next, so that a and b, both with group=3, end up pointing to the same Group.
    // With a remap per call that link between the two sections would be lost.
    Edit::ObjectRemap groups;
    auto a = ObjectIniSection::loadObjectIniFile(scene, document, document.getSection("0"), groups);
    auto b = ObjectIniSection::loadObjectIniFile(scene, document, document.getSection("1"), groups);
    auto c = ObjectIniSection::loadObjectIniFile(scene, document, document.getSection("2"), groups);
    auto d = ObjectIniSection::loadObjectIniFile(scene, document, document.getSection("3"), groups);
    auto e = ObjectIniSection::loadObjectIniFile(scene, document, document.getSection("4"), groups);
    ASSERT_TRUE(d->group);
    EXPECT_EQ(d->group, e->group);
    EXPECT_NE(d->group, a->group);
    // The first and last numbers of "0,30,60,99" are the object's start and end; only the inner
    // ones become section points.
    EXPECT_EQ(a->sections, (std::vector<std::int32_t>{30, 60}));
    EXPECT_EQ(a->camera, 0);
    EXPECT_EQ(a->clipping, 1);
    EXPECT_EQ(b->camera, 1);
    ASSERT_TRUE(a->group);
    EXPECT_EQ(a->group, b->group);
    // Group number 0 stands for "no group", unlike -3, which d and e share as an ordinary number.
    EXPECT_FALSE(c->group);
    ASSERT_EQ(a->effects.size(), 3u);
    EXPECT_EQ(std::wstring(a->effects[2]->name), L"ぼかし");
    EXPECT_EQ(EditTest::pointsOf(*EditTest::as(a->effects[0]).x)[0], 5.0);
}

TEST_F(ProjectFileTest, BrokenObjectSectionsFailAndLeaveNothingInTheLane) {
    // Each body is placed below a "[0]" header, so a case can also open effect sections of its
    // own. The frame list needs at least two numbers, a start of 0 or more, and strictly ascending
    // points up to the end: "9,5", "0,50,50,99" and "0,120,99" each break the order in another
    // way. An empty message accepts whatever text the error carries, since every string contains
    // the empty one.
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"layer=0\nframe=5", "not enough frame number list."},
        {"layer=0\nframe=9,5", "invalid frame number list."},
        {"layer=0\nframe=0,50,50,99", "invalid frame number list."},
        {"layer=0\nframe=0,120,99", "invalid frame number list."},
        {"layer=0\nframe=-5,20", "invalid frame number list."},
        {"layer=0\nframe=a,99", "invalid stoi argument"},
        {"layer=0\nframe=0,+-5", "invalid stoi argument"},
        {"layer=0\nframe=0,99999999999", "stoi argument out of range"},
        {"frame=0,99", "ini file parameter undefined."},
        {"layer=0", "ini file parameter undefined."},
        {"layer=-1\nframe=0,99", "invalid layer index."},
        {"layer=10000\nframe=0,99", "invalid layer index."},
        {"layer=0\nframe=0,99", "no effect defined."},
        {"layer=0\nframe=0,99\n[0.0]\neffect.name=無い効果", "not found effect."},
        {"layer=0\nframe=0,99\n[0.0]\neffect.name=標準描画", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        System::IniFile document;
        document.loadMemory(std::string("[0]\n") + c.body + "\n");
        Edit::Scene scene(0, 0);
        Edit::ObjectRemap groups;
        try {
            ObjectIniSection::loadObjectIniFile(scene, document, document.getSection("0"), groups);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // An object that fails late, for example on an unknown effect after its frames were
        // accepted, must not stay in the scene half built. Every lane is looked at, not just the
        // one named in the section.
        for (std::int32_t i = 0; i < scene.getLaneCount(); ++i) EXPECT_TRUE(scene.getLayerLane(i).objects.empty());
    }
}

// The last frames of the axis: an object ending on the last frame a file may hold reads back with its
// point and writes the same frame line; one frame further is refused.
TEST_F(ProjectFileTest, AnObjectAtTheFarEndOfTheFrameAxisReadsAndWritesTheSameFrames) {
    // The highest end a file may hold is 2147483646, one below the largest 32-bit integer, so end
    // + 1 still fits the type. An object of a single frame, with start and end both there, is
    // allowed. An inner point may not stand on the end frame: "0,2147483646,2147483646" is refused
    // although each number is in range.
    const struct {
        const char* frames;
        bool loads;
    } cases[] = {
        {"2147483644,2147483645,2147483646", true},
        {"2147483646,2147483646", true},
        {"2147483645,2147483647", false},
        {"0,2147483646,2147483646", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        System::IniFile document;
        document.loadMemory(std::string("[0]\nlayer=0\nframe=") + c.frames + "\n[0.0]\neffect.name=図形\n");
        Edit::Scene scene(0, 0);
        Edit::ObjectRemap groups;
        std::shared_ptr<Edit::Object> object;
        try {
            object = ObjectIniSection::loadObjectIniFile(scene, document, document.getSection("0"), groups);
        } catch (const std::exception& error) {
            // A failure is acceptable only for a row marked as not loading, and only with the
            // message about the frame list. The continue skips the writing below, where object
            // would be null.
            EXPECT_FALSE(c.loads) << error.what();
            EXPECT_NE(std::string(error.what()).find("invalid frame number list."), std::string::npos) << error.what();
            continue;
        }
        // Reached only when the reading succeeded, so this catches a row that should have been
        // refused.
        ASSERT_TRUE(c.loads);
        Edit::IniTextWriter out(nullptr);
        ObjectIniSection::saveFrame(*object, out);
        EXPECT_EQ(out.text(), std::string("frame=") + c.frames + "\r\n");
    }
}

// ---- scene settings ------------------------------------------------------------------------------------

TEST_F(ProjectFileTest, SceneSectionWithOnlyTheVideoKeysTakesTheDefaults) {
    System::IniFile document;
    document.loadMemory(
        "[scene.0]\nvideo.width=640\nvideo.height=480\nvideo.rate=25\nvideo.scale=1\n"
        "display.grid.x=10,abc,30\n");
    Edit::Scene scene(4, 0);
    // Values unlike the defaults are planted before the reading to tell two behaviours apart. An
    // absent audio.rate or output.audio overwrites what the scene held (1 becomes 48000, 0 becomes
    // 1), while an absent display.zoom leaves the 3000 alone.
    scene.frameZoom.zoom = 3000;
    scene.audioRate = 1;
    scene.outputAudio = 0;
    Edit::SceneIniSection::loadIniSection(scene, document.getSection("scene.0"));
    EXPECT_EQ(scene.width, 640);
    EXPECT_EQ(scene.videoRate, 25);
    EXPECT_EQ(scene.audioRate, 48000);
    EXPECT_EQ(scene.outputAudio, 1);
    EXPECT_EQ(scene.background[3], 0.0f);
    EXPECT_EQ(scene.frameZoom.zoom, 3000);
    // Without a display.order key the order falls back to the scene's id, which is 4 here, and not
    // to the 0 given to the constructor.
    EXPECT_EQ(scene.displayOrder, 4);
    EXPECT_EQ(scene.name, Edit::Scene::getDefaultName(4));
    // A list is taken number by number and ends at the first field that is none: "10,abc,30" gives
    // just 10, and the 30 after it is lost. The absent vertical list gets its default of 16 and
    // -16 instead.
    EXPECT_EQ(scene.gridX, (std::vector<std::int32_t>{10}));
    EXPECT_EQ(scene.gridY, (std::vector<std::int32_t>{16, -16}));
    EXPECT_EQ(scene.gridWidth, 200);
    EXPECT_EQ(scene.tempoBpm, 120.0f);

    Edit::Scene missing(1, 0);
    System::IniFile partial;
    // All four video keys are required. This section lacks only video.scale, and that is enough to
    // fail.
    partial.loadMemory("[s]\nvideo.width=640\nvideo.height=480\nvideo.rate=25\n");
    EXPECT_THROW(Edit::SceneIniSection::loadIniSection(missing, partial.getSection("s")), std::exception);
}

TEST_F(ProjectFileTest, SceneSectionRoundTripsAndClampsTheZoom) {
    Edit::Scene scene(2, 7);
    scene.name = L"シーン名";
    // Colours are written as three bytes in hex: 1.0 gives ff, 0.5 gives 127.5 and is rounded up
    // to 128, or 80, and 0.0 gives 00. The alpha of 0.3 has no place in the text. It only decides
    // that the key is written, and reading a colour sets alpha to 1, so 0.3 does not survive.
    scene.background = {1.0f, 0.5f, 0.0f, 0.3f};
    scene.outputAudio = 0;
    scene.gridX.clear();
    // The text form of the camera has six fields, and they map to the array elements 0, 1, 2 and
    // then 4, 5, 6. Element 3 is not in it. One changed field is enough to write all six, the
    // untouched ones with their defaults such as -1024.
    scene.camera[0] = 12.5f;
    Edit::IniTextWriter out(nullptr);
    out.header("scene.0");
    Edit::SceneIniSection::saveIniSection(scene, out, 2);
    const std::string text = out.text();
    EXPECT_NE(text.find("\r\nvideo.background=ff8000\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\noutput.audio=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\ndisplay.grid.x=\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\ndisplay.camera=12.500000,0.000000,-1024.000000,0.000000,0.000000,0.000000\r\n"),
              std::string::npos);

    System::IniFile document;
    document.loadMemory(text);
    Edit::Scene read(2, 0);
    Edit::SceneIniSection::loadIniSection(read, document.getSection("scene.0"));
    EXPECT_EQ(read.name, L"シーン名");
    EXPECT_EQ(read.background[1], 128 / 255.0f);
    EXPECT_EQ(read.background[3], 1.0f);
    EXPECT_EQ(read.outputAudio, 0);
    EXPECT_EQ(read.gridX, (std::vector<std::int32_t>{16, -16}));  // an empty list reads as the default
    EXPECT_EQ(read.camera[0], 12.5f);
    EXPECT_EQ(read.displayOrder, 7);

    // Keys written only when they differ from what reading an absent key gives: a colour without alpha is
    // no background, however its channels were left.
    Edit::Scene plain(3, 0);
    // An empty name gives no "name=" line. Read back, the key is absent and the reading scene
    // takes the default name for its own id, 2, rather than for the id 3 of the scene that was
    // saved.
    plain.name.clear();
    plain.background = {1.0f, 0.5f, 0.25f, 0.0f};
    Edit::IniTextWriter plainOut(nullptr);
    plainOut.header("scene.1");
    Edit::SceneIniSection::saveIniSection(plain, plainOut, 3);
    for (const char* key : {"name=", "video.background=", "output.width=", "output.height=", "output.audio=",
                            "output.file=", "display.layer.height="}) {
        // The line break in front ties the search to the start of a line. Without it a key could
        // be found as the tail of a longer one.
        EXPECT_EQ(plainOut.text().find(std::string("\r\n") + key), std::string::npos) << key;
    }
    System::IniFile plainDocument;
    plainDocument.loadMemory(plainOut.text());
    // The same scene is read into a second time on purpose. It still holds a background, a muted
    // output and a name from the first reading, and all three must be reset by the absent keys,
    // not carried over.
    Edit::SceneIniSection::loadIniSection(read, plainDocument.getSection("scene.1"));
    EXPECT_EQ(read.background, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(read.outputAudio, 1);
    EXPECT_EQ(read.name, Edit::Scene::getDefaultName(2));

    // The zoom is held between 20 and 100000: 5 is raised to 20, 500000 is lowered to 100000 and
    // 777 passes. A value outside is moved to the nearer bound instead of falling back to a
    // default.
    for (const auto& [zoom, expected] : {std::pair{5, 20}, {500000, 100000}, {777, 777}}) {
        System::IniFile zoomed;
        zoomed.loadMemory("[s]\nvideo.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\ndisplay.zoom=" +
                          std::to_string(zoom) + "\n");
        Edit::SceneIniSection::loadIniSection(read, zoomed.getSection("s"));
        EXPECT_EQ(read.frameZoom.zoom, expected);
    }
    // A camera in its default state has the empty text as its form.
    EXPECT_EQ(Edit::SceneIniSection::formatCameraState(Edit::Scene(0, 0).camera), "");
    auto camera = read.camera;
    // The field count is checked before anything is stored, so five or seven numbers change
    // nothing. With exactly six, fields are stored one after the other, and a bad one stops the
    // reading but does not undo those before it. The return value is true only when all six were
    // taken, so a false result does not promise an unchanged camera.
    EXPECT_FALSE(Edit::SceneIniSection::parseCameraState(camera, "1,2,3,4,5"));
    EXPECT_FALSE(Edit::SceneIniSection::parseCameraState(camera, "1,2,3,4,5,6,7"));
    EXPECT_EQ(camera, read.camera) << "another count of fields leaves the camera";
    // Six fields are taken in order up to the first that is not a finite number.
    EXPECT_FALSE(Edit::SceneIniSection::parseCameraState(camera, "1,2,x,4,5,6"));
    auto expected = read.camera;
    expected[0] = 1, expected[1] = 2;
    EXPECT_EQ(camera, expected) << "only the eye's x and y are taken";
    EXPECT_FALSE(Edit::SceneIniSection::parseCameraState(camera, "7,8,9,10,11,nan"));
    // Fields 4 and 5 of the text land in elements 4 and 5, as element 3 is passed over; the sixth
    // field would go to element 6. The 2 that the earlier partial reading left in element 1 is
    // replaced by 8.
    expected[0] = 7, expected[1] = 8, expected[2] = 9, expected[4] = 10, expected[5] = 11;
    EXPECT_EQ(camera, expected) << "a NaN target is not taken";
    EXPECT_TRUE(Edit::SceneIniSection::parseCameraState(camera, "1,2,3,4,5,6"));
}

TEST_F(ProjectFileTest, SceneValuesOutOfRangeFallBackWithAWarningNamingFileAndLine) {
    // The bad value comes first; a key read twice keeps its first value. A required key falls back to
    // the value the scene had (its project default).
    const Edit::Scene fresh(1, 0);
    // Each row names one line, the field it feeds and the value that must remain. Required video
    // keys keep what the scene had, taken from a fresh scene built with the same arguments, and
    // optional keys get their fixed default. The frame rate is judged as a quotient: 4001 / 4 is
    // 1000.25 and passes the limit of 1000, while 16384 is the largest width that is still taken.
    const struct {
        const char* line;
        std::int32_t Edit::Scene::*member;
        std::int32_t expected;
    } cases[] = {
        {"video.width=0", &Edit::Scene::width, fresh.width},
        {"video.width=16385", &Edit::Scene::width, fresh.width},
        {"video.height=-4", &Edit::Scene::height, fresh.height},
        {"video.rate=0", &Edit::Scene::videoRate, fresh.videoRate},
        {"video.scale=0", &Edit::Scene::videoScale, fresh.videoScale},
        {"audio.rate=0", &Edit::Scene::audioRate, 48000},
        {"output.width=20000", &Edit::Scene::outputWidth, 0},
        {"cursor.layer=-2", &Edit::Scene::cursorLayer, 0},
        {"display.tempo.beat=-1", &Edit::Scene::tempoBeat, 4},
        // A row the timeline could not place: its pixel rows would pass the int limit.
        {"display.layer.height=2147483647", &Edit::Scene::layerHeight, 0},
        // The scene dialog's bounds: 1 .. 3072000 Hz, 0.001 .. 1000 frames per second (the scale is 4).
        {"audio.rate=2147483647", &Edit::Scene::audioRate, 48000},
        {"audio.rate=3072001", &Edit::Scene::audioRate, 48000},
        {"video.rate=4001", &Edit::Scene::videoRate, fresh.videoRate},
        {"video.width=16384", &Edit::Scene::width, 16384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string body = std::string("[scene]\n") + c.line + "\n";
        for (const char* line : {"video.width=1111", "video.height=2222", "video.rate=33", "video.scale=4"}) {
            const std::string_view key(line, std::string_view(line).find('='));
            if (!std::string_view(c.line).starts_with(key)) body += std::string(line) + "\n";
        }
        const bool valid = std::string(c.line) == "video.width=16384";
        const auto path = dir.write("bad.scene", body);
        Edit::Scene scene(1, 0);
        ::Test::LogCapture log;
        Edit::SceneFile::loadSceneFile(wide(path), scene);
        EXPECT_EQ(scene.*c.member, c.expected);
        const auto warnings = log.ofType("WARN");
        if (valid) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].message.find("bad.scene(line 2)"), std::string::npos) << warnings[0].message;
        // The box says which value was not taken.
        const auto errors = log.ofType("ERROR");
        ASSERT_EQ(errors.size(), 1u);
        // Comparing the position with 0 makes this a prefix check. The error box is observed
        // through its log entry, which starts with "show error dialog." followed by the text
        // shown.
        EXPECT_EQ(errors[0].message.find("show error dialog.\n値が不正です\n\nfile="), 0u) << errors[0].message;
        EXPECT_NE(errors[0].message.find("bad.scene(line 2)"), std::string::npos) << errors[0].message;
    }
    {
        // The values the dialog takes at its bounds load without a word.
        const auto path = dir.write("edge.scene",
                                    "[scene]\nvideo.width=1\nvideo.height=1\nvideo.rate=1000\nvideo.scale=1\n"
                                    "audio.rate=3072000\n");
        // The rate here is 1000 / 1, exactly the upper limit, and the picture is one pixel by one
        // pixel, the lower limit of both sizes.
        Edit::Scene scene(1, 0);
        ::Test::LogCapture log;
        Edit::SceneFile::loadSceneFile(wide(path), scene);
        EXPECT_EQ(scene.videoRate, 1000);
        EXPECT_EQ(scene.audioRate, 3072000);
        EXPECT_TRUE(log.ofType("WARN").empty());
        EXPECT_TRUE(log.ofType("ERROR").empty());
    }
    Edit::Scene scene(1, 0);
    const auto path = dir.write("nan.scene",
                                "[scene]\nvideo.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n"
                                "display.grid.step=0\ndisplay.tempo.bpm=inf\n");
    Edit::SceneFile::loadSceneFile(wide(path), scene);
    // A grid step of 0 falls back to its default of 200. An infinite tempo is not treated as a
    // very large one: it goes to the default of 120 and not to the upper bound of 1000, which a
    // finite 1e9 is clamped to in the tempo test below.
    EXPECT_EQ(scene.gridStep, 200.0f);
    EXPECT_EQ(scene.tempoBpm, 120.0f);
}

// A scene block is read key by key in its written order: the first missing required key or ill-formed value
// ends the reading with the reader's message naming the section and key, and what was read before it is
// already in the scene while what follows is not. An empty value is no error: it reads as an absent key.
TEST_F(ProjectFileTest, ASceneBlockStopsAtItsFirstMissingOrIllFormedValue) {
    // The first two rows leave out a required key; the others hold all four and spoil one optional
    // key. Each message names the type that was expected, so the rows also fix which conversion
    // belongs to which key.
    const struct {
        const char* lines;
        const char* message;
        const char* key;
    } cases[] = {
        {"video.width=640\nvideo.rate=25\nvideo.scale=1\n", "ini file parameter undefined.", "video.height"},
        {"video.width=640\nvideo.height=480\nvideo.rate=25\n", "ini file parameter undefined.", "video.scale"},
        {"video.width=640\nvideo.height=480\nvideo.rate=25\nvideo.scale=1\nvideo.background=red\n",
         "ini file parameter invalid format(RGB).", "video.background"},
        {"video.width=640\nvideo.height=480\nvideo.rate=25\nvideo.scale=1\naudio.rate=k4\n",
         "ini file parameter invalid format(int).", "audio.rate"},
        {"video.width=640\nvideo.height=480\nvideo.rate=25\nvideo.scale=1\ndisplay.zoom=wide\n",
         "ini file parameter invalid format(int).", "display.zoom"},
        {"video.width=640\nvideo.height=480\nvideo.rate=25\nvideo.scale=1\ndisplay.tempo.bpm=fast\n",
         "ini file parameter invalid format(float).", "display.tempo.bpm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The tempo beat follows every key above in the block; its value is never reached.
        const auto path =
            dir.write("stop.scene", std::string("[scene]\nname=kept\n") + c.lines + "display.tempo.beat=7\n");
        // The name and width set here must both be gone afterwards, replaced by "kept" and 640,
        // which shows that values are stored as they are read. A caller that needs the old scene
        // after a failure therefore has to load into a scene it can throw away.
        Edit::Scene scene(3, 0);
        scene.name = L"before";
        scene.width = 100;
        try {
            Edit::SceneFile::loadSceneFile(wide(path), scene);
            ADD_FAILURE() << "the block was taken";
        } catch (const std::exception& error) {
            const std::string text = error.what();
            EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
            EXPECT_NE(text.find(std::string("section=scene key=") + c.key), std::string::npos) << text;
        }
        EXPECT_EQ(scene.name, L"kept");
        EXPECT_EQ(scene.width, 640);
        // The file says 7 and the constructor gives 4, so a 7 here would mean that the reading
        // went on after the error.
        EXPECT_EQ(scene.tempoBeat, 4);
    }

    const auto path = dir.write("empty.scene",
                                "[scene]\nname=\nvideo.width=640\nvideo.height=480\nvideo.rate=25\nvideo.scale=1\n"
                                "video.background=\naudio.rate=\noutput.audio=\ndisplay.zoom=\ndisplay.order=\n"
                                "display.grid.x=\ndisplay.tempo.bpm=\ndisplay.tempo.beat=\n");
    Edit::Scene scene(3, 0);
    // Each setting starts away from its default, so that a value found afterwards must come from
    // the empty key. The zoom is the exception among them: like an absent key, an empty one leaves
    // it at 4000. The display order falls back to the scene's id, 3.
    scene.frameZoom.zoom = 4000;
    scene.audioRate = 8000;
    scene.outputAudio = 0;
    scene.background = {1.0f, 1.0f, 1.0f, 1.0f};
    scene.tempoBeat = 9;
    ::Test::LogCapture log;
    EXPECT_EQ(Edit::SceneFile::loadSceneFile(wide(path), scene), 0u);
    EXPECT_TRUE(log.ofType("WARN").empty());
    EXPECT_EQ(scene.name, Edit::Scene::getDefaultName(3));
    EXPECT_EQ(scene.background, (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(scene.audioRate, 48000);
    EXPECT_EQ(scene.outputAudio, 1);
    EXPECT_EQ(scene.frameZoom.zoom, 4000);
    EXPECT_EQ(scene.displayOrder, 3);
    EXPECT_EQ(scene.gridX, (std::vector<std::int32_t>{16, -16}));
    EXPECT_EQ(scene.tempoBpm, 120.0f);
    EXPECT_EQ(scene.tempoBeat, 4);
}

TEST_F(ProjectFileTest, ATempoOutsideTheGridDialogsRangeIsClampedIntoItWithAWarning) {
    // The tempo is handled unlike most settings in the range test above: a finite value outside
    // 1..1000 is moved to the nearer bound instead of being replaced by the default, so 0.25 gives
    // 1 and not 120. The bounds themselves are inside the range and raise no warning.
    const struct {
        const char* value;
        float expected;
        bool warned;
    } cases[] = {
        {"1e9", 1000.0f, true},   {"1000.5", 1000.0f, true}, {"0.25", 1.0f, true},   {"-3", 1.0f, true},
        {"1000", 1000.0f, false}, {"1", 1.0f, false},        {"97.5", 97.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto path = dir.write("tempo.scene", std::string("[scene]\nvideo.width=1\nvideo.height=1\nvideo.rate=1\n"
                                                               "video.scale=1\ndisplay.tempo.bpm=") +
                                                       c.value + "\n");
        Edit::Scene scene(1, 0);
        ::Test::LogCapture log;
        Edit::SceneFile::loadSceneFile(wide(path), scene);
        EXPECT_EQ(scene.tempoBpm, c.expected);
        EXPECT_EQ(log.ofType("WARN").size(), c.warned ? 1u : 0u);
    }
}

TEST_F(ProjectFileTest, AGridWithoutBarsSavesAndOpensAgainWithoutAWord) {
    // The grid dialog takes 0 beats per bar for a timeline that draws no bars.
    Edit::Project project;
    // A count of 0 is inside the allowed range, whereas -1 in the range test above is refused. It
    // must also be written out in full: an omitted key would read back as the default of 4, and
    // the bars would return.
    scene(project, 0).tempoBeat = 0;
    const std::string text = save(project);
    EXPECT_NE(text.find("display.tempo.beat=0\r\n"), std::string::npos);
    Edit::Project read;
    ::Test::LogCapture log;
    ASSERT_EQ(ProjectFile::loadFile(read, wide(dir.file("p.mbp2"))), 0u);
    ASSERT_TRUE(read.findScene(0));
    EXPECT_EQ(read.findScene(0)->tempoBeat, 0);
    EXPECT_TRUE(log.ofType("WARN").empty());
    EXPECT_TRUE(log.ofType("ERROR").empty());
}

// ---- project files -------------------------------------------------------------------------------------

TEST_F(ProjectFileTest, EmptyProjectIsProjectAndOneSceneSection) {
    Edit::Project project;
    // The "file=" line comes from this field and not from the path the project is saved to, which
    // is a file in the temporary folder. The backslashes are written unchanged and turn into "/"
    // only when the file is read.
    project.path = L"C:\\作品\\a.mbp2";
    scene(project, 0).ensureLayer(3);  // default layers give no section
    const std::string text = save(project);
    // Searching backwards from position 0 can match only at the start, so this pins the first
    // lines of the file, with their order and line ends, and leaves the rest of the scene block
    // open.
    EXPECT_EQ(text.rfind("[project]\r\nversion=2003800\r\nfile=C:\\作品\\a.mbp2\r\ndisplay.scene=0\r\n"
                         "preview.scene=0\r\n[scene.0]\r\nscene=0\r\n",
                         0),
              0u);
    EXPECT_EQ(text.find("[layer."), std::string::npos);
    EXPECT_EQ(text.find("[0]"), std::string::npos);
    EXPECT_EQ(text.find("[plugin."), std::string::npos);

    Edit::Project read;
    EXPECT_EQ(ProjectFile::loadFile(read, wide(dir.file("p.mbp2"))), 0u);
    EXPECT_EQ(read.path, L"C:/作品/a.mbp2");  // expanded: the path functions write "/"
    EXPECT_EQ(read.scenes.size(), 1u);
}

TEST_F(ProjectFileTest, SavedProjectReadsBackAndSavesToTheSameBytes) {
    Edit::Project project;
    project.path = L"/work/p.mbp2";
    Edit::Scene& root = scene(project, 0);
    Edit::Scene& second = scene(project, 4);
    Edit::Scene& third = scene(project, 2);
    root.displayOrder = 0;
    second.displayOrder = 1;
    third.displayOrder = 2;
    second.name = L"二番";
    project.displaySceneId = 4;
    project.previewSceneId = 2;
    auto a = figure(root, 0, 0, 99);
    auto b = figure(root, 0, 100, 199);
    b->setEffectByName(L"ぼかし");
    b->insertSection(150, nullptr);
    EditTest::setPoints(*EditTest::as(b->effects[0]).x, L"直線移動", {1.0, 2.5, 4.0});
    auto c = figure(second, 3, 10, 20);
    auto group = std::make_shared<Edit::Group>();
    a->joinGroup(group);
    // The two grouped objects lie in different scenes. Group numbers must therefore hold for the
    // whole file and not restart in each scene, or the pair would come apart; the check after
    // reading compares the two group pointers.
    c->joinGroup(group);
    second.setFocusObjectValue(c);
    root.findLayerLane(0)->layer->name = L"背景";
    second.ensureLayer(6);
    second.findLayerLane(6)->layer->hide = 1;  // above the last used layer: kept all the same
    for (auto* s : {&root, &second, &third}) s->updateLayerLanes();
    // Plug-ins and their keys are added out of order and one plug-in gets no key at all. The
    // writer sorts both levels, as the keys sit in an unordered map whose own order could change
    // from run to run and break the comparison of bytes. The entry without keys gets no section,
    // so two plug-ins are left after reading.
    project.pluginData["zz"]["k"] = "v";
    project.pluginData["aa"]["b"] = "2";
    project.pluginData["aa"]["a"] = "1";
    project.pluginData["empty"];

    const std::string first = save(project, "first.mbp2");
    Edit::Project read;
    ASSERT_EQ(ProjectFile::loadFile(read, wide(dir.file("first.mbp2"))), 0u);
    // Saving under another name must still give the same bytes, which works because the "file="
    // line holds project.path. That path is written with "/" from the start, so the expansion done
    // by the reader does not alter it. A byte comparison also covers fields that have no check of
    // their own below.
    EXPECT_EQ(save(read, "second.mbp2"), first);

    // Compares the live objects, not the text of the file. A setting dropped by both the writer
    // and the reader would pass the byte comparison above, but would show here if the serialized
    // form holds it.
    EXPECT_EQ(withoutIds(EditTest::serialize(*read.findScene(0))), withoutIds(EditTest::serialize(root)));
    const auto readSecond = read.findScene(4);
    ASSERT_TRUE(readSecond && read.findScene(2));
    EXPECT_EQ(readSecond->displayOrder, 1);
    EXPECT_EQ(read.findScene(2)->displayOrder, 2);
    EXPECT_EQ(readSecond->name, L"二番");
    EXPECT_EQ(readSecond->getLayerLane(6).layer->hide, 1);
    ASSERT_TRUE(readSecond->getFocusObject());
    EXPECT_EQ(readSecond->getFocusObject()->group, read.findScene(0)->getLayerLane(0).objects[0]->group);
    EXPECT_EQ(read.displaySceneId, 4u);
    EXPECT_EQ(read.pluginData.size(), 2u);
    EXPECT_EQ(read.pluginData["aa"]["a"], "1");
    EXPECT_NE(first.find("[plugin.0]\r\nplugin.name=aa\r\na=1\r\nb=2\r\n[plugin.1]\r\nplugin.name=zz\r\nk=v\r\n"),
              std::string::npos);
}

TEST_F(ProjectFileTest, DisplayOrderIsRenumberedFromZero) {
    Edit::Project project;
    scene(project, 0).displayOrder = 0;
    scene(project, 3).displayOrder = 9;
    scene(project, 8).displayOrder = 5;
    save(project);
    Edit::Project read;
    ProjectFile::loadFile(read, wide(dir.file("p.mbp2")));
    std::vector<std::pair<std::uint32_t, std::int32_t>> orders;
    for (const auto& s : read.getSceneList()) orders.emplace_back(s->id, s->displayOrder);
    // Orders 0, 9 and 5 are closed up to 0, 2 and 1 while keeping their sequence, so scene 8 now
    // comes before scene 3. The list itself is returned by display order, not by id.
    EXPECT_EQ(orders, (std::vector<std::pair<std::uint32_t, std::int32_t>>{{0, 0}, {8, 1}, {3, 2}}));
}

TEST_F(ProjectFileTest, ReadingFollowsTheNumberedSectionsAndSkipsBrokenObjects) {
    // There is no plugin.3: the plug-in sections end there, and Q's is not read.
    const auto path =
        dir.write("p.mbp2",
                  "[project]\nfile=x\n"
                  "[scene.0]\nscene=0\nvideo.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n"
                  "[scene.1]\nscene=1\nvideo.width=2\nvideo.height=2\nvideo.rate=1\nvideo.scale=1\n"
                  "[scene.3]\nscene=3\nvideo.width=3\nvideo.height=3\nvideo.rate=1\nvideo.scale=1\n"
                  "[layer.0]\nlayer=-1\nname=skipped\n[layer.1]\nlayer=2\nscene=1\nname=kept\n"
                  "[0]\nlayer=0\nframe=0,9\nscene=3\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=標準描画\n"
                  "[1]\nlayer=0\nframe=9\n"
                  "[2]\nlayer=0\nframe=0,9\n[2.0]\neffect.name=図形\n[2.1]\neffect.name=標準描画\n"
                  "[plugin.0]\nplugin.name=P\na=1\n[plugin.1]\nplugin.name=\nz=0\n[plugin.2]\nplugin.name=P\na=2\nb=3\n"
                  "[plugin.4]\nplugin.name=Q\nq=1\n");
    Edit::Project project;
    ::Test::LogCapture log;
    // One object is lost: [1], whose frame list holds a single number. The layer section with
    // layer=-1 is skipped as well, but only warned about, and does not enter the returned count.
    EXPECT_EQ(ProjectFile::loadFile(project, wide(path), false), 1u);
    ASSERT_EQ(project.scenes.size(), 3u);
    EXPECT_EQ(project.findScene(1)->width, 2);
    // There is no [scene.2], so [scene.3] with its width of 3 is never read. Scene 3 exists all
    // the same, because object [0] names it and the reader creates it with default settings.
    EXPECT_EQ(project.findScene(3)->width, Edit::Scene(3, 0).width);
    EXPECT_EQ(project.findScene(3)->getLayerLane(0).objects.size(), 1u);
    EXPECT_EQ(project.findScene(1)->getLayerLane(2).layer->name, L"kept");
    // Object [2] has no scene key and so belongs to scene 0. It is read although the object before
    // it failed.
    EXPECT_EQ(project.findScene(0)->getLayerLane(0).objects.size(), 1u);
    EXPECT_EQ(project.pluginData.size(), 1u);
    // An empty plugin.name skips that section without ending the row, so plugin.2 is still
    // reached. It names P again, and its a=2 wins over the earlier a=1.
    EXPECT_EQ(project.pluginData["P"], (std::unordered_map<std::string, std::string>{{"a", "2"}, {"b", "3"}}));
    bool warned = false;
    std::string dropped;
    for (const auto& entry : log.ofType("WARN")) {
        warned = warned || entry.message.find("p.mbp2(line 22)") != std::string::npos;
        if (entry.message.find("is not loaded") != std::string::npos) dropped += entry.message + "\n";
    }
    EXPECT_TRUE(warned) << "the skipped layer section is named";
    // The object left out is named with its reason and its file.
    EXPECT_EQ(dropped.rfind("object [1] is not loaded (not enough frame number list.", 0), 0u) << dropped;
    EXPECT_TRUE(dropped.ends_with(") : file=" + path.string() + "\n")) << dropped;
}

// The bound the readers keep is the timeline's own: what stands on the last allowed layer, object and
// layer settings, opens again; a section past it in a file costs that section only.
TEST_F(ProjectFileTest, TheLastAllowedLayerSavesAndOpensAgainAndOnePastItIsSkipped) {
    constexpr std::int32_t kLast = Edit::LayerObjectManager::kMaxLayer;
    Edit::Project project;
    Edit::Scene& root = scene(project, 0);
    // The bottom object is created first but is written second, since objects are saved layer by
    // layer. In the file it is therefore section [1], which the search further down relies on.
    figure(root, kLast, 10, 19);
    figure(root, 0, 0, 9);
    root.ensureLayer(kLast);
    root.findLayerLane(kLast)->layer->name = L"bottom";
    root.updateLayerLanes();
    // Nothing in the model goes past it.
    EXPECT_THROW(figure(root, kLast + 1, 0, 9), std::exception);
    // A move that throws must leave the object where it was, which the next line checks. Layers
    // count from 0, so the highest allowed number gives one lane more than its value.
    EXPECT_THROW(root.setObjectLayer(root.getLayerLane(0).objects.at(0), kLast + 1), std::exception);
    EXPECT_EQ(root.getLayerLane(0).objects.at(0)->layer, 0);
    root.updateLayerLanes();
    EXPECT_EQ(root.getLaneCount(), kLast + 1);

    const std::string text = save(project);
    Edit::Project read;
    ASSERT_EQ(ProjectFile::loadFile(read, wide(dir.file("p.mbp2"))), 0u);
    const Edit::Scene& back = *read.findScene(0);
    ASSERT_EQ(back.getLayerLane(kLast).objects.size(), 1u);
    EXPECT_EQ(back.getLayerLane(kLast).objects[0]->start, 10);
    EXPECT_EQ(back.getLayerLane(kLast).layer->name, L"bottom");
    EXPECT_EQ(back.getLayerLane(0).objects.size(), 1u);

    // The same file with the bottom object one layer further down: that object is skipped, the rest opens.
    const std::string needle = "layer=" + std::to_string(kLast) + "\r\n";
    // The number of the last layer occurs in two places, in the [layer.N] section with its name
    // and in the object. Starting at the header "[1]" passes the first and hits only the object.
    // Should that header be missing, the inner search gives npos, the outer one then finds nothing
    // either, and the assertion stops the test.
    const std::size_t object = text.find(needle, text.find("\r\n[1]\r\n"));
    ASSERT_NE(object, std::string::npos);
    std::string beyond = text;
    beyond.replace(object, needle.size(), "layer=" + std::to_string(kLast + 1) + "\r\n");
    const auto path = dir.write("beyond.mbp2", beyond);
    Edit::Project past;
    ::Test::LogCapture log;
    EXPECT_EQ(ProjectFile::loadFile(past, wide(path), false), 1u);
    const Edit::Scene& rest = *past.findScene(0);
    EXPECT_EQ(rest.getLayerLane(0).objects.size(), 1u);
    EXPECT_EQ(rest.getLayerLane(kLast).layer->name, L"bottom");
    EXPECT_LE(rest.getLaneCount(), kLast + 1);
}

TEST_F(ProjectFileTest, EveryObjectSectionIsReadWhateverItsNumbering) {
    // Replaces every occurrence and goes on behind the inserted text, so a replacement that
    // contains the searched text cannot loop forever. The text is taken by value, and the saved
    // original stays usable for the other cases.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    // A layer with no lane counts as holding no objects, as getLayerLane is asked only below the
    // lane count. Scene 0 must exist.
    auto objectsIn = [](const Edit::Project& project, std::int32_t layer) {
        const Edit::Scene& root = *project.findScene(0);
        return layer < root.getLaneCount() ? root.getLayerLane(layer).objects.size() : 0u;
    };
    Edit::Project first;
    for (std::int32_t i = 0; i < 4; ++i) figure(scene(first, 0), 0, i * 10, i * 10 + 9);
    scene(first, 0).updateLayerLanes();
    const std::string four = save(first, "four.mbp2");
    Edit::Project firstTwo;
    for (std::int32_t i = 0; i < 2; ++i) figure(scene(firstTwo, 0), 0, i * 10, i * 10 + 9);
    scene(firstTwo, 0).updateLayerLanes();
    const std::string two = save(firstTwo, "two.mbp2");
    // These objects go on layer 1 where the other two projects use layer 0. In the joined file the
    // layer then tells which of the two sources an object came from.
    Edit::Project second;
    for (std::int32_t i = 0; i < 3; ++i) figure(scene(second, 0), 1, i * 10, i * 10 + 9);
    scene(second, 0).updateLayerLanes();
    const std::string three = save(second, "three.mbp2");
    // If the writer stopped producing this exact header, the replacements below would change
    // nothing. The cases would then test an undamaged file, so the assertion ends the test
    // instead.
    ASSERT_NE(four.find("[1]\r\n"), std::string::npos);

    const struct {
        const char* what;
        std::string text;
        std::size_t onLayer0, onLayer1, failed;
    } cases[] = {
        // Object 1 with its effects renumbered 9: all four load.
        {"renumbered", replaced(replaced(four, "[1]\r\n", "[9]\r\n"), "[1.", "[9."), 4, 0, 0},
        // One flipped bit in the header alone: [9] has no effects and [1.m] no object; the objects after
        // it still load.
        {"flipped header", replaced(four, "[1]\r\n", "[9]\r\n"), 3, 0, 2},
        // The headers of objects 0 and 2 damaged: 1 and 3 load.
        {"gaps", replaced(replaced(four, "[0]\r\n", "[x0]\r\n"), "[2]\r\n", "[x2]\r\n"), 2, 0, 2},
        // Two project files joined: the second file's objects 0 and 1 have the numbers of the first's and
        // are lost; its object 2 loads.
        {"concatenated", two + three, 2, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir.write("read.mbp2", c.text);
        Edit::Project project;
        ::Test::LogCapture log;
        // The count covers both kinds of loss: an object section that fails, and a set of effect
        // sections left without their object. In the "flipped header" case [9] counts once, and
        // the orphaned [1.0] and [1.1] count once together, which gives 2.
        EXPECT_EQ(ProjectFile::loadFile(project, wide(path), true), c.failed);
        EXPECT_EQ(objectsIn(project, 0), c.onLayer0);
        EXPECT_EQ(objectsIn(project, 1), c.onLayer1);
        std::size_t boxes = 0;
        // Only boxes with this text are counted, about objects that failed to load. A damaged or
        // joined file may raise a box on another matter, and that must not disturb the count.
        // However many objects fail, there is one box.
        for (const auto& entry : log.ofType("ERROR"))
            if (entry.message.find("一部のオブジェクトの読み込みに失敗しました") != std::string::npos) ++boxes;
        EXPECT_EQ(boxes, c.failed ? 1u : 0u);
    }
}

TEST_F(ProjectFileTest, AProjectBeyondTheSceneDialogsBoundsOpensWithTheDefaultsAndOneBoxNamingThem) {
    const auto path = dir.write("p.mbp2",
                                "[project]\nfile=x\n"
                                "[scene.0]\nscene=0\nvideo.width=64\nvideo.height=64\nvideo.rate=30\nvideo.scale=1\n"
                                "audio.rate=2147483647\n"
                                "[scene.1]\nscene=1\nvideo.width=64\nvideo.height=64\nvideo.rate=1\n"
                                "video.scale=100000\naudio.rate=44100\n");
    Edit::Project project;
    ::Test::LogCapture log;
    ProjectFile::loadFile(project, wide(path));
    EXPECT_EQ(project.findScene(0)->audioRate, 48000);
    EXPECT_EQ(project.findScene(1)->audioRate, 44100);
    const Edit::Scene fresh(1, 0);
    // The rate 1 / 100000 is 0.00001 frames per second, below the limit of 0.001. Rate and scale
    // fall back together although each number could be valid alone: putting the default beside the
    // remaining half would make a frame rate that neither the file nor the default had.
    EXPECT_EQ(project.findScene(1)->videoRate, fresh.videoRate);
    EXPECT_EQ(project.findScene(1)->videoScale, fresh.videoScale);
    const auto errors = log.ofType("ERROR");
    // The two refused values stand in different scenes and are still gathered into one box for the
    // whole file. The rate is reported as the quotient it was judged by, with the allowed range
    // beside it.
    ASSERT_EQ(errors.size(), 1u);
    const std::string& box = errors[0].message;
    EXPECT_NE(box.find("値が不正です"), std::string::npos);
    EXPECT_NE(box.find("key=audio.rate value=2147483647 (1 - 3072000)"), std::string::npos) << box;
    EXPECT_NE(box.find("key=video.rate value=1/100000 (0.001 - 1000)"), std::string::npos) << box;
}

TEST_F(ProjectFileTest, BadLinesAndDuplicateKeysAreLoggedWithTheFile) {
    // The three blank lines in the scene file push its plug-in section down, so the faulty lines
    // are 11 and 12 in both files and one expected list serves both. The blank lines themselves
    // must not be reported as illegal.
    const struct {
        const char* name;
        std::string text;
        bool scene;
    } cases[] = {
        {"dup.mbp2",
         "[project]\nfile=x\n"
         "[scene.0]\nscene=0\nvideo.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n"
         "[plugin.0]\nplugin.name=P\njunk line\nplugin.name=Q\n",
         false},
        {"dup.scene",
         "[scene]\nvideo.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n"
         "\n\n\n[plugin.0]\nplugin.name=P\njunk line\nplugin.name=Q\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, c.text).string();
        ::Test::LogCapture log;
        Edit::Project project;
        Edit::Scene scene(1, 0);
        if (c.scene)
            Edit::SceneFile::loadSceneFile(wide(path), scene);
        else
            ProjectFile::loadFile(project, wide(path));
        std::vector<std::pair<std::string, std::string>> warnings;
        for (const auto& entry : log.ofType("WARN")) warnings.emplace_back(entry.place, entry.message);
        // Place and message are compared in full and in order, and the list must hold nothing
        // else. Both loaders go through the same IniFile function, which explains the identical
        // place. The duplicate names its section and key, while the junk line has only a line
        // number to go by.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"System::IniFile::loadFile", "ini file line illegal format. file=" + path + "(line 11)"},
            {"System::IniFile::loadFile",
             "ini file parameter duplicate key? file=" + path + "(line 12) section=plugin.0 key=plugin.name"},
        };
        EXPECT_EQ(warnings, expected);
        if (!c.scene) {
            EXPECT_EQ(project.pluginData.count("P"), 1u) << "the first value stays";
        }
    }
}

// Text in another encoding (Shift-JIS saved by a text editor) or cut off inside a character reads with
// replaced characters; the user is told once, with the first such value's place, before a save writes the
// replacements over the file. Plug-in data is the plug-ins' own bytes and raises nothing.
TEST_F(ProjectFileTest, TextThatIsNotUtf8IsReadAndReportedOnceWithItsPlace) {
    const std::string video = "video.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n";
    const std::string sjisName = "\x83\x65\x83\x58\x83\x67";  // "テスト" in Shift-JIS
    const struct {
        const char* name;
        std::string text;
        const char* where;  // empty: no box
    } cases[] = {
        {"sjis.mbp2",
         "[project]\nfile=x\n[scene.0]\nscene=0\n" + video + "name=" + sjisName +
             "\n[layer.0]\nlayer=0\nname=" + sjisName + "\n",
         "(line 9) section=scene.0 key=name"},
        {"sjis.scene", "[scene]\n" + video + "name=" + sjisName + "\n", "(line 6) section=scene key=name"},
        {"cut.mbp2", "[project]\n[scene.0]\nscene=0\n" + video + "name=\xE4\xBD", "(line 8) section=scene.0 key=name"},
        {"plugin.mbp2", "[project]\n[scene.0]\nscene=0\n" + video + "[plugin.0]\nplugin.name=P\nk=" + sjisName + "\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, c.text).string();
        ::Test::LogCapture log;
        Edit::Project project;
        Edit::Scene scene(1, 0);
        if (std::string_view(c.name).ends_with(".scene")) {
            Edit::SceneFile::loadSceneFile(wide(path), scene);
        } else {
            ProjectFile::loadFile(project, wide(path));
            ASSERT_TRUE(project.findScene(0));
        }
        std::vector<std::string> boxes;
        for (const auto& entry : log.ofType("ERROR"))
            if (entry.message.find("値が不正です") != std::string::npos) boxes.push_back(entry.message);
        if (!*c.where) {
            EXPECT_TRUE(boxes.empty());
            // Plug-in values are kept as bytes and never converted to wide text, so the same
            // sequence that is reported in a scene name passes here unchanged and without a box.
            EXPECT_EQ(project.pluginData["P"]["k"], sjisName) << "kept as the plug-in gave it";
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("file=" + path + c.where), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find("text is not UTF-8"), std::string::npos) << boxes[0];
        // For a scene file the project was never filled and the name sits in the separate scene.
        // U+FFFD is the replacement character that stands in for bytes which are not valid UTF-8.
        const std::wstring name = project.scenes.empty() ? scene.name : project.findScene(0)->name;
        EXPECT_NE(name.find(L'\uFFFD'), std::wstring::npos) << "the scene is still read";
    }
    // Both names of the first file are counted in its one box.
    ::Test::LogCapture log;
    Edit::Project project;
    // The file is still in the folder from the loop above. Its scene name and its layer name are
    // both spoiled, which gives one box whose text counts two values and shows the place of the
    // first.
    ProjectFile::loadFile(project, wide(dir.file("sjis.mbp2")));
    EXPECT_EQ(log.count("ERROR"), 1u);
    EXPECT_NE(log.ofType("ERROR")[0].message.find("(2 values)"), std::string::npos);
}

TEST_F(ProjectFileTest, OverlappingObjectsAreKeptOnTheFirstFreeLayer) {
    const auto path = dir.write("o.mbp2",
                                "[project]\n"
                                "[0]\nlayer=0\nframe=0,50\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=標準描画\n"
                                "[1]\nlayer=0\nframe=40,60\n[1.0]\neffect.name=図形\n[1.1]\neffect.name=標準描画\n"
                                "[2]\nlayer=1\nframe=55,70\n[2.0]\neffect.name=図形\n[2.1]\neffect.name=標準描画\n"
                                "[3]\nlayer=0\nframe=51,52\n[3.0]\neffect.name=図形\n[3.1]\neffect.name=標準描画\n");
    Edit::Project project;
    ::Test::LogCapture log;
    ProjectFile::loadFile(project, wide(path));
    const Edit::Scene& root = *project.findScene(0);
    // Objects 0 and 3, at 0..50 and 51..52, touch but do not overlap, so both stay on layer 0.
    // Object 1 at 40..60 is the one that has to move.
    ASSERT_EQ(root.getLayerLane(0).objects.size(), 2u);
    // Object 3 would also have collided with object 1, and it comes later in the file. That it
    // keeps its layer shows that a displaced object takes no room on its old layer. The same goes
    // for object 2 on layer 1: object 1 did not settle there first, though that layer was free
    // when it was read.
    EXPECT_EQ(root.getLayerLane(0).objects[1]->start, 51);
    EXPECT_EQ(root.getLayerLane(1).objects.size(), 1u);
    ASSERT_EQ(root.getLayerLane(2).objects.size(), 1u);  // layer 1 is taken at 55..60
    EXPECT_EQ(root.getLayerLane(2).objects[0]->start, 40);
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("object [1]"), std::string::npos) << warnings[0].message;
    EXPECT_NE(warnings[0].message.find("o.mbp2"), std::string::npos);
}

TEST_F(ProjectFileTest, FilesThatCannotBeReadLeaveTheProjectAsItWas) {
    std::filesystem::create_directories(dir.path() / "folder");
    // The rows fail at different depths: there is no file, the path is a folder, the content is no
    // ini text, a scene lacks its number or has a width that is no number, a layer section lacks
    // its layer key, or a project value is no number. A missing layer key ends the whole reading,
    // whereas an invalid number such as layer=-1 skips only that section.
    const struct {
        const char* name;
        const char* content;  // null: not written
    } cases[] = {
        {"missing.mbp2", nullptr},
        {"folder", nullptr},
        {"binary.mbp2", "\x01\x02garbage\x00\xff"},
        {"noscene.mbp2", "[project]\nfile=a\n[scene.0]\nvideo.width=1\n"},
        {"badwidth.mbp2",
         "[project]\n[scene.0]\nscene=0\nvideo.width=wide\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n"},
        {"badlayer.mbp2", "[project]\n[layer.0]\nname=x\n"},
        {"badorder.mbp2", "[project]\ndisplay.scene=one\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content) dir.write(c.name, c.content);
        // The project is given content first, because an empty one could not show a loss. The
        // first sections of several of these files are readable, so the reader may not store
        // anything into the open project until the whole file has proved good.
        Edit::Project project;
        project.path = L"/keep/me.mbp2";
        scene(project, 0).name = L"keep";
        figure(scene(project, 0), 0, 0, 9);
        EXPECT_THROW(ProjectFile::loadFile(project, wide(dir.file(c.name))), std::exception);
        EXPECT_EQ(project.path, L"/keep/me.mbp2");
        ASSERT_EQ(project.scenes.size(), 1u);
        EXPECT_EQ(project.findScene(0)->name, L"keep");
    }
}

TEST_F(ProjectFileTest, FailedSaveKeepsThePreviousFile) {
    Edit::Project project;
    scene(project, 0);
    const auto path = dir.write("keep.mbp2", "previous");
    // 3 << 20 is 3145728 bytes. The size check after the successful save shows that the whole
    // value reached the file and that the text "previous" was replaced.
    project.pluginData["p"]["k"] = std::string(3 << 20, 'x');  // several blocks
    EXPECT_THROW(ProjectFile::saveFile(project, wide(dir.file("no/such/folder/x.mbp2"))), std::exception);
    EXPECT_EQ(::Test::TempDir::read(path), "previous");
    ProjectFile::saveFile(project, wide(path));
    EXPECT_GT(::Test::TempDir::read(path).size(), 3u << 20);
    // Plug-in keys and values that would read back as something else are not written; nor is a key that
    // would name the plug-in a second time.
    project.pluginData["p"] = {
        {"ok", "1"}, {"a=b", "2"}, {"[x", "3]"}, {"line", "4\r\n[0]"}, {"plugin.name", "forged"}};
    // "plugin.name" is the key the writer itself uses to open a plug-in section. As the only key
    // of q it is left out, and with nothing else to write the section goes too, so no [plugin.1]
    // appears.
    project.pluginData["q"] = {{"plugin.name", "only"}};
    const std::string text = save(project);
    EXPECT_NE(text.find("[plugin.0]\r\nplugin.name=p\r\nok=1\r\n"), std::string::npos);
    // The project has no objects, so the header "[0]" could only come from the plug-in value with
    // the line break.
    EXPECT_EQ(text.find("[0]"), std::string::npos);
    EXPECT_EQ(text.find("[x=3]"), std::string::npos) << "it would read back as a section";
    EXPECT_EQ(text.find("forged"), std::string::npos);
    EXPECT_EQ(text.find("[plugin.1]"), std::string::npos) << "a plug-in with no key of its own gets no section";
}

// Plug-in keys and values are the plug-in's own text: every line that the reader takes back as the same key
// and value is written, whatever characters it holds; only lines that would read back as something else
// (a section header, a comment, another key) are left out.
TEST_F(ProjectFileTest, PlugInKeysComeBackAsTheyWereWritten) {
    // What decides is the finished line "key=value" and not the key alone. The key "[x" is kept
    // with an empty value, because "[x=" does not end in "]", but left out with the value "y]", as
    // "[x=y]" is a header. A key that contains "=" would be cut at the first one, while a value
    // may contain it freely.
    const struct {
        std::string key, value;
        bool kept;
    } cases[] = {
        {"[x]", "3", true},                         // "[x]=3" is no header: it does not end in "]"
        {"[x", "", true},                           // "[x=" neither
        {"x]", "]", true},                          // no "[" at the start
        {" k ", " v ", true},                       // blanks are not trimmed
        {"k", "a=b", true},                         // the first "=" ends the key
        {"k", ";[x]", true},  {"[x", "y]", false},  // "[x=y]" reads as a section header
        {";k", "1", false},                         // a comment
        {"a=b", "1", false},                        // reads as key "a"
        {"", "1", false},     {"k", "1\n[0]", false}, {"k\r", "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key [" + c.key + "] value [" + c.value + "]");
        Edit::Project project;
        scene(project, 0);
        // The second key shows that leaving out one line costs neither the section nor its
        // neighbours.
        project.pluginData["p"] = {{c.key, c.value}, {"other", "kept"}};
        ::Test::LogCapture log;
        save(project);
        Edit::Project read;
        ASSERT_EQ(ProjectFile::loadFile(read, wide(dir.file("p.mbp2"))), 0u);
        ASSERT_EQ(read.scenes.size(), 1u);
        std::unordered_map<std::string, std::string> expected{{"other", "kept"}};
        if (c.kept) expected.emplace(c.key, c.value);
        EXPECT_EQ(read.pluginData["p"], expected);
        // The capture covers the save and the load together. One warning in all therefore means
        // that the writer reported the key and that the reader then found nothing to complain
        // about.
        EXPECT_EQ(log.count("WARN"), c.kept ? 0u : 1u) << "a key left out is logged";
    }
}

// ---- scene files ---------------------------------------------------------------------------------------

TEST_F(ProjectFileTest, SceneFileCarriesItsSceneIdAndLoadsIntoAnyScene) {
    Edit::Scene source(3, 1);
    source.name = L"移す";
    source.width = 320;
    source.gridX = {8};
    figure(source, 1, 0, 9)->name = L"a";
    figure(source, 1, 20, 29);
    source.ensureLayer(1);
    source.findLayerLane(1)->layer->lock = 1;
    source.updateLayerLanes();
    const auto path = wide(dir.file("s.scene"));
    Edit::SceneFile::saveSceneFile(path, source);
    const std::string text = ::Test::TempDir::read(dir.file("s.scene"));
    // The scene id is written into the settings block and repeated in the layer and object
    // sections of a scene other than 0. Unlike in a project file, the "file=" line names the path
    // being written.
    EXPECT_EQ(text.rfind("[scene]\r\nversion=2003800\r\nfile=" + dir.file("s.scene").string() + "\r\nscene=3\r\n", 0),
              0u);
    EXPECT_NE(text.find("[layer.0]\r\nlayer=1\r\nscene=3\r\nlock=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("[1]\r\nlayer=1\r\nscene=3\r\n"), std::string::npos);

    Edit::Scene target(7, 0);
    // The ids in the file are not followed: scene 3 was saved, scene 7 is filled and keeps its id.
    // The "scene=3" lines of the layers and objects must not send them anywhere else than into the
    // target.
    EXPECT_EQ(Edit::SceneFile::loadSceneFile(path, target), 0u);
    EXPECT_EQ(target.id, 7u);
    EXPECT_EQ(target.name, L"移す");
    EXPECT_EQ(target.width, 320);
    EXPECT_EQ(target.gridX, (std::vector<std::int32_t>{8}));
    EXPECT_EQ(withoutIds(EditTest::serialize(target)), withoutIds(EditTest::serialize(source)));

    Edit::Scene root(0, 0);
    figure(root, 0, 0, 9);
    root.updateLayerLanes();
    Edit::SceneFile::saveSceneFile(path, root);
    const std::string rootText = ::Test::TempDir::read(dir.file("s.scene"));
    EXPECT_NE(rootText.find("\r\nscene=0\r\n"), std::string::npos);  // the settings block names its scene
    // The search starts at the first object section, as the settings block before it does hold
    // "scene=0". Objects of scene 0 carry no scene line, and the reader must still put them into
    // the target with id 4.
    EXPECT_EQ(rootText.find("scene=", rootText.find("[0]")), std::string::npos);
    Edit::Scene fromRoot(4, 0);
    EXPECT_EQ(Edit::SceneFile::loadSceneFile(path, fromRoot), 0u);
    EXPECT_EQ(fromRoot.id, 4u);
    EXPECT_EQ(withoutIds(EditTest::serialize(fromRoot)), withoutIds(EditTest::serialize(root)));
}

// Every setting of a scene goes through its own file and comes back, as written, into a scene of another
// id. The display order is read too: placing the scene in the list is left to the load command.
TEST_F(ProjectFileTest, EverySceneSettingSurvivesASceneFile) {
    Edit::Scene source(5, 3);
    source.name = L"Ünïcode シーン";
    source.width = 1280;
    source.height = 720;
    source.videoRate = 30000;
    source.videoScale = 1001;
    // These three channels were chosen so that they fall on whole bytes: 0.2, 0.4 and 0.6 times
    // 255 are 51, 102 and 153. The check after reading compares with those bytes divided by 255,
    // the form in which the reader rebuilds a colour, and not with the literals.
    source.background = {0.2f, 0.4f, 0.6f, 1.0f};
    source.audioRate = 44100;
    source.outputWidth = 640;
    source.outputHeight = 360;
    source.outputAudio = 0;
    source.outputFile = L"/tmp/out ファイル.mp4";
    source.cursorFrame.store(123);
    source.cursorLayer = 4;
    source.previewFrame = 77;
    source.displayFrame = 50;
    source.displayLayer = 2;
    source.layerHeight = 40;
    source.frameZoom.zoom = 2500;
    // Element 3 is not set here and is passed over in the comparison below, as the six written
    // fields cover only the elements 0 to 2 and 4 to 6. The fractions used in this test, such as
    // 1.5, 96.5 and 0.25, are exact in binary and in six decimals, which allows comparing them
    // without a tolerance.
    source.camera[0] = 1.5f;
    source.camera[1] = -2.0f;
    source.camera[2] = -900.0f;
    source.camera[4] = 3.0f;
    source.camera[5] = 4.0f;
    source.camera[6] = 5.0f;
    source.gridX = {8, -8, 100};
    source.gridY = {-1};
    source.gridWidth = 64;
    source.gridHeight = 32;
    source.gridStep = 50.0f;
    source.gridRange = 500.0f;
    source.tempoBpm = 96.5f;
    source.tempoBeat = 3;
    source.tempoOffset = 0.25f;
    const auto path = wide(dir.file("all.scene"));
    Edit::SceneFile::saveSceneFile(path, source);

    ::Test::LogCapture log;
    // The target has another id and another display order than the source. Afterwards the id must
    // still be 9, while the order must be the 3 from the file.
    Edit::Scene read(9, 0);
    ASSERT_EQ(Edit::SceneFile::loadSceneFile(path, read), 0u);
    EXPECT_TRUE(log.ofType("WARN").empty());
    EXPECT_TRUE(log.ofType("ERROR").empty());
    EXPECT_EQ(read.id, 9u);
    EXPECT_EQ(read.name, source.name);
    EXPECT_EQ(read.width, 1280);
    EXPECT_EQ(read.height, 720);
    EXPECT_EQ(read.videoRate, 30000);
    EXPECT_EQ(read.videoScale, 1001);
    EXPECT_EQ(read.background, (std::array<float, 4>{51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1.0f}));
    EXPECT_EQ(read.audioRate, 44100);
    EXPECT_EQ(read.outputWidth, 640);
    EXPECT_EQ(read.outputHeight, 360);
    EXPECT_EQ(read.outputAudio, 0);
    EXPECT_EQ(read.outputFile, source.outputFile);
    EXPECT_EQ(read.getCursorFrame(), 123);
    EXPECT_EQ(read.cursorLayer, 4);
    EXPECT_EQ(read.previewFrame, 77);
    EXPECT_EQ(read.displayFrame, 50);
    EXPECT_EQ(read.displayLayer, 2);
    EXPECT_EQ(read.layerHeight, 40);
    EXPECT_EQ(read.frameZoom.zoom, 2500);
    EXPECT_EQ(read.displayOrder, 3);
    for (const std::size_t i : {0u, 1u, 2u, 4u, 5u, 6u}) {
        EXPECT_EQ(read.camera[i], source.camera[i]) << i;
    }
    EXPECT_EQ(read.gridX, source.gridX);
    EXPECT_EQ(read.gridY, source.gridY);
    EXPECT_EQ(read.gridWidth, 64);
    EXPECT_EQ(read.gridHeight, 32);
    EXPECT_EQ(read.gridStep, 50.0f);
    EXPECT_EQ(read.gridRange, 500.0f);
    EXPECT_EQ(read.tempoBpm, 96.5f);
    EXPECT_EQ(read.tempoBeat, 3);
    EXPECT_EQ(read.tempoOffset, 0.25f);
}

TEST_F(ProjectFileTest, BrokenSceneFiles) {
    Edit::Scene scene(2, 0);
    // The header is there but none of the required video keys, so the whole file is refused before
    // its object matters. The file "none.scene" is never written.
    dir.write("empty.scene", "[scene]\n[0]\nlayer=0\n");
    EXPECT_THROW(Edit::SceneFile::loadSceneFile(wide(dir.file("empty.scene")), scene), std::exception);
    EXPECT_THROW(Edit::SceneFile::loadSceneFile(wide(dir.file("none.scene")), scene), std::exception);
    dir.write("layer.scene",
              "[scene]\nvideo.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n[layer.0]\nname=x\n");
    EXPECT_THROW(Edit::SceneFile::loadSceneFile(wide(dir.file("layer.scene")), scene), std::exception);
    // The three bytes in front are the UTF-8 byte order mark some text editors add. If they were
    // read as part of the first line, the [scene] header would not be recognised. Object 1 has a
    // bad start frame and is the one counted as failed. Object 2 has only an input effect, and the
    // output it needs is added for it, giving two effects.
    dir.write("one.scene",
              "\xEF\xBB\xBF[scene]\nvideo.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n"
              "[0]\nlayer=0\nframe=0,9\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=標準描画\n"
              "[1]\nlayer=0\nframe=x,9\n[2]\nlayer=1\nframe=0,9\nfocus=1\n[2.0]\neffect.name=テキスト\n");
    Edit::Scene loaded(2, 0);
    EXPECT_EQ(Edit::SceneFile::loadSceneFile(wide(dir.file("one.scene")), loaded, false), 1u);
    EXPECT_EQ(loaded.getLayerLane(0).objects.size(), 1u);
    ASSERT_EQ(loaded.getLayerLane(1).objects.size(), 1u);
    EXPECT_EQ(loaded.getFocusObject(), loaded.getLayerLane(1).objects[0]);
    EXPECT_EQ(loaded.getLayerLane(1).objects[0]->effects.size(), 2u);  // the output follows its input

    // A focus flag that is no number: the object is read all the same, only not focused, and the box
    // names the flag instead of reporting an object that was not loaded.
    dir.write("focus.scene",
              "[scene]\nvideo.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n"
              "[0]\nlayer=0\nframe=0,9\nfocus=yes\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=標準描画\n");
    ::Test::LogCapture log;
    Edit::Scene focused(2, 0);
    // The return value counts lost objects, so a refused focus flag leaves it at 0. The user
    // learns of it through the box about invalid values.
    EXPECT_EQ(Edit::SceneFile::loadSceneFile(wide(dir.file("focus.scene")), focused), 0u);
    EXPECT_EQ(focused.getLayerLane(0).objects.size(), 1u);
    EXPECT_EQ(focused.getFocusObject(), nullptr);
    const auto errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message.find("show error dialog.\n値が不正です\n"), 0u) << errors[0].message;
    EXPECT_NE(errors[0].message.find("section=0 key=focus value=yes"), std::string::npos) << errors[0].message;
}

// Two scene files joined into one: the second [scene] and [layer.0] headers merge into the first ones and
// their repeated keys are dropped. The scene still loads, and the box names both sections and the file.
TEST_F(ProjectFileTest, ARepeatedSceneOrLayerSectionInASceneFileIsReported) {
    const std::string path = dir.write("joined.scene",
                                       "[scene]\nname=first\nvideo.width=64\nvideo.height=48\nvideo.rate=30\n"
                                       "video.scale=1\n[layer.0]\nlayer=1\nlock=1\n"
                                       "[0]\nlayer=0\nframe=0,9\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=標準描画\n"
                                       "[scene]\nname=second\nvideo.width=32\nvideo.height=24\nvideo.rate=30\n"
                                       "video.scale=1\n[layer.0]\nlayer=3\nname=three\n")
                                 .string();
    Edit::Scene scene(2, 0);
    ::Test::LogCapture log;
    EXPECT_EQ(Edit::SceneFile::loadSceneFile(wide(path), scene), 0u);
    EXPECT_EQ(scene.name, L"first");
    // The first header's values win for each repeated key, so the width is 64 and not 32.
    EXPECT_EQ(scene.width, 64);
    EXPECT_EQ(scene.getLayerLane(0).objects.size(), 1u);
    const auto errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    const std::string& box = errors[0].message;
    EXPECT_EQ(box.find("show error dialog.\n値が不正です\n"), 0u) << box;
    // Both sections must be named in the single box, each with the file and the number of times
    // its header appears.
    for (const char* section : {"section=scene : section appears 2 times", "section=layer.0 : section appears 2 times"})
        EXPECT_NE(box.find("file=" + path + " " + section), std::string::npos) << box;

    // One header each reads without a word.
    dir.write("single.scene",
              "[scene]\nvideo.width=64\nvideo.height=48\nvideo.rate=30\nvideo.scale=1\n"
              "[layer.0]\nlayer=1\nlock=1\n");
    // Drops the entries of the joined file, so that the two checks below judge the second reading
    // alone.
    log.clear();
    Edit::Scene single(2, 0);
    Edit::SceneFile::loadSceneFile(wide(dir.file("single.scene")), single);
    EXPECT_TRUE(log.ofType("ERROR").empty());
    EXPECT_TRUE(log.ofType("WARN").empty());
}

}  // namespace

// A file edited by hand may give an object a second input, output or control. Set into the list it would
// take the place of the effect read before it (or clear the list); the later section is left out, and the
// user is told which, with the file, line and section.
TEST_F(ProjectFileTest, AnEffectSectionThatWouldReplaceOneReadBeforeIsSkippedAndReported) {
    // The input, the output and the control each have one place per object, and the first section
    // read holds it. In the second row the output has X = 0, because no section gives one: it came
    // along with the input. The last row shows the difference to an output the file itself has
    // set: the one brought along may be replaced.
    const struct {
        const char* effects;
        std::vector<std::pair<std::wstring, double>> list;  // name and X of each effect read
        const char* skipped;                                // the skipped section, "" for none
    } cases[] = {
        {"[0.0]\neffect.name=図形\nX=5\n[0.1]\neffect.name=標準描画\nX=2\n[0.2]\neffect.name=ぼかし\nX=3\n"
         "[0.3]\neffect.name=テキスト\nX=7\n",
         {{L"図形", 5}, {L"標準描画", 2}, {L"ぼかし", 3}},
         "section=0.3"},
        {"[0.0]\neffect.name=図形\nX=5\n[0.1]\neffect.name=図形\nX=9\n",
         {{L"図形", 5}, {L"標準描画", 0}},
         "section=0.1"},
        {"[0.0]\neffect.name=図形\nX=5\n[0.1]\neffect.name=標準描画\nX=2\n[0.2]\neffect.name=パーティクル出力\nX=4\n",
         {{L"図形", 5}, {L"標準描画", 2}},
         "section=0.2"},
        {"[0.0]\neffect.name=シーンチェンジ\nX=5\n[0.1]\neffect.name=シーンチェンジ\nX=9\n",
         {{L"シーンチェンジ", 5}},
         "section=0.1"},
        // The output that the input brought with it is no effect of the file: the file's own output takes
        // its place without a word.
        {"[0.0]\neffect.name=図形\nX=5\n[0.1]\neffect.name=パーティクル出力\nX=4\n",
         {{L"図形", 5}, {L"パーティクル出力", 4}},
         ""},
    };
    const std::string video = "video.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effects);
        const auto path = dir.write(
            "p.mbp2", "[project]\nfile=x\n[scene.0]\nscene=0\n" + video + "[0]\nlayer=0\nframe=0,9\n" + c.effects);
        Edit::Project project;
        ::Test::LogCapture log;
        // The skipped section costs the effect only. The object is still loaded, so the returned
        // count of failed objects stays 0.
        ASSERT_EQ(ProjectFile::loadFile(project, wide(path), false), 0u);
        const auto& objects = project.findScene(0)->getLayerLane(0).objects;
        ASSERT_EQ(objects.size(), 1u);
        std::vector<std::pair<std::wstring, double>> list;
        for (const auto& effect : objects[0]->effects)
            list.emplace_back(effect->name, EditTest::pointsOf(*EditTest::as(effect).x)[0]);
        EXPECT_EQ(list, c.list);
        std::vector<std::string> warnings;
        for (const auto& entry : log.ofType("WARN")) warnings.push_back(entry.message);
        if (*c.skipped == 0) {
            // The streamed text is evaluated only when the check fails, so front() is never called
            // on an empty list.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("takes the place of an effect read before, effect skipped"), std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find(c.skipped), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("p.mbp2(line "), std::string::npos) << warnings[0];
    }
}

// The effect sections of an object are read up to the first missing or empty one. What stands after such a
// gap in a file edited by hand is not read, and each such section is named to the user instead of vanishing.
TEST_F(ProjectFileTest, EffectSectionsPastAGapInTheirNumbersAreNamedAsNotLoaded) {
    const std::string video = "video.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n";
    const auto path =
        dir.write("p.mbp2", "[project]\nfile=x\n[scene.0]\nscene=0\n" + video +
                                // line 9
                                "[0]\nlayer=0\nframe=0,9\n[0.0]\neffect.name=図形\n[0.1]\neffect.name=標準描画\n"
                                "[0.3]\neffect.name=ぼかし\n[0.02]\neffect.name=色調補正\n"
                                // line 20: an empty section ends the list as a missing one does
                                "[1]\nlayer=1\nframe=0,9\n[1.0]\neffect.name=図形\n[1.1]\n[1.2]\neffect.name=ぼかし\n"
                                // read whole: no word
                                "[2]\nlayer=2\nframe=0,9\n[2.0]\neffect.name=図形\n[2.1]\neffect.name=ぼかし\n");
    Edit::Project project;
    ::Test::LogCapture log;
    // Must exist before the load starts, since it collects what is refused while it is alive. Its
    // text is checked at the end.
    const Edit::IniValueCheck::Report refused;
    ASSERT_EQ(ProjectFile::loadFile(project, wide(path), false), 0u);
    const Edit::Scene& root = *project.findScene(0);
    for (std::int32_t layer = 0; layer < 3; ++layer) ASSERT_EQ(root.getLayerLane(layer).objects.size(), 1u);
    // Object 0 ends before the gap at [0.2], so the blur in [0.3] is not among its effects. The
    // name [0.02] does not fill the gap, since a number with a leading zero is not the number 2.
    // Object 1 has only its input read, and the second effect is the output that came with it.
    // Object 2 likewise has such an output, besides its two sections.
    EXPECT_EQ(root.getLayerLane(0).objects[0]->effects.size(), 2u);
    EXPECT_EQ(root.getLayerLane(1).objects[0]->effects.size(), 2u);
    EXPECT_EQ(root.getLayerLane(2).objects[0]->effects.size(), 3u);
    std::vector<std::string> warnings;
    for (const auto& entry : log.ofType("WARN")) {
        EXPECT_NE(entry.message.find("effect section after a missing or empty one, effect not loaded"),
                  std::string::npos)
            << entry.message;
        // Cuts off the part of the message with the folder, which differs between runs, and keeps
        // the line, section and key.
        const std::size_t at = entry.message.find("(line ");
        ASSERT_NE(at, std::string::npos) << entry.message;
        warnings.push_back(entry.message.substr(at));
    }
    // Sorted so that the order of the reports does not matter. The line numbers all have two
    // digits, so the order as text is also the order of the lines.
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(warnings, (std::vector<std::string>{"(line 17) section=0.3 key=effect.name",
                                                  "(line 19) section=0.02 key=effect.name",
                                                  "(line 27) section=1.2 key=effect.name"}));
    EXPECT_NE(refused.text().find(L"section=1.2"), std::wstring::npos) << "the user is told too";
}

// Two layer sections for one layer of one scene: the later settings are used and the user is told; the same
// layer number in another scene is another layer.
TEST_F(ProjectFileTest, ASecondSectionForOneLayerIsUsedAndReported) {
    const std::string video = "video.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n";
    const auto path =
        dir.write("p.mbp2", "[project]\nfile=x\n[scene.0]\nscene=0\n" + video + "[scene.1]\nscene=1\n" + video +
                                "[layer.0]\nlayer=2\nname=first\nhide=1\n"
                                "[layer.1]\nlayer=2\nscene=1\nname=other\n"
                                "[layer.2]\nlayer=2\nname=second\n");
    Edit::Project project;
    ::Test::LogCapture log;
    const Edit::IniValueCheck::Report refused;
    ASSERT_EQ(ProjectFile::loadFile(project, wide(path), false), 0u);
    EXPECT_EQ(project.findScene(0)->getLayerLane(2).layer->name, L"second");
    // The later section replaces the settings as a whole and is not merged with the earlier one.
    // It says nothing about hide, so the flag returns to its default of 0 and the earlier hide=1
    // is lost.
    EXPECT_EQ(project.findScene(0)->getLayerLane(2).layer->hide, 0);
    EXPECT_EQ(project.findScene(1)->getLayerLane(2).layer->name, L"other");
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("second section for this layer, the earlier settings replaced"),
              std::string::npos)
        << warnings[0].message;
    EXPECT_NE(warnings[0].message.find("(line 24) section=layer.2 key=layer"), std::string::npos)
        << warnings[0].message;
    EXPECT_NE(refused.text().find(L"section=layer.2"), std::wstring::npos);
}

// An object section whose name is digits but no object number ("[01]", one past the integer range) is an
// object that cannot be read: it is logged by name and counted, so that the user is told.
TEST_F(ProjectFileTest, ObjectSectionsWithoutAnObjectNumberAreCountedAsNotLoaded) {
    const std::string video = "video.width=1\nvideo.height=1\nvideo.rate=1\nvideo.scale=1\n";
    const std::string object = "layer=0\nframe=0,9\n";
    const auto path =
        dir.write("p.mbp2", "[project]\nfile=x\n[scene.0]\nscene=0\n" + video + "[01]\n" + object +
                                "[01.0]\neffect.name=図形\n[2147483648]\n" + object +
                                "[2147483648.0]\neffect.name=図形\n[5]\n" + object + "[5.0]\neffect.name=図形\n");
    Edit::Project project;
    ::Test::LogCapture log;
    EXPECT_EQ(ProjectFile::loadFile(project, wide(path), false), 2u);
    EXPECT_EQ(project.findScene(0)->getLayerLane(0).objects.size(), 1u);
    std::vector<std::string> warnings;
    // Keeps the part before the file details, so the expected texts need no path. Both sections
    // must be reported, in the order of the file.
    for (const auto& entry : log.ofType("WARN")) warnings.push_back(entry.message.substr(0, entry.message.find(" : ")));
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"object section [01] has no object number; it is not loaded",
                                        "object section [2147483648] has no object number; it is not loaded"}));
}
