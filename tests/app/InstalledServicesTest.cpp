// What the services of the program's own table install for each other: the drawing and menu services, the
// cache reading through the input service, the figure list, dropped files, the preset colours of texts, the
// edit side's quit and dialog hooks, the input dispatcher and shortcuts, and the main window's panels,
// commands, drops, separators and footer.
#include <chrono>
#include <cmath>
#include <future>

#include "ProgramFixture.h"
#include "component/TimelineOnly.h"
#include "component/preview/ScenePreviewComponent.h"
#include "platform/imaging/ImageCodec.h"
#include "plugin/AviFixture.h"
#include "window/ModalDisabler.h"
#include "window/WindowGroupTab.h"

namespace {

namespace fs = std::filesystem;
using namespace AppTest;

TEST_F(ProgramLifecycleTest, InstalledServicesDrawSvgDocumentsIntoTextures) {
    bool serviceUp = false, drawn = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        serviceUp = Media::Direct2DService::instance() != nullptr;
        const fs::path file = dir.path() / "icon.svg";
        std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg'><rect width='4' height='4' fill='red'/></svg>";
        const auto buffer =
            Media::SvgDocument::renderToBuffer(System::utf8ToWide(file.string()), 4, 4, {0, 1, 0, 1}, 0);
        drawn = buffer && !buffer->empty();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(serviceUp);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_FALSE(Media::Direct2DService::instance());
}

TEST_F(ProgramLifecycleTest, InstalledMenuDisplayShowsPopupMenusAndRunsTheChoice) {
    std::vector<std::string> order;
    std::size_t shownMenus = 0;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Platform::Ui::Testing::takePopupMenus();
        Window::PopupMenu menu;
        const auto item = menu.insertItem(L"分割", [&] { order.push_back("command"); });
        Platform::Ui::Testing::scriptPopupMenuChoice([&](const Platform::Ui::MenuItems& shown) {
            order.push_back("shown");
            return shown.size() == 1 ? shown[0].id : 0u;
        });
        EXPECT_EQ(menu.show([&] { order.push_back("closed"); }), item.id);
        shownMenus = Platform::Ui::Testing::takePopupMenus().size();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "closed", "command"}));
    EXPECT_EQ(shownMenus, 1u);
}

// A mono 16-bit WAV file of 8000 samples at 8000 Hz, sample n = 4 n.
void writeRampWave(const fs::path& path) {
    std::string data;
    for (std::uint32_t n = 0; n < 8000; ++n) Fixture::put16(data, 4 * n);
    std::ofstream(path, std::ios::binary) << Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), data);
}

TEST_F(ProgramLifecycleTest, TheCacheServiceReadsFilesThroughTheInputService) {
    bool serviceUp = false, refreshHook = false;
    bool sceneImageAfterSwitch = true, fileBlockAfterSwitch = false, fileBlockAfterRefresh = true;
    bool openFileAfterSwitch = false, openFileAfterRefresh = true;
    bool renderHooks = false, sceneImageAfterWorkerDrop = true, fileImageAfterWorkerDrop = false;
    std::size_t modelMeshes = 0;
    std::vector<float> forward, backward;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Cache::CacheService* caches = Cache::CacheService::instance();
        serviceUp = caches != nullptr && Cache::scratchSlot(0) != nullptr;
        refreshHook = static_cast<bool>(Edit::ViewCommandHooks::instance().clearCaches);
        if (!caches) throw ::Test::EndProgram();
        const fs::path file = dir.path() / "ramp.wav";
        writeRampWave(file);
        const std::wstring path = System::utf8ToWide(file.string());
        const auto read = [&](double speed) {
            std::vector<float> values;
            if (const auto out = caches->audio.readAudio(path, 0, {10, 8000}, 4, 0.0, speed)) {
                for (std::uint32_t i = 0; i < out->samples; ++i) values.push_back(out->getChannel(1)[i] * 32768.0f);
            }
            return values;
        };
        forward = read(1.0);
        backward = read(-1.0);
        // Models come through the OBJ reader the program hands the model cache.
        const fs::path obj = dir.path() / "tri.obj";
        std::ofstream(obj) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";
        const auto model = caches->model.get(System::utf8ToWide(obj.string()));
        modelMeshes = model ? model->meshes.size() : 0;

        // The edit service's scene switch drops scene images and keeps file blocks; the refresh command
        // drops everything.
        caches->image.store.complete({L"*1", 0}, std::make_shared<Media::ImageBuffer>(), 1);
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            edit->switchScene(1, false);
        }
        sceneImageAfterSwitch = caches->image.store.isHeld({L"*1", 0});
        fileBlockAfterSwitch = caches->audio.store.isHeld({path, 0});
        // The input service keeps the wave open for further reads until the refresh command lets it go.
        const std::weak_ptr<Plugin::InputFile> openFile = Plugin::InputService::instance()->getInputFile(path, 2);
        openFileAfterSwitch = !openFile.expired();
        // The video worker drops scene images through the hook the program gives it; file images stay.
        caches->image.store.complete({L"*1", 0}, std::make_shared<Media::ImageBuffer>(), 1);
        caches->image.store.complete({path, 0}, std::make_shared<Media::ImageBuffer>(), 1);
        Render::RenderVideoWorker& video = System::Singleton<Render::RenderService>::instance()->video();
        renderHooks = video.removeSceneImages && video.rollVramUploadCounters;
        if (video.removeSceneImages) video.removeSceneImages();
        sceneImageAfterWorkerDrop = caches->image.store.isHeld({L"*1", 0});
        fileImageAfterWorkerDrop = caches->image.store.isHeld({path, 0});
        edit->refreshAll();
        fileBlockAfterRefresh = caches->audio.store.isHeld({path, 0});
        openFileAfterRefresh = !openFile.expired();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(serviceUp);
    EXPECT_TRUE(refreshHook);
    EXPECT_FALSE(sceneImageAfterSwitch);
    EXPECT_TRUE(fileBlockAfterSwitch);
    EXPECT_TRUE(renderHooks);
    EXPECT_EQ(modelMeshes, 1u);
    EXPECT_FALSE(sceneImageAfterWorkerDrop);
    EXPECT_TRUE(fileImageAfterWorkerDrop);
    EXPECT_FALSE(fileBlockAfterRefresh);
    EXPECT_TRUE(openFileAfterSwitch);
    EXPECT_FALSE(openFileAfterRefresh);
    // Each cache wrote its size back into the one section.
    const std::string ini = savedIni();
    for (const char* key :
         {"ImageCacheSize=768", "AudioCacheSize=64", "ModelCacheSize=64", "WaveformCacheSize=64", "VramCacheSize=384"})
        EXPECT_NE(ini.find(key), std::string::npos) << key;
    EXPECT_NE(ini.find("[Cache]"), std::string::npos);
    EXPECT_EQ(forward, (std::vector<float>{40, 44, 48, 52}));
    EXPECT_EQ(backward, (std::vector<float>{52, 48, 44, 40}));
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_FALSE(Cache::CacheService::instance());
    EXPECT_FALSE(Cache::scratchSlot(0));
}

// A scene frame reserved in the installed image cache keeps the object that draws it waiting through a
// completion that brings no image, and the image that follows reaches it.
TEST_F(ProgramLifecycleTest, AReservedSceneFrameWaitsPastAnEmptyCompletionForItsImage) {
    bool reserved = false, pendingAfterEmpty = false, waitedPastEmpty = false, delivered = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Cache::CacheService* caches = Cache::CacheService::instance();
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        if (!caches || !edit) throw ::Test::EndProgram();
        {
            Edit::UpdateSection section = edit->beginUpdateSection();
            edit->project.findOrCreateScene(1);
        }
        const Cache::ImageCacheKey key{Cache::getSceneCacheName(1), 0};
        auto& store = caches->image.store;
        reserved = !store.get(key, {}, true) && store.isPending(key);
        auto waiter = std::async(std::launch::async, [caches] { return caches->image.getMovieFrame(L"*1", 0, 0.0); });
        store.complete(key, nullptr, 0);
        pendingAfterEmpty = store.isPending(key);
        waitedPastEmpty = waiter.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
        const auto image = Media::ImageBuffer::makeShared(Media::ImageFormat::kRGBA, 1, 1);
        store.complete(key, image, Cache::ImageCache::chargedBytes(*image));
        if (waiter.wait_for(std::chrono::seconds(20)) == std::future_status::ready) delivered = waiter.get() == image;
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(reserved);
    EXPECT_TRUE(pendingAfterEmpty);
    EXPECT_TRUE(waitedPastEmpty);
    EXPECT_TRUE(delivered);
}

// Uncompressed BMP and TGA pictures reach the image cache through the installed readers with their top row
// first, whichever order the file stores its rows in; a run-length TGA gives no picture.
TEST_F(ProgramLifecycleTest, TheImageCacheReadsUncompressedBmpAndTgaPicturesTopRowFirst) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t width, height, format;
        bool bottomUp;     // the first stored row is the bottom one
        std::uint8_t red;  // the fixture's third byte of every pixel
        std::uint8_t fourth;
    };
    const Case cases[] = {
        {"up.tga", Fixture::tga(3, 4, 24, 0x00), 3, 4, 88, true, 9, 0},
        {"down.tga", Fixture::tga(3, 4, 24, 0x20), 3, 4, 88, false, 9, 0},
        {"named.tga", Fixture::tga(3, 4, 32, 0x28, 20), 3, 4, 87, false, 9, 0x40},
        {"plain.bmp", Fixture::bmp(5, 3, 24), 5, 3, 88, false, 7, 0},
        {"flipped.bmp", Fixture::bmp(5, -3, 32), 5, 3, 87, false, 7, 0x80},
    };
    std::vector<std::string> failures;
    bool rleRefused = false;
    Probe::begin = [&, this] {
        Cache::CacheService* caches = Cache::CacheService::instance();
        if (!caches) throw ::Test::EndProgram();
        for (const Case& c : cases) {
            const fs::path file = dir.path() / c.name;
            std::ofstream(file, std::ios::binary) << c.bytes;
            const auto image = caches->image.getImageFile(System::utf8ToWide(file.string()));
            if (!image) {
                failures.push_back(std::string(c.name) + ": no image");
                continue;
            }
            if (image->width != c.width || image->height != c.height || image->format != c.format) {
                failures.push_back(std::string(c.name) + ": size or format");
                continue;
            }
            for (std::uint32_t y = 0; y < c.height; ++y)
                for (std::uint32_t x = 0; x < c.width; ++x) {
                    const std::uint8_t* p = image->row(y) + x * 4;
                    // The TGA fixture numbers its stored rows; the BMP one numbers the picture's rows.
                    const bool tga = std::string(c.name).ends_with(".tga");
                    const std::uint32_t row = tga && c.bottomUp ? c.height - 1 - y : y;
                    if (p[0] != x || p[1] != row || p[2] != c.red || p[3] != c.fourth)
                        failures.push_back(std::string(c.name) + ": pixel " + std::to_string(x) + "," +
                                           std::to_string(y));
                }
        }
        const fs::path rle = dir.path() / "packed.tga";
        std::ofstream(rle, std::ios::binary) << Fixture::tga(2, 2, 24, 0, 0, 10);
        rleRefused = !caches->image.getImageFile(System::utf8ToWide(rle.string()));
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_TRUE(rleRefused);
}

// A file dropped or chosen for a new object becomes the input that the installed readers find in it: a
// movie of more than one frame, a single picture, or sound (a picture that comes with sound too); a file
// that no reader claims or that its reader cannot open becomes none.
TEST_F(ProgramLifecycleTest, TheRegistryNamesTheInputOfAFileAsTheInstalledReadersOpenIt) {
    const auto movie = [](std::size_t frames, bool sound) {
        Fixture::AviStreams streams;
        streams.videoFormat = Fixture::bitmapHeader(2, 2, 32, 0);
        for (std::size_t i = 0; i < frames; ++i) streams.frames.push_back(std::string(16, '\x40'));
        if (sound) Fixture::addSilentSecond(streams);
        return Fixture::avi(streams, Fixture::AviIndex::RelativeIdx1);
    };
    const std::uint32_t pixels[4] = {0xff0000ffu, 0xff00ff00u, 0xffff0000u, 0xffffffffu};
    const std::vector<std::uint8_t> png = Platform::Imaging::encodePng(reinterpret_cast<const std::uint8_t*>(pixels), 2,
                                                                       2, 8, Platform::Imaging::PixelLayout::Bgrx);
    const struct {
        const char* file;
        std::string bytes;
        std::wstring input;
        bool media;
    } cases[] = {
        {"clip.avi", movie(3, false), L"動画ファイル", true},
        {"talk.avi", movie(3, true), L"動画ファイル", true},
        {"still.avi", movie(1, false), L"画像ファイル", true},
        {"cover.avi", movie(1, true), L"音声ファイル", true},
        {"tone.wav", Fixture::wave(Fixture::waveFormat(1, 1, 8000, 16), std::string(16000, '\0')), L"音声ファイル",
         true},
        {"sky.png", std::string(png.begin(), png.end()), L"画像ファイル", true},
        {"torn.png", "\x89PNG\r\n", L"", true},
        {"note.txt", "文字", L"", false},
    };
    std::vector<std::wstring> inputs;
    std::vector<bool> media;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Effect::EffectService* registry = Effect::EffectService::instance();
        ASSERT_NE(registry, nullptr);
        for (const auto& c : cases) {
            const fs::path path = dir.path() / c.file;
            std::ofstream(path, std::ios::binary) << c.bytes;
            inputs.push_back(registry->getInputEffectName(System::utf8ToWide(path.string())));
            media.push_back(registry->isMediaFile(System::utf8ToWide(path.string())));
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_EQ(inputs.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(inputs[i], cases[i].input) << cases[i].file;
        EXPECT_EQ(media[i], cases[i].media) << cases[i].file;
    }
    EXPECT_TRUE(everyServiceReleased());
}

TEST_F(ProgramLifecycleTest, InstalledResourcesGiveTheFigureItemsTheirFigureList) {
    fs::create_directories(dir.path() / "figure");
    std::ofstream(dir.path() / "figure" / "leaf.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    System::FileName::setVariable(L"%Figure%", (dir.path() / "figure").wstring());
    std::vector<std::wstring> names;
    bool resourcesUp = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        resourcesUp = Resource::ResourceService::instance() != nullptr;
        const auto list = Effect::EffectItemSources::current().figureList();
        if (list)
            for (std::int32_t v = 0; list->containsValue(v); ++v) names.push_back(list->nameOf(v));
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(resourcesUp);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型",
                                                L"ハート", L"leaf"}));
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_FALSE(Resource::ResourceService::instance());
}

// The lens blur's window shapes are the figures of the installed resources, the figure folder's SVG files
// after the built-in ones, with 円 chosen: the effect is made after the resources have read the folder.
TEST_F(ProgramLifecycleTest, TheLensBlurOffersTheInstalledFiguresAsItsWindowShapes) {
    fs::create_directories(dir.path() / "figure");
    std::ofstream(dir.path() / "figure" / "leaf.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    System::FileName::setVariable(L"%Figure%", (dir.path() / "figure").wstring());
    std::vector<std::wstring> names;
    std::wstring chosen;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Effect::EffectService* registry = Effect::EffectService::instance();
        if (!registry) throw ::Test::EndProgram();
        const std::shared_ptr<Effect::EffectBase> lens = registry->createEffect(L"レンズブラー");
        if (!lens) throw ::Test::EndProgram();
        for (Effect::EffectItem* item : lens->items) {
            if (item->name != L"形状") continue;
            const auto& shape = static_cast<const Effect::EffectItemSelect&>(*item);
            chosen = shape.list->nameOf(shape.value);
            for (std::int32_t v = 0; shape.list->containsValue(v); ++v) names.push_back(shape.list->nameOf(v));
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"背景", L"円", L"四角形", L"三角形", L"五角形", L"六角形", L"星型",
                                                L"ハート", L"leaf"}));
    EXPECT_EQ(chosen, L"円");
    EXPECT_TRUE(everyServiceReleased());
}

TEST_F(ProgramLifecycleTest, TextSvgAndObjFilesDroppedOnALayerBecomeObjectsOfTheirInputs) {
    struct Drop {
        std::string file, bytes;
        const wchar_t* handler;
        std::wstring effect, item, value;  // the input, and what its item shows after the drop
    };
    const std::vector<Drop> drops = {
        {"note.txt", "落とした文字", L"テキストオブジェクト", L"テキスト", L"テキスト", L"落とした文字"},
        {"leaf.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", L"図形オブジェクト", L"図形", L"図形の種類", {}},
        {"tri.obj", "v 0 0 0\nvn 0 0 1\n", L"モデルオブジェクト", L"モデルファイル", L"ファイル", {}},
    };
    std::vector<std::wstring> readers, effects, values, expected;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Plugin::InputService* input = Plugin::InputService::instance();
        if (!input) throw ::Test::EndProgram();
        std::int32_t layer = 0;
        for (const Drop& d : drops) {
            const fs::path path = dir.path() / d.file;
            std::ofstream(path, std::ios::binary) << d.bytes;
            const std::wstring wide = System::utf8ToWide(path.string());
            expected.push_back(d.value.empty() ? wide : d.value);
            // The reader the timeline asks for the file's extension.
            const std::wstring extension = System::FileName::getExtension(wide);
            const auto found = input->fileDropExtensions.find(extension);
            if (found == input->fileDropExtensions.end() || found->second.empty()) continue;
            readers.push_back(found->second.front()->name);
            found->second.front()->fileDrop(wide, static_cast<std::uint32_t>(layer), 10);
            const auto& scene = System::Singleton<Edit::EditService>::instance()->getCurrentScene();
            const auto object = scene->getLayerLane(layer).findObject(10);
            ++layer;
            if (!object || object->effects.empty()) continue;
            effects.push_back(object->effects[0]->name);
            Effect::EffectItem* item = object->effects[0]->findItem(d.item);
            values.push_back(!item             ? L""
                             : d.value.empty() ? item->getFilePath()
                                               : System::utf8ToWide(item->toString()));
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(readers,
              (std::vector<std::wstring>{L"テキストオブジェクト", L"図形オブジェクト", L"モデルオブジェクト"}));
    EXPECT_EQ(effects, (std::vector<std::wstring>{L"テキスト", L"図形", L"モデルファイル"}));
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(everyServiceReleased());
}

// Colour tags of texts name the program's preset colours, as the palettes have them after every edit.
TEST_F(ProgramLifecycleTest, TextColourTagsNameThePresetColoursOfThePalettes) {
    std::vector<Media::TextDraw::Color> colours;
    Probe::begin = [this, &colours] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        const auto firstColour = [](const wchar_t* text) {
            Media::TextDraw draw(text, L"DejaVu Sans", 20, 0, 0, false, false, false, false, 0, 0, 0, 1000, 0,
                                 {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1});
            draw.drawLines(nullptr);
            std::shared_ptr<Platform::Draw2d::Bitmap> bitmap;
            Platform::Draw2d::Bitmap::create(64, 64, Platform::Draw2d::SurfaceFormat::Bgra32Premultiplied, &bitmap);
            if (bitmap) draw.drawToBitmap(bitmap);
            return draw.placements.empty() ? Media::TextDraw::Color{} : draw.placements[0].color;
        };
        colours.push_back(firstColour(L"<#red>a"));
        colours.push_back(firstColour(L"<#きいろ>a"));
        // Naming the default palette's yellow entry (16) makes it a preset colour at once.
        Effect::PaletteManager& palettes = Effect::EffectService::instance()->palettes;
        if (const auto palette = palettes.findPalette(L"default")) {
            palettes.setColorName(*palette, 16, std::wstring(L"きいろ"));
        } else {
            ADD_FAILURE() << "no default palette";
        }
        colours.push_back(firstColour(L"<#きいろ>a"));
        Platform::Ui::postQuitMessage(0);
    };
    EXPECT_EQ(runProgram(), 0);
    for (const auto& shown : boxes()) ADD_FAILURE() << System::wideToUtf8(shown.request.text);
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], (Media::TextDraw::Color{1, 0, 0, 1}));
    EXPECT_EQ(colours[1], (Media::TextDraw::Color{0.5f, 0.5f, 0.5f, 1})) << "an unknown name keeps the colour";
    EXPECT_EQ(colours[2], (Media::TextDraw::Color{1, 1, 0, 1}));
}

// The edit side asks for the quit through the hook the program installs; nothing else ends the loop here.
TEST_F(ProgramLifecycleTest, RestartFromTheEditSideQuitsThroughTheInstalledHook) {
    Probe::begin = [this] {
        armSafetyTimer();
        mainWindow = Window::WindowService::mainWindowHandle();
        System::Singleton<Edit::ProjectCommands>::instance()->start.applicationRestart();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"begin", "end", "release probe", "restart"}));
    EXPECT_TRUE(System::ApplicationFlags::restart);
    EXPECT_TRUE(boxes().empty());
}

// A command's input dialog is the framework's dialog that the program installs: the scripted answer types
// the frame count and confirms, and the command moves the cursor there.
TEST_F(ProgramLifecycleTest, TheMoveToTimeCommandAsksThroughTheInstalledFrameLengthDialog) {
    namespace Ui = Platform::Ui;
    std::int32_t cursor = -1;
    std::vector<std::wstring> titles;
    std::vector<std::wstring> shownFields;
    bool mainWindowDisabled = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        edit->currentScene->length = 100;
        edit->setCurrentFrame(30);
        Ui::Testing::takeDialogs();
        Ui::Testing::scriptDialogAnswer([&](Ui::ControlHandle dialog) {
            mainWindowDisabled = !Ui::isWindowEnabled(mainWindow);
            std::vector<Ui::ControlHandle> edits;
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog)) {
                if (Ui::kindOf(control) == Ui::ControlKind::Edit) edits.push_back(control);
                if (Ui::kindOf(control) == Ui::ControlKind::Label) shownFields.push_back(Ui::controlText(control));
            }
            Ui::setControlText(edits.at(1), L"45");
            for (Ui::ControlHandle control : Ui::Testing::childControls(dialog))
                if (Ui::kindOf(control) == Ui::ControlKind::Button && Ui::controlText(control) == L"OK")
                    Ui::Testing::clickControl(control);
        });
        Edit::ViewCommands::moveToTime();
        titles = Ui::Testing::takeDialogs();
        cursor = edit->currentScene->getCursorFrame();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"指定時間に移動"}));
    EXPECT_EQ(shownFields, (std::vector<std::wstring>{L"秒数指定", L"フレーム数指定"}));
    EXPECT_TRUE(mainWindowDisabled);
    EXPECT_EQ(cursor, 45);
}

}  // namespace

TEST_F(ProgramLifecycleTest, InstalledInputServesTheSelectionRulesTheShortcutsAndTheKeyNames) {
    dir.write("data/keyboard.ini", "[shortcut.0]\r\nname=probe\r\ncode=116\r\n");
    dir.write("data/system.conf", "[KeyCode]\n186=セミコロン\nabc=X\n208x=Y\n187=\n4303=Kana\n");
    bool ctrlSeen = false, watchSeen = false, dispatcherHasMainWindow = false;
    std::uint32_t probeCode = 0;
    std::wstring semicolon, plus, masked, unnumbered;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Window::WindowMouseService* dispatcher = Window::WindowMouseService::instance();
        dispatcherHasMainWindow = dispatcher && dispatcher->cursor.mainWindow == mainWindow && mainWindow != 0;
        Edit::SelectionInput* input = System::Singleton<Edit::EditService>::instance()->getSelectionInput();
        Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Control, true);
        ctrlSeen = input && input->isCtrlDown() && !input->isShiftDown();
        Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Control, false);
        Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Shift, true);
        ctrlSeen = ctrlSeen && !input->isCtrlDown() && input->isShiftDown();
        Platform::Ui::Testing::setKeyDown(Platform::Ui::VirtualKey::Shift, false);
        if (input && dispatcher) {
            const std::int32_t rect[4] = {0, 0, 10, 10};
            Window::WindowMouse control(mainWindow, rect, 0);
            input->setKeyHoldTarget(&control, Edit::SelectionInput::kCtrlKey);
            watchSeen = input->hasKeyHoldTarget() && input->getKeyHoldCode() == Edit::SelectionInput::kCtrlKey &&
                        dispatcher->keyWatch() == &control;
        }
        Window::Shortcut::registerCommand(
            L"probe", 'P', [] {}, nullptr, 0);
        if (Window::ShortcutTable* table = Window::ShortcutTable::instance()) probeCode = table->shortcuts.back().code;
        semicolon = Window::Shortcut::getCodeName(186);
        plus = Window::Shortcut::getCodeName(187);
        masked = Window::Shortcut::getCodeName(207);
        unnumbered = Window::Shortcut::getCodeName(208);
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(dispatcherHasMainWindow);
    EXPECT_TRUE(ctrlSeen);
    EXPECT_TRUE(watchSeen);
    EXPECT_EQ(probeCode, 116u);  // the user's F5 from keyboard.ini
    EXPECT_EQ(semicolon, L"セミコロン");
    EXPECT_EQ(plus, L"=");       // an empty override is skipped: the built-in name stays
    EXPECT_EQ(masked, L"Kana");  // 4303 names the key of its low 12 bits, 207
    EXPECT_EQ(unnumbered, L"");  // "208x" is no number: 208 keeps having no name
    EXPECT_TRUE(everyServiceReleased());
    EXPECT_FALSE(Window::WindowMouseService::instance());
    EXPECT_FALSE(Window::ShortcutTable::instance());
}

// ---- the main window through the program's own table ---------------------------------------------------

// A docked panel that fills itself with "Grouping" and takes file drops.
class ProbePanel : public Window::WindowClientRenderTarget {
public:
    ProbePanel(const wchar_t* title, const char* id, const Window::WindowPlacement& placement)
        : WindowClientRenderTarget(title, id, placement, Window::kCanFloat) {
        acceptFileDrop = true;
    }
    void procPaint() override {
        PaintScope scope(*this);
        if (!scope.active()) return;
        fillRect(*brushSet->Grouping.createResource());
        ++paints;
    }
    void recreateClient() override {}
    bool procDragOver(int, int, Window::DropTarget::DropData*) override { return true; }
    bool procDrop(int x, int y, Window::DropTarget::DropData* data) override {
        dropped = data->files;
        dropX = x;
        dropY = y;
        return true;
    }

    int paints = 0;
    std::vector<std::wstring> dropped;
    int dropX = -1, dropY = -1;
};

class MainWindowTest : public ProgramLifecycleTest {
protected:
    void SetUp() override {
        ProgramLifecycleTest::SetUp();
        // Colours that a pixel tells apart.
        dir.write("style.conf",
                  "[Layout]\nSettingItemHeight=22\nExplorerHeaderHeight=24\nListItemHeight=20\nWindowSeparatorSize="
                  "5\nFooterHeight=24\nTimeGaugeHeight=24\nLayerHeaderWidth=112\nLayerHeight=30\nLayerSectionSize=4\n"
                  "[Color]\nBackground=000080\nWindowBorder=808080\n"
                  "WindowSeparator=00ff00\nFooter=ff0000\nFooterProgress=400000,0000ff\nGrouping=ffff00\n"
                  "Text=ffffff\n[Font]\nDefaultFamily=Noto Sans CJK JP\nControl=13\nFooter=12\n");
        // The program's own panels stay hidden, so that the probe panels have their areas to themselves.
        dir.write("data/mobrix2.ini", "[Window.scene.list]\nhide=1\n[Window.object.list]\nhide=1\n");
    }
    // Two panels side by side: the left area's at 0…0.5 and the right area's at 0.5…1 of the width.
    void addPanels() {
        // The timeline docked at the bottom would sit between the two areas: these tests look at the frame.
        Window::WindowService* windows = System::Singleton<Window::WindowService>::instance();
        if (Window::WindowClient* timeline = windows->findClient(L"レイヤー編集")) timeline->setVisible(false);
        TimelineTest::hideExplorers();
        // So would the edit preview docked at the top.
        if (Window::WindowClient* preview = windows->findClient(L"プレビュー編集")) preview->setVisible(false);
        // And the object setting window docked at the right.
        if (Window::WindowClient* setting = windows->findClient(L"オブジェクト設定")) setting->setVisible(false);
        left = std::make_unique<ProbePanel>(L"左の検査", "Window.probe.left",
                                            Window::WindowPlacement{0.0f, 0.0f, 0.5f, 1.0f, Window::DockArea::kLeft});
        right = std::make_unique<ProbePanel>(L"右の検査", "Window.probe.right",
                                             Window::WindowPlacement{0.5f, 0.0f, 1.0f, 1.0f, Window::DockArea::kRight});
        System::Singleton<Window::WindowService>::instance()->updateLayout();
    }
    static std::uint32_t pixel(const std::vector<std::uint32_t>& pixels, int width, int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] &
               0xFFFFFF;
    }

    std::unique_ptr<ProbePanel> left, right;
};

TEST_F(MainWindowTest, MainWindowDrawsItsPanelsSeparatorsAndFooterBelowItsMenuBar) {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0, barHeight = 0;
    std::int32_t leftRect[4] = {}, rightRect[4] = {};
    std::vector<std::wstring> titles;
    int leftPaints = 0;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        addPanels();
        barHeight = Platform::Ui::menuBarHeight(mainWindow);
        for (const Platform::Ui::MenuItem& menu : System::Singleton<Window::WindowService>::instance()->barItems())
            titles.push_back(menu.text);
        pixels = Platform::Ui::Testing::grabWindow(mainWindow, &width, &height);
        std::copy(std::begin(left->rect), std::end(left->rect), leftRect);
        std::copy(std::begin(right->rect), std::end(right->rect), rightRect);
        leftPaints = left->paints;
        left.reset();
        right.reset();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"ファイル", L"編集", L"表示", L"設定", L"その他"}));
    EXPECT_GT(barHeight, 0);
    ASSERT_GT(width, 0);
    // The client area is the window below the bar: the window was made 1280 × 720 from the settings.
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720 - barHeight);
    EXPECT_GT(leftPaints, 0);
    // Panels from the top of the client area to the footer, the separator strip between them.
    EXPECT_EQ(leftRect[1], 0);
    EXPECT_EQ(leftRect[1] + leftRect[3], height - 24);
    const int stripX = leftRect[0] + leftRect[2] + 2;
    EXPECT_LT(stripX, rightRect[0]);
    EXPECT_EQ(pixel(pixels, width, leftRect[0] + leftRect[2] / 2, leftRect[3] / 2), 0xFFFF00u);
    EXPECT_EQ(pixel(pixels, width, rightRect[0] + rightRect[2] / 2, rightRect[3] / 2), 0xFFFF00u);
    EXPECT_EQ(pixel(pixels, width, stripX, leftRect[3] / 2), 0x00FF00u);
    EXPECT_EQ(pixel(pixels, width, 2, height - 2), 0xFF0000u);
    EXPECT_EQ(pixel(pixels, width, width - 2, height - 12), 0xFF0000u);
}

// The main window makes a style brush only when something it shows draws with it: after the start-up
// paint of an empty project the brushes of the footer and the panels exist, while those of the preview's
// axis handles and selected anchors and of the object bars' bands, which nothing on screen draws, were
// never made, so their keys (absent from this style.conf) were never looked up.
TEST_F(MainWindowTest, OnlyTheBrushesOfWhatTheWindowShowsAreMade) {
    std::vector<std::string> made;
    int width = 0, height = 0;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        windows.redraw();
        (void)Platform::Ui::Testing::grabWindow(mainWindow, &width, &height);
        Media::RenderTargetWindow::BrushSet& set = windows.brushSet;
        const std::pair<const char*, bool> members[] = {
            {"Background", set.Background.resource != nullptr},
            {"Footer", set.Footer.resource != nullptr},
            {"Grouping", set.Grouping.resource != nullptr},
            {"HandleX", set.HandleX.resource != nullptr},
            {"HandleZHover", set.HandleZHover.resource != nullptr},
            {"AnchorSelect", set.AnchorSelect.resource != nullptr},
            {"ObjectAudioFade", set.ObjectAudioFade.resource != nullptr},
            {"ObjectVideoFade", set.ObjectVideoFade.resource != nullptr},
            {"ClippingObjectFade", set.ClippingObjectFade.resource != nullptr},
            {"ObjectTempBufferFade", set.ObjectTempBufferFade.resource != nullptr},
        };
        for (const auto& [name, exists] : members)
            if (exists) made.push_back(name);
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_GT(width, 0);
    EXPECT_EQ(made, (std::vector<std::string>{"Background", "Footer", "Grouping"}));
}

TEST_F(MainWindowTest, BarCommandsRunTheirFunctionsAndTheInputLockDropsThem) {
    int runs = 0, runsWhileLocked = -1;
    bool shown = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        const auto item = windows.topMenu(0).insertItem(L"検査", [&] { ++runs; });
        shown = Platform::Ui::Testing::openMenuBarMenu(mainWindow, 0).has_value();
        EXPECT_TRUE(Platform::Ui::Testing::chooseMenuBarItem(mainWindow, item.id));
        Platform::Ui::processPendingMessages();
        // Locked: the command message is dropped, and the top menus are greyed.
        windows.setInputEnabled(false, nullptr);
        EXPECT_FALSE(Platform::Ui::Testing::chooseMenuBarItem(mainWindow, item.id));
        Platform::Ui::postMessage(mainWindow, Platform::Ui::Message::Command, item.id, 0);
        Platform::Ui::processPendingMessages();
        runsWhileLocked = runs;
        windows.setInputEnabled(true, nullptr);
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(runsWhileLocked, 1);
    EXPECT_EQ(runs, 1);
}

// Releasing Alt alone takes the bar for the keyboard, but not while the input is locked: the keys then do
// nothing at all.
TEST_F(MainWindowTest, ALoneAltTakesTheBarOnlyWhileTheInputIsNotLocked) {
    constexpr int kQtKeyAlt = 0x01000023;
    std::vector<bool> active;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        const auto pressAlt = [&] {
            Platform::Ui::setForegroundWindow(mainWindow);
            Platform::Ui::processPendingMessages();
            Platform::Ui::Testing::sendKeyEvent(mainWindow, true, kQtKeyAlt, Platform::Ui::Testing::AltModifier, L"",
                                                false);
            Platform::Ui::Testing::sendKeyEvent(mainWindow, false, kQtKeyAlt, 0, L"", false);
            Platform::Ui::processPendingMessages();
            active.push_back(Platform::Ui::Testing::isMenuBarActive(mainWindow));
        };
        windows.setInputEnabled(false, nullptr);
        pressAlt();
        pressAlt();
        windows.setInputEnabled(true, nullptr);
        pressAlt();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(active, (std::vector<bool>{false, false, true}));
}

TEST_F(MainWindowTest, FileDropReachesThePanelUnderThePointer) {
    std::vector<std::wstring> onLeft, onRight;
    bool accepted = false;
    int dropY = -1;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        addPanels();
        const int x = right->rect[0] + 10, y = right->rect[1] + 30;
        Platform::Ui::Testing::dragEnter(mainWindow, {L"file:///tmp/clip.mp4"}, x, y);
        accepted = Platform::Ui::Testing::dragDrop(mainWindow, {L"file:///tmp/clip.mp4"}, x, y).accepted;
        onLeft = left->dropped;
        onRight = right->dropped;
        dropY = right->dropY;
        left.reset();
        right.reset();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(onLeft.empty());
    EXPECT_EQ(onRight, (std::vector<std::wstring>{L"/tmp/clip.mp4"}));
    // In the panel's own coordinates, below the menu bar.
    EXPECT_EQ(dropY, 30);
}

TEST_F(MainWindowTest, DraggingTheSeparatorWithTheMouseResizesBothPanels) {
    std::int32_t before[2] = {}, after[2] = {}, rightLeftAfter = 0;
    bool captured = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        addPanels();
        before[0] = left->rect[2];
        before[1] = right->rect[2];
        const int x = left->rect[0] + left->rect[2] + 2, y = left->rect[3] / 2;
        using Platform::Ui::Testing::MouseEventKind;
        Platform::Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, 0, 0);
        Platform::Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, 1, 0);
        captured = Window::WindowMouseService::instance()->isCaptured();
        Platform::Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x + 20, y, 1, 0);
        Platform::Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x + 100, y, 1, 0);
        Platform::Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x + 100, y, 1, 0);
        after[0] = left->rect[2];
        after[1] = right->rect[2];
        rightLeftAfter = right->rect[0];
        left.reset();
        right.reset();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(captured);
    EXPECT_NEAR(after[0] - before[0], 100, 2);
    EXPECT_NEAR(before[1] - after[1], 100, 2);
    // The right panel still ends at the window's edge; the strip between them keeps its width.
    EXPECT_GT(rightLeftAfter, before[0] + 90);
}

// Keys reach the shortcut table through the main window's own key events: Shift and Ctrl+Shift fall back to
// the key's own command, Alt does not. A key pressed while a separator is dragged runs its command and ends
// the drag: the pointer moving on with the button held no longer moves the separator.
TEST_F(MainWindowTest, KeysRunTheirShortcutsWithTheirFallbacksAndEndASeparatorDrag) {
    namespace Ui = Platform::Ui;
    constexpr std::uint32_t kKey = 'J';
    std::vector<int> runsPerCase;
    int runsDuringDrag = 0;
    bool free = false, capturedBefore = false, capturedAfter = true, draggingAfter = true;
    std::int32_t widthAtKey = 0, widthAfterMove = 0, widthBefore = 0;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        addPanels();
        Window::ShortcutTable& table = *Window::ShortcutTable::instance();
        using Window::Shortcut;
        free = !table.findByCode(kKey) && !table.findByCode(kKey | Shortcut::kShift) &&
               !table.findByCode(kKey | Shortcut::kCtrl | Shortcut::kShift) && !table.findByCode(kKey | Shortcut::kAlt);
        int runs = 0;
        Shortcut::registerCommand(
            L"検査:J", kKey, [&] { ++runs; }, nullptr, 0);
        const auto type = [&](int modifiers) {
            Ui::Testing::sendKeyEvent(mainWindow, true, static_cast<int>(kKey), modifiers, L"", false);
            Ui::Testing::sendKeyEvent(mainWindow, false, static_cast<int>(kKey), modifiers, L"", false);
            Ui::processPendingMessages();
        };
        const int cases[] = {Ui::Testing::NoModifier, Ui::Testing::ShiftModifier,
                             Ui::Testing::ControlModifier | Ui::Testing::ShiftModifier, Ui::Testing::AltModifier};
        for (const int modifiers : cases) {
            runs = 0;
            type(modifiers);
            runsPerCase.push_back(runs);
        }

        using Ui::Testing::MouseEventKind;
        widthBefore = left->rect[2];
        const int x = left->rect[0] + left->rect[2] + 2, y = left->rect[3] / 2;
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x, y, 0, 0);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Press, x, y, 1, 0);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x + 40, y, 1, 0);
        capturedBefore = Window::WindowMouseService::instance()->isCaptured();
        runs = 0;
        type(Ui::Testing::NoModifier);
        runsDuringDrag = runs;
        capturedAfter = Window::WindowMouseService::instance()->isCaptured();
        draggingAfter = System::Singleton<Window::WindowService>::instance()->isSeparatorDragging();
        widthAtKey = left->rect[2];
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Move, x + 120, y, 1, 0);
        Ui::Testing::sendMouseEvent(mainWindow, MouseEventKind::Release, x + 120, y, 1, 0);
        widthAfterMove = left->rect[2];
        left.reset();
        right.reset();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_TRUE(free);
    EXPECT_EQ(runsPerCase, (std::vector<int>{1, 1, 1, 0}));
    EXPECT_TRUE(capturedBefore);
    EXPECT_EQ(runsDuringDrag, 1);
    EXPECT_FALSE(capturedAfter);
    EXPECT_FALSE(draggingAfter);
    EXPECT_NEAR(widthAtKey - widthBefore, 40, 2);
    EXPECT_EQ(widthAfterMove, widthAtKey);
}

// Keys typed ahead of a modal dialog, which the dialog's loop delivers to the main window, and keys that
// reach the main window while the dialog is open run no command behind the dialog; once the dialog is
// closed the same key runs its command again.
TEST_F(MainWindowTest, KeysReachingTheMainWindowBehindAModalDialogRunNothing) {
    namespace Ui = Platform::Ui;
    int opens = 0, runsBehind = 0, runsAfter = 0;
    bool free = false, disabledInDialog = false;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        addPanels();
        Window::ShortcutTable& table = *Window::ShortcutTable::instance();
        free = !table.findByCode('J') && !table.findByCode('K') && !table.findByCode(Window::Shortcut::kAlt | 'K');
        int runs = 0;
        const auto type = [&](int key, int modifiers = Ui::Testing::NoModifier) {
            Ui::Testing::sendKeyEvent(mainWindow, true, key, modifiers, L"", false);
            Ui::Testing::sendKeyEvent(mainWindow, false, key, modifiers, L"", false);
        };
        Window::Shortcut::registerCommand(
            L"検査:K", 'K', [&] { ++runs; }, nullptr, 0);
        // An Alt key comes as a system key, which the focused object is not asked about.
        Window::Shortcut::registerCommand(
            L"検査:Alt+K", Window::Shortcut::kAlt | 'K', [&] { ++runs; }, nullptr, 0);
        Window::Shortcut::registerCommand(
            L"検査:J", 'J',
            [&] {
                ++opens;
                // What every modal dialog of the program holds while its loop runs.
                Window::ModalDisabler dialog;
                disabledInDialog = !Ui::isWindowEnabled(mainWindow);
                type('K');
                type('K', Ui::Testing::AltModifier);
                Ui::processPendingMessages();
                runsBehind = runs;
            },
            nullptr, 0);
        // J opens the dialog; K follows before it is open, so its key waits in the queue.
        type('J');
        type('K');
        Ui::processPendingMessages();
        runs = 0;
        type('K');
        type('K', Ui::Testing::AltModifier);
        Ui::processPendingMessages();
        runsAfter = runs;

        left.reset();
        right.reset();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_TRUE(free);
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(disabledInDialog);
    EXPECT_EQ(runsBehind, 0);
    EXPECT_EQ(runsAfter, 2);
}

// A label wider than its tab is cut off at the tab's edge under the tab's frame: every frame line of the
// strip shows whole in "WindowBorder".
TEST_F(MainWindowTest, GroupTabFramesLieOverLabelsWiderThanTheirTabs) {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    std::vector<std::int32_t> frameColumns;
    std::int32_t stripTop = 0, stripHeight = 0;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        addPanels();
        Window::WindowService& windows = *System::Singleton<Window::WindowService>::instance();
        const Window::WindowPlacement place{0.0f, 0.0f, 0.5f, 1.0f, Window::DockArea::kLeft};
        ProbePanel second(L"名前がとても長くてタブの幅には収まらない二番目の検査パネル", "Window.probe.second", place);
        // Solid blocks: the label covers every column up to the point where the tab cuts it off.
        ProbePanel third(L"████████████████████████████████████████████████████████████", "Window.probe.third", place);
        windows.updateLayout();
        for (Window::WindowClient* member :
             {static_cast<Window::WindowClient*>(left.get()), static_cast<Window::WindowClient*>(&second),
              static_cast<Window::WindowClient*>(&third)})
            windows.setClientGroup(member, true);
        EXPECT_FALSE(third.isHidden());
        const Window::DockLayout::PixelRect strip = Window::WindowGroupTab::stripRect(third);
        stripTop = strip.top;
        stripHeight = strip.height;
        for (std::size_t i = 0; i < 3; ++i) {
            const Window::WindowGroupTab::Span span = Window::WindowGroupTab::tabSpan(i, 3, strip.width);
            frameColumns.push_back(strip.left + span.left);
            frameColumns.push_back(strip.left + span.left + span.width - 1);
        }
        pixels = Platform::Ui::Testing::grabWindow(mainWindow, &width, &height);
        left.reset();
        right.reset();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_GT(width, 0);
    ASSERT_GT(stripHeight, 2);
    ASSERT_EQ(frameColumns.size(), 6u);
    for (const std::int32_t x : frameColumns) {
        std::vector<std::uint32_t> column;
        for (std::int32_t y = stripTop; y < stripTop + stripHeight; ++y) column.push_back(pixel(pixels, width, x, y));
        EXPECT_EQ(column, std::vector<std::uint32_t>(column.size(), 0x808080u)) << "frame column " << x;
    }
}

TEST_F(MainWindowTest, FooterProgressFillsItsShareAndTheEndOfTheStatusRestoresTheStrip) {
    std::vector<std::uint32_t> idle, empty, half, ended;
    int width = 0, height = 0;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Window::WindowFooter& footer = *System::Singleton<Window::WindowService>::instance()->footer();
        const auto row = [&] {
            const std::vector<std::uint32_t> pixels = Platform::Ui::Testing::grabWindow(mainWindow, &width, &height);
            const int y = height - 12;
            return std::vector<std::uint32_t>{pixel(pixels, width, 2, y), pixel(pixels, width, width / 2 - 2, y),
                                              pixel(pixels, width, width / 2 + 2, y),
                                              pixel(pixels, width, width - 2, y)};
        };
        idle = row();
        footer.setStatus(L"出力中", nullptr, 0.0f);
        empty = row();
        footer.setStatus(L"出力中", nullptr, 0.5f);
        half = row();
        footer.setStatus(L"", nullptr, 0.0f);
        ended = row();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    const std::uint32_t footer = 0xFF0000, first = 0x400000, second = 0x0000FF;
    EXPECT_EQ(idle, (std::vector<std::uint32_t>{footer, footer, footer, footer}));
    EXPECT_EQ(empty, (std::vector<std::uint32_t>{first, first, first, first}));
    EXPECT_EQ(half, (std::vector<std::uint32_t>{second, second, first, first}));
    EXPECT_EQ(ended, idle);
}

// A left text too long for the strip stops a margin before the right text, which stays whole.
TEST_F(MainWindowTest, FooterLeftTextStopsAMarginBeforeTheRightText) {
    int width = 0, height = 0, rightX = 0;
    std::vector<std::uint32_t> pixels;
    Probe::begin = [&, this] {
        mainWindow = Window::WindowService::mainWindowHandle();
        Window::WindowFooter& footer = *System::Singleton<Window::WindowService>::instance()->footer();
        const std::wstring right = L"右の情報 99";
        const auto layout = Resource::TextLayout::create(Resource::ResourceService::instance()->textFormats[7].get(),
                                                         right.c_str(), right.size());
        // The right text's left edge: a margin of a third of the strip's height from the right.
        rightX = footer.stripRect().width - static_cast<int>(std::ceil(layout->metrics().width)) - 24 / 3;
        footer.setInfoTexts(std::wstring(400, L'\u25A0').c_str(), right.c_str());
        pixels = Platform::Ui::Testing::grabWindow(mainWindow, &width, &height);
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    ASSERT_GT(rightX, 100);
    // The strip's top row carries the frame of the panels above it, drawn after the footer.
    const auto inked = [&](int from, int to) {
        for (int y = height - 23; y < height; ++y)
            for (int x = from; x < to; ++x)
                if (pixel(pixels, width, x, y) != 0xFF0000) return true;
        return false;
    };
    EXPECT_TRUE(inked(rightX - 8 - 20, rightX - 8)) << "the left text reaches its clip";
    EXPECT_FALSE(inked(rightX - 8, rightX)) << "the margin before the right text stays clear";
    EXPECT_TRUE(inked(rightX, width - 8)) << "the right text";
}

namespace {

// The scene preview's own section holds its link and zoom settings from one run to the next.
TEST_F(ProgramLifecycleTest, TheScenePreviewsLinkAndZoomSettingsSurviveARun) {
    Probe::begin = [] {
        auto* panel = System::Singleton<Component::ScenePreviewComponent>::instance();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->linkCursorFrame.value(), 1);
        EXPECT_EQ(panel->linkSceneFrame.value(), 1);
        EXPECT_EQ(panel->displayZoom.value(), 0);
        panel->linkCursorFrame = 0;
        panel->preview.setZoom(200);
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    const std::string ini = savedIni();
    const std::size_t section = ini.find("[Window.scene.preview]");
    ASSERT_NE(section, std::string::npos) << ini;
    const std::string body = ini.substr(section, ini.find("\r\n[", section + 1) - section);
    for (const char* line : {"DisplayZoom=200", "LinkCursorFrame=0", "LinkSceneFrame=1"})
        EXPECT_NE(body.find(line), std::string::npos) << line << "\n" << body;
    std::int32_t zoom = 0, link = 1;
    Probe::begin = [&] {
        auto* panel = System::Singleton<Component::ScenePreviewComponent>::instance();
        ASSERT_NE(panel, nullptr);
        zoom = panel->displayZoom.value();
        link = panel->linkCursorFrame.value();
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(zoom, 200);
    EXPECT_EQ(link, 0);
}

}  // namespace

namespace {

// An edit-preview frame of the program drops the cached scene images while the scene preview shows
// another scene, and keeps them while that panel is hidden or shows the edited scene; file images stay.
TEST_F(ProgramLifecycleTest, EditPreviewFramesDropSceneImagesOnlyWhileTheScenePreviewShowsAnotherScene) {
    struct Case {
        const char* name;
        bool shown, otherScene, dropped;
    };
    const Case cases[] = {
        {"hidden, other scene", false, true, false},
        {"shown, same scene", true, false, false},
        {"shown, other scene", true, true, true},
    };
    std::vector<std::string> results;
    Probe::begin = [&] {
        Cache::CacheService* caches = Cache::CacheService::instance();
        auto* panel = System::Singleton<Component::ScenePreviewComponent>::instance();
        Edit::EditService* edit = System::Singleton<Edit::EditService>::instance();
        Render::RenderService* render = System::Singleton<Render::RenderService>::instance();
        ASSERT_TRUE(caches && panel && edit && render);
        const std::uint32_t edited = edit->currentScene->id;
        edit->project.findOrCreateScene(edited + 1);
        for (const Case& c : cases) {
            panel->setVisible(c.shown);
            edit->project.previewSceneId = c.otherScene ? edited + 1 : edited;
            caches->image.store.complete({L"*1", 0}, std::make_shared<Media::ImageBuffer>(), 1);
            caches->image.store.complete({L"file.png", 0}, std::make_shared<Media::ImageBuffer>(), 1);
            bool delivered = false;
            render->video().requestRenderingFrame(
                Render::kTaskEditPreview, edited, 0,
                [&](std::int32_t, Media::RenderBuffer&, Anchor::AnchorList&) { delivered = true; });
            render->video().flush();
            results.push_back(std::string(c.name) + (delivered ? " delivered" : " lost") +
                              (caches->image.store.isHeld({L"*1", 0}) ? " kept" : " dropped") +
                              (caches->image.store.isHeld({L"file.png", 0}) ? " file kept" : " file dropped"));
        }
        throw ::Test::EndProgram();
    };
    EXPECT_EQ(runProgram(), 0);
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(std::string(c.name) + " delivered" + (c.dropped ? " dropped" : " kept") + " file kept");
    EXPECT_EQ(results, expected);
}

}  // namespace
