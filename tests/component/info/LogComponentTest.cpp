#include <gtest/gtest.h>

#include <string>

#include "component/info/LogComponent.h"

namespace {

TEST(LogComponentTest, CompilerLambdaNamesShrinkOneByOne) {
    struct Case {
        const char* text;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"plain line", L"plain line"},
        {"[Edit::EditService::<lambda_1a2b3c>::operator ()] done", L"[Edit::EditService::<lambda>] done"},
        // Non-greedy: two names in one place stay two.
        {"a::<lambda_1>::operator ()::<lambda_2>::operator () x", L"a::<lambda>::<lambda> x"},
        {"<lambda_1> without its operator", L"<lambda_1> without its operator"},
        {"ログ <lambda(int)>::operator ()", L"ログ <lambda>"},
        {"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(Component::cleanLambdaName(c.text), c.shown) << c.text;
}

}  // namespace
