#pragma once
#include <cstdint>

// The frame time in seconds that drives physics, entities, effects and sound, and its samples.
extern float gFrameTime;
extern float gFrameTimeSamples[16];
extern int16_t gFrameTimeSampleCount;
extern int32_t gFrameTimeWindow;

// Takes one frame's interval (seconds, at most 0.1) into the samples and sets gFrameTime: the sample alone
// until the window has been filled, then the mean of the last `window` samples (2, or 16 in
// network play outside the menus).
void AddFrameTimeSample(float sample, int32_t window);
