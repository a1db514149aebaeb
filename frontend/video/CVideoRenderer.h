#pragma once
#include <cstdint>

#include "video/Media.h"

// The seam between the decoder and the game's raster: every picture the media hands out goes to
// the game's callbacks. The size check comes first, when the player tells the renderer the size
// of its target: it answers the height of the picture scaled to the target's width (0 refuses the
// video); the pictures then arrive at that size, RGBA with rows from the top.
class CVideoRenderer final : public video::FrameSink {
 public:
  using CheckSizeCallback = int (*)(int bitsPerPixel, int width, int height, void* context);
  using FirstFrameCallback = void (*)(const uint8_t* pixels, int bytesPerRow, void* context);
  using FrameCallback = int (*)(double position, const uint8_t* pixels, void* context);

  // False when all three are missing.
  bool SetCallbacks(CheckSizeCallback checkSize, FirstFrameCallback firstFrame, FrameCallback frame, void* context);
  // The target's size; the size check runs when the media connects.
  void NotifyTargetSize(int width, int height);

  bool Format(int width, int height, int* outWidth, int* outHeight) override;
  void Frame(double position, const uint8_t* rgba, int stride, bool first) override;

 private:
  CheckSizeCallback checkSize_ = nullptr;
  FirstFrameCallback firstFrame_ = nullptr;
  FrameCallback frame_ = nullptr;
  void* context_ = nullptr;
  int targetWidth_ = 0;
  int targetHeight_ = 0;
};
