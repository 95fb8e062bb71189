// 直前オブジェクト through the render service: the final image of the object drawn before it, taken over
// from the worker; nothing before the first drawn object.

#include "DrawingFixture.h"

namespace {

using namespace DrawTest;
using GpuTest::imagesMatch;
using GpuTest::kHalfRelative;

class BeforeObjectLoadTest : public Drawing {
protected:
    void addPrevious(std::int32_t layer, double x) {
        auto object = scene().createEmptyObject(layer, 0, 99);
        object->effects.push_back(make(L"直前オブジェクト"));
        object->effects.push_back(make(L"標準描画"));
        setNumber(*object, L"X", x);
        refreshLanes();
    }
};

TEST_F(BeforeObjectLoadTest, RepeatsThePreviousObjectAndIsEmptyAtTheStart) {
    addPrevious(0, 10);  // nothing before it: no image
    const Image picture = columns();
    auto first = addObject(1, picture);
    setNumber(*first, L"X", -20);
    addPrevious(2, 0);
    addPrevious(3, 20);  // the image handed on by the one before
    Image expected = placedOver(backgroundImage(), picture, 10, 17);
    expected = placedOver(expected, picture, 30, 17);
    expected = placedOver(expected, picture, 50, 17);
    EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
}

// A control object between them ends the hand-over, and so does the end of a frame: the next frame's
// first 直前オブジェクト has nothing from the last frame's objects.
TEST_F(BeforeObjectLoadTest, AControlObjectAndTheEndOfTheFrameLeaveNothingToRepeat) {
    addPrevious(0, 10);
    const Image picture = columns();
    auto first = addObject(1, picture);
    setNumber(*first, L"X", -20);
    auto control = scene().createEmptyObject(2, 0, 99);
    control->effects.push_back(make(L"グループ制御"));
    refreshLanes();
    addPrevious(3, 20);
    auto last = addObject(4, picture);  // the frame ends with an image in hand
    setNumber(*last, L"X", 0);
    Image expected = placedOver(backgroundImage(), picture, 10, 17);
    expected = placedOver(expected, picture, 30, 17);
    EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative));
    EXPECT_TRUE(imagesMatch(renderFrame(), expected, kHalfRelative)) << "a second frame";
}

}  // namespace
