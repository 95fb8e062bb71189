#pragma once
// Media::Direct2DService: the process-wide entry to 2-D drawing. Everything that draws into GPU textures
// reaches the drawing lock through it (the lock serialises the shared drawing context of the Direct3D
// service between the render thread and loaders on other threads), and it makes the geometries of the
// window drawing. Media::Direct2DInstance is the mix-in of classes that draw with it.
//
// A singleton (System::Singleton) made during start-up after the imaging service and before the
// Direct3D service; Get() returns it. Made and released on the main thread; enter/leave on any thread.

#include <memory>
#include <string>

#include "media/ComResource.h"
#include "platform/draw2d/Bitmap.h"
#include "platform/draw2d/Brush.h"
#include "platform/draw2d/Geometry.h"
#include "platform/draw2d/StrokeStyle.h"

namespace Media {

class Direct2DService {
public:
    Direct2DService();
    ~Direct2DService();
    Direct2DService(const Direct2DService&) = delete;
    Direct2DService& operator=(const Direct2DService&) = delete;

    static Direct2DService& Get() { return *instance_; }
    static Direct2DService* instance() { return instance_; }

    // The drawing lock (recursive): every draw on the shared drawing context happens between the two.
    void enter();
    void leave();

    // A new path geometry opened for filling; throws with the call text on a failure.
    std::shared_ptr<Platform::Draw2d::PathGeometry> createPathGeometry(
        const char* place, std::shared_ptr<Platform::Draw2d::GeometrySink>* sink);

private:
    static inline Direct2DService* instance_ = nullptr;
};

class Direct2DInstance {
protected:
    Direct2DInstance() : Direct2D(Direct2DService::instance()) {}
    Direct2DService* Direct2D;
};

// The names of the "resource generator not set." errors of the 2-D holders.
template <>
struct ComResourceName<Platform::Draw2d::SolidColorBrush> {
    static std::string place() { return "Media::ComResource<struct ID2D1SolidColorBrush>::createResource"; }
};
template <>
struct ComResourceName<Platform::Draw2d::LinearGradientBrush> {
    static std::string place() { return "Media::ComResource<struct ID2D1LinearGradientBrush>::createResource"; }
};
template <>
struct ComResourceName<Platform::Draw2d::StrokeStyle> {
    static std::string place() { return "Media::ComResource<struct ID2D1StrokeStyle>::createResource"; }
};
template <>
struct ComResourceName<Platform::Draw2d::Bitmap> {
    static std::string place() { return "Media::ComResource<struct ID2D1Bitmap>::createResource"; }
};
template <>
struct ComResourceName<Platform::Draw2d::GeometrySink> {
    static std::string place() { return "Media::ComResource<struct ID2D1GeometrySink>::createResource"; }
};
template <>
struct ComResourceName<Platform::Draw2d::PathGeometry> {
    static std::string place() { return "Media::ComResource<struct ID2D1PathGeometry>::createResource"; }
};
template <>
struct ComResourceName<Platform::Draw2d::TransformedGeometry> {
    static std::string place() { return "Media::ComResource<struct ID2D1TransformedGeometry>::createResource"; }
};

}  // namespace Media
