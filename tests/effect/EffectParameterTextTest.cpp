// The effect section of project and preset files: the lines written, reading them back (also from
// hand-edited files), and the predecessor's object-file keys with their rename tables.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/File.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace {

using ::testing::HasSubstr;

// Builds a new list on each call, so two effects in one test never share their options. The option
// 加算 has the number 1, which the tests compare with blend.value after reading the name.
std::shared_ptr<Effect::EffectItemSelect::SharedList> modes() {
    auto list = Effect::EffectItemSelect::SharedList::create(nullptr);
    list->add(0, L"通常");
    list->add(1, L"加算");
    return list;
}

// Each member registers itself in items as it is constructed, so the declaration order is the
// order of the written lines and of the indexes into items. Moving a member changes the expected
// lists below.
class ColorCorrection : public EffectTest::PlainEffect {
public:
    ColorCorrection() : PlainEffect(L"色調補正") {}

    Effect::EffectItemNumber brightness{items, L"明るさ", 100, 0, 200, 0.01};
    // A label holds no value of its own, so the one line it can produce is the .hide line of its
    // folded flag.
    Effect::EffectItemGroupLabel group{items, L"詳細"};
    Effect::EffectItemNumber contrast{items, L"コントラスト", 100, 0, 200, 0.01};
    Effect::EffectItemSelect blend{items, L"合成", 0, modes()};
    Effect::EffectItemColor color{items, L"色", 0xffffff};
    Effect::EffectItemText text{items, L"テキスト"};
    // With an empty name there is no key to write or look up. The item shows that such an entry
    // stays out of the section even when it is folded.
    Effect::EffectItemCheck unnamed{items, L"", true};
    Effect::EffectItemCheck saturate{items, L"飽和する", false};
};

// Joins each pair with "=" as it would stand in the file, so a test can compare whole lines,
// including their order.
std::vector<std::string> keysAndValues(const std::vector<Effect::IniLine>& lines) {
    std::vector<std::string> out;
    for (const Effect::IniLine& line : lines) out.push_back(line.key + "=" + line.value);
    return out;
}

// Puts the header in front, so text needs just the lines below it, each with its own line end. The
// parsed result goes into the caller's document, not into a local one that would be gone when the
// section is used.
System::IniFile::SectionRef section(System::IniFile& document, const std::string& text) {
    document.loadMemory("[effect]\r\n" + text);
    return document.getSection("effect");
}

TEST(EffectParameterText, LinesInOrder) {
    ColorCorrection effect;
    // The step of 0.01 shows in the text as two decimals: 120 is written as 120.00.
    effect.brightness.setValue(120, 0);
    effect.saturate.value = 1;
    effect.saturate.folded = 1;
    // The text holds one backslash and a CR LF pair. The backslash is doubled and the pair becomes
    // a backslash followed by n, so the value stays on one line and can be told from a typed
    // backslash.
    effect.text.text = L"a\\b\r\nc";
    EXPECT_THAT(keysAndValues(effect.iniSectionLines()),
                ::testing::ElementsAre("effect.name=色調補正", "明るさ=120.00", "コントラスト=100.00", "合成=通常",
                                       "色=ffffff", "テキスト=a\\\\b\\nc", "飽和する=1", "飽和する.hide=1"))
        << "no flags, no group label, no unnamed item";

    // Sets the effect's own flags, which are written after the name and ahead of the items. While
    // they were 0 they gave no lines, as the first expectation shows.
    effect.disable = 1;
    effect.displayHide = 1;
    effect.displayLock = 1;
    effect.group.folded = 1;
    effect.unnamed.folded = 1;
    const std::vector<std::string> lines = keysAndValues(effect.iniSectionLines());
    // Six lines reach just past the group label: the name, three flags, 明るさ and the label's .hide
    // line.
    EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 6),
                ::testing::ElementsAre("effect.name=色調補正", "effect.disable=1", "display.hide=1", "display.lock=1",
                                       "明るさ=120.00", "詳細.hide=1"))
        << "a folded group label writes only its .hide line";
    // The count covers the rest: the six lines above, then コントラスト, 合成, 色, テキスト and the two of 飽和する
    // make twelve. Folding the unnamed item adds nothing.
    EXPECT_EQ(lines.size(), 12u);

    // The unknown name is remembered by the item. The number 9 set next matches no option either,
    // so the written text can come only from that remembered name.
    effect.blend.fromString("未来の合成");
    effect.blend.value = 9;
    EXPECT_THAT(keysAndValues(effect.iniSectionLines()), ::testing::Contains("合成=未来の合成"))
        << "an option not in the list writes the name it was read from, and the section is still written";
}

TEST(EffectParameterText, WrittenFileReadsBack) {
    ::Test::TempDir dir;
    const std::wstring path = dir.file("effect.txt").wstring();
    ColorCorrection effect;
    // The movement gives the item several values, spread over the frames of the object passed
    // here. The middle one is not set below and so keeps the default of 100.
    effect.brightness.chooseMovement(EffectTest::mode(L"直線移動"), EffectTest::TestObject{0, 30, {10}}.frames());
    effect.brightness.setValue(20, 0);
    // Index 2 is the last of the three values, which are written in order ahead of the movement's
    // name: 20.00, 100.00, 180.55.
    effect.brightness.setValue(180.55, 2);
    effect.contrast.folded = 1;
    effect.group.folded = 1;
    effect.blend.value = 1;
    effect.color.fromString("");
    // Holds a line break and a backslash, so both escapes have to be undone on reading for equals
    // to succeed.
    effect.text.text = L"line 1\nline 2 \\ end";
    effect.displayLock = 1;
    {
        // The inner block destroys the File before the test opens the same path for reading.
        System::File file(path, System::File::kReplace);
        // saveIniSectionParameter writes the lines but no header, so the caller has to write one
        // first or getSection would not find them.
        file.write(std::string("[effect]\r\n"));
        effect.saveIniSectionParameter(file);
        file.commit();
    }
    const std::string bytes = ::Test::TempDir::read(dir.file("effect.txt"));
    // The line ends on both sides pin the complete line, so an extra value or a trailing field
    // would be noticed.
    EXPECT_THAT(bytes, HasSubstr("\r\n明るさ=20.00,100.00,180.55,直線移動,0\r\n"));

    System::IniFile document;
    document.loadFile(path);
    // Starts from the defaults, so a changed value in it can only have come from the file.
    ColorCorrection read;
    read.loadIniSectionParameter(document.getSection("effect"));
    // Both objects are of one class, so equal indexes mean the same item. The folded flag is
    // compared separately from the value.
    for (std::size_t i = 0; i < effect.items.size(); ++i) {
        EXPECT_TRUE(read.items[i]->equals(*effect.items[i])) << i;
        EXPECT_EQ(read.items[i]->folded, effect.items[i]->folded) << i;
    }
    EXPECT_EQ(read.displayLock, 1);
    // No line is written for a flag that is 0, and its absence has to read as 0.
    EXPECT_EQ(read.disable, 0);
}

// A choice among the installed fonts, of which there are none here.
class FontChoice : public EffectTest::PlainEffect {
public:
    FontChoice() : PlainEffect(L"テキスト") {}

    // With an empty list no name can match an option, so whatever is read takes the path of an
    // unlisted choice.
    Effect::EffectItemSelect font{items, L"フォント", 0, Effect::EffectItemSelect::SharedList::create(nullptr)};
};

TEST(EffectParameterText, AnUnlistedChoiceIsWrittenBackByteForByte) {
    // The name was read from a hand-edited file in another code page; a save keeps its bytes.
    ::Test::TempDir dir;
    System::IniFile document;
    FontChoice effect;
    // The byte E9 followed by a space is not valid UTF-8. Decoding the name to wide text and
    // encoding it again could not give the same byte back. The space also ends the hex escape in
    // the literal.
    effect.loadIniSectionParameter(section(document, "フォント=Caf\xE9 Sans\r\n"));
    {
        System::File file(dir.file("effect.txt").wstring(), System::File::kReplace);
        // Written without a header, so the file holds the effect's lines alone and can be compared
        // as a whole.
        effect.saveIniSectionParameter(file);
        file.commit();
    }
    EXPECT_EQ(::Test::TempDir::read(dir.file("effect.txt")), "effect.name=テキスト\r\nフォント=Caf\xE9 Sans\r\n");
}

// A line is cut at its first "=": an item whose name holds one must still find its own line.
class EqualsInNames : public EffectTest::PlainEffect {
public:
    EqualsInNames() : PlainEffect(L"比率") {}

    // The line X=Y=12.50 arrives as key X with the value Y=12.50. The item has to be found by its
    // first part, and the rest of its name cut off the value.
    Effect::EffectItemNumber ratio{items, L"X=Y", 100, 0, 200, 0.01};
    // The same holds for a flag line: A=B=C.hide=1 arrives as key A with the value B=C.hide=1.
    Effect::EffectItemGroupLabel group{items, L"A=B=C"};
    Effect::EffectItemText text{items, L"式"};
};

TEST(EffectParameterText, ItemNamesWithAnEqualsSignReadBack) {
    ::Test::TempDir dir;
    const std::wstring path = dir.file("effect.txt").wstring();
    EqualsInNames effect;
    effect.ratio.setValue(12.5, 0);
    effect.group.folded = 1;
    // Here the extra signs are in the value. The key 式 has none, so everything after the first "="
    // is the text, and it must not be taken for a line of ratio although it looks like one.
    effect.text.text = L"X=Y=1";
    {
        System::File file(path, System::File::kReplace);
        file.write(std::string("[effect]\r\n"));
        effect.saveIniSectionParameter(file);
        file.commit();
    }
    System::IniFile document;
    document.loadFile(path);
    EqualsInNames read;
    read.loadIniSectionParameter(document.getSection("effect"));
    EXPECT_EQ(read.ratio.toString(), "12.50");
    EXPECT_EQ(read.group.folded, 1);
    EXPECT_EQ(read.text.text, L"X=Y=1");

    // A line whose value does not go on with the rest of the name belongs to another item.
    for (const char* text : {"X=Z=5\r\n", "X=Y\r\n", "X=Y5\r\n"}) {
        // The values are Z=5, Y and Y5. To belong to ratio a value must go on with Y and then
        // another "=", which none of them does, so the default of 100 stays.
        System::IniFile other;
        EqualsInNames kept;
        kept.loadIniSectionParameter(section(other, text));
        EXPECT_EQ(kept.ratio.toString(), "100.00") << text;
    }
    // Its folded flag follows the integer rule of every flag.
    System::IniFile bad;
    EqualsInNames failing;
    // After the split and the match with the name, the flag's value is "?", which is no integer,
    // so the load throws as it would for a plain name.
    EXPECT_THROW(failing.loadIniSectionParameter(section(bad, "A=B=C.hide=?\r\n")), std::exception);
}

// A line that starts with ";" is a comment to the reader, and one that starts with "[" and ends with "]"
// a section header that would take the lines after it into a section of its own. An item whose line would
// read so is left out with a warning: the items after it read back as written.
class BracketsInNames : public EffectTest::PlainEffect {
public:
    BracketsInNames() : PlainEffect(L"括弧") {}

    // Whether this line is left out depends on its value as well: the name supplies the opening
    // bracket and the text has to supply the closing one.
    Effect::EffectItemText tag{items, L"[タグ]"};
    Effect::EffectItemNumber width{items, L"幅", 100, 0, 200, 0.01};
    Effect::EffectItemNumber note{items, L";メモ", 100, 0, 200, 0.01};
    // Starts with a bracket like the tag, but a number ends in a digit, so its line cannot be read
    // as a header.
    Effect::EffectItemNumber height{items, L"[高さ]", 100, 0, 200, 0.01};
};

TEST(EffectParameterText, ALineThatWouldReadAsACommentOrASectionIsLeftOutAndTheRestReadsBack) {
    ::Test::TempDir dir;
    const std::wstring path = dir.file("effect.txt").wstring();
    BracketsInNames effect;
    // Makes the line [タグ]=[x], which begins and ends with a bracket and so has the form of a
    // section header.
    effect.tag.text = L"[x]";
    effect.width.setValue(12.5, 0);
    effect.note.setValue(7, 0);
    // Adds a second line starting with ";", the .hide line, which is checked and reported on its
    // own.
    effect.note.folded = 1;
    effect.height.setValue(30, 0);
    ::Test::LogCapture log;
    {
        System::File file(path, System::File::kReplace);
        file.write(std::string("[effect]\r\n"));
        effect.saveIniSectionParameter(file);
        file.commit();
    }
    EXPECT_EQ(log.count("WARN"), 3u) << "the tag, the note and the note's folded flag";
    const std::string text = ::Test::TempDir::read(dir.file("effect.txt"));
    // Searched together with the "=", so the check is for the item's line and not for the name
    // elsewhere.
    EXPECT_EQ(text.find(System::wideToUtf8(L"[タグ]=")), std::string::npos) << text;
    EXPECT_EQ(text.find(System::wideToUtf8(L";メモ")), std::string::npos) << text;
    System::IniFile document;
    document.loadFile(path);
    BracketsInNames read;
    read.loadIniSectionParameter(document.getSection("effect"));
    // This item follows the tag. Had the tag's line been written, the reader would have put this
    // value into another section and the default of 100 would remain.
    EXPECT_EQ(read.width.toString(), "12.50");
    EXPECT_EQ(read.height.toString(), "30.00") << "a name in brackets whose value ends otherwise is written";
    EXPECT_EQ(read.tag.text, L"");
    // The same holds for the lines of a preset.
    const std::vector<Effect::PresetItemSelection> all = {{L"[タグ]", 1}, {L"幅", 1}, {L";メモ", 1}};
    // The tag and the note are selected but still dropped, which leaves the effect name and 幅.
    EXPECT_THAT(keysAndValues(effect.presetSectionLines(all)),
                ::testing::ElementsAre("effect.name=" + System::wideToUtf8(L"括弧"), System::wideToUtf8(L"幅=12.50")));
}

TEST(EffectParameterText, PresetFormWritesOnlyTheSelectedItems) {
    ColorCorrection effect;
    effect.disable = 1;
    effect.contrast.folded = 1;
    // The number beside each name says whether the item is wanted: 明るさ is listed with 0 and left
    // out. The label 詳細 has no value to write, and 無い matches no item and is passed over.
    const std::vector<Effect::PresetItemSelection> selection = {
        {L"コントラスト", 1}, {L"明るさ", 0}, {L"色", 1}, {L"詳細", 1}, {L"無い", 1}};
    // コントラスト is folded but has no .hide line here: a preset carries values and the effect's
    // disable flag, not the folding of its items.
    EXPECT_THAT(keysAndValues(effect.presetSectionLines(selection)),
                ::testing::ElementsAre("effect.name=色調補正", "effect.disable=1", "コントラスト=100.00", "色=ffffff"));
    // An empty selection still gives the effect's own lines, since the selection filters just the
    // items.
    EXPECT_THAT(keysAndValues(effect.presetSectionLines({})),
                ::testing::ElementsAre("effect.name=色調補正", "effect.disable=1"));
}

TEST(EffectParameterText, ReadingKeepsWhatTheSectionLacksAndSkipsBadValues) {
    ::Test::LogCapture log;
    System::IniFile document;
    ColorCorrection effect;
    // Neither this value nor the folded flag set next has a line in the section. The value is
    // kept, while the flag goes back to 0.
    effect.contrast.setValue(55, 0);
    effect.saturate.folded = 1;
    effect.loadIniSectionParameter(section(document,
                                           "effect.name=色調補正\r\n"
                                           "明るさ=1,2,存在しない移動,0\r\n"
                                           "合成=加算\r\n"
                                           "色=FF8000\r\n"
                                           "=1\r\n"
                                           "詳細=ignored\r\n"
                                           "詳細.hide=1\r\n"
                                           "古いキー=5\r\n"
                                           "飽和する=2\r\n"));
    // The line is taken whole or not at all: the leading 1 and 2 are readable, yet neither is
    // stored once the movement's name fails.
    EXPECT_EQ(effect.brightness.toString(), "100.00") << "a movement the registry lacks keeps the value";
    // A single warning also shows that the unknown key 古いキー and the value given to the label 詳細
    // are passed over without one.
    EXPECT_EQ(log.count("WARN"), 1u);
    EXPECT_EQ(log.ofType("WARN")[0].place, "Effect::EffectBase::loadIniSectionParameter");
    EXPECT_THAT(log.ofType("WARN")[0].message, HasSubstr("not found movement."));
    EXPECT_EQ(effect.contrast.toString(), "55.00") << "a missing key keeps the instance's value";
    EXPECT_EQ(effect.blend.value, 1);
    // Hex digits are accepted in either case and written back in lower case.
    EXPECT_EQ(effect.color.toString(), "ff8000");
    EXPECT_EQ(effect.unnamed.value, 1) << "an item without a name is not read";
    EXPECT_EQ(effect.group.folded, 1) << "a not-saved label reads its .hide line";
    // The line said 2: a check stores any such nonzero number as 1.
    EXPECT_EQ(effect.saturate.value, 1);
    EXPECT_EQ(effect.saturate.folded, 0) << "an absent .hide unfolds";
}

// A hand-edited value an item cannot read is reported with the item and effect it belongs to, and the
// item keeps what it held while the items around it are read.
TEST(EffectParameterText, UnreadableValuesNameTheirItem) {
    ::Test::LogCapture log;
    System::IniFile document;
    ColorCorrection effect;
    // A colour other than the default, so the warning can be seen to report the value the item
    // holds.
    effect.color.fromString("102030");
    effect.loadIniSectionParameter(section(document,
                                           "effect.name=色調補正\r\n"
                                           "明るさ=x\r\n"
                                           "合成=加算\r\n"
                                           "色=fff\r\n"
                                           "テキスト=a\\nb\r\n"
                                           "飽和する=yes\r\n"));
    const auto warnings = log.ofType("WARN");
    // Asserted, since the loop below indexes the warnings and would run past the end of a shorter
    // list.
    ASSERT_EQ(warnings.size(), 3u);
    const char* const expected[] = {
        "invalid stod argument: item [明るさ] in [色調補正] keeps [100.00]",
        "RGB argument is invalid.: item [色] in [色調補正] keeps [102030]",
        "invalid stoi argument: item [飽和する] in [色調補正] keeps [0]",
    };
    // The warnings come in the order of the items: the number, the colour, the check. Each message
    // gives the cause, the item, the effect and the value kept.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(warnings[i].place, "Effect::EffectBase::loadIniSectionParameter");
        EXPECT_EQ(warnings[i].message, expected[i]);
    }
    EXPECT_EQ(effect.blend.value, 1);
    // The line held a backslash and n as two characters, which reading turns into one line break.
    EXPECT_EQ(effect.text.text, L"a\nb");
}

TEST(EffectParameterText, FlagsThatAreNoIntegerFailTheSection) {
    // Two flags of the effect and one of an item go through the same integer check.
    for (const char* text : {"effect.disable=yes\r\n", "display.hide=x\r\n", "明るさ.hide=?\r\n"}) {
        System::IniFile document;
        ColorCorrection effect;
        try {
            effect.loadIniSectionParameter(section(document, text));
            // Reached only if the load returned without throwing.
            ADD_FAILURE() << text;
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr("ini file parameter invalid format(int).")) << text;
        }
    }
    System::IniFile document;
    ColorCorrection effect;
    // Three accepted forms: a number above 1 counts as 1, an empty value as 0, and leading blanks
    // are skipped.
    effect.loadIniSectionParameter(section(document, "effect.disable=2\r\ndisplay.hide=\r\ndisplay.lock= 1\r\n"));
    EXPECT_EQ(effect.disable, 1);
    EXPECT_EQ(effect.displayHide, 0) << "an empty value is 0";
    EXPECT_EQ(effect.displayLock, 1);
}

// A folded flag that is no integer fails the section as the effect's own flags do, and like them before
// anything is stored: the items written ahead of it keep their values too.
TEST(EffectParameterText, AFailingSectionLeavesTheEffectAsItWas) {
    for (const char* badLine : {"飽和する.hide=x\r\n", "詳細.hide=?\r\n", "明るさ.hide=on\r\n"}) {
        SCOPED_TRACE(badLine);
        ColorCorrection effect;
        effect.contrast.setValue(55, 0);
        effect.contrast.folded = 1;
        effect.displayLock = 1;
        // The snapshot is the written form, so one comparison covers the values, the folded flag
        // and the display lock set above.
        const std::vector<std::string> before = keysAndValues(effect.iniSectionLines());
        System::IniFile document;
        // The readable lines come first and would change four items and the disable flag. The bad
        // line is last, so storing values while reading would leave those changes behind.
        EXPECT_THROW(effect.loadIniSectionParameter(section(document, std::string("effect.disable=1\r\n"
                                                                                  "明るさ=150\r\n"
                                                                                  "コントラスト=20\r\n"
                                                                                  "合成=加算\r\n"
                                                                                  "テキスト=new\r\n") +
                                                                          badLine)),
                     std::exception);
        EXPECT_EQ(keysAndValues(effect.iniSectionLines()), before);
    }
}

TEST(EffectParameterText, PredecessorSectionsUseTheRenameTable) {
    System::IniFile conf;
    // The section is named after the effect. The left side is the predecessor's key and the right
    // side the present item name; gone leads to a name this effect does not have.
    conf.loadMemory(
        "[OldScript.色調補正]\r\n"
        "bright=明るさ\r\n"
        "sat=飽和する\r\n"
        "gone=無い項目\r\n");
    ::Test::LogCapture log;
    System::IniFile document;
    ColorCorrection effect;
    // Keys with a leading underscore belong to the effect itself. The others are looked up as item
    // names or through the table, so renamed and unchanged keys can stand side by side.
    effect.loadTxoSectionParameter(section(document,
                                           "_name=色調補正\r\n"
                                           "_disable=1\r\n"
                                           "bright=12.5\r\n"
                                           "sat=1\r\n"
                                           "合成=1\r\n"
                                           "テキスト=41004200\r\n"
                                           "text=43000000\r\n"
                                           "unknown=7\r\n"
                                           "gone=1\r\n"
                                           "コントラスト=abc\r\n"),
                                   &conf);
    EXPECT_EQ(effect.disable, 1);
    EXPECT_EQ(effect.brightness.toString(), "12.50") << "renamed through the table";
    EXPECT_EQ(effect.saturate.value, 1);
    // Predecessor files store the number of the option here, where the present format stores its
    // name.
    EXPECT_EQ(effect.blend.value, 1) << "a short predecessor option value";
    // The key is the item's present name, so the digits are taken as plain text.
    EXPECT_EQ(effect.text.text, L"41004200") << "only the key text holds hex text";
    ASSERT_EQ(log.count("WARN"), 1u) << "unknown keys are skipped silently";
    EXPECT_EQ(log.ofType("WARN")[0].message, "ini file effect parameter invalid. [色調補正](コントラスト)");
    EXPECT_EQ(log.ofType("WARN")[0].place, "Effect::EffectBase::loadTxoSectionParameter");

    EXPECT_EQ(Effect::findOldItem(effect, "sat", &conf), &effect.saturate);
    // A table entry is not enough: the name it leads to must also belong to an item of the effect.
    EXPECT_EQ(Effect::findOldItem(effect, "gone", &conf), nullptr);
    EXPECT_EQ(Effect::findOldItem(effect, "sat", nullptr), nullptr) << "no settings document installed";
    // Sets the document used by calls that pass none. It is a local of this test, so the pointer
    // is cleared again before conf is destroyed.
    Effect::setEffectSettingsDocument(&conf);
    EXPECT_EQ(Effect::findOldItem(effect, "bright"), &effect.brightness);
    Effect::setEffectSettingsDocument(nullptr);
}

TEST(EffectParameterText, PredecessorKeysAreReadInFileOrder) {
    // Two predecessor keys renamed to the same item: the later line wins.
    System::IniFile conf;
    conf.loadMemory("[OldScript.色調補正]\r\nb1=明るさ\r\nb2=明るさ\r\n");
    System::IniFile document;
    ColorCorrection effect;
    // The table lists b1 first and the section b2 first. Going by the table would end with 3;
    // going by the file ends with b1 and 4.
    effect.loadTxoSectionParameter(section(document, "b2=3\r\nb1=4\r\n"), &conf);
    EXPECT_EQ(effect.brightness.toString(), "4.00");
}

}  // namespace
