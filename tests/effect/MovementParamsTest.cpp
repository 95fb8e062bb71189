// Movement parameter presets: the shipped preset.params, the user's *.params files, their keys, the
// saved form and the failures.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "effect/MovementParamsManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Utf8.h"

namespace {

using Effect::MovementParamsDefine;
using Effect::MovementParamsManager;

// Runs the presets through real files in a temporary folder: a test writes the shipped file or
// user files, lets a manager load them and then checks the keys, values, order and reported
// errors. The fixture maps the path variables onto that folder before each test and clears them
// afterwards, so paths starting with %Default% end up in data/Default. A file with several entries
// gives keys of the form entry@file and a file with one entry gives the file's name, while several
// shipped entries keep their bare names.
class MovementParams : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(dir.path().wstring());
        defaults = dir.path() / "data" / "Default";
    }
    // The variable list is reached through static functions and would otherwise carry this test's
    // folder into the next one.
    void TearDown() override { System::FileName::clearVariableList(); }

    void writeDefault(const std::string& name, const std::string& text) const {
        dir.write("data/Default/" + name, text);
    }
    void writeShipped(const std::string& text) const { dir.write("preset.params", text); }

    // The callback captures the fixture, so a manager must not outlive it. All managers of one
    // test append to the same errors list, and loading again does not empty it.
    MovementParamsManager manager() {
        return MovementParamsManager([this](const std::wstring& text) { errors.push_back(text); });
    }
    // Keeps the order of getParamsList(), which the tests with ElementsAre rely on.
    std::vector<std::wstring> keys(const MovementParamsManager& m) const {
        std::vector<std::wstring> out;
        for (const MovementParamsDefine* define : m.getParamsList()) out.push_back(define->name);
        return out;
    }

    ::Test::TempDir dir;
    std::filesystem::path defaults;
    std::vector<std::wstring> errors;
};

TEST_F(MovementParams, SavedFileRegistersUnderItsName) {
    MovementParamsDefine::saveMovementParamsFile(L"%Default%/slow.params", {0.25, 0, 0.75, 1});
    EXPECT_EQ(::Test::TempDir::read(defaults / "slow.params"), "params=0.25,0,0.75,1\r\n");
    MovementParamsDefine::saveMovementParamsFile(L"%Default%/empty.params", {});
    EXPECT_EQ(::Test::TempDir::read(defaults / "empty.params"), "params=\r\n");
    // Numbers are written with at most six decimals and no trailing zeros: 2 stays "2", -0.000001
    // just survives, and 1e-7 becomes 0.
    MovementParamsDefine::saveMovementParamsFile(L"%Default%/round.params", {1.5, 2, -0.000001, 1e-7});
    EXPECT_EQ(::Test::TempDir::read(defaults / "round.params"), "params=1.5,2,-0.000001,0\r\n");

    MovementParamsManager m = manager();
    m.loadMovementParams();
    // The file's entry is called "params", but as the only one it is registered as "slow". The
    // assertion comes first because at() throws on a missing key.
    ASSERT_EQ(m.presets.count(L"slow"), 1u);
    EXPECT_EQ(m.presets.at(L"slow").values, (std::vector<double>{0.25, 0, 0.75, 1}));
    EXPECT_TRUE(m.presets.at(L"empty").values.empty());
    EXPECT_TRUE(errors.empty());
}

// The log names the path as the caller wrote it; a file that cannot be made is the caller's to report.
TEST_F(MovementParams, SavingLogsThePathAsGivenAndAFailureReachesTheCaller) {
    ::Test::LogCapture log;
    MovementParamsDefine::saveMovementParamsFile(L"%Default%/slow.params", {0.25});
    const auto infos = log.ofType("INFO");
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].place, "Effect::MovementParamsDefine::saveMovementParamsFile");
    EXPECT_EQ(infos[0].message, "save movement params file : %Default%/slow.params");

    // Saving does not create the missing folder, so the failure surfaces as an exception.
    EXPECT_ANY_THROW(MovementParamsDefine::saveMovementParamsFile(L"%Default%/no such folder/x.params", {1.0}));
    EXPECT_FALSE(std::filesystem::exists(defaults / "no such folder"));
}

TEST_F(MovementParams, KeysOfShippedAndUserFiles) {
    // The comment and the blank line do not count as entries, which leaves two shipped presets.
    writeShipped("; shipped presets\r\nease=0.42,0,0.58,1\r\nlinear=0,0,1,1\r\n\r\n");
    writeDefault("set.params", "a=1,2\nb=3\n");
    writeDefault("one.params", "whatever=4,5\r\n");
    MovementParamsManager m = manager();
    ::Test::LogCapture log;
    m.loadMovementParams();
    EXPECT_THAT(keys(m), ::testing::UnorderedElementsAre(L"ease", L"linear", L"a@set", L"b@set", L"one"));
    EXPECT_EQ(m.presets.at(L"a@set").values, (std::vector<double>{1, 2}));
    EXPECT_EQ(m.presets.at(L"one").values, (std::vector<double>{4, 5}));
    EXPECT_EQ(keys(m)[0], L"ease") << "the shipped file first, in file order";
    EXPECT_EQ(keys(m)[1], L"linear");
    // One message per registered preset: two shipped, two from set.params and one from one.params.
    EXPECT_EQ(log.count("INFO"), 5u);
    EXPECT_EQ(log.ofType("INFO")[0].message, "register movement params [ease]");

    writeShipped("only=1\r\n");
    m.loadMovementParams();
    EXPECT_EQ(m.presets.count(L"preset"), 1u) << "a single shipped entry takes the file's name";
    EXPECT_EQ(m.presets.count(L"ease"), 0u) << "a reload starts empty";
}

// Hand-edited files: one written on an older Japanese system holds its keys in Shift-JIS, and each key
// keeps its own name (two keys never fall together into one garbled name, the second refused as a
// duplicate); UTF-8 keys stay as they are. An editor's byte-order mark is not read as text.
TEST_F(MovementParams, KeysOfHandEditedFiles) {
    // The first two keys are Shift-JIS and the third is UTF-8 within one file, so the encoding has
    // to be settled key by key, not once for the file.
    writeDefault("sj.params", "\x82\xa0=1\r\n\x82\xa2=2\r\n\xe3\x81\x86=3\r\n");
    MovementParamsManager m = manager();
    m.loadMovementParams();
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : System::wideToUtf8(errors[0]));
    EXPECT_THAT(keys(m), ::testing::ElementsAre(L"あ@sj", L"い@sj", L"う@sj"));
    EXPECT_EQ(m.presets.at(L"い@sj").values, std::vector<double>{2});

    // A byte-order mark is no part of the first line: its key, or the ";" of a comment.
    writeDefault("bom.params",
                 "\xEF\xBB\xBF"
                 "first=1\r\nsecond=2\r\n");
    // The mark and the text can share a literal here because ";" is no hex digit; in the file
    // above, the "f" of "first" would be taken into the \xBF escape.
    writeShipped("\xEF\xBB\xBF;off=1\r\nease=0,1\r\nlinear=0,0\r\n");
    // sj.params is still in the folder, so its three presets load again behind those of
    // bom.params.
    m.loadMovementParams();
    EXPECT_THAT(keys(m),
                ::testing::ElementsAre(L"ease", L"linear", L"first@bom", L"second@bom", L"あ@sj", L"い@sj", L"う@sj"));
}

TEST_F(MovementParams, LinesThatAreIgnored) {
    // A second "=", no "=" at all, a leading ";" and an empty line each drop the line. Two entries
    // remain, hence the @lines suffix.
    writeDefault("lines.params", "a=1=2\nno equals\n;c=3\n\nd=\ne=7\n");
    MovementParamsManager m = manager();
    m.loadMovementParams();
    EXPECT_THAT(keys(m), ::testing::ElementsAre(L"d@lines", L"e@lines"));
    EXPECT_TRUE(m.presets.at(L"d@lines").values.empty()) << "a= gives a preset without values";
    EXPECT_TRUE(errors.empty());
}

TEST_F(MovementParams, ReloadNumbersGrowAndLabelsAreDistinct) {
    writeDefault("x.params", "params=1\n");
    MovementParamsManager m = manager();
    m.loadMovementParams();
    // Copied as a number, since a reload empties the map and a reference into it would dangle.
    const std::int32_t first = m.presets.at(L"x").order;
    m.loadMovementParams();
    EXPECT_GT(m.presets.at(L"x").order, first);

    writeDefault("y.params", "params=2\n");
    writeDefault("z.params", "params=3\n");
    m.loadMovementParams();
    m.presets.at(L"x").label = L"B";
    m.presets.at(L"y").label = L"A";
    m.presets.at(L"z").label = L"B";
    // Labels appear in the order of their first preset: x gives B, y gives A, and z repeats B and
    // adds nothing.
    EXPECT_THAT(m.getParamsLabelList(), ::testing::ElementsAre(L"B", L"A"));
    // Changing order on the stored preset is enough to move it, as the list is put in order when
    // asked for.
    m.presets.at(L"x").order = 100;
    EXPECT_THAT(keys(m), ::testing::ElementsAre(L"y", L"z", L"x")) << "by order";
    EXPECT_EQ(std::wstring(m.presets.at(L"x").getDisplayName()), L"x");
}

TEST_F(MovementParams, EqualStoredOrdersKeepTheFileOrder) {
    // Settings from another run can give several presets the same order; the list must not then follow
    // the map's arbitrary order.
    std::string text;
    std::vector<std::wstring> expected;
    // With twelve entries, sorting by key text would put p10 before p2, so such a fallback cannot
    // pass for file order.
    for (int i = 0; i < 12; ++i) {
        text += "p" + std::to_string(i) + "=" + std::to_string(i) + "\n";
        expected.push_back(L"p" + std::to_wstring(i));
    }
    writeShipped(text);
    MovementParamsManager m = manager();
    m.loadMovementParams();
    // All orders tie at 3, leaving only the file order to decide; p5 with 2 then moves ahead while
    // the other eleven keep their sequence.
    for (auto& [key, define] : m.presets) define.order = 3;
    EXPECT_EQ(keys(m), expected);
    m.presets.at(L"p5").order = 2;
    expected.erase(expected.begin() + 5);
    expected.insert(expected.begin(), L"p5");
    EXPECT_EQ(keys(m), expected);
}

TEST_F(MovementParams, FailuresAreReportedAndReadingGoesOn) {
    // Only "a" gets registered from this file, yet its key is a@bad: the suffix follows the
    // entries in the file, not those that succeed.
    writeDefault("bad.params", "a=1\nb=2,x\nc=3\n");
    writeDefault("dup.params", "k=1\nk=2\n");
    writeDefault("empty.params", "a=1,,2\nb=1\n");
    MovementParamsManager m = manager();
    m.loadMovementParams();
    EXPECT_EQ(m.presets.count(L"a@bad"), 1u) << "entries before the bad one stay";
    EXPECT_EQ(m.presets.count(L"c@bad"), 0u) << "the rest of the file is skipped";
    EXPECT_EQ(m.presets.count(L"k@dup"), 1u);
    EXPECT_EQ(m.presets.at(L"k@dup").values, std::vector<double>{1}) << "the first of a key stays";
    EXPECT_EQ(m.presets.count(L"a@empty"), 0u) << "an empty piece is an error";
    // One error per file: the bad value in bad.params, the repeated key in dup.params and the
    // empty piece in empty.params, whose later "b" is skipped without a message of its own.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_THAT(errors, ::testing::Contains(L"Failed to register movement params. [k@dup]\n\n"
                                            L"Duplicate params with the same key exist."));
    for (const std::wstring& error : errors) EXPECT_THAT(error, ::testing::StartsWith(L"Failed to register"));
    // A value that is no number names the file it stopped reading.
    const std::wstring badFile = (defaults / "bad.params").wstring();
    EXPECT_THAT(errors, ::testing::Contains(
                            ::testing::StartsWith(L"Failed to register movement params. [" + badFile + L"]\n\n")));

    MovementParamsManager quiet = manager();
    // The errors of the first manager are still in the shared list and would hide what this one
    // reports.
    errors.clear();
    quiet.registerMovementParams(L"%Default%/missing.params", false);
    EXPECT_TRUE(errors.empty()) << "a missing file gives no message";
    EXPECT_TRUE(quiet.presets.empty());
}

TEST_F(MovementParams, AFileThatCannotBeReadGivesNoEntriesAndNoMessage) {
    writeDefault("held.params", "a=1\n");
    const std::wstring path = (defaults / "held.params").wstring();
    MovementParamsManager m = manager();
    {
        // Written by the program meanwhile: nobody else may open it.
        System::File writer(path, System::File::kReplace);
        ::Test::LogCapture log;
        // The writer is still open at this point; the block closes it before the file is written
        // anew.
        m.registerMovementParams(L"%Default%/held.params", false);
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(m.presets.empty());
    // Once readable again it registers (a writer that gives up may leave no file behind).
    writeDefault("held.params", "a=1\n");
    // The same manager takes the file now, so the failed attempt left nothing behind that blocks
    // the key.
    m.registerMovementParams(L"%Default%/held.params", false);
    EXPECT_EQ(m.presets.count(L"held"), 1u);
}

}  // namespace
