// Controls that grow to their text: to the right, up to the next control in their rows
// or the window's margin, never moving or narrowing anything.
#include "ui/TextFit.h"

#include <gtest/gtest.h>

namespace {

// Shared by the cases: the margin lets a right edge reach 200 - 10 = 190, and a neighbour starting
// at 120 lets it reach 120 - 4 = 116.
constexpr int kWidth = 200, kMargin = 10, kGap = 4;

// Each item is a rectangle (left, top, right, bottom) and the width its text needs; expected holds
// the rectangles in the same order. From left 10, a text of 80 moves the right edge to 90.
struct FitCase {
    const char* what;
    std::vector<ui::TextFitItem> items;
    std::vector<ui::Rect> expected;
};

// The bottom edge is outside a control's rows: beside one ending at 20, a top of 20 is no
// neighbour and a top of 19 is. A neighbour at 62 would allow only 58, less than the present 60,
// so the control stays as it is.
const FitCase kCases[] = {
    {"a text that fits keeps its control", {{{10, 10, 60, 20}, 50}}, {{10, 10, 60, 20}}},
    {"a longer text widens it as far as it needs", {{{10, 10, 60, 20}, 80}}, {{10, 10, 90, 20}}},
    {"up to the margin at most", {{{10, 10, 60, 20}, 500}}, {{10, 10, 190, 20}}},
    {"up to a gap before the control on its right",
     {{{10, 10, 60, 20}, 150}, {{120, 10, 180, 20}, 0}},
     {{10, 10, 116, 20}, {120, 10, 180, 20}}},
    {"a control in other rows is no neighbour",
     {{{10, 10, 60, 20}, 150}, {{80, 20, 180, 40}, 0}},
     {{10, 10, 160, 20}, {80, 20, 180, 40}}},
    {"a control that shares one row is",
     {{{10, 10, 60, 20}, 150}, {{80, 19, 180, 40}, 0}},
     {{10, 10, 76, 20}, {80, 19, 180, 40}}},
    {"the nearest neighbour counts",
     {{{10, 10, 60, 20}, 190}, {{150, 10, 160, 20}, 0}, {{100, 15, 120, 25}, 0}},
     {{10, 10, 96, 20}, {150, 10, 160, 20}, {100, 15, 120, 25}}},
    {"one that already overlaps it, or lies to its left, does not stop it",
     {{{10, 10, 60, 20}, 100}, {{50, 10, 70, 20}, 0}, {{0, 10, 5, 20}, 0}},
     {{10, 10, 110, 20}, {50, 10, 70, 20}, {0, 10, 5, 20}}},
    {"neighbours grow by the room they were made with",
     {{{10, 10, 60, 20}, 120}, {{100, 10, 120, 20}, 60}},
     {{10, 10, 96, 20}, {100, 10, 160, 20}}},
    {"no room: it stays as it is, never narrower",
     {{{10, 10, 60, 20}, 100}, {{62, 10, 80, 20}, 0}},
     {{10, 10, 60, 20}, {62, 10, 80, 20}}},
    {"a control already past the margin keeps its width", {{{10, 10, 195, 20}, 250}}, {{10, 10, 195, 20}}},
};

// Left edges never move, so the room before a neighbour does not depend on whether that neighbour
// grows too.
TEST(FitTexts, ControlsGrowToTheRightWithinTheirWindow)
{
    for (const FitCase& c : kCases)
        EXPECT_EQ(ui::FitTexts(c.items, kWidth, kMargin, kGap), c.expected) << c.what;
}

}  // namespace
