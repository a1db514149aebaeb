/*
 * Times race frames in batches and lowers the render scale until one batch keeps up. Each batch
 * follows its own settling frames, and its median alone decides.
 */
#include "game/RenderScaleProbe.h"

#include <algorithm>
#include <cmath>

#include "core/AppState.h"

TRenderScaleProbe::TStep TRenderScaleProbe::Frame(int32_t scale, double intervalMs, double periodMs) {
  if (settled_ < kSettlingFrames) {
    ++settled_;
    return {scale, false};
  }
  intervals_.push_back(intervalMs);
  if (static_cast<int>(intervals_.size()) < kTimedFrames) return {scale, false};
  // The median: a frame held up by the machine's other work says nothing of the picture's cost.
  std::nth_element(intervals_.begin(), intervals_.begin() + kTimedFrames / 2, intervals_.end());
  const double median = intervals_[kTimedFrames / 2];
  intervals_.clear();
  if (median <= periodMs * kTolerance || scale <= kMinRenderScale) return {scale, true};
  settled_ = 0;
  const int32_t lower = ScaleThatKeepsUp(scale, median, periodMs);
  return {lower, false};
}

int32_t TRenderScaleProbe::ScaleThatKeepsUp(int32_t scale, double intervalMs, double periodMs) {
  // From scale 100, with 20 ms frames for a 16 ms period, fitting is about 89.4 and step 80,
  // already below the cap of 90.
  const double fitting = scale * std::sqrt(periodMs / intervalMs);
  const auto step = static_cast<int32_t>(std::floor(fitting / 10)) * 10;
  return std::clamp(std::min(step, scale - 10), kMinRenderScale, 100);
}
