/*
 * Table tests for two static helpers of the media explorer, run on plain strings with no window:
 * translating a property key's text to a browser column and back, and deriving a bookmark's
 * default name from a folder path.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "component/info/ExplorerComponent.h"
#include "component/info/ExplorerControl.h"
#include "platform/ui/FileBrowser.h"

namespace {

using Browser = Platform::Ui::FileBrowser;
using Control::ExplorerControl;

TEST(ExplorerControlTest, ColumnsAreStorageSetPropertyKeys) {
    struct Case {
        const wchar_t* key;
        std::optional<int> column;
    };
    // A key is the set's GUID in braces, one space and a decimal property number; a missing space,
    // a non-number or an empty text gives no column instead of a default one.
    const Case cases[] = {
        {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 10", Browser::kName},
        {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 4", Browser::kType},
        {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 12", Browser::kSize},
        {L"{b725f130-47ef-101a-a5f1-02608c9eebac} 14", Browser::kDateModified},  // any letter case
        {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} 99", std::nullopt},            // a property without a column
        {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC}10", std::nullopt},
        {L"{B725F130-47EF-101A-A5F1-02608C9EEBAC} x", std::nullopt},
        {L"{F29F85E0-4FF9-1068-AB91-08002B27B3D9} 10", std::nullopt},  // another set
        {L"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExplorerControl::columnOfKey(c.key), c.column) << testing::PrintToString(std::wstring(c.key));
    // Round trip: whatever spelling columnKey writes, columnOfKey must read back as the same
    // column.
    for (int column : {Browser::kName, Browser::kSize, Browser::kType, Browser::kDateModified})
        EXPECT_EQ(ExplorerControl::columnOfKey(ExplorerControl::columnKey(column)), column);
}

TEST(ExplorerControlTest, ABookmarksDefaultNameIsTheFoldersLastComponentBeforeItsLastDot) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
    };
    // Only the last dot cuts, so "a.b.c" gives "a.b"; the dot in "/data.d/clips" belongs to a
    // parent folder and cuts nothing. A trailing slash is ignored, and the root alone leaves an
    // empty name.
    const Case cases[] = {
        {L"/data/clips.2024", L"clips"}, {L"/data/clips", L"clips"},    {L"/data/a.b.c", L"a.b"},
        {L"/data/clips/", L"clips"},     {L"D:\\clips.2024", L"clips"}, {L"/", L""},
        {L"/data.d/clips", L"clips"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Component::ExplorerComponent::defaultBookmarkName(c.path), c.name)
            << testing::PrintToString(std::wstring(c.path));
}

}  // namespace
