#pragma once
#include <cstdint>

// Sound script functions that the race world also calls directly. Each does nothing (0) without
// a sound manager.

// One commentator sample, in 2D under the instance "Vantor"; 0 while voices are off.
int8_t PlayVantorComment(const char* sample);
// A random sample of a commentator group; 0 while voices are off.
int8_t JoueVantorRandomComment(const char* group, int32_t passes, int32_t gap);
// Stops the sound's instance of that name; 1 when it was stopped.
int8_t StoppeSon(const char* sound, const char* instance);
