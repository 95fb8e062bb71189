// Effect lists made of the program's own effects, through the edit service and the commands that add and
// remove effects: which first effect takes which filters, the outputs the inputs bring, controls that may
// or may not be replaced, the default values of default files, and the object types. The media bytes of
// the built-in effects decide most of it, so a change there shows here.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BuiltinEffectsSupport.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/commands/GroupCommands.h"
#include "effect/EffectBase.h"
#include "effect/EffectDefine.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectService.h"
#include "effect/MoveEffect.h"
#include "support/LogCapture.h"
#include "system/Utf8.h"

namespace {

using Edit::Object;
using ObjectPtr = std::shared_ptr<Object>;

class BuiltinEffectLists : public EditTest::BuiltinFixture {
protected:
    // A new object on its own layer, made as the timeline makes it.
    ObjectPtr create(const wchar_t* first) { return services->scene().createObject(first, nextLayer++, 0, 99); }
    // The names in list order, "|"-separated; or the failure's message line.
    static std::string listOf(const Object& object) {
        std::string text;
        for (const auto& effect : object.effects) text += (text.empty() ? "" : "|") + System::wideToUtf8(effect->name);
        return text;
    }
    // Adds the effect as the effect menus do; returns the failure's message line, empty when it was added.
    static std::string addEffect(const ObjectPtr& object, const wchar_t* name) {
        try {
            Edit::GroupCommands::setEffect(object, name, nullptr, false);
            return {};
        } catch (const std::exception& error) {
            const std::string what = error.what();
            return what.substr(0, what.find('\n'));
        }
    }
    static Effect::EffectItemNumber& number(const Object& object, std::size_t index, const wchar_t* item) {
        auto* found = dynamic_cast<Effect::EffectItemNumber*>(object.effects.at(index)->findItem(item));
        if (!found) throw std::runtime_error("no number item " + System::wideToUtf8(item));
        return *found;
    }

    std::int32_t nextLayer = 0;
};

TEST_F(BuiltinEffectLists, FirstEffectsDecideTheOutputsTheFiltersAndTheType) {
    struct Case {
        const wchar_t* first;
        std::vector<const wchar_t*> added;
        std::string list;  // after the additions; a failed addition leaves the list as it was
        std::vector<std::string> failures;
        std::int32_t type;
    };
    const Case cases[] = {
        {L"画像ファイル", {L"音量調整", L"色調補正"}, "画像ファイル|標準描画|色調補正", {"different effect type."}, 1},
        {L"音声ファイル", {L"反転", L"音量調整"}, "音声ファイル|音声再生|音量調整", {"different effect type."}, 2},
        {L"動画ファイル", {L"反転", L"音量調整"}, "動画ファイル|映像再生|反転|音量調整", {}, 3},
        {L"フレームバッファ", {}, "フレームバッファ|基本出力", {}, 1},
        // An output brings the input it needs, or cannot stand alone.
        {L"パーティクル出力", {L"標準描画"}, "図形|標準描画", {}, 1},
        {L"シーンチェンジ", {L"グループ制御", L"カメラ制御"}, "グループ制御", {"can not change control effect."}, 10},
        {L"グループ制御", {L"色調補正", L"音量調整"}, "グループ制御|色調補正", {"different effect type."}, 10},
        {L"カメラ制御",
         {L"色調補正", L"並行光源(カメラ制御)"},
         "カメラ制御|並行光源(カメラ制御)",
         {"different effect type."},
         10},
        {L"フィルタオブジェクト",
         {L"音量調整", L"反転", L"シーンチェンジ"},
         "フィルタオブジェクト|音量調整|反転",
         {"can not change control effect."},
         5},
        {L"反転", {L"音量調整", L"色調補正"}, "反転|色調補正", {"different effect type."}, 7},
        {L"音量調整", {L"モノラル化"}, "音量調整|モノラル化", {}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(System::wideToUtf8(c.first));
        const ObjectPtr object = create(c.first);
        std::vector<std::string> failures;
        for (const wchar_t* name : c.added) {
            const std::string before = listOf(*object);
            if (std::string failure = addEffect(object, name); !failure.empty()) {
                failures.push_back(failure);
                EXPECT_EQ(listOf(*object), before);
            }
        }
        EXPECT_EQ(listOf(*object), c.list);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(object->getObjectType(), c.type);
    }
    // An output alone that names no input of its own makes no object.
    Edit::Scene& scene = services->scene();
    EXPECT_THROW(scene.createObject(L"標準描画", nextLayer, 0, 99), std::exception);
    EXPECT_TRUE(scene.getLayerLane(nextLayer).objects.empty());
}

TEST_F(BuiltinEffectLists, ReplacingTheFirstEffectKeepsWhatStillFitsAndTheLayerControl) {
    const ObjectPtr composite = create(L"画像合成(オブジェクト)");
    EXPECT_EQ(composite->controlsLayers, 1);
    Edit::GroupCommands::setEffect(composite, L"図形", composite->effects[0], true);
    EXPECT_EQ(listOf(*composite), "図形|標準描画");
    EXPECT_EQ(composite->controlsLayers, 0);

    // From video and audio to sound: the video filter goes, the output of both media and the audio
    // filter stay (the very instances).
    const ObjectPtr movie = create(L"動画ファイル");
    ASSERT_EQ(addEffect(movie, L"反転"), "");
    ASSERT_EQ(addEffect(movie, L"音量調整"), "");
    const auto output = movie->effects[1], volume = movie->effects[3];
    Edit::GroupCommands::setEffect(movie, L"音声ファイル", movie->effects[0], true);
    EXPECT_EQ(listOf(*movie), "音声ファイル|映像再生|音量調整");
    EXPECT_EQ(movie->effects[1], output);
    EXPECT_EQ(movie->effects[2], volume);
    // From sound to a picture: the output of both media still fits, the audio filter goes.
    Edit::GroupCommands::setEffect(movie, L"画像ファイル", movie->effects[0], true);
    EXPECT_EQ(listOf(*movie), "画像ファイル|映像再生");
    // A sound output does not fit a picture: it goes, and the picture's own output takes its place.
    const ObjectPtr sound = create(L"音声ファイル");
    Edit::GroupCommands::setEffect(sound, L"テキスト", sound->effects[0], true);
    EXPECT_EQ(listOf(*sound), "テキスト|標準描画");
    EXPECT_NE(sound->getMoveEffect(), nullptr);

    // A filter set before the first filter lands right after the output; removing the input does nothing.
    const ObjectPtr picture = create(L"画像ファイル");
    ASSERT_EQ(addEffect(picture, L"反転"), "");
    ASSERT_EQ(addEffect(picture, L"色調補正"), "");
    Edit::GroupCommands::setEffect(picture, L"反転", picture->effects[2], false);
    EXPECT_EQ(listOf(*picture), "画像ファイル|標準描画|反転|反転|色調補正");
    EXPECT_EQ(picture->findEffectItem(L"上下反転", L"反転", 1), picture->effects[3]->findItem(L"上下反転"));
    Edit::GroupCommands::removeEffect(picture, picture->effects[0]);
    EXPECT_EQ(picture->effects.size(), 5u);
    // A filter effect object's first filter gives way to the second.
    const ObjectPtr filters = create(L"反転");
    ASSERT_EQ(addEffect(filters, L"色調補正"), "");
    Edit::GroupCommands::removeEffect(filters, filters->effects[0]);
    EXPECT_EQ(listOf(*filters), "色調補正");
}

TEST_F(BuiltinEffectLists, NewEffectsTakeTheDefaultFilesAndTheSections) {
    // Defaults saved as the setting window saves them: an input with the output it carries, a filter
    // with a moving item.
    {
        const ObjectPtr text = create(L"テキスト");
        ASSERT_EQ(addEffect(text, L"色調補正"), "");
        Edit::GroupCommands::setEffect(text, L"パーティクル出力", text->effects[1], true);
        ASSERT_EQ(listOf(*text), "テキスト|パーティクル出力|色調補正");
        number(*text, 0, L"サイズ").setValue(77, 0);
        number(*text, 1, L"X").setValue(123, 0);
        effects->findEffect(L"テキスト").saveDefaultFile(*text->effects[0], text->effects[1].get());
        EditTest::setPoints(number(*text, 2, L"明るさ"), L"直線移動", {50, 150});
        effects->findEffect(L"色調補正").saveDefaultFile(*text->effects[2], nullptr);
    }
    const ObjectPtr text = create(L"テキスト");
    EXPECT_EQ(listOf(*text), "テキスト|パーティクル出力") << "the default file names the output";
    EXPECT_EQ(number(*text, 0, L"サイズ").pointValue(0), 77);
    EXPECT_EQ(number(*text, 1, L"X").pointValue(0), 123);
    text->sections = {30, 60};
    ASSERT_EQ(addEffect(text, L"色調補正"), "");
    EXPECT_EQ(EditTest::pointsOf(number(*text, 2, L"明るさ")), (std::vector<double>{50, 150, 150, 150}))
        << "one value per point of the object";

    number(*text, 1, L"X").setValue(5, 0);
    text->resetEffectDefault(text->effects[1]);
    EXPECT_EQ(number(*text, 1, L"X").pointValue(0), 123) << "an output resets to what its input carries";

    // Copies are new instances with the values.
    Object copy;
    Edit::EffectManager::copyEffects(*text, copy);
    ASSERT_EQ(listOf(copy), listOf(*text));
    EXPECT_NE(copy.effects[0], text->effects[0]);
    number(copy, 0, L"サイズ").setValue(1, 0);
    EXPECT_EQ(number(*text, 0, L"サイズ").pointValue(0), 77);
}

// A hand-edited default file may name an output that its input cannot carry: new objects then get the
// output their media asks for (and still the input's saved values) instead of failing; an output that can
// follow the input is kept.
TEST_F(BuiltinEffectLists, ADefaultFileNamingAnOutputThatCannotFollowItsInputIsIgnored) {
    dir.write("data/Default/音声ファイル.effect",
              "[Effect.0]\r\n再生速度=50\r\n[Effect.1]\r\neffect.name=標準描画\r\nX=40\r\n");
    dir.write("data/Default/動画ファイル.effect", "[Effect.0]\r\n[Effect.1]\r\neffect.name=標準描画\r\nX=40\r\n");

    const ObjectPtr sound = create(L"音声ファイル");
    ASSERT_TRUE(sound);
    EXPECT_EQ(listOf(*sound), "音声ファイル|音声再生");
    EXPECT_EQ(number(*sound, 0, L"再生速度").pointValue(0), 50);
    sound->resetEffectDefault(sound->effects[1]);
    EXPECT_EQ(listOf(*sound), "音声ファイル|音声再生");

    const ObjectPtr movie = create(L"動画ファイル");
    ASSERT_TRUE(movie);
    EXPECT_EQ(listOf(*movie), "動画ファイル|標準描画");
    EXPECT_EQ(number(*movie, 1, L"X").pointValue(0), 40);
}

// A hand-edited default file that cannot be read (a flag that is no number, an output section without
// its effect's name) fails the command that would use it, and the object stays as it was: the filter is not
// added, the text object keeps its input and its values. The file is read once, so the next try goes on
// without it.
TEST_F(BuiltinEffectLists, ADefaultFileThatCannotBeReadLeavesTheObjectAsItWas) {
    dir.write("data/Default/色調補正.effect", "[Effect.0]\r\neffect.disable=x\r\n明るさ=150\r\n");
    dir.write("data/Default/図形.effect", "[Effect.0]\r\nサイズ=150\r\n[Effect.1]\r\nX=40\r\n");
    const ObjectPtr text = create(L"テキスト");
    number(*text, 0, L"サイズ").setValue(61, 0);

    EXPECT_EQ(addEffect(text, L"色調補正"), "ini file parameter invalid format(int).");
    EXPECT_EQ(listOf(*text), "テキスト|標準描画");
    EXPECT_EQ(addEffect(text, L"図形"), "ini file parameter undefined.");
    EXPECT_EQ(listOf(*text), "テキスト|標準描画");
    EXPECT_EQ(number(*text, 0, L"サイズ").pointValue(0), 61);

    ASSERT_EQ(addEffect(text, L"色調補正"), "");
    EXPECT_EQ(listOf(*text), "テキスト|標準描画|色調補正");
    EXPECT_EQ(number(*text, 2, L"明るさ").pointValue(0), 100) << "the unreadable file gave no values";
    const ObjectPtr figure = create(L"図形");
    EXPECT_EQ(listOf(*figure), "図形|標準描画") << "the output by the media";
    EXPECT_EQ(number(*figure, 0, L"サイズ").pointValue(0), 150) << "the section read before the failure";
}

// A default file that does not open (here a folder in its place; a file the user may not read does the
// same) cannot give its values: new objects start from the class's own, and a warning names the file, so
// that saved defaults do not seem silently ignored.
TEST_F(BuiltinEffectLists, ADefaultFileThatDoesNotOpenIsNamedAndGivesNoValues) {
    std::filesystem::create_directories(dir.path() / "data" / "Default" / "図形.effect");
    ::Test::LogCapture log;
    const ObjectPtr figure = create(L"図形");
    ASSERT_TRUE(figure);
    EXPECT_EQ(listOf(*figure), "図形|標準描画");
    EXPECT_EQ(number(*figure, 0, L"サイズ").pointValue(0), 100);
    std::size_t naming = 0;
    for (const ::Test::LogEntry& entry : log.ofType("WARN"))
        if (entry.message.find("Default/図形.effect") != std::string::npos) ++naming;
    EXPECT_EQ(naming, 1u) << "once: the file is read once between saves";
    ASSERT_TRUE(create(L"図形"));
    EXPECT_EQ(log.count("WARN"), 1u);
}

}  // namespace
