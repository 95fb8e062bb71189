/*
 * Forwards the drawing lock to one process-wide lock and hands out path geometries already opened
 * for filling, turning failures into exceptions that carry the caller's place.
 */
#include "media/Direct2DService.h"

#include "platform/draw2d/DrawingLock.h"
#include "system/Exception.h"

namespace Media {

Direct2DService::Direct2DService() { instance_ = this; }

Direct2DService::~Direct2DService() {
    // Clears the pointer only while it names this object, so an instance made later stays
    // registered.
    if (instance_ == this) instance_ = nullptr;
}

void Direct2DService::enter() { Platform::Draw2d::DrawingLock::enter(); }
void Direct2DService::leave() { Platform::Draw2d::DrawingLock::leave(); }

std::shared_ptr<Platform::Draw2d::PathGeometry> Direct2DService::createPathGeometry(
    const char* place, std::shared_ptr<Platform::Draw2d::GeometrySink>* sink) {
    std::shared_ptr<Platform::Draw2d::PathGeometry> path = Platform::Draw2d::PathGeometry::create();
    // create gives no result code, so a null path is reported as out of memory.
    if (!path) {
        throw System::Exception::fromHResult("Direct2D.factory->CreatePathGeometry", place,
                                             Platform::Os::E_OUTOFMEMORY);
    }
    const Platform::Draw2d::HResult hr = path->open(sink);
    if (Platform::Draw2d::failed(hr)) throw System::Exception::fromHResult("path->Open", place, hr);
    return path;
}

}  // namespace Media
