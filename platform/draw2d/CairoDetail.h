#pragma once
// Internal to platform/draw2d: the Cairo objects behind the layer's classes.

#include <cairo.h>

namespace Platform::Draw2d::Detail {

struct CairoSurface {
    cairo_surface_t* surface = nullptr;
    ~CairoSurface() {
        if (surface) cairo_surface_destroy(surface);
    }
};

struct CairoContext {
    cairo_t* cr = nullptr;
    ~CairoContext() {
        if (cr) cairo_destroy(cr);
    }
};

}  // namespace Platform::Draw2d::Detail
