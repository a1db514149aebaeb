#pragma once
#include "gfx/Vector.h"

// The 640 x 480 screen the data lays the menus and the in-game display out on, and where it lands
// in a picture of the window's real size. The screen keeps its shape: it is scaled by one factor
// on both axes and centred, so that a wider picture leaves bands at its sides and a taller one
// above and below. Points and pixels are counted with y growing upward from the bottom edge, as
// the 2D toolkit counts them, except where a name says "from the top".
class VirtualScreen {
 public:
  static constexpr float kWidth = 640;
  static constexpr float kHeight = 480;

  // The picture's size in pixels; a size below one pixel counts as the 640 x 480 screen itself.
  VirtualScreen(float pixelWidth, float pixelHeight);
  // The screen of the 2D toolkit's camera (its frame buffer's size).
  static VirtualScreen Of2dCamera();

  float PixelWidth() const { return width_; }
  float PixelHeight() const { return height_; }
  // Pixels a point of the screen measures, the same across and up.
  float Scale() const { return scale_; }
  // A length of the screen (a text's height, a width) in pixels.
  float Size(float points) const { return points * scale_; }

  // A point of the screen, centred with the screen.
  gfx::V2d ToPixels(float x, float y) const { return {left_ + x * scale_, bottom_ + y * scale_}; }
  // A place of the in-game display: what lies in the left or right third of the screen keeps its
  // distance to that edge of the picture, and what lies in the bottom or top third its distance
  // to that edge, so that the corner items sit in the picture's corners whatever its shape; the
  // middle stays centred.
  gfx::V2d ToAnchoredPixels(float x, float y) const { return {AnchoredX(x), AnchoredY(y)}; }
  float AnchoredX(float x) const { return Anchored(x, kWidth, left_); }
  float AnchoredY(float y) const { return Anchored(y, kHeight, bottom_); }

  // A pixel of the picture to the screen; places in the bands lie outside 0..640 and 0..480.
  // The bands above and below being equal, y from the top gives y from the top.
  gfx::V2d FromPixels(float x, float y) const { return {(x - left_) / scale_, (y - bottom_) / scale_}; }
  // A place in the window, y from the top, to the screen, y from the top, as the mouse points:
  // the window's points serve as well as its pixels, the mapping being the same at any scale.
  gfx::V2d WindowToScreen(float x, float yFromTop) const { return FromPixels(x, yFromTop); }

 private:
  float Anchored(float v, float extent, float band) const;

  float width_, height_;
  float scale_;
  float left_, bottom_;  // where the screen's lower left corner lands
};
