/*
 * Holds the coordinate tables of the icons and binds them into the shape constants that widgets
 * point to. Each shape combines up to three parts: one triangle, a run of rectangles and a run of
 * lines. The shapes store only pointers and counts, so the tables are static data that lives as
 * long as the program, and a copied shape shares them. Changing a table changes each shape bound
 * to it, and adding or removing a row also needs the count in the matching definition below
 * changed.
 */
#include "window/IconShape.h"

namespace Control {

namespace {

// clang-format off
const float kPlayTriangle[3][2] = {{0.3f, 0.2f}, {0.3f, 0.8f}, {0.75f, 0.5f}};
// A line row is x1, y1, x2, y2, width. In a 40 x 40 box the first bar runs at x 14 from y 11.2 to
// 28.8 and is 4 thick; the round caps add 2 at each end, so it covers 9.2 to 30.8.
const float kPauseLines[][5] = {{0.35f, 0.28f, 0.35f, 0.72f, 0.1f}, {0.65f, 0.28f, 0.65f, 0.72f, 0.1f}};
// A rectangle row is left, top, right, bottom, not a corner and a size: in a 40 x 40 box this one
// spans 10 to 30 both ways.
const float kStopRectangles[][4] = {{0.25f, 0.25f, 0.75f, 0.75f}};
const float kToStartTriangle[3][2] = {{0.25f, 0.5f}, {0.55f, 0.2f}, {0.55f, 0.8f}};
// The shaft starts at x 0.5, inside the triangle whose base lies at 0.55, so no gap shows where
// they meet. The second row is the upright bar at the tip.
const float kToStartLines[][5] = {{0.5f, 0.5f, 0.82f, 0.5f, 0.1f}, {0.22f, 0.22f, 0.22f, 0.78f, 0.1f}};
// ToStart mirrored by x -> 1 - x (0.25 becomes 0.75, 0.55 becomes 0.45), and its lines likewise.
// Change both icons together to keep them a pair.
const float kToEndTriangle[3][2] = {{0.75f, 0.5f}, {0.45f, 0.2f}, {0.45f, 0.8f}};
const float kToEndLines[][5] = {{0.18f, 0.5f, 0.5f, 0.5f, 0.1f}, {0.78f, 0.22f, 0.78f, 0.78f, 0.1f}};
// Two chevrons of two strokes each, with tips at x 0.25 and 0.5. The strokes of a chevron share
// the tip as an end point, where their round caps form the joint.
const float kDoubleChevronLeftLines[][5] = {{0.5f, 0.25f, 0.25f, 0.5f, 0.1f}, {0.25f, 0.5f, 0.5f, 0.75f, 0.1f}, {0.75f, 0.25f, 0.5f, 0.5f, 0.1f}, {0.5f, 0.5f, 0.75f, 0.75f, 0.1f}};
const float kDoubleChevronRightLines[][5] = {{0.25f, 0.25f, 0.5f, 0.5f, 0.1f}, {0.5f, 0.5f, 0.25f, 0.75f, 0.1f}, {0.5f, 0.25f, 0.75f, 0.5f, 0.1f}, {0.75f, 0.5f, 0.5f, 0.75f, 0.1f}};
const float kStepLeftTriangle[3][2] = {{0.6f, 0.2f}, {0.6f, 0.8f}, {0.2f, 0.5f}};
// The bar starts at 0.7 and the triangle's base is at 0.6, which leaves a gap of 0.1; StepRight
// has the same gap mirrored, from 0.3 to 0.4.
const float kStepLeftRectangles[][4] = {{0.7f, 0.2f, 0.8f, 0.8f}};
const float kStepRightTriangle[3][2] = {{0.4f, 0.2f}, {0.4f, 0.8f}, {0.8f, 0.5f}};
const float kStepRightRectangles[][4] = {{0.2f, 0.2f, 0.3f, 0.8f}};
// The last three rows start and end at the same point: a line without length is just its round
// caps, a dot as wide as the line. In a box 40 high the dots measure 7 and the bars beside them
// are 4 thick.
const float kListLines[][5] = {{0.4f, 0.2f, 0.8f, 0.2f, 0.1f}, {0.4f, 0.5f, 0.8f, 0.5f, 0.1f}, {0.4f, 0.8f, 0.8f, 0.8f, 0.1f}, {0.2f, 0.2f, 0.2f, 0.2f, 0.175f}, {0.2f, 0.5f, 0.2f, 0.5f, 0.175f}, {0.2f, 0.8f, 0.2f, 0.8f, 0.175f}};
const float kPlusLines[][5] = {{0.5f, 0.28f, 0.5f, 0.72f, 0.1f}, {0.28f, 0.5f, 0.72f, 0.5f, 0.1f}};
const float kMinusLines[][5] = {{0.28f, 0.5f, 0.72f, 0.5f, 0.1f}};
const float kChevronDownLines[][5] = {{0.3f, 0.4f, 0.5f, 0.6f, 0.1f}, {0.5f, 0.6f, 0.7f, 0.4f, 0.1f}};
const float kChevronRightLines[][5] = {{0.4f, 0.3f, 0.6f, 0.5f, 0.1f}, {0.6f, 0.5f, 0.4f, 0.7f, 0.1f}};
const float kArrowLeftLines[][5] = {{0.25f, 0.5f, 0.75f, 0.5f, 0.1f}, {0.25f, 0.5f, 0.45f, 0.3f, 0.1f}, {0.25f, 0.5f, 0.45f, 0.7f, 0.1f}};
const float kArrowRightLines[][5] = {{0.25f, 0.5f, 0.75f, 0.5f, 0.1f}, {0.75f, 0.5f, 0.55f, 0.3f, 0.1f}, {0.75f, 0.5f, 0.55f, 0.7f, 0.1f}};
// ArrowLeft with x and y swapped.
const float kArrowUpLines[][5] = {{0.5f, 0.25f, 0.5f, 0.75f, 0.1f}, {0.5f, 0.25f, 0.3f, 0.45f, 0.1f}, {0.5f, 0.25f, 0.7f, 0.45f, 0.1f}};
// Six strokes that close into an outline. Each corner stands in two rows, such as (0.5, 0.38) at
// the end of the second and the start of the third, so moving a corner means editing both.
const float kFolderLines[][5] = {{0.18f, 0.28f, 0.4f, 0.28f, 0.1f}, {0.4f, 0.28f, 0.5f, 0.38f, 0.1f}, {0.5f, 0.38f, 0.82f, 0.38f, 0.1f}, {0.82f, 0.38f, 0.82f, 0.72f, 0.1f}, {0.18f, 0.72f, 0.82f, 0.72f, 0.1f}, {0.18f, 0.28f, 0.18f, 0.72f, 0.1f}};
const float kTriangleLeftTriangle[3][2] = {{0.7f, 0.2f}, {0.7f, 0.8f}, {0.25f, 0.5f}};
const float kTriangleUpTriangle[3][2] = {{0.2f, 0.7f}, {0.8f, 0.7f}, {0.5f, 0.25f}};
const float kTriangleDownTriangle[3][2] = {{0.2f, 0.3f}, {0.8f, 0.3f}, {0.5f, 0.75f}};
// Again a line without length: one dot with a diameter of 0.55 of the box height, 22 in a box 40
// high.
const float kDotLines[][5] = {{0.5f, 0.5f, 0.5f, 0.5f, 0.55f}};
const float kTilesRectangles[][4] = {{0.15f, 0.15f, 0.45f, 0.45f}, {0.55f, 0.55f, 0.85f, 0.85f}, {0.15f, 0.55f, 0.45f, 0.85f}, {0.55f, 0.15f, 0.85f, 0.45f}};
const float kCrossLines[][5] = {{0.3f, 0.3f, 0.7f, 0.7f, 0.15f}, {0.3f, 0.7f, 0.7f, 0.3f, 0.15f}};
// The strokes cross at (0.6, 0.5), right of the centre. They span 0.64 of the width and 0.36 of
// the height, so they come out equally long in a box of 9 to 16: at 36 x 64 both measure 23.04.
const float kWidePlusLines[][5] = {{0.6f, 0.32f, 0.6f, 0.68f, 0.15f}, {0.28f, 0.5f, 0.92f, 0.5f, 0.15f}};
const float kWideMinusLines[][5] = {{0.15f, 0.5f, 0.7f, 0.5f, 0.15f}};
// clang-format on

}  // namespace

// The order is triangle, rectangles, rectangle count, lines, line count; a part the icon lacks is
// nullptr, with count 0 for a run. The counts are written by hand and must equal the rows of their
// table.
const IconShape IconShape::Play{{kPlayTriangle, nullptr, 0, nullptr, 0}};
const IconShape IconShape::Pause{{nullptr, nullptr, 0, kPauseLines, 2}};
const IconShape IconShape::Stop{{nullptr, kStopRectangles, 1, nullptr, 0}};
const IconShape IconShape::ToStart{{kToStartTriangle, nullptr, 0, kToStartLines, 2}};
const IconShape IconShape::ToEnd{{kToEndTriangle, nullptr, 0, kToEndLines, 2}};
const IconShape IconShape::DoubleChevronLeft{{nullptr, nullptr, 0, kDoubleChevronLeftLines, 4}};
const IconShape IconShape::DoubleChevronRight{{nullptr, nullptr, 0, kDoubleChevronRightLines, 4}};
const IconShape IconShape::StepLeft{{kStepLeftTriangle, kStepLeftRectangles, 1, nullptr, 0}};
const IconShape IconShape::StepRight{{kStepRightTriangle, kStepRightRectangles, 1, nullptr, 0}};
const IconShape IconShape::List{{nullptr, nullptr, 0, kListLines, 6}};
const IconShape IconShape::Plus{{nullptr, nullptr, 0, kPlusLines, 2}};
const IconShape IconShape::Minus{{nullptr, nullptr, 0, kMinusLines, 1}};
const IconShape IconShape::ChevronDown{{nullptr, nullptr, 0, kChevronDownLines, 2}};
const IconShape IconShape::ChevronRight{{nullptr, nullptr, 0, kChevronRightLines, 2}};
const IconShape IconShape::ArrowLeft{{nullptr, nullptr, 0, kArrowLeftLines, 3}};
const IconShape IconShape::ArrowRight{{nullptr, nullptr, 0, kArrowRightLines, 3}};
const IconShape IconShape::ArrowUp{{nullptr, nullptr, 0, kArrowUpLines, 3}};
const IconShape IconShape::Folder{{nullptr, nullptr, 0, kFolderLines, 6}};
const IconShape IconShape::TriangleLeft{{kTriangleLeftTriangle, nullptr, 0, nullptr, 0}};
const IconShape IconShape::TriangleUp{{kTriangleUpTriangle, nullptr, 0, nullptr, 0}};
const IconShape IconShape::TriangleDown{{kTriangleDownTriangle, nullptr, 0, nullptr, 0}};
const IconShape IconShape::Dot{{nullptr, nullptr, 0, kDotLines, 1}};
const IconShape IconShape::Tiles{{nullptr, kTilesRectangles, 4, nullptr, 0}};
const IconShape IconShape::Cross{{nullptr, nullptr, 0, kCrossLines, 2}};
const IconShape IconShape::WidePlus{{nullptr, nullptr, 0, kWidePlusLines, 2}};
const IconShape IconShape::WideMinus{{nullptr, nullptr, 0, kWideMinusLines, 1}};

}  // namespace Control
