#include "core/FrameTime.h"

#include <algorithm>

float gFrameTime = 0;
float gFrameTimeSamples[16] = {};
int16_t gFrameTimeSampleCount = 0;
int32_t gFrameTimeWindow = 2;

namespace {

// The longest interval a frame counts. The pods are steered and the track's events moved once a
// frame while the physics runs in steps of 0.01 s, so a longer frame would carry the pods on
// unsteered: a second's frame throws them through a bend, off the track. Its steps would also
// make the next frame longer still. A slower machine plays in slow motion instead.
constexpr float kMaxFrameTime = 0.1f;

}  // namespace

void AddFrameTimeSample(float sample, int32_t window) {
  sample = std::min(sample, kMaxFrameTime);
  gFrameTimeWindow = window;
  if (gFrameTimeSampleCount < window) {
    gFrameTimeSamples[gFrameTimeSampleCount++] = sample;
    gFrameTime = sample;
    return;
  }
  for (int i = 1; i < window; ++i) gFrameTimeSamples[i - 1] = gFrameTimeSamples[i];
  gFrameTimeSamples[window - 1] = sample;
  float sum = 0;
  for (int i = 0; i < window; ++i) sum += gFrameTimeSamples[i];
  gFrameTime = sum / static_cast<float>(window);
}
