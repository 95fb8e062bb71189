// The alias commands: saving the target objects, an object's effect list and one effect as alias files
// through the name dialog (refused names, the overwrite prompt, failed writes, the registry's reload), and
// loading object and effect aliases into the current scene as one undo step each.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "edit/EditTestSupport.h"
#include "edit/Group.h"
#include "edit/commands/CommandDialogs.h"
#include "edit/commands/EditCommand.h"
#include "edit/commands/EffectMenuCommands.h"
#include "effect/AliasDefine.h"
#include "effect/EffectService.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "system/Config.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/IniFile.h"
#include "system/Utf8.h"

namespace {

using Edit::EditCommand;
using Edit::Object;
using ObjectPtr = std::shared_ptr<Object>;

// The narrow form of the path is read as UTF-8, and aliasFile() converts the other way, so test
// paths only survive the round trip while the narrow encoding is UTF-8.
std::wstring wide(const std::filesystem::path& path) { return System::utf8ToWide(path.string()); }

// Effects come out in list order, so comparing two results checks both which effects an object has
// and where they stand.
std::vector<std::wstring> effectNames(const Object& object) {
    std::vector<std::wstring> names;
    for (const auto& effect : object.effects) names.push_back(effect->name);
    return names;
}

// Reads the first point of the effect's x track. The effect must be of a kind that has x and at
// least one point, because front() on an empty list is undefined.
double xOf(const std::shared_ptr<Effect::EffectBase>& effect) {
    return EditTest::pointsOf(*EditTest::as(effect).x).front();
}

// Runs the commands without windows. A test queues what the user would enter, calls the command,
// then inspects what the replaced dialogs recorded and what reached the scene or the disk. Folder,
// services and queues are new for each test.
class AliasCommands : public ::testing::Test {
protected:
    // What the user types in one round of the name dialog.
    struct Answer {
        std::wstring name;
        std::wstring label;
    };

    // The variable list has to be set up before %Alias% is looked up. The services follow once the
    // folders are known, which is why they sit in an optional. The dialog callbacks capture this,
    // so the destructor has to take them out again.
    AliasCommands() {
        std::filesystem::create_directories(dir.path() / "data");
        System::FileName::initializeVariableList(wide(dir.path()), wide(dir.path() / "data"));
        aliasFolder = System::FileName::getVariable(L"%Alias%");
        services.emplace();
        Edit::CommandDialogs& dialogs = Edit::CommandDialogs::instance();
        // Each round of the name dialog takes the next answer; none left (or nullopt) is Cancel.
        dialogs.nameLabelDialog = [this](Edit::NameLabelRequest& request) {
            // Recorded before the answer is filled in, so requests shows what the dialog was
            // opened with: the title, and the name and label carried over from an earlier round.
            requests.push_back(request);
            if (answers.empty() || !answers.front()) {
                // A queued nullopt is used up by its round, while an empty queue stays empty and
                // cancels every later round too. That ends a command that keeps asking.
                if (!answers.empty()) answers.pop_front();
                return false;
            }
            request.name = answers.front()->name;
            request.label = answers.front()->label;
            answers.pop_front();
            return true;
        };
        dialogs.confirmDialog = [this](const std::wstring& text, bool okIsDefault) {
            confirms.push_back(text);
            EXPECT_TRUE(okIsDefault);
            // With nothing queued the prompt is agreed to. A test that expects no prompt must
            // therefore check confirms, since an unexpected one would not stop the save.
            if (confirmAnswers.empty()) return true;
            const bool answer = confirmAnswers.front();
            confirmAnswers.pop_front();
            return answer;
        };
        // The save tests look for failures in errors and the load tests in posted, so the two ways
        // of reporting are recorded apart.
        dialogs.errorDialog = [this](const std::wstring& text) { errors.push_back(text); };
        dialogs.postedError = [this](const std::wstring& text) { posted.push_back(text); };
    }
    ~AliasCommands() override {
        // The callbacks go first because they point into this fixture. The services are reset by
        // hand: left to member destruction they would go after this body, when the folder
        // variables are already cleared.
        Edit::CommandDialogs::instance().reset();
        services.reset();
        System::FileName::clearVariableList();
    }

    Edit::EditService& edit() { return services->edit(); }
    Edit::Scene& scene() { return services->scene(); }
    std::string snapshot() { return EditTest::serialize(scene()); }

    // Puts an object straight into the scene, with no undo step, and refreshes the lanes that
    // objectAt() reads. The new object already has two effects, the given one and 標準描画, so an
    // effect set afterwards is found at effects[2].
    ObjectPtr add(std::int32_t layer, std::int32_t start, std::int32_t end, const wchar_t* effect = L"図形") {
        ObjectPtr object = scene().createObject(effect, layer, start, end);
        scene().updateLayerLanes();
        return object;
    }
    ObjectPtr objectAt(std::int32_t layer, std::int32_t frame) { return scene().getLayerLane(layer).findObject(frame); }

    // An empty name gives the alias folder itself, which one test uses to list its contents.
    std::filesystem::path aliasFile(const std::string& name) const {
        return std::filesystem::path(System::wideToUtf8(aliasFolder)) / name;
    }
    std::wstring aliasPath(const std::string& name) const { return wide(aliasFile(name)); }
    // Places a file in the alias folder without going through a command, so a running registry
    // does not list it until its next reload. TempDir::write is given a path relative to the test
    // folder, hence the conversion, and the returned full path can go straight to a load command.
    std::wstring writeAlias(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(aliasFile(name).parent_path());
        return wide(dir.write(std::filesystem::relative(aliasFile(name), dir.path()).string(), text));
    }
    std::string readAlias(const std::string& name) const { return ::Test::TempDir::read(aliasFile(name)); }

    // Every file below the test folder with the extension.
    std::vector<std::string> filesEndingIn(const std::string& extension) const {
        std::vector<std::string> found;
        // The extension is compared exactly, so "Logo.OBJECT" does not count as ".object", and a
        // folder with a matching name is skipped.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            if (entry.is_regular_file() && entry.path().extension() == extension)
                found.push_back(entry.path().filename().string());
        return found;
    }

    void undo() { services->undo().undo(); }
    void redo() { services->undo().redo(); }

    ::Test::TempDir dir;
    ::Test::LogCapture log;
    // Declared before services, so it is destroyed after them.
    EditTest::TestRegistry registry;
    std::optional<EditTest::Services> services;
    std::wstring aliasFolder;

    // Taken from the front, one per dialog round; nullopt stands for Cancel.
    std::deque<std::optional<Answer>> answers;
    std::vector<Edit::NameLabelRequest> requests;
    std::deque<bool> confirmAnswers;
    std::vector<std::wstring> confirms;
    std::vector<std::wstring> errors;
    std::vector<std::wstring> posted;
};

// ---- saving ------------------------------------------------------------------------------------------

TEST_F(AliasCommands, SavingWithoutATargetAsksNothing) {
    // Nothing is selected or focused yet. A dialog opened here would be cancelled by the empty
    // queue and write no file either, so it is the empty requests list that proves nobody was
    // asked.
    EditCommand::saveObjectAlias();
    // A focus object that left the timeline is no target either.
    const ObjectPtr object = add(0, 0, 9);
    scene().setFocusObjectValue(object);
    object->layer = -1;
    EditCommand::saveObjectAlias();
    EditCommand::saveObjectAliasAll(nullptr);
    EditCommand::saveEffectAlias(nullptr);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(filesEndingIn(".object").empty());
}

TEST_F(AliasCommands, TheFocusObjectBecomesAOneObjectAliasThatLoadsBackRelative) {
    // The object spans 10..99 with a section border at frame 40, which is 30 frames after its
    // start. Starting at 10 rather than 0 makes a missing shift show up after the load.
    const ObjectPtr object = add(1, 10, 99);
    object->insertSection(40, nullptr);
    object->name = L"Title";
    object->setEffectByName(L"ぼかし");
    EditTest::setPoints(*EditTest::as(object->effects[2]).x, L"移動無し", {4.0});
    scene().setFocusObjectValue(object);
    answers.push_back(Answer{L"Logo", L"Mine"});

    EditCommand::saveObjectAlias();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, L"エイリアスを作成 - オブジェクト");
    EXPECT_EQ(requests[0].caption, L"エイリアス名");
    EXPECT_TRUE(requests[0].name.empty());
    const std::string text = readAlias("Logo.object");
    // rfind with position 0 can only match at the very beginning, so this is a "starts with" test.
    // The frame line lists start, section border and end as scene frames: 10,40,99.
    EXPECT_EQ(text.rfind("[Object]\r\nframe=10,40,99\r\nname=Title\r\n[Object.0]\r\neffect.name=図形\r\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("[Object.1]\r\neffect.name=標準描画\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Object.2]\r\neffect.name=ぼかし\r\n"), std::string::npos);
    // A single object is written without its layer, so the layer given to the load decides where
    // it goes.
    EXPECT_EQ(text.find("layer="), std::string::npos);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(confirms.empty()) << "a new name needs no prompt";
    bool savedLogged = false;
    // Both the place and the full message must match, so another verbose entry cannot satisfy the
    // check.
    for (const auto& entry : log.ofType("VERBOSE"))
        savedLogged |= entry.place == "System::IniFile::Save::Save" &&
                       entry.message == "saveFile : " + System::wideToUtf8(aliasPath("Logo.object"));
    EXPECT_TRUE(savedLogged);

    EditCommand::loadObjectAlias(aliasPath("Logo.object"), 3, 200);
    const ObjectPtr copy = objectAt(3, 200);
    ASSERT_TRUE(copy);
    // Dropped at 200, the start moves from 10 to 200, a shift of 190, so the end becomes 99 + 190
    // = 289. The section border stays 30 because sections are kept as offsets from the start.
    EXPECT_EQ(copy->end, 289);
    EXPECT_EQ(copy->sections, (std::vector<std::int32_t>{30}));
    EXPECT_EQ(copy->name, L"Title");
    EXPECT_EQ(effectNames(*copy), effectNames(*object));
    EXPECT_EQ(xOf(copy->effects[2]), 4.0);
}

TEST_F(AliasCommands, SeveralTargetsAreWrittenWithLayersAndGroupNumbersInSelectionOrder) {
    const auto p = std::make_shared<Edit::Group>();
    const auto q = std::make_shared<Edit::Group>();
    // Neither layers nor start frames rise in this order, so a file sorted by either would differ
    // from the selection order expected below.
    const ObjectPtr a = add(1, 0, 9), b = add(3, 20, 29), c = add(2, 5, 15), d = add(0, 40, 49);
    a->joinGroup(p);
    b->joinGroup(q);
    c->joinGroup(p);
    for (const ObjectPtr& object : {a, b, c, d}) edit().selectObject(object, false);
    answers.push_back(Answer{L"Set", L""});

    EditCommand::saveObjectAlias();
    System::IniFile file;
    file.loadFile(aliasPath("Set.object"));
    // Several objects are written as numbered sections, [0], [1] and so on, in place of the single
    // [Object].
    EXPECT_FALSE(file.hasSection("Object"));
    const struct {
        const char* section;
        const char* layer;
        const char* group;  // empty: no group line
        const char* frame;
    } expected[] = {{"0", "1", "1", "0,9"}, {"1", "3", "2", "20,29"}, {"2", "2", "1", "5,15"}, {"3", "0", "", "40,49"}};
    // Group numbers follow first appearance: a brings p as 1, b brings q as 2, c is in p and gets
    // 1 again, and d has no group and so no group line. Layers stay as they are in the scene.
    for (const auto& e : expected) {
        SCOPED_TRACE(e.section);
        const System::IniFile::SectionRef section = file.getSection(e.section);
        EXPECT_EQ(section.findValue("layer").text, e.layer);
        EXPECT_EQ(section.findValue("frame").text, e.frame);
        EXPECT_EQ(section.contains("group"), *e.group != '\0');
        if (*e.group) {
            EXPECT_EQ(section.findValue("group").text, e.group);
        }
        // The effects of object N sit in the sections [N.0], [N.1] and so on, so this reads [0.0]
        // for the first object.
        EXPECT_EQ(file.getIndexedSection(e.section, 0).findValue("effect.name").text, "図形");
    }
}

TEST_F(AliasCommands, TheWholeObjectIsSavedWithoutFramesAndOneEffectAsAnEffectAlias) {
    const ObjectPtr object = add(0, 0, 99);
    // Both flags are set away from their defaults, since a flag at its default is not written.
    object->camera = 0;
    object->clipping = 1;
    object->setEffectByName(L"ぼかし");
    EditTest::setPoints(*EditTest::as(object->effects[2]).x, L"移動無し", {3.0});

    answers.push_back(Answer{L"Whole", L""});
    EditCommand::saveObjectAliasAll(object);
    EXPECT_EQ(requests.back().title, L"エイリアスを作成 - 全体");
    // The object spans 0..99, yet no frame line appears between the flags and the first effect.
    EXPECT_EQ(readAlias("Whole.object").rfind("[Object]\r\ncamera=0\r\nclipping=1\r\n[Object.0]\r\n", 0), 0u);

    answers.push_back(Answer{L"Blur", L""});
    EditCommand::saveEffectAlias(object->effects[2]);
    EXPECT_EQ(requests.back().title, L"エイリアスを作成 - " + object->effects[2]->getDisplayName());
    EXPECT_EQ(readAlias("Blur.effect").rfind("[Effect.0]\r\neffect.name=ぼかし\r\n", 0), 0u);

    // The whole object without frames takes the default length at the drop frame.
    scene().frameZoom.zoom = 10000;
    EditCommand::loadObjectAlias(aliasPath("Whole.object"), 2, 100);
    const ObjectPtr whole = objectAt(2, 100);
    ASSERT_TRUE(whole);
    // The default length is 800000 / zoom, here 800000 / 10000 = 80 frames, so the end is 180. Had
    // the saved object's own 100 frames been carried over, it would be 199.
    EXPECT_EQ(whole->end, 180);
    EXPECT_EQ(whole->camera, 0);
    EXPECT_EQ(whole->clipping, 1);
    EXPECT_EQ(effectNames(*whole), effectNames(*object));

    const ObjectPtr target = add(4, 0, 50);
    // With no position the effect is added behind the two the target already has, and the saved x
    // value comes with it.
    EditCommand::loadEffectAlias(target, aliasPath("Blur.effect"), nullptr, false);
    EXPECT_EQ(effectNames(*target), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし"}));
    EXPECT_EQ(xOf(target->effects[2]), 3.0);
    EXPECT_TRUE(posted.empty());
}

TEST_F(AliasCommands, TheWholeAliasOfAnObjectWithDefaultFlagsLoadsBack) {
    // No flag differs from its default and the object has no name: the object section holds no key.
    const ObjectPtr object = add(0, 0, 99);
    object->setEffectByName(L"ぼかし");
    answers.push_back(Answer{L"Plain", L""});
    EditCommand::saveObjectAliasAll(object);
    // The header must be written even with no key below it, because the loader refuses an object
    // file in which it finds no object section.
    ASSERT_EQ(readAlias("Plain.object").rfind("[Object]\r\n[Object.0]\r\n", 0), 0u) << readAlias("Plain.object");

    scene().frameZoom.zoom = 10000;
    EditCommand::loadObjectAlias(aliasPath("Plain.object"), 2, 100);
    EXPECT_TRUE(posted.empty());
    const ObjectPtr whole = objectAt(2, 100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->end, 180);
    EXPECT_EQ(effectNames(*whole), effectNames(*object));
}

TEST_F(AliasCommands, DecliningTheOverwriteAsksAgainWithNameAndLabelKept) {
    writeAlias("Logo.object", "old");
    const ObjectPtr object = add(0, 0, 9);
    scene().setFocusObjectValue(object);
    // The first round enters a name that exists, and declining the prompt opens a second round,
    // which the nullopt cancels. Two requests for one prompt are therefore expected.
    answers = {Answer{L"Logo", L"Mine"}, std::nullopt};
    confirmAnswers = {false};

    EditCommand::saveObjectAlias();
    ASSERT_EQ(requests.size(), 2u);
    // The second request was recorded as the dialog opened, so it shows that the entered text was
    // offered again instead of empty fields.
    EXPECT_EQ(requests[1].name, L"Logo");
    EXPECT_EQ(requests[1].label, L"Mine");
    EXPECT_EQ(confirms, (std::vector<std::wstring>{L"同名のエイリアスが存在しています\n上書きしますか？"}));
    EXPECT_EQ(readAlias("Logo.object"), "old") << "Cancel writes nothing";

    // Agreeing overwrites.
    answers = {Answer{L"Logo", L"Mine"}};
    confirmAnswers = {true};
    EditCommand::saveObjectAlias();
    EXPECT_EQ(readAlias("Logo.object").rfind("[Object]\r\n", 0), 0u);
}

TEST_F(AliasCommands, ANameThatWouldLeaveTheAliasFolderIsRefused) {
    const ObjectPtr object = add(0, 0, 9);
    scene().setFocusObjectValue(object);
    // An empty name, names with either kind of separator, the parent folder and a colon are each
    // refused with the error dialog, before any overwrite prompt.
    for (const wchar_t* name : {L"", L"../escape", L"sub/name", L"sub\\name", L"..", L"a:b"}) {
        SCOPED_TRACE(System::wideToUtf8(name));
        // The counts below are per name, so what the previous name left behind must go first.
        requests.clear();
        errors.clear();
        // A refused name opens the dialog again with the same text, and the nullopt then cancels
        // that second round.
        answers = {Answer{name, L"Label"}, std::nullopt};
        EditCommand::saveObjectAlias();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(L"Invalid alias name.", 0), 0u) << System::wideToUtf8(errors[0]);
        ASSERT_EQ(requests.size(), 2u) << "asked again";
        EXPECT_EQ(requests[1].name, name);
        EXPECT_EQ(requests[1].label, L"Label");
        // The search covers the whole test folder rather than the alias folder alone, so a file
        // that got out through "../" would be found as well.
        EXPECT_TRUE(filesEndingIn(".object").empty());
    }
    EXPECT_TRUE(confirms.empty());
}

TEST_F(AliasCommands, ANameHoldingTheFolderVariableIsOneFileInTheFolderThatItsMenuEntryLoads) {
    // The catalogue is set before the service is built and emptied again after the service is
    // gone. The service is never passed to a command, yet a save refreshes its alias list.
    Effect::EffectService::setCatalogue({[](Effect::EffectService& s) { s.registerBuiltinMovements(); }, nullptr});
    auto effects = std::make_unique<Effect::EffectService>();
    Edit::EffectMenuCommands::install();
    const ObjectPtr object = add(0, 0, 9);
    scene().setFocusObjectValue(object);
    // Expanding the variable inside the name would turn it into a path with separators in the
    // middle. The name has to be taken literally both when the file is written and when the menu
    // entry opens it.
    answers = {Answer{L"a%Alias%b", L"L"}};

    EditCommand::saveObjectAlias();
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(aliasFile("a%Alias%b.object")));
    for (const auto& entry : std::filesystem::directory_iterator(aliasFile("")))
        EXPECT_FALSE(entry.is_directory()) << "no folders made below the alias folder: " << entry.path();
    // Looked up after the save, because the save reloads the aliases. The pointer is borrowed from
    // the list and must not be kept across another reload.
    Effect::AliasDefine* saved = nullptr;
    for (const auto& alias : effects->aliases)
        if (alias->name == L"a%Alias%b") saved = alias.get();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->label.value(), L"L");
    // Loads through the menu entry instead of a path given by the test, so the path the entry
    // builds from its own name is what gets checked. This goes through the commands installed
    // above.
    saved->createObject(2, 30, false);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(objectAt(2, 30));

    Edit::EffectMenuCommands::remove();
    effects.reset();
    Effect::EffectService::setCatalogue({});
}

TEST_F(AliasCommands, AFailedSaveIsReportedAndTheRegistryReloadsItsAliasesAfterEverySave) {
    Effect::EffectService::setCatalogue({[](Effect::EffectService& s) { s.registerBuiltinMovements(); }, nullptr});
    auto effects = std::make_unique<Effect::EffectService>();
    // Returns nullopt when no alias has that name and kind, which keeps a missing alias apart from
    // one with an empty label. Aliases from .object files have kind 100 and those from .effect
    // files kind 101.
    const auto labelOf = [&](const std::wstring& name, std::uint8_t kind) -> std::optional<std::wstring> {
        for (const auto& alias : effects->aliases)
            if (alias->name == name && alias->kind == kind) return alias->label;
        return std::nullopt;
    };
    const ObjectPtr object = add(0, 0, 9);
    scene().setFocusObjectValue(object);

    answers = {Answer{L"Logo", L"Mine"}};
    EditCommand::saveObjectAlias();
    EXPECT_EQ(labelOf(L"Logo", 100), std::optional<std::wstring>(L"Mine"));

    // Cancel reloads nothing.
    writeAlias("Later.object", "[Object]\r\n");
    answers = {std::nullopt};
    EditCommand::saveObjectAlias();
    // Later.object was put in the folder directly, so it is listed only once a reload has
    // happened. It still being unknown shows that Cancel did not trigger one.
    EXPECT_FALSE(labelOf(L"Later", 100));

    // A target that cannot be replaced (a folder of that name): the error, then the reload all the same.
    std::filesystem::create_directories(aliasFile("Broken.effect"));
    answers = {Answer{L"Broken", L"X"}};
    EditCommand::saveEffectAlias(object->effects[0]);
    ASSERT_EQ(errors.size(), 1u);
    // The box holds the message, the full path and the reason, with a blank line between them.
    // Only its beginning is compared, as more text may follow the reason.
    EXPECT_TRUE(errors[0].starts_with(L"エイリアスの保存に失敗しました\n\n" + aliasPath("Broken.effect") +
                                      L"\n\nfailed to open file."))
        << System::wideToUtf8(errors[0]);
    EXPECT_TRUE(std::filesystem::is_directory(aliasFile("Broken.effect")));
    // No save in between succeeded, so the entry can only come from the reload that follows the
    // failed one.
    EXPECT_TRUE(labelOf(L"Later", 100)) << "reloaded";
    EXPECT_TRUE(labelOf(L"Logo", 100));

    effects.reset();
    Effect::EffectService::setCatalogue({});
}

TEST_F(AliasCommands, TheEnteredLabelGoesToTheAliasJustSavedWhenAnotherKindHasItsName) {
    // The labels live in the configuration, so they outlast the reload after each save.
    System::Config::DocumentReference config;
    Effect::EffectService::setCatalogue({[](Effect::EffectService& s) { s.registerBuiltinMovements(); }, nullptr});
    auto effects = std::make_unique<Effect::EffectService>();
    // Both aliases are called Same, so the kind is what tells them apart.
    const auto labelOf = [&](std::uint8_t kind) -> std::wstring {
        for (const auto& alias : effects->aliases)
            if (alias->name == L"Same" && alias->kind == kind) return alias->label;
        return L"(none)";
    };
    const ObjectPtr object = add(0, 0, 9);
    scene().setFocusObjectValue(object);

    // Same.object and Same.effect are separate files, so the second save overwrites nothing. The
    // third save replaces Same.object, and its prompt is agreed to by default.
    answers = {Answer{L"Same", L"Objects"}};
    EditCommand::saveObjectAlias();
    answers = {Answer{L"Same", L"Effects"}};
    EditCommand::saveEffectAlias(object->effects[0]);
    // Looking the saved alias up by name alone could put "Effects" on the object alias, so both
    // labels are checked after each save of an existing name.
    EXPECT_EQ(labelOf(101), L"Effects");
    EXPECT_EQ(labelOf(100), L"Objects");

    answers = {Answer{L"Same", L"Renamed"}};
    EditCommand::saveObjectAlias();
    EXPECT_EQ(labelOf(100), L"Renamed");
    EXPECT_EQ(labelOf(101), L"Effects");

    effects.reset();
    Effect::EffectService::setCatalogue({});
}

TEST_F(AliasCommands, AFailedOverwriteKeepsTheAliasThatWasThere) {
    const std::wstring path = writeAlias("Keep.object", "kept");
    const ObjectPtr object = add(0, 0, 9);
    scene().setFocusObjectValue(object);
    answers = {Answer{L"Keep", L""}};
    // The prompt is agreed to, so the save goes on to the replacement itself and fails there.
    confirmAnswers = {true};
    {
        // Another reader holds the file, so it cannot be replaced now.
        System::File reader(path, System::File::kRead);
        EditCommand::saveObjectAlias();
    }
    // The reader's scope has ended, so the file can be read again for the comparison below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with(L"エイリアスの保存に失敗しました\n\n" + path + L"\n\nfailed to open file."))
        << System::wideToUtf8(errors[0]);
    EXPECT_EQ(readAlias("Keep.object"), "kept");
    EXPECT_EQ(filesEndingIn(".object"), (std::vector<std::string>{"Keep.object"})) << "no temporary left behind";
}

TEST_F(AliasCommands, AFileDifferingFromTheNameOnlyInCaseIsTheAliasThatIsOverwritten) {
    Effect::EffectService::setCatalogue({[](Effect::EffectService& s) { s.registerBuiltinMovements(); }, nullptr});
    auto effects = std::make_unique<Effect::EffectService>();
    const ObjectPtr object = add(0, 0, 9);
    scene().setFocusObjectValue(object);
    // The first file differs from the entered name in the case of its extension, the second in the
    // case of its stem.
    const struct {
        std::string file;
        const wchar_t* entered;
    } cases[] = {{"Logo.OBJECT", L"Logo"}, {"Mark.object", L"mark"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeAlias(c.file, "old");
        // The file was written behind the registry's back, so it has to be listed before the save.
        // This reload also drops the entry of the file removed at the end of the previous round.
        effects->reloadAliases();
        confirms.clear();
        // After the declined prompt the dialog comes up once more, and the nullopt closes it with
        // the old file untouched.
        answers = {Answer{c.entered, L"Mine"}, std::nullopt};
        confirmAnswers = {false};
        EditCommand::saveObjectAlias();
        EXPECT_EQ(confirms.size(), 1u) << "asked before the alias is replaced";
        EXPECT_EQ(readAlias(c.file), "old");

        answers = {Answer{c.entered, L"Mine"}};
        confirmAnswers = {true};
        EditCommand::saveObjectAlias();
        EXPECT_EQ(readAlias(c.file).rfind("[Object]\r\n", 0), 0u) << "the listed file holds the new alias";
        std::vector<std::wstring> entries;
        for (const auto& alias : effects->aliases)
            if (alias->kind == 100) entries.push_back(alias->name + L"=" + alias->label.value());
        const std::wstring stem = System::utf8ToWide(std::filesystem::path(c.file).stem().string());
        // The entry keeps the spelling of the file, not the one entered: typing "mark" leaves
        // "Mark=Mine". A second entry would mean that a new file or label had been made beside the
        // old one.
        EXPECT_EQ(entries, (std::vector<std::wstring>{stem + L"=Mine"})) << "one entry, with the label";
        // The next round expects exactly one object alias in the list, so this one must not stay.
        std::filesystem::remove(aliasFile(c.file));
    }
    effects.reset();
    Effect::EffectService::setCatalogue({});
}

// ---- loading -----------------------------------------------------------------------------------------

TEST_F(AliasCommands, OneObjectAliasLoadsPastOccupiedFramesAsOneUndoStep) {
    // The drop frame 120 lies inside this object, on the same layer.
    const ObjectPtr existing = add(1, 110, 149);
    const std::wstring path = writeAlias("Move.object",
                                         "[Object]\r\nframe=0,30,59\r\n[Object.0]\r\neffect.name=図形\r\n"
                                         "[Object.1]\r\neffect.name=標準描画\r\n");
    const std::string before = snapshot();

    EditCommand::loadObjectAlias(path, 1, 120);
    // The alias is 60 frames long and cannot start at 120, so it moves to the first free frame
    // after 149: start 150, end 150 + 59 = 209. Its section offset of 30 does not change.
    const ObjectPtr object = objectAt(1, 150);
    ASSERT_TRUE(object);
    EXPECT_NE(object, existing);
    EXPECT_EQ(object->end, 209);
    EXPECT_EQ(object->sections, (std::vector<std::int32_t>{30}));
    EXPECT_EQ(scene().getFocusObject(), object);
    bool logged = false;
    // The log gives the layer and frame that were asked for, 120, not the frame 150 where the
    // object landed.
    for (const auto& entry : log.ofType("INFO"))
        logged |= entry.place == "Edit::EditCommand::loadObjectAlias" &&
                  entry.message == "load object [" + System::wideToUtf8(path) + "] layer=1 frame=120";
    EXPECT_TRUE(logged);

    const std::string after = snapshot();
    // Comparing the whole serialized scene after a single undo proves that creating and placing
    // the object belong to one step, and the redo must bring back exactly the same state.
    undo();
    EXPECT_EQ(snapshot(), before);
    redo();
    EXPECT_EQ(snapshot(), after);
    EXPECT_TRUE(posted.empty());
}

TEST_F(AliasCommands, AnEffectFileThroughTheObjectLoaderGetsTheDefaultLength) {
    const std::wstring path = writeAlias("Blur.effect", "[Effect.0]\r\neffect.name=ぼかし\r\n");
    for (const std::int32_t zoom : {10000, 5000, 20}) {
        SCOPED_TRACE(zoom);
        scene().frameZoom.zoom = zoom;
        // Each round takes a layer beyond those in use, so the objects of earlier rounds cannot
        // push the new one away from frame 100.
        const std::int32_t layer = static_cast<std::int32_t>(scene().lastUsedLayer) + 1;
        EditCommand::loadObjectAlias(path, layer, 100);
        const ObjectPtr object = objectAt(layer, 100);
        ASSERT_TRUE(object);
        // The zoom levels give lengths of 80, 160 and 40000 frames, so the ends are 180, 260 and
        // 40100. The object has just the effect from the file; no 標準描画 is added.
        EXPECT_EQ(object->end, 100 + 800000 / zoom);
        EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"ぼかし"}));
    }
}

TEST_F(AliasCommands, SeveralObjectAliasIsPlacedFurtherRightWithNewGroups) {
    const ObjectPtr existing = add(2, 25, 60);
    const std::wstring path = writeAlias(
        "Pair.object",
        "[0]\r\nlayer=3\r\nframe=10,19\r\ngroup=1\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n"
        "[1]\r\nlayer=5\r\nframe=30,49\r\ngroup=1\r\n[1.0]\r\neffect.name=ぼかし\r\n");
    const std::string before = snapshot();

    EditCommand::loadObjectAlias(path, 0, 0);
    // Layers 3 and 5 land on 0 and 2; layer 2's span would meet the object at 25..60, so the whole list
    // moves right until that span starts at 61.
    const ObjectPtr first = objectAt(0, 41);
    const ObjectPtr second = objectAt(2, 61);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // The earliest frame, 10, maps to the drop frame 0, which would give spans 0..9 and 20..39.
    // The second meets 25..60 and needs a shift of 41 to start at 61, so the first lands on 41..50
    // and the second on 61..80.
    EXPECT_EQ(first->start, 41);
    EXPECT_EQ(first->end, 50);
    EXPECT_EQ(second->end, 80);
    // The file's layers 3 and 5 leave one layer between them, and that gap is kept.
    EXPECT_EQ(scene().getLayerLane(1).objects.size(), 0u);
    EXPECT_EQ(scene().lastUsedLayer, 2) << "never on other layers";
    ASSERT_TRUE(first->group);
    EXPECT_EQ(first->group, second->group);
    EXPECT_EQ(scene().getFocusObject(), first);

    const std::string after = snapshot();
    undo();
    EXPECT_EQ(snapshot(), before);
    redo();
    EXPECT_EQ(snapshot(), after);

    // Loading again gives a second, independent group further right.
    EditCommand::loadObjectAlias(path, 0, 0);
    const ObjectPtr again = objectAt(0, 61);
    ASSERT_TRUE(again);
    // Layer 2 is now taken from 25 to 80, so the second object has to start at 81. That is a shift
    // of 61, which puts the first object at 61.
    EXPECT_EQ(again->start, 61);
    EXPECT_TRUE(again->group);
    // The group number in the file only ties together objects of one load, so it must not join
    // them to the group made by the previous load.
    EXPECT_NE(again->group, first->group);
    EXPECT_TRUE(posted.empty());
}

// The box of a failed load says what failed, then names the file and the reason, so that the user knows
// which alias to mend or remove; the scene stays as it was.
TEST_F(AliasCommands, AFailingLoadPostsTheErrorNamingTheFileAndChangesNothing) {
    add(0, 0, 50);
    // Half.object and Over.object fail only after a complete first object, the latter because
    // 100..149 and 120..169 share frames, so an object inserted too early would show in the
    // snapshot. The binary case passes its length because its text starts with a zero byte, and
    // its name checks that the path is shown literally.
    const struct {
        const char* what;
        std::string name;
        std::optional<std::string> text;  // none: no file
        const wchar_t* reason;            // what the box says after the file, up to its end or a note
    } cases[] = {
        {"a missing file", "Gone.object", std::nullopt, L"failed to open file."},
        {"an empty object file", "Empty.object", "", L"no object section."},
        {"an object without effects", "Bare.object", "[Object]\r\nframe=0,9\r\n", L"no effect defined."},
        {"an effect file without Effect.0", "Late.effect", "[Effect.1]\r\neffect.name=ぼかし\r\n",
         L"no effect defined."},
        {"a broken second object", "Half.object",
         "[0]\r\nlayer=0\r\nframe=100,109\r\n[0.0]\r\neffect.name=図形\r\n[1]\r\nlayer=1\r\nframe=5\r\n"
         "[1.0]\r\neffect.name=図形\r\n",
         L"not enough frame number list.\nfile="},
        {"two objects sharing frames on a layer", "Over.object",
         "[0]\r\nlayer=0\r\nframe=100,149\r\n[0.0]\r\neffect.name=図形\r\n[1]\r\nlayer=0\r\nframe=120,169\r\n"
         "[1.0]\r\neffect.name=図形\r\n",
         L"object overlap"},
        {"an effect this program does not have", "Foreign.object",
         "[Object]\r\nframe=0,9\r\n[Object.0]\r\neffect.name=無い効果\r\n", L"not found effect.\n無い効果"},
        {"a file cut off inside its effect section", "Cut.object", "[Object]\r\nframe=0,9\r\n[Object.0]\r\neffect.na",
         L"no effect defined."},
        {"a file cut off inside a character of the effect name", "Torn.effect", "[Effect.0]\r\neffect.name=\xe3\x81",
         L"not found effect."},
        {"bytes that are no text, under an odd name", "a [b]=;%s%n.object", std::string("\0\xff[\x01\n=\xfe", 8),
         L"no object section."},
    };
    const std::string before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        posted.clear();
        // A case without text writes nothing and passes the path of a file that does not exist,
        // while an empty text still makes an empty file.
        const std::wstring path = c.text ? writeAlias(c.name, *c.text) : aliasPath(c.name);
        EditCommand::loadObjectAlias(path, 0, 60);
        ASSERT_EQ(posted.size(), 1u);
        const std::wstring head = L"エイリアスの読み込みに失敗しました\n\n" + path + L"\n\n" + c.reason;
        EXPECT_TRUE(posted[0].starts_with(head)) << System::wideToUtf8(posted[0]);
        EXPECT_EQ(snapshot(), before);
        // The object at 0..50 was added without an undo step, so the history is empty from the
        // start and any step left by a failed load would be seen.
        EXPECT_FALSE(services->undo().canUndo());
    }
}

TEST_F(AliasCommands, EffectAliasWithReplaceChangesEveryMatchingSelectedObjectAsOneStep) {
    std::vector<ObjectPtr> same;
    for (std::int32_t layer = 0; layer < 3; ++layer) {
        same.push_back(add(layer, 0, 99));
        same.back()->setEffectByName(L"ぼかし");
    }
    // This object is selected as well but has 反転 where the others have ぼかし, so it must come
    // through unchanged.
    const ObjectPtr other = add(3, 0, 99);
    other->setEffectByName(L"反転");
    for (const ObjectPtr& object : same) edit().selectObject(object, false);
    edit().selectObject(other, false);
    const std::wstring path = writeAlias("Tone.effect", "[Effect.0]\r\neffect.name=色調補正\r\nX=7\r\n");
    const std::string before = snapshot();

    // The effect to replace is given through the first object only; the other two are reached
    // through the selection.
    EditCommand::loadEffectAlias(same[0], path, same[0]->effects[2].get(), true);
    for (const ObjectPtr& object : same) {
        EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"図形", L"標準描画", L"色調補正"}));
        EXPECT_EQ(xOf(object->effects[2]), 7.0);
    }
    EXPECT_EQ(effectNames(*other), (std::vector<std::wstring>{L"図形", L"標準描画", L"反転"}));

    const std::string after = snapshot();
    undo();
    EXPECT_EQ(snapshot(), before) << "one step for all three";
    redo();
    EXPECT_EQ(snapshot(), after);
    EXPECT_TRUE(posted.empty());
}

TEST_F(AliasCommands, EffectAliasPlacesFiltersBeforeThePositionOrAddsToObjectsOfTheSameKind) {
    const ObjectPtr a = add(0, 0, 99);
    a->setEffectByName(L"ぼかし");
    a->setEffectByName(L"反転");
    const std::wstring path = writeAlias("Tone.effect", "[Effect.0]\r\neffect.name=色調補正\r\n");
    // effects[3] is 反転, so the new filter takes index 3 and 反転 moves to 4. Nothing is selected at
    // this point.
    EditCommand::loadEffectAlias(a, path, a->effects[3].get(), false);
    EXPECT_EQ(effectNames(*a), (std::vector<std::wstring>{L"図形", L"標準描画", L"ぼかし", L"色調補正", L"反転"}));

    // Without a position: the selected objects whose first effect is of the same kind.
    const ObjectPtr b = add(1, 0, 99);
    const ObjectPtr text = add(2, 0, 99, L"テキスト");
    for (const ObjectPtr& object : {a, b, text}) edit().selectObject(object, false);
    EditCommand::loadEffectAlias(b, path, nullptr, true);
    EXPECT_EQ(effectNames(*b), (std::vector<std::wstring>{L"図形", L"標準描画", L"色調補正"}));
    // Object a already had 色調補正 in the middle and ended with 反転, so finding it at the back shows
    // that a second one was added.
    EXPECT_EQ(effectNames(*a).back(), L"色調補正");
    // The text object is selected too, but its first effect is テキスト and not 図形, so it is left out.
    EXPECT_EQ(effectNames(*text), (std::vector<std::wstring>{L"テキスト", L"標準描画"}));
}

TEST_F(AliasCommands, AFailingEffectAliasKeepsWhatItAddedAsOneUndoStep) {
    const ObjectPtr object = add(0, 0, 99);
    const std::string before = snapshot();
    const std::wstring path =
        writeAlias("Bad.effect", "[Effect.0]\r\neffect.name=色調補正\r\n[Effect.1]\r\neffect.name=無い効果\r\n");
    // The first section is valid and the second names an unknown effect. Unlike a failing object
    // alias, which leaves the scene untouched, this keeps the effect added before the error, and
    // one undo removes it.
    EditCommand::loadEffectAlias(object, path, nullptr, false);
    EXPECT_EQ(posted, (std::vector<std::wstring>{L"エイリアスの読み込みに失敗しました\n\n" + path +
                                                 L"\n\nnot found effect.\n無い効果"}));
    EXPECT_EQ(effectNames(*object), (std::vector<std::wstring>{L"図形", L"標準描画", L"色調補正"}));
    undo();
    EXPECT_EQ(snapshot(), before);

    // An effect that is not the object's is refused before anything changes.
    posted.clear();
    const ObjectPtr stranger = add(1, 0, 9);
    const std::string withStranger = snapshot();
    // The file is still the one whose first effect can be added, so a refusal that came late would
    // leave 色調補正 behind and change the snapshot.
    EditCommand::loadEffectAlias(object, path, stranger->effects[0].get(), false);
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_EQ(snapshot(), withStranger);
    EXPECT_TRUE(services->undo().canRedo()) << "no new step replaced the undone one";
}

}  // namespace
