#pragma once
#include <cstdint>

#include "core/Timer.h"

// A pulse of the display's texts: the factor 1 + amplitude x t, where t rises from 0 to 1 over the
// first half of the period and falls back over the second. A repeating pulse runs until stopped.
struct TPulse {
  float amplitude;
  int32_t period;  // ms
  TStopwatch clock;
  int32_t running = 0;
  int32_t repeating = 0;

  TPulse(float a, int32_t t) : amplitude(a), period(t) {}
  // Restarting a pulse in its second half mirrors its phase, so that the size does not jump.
  void Start(int32_t repeat);
  void Stop() { running = 0; }
  // t of the triangle now; 0 once a single pulse is over.
  float Phase();
  float Factor() { return 1.0f + amplitude * Phase(); }
};
