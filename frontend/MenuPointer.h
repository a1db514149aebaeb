#pragma once
#include <cstdint>

// A place on the menus' 640 x 480 layout, y growing upward from the bottom edge as the texts'.
struct TMenuPoint {
  float x, y;
};

// Where a window position (points from the top left of a window of that client size) falls on the
// layout, as the menus' pictures place the layout in the window; outside it in the bands beside or
// above and below it.
TMenuPoint MenuPointFromWindow(int32_t x, int32_t y, int32_t width, int32_t height);

// The mouse pointer on the layout; false without a window.
bool MenuPointer(TMenuPoint* point);
