// Splitting and trimming objects of the program's own effects through the commands: a video object goes on
// showing, at every frame, the part of its file it showed before, also where its speed changes at a point.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/BuiltinEffectsSupport.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/EditCommand.h"
#include "effects/MovieLoad.h"
#include "render/RenderSection.h"
#include "support/TenSecondFile.h"

namespace {

using ObjectPtr = std::shared_ptr<Edit::Object>;

// Measures which time of the video file an object shows at a frame, before and after a command,
// and compares the two. The lookup of input files is replaced by a known file for the length of a
// test, so the path given to an object need not exist. A test sets the file and the speed track,
// brings the lanes up to date, records the times and sets the focus, because the split and trim
// commands are not handed an object.
class SplitBuiltin : public EditTest::BuiltinFixture {
protected:
    void SetUp() override {
        BuiltinFixture::SetUp();
        Effect::InputFileLookup::install(std::make_shared<::Test::TenSecondFile>());
    }
    void TearDown() override {
        // The lookup is shared by the whole program, so it is taken out again before the base
        // fixture goes down and cannot reach later tests.
        Effect::InputFileLookup::install(nullptr);
        BuiltinFixture::TearDown();
    }
    Edit::Scene& scene() { return services->scene(); }

    // The video input is the first effect of the object. Another effect there makes the cast throw
    // instead of giving a wrong reference.
    static Effect::MovieLoad& movie(const ObjectPtr& object) {
        return dynamic_cast<Effect::MovieLoad&>(*object->effects.at(0));
    }
    // The file's time that the object shows at a frame.
    double videoTimeAt(const ObjectPtr& object, std::int32_t frame) {
        Render::RenderSection section;
        section.scene = &scene();
        section.frame = frame;
        section.time = frame;
        section.setCurrentObject(object);
        // The source information is refreshed before the time is asked for, and a failure is
        // reported here rather than as a wrong time.
        EXPECT_TRUE(movie(object).updateSourceInfo(&scene()));
        return movie(object).getVideoTime(section);
    }
    // The object of the layer that covers the frame.
    ObjectPtr objectAt(std::int32_t layer, std::int32_t frame) {
        // Both ends are inclusive, so two pieces that meet do not share a frame.
        for (const ObjectPtr& object : scene().getLayerLane(layer).objects)
            if (object->start <= frame && frame <= object->end) return object;
        return nullptr;
    }
};

TEST_F(SplitBuiltin, AVideoObjectShowsTheSameFileTimesAfterASplit) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> points;  // section points (frames)
        const wchar_t* movement;
        std::vector<double> speeds;  // one per point, start and end included
        std::int32_t cut;
    };
    // The cuts at 29, 30 and 31 surround the point at 30, where a piece may end up with the point
    // on its edge. A track with n points has n + 2 speeds; the track without movement has one.
    const Case cases[] = {
        {"one speed", {}, L"移動無し", {100}, 50},
        {"twice as fast", {}, L"移動無し", {200}, 40},
        {"faster after a point, cut after it", {30}, L"瞬間移動", {100, 300, 300}, 60},
        {"faster after a point, cut before it", {30}, L"瞬間移動", {100, 300, 300}, 20},
        {"speeding up", {}, L"直線移動", {100, 300}, 50},
        {"cut at the point", {30}, L"瞬間移動", {100, 300, 300}, 30},
        {"cut after the point", {30}, L"瞬間移動", {100, 300, 300}, 31},
        {"cut at the frame before the point", {30}, L"瞬間移動", {100, 300, 300}, 29},
        {"two points, cut between", {30, 70}, L"瞬間移動", {100, 300, 50, 50}, 50},
        {"two points, linear", {30, 70}, L"直線移動", {100, 300, 50, 200}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clear();
        const ObjectPtr object = scene().createObject(L"動画ファイル", 0, 0, 99);
        ASSERT_TRUE(object);
        for (std::int32_t p : c.points) object->insertSection(p, nullptr);
        Effect::MovieLoad& input = movie(object);
        input.file.setPath(L"/m/ten.avi");
        EditTest::setPoints(input.speed, c.movement, c.speeds);
        scene().updateLayerLanes();
        std::vector<double> before;
        // Taken before the cut, as the split changes the object itself.
        for (std::int32_t f = 0; f <= 99; ++f) before.push_back(videoTimeAt(object, f));
        services->edit().setFocusObject(object);

        Edit::EditCommand::splitObject(c.cut);

        ASSERT_EQ(scene().getLayerLane(0).objects.size(), 2u);
        // Goes over the whole old range, so a gap between the pieces fails as well as a shifted
        // time.
        for (std::int32_t f = 0; f <= 99; ++f) {
            const ObjectPtr piece = objectAt(0, f);
            ASSERT_TRUE(piece) << f;
            EXPECT_NEAR(videoTimeAt(piece, f), before[std::size_t(f)], 1e-3) << "frame " << f;
        }
    }
}

}  // namespace

// The object covers 10 to 90 and the selected range 30 to 49. The 20 frames kept move to the
// object's old start, becoming 10 to 29.
TEST_F(SplitBuiltin, ATrimmedVideoObjectShowsFromItsStartWhatTheRangeShowed) {
    const ObjectPtr object = scene().createObject(L"動画ファイル", 0, 10, 90);
    ASSERT_TRUE(object);
    // The speed changes inside the selected range: frame 40 becomes frame 20 after the trim, and
    // the change has to move with it.
    object->insertSection(40, nullptr);
    Effect::MovieLoad& input = movie(object);
    input.file.setPath(L"/m/ten.avi");
    EditTest::setPoints(input.speed, L"瞬間移動", {100, 250, 250});
    scene().updateLayerLanes();
    std::vector<double> before;
    for (std::int32_t f = 30; f <= 49; ++f) before.push_back(videoTimeAt(object, f));
    services->edit().setFocusObject(object);
    // The range to keep is read from the scene's frame selection, both ends included.
    scene().selectFrameStart = 30;
    scene().selectFrameEnd = 49;

    Edit::EditCommand::trimObject();

    ASSERT_EQ(scene().getLayerLane(0).objects.size(), 1u);
    const ObjectPtr kept = scene().getLayerLane(0).objects[0];
    ASSERT_EQ(kept->start, 10);
    ASSERT_EQ(kept->end, 29);
    // Frame 10 + i now shows what frame 30 + i showed: for i = 10, frame 20 has to match the old
    // frame 40, where the speed changed.
    for (std::int32_t i = 0; i < 20; ++i) EXPECT_NEAR(videoTimeAt(kept, 10 + i), before[std::size_t(i)], 1e-3) << i;
}
