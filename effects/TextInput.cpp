#include "effects/TextInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "edit/EditSection.h"
#include "edit/Object.h"
#include "edit/Scene.h"
#include "edit/undo/UndoService.h"
#include "effect/MovementBase.h"
#include "effects/ExpandedColorFilter.h"
#include "effects/InputFileFilters.h"
#include "effects/OptionList.h"
#include "effects/SettingRefresh.h"
#include "media/Direct3DService.h"
#include "media/FontManager.h"
#include "media/ResourceBuffer.h"
#include "media/TextDraw.h"
#include "render/RenderSection.h"
#include "render/ViewMatrices.h"
#include "system/File.h"
#include "system/FileName.h"
#include "system/Log.h"
#include "system/MediaRefusal.h"
#include "system/MessageBox.h"
#include "system/SettingService.h"
#include "system/Singleton.h"
#include "system/TextUtil.h"
#include "system/Utf8.h"

namespace Effect {

namespace {

constexpr std::array<TextInput::Decoration, 7> kDecorations{{
    {0, L"標準文字", 0.0f, 0.0f, true},
    {1, L"影付き文字", 0.0f, 1.0f, true},
    {2, L"影付き文字(薄)", 0.0f, 0.5f, true},
    {3, L"縁取り文字", 0.15f, 0.0f, true},
    {4, L"縁取り文字(細)", 0.075f, 0.0f, true},
    {5, L"縁取り文字(太)", 0.225f, 0.0f, true},
    {6, L"縁取り文字(角)", 0.075f, 0.0f, false},
}};

constexpr std::array<TextInput::Alignment, 18> kAlignments{{
    {0, L"左寄せ[上]", -0.5f, -0.5f, 0.0f, false},
    {1, L"中央揃え[上]", 0.0f, -0.5f, 0.5f, false},
    {2, L"右寄せ[上]", 0.5f, -0.5f, 1.0f, false},
    {3, L"左寄せ[中]", -0.5f, 0.0f, 0.0f, false},
    {4, L"中央揃え[中]", 0.0f, 0.0f, 0.5f, false},
    {5, L"右寄せ[中]", 0.5f, 0.0f, 1.0f, false},
    {6, L"左寄せ[下]", -0.5f, 0.5f, 0.0f, false},
    {7, L"中央揃え[下]", 0.0f, 0.5f, 0.5f, false},
    {8, L"右寄せ[下]", 0.5f, 0.5f, 1.0f, false},
    {9, L"縦書 上寄[右]", 0.5f, -0.5f, 0.0f, true},
    {10, L"縦書 中央[右]", 0.5f, 0.0f, 0.5f, true},
    {11, L"縦書 下寄[右]", 0.5f, 0.5f, 1.0f, true},
    {12, L"縦書 上寄[中]", 0.0f, -0.5f, 0.0f, true},
    {13, L"縦書 中央[中]", 0.0f, 0.0f, 0.5f, true},
    {14, L"縦書 下寄[中]", 0.0f, 0.5f, 1.0f, true},
    {15, L"縦書 上寄[左]", -0.5f, -0.5f, 0.0f, true},
    {16, L"縦書 中央[左]", -0.5f, 0.0f, 0.5f, true},
    {17, L"縦書 下寄[左]", -0.5f, 0.5f, 1.0f, true},
}};

// A script tag: the whole "<?...?>" and the code between the marks.
struct ScriptTag {
    std::wstring whole;
    std::wstring code;
    std::size_t at = 0;  // where the tag starts in the text
};

// The tags as written, in order. A tag runs from "<?" to the nearest following "?>" and holds no zero
// character; a "<?" with no "?>" after it is text. One forward pass with plain searches: each search
// starts where the previous one ended, so a long text costs its length once, with no recursion.
std::vector<ScriptTag> scriptTags(const std::wstring& text) {
    std::vector<ScriptTag> tags;
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = text.find(L"<?", from);
        if (open == std::wstring::npos) break;
        const std::size_t close = text.find(L"?>", open + 2);
        if (close == std::wstring::npos) break;
        const auto zero = std::find(text.begin() + static_cast<std::ptrdiff_t>(open) + 2,
                                    text.begin() + static_cast<std::ptrdiff_t>(close), L'\0');
        if (zero != text.begin() + static_cast<std::ptrdiff_t>(close)) {
            // No tag can start before the zero and close after it; look again behind it.
            from = static_cast<std::size_t>(zero - text.begin()) + 1;
            continue;
        }
        tags.push_back({text.substr(open, close + 2 - open), text.substr(open + 2, close - open - 2), open});
        from = close + 2;
    }
    return tags;
}

TextInput::ScriptRunner& scriptRunner() {
    static TextInput::ScriptRunner runner;
    return runner;
}

template <typename Row, std::size_t N>
const Row& rowOf(const std::array<Row, N>& table, std::int32_t value) {
    for (const Row& row : table)
        if (row.value == value) return row;
    return table.front();
}

constexpr std::size_t kShownCharacters = 100;

// A control character: C0, DEL and C1. Any of them would show in the timeline as a box or nothing at all.
bool isControl(wchar_t c) {
    const auto code = static_cast<std::uint32_t>(c);
    return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

// The tags of a text are replaced one after another in the whole text while tags × the text's length stays
// within this many characters searched (some milliseconds a frame); a longer text expands in one pass.
constexpr std::size_t kReplacementBudget = std::size_t(1) << 24;

// The largest side of a whole-text image that is kept for the next frame (at most 128 MiB of half floats).
constexpr std::uint32_t kMaxKeptSide = 4096;

// A text image larger than this on a side is drawn in the part that can be seen, never whole.
constexpr std::uint32_t kMaxWholeSide = kMaxKeptSide;
// The seen part of such a text is drawn in whole blocks of this many pixels with this margin around what
// can be seen (for filters that read their neighbourhood), so that a small move draws nothing again.
constexpr double kPartBlock = 1024;
constexpr double kPartMargin = 512;
// At most this many pixels (512 MiB of half floats) for the seen part of a very large text shown small.
constexpr std::uint64_t kMaxPartPixels = std::uint64_t(8192) * 8192;

// A spacing a movement gave (a script may give any number): one that is no number spaces as 0 does and an
// infinite one as the nearer end of the item's range; a finite one, even past the range, is kept.
float soundSpacing(double value, const EffectItemNumber& item) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value))
        return static_cast<float>((value > 0 ? item.maximum() : item.minimum()) / static_cast<double>(item.scale()));
    return static_cast<float>(value);
}

// A size a movement gave, held within the item's range as the renderer holds the font's size (one that
// is no number counts as 0 does): the outline, a fraction of the size handed over, then follows the size
// drawn.
float soundSize(double value, const EffectItemNumber& item) {
    const double low = item.minimum() / static_cast<double>(item.scale());
    const double high = item.maximum() / static_cast<double>(item.scale());
    return static_cast<float>(std::clamp(std::isnan(value) ? 0.0 : value, low, high));
}

// A side of the text image in whole pixels: ceil of the measured extent, held at the largest side a
// 32-bit count holds (a text spaced far past any frame), 0 for an extent that is not a positive number.
std::uint32_t imageSide(double extent) {
    const double side = std::ceil(extent);
    if (!(side > 0)) return 0;
    constexpr double kMost = std::numeric_limits<std::uint32_t>::max();
    return side >= kMost ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(side);
}

// The object's frames as seconds of its scene.
double framesToSeconds(double frames, const Edit::Scene* scene) {
    if (!scene || scene->videoRate == 0) return 0;
    return frames * scene->videoScale / scene->videoRate;
}

// The part of a width × height object image, with its origin at (centreX, centreY) from the image's centre,
// that can reach the frame: its bounding box in image pixels (left, top, right, bottom). Nothing when the
// placement does not say (a view behind the eye, a projection that cannot be inverted).
std::optional<std::array<double, 4>> seenBox(const Render::RenderSection& section, float centreX, float centreY) {
    Render::RenderSection probe = section;
    probe.view.values[Render::SectionView::kCenterX] = centreX;
    probe.view.values[Render::SectionView::kCenterY] = centreY;
    Render::SectionView view = probe.view;
    Media::Matrix4 m;
    try {
        probe.getOutputView(view);
        m = Render::getCameraDepth(view);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The image plane (u, v, 0, 1) × m in clip space, as the homography of (u, v, 1).
    const double h[3][3] = {
        {m.m[0][0], m.m[1][0], m.m[3][0]}, {m.m[0][1], m.m[1][1], m.m[3][1]}, {m.m[0][3], m.m[1][3], m.m[3][3]}};
    const double det = h[0][0] * (h[1][1] * h[2][2] - h[1][2] * h[2][1]) -
                       h[0][1] * (h[1][0] * h[2][2] - h[1][2] * h[2][0]) +
                       h[0][2] * (h[1][0] * h[2][1] - h[1][1] * h[2][0]);
    if (!(std::abs(det) > 1e-30)) return std::nullopt;
    double inv[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (h[r1][c1] * h[r2][c2] - h[r1][c2] * h[r2][c1]) / det;
        }
    std::array<double, 4> box = {1e300, 1e300, -1e300, -1e300};
    for (const double x : {-1.0, 1.0})
        for (const double y : {-1.0, 1.0}) {
            const double pu = inv[0][0] * x + inv[0][1] * y + inv[0][2];
            const double pv = inv[1][0] * x + inv[1][1] * y + inv[1][2];
            const double pw = inv[2][0] * x + inv[2][1] * y + inv[2][2];
            if (!(std::abs(pw) > 1e-30)) return std::nullopt;
            const double u = pu / pw, v = pv / pw;
            // The frame's corner must look at the plane in front of the eye.
            if (!(h[2][0] * u + h[2][1] * v + h[2][2] > 0)) return std::nullopt;
            box = {std::min(box[0], u), std::min(box[1], v), std::max(box[2], u), std::max(box[3], v)};
        }
    return box;
}

// One side of the seen part: [first, first + length) of 0 .. extent, around [low, high) of what can be seen,
// in whole blocks with a margin, at most `most` long (around the middle of what can be seen).
std::pair<std::uint32_t, std::uint32_t> seenRange(double low, double high, std::uint32_t extent, std::uint32_t most) {
    const double e = extent;
    low = std::floor((low - kPartMargin) / kPartBlock) * kPartBlock;
    high = std::ceil((high + kPartMargin) / kPartBlock) * kPartBlock;
    // Wholly outside: the nearest block, which a filter may still move into view.
    if (high <= 0) low = 0, high = kPartBlock;
    if (low >= e) low = e - kPartBlock, high = e;
    if (high - low > most) {
        const double middle = std::floor((low + high) / 2);
        low = middle - most / 2.0;
        high = low + most;
    }
    low = std::clamp(low, 0.0, e);
    high = std::clamp(high, low, e);
    return {static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high - low)};
}

// What automatic scrolling leaves of a text image of width x height at the section's frame: the part
// {x, y, w, h} still shown. The lines move up, one line moves to the left, columns of vertical writing go
// from the right. None once the whole text has gone; the whole image while the object has no length.
std::optional<std::array<std::uint32_t, 4>> scrolledPart(const Render::RenderSection& section,
                                                         const TextInput::Alignment& align, std::uint32_t width,
                                                         std::uint32_t height, std::size_t lineCount) {
    const double t = framesToSeconds(section.frame - section.object.firstFrame, section.scene);
    const double length = framesToSeconds(section.object.lastFrame - section.object.firstFrame + 1, section.scene);
    if (!(length > 0)) return std::array<std::uint32_t, 4>{0, 0, width, height};
    const bool rows = !align.vertical && lineCount >= 2;
    const std::uint32_t extent = rows ? height : width;
    const double cutValue = std::round(extent * t / length);
    if (cutValue >= extent) return std::nullopt;
    const auto cut = static_cast<std::uint32_t>(std::max(0.0, cutValue));
    if (rows) return std::array<std::uint32_t, 4>{0, cut, width, height - cut};
    return std::array<std::uint32_t, 4>{align.vertical ? 0 : cut, 0, width - cut, height};
}

}  // namespace

void TextInput::setScriptRunner(ScriptRunner runner) { scriptRunner() = std::move(runner); }

std::span<const TextInput::Decoration> TextInput::decorations() { return kDecorations; }

std::span<const TextInput::Alignment> TextInput::alignments() { return kAlignments; }

std::shared_ptr<const EffectItemSelect::SharedList> TextInput::decorationList() {
    static const OptionList list = makeOptionList(kDecorations, &Decoration::value, &Decoration::option);
    return list;
}

std::shared_ptr<const EffectItemSelect::SharedList> TextInput::alignmentList() {
    static const OptionList list = makeOptionList(kAlignments, &Alignment::value, &Alignment::option);
    return list;
}

std::shared_ptr<ScriptEffect::CommonResource> TextInput::makeCommonResource() {
    return makeDefaultResource(registryName);
}

void TextInput::shareResource(const EffectBase& prototype) {
    if (const auto* same = dynamic_cast<const TextInput*>(&prototype)) resource = same->resource;
}

TextInput::TextInput() {
    declare(kInput, kVideo, kVideo, L"", false);
    // Items whose change alters the display name, the object length or the rows of the block.
    displaySpeed.notifyOnChange = 1;
    text.notifyOnChange = 1;
    perCharacter.notifyOnChange = 1;
    fitLength.notifyOnChange = 1;
}

std::wstring TextInput::expandScript(const std::wstring& chunk, Render::RenderSection& section) {
    std::wstring code = chunk;
    if (!code.empty() && code.front() == L'=') code = L"mes(" + code.substr(1) + L")";
    try {
        const ScriptRunner& run = scriptRunner();
        if (!run) throw std::runtime_error("no script engine.");
        return run(System::wideToUtf8(code), *this, section);
    } catch (const std::exception& e) {
        System::Log::warn("Effect::TextInput::expandScript", L"script exception: %s", System::utf8ToWide(e.what()));
    }
    return {};
}

std::wstring TextInput::expandText(Render::RenderSection& section) {
    const std::wstring& source = text.text;
    if (source.find(L"<?") == std::wstring::npos) return source;
    const std::vector<ScriptTag> tags = scriptTags(source);
    // Every tag found in the text as written runs, in order, and its output replaces every copy of the
    // whole tag in the text so far: a later copy of a tag runs too but has nothing left to replace, and an
    // output that holds a later tag is replaced with it.
    if (tags.size() <= kReplacementBudget / std::max<std::size_t>(source.size(), 1)) {
        std::wstring result = source;
        for (const ScriptTag& tag : tags) System::replaceAll(result, tag.whole, expandScript(tag.code, section));
        return result;
    }
    // A long text with many tags: one pass over the text as written, so that the cost is its length and
    // the tags' runs. Each tag still runs and a later copy takes the first one's output; only an output or
    // a tag's code that holds another whole tag comes out otherwise.
    std::wstring result;
    result.reserve(source.size());
    std::unordered_map<std::wstring, std::wstring> outputs;
    std::size_t from = 0;
    for (const ScriptTag& tag : tags) {
        const std::size_t at = tag.at;
        result.append(source, from, at - from);
        std::wstring output = expandScript(tag.code, section);
        const auto found = outputs.try_emplace(tag.whole, std::move(output)).first;
        result += found->second;
        from = at + tag.whole.size();
    }
    result.append(source, from, std::wstring::npos);
    return result;
}

std::wstring TextInput::fontFamily() const {
    if (font.list && font.list->containsValue(font.value)) return font.list->nameOf(font.value);
    if (!font.unlistedText.empty()) return System::utf8ToWide(font.unlistedText);
    throw std::out_of_range("invalid map<K, T> key");
}

TextInput::DrawArguments TextInput::drawArguments(std::wstring shown, std::wstring family,
                                                  Render::RenderSection* section) const {
    const Decoration& d = rowOf(kDecorations, decoration.value);
    const Alignment& a = rowOf(kAlignments, alignment.value);
    const auto number = [section](const EffectItemNumber& item) {
        return section ? item.getValue(*section) : item.pointValue(0);
    };
    DrawArguments r;
    r.text = std::move(shown);
    r.family = std::move(family);
    r.size = soundSize(number(size), size);
    r.outline = d.outline;
    r.shadow = d.shadow;
    r.rounded = d.rounded;
    r.bold = bold.value != 0;
    r.italic = italic.value != 0;
    r.vertical = a.vertical;
    r.lines = a.lines;
    r.spacing = soundSpacing(number(spacing), spacing);
    r.lineSpacing = soundSpacing(number(lineSpacing), lineSpacing);
    // The renderer takes the time limit as a float.
    if (section)
        r.seconds = static_cast<float>(framesToSeconds(section->time - section->object.firstFrame, section->scene));
    r.speed = number(displaySpeed);
    // Drawn colours go through the extended colour lookup; without a section (the length fitting) the
    // stored ones serve.
    const auto colour = [&](const EffectItemColor& item) {
        return section ? ExpandedColorFilter::lookupColor(*section, *this, item) : item.storedColor();
    };
    r.textColor = colour(textColor);
    r.textColor[3] = 1;
    r.decorationColor = decoration.value != 0 ? colour(decorationColor) : r.textColor;
    r.decorationColor[3] = 1;
    return r;
}

std::unique_ptr<Media::TextDraw> TextInput::makeTextDraw(const DrawArguments& a) {
    return std::make_unique<Media::TextDraw>(a.text.c_str(), a.family.c_str(), a.size, a.outline, a.shadow, a.rounded,
                                             a.bold, a.italic, a.vertical, a.lines, a.spacing, a.lineSpacing, a.seconds,
                                             a.speed, a.textColor, a.decorationColor);
}

// What the whole-text image of the last frame was drawn from, and the image once the text holds still.
// Besides the renderer's arguments the pixels depend on state outside the effect: the font registry (a new
// one may map a family to another font), the default family of the settings (taken for a family that is
// not registered), and the texture's device and pixel format; the image is also used only on the thread
// that drew it.
struct TextInput::KeptImage {
    struct Key {
        DrawArguments arguments;
        std::wstring defaultFamily;
        std::uint64_t fonts = 0;
        const Media::Direct3DService* service = nullptr;
        std::uint32_t pixelFormat = 0;
        std::thread::id thread;
        bool operator==(const Key&) const = default;
    };

    // The key of a drawing, or nothing when its image must not be kept: inline tags (colour names from
    // the palettes, fonts and waits of their own) are left to a fresh drawing every frame.
    static std::optional<Key> keyOf(const DrawArguments& arguments) {
        if (arguments.text.find(L'<') != std::wstring::npos) return std::nullopt;
        const Media::FontManager* fonts = System::Singleton<Media::FontManager>::instance();
        const Media::Direct3DService* service = Media::Direct3DService::instance();
        if (!fonts || !service) return std::nullopt;
        Key key{arguments, Setting::DefaultFamily, fonts->serial(),
                service,   service->pixelFormat,   std::this_thread::get_id()};
        // Without a display speed every character shows from the time 0 on: the time matters only by
        // whether it has been reached.
        if (!(arguments.speed > 0) && arguments.seconds >= 0) key.arguments.seconds = 0;
        return key;
    }

    Key key;
    std::uint32_t width = 0, height = 0;
    std::size_t lines = 0;
    // Null while the text changes from frame to frame: a copy kept then would never be used.
    std::shared_ptr<Media::ResourceBuffer> image;
    // A text too large to draw whole: its layout, measured once for all the frames that show the same
    // text, and where the kept image (the part seen last) lies in the whole text image.
    std::unique_ptr<Media::TextDraw> layout;
    std::uint32_t partX = 0, partY = 0;
};

TextInput::~TextInput() = default;

void TextInput::inputVideo(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section) {
    out.reset();
    if (text.text.empty()) return;
    expanded_ = expandText(section);
    const DrawArguments arguments = drawArguments(expanded_, fontFamily(), &section);
    const Alignment& align = rowOf(kAlignments, alignment.value);
    if (perCharacter.value) {
        kept_.reset();
        const std::unique_ptr<Media::TextDraw> draw = makeTextDraw(arguments);
        draw->perCharacter = true;
        draw->drawLines(nullptr);
        drawPerCharacter(*draw, align, section);
        return;
    }
    std::optional<KeptImage::Key> key = KeptImage::keyOf(arguments);
    if (kept_ && kept_->layout && key && kept_->key == *key) {
        drawSeenPart(out, section, align, *kept_->layout, kept_->width, kept_->height, kept_->lines, kept_.get());
        return;
    }
    std::unique_ptr<Media::ResourceBuffer> full;
    std::uint32_t width = 0, height = 0;
    std::size_t lineCount = 0;
    if (kept_ && kept_->image && key && kept_->key == *key) {
        // The object image goes through the filters, which may change it: it shares the kept one's texture
        // only until its first write (a scrolled text copies its part straight from the kept image).
        if (!autoScroll.value) full = Media::ResourceBuffer::sharing(kept_->image);
        width = kept_->width;
        height = kept_->height;
        lineCount = kept_->lines;
    } else {
        // The image is kept on the first drawing and once a drawing repeats the one before; a text that
        // changes every frame keeps only the key.
        const bool stillNow = !kept_ || (key && kept_->key == *key);
        kept_.reset();
        // The record for the next frame comes first: the layout of a large text, kept in it, borrows its
        // arguments.
        std::unique_ptr<KeptImage> next;
        if (key) {
            next = std::make_unique<KeptImage>();
            next->key = std::move(*key);
        }
        std::unique_ptr<Media::TextDraw> draw = makeTextDraw(next ? next->key.arguments : arguments);
        draw->keepPlacements = false;
        draw->drawLines(nullptr);
        width = imageSide(double(draw->overhangLeft) + draw->width + draw->overhangRight);
        height = imageSide(double(draw->overhangTop) + draw->height + draw->overhangBottom);
        if (width == 0 || height == 0) return;
        lineCount = draw->lines.size();
        if (width > kMaxWholeSide || height > kMaxWholeSide) {
            if (!next) {
                drawSeenPart(out, section, align, *draw, width, height, lineCount, nullptr);
                return;
            }
            next->width = width;
            next->height = height;
            next->lines = lineCount;
            next->layout = std::move(draw);
            kept_ = std::move(next);
            drawSeenPart(out, section, align, *kept_->layout, width, height, lineCount, kept_.get());
            return;
        }
        full = std::make_unique<Media::ResourceBuffer>(width, height);
        const float clear[4] = {0, 0, 0, 0};
        full->clear(clear);
        draw->drawToBuffer(*full);
        if (next) {
            kept_ = std::move(next);
            kept_->width = width;
            kept_->height = height;
            kept_->lines = lineCount;
            if (stillNow) {
                kept_->image = std::move(full);
                full = Media::ResourceBuffer::sharing(kept_->image);
            }
        }
    }
    auto& v = section.view.values;
    v[Render::SectionView::kCenterX] = static_cast<float>(width) * align.x;
    v[Render::SectionView::kCenterY] = static_cast<float>(height) * align.y;
    if (!autoScroll.value) {
        out = std::move(full);
        return;
    }
    Media::ResourceBuffer& source = full ? *full : *kept_->image;
    const std::optional<std::array<std::uint32_t, 4>> part = scrolledPart(section, align, width, height, lineCount);
    if (!part) return;
    const auto [px, py, pw, ph] = *part;
    if (pw == width && ph == height) {
        out = full ? std::move(full) : source.clone();
        return;
    }
    out = std::make_unique<Media::ResourceBuffer>(pw, ph);
    out->copyRegionFrom(source, px, py, pw, ph);
    v[Render::SectionView::kCenterX] = static_cast<float>(pw) * align.x;
    v[Render::SectionView::kCenterY] = static_cast<float>(ph) * align.y;
}

void TextInput::drawSeenPart(std::unique_ptr<Media::ResourceBuffer>& out, Render::RenderSection& section,
                             const Alignment& align, Media::TextDraw& layout, std::uint32_t width, std::uint32_t height,
                             std::size_t lineCount, KeptImage* keep) {
    // The image the object shows: the whole text, or what automatic scrolling leaves of it, at (ax, ay) of
    // the whole text image.
    std::uint32_t ax = 0, ay = 0, vw = width, vh = height;
    if (autoScroll.value) {
        const std::optional<std::array<std::uint32_t, 4>> part = scrolledPart(section, align, width, height, lineCount);
        if (!part) return;
        ax = (*part)[0], ay = (*part)[1], vw = (*part)[2], vh = (*part)[3];
    }
    const float centreX = static_cast<float>(vw) * align.x, centreY = static_cast<float>(vh) * align.y;
    std::array<double, 4> seen;
    if (const std::optional<std::array<double, 4>> box = seenBox(section, centreX, centreY)) {
        seen = {(*box)[0] + vw / 2.0, (*box)[1] + vh / 2.0, (*box)[2] + vw / 2.0, (*box)[3] + vh / 2.0};
    } else {
        // No placement to go by: as much as a texture holds around the object's origin.
        const double ox = vw / 2.0 + centreX, oy = vh / 2.0 + centreY, half = Media::ResourceBuffer::kMaxSize / 2.0;
        seen = {ox - half, oy - half, ox + half, oy + half};
    }
    constexpr std::uint32_t kMost = Media::ResourceBuffer::kMaxSize;
    auto xs = seenRange(seen[0], seen[2], vw, kMost);
    auto ys = seenRange(seen[1], seen[3], vh, kMost);
    // A text shown very small: the middle of what can be seen, within the pixel budget.
    if (std::uint64_t(xs.second) * ys.second > kMaxPartPixels) {
        const auto most = [](std::uint32_t other) {
            return static_cast<std::uint32_t>(std::max<std::uint64_t>(kMaxPartPixels / std::max(other, 1u), 1024));
        };
        if (xs.second >= ys.second)
            xs = seenRange(seen[0], seen[2], vw, most(ys.second));
        else
            ys = seenRange(seen[1], seen[3], vh, most(xs.second));
    }
    if (xs.second == 0 || ys.second == 0) return;
    const std::uint32_t partX = ax + xs.first, partY = ay + ys.first;
    auto& v = section.view.values;
    // The part keeps the place it has in the whole image: the origin moves by the part's offset.
    v[Render::SectionView::kCenterX] = static_cast<float>(vw * (align.x + 0.5) - xs.first - xs.second / 2.0);
    v[Render::SectionView::kCenterY] = static_cast<float>(vh * (align.y + 0.5) - ys.first - ys.second / 2.0);
    if (keep && keep->image && keep->partX == partX && keep->partY == partY && keep->image->width == xs.second &&
        keep->image->height == ys.second) {
        out = Media::ResourceBuffer::sharing(keep->image);
        return;
    }
    auto part = std::make_unique<Media::ResourceBuffer>(xs.second, ys.second);
    const float clear[4] = {0, 0, 0, 0};
    part->clear(clear);
    layout.setClip(static_cast<float>(partX), static_cast<float>(partY), static_cast<float>(xs.second),
                   static_cast<float>(ys.second));
    layout.drawToBuffer(*part);
    if (keep) {
        keep->image.reset();
        if (xs.second <= kMaxKeptSide && ys.second <= kMaxKeptSide) {
            keep->image = std::move(part);
            keep->partX = partX;
            keep->partY = partY;
            out = Media::ResourceBuffer::sharing(keep->image);
            return;
        }
    }
    out = std::move(part);
}

void TextInput::drawPerCharacter(Media::TextDraw& draw, const Alignment& align, Render::RenderSection& section) {
    section.count = static_cast<std::int32_t>(draw.characterCount);
    const float w = std::ceil(draw.overhangLeft + draw.width + draw.overhangRight);
    const float h = std::ceil(draw.overhangTop + draw.height + draw.overhangBottom);
    const auto atlasWidth = static_cast<std::uint32_t>(std::ceil(draw.atlasWidth));
    const auto atlasHeight = static_cast<std::uint32_t>(std::ceil(draw.atlasHeight));
    const bool onMovement = onPath.value != 0;
    if (atlasWidth > 0 && atlasHeight > 0 && draw.characterCount > 0) {
        const Edit::Scene* scene = section.scene;
        const double rate = scene ? scene->videoRate : 1, scale = scene ? scene->videoScale : 1;
        if (!onMovement) {
            section.view.values[Render::SectionView::kCenterX] = w * align.x;
            section.view.values[Render::SectionView::kCenterY] = h * align.y;
        }
        // The object's position at a fractional frame, as its output places it.
        const auto positionAt = [&section](double frame) {
            Render::RenderSection probe = section;
            probe.frame = static_cast<std::int32_t>(std::floor(frame));
            probe.time = frame;
            probe.setCurrentObject(section.currentObject);
            Render::SectionView view = probe.view;
            probe.getOutputView(view);
            return std::array<float, 3>{view.values[Render::SectionView::kPositionX],
                                        view.values[Render::SectionView::kPositionY],
                                        view.values[Render::SectionView::kPositionZ]};
        };
        const auto character = [&](std::unique_ptr<Media::ResourceBuffer>& image, std::int32_t index, float time,
                                   float dx, float dy, float dz) {
            Render::RenderSection copy = section;
            copy.individualIndex = index;
            // The filters count the character's frames from its appearance, with the tolerance the
            // renderer showed it by: a character due on a frame is counted from that frame.
            copy.frameOffset = static_cast<std::int32_t>(
                std::floor(rate * (time + Media::TextDraw::dueTolerance(time)) / scale + 1e-9));
            auto& v = copy.view.values;
            if (!onMovement) {
                v[Render::SectionView::kPositionX] = -(0.5f + align.x) * w + dx;
                v[Render::SectionView::kPositionY] = -(0.5f + align.y) * h + dy;
                v[Render::SectionView::kPositionZ] = dz;
                v[Render::SectionView::kCenterX] = 0;
                v[Render::SectionView::kCenterY] = 0;
                v[Render::SectionView::kCenterZ] = 0;
            } else {
                float along = align.vertical ? h : w;
                if (along <= 1) along = 1000000.0f;
                const float across = align.vertical ? -(align.x + 0.5f) * w : -(align.y + 0.5f) * h;
                const float p = align.vertical ? dy : dx;
                const float extent = static_cast<float>(align.vertical ? image->height : image->width);
                const float r0 = std::clamp(p / along, 0.0f, 1.0f);
                const float r1 = std::clamp((p + extent) / along, 0.0f, 1.0f);
                const double first = section.object.firstFrame;
                const double span = section.object.lastFrame - section.object.firstFrame;
                const std::array<float, 3> p0 = positionAt(first + span * r0);
                const std::array<float, 3> p1 = positionAt(first + span * r1);
                const float offset = across + (align.vertical ? dx : dy);
                float ox = align.vertical ? offset : 0.0f, oy = align.vertical ? 0.0f : offset, angle = 0;
                if (p0[0] != p1[0] || p0[1] != p1[1]) {
                    const float a = std::atan2(p1[1] - p0[1], p1[0] - p0[0]);
                    if (align.vertical) {
                        ox = std::sin(a) * offset;
                        oy = -std::cos(a) * offset;
                        angle = a - 3.14159265f / 2;
                    } else {
                        ox = -std::sin(a) * offset;
                        oy = std::cos(a) * offset;
                        angle = a;
                    }
                }
                v[Render::SectionView::kPositionX] += p0[0] + ox;
                v[Render::SectionView::kPositionY] += p0[1] + oy;
                v[Render::SectionView::kPositionZ] += p0[2] + dz;
                v[Render::SectionView::kRotationZ] += angle * 57.295776f;
                // The path position already holds the output's own X, Y and Z.
                copy.fixedPosition = 1;
            }
            std::unique_ptr<Media::ResourceBuffer> filtered = copy.filterBuffer(std::move(image), this, &section);
            if (filtered && copy.view.target) copy.outputVideo(*copy.view.target, std::move(filtered));
        };
        // Glyphs that do not fit one texture are drawn a page of the atlas at a time; no cell crosses a
        // page's edge.
        constexpr std::uint32_t kPage = Media::TextDraw::kAtlasPage;
        const float clear[4] = {0, 0, 0, 0};
        for (std::uint32_t pageY = 0; pageY < atlasHeight; pageY += kPage)
            for (std::uint32_t pageX = 0; pageX < atlasWidth; pageX += kPage) {
                Media::ResourceBuffer atlas(std::min(atlasWidth - pageX, kPage), std::min(atlasHeight - pageY, kPage));
                atlas.clear(clear);
                if (pageX > 0 || pageY > 0)
                    draw.setClip(float(pageX), float(pageY), float(atlas.width), float(atlas.height));
                draw.drawToBuffer(atlas);
                draw.drawCharacterBuffers(atlas, character, pageX, pageY);
            }
    }
    if (onMovement) {
        section.fixedSize = 1;
    } else {
        // The characters stand as separate copies: the outline keeps the screen's axes.
        section.screenAligned = 1;
    }
    if (!section.anchorsDone) {
        if (onMovement)
            section.collectOutputAnchors(0, 0);
        else
            section.collectOutputAnchors(imageSide(w), imageSide(h));
    }
}

void TextInput::createResource() {
    resource = makeCommonResource();
    registerLayerDropFile(L"テキストオブジェクト", InputFileFilters::kTextFilter);
}

std::wstring TextInput::getDisplayName() const {
    if (text.text.empty()) return EffectBase::getDisplayName();
    if (changed) {
        displayName_.clear();
        const_cast<TextInput*>(this)->changed = 0;
    }
    if (!displayName_.empty()) return displayName_;
    const std::wstring& source = text.text;
    const bool whole = source.size() <= kShownCharacters;
    std::wstring shown = whole ? source : source.substr(0, kShownCharacters);
    for (wchar_t& c : shown) {
        if (c == L'\n')
            c = L'\u23ce';
        else if (isControl(c))
            c = L' ';
    }
    if (!whole) shown += L"...";
    displayName_ = shown;
    return displayName_;
}

std::int32_t TextInput::fittedLength(std::int32_t rate, std::int32_t scale) const {
    if (text.text.empty() || scale == 0) return 0;
    const std::wstring family = fontFamily();
    const DrawArguments arguments = drawArguments(text.text, family, nullptr);
    const std::unique_ptr<Media::TextDraw> draw = makeTextDraw(arguments);
    draw->drawLines(nullptr);
    const double last = draw->placements.empty() ? 0.0 : draw->placements.back().time;
    if (!(last > 0)) return 0;
    // A last character that appears within the first frame still asks for the shortest object.
    // A text that takes longer than a 32-bit count of frames asks for the longest object.
    const double frames = std::floor(rate * last / scale + 1e-9);
    if (!(frames < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return std::max(static_cast<std::int32_t>(frames), 1);
}

void TextInput::fitObjectLength(ItemCommandRequest& request) {
    if (!fitLength.value || !request.section || !request.object || !request.section->scene) return;
    const MovementBase* movement = displaySpeed.movement();
    if (movement && std::wstring(movement->name) != L"移動無し") return;
    Edit::Object& object = *request.object;
    if (!object.sections.empty()) return;
    Edit::Scene& scene = *request.section->scene;
    std::int32_t frames = 0;
    try {
        frames = fittedLength(scene.videoRate, scene.videoScale);
    } catch (const std::exception& e) {
        // A text that cannot be laid out (a font the list lacks) keeps its length; its frames report why.
        System::Log::warn("Effect::TextInput::fitObjectLength", "%s", std::string(e.what()));
        return;
    }
    if (frames <= 0) return;
    const bool dragged = request.kind == ItemCommandRequest::StartMoved || request.kind == ItemCommandRequest::EndMoved;
    // A drag has recorded the object itself.
    if (!dragged) request.section->openUndoGroup().pushObjectUpdate(request.object);
    raiseSettingRefresh(request.section);
    scene.fitObjectLength(object, frames, request.kind == ItemCommandRequest::StartMoved);
}

bool TextInput::itemCommand(ItemCommandRequest& request) {
    switch (request.kind) {
        case ItemCommandRequest::ItemChanged:
            if (request.item == &perCharacter) {
                raiseSettingRefresh(request.section);
                return true;
            }
            if (request.item == &text || request.item == &displaySpeed || request.item == &fitLength) {
                displayName_.clear();
                fitObjectLength(request);
                return true;
            }
            return false;
        case ItemCommandRequest::FileDropped: {
            std::wstring content;
            if (!System::File::read(request.path, content)) {
                Dialog::postErrorText(System::readFailedText(request.path));
                return false;
            }
            text.text = std::move(content);
            displayName_.clear();
            return true;
        }
        case ItemCommandRequest::StartMoved:
        case ItemCommandRequest::EndMoved:
            fitObjectLength(request);
            return true;
        case 7:
            displayName_.clear();
            return true;
        default:
            return false;
    }
}

bool TextInput::canDropFile(const std::vector<std::wstring>& paths) const {
    return !paths.empty() && System::FileName::getExtension(paths.front()) == L"txt";
}

void TextInput::updateItemVisibility() {
    onPath.hasControl = perCharacter.value ? 1 : 0;
    autoScroll.hasControl = perCharacter.value ? 0 : 1;
}

}  // namespace Effect
