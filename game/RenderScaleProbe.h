#pragma once
#include <cstdint>
#include <vector>

// On a first start, before the player or an earlier start chose a render scale, the first race's
// frames are timed and the scale lowered until the race keeps the display's rate, or the least
// scale is reached. The scale found is kept as though chosen: the VIDEO screen shows it, and only
// the player changes it after that.
class TRenderScaleProbe {
 public:
  // Frames left out after the race starts or the scale changes: the first ones load and make what
  // they show.
  static constexpr int kSettlingFrames = 30;
  static constexpr int kTimedFrames = 30;
  // A frame this much over the display's period still keeps its rate: the clock's steps and a
  // late wake-up now and then are no slow machine.
  static constexpr double kTolerance = 1.1;

  struct TStep {
    int32_t scale;  // the scale for the next frames
    bool chosen;    // the probe is done: the scale is the player's from now on
  };
  // One race frame drawn at `scale`, `intervalMs` after the one before, on a display that asks a
  // picture every `periodMs`.
  TStep Frame(int32_t scale, double intervalMs, double periodMs);

  // The scale whose pictures take about `periodMs`, where those of `scale` took `intervalMs`: the
  // rasteriser's work follows the pixels, the square of the scale. In steps of 10, at least one
  // step below `scale`, not below the least scale.
  static int32_t ScaleThatKeepsUp(int32_t scale, double intervalMs, double periodMs);

 private:
  int settled_ = 0;
  std::vector<double> intervals_;
};
