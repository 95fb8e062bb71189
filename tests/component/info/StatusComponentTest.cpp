#include <gtest/gtest.h>

#include <string>

#include "component/info/StatusComponent.h"
#include "support/LogCapture.h"

namespace {

// Without a program every variable is empty, so what is left shows how the template was cut.
TEST(StatusComponentTest, PlaceholdersAreTheShortestBracedNamesAndUnknownOnesWarn) {
    Component::StatusComponent status(L"", L"");
    struct Case {
        const wchar_t* footerTemplate;
        const wchar_t* expanded;
        std::size_t warnings;
    };
    const Case cases[] = {
        {L"", L"", 0},
        {L"plain text", L"plain text", 0},
        {L"[{SceneName}]", L"[]", 0},
        {L"{A}{B}", L"", 2},  // two placeholders, not one named "A}{B"
        {L"a {} b", L"a {} b", 0},
        {L"{sceneName}", L"", 1},  // names are case-sensitive
        {L"{{SceneName}}", L"}", 1},
        {L"x{CurrentFrame}/{TotalFrame}y", L"x/y", 0},
    };
    for (const Case& c : cases) {
        ::Test::LogCapture log;
        EXPECT_EQ(status.expandFooterText(c.footerTemplate), c.expanded)
            << testing::PrintToString(std::wstring(c.footerTemplate));
        EXPECT_EQ(log.count("WARN"), c.warnings) << testing::PrintToString(std::wstring(c.footerTemplate));
    }
}

}  // namespace
