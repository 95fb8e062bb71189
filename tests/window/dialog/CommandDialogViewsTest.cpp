// The commands' dialogs built from the framework: the frame length with its two linked fields, the scene
// dialog and the movement parameters, answered by scripts.

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "window/dialog/CommandDialogViews.h"
#include "window/dialog/DialogTestSupport.h"

namespace {

using namespace DialogTest;
namespace Vk = Ui::VirtualKey;

using CommandDialogViews = Fixture;

// The edit fields of the dialog in row order.
std::vector<Ui::ControlHandle> editsOf(Ui::ControlHandle dialog) {
    // The tests address the fields by index, so the order in which childControls yields the
    // controls is part of what they rely on. A new or missing row in a dialog shifts the indexes
    // after it, which is why several scripts first check the number of edits.
    std::vector<Ui::ControlHandle> edits;
    for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
        if (Ui::kindOf(control) == Ui::ControlKind::Edit) edits.push_back(control);
    return edits;
}

// The title must match in full, and the first match wins. A dialog without such a button gives 0,
// which the movement test uses to tell that there is no OK button.
Ui::ControlHandle buttonTitled(Ui::ControlHandle dialog, const std::wstring& text) {
    for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
        if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == text) return control;
    return 0;
}

// The rate is the fraction 30000 / 1001, so frames become seconds as frames × 1001 / 30000: 90
// frames give 3.003. Going the other way the fraction of a frame is dropped: 2 s are 59.94 frames
// and show as 59.
TEST_F(CommandDialogViews, TheFrameLengthFieldsFollowEachOtherAndOkReturnsTheFrames) {
    Edit::FrameLengthRequest request;
    request.title = L"空のフレームを挿入";
    request.frames = 90;
    request.videoRate = 30000;
    request.videoScale = 1001;
    request.withCheck = true;
    std::vector<std::wstring> steps;
    // The script has to be set before show, which runs it while the dialog is up. It captures the
    // locals by reference, and the checks after show read what it collected there.
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
        const auto edits = editsOf(dialog);
        steps.push_back(Ui::controlText(edits[0]));
        // Each write to one field is followed at once by a read of the other, so the steps record
        // what the change itself did, before OK is involved.
        Ui::setControlText(edits[0], L"2");
        steps.push_back(Ui::controlText(edits[1]));
        Ui::setControlText(edits[1], L"15");
        steps.push_back(Ui::controlText(edits[0]));
        Ui::setControlText(edits[1], L"x");
        steps.push_back(Ui::controlText(edits[0]));
        // The frames field held "x" until here. The 60 typed last is what OK must return, neither
        // the 90 of the request nor the 15 typed in between.
        Ui::setControlText(edits[1], L"60");
        for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
            if (Ui::kindOf(control) == Ui::ControlKind::CheckBox) Ui::setChecked(control, false);
        Ui::Testing::clickControl(buttonTitled(dialog, L"OK"));
    });
    ASSERT_TRUE(Dialog::FrameLengthDialog::show(request));
    // 90 frames at 29.97 fps are 3.003 s; 2 s are 59 frames; a field that does not parse empties the other.
    EXPECT_EQ(steps, (std::vector<std::wstring>{L"3.003", L"59", L"0.5005", L""}));
    EXPECT_EQ(request.frames, 60);
    EXPECT_FALSE(request.checked);
}

TEST_F(CommandDialogViews, TheSceneDialogReadsBackEveryFieldAndShowsTheSizeAsTheOutputCue) {
    Edit::SceneSettings values;
    values.name = L"Root";
    // The background starts fully transparent, so the alpha of 1 expected at the end can only come
    // from the typed colour: six hex digits give an opaque one.
    values.background = {0, 0, 0, 0};
    std::wstring cue;
    // Starts at a value other than the expected colour, so a dialog without a swatch fails the
    // check instead of passing by accident.
    std::uint32_t swatch = 1;
    std::wstring note;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
        const auto edits = editsOf(dialog);  // name, width, height, rate, audio rate, colour, out w, out h
        // A failed ASSERT inside the lambda returns from the script alone, not from the test. It
        // keeps the indexes below within the vector.
        ASSERT_EQ(edits.size(), 8u);
        Ui::setControlText(edits[0], L"場面");
        Ui::setControlText(edits[1], L"1280");
        Ui::setControlText(edits[2], L"720");
        Ui::setControlText(edits[3], L"60");
        Ui::setControlText(edits[4], L"48000");
        Ui::setControlText(edits[5], L"102030");
        // Read after the new width went in: the cue must be the 1280 just typed, not the width the
        // dialog was opened with.
        cue = Ui::cueBanner(edits[6]);
        for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
            if (Ui::kindOf(control) == Ui::ControlKind::Swatch) {
                int w = 0, h = 0;
                // The grab is one array of rows, w pixels each, so a pixel is found at y × w + x.
                // The control's rectangle is used in the same coordinates as the grabbed dialog,
                // and its centre is sampled to stay clear of the border.
                const auto pixels = Ui::Testing::grabDialog(dialog, &w, &h);
                const Ui::Rect at = Ui::controlRect(control);
                swatch =
                    pixels.at(std::size_t(at.y + at.height / 2) * std::size_t(w) + std::size_t(at.x + at.width / 2));
            }
            // A find result of 0 means that the label begins with this text. Matching only the
            // beginning picks out the note among the labels and leaves its full wording to the
            // check at the end.
            if (Ui::kindOf(control) == Ui::ControlKind::Label && Ui::controlText(control).find(L"出力設定") == 0)
                note = Ui::controlText(control);
        }
        // Both output fields are emptied before OK, and an empty one comes back as 0, not as the
        // size its cue shows.
        Ui::setControlText(edits[6], L"");
        Ui::setControlText(edits[7], L"");
        Ui::Testing::clickControl(buttonTitled(dialog, L"OK"));
    });
    ASSERT_TRUE(Dialog::SceneDialog::show(L"シーンの設定", true, values));
    EXPECT_EQ(values.name, L"場面");
    EXPECT_EQ(values.width, 1280);
    EXPECT_EQ(values.height, 720);
    EXPECT_EQ(values.videoRate, 60);
    EXPECT_EQ(values.videoScale, 1);
    EXPECT_EQ(values.audioRate, 48000);
    EXPECT_EQ(values.background, (std::array<float, 4>{0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1.0f}));
    EXPECT_EQ(values.outputWidth, 0);
    EXPECT_EQ(values.outputAudio, 1);
    EXPECT_EQ(cue, L"1280");
    // The mask drops the top byte of the pixel, so only the RGB part is compared.
    EXPECT_EQ(swatch & 0xFFFFFFu, 0x102030u);
    EXPECT_EQ(note, L"出力設定はファイル出力時に適用されます");
}

// 10 s × 30000 / 1001 are 299.7 frames, shown as 299, and 300 frames are exactly 10.01 s. An
// exponent is accepted (1e1 is 10), but nan, inf and hexadecimal are not, although strtod would
// read them. Numbers that leave the 32-bit range of a frame count, such as 1e30 seconds or
// 99999999999 frames, empty the other field as well.
TEST_F(CommandDialogViews, AtNtscRatesTheFieldsConvertBothWaysAndANonNumberEmptiesTheOther) {
    // field typed (0 seconds, 1 frames), text, the other field's text
    const std::vector<std::tuple<int, std::wstring, std::wstring>> cases{
        {0, L"10", L"299"}, {1, L"300", L"10.01"}, {0, L"abc", L""},         {0, L"1e30", L""}, {0, L"nan", L""},
        {0, L"inf", L""},   {1, L"abc", L""},      {1, L"99999999999", L""}, {0, L"0x1e", L""}, {0, L"1e1", L"299"},
    };
    for (const auto& [field, typed, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(typed));
        Edit::FrameLengthRequest request;
        request.title = L"区間の長さを変更";
        request.frames = 90;
        request.videoRate = 30000;
        request.videoScale = 1001;
        std::wstring other;
        // Before C++20 a lambda cannot capture structured bindings directly, so field and typed
        // are copied into captures of the same name.
        Ui::Testing::scriptDialogAnswer([&, field = field, typed = typed](Ui::ControlHandle dialog) {
            const auto edits = editsOf(dialog);  // seconds, frames
            Ui::setControlText(edits[std::size_t(field)], typed);
            // With the indexes 0 and 1, 1 - field is the field that was not typed into.
            other = Ui::controlText(edits[std::size_t(1 - field)]);
        });
        // The script ends without pressing OK, so show reports false and the request keeps its 90
        // frames, whatever the fields held.
        EXPECT_FALSE(Dialog::FrameLengthDialog::show(request));
        EXPECT_EQ(other, expected);
        EXPECT_EQ(request.frames, 90);
    }
}

TEST_F(CommandDialogViews, TheLargestFrameCountIsAcceptedWhateverTheSecondsFieldRoundsItTo) {
    // At these rates the largest count's seconds, printed to six decimals, round up past the exact limit.
    const std::vector<std::pair<std::int32_t, std::int32_t>> rates{{24000, 1001}, {7, 1}, {30000, 1001}};
    for (const auto& [rate, scale] : rates) {
        SCOPED_TRACE(testing::PrintToString(rate));
        Edit::FrameLengthRequest request;
        request.title = L"オブジェクトの長さを変更";
        // One frame to begin with, so the largest count in the result can only come from the typed
        // text.
        request.frames = 1;
        request.videoRate = rate;
        request.videoScale = scale;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            // Typing into the frames field rewrites the seconds field too. OK must then go by the
            // frames: checking the rounded seconds against the limit, or converting them back,
            // could refuse or change the largest count.
            Ui::setControlText(editsOf(dialog)[1], std::to_wstring(Edit::FrameLengthRequest::kMaxFrames));
            Ui::Testing::clickControl(buttonTitled(dialog, L"OK"));
        });
        EXPECT_TRUE(Dialog::FrameLengthDialog::show(request));
        EXPECT_EQ(request.frames, Edit::FrameLengthRequest::kMaxFrames);
    }
}

TEST_F(CommandDialogViews, TheSwatchFollowsTheColourTypedAndCrossesTransparencyWithADiagonal) {
    struct Case {
        std::wstring typed;
        std::uint32_t centre;  // the swatch's centre pixel, RGB
        bool diagonal;
        bool accepted;
    };
    // "ff00" is no colour: the swatch keeps the last valid one and OK refuses it.
    const std::vector<Case> cases{
        {L"", 0xF0F0F0u, true, true}, {L"ff0000", 0xFF0000u, false, true}, {L"ff00", 0x102030u, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        Edit::SceneSettings values;
        // This is the colour 102030 the swatch shows at first. The "ff00" case expects it again,
        // because a text that is no colour leaves the swatch alone.
        values.background = {0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1.0f};
        std::uint32_t centre = 0, nearCorner = 0, offDiagonal = 0;
        bool stayed = false;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            Ui::setControlText(editsOf(dialog).at(4), c.typed);  // no name field: the colour is the fifth
            int w = 0, h = 0;
            const auto pixels = Ui::Testing::grabDialog(dialog, &w, &h);
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(control) != Ui::ControlKind::Swatch) continue;
                const Ui::Rect at = Ui::controlRect(control);
                // Takes coordinates relative to the swatch, adds its position in the dialog and
                // drops the top byte of the pixel.
                const auto pixel = [&](int x, int y) {
                    return pixels.at(std::size_t(at.y + y) * std::size_t(w) + std::size_t(at.x + x)) & 0xFFFFFFu;
                };
                // The line runs from the top left to the bottom right, so the centre and the point
                // a quarter in from the top left lie on it. The point a quarter from the left and
                // three quarters down lies beside it and gives the plain fill.
                centre = pixel(at.width / 2, at.height / 2);
                nearCorner = pixel(at.width / 4, at.height / 4);
                offDiagonal = pixel(at.width / 4, at.height * 3 / 4);
            }
            Ui::Testing::clickControl(buttonTitled(dialog, L"OK"));
            // Must be read between OK and Escape: a refused colour leaves the dialog open, and
            // Escape then ends it so that show can return false. For an accepted colour the dialog
            // is already closed and the later key does not alter the result.
            stayed = Ui::isControlVisible(dialog);
            Ui::Testing::pressKey(Vk::Escape);
        });
        EXPECT_EQ(Dialog::SceneDialog::show(L"シーンの設定", false, values), c.accepted);
        EXPECT_EQ(stayed, !c.accepted);
        // The fill is compared beside the line in every case. With a diagonal the centre itself is
        // black, so the expected colour F0F0F0 is found only here, and the empty text comes back
        // as a background of four zeros.
        EXPECT_EQ(offDiagonal, c.centre);
        if (c.diagonal) {
            EXPECT_EQ(centre, 0u);
            EXPECT_EQ(nearCorner, 0u);
            EXPECT_EQ(values.background, (std::array<float, 4>{0, 0, 0, 0}));
        } else {
            EXPECT_EQ(centre, c.centre);
        }
    }
}

TEST_F(CommandDialogViews, TheOutputCuesFollowTheResolutionAsItIsTypedAndKeepTheLastWholeSize) {
    Edit::SceneSettings values;
    values.width = 64;
    values.height = 48;
    values.outputWidth = 0;
    values.outputHeight = 0;
    std::vector<std::pair<std::wstring, std::wstring>> cues;
    std::vector<std::wstring> outputTexts;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
        const auto edits = editsOf(dialog);  // width, height, rate, audio rate, colour, out w, out h
        ASSERT_EQ(edits.size(), 7u);
        // Records both cues at once, so a change of one resolution field also shows that the other
        // cue stayed as it was.
        const auto note = [&] { cues.emplace_back(Ui::cueBanner(edits[5]), Ui::cueBanner(edits[6])); };
        note();
        // Uses keys instead of setControlText to pass through every intermediate text, with a
        // record after each: "128" gives records for the empty field, 1, 12 and 128.
        const auto retype = [&](Ui::ControlHandle field, const std::wstring& text) {
            Ui::setControlFocus(field);
            Ui::selectAll(field, true);
            Ui::Testing::pressKey(Vk::Back);
            note();  // an empty field is no size: the cues stay as they were
            for (wchar_t c : text) {
                Ui::Testing::typeText(std::wstring(1, c));
                note();
            }
        };
        retype(edits[0], L"128");
        retype(edits[1], L"72");
        outputTexts = {Ui::controlText(edits[5]), Ui::controlText(edits[6])};
        Ui::Testing::pressKey(Vk::Escape);
    });
    EXPECT_FALSE(Dialog::SceneDialog::show(L"シーンの設定", false, values));
    using Cue = std::pair<std::wstring, std::wstring>;
    // One record at the start, four for the width and three for the height make eight. The cues
    // take any whole number, also 1 or 7, which are below the smallest size OK accepts: the range
    // is a matter for OK, not for the cue.
    EXPECT_EQ(cues, (std::vector<Cue>{{L"64", L"48"},
                                      {L"64", L"48"},
                                      {L"1", L"48"},
                                      {L"12", L"48"},
                                      {L"128", L"48"},
                                      {L"128", L"48"},
                                      {L"128", L"7"},
                                      {L"128", L"72"}}));
    // The output fields stay empty (not set); the cues only show what an empty field means.
    EXPECT_EQ(outputTexts, (std::vector<std::wstring>{L"", L""}));
    // Escape drops the typed 128 × 72, so the caller's 64 × 48 is untouched.
    EXPECT_EQ(values.width, 64);
    EXPECT_EQ(values.outputWidth, 0);
}

TEST_F(CommandDialogViews, SizeFixedOnlyTheOutputSizeAndAudioComeBack) {
    Edit::SceneSettings values;
    values.width = 640;
    values.height = 480;
    // Differs from the 96000 put into the disabled field below, so a value read back from that
    // field would show.
    values.audioRate = 44100;
    std::vector<bool> enabled;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
        const auto edits = editsOf(dialog);  // width, height, rate, audio rate, colour, out w, out h
        ASSERT_EQ(edits.size(), 7u);
        for (Ui::ControlHandle edit : edits) enabled.push_back(Ui::isControlEnabled(edit));
        // Even a text put into a disabled field does not come back.
        Ui::setControlText(edits[0], L"1280");
        Ui::setControlText(edits[3], L"96000");
        Ui::setControlText(edits[5], L"320");
        Ui::setControlText(edits[6], L"240");
        // Entry 0 of the combo box comes back as outputAudio 0. The earlier scene test, which
        // leaves the box alone, gets 1.
        for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
            if (Ui::kindOf(control) == Ui::ControlKind::ComboBox) Ui::comboSetSelection(control, 0);
        Ui::Testing::clickControl(buttonTitled(dialog, L"OK"));
    });
    ASSERT_TRUE(Dialog::SceneDialog::showOutput(L"シーンの設定", values));
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, true, true}));
    EXPECT_EQ(values.width, 640);
    EXPECT_EQ(values.audioRate, 44100);
    EXPECT_EQ(values.outputWidth, 320);
    EXPECT_EQ(values.outputHeight, 240);
    EXPECT_EQ(values.outputAudio, 0);
}

TEST_F(CommandDialogViews, SizeFixedASceneSmallerThanTheEditableSizeStillTakesItsOutputSettings) {
    // Project files hold scenes from 1 pixel on; the fixed fields show such a size and cannot be corrected.
    Edit::SceneSettings values;
    // Both sizes lie below the 32 that an editable size field requires. OK must leave the disabled
    // fields out of its range check, or the user would be stuck with an error that cannot be
    // corrected.
    values.width = 16;
    values.height = 8;
    bool stayed = true;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
        const auto edits = editsOf(dialog);  // width, height, rate, audio rate, colour, out w, out h
        ASSERT_EQ(edits.size(), 7u);
        Ui::setControlText(edits[5], L"320");
        Ui::setControlText(edits[6], L"240");
        Ui::Testing::clickControl(buttonTitled(dialog, L"OK"));
        // Taken before Escape, which is there only to end a dialog that OK refused. Without it
        // show would have nothing to end it.
        stayed = Ui::isControlVisible(dialog);
        Ui::Testing::pressKey(Vk::Escape);
    });
    EXPECT_TRUE(Dialog::SceneDialog::showOutput(L"シーンの設定", values));
    EXPECT_FALSE(stayed);
    EXPECT_EQ(values.width, 16);
    EXPECT_EQ(values.height, 8);
    EXPECT_EQ(values.outputWidth, 320);
    EXPECT_EQ(values.outputHeight, 240);
}

TEST_F(CommandDialogViews, MovementParametersAreOneNumberRowEachWithoutAnOkButtonForOneRow) {
    // The presenter is static and outlives the dialog object, so it is set before input and put
    // back to null after it. Otherwise it would carry over into later tests.
    Dialog::MovementSettingDialog::presenter = &Dialog::showMovementSettingDialog;
    Dialog::MovementSettingDialog dialog;
    dialog.title = L"振動";
    std::vector<double> values = {1.23456789, -2.0};
    // Starts as true, so a script that stops before looking for the button fails the test.
    bool hasOk = true;
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle shown) {
        const auto edits = editsOf(shown);
        ASSERT_EQ(edits.size(), 2u);
        hasOk = buttonTitled(shown, L"OK") != 0;
        EXPECT_EQ(Ui::controlText(edits[0]), L"1.234568");
        Ui::setControlText(edits[1], L"4.25");
        Ui::Testing::pressKey(Vk::Return);
    });
    EXPECT_TRUE(dialog.input(0, {L"周期", L"幅"}, values));
    Dialog::MovementSettingDialog::presenter = nullptr;
    // The number layout never has an OK button: Enter confirms.
    EXPECT_FALSE(hasOk);
    // A row left as it was keeps its value whole, not the six decimals it shows.
    EXPECT_EQ(values, (std::vector<double>{1.23456789, 4.25}));
}

// Typed as the user types: a row takes the 32-bit range and no more, every row must hold a number before
// Enter closes the dialog, and with fewer names than values every row reads 設定値.
TEST_F(CommandDialogViews, MovementRowsTakeTypedNumbersWithinThe32BitRange) {
    Dialog::MovementSettingDialog::presenter = &Dialog::showMovementSettingDialog;
    Dialog::MovementSettingDialog dialog;
    dialog.title = L"振動";
    std::vector<double> values = {1.0, 2.0, 3.0};
    std::vector<std::wstring> labels;
    std::wstring title;
    std::vector<std::wstring> tips;
    std::vector<bool> open;
    // Types one row, presses Enter and records the outcome. The tooltip is hidden first, so that a
    // tip seen afterwards belongs to this Enter and not to the one before.
    const auto enter = [&](Ui::ControlHandle shown, Ui::ControlHandle edit, const std::wstring& typed) {
        Window::ToolTips::hide();
        Ui::setControlFocus(edit);
        Ui::selectAll(edit, true);
        Ui::Testing::typeText(typed);
        Ui::Testing::pressKey(Vk::Return);
        open.push_back(Ui::isControlVisible(shown));
        tips.push_back(Window::ToolTips::isVisible() ? Window::ToolTips::text() : L"");
    };
    Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle shown) {
        title = Ui::controlText(shown);
        for (Ui::ControlHandle control : Ui::Testing::childControls(shown))
            if (Ui::kindOf(control) == Ui::ControlKind::Label) labels.push_back(Ui::controlText(control));
        const auto edits = editsOf(shown);
        ASSERT_EQ(edits.size(), 3u);
        // The first number is one above the range. The second Enter finds a non-number in row 1,
        // with row 0 still too large. The third has a valid row 0 but still no number in row 1, so
        // it is refused too. Only the fourth finds every row valid, both ends of the range
        // included.
        enter(shown, edits[0], L"2147483648");
        enter(shown, edits[1], L"x");
        enter(shown, edits[0], L"-2147483648");
        enter(shown, edits[1], L"2147483647");
        // Ends the dialog if the last Enter was refused after all, so the test fails on its checks
        // instead of waiting.
        if (Ui::isControlVisible(shown)) Ui::Testing::pressKey(Vk::Escape);
    });
    EXPECT_TRUE(dialog.input(0, {L"周期", L"幅"}, values));
    Dialog::MovementSettingDialog::presenter = nullptr;
    EXPECT_EQ(title, L"振動");
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"設定値", L"設定値", L"設定値"}));
    const std::wstring refused = L"値が不正です (-2147483648 - 2147483647)";
    EXPECT_EQ(tips, (std::vector<std::wstring>{refused, refused, refused, L""}));
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(values, (std::vector<double>{-2147483648.0, 2147483647.0, 3.0}));
}

// Typed into the shown rows and ended with a key: Enter confirms the typed values (a movement without
// parameters too, with no row at all); Escape keeps every value, also one typed before it. Names matching
// the values one to one label the rows.
TEST_F(CommandDialogViews, MovementRowsAreLabelledByTheirNamesAndOnlyEnterTakesWhatWasTyped) {
    struct Case {
        const char* what;
        std::vector<std::wstring> names;
        std::vector<double> values;
        std::wstring typed;  // into the last row, when there is one
        std::uint32_t key;
        bool confirmed;
        std::vector<double> after;
    };
    const std::vector<Case> cases{
        {"named rows", {L"周期", L"幅", L"減衰"}, {1.0, 2.0, 3.0}, L"-7.5", Vk::Return, true, {1.0, 2.0, -7.5}},
        {"cancelled", {L"周期", L"幅", L"減衰"}, {1.0, 2.0, 3.0}, L"9", Vk::Escape, false, {1.0, 2.0, 3.0}},
        {"no parameters", {}, {}, L"", Vk::Return, true, {}},
        {"no parameters cancelled", {}, {}, L"", Vk::Escape, false, {}},
    };
    Dialog::MovementSettingDialog::presenter = &Dialog::showMovementSettingDialog;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Dialog::MovementSettingDialog dialog;
        dialog.title = L"振動";
        std::vector<double> values = test.values;
        std::vector<std::wstring> labels;
        // No case has 99 rows, so a script that did not run cannot pass for the cases with no
        // rows.
        std::size_t rows = 99;
        bool stayed = true;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle shown) {
            for (Ui::ControlHandle control : Ui::Testing::childControls(shown))
                if (Ui::kindOf(control) == Ui::ControlKind::Label) labels.push_back(Ui::controlText(control));
            const auto edits = editsOf(shown);
            rows = edits.size();
            if (!edits.empty()) {
                Ui::setControlFocus(edits.back());
                Ui::selectAll(edits.back(), true);
                Ui::Testing::typeText(test.typed);
            }
            Ui::Testing::pressKey(test.key);
            stayed = Ui::isControlVisible(shown);
            // Closes the dialog when the key did not, so that input returns and the failed check
            // on stayed is reported.
            if (stayed) Ui::Testing::closeDialog(shown);
        });
        EXPECT_EQ(dialog.input(0, test.names, values), test.confirmed);
        EXPECT_FALSE(stayed) << "the key ends the dialog";
        EXPECT_EQ(rows, test.values.size());
        EXPECT_EQ(labels, test.names);
        EXPECT_EQ(values, test.after);
    }
    Dialog::MovementSettingDialog::presenter = nullptr;
}

// Each field typed with the keys and confirmed with OK: a value outside the row's range, a text that is no
// decimal number or no colour keeps the dialog open with the reason under the field; one at the edge of
// the range is taken.
TEST_F(CommandDialogViews, TheSceneFieldsRefuseWhatIsOutsideTheirRangesAsTheyAreTyped) {
    // The enumerators follow the order of the edits when the name field is shown and serve
    // directly as indexes. A row moved in the dialog must move here too.
    enum Field : std::size_t { Name, Width, Height, Rate, AudioRate, Colour, OutWidth, OutHeight };
    const std::wstring size = L"値が不正です (32 - 16384)";
    const std::wstring rate = L"値が不正です (0.001 - 1000)";
    const std::wstring audio = L"値が不正です (1 - 3072000)";
    struct Case {
        Field field;
        std::wstring typed;
        std::wstring tip;  // empty: taken
    };
    // Limits are tried in pairs, one step outside and then on the edge: 31 is refused and 32
    // taken, 3072001 refused and 3072000 taken. The output sizes share the range of the scene
    // size, but may also be empty, while the name may not.
    const std::vector<Case> cases{
        {Name, L"", L"必須項目です"},   {Width, L"31", size},         {Width, L"32", L""},
        {Height, L"16385", size},       {Height, L"16384", L""},      {Rate, L"0.0009", rate},
        {Rate, L"1000.001", rate},      {Rate, L"0.001", L""},        {Rate, L"abc", rate},
        {Rate, L"nan", rate},           {Rate, L"0x1e", rate},        {AudioRate, L"0", audio},
        {AudioRate, L"3072001", audio}, {AudioRate, L"3072000", L""}, {Colour, L"fff", L"値が不正です"},
        {Colour, L"FF00AA", L""},       {OutWidth, L"31", size},      {OutHeight, L"16385", size},
        {OutWidth, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed) + " in field " + std::to_string(c.field));
        Edit::SceneSettings values;
        values.name = L"Root";
        // Set to a size, so that the empty output width is a real change and a refused dialog has
        // something to preserve.
        values.outputWidth = 640;
        values.outputHeight = 360;
        std::wstring tip;
        bool open = false;
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            const auto edits = editsOf(dialog);
            ASSERT_EQ(edits.size(), 8u);
            Ui::setControlFocus(edits[c.field]);
            Ui::selectAll(edits[c.field], true);
            // Deletes the old text separately, because typing an empty string would not replace
            // the selection: the cases with an empty text depend on this key.
            Ui::Testing::pressKey(Vk::Delete);
            Ui::Testing::typeText(c.typed);
            // Hidden after the typing and before OK, so the tip read below is the reason OK gave.
            Window::ToolTips::hide();
            Ui::Testing::clickControl(buttonTitled(dialog, L"OK"));
            open = Ui::isControlVisible(dialog);
            if (Window::ToolTips::isVisible()) tip = Window::ToolTips::text();
            if (open) Ui::Testing::pressKey(Vk::Escape);
        });
        // A copy taken before show, to prove that a refused and then cancelled dialog writes
        // nothing back, not even the fields that were valid.
        const Edit::SceneSettings before = values;
        const bool taken = Dialog::SceneDialog::show(L"シーンの設定", true, values);
        EXPECT_EQ(tip, c.tip);
        EXPECT_EQ(open, !c.tip.empty());
        EXPECT_EQ(taken, c.tip.empty());
        if (!taken) {
            EXPECT_EQ(values.width, before.width);
            EXPECT_EQ(values.videoRate, before.videoRate);
            EXPECT_EQ(values.audioRate, before.audioRate);
            EXPECT_EQ(values.outputWidth, before.outputWidth);
        }
    }
}

}  // namespace
