#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/IniFile.h"

namespace {

using System::IniFile;
namespace Config = System::Config;

std::string text(IniFile& ini, const char* section, const char* key) {
    return ini.getSection(section).findValue(key).text.str();
}

// An owner as services declare them: group, parameters, binding.
struct EditOptions {
    explicit EditOptions(IniFile* document, const char* section = "Edit") : group(section), binding(group, document) {}
    Config::Group group;
    Config::Int width{group, "ProjectWidth", 1920};
    Config::Int enter{group, "EnableEnterSubmit", 0};
    Config::Float tempo{group, "TempoBeatPerMinute", 120.0f};
    Config::String grid{group, "GridX", L"16,-16"};
    Config::GroupBinding binding;
};

TEST(Config, MissingSectionGivesDefaultsAndWritesEveryKey) {
    IniFile ini;
    {
        EditOptions options(&ini);
        EXPECT_EQ(options.width, 1920);
        EXPECT_EQ(options.enter, 0);
        EXPECT_FLOAT_EQ(options.tempo, 120.0f);
        EXPECT_EQ(options.grid, L"16,-16");
        EXPECT_FALSE(ini.hasSection("Edit"));  // loading writes nothing
        options.width = -640;
    }
    EXPECT_EQ(text(ini, "Edit", "ProjectWidth"), "-640");
    EXPECT_EQ(text(ini, "Edit", "EnableEnterSubmit"), "0");
    EXPECT_EQ(text(ini, "Edit", "TempoBeatPerMinute"), "120.000000");
    EXPECT_EQ(text(ini, "Edit", "GridX"), "16,-16");
    EXPECT_EQ(ini.getSection("Edit").size(), 4u);
}

TEST(Config, PresentKeysAreReadAndBadOnesFallBack) {
    struct Case {
        const char* name;
        const char* section;  // body of [Edit]
        std::int32_t width;
        float tempo;
        std::wstring grid;
    };
    const Case cases[] = {
        {"some keys missing", "ProjectWidth=1280\n", 1280, 120.0f, L"16,-16"},
        {"letters give the default", "ProjectWidth=abc\nTempoBeatPerMinute=fast\n", 1920, 120.0f, L"16,-16"},
        {"number with a suffix reads the number", "ProjectWidth=640px\nTempoBeatPerMinute=90.5bpm\n", 640, 90.5f,
         L"16,-16"},
        {"out of range gives the default", "ProjectWidth=99999999999\nTempoBeatPerMinute=1e40\n", 1920, 120.0f,
         L"16,-16"},
        {"empty number gives the default, empty string stays empty", "ProjectWidth=\nGridX=\n", 1920, 120.0f, L""},
        {"string decoded from UTF-8", "GridX=\xE3\x83\xAD 8\n", 1920, 120.0f, L"\u30ED 8"},
        {"written float reads back", "TempoBeatPerMinute=120.000000\n", 1920, 120.0f, L"16,-16"},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.loadMemory((std::string("[Edit]\n") + c.section).c_str());
        EditOptions options(&ini);
        EXPECT_EQ(options.width, c.width) << c.name;
        EXPECT_FLOAT_EQ(options.tempo, c.tempo) << c.name;
        EXPECT_EQ(options.grid, c.grid) << c.name;
    }
}

TEST(Config, LoadingIsSilentAndOverwritesEarlierValues) {
    IniFile ini;
    ini.loadMemory("[Edit]\nProjectWidth=junk\n");
    ::Test::LogCapture log;
    Config::Group group("Edit");
    Config::Int width(group, "ProjectWidth", 77);
    width = 5;
    Config::load(group, ini);
    EXPECT_EQ(width, 77);
    EXPECT_TRUE(log.entries().empty());

    // A caller that changes the default before loading lets a stored value still win.
    width.defaultValue = 3;
    ini.findOrAddValue("Edit", "ProjectWidth").text = "12";
    Config::load(group, ini);
    EXPECT_EQ(width, 12);
}

TEST(Config, NullNameTurnsLoadingAndWritingOff) {
    IniFile ini;
    ini.loadMemory("[Edit]\nProjectWidth=1\n");
    {
        Config::Group group;
        Config::Int width(group, "ProjectWidth", 7);
        width = 42;
        Config::GroupBinding binding(group, &ini);
        EXPECT_EQ(width, 42);  // untouched, not even the default
    }
    EXPECT_EQ(ini.sectionCount(), 1u);
    EXPECT_EQ(ini.getSection("Edit").size(), 1u);

    // A name set at run time is kept by the group and used for the write-back.
    {
        Config::Group group;
        Config::Int priority(group, "priority", 4);
        priority = 0;
        Config::GroupBinding binding(group, &ini);
        group.setName(std::string("Input.") + "reader");
        Config::load(group, ini);
        EXPECT_EQ(priority, 4);
        priority = 9;
    }
    EXPECT_EQ(text(ini, "Input.reader", "priority"), "9");
}

TEST(Config, SharedSectionsAndUnknownKeysSurvive) {
    IniFile ini;
    ini.loadMemory("[Edit]\nProjectWidth=800\nTimelineOption=3\n[Removed.panel]\nx=1\n");
    {
        EditOptions first(&ini);
        Config::Group timeline("Edit");
        Config::Int option(timeline, "TimelineOption", 0);
        Config::Int width(timeline, "ProjectWidth", 0);
        {
            Config::GroupBinding second(timeline, &ini);
            EXPECT_EQ(option, 3);
            EXPECT_EQ(width, 800);
            option = 4;
            width = 1;
        }
        // `first` is released later and wins for the key both use.
        first.width = 2;
    }
    EXPECT_EQ(text(ini, "Edit", "TimelineOption"), "4");
    EXPECT_EQ(text(ini, "Edit", "ProjectWidth"), "2");
    EXPECT_EQ(text(ini, "Removed.panel", "x"), "1");
    EXPECT_EQ(ini.getSection("Edit").size(), 5u);
}

TEST(ConfigDocument, ReferencesCreateAndReleaseTheDocumentOnce) {
    ASSERT_EQ(Config::document, nullptr);
    {
        Config::DocumentReference settings;
        ASSERT_NE(Config::document, nullptr);
        IniFile* doc = Config::document;
        EXPECT_EQ(&settings.get(), doc);
        {
            Config::DocumentReference again;
            EXPECT_EQ(Config::document, doc);
            EXPECT_EQ(Config::documentReferences(), 2);
        }
        EXPECT_EQ(Config::documentReferences(), 1);
    }
    EXPECT_EQ(Config::document, nullptr);
    EXPECT_EQ(Config::documentReferences(), 0);
}

TEST(ConfigDocument, WrittenOnceAfterTheLastBindingWithUnknownSectionsKept) {
    ::Test::TempDir dir;
    const auto file = dir.write("mobrix2.ini", "[Edit]\r\nProjectWidth=1280\r\n[Old.panel]\r\nx=1\r\n");
    ASSERT_EQ(Config::document, nullptr);
    auto settings = std::make_unique<Config::DocumentReference>();
    Config::document->loadFile(file.wstring(), false, false);
    Config::document->saveOnDestroy = true;

    auto options = std::make_unique<EditOptions>(Config::document);
    EXPECT_EQ(options->width, 1280);
    EXPECT_EQ(options->grid, L"16,-16");
    options->grid = L"8,8";

    // The settings service goes first here; the binding still holds the document, so nothing is written.
    settings.reset();
    ASSERT_NE(Config::document, nullptr);
    EXPECT_EQ(::Test::TempDir::read(file), "[Edit]\r\nProjectWidth=1280\r\n[Old.panel]\r\nx=1\r\n");
    options->width = 1920;
    options.reset();
    EXPECT_EQ(Config::document, nullptr);

    IniFile saved;
    saved.loadFile(file.wstring(), false, false);
    EXPECT_EQ(text(saved, "Edit", "ProjectWidth"), "1920");
    EXPECT_EQ(text(saved, "Edit", "GridX"), "8,8");
    EXPECT_EQ(text(saved, "Edit", "TempoBeatPerMinute"), "120.000000");
    EXPECT_EQ(text(saved, "Old.panel", "x"), "1");
    EXPECT_EQ(saved.getSection("Edit").size(), 4u);
}

// The save of an end that releases nothing: every live binding's values as they stand, a released
// binding's as it wrote them back, the document kept; a document not flagged for saving is not written.
TEST(ConfigDocument, SaveNowWritesTheLiveBindingsAndKeepsEverything) {
    ::Test::TempDir dir;
    const auto file = dir.write("mobrix2.ini", "[Old.panel]\r\nx=1\r\n");
    EXPECT_FALSE(Config::saveDocumentNow());
    Config::DocumentReference settings;
    Config::document->loadFile(file.wstring(), false, false);
    auto released = std::make_unique<EditOptions>(Config::document, "Gone");
    released->width = 640;
    released.reset();
    EditOptions live(Config::document);
    live.width = 1280;
    live.grid = L"8,8";
    // A later owner of the same section: released first at a normal end, so the older binding's value of
    // the key both use is the one the file keeps.
    Config::Group later("Edit");
    Config::Int laterWidth(later, "ProjectWidth", 0);
    Config::Int laterOnly(later, "TimelineOption", 0);
    Config::GroupBinding laterBinding(later);
    laterWidth = 1;
    laterOnly = 3;

    EXPECT_TRUE(Config::saveDocumentNow());
    EXPECT_EQ(::Test::TempDir::read(file), "[Old.panel]\r\nx=1\r\n");
    Config::document->saveOnDestroy = true;
    EXPECT_TRUE(Config::saveDocumentNow());
    EXPECT_EQ(Config::documentReferences(), 3);
    EXPECT_EQ(live.width, 1280);
    IniFile saved;
    saved.loadFile(file.wstring(), false, false);
    EXPECT_EQ(text(saved, "Edit", "ProjectWidth"), "1280");
    EXPECT_EQ(text(saved, "Edit", "GridX"), "8,8");
    EXPECT_EQ(text(saved, "Edit", "TimelineOption"), "3");
    EXPECT_EQ(text(saved, "Gone", "ProjectWidth"), "640");
    EXPECT_EQ(text(saved, "Old.panel", "x"), "1");
}

// A folder name may hold a line break here. Written as it is, the rest of the text would come back at the
// next start as lines of their own, here as a section and key of another group; instead the file keeps
// what it held for that key, and every other value of the run is written as usual.
TEST(ConfigDocument, TextsWithLineBreaksAreNotWrittenIntoTheFile) {
    ::Test::TempDir dir;
    const auto file = dir.write("mobrix2.ini", "[Explorer]\r\nFolderPath=/home/u/clips\r\n");
    ::Test::LogCapture log;
    {
        Config::DocumentReference settings;
        Config::document->loadFile(file.wstring(), false, false);
        Config::document->saveOnDestroy = true;
        Config::Group explorer("Explorer");
        Config::String folder(explorer, "FolderPath", L"");
        Config::String fresh(explorer, "SortColumn", L"");
        Config::Int mode(explorer, "FolderViewMode", 4);
        Config::String inner(explorer, "RecentFolder", L"");
        Config::GroupBinding binding(explorer);
        EXPECT_EQ(folder, L"/home/u/clips");
        folder = L"/home/u/x\n[Undo]\nUndoMax=1";
        fresh = L"name\r";
        mode = 2;
        inner = L"/home/u/a\rb";  // a CR inside a line reads back as itself

        Config::Group plugin;
        Config::Int order(plugin, "order", 0);
        plugin.setName("Output.a\nb");
        Config::GroupBinding pluginBinding(plugin);
    }
    EXPECT_EQ(log.count("WARN"), 3u);

    ::Test::LogCapture reading;
    IniFile saved;
    saved.loadFile(file.wstring(), false, false);
    EXPECT_EQ(reading.count("WARN"), 0u);  // no stray lines
    EXPECT_EQ(text(saved, "Explorer", "FolderPath"), "/home/u/clips");
    EXPECT_EQ(text(saved, "Explorer", "SortColumn"), "");
    EXPECT_EQ(text(saved, "Explorer", "FolderViewMode"), "2");
    EXPECT_EQ(text(saved, "Explorer", "RecentFolder"), "/home/u/a\rb");
    EXPECT_EQ(saved.getSection("Explorer").size(), 4u);
    EXPECT_EQ(saved.sectionCount(), 1u);
}

TEST(ConfigDocument, BindingWithoutADocumentGivesDefaults) {
    ASSERT_EQ(Config::document, nullptr);
    Config::Group group("Edit");
    Config::Int width(group, "ProjectWidth", 1920);
    width = 0;
    { Config::GroupBinding binding(group); }
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(Config::document, nullptr);
}

}  // namespace
