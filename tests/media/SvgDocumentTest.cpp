// SVG documents drawn into GPU textures: monochrome detection and recolouring, size attributes, the
// errors of unreadable files (loading beside a draw: SvgDocumentConcurrencyTest).
// Pixels are read back through the GPU layer; tolerance 2/255 per channel (8-bit drawing, half-float
// texture), on pixels kept away from shape edges.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Direct3DFixture.h"
#include "media/CpuAccessBuffer.h"
#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "media/SvgDocument.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace {

using GpuTest::Image;
using Media::SvgDocument;

constexpr GpuTest::Tolerance kTolerance = GpuTest::Tolerance::absolute(2.0f / 255, 2.0f / 255);

class SvgFiles : public ::testing::Test {
protected:
    void SetUp() override {
        MediaTest::direct3D();
        folder_ =
            std::filesystem::temp_directory_path() / ("mobrix-svg-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writes a file of a 4 × 2 drawing (pixel coordinates unless the text sets a view box).
    std::wstring write(const std::string& name, const std::string& body, const std::string& rootAttributes = "") {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' " << rootAttributes << ">" << body << "</svg>";
        return System::utf8ToWide(path.string());
    }
    std::wstring writeRaw(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder_ / name;
        std::ofstream(path) << text;
        return System::utf8ToWide(path.string());
    }
    std::wstring missing() const { return System::utf8ToWide((folder_ / "missing.svg").string()); }

    std::filesystem::path folder_;
};

// Expected premultiplied pixels of a 4 × 2 image: left half one colour, right half another (straight).
Image halves(const SvgDocument::Color& left, const SvgDocument::Color& right) {
    Image image(4, 2);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            const SvgDocument::Color& c = x < 2 ? left : right;
            image.set(x, y, c.r * c.a, c.g * c.a, c.b * c.a, c.a);
        }
    }
    return image;
}

const char* kTwoRects =
    "<rect x='0' y='0' width='2' height='2' fill='%1'/><rect x='2' y='0' width='2' height='2' fill='%2'/>";

std::string twoRects(const std::string& left, const std::string& right) {
    std::string text = kTwoRects;
    text.replace(text.find("%1"), 2, left);
    text.replace(text.find("%2"), 2, right);
    return text;
}

TEST_F(SvgFiles, DetectsMonochromeDrawingsAndSizes) {
    const struct {
        const char* name;
        std::string body;
        std::string root;
        bool monochrome, hasSize;
    } cases[] = {
        {"same-red", twoRects("red", "rgba(255,0,0,0.5)"), "", true, false},
        {"red-blue", twoRects("red", "blue"), "", false, false},
        {"no-fill", "<rect width='2' height='2'/>", "", true, false},
        {"black-then-red", twoRects("black", "red"), "", true, false},
        {"red-then-black", twoRects("red", "black"), "", false, false},
        {"nested", "<g fill='red'><rect width='1' height='1' fill='#f00'/><g><rect fill='blue'/></g></g>", "", false,
         false},
        {"other-paints", twoRects("none", "url(#x)") + "<rect fill='currentColor'/><rect fill='red'/>", "", true,
         false},
        // Paints written in the style attribute, as drawing programs write them; the declaration wins.
        {"style-same", "<rect style='fill:#f00'/><rect style='stroke:blue; fill: red;'/>", "", true, false},
        {"style-two", "<rect style='fill:#f00'/><rect fill='red' style='fill:blue'/>", "", false, false},
        {"style-over-attribute", "<rect fill='blue' style='fill:red'/><rect fill='red'/>", "", true, false},
        {"width", twoRects("red", "red"), "width='4'", true, true},
        {"height", twoRects("red", "red"), "height='2'", true, true},
    };
    for (const auto& c : cases) {
        SvgDocument document(write(std::string(c.name) + ".svg", c.body, c.root));
        EXPECT_EQ(document.monochrome, c.monochrome) << c.name;
        EXPECT_EQ(document.hasSize, c.hasSize) << c.name;
    }
    // A transparent first colour is replaced by a later one.
    SvgDocument late(write("late.svg", twoRects("rgba(0,255,0,0)", "red")));
    EXPECT_TRUE(late.monochrome);
}

TEST_F(SvgFiles, DrawsMonochromeDrawingsInTheRequestedColour) {
    const SvgDocument::Color green{0, 1, 0, 1};
    // Each fill keeps its own alpha.
    auto same = SvgDocument::renderToBuffer(write("same.svg", twoRects("red", "rgba(255,0,0,0.5)")), 4, 2, green, 0);
    ASSERT_TRUE(same);
    EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(*same), halves(green, {0, 1, 0, 0.5f}), kTolerance));
    // The same with the fills in style attributes, the other declarations kept.
    auto styled = SvgDocument::renderToBuffer(
        write("styled.svg",
              "<rect width='2' height='2' style='fill:red'/>"
              "<rect x='2' width='2' height='2' style='stroke:none;fill:rgba(255,0,0,0.5);opacity:1'/>"),
        4, 2, green, 0);
    ASSERT_TRUE(styled);
    EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(*styled), halves(green, {0, 1, 0, 0.5f}), kTolerance));
    // Two colours: drawn as they are.
    auto two = SvgDocument::renderToBuffer(write("two.svg", twoRects("red", "blue")), 4, 2, green, 0);
    ASSERT_TRUE(two);
    EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(*two), halves({1, 0, 0, 1}, {0, 0, 1, 1}), kTolerance));
    // No fill at all: the white of the root becomes the requested colour.
    auto none = SvgDocument::renderToBuffer(write("none.svg", "<rect width='2' height='2'/>"), 4, 2, green, 0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(*none), halves(green, {0, 0, 0, 0}), kTolerance));
}

// Black fills met before the first other colour count as that colour: all are drawn in the requested one.
// Met after it, the drawing keeps its own colours. A fill that is transparent keeps its alpha of 0.
TEST_F(SvgFiles, BlackFillsFollowTheFirstOtherColour) {
    const SvgDocument::Color green{0, 1, 0, 1};
    const SvgDocument::Color clear{0, 0, 0, 0};
    const struct {
        const char* name;
        std::string left, right;
        SvgDocument::Color drawnLeft, drawnRight;
    } cases[] = {
        {"black-red", "black", "red", green, green},
        {"red-black", "red", "black", {1, 0, 0, 1}, {0, 0, 0, 1}},
        {"clear-red", "rgba(0,0,255,0)", "rgba(255,0,0,0.5)", clear, {0, 1, 0, 0.5f}},
    };
    for (const auto& c : cases) {
        auto drawn =
            SvgDocument::renderToBuffer(write(std::string(c.name) + ".svg", twoRects(c.left, c.right)), 4, 2, green, 0);
        ASSERT_TRUE(drawn) << c.name;
        EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(*drawn), halves(c.drawnLeft, c.drawnRight), kTolerance))
            << c.name;
    }
}

// Mask figures are drawn straight into the mask format: one byte a pixel holding the drawing's alpha.
TEST_F(SvgFiles, DrawsIntoTheRequestedFormat) {
    const std::uint32_t mask = Media::Direct3DService::Get().maskFormat;
    auto drawn =
        SvgDocument::renderToBuffer(write("mask.svg", twoRects("red", "rgba(255,0,0,0.5)")), 4, 2, {0, 1, 0, 1}, mask);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->format, mask);
    Media::CpuAccessBuffer staging(drawn->width, drawn->height, drawn->format);
    Media::Direct3DService::Get().context->copyResource(staging.texture, drawn->texture);
    Media::CpuAccessBuffer::Read read(staging);
    for (std::uint32_t y = 0; y < 2; ++y) {
        const std::uint8_t* row = read.data() + y * read.rowPitch();
        EXPECT_EQ(std::vector<std::uint8_t>(row, row + 4), (std::vector<std::uint8_t>{255, 255, 128, 128})) << y;
    }
}

TEST_F(SvgFiles, ScalesDocumentsWithASizeToTheRequestedSize) {
    const SvgDocument::Color blue{0, 0, 1, 1};
    // Drawn at 1 × 1 in its own units, it fills 4 × 2 once its size is set.
    const std::string half =
        "<rect width='0.5' height='1' fill='red'/><rect x='0.5' width='0.5' height='1' fill='blue'/>";
    auto sized = SvgDocument::renderToBuffer(
        write("sized.svg", half, "viewBox='0 0 1 1' width='1' height='1' preserveAspectRatio='none'"), 4, 2, blue, 0);
    ASSERT_TRUE(sized);
    EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(*sized), halves({1, 0, 0, 1}, blue), kTolerance));
    // Without a size only the viewport is set: the document's own pixel units decide.
    auto unsized =
        SvgDocument::renderToBuffer(write("unsized.svg", "<rect width='2' height='2' fill='red'/>"), 4, 2, blue, 0);
    ASSERT_TRUE(unsized);
    EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(*unsized), halves(blue, {0, 0, 0, 0}), kTolerance));
}

TEST_F(SvgFiles, UnreadableFilesGiveNothingAndOneErrorLineTheFileNamed) {
    int errors = 0;
    std::string lastCall, warnings;
    System::Log::setHandler([&](const System::Log::Type& type, const char*, const char* message) {
        if (&type == &System::Log::ERROR) {
            ++errors;
            lastCall = message;
        } else if (&type == &System::Log::WARN) {
            warnings += message;
        }
    });
    // Nested far deeper than any drawing: refused by the parser rather than walked.
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "<g>";
    std::string kernel;
    for (int i = 0; i < 401; ++i) kernel += "1 ";
    const struct {
        const char* name;
        std::wstring path;
        const char* call;
    } cases[] = {
        {"missing", missing(), "SHCreateStreamOnFileEx"},
        {"broken", writeRaw("broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect>"), "CreateSvgDocument"},
        {"empty", writeRaw("empty.svg", ""), "CreateSvgDocument"},
        {"not-svg", writeRaw("page.svg", "<html/>"), "CreateSvgDocument"},
        {"deep", write("deep.svg", deep), "CreateSvgDocument"},
        // Text the renderer can not lay out and a kernel larger than it holds (either would end the program).
        {"huge-text", write("text.svg", "<text font-size='3000000' y='1'>H</text>"), "CreateSvgDocument"},
        {"huge-kernel",
         write("kernel.svg", "<filter id='f'><feConvolveMatrix kernelMatrix='" + kernel +
                                 "'/></filter><rect width='4' height='2' filter='url(#f)'/>"),
         "CreateSvgDocument"},
    };
    for (const auto& c : cases) {
        const std::string fileName = std::filesystem::path(System::wideToUtf8(c.path)).filename().string();
        errors = 0;
        warnings.clear();
        EXPECT_FALSE(SvgDocument::tryLoad(c.path)) << c.name;
        EXPECT_EQ(errors, 1) << c.name;
        EXPECT_NE(lastCall.find(c.call), std::string::npos) << c.name << ": " << lastCall;
        // The log says which file it was, not only which call failed.
        EXPECT_NE(warnings.find(fileName), std::string::npos) << c.name << ": " << warnings;
        errors = 0;
        EXPECT_FALSE(SvgDocument::renderToBuffer(c.path, 4, 2, {1, 1, 1, 1}, 0)) << c.name;
        EXPECT_EQ(errors, 1) << c.name;
        try {
            SvgDocument document(c.path);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(fileName), std::string::npos) << c.name << ": " << e.what();
        }
    }
    System::Log::setHandler(nullptr);
    EXPECT_TRUE(SvgDocument::tryLoad(write("good.svg", "<rect/>")));
}

TEST_F(SvgFiles, ADrawingTheRendererGivesUpOnKeepsWhatWasDrawn) {
    // Ten million instances of a small square: the renderer accepts the document but stops drawing it at
    // its instancing limit. The red square drawn before that stands, in the requested colour.
    std::string body = "<rect width='2' height='2' fill='red'/><defs><rect id='l0' width='1' height='1' fill='red'/>";
    for (int level = 1; level <= 7; ++level) {
        body += "<g id='l" + std::to_string(level) + "'>";
        for (int i = 0; i < 10; ++i) body += "<use href='#l" + std::to_string(level - 1) + "'/>";
        body += "</g>";
    }
    body += "</defs><use href='#l7'/>";
    const SvgDocument::Color green{0, 1, 0, 1};
    std::unique_ptr<Media::ResourceBuffer> drawn;
    ASSERT_NO_THROW(drawn = SvgDocument::renderToBuffer(write("instances.svg", body), 4, 2, green, 0));
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(GpuTest::imagesMatch(MediaTest::readImage(*drawn), halves(green, {0, 0, 0, 0}), kTolerance));
}

TEST_F(SvgFiles, NoiseOfAnyOctaveCountEnds) {
    // A billion octaves would take hours at every pixel; past a few dozen nothing more shows.
    const auto noise = [&](const std::string& name, const std::string& octaves) {
        return SvgDocument::renderToBuffer(
            write(name,
                  "<filter id='f' x='0' y='0' width='1' height='1'><feTurbulence baseFrequency='0.3' numOctaves='" +
                      octaves + "'/></filter><rect width='4' height='2' filter='url(#f)'/>",
                  "viewBox='0 0 4 2'"),
            4, 2, {1, 1, 1, 1}, 0);
    };
    const auto endless = noise("endless.svg", "1000000000");
    const auto many = noise("many.svg", "24");
    ASSERT_TRUE(endless);
    ASSERT_TRUE(many);
    const Image drawn = MediaTest::readImage(*endless);
    EXPECT_TRUE(GpuTest::imagesMatch(drawn, MediaTest::readImage(*many), kTolerance));
    // Noise, not an empty texture.
    bool painted = false;
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) painted = painted || drawn.at(x, y)[3] > 0;
    EXPECT_TRUE(painted);
}

// A drawing reaches nothing outside its own file: another file named by a "use", an "image" or an
// included text draws nothing, by relative or absolute path, and an external entity is refused or
// draws nothing. The same content written into the file itself does draw.
TEST_F(SvgFiles, DrawsNothingFromOutsideItsOwnFile) {
    const std::string other = (folder_ / "other.svg").string();
    std::ofstream(other) << "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2'>"
                            "<rect id='r' width='4' height='2' fill='red'/></svg>";
    const std::string words = (folder_ / "words.txt").string();
    std::ofstream(words) << "HHHHHHHH";
    const std::string root = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xi='http://www.w3.org/2001/XInclude'>";
    const auto ink = [](Media::ResourceBuffer& buffer) {
        const Image image = MediaTest::readImage(buffer);
        int painted = 0;
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x) painted += image.at(x, y)[3] > 0 ? 1 : 0;
        return painted;
    };
    const auto draw = [&](const std::string& name, const std::string& text) {
        return SvgDocument::renderToBuffer(writeRaw(name, text), 4, 2, {0, 1, 0, 1}, 0);
    };
    const struct {
        const char* name;
        std::string text;
    } outside[] = {
        {"use-relative.svg", root + "<use href='other.svg#r'/></svg>"},
        {"use-absolute.svg", root + "<use href='file://" + other + "#r'/></svg>"},
        {"image-relative.svg", root + "<image href='other.svg' width='4' height='2'/></svg>"},
        {"image-absolute.svg", root + "<image href='file://" + other + "' width='4' height='2'/></svg>"},
        {"include.svg",
         root + "<text y='2' font-size='40'><xi:include href='file://" + words + "' parse='text'/></text></svg>"},
    };
    for (const auto& c : outside) {
        const auto drawn = draw(c.name, c.text);
        ASSERT_TRUE(drawn) << c.name;
        EXPECT_EQ(ink(*drawn), 0) << c.name;
    }
    const auto entity = draw("entity.svg", "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file://" + words +
                                               "'>]>" + root + "<text y='2' font-size='40'>&x;</text></svg>");
    if (entity) {
        EXPECT_EQ(ink(*entity), 0);
    }
    // The controls: the same rectangle and text inside the file are drawn.
    const auto inside =
        draw("inside.svg", root + "<defs><rect id='r' width='4' height='2'/></defs><use href='#r'/></svg>");
    ASSERT_TRUE(inside);
    EXPECT_EQ(ink(*inside), 8);
    const auto text = draw("text.svg", root + "<text y='2' font-size='40'>HHHHHHHH</text></svg>");
    ASSERT_TRUE(text);
    EXPECT_GT(ink(*text), 0);
}

TEST(SvgDocumentNames, AcceptsOnlyTheSvgExtension) {
    const struct {
        const wchar_t* path;
        bool svg;
    } cases[] = {{L"a.svg", true}, {L"C:\\x\\B.SVG", true}, {L"dir/c.Svg", true},  {L"a.svgz", false},
                 {L"a", false},    {L"svg", false},         {L"a.svg.png", false}, {L"a.sv", false}};
    for (const auto& c : cases) EXPECT_EQ(SvgDocument::isSvgFile(c.path), c.svg) << System::wideToUtf8(c.path);
}

}  // namespace
