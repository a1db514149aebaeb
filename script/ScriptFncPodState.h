#pragma once
#include <cstdint>

// Brings a dead entity back (script ResurectEntity): its body simulated again (colliding when
// asked), shown, its scripts' ReInit run; a pod's chronometers start again unless kept.
void ResurectEntity(const char* name, int32_t collisions, int32_t keepChronos);
