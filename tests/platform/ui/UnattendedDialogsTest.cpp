/*
 * Checks how message boxes and file dialogs answer themselves when no user is present. An answer
 * scripted through Testing is used first; without one, a box takes its default button and a file
 * dialog reports Cancelled. Calls are also recorded for the test to take, and box texts go to the
 * log sink, which the fixture collects in lines. Scripts, records and sink outlive a single test,
 * so the fixture resets them before and after each one.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestHooks.h"

namespace {

using Platform::Ui::MessageBoxButtons;
using Platform::Ui::MessageBoxRequest;
using Platform::Ui::MessageBoxResult;

class UnattendedDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::Ui::ensureApplication());
        // A fatal failure here skips the test body, so no dialog opens and waits for a user.
        ASSERT_TRUE(Platform::Ui::isUnattended()) << "tests run on the offscreen platform";
        Platform::Ui::Testing::reset();
        // The sink captures this, so TearDown has to clear it before the fixture is destroyed; a
        // later log line would otherwise write into a dead object.
        Platform::Ui::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        Platform::Ui::setLogSink(nullptr);
        Platform::Ui::Testing::reset();
    }
    std::vector<std::string> lines;
};

TEST_F(UnattendedDialogsTest, BoxTakesItsDefaultButtonAndLogsItsText) {
    struct Case {
        MessageBoxButtons buttons;
        int defaultButton;
        MessageBoxResult expected;
    };
    // defaultButton counts from 0 in the order of the button names: OkCancel with 1 gives Cancel,
    // AbortRetryIgnore with 1 gives Retry. RetryCancel has no button 5, so it falls back to button
    // 0, Retry.
    const Case cases[] = {
        {MessageBoxButtons::Ok, 0, MessageBoxResult::Ok},
        {MessageBoxButtons::OkCancel, 0, MessageBoxResult::Ok},
        {MessageBoxButtons::OkCancel, 1, MessageBoxResult::Cancel},
        {MessageBoxButtons::YesNoCancel, 2, MessageBoxResult::Cancel},
        {MessageBoxButtons::YesNo, 1, MessageBoxResult::No},
        {MessageBoxButtons::AbortRetryIgnore, 1, MessageBoxResult::Retry},
        {MessageBoxButtons::RetryCancel, 5, MessageBoxResult::Retry},  // out of range: the first
    };
    for (const Case& c : cases) {
        MessageBoxRequest request{L"本文 text",    L"Caption", c.buttons, Platform::Ui::MessageBoxIcon::Warning,
                                  c.defaultButton, 0};
        EXPECT_EQ(Platform::Ui::messageBox(request), c.expected) << int(c.buttons) << "/" << c.defaultButton;
    }
    // One line is logged per box. The check is fatal because lines[0] is read next.
    ASSERT_EQ(lines.size(), std::size(cases));
    EXPECT_NE(lines[0].find("[Caption] 本文 text -> OK"), std::string::npos) << lines[0];
    const auto records = Platform::Ui::Testing::takeMessageBoxes();
    // Records keep the order of the calls, so records[2] is the OkCancel case with default 1.
    // Taking them empties the store, hence the empty second take.
    ASSERT_EQ(records.size(), std::size(cases));
    EXPECT_EQ(records[2].request.text, L"本文 text");
    EXPECT_EQ(records[2].answer, MessageBoxResult::Cancel);
    EXPECT_TRUE(Platform::Ui::Testing::takeMessageBoxes().empty());
}

TEST_F(UnattendedDialogsTest, ScriptedAnswersAreTakenInOrderAndMustBeOneOfTheButtons) {
    Platform::Ui::Testing::scriptMessageBoxAnswer(MessageBoxResult::Cancel);
    // This answer is used up even though it does not fit: the second OK/Cancel box falls back to
    // its default, Ok, and the Yes/No box after it gets the No. Had Yes stayed queued, that box
    // would have returned Yes.
    Platform::Ui::Testing::scriptMessageBoxAnswer(MessageBoxResult::Yes);  // not a button of OK/Cancel
    Platform::Ui::Testing::scriptMessageBoxAnswer(MessageBoxResult::No);
    MessageBoxRequest okCancel{L"t", L"c", MessageBoxButtons::OkCancel, Platform::Ui::MessageBoxIcon::None, 0, 0};
    EXPECT_EQ(Platform::Ui::messageBox(okCancel), MessageBoxResult::Cancel);
    EXPECT_EQ(Platform::Ui::messageBox(okCancel), MessageBoxResult::Ok);
    MessageBoxRequest yesNo{L"t", L"c", MessageBoxButtons::YesNo, Platform::Ui::MessageBoxIcon::None, 0, 0};
    EXPECT_EQ(Platform::Ui::messageBox(yesNo), MessageBoxResult::No);
    EXPECT_EQ(Platform::Ui::messageBox(yesNo), MessageBoxResult::Yes) << "script used up";
}

TEST_F(UnattendedDialogsTest, FileDialogIsCancelledUnlessScriptedAndRefusesInvalidNames) {
    Platform::Ui::FileDialogRequest request;
    request.kind = Platform::Ui::FileDialogKind::Save;
    request.fileName = L"out.png";
    EXPECT_EQ(Platform::Ui::runFileDialog(request).status, Platform::Ui::FileDialogStatus::Cancelled);

    Platform::Ui::Testing::scriptFileDialogAnswer({Platform::Ui::FileDialogStatus::Chosen, L"/tmp/x.png"});
    const auto chosen = Platform::Ui::runFileDialog(request);
    EXPECT_EQ(chosen.status, Platform::Ui::FileDialogStatus::Chosen);
    EXPECT_EQ(chosen.path, L"/tmp/x.png");

    Platform::Ui::Testing::scriptFileDialogAnswer({Platform::Ui::FileDialogStatus::Chosen, L"/tmp/y.png"});
    // The n after \x01 is not a hex digit, so the escape ends there and the name holds one control
    // character. The name is checked before the script is consulted, which leaves y.png for the
    // next call.
    request.fileName = L"bad\x01name";
    EXPECT_EQ(Platform::Ui::runFileDialog(request).status, Platform::Ui::FileDialogStatus::InvalidFileName);
    request.fileName.clear();
    EXPECT_EQ(Platform::Ui::runFileDialog(request).path, L"/tmp/y.png") << "the refused dialog took no script";

    // All four runs are recorded, including the cancelled one and the one refused for its name.
    EXPECT_EQ(Platform::Ui::Testing::takeFileDialogs().size(), 4u);
}

TEST(FileNames, ValidityFollowsWhatAFileNameCanHold) {
    EXPECT_TRUE(Platform::Ui::isValidFileName(L""));
    EXPECT_TRUE(Platform::Ui::isValidFileName(L"名前 <with> :odd* chars?.mbp2"));
    EXPECT_FALSE(Platform::Ui::isValidFileName(L"line\nbreak"));
    // The limit is 255 bytes of the encoded name, not 255 characters: 255 letters of one byte each
    // just fit and one more does not.
    EXPECT_TRUE(Platform::Ui::isValidFileName(std::wstring(255, L'a')));
    EXPECT_FALSE(Platform::Ui::isValidFileName(std::wstring(256, L'a')));
    // 86 three-byte characters are 258 bytes.
    EXPECT_FALSE(Platform::Ui::isValidFileName(std::wstring(86, L'名')));
}

}  // namespace
