#include "game/FramePacer.h"

namespace {
// A display that does not tell its rate is taken for the common 60 Hz.
constexpr int kAssumedRefreshRate = 60;
// Above the retrace's rate by this share: a frame that the retrace holds never waits on the cap too.
constexpr double kRetraceLead = 1.05;
}  // namespace

double TFramePacer::FramesPerSecond(int frameCap, int refreshRate, bool vsync, bool unseen) {
  if (frameCap > 0) return frameCap;
  if (unseen) return 0;
  const double rate = refreshRate > 0 ? refreshRate : kAssumedRefreshRate;
  return vsync ? rate * kRetraceLead : rate;
}

double TFramePacer::StillRate(double framesPerSecond, bool still, Clock::time_point now) const {
  if (!still || framesPerSecond <= 0 || now - acted_ < kStillAfter) return framesPerSecond;
  return framesPerSecond < kStillFramesPerSecond ? framesPerSecond : kStillFramesPerSecond;
}

void TFramePacer::PlayerActed(Clock::time_point now) {
  acted_ = now;
  if (due_ > now) due_ = now;
}

void TFramePacer::SetRate(double framesPerSecond) {
  period_ = framesPerSecond > 0 ? std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(1.0 / framesPerSecond))
                                : Clock::duration::zero();
}

TFramePacer::Clock::duration TFramePacer::Wait(Clock::time_point now) const {
  if (period_ == Clock::duration::zero() || now >= due_) return Clock::duration::zero();
  return due_ - now;
}

void TFramePacer::FrameBegun(Clock::time_point now) {
  if (period_ == Clock::duration::zero()) return;
  due_ += period_;
  if (due_ + period_ < now || due_ > now + period_) due_ = now + period_;
}
