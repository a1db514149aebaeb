/*
 * Turns elapsed time into a triangle wave, once or repeating.
 */
#include "frontend/TInterfaceGamePulse.h"

void TPulse::Start(int32_t repeat) {
  const int32_t elapsed = running ? clock.Elapsed() % period : 0;
  clock.Start();
  // With a period of 1000 and 700 elapsed, the clock restarts as if at 300; both give 0.6.
  if (elapsed > period / 2) clock.start -= period - elapsed;
  running = 1;
  repeating = repeat;
}

float TPulse::Phase() {
  if (!running || period <= 0) return 0;
  int32_t elapsed = clock.Elapsed();
  if (repeating) elapsed %= period;
  if (elapsed >= period) {
    running = 0;
    return 0;
  }
  const float half = static_cast<float>(period) / 2;
  const auto e = static_cast<float>(elapsed);
  return e <= half ? e / half : (static_cast<float>(period) - e) / half;
}
