/*
 * Drives the time curve window inside a running program and checks what it shows, stores and
 * undoes. A test hands run a body that places objects, marks number items with timeControl, picks
 * a target through openTarget or the focus, and then calls the window directly or sends it mouse
 * events. Results are read back from the items' timeCurve, the curve control, the recorded menus
 * and message boxes, and the undo count. The window, the services and the scripted dialog answers
 * are shared objects, so an answer must be scripted before the action that asks for it, and dialog
 * hooks and translation tables are put back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "SettingProgramFixture.h"
#include "component/setting/EffectTimeSettingComponent.h"
#include "component/setting/SettingDialogs.h"
#include "component/setting/TimeCurve.h"
#include "edit/commands/ClipboardCommands.h"
#include "edit/commands/ProjectCommands.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectService.h"
#include "effect/MovementParamsManager.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "system/FileName.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/IconShape.h"
#include "window/ToolTips.h"
#include "window/WindowFloating.h"
#include "window/WindowService.h"

namespace {

using Platform::Ui::MessageBoxResult;
using SettingTest::SettingProgram;

// Hands out the one shared window as a reference. The instance pointer is dereferenced unchecked,
// so this belongs inside a run body, where the program exists.
Component::EffectTimeSettingComponent& timeWindow() {
    return *System::Singleton<Component::EffectTimeSettingComponent>::instance();
}

// Adds to the program fixture the setup that many tests here begin with: a single timed item
// already open in the window.
class TimeWindowTest : public SettingProgram {
protected:
    // A new text object whose X follows its time curve, opened in the time window.
    Effect::EffectItemNumber& openTimedX() {
        const auto text = createObject(L"テキスト", 0);
        auto& x = item<Effect::EffectItemNumber>(*text, L"標準描画", L"X");
        timeControl(*text, x);
        // The item is named outright, so the target is set without a focus object. Tests of the
        // title popup, which lists the focus object's items, call setFocusObject themselves.
        timeWindow().openTarget(text, &x);
        return x;
    }
};

// Two timed items sit in different effects of one object, so the item that ends up as target shows
// which rule chose it: openTarget takes the item it is given, while a focus change looks in the
// output effect.
TEST_F(TimeWindowTest, TheFocusTargetsTheOutputEffectAndTheIconOpensTheWindowOnAnyItem) {
    run([&] {
        auto& window = timeWindow();
        const auto text = createObject(L"テキスト", 0);
        auto& size = SettingProgram::item<Effect::EffectItemNumber>(*text, L"テキスト", L"サイズ");
        auto& zoom = SettingProgram::item<Effect::EffectItemNumber>(*text, L"標準描画", L"拡大率");
        timeControl(*text, size);
        timeControl(*text, zoom);
        // Hidden, the focus chooses nothing.
        edit->setFocusObject(text);
        EXPECT_FALSE(window.curve.target);

        window.openTarget(text, &size);
        EXPECT_FALSE(window.isHidden());
        EXPECT_EQ(window.curve.target.item, &size);
        EXPECT_EQ(window.titleText, L"テキスト [サイズ] 直線移動(時間制御)");
        // The object already had the focus from the hidden step, so the focus is dropped first and
        // then given back. The target has to follow both changes.
        edit->setFocusObject(nullptr);
        EXPECT_FALSE(window.curve.target);
        edit->setFocusObject(text);
        EXPECT_EQ(window.curve.target.item, &zoom);  // the output effect, not the input's item
        // The list covers both effects, unlike the automatic choice, so it holds サイズ as well as
        // 拡大率.
        EXPECT_EQ(Component::EffectTimeSettingComponent::getTargetList(text).size(), 2u);
    });
}

// The two guide lines through the middle of the plot are dotted like the other guide lines of the
// program (3 on, 3 off), not dashed like the object lane's lines.
TEST_F(TimeWindowTest, TheMiddleGuideLinesAreDottedThreeOnThreeOff) {
    run([&] {
        openTimedX();
        Component::EffectTimeSettingControl& curve = timeWindow().curve;
        const std::int32_t w = curve.plot.w, h = curve.plot.h;
        // The plot begins 10 pixels inside the control, so its middle row is 10 + h / 2, which is
        // the (h + 20) / 2 below. At the smallest width, 80, the vertical line is at 50 and the
        // samples end before 34, so x runs from 16 to 27: twelve columns, two full periods of six.
        ASSERT_GE(w, 80);
        ASSERT_GE(h, 20);
        // Painting is called directly so that the pixels read below come from the curve's present
        // state and not from some earlier paint.
        curve.procPaint();
        Media::RenderTargetWindow* host = timeWindow().controlRenderTarget();
        ASSERT_TRUE(host && host->windowTarget());
        const auto& bitmap = host->windowTarget()->target();
        const auto pixel = [&](int x, int y) {
            // Plot coordinates are relative to the control, while the bitmap covers the whole host
            // window, so fullRect's corner is added first. A row is stride bytes long and a pixel
            // takes 4.
            const std::uint8_t* p = bitmap->pixels() +
                                    static_cast<std::size_t>(curve.fullRect.top + y) * bitmap->stride() +
                                    static_cast<std::size_t>(curve.fullRect.left + x) * 4;
            // Packs three colour bytes into one number so that pixels can be compared with a
            // single ==. The fourth byte is left out and cannot make two equal colours differ.
            return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        };
        // The left part of the horizontal line, clear of the cursor mark at the left edge and of the
        // curve and the vertical line in the middle.
        const int y = (h + 20) / 2, from = 16, to = (w + 20) / 2 - 16;
        // Three checks are needed together. A blank row would pass the period of six, so inked
        // must be true; a solid line would pass it too, but it also repeats every 4 pixels, so
        // periodFour must be false. With 3 on and 3 off, a pixel that starts a dot and the one 4
        // further on differ.
        bool inked = false, periodSix = true, periodFour = true;
        // The background is sampled three rows above the line, where the line itself cannot colour
        // it.
        const std::uint32_t ground = pixel(from, y - 3);
        for (int x = from; x + 6 < to; ++x) {
            periodSix = periodSix && pixel(x, y) == pixel(x + 6, y);
            periodFour = periodFour && pixel(x, y) == pixel(x + 4, y);
            inked = inked || pixel(x, y) != ground;
        }
        EXPECT_TRUE(inked) << "the line is drawn";
        EXPECT_TRUE(periodSix) << "3 on, 3 off";
        EXPECT_FALSE(periodFour) << "dashed, not dotted";
    });
}

// Follows one handle drag from press to release, then checks that it reached the linked items,
// that it counts as one undo step and that undo brings back both the item's list and the curve on
// screen.
TEST_F(TimeWindowTest, APointDragIsOneStepAndALinkedGroupTakesTheCurveOnEveryMember) {
    run([&] {
        auto& window = timeWindow();
        const auto text = createObject(L"テキスト", 0);
        auto& x = SettingProgram::item<Effect::EffectItemNumber>(*text, L"標準描画", L"X");
        timeControl(*text, x);
        window.openTarget(text, &x);
        Component::EffectTimeSettingControl& curve = window.curve;
        curve.setControlValues({0.1, 0.2, 0.3, 0.4});
        // A plot of 100 by 100 makes a pixel worth 0.01, so positions and results can be worked
        // out by hand whatever size the window has.
        curve.plot = {100, 100};
        // Counted after setControlValues, so that a step added by that call is not taken for the
        // drag's.
        const std::size_t before = undoSteps();
        // The out-handle of the first point ends at (10 + 10, 110 - 20).
        curve.procLeftDown(20, 90);
        ASSERT_EQ(curve.dragPart, Component::TimeCurve::kOutHandle);
        // Drag distances are measured from the press, not from the previous move. The last one,
        // (20, -20), turns the handle (0.1, 0.2) into (0.3, 0.4), as y grows upwards in the plot;
        // adding both moves up would give (0.4, 0.5).
        curve.procMouseDrag(10, -10);
        curve.procMouseDrag(20, -20);
        curve.procLeftUp(40, 70);
        EXPECT_EQ(undoSteps(), before + 1);
        const std::vector<double> expected{0.3, 0.4, 0.3, 0.4};
        auto& z = SettingProgram::item<Effect::EffectItemNumber>(*text, L"標準描画", L"Z");
        // Z was not opened or dragged; it gets the curve through its link with X. The comparison
        // allows a tiny difference because the values come from pixel arithmetic.
        for (const auto* member : {&x, &z}) {
            ASSERT_EQ(member->timeCurve.size(), 4u);
            for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(member->timeCurve[i], expected[i], 1e-9);
        }
        System::Singleton<Undo::UndoService>::instance()->undo();
        EXPECT_EQ(x.timeCurve, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
        // The control has to reload after the undo. If it kept the dragged points, the next edit
        // would write them back over the restored list.
        EXPECT_EQ(curve.getControlValues(), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));

        // A list holding a number that is not finite stores the straight curve.
        curve.setControlValues({0.1, std::numeric_limits<double>::quiet_NaN(), 0.3, 0.4});
        // One bad number drops the whole list, the three good ones included. An empty timeCurve is
        // how the straight curve is stored.
        EXPECT_TRUE(x.timeCurve.empty());
        // A point in the middle gives the straight curve three points. That takes twelve numbers,
        // against the four that suffice for a curve with just its two ends.
        curve.addControlPoint(0.5, 0.5);
        EXPECT_EQ(x.timeCurve.size(), 12u);
    });
}

// Runs createPreset twice under the same name. The first run must write the file and register the
// preset; the second meets the taken name, and Cancel must lead back to the name dialog instead of
// ending the command.
TEST_F(TimeWindowTest, CreatingAPresetAsksAgainWithTheTypedNameAndWritesTheCurve) {
    run([&] {
        auto& window = timeWindow();
        openTimedX();
        window.curve.setControlValues({0, 0, 0.25, 0, 0.5, 0.75, 0.125, 0, 1, 1, 0.25, 0});

        // One scripted reply of the name dialog; ok false stands for closing it without a name.
        struct Answer {
            std::wstring name, label;
            bool ok;
        };
        // The first reply serves the first createPreset. The second run uses the other two: the
        // taken name, then a refusal when the dialog returns after Cancel, which ends the loop.
        std::deque<Answer> answers = {{L"curve", L"mine", true}, {L"curve", L"mine", true}, {L"", L"", false}};
        std::vector<std::wstring> shownNames;
        Component::SettingDialogs::instance().nameLabelFolder = [&](const std::wstring&, const wchar_t*,
                                                                    std::wstring& name, std::wstring& label,
                                                                    const std::vector<std::wstring>&) {
            // Records the name the dialog is opened with, before the reply overwrites it. This is
            // how the test sees that the typed name was kept.
            shownNames.push_back(name);
            // front on an empty deque is undefined, so the queue needs a reply for each time the
            // dialog is shown.
            const Answer a = answers.front();
            answers.pop_front();
            if (!a.ok) return false;
            name = a.name, label = a.label;
            return true;
        };
        window.createPreset();
        const std::string path = System::wideToUtf8(System::FileName::expanded(L"%Default%\\curve.params"));
        // Opened in binary mode so that the line end arrives unchanged and the \r\n in the
        // expected text is really compared.
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(bytes.str(), "params=0,0,0.25,0,0.5,0.75,0.125,0,1,1,0.25,0\r\n");
        bool found = false;
        // Searches by the preset's name rather than by its map key, and takes the label from the
        // same entry.
        for (const auto& [key, preset] : Effect::EffectService::instance()->movementParams.presets)
            if (preset.name == L"curve") found = std::wstring(preset.label) == L"mine";
        EXPECT_TRUE(found);

        // The name is taken: Cancel to the question brings the dialog back with the typed name.
        Platform::Ui::Testing::takeMessageBoxes();
        // The answer is queued before createPreset, because the question is asked and answered
        // inside that call. The boxes were drained just above, so the count of one below belongs
        // to this run alone.
        Platform::Ui::Testing::scriptMessageBoxAnswer(MessageBoxResult::Cancel);
        shownNames.clear();
        window.createPreset();
        EXPECT_EQ(Platform::Ui::Testing::takeMessageBoxes().size(), 1u);
        // The dialog opened empty at first and then with the name typed before, so two showings
        // are expected.
        EXPECT_EQ(shownNames, (std::vector<std::wstring>{L"", L"curve"}));
        // The hook refers to locals of this body, so it is removed before they go out of scope.
        Component::SettingDialogs::instance().nameLabelFolder = nullptr;
    });
}

// OK to the overwrite question writes the current curve over the file and gives the preset the label typed.
TEST_F(TimeWindowTest, AnsweringOkToTheOverwriteQuestionReplacesThePresetsCurve) {
    run([&] {
        auto& window = timeWindow();
        openTimedX();
        // The hook reads this variable by reference, so changing it between the two runs changes
        // the label the next dialog returns.
        std::wstring typedLabel = L"first";
        Component::SettingDialogs::instance().nameLabelFolder = [&](const std::wstring&, const wchar_t*,
                                                                    std::wstring& name, std::wstring& label,
                                                                    const std::vector<std::wstring>&) {
            name = L"mine", label = typedLabel;
            return true;
        };
        window.curve.setControlValues({0.1, 0.2, 0.3, 0.4});
        window.createPreset();
        // The new values differ from the first curve at all four places, so a file or preset left
        // as it was cannot pass the check below.
        window.curve.setControlValues({0.3, 0.4, 0.1, 0.2});
        typedLabel = L"second";
        Platform::Ui::Testing::takeMessageBoxes();
        Platform::Ui::Testing::scriptMessageBoxAnswer(MessageBoxResult::Ok);
        window.createPreset();
        // Removed before the first ASSERT. A failed ASSERT returns from the body at once and would
        // otherwise leave a hook that refers to dead locals.
        Component::SettingDialogs::instance().nameLabelFolder = nullptr;
        const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, L"同名のプリセットが存在しています\n上書きしますか？");
        const auto& presets = Effect::EffectService::instance()->movementParams.presets;
        // Checked first because at throws when the key is not there.
        ASSERT_TRUE(presets.count(L"mine"));
        EXPECT_EQ(presets.at(L"mine").values, (std::vector<double>{0.3, 0.4, 0.1, 0.2}));
        EXPECT_EQ(std::wstring(presets.at(L"mine").label), L"second");
    });
}

// The target goes with a focus change while the window is hidden, and with its object taken off the
// timeline; the title then returns to the bar's own text.
TEST_F(TimeWindowTest, HidingThenRefocusingOrDeletingTheObjectClearsTheTarget) {
    run([&] {
        auto& window = timeWindow();
        const auto text = createObject(L"テキスト", 0);
        auto& x = item<Effect::EffectItemNumber>(*text, L"標準描画", L"X");
        timeControl(*text, x);
        window.openTarget(text, &x);
        ASSERT_EQ(window.curve.target.item, &x);
        // toggleClient flips the visibility, so it hides the window here just because openTarget
        // has shown it. The assertion after it confirms the direction.
        System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        ASSERT_TRUE(window.isHidden());
        edit->setFocusObject(text);
        EXPECT_FALSE(window.curve.target);
        EXPECT_EQ(window.title.titleText.text, L"時間制御");

        window.openTarget(text, &x);
        ASSERT_FALSE(window.isHidden());
        ASSERT_EQ(window.curve.target.item, &x);
        // The command takes no object; what it removes comes from the editor's state, and the text
        // is the sole object placed here. The window is visible this time, so the target must go
        // because of the deletion and not because of hiding.
        Edit::ClipboardCommands::deleteObject();
        EXPECT_FALSE(window.curve.target);
        // The points must go with the target, or the plot would still show the curve of an object
        // that is no longer on the timeline.
        EXPECT_TRUE(window.curve.points.empty());
        EXPECT_EQ(window.title.titleText.text, L"時間制御");
    });
}

// Checks how the two popups are made up. X, Y and Z are linked, so they fill one entry of the
// target popup, and its check mark sits on the entry that holds the present target.
TEST_F(TimeWindowTest, TheTitlePopupListsALinkedGroupOnceAndThePresetPopupEndsWithCreate) {
    run([&] {
        auto& window = timeWindow();
        const auto text = createObject(L"テキスト", 0);
        auto& x = SettingProgram::item<Effect::EffectItemNumber>(*text, L"標準描画", L"X");
        auto& size = SettingProgram::item<Effect::EffectItemNumber>(*text, L"テキスト", L"サイズ");
        timeControl(*text, x);
        timeControl(*text, size);
        // Without a target the preset popup is only a tooltip.
        Platform::Ui::Testing::takePopupMenus();
        window.showPresetMenu();
        EXPECT_TRUE(Platform::Ui::Testing::takePopupMenus().empty());

        window.openTarget(text, &x);
        // The popup lists the items of the focus object, so the text needs the focus as well. The
        // target stays on X, since X is the timed item of the output effect.
        edit->setFocusObject(text);
        window.showTargetMenu();
        std::vector<Platform::Ui::MenuItems> menus = Platform::Ui::Testing::takePopupMenus();
        ASSERT_EQ(menus.size(), 1u);
        ASSERT_EQ(menus[0].size(), 2u);
        // The entries follow the order of the effects: the input effect's サイズ comes before the
        // output effect's group, although X was timed first.
        EXPECT_EQ(menus[0][0].text, L"テキスト [サイズ]");
        EXPECT_EQ(menus[0][1].text, L"テキスト [X,Y,Z]");
        EXPECT_FALSE(menus[0][0].checked);
        EXPECT_TRUE(menus[0][1].checked);
        for (const auto& entry : menus[0]) EXPECT_TRUE(entry.radioCheck) << "one target of several";

        // No presets installed: the separator and the create item only.
        window.showPresetMenu();
        menus = Platform::Ui::Testing::takePopupMenus();
        ASSERT_EQ(menus.size(), 1u);
        ASSERT_EQ(menus[0].size(), 2u);
        EXPECT_EQ(menus[0][0].kind, Platform::Ui::MenuItem::Kind::Separator);
        EXPECT_EQ(menus[0][1].text, L"現在の設定でプリセットを作成");
    });
}

TEST_F(TimeWindowTest, TheShippedPresetsAreListedAndEachGivesItsCurve) {
    // A fresh install: the program folder holds the shipped preset file.
    std::filesystem::copy_file(::Test::appFolder() / "preset.params", dir.path() / "preset.params");
    // The preset file is put in place before run, because the body finds the presets already
    // loaded and does not load them itself.
    run([&] {
        auto& window = timeWindow();
        auto& x = openTimedX();

        struct Case {
            const wchar_t* name;
            bool slowStart;  // behind the straight curve a quarter of the way in, or ahead of it
        };
        // The cases run on the same item, and a choice replaces the curve left by the one before.
        for (const Case& c : {Case{L"加速", true}, Case{L"減速", false}, Case{L"加速減速", true}}) {
            std::vector<std::wstring> shown;
            Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
                // An id of 0 means that nothing is chosen, so a name that is not listed leaves the
                // curve alone and is reported by the find check below.
                std::uint32_t id = 0;
                for (const Platform::Ui::MenuItem& item : items) {
                    shown.push_back(item.text);
                    if (item.text == c.name) id = item.id;
                }
                return id;
            });
            window.showPresetMenu();
            ASSERT_NE(std::find(shown.begin(), shown.end(), c.name), shown.end()) << System::wideToUtf8(c.name);
            EXPECT_EQ(shown.size(), 8u) << "six presets, the separator and the create item";
            // Four numbers describe a curve with no points between its ends. Checking the count
            // first also rules out an empty list, which would be evaluated as the straight curve.
            ASSERT_EQ(x.timeCurve.size(), 4u) << System::wideToUtf8(c.name);
            // The straight curve gives 0.25 at 0.25, so a smaller result means a slow start and a
            // larger one a fast start. 加速減速 starts slowly too, which is why it shares its flag
            // with 加速.
            const double quarter = Component::TimeCurve::evaluate(Component::TimeCurve::fromValues(x.timeCurve), 0.25);
            EXPECT_EQ(quarter < 0.25, c.slowStart) << System::wideToUtf8(c.name) << " " << quarter;
        }
    });
}

// The preset popup follows each preset's menu settings: sorted by order, hidden ones left out, a label
// path nesting sub-menus that later presets of the same path share.
TEST_F(TimeWindowTest, ThePresetPopupFollowsTheMenuSettingsOfEachPreset) {
    std::filesystem::create_directories(dir.path() / "data" / "Default");
    // Presets that share a file are keyed name@file, here a@set to d@set. The values of b, c and d
    // do not matter, since a is the one that gets chosen.
    std::ofstream(dir.path() / "data" / "Default" / "set.params") << "a=0,0,1,1\nb=1\nc=2\nd=3\n";
    run([&] {
        auto& window = timeWindow();
        auto& x = openTimedX();
        auto& presets = Effect::EffectService::instance()->movementParams.presets;
        ASSERT_EQ(presets.size(), 4u);
        // Changed in memory after loading. The popup is opened later and must reflect these
        // values.
        presets.at(L"a@set").label = L"G\\H";
        presets.at(L"b@set").hide = 2;
        presets.at(L"c@set").label = L"G";
        presets.at(L"d@set").order = -1;

        std::vector<std::wstring> shown;
        // Flattens the menu depth first into paths such as G/H/a@set, a sub-menu before its
        // children. It is a std::function because a lambda held in auto cannot call itself by
        // name.
        std::function<void(const Platform::Ui::MenuItems&, const std::wstring&)> walk =
            [&](const Platform::Ui::MenuItems& items, const std::wstring& prefix) {
                for (const Platform::Ui::MenuItem& item : items) {
                    if (item.kind == Platform::Ui::MenuItem::Kind::Separator) continue;
                    shown.push_back(prefix + item.text);
                    walk(item.children, prefix + item.text + L"/");
                }
            };
        std::uint32_t chosen = 0;
        Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            walk(items, L"");
            // The order -1 puts d@set at index 0, so the G sub-menu is at 1; its first child is H,
            // and H's first child is a@set. at throws if the menu has another shape, where []
            // would read past the end.
            chosen = items.at(1).children.at(0).children.at(0).id;  // G/H/a@set
            return chosen;
        });
        // The list button of the title bar (left of the close button), clicked by the window system's own
        // mouse events.
        ASSERT_FALSE(window.title.iconButtons.empty());
        // The position in the list alone does not prove which button this is, so its tooltip is
        // checked before it is clicked.
        const Control::IconButtonControl& listButton = *window.title.iconButtons.front();
        ASSERT_EQ(listButton.tooltipText, L"制御点のプリセットを読込");
        EXPECT_EQ(listButton.icon, &Control::IconShape::List);
        const int cx = listButton.controlRect.left + listButton.controlRect.width / 2;
        const int cy = listButton.controlRect.top + listButton.controlRect.height / 2;
        namespace T = Platform::Ui::Testing;
        const Platform::Ui::WindowHandle handle = window.controlWindow();
        T::sendMouseEvent(handle, T::MouseEventKind::Move, cx, cy, 0, 0);
        T::sendMouseEvent(handle, T::MouseEventKind::Press, cx, cy, T::LeftButton, 0);
        T::sendMouseEvent(handle, T::MouseEventKind::Release, cx, cy, T::LeftButton, 0);
        // b@set does not appear because it is hidden. G is listed once although a@set and c@set
        // both lie under it, and c@set follows H because a@set created the sub-menus first.
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"d@set", L"G", L"G/H", L"G/H/a@set", L"G/c@set",
                                                    L"現在の設定でプリセットを作成"}));
        // A real entry needs an id other than 0, as 0 is the answer for no choice.
        EXPECT_NE(chosen, 0u);
        EXPECT_EQ(x.timeCurve, (std::vector<double>{0, 0, 1, 1}));
    });
}

// A preset's name is the user's own: an "&" in it reaches the menu doubled, so it shows as typed.
TEST_F(TimeWindowTest, APresetNameShowsItsAmpersandAsTyped) {
    std::filesystem::create_directories(dir.path() / "data" / "Default");
    // A file of one preset names it after the file.
    std::ofstream(dir.path() / "data" / "Default" / "r&d.params") << "x=0,0,1,1\n";
    run([&] {
        auto& window = timeWindow();
        openTimedX();
        std::vector<std::wstring> shown;
        Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            for (const Platform::Ui::MenuItem& item : items)
                if (item.kind != Platform::Ui::MenuItem::Kind::Separator) shown.push_back(item.text);
            // Nothing is chosen; the test is about the entry texts alone.
            return 0;
        });
        window.showPresetMenu();
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"r&&d", L"現在の設定でプリセットを作成"}));
    });
}

// An item name is the effect's or script's own: an "&" in it reaches the title's target popup doubled, so
// the entry shows the name as written instead of taking the next letter as its key.
TEST_F(TimeWindowTest, AnItemNameShowsItsAmpersandAsWrittenInTheTargetPopup) {
    namespace T = Platform::Ui::Testing;
    run([&] {
        auto& window = timeWindow();
        const auto text = createObject(L"テキスト", 0);
        auto& size = SettingProgram::item<Effect::EffectItemNumber>(*text, L"テキスト", L"サイズ");
        timeControl(*text, size);
        // Renamed in place, so both the popup and the title have to build their text from the
        // item's present name.
        size.name = L"R&D";
        window.openTarget(text, &size);
        edit->setFocusObject(text);  // the output effect has no timed item: no target
        ASSERT_FALSE(window.curve.target);
        std::vector<std::wstring> shown;
        T::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            for (const Platform::Ui::MenuItem& item : items) shown.push_back(item.text);
            // Chooses the first entry, which sets the target again. The check for an empty menu
            // keeps front from being called on nothing.
            return items.empty() ? 0 : items.front().id;
        });
        const Window::ControlRect& bar = window.title.controlRect;
        // A spot near the left end of the bar, on the title and away from the buttons at its
        // right.
        const int x = bar.left + 20, y = bar.top + bar.height / 2;
        const Platform::Ui::WindowHandle handle = window.controlWindow();
        T::sendMouseEvent(handle, T::MouseEventKind::Move, x, y, 0, 0);
        T::sendMouseEvent(handle, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
        T::sendMouseEvent(handle, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
        // Handles what the click has left in the message queue before the results are read.
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(shown, (std::vector<std::wstring>{L"テキスト [R&&D]"}));
        EXPECT_EQ(window.curve.target.item, &size);
        // The doubled ampersand belongs to the menu text alone; the title keeps the single one.
        EXPECT_EQ(window.titleText, L"テキスト [R&D] 直線移動(時間制御)");
    });
}

// The panel's options, as the curve's right-click menu ends with them: the exact labels in order, a check
// mark only for a value above 0, and a choice that stores 1 or 0 whatever odd value the settings held.
TEST_F(TimeWindowTest, TheWindowMenuChecksAndTogglesItsThreeOptions) {
    namespace T = Platform::Ui::Testing;
    run([&] {
        auto& window = timeWindow();
        openTimedX();
        // An odd value on purpose: it is not 0, yet not above 0 either, so it separates the rule
        // for the check mark from a plain test for non-zero.
        window.displaySectionTime = -1;
        const Window::ControlRect& at = window.curve.controlRect;
        const int cx = at.left + at.width / 2, cy = at.top + at.height / 2;
        // Right-clicks the curve and chooses the entry the path leads to (empty: none).
        const auto rightClick = [&](const std::vector<std::wstring>& path) {
            Platform::Ui::MenuItems shown;
            T::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
                shown = items;
                // Walks down one menu level for each step of the path. For {options, show} the
                // first step finds the sub-menu and moves to its children, and the second returns
                // the entry's id. An empty path skips the loop and chooses nothing.
                const Platform::Ui::MenuItems* level = &items;
                for (std::size_t k = 0; k < path.size(); ++k) {
                    const auto found =
                        std::find_if(level->begin(), level->end(), [&](const auto& e) { return e.text == path[k]; });
                    if (found == level->end()) return 0;
                    if (k + 1 == path.size()) return found->id;
                    level = &found->children;
                }
                return 0;
            });
            const Platform::Ui::WindowHandle handle = window.controlWindow();
            T::sendMouseEvent(handle, T::MouseEventKind::Move, cx, cy, 0, 0);
            T::sendMouseEvent(handle, T::MouseEventKind::Press, cx, cy, T::RightButton, 0);
            T::sendMouseEvent(handle, T::MouseEventKind::Release, cx, cy, T::RightButton, 0);
            Platform::Ui::processPendingMessages();
            // The copy was taken before the choice took effect, so its check marks show the state
            // before this click.
            return shown;
        };
        const std::wstring position = L"中間点の位置を表示", time = L"中間点の時間を表示";
        const std::wstring options = L"オプション", show = L"時間制御の設定対象へ変更した時にウィンドウを表示";

        Platform::Ui::MenuItems menu = rightClick({});
        const auto first = std::find_if(menu.begin(), menu.end(), [&](const auto& e) { return e.text == position; });
        ASSERT_NE(first, menu.end());
        // Makes first[0] to first[3] valid to read.
        ASSERT_GE(menu.end() - first, 4);
        EXPECT_TRUE(first[0].checked);
        EXPECT_EQ(first[1].text, time);
        EXPECT_FALSE(first[1].checked) << "-1 is on for drawing, but the mark is for a value above 0";
        EXPECT_EQ(first[2].kind, Platform::Ui::MenuItem::Kind::Separator);
        EXPECT_EQ(first[3].kind, Platform::Ui::MenuItem::Kind::SubMenu);
        EXPECT_EQ(first[3].text, options);
        ASSERT_EQ(first[3].children.size(), 1u);
        EXPECT_EQ(first[3].children[0].text, show);
        EXPECT_TRUE(first[3].children[0].checked);

        // One choice each, with three different starts: a checked option goes to 0, the unchecked
        // -1 goes to 1, and the entry inside the sub-menu goes to 0.
        rightClick({position});
        rightClick({time});
        rightClick({options, show});
        EXPECT_EQ(window.displaySectionPosition, 0);
        EXPECT_EQ(window.displaySectionTime, 1);
        EXPECT_EQ(window.showWindowTargetMovement, 0);
        EXPECT_FALSE(Component::showsTimeSettingOnMovement());
        menu = rightClick({});
        const auto again = std::find_if(menu.begin(), menu.end(), [&](const auto& e) { return e.text == position; });
        // This also catches an entry that was not found, as the distance from end to end is 0.
        ASSERT_GE(menu.end() - again, 4);
        EXPECT_FALSE(again[0].checked);
        EXPECT_TRUE(again[1].checked);
        EXPECT_FALSE(again[3].children.at(0).checked);
    });
}

// The title's popup and the preset button tell by a tooltip why they have nothing to show.
TEST_F(TimeWindowTest, TheTitleAndThePresetButtonTipWhenThereIsNothingToList) {
    namespace T = Platform::Ui::Testing;
    run([&] {
        auto& window = timeWindow();
        // Toggled only when hidden, since the same call would hide a window that is already open.
        if (window.isHidden()) System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        const Platform::Ui::WindowHandle handle = window.controlWindow();
        // Clicks a spot and returns the tooltip it raises, or an empty string when there is none.
        // The old tooltip and recorded menus are cleared first, so the result belongs to this
        // click, which must open no menu.
        const auto click = [&](const Window::ControlRect& r, int dx) {
            Window::ToolTips::hide();
            T::takePopupMenus();
            const int x = r.left + dx, y = r.top + r.height / 2;
            T::sendMouseEvent(handle, T::MouseEventKind::Move, x, y, 0, 0);
            T::sendMouseEvent(handle, T::MouseEventKind::Press, x, y, T::LeftButton, 0);
            T::sendMouseEvent(handle, T::MouseEventKind::Release, x, y, T::LeftButton, 0);
            Platform::Ui::processPendingMessages();
            EXPECT_TRUE(T::takePopupMenus().empty());
            return Window::ToolTips::isVisible() ? Window::ToolTips::text() : std::wstring();
        };
        ASSERT_FALSE(window.title.iconButtons.empty());
        const Window::ControlRect& presets = window.title.iconButtons.front()->controlRect;
        edit->setFocusObject(nullptr);
        // Three causes are told apart: no focus object, no target for the presets, and below, a
        // focus object that has no timed item.
        EXPECT_EQ(click(window.title.controlRect, 20), L"設定対象のオブジェクトをフォーカスすると表示されます");
        EXPECT_EQ(click(presets, presets.width / 2), L"時間制御の設定対象を選択すると表示されます");
        // A plain object without timeControl, so the title now has an object to look at but
        // nothing in it to list.
        edit->setFocusObject(createObject(L"テキスト", 0));
        EXPECT_FALSE(window.curve.target);
        EXPECT_EQ(click(window.title.controlRect, 20), L"時間制御の設定対象の項目がありません");
        Window::ToolTips::hide();
    });
}

// A media object read without its output effect (an odd project file) has only its input effect, whose
// items the automatic choice never takes.
TEST_F(TimeWindowTest, AMediaObjectWithoutItsOutputEffectOffersNoAutomaticTarget) {
    run([&] {
        auto& window = timeWindow();
        if (window.isHidden()) System::Singleton<Window::WindowService>::instance()->toggleClient(&window);
        const auto text = createObject(L"テキスト", 0);
        auto& size = SettingProgram::item<Effect::EffectItemNumber>(*text, L"テキスト", L"サイズ");
        timeControl(*text, size);
        // With exactly two effects and the input one in front, pop_back is sure to remove the
        // output effect and leave サイズ with its owner.
        ASSERT_EQ(text->effects.size(), 2u);
        ASSERT_EQ(text->effects.front()->kind, Effect::EffectBase::kInput);
        text->effects.pop_back();
        // The focus comes after the removal, because the automatic target is chosen at the moment
        // the focus changes.
        edit->setFocusObject(text);
        EXPECT_FALSE(window.curve.target);
        EXPECT_EQ(window.title.titleText.text, L"時間制御");
        // The popup still lists it.
        EXPECT_EQ(Component::EffectTimeSettingComponent::getTargetList(text).size(), 1u);
    });
}

// A preset whose values form no points (a hand-written file) shows the straight curve, and the item keeps
// the values as they stand, as one undo step; the next edit of the curve writes a list of its own.
TEST_F(TimeWindowTest, APresetOfNoPointsIsStoredAsItStandsAndShownStraight) {
    std::filesystem::create_directories(dir.path() / "data" / "Default");
    // Five numbers fit neither the four of a curve with two ends nor the twelve of one with three
    // points. As the file holds a single preset, the entry is called odd after the file, not five.
    std::ofstream(dir.path() / "data" / "Default" / "odd.params") << "five=0.1,0.2,0.3,0.4,0.5\n";
    run([&] {
        auto& window = timeWindow();
        auto& x = openTimedX();
        // Gives the item a curve of its own first, so that the undo below has something other than
        // an empty list to return to.
        window.curve.setControlValues({0.1, 0.2, 0.3, 0.4});
        Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            for (const Platform::Ui::MenuItem& item : items)
                if (item.text == L"odd") return item.id;
            return 0;
        });
        ASSERT_FALSE(window.title.iconButtons.empty());
        const Control::IconButtonControl& listButton = *window.title.iconButtons.front();
        const int cx = listButton.controlRect.left + listButton.controlRect.width / 2;
        const int cy = listButton.controlRect.top + listButton.controlRect.height / 2;
        namespace T = Platform::Ui::Testing;
        const Platform::Ui::WindowHandle handle = window.controlWindow();
        // Counted after the curve was set and before the click, so the difference is the preset's
        // own step.
        const std::size_t before = undoSteps();
        T::sendMouseEvent(handle, T::MouseEventKind::Move, cx, cy, 0, 0);
        T::sendMouseEvent(handle, T::MouseEventKind::Press, cx, cy, T::LeftButton, 0);
        T::sendMouseEvent(handle, T::MouseEventKind::Release, cx, cy, T::LeftButton, 0);
        Platform::Ui::processPendingMessages();
        EXPECT_EQ(x.timeCurve, (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5}));
        // What is shown and what is stored differ here: the control holds the points of an empty
        // list, while the item keeps the five numbers.
        EXPECT_EQ(window.curve.points, Component::TimeCurve::fromValues({}));
        EXPECT_EQ(undoSteps(), before + 1);
        System::Singleton<Undo::UndoService>::instance()->undo();
        EXPECT_EQ(x.timeCurve, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
        // The undo has brought the four-number curve back, so the point is added to that one:
        // three points, twelve numbers.
        window.curve.addControlPoint(0.5, 0.5);
        EXPECT_EQ(x.timeCurve.size(), 12u);
    });
}

}  // namespace

// The title names the target and its movement, and the curve marks the cursor frame as it moves and when
// another scene is shown.
TEST_F(TimeWindowTest, TheTitleNamesTheMovementAndTheMarkerFollowsTheCursorFrame) {
    run([&] {
        auto& window = timeWindow();
        // The explicit reference return type hands back the item itself; without it the lambda
        // would return a copy, which auto& cannot bind to.
        auto& y = [&]() -> Effect::EffectItemNumber& {
            // This object is longer than the text, so the cursor can be moved to frame 150, past
            // the text's end at 100.
            createObject(L"図形", 1, 0, 300);
            const auto text = createObject(L"テキスト", 0, 0, 100);
            auto& item = SettingProgram::item<Effect::EffectItemNumber>(*text, L"標準描画", L"Y");
            timeControl(*text, item);
            window.openTarget(text, &item);
            return item;
        }();
        // The title starts the linked group at the opened item, so opening it through Y reads
        // Y,Z,X where X would read X,Y,Z.
        ASSERT_EQ(window.curve.target.item, &y);
        // The output effect is named after the object's first effect.
        EXPECT_EQ(window.titleText, L"テキスト [Y,Z,X] 直線移動(時間制御)");
        EXPECT_EQ(window.title.titleText.text, window.titleText);
        // With a language the movement is named in its own section, else by the effect table.
        auto* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        const std::wstring movement = L"直線移動(時間制御)";
        // Both tables get an entry, and the one in the effect table says wrong, so the title shows
        // which of them is asked first.
        translate->sectionTables[movement] = {{movement, L"Linear by time"}};
        translate->effectTable[movement] = L"wrong";
        Translate::translationActive = true;
        // The title is built when it is updated; a changed table alone does not alter the text
        // already there.
        window.updateTitle();
        const std::wstring inSection = window.titleText;
        translate->sectionTables.erase(movement);
        translate->effectTable[movement] = L"Linear (timed)";
        window.updateTitle();
        const std::wstring inEffectTable = window.titleText;
        // Translation is switched off and the added entry removed before the checks, so the shared
        // service is restored even when one of them fails.
        Translate::translationActive = false;
        translate->effectTable.erase(movement);
        EXPECT_EQ(inSection, L"テキスト [Y,Z,X] Linear by time");
        EXPECT_EQ(inEffectTable, L"テキスト [Y,Z,X] Linear (timed)");
        edit->setCurrentFrame(25);
        // Frame 25 of the text's 100 frames gives 25 / 100 = 0.25.
        EXPECT_FLOAT_EQ(window.curve.frameMarker, 0.25f);
        edit->setCurrentFrame(150);
        // Makes sure that the cursor really got there. Had it stopped earlier, the marker would
        // say nothing about a frame past the object's end.
        ASSERT_EQ(scene().getCursorFrame(), 150);
        EXPECT_LT(window.curve.frameMarker, 0.0f) << "past the object's end";

        edit->setCurrentFrame(50);
        // Coming back from another scene picks the target through the focus object, so the text
        // needs the focus before the switch.
        edit->setFocusObject(window.curve.target.object);
        ASSERT_TRUE(window.curve.target);
        Edit::SceneCommands& scenes = System::Singleton<Edit::ProjectCommands>::instance()->scenes;
        scenes.setCurrentScene(1);
        EXPECT_FALSE(window.curve.target) << "the other scene has no focus object";
        // Overwritten by hand so that the 0.5 expected below, 50 / 100, must have been worked out
        // again on the switch and is not left over.
        window.curve.frameMarker = -1;
        scenes.setCurrentScene(0);
        ASSERT_TRUE(window.curve.target);
        EXPECT_FLOAT_EQ(window.curve.frameMarker, 0.5f);
    });
}

// Floated, the window carries the title as its caption, and the bar's own text again without a target.
TEST_F(TimeWindowTest, AFloatedWindowsCaptionFollowsTheTitle) {
    run([&] {
        openTimedX();
        timeWindow().setFloating(true);
        // Lets the window messages raised by floating be handled before the new window is
        // examined.
        Platform::Ui::processPendingMessages();
        auto& window = timeWindow();
        ASSERT_TRUE(window.isFloating());
        ASSERT_TRUE(window.curve.target);
        // The handle of the separate window, so the caption is read from the window system and not
        // from the title string. It is used only while the window floats.
        const Platform::Ui::WindowHandle own = window.floatingWindow()->window();
        EXPECT_EQ(Platform::Ui::windowText(own), L"テキスト [X,Y,Z] 直線移動(時間制御)");
        // The new object has no timed item, so focusing it clears the target and the caption must
        // change without a further call.
        edit->setFocusObject(createObject(L"図形", 1));
        EXPECT_FALSE(window.curve.target);
        EXPECT_EQ(Platform::Ui::windowText(own), L"時間制御");
        // Docks the shared window again, undoing the change made by this test.
        window.setFloating(false);
    });
}
