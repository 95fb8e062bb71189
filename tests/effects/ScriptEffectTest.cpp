// Script files and their headers: cutting files into scripts, the directives' items, block comments, the
// engine choice, and instances made from a prototype.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/ScriptHooks.h"
#include "edit/EffectItemSourceService.h"
#include "effect/EffectItem.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effects/ScriptEffectKinds.h"
#include "effects/ScriptPlugin.h"
#include "media/ResourceBuffer.h"
#include "platform/ui/TestHooks.h"
#include "render/RenderSection.h"
#include "script/ScriptService.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/FileName.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"

namespace {

using Effect::ScriptFileParser;

class ScriptEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        sources.emplace();  // the figure list of the program, and its fonts
        sources->instance()->setFontFamilies([] { return std::vector<std::wstring>{L"Noto Sans"}; });
        scripts.emplace();
        App::installScriptHooks();
    }
    void TearDown() override {
        App::removeScriptHooks();
        scripts.reset();
        sources.reset();
    }

    std::shared_ptr<Effect::ScriptFilter> filter(const std::string& text, const char* engine = nullptr) {
        auto made = std::make_shared<Effect::ScriptFilter>();
        made->createCommonResource();
        made->setScriptSource({L"Test", text}, L"/scripts", nullptr, engine);
        return made;
    }

    std::wstring write(const std::string& name, const std::string& bytes) {
        const auto path = dir.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return System::utf8ToWide(path.string());
    }

    std::optional<System::Singleton<Edit::EffectItemSourceService>> sources;
    std::optional<System::Singleton<Plugin::ScriptService>> scripts;
    ::Test::TempDir dir;
};

// With no script engine usable a script effect's run fails with a warning, and the frame goes on without
// its image: the run never reaches into an engine that is not there.
TEST_F(ScriptEffectTest, ARunWithNoUsableEngineIsAWarning) {
    Plugin::ScriptPlugin::setFinder([](const char*) { return std::shared_ptr<Plugin::ScriptPlugin>(); });
    Effect::ScriptInput input(L"Test");
    input.createCommonResource();
    Render::RenderSection section;
    std::unique_ptr<Media::ResourceBuffer> out;
    ::Test::LogCapture log;
    input.inputVideo(out, section);
    EXPECT_EQ(out, nullptr);
    const auto warnings = log.ofType("WARN");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("script exception: not found script plugin."), std::string::npos)
        << warnings[0].message;
}

TEST_F(ScriptEffectTest, FilesAreCutIntoScripts) {
    struct Case {
        const char* file;
        std::string text;
        bool sectionsOnly;
        std::vector<std::pair<std::wstring, std::string>> scripts;
    };
    const Case cases[] = {
        {"Blur.anm2", "@A\r\nx=1\n", false, {{L"Blur", "@A\r\nx=1\n"}}},
        {"@Tools.anm2",
         "dropped\n@ Blur \r\nb=1\r\n@Empty\n@Glow\ng=1",
         false,
         {{L"Blur@Tools", "b=1\r\n"}, {L"Empty@Tools", ""}, {L"Glow@Tools", "g=1"}}},
        {"script.anm2", "@A\na\n@  \nnameless\n@B\nb\n", true, {{L"A", "a\n"}, {L"B", "b\n"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::wstring, std::string>> got;
        for (auto& s : ScriptFileParser::loadScriptFile(write(c.file, c.text), false, c.sectionsOnly))
            got.emplace_back(s.name, s.text);
        EXPECT_EQ(got, c.scripts) << c.file;
    }
    ::Test::LogCapture log;
    EXPECT_TRUE(ScriptFileParser::loadScriptFile(write("x", "") + L"-missing.anm2", false, false).empty());
    ASSERT_EQ(log.count("WARN"), 1u);
    EXPECT_EQ(log.ofType("WARN")[0].message.rfind("script file load faild.\n", 0), 0u);
}

// A file whose size needs more than 32 bits cannot be read in one block: it is refused with a warning,
// never taken as its first bytes followed by zeros up to its size.
TEST_F(ScriptEffectTest, AFileTooLargeForOneReadIsRefused) {
    const std::wstring path = write("Huge.anm2", "--track0:A,0,1\n");
    std::filesystem::resize_file(System::wideToUtf8(path), (std::uintmax_t{1} << 32) + 16);  // sparse
    ::Test::LogCapture log;
    EXPECT_TRUE(ScriptFileParser::loadScriptFile(path, false, false).empty());
    ASSERT_EQ(log.count("WARN"), 1u);
    const std::string message = log.ofType("WARN")[0].message;
    EXPECT_EQ(message.rfind("script file load faild.\n", 0), 0u) << message;
    EXPECT_NE(message.find("file too large."), std::string::npos) << message;
}

TEST_F(ScriptEffectTest, ACodePage932FileReadsLikeItsUtf8Twin) {
    // "--track0:サイズ,0,100,50" in Shift-JIS and in UTF-8.
    const std::string sjis = "--track0:\x83\x54\x83\x43\x83\x59,0,100,50\r\n";
    const std::string utf8 = "--track0:\xe3\x82\xb5\xe3\x82\xa4\xe3\x82\xba,0,100,50\r\n";
    const auto old = ScriptFileParser::loadScriptFile(write("Old.anm", sjis), true, false);
    const auto current = ScriptFileParser::loadScriptFile(write("Old.anm2", utf8), false, false);
    ASSERT_EQ(old.size(), 1u);
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(old[0].text, current[0].text);
    auto effect = filter(old[0].text, "lua");
    EXPECT_EQ(effect->findVariable("track0")->name, L"サイズ");
    EXPECT_TRUE(effect->resource->oldFormat);
    EXPECT_EQ(effect->resource->plugin->name, "lua");
}

// An older file is converted whole: a byte that is no Shift-JIS costs that one character, and the rest
// reaches the header and both engines as the text it is (a second byte 0x5C, as in "ソ", would otherwise
// escape the closing quote of a string). A file of the older kind saved as UTF-8 stays as it is.
TEST_F(ScriptEffectTest, AnOlderFileWithADamagedByteStillConverts) {
    struct Case {
        std::string bytes;
        std::string text;  // UTF-8
    };
    const Case cases[] = {
        {"--track0:\x83\x54\x83\x43\x83\x59,0,1\r\n-- \xff\r\nmes(\"\x83\x5c\")\r\n",
         "--track0:\xe3\x82\xb5\xe3\x82\xa4\xe3\x82\xba,0,1\r\n-- \xef\xbf\xbd\r\nmes(\"\xe3\x82\xbd\")\r\n"},
        // A lead byte before a line break, and one cut off at the end of the file.
        {"--track0:\x83\x54\x81\nmes(\"\x83\x5c\")--\x83",
         "--track0:\xe3\x82\xb5\xef\xbf\xbd\nmes(\"\xe3\x82\xbd\")--\xef\xbf\xbd"},
        {"--track0:\xe3\x81\x82,0,1\nmes(\"\xe3\x81\x82\")\n", "--track0:\xe3\x81\x82,0,1\nmes(\"\xe3\x81\x82\")\n"},
    };
    for (const Case& c : cases) {
        const auto scripts = ScriptFileParser::loadScriptFile(write("Old.anm", c.bytes), true, false);
        ASSERT_EQ(scripts.size(), 1u);
        EXPECT_EQ(scripts[0].text, c.text);
        const std::wstring label = System::utf8ToWide(c.text.substr(9, c.text.find_first_of(",\n") - 9));
        EXPECT_EQ(filter(scripts[0].text, "lua")->findVariable("track0")->name, label);
        const std::string said = c.text.substr(c.text.find("mes(\"") + 5);
        for (const char* engine : {"lua", "luaJIT"}) {
            Plugin::ScriptSourceRecord source;
            source.name = L"Old";
            auto run = Plugin::ScriptPlugin::find(engine)->createEffectInstance(source, nullptr, nullptr, false);
            run->executeEffect(scripts[0].text);
            EXPECT_EQ(run->message, System::utf8ToWide(said.substr(0, said.find('"')))) << engine;
        }
    }
}

TEST_F(ScriptEffectTest, DirectivesMakeTheirItems) {
    struct Case {
        std::string line;
        std::string key;
        int type;
        std::wstring label;
        std::string value;  // the item's text form
    };
    const Case cases[] = {
        {"--track0: Size , 0 , 100, 50", "track0", 1, L"Size", "50.0"},
        {"--track@speed:Speed,-10,10,2.5,0.01", "@local speed", 1, L"Speed", "2.50"},
        {"--check@b:Flag,true", "@local b", 5, L"Flag", "1"},
        {"--check@b:Flag,1", "@local b", 103, L"Flag", "1"},
        {"--check0:Flag,1", "check0", 5, L"Flag", "1"},
        {"--color:0xff8000", "@local color", 10, L"色", "ff8000"},
        {"--color@c:Colour,nil", "@local c", 16, L"Colour", ""},
        {"--color@c:Colour,", "@local c", 16, L"Colour", ""},
        {"--figure@f:Shape,円", "@local f", 19, L"Shape", ""},
        {"--font@f:Font,Noto Sans", "@local f", 18, L"Font", ""},
        {"--dialog:Shape/fig,f=\"円\";", "@f", 19, L"Shape", ""},
        {"--value@v:V,\"a,b\"", "@local v", 8, L"V", "a,b"},
        {"--value@v:V,{1,2,3}", "@local v", 102, L"V", "1,2,3"},
        {"--value@v:V,1+2", "@local v", 100, L"V", "1+2"},
        {"--text@t:T,line1\\nline2", "@local t", 7, L"T", ""},
        {"--string@s:S,one", "@local s", 101, L"S", "one"},
        {"--select@s:Mode=5,A=1,B=2", "@local s", 11, L"Mode", ""},
        {"--file@f:", "@local f", 9, L"ファイル", ""},
        {"--param:n=10;", "n", 100, L"n", "10"},
    };
    for (const Case& c : cases) {
        auto effect = filter(c.line + "\n");
        const Effect::EffectItem* item = effect->findVariable(c.key);
        ASSERT_NE(item, nullptr) << c.line;
        EXPECT_EQ(item->type, c.type) << c.line;
        EXPECT_EQ(item->name, c.label) << c.line;
        if (!c.value.empty()) {
            EXPECT_NE(item->toString().find(c.value), std::string::npos) << c.line << " -> " << item->toString();
        }
    }
    auto text = filter("--text@t:T,line1\\nline2\n");
    EXPECT_EQ(text->findVariable("@local t")->to<Effect::EffectItemText>().text, L"line1\nline2");
    auto select = filter("--select@s:Mode=5,A=1,B=2,C\n");
    EXPECT_EQ(static_cast<const Effect::EffectItemSelect*>(select->findVariable("@local s"))->value, 1);
    auto dialog = filter("--dialog:Size,local size=10;Flag/chk,f=1;Colour/col,c=0xff0000;\n");
    EXPECT_EQ(dialog->findVariable("size")->type, 100);
    EXPECT_EQ(dialog->findVariable("@f")->type, 103);
    EXPECT_EQ(dialog->findVariable("@f")->name, L"Flag");
    EXPECT_EQ(static_cast<const Effect::EffectItemColor*>(dialog->findVariable("@c"))->rgb(), 0xff0000u);
}

// The lesser forms of the directives: defaults left out or not in their list, labels that hold '=', the
// short forms' keys, and names taken exactly as written.
TEST_F(ScriptEffectTest, LeftOutFieldsTakeTheirDefaults) {
    struct Case {
        std::string line;
        std::string key;
        int type;
        std::wstring label;
        std::string value;  // the whole text form of the item
    };
    const Case cases[] = {
        {"--check@b:Flag,false", "@local b", 5, L"Flag", "0"},
        {"--check@b:Flag", "@local b", 103, L"Flag", "0"},
        {"--checksection@cs:CS,1", "@local cs", 24, L"CS", "0"},
        // A default not among the options is the smallest option.
        {"--select@s:Mode,A=3,B=2", "@local s", 11, L"Mode", "B"},
        {"--select@s:a=b=c,A=1", "@local s", 11, L"a=b=c", "A"},
        {"--group:G,false", "group.0G", 203, L"G", ""},
        {"--data:4", "data.data", 21, L"data.data", "00000000"},
        {"--color:", "@local color", 16, L"色", ""},
        {"--color@c:Colour,ff8000", "@local c", 10, L"Colour", "ff8000"},
        {"--param: a=1;b=2", " a", 100, L" a", "1"},
        {"--dialog:Flag/chk,local f=1;", "@f", 103, L"Flag", "1"},
        {"--folder:", "@local folder", 23, L"", ""},
        {"--value@v:V,\"a\";rest", "@local v", 8, L"V", "a"},
        {"--track0:Size", "track0", 1, L"Size", "0.0"},
        // A tab ends the label, and no field after it is read.
        {"--track0:Si\tze,5,100,50", "track0", 1, L"Si", "0.0"},
        // Numbers that are no value (a hostile header) still make an item, at 0.
        {"--track@n:N,nan,inf,nan,nan,,nan", "@local n", 1, L"N", "0"},
    };
    for (const Case& c : cases) {
        auto effect = filter(c.line + "\n");
        const Effect::EffectItem* item = effect->findVariable(c.key);
        ASSERT_NE(item, nullptr) << c.line;
        EXPECT_EQ(item->type, c.type) << c.line;
        EXPECT_EQ(item->name, c.label) << c.line;
        EXPECT_EQ(item->toString(), c.value) << c.line;
    }
    auto group = filter("--group:G,false\n--group:G,true\n");
    EXPECT_EQ(group->findVariable("group.0G")->folded, 1);
    EXPECT_EQ(group->findVariable("group.1G")->folded, 0);
    EXPECT_NE(filter("--param: a=1;b=2\n")->findVariable("b"), nullptr);
}

// A malformed entry ends its list quietly: the entries before it are declared, none after it, and the
// header goes on with its next line. A group takes two or three number items declared before it.
TEST_F(ScriptEffectTest, MalformedEntriesEndTheirListWithoutEndingTheHeader) {
    struct Case {
        std::string lines;
        std::vector<std::string> keys;  // every key declared, in key order
    };
    const std::string xyz = "--track@x:X,0,1\n--track@y:Y,0,1\n--track@z:Z,0,1\n";
    const Case cases[] = {
        {xyz + "--trackgroup@x,y,z:XYZ", {"@local x", "@local y", "@local z", "x,y,z"}},
        // y is no number item, so the group stops at one member and is not made.
        {"--track@x:X,0,1\n--check@y:Y,true\n--track@z:Z,0,1\n--trackgroup@x,y,z:P",
         {"@local x", "@local y", "@local z"}},
        {xyz + "--trackgroup@x,,y:P", {"@local x", "@local y", "@local z"}},
        {xyz + "--trackgroup@x,w,y:P", {"@local x", "@local y", "@local z"}},
        // An empty variable or an empty label ends the dialog.
        {"--dialog:A,x=1;B/chk,=1;C,y=2;", {"x"}},
        {"--dialog:A,x=1;,z=3;C,y=2;", {"x"}},
        {"--dialog:A,local =1;C,y=2;", {}},
        // An empty name ends the parameters.
        {"--param:a=1;=2;b=3", {"a"}},
        // An option without its value ends the options; the default then falls on the smallest one.
        {"--select@s:Mode=9,B=4,A=2,C,D=1", {"@local s"}},
    };
    for (const Case& c : cases) {
        ::Test::LogCapture log;
        auto effect = filter(c.lines + "\n--check0:Later,1\n");
        std::vector<std::string> keys;
        for (const auto& entry : effect->variables()) {
            if (entry.first != "check0") keys.push_back(entry.first);
        }
        EXPECT_EQ(keys, c.keys) << c.lines;
        EXPECT_NE(effect->findVariable("check0"), nullptr) << c.lines;
        EXPECT_EQ(log.count("WARN"), 0u) << c.lines;
    }
    auto group = filter(xyz + "--trackgroup@x,y,z:XYZ\n");
    const auto& members = group->findVariable("x,y,z")->to<Effect::EffectItemNumberGroup>().members;
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[2], group->findVariable("@local z"));
    EXPECT_EQ(group->findVariable("x,y,z")->name, L"XYZ");
    auto select = filter("--select@s:Mode=9,B=4,A=2,C,D=1\n");
    const auto& choice = select->findVariable("@local s")->to<Effect::EffectItemSelect>();
    EXPECT_EQ(choice.list->byValue.size(), 2u);
    EXPECT_EQ(choice.value, 2);
}

TEST_F(ScriptEffectTest, CommentsBlocksAndErrorsEndWhatTheHeaderReads) {
    auto comments = filter(
        "-- track0:a,0,1\n --track1:b,0,1\n--[[\n--track2:c,0,1\n]] --check0:d,1\n--text is prose here\n"
        "--[[ one line ]]\n--track3:e,0,1\n");
    EXPECT_EQ(comments->variables().size(), 2u);
    EXPECT_NE(comments->findVariable("@local text is prose here"), nullptr);
    EXPECT_NE(comments->findVariable("track3"), nullptr);  // the line after a block closed on its own line

    ::Test::LogCapture log;
    auto failed = filter("--track0:Size,0,100\n--track1:Size,a,100\n--track2:Later,0,1\n");
    EXPECT_NE(failed->findVariable("track0"), nullptr);
    EXPECT_EQ(failed->findVariable("track1"), nullptr);
    EXPECT_EQ(failed->findVariable("track2"), nullptr);
    EXPECT_EQ(failed->items.size(), 1u);
    ASSERT_EQ(log.count("WARN"), 1u);
    EXPECT_NE(log.ofType("WARN")[0].message.find("script params load faild [Test]"), std::string::npos);

    log.clear();
    auto groups = filter(
        "--track@x:X,-100,100,0\n--track@y:Y,-100,100,0\n--trackgroup@x,y:Position\n--trackgroup@x:One\n"
        "--track@x:Again,0,1\n--data@buf:0\n--data@d:4\n--information:About it\n--filter\n--script:lua\n");
    EXPECT_EQ(groups->findVariable("x,y")->type, 201);
    EXPECT_EQ(groups->findVariable("x"), nullptr);
    EXPECT_EQ(groups->findVariable("@local x")->name, L"X");  // the second declaration made nothing
    EXPECT_EQ(groups->findVariable("data.buf"), nullptr);
    EXPECT_EQ(groups->findVariable("data.d")->type, 21);
    EXPECT_EQ(groups->resource->information, L"About it");
    EXPECT_EQ(groups->filterObjectUsable, 1);
    EXPECT_EQ(groups->resource->plugin->name, "lua");
    EXPECT_EQ(log.count("WARN"), 1u);  // the second declaration of x

    log.clear();
    auto unknown = filter("--script:LuaJIT\n--track0:a,0,1\n");
    EXPECT_EQ(unknown->findVariable("track0"), nullptr);
    EXPECT_EQ(unknown->resource->plugin->name, "luaJIT");
    EXPECT_EQ(log.count("WARN"), 1u);
}

// The header's script-wide lines: --filter marks only effects of the filter kind (a camera script is one)
// as usable in a filter object, --label replaces the menu group only when the caller gave one, and
// --information keeps its text as written.
TEST_F(ScriptEffectTest, ScriptWideDirectivesFollowTheKindAndTheCaller) {
    const std::string header = "--filter\r\n--label:Mine\r\n--information: about it \r\n--script:lua\r\n";
    struct Case {
        std::shared_ptr<Effect::ScriptEffect> effect;
        bool callerLabel;
        int filterObject;
        std::wstring group;
    };
    const Case cases[] = {
        {std::make_shared<Effect::ScriptFilter>(), true, 1, L"Mine"},
        {std::make_shared<Effect::ScriptFilter>(), false, 1, L""},
        {std::make_shared<Effect::ScriptInput>(), true, 0, L"Mine"},
        {std::make_shared<Effect::CameraScript>(), false, 1, L""},
    };
    for (const Case& c : cases) {
        std::wstring label = L"Folder";
        c.effect->createCommonResource();
        c.effect->setScriptSource({L"Test", header}, L"/scripts", c.callerLabel ? &label : nullptr, nullptr);
        const int kind = c.effect->kind;
        EXPECT_EQ(c.effect->filterObjectUsable, c.filterObject) << kind;
        EXPECT_EQ(c.effect->resource->menuLabel, c.group) << kind;
        EXPECT_EQ(std::wstring(c.effect->menuGroup) == L"Mine", c.callerLabel) << kind;
        EXPECT_EQ(c.effect->resource->information, L" about it ");
        EXPECT_EQ(c.effect->resource->plugin->name, "lua");
    }
}

// A file of many block comments that never close (a damaged or hostile file) is read in one pass: each
// such line is a comment, and registration ends instead of searching the rest of the file line by line.
TEST_F(ScriptEffectTest, UnclosedBlockCommentsAreReadInOnePass) {
    std::string text;
    for (int i = 0; i < 1000000; ++i) text += "--[[ open\n";
    text += "--track0:After,0,1\n";
    const auto started = std::chrono::steady_clock::now();
    auto effect = filter(text);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    ASSERT_NE(effect->findVariable("track0"), nullptr);
    EXPECT_EQ(effect->findVariable("track0")->name, L"After");
}

// A default the header cannot take ends the header: the log names the reason, and nothing of that line
// or after it is declared.
TEST_F(ScriptEffectTest, DefaultsOutsideTheirListsOrLimitsEndTheHeader) {
    struct Case {
        std::string line;
        std::string reason;
    };
    const Case cases[] = {
        {"--figure@f:Shape,Nothing", "invalid unordered_map<K, T> key"},
        {"--figure@f:Shape,", "invalid unordered_map<K, T> key"},
        {"--dialog:Shape/fig,f=\"Nothing\";", "invalid unordered_map<K, T> key"},
        {"--font@f:Font,Nowhere", "invalid unordered_map<K, T> key"},
        {"--font@f:Font,", "invalid unordered_map<K, T> key"},
        {"--color@c:Colour,#ff0000", "\ninvalid stoll argument"},
        {"--color@c:Colour,0x1ffffffffffffffff", "\nstoll argument out of range"},
        // A choice value beyond 32 bits would wrap onto another option (4294967298 onto 2).
        {"--select@s:Mode=1,A=1,B=2,C=4294967298", "\nstoi argument out of range"},
        {"--select@s:Mode=4294967298,A=1,B=2", "\nstoi argument out of range"},
        {"--select@s:Mode=x,A=1,B=2", "\ninvalid stoi argument"},
        {"--track@b:B,x,1", "\ninvalid stod argument"},
        {"--track@b:B,0,1e999", "\nstod argument out of range"},
        {"--data@buf:2000", "invalid data size"},
        {"--track@b:B,0,1\n--track@c:C,0,1\n--track@d:D,0,1\n--trackgroup@a,b,c,d:Four", "invalid track item name"},
    };
    for (const Case& c : cases) {
        ::Test::LogCapture log;
        auto effect = filter("--track@a:A,0,1\n" + c.line + "\n--check0:Later,1\n");
        EXPECT_NE(effect->findVariable("@local a"), nullptr) << c.line;
        EXPECT_EQ(effect->findVariable("check0"), nullptr) << c.line;
        EXPECT_EQ(effect->items.size(), effect->resource->declarations.size()) << c.line;
        ASSERT_EQ(log.count("WARN"), 1u) << c.line;
        EXPECT_NE(log.ofType("WARN")[0].message.find(c.reason), std::string::npos)
            << c.line << " -> " << log.ofType("WARN")[0].message;
    }
}

// A choice of very many options (a generated or hostile header) is read in moments, not in a time that
// grows with the square of its options, and still keeps the first name of a repeated value.
TEST_F(ScriptEffectTest, AChoiceOfManyOptionsIsReadInOnePass) {
    constexpr int kOptions = 50000;
    std::string line = "--select@s:Mode=7,first=3,again=3";
    for (int i = 0; i < kOptions; ++i) line += ",o" + std::to_string(i) + "=" + std::to_string(i + 5);
    const auto started = std::chrono::steady_clock::now();
    auto effect = filter(line + "\n--check0:Later,1\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    const auto& select = effect->findVariable("@local s")->to<Effect::EffectItemSelect>();
    ASSERT_EQ(select.list->byValue.size(), static_cast<std::size_t>(kOptions) + 1);
    EXPECT_EQ(select.value, 7);
    EXPECT_EQ(std::wstring(select.list->nameOf(3)), L"first");
    EXPECT_FALSE(select.list->containsName(L"again"));
    EXPECT_EQ(select.list->valueOf(L"o49999"), kOptions + 4);
    EXPECT_NE(effect->findVariable("check0"), nullptr);
}

TEST_F(ScriptEffectTest, InstancesShareTheResourceAndOwnTheirItems) {
    auto prototype = filter("--track0:Size,0,100,50\n--check@b:Flag,true\n--select@s:Mode=2,A=1,B=2\nx = 1\n");
    auto first = std::static_pointer_cast<Effect::ScriptFilter>(prototype->newInstance());
    auto second = std::static_pointer_cast<Effect::ScriptFilter>(prototype->newInstance());
    first->shareResource(*prototype);
    second->shareResource(*prototype);
    EXPECT_EQ(first->resource, prototype->resource);
    EXPECT_EQ(first->name, prototype->name);
    ASSERT_EQ(first->items.size(), 3u);
    EXPECT_EQ(first->items[0]->name, L"Size");
    first->getTrackItem(0)->setValue(10, 0);
    EXPECT_EQ(second->getTrackItem(0)->pointValue(0), 50.0);
    prototype->setScriptText("x = 2\n");
    EXPECT_EQ(second->resource->text, "x = 2\n");
    EXPECT_EQ(second->items.size(), 3u);
}

// Every kind of item a header declares is made again for each instance, with the prototype's label and
// values, as an item of the instance's own: the instance's track group binds the instance's tracks, the
// option list of a select is shared, and a colour keeps whether it is unset.
TEST_F(ScriptEffectTest, AnInstanceRemakesEveryDeclaredItemAsItsOwn) {
    auto prototype = filter(
        "--track0:Size,0,100,50,0.1,Auto,2\n--check0:On,1\n--check@n:N,1\n--checksection@cs:CS,true\n"
        "--text@t:T,hi\n--value@v:V,\"a\"\n--value@e:E,1+2\n--string@s:S,one\n--value@p:P,{1,2}\n"
        "--file@f:F\n--color@black:Black,0x000000\n--color@none:None,nil\n--select@m:Mode=2,A=1,B=2\n"
        "--font@fo:Font,Noto Sans\n--figure@fi:Shape,円\n--data@d:8\n--folder@dir:D\n"
        "--track@x:X,0,10,1\n--track@y:Y,0,10,2\n--trackgroup@x,y:XY\n--group:G,false\nx = 1\n");
    ASSERT_EQ(prototype->resource->declarations.size(), 21u);
    auto instance = std::static_pointer_cast<Effect::ScriptFilter>(prototype->newInstance());
    instance->shareResource(*prototype);

    ASSERT_EQ(instance->items.size(), prototype->items.size());
    for (std::size_t i = 0; i < instance->items.size(); ++i) {
        const Effect::EffectItem& made = *instance->items[i];
        const Effect::EffectItem& original = *prototype->items[i];
        EXPECT_NE(&made, &original) << i;
        EXPECT_EQ(made.type, original.type) << i;
        EXPECT_EQ(made.name, original.name) << i;
        EXPECT_EQ(made.toString(), original.toString()) << i;
        EXPECT_EQ(made.folded, original.folded) << i;
    }
    for (const auto& [key, item] : prototype->variables()) {
        const Effect::EffectItem* own = instance->findVariable(key);
        ASSERT_NE(own, nullptr) << key;
        EXPECT_NE(own, item.get()) << key;
        EXPECT_NE(std::find(instance->items.begin(), instance->items.end(), own), instance->items.end()) << key;
    }

    const Effect::EffectItemNumber* size = instance->getTrackItem(0);
    EXPECT_EQ(size->minimum(), prototype->getTrackItem(0)->minimum());
    EXPECT_EQ(size->scale(), prototype->getTrackItem(0)->scale());
    EXPECT_EQ(size->zeroText, L"Auto");
    EXPECT_EQ(size->dragRatio, 2.0);
    const auto& group = instance->findVariable("x,y")->to<Effect::EffectItemNumberGroup>();
    EXPECT_EQ(group.members, instance->findNumberItems("x,y"));
    EXPECT_EQ(instance->findVariable("@local x")->to<Effect::EffectItemNumber>().group, &group);
    EXPECT_EQ(instance->findVariable("@local m")->to<Effect::EffectItemSelect>().list,
              prototype->findVariable("@local m")->to<Effect::EffectItemSelect>().list);
    EXPECT_EQ(instance->findVariable("@local black")->type, Effect::EffectItemColor::kType);
    EXPECT_FALSE(instance->findVariable("@local black")->to<Effect::EffectItemColor>().noColor);
    EXPECT_TRUE(instance->findVariable("@local none")->to<Effect::EffectItemColor>().noColor);
    EXPECT_EQ(instance->findVariable("data.d")->to<Effect::EffectItemData>().bytes(), std::vector<std::uint8_t>(8));
}

// A script that asks for a newer program is registered all the same; the user is told once, after the
// whole header, in the loaded language, and not at all when the header stopped at an error.
TEST_F(ScriptEffectTest, ATooNewRequirementIsShownOnceInTheLoadedLanguage) {
    Platform::Ui::Testing::takeMessageBoxes();
    struct Case {
        std::string text;
        bool shown;
    };
    const Case cases[] = {
        {"--require:2003800\n", false},
        {"--require:2003801\n--require:100\n", false},  // the last one counts
        {"--track0:Size,a,1\n--require:2003801\n", false},
        {"--track0:Size,0,1\n--require:2003801,\n--information:Needs more\n--track1:Later,0,1\n", true},
        {"--require:4294967296\n--information:Needs more\n--track1:Later,0,1\n", true},  // beyond int
    };
    for (const Case& c : cases) {
        auto made = filter(c.text);
        const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
        ASSERT_EQ(boxes.size(), c.shown ? 1u : 0u) << c.text;
        if (!c.shown) continue;
        EXPECT_EQ(boxes[0].request.text,
                  L"スクリプトはこの本体バージョンをサポートしていません\n\n[Script]\nTest\nNeeds more");
        EXPECT_NE(made->findVariable("track1"), nullptr);  // read after the requirement
    }

    ::Test::TempDir languages;
    languages.write("test.mbl2",
                    "[Message]\nスクリプトはこの本体バージョンをサポートしていません=Script needs a newer version\n");
    const std::wstring previous = System::FileName::getVariable(L"%Language%");
    System::FileName::setVariable(L"%Language%", languages.path().wstring());
    {
        System::Config::DocumentReference document;
        document.get().findOrAddValue("Translate", "Language").text = "test";
        System::Singleton<Translate::TranslateService> translate;
        ASSERT_TRUE(Translate::translationActive);
        filter("--require:2003801\n--information:Needs more\n");
    }
    System::FileName::setVariable(L"%Language%", previous);
    Translate::translationActive = false;
    const auto boxes = Platform::Ui::Testing::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, L"Script needs a newer version\n\n[Script]\nTest\nNeeds more");
}

// Information text is kept untrimmed; a label counts only when the caller passed a group; the filter mark
// is for filters alone; a block comment that never closes is one comment line; section names are trimmed
// and a name of blanks alone drops its section.
TEST_F(ScriptEffectTest, ScriptWideDirectivesAndSectionNames) {
    Platform::Ui::Testing::takeMessageBoxes();
    auto a = filter("--information:  About it \r\n--label:Grp\n--require: 2003801 \n");
    EXPECT_EQ(a->resource->information, L"  About it ");
    EXPECT_EQ(Platform::Ui::Testing::takeMessageBoxes().size(), 1u);
    EXPECT_EQ(a->resource->menuLabel, L"");
    auto b = std::make_shared<Effect::ScriptFilter>();
    b->createCommonResource();
    std::wstring group = L"Sub";
    b->setScriptSource({L"T2", "--label:Grp\n"}, L"/s", &group, nullptr);
    EXPECT_EQ(std::wstring(b->menuGroup), L"Grp");
    auto c = std::make_shared<Effect::ScriptInput>();
    c->createCommonResource();
    c->setScriptSource({L"T3", "--filter\n--[[ never closed\n--track0:x,0,1\n"}, L"/s", nullptr, nullptr);
    EXPECT_EQ(c->filterObjectUsable, 0);
    EXPECT_NE(c->findVariable("track0"), nullptr);
    const auto s = ScriptFileParser::splitScriptText("x\n@  Blur  \r\ny=1\r\n@   \nz\n@Glow", L"@T", false);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].name, L"Blur@T");
    EXPECT_EQ(s[0].text, "y=1\r\n");
    EXPECT_EQ(s[1].name, L"Glow@T");
    EXPECT_EQ(s[1].text, "");
}
}  // namespace
