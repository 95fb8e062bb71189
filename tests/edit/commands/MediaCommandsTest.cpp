// The media nudges, fitting to the screen and the separation of a video's sound, on the real placement
// outputs and control effects and a small media input that reports a picture size and audio tracks.
// Every change is checked through undo and redo against the exact scene before and after.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edit/EditTestSupport.h"
#include "edit/LayerObjectManager.h"
#include "edit/commands/EditCommand.h"
#include "edit/file/IniValueCheck.h"
#include "effect/EffectItemInteger.h"
#include "effect/MoveEffect.h"
#include "effect/Movements.h"
#include "effects/AudioOutput.h"
#include "effects/CameraControl.h"
#include "effects/GroupControl.h"
#include "effects/MovieOutput.h"
#include "effects/ParticleOutput.h"
#include "effects/VideoOutput.h"
#include "support/LogCapture.h"

namespace {

using ObjectPtr = std::shared_ptr<Edit::Object>;
using Effect::EffectBase;

// The audio track whose selection fails, as a media input fails that cannot open the track (-1: none).
std::int32_t failingTrack = -1;

// A media input: the picture size and the audio tracks it reports are set on each instance; the audio
// track that the item command selects lands in its item "トラック" (-1 until one is selected).
class MediaInput : public EffectBase {
public:
    // The same value goes into both media fields, so an input made for video with sound reports
    // both.
    MediaInput(const wchar_t* key, std::uint8_t mediaKind) {
        name = key;
        kind = kInput;
        media = subMedia = mediaKind;
    }
    // Passes on the name and the medium and nothing else. The picture size and track counts return
    // to the defaults below, so a test has to set them on the placed object, not on the prototype.
    std::shared_ptr<EffectBase> newInstance() const override { return std::make_shared<MediaInput>(name, media); }
    // One number holds both sides: the width in the low 16 bits and the height in the high 16
    // bits. A value of 0 means there is no picture size.
    std::uint32_t getSourceSize() const override { return sourceSize; }
    // Kind 0 asks whether there is sound; other kinds are answered with the number of audio
    // tracks. The two are separate fields, so a test can report sound together with a track count
    // of 0.
    std::uint32_t getTrackInfo(std::int32_t trackKind) const override {
        return trackKind == 0 ? hasAudio : audioTracks;
    }
    // Answers requests for an audio track and declines others with false. The checks make sure
    // that the command runs inside an edit section and that the request names this very effect at
    // the front of its object, so a copy is not mixed up with the movie it came from.
    bool itemCommand(Effect::ItemCommandRequest& request) override {
        if (request.kind != Effect::ItemCommandRequest::AudioTrack) return false;
        EXPECT_NE(request.section, nullptr);
        EXPECT_EQ(request.effect.get(), this);
        EXPECT_EQ(request.object->effects.front().get(), this);
        // Throws before the item is written, so the failing input itself stays unchanged and just
        // the copies made earlier remain to be taken back.
        if (static_cast<std::int32_t>(request.track) == failingTrack)
            throw System::Exception::fromMessage("MediaInput::itemCommand", "track not found.", nullptr);
        track.value = static_cast<std::int32_t>(request.track);
        return true;
    }

    std::uint32_t sourceSize = 640 | (480u << 16);
    std::uint32_t hasAudio = 1;
    std::uint32_t audioTracks = 1;
    Effect::EffectItemInteger track{items, L"トラック", -1, -1, 100};
};

// The catalogue: media inputs, the real outputs and controls, a video and an audio filter.
class MediaRegistry : public Edit::EffectRegistry {
public:
    // The catalogue is filled first and installed last, so that code asking for the current
    // registry does not meet a half-filled one.
    MediaRegistry() {
        using E = EffectBase;
        add(std::make_shared<MediaInput>(L"動画ファイル", E::kVideoAudio));
        add(std::make_shared<MediaInput>(L"画像ファイル", E::kVideo));
        add(std::make_shared<MediaInput>(L"音声ファイル", E::kAudio));
        add(std::make_shared<Effect::VideoOutput>());
        add(std::make_shared<Effect::MovieOutput>());
        add(std::make_shared<Effect::AudioOutput>());
        add(std::make_shared<Effect::ParticleOutput>());
        add(std::make_shared<Effect::GroupControl>());
        add(std::make_shared<Effect::CameraControl>());
        add(std::make_shared<EditTest::TestEffect>(
            EditTest::EffectDeclaration{L"ぼかし", E::kFilter, E::kVideo, E::kVideo}));
        add(std::make_shared<EditTest::TestEffect>(
            EditTest::EffectDeclaration{L"音量", E::kFilter, E::kAudio, E::kAudio}));
        Edit::EffectRegistry::setInstance(this);
    }
    ~MediaRegistry() override {
        // Uninstalls itself only if it is still the current registry; one that was installed in
        // the meantime stays.
        if (Edit::EffectRegistry::instance() == this) Edit::EffectRegistry::setInstance(nullptr);
    }

    const Effect::EffectDefine& findEffect(const std::wstring& name) override {
        const auto found = entries_.find(name);
        if (found == entries_.end())
            throw System::Exception::fromMessage("Effect::EffectService::findEffect", "not found effect.", nullptr);
        // The reference is a handle, not a real definition: it is the address of the entry under
        // another type. The other methods turn it back through of(), and callers of this registry
        // should do no more than pass it on.
        return *reinterpret_cast<const Effect::EffectDefine*>(found->second.get());
    }
    // The medium of the input decides: video with sound gets the combined output and pure sound
    // the audio output. Everything else, including plain pictures, falls to the ordinary drawing
    // output.
    const Effect::EffectDefine& getOutputEffect(const Effect::EffectDefine& input) override {
        switch (of(input).media) {
            case EffectBase::kVideoAudio:
                return findEffect(L"映像再生");
            case EffectBase::kAudio:
                return findEffect(L"音声再生");
            default:
                return findEffect(L"標準描画");
        }
    }
    const EffectBase& getPrototype(const Effect::EffectDefine& define) override { return of(define); }
    std::shared_ptr<EffectBase> createEffect(const Effect::EffectDefine& define) override {
        return of(define).newInstance();
    }
    // With no default file and no output defaults, new effects keep the values of their
    // constructors. The expected numbers depend on that, such as a zoom that starts at 100 and
    // becomes 103.
    void loadDefaultFile(const Effect::EffectDefine&) override {}
    const EffectBase* getOutputDefault(const Effect::EffectDefine&) override { return nullptr; }

private:
    struct Entry {
        std::shared_ptr<EffectBase> prototype;
    };
    void add(std::shared_ptr<EffectBase> prototype) {
        // The name is copied before the pointer is moved into the entry on the next line;
        // afterwards the argument is empty.
        const std::wstring key = prototype->name;
        entries_[key] = std::make_unique<Entry>(Entry{std::move(prototype)});
    }
    // Undoes the cast made in findEffect, so it must be given nothing but handles that came from
    // this registry.
    static EffectBase& of(const Effect::EffectDefine& define) {
        return *reinterpret_cast<const Entry*>(&define)->prototype;
    }
    // The entries sit behind unique_ptr, so their addresses stay the same when the map changes.
    // The handles are these addresses.
    std::map<std::wstring, std::unique_ptr<Entry>> entries_;
};

// The effect must have an item of this name and it must be a number; the lookup result is used
// without a check.
Effect::EffectItemNumber& number(const std::shared_ptr<EffectBase>& effect, const wchar_t* item) {
    return effect->findItem(item)->to<Effect::EffectItemNumber>();
}
// Casting to a reference throws std::bad_cast when the first effect is not a MediaInput, which
// stops a test with a wrong object at once.
MediaInput& input(const ObjectPtr& object) { return dynamic_cast<MediaInput&>(*object->effects.front()); }
std::vector<std::wstring> effectNames(const ObjectPtr& object) {
    std::vector<std::wstring> names;
    for (const auto& effect : object->effects) names.emplace_back(effect->name);
    return names;
}

// The helpers are public because the tables below call them through a MediaCommands reference from
// inside the derived test classes, which protected access would not allow.
class MediaCommands : public ::testing::Test {
public:
    Edit::EditService& edit() { return services.edit(); }
    Edit::Scene& scene() { return services.scene(); }
    Undo::UndoHistory& history() { return scene().undoHistory; }
    std::string text() { return EditTest::serialize(scene()); }

    // Adds the object without an undo step and rebuilds the lanes, so a command that runs next
    // finds the layer occupied.
    ObjectPtr place(const wchar_t* effect, std::int32_t layer, std::int32_t start, std::int32_t end) {
        ObjectPtr object = scene().createObject(effect, layer, start, end);
        scene().updateLayerLanes();
        return object;
    }
    void select(std::initializer_list<ObjectPtr> objects) {
        for (const ObjectPtr& object : objects) edit().selectObject(object, false);
    }

    // Runs the command; it must make exactly one undo step that undo and redo replay exactly.
    void expectOneStep(const std::function<void()>& command, const std::function<void()>& checkAfter) {
        const std::string before = text();
        // After a case that ended with an undo there may be one step, of which one is undone: 1 -
        // 1 keeps 0. The new step replaces the undone one and the size is 1 again, which matches
        // kept + 1 although the size itself did not grow.
        const std::size_t kept = history().steps.size() - history().undone;  // a new step drops the redo tail
        command();
        // Runs before the second snapshot, so whatever the check does to the scene, such as
        // rebuilding lanes, is part of the state that redo must reach.
        checkAfter();
        const std::string after = text();
        // A command without effect fails here and leaves the helper, before undo could take back a
        // step that belongs to an earlier part of the test.
        ASSERT_NE(after, before);
        ASSERT_EQ(history().steps.size(), kept + 1);
        ASSERT_EQ(history().undone, 0u);
        services.undo().undo();
        EXPECT_EQ(text(), before);
        services.undo().redo();
        EXPECT_EQ(text(), after);
    }
    // Runs the command; it must change nothing and record nothing.
    void expectNothing(const std::function<void()>& command) {
        const std::string before = text();
        // Takes the raw number of steps, with no deduction for undone ones: a command that does
        // nothing must not drop the redo tail either.
        const std::size_t steps = history().steps.size();
        command();
        EXPECT_EQ(text(), before);
        EXPECT_EQ(history().steps.size(), steps);
    }

    // The variable belongs to the whole program run, so it is reset even when a test ends early;
    // the next test would otherwise meet a failing track.
    ~MediaCommands() override { failingTrack = -1; }

    MediaRegistry registry;
    EditTest::Services services;
};

TEST_F(MediaCommands, NudgesChangeEveryMovablePointOfTheFocusPlacementInSteps) {
    const struct {
        const char* what;
        std::function<void()> command;
        const wchar_t* item;
        std::vector<double> expected;
    } cases[] = {
        {"up by MediaMoveDelta", [] { Edit::EditCommand::moveMedia(0, -1); }, L"Y", {5, 15, 25}},
        {"down", [] { Edit::EditCommand::moveMedia(0, 1); }, L"Y", {15, 25, 35}},
        {"left", [] { Edit::EditCommand::moveMedia(-1, 0); }, L"X", {-4, -3, -2}},
        {"right", [] { Edit::EditCommand::moveMedia(1, 0); }, L"X", {6, 7, 8}},
        {"enlarge by MediaZoomDelta", [] { Edit::EditCommand::zoomMedia(1); }, L"拡大率", {103}},
        {"shrink", [] { Edit::EditCommand::zoomMedia(-1); }, L"拡大率", {97}},
        {"turn left by MediaRotateDelta", [] { Edit::EditCommand::rotateMedia(-1); }, L"Z軸回転", {-2}},
        {"turn right", [] { Edit::EditCommand::rotateMedia(1); }, L"Z軸回転", {2}},
    };
    // Three different amounts, so a command that reads the wrong option gives a wrong number. Y at
    // 10, 20, 30 moved up by 5 becomes 5, 15, 25, and a rotation goes from 0 to 2.
    edit().options().mediaMoveDelta = 5;
    edit().options().mediaZoomDelta = 3;
    edit().options().mediaRotateDelta = 2;
    const ObjectPtr object = place(L"画像ファイル", 0, 0, 99);
    // One section point gives each moving item three points, which is why three values follow. All
    // of them must shift by the same amount. Zoom and rotation have no movement and keep a single
    // value.
    object->insertSection(50, nullptr);
    const auto output = object->effects[1];
    EditTest::setPoints(number(output, L"X"), L"直線移動", {1, 2, 3});
    EditTest::setPoints(number(output, L"Y"), L"直線移動", {10, 20, 30});
    EditTest::setPoints(number(output, L"Z"), L"直線移動", {0, 0, 0});
    edit().setFocusObject(object);
    // Another selected object is not the focus and stays as it is.
    const ObjectPtr other = place(L"画像ファイル", 1, 0, 99);
    // The other picture is selected first, so a command that went by the first selected object
    // instead of the focus would change the wrong one.
    select({other, object});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All five placement items are recorded, not just the one expected to change, so a nudge
        // that also shifts a neighbouring item is noticed.
        std::map<std::wstring, std::vector<double>> before;
        for (const wchar_t* name : {L"X", L"Y", L"Z", L"拡大率", L"Z軸回転"})
            before[name] = EditTest::pointsOf(number(output, name));
        const std::vector<double> otherBefore = EditTest::pointsOf(number(other->effects[1], c.item));
        ::Test::LogCapture log;
        expectOneStep(c.command, [&] {
            for (const auto& [name, points] : before)
                EXPECT_EQ(EditTest::pointsOf(number(output, name.c_str())), name == c.item ? c.expected : points)
                    << System::wideToUtf8(name);
            EXPECT_EQ(EditTest::pointsOf(number(other->effects[1], c.item)), otherBefore);
            EXPECT_TRUE(log.ofType("INFO").empty()) << "the nudges write no log line";
        });
        services.undo().undo();  // back to the start for the next case
    }
}

TEST_F(MediaCommands, NudgesNeedAFocusObjectWithAPlacementEffect) {
    const ObjectPtr image = place(L"画像ファイル", 0, 0, 99);
    select({image});
    // Unchanged text and steps would also be seen after an edit that recorded nothing. The counter
    // tells the two apart: here the command has to return before it starts an edit.
    const auto counter = Edit::EditService::editCounter;
    expectNothing([] { Edit::EditCommand::moveMedia(1, 1); });
    EXPECT_EQ(Edit::EditService::editCounter, counter) << "no focus object: not even an edit";

    const ObjectPtr sound = place(L"音声ファイル", 1, 0, 99);
    edit().setFocusObject(sound);
    expectNothing([] { Edit::EditCommand::zoomMedia(1); });
    EXPECT_EQ(Edit::EditService::editCounter, counter) << "音声再生 places nothing";

    // A control object is placed by its first effect; the camera has a tilt but no zoom.
    const ObjectPtr group = place(L"グループ制御", 2, 0, 99);
    edit().setFocusObject(group);
    // No amount is set in this test, so the default of 1 applies and X goes from 0 to 1. The
    // control has no separate output, so its items are found on the effect at index 0.
    expectOneStep([] { Edit::EditCommand::moveMedia(1, 0); },
                  [&] { EXPECT_EQ(EditTest::pointsOf(number(group->effects[0], L"X")), std::vector<double>{1}); });
    const ObjectPtr camera = place(L"カメラ制御", 3, 0, 99);
    edit().setFocusObject(camera);
    // Missing items are no error: the camera has no zoom, so the command leaves it alone, while
    // the rotation that follows finds the tilt item instead.
    expectNothing([] { Edit::EditCommand::zoomMedia(1); });
    expectOneStep([] { Edit::EditCommand::rotateMedia(1); },
                  [&] { EXPECT_EQ(EditTest::pointsOf(number(camera->effects[0], L"傾き")), std::vector<double>{1}); });
}

// The zoom is the smaller of the two ratios, so the whole picture stays visible: 1920 / 640 is 3
// and 1080 / 480 is 2.25, which gives 225 percent. Position, centre, rotation and aspect go to 0
// and lose their movement.
TEST_F(MediaCommands, FitGivesTheFirstTargetTheLargestWholeSizeCentredAndUnturned) {
    const wchar_t* const zeroed[] = {L"X",     L"Y",       L"Z",       L"中心X",   L"中心Y",
                                     L"中心Z", L"X軸回転", L"Y軸回転", L"Z軸回転", L"縦横比"};
    const ObjectPtr first = place(L"画像ファイル", 0, 0, 99);
    first->insertSection(40, nullptr);
    const auto output = first->effects[1];
    // Three different points with a movement, none of them 0, so that both the values and the
    // movement have to be reset for the check to pass.
    for (const wchar_t* name : zeroed) EditTest::setPoints(number(output, name), L"直線移動", {7, 8, 9});
    EditTest::setPoints(number(output, L"拡大率"), L"直線移動", {50, 60, 70});
    // Opacity and blending do not belong to the placement. They get a value here or are noted, to
    // show that fitting keeps its hands off them.
    number(output, L"透明度").setValue(40, 0);
    const std::string blend = output->findItem(L"合成モード")->toString();
    const ObjectPtr second = place(L"画像ファイル", 1, 0, 99);
    // A zoom of 10 lies far from the fitted 225, so touching the second picture as well would
    // show.
    number(second->effects[1], L"拡大率").setValue(10, 0);
    select({first, second});
    ASSERT_TRUE(Edit::EditCommand::isSingleMediaTarget());

    expectOneStep([] { Edit::EditCommand::fitMediaToScreen(); },
                  [&] {
                      // 1920 × 1080 over 640 × 480: the height decides, 2.25.
                      for (const wchar_t* name : zeroed) {
                          EXPECT_EQ(number(output, name).movement(), &Effect::Movements::noMove())
                              << System::wideToUtf8(name);
                          EXPECT_EQ(number(output, name).pointValue(0), 0.0) << System::wideToUtf8(name);
                      }
                      EXPECT_EQ(number(output, L"拡大率").movement(), &Effect::Movements::noMove());
                      EXPECT_EQ(number(output, L"拡大率").pointValue(0), 225.0);
                      EXPECT_EQ(number(output, L"透明度").pointValue(0), 40.0);
                      EXPECT_EQ(output->findItem(L"合成モード")->toString(), blend);
                      EXPECT_EQ(number(second->effects[1], L"拡大率").pointValue(0), 10.0) << "only the first target";
                  });

    // The width decides for a wide picture; the scene's size counts, not a default one.
    scene().width = 1280;
    scene().height = 720;
    edit().clearSelection(false);
    select({second});
    // The ratios are now 1280 / 1000 = 1.28 and 720 / 100 = 7.2. The width gives the smaller one
    // and the zoom becomes 128; with the default scene size it would have been 192.
    input(second).sourceSize = 1000 | (100u << 16);
    expectOneStep([] { Edit::EditCommand::fitMediaToScreen(); },
                  [&] { EXPECT_EQ(number(second->effects[1], L"拡大率").pointValue(0), 128.0); });

    // A side of 0 limits nothing: the other side alone decides.
    const struct {
        std::uint32_t size;
        double zoom;
    } oneSided[] = {{640, 200.0}, {360u << 16, 200.0}};
    // With a width of 640 and no height, 1280 / 640 gives 200; with a height of 360 and no width,
    // 720 / 360 gives 200 too. A side of 0 must be skipped and not divided by.
    for (const auto& c : oneSided) {
        SCOPED_TRACE(c.size);
        input(second).sourceSize = c.size;
        // Both cases lead to 200, so without this reset the second one would change nothing and
        // fail the check for a real step.
        number(second->effects[1], L"拡大率").setValue(10, 0);
        ASSERT_TRUE(Edit::EditCommand::isSingleMediaTarget());
        expectOneStep([] { Edit::EditCommand::fitMediaToScreen(); },
                      [&] { EXPECT_EQ(number(second->effects[1], L"拡大率").pointValue(0), c.zoom); });
    }
}

TEST_F(MediaCommands, FitNeedsAPictureSizeAndTheFullPlacementOutputOnTheFirstTarget) {
    const struct {
        const char* what;
        std::function<void(MediaCommands&)> arrange;
        bool target;
    } cases[] = {
        {"an image selected", [](MediaCommands& t) { t.select({t.place(L"画像ファイル", 0, 0, 9)}); }, true},
        {"a movie as the focus object",
         [](MediaCommands& t) { t.edit().setFocusObject(t.place(L"動画ファイル", 0, 0, 9)); }, true},
        {"no target", [](MediaCommands&) {}, false},
        {"no picture size",
         [](MediaCommands& t) {
             const ObjectPtr o = t.place(L"画像ファイル", 0, 0, 9);
             input(o).sourceSize = 0;
             t.select({o});
         },
         false},
        {"a width without a height is still a size",
         [](MediaCommands& t) {
             const ObjectPtr o = t.place(L"画像ファイル", 0, 0, 9);
             // The packed number is not 0, although its upper half is. Testing the whole value,
             // not both sides, is what makes this a valid target.
             input(o).sourceSize = 640;
             t.select({o});
         },
         true},
        {"a placement output that is not the full one",
         [](MediaCommands& t) {
             const ObjectPtr o = t.place(L"画像ファイル", 0, 0, 9);
             // Gives the picture another output that also places things but lacks the full set of
             // items which fitting writes, so it must not count as a target.
             o->setEffectByName(L"パーティクル出力");
             t.select({o});
         },
         false},
        {"a control object", [](MediaCommands& t) { t.select({t.place(L"グループ制御", 0, 0, 9)}); }, false},
        {"only the first target counts",
         [](MediaCommands& t) {
             // The picture in second place would be fine by itself. The question is decided by the
             // first target, with no search for a later one that fits.
             t.select({t.place(L"グループ制御", 0, 0, 9), t.place(L"画像ファイル", 1, 0, 9)});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MediaCommands& self = *this;
        // Selection and focus are dropped before the scene is cleared, so neither refers to an
        // object that is on its way out.
        edit().clearSelection(false);
        edit().setFocusObject(nullptr);
        scene().clear();
        c.arrange(self);
        // The query and the command have to agree: whenever the query says yes, fitting makes one
        // step, and whenever it says no, fitting leaves the scene alone.
        EXPECT_EQ(Edit::EditCommand::isSingleMediaTarget(), c.target);
        if (c.target)
            expectOneStep([] { Edit::EditCommand::fitMediaToScreen(); }, [] {});
        else
            expectNothing([] { Edit::EditCommand::fitMediaToScreen(); });
    }
}

TEST_F(MediaCommands, SeparationNeedsOneVideoObjectWithSoundAndAnAudioTrack) {
    const struct {
        const char* what;
        std::function<void(MediaCommands&)> arrange;
        bool separable;
    } cases[] = {
        {"a movie with sound", [](MediaCommands& t) { t.select({t.place(L"動画ファイル", 0, 0, 9)}); }, true},
        {"two movies selected",
         [](MediaCommands& t) {
             t.select({t.place(L"動画ファイル", 0, 0, 9), t.place(L"動画ファイル", 1, 0, 9)});
         },
         false},
        {"a movie without an audio track",
         [](MediaCommands& t) {
             const ObjectPtr o = t.place(L"動画ファイル", 0, 0, 9);
             // The medium still says video with sound; just the report of the input denies it.
             // Both have to be right before the sound can be split off.
             input(o).hasAudio = 0;
             t.select({o});
         },
         false},
        {"a movie already drawing through 標準描画",
         [](MediaCommands& t) {
             const ObjectPtr o = t.place(L"動画ファイル", 0, 0, 9);
             // Such a movie has the picture output that separation itself would give it, so there
             // is no sound left to take out.
             o->setEffectByName(L"標準描画");
             t.select({o});
         },
         false},
        {"an image", [](MediaCommands& t) { t.select({t.place(L"画像ファイル", 0, 0, 9)}); }, false},
        {"a sound", [](MediaCommands& t) { t.select({t.place(L"音声ファイル", 0, 0, 9)}); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MediaCommands& self = *this;
        edit().clearSelection(false);
        scene().clear();
        c.arrange(self);
        EXPECT_EQ(Edit::EditCommand::canSeparateAudio(), c.separable);
        // A refused separation must also be silent: the check for a valid object comes before the
        // log line.
        if (!c.separable) {
            ::Test::LogCapture log;
            expectNothing([] { Edit::EditCommand::separateAudioObject(); });
            EXPECT_TRUE(log.ofType("INFO").empty());
        }
    }
}

TEST_F(MediaCommands, EachAudioTrackGetsACopyOnTheNextFreeLayerBelowInOneStep) {
    const struct {
        std::uint32_t tracks;
        // The movie covers 100 to 199 on layer 3. Layer 4 is taken at frame 150 and layer 6 at
        // frame 199, while layer 5 ends at 99 and is free. One track goes to 5, the second to 7
        // and the third to 8.
        std::vector<std::int32_t> layers;  // of the audio objects
        std::vector<std::int32_t> trackItems;
    } cases[] = {
        {1, {5}, {-1}},             // one track: no track is chosen
        {0, {5}, {-1}},             // a count of 0 still gives one
        {2, {5, 7}, {0, 1}},        // layer 6 is taken at the end of the movie
        {3, {5, 7, 8}, {0, 1, 2}},  // and on to the next free layers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tracks);
        edit().clearSelection(false);
        scene().clear();
        scene().ensureLayer(10);  // undo leaves the lanes the copies opened; only their objects go
        const ObjectPtr movie = place(L"動画ファイル", 3, 100, 199);
        movie->name = L"clip";
        movie->clipping = 1;
        movie->insertSection(150, nullptr);
        // One filter for each medium: the video filter has to stay with the movie and the audio
        // filter has to go to the copies, so neither side may end up with both.
        movie->setEffectByName(L"ぼかし");
        movie->setEffectByName(L"音量");
        // Placement and volume both live on the combined output at index 1, which separation
        // replaces on each side. These values show that each new output takes over the items it
        // shares with the old one.
        number(movie->effects[1], L"X").setValue(50, 0);
        number(movie->effects[1], L"音量").setValue(70, 0);
        input(movie).audioTracks = c.tracks;
        // A single frame in the middle is enough to make the layer unusable; a test of just the
        // first and last frame of the movie would overlook it.
        place(L"画像ファイル", 4, 150, 150);
        // Shares exactly one frame, 199, with the movie. The end frame counts as occupied, so this
        // layer must be passed over.
        place(L"画像ファイル", 6, 199, 250);
        place(L"画像ファイル", 5, 0, 99);  // touches nothing of 100..199
        scene().updateLayerLanes();
        select({movie});
        edit().setFocusObject(movie);

        ::Test::LogCapture log;
        expectOneStep(
            [] { Edit::EditCommand::separateAudioObject(); },
            [&] {
                EXPECT_EQ(effectNames(movie), (std::vector<std::wstring>{L"動画ファイル", L"標準描画", L"ぼかし"}));
                EXPECT_EQ(number(movie->effects[1], L"X").pointValue(0), 50.0) << "the placement stays";
                scene().updateLayerLanes();
                for (std::size_t i = 0; i < c.layers.size(); ++i) {
                    // Frame 150 lies inside the movie's range, and on the expected layers nothing
                    // else covers it, so the object found there has to be the copy.
                    const ObjectPtr audio = scene().getLayerLane(c.layers[i]).findObject(150);
                    ASSERT_TRUE(audio) << "layer " << c.layers[i];
                    EXPECT_EQ(audio->start, 100);
                    EXPECT_EQ(audio->end, 199);
                    EXPECT_EQ(audio->sections, movie->sections);
                    EXPECT_EQ(audio->name, L"clip");
                    EXPECT_EQ(audio->clipping, 1);
                    EXPECT_EQ(effectNames(audio), (std::vector<std::wstring>{L"動画ファイル", L"音声再生", L"音量"}));
                    EXPECT_EQ(number(audio->effects[1], L"音量").pointValue(0), 70.0) << "the volume stays";
                    EXPECT_EQ(input(audio).track.value, c.trackItems[i]);
                    EXPECT_FALSE(audio->selected);
                    EXPECT_FALSE(audio->group);
                }
                // The loop above looks just at the expected layers. Counting over all lanes also
                // finds a copy too many that was put somewhere else.
                std::size_t audioObjects = 0;
                for (const auto& lane : scene().lanes)
                    for (const auto& object : lane->objects)
                        audioObjects += object->effects[1]->name == std::wstring(L"音声再生");
                EXPECT_EQ(audioObjects, c.layers.size());
                // The copies must take over neither focus nor selection; the user goes on working
                // with the movie.
                EXPECT_EQ(scene().getFocusObject(), movie);
                EXPECT_EQ(scene().selection.objects, std::vector<ObjectPtr>{movie});
            });
        const auto lines = log.ofType("INFO");
        // The first line is the one that matters; the list is not compared as a whole, so further
        // lines from the same action are allowed.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].place, "Edit::EditCommand::separateAudioObject");
        EXPECT_EQ(lines[0].message, "separate audio layer=3");
    }
}

// Layers past the last lane count as free and are opened; past the highest layer a project file can hold
// there is no room. A separation without a free layer for every track is refused as a whole: the movie
// keeps its sound and no track is split off.
TEST_F(MediaCommands, SeparationOpensNewLayersButNotBeyondTheLastFileLayer) {
    const ObjectPtr movie = place(L"動画ファイル", 2, 0, 9);
    // An object on layer 2 makes three lanes, 0 to 2. The only place below it is a lane that does
    // not exist yet, so the separation must open lane 3.
    ASSERT_EQ(scene().getLaneCount(), 3);
    select({movie});
    Edit::EditCommand::separateAudioObject();
    ASSERT_EQ(scene().getLaneCount(), 4);
    const ObjectPtr audio = scene().getLayerLane(3).findObject(0);
    ASSERT_TRUE(audio);
    EXPECT_EQ(effectNames(audio), (std::vector<std::wstring>{L"動画ファイル", L"音声再生"}));

    constexpr std::int32_t kLast = Edit::LayerObjectManager::kMaxLayer;
    const struct {
        const char* what;
        std::int32_t layer;
        std::uint32_t tracks;
    } cases[] = {
        {"one track on the last layer", kLast, 1},
        {"three tracks with two free layers below", kLast - 3, 3},
        {"more tracks than there are layers", 100, 0xFFFFFFFFu},
    };
    place(L"画像ファイル", kLast - 1, 5, 5);  // leaves kLast - 2 and kLast free below kLast - 3
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit().clearSelection(false);
        const ObjectPtr refused = place(L"動画ファイル", c.layer, 0, 9);
        input(refused).audioTracks = c.tracks;
        select({refused});
        ASSERT_TRUE(Edit::EditCommand::canSeparateAudio());
        const auto counter = Edit::EditService::editCounter;
        ::Test::LogCapture log;
        expectNothing([] {
            // The exception is caught inside the lambda so that expectNothing can go on to compare
            // the scene. The failure report in the try block does not throw and thus cannot be
            // mistaken for the refusal.
            try {
                Edit::EditCommand::separateAudioObject();
                ADD_FAILURE() << "not refused";
            } catch (const std::exception& error) {
                EXPECT_NE(std::string(error.what()).find("invalid layer index."), std::string::npos) << error.what();
                EXPECT_NE(std::string(error.what()).find("Edit::EditCommand::separateAudioObject"), std::string::npos)
                    << error.what();
            }
        });
        EXPECT_EQ(effectNames(refused), (std::vector<std::wstring>{L"動画ファイル", L"映像再生"}));
        // Placing the picture and the movie near the end had opened the lanes up to the last one
        // already; the refused command must not add another.
        EXPECT_EQ(scene().getLaneCount(), kLast + 1);
        EXPECT_EQ(Edit::EditService::editCounter, counter) << "refused before the edit";
        EXPECT_EQ(Edit::heldSectionCount(), 0);
        const auto lines = log.ofType("INFO");
        // The line is written before the search for free layers, so a refused separation still
        // leaves exactly one, and its layer names the movie.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].message, "separate audio layer=" + std::to_string(c.layer));
        // Layer -1 takes the movie out of the lanes at the next rebuild. Otherwise the one from
        // the first case would occupy the last layer and change the number of free layers for the
        // second.
        refused->layer = -1;
        scene().updateLayerLanes();
    }
}

// A track the input cannot select stops the separation with its error; the copies made before go with it,
// so the movie keeps its sound, no object is left outside the undo history and no step is recorded.
TEST_F(MediaCommands, ATrackThatCannotBeSelectedLeavesTheSceneAsItWas) {
    const ObjectPtr movie = place(L"動画ファイル", 0, 0, 9);
    input(movie).audioTracks = 3;
    // Lanes 0 to 4 exist beforehand, enough for three copies below layer 0, so lanes opened for
    // copies cannot make the text differ afterwards.
    scene().ensureLayer(4);
    select({movie});
    // Tracks count from 0, so the copy for track 0 succeeds before the second one fails. That
    // leaves a finished copy to take back, which a failure on the first track would not.
    failingTrack = 1;
    const std::string before = text();
    const std::size_t steps = history().steps.size();
    try {
        Edit::EditCommand::separateAudioObject();
        ADD_FAILURE() << "the failure did not pass on";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("track not found."), std::string::npos) << error.what();
    }
    EXPECT_EQ(Edit::heldSectionCount(), 0);
    // Rebuilds the lanes before the comparison, so that it sees the objects the scene really holds
    // and not a stale arrangement.
    scene().updateLayerLanes();
    EXPECT_EQ(text(), before);
    // The movie must still have its combined output: its own sound may be taken away only once all
    // copies have succeeded.
    EXPECT_EQ(effectNames(movie), (std::vector<std::wstring>{L"動画ファイル", L"映像再生"}));
    EXPECT_EQ(history().steps.size(), steps);
}

}  // namespace
