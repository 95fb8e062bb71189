/*
 * Makes the shared drawing resources: stroke styles, text formats, dialog fonts, brushes and noise
 * textures, and loads the figures and transitions. Text formats and noise buffers are made on
 * first use under a mutex and then kept, while the brush helpers make a new object per call. Font
 * sizes come from the style settings, with a fixed fallback when a value cannot be used. The state
 * registration swaps the service's state lists into the Direct3D service and puts the former ones
 * back when it ends.
 */
#include "media/resource/ResourceService.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

#include "media/Direct3DService.h"
#include "media/ResourceBuffer.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/Singleton.h"

namespace Resource {

namespace Draw2d = Platform::Draw2d;
namespace Text = Platform::Text;

namespace {

constexpr std::uint32_t kR32Float = 41;
constexpr std::uint32_t kNoiseSide = 256;
constexpr std::size_t kNoiseCount = kNoiseSide * kNoiseSide;

const System::IniFile::VALUE& styleFontValue(const char* key) {
    Setting::SettingService* settings = System::Singleton<Setting::SettingService>::instance();
    if (!settings) return System::IniFile::emptyValue();
    return settings->font.findOrAddValue(key);
}

// Size and family of a Font value: "size" (the default family) or "size,family[,…]".
std::pair<float, std::wstring> parseFontValue(const System::IniFile::VALUE& value) {
    // "14,Yu Gothic UI,x" gives size 14 and that family; further items are ignored. at(0) throws
    // when there is no item, and both callers catch that and use their fallback.
    const std::vector<System::IniFile::VALUE> items = value.split(",");
    const float size = items.at(0).toFloat();
    // "13," names no family: it takes the default family, as a size alone does.
    std::wstring family = items.size() >= 2 && !items[1].text.empty() ? items[1].toString() : std::wstring();
    if (family.empty()) family = Setting::DefaultFamily;
    if (family.empty()) family = L"Yu Gothic UI";
    return {size, std::move(family)};
}

std::shared_ptr<Draw2d::StrokeStyle> makeStrokeStyle(Draw2d::CapStyle cap, Draw2d::LineJoin join, float miterLimit,
                                                     Draw2d::DashStyle dash) {
    Draw2d::StrokeStyleProperties properties;
    properties.startCap = properties.endCap = properties.dashCap = cap;
    properties.lineJoin = join;
    properties.miterLimit = miterLimit;
    properties.dashStyle = dash;
    properties.dashOffset = 0;
    static const float kDots[] = {3, 3};
    std::shared_ptr<Draw2d::StrokeStyle> style;
    const Draw2d::HResult hr =
        Draw2d::StrokeStyle::create(properties, dash == Draw2d::DashStyle::Custom ? kDots : nullptr,
                                    dash == Draw2d::DashStyle::Custom ? 2 : 0, &style);
    if (Draw2d::failed(hr)) {
        throw System::Exception::fromHResult("Direct2DService::Get().factory->CreateStrokeStyle",
                                             "Resource::StrokeStyleList::StrokeStyleList::<lambda_1>::operator ()", hr);
    }
    return style;
}

void uploadR32Float(const std::vector<float>& values, std::shared_ptr<Media::ResourceBuffer>* out) {
    // Uploaded as generated: a float texture that the image conversion of the pixel format would refuse.
    auto buffer = std::make_shared<Media::ResourceBuffer>(0, 0, kR32Float);
    buffer->width = kNoiseSide;
    buffer->height = kNoiseSide;
    buffer->createTexture2D(values.data(), kNoiseSide * sizeof(float));
    *out = std::move(buffer);
}

}  // namespace

// Stroke styles

StrokeStyleList::StrokeStyleList() {
    using C = Draw2d::CapStyle;
    using J = Draw2d::LineJoin;
    using D = Draw2d::DashStyle;
    const std::tuple<C, J, float, D> kStyles[kCount] = {
        {C::Flat, J::Miter, 10.0f, D::Custom},
        {C::Flat, J::Miter, 10.0f, D::Dash},
        {C::Round, J::Round, 1.0f, D::Solid},
        {C::Flat, J::Bevel, 1.0f, D::Solid},
    };
    for (std::size_t i = 0; i < kCount; ++i) {
        const std::tuple<C, J, float, D> style = kStyles[i];
        // Captures style by value, since kStyles is gone by the time the generator runs.
        entries_[i].generator = [style](std::shared_ptr<Draw2d::StrokeStyle>* out) {
            *out = makeStrokeStyle(std::get<0>(style), std::get<1>(style), std::get<2>(style), std::get<3>(style));
        };
    }
}

std::shared_ptr<Draw2d::StrokeStyle> StrokeStyleList::get(std::size_t index) {
    // The lock covers createResource, so two threads asking at once do not run a generator
    // together. at throws for an index past the last style.
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.at(index).createResource();
}

std::shared_ptr<Draw2d::StrokeStyle> StrokeStyleList::shared(std::size_t index) {
    if (ResourceService* resources = ResourceService::instance()) return resources->strokeStyles.get(index);
    // Without the service a process-wide list takes its place, built at the first such call; the
    // language lets one thread construct it while others wait.
    static StrokeStyleList own;
    return own.get(index);
}

// Text formats

std::shared_ptr<const Text::TextFormat> TextFormat::create(const std::wstring& family, float size) {
    std::shared_ptr<const Text::TextFormat> format;
    const Text::HResult hr = Text::TextFormat::create(family, size, &format);
    if (Text::failed(hr)) {
        throw System::Exception::fromHResult("Direct2DService::Get().writeFactory->CreateTextFormat",
                                             "Resource::TextFormat::create", hr);
    }
    return format;
}

std::shared_ptr<const Text::TextFormat> TextFormat::createFromStyle(const char* key) {
    // A user's style.conf without the key, or with a size that is no number, must not end the program at
    // its first text: the text takes a fixed size in the default family, with a warning. So does a size
    // past the dialogs' largest one: its line height would not fit the rows and gauges that take it in
    // whole pixels; and a size below the dialogs' smallest one, whose text no one could read.
    constexpr float kFallbackSize = 12.0f;
    constexpr float kSmallestSize = 1.0f;
    constexpr float kLargestSize = 1000.0f;
    try {
        const auto [size, family] = parseFontValue(styleFontValue(key));
        // A size that is not a number fails the comparison and drops to the fallback. create is
        // inside the try, so a format that cannot be made from the setting also ends there.
        if (size >= kSmallestSize && size <= kLargestSize) return create(family, size);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
    }
    System::Log::warn("Resource::TextFormat::createFromStyle", "style.conf [Font] %s is missing or invalid: size %d",
                      key, static_cast<int>(kFallbackSize));
    std::wstring family = Setting::DefaultFamily;
    if (family.empty()) family = L"Yu Gothic UI";
    return create(family, kFallbackSize);
}

std::shared_ptr<const Text::TextFormat> TextFormat::get() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!format_ && !generator_) {
        throw System::Exception::fromMessage("Media::ComResource<struct IDWriteTextFormat>::createResource",
                                             "resource generator not set.", nullptr);
    }
    // Runs under the lock, so one thread makes the format and the others get the same one. If the
    // generator throws, format_ stays empty and the next call tries again. The generator must not
    // call get on this same object, as it would lock the mutex twice.
    if (!format_) format_ = generator_();
    return format_;
}

bool TextFormat::isCreated() {
    std::lock_guard<std::mutex> lock(mutex_);
    return format_ != nullptr;
}

std::wstring TextFormat::getName() { return get()->familyName(); }

float TextFormat::getHeight() {
    // get takes the same mutex, so it must finish before the lock below is taken.
    std::shared_ptr<const Text::TextFormat> format = get();
    std::lock_guard<std::mutex> lock(mutex_);
    // 0 means not measured yet; the height is that of a layout of empty text and is kept for later
    // calls.
    if (height_ != 0) return height_;
    height_ = TextLayout::create(format, L"", 0)->metrics().height;
    return height_;
}

bool TextFormat::getTrimmingSign() {
    get();
    std::lock_guard<std::mutex> lock(mutex_);
    trimmingSign_ = true;
    return trimmingSign_;
}

std::shared_ptr<Text::TextLayout> TextLayout::create(const std::shared_ptr<const Text::TextFormat>& format,
                                                     const wchar_t* text, std::size_t length) {
    // A length of 0 asks for the text up to its terminator, so the text must then be
    // null-terminated; with another length it need not be.
    if (length == 0) length = std::wcslen(text);
    std::shared_ptr<Text::TextLayout> layout;
    const Text::HResult hr =
        Text::TextLayout::create(format, std::wstring_view(text, length), 65536.0f, 65536.0f, &layout);
    if (Text::failed(hr)) {
        throw System::Exception::fromHResult("Direct2DService::Get().writeFactory->CreateTextLayout",
                                             "Resource::TextLayout::create", hr);
    }
    return layout;
}

TextFormatList::TextFormatList() {
    static const char* const kKeys[kCount] = {"Control",   "",           "EditControl", "LayerObject", "PreviewTime",
                                              "TimeGauge", "LevelMeter", "Footer",      "TextEdit",    "Log"};
    for (std::size_t i = 0; i < kCount; ++i) {
        if (i == 1) continue;
        const char* key = kKeys[i];
        entries_[i] = std::make_unique<TextFormat>([key] { return TextFormat::createFromStyle(key); });
    }
    // The small format follows entry 0 whatever the settings say.
    TextFormat* control = entries_[0].get();
    // Holds a bare pointer to entry 0, so that entry must stay in place while this one is in use.
    // The generator locks entry 0 while entry 1 is locked; entry 0 does not ask for entry 1, so
    // the two cannot block each other. A control size of 15 gives 12.
    entries_[1] = std::make_unique<TextFormat>([control] {
        std::shared_ptr<const Text::TextFormat> base = control->get();
        return TextFormat::create(base->familyName(), base->fontSize() * 0.8f);
    });
}

// Dialog fonts

GdiFontList::GdiFontList() {
    const System::IniFile::VALUE& value = styleFontValue("Control");
    float size = 12;
    std::wstring family = Setting::DefaultFamily.empty() ? std::wstring(L"Yu Gothic UI") : Setting::DefaultFamily;
    // The dialogs must still open with a style file that leaves the key out or gives no usable size.
    bool usable = false;
    if (!value.text.empty()) {
        try {
            const auto [parsedSize, parsedFamily] = parseFontValue(value);
            if (parsedSize >= 1.0f && parsedSize <= 1000.0f) {
                size = parsedSize;
                family = parsedFamily;
                usable = true;
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
        }
    }
    if (!usable)
        System::Log::warn("Resource::GdiFontList::GdiFontList",
                          "style.conf [Font] Control is missing or invalid: size %d", static_cast<int>(size));
    // A negative GDI height asks for a character height instead of a cell height. The cast drops
    // the fraction, so 12.75 becomes −12, and the lower limit of 1 above keeps the result from
    // reaching 0, which GDI takes as a default height.
    regular = {family, -static_cast<std::int32_t>(size), 400};
    bold = {family, -static_cast<std::int32_t>(size), 700};
}

// Brushes

std::shared_ptr<Draw2d::SolidColorBrush> ColorBrush::create(const float color[4]) {
    return Draw2d::SolidColorBrush::create({color[0], color[1], color[2], color[3]});
}

std::shared_ptr<Draw2d::LinearGradientBrush> GradientBrush::create(const float a[4], const float b[4]) {
    std::vector<Draw2d::GradientStop> stops = {{0.0f, {a[0], a[1], a[2], a[3]}}, {1.0f, {b[0], b[1], b[2], b[3]}}};
    std::shared_ptr<Draw2d::LinearGradientBrush> brush;
    const Draw2d::HResult hr = Draw2d::LinearGradientBrush::create(std::move(stops), Draw2d::ExtendMode::Clamp, &brush);
    if (Draw2d::failed(hr)) {
        throw System::Exception::fromHResult("target->CreateLinearGradientBrush", "Resource::GradientBrush::create",
                                             hr);
    }
    // Both ends lie at the origin, so the gradient has no direction until its points are set on
    // the returned brush.
    brush->setStartPoint({0, 0});
    brush->setEndPoint({0, 0});
    return brush;
}

// Noise textures

std::shared_ptr<Media::ResourceBuffer> LazyResourceBuffer::get() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A creator that throws before it fills buffer_ leaves it empty, so the next call tries again.
    if (!buffer_) creator_(&buffer_);
    return buffer_;
}

std::uint64_t NoiseGenerator::next() {
    // Unsigned 64-bit arithmetic wraps, and the sequence depends on that. The line equals x_ ×
    // 97554 plus x_ modulo 135829: for 135830 that is 135830 × 97554 + 1.
    const std::uint64_t t = x_ * 97555u - (x_ / 135829u) * 135829u;
    const std::uint64_t a = (t << 17) ^ t ^ 0x137bd137bd137bd1ULL;
    const std::uint64_t b = (a >> 19) ^ a ^ 0x37bd137bd137bd13ULL;
    const std::uint64_t c = (b << 41) ^ b ^ 0x7bd137bd137bd137ULL;
    // The result is both the new state and the returned number, so changing how many numbers a
    // texture draws, or in what order, changes the texture.
    x_ = (c >> 47) ^ c ^ 0xbd137bd137bd137bULL;
    return x_;
}

std::vector<float> randomTextureValues() {
    std::vector<float> values(kNoiseCount);
    // Evenly spaced values, from 0.5 / 65536 up to 65535.5 / 65536, one of each. The swaps below
    // move them without altering them, so the even spread stays exact.
    for (std::size_t i = 0; i < kNoiseCount; ++i) values[i] = (static_cast<float>(i) + 0.5f) / 65536.0f;
    NoiseGenerator generator;
    for (std::size_t i = 0; i < kNoiseCount; ++i) {
        // The mask 0xffff spans exactly the 65536 entries; another texture size would need another
        // mask.
        for (int k = 0; k < 4; ++k) std::swap(values[i], values[generator.next() & 0xffffu]);
    }
    return values;
}

std::vector<float> noiseTextureValues() {
    std::vector<float> r(kNoiseCount);
    NoiseGenerator generator;
    // The remainder runs from 0 to 2^32 inclusive, so scaling by 2^-32 gives values from 0 to 1
    // with both ends possible.
    for (float& v : r) v = static_cast<float>(generator.next() % 4294967297ULL) * 0x1p-32f;
    std::vector<float> sums(kNoiseCount);
    // The mask wraps round the edges, −1 to 255 and 256 to 0, so the smoothed texture tiles
    // without a seam. This works because the side is a power of two.
    auto at = [&](int x, int y) { return r[std::size_t((y & 255) * 256 + (x & 255))]; };
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Smooths a value with its eight neighbours by the weights 4, 2 and 1. They add up to
            // 16, which is not divided out because the stretch to −0.5 … 0.5 below removes a
            // common factor. Sums go to a second array so that smoothed values do not feed into
            // their neighbours.
            sums[std::size_t(y * 256 + x)] =
                4 * at(x, y) + 2 * (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1)) +
                (at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1));
        }
    }
    float lo = sums[0], hi = sums[0];
    for (float v : sums) lo = std::min(lo, v), hi = std::max(hi, v);
    for (float& v : sums) v = (v - lo) / (hi - lo) - 0.5f;
    return sums;
}

void ResourceService::createRandomTexture(std::shared_ptr<Media::ResourceBuffer>* out) {
    uploadR32Float(randomTextureValues(), out);
}

void ResourceService::createNoiseTexture(std::shared_ptr<Media::ResourceBuffer>* out) {
    uploadR32Float(noiseTextureValues(), out);
}

// The container

ResourceService::Registration::Registration(ResourceService* self) { instance_ = self; }
ResourceService::Registration::~Registration() { instance_ = nullptr; }

ResourceService::StateRegistration::StateRegistration(ResourceService* s) : self(s) {
    if (Media::Direct3DService* d3d = Media::Direct3DService::instance()) {
        // The former lists are kept for the destructor to put back; with no Direct3D service there
        // is nothing to swap.
        previousSamplers = d3d->samplerStates;
        previousBlends = d3d->blendStates;
        previousRasterizers = d3d->rasterizerStates;
        d3d->samplerStates = &self->samplerStates;
        d3d->blendStates = &self->blendStates;
        d3d->rasterizerStates = &self->rasterizerStates;
    }
}

ResourceService::StateRegistration::~StateRegistration() {
    Media::Direct3DService* d3d = Media::Direct3DService::instance();
    if (!d3d) return;
    // A list is put back only where this service's own is still installed, so one that was set
    // later by other code is not overwritten.
    if (d3d->samplerStates == &self->samplerStates) d3d->samplerStates = previousSamplers;
    if (d3d->blendStates == &self->blendStates) d3d->blendStates = previousBlends;
    if (d3d->rasterizerStates == &self->rasterizerStates) d3d->rasterizerStates = previousRasterizers;
}

ResourceService::ResourceService() {
    // Figure entries keep pointers into builtinPaths, so that member must live as long as figures
    // are drawn.
    figures.load(builtinPaths);
    transitions.load(builtinPaths);
}

ResourceService::~ResourceService() = default;

}  // namespace Resource
