#pragma once
// Resource::ResourceService: the one process-wide container of what panels, controls, effects and the
// drawing routines share: the four stroke styles, the ten interface text formats, the eight built-in
// figure paths, the GPU state lists and the built-in shader set, the dialog fonts, the figure and transition
// lists and the random and noise textures. Construction stores generators only (and reads the figure and
// transition folders); the 2-D, text and GPU objects appear on first use and are kept until the container
// goes.
//
// A singleton (System::Singleton) made on the main thread after the 2-D and Direct3D services; members are
// made in declaration order and released in reverse. The access mixins below point into it.
//
// Threads: the container is built and destroyed on the main thread. Every lazily made member (stroke
// styles, text formats, the noise textures) is made under its own lock, so the main thread and the render
// thread asking at once get one object. Drawing with the objects follows the rules of their users.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/ComResource.h"
#include "media/RenderTargetWindow.h"
#include "media/pipeline/BlendStateList.h"
#include "media/pipeline/BuiltinShaderList.h"
#include "media/pipeline/RasterizerStateList.h"
#include "media/pipeline/SamplerStateList.h"
#include "media/resource/FigureList.h"
#include "media/resource/PathData.h"
#include "media/resource/TransitionList.h"
#include "platform/draw2d/Brush.h"
#include "platform/draw2d/RenderTarget.h"
#include "platform/draw2d/StrokeStyle.h"
#include "platform/text/TextLayout.h"

namespace Media {
class ResourceBuffer;
}

namespace Resource {

// The four stroke styles by index: 0 dotted guide lines (custom 3, 3), 1 dashed lines, 2 round caps and
// joins (polygons, text and round-cornered figure outlines), 3 bevelled joins.
class StrokeStyleList {
public:
    static constexpr std::size_t kCount = 4;
    StrokeStyleList();
    // The style, made on first use (guarded: one object whichever thread asks first). A failed creation
    // throws and leaves the slot empty for the next try.
    std::shared_ptr<Platform::Draw2d::StrokeStyle> get(std::size_t index);
    // The style of the running container's list; drawing done without the container (before it starts,
    // after it goes, or in a test) takes it from a list of the process's own.
    static std::shared_ptr<Platform::Draw2d::StrokeStyle> shared(std::size_t index);

private:
    std::mutex mutex_;
    std::array<Media::ComResource<Platform::Draw2d::StrokeStyle>, kCount> entries_;
};

// One interface text format: the format (made on first use from its generator), its measured line height
// and its ellipsis trimming setting.
class TextFormat {
public:
    using Generator = std::function<std::shared_ptr<const Platform::Text::TextFormat>()>;

    // A format of the family at the size (no wrapping: the layouts of the platform layer never wrap).
    // Throws with call "Direct2DService::Get().writeFactory->CreateTextFormat".
    static std::shared_ptr<const Platform::Text::TextFormat> create(const std::wstring& family, float size);
    // The format of a key of section Font of style.conf: "size" or "size,family[,…]"; a size alone takes
    // the DefaultFamily of the section.
    static std::shared_ptr<const Platform::Text::TextFormat> createFromStyle(const char* key);

    explicit TextFormat(Generator generator) : generator_(std::move(generator)) {}

    std::shared_ptr<const Platform::Text::TextFormat> get();
    // Whether the format has been made (by a first get): what shows no text of the style has not made it.
    bool isCreated();
    std::wstring getName();
    // The line height of the format, measured on the empty text once; a height of 0 is measured again.
    float getHeight();
    // Character trimming with an ellipsis, as text layouts of this format use it: the sign is the
    // layout's own, so this only says that layouts of the entry trim (kept once made).
    bool getTrimmingSign();

private:
    std::mutex mutex_;
    Generator generator_;
    std::shared_ptr<const Platform::Text::TextFormat> format_;
    float height_ = 0;
    bool trimmingSign_ = false;
};

// A layout of the text (length 0: the whole text up to its first zero) in a 65536 × 65536 box.
struct TextLayout {
    static std::shared_ptr<Platform::Text::TextLayout> create(
        const std::shared_ptr<const Platform::Text::TextFormat>& format, const wchar_t* text, std::size_t length);
};

// The ten text formats: 0 Control, 1 the small one (0.8 × entry 0), 2 EditControl, 3 LayerObject,
// 4 PreviewTime, 5 TimeGauge, 6 LevelMeter, 7 Footer, 8 TextEdit, 9 Log.
class TextFormatList {
public:
    static constexpr std::size_t kCount = 10;
    TextFormatList();
    TextFormat& operator[](std::size_t index) { return *entries_.at(index); }

private:
    std::array<std::unique_ptr<TextFormat>, kCount> entries_;
};

// The dialog fonts, regular then bold, as the window layer makes its font handles from them: the family
// and the pixel height (minus the size of key Control, truncated) and the weight.
struct GdiFont {
    std::wstring family;
    std::int32_t height = 0;
    std::int32_t weight = 400;
};
class GdiFontList {
public:
    GdiFontList();
    GdiFont regular;
    GdiFont bold;
};

// The colours of section "Color" of style.conf: six hexadecimal digits (alpha 1) or eight, a list of them
// separated by ",". A key that is missing, or whose colour is not such a text, takes the value of the
// installation's own style.conf instead, and a fixed grey when that fails too. The conversion's error is
// logged as it is built (it names the file, line, section and key) and each fallback as a WARN naming the
// key, so a broken user file never stops a window from painting. Any thread (the render workers read the
// anchors' colours); a broken key is reported when first read, and later reads take its fallback quietly.
struct StyleColor {
    static constexpr std::int32_t kWhole = -2;  // the value as one colour
    static constexpr std::int32_t kLast = -1;   // the last colour of the list
    // Colour `index` of the key's list (from 0; an index beyond the list takes the last colour).
    static void read(const char* key, std::int32_t index, float out[4]);
};

// The style brushes of a window's brush set are made by these; the set names the window they are for
// (the 2-D layer's brushes are not tied to one target, so they never need the target itself).
struct ColorBrush {
    static std::shared_ptr<Platform::Draw2d::SolidColorBrush> create(const float color[4]);
    static void createFromStyle(const Media::RenderTargetWindow::BrushSet& set, const char* key,
                                std::shared_ptr<Platform::Draw2d::SolidColorBrush>* out);
    static void createFromStyleList(const Media::RenderTargetWindow::BrushSet& set, const char* key, std::int32_t index,
                                    std::shared_ptr<Platform::Draw2d::SolidColorBrush>* out);
};
struct GradientBrush {
    // Two stops (0: a, 1: b), clamped; start and end point both (0, 0) until the caller moves them.
    static std::shared_ptr<Platform::Draw2d::LinearGradientBrush> create(const float a[4], const float b[4]);
    // From the first to the last colour of the key's list (middle ones unused).
    static void createFromStyle(const Media::RenderTargetWindow::BrushSet& set, const char* key,
                                std::shared_ptr<Platform::Draw2d::LinearGradientBrush>* out);
    // From the last colour with its alpha times factor to the same colour.
    static void createFromStyleAlpha(const Media::RenderTargetWindow::BrushSet& set, const char* key, float factor,
                                     std::shared_ptr<Platform::Draw2d::LinearGradientBrush>* out);
};

// The bar brushes of timeline objects by object type (1 to 10, see Edit::EffectManager::getObjectType):
// the gradient for an unselected bar and the solid one for a selected bar. Type 1 of an object that
// controls the layers below it, type 10 and any unknown type take the control colours.
struct StyleBrushList {
    static Media::ComResource<Platform::Draw2d::LinearGradientBrush>* getObjectBrush(
        Media::RenderTargetWindow::BrushSet& set, std::int32_t objectType, bool controlsLayers);
    static Media::ComResource<Platform::Draw2d::SolidColorBrush>* getObjectSelectBrush(
        Media::RenderTargetWindow::BrushSet& set, std::int32_t objectType, bool controlsLayers);
};

// A texture made once by its creator, on the first get(); guarded, so two threads get one buffer.
class LazyResourceBuffer {
public:
    using Creator = std::function<void(std::shared_ptr<Media::ResourceBuffer>*)>;
    explicit LazyResourceBuffer(Creator creator) : creator_(std::move(creator)) {}
    // Throws std::bad_function_call for an empty creator; a creator that throws leaves it empty.
    std::shared_ptr<Media::ResourceBuffer> get();

private:
    std::mutex mutex_;
    Creator creator_;
    std::shared_ptr<Media::ResourceBuffer> buffer_;
};

// The generator of the noise textures (bit-exact: the textures are part of what effects draw).
class NoiseGenerator {
public:
    static constexpr std::uint64_t kSeed = 0xe6664c4f32c445c6ULL;
    std::uint64_t next();

private:
    std::uint64_t x_ = kSeed;
};
// The 65536 values of the textures, row by row (256 × 256).
std::vector<float> randomTextureValues();
std::vector<float> noiseTextureValues();

class ResourceService {
public:
    ResourceService();
    ~ResourceService();
    ResourceService(const ResourceService&) = delete;
    ResourceService& operator=(const ResourceService&) = delete;

    // The container (null before construction and after release).
    static ResourceService* instance() { return instance_; }

    // 256 × 256 R32_FLOAT textures uploaded as generated.
    static void createRandomTexture(std::shared_ptr<Media::ResourceBuffer>* out);
    static void createNoiseTexture(std::shared_ptr<Media::ResourceBuffer>* out);

private:
    static inline ResourceService* instance_ = nullptr;
    struct Registration {
        explicit Registration(ResourceService* self);
        ~Registration();
    } registration_{this};

public:
    StrokeStyleList strokeStyles;
    TextFormatList textFormats;
    BuiltinPathList builtinPaths;
    Shader::SamplerStateList samplerStates;
    Shader::BlendStateList blendStates;
    Shader::RasterizerStateList rasterizerStates;
    Shader::BuiltinShaderList builtinShaders;
    GdiFontList gdiFonts;
    FigureList figures;
    TransitionList transitions;
    LazyResourceBuffer randomTexture{&ResourceService::createRandomTexture};
    LazyResourceBuffer noiseTexture{&ResourceService::createNoiseTexture};

private:
    // Hands the state lists to the Direct3D service while the container lives.
    struct StateRegistration {
        explicit StateRegistration(ResourceService* self);
        ~StateRegistration();
        ResourceService* self;
        // Whatever was registered before (a test's own lists) comes back at release.
        Shader::SamplerStateList* previousSamplers = nullptr;
        Shader::BlendStateList* previousBlends = nullptr;
        Shader::RasterizerStateList* previousRasterizers = nullptr;
    } stateRegistration_{this};
};

// The access mixins: one pointer into the container, taken when the user is made.
class FontResource {
protected:
    FontResource() : textFormats(ResourceService::instance() ? &ResourceService::instance()->textFormats : nullptr) {}
    TextFormatList* textFormats;
};
class StrokeStyleResource {
protected:
    StrokeStyleResource()
        : strokeStyles(ResourceService::instance() ? &ResourceService::instance()->strokeStyles : nullptr) {}
    StrokeStyleList* strokeStyles;
};
class FigureResource {
protected:
    FigureResource() : figures(ResourceService::instance() ? &ResourceService::instance()->figures : nullptr) {}
    FigureList* figures;
};
class TransitionResource {
protected:
    TransitionResource()
        : transitions(ResourceService::instance() ? &ResourceService::instance()->transitions : nullptr) {}
    TransitionList* transitions;
};
class ShaderResource {
protected:
    ShaderResource()
        : builtinShaders(ResourceService::instance() ? &ResourceService::instance()->builtinShaders : nullptr) {}
    Shader::BuiltinShaderList* builtinShaders;
};
class ShaderStateResource {
protected:
    ShaderStateResource() {
        if (ResourceService* r = ResourceService::instance()) {
            samplerStates = &r->samplerStates;
            blendStates = &r->blendStates;
            rasterizerStates = &r->rasterizerStates;
        }
    }
    Shader::SamplerStateList* samplerStates = nullptr;
    Shader::BlendStateList* blendStates = nullptr;
    Shader::RasterizerStateList* rasterizerStates = nullptr;
};

}  // namespace Resource
