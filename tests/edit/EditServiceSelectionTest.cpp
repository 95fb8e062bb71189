// Cursor, focus and selection operations of the edit service, with the events they raise.

#include <gtest/gtest.h>

#include "EditTestSupport.h"
#include "edit/SelectionInput.h"
#include "edit/SettingRefresh.h"
#include "system/EventInstance.h"

namespace {

using ObjectPtr = std::shared_ptr<Edit::Object>;

// Owner for the handlers that the fixture registers.
struct Listener : Event::EventInstance {};

// Answers the service's questions about keys and mouse from plain fields, so a test sets a field
// where a user would press a key.
class Input : public Edit::SelectionInput {
public:
    bool isCtrlDown() const override { return ctrl; }
    bool isShiftDown() const override { return false; }
    bool isDragging() const override { return dragging; }
    bool isDoubleClickPress() const override { return doubleClick; }
    bool hasFocusControl() const override { return focusControl; }
    // Derived from the stored target, so a test ends a pending hold by setting target to null.
    bool hasKeyHoldTarget() const override { return target != nullptr; }
    std::uint32_t getKeyHoldCode() const override { return code; }
    // Keeps both values for the tests to read: which control was to hold the keyboard, and for
    // which reason code.
    void setKeyHoldTarget(Window::WindowMouse* control, std::uint32_t newCode) override {
        target = control;
        code = newCode;
    }

    bool ctrl = false, dragging = false, doubleClick = false, focusControl = false;
    Window::WindowMouse* target = nullptr;
    std::uint32_t code = 0;
};

// Counts or collects the events that the service raises and lays out three objects on two layers.
// Setup raises no selection, so the counters start at zero in each test.
class Attention : public ::testing::Test {
protected:
    Attention() {
        auto& events = services.eventService();
        events.addListener(events.changeFrameHandlers, &listener, [this](int f) { frames.push_back(f); });
        events.addListener(events.changeFocusObjectHandlers, &listener,
                           [this](std::shared_ptr<Edit::Object>& o) { focusEvents.push_back(o); });
        events.addListener(events.changeSelectObjectHandlers, &listener, [this] { ++selectionEvents; });
        // The service keeps a pointer to the input, so the destructor has to take it back: the
        // input is destroyed before the services.
        edit().setSelectionInput(&input);
        // Layer 0: 0..99 and 100..199; layer 1: 300..400 (the scene is 400 frames long).
        a = scene().createObject(L"図形", 0, 0, 99);
        b = scene().createObject(L"図形", 0, 100, 199);
        c = scene().createObject(L"図形", 1, 300, 400);
        scene().updateLayerLanes();
    }
    ~Attention() override { edit().setSelectionInput(nullptr); }

    Edit::EditService& edit() { return services.edit(); }
    Edit::Scene& scene() { return services.scene(); }
    // The address identifies the control; the tests compare it and read nothing through it.
    Window::WindowMouse* control() { return reinterpret_cast<Window::WindowMouse*>(&controlStorage); }

    EditTest::TestRegistry registry;
    EditTest::Services services;
    Listener listener;
    Input input;
    int controlStorage = 0;
    std::vector<int> frames;
    std::vector<ObjectPtr> focusEvents;
    int selectionEvents = 0;
    ObjectPtr a, b, c;
};

// Frames run from 0 to the scene length inclusive: -5 becomes 0 and 1000 becomes 400. Handlers
// receive the clamped frame, not the one asked for.
TEST_F(Attention, CursorFrameIsClampedAndAlwaysAnnounced) {
    const std::uint64_t counter = Edit::EditService::editCounter;
    edit().setCurrentFrame(-5);
    EXPECT_EQ(scene().getCursorFrame(), 0);
    edit().setCurrentFrame(0);
    edit().setCurrentFrame(1000);
    EXPECT_EQ(scene().getCursorFrame(), 400);
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 400})) << "also when the frame did not change";
    EXPECT_EQ(Edit::EditService::editCounter, counter) << "not an edit";
}

TEST_F(Attention, FocusFollowsTheCursorOnItsLane) {
    edit().setFocusObject(a);
    // Repeats the call on purpose; the list of events must still hold a single entry.
    edit().setFocusObject(a);
    EXPECT_EQ(focusEvents, (std::vector<ObjectPtr>{a})) << "only a change is announced";
    edit().setCurrentFrame(50);
    EXPECT_EQ(scene().getFocusObject(), a);
    edit().setCurrentFrame(150);
    EXPECT_EQ(scene().getFocusObject(), b) << "the next object of the same layer";
    edit().setCurrentFrame(250);
    EXPECT_EQ(scene().getFocusObject(), b) << "an empty frame keeps it";
    edit().setCurrentFrame(350);
    EXPECT_EQ(scene().getFocusObject(), b) << "another layer's object does not take it";
    EXPECT_EQ(focusEvents, (std::vector<ObjectPtr>{a, b}));
    // With the option off, frame 10 lies within the first object, yet the focus stays on the
    // second.
    edit().options().moveFrameFollowFocusObject = 0;
    edit().setCurrentFrame(10);
    EXPECT_EQ(scene().getFocusObject(), b);
    edit().setFocusObject(nullptr);
    // Dropping the focus is announced as well, with a null object, so handlers must expect one.
    EXPECT_EQ(focusEvents.back(), nullptr);
}

// Two forms count: digits with a closing "f" are frames, digits with an optional fraction are
// seconds. Seconds are multiplied by rate / scale and cut to whole frames: 2 s at 30000/1001 is
// 59.94, so 100 becomes 159. Text of another form, such as "1.5f", "1." or "-5f", leaves the
// cursor alone.
TEST_F(Attention, CustomFrameMoves) {
    struct Case {
        const wchar_t* text;
        // The sign of the move: "5f" from frame 100 ends at 105 with 1 and at 95 with -1.
        std::int32_t direction;
        std::int32_t rate, scale;
        std::int32_t from, to;
    };
    // Too large a number of seconds is ignored, and the cursor stays at 100. Too large a number of
    // frames instead runs to the end of the scene: the long row of ones stops at 400, and
    // 99999999999f backwards stops at 0.
    const std::wstring huge = std::wstring(400, L'9') + L".5";  // beyond a double
    // Long enough to overflow the stack of a recursive pattern matcher.
    const std::wstring longFrames = std::wstring(100000, L'1') + L"f";
    const std::wstring longJunk = std::wstring(100000, L'1') + L"x";
    // Rows hold plain pointers into the three strings above, which therefore have to outlive the
    // table.
    const Case cases[] = {
        {L"5f", 1, 30, 1, 100, 105},
        {L"5f", -1, 30, 1, 100, 95},
        {L"1", 1, 30, 1, 100, 130},
        {L"1.5", 1, 30, 1, 100, 145},
        {L"2", 1, 30000, 1001, 100, 159},
        {L"f", 1, 30, 1, 100, 100},
        {L"1.5f", 1, 30, 1, 100, 100},
        {L"abc", 1, 30, 1, 100, 100},
        {L"", 1, 30, 1, 100, 100},
        {L"-5f", 1, 30, 1, 100, 100},
        {L"99999999999f", -1, 30, 1, 100, 0},
        {L"0.1", 1, 30, 1, 100, 103},
        {huge.c_str(), 1, 30, 1, 100, 100},
        {L"00000000005f", 1, 30, 1, 100, 105},
        {L"000f", 1, 30, 1, 100, 100},
        {longFrames.c_str(), 1, 30, 1, 100, 400},
        {longJunk.c_str(), 1, 30, 1, 100, 100},
        {L"1.", 1, 30, 1, 100, 100},
        {L".5", 1, 30, 1, 100, 100},
        {L"15", 1, 2, 1, 100, 130},
    };
    for (const Case& c : cases) {
        scene().videoRate = c.rate;
        scene().videoScale = c.scale;
        // The cursor is put back directly, so that no row depends on where the previous one ended.
        scene().cursorFrame = c.from;
        edit().parseFrameText(c.text, c.direction);
        EXPECT_EQ(scene().getCursorFrame(), c.to) << System::wideToUtf8(c.text);
    }
}

TEST_F(Attention, LayerNames) {
    // An unnamed layer is shown by its index plus one, so index 0 reads "Layer1".
    EXPECT_EQ(edit().getLayerName(0), L"Layer1");
    scene().findLayerLane(1)->layer->name = L"背景";
    EXPECT_EQ(edit().getLayerName(1), L"背景");
    EXPECT_EQ(edit().getLayerName(99), L"Layer100") << "beyond the lanes: the shared empty lane, unnamed";
}

TEST_F(Attention, FocusSectionMovesTheSettingWindowsCursor) {
    struct Window : Edit::SettingRefresh {
        bool showsSettingSection(std::int32_t section) const override { return section == shown; }
        void setSettingCursorFrame(std::int32_t frame) override { cursor.push_back(frame); }
        std::int32_t shown = -1;
        std::vector<std::int32_t> cursor;
    } window;
    edit().addSettingRefresh(&window);
    // The object runs from 0 to 99, so these two points divide it into three sections, starting at
    // 0, 30 and 60.
    a->sections = {30, 60};
    edit().setFocusSection(a, 1);
    EXPECT_TRUE(window.cursor.empty()) << "not the focus object";
    edit().setFocusObject(a);
    // Sections 0, 1 and 2 move the cursor to 0, 30 and 60. From 3 on it stops at the end frame,
    // 99, and 9 gives the same. Section -1 adds no entry.
    for (std::int32_t section : {-1, 0, 1, 2, 3, 9}) edit().setFocusSection(a, section);
    // The window now claims to show section 2 already, so the next call must not move its cursor:
    // the list keeps five entries.
    window.shown = 2;
    edit().setFocusSection(a, 2);
    EXPECT_EQ(window.cursor, (std::vector<std::int32_t>{0, 30, 60, 99, 99}));
    // The window is a local of this test and goes before the service, which must not keep its
    // pointer.
    edit().removeSettingRefresh(&window);
}

// The second argument asks for the event: selecting with false changes the selection but leaves
// the count at 2. A result of false means that the object was selected already.
TEST_F(Attention, SelectingObjects) {
    scene().findLayerLane(1)->layer->lock = 1;
    EXPECT_TRUE(edit().selectObject(a, true));
    EXPECT_FALSE(edit().selectObject(a, true));
    EXPECT_TRUE(edit().selectObject(c, true)) << "a locked layer still answers true";
    EXPECT_EQ(scene().selection.objects, (std::vector<ObjectPtr>{a}));
    EXPECT_EQ(selectionEvents, 2);
    EXPECT_TRUE(edit().selectObject(b, false));
    EXPECT_EQ(selectionEvents, 2);
    edit().clearSelection(true);
    EXPECT_TRUE(scene().selection.objects.empty());
    // Clearing has to reset the flag in each object as well as empty the list.
    EXPECT_EQ(a->selected + b->selected, 0);
    EXPECT_EQ(scene().selection.maxLayer, 0);
    EXPECT_EQ(selectionEvents, 3);
    edit().clearSelection(true);
    EXPECT_EQ(selectionEvents, 3) << "an empty selection stays silent";
}

// A click on one member takes in the whole group as one change: two objects are selected, with a
// single event.
TEST_F(Attention, GroupClickSelectsTheLiveMembers) {
    auto group = std::make_shared<Edit::Group>();
    a->joinGroup(group);
    c->joinGroup(group);
    b->joinGroup(group);
    scene().findLayerLane(1)->layer->lock = 1;
    edit().clickSelectObject(control(), a, true);
    std::vector<ObjectPtr> selected = scene().selection.objects;
    // The order in which members are selected is not part of the rule, so both lists are sorted by
    // address before they are compared.
    std::sort(selected.begin(), selected.end());
    std::vector<ObjectPtr> expected{a, b};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected) << "the member on the locked layer stays out";
    EXPECT_EQ(selectionEvents, 1);
    EXPECT_EQ(input.target, control());
    EXPECT_EQ(input.code, Edit::SelectionInput::kCtrlKey);
    // Cleared so that a new request to hold the keyboard would show; the click on a selected
    // object makes none.
    input.target = nullptr;
    edit().clickSelectObject(control(), b, true);
    EXPECT_EQ(input.target, nullptr) << "already selected: nothing more happens";
    EXPECT_EQ(selectionEvents, 1);
}

TEST_F(Attention, CtrlClickOnASelectedObjectUnselectsItAtRelease) {
    // Selected without events, so the one event counted below belongs to the toggle.
    edit().selectObject(a, false);
    edit().selectObject(b, false);
    input.ctrl = true;
    input.doubleClick = true;
    // The press only marks the object; it leaves the selection at the release. The first attempt
    // has to be ignored, or a double click would end up unselecting its object.
    edit().setCtrlClickObject(a);
    EXPECT_EQ(scene().selection.ctrlAnchor, nullptr) << "not on the second press of a double click";
    input.doubleClick = false;
    edit().setCtrlClickObject(a);
    EXPECT_EQ(scene().selection.ctrlAnchor, a.get());
    edit().ctrlToggleSelection(control());
    EXPECT_EQ(scene().selection.objects, (std::vector<ObjectPtr>{b}));
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(input.code, Edit::SelectionInput::kCtrlKey);
    // One object left the selection and the other stayed, announced once.
    EXPECT_EQ(selectionEvents, 1);
    // The release of Ctrl with the key-hold target pending ends there.
    edit().ctrlToggleSelection(control());
    EXPECT_EQ(scene().selection.objects.size(), 1u);
}

TEST_F(Attention, ClickReleaseWithoutCtrl) {
    edit().selectObject(a, false);
    // Without a control holding the keyboard focus the selection is cleared.
    edit().ctrlToggleSelection(control());
    EXPECT_TRUE(scene().selection.objects.empty());
    EXPECT_EQ(selectionEvents, 1);
    // With one, the first release waits for the focus release; the next clears.
    edit().selectObject(a, false);
    input.focusControl = true;
    edit().ctrlToggleSelection(control());
    EXPECT_EQ(scene().selection.objects.size(), 1u);
    // The code tells the two kinds of hold apart: this one waits for a control to give up the
    // keyboard focus, not for Ctrl.
    EXPECT_EQ(input.code, Edit::SelectionInput::kFocusRelease);
    // The test moves the hold on from its focus stage; with Ctrl up, the following release then
    // clears the selection.
    input.code = Edit::SelectionInput::kCtrlKey;
    edit().ctrlToggleSelection(control());
    EXPECT_TRUE(scene().selection.objects.empty());
    // A drag keeps the Ctrl-clicked object selected.
    edit().selectObject(a, false);
    input.ctrl = true;
    input.dragging = true;
    // Pressing with Ctrl starts a drag as well as a toggle, so the release at the end of a drag
    // must not take the object out of the selection.
    edit().setCtrlClickObject(a);
    edit().ctrlToggleSelection(control());
    EXPECT_EQ(a->selected, 1);
}

}  // namespace
