#pragma once
// How timeline objects look in the panels: the bar brush of an object (by its object type) and the icon
// of its row in the object list (by its top effect).
// Main thread only.

#include "edit/Object.h"
#include "media/RenderTargetWindow.h"

namespace Window::ObjectStyle {

// The gradient of an unselected bar and the solid brush of a selected bar; not yet made (callers call
// createResource). An object without effects, or with an output effect on top, throws.
Media::ComResource<Platform::Draw2d::LinearGradientBrush>* getObjectBrush(Media::RenderTargetWindow::BrushSet& set,
                                                                          const Edit::Object& object);
Media::ComResource<Platform::Draw2d::SolidColorBrush>* getObjectSelectBrush(Media::RenderTargetWindow::BrushSet& set,
                                                                            const Edit::Object& object);

// The picture of the object's row in the object list; null for an object without effects.
Media::ComResource<Platform::Draw2d::Bitmap>* objectListIcon(Media::RenderTargetWindow::BitmapSet& set,
                                                             const Edit::Object& object);

}  // namespace Window::ObjectStyle
