/*
 * Answers the media's size question through the size check and passes its pictures to the
 * callbacks; NotifyTargetSize has to come before Format, which refuses a target width below 1.
 */
#include "frontend/video/CVideoRenderer.h"

bool CVideoRenderer::SetCallbacks(CheckSizeCallback checkSize, FirstFrameCallback firstFrame, FrameCallback frame,
                                  void* context) {
  if (!checkSize && !firstFrame && !frame) return false;
  checkSize_ = checkSize;
  firstFrame_ = firstFrame;
  frame_ = frame;
  context_ = context;
  return true;
}

void CVideoRenderer::NotifyTargetSize(int width, int height) {
  targetWidth_ = width;
  targetHeight_ = height;
}

bool CVideoRenderer::Format(int width, int height, int* outWidth, int* outHeight) {
  if (!checkSize_ || targetWidth_ < 1) return false;
  // The pictures are always delivered in 32 bits.
  const int scaledHeight = checkSize_(32, width, height, context_);
  // For a 640 x 480 target an answer of 400 gives 640 x 400 pictures, while 481 is refused.
  if (scaledHeight < 1 || scaledHeight > targetHeight_) return false;
  *outWidth = targetWidth_;
  *outHeight = scaledHeight;
  return true;
}

void CVideoRenderer::Frame(double position, const uint8_t* rgba, int stride, bool first) {
  // The first picture goes without its position, later ones without their stride.
  if (first) {
    if (firstFrame_) firstFrame_(rgba, stride, context_);
  } else if (frame_) {
    frame_(position, rgba, context_);
  }
}
