/*
 * Decides yes or no for a given probability by drawing from the game's random sequence.
 */
#include "script/ScriptFncChance.h"

#include "gfx/Random.h"
#include "script/ScriptBinding.h"

int8_t IsProbable(float p) {
  if (p < 0) return 0;
  if (p >= 1) return 1;
  // The remainder runs from 0 to 100, so p = 0.5 accepts 51 of 101 values, and p = 0 still accepts
  // a draw of 0.
  return static_cast<float>(gfx::Random() % 101) * 0.01f <= p ? 1 : 0;
}

void AttachScriptFncChance() { SV_ATTACH_SCRIPT_BODY(IsProbable); }
