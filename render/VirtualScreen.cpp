/*
 * Works out once, in the constructor, the scale and the bands that fit the 640 x 480 screen into a
 * picture, for the conversions to use.
 */
#include "render/VirtualScreen.h"

#include <algorithm>

#include "gfx/Toolkit2d.h"

VirtualScreen::VirtualScreen(float pixelWidth, float pixelHeight)
    : width_(pixelWidth >= 1 ? pixelWidth : kWidth), height_(pixelHeight >= 1 ? pixelHeight : kHeight) {
  // The smaller ratio makes both axes fit. For 1920 x 1080 the ratios are 3 and 2.25, so the scale
  // is 2.25, left_ is (1920 - 1440) / 2 = 240 and bottom_ is 0.
  scale_ = std::min(width_ / kWidth, height_ / kHeight);
  left_ = (width_ - kWidth * scale_) / 2;
  bottom_ = (height_ - kHeight * scale_) / 2;
}

VirtualScreen VirtualScreen::Of2dCamera() {
  float width = 0, height = 0;
  gfx::Get2dClipSize(&width, &height);
  return {width, height};
}

float VirtualScreen::Anchored(float v, float extent, float band) const {
  if (v < extent / 3) return v * scale_;
  // Both bands are added to reach the far edge: at 1920 x 1080, x = 640 gives 480 + 1440 = 1920.
  if (v > extent * 2 / 3) return 2 * band + v * scale_;
  return band + v * scale_;
}
