// Menu entries: their settings section in mobrix2.ini, the defaults, lenient reading, the label path and
// the write-back that lets a rebuilt entry keep what the user set.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/MenuDefineBase.h"
#include "system/Config.h"
#include "system/IniFile.h"

namespace {

// Checks how a menu entry gets and keeps its values: on construction, label, order and hide come
// from the entry's section in the shared document, or from the constructor arguments where nothing
// usable is stored, and destruction stores them again. Entry adds only the name that the abstract
// base asks for. Tests therefore fill the document before building an entry and look into it once
// the entry is gone.
class Entry : public Menu::MenuDefineBase {
public:
    // The base is constructed before name_, so it has to take the name as an argument; a getName()
    // call from its constructor would not reach this override.
    Entry(const std::wstring& name, std::uint32_t order, std::wstring label = L"", bool visible = true)
        : MenuDefineBase("Effect", name, order, std::move(label), visible), name_(name) {}
    const wchar_t* getName() const override { return name_.c_str(); }

private:
    std::wstring name_;
};

class MenuDefine : public ::testing::Test {
protected:
    System::IniFile& document() { return config.get(); }
    void set(const char* section, const char* key, const char* value) {
        document().findOrAddValue(section, key).text = value;
    }
    // Looking a section up also adds it, so a query can leave an empty section behind. An absent
    // key gives "<missing>", which keeps it distinct from a stored empty text.
    std::string get(const char* section, const char* key) {
        const System::IniFile::VALUE* value = document().findOrAddSection(section).find(key);
        return value ? value->text.str() : std::string("<missing>");
    }

    // Held by the fixture, so entries local to a test body are destroyed, and written back, while
    // the document is still held.
    System::Config::DocumentReference config;
};

TEST_F(MenuDefine, MissingSectionGivesTheDefaults) {
    const Entry visible(L"A", 7, L"色調整");
    EXPECT_EQ(visible.section, "Effect.A");
    EXPECT_EQ(visible.label, L"色調整");
    EXPECT_EQ(visible.order, 7);
    EXPECT_EQ(visible.hide, 0);

    const Entry hidden(L"B", 3, L"", false);
    EXPECT_EQ(hidden.hide, 1);
    EXPECT_TRUE(hidden.isHidden());
}

TEST_F(MenuDefine, StoredValuesAreReadAndBadOnesKeepTheirDefault) {
    set("Effect.A", "label", "mine");
    set("Effect.A", "order", "abc");
    set("Effect.A", "hide", "0");
    const Entry a(L"A", 12, L"group");
    EXPECT_EQ(a.label, L"mine");
    EXPECT_EQ(a.order, 12);  // not a number
    EXPECT_FALSE(a.isHidden());

    // A present but empty label is the top level, not the default.
    set("Effect.B", "label", "");
    set("Effect.B", "order", "-4");
    const Entry b(L"B", 1, L"group");
    EXPECT_EQ(b.label, L"");
    EXPECT_EQ(b.order, -4);
}

TEST_F(MenuDefine, AnyNonZeroHideHides) {
    for (const char* value : {"1", "2", "-1"}) {
        set("Effect.H", "hide", value);
        const Entry entry(L"H", 0);
        EXPECT_TRUE(entry.isHidden()) << value;
    }
}

TEST_F(MenuDefine, JapaneseNameGivesUtf8SectionName) {
    set("Effect.色調補正", "order", "99");
    const Entry entry(L"色調補正", 32);
    EXPECT_EQ(entry.section, "Effect.\xE8\x89\xB2\xE8\xAA\xBF\xE8\xA3\x9C\xE6\xAD\xA3");
    EXPECT_EQ(entry.order, 99);
}

TEST_F(MenuDefine, LabelPathSplitsAtBackslash) {
    Entry entry(L"E", 0);
    // An empty label has no parts at all, but empty pieces between or after backslashes are kept,
    // so a trailing backslash yields a last empty part.
    const struct {
        std::wstring label;
        std::vector<std::wstring> path;
    } cases[] = {
        {L"", {}}, {L"A", {L"A"}}, {L"A\\B", {L"A", L"B"}}, {L"A\\\\B", {L"A", L"", L"B"}}, {L"A\\", {L"A", L""}},
    };
    for (const auto& c : cases) {
        entry.label = c.label;
        EXPECT_EQ(entry.labelPath(), c.path);
    }
}

TEST_F(MenuDefine, DestructionWritesEveryKeyAndARebuildKeepsThem) {
    {
        // The inner block ends both lives here, since the values reach the document only on
        // destruction.
        Entry untouched(L"Plain", 5, L"group");
        Entry changed(L"Changed", 6);
        changed.label = L"A\\B";
        changed.order = 42;
        changed.hide = 1;
    }
    // Defaults are written too.
    EXPECT_EQ(get("Effect.Plain", "label"), "group");
    EXPECT_EQ(get("Effect.Plain", "order"), "5");
    EXPECT_EQ(get("Effect.Plain", "hide"), "0");

    // Built with order 6 again, yet the stored 42 wins.
    const Entry rebuilt(L"Changed", 6);
    EXPECT_EQ(rebuilt.label, L"A\\B");
    EXPECT_EQ(rebuilt.order, 42);
    EXPECT_TRUE(rebuilt.isHidden());
}

TEST(MenuDefineWithoutDocument, TakesDefaultsAndWritesNothing) {
    // A plain TEST has no fixture holding a document, and a reference left over from elsewhere
    // would make the case meaningless.
    ASSERT_EQ(System::Config::document, nullptr);
    const Entry entry(L"Alone", 8, L"x", false);
    EXPECT_EQ(entry.order, 8);
    EXPECT_EQ(entry.label, L"x");
    EXPECT_EQ(entry.hide, 1);
}

}  // namespace
