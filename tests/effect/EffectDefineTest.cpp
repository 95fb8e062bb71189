// Effect definitions: default files (written, read back once, hand-edited ones read leniently), the output
// effect that follows an input effect, the file-name safety of keys, PresetExclude and the edit commands.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "effect/EffectDefine.h"
#include "effect/EffectService.h"
#include "support/LogCapture.h"
#include "system/IniFile.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"

namespace {

using Effect::EffectBase;
using Effect::EffectDefine;
using RegistryTest::DeclaredEffect;
using ::testing::HasSubstr;

// Runs effect definitions against a registry of made-up effects covering the input, filter and
// output roles. SetUp only declares them; each test calls build() itself, so files and settings
// can be put in place beforehand. Values travel from an instance through saveDefaultFile into a
// file, and the next loadDefaultFile or getOutputEffect brings them into the definition's
// prototype, from which new instances start. Hooks that outlive a test, such as the system
// settings document and the edit commands, are cleared by the test that sets them.
class DefaultFiles : public RegistryTest::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        using E = EffectBase;
        declare({L"映像", E::kInput, E::kVideo, 1});
        // Has the same role and media as the entry above but a different output effect, so media
        // alone cannot decide the pairing.
        declare({L"フレームバッファ", E::kInput, E::kVideo, 1});
        declare({L"動画", E::kInput, E::kVideoAudio, 3});
        declare({L"音声", E::kInput, E::kAudio, 2});
        declare({L"光", E::kInput, E::kCameraLight, 4});
        // The trailing true marks this filter as usable in a filter object; the next filter lacks
        // it, and the object creation test depends on that difference.
        declare({L"フィルタ", E::kFilter, E::kVideo, 1, L"加工", true});
        declare({L"別フィルタ", E::kFilter, E::kVideo, 1});
        declare({L"標準描画", E::kOutput, E::kVideo, 1});
        declare({L"基本出力", E::kOutput, E::kVideo, 1});
        declare({L"映像再生", E::kOutput, E::kVideoAudio, 3});
        declare({L"音声再生", E::kOutput, E::kAudio, 2});
        // This name and the next two exist for the file key test: two contain a path separator,
        // the third only points.
        declare({L"a/b", E::kFilter, E::kVideo, 1});
        declare({L"..\\up", E::kFilter, E::kVideo, 1});
        declare({L"続きは...", E::kFilter, E::kVideo, 1});
    }

    EffectDefine& define(const wchar_t* name) { return registry->findEffect(name); }
    // The cast relies on every effect of this fixture being declared through declare(). The
    // prototype is the object that loading writes to, so tests read it to see what a file changed.
    DeclaredEffect& prototype(const wchar_t* name) { return static_cast<DeclaredEffect&>(*define(name).prototype); }
    // Creates a separate effect, so changing its values leaves the prototype alone until they are
    // saved and loaded again.
    std::shared_ptr<DeclaredEffect> instance(const wchar_t* name) {
        return std::static_pointer_cast<DeclaredEffect>(registry->createEffect(name));
    }
    std::filesystem::path defaultFile(const std::string& key) const { return dataFile("Default/" + key + ".effect"); }
    // Builds the expected text from the effect's own lines, so the file tests pin down the section
    // headers, their order and the line endings without repeating the item format.
    static std::string sectionText(const EffectBase& effect) {
        std::string text;
        for (const auto& line : effect.iniSectionLines()) text += line.key + "=" + line.value + "\r\n";
        return text;
    }
};

TEST_F(DefaultFiles, OutputEffectFollowsTheMedia) {
    build();
    const struct {
        const wchar_t* input;
        const wchar_t* output;
    } cases[] = {
        {L"映像", L"標準描画"},
        {L"フレームバッファ", L"基本出力"},
        {L"動画", L"映像再生"},
        {L"音声", L"音声再生"},
    };
    for (const auto& c : cases) {
        // Compares addresses: the result must be the registry's own entry, not an equal copy.
        EXPECT_EQ(define(c.input).getOutputEffect(), &define(c.output));
    }
    try {
        // A camera or light input has neither picture nor sound to output, so there is no effect
        // to fall back on and the call throws.
        define(L"光").getOutputEffect();
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("invalid input effect type."));
    }
}

TEST_F(DefaultFiles, FilterDefaultsAreWrittenAsEffectZeroOnly) {
    build();
    auto filter = instance(L"フィルタ");
    filter->value.setValue(42, 0);
    filter->flag.value = true;
    auto output = instance(L"標準描画");
    // An output effect is passed on purpose. The expected file has no second section, which shows
    // that a filter's save ignores it.
    define(L"フィルタ").saveDefaultFile(*filter, output.get());

    EXPECT_EQ(::Test::TempDir::read(defaultFile("フィルタ")), "[Effect.0]\r\n" + sectionText(*filter));

    // The next use reads them into the prototype, so new instances start with them.
    define(L"フィルタ").loadDefaultFile();
    EXPECT_EQ(prototype(L"フィルタ").value.pointValue(0), 42);
    EXPECT_TRUE(prototype(L"フィルタ").flag.value);
}

TEST_F(DefaultFiles, InputDefaultsCarryTheirOutputEffect) {
    build();
    auto input = instance(L"映像");
    input->value.setValue(30, 0);
    auto output = instance(L"基本出力");
    output->value.setValue(77, 0);
    define(L"映像").saveDefaultFile(*input, output.get());

    EXPECT_EQ(::Test::TempDir::read(defaultFile("映像")),
              "[Effect.0]\r\n" + sectionText(*input) + "[Effect.1]\r\n" + sectionText(*output));

    EffectDefine& entry = define(L"映像");
    // This call is what reads the saved file, so it has to come before the checks of the prototype
    // and of outputDefault.
    EXPECT_EQ(entry.getOutputEffect(), &define(L"基本出力"));
    EXPECT_EQ(prototype(L"映像").value.pointValue(0), 30);
    ASSERT_TRUE(entry.outputDefault);
    // The definition keeps an effect of the chosen output class with the saved values; 77 comes
    // from the second section and 30 from the first.
    EXPECT_TRUE(define(L"基本出力").isDefineOf(*entry.outputDefault));
    EXPECT_EQ(static_cast<DeclaredEffect&>(*entry.outputDefault).value.pointValue(0), 77);
}

TEST_F(DefaultFiles, HandEditedFilesAreReadLeniently) {
    // Covers three kinds of bad entry in one file: an unknown key, a number that cannot be parsed
    // and an output effect that does not exist.
    writeData("Default/映像.effect", "[Effect.0]\nunknown=1\n値=abc\n有効=1\n[Effect.1]\neffect.name=nothing\n値=5\n");
    // The name belongs to a registered effect, but that effect is a filter.
    writeData("Default/音声.effect", "[Effect.0]\n値=64\n[Effect.1]\neffect.name=フィルタ\n");
    writeData("Default/動画.effect", "[Effect.0]\n値=12\n[Effect.1]\n値=5\n");
    build();

    // An unreadable value keeps the default; other items are still read; an unknown output name falls
    // back to the media rule.
    EXPECT_EQ(define(L"映像").getOutputEffect(), &define(L"標準描画"));
    EXPECT_EQ(prototype(L"映像").value.pointValue(0), 10);
    EXPECT_TRUE(prototype(L"映像").flag.value);
    // The second section did contain a value, 5, but without a usable output effect there is
    // nothing to attach it to.
    EXPECT_FALSE(define(L"映像").outputDefault);

    // An output name that is not an output effect is ignored too.
    EXPECT_EQ(define(L"音声").getOutputEffect(), &define(L"音声再生"));
    EXPECT_EQ(prototype(L"音声").value.pointValue(0), 64);

    // Effect.1 with keys but no effect.name is an error, once: the file is not read again until a save.
    try {
        define(L"動画").loadDefaultFile();
        FAIL() << "no exception";
    } catch (const std::exception& error) {
        EXPECT_THAT(error.what(), HasSubstr("ini file parameter undefined."));
    }
    // The file counts as read even though reading threw, which is why getOutputEffect below does
    // not throw again and uses the media rule.
    EXPECT_TRUE(define(L"動画").defaultLoaded);
    // The first section was applied before the second one failed, so 12 stays.
    EXPECT_EQ(prototype(L"動画").value.pointValue(0), 12);
    EXPECT_EQ(define(L"動画").getOutputEffect(), &define(L"映像再生"));

    // Saving the defaults from the program mends it: the next use reads the file just written.
    auto video = instance(L"動画");
    video->value.setValue(33, 0);
    // Saving replaces the file and makes the definition read again, so the output choice changes
    // from the media rule to the saved one.
    define(L"動画").saveDefaultFile(*video, instance(L"基本出力").get());
    EXPECT_EQ(define(L"動画").getOutputEffect(), &define(L"基本出力"));
    EXPECT_EQ(prototype(L"動画").value.pointValue(0), 33);
}

TEST_F(DefaultFiles, AFileWithABadFoldedFlagGivesNoneOfItsValues) {
    // The values ahead of the bad line are not taken either: the defaults new effects copy stay the
    // built-in ones rather than half of the file.
    writeData("Default/フィルタ.effect", "[Effect.0]\neffect.disable=1\n値=90\n有効=1\n有効.hide=yes\n");
    build();
    EXPECT_THROW(define(L"フィルタ").loadDefaultFile(), std::exception);
    EXPECT_EQ(sectionText(prototype(L"フィルタ")), sectionText(*instance(L"フィルタ")));
    // Pins the result to the built-in 10. New instances start from the prototype, so the
    // comparison above would also hold if both had taken 90.
    EXPECT_EQ(prototype(L"フィルタ").value.pointValue(0), 10);
}

TEST_F(DefaultFiles, FileIsReadOnceBetweenSaves) {
    build();
    auto filter = instance(L"フィルタ");
    filter->value.setValue(20, 0);
    define(L"フィルタ").saveDefaultFile(*filter, nullptr);
    define(L"フィルタ").loadDefaultFile();
    ASSERT_EQ(prototype(L"フィルタ").value.pointValue(0), 20);

    // Changes the file without going through the definition. The value stays 20 although the file
    // now says 90, because only a save allows another read.
    writeData("Default/フィルタ.effect", "[Effect.0]\n値=90\n");
    define(L"フィルタ").loadDefaultFile();
    EXPECT_EQ(prototype(L"フィルタ").value.pointValue(0), 20);

    filter->value.setValue(55, 0);
    define(L"フィルタ").saveDefaultFile(*filter, nullptr);
    define(L"フィルタ").loadDefaultFile();
    EXPECT_EQ(prototype(L"フィルタ").value.pointValue(0), 55);
}

TEST_F(DefaultFiles, InstancesOfAnotherClassAndOutputEffectsAreLeftAlone) {
    writeData("Default/標準描画.effect", "[Effect.0]\n値=99\n");
    build();
    // An effect of another class is skipped quietly: no exception and no file.
    define(L"フィルタ").saveDefaultFile(*instance(L"別フィルタ"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(defaultFile("フィルタ")));

    // The file on disk says 99, but output effects take no defaults from a file of their own, so
    // the built-in 10 remains.
    define(L"標準描画").loadDefaultFile();
    EXPECT_EQ(prototype(L"標準描画").value.pointValue(0), 10);
}

TEST_F(DefaultFiles, ResetDeletesTheFileAndRestoresTheClassDefaults) {
    build();
    auto input = instance(L"映像");
    input->value.setValue(33, 0);
    define(L"映像").saveDefaultFile(*input, instance(L"基本出力").get());
    // Forces the saved file to be read first, so the reset has loaded state to undo as well as a
    // file to delete.
    ASSERT_EQ(define(L"映像").getOutputEffect(), &define(L"基本出力"));

    define(L"映像").resetDefaultFile();
    EXPECT_FALSE(std::filesystem::exists(defaultFile("映像")));
    // Checked before anything else can trigger a load, which shows that the reset itself restores
    // the prototype from 33 to 10.
    EXPECT_EQ(prototype(L"映像").value.pointValue(0), 10);
    EXPECT_EQ(define(L"映像").getOutputEffect(), &define(L"標準描画"));
}

TEST_F(DefaultFiles, KeysThatWouldLeaveTheFolderHaveNoDefaultFile) {
    build();
    ::Test::LogCapture log;
    for (const wchar_t* key : {L"a/b", L"..\\up"}) {
        EffectDefine& entry = define(key);
        EXPECT_EQ(entry.getDefaultFilePath(), L"");
        // The effect passed in comes from the same definition. One of another class would be
        // skipped without an exception, so the throw here is due to the key.
        EXPECT_THROW(entry.saveDefaultFile(*entry.createEffect(), nullptr), std::exception);
        entry.loadDefaultFile();  // nothing to read, no failure
    }
    // At least one warning for each of the two keys; the exact number is left open because several
    // calls may log.
    EXPECT_GE(log.count("WARN"), 2u);
    // Nothing was written anywhere under the data folder or beside it.
    EXPECT_FALSE(std::filesystem::exists(dataFile("Default/a")));
    EXPECT_FALSE(std::filesystem::exists(dataFile("up.effect")));

    // Separators and line breaks are refused, points are not. Even the key .. is accepted, because
    // the added extension turns it into the ordinary file name ...effect inside the folder.
    const struct {
        const wchar_t* key;
        bool safe;
    } cases[] = {{L"色調補正", true}, {L"直線移動(時間制御)", true},
                 {L"a.b", true},      {L"続きは...", true},
                 {L"..", true},       {L"", false},
                 {L"a/b", false},     {L"a\\b", false},
                 {L"a\nb", false}};
    for (const auto& c : cases) EXPECT_EQ(EffectDefine::isSafeFileKey(c.key), c.safe);

    // A name with points in it keeps its defaults, in a file of the default folder.
    EffectDefine& dotted = define(L"続きは...");
    auto changed = instance(L"続きは...");
    changed->value.setValue(64, 0);
    dotted.saveDefaultFile(*changed, nullptr);
    EXPECT_TRUE(std::filesystem::exists(defaultFile("続きは...")));
    dotted.loadDefaultFile();
    EXPECT_EQ(prototype(L"続きは...").value.pointValue(0), 64);
}

TEST_F(DefaultFiles, PresetExcludeDefaultComesFromSystemConfAndMobrixIniWins) {
    System::IniFile system;
    system.loadMemory("[PresetExclude]\nフィルタ=値|有効\n別フィルタ=値\n");
    // The definitions are given the address of a local document, so it has to be withdrawn before
    // this test returns.
    EffectDefine::setSystemSettingsDocument(&system);
    document().findOrAddValue("Effect.別フィルタ", "PresetExclude").text = "";
    build();
    // document() has no entry for this effect, so the value from the system settings shows
    // through.
    EXPECT_EQ(define(L"フィルタ").presetExclude, L"値|有効");
    EXPECT_EQ(define(L"別フィルタ").presetExclude, L"");
    EXPECT_EQ(define(L"映像").presetExclude, L"");
    EffectDefine::setSystemSettingsDocument(nullptr);
}

TEST_F(DefaultFiles, DisplayNamesComeFromTheEffectsOwnLanguageSectionThenTheEffectTable) {
    build();
    writeData("Language/t.mbl2",
              "[Effect]\nフィルタ=EffFilter\n映像=Video\n[フィルタ]\nフィルタ=Filter\n[映像]\nother=x\n");
    {
        System::Singleton<Translate::TranslateService> translate;
        translate.instance()->language = L"t";
        translate.instance()->loadLanguage();
        ASSERT_TRUE(Translate::translationActive);
        // The name appears in both places, as EffFilter in the shared table and Filter in the
        // effect's own section, and the own section wins.
        EXPECT_EQ(define(L"フィルタ").getDisplayName(), L"Filter");
        // The effect has its own section, but its name is not in it, so the lookup goes on to the
        // shared table.
        EXPECT_EQ(define(L"映像").getDisplayName(), L"Video");
        // Found in neither place, so the effect's own name is shown.
        EXPECT_EQ(define(L"別フィルタ").getDisplayName(), L"別フィルタ");
        translate.instance()->language = L"";
        // The second load switches translation off again. It happens inside the block because the
        // service exists only there, while translationActive is still read after it.
        translate.instance()->loadLanguage();
    }
    EXPECT_FALSE(Translate::translationActive);
    EXPECT_EQ(define(L"フィルタ").getDisplayName(), L"フィルタ");
}

TEST_F(DefaultFiles, CreatingObjectsGoesThroughTheEditCommands) {
    build();
    // No edit commands are installed yet, so there is nothing to carry out the request and it
    // throws.
    EXPECT_THROW(define(L"フィルタ").createObject(1, 2, false), std::exception);

    struct Call {
        std::wstring effect;
        std::int32_t layer, frame;
        bool callback;
    };
    std::vector<Call> calls;
    std::vector<std::wstring> setEffects;
    Effect::EffectMenuDefine::EditCommands commands;
    // Stands in for the editor: it records the request and runs the callback at once with a null
    // object, enough to see the second step without a real project.
    commands.createObject = [&](const std::wstring& effect, std::int32_t layer, std::int32_t frame,
                                const std::function<void(const std::shared_ptr<Edit::Object>&)>& onCreated) {
        calls.push_back({effect, layer, frame, static_cast<bool>(onCreated)});
        if (onCreated) onCreated(nullptr);
    };
    // The object is ignored because the fake above passes null; only the effect name matters here.
    commands.putEffectInEdit = [&](const std::shared_ptr<Edit::Object>&, const std::wstring& effect) {
        setEffects.push_back(effect);
    };
    Effect::EffectMenuDefine::setEditCommands(commands);

    // The request asks for the wrapping filter object, and its callback then puts this filter into
    // it. That gives one entry in calls and one in setEffects.
    define(L"フィルタ").createObject(1, 2, true);    // usable in a filter object: wrapped
    define(L"別フィルタ").createObject(3, 4, true);  // not usable: an object of its own
    define(L"映像").createObject(5, 6, true);        // not a filter
    // Fatal on purpose: the checks below index all three entries.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].effect, L"フィルタオブジェクト");
    EXPECT_TRUE(calls[0].callback);
    EXPECT_EQ(calls[1].effect, L"別フィルタ");
    EXPECT_FALSE(calls[1].callback);
    EXPECT_EQ(calls[2].effect, L"映像");
    EXPECT_EQ(calls[2].layer, 5);
    EXPECT_EQ(calls[2].frame, 6);
    // Exactly one entry, so only the wrapped filter went through the second step.
    EXPECT_EQ(setEffects, std::vector<std::wstring>{L"フィルタ"});
    // The installed lambdas refer to local vectors, so they have to be removed before those go out
    // of scope.
    Effect::EffectMenuDefine::setEditCommands({});
}

}  // namespace
