// The items with one plain value: text round trips of every kind, the lenient reading of hand-edited
// values, the predecessor forms, copying and cloning.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemComboFile.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectItemMaskSelect.h"
#include "effect/EffectItemMediaFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemSources.h"
#include "effect/EffectItemString.h"
#include "effect/EffectItemText.h"
#include "effect/EffectItemYUV.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

using namespace Effect;
using ::testing::HasSubstr;

using Items = std::vector<EffectItem*>;

// Every kind reads its own text back: (item, text it holds) -> a fresh item of the same declaration that
// reads the text writes the same text and equals the first.
TEST(EffectItem, EveryKindReadsItsOwnText) {
    // The maker is called twice per case so that writer and reader share a declaration; the text
    // is what the writer is given to read.
    struct Case {
        const char* label;
        std::function<std::unique_ptr<EffectItem>(Items&)> make;
        std::string text;
    };
    // The texts are in the exact form the items write, not merely one they accept: colour digits
    // are lower case and backslashes are doubled. Some numbers lie outside their declared range,
    // such as -5 for 0 to 4000, and must survive. Buttons and group labels have an empty text.
    const Case cases[] = {
        {"check", [](Items& l) { return std::make_unique<EffectItemCheck>(l, L"c", false); }, "1"},
        {"check integer", [](Items& l) { return std::make_unique<EffectItemCheckInteger>(l, L"c", true); }, "0"},
        {"check button", [](Items& l) { return std::make_unique<EffectItemCheckButton>(l, L"B", false, 0.8f, 0.9f); },
         "1"},
        {"integer", [](Items& l) { return std::make_unique<EffectItemInteger>(l, L"i", 0, 0, 4000); }, "-5"},
        {"integer without control",
         [](Items& l) { return std::make_unique<EffectItemInteger>(l, L"i", 0, 0, 9, true, 200); }, "2147483647"},
        {"scene", [](Items& l) { return std::make_unique<EffectItemScene>(l, L"s"); }, "3"},
        {"layer range", [](Items& l) { return std::make_unique<EffectItemLayerRange>(l, L"r"); }, "12"},
        {"text", [](Items& l) { return std::make_unique<EffectItemText>(l, L"t"); }, "a\\\\b\\nline 2\\n\\\\n"},
        {"string", [](Items& l) { return std::make_unique<EffectItemString>(l, L"s"); }, "名前 with spaces, \\n"},
        {"script string kind", [](Items& l) { return std::make_unique<EffectItemString>(l, L"s", L"", 101); }, "x"},
        {"file", [](Items& l) { return std::make_unique<EffectItemFile>(l, L"f"); }, "/media/映像.mp4"},
        {"folder", [](Items& l) { return std::make_unique<EffectItemFolder>(l, L"d"); }, "/media/clips"},
        {"colour", [](Items& l) { return std::make_unique<EffectItemColor>(l, L"c", 0xffffff); }, "ff8000"},
        {"optional colour unset",
         [](Items& l) { return std::make_unique<EffectItemColor>(l, L"c", 0, EffectItemColor::kTypeOptional); }, ""},
        {"data", [](Items& l) { return std::make_unique<EffectItemData>(l, L"d", 4); }, "00ff7f0a"},
        {"section checks", [](Items& l) { return std::make_unique<EffectItemCheckSection>(l, L"s", false); },
         "1,0,0,1"},
        {"yuv none", [](Items& l) { return std::make_unique<EffectItemYUV>(l, L"y"); }, ""},
        {"yuv automatic with extra", [](Items& l) { return std::make_unique<EffectItemYUV>(l, L"y"); }, ",2"},
        {"number group",
         [](Items& l) { return std::make_unique<EffectItemNumberGroup>(l, L"g", std::vector<EffectItemNumber*>{}); },
         "0"},
        {"button", [](Items& l) { return std::make_unique<EffectItemButton>(l, L"b", nullptr); }, ""},
        {"group label", [](Items& l) { return std::make_unique<EffectItemGroupLabel>(l, L"g"); }, ""},
    };
    for (const Case& c : cases) {
        // A new list for each case makes the size check exact: one entry for the writer and one
        // for the reader.
        Items list;
        std::unique_ptr<EffectItem> written = c.make(list);
        written->fromString(c.text);
        EXPECT_EQ(written->toString(), c.text) << c.label;
        std::unique_ptr<EffectItem> read = c.make(list);
        read->fromString(written->toString());
        EXPECT_TRUE(read->equals(*written)) << c.label;
        EXPECT_EQ(read->toString(), c.text) << c.label;
        EXPECT_EQ(list.size(), 2u) << c.label << ": each item joined the list once";
    }
}

TEST(EffectItem, LenientReadingOfHandEditedValues) {
    Items list;
    EffectItemCheck check(list, L"c", false);
    check.fromString("2");
    EXPECT_EQ(check.value, 1) << "any non-zero number checks";
    check.fromString(" 0 ");
    EXPECT_EQ(check.value, 0);
    EXPECT_ANY_THROW(check.fromString("yes"));

    EffectItemInteger integer(list, L"i", 3, 0, 10);
    integer.fromString("-5");
    EXPECT_EQ(integer.value, -5) << "files may hold values outside the declared range";
    // Reading stops at the first character that is no digit, so trailing letters are ignored. Text
    // that does not start with a number is an error instead.
    integer.fromString("42abc");
    EXPECT_EQ(integer.value, 42);
    EXPECT_ANY_THROW(integer.fromString("abc"));
    // The number does not fit into 32 bits, so the conversion throws before the value is assigned.
    EXPECT_ANY_THROW(integer.fromString("99999999999"));
    EXPECT_EQ(integer.value, 42) << "a bad value keeps the old one";

    EffectItemColor color(list, L"c", 0);
    color.fromString("FF8000");
    EXPECT_EQ(color.toString(), "ff8000") << "upper-case digits read";
    color.fromString(" 102030 ");
    EXPECT_EQ(color.toString(), "102030") << "spaces around read";
    EXPECT_ANY_THROW(color.fromString("fff"));
    EXPECT_EQ(color.toString(), "102030") << "a wrong length keeps the colour and its flag";

    EffectItemCheckSection sections(list, L"s", false);
    // Entries are read as decimal numbers and count as checked when they are not zero, so 0.5 and
    // -2 both become 1. Read as an integer, 0.5 would be cut to 0 and lose its check.
    sections.fromString("1,0.5,0,-2");
    EXPECT_EQ(sections.toString(), "1,1,0,1");
    // The empty middle entry throws, and the earlier set stays whole: the first entry that did
    // parse must not be stored on its own.
    EXPECT_ANY_THROW(sections.fromString("1,,0"));
    EXPECT_EQ(sections.toString(), "1,1,0,1");

    // The last argument fixes the group as linked, so reading "0" leaves it at 1.
    EffectItemNumberGroup group(list, L"g", {}, true);
    group.fromString("0");
    EXPECT_EQ(group.linked, 1) << "a fixed linked flag is not read";
}

TEST(EffectItemText, EscapesBackslashesAndLineBreaks) {
    Items list;
    EffectItemText text(list, L"テキスト", L"a\\b");
    EXPECT_EQ(text.toString(), "a\\\\b");
    text.fromString("a\\\\b");
    EXPECT_EQ(text.text, L"a\\b");

    // CR LF counts as one line break, not two, and a lone CR counts as well. The four lines are
    // therefore joined by exactly three escapes.
    text.text = L"one\r\ntwo\rthree\nfour";
    EXPECT_EQ(text.toString(), "one\\ntwo\\nthree\\nfour");
    text.fromString(text.toString());
    EXPECT_EQ(text.text, L"one\ntwo\nthree\nfour") << "every line break comes back as LF";

    // A backslash before a letter other than n, or at the very end, is no escape and stays as it
    // is; dropping it would damage hand-written text.
    text.fromString("keep \\t and a trailing \\");
    EXPECT_EQ(text.text, L"keep \\t and a trailing \\");
}

TEST(EffectItemText, PredecessorHexText) {
    Items list;
    EffectItemText text(list, L"テキスト");
    // Four digits make one UTF-16 unit, low byte first, so "4100" is 0x0041, the letter A. The
    // resize fills up with zero units, and the first of them ends the text.
    std::string hex = "41004200";  // "AB" then zero units up to 4096 digits
    hex.resize(4096, '0');
    text.fromTxoString(hex, "text", L"テキスト", false);
    EXPECT_EQ(text.text, L"AB");
    text.fromTxoString("423041000000", "text", L"テキスト", false);
    EXPECT_EQ(text.text, L"\u3042A") << "low byte first";
    // The units are 0xD83D and 0xDE00. Joined they give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600,
    // held in a single wchar_t.
    text.fromTxoString("3dd800de", "text", L"テキスト", false);
    EXPECT_EQ(text.text, std::wstring(1, static_cast<wchar_t>(0x1F600))) << "a surrogate pair";
    // Lone surrogates (a high one before a letter, a low one at the end) are no characters: what is read
    // must be what a save writes back.
    text.fromTxoString("00d8410000dc", "text", L"テキスト", false);
    // The units are 0xD800, 0x0041 and 0xDC00. Neither surrogate has a partner, so each becomes
    // U+FFFD and the letter between them is kept.
    EXPECT_EQ(text.text, L"\uFFFDA\uFFFD");
    EffectItemText reread(list, L"テキスト");
    reread.fromString(text.toString());
    EXPECT_TRUE(reread.equals(text));
    // The key decides the form: only under "text" are the digits decoded, and under another key
    // the ordinary escapes apply.
    text.fromTxoString("plain\\ntext", "other", L"テキスト", false);
    EXPECT_EQ(text.text, L"plain\ntext") << "other keys read as text";
}

// An undo step needs two copies, before and after. Reducing the pair cuts the common start and end
// from both and records the lengths, so that copyFrom can later put the middle back between the
// ends of the live text.
TEST(EffectItemText, UndoCopiesKeepOnlyTheChangedMiddle) {
    Items list;
    EffectItemText live(list, L"t", L"Hello wide world");
    const auto before = live.clone();
    live.text = L"Hello big world";
    const auto after = live.clone();
    // The texts share "Hello " at the start and " world" at the end, six characters each, which
    // leaves "wide" and "big".
    EffectItemText::reduceToDifference(before->to<EffectItemText>(), after->to<EffectItemText>());
    EXPECT_EQ(before->to<EffectItemText>().text, L"wide");
    EXPECT_EQ(after->to<EffectItemText>().text, L"big");
    EXPECT_EQ(after->to<EffectItemText>().prefixLength, 6u);
    EXPECT_EQ(after->to<EffectItemText>().suffixLength, 6u);
    // A reduced copy takes its missing ends from the target, so it may only be copied into an item
    // that holds the other text of the pair.
    live.copyFrom(*before);
    EXPECT_EQ(live.text, L"Hello wide world") << "undo";
    live.copyFrom(*after);
    EXPECT_EQ(live.text, L"Hello big world") << "redo";

    // Equal or empty texts stay whole; prefix and suffix never overlap.
    EffectItemText a(list, L"t", L"aaa"), b(list, L"t", L"aaaa"), empty(list, L"t", L"");
    // "aaa" matches "aaaa" from both ends. Prefix and suffix together are limited to the shorter
    // length, 3, which leaves one a in the longer text; counting 3 from each end would use
    // characters twice.
    EffectItemText::reduceToDifference(a, b);
    EXPECT_EQ(a.prefixLength + a.suffixLength, 3u);
    EXPECT_EQ(b.text, L"a");
    EffectItemText c(list, L"t", L"same"), d(list, L"t", L"same");
    // Identical texts have no differing middle; they are kept whole instead of being reduced to
    // nothing.
    EffectItemText::reduceToDifference(c, d);
    EXPECT_EQ(c.text, L"same");
    EffectItemText::reduceToDifference(empty, d);
    EXPECT_EQ(d.text, L"same");
}

TEST(EffectItemColor, TextNumberAndPredecessorForms) {
    Items list;
    EffectItemColor color(list, L"色", 0x123456, EffectItemColor::kTypeOptional);
    EXPECT_EQ(color.controlKind(), ControlKind::ColorOrNone);
    // An empty text means no colour: the flag is set and the channels read as 0. Reading digits
    // clears the flag again.
    color.fromString("");
    EXPECT_EQ(color.noColor, 1);
    EXPECT_EQ(color.rgb(), 0u);
    EXPECT_EQ(color.toString(), "");
    color.fromString("ff8000");
    EXPECT_EQ(color.noColor, 0);
    EXPECT_EQ(color.toString(), "ff8000");

    // The text is a decimal number here: 16711680 is 0xff0000.
    color.fromNumber("16711680");
    EXPECT_EQ(color.rgb(), 0xff0000u);
    // The decimal reading takes the two leading zeros and stops at the f, giving 0. As there was a
    // number, the hex reading is not tried, although the text looks like a colour.
    color.fromNumber("00ff00");
    EXPECT_EQ(color.rgb(), 0u) << "a decimal prefix is a number";
    color.fromNumber("abcdef");
    EXPECT_EQ(color.rgb(), 0xabcdefu) << "no integer: read as hex text";

    color.fromTxoString("1", "no_color", L"効果", false);
    EXPECT_EQ(color.noColor, 1);
    // A colour is set first so that the flag of 0 has something to leave alone.
    color.setRgb(0x010203);
    color.fromTxoString("0", "no_color", L"効果", false);
    EXPECT_EQ(color.rgb(), 0x010203u) << "a no_ flag of 0 changes nothing";

    // Y = 4096, Cb = Cr = 0 is white; Y = 2048 with Cr = 2048 clamps red.
    color.fromTxoString("001000000000", "color_yc", L"効果", false);
    // The text holds three 16-bit units, low byte first: "0010" is 0x1000 = 4096, and the two
    // others are 0.
    EXPECT_EQ(color.rgb(), 0xffffffu);
    color.fromTxoString("000800000008", "color_yc", L"効果", false);
    EXPECT_EQ(color.red, 255);     // (2048 + 1.402 * 2048) * 255 / 4096 = 306
    EXPECT_EQ(color.green, 0x24);  // (2048 - 0.714 * 2048) * 255 / 4096 = 36.46
    EXPECT_EQ(color.blue, 0x80);   // 2048 * 255 / 4096 = 127.5, halves away from zero
    // Eight digits make two units where three are needed, so the previous colour stays.
    color.fromTxoString("00080000", "color_yc", L"効果", false);
    EXPECT_EQ(color.blue, 0x80) << "another length changes nothing";
    // The units are signed: "00f0" is 0xF000, which is -4096, so the brightness is negative.
    color.fromTxoString("00f000000000", "color_yc", L"効果", false);
    EXPECT_EQ(color.rgb(), 0x000000u) << "negative channels clamp to 0";
    // The last argument selects the number form: with true, "255" is decimal and fills the blue
    // channel, while the next call with false reads six hex digits under the same key.
    color.fromTxoString("255", "color", L"効果", true);
    EXPECT_EQ(color.rgb(), 0x0000ffu) << "a script number";
    color.fromTxoString("00ff00", "color", L"効果", false);
    EXPECT_EQ(color.rgb(), 0x00ff00u);

    // The colour is now 00ff00, so the green entry is 1 on a scale from 0 to 1, and the fourth
    // entry, opacity, is 1 as well.
    const std::array<float, 4> rgba = color.storedColor();
    EXPECT_EQ(rgba[1], 1.0f);
    EXPECT_EQ(rgba[3], 1.0f);
}

TEST(EffectItemData, FixedSizeHexText) {
    Items list;
    const std::uint8_t initial[] = {1, 2, 3, 4};
    EffectItemData data(list, L"d", 4, initial);
    EXPECT_EQ(data.toString(), "01020304");
    data.fromString("abc");
    EXPECT_EQ(data.toString(), "01020304") << "a wrong length is ignored";
    data.fromString("0a0b0c0d");
    EXPECT_EQ(data.toString(), "0a0b0c0d");
    // The pairs are 1F, 2e, 3z and 4. with the point as second character. The last two start with
    // a valid digit, which alone gives 3 and 4.
    data.fromString("1F2e3z4.");
    EXPECT_EQ(data.toString(), "1f2e0304") << "a pair whose second digit is no hex digit gives its first";

    ::Test::LogCapture log;
    // Bytes are stored pair by pair, so 01 and 02 are already in place when zz stops the reading.
    // The 03 and 04 are left from the text before, and the 09 is not reached.
    data.fromString("0102zz09");
    EXPECT_EQ(data.toString(), "01020304") << "reading stops at the bad pair";
    // An ASSERT, because the next lines index the first entry and would read past the end if
    // nothing had been logged.
    ASSERT_EQ(log.count("WARN"), 1u);
    EXPECT_EQ(log.ofType("WARN")[0].message, "invalid hex format");
    EXPECT_EQ(log.ofType("WARN")[0].place, "Effect::EffectItemData::fromString");

    EXPECT_NO_THROW(EffectItemData(list, L"d", 1024));
    // Counted after the 1024-byte item was made, so that only the effect of the refused one is
    // measured.
    const std::size_t count = list.size();
    try {
        EffectItemData tooLarge(list, L"d", 1025);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("invalid data size"));
    }
    EXPECT_EQ(list.size(), count) << "a refused item is not in the list";
}

TEST(EffectItemCheckSection, FollowsTheSections) {
    Items list;
    EffectItemCheckSection checks(list, L"s", true);
    checks.fromString("1,0");
    // The two added sections are unchecked, although the item was declared with true.
    checks.setSectionCount(4);
    EXPECT_EQ(checks.toString(), "1,0,0,0");
    checks.fromString("1,0");
    // The section at the index is split, and the new part takes over its check: 1,0 becomes 1,1,0.
    checks.insertPoint(0, nullptr);
    EXPECT_EQ(checks.toString(), "1,1,0");
    checks.insertPoint(7, nullptr);
    EXPECT_EQ(checks.toString(), "1,1,0,0") << "the index is clamped";
    checks.erasePoint(-3);
    EXPECT_EQ(checks.toString(), "1,0,0");
    // Shrinking cuts from the end, so the first entries keep their places.
    checks.setSectionCount(2);
    EXPECT_EQ(checks.toString(), "1,0");
    EXPECT_TRUE(checks.isChecked(0));
    EXPECT_FALSE(checks.isChecked(9));
    // The first call removes the checked entry and leaves "0"; the second finds a single entry and
    // removes nothing, so the item does not become empty.
    checks.erasePoint(0);
    checks.erasePoint(0);
    EXPECT_EQ(checks.toString(), "0") << "the last entry stays";
}

// Every item that reads numbers fails with the same texts, whatever the standard library's own are.
TEST(EffectItem, NumberErrorsNameTheConversion) {
    Items list;
    EffectItemInteger integer(list, L"整数", 0, 0, 10);
    EffectItemCheck check(list, L"チェック", false);
    EffectItemNumber number(list, L"数値", 0, -100, 100, 0.01);
    EffectItemNumberGroup group(list, L"グループ", {&number});
    EffectItemCheckSection sections(list, L"区間", false);
    EffectItemYUV yuv(list, L"YUV");
    EffectItemColor color(list, L"色", 0xffffff);
    // The items are held by reference, so one item can appear in several rows. The expected text
    // tells which conversion failed: stoi for whole numbers, stod for decimal ones.
    const struct {
        EffectItem& item;
        const char* text;
        const char* error;
    } cases[] = {
        {integer, "abc", "invalid stoi argument"},
        {integer, "99999999999", "stoi argument out of range"},
        {check, "yes", "invalid stoi argument"},
        {group, "", "invalid stoi argument"},
        {number, "x", "invalid stod argument"},
        {number, "-5,5,ランダム移動,4|1e999", "stod argument out of range"},
        {number, "1,x,直線移動,0", "invalid stod argument"},
        {number, "1,2,直線移動,z", "invalid stoi argument"},
        {sections, "1,?", "invalid stod argument"},
        {yuv, "自動,x", "invalid stoi argument"},
    };
    for (const auto& c : cases) {
        try {
            // Reading must throw. If it returns, the failure is recorded without ending the loop,
            // so the remaining rows are still tried.
            c.item.fromString(c.text);
            ADD_FAILURE() << System::wideToUtf8(c.item.name) << " read " << c.text;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.error) << System::wideToUtf8(c.item.name) << " read " << c.text;
        }
    }
    // The colour is tried apart from the table because this number is read through fromTxoString
    // and not fromString.
    try {
        color.fromTxoString("x", "no_color", L"効果", false);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "invalid stoi argument");
    }
}

class YuvNames : public EffectItemSources {
public:
    // Formats are counted from 1 in this order, so BT.601 is 1 and BT.709 is 2; 0 stands for the
    // automatic format.
    std::vector<std::wstring> yuvFormatNames() const override { return {L"BT.601", L"BT.709"}; }
};

TEST(EffectItemYUV, FormatNamesAndExtraNumber) {
    EffectItemSources::install(std::make_shared<YuvNames>());
    Items list;
    EffectItemYUV yuv(list, L"YUV");
    yuv.fromString("BT.709,1");
    EXPECT_EQ(yuv.format, 2);
    EXPECT_EQ(yuv.extra, 1);
    EXPECT_EQ(yuv.toString(), "BT.709,1");
    // With no number in the text, the extra 1 from the reading before goes back to 0, and a 0 is
    // left out when writing.
    yuv.fromString("BT.601");
    EXPECT_EQ(yuv.toString(), "BT.601");
    // A name of another installation's colour table is kept and written back.
    yuv.fromString("BT.2020,3");
    // The format falls back to 0 while the name is kept beside it. Without the kept name, saving
    // would turn the text into ",3".
    EXPECT_EQ(yuv.format, 0);
    EXPECT_EQ(yuv.toString(), "BT.2020,3");
    EffectItemYUV copy(list, L"YUV");
    copy.copyFrom(yuv);
    EXPECT_TRUE(copy.equals(yuv));
    EXPECT_EQ(copy.toString(), "BT.2020,3");
    // The word for automatic is recognised, so the kept name is dropped and the copy, which still
    // has it, no longer equals this item.
    yuv.fromString("自動,3");
    EXPECT_EQ(yuv.toString(), ",3") << "the automatic format's own text is not a name";
    EXPECT_FALSE(copy.equals(yuv));
    yuv.format = 9;
    EXPECT_EQ(yuv.toString(), "自動,3") << "an index outside the list";
    // The name is applied before the number is parsed, so the error leaves the new format 2 with
    // an extra of 0.
    EXPECT_ANY_THROW(yuv.fromString("BT.709,x"));
    EXPECT_EQ(yuv.format, 2) << "numbers stay as far as they were read";
    EXPECT_EQ(yuv.extra, 0);
    EffectItemSources::install(nullptr);
}

// Every single-line item, and a colour space name kept as it was read, mends a CR or LF set into it (a
// script, a plug-in, a dropped name) to a space, with one WARN, so that its text can never break the ini
// line it is written to.
TEST(EffectItemString, LineBreaksNeverReachTheFile) {
    Items list;
    Items scratch;  // items made by a case and copied from
    auto options = EffectItemSelect::SharedList::create();
    // The only listed option is 0, so items declared with 9 below have a value without a name and
    // write the text they read.
    options->add(0, L"円");
    EffectItemString text(list, L"名前");
    EffectItemFile file(list, L"ファイル");
    EffectItemFolder folder(list, L"フォルダ");
    EffectItemComboFile combo(list, EffectItemFigureSelect::kType, L"図形", 0, options, 0);
    EffectItemMaskSelect mask(list, L"マスクの種類");
    EffectItemMediaFile media(list, L"画像");
    EffectItemYUV yuv(list, L"YUV");
    // Values the lists lack (a default font that is not installed, say): the text read is written back.
    EffectItemSelect select(list, L"フォント", 9, options);
    EffectItemComboFile unlistedCombo(list, EffectItemFigureSelect::kType, L"図形", 9, options, 0);
    EffectItemMaskSelect unlistedMask(list, L"マスクの種類");
    // Set to a figure that no list names, so the mask writes the text it reads, as the two items
    // above do.
    unlistedMask.figure = 99;
    // A row holds an action that brings a break into the item, the item itself and the text it
    // must then write. Every CR or LF is replaced on its own, so CR LF leaves two spaces.
    const struct {
        const char* what;
        std::function<void()> set;
        EffectItem& item;
        const char* written;
    } cases[] = {
        {"string made with a break", [&] { text.copyFrom(EffectItemString(scratch, L"名前", L"first\r\nsecond")); },
         text, "first  second"},
        {"string read", [&] { text.fromString("a\nb=c"); }, text, "a b=c"},
        {"file made with a break",
         [&] { file.copyFrom(EffectItemFile(scratch, L"ファイル", L"/tmp/a\nkey=value.png")); }, file,
         "/tmp/a key=value.png"},
        {"file path set", [&] { file.setFilePath(L"/tmp/b\r.png"); }, file, "/tmp/b .png"},
        {"folder read", [&] { folder.fromString("/tmp/c\n"); }, folder, "/tmp/c "},
        {"combo-file path set", [&] { combo.setFilePath(L"/fig/a\r\n[x].svg"); }, combo, "/fig/a  [x].svg"},
        {"combo-file read", [&] { combo.fromString("/fig/b\n.svg"); }, combo, "/fig/b .svg"},
        {"mask path set", [&] { mask.setFilePath(L"/mask/a\n.png"); }, mask, "/mask/a .png"},
        {"mask read", [&] { mask.fromString("*buffer\rname"); }, mask, "*buffer name"},
        {"media path set", [&] { media.setFilePath(L"/clip/a\r\nkey=1.mp4"); }, media, "/clip/a  key=1.mp4"},
        {"media read", [&] { media.fromString("*temp\n"); }, media, "*temp "},
        {"unlisted choice read", [&] { select.fromString("Sans\n[Object.9]"); }, select, "Sans [Object.9]"},
        {"unlisted figure read", [&] { unlistedCombo.fromString("星\r\nlayer=1"); }, unlistedCombo, "星  layer=1"},
        {"unlisted mask read", [&] { unlistedMask.fromString("円\nlayer=1"); }, unlistedMask, "円 layer=1"},
        {"unlisted colour space read", [&] { yuv.fromString("BT.2020\r\n[Object.9]\r\nlayer=1,2"); }, yuv,
         "BT.2020  [Object.9]  layer=1,2"},
    };
    for (const auto& c : cases) {
        ::Test::LogCapture log;
        // The log capture is made anew for each row, so the count covers this action alone. For
        // values made elsewhere and copied in, one warning also means that the copy does not warn
        // again.
        c.set();
        EXPECT_EQ(c.item.toString(), c.written) << c.what;
        EXPECT_EQ(log.count("WARN"), 1u) << c.what;
    }
    ::Test::LogCapture log;
    // Checks the opposite: values without a break pass through without a warning.
    text.fromString("no break");
    media.setFilePath(L"/clip/clean.mp4");
    EXPECT_EQ(log.count("WARN"), 0u) << "a clean value logs nothing";
}

TEST(EffectItem, DisplayTextsOfIntegerAndFileRows) {
    Items list;
    EffectItemInteger integer(list, L"整数", 0, -5, 5);
    EXPECT_EQ(integer.getDisplayText(L"効果"), L"0") << "no zero text: the number";
    // The text for zero is for display only and applies at 0 alone; the saved text stays "0", and
    // -3 is shown as a number.
    integer.zeroText = L"自動";
    EXPECT_EQ(integer.getDisplayText(L"効果"), L"自動");
    EXPECT_EQ(integer.toString(), "0");
    integer.value = -3;
    EXPECT_EQ(integer.getDisplayText(L"効果"), L"-3");
    EffectItemFile file(list, L"ファイル");
    EXPECT_EQ(file.getDisplayText(L"効果"), L"未選択");
    // This replaces the standard wording for an empty path, again in the display only: the saved
    // text remains empty.
    file.emptyText = L"なし";
    EXPECT_EQ(file.getDisplayText(L"効果"), L"なし");
    EXPECT_EQ(file.toString(), "");
    file.setFilePath(L"C:\\media\\a.wav");
    EXPECT_EQ(file.getDisplayText(L"効果"), L"a.wav");
    EXPECT_EQ(file.clone()->to<EffectItemFile>().emptyText, L"なし");
    EffectItemFolder folder(list, L"フォルダ");
    EXPECT_EQ(folder.getDisplayText(L"効果"), L"未選択");
    folder.emptyText = L"なし";
    EXPECT_EQ(folder.getDisplayText(L"効果"), L"なし");
    EXPECT_EQ(folder.clone()->to<EffectItemFolder>().emptyText, L"なし");
    // The trailing backslash is skipped; taking what follows the last separator would show an
    // empty name.
    folder.setPath(L"C:\\media\\clips\\");
    EXPECT_EQ(folder.getDisplayText(L"効果"), L"clips");
}

TEST(EffectItemFile, PathsExpandTheirLeadingVariable) {
    ::Test::TempDir dir;
    System::FileName::setVariable(L"%Figure%", dir.path().wstring());
    Items list;
    // The variable is replaced on construction and the backslash after it becomes a slash. The
    // last argument is stored as filterId.
    EffectItemFile file(list, L"ファイル", L"%Figure%\\star.svg", 3);
    EXPECT_EQ(file.path(), dir.path().wstring() + L"/star.svg");
    EXPECT_EQ(file.filterId, 3u);
    file.fromString("%Figure%/moon.svg");
    // The expanded path is what gets written; the variable's name is not kept, so a later change
    // of the variable does not affect this item.
    EXPECT_EQ(file.toString(), System::wideToUtf8(dir.path().wstring()) + "/moon.svg");
    EffectItemFolder folder(list, L"フォルダ", L"%Figure%");
    EXPECT_EQ(folder.path(), dir.path().wstring());
    // A folder answers null to the question for a file path and refuses to be given one, so
    // callers must use path and setPath instead.
    EXPECT_EQ(folder.getFilePath(), nullptr) << "the folder has no file path";
    EXPECT_ANY_THROW(folder.setFilePath(L"/x"));
    EffectItemFile other(list, L"ファイル");
    other.copyFrom(file);
    EXPECT_TRUE(other.equals(file));
}

TEST(EffectItem, CastsAndPaths) {
    Items list;
    EffectItemCheck check(list, L"c", true);
    EffectItemCheckButton button(list, L"B", false, 0.4f, 0.8f);
    EXPECT_EQ(&button.to<EffectItemCheck>(), &button) << "a derived kind casts to its base";
    try {
        // A wrong cast throws instead of returning null, and the message carries both the reason
        // and the place, which the two checks look for.
        check.to<EffectItemInteger>();
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("invalid effect item type."));
        EXPECT_THAT(e.what(), HasSubstr("Effect::EffectItem::to"));
    }
    EffectItemInteger integer(list, L"i", 0, 0, 1);
    // The classes must match, so a check cannot be copied into an integer even though both hold a
    // plain number.
    EXPECT_ANY_THROW(integer.copyFrom(check)) << "copies only between items of one class";
    EXPECT_EQ(check.getFilePath(), nullptr);
    try {
        // This is the base class behaviour: a kind without a path returns null when asked for one,
        // but throws when told to set one.
        check.setFilePath(L"/x");
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr("not implement."));
        EXPECT_THAT(e.what(), HasSubstr("Effect::EffectItem::setFilePath"));
    }
}

TEST(EffectItem, ClonesCopyNameFlagsAndValue) {
    Items list;
    EffectItemInteger integer(list, L"数", 5, 0, 10, false, 0);
    integer.value = 9;
    integer.notifyOnChange = 1;
    integer.folded = 1;
    EffectItemButton button(list, L"押す", nullptr, 0.1f, 0.5f);
    int pressed = 0;
    button.action = [&pressed] { ++pressed; };
    // Cloning must leave this count as it is: a clone is owned by the caller and is not one of the
    // effect's listed items.
    const std::size_t count = list.size();
    const auto integerClone = integer.clone();
    const auto buttonClone = button.clone();
    EXPECT_EQ(list.size(), count);
    const auto& copy = integerClone->to<EffectItemInteger>();
    EXPECT_EQ(copy.value, 9);
    EXPECT_EQ(copy.name, L"数");
    EXPECT_EQ(copy.notifyOnChange, 1);
    EXPECT_EQ(copy.folded, 1);
    EXPECT_EQ(copy.controlKind(), ControlKind::None);
    // The action captured pressed by reference, so pressing the clone raises the counter of this
    // test.
    buttonClone->to<EffectItemButton>().press();
    EXPECT_EQ(pressed, 1) << "the clone keeps the action";

    // Copying an integer copies its range too; comparing looks at the value only.
    EffectItemInteger other(list, L"数", 0, -5, 5);
    // The range 0 to 10 replaces -5 to 5. Changing the maximum to 99 afterwards does not break
    // equality, because only the value 9 is compared.
    other.copyFrom(integer);
    EXPECT_EQ(other.maximum, 10);
    other.maximum = 99;
    EXPECT_TRUE(other.equals(integer));
}

TEST(EffectItem, ControlKinds) {
    Items list;
    struct Case {
        EffectItem* item;
        ControlKind kind;
    };
    // Two ways lead to an integer without a control: hidden passes false for it, while silent
    // passes true but has the type 200.
    EffectItemInteger slider(list, L"i", 0, 0, 1), hidden(list, L"i", 0, 0, 1, false),
        silent(list, L"i", 0, 0, 1, true, 200);
    EffectItemLayerRange range(list, L"r");
    EffectItemCheck check(list, L"c", false), noCheck(list, L"c", false, false);
    EffectItemGroupLabel label(list, L"g");
    EffectItemYUV yuv(list, L"y");
    EffectItemData data(list, L"d", 1);
    const Case cases[] = {
        {&slider, ControlKind::Integer},   {&hidden, ControlKind::None}, {&silent, ControlKind::None},
        {&range, ControlKind::LayerRange}, {&check, ControlKind::Check}, {&noCheck, ControlKind::None},
        {&label, ControlKind::GroupLabel}, {&yuv, ControlKind::None},    {&data, ControlKind::None}};
    // The item's type is printed on failure, since several rows share the same control kind.
    for (const Case& c : cases) EXPECT_EQ(c.item->controlKind(), c.kind) << c.item->type;
    EXPECT_EQ(label.notSaved, 1) << "group labels are not saved";
}

}  // namespace
