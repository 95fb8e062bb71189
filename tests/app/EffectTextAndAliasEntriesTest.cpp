// The installed registry's effects as a project file holds them and as a predecessor object file gives them, and
// its alias entries as the menus ask them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "edit/commands/ProjectCommands.h"
#include "effect/AliasDefine.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemNumber.h"
#include "support/AppFolder.h"
#include "support/LogCapture.h"

namespace {

namespace fs = std::filesystem;
using namespace AppTest;

// The lines of the first section whose effect.name line is name, up to the next section.
std::vector<std::string> effectSectionLines(const std::string& text, const std::string& name) {
    std::vector<std::string> lines;
    // The key carries the line breaks on both sides, so only a whole line matches: a longer effect
    // name that starts with name is passed over. An effect.name line at the very start of text is
    // not found, since no break precedes it.
    const std::size_t at = text.find("\r\neffect.name=" + name + "\r\n");
    if (at == std::string::npos) return lines;
    // Skipping the two bytes of the leading break puts begin on the effect.name line itself, which
    // becomes the first line returned; keys above it in the section are left out.
    std::size_t begin = at + 2;
    // Only the first character of a line is tested, so a value with a bracket further in does not
    // end the section.
    while (begin < text.size() && text[begin] != '[') {
        const std::size_t end = text.find("\r\n", begin);
        // A last line without a closing line break is dropped.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 2;
    }
    return lines;
}

TEST_F(ProgramLifecycleTest, TheColourCorrectionIsWrittenWithItsNameItsItemsAndTheFoldOfItsCheck) {
    std::string saved;
    // The lambda runs inside runProgram and hands its results out through the captured locals. A
    // failing ASSERT leaves only the lambda, before the quit message at its end, so the safety
    // timer is armed before anything else.
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::Scene& root = *System::Singleton<Edit::EditService>::instance()->project.findOrCreateScene(0);
        const auto object = root.createObject(L"図形", 0, 0, 9);
        object->setEffectByName(L"色調補正");
        root.updateLayerLanes();
        // The cast gives null both for a missing item and for an item of another type, so the one
        // ASSERT below covers both.
        auto* brightness = dynamic_cast<Effect::EffectItemNumber*>(object->findEffectItem(L"明るさ", L"色調補正", 0));
        auto* saturate = dynamic_cast<Effect::EffectItemCheck*>(object->findEffectItem(L"飽和する", L"色調補正", 0));
        ASSERT_TRUE(brightness && saturate);
        brightness->fromString("120");
        saturate->fromString("1");
        saturate->folded = 1;
        Edit::ProjectCommands* projects = System::Singleton<Edit::ProjectCommands>::instance();
        ASSERT_NE(projects, nullptr);
        ASSERT_TRUE(projects->saveProject((dir.path() / "colour.mbp2").wstring(), false));
        saved = ::Test::TempDir::read(dir.path() / "colour.mbp2");
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    const std::vector<std::string> lines = effectSectionLines(saved, "色調補正");
    // Guards the fixed positions read below: the name, the first item, and the check with its fold
    // line at the end.
    ASSERT_GE(lines.size(), 4u) << saved;
    EXPECT_EQ(lines.front(), "effect.name=色調補正");
    EXPECT_EQ(lines[1], "明るさ=120.00");
    // Counted from the end, so the test does not depend on how many items lie between the first
    // one and the check.
    EXPECT_EQ(lines[lines.size() - 2], "飽和する=1");
    EXPECT_EQ(lines.back(), "飽和する.hide=1");
    // rfind with position 0 matches only at the start of the line: an effect left enabled must
    // write no key beginning with effect.disable.
    for (const std::string& line : lines) EXPECT_NE(line.rfind("effect.disable", 0), 0u) << line;
}

TEST_F(ProgramLifecycleTest, AliasEntriesAnswerTheMediaOfTheirFirstEffectAndKeepTheirOwnSections) {
    dir.write("data/Alias/layout.object", "[0]\r\nlayer=0\r\nframe=0,9\r\n[0.0]\r\neffect.name=音声ファイル\r\n");
    // Both sections name an effect, and 0.0 stands first in the file. The expected answer is still
    // the one of Effect.0, so the order of the section names decides, not their place in the file.
    dir.write("data/Alias/both.effect", "[0.0]\r\neffect.name=音声ファイル\r\n[Effect.0]\r\neffect.name=色調補正\r\n");
    dir.write("data/Alias/none.effect", "[Other]\r\na=1\r\n");
    dir.write("data/Alias/gone.effect", "[Effect.0]\r\neffect.name=無くなった効果\r\n");
    // Shares its name with the next file and differs only in extension, so the two entries must
    // keep separate settings sections.
    dir.write("data/Alias/same.object", "[Object]\r\nframe=0,9\r\n[Object.0]\r\neffect.name=図形\r\n");
    dir.write("data/Alias/same.effect", "[Effect.0]\r\neffect.name=色調補正\r\n");
    struct Answer {
        std::wstring name;
        int media, subMedia;
        bool filterObjectUsable;
    };
    std::vector<std::wstring> seen;
    std::vector<std::string> sections;
    bool noneReadAgain = false;
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        // Drops the boxes recorded so far, so that the check after the loop speaks only of those
        // the alias questions raise.
        Platform::Ui::Testing::takeMessageBoxes();
        Effect::EffectService& registry = *Effect::EffectService::instance();
        Effect::EffectDefine& audio = registry.findEffect(L"音声ファイル");
        Effect::EffectDefine& colour = registry.findEffect(L"色調補正");
        Effect::EffectDefine& figure = registry.findEffect(L"図形");
        for (auto& alias : registry.aliases) {
            // Braced initialisers run from left to right, so getMedia is the first question put to
            // each entry.
            Answer a{alias->name + L"." + alias->extension, alias->getMedia(), alias->getSubMedia(),
                     alias->isFilterObjectUsable()};
            // The first effect of the first section that holds a key: Effect.0, then Object.0, then 0.0.
            Effect::EffectDefine* e = nullptr;
            if (a.name == L"layout.object") e = &audio;
            if (a.name == L"both.effect" || a.name == L"same.effect") e = &colour;
            if (a.name == L"same.object") e = &figure;
            if (e) {
                EXPECT_EQ(a.media, e->getMedia()) << System::wideToUtf8(a.name);
                // Zero is also the answer of an unclassified entry, so equality alone would not
                // show that the effect was found.
                EXPECT_NE(a.media, 0) << System::wideToUtf8(a.name);
                EXPECT_EQ(a.subMedia, e->getSubMedia()) << System::wideToUtf8(a.name);
                EXPECT_EQ(a.filterObjectUsable, e->isFilterObjectUsable()) << System::wideToUtf8(a.name);
            } else {
                // No such section, or an effect the registry does not hold: nothing yet, and no dialog.
                EXPECT_EQ(a.media, 0) << System::wideToUtf8(a.name);
                EXPECT_EQ(a.subMedia, 0) << System::wideToUtf8(a.name);
                EXPECT_FALSE(a.filterObjectUsable) << System::wideToUtf8(a.name);
            }
            EXPECT_EQ(alias->getDisplayName(), alias->name);
            EXPECT_EQ(alias->getKind(), alias->extension == L"object" ? 100 : 101);
            EXPECT_EQ(alias->label.value(), L"");
            EXPECT_EQ(alias->hide.value(), 0);
            seen.push_back(a.name);
            sections.push_back(alias->section);
            // Not classified yet: the next question reads the file again.
            if (a.name == L"none.effect") {
                // The entry has just answered 0 from a file without an effect section. The same
                // entry object, with no reload between, must now give the media of 色調補正.
                dir.write("data/Alias/none.effect", "[Effect.0]\r\neffect.name=色調補正\r\n");
                noneReadAgain = alias->getMedia() == colour.getMedia();
            }
        }
        EXPECT_TRUE(boxes().empty());
        // The user's settings of an entry survive the rebuild of the list.
        for (auto& alias : registry.aliases) {
            // The name alone is enough here because only one file is called both; same would match
            // two entries.
            if (alias->name != L"both") continue;
            alias->label = L"A\\B";
            alias->order = -3;
            alias->hide = 2;
        }
        registry.reloadAliases();
        bool found = false;
        // The rebuild makes new entries, so the entry is looked up again by name.
        for (auto& alias : registry.aliases) {
            if (alias->name != L"both") continue;
            found = true;
            EXPECT_EQ(alias->label.value(), L"A\\B");
            EXPECT_EQ(alias->order.value(), -3);
            EXPECT_EQ(alias->hide.value(), 2);
            // Reads the stored field, because getMedia would classify the entry and hide that it
            // starts at 0.
            EXPECT_EQ(alias->media, 0) << "a new entry reads its file again";
        }
        EXPECT_TRUE(found);
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(noneReadAgain);
    System::IniFile ini;
    ini.loadMemory(savedIni());
    for (const char* section : {"Effect.object.layout", "Effect.effect.both", "Effect.effect.none",
                                "Effect.effect.gone", "Effect.object.same", "Effect.effect.same"}) {
        // A section name is Effect, the extension and the name: layout.object gives
        // Effect.object.layout.
        EXPECT_NE(std::find(sections.begin(), sections.end(), section), sections.end()) << section;
        ASSERT_TRUE(ini.hasSection(section)) << section;
        // Only the entry both was changed, so the keys must be written for entries left at their
        // defaults too.
        for (const char* key : {"label", "order", "hide"})
            EXPECT_NE(ini.getSection(section).section->find(key), nullptr) << section << " " << key;
    }
}

// A predecessor object file under the shipped rename tables: the text object's "text" key holds its text as
// UTF-16 hex groups, _disable switches a filter off, and keys that name no item are skipped without a word.
TEST_F(ProgramLifecycleTest, PredecessorObjectFilesReadTheirKeysThroughTheShippedRenameTables) {
    fs::copy_file(::Test::appFolder() / "effect.conf", dir.path() / "effect.conf");
    const fs::path objects = dir.path() / "clip.txo";
    // The section numbers tie effects to their object: 0.0, 0.1 and 0.2 are the three effects of
    // object 0.
    dir.write("clip.txo",
              "\xEF\xBB\xBF[tavlek]\r\nwidth=640\r\nheight=480\r\nrate=24\r\nscale=1\r\n"
              "[0]\r\nlayer=1\r\nstart=1\r\nend=30\r\n[0.0]\r\n_name=テキスト\r\n"
              "text=410042000000430000000000\r\nunknown=7\r\n"
              "[0.1]\r\n_name=色調補正\r\n_disable=1\r\n明るさ=120\r\n[0.2]\r\n_name=標準描画\r\n");
    std::wstring text;
    std::string brightness;
    // Starts at a value the final check rejects, as does warnings, so a lambda that stops early
    // cannot pass.
    int disabled = -1;
    std::size_t warnings = 99;
    Probe::begin = [&, this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        Platform::Ui::Testing::takeMessageBoxes();
        Edit::EditService& edit = *System::Singleton<Edit::EditService>::instance();
        ::Test::LogCapture log;
        ASSERT_TRUE(edit.loadSceneFromTxoFile(System::utf8ToWide(objects.string())));
        warnings = 0;
        // Warnings logged from other places are ignored; unknown=7 is the key that must not raise
        // one here.
        for (const auto& warning : log.ofType("WARN"))
            if (warning.place.rfind("Effect::", 0) == 0 || warning.place.rfind("Edit::", 0) == 0) ++warnings;
        // The file's layer=1 is expected in lane 0, as the file counts layers from one.
        const Edit::LayerLane* lane = edit.getCurrentScene()->findLayerLane(0);
        ASSERT_TRUE(lane && !lane->objects.empty());
        const auto& object = lane->objects.front();
        if (Effect::EffectItem* item = object->findEffectItem(L"テキスト", L"テキスト", 0))
            text = System::utf8ToWide(item->toString());
        if (Effect::EffectItem* item = object->findEffectItem(L"明るさ", L"色調補正", 0)) brightness = item->toString();
        for (const auto& effect : object->effects)
            if (std::wstring_view(effect->name) == L"色調補正") disabled = effect->disable;
        EXPECT_TRUE(boxes().empty());
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    // The groups read low byte first: 4100 is A, 4200 is B and 0000 ends the text, so the 4300
    // after it, a C, must not appear.
    EXPECT_EQ(text, L"AB");
    EXPECT_EQ(brightness, "120.00");
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(warnings, 0u);
}

}  // namespace
