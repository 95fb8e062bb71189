/*
 * Checks the matrices that place a section's image in space and on the screen. Each table row
 * describes a view and one point; matrixOf writes the row into a SectionView and asks for the
 * matrix the row names, and the test carries the point through it and compares all four
 * components. The results are homogeneous and are compared before the division by w, so the screen
 * rows show the depth scaling directly.
 */
#include <gtest/gtest.h>

#include <array>

#include "render/RenderSection.h"
#include "render/ViewMatrices.h"

namespace {

using Render::SectionView;

// Selects the function a row tests; the screen matrix is taken for a target 200 pixels wide and
// 100 high.
enum class Matrix { Object, ScaleRotation, Screen200x100 };

// One table row. The members are filled by position, so their order here has to match the rows
// below.
struct Placement {
    const char* reason;
    Matrix matrix;
    std::array<float, 3> position{};
    std::array<float, 3> centre{};
    std::array<float, 3> scale{1, 1, 1};
    std::array<float, 3> rotation{};              // degrees about x, y, z
    std::array<float, 4> quaternion{0, 0, 0, 1};  // x, y, z, w
    Media::Float4 point;
    Media::Float4 expected;
};

// Starts from the initial view, so every value a row does not describe keeps its neutral setting.
// The loops count up from the X slot and rely on the Y, Z and W slots following it directly.
Media::Matrix4 matrixOf(const Placement& row) {
    SectionView view = SectionView::initial();
    for (int i = 0; i < 3; ++i) {
        view.values[SectionView::kPositionX + i] = row.position[std::size_t(i)];
        view.values[SectionView::kCenterX + i] = row.centre[std::size_t(i)];
        view.values[SectionView::kScaleX + i] = row.scale[std::size_t(i)];
        view.values[SectionView::kRotationX + i] = row.rotation[std::size_t(i)];
    }
    for (int i = 0; i < 4; ++i) view.values[SectionView::kQuaternionX + i] = row.quaternion[std::size_t(i)];
    switch (row.matrix) {
        case Matrix::Object:
            return Render::getObjectMatrix(view);
        case Matrix::ScaleRotation:
            return Render::getScaleRotationMatrix(view);
        case Matrix::Screen200x100:
            return Render::getScreenMatrix(view, 200, 100);
    }
    // Not reached for the three enumerators; it gives the function a result on every path.
    return {};
}

// Points carried by the placement matrices of hand-set views; the expected points are worked out by hand
// (row vectors, the left factor first).
TEST(ViewMatricesTest, PlacementsCarryPointsWhereTheViewPutsThem) {
    // In the centre row, (6, 1, 1) less the centre (5, 0, 0) is (1, 1, 1), and the scale makes it
    // (2, 3, 4). In the screen rows w is 1024 plus the depth: one pixel right at depth 0 gives x =
    // 2 / 200 × 1024 = 10.24, and one pixel down gives y = -2 / 100 × 1024 = -20.48. The position
    // is weighted by depth / 1024, so at depth 1024 the point 100 with position 100 gives x =
    // 10.24 × 200 = 2048, which over w = 2048 is 1, the right edge.
    const Placement rows[] = {
        {"the initial view changes nothing",
         Matrix::Object,
         {},
         {},
         {1, 1, 1},
         {},
         {0, 0, 0, 1},
         {1, 2, 3, 1},
         {1, 2, 3, 1}},
        {"the position moves",
         Matrix::Object,
         {10, 20, 30},
         {},
         {1, 1, 1},
         {},
         {0, 0, 0, 1},
         {1, 0, 0, 1},
         {11, 20, 30, 1}},
        {"the centre goes to the origin before the scale",
         Matrix::Object,
         {},
         {5, 0, 0},
         {2, 3, 4},
         {},
         {0, 0, 0, 1},
         {6, 1, 1, 1},
         {2, 3, 4, 1}},
        {"a quarter turn about z takes x to y",
         Matrix::Object,
         {},
         {},
         {1, 1, 1},
         {0, 0, 90},
         {0, 0, 0, 1},
         {1, 0, 0, 1},
         {0, 1, 0, 1}},
        {"a quarter turn about y takes x to -z",
         Matrix::Object,
         {},
         {},
         {1, 1, 1},
         {0, 90, 0},
         {0, 0, 0, 1},
         {1, 0, 0, 1},
         {0, 0, -1, 1}},
        {"a quarter turn about x takes y to z",
         Matrix::Object,
         {},
         {},
         {1, 1, 1},
         {90, 0, 0},
         {0, 0, 0, 1},
         {0, 1, 0, 1},
         {0, 0, 1, 1}},
        {"z turns before x: x goes to y, then to z",
         Matrix::Object,
         {},
         {},
         {1, 1, 1},
         {90, 0, 90},
         {0, 0, 0, 1},
         {1, 0, 0, 1},
         {0, 0, 1, 1}},
        {"the quaternion is normalised: (0, 0, 2, 0) is half a turn about z",
         Matrix::Object,
         {},
         {},
         {1, 1, 1},
         {},
         {0, 0, 2, 0},
         {1, 0, 0, 1},
         {-1, 0, 0, 1}},
        {"the rotation acts after the scale, the position last",
         Matrix::Object,
         {1, 0, 0},
         {},
         {2, 1, 1},
         {0, 0, 90},
         {0, 0, 0, 1},
         {1, 0, 0, 1},
         {1, 2, 0, 1}},
        {"scale and rotation leave out the centre and the position",
         Matrix::ScaleRotation,
         {7, 8, 9},
         {5, 5, 5},
         {2, 1, 1},
         {0, 0, 90},
         {0, 0, 0, 1},
         {1, 0, 0, 1},
         {0, 2, 0, 1}},
        {"at depth 0 the view's position changes nothing",
         Matrix::Screen200x100,
         {100, 50, 0},
         {},
         {1, 1, 1},
         {},
         {0, 0, 0, 1},
         {0, 0, 0, 1},
         {0, 0, 51.2f, 1024}},
        {"one pixel right and down: 2 / width and -2 / height",
         Matrix::Screen200x100,
         {},
         {},
         {1, 1, 1},
         {},
         {0, 0, 0, 1},
         {1, 1, 0, 1},
         {10.24f, -20.48f, 51.2f, 1024}},
        {"a deeper point recedes towards the view's position",
         Matrix::Screen200x100,
         {100, 0, 0},
         {},
         {1, 1, 1},
         {},
         {0, 0, 0, 1},
         {100, 0, 1024, 1},
         {2048, 0, 51.2f, 2048}},
        {"deeper points divide by more",
         Matrix::Screen200x100,
         {},
         {},
         {1, 1, 1},
         {},
         {0, 0, 0, 1},
         {0, 0, 1024, 1},
         {0, 0, 51.2f, 2048}},
    };
    // The reason goes into each message, since a failing line number alone would not tell the rows
    // apart.
    for (const Placement& row : rows) {
        const Media::Float4 p = Media::transformVector4(row.point, matrixOf(row));
        EXPECT_NEAR(p.x, row.expected.x, 1e-4f) << row.reason;
        EXPECT_NEAR(p.y, row.expected.y, 1e-4f) << row.reason;
        EXPECT_NEAR(p.z, row.expected.z, 1e-4f) << row.reason;
        // The tolerance is wider here because w reaches 2048, where neighbouring floats are
        // already more than 1e-4 apart.
        EXPECT_NEAR(p.w, row.expected.w, 1e-3f) << row.reason;
    }
}

}  // namespace
