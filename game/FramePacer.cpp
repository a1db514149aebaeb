#include "game/FramePacer.h"

namespace {
// A display that does not tell its rate is taken for the common 60 Hz.
constexpr int kAssumedRefreshRate = 60;
// Above the retrace's rate by this share: a frame that the retrace holds never waits on the cap too.
constexpr double kRetraceLead = 1.05;
}  // namespace

double TFramePacer::FramesPerSecond(int frameCap, int refreshRate, bool vsync, bool unseen) {
  if (frameCap > 0) return frameCap;
  if (frameCap < 0 || unseen) return 0;
  const double rate = refreshRate > 0 ? refreshRate : kAssumedRefreshRate;
  return vsync ? rate * kRetraceLead : rate;
}

double TFramePacer::StillRate(double framesPerSecond, bool still, Clock::time_point now) const {
  if (!still || framesPerSecond <= 0 || now - acted_ < kStillAfter) return framesPerSecond;
  return framesPerSecond < kStillFramesPerSecond ? framesPerSecond : kStillFramesPerSecond;
}

void TFramePacer::PlayerActed(Clock::time_point now) { acted_ = now; }

void TFramePacer::SetRate(double framesPerSecond) {
  period_ = framesPerSecond > 0 ? std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(1.0 / framesPerSecond))
                                : Clock::duration::zero();
}

// The next frame is due one period, at the rate now in force, after the last one was due: a rate
// raised from the still rate brings the next frame early, and nothing else does.
TFramePacer::Clock::duration TFramePacer::Wait(Clock::time_point now) const {
  const Clock::time_point due = lastDue_ + period_;
  if (period_ == Clock::duration::zero() || now >= due) return Clock::duration::zero();
  return due - now;
}

void TFramePacer::FrameBegun(Clock::time_point now) {
  const Clock::time_point due = lastDue_ + period_;
  lastDue_ = due + period_ < now || due > now + period_ ? now : due;
}
