// Files dragged onto the timeline's lane through the main window, the program's drop target and input
// dispatcher: media files, alias files and handled file types become objects, one layer per file; the
// drag-over answer and tip come from the first file; an unsupported file stops the drop with an error;
// a floating timeline takes drops through its own window.

#include <filesystem>
#include <string>
#include <vector>

#include "LaneProgramFixture.h"
#include "edit/LayerObjectManager.h"
#include "edit/commands/EditCommand.h"
#include "edit/file/IniValueCheck.h"
#include "edit/undo/UndoService.h"
#include "effect/EffectItem.h"
#include "platform/ui/DialogWindow.h"
#include "platform/ui/FileDrop.h"
#include "platform/ui/Input.h"
#include "platform/ui/ToolTipWindow.h"
#include "plugin/AviFixture.h"
#include "support/InstalledLanguage.h"
#include "system/Singleton.h"
#include "system/TranslateService.h"
#include "system/Utf8.h"
#include "window/ToolTips.h"
#include "window/WindowFloating.h"

namespace {

using LaneTest::LaneProgram;
namespace Testing = Platform::Ui::Testing;

constexpr wchar_t kUnsupported[] = L"このファイルには対応していません";

// Three frames of 4 × 4 at 30 fps; with sound, one second of 8 kHz 16-bit mono PCM.
std::string smallAvi(bool sound) {
    Fixture::AviStreams s;
    s.videoFormat = Fixture::bitmapHeader(4, 4, 32, 0);
    s.rate = 30;
    for (int i = 0; i < 3; ++i) s.frames.push_back(std::string(4 * 4 * 4, char(0x40 * i)));
    if (sound) Fixture::addSilentSecond(s);
    return Fixture::avi(s, Fixture::AviIndex::RelativeIdx1);
}

class LaneDropTest : public LaneProgram {
protected:
    std::vector<std::wstring> urls(const std::vector<std::wstring>& paths) const {
        std::vector<std::wstring> out;
        for (const std::wstring& path : paths) out.push_back(fileUrl(path));
        return out;
    }
    // Enters at the point and drops there, as the desktop does; whether the drop was taken.
    bool drop(const std::vector<std::wstring>& paths, int laneX, std::int32_t layer) {
        const std::vector<std::wstring> list = urls(paths);
        Testing::dragEnter(mainWindow, list, windowX(laneX), windowY(layer));
        return Testing::dragDrop(mainWindow, list, windowX(laneX), windowY(layer)).accepted;
    }
    std::wstring video() const { return writeFile("clip.avi", smallAvi(false)); }
};

TEST_F(LaneDropTest, EachFileBecomesAnObjectOnTheNextLayerAtTheFrameUnderThePointer) {
    run([this] {
        const std::vector<std::wstring> files = {writeFile("a.avi", smallAvi(false)),
                                                 writeFile("b.avi", smallAvi(false)),
                                                 writeFile("c.avi", smallAvi(false))};
        const std::size_t stepsBefore = undoSteps();
        EXPECT_TRUE(drop(files, 100, 4));
        for (std::int32_t layer = 4; layer <= 6; ++layer) {
            ASSERT_EQ(objectsOn(layer).size(), 1u) << "layer " << layer;
            const Edit::Object& object = *objectsOn(layer).front();
            EXPECT_EQ(object.start, 100);
            EXPECT_EQ(firstEffect(object), L"動画ファイル");
        }
        EXPECT_EQ(objectCount(), 3u);
        // Each file is its own undo step.
        EXPECT_EQ(undoSteps(), stepsBefore + 3);
        EXPECT_TRUE(errorBoxes().empty());
    });
}

TEST_F(LaneDropTest, AFileDroppedOntoAnObjectStartsRightAfterIt) {
    run([this] {
        const auto existing = Edit::EditCommand::createObject(L"図形", 2, 50);
        ASSERT_TRUE(existing);
        const std::int32_t end = existing->end;
        ASSERT_GT(end, 100);
        EXPECT_TRUE(drop({video()}, 100, 2));
        ASSERT_EQ(objectsOn(2).size(), 2u);
        EXPECT_EQ(objectsOn(2)[1]->start, end + 1);
    });
}

TEST_F(LaneDropTest, AnUnsupportedFileStopsTheDropAndKeepsWhatWasMadeBefore) {
    run([this] {
        const std::wstring unknown = writeFile("notes.unknownext", "?");
        EXPECT_FALSE(drop({video(), unknown, writeFile("later.avi", smallAvi(false))}, 10, 1));
        EXPECT_EQ(objectsOn(1).size(), 1u);
        EXPECT_TRUE(objectsOn(2).empty());
        EXPECT_TRUE(objectsOn(3).empty()) << "the files after the unsupported one are abandoned";
        // The refusal names the file after its first line.
        const std::wstring refusal = std::wstring(kUnsupported) + L"\n\n" + unknown;
        EXPECT_EQ(errorBoxes(), std::vector<std::wstring>{refusal});

        EXPECT_FALSE(drop({unknown}, 10, 5));
        EXPECT_EQ(objectCount(), 1u);
        EXPECT_EQ(errorBoxes(), std::vector<std::wstring>{refusal});
    });
}

// A file that cannot become an object is named in the refusal with what can be told of it: gone, empty,
// or, for a kind the program reads, cut short or damaged. The editor goes on, and the object dropped
// before it stays.
TEST_F(LaneDropTest, TheRefusalOfAFileSaysWhatIsWrongWithIt) {
    struct Case {
        const char* name;
        std::string bytes;
        bool write;
        const wchar_t* reason;  // the line after the path; none when empty
    };
    const std::vector<Case> cases = {
        {"damaged.avi", std::string(1000, 'g'), true, L"ファイルが途中で切れているか、壊れています"},
        {"damaged.wav", "RIFFxxxxWAVE", true, L"ファイルが途中で切れているか、壊れています"},
        {"empty.avi", "", true, L"ファイルが空です (0 バイト)"},
        {"gone.avi", "", false, L"ファイルが見つかりません"},
        {"notes.unknownext", "?", true, L""},
    };
    run([&, this] {
        std::int32_t layer = 0;
        for (const Case& c : cases) {
            const std::wstring path =
                c.write ? writeFile(c.name, c.bytes) : System::utf8ToWide((dir.path() / c.name).string());
            EXPECT_FALSE(drop({video(), path}, 10, layer)) << c.name;
            EXPECT_EQ(objectsOn(layer).size(), 1u) << c.name;
            std::wstring expected = std::wstring(kUnsupported) + L"\n\n" + path;
            if (*c.reason) expected += std::wstring(L"\n") + c.reason;
            EXPECT_EQ(errorBoxes(), std::vector<std::wstring>{expected}) << c.name;
            layer += 2;
        }
        EXPECT_EQ(objectCount(), cases.size());
    });
}

// The file's own streams pick the input: a still picture is an image, a sound file or a one-frame video
// with sound is audio.
TEST_F(LaneDropTest, TheInputOfADroppedFileFollowsItsStreams) {
    run([this] {
        Fixture::AviStreams still;
        still.videoFormat = Fixture::bitmapHeader(4, 4, 32, 0);
        still.rate = 30;
        still.frames.push_back(std::string(4 * 4 * 4, '\x40'));
        still.audioFormat = Fixture::waveFormat(1, 1, 8000, 16);
        still.audioRate = 8000;
        still.audioSampleSize = 2;
        still.audioLength = 8000;
        still.audioChunks.push_back(std::string(16000, '\0'));
        const std::vector<std::wstring> files = {
            writeFile("picture.bmp", Fixture::bmp(4, 4, 24)),
            writeFile("tone.wav", Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(16000, '\0'))),
            writeFile("still.avi", Fixture::avi(still, Fixture::AviIndex::RelativeIdx1)),
            writeFile("clip.avi", smallAvi(true)),
        };
        EXPECT_TRUE(drop(files, 10, 1));
        std::vector<std::wstring> inputs;
        for (std::int32_t layer = 1; layer <= 4; ++layer)
            for (const auto& object : objectsOn(layer)) inputs.push_back(firstEffect(*object));
        EXPECT_EQ(inputs,
                  (std::vector<std::wstring>{L"画像ファイル", L"音声ファイル", L"音声ファイル", L"動画ファイル"}));
        EXPECT_TRUE(errorBoxes().empty());
    });
}

// Files dropped on the last layer an object may stand on: the first lands there, the next one, which would
// go one layer further down, is refused with a box naming the reason, and the editor goes on.
TEST_F(LaneDropTest, AFileThatWouldLandPastTheLastAllowedLayerIsRefusedWithABox) {
    run([this] {
        constexpr std::int32_t kLast = Edit::LayerObjectManager::kMaxLayer;
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", kLast, 0));
        timeline->setScrollPosition(kLast, 0);
        ASSERT_GT(windowY(kLast), lane->controlRect.top);
        ASSERT_LT(windowY(kLast), lane->controlRect.top + lane->controlRect.height);
        const std::size_t stepsBefore = undoSteps();
        drop({writeFile("a.avi", smallAvi(false)), writeFile("b.avi", smallAvi(false))}, 500, kLast);
        ASSERT_EQ(objectsOn(kLast).size(), 2u);
        EXPECT_EQ(objectsOn(kLast)[1]->start, 500);
        EXPECT_LE(scene().getLaneCount(), kLast + 1);
        EXPECT_EQ(undoSteps(), stepsBefore + 1);
        const std::vector<std::wstring> boxes = errorBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(L"invalid layer index."), std::wstring::npos) << System::wideToUtf8(boxes[0]);
        EXPECT_NE(boxes[0].find(L"b.avi"), std::wstring::npos) << System::wideToUtf8(boxes[0]);

        timeline->setScrollPosition(0, 0);
        EXPECT_TRUE(drop({video()}, 10, 0));
        EXPECT_EQ(objectsOn(0).size(), 1u);
    });
}

// A file dropped where its layer is taken up to the last frame a project can hold has no place left: the
// box names that file, the files after it are abandoned and the one dropped before stays.
TEST_F(LaneDropTest, AFileWithNoFrameLeftOnItsLayerIsRefusedWithABoxNamingIt) {
    run([this] {
        constexpr std::int32_t kLast = Edit::IniValueCheck::kMaxFrame;
        scene().frameZoom.zoom = 20;
        const auto full = Edit::EditCommand::createObject(L"図形", 3, kLast - 2000);
        ASSERT_TRUE(full);
        ASSERT_EQ(full->end, kLast);
        timeline->setScrollPosition(0, kLast);
        const int x = lane->controlRect.width - 1;
        ASSERT_GE(lane->frameAtX(x), full->start);
        const std::wstring blocked = writeFile("blocked.avi", smallAvi(false));
        EXPECT_FALSE(drop({video(), blocked, writeFile("later.avi", smallAvi(false))}, x, 2));
        EXPECT_EQ(objectsOn(2).size(), 1u);
        EXPECT_EQ(objectsOn(3).size(), 1u);
        EXPECT_TRUE(objectsOn(4).empty()) << "the files after it are abandoned";
        const std::vector<std::wstring> boxes = errorBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(L"invalid frame number."), std::wstring::npos) << System::wideToUtf8(boxes[0]);
        EXPECT_NE(boxes[0].find(blocked), std::wstring::npos) << System::wideToUtf8(boxes[0]);

        // A handled type's failure is its handler's: the box names the file and the next file goes on.
        const std::wstring note = writeFile("blocked.txt", "x");
        EXPECT_TRUE(drop({note, writeFile("next.avi", smallAvi(false))}, x, 3));
        EXPECT_EQ(objectsOn(3).size(), 1u);
        EXPECT_EQ(objectsOn(4).size(), 1u);
        const std::vector<std::wstring> handled = errorBoxes();
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_NE(handled[0].find(L"invalid frame number."), std::wstring::npos) << System::wideToUtf8(handled[0]);
        EXPECT_NE(handled[0].find(note), std::wstring::npos) << System::wideToUtf8(handled[0]);
    });
}

TEST_F(LaneDropTest, AliasFilesAndHandledFileTypesBecomeObjectsToo) {
    run([this] {
        const std::wstring alias = writeFile(
            "star.object",
            "[Object]\r\nframe=0,29\r\n[Object.0]\r\neffect.name=図形\r\n[Object.1]\r\neffect.name=標準描画\r\n");
        const std::wstring text = writeFile("note.txt", "落とした文字");
        const std::size_t stepsBefore = undoSteps();
        EXPECT_TRUE(drop({alias, text}, 40, 0));
        ASSERT_EQ(objectsOn(0).size(), 1u);
        EXPECT_EQ(firstEffect(*objectsOn(0)[0]), L"図形");
        EXPECT_EQ(objectsOn(0)[0]->start, 40);
        EXPECT_EQ(objectsOn(0)[0]->end, 69);
        ASSERT_EQ(objectsOn(1).size(), 1u);
        EXPECT_EQ(firstEffect(*objectsOn(1)[0]), L"テキスト");
        EXPECT_EQ(objectsOn(1)[0]->start, 40);
        EXPECT_EQ(undoSteps(), stepsBefore + 2);
    });
}

// A text file the text input cannot read (gone, or a folder by that name) leaves nothing behind: one box
// names it and says why, no object, no undo step, the project stays unmodified; the files after it still
// land.
TEST_F(LaneDropTest, ATextFileTheInputCannotReadLeavesNoObjectAndOneBoxNamingIt) {
    run([this] {
        timeline->separateVideoAudio = 1;
        Undo::UndoService& undo = *System::Singleton<Undo::UndoService>::instance();
        const std::filesystem::path folder = dir.path() / "folder.txt";
        std::filesystem::create_directory(folder);
        const std::wstring unreadable = System::utf8ToWide(folder.string());
        const std::wstring missing = writeFile("gone.txt", "x");
        std::filesystem::remove(dir.path() / "gone.txt");
        const std::wstring readFailed = L"ファイルの読み込みに失敗しました\n\n";

        const auto before = scene().getFocusObject();
        ASSERT_EQ(undo.modified, 0);
        drop({unreadable}, 40, 2);
        EXPECT_EQ(objectCount(), 0u);
        EXPECT_EQ(undoSteps(), 0u);
        EXPECT_EQ(undo.modified, 0) << "nothing changed, so nothing is to be saved";
        EXPECT_EQ(scene().getFocusObject(), before);
        EXPECT_EQ(errorBoxes(), std::vector<std::wstring>{readFailed + unreadable + L"\nファイルが見つかりません"});

        // Among other files: the others land, each its own step, and the refused one makes only its box.
        EXPECT_TRUE(drop({video(), missing, writeFile("after.txt", "後の文字")}, 40, 0));
        ASSERT_EQ(objectsOn(0).size(), 1u);
        EXPECT_EQ(firstEffect(*objectsOn(0)[0]), L"動画ファイル");
        EXPECT_TRUE(objectsOn(1).empty()) << "nothing of the refused file";
        ASSERT_EQ(objectsOn(2).size(), 1u);
        EXPECT_EQ(firstEffect(*objectsOn(2)[0]), L"テキスト");
        EXPECT_EQ(objectCount(), 2u);
        EXPECT_EQ(undoSteps(), 2u);
        EXPECT_EQ(errorBoxes(), std::vector<std::wstring>{readFailed + missing + L"\nファイルが見つかりません"});
    });
}

// A several-object alias dropped before another file takes its layers from the drop layer down; the next file
// goes below the lowest of them, not onto the free layer between two of the alias's objects.
TEST_F(LaneDropTest, AFileDroppedAfterASeveralLayerAliasGoesBelowItsLowestLayer) {
    run([this] {
        const std::wstring alias =
            writeFile("pair.object",
                      "[0]\r\nlayer=0\r\nframe=0,29\r\n[0.0]\r\neffect.name=図形\r\n[0.1]\r\neffect.name=標準描画\r\n"
                      "[1]\r\nlayer=2\r\nframe=0,29\r\n[1.0]\r\neffect.name=図形\r\n[1.1]\r\neffect.name=標準描画\r\n");
        const std::wstring text = writeFile("after.txt", "後の文字");
        EXPECT_TRUE(drop({alias, text}, 40, 1));
        EXPECT_TRUE(errorBoxes().empty());
        ASSERT_EQ(objectsOn(1).size(), 1u);
        ASSERT_EQ(objectsOn(3).size(), 1u);
        EXPECT_EQ(firstEffect(*objectsOn(3)[0]), L"図形");
        EXPECT_TRUE(objectsOn(2).empty()) << "the layer between the alias's objects stays free";
        ASSERT_EQ(objectsOn(4).size(), 1u);
        EXPECT_EQ(firstEffect(*objectsOn(4)[0]), L"テキスト");
        EXPECT_EQ(objectsOn(4)[0]->start, 40);
    });
}

// A figure or model file dropped on a layer becomes an object of its input there, which shows that file; with
// sound separation on nothing more is made, as neither has sound.
TEST_F(LaneDropTest, FigureAndModelFilesBecomeObjectsThatShowTheDroppedFile) {
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring effect, item;
    };
    const std::vector<Case> cases = {
        {"leaf.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", L"図形", L"図形の種類"},
        {"tri.obj", "v 0 0 0\nvn 0 0 1\n", L"モデルファイル", L"ファイル"},
    };
    for (const Case& c : cases) {
        run([&, this] {
            timeline->separateVideoAudio = 1;
            const std::wstring path = writeFile(c.name, c.bytes);
            const std::size_t stepsBefore = undoSteps();
            EXPECT_TRUE(drop({path}, 100, 3)) << c.name;
            EXPECT_EQ(objectCount(), 1u) << c.name;
            ASSERT_EQ(objectsOn(3).size(), 1u) << c.name;
            const Edit::Object& object = *objectsOn(3)[0];
            EXPECT_EQ(object.start, 100) << c.name;
            ASSERT_EQ(firstEffect(object), c.effect) << c.name;
            Effect::EffectItem* item = object.effects[0]->findItem(c.item);
            ASSERT_NE(item, nullptr) << c.name;
            const wchar_t* shown = item->getFilePath();
            EXPECT_EQ(std::wstring(shown ? shown : L""), path) << c.name;
            EXPECT_EQ(undoSteps(), stepsBefore + 1) << c.name;
            EXPECT_TRUE(errorBoxes().empty()) << c.name;
        });
    }
}

// A damaged alias file dropped with others makes nothing of itself: its box names it and says what is wrong,
// and the files around it still become objects.
TEST_F(LaneDropTest, ADamagedAliasFileIsNamedInItsBoxAndTheOtherFilesStillLoad) {
    run([this] {
        const std::wstring damaged =
            writeFile("torn.object", "[Object]\r\nframe=0,29\r\n[Object.0]\r\neffect.name=消えた効果\r\n");
        const std::size_t stepsBefore = undoSteps();
        EXPECT_TRUE(drop({video(), damaged, writeFile("note.txt", "後の文字")}, 40, 0));
        EXPECT_EQ(objectsOn(0).size(), 1u);
        EXPECT_TRUE(objectsOn(1).empty()) << "nothing of the damaged file";
        ASSERT_EQ(objectsOn(2).size(), 1u);
        EXPECT_EQ(firstEffect(*objectsOn(2)[0]), L"テキスト");
        EXPECT_EQ(undoSteps(), stepsBefore + 2);
        const std::vector<std::wstring> boxes = errorBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].starts_with(L"エイリアスの読み込みに失敗しました\n\n" + damaged +
                                         L"\n\nnot found effect.\n消えた効果"))
            << System::wideToUtf8(boxes[0]);
    });
}

TEST_F(LaneDropTest, TheDragIsAcceptedByItsFirstFileWithTheTipOfItsKind) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool accepted;
        std::wstring tip;
    };
    const std::vector<Case> cases = {
        {"media first", {"v.avi", "x.unknownext"}, true, L"レイヤーに追加"},
        {"alias first", {"a.object"}, true, L"レイヤーに追加"},
        {"handled type first", {"n.txt"}, true, L"テキストオブジェクト"},
        {"upper-case alias", {"A.OBJECT"}, true, L"レイヤーに追加"},
        {"upper-case handled type", {"N.TXT"}, true, L"テキストオブジェクト"},
        {"unsupported first", {"x.unknownext", "v.avi"}, false, L""},
    };
    run([&, this] {
        for (const Case& c : cases) {
            Window::ToolTips::hide();
            std::vector<std::wstring> paths;
            for (const std::string& name : c.files)
                paths.push_back(writeFile(name, name == "v.avi" ? smallAvi(false) : std::string("x")));
            const auto answer = Testing::dragEnter(mainWindow, urls(paths), windowX(30), windowY(1));
            EXPECT_EQ(answer.copy, c.accepted) << c.name;
            EXPECT_EQ(Window::ToolTips::isVisible(), c.accepted) << c.name;
            if (c.accepted) {
                EXPECT_EQ(Window::ToolTips::text(), c.tip) << c.name;
            }
            Testing::dragLeave(mainWindow);
        }
        EXPECT_EQ(objectCount(), 0u) << "dragging creates nothing";
    });
}

// Under a language, a handled type's tip is the handler's name translated through the Menu table alone:
// "Text object" is also a key of the Message table and must not be translated a second time.
TEST_F(LaneDropTest, UnderALanguageAHandledTypesTipIsItsMenuTranslationOnly) {
    run([&, this] {
        const ::Test::InstalledLanguage language(dir,
                                                 "[Menu]\nテキストオブジェクト=Text object\n[Message]\nText "
                                                 "object=Other text\nレイヤーに追加=Add to layers\n");
        ASSERT_TRUE(language.active());
        const struct {
            const char* file;
            std::wstring tip;
        } cases[] = {{"n.txt", L"Text object"}, {"v.avi", L"Add to layers"}};
        for (const auto& c : cases) {
            Window::ToolTips::hide();
            const std::string name = c.file;
            const std::wstring path = writeFile(name, name == "v.avi" ? smallAvi(false) : std::string("x"));
            EXPECT_TRUE(Testing::dragEnter(mainWindow, urls({path}), windowX(30), windowY(1)).copy) << name;
            EXPECT_TRUE(Window::ToolTips::isVisible()) << name;
            EXPECT_EQ(Window::ToolTips::text(), c.tip) << name;
            Testing::dragLeave(mainWindow);
        }
    });
}

TEST_F(LaneDropTest, SeparateVideoAudioGivesADroppedVideoWithSoundItsAudioObject) {
    struct Case {
        const char* name;
        bool separate, sound;
        std::size_t objects;
    };
    const std::vector<Case> cases = {
        {"on, with sound", true, true, 2},
        {"on, silent video", true, false, 1},
        {"off, with sound", false, true, 1},
    };
    for (const Case& c : cases) {
        run([&, this] {
            timeline->separateVideoAudio = c.separate ? 1 : 0;
            EXPECT_TRUE(drop({writeFile("s.avi", smallAvi(c.sound))}, 20, 3)) << c.name;
            EXPECT_EQ(objectCount(), c.objects) << c.name;
            ASSERT_EQ(objectsOn(3).size(), 1u) << c.name;
            EXPECT_EQ(firstEffect(*objectsOn(3)[0]), L"動画ファイル") << c.name;
            if (c.objects == 2) {
                const auto audio = std::find_if(scene().lanes.begin() + 4, scene().lanes.end(),
                                                [](const auto& l) { return !l->objects.empty(); });
                ASSERT_NE(audio, scene().lanes.end()) << c.name;
                // A copy of the video that plays its sound.
                const Edit::Object& sound = *(*audio)->objects[0];
                ASSERT_FALSE(sound.effects.empty()) << c.name;
                EXPECT_EQ(std::wstring(sound.effects.back()->name), L"音声再生") << c.name;
                EXPECT_EQ(sound.start, 20) << c.name;
            }
        });
    }
}

// A video with sound dropped on the last layer has no layer below it for its sound: it lands and keeps its
// sound, the separation is refused with a box naming the file, and the editor goes on.
TEST_F(LaneDropTest, AVideoDroppedOnTheLastLayerKeepsItsSoundWhenItCannotBeSeparated) {
    run([this] {
        constexpr std::int32_t kLast = Edit::LayerObjectManager::kMaxLayer;
        timeline->separateVideoAudio = 1;
        ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", kLast, 5000));  // opens the lanes to scroll to
        timeline->setScrollPosition(kLast, 0);
        const std::size_t stepsBefore = undoSteps();
        const std::wstring movie = writeFile("last.avi", smallAvi(true));
        drop({movie}, 20, kLast);
        ASSERT_EQ(objectsOn(kLast).size(), 2u);
        EXPECT_EQ(objectCount(), 2u);
        EXPECT_EQ(firstEffect(*objectsOn(kLast)[0]), L"動画ファイル");
        EXPECT_EQ(std::wstring(objectsOn(kLast)[0]->effects.back()->name), L"映像再生");
        EXPECT_EQ(undoSteps(), stepsBefore + 1) << "the drop alone";
        const std::vector<std::wstring> boxes = errorBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(L"invalid layer index."), std::wstring::npos) << System::wideToUtf8(boxes[0]);
        EXPECT_NE(boxes[0].find(L"last.avi"), std::wstring::npos) << System::wideToUtf8(boxes[0]);

        // The lane menu offers the split on that video and refuses it the same way.
        bool offered = false;
        Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& items) -> std::uint32_t {
            const Platform::Ui::MenuItem* item = LaneTest::findItem(items, {L"音声を分離"});
            offered = item != nullptr;
            return item ? item->id : 0;
        });
        int x = windowX(25), y = windowY(kLast);
        Platform::Ui::clientToScreen(mainWindow, x, y);
        Platform::Ui::sendMessage(mainWindow, Platform::Ui::Message::ContextMenu, 0, Platform::Ui::packPoint(x, y));
        EXPECT_TRUE(offered);
        const std::vector<std::wstring> menuBoxes = errorBoxes();
        ASSERT_EQ(menuBoxes.size(), 1u);
        EXPECT_NE(menuBoxes[0].find(L"invalid layer index."), std::wstring::npos) << System::wideToUtf8(menuBoxes[0]);
        EXPECT_EQ(objectCount(), 2u);
        EXPECT_EQ(std::wstring(objectsOn(kLast)[0]->effects.back()->name), L"映像再生");
        EXPECT_EQ(undoSteps(), stepsBefore + 1);
    });
}

// Several files dropped with sound separation on: each video's sound takes the layer below it, so the next
// file goes below that sound, never onto it; every file lands at the drop frame on a free layer of its own,
// and a file and its sound are undone together.
TEST_F(LaneDropTest, SeveralDroppedVideosWithSoundEachKeepTheirSoundOnTheLayerBelow) {
    run([this] {
        timeline->separateVideoAudio = 1;
        const std::vector<std::wstring> files = {writeFile("first.avi", smallAvi(true)),
                                                 writeFile("second.avi", smallAvi(true)),
                                                 writeFile("picture.bmp", Fixture::bmp(4, 4, 24))};
        const std::size_t stepsBefore = undoSteps();
        EXPECT_TRUE(drop(files, 100, 2));
        EXPECT_TRUE(errorBoxes().empty());
        struct Expected {
            std::int32_t layer;
            const wchar_t* input;
            const wchar_t* output;
            const wchar_t* file;
        };
        const std::vector<Expected> expected = {
            {2, L"動画ファイル", L"標準描画", L"first.avi"},   {3, L"動画ファイル", L"音声再生", L"first.avi"},
            {4, L"動画ファイル", L"標準描画", L"second.avi"},  {5, L"動画ファイル", L"音声再生", L"second.avi"},
            {6, L"画像ファイル", L"標準描画", L"picture.bmp"},
        };
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.layer);
            ASSERT_EQ(objectsOn(e.layer).size(), 1u);
            const Edit::Object& object = *objectsOn(e.layer).front();
            EXPECT_EQ(object.start, 100);
            EXPECT_EQ(firstEffect(object), e.input);
            EXPECT_EQ(std::wstring(object.effects.back()->name), e.output);
            Effect::EffectItem* file = object.effects.front()->findItem(L"ファイル");
            ASSERT_NE(file, nullptr);
            const wchar_t* path = file->getFilePath();
            EXPECT_TRUE(std::wstring(path ? path : L"").ends_with(e.file));
        }
        EXPECT_EQ(objectCount(), expected.size());
        // One step for each file, its sound with it; Ctrl+Z as the user presses it.
        EXPECT_EQ(undoSteps(), stepsBefore + files.size());
        const auto press = [this](int modifiers) {
            Testing::sendKeyEvent(mainWindow, true, 'Z', modifiers, L"", false);
            Platform::Ui::processPendingMessages();
            Testing::sendKeyEvent(mainWindow, false, 'Z', modifiers, L"", false);
            Platform::Ui::processPendingMessages();
            Testing::clearKeyState();
        };
        const auto undo = [&] { press(Testing::ControlModifier); };
        undo();
        EXPECT_TRUE(objectsOn(6).empty());
        EXPECT_EQ(objectCount(), 4u);
        undo();
        EXPECT_TRUE(objectsOn(4).empty());
        EXPECT_TRUE(objectsOn(5).empty()) << "the sound goes with its video";
        EXPECT_EQ(std::wstring(objectsOn(2).front()->effects.back()->name), L"標準描画");
        EXPECT_EQ(objectCount(), 2u);
        // Ctrl+Shift+Z brings the video and its sound back together.
        press(Testing::ControlModifier | Testing::ShiftModifier);
        ASSERT_EQ(objectsOn(4).size(), 1u);
        ASSERT_EQ(objectsOn(5).size(), 1u);
        EXPECT_EQ(std::wstring(objectsOn(4).front()->effects.back()->name), L"標準描画");
        EXPECT_EQ(std::wstring(objectsOn(5).front()->effects.back()->name), L"音声再生");
        EXPECT_EQ(objectCount(), 4u);
    });
}

TEST_F(LaneDropTest, ASelectedVideoIsNotTheOneWhoseSoundADropSeparates) {
    run([this] {
        EXPECT_TRUE(drop({writeFile("selected.avi", smallAvi(true))}, 0, 0));
        ASSERT_EQ(objectsOn(0).size(), 1u);
        edit->selectObject(objectsOn(0)[0], true);
        timeline->separateVideoAudio = 1;
        EXPECT_TRUE(drop({writeFile("new.avi", smallAvi(true))}, 0, 6));
        EXPECT_EQ(objectCount(), 3u);
        // The new video's sound goes below it; the selected video keeps its own.
        EXPECT_EQ(objectsOn(1).size(), 0u);
        ASSERT_EQ(objectsOn(7).size(), 1u);
        EXPECT_EQ(std::wstring(objectsOn(7)[0]->effects.back()->name), L"音声再生");
    });
}

TEST_F(LaneDropTest, AdjustSceneByDropFileFitsAnEmptySceneToTheOneVideoDropped) {
    struct Case {
        const char* name;
        bool option;
        int files;
        bool objectFirst;
        bool adjusted;
    };
    const std::vector<Case> cases = {
        {"one video, empty scene", true, 1, false, true},
        {"option off", false, 1, false, false},
        {"two videos", true, 2, false, false},
        {"scene holds an object", true, 1, true, false},
    };
    for (const Case& c : cases) {
        run([&, this] {
            edit->options().adjustSceneByDropFile = c.option ? 1 : 0;
            if (c.objectFirst) {
                ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 8, 0));
            }
            scene().videoRate = 60;
            scene().width = 1280;
            std::vector<std::wstring> files;
            for (int i = 0; i < c.files; ++i)
                files.push_back(writeFile("v" + std::to_string(i) + ".avi", smallAvi(true)));
            EXPECT_TRUE(drop(files, 0, 0)) << c.name;
            EXPECT_EQ(scene().videoRate == 30 && scene().videoScale == 1, c.adjusted) << c.name;
            EXPECT_EQ(scene().width != 1280, c.adjusted) << c.name;
            EXPECT_EQ(scene().audioRate == 8000, c.adjusted) << c.name;
            ASSERT_FALSE(objectsOn(0).empty()) << c.name;
        });
    }
}

// A file's header may claim any rate; the scene takes only one it can be saved and loaded back with
// (0.001 to 1000 frames a second), and keeps its own otherwise.
TEST_F(LaneDropTest, AdjustSceneByDropFileKeepsTheSceneRateForARateNoSceneCanHave) {
    struct Case {
        const char* name;
        std::uint32_t rate, scale;
        std::int32_t sceneRate, sceneScale;
    };
    const std::vector<Case> cases = {
        {"5000 frames a second", 5000, 1, 60, 1},
        {"one frame in 100000 s", 1, 100000, 60, 1},
        {"1000 frames a second, the highest", 1000, 1, 1000, 1},
    };
    for (const Case& c : cases) {
        run([&, this] {
            edit->options().adjustSceneByDropFile = 1;
            scene().videoRate = 60;
            scene().videoScale = 1;
            scene().width = 1280;
            Fixture::AviStreams s;
            s.videoFormat = Fixture::bitmapHeader(64, 48, 32, 0);
            s.rate = c.rate;
            s.scale = c.scale;
            for (int i = 0; i < 3; ++i) s.frames.push_back(std::string(64 * 48 * 4, '\0'));
            EXPECT_TRUE(drop({writeFile("odd.avi", Fixture::avi(s, Fixture::AviIndex::RelativeIdx1))}, 0, 0)) << c.name;
            EXPECT_EQ(scene().videoRate, c.sceneRate) << c.name;
            EXPECT_EQ(scene().videoScale, c.sceneScale) << c.name;
            // The size still follows the file.
            EXPECT_EQ(scene().width, 64) << c.name;
            EXPECT_EQ(scene().height, 48) << c.name;
            ASSERT_FALSE(objectsOn(0).empty()) << c.name;
        });
    }
}

TEST_F(LaneDropTest, LeavingTheLaneEndsTheDragWithoutAnObject) {
    run([this] {
        const std::vector<std::wstring> list = urls({video()});
        EXPECT_TRUE(Testing::dragEnter(mainWindow, list, windowX(10), windowY(0)).copy);
        EXPECT_TRUE(Testing::dragMove(mainWindow, list, windowX(60), windowY(2)).copy);
        Testing::dragLeave(mainWindow);
        EXPECT_FALSE(Window::ToolTips::isVisible());
        EXPECT_EQ(objectCount(), 0u);
        EXPECT_EQ(undoSteps(), 0u);
    });
}

// With snapping on, the drop frame is drawn to the cursor frame only from within the snap reach
// (80000 / zoom + 1 frames: 9 at one pixel per frame).
TEST_F(LaneDropTest, WithSnappingADropNearTheCursorStartsAtTheCursorFrame) {
    struct Case {
        int laneX;
        std::int32_t start;
    };
    const std::vector<Case> cases = {{205, 200}, {192, 200}, {208, 200}, {209, 209}, {215, 215}};
    for (const Case& c : cases) {
        run([&, this] {
            edit->options().layerObjectMoveSnap = 1;
            // The scene must reach past the cursor; the object's own points lie out of reach.
            ASSERT_TRUE(Edit::EditCommand::createObject(L"図形", 8, 300));
            edit->setCurrentFrame(200);
            ASSERT_EQ(scene().getCursorFrame(), 200);
            EXPECT_TRUE(drop({video()}, c.laneX, 2)) << c.laneX;
            ASSERT_EQ(objectsOn(2).size(), 1u) << c.laneX;
            EXPECT_EQ(objectsOn(2)[0]->start, c.start) << c.laneX;
        });
    }
}

// A drop snaps as the context menu does, not as a drag: a selected object's points attract it too, and so
// does the tempo grid. The marker drawn while dragging stands where the object then starts.
TEST_F(LaneDropTest, ADropSnapsToSelectedObjectsAndTheGridWhereItsMarkerStood) {
    struct Case {
        const char* name;
        bool select, grid;
        int laneX;
        std::int32_t start;
    };
    // The object on layer 8 covers 300 to 380, so its end + 1 is frame 381; at 30 fps and 120 BPM a beat
    // line falls every 15 frames (375, 390). The reach is 9 frames at one pixel per frame.
    const std::vector<Case> cases = {
        {"selected object's end", true, false, 386, 381},
        {"unselected object's end", false, false, 386, 381},
        {"beat line", false, true, 392, 390},
        {"beat line nearer than the end", true, true, 376, 375},
        {"just out of reach", true, false, 390, 390},
    };
    for (const Case& c : cases) {
        run([&, this] {
            edit->options().layerObjectMoveSnap = 1;
            scene().videoRate = 30;
            scene().videoScale = 1;
            scene().tempoBpm = 120.0f;
            scene().tempoBeat = 4;
            timeline->tempoGrid = c.grid ? 1 : 0;
            const auto object = Edit::EditCommand::createObject(L"図形", 8, 300);
            ASSERT_TRUE(object) << c.name;
            ASSERT_EQ(object->end, 380) << c.name;
            if (c.select) {
                edit->selectObject(object, false);
            }
            const std::vector<std::wstring> list = urls({video()});
            ASSERT_TRUE(Testing::dragEnter(mainWindow, list, windowX(c.laneX), windowY(2)).copy) << c.name;
            EXPECT_TRUE(lane->overlayActive && lane->overlayIsDrop) << c.name;
            EXPECT_EQ(lane->overlayDropFrame, c.start) << c.name;
            EXPECT_TRUE(Testing::dragDrop(mainWindow, list, windowX(c.laneX), windowY(2)).accepted) << c.name;
            ASSERT_EQ(objectsOn(2).size(), 1u) << c.name;
            EXPECT_EQ(objectsOn(2)[0]->start, c.start) << c.name;
        });
    }
}

// A media drag draws the marker and puts the tip below the pointer, clear of its shape; a handled type
// shows its tip without a marker; leaving takes both away.
TEST_F(LaneDropTest, TheDragMarksTheFrameAndTipsBelowThePointerUntilItLeaves) {
    run([this] {
        const std::vector<std::wstring> media = urls({video()});
        EXPECT_TRUE(Testing::dragEnter(mainWindow, media, windowX(30), windowY(1)).copy);
        EXPECT_TRUE(lane->overlayActive);
        EXPECT_EQ(lane->overlayDropFrame, 30);
        // The marker follows the pointer, and the tip with it.
        EXPECT_TRUE(Testing::dragMove(mainWindow, media, windowX(70), windowY(3)).copy);
        EXPECT_TRUE(lane->overlayActive);
        EXPECT_EQ(lane->overlayDropFrame, 70);
        int x = windowX(70), y = windowY(3);
        ASSERT_TRUE(Platform::Ui::clientToScreen(mainWindow, x, y));
        const Platform::Ui::Rect tip = Platform::Ui::toolTipWindowRect();
        EXPECT_EQ(tip.x, x);
        EXPECT_EQ(tip.y, y + Platform::Ui::cursorHeight());
        EXPECT_GT(Platform::Ui::cursorHeight(), 0);
        Testing::dragLeave(mainWindow);
        EXPECT_FALSE(lane->overlayActive);
        EXPECT_FALSE(Window::ToolTips::isVisible());

        // A handled type's tip is its handler's name, through the menu table while a language is active.
        Translate::TranslateService* translate = System::Singleton<Translate::TranslateService>::instance();
        ASSERT_NE(translate, nullptr);
        translate->menuTable[L"テキストオブジェクト"] = L"Text object";
        Translate::translationActive = true;
        const bool taken =
            Testing::dragEnter(mainWindow, urls({writeFile("n.txt", "x")}), windowX(30), windowY(1)).copy;
        Translate::translationActive = false;
        EXPECT_TRUE(taken);
        EXPECT_EQ(Window::ToolTips::text(), L"Text object");
        EXPECT_FALSE(lane->overlayActive);
        Testing::dragLeave(mainWindow);
    });
}

// While a modal dialog runs, files dragged over the lane show no effect and dropping them makes nothing;
// once it is closed the same drag is taken.
TEST_F(LaneDropTest, ADragWhileADialogIsOpenShowsNoEffectAndDropsNothing) {
    run([this] {
        const std::vector<std::wstring> list = urls({video()});
        Testing::DragAnswer entered, dropped;
        bool tip = true, marker = true;
        Platform::Ui::Testing::scriptDialogAnswer([&](Platform::Ui::ControlHandle) {
            entered = Testing::dragEnter(mainWindow, list, windowX(30), windowY(1));
            tip = Window::ToolTips::isVisible();
            marker = lane->overlayActive;
            dropped = Testing::dragDrop(mainWindow, list, windowX(30), windowY(1));
            Platform::Ui::Testing::pressKey(Platform::Ui::VirtualKey::Escape);
        });
        timeline->showGridTempDialog();
        EXPECT_EQ(Platform::Ui::Testing::takeDialogs(), std::vector<std::wstring>{L"グリッド(BPM)の設定"});
        EXPECT_FALSE(entered.copy);
        EXPECT_FALSE(dropped.accepted);
        EXPECT_FALSE(tip);
        EXPECT_FALSE(marker);
        EXPECT_EQ(objectCount(), 0u);

        EXPECT_TRUE(drop({video()}, 30, 1));
        EXPECT_EQ(objectsOn(1).size(), 1u);
    });
}

// A file manager forcing a move (Shift held) allows no copy: the lane is offered for nothing and the drop
// makes no object, so the file manager never deletes a file the timeline goes on to read.
TEST_F(LaneDropTest, AMoveOnlyDragOverTheLaneIsOfferedNothingAndDropsNothing) {
    run([this] {
        const std::vector<std::wstring> list = urls({video()});
        const Testing::DragAnswer entered =
            Testing::dragEnter(mainWindow, list, windowX(30), windowY(1), Testing::SourceMove);
        EXPECT_FALSE(entered.copy);
        EXPECT_FALSE(entered.other);
        const Testing::DragAnswer dropped =
            Testing::dragDrop(mainWindow, list, windowX(30), windowY(1), Testing::SourceMove);
        EXPECT_FALSE(dropped.accepted);
        EXPECT_FALSE(dropped.other);
        EXPECT_FALSE(lane->overlayActive) << "the hover ended";
        EXPECT_FALSE(Window::ToolTips::isVisible());
        EXPECT_EQ(objectCount(), 0u);
        EXPECT_EQ(undoSteps(), 0u);

        // Allowing a copy besides, the same drag is taken as a copy.
        EXPECT_TRUE(
            Testing::dragEnter(mainWindow, list, windowX(30), windowY(1), Testing::SourceCopy | Testing::SourceMove)
                .copy);
        const Testing::DragAnswer copied =
            Testing::dragDrop(mainWindow, list, windowX(30), windowY(1), Testing::SourceCopy | Testing::SourceMove);
        EXPECT_TRUE(copied.copy);
        EXPECT_FALSE(copied.other);
        EXPECT_EQ(objectsOn(1).size(), 1u);
    });
}

// A drag that leaves the main window for the floating timeline ends in the first and starts afresh in
// the second, whose own drop target brings the files to the lane there.
TEST_F(LaneDropTest, TheFloatingTimelineTakesADragThatLeftTheMainWindow) {
    run([this] {
        const std::vector<std::wstring> list = urls({video()});
        EXPECT_TRUE(Testing::dragEnter(mainWindow, list, windowX(30), windowY(1)).copy);
        EXPECT_TRUE(lane->overlayActive);
        Testing::dragLeave(mainWindow);
        EXPECT_FALSE(lane->overlayActive);

        // Floating remakes the panel: the fixture's pointers follow the new one.
        timeline->setFloating(true);
        timeline = System::Singleton<Component::EditComponent>::instance();
        ASSERT_NE(timeline, nullptr);
        lane = timeline->getLane();
        ASSERT_NE(timeline->floatingWindow(), nullptr);
        const Platform::Ui::WindowHandle floating = timeline->floatingWindow()->window();
        ASSERT_NE(floating, mainWindow);
        Platform::Ui::processPendingMessages();
        EXPECT_TRUE(Testing::dragEnter(floating, list, windowX(40), windowY(2)).copy);
        EXPECT_EQ(Window::ToolTips::text(), L"レイヤーに追加");
        EXPECT_TRUE(Testing::dragDrop(floating, list, windowX(40), windowY(2)).accepted);
        ASSERT_EQ(objectsOn(2).size(), 1u);
        EXPECT_EQ(objectsOn(2)[0]->start, 40);
        EXPECT_EQ(objectCount(), 1u);
        timeline->setFloating(false);
        timeline = System::Singleton<Component::EditComponent>::instance();
        lane = timeline ? timeline->getLane() : nullptr;
    });
}

}  // namespace
