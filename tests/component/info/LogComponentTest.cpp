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
        // The name needs a character before its '>' and stays on one line.
        {"<lambda>::operator ()", L"<lambda>::operator ()"},
        {"<lambda_1\n>::operator () <lambda_2>::operator ()", L"<lambda_1\n>::operator () <lambda>"},
        {"<lambda <lambda_9>::operator ()", L"<lambda>"},
    };
    for (const Case& c : cases) EXPECT_EQ(Component::cleanLambdaName(c.text), c.shown) << c.text;
}

TEST(LogComponentTest, AVeryLongLineIsCleanedWithoutExhaustingTheStack) {
    // A script's message of a megabyte after a lambda's place, with and without the call operator at its end.
    const std::string body(1 << 20, 'x');
    const std::wstring wideBody(body.begin(), body.end());
    EXPECT_EQ(Component::cleanLambdaName("[A::<lambda_7> " + body), L"[A::<lambda_7> " + wideBody);
    EXPECT_EQ(Component::cleanLambdaName("[A::<lambda_7" + body + ">::operator ()] done"), L"[A::<lambda>] done");
}

}  // namespace
