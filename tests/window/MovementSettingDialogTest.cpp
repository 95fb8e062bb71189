// The movement setting dialog: one number row per value with its label and range, the values copied back
// only on OK, and the confirmation without a dialog framework.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "window/MovementSettingDialog.h"

namespace {

using Dialog::MovementSettingDialog;

class MovementSettingDialogTest : public ::testing::Test {
protected:
    // The presenter is static and its lambda holds this, so left in place it would outlive the
    // fixture and reach into a destroyed object from a later test.
    ~MovementSettingDialogTest() override { MovementSettingDialog::presenter = nullptr; }

    // Installs a presenter that records what it is shown, lets edit change the rows and answers ok.
    void present(bool ok, std::function<void(std::vector<MovementSettingDialog::Row>&)> edit = {}) {
        MovementSettingDialog::presenter = [this, ok, edit](MovementSettingDialog& dialog) {
            ++shows;
            layoutMode = dialog.layoutMode;
            parent = dialog.parent;
            // Labels describe the latest showing only, while shows keeps counting across calls.
            labels.clear();
            for (const auto& row : dialog.rows) {
                labels.push_back(row.label);
                EXPECT_EQ(row.minimum, -2147483648.0);
                EXPECT_EQ(row.maximum, 2147483647.0);
            }
            // Edits the dialog's own rows before answering, so input() sees the changed values
            // when it returns from the presenter.
            if (edit) edit(dialog.rows);
            return ok;
        };
    }

    int shows = 0;
    std::int32_t layoutMode = 0;
    Window::WindowHandle parent = 0;
    std::vector<std::wstring> labels;
};

TEST_F(MovementSettingDialogTest, RowsAreLabelledByTheNamesOnlyWhenEveryValueHasOne) {
    struct Case {
        std::vector<std::wstring> names;
        std::vector<std::wstring> labels;
    };
    // Two names for three values count as no names: all three rows get the general label, not just
    // the third.
    const Case cases[] = {
        {{L"幅", L"周期", L"位相"}, {L"幅", L"周期", L"位相"}},
        {{L"幅", L"周期"}, {L"設定値", L"設定値", L"設定値"}},
        {{}, {L"設定値", L"設定値", L"設定値"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.names.size());
        present(true);
        MovementSettingDialog dialog;
        std::vector<double> values = {1.0, 2.5, -3.0};
        EXPECT_TRUE(dialog.input(7, test.names, values));
        EXPECT_EQ(labels, test.labels);
        EXPECT_EQ(layoutMode, 2);
        EXPECT_EQ(parent, 7u);
        EXPECT_EQ(values, (std::vector<double>{1.0, 2.5, -3.0}));
    }
}

TEST_F(MovementSettingDialogTest, OkCopiesTheEnteredValuesBackCancelKeepsThem) {
    const auto edit = [](std::vector<MovementSettingDialog::Row>& rows) {
        rows[0].value = 10.0;
        rows[1].value = 1e12;  // beyond the range
        rows[2].value = std::nan("");
    };
    MovementSettingDialog dialog;
    std::vector<double> values = {1.0, 2.0, 3.0};

    // Cancel runs first on the same vector, so the OK below still starts from 1, 2, 3.
    present(false, edit);
    EXPECT_FALSE(dialog.input(0, {L"a", L"b", L"c"}, values));
    EXPECT_EQ(values, (std::vector<double>{1.0, 2.0, 3.0}));

    present(true, edit);
    EXPECT_TRUE(dialog.input(0, {L"a", L"b", L"c"}, values));
    // 1e12 is cut to the row's maximum, and the NaN leaves the earlier 3.0 in place.
    EXPECT_EQ(values, (std::vector<double>{10.0, 2147483647.0, 3.0}));
    EXPECT_EQ(shows, 2);
}

TEST_F(MovementSettingDialogTest, AMovementWithoutParametersShowsNoRowsAndConfirms) {
    present(true);
    MovementSettingDialog dialog;
    std::vector<double> values;
    EXPECT_TRUE(dialog.input(0, {}, values));
    // Even with no rows the presenter is asked once.
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE(values.empty());
}

TEST_F(MovementSettingDialogTest, WithoutADialogFrameworkTheValuesAreConfirmedUnchanged) {
    MovementSettingDialog dialog;
    dialog.title = L"ランダム移動";
    std::vector<double> values = {15.0};
    EXPECT_TRUE(dialog.input(0, {L"間隔"}, values));
    EXPECT_EQ(values, std::vector<double>{15.0});
    // The rows are built even though nothing shows them.
    ASSERT_EQ(dialog.rows.size(), 1u);
    EXPECT_EQ(dialog.rows[0].label, L"間隔");
    EXPECT_EQ(dialog.title, L"ランダム移動") << "the caller's title stays";
}

}  // namespace
