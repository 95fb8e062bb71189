// A top-level window's render target shown by the window, its resize and the repaint after a failed
// draw; the style brushes from style.conf with their fallbacks; the icon pictures and vector icons.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "media/Direct2DService.h"
#include "media/ImageService.h"
#include "media/RenderTargetWindow.h"
#include "media/resource/ResourceService.h"
#include "platform/os/FileStream.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Window.h"
#include "support/LogCapture.h"
#include "system/InstallFolder.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "window/IconResources.h"
#include "window/IconShape.h"
#include "window/WindowControl.h"

namespace {

namespace Draw2d = Platform::Draw2d;
namespace Ui = Platform::Ui;
using Media::RenderTargetWindow;

// A function-local static: the service is made at the first call, shared by the tests that call
// this and kept until the program ends. Callers drop the result; they call it at the top so that
// the service exists before they draw.
Media::Direct2DService& direct2d() {
    static Media::Direct2DService instance;
    return instance;
}

// Goes in front of the hand-written style texts, which append their own [Color] section. It must
// end in a line break, or the appended section header would run on from the last value and not
// stand on a line of its own.
const char* kLayout =
    "[Layout]\nWindowSeparatorSize=5\nFooterHeight=24\nScrollBarSize=20\nSettingItemHeight=22\nTitleHeaderHeight=22\n"
    "ExplorerHeaderHeight=24\nListItemHeight=20\nExplorerWindowNum=1\n";

// Takes the folder from MOBRIX_APP_DIR, or the current folder when that is unset. A file that
// cannot be opened gives an empty string, not an error, so callers assert that the text is not
// empty. Binary mode keeps carriage returns in the text, and whoever parses it has to drop them.
std::string shippedStyle() {
    const char* dir = std::getenv("MOBRIX_APP_DIR");
    std::ifstream file(std::filesystem::path(dir ? dir : ".") / "style.conf", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Makes the brush if the member has none yet, so the first call is also the moment a fallback is
// chosen and logged. The member keeps the brush, which is why the returned reference outlives the
// temporary pointer used here.
const Draw2d::Color& colorOf(Media::ComResource<Draw2d::SolidColorBrush>& member) {
    return member.createResource()->color();
}

// The tolerance is far below one step of an eight-bit channel (1/255, about 0.0039), so a colour
// that is off by a single step still fails, while rounding in the float conversion does not.
void expectColor(const Draw2d::Color& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-4);
    EXPECT_NEAR(c.g, g, 1e-4);
    EXPECT_NEAR(c.b, b, 1e-4);
    EXPECT_NEAR(c.a, a, 1e-4);
}

// The window procedure draws through the render target, and the test then reads back what the
// window shows. The target is declared before the window and the window is destroyed explicitly at
// the end, so the references captured by the procedure stay valid for as long as messages arrive.
TEST(WindowRenderTarget, PaintOfTheWindowShowsWhatWasDrawnAndFollowsResize) {
    direct2d();
    RenderTargetWindow target;
    auto red = Draw2d::SolidColorBrush::create({1, 0, 0, 1});
    int paints = 0;
    const Ui::WindowHandle window = Ui::createWindow(
        {L"t", {0, 0, 40, 30}}, [&](Ui::WindowHandle w, Ui::Message m, std::uintptr_t p, std::intptr_t l) {
            // The window is created and shown before the render target is attached to it, so early
            // messages can arrive while windowTarget() is still null. Those go to the default
            // procedure.
            if (m == Ui::Message::Paint && target.windowTarget()) {
                ++paints;
                Media::RenderTarget::DrawScope scope(target, 0, 0, target.rect.width, target.rect.height, true);
                target.target->clear(nullptr);
                // The numbers are left, top, right and bottom, with the last two exclusive:
                // columns 2 to 5 and rows 3 to 4 are filled. The checks below read the two
                // opposite corner pixels, (2, 3) and (5, 4), and then (6, 5), the first pixel
                // diagonally outside.
                target.fillRectangle(2, 3, 6, 5, *red);
                return std::intptr_t{0};
            }
            // Resizing the target does not end the message: it still falls through to the default
            // procedure, unlike a handled paint, which returns at once.
            if (m == Ui::Message::Size && target.windowTarget())
                Window::resizeWindowRenderTarget(target, Ui::sizeWidth(l), Ui::sizeHeight(l));
            return Ui::defaultWindowProc(w, m, p, l);
        });
    ASSERT_NE(window, 0u);
    Ui::showWindow(window, Ui::ShowCommand::Normal);
    Window::createWindowRenderTarget(target, window);
    // Attaching takes the size from the window's client area and hands the same target to both
    // resource sets, which need it before they can make anything that belongs to this window.
    EXPECT_EQ(target.rect, (Media::RenderTarget::Rect{0, 0, 40, 30}));
    EXPECT_EQ(target.brushSet.renderTarget, target.target);
    EXPECT_EQ(target.bitmapSet.renderTarget, target.target);

    int w = 0, h = 0;
    // The grab returns rows without padding, so pixel (x, y) is at y * w + x. The values are
    // alpha, red, green and blue from the highest byte down, which makes 0xffff0000 opaque red.
    std::vector<std::uint32_t> shown = Ui::Testing::grabWindow(window, &w, &h);
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 30);
    // A lower bound, because the number of paints a window receives is not fixed; the test needs
    // just one that went through the target.
    EXPECT_GE(paints, 1);
    EXPECT_EQ(shown[3 * 40 + 2], 0xffff0000u);
    EXPECT_EQ(shown[4 * 40 + 5], 0xffff0000u);
    EXPECT_NE(shown[5 * 40 + 6], 0xffff0000u);  // outside the rectangle: not drawn

    // The new size is checked straight after this call, with no message loop in between, so the
    // Size message must have reached the procedure before the call returns.
    Ui::resizeWindow(window, 64, 48);
    EXPECT_EQ(target.rect, (Media::RenderTarget::Rect{0, 0, 64, 48}));
    EXPECT_EQ(target.windowTarget()->target()->width(), 64u);
    shown = Ui::Testing::grabWindow(window, &w, &h);
    ASSERT_EQ(w, 64);
    // The same pixel (2, 3) as before, now found with the new row length of 64. It is red because
    // the paint after the resize drew the rectangle again into the resized buffer.
    EXPECT_EQ(shown[3 * 64 + 2], 0xffff0000u);
    Ui::destroyWindow(window);
}

// A frame drawn in a control's rectangle outside a paint, as the preview shows each frame of playback: the
// window compares and copies only the drawn area, and what it shows is the whole back buffer all the same.
TEST(WindowRenderTarget, AFrameDrawnInAControlShowsTheWholeBackBuffer) {
    direct2d();
    RenderTargetWindow target;
    auto grey = Draw2d::SolidColorBrush::create({0.25f, 0.25f, 0.25f, 1});
    // The window is drawn whole only for its first paint and after a resize; the grabs' paints draw
    // nothing, so what they show is the image the frames left.
    bool drawWhole = true;
    const Ui::WindowHandle window = Ui::createWindow(
        {L"t", {0, 0, 40, 30}}, [&](Ui::WindowHandle w, Ui::Message m, std::uintptr_t p, std::intptr_t l) {
            if (m == Ui::Message::Paint && target.windowTarget()) {
                Media::RenderTarget::DrawScope scope(target, 0, 0, target.rect.width, target.rect.height, true);
                // The flag is cleared inside the paint, so a later paint opens and closes a draw
                // without touching the picture. If it filled again, the grab would wipe the frame
                // it is meant to check.
                if (drawWhole) target.fillRectangle(0, 0, target.rect.width, target.rect.height, *grey);
                drawWhole = false;
                return std::intptr_t{0};
            }
            if (m == Ui::Message::Size && target.windowTarget()) {
                Window::resizeWindowRenderTarget(target, Ui::sizeWidth(l), Ui::sizeHeight(l));
                drawWhole = true;
            }
            return Ui::defaultWindowProc(w, m, p, l);
        });
    ASSERT_NE(window, 0u);
    Ui::showWindow(window, Ui::ShowCommand::Normal);
    Window::createWindowRenderTarget(target, window);
    // Eight different opaque colours, 4 by 2, with 16 bytes to a row. Differing neighbours make
    // the scaled picture vary across its area, so a copy that is shifted or left out changes
    // pixels. With full alpha the premultiplied values are the same as the plain ones.
    const std::uint32_t texels[8] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu,
                                     0xff808000u, 0xff008080u, 0xff800080u, 0xff000000u};
    std::shared_ptr<Draw2d::Bitmap> picture;
    ASSERT_EQ(Draw2d::Bitmap::create(4, 2, Draw2d::SurfaceFormat::Bgra32Premultiplied, texels, 16,
                                     Draw2d::PixelOrder::Bgra, Draw2d::AlphaMode::Premultiplied, &picture),
              Draw2d::S_OK);

    // Built on the window's target, so it draws into the same back buffer, but it has a rectangle
    // of its own that playFrame moves about.
    Media::RenderTarget control(target);
    // Counts the pixels in which the window and the back buffer differ, so a failure gives one
    // number and not a message for each pixel. The buffer is fetched anew on each call since a
    // resize changes it. A failed ASSERT leaves just this lambda; the test goes on with the next
    // step.
    const auto expectShownIsBackBuffer = [&](const char* what) {
        int w = 0, h = 0;
        const std::vector<std::uint32_t> shown = Ui::Testing::grabWindow(window, &w, &h);
        const Draw2d::Bitmap& buffer = *target.windowTarget()->target();
        ASSERT_EQ(w, static_cast<int>(buffer.width())) << what;
        ASSERT_EQ(h, static_cast<int>(buffer.height())) << what;
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            // The stride is in bytes and may be larger than the width times four, so the row
            // address is worked out on bytes before the cast to pixels.
            const auto* row = reinterpret_cast<const std::uint32_t*>(buffer.pixels() + y * buffer.stride());
            for (int x = 0; x < w; ++x) wrong += shown[static_cast<std::size_t>(y) * w + x] != row[x];
        }
        EXPECT_EQ(wrong, 0) << what;
    };
    // The control's rectangle gives just the position; the drawn area of 16 by 12 comes from the
    // scope. Each place passed below reaches beyond that area, so pixels changed outside it would
    // be in the back buffer but not in the window, and the comparison would count them.
    const auto playFrame = [&](std::int32_t x, std::int32_t y, const Draw2d::Rect& place) {
        control.rect = {x, y, 0, 0};
        Media::RenderTarget::DrawScope scope(control, 0, 0, 16, 12, false);
        target.target->drawBitmap(*picture, &place, 1.0f, Draw2d::Interpolation::Linear);
    };
    expectShownIsBackBuffer("the first paint");
    // Makes sure the whole-window paint has already happened. Were it still to come, it would
    // cover the first frame with grey and the comparison would no longer be about the frame.
    ASSERT_FALSE(drawWhole);
    playFrame(4, 3, {0, 0, 40, 30});
    expectShownIsBackBuffer("a scaled picture in the control at (4, 3)");
    playFrame(4, 3, {3, 5, 19, 13});
    expectShownIsBackBuffer("the next frame placed elsewhere in the same control");
    playFrame(22, 16, {-5, -5, 45, 35});
    expectShownIsBackBuffer("a control at the window's corner");

    // The Size message sets drawWhole again, so the next paint fills the new buffer. The frame
    // after it covers columns 30 to 45 and rows 20 to 31, partly outside the former 40 by 30, so
    // it also tests pixels that did not exist before.
    Ui::resizeWindow(window, 48, 36);
    expectShownIsBackBuffer("the resized window's paint");
    playFrame(30, 20, {0, 0, 48, 36});
    expectShownIsBackBuffer("after a resize");
    Ui::destroyWindow(window);
}

// Uses plain counters in place of a window: the first callback stands for presenting a finished
// image, the second for asking for a repaint. A draw is then broken on purpose, several times in a
// row, to see which of the two is called and how often.
TEST(WindowRenderTarget, FailedEndOfDrawMakesAFreshTargetAndAsksForRepaint) {
    direct2d();
    ::Test::LogCapture log;
    RenderTargetWindow target;
    int presents = 0, repaints = 0;
    target.createRenderTarget(1, 8, 8,
                              {[&](const Draw2d::Bitmap&, const Draw2d::Rect&) { ++presents; }, [&] { ++repaints; }});
    const Draw2d::RenderTarget* shared = target.target;
    // The surplus pop does not throw where it is made; the error surfaces at endDraw(), which
    // throws after the target has dealt with the failure. The checks after each call therefore see
    // the state already repaired.
    const auto fail = [&] {
        target.beginDraw();
        target.target->popAxisAlignedClip();  // nothing pushed: the draw is broken
        EXPECT_THROW(target.endDraw(), std::runtime_error);
    };
    const Draw2d::Bitmap* before = target.windowTarget()->target().get();
    fail();
    EXPECT_EQ(target.failedDraws(), 1u);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(presents, 0);
    // The pixel buffer is a new one of the same size, while the render target object in front of
    // it stays the same. That split lets the holders of the pointer go on drawing without being
    // told of the failure.
    EXPECT_NE(target.windowTarget()->target().get(), before);
    EXPECT_EQ(target.target, shared);  // controls keep their pointer to it
    EXPECT_EQ(target.windowTarget()->target()->width(), 8u);

    // Failing again and again stops asking for repaints, so a broken draw cannot loop.
    for (int i = 0; i < 4; ++i) fail();
    // Five failures in a row by now: the first three asked for a repaint, the fourth and fifth did
    // not. The log has one warning for the whole series, not one for each failure.
    EXPECT_EQ(repaints, 3);
    EXPECT_EQ(log.count("WARN"), 1u);

    // One good draw is presented and sets the failure count back to zero. The next failure counts
    // as the first of a new series, so it asks for a repaint again: three earlier requests plus
    // this one make four.
    target.beginDraw();
    target.endDraw();
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(target.failedDraws(), 0u);
    fail();
    EXPECT_EQ(repaints, 4);
}

// Writes style files into a test folder, starts the settings on them and reads brushes from a
// window's set. The window is constructed before any settings exist, which works because a brush
// is made at its first use. Member order matters: the set refers into the window and must follow
// it, and the folder comes first so that it is destroyed last.
class StyleBrushTest : public ::testing::Test {
protected:
    // Both files have to be on disk before the settings are created, because that is when they are
    // read. An empty user text means that no user file is written at all, not that an empty one
    // is.
    void start(const std::string& installed, const std::string& user) {
        folder.writeInstall("style.conf", installed);
        if (!user.empty()) folder.writeUser("style.conf", user);
        settings.emplace();
    }
    ::Test::InstallFolder folder;
    // Optional, so that a test decides when the settings are read and can end them and read
    // changed files afresh.
    std::optional<System::Singleton<Setting::SettingService>> settings;
    RenderTargetWindow window;
    RenderTargetWindow::BrushSet& set = window.brushSet;
};

// Covers how one key's text turns into the different brush forms: alpha, the half-alpha variant,
// list members, gradient and fade.
TEST_F(StyleBrushTest, ListAlphaAndFadeRules) {
    start(std::string(kLayout) +
              "[Color]\nBorder=ff000080\nFooterProgress=102030\nObjectVideo=ff0000,00ff00,0000ff80\n"
              "LevelMeterRed=ff0000,00ff00,0000ff\nText=00ff00\n",
          "");
    ::Test::LogCapture log;
    expectColor(colorOf(set.Text), 0, 1, 0, 1);
    // The last two digits are alpha: 80 in hex is 128, hence 128/255. The faint brush reads the
    // same key and halves that alpha to 64/255. A text of six digits, like that of Text above, has
    // alpha 1.
    expectColor(colorOf(set.Border), 1, 0, 0, 128 / 255.0f);
    expectColor(colorOf(set.BorderFaint), 1, 0, 0, 64 / 255.0f);
    // One colour in a list key: both list members equal.
    expectColor(colorOf(set.FooterProgress0), 16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1);
    expectColor(colorOf(set.FooterProgress1), 16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1);
    // Three colours: list members take the first two.
    expectColor(colorOf(set.LevelMeterRed1), 0, 1, 0, 1);
    // The gradient runs first to last; the fade uses only the last colour, from alpha 0.
    const auto& bar = set.ObjectVideo.createResource()->stops();
    // The key lists three colours but the gradient has two stops: ff0000 from the front and
    // 0000ff80 from the back. The green in the middle is not used.
    ASSERT_EQ(bar.size(), 2u);
    expectColor(bar[0].color, 1, 0, 0, 1);
    expectColor(bar[1].color, 0, 0, 1, 128 / 255.0f);
    const auto& fade = set.ObjectVideoFade.createResource()->stops();
    expectColor(fade[0].color, 0, 0, 1, 0);
    expectColor(fade[1].color, 0, 0, 1, 128 / 255.0f);
    EXPECT_EQ(set.ObjectVideo.createResource()->startPoint().x, 0);
    // Made once per set.
    EXPECT_EQ(set.Text.createResource().get(), set.Text.createResource().get());
    EXPECT_EQ(log.count("WARN"), 0u);
    EXPECT_EQ(log.count("ERROR"), 0u);
}

// The fallback works per colour, not per key or per file: a broken entry is replaced by the
// installed entry at the same place, and the valid entries beside it stay.
TEST_F(StyleBrushTest, BrokenUserColoursFallBackToTheInstalledOnesWithAWarning) {
    start(std::string(kLayout) + "[Color]\nText=00ff00\nBorder=0000ff\nGrouping=zz\nFooterProgress=ff0000,00ff00\n",
          "[Color]\nText=12345\nBorder=red\nFooterProgress=ff00ff,nope\n");
    ::Test::LogCapture log;
    expectColor(colorOf(set.Text), 0, 1, 0, 1);
    expectColor(colorOf(set.Border), 0, 0, 1, 1);
    expectColor(colorOf(set.FooterProgress0), 1, 0, 1, 1);  // the valid part of the user's list stays
    // The second entry of the user's list is "nope", so this brush takes the second installed
    // colour, 00ff00, and not the first one or the user's valid ff00ff.
    expectColor(colorOf(set.FooterProgress1), 0, 1, 0, 1);
    // Four brushes were made but three fell back: Text, Border and the second FooterProgress. The
    // first FooterProgress was taken from the user's list without a warning.
    EXPECT_EQ(log.count("WARN"), 3u);
    // Each broken text is reported in the settings' own words, naming where it stands in which file.
    const std::string user = folder.data("style.conf").string();
    const std::vector<::Test::LogEntry> errors = log.ofType("ERROR");
    ASSERT_EQ(errors.size(), 3u);
    const char* const at[] = {"(line 2) section=Color key=Text]", "(line 3) section=Color key=Border]",
                              "(line 4) section=Color key=FooterProgress]"};
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].message,
                  "ini file parameter invalid format(RGB) or undefined. in "
                  "System::IniFile::VALUE::toRGBA() [file=" +
                      user + at[i]);
    }
    // Broken in both files, or missing everywhere: a fixed grey, still a brush.
    expectColor(colorOf(set.Grouping), 0.5f, 0.5f, 0.5f, 1);
    expectColor(colorOf(set.LevelMeterGreen1), 0.5f, 0.5f, 0.5f, 1);
    // The same capture is still running, so the three earlier entries are included. Grouping and
    // LevelMeterGreen add one warning and one error each, which puts their errors at positions 3
    // and 4.
    EXPECT_EQ(log.count("WARN"), 5u);
    const std::vector<::Test::LogEntry> later = log.ofType("ERROR");
    ASSERT_EQ(later.size(), 5u);
    EXPECT_NE(later[3].message.find("section=Color key=Grouping]"), std::string::npos) << later[3].message;
    // rfind with position 0 matches at the very start or not at all, so this is a test for a
    // prefix. The section and key are checked separately below.
    EXPECT_EQ(later[4].message.rfind("ini file parameter invalid format(RGB) or undefined. in "
                                     "System::IniFile::VALUE::toRGBA() [",
                                     0),
              0u)
        << later[4].message;
    EXPECT_NE(later[4].message.find("section=Color key=LevelMeterGreen]"), std::string::npos) << later[4].message;
}

// Makes each brush of the set from the shipped file alone. A key that is missing or broken would
// be drawn grey with a warning, so an empty warning log shows that the file covers them all.
TEST_F(StyleBrushTest, ShippedStyleDefinesEveryBrushAndFont) {
    const std::string shipped = shippedStyle();
    ASSERT_FALSE(shipped.empty());
    start(shipped, "");
    ::Test::LogCapture log;
    // Pinned on purpose: adding or removing a brush has to change this number, along with the
    // table of rows in the next test.
    ASSERT_EQ(RenderTargetWindow::BrushSet::memberCount, 87u);
    for (std::size_t i = 0; i < RenderTargetWindow::BrushSet::memberCount; ++i) set.brush(i);
    // The first warning is put into the failure text. The condition is needed because the message
    // is built from element 0, which does not exist when there are no warnings.
    EXPECT_EQ(log.count("WARN"), 0u) << (log.count("WARN") ? log.ofType("WARN")[0].message : "");
    Setting::SettingService& s = *System::Singleton<Setting::SettingService>::instance();
    for (const char* key : {"Control", "EditControl", "LayerObject", "PreviewTime", "TimeGauge", "LevelMeter", "Footer",
                            "TextEdit", "Log"})
        EXPECT_GT(s.font.findOrAddValue(key).toInt(), 0) << key;
}

// The brushes as the window set lists them, each against its own key and form, and each colour against the
// shipped file's text read here on its own.
TEST_F(StyleBrushTest, EveryMemberTakesItsOwnKeyAndShippedColour) {
    const std::string shipped = shippedStyle();
    ASSERT_FALSE(shipped.empty());
    start(shipped, "");
    using Kind = RenderTargetWindow::BrushSet::Kind;
    struct Row {
        const char* name;
        const char* key;
        char form;  // s solid, 0/1 list colour, f alpha x 0.5, g first to last, d fade of the last
    };
    // The order must be that of BrushSet::members, as both are read with the same index. Name and
    // key differ where several brushes share a text: BorderFaint reads Border, the numbered ones
    // read their list, and the fades read the key of their bar, such as ObjectVideoFade from
    // ObjectVideo.
    const Row rows[] = {
        {"Background", "Background", 's'},
        {"WindowBorder", "WindowBorder", 's'},
        {"WindowSeparator", "WindowSeparator", 's'},
        {"Grouping", "Grouping", 's'},
        {"GroupingHover", "GroupingHover", 's'},
        {"GroupingSelect", "GroupingSelect", 's'},
        {"Border", "Border", 's'},
        {"BorderFocus", "BorderFocus", 's'},
        {"BorderSelect", "BorderSelect", 's'},
        {"BorderFaint", "Border", 'f'},
        {"Footer", "Footer", 's'},
        {"FooterProgress0", "FooterProgress", '0'},
        {"FooterProgress1", "FooterProgress", '1'},
        {"TitleHeader", "TitleHeader", 's'},
        {"Text", "Text", 's'},
        {"TextDisable", "TextDisable", 's'},
        {"TextSelect", "TextSelect", 's'},
        {"ButtonBody", "ButtonBody", 's'},
        {"ButtonBodyHover", "ButtonBodyHover", 's'},
        {"ButtonBodyPress", "ButtonBodyPress", 's'},
        {"ButtonBodyDisable", "ButtonBodyDisable", 's'},
        {"ButtonBodySelect", "ButtonBodySelect", 's'},
        {"SliderCursor", "SliderCursor", 's'},
        {"SliderThumbBody", "SliderThumbBody", 's'},
        {"SliderThumbBodyFocus", "SliderThumbBodyFocus", 's'},
        {"SliderThumbBorder", "SliderThumbBorder", 's'},
        {"TrackBarRange", "TrackBarRange", 's'},
        {"ZoomGauge", "ZoomGauge", 's'},
        {"ZoomGaugeHover", "ZoomGaugeHover", 's'},
        {"ZoomGaugeOff", "ZoomGaugeOff", 's'},
        {"ZoomGaugeOffHover", "ZoomGaugeOffHover", 's'},
        {"Layer", "Layer", 's'},
        {"LayerHeader", "LayerHeader", 's'},
        {"LayerHover", "LayerHover", 's'},
        {"LayerDisable", "LayerDisable", 's'},
        {"LayerSelect", "LayerSelect", 's'},
        {"LayerRange", "LayerRange", 's'},
        {"LayerRangeFrame", "LayerRangeFrame", 's'},
        {"ObjectVideo", "ObjectVideo", 'g'},
        {"ObjectVideoSelect", "ObjectVideoSelect", 's'},
        {"ObjectVideoFilter", "ObjectVideoFilter", 'g'},
        {"ObjectVideoFilterSelect", "ObjectVideoFilterSelect", 's'},
        {"ObjectVideoEffect", "ObjectVideoEffect", 'g'},
        {"ObjectVideoEffectSelect", "ObjectVideoEffectSelect", 's'},
        {"ObjectAudio", "ObjectAudio", 'g'},
        {"ObjectAudioSelect", "ObjectAudioSelect", 's'},
        {"ObjectAudioFilter", "ObjectAudioFilter", 'g'},
        {"ObjectAudioFilterSelect", "ObjectAudioFilterSelect", 's'},
        {"ObjectAudioEffect", "ObjectAudioEffect", 'g'},
        {"ObjectAudioEffectSelect", "ObjectAudioEffectSelect", 's'},
        {"ObjectControl", "ObjectControl", 'g'},
        {"ObjectControlSelect", "ObjectControlSelect", 's'},
        {"ObjectAudioFade", "ObjectAudio", 'd'},
        {"ObjectVideoFade", "ObjectVideo", 'd'},
        {"ClippingObjectFade", "ClippingObject", 'd'},
        {"ObjectTempBufferFade", "ObjectTempBuffer", 'd'},
        {"ObjectHover", "ObjectHover", 's'},
        {"ObjectSection", "ObjectSection", 's'},
        {"ObjectWaveform0", "ObjectWaveform", '0'},
        {"ObjectWaveform1", "ObjectWaveform", '1'},
        {"FrameRangeSelect", "FrameRangeSelect", 's'},
        {"FrameRangeOutside", "FrameRangeOutside", 's'},
        {"FrameCursor", "FrameCursor", 's'},
        {"FrameCursorWide", "FrameCursorWide", 's'},
        {"PlayerCursor", "PlayerCursor", 's'},
        {"GuideLine", "GuideLine", 's'},
        {"GridLine", "GridLine", 's'},
        {"Anchor", "Anchor", 's'},
        {"AnchorLine", "AnchorLine", 's'},
        {"AnchorIn", "AnchorIn", 's'},
        {"AnchorOut", "AnchorOut", 's'},
        {"AnchorSelect", "AnchorSelect", 's'},
        {"AnchorHover", "AnchorHover", 's'},
        {"AnchorEdge", "AnchorEdge", 's'},
        {"HandleX", "HandleX", 's'},
        {"HandleY", "HandleY", 's'},
        {"HandleZ", "HandleZ", 's'},
        {"HandleXHover", "HandleXHover", 's'},
        {"HandleYHover", "HandleYHover", 's'},
        {"HandleZHover", "HandleZHover", 's'},
        {"OutsideDisplay", "OutsideDisplay", 's'},
        {"LevelMeterRed0", "LevelMeterRed", '0'},
        {"LevelMeterRed1", "LevelMeterRed", '1'},
        {"LevelMeterYellow0", "LevelMeterYellow", '0'},
        {"LevelMeterYellow1", "LevelMeterYellow", '1'},
        {"LevelMeterGreen0", "LevelMeterGreen", '0'},
        {"LevelMeterGreen1", "LevelMeterGreen", '1'},
    };
    // The loop below runs over the rows and indexes the members with them. Equal counts keep that
    // index in range and show that no member is left without a row.
    ASSERT_EQ(std::size(rows), RenderTargetWindow::BrushSet::memberCount);

    // Section Color of the shipped text, key by key.
    std::map<std::string, std::vector<std::string>> colours;
    std::istringstream lines(shipped);
    std::string line, section;
    while (std::getline(lines, line)) {
        // The file was read in binary mode, so a line may still end in a carriage return. Left in
        // place, it would become part of the section name or of the last colour.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') section = line;
        const std::size_t eq = line.find('=');
        // The section name keeps its brackets, hence the comparison with "[Color]". The header
        // line itself is skipped because it has no equals sign; lines starting with a semicolon
        // are skipped as well.
        if (section != "[Color]" || line.empty() || line[0] == ';' || eq == std::string::npos) continue;
        // A key that appeared twice would add to the same list, and a solid brush would then fail
        // the check for exactly one colour.
        std::vector<std::string>& list = colours[line.substr(0, eq)];
        std::istringstream parts(line.substr(eq + 1));
        for (std::string part; std::getline(parts, part, ',');) list.push_back(part);
    }
    // Two hex digits to a channel, in the order red, green, blue, alpha; alpha stays 1 when there
    // are six digits. For example ff000080 gives 1, 0, 0 and 128/255. The length check does not
    // stop the function, so the loop also ends at eight digits to stay inside the array.
    const auto rgba = [](const std::string& hex) {
        EXPECT_TRUE(hex.size() == 6 || hex.size() == 8) << hex;
        std::array<float, 4> c{0, 0, 0, 1};
        for (std::size_t i = 0; i + 1 < hex.size() && i < 8; i += 2)
            c[i / 2] = static_cast<float>(std::stoi(hex.substr(i, 2), nullptr, 16)) / 255.0f;
        return c;
    };
    const auto expectStop = [](const Draw2d::Color& c, const std::array<float, 4>& e) {
        expectColor(c, e[0], e[1], e[2], e[3]);
    };

    ::Test::LogCapture log;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const RenderTargetWindow::BrushSet::Member& member = RenderTargetWindow::BrushSet::members[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(member.name, row.name);
        EXPECT_STREQ(member.key, row.key);
        // Has to stop the test here: the lookup in the next line would otherwise add an empty list
        // for the missing key, and the cases below read its first or last element.
        ASSERT_TRUE(colours.count(row.key)) << "the shipped style.conf lacks " << row.key;
        const std::vector<std::string>& list = colours[row.key];
        const Draw2d::Brush& brush = set.brush(i);
        switch (row.form) {
            case 's':
                EXPECT_EQ(member.kind, Kind::Solid);
                ASSERT_EQ(list.size(), 1u);
                expectStop(static_cast<const Draw2d::SolidColorBrush&>(brush).color(), rgba(list[0]));
                break;
            case 'f': {
                EXPECT_EQ(member.kind, Kind::Faint);
                std::array<float, 4> half = rgba(list[0]);
                half[3] *= 0.5f;
                expectStop(static_cast<const Draw2d::SolidColorBrush&>(brush).color(), half);
                break;
            }
            case '0':
            case '1': {
                EXPECT_EQ(member.kind, Kind::List);
                // The digit gives the place in the list, limited to its last entry. With one
                // colour in the list both members take it; with two or more, '1' takes the second.
                const std::size_t at = std::min<std::size_t>(row.form - '0', list.size() - 1);
                expectStop(static_cast<const Draw2d::SolidColorBrush&>(brush).color(), rgba(list[at]));
                break;
            }
            case 'g':
            case 'd': {
                EXPECT_EQ(member.kind, row.form == 'g' ? Kind::Gradient : Kind::Fade);
                const auto& stops = static_cast<const Draw2d::LinearGradientBrush&>(brush).stops();
                ASSERT_EQ(stops.size(), 2u);
                // A gradient starts at the first colour of the list. A fade starts at the last
                // colour with its alpha set to 0 and ends at that same colour as written, so just
                // the opacity changes along it.
                std::array<float, 4> first = rgba(row.form == 'g' ? list.front() : list.back());
                if (row.form == 'd') first[3] = 0;
                expectStop(stops[0].color, first);
                expectStop(stops[1].color, rgba(list.back()));
                break;
            }
        }
    }
    EXPECT_EQ(log.count("WARN"), 0u);
}

// Odd hand-written texts: what the conversion refuses falls back to the installed colour, said in a WARN
// naming the key; what it takes is used as written.
TEST_F(StyleBrushTest, OddColourTextsAreTakenOrRefusedAsTheConversionRules) {
    // The installed colour is blue throughout, and no user text that is accepted gives blue. A
    // result of blue therefore always means a fallback, and any other colour means that the user's
    // text was used.
    start(std::string(kLayout) +
              "[Color]\nText=0000ff\nBorder=0000ff\nFooter=0000ff\nTitleHeader=0000ff\nButtonBody=0000ff\n"
              "ButtonBodyHover=0000ff\nButtonBodyPress=0000ff\nButtonBodyDisable=0000ff\nButtonBodySelect=0000ff\n"
              "SliderCursor=0000ff\nLayer=0000ff\nFooterProgress=0000ff,0000ff\nObjectWaveform=0000ff,0000ff\n",
          "[Color]\nText=fff\nBorder=ff0000,00ff00\nFooter=nan\nTitleHeader=-10000\nButtonBody=ffffffffff\n"
          "ButtonBodyHover=\nButtonBodyPress= FF8000 \nButtonBodyDisable=ff000000\nButtonBodySelect=ff000080ff\n"
          "SliderCursor=#ff0000\nLayer=FfEe00\nFooterProgress=00ff00,\nObjectWaveform=,00ff00,ff0000\n");
    // One brush, a description of the text it reads, the colour expected and whether the text is
    // refused. The text field goes into the trace of a failure; it is not what is parsed.
    struct Case {
        Media::ComResource<Draw2d::SolidColorBrush>* member;
        const char* text;
        float r, g, b, a;
        bool refused;
    };
    // Blue and alpha of the installed 0000ff, under a short name so that the fallback rows stand
    // out in the table as 0, 0, o, o.
    const float o = 1.0f;
    // Of the fifteen cases ten are refused. The taken ones show that blanks and mixed case do not
    // matter (FF8000 gives 128/255 for green, FfEe00 gives 238/255) and that alpha 00 is kept, not
    // treated as missing. In the lists each entry is judged by itself: a leading empty colour is
    // refused while the second is still taken.
    const Case cases[] = {
        {&set.Text, "fff (too short)", 0, 0, o, o, true},
        {&set.Border, "a list where one colour is read", 0, 0, o, o, true},
        {&set.Footer, "nan", 0, 0, o, o, true},
        {&set.TitleHeader, "-10000", 0, 0, o, o, true},
        {&set.ButtonBody, "ten digits", 0, 0, o, o, true},
        {&set.ButtonBodyHover, "empty", 0, 0, o, o, true},
        {&set.ButtonBodyPress, "blanks around", 1, 128 / 255.0f, 0, 1, false},
        {&set.ButtonBodyDisable, "alpha 00", 1, 0, 0, 0, false},
        {&set.ButtonBodySelect, "too many digits", 0, 0, o, o, true},
        {&set.SliderCursor, "#ff0000", 0, 0, o, o, true},
        {&set.Layer, "mixed case", 1, 238 / 255.0f, 0, 1, false},
        {&set.FooterProgress0, "first of a list that ends in an empty colour", 0, 1, 0, 1, false},
        {&set.FooterProgress1, "empty last colour", 0, 0, o, o, true},
        {&set.ObjectWaveform0, "empty first colour", 0, 0, o, o, true},
        {&set.ObjectWaveform1, "second of three", 0, 1, 0, 1, false},
    };
    std::size_t refused = 0;
    for (const Case& c : cases) {
        // The capture below is new for each case, and the brush is made inside its lifetime, so
        // the count belongs to this one text.
        SCOPED_TRACE(c.text);
        ::Test::LogCapture log;
        expectColor(colorOf(*c.member), c.r, c.g, c.b, c.a);
        EXPECT_EQ(log.count("WARN"), c.refused ? 1u : 0u);
        if (c.refused && log.count("WARN")) {
            EXPECT_NE(log.ofType("WARN")[0].message.find("the installed colour is used"), std::string::npos);
        }
        refused += c.refused;
    }
    EXPECT_GT(refused, 0u);
}

// A style file that is there but cannot be read is named in a WARN, and the colours come from the other
// file; without an installed file, a key the user's file lacks is drawn grey with a WARN naming that file.
TEST_F(StyleBrushTest, AnUnreadableOrMissingStyleFileIsNamed) {
    folder.writeInstall("style.conf", std::string(kLayout) + "[Color]\nText=00ff00\n");
    folder.writeUser("style.conf", "[Color]\nText=ff0000\n");
    {
        // Holding the user's file open for replacement makes it unreadable while the settings
        // start. It was written first, so the file exists and the failure is one of reading, not
        // of absence.
        Platform::Os::FileStream writer;
        ASSERT_EQ(writer.open(folder.data("style.conf").string(), Platform::Os::FileStream::Mode::Replace), 0);
        ::Test::LogCapture log;
        settings.emplace();
        // Gives up the replacement once the settings have been read. The colour checked below
        // still comes from the installed file, green and not the user's red, because the user's
        // file is not read again afterwards.
        writer.discard();
        const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].message,
                  "cannot read " + folder.data("style.conf").string() + "; its settings are not used in this run.");
        expectColor(colorOf(set.Text), 0, 1, 0, 1);
    }
    // The old settings are ended before the files change and new ones are made after, so the
    // second half starts with an installed file missing from the outset. The user's file now
    // carries the layout section too, since nothing else can supply it.
    settings.reset();
    std::filesystem::remove(folder.install("style.conf"));
    folder.writeUser("style.conf", std::string(kLayout) + "[Color]\nText=ff0000\n");
    settings.emplace();
    // A second window is needed because the fixture's set already holds a Text brush made under
    // the first settings and would return that one.
    RenderTargetWindow other;
    ::Test::LogCapture log;
    expectColor(colorOf(other.brushSet.Text), 1, 0, 0, 1);
    expectColor(colorOf(other.brushSet.Grouping), 0.5f, 0.5f, 0.5f, 1);
    const std::vector<::Test::LogEntry> warnings = log.ofType("WARN");
    // The user's file defines Text, so no warning comes from it; the single one belongs to
    // Grouping. The capture starts after the settings were made, so messages from reading the
    // files are not counted here.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("installed file " + folder.install("style.conf").string() + ": cannot be read"),
              std::string::npos)
        << warnings[0].message;
}

// The colours are those read at start-up: a style file edited while the program runs changes neither the
// brushes already made nor those of a window opened afterwards, and each window has brushes of its own.
TEST_F(StyleBrushTest, AStyleFileEditedWhileRunningChangesNoBrush) {
    // Border is broken in the user's file: its fallback is the installed colour of start-up too.
    start(std::string(kLayout) + "[Color]\nText=00ff00\nGrouping=0000ff\nBorder=00ffff\n",
          "[Color]\nText=ff0000\nBorder=zz\n");
    // Made before the files change. The other brushes checked below are made after it, so both a
    // kept brush and a late one are covered.
    const Draw2d::SolidColorBrush* made = set.Text.createResource().get();
    folder.writeUser("style.conf", "[Color]\nText=ffffff\nGrouping=ffffff\n");
    // Both files now say white wherever a colour is expected below. A result of white would
    // therefore show that a file had been read again.
    folder.writeInstall("style.conf", std::string(kLayout) + "[Color]\nText=ffffff\nGrouping=ffffff\nBorder=ffffff\n");
    RenderTargetWindow floating;
    expectColor(colorOf(set.Text), 1, 0, 0, 1);
    EXPECT_EQ(set.Text.createResource().get(), made);
    expectColor(colorOf(floating.brushSet.Text), 1, 0, 0, 1);
    expectColor(colorOf(floating.brushSet.Grouping), 0, 0, 1, 1);
    expectColor(colorOf(floating.brushSet.Border), 0, 1, 1, 1);
    // The first brush is still held by the fixture's set, so the two exist at the same time and
    // different addresses mean different brushes.
    EXPECT_NE(floating.brushSet.Text.createResource().get(), made);
}

// Compares the addresses of set members and makes no brush, so it needs neither a style file nor
// running settings.
TEST(StyleBrushList, ObjectBarBrushesByType) {
    RenderTargetWindow window;
    auto& set = window.brushSet;
    struct Case {
        std::int32_t type;
        bool controls;
        Media::ComResource<Draw2d::LinearGradientBrush>* bar;
        Media::ComResource<Draw2d::SolidColorBrush>* selected;
    };
    // The second value matters for type 1, which changes from the video pair to the control pair;
    // for type 2 the audio pair is expected although it is true. Types 3, 6 and 9 share the
    // brushes of 1, 4 and 7. Type 10 and the values 0 and 42 get the control pair, so an unknown
    // type still has a brush.
    const Case cases[] = {
        {1, false, &set.ObjectVideo, &set.ObjectVideoSelect},
        {1, true, &set.ObjectControl, &set.ObjectControlSelect},
        {2, true, &set.ObjectAudio, &set.ObjectAudioSelect},
        {3, false, &set.ObjectVideo, &set.ObjectVideoSelect},
        {4, false, &set.ObjectVideoFilter, &set.ObjectVideoFilterSelect},
        {5, false, &set.ObjectAudioFilter, &set.ObjectAudioFilterSelect},
        {6, false, &set.ObjectVideoFilter, &set.ObjectVideoFilterSelect},
        {7, false, &set.ObjectVideoEffect, &set.ObjectVideoEffectSelect},
        {8, false, &set.ObjectAudioEffect, &set.ObjectAudioEffectSelect},
        {9, false, &set.ObjectVideoEffect, &set.ObjectVideoEffectSelect},
        {10, false, &set.ObjectControl, &set.ObjectControlSelect},
        {0, false, &set.ObjectControl, &set.ObjectControlSelect},
        {42, false, &set.ObjectControl, &set.ObjectControlSelect},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Resource::StyleBrushList::getObjectBrush(set, c.type, c.controls), c.bar) << c.type;
        EXPECT_EQ(Resource::StyleBrushList::getObjectSelectBrush(set, c.type, c.controls), c.selected) << c.type;
    }
}

// Needs the image service with the icon resources installed and two windows with targets, because
// a decoded picture belongs to the target of one window.
TEST(BitmapSet, EveryIconDecodesOncePerWindowAt32By32) {
    direct2d();
    System::Singleton<Media::ImageService> images;
    Window::IconResources::install(*System::Singleton<Media::ImageService>::instance());
    // Every picture of the set is a resource; the one resource more is the program's own icon.
    ASSERT_EQ(Window::IconResources::entryCount, RenderTargetWindow::BitmapSet::memberCount + 1);
    RenderTargetWindow a, b;
    // Pictures cannot be made before a render target exists. Its own size, 4 by 4 here, has no
    // bearing on the 32 by 32 of the icons, and the callbacks can stay empty as nothing is drawn.
    a.createRenderTarget(1, 4, 4, {});
    b.createRenderTarget(2, 4, 4, {});
    for (std::size_t i = 0; i < RenderTargetWindow::BitmapSet::memberCount; ++i) {
        const Draw2d::Bitmap& picture = a.bitmapSet.bitmap(i);
        EXPECT_EQ(picture.width(), 32u) << RenderTargetWindow::BitmapSet::members[i].name;
        EXPECT_EQ(picture.height(), 32u);
        EXPECT_EQ(&a.bitmapSet.bitmap(i), &picture);  // decoded once
        EXPECT_NE(&b.bitmapSet.bitmap(i), &picture);  // each window its own
    }
    // Drawn pictures are not empty: the camera has opaque pixels at its body.
    const Draw2d::Bitmap& camera = *a.bitmapSet.IconCamera.createResource();
    // Row 18, column 10, four bytes to a pixel, and the last byte of the four is alpha.
    EXPECT_EQ(camera.pixels()[18 * camera.stride() + 10 * 4 + 3], 255);
}

// Two different failures: without a render target the request throws, while a picture missing from
// the resources gives an empty substitute, so drawing code can go on.
TEST(BitmapSet, NoWindowTargetThrowsAndAMissingPictureShowsAsAnEmptyOne) {
    System::Singleton<Media::ImageService> images;
    RenderTargetWindow window;
    EXPECT_THROW(window.bitmapSet.IconLock.createResource(), std::runtime_error);
    // The failed request leaves nothing behind in the member, so the same member can make its
    // picture once the window has a target, as happens below.
    EXPECT_FALSE(window.bitmapSet.IconLock.resource);
    window.createRenderTarget(1, 4, 4, {});
    System::Singleton<Media::ImageService>::instance()->setResources(nullptr, 0);
    // A picture that is not there is an icon-sized picture with nothing in it, made once for the window.
    const Draw2d::Bitmap& picture = *window.bitmapSet.IconLock.createResource();
    ASSERT_EQ(picture.width(), 32u);
    ASSERT_EQ(picture.height(), 32u);
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) ASSERT_EQ(picture.pixels()[y * picture.stride() + x * 4 + 3], 0);
    EXPECT_EQ(window.bitmapSet.IconLock.createResource().get(), &picture);
}

// The widest run of covered pixels (alpha above half) in the row.
int runInRow(const Draw2d::Bitmap& b, int y) {
    int best = 0, run = 0;
    for (std::uint32_t x = 0; x < b.width(); ++x) {
        // Adds to the run while pixels are covered and starts again at 0 on a gap. The best value
        // is updated at each pixel, so a run that reaches the right edge counts too.
        run = b.pixels()[y * b.stride() + x * 4 + 3] > 127 ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// Measures the shapes through the middle row of a box 20 high. The target is 40 wide so that the
// double-width box fits as well.
TEST(IconShape, DotsAndStrokesScaleWithTheBoxHeight) {
    direct2d();
    RenderTargetWindow window;
    window.createRenderTarget(1, 40, 20, {});
    auto white = Draw2d::SolidColorBrush::create({1, 1, 1, 1});
    // Clears first, so nothing of the shape before remains. The result is the target's own bitmap,
    // not a copy, so each picture is measured before the next one is drawn.
    const auto draw = [&](const Control::IconShape& shape, float w, float h) {
        window.beginDraw();
        window.target->clear(nullptr);
        window.fillPolygon(shape, 0, 0, w, h, *white);
        window.endDraw();
        return window.windowTarget()->target();
    };
    EXPECT_NEAR(runInRow(*draw(Control::IconShape::Dot, 20, 20), 10), 11, 1);  // 0.55 of 20
    // In a box twice as wide the dot stays 11 across: line widths follow the height only.
    EXPECT_NEAR(runInRow(*draw(Control::IconShape::Dot, 40, 20), 10), 11, 1);
    // WideMinus spans 0.15 to 0.7 plus its round caps (0.075 of the height each side).
    EXPECT_NEAR(runInRow(*draw(Control::IconShape::WideMinus, 20, 20), 10), 14, 1);
    // Exact, where the round shapes above are allowed one pixel either way for their partly
    // covered edges.
    EXPECT_EQ(runInRow(*draw(Control::IconShape::Stop, 20, 20), 10), 10);
}

// The covered area (summed alpha, in pixels) and its horizontal centre over a part of the target.
struct Ink {
    double area = 0, centreX = 0;
};
// The range excludes x1 and y1. A partly covered pixel counts by its alpha, so the area of a
// smooth edge comes out close to the true one. Positions are taken at pixel centres: full pixels 9
// and 10 give (9.5 + 10.5) / 2 = 10. With nothing covered the centre stays 0, which avoids a
// division by zero.
Ink inkIn(const Draw2d::Bitmap& b, int x0, int y0, int x1, int y1) {
    Ink ink;
    double moment = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const double a = b.pixels()[y * b.stride() + x * 4 + 3] / 255.0;
            ink.area += a;
            moment += a * (x + 0.5);
        }
    if (ink.area > 0) ink.centreX = moment / ink.area;
    return ink;
}

// In a box 20 high the round dots of the list icon are 0.175 of the height across (3.5 pixels), the dot
// icon's 0.55 (11 pixels) and centred; the slider's plus and minus are placed off the centre.
TEST(IconShape, DotSizesAndTheOffCentreSliderSigns) {
    direct2d();
    RenderTargetWindow window;
    window.createRenderTarget(1, 20, 20, {});
    auto white = Draw2d::SolidColorBrush::create({1, 1, 1, 1});
    const auto draw = [&](const Control::IconShape& shape) {
        window.beginDraw();
        window.target->clear(nullptr);
        window.fillPolygon(shape, 0, 0, 20, 20, *white);
        window.endDraw();
        return window.windowTarget()->target();
    };
    constexpr double kPi = 3.14159265358979;
    const auto list = draw(Control::IconShape::List);
    // Left of the bars (which start at 0.4 less their cap, x = 7) only the three dots at x = 4.
    for (const int y : {4, 10, 16}) {
        // Six rows around each dot and the columns 0 to 6. A dot of radius 1.75 at x = 4 spans
        // 2.25 to 5.75 and fits inside, and the three bands do not overlap, so each measurement
        // holds one dot, about 9.6 pixels in area.
        const Ink dot = inkIn(*list, 0, y - 3, 7, y + 3);
        EXPECT_NEAR(dot.area, kPi * 1.75 * 1.75, 1.0) << y;
        EXPECT_NEAR(dot.centreX, 4.0, 0.2) << y;
    }
    const Ink dot = inkIn(*draw(Control::IconShape::Dot), 0, 0, 20, 20);
    EXPECT_NEAR(dot.area, kPi * 5.5 * 5.5, 2.0);
    EXPECT_NEAR(dot.centreX, 10.0, 0.2);
    // The plus: its upright stroke at 0.6 of the width (above the crossing bar), the bar from 0.28 to 0.92.
    const auto plus = draw(Control::IconShape::WidePlus);
    // Rows 6 and 7 lie above the bar, which is 3 thick around y = 10 and so starts at 8.5. They
    // hold the upright alone, at 0.6 of 20, which is 12.
    EXPECT_NEAR(inkIn(*plus, 0, 6, 20, 8).centreX, 12.0, 0.2);
    EXPECT_NEAR(inkIn(*plus, 0, 10, 20, 11).centreX, (5.6 + 18.4) / 2, 0.3);
    // The stroke runs from 4.1 to 19.9. The end pixels, 4 and 19, are more than half covered and
    // count, so the run is columns 4 to 19, which is 16.
    EXPECT_EQ(runInRow(*plus, 10), 16);  // 5.6 - 1.5 to 18.4 + 1.5 with the caps
    // The minus from 0.15 to 0.7.
    const auto minus = draw(Control::IconShape::WideMinus);
    // From 3 to 14 the centre is 8.5, left of the middle of the box at 10. The round caps add the
    // same length at both ends and do not move it.
    EXPECT_NEAR(inkIn(*minus, 0, 10, 20, 11).centreX, (3.0 + 14.0) / 2, 0.3);
}

}  // namespace
