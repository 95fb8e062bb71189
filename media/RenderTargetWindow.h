#pragma once
// Media::RenderTargetWindow: the drawing target of one top-level window (the main window or a floating
// one) with the window's style brushes and icon bitmaps. The panels and controls of the window draw into
// it through their own Media::RenderTarget parts, which share its target and its nesting count, so one
// paint of the window begins and ends the window's draw once.
//
// The target is a back buffer of the window's client size; every successful outermost end of draw hands
// it to the window side, which shows it in the window (media/ knows nothing of windows: the window side
// passes a presenter and a repaint request in a WindowLink). A failed end of draw gets a fresh back
// buffer and asks for a repaint, so a broken frame is drawn again instead of staying on screen; three
// failures in a row stop the repaint requests until a draw succeeds again.
//
// The brush set and the bitmap set make each member on first use and keep it for the window's life; they
// are never copied or moved (their members' generators hold the set's address). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "media/ComResource.h"
#include "media/RenderTarget.h"
#include "media/StyleBrushMembers.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/draw2d/Brush.h"
#include "platform/draw2d/RenderTarget.h"

namespace Media {

class RenderTargetWindow : public RenderTarget {
public:
    // The style brushes of the window, one member per name of media/StyleBrushMembers.h.
    class BrushSet {
    public:
        enum class Kind { Solid, List, Faint, Gradient, Fade };
        struct Member {
            const char* name;
            const char* key;
            Kind kind;
            std::int32_t index;
        };
        static const Member members[];
        static const std::size_t memberCount;

        BrushSet();
        ~BrushSet();
        BrushSet(const BrushSet&) = delete;
        BrushSet& operator=(const BrushSet&) = delete;

        // Member i of `members` made (on first use) as a brush; for tests and tools that walk the set.
        const Draw2d::Brush& brush(std::size_t i);

        template <Kind K>
        using BrushType = std::conditional_t<K == Kind::Gradient || K == Kind::Fade, Draw2d::LinearGradientBrush,
                                             Draw2d::SolidColorBrush>;
#define MOBRIX_BRUSH_MEMBER(name, key, kind, index) ComResource<BrushType<Kind::kind>> name;
        MOBRIX_STYLE_BRUSHES(MOBRIX_BRUSH_MEMBER)
#undef MOBRIX_BRUSH_MEMBER

        // The window's target; not owned, null until the window's target exists.
        Draw2d::RenderTarget* renderTarget = nullptr;
    };

    // The icon pictures of the window, decoded from the program's PNG resources on first use. A picture
    // that is missing or does not decode is logged once and shown as an empty 32 x 32 picture; without the
    // window's target (or the image service) a member throws and stays empty.
    class BitmapSet {
    public:
        struct Member {
            const char* name;
            std::int32_t resource;
        };
        static const Member members[];
        static const std::size_t memberCount;

        BitmapSet();
        ~BitmapSet();
        BitmapSet(const BitmapSet&) = delete;
        BitmapSet& operator=(const BitmapSet&) = delete;

        // Member i of `members`, decoded on first use.
        const Draw2d::Bitmap& bitmap(std::size_t i);

        ComResource<Draw2d::Bitmap> IconCameraGreen, IconCamera, IconCameraDim, IconSwitch, IconSpeaker, IconZoomIn,
            IconLock, IconUnlock, IconClipping, IconClippingDim, IconLink, IconUnlink, IconFilm, IconPicture, IconGear,
            IconSparkle, IconText, IconPipette, IconClock, IconColor, IconLayers;

        Draw2d::RenderTarget* renderTarget = nullptr;

    private:
        ComResource<Draw2d::Bitmap>& member(std::size_t i);
    };

    // What the window side hands over when the window's target is made.
    struct WindowLink {
        Draw2d::WindowTarget::Presenter present;  // shows a finished frame in the window
        std::function<void()> repaint;            // asks the window for a paint
    };

    RenderTargetWindow();
    ~RenderTargetWindow() override;

    // Makes the window's target of the client size (an existing one is released first) and binds both
    // sets to it. Throws "Direct2D.factory->CreateHwndRenderTarget" when the back buffer cannot be made.
    void createRenderTarget(std::uintptr_t window, std::uint32_t width, std::uint32_t height, WindowLink link);
    // The window's new client size: a new back buffer, shown at the next paint. Throws
    // "hwndRenderTarget->Resize" on a failure (the old buffer stays).
    void resize(std::uint32_t width, std::uint32_t height);

    std::uintptr_t window() const { return window_; }
    const std::shared_ptr<Draw2d::WindowTarget>& windowTarget() const { return windowTarget_; }
    // The ends of draw that failed since the last one that succeeded.
    std::uint32_t failedDraws() const { return failedDraws_; }

    BrushSet brushSet;
    BitmapSet bitmapSet;

protected:
    void endDrawDone(Draw2d::HResult hr) override;

private:
    std::shared_ptr<Draw2d::WindowTarget> windowTarget_;
    std::uintptr_t window_ = 0;
    WindowLink link_;
    std::uint32_t failedDraws_ = 0;
};

}  // namespace Media
