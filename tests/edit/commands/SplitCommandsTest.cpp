// Splitting objects at a frame and trimming them to the selected frame range: the pieces' frames, points
// and values, their groups and the focus, the item command their input effects hear, the clipboard that
// trim fills, and the undo step of each command.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "edit/ClipboardTestSupport.h"
#include "effect/EffectItemCheckSection.h"
#include "support/LogCapture.h"

namespace {

using ClipboardTest::Frames;
using ClipboardTest::ObjectPtr;

// What one item command 3 told an effect.
struct SplitNotice {
    std::uint64_t piece;
    std::uint64_t source;
    bool toOwnInput;  // the request named the piece's first effect, which is the effect that heard it
    bool hasSection;
};
std::vector<SplitNotice> notices;
// An item command 3 for a piece split from an object that starts here throws (-1: none does).
std::int32_t refuseSourceStart = -1;

// A test effect that notes the split commands it hears.
class RecordingEffect : public EditTest::TestEffect {
public:
    explicit RecordingEffect(EditTest::EffectDeclaration declaration)
        : TestEffect(declaration), declaration_(declaration) {}
    std::shared_ptr<Effect::EffectBase> newInstance() const override {
        return std::make_shared<RecordingEffect>(declaration_);
    }
    bool itemCommand(Effect::ItemCommandRequest& request) override {
        if (request.kind != Effect::ItemCommandRequest::ObjectSplit) return false;
        if (request.sourceObject->start == refuseSourceStart) throw std::runtime_error("split refused");
        notices.push_back({request.object->id, request.sourceObject->id,
                           request.effect.get() == this && request.object->effects.front().get() == this,
                           request.section != nullptr});
        return true;
    }

private:
    EditTest::EffectDeclaration declaration_;
};

// A test effect with one check per section of its object.
class SectionCheckEffect : public EditTest::TestEffect {
public:
    explicit SectionCheckEffect(EditTest::EffectDeclaration declaration)
        : TestEffect(declaration), checks(items, L"区間", false), declaration_(declaration) {}
    std::shared_ptr<Effect::EffectBase> newInstance() const override {
        return std::make_shared<SectionCheckEffect>(declaration_);
    }

    Effect::EffectItemCheckSection checks;

private:
    EditTest::EffectDeclaration declaration_;
};

class SplitCommands : public ClipboardTest::Fixture {
protected:
    SplitCommands() {
        record(L"図形", Effect::EffectBase::kInput);
        record(L"グループ制御", Effect::EffectBase::kControl);
        notices.clear();
        refuseSourceStart = -1;
    }
    void record(const wchar_t* name, std::uint8_t kind) {
        auto& entry = registry.entry(name);
        EditTest::EffectDeclaration declaration{entry.prototype->name, kind};
        declaration.layerRange = entry.prototype->range != nullptr;
        entry.prototype = std::make_shared<RecordingEffect>(declaration);
    }
    static std::vector<std::int32_t> pointFrames(const ObjectPtr& object) {
        std::vector<std::int32_t> frames;
        for (std::int32_t offset : object->sections) frames.push_back(object->start + offset);
        return frames;
    }
    static void expectValues(const ObjectPtr& object, const std::vector<double>& expected) {
        const std::vector<double> values = EditTest::pointsOf(x(object));
        ASSERT_EQ(values.size(), expected.size()) << object->start << ".." << object->end;
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], expected[i], 0.1) << object->start << ".." << object->end << " point " << i;
    }
};

TEST_F(SplitCommands, SplitAtTheEdgesAndInside) {
    // The object 0..99 shows X = frame, so each piece's first and last value is its first and last frame.
    struct Case {
        std::int32_t frame;
        Frames pieces;
    };
    const Case cases[] = {
        {0, {{0, 99}}},         {100, {{0, 99}}},          {-1, {{0, 99}}},
        {1, {{0, 0}, {1, 99}}}, {99, {{0, 98}, {99, 99}}}, {50, {{0, 49}, {50, 99}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        scene().clear();
        const ObjectPtr object = add(0, 0, 99);
        EXPECT_EQ(Edit::EditCommand::canSplitAt(*object, c.frame), c.pieces.size() == 2);
        edit().setFocusObject(object);
        focusEvents = 0;
        const std::size_t steps = scene().undoHistory.steps.size();
        const std::string before = snapshot();

        Edit::EditCommand::splitObject(c.frame);

        EXPECT_EQ(framesOf(0), c.pieces);
        if (c.pieces.size() == 1) {
            EXPECT_EQ(at(0, 0), object);
            EXPECT_EQ(scene().undoHistory.steps.size(), steps);
            EXPECT_EQ(focusEvents, 0);
            continue;
        }
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NE(at(0, i)->id, object->id);
            expectValues(at(0, i), {double(c.pieces[i].first), double(c.pieces[i].second)});
        }
        EXPECT_EQ(object->layer, -1);
        EXPECT_EQ(scene().getFocusObject(), at(0, 1));
        EXPECT_EQ(focusEvents, 1);
        expectUndoRedo(before, snapshot());
    }
}

TEST_F(SplitCommands, PointsAtTheCutAndTheFrameBeforeItGoFromBothPieces) {
    const ObjectPtr object = add(0, 0, 99, {48, 49, 50, 51});
    edit().setFocusObject(object);
    const std::string before = snapshot();
    Edit::EditCommand::splitObject(50);
    ASSERT_EQ(framesOf(0), (Frames{{0, 49}, {50, 99}}));
    EXPECT_EQ(pointFrames(at(0, 0)), std::vector<std::int32_t>{48});
    EXPECT_EQ(pointFrames(at(0, 1)), std::vector<std::int32_t>{51});
    expectValues(at(0, 0), {0, 48, 49});
    expectValues(at(0, 1), {50, 51, 99});
    expectUndoRedo(before, snapshot());
}

// Each piece keeps the checks of the sections it took: the right piece's first section is the one the cut
// fell in, not the object's first.
TEST_F(SplitCommands, EachPieceKeepsTheSectionChecksOfItsOwnSections) {
    auto& entry = registry.entry(L"図形");
    entry.prototype = std::make_shared<SectionCheckEffect>(
        EditTest::EffectDeclaration{entry.prototype->name, Effect::EffectBase::kInput});
    const auto checks = [](const ObjectPtr& object) {
        return dynamic_cast<SectionCheckEffect&>(*object->effects.at(0)).checks.toString();
    };
    // Sections 0..29, 30..59 and 60..99, only the middle one checked.
    const struct {
        std::int32_t cut;
        const char* left;
        const char* right;
    } cases[] = {
        {45, "0,1", "1,0"}, {30, "0", "1,0"},   {31, "0", "1,0"},   {59, "0,1", "1,0"},
        {60, "0,1", "0"},   {70, "0,1,0", "0"}, {10, "0", "0,1,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        scene().clear();
        const ObjectPtr object = add(0, 0, 99, {30, 60});
        auto& own = dynamic_cast<SectionCheckEffect&>(*object->effects.at(0)).checks;
        own.fromString("0,1,0");
        edit().setFocusObject(object);
        const std::string before = snapshot();

        Edit::EditCommand::splitObject(c.cut);

        ASSERT_EQ(framesOf(0), (Frames{{0, c.cut - 1}, {c.cut, 99}}));
        EXPECT_EQ(checks(at(0, 0)), c.left);
        EXPECT_EQ(checks(at(0, 1)), c.right);
        expectUndoRedo(before, snapshot());
    }
}

TEST_F(SplitCommands, GroupMembersSplitIntoANewLeftAndANewRightGroup) {
    const ObjectPtr a = add(0, 0, 99);
    const ObjectPtr b = add(1, 10, 89);
    const ObjectPtr loose = add(2, 0, 99);
    const ObjectPtr d = add(3, 0, 99);
    const ObjectPtr e = add(4, 0, 99);
    const auto first = group({a, b});
    const auto second = group({d, e});
    select({a, b, loose, d, e});
    const std::string before = snapshot();

    Edit::EditCommand::splitObject(50);

    const auto groupOf = [&](std::int32_t layer, std::size_t i) { return at(layer, i)->group; };
    EXPECT_EQ(groupOf(0, 0), groupOf(1, 0));
    EXPECT_EQ(groupOf(0, 1), groupOf(1, 1));
    EXPECT_EQ(groupOf(3, 0), groupOf(4, 0));
    EXPECT_EQ(groupOf(3, 1), groupOf(4, 1));
    const std::vector<std::shared_ptr<Edit::Group>> made = {groupOf(0, 0), groupOf(0, 1), groupOf(3, 0), groupOf(3, 1)};
    for (std::size_t i = 0; i < made.size(); ++i) {
        ASSERT_NE(made[i], nullptr);
        EXPECT_EQ(made[i]->members.size(), 2u);
        EXPECT_NE(made[i], first);
        EXPECT_NE(made[i], second);
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(made[i], made[j]);
    }
    EXPECT_EQ(groupOf(2, 0), nullptr);
    EXPECT_EQ(groupOf(2, 1), nullptr);
    EXPECT_TRUE(scene().selection.objects.empty());
    EXPECT_FALSE(a->selected);
    expectUndoRedo(before, snapshot());
    // Undone, the sources are their old group's members again, and no piece is.
    services.undo().undo();
    EXPECT_EQ(first->members.size(), 2u);
    EXPECT_EQ(a->group, first);
}

// The pieces replace every selected object, so the selection ends empty with its marks (the highest layer,
// a layer-controlling object) reset, as an emptied selection has them.
TEST_F(SplitCommands, BothCommandsLeaveAnEmptySelectionWithoutItsMarks) {
    const struct {
        const char* what;
        void (*run)();
    } cases[] = {
        {"split", [] { Edit::EditCommand::splitObject(25); }},
        {"trim", [] { Edit::EditCommand::trimObject(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene().clear();
        setRange(25, 27);
        const ObjectPtr low = add(1, 20, 29);
        const ObjectPtr control = scene().createObject(L"画像合成(オブジェクト)", 3, 20, 29);
        scene().updateLayerLanes();
        ASSERT_EQ(control->controlsLayers, 1);
        select({low, control});
        ASSERT_EQ(scene().selection.maxLayer, 3);
        c.run();
        ASSERT_EQ(control->layer, -1);
        EXPECT_TRUE(scene().selection.objects.empty());
        EXPECT_EQ(scene().selection.maxLayer, 0);
        EXPECT_EQ(scene().selection.controlsLayers, 0);
    }
}

TEST_F(SplitCommands, OnlyInputEffectsHearWhichObjectTheyWereSplitFrom) {
    const ObjectPtr figure = add(0, 0, 99);
    const ObjectPtr control = scene().createObject(L"グループ制御", 1, 0, 99);
    scene().updateLayerLanes();
    select({figure, control});
    Edit::EditCommand::splitObject(40);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].piece, at(0, 0)->id);
    EXPECT_EQ(notices[1].piece, at(0, 1)->id);
    for (const SplitNotice& notice : notices) {
        EXPECT_EQ(notice.source, figure->id);
        EXPECT_TRUE(notice.toOwnInput);
        EXPECT_TRUE(notice.hasSection);
    }
    EXPECT_EQ(framesOf(1), (Frames{{0, 39}, {40, 99}}));
}

TEST_F(SplitCommands, LogsTargetsOnlyWhenThereAreAny) {
    ::Test::LogCapture log;
    const auto counter = Edit::EditService::editCounter;
    Edit::EditCommand::splitObject(50);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(Edit::EditService::editCounter, counter);

    select({add(0, 0, 99), add(1, 60, 99)});
    Edit::EditCommand::splitObject(50);
    const auto lines = log.ofType("INFO");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].place, "Edit::EditCommand::splitObject");
    EXPECT_EQ(lines[0].message, "split object num=2 frame=50");
    EXPECT_EQ(framesOf(1), (Frames{{60, 99}}));  // not divided by the frame: left alone
    EXPECT_EQ(Edit::EditService::editCounter, counter + 1);
}

TEST_F(SplitCommands, TrimKeepsWhatTheRangeShowedFromEachObjectsStart) {
    const ObjectPtr across = add(0, 10, 90);
    const ObjectPtr tail = add(1, 40, 100);
    const ObjectPtr inside = add(2, 32, 45);
    const ObjectPtr outside = add(3, 60, 70);
    const ObjectPtr head = add(4, 20, 39);
    group({across, head});
    select({across, tail, inside, outside, head});
    edit().setFocusObject(across);
    setRange(30, 49);
    ::Test::LogCapture log;
    const std::string before = snapshot();

    Edit::EditCommand::trimObject();

    EXPECT_EQ(framesOf(0), (Frames{{10, 29}}));
    expectValues(at(0, 0), {30, 49});
    EXPECT_EQ(framesOf(1), (Frames{{40, 49}}));
    expectValues(at(1, 0), {40, 49});
    EXPECT_EQ(at(2, 0), inside);
    EXPECT_EQ(at(3, 0), outside);
    EXPECT_EQ(framesOf(4), (Frames{{20, 29}}));
    expectValues(at(4, 0), {30, 39});
    EXPECT_EQ(at(0, 0)->group, at(4, 0)->group);
    EXPECT_EQ(at(0, 0)->group, across->group);
    EXPECT_EQ(scene().getFocusObject(), at(0, 0));

    // The clipboard holds the parts cut away, as they were, in target order.
    EXPECT_EQ(clipboardFrames(), (Frames{{10, 29}, {50, 90}, {50, 100}, {20, 29}}));
    expectValues(clipboard().objects[0], {10, 29});
    expectValues(clipboard().objects[1], {50, 90});
    std::vector<std::int32_t> layers;
    for (const ObjectPtr& piece : clipboard().objects) layers.push_back(piece->layer);
    EXPECT_EQ(layers, (std::vector<std::int32_t>{0, 0, 1, 4}));

    EXPECT_EQ(scene().selectFrameStart, -1);
    EXPECT_EQ(scene().selectFrameEnd, -1);
    EXPECT_EQ(frameRangeCalls, (std::vector<std::pair<int, int>>{{-1, -1}}));
    ASSERT_EQ(log.ofType("INFO").size(), 1u);
    EXPECT_EQ(log.ofType("INFO")[0].place, "Edit::EditCommand::trimObject");
    EXPECT_EQ(log.ofType("INFO")[0].message, "clip object num=5");
    expectUndoRedo(before, snapshot());
}

TEST_F(SplitCommands, TrimNeedsARangeAndTargets) {
    const ObjectPtr object = add(0, 10, 90);
    clipboard().pushClone(object);
    ::Test::LogCapture log;
    select({object});
    Edit::EditCommand::trimObject();  // no range
    setRange(30, -1);
    Edit::EditCommand::trimObject();  // an open end is no range
    scene().selection.unselect(object);
    setRange(30, 49);
    Edit::EditCommand::trimObject();  // no targets
    EXPECT_EQ(framesOf(0), (Frames{{10, 90}}));
    EXPECT_EQ(clipboard().size(), 1u);
    EXPECT_EQ(scene().selectFrameStart, 30);
    EXPECT_TRUE(frameRangeCalls.empty());
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(SplitCommands, AFailingSecondDivisionLeavesTheSourceAsItWas) {
    const ObjectPtr object = add(0, 10, 90);
    select({object});
    setRange(30, 49);
    const std::string before = snapshot();
    refuseSourceStart = 30;  // the middle part's division
    EXPECT_THROW(Edit::EditCommand::trimObject(), std::runtime_error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(object->layer, 0);
    EXPECT_TRUE(clipboard().empty());
    EXPECT_FALSE(services.undo().canUndo());
    EXPECT_EQ(Edit::heldSectionCount(), 0);
}

// Whatever the movement, the left piece ends on the value the object showed at the frame before the cut and
// the right piece starts on the value it showed at the cut, also at the section points and next to them.
// (The time-controlled modes interpolate their stored values instead, and are not in this table.)
TEST_F(SplitCommands, EachPieceEndsOrStartsOnWhatTheObjectShowedThere) {
    const wchar_t* const movements[] = {L"直線移動", L"補間移動", L"瞬間移動", L"移動無し", L"移動量指定"};
    const auto shown = [this](const ObjectPtr& object, std::int32_t frame) {
        return object->getItemValues(scene(), frame, false).at(&x(object)).value;
    };
    for (const wchar_t* movement : movements) {
        for (const std::int32_t cut : {1, 29, 30, 31, 45, 60, 61, 99}) {
            SCOPED_TRACE(System::wideToUtf8(movement) + " cut " + std::to_string(cut));
            scene().clear();
            const ObjectPtr object = add(0, 0, 99, {30, 60});
            EditTest::setPoints(x(object), movement, {0, 80, -20, 50});
            const double before = shown(object, cut - 1);
            const double atCut = shown(object, cut);
            edit().setFocusObject(object);

            Edit::EditCommand::splitObject(cut);

            ASSERT_EQ(framesOf(0), (Frames{{0, cut - 1}, {cut, 99}}));
            // The stored values keep the item's one decimal.
            EXPECT_NEAR(EditTest::pointsOf(x(at(0, 0))).back(), before, 0.051);
            EXPECT_NEAR(EditTest::pointsOf(x(at(0, 1))).front(), atCut, 0.051);
        }
    }
}

// The range against the ends of an object of frames 10 to 90 (X = frame), with a neighbour at 95: the
// kept part starts where the object started, the parts cut away are on the clipboard as they were.
TEST_F(SplitCommands, TrimAtTheObjectsEnds) {
    const struct {
        std::int32_t first, last;
        Frames kept;
        std::vector<double> values;
        Frames clipped;
    } cases[] = {
        {10, 49, {{10, 49}}, {10, 49}, {{50, 90}}},            // from the object's start
        {30, 90, {{10, 70}}, {30, 90}, {{10, 29}}},            // up to its end
        {11, 89, {{10, 88}}, {11, 89}, {{10, 10}, {90, 90}}},  // one frame cut at each end
        {30, 30, {{10, 10}}, {30, 30}, {{10, 29}, {31, 90}}},  // a one-frame range
        {90, 95, {{10, 10}}, {90, 90}, {{10, 89}}},            // only the last frame inside
        {5, 10, {{10, 10}}, {10, 10}, {{11, 90}}},             // only the first frame inside
        {0, 200, {{10, 90}}, {10, 90}, {}},                    // the whole object inside
        {91, 94, {{10, 90}}, {10, 90}, {}},                    // wholly outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        scene().clear();
        clipboard().clear();
        const ObjectPtr object = add(0, 10, 90);
        add(0, 95, 120);
        edit().setFocusObject(object);
        setRange(c.first, c.last);
        const std::string before = snapshot();

        Edit::EditCommand::trimObject();

        Frames kept = framesOf(0);
        ASSERT_EQ(kept.back(), std::make_pair(95, 120));
        kept.pop_back();
        EXPECT_EQ(kept, c.kept);
        expectValues(at(0, 0), c.values);
        EXPECT_EQ(clipboardFrames(), c.clipped);
        EXPECT_EQ(scene().getFocusObject(), at(0, 0));
        EXPECT_EQ(scene().selectFrameEnd, -1);
        if (c.clipped.empty()) {
            EXPECT_EQ(at(0, 0), object);
        } else {
            EXPECT_EQ(object->layer, -1);
            expectUndoRedo(before, snapshot());
        }
    }
}

}  // namespace
