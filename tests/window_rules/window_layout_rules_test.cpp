// SPDX-License-Identifier: GPL-3.0-or-later
// The layout both windows read, checked for what holds whatever its numbers:
// the windows' own tests check that each window puts things where it says.
#include "window_rules/window_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace homofon {
namespace {

bool Overlap(const LayoutRect& a, const LayoutRect& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

TEST(WindowLayout, ControlsAreNamedOnceAndNoneCoversAnother) {
  std::set<std::string> names;
  for (const ControlLayout& control : kWindowLayout.controls) {
    SCOPED_TRACE(std::string(control.name));
    EXPECT_TRUE(names.insert(std::string(control.name)).second);
    EXPECT_GE(control.place.left, 0);
    EXPECT_GE(control.place.top, 0);
    EXPECT_GT(control.place.width, 0);
    EXPECT_GT(control.place.height, 0);
    // Areas start empty; labels and buttons say what they are.
    EXPECT_EQ(control.caption.empty(), control.kind == ControlKind::kArea);
    for (const ControlLayout& other : kWindowLayout.controls) {
      if (&other == &control) continue;
      EXPECT_FALSE(Overlap(control.place, other.place)) << other.name;
    }
    EXPECT_EQ(&kWindowLayout.Control(control.name), &control);
  }
  EXPECT_THROW(kWindowLayout.Control("Memo4"), std::out_of_range);
}

TEST(WindowLayout, TheDesignedWindowShowsEveryControlWhole) {
  // The client area is the outer size less the frame and title bar, which
  // take far less than the margin left here.
  EXPECT_LT(kWindowLayout.ClientWidth(), kWindowLayout.window.width);
  EXPECT_LT(kWindowLayout.ClientHeight(), kWindowLayout.window.height);
  for (const ControlLayout& control : kWindowLayout.controls) {
    EXPECT_LE(control.place.Right(), kWindowLayout.ClientWidth()) << control.name;
    EXPECT_LE(control.place.Bottom(), kWindowLayout.ClientHeight()) << control.name;
  }
}

TEST(WindowLayout, FontPixelsAreItsPointsAtTheDesignedDensity) {
  // Rounded to the nearest pixel, as a font's height in points is.
  EXPECT_EQ(kWindowLayout.font_pixels, (kWindowLayout.font_points * kWindowLayout.dpi + 36) / 72);
  EXPECT_FALSE(kWindowLayout.face.empty());
  EXPECT_FALSE(kWindowLayout.caption.empty());
}

}  // namespace
}  // namespace homofon
