#pragma once
#include <cstdint>

// Kills an entity (script KillEntityRespawn): hidden, its body neither simulated nor colliding, its
// death script run; a pod's chronometers pause and its statistics marks reset unless kept.
void KillEntityRespawn(const char* name, int32_t keepStats);

// Brings a dead entity back (script ResurectEntity): its body simulated again (colliding when
// asked), shown, its scripts' ReInit run; a pod's chronometers start again unless kept.
void ResurectEntity(const char* name, int32_t collisions, int32_t keepChronos);
