// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

// The window's fixed layout, the same in both windows: where the window and
// each control stand, their captions and the face they are written in. Places
// are pixels made for 96 pixels per inch (the window on Windows scales them
// to the screen; the Qt window keeps them, its text included); control places
// are within the client area, and they stay put whatever the window's size.
namespace homofon {

struct LayoutRect {
  int left;
  int top;
  int width;
  int height;

  constexpr int Right() const { return left + width; }
  constexpr int Bottom() const { return top + height; }
};

enum class ControlKind { kLabel, kArea, kButton };

struct ControlLayout {
  // Both windows name their controls so (Label1 ... Button2).
  std::string_view name;
  ControlKind kind;
  LayoutRect place;
  // A label's text or a button's; areas start empty.
  std::string_view caption;
};

struct WindowLayout {
  // The pixels per inch the places are made for.
  int dpi;
  std::string_view caption;
  // The window's place on the screen and its outer size, frame and title bar
  // included.
  LayoutRect window;
  std::string_view face;
  int font_points;
  // The face's character height in pixels at `dpi`: font_points * dpi / 72.
  int font_pixels;
  // In the order the controls are made, which is also the order the focus
  // goes round the areas and buttons.
  std::array<ControlLayout, 8> controls;

  // The control of that name; asking for one that is not there is a fault.
  constexpr const ControlLayout& Control(std::string_view name) const {
    for (const ControlLayout& control : controls) {
      if (control.name == name) return control;
    }
    throw std::out_of_range("the layout has no control of that name");
  }

  // The client area that shows every control whole: the furthest right and
  // bottom edges of the controls, as a size from the area's corner.
  constexpr int ClientWidth() const {
    int width = 0;
    for (const ControlLayout& control : controls) width = std::max(width, control.place.Right());
    return width;
  }
  constexpr int ClientHeight() const {
    int height = 0;
    for (const ControlLayout& control : controls) {
      height = std::max(height, control.place.Bottom());
    }
    return height;
  }
};

inline constexpr WindowLayout kWindowLayout = {
    96,
    "Form1",
    {184, 115, 870, 500},
    "MS Sans Serif",
    8,
    11,
    {{
        {"Label1", ControlKind::kLabel, {24, 16, 86, 13}, "Tekst do wpisania"},
        {"Label2", ControlKind::kLabel, {336, 24, 92, 13}, "Tekst Zakodowany"},
        {"Label3", ControlKind::kLabel, {192, 256, 93, 13}, "Tekst Odkodowany"},
        {"Memo1", ControlKind::kArea, {8, 40, 241, 209}, ""},
        {"Memo2", ControlKind::kArea, {328, 40, 265, 209}, ""},
        {"Memo3", ControlKind::kArea, {136, 272, 329, 193}, ""},
        {"Button1", ControlKind::kButton, {496, 280, 105, 25}, "Koduj"},
        {"Button2", ControlKind::kButton, {496, 312, 105, 25}, "Dekoduj"},
    }},
};

}  // namespace homofon
