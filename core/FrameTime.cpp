#include "core/FrameTime.h"

float gFrameTime = 0;
float gFrameTimeSamples[16] = {};
int16_t gFrameTimeSampleCount = 0;
int32_t gFrameTimeWindow = 2;

void AddFrameTimeSample(float sample, int32_t window) {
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
