#pragma once
#include <cstdint>

// The chance test of the scripts and the race world: 0 below 0, 1 from 1 on, otherwise 1 when a
// number of the game's one random sequence, mod 101 and times 0.01, is at most p.
int8_t IsProbable(float p);
