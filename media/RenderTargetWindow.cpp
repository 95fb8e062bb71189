/*
 * Holds the drawing target of one window together with the brushes and icon pictures used on it.
 * The two sets only install generators when constructed; a resource is made when it is asked for
 * by index, and a picture needs createRenderTarget to have run first. That method gives the new
 * target to the base class and to both sets as a plain pointer. When the outermost draw ends,
 * endDrawDone receives the result, makes a fresh back buffer after a failure and asks for a
 * repaint a limited number of times.
 */
#include "media/RenderTargetWindow.h"

#include <string>
#include <vector>

#include "media/ImageService.h"
#include "media/resource/ResourceService.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Singleton.h"

namespace Media {

namespace {

constexpr const char* kPlace = "Media::RenderTargetWindow::createRenderTarget";
// After this many failed draws in a row the window is not asked to repaint again until a draw succeeds.
constexpr std::uint32_t kRepaintLimit = 3;

}  // namespace

// ---- brush set ---------------------------------------------------------------------------------------

#define MOBRIX_BRUSH_ROW(name, key, kind, index) {#name, key, RenderTargetWindow::BrushSet::Kind::kind, index},
// Built from the same macro list as the constructor's generators and the lookup in brush, so an
// index means the same member in all three. A brush added to or moved in that list changes them
// together.
const RenderTargetWindow::BrushSet::Member RenderTargetWindow::BrushSet::members[] = {
    MOBRIX_STYLE_BRUSHES(MOBRIX_BRUSH_ROW)};
#undef MOBRIX_BRUSH_ROW
const std::size_t RenderTargetWindow::BrushSet::memberCount = std::size(members);

namespace {

using BrushSet = RenderTargetWindow::BrushSet;

// The kind is a template argument because solid and gradient brushes are different types, which a
// choice at run time could not return from one function. The generators keep the key pointer, and
// most also the set pointer, so both must outlive them; the style is read only when a generator
// runs.
template <BrushSet::Kind K>
typename ComResource<BrushSet::BrushType<K>>::Generator brushCreator(const BrushSet* set, const char* key,
                                                                     std::int32_t index) {
    using Kind = BrushSet::Kind;
    if constexpr (K == Kind::Solid) {
        return [set, key](std::shared_ptr<Draw2d::SolidColorBrush>* out) {
            Resource::ColorBrush::createFromStyle(*set, key, out);
        };
    } else if constexpr (K == Kind::List) {
        // The index matters for this kind alone: it picks the entry of the style's list.
        return [set, key, index](std::shared_ptr<Draw2d::SolidColorBrush>* out) {
            Resource::ColorBrush::createFromStyleList(*set, key, index, out);
        };
    } else if constexpr (K == Kind::Faint) {
        // Halves the opacity and keeps the colour: a style alpha of 0.8 gives 0.4. The set is not
        // captured, since the brush is made from the colour alone.
        return [key](std::shared_ptr<Draw2d::SolidColorBrush>* out) {
            float color[4];
            Resource::StyleColor::read(key, Resource::StyleColor::kWhole, color);
            color[3] *= 0.5f;
            *out = Resource::ColorBrush::create(color);
        };
    } else if constexpr (K == Kind::Gradient) {
        return [set, key](std::shared_ptr<Draw2d::LinearGradientBrush>* out) {
            Resource::GradientBrush::createFromStyle(*set, key, out);
        };
    } else {
        // Any kind without a branch above lands here, which compiles only if its brush type is a
        // linear gradient.
        return [set, key](std::shared_ptr<Draw2d::LinearGradientBrush>* out) {
            Resource::GradientBrush::createFromStyleAlpha(*set, key, 0.0f, out);
        };
    }
}

}  // namespace

// The generators hold the address of this set, so it must stay where it is for as long as they may
// run.
RenderTargetWindow::BrushSet::BrushSet() {
#define MOBRIX_BRUSH_INIT(name, key, kind, index) name.generator = brushCreator<Kind::kind>(this, key, index);
    MOBRIX_STYLE_BRUSHES(MOBRIX_BRUSH_INIT)
#undef MOBRIX_BRUSH_INIT
}

RenderTargetWindow::BrushSet::~BrushSet() = default;

// The members have different types and cannot sit in one array, so the macro list unrolls into one
// test for each. With i = 2 the third test matches, and only that member's brush is created; the
// others are merely counted past.
const Draw2d::Brush& RenderTargetWindow::BrushSet::brush(std::size_t i) {
    std::size_t at = 0;
    const Draw2d::Brush* found = nullptr;
#define MOBRIX_BRUSH_FIND(name, key, kind, index) \
    if (at++ == i) found = name.createResource().get();
    MOBRIX_STYLE_BRUSHES(MOBRIX_BRUSH_FIND)
#undef MOBRIX_BRUSH_FIND
    if (!found) {
        throw System::Exception::fromMessage("Media::RenderTargetWindow::BrushSet::brush", "brush index out of range.",
                                             std::to_string(i));
    }
    return *found;
}

// ---- bitmap set --------------------------------------------------------------------------------------

const RenderTargetWindow::BitmapSet::Member RenderTargetWindow::BitmapSet::members[] = {
    {"IconCameraGreen", 136}, {"IconCamera", 138},      {"IconCameraDim", 137}, {"IconSwitch", 141},
    {"IconSpeaker", 142},     {"IconZoomIn", 149},      {"IconLock", 144},      {"IconUnlock", 145},
    {"IconClipping", 147},    {"IconClippingDim", 148}, {"IconLink", 152},      {"IconUnlink", 153},
    {"IconFilm", 150},        {"IconPicture", 151},     {"IconGear", 154},      {"IconSparkle", 155},
    {"IconText", 156},        {"IconPipette", 157},     {"IconClock", 159},     {"IconColor", 160},
    {"IconLayers", 162},
};
// Taken from the table, so the constructor's loop follows when a row is added.
const std::size_t RenderTargetWindow::BitmapSet::memberCount = std::size(members);

namespace {

// A fully transparent picture of the icons' size, shown in place of one that cannot be decoded.
std::shared_ptr<Draw2d::Bitmap> emptyPicture() {
    constexpr std::uint32_t kSide = 32;
    // 32 × 32 pixels of 4 bytes make 4096 zero bytes in rows of 128; with premultiplied alpha a
    // pixel of all zeros is fully transparent.
    const std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4, 0);
    std::shared_ptr<Draw2d::Bitmap> bitmap;
    const Draw2d::HResult hr =
        Draw2d::Bitmap::create(kSide, kSide, Draw2d::SurfaceFormat::Bgra32Premultiplied, pixels.data(), kSide * 4,
                               Draw2d::PixelOrder::Bgra, Draw2d::AlphaMode::Premultiplied, &bitmap);
    if (Draw2d::failed(hr))
        throw System::Exception::fromHResult("target->CreateBitmapFromWicBitmap",
                                             "Media::ImageService::loadFromResource", hr);
    return bitmap;
}

}  // namespace

// The pointers must stand in the order of the members table, because the constructor pairs them by
// index. The static_assert compares only the lengths: two swapped entries would compile and show
// each other's pictures.
ComResource<Draw2d::Bitmap>& RenderTargetWindow::BitmapSet::member(std::size_t i) {
    ComResource<Draw2d::Bitmap>* all[] = {
        &IconCameraGreen, &IconCamera,   &IconCameraDim,   &IconSwitch,  &IconSpeaker, &IconZoomIn, &IconLock,
        &IconUnlock,      &IconClipping, &IconClippingDim, &IconLink,    &IconUnlink,  &IconFilm,   &IconPicture,
        &IconGear,        &IconSparkle,  &IconText,        &IconPipette, &IconClock,   &IconColor,  &IconLayers,
    };
    static_assert(std::size(all) == std::size(members));
    if (i >= std::size(all)) {
        throw System::Exception::fromMessage("Media::RenderTargetWindow::BitmapSet::bitmap",
                                             "bitmap index out of range.", std::to_string(i));
    }
    return *all[i];
}

RenderTargetWindow::BitmapSet::BitmapSet() {
    for (std::size_t i = 0; i < memberCount; ++i) {
        const std::int32_t resource = members[i].resource;
        // Captures the number and name by value and the set by address. The render target is read
        // when the generator runs, so the set can be built before the window has one.
        member(i).generator = [this, resource, name = members[i].name](std::shared_ptr<Draw2d::Bitmap>* out) {
            // This check and the next stand outside the try: a missing service or target is an
            // error in the order of calls and is thrown, while a bad picture file is replaced.
            const ImageService* images = System::Singleton<ImageService>::instance();
            if (!images) {
                throw System::Exception::fromMessage("Media::ImageService::loadFromResource",
                                                     "image service not created.", std::to_string(resource));
            }
            if (!renderTarget) {
                throw System::Exception::fromMessage("Media::ImageService::loadFromResource",
                                                     "window render target not created.", std::to_string(resource));
            }
            try {
                *out = images->loadFromResource(std::to_wstring(resource), *renderTarget);
            } catch (const std::exception& e) {
                // The pictures are files the user may replace: one that is missing or does not decode is
                // said once in the log and shown as an empty picture, so the widgets that show it still draw
                // (a throw out of a paint would end the program).
                System::Log::error("Media::ImageService::loadFromResource",
                                   "the picture %s (resource %d) cannot be shown: %s", name, resource, e.what());
                *out = emptyPicture();
            }
        };
    }
}

RenderTargetWindow::BitmapSet::~BitmapSet() = default;

const Draw2d::Bitmap& RenderTargetWindow::BitmapSet::bitmap(std::size_t i) { return *member(i).createResource(); }

// ---- the window's target -----------------------------------------------------------------------------

RenderTargetWindow::RenderTargetWindow() : RenderTarget(static_cast<Draw2d::RenderTarget*>(nullptr)) {}

RenderTargetWindow::~RenderTargetWindow() {
    // The target goes first, then the pictures, then the brushes (declaration order does the rest).
    target = nullptr;
    // Both sets hold plain pointers to the target, so they are cleared before it is released and
    // nothing refers to it while the members are destroyed.
    bitmapSet.renderTarget = nullptr;
    brushSet.renderTarget = nullptr;
    windowTarget_.reset();
}

void RenderTargetWindow::createRenderTarget(std::uintptr_t window, std::uint32_t width, std::uint32_t height,
                                            WindowLink link) {
    // The old target is released before the new one is made, so the window does not have two at
    // once. If the creation fails, target stays null and drawTextLayout draws nothing.
    windowTarget_.reset();
    target = nullptr;
    std::shared_ptr<Draw2d::WindowTarget> made;
    const Draw2d::HResult hr = Draw2d::WindowTarget::create(width, height, link.present, &made);
    if (Draw2d::failed(hr))
        throw System::Exception::fromHResult("Direct2D.factory->CreateHwndRenderTarget", kPlace, hr);
    windowTarget_ = std::move(made);
    window_ = window;
    // Moved only now, after the creation above has used link.present and can no longer fail.
    link_ = std::move(link);
    target = windowTarget_.get();
    // The window's own rectangle covers the whole target; its size is what endDrawDone later uses
    // to make the back buffer again.
    rect = {0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    brushSet.renderTarget = target;
    bitmapSet.renderTarget = target;
    // Failures of an earlier target do not count against the new one.
    failedDraws_ = 0;
}

void RenderTargetWindow::resize(std::uint32_t width, std::uint32_t height) {
    // A size change that arrives before the target exists is ignored; createRenderTarget gets its
    // own size.
    if (!windowTarget_) return;
    const Draw2d::HResult hr = windowTarget_->resize(width, height);
    if (Draw2d::failed(hr)) {
        throw System::Exception::fromHResult("hwndRenderTarget->Resize", "Media::RenderTargetWindow::resize", hr);
    }
    // Changed only after the target accepted the size, so after a failure the rectangle still
    // tells the last size that worked.
    rect.width = static_cast<std::int32_t>(width);
    rect.height = static_cast<std::int32_t>(height);
}

// Called by the base class's endDraw before it throws, with the draw count already back at 0.
void RenderTargetWindow::endDrawDone(Draw2d::HResult hr) {
    if (Draw2d::succeeded(hr)) {
        failedDraws_ = 0;
        return;
    }
    ++failedDraws_;
    if (!windowTarget_) return;
    // A fresh back buffer of the same size: the same target object, so the controls that share it keep
    // their pointers.
    const Draw2d::HResult remade =
        windowTarget_->resize(static_cast<std::uint32_t>(rect.width), static_cast<std::uint32_t>(rect.height));
    // Without a back buffer a repaint would be pointless, so none is asked for; the failure stays
    // counted.
    if (Draw2d::failed(remade)) {
        System::Log::warn("Media::RenderTargetWindow::endDraw", "the window's target could not be made again (0x%08X)",
                          static_cast<std::uint32_t>(remade));
        return;
    }
    // Failures 1 to 3 each ask for a repaint, the 4th is logged and asks for none, and later ones
    // return silently. Without the limit, a draw that fails each time would cause its own next
    // repaint forever.
    if (failedDraws_ > kRepaintLimit) {
        if (failedDraws_ == kRepaintLimit + 1) {
            System::Log::warn("Media::RenderTargetWindow::endDraw",
                              "drawing the window failed %u times in a row; it is drawn again at its next change",
                              failedDraws_);
        }
        return;
    }
    // The callback is optional. It runs inside endDraw, so a callback that paints at once opens a
    // new bracket before the first failure has been thrown.
    if (link_.repaint) link_.repaint();
}

}  // namespace Media
