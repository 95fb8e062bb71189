#pragma once
// Control::IconShape: the vector icons of the buttons, scroll bars and title bars: a filled triangle,
// filled rectangles and round-capped lines in fractions of the icon box (x to the right, y downwards; a
// line's width is a fraction of the box height), drawn at any size with any brush through
// Media::RenderTarget::fillPolygon. Constant data; widgets keep a pointer to the shape they show.

#include "media/RenderTarget.h"

namespace Control {

struct IconShape : Media::IconShape {
    static const IconShape Play;
    static const IconShape Pause;
    static const IconShape Stop;
    static const IconShape ToStart;
    static const IconShape ToEnd;
    static const IconShape DoubleChevronLeft;
    static const IconShape DoubleChevronRight;
    static const IconShape StepLeft;
    static const IconShape StepRight;
    static const IconShape List;
    static const IconShape Plus;
    static const IconShape Minus;
    static const IconShape ChevronDown;
    static const IconShape ChevronRight;
    static const IconShape ArrowLeft;
    static const IconShape ArrowRight;
    static const IconShape ArrowUp;
    static const IconShape Folder;
    static const IconShape TriangleLeft;
    static const IconShape TriangleUp;
    static const IconShape TriangleDown;
    static const IconShape Dot;
    static const IconShape Tiles;
    static const IconShape Cross;
    static const IconShape WidePlus;
    static const IconShape WideMinus;
};

}  // namespace Control
