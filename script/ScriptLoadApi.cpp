/*
 * Turns a script's load request into a new object image and keeps the text settings that text
 * images use. load settles on a kind, either named by the first argument or detected from it, sets
 * the section's placement values back to neutral, and hands over to the matching loader, which
 * stores its buffer in the instance's objectImage. Afterwards the script's object variables are
 * rewritten and the pixel cache is cleared. setfont writes a text state that is shared through the
 * script lock's globals, so it affects only texts loaded or measured after it. Both work on those
 * globals and on the current instance.
 */
#include "script/ScriptLoadApi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "edit/Layer.h"
#include "edit/LayerLane.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "effect/OutputView.h"
#include "effects/ScriptLock.h"
#include "effects/ScriptPlugin.h"
#include "effects/TextInput.h"
#include "media/ImageBuffer.h"
#include "media/RenderBuffer.h"
#include "media/ResourceBuffer.h"
#include "media/ResourceConvert.h"
#include "media/SvgDocument.h"
#include "media/TextDraw.h"
#include "media/resource/ResourceService.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "render/CacheService.h"
#include "render/ImageCache.h"
#include "render/RenderSection.h"
#include "render/RenderVideoWorker.h"
#include "render/ResourceCache.h"
#include "render/VramCache.h"
#include "script/LuaBoundary.h"
#include "script/LuaInstance.h"
#include "script/LuaModule.h"
#include "script/ScriptApiSupport.h"
#include "script/ScriptVariables.h"
#include "system/File.h"
#include "system/Log.h"
#include "system/Utf8.h"

namespace Plugin::ScriptLoadApi {

namespace {

using Lua::lua_State;
using LuaBoundary::ScriptError;
using ScriptApiSupport::currentInstance;
using ScriptApiSupport::scriptName;
using V = Effect::OutputView;

// Splits a 0xRRGGBB number into red, green, blue and alpha from 0 to 1. Bits above the lowest 24
// are dropped, and alpha is 1 in every case: 0xFF8000 gives 1, 128/255 (about 0.502), 0 and 1.
std::array<double, 4> colourOf(std::int64_t code) {
    return {static_cast<double>((code >> 16) & 255) / 255.0, static_cast<double>((code >> 8) & 255) / 255.0,
            static_cast<double>(code & 255) / 255.0, 1.0};
}

// Kept as a double so that limits are compared before a value is narrowed to float.
constexpr double kFloatMax = std::numeric_limits<float>::max();

// A number argument as a 32-bit float within lo … hi: NaN (0/0 in a script) is 0 and a number beyond, an
// infinity included, holds at the nearer end, as integer arguments saturate. The text and figure drawing
// derive borders, margins, extents and outlines from these values.
float limitedFloat(lua_State* L, int index, double lo = -kFloatMax, double hi = kFloatMax) {
    const double value = LuaBoundary::checkNumber(L, index);
    // NaN is tested first because it compares false with both bounds and would pass through the
    // clamp. The clamp runs on the double, since converting a double beyond float's range is
    // undefined in C++.
    return std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(value, lo, hi));
}

// A nil counts as not given, so a script can skip one optional argument and still pass a later
// one. The stack size is tested as well, because an index past the top has the type "none", which
// differs from nil.
bool has(const LuaModule& m, lua_State* L, int index) {
    return m.lua_gettop(L) >= index && m.lua_type(L, index) != Lua::LUA_TNIL;
}

// Seconds since the object's start: frames times scale divided by rate. At time 90 with first
// frame 30, no offset, rate 30 and scale 1 the result is 2. Without a scene, 30 frames per second
// are assumed.
double objectSeconds(const Render::RenderSection& section) {
    const double rate = section.scene ? section.scene->videoRate : 30;
    const double scale = section.scene ? section.scene->videoScale : 1;
    return (section.time - section.object.firstFrame - section.frameOffset) * scale / rate;
}

using ScriptApiSupport::usable;

// Returns the extension with its dot, in lower case: "Pic.PNG" gives ".png". A last dot that lies
// before the last separator belongs to a folder name, so "a.b/c" has no extension and gives an
// empty text.
std::wstring lowerExtension(const std::wstring& path) {
    const std::size_t dot = path.rfind(L'.');
    const std::size_t slash = path.find_last_of(L"/\\");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    std::wstring extension = path.substr(dot);
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    return extension;
}

// The extension arrives with its dot, and both spellings of the key are tried, with and without
// it. The empty test comes first because substr(1) throws on an empty text.
bool inMap(const Plugin::InputService::ExtensionMap& map, const std::wstring& extension) {
    return !extension.empty() && (map.contains(extension) || map.contains(extension.substr(1)));
}

// The list stays owned by the resource service; callers must expect null when there is no service.
Resource::FigureList* figures() {
    Resource::ResourceService* resources = Resource::ResourceService::instance();
    return resources ? &resources->figures : nullptr;
}

// The kind a source names when it is no kind name itself.
std::string detectKind(const std::string& source) {
    // The order decides: an extension found in both maps loads as an image, and ".svg" is a figure
    // only if neither map claims it. Whether a file exists is not checked here, and whatever
    // matches nothing is text to be drawn, so without an input service "a.png" becomes text unless
    // a figure has that name.
    const std::wstring path = System::utf8ToWide(source);
    const std::wstring extension = lowerExtension(path);
    if (const Plugin::InputService* input = Plugin::InputService::instance()) {
        if (inMap(input->imageExtensions, extension)) return "image";
        if (inMap(input->videoExtensions, extension)) return "movie";
    }
    if (extension == L".svg") return "figure";
    if (Resource::FigureList* list = figures(); list && list->find(path) >= 0) return "figure";
    return "text";
}

// Takes ownership of the new image and releases the one held before; null leaves the object
// without an image.
void setImage(ScriptPluginInstance& instance, std::unique_ptr<Media::ResourceBuffer> image) {
    instance.objectImage = std::move(image);
}

// Accepts what a cache returned as it is: a missing image or one with a zero side gives null, so
// callers need no test of their own.
std::unique_ptr<Media::ResourceBuffer> fromImage(const std::shared_ptr<Media::ImageBuffer>& image) {
    if (!image || image->width == 0 || image->height == 0) return nullptr;
    return Cache::VramCache::makeResourceBuffer(*image, Media::ConvertOptions{});
}

// Builds the drawing of a text from the state setfont left, read at the moment of the call.
std::unique_ptr<Media::TextDraw> textDraw(const std::wstring& text, double speed, double seconds) {
    const ScriptTextState& state = ScriptLock::globals().textState;
    const auto rows = Effect::TextInput::decorations();
    // The type picks a row of the decoration table, and a number outside it lands on the nearest
    // end: -3 picks row 0, and 99 picks the last row. The table must hold at least one row, or the
    // upper bound would fall below the lower.
    const auto row =
        static_cast<std::size_t>(std::clamp(static_cast<int>(state.type), 0, static_cast<int>(rows.size()) - 1));
    const Effect::TextInput::Decoration& d = rows[row];
    Media::TextDraw::Color colour, decoration;
    for (std::size_t i = 0; i < 4; ++i) {
        colour[i] = static_cast<float>(state.color[i]);
        decoration[i] = static_cast<float>(state.color2[i]);
    }
    return std::make_unique<Media::TextDraw>(text.c_str(), state.font.c_str(), static_cast<float>(state.size),
                                             d.outline, d.shadow, d.rounded, state.bold, state.italic, false, 0.0f,
                                             static_cast<float>(state.spacing), static_cast<float>(state.lineSpacing),
                                             seconds, speed, colour, decoration);
}

// A rectangle in pixels that lies inside its buffer. A zero side means there is nothing to copy,
// and callers test for that before using it.
struct Region {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

// Reads four arguments from index a: x, y, width and height. In a buffer 100 wide, x 80 with width
// 50 gives width 20; x -5 becomes 0 and the width is not shortened for it.
Region regionOf(lua_State* L, int a, std::uint32_t w, std::uint32_t h) {
    // Integers read saturating (NaN as 0), so any number lands in the buffer or at its edge.
    auto clampTo = [L](int index, std::uint32_t high) {
        // The clamp works on signed 64-bit values, so a negative number becomes 0 before the
        // conversion to unsigned could wrap it.
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(LuaBoundary::checkInteger(L, index), 0, high));
    };
    Region r;
    // The origin has to be settled before the size: x is at most w by then, so w - r.x cannot wrap
    // below zero.
    r.x = clampTo(a, w);
    r.y = clampTo(a + 1, h);
    r.width = clampTo(a + 2, w - r.x);
    r.height = clampTo(a + 3, h - r.y);
    return r;
}

// Serves both text requests. With layoutOnly it returns the measured width and height and touches
// no image; otherwise it draws into a new object image and returns nothing to the script.
int loadText(const LuaModule& m, lua_State* L, int a, ScriptPluginInstance& instance, bool layoutOnly) {
    const std::wstring text = System::utf8ToWide(LuaBoundary::checkString(L, a));
    const double speed = has(m, L, a + 1) ? LuaBoundary::checkNumber(L, a + 1) : 0;
    double seconds = 0;
    // The time comes from the script's argument first, then from the object's own time, and is 0
    // when the instance has no section.
    if (has(m, L, a + 2))
        seconds = LuaBoundary::checkNumber(L, a + 2);
    else if (instance.section)
        seconds = objectSeconds(*instance.section);
    const std::unique_ptr<Media::TextDraw> draw = textDraw(text, speed, seconds);
    // A pass without a target buffer, made before the extents are read from draw.
    draw->drawLines(nullptr);
    // Whole pixels, saturating (NaN as 0): a huge size or spacing measures beyond any integer, and the
    // buffer below holds at its own limit.
    const auto extent = [](float before, float body, float after) {
        // The three parts are added as doubles and rounded up once: 1.2 + 10.5 + 0.6 = 12.3 gives
        // 13, where rounding each part would give 14. A negative sum ends as 0 in the next line.
        const double sum = std::ceil(static_cast<double>(before) + body + after);
        return static_cast<std::uint32_t>(std::max(0, LuaBoundary::saturatingInt32(sum)));
    };
    const std::uint32_t width = extent(draw->overhangLeft, draw->width, draw->overhangRight);
    const std::uint32_t height = extent(draw->overhangTop, draw->height, draw->overhangBottom);
    if (layoutOnly) {
        m.lua_pushnumber(L, width);
        m.lua_pushnumber(L, height);
        return 2;
    }
    // A text without extent keeps the object image that was there before.
    if (width == 0 || height == 0) return 0;
    auto image = std::make_unique<Media::ResourceBuffer>(width, height);
    const float clear[4] = {0, 0, 0, 0};
    image->clear(clear);
    draw->drawToBuffer(*image);
    setImage(instance, std::move(image));
    return 0;
}

// The objects whose image a "layer" load is making: one of their own effects that loads the same layer
// again would never end, and gets no image. Only under the script lock.
std::vector<const Edit::Object*>& layersInProgress() {
    // One list for all callers, with no lock of its own, used as a stack: nested layer loads push
    // and pop in order. The pointers own nothing; layerImage holds a shared pointer to the object
    // for as long as its entry is listed.
    static std::vector<const Edit::Object*> objects;
    return objects;
}

// The image of the object that layer (1 for the first) shows at the section's frame, made by its input
// and, with filters, by its enabled video filters, on a copy of the section; none when the layer shows no
// enabled video input there.
std::unique_ptr<Media::ResourceBuffer> layerImage(const Render::RenderSection& section, double layer,
                                                  bool withFilters) {
    const Edit::Scene* scene = section.scene;
    // Written as a negation so that NaN fails too. The range is tested on the double before the
    // cast, as converting an oversized double to int32 is undefined. With lastUsedLayer 4, layer 5
    // passes as index 4 and layer 6 gives no image.
    if (!scene || !(layer >= 1) || layer - 1 > scene->lastUsedLayer) return nullptr;
    const auto index = static_cast<std::int32_t>(layer) - 1;
    const Edit::LayerLane& lane = scene->getLayerLane(index);
    if (lane.layer && lane.layer->hide) return nullptr;
    const std::shared_ptr<Edit::Object> object = lane.findObject(section.frame);
    // The object's first effect has to be its input; a disabled one, or one without video, ends
    // the load with no image.
    Effect::EffectBase* input = object && !object->effects.empty() ? object->effects.front().get() : nullptr;
    if (!input || input->disable || input->kind != Effect::EffectBase::kInput ||
        (input->media != Effect::EffectBase::kVideo && input->media != Effect::EffectBase::kVideoAudio))
        return nullptr;
    std::vector<const Edit::Object*>& loading = layersInProgress();
    // If a filter of the object on layer 2 runs a script that loads layer 2, the inner call finds
    // the object listed and returns null, which ends the recursion.
    if (std::find(loading.begin(), loading.end(), object.get()) != loading.end()) return nullptr;
    loading.push_back(object.get());
    // Removes the entry on every way out, including an exception from the input or a filter. An
    // entry left behind would make later loads of that object come back empty.
    struct Done {
        std::vector<const Edit::Object*>& loading;
        ~Done() { loading.pop_back(); }
    } done{loading};

    // The copy draws for that object alone: its layer, its own effects, no anchors of the caller's.
    Render::RenderSection copy = section;
    copy.setCurrentObject(object);
    copy.setLayer(index);
    copy.filterObjects = std::make_shared<Render::RenderSection::ObjectList>(1, object);
    copy.anchorList = nullptr;
    copy.customVertexList.reset();
    std::unique_ptr<Media::ResourceBuffer> result;
    // activeEffect is set before each effect runs, here and in the filter loop, so that the
    // section names the effect it is passed to.
    copy.activeEffect = input;
    input->inputVideo(result, copy);
    if (withFilters) {
        for (const auto& effect : object->effects) {
            // Once a step yields no image the chain stops, as the next filter would have nothing
            // to work on.
            if (!result) break;
            // The loop starts at the front of the list again; the kind test is what keeps the
            // input from running a second time.
            if (effect->disable || effect->kind != Effect::EffectBase::kFilter ||
                (effect->media != Effect::EffectBase::kVideo && effect->media != Effect::EffectBase::kVideoAudio))
                continue;
            std::unique_ptr<Media::ResourceBuffer> out;
            copy.activeEffect = effect.get();
            // The filter takes ownership of the current image and delivers its own in out, which
            // becomes the input of the next filter.
            effect->filterVideo(out, copy, std::move(result));
            result = std::move(out);
        }
    }
    // The input may hand out a buffer it keeps (a cache's): the object's image is a copy of its own.
    return usable(result.get()) ? result->clone() : nullptr;
}

// One function per kind of obj.load; a is the index of the kind's first argument.
int loadTextKind(const LuaModule& m, lua_State* L, int a, ScriptPluginInstance& instance, Render::RenderSection&) {
    return loadText(m, L, a, instance, false);
}

// The path argument resolved against the script's folder; empty when the script gave none.
std::wstring mediaPath(lua_State* L, int a, const ScriptPluginInstance& instance) {
    const std::string path = LuaBoundary::checkString(L, a);
    return path.empty() ? std::wstring() : ScriptApiSupport::resolveScriptPath(instance, System::utf8ToWide(path));
}

int loadImageKind(const LuaModule&, lua_State* L, int a, ScriptPluginInstance& instance, Render::RenderSection&) {
    const std::wstring resolved = mediaPath(L, a, instance);
    // An empty path returns before setImage, so the current image stays. A path that yields no
    // image clears it instead.
    if (resolved.empty()) return 0;
    Cache::CacheService* caches = Cache::CacheService::instance();
    setImage(instance, caches ? fromImage(caches->image.getImageFile(resolved)) : nullptr);
    return 0;
}

int loadMovieKind(const LuaModule& m, lua_State* L, int a, ScriptPluginInstance& instance,
                  Render::RenderSection& section) {
    const std::wstring resolved = mediaPath(L, a, instance);
    if (resolved.empty()) return 0;
    Cache::CacheService* caches = Cache::CacheService::instance();
    // The optional second argument is a time in the movie in seconds; by default the movie runs
    // along with the object.
    const double seconds = has(m, L, a + 1) ? LuaBoundary::checkNumber(L, a + 1) : objectSeconds(section);
    if (has(m, L, a + 2)) LuaBoundary::checkNumber(L, a + 2);
    setImage(instance, caches ? fromImage(caches->image.getMovieFrame(resolved, 0, seconds)) : nullptr);
    // The script receives the movie's length in seconds, frames times scale divided by rate: 300
    // frames at rate 30000 and scale 1001 last 10.01 seconds. It stays 0 when the file cannot be
    // obtained or has no positive rate.
    double length = 0;
    if (Plugin::InputService* input = Plugin::InputService::instance())
        if (const std::shared_ptr<Plugin::InputFile> file = input->getInputFile(resolved, 1); file && file->rate > 0)
            length = static_cast<double>(file->frameCount) * file->scale / file->rate;
    m.lua_pushnumber(L, length);
    return 1;
}

// Draws a figure known to the figure list or, if the name is not in it, an SVG file. A listed name
// therefore wins over a file of the same name.
int loadFigureKind(const LuaModule& m, lua_State* L, int a, ScriptPluginInstance& instance,
                   Render::RenderSection& section) {
    const std::string name = LuaBoundary::checkString(L, a);
    if (name.empty()) return 0;
    std::array<double, 4> colour{1, 1, 1, 1};
    if (has(m, L, a + 1)) colour = colourOf(LuaBoundary::checkInteger(L, a + 1));
    // Saturating keeps a huge size a valid int, which is cut to the buffer's limit further down;
    // 1e12 ends as kMaxSize.
    const int size = has(m, L, a + 2) ? LuaBoundary::saturatingInt32(LuaBoundary::checkNumber(L, a + 2)) : 100;
    // A line width of 0 or less draws nothing, whichever negative number it is.
    const float lineWidth = has(m, L, a + 3) ? limitedFloat(L, a + 3, 0, kFloatMax) : 4000;
    const bool rounded = has(m, L, a + 4) && m.lua_toboolean(L, a + 4);
    // A size of 0 or less is no error: it removes the object image.
    if (size <= 0) {
        setImage(instance, nullptr);
        return 0;
    }
    const int side = std::min(size, static_cast<int>(Media::ResourceBuffer::kMaxSize));
    const std::wstring wide = System::utf8ToWide(name);
    if (Resource::FigureList* list = figures(); list && list->find(wide) >= 0) {
        const float rgba[4] = {static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                               static_cast<float>(colour[2]), static_cast<float>(colour[3])};
        // Without a scene, the figure's own side stands in for the scene's size.
        const int sceneWidth = section.scene ? section.scene->width : side;
        const int sceneHeight = section.scene ? section.scene->height : side;
        setImage(instance, list->createFigureImage(list->find(wide), sceneWidth, sceneHeight, side, side, rgba,
                                                   lineWidth, rounded));
        return 0;
    }
    // Looked up as the drawing reads it: a script may separate the folders with backslashes.
    if (!System::File::exists(wide)) throw ScriptError("figure not exist");
    Media::SvgDocument::Color svgColour{static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                                        static_cast<float>(colour[2]), static_cast<float>(colour[3])};
    auto image = Media::SvgDocument::renderToBuffer(wide, side, side, svgColour, 0);
    // Both errors are raised before setImage, so a failed figure leaves the former object image in
    // place.
    if (!image) throw ScriptError("not supported figure file");
    setImage(instance, std::move(image));
    return 0;
}

int loadPlaneKind(const LuaModule& m, lua_State* L, int a, ScriptPluginInstance& instance, Render::RenderSection&) {
    const double w = LuaBoundary::checkNumber(L, a);
    const double h = LuaBoundary::checkNumber(L, a + 1);
    // Without a colour argument the plane is fully transparent; with one it is opaque, since
    // colourOf sets alpha to 1.
    float colour[4] = {0, 0, 0, 0};
    if (has(m, L, a + 2)) {
        const auto c = colourOf(LuaBoundary::checkInteger(L, a + 2));
        for (int i = 0; i < 4; ++i) colour[i] = static_cast<float>(c[static_cast<std::size_t>(i)]);
    }
    // NaN fails these comparisons and clears the image, like any side below 1. Fractions are cut
    // off, so 10.9 gives 10 pixels, and the minimum is taken before the cast so that the
    // conversion stays in range.
    if (w >= 1 && h >= 1) {
        const double limit = Media::ResourceBuffer::kMaxSize;
        auto image = std::make_unique<Media::ResourceBuffer>(static_cast<std::uint32_t>(std::min(w, limit)),
                                                             static_cast<std::uint32_t>(std::min(h, limit)));
        image->clear(colour);
        setImage(instance, std::move(image));
    } else {
        setImage(instance, nullptr);
    }
    return 0;
}

// The region of the buffer as an image of its own.
std::unique_ptr<Media::ResourceBuffer> regionCopy(Media::ResourceBuffer& from, const Region& r) {
    // The region must be non-empty and lie within the source; callers get it from regionOf and
    // test the sides first.
    auto part = std::make_unique<Media::ResourceBuffer>(r.width, r.height);
    part->copyRegionFrom(from, r.x, r.y, r.width, r.height);
    return part;
}

int loadFramebufferKind(const LuaModule& m, lua_State* L, int a, ScriptPluginInstance& instance,
                        Render::RenderSection& section) {
    const int n = m.lua_gettop(L);
    // The flag is the last argument, either alone or after the four region numbers. With a = 2, a
    // top of 2 is the flag only, 5 is a region only, and 6 is a region followed by the flag.
    const bool unconverted = (n == a || n == a + 4) && m.lua_toboolean(L, n);
    Media::RenderBuffer* frame = section.view.target;
    if (!frame || !frame->texture) return 0;
    std::unique_ptr<Media::ResourceBuffer> copy = frame->copyToResource(unconverted);
    if (!copy) return 0;
    Region r{0, 0, copy->width, copy->height};
    if (n >= a + 3) r = regionOf(L, a, copy->width, copy->height);
    if (r.width == 0 || r.height == 0) {
        // An empty region is logged and the script goes on with its former image.
        System::Log::script(scriptName(instance), "invalid framebuffer range");
        return 0;
    }
    // Comparing the sizes is enough: a region can be as wide as the buffer only if x is 0, because
    // its width is limited to what remains right of x. The whole frame is then moved instead of
    // copied again.
    setImage(instance, r.width == copy->width && r.height == copy->height ? std::move(copy) : regionCopy(*copy, r));
    return 0;
}

int loadTempbufferKind(const LuaModule& m, lua_State* L, int a, ScriptPluginInstance& instance,
                       Render::RenderSection& section) {
    std::shared_ptr<Media::ResourceBuffer> temporary =
        section.resourceCache ? section.resourceCache->find("tempbuffer") : nullptr;
    // Unlike a missing frame, which is passed over silently, a missing temporary buffer stops the
    // script with an error.
    if (!temporary || !temporary->texture) throw ScriptError("tempbuffer not exist");
    Region r{0, 0, temporary->width, temporary->height};
    // Giving the first number means giving a region: all four arguments are then read.
    if (has(m, L, a)) r = regionOf(L, a, temporary->width, temporary->height);
    if (r.width == 0 || r.height == 0) {
        System::Log::script(scriptName(instance), "invalid tempbuffer range");
        return 0;
    }
    const bool whole = r.x == 0 && r.y == 0 && r.width == temporary->width && r.height == temporary->height;
    // Even the whole buffer is cloned, since the resource cache shares it and the object image
    // needs an owner of its own.
    setImage(instance, whole ? temporary->clone() : regionCopy(*temporary, r));
    return 0;
}

int loadLayerKind(const LuaModule& m, lua_State* L, int a, ScriptPluginInstance& instance,
                  Render::RenderSection& section) {
    // A whole layer number, as an integer argument is read: 5.5 is layer 5, the last one included.
    const auto layer = static_cast<double>(LuaBoundary::checkInteger(L, a));
    const bool withFilters = has(m, L, a + 1) && m.lua_toboolean(L, a + 1);
    // A layer that shows nothing yields null, so the object image is cleared rather than kept.
    setImage(instance, layerImage(section, layer, withFilters));
    return 0;
}

int loadBeforeKind(const LuaModule&, lua_State*, int, ScriptPluginInstance& instance, Render::RenderSection& section) {
    // The image the previous object left, taken over from the renderer (none outside a walk).
    setImage(instance, section.worker ? std::move(section.worker->previousObjectImage()) : nullptr);
    return 0;
}

// One row per kind. Each loader returns the number of values it pushed on the Lua stack, which
// load passes on as its own result.
struct LoadKind {
    const char* kind;
    int (*load)(const LuaModule& m, lua_State* L, int a, ScriptPluginInstance& instance,
                Render::RenderSection& section);
};
// Both loadKind and isKind walk this table, so a new row makes a kind known to both. "textlayout"
// has no row because it makes no image; load answers it before the table is used.
constexpr LoadKind kLoadKinds[] = {
    {"text", &loadTextKind},
    {"image", &loadImageKind},
    {"movie", &loadMovieKind},
    {"figure", &loadFigureKind},
    {"plane", &loadPlaneKind},
    {"framebuffer", &loadFramebufferKind},
    {"tempbuffer", &loadTempbufferKind},
    {"layer", &loadLayerKind},
    {"before", &loadBeforeKind},
};

int loadKind(const std::string& kind, const LuaModule& m, lua_State* L, int a, ScriptPluginInstance& instance) {
    Render::RenderSection& section = instance.getRenderVideoTarget();
    for (const LoadKind& entry : kLoadKinds)
        if (kind == entry.kind) return entry.load(m, L, a, instance, section);
    // Not reached from load, which passes on only names that isKind found here or that detectKind
    // returned, and those all have rows.
    throw ScriptError("invalid load type");
}

// The comparison is exact, so "Image" is no kind and is treated as a source.
bool isKind(const std::string& name) {
    if (name == "textlayout") return true;
    for (const LoadKind& entry : kLoadKinds)
        if (name == entry.kind) return true;
    return false;
}

// obj shows the new image and the reset placement: every object field written again from the section, as
// at the start of the run (a field the script overwrote shows the section's value again).
void writeObjectVariables(ScriptPluginInstance& instance) {
    // Only a Lua instance has these variables; for any other the cast gives null and nothing is
    // written.
    if (auto* lua = dynamic_cast<LuaInstance*>(&instance)) ScriptVariables::writeObjectVariables(*lua);
}

}  // namespace

int load(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptPluginInstance& instance = currentInstance();
    const std::string first = LuaBoundary::checkString(L, 1);
    // Answered before the placement is reset, so measuring a text changes neither the placement
    // nor the image.
    if (first == "textlayout") return loadText(m, L, 2, instance, true);
    std::string kind = first;
    int a = 2;
    // load("image", "cat.png") reads its arguments from index 2. With load("cat.png") the first
    // argument is the source itself, so the detected kind reads from index 1.
    if (!isKind(first)) {
        kind = detectKind(first);
        a = 1;
    }
    // The new image starts without offset, rotation or centre shift, at scale 1 and full opacity.
    // This precedes the loading, so a layer load copies the section with these neutral values.
    Render::RenderSection& section = instance.getRenderVideoTarget();
    auto& v = section.view.values;
    for (int i : {V::kPositionX, V::kPositionY, V::kPositionZ, V::kRotationX, V::kRotationY, V::kRotationZ, V::kCenterX,
                  V::kCenterY, V::kCenterZ})
        v[static_cast<std::size_t>(i)] = 0;
    v[V::kScaleX] = v[V::kScaleY] = v[V::kScaleZ] = 1;
    v[V::kAlpha] = 1;
    // The values a loader pushed are still on the Lua stack during the next two steps, which must
    // leave them on top for the return.
    const int results = loadKind(kind, m, L, a, instance);
    writeObjectVariables(instance);
    // Pixels cached from the former image no longer match the new one.
    instance.clearPixelCache();
    return results;
}

// Arguments are counted by position: a field changes only if the call reaches it, so a call with a
// font and a size leaves the colours and styles as they were. A nil in the middle counts as given,
// and for bold and italic it means false.
int setfont(lua_State* L) {
    const LuaModule& m = LuaBoundary::module();
    ScriptTextState& state = ScriptLock::globals().textState;
    const int top = m.lua_gettop(L);
    if (top >= 1) state.font = System::utf8ToWide(LuaBoundary::checkString(L, 1));
    if (top >= 2) state.size = limitedFloat(L, 2);
    // Stored as a whole number but not limited to the existing decorations; textDraw does that
    // when the text is built.
    if (top >= 3) state.type = static_cast<double>(LuaBoundary::saturatingInt32(LuaBoundary::checkNumber(L, 3)));
    if (top >= 4) state.color = colourOf(LuaBoundary::checkInteger(L, 4));
    if (top >= 5) state.color2 = colourOf(LuaBoundary::checkInteger(L, 5));
    if (top >= 6) state.bold = m.lua_toboolean(L, 6) != 0;
    if (top >= 7) state.italic = m.lua_toboolean(L, 7) != 0;
    if (top >= 8) state.spacing = limitedFloat(L, 8);
    if (top >= 9) state.lineSpacing = limitedFloat(L, 9);
    return 0;
}

}  // namespace Plugin::ScriptLoadApi
