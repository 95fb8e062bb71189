// The order of the anchors under the pointer: each key decides once, the earlier keys first.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "component/preview/PreviewVideoControl.h"
#include "edit/Object.h"

namespace {

using Anchor::AnchorItem;

AnchorItem anchor(std::uint32_t kind, std::uint32_t index, float x, float y, float radius,
                  std::shared_ptr<Edit::Object> object) {
    AnchorItem item(kind, 0, std::move(object), nullptr, index);
    item.screenCenter = {x, y};
    item.screenRadius = radius;
    return item;
}

std::vector<std::uint32_t> order(std::vector<AnchorItem>& items, const Edit::Object* focus, bool prioritize) {
    std::vector<AnchorItem*> candidates;
    for (AnchorItem& item : items) candidates.push_back(&item);
    Component::orderAnchorHits(candidates, focus, prioritize, 100, 100);
    std::vector<std::uint32_t> indices;
    for (const AnchorItem* item : candidates) indices.push_back(item->index);
    return indices;
}

TEST(PreviewAnchorOrder, EachKeyDecidesInTurn) {
    const auto focused = std::make_shared<Edit::Object>();
    const auto other = std::make_shared<Edit::Object>();
    struct Case {
        std::vector<AnchorItem> items;
        bool prioritize;
        std::vector<std::uint32_t> expected;
        const char* why;
    };
    std::vector<Case> cases;
    // 1 is of a higher kind and farther away, but on the focus object, which comes first when asked to.
    cases.push_back({{anchor(7, 2, 100, 100, 0, other), anchor(9, 1, 150, 150, 0, focused)},
                     true,
                     {1, 2},
                     "prioritised focus object"});
    cases.push_back(
        {{anchor(9, 1, 100, 100, 0, focused), anchor(7, 2, 150, 150, 0, other)}, false, {2, 1}, "smaller kind"});
    cases.push_back(
        {{anchor(9, 1, 110, 100, 0, other), anchor(9, 2, 105, 100, 0, other)}, false, {2, 1}, "nearer centre"});
    // Both 5 pixels away: 2 × radius makes the smaller one nearer.
    cases.push_back({{anchor(9, 1, 105, 100, 36, other), anchor(9, 2, 100, 105, 10, other)},
                     false,
                     {2, 1},
                     "smaller at the same distance"});
    cases.push_back({{anchor(9, 1, 105, 100, 0, other), anchor(9, 2, 100, 105, 0, focused)},
                     false,
                     {2, 1},
                     "focus object on a tie"});
    cases.push_back(
        {{anchor(9, 7, 105, 100, 0, other), anchor(9, 3, 100, 105, 0, other)}, false, {3, 7}, "smaller index"});
    // A centre that is no number is farther than any other, whichever order the candidates come in; before,
    // it compared equal to every anchor and the nearest one could be sorted behind it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    cases.push_back(
        {{anchor(9, 1, nan, 100, 0, other), anchor(9, 2, 300, 300, 0, other), anchor(9, 3, 101, 100, 0, other)},
         false,
         {3, 2, 1},
         "no-number centre first"});
    cases.push_back(
        {{anchor(9, 3, 101, 100, 0, other), anchor(9, 1, nan, nan, 0, other), anchor(9, 2, 300, 300, 0, other)},
         false,
         {3, 2, 1},
         "no-number centre between"});
    for (Case& c : cases) EXPECT_EQ(order(c.items, focused.get(), c.prioritize), c.expected) << c.why;
}

}  // namespace
